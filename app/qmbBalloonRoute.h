#pragma once
#include <QString>
#include <functional>

class QWidget;

// The main window shows its guard messages as balloons at a control, through these two calls, so
// tests can watch the texts.
void MainShowBalloon(QWidget *anchor, const QString &text);
void MainHideBalloon();

using BalloonShower = std::function<void(QWidget *anchor, const QString &text)>;
using BalloonHider = std::function<void()>;
// Replaces both routes; empty functions restore the shared balloon window.
void SetMainBalloonRoute(BalloonShower show, BalloonHider hide);
