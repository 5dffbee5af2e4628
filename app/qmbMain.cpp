#include "qmbMain.h"
#include "common/klaCoreHelpAbout.h"

#include "GlobalHotKey.h"
#include "GroupingModel.h"
#include "IniFile.h"
#include "OleDate.h"
#include "ProgramClock.h"
#include "QmDatabase.h"
#include "RegistryStore.h"
#include "Ribbon.h"
#include "SqlExec.h"
#include "klaCoreMsgDX.h"
#include "klaFormPlacement.h"
#include "klaHelpTopic.h"
#include "klaUtils.h"
#include "klaVer.h"
#include "qmbEditPeriod.h"
#include "qmbEditPeriodMove.h"
#include "qmbEditProject.h"
#include "qmbEditTask.h"
#include "qmbFileNew.h"
#include "qmbRecordDialog.h"
#include "qmbBalloonRoute.h"
#include "qmbCore.h"
#include "qmbRunningTime.h"
#include "qmbSystemReport.h"
#include "qmbTimePanel.h"
#include "qmbWelcomeStart.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSoundEffect>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#ifdef __GLIBC__
#include <malloc.h>
#endif

TQMMain *QMMain = nullptr;

namespace {
const QString kWebSite = QStringLiteral("https://www.quillmark.net");
const QString kNotYetAvailable = QStringLiteral("not yet available");

TQMMain::TimePanelShower &timePanelShower()
{
    static TQMMain::TimePanelShower s;
    return s;
}

// Gives memory back to the system after a dialog closed, then lets pending events run.
void TrimWorkingSet()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    QCoreApplication::processEvents();
}

QString versionDigits()
{
    return oqVerInfo().GetVersionDigitsA(false);
}

void flushKeys(int times)
{
    for (int i = 0; i < times; ++i)
        FlushKeyboardMessages();
}

const TListRow *currentListRow(const QTableView *grid, const TNamedListModel *model)
{
    const int row = grid->currentIndex().row();
    return row >= 0 && row < model->rows().size() ? &model->rows().at(row) : nullptr;
}

// A row not in the list (-1) makes the first one current, if there is one.
void selectListRow(QTableView *grid, int row)
{
    if (row < 0 && grid->model()->rowCount() > 0)
        row = 0;
    if (row >= 0)
        grid->setCurrentIndex(grid->model()->index(row, 0));
}
}

void TQMMain::setTimePanelShower(TimePanelShower shower)
{
    timePanelShower() = std::move(shower);
}

// ---------------------------------------------------------------------------------------------
// Creation and life cycle

TQMMain::TQMMain(QWidget *parent)
    : QMainWindow(parent), m_db(new QmDatabase(this))
{
    QMMain = this;
    setObjectName(QStringLiteral("QMMain"));
    setFont(QFont(QStringLiteral("Segoe UI"), 9));
    resize(922, 576);
    setMinimumSize(664, 515);

    buildRibbon();
    buildLists();
    buildStatusBar();
    buildTray();
    buildKeys();

    m_hotKey = new GlobalHotKey(this);
    connect(m_hotKey, &GlobalHotKey::activated, this, [this] { WMHotKey(iHotkey2); });
    tmPeriod = new QTimer(this);
    tmPeriod->setObjectName(QStringLiteral("tmPeriod"));
    tmPeriod->setInterval(1000);
    connect(tmPeriod, &QTimer::timeout, this, &TQMMain::tmPeriodTimer);

    connect(m_db, &QmDatabase::connected, this, &TQMMain::UpdateTimer);
    connect(m_db, &QmDatabase::disconnected, this, [this] {
        SetTimer(false);
        clearLists();
    });
    connect(m_db, &QmDatabase::recentFilesChanged, this,
            [this] { m_ribbon->applicationMenu()->recentPane()->setItems(m_db->recentFiles()); });

    // 1-3
    bClosed = false;
    m_ribbon->setCurrentIndex(0);
    readCreationSettings();
    m_lbl2->clear();
    lblL1->clear();
    // 4
    {
        RegistryStore registry;
        const QString key = QStringLiteral("HKCU\\Software\\Brix\\");
        if (!registry.keyExists(key))
            registry.createKey(key);
        bNoVer = registry.readString(key, QStringLiteral("Screen")).value_or(QString()) == QLatin1String("1");
    }
    updateCaption();
    connect(m_ribbon, &Ribbon::documentNameChanged, this, &TQMMain::updateCaption);
    // 5: a placement that cannot be restored leaves the default one
    StoreFormPlacement(false, this, objectName(), QStringLiteral("Quillmark"));
    // 9
    UpdateMenus();
    HotKey(true);
    m_db->loadRecentFiles();
    m_ribbon->applicationMenu()->recentPane()->setItems(m_db->recentFiles());
    bSemaCheck = false;
    TrimWorkingSet();
    SetTimer(false);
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
    HotKey(false);
    if (QMMain == this)
        QMMain = nullptr;
}

void TQMMain::closeSequence()
{
    FreeTimePanel();
    btnCStopClick();
    mnuFileCloseClick();
    bClosed = true;
    if (tiTrayIcon)
        tiTrayIcon->hide();
}

void TQMMain::closeEvent(QCloseEvent *event)
{
    MainHideBalloon();
    if (Tag != ExitTag) {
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
    const int w = StatusPanelWidth(width());
    for (QLabel *panel : m_stsbr)
        panel->setFixedWidth(w);
}

bool TQMMain::event(QEvent *e)
{
    // The first status-bar panel shows the hint of whatever the mouse is over.
    if (e->type() == QEvent::StatusTip) {
        m_stsbr[0]->setText(static_cast<QStatusTipEvent *>(e)->tip());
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

void TQMMain::notYetAvailable()
{
    m_stsbr[0]->setText(kNotYetAvailable);
}

TRecordContext TQMMain::recordContext()
{
    TRecordContext c;
    c.db = m_db->database();
    c.readOnly = m_db->isReadOnly();
    c.reCalcWorkTime = [this] { m_db->reCalcWorkTime(); };
    c.mainWindow = this;
    return c;
}

// ---------------------------------------------------------------------------------------------
// Building the window

QAction *TQMMain::makeAction(const QString &name, const QString &text, const QString &hint,
                             const QString &tip, void (TQMMain::*slot)())
{
    auto *a = new QAction(text, this);
    a->setObjectName(name);
    a->setStatusTip(hint);
    if (!tip.isEmpty())
        setKeyTip(a, tip);
    if (slot)
        connect(a, &QAction::triggered, this, slot);
    return a;
}

void TQMMain::buildRibbon()
{
    QStyle *st = style();
    m_ribbon = new Ribbon(this);
    m_ribbon->setApplicationButtonText(QStringLiteral("Quillmark"));
    m_ribbon->applicationButton()->setProperty("qmKeyTip", QStringLiteral("F"));
    setMenuWidget(m_ribbon);

    mnuFileNew = makeAction("mnuFileNew", "&New...", "New", {}, &TQMMain::mnuFileNewClick);
    mnuFileNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuFileOpen = makeAction("mnuFileOpen", "&Open...", "Open", {}, &TQMMain::mnuFileOpenClick);
    mnuFileOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuFileSave = makeAction("mnuFileSave", "Save &As...", "Save As", {}, &TQMMain::mnuFileSaveClick);
    mnuFileClose = makeAction("mnuFileClose", "&Close", "Close", {}, &TQMMain::mnuFileCloseClick);
    mnuFileExit = makeAction("mnuFileExit", "E&xit", "Exit", {}, &TQMMain::btnExitClick);
    for (QAction *a : {mnuFileNew, mnuFileOpen})
        addAction(a);

    btnPAdd = makeAction("btnPAdd", "&Add", "Add Project", "A", &TQMMain::btnPAddClick);
    btnPEdit = makeAction("btnPEdit", "&Edit", "Edit Project", "E", &TQMMain::btnPEditClick);
    btnPDelete = makeAction("btnPDelete", "De&lete", "Delete Project", "D", &TQMMain::btnPDeleteClick);
    btnUpA = makeAction("btnUpA", "Filte&r", "Filter Records", "F", &TQMMain::btnUpAClick);
    btnUpA->setCheckable(true);
    btnShowA = makeAction("btnShowA", "Sho&w", "Show Hidden Projects and Tasks", "W", &TQMMain::btnShowAClick);
    btnShowA->setCheckable(true);
    btnTAdd = makeAction("btnTAdd", "A&dd", "Add Task", "TA", &TQMMain::btnTAddClick);
    btnTEdit = makeAction("btnTEdit", "Ed&it", "Edit Task", "TE", &TQMMain::btnTEditClick);
    btnTDel = makeAction("btnTDel", "Dele&te", "Delete Task", "TD", &TQMMain::btnTDelClick);
    btnCAdd = makeAction("btnCAdd", "Add", "Add Period", "PA", &TQMMain::btnCAddClick);
    btnCEdit = makeAction("btnCEdit", "Edit", "Edit Period", "PE", &TQMMain::btnCEditClick);
    btnCDelete = makeAction("btnCDelete", "Delete", "Delete Period", "PD", &TQMMain::btnCDeleteClick);
    btnCStart = makeAction("btnCStart", "Start", "Start Recording Time (F3)", "R", &TQMMain::btnCStartClick);
    btnCStop = makeAction("btnCStop", "Stop", "Stop Recording Time (F4)", "S", &TQMMain::btnCStopClick);

    auto dialogCommand = [this](bool needsFile) {
        return [this, needsFile] {
            if (needsFile && !m_db->isConnected())
                return;
            notYetAvailable();
            TrimWorkingSet();
        };
    };
    btnDBackup = makeAction("btnDBackup", "&Backup", "Backup Database", "B", nullptr);
    btnDRestore = makeAction("btnDRestore", "Restore", "Restore Database", "R", nullptr);
    btnDExport = makeAction("btnDExport", "Export", "Export Database", "E", nullptr);
    btnRCategory = makeAction("btnRCategory", "Category", "Category", "G", nullptr);
    btnRPriority = makeAction("btnRPriority", "Priority", "Priority", {}, nullptr);
    btnRReport = makeAction("btnRReport", "Re&port", "Reports", "P", nullptr);
    btnRInvoices = makeAction("btnRInvoices", "In&voice", "Invoice", "I", nullptr);
    btnRCustomerInfo = makeAction("btnRCustomerInfo", "Customers", "Manage Customers", "C", nullptr);
    btnRCompanyInfo = makeAction("btnRCompanyInfo", "Company", "Edit Company", "M", nullptr);
    btnGeneral = makeAction("btnGeneral", "Options", "General Options", "O", nullptr);
    btnFinder = makeAction("btnFinder", "Finder", "Database Finder (Alt+F7)", "F", nullptr);
    for (QAction *a : {btnDBackup, btnDExport, btnRCategory, btnRPriority, btnRReport, btnRInvoices,
                       btnRCustomerInfo, btnRCompanyInfo})
        connect(a, &QAction::triggered, this, dialogCommand(true));
    for (QAction *a : {btnDRestore, btnFinder})
        connect(a, &QAction::triggered, this, dialogCommand(false));
    connect(btnGeneral, &QAction::triggered, this, [this] {
        SaveGridWidth();
        notYetAvailable();
        LoadGridWidth();
        HotKey(false);
        HotKey(true);
        TrimWorkingSet();
    });

    btnHHelp = makeAction("btnHHelp", "Help", "Access Help File", "H", &TQMMain::btnHHelpClick);
    btnHTutorials = makeAction("btnHTutorials", "Quillmark &Tutorials...", "Visit Brix's Website for Tutorials", {}, nullptr);
    btnHBrix3 = makeAction("btnHBrix3", "&Support BBS...", "Support BBS", {}, nullptr);
    btnHBrix2 = makeAction("btnHBrix2", "Brix &Website", "Brix Website", {}, nullptr);
    btnHReport = makeAction("btnHReport", "System &Report...", "System Report", {}, nullptr);
    btnHUpdate1 = makeAction("btnHUpdate1", "View updates on Brix's website...", "View updates on Brix's website", {}, nullptr);
    btnHUpdate = makeAction("btnHUpdate", "Check for new &Updates...", "Check for new Updates", {}, nullptr);
    btnAbout = makeAction("btnAbout", "&About...", "More information about this cool product...", "A", nullptr);
    connect(btnHTutorials, &QAction::triggered, this, [this] { btnHLink(QStringLiteral("/help/qmzhelp"), {}); });
    connect(btnHBrix3, &QAction::triggered, this, [this] { btnHLink(QStringLiteral("/vbulletin/"), QStringLiteral("src=QMZ")); });
    connect(btnHBrix2, &QAction::triggered, this, [this] { btnHLink(QStringLiteral("/"), QStringLiteral("src=QMZ")); });
    connect(btnHUpdate1, &QAction::triggered, this, [this] {
        btnHLink(QStringLiteral("/vbulletin/forumdisplay.php"), QStringLiteral("f=21"));
    });
    connect(btnHReport, &QAction::triggered, this, [] { SystemReport(); });
    connect(btnHUpdate, &QAction::triggered, this, dialogCommand(false));
    connect(btnAbout, &QAction::triggered, this, [] { ShowAboutDialog(); });

    const std::pair<QAction *, QStyle::StandardPixmap> icons[] = {
        {mnuFileNew, QStyle::SP_FileIcon}, {mnuFileOpen, QStyle::SP_DialogOpenButton},
        {mnuFileSave, QStyle::SP_DialogSaveButton}, {mnuFileClose, QStyle::SP_DialogCloseButton},
        {btnPAdd, QStyle::SP_FileDialogNewFolder}, {btnTAdd, QStyle::SP_FileIcon},
        {btnCAdd, QStyle::SP_FileDialogDetailedView}, {btnCEdit, QStyle::SP_FileDialogContentsView},
        {btnCDelete, QStyle::SP_TrashIcon}, {btnCStart, QStyle::SP_MediaPlay},
        {btnCStop, QStyle::SP_MediaStop}, {btnDBackup, QStyle::SP_DriveHDIcon},
        {btnDRestore, QStyle::SP_BrowserReload}, {btnDExport, QStyle::SP_ArrowRight},
        {btnRReport, QStyle::SP_FileDialogListView}, {btnRInvoices, QStyle::SP_FileDialogInfoView},
        {btnRCustomerInfo, QStyle::SP_DirHomeIcon}, {btnRCompanyInfo, QStyle::SP_ComputerIcon},
        {btnGeneral, QStyle::SP_FileDialogDetailedView}, {btnFinder, QStyle::SP_FileDialogStart},
        {btnHHelp, QStyle::SP_DialogHelpButton}, {btnAbout, QStyle::SP_MessageBoxInformation}};
    for (const auto &[action, icon] : icons)
        action->setIcon(st->standardIcon(icon));

    // Quillmark tab
    RibbonTab *times = m_ribbon->addTab(QStringLiteral("rbTimes"), QStringLiteral("Quillmark"), QStringLiteral("T"));
    RibbonGroup *projects = times->addGroup(QStringLiteral("Projects"));
    projects->addLargeButton(btnPAdd);
    projects->addSmallButton(btnPEdit);
    projects->addSmallButton(btnPDelete);
    projects->addSection();
    projects->addSmallButton(btnUpA);
    projects->addSmallButton(btnShowA);
    RibbonGroup *tasks = times->addGroup(QStringLiteral("Tasks"));
    tasks->addLargeButton(btnTAdd);
    tasks->addSmallButton(btnTEdit);
    tasks->addSmallButton(btnTDel);
    RibbonGroup *periods = times->addGroup(QStringLiteral("Periods"));
    periods->addLargeButton(btnCAdd);
    periods->addLargeButton(btnCEdit);
    periods->addLargeButton(btnCDelete);
    periods->addSection();
    periods->addLargeButton(btnCStart);
    periods->addLargeButton(btnCStop);

    // Database tab (Category and Priority are never shown)
    RibbonTab *database = m_ribbon->addTab(QStringLiteral("rbDatabase"), QStringLiteral("Database"), QStringLiteral("D"));
    RibbonGroup *data = database->addGroup(QStringLiteral("Data"));
    data->addLargeButton(btnDBackup);
    data->addLargeButton(btnDRestore);
    RibbonGroup *reporting = database->addGroup(QStringLiteral("Reporting"));
    reporting->addLargeButton(btnDExport);
    for (QAction *a : {btnRReport, btnRInvoices, btnRCustomerInfo, btnRCompanyInfo, btnGeneral, btnFinder})
        reporting->addLargeButton(a);

    // Help tab
    RibbonTab *help = m_ribbon->addTab(QStringLiteral("rbHelp"), QStringLiteral("Help"), QStringLiteral("H"));
    RibbonGroup *helpGroup = help->addGroup(QStringLiteral("Help"));
    helpGroup->addLargeButton(btnHHelp);
    auto *website = new QMenu(this);
    website->addAction(btnHTutorials);
    website->addAction(btnHBrix3);
    website->addAction(btnHBrix2);
    website->addSeparator();
    website->addAction(btnHReport);
    QAction *sub2 = makeAction("dxBarSubItem2", "Brix &Website", "Learn more about Brix's website", "W", nullptr);
    sub2->setIcon(st->standardIcon(QStyle::SP_DirLinkIcon));
    helpGroup->addMenuButton(sub2, website);
    auto *updates = new QMenu(this);
    updates->addAction(btnHUpdate1);
    updates->addAction(btnHUpdate);
    QAction *sub3 = makeAction("dxBarSubItem3", "Product &Updates", "View product updates", "P", nullptr);
    sub3->setIcon(st->standardIcon(QStyle::SP_ArrowUp));
    helpGroup->addMenuButton(sub3, updates);
    helpGroup->addSection();
    helpGroup->addLargeButton(btnAbout);

    // Application menu
    RibbonAppMenu *menu = m_ribbon->applicationMenu();
    menu->addItem(mnuFileNew);
    menu->addItem(mnuFileOpen);
    menu->addItem(mnuFileSave);
    menu->addItem(mnuFileClose);
    menu->addSeparator();
    menu->addItem(btnAbout)->setObjectName(QStringLiteral("mnuAbout"));
    menu->setFooterAction(mnuFileExit);
    connect(menu->recentPane(), &RibbonRecentPane::itemClicked, this, &TQMMain::barmenuExtraPaneItemClick);
    connect(m_ribbon, &Ribbon::helpClicked, this, &TQMMain::btnHHelpClick);
}

void TQMMain::buildLists()
{
    m_projects = new TNamedListModel(QStringLiteral("Project Name"), &m_colors, this);
    m_tasks = new TNamedListModel(QStringLiteral("Task Name"), &m_colors, this);
    m_periods = new TPeriodListModel(this);
    m_periodGroups = new GroupingModel(this);
    m_periodGroups->setSourceModel(m_periods);
    m_periodGroups->setGroupColumn(TPeriodListModel::ColDate);
    m_periodGroups->setGroupCaption(QStringLiteral("Date"));

    auto makeGrid = [this](const QString &name, TNamedListModel *model, QWidget *parent) {
        auto *grid = new QTableView(parent);
        grid->setObjectName(name);
        grid->setModel(model);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
        grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
        grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->horizontalHeader()->setSectionsMovable(false);
        grid->horizontalHeader()->setDefaultSectionSize(80);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        grid->setWordWrap(false);
        return grid;
    };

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
    auto makeListPanel = [this, &makeGrid](QFrame *&panel, const QString &panelName,
                                           const QString &gridName, TNamedListModel *model) {
        panel = new QFrame(m_leftSplit);
        panel->setObjectName(panelName);
        auto *layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        QTableView *grid = makeGrid(gridName, model, panel);
        layout->addWidget(grid);
        return grid;
    };
    dgProject = makeListPanel(pnlProjects, QStringLiteral("pnlProjects"), QStringLiteral("dgProject"), m_projects);
    dgTask = makeListPanel(pnlTasks, QStringLiteral("pnlTasks"), QStringLiteral("dgTask"), m_tasks);
    dgTask->horizontalHeader()->setMinimumSectionSize(30);

    pnlRight = new QFrame(splitVert);
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    auto *rl = new QVBoxLayout(pnlRight);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);

    pnlFilterA = new QFrame(pnlRight);
    pnlFilterA->setObjectName(QStringLiteral("pnlFilterA"));
    pnlFilterA->setFrameShape(QFrame::StyledPanel);
    auto *fl = new QGridLayout(pnlFilterA);
    btnFilter = new QPushButton(QStringLiteral("Filter From"), pnlFilterA);
    btnFilter->setObjectName(QStringLiteral("btnFilter"));
    btnFilter->setToolTip(QStringLiteral("Click to Filter Time Periods"));
    btnFilter->setStatusTip(btnFilter->toolTip());
    btnFilter->setCheckable(true);
    auto makePicker = [this](const QString &name) {
        auto *p = new QDateTimeEdit(pnlFilterA);
        p->setObjectName(name);
        p->setCalendarPopup(true);
        p->setDisplayFormat(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
        p->setTimeSpec(Qt::UTC);   // wall-clock times, as stored
        p->setDateTimeRange(WallClock(QDate(1900, 1, 1), QTime(0, 0)), WallClock(QDate(2500, 1, 1), QTime(0, 0)));
        return p;
    };
    dtBeginDate = makePicker(QStringLiteral("dtBeginDate"));
    dtEndDate = makePicker(QStringLiteral("dtEndDate"));
    cbTo = new QLabel(QStringLiteral("To Date"), pnlFilterA);
    cbTo->setObjectName(QStringLiteral("cbTo"));
    cbTo->setToolTip(QStringLiteral("Check this Checkbox to Set To Date"));
    cbTo->installEventFilter(this);
    cbShowAllHidden = new QCheckBox(QStringLiteral("Show hidden projects and tasks"), pnlFilterA);
    cbShowAllHidden->setObjectName(QStringLiteral("cbShowAllHidden"));
    cbShowAllPeriods = new QCheckBox(QStringLiteral("Show all periods"), pnlFilterA);
    cbShowAllPeriods->setObjectName(QStringLiteral("cbShowAllPeriods"));
    for (QCheckBox *c : {cbShowAllHidden, cbShowAllPeriods})
        c->setToolTip(QStringLiteral("Check this Checkbox Show Hidden Projects and Tasks"));
    fl->addWidget(btnFilter, 0, 0);
    fl->addWidget(dtBeginDate, 0, 1);
    fl->addWidget(cbTo, 0, 2);
    fl->addWidget(dtEndDate, 0, 3);
    fl->addWidget(cbShowAllHidden, 1, 0, 1, 2);
    fl->addWidget(cbShowAllPeriods, 2, 0, 1, 2);
    fl->setColumnStretch(4, 1);
    rl->addWidget(pnlFilterA);

    gbVisible = new QFrame(pnlRight);
    gbVisible->setObjectName(QStringLiteral("gbVisible"));
    gbVisible->setFixedHeight(41);
    gbVisible->setFrameShape(QFrame::StyledPanel);
    auto *gl = new QHBoxLayout(gbVisible);
    gl->setContentsMargins(6, 1, 4, 1);
    auto *labels = new QVBoxLayout;
    labels->setSpacing(0);
    m_lbl2 = new QLabel(QStringLiteral("lbl2"), gbVisible);
    m_lbl2->setObjectName(QStringLiteral("lbl2"));
    lblL1 = new QLabel(QStringLiteral("lblL1"), gbVisible);
    lblL1->setObjectName(QStringLiteral("lblL1"));
    labels->addWidget(m_lbl2);
    labels->addWidget(lblL1);
    gl->addLayout(labels, 1);
    btnDotDot = new QPushButton(QStringLiteral("..."), gbVisible);
    btnDotDot->setObjectName(QStringLiteral("btnDotDot"));
    btnDotDot->setToolTip(QStringLiteral("Show Filter"));
    btnDotDot->setStatusTip(btnDotDot->toolTip());
    btnDotDot->setFixedWidth(32);
    gl->addWidget(btnDotDot);
    rl->addWidget(gbVisible);

    dgPeriod = new GroupingTreeView(pnlRight);
    dgPeriod->setObjectName(QStringLiteral("dgPeriod"));
    dgPeriod->setModel(m_periodGroups);
    dgPeriod->setColumnHidden(TPeriodListModel::ColDate, true);
    dgPeriod->setContextMenuPolicy(Qt::CustomContextMenu);
    dgPeriod->header()->setSectionResizeMode(QHeaderView::Stretch);
    rl->addWidget(dgPeriod, 1);

    splitVert->addWidget(pnlLeft);
    splitVert->addWidget(pnlRight);
    splitVert->setStretchFactor(1, 1);
    setCentralWidget(central);

    // popup menus
    struct PopupItem
    {
        QAction *&action;
        const char *name;
        const char *text;
        void (TQMMain::*slot)();
    };
    auto makePopup = [this](const char *name, std::initializer_list<PopupItem> items) {
        auto *menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(name));
        for (const PopupItem &item : items) {
            item.action = menu->addAction(QString::fromLatin1(item.text), this, item.slot);
            item.action->setObjectName(QString::fromLatin1(item.name));
        }
        return menu;
    };
    pmProject = makePopup("pmProject", {{mnuPmPAdd, "mnuPmPAdd", "Add", &TQMMain::btnPAddClick},
                                        {mnuPmPEdit, "mnuPmPEdit", "Edit", &TQMMain::btnPEditClick},
                                        {mnuPmPDelete, "mnuPmPDelete", "Delete", &TQMMain::btnPDeleteClick},
                                        {mnuPmPHide, "mnuPmPHide", "Hide", &TQMMain::mnuPmPHideClick}});
    pmTasks = makePopup("pmTasks", {{mnuPmTAdd, "mnuPmTAdd", "Add", &TQMMain::btnTAddClick},
                                    {mnuPmTEdit, "mnuPmTEdit", "Edit", &TQMMain::btnTEditClick},
                                    {mnuPmTDelete, "mnuPmTDelete", "Delete", &TQMMain::btnTDelClick},
                                    {mnuPmTHide, "mnuPmTHide", "Hide", &TQMMain::mnuPmTHideClick}});
    pmPeriods = makePopup("pmPeriods", {{mnuPmCAdd, "mnuPmCAdd", "Add", &TQMMain::btnCAddClick},
                                        {mnuPmCEdit, "mnuPmCEdit", "Edit", &TQMMain::btnCEditClick},
                                        {mnuPmCMove, "mnuPmCMove", "Move", &TQMMain::mnuPmCMoveClick},
                                        {mnuPmCDelete, "mnuPmCDelete", "Delete", &TQMMain::btnCDeleteClick}});
    mnuPmPHide->setCheckable(true);
    mnuPmTHide->setCheckable(true);
    connect(pmProject, &QMenu::aboutToShow, this, [this] {
        const TListRow *p = projectRow();
        if (m_db->isConnected())
            mnuPmPHide->setChecked(p && p->bHide);
    });
    connect(pmTasks, &QMenu::aboutToShow, this, [this] {
        const TListRow *t = taskRow();
        if (m_db->isConnected())
            mnuPmTHide->setChecked(t && t->bHide);
    });
    connect(dgProject, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmProject->popup(dgProject->viewport()->mapToGlobal(p)); });
    connect(dgTask, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmTasks->popup(dgTask->viewport()->mapToGlobal(p)); });
    connect(dgPeriod, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmPeriods->popup(dgPeriod->viewport()->mapToGlobal(p)); });
    pmPop1 = new QMenu(this);
    pmPop1->setObjectName(QStringLiteral("pmPop1"));
    pmPop1->addAction(QStringLiteral("Copy to Clipboard"), this,
                      [this] { QGuiApplication::clipboard()->setText(m_lbl2->text()); })
        ->setObjectName(QStringLiteral("CopytoClipboard1"));
    pmPop2 = new QMenu(this);
    pmPop2->setObjectName(QStringLiteral("pmPop2"));
    pmPop2->addAction(QStringLiteral("Copy to Clipboard"), this,
                      [this] { QGuiApplication::clipboard()->setText(lblL1->text()); })
        ->setObjectName(QStringLiteral("CopyToClipboard2"));
    gbVisible->setContextMenuPolicy(Qt::CustomContextMenu);
    lblL1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(gbVisible, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmPop1->popup(gbVisible->mapToGlobal(p)); });
    connect(lblL1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmPop2->popup(lblL1->mapToGlobal(p)); });

    // linking and commands of the lists
    connect(dgProject->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!m_loading)
            dbProjectsAfterScroll();
    });
    connect(dgTask->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!m_loading)
            dbTasksAfterScroll();
    });
    connect(dgPeriod->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        const int row = dgPeriod->currentSourceRow();
        if (row >= 0)
            m_lastPeriodRow = row;
    });
    connect(dgTask, &QAbstractItemView::clicked, this, [this] { storeLastTask(); });
    connect(dgPeriod, &QAbstractItemView::clicked, this, [this](const QModelIndex &idx) {
        if (!m_periodGroups->isGroupRow(idx))
            storeLastPeriod();
    });
    connect(dgPeriod, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &idx) {
        if (m_periodGroups->isGroupRow(idx))
            return;
        storeLastPeriod();
        btnCEditClick();
    });
    connect(dgProject, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &idx) {
        if (idx.column() != TNamedListModel::ColProgress)
            btnPEditClick();
    });
    connect(dgTask, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &idx) {
        if (idx.column() != TNamedListModel::ColProgress)
            btnTEditClick();
    });
    auto storeProgress = [this](const char *table) {
        return [this, table](qint64 code, int value) {
            if (!m_db->isWritable())
                return;
            try {
                sqlExec(m_db->database(),
                        QStringLiteral("update %1 set iProgress = ? where iCode = ?").arg(QLatin1String(table)),
                        {value, code});
            } catch (const SqlError &e) {
                TaskInfoBox(QString(), EscapeMessageText(e.text()), QString());
            }
        };
    };
    connect(m_projects, &TNamedListModel::progressEdited, this, storeProgress("dbQmProjects"));
    connect(m_tasks, &TNamedListModel::progressEdited, this, storeProgress("dbQmTasks"));

    connect(btnDotDot, &QPushButton::clicked, this, &TQMMain::btnUpAClick);
    connect(btnFilter, &QPushButton::clicked, this, &TQMMain::btnFilterClick);
    connect(cbShowAllHidden, &QCheckBox::toggled, this, &TQMMain::cbShowAllHiddenClick);
    connect(cbShowAllPeriods, &QCheckBox::toggled, this, &TQMMain::cbShowAllHiddenClick);
}

void TQMMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("stsbr"));
    bar->setSizeGripEnabled(false);
    bar->setFont(QFont(QStringLiteral("Tahoma"), 8));
    for (int i = 0; i < 3; ++i) {
        m_stsbr[i] = new QLabel(bar);
        m_stsbr[i]->setObjectName(QStringLiteral("stsbrPanel%1").arg(i + 1));
        m_stsbr[i]->setFrameShape(QFrame::Panel);
        m_stsbr[i]->setFrameShadow(QFrame::Sunken);
        bar->addWidget(m_stsbr[i]);
    }
    m_stsbr[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TQMMain::buildTray()
{
    tiTrayIcon = new QSystemTrayIcon(this);
    tiTrayIcon->setObjectName(QStringLiteral("tiTrayIcon"));
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    tiTrayIcon->setIcon(icon);
    tiTrayIcon->setToolTip(QStringLiteral("Quillmark"));
    // Qt reports no mouse-over on a tray icon: a single click does what passing over it would.
    connect(tiTrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger)
            showTimePanelAt(QCursor::pos());
    });
    if (QSystemTrayIcon::isSystemTrayAvailable())
        tiTrayIcon->show();
}

void TQMMain::showTimePanelAt(const QPoint &at)
{
    if (!bTrayPopup || bShowHint)
        return;
    bShowHint = true;
    if (timePanelShower())
        timePanelShower()(at, currentTaskCode());
    bShowHint = false;
}

void TQMMain::buildKeys()
{
    // The window sees these keys before any of its controls.
    auto key = [this](const QKeySequence &seq, auto handler) {
        auto *s = new QShortcut(seq, this, nullptr, nullptr, Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, handler);
    };
    key(QKeySequence(Qt::Key_F1), [this] { btnHHelpClick(); });
    key(QKeySequence(Qt::Key_F3), [this] { btnCStartClick(); });
    key(QKeySequence(Qt::Key_F4), [this] { btnCStopClick(); });
    key(QKeySequence(Qt::ALT | Qt::Key_B), [this] {
        if (btnDBackup->isEnabled())
            btnDBackup->trigger();
    });
    key(QKeySequence(Qt::ALT | Qt::Key_F7), [this] { btnFinder->trigger(); });
}

bool TQMMain::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == cbTo && e->type() == QEvent::MouseButtonRelease) {
        btnFilterClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------------------------
// Settings

void TQMMain::readCreationSettings()
{
    const IniFile ini(SettingsIniPath());
    const TCreationSettings s = ReadCreationSettings(ini, ProgramClock::now());
    bSound = s.bSound;
    bTrayPopup = s.bTrayPopup;
    applyTouch(s.bTouch);
    dtBeginDate->setDateTime(s.dtBeginDate);
    dtEndDate->setDateTime(s.dtEndDate);
    bSemaCheck = true;   // the boxes are set by code here: no reload
    cbShowAllPeriods->setChecked(s.bShowAllPeriods);
    cbShowAllHidden->setChecked(s.bShowHidden);
    bSemaCheck = false;
    btnShowA->setChecked(s.bShowHidden);
    m_panelTag = s.iShowPanel;
    btnUpAClick();
    m_fDefBilling = Currency::fromUnits(s.fDefBillingUnits);
    bMin = s.bMin;
}

void TQMMain::writeFilterSettings()
{
    IniFile ini(SettingsIniPath());
    TFilterSettings f;
    f.dtBeginDate = dtBeginDate->dateTime();
    f.dtEndDate = dtEndDate->dateTime();
    f.bShowAllPeriods = cbShowAllPeriods->isChecked();
    f.bShowHidden = cbShowAllHidden->isChecked();
    f.bPanelShown = m_panelTag == 0;
    WriteFilterSettings(ini, f);
    ini.save();
}

void TQMMain::applyTouch(bool on)
{
    m_ribbon->setTouchMode(on);
}

void TQMMain::LoadGridWidth()
{
    const IniFile ini(SettingsIniPath());
    const TGridSettings g = ReadGridSettings(ini);
    dgProject->setColumnWidth(TNamedListModel::ColName, g.iProjectCol1);
    dgTask->setColumnWidth(TNamedListModel::ColName, qMax(100, g.iTaskCol1));
    splitVert->setSizes({g.iVerticalSpliter, qMax(1, width() - g.iVerticalSpliter - 8)});
    const int left = qMax(pnlLeft->height(), m_leftSplit->height());
    m_leftSplit->setSizes({g.iHorizSpliter, qMax(1, left - g.iHorizSpliter)});
    m_colors = g.colors;
    m_projects->colorsChanged();
    m_tasks->colorsChanged();
    iMinPeriod = g.iMinPeriod;
    m_db->setMinPeriod(iMinPeriod);
    bSound = g.bSound;
    applyTouch(g.bTouch);
    bTrayPopup = g.bTrayPopup;
}

void TQMMain::SaveGridWidth()
{
    IniFile ini(SettingsIniPath());
    TGridSettings g;
    g.iProjectCol1 = dgProject->columnWidth(TNamedListModel::ColName);
    g.iTaskCol1 = dgTask->columnWidth(TNamedListModel::ColName);
    const QList<int> widths = splitVert->sizes();
    g.iVerticalSpliter = widths.value(0, pnlLeft->width());
    g.iHorizSpliter = m_leftSplit->sizes().value(0, pnlProjects->height());
    g.colors = m_colors;
    WriteGridSettings(ini, g);
    ini.save();
}

void TQMMain::HotKey(bool bLoadOrUnload)
{
    if (!bLoadOrUnload) {
        m_hotKey->unregisterKey();
        iHotkey2 = 0;
        return;
    }
    const IniFile ini(SettingsIniPath());
    iHotkey1 = ini.readInteger(QStringLiteral("General"), QStringLiteral("Hotkey"), 0);
    if (iHotkey1 != 0) {
        iHotkey2 = 1;
        m_hotKey->registerKey(HotKeyToKeySequence(iHotkey1));
    }
}

// ---------------------------------------------------------------------------------------------
// Commands and their enabling

void TQMMain::UpdateMenus()
{
    const bool c = m_db->isConnected();
    // Add needs a file; Edit and Delete also a row. The popup menu follows the ribbon.
    auto listCommands = [c](int rows, QAction *add, QAction *edit, QAction *del, QAction *pmAdd,
                            QAction *pmEdit, QAction *pmDel) {
        add->setEnabled(c);
        pmAdd->setEnabled(c);
        edit->setEnabled(c && rows > 0);
        del->setEnabled(c && rows > 0);
        pmEdit->setEnabled(edit->isEnabled());
        pmDel->setEnabled(del->isEnabled());
    };
    listCommands(m_projects->rowCount(), btnPAdd, btnPEdit, btnPDelete, mnuPmPAdd, mnuPmPEdit, mnuPmPDelete);
    listCommands(m_tasks->rowCount(), btnTAdd, btnTEdit, btnTDel, mnuPmTAdd, mnuPmTEdit, mnuPmTDelete);
    btnCStart->setEnabled(c);
    btnCStop->setEnabled(false);
    for (QAction *a : {btnCAdd, btnCEdit, btnCDelete, btnDBackup, btnDExport, btnRReport, btnRPriority,
                       btnRCategory, btnRCompanyInfo, btnRInvoices, btnRCustomerInfo, btnShowA,
                       mnuPmCAdd, mnuPmCEdit, mnuPmCMove, mnuPmCDelete, mnuFileSave, mnuFileClose})
        a->setEnabled(c);
    if (c) {
        QString doc = QFileInfo(m_db->connection().path()).fileName();
        if (m_db->isReadOnly())
            doc += QStringLiteral(" (Read-Only)");
        m_ribbon->setDocumentName(doc);
    }
}

void TQMMain::SetProjectButtons()
{
    const bool any = m_projects->rowCount() > 0;
    btnPEdit->setEnabled(any);
    btnPDelete->setEnabled(btnPEdit->isEnabled());
}

void TQMMain::SetTaskButtons()
{
    const bool any = m_tasks->rowCount() > 0;
    btnTEdit->setEnabled(any);
    btnTDel->setEnabled(btnTEdit->isEnabled());
}

void TQMMain::btnHHelpClick()
{
    flushKeys(2);
    ShowHelpTopic(m_ribbon->currentIndex() == 0 ? QStringLiteral("main-window") : QStringLiteral("help_tab"));
    flushKeys(2);
}

void TQMMain::btnHLink(const QString &path, const QString &query)
{
    QUrl url(kWebSite);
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
// Data file commands

void TQMMain::OpenDatabase(const QString &path)
{
    const QmDatabase::OpenResult result = m_db->openDatabase(path);
    if (result != QmDatabase::OpenResult::NoFile)
        showOpenedFile(result != QmDatabase::OpenResult::Failed);
}

void TQMMain::showOpenedFile(bool opened)
{
    if (!opened) {
        clearLists();
        UpdateMenus();
        return;
    }
    UpdateProject(m_db->companyProjectId());
    UpdateMenus();
    UpdateTimer();
    m_ribbon->applicationMenu()->recentPane()->setItems(m_db->recentFiles());
    dgPeriod->expandAllGroups();
}

void TQMMain::ReCalcWorkTime()
{
    if (!m_db->isWritable())
        return;
    m_db->reCalcWorkTime();
    refreshTotals();
}

void TQMMain::mnuFileNewClick()
{
    QString path;
    if (!NewDatabase(path, m_db->isConnected() ? m_db->databasePath() : QString()))
        return;
    m_lastDialogPath = path;
    showOpenedFile(m_db->openNewDatabase(path) == QmDatabase::OpenResult::Opened);
}

void TQMMain::mnuFileOpenClick()
{
    const QString name = QFileDialog::getOpenFileName(
        this, QString(), m_lastDialogPath, QStringLiteral("Quillmark (*.qmz);;All Files (*)"));
    if (name.isEmpty())
        return;
    m_lastDialogPath = name;
    OpenDatabase(name);
    flushKeys(5);
}

void TQMMain::mnuFileSaveClick()
{
    m_db->closeConnection();
    UpdateMenus();
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("Quillmark (*.qmz)"), QStringLiteral("All Files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("qmz"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        flushKeys(2);
        return;
    }
    const QString target = dialog.selectedFiles().constFirst().trimmed();
    if (m_db->saveAs(target) == QmDatabase::SaveAsResult::Saved) {
        m_lastDialogPath = target;
        UpdateProject(m_db->companyProjectId());
        dgPeriod->expandAllGroups();
    }
    UpdateMenus();
    flushKeys(2);
}

void TQMMain::mnuFileCloseClick()
{
    m_db->closeDatabase(currentProjectCode(), currentTaskCode());
    clearLists();
    UpdateMenus();
}

void TQMMain::barmenuExtraPaneItemClick(int index, const QString &path)
{
    if (index < 0 || !QFileInfo::exists(path))
        return;
    OpenDatabase(path);
}

void TQMMain::btnExitClick()
{
    Tag = ExitTag;
    close();
}

// ---------------------------------------------------------------------------------------------
// The three lists

const TListRow *TQMMain::projectRow() const
{
    return currentListRow(dgProject, m_projects);
}

const TListRow *TQMMain::taskRow() const
{
    return currentListRow(dgTask, m_tasks);
}

const TPeriodRow *TQMMain::periodRow() const
{
    int row = dgPeriod->currentSourceRow();
    if (row < 0)
        row = m_lastPeriodRow;
    return row >= 0 && row < m_periods->rows().size() ? &m_periods->rows().at(row) : nullptr;
}

qint64 TQMMain::currentProjectCode() const
{
    const TListRow *p = projectRow();
    return p ? p->iCode : 0;
}

qint64 TQMMain::currentTaskCode() const
{
    const TListRow *t = taskRow();
    return t ? t->iCode : 0;
}

qint64 TQMMain::currentPeriodCode() const
{
    const TPeriodRow *p = periodRow();
    return p ? p->iCode : 0;
}

QString TQMMain::currentProjectName() const
{
    const TListRow *p = projectRow();
    return p ? p->sName : QString();
}

QString TQMMain::currentTaskName() const
{
    const TListRow *t = taskRow();
    return t ? t->sName : QString();
}

bool TQMMain::hiddenShown() const
{
    return cbShowAllHidden->isChecked();
}

void TQMMain::clearLists()
{
    m_loading = true;
    m_projects->clear();
    m_tasks->clear();
    m_periods->clear();
    m_lastPeriodRow = -1;
    m_loading = false;
}

void TQMMain::UpdateProject(qint64 iNo)
{
    if (!m_db->isConnected()) {
        clearLists();
        return;
    }
    m_loading = true;
    try {
        m_projects->setRows(TNamedListModel::readProjects(m_db->database(), hiddenShown()));
    } catch (const SqlError &e) {
        m_projects->clear();
        TaskInfoBox(QString(), EscapeMessageText(e.text()), QString());
    }
    // -1 leaves the first row current.
    selectListRow(dgProject, iNo == -1 ? -1 : m_projects->rowOfCode(iNo));
    m_loading = false;
    dbProjectsAfterScroll();
}

void TQMMain::dbProjectsAfterScroll()
{
    if (!m_db->isConnected()) {
        SetProjectButtons();
        return;
    }
    m_loading = true;
    const TListRow *p = projectRow();
    try {
        m_tasks->setRows(p ? TNamedListModel::readTasks(m_db->database(), p->iCode, hiddenShown())
                           : QVector<TListRow>());
    } catch (const SqlError &e) {
        m_tasks->clear();
        TaskInfoBox(QString(), EscapeMessageText(e.text()), QString());
    }
    selectListRow(dgTask, p ? m_tasks->rowOfCode(p->iRemembered) : -1);
    m_loading = false;
    SetProjectButtons();
    dbTasksAfterScroll();
}

std::optional<std::pair<double, double>> TQMMain::periodFilter() const
{
    if (!m_filterOn)
        return std::nullopt;
    return std::make_pair(toOleDate(dtBeginDate->dateTime()), toOleDate(dtEndDate->dateTime()));
}

void TQMMain::dbTasksAfterScroll()
{
    if (!m_db->isConnected()) {
        SetTaskButtons();
        return;
    }
    const TListRow *p = projectRow();
    const TListRow *t = taskRow();
    m_lastPeriodRow = -1;
    try {
        m_periods->setRows(p && t ? TPeriodListModel::readPeriods(m_db->database(), p->iCode,
                                                                  t->iCode, periodFilter())
                                  : QVector<TPeriodRow>());
    } catch (const SqlError &e) {
        m_periods->clear();
        TaskInfoBox(QString(), EscapeMessageText(e.text()), QString());
    }
    const QString path = QStringLiteral("\\") + (p ? p->sName : QString()) + QStringLiteral("\\")
                         + (t ? t->sName : QString());
    lblL1->setText(path);
    m_stsbr[1]->setText(path);
    emit periodsReloaded();
    if (t) {
        if (selectPeriod(t->iRemembered) < 0 && m_periods->rowCount() > 0)
            m_lastPeriodRow = 0;
    }
    dgPeriod->expandAllGroups();
    SetTaskButtons();
}

int TQMMain::selectPeriod(qint64 code)
{
    const int row = m_periods->rowOfCode(code);
    if (row >= 0) {
        dgPeriod->selectSourceRow(row);
        m_lastPeriodRow = row;
    }
    return row;
}

void TQMMain::refreshTotals()
{
    // Only the work times changed: re-read both lists and keep the places.
    if (!m_db->isConnected())
        return;
    m_loading = true;
    const int projectRowNo = dgProject->currentIndex().row();
    const int taskRowNo = dgTask->currentIndex().row();
    const qint64 projectCode = currentProjectCode();
    try {
        m_projects->setRows(TNamedListModel::readProjects(m_db->database(), hiddenShown()));
        m_tasks->setRows(projectCode ? TNamedListModel::readTasks(m_db->database(), projectCode, hiddenShown())
                                     : QVector<TListRow>());
    } catch (const SqlError &) {
        // The lists keep what they showed; the next reload reports the error.
    }
    if (projectRowNo >= 0 && projectRowNo < m_projects->rowCount())
        dgProject->setCurrentIndex(m_projects->index(projectRowNo, 0));
    if (taskRowNo >= 0 && taskRowNo < m_tasks->rowCount())
        dgTask->setCurrentIndex(m_tasks->index(taskRowNo, 0));
    m_loading = false;
}

void TQMMain::storeLastTask()
{
    const TListRow *p = projectRow();
    const TListRow *t = taskRow();
    if (!p || !t || !m_db->isConnected())
        return;
    storeRemembered(QStringLiteral("update dbQmProjects set iCodeA = ? where iCode = ?"), p, t->iCode);
}

void TQMMain::storeLastPeriod()
{
    const TListRow *t = taskRow();
    const TPeriodRow *c = periodRow();
    if (!t || !c || !m_db->isConnected())
        return;
    storeRemembered(QStringLiteral("update dbQmTasks set iLastSelectedPeriod = ? where iCode = ?"), t,
                    c->iCode);
}

void TQMMain::storeRemembered(const QString &sql, const TListRow *owner, qint64 code)
{
    // A read-only file cannot store it; the click goes on regardless.
    try {
        sqlExec(m_db->database(), sql, {code, owner->iCode});
        const_cast<TListRow *>(owner)->iRemembered = code;
    } catch (const SqlError &) {
    }
}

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
    return warnUnselected(taskRow(), dgProject, text);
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

void TQMMain::runDeletes(const QStringList &statements, qint64 code)
{
    // A cascade is all or nothing.
    try {
        SqlSavepoint sp(m_db->database(), QStringLiteral("cascade"));
        for (const QString &sql : statements)
            sqlExec(m_db->database(), sql, {code});
        sp.release();
    } catch (const SqlError &e) {
        TaskInfoBox(QString(), EscapeMessageText(e.text()), QString());
    }
}

void TQMMain::btnPAddClick()
{
    if (!m_db->isConnected() || IsReadOnly())
        return;
    EditProject(recordContext(), 1, 0, true);
    UpdateProject(-1);
    UpdateMenus();
}

void TQMMain::btnPEditClick()
{
    if (IsSelProject(0))
        return;
    const qint64 code = currentProjectCode();
    EditProject(recordContext(), 1, code, false);
    UpdateProject(code);
}

void TQMMain::btnPDeleteClick()
{
    if (!m_db->isConnected() || IsReadOnly() || IsSelProject(0))
        return;
    const TListRow p = *projectRow();
    if (TaskConfirmBox(QString(), QStringLiteral("Delete this Project?"),
                       QStringLiteral("The Project is: ") + EscapeMessageText(p.sName)) != mrOk)
        return;
    runDeletes({QStringLiteral("delete from dbQmPeriods where iLinkToProjectCode = ?"),
                QStringLiteral("delete from dbQmTasks where iLinkToProjectCode = ?"),
                QStringLiteral("delete from dbQmProjects where iCode = ?")},
               p.iCode);
    UpdateProject(-1);
    ReCalcWorkTime();
    UpdateMenus();
}

bool TQMMain::toggleHide(const char *table, const TListRow *row)
{
    if (!m_db->isConnected() || IsReadOnly() || !row)
        return false;
    try {
        sqlExec(m_db->database(),
                QStringLiteral("update %1 set bHide = ? where iCode = ?").arg(QLatin1String(table)),
                {row->bHide ? 0 : 1, row->iCode});
    } catch (const SqlError &e) {
        TaskInfoBox(QString(), EscapeMessageText(e.text()), QString());
    }
    return true;
}

void TQMMain::mnuPmPHideClick()
{
    const TListRow *p = projectRow();
    if (toggleHide("dbQmProjects", p))
        UpdateProject(p->iCode);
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
    if (EditTask(recordContext(), 2, p.iCode, 0, true, p.bTrack, p.bPayable, p.bPaidup))
        dbProjectsAfterScroll();
    UpdateMenus();
}

void TQMMain::btnTEditClick()
{
    if (!m_db->isConnected() || IsSelProject(1) || IsSelTask(0))
        return;
    EditTask(recordContext(), 2, 0, currentTaskCode(), false, false, false, false);
    dbProjectsAfterScroll();
}

void TQMMain::btnTDelClick()
{
    if (!m_db->isConnected() || IsReadOnly() || IsSelProject(1) || IsSelTask(0))
        return;
    const TListRow t = *taskRow();
    if (TaskConfirmBox(QString(), QStringLiteral("Delete this Task?"),
                       QStringLiteral("The Task is: ") + EscapeMessageText(t.sName)) == mrOk)
        runDeletes({QStringLiteral("delete from dbQmPeriods where iLinkToTaskCode = ?"),
                    QStringLiteral("delete from dbQmTasks where iCode = ?")},
                   t.iCode);
    dbProjectsAfterScroll();
    ReCalcWorkTime();
    UpdateMenus();
}

void TQMMain::mnuPmTHideClick()
{
    if (toggleHide("dbQmTasks", taskRow()))
        UpdateProject(currentProjectCode());
}

void TQMMain::btnCAddClick()
{
    MainHideBalloon();
    if (!m_db->isConnected() || IsReadOnly() || IsSelProject(1) || IsSelTask(0))
        return;
    const TListRow p = *projectRow();
    const TListRow t = *taskRow();
    const qint64 code = EditPeriod(recordContext(), m_fDefBilling, p.iCode, t.iCode, 0, 0, 1, t.bTrack,
                                   t.bPayable, t.bPaidup);
    ReCalcWorkTime();
    dbTasksAfterScroll();
    const int row = code ? selectPeriod(code) : -1;
    if (row < 0)
        return;
    const TPeriodRow &added = m_periods->rows().at(row);
    // A period stored without an end is running: the window records it from now on.
    if (!added.dtEndTime || *added.dtEndTime == 0) {
        sProjectTick = p.sName;
        sTaskTick = t.sName;
        bXStart = ProgramClock::now();
        SetTimer(true);
    }
}

void TQMMain::btnCEditClick()
{
    MainHideBalloon();
    if (!m_db->isConnected() || IsSelProject(1) || IsSelTask(1) || IsSelPeriod(0))
        return;
    const TPeriodRow c = *periodRow();
    EditPeriod(recordContext(), m_fDefBilling, currentProjectCode(), currentTaskCode(), c.iCode,
               c.iCategory, 0, false, false, false);
    ReCalcWorkTime();
    dbTasksAfterScroll();
}

void TQMMain::mnuPmCMoveClick()
{
    MainHideBalloon();
    if (!m_db->isConnected() || IsSelProject(1) || IsSelTask(1) || IsSelPeriod(0))
        return;
    MovePeriod(recordContext(), currentProjectCode(), currentTaskCode(), currentPeriodCode(),
               currentTaskName());
    UpdateProject(-1);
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
    if (TaskConfirmBox(QString(), QStringLiteral("Delete this Period?"), footer) == mrOk)
        runDeletes({QStringLiteral("delete from dbQmPeriods where iCode = ?")}, c.iCode);
    ReCalcWorkTime();
    dbTasksAfterScroll();
}

void TQMMain::btnUpAClick()
{
    const bool hide = m_panelTag == 0;
    btnUpA->setChecked(!hide);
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
    btnShowA->setChecked(cbShowAllHidden->isChecked());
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
    const qint64 projectCode = currentProjectCode();
    const qint64 taskCode = currentTaskCode();
    const QString projectName = currentProjectName();
    const QString taskName = currentTaskName();
    const qint64 period = m_db->startRecording(projectCode, taskCode, m_fDefBilling);
    if (period == 0)
        return;
    refreshTotals();
    dbTasksAfterScroll();
    selectPeriod(period);
    sProjectTick = projectName;
    sTaskTick = taskName;
    bXStart = ProgramClock::now();
    SetTimer(true);
}

void TQMMain::btnCStopClick()
{
    MainHideBalloon();
    if (!m_db->isConnected() || IsReadOnly() || IsSelProject(3) || IsSelTask(3))
        return;
    const qint64 period = currentPeriodCode();
    if (!m_db->stopRecording())
        return;
    refreshTotals();
    dbTasksAfterScroll();
    selectPeriod(period);
    SetTimer(false);
    m_lbl2->clear();
    m_stsbr[2]->clear();
    emit runningTimeChanged(QString());
}

void TQMMain::SetTimer(bool bTimerT)
{
    m_bTimerX = bTimerT;
    UpdateTimer();
    if (m_bTimerX)
        tmPeriod->start();
    else
        tmPeriod->stop();
}

void TQMMain::UpdateTimer()
{
    if (m_db->isConnected()) {
        btnCStart->setEnabled(!m_bTimerX);
        btnCStop->setEnabled(m_bTimerX);
    } else {
        btnCStart->setEnabled(false);
        btnCStop->setEnabled(false);
    }
    TqmsPopup::MainTimerChanged();
}

void TQMMain::tmPeriodTimer()
{
    if (!m_db->isConnected()) {
        m_lbl2->clear();
        m_stsbr[2]->clear();
        emit runningTimeChanged(QString());
        return;
    }
    if (QApplication::activeModalWidget())
        return;
    const QString text = RunningTimeText(sTaskTick, bXStart, ProgramClock::now());
    m_lbl2->setText(text);
    m_stsbr[2]->setText(text);
    emit runningTimeChanged(text);
    if (bSound) {
        if (!m_tick) {
            m_tick = new QSoundEffect(this);
            m_tick->setObjectName(QStringLiteral("TickSound"));
            m_tick->setSource(QUrl(QStringLiteral("qrc:/tick.wav")));
        }
        m_tick->play();
    }
}

// ---------------------------------------------------------------------------------------------
// Messages

void TQMMain::WMCOPY(const QString &received)
{
    QString text = received;
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text.truncate(zero);
    if (text.size() > 1)
        OpenDatabase(text);
    if (bTrayPopup && !bShowHint) {
        const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                              : QRect(0, 0, 800, 600);
        showTimePanelAt(QPoint(screen.width() - 20, screen.height() - 20));
    }
}

void TQMMain::WMCLOSE()
{
    Tag = ExitTag;
    close();
}

void TQMMain::WMShow()
{
    QCoreApplication::processEvents();
    QString path = m_commandLine;
    if (!m_commandLineSet) {
        const QStringList args = QCoreApplication::arguments().mid(1);
        for (const QString &a : args)
            path += QLatin1Char(' ') + a;
    }
    path = path.trimmed();
    const QString lastPath =
        IniFile(SettingsIniPath()).readString(QStringLiteral("Database"), QStringLiteral("LastPath"));
    if (bMin) {
        if (!path.isEmpty()) {
            OpenDatabase(path);
        } else if (!lastPath.trimmed().isEmpty()) {
            m_lastDialogPath = lastPath;
            OpenDatabase(lastPath);
        }
        if (QSystemTrayIcon::isSystemTrayAvailable())
            tiTrayIcon->show();
        showMinimized();
    } else {
        TWelcomeStartHost host;
        host.openDatabase = [this](const QString &file) {
            m_lastDialogPath = file;
            OpenDatabase(file);
        };
        host.fileNew = [this] { mnuFileNewClick(); };
        WelcomeStart(path, host);
    }
    emit deferredStartDone();
}

void TQMMain::WMHotKey(int id)
{
    if (id != iHotkey2 || id == 0)
        return;
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}
