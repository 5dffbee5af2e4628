/*
 * Writes one table of the data file to a CSV file, and shows the dialog that asks for the table
 * and the file name. ShowExport runs the dialog; btnExportClick takes both from it and calls
 * ExportTableToCsv, which checks the table and the connection and hands a row cursor to writeCsv.
 * There each column gets its ColumnKind once, each value goes through appendValue into a byte
 * buffer, and full buffers go to a side file that takes the target's place at commit. The dialog
 * loads its recent names when built and saves them when destroyed.
 */
#include "app/billing/qmbFileExport.h"
#include "platform/widgets/AccessibleName.h"
#include "platform/widgets/FixedDialog.h"

#include "app/billing/PeriodRange.h"
#include "app/billing/qmbInvoiceText.h"
#include "app/data/QmDatabase.h"
#include "app/data/QmReportQueries.h"
#include "platform/sql/DecimalDigits.h"
#include "common/ProductFolders.h"
#include "common/FolderWritable.h"
#include "app/dialogs/qmbFormBinding.h"
#include "app/dialogs/qmbRecordDialog.h"
#include "common/Shell32API.h"
#include "common/klaCoreMsgDX.h"
#include "common/zyembedhelp.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/WholeWrite.h"
#include "platform/sql/Currency.h"
#include "platform/sql/SqlExec.h"
#include "platform/widgets/RecentEntriesEdit.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

const QString kRecentSection = QStringLiteral("edtCSVExport");
constexpr int kMaxRecent = 16;
constexpr qsizetype kFlushBytes = 1 << 20;

// A prefix counts only when a capital follows it, so dtWorkTime has the prefix dt, while body does
// not have the prefix b. The size test comes first, so at() is not asked for a character past the
// end of a column named just b.
bool hasPrefix(const QString &column, const char *prefix)
{
    const QLatin1String p(prefix);
    return column.size() > p.size() && column.startsWith(p) && column.at(p.size()).isUpper();
}

// How a column's values are written, decided once per column from its name.
enum class ColumnKind { Date, Flag, Money, Plain };

// bPayable gives Flag and iCode gives Plain. The three prefixes begin with different letters, so
// the order of the tests does not matter.
ColumnKind kindOf(const QString &column)
{
    if (hasPrefix(column, "dt"))
        return ColumnKind::Date;
    if (hasPrefix(column, "b"))
        return ColumnKind::Flag;
    if (hasPrefix(column, "f"))
        return ColumnKind::Money;
    return ColumnKind::Plain;
}

// Dates repeat from row to row, so the text of the last day is kept.
struct DateWriter
{
    qint64 day = std::numeric_limits<qint64>::min();
    QByteArray dayText;

    // Appends an OLE date: days since 30 December 1899, with the time of day as the fraction. 1.75
    // gives day 1 and 64800000 ms, written as 12/31/1899 18:00:00.
    void append(QByteArray &out, double ole)
    {
        constexpr qint64 msPerDay = 86400000;
        // Written as a negated range so that NaN, which fails both comparisons, also leaves here.
        // Below 2.9e6 the year stays under 10000 and fits its four digits, and the value is not
        // negative, so the cast below rounds down.
        if (!(ole >= 0 && ole < 2.9e6)) {   // before 1899 or absurd: the slow, general way
            const QDateTime t = OleWallClock(ole);
            out += t.isValid() ? t.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")).toUtf8()
                               : QByteArray::number(ole, 'g', 17);
            return;
        }
        qint64 d = qint64(ole);
        // Rounding can reach a full day: 2.9999999999 gives day 2 and 86400000 ms, which the next
        // lines turn into day 3 and 0 ms. Without that carry the time would read 24:00:00.
        qint64 ms = std::llround((ole - double(d)) * double(msPerDay));
        if (ms >= msPerDay) {
            ms -= msPerDay;
            ++d;
        }
        if (d != day) {
            const QDate date = QDate(1899, 12, 30).addDays(d);
            dayText.clear();
            AppendDecimal(dayText, date.month(), 2);
            dayText += '/';
            AppendDecimal(dayText, date.day(), 2);
            dayText += '/';
            AppendDecimal(dayText, date.year(), 4);
            dayText += ' ';
            day = d;
        }
        out += dayText;
        const qint64 seconds = ms / 1000;
        AppendDecimal(out, seconds / 3600, 2);
        out += ':';
        AppendDecimal(out, seconds / 60 % 60, 2);
        out += ':';
        AppendDecimal(out, seconds % 60, 2);
    }
};

// Scans for a comma, a quote or a line break first and adds the quotes only when one is found: a,b
// is written as "a,b" and the text 5" as "5""".
void appendField(QByteArray &out, const QString &text)
{
    bool quote = false;
    for (QChar c : text)
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            quote = true;
            break;
        }
    if (!quote) {
        out += text.toUtf8();
        return;
    }
    out += '"';
    out += QString(text).replace(QLatin1Char('"'), QLatin1String("\"\"")).toUtf8();
    out += '"';
}

// One value as its field, quoted when it needs to be.
void appendValue(QByteArray &out, ColumnKind kind, const QVariant &value, DateWriter &dates)
{
    // A null adds nothing, so its field stays empty between the commas.
    if (value.isNull() || !value.isValid())
        return;
    const int type = value.typeId();
    if (type == QMetaType::QString || type == QMetaType::QByteArray) {
        appendField(out, value.toString());
        return;
    }
    switch (kind) {
    case ColumnKind::Date:
        dates.append(out, value.toDouble());
        return;
    case ColumnKind::Flag:
        out += value.toLongLong() != 0 ? QByteArrayLiteral("True") : QByteArrayLiteral("False");
        return;
    case ColumnKind::Money:
        AppendCurrencyDecimal(out, Currency::fromDouble(value.toDouble()));
        return;
    case ColumnKind::Plain:
        break;
    }
    // Fifteen significant digits hide the binary rounding: 0.1 + 0.2 prints as 0.3, where 17
    // digits would print 0.30000000000000004.
    if (type == QMetaType::Double)
        out += QByteArray::number(value.toDouble(), 'g', 15);
    else if (type == QMetaType::LongLong || type == QMetaType::Int)
        out += QByteArray::number(value.toLongLong());
    else
        appendField(out, value.toString());
}

} // namespace

QString CsvField(const QString &text)
{
    QByteArray out;
    appendField(out, text);
    return QString::fromUtf8(out);
}

QString CsvValue(const QString &column, const QVariant &value)
{
    // Text comes back raw, without the quotes appendValue would add; CsvField adds them where they
    // are wanted.
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        return value.toString();
    QByteArray out;
    DateWriter dates;
    appendValue(out, kindOf(column), value, dates);
    return QString::fromUtf8(out);
}

const QStringList &ExportTables()
{
    static const QStringList tables = [] {
        QStringList names;
        for (TExportTable table : ExportTableList())
            names << ExportTableName(table);
        return names;
    }();
    return tables;
}

namespace {

// The header line, then one line a row, as the rows come. Throws SqlError when a row cannot be
// read; returning or throwing before the commit discards the temporary file and leaves the
// target as it was.
bool writeCsv(QmRowCursor rows, const QString &path, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // The rows are written in large chunks of our own.
    SideFileDevice file(path);
    if (!OpenForWholeWrite(file))
        return fail(file.errorString());

    const QStringList &names = rows.columns();
    const int columns = int(names.size());
    QVector<ColumnKind> kinds;
    QByteArray chunk;
    chunk.reserve(kFlushBytes + 4096);
    // One pass writes the header and fills kinds, so kinds.at(i) belongs to column i in the row
    // loop.
    for (int i = 0; i < columns; ++i) {
        if (i)
            chunk += ',';
        appendField(chunk, names.at(i));
        kinds.append(kindOf(names.at(i)));
    }
    chunk += "\r\n";

    auto writeChunk = [&file, &chunk] {
        if (!WriteWhole(file, chunk))
            return false;
        chunk.clear();
        return true;
    };
    // The side file names the reason of every failed write, a short one included.
    auto writeError = [&file] { return file.errorString(); };
    // One writer serves all the date columns, so a row whose start and end fall on the same day
    // builds the date text once at most.
    DateWriter dates;
    while (rows.next()) {
        for (int i = 0; i < columns; ++i) {
            if (i)
                chunk += ',';
            appendValue(chunk, kinds.at(i), rows.value(i), dates);
        }
        chunk += "\r\n";
        if (chunk.size() >= kFlushBytes && !writeChunk())
            return fail(writeError());
    }
    // Writes what is left; for a table without rows that is the header line alone.
    if (!writeChunk())
        return fail(writeError());
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace

bool ExportTableToCsv(const QSqlDatabase &db, const QString &table, const QString &path, QString *error)
{
    // Only a table of the fixed list is read; its statement is built from that list, not from table.
    const std::optional<TExportTable> known = ExportTableNamed(table);
    QString why;
    if (!known)
        why = QStringLiteral("Unknown table %1").arg(table);
    else if (!db.isOpen())
        why = QStringLiteral("The data file is not open.");
    else
        try {
            // An SqlError from making the query or from reading a row lands in the handler below.
            // When writeCsv returns false instead, it has already filled in error itself.
            return writeCsv(QmReportQueries(db).tableRows(*known), path, error);
        } catch (const SqlError &e) {
            why = e.text();
        }
    if (error)
        *error = why;
    return false;
}

TqmsFileExport::TqmsFileExport(const QSqlDatabase &db, const QString &iniPath, QWidget *mainWindow)
    : QDialog(mainWindow), m_db(db), m_iniPath(iniPath), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("qmsFileExport"));
    setWindowTitle(QStringLiteral("Export"));

    auto *label = new QLabel(QStringLiteral("Please specify a CSV to export to:"));
    edtCSV = new RecentEntriesEdit(this);
    edtCSV->setObjectName(QStringLiteral("edtCSV"));
    SetControlHint(edtCSV, QStringLiteral("CSV Filename Export"));
    edtCSV->setMinimumWidth(360);
    LabelFor(label, edtCSV->comboBox());

    auto radio = [](const char *name, const char *text) {
        auto *r = new QRadioButton(QLatin1String(text));
        r->setObjectName(QLatin1String(name));
        return r;
    };
    rbProjects = radio("rbProjects", "Projects");
    rbTasks = radio("rbTasks", "Tasks");
    rbPeriods = radio("rbPeriods", "Periods");
    rbCompany = radio("rbCompany", "Company");
    // One button is checked from the start, and radio buttons in one box exclude each other, so
    // chosenTable() has an answer at any time.
    rbProjects->setChecked(true);

    btnExport = new QPushButton(QStringLiteral("Export CSV"));
    btnExport->setObjectName(QStringLiteral("btnExport"));
    SetControlHint(btnExport, QStringLiteral("Export to CSV"));
    btnClose = new QPushButton(QStringLiteral("Close"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    SetControlHint(btnClose, QStringLiteral("Close this Dialog Box"));
    // Without this, Enter typed in the file name box would press a button of the dialog.
    for (QPushButton *b : {btnExport, btnClose})
        b->setAutoDefault(false);
    btnWhatsThis = WhatsThisButton();
    btnHelp = HelpButton();
    qvFormHelp = new TqvFormHelp(this);
    qvFormHelp->setObjectName(QStringLiteral("qvFormHelp"));

    auto *tables = new QGroupBox;
    auto *tableLayout = new QHBoxLayout(tables);
    for (QRadioButton *r : {rbProjects, rbTasks, rbPeriods, rbCompany})
        tableLayout->addWidget(r);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnWhatsThis);
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnExport);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 8);
    layout->addWidget(label);
    layout->addWidget(edtCSV);
    layout->addWidget(tables);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    SetFixedDialogFrame(this);

    connect(edtCSV, &RecentEntriesEdit::buttonClicked, this, [this] { edtCSVButtonClick(); });
    connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnHelp, &QToolButton::clicked, this, [] { recordDialogServices().ShowHelpTopic(QStringLiteral("export")); });
    connect(btnWhatsThis, &QToolButton::clicked, this, [this] { qvFormHelp->InvokeHelpPointer(); });
    // F1 and Escape go through click(), so they act just as the buttons do; another key of
    // HelpAndCloseKeys closes the dialog directly.
    new TFormKeyPreview(this, HelpAndCloseKeys(),
                        [this](QKeyCombination key) {
                            if (key.key() == Qt::Key_F1)
                                btnHelp->click();
                            else if (key.key() == Qt::Key_Escape)
                                btnClose->click();
                            else
                                accept();
                        });

    // The default behind setSaveDialog(). It asks again until the name passes SaveDialogCanClose
    // or the user cancels, and the default suffix turns list into list.csv.
    m_saveDialog = [](QWidget *parent, const QString &current) {
        QFileDialog dialog(parent);
        dialog.setObjectName(QStringLiteral("dlgSaveCSV"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        dialog.setNameFilters({QStringLiteral("CSV (*.csv)"), QStringLiteral("All Files (*)")});
        // The box's folder, else the data-files folder (never the working directory).
        dialog.setDirectory(FileDialogFolder(current.trimmed(), QString()));
        if (!current.trimmed().isEmpty())
            dialog.selectFile(current);
        while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            const QString name = dialog.selectedFiles().constFirst();
            if (SaveDialogCanClose(name))
                return name;
        }
        return QString();
    };

    // Every entry of the section whose line is longer than one character.
    const IniFile ini(m_iniPath);
    QStringList items;
    for (const QString &key : ini.readSection(kRecentSection)) {
        const QString value = ini.readString(kRecentSection, key);
        if (key.size() + 1 + value.size() > 1)
            items.append(value);
    }
    edtCSV->setItems(items);
    edtCSV->setText(QString());
}

// The child widgets are still alive here, as Qt deletes them after this body has run, so edtCSV
// can be read. Entries go under the keys 0, 1, 2 and so on, up to 15.
TqmsFileExport::~TqmsFileExport()
{
    IniFile ini(m_iniPath);
    const QStringList items = edtCSV->items();
    for (int i = 0; i < items.size() && i < kMaxRecent; ++i)
        ini.writeString(kRecentSection, QString::number(i), items.at(i));
    SaveDialogSettings(ini);
}

// adjustSize() comes first because the dialog has no final size before it is shown, and the
// centring needs it. A main window centred at (800, 500) and a dialog of 400 by 200 give (800 -
// 199, 500 - 99), that is (601, 401).
int TqmsFileExport::execCentred()
{
    if (m_mainWindow) {
        adjustSize();
        move(m_mainWindow->frameGeometry().center() - rect().center());
    }
    return exec();
}

bool TqmsFileExport::SaveDialogCanClose(const QString &fileName)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    // Compared folder by folder, so "/usr" does not catch "/home/usra".
    const QString programFiles = QDir::cleanPath(TShell32::ProgramFiles()).toLower() + QLatin1Char('/');
    // An empty program folder leaves only the added slash, size 1, and the test is skipped;
    // otherwise that slash would match every path. Both sides are in lower case, so the case of
    // the letters does not count.
    if (programFiles.size() > 1 && (folder.toLower() + QLatin1Char('/')).contains(programFiles)) {
        TaskInfoBox(QStringLiteral("DO NOT under any circumstances create your company file in the installed "
                                   "program directory. "),
                    QStringLiteral("Windows does not allow accessing data files from the \"Program Files\" folder "
                                   "nor sub-folders since Windows Vista was released."),
                    QString());
        return false;
    }
    // A folder that does not exist is let through here; whether the file can be created shows when
    // the export opens it.
    if (QFileInfo(folder).isDir() && !IsFolderWritable(folder)) {
        TaskInfoBox(QStringLiteral("The location is read-only. Please select another location"), QString(), QString());
        return false;
    }
    return true;
}

void TqmsFileExport::edtCSVButtonClick()
{
    const QString name = m_saveDialog ? m_saveDialog(this, edtCSV->text()) : QString();
    if (!name.isEmpty()) {
        edtCSV->setItems(edtCSV->items() << name);
        edtCSV->setText(name);
    }
    FlushQueuedKeys();
}

QString TqmsFileExport::chosenTable() const
{
    if (rbTasks->isChecked())
        return ExportTableName(TExportTable::Tasks);
    if (rbPeriods->isChecked())
        return ExportTableName(TExportTable::Periods);
    if (rbCompany->isChecked())
        return ExportTableName(TExportTable::Company);
    return ExportTableName(TExportTable::Projects);
}

void TqmsFileExport::btnExportClick()
{
    const QString path = edtCSV->text();
    // Trimmed only for this test; the path is used as it was typed.
    if (path.trimmed().isEmpty()) {
        TaskInfoBox(QString(), QStringLiteral("Please select a Filename"), QString());
        return;
    }
    if (QFileInfo::exists(path)
        && TaskConfirmBox(QString(), QStringLiteral("File exist. Overwrite it?"), QStringLiteral("Warning")) != mrOk)
        return;
    const QString table = chosenTable();
    QString error;
    if (!ExportTableToCsv(m_db, table, path, &error)) {
        // Path and error are escaped because the message carries markup of its own: a < or & in a
        // folder name would otherwise be read as part of it.
        TaskMessageDlg(QString(),
                       QStringLiteral("The CSV file could not be written; nothing was changed.<br>")
                           + EscapeMessageText(path) + QStringLiteral("<br>") + EscapeMessageText(error),
                       mtError, mbOK, 0, mrOk);
        return;
    }
    TaskInfoBox(QString(), table + QStringLiteral(", CSV Export complete"), QString());
}

// The dialog lives on the stack, so its destructor has saved the recent names by the time this
// returns. Without an open data file nothing is shown.
void ShowExport(QmDatabase &database, QWidget *mainWindow)
{
    if (!database.isConnected())
        return;
    TqmsFileExport dialog(database.database(), database.settingsPath(), mainWindow);
    dialog.execCentred();
}
