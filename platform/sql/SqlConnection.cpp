#include "platform/sql/SqlConnection.h"

#include "platform/files/FileNameBytes.h"
#include "platform/files/SideFile.h"
#include "platform/files/RegularFile.h"
#include "platform/sql/SqlFunctions.h"

#include <QAtomicInt>
#include <QDir>
#include <QSqlDriver>
#include <QSqlQuery>

#include <cerrno>
#include <utility>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QAtomicInt connectionCounter;

// SQLite keeps its memory statistics under one process-wide mutex taken on every allocation, so
// two connections working at once (an open and the damage check beside it) take turns on it. The
// program reads no statistics; this has to happen before SQLite's first use, hence at load time.
[[maybe_unused]] const bool memoryStatisticsOff = [] { return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK; }();

// A held side file has no name SQLite can open (it opens no links, and the held name is one to a
// name that does not exist): its bytes are mapped through the handle and become the connection's
// read-only database. Empty with why on failure.
std::shared_ptr<void> mapHeldFile(const QSqlDatabase &db, const QByteArray &path, QString &why)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    sqlite3 *handle = v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3 *const *>(v.constData())
                                                                              : nullptr;
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (!handle || fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = qt_error_string(fd < 0 ? errno : EINVAL);
        if (fd >= 0)
            ::close(fd);
        return {};
    }
    const size_t size = size_t(st.st_size);
    if (size == 0) {
        ::close(fd);
        why = QString::fromUtf8(sqlite3_errstr(SQLITE_NOTADB));
        return {};
    }
    void *bytes = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    const int mapError = errno;
    ::close(fd);
    if (bytes == MAP_FAILED) {
        why = qt_error_string(mapError);
        return {};
    }
    std::shared_ptr<void> image(bytes, [size](void *p) { ::munmap(p, size); });
    const int rc = sqlite3_deserialize(handle, "main", static_cast<unsigned char *>(bytes), sqlite3_int64(size),
                                       sqlite3_int64(size), SQLITE_DESERIALIZE_READONLY);
    if (rc != SQLITE_OK) {
        why = QString::fromUtf8(sqlite3_errstr(rc));
        return {};
    }
    return image;
}
}

SqlConnection::SqlConnection(QObject *parent)
    : QObject(parent)
    , m_name(QStringLiteral("qm_conn_%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
}

SqlConnection::~SqlConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

SqlConnection::FileKind SqlConnection::fileKind(const QString &path)
{
    // The name's real bytes: a name that is not UTF-8 must reach the file it came from.
    const QByteArray name = FileNameBytes::encode(path);
    struct stat st;
    if (path.isEmpty() || ::stat(name.constData(), &st) != 0)
        return FileKind::Missing;
    // A FIFO would hold the open until someone writes to it.
    const int fd = RegularFile::open(name, O_RDONLY);
    if (fd < 0)
        return FileKind::Other;
    QByteArray head(32, '\0');
    qsizetype got = 0;
    while (got < head.size()) {
        const ssize_t n = ::read(fd, head.data() + got, size_t(head.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    head.truncate(got);
    if (head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return FileKind::SQLite;
    // Jet (.mdb) and ACE (.accdb) files name their engine right after a four-byte prefix.
    if (head.mid(4).startsWith("Standard Jet DB") || head.mid(4).startsWith("Standard ACE DB"))
        return FileKind::Access;
    return FileKind::Other;
}

bool SqlConnection::open(const QString &path, bool readOnly, Cache cache)
{
    close();
    m_lastError = QSqlError();
    // SQLite would wait forever on the first read of a FIFO, which it opens for writing as well.
    if (RegularFile::isOtherThanRegular(path)) {
        m_lastError = QSqlError(QString(), RegularFile::notRegularText(), QSqlError::ConnectionError);
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    // mode=rw / mode=ro in the URI keep SQLite from creating a missing file. The name goes in as
    // its real bytes, percent-encoded (SQLite decodes %XX), so a name that is not UTF-8 opens too.
    const QByteArray name = FileNameBytes::encode(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    const bool held = IsHeldFilePath(name);
    if (held) {
        readOnly = true;
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs));
    } else {
        db.setDatabaseName(QString::fromLatin1("file:" + name.toPercentEncoding("/")
                                               + (readOnly ? "?mode=ro" : "?mode=rw")));
        QString options = QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs);
        if (readOnly)
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        db.setConnectOptions(options);
    }
    if (!db.open()) {
        m_lastError = db.lastError();
        return false;
    }
    if (held) {
        QString why;
        m_image = mapHeldFile(db, name, why);
        if (!m_image) {
            m_lastError = QSqlError(QString(), why, QSqlError::ConnectionError);
            db.close();
            return false;
        }
    }
    const bool registered = registerSqlFunctions(db);
    bool ok = registered;
    {
        QSqlQuery q(db);
        // The first read makes SQLite check the header and schema: not a database, damaged and
        // locked files fail here.
        ok = ok && q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        if (ok && !readOnly)
            ok = q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        // A working cache of up to 16 MiB (the default is 2 MiB): the periods of one task lie
        // spread over the whole file, and deleting thousands of them touches as many pages of the
        // table and each index. Memory is taken only as pages are read; a larger cache made the
        // full pass at opening slower (every page read claims new memory) and gained little more.
        ok = ok && q.exec(cache == Cache::Working ? QStringLiteral("PRAGMA cache_size=-16384")
                                                  : QStringLiteral("PRAGMA cache_size=-512"));
        if (!registered)
            m_lastError = QSqlError(QString(), QStringLiteral("The SQL functions could not be registered."),
                                    QSqlError::ConnectionError);
        else if (!ok)
            m_lastError = q.lastError();
    }
    if (!ok) {
        db.close();
        m_image.reset();
        return false;
    }
    m_path = path;
    m_readOnly = readOnly;
    emit connected();
    return true;
}

void SqlConnection::close()
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.isOpen())
        return;
    db.close();
    m_image.reset();
    emit disconnected();
}

void SqlConnection::takeOver(SqlConnection &other)
{
    close();
    std::swap(m_name, other.m_name);
    m_path = std::exchange(other.m_path, QString());
    m_readOnly = std::exchange(other.m_readOnly, false);
    m_image = std::exchange(other.m_image, {});
    m_lastError = other.m_lastError;
    emit connected();
}

bool SqlConnection::isConnected() const
{
    return QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase SqlConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}
