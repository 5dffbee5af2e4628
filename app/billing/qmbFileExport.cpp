#include "app/billing/qmbFileExport.h"

#include "app/billing/qmbInvoiceText.h"
#include "app/data/QmDatabase.h"
#include "app/data/qmbCore.h"
#include "app/dialogs/qmbFormBinding.h"
#include "app/dialogs/qmbRecordDialog.h"
#include "common/Shell32API.h"
#include "common/klaCoreMsgDX.h"
#include "common/zyembedhelp.h"
#include "platform/ini/IniFile.h"
#include "platform/sql/Currency.h"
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
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kRecentSection = QStringLiteral("edtCSVExport");
constexpr int kMaxRecent = 16;
constexpr qsizetype kFlushBytes = 1 << 20;

bool hasPrefix(const QString &column, const char *prefix)
{
    const QLatin1String p(prefix);
    return column.size() > p.size() && column.startsWith(p) && column.at(p.size()).isUpper();
}

QString moneyText(Currency value)
{
    const qint64 units = value.units();
    const quint64 a = quint64(units < 0 ? -units : units);
    QString decimals = QString::number(a % 10000).rightJustified(4, QLatin1Char('0'));
    while (decimals.size() > 2 && decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    return QLatin1String(units < 0 ? "-" : "") + QString::number(a / 10000) + QLatin1Char('.') + decimals;
}

} // namespace

QString CsvField(const QString &text)
{
    for (QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            QString quoted = text;
            quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
            return QLatin1Char('"') + quoted + QLatin1Char('"');
        }
    }
    return text;
}

QString CsvValue(const QString &column, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        return value.toString();
    if (hasPrefix(column, "dt")) {
        const QDateTime t = OleWallClock(value.toDouble());
        return t.isValid() ? t.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")) : QString::number(value.toDouble(), 'g', 17);
    }
    if (hasPrefix(column, "b"))
        return value.toLongLong() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    if (hasPrefix(column, "f"))
        return moneyText(Currency::fromDouble(value.toDouble()));
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

const QStringList &ExportTables()
{
    static const QStringList tables{QStringLiteral("dbQmProjects"), QStringLiteral("dbQmTasks"),
                                    QStringLiteral("dbQmPeriods"), QStringLiteral("dbQmCompany")};
    return tables;
}

bool ExportTableToCsv(const QSqlDatabase &db, const QString &table, const QString &path, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!ExportTables().contains(table))
        return fail(QStringLiteral("Unknown table %1").arg(table));

    if (!db.isOpen())
        return fail(QStringLiteral("The data file is not open."));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM ") + table))
        return fail(q.lastError().text());

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());

    const QSqlRecord record = q.record();
    const int columns = record.count();
    QStringList names;
    for (int i = 0; i < columns; ++i)
        names.append(record.fieldName(i));

    QByteArray chunk;
    chunk.reserve(kFlushBytes + 4096);
    QString line;
    auto endLine = [&]() {
        line += QLatin1String("\r\n");
        chunk += line.toUtf8();
        line.clear();
        if (chunk.size() >= kFlushBytes) {
            if (file.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
        return true;
    };
    for (int i = 0; i < columns; ++i) {
        if (i)
            line += QLatin1Char(',');
        line += CsvField(names.at(i));
    }
    bool ok = endLine();
    while (ok && q.next()) {
        for (int i = 0; i < columns; ++i) {
            if (i)
                line += QLatin1Char(',');
            line += CsvField(CsvValue(names.at(i), q.value(i)));
        }
        ok = endLine();
    }
    if (ok && q.lastError().isValid())
        return fail(q.lastError().text());   // an uncommitted save file leaves the target alone
    if (ok && !chunk.isEmpty())
        ok = file.write(chunk) == chunk.size();
    if (!ok || !file.commit())
        return fail(file.errorString());
    return true;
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
    label->setBuddy(edtCSV->comboBox());

    auto radio = [](const char *name, const char *text) {
        auto *r = new QRadioButton(QLatin1String(text));
        r->setObjectName(QLatin1String(name));
        return r;
    };
    rbProjects = radio("rbProjects", "Projects");
    rbTasks = radio("rbTasks", "Tasks");
    rbPeriods = radio("rbPeriods", "Periods");
    rbCompany = radio("rbCompany", "Company");
    rbProjects->setChecked(true);

    btnExport = new QPushButton(QStringLiteral("Export CSV"));
    btnExport->setObjectName(QStringLiteral("btnExport"));
    SetControlHint(btnExport, QStringLiteral("Export to CSV"));
    btnClose = new QPushButton(QStringLiteral("Close"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    SetControlHint(btnClose, QStringLiteral("Close this Dialog Box"));
    for (QPushButton *b : {btnExport, btnClose})
        b->setAutoDefault(false);
    btnWhatsThis = new QToolButton;
    btnWhatsThis->setObjectName(QStringLiteral("btnWhatsThis"));
    btnWhatsThis->setIcon(style()->standardIcon(QStyle::SP_TitleBarContextHelpButton));
    SetControlHint(btnWhatsThis, QStringLiteral("Click for What's This Help|Activate What's This? Help"));
    btnHelp = new QToolButton;
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    SetControlHint(btnHelp, QStringLiteral("Click for F1 Help|Activate F1 Help"));
    for (QToolButton *b : {btnWhatsThis, btnHelp}) {
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(26, 26);
    }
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

    connect(edtCSV, &RecentEntriesEdit::buttonClicked, this, [this] { edtCSVButtonClick(); });
    connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnHelp, &QToolButton::clicked, this, [] { recordDialogServices().ShowHelpTopic(QStringLiteral("export")); });
    connect(btnWhatsThis, &QToolButton::clicked, this, [this] { qvFormHelp->InvokeHelpPointer(); });
    new TFormKeyPreview(this,
                        {QKeyCombination(Qt::Key_F1), QKeyCombination(Qt::Key_Escape),
                         QKeyCombination(Qt::ControlModifier, Qt::Key_W)},
                        [this](QKeyCombination key) {
                            if (key.key() == Qt::Key_F1)
                                btnHelp->click();
                            else if (key.key() == Qt::Key_Escape)
                                btnClose->click();
                            else
                                accept();
                        });

    m_saveDialog = [](QWidget *parent, const QString &current) {
        QFileDialog dialog(parent);
        dialog.setObjectName(QStringLiteral("dlgSaveCSV"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        dialog.setNameFilters({QStringLiteral("CSV (*.csv)"), QStringLiteral("All Files (*)")});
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

TqmsFileExport::~TqmsFileExport()
{
    IniFile ini(m_iniPath);
    const QStringList items = edtCSV->items();
    for (int i = 0; i < items.size() && i < kMaxRecent; ++i)
        ini.writeString(kRecentSection, QString::number(i), items.at(i));
    ini.save();
}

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
    if (programFiles.size() > 1 && (folder.toLower() + QLatin1Char('/')).contains(programFiles)) {
        TaskInfoBox(QStringLiteral("DO NOT under any circumstances create your company file in the installed "
                                   "program directory. "),
                    QStringLiteral("Windows does not allow accessing data files from the \"Program Files\" folder "
                                   "nor sub-folders since Windows Vista was released."),
                    QString());
        return false;
    }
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
        return QStringLiteral("dbQmTasks");
    if (rbPeriods->isChecked())
        return QStringLiteral("dbQmPeriods");
    if (rbCompany->isChecked())
        return QStringLiteral("dbQmCompany");
    return QStringLiteral("dbQmProjects");
}

void TqmsFileExport::btnExportClick()
{
    const QString path = edtCSV->text();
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
        TaskMessageDlg(QString(),
                       QStringLiteral("The CSV file could not be written; nothing was changed.<br>")
                           + EscapeMessageText(path) + QStringLiteral("<br>") + EscapeMessageText(error),
                       mtError, mbOK, 0, mrOk);
        return;
    }
    TaskInfoBox(QString(), table + QStringLiteral(", CSV Export complete"), QString());
}

void ShowExport(QmDatabase &database, QWidget *mainWindow)
{
    if (!database.isConnected())
        return;
    TqmsFileExport dialog(database.database(), database.settingsPath(), mainWindow);
    dialog.execCentred();
}
