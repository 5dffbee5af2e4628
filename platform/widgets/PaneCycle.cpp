#include "platform/widgets/PaneCycle.h"

#include <QApplication>
#include <QShortcut>
#include <QWidget>

namespace {

bool Reachable(const QWidget *w)
{
    return w && w->isVisible() && w->isEnabled();
}

bool Inside(const QWidget *pane, const QWidget *w)
{
    return pane && w && (pane == w || pane->isAncestorOf(w));
}

} // namespace

PaneCycle::PaneCycle(QWidget *window, const QList<QWidget *> &panes) : QObject(window)
{
    for (QWidget *pane : panes)
        m_panes.append({pane, nullptr});
    // Window-wide, so the keys work from any control, the panes' own included.
    auto *next = new QShortcut(QKeySequence(Qt::Key_F6), window, nullptr, nullptr, Qt::WindowShortcut);
    auto *previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6), window, nullptr, nullptr, Qt::WindowShortcut);
    connect(next, &QShortcut::activated, this, [this] { step(true); });
    connect(previous, &QShortcut::activated, this, [this] { step(false); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        const int pane = paneOf(now);
        if (pane >= 0)
            m_panes[pane].lastFocus = now;
    });
}

int PaneCycle::paneOf(const QWidget *widget) const
{
    for (int i = 0; i < m_panes.size(); ++i)
        if (Inside(m_panes[i].widget, widget))
            return i;
    return -1;
}

QWidget *PaneCycle::focusTarget(int pane) const
{
    QWidget *root = m_panes[pane].widget;
    if (!Reachable(root))
        return nullptr;
    QWidget *last = m_panes[pane].lastFocus;
    if (Reachable(last) && Inside(root, last))
        return last;
    if (root->focusPolicy() & Qt::TabFocus)
        return root;
    // The first control of the pane in Tab order.
    for (QWidget *w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain())
        if (Inside(root, w) && Reachable(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            return w;
    return nullptr;
}

void PaneCycle::step(bool forward)
{
    const int count = int(m_panes.size());
    if (count == 0)
        return;
    const int from = paneOf(QApplication::focusWidget());
    // Outside every pane, F6 starts at the first and Shift+F6 at the last.
    int at = from >= 0 ? from : (forward ? count - 1 : 0);
    for (int tried = 0; tried < count; ++tried) {
        at = (at + (forward ? 1 : count - 1)) % count;
        if (at == from)
            break;
        if (QWidget *target = focusTarget(at)) {
            // A move by key: the style draws the focus frame, as after Tab.
            target->window()->setAttribute(Qt::WA_KeyboardFocusChange);
            target->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
}
