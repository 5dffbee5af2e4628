/*
 * Writes the project and task rows an editor hands over, as one parameterised statement per row.
 * Two helpers turn the value structs into parameter lists that the insert and the update of the
 * same table share, so both statements name their fields in one order. Adding draws new codes and
 * inserts inside a savepoint, then announces the change on the hub after the release. Updating is
 * a single statement with no savepoint of its own.
 */
#include "app/data/QmProjectStore.h"

#include "app/data/RecordNumbers.h"
#include "platform/sql/SqlExec.h"

#include <QSqlQuery>

namespace {

// An unset value becomes a null that still carries its SQL type, so the parameter is bound as a
// typed null and not as an invalid variant.
template <typename T>
QVariant orNull(const std::optional<T> &value, QMetaType::Type type)
{
    return value ? QVariant::fromValue(*value) : QVariant(QMetaType(type));
}

// The order is that of the eight placeholders in both project statements; the code goes in front
// for the insert and last for the update, where it fills the where clause.
QVariantList projectFields(const TProjectValues &v)
{
    return {v.name, orNull(v.progress, QMetaType::Int), int(v.hide), int(v.payable), int(v.paidUp), int(v.track),
            orNull(v.customer, QMetaType::LongLong), v.description};
}

// The same contract for tasks: a field moved or added here must move in the insert and the update
// too.
QVariantList taskFields(const TTaskValues &v)
{
    return {v.name, orNull(v.progress, QMetaType::Int), orNull(v.priority, QMetaType::LongLong), int(v.hide),
            int(v.payable), int(v.paidUp), int(v.trackOnly), v.description};
}

} // namespace

qint64 QmProjectStore::addProject(const TProjectValues &values, const QString &firstTaskName)
{
    SqlSavepoint savepoint(m_db, QStringLiteral("qm_addproject"));
    // Both codes are drawn before either insert because the task row, written first, already links
    // to the project's code.
    const qint64 projectCode = NextRecordNumber(m_db, QStringLiteral("Project"), QStringLiteral("Project Table"));
    const qint64 taskCode = NextRecordNumber(m_db, QStringLiteral("Task"), QStringLiteral("Task Table"));
    // Progress starts at a literal 0, and priority and description are not named, so they keep the
    // table's defaults.
    sqlExec(m_db,
            QStringLiteral("insert into dbQmTasks (iCode, iProgress, iLinkToProjectCode, sTaskName, "
                           "bHide, bPayable, bPaidup, bTrackOnly) values (?, 0, ?, ?, ?, ?, ?, ?)"),
            {taskCode, projectCode, firstTaskName, int(values.hide), int(values.payable), int(values.paidUp),
             int(values.track)});
    sqlExec(m_db,
            QStringLiteral("insert into dbQmProjects (iCode, sProjectName, iProgress, bHide, bPayable, "
                           "bPaidup, bTrack, iLinkToCustomerCode, sDescription) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            QVariantList{projectCode} + projectFields(values));
    // Released before the hub is told, so a listener that reads at once finds both rows.
    savepoint.release();
    m_changes->send(&QmDataChanges::projectChanged, projectCode);
    return projectCode;
}

void QmProjectStore::updateProject(qint64 projectCode, const TProjectValues &values)
{
    sqlExec(m_db,
            QStringLiteral("update dbQmProjects set sProjectName = ?, iProgress = ?, bHide = ?, bPayable = ?, "
                           "bPaidup = ?, bTrack = ?, iLinkToCustomerCode = ?, sDescription = ? where iCode = ?"),
            projectFields(values) + QVariantList{projectCode});
    m_changes->send(&QmDataChanges::projectChanged, projectCode);
}

qint64 QmProjectStore::addTask(qint64 projectCode, const TTaskValues &values)
{
    SqlSavepoint savepoint(m_db, QStringLiteral("qm_addtask"));
    const qint64 code = NextRecordNumber(m_db, QStringLiteral("Task"), QStringLiteral("Task Table"));
    sqlExec(m_db,
            QStringLiteral("insert into dbQmTasks (iCode, iLinkToProjectCode, sTaskName, iProgress, "
                           "iLinkToPriorityCode, bHide, bPayable, bPaidup, bTrackOnly, sDescription) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            QVariantList{code, projectCode} + taskFields(values));
    savepoint.release();
    m_changes->send(&QmDataChanges::taskChanged, projectCode, code);
    return code;
}

void QmProjectStore::updateTask(qint64 taskCode, const TTaskValues &values)
{
    QSqlQuery q = sqlExec(m_db,
                          QStringLiteral("update dbQmTasks set sTaskName = ?, iProgress = ?, iLinkToPriorityCode = ?, "
                                         "bHide = ?, bPayable = ?, bPaidup = ?, bTrackOnly = ?, sDescription = ? "
                                         "where iCode = ? returning iLinkToProjectCode"),
                          taskFields(values) + QVariantList{taskCode});
    // The update returns the project link of the row it changed. No such task gives no row, hence
    // 0 and no announcement.
    const qint64 project = q.next() ? q.value(0).toLongLong() : 0;
    // A statement with a returning clause stays open until it is finished, and the write is
    // complete only then, so this precedes the signal.
    q.finish();
    if (project)
        m_changes->send(&QmDataChanges::taskChanged, project, taskCode);
}
