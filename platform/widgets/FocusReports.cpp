#include "platform/widgets/FocusReports.h"

#include <QAccessible>
#include <QApplication>
#include <QMenuBar>
#include <QWidget>

namespace {

QAccessible::UpdateHandler g_next = nullptr;

void FilterFocusReports(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::Focus && !ReportsTheFocus(event->object()))
        return;
    if (g_next) {
        g_next(event);
        return;
    }
    // Qt applied a table's model change before calling us, and would apply it again; its AT-SPI
    // bridge of Qt 6.4 sends nothing for it.
    if (event->type() == QAccessible::TableModelChanged)
        return;
    // Qt's own delivery, which runs only while no handler is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(FilterFocusReports);
}

} // namespace

bool ReportsTheFocus(const QObject *reporter)
{
    auto *w = qobject_cast<const QWidget *>(reporter);
    if (!w)
        return true;
    if (!w->isVisible())
        return false;
    // Menus and drop-down lists take the keys without taking the focus.
    if (w->window()->windowType() == Qt::Popup || qobject_cast<const QMenuBar *>(w))
        return true;
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return true;
    for (const QWidget *proxy = w; proxy; proxy = proxy->focusProxy())
        if (proxy == focus)
            return true;
    return w->isAncestorOf(focus) || focus->isAncestorOf(w);
}

void KeepFocusReportsWithTheFocus()
{
    static const bool installed = [] {
        g_next = QAccessible::installUpdateHandler(FilterFocusReports);
        return true;
    }();
    Q_UNUSED(installed);
}
