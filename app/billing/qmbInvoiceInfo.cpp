/*
 * Lets the user choose a project, tick its tasks, set a date filter and an invoice date, and then
 * previews or prints the invoice. The constructor fills the project list and calls
 * cbProjectChange, which reads the tasks into a model shown through a sorting proxy. btnPrintClick
 * turns ticks and dates into a query, checks the rows, lays out the report and hands it to
 * m_output. The task table tells its own selections from those made from outside, because only the
 * latter stand for a tick. The filter and its dates are saved on destruction.
 */
#include "app/billing/qmbInvoiceInfo.h"
#include "platform/widgets/AccessibleName.h"
#include "platform/widgets/FixedDialog.h"
#include "platform/widgets/ListKeys.h"
#include "platform/widgets/WallClockDateEdit.h"

#include "app/billing/PeriodRange.h"
#include "app/billing/qmbInvoiceReport.h"
#include "app/billing/qmbInvoiceRows.h"
#include "app/billing/qmbInvoiceText.h"
#include "common/DataErrorBox.h"
#include "app/data/QmDatabase.h"
#include "app/dialogs/qmbFormBinding.h"
#include "app/dialogs/qmbRecordDialog.h"
#include "common/klaCoreMsgDX.h"
#include "common/zyembedhelp.h"
#include "platform/ini/IniFile.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPreview.h"
#include "platform/sql/ProgramClock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("Reports");
// kCodeRole holds a row's code on its name item, for projects and tasks alike; kSortRole holds
// what the proxy compares; kCustomerRole holds a project's customer code.
constexpr int kCodeRole = Qt::UserRole + 1;
constexpr int kSortRole = Qt::UserRole + 2;
constexpr int kCustomerRole = Qt::UserRole + 3;

// Sorting by the task or work-time column; the check column does not sort.
// The task list knows when a selection comes from its own events (mouse, keys, focus).
class TaskTickList : public QTableView
{
public:
    // True while one of the table's own events runs or its focus has just come in. The
    // selectionChanged handler in the constructor asks this to leave such selections alone.
    bool handlingEvent() const { return m_events > 0 || m_entering; }
    // Entered, the list shows its current row selected (a filter installed before this call does
    // it, before the list's own event handling): that selection is the list's own too.
    void watchEntering() { installEventFilter(this); }
    // Space ticks the current row's task, whichever of its cells is current.
    std::function<void(int row)> tick;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // Marks the entry until the event loop runs again: the reset is queued, so it comes after
        // the filters and handlers of this FocusIn are done. The !m_entering test keeps a second
        // FocusIn from queuing another reset.
        if (watched == this && e->type() == QEvent::FocusIn && !m_entering) {
            m_entering = true;
            QMetaObject::invokeMethod(this, [this] { m_entering = false; }, Qt::QueuedConnection);
        }
        return QTableView::eventFilter(watched, e);
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        // Returning without the base class keeps the view's own handling of Space from acting on
        // the same press. With Ctrl or Shift held, or with no current row, the key goes to the
        // view as usual.
        if (e->key() == Qt::Key_Space && e->modifiers() == Qt::NoModifier && currentIndex().isValid() && tick) {
            tick(currentIndex().row());
            return;
        }
        QTableView::keyPressEvent(e);
    }
    bool event(QEvent *e) override
    {
        // A count and not a flag, since events can nest; the rollback restores it on each way out,
        // so a selection made after the outermost event has ended counts as foreign.
        const QScopedValueRollback counting(m_events, m_events + 1);
        return QTableView::event(e);
    }
    bool viewportEvent(QEvent *e) override
    {
        // Mouse events reach a scroll area through its viewport and not through event(), so they
        // are counted here.
        const QScopedValueRollback counting(m_events, m_events + 1);
        return QTableView::viewportEvent(e);
    }

private:
    int m_events = 0;
    bool m_entering = false;
};

// Drops a request for column 0, so a click on that heading leaves the rows in the order they have;
// column -1 passes and restores the source's order.
class TaskSortProxy : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void sort(int column, Qt::SortOrder order) override
    {
        if (column != 0)
            QSortFilterProxyModel::sort(column, order);
    }
};

QDateEdit *datePicker(const char *name)
{
    auto *e = new QDateEdit;
    e->setObjectName(QLatin1String(name));
    e->setDisplayFormat(QStringLiteral("dddd MMMM dd"));
    e->setCalendarPopup(true);
    UseWallClock(e);
    return e;
}

} // namespace

TqmsInvoiceInfo::TqmsInvoiceInfo(const QSqlDatabase &db, const QString &iniPath, QWidget *mainWindow)
    : QDialog(mainWindow), m_db(db), m_iniPath(iniPath), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("qmsInvoiceInfo"));
    setWindowTitle(QStringLiteral("Invoice Reports"));
    SetFixedDialogSize(this, QSize(683, 404));

    auto *lblProject = new QLabel(QStringLiteral("1. Select the Project"));
    cbProject = new QComboBox;
    cbProject->setObjectName(QStringLiteral("cbProject"));
    auto *projectList = new QTableView;
    projectList->setSelectionBehavior(QAbstractItemView::SelectRows);
    projectList->verticalHeader()->hide();
    projectList->horizontalHeader()->setStretchLastSection(true);
    projectList->setMinimumWidth(400);
    cbProject->setView(projectList);
    LabelFor(lblProject, cbProject);

    auto *lblTasks = new QLabel(QStringLiteral("2. Check the Task to Print"));
    btnCheckAll = new QPushButton(QStringLiteral("Check all"));
    btnCheckAll->setObjectName(QStringLiteral("btnCheckAll"));
    btnUncheckAll = new QPushButton(QStringLiteral("Uncheck all"));
    btnUncheckAll->setObjectName(QStringLiteral("btnUncheckAll"));

    m_tasks = new QStandardItemModel(0, 3, this);
    m_tasks->setObjectName(QStringLiteral("dbMemTable"));
    m_tasks->setHorizontalHeaderLabels({QStringLiteral("Check"), QStringLiteral("Task"), QStringLiteral("Work Time")});
    m_sorted = new TaskSortProxy(this);
    m_sorted->setSourceModel(m_tasks);
    // The proxy compares kSortRole instead of the shown text, so work times sort by value.
    m_sorted->setSortRole(kSortRole);
    m_sorted->setSortCaseSensitivity(Qt::CaseInsensitive);
    auto *list = new TaskTickList;
    // The view's row is a row of the proxy, so it is mapped to the source before the item is
    // fetched; after sorting the two numbers can differ. The tick is in column 0 whichever cell
    // was current.
    list->tick = [this](int row) {
        QStandardItem *tick = m_tasks->item(m_sorted->mapToSource(m_sorted->index(row, 0)).row(), 0);
        tick->setCheckState(tick->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    };
    dgProject = list;
    dgProject->setObjectName(QStringLiteral("dgProject"));
    // setModel() gives the view a new selection model, so the connection to selectionModel() below
    // has to come after it.
    dgProject->setModel(m_sorted);
    dgProject->setSortingEnabled(true);
    dgProject->sortByColumn(-1, Qt::AscendingOrder);
    dgProject->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgProject->setSelectionMode(QAbstractItemView::SingleSelection);
    dgProject->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgProject->verticalHeader()->hide();
    dgProject->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    dgProject->setColumnWidth(0, 60);
    // Qt 6.4's accessible Toggle on a list cell selects its row instead of ticking it (and cannot
    // unselect the one selected row): in this list a row selected from outside (not by the list's
    // own mouse, keys or focus, nor by us) means its tick. The selection is then dropped, so the
    // next Toggle ticks again.
    connect(dgProject->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, list](const QItemSelection &selected) {
                // An empty selection is also what the queued clearSelection() below reports, so
                // the handler does not answer its own change.
                if (selected.isEmpty() || list->handlingEvent() || m_choosingRow)
                    return;
                list->tick(selected.indexes().constFirst().row());
                QMetaObject::invokeMethod(dgProject->selectionModel(), &QItemSelectionModel::clearSelection,
                                          Qt::QueuedConnection);
            });
    SetUpListKeys(dgProject, QStringLiteral("Tasks to Print"));
    // Has to follow SetUpListKeys(): Qt runs the filter installed last first, so m_entering is
    // already set when an earlier filter selects the current row on FocusIn.
    list->watchEntering();

    cbFilter = new QCheckBox(QStringLiteral("3. Filter by date"));
    cbFilter->setObjectName(QStringLiteral("cbFilter"));
    lblFrom = new QLabel(QStringLiteral("Start Date:"));
    dtFrom = datePicker("dtFrom");
    lblTo = new QLabel(QStringLiteral("End Date:"));
    dtTo = datePicker("dtTo");
    auto *lblShipped = new QLabel(QStringLiteral("4. Select Invoice Date:"));
    dtShipped = datePicker("dtShipped");

    LabelFor(lblTasks, dgProject);
    LabelFor(lblFrom, dtFrom);
    LabelFor(lblTo, dtTo);
    LabelFor(lblShipped, dtShipped);

    btnPreview = new QPushButton(QStringLiteral("Print Preview"));
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    SetControlHint(btnPreview, QStringLiteral("Click to Print Preview"));
    btnPrint = new QPushButton(QStringLiteral("Print Now"));
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    SetControlHint(btnPrint, QStringLiteral("Click to Print Direct to Printer"));
    btnClose = new QPushButton(QStringLiteral("Close"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    SetControlHint(btnClose, QStringLiteral("Apply Changes and Close this Dialog Box"));
    for (QPushButton *b : {btnCheckAll, btnUncheckAll, btnPreview, btnPrint, btnClose})
        b->setAutoDefault(false);
    btnWhatsThis = WhatsThisButton();
    btnHelp = HelpButton();
    qvFormHelp = new TqvFormHelp(this);
    qvFormHelp->setObjectName(QStringLiteral("qvFormHelp"));

    // Left: project and tasks; right: filter, invoice date and the two print buttons.
    auto *left = new QVBoxLayout;
    left->addWidget(lblProject);
    left->addWidget(cbProject);
    left->addSpacing(6);
    auto *taskRow = new QHBoxLayout;
    taskRow->addWidget(lblTasks, 1);
    taskRow->addWidget(btnCheckAll);
    taskRow->addWidget(btnUncheckAll);
    left->addLayout(taskRow);
    left->addWidget(dgProject, 1);

    auto *right = new QGridLayout;
    right->addWidget(cbFilter, 0, 0, 1, 2);
    right->addWidget(lblFrom, 1, 0);
    right->addWidget(dtFrom, 1, 1);
    right->addWidget(lblTo, 2, 0);
    right->addWidget(dtTo, 2, 1);
    right->setRowMinimumHeight(3, 12);
    right->addWidget(lblShipped, 4, 0, 1, 2);
    right->addWidget(dtShipped, 5, 0, 1, 2);
    right->setRowStretch(6, 1);
    right->addWidget(btnPreview, 7, 0, 1, 2);
    right->addWidget(btnPrint, 8, 0, 1, 2);

    auto *top = new QHBoxLayout;
    top->addLayout(left, 3);
    top->addSpacing(10);
    top->addLayout(right, 2);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnWhatsThis);
    bottom->addWidget(btnHelp);
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 8);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    // A larger font, scale or style widens the labels and buttons: the dialog grows rather than
    // cutting "2. Check the Task to Print" short.
    SetFixedDialogSize(this, size().expandedTo(minimumSizeHint()));

    connect(cbProject, &QComboBox::currentIndexChanged, this, [this] { cbProjectChange(); });
    connect(btnCheckAll, &QPushButton::clicked, this, [this] { btnCheckAllClick(true); });
    connect(btnUncheckAll, &QPushButton::clicked, this, [this] { btnCheckAllClick(false); });
    connect(cbFilter, &QCheckBox::toggled, this, [this] { enableFilter(); });
    connect(btnPreview, &QPushButton::clicked, this, [this] { btnPrintClick(1); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(2); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnHelp, &QToolButton::clicked, this, [] { recordDialogServices().ShowHelpTopic(QStringLiteral("invoice")); });
    connect(btnWhatsThis, &QToolButton::clicked, this, [this] { qvFormHelp->InvokeHelpPointer(); });
    new TFormKeyPreview(this, HelpAndCloseKeys(),
                        [this](QKeyCombination key) {
                            if (key.key() == Qt::Key_F1)
                                btnHelp->click();
                            else
                                accept();
                        });

    // Where btnPrintClick sends the finished report: tag 1, from btnPreview, opens the preview,
    // and tag 2, from btnPrint, goes to PrintReportWithDialog. Error texts are escaped so that the
    // box does not read them as markup.
    m_output = [this](const ReportDocument &invoice, int tag) {
        ReportPreviewHooks hooks;
        hooks.showError = [](const QString &text) { TaskInfoBox(QString(), EscapeMessageText(text), QString()); };
        if (tag == 1) {
            ReportPreview preview(invoice, hooks, this);
            preview.exec();
        } else {
            PrintReportWithDialog(invoice, hooks, this);
        }
    };

    // Show: the project list, the invoice date, the stored filter, then the first project's tasks.
    const TInvoiceRowSource source(m_db);
    const QVector<TInvoiceRowSource::Project> projects = source.projects();
    auto *projectModel = new QStandardItemModel(0, 4, cbProject);
    projectModel->setHorizontalHeaderLabels({QStringLiteral("Project"), QStringLiteral("Customer"),
                                             QStringLiteral("Payable?"), QStringLiteral("Description")});
    for (const TInvoiceRowSource::Project &p : projects) {
        auto *name = new QStandardItem(p.sProjectName);
        name->setData(p.iCode, kCodeRole);
        name->setData(p.iLinkToCustomerCode, kCustomerRole);
        auto *payable = new QStandardItem;
        payable->setCheckState(p.bPayable ? Qt::Checked : Qt::Unchecked);
        // Without ItemIsUserCheckable the box is shown but the user cannot change it.
        payable->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // simplified() turns line breaks and runs of spaces into single spaces, so a description
        // fits one row.
        projectModel->appendRow({name, new QStandardItem(p.sCustomerName), payable,
                                 new QStandardItem(p.sDescription.simplified())});
    }
    // Signals stay blocked to the end of the constructor. Otherwise setModel() and
    // setCurrentIndex() could already run cbProjectChange(); the one direct call at the end does
    // it after the settings are in.
    const QSignalBlocker block(cbProject);
    cbProject->setModel(projectModel);
    cbProject->setModelColumn(0);
    // With no project nothing is current: cbProjectChange() then returns at once and does not set
    // m_taskListBuilt, so btnPrintClick() asks for a project.
    cbProject->setCurrentIndex(projects.isEmpty() ? -1 : 0);
    dtShipped->setDate(ProgramClock::now().date());
    readSettings();
    // Called directly because toggled() is not sent when the stored state equals the one the box
    // already has.
    enableFilter();
    cbProjectChange();
}

// The widgets still exist in this body, so writeSettings() can read them. It runs however the
// dialog was closed; there is no cancel that keeps the old settings.
TqmsInvoiceInfo::~TqmsInvoiceInfo()
{
    recordDialogServices().HideBalloon();
    writeSettings();
}

int TqmsInvoiceInfo::execCentred()
{
    if (m_mainWindow)
        move(m_mainWindow->frameGeometry().center() - rect().center());
    dtShipped->setFocus();
    return exec();
}

void TqmsInvoiceInfo::readSettings()
{
    const IniFile ini(m_iniPath);
    const TRememberedDates dates = ReadRememberedDates(ini, ProgramClock::now().date());
    dtFrom->setDate(dates.from);
    dtTo->setDate(dates.to);
    cbFilter->setChecked(ini.readBool(kSection, QStringLiteral("Filter"), false));
}

// Both dates are saved even when the filter is off, so they are there when it is switched on
// again.
void TqmsInvoiceInfo::writeSettings()
{
    IniFile ini(m_iniPath);
    WriteRememberedDates(ini, dtFrom->date(), dtTo->date());
    ini.writeBool(kSection, QStringLiteral("Filter"), cbFilter->isChecked());
    SaveDialogSettings(ini);
}

void TqmsInvoiceInfo::enableFilter()
{
    for (QWidget *w : std::initializer_list<QWidget *>{lblFrom, dtFrom, lblTo, dtTo})
        w->setEnabled(cbFilter->isChecked());
}

qint64 TqmsInvoiceInfo::chosenProject() const
{
    return cbProject->currentIndex() < 0 ? 0 : cbProject->currentData(kCodeRole).toLongLong();
}

// Replaces the task list with that of the current project. Ticks are not carried over: each task
// starts unticked, also when the user returns to an earlier project.
void TqmsInvoiceInfo::cbProjectChange()
{
    if (cbProject->currentIndex() < 0)
        return;
    // Read before the old rows go, so an exception from the read leaves the list as it was.
    const QVector<TInvoiceRowSource::Task> tasks = TInvoiceRowSource(m_db).tasks(chosenProject());
    // removeRows() and not clear(), which would take the column headings as well.
    m_tasks->removeRows(0, m_tasks->rowCount());
    for (const TInvoiceRowSource::Task &t : tasks) {
        auto *check = new QStandardItem;
        check->setCheckable(true);
        check->setCheckState(Qt::Unchecked);
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        auto *name = new QStandardItem(t.sTaskName);
        name->setData(t.iCode, kCodeRole);
        name->setData(t.sTaskName, kSortRole);
        auto *work = new QStandardItem(TaskWorkTimeText(t.dtWorkTime));
        work->setData(t.dtWorkTime, kSortRole);
        m_tasks->appendRow({check, name, work});
    }
    // Set for a project without tasks too: it records that a project was read, not that there is
    // something to tick.
    m_taskListBuilt = true;
    if (m_sorted->rowCount() > 0) {
        // Current but not selected: a row selected here could not be ticked through accessibility
        // (a list of single selection never unselects its one row).
        const QScopedValueRollback choosing(m_choosingRow, true);
        dgProject->selectionModel()->setCurrentIndex(m_sorted->index(0, 1), QItemSelectionModel::NoUpdate);
    }
}

void TqmsInvoiceInfo::btnCheckAllClick(bool checked)
{
    for (int r = 0; r < m_tasks->rowCount(); ++r)
        m_tasks->item(r, 0)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TqmsInvoiceInfo::refuse(QWidget *control, const QString &text)
{
    recordDialogServices().ShowBalloonAt(control, text);
}

// Runs its checks in order, and each refusal puts a balloon at the control concerned: a project
// was read, the dates are in order, the customer has rows, the ticked tasks have rows. tag goes
// unchanged to m_output.
void TqmsInvoiceInfo::btnPrintClick(int tag)
{
    recordDialogServices().HideBalloon();
    if (!m_taskListBuilt) {
        refuse(cbProject, QStringLiteral("Please select a Project"));
        return;
    }
    // Stays empty when the filter is off, and then no dates go into the query.
    std::optional<TInvoiceRowSource::Range> range;
    if (cbFilter->isChecked()) {
        // Equal dates are a valid range of one day; only an end before the start is refused.
        range = WholeDaysRange(dtFrom->date(), dtTo->date());
        if (!range) {
            refuse(dtFrom, QStringLiteral("Start Date cannot be Later than End Date"));
            return;
        }
    }
    QSet<qint64> ticked;
    for (int r = 0; r < m_tasks->rowCount(); ++r)
        if (m_tasks->item(r, 0)->checkState() == Qt::Checked)
            ticked.insert(m_tasks->item(r, 1)->data(kCodeRole).toLongLong());
    // The rows are asked for by customer and by ticked task codes; the project comes in only
    // through its tasks.
    const qint64 customer = cbProject->currentData(kCustomerRole).toLongLong();
    const TInvoiceRowSource source(m_db);
    ReportTable query;
    QVariantMap company;
    // Starts as true, so the first refusal below needs both an empty read and a no from
    // hasInvoiceRows().
    bool customerHasRows = true;
    // Only the ticked tasks' periods are read; the customer's others are only looked for when
    // there are none, to tell the two refusals apart.
    if (!WithDataErrorBox([&] {
            // The results land in the locals outside the lambda; a false from WithDataErrorBox
            // ends the call before any of them is used.
            query = source.invoiceRows(customer, range, QList<qint64>(ticked.cbegin(), ticked.cend()));
            if (query.rowCount() == 0)
                customerHasRows = source.hasInvoiceRows(customer, range);
            company = source.company();
        }))
        return;
    if (!customerHasRows) {
        refuse(btnPreview, QStringLiteral("No Time Records to Print. Please make sure your selected Projects have "
                                          "recorded Time. The projects you selected do not have any billable time."));
        return;
    }
    // An empty table at this point means that the customer has rows but none is left for the
    // ticked tasks.
    const ReportTable rows = InvoiceRows(query, ticked);
    if (rows.rowCount() == 0) {
        refuse(dgProject, QStringLiteral("Please select a Task. There are no time records to print"));
        return;
    }
    TInvoiceFunctions functions;
    functions.company = company;
    functions.shipped = dtShipped->date();
    functions.locale = QLocale::system();
    // Both calls get the same table, as bands such as ProjectGroup keep column numbers of the
    // table they were built from.
    const ReportDocument invoice = LayoutReport(InvoiceReport(rows, functions), rows);
    if (m_output)
        m_output(invoice, tag);
}

// The dialog is destroyed on return, which saves its settings. Without an open data file no dialog
// is shown.
void ShowInvoices(QmDatabase &database, QWidget *mainWindow)
{
    if (!database.isConnected())
        return;
    TqmsInvoiceInfo dialog(database.database(), database.settingsPath(), mainWindow);
    dialog.execCentred();
}
