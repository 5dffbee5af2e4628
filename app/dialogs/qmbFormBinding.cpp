#include "qmbFormBinding.h"

#include <QApplication>
#include <QKeyEvent>

void SetCheckedForced(QAbstractButton *button, bool checked)
{
    if (!checked && button->isChecked() && button->autoExclusive()) {
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
        return;
    }
    button->setChecked(checked);
}

TFormKeyPreview::TFormKeyPreview(QWidget *form, QList<QKeyCombination> keys,
                                 std::function<void(QKeyCombination)> onRelease)
    : QObject(form), m_form(form), m_keys(std::move(keys)), m_onRelease(std::move(onRelease))
{
    qApp->installEventFilter(this);
}

TFormKeyPreview::~TFormKeyPreview()
{
    qApp->removeEventFilter(this);
}

bool TFormKeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != m_form)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const QKeyCombination combination = key->keyCombination();
    // The keypad's Enter counts as Enter.
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers() & ~Qt::KeypadModifier;
    const QKeyCombination plain(modifiers, combination.key());
    if (!m_keys.contains(plain))
        return false;
    // F1 goes on to the What's-This component, whose popup (when one comes up) then takes the
    // release; the form acts on a release that still reaches it.
    if (type != QEvent::KeyRelease && plain == QKeyCombination(Qt::Key_F1))
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Ours, not a shortcut's.
        event->accept();
        return true;
    }
    if (type == QEvent::KeyRelease && !key->isAutoRepeat() && m_onRelease)
        m_onRelease(plain);
    return true;
}
