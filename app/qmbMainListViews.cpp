// The main window's three lists: building them, reading them through the period store and
// keeping their current rows.
#include "app/qmbMain.h"
#include "platform/widgets/AccessibleName.h"
#include "app/qmbListColumns.h"
#include "app/qmbMainLayout.h"
#include "app/qmbMainStatusBar.h"
#include "app/qmbListFeeds.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/TickingLabel.h"
#include "platform/widgets/ElidedToolTipDelegate.h"

#include "common/DataErrorBox.h"
#include "platform/sql/OleDate.h"
#include "platform/widgets/GroupingModel.h"
#include "platform/widgets/ListKeys.h"
#include "platform/widgets/PaneCycle.h"
#include "platform/widgets/PopupAccessibility.h"
#include "platform/widgets/Ribbon.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Holds one widget at the slot's own size. A widget of fixed size lays nothing out when its content
// changes: the running-time label gets a new text every second and only repaints.
class FixedSizeSlot : public QWidget
{
public:
    FixedSizeSlot(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child)
    {
        child->setParent(this);
        setSizePolicy(child->sizePolicy());
    }
    QSize sizeHint() const override { return m_child->sizeHint(); }
    QSize minimumSizeHint() const override { return m_child->minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent *) override { m_child->setFixedSize(size()); }

private:
    QWidget *m_child;
};

const TListRow *currentListRow(const QTableView *grid, const TNamedListModel *model)
{
    const int row = grid->currentIndex().row();
    return row >= 0 && row < model->rows().size() ? &model->rows().at(row) : nullptr;
}

// A row not in the list (-1) makes the first one current, if there is one.
void selectListRow(QTableView *grid, int row)
{
    if (row < 0 && grid->model()->rowCount() > 0)
        row = 0;
    if (row >= 0)
        grid->setCurrentIndex(grid->model()->index(row, 0));
}

} // namespace

void TQMMain::buildLists()
{
    m_projectFeed = new TProjectListFeed(m_db, &m_colors, this);
    m_taskFeed = new TTaskListFeed(m_db, &m_colors, this);
    m_periodFeed = new TPeriodListFeed(m_db, this);
    m_projects = m_projectFeed->model();
    m_tasks = m_taskFeed->model();
    m_periods = m_periodFeed->model();
    m_periodGroups = new GroupingModel(this);
    m_periodGroups->setSourceModel(m_periods);
    m_periodGroups->setGroupColumn(TPeriodListModel::ColDate);
    m_periodGroups->setGroupCaption(QStringLiteral("Date"));

    auto makeGrid = [this](const QString &name, TNamedListModel *model, QWidget *parent) {
        auto *grid = new QTableView(parent);
        grid->setObjectName(name);
        grid->setModel(model);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
        grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
        grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        grid->horizontalHeader()->setSectionsMovable(false);
        grid->horizontalHeader()->setDefaultSectionSize(80);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        grid->setWordWrap(false);
        return grid;
    };

    auto *central = new QWidget(this);
    auto *centralLayout = new QHBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    splitVert = new QSplitter(Qt::Horizontal, central);
    splitVert->setObjectName(QStringLiteral("splitVert"));
    splitVert->setHandleWidth(8);
    splitVert->setChildrenCollapsible(false);
    centralLayout->addWidget(splitVert);

    pnlLeft = new QFrame(splitVert);
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    auto *leftLayout = new QVBoxLayout(pnlLeft);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_leftSplit = new QSplitter(Qt::Vertical, pnlLeft);
    m_leftSplit->setChildrenCollapsible(false);
    leftLayout->addWidget(m_leftSplit);
    // The projects above the tasks: each a frame holding its grid.
    auto makeListPanel = [this, &makeGrid](QFrame *&panel, const QString &panelName,
                                           const QString &gridName, TNamedListModel *model) {
        panel = new QFrame(m_leftSplit);
        panel->setObjectName(panelName);
        auto *layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        QTableView *grid = makeGrid(gridName, model, panel);
        layout->addWidget(grid);
        return grid;
    };
    dgProject = makeListPanel(pnlProjects, QStringLiteral("pnlProjects"), QStringLiteral("dgProject"), m_projects);
    dgTask = makeListPanel(pnlTasks, QStringLiteral("pnlTasks"), QStringLiteral("dgTask"), m_tasks);
    dgTask->horizontalHeader()->setMinimumSectionSize(30);
    // A long name is cut short in its column: its tooltip shows it whole.
    for (QTableView *grid : {dgProject, dgTask})
        grid->setItemDelegate(new ElidedToolTipDelegate(grid));
    // Work Time and "%" always fit; the name column gives way (the task name down to 100 pixels).
    m_projectColumns = new TListColumnFitter(dgProject, dgProject->horizontalHeader()->minimumSectionSize());
    m_taskColumns = new TListColumnFitter(dgTask, 100);
    // No pane can be pushed off screen: each keeps room for its lists.
    const int listChrome = dgTask->verticalHeader()->sizeHint().width() + 20   // row numbers widen with more rows
                           + dgTask->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * dgTask->frameWidth();
    pnlLeft->setMinimumWidth(std::max(m_projectColumns->minimumViewportWidth(), m_taskColumns->minimumViewportWidth())
                             + listChrome);

    pnlRight = new QFrame(splitVert);
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    auto *rl = new QVBoxLayout(pnlRight);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);

    pnlFilterA = new QFrame(pnlRight);
    pnlFilterA->setObjectName(QStringLiteral("pnlFilterA"));
    pnlFilterA->setFrameShape(QFrame::StyledPanel);
    auto *fl = new QGridLayout(pnlFilterA);
    btnFilter = new QPushButton(QStringLiteral("Filter From"), pnlFilterA);
    btnFilter->setObjectName(QStringLiteral("btnFilter"));
    btnFilter->setToolTip(QStringLiteral("Click to Filter Time Periods"));
    btnFilter->setStatusTip(btnFilter->toolTip());
    btnFilter->setCheckable(true);
    auto makePicker = [this](const QString &name) {
        auto *p = new QDateTimeEdit(pnlFilterA);
        p->setObjectName(name);
        p->setCalendarPopup(true);
        p->setDisplayFormat(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
        p->setTimeSpec(Qt::UTC);   // wall-clock times, as stored
        p->setDateTimeRange(WallClock(QDate(1900, 1, 1), QTime(0, 0)), WallClock(QDate(2500, 1, 1), QTime(0, 0)));
        return p;
    };
    dtBeginDate = makePicker(QStringLiteral("dtBeginDate"));
    dtEndDate = makePicker(QStringLiteral("dtEndDate"));
    cbTo = new QLabel(QStringLiteral("To Date"), pnlFilterA);
    cbTo->setObjectName(QStringLiteral("cbTo"));
    cbTo->setToolTip(QStringLiteral("Check this Checkbox to Set To Date"));
    cbTo->installEventFilter(this);
    cbShowAllHidden = new QCheckBox(QStringLiteral("Show hidden projects and tasks"), pnlFilterA);
    cbShowAllHidden->setObjectName(QStringLiteral("cbShowAllHidden"));
    cbShowAllPeriods = new QCheckBox(QStringLiteral("Show all periods"), pnlFilterA);
    cbShowAllPeriods->setObjectName(QStringLiteral("cbShowAllPeriods"));
    for (QCheckBox *c : {cbShowAllHidden, cbShowAllPeriods})
        c->setToolTip(QStringLiteral("Check this Checkbox Show Hidden Projects and Tasks"));
    fl->addWidget(btnFilter, 0, 0);
    fl->addWidget(dtBeginDate, 0, 1);
    fl->addWidget(cbTo, 0, 2);
    fl->addWidget(dtEndDate, 0, 3);
    fl->addWidget(cbShowAllHidden, 1, 0, 1, 2);
    fl->addWidget(cbShowAllPeriods, 2, 0, 1, 2);
    fl->setColumnStretch(4, 1);
    rl->addWidget(pnlFilterA);

    gbVisible = new QFrame(pnlRight);
    gbVisible->setObjectName(QStringLiteral("gbVisible"));
    gbVisible->setFixedHeight(41);
    gbVisible->setFrameShape(QFrame::StyledPanel);
    auto *gl = new QHBoxLayout(gbVisible);
    gl->setContentsMargins(6, 1, 4, 1);
    auto *labels = new QVBoxLayout;
    labels->setSpacing(0);
    // Long names are elided, never widening the panes; the tooltip has them in full.
    m_lbl2 = new TickingLabel(QStringLiteral("lbl2"), gbVisible);
    m_lbl2->setObjectName(QStringLiteral("lbl2"));
    lblL1 = new ElidedLabel(QStringLiteral("lblL1"), gbVisible);
    lblL1->setObjectName(QStringLiteral("lblL1"));
    // They show project and task names: as written, and never wider than the pane gives them.
    for (QLabel *l : std::initializer_list<QLabel *>{m_lbl2, lblL1}) {
        l->setTextFormat(Qt::PlainText);
        l->setSizePolicy(QSizePolicy::Ignored, l->sizePolicy().verticalPolicy());
    }
    // The running line paints its own background, so its new text every second repaints it
    // alone, not the panes behind it.
    m_lbl2->setAutoFillBackground(true);
    labels->addWidget(new FixedSizeSlot(m_lbl2, gbVisible));
    labels->addWidget(lblL1);
    gl->addLayout(labels, 1);
    btnDotDot = new QPushButton(QStringLiteral("..."), gbVisible);
    btnDotDot->setObjectName(QStringLiteral("btnDotDot"));
    btnDotDot->setToolTip(QStringLiteral("Show Filter"));
    SetSpokenName(btnDotDot, btnDotDot->toolTip());
    btnDotDot->setStatusTip(btnDotDot->toolTip());
    btnDotDot->setFixedWidth(32);
    gl->addWidget(btnDotDot);
    rl->addWidget(gbVisible);

    dgPeriod = new GroupingTreeView(pnlRight);
    dgPeriod->setObjectName(QStringLiteral("dgPeriod"));
    dgPeriod->setModel(m_periodGroups);
    dgPeriod->setColumnHidden(TPeriodListModel::ColDate, true);
    dgPeriod->setContextMenuPolicy(Qt::CustomContextMenu);
    dgPeriod->header()->setSectionResizeMode(QHeaderView::Stretch);
    // The first column also holds the tree's indentation: it takes what its times need, so they
    // are never cut while the other columns have room.
    dgPeriod->header()->setSectionResizeMode(TPeriodListModel::ColBegin, QHeaderView::ResizeToContents);
    // The other columns share the rest evenly: the pane keeps room for the widest caption in each.
    int widestCaption = 0, shownColumns = 0;
    for (int c = 0; c < TPeriodListModel::ColumnCount; ++c) {
        if (dgPeriod->isColumnHidden(c))
            continue;
        widestCaption = std::max(widestCaption, dgPeriod->header()->sectionSizeHint(c));
        ++shownColumns;
    }
    dgPeriod->setMinimumSize(shownColumns * widestCaption + dgPeriod->indentation()
                                 + dgPeriod->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * dgPeriod->frameWidth(),
                             dgPeriod->header()->sizeHint().height() + 4 * (dgPeriod->fontMetrics().height() + 6));
    rl->addWidget(dgPeriod, 1);

    splitVert->addWidget(pnlLeft);
    splitVert->addWidget(pnlRight);
    splitVert->setStretchFactor(1, 1);
    setCentralWidget(central);
    buildPopupMenus();

    // linking and commands of the lists
    connect(dgProject->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!m_loading)
            dbProjectsAfterScroll();
    });
    connect(dgTask->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!m_loading)
            dbTasksAfterScroll();
    });
    connect(dgPeriod->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        const int row = dgPeriod->currentSourceRow();
        if (row >= 0)
            m_lastPeriodRow = row;
    });
    // A day that gets its first period later shows it, like the days shown at loading.
    connect(m_periodGroups, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &parent, int first, int last) {
                if (!parent.isValid())
                    for (int g = first; g <= last; ++g)
                        dgPeriod->expand(m_periodGroups->index(g, 0));
            });
    connect(dgTask, &QAbstractItemView::clicked, this, [this] { storeLastTask(); });
    connect(dgPeriod, &QAbstractItemView::clicked, this, [this](const QModelIndex &idx) {
        if (!m_periodGroups->isGroupRow(idx))
            storeLastPeriod();
    });
    connect(dgPeriod, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &idx) {
        if (m_periodGroups->isGroupRow(idx))
            return;
        storeLastPeriod();
        btnCEditClick();
    });
    connect(dgProject, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &idx) {
        if (idx.column() != TNamedListModel::ColProgress)
            btnPEditClick();
    });
    connect(dgTask, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &idx) {
        if (idx.column() != TNamedListModel::ColProgress)
            btnTEditClick();
    });
    auto storeProgress = [this](void (QmPeriodStore::*setProgress)(qint64, int)) {
        return [this, setProgress](qint64 code, int value) {
            if (m_db->isWritable())
                WithDataErrorBox([&] { (periodStore().*setProgress)(code, value); });
        };
    };
    connect(m_projects, &TNamedListModel::progressEdited, this, storeProgress(&QmPeriodStore::setProjectProgress));
    connect(m_tasks, &TNamedListModel::progressEdited, this, storeProgress(&QmPeriodStore::setTaskProgress));

    followListFeeds();

    // Named after the ribbon groups that act on them.
    SetUpListKeys(dgProject, QStringLiteral("Projects"));
    SetUpListKeys(dgTask, QStringLiteral("Tasks"));
    // Entered with no row selected, it shows the period the commands act on.
    SetUpListKeys(dgPeriod, QStringLiteral("Periods"), [this] {
        return m_lastPeriodRow >= 0 ? m_periodGroups->mapFromSource(m_periods->index(m_lastPeriodRow, 0)) : QModelIndex();
    });
    new PaneCycle(this, {m_ribbon, dgProject, dgTask, dgPeriod});
    // The lists' menus, like every popup of the program, are found from the accessibility root.
    ShowPopupsToAccessibility();

    connect(btnDotDot, &QPushButton::clicked, this, &TQMMain::btnUpAClick);
    connect(btnFilter, &QPushButton::clicked, this, &TQMMain::btnFilterClick);
    connect(cbShowAllHidden, &QCheckBox::toggled, this, &TQMMain::cbShowAllHiddenClick);
    connect(cbShowAllPeriods, &QCheckBox::toggled, this, &TQMMain::cbShowAllHiddenClick);
}

void TQMMain::followListFeeds()
{
    // The feeds keep their rows; the window keeps what is current in them.
    connect(m_projectFeed, &TProjectListFeed::rowChanged, this, [this](qint64 code) {
        if (code == currentProjectCode())
            dbProjectsAfterScroll();
    });
    connect(m_projectFeed, &TProjectListFeed::aboutToReset, this, [this] {
        m_loading = true;
        m_keptCode = currentProjectCode();
    });
    connect(m_projectFeed, &TProjectListFeed::wasReset, this, [this](qint64, bool stayed) {
        // After a change of a listed project that stays listed the current one stays current; after
        // an added or removed one the first is.
        selectListRow(dgProject, stayed ? m_projects->rowOfCode(m_keptCode) : -1);
        m_loading = false;
        dbProjectsAfterScroll();
    });
    connect(m_taskFeed, &TTaskListFeed::rowChanged, this, [this](qint64 code) {
        if (code == currentTaskCode())
            dbTasksAfterScroll();
    });
    connect(m_taskFeed, &TTaskListFeed::aboutToReset, this, [this] { m_loading = true; });
    // The remembered task becomes current again.
    connect(m_taskFeed, &TTaskListFeed::wasReset, this, &TQMMain::showRememberedTask);
    connect(m_periodFeed, &TPeriodListFeed::aboutToFollow, this, &TQMMain::periodRowsAboutToFollow);
    connect(m_periodFeed, &TPeriodListFeed::followed, this, &TQMMain::periodRowsFollowed);

    auto hiddenShownChanged = [this](bool shown) {
        m_projectFeed->setHiddenShown(shown);
        m_taskFeed->setHiddenShown(shown);
    };
    hiddenShownChanged(hiddenShown());
    connect(cbShowAllHidden, &QCheckBox::toggled, this, hiddenShownChanged);
    auto filterChanged = [this] { m_periodFeed->setFilter(periodFilter()); };
    connect(dtBeginDate, &QDateTimeEdit::dateTimeChanged, this, filterChanged);
    connect(dtEndDate, &QDateTimeEdit::dateTimeChanged, this, filterChanged);
}

const TListRow *TQMMain::projectRow() const
{
    return currentListRow(dgProject, m_projects);
}

const TListRow *TQMMain::taskRow() const
{
    return currentListRow(dgTask, m_tasks);
}

const TPeriodRow *TQMMain::periodRow() const
{
    int row = dgPeriod->currentSourceRow();
    if (row < 0)
        row = m_lastPeriodRow;
    return row >= 0 && row < m_periods->rows().size() ? &m_periods->rows().at(row) : nullptr;
}

qint64 TQMMain::currentProjectCode() const
{
    const TListRow *p = projectRow();
    return p ? p->iCode : 0;
}

qint64 TQMMain::currentTaskCode() const
{
    const TListRow *t = taskRow();
    return t ? t->iCode : 0;
}

qint64 TQMMain::currentPeriodCode() const
{
    const TPeriodRow *p = periodRow();
    return p ? p->iCode : 0;
}

QString TQMMain::currentProjectName() const
{
    const TListRow *p = projectRow();
    return p ? p->sName : QString();
}

QString TQMMain::currentTaskName() const
{
    const TListRow *t = taskRow();
    return t ? t->sName : QString();
}

bool TQMMain::hiddenShown() const
{
    return cbShowAllHidden->isChecked();
}

void TQMMain::clearLists()
{
    m_loading = true;
    m_projectFeed->clear();
    m_taskFeed->clear();
    m_periodFeed->clear();
    m_lastPeriodRow = -1;
    m_loading = false;
}

void TQMMain::UpdateProject(qint64 iNo)
{
    if (!m_db->isConnected()) {
        clearLists();
        return;
    }
    m_loading = true;
    m_projectFeed->load();
    // -1 leaves the first row current.
    selectListRow(dgProject, iNo == -1 ? -1 : m_projects->rowOfCode(iNo));
    m_loading = false;
    dbProjectsAfterScroll();
}

void TQMMain::showFirstProject()
{
    m_loading = true;
    selectListRow(dgProject, -1);
    m_loading = false;
    dbProjectsAfterScroll();
}

void TQMMain::dbProjectsAfterScroll()
{
    if (!m_db->isConnected()) {
        SetProjectButtons();
        return;
    }
    m_loading = true;
    const TListRow *p = projectRow();
    m_taskFeed->load(p ? p->iCode : 0);
    showRememberedTask();
}

void TQMMain::showRememberedTask()
{
    const TListRow *p = projectRow();
    selectListRow(dgTask, p ? m_tasks->rowOfCode(p->iRemembered) : -1);
    m_loading = false;
    SetProjectButtons();
    dbTasksAfterScroll();
}

TPeriodFilter TQMMain::periodFilter() const
{
    if (!m_filterOn)
        return std::nullopt;
    return std::make_pair(toOleDate(dtBeginDate->dateTime()), toOleDate(dtEndDate->dateTime()));
}

void TQMMain::dbTasksAfterScroll()
{
    if (!m_db->isConnected()) {
        SetTaskButtons();
        return;
    }
    const TListRow *p = projectRow();
    const TListRow *t = taskRow();
    m_lastPeriodRow = -1;
    m_periodFeed->load(p ? p->iCode : 0, t ? t->iCode : 0, periodFilter());
    // An empty file has no project: no stray "\\" then.
    const QString path = !p && !t ? QString()
                                  : QStringLiteral("\\") + (p ? p->sName : QString()) + QStringLiteral("\\")
                                        + (t ? t->sName : QString());
    lblL1->setText(path);
    m_status->setPath(path);
    emit periodsReloaded();
    selectRememberedPeriod();
    dgPeriod->expandAllGroups();
    SetTaskButtons();
}

void TQMMain::selectRememberedPeriod()
{
    const TListRow *t = taskRow();
    if (t && selectPeriod(t->iRemembered) < 0 && m_periods->rowCount() > 0)
        m_lastPeriodRow = 0;
}

void TQMMain::periodRowsAboutToFollow()
{
    m_keptPeriodView.current = currentPeriodCode();
    m_keptPeriodView.scroll = dgPeriod->verticalScrollBar()->value();
    m_keptPeriodView.currentDay = dgPeriod->currentIndex().parent().data(Qt::EditRole);
    // Rows that come, go or change their day make the groups be built anew.
    m_keptPeriodView.regrouped = false;
    m_keptPeriodView.regroupWatch = connect(m_periodGroups, &QAbstractItemModel::modelReset, this,
                                            [this] { m_keptPeriodView.regrouped = true; });
}

void TQMMain::periodRowsFollowed()
{
    const qint64 current = m_keptPeriodView.current;
    const int scroll = m_keptPeriodView.scroll;
    const QVariant currentDay = m_keptPeriodView.currentDay;
    const bool regrouped = m_keptPeriodView.regrouped;
    disconnect(m_keptPeriodView.regroupWatch);
    emit periodsReloaded();
    if (regrouped) {
        dgPeriod->expandAllGroups();
        dgPeriod->verticalScrollBar()->setValue(scroll);
        m_lastPeriodRow = -1;
        if (selectPeriod(current) < 0)
            selectRememberedPeriod();
        return;
    }
    // Rows came or went in their groups only; the current one may have gone with them.
    if (current && m_periods->rowOfCode(current) < 0) {
        dgPeriod->setCurrentIndex({});
        m_lastPeriodRow = -1;
        selectRememberedPeriod();
    } else if (dgPeriod->currentSourceRow() >= 0) {
        // An edit that gave it another day took it to that day's group: it stays in sight.
        if (dgPeriod->currentIndex().parent().data(Qt::EditRole) != currentDay)
            dgPeriod->scrollTo(dgPeriod->currentIndex());
    } else if (m_lastPeriodRow >= 0) {
        m_lastPeriodRow = m_periods->rowOfCode(current);
    }
}

void TQMMain::selectProject(qint64 code)
{
    const int row = m_projects->rowOfCode(code);
    if (row >= 0)
        dgProject->setCurrentIndex(m_projects->index(row, 0));
}

void TQMMain::selectTask(qint64 code)
{
    const int row = m_tasks->rowOfCode(code);
    if (row >= 0)
        dgTask->setCurrentIndex(m_tasks->index(row, 0));
}

int TQMMain::selectPeriod(qint64 code)
{
    const int row = m_periods->rowOfCode(code);
    if (row >= 0) {
        dgPeriod->selectSourceRow(row);
        m_lastPeriodRow = row;
    }
    return row;
}

void TQMMain::storeLastTask()
{
    const TListRow *p = projectRow();
    const TListRow *t = taskRow();
    if (!p || !t || !m_db->isConnected())
        return;
    // A read-only file cannot store it; the click goes on regardless.
    try {
        periodStore().rememberTask(p->iCode, t->iCode);
    } catch (const SqlError &) {
    }
}

void TQMMain::storeLastPeriod()
{
    const TListRow *t = taskRow();
    const TPeriodRow *c = periodRow();
    if (!t || !c || !m_db->isConnected())
        return;
    try {
        periodStore().rememberPeriod(t->iCode, c->iCode);
    } catch (const SqlError &) {
    }
}
