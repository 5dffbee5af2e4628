#pragma once
#include "platform/sql/Currency.h"
#include "app/data/QmDataChanges.h"
#include "app/data/QmPeriodQueries.h"
#include "app/data/QmPeriodStore.h"
#include "app/data/RecentFiles.h"
#include "platform/sql/SqlConnection.h"

#include <QObject>
#include <QString>

// The data-file side of the main window: the one connection, opening (with upgrade, minimum-period
// purge, company row, recent list and totals), File > New's open, Save As, File > Close, the
// work-time totals and the SQL of Start and Stop. Every operation catches its own database errors:
// the user gets a message, the file is left as it was (transactions) and a failed open leaves no
// file open. The caller owns the windows: lists, dialogs and the timer.
//
// Settings ([Database] LastPath, [MRU]) are read and written straight away through a fresh IniFile
// each time, so other holders of the settings file must not keep a stale copy to save later.
class QmDatabase : public QObject
{
    Q_OBJECT
public:
    enum class OpenResult { Opened, NoFile, Failed };
    enum class SaveAsResult {
        Saved, NoSource, SourceReadOnly, SourceInUse, NoTargetFolder, CopyFailed, OpenFailed
    };

    explicit QmDatabase(QObject *parent = nullptr);

    SqlConnection &connection() { return m_conn; }
    // Where the writers announce their changes to this connection's file.
    QmDataChanges *changes() { return &m_changes; }
    // The period writer of this connection's file, announcing through changes(), and its reads.
    QmPeriodStore periodStore() { return QmPeriodStore(m_conn.database(), m_changes); }
    QmPeriodQueries periodQueries() const { return QmPeriodQueries(m_conn.database()); }
    QSqlDatabase database() const { return m_conn.database(); }
    QString connectionName() const { return m_conn.connectionName(); }
    bool isConnected() const { return m_conn.isConnected(); }
    bool isReadOnly() const { return m_conn.isReadOnly(); }
    // True when open and writable: what Start, Stop, the purge and the totals need.
    bool isWritable() const { return isConnected() && !isReadOnly(); }

    // sDatabasePath: the file of the last successful open (kept after Close for Save As).
    QString databasePath() const { return m_databasePath; }

    // The settings file: the program's own (SettingsIniPath()), or another one in tests.
    void setSettingsPath(const QString &iniPath) { m_iniPath = iniPath; }
    QString settingsPath() const;

    // iMinPeriod: minimum period length in minutes; 0 switches the purge off.
    void setMinPeriod(int minutes) { m_minPeriod = minutes; }

    // The damage check beside every open; on unless a benchmark times the open's own work alone.
    void setDamageCheck(bool on) { m_damageCheck = on; }

    // TQMMain.OpenDatabase, data side: a missing file returns NoFile silently; otherwise closes the
    // open file, opens path (read-only when its permission bits say so), upgrades it, purges
    // too-short finished periods, reads the company row, lists the file as recent, recomputes the
    // totals and writes [Database] LastPath. The caller then reloads its lists and selects
    // companyProjectId().
    OpenResult openDatabase(const QString &path);
    // File > New after the new file was made from the template: opens it as openDatabase() does and
    // adds the company text once more; a missing file gets the "does not exist" message.
    OpenResult openNewDatabase(const QString &path);

    // The company row's iProjectID read by the last open (0 when none).
    qint64 companyProjectId() const { return m_companyProjectId; }
    // The company fields of every open so far, for bug reports (it only grows).
    QString reportCompanyText() const { return m_reportCompanyText; }

    // TQMMain.ReCalcWorkTime: dtWorkTime of all tasks, then all projects, from their finished
    // periods (reversed ones by their absolute length). Only when writable; false on failure.
    bool reCalcWorkTime();

    // File > Close: lists the file as recent, recomputes the totals, stores the selection
    // (0 = none) in the company row and closes.
    void closeDatabase(qint64 projectCode, qint64 taskCode);
    // Closes without storing anything (Save As before its dialog, backup, restore).
    void closeConnection() { m_conn.close(); }
    // Save As after its dialog: copies the current file to target (through a temporary file, so an
    // existing target is replaced whole or not at all) and opens the copy. Refuses a target that is
    // the current file. Every failure shows its message and leaves no file open.
    SaveAsResult saveAs(const QString &target);

    // Start, in one transaction: ends every open period at Now(), recomputes the
    // totals of the tasks and projects those periods belong to (the only ones that change) and adds the new running period for the project and task (begin = the program clock,
    // rate defBilling, the task's payable and paid-up flags). Returns the new period's iCode, or 0
    // when the file is not writable or the database failed (then nothing changed).
    qint64 startRecording(qint64 projectCode, qint64 taskCode, Currency defBilling);
    // Stop and the totals: every open period ends at the program clock's now; the totals
    // of their tasks and projects are recomputed.
    // Returns false when not writable or the database failed (nothing changed).
    bool stopRecording();

    // The recent-files pane's items; load (MRU True) and save (MRU False) against [MRU]. A save
    // that fails leaves the settings file as it was: false, and error says why.
    QStringList recentFiles() const { return m_recent.items(); }
    void loadRecentFiles();
    bool saveRecentFiles(QString *error = nullptr);
    void addRecentFile(const QString &path);

signals:
    // A file was opened completely (after the upgrade, purge and totals) / the open file closed.
    void connected();
    void disconnected();
    void recentFilesChanged();
    // The settings file could not be written (the open's last path); it was left as it was.
    void settingsNotSaved(const QString &iniPath, const QString &reason);

private:
    struct TCompanyRow
    {
        qint64 projectId = 0;   // iProjectID (read with the taxes only)
        QString text;           // the fields for bug reports
    };
    static TCompanyRow readCompanyRow(const QSqlDatabase &db, bool withTaxes);
    static void ensureSpeedIndexes(const QSqlDatabase &db);
    void totalsOrThrow();
    void writeLastPath(const QString &path);
    void failOpen(const QString &text, const QString &footer);

    SqlConnection m_conn;
    QmDataChanges m_changes;
    RecentFiles m_recent;
    QString m_databasePath;
    QString m_iniPath;
    bool m_damageCheck = true;
    QString m_reportCompanyText;
    qint64 m_companyProjectId = 0;
    int m_minPeriod = 0;
    bool m_announced = false;   // connected() was sent for the open file
};
