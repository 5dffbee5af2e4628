#include "app/qmbMain.h"

#include "platform/files/FileNameBytes.h"
#include "platform/widgets/GroupingModel.h"
#include "platform/ini/IniFile.h"
#include "platform/sql/OleDate.h"
#include "platform/sql/ProgramClock.h"
#include "app/data/QmDatabase.h"
#include "platform/ini/RegistryStore.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/Ribbon.h"
#include "common/klaCoreMsgDX.h"
#include "common/klaFormPlacement.h"
#include "common/klaHelpTopic.h"
#include "common/klaUtils.h"
#include "common/klaVer.h"
#include "app/dialogs/qmbEditPeriod.h"
#include "app/dialogs/qmbEditPeriodMove.h"
#include "app/dialogs/qmbEditProject.h"
#include "app/dialogs/qmbEditTask.h"
#include "app/dialogs/qmbFileNew.h"
#include "app/dialogs/qmbRecordDialog.h"
#include "app/qmbBalloonRoute.h"
#include "app/qmbListColumns.h"
#include "app/qmbMainHotKey.h"
#include "app/qmbMainStatusBar.h"
#include "app/qmbMessageQueue.h"
#include "app/qmbTickSound.h"
#include "common/ProductFolders.h"
#include "common/DataErrorBox.h"
#include "app/data/QmPeriodStore.h"
#include "app/data/QmRecorder.h"
#include "app/data/qmbRunningTime.h"
#include "app/qmbSystemReport.h"
#include "app/dialogs/qmbWelcomeStart.h"
#include "app/dialogs/qmbCustomerInfo.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QUrl>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

QString versionDigits()
{
    return oqVerInfo().GetVersionDigitsA(false);
}

}

void TQMMain::flushKeys(int times)
{
    for (int i = 0; i < times; ++i)
        FlushKeyboardMessages();
}

void TQMMain::TrimWorkingSet()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    QCoreApplication::processEvents();
}

// ---------------------------------------------------------------------------------------------
// Creation and life cycle

TQMMain::TQMMain(QWidget *parent)
    : QMainWindow(parent), m_db(new QmDatabase(this)), m_recorder(new QmRecorder(m_db, this)),
      m_messages(new TMessageQueue(this))
{
    setObjectName(QStringLiteral("QMMain"));
    m_db->setSettingsPath(SettingsIniPath());
    setFont(QFont(QStringLiteral("Segoe UI"), 9));
    resize(922, 576);
    setMinimumSize(664, 515);

    buildRibbon();
    buildLists();
    m_status = new TMainStatusBar(statusBar());
    buildTray();

    m_hotKey = new TMainHotKey(this);
    connect(m_recorder, &QmRecorder::recordingChanged, this, &TQMMain::UpdateTimer);
    connect(m_recorder, &QmRecorder::tickSounded, new TTickSound(this), &TTickSound::play);
    m_recorder->setHoldLine([] { return QApplication::modalWindow() != nullptr; });
    connect(m_recorder, &QmRecorder::runningTimeChanged, this, [this](const QString &text) {
        m_lbl2->setText(text);
        m_status->setRunningTime(text);
    });
    // "%" is edited in the lists only where the file can store it.
    const auto progressFollowsFile = [this] {
        m_projects->setProgressEditable(m_db->isWritable());
        m_tasks->setProgressEditable(m_db->isWritable());
    };
    connect(m_db, &QmDatabase::connected, this, &TQMMain::UpdateTimer);
    connect(m_db, &QmDatabase::connected, this, progressFollowsFile);
    connect(m_db, &QmDatabase::disconnected, this, [this, progressFollowsFile] {
        progressFollowsFile();
        UpdateTimer();
        clearLists();
    });
    connect(m_db, &QmDatabase::recentFilesChanged, this,
            [this] { m_ribbon->applicationMenu()->recentPane()->setItems(m_db->recentFiles()); });

    // Settings of the start, with nothing recorded yet.
    bClosed = false;
    m_ribbon->setCurrentIndex(0);
    readCreationSettings();
    m_lbl2->clear();
    lblL1->clear();
    // The "Screen" flag hides the version in the caption.
    {
        RegistryStore registry;
        const QString key = QStringLiteral("HKCU\\Software\\Brix\\");
        if (!registry.keyExists(key))
            registry.createKey(key);
        bNoVer = registry.readString(key, QStringLiteral("Screen")).value_or(QString()) == QLatin1String("1");
    }
    updateCaption();
    connect(m_ribbon, &Ribbon::documentNameChanged, this, &TQMMain::updateCaption);
    // A placement that cannot be restored leaves the default one.
    StoreFormPlacement(false, this, objectName(), QStringLiteral("Quillmark"));
    // Commands, hot key and recent files, no file open yet.
    UpdateMenus();
    m_hotKey->HotKey(true);
    m_db->loadRecentFiles();
    m_ribbon->applicationMenu()->recentPane()->setItems(m_db->recentFiles());
    bSemaCheck = false;
    TrimWorkingSet();
    UpdateTimer();
    bInitOnce = false;
    LoadGridWidth();

    // Session end and a terminate signal end the program the orderly way.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (!bClosed)
            closeSequence();
    });
}

TQMMain::~TQMMain()
{
    MainHideBalloon();
    StoreFormPlacement(true, this, objectName(), QStringLiteral("Quillmark"));
    writeFilterSettings();
    SaveGridWidth();
    m_db->saveRecentFiles();
    m_hotKey->HotKey(false);
}

void TQMMain::closeSequence()
{
    const TMessageQueue::Busy busy(*m_messages);
    emit closing();
    // Only a running period needs ending; Stop's read-only notice would hold up the exit.
    if (GetTimer())
        btnCStopClick();
    mnuFileCloseClick();
    bClosed = true;
    if (tiTrayIcon)
        tiTrayIcon->hide();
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
        applyStoredPanes();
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
    const QString caption = MainCaption(bNoVer, versionDigits());
    const QString doc = m_ribbon->documentName();
    setWindowTitle(doc.isEmpty() ? caption : doc + QStringLiteral(" - ") + caption);
}

TRecordContext TQMMain::recordContext()
{
    return RecordContextFor(*m_db, this, [this] { ShowCustomers(recordContext()); });
}

// ---------------------------------------------------------------------------------------------
// Building the window

bool TQMMain::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == cbTo && e->type() == QEvent::MouseButtonRelease) {
        btnFilterClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

void TQMMain::btnHHelpClick()
{
    flushKeys(2);
    ShowHelpTopic(m_ribbon->currentIndex() == 0 ? QStringLiteral("main-window") : QStringLiteral("help_tab"));
    flushKeys(2);
}

void TQMMain::btnHLink(const QString &path, const QString &query)
{
    // The maker's one host, the same the text macros name.
    QUrl url(ExpandProductText(QStringLiteral("%WEBSITE%")));
    url.setPath(path);
    if (!query.isEmpty())
        url.setQuery(query);
    if (!QDesktopServices::openUrl(url))
        TaskInfoBox(QString(),
                    QStringLiteral("Attempt to open website failed: ") + EscapeMessageText(url.toString()),
                    QString());
    flushKeys(2);
}

// ---------------------------------------------------------------------------------------------
// Guards and list commands

bool TQMMain::IsReadOnly()
{
    if (m_db->isConnected() && m_db->isReadOnly()) {
        TaskInfoBox(QString(), QStringLiteral("Database is Read-Only."), QString());
        return true;
    }
    return false;
}

bool TQMMain::IsSelProject(int iNo)
{
    QString text;
    switch (iNo) {
    case 0: text = QStringLiteral("Please select a Project"); break;
    case 1:
    case 2: text = QStringLiteral("Please make sure a Project is selected"); break;
    case 3: text = QStringLiteral("You cannot start the timer without having a Project created in the main window."); break;
    }
    return warnUnselected(projectRow(), dgProject, text);
}

bool TQMMain::IsSelTask(int iNo)
{
    QString text;
    switch (iNo) {
    case 0: text = QStringLiteral("Please select a Task"); break;
    case 1: text = QStringLiteral("Please make sure a Task is selected"); break;
    case 3: text = QStringLiteral("You cannot start the timer without having a Task created in the main window."); break;
    }
    return warnUnselected(taskRow(), dgTask, text);
}

bool TQMMain::IsSelPeriod(int iNo)
{
    return warnUnselected(periodRow() || iNo != 0, dgPeriod, QStringLiteral("Please select a Period"));
}

bool TQMMain::warnUnselected(bool selected, QWidget *at, const QString &text)
{
    MainHideBalloon();
    if (selected)
        return false;
    if (!text.isEmpty())
        MainShowBalloon(at, text);
    return true;
}

void TQMMain::btnPAddClick()
{
    if (!m_db->isConnected() || IsReadOnly())
        return;
    EditProject(recordContext(), 1, 0, true);
    UpdateMenus();
}

void TQMMain::btnPEditClick()
{
    if (IsSelProject(0))
        return;
    const qint64 code = currentProjectCode();
    EditProject(recordContext(), 1, code, false);
}

void TQMMain::btnPDeleteClick()
{
    if (!m_db->isConnected() || IsReadOnly() || IsSelProject(0))
        return;
    const TListRow p = *projectRow();
    if (TaskConfirmBox(QString(), QStringLiteral("Delete this Project?"),
                       QStringLiteral("The Project is: ") + EscapeMessageText(p.sName)) != mrOk)
        return;
    WithDataErrorBox([&] { periodStore().deleteProject(p.iCode); });
    UpdateMenus();
}

bool TQMMain::toggleHide(void (QmPeriodStore::*setHidden)(qint64, bool), const TListRow *row)
{
    if (!m_db->isConnected() || IsReadOnly() || !row)
        return false;
    WithDataErrorBox([&] { (periodStore().*setHidden)(row->iCode, !row->bHide); });
    return true;
}

void TQMMain::mnuPmPHideClick()
{
    toggleHide(&QmPeriodStore::setProjectHidden, projectRow());
}

void TQMMain::btnTAddClick()
{
    if (!m_db->isConnected() || IsReadOnly())
        return;
    if (m_projects->rowCount() == 0)
        return;
    if (IsSelProject(1))
        return;
    const TListRow p = *projectRow();
    EditTask(recordContext(), 2, p.iCode, 0, true, p.bTrack, p.bPayable, p.bPaidup);
    UpdateMenus();
}

void TQMMain::btnTEditClick()
{
    if (!m_db->isConnected() || IsSelProject(1) || IsSelTask(0))
        return;
    EditTask(recordContext(), 2, 0, currentTaskCode(), false, false, false, false);
}

void TQMMain::btnTDelClick()
{
    if (!m_db->isConnected() || IsReadOnly() || IsSelProject(1) || IsSelTask(0))
        return;
    const TListRow t = *taskRow();
    if (TaskConfirmBox(QString(), QStringLiteral("Delete this Task?"),
                       QStringLiteral("The Task is: ") + EscapeMessageText(t.sName)) == mrOk)
        WithDataErrorBox([&] { periodStore().deleteTask(t.iCode); });
    UpdateMenus();
}

void TQMMain::mnuPmTHideClick()
{
    toggleHide(&QmPeriodStore::setTaskHidden, taskRow());
}

void TQMMain::btnCAddClick()
{
    MainHideBalloon();
    if (!m_db->isConnected() || IsReadOnly() || IsSelProject(1) || IsSelTask(0))
        return;
    const TListRow p = *projectRow();
    const TListRow t = *taskRow();
    const qint64 code = EditPeriod(recordContext(), m_fDefBilling, p.iCode, t.iCode, 0, t.bTrack,
                                   t.bPayable, t.bPaidup);
    const int row = code ? selectPeriod(code) : -1;
    if (row < 0)
        return;
    const TPeriodRow &added = m_periods->rows().at(row);
    // A period stored without an end is running: the window records it from now on.
    if (!added.dtEndTime)
        m_recorder->follow(code);
}

void TQMMain::btnCEditClick()
{
    MainHideBalloon();
    if (!m_db->isConnected() || IsSelProject(1) || IsSelTask(1) || IsSelPeriod(0))
        return;
    const TPeriodRow c = *periodRow();
    EditPeriod(recordContext(), m_fDefBilling, currentProjectCode(), currentTaskCode(), c.iCode, false,
               false, false);
}

void TQMMain::mnuPmCMoveClick()
{
    MainHideBalloon();
    if (!m_db->isConnected() || IsSelProject(1) || IsSelTask(1) || IsSelPeriod(0))
        return;
    const qint64 period = currentPeriodCode();
    // After a move the lists start again from the first project; a cancelled one changes nothing.
    if (MovePeriod(recordContext(), currentProjectCode(), currentTaskCode(), period, currentTaskName()))
        showFirstProject();
}

void TQMMain::btnCDeleteClick()
{
    MainHideBalloon();
    if (!m_db->isConnected() || IsReadOnly() || IsSelProject(1) || IsSelTask(1))
        return;
    const TPeriodRow *row = periodRow();
    if (m_periods->rowCount() == 0 || !row) {
        TaskInfoBox(QString(), QStringLiteral("Nothing to Delete"), QString());
        return;
    }
    const TPeriodRow c = *row;
    const QString footer = QStringLiteral("Period between ") + TPeriodListModel::DateTimeText(c.dtBeginTime)
                           + QStringLiteral(" and ") + TPeriodListModel::DateTimeText(c.dtEndTime)
                           + QStringLiteral(". Working time is ") + TPeriodListModel::PeriodWorkTime(c);
    if (TaskConfirmBox(QString(), QStringLiteral("Delete this Period?"), footer) != mrOk)
        return;
    WithDataErrorBox([&] { periodStore().deletePeriod(c.iCode); });
}

void TQMMain::btnUpAClick()
{
    const bool hide = m_panelTag == 0;
    command("btnUpA")->setChecked(!hide);
    pnlFilterA->setFixedHeight(hide ? 1 : 105);
    for (QWidget *w : pnlFilterA->findChildren<QWidget *>())
        w->setVisible(!hide);
    m_panelTag = hide ? 1 : 0;
}

void TQMMain::btnShowAClick()
{
    cbShowAllHidden->setChecked(!cbShowAllHidden->isChecked());
}

void TQMMain::cbShowAllHiddenClick()
{
    if (bSemaCheck)
        return;
    command("btnShowA")->setChecked(cbShowAllHidden->isChecked());
    if (!m_db->isConnected())
        return;
    bSemaCheck = true;
    UpdateProject(-1);
    bSemaCheck = false;
}

void TQMMain::btnFilterClick()
{
    if (!m_db->isConnected()) {
        btnFilter->setChecked(m_filterOn);
        return;
    }
    m_filterOn = !m_filterOn;
    btnFilter->setChecked(m_filterOn);
    btnFilter->setText(m_filterOn ? QStringLiteral("Unfilter") : QStringLiteral("Filter From:"));
    dbProjectsAfterScroll();
}

// ---------------------------------------------------------------------------------------------
// Time recording

void TQMMain::btnCStartClick()
{
    MainHideBalloon();
    if (!m_db->isConnected() || IsReadOnly() || IsSelProject(3) || IsSelTask(3))
        return;
    const qint64 period = m_recorder->start(currentProjectCode(), currentTaskCode(), m_fDefBilling);
    if (period == 0)
        return;
    selectPeriod(period);
}

void TQMMain::btnCStopClick()
{
    MainHideBalloon();
    if (!m_db->isConnected() || IsReadOnly() || IsSelProject(3) || IsSelTask(3))
        return;
    // The store's change signals repaint the lists; the row stays where it was.
    const qint64 period = currentPeriodCode();
    if (m_recorder->stop())
        selectPeriod(period);
}

bool TQMMain::GetTimer() const
{
    return m_recorder->isRecording();
}

void TQMMain::tmPeriodTimer()
{
    m_recorder->tick();
}
