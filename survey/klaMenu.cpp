/*
 * Mirrors a form's system menu in the application window and keeps the two windows in step through
 * messages. The loaded step copies the menu under new ids, chains a procedure in front of each
 * window's existing one and adds a hook on the application window. Size messages from either
 * window set the minimised and maximised flags and grey the menu items; commands chosen in the
 * menu are then routed by those same flags. What is put in place captures this object, so release
 * takes it out again when the form's window or this object is destroyed, whichever comes first.
 */
#include "survey/klaMenu.h"

#include <QWidget>

using namespace kla;

namespace {

// Identifiers of the window commands in the application window's menu.
constexpr uint appRestore = 0xFFF0;
constexpr uint appMaximize = 0xFFF3;
constexpr uint appSize = 0xFFF4;
constexpr uint appMove = 0xFFF5;
constexpr uint appMinimize = ScMinimize;

constexpr uint enabledState = MfEnabled;
constexpr uint greyedState = MfGrayed | MfDisabled;

// Menu texts are read into a buffer of 258 characters, so longer ones are cut.
constexpr int menuTextLimit = 257;

} // namespace

TStandardSystemMenu::TStandardSystemMenu(QWidget *owner, QWidget *applicationWindow)
    : QObject(owner)
    , m_owner(owner)
    , m_applicationWidget(applicationWindow)
{
}

TStandardSystemMenu::~TStandardSystemMenu()
{
    release();
}

uint TStandardSystemMenu::applicationMenuId(uint formMenuId)
{
    switch (formMenuId) {
    case ScSize:
        return appSize;
    case ScMove:
        return appMove;
    case ScMaximize:
        return appMaximize;
    case ScRestore:
        return appRestore;
    // Minimise, Close and separators keep their ids. appMinimize equals ScMinimize, so the
    // procedure behind applicationProc recognises that command as well.
    default:
        return formMenuId;
    }
}

void TStandardSystemMenu::loaded()
{
    // Installing twice would save this object's own procedure as the previous one, and a message
    // passed on would then call itself without end.
    if (m_installed || !m_applicationWidget)
        return;
    m_form = SystemWindow::of(m_owner);
    m_application = SystemWindow::of(m_applicationWidget);
    copyMenu();
    m_formPrevious = m_form->setWindowProc([this](WindowMessage &message) { return formProc(message); });
    m_applicationPrevious =
        m_application->setWindowProc([this](WindowMessage &message) { return applicationProc(message); });
    m_hookId = m_application->addHook([this](WindowMessage &message) { return applicationHook(message); });
    m_installed = true;
}

void TStandardSystemMenu::copyMenu()
{
    SystemMenu &target = m_application->systemMenu();
    const SystemMenu &source = m_form->systemMenu();
    // Position 0 is removed each time because the remaining items move up. Without emptying the
    // menu first, the copies would stand in front of the old items.
    for (int n = target.count(); n > 0; --n)
        target.remove(0);
    for (int position = 0; position < source.count(); ++position) {
        MenuItem item = source.item(position);
        item.text.truncate(menuTextLimit);
        item.id = applicationMenuId(item.id);
        target.insert(position, item);
    }
}

void TStandardSystemMenu::show(Shown shown)
{
    if (!m_application)
        return;
    uint minimize = enabledState, maximize = enabledState, move = enabledState, size = enabledState,
         restore = enabledState;
    switch (shown) {
    case Shown::Maximised:
        m_minimised = false;
        m_maximised = true;
        maximize = move = size = greyedState;
        break;
    case Shown::Minimised:
        // m_maximised is left alone here, so a later restore can still tell that the form was
        // maximised.
        m_minimised = true;
        minimize = move = size = greyedState;
        break;
    case Shown::Restored:
        m_minimised = false;
        restore = greyedState;
        break;
    }
    // An item the menu does not have is skipped.
    SystemMenu &menu = m_application->systemMenu();
    menu.setState(appMinimize, minimize);
    menu.setState(appMaximize, maximize);
    menu.setState(appMove, move);
    menu.setState(appSize, size);
    menu.setState(appRestore, restore);
}

void TStandardSystemMenu::reportRestored(bool byForm)
{
    // Only the form's own restore ends the maximised state. Maximised, then minimised, then
    // restored by the application window gives m_maximised still true, so the menu goes back to
    // its Maximised states.
    if (byForm)
        m_maximised = false;
    show(m_maximised ? Shown::Maximised : Shown::Restored);
}

void TStandardSystemMenu::forward(uint command, qintptr lParam)
{
    // A window that is already gone leaves a null pointer, and the command is dropped.
    SystemWindow *target = m_minimised ? m_application.data() : m_form.data();
    if (target)
        target->sendSysCommand(command, lParam);
}

// Both windows report their size changes the same way; only a restore says which one it was.
void TStandardSystemMenu::sizeChanged(quintptr kind, bool byForm)
{
    switch (uint(kind)) {
    case SizeRestored:
        reportRestored(byForm);
        break;
    case SizeMinimized:
        show(Shown::Minimised);
        break;
    case SizeMaximized:
        show(Shown::Maximised);
        break;
    }
}

qintptr TStandardSystemMenu::formProc(WindowMessage &message)
{
    if (message.message == WmSize)
        sizeChanged(message.wParam, true);
    // The previous procedure is kept here: release() lets go of the member.
    const WindowProc previous = m_formPrevious;
    // The window sends WmDestroy from its destructor. Releasing now clears m_installed, so the
    // call from this object's own destructor finds nothing left to do.
    if (message.message == WmDestroy)
        release();
    return previous ? previous(message) : 0;
}

qintptr TStandardSystemMenu::applicationProc(WindowMessage &message)
{
    if (message.message == WmSysCommand) {
        // A command handled here still goes on to the previous procedure below. Minimise therefore
        // reaches the form first and then, when that procedure is the window's default one, the
        // application window too.
        switch (uint(message.wParam)) {
        case appMinimize:
            forward(ScMinimize, message.lParam);
            break;
        case appRestore:
            forward(ScRestore, message.lParam);
            break;
        case appSize:
            forward(ScSize, message.lParam);
            break;
        case appMove:
            forward(ScMove, message.lParam);
            break;
        case appMaximize:
            // Maximise is enabled while minimised, so both flags can be set here: restoring the
            // application window is then enough. With only m_minimised set, that window is
            // restored first and the form maximised after it.
            if (m_maximised) {
                m_application->sendSysCommand(ScRestore, message.lParam);
            } else {
                if (m_minimised)
                    m_application->sendSysCommand(ScRestore, message.lParam);
                if (m_form)
                    m_form->sendSysCommand(ScMaximize, message.lParam);
            }
            break;
        default:
            break;
        }
    } else if (message.message == WmSize) {
        sizeChanged(message.wParam, false);
    }
    const WindowProc previous = m_applicationPrevious;
    return previous ? previous(message) : 0;
}

bool TStandardSystemMenu::applicationHook(WindowMessage &message)
{
    if (message.message != WmWindowPosChanging || !message.pos || !m_form || !m_application)
        return false;
    const WindowPos &pos = *message.pos;
    // A minimised window's position, or an empty size such as 0 by 0, is not passed on to the
    // form.
    if (m_application->isIconic() || pos.cx <= 0 || pos.cy <= 0)
        return false;
    // The form's own sizeability decides about the size, whatever the message said: a fixed form
    // is only moved, a sizeable one also takes cx and cy. SwpNoMove is kept as it came.
    uint flags = pos.flags | SwpNoZOrder;
    if (m_form->isSizeable())
        flags &= ~SwpNoSize;
    else
        flags |= SwpNoSize;
    m_form->setWindowPos(pos.x, pos.y, pos.cx, pos.cy, flags);
    m_owner->update();
    return false;
}

// Gives both windows their previous procedures back and removes the hook.
void TStandardSystemMenu::release()
{
    if (!m_installed)
        return;
    m_installed = false;
    if (m_form)
        m_form->setWindowProc(m_formPrevious);
    if (m_application) {
        // The application window may be destroyed before the form; its procedure and hook went
        // with it.
        m_application->setWindowProc(m_applicationPrevious);
        m_application->removeHook(m_hookId);
    }
}
