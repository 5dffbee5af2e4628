#include "app/data/QmDatabase.h"

#include "app/data/AutoUpgrader.h"
#include "app/data/DataFileCheck.h"
#include "platform/files/FileNameBytes.h"
#include "platform/sql/DataFileCopy.h"
#include "platform/files/RegularFile.h"
#include "platform/ini/IniFile.h"
#include "platform/sql/OleDate.h"
#include "platform/sql/ProgramClock.h"
#include "platform/sql/SqlExec.h"
#include "app/data/QmDataMessages.h"
#include "app/data/QmPeriodStore.h"

#include <QDir>
#include <QSqlRecord>

#include <algorithm>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// SQLite result codes that decide the message of a failed open.
constexpr int sqliteBusy = 5, sqliteLocked = 6, sqliteReadOnly = 8, sqliteCorrupt = 11,
              sqliteNotADb = 26;

QString quoted(const QString &path)
{
    return QLatin1Char('"') + dataMessages().escaped(FileNameBytes::readable(path)) + QLatin1Char('"');
}

// The name's real bytes, absolute: a name that is not UTF-8 must reach the file it came from.
QByteArray absoluteName(const QString &path)
{
    return FileNameBytes::encode(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
}

// The read-only attribute of a file, as far as permission bits and ownership go: also when the
// program runs as root, a file without the owner's write bit stays read-only. A folder we cannot
// write to makes the file read-only too (the journal has to be created next to it).
bool readOnlyByPermission(const QString &path)
{
    const QByteArray name = absoluteName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0 || !(st.st_mode & S_IWUSR) || ::access(name.constData(), W_OK) != 0)
        return true;
    const QByteArray folder = name.left(std::max<qsizetype>(name.lastIndexOf('/'), 1));
    return ::access(folder.constData(), W_OK) != 0;
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa, sb;
    if (::stat(absoluteName(a).constData(), &sa) == 0 && ::stat(absoluteName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return absoluteName(a) == absoluteName(b);
}

QString damagedText(const QString &path)
{
    return QStringLiteral("The Database File ") + quoted(path) + QStringLiteral(" is damaged. Nothing was opened.");
}

QString notADataFileText(const QString &path)
{
    return QStringLiteral("The file ") + quoted(path)
        + QStringLiteral(" is not a Quillmark data file. Nothing was opened.");
}

} // namespace

QmDatabase::QmDatabase(QObject *parent)
    : QObject(parent)
{
    // Listeners hear of a file only once it is fully open, and of its closing only then.
    connect(&m_conn, &SqlConnection::disconnected, this, [this] {
        if (m_announced) {
            m_announced = false;
            emit disconnected();
        }
    });
}

QString QmDatabase::settingsPath() const
{
    return m_iniPath;
}

void QmDatabase::failOpen(const QString &text, const QString &footer)
{
    dataMessages().inform(QString(), text, footer);
}

QmDatabase::OpenResult QmDatabase::openDatabase(const QString &path)
{
    // A folder is something, just not a data file: it gets the same words as any other.
    if (FileNameBytes::isDir(path)) {
        failOpen(notADataFileText(path), QString());
        return OpenResult::Failed;
    }
    // A FIFO or a device would hold the open until someone writes to it.
    if (RegularFile::isOtherThanRegular(path)) {
        failOpen(QStringLiteral("The file ") + quoted(path) + QStringLiteral(" is not a regular file. Nothing was opened."),
                 QString());
        return OpenResult::Failed;
    }
    if (!FileNameBytes::isFile(path))
        return OpenResult::NoFile;

    switch (SqlConnection::fileKind(path)) {
    case SqlConnection::FileKind::SQLite:
        break;
    case SqlConnection::FileKind::Access:
        failOpen(QStringLiteral("The file ") + quoted(path)
                           + QStringLiteral(" is a Microsoft Access data file. Nothing was opened."),
                 QStringLiteral("This version of Quillmark keeps its data files in its own format."));
        return OpenResult::Failed;
    default:
        failOpen(notADataFileText(path), QString());
        return OpenResult::Failed;
    }

    // The new file is opened and prepared beside the open one, which is closed only once the new
    // one is ready: a file that cannot be opened leaves the open one as it was.
    SqlConnection next;
    next.setBusyTimeout(m_conn.busyTimeout());
    if (!next.open(path, readOnlyByPermission(path))) {
        const QSqlError error = next.lastError();
        const int code = error.nativeErrorCode().toInt();
        if (code == sqliteBusy || code == sqliteLocked)
            failOpen(QStringLiteral("The Database File ") + quoted(path) + QStringLiteral(" is in use. Cannot open it."),
                     QStringLiteral("Someone else or another application is using this File. Close it there and try again."));
        else if (code == sqliteNotADb)
            failOpen(notADataFileText(path), QString());
        else if (code == sqliteCorrupt)
            failOpen(damagedText(path), dataMessages().escaped(error.text()));
        else
            failOpen(QStringLiteral("The Database File ") + quoted(path) + QStringLiteral(" could not be opened."),
                     dataMessages().escaped(error.text()));
        return OpenResult::Failed;
    }

    bool upgrading = false;
    const QSqlDatabase db = next.database();
    const bool writable = !next.isReadOnly();
    AutoUpgrader upgrader(db);
    // Damage anywhere (an index page the open itself never reads) is found before any work goes
    // into the file; the check runs beside the open and is awaited before the open commits.
    std::optional<TDataFileCheck> check;
    if (m_damageCheck)
        check.emplace(path);
    QString damage;
    TCompanyRow company;
    // What the purge and the totals change is told only once the open committed and the file is
    // this connection's.
    QmDataChanges::Batch announced(&m_changes);
    try {
        if (!HasDataTables(db)) {
            failOpen(notADataFileText(path), QString());
            return OpenResult::Failed;
        }
        // A read-only file would pass the ladder's swallowed errors half upgraded, and then fail
        // wherever a missing column is used.
        if (!writable && AutoUpgrader::needsUpgrade(AutoUpgrader::detectVersion(db))) {
            failOpen(QStringLiteral("The Database File ") + quoted(path)
                         + QStringLiteral(" is read-only and needs an upgrade. Cannot open it."),
                     QString());
            return OpenResult::Failed;
        }
        // One transaction for the whole open: a file that fails to open is left as it was.
        SqlSavepoint open(db, QStringLiteral("qm_open"));
        upgrading = true;
        upgrader.run();
        upgrading = false;
        QmPeriodStore store(db, m_changes);
        if (writable)
            ensureSpeedIndexes(db);
        if (m_minPeriod > 0 && writable)
            store.purgeShortPeriods(m_minPeriod);
        company = readCompanyRow(db, true);
        if (writable)
            store.reCalcWorkTime();
        if (check)
            damage = check->damage();
        if (damage.isEmpty())
            open.release();
    } catch (const SqlError &e) {
        const int code = e.nativeCode();
        QString text;
        if (code == sqliteBusy || code == sqliteLocked)
            text = QStringLiteral(" is in use. Cannot open it.");
        else if (code == sqliteCorrupt || code == sqliteNotADb)
            text = QStringLiteral(" is damaged. Nothing was opened.");
        else if (code == sqliteReadOnly || (upgrading && !writable))
            text = QStringLiteral(" is read-only and needs an upgrade. Cannot open it.");
        else
            text = QStringLiteral(" could not be opened.");
        failOpen(QStringLiteral("The Database File ") + quoted(path) + text, dataMessages().escaped(e.text()));
        return OpenResult::Failed;
    }
    if (!damage.isEmpty()) {
        failOpen(damagedText(path), dataMessages().escaped(damage));
        return OpenResult::Failed;
    }

    // The old file closes here (its listeners hear of it) and the new one takes its place.
    m_conn.takeOver(next);
    announced.commit();
    m_companyProjectId = company.projectId;
    m_reportCompanyText += company.text;
    m_databasePath = path;
    writeLastPath(path);
    addRecentFile(path);
    m_announced = true;
    emit connected();
    // Told only once the file is open for good.
    upgrader.announce();
    return OpenResult::Opened;
}

QmDatabase::OpenResult QmDatabase::openNewDatabase(const QString &path)
{
    if (!FileNameBytes::isFile(path)) {
        dataMessages().inform(QString(), QStringLiteral("The Database File ") + dataMessages().escaped(FileNameBytes::readable(path))
                                   + QStringLiteral(" does not exist. Cannot save Database."), QString());
        return OpenResult::NoFile;
    }
    const OpenResult result = openDatabase(path);
    if (result == OpenResult::Opened) {
        try {
            m_reportCompanyText += readCompanyRow(m_conn.database(), false).text;
        } catch (const SqlError &) {
            // The same row was just read by the open; the bug-report text is all that is missing.
        }
    }
    return result;
}

void QmDatabase::ensureSpeedIndexes(const QSqlDatabase &db)
{
    // The templates carry these; a file from an older version gets them on its first writable
    // open, so lists, totals, Start/Stop and the period check stay fast on large files. Each step
    // is all or nothing.
    const QList<QStringList> steps = {
        {QStringLiteral("CREATE INDEX IF NOT EXISTS ixTasksProject ON dbQmTasks (iLinkToProjectCode)")},
        {QStringLiteral("CREATE INDEX IF NOT EXISTS ixPeriodsTask ON dbQmPeriods "
                        "(iLinkToTaskCode, iLinkToProjectCode, dtEndTime, dtBeginTime)")},
        // Older files had the project index without the task; the new one serves every query it did.
        {QStringLiteral("CREATE INDEX IF NOT EXISTS ixPeriodsProjectTask ON dbQmPeriods "
                        "(iLinkToProjectCode, iLinkToTaskCode)"),
         QStringLiteral("DROP INDEX IF EXISTS ixPeriodsProject")},
        {QStringLiteral("CREATE INDEX IF NOT EXISTS ixPeriodsOpen ON dbQmPeriods (iCode) WHERE dtEndTime IS NULL")},
        {QmPeriodQueries::spanIndexStatement()},
    };
    for (const QStringList &step : steps) {
        try {
            SqlSavepoint savepoint(db, QStringLiteral("qm_index"));
            for (const QString &statement : step)
                sqlExec(db, statement);
            savepoint.release();
        } catch (const SqlError &) {
            // Only speed is lost; a file whose columns are not all there yet still opens.
        }
    }
}

QmDatabase::TCompanyRow QmDatabase::readCompanyRow(const QSqlDatabase &db, bool withTaxes)
{
    TCompanyRow company;
    QSqlQuery q = sqlExec(db, QStringLiteral("SELECT * FROM dbQmCompany LIMIT 1"));
    if (!q.next())
        return company;
    const QSqlRecord row = q.record();
    if (withTaxes) {
        const int projectField = row.indexOf(QStringLiteral("iProjectID"));
        company.projectId = projectField >= 0 ? row.value(projectField).toLongLong() : 0;
    }
    static const char *fields[] = {"sCompanyName", "sTradeName", "sAddress1", "sAddress2", "sState",
                                   "sCity", "sZIP", "sTel1", "sTel2", "sFax1", "sFax2", "sWebsite",
                                   "sEmail", "sFederalTax", "sStateTax", "sLocalTax"};
    const int count = withTaxes ? 16 : 14;
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << row.value(QString::fromLatin1(fields[i])).toString();
    company.text = parts.join(QStringLiteral("\r\n"));
    return company;
}

void QmDatabase::totalsOrThrow()
{
    periodStore().reCalcWorkTime();
}

bool QmDatabase::reCalcWorkTime()
{
    if (!isWritable())
        return false;
    return WithDataMessage([this] { totalsOrThrow(); }, QStringLiteral("The work times could not be updated."));
}

void QmDatabase::closeDatabase(qint64 projectCode, qint64 taskCode)
{
    if (!m_databasePath.isEmpty())
        addRecentFile(m_databasePath);
    reCalcWorkTime();
    if (!isConnected())
        return;
    if (isWritable()) {
        WithDataMessage([&] {
            const QSqlDatabase db = m_conn.database();
            SqlSavepoint savepoint(db, QStringLiteral("qm_close"));
            const QVariant row = sqlValue(db, QStringLiteral("SELECT rowid FROM dbQmCompany LIMIT 1"));
            if (row.isValid())
                sqlExec(db, QStringLiteral("UPDATE dbQmCompany SET iProjectID = ?, iTaskID = ? WHERE rowid = ?"),
                        {projectCode, taskCode, row});
            else
                sqlExec(db, QStringLiteral("INSERT INTO dbQmCompany (iCode, iProjectID, iTaskID) VALUES (0, ?, ?)"),
                        {projectCode, taskCode});
            savepoint.release();
        }, QStringLiteral("The selected project and task could not be stored in the Database File."));
    }
    m_conn.close();
}

QmDatabase::SaveAsResult QmDatabase::saveAs(const QString &targetName)
{
    m_conn.close();
    const QString source = m_databasePath;
    const QString target = targetName.trimmed();
    const QString sourceText = QStringLiteral("The Database File ") + quoted(source);

    if (!FileNameBytes::isFile(source)) {
        dataMessages().inform(QString(), sourceText + QStringLiteral(" does not exist. Cannot save Database."), QString());
        return SaveAsResult::NoSource;
    }
    if (readOnlyByPermission(source)) {
        dataMessages().inform(QString(), sourceText + QStringLiteral(" is read-only. Cannot SaveAs."), QString());
        return SaveAsResult::SourceReadOnly;
    }
    if (isDataFileInUse(source)) {
        dataMessages().inform(QString(), sourceText + QStringLiteral(" is in use. Cannot SaveAs."),
                    QStringLiteral("Someone else or another application is using this File. All users need to close this file before SaveAs"));
        return SaveAsResult::SourceInUse;
    }
    const QByteArray targetBytes = absoluteName(target);
    const QString targetFolder = FileNameBytes::decode(targetBytes.left(std::max<qsizetype>(targetBytes.lastIndexOf('/'), 1)));
    if (target.isEmpty() || !FileNameBytes::isDir(targetFolder)) {
        dataMessages().inform(QString(), sourceText + QStringLiteral(" is non-existent. Cannot SaveAs."), QString());
        return SaveAsResult::NoTargetFolder;
    }
    // Copying the file onto itself would at best do nothing; a read-only target is the user's.
    QString why;
    if (sameFile(source, target) || FileNameBytes::isDir(target)
        || (FileNameBytes::exists(target) && readOnlyByPermission(target))
        || !copyDataFile(source, target, &why)) {
        dataMessages().inform(QString(), QStringLiteral("Database Save Issue: The directory or file ")
                                   + dataMessages().escaped(FileNameBytes::readable(target))
                                   + QStringLiteral(" is read only or you do not have rights to access this directory."),
                    dataMessages().escaped(why));
        return SaveAsResult::CopyFailed;
    }
    return openDatabase(target) == OpenResult::Opened ? SaveAsResult::Saved : SaveAsResult::OpenFailed;
}

qint64 QmDatabase::startRecording(qint64 projectCode, qint64 taskCode, Currency defBilling)
{
    if (!isWritable())
        return 0;
    qint64 code = 0;
    WithDataMessage([&] { code = periodStore().start(projectCode, taskCode, defBilling); },
                     QStringLiteral("The time recording could not be started."));
    return code;
}

bool QmDatabase::stopRecording()
{
    if (!isWritable())
        return false;
    return WithDataMessage([this] { periodStore().stop(ProgramClock::storedNow()); },
                            QStringLiteral("The time recording could not be stopped."));
}

void QmDatabase::writeLastPath(const QString &path)
{
    IniFile ini(settingsPath());
    // Opening the file of last time (every start) writes nothing: a save waits for the disk.
    if (ini.readString(QStringLiteral("Database"), QStringLiteral("LastPath")) == path)
        return;
    ini.writeString(QStringLiteral("Database"), QStringLiteral("LastPath"), path);
    if (!ini.save())
        emit settingsNotSaved(ini.path(), ini.errorString());
}

void QmDatabase::loadRecentFiles()
{
    m_recent.load(IniFile(settingsPath()));
    emit recentFilesChanged();
}

bool QmDatabase::saveRecentFiles(QString *error)
{
    IniFile ini(settingsPath());
    m_recent.save(ini);
    if (ini.save())
        return true;
    if (error)
        *error = ini.errorString();
    return false;
}

void QmDatabase::addRecentFile(const QString &path)
{
    if (m_recent.add(path))
        emit recentFilesChanged();
}
