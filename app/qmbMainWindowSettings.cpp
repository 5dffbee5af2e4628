// The main window's settings in qmz.ini applied to it and written back: creation settings, filter,
// grid widths, panes, colours.
#include "app/qmbMain.h"

#include "app/data/QmRecorder.h"
#include "common/ProductFolders.h"
#include "app/qmbListColumns.h"
#include "app/qmbMainListViews.h"
#include "platform/ini/IniFile.h"
#include "platform/sql/ProgramClock.h"
#include "platform/widgets/Ribbon.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QSplitter>
#include <QTableView>

#include <algorithm>

void TQMMain::readCreationSettings()
{
    const IniFile ini(SettingsIniPath());
    const TCreationSettings s = ReadCreationSettings(ini, ProgramClock::now());
    m_recorder->setSound(s.bSound);
    bTrayPopup = s.bTrayPopup;
    applyTouch(s.bTouch);
    m_lists->applyFilterSettings({s.dtBeginDate, s.dtEndDate, s.bShowAllPeriods, s.bShowHidden, s.iShowPanel != 0});
    m_fDefBilling = Currency::fromUnits(s.fDefBillingUnits);
    bMin = s.bMin;
}

void TQMMain::writeFilterSettings()
{
    IniFile ini(SettingsIniPath());
    WriteFilterSettings(ini, m_lists->filterSettings());
    ini.save();
}

void TQMMain::applyTouch(bool on)
{
    m_ribbon->setTouchMode(on);
}

// Sets the splitter's first pane to `stored` pixels as far as both panes keep their minimum size.
static void applySplitter(QSplitter *splitter, int stored)
{
    if (splitter->count() != 2)
        return;
    const bool horizontal = splitter->orientation() == Qt::Horizontal;
    auto extent = [horizontal](const QSize &s) { return horizontal ? s.width() : s.height(); };
    auto minimum = [&](QWidget *w) { return std::max(extent(w->minimumSize()), extent(w->minimumSizeHint())); };
    const int total = extent(splitter->size());
    const int first = ClampSplitterPosition(stored, total, splitter->handleWidth(), minimum(splitter->widget(0)),
                                            minimum(splitter->widget(1)));
    splitter->setSizes({first, std::max(0, total - splitter->handleWidth() - first)});
}

void TQMMain::applyStoredPanes()
{
    applySplitter(splitVert, m_storedVertSplit);
    applySplitter(m_leftSplit, m_storedHorizSplit);
}

void TQMMain::LoadGridWidth()
{
    const IniFile ini(SettingsIniPath());
    const TGridSettings g = ReadGridSettings(ini);
    // Stored widths that would leave a column or a pane no room are clamped when applied; the
    // panes wait for the first show, when the splitters have their real sizes.
    m_lists->projectColumns().setNameWidth(g.iProjectCol1);
    m_lists->taskColumns().setNameWidth(g.iTaskCol1);
    m_storedVertSplit = g.iVerticalSpliter;
    m_storedHorizSplit = g.iHorizSpliter;
    if (isVisible())
        applyStoredPanes();
    m_colors = g.colors;
    m_lists->colorsChanged();
    iMinPeriod = g.iMinPeriod;
    m_db->setMinPeriod(iMinPeriod);
    m_recorder->setSound(g.bSound);
    applyTouch(g.bTouch);
    bTrayPopup = g.bTrayPopup;
}

void TQMMain::SaveGridWidth()
{
    IniFile ini(SettingsIniPath());
    TGridSettings g;
    g.iProjectCol1 = m_lists->projectGrid()->columnWidth(TNamedListModel::ColName);
    g.iTaskCol1 = m_lists->taskGrid()->columnWidth(TNamedListModel::ColName);
    const QList<int> widths = splitVert->sizes();
    g.iVerticalSpliter = widths.value(0, pnlLeft->width());
    g.iHorizSpliter = m_leftSplit->sizes().value(0, pnlProjects->height());
    g.colors = m_colors;
    WriteGridSettings(ini, g);
    ini.save();
}
