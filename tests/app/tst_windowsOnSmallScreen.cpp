/*
 * Opens the program's windows on a small simulated screen and checks that they and their buttons
 * stay within it. The main function describes the screen in a file and sets the platform variables
 * before the application object exists, so the tests all run on that one screen. Record dialogs
 * are opened directly and the other windows through the main window or a call of their own;
 * misfits then measures each and returns a list of complaints, empty when the window fits.
 * Separate tests cover the fitting functions with fixed sizes. Checks on what scrolls hold for the
 * default screen only.
 */
#include "tests/app/dialogs/DialogFixture.h"
#include "tests/app/dialogs/RecordDialogs.h"
#include "app/dialogs/qmbFileFirst.h"
#include "app/files/dqFileCopyDlg.h"
#include "app/qmbMain.h"
#include "app/qmbMainFile.h"
#include "app/qmbPanelHost.h"
#include "app/tray/qmbTimePanel.h"
#include "platform/widgets/ScreenFit.h"
#include "tests/support/DataFileFixture.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestStartFiles.h"
#include "tests/support/WindowWalk.h"

#include <QAbstractButton>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QTabBar>
#include <QTimer>
#include <functional>
#include <memory>

// Every window fits the screen it opens on with each of its buttons in reach: the screen is
// 1600x1000 at scale 2 (800x500 to lay out in), or what QM_TEST_SCREEN names ("800x600x2" leaves
// 400x300). A dialog taller or wider than the screen scrolls its form.
class tst_windowsOnSmallScreen : public QObject
{
    Q_OBJECT
private slots:
    void fitsAndButtonsInView_data();
    void fitsAndButtonsInView();
    void everyWindowFits_data();
    void everyWindowFits();
    void fitRect_data();
    void fitRect();
    void fitsWithoutScrollingLeavesTheDialog();
    void resizableWindowShrinksToTheScreen();
};

namespace {
// The search starts at the parent, so a scroll area does not count as inside itself.
bool insideScrollArea(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QScrollArea *>(p))
            return true;
    return false;
}

// Compares in layout units: 1600x1000 at scale 2 gives 800x500. On another screen a different set
// of forms may need to scroll, so the tests skip those checks there.
bool isDefaultScreen(const QWidget *w)
{
    return w->screen()->availableGeometry().size() == QSize(800, 500);
}

// What is wrong with the window's fit, a line each: the window (or its minimum) larger than the
// screen's free area or outside it, content squeezed below what it needs, a visible button cut
// off by its window or a parent (a button in a scroll area is reached by scrolling).
QStringList misfits(QWidget *window)
{
    QStringList wrong;
    // The free area of the screen the window is on, in the same coordinates as frameGeometry().
    const QRect area = window->screen()->availableGeometry();
    const auto text = [](const QRect &r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    // The frame counts as well as the content. A window exactly as large as the area still passes.
    if (!area.contains(window->frameGeometry()))
        wrong << QStringLiteral("window %1 not inside %2").arg(text(window->frameGeometry()), text(area));
    if (window->minimumWidth() > area.width() || window->minimumHeight() > area.height())
        wrong << QStringLiteral("minimum %1x%2").arg(window->minimumWidth()).arg(window->minimumHeight());
    if (QLayout *layout = window->layout()) {
        // Covers the margins as well as the widgets. A window forced below this size squeezes or
        // overlaps its content even though it fits the screen.
        const QSize need = layout->totalMinimumSize();
        if (window->width() < need.width() || window->height() < need.height())
            wrong << QStringLiteral("%1x%2 squeezed below %3x%4")
                         .arg(window->width()).arg(window->height()).arg(need.width()).arg(need.height());
    }
    // The search also finds buttons of child dialogs, which the window() test leaves out.
    // isVisibleTo leaves out buttons on hidden pages.
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(window) || b->window() != window)
            continue;
        QRect r = b->rect();
        // Climbs from the button to the window. r starts in the button's own coordinates and is
        // moved into those of each parent in turn, so a clip at any level is found. The button
        // belongs to this window, so the climb meets it before the parents run out.
        for (QWidget *w = b; w != window; w = w->parentWidget()) {
            // The content of a scroll area lies in its viewport, so the scroll area is the
            // parent's parent.
            QWidget *parent = w->parentWidget();
            // Scrolled into view, or part of a list or a tab row that shows its own.
            if (qobject_cast<QAbstractScrollArea *>(parent ? parent->parentWidget() : nullptr)
                || qobject_cast<QAbstractItemView *>(parent) || qobject_cast<QTabBar *>(parent))
                break;
            // For example a button 80 wide at x 350 covers 350 to 429. In a parent 400 wide, whose
            // rect ends at 399, it is reported as cut off.
            r.translate(w->pos());
            if (!parent->rect().contains(r)) {
                wrong << QStringLiteral("button %1 \"%2\" cut off at %3 by %4 (%5x%6)")
                             .arg(b->objectName(), b->text(), text(r), parent->objectName())
                             .arg(parent->width()).arg(parent->height());
                // One line a button is enough; the outer parents would mostly repeat it.
                break;
            }
        }
    }
    return wrong;
}

} // namespace

void tst_windowsOnSmallScreen::fitsAndButtonsInView_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QStringList>("buttons");
    // Whether the form has to sit in a scroll area on the default screen. Of these dialogs only
    // the period's does.
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("project") << "project" << QStringList{"btnOK", "btnCancel"} << false;
    QTest::newRow("task") << "task" << QStringList{"btnOK", "btnCancel"} << false;
    QTest::newRow("period") << "period" << QStringList{"btnCopy", "btnOK", "btnCancel"} << true;
    QTest::newRow("company") << "company" << QStringList{"btnClose"} << false;
    QTest::newRow("customers") << "customers" << QStringList{"btnInsert", "btnDelete"} << false;
    QTest::newRow("category") << "category" << QStringList{"btnInsert", "btnDelete"} << false;
    QTest::newRow("priority") << "priority" << QStringList{"btnInsert", "btnDelete"} << false;
}

void tst_windowsOnSmallScreen::fitsAndButtonsInView()
{
    QFETCH(QString, which);
    QFETCH(QStringList, buttons);
    QFETCH(bool, scrolls);
    DialogFixture f;
    RecordingServices services;
    auto dlg = MakeRecordDialog(which, f.context());
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    const QRect area = dlg->screen()->availableGeometry();
    // Stricter than misfits: a dialog that fills the whole width or height of the free area fails
    // here.
    QVERIFY2(dlg->height() < area.height() && dlg->width() < area.width(),
             qPrintable(QStringLiteral("%1x%2 on %3x%4").arg(dlg->width()).arg(dlg->height())
                            .arg(area.width()).arg(area.height())));
    QVERIFY(area.contains(dlg->frameGeometry().topLeft()));
    const QStringList wrong = misfits(dlg.get());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    for (const QString &name : buttons) {
        // Looked up by object name, so renaming a button in the dialog breaks its row.
        auto *b = dlg->findChild<QPushButton *>(name);
        QVERIFY2(b, qPrintable(name));
        // On the 800x500 screen the button rows stay out of the scrolled form, in view.
        if (isDefaultScreen(dlg.get()))
            QVERIFY2(!insideScrollArea(b), qPrintable(name));
        // Tells that the button is not hidden. On a smaller screen it may still have to be
        // scrolled to.
        QTRY_VERIFY2(b->isVisible(), qPrintable(name));
    }
    // The form is still all there, in the scroll area.
    auto *scroll = dlg->findChild<QScrollArea *>("formScroll");
    // Checked both ways: a period form without a scroll area fails, and so does any other form
    // that has gained one.
    if (isDefaultScreen(dlg.get()))
        QCOMPARE(scroll != nullptr, scrolls);
    if (scroll) {
        QTRY_VERIFY(scroll->isVisible());
        // Not each dialog has this field. Where it exists it must have moved into the scroll area
        // along with the rest of the form.
        if (QWidget *memo = dlg->findChild<QWidget *>("memDesc"))
            QVERIFY(scroll->widget()->isAncestorOf(memo));
    }
    dlg->close();
}

void tst_windowsOnSmallScreen::everyWindowFits_data()
{
    // How the window is reached: a command of the main window (or a way of its own below), then
    // a button in each window that opens the next.
    QTest::addColumn<QString>("action");
    // One entry for each step from a window to the next: btnDate in qmsEditProject leads to
    // dmqInsertDateTime. A row that opens anything therefore names one window more than it has
    // clicks.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("windows");
    // With no action the test measures the main window itself and ends there.
    QTest::newRow("main window") << "" << QStringList() << QStringList();
    QTest::newRow("company") << "btnRCompanyInfo" << QStringList() << QStringList{"qmsCompanyInfo"};
    QTest::newRow("customers") << "btnRCustomerInfo" << QStringList() << QStringList{"qmsCustomerInfo"};
    QTest::newRow("category") << "btnRCategory" << QStringList() << QStringList{"qmsCategory"};
    QTest::newRow("project, insert date")
        << "btnPAdd" << QStringList{"btnDate"} << QStringList{"qmsEditProject", "dmqInsertDateTime"};
    QTest::newRow("task") << "btnTAdd" << QStringList() << QStringList{"qmsEditTask"};
    QTest::newRow("period") << "btnCAdd" << QStringList() << QStringList{"qmsEditPeriod"};
    QTest::newRow("move") << "mnuPmCMove" << QStringList() << QStringList{"qmsEditPeriodMove"};
    QTest::newRow("options") << "btnGeneral" << QStringList() << QStringList{"qmsToolsOptions"};
    QTest::newRow("invoice") << "btnRInvoices" << QStringList() << QStringList{"qmsInvoiceInfo"};
    // The two names with a blank between them are one entry, hence one click and two windows.
    QTest::newRow("reports, preview")
        << "btnRReport" << QStringList{"gbTotalTimeSetDateTime btnTotalTimes1"} << QStringList{"qmsReports", "frmPreview"};
    QTest::newRow("help") << "btnHHelp" << QStringList() << QStringList{"klbHelpViewer"};
    QTest::newRow("export") << "btnDExport" << QStringList() << QStringList{"qmsFileExport"};
    QTest::newRow("backup") << "btnDBackup" << QStringList() << QStringList{"gkxFileBackup2A"};
    QTest::newRow("restore") << "btnDRestore" << QStringList() << QStringList{"qmFileRestore2"};
    QTest::newRow("update") << "btnHUpdate" << QStringList() << QStringList{"klbCoreHelpUpdate"};
    QTest::newRow("finder") << "btnFinder" << QStringList() << QStringList{"dmqFileFind"};
    QTest::newRow("about") << "btnAbout" << QStringList() << QStringList{"klbHelpAbout"};
    // "copy", "welcome" and "panel" are not actions of the main window but keys of the calls table
    // in the test.
    QTest::newRow("copy") << "copy" << QStringList() << QStringList{"dmqFileCopyDlg"};
    QTest::newRow("welcome") << "welcome" << QStringList() << QStringList{"qmsFileFirst"};
    QTest::newRow("tray panel") << "panel" << QStringList() << QStringList{"qmsPopup"};
    QTest::newRow("new file") << "mnuFileNew" << QStringList() << QStringList{"qmsFileNew"};
    QTest::newRow("file dialog") << "mnuFileOpen" << QStringList() << QStringList{"QFileDialog"};
}

void tst_windowsOnSmallScreen::everyWindowFits()
{
    QFETCH(QString, action);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, windows);
    MainWindowFixture main;
    main.catchBalloons();
    const QString path = main.dir.filePath(QStringLiteral("small.qmz"));
    QVERIFY(CopyTemplate(QStringLiteral("qmz.qmv"), path));
    // The first start: no placement stored.
    TQMMain *window = main.start();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Opened before any command is triggered, so each row works on its own fresh copy of the
    // template.
    window->files().OpenDatabase(path);
    if (action.isEmpty()) {
        const QStringList wrong = misfits(window);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        // Maximised, it still fits: its minimum is no larger than the screen.
        window->showMaximized();
        // A maximised window cannot become smaller than its minimum, so a larger minimum would
        // push its edges off the screen.
        QVERIFY(window->minimumWidth() <= window->screen()->availableGeometry().width());
        QVERIFY(window->minimumHeight() <= window->screen()->availableGeometry().height());
        return;
    }
    const QHash<QString, std::function<void()>> calls = {
        {"copy", [&] {
             // ChooseCopyTarget is given named variables for the list and the mode; their values
             // afterwards do not matter here.
             QStringList list{path};
             int mode = 0;
             ChooseCopyTarget(list, mode);
         }},
        {"welcome", [] {
             // exec() comes back only once the form is closed, so the walk has to measure and
             // close it while this call is still running.
             TqmsFileFirst form;
             form.exec();
         }},
        {"panel", [&] {
             // The lowest task code names a task that is really in the file. With no tasks the
             // query would give NULL, which becomes 0.
             ShowTimePanel(0, 0, ValueOnDataFile(path, QStringLiteral("select min(iCode) from dbQmTasks")).toLongLong());
         }},
    };
    // The panel's host is a local, so the panel and the pointer to the host must both be gone
    // before this function ends.
    TMainPanelHost host(*window);
    SetTimePanelHost(&host);
    // The walk gets the clicks to make and two tests to apply to windows: misfits, which explains,
    // and FitsToScreen, which answers yes or no.
    WindowWalk walk(clicks, [](QWidget *w) { return misfits(w); }, [](QWidget *w) { return FitsToScreen(w); });
    walk.run([&] {
        // Asked first because value() for an unknown key gives an empty function, and calling that
        // throws.
        if (calls.contains(action)) {
            calls.value(action)();
        } else {
            // A failed QVERIFY2 in here leaves only the lambda. The test itself goes on to the
            // clean-up below.
            auto *command = window->findChild<QAction *>(action);
            QVERIFY2(command, qPrintable(action));
            command->trigger();
        }
    });
    // The panel goes first, while its host is still set. If no panel was opened the pointer is
    // null and delete does nothing.
    delete qmsPopup.data();
    SetTimePanelHost(nullptr);
    // Names, number and order must all match, so an unexpected extra window fails the row as much
    // as a missing one.
    QCOMPARE(walk.windows, windows);
    QVERIFY2(walk.wrong.isEmpty(), qPrintable(walk.wrong.join(QLatin1Char('\n'))));
}

void tst_windowsOnSmallScreen::fitRect_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("fitted");
    QTest::newRow("inside") << QRect(10, 10, 100, 100) << QRect(0, 0, 400, 300) << QRect(10, 10, 100, 100);
    // The height of 510 is cut to the area's 300 and the top moves from 10 to 0. The width fits,
    // so x stays 10.
    QTest::newRow("taller") << QRect(10, 10, 100, 510) << QRect(0, 0, 400, 300) << QRect(10, 0, 100, 300);
    // The right edge is at 450 in an area of 400 and the bottom at 350 in one of 300. Both are 50
    // over, so the rectangle moves by 50 each way and keeps its size.
    QTest::newRow("past the corner") << QRect(350, 250, 100, 100) << QRect(0, 0, 400, 300)
                                     << QRect(300, 200, 100, 100);
    // An area need not start at 0,0: this one runs from x -800 up to 0, so a width of 100 puts the
    // left edge at -100. The top moves down to 40.
    QTest::newRow("area moved") << QRect(0, 0, 100, 100) << QRect(-800, 40, 800, 560)
                                << QRect(-100, 40, 100, 100);
}

void tst_windowsOnSmallScreen::fitRect()
{
    QFETCH(QRect, rect);
    QFETCH(QRect, area);
    QFETCH(QRect, fitted);
    QCOMPARE(FitRectInArea(rect, area), fitted);
}

// The other side of the rule: a dialog with room to spare keeps its size and gets no scroll area.
void tst_windowsOnSmallScreen::fitsWithoutScrollingLeavesTheDialog()
{
    DialogFixture f;
    RecordingServices services;
    TqmsEditProject dlg(f.context(), 1, 0, true);
    // The wanted 200x100 is far below 1600x1000, so it comes back unchanged.
    QCOMPARE(FitDialogToArea(&dlg, QSize(200, 100), QRect(0, 0, 1600, 1000)), QSize(200, 100));
    QVERIFY(!dlg.findChild<QScrollArea *>());
    // The form's fields are still to be found below the dialog.
    QVERIFY(dlg.findChild<QWidget *>("edtName"));
}

// A window the user may resize, larger than the screen and with a larger minimum, placed past its
// corner: it shows inside the screen, its form scrolled and its button row in view.
void tst_windowsOnSmallScreen::resizableWindowShrinksToTheScreen()
{
    // The dialog below is a plain QDialog that does no fitting of its own, so this call has to be
    // made before it is shown.
    KeepWindowsOnScreen();
    QDialog dlg;
    auto *layout = new QVBoxLayout(&dlg);
    auto *form = new QWidget;
    // At 1200 the form alone is taller than the default screen's 500, so no resizing can make room
    // for it without scrolling.
    form->setMinimumSize(300, 1200);
    layout->addWidget(form);
    auto *ok = new QPushButton(QStringLiteral("OK"));
    layout->addWidget(ok);
    // Qt does not let a window go below its minimum, so this minimum has to be lowered before the
    // dialog can shrink.
    dlg.setMinimumSize(500, 1300);
    dlg.resize(2000, 1500);
    // Leaves only about ten pixels each way on the screen, so the dialog has to be moved as well
    // as shrunk.
    dlg.move(dlg.screen()->availableGeometry().bottomRight() - QPoint(10, 10));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const QStringList wrong = misfits(&dlg);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    // The pointer still names the same widget: the form is moved into the scroll area, not
    // replaced. The button stays outside it.
    QVERIFY(insideScrollArea(form));
    QVERIFY(!insideScrollArea(ok));
}

// Written out instead of using QTEST_MAIN because the platform and the scale are read when the
// QApplication is built and have to be set before that.
int main(int argc, char **argv)
{
    // The screen: width x height x scale.
    const QList<QByteArray> screen = qEnvironmentVariable("QM_TEST_SCREEN", QStringLiteral("1600x1000x2")).toLatin1().split('x');
    // All three parts are needed: "800x600" splits into two, and the program ends with 1 before
    // any test runs.
    if (screen.size() != 3)
        return 1;
    // Lives until main returns, so the screen file is there when the platform reads it.
    QTemporaryDir dir;
    QFile screens(dir.filePath("screens.json"));
    if (!screens.open(QIODevice::WriteOnly)
        || screens.write(QStringLiteral(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": %1, "height": %2,
                            "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                             .arg(QString::fromLatin1(screen[0]), QString::fromLatin1(screen[1]))
                             .toLatin1()) <= 0)
        return 1;
    // Closing writes out what is still buffered; otherwise the platform could read an incomplete
    // file.
    screens.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    // The scale is applied here while dpr in the file stays 1, so it counts once: 1600x1000 with 2
    // leaves 800x500.
    qputenv("QT_SCALE_FACTOR", screen[2]);
    QApplication app(argc, argv);
    tst_windowsOnSmallScreen test;
    // The number of failed tests becomes the exit code, so 0 means that all passed.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_windowsOnSmallScreen.moc"
