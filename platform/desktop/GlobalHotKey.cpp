/*
 * Grabs one key combination on the X11 root window and emits activated() when it is pressed.
 * registerKey() turns the Qt key into a keysym, then into a keycode of the current keyboard, grabs
 * that and installs the object as a native event filter, which compares key presses with the
 * stored keycode and modifiers. m_active is set only once all of this has succeeded, and
 * unregisterKey() relies on it to know whether there is anything to undo. Built without
 * QM_HAVE_XCB, registerKey() just returns false.
 */
#include "platform/desktop/GlobalHotKey.h"

#include <QCoreApplication>
#include <QGuiApplication>

#ifdef QM_HAVE_XCB
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {
xcb_connection_t *x11Connection()
{
    // The interface is null when Qt runs on another platform plugin, such as Wayland, so callers
    // must expect a null connection.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t *c)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : 0;
}

// The X keysym of a Qt key: letters, digits and the function and cursor keys (values of the X
// protocol's keysym table).
xcb_keysym_t keysymOf(int key)
{
    // Letters map to their lower-case keysyms, with Shift carried by the modifier mask instead:
    // Key_C gives 0x61 + 2 = 0x63, which is 'c'.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return xcb_keysym_t(0x61 + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return xcb_keysym_t(0x30 + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return xcb_keysym_t(0xffbe + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0xff55;
    case Qt::Key_PageDown: return 0xff56;
    case Qt::Key_End: return 0xff57;
    case Qt::Key_Home: return 0xff50;
    case Qt::Key_Left: return 0xff51;
    case Qt::Key_Up: return 0xff52;
    case Qt::Key_Right: return 0xff53;
    case Qt::Key_Down: return 0xff54;
    case Qt::Key_Insert: return 0xff63;
    case Qt::Key_Delete: return 0xffff;
    default: return 0;
    }
}

// Caps Lock and Num Lock must not stop the key from working, so each is grabbed with them too.
const unsigned kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                  XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
}
#endif

GlobalHotKey::GlobalHotKey(QObject *parent)
    : QObject(parent)
{
}

GlobalHotKey::~GlobalHotKey()
{
    unregisterKey();
}

bool GlobalHotKey::registerKey(const QKeySequence &key)
{
    // Must come before m_keycode and m_modifiers are overwritten, since the old values are needed
    // to release the old grab.
    unregisterKey();
    if (key.isEmpty())
        return false;
#ifdef QM_HAVE_XCB
    xcb_connection_t *c = x11Connection();
    if (!c)
        return false;
    const QKeyCombination combo = key[0];
    const xcb_keysym_t sym = keysymOf(combo.key());
    if (!sym)
        return false;
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(c);
    xcb_keycode_t *codes = symbols ? xcb_key_symbols_get_keycode(symbols, sym) : nullptr;
    if (symbols)
        xcb_key_symbols_free(symbols);
    if (!codes)
        return false;
    // The list is allocated for the caller and ends with XCB_NO_SYMBOL, so a first entry with that
    // value means that no key on this keyboard produces the keysym.
    m_keycode = codes[0];
    free(codes);
    if (m_keycode == XCB_NO_SYMBOL)
        return false;
    m_modifiers = 0;
    const Qt::KeyboardModifiers mods = combo.keyboardModifiers();
    if (mods & Qt::ShiftModifier)
        m_modifiers |= XCB_MOD_MASK_SHIFT;
    if (mods & Qt::ControlModifier)
        m_modifiers |= XCB_MOD_MASK_CONTROL;
    if (mods & Qt::AltModifier)
        m_modifiers |= XCB_MOD_MASK_1;
    const xcb_window_t root = rootWindow(c);
    bool ok = true;
    for (unsigned lock : kLockVariants) {
        // X matches a grab against the exact modifier state, hence one grab for each lock
        // combination: Ctrl (0x04) is grabbed as 0x04, 0x06, 0x14 and 0x16.
        xcb_void_cookie_t cookie = xcb_grab_key_checked(c, 1, root, uint16_t(m_modifiers | lock),
                                                        xcb_keycode_t(m_keycode),
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        // The check waits for the server's answer, so a combination already held by another client
        // is noticed here and not later as a stray error event.
        if (xcb_generic_error_t *error = xcb_request_check(c, cookie)) {
            free(error);
            ok = false;
        }
    }
    if (!ok) {
        // One refused variant withdraws them all, so the key never works in some lock states only.
        // Ungrabbing a variant that was refused does nothing.
        for (unsigned lock : kLockVariants)
            xcb_ungrab_key(c, xcb_keycode_t(m_keycode), root, uint16_t(m_modifiers | lock));
        xcb_flush(c);
        return false;
    }
    xcb_flush(c);
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_active = true;
    return true;
#else
    return false;
#endif
}

void GlobalHotKey::unregisterKey()
{
    if (!m_active)
        return;
    m_active = false;
#ifdef QM_HAVE_XCB
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    if (xcb_connection_t *c = x11Connection()) {
        const xcb_window_t root = rootWindow(c);
        for (unsigned lock : kLockVariants)
            xcb_ungrab_key(c, xcb_keycode_t(m_keycode), root, uint16_t(m_modifiers | lock));
        xcb_flush(c);
    }
#endif
}

bool GlobalHotKey::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
#ifdef QM_HAVE_XCB
    if (!m_active || eventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    // The top bit only marks events sent through SendEvent; the event type is in the lower seven.
    if ((event->response_type & 0x7F) != XCB_KEY_PRESS)
        return false;
    auto *press = reinterpret_cast<xcb_key_press_event_t *>(event);
    const unsigned relevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    // Masking drops the lock bits from the state: Ctrl with Caps Lock arrives as 0x06, and 0x06 &
    // 0x0D leaves 0x04, equal to the stored Ctrl.
    if (press->detail == m_keycode && (press->state & relevant) == m_modifiers) {
        emit activated();
        return true;
    }
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#endif
    return false;
}
