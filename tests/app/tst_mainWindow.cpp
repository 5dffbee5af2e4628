/*
 * Drives a whole TQMMain through its actions, lists and stores, and checks the outcome both on
 * screen and in the data file. A test usually prepares its data file and settings first, then
 * starts the window, opens the file, selects a project before a task, and triggers commands. Time
 * comes from a fake clock, so the recorder's tick() is called by hand after the clock is moved.
 * Message boxes and balloons are caught by the fixture; a box's answer has to be queued before the
 * command that asks. The fixture and the clock are shared by the methods through two pointers that
 * are renewed for every test row.
 */
#include <QAction>
#include <QBrush>
#include <QCheckBox>
#include <QDialog>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QScreen>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSoundEffect>
#include <QSqlError>
#include <QFile>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QTest>
#include <QTimer>

#include "app/qmbMainFile.h"
#include "app/qmbMainRecording.h"
#include "app/qmbMainWindowSettings.h"
#include "app/qmbMainTray.h"
#include "app/data/QmRecorder.h"
#include "tests/support/DataFileFixture.h"
#include "tests/support/FakeClock.h"
#include "platform/widgets/GroupingModel.h"
#include "platform/ini/IniFile.h"
#include "app/data/qmbRunningTime.h"
#include "platform/sql/OleDate.h"
#include "app/data/QmDatabase.h"
#include "app/data/QmProjectStore.h"
#include "platform/sql/SqlExec.h"
#include "app/qmbMainHotKey.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestStartFiles.h"
#include "platform/ini/RegistryStore.h"
#include "platform/widgets/Ribbon.h"
#include "common/klaVer.h"
#include "common/ProductFolders.h"
#include "app/qmbMain.h"
#include "app/qmbMainListCommands.h"
#include "app/qmbMainListViews.h"
#include "app/dialogs/qmbWelcomeModel.h"

// The main window driven offscreen by object names, on data files made from the empty template.
class tst_mainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startStopRecordsOnePeriod();
    void startOnReadOnlyFileRefuses();
    void runningLineFollowsTheFile_data();
    void runningLineFollowsTheFile();
    void runningLineCountsFromTheStoredBegin_data();
    void runningLineCountsFromTheStoredBegin();
    void progressShowsWhatIsStored_data();
    void progressShowsWhatIsStored();
    void startWithoutProjectShowsBalloon();
    void enablingTable_data();
    void enablingTable();
    void deleteProjectCascades();
    void deleteTaskCascadesAndCancelKeepsAll();
    void rememberedSelectionsAfterReopen();
    void hiddenItemsSwitch();
    void dateFilterHidesRunningAndOutside();
    void closeOnlyHidesExitStopsRecording();
    void settingsWrittenAtDestruction();
    void forwardedTextOpensFileAndShowsPanel_data();
    void forwardedTextOpensFileAndShowsPanel();
    void deferredStart_data();
    void deferredStart();
    void tickWaitsForModalDialog();
    void ribbonAndCaption_data();
    void hotKeyTickSoundAndProgress();
    void recentPaneOpensItsFile();
    void ribbonAndCaption();
    void captionFollowsTheFile_data();
    void captionFollowsTheFile();

private:
    // A data file with two projects; Alpha has tasks Build (code 11) and Test (12), Beta has Ship (21).
    QString makeFile(const QString &name);
    // Takes the file's path and not the window's connection, so rows can be prepared before a
    // window exists and checked after it has closed the file.
    void exec(const QString &file, const QString &sql, const QVariantList &params = {});
    QVariant value(const QString &file, const QString &sql);
    // Finds a named child of the current window and ends the whole program when there is none, so
    // callers use the result without a null check. Where a missing child is a legal outcome, the
    // tests call findChild themselves.
    template <class T> T *child(const char *name)
    {
        T *c = m_main->window->findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qFatal("no child %s", name);
        return c;
    }
    void selectProject(const QString &name);
    void selectTask(const QString &name);
    void clickRow(QTableView *view, int row);

    // Owned here from init() to cleanup(). Its window is null until start() is called or a test
    // assigns one.
    MainWindowFixture *m_main = nullptr;
    FakeClockGuard *m_clock = nullptr;
};

// The fake time at which every test begins. Expected texts and dates are worked out from it, such
// as the day group 03/02/2026, so moving it means changing those too.
const QDateTime kStart(QDate(2026, 3, 2), QTime(9, 0, 0));

// Qt Test calls this before every test function and again for every data row, so no row sees
// another's window, folder, boxes or time.
void tst_mainWindow::init()
{
    m_main = new MainWindowFixture;
    m_main->catchBalloons();
    m_clock = new FakeClockGuard(kStart);
}

// The fixture goes first, while the fake clock is still in place, so that anything the window does
// as it is destroyed still runs on the test's time.
void tst_mainWindow::cleanup()
{
    delete m_main;
    m_main = nullptr;
    delete m_clock;
}

// The codes are fixed because the tests use them in their SQL. The flags differ on purpose: Build
// is payable and not paid up, Test the reverse, Ship both, so a period that copied the wrong flag
// or the wrong task would show.
QString tst_mainWindow::makeFile(const QString &name)
{
    const QString path = m_main->dir.filePath(name);
    CopyEmptyDataFile(path);
    exec(path, "insert into dbQmProjects (iCode, sProjectName, bHide, bPayable, bPaidup, iCodeA) values "
               "(1, 'Alpha', 0, 1, 1, 0), (2, 'Beta', 0, 1, 1, 0)");
    exec(path, "insert into dbQmTasks (iCode, iLinkToProjectCode, sTaskName, bHide, bPayable, bPaidup) values "
               "(11, 1, 'Build', 0, 1, 0), (12, 1, 'Test', 0, 0, 1), (21, 2, 'Ship', 0, 1, 1)");
    // The tests later read the last project and task from this table's iProjectID and iTaskID.
    exec(path, "insert into dbQmCompany (iCode, sCompanyName) values (0, 'Us')");
    return path;
}

void tst_mainWindow::exec(const QString &file, const QString &sql, const QVariantList &params)
{
    ExecOnDataFile(file, sql, params);
}

QVariant tst_mainWindow::value(const QString &file, const QString &sql)
{
    return ValueOnDataFile(file, sql);
}

// Compares the text of column 0 and makes the first match current, which also fills the task list
// with that project's tasks. A hidden project is not in the list and so cannot be found. QFAIL
// marks the test as failed but returns only from this helper.
void tst_mainWindow::selectProject(const QString &name)
{
    auto *grid = child<QTableView>("dgProject");
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, 0).data().toString() == name) {
            grid->setCurrentIndex(grid->model()->index(r, 0));
            return;
        }
    QFAIL(qPrintable("no project " + name));
}

// Looks only through the tasks of the current project, so selectProject() has to come first. The
// row is chosen with a real mouse click, where selectProject() sets the current index directly.
void tst_mainWindow::selectTask(const QString &name)
{
    auto *grid = child<QTableView>("dgTask");
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, 0).data().toString() == name) {
            clickRow(grid, r);
            return;
        }
    QFAIL(qPrintable("no task " + name));
}

void tst_mainWindow::clickRow(QTableView *view, int row)
{
    // visualRect() answers in viewport coordinates, which is why the click is sent to the viewport
    // and not to the view itself.
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    // Shows that the click landed on the wanted row, so a layout problem is reported here and not
    // as a puzzling failure later in the test.
    QCOMPARE(view->currentIndex().row(), row);
}

// Follows one period from Start to Stop through the buttons, the running line, the stored row and
// the lists, then starts another on a different task.
void tst_mainWindow::startStopRecordsOnePeriod()
{
    const QString file = makeFile("record.qmz");
    TQMMain *w = m_main->start();
    w->files().OpenDatabase(file);
    selectProject("Alpha");
    selectTask("Build");
    auto *start = child<QAction>("btnCStart");
    auto *stop = child<QAction>("btnCStop");
    QVERIFY(start->isEnabled());
    QVERIFY(!stop->isEnabled());

    start->trigger();
    QVERIFY(w->recorder().isRecording());
    QVERIFY(!start->isEnabled());
    QVERIFY(stop->isEnabled());
    // Start already writes the period, with a null end; Stop only has to fill that end in. The
    // other tests find the running period by the same null.
    QCOMPARE(value(file, "select count(*) from dbQmPeriods where dtEndTime is null").toInt(), 1);

    // The running time goes on past a day.
    m_clock->advanceSecs(25 * 3600 + 5);
    // Moving the fake clock redraws nothing, so the tick is made by hand. 25 * 3600 + 5 seconds
    // must read 25:00:05: the hours do not wrap at 24.
    w->recorder().tick();
    const QString running = child<QLabel>("lbl2")->text();
    QVERIFY2(running.startsWith("Task: Build - Begin: "), qPrintable(running));
    QVERIFY2(running.endsWith(" - 25:00:05 "), qPrintable(running));
    QCOMPARE(child<QLabel>("stsbrPanel3")->text(), running);
    QCOMPARE(child<QLabel>("lblL1")->text(), QString("\\Alpha\\Build"));

    stop->trigger();
    QVERIFY(!w->recorder().isRecording());
    QVERIFY(start->isEnabled());
    QVERIFY(!stop->isEnabled());
    QVERIFY(child<QLabel>("lbl2")->text().isEmpty());

    // Reads through the window's own connection. The values are taken by position, so the numbers
    // below follow the order of the columns in this select.
    QSqlDatabase db = w->conn().database();
    QSqlQuery q(db);
    QVERIFY(q.exec("select iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime, bTrack, bPayable, "
                   "bPaidup, fBilling, sDescription, iCode from dbQmPeriods"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), 1);
    QCOMPARE(q.value(1).toLongLong(), 11);
    // Times are stored as OLE dates, a double counting days, without a time zone. WallClock()
    // brings the expected local time into the same form before the two are compared.
    QCOMPARE(fromOleDate(q.value(2).toDouble()), WallClock(kStart));
    // 09:00:00 on 2 March plus 25 hours and 5 seconds is 10:00:05 on 3 March.
    QCOMPARE(fromOleDate(q.value(3).toDouble()), WallClock(kStart.addSecs(25 * 3600 + 5)));
    QCOMPARE(q.value(4).toInt(), 0);
    QCOMPARE(q.value(5).toInt(), 1);   // the task's payable flag
    QCOMPARE(q.value(6).toInt(), 0);   // the task's paid-up flag
    QCOMPARE(q.value(7).toDouble(), 50.0);
    QCOMPARE(q.value(8).toString(), QString(" "));
    // Kept to check further down that the finished period is the one selected in the list.
    const qint64 periodCode = q.value(9).toLongLong();
    QVERIFY(!q.next());

    // The period is listed under its day with the work time its begin and end give, and the totals follow.
    auto *periods = child<GroupingTreeView>("dgPeriod");
    // The model is a tree: the top rows are days and their children are periods, so a period's
    // cell needs its day's index as parent.
    auto *groups = qobject_cast<GroupingModel *>(periods->model());
    QCOMPARE(groups->rowCount(), 1);
    // The period ends on 3 March but is listed under 2 March, the day it began. The number in
    // brackets is the count of periods in the group.
    QCOMPARE(groups->index(0, 0).data().toString(), QString("Date: 03/02/2026 (1)"));
    // Work time is written without leading zeros, 25h:0m:5s, unlike the running line's 25:00:05.
    QCOMPARE(groups->index(0, TPeriodListModel::ColWorkTime, groups->index(0, 0)).data().toString(), QString("25h:0m:5s"));
    QCOMPARE(w->lists().currentPeriodCode(), periodCode);
    // Build is the first task of Alpha, and with this one period its total equals the period's
    // work time.
    QCOMPARE(child<QTableView>("dgTask")->model()->index(0, 1).data().toString(), QString("25h:0m:5s"));

    // A second Start on another task ends nothing that is not open and begins a new period.
    selectTask("Test");
    m_clock->advanceSecs(60);
    // Nothing is running at this point, so a second row appears and the only one with a null end
    // belongs to Test, code 12.
    start->trigger();
    QCOMPARE(value(file, "select count(*) from dbQmPeriods").toInt(), 2);
    QCOMPARE(value(file, "select iLinkToTaskCode from dbQmPeriods where dtEndTime is null").toInt(), 12);
}

void tst_mainWindow::runningLineFollowsTheFile_data()
{
    // "delete" and "end" are matched by name in the test; whatever else stands here takes the
    // rename branch.
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("line");   // what the running line shows a second later; "" when cleared
    QTest::newRow("running period deleted") << "delete" << "";
    QTest::newRow("running period given an end") << "end" << "";
    QTest::newRow("recorded task renamed") << "rename" << "Task: Assemble - ";
}

// A write to the running period or its task, made through the store with no command around it,
// shows at once: a period that is gone or ended stops the recording, a new name shows in the line.
void tst_mainWindow::runningLineFollowsTheFile()
{
    // The recording is started through the command, then the file is changed behind its back, and
    // the next tick has to notice. The line is checked once before the write, so that a change
    // seen afterwards can only come from it.
    QFETCH(QString, write);
    QFETCH(QString, line);
    const QString file = makeFile("follow.qmz");
    TQMMain *w = m_main->start();
    w->files().OpenDatabase(file);
    selectProject("Alpha");
    selectTask("Build");
    auto *start = child<QAction>("btnCStart");
    auto *stop = child<QAction>("btnCStop");
    start->trigger();
    QVERIFY(w->recorder().isRecording());
    m_clock->advanceSecs(15);
    w->recorder().tick();
    QVERIFY(child<QLabel>("lbl2")->text().startsWith("Task: Build - "));
    // Has to be read before the write: once the period is deleted or ended, no row with a null end
    // is left to find it by.
    const qint64 period = value(file, "select iCode from dbQmPeriods where dtEndTime is null").toLongLong();

    QmPeriodStore store = w->conn().periodStore();
    if (write == "delete") {
        store.deletePeriod(period);
    } else if (write == "end") {
        // The end is 10 seconds after the begin while the clock already stands at 15, so the
        // period is closed in the past and not at the moment of the tick.
        TPeriodValues values;
        values.begin = toOleDate(WallClock(kStart));
        values.end = toOleDate(WallClock(kStart.addSecs(10)));
        store.updatePeriod(period, values);
    } else {
        TTaskValues task;
        task.name = "Assemble";
        // The store is given the change object of the window's own connection, the one its
        // recorder and lists work on, and not a separate one.
        QmProjectStore(w->conn().database(), *w->conn().changes()).updateTask(11, task);
    }
    m_clock->advanceSecs(1);
    w->recorder().tick();
    // An empty expected line means that the recording must have stopped. The same flag then gives
    // the state of both buttons, which are always opposite here.
    const bool recording = !line.isEmpty();
    QCOMPARE(w->recorder().isRecording(), recording);
    QCOMPARE(start->isEnabled(), !recording);
    QCOMPARE(stop->isEnabled(), recording);
    const QString shown = child<QLabel>("lbl2")->text();
    QCOMPARE(child<QLabel>("stsbrPanel3")->text(), shown);
    if (recording) {
        QVERIFY2(shown.startsWith(line), qPrintable(shown));
        return;
    }
    QCOMPARE(shown, QString());
    // A Stop now has nothing to end.
    const QString periods = "select group_concat(iCode || ':' || ifnull(dtEndTime, '-'), ' ') from dbQmPeriods";
    // Joins all periods into one string of code:end pairs, with "-" for a null end, so a changed
    // end, an added row or a removed row would all show. After the delete there are no rows, and
    // the null result reads as an empty string both times.
    const QString before = value(file, periods).toString();
    // Called directly because the Stop action is disabled by now, and trigger() on a disabled
    // action does nothing.
    w->recording().btnCStopClick();
    QCOMPARE(value(file, periods).toString(), before);
    QVERIFY(!w->recorder().isRecording());
}

void tst_mainWindow::runningLineCountsFromTheStoredBegin_data()
{
    QTest::addColumn<int>("startMs");        // the clock's milliseconds at Start
    QTest::addColumn<int>("movedBySecs");    // the running period's begin then moved in the file by
    QTest::addColumn<qint64>("afterMs");     // the line looked at this long after Start
    QTest::addColumn<QString>("elapsed");
    // Start at 700 ms is stored as 09:00:00. Looked at when the clock reads 20.3 s past nine, that
    // gives 20 seconds; counted from the click itself it would be 19.6 and show 19.
    QTest::newRow("started late in a second") << 700 << 0 << qint64(20300) << "00:00:20";
    // The begin becomes 08:00:00, so 3600 + 15 seconds have passed at the look: 01:00:15.
    QTest::newRow("begin moved an hour back") << 0 << -3600 << qint64(15000) << "01:00:15";
    // The begin lies 585 seconds ahead of the clock at the look. The line shows zero, not a
    // negative time.
    QTest::newRow("begin moved into the future") << 0 << 600 << qint64(15000) << "00:00:00";
}

// The line's begin, and the time counted from it, are those of the period in the file, which
// Stop ends: Start stores whole seconds, and an edited begin shows at once.
void tst_mainWindow::runningLineCountsFromTheStoredBegin()
{
    // Starts a recording at a chosen millisecond, may move its begin in the file, and then
    // compares the running line with the stored begin.
    QFETCH(int, startMs);
    QFETCH(int, movedBySecs);
    QFETCH(qint64, afterMs);
    QFETCH(QString, elapsed);
    const QString file = makeFile("begin.qmz");
    TQMMain *w = m_main->start();
    w->files().OpenDatabase(file);
    selectProject("Alpha");
    selectTask("Build");
    // Set before Start is triggered, since Start takes the begin from this time.
    m_clock->set(kStart.addMSecs(startMs));
    child<QAction>("btnCStart")->trigger();
    QVERIFY(w->recorder().isRecording());
    const qint64 period = value(file, "select iCode from dbQmPeriods where dtEndTime is null").toLongLong();
    // With no move this is kStart itself, so the first row also proves that the 700 milliseconds
    // were dropped.
    const QDateTime begin = kStart.addSecs(movedBySecs);
    if (movedBySecs != 0) {
        // Only the begin and the payable flag are filled in. No end is given, and the period has
        // to go on counting as the running one.
        TPeriodValues values;
        values.begin = toOleDate(WallClock(begin));
        values.payable = true;
        w->conn().periodStore().updatePeriod(period, values);
    }
    // Set from kStart, not advanced from the click, so the milliseconds of the start do not add to
    // it.
    m_clock->set(kStart.addMSecs(afterMs));
    w->recorder().tick();
    const QString shown = child<QLabel>("lbl2")->text();
    QVERIFY2(shown.startsWith("Task: Build - Begin: " + LongTimeText(begin.time()) + " - "), qPrintable(shown));
    QVERIFY2(shown.endsWith(" - " + elapsed + " "), qPrintable(shown));
    // The stored begin must be the one the line shows, to the second: neither Start's milliseconds
    // nor the tick may have altered it.
    QCOMPARE(fromOleDate(value(file, "select dtBeginTime from dbQmPeriods where iCode = " + QString::number(period))
                             .toDouble()),
             WallClock(begin));
}

void tst_mainWindow::progressShowsWhatIsStored_data()
{
    QTest::addColumn<QString>("file");   // "writable", "refusing" (a write fails), "read-only"
    QTest::addColumn<bool>("editable");
    QTest::addColumn<int>("shown");      // the task's "%" after 40 was typed
    QTest::addColumn<int>("boxes");
    QTest::newRow("stored") << "writable" << true << 40 << 0;
    QTest::newRow("write fails") << "refusing" << true << 10 << 1;
    QTest::newRow("read-only file") << "read-only" << false << 10 << 0;
}

// The "%" column shows the stored value: after a failed write the old one (and why), and it cannot
// be edited on a read-only file.
void tst_mainWindow::progressShowsWhatIsStored()
{
    // Types 40 into a task that stands at 10 and compares four things: the answer of setData(),
    // the cell, the file and the number of boxes.
    QFETCH(QString, file);
    QFETCH(bool, editable);
    QFETCH(int, shown);
    QFETCH(int, boxes);
    const QString path = makeFile("progress.qmz");
    // Comes before the write permission is taken away, since this statement has to change the file
    // itself.
    exec(path, "update dbQmTasks set iProgress = 10 where iCode = 21");
    if (file == "read-only")
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
    TQMMain *w = m_main->start();
    w->files().OpenDatabase(path);
    selectProject("Beta");
    // A temporary trigger exists only in the connection that made it, so it is created after the
    // file is open and through the window's connection. It aborts every update of a task with a
    // known message, while reading goes on working.
    if (file == "refusing")
        sqlExec(w->conn().database(), "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON dbQmTasks "
                                      "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
    // Drops whatever was shown while opening, so the count below covers the edit alone.
    m_main->boxes.clear();
    QAbstractItemModel *tasks = child<QTableView>("dgTask")->model();
    // Beta has the single task Ship, so row 0 is code 21, the one whose progress was set to 10.
    const QModelIndex cell = tasks->index(0, TNamedListModel::ColProgress);
    QCOMPARE(cell.data().toInt(), 10);
    QCOMPARE(bool(tasks->flags(cell) & Qt::ItemIsEditable), editable);
    // setData() answers true only when the value was stored. On the read-only file it must refuse
    // quietly: false, still 10, and no box.
    QCOMPARE(tasks->setData(cell, 40), shown == 40);
    QCOMPARE(cell.data().toInt(), shown);
    QCOMPARE(value(path, "select iProgress from dbQmTasks where iCode = 21").toInt(), shown);
    QCOMPARE(m_main->boxes.count(), boxes);
    // The reason may stand in the box's text or in its footer; either place is accepted.
    if (boxes)
        QVERIFY(m_main->boxes.last().text.contains("disk I/O error")
                || m_main->boxes.last().footer.contains("disk I/O error"));
}

void tst_mainWindow::startOnReadOnlyFileRefuses()
{
    // The rows are written first and the write permission removed afterwards. The file must still
    // open, marked in the title, and refuse at the command and not at the opening.
    const QString file = makeFile("readonly.qmz");
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup);
    TQMMain *w = m_main->start();
    w->files().OpenDatabase(file);
    QVERIFY(w->conn().isConnected());
    // Only the start is compared, because the caption may go on with the version number.
    QVERIFY(w->windowTitle().startsWith("readonly.qmz (Read-Only) - Quillmark"));
    selectProject("Alpha");
    selectTask("Build");
    m_main->boxes.clear();
    // Start stays enabled on a read-only file; the box is the command's own answer. No running
    // period may be left in the file.
    child<QAction>("btnCStart")->trigger();
    QCOMPARE(m_main->boxes.count(), 1);
    QCOMPARE(m_main->boxes.last().text, QString("Database is Read-Only."));
    QVERIFY(!w->recorder().isRecording());
    QCOMPARE(value(file, "select count(*) from dbQmPeriods").toInt(), 0);
    // Deleting refuses the same way and removes nothing.
    child<QAction>("btnPDelete")->trigger();
    QCOMPARE(m_main->boxes.last().text, QString("Database is Read-Only."));
    QCOMPARE(value(file, "select count(*) from dbQmProjects").toInt(), 2);
}

void tst_mainWindow::startWithoutProjectShowsBalloon()
{
    // Uses the bare template and not makeFile(), since the point is a file with no project in it.
    const QString file = m_main->dir.filePath("empty.qmz");
    CopyEmptyDataFile(file);
    TQMMain *w = m_main->start();
    w->files().OpenDatabase(file);
    w->recording().btnCStartClick();   // F3 runs it even though nothing can be recorded
    // value(0) gives an empty string when no balloon was caught, so a missing balloon is a failed
    // comparison and not a crash.
    QCOMPARE(m_main->balloons.value(0),
             QString("You cannot start the timer without having a Project created in the main window."));
    QVERIFY(!w->recorder().isRecording());
    // Adding a task to a file without projects does nothing and says nothing.
    m_main->balloons.clear();
    w->listCommands().btnTAddClick();
    QVERIFY(m_main->balloons.isEmpty());
    // No period exists here. Asked with 1 the answer is no, asked with 0 it is yes, and the
    // balloon is looked at after both calls.
    QVERIFY(!w->listCommands().IsSelPeriod(1));
    QVERIFY(w->listCommands().IsSelPeriod(0));
    QCOMPARE(m_main->balloons.value(0), QString("Please select a Period"));
}

// The commands fall into three groups: usable without a file, usable with any open file, and
// usable only when there is a row to act on. A row of the table adds these groups together, so a
// new command goes into one list and is covered in all four states.
void tst_mainWindow::enablingTable_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");
    const QStringList always{"btnDRestore", "btnGeneral", "btnFinder", "btnUpA", "btnHHelp", "btnAbout"};
    // Start and the edit and delete commands for periods are here although they need a project or
    // a period. They stay enabled on an empty file and answer with a balloon or a box instead, as
    // "Nothing to Delete" does in the task test.
    const QStringList fileCommands{"btnPAdd", "btnTAdd", "btnCStart", "btnCAdd", "btnCEdit", "btnCDelete",
                                   "btnDBackup", "btnDExport", "btnRReport", "btnRPriority", "btnRCategory",
                                   "btnRCompanyInfo", "btnRInvoices", "btnRCustomerInfo", "btnShowA",
                                   "mnuFileSave", "mnuFileClose", "mnuPmPAdd", "mnuPmTAdd", "mnuPmCAdd",
                                   "mnuPmCEdit", "mnuPmCMove", "mnuPmCDelete"};
    const QStringList rowCommands{"btnPEdit", "btnPDelete", "btnTEdit", "btnTDel", "mnuPmPEdit",
                                  "mnuPmPDelete", "mnuPmTEdit", "mnuPmTDelete"};
    QTest::newRow("no file") << "none" << always << (fileCommands + rowCommands + QStringList{"btnCStop"});
    QTest::newRow("empty file") << "empty" << (always + fileCommands)
                                << (rowCommands + QStringList{"btnCStop"});
    QTest::newRow("file with rows") << "rows" << (always + fileCommands + rowCommands)
                                    << QStringList{"btnCStop"};
    QTest::newRow("closed again") << "closed" << always << (fileCommands + rowCommands);
}

void tst_mainWindow::enablingTable()
{
    // For "none" no branch applies and the window is checked as it started. "closed" opens a file
    // with rows first, to show that closing takes the commands away again.
    QFETCH(QString, state);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);
    TQMMain *w = m_main->start();
    if (state == "empty") {
        const QString file = m_main->dir.filePath("e.qmz");
        CopyEmptyDataFile(file);
        w->files().OpenDatabase(file);
    } else if (state == "rows" || state == "closed") {
        w->files().OpenDatabase(makeFile("r.qmz"));
        if (state == "closed")
            child<QAction>("mnuFileClose")->trigger();
    }
    // An unknown name ends the program in child(), so a renamed command cannot slip through; a
    // wrong state is reported with the command's name.
    for (const QString &name : enabled)
        QVERIFY2(child<QAction>(qPrintable(name))->isEnabled(), qPrintable(name));
    for (const QString &name : disabled)
        QVERIFY2(!child<QAction>(qPrintable(name))->isEnabled(), qPrintable(name));
}

void tst_mainWindow::deleteProjectCascades()
{
    const QString file = makeFile("cascade.qmz");
    // Periods 1 and 2 belong to Alpha through two different tasks, period 3 to Beta. Deleting
    // Alpha must take the first two and leave the third.
    exec(file, "insert into dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime) "
               "values (1, 1, 11, 46000, 46000.5), (2, 1, 12, 46001, 46001.25), (3, 2, 21, 46002, 46002.5)");
    TQMMain *w = m_main->start();
    w->files().OpenDatabase(file);
    selectProject("Alpha");
    // The box is answered during trigger(), so the answer has to be waiting already.
    m_main->boxes.queueAnswer(mrCancel);
    child<QAction>("btnPDelete")->trigger();
    QCOMPARE(m_main->boxes.last().text, QString("Delete this Project?"));
    QCOMPARE(m_main->boxes.last().footer, QString("The Project is: Alpha"));
    // Cancel leaves all three periods in place.
    QCOMPARE(value(file, "select count(*) from dbQmPeriods").toInt(), 3);

    m_main->boxes.queueAnswer(mrOk);
    child<QAction>("btnPDelete")->trigger();
    QCOMPARE(value(file, "select count(*) from dbQmProjects").toInt(), 1);
    QCOMPARE(value(file, "select count(*) from dbQmTasks").toInt(), 1);
    QCOMPARE(value(file, "select count(*) from dbQmPeriods").toInt(), 1);
    QCOMPARE(value(file, "select iLinkToProjectCode from dbQmPeriods").toInt(), 2);
    // The selection moves to what is left: Beta and its task Ship become current without a click.
    QCOMPARE(w->lists().currentProjectName(), QString("Beta"));
    QCOMPARE(w->lists().currentTaskName(), QString("Ship"));
}

void tst_mainWindow::deleteTaskCascadesAndCancelKeepsAll()
{
    const QString file = makeFile("task.qmz");
    // The times are OLE dates in days: 46000 to 46000.5 is 12 hours for Build, 46001 to 46001.25
    // is 6 hours for Test.
    exec(file, "insert into dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime) "
               "values (1, 1, 11, 46000, 46000.5), (2, 1, 12, 46001, 46001.25)");
    TQMMain *w = m_main->start();
    w->files().OpenDatabase(file);
    selectProject("Alpha");
    selectTask("Test");
    m_main->boxes.queueAnswer(mrOk);
    child<QAction>("btnTDel")->trigger();
    QCOMPARE(m_main->boxes.last().footer, QString("The Task is: Test"));
    QCOMPARE(value(file, "select count(*) from dbQmTasks where iCode = 12").toInt(), 0);
    QCOMPARE(value(file, "select count(*) from dbQmPeriods").toInt(), 1);
    // The project's total no longer counts the deleted task's period.
    QCOMPARE(value(file, "select dtWorkTime from dbQmProjects where iCode = 1").toDouble(), 0.5);

    // Deleting a period: confirm text and footer, then Cancel keeps it.
    selectTask("Build");
    m_main->boxes.queueAnswer(mrCancel);
    // No period is clicked before this. Selecting Build is enough to make its only period the
    // current one, with its 12 hours in the footer.
    child<QAction>("btnCDelete")->trigger();
    QCOMPARE(m_main->boxes.last().text, QString("Delete this Period?"));
    QVERIFY2(m_main->boxes.last().footer.startsWith("Period between "), qPrintable(m_main->boxes.last().footer));
    QVERIFY(m_main->boxes.last().footer.endsWith(". Working time is 12h:0m:0s"));
    QCOMPARE(value(file, "select count(*) from dbQmPeriods").toInt(), 1);
    m_main->boxes.queueAnswer(mrOk);
    child<QAction>("btnCDelete")->trigger();
    QCOMPARE(value(file, "select count(*) from dbQmPeriods").toInt(), 0);
    // The command is still enabled with no period left, and says so in a box instead of asking.
    child<QAction>("btnCDelete")->trigger();
    QCOMPARE(m_main->boxes.last().text, QString("Nothing to Delete"));
}

void tst_mainWindow::rememberedSelectionsAfterReopen()
{
    const QString file = makeFile("remember.qmz");
    // All three belong to Test. Period 1 falls on day 46000; periods 2 and 3 both fall on day
    // 46001, at midnight and at noon, so there are two groups and the second holds two.
    exec(file, "insert into dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime) "
               "values (1, 1, 12, 46000, 46000.5), (2, 1, 12, 46001, 46001.25), (3, 1, 12, 46001.5, 46001.75)");
    TQMMain *w = m_main->start();
    w->files().OpenDatabase(file);
    selectProject("Alpha");
    selectTask("Test");
    auto *periods = child<GroupingTreeView>("dgPeriod");
    auto *groups = qobject_cast<GroupingModel *>(periods->model());
    QCOMPARE(groups->rowCount(), 2);
    QCOMPARE(groups->groupSize(1), 2);
    // The second child of the second group, which is period 3. The parent is the group's index in
    // column 0, the column under which its children hang.
    const QModelIndex second = groups->index(1, 1, groups->index(1, 0));
    QTest::mouseClick(periods->viewport(), Qt::LeftButton, {}, periods->visualRect(second).center());
    QCOMPARE(w->lists().currentPeriodCode(), 3);
    // The choice is stored as soon as it is made, before the file is closed: the project remembers
    // its task in iCodeA, the task its period in iLastSelectedPeriod.
    QCOMPARE(value(file, "select iCodeA from dbQmProjects where iCode = 1").toInt(), 12);
    QCOMPARE(value(file, "select iLastSelectedPeriod from dbQmTasks where iCode = 12").toInt(), 3);

    // Beta is chosen, then Alpha again: its remembered task comes back.
    selectProject("Beta");
    QCOMPARE(w->lists().currentTaskName(), QString("Ship"));
    selectProject("Alpha");
    QCOMPARE(w->lists().currentTaskName(), QString("Test"));

    child<QAction>("mnuFileClose")->trigger();
    // Closing adds the last link, the project and task that were current for the whole file.
    // Reopening then has to find project, task and period again.
    QCOMPARE(value(file, "select iProjectID from dbQmCompany").toInt(), 1);
    QCOMPARE(value(file, "select iTaskID from dbQmCompany").toInt(), 12);
    QCOMPARE(child<QTableView>("dgProject")->model()->rowCount(), 0);

    w->files().OpenDatabase(file);
    QCOMPARE(w->lists().currentProjectName(), QString("Alpha"));
    QCOMPARE(w->lists().currentTaskName(), QString("Test"));
    QCOMPARE(w->lists().currentPeriodCode(), 3);
}

void tst_mainWindow::hiddenItemsSwitch()
{
    const QString file = makeFile("hidden.qmz");
    // Beta is hidden and also not paid up, so one project serves both the hidden check and the
    // colour check.
    exec(file, "update dbQmProjects set bHide = 1, bPaidup = 0 where iCode = 2");
    TQMMain *w = m_main->start();
    w->files().OpenDatabase(file);
    auto *projects = child<QTableView>("dgProject");
    QCOMPARE(projects->model()->rowCount(), 1);
    // The action and the check box are two faces of one switch; triggering the action has to leave
    // both checked.
    child<QAction>("btnShowA")->trigger();
    QVERIFY(child<QCheckBox>("cbShowAllHidden")->isChecked());
    QVERIFY(child<QAction>("btnShowA")->isChecked());
    QCOMPARE(projects->model()->rowCount(), 2);
    // The hidden, unpaid project is drawn in the unpaid colours, the visible one in the normal ones.
    const TRowColors &c = w->settings().rowColors();
    // The settings keep colours as Windows colour numbers, so WinColor() converts them before they
    // are compared with the brush.
    QCOMPARE(projects->model()->index(1, 0).data(Qt::ForegroundRole).value<QBrush>().color(),
             WinColor(c.NotPaidItemsF));
    QCOMPARE(projects->model()->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(),
             WinColor(c.NormalItemsF));
    // Hiding a project from its popup writes the flag and drops it from the list once the switch is off.
    child<QCheckBox>("cbShowAllHidden")->setChecked(false);
    // Beta is already hidden again, so once Alpha is hidden too the list must be empty.
    selectProject("Alpha");
    child<QAction>("mnuPmPHide")->trigger();
    QCOMPARE(value(file, "select bHide from dbQmProjects where iCode = 1").toInt(), 1);
    QCOMPARE(projects->model()->rowCount(), 0);
}

void tst_mainWindow::dateFilterHidesRunningAndOutside()
{
    const QString file = makeFile("filter.qmz");
    const double day = toOleDate(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    // Period 1 runs from 09:36 to 12:00 on 2 March, period 2 lies three days earlier, and period 3
    // began at 14:24 on 2 March and is still running. The five values are bound to the question
    // marks in order.
    exec(file, "insert into dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime) "
               "values (1, 1, 11, ?, ?), (2, 1, 11, ?, ?), (3, 1, 11, ?, NULL)",
         {day + 0.4, day + 0.5, day - 3, day - 2.9, day + 0.6});
    TQMMain *w = m_main->start();
    w->files().OpenDatabase(file);
    selectProject("Alpha");
    selectTask("Build");
    auto *groups = qobject_cast<GroupingModel *>(child<GroupingTreeView>("dgPeriod")->model());
    // Two days are listed, 27 February with period 2, and 2 March with periods 1 and 3.
    QCOMPARE(groups->rowCount(), 2);
    // The pickers hold wall-clock times, as the data file does.
    child<QDateTimeEdit>("dtBeginDate")->setDateTime(WallClock(QDate(2026, 3, 2), QTime(0, 0)));
    child<QDateTimeEdit>("dtEndDate")->setDateTime(WallClock(QDate(2026, 3, 2), QTime(23, 0)));
    w->lists().btnFilterClick();
    QCOMPARE(child<QPushButton>("btnFilter")->text(), QString("Unfilter"));
    // Period 2 falls outside the range. Period 3 begins inside it but has no end, so it is left
    // out as well and one group with one period remains.
    QCOMPARE(groups->rowCount(), 1);
    QCOMPARE(groups->groupSize(0), 1);
    // The same button switches the filter off. The second group holds two again, so the running
    // period is back.
    w->lists().btnFilterClick();
    QCOMPARE(child<QPushButton>("btnFilter")->text(), QString("Filter From:"));
    QCOMPARE(groups->groupSize(1), 2);
}

void tst_mainWindow::closeOnlyHidesExitStopsRecording()
{
    const QString file = makeFile("exit.qmz");
    TQMMain *w = m_main->start();
    w->files().OpenDatabase(file);
    // No task is selected: choosing Beta already makes Ship current, which is all that Start
    // needs.
    selectProject("Beta");
    child<QAction>("btnCStart")->trigger();
    QVERIFY(w->recorder().isRecording());
    // close() only puts the window out of sight. It may end up hidden or minimised, and the
    // recording must go on.
    w->close();
    QVERIFY(!w->closed());
    QVERIFY(w->recorder().isRecording());
    QVERIFY(!w->isVisible() || w->isMinimized());

    m_clock->advanceSecs(90);
    // The real exit ends the running period before it closes the file. With 90 seconds on the
    // clock the stored end is 09:01:30, and Beta is kept as the last project.
    child<QAction>("mnuFileExit")->trigger();
    QVERIFY(w->closed());
    QCOMPARE(w->closeMode(), TQMMain::CloseMode::Exit);
    QVERIFY(!w->conn().isConnected());
    QCOMPARE(value(file, "select count(*) from dbQmPeriods where dtEndTime is null").toInt(), 0);
    QCOMPARE(fromOleDate(value(file, "select dtEndTime from dbQmPeriods").toDouble()), WallClock(kStart.addSecs(90)));
    QCOMPARE(value(file, "select iProjectID from dbQmCompany").toInt(), 2);
}

void tst_mainWindow::settingsWrittenAtDestruction()
{
    {
        // Saved and gone out of scope before the window starts, because the window takes its
        // settings from the file at the start.
        IniFile ini(SettingsIniPath());
        ini.writeInteger("Filter", "ShowPanel", 1);
        ini.writeInteger("Colors", "NormalItemsForegroundColor", 255);
        QVERIFY(ini.save());
    }
    TQMMain *w = m_main->start();
    QVERIFY(child<QAction>("btnUpA")->isChecked());
    // An open panel is 105 high; a closed one keeps a height of 1, not 0.
    QCOMPARE(child<QFrame>("pnlFilterA")->height(), 105);
    QCOMPARE(w->settings().rowColors().NormalItemsF, 255);
    child<QAction>("btnUpA")->trigger();
    QCOMPARE(child<QFrame>("pnlFilterA")->height(), 1);
    child<QCheckBox>("cbShowAllPeriods")->setChecked(true);
    // The settings are written by the destructor, so the window is deleted here and the file read
    // only afterwards. The fixture's pointer is cleared so that cleanup() does not meet a deleted
    // window.
    delete m_main->window;
    m_main->window = nullptr;
    IniFile ini(SettingsIniPath());
    // The file said 1 before the start, so 0 can only come from the window's own save. The colour
    // was not touched and must come back unchanged.
    QCOMPARE(ini.readString("Filter", "ShowPanel"), QString("0"));
    QCOMPARE(ini.readString("Filter", "ShowAllPeriods"), QString("1"));
    QCOMPARE(ini.readString("Colors", "NormalItemsForegroundColor"), QString("255"));
    // Only the presence of these two is checked, since their values depend on the layout of the
    // window.
    QVERIFY(ini.valueExists("General", "VerticalSpliter"));
    QVERIFY(ini.valueExists("Projects", "Col1"));
}

void tst_mainWindow::forwardedTextOpensFileAndShowsPanel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("panel");
    // FILE stands for the path of the data file, which is known only once the test has made it.
    QTest::newRow("path") << "FILE" << true << true << true;
    // The text counts up to the first zero character; what follows is not part of the path.
    QTest::newRow("path up to a zero") << QString("FILE") + QChar(0) + "junk" << true << true << true;
    // Text that names no file still brings up the time panel. In these rows the panel follows the
    // tray setting alone, not the text.
    QTest::newRow("one character") << "x" << true << false << true;
    QTest::newRow("empty, tray off") << "" << false << false << false;
    QTest::newRow("missing file") << "/nowhere/x.qmz" << true << false << true;
}

void tst_mainWindow::forwardedTextOpensFileAndShowsPanel()
{
    QFETCH(QString, text);
    QFETCH(bool, tray);
    QFETCH(bool, opens);
    QFETCH(bool, panel);
    const QString file = makeFile("forward.qmz");
    text.replace("FILE", file);
    {
        // The tray setting has to be in the file before the window starts.
        IniFile ini(SettingsIniPath());
        ini.writeBool("General", "Tray", tray);
        QVERIFY(ini.save());
    }
    QList<QPoint> shown;
    // Puts a recorder in place of the real time panel. It holds a reference to a local list, so it
    // is taken out again right after the message.
    TMainTray::setTimePanelShower([&shown](const QPoint &at, qint64) { shown << at; });
    TQMMain *w = m_main->start();
    // Hidden first, so that the last check can tell whether the message brought the window up.
    w->hide();
    w->WMCOPY(text);
    TMainTray::setTimePanelShower({});
    QCOMPARE(w->conn().isConnected(), opens);
    QCOMPARE(shown.size(), panel ? 1 : 0);
    if (panel) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The panel is asked for 20 pixels in from the right and bottom edges of the primary
        // screen.
        QCOMPARE(shown.first(), QPoint(screen.width() - 20, screen.height() - 20));
    }
    QVERIFY(!w->isVisible());   // the window itself is not shown by the message
}

void tst_mainWindow::deferredStart_data()
{
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<bool>("commandLine");
    QTest::addColumn<bool>("lastPath");
    QTest::addColumn<QString>("opened");
    // A path on the command line wins over the last file, and both minimised and normal starts
    // open the same file. With neither, no file is opened.
    QTest::newRow("normal, last file") << false << false << true << "last.qmz";
    QTest::newRow("normal, command line") << false << true << true << "named.qmz";
    QTest::newRow("normal, nothing") << false << false << false << "";
    QTest::newRow("minimised, last file") << true << false << true << "last.qmz";
    QTest::newRow("minimised, command line") << true << true << true << "named.qmz";
    QTest::newRow("minimised, nothing") << true << false << false << "";
}

void tst_mainWindow::deferredStart()
{
    // Checks the work that the window puts off until after it is first shown: opening a file and,
    // if set, minimising itself.
    QFETCH(bool, minimised);
    QFETCH(bool, commandLine);
    QFETCH(bool, lastPath);
    QFETCH(QString, opened);
    const QString last = makeFile("last.qmz");
    const QString named = makeFile("named.qmz");
    {
        IniFile ini(SettingsIniPath());
        ini.writeBool("General", "MinimizeOnStartup", minimised);
        if (lastPath)
            ini.writeString("Database", "LastPath", last);
        QVERIFY(ini.save());
    }
    // "Show on startup" off: the normal start opens without the welcome dialog.
    QVERIFY(SwitchOffWelcomeDialog());
    // Made by hand and not with start(), because the command line path and the spy must both be in
    // place before the window is shown.
    m_main->window = new TQMMain;
    // The path is given with blanks around it, which have to be ignored.
    m_main->window->setCommandLinePath(commandLine ? "  " + named + " " : QString());
    // Connected before show(), so the signal cannot be missed.
    QSignalSpy started(m_main->window, &TQMMain::deferredStartDone);
    m_main->window->show();
    QVERIFY(started.wait(2000));
    QCOMPARE(QFileInfo(m_main->window->conn().connection().path()).fileName(),
             m_main->window->conn().isConnected() ? opened : QString());
    QCOMPARE(m_main->window->conn().isConnected(), !opened.isEmpty());
    QCOMPARE(m_main->window->isMinimized(), minimised);
    // The message runs once: a later show does not repeat it.
    m_main->window->hide();
    m_main->window->show();
    // wait() returns false when the time runs out without a signal, which is the result wanted
    // here.
    QVERIFY(!started.wait(300));
}

// A tick under a modal dialog leaves the line as it is, and the time spent there is not lost.
void tst_mainWindow::tickWaitsForModalDialog()
{
    TQMMain *w = m_main->start();
    w->files().OpenDatabase(makeFile("modal.qmz"));
    selectProject("Beta");
    child<QAction>("btnCStart")->trigger();
    m_clock->advanceSecs(3);
    w->recorder().tick();
    const QString before = child<QLabel>("lbl2")->text();
    QVERIFY(before.endsWith(" - 00:00:03 "));
    QDialog dialog(w);
    dialog.setModal(true);
    // show() and not exec(), so that the test keeps control and can tick while the dialog is open.
    dialog.show();
    QTRY_VERIFY(QApplication::activeModalWidget());
    m_clock->advanceSecs(3);
    w->recorder().tick();
    QCOMPARE(child<QLabel>("lbl2")->text(), before);
    dialog.close();
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // The clock is not moved again. The line jumps from 3 to 6 seconds because the time is counted
    // from the period's begin, not added up tick by tick.
    w->recorder().tick();
    QVERIFY(child<QLabel>("lbl2")->text().endsWith(" - 00:00:06 "));
}

void tst_mainWindow::ribbonAndCaption_data()
{
    // A null string means that no value is written at all. Only "1" takes the version out of the
    // caption.
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("caption");
    QTest::newRow("no value") << QString() << "Quillmark " + oqVerInfo().GetVersionDigitsA(false);
    QTest::newRow("1") << "1" << QString("Quillmark");
    QTest::newRow("other") << "2" << "Quillmark " + oqVerInfo().GetVersionDigitsA(false);
}

void tst_mainWindow::ribbonAndCaption()
{
    QFETCH(QString, screen);
    QFETCH(QString, caption);
    // Written before the start, since the caption is already settled when the window is up.
    if (!screen.isNull())
        RegistryStore().writeString("HKCU\\Software\\Brix\\", "Screen", screen);
    TQMMain *w = m_main->start();
    QCOMPARE(w->windowTitle(), caption);
    // Holds for the row without a value too, where nobody but the window can have made the key.
    QVERIFY(RegistryStore().keyExists("HKCU\\Software\\Brix\\"));
    w->files().OpenDatabase(makeFile("caption.qmz"));
    // The file's name goes in front and the caption without a file stays whole behind it.
    QCOMPARE(w->windowTitle(), "caption.qmz - " + caption);

    auto *ribbon = child<Ribbon>("ribbon");
    QCOMPARE(ribbon->count(), 3);
    QCOMPARE(ribbon->currentIndex(), 0);
    QCOMPARE(ribbon->tab(1)->objectName(), QString("rbDatabase"));
    // Category and Priority have commands but never a button.
    QVERIFY(!w->findChild<QToolButton *>("btnRCategory"));
    QVERIFY(!w->findChild<QToolButton *>("btnRPriority"));
    // The counterpart of the two checks above: these commands do have a button, found under the
    // same object name as their action.
    for (const char *name : {"btnCStart", "btnCStop", "btnPAdd", "btnDBackup", "btnFinder", "btnAbout"})
        QVERIFY2(w->findChild<QToolButton *>(name), name);
    QCOMPARE(child<QAction>("btnCStart")->statusTip(), QString("Start Recording Time (F3)"));
}

void tst_mainWindow::captionFollowsTheFile_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("open");   // demo.qmz is still open after the step
    QTest::newRow("File > Close") << "close" << false;
    // Cancelling Save As still leaves no file open, and the caption has to lose the file's name.
    QTest::newRow("Save As cancelled") << "save as cancelled" << false;
    QTest::newRow("another file fails to open") << "failed open" << true;
}

void tst_mainWindow::captionFollowsTheFile()
{
    QFETCH(QString, step);
    QFETCH(bool, open);
    TQMMain *w = m_main->start();
    const QString caption = w->windowTitle();
    w->files().OpenDatabase(makeFile("demo.qmz"));
    QCOMPARE(w->windowTitle(), "demo.qmz - " + caption);

    if (step == "close") {
        w->files().mnuFileCloseClick();
    } else if (step == "save as cancelled") {
        QTimer cancel;
        // mnuFileSaveClick() returns only when its dialog is closed, so the dialog is cancelled
        // from a timer. The timer repeats because the moment the dialog appears is not known, and
        // it touches nothing but a file dialog.
        connect(&cancel, &QTimer::timeout, this, [] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        cancel.start(20);
        w->files().mnuFileSaveClick();
    } else {
        const QString junk = m_main->dir.filePath("junk.qmz");
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 2048 equal bytes are no database, so opening fails with one box. The file that was open
        // before stays open and keeps its place in the caption.
        f.write(QByteArray(2048, 'j'));
        f.close();
        w->files().OpenDatabase(junk);
        QCOMPARE(m_main->boxes.count(), 1);
    }
    QCOMPARE(w->conn().isConnected(), open);
    QCOMPARE(w->windowTitle(), open ? "demo.qmz - " + caption : caption);
}

void tst_mainWindow::hotKeyTickSoundAndProgress()
{
    {
        // The hot key and the sound are set before the start, as the window takes its settings
        // from the file then.
        IniFile ini(SettingsIniPath());
        ini.writeInteger("General", "Hotkey", 0x4000 | 0x8000 | 0x51);
        ini.writeBool("General", "Sound", true);
        QVERIFY(ini.save());
    }
    const QString file = makeFile("keys.qmz");
    TQMMain *w = m_main->start();
    // The hot key brings a window back from the tray; another id does nothing.
    w->hide();
    auto *hotKey = w->findChild<TMainHotKey *>();
    QVERIFY(hotKey);
    // Ids other than 1 must leave the window hidden, which is why the wrong one is tried first.
    hotKey->WMHotKey(7);
    QVERIFY(!w->isVisible());
    hotKey->WMHotKey(1);
    QVERIFY(w->isVisible());

    w->files().OpenDatabase(file);
    selectProject("Beta");
    // The sound object does not exist until the first tick of a recording with sound switched on;
    // findChild() is used because its absence is what is checked.
    QVERIFY(!w->findChild<QSoundEffect *>("TickSound"));
    child<QAction>("btnCStart")->trigger();
    w->recorder().tick();
    auto *tick = w->findChild<QSoundEffect *>("TickSound");
    QVERIFY(tick);
    QCOMPARE(tick->source(), QUrl("qrc:/tick.wav"));
    child<QAction>("btnCStop")->trigger();

    // The "%" of a task is stored when it is edited in the list.
    auto *tasks = child<QTableView>("dgTask");
    QVERIFY(tasks->model()->setData(tasks->model()->index(0, TNamedListModel::ColProgress), 40));
    QCOMPARE(value(file, "select iProgress from dbQmTasks where iCode = 21").toInt(), 40);
    // 140 is more than a percentage can be: the model answers false and the file keeps 40.
    QVERIFY(!tasks->model()->setData(tasks->model()->index(0, TNamedListModel::ColProgress), 140));
    QCOMPARE(value(file, "select iProgress from dbQmTasks where iCode = 21").toInt(), 40);
}

void tst_mainWindow::recentPaneOpensItsFile()
{
    const QString a = makeFile("a.qmz");
    const QString b = makeFile("b.qmz");
    TQMMain *w = m_main->start();
    w->files().OpenDatabase(a);
    w->files().OpenDatabase(b);
    w->files().OpenDatabase(a);   // already listed: no second item
    RibbonRecentPane *pane = child<Ribbon>("ribbon")->applicationMenu()->recentPane();
    QCOMPARE(pane->items(), (QStringList{a, b}));
    // Closed first, so that an open connection afterwards can only come from the click.
    child<QAction>("mnuFileClose")->trigger();
    QVERIFY(!w->conn().isConnected());
    pane->clickItem(1);
    QVERIFY(w->conn().isConnected());
    QCOMPARE(w->conn().connection().path(), b);
    // A listed file that vanished is ignored.
    child<QAction>("mnuFileClose")->trigger();
    QFile::remove(a);
    // Item 0 still has to be a. Had opening b moved it to the front, this click would open b and
    // the check would fail.
    pane->clickItem(0);
    QVERIFY(!w->conn().isConnected());
}

QTEST_MAIN(tst_mainWindow)
#include "tst_mainWindow.moc"
