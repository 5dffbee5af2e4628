#pragma once
#include "app/data/QmDataChanges.h"
#include "platform/sql/Currency.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <utility>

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

// Every write of periods, of the work-time totals of tasks and projects, of their hide flags,
// progress and of the rows the lists remember (the reads are QmPeriodQueries'). Works on one open
// connection, shows nothing and throws SqlError; changes of more than one statement are all or
// nothing. Each write announces what it changed on the hub once it committed (nothing when it
// failed), so a store is never made without one.
class QmPeriodStore
{
public:
    QmPeriodStore(QSqlDatabase db, QmDataChanges &changes) : m_db(std::move(db)), m_changes(&changes) {}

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
    // Deletes finished periods not longer than minutes (reversed ones are kept).
    void purgeShortPeriods(int minutes);

    // A period added to a task of a project by hand, with a new iCode (returned); its task's and
    // project's totals follow.
    qint64 addPeriod(qint64 projectCode, qint64 taskCode, const TPeriodValues &values);
    // A period changed by hand; its task's and project's totals follow.
    void updatePeriod(qint64 periodCode, const TPeriodValues &values);

    // Moves a period to a task and its project; the totals of both tasks and projects follow.
    // False (nothing changed) when the period or the task does not exist.
    bool movePeriod(qint64 periodCode, qint64 taskCode);

    // Cascading deletes; the totals of the tasks and projects that lose periods follow.
    void deleteProject(qint64 projectCode);
    void deleteTask(qint64 taskCode);
    void deletePeriod(qint64 periodCode);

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
    QmDataChanges *m_changes;   // never null
};
