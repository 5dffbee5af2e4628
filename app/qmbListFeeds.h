#pragma once
#include <QObject>
#include <QVector>

#include "app/data/QmPeriodQueries.h"
#include "app/qmbMainLists.h"

class QmDatabase;

// The project, task and period lists kept as stored: each feed owns its model, reads its rows when
// the window loads it and from then on follows the data file's change hub by itself. What is
// current in a list is the window's business: a feed only says when a change did more than repaint
// rows in place. A failed read leaves the rows as they were and is shown in a message box: at
// once when the window asked for the rows, after the announcement when the hub's was the cause.

// All projects (the hidden ones only when shown).
class TProjectListFeed : public QObject
{
    Q_OBJECT
public:
    TProjectListFeed(QmDatabase *db, const TRowColors *colors, QObject *parent = nullptr);

    TNamedListModel *model() const { return m_model; }
    void setHiddenShown(bool shown) { m_hiddenShown = shown; }
    // Reads the projects; false (and no rows) when that failed.
    bool load();
    void clear() { m_model->clear(); }

signals:
    // A listed project changed beyond its own cells (name, flags) and kept its place.
    void rowChanged(qint64 code);
    // Rows came, went or moved: the rows are about to be replaced, then were.
    void aboutToReset();
    // stayed: project code was listed before and still is.
    void wasReset(qint64 code, bool stayed);

private:
    void projectChanged(qint64 code);

    QmDatabase *m_db;
    TNamedListModel *m_model;
    bool m_hiddenShown = false;
};

// The tasks of one project.
class TTaskListFeed : public QObject
{
    Q_OBJECT
public:
    TTaskListFeed(QmDatabase *db, const TRowColors *colors, QObject *parent = nullptr);

    TNamedListModel *model() const { return m_model; }
    qint64 projectCode() const { return m_project; }
    void setHiddenShown(bool shown) { m_hiddenShown = shown; }
    // Reads the tasks of project (none for 0); false (and no rows) when that failed.
    bool load(qint64 project);
    // No project shown any more.
    void clear();

signals:
    void rowChanged(qint64 code);
    void aboutToReset();
    void wasReset(qint64 code, bool stayed);

private:
    void taskChanged(qint64 project, qint64 code);

    QmDatabase *m_db;
    TNamedListModel *m_model;
    qint64 m_project = 0;
    bool m_hiddenShown = false;
};

// The periods of one task of one project that pass the filter.
class TPeriodListFeed : public QObject
{
    Q_OBJECT
public:
    explicit TPeriodListFeed(QmDatabase *db, QObject *parent = nullptr);

    TPeriodListModel *model() const { return m_model; }
    // The filter the window's date boxes now set (the shown rows stay until the next load).
    void setFilter(const TPeriodFilter &filter) { m_filter = filter; }
    // Reads the periods of task under project (none when either is 0); false (and no rows) when
    // that failed.
    bool load(qint64 project, qint64 task, const TPeriodFilter &filter);
    // No task shown any more.
    void clear();

signals:
    // Periods of the shown task changed, or shown ones: their rows are about to be put, replaced
    // or removed, then were.
    void aboutToFollow();
    void followed();

private:
    void periodsChanged(qint64 task, const QList<qint64> &codes);

    QmDatabase *m_db;
    TPeriodListModel *m_model;
    qint64 m_project = 0;
    qint64 m_task = 0;
    TPeriodFilter m_filter;
};
