/*
 * Runs the main window under a faked clock to check work times across daylight-saving changes,
 * what one recorder tick repaints, leaving with a read-only file, and the host of the help links.
 * Tests build a data file with makeFile() and pass it to window(), which starts the window, opens
 * the file and selects the project and task that the commands act on. Where a time zone matters,
 * it is set before the clock and the file are made. Results are read from the window's models and
 * labels or straight from the data file.
 */
#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QSet>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include "app/qmbMainFile.h"
#include "app/data/QmRecorder.h"
#include "app/qmbMain.h"
#include "app/qmbMainLayout.h"
#include "app/qmbMainLists.h"
#include "common/klaVer.h"
#include "platform/sql/OleDate.h"
#include "platform/widgets/GroupingModel.h"
#include "tests/support/DataFileFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestStartFiles.h"
#include "tests/support/TimeZoneGuard.h"

// Recorded time on the main window: daylight-saving nights, the cost of a tick, the exit of a
// read-only file and the maker's web address.
class tst_mainRecordedTime : public QObject
{
    Q_OBJECT
public slots:
    // A slot, because QDesktopServices calls its handler by name through the meta-object system.
    void openUrl(const QUrl &url) { m_opened << url; }

private slots:
    void init();
    void cleanup();
    void listTotalsOnDaylightSavingNights_data();
    void listTotalsOnDaylightSavingNights();
    void startStopAcrossTheChange_data();
    void startStopAcrossTheChange();
    void tickRepaintsOnlyTheRunningTime();
    void exitWithReadOnlyFileAsksNothing();
    void helpLinksGoToTheMakersHost();

private:
    QString makeFile(const QString &name);
    TQMMain *window(const QString &file);
    void select(const char *grid, const QString &name);
    QString taskWorkTime();

    MainWindowFixture *m_main = nullptr;
    QList<QUrl> m_opened;
};

void tst_mainRecordedTime::init()
{
    m_main = new MainWindowFixture;
    m_main->catchBalloons();
    // One test object serves all the tests, so links noted by an earlier one must not be counted
    // again.
    m_opened.clear();
}

void tst_mainRecordedTime::cleanup()
{
    delete m_main;
    m_main = nullptr;
}

// Every file gets project 1 with a single task 11. The period inserted by
// listTotalsOnDaylightSavingNights() links to these two codes, so they must stay in step.
QString tst_mainRecordedTime::makeFile(const QString &name)
{
    const QString path = m_main->dir.filePath(name);
    CopyEmptyDataFile(path);
    ExecOnDataFile(path, "insert into dbQmProjects (iCode, sProjectName, bHide, bPayable, bPaidup, iCodeA) values "
                         "(1, 'Alpha', 0, 1, 1, 0)");
    ExecOnDataFile(path, "insert into dbQmTasks (iCode, iLinkToProjectCode, sTaskName, bHide, bPayable, bPaidup) "
                         "values (11, 1, 'Build', 0, 1, 0)");
    ExecOnDataFile(path, "insert into dbQmCompany (iCode, sCompanyName) values (0, 'Us')");
    return path;
}

// The project is selected before the task, since Build belongs to Alpha. The returned window
// belongs to the fixture and is gone after cleanup().
TQMMain *tst_mainRecordedTime::window(const QString &file)
{
    TQMMain *w = m_main->start();
    w->files().OpenDatabase(file);
    select("dgProject", "Alpha");
    select("dgTask", "Build");
    return w;
}

// Looks for the name in column 0 and makes that row current, as a user's click would. A missing
// grid or name marks the test as failed, but returns only from this helper.
void tst_mainRecordedTime::select(const char *grid, const QString &name)
{
    auto *view = m_main->window->findChild<QTableView *>(grid);
    QVERIFY(view);
    for (int r = 0; r < view->model()->rowCount(); ++r)
        if (view->model()->index(r, 0).data().toString() == name) {
            view->setCurrentIndex(view->model()->index(r, 0));
            return;
        }
    QFAIL(qPrintable("no row " + name));
}

// Row 0 is enough, because makeFile() puts just one task into the file.
QString tst_mainRecordedTime::taskWorkTime()
{
    auto *tasks = m_main->window->findChild<QTableView *>("dgTask");
    return tasks->model()->index(0, TNamedListModel::ColWorkTime).data().toString();
}

// The expected time is the plain difference of the two wall-clock times. In New York in spring
// 1:00 to 4:00 counts 3 hours, although the clocks skip one and only 2 pass. In autumn 0:30 to
// 2:30 counts 2 hours, although 3 pass. Berlin's 2:15 on the spring night does not exist as local
// time, yet the period still counts 1 h 30 min.
void tst_mainRecordedTime::listTotalsOnDaylightSavingNights_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("begin");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("workTime");
    QTest::newRow("New York, spring") << QByteArray("America/New_York") << WallClock(QDate(2024, 3, 10), QTime(1, 0))
                                      << WallClock(QDate(2024, 3, 10), QTime(4, 0)) << "3h:0m:0s";
    QTest::newRow("New York, autumn") << QByteArray("America/New_York") << WallClock(QDate(2024, 11, 3), QTime(0, 30))
                                      << WallClock(QDate(2024, 11, 3), QTime(2, 30)) << "2h:0m:0s";
    QTest::newRow("Berlin, spring") << QByteArray("Europe/Berlin") << WallClock(QDate(2024, 3, 31), QTime(2, 15))
                                    << WallClock(QDate(2024, 3, 31), QTime(3, 45)) << "1h:30m:0s";
    QTest::newRow("Berlin, autumn") << QByteArray("Europe/Berlin") << WallClock(QDate(2024, 10, 27), QTime(1, 50))
                                    << WallClock(QDate(2024, 10, 27), QTime(2, 40)) << "0h:50m:0s";
}

void tst_mainRecordedTime::listTotalsOnDaylightSavingNights()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, begin);
    QFETCH(QDateTime, end);
    QFETCH(QString, workTime);
    // The zone must be set before the clock, because the clock's start is a local time and is read
    // in the zone in force.
    TimeZoneGuard tz(zone.constData());
    // Noon on the following day puts the whole period in the past.
    FakeClockGuard clock(QDateTime(begin.date().addDays(1), QTime(12, 0), Qt::LocalTime));
    const QString file = makeFile("night.qmz");
    // The times are bound as OLE date numbers, the form that startStopAcrossTheChange() reads back
    // with fromOleDate().
    ExecOnDataFile(file, "insert into dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, "
                         "dtEndTime, bTrack, bPayable, bPaidup, fBilling, sDescription) "
                         "values (1, 1, 11, ?, ?, 0, 1, 0, 25.0, ' ')",
                   {toOleDate(begin), toOleDate(end)});
    window(file);
    QCOMPARE(taskWorkTime(), workTime);
    auto *periods = m_main->window->findChild<GroupingTreeView *>("dgPeriod");
    auto *groups = qobject_cast<GroupingModel *>(periods->model());
    // The periods are grouped: the inner index is the first group, and the outer one is the first
    // period inside it. The task list and the period list must show the same total.
    QCOMPARE(groups->index(0, TPeriodListModel::ColWorkTime, groups->index(0, 0)).data().toString(), workTime);
}

// Here real seconds pass and the end on the wall follows from them. New York in spring: 1:30 plus
// 3600 s is 3:30, because 2:00 to 3:00 is skipped, and 3:30 less 1:30 gives 2 hours. In autumn
// 0:30 plus 7200 s reaches 1:30 for the second time, which gives 1 hour.
void tst_mainRecordedTime::startStopAcrossTheChange_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("start");   // local time
    QTest::addColumn<int>("seconds");       // that pass on the clock
    QTest::addColumn<QTime>("endWall");
    QTest::addColumn<QString>("elapsed");
    QTest::addColumn<QString>("workTime");
    // The file keeps wall-clock times: the hour the clocks skip counts, the hour they repeat does not.
    QTest::newRow("New York, spring")
        << QByteArray("America/New_York") << QDateTime(QDate(2024, 3, 10), QTime(1, 30), Qt::LocalTime) << 3600
        << QTime(3, 30) << "02:00:00" << "2h:0m:0s";
    QTest::newRow("New York, autumn")
        << QByteArray("America/New_York") << QDateTime(QDate(2024, 11, 3), QTime(0, 30), Qt::LocalTime) << 7200
        << QTime(1, 30) << "01:00:00" << "1h:0m:0s";
    QTest::newRow("Berlin, spring")
        << QByteArray("Europe/Berlin") << QDateTime(QDate(2024, 3, 31), QTime(1, 30), Qt::LocalTime) << 3600
        << QTime(3, 30) << "02:00:00" << "2h:0m:0s";
    QTest::newRow("Berlin, autumn")
        << QByteArray("Europe/Berlin") << QDateTime(QDate(2024, 10, 27), QTime(1, 30), Qt::LocalTime) << 7200
        << QTime(2, 30) << "01:00:00" << "1h:0m:0s";
}

void tst_mainRecordedTime::startStopAcrossTheChange()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, start);
    QFETCH(int, seconds);
    QFETCH(QTime, endWall);
    QFETCH(QString, elapsed);
    QFETCH(QString, workTime);
    TimeZoneGuard tz(zone.constData());
    FakeClockGuard clock(start);
    const QString file = makeFile("across.qmz");
    window(file);
    m_main->window->findChild<QAction *>("btnCStart")->trigger();
    QVERIFY(m_main->window->recorder().isRecording());
    clock.advanceSecs(seconds);
    // Called by hand, so that the label shows the advanced time at once instead of waiting for a
    // timer.
    m_main->window->recorder().tick();
    const QString running = m_main->window->runningTimeLabel()->text();
    // The running text closes with the elapsed time and one space, so the space is part of the
    // comparison.
    QVERIFY2(running.endsWith(" - " + elapsed + " "), qPrintable(running));
    m_main->window->findChild<QAction *>("btnCStop")->trigger();
    QVERIFY(!m_main->window->recorder().isRecording());

    // Read from the file and not from the window, so that what was stored is checked.
    const QDateTime begin = fromOleDate(ValueOnDataFile(file, "select dtBeginTime from dbQmPeriods").toDouble());
    const QDateTime end = fromOleDate(ValueOnDataFile(file, "select dtEndTime from dbQmPeriods").toDouble());
    // Date and time of day are compared apart, because comparing whole QDateTime values compares
    // instants, while the file keeps only wall-clock times.
    QCOMPARE(begin.date(), start.date());
    QCOMPARE(begin.time(), start.time());
    QCOMPARE(end.date(), start.date());
    QCOMPARE(end.time(), endWall);
    QCOMPARE(taskWorkTime(), workTime);
}

namespace {

// Which widgets are asked to lay out or paint while it watches.
struct LayoutAndPaintSpy : QObject
{
    QStringList layouts;
    QStringList paints;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::LayoutRequest)
            layouts << QString::fromLatin1(o->metaObject()->className()) + "/" + o->objectName();
        else if (e->type() == QEvent::Paint)
            paints << o->objectName();
        // Returning false passes each event on, so watching does not change what is laid out or
        // painted.
        return false;
    }
};

} // namespace

// The running time changes every second; its label and status panel only repaint, nothing else
// does, they lay nothing out, and they still follow the window's and the splitter's sizes.
void tst_mainRecordedTime::tickRepaintsOnlyTheRunningTime()
{
    FakeClockGuard clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    TQMMain *w = window(makeFile("tick.qmz"));
    // Widgets paint only once their window is exposed; without this wait the spy could find no
    // paint events.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->findChild<QAction *>("btnCStart")->trigger();
    QVERIFY(w->recorder().isRecording());
    auto *lbl2 = w->findChild<QLabel *>("lbl2");
    auto *lblL1 = w->findChild<QLabel *>("lblL1");
    auto *panel = w->findChild<QLabel *>("stsbrPanel3");
    QTest::qWait(50);   // the window settles after Start

    for (int second = 1; second <= 3; ++second) {
        const QString before = lbl2->text();
        // A new spy for each second starts with empty lists, so each tick is judged alone.
        LayoutAndPaintSpy spy;
        qApp->installEventFilter(&spy);
        clock.advanceSecs(1);
        w->recorder().tick();
        // What the event loop runs next: posted layout requests, then the pending repaint.
        QCoreApplication::sendPostedEvents();
        // A top-level widget answers UpdateRequest by painting its dirty parts at once, so the
        // paint events arrive while the spy still listens.
        QEvent paint(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(w, &paint);
        // Removed before the checks, since a failing check leaves the function.
        qApp->removeEventFilter(&spy);
        QVERIFY(lbl2->text() != before);
        QCOMPARE(panel->text(), lbl2->text());
        QVERIFY2(spy.layouts.isEmpty(), qPrintable(spy.layouts.join(", ")));
        // Those two alone: nothing behind them, nothing beside them.
        QCOMPARE(QSet<QString>(spy.paints.cbegin(), spy.paints.cend()), (QSet<QString>{"lbl2", "stsbrPanel3"}));
    }

    // The line above the periods keeps the width of the path below it.
    QCOMPARE(lbl2->width(), lblL1->width());
    const int wide = lbl2->width();
    // The tick must not lay anything out, but a real change of size still has to reach the label.
    w->resize(w->width() + 150, w->height() + 40);
    QTest::qWait(50);
    QCOMPARE(lbl2->width(), lblL1->width());
    QVERIFY(lbl2->width() > wide);
    auto *split = w->findChild<QSplitter *>("splitVert");
    QVERIFY(split);
    const QList<int> sizes = split->sizes();
    // Moves 60 pixels from one pane to the other while the window keeps its size, so only the
    // splitter can change the label's width.
    split->setSizes({sizes[0] + 60, sizes[1] - 60});
    QTest::qWait(50);
    QCOMPARE(lbl2->width(), lblL1->width());
    QCOMPARE(panel->width(), StatusPanelWidth(w->width()));
    QCOMPARE(panel->height(), panel->sizeHint().height());
}

void tst_mainRecordedTime::exitWithReadOnlyFileAsksNothing()
{
    FakeClockGuard clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    const QString file = makeFile("readonly.qmz");
    // The permissions are taken away before the window opens the file, because the connection is
    // to find it read-only.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup);
    window(file);
    QVERIFY(m_main->window->conn().isReadOnly());
    // Forgets boxes shown while opening, so that the count below is that of the exit alone.
    m_main->boxes.clear();
    m_main->window->findChild<QAction *>("mnuFileExit")->trigger();
    QVERIFY(m_main->window->closed());
    QCOMPARE(m_main->boxes.count(), 0);
}

void tst_mainRecordedTime::helpLinksGoToTheMakersHost()
{
    FakeClockGuard clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    window(makeFile("links.qmz"));
    // The handler takes over https links, so the triggered commands reach openUrl() and no browser
    // starts.
    QDesktopServices::setUrlHandler("https", this, "openUrl");
    for (const char *name : {"btnHTutorials", "btnHBrix3", "btnHBrix2", "btnHUpdate1"})
        m_main->window->findChild<QAction *>(name)->trigger();
    // The handler is registered for the whole application and must go before other code opens a
    // link.
    QDesktopServices::unsetUrlHandler("https");
    // The expected host comes from the same product text that names the web site, so the test
    // holds no second copy of it.
    const QString host = QUrl(ExpandProductText("%WEBSITE%")).host();
    QVERIFY(host.endsWith(".example"));
    // One address for each of the four commands; a command that opened nothing would show up here.
    QCOMPARE(m_opened.size(), 4);
    for (const QUrl &url : std::as_const(m_opened))
        QCOMPARE(url.host(), host);
}

QTEST_MAIN(tst_mainRecordedTime)
#include "tst_mainRecordedTime.moc"
