#include "app/qmbBalloonRoute.h"

#include "common/klaCoreMsb.h"

namespace {
// Function-local statics keep both routes for the whole run, empty until one is set.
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
    // Show and hide are tested separately, so setting one leaves the other on the shared balloon.
    if (shower()) {
        shower()(anchor, text);
        return;
    }
    ShowBalloonAt(anchor, text);
}

void MainHideBalloon()
{
    if (hider()) {
        hider()();
        return;
    }
    HideBalloon();
}

void SetMainBalloonRoute(BalloonShower show, BalloonHider hide)
{
    shower() = std::move(show);
    hider() = std::move(hide);
}
