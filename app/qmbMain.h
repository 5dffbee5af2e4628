#pragma once
#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <functional>

#include "platform/sql/Currency.h"
#include "app/data/QmDatabase.h"
#include "app/qmbCommands.h"
#include "app/qmbMainLayout.h"
#include "app/qmbMainLists.h"
#include "app/qmbMainSettings.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QSplitter;
class QSystemTrayIcon;
class QmRecorder;
class TMainHotKey;
class TMainListCommands;
class TMainLists;
class TMainStatusBar;
class TMessageQueue;
class Ribbon;

// The main window: ribbon, the project, task and period lists (parts of their own, TMainLists and
// TMainListCommands), the running time, the status bar, the tray icon and the global hot key (a
// part of its own, TMainHotKey). It owns the program's one data file connection and the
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

    // The three lists with their current rows, and their commands.
    TMainLists &lists() const { return *m_lists; }
    TMainListCommands &listCommands() const { return *m_listCommands; }
    Currency fDefBilling() const { return m_fDefBilling; }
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

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    // The window's commands in their order; the ribbon and the menus show them by id.
    QVector<TCommand> commandList();
    QAction *command(const char *id) const;
    TCommandState commandState() const;
    void buildRibbon();
    // The list parts, and the panes that hold their widgets.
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
    // The lists, commands and recent files after a file was opened or failed to open.
    void showOpenedFile(bool opened);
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
    bool bInitOnce = false;
    bool bMin = false;
    Currency m_fDefBilling = Currency::fromUnits(500000);
    int iMinPeriod = 0;
    TRowColors m_colors;

    // controls
    Ribbon *m_ribbon;
    QFrame *pnlLeft;
    QSplitter *m_leftSplit;
    QFrame *pnlProjects;
    QFrame *pnlTasks;
    QSplitter *splitVert;
    int m_storedVertSplit = 365;    // "VerticalSpliter" and "HorizSpliter" as LoadGridWidth read them
    int m_storedHorizSplit = 202;
    QFrame *pnlRight;
    QFrame *gbVisible;
    QLabel *m_lbl2;
    QLabel *lblL1;
    TMainStatusBar *m_status;
    QSystemTrayIcon *tiTrayIcon;
    TMainHotKey *m_hotKey;
    QMenu *pmProject;
    QMenu *pmTasks;
    QMenu *pmPeriods;
    QMenu *pmPop1;
    QMenu *pmPop2;

    TMainLists *m_lists = nullptr;
    TMainListCommands *m_listCommands = nullptr;

    TCommandTable m_commands;
};
