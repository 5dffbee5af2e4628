#pragma once
#include "platform/sql/Currency.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>
#include <utility>

// What a project row and a task row store alike.
struct TNamedRecord
{
    qint64 code = 0;
    QString name;
    QString description;
    double workTime = 0;
    int progress = 0;
    bool hide = false;
    bool payable = false;
    bool paidUp = false;

    bool operator==(const TNamedRecord &) const = default;
};

// A project row as stored: the columns the lists and the tray panel show.
struct TProjectRecord : TNamedRecord
{
    bool track = false;
    qint64 lastTask = 0;   // iCodeA: the task last chosen under it
};

// A task row as stored: the columns the lists and the tray panel show.
struct TTaskRecord : TNamedRecord
{
    qint64 project = 0;
    bool trackOnly = false;
    qint64 lastPeriod = 0;   // iLastSelectedPeriod
};

// One period row of the main window's list.
struct TPeriodRow
{
    qint64 iCode = 0;
    double dtBeginTime = 0;
    std::optional<double> dtEndTime;   // empty while the period runs
};

// One period as the panel's totals see it (OLE dates; no end while it runs).
struct TPanelPeriod
{
    qint64 project = 0;
    qint64 task = 0;
    double begin = 0;
    std::optional<double> end;
};

// A date filter of the period list: from .. to as OLE dates.
using TPeriodFilter = std::optional<std::pair<double, double>>;
// Whether the period list under this filter shows the row (the test periods() makes).
inline bool PeriodPassesFilter(const TPeriodFilter &filter, const TPeriodRow &row)
{
    return !filter || (row.dtBeginTime >= filter->first && row.dtEndTime && *row.dtEndTime <= filter->second);
}

// A period without end, with the names of its project and task (empty for a missing one).
struct TOpenPeriod
{
    qint64 project = 0;
    qint64 task = 0;
    QString projectName;
    QString taskName;
    double begin = 0;   // as stored (OLE days)
};

// Every read of periods and of the project and task rows the lists and the tray panel show: the
// lists' rows, the panel's rows and periods, the running period, the stored totals and the span
// search. Works on one open connection, changes nothing, shows nothing and throws SqlError.
class QmPeriodQueries
{
public:
    explicit QmPeriodQueries(QSqlDatabase db) : m_db(std::move(db)) {}

    // Projects by name, hidden ones only when showHidden.
    QVector<TProjectRecord> projects(bool showHidden) const;
    // Tasks of one project by name, hidden ones only when showHidden.
    QVector<TTaskRecord> tasks(qint64 projectCode, bool showHidden) const;
    // The periods of a project's task ordered by iCode; with the filter only those that begin at or
    // after its start and end at or before its end (running ones are never listed then).
    QVector<TPeriodRow> periods(qint64 projectCode, qint64 taskCode, const TPeriodFilter &filter) const;

    // All projects and all tasks by iCode, hidden ones only when showHidden.
    QVector<TProjectRecord> panelProjects(bool showHidden) const;
    QVector<TTaskRecord> panelTasks(bool showHidden) const;
    // The begun periods of a project or of a task.
    QVector<TPanelPeriod> periodsOf(qint64 projectCode, qint64 taskCode) const;

    // The period being recorded: the open period begun last (by iCode when two began together); 0
    // when no period is open.
    qint64 runningPeriodCode() const;
    QString periodNote(qint64 periodCode) const;
    // The period when it is stored and has no end; nothing when it is gone or has ended.
    std::optional<TOpenPeriod> openPeriod(qint64 periodCode) const;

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

private:
    QSqlDatabase m_db;
};
