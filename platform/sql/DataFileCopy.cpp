#include "platform/sql/DataFileCopy.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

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
        QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        url.setQuery(QStringLiteral("mode=rw"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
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

bool copyBytes(const QString &source, const QString &target, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    QByteArray buffer;
    while (!in.atEnd()) {
        buffer = in.read(1 << 20);
        if (buffer.isEmpty() && in.error() != QFileDevice::NoError)
            break;
        if (out.write(buffer) != buffer.size())
            break;
    }
    if (in.error() != QFileDevice::NoError || !in.atEnd()) {
        out.cancelWriting();
        if (error)
            *error = in.errorString();
        return false;
    }
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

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
    const bool ok = copyBytes(source, target, error);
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
