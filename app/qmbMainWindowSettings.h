#pragma once
#include <QObject>

#include "platform/sql/Currency.h"
#include "app/qmbMainSettings.h"

class QSplitter;
class QTableView;
class QmDatabase;
class QmRecorder;
class Ribbon;
class SettingsSaves;
class TListColumnFitter;

// The main window's settings in qmz.ini: the options it runs with (default rate, row colours,
// tray panel, shortest period, sound, touch mode, start minimised), the layout of its lists and
// panes, read at the start and after the options dialog and written back at the end. The filter
// panel's values pass through as they are read and written.
class TMainWindowSettings : public QObject
{
    Q_OBJECT
public:
    // The controls whose layout is kept; they are built after the settings, which the lists read
    // their colours from.
    struct TViews
    {
        Ribbon *ribbon = nullptr;
        QSplitter *panes = nullptr;   // the lists beside the periods
        QSplitter *lists = nullptr;   // the projects above the tasks
        QTableView *projectGrid = nullptr;
        QTableView *taskGrid = nullptr;
        TListColumnFitter *projectColumns = nullptr;
        TListColumnFitter *taskColumns = nullptr;
    };

    TMainWindowSettings(QmDatabase &db, QmRecorder &recorder, QObject *parent);
    void setViews(const TViews &views) { m_views = views; }

    Currency fDefBilling() const { return m_fDefBilling; }
    void setFDefBilling(Currency rate) { m_fDefBilling = rate; }
    const TRowColors &rowColors() const { return m_colors; }
    bool trayPopup() const { return bTrayPopup; }
    bool startMinimised() const { return bMin; }
    // The "Screen" flag of the registry: the caption leaves the version out.
    bool noVersion() const { return bNoVer; }

    // The values of the start; the filter panel's are the caller's to show.
    TCreationSettings readCreationSettings();
    // The saves go into saves, which tells the user of a failure once for the whole action.
    void writeFilterSettings(const TFilterSettings &filter, SettingsSaves &saves);
    void LoadGridWidth();
    void SaveGridWidth(SettingsSaves &saves);
    // The stored pane sizes, as far as the panes keep their minimum size (once the window shows).
    void applyStoredPanes();

signals:
    // The lists draw their rows in the new colours.
    void colorsChanged();

private:
    void applyTouch(bool on);

    QmDatabase &m_db;
    QmRecorder &m_recorder;
    TViews m_views;
    bool bNoVer = false;
    bool bTrayPopup = true;
    bool bMin = false;
    Currency m_fDefBilling = Currency::fromUnits(500000);
    TRowColors m_colors;
    int m_storedVertSplit = 365;    // "VerticalSpliter" and "HorizSpliter" as LoadGridWidth read them
    int m_storedHorizSplit = 202;
};
