#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "platform/widgets/KeyboardRules.h"
#include "tests/support/DataFileFixture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/FakeClock.h"
#include "platform/sql/OleDate.h"
#include "platform/widgets/PlainText.h"
#include "app/data/QmDataChanges.h"
#include "app/data/QmDatabase.h"
#include "app/data/QmProjectStore.h"
#include "tests/support/ReadFailures.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeZoneGuard.h"
#include "tests/support/TestStartFiles.h"
#include "app/qmbBalloonRoute.h"
#include "common/ProductFolders.h"
#include "app/qmbMain.h"
#include "app/qmbMainListViews.h"
#include "app/qmbMainFile.h"
#include "app/data/QmRecorder.h"
#include "platform/sql/SqlExec.h"
#include "app/qmbPanelHost.h"
#include "app/tray/qmbTimePanel.h"
#include "app/dialogs/qmbWelcomeModel.h"

// The tray time panel on the real main window and a small data file, on a fake clock.
class tst_timePanel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void geometry_data();
    void geometry();
    void keepsOpen_data();
    void keepsOpen();
    void buttons_data();
    void buttons();
    void weekOnEachWeekday_data();
    void weekOnEachWeekday();
    void totalsPerColumn_data();
    void totalsPerColumn();
    void stopEndsOnlyTheRunningPeriod();
    void refusedStopKeepsRecording();
    void openPanelFollowsTheLists_data();
    void openPanelFollowsTheLists();
    void failedReadIsToldAfterTheAnnouncement_data();
    void failedReadIsToldAfterTheAnnouncement();
    void closingStoresNoteOnTheRunningPeriod();
    void projectWithoutTasksAndHiddenOnes();
    void autoCloseOnTick();
    void keysMainWindowAndFree();
    void tabAndEnterAlongTheButtonRow();
    void controlsNamedForScreenReaders();
    void frameAtTheWorkAreasEdge();
    void longNamesShowTheirStart();
    void screenshot();

private:
    QString makeFile();
    void exec(const QString &sql, const QVariantList &params = {});
    QVariant value(const QString &sql, const QVariantList &params = {});
    TqmsPopup *showPanel();
    void selectInMain(const char *grid, const QString &name);
    template <class T> T *child(const char *name)
    {
        T *c = qmsPopup->findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qFatal("no child %s", name);
        return c;
    }
    QStringList row(int r);

    TempHomeFixture *m_home = nullptr;
    QTemporaryDir *m_dir = nullptr;
    FakeClockGuard *m_clock = nullptr;
    ScriptedMessageBoxPresenter *m_boxes = nullptr;
    TQMMain *m_main = nullptr;
    TMainPanelHost *m_host = nullptr;
    QString m_file;
};

const QDateTime kNow(QDate(2026, 3, 4), QTime(12, 0, 0));   // a Wednesday

double at(int month, int day, int hour, int minute = 0)
{
    return toOleDate(QDateTime(QDate(2026, month, day), QTime(hour, minute)));
}

void tst_timePanel::init()
{
    m_home = new TempHomeFixture;
    EnsureProductFolders();
    m_dir = new QTemporaryDir;
    m_clock = new FakeClockGuard(kNow);
    m_boxes = new ScriptedMessageBoxPresenter;
    SetMainBalloonRoute([](QWidget *, const QString &) {}, [] {});
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    m_file = makeFile();
    m_main = new TQMMain;
    m_host = new TMainPanelHost(*m_main);
    SetTimePanelHost(m_host);
    m_main->files().OpenDatabase(m_file);
    selectInMain("dgProject", "Alpha");
    selectInMain("dgTask", "Build");
}

void tst_timePanel::cleanup()
{
    delete qmsPopup.data();
    SetTimePanelHost(nullptr);
    delete m_main;
    m_main = nullptr;
    SetMainBalloonRoute({}, {});
    QLocale::setDefault(QLocale::c());
    delete m_boxes;
    delete m_clock;
    delete m_dir;
    delete m_home;
}

QString tst_timePanel::makeFile()
{
    const QString path = m_dir->filePath("panel.qmz");
    CopyEmptyDataFile(path);
    m_file = path;
    exec("insert into dbQmProjects (iCode, sProjectName, bHide, bPayable, bPaidup, iCodeA) values "
         "(1, 'Alpha', 0, 1, 0, 11), (2, 'Beta', 0, 1, 0, 21), (3, 'Empty', 0, 1, 0, 0), (4, 'Hidden', 1, 1, 0, 0)");
    exec("insert into dbQmTasks (iCode, iLinkToProjectCode, sTaskName, sDescription, bHide, bPayable, bPaidup) values "
         "(11, 1, 'Build', 'Build the house', 0, 1, 0), (12, 1, 'Test', 'Test it', 0, 1, 0), "
         "(21, 2, 'Ship', 'Ship it', 0, 1, 0), (41, 4, 'Secret', '', 0, 1, 0)");
    exec("insert into dbQmCompany (iCode, sCompanyName) values (0, 'Us')");
    const QList<QVariantList> periods = {
        {1, 1, 11, at(3, 4, 9), at(3, 4, 10)},          // today
        {2, 1, 12, at(3, 4, 8), at(3, 4, 8, 30)},       // today, the project's other task
        {3, 1, 11, at(3, 3, 13), at(3, 3, 14)},         // yesterday
        {4, 1, 11, at(3, 2, 9), at(3, 2, 11)},          // Monday
        {5, 1, 11, at(3, 1, 9), at(3, 1, 13)},          // Sunday
        {6, 1, 11, at(2, 27, 9), at(2, 27, 17)},        // the Friday before: last week
        {7, 1, 11, at(3, 4, 11), QVariant()},           // running: counts zero
        {8, 2, 21, at(3, 4, 9), at(3, 4, 10)},          // another project
        {9, 1, 11, at(2, 25, 13), at(2, 25, 14)},       // a week ago, later in the day: last week all the same
        {10, 1, 11, at(2, 25, 11), at(2, 25, 11, 30)},  // a week ago, earlier in the day
    };
    for (const QVariantList &p : periods)
        exec("insert into dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime, bTrack, "
             "sDescription) values (?, ?, ?, ?, ?, 1, 'old note')",
             p);
    return path;
}

void tst_timePanel::exec(const QString &sql, const QVariantList &params)
{
    ExecOnDataFile(m_file, sql, params);
}

QVariant tst_timePanel::value(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(m_main->conn().database());
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (q.exec() && q.next())
        return q.value(0);
    return QVariant();
}

void tst_timePanel::selectInMain(const char *grid, const QString &name)
{
    auto *view = m_main->findChild<QTableView *>(grid);
    QVERIFY(view);
    for (int r = 0; r < view->model()->rowCount(); ++r)
        if (view->model()->index(r, 0).data().toString() == name) {
            view->setCurrentIndex(view->model()->index(r, 0));
            return;
        }
    QFAIL(qPrintable(QString("no row %1").arg(name)));
}

TqmsPopup *tst_timePanel::showPanel()
{
    ShowTimePanel(10000, 10000, m_main->lists().currentTaskCode());
    if (qmsPopup)
        QCursor::setPos(qmsPopup->geometry().center());
    return qmsPopup;
}

QStringList tst_timePanel::row(int r)
{
    auto *grid = child<QTableWidget>("dgTime");
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
    return cells;
}

// ---------------------------------------------------------------------------------------------

void tst_timePanel::geometry_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("expected");
    const QSize s(474, 358);
    const QMargins none;
    const QMargins decorated(4, 28, 4, 4);
    QTest::newRow("tray at the bottom") << 1060 << QRect(0, 0, 1920, 1040) << none << QRect(QPoint(1446, 682), s);
    QTest::newRow("tray at the top") << 20 << QRect(0, 40, 1920, 1040) << none << QRect(QPoint(1446, 40), s);
    QTest::newRow("exactly the height") << 358 << QRect(0, 0, 1920, 1040) << none << QRect(QPoint(1446, 682), s);
    QTest::newRow("work area not at 0") << 900 << QRect(1920, 0, 1280, 984) << none << QRect(QPoint(2726, 626), s);
    // The frame, not only the client area, fills the panel's 474 x 358 inside the work area.
    QTest::newRow("framed at the bottom") << 1060 << QRect(0, 0, 1920, 1040) << decorated
                                          << QRect(1450, 710, 466, 326);
    QTest::newRow("framed at the top") << 20 << QRect(0, 40, 1920, 1040) << decorated << QRect(1450, 68, 466, 326);
    QTest::newRow("work area smaller than the panel") << 500 << QRect(100, 50, 400, 300) << decorated
                                                       << QRect(104, 78, 466, 326);
}

void tst_timePanel::geometry()
{
    QFETCH(int, y);
    QFETCH(QRect, workArea);
    QFETCH(QMargins, frame);
    QFETCH(QRect, expected);
    const QRect client = PanelGeometry(y, PanelSize(96), workArea, frame);
    QCOMPARE(client, expected);
    const QRect outer = client.marginsAdded(frame);
    QCOMPARE(outer.size(), QSize(474, 358));
    if (outer.width() <= workArea.width() && outer.height() <= workArea.height())
        QVERIFY(workArea.contains(outer));
    QCOMPARE(PanelSize(144), QSize(711, 537));
}

void tst_timePanel::keepsOpen_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<bool>("open");
    // The window: 100,100 .. 199,199.
    QTest::newRow("inside") << QPoint(150, 150) << true;
    QTest::newRow("29 right") << QPoint(228, 150) << true;
    QTest::newRow("30 right") << QPoint(229, 150) << true;
    QTest::newRow("31 right") << QPoint(230, 150) << false;
    QTest::newRow("30 below") << QPoint(150, 229) << true;
    QTest::newRow("31 below") << QPoint(150, 230) << false;
    QTest::newRow("1 left") << QPoint(99, 150) << false;
    QTest::newRow("1 above") << QPoint(150, 99) << false;
}

void tst_timePanel::keepsOpen()
{
    QFETCH(QPoint, cursor);
    QFETCH(bool, open);
    QCOMPARE(PanelKeepsOpen(QRect(100, 100, 100, 100), cursor), open);
}

void tst_timePanel::buttons_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("lists");
    QTest::addColumn<bool>("start");
    QTest::addColumn<bool>("stop");
    QTest::newRow("no file") << false << false << false << false << false << false;
    QTest::newRow("idle") << true << true << false << true << true << false;
    QTest::newRow("recording") << true << true << true << true << false << true;
    QTest::newRow("read-only") << true << false << false << true << false << false;
    QTest::newRow("no task") << true << true << false << false << false << false;
}

void tst_timePanel::buttons()
{
    QFETCH(bool, connected);
    QFETCH(bool, writable);
    QFETCH(bool, recording);
    QFETCH(bool, lists);
    QFETCH(bool, start);
    QFETCH(bool, stop);
    const TPanelButtons b = PanelButtons(connected, writable, recording, lists);
    QCOMPARE(b.start, start);
    QCOMPARE(b.stop, stop);
}

// "03-23 12:30" in 2026, wall-clock.
QDateTime when(const char *text)
{
    return QDateTime::fromString(QString("2026-") + text, "yyyy-MM-dd hh:mm:ss");
}

void tst_timePanel::weekOnEachWeekday_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<Qt::DayOfWeek>("firstDay");
    QTest::addColumn<QString>("first");   // the first and last begin that count
    QTest::addColumn<QString>("last");
    const char *const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    for (int d = 0; d < 7; ++d) {
        const QString day = QString("03-%1").arg(23 + d);
        const QDateTime noon = when(qPrintable(day + " 12:00:00"));
        QTest::addRow("%s, week from Monday", days[d]) << noon << Qt::Monday << "03-23 00:00" << day + " 00:00";
        QTest::addRow("%s, week from Sunday", days[d])
            << noon << Qt::Sunday << (d == 6 ? "03-29 00:00" : "03-22 00:00") << day + " 00:00";
    }
    QTest::newRow("the week's first second") << when("03-23 00:00:00") << Qt::Monday << "03-23 00:00" << "03-23 00:00";
    QTest::newRow("its last second") << when("03-29 23:59:59") << Qt::Monday << "03-23 00:00" << "03-29 12:30";
    QTest::newRow("week from Saturday") << when("03-27 12:00:00") << Qt::Saturday << "03-21 00:00" << "03-27 00:00";
}

// The week runs from the midnight that starts it (by the locale's first day) to now, on each
// weekday; the daylight-saving night of 03-29 changes nothing, as stored times are wall-clock.
void tst_timePanel::weekOnEachWeekday()
{
    QFETCH(QDateTime, now);
    QFETCH(Qt::DayOfWeek, firstDay);
    QFETCH(QString, first);
    QFETCH(QString, last);
    TimeZoneGuard zone("Europe/Berlin");
    QStringList counted;
    for (QDate day(2026, 3, 14); day <= QDate(2026, 3, 31); day = day.addDays(1))
        for (QTime time : {QTime(0, 0), QTime(12, 30)}) {
            const QDateTime begin(day, time);
            if (InPanelTotal(TotalWeek, toOleDate(begin), now, firstDay))
                counted << begin.toString("MM-dd hh:mm");
        }
    QVERIFY2(!counted.isEmpty(), "nothing counts");
    QCOMPARE(counted.first(), first);
    QCOMPARE(counted.last(), last);
    // Every begin between the two counts: each day has two, both or one of the last day's.
    const int days = QDate::fromString("2026-" + first.left(5), "yyyy-MM-dd")
                         .daysTo(QDate::fromString("2026-" + last.left(5), "yyyy-MM-dd"));
    QCOMPARE(counted.size(), 2 * days + (last.endsWith("12:30") ? 2 : 1));
}

void tst_timePanel::totalsPerColumn_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("project");
    QTest::addColumn<QStringList>("task");
    QTest::newRow("week from Monday")
        << QLocale(QLocale::English, QLocale::UnitedKingdom)
        << QStringList{"1h:30m:0s", "1h:0m:0s", "4h:30m:0s", "8h:30m:0s", "18h:0m:0s"}
        << QStringList{"1h:0m:0s", "1h:0m:0s", "4h:0m:0s", "8h:0m:0s", "17h:30m:0s"};
    QTest::newRow("week from Sunday")
        << QLocale(QLocale::English, QLocale::UnitedStates)
        << QStringList{"1h:30m:0s", "1h:0m:0s", "8h:30m:0s", "8h:30m:0s", "18h:0m:0s"}
        << QStringList{"1h:0m:0s", "1h:0m:0s", "8h:0m:0s", "8h:0m:0s", "17h:30m:0s"};
}

void tst_timePanel::totalsPerColumn()
{
    QFETCH(QLocale, locale);
    QFETCH(QStringList, project);
    QFETCH(QStringList, task);
    QLocale::setDefault(locale);
    QVERIFY(showPanel());
    auto *grid = child<QTableWidget>("dgTime");
    QCOMPARE(grid->horizontalHeaderItem(0)->text(), QString("Today"));
    QCOMPARE(grid->horizontalHeaderItem(4)->text(), QString("Total"));
    QCOMPARE(grid->verticalHeaderItem(0)->text(), QString("Project"));
    QCOMPARE(row(0), project);
    QCOMPARE(row(1), task);
    QCOMPARE(child<QLineEdit>("lblStart")->text(), QString("Alpha/Build"));
    QCOMPARE(child<QComboBox>("cbTask")->currentText(), QString("Build"));
    QCOMPARE(child<QPlainTextEdit>("memPeriod")->toPlainText(), QString("Build the house"));
    QVERIFY(child<QPlainTextEdit>("memPeriod")->isReadOnly());

    // Picking the project's other task shows its totals; the main window follows.
    qmsPopup->cbTaskPicked(1);
    QCOMPARE(child<QComboBox>("cbTask")->currentText(), QString("Test"));
    QCOMPARE(row(1), QStringList({"0h:30m:0s", "0h:0m:0s", "0h:30m:0s", "0h:30m:0s", "0h:30m:0s"}));
    QCOMPARE(m_main->lists().currentTaskCode(), 12);
}

void tst_timePanel::stopEndsOnlyTheRunningPeriod()
{
    exec("update dbQmserial1 set iAutoNumber = 100 where sTableName = 'Period'");
    QVERIFY(showPanel());
    auto *start = child<QPushButton>("btnStart");
    auto *stop = child<QPushButton>("btnStop");
    auto *memo = child<QPlainTextEdit>("memPeriod");
    QVERIFY(start->isEnabled());
    QVERIFY(!stop->isEnabled());

    start->click();
    QVERIFY(m_main->recorder().isRecording());
    QVERIFY(!start->isEnabled());
    QVERIFY(stop->isEnabled());
    QVERIFY(!memo->isReadOnly());
    QCOMPARE(memo->toPlainText(), QString());
    const qint64 running = value("select iCode from dbQmPeriods where dtEndTime is null").toLongLong();
    QCOMPARE(running, 100);
    // The period open since before (code 7) ended at Start; its hour now counts today.
    QCOMPARE(row(1).at(0), QString("2h:0m:0s"));

    // Another open period turns up, with a lower number than the running one.
    exec("insert into dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, sDescription, bTrack) "
         "values (50, 2, 21, ?, 'stray', 1)",
         {at(3, 3, 9)});
    QCOMPARE(value("select count(*) from dbQmPeriods where dtEndTime is null").toInt(), 2);

    m_clock->advanceSecs(30 * 60);
    // The running time shows in the main window's status bar until the panel's Stop.
    auto *status = m_main->findChild<QLabel *>("stsbrPanel3");
    QVERIFY(status);
    m_main->recorder().tick();
    QVERIFY2(status->text().contains("0:30:00"), qPrintable(status->text()));
    QTest::keyClicks(memo, "Wrote the report");
    stop->click();
    QCOMPARE(status->text(), QString());

    QCOMPARE(value("select dtEndTime from dbQmPeriods where iCode = ?", {running}).toDouble(),
             toOleDate(kNow.addSecs(30 * 60)));
    QCOMPARE(value("select sDescription from dbQmPeriods where iCode = ?", {running}).toString(),
             QString("Wrote the report"));
    QVERIFY(value("select dtEndTime from dbQmPeriods where iCode = 50").isNull());
    QCOMPARE(value("select sDescription from dbQmPeriods where iCode = 50").toString(), QString("stray"));
    QVERIFY(!m_main->recorder().isRecording());
    QVERIFY(start->isEnabled());
    QVERIFY(!stop->isEnabled());
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->toPlainText(), QString("Build the house"));
    QVERIFY(m_main->runningTimeLabel()->text().isEmpty());
    QCOMPARE(row(1).at(0), QString("2h:30m:0s"));
    // The main window's totals were recomputed.
    QCOMPARE(qRound(value("select dtWorkTime from dbQmTasks where iCode = 11").toDouble() * 24 * 60), 19 * 60);

    // An empty note is stored as one blank.
    start->click();
    const qint64 second = value("select max(iCode) from dbQmPeriods").toLongLong();
    stop->click();
    QCOMPARE(value("select sDescription from dbQmPeriods where iCode = ?", {second}).toString(), QString(" "));
}

// The file refuses the panel's Stop (as a file made read-only after Start does): the recording
// and the note being typed go on, and the user is told why.
void tst_timePanel::refusedStopKeepsRecording()
{
    QVERIFY(showPanel());
    auto *start = child<QPushButton>("btnStart");
    auto *stop = child<QPushButton>("btnStop");
    auto *memo = child<QPlainTextEdit>("memPeriod");
    start->click();
    const qint64 running = value("select iCode from dbQmPeriods where dtEndTime is null").toLongLong();
    sqlExec(m_main->conn().database(), "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON dbQmPeriods "
                                       "BEGIN SELECT RAISE(ABORT, 'attempt to write a readonly database'); END");
    QTest::keyClicks(memo, "Half way");
    m_boxes->clear();
    stop->click();
    QCOMPARE(m_boxes->count(), 1);
    QVERIFY(m_boxes->last().footer.contains("readonly"));
    QVERIFY(m_main->recorder().isRecording());
    QVERIFY(!start->isEnabled());
    QVERIFY(stop->isEnabled());
    QVERIFY(!memo->isReadOnly());
    QCOMPARE(memo->toPlainText(), QString("Half way"));
    QVERIFY(value("select dtEndTime from dbQmPeriods where iCode = ?", {running}).isNull());
    m_clock->advanceSecs(60);
    m_main->recorder().tick();
    QVERIFY(!m_main->runningTimeLabel()->text().isEmpty());

    // Once the file takes it, the same Stop ends the period with the note.
    sqlExec(m_main->conn().database(), "DROP TRIGGER refuse");
    stop->click();
    QVERIFY(!m_main->recorder().isRecording());
    QCOMPARE(value("select sDescription from dbQmPeriods where iCode = ?", {running}).toString(), QString("Half way"));
}

void tst_timePanel::openPanelFollowsTheLists_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<QStringList>("projects");
    QTest::addColumn<QStringList>("tasks");
    QTest::addColumn<QString>("where");
    QTest::newRow("other task deleted") << "delete task 12" << QStringList{"Alpha", "Beta", "Empty"}
                                        << QStringList{"Build"} << "Alpha/Build";
    QTest::newRow("shown task deleted") << "delete task 11" << QStringList{"Alpha", "Beta", "Empty"}
                                        << QStringList{"Test"} << "Alpha/Test";
    QTest::newRow("other project deleted") << "delete project 2" << QStringList{"Alpha", "Empty"}
                                           << QStringList{"Build", "Test"} << "Alpha/Build";
    QTest::newRow("task renamed") << "rename task 11" << QStringList{"Alpha", "Beta", "Empty"}
                                  << QStringList{"Assemble", "Test"} << "Alpha/Assemble";
    QTest::newRow("task added") << "add task" << QStringList{"Alpha", "Beta", "Empty"}
                                << QStringList{"Paint", "Build", "Test"} << "Alpha/Build";   // by number: the new one is 1
}

// Writes through the stores while the panel is open: its boxes show what the file then holds.
void tst_timePanel::openPanelFollowsTheLists()
{
    QFETCH(QString, write);
    QFETCH(QStringList, projects);
    QFETCH(QStringList, tasks);
    QFETCH(QString, where);
    QVERIFY(showPanel());
    auto *projectBox = child<QComboBox>("cbProject");
    auto *taskBox = child<QComboBox>("cbTask");
    const auto items = [](QComboBox *box) {
        QStringList names;
        for (int i = 0; i < box->count(); ++i)
            names << box->itemText(i);
        return names;
    };
    QCOMPARE(items(taskBox), (QStringList{"Build", "Test"}));

    QmDatabase &db = m_main->conn();
    if (write == "delete task 12") {
        db.periodStore().deleteTask(12);
    } else if (write == "delete task 11") {
        db.periodStore().deleteTask(11);
    } else if (write == "delete project 2") {
        db.periodStore().deleteProject(2);
    } else if (write == "rename task 11") {
        TTaskValues task;
        task.name = "Assemble";
        QmProjectStore(db.database(), *db.changes()).updateTask(11, task);
    } else {
        TTaskValues task;
        task.name = "Paint";
        QmProjectStore(db.database(), *db.changes()).addTask(1, task);
    }
    QVERIFY(qmsPopup);
    QCOMPARE(items(projectBox), projects);
    QCOMPARE(items(taskBox), tasks);
    QCOMPARE(child<QLineEdit>("lblStart")->text(), where);
    QCOMPARE(m_main->lists().currentTaskName(), where.section('/', 1));
}

void tst_timePanel::failedReadIsToldAfterTheAnnouncement_data()
{
    QTest::addColumn<QString>("announcement");
    QTest::newRow("task changed: the lists") << "task";
    QTest::newRow("periods changed: the totals") << "periods";
}

// The open panel reads again inside the hub's announcement; a read that fails there is told once
// the announcement is over (the main window's lists fail alike: one message), not in a message
// box inside it.
void tst_timePanel::failedReadIsToldAfterTheAnnouncement()
{
    QFETCH(QString, announcement);
    QVERIFY(showPanel());
    m_boxes->clear();
    QVERIFY(BreakListReads(m_main->conn().database()));
    QmDataChanges *changes = m_main->conn().changes();
    if (announcement == "task")
        emit changes->taskChanged(1, 12);
    else
        emit changes->periodsChanged(11, {1});
    VerifyToldOnceAfterwards(*m_boxes);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(qmsPopup);
}

void tst_timePanel::closingStoresNoteOnTheRunningPeriod()
{
    QVERIFY(showPanel());
    child<QPushButton>("btnStart")->click();
    const qint64 running = value("select iCode from dbQmPeriods where dtEndTime is null").toLongLong();
    // A finished period with a higher number: the last row of the table.
    exec("insert into dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime, "
         "sDescription, bTrack) values (900, 1, 11, ?, ?, 'finished', 1)",
         {at(3, 1, 8), at(3, 1, 9)});
    QTest::keyClicks(child<QPlainTextEdit>("memPeriod"), "Note while running");
    qmsPopup->close();
    QTRY_VERIFY(!qmsPopup);   // freed
    QCOMPARE(value("select sDescription from dbQmPeriods where iCode = ?", {running}).toString(),
             QString("Note while running"));
    QCOMPARE(value("select sDescription from dbQmPeriods where iCode = 900").toString(), QString("finished"));
    QVERIFY(value("select dtEndTime from dbQmPeriods where iCode = ?", {running}).isNull());
    QVERIFY(m_main->recorder().isRecording());

    // Shown again while recording, the note box holds the running period's note.
    QVERIFY(showPanel());
    QCOMPARE(child<QPlainTextEdit>("memPeriod")->toPlainText(), QString("Note while running"));
    QVERIFY(!child<QPlainTextEdit>("memPeriod")->isReadOnly());
    TqmsPopup *first = qmsPopup;
    ShowTimePanel(0, 0, 11);   // one at a time
    QCOMPARE(qmsPopup.data(), first);
}

void tst_timePanel::projectWithoutTasksAndHiddenOnes()
{
    QVERIFY(showPanel());
    auto *projects = child<QComboBox>("cbProject");
    QStringList names;
    for (int i = 0; i < projects->count(); ++i)
        names << projects->itemText(i);
    QCOMPARE(names, QStringList({"Alpha", "Beta", "Empty"}));

    qmsPopup->cbProjectPicked(2);
    QCOMPARE(child<QComboBox>("cbTask")->count(), 0);
    QVERIFY(!child<QPushButton>("btnStart")->isEnabled());
    QVERIFY(!child<QPushButton>("btnStop")->isEnabled());
    QCOMPARE(m_main->lists().currentProjectCode(), 3);
    child<QPushButton>("btnStart")->click();
    QVERIFY(!m_main->recorder().isRecording());

    // Beta: its (last) task is shown and the main window records on that same task.
    qmsPopup->cbProjectPicked(1);
    QCOMPARE(child<QComboBox>("cbTask")->currentText(), QString("Ship"));
    QCOMPARE(m_main->lists().currentTaskCode(), 21);
    QCOMPARE(row(0).at(4), QString("1h:0m:0s"));
    child<QPushButton>("btnStart")->click();
    QCOMPARE(value("select iLinkToTaskCode from dbQmPeriods where dtEndTime is null").toLongLong(), 21);
}

void tst_timePanel::autoCloseOnTick()
{
    QVERIFY(showPanel());
    const QRect frame = qmsPopup->frameGeometry();
    qmsPopup->Tick(frame.bottomRight() + QPoint(20, 20));
    QVERIFY(qmsPopup);
    qmsPopup->Tick(frame.topLeft() - QPoint(1, 0));
    QTRY_VERIFY(!qmsPopup);

    // On a read-only file the tick does nothing at all.
    m_main->files().mnuFileCloseClick();
    QFile::setPermissions(m_file, QFile::ReadOwner);
    m_main->files().OpenDatabase(m_file);
    QVERIFY(m_main->conn().isReadOnly());
    QVERIFY(showPanel());
    QVERIFY(!child<QPushButton>("btnStart")->isEnabled());
    qmsPopup->Tick(QPoint(-500, -500));
    QVERIFY(qmsPopup);
}

// The label of a control as a screen reader finds it: through the "labelled by" relation.
static QString labelOf(QWidget *control)
{
    for (const auto &[label, relation] : QAccessible::queryAccessibleInterface(control)->relations(QAccessible::Label))
        return label->text(QAccessible::Name);
    return QString();
}

// Every control that shows a value or acts has a plain name a person would say. Qt names a combo
// box on Linux by its value, so there its label comes through the relation.
void tst_timePanel::controlsNamedForScreenReaders()
{
    QVERIFY(showPanel());
    QStringList unnamed;
    for (QWidget *w : qmsPopup->findChildren<QWidget *>()) {
        if (!qobject_cast<QAbstractItemView *>(w) && !qobject_cast<QComboBox *>(w) && !qobject_cast<QLineEdit *>(w)
            && !qobject_cast<QPlainTextEdit *>(w) && !qobject_cast<QAbstractButton *>(w))
            continue;
        // The parts of a control (a grid's headers, a combo box's edit) go with it.
        bool part = false;
        for (QWidget *p = w->parentWidget(); p && p != qmsPopup; p = p->parentWidget())
            part = part || qobject_cast<QAbstractScrollArea *>(p) || qobject_cast<QComboBox *>(p);
        if (!w->isVisible() || part)
            continue;
        const QString name = qobject_cast<QComboBox *>(w) ? w->accessibleName()
                                                           : QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
        if (name.trimmed().isEmpty() || name.contains('&') || name.contains('<'))
            unnamed << QString(w->metaObject()->className()) + " " + w->objectName() + "=\"" + name + "\"";
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    QCOMPARE(QAccessible::queryAccessibleInterface(child<QWidget>("dgTime"))->text(QAccessible::Name),
             QString("Work Times"));
    QCOMPARE(QAccessible::queryAccessibleInterface(child<QWidget>("memPeriod"))->text(QAccessible::Name),
             QString("Description"));
    QCOMPARE(labelOf(child<QComboBox>("cbProject")), QString("Project:"));
    QCOMPARE(labelOf(child<QComboBox>("cbTask")), QString("Task:"));
}

void tst_timePanel::keysMainWindowAndFree()
{
    QVERIFY(showPanel());
    QTRY_VERIFY(qmsPopup->isActiveWindow());
    QTest::keyClick(child<QPlainTextEdit>("memPeriod"), Qt::Key_Escape);
    QTRY_VERIFY(!qmsPopup);

    QVERIFY(showPanel());
    QTRY_VERIFY(qmsPopup->isActiveWindow());
    QTest::keyClick(child<QPlainTextEdit>("memPeriod"), Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(!qmsPopup);

    // The main window comes back; the panel loses the focus to it and closes.
    QVERIFY(SwitchOffWelcomeDialog());
    QVERIFY(showPanel());
    QTRY_VERIFY(qmsPopup->isActiveWindow());
    QVERIFY(!m_main->isVisible());
    child<QPushButton>("btnShowWinA")->click();
    QVERIFY(m_main->isVisible());
    QTRY_VERIFY(!qmsPopup);

    // The main window's close check frees an open panel at once.
    QVERIFY(showPanel());
    FreeTimePanel();
    QVERIFY(!qmsPopup);
}

void tst_timePanel::tabAndEnterAlongTheButtonRow()
{
    // Tab goes through the buttons in their order on screen, left to right; Enter on Close closes.
    InstallKeyboardRules();   // as the program does at start
    QVERIFY(showPanel());
    QTRY_VERIFY(qmsPopup->isActiveWindow());
    QList<QPushButton *> row = qmsPopup->findChildren<QPushButton *>();
    std::sort(row.begin(), row.end(), [](QPushButton *a, QPushButton *b) {
        return a->mapTo(qmsPopup, QPoint()).x() < b->mapTo(qmsPopup, QPoint()).x();
    });
    QStringList onScreen, byTab;
    for (QPushButton *b : row)
        onScreen << b->objectName();
    for (QWidget *w = row.first()->nextInFocusChain(); w != row.first(); w = w->nextInFocusChain())
        if (auto *b = qobject_cast<QPushButton *>(w); b && row.contains(b))
            byTab << b->objectName();
    byTab.prepend(row.first()->objectName());
    QCOMPARE(byTab, onScreen);
    auto *close = child<QPushButton>("btnClose");
    close->setFocus(Qt::TabFocusReason);
    QTest::keyClick(qmsPopup->windowHandle(), Qt::Key_Return);
    QTRY_VERIFY(!qmsPopup);
}

// On screen the frame (the offscreen platform draws a two-pixel one) has the panel's size and lies
// in the work area's bottom right corner, with all of its controls inside at that size.
void tst_timePanel::frameAtTheWorkAreasEdge()
{
    QVERIFY(showPanel());
    QVERIFY(QTest::qWaitForWindowExposed(qmsPopup));
    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    const qreal dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    QTRY_COMPARE(qmsPopup->frameGeometry().size(), PanelSize(dpi));
    QCOMPARE(qmsPopup->frameGeometry().bottomRight(), workArea.bottomRight());
    QVERIFY(qmsPopup->minimumSizeHint().width() <= qmsPopup->width());
    // A total with three-digit hours fits its cell, with the cell's margins, at that width.
    auto *grid = child<QTableWidget>("dgTime");
    for (int c = 0; c < grid->columnCount(); ++c)
        QVERIFY(grid->fontMetrics().horizontalAdvance(QStringLiteral("888h:59m:59s")) + 6 <= grid->columnWidth(c));
}

void tst_timePanel::longNamesShowTheirStart()
{
    const QString name = "Alpha " + QString(194, QLatin1Char('x'));
    exec("update dbQmProjects set sProjectName = ? where iCode = 1", {name});
    QVERIFY(showPanel());
    for (const char *box : {"lblStart", "lblContinue"}) {
        auto *edit = child<QLineEdit>(box);
        QCOMPARE(edit->text(), name + "/Build");
        QCOMPARE(edit->cursorPosition(), 0);   // the box shows the start, not the tail
        QCOMPARE(edit->toolTip(), PlainToolTip(name + "/Build"));
    }
}

void tst_timePanel::screenshot()
{
    QVERIFY(showPanel());
    child<QPushButton>("btnStart")->click();
    m_clock->advanceSecs(75 * 60 + 12);
    m_main->recorder().tick();
    QVERIFY(!child<QLabel>("lbl1")->text().isEmpty());
    QTest::keyClicks(child<QPlainTextEdit>("memPeriod"), "Drafting the floor plan");
    const QString shot = ScreenshotPath("panel.png");
    if (!shot.isEmpty())
        QVERIFY(qmsPopup->grab().save(shot));
}

QTEST_MAIN(tst_timePanel)
#include "tst_timePanel.moc"
