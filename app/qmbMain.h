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
#include "platform/widgets/TickingLabel.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QSplitter;
class QmRecorder;
class TMainFileCommands;
class TMainHotKey;
class TMainListCommands;
class TMainLists;
class TMainRecording;
class TMainStatusBar;
class TMainTray;
class TMainWindowSettings;
class TMessageQueue;
class Ribbon;

// The main window: ribbon, the project, task and period lists, the running time, the status bar.
// Parts of their own keep the lists and their commands, the file commands, the settings, the tray
// icon, Start and Stop and the global hot key. It owns the program's one data file connection and
// the recorder. Closing it only hides it; it really closes once the close mode is Exit (File >
// Exit, the exit command).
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
    TMainFileCommands &files() { return *m_files; }
    TMainWindowSettings &settings() { return *m_settings; }
    TMainRecording &recording() { return *m_recording; }
    CloseMode closeMode() const { return m_closeMode; }
    // The window has closed for good (the exit ran): no tray panel opens any more.
    bool closed() const { return bClosed; }

    // The three lists with their current rows, and their commands.
    TMainLists &lists() const { return *m_lists; }
    TMainListCommands &listCommands() const { return *m_listCommands; }
    QLabel *runningTimeLabel() const { return m_lbl2; }

    // The command line of this start (all parameters joined by blanks, trimmed); the deferred
    // start opens it. Defaults to the application's arguments.
    void setCommandLinePath(const QString &path) { m_commandLine = path; m_commandLineSet = true; }

public slots:
    void btnExitClick();


    // Commands
    void UpdateMenus();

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
    void updateCaption();
    void closeSequence();
    // The file part's news shown: lists, commands, running time, recent files.
    void followFiles();

    QmDatabase *m_db;
    QmRecorder *m_recorder;
    TMessageQueue *m_messages;
    TMainWindowSettings *m_settings;
    QString m_commandLine;
    bool m_commandLineSet = false;
    bool bClosed = false;
    CloseMode m_closeMode = CloseMode::Hide;

    // the window's state: flags of the start
    bool bInitOnce = false;

    // controls
    Ribbon *m_ribbon;
    QFrame *pnlLeft;
    QSplitter *m_leftSplit;
    QFrame *pnlProjects;
    QFrame *pnlTasks;
    QSplitter *splitVert;
    QFrame *pnlRight;
    QFrame *gbVisible;
    TickingLabel *m_lbl2;
    QLabel *lblL1;
    TMainStatusBar *m_status;
    TMainTray *m_tray;
    TMainHotKey *m_hotKey;
    TMainFileCommands *m_files;
    TMainRecording *m_recording;
    QMenu *pmProject;
    QMenu *pmTasks;
    QMenu *pmPeriods;
    QMenu *pmPop1;
    QMenu *pmPop2;

    TMainLists *m_lists = nullptr;
    TMainListCommands *m_listCommands = nullptr;

    TCommandTable m_commands;
};
