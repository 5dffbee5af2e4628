#include "qmbBalloonRoute.h"

#include <QToolTip>
#include <QWidget>

namespace {
BalloonShower &shower()
{
    static BalloonShower s;
    return s;
}
BalloonHider &hider()
{
    static BalloonHider h;
    return h;
}
}

void MainShowBalloon(QWidget *anchor, const QString &text)
{
    if (shower()) {
        shower()(anchor, text);
        return;
    }
    if (anchor)
        QToolTip::showText(anchor->mapToGlobal(QPoint(0, 0)), text, anchor, {}, 8000);
}

void MainHideBalloon()
{
    if (hider()) {
        hider()();
        return;
    }
    QToolTip::hideText();
}

void SetMainBalloonRoute(BalloonShower show, BalloonHider hide)
{
    shower() = std::move(show);
    hider() = std::move(hide);
}
