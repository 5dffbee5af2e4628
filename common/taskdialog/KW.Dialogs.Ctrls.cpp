/*
 * Implements the widgets of the emulated task dialog, painting their glyphs in code instead of
 * loading images. The glyph strips are built once and shared; each button's GlyphIndex turns its
 * mouse, pressed, enabled or checked state into an index that its paintEvent looks up. Setters
 * store a value, then resize or repaint as needed, and the buttons report clicks through their
 * OnClick functions. KWTaskColors derives the colours from the application palette, so light and
 * dark palettes go through the same painting code.
 */
#include "common/taskdialog/KW.Dialogs.Ctrls.h"

#include <QDialog>
#include <QGuiApplication>
#include <QEnterEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <algorithm>

QFont KWTaskDlgFont(int points)
{
    QFont f;
    f.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans")});
    f.setPointSize(points);
    return f;
}

// ---- glyphs ----

namespace {

// All points are fractions of the edge length s, so the shape scales to any size; the second curve
// mirrors the first about x = s * 0.5.
QPainterPath shieldPath(qreal s)
{
    QPainterPath p;
    p.moveTo(s * 0.5, s * 0.06);
    p.lineTo(s * 0.9, s * 0.2);
    p.cubicTo(s * 0.9, s * 0.62, s * 0.72, s * 0.84, s * 0.5, s * 0.96);
    p.cubicTo(s * 0.28, s * 0.84, s * 0.1, s * 0.62, s * 0.1, s * 0.2);
    p.closeSubpath();
    return p;
}

QPixmap arrowGlyph(const QColor &color)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(2.5, 8), QPointF(12.5, 8));
    p.drawLine(QPointF(8.5, 4), QPointF(12.5, 8));
    p.drawLine(QPointF(8.5, 12), QPointF(12.5, 8));
    return pm;
}

// A chevron in a round frame; state 1 (mouse over) and 2 (pressed) tint the frame.
QPixmap chevronGlyph(bool up, int state)
{
    QPixmap pm(19, 19);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    static const QColor fills[] = {QColor(0xFF, 0xFF, 0xFF), QColor(0xE5, 0xF3, 0xFB), QColor(0xCC, 0xE4, 0xF7)};
    static const QColor frames[] = {QColor(0xA0, 0xA0, 0xA0), QColor(0x3C, 0x7F, 0xB1), QColor(0x2C, 0x62, 0x8B)};
    p.setPen(QPen(frames[state], 1));
    p.setBrush(fills[state]);
    p.drawEllipse(QRectF(1.5, 1.5, 16, 16));
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Pixmap y grows downwards, so the upward chevron has its tip at 7.5, above its ends at 11.
    // The tip's x of 9.5 is the centre of the circle.
    const qreal outer = up ? 11.0 : 8.0;
    const qreal tip = up ? 7.5 : 11.5;
    p.drawPolyline(QPolygonF{QPointF(6, outer), QPointF(9.5, tip), QPointF(13, outer)});
    return pm;
}

} // namespace

QPixmap KWShieldGlyph(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = shieldPath(size);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), std::max(1.0, size / 16.0)));
    p.setBrush(QColor(0x2A, 0x6E, 0xD0));
    p.drawPath(path);
    // The clip keeps the two yellow rectangles, top right and bottom left, inside the shield's
    // curved outline.
    p.setClipPath(path);
    p.fillRect(QRectF(size * 0.5, 0, size * 0.5, size * 0.52), QColor(0xF2, 0xC2, 0x1B));
    p.fillRect(QRectF(0, size * 0.52, size * 0.5, size * 0.5), QColor(0xF2, 0xC2, 0x1B));
    return pm;
}

const std::vector<QPixmap> &KWCommandLinkGlyphs()
{
    // The order must match TKWCommandLinkButton::GlyphIndex. The pixmaps are made on the first
    // call, which must come after the application object exists, as Qt requires for any QPixmap.
    static const std::vector<QPixmap> glyphs{arrowGlyph(QColor(0x2E, 0x8B, 0x2E)),
                                             arrowGlyph(QColor(0x3C, 0xC8, 0x3C)),
                                             arrowGlyph(QColor(0xA0, 0xA0, 0xA0)), KWShieldGlyph(16)};
    return glyphs;
}

const std::vector<QPixmap> &KWCollapseGlyphs()
{
    // Up chevrons fill 0 to 2 and down chevrons 3 to 5; TKWCollapseButton::GlyphIndex relies on
    // this distance of 3.
    static const std::vector<QPixmap> glyphs{chevronGlyph(true, 0),  chevronGlyph(true, 1),
                                             chevronGlyph(true, 2),  chevronGlyph(false, 0),
                                             chevronGlyph(false, 1), chevronGlyph(false, 2)};
    return glyphs;
}

// ---- colours ----

bool KWIsDark(const QColor &background)
{
    return background.lightness() < 128;
}

// The Base colour alone decides between the fixed light set and the palette-derived one. Both
// returns fill the struct by position, so reordering its fields would silently swap colours.
TKWTaskColors KWTaskColors(const QPalette &palette)
{
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    if (!KWIsDark(base))
        return {base, QColor(0xF0, 0xF0, 0xF0), QColor(0xDF, 0xDF, 0xDF), QColor(0x00, 0x33, 0x99),
                QColor(0x15, 0x1C, 0x55), QColor(0xF6, 0xF6, 0xF6)};
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    QColor link = palette.color(QPalette::Active, QPalette::Link);
    // A dark link colour would be hard to read on the dark base, so a light blue replaces it.
    if (KWIsDark(link))
        link = QColor(0x8A, 0xB4, 0xF8);
    return {base, palette.color(QPalette::Active, QPalette::Window), palette.color(QPalette::Active, QPalette::Mid),
            link, text, palette.color(QPalette::Active, QPalette::Button).lighter(130)};
}

// ---- task panel ----

TKWCustomTaskPanel::TKWCustomTaskPanel(QWidget *parent) : QWidget(parent)
{
    QPalette pal = palette();
    // The strip's fill is taken from the application palette once, here, while paintEvent looks up
    // the top line's colour at each paint.
    pal.setColor(QPalette::Window, KWTaskColors(QGuiApplication::palette()).panel);
    setPalette(pal);
    setContentsMargins(1, 0, 1, 0);
}

void TKWCustomTaskPanel::setMode(TKWTaskPanelMode value)
{
    if (FMode == value)
        return;
    FMode = value;
    setContentsMargins(value == tpmTaskPanel ? QMargins(1, 0, 1, 0) : QMargins());
    update();
}

void TKWCustomTaskPanel::EndUpdate(bool aValue)
{
    // Nested updates repaint only at the outermost EndUpdate, and only if that call passes true.
    // The count stops at zero, so a surplus call can't make it negative.
    if (FUpdateCount > 0)
        --FUpdateCount;
    if (FUpdateCount == 0 && aValue)
        update();
}

void TKWCustomTaskPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (FMode == tpmTaskPanel) {
        p.setPen(KWTaskColors(QGuiApplication::palette()).topLine);
        p.drawLine(0, 0, width(), 0);
    }
}

// ---- command link ----

QFont TKWCommandLinkButton::CaptionFont()
{
    return KWTaskDlgFont(11);
}

QFont TKWCommandLinkButton::NoteFont()
{
    return KWTaskDlgFont(9);
}

TKWCommandLinkButton::TKWCommandLinkButton(QWidget *parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    resize(width(), FDefaultHeight);
    // Going through the clicked signal lets the mouse, the keyboard and the caption's mnemonic all
    // end in HandleClick.
    connect(this, &QAbstractButton::clicked, this, [this] { HandleClick(); });
}

void TKWCommandLinkButton::setCaption(const QString &value)
{
    if (FCaption == value)
        return;
    FCaption = value;
    // The base class takes the shortcut from the '&' in its text and repaints; the painting itself
    // uses FCaption.
    setText(value);
    UpdateHeight();
}

void TKWCommandLinkButton::setNote(const QString &value)
{
    if (FNote == value)
        return;
    FNote = value;
    UpdateHeight();
    update();
}

void TKWCommandLinkButton::setMarginVertical(int value)
{
    if (FMarginVertical == value)
        return;
    FMarginVertical = value;
    UpdateHeight();
}

void TKWCommandLinkButton::UpdateHeight()
{
    const QFontMetrics cm(CaptionFont());
    const QFontMetrics nm(NoteFont());
    FTextRect = cm.boundingRect(FCaption);
    const int captionHeight = cm.height();
    const int noteHeight = FNote.isEmpty() ? 0 : nm.height();
    // With font heights of 20 and 15 and margins of 10, a caption with a note gives 55; without a
    // note the sum is 40, so the default of 41 applies.
    resize(width(), std::max(FDefaultHeight, captionHeight + noteHeight + 2 * FMarginVertical));
}

void TKWCommandLinkButton::setIsDefault(bool value)
{
    if (FIsDefault == value)
        return;
    FIsDefault = value;
    // Becoming the default also takes the keyboard focus; losing the default leaves the focus
    // where it is.
    if (value)
        setFocus(Qt::OtherFocusReason);
    update();
}

void TKWCommandLinkButton::setIsElevationButton(bool value)
{
    if (FIsElevationButton == value)
        return;
    FIsElevationButton = value;
    update();
}

void TKWCommandLinkButton::setShowIcon(bool value)
{
    if (FShowIcon == value)
        return;
    FShowIcon = value;
    update();
}

// The shield wins over every state. The mouse-over arrow shows only while the button is not
// pressed, so pressing an enabled link brings back the normal arrow.
int TKWCommandLinkButton::GlyphIndex() const
{
    if (FIsElevationButton)
        return 3;
    if (FMouseInControl && !isDown())
        return 1;
    return isEnabled() ? 0 : 2;
}

void TKWCommandLinkButton::HandleClick()
{
    // A result of 0 leaves the dialog open. Otherwise the dialog is finished before OnClick runs,
    // so the handler can't keep it open; in a window that is not a QDialog only the handler runs.
    if (FModalResult != 0)
        if (auto *form = qobject_cast<QDialog *>(window()))
            form->done(FModalResult);
    if (OnClick)
        OnClick(this);
}

void TKWCommandLinkButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void TKWCommandLinkButton::enterEvent(QEnterEvent *event)
{
    FMouseInControl = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TKWCommandLinkButton::leaveEvent(QEvent *event)
{
    FMouseInControl = false;
    // Drops the pressed look once the mouse has left.
    setDown(false);
    update();
    QAbstractButton::leaveEvent(event);
}

void TKWCommandLinkButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel frame on pixel centres, so antialiasing doesn't blur
    // it over two rows. Pressed goes before mouse over, and that before the default frame.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isDown()) {
        const QRect inner = rect().adjusted(1, 1, -1, -1);
        p.fillRect(inner, QColor(0xF2, 0xF3, 0xF3));
        if (inner.height() > 1) {
            p.fillRect(inner.left(), inner.top(), inner.width(), 1, QColor(0xDE, 0xDE, 0xDE));
            p.fillRect(inner.left(), inner.top() + 1, inner.width(), 1, QColor(0xE5, 0xE6, 0xE6));
        }
        p.setPen(QColor(0xAD, 0xAD, 0xAD));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, 5, 5);
    } else if (FMouseInControl) {
        const QRect inner = rect().adjusted(2, 2, -2, -2);
        QLinearGradient g(inner.topLeft(), inner.bottomLeft());
        const TKWTaskColors colors = KWTaskColors(QGuiApplication::palette());
        g.setColorAt(0, colors.window.lighter(105));
        g.setColorAt(1, colors.commandLinkHover);
        p.fillRect(inner, g);
        p.setPen(QColor(0xC6, 0xC6, 0xC6));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, 5, 5);
    } else if (FIsDefault) {
        p.setPen(QColor(0x97, 0xEA, 0xFF));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, 5, 5);
    }

    const QFontMetrics cm(CaptionFont());
    int textLeft = FMarginHorizontal;
    if (FShowIcon) {
        const QPixmap &glyph = KWCommandLinkGlyphs().at(size_t(GlyphIndex()));
        // Centred on the caption line, not on the whole button: a caption height of 20 puts the
        // 16-pixel glyph at 2 + 10 = 12. The text then starts at 10 + 16 = 26.
        p.drawPixmap(5, (cm.height() - glyph.height()) / 2 + FMarginVertical, glyph);
        textLeft += glyph.width();
    }
    const QColor textColor = isEnabled() ? KWTaskColors(QGuiApplication::palette()).commandLinkText
                                         : QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
    p.setPen(textColor);
    p.setFont(CaptionFont());
    p.setClipRect(rect());
    p.drawText(QRect(textLeft, FMarginVertical, width() - textLeft, cm.height()),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic, FCaption);
    if (!FNote.isEmpty()) {
        p.setFont(NoteFont());
        const int top = cm.height() + FMarginVertical;
        p.drawText(QRect(textLeft + 2, top, width() - textLeft - 2 - FMarginHorizontal, height() - top),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, FNote);
    }
}

// ---- progress bar ----

TKWProgressBar::TKWProgressBar(QWidget *parent) : QProgressBar(parent)
{
    setTextVisible(false);
}

void TKWProgressBar::setMarquee(bool value)
{
    if (FMarquee == value)
        return;
    FMarquee = value;
    SendMarqueeSetting();
}

void TKWProgressBar::setBarRange(int min, int max)
{
    FMin = min;
    FMax = max;
    // While a marquee runs the new range is only stored, since applying it would end the busy
    // display; SendMarqueeSetting applies it when the marquee stops.
    if (!FMarquee)
        setRange(min, max);
}

// A running marquee is Qt's busy indicator: an empty range.
void TKWProgressBar::SendMarqueeSetting()
{
    if (FMarquee)
        setRange(0, 0);
    else
        setRange(FMin, FMax);
}

// ---- expander ----

TKWCollapseButton::TKWCollapseButton(QWidget *parent) : QWidget(parent)
{
    setFont(KWTaskDlgFont(9));
    setAttribute(Qt::WA_Hover);
    resize(19 + FCaptionPadding, 19);
}

void TKWCollapseButton::setCaption(const QString &value)
{
    FCaption = value;
    const QFontMetrics fm(font());
    FTextWidth = fm.horizontalAdvance(value);
    FTextHeight = fm.height();
    // Glyph, padding and text side by side: a text 60 wide gives 19 + 5 + 60 = 84. The height
    // never drops below the glyph's 19.
    resize(19 + FCaptionPadding + FTextWidth, std::max(FTextHeight, 19));
    update();
}

void TKWCollapseButton::setCollapsedText(const QString &value)
{
    FCollapsedText = value;
    update();
}

void TKWCollapseButton::setExpandedText(const QString &value)
{
    FExpandedText = value;
    update();
}

void TKWCollapseButton::setChecked(bool value)
{
    FChecked = value;
    // There is no early return for an unchanged value: the text setters don't touch the visible
    // caption, so calling this after them is what shows the new text.
    setCaption(value ? FExpandedText : FCollapsedText);
}

int TKWCollapseButton::GlyphIndex() const
{
    const int index = FDown ? 5 : FMouseAbove ? 4 : 3;
    // Moves from the down chevrons to the up ones: checked with the mouse over gives 4 - 3 = 1.
    return FChecked ? index - 3 : index;
}

void TKWCollapseButton::Click()
{
    // Toggles first, so OnClick sees the new state. Calling setChecked directly doesn't run
    // OnClick.
    setChecked(!FChecked);
    if (OnClick)
        OnClick(this);
}

void TKWCollapseButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const QPixmap &glyph = KWCollapseGlyphs().at(size_t(GlyphIndex()));
    p.drawPixmap(0, (height() - glyph.height()) / 2, glyph);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(19 + FCaptionPadding, 0, width() - 19 - FCaptionPadding, height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FCaption);
}

void TKWCollapseButton::mousePressEvent(QMouseEvent *)
{
    // Any mouse button gives the pressed look, but only the left one clicks on release.
    FDown = true;
    repaint();
}

void TKWCollapseButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Remembered before the reset, so the button is already drawn released when Click runs the
    // handler. Letting go outside the widget cancels the click.
    const bool wasDown = FDown;
    FDown = false;
    repaint();
    if (wasDown && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Click();
}

void TKWCollapseButton::enterEvent(QEnterEvent *)
{
    FMouseAbove = true;
    repaint();
}

void TKWCollapseButton::leaveEvent(QEvent *)
{
    FMouseAbove = false;
    repaint();
}
