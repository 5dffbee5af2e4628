#pragma once
#include <QList>
#include <QObject>
#include <QString>

// What a write to the open data file changed. The writers of app/data send these after their
// transaction committed; lists, the status bar and the tray panel listen and repaint only what a
// signal names. One hub per connection: QmDatabase owns it.
class QmDataChanges : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // Periods of one task were added, changed or deleted (their iCodes; a deleted one is gone).
    void periodsChanged(qint64 taskCode, const QList<qint64> &periodCodes);
    // The work-time totals of these tasks and projects were recomputed.
    void totalsChanged(const QList<qint64> &projectCodes, const QList<qint64> &taskCodes);
    // A project was added, changed, hidden or deleted.
    void projectChanged(qint64 projectCode);
    // A task of a project was added, changed, hidden or deleted.
    void taskChanged(qint64 projectCode, qint64 taskCode);
    // Rows of a lookup table changed: "Company", "Customers", "Category" or "Priority".
    void lookupChanged(const QString &table);
};
