// The dialog kinds of the balloon window: message with buttons, tips, guide, hint, query, custom.
#include "common/klaCoreMsb.h"

#include "common/klaCoreMsd.h"
#include "common/klaHelpTopic.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>

using namespace BalloonGeometry;

namespace {

// Indexed by bit position: entry i here and in kMsgResults belongs to the flag 1u << i of the
// button set, so both tables must keep the same order and length.
const char *const kMsgCaptions[12] = {"&Yes", "&No", "&OK", "Cancel", "&Abort", "&Retry", "&Ignore",
                                      "All", "No To All", "Yes To All", "&Help", "Close"};
// The message set's Close button answers as a close.
const int kMsgResults[12] = {mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrAll,
                             mrNoToAll, mrYesToAll, mrNone, mrClose};
// Position of the help button in both tables. Its result there is mrNone, because its click opens
// a help topic instead of answering the message.
const int kHelpIndex = 10;
// Indexed by the TTipsDlgBtn values, which are also the bit numbers in VisibleButtons.
const char *const kTipsCaptions[3] = {"Close", "&Next", "&Back"};
// Indexed by TGuideDlgBtn. The last two captions belong to the paging buttons, which live on the
// topics panel rather than in the button rows.
const char *const kGuideCaptions[6] = {"Close", "&Options", "&Tips", "&Search", "See previous...", "See more..."};
const char *const kHintCaptions[3] = {"&OK", "See previous...", "See more..."};
const char *const kQueryCaptions[2] = {"&OK", "Cancel"};

// Turns a single-bit flag into its table index by counting shifts down to 1: 8 becomes 4, 2, 1 and
// gives 3. Zero gives 0, the same as the first flag, so callers test that the flag is in the set
// before they index with it.
int bitOf(TMsgDlgBtn b)
{
    int i = 0;
    for (unsigned v = b; v > 1; v >>= 1)
        ++i;
    return i;
}

// Gives the caption as it appears on screen, for measuring and naming. A doubled ampersand stands
// for a literal one, so it is parked as \x01 while the single accelerator marks are removed: "R&&D
// &Now" becomes "R&D Now".
QString plain(const QString &caption)
{
    QString text = caption;
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// Basis for the height limit of the guide and hint kinds, which use three fifths of it. With no
// primary screen the fallback of 600 gives a limit of 360.
int screenHeight()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->size().height() : 600;
}

} // namespace

// The slot is taken by reference and filled only when empty, so a rebuild reuses the widget
// together with its signal connections. Colour, font, caption and flags are applied again on each
// call. Since that clears Cancel and Default, callers must set those two after this call, not
// before.
TkvButton *TAssistantBalloon::makeButton(TkvButton *&slot, const QString &caption, int tag, QWidget *parent)
{
    if (!slot) {
        slot = new TkvButton(parent);
        // Named once, at creation, from the visible caption without dots and spaces: "No To All"
        // gives "NoToAllBtn".
        slot->setObjectName(plain(caption).remove(QLatin1Char('.')).remove(QLatin1Char(' ')) + QStringLiteral("Btn"));
    }
    slot->setCaption(caption);
    slot->setProperty("Tag", tag);
    slot->setColor(ColorFromBGR(m_options.Color));
    slot->setFont(m_options.Font);
    // Only the height is settled here; the width depends on the whole row, so the callers resize
    // again.
    slot->resize(slot->width(), m_btnHeight);
    slot->setCancel(false);
    slot->setDefault(false);
    return slot;
}

// One width for a whole row: the widest caption plus padding, but at least MinButtonWidth, which
// is also the answer for an empty list. Each caption is measured in both the normal and the hover
// font, so it fits in whichever is wider.
int TAssistantBalloon::buttonWidth(const QStringList &captions) const
{
    int width = m_options.Metrics.MinButtonWidth;
    const QFontMetrics hover(m_options.HoverFont), normal(m_options.Font);
    for (const QString &caption : captions) {
        const QString text = plain(caption);
        width = std::max({width, hover.horizontalAdvance(text) + m_buttonSpace,
                          normal.horizontalAdvance(text) + m_buttonSpace});
    }
    return width;
}

// Deletes the buttons of the kinds other than the one kept. A kind without buttons of its own,
// such as bkCustom, matches no test and so clears them all.
void TAssistantBalloon::freeButtons(TBalloonKind keep)
{
    auto freeAll = [](auto &buttons) {
        for (auto &b : buttons) {
            delete b;
            // A null slot is how makeButton and the layouts recognise a missing button, so
            // deleting without this reset would leave them using a dead widget.
            b = nullptr;
        }
    };
    if (keep != bkMessage)
        freeAll(m_msgBtn);
    if (keep != bkTips)
        freeAll(m_tipsBtn);
    if (keep != bkGuide) {
        freeAll(m_guideBtn);
        qDeleteAll(m_gTopicBtns);
        m_gTopicBtns.clear();
    }
    if (keep != bkHint) {
        freeAll(m_hintBtn);
        qDeleteAll(m_hTopicBtns);
        m_hTopicBtns.clear();
    }
    if (keep != bkQuery)
        freeAll(m_queryBtn);
}

// ---- message dialog ----------------------------------------------------------------------------

void TAssistantBalloon::rebuildMsgButtons(bool withDefault, TMsgDlgBtn defButton)
{
    // Works in two passes. The first drops buttons no longer in the set and collects the captions
    // of the rest; the second creates or refreshes them. The split is needed because the shared
    // width is known only after all captions have been measured.
    QStringList captions;
    for (int i = 0; i < 12; ++i) {
        if (!(m_msgButtons & (1u << i))) {
            delete m_msgBtn[i];
            m_msgBtn[i] = nullptr;
        } else {
            captions << QString::fromLatin1(kMsgCaptions[i]);
        }
    }
    m_msgBtnWidth = buttonWidth(captions);
    m_msgBtnCount = 0;
    for (int i = 0; i < 12; ++i) {
        if (!(m_msgButtons & (1u << i)))
            continue;
        // Must be read before makeButton fills the slot. It limits the connection to newly created
        // buttons; connecting on every rebuild would open the help topic several times per click.
        const bool fresh = !m_msgBtn[i];
        TkvButton *b = makeButton(m_msgBtn[i], QString::fromLatin1(kMsgCaptions[i]), i, m_clientPanel);
        b->resize(m_msgBtnWidth, m_btnHeight);
        b->setModalResult(kMsgResults[i]);
        if (i == kHelpIndex) {
            // Context 0 means there is no topic, so Help stays visible but disabled. The handler
            // reads m_helpContext at click time, so a reused button opens the topic of the current
            // message.
            b->setEnabled(m_helpContext != 0);
            if (fresh)
                connect(b, &TkvButton::clicked, this, [this] { ShowHelpTopic(QString::number(m_helpContext)); });
        }
        ++m_msgBtnCount;
    }
    // Picks the cancel button in the order Cancel, No, OK. For Yes and No it is No, index 1; a set
    // with none of the three yields -1 and gets no cancel button.
    const int cancel = (m_msgButtons & mbCancel) ? bitOf(mbCancel) : (m_msgButtons & mbNo) ? bitOf(mbNo)
                       : (m_msgButtons & mbOK) ? bitOf(mbOK) : -1;
    if (cancel >= 0)
        m_msgBtn[cancel]->setCancel(true);
    m_focusTarget = nullptr;
    // A default button outside the set is ignored, and the first of OK, Yes and Retry that is
    // present takes the focus. Asking for OK in a Yes and No set therefore focuses Yes, while a
    // set of Abort and Ignore leaves the target null.
    if (withDefault && (m_msgButtons & defButton))
        m_focusTarget = m_msgBtn[bitOf(defButton)];
    else {
        for (TMsgDlgBtn b : {mbOK, mbYes, mbRetry}) {
            if (m_msgButtons & b) {
                m_focusTarget = m_msgBtn[bitOf(b)];
                break;
            }
        }
    }
    // Without withDefault the focus target is still chosen, but no button is marked as default.
    if (m_focusTarget && withDefault)
        m_focusTarget->setDefault(true);
}

void TAssistantBalloon::messageKindLayout()
{
    // Needs the count and width left by rebuildMsgButtons. From here y is the running lower edge:
    // text, check box, divider and button row each start at y and push it down, and its final
    // value becomes the panel height.
    const int cs = m_options.Metrics.ControlSpacing;
    const TCheckBoxOptions &cb = m_msgDlgOptions.CheckBox;
    int cw = 0;
    if (cb.Visible) {
        m_checkBox->setText(cb.Caption);
        m_checkBox->setToolTip(cb.Hint);
        m_checkBox->setTristate(cb.AllowGrayed);
        m_checkBox->setCheckState(cb.State);
        m_checkBox->setEnabled(cb.Enabled);
        // The 20 extra pixels leave room for the box beside its caption.
        cw = QFontMetrics(m_checkBox->font()).horizontalAdvance(plain(cb.Caption)) + 20;
    }
    m_checkBox->setVisible(cb.Visible);
    // n buttons have n - 1 gaps: three of 80 with a spacing of 8 take 88 * 3 - 8 = 256. Without
    // buttons the formula would give a negative width, hence the explicit 0.
    const int bw = m_msgBtnCount > 0 ? (m_msgBtnWidth + cs) * m_msgBtnCount - cs : 0;
    int y = textBlock(m_options.Metrics.MinMsgDlgWidth, std::max(bw, cw));
    const int pnw = m_clientPanel->width();
    if (cb.Visible) {
        m_checkBox->setGeometry(cs, y + cs, cw, m_checkBox->sizeHint().height());
        y += m_checkBox->height() + 2 * cs;
    }
    m_dividerBottom->setVisible(m_msgBtnCount > 0);
    if (m_msgBtnCount > 0) {
        m_dividerBottom->setGeometry(cs, y, pnw - 2 * cs, 1);
        y += 1 + cs;
        // Centres the row: 256 pixels of buttons in a panel of 300 start at x = 22. Empty slots
        // are skipped below without leaving a gap, since x advances only for existing buttons.
        int x = (pnw - bw) / 2;
        for (TkvButton *b : m_msgBtn) {
            if (!b)
                continue;
            b->move(x, y);
            b->show();
            x += m_msgBtnWidth + cs;
        }
        y += m_btnHeight + cs;
    }
    m_clientPanel->resize(pnw, y);
    // Comes last because it needs the final panel width and the final child positions, which are
    // all computed left to right above.
    mirrorPanel(m_clientPanel);
}

// Fills the widgets, rebuilds the buttons, lays out and then shows. With buttons it blocks and
// returns the modal result; with an empty set it shows the balloon without activating it and
// returns 0 at once. Here msg is the body text and msg2 the title.
int TAssistantBalloon::ShowMsgDlg(const QString &msg, const QString &msg2, TMsgDlgType type, TMsgDlgButtons buttons,
                                  int helpCtx, TMsgDlgBtn defButton)
{
    // Hidden before anything changes, so the user does not see the old balloon take on the new
    // content piece by piece.
    setBalloonVisible(false);
    setBalloonKind(bkMessage);
    m_shape = bsSpeakShape;
    m_helpContext = helpCtx;
    m_title->setText(msg2);
    m_msg->setText(msg);
    m_msgType = type;
    m_msgButtons = buttons;
    const int px = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    switch (type) {
    case mtWarning: m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(px, px)); break;
    case mtError: m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(px, px)); break;
    case mtInformation:
        m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(px, px));
        break;
    case mtConfirmation:
        m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(px, px));
        break;
    case mtCustom: m_icon->setPixmap(m_msgDlgOptions.CustomIcon); break;
    }
    // Before the layout, which places the row from the button count and width computed here.
    rebuildMsgButtons(true, defButton);
    layoutUpdate(true);
    // A message without buttons offers no answer to wait for, so it is not run modally.
    if (buttons != 0)
        return ShowModal();
    ShowNoActivate();
    return 0;
}

// ---- tips --------------------------------------------------------------------------------------

void TAssistantBalloon::rebuildTipsButtons()
{
    // Same two passes as for the message buttons: drop and measure first, then create with the
    // common width.
    QStringList captions;
    for (int i = 0; i < 3; ++i) {
        if (m_tipsDlgOptions.VisibleButtons & (1u << i))
            captions << QString::fromLatin1(kTipsCaptions[i]);
        else {
            delete m_tipsBtn[i];
            m_tipsBtn[i] = nullptr;
        }
    }
    m_tipsBtnWidth = buttonWidth(captions);
    m_tipsBtnCount = 0;
    for (int i = 0; i < 3; ++i) {
        if (!(m_tipsDlgOptions.VisibleButtons & (1u << i)))
            continue;
        const bool fresh = !m_tipsBtn[i];
        TkvButton *b = makeButton(m_tipsBtn[i], QString::fromLatin1(kTipsCaptions[i]), i, m_clientPanel);
        b->resize(m_tipsBtnWidth, m_btnHeight);
        ++m_tipsBtnCount;
        // A reused button keeps its click handler, so only a new one is connected below.
        if (!fresh)
            continue;
        if (i == tbClose) {
            b->setCancel(true);
            connect(b, &TkvButton::clicked, this, [this] { close(); });
        } else {
            // Captured by value, so one handler body serves both directions: Next moves by 1, Back
            // by -1.
            const int step = i == tbNext ? 1 : -1;
            connect(b, &TkvButton::clicked, this, [this, step] {
                TTipsDlgOptions &o = m_tipsDlgOptions;
                const int index = TTipsDlgOptions::ClampTipIndex(o.TipIndex + step, o.Tips.size());
                // At either end of the list clamping returns the current index. Leaving here
                // avoids a needless layout and a tip change callback for a tip that did not
                // change.
                if (index == o.TipIndex)
                    return;
                o.TipIndex = index;
                // The new tip may wrap to a different number of lines, so the balloon is laid out
                // again rather than just given new text.
                layoutUpdate(false);
            });
        }
    }
    // Next is preferred so that tips can be stepped through from the keyboard; Close is the
    // fallback, and with neither the target is null.
    m_focusTarget = m_tipsBtn[tbNext] ? m_tipsBtn[tbNext] : m_tipsBtn[tbClose];
}

void TAssistantBalloon::showTip()
{
    const TTipsDlgOptions &o = m_tipsDlgOptions;
    // An index outside the list, including any index into an empty list, shows an empty tip
    // instead of reaching at(), which requires a valid index.
    const QString tip = o.TipIndex >= 0 && o.TipIndex < o.Tips.size() ? o.Tips.at(o.TipIndex) : QString();
    m_msg->setText(m_tipPadStr + tip);
    // Next goes off on the last tip: with five tips, index 4 fails 4 < 4. For an empty list the
    // bound is -1, so Next is off there as well.
    if (m_tipsBtn[tbNext])
        m_tipsBtn[tbNext]->setEnabled(o.TipIndex < o.Tips.size() - 1);
    if (m_tipsBtn[tbBack])
        m_tipsBtn[tbBack]->setEnabled(o.TipIndex > 0);
    for (TkvButton *b : m_tipsBtn)
        if (b)
            b->update();
    // tipsLayout comes through here on each pass, so the handler can also run when the index has
    // not changed. It runs before the text is measured.
    if (o.OnTipsTipChange)
        o.OnTipsTipChange(this);
}

void TAssistantBalloon::tipsLayout()
{
    // The icon sits in the top corner and the text flows around it: the first line is pushed aside
    // with leading spaces and later lines use the full width. The padding has to be built before
    // showTip, which puts it in front of the tip, and showTip has to run before the text is
    // measured.
    const int cs = m_options.Metrics.ControlSpacing;
    const QFontMetrics fm(m_options.Font);
    const QPixmap icon = m_tipsDlgOptions.Icon;
    // Logical size, so an icon for a high-density screen takes its intended space. Without an icon
    // the size is -1 by -1, which counts as empty and skips the padding.
    const QSize iconSize = icon.isNull() ? QSize() : icon.deviceIndependentSize().toSize();
    m_tipPadStr.clear();
    // The spaces have to cover the icon plus half a spacing. An icon of 32 with a spacing of 8
    // needs 36 pixels, so a space 4 pixels wide is added nine times.
    const int room = iconSize.width() + cs / 2;
    while (!iconSize.isEmpty() && fm.horizontalAdvance(m_tipPadStr + QLatin1Char(' ')) <= room)
        m_tipPadStr += QLatin1Char(' ');
    showTip();

    const int lh = fm.height();
    const int bw = m_tipsBtnCount > 0 ? (m_tipsBtnWidth + cs) * m_tipsBtnCount - cs : 0;
    const int width = std::max(m_options.Metrics.MinTipsDlgWidth - 2 * cs, bw);
    QRect r = fm.boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, m_msg->text());
    r = QRect(0, 0, std::max(r.width(), width), r.height());
    // A one-line tip gets an extra line of height: at 16 pixels per line, 16 becomes 32.
    if (r.height() < 2 * lh)
        r.setHeight(r.height() + lh);
    int iconTop;
    // An icon lower than a text line is centred on the first line: 10 pixels in a line of 16 start
    // 3 below the margin.
    if (!iconSize.isEmpty() && iconSize.height() < lh) {
        iconTop = (lh - iconSize.height()) / 2 + cs;
        r.moveTo(cs, cs);
    } else {
        iconTop = cs;
        r.moveTo(cs, cs + iconSize.height() + 1 - lh);
        if (r.y() < cs)
            r.moveTop(cs);
    }
    m_icon->setPixmap(icon);
    m_icon->setVisible(!iconSize.isEmpty());
    m_msg->setFont(m_options.Font);
    m_msg->setGeometry(r);
    m_msg->show();
    const int y = Bottom(r) + cs;
    if (!rightToLeft()) {
        m_icon->setGeometry(QRect(QPoint(cs, iconTop), iconSize));
        // Placed from the right edge towards the left, so the row reads Back, Next, Close. The
        // right-to-left branch builds the opposite order from the left edge itself, which is why
        // this layout, unlike the others here, makes no mirrorPanel call.
        int x = Right(r) - m_tipsBtnWidth;
        for (TTipsDlgBtn b : {tbClose, tbNext, tbBack}) {
            if (!m_tipsBtn[b])
                continue;
            m_tipsBtn[b]->move(x, y);
            m_tipsBtn[b]->show();
            x -= m_tipsBtnWidth + cs;
        }
    } else {
        m_icon->setGeometry(QRect(QPoint(Right(r) - iconSize.width(), iconTop), iconSize));
        int x = r.x();
        for (TTipsDlgBtn b : {tbClose, tbNext, tbBack}) {
            if (!m_tipsBtn[b])
                continue;
            m_tipsBtn[b]->move(x, y);
            m_tipsBtn[b]->show();
            x += m_tipsBtnWidth + cs;
        }
    }
    m_clientPanel->resize(m_msg->width() + 2 * cs, m_tipsBtnCount > 0 ? y + m_btnHeight + cs : y);
}

void TAssistantBalloon::ShowTipsDlg()
{
    // Tips have no title and are never modal here. The buttons must exist before the layout, which
    // reads their count and width and enables them.
    setBalloonVisible(false);
    setBalloonKind(bkTips);
    m_shape = bsSpeakShape;
    m_title->clear();
    m_title->hide();
    rebuildTipsButtons();
    layoutUpdate(true);
    Show();
}

// ---- topics of the guide and hint kinds --------------------------------------------------------

int TAssistantBalloon::topicsLayout(const TTopicsList &topics, int &top, QList<TkvButton *> &lines,
                                    TkvButton *prev, TkvButton *more, int y, int room)
{
    // Lays out one page of topics, starting at index top, and returns the y below the panel. With
    // no topics the panel is hidden and y comes back unchanged, so the caller's next row moves up.
    const int cs = m_options.Metrics.ControlSpacing;
    if (topics.isEmpty()) {
        m_topicsPanel->hide();
        return y;
    }
    // Taken before the panel is resized. Later pages use it to stay at least as tall as the page
    // before them.
    const int previousHeight = m_topicsPanel->height();
    const int width = m_clientPanel->width() - 2 * cs;
    m_topicsPanel->setGeometry(cs, y, width, previousHeight);
    // The list may have become shorter since top was set. The upper bound is valid because the
    // empty list has already returned.
    top = std::clamp(top, 0, int(topics.size()) - 1);
    int ty = 0;
    prev->setVisible(top > 0);
    if (top > 0) {
        prev->setGeometry(0, ty, width, m_btnHeight);
        ty += prev->height() + cs + 1;
    }
    int shown = 0;
    // The caller is recognised by the address of the list it passed, so the member itself must be
    // handed in; a copy would count as a hint.
    const bool guide = &lines == &m_gTopicBtns;
    for (int i = top; i < topics.size(); ++i) {
        const TTopicOptions &topic = topics.at(i);
        const bool header = topic.Styles & tsHeader;
        const int h = header ? qRound(m_btnHeight * 1.2) : m_btnHeight;
        // Stops while there is still room for the "See more..." button. With room 200, height 25
        // and spacing 8, the line at 132 ends at 157 and fits under 175, the one at 165 does not,
        // so five are shown. The first topic is placed whatever the room, so a page is never
        // empty.
        if (shown > 0 && ty + h >= room - m_btnHeight)
            break;
        // Line buttons are a pool used by position on the page and grow only when a page needs
        // more. The handler is connected once and reads Tag at click time, so a reused line
        // reports the topic it currently shows.
        if (shown >= lines.size()) {
            auto *line = new TkvButton(m_topicsPanel);
            line->setObjectName(QStringLiteral("TopicLine%1").arg(lines.size()));
            connect(line, &TkvButton::clicked, this,
                    [this, line, guide] { topicClicked(guide, line->property("Tag").toInt()); });
            lines.append(line);
        }
        TkvButton *line = lines.at(shown);
        QFont font = m_options.Font;
        font.setUnderline(topic.Styles & tsUnderline);
        font.setBold(topic.Styles & tsBold);
        font.setItalic(topic.Styles & tsItalic);
        line->setFont(font);
        line->setColor(ColorFromBGR(m_options.Color));
        line->setCaption(topic.Text);
        line->setProperty("Tag", i);
        // Headers are only captions: disabled, unfocusable and without the hand cursor, so they
        // can't be chosen as a topic.
        line->setEnabled(!header);
        line->setFocusPolicy(header ? Qt::NoFocus : Qt::StrongFocus);
        line->setCursor(header ? Qt::ArrowCursor : Qt::PointingHandCursor);
        line->setGeometry(0, ty, width, h);
        line->show();
        ty += h + cs;
        ++shown;
    }
    // Lines left over from a longer page are kept for reuse but hidden.
    for (int k = shown; k < lines.size(); ++k)
        lines.at(k)->hide();
    // On later pages the button keeps its former place. After a page of 198 pixels, with button
    // height 25 and spacing 8, it goes to 165 or lower even if the topics end sooner, so repeated
    // clicks hit the same spot.
    if (top + shown < topics.size()) {
        if (top > 0)
            ty = std::max(ty, previousHeight - m_btnHeight - cs);
        more->setGeometry(0, ty, width, m_btnHeight);
        more->show();
        ty += m_btnHeight + cs;
    } else {
        more->hide();
        if (top > 0)
            ty = std::max(ty, previousHeight);
    }
    m_topicsPanel->resize(width, ty);
    m_topicsPanel->show();
    // The Next handler advances by this count, so it must be the number of topics really placed.
    if (guide)
        m_visibleGTopics = shown;
    else
        m_visibleHTopics = shown;
    return m_topicsPanel->y() + ty;
}

void TAssistantBalloon::topicClicked(bool guide, int index)
{
    const TTopicsList &topics = guide ? m_guideDlgOptions.Topics : m_hintDlgOptions.Topics;
    // The line's Tag dates from the last layout, and the list may have been replaced since then.
    if (index < 0 || index >= topics.size())
        return;
    const TTopicOptions &topic = topics.at(index);
    // A topic with a negative ID is reported by its index in the list.
    const int id = topic.ID >= 0 ? topic.ID : index;
    // In a modal balloon the id becomes the result and no handler is called. Otherwise the topic's
    // own handler takes precedence over the general one of its kind, and exactly one of them runs.
    if (m_modal) {
        m_modalResult = id;
        return;
    }
    if (topic.OnSelect)
        topic.OnSelect(this, id);
    else if (guide && m_guideDlgOptions.OnGuideTopicClick)
        m_guideDlgOptions.OnGuideTopicClick(this, id);
    else if (!guide && m_hintDlgOptions.OnHintTopicClick)
        m_hintDlgOptions.OnHintTopicClick(this, id);
}

// ---- guide -------------------------------------------------------------------------------------

void TAssistantBalloon::rebuildGuideButtons()
{
    const TGuideDlgOptions &o = m_guideDlgOptions;
    const bool office = m_options.Office2000Look;
    // Search needs both its visibility bit and AcceptRequest. Of the other buttons the Office look
    // keeps only Options, while the classic look allows Close, Options and Tips.
    auto wanted = [&](TGuideDlgBtn b) {
        if (!(o.VisibleButtons & (1u << b)))
            return false;
        if (b == gbSearch)
            return o.AcceptRequest;
        return office ? b == gbOptions : (b == gbClose || b == gbOptions || b == gbTips);
    };
    QStringList captions;
    for (TGuideDlgBtn b : {gbClose, gbOptions, gbTips, gbSearch}) {
        if (!wanted(b)) {
            // In the classic look Search has a width of its own, so its caption must not widen the
            // common one.
            delete m_guideBtn[b];
            m_guideBtn[b] = nullptr;
        } else if (office || b != gbSearch) {
            captions << QString::fromLatin1(kGuideCaptions[b]);
        }
    }
    m_guideBtnWidth = buttonWidth(captions);
    m_guideBtnCount = 0;
    for (TGuideDlgBtn b : {gbClose, gbOptions, gbTips, gbSearch}) {
        if (!wanted(b))
            continue;
        const bool fresh = !m_guideBtn[b];
        TkvButton *button = makeButton(m_guideBtn[b], QString::fromLatin1(kGuideCaptions[b]), b, m_clientPanel);
        // The classic look gives Search a separate row, so it is bold, sized by itself and left
        // out of m_guideBtnCount. The bold font is set on each rebuild because makeButton has just
        // restored the normal one.
        if (b == gbSearch && !office) {
            QFont bold = m_options.Font;
            bold.setBold(true);
            button->setFont(bold);
            button->resize(QFontMetrics(bold).horizontalAdvance(plain(button->caption())) + 2 * m_buttonSpace,
                           m_btnHeight);
        } else {
            button->resize(m_guideBtnWidth, m_btnHeight);
            ++m_guideBtnCount;
        }
        if (!fresh)
            continue;
        switch (b) {
        case gbClose:
            button->setCancel(true);
            connect(button, &TkvButton::clicked, this, [this] { close(); });
            break;
        case gbOptions:
            connect(button, &TkvButton::clicked, this, [this] {
                if (m_guideDlgOptions.OnGuideOptionsClick)
                    m_guideDlgOptions.OnGuideOptionsClick(this);
            });
            break;
        case gbTips: connect(button, &TkvButton::clicked, this, [this] { ShowTipsDlg(); }); break;
        case gbSearch: connect(button, &TkvButton::clicked, this, [this] { guideSearch(); }); break;
        default: break;
        }
    }
    // Both paging buttons are created whatever VisibleButtons says, because topicsLayout uses them
    // without a null check. It also decides when they are shown, so they start hidden.
    for (TGuideDlgBtn b : {gbBackPage, gbNextPage}) {
        if (m_guideBtn[b])
            continue;
        makeButton(m_guideBtn[b], QString::fromLatin1(kGuideCaptions[b]), b, m_topicsPanel);
        m_guideBtn[b]->hide();
        const bool back = b == gbBackPage;
        connect(m_guideBtn[b], &TkvButton::clicked, this, [this, back] {
            // Back returns to the page shown before, whose length may differ from this one's.
            if (back) {
                m_topGTopic = m_gTopicPages.isEmpty() ? 0 : m_gTopicPages.takeLast();
            } else {
                // Remembers where this page began before moving on: from top 0 with five topics
                // shown, the list holds 0 and top becomes 5, and Back returns to 0. The minimum
                // step of 1 guarantees progress.
                m_gTopicPages.append(m_topGTopic);
                m_topGTopic += std::max(1, m_visibleGTopics);
            }
            layoutUpdate(false);
        });
    }
}

void TAssistantBalloon::guideSearch()
{
    if (!m_guideDlgOptions.OnGuideSearchClick)
        return;
    // The balloon stays hidden while the handler runs and until the new layout is finished. Paging
    // is reset first, since the handler may supply a different list of topics.
    setInternalHide(true);
    m_topGTopic = 0;
    m_gTopicPages.clear();
    m_guideDlgOptions.OnGuideSearchClick(this);
    layoutUpdate(true);
    setInternalHide(false);
}

void TAssistantBalloon::guideLayout()
{
    // Copies the options into the widgets, then stacks text, topics, request box and buttons
    // downwards along y. The rebuilt buttons must already be in place, as their presence decides
    // which rows exist.
    const int cs = m_options.Metrics.ControlSpacing;
    const TGuideDlgOptions &o = m_guideDlgOptions;
    const bool office = m_options.Office2000Look;
    m_icon->setPixmap(o.Icon);
    m_title->setText(o.Title);
    m_msg->setText(o.Description);
    // Signals are blocked so that filling in the stored request is not taken for typing by the
    // user.
    m_inputBox->blockSignals(true);
    m_inputBox->setPlainText(o.Request);
    m_inputBox->blockSignals(false);
    m_inputBoxBorder->setStyleSheet(office ? QStringLiteral("border: 1px solid silver;")
                                           : QStringLiteral("border: 1px solid black;"));
    const int bw = m_guideBtnCount > 0 ? (m_guideBtnWidth + cs) * m_guideBtnCount - cs : 0;
    int y = textBlock(m_options.Metrics.MinGuideDlgWidth, bw);
    const int pnw = m_clientPanel->width();

    TkvButton *search = m_guideBtn[gbSearch];
    const bool commands = m_guideBtn[gbClose] || m_guideBtn[gbOptions] || m_guideBtn[gbTips];
    // The topics get what is left of three fifths of the screen once the rows below them are
    // deducted. At screen height 1000 and y 100 that starts at 500; with line height 16, spacing 8
    // and button height 25, the request box leaves 448, a classic Search 391 and the command row
    // 334.
    int room = screenHeight() * 3 / 5 - y;
    if (o.AcceptRequest) {
        room -= 2 * m_lineHeight + 2 * cs + 4;
        if (search && !office)
            room -= m_btnHeight + 4 * cs;
    }
    if (commands)
        room -= m_btnHeight + 2 * cs + (office ? 0 : 2 * cs);
    y = topicsLayout(o.Topics, m_topGTopic, m_gTopicBtns, m_guideBtn[gbBackPage], m_guideBtn[gbNextPage], y, room);

    // Asks isHidden, not isVisible: children of a balloon that is not on screen yet report
    // invisible even when they are meant to be shown.
    const bool anythingAbove = !o.Topics.isEmpty() || !m_icon->isHidden() || !m_title->isHidden()
                               || !m_msg->isHidden();
    m_dividerTop->setVisible(!office && o.AcceptRequest && anythingAbove);
    if (!m_dividerTop->isHidden()) {
        m_dividerTop->setGeometry(cs, y, pnw - 2 * cs, 1);
        y += 1 + cs;
    }
    m_inputBoxBorder->setVisible(o.AcceptRequest);
    m_inputBox->setVisible(o.AcceptRequest);
    if (o.AcceptRequest) {
        m_inputBoxBorder->setGeometry(cs, y, pnw - 2 * cs, 2 * m_lineHeight + 4);
        // Set inside the border by 1 pixel at the sides and 2 at the top, and raised so that the
        // border does not cover it.
        m_inputBox->setGeometry(cs + 1, y + 2, pnw - 2 * cs - 2, 2 * m_lineHeight);
        m_inputBox->raise();
        y += m_inputBoxBorder->height() + cs;
    }
    TkvButton *options = m_guideBtn[gbOptions];
    m_dividerBottom->hide();
    if (office) {
        // In the Office look two buttons go to opposite edges, and a single one is centred.
        if (options && search) {
            options->move(cs, y);
            search->move(pnw - cs - search->width(), y);
        } else if (TkvButton *single = options ? options : search) {
            single->move((pnw - single->width()) / 2, y);
        }
        for (TkvButton *b : {options, search})
            if (b)
                b->show();
        if (options || search)
            y += m_btnHeight + cs;
    } else {
        if (search) {
            search->move((pnw - search->width()) / 2, y);
            search->show();
            y += m_btnHeight + cs;
        }
        if (commands) {
            m_dividerBottom->setGeometry(cs, y, pnw - 2 * cs - 2, 1);
            m_dividerBottom->show();
            y += 1 + cs;
            int x = (pnw - bw) / 2;
            for (TGuideDlgBtn b : {gbTips, gbOptions, gbClose}) {
                if (!m_guideBtn[b])
                    continue;
                m_guideBtn[b]->move(x, y);
                m_guideBtn[b]->show();
                x += m_guideBtnWidth + cs;
            }
            y += m_btnHeight + cs;
        }
    }
    // By default a button is enabled only when it has a handler to call. The state callback
    // receives both values and may change them before they are applied.
    bool optionsOn = bool(o.OnGuideOptionsClick), searchOn = bool(o.OnGuideSearchClick);
    if (o.OnGuideGetBtnStates)
        o.OnGuideGetBtnStates(this, optionsOn, searchOn);
    if (options)
        options->setEnabled(optionsOn);
    if (search)
        search->setEnabled(searchOn);
    if (m_guideBtn[gbTips])
        m_guideBtn[gbTips]->setEnabled(!m_tipsDlgOptions.Tips.isEmpty());
    m_focusTarget = m_guideBtn[gbClose] ? m_guideBtn[gbClose] : options;
    if (o.AcceptRequest) {
        // The old request is selected so that typing replaces it, and the box takes the focus
        // ahead of the button chosen above.
        m_inputBox->selectAll();
        m_focusedControl = m_inputBox;
    }
    m_clientPanel->resize(pnw, y);
    mirrorPanel(m_clientPanel);
}

// ---- hint --------------------------------------------------------------------------------------

void TAssistantBalloon::rebuildHintButtons()
{
    m_hintBtnWidth = buttonWidth({QString::fromLatin1(kHintCaptions[hbOK])});
    // Read before makeButton, as for the other kinds, so the click is connected just once.
    const bool fresh = !m_hintBtn[hbOK];
    TkvButton *ok = makeButton(m_hintBtn[hbOK], QString::fromLatin1(kHintCaptions[hbOK]), hbOK, m_clientPanel);
    ok->resize(m_hintBtnWidth, m_btnHeight);
    ok->setCancel(true);
    ok->setModalResult(mrOk);
    if (fresh)
        connect(ok, &TkvButton::clicked, this, [this] {
            // In a modal balloon the button's mrOk result provides the answer, so only the
            // non-modal one closes itself here.
            if (!m_modal)
                close();
        });
    // Paging works as in the guide, with a top index and page history of its own, so the two kinds
    // do not disturb each other.
    for (THintDlgBtn b : {hbBackPage, hbNextPage}) {
        if (m_hintBtn[b])
            continue;
        makeButton(m_hintBtn[b], QString::fromLatin1(kHintCaptions[b]), b, m_topicsPanel);
        m_hintBtn[b]->hide();
        const bool back = b == hbBackPage;
        connect(m_hintBtn[b], &TkvButton::clicked, this, [this, back] {
            if (back) {
                m_topHTopic = m_hTopicPages.isEmpty() ? 0 : m_hTopicPages.takeLast();
            } else {
                m_hTopicPages.append(m_topHTopic);
                m_topHTopic += std::max(1, m_visibleHTopics);
            }
            layoutUpdate(false);
        });
    }
    m_focusTarget = ok;
}

void TAssistantBalloon::hintLayout()
{
    const int cs = m_options.Metrics.ControlSpacing;
    const THintDlgOptions &o = m_hintDlgOptions;
    m_icon->setPixmap(o.Icon);
    m_title->setText(o.Title);
    m_msg->setText(o.Description);
    int y = textBlock(m_options.Metrics.MinHintDlgWidth, m_hintBtnWidth);
    const int pnw = m_clientPanel->width();
    // Reserves space for the divider and the OK button, which, unlike the guide's rows, are always
    // there.
    const int room = screenHeight() * 3 / 5 - y - m_btnHeight - 4 * cs;
    y = topicsLayout(o.Topics, m_topHTopic, m_hTopicBtns, m_hintBtn[hbBackPage], m_hintBtn[hbNextPage], y, room);
    m_dividerBottom->setGeometry(cs, y, pnw - 2 * cs - 2, 1);
    m_dividerBottom->show();
    y += 1 + cs;
    TkvButton *ok = m_hintBtn[hbOK];
    ok->move((pnw - ok->width()) / 2, y);
    ok->show();
    y += m_btnHeight + cs;
    m_focusTarget = ok;
    m_focusedControl = ok;
    m_clientPanel->resize(pnw, y);
    mirrorPanel(m_clientPanel);
}

// ---- query -------------------------------------------------------------------------------------

void TAssistantBalloon::rebuildQueryButtons()
{
    m_queryBtnWidth = buttonWidth({QString::fromLatin1(kQueryCaptions[0]), QString::fromLatin1(kQueryCaptions[1])});
    // makeButton clears the default and cancel flags on each call, so both are set again after the
    // loop. The results mrOk and mrCancel are what InputQuery tells apart.
    for (int i = 0; i < 2; ++i) {
        TkvButton *b = makeButton(m_queryBtn[i], QString::fromLatin1(kQueryCaptions[i]), i, m_clientPanel);
        b->resize(m_queryBtnWidth, m_btnHeight);
        b->setModalResult(i == 0 ? mrOk : mrCancel);
    }
    m_queryBtn[0]->setDefault(true);
    m_queryBtn[1]->setCancel(true);
}

void TAssistantBalloon::queryLayout()
{
    const int cs = m_options.Metrics.ControlSpacing;
    int y = textBlock(m_options.Metrics.MinQueryDlgWidth, 2 * m_queryBtnWidth + cs);
    const int pnw = m_clientPanel->width();
    m_inputBoxBorder->setStyleSheet(QStringLiteral("border: 1px solid silver;"));
    m_inputBoxBorder->setGeometry(cs, y, pnw - 2 * cs, m_lineHeight + 4);
    m_inputBox->setGeometry(cs + 1, y + 2, pnw - 2 * cs - 2, m_lineHeight);
    m_inputBoxBorder->show();
    m_inputBox->show();
    m_inputBox->raise();
    y += m_inputBoxBorder->height() + cs;
    // The buttons stand either side of the centre, m_buttonSpace apart: in a panel of 300 with a
    // gap of 20 and width 80, OK covers 60 to 140 and Cancel starts at 160.
    m_queryBtn[0]->move((pnw - m_buttonSpace) / 2 - m_queryBtnWidth, y);
    m_queryBtn[1]->move((pnw + m_buttonSpace) / 2, y);
    m_queryBtn[0]->show();
    m_queryBtn[1]->show();
    y += m_btnHeight + cs;
    m_inputBox->selectAll();
    // No button takes the focus; it goes to the input box, whose text is selected for overwriting.
    m_focusTarget = nullptr;
    m_focusedControl = m_inputBox;
    m_clientPanel->resize(pnw, y);
    mirrorPanel(m_clientPanel);
}

// ---- entry points ------------------------------------------------------------------------------

void TAssistantBalloon::prepareKind(TBalloonKind kind, TBalloonShape shape)
{
    // First step of the guide, hint, query and custom kinds. It comes before the buttons are
    // rebuilt, so they are made with the balloon hidden and the kind already switched.
    setBalloonVisible(false);
    setBalloonKind(kind);
    m_shape = shape;
}

int TAssistantBalloon::showKind(bool modal)
{
    layoutUpdate(true);
    // A panel no taller than its two margins has no content, so nothing is shown and the result is
    // 0, in the modal case too.
    if (m_clientPanel->height() <= 2 * m_options.Metrics.ControlSpacing)
        return 0;
    if (modal)
        return ShowModal();
    Show();
    return 0;
}

void TAssistantBalloon::ShowGuideDlg()
{
    prepareKind(bkGuide, bsSpeakShape);
    rebuildGuideButtons();
    // Starts at the first topic with no page history, so Back cannot lead into a list shown
    // earlier. This has to precede showKind, which lays out the page.
    m_topGTopic = 0;
    m_gTopicPages.clear();
    showKind(false);
}

int TAssistantBalloon::ShowGuideDlgModal()
{
    prepareKind(bkGuide, bsSpeakShape);
    rebuildGuideButtons();
    m_topGTopic = 0;
    return showKind(true);
}

void TAssistantBalloon::ShowHintDlg()
{
    // The non-modal hint is the one entry point here that uses the thought bubble; its modal
    // counterpart uses the speech shape.
    prepareKind(bkHint, bsThinkShape);
    rebuildHintButtons();
    m_topHTopic = 0;
    m_hTopicPages.clear();
    showKind(false);
}

int TAssistantBalloon::ShowHintDlgModal()
{
    prepareKind(bkHint, bsSpeakShape);
    rebuildHintButtons();
    m_topHTopic = 0;
    return showKind(true);
}

// The value is both the initial text and the result. It is written only when the answer is mrOk,
// so after any other ending the caller's string is unchanged.
bool TAssistantBalloon::InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    prepareKind(bkQuery, bsSpeakShape);
    m_icon->clear();
    m_title->setText(caption);
    m_msg->setText(prompt);
    m_inputBox->blockSignals(true);
    m_inputBox->setPlainText(value);
    m_inputBox->blockSignals(false);
    rebuildQueryButtons();
    layoutUpdate(true);
    if (ShowModal() != mrOk)
        return false;
    value = m_inputBox->toPlainText();
    return true;
}

void TAssistantBalloon::ShowCustomDlg()
{
    // No buttons are built for this kind. showKind goes ahead only if the layout leaves the panel
    // taller than its margins.
    prepareKind(bkCustom, bsSpeakShape);
    showKind(false);
}

int TAssistantBalloon::ShowCustomDlgModal()
{
    prepareKind(bkCustom, bsSpeakShape);
    return showKind(true);
}
