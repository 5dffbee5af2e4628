// The main window's commands: the one table the ribbon, its application menu and the popup menus
// are built from, and their enabling.
#include "app/qmbMain.h"

#include "app/qmbMainFile.h"
#include "app/qmbMainHelp.h"
#include "app/qmbMainHotKey.h"
#include "app/qmbMainListCommands.h"
#include "app/qmbMainListViews.h"
#include "app/qmbMainRecording.h"
#include "common/SettingsNotSaved.h"
#include "common/klaUtils.h"
#include "app/qmbMainWindowSettings.h"
#include "app/qmbSystemReport.h"
#include "app/billing/qmbFileExport.h"
#include "app/billing/qmbInvoiceInfo.h"
#include "app/billing/qmbReports.h"
#include "app/data/QmRecorder.h"
#include "app/dialogs/qmbCategory.h"
#include "app/dialogs/qmbCompanyInfo.h"
#include "app/dialogs/qmbCustomerInfo.h"
#include "app/dialogs/qmbPriority.h"
#include "app/dialogs/qmbRecordDialog.h"
#include "app/dialogs/qmbToolsOptions.h"
#include "app/files/dqFileFind.h"
#include "app/files/gkxFileBackup2.h"
#include "app/files/gkxFileRestore2.h"
#include "app/files/klaCoreHelpUpdate.h"
#include "common/klaCoreHelpAbout.h"
#include "platform/files/FileNameBytes.h"
#include "platform/widgets/Ribbon.h"

#include <QAction>
#include <QFileInfo>

// Builds the window's command table and keeps enabling and title in step with the program's state.
// commandList returns rows that pair an id, texts, shortcuts and an enabling rule with a handler,
// made by the small factory lambdas at its top. The database, file and recording parts must exist
// before it runs, because their pointers are copied into handlers; the list parts are looked up at
// trigger time instead. UpdateMenus takes a fresh snapshot from commandState, applies the rules to
// it and sets the ribbon's document name. It reads the lists, so they must be built before its
// first call.
QVector<TCommand> TQMMain::commandList()
{
    using R = TCommandRule;
    using L = TMainListCommands;
    // Turns a window method into a handler without arguments; the method pointer is copied, so the
    // handler outlives this function's locals.
    auto call = [this](void (TQMMain::*slot)()) { return [this, slot] { (this->*slot)(); }; };
    // The handlers hold the parts, not the window. The lists' parts are built after the table:
    // their handlers find them where the window keeps them, when triggered.
    auto listCommand = [parts = &m_listCommands](void (L::*slot)()) {
        // The capture is the address of the window's pointer field, so the inner star reads the
        // field when the command runs. Capturing the pointer's value here would freeze the null it
        // holds before the lists are built.
        return [parts, slot] { ((*parts)->*slot)(); };
    };
    // Same late lookup as for the list commands, but for methods of the lists themselves, such as
    // the filter and the show-hidden switch.
    auto listView = [lists = &m_lists](void (TMainLists::*slot)()) {
        return [lists, slot] { ((*lists)->*slot)(); };
    };
    // A dialog of the data file: nothing without one.
    auto fileDialog = [db = m_db](auto show) {
        return [db, show] {
            // Tested at trigger time, so a handler that is reached while no file is open does
            // nothing, whatever the enabling last said.
            if (!db->isConnected())
                return;
            show();
            // Runs after the dialog function has returned, and is skipped when no dialog was
            // shown.
            TrimWorkingSet();
        };
    };
    // Builds on fileDialog, so the order is connection test, then recordContext(), then the
    // dialog. The context is asked for at trigger time and therefore describes the lists as they
    // are then, not as they were when the table was built.
    auto recordDialog = [parts = &m_listCommands, fileDialog](void (*show)(const TRecordContext &)) {
        return fileDialog([parts, show] { show((*parts)->recordContext()); });
    };
    // Here the pointer itself is copied, unlike with the lists: m_files must already be set when
    // the table is built and must not be replaced afterwards.
    auto files = [part = m_files](void (TMainFileCommands::*command)()) {
        return [part, command] { (part->*command)(); };
    };
    // Copies m_recording in the same way, with the same demand on the order of construction.
    auto recording = [part = m_recording](void (TMainRecording::*command)()) {
        return [part, command] { (part->*command)(); };
    };
    // The handler keeps the bare character pointers, so pass string literals, which live as long
    // as the program, and not the data of a temporary string.
    auto link = [](const char *path, const char *query) {
        return [path, query] { OpenMakerPage(QLatin1String(path), QLatin1String(query)); };
    };
    // Backup and Restore get this to open a file through the file part, so that its signals are
    // sent and the window follows.
    const OpenDatabaseFn reopen = [this](const QString &path) { m_files->OpenDatabase(path); };
    const QKeySequence none;

    // The fields are positional, so a value left out in the middle needs its {} or none. A row of
    // the popup menus repeats the handler and the rule of its ribbon twin, as mnuPmPEdit does with
    // btnPEdit; change both together. Shortcuts named in a hint, such as F3 for Start, are plain
    // text there and must be changed along with the key sequence. The two dxBarSubItem rows have
    // an empty handler and do nothing by themselves.
    return {
        // Application menu
        {"mnuFileNew", "&New...", "New", "document-new", {}, QKeySequence(Qt::CTRL | Qt::Key_N), none, R::Always,
         {}, files(&TMainFileCommands::mnuFileNewClick)},
        {"mnuFileOpen", "&Open...", "Open", "document-open", {}, QKeySequence(Qt::CTRL | Qt::Key_O), none,
         R::Always, {}, files(&TMainFileCommands::mnuFileOpenClick)},
        {"mnuFileSave", "Save &As...", "Save As", "document-save", {}, none, none, R::File, {},
         files(&TMainFileCommands::mnuFileSaveClick)},
        {"mnuFileClose", "&Close", "Close", "window-close", {}, none, none, R::File, {},
         files(&TMainFileCommands::mnuFileCloseClick)},
        {"mnuFileExit", "E&xit", "Exit", {}, {}, none, none, R::Always, {}, call(&TQMMain::btnExitClick)},

        // Quillmark tab
        {"btnPAdd", "&Add", "Add Project", "folder-new", "A", none, none, R::File, "Add Project",
         listCommand(&L::btnPAddClick)},
        {"btnPEdit", "&Edit", "Edit Project", {}, "E", none, none, R::ProjectRows, "Edit Project",
         listCommand(&L::btnPEditClick)},
        {"btnPDelete", "De&lete", "Delete Project", {}, "D", none, none, R::ProjectRows, "Delete Project",
         listCommand(&L::btnPDeleteClick)},
        {"btnUpA", "Filte&r", "Filter Records", {}, "F", none, none, R::Always, {}, listView(&TMainLists::btnUpAClick),
         true},
        {"btnShowA", "Sho&w", "Show Hidden Projects and Tasks", {}, "W", none, none, R::File, {},
         listView(&TMainLists::btnShowAClick), true},
        {"btnTAdd", "A&dd", "Add Task", "list-add", "TA", none, none, R::File, "Add Task",
         listCommand(&L::btnTAddClick)},
        {"btnTEdit", "Ed&it", "Edit Task", {}, "TE", none, none, R::TaskRows, "Edit Task",
         listCommand(&L::btnTEditClick)},
        {"btnTDel", "Dele&te", "Delete Task", {}, "TD", none, none, R::TaskRows, "Delete Task",
         listCommand(&L::btnTDelClick)},
        {"btnCAdd", "Add", "Add Period", "appointment-new", "PA", none, none, R::File, "Add Period",
         listCommand(&L::btnCAddClick)},
        {"btnCEdit", "Edit", "Edit Period", "document-properties", "PE", none, none, R::File, "Edit Period",
         listCommand(&L::btnCEditClick)},
        {"btnCDelete", "Delete", "Delete Period", "edit-delete", "PD", none, none, R::File, "Delete Period",
         listCommand(&L::btnCDeleteClick)},
        {"btnCStart", "Start", "Start Recording Time (F3)", "media-playback-start", "R", none,
         QKeySequence(Qt::Key_F3), R::NotRecording, {}, recording(&TMainRecording::btnCStartClick)},
        {"btnCStop", "Stop", "Stop Recording Time (F4)", "media-playback-stop", "S", none, QKeySequence(Qt::Key_F4),
         R::Recording, {}, recording(&TMainRecording::btnCStopClick)},

        // Database tab (Category and Priority are never shown)
        {"btnDBackup", "&Backup", "Backup Database", "drive-harddisk", "B", none, QKeySequence(Qt::ALT | Qt::Key_B),
         R::File, {}, fileDialog([this, reopen] { ShowBackup(*m_db, reopen); })},
        {"btnDRestore", "Restore", "Restore Database", "document-revert", "R", none, none, R::Always, {},
         [this, reopen] {
             // Not wrapped in fileDialog, because Restore must also work with no file open; hence
             // its rule is Always and it trims the working set itself.
             ShowRestore(*m_db, reopen);
             TrimWorkingSet();
         }},
        {"btnDExport", "Export", "Export Database", "document-send", "E", none, none, R::File, {},
         fileDialog([this] { ShowExport(*m_db, this); })},
        {"btnRCategory", "Category", "Category", {}, "G", none, none, R::File, {}, recordDialog(ShowCategories)},
        {"btnRPriority", "Priority", "Priority", {}, {}, none, none, R::File, {}, recordDialog(ShowPriorities)},
        {"btnRReport", "Re&port", "Reports", "x-office-document", "P", none, none, R::File, {},
         fileDialog([this] { ShowReports(*m_db, this); })},
        {"btnRInvoices", "In&voice", "Invoice", "x-office-spreadsheet", "I", none, none, R::File, {},
         fileDialog([this] { ShowInvoices(*m_db, this); })},
        {"btnRCustomerInfo", "Customers", "Manage Customers", "x-office-address-book", "C", none, none, R::File, {},
         recordDialog(ShowCustomers)},
        {"btnRCompanyInfo", "Company", "Edit Company", "user-info", "M", none, none, R::File, {},
         recordDialog(ShowCompanyInfo)},
        {"btnGeneral", "Options", "General Options", "preferences-system", "O", none, none, R::Always, {},
         [this] {
             SettingsSaves saves;
             // The current grid widths are stored before the dialog opens, since LoadGridWidth
             // below reads the settings again and would otherwise bring back older widths.
             m_settings->SaveGridWidth(saves);
             // Failed saves are reported before the options appear, not after them.
             saves.report();
             // Without a returned rate the default billing rate stays as it was; the steps below
             // run in either case.
             if (const std::optional<Currency> rate = ShowOptions(this))
                 m_settings->setFDefBilling(*rate);
             m_settings->LoadGridWidth();
             // The hot key is switched off and on again so that it is registered anew with the
             // settings as they stand after the dialog.
             m_hotKey->HotKey(false);
             m_hotKey->HotKey(true);
             TrimWorkingSet();
         }},
        {"btnFinder", "Finder", "Database Finder (Alt+F7)", "system-search", "F", none,
         QKeySequence(Qt::ALT | Qt::Key_F7), R::Always, {},
         [this] {
             // The finder gets two callbacks: one opens a file through the file part, the other
             // tells which file is open at the moment it is asked, with an empty path for none.
             ShowFileFinder(
                 QString(), [this](const QString &path) { m_files->OpenDatabase(path); },
                 [this] { return m_db->isConnected() ? m_db->databasePath() : QString(); });
             TrimWorkingSet();
         }},

        // Help tab
        {"btnHHelp", "Help", "Access Help File", "help-browser", "H", none, QKeySequence(Qt::Key_F1), R::Always, {},
         [this] { ShowMainHelp(m_ribbon->currentIndex() == 0); }},
        {"dxBarSubItem2", "Brix &Website", "Learn more about Brix's website", "web-browser", "W", none, none,
         R::Always, {}, {}},
        {"btnHTutorials", "Quillmark &Tutorials...", "Visit Brix's Website for Tutorials", {}, {}, none, none,
         R::Always, {}, link("/help/qmzhelp", "")},
        {"btnHBrix3", "&Support BBS...", "Support BBS", {}, {}, none, none, R::Always, {},
         link("/vbulletin/", "src=QMZ")},
        {"btnHBrix2", "Brix &Website", "Brix Website", {}, {}, none, none, R::Always, {}, link("/", "src=QMZ")},
        {"btnHReport", "System &Report...", "System Report", {}, {}, none, none, R::Always, {}, [] { SystemReport(); }},
        {"dxBarSubItem3", "Product &Updates", "View product updates", "software-update-available", "P", none, none,
         R::Always, {}, {}},
        {"btnHUpdate1", "&View updates on Brix's website...", "View updates on Brix's website", {}, {}, none, none,
         R::Always, {}, link("/vbulletin/forumdisplay.php", "f=21")},
        {"btnHUpdate", "Check for new &Updates...", "Check for new Updates", {}, {}, none, none, R::Always, {},
         [this] {
             ShowAutoUpdate(false);
             TrimWorkingSet();
         }},
        {"btnAbout", "&About...", "More information about this cool product...", "help-about", "A", none, none,
         R::Always, {}, [] { ShowAboutDialog(); }},

        // Popup menus of the lists
        {"mnuPmPAdd", "Add", {}, {}, {}, none, none, R::File, {}, listCommand(&L::btnPAddClick)},
        {"mnuPmPEdit", "Edit", {}, {}, {}, none, none, R::ProjectRows, {}, listCommand(&L::btnPEditClick)},
        {"mnuPmPDelete", "Delete", {}, {}, {}, none, none, R::ProjectRows, {}, listCommand(&L::btnPDeleteClick)},
        {"mnuPmPHide", "Hide", {}, {}, {}, none, none, R::Always, {}, listCommand(&L::mnuPmPHideClick), true},
        {"mnuPmTAdd", "Add", {}, {}, {}, none, none, R::File, {}, listCommand(&L::btnTAddClick)},
        {"mnuPmTEdit", "Edit", {}, {}, {}, none, none, R::TaskRows, {}, listCommand(&L::btnTEditClick)},
        {"mnuPmTDelete", "Delete", {}, {}, {}, none, none, R::TaskRows, {}, listCommand(&L::btnTDelClick)},
        {"mnuPmTHide", "Hide", {}, {}, {}, none, none, R::Always, {}, listCommand(&L::mnuPmTHideClick), true},
        {"mnuPmCAdd", "Add", {}, {}, {}, none, none, R::File, {}, listCommand(&L::btnCAddClick)},
        {"mnuPmCEdit", "Edit", {}, {}, {}, none, none, R::File, {}, listCommand(&L::btnCEditClick)},
        {"mnuPmCMove", "Move", {}, {}, {}, none, none, R::File, {}, listCommand(&L::mnuPmCMoveClick)},
        {"mnuPmCDelete", "Delete", {}, {}, {}, none, none, R::File, {}, listCommand(&L::btnCDeleteClick)},
    };
}

QAction *TQMMain::command(const char *id) const
{
    // Ids are plain strings, so a misspelt one still compiles and shows up only when the lookup
    // runs.
    return m_commands.action(QLatin1String(id));
}

TCommandState TQMMain::commandState() const
{
    // The order must match the fields of TCommandState, as swapped bools would compile unnoticed.
    // An open file with three projects and no tasks, while nothing is recorded, gives true, true,
    // false, false.
    return {m_db->isConnected(), m_lists->projects().rowCount() > 0, m_lists->tasks().rowCount() > 0,
            m_recorder->isRecording()};
}

void TQMMain::UpdateMenus()
{
    // The state is a snapshot, so call UpdateMenus again after the file, the row counts or the
    // recording have changed.
    m_commands.applyRules(commandState());
    // The title names the open file, and no file once none is open (after Close, a cancelled or
    // failed Save As).
    QString doc;
    if (m_db->isConnected()) {
        // The folder is dropped: /data/jobs.qmz, opened read-only, is shown as "jobs.qmz
        // (Read-Only)".
        doc = FileNameBytes::readable(QFileInfo(m_db->connection().path()).fileName());
        if (m_db->isReadOnly())
            doc += QStringLiteral(" (Read-Only)");
    }
    // Also called with the empty name, which clears the name of a file that has been closed.
    m_ribbon->setDocumentName(doc);
}
