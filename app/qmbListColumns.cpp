/*
 * Shares a grid's viewport width among its three columns. The name width asked for stays in
 * m_wanted, apart from the width applied, and fit works out all three anew from it on every
 * viewport resize, drag or setNameWidth call.
 */
#include "app/qmbListColumns.h"

#include "app/qmbMainLayout.h"
#include "app/qmbMainLists.h"

#include <QEvent>
#include <algorithm>
#include <QHeaderView>
#include <QTableView>

TListColumnFitter::TListColumnFitter(QTableView *grid, int minName)
    : QObject(grid), m_grid(grid), m_viewport(grid->viewport()), m_minName(minName),
      m_wanted(grid->columnWidth(TNamedListModel::ColName))
{
    m_viewport->installEventFilter(this);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // setColumnWidth in fit emits this signal too; without the flag the fitted width would
        // overwrite the wanted one and fit would call itself again.
        if (m_fitting || section != TNamedListModel::ColName)
            return;
        m_wanted = size;   // dragged by the user
        fit();
    });
}

void TListColumnFitter::setNameWidth(int wanted)
{
    m_wanted = wanted;
    fit();
}

int TListColumnFitter::workTimeWidth() const
{
    // The larger of the two needs, so that neither the text width nor the header's own hint is
    // undercut.
    return std::max(WorkTimeColumnWidth(m_grid->fontMetrics()),
                    m_grid->horizontalHeader()->sectionSizeHint(TNamedListModel::ColWorkTime));
}

int TListColumnFitter::progressWidth() const
{
    return std::max(ProgressColumnWidth(m_grid->fontMetrics()),
                    m_grid->horizontalHeader()->sectionSizeHint(TNamedListModel::ColProgress));
}

int TListColumnFitter::minimumViewportWidth() const
{
    return m_minName + workTimeWidth() + progressWidth();
}

bool TListColumnFitter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == m_viewport)
        fit();
    // False lets the viewport still handle its own resize.
    return false;
}

void TListColumnFitter::fit()
{
    const TListColumnWidths w = FitListColumns(m_grid->viewport()->width(), m_wanted, m_minName,
                                               workTimeWidth(), progressWidth());
    m_fitting = true;
    m_grid->setColumnWidth(TNamedListModel::ColName, w.name);
    m_grid->setColumnWidth(TNamedListModel::ColWorkTime, w.workTime);
    m_grid->setColumnWidth(TNamedListModel::ColProgress, w.progress);
    m_fitting = false;
}
