/*
 * Lays out tagged help text, draws it into an image and shows that image in a frameless popup that
 * closes on a key, a click or a timer. SplitHelpTags is the shared parser: LayoutHelpPopup
 * measures and wraps with it, RenderHelpPopup draws its runs and copyText joins their text, so a
 * change to the tag rules reaches all three. The THelpWindow constructor depends on its order:
 * OnShow may edit the text, then come layout, image, size and position, and after that the older
 * popup is closed and the new one shown.
 */
#include "common/zyembedhelpPopup.h"

#include "common/zyembedhelp.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QScreen>

namespace {

QPointer<THelpWindow> g_openPopup;

const QString kBreakChars = QStringLiteral(" !)*+,-./:;=?\\_~");

struct NamedColor
{
    const char *name;
    QRgb rgb;
};
// The sixteen basic colours.
const NamedColor kColors[] = {
    {"BLACK", 0x000000}, {"MAROON", 0x800000}, {"GREEN", 0x008000}, {"OLIVE", 0x808000},
    {"NAVY", 0x000080},  {"PURPLE", 0x800080}, {"TEAL", 0x008080},  {"GRAY", 0x808080},
    {"SILVER", 0xC0C0C0}, {"RED", 0xFF0000},   {"LIME", 0x00FF00},  {"YELLOW", 0xFFFF00},
    {"BLUE", 0x0000FF},  {"FUCHSIA", 0xFF00FF}, {"AQUA", 0x00FFFF}, {"WHITE", 0xFFFFFF},
};

void applyTag(const QString &name, HelpTagState &state, const HelpPopupStyle &style)
{
    if (name == QLatin1String("DEF")) {
        state.font = style.font;
        state.color = Qt::black;
        return;
    }
    // Colour names are tried before style letters, so BLUE is a colour and not bold plus
    // underline.
    for (const NamedColor &c : kColors) {
        if (name == QLatin1String(c.name)) {
            state.color = QColor::fromRgb(c.rgb);
            return;
        }
    }
    state.font.setBold(false);
    state.font.setItalic(false);
    state.font.setStrikeOut(false);
    state.font.setUnderline(false);
    for (QChar ch : name) {
        switch (ch.unicode()) {
        case 'B': state.font.setBold(true); break;
        case 'I': state.font.setItalic(true); break;
        case 'S': state.font.setStrikeOut(true); break;
        case 'U': state.font.setUnderline(true); break;
        default: break;
        }
    }
}

QString trimRight(QString text)
{
    while (!text.isEmpty() && text.back().unicode() <= ' ')
        text.chop(1);
    return text;
}

int lastBreak(const QString &text)
{
    for (int i = text.size() - 1; i >= 0; --i)
        if (kBreakChars.contains(text.at(i)))
            return i;
    return -1;
}

} // namespace

// The caller's state goes in and comes back changed, so a format still on at the end of one line
// applies to the next line parsed with the same state. An empty line, or one of tags alone, gives
// no runs unless the style is plain text.
QList<HelpPopupRun> SplitHelpTags(const QString &line, HelpTagState &state, const HelpPopupStyle &style)
{
    QList<HelpPopupRun> runs;
    if (style.plainText) {
        runs.append({line, state.font, state.color});
        return runs;
    }
    QString rest = line;
    for (;;) {
        const int open = rest.indexOf(style.tagOpen);
        const int close = rest.indexOf(style.tagClose);
        if (open < 0 || close < 0)
            break;
        // In "a>b<c>d" the closing character at 1 comes before the opening one at 3; the opening
        // one is removed and "a>bc>d" comes out as literal text. Each pass shortens rest, so the
        // loop ends.
        if (close < open) {
            // A stray closing character spoils the opening of the tag after it.
            rest.remove(open, 1);
            continue;
        }
        if (open > 0)
            runs.append({rest.left(open), state.font, state.color});
        const QString name = rest.mid(open + 1, close - open - 1).toUpper();
        rest = rest.mid(close + 1);
        applyTag(name, state, style);
    }
    if (!rest.isEmpty())
        runs.append({rest, state.font, state.color});
    return runs;
}

int HelpTextWidth(const QString &piece, const HelpPopupStyle &style)
{
    HelpTagState state{style.font, Qt::black};
    int width = 0;
    // Tags add no width, and blanks at the end are not counted, so the space at a break cannot
    // push a line over the limit.
    for (const HelpPopupRun &run : SplitHelpTags(trimRight(piece), state, style))
        width += QFontMetrics(run.font).horizontalAdvance(run.text);
    return width;
}

HelpPopupLayout LayoutHelpPopup(const QString &text, const HelpPopupStyle &style)
{
    HelpPopupLayout layout;
    const int mh = style.marginH;
    // With popupWidth 300 and marginH 11 a line may be up to 278 pixels wide.
    auto fits = [&](const QString &t) { return mh + HelpTextWidth(t, style) <= style.popupWidth - mh; };

    QStringList sourceLines = text.split(QLatin1Char('\n'));
    for (QString &line : sourceLines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);

    for (QString rest : sourceLines) {
        for (;;) {
            QString t = rest;
            bool shortened = false;
            while (!fits(t) && t.size() > 1) {
                // The last character is left out of the search, since a text that already ends in
                // a break character would otherwise be cut at the same place for ever: "one two "
                // becomes "one ".
                const int cut = lastBreak(t.left(t.size() - 1));
                if (cut >= 0) {
                    t = t.left(cut + 1);
                } else {
                    // A word with no break loses one character at a time, down to a single one at
                    // the least, and widest is set to popupWidth.
                    t.chop(1);
                    layout.widest = style.popupWidth;
                }
                shortened = true;
            }
            layout.widest = std::max(layout.widest, mh + HelpTextWidth(t, style));
            if (!shortened) {
                layout.lines.append(t);
                break;
            }
            const int cut = lastBreak(t);
            if (cut >= 0)
                t = t.left(cut + 1);
            layout.lines.append(t);
            rest = rest.mid(t.size());
            if (rest.isEmpty())
                break;
        }
    }

    layout.lineHeight = QFontMetrics(style.font).height();
    // widest already holds the left margin, so one more is added for the right. A widest of 111
    // with margin 11 and a shadow gives 111 + 11 + 7 = 129; two lines of 20 with margin 7 give a
    // height of 40 + 14 + 8 = 62.
    const int width = style.adjustPopupWidth ? layout.widest + mh + (style.showShadow ? 7 : 0) : style.popupWidth;
    const int height = int(layout.lines.size()) * layout.lineHeight + 2 * style.marginV + (style.showShadow ? 8 : 0);
    layout.size = QSize(width, height);
    return layout;
}

QPoint HelpPopupOrigin(const QPoint &showPoint, const QSize &size)
{
    QPoint p = showPoint;
    // The popup is centred on the point from side to side: (500, 300) and a width of 200 give
    // (400, 300), while x = 50 would give -50 and is moved to 0. A point with a zero coordinate is
    // not centred.
    if (p.x() != 0 && p.y() != 0)
        p.rx() -= size.width() / 2;
    if (p.x() < 0)
        p.setX(0);
    if (p.y() < 0)
        p.setY(0);
    return p;
}

QImage RenderHelpPopup(const HelpPopupLayout &layout, const HelpPopupStyle &style)
{
    const int w = layout.size.width(), h = layout.size.height();
    QImage image(layout.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const int s = style.showShadow ? 6 : 0;
    painter.fillRect(QRect(0, 0, w - s, h - s), Qt::black);
    painter.fillRect(QRect(1, 1, w - s - 2, h - s - 2), style.color);
    painter.setPen(QApplication::palette().color(QPalette::Button));
    painter.drawRect(QRect(1, 1, w - s - 3, h - s - 3));
    // The shadow writes pixels straight into the image, so this painter has to finish first.
    painter.end();

    if (style.showShadow) {
        const QRgb shadow = style.shadowColor.rgb();
        auto dot = [&](int x, int y) {
            if (x >= 0 && y >= 0 && x < w && y < h)
                image.setPixel(x, y, shadow);
        };
        // R and B are the last column and row of the body. The dots alternate like a chessboard,
        // so the background shows between them: for a height of 60, B is 53, even columns get rows
        // 55, 57 and 59, and odd ones 54, 56 and 58.
        const int R = w - 7, B = h - 7;
        for (int x = 7; x <= R; ++x) {
            const int y0 = B - (x % 2);
            dot(x, y0 + 2);
            dot(x, y0 + 4);
            dot(x, y0 + 6);
        }
        for (int y = B + 7; y >= 7; --y) {
            const int x0 = ((y - B) % 2 != 0) ? R + 5 : R + 6;
            dot(x0, y);
            dot(x0 - 2, y);
            dot(x0 - 4, y);
        }
    }

    QPainter text(&image);
    HelpTagState state{style.font, Qt::black};
    int y = style.marginV;
    for (const QString &line : layout.lines) {
        int x = style.marginH;
        for (const HelpPopupRun &run : SplitHelpTags(line, state, style)) {
            text.setFont(run.font);
            text.setPen(run.color);
            const QFontMetrics fm(run.font);
            text.drawText(QPoint(x, y + fm.ascent()), run.text);
            x += fm.horizontalAdvance(run.text);
        }
        y += layout.lineHeight;
    }
    return image;
}

// ---- the window --------------------------------------------------------------------------------

THelpWindow::THelpWindow(TqvFormHelp *formHelp, QWidget *helpControl, const QPoint &showPoint,
                         const QString &helpMessage)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      m_formHelp(formHelp), m_helpControl(helpControl), m_helpMessage(helpMessage)
{
    setObjectName(QStringLiteral("qvFormHelpPopup"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Runs before the layout because the handler receives the message by reference and may change
    // it.
    if (m_formHelp && m_helpControl && m_formHelp->OnShow)
        m_formHelp->OnShow(m_formHelp, m_helpControl, m_helpMessage);
    // No tool tips while the popup is open.
    qApp->installEventFilter(this);

    m_style = m_formHelp ? m_formHelp->popupStyle() : HelpPopupStyle();
    m_layout = LayoutHelpPopup(m_helpMessage, m_style);
    m_bitmap = RenderHelpPopup(m_layout, m_style);
    setFixedSize(m_layout.size);
    move(HelpPopupOrigin(showPoint, m_layout.size));
    // The shadow shows the screen behind it: a copy of the screen taken before the popup covers it,
    // since without a compositing manager a translucent window shows black. Where the screen cannot
    // be copied, the window is translucent instead.
    if (QScreen *screen = QGuiApplication::screenAt(pos() + QPoint(1, 1)))
        m_behind = screen->grabWindow(0, pos().x() - screen->geometry().x(), pos().y() - screen->geometry().y(),
                                      width(), height()).toImage();
    // paintEvent makes the same size test, so a failed or differently scaled copy leads to the
    // translucent way in both places. The attribute has to be set before show().
    if (m_behind.size() != size())
        setAttribute(Qt::WA_TranslucentBackground);

    if (g_openPopup)
        g_openPopup->close();
    g_openPopup = this;
    show();
    activateWindow();
    setFocus(Qt::PopupFocusReason);

    if (m_formHelp && m_formHelp->DelayInterval != 0) {
        m_delay.setSingleShot(true);
        connect(&m_delay, &QTimer::timeout, this, &QWidget::close);
        m_delay.start(m_formHelp->DelayInterval);
    }
}

THelpWindow::~THelpWindow()
{
    qApp->removeEventFilter(this);
}

THelpWindow *THelpWindow::Current()
{
    return g_openPopup;
}

void THelpWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_behind.size() == size()) {
        painter.drawImage(0, 0, m_behind);
    } else {
        // Source mode writes the image's transparent pixels as they are instead of blending them
        // over what was there.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    }
    painter.drawImage(0, 0, m_bitmap);
}

void THelpWindow::keyPressEvent(QKeyEvent *event)
{
    // The key that closes the popup goes no further.
    event->accept();
    close();
}

void THelpWindow::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::RightButton) {
        QMenu menu(this);
        QAction *copy = menu.addAction(tr("&Copy"));
        if (menu.exec(event->globalPosition().toPoint()) == copy)
            copyText();
        return;
    }
    close();
}

void THelpWindow::copyText()
{
    // The text as shown, without its tags.
    QStringList lines;
    HelpTagState state{m_style.font, Qt::black};
    for (const QString &line : m_layout.lines) {
        QString plain;
        for (const HelpPopupRun &run : SplitHelpTags(line, state, m_style))
            plain += run.text;
        lines << plain;
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

void THelpWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    // close() can be called again before the deferred deletion, and OnHide must run only once.
    if (m_closed)
        return;
    m_closed = true;
    m_delay.stop();
    if (m_formHelp && m_helpControl && m_formHelp->OnHide)
        m_formHelp->OnHide(m_formHelp, m_helpControl);
}

bool THelpWindow::eventFilter(QObject *, QEvent *event)
{
    // Installed on the application, this swallows tool tips for every widget until the window is
    // destroyed.
    return event->type() == QEvent::ToolTip;
}
