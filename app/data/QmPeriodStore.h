#pragma once
#include "app/data/QmDataChanges.h"
#include "platform/sql/Currency.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>
#include <utility>

// One project or task row of the main window's lists.
struct TListRow
{
    qint64 iCode = 0;
    QString sName;
    QString sDescription;
    double dtWorkTime = 0;
    int iProgress = 0;
    bool bHide = false;
    bool bPayable = false;
    bool bPaidup = false;
    bool bTrack = false;      // projects: bTrack; tasks: bTrackOnly
    qint64 iRemembered = 0;   // projects: iCodeA (last task); tasks: iLastSelectedPeriod

    bool operator==(const TListRow &) const = default;
};

// One period row of the main window's list.
struct TPeriodRow
{
    qint64 iCode = 0;
    double dtBeginTime = 0;
    std::optional<double> dtEndTime;   // empty while the period runs
};

// A project or task as the tray panel lists it (tasks carry their project).
struct TPanelRow
{
    qint64 code = 0;
    qint64 project = 0;
    QString name;
    QString description;
};

// One period as the panel's totals see it (OLE dates; no end while it runs).
struct TPanelPeriod
{
    qint64 project = 0;
    qint64 task = 0;
    double begin = 0;
    std::optional<double> end;
};

// A period without end, with the names of its project and task (empty for a missing one).
struct TOpenPeriod
{
    qint64 project = 0;
    qint64 task = 0;
    QString projectName;
    QString taskName;
};

// A period as its editor stores it (OLE dates; no end while it runs).
struct TPeriodValues
{
    double begin = 0;
    std::optional<double> end;
    bool track = false;
    bool payable = false;
    bool paidUp = false;
    Currency rate;
    QString description;   // an empty one is stored as one blank
};

// A date filter of the period list: from .. to as OLE dates.
using TPeriodFilter = std::optional<std::pair<double, double>>;
// Whether the period list under this filter shows the row (the test periods() makes).
inline bool PeriodPassesFilter(const TPeriodFilter &filter, const TPeriodRow &row)
{
    return !filter || (row.dtBeginTime >= filter->first && row.dtEndTime && *row.dtEndTime <= filter->second);
}

// Every read and write of periods, of the work-time totals of tasks and projects, of their hide
// flags, progress and of the rows the lists remember. Works on one open connection, shows nothing
// and throws SqlError; changes of more than one statement are all or nothing. With a hub, each
// write announces what it changed there once it committed (nothing when it failed).
class QmPeriodStore
{
public:
    explicit QmPeriodStore(QSqlDatabase db, QmDataChanges *changes = nullptr)
        : m_db(std::move(db)), m_changes(changes) {}

    // Projects by name, hidden ones only when showHidden.
    QVector<TListRow> projects(bool showHidden) const;
    // Tasks of one project by name, hidden ones only when showHidden.
    QVector<TListRow> tasks(qint64 projectCode, bool showHidden) const;
    // The periods of a project's task ordered by iCode; with the filter only those that begin at or
    // after its start and end at or before its end (running ones are never listed then).
    QVector<TPeriodRow> periods(qint64 projectCode, qint64 taskCode, const TPeriodFilter &filter) const;

    // All projects and all tasks by iCode, hidden ones only when showHidden.
    QVector<TPanelRow> panelProjects(bool showHidden) const;
    QVector<TPanelRow> panelTasks(bool showHidden) const;
    // The begun periods of a project or of a task.
    QVector<TPanelPeriod> periodsOf(qint64 projectCode, qint64 taskCode) const;

    // The period being recorded: the open period begun last (by iCode when two began together); 0
    // when no period is open.
    qint64 runningPeriodCode() const;
    QString periodNote(qint64 periodCode) const;
    // The period when it is stored and has no end; nothing when it is gone or has ended.
    std::optional<TOpenPeriod> openPeriod(qint64 periodCode) const;
    // Ends one period at end with its note (an empty note is stored as one blank); its task's and
    // project's totals follow.
    void endPeriod(qint64 periodCode, double end, const QString &note);
    // Stores the note of a running period (an empty one as one blank), filling in its missing flags.
    void storeRunningNote(qint64 periodCode, const QString &note);

    // Start: ends every open period at Now(), recomputes the totals of their tasks and projects and
    // adds the running period (begin = the program clock). Returns its iCode.
    qint64 start(qint64 projectCode, qint64 taskCode, Currency defBilling);
    // Stop: every open period ends at end; the totals of their tasks and projects are recomputed.
    void stop(double end);

    // dtWorkTime of all tasks, then all projects, from their finished periods.
    void reCalcWorkTime();
    // The same for one table: 1 = projects, anything else = tasks.
    void updateTableTime(int iTable);
    // Deletes finished periods not longer than minutes (reversed ones are kept).
    void purgeShortPeriods(int minutes);

    // A period added to a task of a project by hand, with a new iCode (returned); its task's and
    // project's totals follow.
    qint64 addPeriod(qint64 projectCode, qint64 taskCode, const TPeriodValues &values);
    // A period changed by hand; its task's and project's totals follow.
    void updatePeriod(qint64 periodCode, const TPeriodValues &values);

    // After a period was added or changed: the totals of its task and project. Call it inside the
    // transaction of the change.
    void updatePeriodTotals(qint64 periodCode);
    // Moves a period to a task and its project; the totals of both tasks and projects follow.
    // False (nothing changed) when the period or the task does not exist.
    bool movePeriod(qint64 periodCode, qint64 taskCode);

    // Cascading deletes; the totals of the tasks and projects that lose periods follow.
    void deleteProject(qint64 projectCode);
    void deleteTask(qint64 taskCode);
    void deletePeriod(qint64 periodCode);

    // The stored totals, for refreshing lists in place: all projects, the tasks of one project.
    QHash<qint64, double> projectWorkTimes() const;
    QHash<qint64, double> taskWorkTimes(qint64 projectCode) const;
    // How many periods have time between their start and finish (both counted); running ones have
    // no finish and are not counted.
    qint64 periodsAround(double time) const;
    // The index periodsAround searches (the data-file template carries the same), and its query.
    static QString spanIndexStatement();
    static QString periodsAroundSql();
    // A condition every period of the table named `periods` meets; beside a range of start
    // times it lets the search walk the span index (one range per length class) rather than
    // every period of the file.
    static QString spanIndexCondition(const QString &periods);
    // One period as the list shows it, with the task and project it belongs to.
    std::optional<TPeriodRow> period(qint64 periodCode, qint64 *taskCode, qint64 *projectCode) const;

    void setProjectHidden(qint64 projectCode, bool hidden);
    void setTaskHidden(qint64 taskCode, bool hidden);
    void setProjectProgress(qint64 projectCode, int progress);
    void setTaskProgress(qint64 taskCode, int progress);
    // The task last chosen under a project (iCodeA) and the period last chosen under a task.
    void rememberTask(qint64 projectCode, qint64 taskCode);
    void rememberPeriod(qint64 taskCode, qint64 periodCode);

private:
    void updateTableTimes(bool tasks, bool projects);
    // One field of a project or task row.
    void updateProject(qint64 projectCode, const QString &field, const QVariant &value);
    void updateTask(qint64 taskCode, const QString &field, const QVariant &value);

    QSqlDatabase m_db;
    QmDataChanges *m_changes = nullptr;
};
