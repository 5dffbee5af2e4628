/*
 * Computes where a balloon goes relative to its anchor rectangle and what outline it has. The
 * functions keep no state, so each result has to be passed on: the position from AutoPosition goes
 * to WindowRect, the window rectangle to SpeechOffset or ThoughtOffset, and that offset to
 * Outline, which joins the body with an arrow or with circles. OutlineRegion and BorderRegion then
 * turn the path into pixel areas. The same position value must be used throughout, since it
 * decides which edge carries the tail and from which corner the offset counts.
 */
#include "common/klaCoreMsbGeometry.h"

#include <algorithm>

namespace BalloonGeometry {

// True where the tail leaves through the top or bottom edge, so offsets run along the width.
// bpCenter gives false and is treated like the side positions by the offset functions.
bool IsAboveOrBelow(TBalloonPos pos)
{
    return pos == bpTopLeft || pos == bpTopRight || pos == bpBottomRight || pos == bpBottomLeft;
}

TBalloonPos AutoPosition(bool anchorVisible, const QRect &ref, const QRect &scr, const QSize &clientSize,
                         int extraSize, bool tips, bool rightToLeft)
{
    if (!anchorVisible)
        return bpCenter;
    // Free space on each side of the anchor. The sums below add the anchor's own size, because a
    // balloon aligned with one of its edges can also extend along the anchor.
    const int dl = ref.x() - scr.x();
    const int dt = ref.y() - scr.y();
    const int dr = Right(scr) - Right(ref);
    const int db = Bottom(scr) - Bottom(ref);
    const int wL = ref.width() + dl, wR = ref.width() + dr;
    const int hT = ref.height() + dt, hB = ref.height() + db;
    const int needW = clientSize.width() + extraSize;
    const int needH = clientSize.height() + extraSize;

    // Goes beside the anchor when tips are shown or there is too little room above, provided the
    // wider side can hold it, and in any case when it fits neither above nor below. With 100
    // above, 600 below, a needed size of 300 by 200 and 500 free on the right, it goes beside.
    const bool beside = ((tips || needH > dt) && needW <= std::max(dl, dr)) || needH > std::max(dt, db);
    if (beside) {
        const bool bottom = (hT > hB && hT < clientSize.height()) || ref.y() < 0;
        bool right;
        // Left-to-right prefers the right side and gives it up only if the left is roomier and the
        // balloon does not fit: 200 right, 500 left and 300 needed gives left. Right-to-left
        // applies the same rule with the sides swapped.
        if (!rightToLeft)
            right = !(dr < dl && needW > dr);
        else
            right = dl < dr && needW > dl;
        if (right)
            return bottom ? bpRightBottom : bpRightTop;
        return bottom ? bpLeftBottom : bpLeftTop;
    }
    bool leftEdge;
    if (!rightToLeft)
        leftEdge = !(wL > wR && wR < clientSize.width());
    else
        leftEdge = wR > wL && wL < clientSize.width();
    // Above is preferred; below is used only when it has more space and the space above is too
    // small.
    const bool below = dt < db && needH > dt;
    if (below)
        return leftEdge ? bpBottomLeft : bpBottomRight;
    return leftEdge ? bpTopLeft : bpTopRight;
}

// The window includes a strip for the tail. Where the tail is on the left or top edge, the client
// area starts after that strip; otherwise it starts at the origin.
QPoint ClientOrg(TBalloonPos pos, int extraSize)
{
    return QPoint(pos == bpRightTop || pos == bpRightBottom ? extraSize : 0,
                  pos == bpBottomRight || pos == bpBottomLeft ? extraSize : 0);
}

// es is the tail strip added to the client size and bo the gap to the anchor. For bpTopLeft with T
// 500, cy 200, es 30 and bo 5, the window starts at 265 and ends at 495. The centred position has
// no strip and ignores the anchor.
QRect WindowRect(TBalloonPos pos, const QRect &ref, const QRect &scr, const QSize &screen,
                 const QSize &clientSize, int es, int bo)
{
    const int cx = clientSize.width(), cy = clientSize.height();
    const int L = ref.x(), T = ref.y(), R = Right(ref), B = Bottom(ref);
    QRect r;
    switch (pos) {
    case bpTopLeft: r = QRect(L, T - cy - es - bo, cx, cy + es); break;
    case bpTopRight: r = QRect(R - cx, T - cy - es - bo, cx, cy + es); break;
    case bpRightTop: r = QRect(R + bo, T, cx + es, cy); break;
    case bpRightBottom: r = QRect(R + bo, B - cy, cx + es, cy); break;
    case bpBottomRight: r = QRect(R - cx, B + bo, cx, cy + es); break;
    case bpBottomLeft: r = QRect(L, B + bo, cx, cy + es); break;
    case bpLeftBottom: r = QRect(L - cx - es - bo, B - cy, cx + es, cy); break;
    case bpLeftTop: r = QRect(L - cx - es - bo, T, cx + es, cy); break;
    case bpCenter: r = QRect((screen.width() - cx) / 2, (screen.height() - cy) / 2, cx, cy); break;
    }
    // Kept inside the screen area; one larger than it ends against its right or bottom edge.
    if (scr.x() >= r.x())
        r.translate(scr.x() - r.x() + 1, 0);
    // Runs after the left correction, so it wins when both apply. The added 1 keeps the edge
    // strictly inside: an edge at 1040 against a limit of 1000 moves to 999.
    if (Right(r) >= Right(scr))
        r.translate(-(Right(r) - Right(scr) + 1), 0);
    if (scr.y() >= r.y())
        r.translate(0, scr.y() - r.y() + 1);
    if (Bottom(r) >= Bottom(scr))
        r.translate(0, -(Bottom(r) - Bottom(scr) + 1));
    return r;
}

// Distance of the arrow from the balloon corner that is aligned with the anchor, measured along
// the edge that carries it.
int SpeechOffset(TBalloonPos pos, const QRect &ref, const QRect &scr, const QRect &window,
                 const TBalloonMetrics &m)
{
    const int W = window.width(), H = window.height();
    int o;
    if (IsAboveOrBelow(pos)) {
        // Aims at two thirds of the anchor's width, or three quarters of the balloon if the anchor
        // is wider: an anchor of 90 gives 60, one of 400 over a balloon of 300 gives 225.
        o = ref.width() > W ? W * 3 / 4 : ref.width() * 2 / 3;
        if (ref.x() <= scr.x())
            o -= scr.x() - ref.x() + 1;
        if (Right(ref) >= Right(scr))
            o -= Right(ref) - Right(scr) + 1;
    } else {
        o = 40;
        const int top = window.y();
        // If the window was pushed along to stay on screen, the shift is added so the arrow still
        // points at the same spot: anchor top 700 and window top 650 turn 40 into 90.
        if (top < ref.y() && (pos == bpRightTop || pos == bpLeftTop))
            o += ref.y() - top;
        else if (top + H > Bottom(ref) && (pos == bpRightBottom || pos == bpLeftBottom))
            o += top + H - Bottom(ref);
        if (ref.y() <= scr.y())
            o += scr.y() - ref.y() + 1;
        if (Bottom(ref) >= Bottom(scr))
            o -= Bottom(ref) - Bottom(scr) + 1;
    }
    const int size = IsAboveOrBelow(pos) ? W : H;
    // Keeps the arrow's start clear of the rounded corner.
    if (o < m.RoundCorner)
        o = m.RoundCorner;
    else if (o > size)
        o = size - m.RoundCorner - m.ArrowThickness;
    return o;
}

// A triangle whose first two points lie on the body's edge and whose last is the tip on the
// window's border. The offset counts from the aligned corner, so right and bottom positions
// subtract it from the window size. bpCenter gives an empty polygon.
QPolygon SpeechArrow(TBalloonPos pos, const QSize &window, int o, const TBalloonMetrics &m)
{
    const int W = window.width(), H = window.height();
    const int AL = m.ArrowLength, AT = m.ArrowThickness, RC = m.RoundCorner;
    const bool topAligned = pos == bpRightTop || pos == bpLeftTop;
    const int y = topAligned ? std::max(o - RC, RC) : std::max(H - o - RC, RC);
    switch (pos) {
    case bpTopLeft: return QPolygon({QPoint(o, H - AL - 1), QPoint(o + AT, H - AL - 1), QPoint(o, H - 1)});
    case bpTopRight:
        return QPolygon({QPoint(W - o - AT - 1, H - AL - 1), QPoint(W - o - 1, H - AL - 1), QPoint(W - o - 1, H - 1)});
    case bpBottomRight: return QPolygon({QPoint(W - o - AT - 1, AL), QPoint(W - o - 1, AL), QPoint(W - o - 1, 0)});
    case bpBottomLeft: return QPolygon({QPoint(o, AL), QPoint(o + AT, AL), QPoint(o, 0)});
    case bpRightTop:
    case bpRightBottom: return QPolygon({QPoint(AL, y), QPoint(AL, y + AT), QPoint(0, y)});
    case bpLeftTop:
    case bpLeftBottom: return QPolygon({QPoint(W - AL - 1, y), QPoint(W - AL - 1, y + AT), QPoint(W - 1, y)});
    case bpCenter: break;
    }
    return {};
}

// Like SpeechOffset, but for the circles: it aims just past the middle of the anchor, or 30 along
// the side, and holds the result within the balloon.
int ThoughtOffset(TBalloonPos pos, const QRect &ref, const QRect &scr, const QSize &window,
                  const TBalloonMetrics &m)
{
    const int RC = m.RoundCorner;
    int o;
    if (IsAboveOrBelow(pos)) {
        o = ref.width() / 2 + 5;
        if (ref.x() <= scr.x())
            o -= scr.x() - ref.x() + 1;
        if (Right(ref) >= Right(scr))
            o -= Right(ref) - Right(scr) + 1;
        if (o < RC)
            o = RC;
        else if (o > window.width())
            o = window.width() - RC;
    } else {
        o = 30;
        if (ref.y() <= scr.y())
            o += scr.y() - ref.y() + 1;
        if (Bottom(ref) >= Bottom(scr))
            o -= Bottom(ref) - Bottom(scr) + 1;
        if (o < RC)
            o = RC;
        else if (o > window.height())
            o = window.height() - RC;
    }
    return o;
}

QList<QRect> ThoughtCircles(TBalloonPos pos, const QSize &window, int o, int half, const TBalloonMetrics &m)
{
    const int W = window.width(), H = window.height(), TL = m.ThoughtLength;
    QList<QRect> circles;
    if (pos == bpCenter)
        return circles;
    for (int i = 1; i <= 3; ++i) {
        // Each circle is larger, deeper and nearer to half than the one before. With TL 42, o 30
        // and half 90, the radii are 4, 6 and 8, the depths c 5, 17 and 29, and the positions a
        // 30, 50 and 70.
        const int r = TL / 7 + 2 * i - 4;
        const int a = o + (i - 1) * (half - o) / 3;
        const int c = (2 * i - 1) * TL / 6 - 2 * i;
        QPoint centre;
        switch (pos) {
        case bpTopLeft: centre = QPoint(a, H - c); break;
        case bpTopRight: centre = QPoint(W - a, H - c); break;
        case bpRightTop: centre = QPoint(c, a); break;
        case bpRightBottom: centre = QPoint(c, H - a); break;
        case bpBottomRight: centre = QPoint(W - a, c); break;
        case bpBottomLeft: centre = QPoint(a, c); break;
        case bpLeftBottom: centre = QPoint(W - c, H - a); break;
        case bpLeftTop: centre = QPoint(W - c, a); break;
        case bpCenter: break;
        }
        circles.append(QRect(centre.x() - r, centre.y() - r, 2 * r, 2 * r));
    }
    return circles;
}

QPainterPath Outline(TBalloonPos pos, TBalloonShape shape, const QSize &window, const QPoint &clientOrg,
                     const QSize &clientSize, int offset, int half, const TBalloonMetrics &m)
{
    QPainterPath body;
    const qreal radius = m.RoundCorner / 2.0;
    body.addRoundedRect(QRectF(QPointF(clientOrg), QSizeF(clientSize)), radius, radius);
    if (pos == bpCenter)
        return body;
    QPainterPath extra;
    // With the winding rule, overlapping circles add up; the default odd-even rule would leave
    // holes where they cross.
    extra.setFillRule(Qt::WindingFill);
    if (shape == bsSpeakShape) {
        extra.addPolygon(QPolygonF(SpeechArrow(pos, window, offset, m)));
        extra.closeSubpath();
    } else {
        for (const QRect &c : ThoughtCircles(pos, window, offset, half, m))
            extra.addEllipse(QRectF(c));
    }
    // United rather than appended, so no edge remains inside the balloon where tail and body
    // overlap.
    return body.united(extra);
}

// Gives the window origin that puts the tail's tip at the given point. For bpTopLeft with tip
// (500, 400), height 230 and offset 60 it is (440, 170). A centred balloon is centred on the
// point.
QPoint MoveToOrigin(TBalloonPos pos, const QPoint &tip, const QSize &window, int o)
{
    const int W = window.width(), H = window.height(), x = tip.x(), y = tip.y();
    switch (pos) {
    case bpCenter: return QPoint(x - W / 2, y - H / 2);
    case bpTopLeft: return QPoint(x - o, y - H);
    case bpTopRight: return QPoint(x - W + o, y - H);
    case bpRightTop: return QPoint(x, y - o);
    case bpRightBottom: return QPoint(x, y - H + o);
    case bpBottomRight: return QPoint(x - W + o, y);
    case bpBottomLeft: return QPoint(x - o, y);
    case bpLeftBottom: return QPoint(x - W, y - H + o);
    case bpLeftTop: return QPoint(x - W, y - o);
    }
    return tip;
}

QRegion OutlineRegion(const QPainterPath &outline)
{
    QRegion region;
    // The outline may consist of separate figures, such as detached circles, so their regions are
    // added together.
    for (const QPolygonF &figure : outline.toFillPolygons())
        region += QRegion(figure.toPolygon());
    return region;
}

QRegion BorderRegion(const QRegion &region)
{
    // A pixel is inner only if its left, right, upper and lower neighbours are in the region too.
    // Removing those leaves a border one pixel thick: a 5 by 5 square keeps its 16 outer pixels.
    const QRegion inner = region & region.translated(1, 0) & region.translated(-1, 0) & region.translated(0, 1)
                          & region.translated(0, -1);
    return region - inner;
}

} // namespace BalloonGeometry
