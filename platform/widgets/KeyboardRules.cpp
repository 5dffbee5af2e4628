#include "platform/widgets/KeyboardRules.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QWindow>

namespace {

// A push or tool button; check boxes and radio buttons leave Enter to their window.
bool TakesEnterAsClick(const QWidget *widget)
{
    return (qobject_cast<const QPushButton *>(widget) || qobject_cast<const QToolButton *>(widget))
           && widget->isEnabled() && widget->isVisible();
}

bool IsEnter(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
           && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The date or time box that holds the focus through this widget (the box or its line edit).
QDateTimeEdit *DateTimeBoxOf(QWidget *widget)
{
    if (auto *box = qobject_cast<QDateTimeEdit *>(widget))
        return box;
    return widget ? qobject_cast<QDateTimeEdit *>(widget->parentWidget()) : nullptr;
}

class KeyboardRules : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const bool press = event->type() == QEvent::KeyPress;
        if (press && !key->isAutoRepeat())
            m_heldEnter = 0;   // a release lost elsewhere ends the press it belonged to
        if (m_heldEnter && key->key() == m_heldEnter) {
            // The repeats and the release of an Enter that pressed a button belong to that press:
            // a window that came up or lay below must not act on them.
            if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat())
                m_heldEnter = 0;
            return true;
        }
        if (!press)
            return false;
        QWidget *focus = keyTarget(watched);
        if (!focus)
            return false;
        if (IsEnter(key)) {
            if (!TakesEnterAsClick(focus))
                return false;
            m_heldEnter = key->key();
            if (!key->isAutoRepeat())
                static_cast<QAbstractButton *>(focus)->click();
            return true;
        }
        if (key->key() == Qt::Key_Down && (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
            auto *button = qobject_cast<QToolButton *>(focus);
            if (!button || !button->menu() || !button->isEnabled())
                return false;
            button->showMenu();
            return true;
        }
        if (QDateTimeEdit *box = DateTimeBoxOf(focus))
            return dateTimeKey(box, key);
        return false;
    }

private:
    // The widget a key event is for, while it reaches the window (keys from the system) or the
    // focused widget itself (keys sent to it).
    static QWidget *keyTarget(QObject *watched)
    {
        if (watched->isWindowType()) {
            if (QWidget::keyboardGrabber())
                return nullptr;
            if (QWidget *popup = QApplication::activePopupWidget())
                return popup->focusWidget() ? popup->focusWidget() : popup;
            return qobject_cast<QWidget *>(static_cast<QWindow *>(watched)->focusObject());
        }
        if (!watched->isWidgetType())
            return nullptr;
        auto *widget = static_cast<QWidget *>(watched);
        return widget->hasFocus() ? widget : nullptr;
    }

    static bool dateTimeKey(QDateTimeEdit *box, const QKeyEvent *key)
    {
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
            // The box's own Tab steps through its fields; its parent's moves the focus on.
            QWidget *parent = box->parentWidget();
            if (!parent)
                return false;
            QKeyEvent onward(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(parent, &onward);
            return true;
        }
        if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) && modifiers == Qt::NoModifier) {
            const int step = (key->key() == Qt::Key_Right) == (box->layoutDirection() == Qt::LeftToRight) ? 1 : -1;
            const int to = box->currentSectionIndex() + step;
            if (to >= 0 && to < box->sectionCount()) {
                box->setCurrentSectionIndex(to);
                box->setSelectedSection(box->sectionAt(to));
            }
            return true;
        }
        return false;
    }

    int m_heldEnter = 0;
};

} // namespace

void InstallKeyboardRules()
{
    static QPointer<KeyboardRules> installed;
    if (installed || !qApp)
        return;
    installed = new KeyboardRules(qApp);
    qApp->installEventFilter(installed);
}
