#pragma once
#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <QVariant>
#include <functional>

#include "platform/sql/Currency.h"
#include "app/data/QmDatabase.h"
#include "app/data/QmPeriodStore.h"
#include "app/qmbCommands.h"
#include "app/qmbMainLayout.h"
#include "app/qmbMainLists.h"
#include "app/qmbMainSettings.h"
#include "platform/widgets/TickingLabel.h"

class GroupingModel;
class GroupingTreeView;
class QAction;
class QCheckBox;
class QDateTimeEdit;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QSystemTrayIcon;
class QTableView;
class QmRecorder;
class TMainHotKey;
class TMainStatusBar;
class TListColumnFitter;
class TMessageQueue;
class TProjectListFeed;
class TTaskListFeed;
class TPeriodListFeed;
struct TRecordContext;
class Ribbon;

// The main window: ribbon, the project, task and period lists, the running time, the status bar,
// the tray icon and the global hot key (a part of its own, TMainHotKey). It owns the program's one data file connection and the
// recorder. Closing it only hides it; it really closes once the close mode is Exit (File > Exit,
// the exit command).
class TQMMain : public QMainWindow
{
    Q_OBJECT
public:
    // What a close of the window does: hide it (to the tray or the task bar), or end the program.
    enum class CloseMode { Hide, Exit };

    explicit TQMMain(QWidget *parent = nullptr);
    ~TQMMain() override;

    QmDatabase &conn() { return *m_db; }
    QmRecorder &recorder() { return *m_recorder; }
    const TCommandTable &commands() const { return m_commands; }
    CloseMode closeMode() const { return m_closeMode; }
    bool bClosed = false;

    // The current project's, task's and period's iCode; 0 when none is selected.
    qint64 currentProjectCode() const;
    qint64 currentTaskCode() const;
    qint64 currentPeriodCode() const;
    QString currentProjectName() const;
    // Makes the project or task with this iCode current, if the list shows it.
    void selectProject(qint64 code);
    void selectTask(qint64 code);
    QString currentTaskName() const;
    Currency fDefBilling() const { return m_fDefBilling; }
    bool hiddenShown() const;
    const TRowColors &rowColors() const { return m_colors; }
    QLabel *runningTimeLabel() const { return m_lbl2; }

    // The time panel of the tray (built elsewhere) is shown through this; without it a tray click
    // does nothing.
    using TimePanelShower = std::function<void(const QPoint &at, qint64 taskCode)>;
    static void setTimePanelShower(TimePanelShower shower);

    // The command line of this start (all parameters joined by blanks, trimmed); the deferred
    // start opens it. Defaults to the application's arguments.
    void setCommandLinePath(const QString &path) { m_commandLine = path; m_commandLineSet = true; }

public slots:
    // Data file
    void OpenDatabase(const QString &path);
    void mnuFileNewClick();
    void mnuFileOpenClick();
    void mnuFileSaveClick();
    void mnuFileCloseClick();
    void barmenuExtraPaneItemClick(int index, const QString &path);
    void btnExitClick();

    // Lists
    void UpdateProject(qint64 iNo);
    void dbProjectsAfterScroll();
    void dbTasksAfterScroll();
    // True when the file is read-only, after saying so: the command stops.
    bool IsReadOnly();
    // Guards of the commands: True when no project (task) is current, so the command stops; a
    // balloon at the project list then says why for the iNo it knows (project 0 to 3, task 0, 1
    // and 3; 3 is Start's and Stop's), none for another. False when one is current.
    bool IsSelProject(int iNo);
    bool IsSelTask(int iNo);
    // True only when no period is current and iNo is 0, with its balloon; False otherwise.
    bool IsSelPeriod(int iNo);
    void btnPAddClick();
    void btnPEditClick();
    void btnPDeleteClick();
    void mnuPmPHideClick();
    void btnTAddClick();
    void btnTEditClick();
    void btnTDelClick();
    void mnuPmTHideClick();
    void btnCAddClick();
    void btnCEditClick();
    void mnuPmCMoveClick();
    void btnCDeleteClick();
    void btnUpAClick();
    void btnShowAClick();
    void cbShowAllHiddenClick();
    void btnFilterClick();

    // Time recording
    void btnCStartClick();
    void btnCStopClick();
    bool GetTimer() const;
    void UpdateTimer();
    void tmPeriodTimer();

    // Commands
    void UpdateMenus();
    void btnHHelpClick();
    void btnHLink(const QString &path, const QString &query);

    // Settings
    void LoadGridWidth();
    void SaveGridWidth();

    // Messages
    // A second start's forwarded text (the receiver of the single-instance protocol). Handled at
    // once in the main loop; in the middle of an open, a close or a modal window it waits until
    // that is over.
    void WMCOPY(const QString &text);
    // The exit command: close mode Exit, then close; the program ends. Boxes and dialogs that are open
    // are closed first, and the close runs once they have returned.
    void WMCLOSE();
    // The deferred part of the start, run once after the first show.
    void WMShow();

signals:
    // The deferred start has run.
    void deferredStartDone();
    // The close sequence begins (the tray panel goes first).
    void closing();
    // The period list was loaded for another task (the time panel clears its own label then).
    void periodsReloaded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The window's commands in their order; the ribbon and the menus show them by id.
    QVector<TCommand> commandList();
    QAction *command(const char *id) const;
    TCommandState commandState() const;
    void buildRibbon();
    void buildLists();
    void buildPopupMenus();
    void buildTray();
    // Gives memory back to the system after a dialog closed, then lets pending events run.
    static void TrimWorkingSet();
    // Drops keys typed while a dialog or a browser was starting.
    static void flushKeys(int times);
    void readCreationSettings();
    void writeFilterSettings();
    void updateCaption();
    TRecordContext recordContext();
    void SetProjectButtons();
    void SetTaskButtons();
    void clearLists();
    // The selection follows what the list feeds did after the data file's writers announced.
    void followListFeeds();
    // The first project becomes current and its task and period lists follow, as after a reload
    // of the project list (whose rows its feed has already brought up to date).
    void showFirstProject();
    // With the tasks as now read: the remembered one current, its periods shown.
    void showRememberedTask();
    // Around the period feed's update of some rows: the current row and the scroll position kept.
    void periodRowsAboutToFollow();
    void periodRowsFollowed();
    // The current task's remembered period, else the first row.
    void selectRememberedPeriod();
    const TListRow *projectRow() const;
    const TListRow *taskRow() const;
    const TPeriodRow *periodRow() const;
    // Hides any balloon; without a selection shows text (if any) at the control; true then.
    bool warnUnselected(bool selected, QWidget *at, const QString &text);
    void storeLastTask();
    void storeLastPeriod();
    // Flips the hidden mark of a project or task row; false when there was none to flip (no file,
    // read-only, no row).
    bool toggleHide(void (QmPeriodStore::*setHidden)(qint64, bool), const TListRow *row);
    QmPeriodStore periodStore() const { return m_db->periodStore(); }
    QmPeriodQueries periodQueries() const { return m_db->periodQueries(); }
    // The lists, commands and recent files after a file was opened or failed to open.
    void showOpenedFile(bool opened);
    // Makes the period with this code current; its source row, or -1 when the list lacks it.
    int selectPeriod(qint64 code);
    TPeriodFilter periodFilter() const;
    void showTimePanelAt(const QPoint &at);
    void applyTouch(bool on);
    void applyStoredPanes();
    void closeSequence();
    void openForwarded(const QString &text);

    QmDatabase *m_db;
    QmRecorder *m_recorder;
    TMessageQueue *m_messages;
    QString m_commandLine;
    bool m_commandLineSet = false;
    QString m_lastDialogPath;
    CloseMode m_closeMode = CloseMode::Hide;

    // the window's state: options read from the settings file, flags of the start, the filter panel
    bool bNoVer = false;
    bool bTrayPopup = true;
    bool bShowHint = false;
    bool bSemaCheck = false;
    bool bInitOnce = false;
    bool bMin = false;
    Currency m_fDefBilling = Currency::fromUnits(500000);
    int iMinPeriod = 0;
    TRowColors m_colors;
    bool m_filterOn = false;    // btnFilter.Tag
    int m_panelTag = 0;         // btnUpA.Tag: 1 while the filter panel is hidden
    bool m_loading = false;
    int m_lastPeriodRow = -1;
    // What the window keeps while a feed replaces or updates rows.
    qint64 m_keptCode = 0;
    struct TPeriodView
    {
        qint64 current = 0;
        int scroll = 0;
        QVariant currentDay;
        bool regrouped = false;
        QMetaObject::Connection regroupWatch;
    } m_keptPeriodView;

    // controls
    Ribbon *m_ribbon;
    QFrame *pnlLeft;
    QSplitter *m_leftSplit;
    QFrame *pnlProjects;
    QFrame *pnlTasks;
    QSplitter *splitVert;
    QTableView *dgProject;
    QTableView *dgTask;
    TListColumnFitter *m_projectColumns;
    TListColumnFitter *m_taskColumns;
    int m_storedVertSplit = 365;    // "VerticalSpliter" and "HorizSpliter" as LoadGridWidth read them
    int m_storedHorizSplit = 202;
    QFrame *pnlRight;
    QFrame *pnlFilterA;
    QPushButton *btnFilter;
    QDateTimeEdit *dtBeginDate;
    QLabel *cbTo;
    QDateTimeEdit *dtEndDate;
    QCheckBox *cbShowAllHidden;
    QCheckBox *cbShowAllPeriods;
    QFrame *gbVisible;
    TickingLabel *m_lbl2;
    QLabel *lblL1;
    QPushButton *btnDotDot;
    GroupingTreeView *dgPeriod;
    TMainStatusBar *m_status;
    QSystemTrayIcon *tiTrayIcon;
    TMainHotKey *m_hotKey;
    QMenu *pmProject;
    QMenu *pmTasks;
    QMenu *pmPeriods;
    QMenu *pmPop1;
    QMenu *pmPop2;

    TProjectListFeed *m_projectFeed;
    TTaskListFeed *m_taskFeed;
    TPeriodListFeed *m_periodFeed;
    TNamedListModel *m_projects;
    TNamedListModel *m_tasks;
    TPeriodListModel *m_periods;
    GroupingModel *m_periodGroups;

    TCommandTable m_commands;
};
