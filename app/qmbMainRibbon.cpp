// The main window's ribbon and its application menu, laid out from the command table.
#include "app/qmbMain.h"

#include "app/qmbMainFile.h"
#include "app/qmbMainHelp.h"
#include "platform/widgets/Ribbon.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

// The order matters: the command table is built before any button is made or named, and m_files
// has to exist already because the recent pane is connected to it at the end.
void TQMMain::buildRibbon()
{
    m_ribbon = new Ribbon(this);
    m_ribbon->setApplicationButtonText(QStringLiteral("Quillmark"));
    m_ribbon->setApplicationButtonKeyTip(QStringLiteral("F"));
    m_ribbon->applicationButton()->setProperty("qmKeyTip", QStringLiteral("F"));
    setMenuWidget(m_ribbon);
    m_commands.build(this, commandList());

    // A button says what it acts on where its caption alone repeats.
    auto named = [this](QToolButton *button) {
        // The lookup goes by object name, so it depends on the ribbon giving a button its
        // command's id as name. A button with no match keeps the accessible name it has.
        if (const TCommand *c = m_commands.find(button->objectName()))
            button->setAccessibleName(TCommandTable::accessibleName(*c));
        return button;
    };
    auto large = [&](RibbonGroup *group, std::initializer_list<const char *> ids) {
        for (const char *id : ids)
            named(group->addLargeButton(command(id)));
    };
    auto small = [&](RibbonGroup *group, std::initializer_list<const char *> ids) {
        for (const char *id : ids)
            named(group->addSmallButton(command(id)));
    };
    // The button that opens the menu is a command too, so its id has to be in the table beside
    // those of its items.
    auto menuButton = [&](RibbonGroup *group, const char *id, std::initializer_list<const char *> items) {
        auto *menu = new QMenu(this);
        for (const char *item : items) {
            // An item without characters is not looked up as a command; it puts a separator at
            // that place in the menu.
            if (*item)
                menu->addAction(command(item));
            else
                menu->addSeparator();
        }
        named(group->addMenuButton(command(id), menu));
    };

    // Quillmark tab
    RibbonTab *times = m_ribbon->addTab(QStringLiteral("rbTimes"), QStringLiteral("Quillmark"), QStringLiteral("T"));
    RibbonGroup *projects = times->addGroup(QStringLiteral("Projects"));
    large(projects, {"btnPAdd"});
    small(projects, {"btnPEdit", "btnPDelete"});
    projects->addSection();
    small(projects, {"btnUpA", "btnShowA"});
    RibbonGroup *tasks = times->addGroup(QStringLiteral("Tasks"));
    large(tasks, {"btnTAdd"});
    small(tasks, {"btnTEdit", "btnTDel"});
    RibbonGroup *periods = times->addGroup(QStringLiteral("Periods"));
    large(periods, {"btnCAdd", "btnCEdit", "btnCDelete"});
    periods->addSection();
    large(periods, {"btnCStart", "btnCStop"});

    // Database tab
    RibbonTab *database = m_ribbon->addTab(QStringLiteral("rbDatabase"), QStringLiteral("Database"), QStringLiteral("D"));
    large(database->addGroup(QStringLiteral("Data")), {"btnDBackup", "btnDRestore"});
    large(database->addGroup(QStringLiteral("Reporting")), {"btnDExport", "btnRReport", "btnRInvoices",
                                                           "btnRCustomerInfo", "btnRCompanyInfo", "btnGeneral",
                                                           "btnFinder"});

    // Help tab
    RibbonTab *help = m_ribbon->addTab(QStringLiteral("rbHelp"), QStringLiteral("Help"), QStringLiteral("H"));
    RibbonGroup *helpGroup = help->addGroup(QStringLiteral("Help"));
    large(helpGroup, {"btnHHelp"});
    menuButton(helpGroup, "dxBarSubItem2", {"btnHTutorials", "btnHBrix3", "btnHBrix2", "", "btnHReport"});
    menuButton(helpGroup, "dxBarSubItem3", {"btnHUpdate1", "btnHUpdate"});
    helpGroup->addSection();
    large(helpGroup, {"btnAbout"});

    // Application menu
    RibbonAppMenu *menu = m_ribbon->applicationMenu();
    for (const char *id : {"mnuFileNew", "mnuFileOpen", "mnuFileSave", "mnuFileClose"})
        named(menu->addItem(command(id)));
    menu->addSeparator();
    // About is also on the Help tab, so this one gets an object name of its own. The renaming
    // comes after named(), which still needs the command's id to find the accessible name.
    named(menu->addItem(command("btnAbout")))->setObjectName(QStringLiteral("mnuAbout"));
    named(menu->setFooterAction(command("mnuFileExit")));
    connect(menu->recentPane(), &RibbonRecentPane::itemClicked, m_files, &TMainFileCommands::barmenuExtraPaneItemClick);
    // The "?" at the right end does what the Help command does.
    const TCommand *helpCommand = m_commands.find(QStringLiteral("btnHHelp"));
    // btnHHelp must stay in the command table, since its entry supplies the name here.
    m_ribbon->helpButton()->setAccessibleName(TCommandTable::accessibleName(*helpCommand));
    // The tab is asked for at the moment of the click. Index 0 is the Quillmark tab because it is
    // added first; putting another tab before it would change what ShowMainHelp is told.
    connect(m_ribbon, &Ribbon::helpClicked, this, [this] { ShowMainHelp(m_ribbon->currentIndex() == 0); });
}
