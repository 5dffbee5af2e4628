/*
 * Runs the main window and its forms through simulated keys and accessibility calls, over a small
 * data file with known projects, tasks, periods and customers. Each test starts from a new
 * fixture; openWindow fills the file and opens it in the program, and showForm builds the wanted
 * form over that window. The data tables name forms and widgets by text, and child turns a
 * widget's name into a pointer. A dialog that runs its own event loop holds up the caller, so the
 * code that answers it is put on a timer before the key or call that opens it.
 */
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleTableInterface>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QDateTimeEdit>
#include <QFile>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <algorithm>
#include <memory>

#include "app/qmbMainFile.h"
#include "app/billing/qmbInvoiceInfo.h"
#include "common/ProductFolders.h"
#include "app/billing/qmbFileExport.h"
#include "app/dialogs/qmbCompanyInfo.h"
#include "app/dialogs/qmbCustomerInfo.h"
#include "app/dialogs/qmbFileNew.h"
#include "app/dialogs/qmbRecordDialog.h"
#include "app/files/dqFileFind.h"
#include "app/files/gkxFileRestore2.h"
#include "app/qmbMain.h"
#include "app/qmbMainListCommands.h"
#include "app/qmbMainListViews.h"
#include "platform/widgets/GroupingModel.h"
#include "platform/widgets/KeyboardRules.h"
#include "platform/widgets/RecentEntriesEdit.h"
#include "platform/widgets/Ribbon.h"
#include "tests/support/DataFileFixture.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/Palettes.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestStartFiles.h"
#include "tests/support/WhenModal.h"

// The program by keyboard alone, and its lists as a screen reader sees them.
class tst_keyboardWalk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { InstallKeyboardRules(); }   // as the program does at start
    void init();
    void cleanup();
    void f6MovesBetweenPanes_data();
    void f6MovesBetweenPanes();
    void menuKeysOpenTheListsMenu_data();
    void menuKeysOpenTheListsMenu();
    void tabLeavesEveryGrid_data();
    void tabLeavesEveryGrid();
    void tabWalksTheListsInOrder();
    void rowSelectedThroughAccessibilityBecomesCurrent();
    void invoiceTaskTickedThroughAccessibility();
    void focusedCurrentRowStandsOut_data();
    void focusedCurrentRowStandsOut();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void tabWalksThePeriodDialogOncePerControl();
    void keysReachWhatOnlyAMouseDid_data();
    void keysReachWhatOnlyAMouseDid();

private:
    // Writes the sample data, starts the program and opens the file in it. The window comes from
    // m_main, so the reference must not be used after cleanup.
    TQMMain &openWindow();
    // Shows a form of the program ("main", "finder", "restore", "invoice", "customers", "company",
    // "export", "new database") with the
    // data file open, active; the main window for "main".
    QWidget *showForm(const QString &form);
    // Looks for both name and type, so a widget of another class counts as missing. qFatal ends
    // the whole run with the name in the message, which spares callers a null check.
    template <class T = QWidget> T *child(QWidget *form, const char *name)
    {
        T *c = form->findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qFatal("no child %s", name);
        return c;
    }

    // Made in init and deleted in cleanup, so it is new for each data row too.
    MainWindowFixture *m_main = nullptr;
    // Stays empty when a test works on the main window.
    std::unique_ptr<QWidget> m_form;
};

void tst_keyboardWalk::init()
{
    m_main = new MainWindowFixture;
    m_main->catchBalloons();
}

void tst_keyboardWalk::cleanup()
{
    // The form goes first: it may use the database connection and the window that belong to the
    // fixture.
    m_form.reset();
    delete m_main;
    m_main = nullptr;
}

// Alpha holds Build (two periods on two days) and Test; Beta holds Ship. Each project has its customer.
TQMMain &tst_keyboardWalk::openWindow()
{
    const QString path = m_main->dir.filePath("walk.qmz");
    if (!CopyEmptyDataFile(path))
        qFatal("the data file could not be written");
    // The codes are set by hand so that the links can be written out: tasks 11 and 12 point to
    // project 1, task 21 to project 2. The tests expect these same numbers.
    ExecOnDataFile(path, "insert into dbQmProjects (iCode, sProjectName, bHide, iLinkToCustomerCode) "
                         "values (1, 'Alpha', 0, 1), (2, 'Beta', 0, 2)");
    ExecOnDataFile(path, "insert into dbQmTasks (iCode, iLinkToProjectCode, sTaskName, bHide) "
                         "values (11, 1, 'Build', 0), (12, 1, 'Test', 0), (21, 2, 'Ship', 0)");
    // A time is a day number with the time of day as its fraction: 46000.375 is 9:00, as 0.375 *
    // 24 = 9, and 46000.5 is noon. Periods 100 and 101 therefore fall on two days and get a day
    // group each.
    ExecOnDataFile(path, "insert into dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime, "
                         "sDescription) values (100, 1, 11, 46000.375, 46000.5, ' '), (101, 1, 11, 46001.375, 46001.5, ' '), "
                         "(200, 2, 21, 46002.375, 46002.5, ' ')");
    ExecOnDataFile(path, "insert into dbQmCustomers (iCode, sCustomerName) values (1, 'Acme'), (2, 'Brix')");
    // 300 lies above every code inserted here, the highest being 200, so a number counted on from
    // it does not meet one of them.
    ExecOnDataFile(path, "update dbQmserial1 set iAutoNumber = 300");
    TQMMain &window = *m_main->start();
    // A fixed size keeps the layout alike from run to run for the tests that measure rows and
    // pixels.
    window.resize(900, 560);
    window.files().OpenDatabase(path);
    return window;
}

// Builds the form named, keeps it in m_form and returns it once it is active. The data file is
// opened in the main window in every case, also for forms that take nothing from it. A name that
// matches no branch gives the main window.
QWidget *tst_keyboardWalk::showForm(const QString &form)
{
    TQMMain &window = openWindow();
    QWidget *shown = &window;
    if (form == QLatin1String("finder")) {
        auto *finder = new TdmqFileFind([](const QString &) {});
        FoundEntry a{QStringLiteral("a.qmz"), QStringLiteral("/tmp/"), QDateTime(QDate(2026, 1, 2), QTime(3, 4)), 10};
        FoundEntry b{QStringLiteral("b.qmz"), QStringLiteral("/tmp/"), QDateTime(QDate(2026, 1, 3), QTime(3, 4)), 20};
        // The results are put in by hand, so the list has two rows without a search on disk.
        finder->results()->append({a, b});
        m_form.reset(finder);
    } else if (form == QLatin1String("restore")) {
        m_form.reset(new TqmFileRestore2(window.conn(), [](const QString &) {}));
    } else if (form == QLatin1String("invoice")) {
        auto *invoice = new TqmsInvoiceInfo(window.conn().database(), SettingsIniPath(), &window);
        // Alpha has two tasks, Build and Test, which fill the invoice's task grid.
        invoice->cbProject->setCurrentIndex(invoice->cbProject->findText(QStringLiteral("Alpha")));
        m_form.reset(invoice);
    } else if (form == QLatin1String("customers")) {
        m_form.reset(new TqmsCustomerInfo(RecordContextFor(window.conn(), &window)));
    } else if (form == QLatin1String("company")) {
        m_form.reset(new TqmsCompanyInfo(RecordContextFor(window.conn(), &window)));
    } else if (form == QLatin1String("export")) {
        m_form.reset(new TqmsFileExport(window.conn().database(), SettingsIniPath(), &window));
    } else if (form == QLatin1String("new database")) {
        m_form.reset(new TqmsFileNew);
    }
    if (m_form)
        shown = m_form.get();
    shown->show();
    shown->activateWindow();
    // Key presses and QApplication::focusWidget depend on an active window, so a form that does
    // not become active ends the run here and not in some later check.
    if (!QTest::qWaitForWindowActive(shown))
        qFatal("the form did not become active");
    return shown;
}

// Which of the panes holds the focus, -1 for none.
static int focusedPane(const QList<QWidget *> &panes)
{
    // The focus may lie deep inside a pane, so an ancestor counts as well as the widget itself.
    // The first match wins, which is why the panes of a list must not contain one another.
    QWidget *focus = QApplication::focusWidget();
    for (int i = 0; i < panes.size(); ++i)
        if (focus && (panes[i] == focus || panes[i]->isAncestorOf(focus)))
            return i;
    return -1;
}

void tst_keyboardWalk::f6MovesBetweenPanes_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("panes");   // in F6 order; the walk starts in the first
    // The ribbon has no name: "ribbon" stands for it.
    const QStringList main{"dgProject", "dgTask", "dgPeriod", "ribbon"};
    // The order is part of what is tested: the walk compares positions in this list.
    QTest::newRow("main window") << "main" << main;
    QTest::newRow("finder") << "finder" << QStringList{"grMain", "pcSearch"};
    QTest::newRow("restore") << "restore" << QStringList{"tree", "shellfile", "edtFilename", "GroupBox1"};
}

void tst_keyboardWalk::f6MovesBetweenPanes()
{
    QFETCH(QString, form);
    QFETCH(QStringList, panes);
    QWidget *shown = showForm(form);
    QList<QWidget *> widgets;
    // The ribbon is found by its class, the other panes by their object names.
    for (const QString &name : panes)
        widgets << (name == QLatin1String("ribbon") ? shown->findChild<Ribbon *>()
                                                    : child(shown, name.toLatin1().constData()));
    widgets.first()->setFocus();
    QCOMPARE(focusedPane(widgets), 0);
    const int count = int(panes.size());
    // The modulus brings the walk back to its start: with four panes the positions are 1, 2, 3, 0,
    // with the finder's two they are 1, 0. The key is sent to whatever holds the focus at that
    // moment, as it changes with each step.
    for (int step = 1; step <= count; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QCOMPARE(focusedPane(widgets), step % count);
    }
    // The same way back with Shift: for four panes (4 - 1) % 4 = 3, then 2, 1, 0.
    for (int step = 1; step <= count; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(focusedPane(widgets), (count - step) % count);
    }
    // A pane left by F6 is entered again where it was left.
    if (form == QLatin1String("restore")) {
        // This button lies in the last pane, so F6 wraps to pane 0 and Shift+F6 comes back. The
        // last comparison asks for the button itself; landing elsewhere in its pane is not enough.
        auto *hardDisk = child<QAbstractButton>(shown, "lblHd");
        hardDisk->setFocus();
        QTest::keyClick(hardDisk, Qt::Key_F6);
        QCOMPARE(focusedPane(widgets), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), hardDisk);
    }
}

void tst_keyboardWalk::menuKeysOpenTheListsMenu_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("menuKey");   // else Shift+F10
    // The texts of the menu in their order, without separators; one more or one less fails the
    // test.
    QTest::addColumn<QStringList>("items");
    const QStringList named{"Add", "Edit", "Delete", "Hide"};
    QTest::newRow("projects, Shift+F10") << "main" << "dgProject" << false << named;
    QTest::newRow("tasks, Menu key") << "main" << "dgTask" << true << named;
    // Move is only in this menu.
    QTest::newRow("periods, Shift+F10") << "main" << "dgPeriod" << false << QStringList{"Add", "Edit", "Move", "Delete"};
    QTest::newRow("finder results, Menu key")
        << "finder" << "grMain" << true
        << QStringList{"Open...", "Copy File to ...", "Move File to...", "Copy Filename to Clipboard", "Delete File"};
}

// The application's accessibility root lists this window among its children.
static bool inAccessibilityTree(QWidget *window)
{
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(qApp);
    // Both directions must agree: the root returns the window as a child, and indexOfChild gives
    // back the same position for it.
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface *c = root->child(i); c && c->object() == window)
            return root->indexOfChild(c) == i;
    return false;
}

void tst_keyboardWalk::menuKeysOpenTheListsMenu()
{
    QFETCH(QString, form);
    QFETCH(QString, list);
    QFETCH(bool, menuKey);
    QFETCH(QStringList, items);
    QWidget *shown = showForm(form);
    auto *view = child<QAbstractItemView>(shown, list.toLatin1().constData());
    view->setFocus();
    // The menu's place is measured against the current row below, so a list without one gets its
    // first row.
    if (!view->currentIndex().isValid())
        view->setCurrentIndex(view->model()->index(0, 0));
    if (menuKey)
        QTest::keyClick(view, Qt::Key_Menu);
    else
        QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
    // The key click returns with the menu still open, so the menu can be read here without a
    // timer.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QStringList texts;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    QCOMPARE(texts, items);
    // It opens at the current row, and a screen reader finds it from the root.
    const QRect row = view->visualRect(view->currentIndex());
    const QPoint rowBottom = view->viewport()->mapToGlobal(row.bottomLeft());
    // Two pixels are allowed, because bottomLeft of a QRect is the last pixel inside the row and
    // the menu may start just below it.
    QVERIFY2(qAbs(menu->pos().y() - rowBottom.y()) <= 2, qPrintable(QString("menu at %1, row ends at %2")
                                                                        .arg(menu->pos().y()).arg(rowBottom.y())));
    QVERIFY(inAccessibilityTree(menu));
    menu->close();
    // Once closed, the menu must also leave the tree, or a screen reader would still find it.
    QVERIFY(!inAccessibilityTree(menu));
}

void tst_keyboardWalk::tabLeavesEveryGrid_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("grid");
    QTest::newRow("projects") << "main" << "dgProject";
    QTest::newRow("tasks") << "main" << "dgTask";
    QTest::newRow("periods") << "main" << "dgPeriod";
    QTest::newRow("finder results") << "finder" << "grMain";
    QTest::newRow("invoice tasks") << "invoice" << "dgProject";
    QTest::newRow("customers") << "customers" << "dgGrid";
}

void tst_keyboardWalk::tabLeavesEveryGrid()
{
    QFETCH(QString, form);
    QFETCH(QString, grid);
    QWidget *shown = showForm(form);
    auto *view = child<QAbstractItemView>(shown, grid.toLatin1().constData());
    // With a single row Tab would have no next row to go to, and a grid that keeps Tab for itself
    // could go unnoticed.
    QVERIFY2(view->model()->rowCount() > 1, "the grid needs rows to be walked");
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        // Set again for each key, since the first one has moved the focus away from the grid.
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, 0));
        QTest::keyClick(view, key);
        QVERIFY2(QApplication::focusWidget() != view, key == Qt::Key_Tab ? "Tab stays" : "Shift+Tab stays");
        // Leaving must not move the current row on the way out.
        QCOMPARE(view->currentIndex().row(), 0);
    }
}

void tst_keyboardWalk::tabWalksTheListsInOrder()
{
    // With the filter panel shown, Tab goes down the left pane, then through the filter and the
    // button that hides it to the periods.
    auto *window = static_cast<TQMMain *>(showForm(QStringLiteral("main")));
    // The button toggles the panel, so it is clicked only when the panel is hidden.
    if (!window->lists().filterSettings().bPanelShown)
        window->lists().btnUpAClick();
    const QStringList lists{"dgProject", "dgTask", "btnFilter", "dtBeginDate", "dtEndDate",
                            "cbShowAllHidden", "cbShowAllPeriods", "btnDotDot", "dgPeriod"};
    QStringList walked;
    // Follows Qt's focus chain, which is a ring, once round from the project grid to itself. No
    // key is pressed.
    QWidget *w = window->lists().projectGrid();
    do {
        // Widgets with other names are passed over. A listed one that is hidden or does not take
        // Tab is left out of walked, and the comparison then fails.
        if (lists.contains(w->objectName()) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window))
            walked << w->objectName();
        w = w->nextInFocusChain();
    } while (w != window->lists().projectGrid());
    QCOMPARE(walked, lists);
}

void tst_keyboardWalk::invoiceTaskTickedThroughAccessibility()
{
    // Alpha's tasks, Build and Test: a screen reader's Toggle on a tick cell ticks and unticks that
    // task alone, again and again, whichever row is current.
    QWidget *form = showForm(QStringLiteral("invoice"));
    auto *tasks = child<QTableView>(form, "dgProject");
    QAbstractItemModel *model = tasks->model();
    QCOMPARE(model->rowCount(), 2);
    QAccessibleTableInterface *table = QAccessible::queryAccessibleInterface(tasks)->tableInterface();
    QVERIFY(table);
    // Reads the tick of all rows, so a toggle that also changes another task is seen.
    auto ticks = [model] {
        QList<int> states;
        for (int r = 0; r < model->rowCount(); ++r)
            states << model->index(r, 0).data(Qt::CheckStateRole).toInt();
        return states;
    };
    // Each step is the row to toggle and the ticks expected in both rows afterwards. From two
    // empty boxes: row 1 goes on, row 1 off, row 0 on, row 1 on, row 0 off, which leaves only row
    // 1 ticked. Rows are repeated and alternated to show that a toggle does not depend on the one
    // before.
    const QList<QPair<int, QList<int>>> steps = {
        {1, {Qt::Unchecked, Qt::Checked}}, {1, {Qt::Unchecked, Qt::Unchecked}}, {0, {Qt::Checked, Qt::Unchecked}},
        {1, {Qt::Checked, Qt::Checked}},   {0, {Qt::Unchecked, Qt::Checked}}};
    for (const auto &[row, expected] : steps) {
        QAccessibleInterface *cell = table->cellAt(row, 0);
        QVERIFY(cell && cell->actionInterface());
        cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        // Both checks wait, since the tick and the cleared selection may come only after events
        // are handled. No cell may stay selected before the next step.
        QTRY_COMPARE(ticks(), expected);
        QTRY_VERIFY(tasks->selectionModel()->selectedIndexes().isEmpty());
    }
}

void tst_keyboardWalk::rowSelectedThroughAccessibilityBecomesCurrent()
{
    TQMMain &window = openWindow();
    auto *periods = child<GroupingTreeView>(&window, "dgPeriod");
    const QList<std::pair<const char *, QString>> names{{"dgProject", "Projects"}, {"dgTask", "Tasks"},
                                                        {"dgPeriod", "Periods"}};
    // The name a screen reader reads out for each list, taken from its accessible interface.
    for (const auto &[list, name] : names)
        QCOMPARE(QAccessible::queryAccessibleInterface(child(&window, list))->text(QAccessible::Name), name);

    // The periods of Build, a day group above each: the last row is the later period.
    QCOMPARE(window.lists().currentTaskName(), QString("Build"));
    QCOMPARE(window.lists().currentPeriodCode(), qint64(100));
    QAccessibleTableInterface *periodTable = QAccessible::queryAccessibleInterface(periods)->tableInterface();
    // The accessible table of a tree counts the rows on view, day groups included: day, 100, day,
    // 101. The last row is therefore period 101, and selecting it must make it the period that
    // commands act on.
    QVERIFY(periodTable->selectRow(periodTable->rowCount() - 1));
    QCOMPARE(window.lists().currentPeriodCode(), qint64(101));

    QAccessibleTableInterface *projectTable =
        QAccessible::queryAccessibleInterface(child(&window, "dgProject"))->tableInterface();
    // Row 1 is Beta. The selection must have the same effect as a click: the task list moves to
    // Ship, the path label follows and the current period becomes 200.
    QVERIFY(projectTable->selectRow(1));
    QCOMPARE(window.lists().currentProjectName(), QString("Beta"));
    QCOMPARE(window.lists().currentTaskName(), QString("Ship"));
    QCOMPARE(child<QLabel>(&window, "lblL1")->text(), QString("\\Beta\\Ship"));
    QCOMPARE(window.lists().currentPeriodCode(), qint64(200));

    // A new task now goes to Beta.
    bool added = false;
    // Set before the dialog is opened, because btnTAddClick returns only when the dialog closes;
    // the timer fires inside the dialog's event loop. Without a dialog added stays false and the
    // check after the call fails.
    QTimer::singleShot(0, [&added] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        dialog->findChild<QLineEdit *>("edtName")->setText("Review");
        dialog->findChild<QAbstractButton *>("btnOK")->click();
        added = true;
    });
    window.listCommands().btnTAddClick();
    QVERIFY(added);
    // Reads the stored row from the file and not from the window. The 2 is Beta's code, so the new
    // task follows the project selected through accessibility.
    QCOMPARE(ValueOnDataFile(m_main->dir.filePath("walk.qmz"),
                             "select iLinkToProjectCode from dbQmTasks where sTaskName = 'Review'")
                 .toInt(),
             2);
}

void tst_keyboardWalk::focusedCurrentRowStandsOut_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("from");   // the pane F6 leaves
    QTest::addColumn<QString>("list");   // the list it enters
    QTest::addColumn<bool>("dark");
    // Each list is tried under both palettes, which makes six rows.
    for (bool dark : {false, true}) {
        const char *look = dark ? "dark" : "light";
        QTest::addRow("task list, %s", look) << "main" << "dgProject" << "dgTask" << dark;
        // No period is remembered: the one the commands act on is shown.
        QTest::addRow("period list, %s", look) << "main" << "dgTask" << "dgPeriod" << dark;
        // Nothing current before: the first row becomes it.
        QTest::addRow("finder results, %s", look) << "finder" << "pcSearch" << "grMain" << dark;
    }
}

// Brightness from 0 for black to 1 for white; the weights add up to 1, with green counting most.
// It is taken from the colour values as they are, which is enough to compare two rows.
static double luminance(QColor c)
{
    return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}

// A pixel of a row's background, clear of its text and the grid lines.
static QColor rowBackground(QAbstractItemView *view, const QModelIndex &index)
{
    // Takes the cell in the first column, 3 pixels in from its right end and 2 below its top: a
    // cell 100 wide at the left edge is read at x = 97.
    const QRect r = view->visualRect(index.siblingAtColumn(0));
    return view->viewport()->grab().toImage().pixelColor(r.left() + r.width() - 3, r.top() + 2);
}

// F6 into a list: its current row is selected and drawn apart from the other rows, and apart from
// the current row of the list just left, under either palette. With QM_SCREENSHOTS set the window
// is saved for a look by eye.
void tst_keyboardWalk::focusedCurrentRowStandsOut()
{
    QFETCH(QString, form);
    QFETCH(QString, from);
    QFETCH(QString, list);
    QFETCH(bool, dark);
    // Set before the form is built, so the widgets start out with the palette under test.
    PaletteScope palette(dark);
    QWidget *shown = showForm(form);
    QWidget *left = child(shown, from.toLatin1().constData());
    auto *view = child<QAbstractItemView>(shown, list.toLatin1().constData());
    left->setFocus();
    // The list must be entered by F6 and not by setFocus, as the selection of its current row on
    // entry is what is tested.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QCOMPARE(QApplication::focusWidget(), view);
    const QModelIndex current = view->currentIndex();
    QVERIFY(current.isValid());
    QVERIFY(view->selectionModel()->isSelected(current));
    if (form == QLatin1String("main")) {
        auto &window = *static_cast<TQMMain *>(shown);
        // The row shown is the period that Edit and Delete act on, not its day.
        if (list == QLatin1String("dgPeriod")) {
            // A day group has no row in the source model, so a source row of 0 or more means that
            // a period is current.
            QVERIFY(static_cast<GroupingTreeView *>(view)->currentSourceRow() >= 0);
            QCOMPARE(window.lists().currentPeriodCode(), qint64(100));
        }
    }
    // Another row: a neighbour, else the day group above.
    QModelIndex other = current.siblingAtRow(current.row() + 1);
    // Period 100 is alone under its day: there is no row after it and none before, so the day
    // group above is compared.
    if (!other.isValid())
        other = current.row() > 0 ? current.siblingAtRow(current.row() - 1) : current.parent();
    const QColor selected = rowBackground(view, current);
    const double fromOthers = qAbs(luminance(selected) - luminance(rowBackground(view, other)));
    // A quarter of the whole range from black to white, so the row stands out by brightness and
    // not by hue alone.
    QVERIFY2(fromOthers > 0.25, qPrintable(QString("the current row differs by %1 in brightness").arg(fromOthers)));
    // The finder's pcSearch is no item view, so the cast gives null and this part is skipped.
    // Between two lists the difference asked is smaller, 0.15, as both rows are current ones in
    // their own list.
    if (auto *leftList = qobject_cast<QAbstractItemView *>(left)) {
        const QColor unfocused = rowBackground(leftList, leftList->currentIndex());
        const double fromLeft = qAbs(luminance(selected) - luminance(unfocused));
        QVERIFY2(fromLeft > 0.15, qPrintable(QString("the lists' current rows differ by %1 in brightness").arg(fromLeft)));
    }
    const QString path = ScreenshotPath(QString("keyboardWalk-%1-%2.png").arg(list, dark ? "dark" : "light"));
    // An empty path means that no screenshots are wanted.
    if (!path.isEmpty())
        QVERIFY(shown->grab().save(path));
}

void tst_keyboardWalk::enterPressesTheFocusedButton_data()
{
    // A button of the main window, then one in each window that comes up, pressed by Enter as it
    // holds the focus. Every path ends in Cancel or Close.
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<int>("key");
    // The first name is a button of the main window, the next ones belong to whatever window is on
    // top by then. For the invoice: btnRInvoices opens the dialog, btnCheckAll and btnPreview are
    // pressed in it, the first btnClose closes the preview and the second the invoice.
    const QList<std::pair<const char *, QStringList>> paths{
        {"Show Filter", {"btnDotDot"}},
        {"ribbon toggle", {"btnUpA"}},
        {"Add Task", {"btnTAdd", "btnCancel"}},
        {"Add Period", {"btnCAdd", "btnCancel"}},
        {"Options", {"btnGeneral", "btnCancel"}},
        {"Export", {"btnDExport", "btnClose"}},
        {"Finder", {"btnFinder", "btnCancel"}},
        {"Reports", {"btnRReport", "btnOK"}},
        {"Invoice and its preview", {"btnRInvoices", "btnCheckAll", "btnPreview", "btnClose", "btnClose"}},
        {"Customers", {"btnRCustomerInfo", "btnCancel"}},
        {"Company", {"btnRCompanyInfo", "btnCancel"}},
        {"Backup", {"btnDBackup", "btnClose"}},
        {"Restore", {"btnDRestore", "btnClose"}},
        {"About", {"btnAbout", "btnOK"}},
        {"Create New Database", {"ribbonAppButton", "mnuFileNew", "btnApply", "btnCancel"}},
    };
    // Return and keypad Enter are different keys in Qt, so each of the 15 paths gives two rows.
    for (const auto &[name, path] : paths) {
        QTest::addRow("%s, Return", name) << path << int(Qt::Key_Return);
        QTest::addRow("%s, keypad Enter", name) << path << int(Qt::Key_Enter);
    }
}

// The button of that name the user can reach in a form: on the main window, the ribbon shows its
// tab first.
static QAbstractButton *reachableButton(QWidget *form, const QString &name)
{
    // A form may hold several buttons of one name, so all are looked at. In a window with a ribbon
    // the tab that contains the button is brought to the front first, as a button on a hidden tab
    // is not visible. The first one that is visible and enabled is returned, or null if there is
    // none.
    const QList<QAbstractButton *> buttons = form->findChildren<QAbstractButton *>(name);
    if (auto *ribbon = form->findChild<Ribbon *>())
        for (QAbstractButton *b : buttons)
            for (int i = 0; i < ribbon->count(); ++i)
                if (ribbon->tab(i)->isAncestorOf(b))
                    ribbon->setCurrentIndex(i);
    for (QAbstractButton *b : buttons)
        if (b->isVisibleTo(form) && b->isEnabled())
            return b;
    return nullptr;
}

void tst_keyboardWalk::enterPressesTheFocusedButton()
{
    QFETCH(QStringList, path);
    QFETCH(int, key);
    // A real keypad Enter comes with the keypad modifier, so the simulated one does too.
    const Qt::KeyboardModifiers mods = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    TQMMain &window = openWindow();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QString dataFile = m_main->dir.filePath("walk.qmz");
    auto bytes = [&dataFile] {
        QFile f(dataFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Taken after the file is open and before the first button, to be compared when all windows
    // are closed.
    const QByteArray stored = bytes();

    QStringList pressed, missing;
    // Buttons that already have the logging connection. A form can be visited for several steps,
    // and a second connection would log one click twice.
    QHash<QObject *, bool> watched;
    // Forms whose key press has not returned yet, because their button has opened a window that
    // still runs.
    QSet<QWidget *> busy;
    int next = 0;
    auto pressIn = [&](QWidget *form) {
        // exchange returns the old value, which is false for a button not yet in the map, and
        // marks it as seen in the same step.
        for (QAbstractButton *b : form->findChildren<QAbstractButton *>())
            if (!std::exchange(watched[b], true))
                connect(b, &QAbstractButton::clicked, b, [&pressed, b] { pressed << b->objectName(); });
        // The step is counted before the key is sent: the key may open a dialog in which the
        // following steps run, and they must already see the next name.
        const QString name = path.at(next++);
        QAbstractButton *button = reachableButton(form, name);
        if (!button) {
            // Noted here and reported after the windows are done, since a check inside the lambda
            // would leave only the lambda.
            missing << name + " in " + form->objectName();
            return;
        }
        button->setFocus(Qt::TabFocusReason);
        busy.insert(form);
        // Through the window, as the system delivers keys.
        QTest::keyClick(form->windowHandle(), Qt::Key(key), mods);
        busy.remove(form);
    };
    // Each window that comes up (a popup, a modal dialog) takes the next step once it is on top
    // and not waiting for a window of its own.
    int polls = 0;
    QObject polling;   // ends the polls with the test
    // Each round sets up a single shot that calls poll again, so the chain goes on inside the
    // event loops of nested dialogs. It ends when all steps are taken or after 500 rounds, about
    // 10 seconds at 20 ms each.
    std::function<void()> poll = [&] {
        QTimer::singleShot(20, &polling, [&] {
            if (next >= path.size() || ++polls > 500)
                return;
            // An open popup gets the keys before a modal dialog does, so it is asked for first;
            // the program's menu is such a case.
            QWidget *top = QApplication::activePopupWidget();
            if (!top)
                top = QApplication::activeModalWidget();
            // The next round is set up before the press. pressIn may block in a new dialog, and
            // without a waiting timer nothing would press the button that closes it.
            poll();
            if (top && top->isVisible() && !busy.contains(top))
                pressIn(top);
        });
    };
    // Started before the first press for the same reason: the main window's button may block at
    // once.
    poll();
    pressIn(&window);
    QTRY_VERIFY(next >= path.size() || polls > 500);
    // Every window opened on the way must be closed again before the results are compared.
    QTRY_VERIFY(!QApplication::activeModalWidget() && !QApplication::activePopupWidget());
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    QCOMPARE(next, path.size());
    // Each button of the path was pressed once, and no other.
    QStringList expected = path;
    // Sorted, because clicks are not logged in the order of the path. Slots run in the order they
    // were connected, so a button whose earlier slot runs a dialog is logged only when that dialog
    // has closed: for Add Task btnCancel comes before btnTAdd.
    std::sort(expected.begin(), expected.end());
    std::sort(pressed.begin(), pressed.end());
    QCOMPARE(pressed, expected);
    // Every path ends without saving, so the file must be the same byte for byte.
    QVERIFY2(bytes() == stored, "the data file changed");
}

void tst_keyboardWalk::tabWalksThePeriodDialogOncePerControl()
{
    // From the first control of the period dialog to "Per Hour": one Tab per control on the way,
    // a date box included.
    TQMMain &window = openWindow();
    QStringList walked;
    bool reached = false;
    // Set up before btnCEditClick, which does not return until the dialog is closed.
    whenModal<QDialog>([&](QDialog *dialog) {
        QWindow *handle = dialog->windowHandle();
        const QStringList way{"btnBeginTimeNow", "dtBeginTime", "clock1", "gbEndTime", "btnEndTimeNow",
                              "dtEndTime", "clock2", "edtBilling"};
        if (!QTest::qWaitForWindowActive(dialog))
            return;
        dialog->findChild<QWidget *>(way.first())->setFocus(Qt::TabFocusReason);
        // At most 3 * 8 = 24 presses, so a Tab that gets stuck or takes another way ends in a
        // failed check and not in an endless loop.
        for (int presses = 0; presses < 3 * way.size(); ++presses) {
            QWidget *focus = QApplication::focusWidget();
            // If the focus is on a part inside a date box, the box is noted under its own name. A
            // box that needed two Tabs would then appear twice in walked.
            if (auto *box = qobject_cast<QDateTimeEdit *>(focus ? focus->parentWidget() : nullptr))
                focus = box;
            walked << (focus ? focus->objectName() : QString());
            // The last control is noted and the walk stops before another Tab.
            if (walked.last() == way.last()) {
                reached = true;
                break;
            }
            QTest::keyClick(handle, Qt::Key_Tab);
        }
        // Closes the dialog also when the limit was reached, so that btnCEditClick returns and the
        // checks can run.
        QTest::keyClick(handle, Qt::Key_Escape);
    });
    window.listCommands().btnCEditClick();
    QVERIFY(reached);
    // An exact comparison: a control passed over, visited twice or out of order makes it fail.
    QCOMPARE(walked, (QStringList{"btnBeginTimeNow", "dtBeginTime", "clock1", "gbEndTime", "btnEndTimeNow",
                                  "dtEndTime", "clock2", "edtBilling"}));
}

void tst_keyboardWalk::keysReachWhatOnlyAMouseDid_data()
{
    // The browse buttons of the path boxes and the "Data as Text" menu button: Tab reaches them and
    // a key presses them.
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("control");   // a path box stands for its browse button
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("opens");   // the menu's name or the dialog's class
    QTest::newRow("customers, Data as Text, Space") << "customers" << "btnData" << int(Qt::Key_Space) << 0 << "pmData";
    QTest::newRow("customers, Data as Text, Return") << "customers" << "btnData" << int(Qt::Key_Return) << 0 << "pmData";
    // The company's button saves on a click; its arrow opens the menu.
    QTest::newRow("company, Data as Text, Return")
        << "company" << "btnData" << int(Qt::Key_Return) << 0 << "TTextFileSaveDialog";
    QTest::newRow("company, Data as Text, Alt+Down")
        << "company" << "btnData" << int(Qt::Key_Down) << int(Qt::AltModifier) << "pmData";
    // For a path box the key is meant for its browse button, and what comes up is known by its
    // class, as it is a dialog and not a menu.
    QTest::newRow("export, file") << "export" << "edtCSV" << int(Qt::Key_Return) << 0 << "QFileDialog";
    QTest::newRow("restore, archive") << "restore" << "edtFilename" << int(Qt::Key_Return) << 0 << "QFileDialog";
    QTest::newRow("restore, folder") << "restore" << "edtDir" << int(Qt::Key_Space) << 0 << "QFileDialog";
    QTest::newRow("new database, file") << "new database" << "edtDBPath" << int(Qt::Key_Return) << 0 << "QFileDialog";
}

void tst_keyboardWalk::keysReachWhatOnlyAMouseDid()
{
    QFETCH(QString, form);
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, opens);
    QWidget *shown = showForm(form);
    if (control == QLatin1String("edtDir"))
        child<QAbstractButton>(shown, "lblHd")->click();   // the folder box serves that choice
    QWidget *target = child(shown, control.toLatin1().constData());
    // The box itself is the target only in the table; the focus has to reach the button inside it.
    if (auto *box = qobject_cast<RecentEntriesEdit *>(target))
        target = box->button();
    int presses = 0;
    // Real Tabs from where the form puts its focus, 60 at most. If the button is not reached by
    // then, the next comparison fails.
    while (QApplication::focusWidget() != target && presses++ < 60)
        QTest::keyClick(shown->windowHandle(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), target);
    // Whatever comes up is noted and closed.
    QString opened;
    QObject polling;
    QTimer poll;
    // A menu is known by its object name, a dialog by its class. The form under test is excluded,
    // since it may itself be the active modal widget and must stay open. The cast relies on the
    // modal windows opened here being QDialogs; reject closes them with nothing chosen.
    connect(&poll, &QTimer::timeout, &polling, [&] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            opened = popup->objectName();
            popup->close();
        } else if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != shown) {
            opened = QString::fromLatin1(modal->metaObject()->className());
            static_cast<QDialog *>(modal)->reject();
        }
    });
    // Runs before the key is sent, because a dialog may hold up the key click in its own event
    // loop until this timer closes it.
    poll.start(10);
    QTest::keyClick(shown->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Waits, as a menu may let the key click return before the timer has seen it.
    QTRY_COMPARE(opened, opens);
    QVERIFY(shown->isVisible());
}

QTEST_MAIN(tst_keyboardWalk)
#include "tst_keyboardWalk.moc"
