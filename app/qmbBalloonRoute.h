#pragma once
#include <QString>
#include <functional>

class QWidget;

// The main window shows its guard messages as balloons at a control. They go through these two
// calls so the balloon window can be put behind them in one place (and tests can watch them).
void MainShowBalloon(QWidget *anchor, const QString &text);
void MainHideBalloon();

using BalloonShower = std::function<void(QWidget *anchor, const QString &text)>;
using BalloonHider = std::function<void()>;
// Replaces both routes; empty functions restore the built-in tooltip balloon.
void SetMainBalloonRoute(BalloonShower show, BalloonHider hide);
