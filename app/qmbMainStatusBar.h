#pragma once
#include <QObject>
#include <QString>

class QLabel;
class QStatusBar;
class TickingLabel;

// The main window's status bar: three panels of equal width (the hint of what the mouse is over,
// the current project and task, the running time). It lives as long as the bar.
class TMainStatusBar : public QObject
{
    Q_OBJECT
public:
    explicit TMainStatusBar(QStatusBar *bar);

    void setHint(const QString &text);
    void setPath(const QString &text);
    void setRunningTime(const QString &text);
    // Panels as wide as a window of this width gives them.
    void fitTo(int windowWidth);

private:
    QLabel *m_panels[3];
    TickingLabel *m_runningTime;
};
