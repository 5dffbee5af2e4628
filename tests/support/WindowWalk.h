#pragma once
#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

// Runs `open` and looks at every window that shows while it runs: the modal ones as they come up
// (the n-th one's buttons clicks[n], blank-separated, are pressed in turn; the last may open the
// window behind it), the others once it returns, where `counts` takes them. `check` says what is
// wrong with a window, a line each, gathered in `wrong` after the window's object name. Each
// window seen is closed.
class WindowWalk
{
public:
    using Check = std::function<QStringList(QWidget *)>;
    using Counts = std::function<bool(QWidget *)>;

    WindowWalk(QStringList clicks, Check check, Counts counts = {})
        : m_clicks(std::move(clicks)), m_check(std::move(check)), m_counts(std::move(counts))
    {
    }

    void run(const std::function<void()> &open)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                m_before.insert(w);
        schedule();
        open();
        m_done = true;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && !m_before.contains(w) && !m_seen.contains(w) && (!m_counts || m_counts(w)))
                visit(w, false);
        for (const QPointer<QWidget> &w : std::as_const(m_left))
            if (w)
                w->close();
    }

    QStringList windows;
    QStringList wrong;

private:
    void schedule()
    {
        if (!m_done)
            QTimer::singleShot(20, &m_context, [this] { poll(); });
    }
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || m_seen.contains(modal) || m_before.contains(modal)) {
            schedule();
            return;
        }
        visit(modal, true);
    }
    void visit(QWidget *w, bool modal)
    {
        m_seen.insert(w);
        windows << w->objectName();
        for (const QString &line : m_check(w))
            wrong << w->objectName() + QStringLiteral(": ") + line;
        const int depth = windows.size() - 1;
        if (depth < m_clicks.size() && !m_clicks.at(depth).isEmpty()) {
            QStringList names = m_clicks.at(depth).split(QLatin1Char(' '));
            const QString last = names.takeLast();
            for (const QString &name : std::as_const(names))
                if (auto *button = w->findChild<QAbstractButton *>(name))
                    button->click();
            if (auto *button = w->findChild<QAbstractButton *>(last)) {
                schedule();
                QPointer<QWidget> guard(w);
                button->click();
                if (modal && guard)
                    guard->close();
                else if (guard)
                    m_left << guard;
                return;
            }
            wrong << QStringLiteral("no button %1 in %2").arg(last, w->objectName());
        }
        if (modal) {
            schedule();
            w->close();
        } else {
            m_left << w;
        }
    }

    QStringList m_clicks;
    Check m_check;
    Counts m_counts;
    QSet<QWidget *> m_before;
    QSet<QWidget *> m_seen;
    QList<QPointer<QWidget>> m_left;
    bool m_done = false;
    QObject m_context;   // a poll still queued when the walk ends goes with it
};
