/*
 * Finds the help text for a widget and opens a popup with it after a help-mode click, F1, a left
 * click on the bare form or the right-click menu. Each TqvFormHelp registers with one
 * WhatsThisFilter on the application, which turns events into calls on the component of the
 * widget's window. HelpControlAt and FindHelpControl climb from the widget under the pointer to
 * one with a text; ShowHelpPopup trims the text and creates a THelpWindow. InvokeHelpPointer and
 * endHelpMode keep the filter's helpMode pointer, the component's flag and the override cursor in
 * step.
 */
#include "common/zyembedhelp.h"

#include "common/klaCoreMsd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QVariant>

// ---- hints -------------------------------------------------------------------------------------

QString GetShortHint(const QString &hint)
{
    // "Save|Writes the file" gives "Save" here and "Writes the file" in GetLongHint; a hint
    // without a bar serves as both parts.
    const int bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

QString GetLongHint(const QString &hint)
{
    const int bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

QString ControlHint(const QWidget *control)
{
    const QVariant hint = control->property("Hint");
    return hint.isValid() ? hint.toString() : control->toolTip();
}

void SetControlHint(QWidget *control, const QString &hint)
{
    control->setProperty("Hint", hint);
    control->setToolTip(GetShortHint(hint));
    control->setWhatsThis(GetLongHint(hint));
}

namespace {

// The modal result a standard push button stands for: its "ModalResult" property, else its role
// in a button box.
int buttonModalResult(const QPushButton *button)
{
    // A ModalResult property decides even when it is 0, and the button box role is then not looked
    // at. The box must be the button's direct parent.
    const QVariant result = button->property("ModalResult");
    if (result.isValid())
        return result.toInt();
    if (auto *box = qobject_cast<QDialogButtonBox *>(button->parentWidget())) {
        switch (box->buttonRole(const_cast<QPushButton *>(button))) {
        case QDialogButtonBox::AcceptRole: return 1;
        case QDialogButtonBox::RejectRole: return 2;
        default: break;
        }
    }
    return 0;
}

QString standardButtonHelp(const QPushButton *button)
{
    const int result = buttonModalResult(button);
    if (result == 1)
        return QStringLiteral("Closes the dialog box and saves any changes you have made.");
    if (result == 2)
        return QStringLiteral("Closes the dialog box without saving any changes you have made.");
    if (button->text().contains(QLatin1String("Apply")))
        return QStringLiteral("Saves all the changes you have made without closing the dialog box.");
    if (button->text().contains(QLatin1String("Help")))
        return QStringLiteral("Click to display an overview of the dialog box.");
    return {};
}

} // namespace

QWidget *FindHelpControl(QWidget *control)
{
    QWidget *c = control;
    while (c) {
        if (!GetLongHint(ControlHint(c)).isEmpty())
            return c;
        if (auto *button = qobject_cast<QPushButton *>(c)) {
            const QString text = standardButtonHelp(button);
            if (!text.isEmpty()) {
                // Reached only when the long part is empty, as with no hint or with "Save|". The
                // short part is kept and the standard text stored behind it, so the next search
                // stops at the first test above.
                SetControlHint(button, GetShortHint(ControlHint(button)) + QLatin1Char('|') + text);
                return c;
            }
        }
        c = c->parentWidget();
    }
    return nullptr;
}

QWidget *HelpControlAt(const QPoint &globalPos)
{
    QWidget *w = QApplication::widgetAt(globalPos);
    while (w && !w->isEnabled())
        w = w->parentWidget();
    return w ? FindHelpControl(w) : nullptr;
}

// ---- the application-wide filter ---------------------------------------------------------------

// One filter for the whole program: help mode clicks, F1 and the right-click menu of every form
// that carries a component.
class WhatsThisFilter : public QObject
{
public:
    static WhatsThisFilter *instance()
    {
        // The filter is a child of the application and dies with it; the QPointer then reads null,
        // and a later application gets a new filter. Without an application the result is null,
        // which the destructor and endHelpMode allow for.
        static QPointer<WhatsThisFilter> filter;
        if (!filter && qApp) {
            filter = new WhatsThisFilter(qApp);
            qApp->installEventFilter(filter);
        }
        return filter;
    }

    QList<QPointer<TqvFormHelp>> components;
    QPointer<TqvFormHelp> helpMode;   // the component whose help mode is on
    // Set while the menu's own event loop runs, so a context-menu event arriving then opens no
    // second menu.
    bool menuOpen = false;

    // The owner of the right-click menu: the first component still alive with What's This on.
    TqvFormHelp *menuOwner() const
    {
        for (const auto &c : components)
            if (c && c->WhatsThis.Enabled)
                return c;
        return nullptr;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    bool rightClickMenu(QWidget *window, const QPoint &globalPos);
};

bool WhatsThisFilter::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (helpMode) {
            // endHelpMode clears helpMode, so the component is kept in a local first. The press is
            // swallowed whatever the button, so the control under the pointer does not react to
            // it; only a left click shows help.
            TqvFormHelp *component = helpMode;
            component->endHelpMode();
            if (mouse->button() == Qt::LeftButton && component->Active) {
                QWidget *control = HelpControlAt(mouse->globalPosition().toPoint());
                if (control)
                    component->ShowHelpPopup(control, QPoint(-1, -1), QString());
            }
            return true;
        }
        // A left click that reaches a form's own window (nothing inside took it).
        if (mouse->button() == Qt::LeftButton && widget->isWindow()) {
            TqvFormHelp *component = TqvFormHelp::ComponentOf(widget);
            if (component && component->Active && component->ParentForm() == widget)
                return component->showPopupUnderPointer();
        }
        return false;
    }
    // Accepting the override makes Qt send F1 as an ordinary key press, which the KeyPress case
    // below answers. Without a help control under the pointer the shortcut keeps the key.
    case QEvent::ShortcutOverride: {
        // F1 bound as a shortcut of the form must not pre-empt a popup.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        TqvFormHelp *component = TqvFormHelp::ComponentOf(widget);
        if (component && component->Active && component->UseF1 && HelpControlAt(QCursor::pos())) {
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (helpMode && key->key() == Qt::Key_Escape) {
            helpMode->endHelpMode();
            return true;
        }
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || key->isAutoRepeat())
            return false;
        if (qobject_cast<THelpWindow *>(widget->window()))
            return false;
        TqvFormHelp *component = TqvFormHelp::ComponentOf(widget);
        if (!component || !component->Active || !component->UseF1)
            return false;
        // A popup takes the keyboard, so the form's own F1 (its help topic) runs only without one.
        return component->showPopupUnderPointer();
    }
    case QEvent::ContextMenu:
        // Reaching the form's window means no control inside has a menu of its own.
        if (widget->isWindow() && !menuOpen)
            return rightClickMenu(widget, static_cast<QContextMenuEvent *>(event)->globalPos());
        return false;
    default:
        return false;
    }
}

bool WhatsThisFilter::rightClickMenu(QWidget *window, const QPoint &globalPos)
{
    // The owner supplies the caption, the active switch and OnWhatsThis whichever form was
    // clicked; the popup itself comes from the component of the control's own form, with the owner
    // as the fallback.
    TqvFormHelp *owner = menuOwner();
    if (!owner || !owner->Active || !TqvFormHelp::ComponentOf(window))
        return false;
    QWidget *control = HelpControlAt(globalPos);
    if (!control || control->property("Tag").toInt() == 995
        || QString::fromLatin1(control->metaObject()->className()).startsWith(QLatin1String("TdxBar"))
        || control->contextMenuPolicy() == Qt::CustomContextMenu
        || control->contextMenuPolicy() == Qt::ActionsContextMenu)
        return false;
    // The handler can replace the menu: with showPopup false and showHelp true the help opens at
    // once, with both false nothing opens, and showHelp has no effect while showPopup stays true.
    bool showPopup = true, showHelp = false;
    if (owner->OnWhatsThis)
        owner->OnWhatsThis(owner, control, globalPos, showPopup, showHelp);
    // menu.exec runs an event loop in which the control can be destroyed; guarded then reads null
    // and no help is shown.
    QPointer<QWidget> guarded(control);
    if (showPopup) {
        QMenu menu(window);
        menu.setObjectName(QStringLiteral("WhatsThisMenu"));
        QAction *item = menu.addAction(owner->WhatsThis.Caption);
        menuOpen = true;
        QAction *chosen = menu.exec(globalPos);
        menuOpen = false;
        if (chosen == item && guarded) {
            TqvFormHelp *component = TqvFormHelp::ComponentOf(guarded);
            (component ? component : owner)->ShowHelpPopup(guarded, QPoint(-1, -1), QString());
        }
    } else if (showHelp) {
        TqvFormHelp *component = TqvFormHelp::ComponentOf(control);
        (component ? component : owner)->ShowHelpPopup(control, QPoint(-1, -1), QString());
    }
    return true;
}

// ---- the component -----------------------------------------------------------------------------

TqvFormHelp::TqvFormHelp(QWidget *form) : QObject(form), m_form(form)
{
    setObjectName(QStringLiteral("qvFormHelp"));
    m_font = form->font();
    m_font.setPointSize(12);
    WhatsThisFilter::instance()->components.append(this);
}

TqvFormHelp::~TqvFormHelp()
{
    // Leaving help mode here restores the cursor and clears the filter's pointer when the form
    // goes away in the middle of it.
    endHelpMode();
    if (WhatsThisFilter *filter = WhatsThisFilter::instance())
        filter->components.removeAll(this);
}

void TqvFormHelp::setFont(const QFont &font)
{
    m_font = font;
}

TqvFormHelp *TqvFormHelp::ComponentOf(QWidget *control)
{
    if (!control)
        return nullptr;
    QWidget *form = control->window();
    const auto found = form->findChildren<TqvFormHelp *>(Qt::FindDirectChildrenOnly);
    return found.isEmpty() ? nullptr : found.first();
}

void TqvFormHelp::InvokeHelpPointer()
{
    WhatsThisFilter *filter = WhatsThisFilter::instance();
    // Ending the running mode first, this component's own included, keeps one override cursor on
    // Qt's stack; a second push would outlive the single restore in endHelpMode.
    if (filter->helpMode)
        filter->helpMode->endHelpMode();
    m_awaitingForHelp = true;
    filter->helpMode = this;
    QApplication::setOverrideCursor(Qt::WhatsThisCursor);
}

void TqvFormHelp::endHelpMode()
{
    // restoreOverrideCursor pops a stack and must run once for each InvokeHelpPointer, so a call
    // outside help mode does nothing.
    if (!m_awaitingForHelp)
        return;
    m_awaitingForHelp = false;
    QApplication::restoreOverrideCursor();
    WhatsThisFilter *filter = WhatsThisFilter::instance();
    if (filter && filter->helpMode == this)
        filter->helpMode = nullptr;
}

bool TqvFormHelp::showPopupUnderPointer()
{
    // The result tells the event filter whether to swallow the event: with no help control, the
    // click or F1 goes on to the form.
    QWidget *control = HelpControlAt(QCursor::pos());
    if (!control)
        return false;
    TqvFormHelp *component = ComponentOf(control);
    (component ? component : this)->ShowHelpPopup(control, QPoint(-1, -1), QString());
    return true;
}

void TqvFormHelp::ShowHelp(const QString &help)
{
    // Without a control, OnShow and OnHide are not called for this popup.
    ShowHelpPopup(nullptr, QPoint(-1, -1), help);
}

void TqvFormHelp::ShowHelpFromPoint(const QPoint &showPoint, const QString &help)
{
    ShowHelpPopup(nullptr, showPoint, help);
}

void TqvFormHelp::ShowHelpFromControl(QWidget *control)
{
    QWidget *helpControl = control ? FindHelpControl(control) : nullptr;
    if (!helpControl)
        return;
    ShowHelpPopup(helpControl, helpControl->mapToGlobal(QPoint(0, 12)), QString());
}

void TqvFormHelp::ShowHelpPopup(QWidget *control, QPoint point, QString text)
{
    // (-1, -1) stands for the mouse pointer. A given text wins over the control's hint.
    if (point == QPoint(-1, -1))
        point = QCursor::pos();
    if (text.isEmpty() && control)
        text = GetLongHint(ControlHint(control));
    const int nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    // Trimmed the way the popup expects: control characters and blanks at both ends.
    int start = 0, end = text.size();
    // For two blanks, "Hi", a carriage return and a line feed, start stops at 2 and end at 4,
    // leaving "Hi". A text of blanks alone ends with start equal to end and becomes empty.
    while (start < end && text.at(start).unicode() <= ' ')
        ++start;
    while (end > start && text.at(end - 1).unicode() <= ' ')
        --end;
    text = text.mid(start, end - start);
    // No pointer is kept: the window shows itself in its constructor and is deleted when it
    // closes.
    new THelpWindow(this, control, point, text);
}

HelpPopupStyle TqvFormHelp::popupStyle() const
{
    HelpPopupStyle style;
    style.font = m_font;
    style.color = ColorFromBGR(Color);
    style.shadowColor = ColorFromBGR(ShadowColor);
    style.showShadow = ShowShadow;
    style.marginH = Margins.Horizontal;
    style.marginV = Margins.Vertical;
    style.popupWidth = PopupWidth;
    style.adjustPopupWidth = AdjustPopupWidth;
    style.plainText = TextStyle.PlainText;
    style.tagOpen = TextStyle.TagOpen;
    style.tagClose = TextStyle.TagClose;
    return style;
}
