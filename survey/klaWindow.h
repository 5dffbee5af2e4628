#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <optional>

class QWidget;

// A small window layer of our own: every top-level widget can be given a window object with a
// system menu, a replaceable window procedure, hooks that see its messages first, and the window
// commands (minimise, maximise, restore, move, size, close). Qt's own window-state changes arrive
// as messages through that procedure.
namespace kla {

enum : uint {
    WmDestroy = 0x0002,
    WmSize = 0x0005,
    WmWindowPosChanging = 0x0046,
    WmSysCommand = 0x0112,
};

// wParam of WmSize.
enum : uint { SizeRestored = 0, SizeMinimized = 1, SizeMaximized = 2 };

// Window commands (wParam of WmSysCommand) and the identifiers of the standard menu items.
enum : uint {
    ScSize = 0xF000,
    ScMove = 0xF010,
    ScMinimize = 0xF020,
    ScMaximize = 0xF030,
    ScClose = 0xF060,
    ScRestore = 0xF120,
};

// Flags of a window placement.
enum : uint { SwpNoSize = 0x0001, SwpNoMove = 0x0002, SwpNoZOrder = 0x0004 };

// Menu item states and types.
enum : uint { MfEnabled = 0, MfGrayed = 1, MfDisabled = 2 };
enum : uint { MftString = 0x0000, MftSeparator = 0x0800 };

struct WindowPos
{
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    uint flags = 0;
};

struct WindowMessage
{
    uint message = 0;
    quintptr wParam = 0;
    qintptr lParam = 0;
    WindowPos *pos = nullptr; // WmWindowPosChanging only
};

using WindowProc = std::function<qintptr(WindowMessage &)>;
// Sees a message before the window's own handling; true marks it handled.
using WindowHook = std::function<bool(WindowMessage &)>;

struct MenuItem
{
    uint type = MftString;
    uint id = 0;
    QString text;
    uint state = MfEnabled;
};

class SystemMenu
{
public:
    // Restore, Move, Size, Minimize, Maximize, a separator and Close.
    static SystemMenu standard();

    int count() const { return int(m_items.size()); }
    // Throws std::out_of_range for a position the menu does not have.
    MenuItem item(int position) const;
    void remove(int position);
    void insert(int position, const MenuItem &item);
    // False when no item carries the identifier.
    bool setState(uint id, uint state);
    std::optional<uint> state(uint id) const;
    const QList<MenuItem> &items() const { return m_items; }

private:
    QList<MenuItem> m_items;
};

class SystemWindow : public QObject
{
    Q_OBJECT

public:
    // The window object of a widget, made on first use; it goes with the widget, and its going is
    // the window's WmDestroy.
    static SystemWindow *of(QWidget *widget);
    ~SystemWindow() override;

    QWidget *widget() const { return m_widget; }
    SystemMenu &systemMenu() { return m_menu; }

    WindowProc windowProc() const { return m_proc; }
    // Returns the procedure that was in place.
    WindowProc setWindowProc(WindowProc proc);

    int addHook(WindowHook hook);
    void removeHook(int id);
    bool hasHooks() const { return !m_hooks.empty(); }

    qintptr send(WindowMessage &message);
    qintptr sendSysCommand(uint command, qintptr lParam = 0);
    // Places the window; the placement passes through WmWindowPosChanging first.
    void setWindowPos(int x, int y, int cx, int cy, uint flags);

    bool isIconic() const;
    bool isSizeable() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SystemWindow(QWidget *widget);
    qintptr defaultProc(WindowMessage &message);

    QWidget *m_widget;
    SystemMenu m_menu;
    WindowProc m_proc;
    std::map<int, WindowHook> m_hooks;
    int m_nextHook = 1;
};

} // namespace kla
