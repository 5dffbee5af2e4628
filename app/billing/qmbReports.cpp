/*
 * Shows a dialog with one tab per time report and carries a report from the click to preview or
 * printer. A click handler reads the boxes, checks the filter and range, fetches the rows and
 * hands them to printListing, which builds the template, lays it out and passes the document to
 * m_output. dtAFrom and dtATo are the dates both tabs share: they are stored when a tab is left,
 * shown on the next one and written to the settings when the dialog is destroyed. ShowReports sets
 * the hooks before it runs the dialog, since the handlers depend on them.
 */
#include "app/billing/qmbReports.h"
#include "platform/widgets/AccessibleName.h"
#include "platform/widgets/FixedDialog.h"
#include "platform/widgets/WallClockDateEdit.h"

#include "app/billing/PeriodRange.h"
#include "app/billing/qmbReportRows.h"
#include "app/billing/qmbReportTemplates.h"
#include "common/DataErrorBox.h"
#include "app/data/QmDatabase.h"
#include "app/data/QmMemoRepair.h"
#include "app/data/QmPeriodStore.h"
#include "app/dialogs/qmbFormBinding.h"
#include "app/dialogs/qmbRecordDialog.h"
#include "common/klaCoreMsgDX.h"
#include "common/zyembedhelp.h"
#include "platform/ini/IniFile.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPreview.h"
#include "platform/sql/OleDate.h"
#include "platform/sql/ProgramClock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("Reports");

QDateEdit *datePicker(const char *name, const char *format)
{
    auto *e = new QDateEdit;
    e->setObjectName(QLatin1String(name));
    e->setDisplayFormat(QLatin1String(format));
    e->setCalendarPopup(true);
    UseWallClock(e);
    return e;
}

QTimeEdit *timeField(const char *name)
{
    auto *e = new QTimeEdit;
    e->setObjectName(QLatin1String(name));
    e->setDisplayFormat(QStringLiteral("hh:mm:ss AP"));
    return e;
}

QPushButton *button(const char *name, const char *text, const char *hint)
{
    auto *b = new QPushButton(QLatin1String(text));
    b->setObjectName(QLatin1String(name));
    // Qt makes the push buttons of a dialog auto-default, so Enter in a field could press one of
    // them. Turning that off keeps Enter from starting a report.
    b->setAutoDefault(false);
    if (hint)
        SetControlHint(b, QLatin1String(hint));
    return b;
}

QCheckBox *check(const char *name, const char *text)
{
    auto *c = new QCheckBox(QLatin1String(text));
    c->setObjectName(QLatin1String(name));
    return c;
}

// Just tells the user; the caller still has to return by itself.
void refuse(const QString &text)
{
    TaskInfoBox(text, QString(), QString());
}

} // namespace

TqmsReports::TqmsReports(const QSqlDatabase &db, QmDataChanges &changes, const QString &iniPath, QWidget *parent)
    : QDialog(parent), m_db(db), m_changes(changes), m_iniPath(iniPath), m_parent(parent)
{
    setObjectName(QStringLiteral("qmsReports"));
    setWindowTitle(QStringLiteral("Reports"));

    nb = new QTabWidget;
    nb->setObjectName(QStringLiteral("nb"));
    SetSpokenName(nb, QStringLiteral("Reports"));

    // Total Times Listing page
    cbProject = check("cbProject", "Select Project:");
    cbProjects = new QComboBox;
    cbProjects->setObjectName(QStringLiteral("cbProjects"));
    cbProjects->setEditable(true);
    // The box is editable so that a name can be typed, but typed text must not join the list.
    // btnTotalTimesClick checks it against the projects.
    cbProjects->setInsertPolicy(QComboBox::NoInsert);
    gbTotalTimeSetDateTime = check("gbTotalTimeSetDateTime", "Set date/time range");
    gbTotalTimeSetDateTimeWhole = check("gbTotalTimeSetDateTimeWhole", "Whole Day");
    lblTotalBegin = new QLabel(QStringLiteral("Begin Date:"));
    lblTotalEnd = new QLabel(QStringLiteral("End Date:"));
    dtTotalTimeBegin = datePicker("dtTotalTimeBegin", "MM/dd/yyyy");
    dtTotalTimeBegin2 = timeField("dtTotalTimeBegin2");
    dtTotalTimeEnd = datePicker("dtTotalTimeEnd", "MM/dd/yyyy");
    dtTotalTimeEnd2 = timeField("dtTotalTimeEnd2");
    // The begin time stays at QTimeEdit's default of midnight, so untouched time boxes run from
    // the start of the first day to the last second of the end day.
    dtTotalTimeEnd2->setTime(QTime(23, 59, 59));
    btnTotalTimes1 = button("btnTotalTimes1", "Print Preview", "Click to Print Preview to Screen");
    btnTotalTimes2 = button("btnTotalTimes2", "Print Now", "Click to Print Direct to Printer");
    // The combo box is captioned by the check box beside it; each time box by its date's label.
    SetSpokenName(cbProjects, QStringLiteral("Project"));
    LabelFor(lblTotalBegin, dtTotalTimeBegin);
    LabelFor(lblTotalEnd, dtTotalTimeEnd);
    SetSpokenName(dtTotalTimeBegin2, QStringLiteral("Begin Time"));
    SetSpokenName(dtTotalTimeEnd2, QStringLiteral("End Time"));
    auto *total = new QWidget;
    auto *tg = new QGridLayout(total);
    tg->addWidget(cbProject, 0, 0);
    tg->addWidget(cbProjects, 0, 1, 1, 2);
    tg->addWidget(gbTotalTimeSetDateTime, 1, 0);
    tg->addWidget(gbTotalTimeSetDateTimeWhole, 1, 1);
    tg->addWidget(lblTotalBegin, 2, 0);
    tg->addWidget(dtTotalTimeBegin, 2, 1);
    tg->addWidget(dtTotalTimeBegin2, 2, 2);
    tg->addWidget(lblTotalEnd, 3, 0);
    tg->addWidget(dtTotalTimeEnd, 3, 1);
    tg->addWidget(dtTotalTimeEnd2, 3, 2);
    tg->setRowStretch(4, 1);
    auto *tb = new QHBoxLayout;
    tb->addStretch(1);
    tb->addWidget(btnTotalTimes1);
    tb->addWidget(btnTotalTimes2);
    tg->addLayout(tb, 5, 0, 1, 3);
    nb->addTab(total, QStringLiteral("Total Times Listing Report"));

    // Customer Report page
    gbCustomerSetDateTime = check("gbCustomerSetDateTime", "Set date range");
    cbCustomer = new QComboBox;
    cbCustomer->setObjectName(QStringLiteral("cbCustomer"));
    lblCustomerBegin = new QLabel(QStringLiteral("Begin Date:"));
    lblCustomerEnd = new QLabel(QStringLiteral("End Date:"));
    dtCustomerBegin = datePicker("dtCustomerBegin", "dddd MMMM dd, yyyy");
    dtCustomerEnd = datePicker("dtCustomerEnd", "dddd MMMM dd, yyyy");
    btnCustomer1 = button("btnCustomer1", "Print Preview", "Click to Print Preview to Screen");
    btnCustomer2 = button("btnCustomer2", "Print Now", "Click to Print Direct to Printer");
    LabelFor(lblCustomerBegin, dtCustomerBegin);
    LabelFor(lblCustomerEnd, dtCustomerEnd);
    auto *customer = new QWidget;
    auto *cg = new QGridLayout(customer);
    cg->addWidget(NewLabelFor(QStringLiteral("Customer:"), cbCustomer), 0, 0);
    cg->addWidget(cbCustomer, 0, 1);
    cg->addWidget(gbCustomerSetDateTime, 1, 0, 1, 2);
    cg->addWidget(lblCustomerBegin, 2, 0);
    cg->addWidget(dtCustomerBegin, 2, 1);
    cg->addWidget(lblCustomerEnd, 3, 0);
    cg->addWidget(dtCustomerEnd, 3, 1);
    cg->setRowStretch(4, 1);
    auto *cb = new QHBoxLayout;
    cb->addStretch(1);
    cb->addWidget(btnCustomer1);
    cb->addWidget(btnCustomer2);
    cg->addLayout(cb, 5, 0, 1, 2);
    nb->addTab(customer, QStringLiteral("Customer Report"));

    gbAbDec = check("gbAbDec", "Decimal Time");
    btnOK = button("btnOK", "Close", nullptr);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(gbAbDec);
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 8);
    layout->addWidget(nb, 1);
    layout->addLayout(bottom);
    // 485 is the width at 96 dpi; at 144 dpi it becomes 727. The height below is then asked for at
    // that width, in case the layout's height depends on it.
    const int width = 485 * logicalDpiX() / 96;
    SetFixedDialogSize(this, QSize(width, layout->hasHeightForWidth() ? layout->heightForWidth(width)
                                                                      : layout->sizeHint().height()));

    connect(btnTotalTimes1, &QPushButton::clicked, this, [this] { btnTotalTimesClick(1); });
    connect(btnTotalTimes2, &QPushButton::clicked, this, [this] { btnTotalTimesClick(2); });
    connect(btnCustomer1, &QPushButton::clicked, this, [this] { btnCustomerClick(1); });
    connect(btnCustomer2, &QPushButton::clicked, this, [this] { btnCustomerClick(2); });
    // These boxes are connected before readSettings runs, so a setting that flips one of them
    // already updates the fields.
    for (QCheckBox *c : {cbProject, gbTotalTimeSetDateTime, gbTotalTimeSetDateTimeWhole, gbCustomerSetDateTime})
        connect(c, &QCheckBox::toggled, this, [this] { applyEnabling(); });
    connect(nb, &QTabWidget::currentChanged, this, [this](int page) { nbChange(page); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    // F1 opens the help; the other keys handed over here close the dialog, Escape by way of the
    // Close button. Both ways end in accept, so there is no separate cancel, and the destructor
    // saves the settings in either case.
    new TFormKeyPreview(this, HelpAndCloseKeys(),
                        [this](QKeyCombination key) {
                            if (key.key() == Qt::Key_F1)
                                recordDialogServices().ShowHelpTopic(QStringLiteral("reports"));
                            else if (key.key() == Qt::Key_Escape)
                                btnOK->click();
                            else
                                accept();
                        });

    // Create: the project and customer lists.
    const TReportRowSource source(m_db);
    // Just the names are kept. Sorting moves the rows, so a list of codes filled in this loop
    // would no longer match them; the click handler finds the code by name instead.
    for (const TNamedCode &p : source.projects())
        cbProjects->addItem(p.name);
    cbProjects->model()->sort(0);
    // The first name added became the current one, and the sort takes that selection along to its
    // new row. Choosing row 0 again shows the first name in sorted order; -1 stands for an empty
    // list.
    cbProjects->setCurrentIndex(cbProjects->count() > 0 ? 0 : -1);
    // slCustomerIndex holds the code for the same row of cbCustomer. The two are filled together
    // and the box must stay unsorted, or a report would be made for the wrong customer.
    for (const TNamedCode &c : source.customers()) {
        cbCustomer->addItem(c.name);
        slCustomerIndex.append(QString::number(c.code));
    }
    cbCustomer->setCurrentIndex(cbCustomer->count() > 0 ? 0 : -1);

    // The default recompute, in force until setReCalcWorkTime replaces it, as ShowReports does.
    m_reCalc = [this] { return WithDataErrorBox([this] { QmPeriodStore(m_db, m_changes).reCalcWorkTime(); }); };
    // The default destination, which setOutput can replace. The preview runs modally, so the
    // caller's document stays alive until the preview is closed. A tag other than 1 goes to the
    // printer.
    m_output = [this](const ReportDocument &doc, int tag) {
        ReportPreviewHooks hooks;
        hooks.showError = [](const QString &text) { TaskInfoBox(QString(), EscapeMessageText(text), QString()); };
        if (tag == 1) {
            ReportPreview preview(doc, hooks, this);
            preview.exec();
        } else {
            PrintReportWithDialog(doc, hooks, this);
        }
    };

    // Show
    nb->setCurrentIndex(0);
    // Comes after the widgets exist, because it writes into them. It fills in the dates of the
    // first tab; the customer tab gets its dates from nbChange when it is opened.
    readSettings();
    // Needed even though the check boxes are connected: toggled isn't emitted when a setting
    // equals the state the box already has, so the fields might otherwise keep their initial
    // state.
    applyEnabling();
}

// Takes the dates of the visible tab first, since writeSettings saves dtAFrom and dtATo and not
// the date boxes. The child widgets can still be read here, because QWidget's destructor deletes
// them later.
TqmsReports::~TqmsReports()
{
    storePageDates(m_page);
    writeSettings();
}

// Sizes the dialog before moving it, because the position depends on its final size. On a free
// area of 1920 x 1040 at the origin, a 485 x 300 dialog goes to 959 - 242 = 717 and 519 - 149 =
// 370. The parent's screen is preferred, so the dialog opens where the main window is.
int TqmsReports::execCentred()
{
    adjustSize();
    if (const QScreen *screen = (m_parent ? m_parent->screen() : this->screen()))
        move(screen->availableGeometry().center() - rect().center());
    return exec();
}

// Restores the shared dates, at midnight, and the four check boxes. Without stored values the
// listing's date range is on, while whole days, the project filter and the customer's range are
// off. The times of day aren't stored.
void TqmsReports::readSettings()
{
    const IniFile ini(m_iniPath);
    const TRememberedDates dates = ReadRememberedDates(ini, ProgramClock::now().date());
    dtAFrom = WallClock(dates.from, QTime(0, 0));
    dtATo = WallClock(dates.to, QTime(0, 0));
    dtTotalTimeBegin->setDate(dtAFrom.date());
    dtTotalTimeEnd->setDate(dtATo.date());
    gbTotalTimeSetDateTime->setChecked(ini.readBool(kSection, QStringLiteral("ProjectTime"), true));
    gbTotalTimeSetDateTimeWhole->setChecked(ini.readBool(kSection, QStringLiteral("ProjectWhole"), false));
    cbProject->setChecked(ini.readBool(kSection, QStringLiteral("ReportProjectFilter"), false));
    gbCustomerSetDateTime->setChecked(ini.readBool(kSection, QStringLiteral("ProjectCustomer"), false));
}

// The key names and the section must match those in readSettings, or a choice would be lost at the
// next opening. SaveDialogSettings comes last, when ini has taken the new values.
void TqmsReports::writeSettings()
{
    IniFile ini(m_iniPath);
    ini.writeBool(kSection, QStringLiteral("ProjectTime"), gbTotalTimeSetDateTime->isChecked());
    ini.writeBool(kSection, QStringLiteral("ProjectWhole"), gbTotalTimeSetDateTimeWhole->isChecked());
    ini.writeBool(kSection, QStringLiteral("ReportProjectFilter"), cbProject->isChecked());
    ini.writeBool(kSection, QStringLiteral("ProjectCustomer"), gbCustomerSetDateTime->isChecked());
    WriteRememberedDates(ini, dtAFrom.date(), dtATo.date());
    SaveDialogSettings(ini);
}

// The time boxes need the range on and Whole Day off. Turning the range off greys out Whole Day
// but leaves its tick, so the tick counts again when the range comes back.
void TqmsReports::applyEnabling()
{
    const bool range = gbTotalTimeSetDateTime->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{lblTotalBegin, lblTotalEnd, dtTotalTimeBegin, dtTotalTimeEnd,
                                                        gbTotalTimeSetDateTimeWhole})
        w->setEnabled(range);
    const bool times = range && !gbTotalTimeSetDateTimeWhole->isChecked();
    dtTotalTimeBegin2->setEnabled(times);
    dtTotalTimeEnd2->setEnabled(times);
    const bool customerRange = gbCustomerSetDateTime->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{lblCustomerBegin, lblCustomerEnd, dtCustomerBegin, dtCustomerEnd})
        w->setEnabled(customerRange);
}

// Page 0 is the Total Times Listing, another number the Customer Report. The dates are taken even
// if their boxes are disabled, and the time of day is reset to midnight.
void TqmsReports::storePageDates(int page)
{
    if (page == 0) {
        dtAFrom = WallClock(dtTotalTimeBegin->date(), QTime(0, 0));
        dtATo = WallClock(dtTotalTimeEnd->date(), QTime(0, 0));
    } else {
        dtAFrom = WallClock(dtCustomerBegin->date(), QTime(0, 0));
        dtATo = WallClock(dtCustomerEnd->date(), QTime(0, 0));
    }
}

// The counterpart of storePageDates. It sets the dates alone, so the time boxes of the first tab
// keep what the user entered.
void TqmsReports::showPageDates(int page)
{
    if (page == 0) {
        dtTotalTimeBegin->setDate(dtAFrom.date());
        dtTotalTimeEnd->setDate(dtATo.date());
    } else {
        dtCustomerBegin->setDate(dtAFrom.date());
        dtCustomerEnd->setDate(dtATo.date());
    }
}

void TqmsReports::nbChange(int page)
{
    // m_page still names the tab being left, so its dates have to be stored before m_page changes
    // below.
    storePageDates(m_page);
    const QDateTime oldest = WallClock(QDate(2010, 1, 1), QTime(0, 0));
    const QDateTime now = ProgramClock::now();
    // A date up to and including 01/01/2010 is replaced by today, while 01/02/2010 is kept. Each
    // end is tested on its own. The time of day in now doesn't matter, as showPageDates uses the
    // date alone.
    if (dtAFrom <= oldest)
        dtAFrom = now;
    if (dtATo <= oldest)
        dtATo = now;
    m_page = page;
    showPageDates(page);
}

void TqmsReports::output(const ReportDocument &doc, int tag)
{
    // Calling an empty std::function throws, and setOutput accepts an empty one.
    if (m_output)
        m_output(doc, tag);
    FlushQueuedKeys();
}

// Makes the Total Times Listing. The recompute and the memo repair come before periodRows, so the
// rows are read from data they have already worked on. The project and the range are checked
// before that query, and a refusal ends the click with nothing printed.
void TqmsReports::btnTotalTimesClick(int tag)
{
    bCheckDecimal = gbAbDec->isChecked();
    if (m_reCalc)
        m_reCalc();
    dtAFrom = WallClock(dtTotalTimeBegin->date(), dtTotalTimeBegin2->time());
    dtATo = WallClock(dtTotalTimeEnd->date(), dtTotalTimeEnd2->time());
    const TReportRowSource source(m_db);
    // The test of m_writable comes first, so the repair isn't started on a data file opened
    // read-only. A false result from the repair ends the click here.
    if (m_writable && !WithDataErrorBox([this] { RepairMemos(m_db, m_changes); }))
        return;

    // Left empty when the filter is off, which asks for the periods of all projects.
    std::optional<qint64> project;
    if (cbProject->isChecked()) {
        const QString name = cbProjects->currentText();
        // The projects are read again, so the name is judged by the present data and not by the
        // list filled at opening. The match is exact, including case, and the first project with
        // that name is taken.
        for (const TNamedCode &p : source.projects())
            if (p.name == name) {
                project = p.code;
                break;
            }
        // Reached when the typed text matches no project, and also when there are no projects. The
        // focus goes back to the box so that the name can be corrected.
        if (!project) {
            refuse(QStringLiteral("Please select a Project"));
            cbProjects->setFocus();
            return;
        }
    }

    bDate = gbTotalTimeSetDateTime->isChecked();
    std::optional<TReportRowSource::Range> range;
    if (bDate) {
        const QDate beginDay = dtTotalTimeBegin->date(), endDay = dtTotalTimeEnd->date();
        // Whole Day leaves the time boxes out of the range. Without it they count, so 5 PM to 8 AM
        // on one and the same day is turned down.
        if (gbTotalTimeSetDateTimeWhole->isChecked()) {
            range = WholeDaysRange(beginDay, endDay);
            if (!range) {
                refuse(QStringLiteral("Start Date cannot be Later than End Date"));
                return;
            }
        } else {
            range = TimeOfDayRange(WallClock(beginDay, dtTotalTimeBegin2->time()),
                                   WallClock(endDay, dtTotalTimeEnd2->time()));
            if (!range) {
                refuse(QStringLiteral("Start Date cannot be Later than End Date"));
                return;
            }
        }
    }

    // Declared outside the guarded block, which fills them by reference, because printListing
    // needs them afterwards. If either read fails, nothing is printed.
    ReportTable rows;
    QString companyName;
    if (!WithDataErrorBox([&] {
            rows = source.periodRows(project, range);
            companyName = source.companyName();
        }))
        return;
    printListing(rows, companyName, range, false, tag);
}

// Makes the Customer Report. Unlike btnTotalTimesClick it runs neither the recompute nor the memo
// repair, and its range consists of whole days.
void TqmsReports::btnCustomerClick(int tag)
{
    // With an empty list the current index is -1, and the lookup in slCustomerIndex below would
    // yield customer code 0.
    if (cbCustomer->count() == 0) {
        refuse(QStringLiteral("There are no customers. Please create a new customer before printing"));
        return;
    }
    bCheckDecimal = gbAbDec->isChecked();
    dtAFrom = WallClock(dtCustomerBegin->date(), QTime(0, 0));
    dtATo = WallClock(dtCustomerEnd->date(), QTime(0, 0));
    bDate = gbCustomerSetDateTime->isChecked();
    std::optional<TReportRowSource::Range> range;
    if (bDate) {
        range = WholeDaysRange(dtCustomerBegin->date(), dtCustomerEnd->date());
        if (!range) {
            refuse(QStringLiteral("Start Date cannot be Later than End Date"));
            return;
        }
    }
    const qint64 customer = slCustomerIndex.value(cbCustomer->currentIndex()).toLongLong();
    const TReportRowSource source(m_db);
    ReportTable rows;
    QString companyName;
    if (!WithDataErrorBox([&] {
            rows = source.customerRows(customer, range);
            companyName = source.companyName();
        }))
        return;
    printListing(rows, companyName, range, true, tag);
}

void TqmsReports::printListing(const ReportTable &rows, const QString &companyName,
                               const std::optional<TPeriodRange> &range, bool customer, int tag)
{
    if (rows.rowCount() == 0) {
        refuse(QStringLiteral("Nothing to Print"));
        return;
    }
    TReportFunctions functions;
    functions.companyName = companyName;
    functions.range = range;
    // Taken once for the whole report, so its pages carry the same print time.
    functions.printedAt = ProgramClock::now();
    functions.decimal = bCheckDecimal;
    // The template and the layout must get the same table: the template holds column numbers
    // looked up in rows, and they would point to other data in a table with different columns.
    output(LayoutReport(customer ? CustomerReport(rows, functions) : PeriodsReport(rows, functions), rows), tag);
}

// Does nothing without an open data file. The dialog lives on this stack and runs modally, so the
// reference to database held by the recompute hook stays valid. The settings are written when the
// dialog goes out of scope.
void ShowReports(QmDatabase &database, QWidget *mainWindow)
{
    if (!database.isConnected())
        return;
    TqmsReports dialog(database.database(), *database.changes(), database.settingsPath(), mainWindow);
    dialog.setWritable(database.isWritable());
    dialog.setReCalcWorkTime([&database] { return database.reCalcWorkTime(); });
    dialog.execCentred();
}
