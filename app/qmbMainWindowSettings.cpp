// The main window's settings in qmz.ini applied to it and written back: creation settings, filter,
// grid widths, panes, colours.
#include "app/qmbMainWindowSettings.h"

#include "app/data/QmDatabase.h"
#include "app/data/QmRecorder.h"
#include "common/ProductFolders.h"
#include "common/SettingsNotSaved.h"
#include "app/qmbListColumns.h"
#include "app/qmbMainLayout.h"
#include "app/qmbMainLists.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/RegistryStore.h"
#include "platform/sql/ProgramClock.h"
#include "platform/widgets/Ribbon.h"

#include <QSplitter>
#include <QTableView>

#include <algorithm>

// Only the registry flag is read here. The views are not set yet, so everything that touches a
// control waits for the later calls.
TMainWindowSettings::TMainWindowSettings(QmDatabase &db, QmRecorder &recorder, QObject *parent)
    : QObject(parent), m_db(db), m_recorder(recorder)
{
    RegistryStore registry;
    const QString key = QStringLiteral("HKCU\\Software\\Brix\\");
    if (!registry.keyExists(key) && !registry.createKey(key))
        ReportSettingsNotSaved(registry.path(), registry.errorString());
    // A missing value reads as empty text and leaves the flag false, as does anything other than
    // "1".
    bNoVer = registry.readString(key, QStringLiteral("Screen")).value_or(QString()) == QLatin1String("1");
}

// Needs setViews first, because the touch mode goes straight to the ribbon. The options are
// applied here and the whole set is returned for the caller to use the rest.
TCreationSettings TMainWindowSettings::readCreationSettings()
{
    const IniFile ini(SettingsIniPath());
    const TCreationSettings s = ReadCreationSettings(ini, ProgramClock::now());
    m_recorder.setSound(s.bSound);
    bTrayPopup = s.bTrayPopup;
    applyTouch(s.bTouch);
    m_fDefBilling = Currency::fromUnits(s.fDefBillingUnits);
    bMin = s.bMin;
    return s;
}

void TMainWindowSettings::writeFilterSettings(const TFilterSettings &filter, SettingsSaves &saves)
{
    IniFile ini(SettingsIniPath());
    WriteFilterSettings(ini, filter);
    saves.save(ini);
}

void TMainWindowSettings::applyTouch(bool on)
{
    m_views.ribbon->setTouchMode(on);
}

// Sets the splitter's first pane to `stored` pixels as far as both panes keep their minimum size.
static void applySplitter(QSplitter *splitter, int stored)
{
    if (splitter->count() != 2)
        return;
    const bool horizontal = splitter->orientation() == Qt::Horizontal;
    auto extent = [horizontal](const QSize &s) { return horizontal ? s.width() : s.height(); };
    // A widget's explicit minimum and its hint can differ; the larger one counts.
    auto minimum = [&](QWidget *w) { return std::max(extent(w->minimumSize()), extent(w->minimumSizeHint())); };
    const int total = extent(splitter->size());
    const int first = ClampSplitterPosition(stored, total, splitter->handleWidth(), minimum(splitter->widget(0)),
                                            minimum(splitter->widget(1)));
    // The second pane gets what is left after the handle: with a total of 1000, a handle of 5 and
    // a first pane of 365 it gets 630. The lower bound of 0 matters when the splitter is too small
    // for both.
    splitter->setSizes({first, std::max(0, total - splitter->handleWidth() - first)});
}

void TMainWindowSettings::applyStoredPanes()
{
    applySplitter(m_views.panes, m_storedVertSplit);
    applySplitter(m_views.lists, m_storedHorizSplit);
}

// Runs again after the options dialog, so it applies values to controls and objects already in
// use. It needs the views to be set.
void TMainWindowSettings::LoadGridWidth()
{
    const IniFile ini(SettingsIniPath());
    const TGridSettings g = ReadGridSettings(ini);
    // Stored widths that would leave a column or a pane no room are clamped when applied; the
    // panes wait for the first show, when the splitters have their real sizes.
    m_views.projectColumns->setNameWidth(g.iProjectCol1);
    m_views.taskColumns->setNameWidth(g.iTaskCol1);
    m_storedVertSplit = g.iVerticalSpliter;
    m_storedHorizSplit = g.iHorizSpliter;
    // Before the first show the sizes are only remembered, and applyStoredPanes has to be called
    // once the window is visible.
    if (m_views.panes->isVisible())
        applyStoredPanes();
    // Assigned before the signal, since the lists fetch the new colours through rowColors() when
    // they hear it.
    m_colors = g.colors;
    emit colorsChanged();
    m_db.setMinPeriod(g.iMinPeriod);
    m_recorder.setSound(g.bSound);
    applyTouch(g.bTouch);
    bTrayPopup = g.bTrayPopup;
}

// Only the layout and the colours of g are filled in. The other fields keep their defaults, which
// does no harm because WriteGridSettings does not write them.
void TMainWindowSettings::SaveGridWidth(SettingsSaves &saves)
{
    IniFile ini(SettingsIniPath());
    TGridSettings g;
    g.iProjectCol1 = m_views.projectGrid->columnWidth(TNamedListModel::ColName);
    g.iTaskCol1 = m_views.taskGrid->columnWidth(TNamedListModel::ColName);
    // The first pane's size is enough to store; applySplitter works out the second from the space
    // available next time.
    g.iVerticalSpliter = m_views.panes->sizes().value(0, m_views.panes->widget(0)->width());
    g.iHorizSpliter = m_views.lists->sizes().value(0, m_views.lists->widget(0)->height());
    g.colors = m_colors;
    WriteGridSettings(ini, g);
    saves.save(ini);
}
