// How the main window looks: icons from the desktop's theme, a screenshot at the default size.
#include "app/qmbMainFile.h"
#include "app/qmbMain.h"
#include "app/dialogs/qmbWelcomeStart.h"
#include "platform/ini/IniFile.h"
#include "platform/widgets/Ribbon.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlExec.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/PlainText.h"
#include "tests/support/DataFileFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestStartFiles.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QSplitter>
#include <QTreeView>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

// Each test starts the main window on a new fixture under a fixed clock, then measures what the
// window laid out. Data files and stored settings are prepared before start() or OpenDatabase(),
// and pending events are processed before layout is measured, because Qt carries out much of it
// through posted events. Text widths come from the widget's own font metrics plus a few spare
// pixels, so the checks follow whichever font is in use. Screenshots are extra: they are taken
// only when ScreenshotPath returns a path.
class tst_mainLook : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds these slots by name: init and cleanup run around each test, and a slot ending
    // in _data supplies the rows for the test of the same name, so the two must be renamed
    // together.
    void init();
    void cleanup();
    void ribbonIconsComeFromTheTheme();
    void longNamesKeepTheListsWidths();
    void totalsFitTheirColumns();
    void listsStayInView_data();
    void listsStayInView();
    void applicationMenuByKeyTips();
    void draggedNameColumnStaysInView();
    void periodTimesShowWhole_data();
    void periodTimesShowWhole();
    void statusPanelsSideBySide();

private:
    // Both objects are owned here, made in init and deleted in cleanup, so they live for one test
    // or one data row.
    MainWindowFixture *m_main = nullptr;
    FakeClockGuard *m_clock = nullptr;
};

// Runs again for each data row too, so the six rows of listsStayInView each get their own window
// and settings.
void tst_mainLook::init()
{
    m_main = new MainWindowFixture;
    m_main->catchBalloons();
    m_clock = new FakeClockGuard(QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0)));
}

// Also runs after a failed check, since QVERIFY and QCOMPARE only return from the test function;
// the tests therefore need no clean-up of the window themselves.
void tst_mainLook::cleanup()
{
    delete m_main;
    m_main = nullptr;
    delete m_clock;
}

void tst_mainLook::ribbonIconsComeFromTheTheme()
{
    TQMMain *w = m_main->start();
    // Pairs of an action's object name and the theme icon it must carry.
    const std::pair<const char *, const char *> expected[] = {
        {"mnuFileNew", "document-new"},         {"mnuFileOpen", "document-open"},
        {"btnCStart", "media-playback-start"},  {"btnCStop", "media-playback-stop"},
        {"btnRCustomerInfo", "x-office-address-book"}, {"btnRCompanyInfo", "user-info"},
        {"btnHHelp", "help-browser"}};
    for (const auto &[action, icon] : expected) {
        const QIcon i = w->findChild<QAction *>(QLatin1String(action))->icon();
        QVERIFY2(!i.isNull(), action);   // the fallback theme has every one
        // QIcon keeps a name only when it was made from a theme; an icon loaded from a picture
        // file would show but fail here with an empty name.
        QCOMPARE(i.name(), QLatin1String(icon));
    }
    const QString path = ScreenshotPath(QStringLiteral("main-window-default.png"));
    if (!path.isEmpty())
        QVERIFY(w->grab().save(path));
}

void tst_mainLook::longNamesKeepTheListsWidths()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.qmz"));
    CopyEmptyDataFile(path);
    const QString name = QString(500, QLatin1Char('L'));
    {
        // The block ends the connection's life before the window opens the same file.
        SqlConnection conn;
        QVERIFY(conn.open(path, false));
        // The task below points to this project through iLinkToProjectCode = 1, so both lists have
        // a long name in their first row.
        sqlExec(conn.database(), QStringLiteral("insert into dbQmProjects (iCode, sProjectName, bHide, bPayable, bPaidup, iCodeA) "
                                                "values (1, ?, 0, 0, 0, 0)"), {name});
        sqlExec(conn.database(), QStringLiteral("insert into dbQmTasks (iCode, iLinkToProjectCode, sTaskName, bHide, bTrackOnly, "
                                                "bPayable, bPaidup) values (11, 1, ?, 0, 0, 0, 0)"), {name});
    }
    TQMMain *w = m_main->start();
    auto *periods = w->findChild<QWidget *>(QStringLiteral("dgPeriod"));
    auto *projects = w->findChild<QWidget *>(QStringLiteral("pnlLeft"));
    QVERIFY(periods && projects);
    // Taken before the file is opened, so the comparisons below show whether the 500-letter names
    // pushed the window or a pane wider.
    const int windowWidth = w->width(), periodsWidth = periods->width(), projectsWidth = projects->width();
    w->files().OpenDatabase(path);
    // Lets posted layout requests run. Without this the widths could be read before a long text
    // had its chance to change them.
    QCoreApplication::processEvents();
    auto *bar = w->findChild<ElidedLabel *>(QStringLiteral("lblL1"));
    QVERIFY(bar->text().contains(name));
    // The label holds the whole name but draws a cut one, which is how the text avoids widening
    // the window.
    QVERIFY(bar->isElided());
    QCOMPARE(w->width(), windowWidth);
    QCOMPARE(periods->width(), periodsWidth);
    QCOMPARE(projects->width(), projectsWidth);
    auto *status = w->findChild<ElidedLabel *>(QStringLiteral("stsbrPanel2"));
    // The path begins with one backslash and the project's name, so the start of the text must
    // survive the cutting.
    QVERIFY(status->shownText().startsWith(QStringLiteral("\\LLL")));

    // In the lists the cut-short name shows whole as the cell's tooltip; a total that fits has none.
    auto tipAt = [](QTableView *view, int column) {
        // Sends the tooltip request to the viewport at the middle of the cell in row 0, as a
        // resting mouse would. sendEvent returns after the view has handled it, so the tip can be
        // read at once.
        const QPoint pos = view->visualRect(view->model()->index(0, column)).center();
        QHelpEvent help(QEvent::ToolTip, pos, view->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(view->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    auto *projectList = w->findChild<QTableView *>(QStringLiteral("dgProject"));
    auto *taskList = w->findChild<QTableView *>(QStringLiteral("dgTask"));
    // Asked first, while no tip is up: tipAt reads whichever tip is on the screen, so one left
    // from a name would be taken for this cell's.
    QCOMPARE(tipAt(projectList, 1), QString());
    QCOMPARE(tipAt(projectList, 0), PlainToolTip(name));
    QCOMPARE(tipAt(taskList, 0), PlainToolTip(name));
    // QToolTip is shared by the whole application, so the tip is closed before the next test.
    QToolTip::hideText();
}

// A typical total is not clipped in the Work Time column.
void tst_mainLook::totalsFitTheirColumns()
{
    TQMMain *w = m_main->start();
    for (const char *name : {"dgProject", "dgTask"}) {
        auto *grid = w->findChild<QTableView *>(QLatin1String(name));
        QVERIFY(grid);
        const QFontMetrics fm = grid->fontMetrics();
        // The sample stands for a long total. If it measures 90 pixels in the list's font, the
        // column must be at least 98 wide.
        QVERIFY2(grid->columnWidth(1) >= fm.horizontalAdvance(QStringLiteral("123h:45m:12s")) + 8, name);
        QVERIFY2(grid->columnWidth(2) >= fm.horizontalAdvance(QStringLiteral("100")) + 8, name);
    }
}

// Stored widths and splitter positions that would push a column or a pane out of the window are
// clamped when applied; the demo file's totals fit their columns at the default size.
void tst_mainLook::listsStayInView_data()
{
    QTest::addColumn<QString>("settings");   // section|key|value lines
    QTest::newRow("defaults") << "";
    QTest::newRow("name columns wider than the lists") << "Projects|Col1|2000\nTasks|Col1|2000";
    QTest::newRow("left pane pushed shut") << "General|VerticalSpliter|0";
    QTest::newRow("right pane pushed off") << "General|VerticalSpliter|5000";
    QTest::newRow("task list pushed off") << "General|HorizSpliter|5000";
    QTest::newRow("project list pushed shut") << "General|HorizSpliter|-20";
}

void tst_mainLook::listsStayInView()
{
    QFETCH(QString, settings);
    {
        // Saved before start(), so that the window finds these values when it applies its stored
        // widths and positions.
        IniFile ini(SettingsIniPath());
        // SkipEmptyParts matters because an empty line would split into a single field, and f[1]
        // would be out of range.
        for (const QString &line : settings.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList f = line.split(QLatin1Char('|'));
            // "Tasks|Col1|2000" becomes section Tasks, key Col1, value 2000.
            ini.writeInteger(f[0], f[1], f[2].toInt());
        }
        QVERIFY(ini.save());
    }
    QVERIFY(QFile::copy(BuiltTemplate(QStringLiteral("qmz.qmv")), DemoDatabasePath()));
    // QFile::copy carries the source's permissions over, so a read-only template would give a
    // read-only data file.
    QFile::setPermissions(DemoDatabasePath(), QFile::ReadOwner | QFile::WriteOwner);
    TQMMain *w = m_main->start();
    w->files().OpenDatabase(DemoDatabasePath());
    QCoreApplication::processEvents();
    // The default size, narrowed to the screen's free area (the test screen is 800 pixels wide).
    const QSize frame = w->frameGeometry().size() - w->size();
    // boundedTo takes the smaller value for each direction. With 800 by 600 free and no frame, the
    // expected size is 800 by 576.
    QCOMPARE(w->size(), QSize(922, 576).boundedTo(w->screen()->availableGeometry().size() - frame));
    // The panes' minimums leave the window its own.
    QVERIFY(w->minimumSizeHint().width() <= 664);
    QVERIFY(w->minimumSizeHint().height() <= 515);

    // Each pane keeps its minimum and lies inside the window.
    auto *central = w->centralWidget();
    for (const char *name : {"pnlLeft", "pnlRight", "pnlProjects", "pnlTasks"}) {
        auto *pane = w->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(pane && pane->isVisible(), name);
        // The panes are nested, so their positions are mapped to the central widget before testing
        // whether they lie inside it.
        const QRect r(pane->mapTo(central, QPoint(0, 0)), pane->size());
        QVERIFY2(central->rect().contains(r), name);
        // The size hint and an explicitly set minimum are separate values in Qt, and the pane must
        // respect both.
        QVERIFY2(pane->width() >= pane->minimumSizeHint().width() && pane->width() >= pane->minimumWidth(), name);
        QVERIFY2(pane->height() >= pane->minimumSizeHint().height(), name);
    }

    for (const char *name : {"dgProject", "dgTask"}) {
        auto *grid = w->findChild<QTableView *>(QLatin1String(name));
        QVERIFY2(grid->model()->rowCount() > 0, name);
        QVERIFY2(grid->viewport()->height() >= 2 * grid->verticalHeader()->defaultSectionSize(), name);   // two rows show
        const QFontMetrics fm = grid->fontMetrics();
        const QHeaderView *header = grid->horizontalHeader();
        // "%" ends inside the view, wide enough for "100"; Work Time holds every total shown.
        QVERIFY2(header->sectionViewportPosition(2) + header->sectionSize(2) <= grid->viewport()->width(), name);
        QVERIFY2(header->sectionSize(2) >= fm.horizontalAdvance(QStringLiteral("100")) + 8, name);
        QVERIFY2(header->sectionSize(1) >= fm.horizontalAdvance(QStringLiteral("123h:45m:12s")) + 8, name);
        // The sample above is only typical, so each total in the list is measured as well.
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QString total = grid->model()->index(row, 1).data().toString();
            QVERIFY2(header->sectionSize(1) >= fm.horizontalAdvance(total) + 8, qPrintable(total));
        }
        // The task list's name column must keep 100 pixels, the project list's only the header's
        // minimum. QByteArray makes the comparison one of characters, not of pointers.
        QVERIFY2(header->sectionSize(0) >= (QByteArray(name) == "dgTask" ? 100 : header->minimumSectionSize()), name);
    }
    // The period list's columns share its width evenly: each keeps room for its caption.
    auto *periods = w->findChild<QTreeView *>(QStringLiteral("dgPeriod"));
    // Hidden columns have no width and are left out; sectionSizeHint is the room the header wants
    // for its caption.
    for (int c = 0; c < periods->header()->count(); ++c)
        if (!periods->isColumnHidden(c))
            QVERIFY2(periods->header()->sectionSize(c) >= periods->header()->sectionSizeHint(c), qPrintable(QString::number(c)));
    // Spaces in the row's name become dashes: "left pane pushed shut" saves
    // main-window-demo-left-pane-pushed-shut.png.
    const QString path = ScreenshotPath(QStringLiteral("main-window-demo-%1.png").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    if (!path.isEmpty())
        QVERIFY(w->grab().save(path));
}

// Alt, F opens the application menu with its items' tips; a tip's letter runs its item.
void tst_mainLook::applicationMenuByKeyTips()
{
    QVERIFY(QFile::copy(BuiltTemplate(QStringLiteral("qmz.qmv")), DemoDatabasePath()));
    QFile::setPermissions(DemoDatabasePath(), QFile::ReadOwner | QFile::WriteOwner);
    TQMMain *w = m_main->start();
    w->files().OpenDatabase(DemoDatabasePath());
    // Shows that a file is open, which gives the opposite check after Close its meaning.
    QVERIFY(w->findChild<QAction *>(QStringLiteral("mnuFileClose"))->isEnabled());
    auto *ribbon = w->findChild<Ribbon *>(QStringLiteral("ribbon"));
    // The keys go to a list, as when the user is working there, so the ribbon has to react to keys
    // sent to another widget.
    QWidget *focus = w->findChild<QTableView *>(QStringLiteral("dgProject"));
    focus->setFocus();
    QTest::keyPress(focus, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(focus, Qt::Key_Alt);
    QCOMPARE(ribbon->shownKeyTips(), (QStringList{"F", "T", "D", "H"}));
    QString path = ScreenshotPath(QStringLiteral("main-ribbon-keytips.png"));
    if (!path.isEmpty())
        QVERIFY(w->grab().save(path));
    QTest::keyClick(focus, Qt::Key_F);
    RibbonAppMenu *menu = ribbon->applicationMenu();
    QVERIFY(menu->isVisible());
    // The menu's tips replace the ribbon's own once it is open.
    QCOMPARE(ribbon->shownKeyTips(), (QStringList{"N", "O", "A1", "C", "A2", "X"}));
    path = ScreenshotPath(QStringLiteral("main-appmenu-keytips.png"));
    if (!path.isEmpty())
        QVERIFY(menu->grab().save(path));
    // The menu is open now, so the key is sent to it and no longer to the list.
    QTest::keyClick(menu, Qt::Key_C);   // Close
    QVERIFY(!menu->isVisible());
    QVERIFY(!w->findChild<QAction *>(QStringLiteral("mnuFileClose"))->isEnabled());
    QVERIFY(ribbon->shownKeyTips().isEmpty());
}

// A name column dragged wider than the list leaves "%" in view; the width asked for comes back as
// far as a wider pane gives room.
void tst_mainLook::draggedNameColumnStaysInView()
{
    TQMMain *w = m_main->start();
    auto *grid = w->findChild<QTableView *>(QStringLiteral("dgProject"));
    QHeaderView *header = grid->horizontalHeader();
    // Reads the geometry afresh at each call, so the same check serves before and after the
    // splitter moves.
    auto percentInView = [&] { return header->sectionViewportPosition(2) + header->sectionSize(2) <= grid->viewport()->width(); };
    // Far wider than the list; the limit must already hold when this call returns, as no events
    // are processed before the check.
    header->resizeSection(0, 2000);
    QVERIFY(percentInView());
    const int clamped = header->sectionSize(0);
    QVERIFY(clamped < 2000);
    auto *split = w->findChild<QSplitter *>(QStringLiteral("splitVert"));
    // The two panes and the handle add up to the splitter's width: with 910 pixels and a handle of
    // 5, the right pane gets 305.
    split->setSizes({600, split->width() - 600 - split->handleWidth()});
    QCoreApplication::processEvents();
    QVERIFY(percentInView());
    // Nothing resized the column again by hand, so it can only have grown because the wider
    // request was remembered.
    QVERIFY(header->sectionSize(0) > clamped);
}

void tst_mainLook::periodTimesShowWhole_data()
{
    QTest::addColumn<bool>("narrowest");
    QTest::newRow("default size") << false;
    QTest::newRow("narrowest window") << true;
}

// The first column of the period list also holds the tree's indentation: its times are never
// cut while another column has room.
void tst_mainLook::periodTimesShowWhole()
{
    QFETCH(bool, narrowest);
    QVERIFY(QFile::copy(BuiltTemplate(QStringLiteral("qmz.qmv")), DemoDatabasePath()));
    QFile::setPermissions(DemoDatabasePath(), QFile::ReadOwner | QFile::WriteOwner);
    TQMMain *w = m_main->start();
    w->files().OpenDatabase(DemoDatabasePath());
    if (narrowest)
        w->resize(w->minimumSizeHint().width(), w->height());
    QCoreApplication::processEvents();
    auto *periods = w->findChild<QTreeView *>(QStringLiteral("dgPeriod"));
    QVERIFY(periods);
    // visualRect is empty for a row under a collapsed group, so the groups must be open before the
    // cells are measured.
    periods->expandAll();
    QCoreApplication::processEvents();
    const QFontMetrics fm = periods->fontMetrics();
    const QAbstractItemModel *model = periods->model();
    // Counts the measured cells, so a file without periods cannot pass by skipping everything.
    int checked = 0;
    for (int g = 0; g < model->rowCount(); ++g) {
        const QModelIndex group = model->index(g, 0);
        for (int r = 0; r < model->rowCount(group); ++r) {
            for (int c = 0; c < 3; ++c) {
                const QModelIndex cell = model->index(r, c, group);
                const QString text = cell.data().toString();
                if (text.isEmpty())
                    continue;
                // In the tree's first column visualRect leaves out the indentation. A column of
                // 100 pixels with 40 of indentation has 60 left, enough for text up to 54 wide.
                QVERIFY2(periods->visualRect(cell).width() >= fm.horizontalAdvance(text) + 6,
                         qPrintable(QStringLiteral("%1 in column %2: %3 wide").arg(text).arg(c)
                                        .arg(periods->visualRect(cell).width())));
                ++checked;
            }
        }
    }
    QVERIFY(checked > 0);
}

// The status bar's three panels stand side by side at every width the window takes, growing as
// well as shrinking.
void tst_mainLook::statusPanelsSideBySide()
{
    TQMMain *w = m_main->start();
    QCoreApplication::processEvents();
    // The order goes up, down and up again, because a layout may follow one direction and lag
    // behind in the other.
    for (int width : {922, 1000, 1330, 1600, 1100, 700, 1400}) {
        w->resize(width, 600);
        // Gives the resize and the layout that follows it time to arrive before the panels are
        // measured.
        QTest::qWait(20);
        QCoreApplication::processEvents();
        const QString at = QString::number(width);
        QWidget *panels[3];
        for (int i = 0; i < 3; ++i) {
            panels[i] = w->findChild<QWidget *>(QStringLiteral("stsbrPanel%1").arg(i + 1));
            QVERIFY2(panels[i] && panels[i]->isVisible(), qPrintable(at));
        }
        // The first panel's parent serves as the common origin; mapTo needs it to be an ancestor
        // of the other two as well.
        const QWidget *bar = panels[0]->parentWidget();
        for (int i = 0; i < 3; ++i) {
            const QRect r(panels[i]->mapTo(bar, QPoint(0, 0)), panels[i]->size());
            QVERIFY2(r.left() >= 0 && r.left() < bar->width(), qPrintable(at));
            // Each panel must take more than a quarter of the window: at 1000 pixels, more than
            // 250.
            QVERIFY2(r.width() > width / 4, qPrintable(at));
            if (i > 0)
                QVERIFY2(r.left() >= panels[i - 1]->mapTo(bar, QPoint(panels[i - 1]->width(), 0)).x(), qPrintable(at));
        }
    }
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// below.
QTEST_MAIN(tst_mainLook)
#include "tst_mainLook.moc"
