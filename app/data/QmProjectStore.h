#pragma once
#include "app/data/QmDataChanges.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

// A project as its editor stores it.
struct TProjectValues
{
    QString name;
    std::optional<int> progress;
    bool hide = false;
    bool payable = false;
    bool paidUp = false;
    bool track = false;
    std::optional<qint64> customer;
    QString description;
};

// A task as its editor stores it.
struct TTaskValues
{
    QString name;
    std::optional<int> progress;
    std::optional<qint64> priority;
    bool hide = false;
    bool payable = false;
    bool paidUp = false;
    bool trackOnly = false;
    QString description;
};

// The project and task rows their editors add and change. Works on one open connection and throws
// SqlError; each call is all or nothing and announces its change on the hub once committed.
// Deletes, hide flags and progress are the period store's: they touch periods and totals.
class QmProjectStore
{
public:
    QmProjectStore(QSqlDatabase db, QmDataChanges &changes) : m_db(std::move(db)), m_changes(&changes) {}

    // A new project with its first task, which takes the project's flags (track as its bTrackOnly).
    // Returns the project's iCode.
    qint64 addProject(const TProjectValues &values, const QString &firstTaskName);
    void updateProject(qint64 projectCode, const TProjectValues &values);
    // A new task of a project; returns its iCode.
    qint64 addTask(qint64 projectCode, const TTaskValues &values);
    void updateTask(qint64 taskCode, const TTaskValues &values);

private:
    QSqlDatabase m_db;
    QmDataChanges *m_changes;   // never null
};
