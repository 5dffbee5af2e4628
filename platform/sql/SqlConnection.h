#pragma once
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <memory>

// The program's one connection to a data file (SQLite through Qt SQL). It opens an existing file
// only (never creates one), read-write or read-only, with a rollback journal and the program's SQL
// functions registered, and tells listeners when it connects and disconnects.
class SqlConnection : public QObject
{
    Q_OBJECT
public:
    enum class FileKind { Missing, SQLite, Access, Other };

    // How many pages of the file the connection keeps in memory. Work on an open file keeps up to
    // 16 MiB at hand; a pass that reads the whole file once (the damage check) gains nothing from
    // that and would claim fresh memory, a page fault each, for every page it reads: it recycles a
    // cache of 512 KiB instead.
    enum class Cache { Working, SinglePass };

    explicit SqlConnection(QObject *parent = nullptr);
    ~SqlConnection() override;

    // What the file at path is, by its first bytes (an empty file is Other).
    static FileKind fileKind(const QString &path);

    // Closes any open file first. Returns false and sets lastError() when the file could not be
    // opened or its first read failed (not a database, damaged, locked); the connection is then
    // closed. A read works as the check, so a successful open means the schema was readable.
    // A side file still held by this process (its openPath(), e.g. a restored file checked before
    // it is placed) opens read-only, read through its handle.
    bool open(const QString &path, bool readOnly, Cache cache = Cache::Working);
    void close();
    // Closes this connection's file and goes on with the file other has open (other is left closed):
    // a new file is opened and prepared beside the old one, which stays open until the new one is
    // ready.
    void takeOver(SqlConnection &other);

    bool isConnected() const;
    bool isReadOnly() const { return m_readOnly; }
    QString path() const { return m_path; }
    QString connectionName() const { return m_name; }
    QSqlDatabase database() const;
    QSqlError lastError() const { return m_lastError; }

    // How long a statement waits for another program's lock before it fails.
    void setBusyTimeout(int ms) { m_busyTimeoutMs = ms; }
    int busyTimeout() const { return m_busyTimeoutMs; }

signals:
    void connected();
    void disconnected();

private:
    QString m_name;
    QString m_path;
    bool m_readOnly = false;
    int m_busyTimeoutMs = 2000;
    QSqlError m_lastError;
    std::shared_ptr<void> m_image;   // a held file's bytes, mapped while it is open
};
