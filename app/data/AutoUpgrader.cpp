/*
 * Walks a data file's schema up to version 7 by SQL on the connection it is given. run() reads the
 * version once and then passes a row of ifs in ascending order; writeVersion() moves both the
 * dbVer row and m_version, and that opens the next if, so one call can climb several versions.
 * Each step pairs a savepoint for the file with saved copies of m_version and m_upgraded, because
 * a rollback in SQLite does not touch the members. announce() reads the flag that run() leaves, so
 * it comes after it.
 */
#include "app/data/AutoUpgrader.h"

#include "platform/sql/SqlExec.h"
#include "app/data/QmDataMessages.h"

#include <QSqlError>

namespace {

// Codes run from 1 to count, and count may not exceed the five names. In the table that the step
// to 2 creates, iCode is the primary key, so a code already there makes the insert throw and the
// caller's savepoint undoes the rows before it.
void insertPriorities(const QSqlDatabase &db, int count)
{
    static const char *names[] = {"High", "Normal", "Low", "Medium", "Waiting for others"};
    for (int i = 0; i < count; ++i)
        sqlExec(db, QStringLiteral("INSERT INTO dbQmPriorities (iCode, sPriorityName) VALUES (?, ?)"),
                {i + 1, QString::fromLatin1(names[i])});
}

bool columnExists(const QSqlDatabase &db, const QString &table, const QString &column)
{
    QSqlQuery q = sqlExec(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    while (q.next())
        if (q.value(0).toString().compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

AutoUpgrader::AutoUpgrader(const QSqlDatabase &db)
    : m_db(db)
{
}

int AutoUpgrader::detectVersion(const QSqlDatabase &db)
{
    try {
        const QVariant hasTable = sqlValue(db,
            QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'dbVer' COLLATE NOCASE"));
        if (!hasTable.isValid())
            return NoVersionTable;
        return sqlValue(db, QStringLiteral("SELECT iVersion FROM dbVer LIMIT 1")).toInt();
    } catch (const SqlError &) {
        // No step of run() starts at 0 and needsUpgrade() is false for it, so such a file keeps
        // its schema.
        return 0;
    }
}

void AutoUpgrader::writeVersion(int version)
{
    // The rowid ties the update to the single row found here; an empty dbVer gets its first row
    // instead.
    const QVariant row = sqlValue(m_db, QStringLiteral("SELECT rowid FROM dbVer LIMIT 1"));
    if (row.isValid())
        sqlExec(m_db, QStringLiteral("UPDATE dbVer SET iVersion = ? WHERE rowid = ?"), {version, row});
    else
        sqlExec(m_db, QStringLiteral("INSERT INTO dbVer (iVersion) VALUES (?)"), {version});
    // Set only after the SQL went through, so a throw above leaves both members as they were.
    m_upgraded = true;
    m_version = version;
}

void AutoUpgrader::addColumn(const QString &table, const QString &column, const QString &type)
{
    if (columnExists(m_db, table, column))
        return;
    // Identifiers cannot be bound in SQL, so the three texts go straight into the statement; the
    // ladder passes only literals.
    sqlExec(m_db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, type));
}

// Runs block so that its changes stay together or not at all, and turns an SqlError into false.
// Other exceptions pass through with the members not restored.
bool AutoUpgrader::protectedBlock(const char *name, const std::function<void()> &block)
{
    const int version = m_version;
    const bool upgraded = m_upgraded;
    try {
        SqlSavepoint savepoint(m_db, QString::fromLatin1(name));
        block();
        // Without this release the savepoint's destructor would take back what the block just did.
        savepoint.release();
        return true;
    } catch (const SqlError &) {
        // The savepoint put the block's changes back; so go our notes of them.
        m_version = version;
        m_upgraded = upgraded;
        return false;
    }
}

void AutoUpgrader::run()
{
    m_version = detectVersion(m_db);
    m_upgraded = m_version == NoVersionTable;

    // A whole step is undone when its version cannot be written; the errors of its protected
    // blocks are swallowed as each step's rules say.
    auto step = [this](const char *name, const std::function<void()> &body) {
        const int version = m_version;
        const bool upgraded = m_upgraded;
        try {
            SqlSavepoint savepoint(m_db, QString::fromLatin1(name));
            body();
            savepoint.release();
        } catch (const SqlError &) {
            m_version = version;
            m_upgraded = upgraded;
            // Thrown on after the members are back, which also leaves run() before any later step
            // is tried.
            throw;
        }
    };

    if (m_version == NoVersionTable) {
        step("qm_upgrade_to_1", [this] {
            protectedBlock("qm_block", [this] {
                sqlExec(m_db, QStringLiteral("CREATE TABLE dbVer (iVersion INTEGER)"));
                addColumn(QStringLiteral("dbQmProjects"), QStringLiteral("iLinkToCustomerCode"), QStringLiteral("INTEGER"));
            });
            // Outside the protected block, so it runs whether or not the block succeeded, but it
            // needs dbVer to exist.
            writeVersion(1);
        });
    }
    if (m_version == 1) {
        step("qm_upgrade_to_2", [this] {
            protectedBlock("qm_block", [this] {
                addColumn(QStringLiteral("dbQmProjects"), QStringLiteral("iProgress"), QStringLiteral("INTEGER"));
            });
            // The two task columns share a block: if the second cannot be added, the first goes
            // too, while iProgress of the projects, in a block of its own, stays.
            protectedBlock("qm_block", [this] {
                addColumn(QStringLiteral("dbQmTasks"), QStringLiteral("iProgress"), QStringLiteral("INTEGER"));
                addColumn(QStringLiteral("dbQmTasks"), QStringLiteral("iLinkToPriorityCode"), QStringLiteral("INTEGER"));
            });
            // If dbQmPriorities already exists, CREATE TABLE fails before the inserts and its rows
            // stay as they are.
            protectedBlock("qm_block", [this] {
                sqlExec(m_db, QStringLiteral("CREATE TABLE dbQmPriorities (iCode INTEGER PRIMARY KEY, sPriorityName TEXT)"));
                insertPriorities(m_db, 3);
            });
            writeVersion(2);
        });
    }
    if (m_version == 2) {
        // From here to version 6 the protected block is the whole step, with the version written
        // inside it. A failure leaves m_version at 2, so none of the later ifs match and run()
        // returns normally.
        protectedBlock("qm_upgrade_to_3", [this] {
            // Descriptions of periods become long texts; SQLite's TEXT already is one, so only the
            // column has to be there.
            if (!columnExists(m_db, QStringLiteral("dbQmPeriods"), QStringLiteral("sDescription")))
                throw SqlError(QStringLiteral("alter table dbQmPeriods alter column sDescription memo"),
                               QSqlError(QString(), QStringLiteral("no such column: sDescription"),
                                         QSqlError::StatementError));
            m_upgraded = true;
            writeVersion(3);
        });
    }
    if (m_version == 3) {
        protectedBlock("qm_upgrade_to_4", [this] {
            addColumn(QStringLiteral("dbQmCompany"), QStringLiteral("iProjectID"), QStringLiteral("INTEGER"));
            addColumn(QStringLiteral("dbQmCompany"), QStringLiteral("iTaskID"), QStringLiteral("INTEGER"));
            // A file that got its priorities in the step to 2 already holds codes 1 to 3, so the
            // first insert fails. The inner block keeps that failure to itself, and the new
            // columns and version 4 still stand.
            protectedBlock("qm_block", [this] { insertPriorities(m_db, 3); });
            writeVersion(4);
        });
    }
    if (m_version == 4) {
        protectedBlock("qm_upgrade_to_5", [this] {
            // There is no IF NOT EXISTS here: a file that already has this table fails the step
            // and stays at version 4.
            sqlExec(m_db, QStringLiteral("CREATE TABLE dbQmCategory (iCode INTEGER PRIMARY KEY, iColor INTEGER, sColor TEXT)"));
            addColumn(QStringLiteral("dbQmPeriods"), QStringLiteral("iCategory"), QStringLiteral("INTEGER"));
            writeVersion(5);
        });
    }
    if (m_version == 5) {
        protectedBlock("qm_upgrade_to_6", [this] {
            addColumn(QStringLiteral("dbQmCustomers"), QStringLiteral("sComment"), QStringLiteral("TEXT"));
            m_upgraded = true;
            writeVersion(6);
        });
    }
    if (m_version == 6) {
        // Saves and restores the members as the step helper does, and throws the error on to the
        // caller of run().
        const int versionBefore = m_version;
        const bool upgradedBefore = m_upgraded;
        try {
            SqlSavepoint savepoint(m_db, QStringLiteral("qm_upgrade_to_7"));
            // Emptied first because codes 1 to 5 are inserted plainly, and a row kept under one of
            // them would collide.
            sqlExec(m_db, QStringLiteral("DELETE FROM dbQmPriorities"));
            insertPriorities(m_db, 5);
            // A category the user already keeps under a seed's code stays as it is.
            static const struct { int code; int color; const char *name; } seeds[] = {
                {1, 14146260, "Important and Urgent"},
                {2, 13954790, "Important and Not Urgent"},
                {3, 15064801, "Not Important and Urgent"},
                {4, 15135991, "Not Important and Not Urgent"},
            };
            // The code is bound twice, once as the new key and once for the lookup, so each seed
            // is decided on its own.
            for (const auto &seed : seeds)
                sqlExec(m_db, QStringLiteral("INSERT INTO dbQmCategory (iCode, iColor, sColor) "
                                             "SELECT ?, ?, ? WHERE NOT EXISTS "
                                             "(SELECT 1 FROM dbQmCategory WHERE iCode = ?)"),
                        {seed.code, seed.color, QString::fromLatin1(seed.name), seed.code});
            addColumn(QStringLiteral("dbQmTasks"), QStringLiteral("iCategory"), QStringLiteral("INTEGER"));
            writeVersion(7);
            savepoint.release();
        } catch (const SqlError &) {
            m_version = versionBefore;
            m_upgraded = upgradedBefore;
            throw;
        }
    }

}

// Matches the ifs of run(): 3 gives true, while 0, 7 and a newer 8 give false and the file is left
// alone.
bool AutoUpgrader::needsUpgrade(int version)
{
    return version == NoVersionTable || (version >= 1 && version < LatestVersion);
}

void AutoUpgrader::announce() const
{
    if (m_upgraded)
        dataMessages().inform(QStringLiteral("Database upgraded to latest verison"), QString(), QString());
}
