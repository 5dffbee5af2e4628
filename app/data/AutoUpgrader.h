#pragma once
#include <QSqlDatabase>
#include <functional>

// Brings a data file of any older schema version up to version 7, one step at a time. Each step is
// done inside a savepoint, so a failing step leaves the file exactly as it was before it:
//  - to versions 1 and 2: a failing protected block is skipped, the version is still written;
//  - to versions 3 to 6: a failure keeps the old version and ends the ladder for this opening;
//  - to version 7: a failure is thrown (SqlError) after the file was put back.
// Adding a column that already exists is skipped rather than failing. The caller runs the ladder
// inside the transaction of its open and, once that committed, tells the user (announce()).
class AutoUpgrader
{
public:
    static constexpr int LatestVersion = 7;
    static constexpr int NoVersionTable = -1;

    explicit AutoUpgrader(const QSqlDatabase &db);

    // The file's version: NoVersionTable without dbVer, 0 for an empty dbVer or a failed read.
    static int detectVersion(const QSqlDatabase &db);

    // True for a version that the ladder would change (no dbVer, or 1 to 6).
    static bool needsUpgrade(int version);

    // Runs the ladder; throws SqlError where the ladder lets an error through.
    void run();
    // "Database upgraded to latest verison", when the ladder upgraded anything.
    void announce() const;

    int version() const { return m_version; }
    bool upgraded() const { return m_upgraded; }

private:
    void writeVersion(int version);
    void addColumn(const QString &table, const QString &column, const QString &type);
    bool protectedBlock(const char *name, const std::function<void()> &block);

    QSqlDatabase m_db;
    int m_version = 0;
    bool m_upgraded = false;
};
