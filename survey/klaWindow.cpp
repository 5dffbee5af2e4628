/*
 * Gives a Qt widget window messages, procedures, hooks and a system menu in the manner of the
 * Windows API. A message goes through send to the current procedure, which may pass it on to the
 * one it replaced; the default procedure at the end of that chain runs the hooks and turns system
 * commands into widget calls. In the other direction, the event filter turns changes of the
 * widget's state into WmSize messages. The menu is plain data: greying an item does not by itself
 * stop its command from being carried out.
 */
#include "survey/klaWindow.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <stdexcept>

namespace kla {

SystemMenu SystemMenu::standard()
{
    SystemMenu menu;
    menu.m_items = {
        {MftString, ScRestore, QStringLiteral("&Restore"), MfEnabled},
        {MftString, ScMove, QStringLiteral("&Move"), MfEnabled},
        {MftString, ScSize, QStringLiteral("&Size"), MfEnabled},
        {MftString, ScMinimize, QStringLiteral("Mi&nimize"), MfEnabled},
        {MftString, ScMaximize, QStringLiteral("Ma&ximize"), MfEnabled},
        {MftSeparator, 0, QString(), MfEnabled},
        {MftString, ScClose, QStringLiteral("&Close\tAlt+F4"), MfEnabled},
    };
    return menu;
}

MenuItem SystemMenu::item(int position) const
{
    if (position < 0 || position >= m_items.size())
        throw std::out_of_range("system menu has no item at this position");
    return m_items.at(position);
}

void SystemMenu::remove(int position)
{
    if (position >= 0 && position < m_items.size())
        m_items.removeAt(position);
}

void SystemMenu::insert(int position, const MenuItem &item)
{
    // A position out of range is clamped: in a menu of 7 items, 20 appends and -1 puts the item
    // first.
    m_items.insert(qBound(0, position, int(m_items.size())), item);
}

// Replaces the whole state of the first item with this id, rather than adding flags to it.
// Separators are passed over, and false means no such item.
bool SystemMenu::setState(uint id, uint state)
{
    for (MenuItem &item : m_items) {
        if (item.type != MftSeparator && item.id == id) {
            item.state = state;
            return true;
        }
    }
    return false;
}

std::optional<uint> SystemMenu::state(uint id) const
{
    for (const MenuItem &item : m_items) {
        if (item.type != MftSeparator && item.id == id)
            return item.state;
    }
    // An empty result keeps a missing item apart from one whose state is MfEnabled.
    return std::nullopt;
}

SystemWindow *SystemWindow::of(QWidget *widget)
{
    // Callers asking for the same widget share one SystemWindow, so their procedures form one
    // chain. Only direct children count, or one belonging to a nested widget could be taken. The
    // widget owns the new object and must not be null.
    if (auto *existing = widget->findChild<SystemWindow *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new SystemWindow(widget);
}

SystemWindow::SystemWindow(QWidget *widget)
    : QObject(widget)
    , m_widget(widget)
    , m_menu(SystemMenu::standard())
    , m_proc([this](WindowMessage &message) { return defaultProc(message); })
{
    widget->installEventFilter(this);
}

SystemWindow::~SystemWindow()
{
    // Sent while the members still exist, so a procedure can put its predecessor back and remove
    // its hooks during this call.
    WindowMessage destroy{WmDestroy};
    send(destroy);
}

// The caller must keep the returned procedure and call it for messages it passes on; otherwise
// neither the hooks nor the default handling run.
WindowProc SystemWindow::setWindowProc(WindowProc proc)
{
    WindowProc previous = std::move(m_proc);
    m_proc = std::move(proc);
    return previous;
}

int SystemWindow::addHook(WindowHook hook)
{
    const int id = m_nextHook++;
    m_hooks.emplace(id, std::move(hook));
    return id;
}

void SystemWindow::removeHook(int id)
{
    m_hooks.erase(id);
}

qintptr SystemWindow::send(WindowMessage &message)
{
    // A copy, so a procedure that puts another one in place while it runs is not cut off.
    const WindowProc proc = m_proc;
    return proc(message);
}

qintptr SystemWindow::sendSysCommand(uint command, qintptr lParam)
{
    WindowMessage message{WmSysCommand, command, lParam};
    return send(message);
}

void SystemWindow::setWindowPos(int x, int y, int cx, int cy, uint flags)
{
    // The message points to this local, so the pointer is valid only during send. Procedures and
    // hooks may change it, and the values read afterwards are theirs: one that sets SwpNoSize
    // leaves the widget at its present size.
    WindowPos pos{x, y, cx, cy, flags};
    WindowMessage message{WmWindowPosChanging, 0, 0, &pos};
    send(message);
    if (!(pos.flags & SwpNoMove))
        m_widget->move(pos.x, pos.y);
    if (!(pos.flags & SwpNoSize))
        m_widget->resize(pos.cx, pos.cy);
}

bool SystemWindow::isIconic() const
{
    return m_widget->isMinimized();
}

bool SystemWindow::isSizeable() const
{
    // A fixed size has equal limits: 400 by 300 for both gives false, while 400 by 200 up to 400
    // by 600 gives true, as one direction is still free.
    return m_widget->minimumSize() != m_widget->maximumSize();
}

qintptr SystemWindow::defaultProc(WindowMessage &message)
{
    // Hooks copied first: one may remove itself while it runs.
    const auto hooks = m_hooks;
    for (const auto &entry : hooks) {
        // A hook that returns true ends the handling: later hooks do not see the message and a
        // system command is not carried out.
        if (entry.second(message))
            return 0;
    }
    if (message.message != WmSysCommand)
        return 0;

    const Qt::WindowStates state = m_widget->windowState();
    switch (uint(message.wParam)) {
    case ScMinimize:
        m_widget->setWindowState((state & ~Qt::WindowMaximized) | Qt::WindowMinimized);
        break;
    case ScMaximize:
        m_widget->setWindowState((state & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        break;
    case ScRestore:
        // A minimised window that was maximised before comes back maximised.
        if (state & Qt::WindowMinimized)
            m_widget->setWindowState(state & ~Qt::WindowMinimized);
        else
            m_widget->setWindowState(state & ~Qt::WindowMaximized);
        break;
    case ScMove:
        // There is no window handle until the native window exists; the command then does nothing.
        if (QWindow *window = m_widget->windowHandle())
            window->startSystemMove();
        break;
    case ScSize:
        if (QWindow *window = m_widget->windowHandle())
            window->startSystemResize(Qt::RightEdge | Qt::BottomEdge);
        break;
    case ScClose:
        m_widget->close();
        break;
    default:
        break;
    }
    return 0;
}

bool SystemWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget && event->type() == QEvent::WindowStateChange) {
        const Qt::WindowStates state = m_widget->windowState();
        // Minimised is tested first because Qt can keep the maximised flag beside it: with both
        // set, the kind is SizeMinimized. Full screen without either flag counts as SizeRestored.
        const uint kind = (state & Qt::WindowMinimized)   ? SizeMinimized
                          : (state & Qt::WindowMaximized) ? SizeMaximized
                                                          : SizeRestored;
        WindowMessage message{WmSize, kind};
        send(message);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kla
