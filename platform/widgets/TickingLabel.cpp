#include "platform/widgets/TickingLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

struct TickingLabel::Piece
{
    QString text;
    QList<QGlyphRun> runs;   // the baseline at y = ascent
    QList<qreal> charX;      // simple pieces: where each character starts, then the advance
    // Simple pieces: each character's glyph, where it sits and how far its ink reaches.
    QList<quint32> glyphs;
    QList<QPointF> glyphAt;
    QList<qreal> inkLeft, inkRight;
    QList<QGlyphRun> single;   // each glyph alone
    qreal left = 0, right = 0;   // how far the ink of the whole piece reaches
    qreal advance = 0;
    qreal natural = 0;
    qreal ascent = 0;
    qreal descent = 0;
    bool leftToRight = false;   // no character that could turn the line's direction
    bool simple = false;        // also one glyph per character: it can be cut anywhere
};

namespace {

const QChar Ellipsis(0x2026);
// Pieces kept at most: digit pairs, separators and the few words of a time format fit many times.
constexpr int PieceLimit = 512;

bool turnsDirection(QChar c)
{
    switch (c.direction()) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirPDF:
    case QChar::DirRLI:
    case QChar::DirLRI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

// Characters that QPainter::drawText itself treats apart: tabs, line breaks, length variants.
bool drawnApart(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x9c || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The length of the part both texts start with, up to and with its last blank: the part a
// running time keeps.
qsizetype steadyStart(const QString &a, const QString &b)
{
    qsizetype n = 0;
    while (n < a.size() && n < b.size() && a.at(n) == b.at(n))
        ++n;
    while (n > 0 && !b.at(n - 1).isSpace())
        --n;
    return n;
}

// The length of the run of digits, or of anything else, that text starts with: the digits change,
// the rest comes again.
qsizetype tokenLength(QStringView text)
{
    qsizetype n = 1;
    while (n < text.size() && text.at(n).isDigit() == text.at(0).isDigit())
        ++n;
    return n;
}

} // namespace

TickingLabel::TickingLabel(const QString &text, QWidget *parent) : ElidedLabel(text, parent, Qt::ElideRight) {}

TickingLabel::~TickingLabel() = default;

std::shared_ptr<const TickingLabel::Piece> TickingLabel::layOutPiece(const QString &text) const
{
    // Laid out as QPainter::drawText lays out one line of the label.
    auto p = std::make_shared<Piece>();
    p->text = text;
    QTextLayout layout(text, font(), const_cast<TickingLabel *>(this));
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0x01000000);
    layout.endLayout();
    p->runs = line.glyphRuns();
    p->advance = line.horizontalAdvance();
    p->natural = line.naturalTextWidth();
    p->ascent = line.ascent();
    p->descent = line.descent();
    p->leftToRight = std::none_of(text.cbegin(), text.cend(), [](QChar c) { return turnsDirection(c) || drawnApart(c); });
    qsizetype glyphs = 0;
    for (const QGlyphRun &run : std::as_const(p->runs))
        glyphs += run.glyphIndexes().size();
    p->simple = p->leftToRight && glyphs == text.size()
                && std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate() || c.isMark(); });
    if (p->simple) {
        for (int i = 0; i < text.size(); ++i)
            p->charX << line.cursorToX(i);
        p->charX << p->advance;
    }
    p->left = std::numeric_limits<qreal>::max();
    p->right = std::numeric_limits<qreal>::lowest();
    for (const QGlyphRun &run : std::as_const(p->runs)) {
        const QRawFont font = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype g = 0; g < indexes.size(); ++g) {
            const QRectF ink = font.boundingRect(indexes.at(g)).translated(positions.at(g));
            if (!ink.isEmpty()) {
                p->left = qMin(p->left, ink.left());
                p->right = qMax(p->right, ink.right());
            }
            if (p->simple) {
                QGlyphRun one = run;
                one.setGlyphIndexes({indexes.at(g)});
                one.setPositions({positions.at(g)});
                p->single << one;
                p->glyphs << indexes.at(g);
                p->glyphAt << positions.at(g);
                p->inkLeft << ink.left();
                p->inkRight << ink.right();
            }
        }
    }
    if (p->left > p->right)
        p->left = p->right = 0;   // blanks: no ink
    return p;
}

std::shared_ptr<const TickingLabel::Piece> TickingLabel::piece(QStringView text) const
{
    // Looked up without a copy of the text: a new second finds all its pieces.
    auto found = m_pieces.constFind(QString::fromRawData(text.data(), text.size()));
    if (found != m_pieces.constEnd())
        return *found;
    if (m_pieces.size() >= PieceLimit)
        m_pieces.clear();
    const QString own = text.toString();
    auto p = layOutPiece(own);
    m_pieces.insert(own, p);
    return p;
}

void TickingLabel::forget()
{
    m_pieces.clear();
    m_head.reset();
    m_headText.clear();
    m_lastText.clear();
    m_cutHead.reset();
    m_cutHeadShown.clear();
    m_lineValid = false;
}

bool TickingLabel::layOut(const QString &text, Line &out) const
{
    const Qt::Alignment align = alignment();
    if (wordWrap() || layoutDirection() != Qt::LeftToRight || (align & Qt::AlignJustify))
        return false;
    // The parts' list keeps its room from line to line.
    out.parts.clear();
    out.shown.clear();
    out.origin = {};
    out.naturalWidth = out.height = out.ascent = 0;
    out.text = text;
    out.area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    out.alignment = int(align);
    out.dpi = logicalDpiY();
    QString line = text;
    if (line.contains(QLatin1Char('\n')))
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (line.isEmpty())
        return true;

    if (line != m_lastText) {
        const qsizetype steady = steadyStart(m_lastText, line);
        if (!line.startsWith(m_headText) || steady > m_headText.size()) {
            m_headText = line.left(steady);
            m_head = m_headText.isEmpty() ? nullptr : layOutPiece(m_headText);
            m_cutHead.reset();
        }
        m_lastText = line;
    }
    if (m_head && !m_head->leftToRight)
        return false;

    qreal x = 0;
    if (m_head) {
        out.parts << Placed{m_head, 0, int(m_headText.size())};
        x = m_head->advance;
    }
    for (QStringView rest = QStringView(line).mid(m_headText.size()); !rest.isEmpty();) {
        const QStringView t = rest.first(tokenLength(rest));
        rest = rest.mid(t.size());
        auto p = piece(t);
        if (!p->simple)
            return false;
        out.parts << Placed{p, x, int(t.size())};
        x += p->advance;
    }
    out.shown = line;

    // Elided as QFontMetrics::elidedText does: whole characters while they and the ellipsis fit.
    const int room = qMax(0, out.area.width());
    if (x > room) {
        if (!QFontMetricsF(font()).inFont(Ellipsis))
            return false;   // the dots Qt takes then are not worth a second way
        auto ellipsis = piece(QString(Ellipsis));
        const qreal available = room - ellipsis->advance;
        if (available < 0) {
            out.parts.clear();
            out.shown.clear();
        } else if (m_head && m_head->advance >= available) {
            // Cut inside the steady start: the same line whatever the end says.
            if (!m_cutHead || m_cutRoom != room) {
                m_cutHeadShown = fontMetrics().elidedText(line, Qt::ElideRight, room);
                m_cutHead = layOutPiece(m_cutHeadShown);
                m_cutRoom = room;
            }
            out.parts = {Placed{m_cutHead, 0, int(m_cutHeadShown.size())}};
            out.shown = m_cutHeadShown;
        } else {
            qreal width = m_head ? m_head->advance : 0;
            QList<Placed> kept;
            if (m_head)
                kept << out.parts.first();
            qreal cutX = width;
            qsizetype cut = m_headText.size();
            bool done = false;
            for (qsizetype k = m_head ? 1 : 0; k < out.parts.size() && !done; ++k) {
                const Placed &part = out.parts.at(k);
                const bool last = k == out.parts.size() - 1;
                for (int i = 0; i < part.count; ++i) {
                    width += part.piece->charX.at(i + 1) - part.piece->charX.at(i);
                    if (width >= available || (last && i == part.count - 1)) {
                        if (i > 0)
                            kept << Placed{part.piece, part.x, i};
                        cut += i;
                        cutX = part.x + part.piece->charX.at(i);
                        done = true;
                        break;
                    }
                }
                if (!done) {
                    kept << part;
                    cut += part.count;
                }
            }
            kept << Placed{ellipsis, cutX, 1};
            out.parts = kept;
            out.shown = line.left(cut) + Ellipsis;
        }
    }

    // Placed as QPainter::drawText places a line in a rectangle.
    qreal descent = 0;
    for (const Placed &p : std::as_const(out.parts)) {
        out.ascent = qMax(out.ascent, p.piece->ascent);
        descent = qMax(descent, p.piece->descent);
    }
    out.height = out.ascent + descent;
    const qreal advance = out.parts.isEmpty() ? 0 : out.parts.last().x + out.parts.last().piece->charX.value(out.parts.last().count, out.parts.last().piece->advance);
    qreal dx = 0, dy = 0;
    if (align & Qt::AlignRight)
        dx = out.area.width() - advance;
    else if (align & Qt::AlignHCenter)
        dx = (out.area.width() - advance) / 2;
    if (align & Qt::AlignBottom)
        dy = out.area.height() - out.height;
    else if (align & Qt::AlignVCenter)
        dy = (out.area.height() - out.height) / 2;
    out.origin = QPointF(out.area.x() + dx, out.area.y() + dy);
    if (!out.parts.isEmpty())
        out.naturalWidth = out.parts.last().x + out.parts.last().piece->natural;
    return true;
}

const TickingLabel::Line *TickingLabel::line() const
{
    if (m_lineValid && m_line.text == text() && m_line.area == contentsRect().adjusted(margin(), margin(), -margin(), -margin())
        && m_line.alignment == int(alignment()) && m_line.dpi == logicalDpiY())
        return &m_line;
    m_lineValid = layOut(text(), m_line);
    return m_lineValid ? &m_line : nullptr;
}

QString TickingLabel::shownText() const
{
    const Line *l = line();
    return l ? l->shown : ElidedLabel::shownText();
}

int TickingLabel::inkSlack() const
{
    // Rasterising (hinting, smoothing, a synthetic bold) may reach a little past the outlines.
    return 2 + fontMetrics().height() / 8;
}

QRegion TickingLabel::changedRegion(const Line &before, const Line &after) const
{
    if (before.area != after.area || before.alignment != after.alignment || before.dpi != after.dpi
        || (before.origin != after.origin && !before.parts.isEmpty() && !after.parts.isEmpty()))
        return contentsRect();
    // Spans of the line whose pixels may differ: the ink of each glyph that is not drawn the same.
    // A part's glyphs depend on its piece and place alone, so whatever lies outside these spans
    // shows the same glyphs before and after.
    QRegion changed;
    const QRect area = contentsRect();
    const int slack = inkSlack();
    const auto add = [&](const QPointF &origin, qreal x, qreal left, qreal right) {
        const int from = qMax(area.left(), int(std::floor(origin.x() + x + left)) - slack);
        const int to = qMin(area.right(), int(std::ceil(origin.x() + x + right)) + slack);
        if (to >= from)
            changed += QRect(from, area.top(), to - from + 1, area.height());
    };
    const auto addPart = [&](const Line &l, const Placed &p) { add(l.origin, p.x, p.piece->left, p.piece->right); };
    for (qsizetype i = 0; i < qMax(before.parts.size(), after.parts.size()); ++i) {
        if (i >= before.parts.size()) {
            addPart(after, after.parts.at(i));
            continue;
        }
        if (i >= after.parts.size()) {
            addPart(before, before.parts.at(i));
            continue;
        }
        const Placed &b = before.parts.at(i), &a = after.parts.at(i);
        if (b == a)
            continue;
        const Piece &pb = *b.piece, &pa = *a.piece;
        if (b.x == a.x && pb.simple && pa.simple && b.count == pb.text.size() && a.count == pa.text.size()
            && pb.glyphs.size() == pa.glyphs.size()) {
            // Glyph by glyph: a new second changes one digit of a pair.
            for (qsizetype g = 0; g < pa.glyphs.size(); ++g)
                if (pb.glyphs.at(g) != pa.glyphs.at(g) || pb.glyphAt.at(g) != pa.glyphAt.at(g)) {
                    add(before.origin, b.x, pb.inkLeft.at(g), pb.inkRight.at(g));
                    add(after.origin, a.x, pa.inkLeft.at(g), pa.inkRight.at(g));
                }
            continue;
        }
        addPart(before, b);
        addPart(after, a);
    }
    return changed;
}

void TickingLabel::setText(const QString &text)
{
    if (text == QLabel::text())
        return;
    // The line shown so far is kept aside; the one before it lends its buffers to the new one.
    const bool hadLine = line() != nullptr;
    if (hadLine)
        std::swap(m_line, m_before);
    m_lineValid = false;
    // QLabel would repaint all of it: the new text is repainted where it differs.
    const bool held = testAttribute(Qt::WA_UpdatesDisabled);
    setAttribute(Qt::WA_UpdatesDisabled, true);
    QLabel::setText(text);
    setAttribute(Qt::WA_UpdatesDisabled, held);
    const Line *after = line();
    if (hadLine && after) {
        const QRegion changed = changedRegion(m_before, *after);
        if (!changed.isEmpty())
            update(changed);
    } else {
        update(contentsRect());
    }
}

bool TickingLabel::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        forget();
        break;
    default:
        break;
    }
    return ElidedLabel::event(e);
}

void TickingLabel::paintEvent(QPaintEvent *e)
{
    const Line *l = isEnabled() ? line() : nullptr;
    if (!l) {
        ElidedLabel::paintEvent(e);
        return;
    }
    QPainter painter(this);
    const QRegion &dirty = e->region();
    // A new second repaints inside the contents, where the frame does not reach.
    if (frameWidth() > 0 && !contentsRect().contains(dirty.boundingRect()))
        drawFrame(&painter);
    if (l->parts.isEmpty())
        return;
    painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
    if (!QRectF(l->area).contains(QRectF(l->origin, QSizeF(l->naturalWidth, l->height))))
        painter.setClipRect(l->area, Qt::IntersectClip);
    const int slack = inkSlack();
    const QRect area = contentsRect();
    for (const Placed &p : l->parts) {
        const qreal left = l->origin.x() + p.x;
        const int from = int(std::floor(left + p.piece->left)) - slack;
        const int to = int(std::ceil(left + p.piece->right)) + slack;
        if (!dirty.intersects(QRect(from, area.top(), to - from + 1, area.height())))
            continue;
        const QPointF at(left, l->origin.y() + l->ascent - p.piece->ascent);
        if (!p.piece->simple || (p.count == p.piece->text.size() && dirty.contains(QRect(from, area.top(), to - from + 1, area.height())))) {
            for (const QGlyphRun &run : p.piece->runs)
                painter.drawGlyphRun(at, run);
            continue;
        }
        // Partly repainted or cut (a cut piece is simple too): the glyphs whose ink meets the
        // repaint, one by one.
        for (int g = 0; g < p.count; ++g) {
            const int glyphFrom = int(std::floor(left + p.piece->inkLeft.at(g))) - slack;
            const int glyphTo = int(std::ceil(left + p.piece->inkRight.at(g))) + slack;
            if (dirty.intersects(QRect(glyphFrom, area.top(), glyphTo - glyphFrom + 1, area.height())))
                painter.drawGlyphRun(at, p.piece->single.at(g));
        }
    }
}
