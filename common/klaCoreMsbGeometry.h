#pragma once
#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QRegion>
#include <QSize>

// Placement, arrow and outline rules of the balloon window, free of any window so they are tested
// as tables. Rectangles follow the balloon's own convention: right and bottom are exclusive
// (x() + width(), y() + height()).

enum TBalloonPos {
    bpCenter, bpTopLeft, bpTopRight, bpRightTop, bpRightBottom, bpBottomRight, bpBottomLeft,
    bpLeftBottom, bpLeftTop
};

enum TBalloonShape { bsSpeakShape, bsThinkShape };

struct TBalloonMetrics
{
    int BalloonOffset = -5;
    int ArrowThickness = 10;
    int ArrowLength = 17;
    int ThoughtLength = 60;
    int RoundCorner = 15;
    int ControlSpacing = 7;
    int MaxButtonSpacing = 26;
    int MinButtonWidth = 58;
    int MinButtonHeight = 20;
    int MinMsgDlgWidth = 175;
    int MinTipsDlgWidth = 480;
    int MinGuideDlgWidth = 170;
    int MinHintDlgWidth = 160;
    int MinQueryDlgWidth = 280;

    bool operator==(const TBalloonMetrics &) const = default;
};

namespace BalloonGeometry {

inline int Right(const QRect &r) { return r.x() + r.width(); }
inline int Bottom(const QRect &r) { return r.y() + r.height(); }

bool IsAboveOrBelow(TBalloonPos pos);

// The automatic choice of side and alignment. `ref` is the anchor in screen coordinates,
// `scr` the screen area, `clientSize` the bubble body, `extraSize` the room for the arrow.
TBalloonPos AutoPosition(bool anchorVisible, const QRect &ref, const QRect &scr, const QSize &clientSize,
                         int extraSize, bool tips, bool rightToLeft);

// Origin of the bubble body inside the window (the arrow side is reserved).
QPoint ClientOrg(TBalloonPos pos, int extraSize);

// The window rectangle at `pos`, kept inside `scr`. `screen` is the screen size used by bpCenter.
QRect WindowRect(TBalloonPos pos, const QRect &ref, const QRect &scr, const QSize &screen,
                 const QSize &clientSize, int extraSize, int balloonOffset);

// Distance of the speech arrow from its aligned edge, for a window already placed at `window`.
int SpeechOffset(TBalloonPos pos, const QRect &ref, const QRect &scr, const QRect &window,
                 const TBalloonMetrics &m);
// The arrow triangle in window coordinates (base point 1, base point 2, tip).
QPolygon SpeechArrow(TBalloonPos pos, const QSize &window, int offset, const TBalloonMetrics &m);

// Distance of the thought trail from its aligned edge.
int ThoughtOffset(TBalloonPos pos, const QRect &ref, const QRect &scr, const QSize &window,
                  const TBalloonMetrics &m);
// The three circles' bounding rectangles, smallest first. `half` is half the panel's width
// (above or below) or height (beside).
QList<QRect> ThoughtCircles(TBalloonPos pos, const QSize &window, int offset, int half,
                            const TBalloonMetrics &m);

// The whole outline: rounded body plus arrow or circles (bpCenter: body alone).
QPainterPath Outline(TBalloonPos pos, TBalloonShape shape, const QSize &window, const QPoint &clientOrg,
                     const QSize &clientSize, int offset, int half, const TBalloonMetrics &m);

// Top-left corner of a window of size `window` whose arrow tip lies at `tip`.
QPoint MoveToOrigin(TBalloonPos pos, const QPoint &tip, const QSize &window, int offset);

// The window region of an outline: the union of its closed figures (a thought balloon's bubbles are
// separate figures, not joined by lines).
QRegion OutlineRegion(const QPainterPath &outline);
// The one-pixel border just inside a region, where the balloon's outline is drawn so the mask
// never cuts it.
QRegion BorderRegion(const QRegion &region);

} // namespace BalloonGeometry
