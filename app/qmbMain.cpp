#include "app/qmbMain.h"

#include "app/data/QmDatabase.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/TickingLabel.h"
#include "platform/widgets/GroupingModel.h"
#include "platform/widgets/PaneCycle.h"
#include "platform/widgets/FocusReports.h"
#include "platform/widgets/PopupAccessibility.h"
#include "platform/widgets/Ribbon.h"
#include "platform/ini/RegistryStore.h"
#include "common/klaCoreMsgDX.h"
#include "common/SettingsNotSaved.h"
#include "common/klaFormPlacement.h"
#include "platform/widgets/ScreenFit.h"
#include "common/klaUtils.h"
#include "common/klaVer.h"
#include "app/qmbBalloonRoute.h"
#include "app/qmbMainFile.h"
#include "app/qmbMainListCommands.h"
#include "app/qmbMainListViews.h"
#include "app/qmbMainHotKey.h"
#include "app/qmbMainRecording.h"
#include "app/qmbMainStatusBar.h"
#include "app/qmbMainTray.h"
#include "app/qmbMainWindowSettings.h"
#include "app/qmbMessageQueue.h"
#include "app/qmbTickSound.h"
#include "common/ProductFolders.h"
#include "app/data/QmRecorder.h"
#include "app/qmbSystemReport.h"
#include "app/dialogs/qmbWelcomeStart.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString versionDigits()
{
    return oqVerInfo().GetVersionDigitsA(false);
}

}

// ---------------------------------------------------------------------------------------------
// Creation and life cycle

TQMMain::TQMMain(QWidget *parent)
    : QMainWindow(parent), m_db(new QmDatabase(this)), m_recorder(new QmRecorder(m_db, this)),
      m_messages(new TMessageQueue(this)), m_settings(new TMainWindowSettings(*m_db, *m_recorder, this))
{
    setObjectName(QStringLiteral("QMMain"));
    m_db->setSettingsPath(SettingsIniPath());
    setFont(QFont(QStringLiteral("Segoe UI"), 9));
    resize(922, 576);
    setMinimumSize(664, 515);
    // This window, its dialogs and Qt's own fit a small or scaled screen each time they show.
    KeepWindowsOnScreen();

    m_files = new TMainFileCommands(*m_db, *m_messages, this,
                                    [this] { return std::pair(m_lists->currentProjectCode(), m_lists->currentTaskCode()); });
    m_recording = new TMainRecording(
        *m_recorder, *m_settings,
        {[this] {
             return !m_db->isConnected() || m_listCommands->IsReadOnly() || m_listCommands->IsSelProject(3)
                 || m_listCommands->IsSelTask(3);
         },
         [this] { return m_lists->currentProjectCode(); }, [this] { return m_lists->currentTaskCode(); },
         [this] { return m_lists->currentPeriodCode(); }, [this](qint64 period) { m_lists->selectPeriod(period); }},
        this);
    buildRibbon();
    buildLists();
    m_settings->setViews({m_ribbon, splitVert, m_leftSplit, m_lists->projectGrid(), m_lists->taskGrid(),
                         &m_lists->projectColumns(), &m_lists->taskColumns()});
    connect(m_settings, &TMainWindowSettings::colorsChanged, m_lists, &TMainLists::colorsChanged);
    m_status = new TMainStatusBar(statusBar());
    m_tray = new TMainTray(this, *m_settings, [this] { return m_lists->currentTaskCode(); });

    m_hotKey = new TMainHotKey(this);
    followFiles();
    // Start and Stop follow whether a period is being recorded.
    const auto UpdateTimer = [this] {
        m_commands.applyRules(commandState(), {TCommandRule::NotRecording, TCommandRule::Recording});
    };
    connect(m_recorder, &QmRecorder::recordingChanged, this, UpdateTimer);
    connect(m_recorder, &QmRecorder::tickSounded, new TTickSound(this), &TTickSound::play);
    m_recorder->setHoldLine([] { return QApplication::modalWindow() != nullptr; });
    connect(m_recorder, &QmRecorder::runningTimeChanged, this, [this](const QString &text) {
        m_lbl2->setText(text);
        m_status->setRunningTime(text);
    });
    connect(m_db, &QmDatabase::connected, this, UpdateTimer);
    connect(m_db, &QmDatabase::disconnected, this, [this, UpdateTimer] {
        UpdateTimer();
        m_lists->clear();
    });
    connect(m_db, &QmDatabase::recentFilesChanged, this,
            [this] { m_ribbon->applicationMenu()->recentPane()->setItems(m_db->recentFiles()); });
    // Told once the open is done, not in the middle of it.
    connect(m_db, &QmDatabase::settingsNotSaved, this, &ReportSettingsNotSaved, Qt::QueuedConnection);

    // Settings of the start, with nothing recorded yet.
    bClosed = false;
    m_ribbon->setCurrentIndex(0);
    const TCreationSettings s = m_settings->readCreationSettings();
    m_lists->applyFilterSettings({s.dtBeginDate, s.dtEndDate, s.bShowAllPeriods, s.bShowHidden, s.iShowPanel != 0});
    m_lbl2->clear();
    lblL1->clear();
    updateCaption();
    connect(m_ribbon, &Ribbon::documentNameChanged, this, &TQMMain::updateCaption);
    // A placement that cannot be restored leaves the default one.
    StoreFormPlacement(false, this, objectName(), QStringLiteral("Quillmark"));
    // Commands, hot key and recent files, no file open yet.
    UpdateMenus();
    m_hotKey->HotKey(true);
    m_db->loadRecentFiles();
    m_ribbon->applicationMenu()->recentPane()->setItems(m_db->recentFiles());
    TrimWorkingSet();
    UpdateTimer();
    bInitOnce = false;
    m_settings->LoadGridWidth();

    // Session end and a terminate signal end the program the orderly way.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (!bClosed)
            closeSequence();
    });
}

TQMMain::~TQMMain()
{
    MainHideBalloon();
    // One message for all the window's settings, naming the settings file before the placements'.
    QString placementError;
    const bool placed = SaveFormPlacement(this, objectName(), QStringLiteral("Quillmark"), &placementError);
    SettingsSaves saves;
    m_settings->writeFilterSettings(m_lists->filterSettings(), saves);
    m_settings->SaveGridWidth(saves);
    QString error;
    saves.note(m_db->saveRecentFiles(&error), m_db->settingsPath(), error);
    saves.note(placed, RegistryStore::defaultPath(), placementError);
    saves.reportLater();
    m_hotKey->HotKey(false);
}

void TQMMain::closeSequence()
{
    const TMessageQueue::Busy busy(*m_messages);
    emit closing();
    // Only a running period needs ending; Stop's read-only notice would hold up the exit.
    if (m_recorder->isRecording())
        m_recording->btnCStopClick();
    m_files->mnuFileCloseClick();
    bClosed = true;
    m_tray->hideIcon();
}

void TQMMain::followFiles()
{
    connect(m_files, &TMainFileCommands::opened, this, [this] {
        m_lists->showFile(m_db->companyProjectId());
        UpdateMenus();   // Start and Stop included
        m_ribbon->applicationMenu()->recentPane()->setItems(m_db->recentFiles());
    });
    connect(m_files, &TMainFileCommands::openFailed, this, [this] {
        // A file that could not be opened left the open one as it was.
        if (!m_db->isConnected())
            m_lists->clear();
        UpdateMenus();
    });
    connect(m_files, &TMainFileCommands::closed, this, [this] {
        m_lists->clear();
        UpdateMenus();
    });
    connect(m_files, &TMainFileCommands::savedAs, this, [this] {
        m_lists->showFile(m_db->companyProjectId());
    });
    connect(m_files, &TMainFileCommands::commandsChanged, this, &TQMMain::UpdateMenus);
}

void TQMMain::btnExitClick()
{
    m_closeMode = CloseMode::Exit;
    close();
}

void TQMMain::closeEvent(QCloseEvent *event)
{
    MainHideBalloon();
    if (m_closeMode != CloseMode::Exit) {
        event->ignore();
        // Without a tray the window must stay reachable: it goes to the task bar instead.
        if (QSystemTrayIcon::isSystemTrayAvailable())
            hide();
        else
            showMinimized();
        return;
    }
    closeSequence();
    event->accept();
    QCoreApplication::quit();
}

void TQMMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!bInitOnce) {
        bInitOnce = true;
        m_settings->applyStoredPanes();
        QMetaObject::invokeMethod(this, &TQMMain::WMShow, Qt::QueuedConnection);
    }
}

void TQMMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    const QList<int> sizes = m_leftSplit->sizes();
    const int left = pnlLeft->height();
    if (sizes.size() == 2) {
        const int projects = ProjectsPanelHeight(sizes[0], left);
        if (projects != sizes[0])
            m_leftSplit->setSizes({projects, qMax(0, left - projects)});
    }
    m_status->fitTo(width());
}

bool TQMMain::event(QEvent *e)
{
    // The first status-bar panel shows the hint of whatever the mouse is over.
    if (e->type() == QEvent::StatusTip) {
        m_status->setHint(static_cast<QStatusTipEvent *>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

void TQMMain::updateCaption()
{
    const QString caption = MainCaption(m_settings->noVersion(), versionDigits());
    const QString doc = m_ribbon->documentName();
    setWindowTitle(doc.isEmpty() ? caption : doc + QStringLiteral(" - ") + caption);
}

// ---------------------------------------------------------------------------------------------
// Building the window

namespace {

// Holds one widget at the slot's own size. A widget of fixed size lays nothing out when its content
// changes: the running-time label gets a new text every second and only repaints.
class FixedSizeSlot : public QWidget
{
public:
    FixedSizeSlot(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child)
    {
        child->setParent(this);
        setSizePolicy(child->sizePolicy());
    }
    QSize sizeHint() const override { return m_child->sizeHint(); }
    QSize minimumSizeHint() const override { return m_child->minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent *) override { m_child->setFixedSize(size()); }

private:
    QWidget *m_child;
};

} // namespace

void TQMMain::buildLists()
{
    m_lists = new TMainLists(*m_db, &m_settings->rowColors(), this);
    m_listCommands = new TMainListCommands(*m_db, *m_lists, *m_recorder, [this] { return m_settings->fDefBilling(); }, this);

    auto *central = new QWidget(this);
    auto *centralLayout = new QHBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    splitVert = new QSplitter(Qt::Horizontal, central);
    splitVert->setObjectName(QStringLiteral("splitVert"));
    splitVert->setHandleWidth(8);
    splitVert->setChildrenCollapsible(false);
    centralLayout->addWidget(splitVert);

    pnlLeft = new QFrame(splitVert);
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    auto *leftLayout = new QVBoxLayout(pnlLeft);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_leftSplit = new QSplitter(Qt::Vertical, pnlLeft);
    m_leftSplit->setChildrenCollapsible(false);
    leftLayout->addWidget(m_leftSplit);
    // The projects above the tasks: each a frame holding its grid.
    auto makeListPanel = [this](QFrame *&panel, const QString &panelName, QWidget *grid) {
        panel = new QFrame(m_leftSplit);
        panel->setObjectName(panelName);
        auto *layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(grid);
    };
    makeListPanel(pnlProjects, QStringLiteral("pnlProjects"), m_lists->projectGrid());
    makeListPanel(pnlTasks, QStringLiteral("pnlTasks"), m_lists->taskGrid());
    pnlLeft->setMinimumWidth(m_lists->minimumListsWidth());

    pnlRight = new QFrame(splitVert);
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    auto *rl = new QVBoxLayout(pnlRight);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    rl->addWidget(m_lists->filterPanel());

    gbVisible = new QFrame(pnlRight);
    gbVisible->setObjectName(QStringLiteral("gbVisible"));
    gbVisible->setFixedHeight(41);
    gbVisible->setFrameShape(QFrame::StyledPanel);
    auto *gl = new QHBoxLayout(gbVisible);
    gl->setContentsMargins(6, 1, 4, 1);
    auto *labels = new QVBoxLayout;
    labels->setSpacing(0);
    // Long names are elided, never widening the panes; the tooltip has them in full.
    m_lbl2 = new TickingLabel(QStringLiteral("lbl2"), gbVisible);
    m_lbl2->setObjectName(QStringLiteral("lbl2"));
    lblL1 = new ElidedLabel(QStringLiteral("lblL1"), gbVisible);
    lblL1->setObjectName(QStringLiteral("lblL1"));
    // They show project and task names: as written, and never wider than the pane gives them.
    for (QLabel *l : std::initializer_list<QLabel *>{m_lbl2, lblL1}) {
        l->setTextFormat(Qt::PlainText);
        l->setSizePolicy(QSizePolicy::Ignored, l->sizePolicy().verticalPolicy());
    }
    // The running line paints its own background, so its new text every second repaints it
    // alone, not the panes behind it.
    m_lbl2->setAutoFillBackground(true);
    labels->addWidget(new FixedSizeSlot(m_lbl2, gbVisible));
    labels->addWidget(lblL1);
    gl->addLayout(labels, 1);
    gl->addWidget(m_lists->filterPanelButton());
    rl->addWidget(gbVisible);
    rl->addWidget(m_lists->periodGrid(), 1);

    splitVert->addWidget(pnlLeft);
    splitVert->addWidget(pnlRight);
    splitVert->setStretchFactor(1, 1);
    setCentralWidget(central);
    buildPopupMenus();

    // The commands and the status bar follow the current rows.
    connect(m_lists, &TMainLists::projectRowsShown, this,
            [this] { m_commands.applyRules(commandState(), {TCommandRule::ProjectRows}); });
    connect(m_lists, &TMainLists::taskRowsShown, this,
            [this] { m_commands.applyRules(commandState(), {TCommandRule::TaskRows}); });
    connect(m_lists, &TMainLists::pathChanged, this, [this](const QString &path) {
        lblL1->setText(path);
        m_status->setPath(path);
    });
    connect(m_lists, &TMainLists::filterPanelShown, command("btnUpA"), &QAction::setChecked);
    connect(m_lists, &TMainLists::hiddenShownChanged, command("btnShowA"), &QAction::setChecked);
    connect(m_listCommands, &TMainListCommands::menusToUpdate, this, &TQMMain::UpdateMenus);

    new PaneCycle(this, {m_ribbon, m_lists->projectGrid(), m_lists->taskGrid(), m_lists->periodGrid()});
    // The lists' menus, like every popup of the program, are found from the accessibility root.
    ShowPopupsToAccessibility();
    KeepFocusReportsWithTheFocus();
}
