#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "app/qmbMainFile.h"
#include "app/qmbMainRecording.h"
#include "tests/support/DataFileFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestStartFiles.h"
#include "tests/support/TimeZoneGuard.h"
#include "common/klaCoreMsgDX.h"
#include "app/qmbMain.h"
#include "app/qmbMainListCommands.h"
#include "app/qmbMainListViews.h"
#include "app/qmbMainLists.h"
#include "app/data/QmDatabase.h"
#include "app/data/QmProjectStore.h"
#include "platform/sql/OleDate.h"
#include "platform/widgets/GroupingModel.h"

#include <optional>

// After Start, Stop and period edits the main window's lists change only the rows concerned: the
// project and task lists are not reloaded, and the period list keeps its place.
class tst_mainListRefresh : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void periodTextsFromStoredValue_data();
    void periodTextsFromStoredValue();
    void recordingAndDeleteRefreshRowsInPlace();
    void moveAndAddTouchOnlyTheirRows();
    void moveStartsAgainFromTheFirstProject_data();
    void moveStartsAgainFromTheFirstProject();
    void periodOnANewDayShowsItsGroupOpen();
    void storeWritesRepaintWithoutARefresh();

private:
    TQMMain &openRefreshFile();

    std::optional<TimeZoneGuard> m_zone;
    MainWindowFixture *m_main = nullptr;
};

void tst_mainListRefresh::init()
{
    m_zone.emplace("Europe/Berlin");
    m_main = new MainWindowFixture;
    m_main->catchBalloons();
}

void tst_mainListRefresh::cleanup()
{
    delete m_main;
    m_main = nullptr;
    m_zone.reset();
}

void tst_mainListRefresh::periodTextsFromStoredValue_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("day");
    // 2026-03-29 02:30 does not exist in Berlin (clocks go from 2:00 to 3:00): shown as stored.
    QTest::newRow("daylight-saving gap") << 46110 + 2.5 / 24 << "03/29/2026 02:30:00" << QDate(2026, 3, 29);
    QTest::newRow("hour that repeats") << 46320 + 2.75 / 24 << "10/25/2026 02:45:00" << QDate(2026, 10, 25);
    QTest::newRow("rounds up to midnight") << 1.9999999999 << "01/01/1900 00:00:00" << QDate(1900, 1, 1);
    QTest::newRow("before 1899-12-30") << -1.25 << "12/29/1899 06:00:00" << QDate(1899, 12, 29);
    QTest::newRow("out of range") << 3.0e6 << "" << QDate();
}

void tst_mainListRefresh::periodTextsFromStoredValue()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QFETCH(QDate, day);
    QCOMPARE(TPeriodListModel::DateTimeText(value), text);
    QCOMPARE(TPeriodListModel::PeriodDay(value), day);
    QCOMPARE(TPeriodListModel::DateTimeText(std::nullopt), QString());
}

// 60 one-hour periods on 60 days under Alpha / Build, one of six hours under Beta / Ship.
static bool writeRefreshFile(const QString &path)
{
    if (!CopyEmptyDataFile(path))
        return false;
    ExecOnDataFile(path, "insert into dbQmProjects (iCode, sProjectName, bHide) values (1, 'Alpha', 0), (2, 'Beta', 0)");
    ExecOnDataFile(path, "insert into dbQmTasks (iCode, iLinkToProjectCode, sTaskName, bHide) "
                         "values (11, 1, 'Build', 0), (21, 2, 'Ship', 0)");
    ExecOnDataFile(path, "with recursive n(i) as (select 1 union all select i + 1 from n where i < 60) "
                         "insert into dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime, "
                         "sDescription) select i, 1, 11, 46000 + i + 0.375, 46000 + i + 0.375 + 1 / 24.0, ' ' from n");
    ExecOnDataFile(path, "insert into dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime, "
                         "sDescription) values (100, 2, 21, 46000.5, 46000.75, ' ')");
    ExecOnDataFile(path, "update dbQmserial1 set iAutoNumber = 101 where sTableName = 'Period'");
    return true;
}

// The window as the program shows it, with a new file of writeRefreshFile open.
TQMMain &tst_mainListRefresh::openRefreshFile()
{
    const QString path = m_main->dir.filePath("refresh.qmz");
    if (!writeRefreshFile(path))
        qFatal("the data file could not be written");
    TQMMain &window = *m_main->start();
    window.resize(900, 560);
    window.files().OpenDatabase(path);
    return window;
}

// Edits the current period into 8:00 to 9:00 of that day.
static void editPeriodOnto(TQMMain &window, const QDate &day)
{
    QTimer::singleShot(0, [day] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        dialog->findChild<QDateTimeEdit *>("dtBeginTime")->setDateTime(WallClock(day, QTime(8, 0)));
        dialog->findChild<QDateTimeEdit *>("dtEndTime")->setDateTime(WallClock(day, QTime(9, 0)));
        dialog->findChild<QAbstractButton *>("btnOK")->click();
    });
    window.listCommands().btnCEditClick();
}

// Every row the three lists show, with the folding of the date groups: what a fresh load must match.
static QStringList shownLists(TQMMain &window)
{
    QStringList shown;
    for (const char *name : {"dgProject", "dgTask"}) {
        const QAbstractItemModel *m = window.findChild<QTableView *>(name)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            shown << m->index(r, 0).data().toString() + " " + m->index(r, 1).data().toString();
    }
    auto *periods = window.findChild<GroupingTreeView *>("dgPeriod");
    const QAbstractItemModel *g = periods->model();
    for (int i = 0; i < g->rowCount(); ++i) {
        const QModelIndex group = g->index(i, 0);
        shown << group.data().toString() + (periods->isExpanded(group) ? " +" : " -");
        for (int r = 0; r < g->rowCount(group); ++r)
            shown << "  " + g->index(r, 0, group).data().toString() + " " + g->index(r, 1, group).data().toString()
                         + " " + g->index(r, 2, group).data().toString();
    }
    return shown;
}

void tst_mainListRefresh::recordingAndDeleteRefreshRowsInPlace()
{
    FakeClockGuard clock(QDateTime(QDate(2026, 3, 29), QTime(10, 0)));
    TQMMain &window = openRefreshFile();

    auto *projects = window.findChild<QTableView *>("dgProject");
    auto *tasks = window.findChild<QTableView *>("dgTask");
    auto *periods = window.findChild<GroupingTreeView *>("dgPeriod");
    auto *groups = qobject_cast<GroupingModel *>(periods->model());
    QVERIFY(projects && tasks && periods && groups);
    QCOMPARE(projects->currentIndex().data().toString(), QString("Alpha"));
    QCOMPARE(tasks->currentIndex().data().toString(), QString("Build"));
    auto workTime = [](QTableView *grid) {
        return grid->model()->index(grid->currentIndex().row(), TNamedListModel::ColWorkTime).data().toString();
    };
    auto periodCount = [groups] {
        int n = 0;
        for (int g = 0; g < groups->groupCount(); ++g)
            n += groups->groupSize(g);
        return n;
    };
    QCOMPARE(workTime(tasks), QString("60h:0m:0s"));
    QSignalSpy projectResets(projects->model(), &QAbstractItemModel::modelReset);
    QSignalSpy taskResets(tasks->model(), &QAbstractItemModel::modelReset);

    window.recording().btnCStartClick();
    QCOMPARE(periodCount(), 61);
    QCOMPARE(groups->groupCount(), 61);
    const int running = periods->currentSourceRow();
    QCOMPARE(running, 60);

    clock.advanceSecs(5400);
    QScrollBar *scroll = periods->verticalScrollBar();
    QVERIFY(scroll->maximum() > 0);
    window.recording().btnCStopClick();
    QCOMPARE(periods->currentSourceRow(), running);
    QCOMPARE(periodCount(), 61);
    QCOMPARE(workTime(tasks), QString("61h:30m:0s"));
    QCOMPARE(workTime(projects), QString("61h:30m:0s"));

    // Deleting a period in the middle keeps the place the list was scrolled to.
    scroll->setValue(scroll->maximum() / 2);
    const int place = scroll->value();
    m_main->boxes.queueAnswer(mrOk);
    window.listCommands().btnCDeleteClick();
    QCOMPARE(m_main->boxes.count(), 1);
    QCOMPARE(periodCount(), 60);
    QCOMPARE(scroll->value(), place);
    QCOMPARE(workTime(tasks), QString("60h:0m:0s"));
    QCOMPARE(workTime(projects), QString("60h:0m:0s"));

    QCOMPARE(projectResets.count(), 0);
    QCOMPARE(taskResets.count(), 0);
    QCOMPARE(projects->currentIndex().data().toString(), QString("Alpha"));
    QCOMPARE(tasks->currentIndex().data().toString(), QString("Build"));
    const QString shot = ScreenshotPath("main-after-delete.png");
    if (!shot.isEmpty())
        window.grab().save(shot);
}

// Moving a period repaints the two places' totals in the project list (which is not read again) and
// the lists start again from the first project. Adding or editing a period touches only its rows:
// a period on a new day adds its group, the other groups keep their folding, the selection and the
// scroll position stay, and what is shown equals a fresh load.
void tst_mainListRefresh::moveAndAddTouchOnlyTheirRows()
{
    FakeClockGuard clock(QDateTime(QDate(2026, 3, 29), QTime(10, 0)));
    TQMMain &window = openRefreshFile();
    auto *periods = window.findChild<GroupingTreeView *>("dgPeriod");
    auto *groups = qobject_cast<GroupingModel *>(periods->model());
    QVERIFY(periods && groups);
    QCOMPARE(groups->groupCount(), 60);

    // Period 11 goes to Beta / Ship.
    QVERIFY(periods->selectSourceRow(10));
    QCOMPARE(window.lists().currentPeriodCode(), 11);
    QSignalSpy projectResets(window.findChild<QTableView *>("dgProject")->model(), &QAbstractItemModel::modelReset);

    bool answered = false;
    QTimer::singleShot(0, [&answered] {
        QWidget *dialog = QApplication::activeModalWidget();
        auto *tasks = dialog ? dialog->findChild<QComboBox *>("cbProject") : nullptr;
        if (!tasks)
            return;
        tasks->setCurrentIndex(tasks->findData(21));
        dialog->findChild<QAbstractButton *>("btnOK")->click();
        answered = true;
    });
    window.listCommands().mnuPmCMoveClick();
    QVERIFY(answered);
    QCOMPARE(groups->groupCount(), 59);
    QCOMPARE(window.lists().currentProjectName(), QString("Alpha"));
    QCOMPARE(window.lists().currentTaskName(), QString("Build"));
    QCOMPARE(projectResets.count(), 0);
    const QStringList moved = shownLists(window);
    QVERIFY(moved.contains("Alpha 59h:0m:0s"));
    QVERIFY(moved.contains("Beta 7h:0m:0s"));
    QVERIFY(moved.contains("Build 59h:0m:0s"));

    QSignalSpy groupResets(groups, &QAbstractItemModel::modelReset);
    QSignalSpy taskResets(window.findChild<QTableView *>("dgTask")->model(), &QAbstractItemModel::modelReset);
    periods->collapse(groups->index(0, 0));

    // Adding a period today: a new group, open, at the end.
    QTimer::singleShot(0, [] {
        if (QWidget *dialog = QApplication::activeModalWidget())
            dialog->findChild<QAbstractButton *>("btnOK")->click();
    });
    window.listCommands().btnCAddClick();
    QCOMPARE(groups->groupCount(), 60);
    QVERIFY(groups->groupText(59).startsWith("Date: 03/29/2026"));
    QVERIFY(periods->isExpanded(groups->index(59, 0)));
    const qint64 added = window.lists().currentPeriodCode();
    QCOMPARE(added, 101);

    // Period 12 edited onto a day of its own: it moves to a new group, open, and stays current.
    QVERIFY(periods->selectSourceRow(10));
    QCOMPARE(window.lists().currentPeriodCode(), 12);
    editPeriodOnto(window, QDate(2026, 3, 20));
    QCOMPARE(window.lists().currentPeriodCode(), 12);
    QCOMPARE(groups->groupCount(), 60);
    QVERIFY(groups->groupText(58).startsWith("Date: 03/20/2026 (1)"));
    QVERIFY(periods->isExpanded(groups->index(58, 0)));
    QVERIFY(periods->viewport()->rect().contains(periods->visualRect(periods->currentIndex())));
    QCOMPARE(groupResets.count(), 0);
    QCOMPARE(projectResets.count(), 0);
    QCOMPARE(taskResets.count(), 0);
    const QString shot = ScreenshotPath("main-after-move-and-add.png");
    if (!shot.isEmpty())
        window.grab().save(shot);

    // A fresh load shows the same rows and totals (the folding aside: a load opens every day).
    const QStringList refreshed = shownLists(window);
    window.lists().UpdateProject(1);
    periods->collapse(groups->index(0, 0));
    QCOMPARE(shownLists(window), refreshed);
    window.recording().btnCStopClick();
}

void tst_mainListRefresh::moveStartsAgainFromTheFirstProject_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("moved") << false;
    QTest::newRow("cancelled") << true;
}

// After a move the lists start again from the first project and its remembered task, as after any
// reload of the project list; the project rows themselves are only brought up to date. A cancelled
// move leaves everything where it was.
void tst_mainListRefresh::moveStartsAgainFromTheFirstProject()
{
    QFETCH(bool, cancel);
    TQMMain &window = openRefreshFile();
    auto *projects = window.findChild<QTableView *>("dgProject");
    projects->setCurrentIndex(projects->model()->index(1, 0));
    QCOMPARE(window.lists().currentProjectName(), QString("Beta"));
    auto *periods = window.findChild<GroupingTreeView *>("dgPeriod");
    QVERIFY(periods->selectSourceRow(0));
    QCOMPARE(window.lists().currentPeriodCode(), 100);
    QSignalSpy projectResets(projects->model(), &QAbstractItemModel::modelReset);
    QTimer::singleShot(0, [cancel] {
        QWidget *dialog = QApplication::activeModalWidget();
        auto *tasks = dialog ? dialog->findChild<QComboBox *>("cbProject") : nullptr;
        if (!tasks)
            return;
        tasks->setCurrentIndex(tasks->findData(11));
        dialog->findChild<QAbstractButton *>(cancel ? "btnCancel" : "btnOK")->click();
    });
    window.listCommands().mnuPmCMoveClick();
    QCOMPARE(window.lists().currentProjectName(), QString(cancel ? "Beta" : "Alpha"));
    QCOMPARE(window.lists().currentTaskName(), QString(cancel ? "Ship" : "Build"));
    QCOMPARE(window.lists().currentPeriodCode(), cancel ? 100 : 1);
    QCOMPARE(projectResets.count(), 0);
    QVERIFY(shownLists(window).contains(cancel ? "Alpha 60h:0m:0s" : "Alpha 66h:0m:0s"));
}

// A day that gets its first period shows open, also when nothing in the list is selected (after
// loading, the window then works on the first period).
void tst_mainListRefresh::periodOnANewDayShowsItsGroupOpen()
{
    TQMMain &window = openRefreshFile();
    auto *periods = window.findChild<GroupingTreeView *>("dgPeriod");
    auto *groups = qobject_cast<GroupingModel *>(periods->model());
    QCOMPARE(periods->currentSourceRow(), -1);
    QCOMPARE(window.lists().currentPeriodCode(), 1);
    editPeriodOnto(window, QDate(2026, 3, 20));
    QCOMPARE(groups->groupCount(), 60);
    QVERIFY(groups->groupText(59).startsWith("Date: 03/20/2026 (1)"));
    QVERIFY(periods->isExpanded(groups->index(59, 0)));
    QCOMPARE(window.lists().currentPeriodCode(), 1);
}

QTEST_MAIN(tst_mainListRefresh)
#include "tst_mainListRefresh.moc"

// Writes made through the stores, with no command around them, reach the lists by themselves:
// rows and totals in place, a rename in the row and the path, a re-sorted list keeping its choice.
void tst_mainListRefresh::storeWritesRepaintWithoutARefresh()
{
    FakeClockGuard clock(QDateTime(QDate(2026, 3, 29), QTime(10, 0)));
    TQMMain &window = openRefreshFile();
    QmDatabase &db = window.conn();
    auto *projects = window.findChild<QTableView *>("dgProject");
    auto *tasks = window.findChild<QTableView *>("dgTask");
    auto *groups = qobject_cast<GroupingModel *>(window.findChild<GroupingTreeView *>("dgPeriod")->model());
    QVERIFY(projects && tasks && groups);
    QSignalSpy projectResets(projects->model(), &QAbstractItemModel::modelReset);
    QSignalSpy taskResets(tasks->model(), &QAbstractItemModel::modelReset);
    auto pathShown = [&window](const QString &path) {
        const QList<QLabel *> labels = window.findChildren<QLabel *>();
        return std::count_if(labels.cbegin(), labels.cend(), [&](QLabel *l) { return l->text() == path; });
    };

    TPeriodValues half;
    half.begin = 46100.25;
    half.end = half.begin + 0.5 / 24;
    const qint64 code = db.periodStore().addPeriod(1, 11, half);
    QCOMPARE(groups->groupCount(), 61);
    QVERIFY(shownLists(window).contains("Alpha 60h:30m:0s"));
    QVERIFY(shownLists(window).contains("Build 60h:30m:0s"));

    TTaskValues make;
    make.name = "Make";
    QmProjectStore(db.database(), *db.changes()).updateTask(11, make);
    QCOMPARE(window.lists().currentTaskName(), QString("Make"));
    QCOMPARE(pathShown("\\Alpha\\Make"), 2);   // above the periods and in the status bar

    db.periodStore().deletePeriod(code);
    QCOMPARE(groups->groupCount(), 60);
    QVERIFY(shownLists(window).contains("Make 60h:0m:0s"));
    QCOMPARE(projectResets.count(), 0);
    QCOMPARE(taskResets.count(), 0);

    // Renamed before Alpha, Beta moves up; Alpha stays current.
    TProjectValues first;
    first.name = "Aardvark";
    QmProjectStore(db.database(), *db.changes()).updateProject(2, first);
    QCOMPARE(projects->model()->index(0, 0).data().toString(), QString("Aardvark"));
    QCOMPARE(window.lists().currentProjectName(), QString("Alpha"));

    const QStringList repainted = shownLists(window);
    window.lists().UpdateProject(1);
    QCOMPARE(shownLists(window), repainted);
}
