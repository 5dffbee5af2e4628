#include "platform/sql/DataFileCopy.h"
#include "platform/files/FileNameBytes.h"
#include "platform/files/RegularFile.h"
#include "platform/files/SideFile.h"

#include <QAtomicInt>
#include <QFile>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

QAtomicInt probeCounter;

// A short-lived connection of its own, removed again when it goes out of scope.
class ProbeConnection
{
public:
    ProbeConnection(const QString &path, int busyTimeoutMs)
        : m_name(QStringLiteral("qm_probe_%1").arg(probeCounter.fetchAndAddRelaxed(1)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        // SQLite would wait forever on the first read of a FIFO, which it opens for writing as well.
        if (RegularFile::isOtherThanRegular(path)) {
            m_error = RegularFile::notRegularText();
            return;
        }
        // The name's real bytes, percent-encoded, so a name that is not UTF-8 opens too.
        const QByteArray name = FileNameBytes::encode(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
        db.setDatabaseName(QString::fromLatin1("file:" + name.toPercentEncoding("/") + "?mode=rw"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
        m_open = db.open();
        if (!m_open)
            m_error = db.lastError().text();
    }
    ~ProbeConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool isOpen() const { return m_open; }
    QString error() const { return m_error; }
    // Runs sql; false with error() set when it failed.
    bool exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (q.exec(sql))
            return true;
        m_error = q.lastError().text();
        return false;
    }

private:
    QString m_name;
    QString m_error;
    bool m_open = false;
};

} // namespace

bool isDataFileInUse(const QString &path)
{
    ProbeConnection probe(path, 0);
    if (!probe.isOpen())
        return false;
    if (!probe.exec(QStringLiteral("BEGIN EXCLUSIVE")))
        return true;
    probe.exec(QStringLiteral("ROLLBACK"));
    return false;
}

bool copyDataFile(const QString &source, const QString &target, QString *error)
{
    ProbeConnection probe(source, 2000);
    // The read inside the transaction takes the shared lock (and rolls back a hot journal) that
    // keeps writers out until the bytes are copied.
    if (!probe.isOpen() || !probe.exec(QStringLiteral("BEGIN"))
        || !probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        if (error)
            *error = probe.error();
        return false;
    }
    const bool ok = CopyWhole(source, target, error);
    probe.exec(QStringLiteral("ROLLBACK"));
    return ok;
}

struct DataFileReadLock::Probe
{
    explicit Probe(const QString &path) : connection(path, 2000) {}
    ProbeConnection connection;
};

DataFileReadLock::DataFileReadLock(const QString &path)
    : m_probe(std::make_unique<Probe>(path))
{
    // As in copyDataFile: the read inside the transaction rolls a hot journal back and takes the
    // shared lock.
    ProbeConnection &probe = m_probe->connection;
    m_locked = probe.isOpen() && probe.exec(QStringLiteral("BEGIN"))
        && probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    if (!m_locked)
        m_error = probe.error();
}

DataFileReadLock::~DataFileReadLock()
{
    if (m_locked)
        m_probe->connection.exec(QStringLiteral("ROLLBACK"));
}
