#pragma once
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// F6 and Shift+F6 move the keyboard focus to the next or previous pane of a window, in the order
// given. A pane that is hidden or disabled is passed over. Focus lands on the control the pane had
// focused last, else on its first control that takes focus by Tab.
class PaneCycle : public QObject
{
public:
    PaneCycle(QWidget *window, const QList<QWidget *> &panes);

    // The pane holding this widget, or -1.
    int paneOf(const QWidget *widget) const;
    // Moves the focus by one pane (forward or back) from where it is now.
    void step(bool forward);

private:
    QWidget *focusTarget(int pane) const;

    struct Pane
    {
        QPointer<QWidget> widget;
        QPointer<QWidget> lastFocus;
    };
    QList<Pane> m_panes;
};
