#pragma once
#include <QObject>

class QTableView;

// Keeps the columns of the project or task list inside its viewport (FitListColumns): after every
// resize of the viewport and after the user drags the name column's edge. The width asked for is
// remembered, so a list made narrow and wide again gets its name column back.
class TListColumnFitter : public QObject
{
public:
    TListColumnFitter(QTableView *grid, int minName);

    // The width asked for (a stored or dragged one); applied as far as the viewport leaves room.
    void setNameWidth(int wanted);
    // The narrowest viewport in which all three columns fit.
    int minimumViewportWidth() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int workTimeWidth() const;
    int progressWidth() const;
    void fit();

    QTableView *m_grid;
    // Kept apart from the grid: the viewport's last events come while the grid is being destroyed.
    QWidget *m_viewport;
    int m_minName;
    int m_wanted;
    bool m_fitting = false;
};
