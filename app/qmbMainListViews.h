#pragma once
#include <QObject>
#include <QVariant>

#include "app/data/QmPeriodQueries.h"
#include "app/qmbMainLists.h"
#include "app/qmbMainSettings.h"

class GroupingModel;
class GroupingTreeView;
class QCheckBox;
class QDateTimeEdit;
class QFrame;
class QLabel;
class QPushButton;
class QTableView;
class QmDatabase;
class TListColumnFitter;
class TPeriodListFeed;
class TProjectListFeed;
class TTaskListFeed;

// The main window's three lists: the project, task and period grids with their feeds, the filter
// panel of the period list, which row is current in each and which one each remembers. The window
// lays the widgets out, tells it when a file opened or closed and follows its signals.
class TMainLists : public QObject
{
    Q_OBJECT
public:
    // The widgets are made children of window, in the order Tab walks them.
    TMainLists(QmDatabase &db, const TRowColors *colors, QWidget *window);

    QTableView *projectGrid() const { return dgProject; }
    QTableView *taskGrid() const { return dgTask; }
    GroupingTreeView *periodGrid() const { return dgPeriod; }
    QFrame *filterPanel() const { return pnlFilterA; }
    // "...": shows and hides the filter panel.
    QPushButton *filterPanelButton() const { return btnDotDot; }
    TListColumnFitter &projectColumns() const { return *m_projectColumns; }
    TListColumnFitter &taskColumns() const { return *m_taskColumns; }
    // The narrowest the project and task pane may be.
    int minimumListsWidth() const;
    const TNamedListModel &projects() const { return *m_projects; }
    const TNamedListModel &tasks() const { return *m_tasks; }
    const TPeriodListModel &periods() const { return *m_periods; }

    // The current project's, task's and period's row and iCode (0 when none is selected).
    const TListRow *projectRow() const;
    const TListRow *taskRow() const;
    const TPeriodRow *periodRow() const;
    qint64 currentProjectCode() const;
    qint64 currentTaskCode() const;
    qint64 currentPeriodCode() const;
    QString currentProjectName() const;
    QString currentTaskName() const;
    bool hiddenShown() const;

    // Makes the project or task with this iCode current, if the list shows it.
    void selectProject(qint64 code);
    void selectTask(qint64 code);
    // Makes the period with this code current; its source row, or -1 when the list lacks it.
    int selectPeriod(qint64 code);

    // Reads the projects again with project iNo current (-1: the first), and its tasks and periods.
    void UpdateProject(qint64 iNo);
    // A file was opened: its lists with this project current, every day shown.
    void showFile(qint64 project);
    // No file any more.
    void clear();
    // The first project becomes current and its task and period lists follow, as after a reload
    // of the project list (whose rows its feed has already brought up to date).
    void showFirstProject();
    void colorsChanged();

    // The filter panel as the settings keep it, and set from them without reading the lists.
    TFilterSettings filterSettings() const;
    void applyFilterSettings(const TFilterSettings &settings);

    // The commands of the filter panel.
    void btnUpAClick();
    void btnShowAClick();
    void cbShowAllHiddenClick();
    void btnFilterClick();

signals:
    // The projects (tasks) shown, or which one is current, changed: their commands follow.
    void projectRowsShown();
    void taskRowsShown();
    // "\project\task" of the current rows, empty when there is neither.
    void pathChanged(const QString &path);
    // The period list was loaded for another task or its rows followed a change.
    void periodsReloaded();
    // The filter panel was shown or hidden; hidden projects and tasks are shown or not.
    void filterPanelShown(bool shown);
    void hiddenShownChanged(bool shown);
    // A double click on a row asks for its editor.
    void projectActivated();
    void taskActivated();
    void periodActivated();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildGrids(QWidget *window);
    void buildFilterPanel(QWidget *window);
    void buildPeriodGrid(QWidget *window);
    // The selection follows what the list feeds did after the data file's writers announced.
    void followListFeeds();
    void dbProjectsAfterScroll();
    void dbTasksAfterScroll();
    // With the tasks as now read: the remembered one current, its periods shown.
    void showRememberedTask();
    // The current task's remembered period, else the first row.
    void selectRememberedPeriod();
    // Around the period feed's update of some rows: the current row and the scroll position kept.
    void periodRowsAboutToFollow();
    void periodRowsFollowed();
    void storeLastTask();
    void storeLastPeriod();
    TPeriodFilter periodFilter() const;

    QmDatabase &m_db;
    TProjectListFeed *m_projectFeed;
    TTaskListFeed *m_taskFeed;
    TPeriodListFeed *m_periodFeed;
    TNamedListModel *m_projects;
    TNamedListModel *m_tasks;
    TPeriodListModel *m_periods;
    GroupingModel *m_periodGroups;

    QTableView *dgProject = nullptr;
    QTableView *dgTask = nullptr;
    TListColumnFitter *m_projectColumns = nullptr;
    TListColumnFitter *m_taskColumns = nullptr;
    QFrame *pnlFilterA = nullptr;
    QPushButton *btnFilter = nullptr;
    QDateTimeEdit *dtBeginDate = nullptr;
    QLabel *cbTo = nullptr;
    QDateTimeEdit *dtEndDate = nullptr;
    QCheckBox *cbShowAllHidden = nullptr;
    QCheckBox *cbShowAllPeriods = nullptr;
    QPushButton *btnDotDot = nullptr;
    GroupingTreeView *dgPeriod = nullptr;

    bool m_filterOn = false;    // btnFilter.Tag
    int m_panelTag = 0;         // btnUpA.Tag: 1 while the filter panel is hidden
    bool m_settingBoxes = false;   // the boxes are set by code: no reload
    bool m_loading = false;
    int m_lastPeriodRow = -1;
    // What is kept while a feed replaces or updates rows.
    qint64 m_keptCode = 0;
    struct TPeriodView
    {
        qint64 current = 0;
        int scroll = 0;
        QVariant currentDay;
        bool regrouped = false;
        QMetaObject::Connection regroupWatch;
    } m_keptPeriodView;
};
