/*
 * Implements a balloon-shaped window that points at an anchor widget and shows a text, a dialog
 * body or a caller's panel. Changed options or a new kind lead to layoutUpdate, which sizes the
 * inner panel; Reposition then picks the side, sets the geometry and has the window cut to the
 * outline. setBalloonVisible starts a short opening animation whose last step reveals the panel,
 * and hideEvent clears the state afterwards. ShowModal wraps this in its own event loop until
 * m_modalResult is set. The free functions at the end manage one shared message balloon.
 */
#include "common/klaCoreMsb.h"

#include "common/klaHelpTopic.h"
#include "common/klaCoreMsd.h"
#include "platform/widgets/MemoEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFrame>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QWindow>

using namespace BalloonGeometry;

namespace {

enum OptionsSender { osOptions, osMsgDlg, osTipsDlg, osGuideDlg, osHintDlg };

// The width sets where lines break, and the height of 0 sets no limit. A single long word does not
// break, so the result can be wider than asked.
QRect measureWrapped(const QFont &font, int width, const QString &text)
{
    if (text.isEmpty())
        return QRect(0, 0, 0, 0);
    const QFontMetrics fm(font);
    const QRect r = fm.boundingRect(QRect(0, 0, std::max(width, 1), 0), Qt::TextWordWrap, text);
    return QRect(0, 0, r.width(), r.height());
}

bool onGuiThread()
{
    return qApp && QThread::currentThread() == qApp->thread();
}

// A guarded pointer: it turns null by itself when the balloon is deleted some other way.
QPointer<TAssistantBalloon> g_sharedBalloon;

} // namespace

// ---- options -----------------------------------------------------------------------------------

QPixmap DefaultTipsIcon()
{
    if (!qApp)
        return {};
    const QIcon icon = QApplication::windowIcon().isNull()
                           ? QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation)
                           : QApplication::windowIcon();
    return icon.pixmap(32, 32);
}

// With 3 tips, 7 becomes 2 and -4 becomes 0. No tips gives -1, tested first because std::clamp
// needs ordered bounds.
int TTipsDlgOptions::ClampTipIndex(int index, int count)
{
    if (count <= 0)
        return -1;
    return std::clamp(index, 0, count - 1);
}

// Keeps the index inside the new list: index 4 with 2 tips becomes 1. An empty list gives -1, and
// the next list with tips then starts at 0.
void TTipsDlgOptions::setTips(const QStringList &tips)
{
    Tips = tips;
    if (TipIndex > Tips.size() - 1)
        TipIndex = Tips.size() - 1;
    if (TipIndex == -1 && !Tips.isEmpty())
        TipIndex = 0;
}

// ---- text block --------------------------------------------------------------------------------

BalloonTextBlock LayoutBalloonText(const QString &title, const QString &msg, const QFont &font,
                                   const QSize &iconSize, int minWidth, int minContent, int cs, bool)
{
    BalloonTextBlock block;
    // The minimum width less a margin on both sides, but not below minContent: 200 with cs 8 gives
    // 184. Narrower messages are widened to this, so a short text still fills the panel.
    const int tw = std::max(minWidth - 2 * cs, minContent);
    QRect r = measureWrapped(font, tw, msg);
    if (r.width() < tw)
        r.setWidth(tw);

    int top = cs, textLeft = 0;
    const bool icon = !iconSize.isEmpty();
    if (icon) {
        block.iconRect = QRect(QPoint(cs, cs), iconSize);
        textLeft = iconSize.width() + cs;
        // Where the message starts if there is no title. An icon 32 high with cs 8 gives 52, which
        // is 12 below the icon's lower edge at 40.
        top = iconSize.height() + (5 * cs) / 2;
    }
    if (!title.isEmpty()) {
        QFont bold = font;
        bold.setBold(true);
        QRect t = measureWrapped(bold, Right(r) - textLeft, title);
        // A word that cannot be broken may leave the title wider than its share. The message is
        // then measured again at the larger width, where it may need fewer lines, and the panel
        // grows with it.
        if (Right(t) + textLeft > Right(r)) {
            const QRect again = measureWrapped(font, Right(t) + textLeft, msg);
            r.setHeight(again.height());
            if (Right(r) < Right(t) + textLeft)
                r.setWidth(Right(t) + textLeft);
            else
                t.setWidth(Right(r) - textLeft);
        } else {
            t.setWidth(Right(r) - textLeft);
        }
        // Beside an icon at least as tall, the title lines up with the icon's lower edge: icon 32,
        // title 16 and cs 8 put its top at 24. A taller title starts at the margin.
        if (icon && iconSize.height() >= t.height())
            t.moveTo(cs + textLeft, cs + iconSize.height() - t.height());
        else
            t.moveTo(cs + textLeft, cs);
        block.titleRect = t;
        top = Bottom(t) + 2 * cs;
    }
    block.panelWidth = Right(r) + 2 * cs;
    r.translate(cs, top);
    // y is the height used so far, including the spacing below; messageLayout takes it as the
    // panel height.
    if (!msg.isEmpty()) {
        block.msgRect = r;
        block.y = Bottom(r) + cs;
    } else {
        block.y = top;
    }
    return block;
}

// ---- the window --------------------------------------------------------------------------------

TAssistantBalloon::TAssistantBalloon(QWidget *parent) : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("AssistantBalloon"));
    m_options.Font = QApplication::font();
    m_options.HoverFont = QApplication::font();

    m_clientPanel = new QWidget(this);
    m_clientPanel->setObjectName(QStringLiteral("ClientPanel"));
    // Stays hidden until the opening animation ends. paintEvent and setInternalHide also read this
    // hidden state to tell whether the balloon is open.
    m_clientPanel->hide();
    m_title = new QLabel(m_clientPanel);
    m_title->setObjectName(QStringLiteral("Title"));
    m_msg = new QLabel(m_clientPanel);
    m_msg->setObjectName(QStringLiteral("Msg"));
    for (QLabel *label : {m_title, m_msg}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->hide();
    }
    m_icon = new QLabel(m_clientPanel);
    m_icon->setObjectName(QStringLiteral("Icon"));
    m_icon->hide();
    m_dividerTop = new QFrame(m_clientPanel);
    m_dividerTop->setObjectName(QStringLiteral("DividerTop"));
    m_dividerBottom = new QFrame(m_clientPanel);
    m_dividerBottom->setObjectName(QStringLiteral("DividerBottom"));
    for (QFrame *divider : {m_dividerTop, m_dividerBottom}) {
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: silver; border: none;"));
        divider->setEnabled(false);
        divider->hide();
    }
    m_topicsPanel = new QWidget(m_clientPanel);
    m_topicsPanel->setObjectName(QStringLiteral("TopicsPanel"));
    m_topicsPanel->hide();
    m_inputBoxBorder = new QFrame(m_clientPanel);
    m_inputBoxBorder->setObjectName(QStringLiteral("InputBoxBorder"));
    m_inputBoxBorder->hide();
    m_inputBox = new PlainMemoEdit(m_clientPanel);   // Qt's own paste crashes on an empty clipboard
    m_inputBox->setObjectName(QStringLiteral("InputBox"));
    m_inputBox->setFrameShape(QFrame::NoFrame);
    m_inputBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_inputBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_inputBox->document()->setDocumentMargin(0);
    m_inputBox->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: black; }"));
    m_inputBox->installEventFilter(this);
    m_inputBox->hide();
    connect(m_inputBox, &QPlainTextEdit::textChanged, this, [this] {
        if (m_kind != bkGuide || m_inputBox->signalsBlocked())
            return;
        m_guideDlgOptions.Request = m_inputBox->toPlainText();
        if (m_guideDlgOptions.OnGuideRequestChange)
            m_guideDlgOptions.OnGuideRequestChange(this);
    });
    m_checkBox = new QCheckBox(m_clientPanel);
    m_checkBox->setObjectName(QStringLiteral("CheckBox"));
    m_checkBox->hide();
    // clicked, unlike toggled, is not emitted when code sets the state, so filling the box does
    // not write back into the options.
    connect(m_checkBox, &QCheckBox::clicked, this,
            [this] { m_msgDlgOptions.CheckBox.State = m_checkBox->checkState(); });
    for (QWidget *w : {static_cast<QWidget *>(m_clientPanel), static_cast<QWidget *>(m_title),
                       static_cast<QWidget *>(m_msg), static_cast<QWidget *>(m_icon)})
        w->installEventFilter(this);

    // An interval of 0 runs animateTick once, as soon as control is back in the event loop.
    m_animateTimer.setSingleShot(true);
    m_animateTimer.setInterval(0);
    connect(&m_animateTimer, &QTimer::timeout, this, &TAssistantBalloon::animateTick);
    m_hideTimer.setSingleShot(true);
    // A coarse timer may fire up to 5% early; the balloon stays its full time.
    m_hideTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_hideTimer, &QTimer::timeout, this, &TAssistantBalloon::hideTick);

    optionsChanged(osOptions);
}

TAssistantBalloon::~TAssistantBalloon()
{
    // Set before the anchor is released, because setAnchor would otherwise reposition a window
    // that is being destroyed.
    m_destroying = true;
    setAnchor(nullptr);
}

void TAssistantBalloon::setMsgDlgOptions(const TMsgDlgOptions &options)
{
    m_msgDlgOptions = options;
    optionsChanged(osMsgDlg);
}

void TAssistantBalloon::setTipsDlgOptions(const TTipsDlgOptions &options)
{
    m_tipsDlgOptions = options;
    m_tipsDlgOptions.TipIndex = TTipsDlgOptions::ClampTipIndex(options.TipIndex, options.Tips.size());
    optionsChanged(osTipsDlg);
}

void TAssistantBalloon::setGuideDlgOptions(const TGuideDlgOptions &options)
{
    m_guideDlgOptions = options;
    optionsChanged(osGuideDlg);
}

void TAssistantBalloon::setHintDlgOptions(const THintDlgOptions &options)
{
    m_hintDlgOptions = options;
    optionsChanged(osHintDlg);
}

// General options change fonts and sizes, so the derived values and the current kind's buttons are
// renewed before the layout. The other option sets just ask for a layout, and only if they belong
// to the current kind. While the balloon is hidden, layoutUpdate(false) does nothing.
void TAssistantBalloon::optionsChanged(int which)
{
    if (m_destroying)
        return;
    if (which == osOptions) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, ColorFromBGR(m_options.Color));
        pal.setColor(QPalette::WindowText, Qt::black);
        setPalette(pal);
        setFont(m_options.Font);
        m_lineHeight = QFontMetrics(m_options.Font).height();
        m_btnHeight = std::max(m_lineHeight + 10, m_options.Metrics.MinButtonHeight);
        QFont bold = m_options.Font;
        bold.setBold(true);
        m_title->setFont(bold);
        m_msg->setFont(m_options.Font);
        m_buttonSpace = m_options.Office2000Look ? m_options.Metrics.MaxButtonSpacing / 2
                                                 : m_options.Metrics.MaxButtonSpacing;
        if (m_kind == bkMessage)
            rebuildMsgButtons(false, mbOK);
        else if (m_kind == bkTips)
            rebuildTipsButtons();
        else if (m_kind == bkGuide)
            rebuildGuideButtons();
        else if (m_kind == bkHint)
            rebuildHintButtons();
        else if (m_kind == bkQuery)
            rebuildQueryButtons();
        layoutUpdate(false);
        return;
    }
    const bool relevant = (which == osMsgDlg && (m_kind == bkMessage || m_kind == bkSpeak || m_kind == bkThink))
                          || (which == osTipsDlg && m_kind == bkTips)
                          || (which == osGuideDlg && m_kind == bkGuide)
                          || (which == osHintDlg && m_kind == bkHint);
    if (relevant)
        layoutUpdate(false);
}

// The kinds share one panel, so its children are hidden before the switch. The kind must be stored
// before layoutUpdate, which chooses the layout by it.
void TAssistantBalloon::setBalloonKind(TBalloonKind kind)
{
    if (kind == m_kind)
        return;
    for (QWidget *w : m_clientPanel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->hide();
    for (QWidget *w : m_topicsPanel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->hide();
    m_kind = kind;
    freeButtons(kind);
    layoutUpdate(false);
}

// force lays out a balloon that is still hidden, as ShowMessage needs. Positioning can wait in
// that case, because setBalloonVisible calls Reposition when it opens.
void TAssistantBalloon::layoutUpdate(bool force)
{
    if (!force && !m_visible)
        return;
    switch (m_kind) {
    case bkTips: tipsLayout(); break;
    case bkHint: hintLayout(); break;
    case bkGuide: guideLayout(); break;
    case bkQuery: queryLayout(); break;
    case bkMessage:
    case bkSpeak:
    case bkThink: messageLayout(); break;
    case bkCustom:
        // The caller's panel (a QFrame child of the balloon) gives the body its size.
        for (QObject *child : children()) {
            // Direct children alone are searched, so labels and dividers inside the client panel,
            // which are frames too, are not taken for the caller's panel.
            auto *panel = qobject_cast<QFrame *>(child);
            if (panel && panel != m_clientPanel) {
                m_clientPanel->resize(panel->size());
                break;
            }
        }
        break;
    case bkNone: break;
    }
    if (m_visible)
        Reposition();
}

bool TAssistantBalloon::rightToLeft() const
{
    return layoutDirection() == Qt::RightToLeft;
}

// Sets the fonts as well as the geometry, so that measuring and drawing agree when scaling
// replaces the point size with 12. Returns the height used.
int TAssistantBalloon::textBlock(int minWidth, int minContent)
{
    QFont font = m_options.Font;
    if (m_scaled)
        font.setPointSize(12);
    m_msg->setFont(font);
    QFont bold = font;
    bold.setBold(true);
    m_title->setFont(bold);
    const QPixmap iconPixmap = m_icon->pixmap();
    // The layout counts in logical pixels: a pixmap of 64 pixels at ratio 2 counts as 32.
    const QSize iconSize = iconPixmap.isNull() ? QSize() : iconPixmap.deviceIndependentSize().toSize();
    const BalloonTextBlock block = LayoutBalloonText(m_title->text(), m_msg->text(), font, iconSize, minWidth,
                                                     minContent, m_options.Metrics.ControlSpacing);
    m_icon->setVisible(!block.iconRect.isEmpty());
    if (!block.iconRect.isEmpty())
        m_icon->setGeometry(block.iconRect);
    m_title->setVisible(!block.titleRect.isEmpty());
    if (!block.titleRect.isEmpty())
        m_title->setGeometry(block.titleRect);
    m_msg->setVisible(!block.msgRect.isEmpty());
    if (!block.msgRect.isEmpty())
        m_msg->setGeometry(block.msgRect);
    m_clientPanel->resize(block.panelWidth, m_clientPanel->height());
    return block.y;
}

// Layouts are made left to right and then flipped, each child inside its parent: in a panel 200
// wide, a child at 10 with width 50 moves to 140. Run it once, after the panel has its final
// width, since a second run flips everything back.
void TAssistantBalloon::mirrorPanel(QWidget *panel)
{
    if (!rightToLeft())
        return;
    for (QWidget *w : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        w->move(panel->width() - w->x() - w->width(), w->y());
        mirrorPanel(w);
    }
}

void TAssistantBalloon::messageLayout()
{
    if (m_kind == bkMessage) {
        messageKindLayout();
        return;
    }
    const int y = textBlock(m_options.Metrics.MinMsgDlgWidth, 0);
    m_clientPanel->resize(m_clientPanel->width(), y);
    mirrorPanel(m_clientPanel);
}

// The anchor's own screen matters just with several screens and automatic positioning; otherwise
// the area spans the whole virtual desktop. 800 by 600 serves when there is no screen.
QRect TAssistantBalloon::screenArea() const
{
    QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return QRect(0, 0, 800, 600);
    if (!m_absolutePositioning && m_anchor && QGuiApplication::screens().size() > 1) {
        QScreen *screen = m_anchor->screen();
        if (screen)
            return screen->availableGeometry();
    }
    return primary->virtualGeometry();
}

void TAssistantBalloon::Reposition()
{
    const TBalloonMetrics &m = m_options.Metrics;
    m_scrBounds = screenArea();
    if (m_anchor)
        m_refBounds = QRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    m_extraSize = m_shape == bsThinkShape ? m.ThoughtLength : m.ArrowLength;
    if (m_kind == bkCustom) {
        for (QObject *child : children()) {
            auto *panel = qobject_cast<QFrame *>(child);
            if (panel && panel != m_clientPanel) {
                m_clientPanel->resize(panel->size());
                break;
            }
        }
    }
    // The body is half a RoundCorner larger than the panel, which sits a quarter in from each
    // side: 20 makes the body 10 larger and the margin 5.
    m_clientSize = QSize(m_clientPanel->width() + m.RoundCorner / 2, m_clientPanel->height() + m.RoundCorner / 2);
    // Chosen anew on each call, so the balloon can change sides when its anchor moves. Absolute
    // positioning keeps the side already set.
    if (!m_absolutePositioning)
        m_balloonPos = AutoPosition(m_anchor && m_anchor->isVisible(), m_refBounds, m_scrBounds, m_clientSize,
                                    m_extraSize, m_kind == bkTips, rightToLeft());
    m_clientOrg = ClientOrg(m_balloonPos, m_extraSize);
    m_clientPanel->move(m_clientOrg + QPoint(m.RoundCorner / 4, m.RoundCorner / 4));
    if (m_kind == bkCustom) {
        for (QObject *child : children()) {
            auto *panel = qobject_cast<QFrame *>(child);
            if (panel && panel != m_clientPanel) {
                panel->setGeometry(m_clientPanel->geometry());
                panel->raise();
                break;
            }
        }
    }
    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(800, 600);
    setGeometry(WindowRect(m_balloonPos, m_refBounds, m_scrBounds, screen, m_clientSize, m_extraSize,
                           m.BalloonOffset));
    // While m_animating is set, animateTick controls the mask, so the outline is left alone. An
    // internally hidden balloon is shaped now because it reopens without animation.
    if (m_internalHide || (m_visible && !m_animating)) {
        applyShape();
        if (m_visible)
            update();
    }
}

void TAssistantBalloon::applyShape()
{
    const TBalloonMetrics &m = m_options.Metrics;
    const QRect window = geometry();
    int offset, half;
    if (m_shape == bsSpeakShape) {
        offset = SpeechOffset(m_balloonPos, m_refBounds, m_scrBounds, window, m);
        half = 0;
    } else {
        offset = ThoughtOffset(m_balloonPos, m_refBounds, m_scrBounds, window.size(), m);
        half = IsAboveOrBelow(m_balloonPos) ? m_clientPanel->width() / 2 : m_clientPanel->height() / 2;
    }
    m_relativeOffset = offset;
    m_outline = BalloonGeometry::Outline(m_balloonPos, m_shape, window.size(), m_clientOrg, m_clientSize, offset,
                                         half, m);
    setMask(BalloonGeometry::OutlineRegion(m_outline));
}

void TAssistantBalloon::setVisible(bool visible)
{
    // Keeps the balloon's own flag in step when the window is shown or hidden directly.
    QWidget::setVisible(visible);
    if (!visible)
        m_visible = false;
}

void TAssistantBalloon::setBalloonVisible(bool visible)
{
    if (visible == m_visible)
        return;
    // Widgets may be touched on the GUI thread only. The call is queued, so m_visible has not
    // changed yet when the calling thread goes on.
    if (!onGuiThread()) {
        QMetaObject::invokeMethod(this, [this, visible] { setBalloonVisible(visible); }, Qt::QueuedConnection);
        return;
    }
    m_visible = visible;
    if (!visible) {
        QWidget::setVisible(false);
        return;
    }
    const bool quiet = m_noActivate && !m_modal;
    Qt::WindowFlags flags = Qt::FramelessWindowHint;
    flags |= quiet ? (Qt::ToolTip | Qt::WindowDoesNotAcceptFocus) : Qt::Tool;
    if (!m_anchor)
        flags |= Qt::WindowStaysOnTopHint;
    // setWindowFlags hides a shown widget and can recreate its window, so it is called just for a
    // real change while off screen.
    if (windowFlags() != flags && !isVisible())
        setWindowFlags(flags);
    setAttribute(Qt::WA_ShowWithoutActivating, quiet);
    Reposition();
    if (m_internalHide) {
        m_internalHide = false;
    } else {
        m_animating = true;
        // Leaves one pixel until the first animation step, so the full window does not flash up
        // beforehand.
        setMask(QRegion(QRect(0, 0, 1, 1)));
        m_animateTimer.start();
    }
    if (m_noActivate && !m_modal)
        watchClicks(this);
    // Has to come before the transient parent is set, because windowHandle is null until the
    // native window exists.
    QWidget::setVisible(true);
    // In front of the anchor's window rather than in front of every window.
    if (m_anchor && windowHandle() && m_anchor->window()->windowHandle())
        windowHandle()->setTransientParent(m_anchor->window()->windowHandle());
    if (!quiet) {
        raise();
        activateWindow();
    }
}

void TAssistantBalloon::watchClicks(QWidget *w)
{
    for (QWidget *child : w->findChildren<QWidget *>())
        child->installEventFilter(this);
}

// Shows four growing one-pixel frames around the panel's centre by changing the mask; the last one
// of a panel 200 wide is 160 wide. paintEvent fills them with the border colour while m_animating
// is set, and repaint draws each step at once where update would merge them.
void TAssistantBalloon::animateTick()
{
    if (!m_visible)
        return;
    const int pw = m_clientPanel->width(), ph = m_clientPanel->height();
    for (int i = 1; i <= 4; ++i) {
        QRect r(pw / 2, ph / 2, 0, 0);
        r.adjust(-pw * i / 10, -ph * i / 10, pw * i / 10, ph * i / 10);
        r.translate(m_clientOrg);
        setMask(QRegion(r).subtracted(QRegion(r.adjusted(1, 1, -1, -1))));
        repaint();
    }
    m_animating = false;
    applyShape();
    m_clientPanel->show();
    update();
    if (m_focusedControl)
        m_focusedControl->setFocus();
    // The time counts from the end of the animation; 0 leaves the balloon open until something
    // else closes it.
    if (m_autoHideDelay > 0)
        m_hideTimer.start(m_autoHideDelay);
    if (OnBalloonShow)
        OnBalloonShow(this);
}

void TAssistantBalloon::hideTick()
{
    m_internalHide = false;
    close();
}

// Spontaneous hides come from the window system and change nothing here. An internal hide keeps
// the delay, the origin and the panel's state for reopening and notes the focus widget. A real one
// calls OnBalloonHide and then resets them.
void TAssistantBalloon::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    m_visible = false;
    m_hideTimer.stop();
    m_animateTimer.stop();
    m_animating = false;
    if (m_internalHide) {
        m_focusedControl = focusWidget();
        return;
    }
    if (OnBalloonHide)
        OnBalloonHide(this);
    m_autoHideDelay = 0;
    m_clientOrg = QPoint(0, 0);
    m_focusedControl = nullptr;
    m_clientPanel->hide();
}

// Takes the balloon off the screen without ending it. Switching off reopens it if the client panel
// is still marked as shown, and m_internalHide is cleared last, because setBalloonVisible skips
// the animation by it.
void TAssistantBalloon::setInternalHide(bool on)
{
    if (on) {
        m_internalHide = true;
        setBalloonVisible(false);
        return;
    }
    if (m_internalHide && !m_clientPanel->isHidden())
        setBalloonVisible(true);
    m_internalHide = false;
}

void TAssistantBalloon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_animating) {
        painter.fillRect(rect(), ColorFromBGR(m_options.BorderColor));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(rect(), ColorFromBGR(m_options.Color));
    if (!m_clientPanel->isHidden() && !m_outline.isEmpty()) {
        // The border is the mask's own edge, so no side of it is cut off.
        const QRegion border = BalloonGeometry::BorderRegion(BalloonGeometry::OutlineRegion(m_outline));
        for (const QRect &r : border)
            painter.fillRect(r, ColorFromBGR(m_options.BorderColor));
    }
}

void TAssistantBalloon::ShowMessage(const QString &msg, int timeout, TBalloonShape shape)
{
    // Closed first, because hideEvent sets m_autoHideDelay to 0 and would wipe out the new timeout
    // if it came later.
    setBalloonVisible(false);
    setBalloonKind(shape == bsThinkShape ? bkThink : bkSpeak);
    m_shape = shape;
    m_autoHideDelay = timeout;
    m_title->clear();
    m_msg->setText(msg);
    m_icon->clear();
    m_msgButtons = 0;
    freeButtons(bkNone);
    m_helpContext = 0;
    layoutUpdate(true);
    ShowNoActivate();
}

void TAssistantBalloon::Show()
{
    m_noActivate = false;
    // While internally hidden, showing the panel just marks the balloon for reopening by
    // setInternalHide(false).
    if (m_internalHide) {
        m_clientPanel->show();
        return;
    }
    setBalloonVisible(true);
}

void TAssistantBalloon::ShowNoActivate()
{
    m_noActivate = true;
    if (m_internalHide) {
        m_clientPanel->show();
        return;
    }
    setBalloonVisible(true);
}

int TAssistantBalloon::ShowModal()
{
    if (m_internalHide) {
        m_clientPanel->show();
        return m_modalResult;
    }
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    QPointer<QWidget> previousActive = QApplication::activeWindow();
    QPointer<QWidget> previousFocus = QApplication::focusWidget();
    // Replaces a busy cursor while the balloon waits for the user. It needs the matching restore
    // below, so no return may come in between.
    QApplication::setOverrideCursor(Qt::ArrowCursor);

    m_noActivate = false;
    m_modal = true;
    // Cleared before showing: a button pressed while the balloon still opens must count.
    m_modalResult = 0;
    setWindowModality(Qt::ApplicationModal);
    setBalloonVisible(true);
    // The opening runs on a timer, so events are handled here until the panel is shown and can
    // take the focus.
    while (m_animating && m_visible)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    activateWindow();
    if (m_focusTarget)
        m_focusTarget->setFocus();
    QEventLoop loop;
    // Runs after each round of events. A hidden balloon or a closing application counts as cancel,
    // even if a button had set a result; otherwise a set result closes the balloon.
    auto settle = [this] {
        if (!m_visible)
            m_modalResult = mrCancel;
        else if (QCoreApplication::closingDown())
            m_modalResult = mrCancel;
        else if (m_modalResult != 0)
            modalCloseStep();
    };
    // Checked before waiting, since a button or a close during the animation may already have
    // ended the matter.
    settle();
    while (m_modalResult == 0) {
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        settle();
    }

    setBalloonVisible(false);
    setWindowModality(Qt::NonModal);
    m_modal = false;
    QApplication::restoreOverrideCursor();
    if (previousActive)
        previousActive->activateWindow();
    if (previousFocus)
        previousFocus->setFocus();
    return m_modalResult;
}

// A close event can be refused. The result then becomes mrCancel, and ShowModal still ends and
// hides the balloon itself.
void TAssistantBalloon::modalCloseStep()
{
    if (!close())
        m_modalResult = mrCancel;
}

// Changing the corner needs a new shape from Reposition, which would choose a side by itself;
// absolute positioning is switched on for that one call to keep the wanted corner. The move comes
// last, as it needs the new size and tail offset.
void TAssistantBalloon::MoveTo(const QPoint &pos)
{
    if (!m_absolutePositioning) {
        const TBalloonPos wanted = rightToLeft() ? bpTopLeft : bpTopRight;
        if (wanted != m_balloonPos) {
            m_balloonPos = wanted;
            m_absolutePositioning = true;
            Reposition();
            m_absolutePositioning = false;
        }
    }
    move(MoveToOrigin(m_balloonPos, pos, size(), m_relativeOffset));
}

void TAssistantBalloon::BringToFront()
{
    if (m_visible)
        raise();
}

// The window is watched besides the anchor, because moving the whole window sends the anchor no
// move event. The window is looked up here once, so an anchor that later changes windows has to be
// set again.
void TAssistantBalloon::setAnchor(QWidget *anchor)
{
    if (anchor == m_anchor)
        return;
    if (m_anchor)
        m_anchor->removeEventFilter(this);
    if (m_anchorWindow)
        m_anchorWindow->removeEventFilter(this);
    m_anchor = anchor;
    m_anchorWindow = anchor ? anchor->window() : nullptr;
    if (anchor) {
        anchor->installEventFilter(this);
        connect(anchor, &QObject::destroyed, this, &TAssistantBalloon::anchorGone, Qt::UniqueConnection);
        if (m_anchorWindow != anchor) {
            m_anchorWindow->installEventFilter(this);
            connect(m_anchorWindow, &QObject::destroyed, this, &TAssistantBalloon::anchorGone,
                    Qt::UniqueConnection);
        }
    }
    if (!m_destroying)
        Reposition();
}

// Runs when the anchor or its window is hidden or destroyed. For a modal balloon ShowModal then
// returns mrCancel, whether the close went through or was refused.
void TAssistantBalloon::anchorGone()
{
    if (!m_visible)
        return;
    if (m_modal)
        modalCloseStep();
    else
        setBalloonVisible(false);
}

// isVisibleTo asks whether a control would show along with the panel, so the answer holds while
// the panel itself is hidden.
bool TAssistantBalloon::hasKeyboardControls() const
{
    for (QWidget *w : m_clientPanel->findChildren<QWidget *>())
        if (w->isVisibleTo(m_clientPanel) && w->focusPolicy() != Qt::NoFocus && w->isEnabled()
            && w != m_title && w != m_msg)
            return true;
    return false;
}

bool TAssistantBalloon::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_anchor || watched == m_anchorWindow) {
        switch (event->type()) {
        case QEvent::Hide:
            anchorGone();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // Moves of the anchor inside its window are ignored; the balloon follows the window's
            // own moves and resizes.
            if (m_visible && watched == m_anchorWindow)
                Reposition();
            break;
        default:
            break;
        }
        return false;
    }
    if (watched == m_inputBox && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter in a query counts as OK: ShowModal finds the result after this event and
            // closes the balloon.
            if (m_kind == bkQuery)
                m_modalResult = mrOk;
            else if (m_kind == bkGuide)
                guideSearch();
            return true;   // the box takes no line breaks
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || w->window() != this)
            return false;
        if (m_noActivate && !m_modal) {
            // A quiet balloon is never activated and eats the click; one click closes it.
            if (!focusWidget())
                close();
            return true;
        }
        // In an activated balloon a click on the bare panel, text or icon closes it, while other
        // controls get their clicks as usual.
        if (watched == m_clientPanel || watched == m_title || watched == m_msg || watched == m_icon) {
            close();
            return true;
        }
    }
    return false;
}

// Gets clicks on the balloon outside the panel, such as its edge. As in the filter, a quiet
// balloon with a focused child stays open.
void TAssistantBalloon::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (m_noActivate && !m_modal && focusWidget())
        return;
    close();
}

// The panel is hidden while the controls change sides, and shown again only if it was shown before
// and the balloon is visible or internally hidden.
bool TAssistantBalloon::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange) {
        const bool wasShown = !m_clientPanel->isHidden();
        m_clientPanel->hide();
        layoutUpdate(false);
        if (m_visible)
            update();
        if ((m_visible || m_internalHide) && wasShown)
            m_clientPanel->show();
    }
    return QWidget::event(event);
}

// DialogKey has the first say. Escape closes the balloon except for a message with buttons; accept
// follows the base class because that one ignores the event.
void TAssistantBalloon::keyPressEvent(QKeyEvent *event)
{
    if (TkvButton::DialogKey(this, event))
        return;
    QWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape && !(m_kind == bkMessage && m_msgButtons != 0)) {
        close();
        event->accept();
    }
}

// Auto-repeat sends releases while the key is still held; these are skipped, so the balloon goes
// when the key is let go.
void TAssistantBalloon::keyReleaseEvent(QKeyEvent *event)
{
    // Any key dismisses a balloon that only shows text; one with buttons or an input box keeps
    // the keyboard for them.
    if (!event->isAutoRepeat() && !hasKeyboardControls() && isActiveWindow())
        hide();
    QWidget::keyReleaseEvent(event);
}

// ---- shared message balloon --------------------------------------------------------------------

TAssistantBalloon *SharedBalloon()
{
    return g_sharedBalloon;
}

void ShowBalloonAt(QWidget *control, const QString &msg, TBalloonPos pos, bool scaled)
{
    if (!onGuiThread()) {
        // A null guard has two meanings: no control was given, which is allowed and shows an
        // unanchored balloon, or the control has been destroyed since. This tells them apart.
        const bool hadControl = control != nullptr;
        QPointer<QWidget> guarded(control);
        QMetaObject::invokeMethod(qApp, [guarded, hadControl, msg, pos, scaled] {
            if (hadControl && !guarded)
                return;   // the control went away before the GUI thread got to it
            ShowBalloonAt(guarded, msg, pos, scaled);
        }, Qt::QueuedConnection);
        return;
    }
    static bool cleanupRegistered = false;
    if (!cleanupRegistered) {
        // Runs while the application object is being destroyed, as widgets must not outlive it.
        // Deleting a null pointer does nothing, so a balloon already gone is fine.
        qAddPostRoutine([] { delete g_sharedBalloon.data(); });
        cleanupRegistered = true;
    }
    if (g_sharedBalloon) {
        if (g_sharedBalloon->Visible())
            g_sharedBalloon->close();
        delete g_sharedBalloon.data();
    }
    auto *balloon = new TAssistantBalloon();
    g_sharedBalloon = balloon;
    balloon->setBalloonPos(pos);
    balloon->setAnchor(control);
    balloon->setScaled(scaled);
    // Set a second time because setAnchor repositions the balloon and may choose another side;
    // absolute positioning then holds this one.
    balloon->setBalloonPos(pos);
    balloon->setAbsolutePositioning(true);
    balloon->ShowMessage(msg, 8000, bsSpeakShape);
}

void HideBalloon()
{
    if (!onGuiThread()) {
        QMetaObject::invokeMethod(qApp, [] { HideBalloon(); }, Qt::QueuedConnection);
        return;
    }
    TAssistantBalloon *balloon = g_sharedBalloon;
    if (!balloon)
        return;
    balloon->setAnchor(nullptr);
    balloon->hide();
    balloon->close();
    // Cleared before the deletion, so SharedBalloon does not hand out a balloon under destruction.
    g_sharedBalloon = nullptr;
    delete balloon;
}
