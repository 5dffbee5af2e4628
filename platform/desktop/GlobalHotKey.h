#pragma once
#include <QAbstractNativeEventFilter>
#include <QKeySequence>
#include <QObject>

// A system-wide key that brings the program back. On X11 it is a key grab on the root window;
// where there is no X11 connection it is silently not active.
class GlobalHotKey : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit GlobalHotKey(QObject *parent = nullptr);
    ~GlobalHotKey() override;

    // Grabs key (one key with its modifiers). False when it cannot be active here or another
    // program holds it; the previous grab is released first in any case.
    bool registerKey(const QKeySequence &key);
    void unregisterKey();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    void activated();

private:
    bool m_active = false;
    unsigned m_keycode = 0;
    unsigned m_modifiers = 0;
};
