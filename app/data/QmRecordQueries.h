#pragma once
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVector>
#include <optional>
#include <utility>

// The tables whose rows an editor opens one at a time.
enum class TRecordKind { Project, Task, Period };

// A row of a pick list: its key and the name shown.
struct TNamedCode
{
    qint64 code = 0;
    QString name;
};

// The rows of a statement that selects a key and a name, in its order.
QVector<TNamedCode> ReadNamedCodes(const QSqlDatabase &db, const QString &sql);

// A task with the name of its project (empty when the project is gone).
struct TTaskPlace
{
    qint64 code = 0;
    QString task;
    QString project;
};

// What the editors of projects, tasks and periods read: the stored row they open and the rows of
// their pick lists. Works on one open connection, changes nothing, shows nothing and throws SqlError.
class QmRecordQueries
{
public:
    explicit QmRecordQueries(QSqlDatabase db) : m_db(std::move(db)) {}

    // The stored row with every field by its name; nothing when there is no such row.
    std::optional<QSqlRecord> record(TRecordKind kind, qint64 code) const;
    // The customers and the priorities, in stored order.
    QVector<TNamedCode> customers() const;
    QVector<TNamedCode> priorities() const;
    // Every task with its project, in stored order.
    QVector<TTaskPlace> taskPlaces() const;

private:
    QSqlDatabase m_db;
};
