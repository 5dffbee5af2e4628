#include "app/qmbListFeeds.h"

#include "app/data/QmDataChanges.h"
#include "app/data/QmDatabase.h"
#include "common/DataErrorBox.h"

#include <algorithm>

namespace {

// Whether a changed row reaches beyond itself: its name shows in the path, its flags steer the
// buttons and the lists under it. Progress, total and the remembered row stay in the row.
bool changedBeyondRow(TListRow before, const TListRow &after)
{
    before.progress = after.progress;
    before.workTime = after.workTime;
    before.remembered = after.remembered;
    return !(before == after);
}

// Takes rows as now stored after row code changed: in place when the same rows stay in the same
// order, else the rows are replaced between the feed's two reset signals.
template <typename Feed>
void followRows(Feed *feed, TNamedListModel *model, const QVector<TListRow> &rows, qint64 code)
{
    const int before = model->rowOfCode(code);
    const TListRow old = before >= 0 ? model->rows().at(before) : TListRow();
    if (model->updateRows(rows)) {
        if (before >= 0 && changedBeyondRow(old, model->rows().at(before)))
            emit feed->rowChanged(code);
        return;
    }
    emit feed->aboutToReset();
    model->setRows(rows);
    emit feed->wasReset(code, before >= 0 && model->rowOfCode(code) >= 0);
}

} // namespace

TProjectListFeed::TProjectListFeed(QmDatabase *db, const TRowColors *colors, QObject *parent)
    : QObject(parent), m_db(db), m_model(new TNamedListModel(QStringLiteral("Project Name"), colors, this))
{
    QmDataChanges *changes = m_db->changes();
    connect(changes, &QmDataChanges::projectChanged, this, &TProjectListFeed::projectChanged);
    // Only work times changed: the rows stay, with selection and scroll position. A failed read
    // keeps what the list showed.
    connect(changes, &QmDataChanges::totalsChanged, this, [this] {
        if (m_db->isConnected())
            WithDataErrorLater([this] { m_model->setWorkTimes(m_db->periodQueries().projectWorkTimes()); });
    });
}

bool TProjectListFeed::load()
{
    if (WithDataErrorBox([&] { m_model->setRows(ListRows(m_db->periodQueries().projects(m_hiddenShown))); }))
        return true;
    m_model->clear();
    return false;
}

void TProjectListFeed::projectChanged(qint64 code)
{
    QVector<TListRow> rows;
    if (m_db->isConnected()
        && WithDataErrorLater([&] { rows = ListRows(m_db->periodQueries().projects(m_hiddenShown)); }))
        followRows(this, m_model, rows, code);
}

TTaskListFeed::TTaskListFeed(QmDatabase *db, const TRowColors *colors, QObject *parent)
    : QObject(parent), m_db(db), m_model(new TNamedListModel(QStringLiteral("Task Name"), colors, this))
{
    QmDataChanges *changes = m_db->changes();
    connect(changes, &QmDataChanges::taskChanged, this, &TTaskListFeed::taskChanged);
    connect(changes, &QmDataChanges::totalsChanged, this, [this] {
        if (m_db->isConnected() && m_project)
            WithDataErrorLater([this] { m_model->setWorkTimes(m_db->periodQueries().taskWorkTimes(m_project)); });
    });
}

bool TTaskListFeed::load(qint64 project)
{
    // A failed read still leaves the project shown: its next change reads it again.
    m_project = project;
    if (WithDataErrorBox([&] {
            m_model->setRows(project ? ListRows(m_db->periodQueries().tasks(project, m_hiddenShown))
                                     : QVector<TListRow>());
        }))
        return true;
    m_model->clear();
    return false;
}

void TTaskListFeed::clear()
{
    m_project = 0;
    m_model->clear();
}

void TTaskListFeed::taskChanged(qint64 project, qint64 code)
{
    QVector<TListRow> rows;
    if (m_db->isConnected() && project == m_project
        && WithDataErrorLater([&] { rows = ListRows(m_db->periodQueries().tasks(project, m_hiddenShown)); }))
        followRows(this, m_model, rows, code);
}

TPeriodListFeed::TPeriodListFeed(QmDatabase *db, QObject *parent)
    : QObject(parent), m_db(db), m_model(new TPeriodListModel(this))
{
    connect(m_db->changes(), &QmDataChanges::periodsChanged, this, &TPeriodListFeed::periodsChanged);
}

bool TPeriodListFeed::load(qint64 project, qint64 task, const TPeriodFilter &filter)
{
    m_project = project;
    m_task = task;
    m_filter = filter;
    if (WithDataErrorBox([&] {
            m_model->setRows(project && task ? m_db->periodQueries().periods(project, task, filter)
                                             : QVector<TPeriodRow>());
        }))
        return true;
    m_model->clear();
    return false;
}

void TPeriodListFeed::clear()
{
    m_project = 0;
    m_task = 0;
    m_model->clear();
}

void TPeriodListFeed::periodsChanged(qint64 task, const QList<qint64> &codes)
{
    if (!m_db->isConnected())
        return;
    const bool shown = std::any_of(codes.cbegin(), codes.cend(),
                                   [this](qint64 code) { return m_model->rowOfCode(code) >= 0; });
    if (!shown && !(task && task == m_task))
        return;
    emit aboutToFollow();
    // A failed read keeps what the list showed.
    WithDataErrorLater([&] {
        const QmPeriodQueries store = m_db->periodQueries();
        for (qint64 code : codes) {
            qint64 periodTask = 0, periodProject = 0;
            const std::optional<TPeriodRow> row = store.period(code, &periodTask, &periodProject);
            // Changed, added, or gone when deleted or no longer of the shown task.
            if (row && m_project && m_task && periodProject == m_project && periodTask == m_task
                && PeriodPassesFilter(m_filter, *row))
                m_model->putRow(*row);
            else
                m_model->removeCode(code);
        }
    });
    emit followed();
}
