// The main window's ribbon, its application menu and the window's own keys.
#include "app/qmbMain.h"

#include "app/qmbBalloonRoute.h"
#include "app/qmbSystemReport.h"
#include "app/billing/qmbFileExport.h"
#include "app/billing/qmbInvoiceInfo.h"
#include "app/billing/qmbReports.h"
#include "app/dialogs/qmbCategory.h"
#include "app/dialogs/qmbCompanyInfo.h"
#include "app/dialogs/qmbCustomerInfo.h"
#include "app/dialogs/qmbPriority.h"
#include "app/dialogs/qmbToolsOptions.h"
#include "app/files/dqFileFind.h"
#include "app/files/gkxFileBackup2.h"
#include "app/files/gkxFileRestore2.h"
#include "app/files/klaCoreHelpUpdate.h"
#include "common/klaCoreHelpAbout.h"
#include "platform/desktop/ThemeIcons.h"
#include "platform/widgets/Ribbon.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>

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
    m_ribbon = new Ribbon(this);
    m_ribbon->setApplicationButtonText(QStringLiteral("Quillmark"));
    m_ribbon->setApplicationButtonKeyTip(QStringLiteral("F"));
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

    auto dialogCommand = [this](bool needsFile, void (*show)(const TRecordContext &)) {
        return [this, needsFile, show] {
            if (needsFile && !m_db->isConnected())
                return;
            show(recordContext());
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
    connect(btnRReport, &QAction::triggered, this, [this] {
        if (!m_db->isConnected())
            return;
        ShowReports(*m_db, this);
        TrimWorkingSet();
    });
    connect(btnDExport, &QAction::triggered, this, [this] {
        if (!m_db->isConnected())
            return;
        ShowExport(*m_db, this);
        TrimWorkingSet();
    });
    connect(btnRInvoices, &QAction::triggered, this, [this] {
        if (!m_db->isConnected())
            return;
        ShowInvoices(*m_db, this);
        TrimWorkingSet();
    });
    connect(btnRCategory, &QAction::triggered, this, dialogCommand(true, ShowCategories));
    connect(btnRPriority, &QAction::triggered, this, dialogCommand(true, ShowPriorities));
    connect(btnRCustomerInfo, &QAction::triggered, this, dialogCommand(true, ShowCustomers));
    connect(btnRCompanyInfo, &QAction::triggered, this, dialogCommand(true, ShowCompanyInfo));
    connect(btnFinder, &QAction::triggered, this, [this] {
        ShowFileFinder(QString(), [this](const QString &path) { OpenDatabase(path); });
        TrimWorkingSet();
    });
    const OpenDatabaseFn reopen = [this](const QString &path) { OpenDatabase(path); };
    connect(btnDBackup, &QAction::triggered, this, [this, reopen] {
        if (m_db->isConnected())
            ShowBackup(*m_db, reopen);
        TrimWorkingSet();
    });
    connect(btnDRestore, &QAction::triggered, this, [this, reopen] {
        ShowRestore(*m_db, reopen);
        TrimWorkingSet();
    });
    connect(btnGeneral, &QAction::triggered, this, [this] {
        SaveGridWidth();
        if (const std::optional<Currency> rate = ShowOptions(this))
            m_fDefBilling = *rate;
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
    connect(btnHUpdate, &QAction::triggered, this, [this] {
        ShowAutoUpdate(false);
        TrimWorkingSet();
    });
    connect(btnAbout, &QAction::triggered, this, [] { ShowAboutDialog(); });

    // Icons of the desktop's theme by their freedesktop names.
    const std::pair<QAction *, const char *> icons[] = {
        {mnuFileNew, "document-new"}, {mnuFileOpen, "document-open"},
        {mnuFileSave, "document-save"}, {mnuFileClose, "window-close"},
        {btnPAdd, "folder-new"}, {btnTAdd, "list-add"},
        {btnCAdd, "appointment-new"}, {btnCEdit, "document-properties"},
        {btnCDelete, "edit-delete"}, {btnCStart, "media-playback-start"},
        {btnCStop, "media-playback-stop"}, {btnDBackup, "drive-harddisk"},
        {btnDRestore, "document-revert"}, {btnDExport, "document-send"},
        {btnRReport, "x-office-document"}, {btnRInvoices, "x-office-spreadsheet"},
        {btnRCustomerInfo, "x-office-address-book"}, {btnRCompanyInfo, "user-info"},
        {btnGeneral, "preferences-system"}, {btnFinder, "system-search"},
        {btnHHelp, "help-browser"}, {btnAbout, "help-about"}};
    for (const auto &[action, icon] : icons)
        action->setIcon(ThemeIcon(QLatin1String(icon)));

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
    sub2->setIcon(ThemeIcon(QStringLiteral("web-browser")));
    helpGroup->addMenuButton(sub2, website);
    auto *updates = new QMenu(this);
    updates->addAction(btnHUpdate1);
    updates->addAction(btnHUpdate);
    QAction *sub3 = makeAction("dxBarSubItem3", "Product &Updates", "View product updates", "P", nullptr);
    sub3->setIcon(ThemeIcon(QStringLiteral("software-update-available")));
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
