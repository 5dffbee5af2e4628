#include "app/data/QmMemoRepair.h"

#include "platform/sql/SqlExec.h"

#include <QSqlQuery>
#include <QStringDecoder>
#include <QVector>

std::optional<QString> RepairedMemo(const QByteArray &stored)
{
    if (stored.size() <= 1 || !stored.endsWith('\0'))
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(stored);
    if (utf8.hasError()) {
        QStringDecoder ansi("Windows-1252");
        text = ansi.isValid() ? ansi(stored) : QString::fromLatin1(stored);
    }
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b).unicode() <= ' ')
        ++b;
    while (e > b && text.at(e - 1).unicode() <= ' ')
        --e;
    return text.mid(b, e - b);
}

namespace {

// One table's rewritten rows, each with the code of the row it belongs under (a task's project, a
// period's task; none for a project).
struct TRepaired
{
    qint64 code = 0;
    qint64 owner = 0;
};

QVector<TRepaired> repairTable(const QSqlDatabase &db, const QString &table, const QString &ownerField)
{
    // Only texts whose last byte is 0 are candidates; a correct text never ends so.
    QSqlQuery q = sqlExec(db, QStringLiteral("SELECT iCode, CAST(sDescription AS BLOB), %1 FROM %2 "
                                             "WHERE substr(CAST(sDescription AS BLOB), -1) = x'00'")
                                  .arg(ownerField, table));
    QVector<QPair<TRepaired, QString>> changes;
    while (q.next())
        if (const auto text = RepairedMemo(q.value(1).toByteArray()))
            changes.append({{q.value(0).toLongLong(), q.value(2).toLongLong()}, *text});
    q.finish();
    QVector<TRepaired> repaired;
    if (changes.isEmpty())
        return repaired;
    SqlSavepoint save(db, QStringLiteral("memorepair"));
    for (const auto &[row, text] : changes) {
        sqlExec(db, QStringLiteral("UPDATE %1 SET sDescription = ? WHERE iCode = ?").arg(table), {text, row.code});
        repaired << row;
    }
    save.release();
    return repaired;
}

} // namespace

int RepairMemos(const QSqlDatabase &db, QmDataChanges &changes)
{
    // Each table is announced as soon as it is stored: a later one may still fail.
    const QVector<TRepaired> projects = repairTable(db, QStringLiteral("dbQmProjects"), QStringLiteral("0"));
    for (const TRepaired &p : projects)
        changes.send(&QmDataChanges::projectChanged, p.code);
    const QVector<TRepaired> tasks = repairTable(db, QStringLiteral("dbQmTasks"), QStringLiteral("iLinkToProjectCode"));
    for (const TRepaired &t : tasks)
        changes.send(&QmDataChanges::taskChanged, t.owner, t.code);
    const QVector<TRepaired> periods = repairTable(db, QStringLiteral("dbQmPeriods"), QStringLiteral("iLinkToTaskCode"));
    for (const TRepaired &c : periods)
        changes.send(&QmDataChanges::periodsChanged, c.owner, QList<qint64>{c.code});
    return int(projects.size() + tasks.size() + periods.size());
}
