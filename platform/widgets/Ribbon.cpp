/*
 * Builds a ribbon: an application button and a tab bar above a stack of pages, where each page is
 * a row of captioned groups of action buttons, and a popup application menu with a list of recent
 * documents. The tab bar leads and the page stack follows its signal, so a tab and its page must
 * keep the same index. An event filter on the whole application turns Alt and typed letters into
 * key tips, which go from the top level into a tab or the menu and then run the chosen button.
 * Buttons take their text from their action and paint its mnemonic only while Alt is held or tips
 * are up.
 */
#include "platform/widgets/Ribbon.h"
#include "platform/widgets/AccessibleName.h"
#include "platform/files/FileNameBytes.h"
#include "platform/widgets/PlainText.h"

#include <algorithm>
#include <functional>

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
constexpr int kTouchExtra = 8;
// Key tips live in a dynamic property of this name, on actions through setKeyTip and on tab pages
// through Ribbon::addTab.
const char *const kKeyTipProperty = "qmKeyTip";

// The tooltip names the item's shortcut, so users learn the keys.
void updateToolTip(QToolButton *button, QAction *action)
{
    // The status tip wins if there is one. Otherwise the caption loses its mnemonic mark and "&&"
    // becomes "&", because a tool tip shows ampersands as they are: "Cut && &Paste" gives "Cut &
    // Paste".
    QString tip = action->statusTip().isEmpty() ? HideMnemonic(action->text()).replace(QStringLiteral("&&"), QStringLiteral("&"))
                                                : action->statusTip();
    if (!action->shortcut().isEmpty())
        tip += QStringLiteral(" (%1)").arg(action->shortcut().toString(QKeySequence::NativeText));
    button->setToolTip(tip);
}
}

void setKeyTip(QAction *action, const QString &tip)
{
    action->setProperty(kKeyTipProperty, tip);
}

QString keyTip(const QAction *action)
{
    // An action that was never given a tip yields an empty string, which showTab takes as "no key
    // tip".
    return action->property(kKeyTipProperty).toString();
}

// Finds the letter after the first single "&", in upper case, or a null QChar. In "A&&B &Cut" the
// doubled pair is jumped over as a unit and the result is C. A "&" at the very end has no letter
// after it and is ignored.
QChar MnemonicLetter(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        if (caption.at(i + 1) != QLatin1Char('&'))
            return caption.at(i + 1).toUpper();
        ++i;   // "&&" is a literal "&"
    }
    return {};
}

// Drops single ampersands but keeps doubled ones, because the result goes back into a button
// caption, where "&&" is what displays one "&". "Save &As && Close" becomes "Save As && Close".
QString HideMnemonic(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&'))
                out += QStringLiteral("&&"), ++i;
            continue;
        }
        out += caption.at(i);
    }
    return out;
}

// Gives one tip per caption in the same order, empty where there is no mnemonic, so callers can
// pair tips and buttons by index. Letters used more than once get a number: mnemonics S, P, S give
// S1, P, S2.
QStringList MenuKeyTips(const QStringList &captions)
{
    QStringList tips;
    for (const QString &c : captions) {
        const QChar letter = MnemonicLetter(c);
        tips << (letter.isNull() ? QString() : QString(letter));
    }
    // Numbers go into a copy, since the counting below must still see the bare letters. Written in
    // place, the first S would become S1 and the second would no longer find a duplicate.
    QStringList numbered = tips;
    for (qsizetype i = 0; i < tips.size(); ++i) {
        if (tips.at(i).isEmpty() || tips.count(tips.at(i)) < 2)
            continue;
        // Counts the equal letters before this one, so the numbering starts at 1 and follows the
        // order of the captions.
        const qsizetype ordinal = std::count(tips.cbegin(), tips.cbegin() + i, tips.at(i)) + 1;
        numbered[i] = tips.at(i) + QString::number(ordinal);
    }
    return numbered;
}

RibbonButton::RibbonButton(QAction *action, QWidget *parent)
    : QToolButton(parent)
{
    // Taking the default action also sets the button's text from it, so syncText has to run after
    // this call.
    setDefaultAction(action);
    setObjectName(action->objectName());
    syncText();
}

void RibbonButton::setAcceleratorsShown(bool on)
{
    if (on == m_accelerators)
        return;
    m_accelerators = on;
    update();
}

QString RibbonButton::paintedText() const
{
    // The action still has the text with its "&", while the button's own text has been stripped.
    // Painting the action's text therefore shows the underlined letter without the button ever
    // registering a shortcut.
    return m_accelerators && defaultAction() ? defaultAction()->text() : text();
}

// The button's own text never holds a lone "&": it would grab Alt+letter as a shortcut, and the
// ribbon's keys are its key tips.
void RibbonButton::syncText()
{
    if (defaultAction())
        setText(HideMnemonic(defaultAction()->text()));
}

void RibbonButton::actionEvent(QActionEvent *event)
{
    // The base class copies the changed action's text into the button again, so the stripping must
    // be repeated after it and not before.
    QToolButton::actionEvent(event);
    if (event->type() == QEvent::ActionChanged && event->action() == defaultAction())
        syncText();
}

namespace {
// The icon drawn at exactly the button's icon size: the style places the caption under the
// pixmap it gets, so a theme icon that only comes smaller would move its caption up.
QIcon FullSizeIcon(const QIcon &icon, const QSize &size, qreal ratio)
{
    // An icon that can deliver the exact size is used untouched. Otherwise a 24 pixel icon on a 32
    // pixel button is centred on a transparent 32 pixel canvas, and the caption sits where it does
    // on the neighbouring buttons.
    if (icon.isNull() || icon.actualSize(size) == size)
        return icon;
    QIcon full;
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        // The canvas is sized in device pixels but painted in logical ones: size 32 at ratio 2
        // makes a 64 pixel pixmap, and setting the ratio lets the painter go on using 32.
        QPixmap canvas(size * ratio);
        canvas.setDevicePixelRatio(ratio);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        icon.paint(&painter, QRect(QPoint(), size), Qt::AlignCenter, mode);
        // Painting has to be finished before the pixmap is handed to the icon.
        painter.end();
        full.addPixmap(canvas, mode);
    }
    return full;
}
} // namespace

void RibbonButton::changeEvent(QEvent *event)
{
    // The disabled look of an icon follows the palette and the style.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        m_painted = {};
    QToolButton::changeEvent(event);
}

void RibbonButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    opt.text = paintedText();
    const qreal ratio = devicePixelRatio();
    // The padded icon is kept until the icon, its size or the screen's pixel ratio changes, for
    // instance when the window moves to another screen. Palette and style changes alter none of
    // these three, which is why changeEvent empties the cache itself.
    if (opt.icon.cacheKey() != m_painted.key || opt.iconSize != m_painted.size || ratio != m_painted.ratio)
        m_painted = {opt.icon.cacheKey(), opt.iconSize, ratio, FullSizeIcon(opt.icon, opt.iconSize, ratio)};
    opt.icon = m_painted.icon;
    // The style marks a focused flat button with a raised face, the look of a ticked toggle
    // ("Filter"): the focus gets a dotted frame instead and the face stays as it is.
    // Drawn, as the style's own, once keys have moved the focus in the window.
    const bool focused = (opt.state & QStyle::State_HasFocus) && (opt.state & QStyle::State_KeyboardFocusChange);
    // The flag is cleared only after it was read into focused, so the style draws no focus look of
    // its own.
    opt.state &= ~QStyle::State_HasFocus;
    p.drawComplexControl(QStyle::CC_ToolButton, opt);
    if (focused) {
        p.setPen(QPen(opt.palette.color(QPalette::ButtonText), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // A 1 pixel outline covers one pixel more than its rectangle's width. On a button 100
        // pixels wide this rectangle is 97 wide and the frame covers columns 1 to 98, leaving a
        // margin of one pixel on both sides.
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

// Returns the first tip equal to the typed text, or -1, ignoring case. An exact match counts even
// if a longer tip starts the same way. With tips S1 and S2, typing S returns -1 but sets open,
// meaning more letters may follow; typing X returns -1 and clears it.
int MatchKeyTip(const QStringList &tips, const QString &typed, bool *open)
{
    int exact = -1;
    bool prefix = false;
    for (int i = 0; i < tips.size(); ++i) {
        if (tips.at(i).compare(typed, Qt::CaseInsensitive) == 0 && exact < 0)
            exact = int(i);
        else if (tips.at(i).startsWith(typed, Qt::CaseInsensitive))
            prefix = true;
    }
    if (open)
        *open = exact >= 0 || prefix;
    return exact;
}

// Shows key tips over the ribbon's window and runs the item whose tip is typed.
class RibbonKeyTips : public QObject
{
public:
    // Filtering the application object lets this class see keys before the focused widget does. It
    // also brings in the events of every other window, so eventFilter has to sort out which ones
    // concern this ribbon.
    explicit RibbonKeyTips(Ribbon *ribbon) : QObject(ribbon), m_ribbon(ribbon) { qApp->installEventFilter(this); }
    ~RibbonKeyTips() override { qApp->removeEventFilter(this); }

    // Labels hidden because they no longer fit the typed letters are left out.
    QStringList shown() const
    {
        QStringList tips;
        for (const QLabel *label : m_labels)
            if (label->isVisible())
                tips << label->text();
        return tips;
    }

protected:
    // Handles the key tips as a small state machine over m_level. Returning true swallows a key;
    // false lets it go on to the widget it was meant for.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            break;
        case QEvent::Hide:
            // The menu closed by a click elsewhere or by one of its items: its tips go with it.
            if (watched == m_ribbon->m_appMenu && m_level == InMenu)
                hide();
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::WindowDeactivate:
            if ((m_level != Off || m_ribbon->m_accelerators) && watched->isWidgetType()) {
                // Pressing Alt already shows the accelerators, so this is reached for Alt+click
                // and Alt+Tab as well. Without the reset, the later release of Alt would count as
                // a lone Alt and open the tips.
                m_altAlone = false;
                hide();
            }
            return false;
        default:
            return false;
        }
        auto *widget = qobject_cast<QWidget *>(watched);
        // Key events also pass through the window object, which is not a widget. Dropping those
        // here keeps one key press from being handled twice.
        if (!widget || !m_ribbon->isVisible())
            return false;
        const bool inMenu = widget->window() == m_ribbon->m_appMenu;
        // Keys in the application menu matter only while its tips are up, and other keys only in
        // the ribbon's own window. Dialogs and other menus keep theirs.
        if (inMenu ? m_level != InMenu : widget->window() != m_ribbon->window())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (event->type() == QEvent::KeyRelease) {
            if (key->key() != Qt::Key_Alt || key->isAutoRepeat())
                return false;
            const bool alone = m_altAlone;
            m_altAlone = false;
            if (!alone) {
                // Alt was used in a combination: the underlined letters go away again unless tips
                // are still on screen.
                m_ribbon->setAcceleratorsShown(m_level != Off);
                return false;
            }
            // A lone Alt acts as a switch: it opens the top tips, or closes whichever tips are
            // open.
            if (m_level == Off)
                showTop();
            else
                hide();
            return true;
        }
        if (key->key() == Qt::Key_Alt) {
            // Alt together with Ctrl or Shift does not count as alone, and neither does Alt held
            // long enough to repeat. In those cases its release leaves the tips as they are.
            m_altAlone = !(key->modifiers() & ~Qt::AltModifier) && !key->isAutoRepeat();
            m_ribbon->setAcceleratorsShown(true);
            return false;
        }
        m_altAlone = false;
        // A key event can come without text, so the key's name stands in. Key_F then gives "F" and
        // passes as a letter, while Key_Left gives "Left" and fails the length test below.
        const QString text = key->text().isEmpty() ? QKeySequence(key->key()).toString() : key->text();
        const bool letter = text.size() == 1 && text.at(0).isLetterOrNumber();
        if (m_level == Off) {
            // Alt+letter: straight to the application button or a tab; other Alt keys stay shortcuts.
            if (key->modifiers() != Qt::AltModifier || !letter)
                return false;
            // The entries are built without showing labels, since the letter runs one straight
            // away. Only a tip of a single character can match here.
            const QList<Entry> top = topEntries();
            const int at = MatchKeyTip(tipsOf(top), text);
            // An unmatched letter goes on, so Alt shortcuts and mnemonics elsewhere in the window
            // keep working.
            if (at < 0)
                return false;
            top.at(at).run();
            return true;
        }
        // Escape goes back one level: from the menu or a tab to the top tips, and from there to
        // none.
        if (key->key() == Qt::Key_Escape) {
            if (m_level == InMenu) {
                // Hiding the menu comes back through the Hide case above, which clears the menu's
                // tips while the level is still InMenu. showTop then starts from a clean state.
                m_ribbon->m_appMenu->hide();
                showTop();
            } else if (m_level == InTab) {
                showTop();
            } else {
                hide();
            }
            return true;
        }
        // In the menu a letter may come with Alt, as in any menu.
        const Qt::KeyboardModifiers allowed = Qt::ShiftModifier | Qt::KeypadModifier
                                              | (m_level == InMenu ? Qt::AltModifier : Qt::NoModifier);
        if (!letter || (key->modifiers() & ~allowed)) {
            if (m_level == InMenu)
                return false;   // arrows, Tab and Enter keep working in the menu
            // Outside the menu, any other key ends the tips and still reaches the focused widget.
            hide();
            return false;
        }
        m_typed += text.toUpper();
        bool open = false;
        const int at = MatchKeyTip(tipsOf(m_entries), m_typed, &open);
        if (at >= 0) {
            // A copy, because running the entry calls hide or show, and both replace m_entries. A
            // reference would leave the function running inside an entry that has just been
            // destroyed.
            const Entry chosen = m_entries.at(at);
            chosen.run();
        } else if (!open) {
            // With tips FS and FP, typing F leaves both up; a following X fits neither, so the
            // typed text is dropped and the whole set returns.
            m_typed.clear();   // no tip starts so: start again
            filterLabels();
        } else {
            filterLabels();
        }
        return true;
    }

private:
    // Which set of tips is up. It also decides which window's keys are taken and where the labels
    // are placed.
    enum Level { Off, Top, InTab, InMenu };
    struct Entry
    {
        QString tip;
        // Reads as null if the widget is destroyed while its tip is still listed.
        QPointer<QWidget> anchor;
        std::function<void()> run;
    };

    static QStringList tipsOf(const QList<Entry> &entries)
    {
        QStringList tips;
        for (const Entry &e : entries)
            tips << e.tip;
        return tips;
    }

    // Built anew on each call, so a changed tab or application tip is picked up the next time. The
    // application button comes first and therefore wins over a tab with the same tip.
    QList<Entry> topEntries()
    {
        QList<Entry> top;
        if (!m_ribbon->m_appKeyTip.isEmpty())
            top.append({m_ribbon->m_appKeyTip, m_ribbon->m_appButton, [this] {
                            // The order matters: the top tips go first, then the menu opens, and
                            // only then can showMenu work, since it needs a visible menu and the
                            // positions of its buttons.
                            hide();
                            m_ribbon->m_appMenu->popupBelow(m_ribbon->m_appButton);
                            showMenu();
                        }});
        for (int i = 0; i < m_ribbon->count(); ++i) {
            const QString tip = m_ribbon->tab(i)->property(kKeyTipProperty).toString();
            if (tip.isEmpty())
                continue;
            top.append({tip, m_ribbon->m_tabBar, [this, i] {
                            // The page has to be switched first, because showTab reads the current
                            // index and takes only buttons that are visible.
                            m_ribbon->setCurrentIndex(i);
                            showTab();
                        }});
        }
        return top;
    }

    void showTop()
    {
        // Set before show, because anchorPoint reads the level. If it still said InMenu, the
        // application button's tip would be placed like that of a menu item.
        m_level = Top;
        show(topEntries(), m_ribbon->window());
    }

    void showTab()
    {
        m_level = InTab;
        QList<Entry> entries;
        RibbonTab *tab = m_ribbon->tab(m_ribbon->currentIndex());
        for (QToolButton *button : tab ? tab->findChildren<QToolButton *>() : QList<QToolButton *>()) {
            QAction *action = button->defaultAction();
            // A tip is offered only for what the user can see on the current page. Disabled
            // buttons do get one, but choosing it just closes the tips.
            if (!action || !button->isVisible() || keyTip(action).isEmpty())
                continue;
            entries.append({keyTip(action), button, [this, button] {
                                // The tips are removed before the button acts: showMenu returns
                                // only once its menu is closed, and a click may open a dialog, so
                                // the labels would stay on screen all that time.
                                hide();
                                if (!button->isEnabled())
                                    return;
                                if (button->menu())
                                    button->showMenu();
                                else
                                    button->click();
                            }});
        }
        show(entries, m_ribbon->window());
    }

    void showMenu()
    {
        RibbonAppMenu *menu = m_ribbon->m_appMenu;
        if (!menu->isVisible())
            return;
        m_level = InMenu;
        QList<Entry> entries;
        const QList<QToolButton *> buttons = menu->keyTipButtons();
        // Tips are worked out over all the menu's buttons before hidden ones are skipped. A hidden
        // item keeps its number, so if S1 is hidden the other item is still S2.
        const QStringList tips = menu->keyTips();
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            QToolButton *button = buttons.at(i);
            if (tips.at(i).isEmpty() || !button->isVisible())
                continue;
            entries.append({tips.at(i), button, [this, button] {
                                if (!button->isEnabled()) {
                                    m_typed.clear();   // a disabled item: the menu stays as it is
                                    filterLabels();
                                    return;
                                }
                                // This sets the level to Off, so when the click closes the menu
                                // the Hide case above finds nothing left to do.
                                hide();
                                button->click();
                            }});
        }
        show(entries, menu);
    }

    // Replaces whatever tips are up with these. The labels become children of host: the menu is a
    // window of its own, so labels placed in the ribbon's window would not appear on top of it.
    void show(const QList<Entry> &entries, QWidget *host)
    {
        clearLabels();
        // m_entries and m_labels are filled together and must stay the same length and order,
        // because filterLabels pairs them by index.
        m_entries = entries;
        m_typed.clear();
        m_ribbon->setAcceleratorsShown(true);
        for (int i = 0; i < m_entries.size(); ++i) {
            const Entry &e = m_entries.at(i);
            auto *label = new QLabel(e.tip, host);
            label->setObjectName(QStringLiteral("ribbonKeyTip"));
            // Clicks pass through the label to the button under it.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            label->setFrameShape(QFrame::Box);
            label->setAlignment(Qt::AlignCenter);
            label->setAutoFillBackground(true);
            label->setBackgroundRole(QPalette::ToolTipBase);
            label->setForegroundRole(QPalette::ToolTipText);
            label->setFrameShadow(QFrame::Plain);
            label->setLineWidth(1);
            label->setMargin(2);
            label->resize(label->sizeHint().expandedTo(QSize(18, 18)));
            // anchorPoint gives the label's centre, so the label must have its final size by now.
            // An 18 by 18 label for the point (100, 60) goes to (91, 51).
            label->move(anchorPoint(e, i, host) - QPoint(label->width() / 2, label->height() / 2));
            label->raise();
            // A child added to a window that is already visible stays hidden until it is shown
            // explicitly.
            label->show();
            m_labels.append(label);
        }
    }

    // Below the middle of a button; the tabs' and the application button's hang below their
    // captions; on the icon of a menu item.
    QPoint anchorPoint(const Entry &e, int index, QWidget *host) const
    {
        if (e.anchor == m_ribbon->m_tabBar) {
            const int tabIndex = index - (m_ribbon->m_appKeyTip.isEmpty() ? 0 : 1);
            const QRect r = m_ribbon->m_tabBar->tabRect(tabIndex);
            return m_ribbon->m_tabBar->mapTo(host, QPoint(r.center().x(), r.bottom() + 6));
        }
        if (!e.anchor)
            return {};
        // In the menu: on the lower half of the icon, or on the left edge of a button without
        // an icon, so the tip hides no caption.
        if (auto *button = qobject_cast<QToolButton *>(e.anchor.data()); button && m_level == InMenu)
            return button->mapTo(host, button->icon().isNull() ? QPoint(0, button->height() / 2)
                                                               : QPoint(button->iconSize().width() / 2 + 4, button->height() - 8));
        if (e.anchor == m_ribbon->m_appButton)
            return e.anchor->mapTo(host, QPoint(e.anchor->width() / 2, e.anchor->height() + 6));
        // The centre lies 4 pixels above the button's lower edge, so the tip straddles that edge
        // and leaves most of the button readable.
        return e.anchor->mapTo(host, QPoint(e.anchor->width() / 2, e.anchor->height() - 4));
    }

    // Shows only the tips that can still be reached. With nothing typed each tip matches, which
    // brings the whole set back.
    void filterLabels()
    {
        for (int i = 0; i < m_labels.size(); ++i)
            m_labels.at(i)->setVisible(m_entries.at(i).tip.startsWith(m_typed, Qt::CaseInsensitive));
    }

    void clearLabels()
    {
        qDeleteAll(m_labels);
        m_labels.clear();
    }

    // Ends the key tips altogether and returns the buttons to their plain captions. The
    // application menu itself stays open; closing it is up to the caller.
    void hide()
    {
        m_level = Off;
        m_entries.clear();
        m_typed.clear();
        clearLabels();
        m_ribbon->setAcceleratorsShown(false);
    }

    Ribbon *m_ribbon;
    Level m_level = Off;
    // True from a plain press of Alt until another key, a mouse press or a window change comes in
    // between.
    bool m_altAlone = false;
    // The letters typed so far at the current level, in upper case.
    QString m_typed;
    QList<Entry> m_entries;
    QList<QLabel *> m_labels;
};


// ---------------------------------------------------------------------------------------------

RibbonGroup::RibbonGroup(const QString &caption, QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 2, 4, 2);
    outer->setSpacing(2);
    m_row = new QHBoxLayout;
    m_row->setSpacing(2);
    outer->addLayout(m_row, 1);
    m_caption = new QLabel(caption, this);
    m_caption->setAlignment(Qt::AlignCenter);
    muteCaption();
    outer->addWidget(m_caption);
}

// Mixes two parts of text colour with one part of background, so the caption is muted on light and
// dark themes alike. A text channel of 0 on 240 gives 80, and 255 on 30 gives 180.
QColor RibbonCaptionColor(const QPalette &palette)
{
    const QColor text = palette.color(QPalette::WindowText);
    const QColor back = palette.color(QPalette::Window);
    const auto mix = [](int a, int b) { return (2 * a + b) / 3; };
    return QColor(mix(text.red(), back.red()), mix(text.green(), back.green()), mix(text.blue(), back.blue()));
}

void RibbonGroup::muteCaption()
{
    // Starts from the group's palette, not the label's. Starting from the label's muted colour
    // would fade the caption further with each palette change.
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, RibbonCaptionColor(pal));
    m_caption->setPalette(pal);
}

void RibbonGroup::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        muteCaption();
    QFrame::changeEvent(event);
}

QString RibbonGroup::caption() const
{
    return m_caption->text();
}

QToolButton *RibbonGroup::makeButton(QAction *action, bool large)
{
    auto *button = new RibbonButton(action, this);
    button->setAutoRaise(true);
    // Remembered so that setTouchMode can find the button's base icon size again.
    button->setProperty("qmLarge", large);
    button->setToolButtonStyle(large ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(large ? kLargeIcon : kSmallIcon, large ? kLargeIcon : kSmallIcon));
    if (large) {
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        button->setMinimumWidth(48);
    } else {
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    updateToolTip(button, action);
    // The button is the context object, so the connection ends with it and the captured pointer is
    // not used after that.
    connect(action, &QAction::changed, button, [button, action] { updateToolTip(button, action); });
    m_buttons.append(button);
    return button;
}

QToolButton *RibbonGroup::addLargeButton(QAction *action)
{
    // Closes the current column, so a small button added later starts a new one to the right of
    // this button and does not join a column on its left.
    m_smallColumn = nullptr;
    QToolButton *button = makeButton(action, true);
    m_row->addWidget(button);
    return button;
}

QToolButton *RibbonGroup::addSmallButton(QAction *action)
{
    QToolButton *button = makeButton(action, false);
    placeSmall(button);
    return button;
}

void RibbonGroup::placeSmall(QToolButton *button)
{
    // A column takes three small buttons: seven of them make columns of 3, 3 and 1.
    if (!m_smallColumn || m_smallCount == 3) {
        m_smallColumn = new QVBoxLayout;
        m_smallColumn->setSpacing(0);
        m_smallColumn->addStretch(1);
        m_row->addLayout(m_smallColumn);
        m_smallCount = 0;
    }
    // Inserted before the stretch, which has to stay last so that a column that is not full keeps
    // its buttons at the top.
    m_smallColumn->insertWidget(m_smallColumn->count() - 1, button);
    ++m_smallCount;
}

QToolButton *RibbonGroup::addMenuButton(QAction *action, QMenu *menu)
{
    QToolButton *button = addLargeButton(action);
    button->setMenu(menu);
    // A press anywhere on the button opens the menu, and the button's own action is not triggered.
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

void RibbonGroup::addSection()
{
    m_smallColumn = nullptr;
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    m_row->addWidget(line);
}

void RibbonGroup::setTouchMode(bool on)
{
    for (QToolButton *b : std::as_const(m_buttons)) {
        const int base = b->property("qmLarge").toBool() ? kLargeIcon : kSmallIcon;
        // Calculated from the base size and not the present one, so repeated calls do not add up:
        // 32 becomes 40 and 16 becomes 24, and switching off restores both.
        const int size = base + (on ? kTouchExtra : 0);
        b->setIconSize(QSize(size, size));
    }
}

// ---------------------------------------------------------------------------------------------

RibbonTab::RibbonTab(QWidget *parent)
    : QWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(0);
    // This stretch stays the last item and pushes the groups to the left, which is why addGroup
    // inserts at count() - 1.
    m_layout->addStretch(1);
}

RibbonGroup *RibbonTab::addGroup(const QString &caption)
{
    auto *group = new RibbonGroup(caption, this);
    // A line goes in front of each group but the first, so there is none at the outer edges.
    if (!m_groups.isEmpty()) {
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        m_layout->insertWidget(m_layout->count() - 1, line);
    }
    m_layout->insertWidget(m_layout->count() - 1, group);
    m_groups.append(group);
    return group;
}

// ---------------------------------------------------------------------------------------------

QString RecentItemText(const QString &stored)
{
    const QString path = FileNameBytes::readable(stored);
    // Both kinds of slash count as separators. "/docs/a.txt" gives "a.txt" with the full path on a
    // second line. A bare name, or a path ending in a slash, has no separate name to show and is
    // returned as it is.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(cut + 1);
    return name.isEmpty() || name == path ? path : name + QLatin1Char('\n') + path;
}

RibbonRecentPane::RibbonRecentPane(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("barmenuExtraPane"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto *title = new QLabel(tr("Recent Documents"), this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    m_list = new QListWidget(this);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMinimumWidth(300);
    m_list->setTextElideMode(Qt::ElideMiddle);
    // Long paths elide within the pane (the tooltip has them in full) instead of scrolling sideways.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_list, 1);
    LabelFor(title, m_list);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        clickItem(m_list->row(item));
    });
}

void RibbonRecentPane::setItems(const QStringList &paths)
{
    m_list->clear();
    for (const QString &p : paths) {
        // The file name first: entries in one folder differ only at their end.
        auto *item = new QListWidgetItem(RecentItemText(p), m_list);
        // The shown text is converted for reading and may have two lines, so the stored string is
        // kept beside it. items() and clickItem hand back this one unchanged.
        item->setData(Qt::UserRole, p);
        item->setToolTip(PlainToolTip(FileNameBytes::readable(p)));
    }
}

QStringList RibbonRecentPane::items() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->data(Qt::UserRole).toString();
    return out;
}

void RibbonRecentPane::clickItem(int index)
{
    if (index < 0 || index >= m_list->count())
        return;
    // Copied out before the signal, because a receiver may refill the list and so delete this
    // item.
    const QString path = m_list->item(index)->data(Qt::UserRole).toString();
    if (QWidget *menu = window(); menu && menu->isVisible() && menu->windowFlags() & Qt::Popup)
        menu->hide();
    emit itemClicked(index, path);
}

// ---------------------------------------------------------------------------------------------

RibbonAppMenu::RibbonAppMenu(QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("barmenu"));
    // A window of its own to a screen reader: say what it is.
    setAccessibleName(tr("Application Menu"));
    setFrameShape(QFrame::StyledPanel);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    auto *columns = new QHBoxLayout;
    outer->addLayout(columns, 1);
    m_items = new QVBoxLayout;
    m_items->setSpacing(0);
    m_items->addStretch(1);
    columns->addLayout(m_items);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    columns->addWidget(line);
    m_recent = new RibbonRecentPane(this);
    columns->addWidget(m_recent, 1);
    m_footer = new QHBoxLayout;
    m_footer->addStretch(1);
    outer->addLayout(m_footer);
}

QToolButton *RibbonAppMenu::addItem(QAction *action)
{
    auto *button = new RibbonButton(action, this);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(kLargeIcon, kLargeIcon));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumWidth(140);
    connect(button, &QToolButton::triggered, this, &QWidget::hide);
    // Goes in front of the stretch, so the items stay at the top in the order they were added.
    m_items->insertWidget(m_items->count() - 1, button);
    m_buttons.append(button);
    return button;
}

void RibbonAppMenu::addSeparator()
{
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    m_items->insertWidget(m_items->count() - 1, line);
}

QToolButton *RibbonAppMenu::setFooterAction(QAction *action)
{
    auto *button = new RibbonButton(action, this);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(button, &QToolButton::triggered, this, &QWidget::hide);
    m_footer->addWidget(button);
    // Footer buttons share the list with the items, so their mnemonics are numbered together: an S
    // in the footer and an S among the items become S1 and S2.
    m_buttons.append(button);
    return button;
}

QStringList RibbonAppMenu::keyTips() const
{
    QStringList captions;
    // Read from the action, since the button's own text has already lost its mnemonic.
    for (const QToolButton *b : m_buttons)
        captions << (b->defaultAction() ? b->defaultAction()->text() : QString());
    return MenuKeyTips(captions);
}

void RibbonAppMenu::popupBelow(QWidget *anchor)
{
    // The size has to be settled first, because the limits below use width() and height().
    adjustSize();
    QPoint pos = anchor->mapToGlobal(QPoint(0, anchor->height()));
    if (QScreen *screen = anchor->screen()) {
        const QRect avail = screen->availableGeometry();
        // Moves the menu left if it would run off the screen: with a screen from 0 to 1919 and a
        // menu 500 wide, x = 1600 becomes 1419. The inner qMax keeps the upper limit from falling
        // below the lower one when the menu is wider than the screen.
        pos.setX(qBound(avail.left(), pos.x(), qMax(avail.left(), avail.right() - width())));
        pos.setY(qBound(avail.top(), pos.y(), qMax(avail.top(), avail.bottom() - height())));
    }
    move(pos);
    show();
    // The first item takes the focus, so the arrows and Enter work at once, as in any menu.
    for (QToolButton *b : std::as_const(m_buttons)) {
        if (b->isEnabled() && b->isVisibleTo(this)) {
            b->setFocus(Qt::PopupFocusReason);
            break;
        }
    }
}

bool RibbonAppMenu::event(QEvent *e)
{
    // While the menu's key tips are up, the event filter takes Escape first and goes back to the
    // top tips. This handles it at other times.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
        hide();
        return true;
    }
    return QFrame::event(e);
}

// ---------------------------------------------------------------------------------------------

namespace {
// The pages scroll sideways when the window is narrower than a page's groups need (a small or
// scaled screen); otherwise the scroll area adds nothing.
class RibbonPageScroll : public QScrollArea
{
public:
    RibbonPageScroll(QWidget *pages, QWidget *parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("ribbonPageScroll"));
        setFrameShape(QFrame::NoFrame);
        // The pages widen with the window, and scrolling starts only below their minimum width.
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Keeps the scroll area itself out of the Tab order; the buttons inside still take focus.
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setWidget(pages);
    }
    QSize sizeHint() const override { return {widget()->sizeHint().width(), pagesHeight()}; }
    // Asking for at most 200 pixels lets the window become narrower than a page. With the pages'
    // full minimum there would never be anything to scroll.
    QSize minimumSizeHint() const override { return {qMin(200, widget()->minimumSizeHint().width()), pagesHeight()}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        // The scroll bar comes and goes with the width: the height follows it.
        if (height() != pagesHeight())
            updateGeometry();
    }

private:
    // The height the layout should give: the pages' own, plus the scroll bar's when the width is
    // too small. If the pages need a width of 900 and are 100 high with a bar of 15, the result is
    // 115 at width 800 and 100 at width 1000. resizeEvent asks for a new layout only when the
    // present height differs, so it settles.
    int pagesHeight() const
    {
        const bool narrow = width() < widget()->minimumSizeHint().width();
        return widget()->sizeHint().height() + (narrow ? horizontalScrollBar()->sizeHint().height() : 0);
    }
};
} // namespace

Ribbon::Ribbon(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ribbon"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 4, 0);
    top->setSpacing(4);
    m_appButton = new QToolButton(this);
    m_appButton->setObjectName(QStringLiteral("ribbonAppButton"));
    m_appButton->setAutoRaise(false);
    m_appButton->setStyleSheet(QStringLiteral(
        "QToolButton { background: #2b579a; color: white; border: none; padding: 4px 14px; }"
        "QToolButton:hover { background: #3c6cb4; }"
        // Reached by F6 or Tab: a frame inside, the size unchanged.
        "QToolButton:focus { border: 2px dotted white; padding: 2px 12px; }"));
    top->addWidget(m_appButton);
    m_tabBar = new QTabBar(this);
    m_tabBar->setObjectName(QStringLiteral("ribbonTabs"));
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    top->addWidget(m_tabBar);
    top->addStretch(1);
    m_helpButton = new QToolButton(this);
    m_helpButton->setObjectName(QStringLiteral("ribbonHelpButton"));
    m_helpButton->setText(QStringLiteral("?"));
    m_helpButton->setAutoRaise(true);
    top->addWidget(m_helpButton);
    outer->addLayout(top);

    m_pages = new QStackedWidget;
    m_pages->setFrameShape(QFrame::StyledPanel);
    // The pages are created without a parent; the scroll area takes ownership of them through
    // setWidget.
    outer->addWidget(new RibbonPageScroll(m_pages, this));

    // A window of its own on screen, but still a child of the ribbon, so setAcceleratorsShown
    // reaches its buttons through findChildren.
    m_appMenu = new RibbonAppMenu(this);

    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int i) {
        // The page is switched before the signal goes out, so receivers already find the new page
        // in front.
        m_pages->setCurrentIndex(i);
        emit currentChanged(i);
    });
    connect(m_appButton, &QToolButton::clicked, this, [this] { m_appMenu->popupBelow(m_appButton); });
    connect(m_helpButton, &QToolButton::clicked, this, &Ribbon::helpClicked);
    // Created last, because its filter starts receiving events at once and reads the menu, buttons
    // and tab bar made above.
    m_keyTips = new RibbonKeyTips(this);
    // A double click on a tab does not fold the ribbon: the tab bar only switches pages.
}

Ribbon::~Ribbon()
{
    // The key tips watch every event of the application: they go before the ribbon's parts do.
    delete m_keyTips;
    m_keyTips = nullptr;
}

void Ribbon::setApplicationButtonKeyTip(const QString &tip)
{
    // Read each time the top tips are built, so tips already on screen do not change. An empty tip
    // leaves the button without one.
    m_appKeyTip = tip;
}

void Ribbon::setAcceleratorsShown(bool on)
{
    if (on == m_accelerators)
        return;
    m_accelerators = on;
    // Covers the buttons on all pages as well as those in the application menu, not just the ones
    // in view.
    for (RibbonButton *b : findChildren<RibbonButton *>())
        b->setAcceleratorsShown(on);
}

QStringList Ribbon::shownKeyTips() const
{
    return m_keyTips->shown();
}

RibbonTab *Ribbon::addTab(const QString &objectName, const QString &caption, const QString &tip)
{
    auto *tab = new RibbonTab(m_pages);
    tab->setObjectName(objectName);
    tab->setProperty(kKeyTipProperty, tip);
    // The page goes in before the tab: adding the first tab makes it current and emits
    // currentChanged at once, and the page for that index must exist by then.
    m_pages->addWidget(tab);
    m_tabBar->addTab(caption);
    return tab;
}

int Ribbon::count() const
{
    return m_tabBar->count();
}

int Ribbon::currentIndex() const
{
    return m_tabBar->currentIndex();
}

void Ribbon::setCurrentIndex(int index)
{
    // Goes through the tab bar, whose signal then switches the page. Setting the page directly
    // would leave the wrong tab highlighted.
    m_tabBar->setCurrentIndex(index);
}

RibbonTab *Ribbon::tab(int index) const
{
    // Gives null for an index without a page, such as the -1 that currentIndex returns while there
    // are no tabs; showTab counts on that.
    return qobject_cast<RibbonTab *>(m_pages->widget(index));
}

QString Ribbon::tabCaption(int index) const
{
    return m_tabBar->tabText(index);
}

void Ribbon::setApplicationButtonText(const QString &text)
{
    m_appButton->setText(text);
}

void Ribbon::setDocumentName(const QString &name)
{
    if (name == m_documentName)
        return;
    // Stored before the signal, so a receiver that sets the same name again stops at the check
    // above.
    m_documentName = name;
    emit documentNameChanged(name);
}

void Ribbon::setTouchMode(bool on)
{
    m_touch = on;
    // Reaches the groups that exist at the time of the call; a group added afterwards keeps its
    // normal icon size until the next call.
    for (int i = 0; i < m_pages->count(); ++i)
        if (auto *t = tab(i))
            for (RibbonGroup *g : t->groups())
                g->setTouchMode(on);
}
