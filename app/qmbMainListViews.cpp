// The main window's three lists: their grids and filter panel, reading them through the list
// feeds and keeping their current and remembered rows.
#include "app/qmbMainListViews.h"
#include "app/data/QmDatabase.h"
#include "app/qmbListColumns.h"
#include "app/qmbListFeeds.h"
#include "platform/widgets/AccessibleName.h"
#include "platform/widgets/ElidedToolTipDelegate.h"

#include "common/DataErrorBox.h"
#include "platform/sql/OleDate.h"
#include "platform/widgets/GroupingModel.h"
#include "platform/widgets/ListKeys.h"
#include "platform/widgets/WallClockDateEdit.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

namespace {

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

TMainLists::TMainLists(QmDatabase &db, const TRowColors *colors, QWidget *window)
    : QObject(window), m_db(db), m_projectFeed(new TProjectListFeed(&db, colors, this)),
      m_taskFeed(new TTaskListFeed(&db, colors, this)), m_periodFeed(new TPeriodListFeed(&db, this)),
      m_projects(m_projectFeed->model()), m_tasks(m_taskFeed->model()), m_periods(m_periodFeed->model()),
      m_periodGroups(new GroupingModel(this))
{
    m_periodGroups->setSourceModel(m_periods);
    m_periodGroups->setGroupColumn(TPeriodListModel::ColDate);
    m_periodGroups->setGroupCaption(QStringLiteral("Date"));
    buildGrids(window);
    buildFilterPanel(window);
    buildPeriodGrid(window);

    // linking of the lists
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
        emit periodActivated();
    });
    connect(dgProject, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &idx) {
        if (idx.column() != TNamedListModel::ColProgress)
            emit projectActivated();
    });
    connect(dgTask, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &idx) {
        if (idx.column() != TNamedListModel::ColProgress)
            emit taskActivated();
    });
    auto storeProgress = [this](void (QmPeriodStore::*setProgress)(qint64, int)) {
        return [this, setProgress](qint64 code, int value) {
            if (m_db.isWritable())
                WithDataErrorBox([&] { (m_db.periodStore().*setProgress)(code, value); });
        };
    };
    connect(m_projects, &TNamedListModel::progressEdited, this, storeProgress(&QmPeriodStore::setProjectProgress));
    connect(m_tasks, &TNamedListModel::progressEdited, this, storeProgress(&QmPeriodStore::setTaskProgress));
    // "%" is edited in the lists only where the file can store it.
    const auto progressFollowsFile = [this] {
        m_projects->setProgressEditable(m_db.isWritable());
        m_tasks->setProgressEditable(m_db.isWritable());
    };
    connect(&m_db, &QmDatabase::connected, this, progressFollowsFile);
    connect(&m_db, &QmDatabase::disconnected, this, progressFollowsFile);

    followListFeeds();

    // Named after the ribbon groups that act on them.
    SetUpListKeys(dgProject, QStringLiteral("Projects"));
    SetUpListKeys(dgTask, QStringLiteral("Tasks"));
    // Entered with no row selected, it shows the period the commands act on.
    SetUpListKeys(dgPeriod, QStringLiteral("Periods"), [this] {
        return m_lastPeriodRow >= 0 ? m_periodGroups->mapFromSource(m_periods->index(m_lastPeriodRow, 0)) : QModelIndex();
    });

    connect(btnDotDot, &QPushButton::clicked, this, &TMainLists::btnUpAClick);
    connect(btnFilter, &QPushButton::clicked, this, &TMainLists::btnFilterClick);
    connect(cbShowAllHidden, &QCheckBox::toggled, this, &TMainLists::cbShowAllHiddenClick);
    connect(cbShowAllPeriods, &QCheckBox::toggled, this, &TMainLists::cbShowAllHiddenClick);
}

void TMainLists::buildGrids(QWidget *window)
{
    auto makeGrid = [window](const QString &name, TNamedListModel *model) {
        auto *grid = new QTableView(window);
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
    // The projects above the tasks.
    dgProject = makeGrid(QStringLiteral("dgProject"), m_projects);
    dgTask = makeGrid(QStringLiteral("dgTask"), m_tasks);
    dgTask->horizontalHeader()->setMinimumSectionSize(30);
    // A long name is cut short in its column: its tooltip shows it whole.
    for (QTableView *grid : {dgProject, dgTask})
        grid->setItemDelegate(new ElidedToolTipDelegate(grid));
    // Work Time and "%" always fit; the name column gives way (the task name down to 100 pixels).
    m_projectColumns = new TListColumnFitter(dgProject, dgProject->horizontalHeader()->minimumSectionSize());
    m_taskColumns = new TListColumnFitter(dgTask, 100);
}

int TMainLists::minimumListsWidth() const
{
    // No pane can be pushed off screen: each keeps room for its lists.
    const int listChrome = dgTask->verticalHeader()->sizeHint().width() + 20   // row numbers widen with more rows
                           + dgTask->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * dgTask->frameWidth();
    return std::max(m_projectColumns->minimumViewportWidth(), m_taskColumns->minimumViewportWidth()) + listChrome;
}

void TMainLists::buildFilterPanel(QWidget *window)
{
    pnlFilterA = new QFrame(window);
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
        UseWallClock(p);   // wall-clock times, as stored
        p->setDateTimeRange(WallClock(QDate(1900, 1, 1), QTime(0, 0)), WallClock(QDate(2500, 1, 1), QTime(0, 0)));
        return p;
    };
    dtBeginDate = makePicker(QStringLiteral("dtBeginDate"));
    dtEndDate = makePicker(QStringLiteral("dtEndDate"));
    // Read by the button and the label beside them.
    SetSpokenName(dtBeginDate, QStringLiteral("Filter From Date"));
    SetSpokenName(dtEndDate, QStringLiteral("Filter To Date"));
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
    // The shared tooltip tells of the hidden items; a reader hears what this box does (it changes
    // no list, only reloads them).
    cbShowAllPeriods->setAccessibleDescription(
        QStringLiteral("Kept with the filter settings; the periods listed stay the same"));
    fl->addWidget(btnFilter, 0, 0);
    fl->addWidget(dtBeginDate, 0, 1);
    fl->addWidget(cbTo, 0, 2);
    fl->addWidget(dtEndDate, 0, 3);
    fl->addWidget(cbShowAllHidden, 1, 0, 1, 2);
    fl->addWidget(cbShowAllPeriods, 2, 0, 1, 2);
    fl->setColumnStretch(4, 1);

    btnDotDot = new QPushButton(QStringLiteral("..."), window);
    btnDotDot->setObjectName(QStringLiteral("btnDotDot"));
    btnDotDot->setToolTip(QStringLiteral("Show Filter"));
    SetSpokenName(btnDotDot, btnDotDot->toolTip());
    btnDotDot->setStatusTip(btnDotDot->toolTip());
    btnDotDot->setFixedWidth(32);
}

void TMainLists::buildPeriodGrid(QWidget *window)
{
    dgPeriod = new GroupingTreeView(window);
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
}

bool TMainLists::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == cbTo && e->type() == QEvent::MouseButtonRelease) {
        btnFilterClick();
        return true;
    }
    return QObject::eventFilter(watched, e);
}

void TMainLists::followListFeeds()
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
    connect(m_taskFeed, &TTaskListFeed::wasReset, this, &TMainLists::showRememberedTask);
    connect(m_periodFeed, &TPeriodListFeed::aboutToFollow, this, &TMainLists::periodRowsAboutToFollow);
    connect(m_periodFeed, &TPeriodListFeed::followed, this, &TMainLists::periodRowsFollowed);

    auto passHiddenShown = [this](bool shown) {
        m_projectFeed->setHiddenShown(shown);
        m_taskFeed->setHiddenShown(shown);
    };
    passHiddenShown(hiddenShown());
    connect(cbShowAllHidden, &QCheckBox::toggled, this, passHiddenShown);
    auto filterChanged = [this] { m_periodFeed->setFilter(periodFilter()); };
    connect(dtBeginDate, &QDateTimeEdit::dateTimeChanged, this, filterChanged);
    connect(dtEndDate, &QDateTimeEdit::dateTimeChanged, this, filterChanged);
}

const TListRow *TMainLists::projectRow() const
{
    return currentListRow(dgProject, m_projects);
}

const TListRow *TMainLists::taskRow() const
{
    return currentListRow(dgTask, m_tasks);
}

const TPeriodRow *TMainLists::periodRow() const
{
    int row = dgPeriod->currentSourceRow();
    if (row < 0)
        row = m_lastPeriodRow;
    return row >= 0 && row < m_periods->rows().size() ? &m_periods->rows().at(row) : nullptr;
}

qint64 TMainLists::currentProjectCode() const
{
    const TListRow *p = projectRow();
    return p ? p->code : 0;
}

qint64 TMainLists::currentTaskCode() const
{
    const TListRow *t = taskRow();
    return t ? t->code : 0;
}

qint64 TMainLists::currentPeriodCode() const
{
    const TPeriodRow *p = periodRow();
    return p ? p->iCode : 0;
}

QString TMainLists::currentProjectName() const
{
    const TListRow *p = projectRow();
    return p ? p->name : QString();
}

QString TMainLists::currentTaskName() const
{
    const TListRow *t = taskRow();
    return t ? t->name : QString();
}

bool TMainLists::hiddenShown() const
{
    return cbShowAllHidden->isChecked();
}

void TMainLists::clear()
{
    m_loading = true;
    m_projectFeed->clear();
    m_taskFeed->clear();
    m_periodFeed->clear();
    m_lastPeriodRow = -1;
    m_loading = false;
}

void TMainLists::UpdateProject(qint64 iNo)
{
    if (!m_db.isConnected()) {
        clear();
        return;
    }
    m_loading = true;
    m_projectFeed->load();
    // -1 leaves the first row current.
    selectListRow(dgProject, iNo == -1 ? -1 : m_projects->rowOfCode(iNo));
    m_loading = false;
    dbProjectsAfterScroll();
}

void TMainLists::showFirstProject()
{
    m_loading = true;
    selectListRow(dgProject, -1);
    m_loading = false;
    dbProjectsAfterScroll();
}

void TMainLists::dbProjectsAfterScroll()
{
    if (!m_db.isConnected()) {
        emit projectRowsShown();
        return;
    }
    m_loading = true;
    const TListRow *p = projectRow();
    m_taskFeed->load(p ? p->code : 0);
    showRememberedTask();
}

void TMainLists::showRememberedTask()
{
    const TListRow *p = projectRow();
    selectListRow(dgTask, p ? m_tasks->rowOfCode(p->remembered) : -1);
    m_loading = false;
    emit projectRowsShown();
    dbTasksAfterScroll();
}

TPeriodFilter TMainLists::periodFilter() const
{
    if (!m_filterOn)
        return std::nullopt;
    return std::make_pair(toOleDate(dtBeginDate->dateTime()), toOleDate(dtEndDate->dateTime()));
}

void TMainLists::dbTasksAfterScroll()
{
    if (!m_db.isConnected()) {
        emit taskRowsShown();
        return;
    }
    const TListRow *p = projectRow();
    const TListRow *t = taskRow();
    m_lastPeriodRow = -1;
    m_periodFeed->load(p ? p->code : 0, t ? t->code : 0, periodFilter());
    // An empty file has no project: no stray "\\" then.
    const QString path = !p && !t ? QString()
                                  : QStringLiteral("\\") + (p ? p->name : QString()) + QStringLiteral("\\")
                                        + (t ? t->name : QString());
    emit pathChanged(path);
    emit periodsReloaded();
    selectRememberedPeriod();
    dgPeriod->expandAllGroups();
    emit taskRowsShown();
}

void TMainLists::selectRememberedPeriod()
{
    const TListRow *t = taskRow();
    if (t && selectPeriod(t->remembered) < 0 && m_periods->rowCount() > 0)
        m_lastPeriodRow = 0;
}

void TMainLists::periodRowsAboutToFollow()
{
    m_keptPeriodView.current = currentPeriodCode();
    m_keptPeriodView.scroll = dgPeriod->verticalScrollBar()->value();
    m_keptPeriodView.currentDay = dgPeriod->currentIndex().parent().data(Qt::EditRole);
    // Rows that come, go or change their day make the groups be built anew.
    m_keptPeriodView.regrouped = false;
    m_keptPeriodView.regroupWatch = connect(m_periodGroups, &QAbstractItemModel::modelReset, this,
                                            [this] { m_keptPeriodView.regrouped = true; });
}

void TMainLists::periodRowsFollowed()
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

void TMainLists::selectProject(qint64 code)
{
    const int row = m_projects->rowOfCode(code);
    if (row >= 0)
        dgProject->setCurrentIndex(m_projects->index(row, 0));
}

void TMainLists::selectTask(qint64 code)
{
    const int row = m_tasks->rowOfCode(code);
    if (row >= 0)
        dgTask->setCurrentIndex(m_tasks->index(row, 0));
}

int TMainLists::selectPeriod(qint64 code)
{
    const int row = m_periods->rowOfCode(code);
    if (row >= 0) {
        dgPeriod->selectSourceRow(row);
        m_lastPeriodRow = row;
    }
    return row;
}

void TMainLists::storeLastTask()
{
    const TListRow *p = projectRow();
    const TListRow *t = taskRow();
    if (!p || !t || !m_db.isConnected())
        return;
    // A read-only file cannot store it; the click goes on regardless.
    try {
        m_db.periodStore().rememberTask(p->code, t->code);
    } catch (const SqlError &) {
    }
}

void TMainLists::storeLastPeriod()
{
    const TListRow *t = taskRow();
    const TPeriodRow *c = periodRow();
    if (!t || !c || !m_db.isConnected())
        return;
    try {
        m_db.periodStore().rememberPeriod(t->code, c->iCode);
    } catch (const SqlError &) {
    }
}

void TMainLists::showFile(qint64 project)
{
    UpdateProject(project);
    dgPeriod->expandAllGroups();
}

void TMainLists::colorsChanged()
{
    m_projects->colorsChanged();
    m_tasks->colorsChanged();
}

TFilterSettings TMainLists::filterSettings() const
{
    TFilterSettings f;
    f.dtBeginDate = dtBeginDate->dateTime();
    f.dtEndDate = dtEndDate->dateTime();
    f.bShowAllPeriods = cbShowAllPeriods->isChecked();
    f.bShowHidden = cbShowAllHidden->isChecked();
    f.bPanelShown = m_panelTag == 0;
    return f;
}

void TMainLists::applyFilterSettings(const TFilterSettings &settings)
{
    dtBeginDate->setDateTime(settings.dtBeginDate);
    dtEndDate->setDateTime(settings.dtEndDate);
    m_settingBoxes = true;
    cbShowAllPeriods->setChecked(settings.bShowAllPeriods);
    cbShowAllHidden->setChecked(settings.bShowHidden);
    m_settingBoxes = false;
    emit hiddenShownChanged(settings.bShowHidden);
    // The panel's button flips the panel from the state before it.
    m_panelTag = settings.bPanelShown ? 1 : 0;
    btnUpAClick();
}

void TMainLists::btnUpAClick()
{
    const bool hide = m_panelTag == 0;
    emit filterPanelShown(!hide);
    pnlFilterA->setFixedHeight(hide ? 1 : 105);
    for (QWidget *w : pnlFilterA->findChildren<QWidget *>())
        w->setVisible(!hide);
    m_panelTag = hide ? 1 : 0;
}

void TMainLists::btnShowAClick()
{
    cbShowAllHidden->setChecked(!cbShowAllHidden->isChecked());
}

void TMainLists::cbShowAllHiddenClick()
{
    if (m_settingBoxes)
        return;
    emit hiddenShownChanged(cbShowAllHidden->isChecked());
    if (!m_db.isConnected())
        return;
    m_settingBoxes = true;
    UpdateProject(-1);
    m_settingBoxes = false;
}

void TMainLists::btnFilterClick()
{
    if (!m_db.isConnected()) {
        btnFilter->setChecked(m_filterOn);
        return;
    }
    m_filterOn = !m_filterOn;
    btnFilter->setChecked(m_filterOn);
    btnFilter->setText(m_filterOn ? QStringLiteral("Unfilter") : QStringLiteral("Filter From:"));
    dbProjectsAfterScroll();
}
