/*
 * Supplies what the path dialogs share: a forced uncheck, a form-wide key handler, the help
 * buttons and a base dialog with a path box. TFormKeyPreview filters the whole application's
 * events, remembers a listed key when it is pressed and calls the form back on its release. A
 * class derived from TPathBoxDialog must call makePathBox before it accepts drops, because the
 * drop and hover handlers use edtDBPath unchecked. It then passes its content once to
 * layOutWithBottomBar and fills the row it gets back.
 */
#include "app/dialogs/qmbFormBinding.h"
#include "platform/widgets/FixedDialog.h"

#include "common/klaUtils.h"
#include "common/zyembedhelp.h"
#include "platform/desktop/ThemeIcons.h"
#include "platform/widgets/AccessibleName.h"

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

// Qt ignores setChecked(false) on the checked button of an auto-exclusive group. Lifting the
// exclusivity for a moment lets a whole group stand unchecked, as when a model holds no choice.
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
    // Installed on the application, the filter sees a key before any child widget does, whichever
    // of them has the focus.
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
    // Keys for other windows pass untouched, including those of a dialog opened from this form.
    if (!widget || widget->window() != m_form)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const QKeyCombination combination = key->keyCombination();
    // The keypad's Enter counts as Enter.
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers() & ~Qt::KeypadModifier;
    QKeyCombination plain(modifiers, combination.key());
    // The form acts on the release of a press it saw: an Esc that closed a window in front of it
    // (a preview, a popup) leaves it open.
    bool pressSeen = false;
    if (type == QEvent::KeyPress && !key->isAutoRepeat())
        m_pressed = QKeyCombination(Qt::Key_unknown);   // a press remembered lost its release elsewhere
    // The remembered press supplies the modifiers: if Ctrl is let go before W, the release arrives
    // as a plain W but still counts as Ctrl+W. Auto-repeat releases are left out, so a held key
    // acts once, when it is really released.
    if (type == QEvent::KeyRelease && !key->isAutoRepeat() && m_pressed.key() == combination.key()) {
        plain = m_pressed;
        pressSeen = true;
        // Cleared before the callback runs, since that may open a modal dialog whose event loop
        // comes back through this filter.
        m_pressed = QKeyCombination(Qt::Key_unknown);
    }
    if (!m_keys.contains(plain))
        return false;
    if (type == QEvent::KeyPress)
        m_pressed = plain;
    // F1 goes on to the What's-This component, whose popup (when one comes up) then takes the
    // release; the form acts on a release that still reaches it.
    if (type != QEvent::KeyRelease && plain == QKeyCombination(Qt::Key_F1))
        return false;
    // Accepting the override makes Qt deliver the key as an ordinary press instead of triggering a
    // shortcut.
    if (type == QEvent::ShortcutOverride) {
        // Ours, not a shortcut's.
        event->accept();
        return true;
    }
    // A listed key's release without a remembered press is swallowed and does nothing.
    if (pressSeen && m_onRelease)
        m_onRelease(plain);
    return true;
}

QList<QKeyCombination> HelpAndCloseKeys()
{
    return {QKeyCombination(Qt::Key_F1), QKeyCombination(Qt::Key_Escape),
            QKeyCombination(Qt::ControlModifier, Qt::Key_W)};
}

void FlushQueuedKeys()
{
    for (int i = 0; i < 6; ++i)
        FlushKeyboardMessages();
}

namespace {

QToolButton *helpToolButton(QWidget *parent, const char *name, const char *icon, const QString &spoken,
                            const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(ThemeIcon(QLatin1String(icon)));
    SetControlHint(b, hint);
    SetSpokenName(b, spoken);
    b->setAutoRaise(true);
    // Keeps the button out of the Tab order, and a click on it leaves the focus in the field being
    // edited.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(26, 26);
    return b;
}

} // namespace

QToolButton *WhatsThisButton(QWidget *parent)
{
    return helpToolButton(parent, "btnWhatsThis", "dialog-question", QStringLiteral("What's This Help"),
                          QStringLiteral("Click for What's This Help|Activate What's This? Help"));
}

QToolButton *HelpButton(QWidget *parent)
{
    return helpToolButton(parent, "btnHelp", "help-browser", QStringLiteral("Help"),
                          QStringLiteral("Click for F1 Help|Activate F1 Help"));
}

TPathBoxDialog::TPathBoxDialog(const QString &hintPrefix, QWidget *parent)
    : QDialog(parent), m_hintPrefix(hintPrefix)
{
    setFont(QFont(QStringLiteral("Segoe UI"), 9));
    SetFixedDialogFrame(this);
}

TPathBoxDialog::~TPathBoxDialog()
{
    setAcceptDrops(false);
}

RecentEntriesEdit *TPathBoxDialog::makePathBox()
{
    edtDBPath = new RecentEntriesEdit(this);
    edtDBPath->setObjectName(QStringLiteral("edtDBPath"));
    edtDBPath->installEventFilter(this);
    // The inner combo box gets its own mouse events, so a filter on the outer widget alone would
    // miss the pointer over it.
    edtDBPath->comboBox()->installEventFilter(this);
    return edtDBPath;
}

QHBoxLayout *TPathBoxDialog::layOutWithBottomBar(QVBoxLayout *content)
{
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("pnlBottom"));
    bar->setFrameShape(QFrame::StyledPanel);
    auto *buttons = new QHBoxLayout(bar);

    // Becomes the dialog's layout, and a widget can have only one. The content gets all the spare
    // height, the bar only what it needs.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(content, 1);
    layout->addWidget(bar);
    return buttons;
}

void TPathBoxDialog::dragEnterEvent(QDragEnterEvent *event)
{
    // Any URL lets the drag in; whether it is a local file is decided on the drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TPathBoxDialog::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first URL counts. If it is not a local file the box stays as it is, even when a
    // later one would do.
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return;
    // Cuts the path to 4096 characters; whether the file exists is left to the dialog's own
    // checks.
    edtDBPath->setText(urls.constFirst().toLocalFile().left(4096));
    event->acceptProposedAction();
}

bool TPathBoxDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The hint is rebuilt whenever the pointer enters or moves, so it shows the current path:
    // "Ctrl+O to Open", a carriage return, then for example /data/a.qmz. The event itself is
    // passed on.
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)
        SetControlHint(edtDBPath, m_hintPrefix + QLatin1Char('\r') + edtDBPath->text());
    return QDialog::eventFilter(watched, event);
}
