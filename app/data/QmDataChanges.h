#pragma once
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <type_traits>
#include <utility>

// What a write to the open data file changed. The writers of app/data send these after their
// transaction committed; lists, the status bar and the tray panel listen and repaint only what a
// signal names. One hub per connection: QmDatabase owns it.
//
// A transaction that holds several writes (the open, with its purge and totals) holds a Batch: what
// the writes inside it send waits until the outermost Batch was committed, and is dropped when it
// was not. So a listener never hears of a change the file was then spared.
class QmDataChanges : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    class Batch
    {
    public:
        explicit Batch(QmDataChanges *changes);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
        // The transaction committed: what was sent inside it may leave with the outermost batch.
        void commit() { m_kept = true; }

    private:
        QmDataChanges *m_changes;
        qsizetype m_mark;
        bool m_kept = false;
    };

    // Emits signal with args now, or once the outermost open batch committed.
    template <typename... Params, typename... Args>
    void send(void (QmDataChanges::*signal)(Params...), Args &&...args)
    {
        if (m_held == 0) {
            (this->*signal)(std::forward<Args>(args)...);
            return;
        }
        m_waiting.append([this, signal, ... held = std::decay_t<Args>(std::forward<Args>(args))] {
            (this->*signal)(held...);
        });
    }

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

private:
    int m_held = 0;
    QList<std::function<void()>> m_waiting;
};
