// How the main window looks: icons from the desktop's theme, a screenshot at the default size.
#include "app/qmbMain.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlExec.h"
#include "platform/widgets/ElidedLabel.h"
#include "tests/support/DataFileFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestStartFiles.h"

#include <QAction>
#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

class tst_mainLook : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void ribbonIconsComeFromTheTheme();
    void longNamesKeepTheListsWidths();
    void totalsFitTheirColumns();

private:
    MainWindowFixture *m_main = nullptr;
    FakeClockGuard *m_clock = nullptr;
};

void tst_mainLook::init()
{
    m_main = new MainWindowFixture;
    m_main->catchBalloons();
    m_clock = new FakeClockGuard(QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0)));
}

void tst_mainLook::cleanup()
{
    delete m_main;
    m_main = nullptr;
    delete m_clock;
}

void tst_mainLook::ribbonIconsComeFromTheTheme()
{
    TQMMain *w = m_main->start();
    const std::pair<const char *, const char *> expected[] = {
        {"mnuFileNew", "document-new"},         {"mnuFileOpen", "document-open"},
        {"btnCStart", "media-playback-start"},  {"btnCStop", "media-playback-stop"},
        {"btnRCustomerInfo", "x-office-address-book"}, {"btnRCompanyInfo", "user-info"},
        {"btnHHelp", "help-browser"}};
    for (const auto &[action, icon] : expected) {
        const QIcon i = w->findChild<QAction *>(QLatin1String(action))->icon();
        QVERIFY2(!i.isNull(), action);   // the fallback theme has every one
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
        SqlConnection conn;
        QVERIFY(conn.open(path, false));
        sqlExec(conn.database(), QStringLiteral("insert into dbQmProjects (iCode, sProjectName, bHide, bPayable, bPaidup, iCodeA) "
                                                "values (1, ?, 0, 0, 0, 0)"), {name});
        sqlExec(conn.database(), QStringLiteral("insert into dbQmTasks (iCode, iLinkToProjectCode, sTaskName, bHide, bTrackOnly, "
                                                "bPayable, bPaidup) values (11, 1, ?, 0, 0, 0, 0)"), {name});
    }
    TQMMain *w = m_main->start();
    auto *periods = w->findChild<QWidget *>(QStringLiteral("dgPeriod"));
    auto *projects = w->findChild<QWidget *>(QStringLiteral("pnlLeft"));
    QVERIFY(periods && projects);
    const int windowWidth = w->width(), periodsWidth = periods->width(), projectsWidth = projects->width();
    w->OpenDatabase(path);
    QCoreApplication::processEvents();
    auto *bar = w->findChild<ElidedLabel *>(QStringLiteral("lblL1"));
    QVERIFY(bar->text().contains(name));
    QVERIFY(bar->isElided());
    QCOMPARE(w->width(), windowWidth);
    QCOMPARE(periods->width(), periodsWidth);
    QCOMPARE(projects->width(), projectsWidth);
    auto *status = w->findChild<ElidedLabel *>(QStringLiteral("stsbrPanel2"));
    QVERIFY(status->shownText().startsWith(QStringLiteral("\\LLL")));
}

// A typical total is not clipped in the Work Time column.
void tst_mainLook::totalsFitTheirColumns()
{
    TQMMain *w = m_main->start();
    for (const char *name : {"dgProject", "dgTask"}) {
        auto *grid = w->findChild<QTableView *>(QLatin1String(name));
        QVERIFY(grid);
        const QFontMetrics fm = grid->fontMetrics();
        QVERIFY2(grid->columnWidth(1) >= fm.horizontalAdvance(QStringLiteral("123h:45m:12s")) + 8, name);
        QVERIFY2(grid->columnWidth(2) >= fm.horizontalAdvance(QStringLiteral("100")) + 8, name);
    }
}

QTEST_MAIN(tst_mainLook)
#include "tst_mainLook.moc"
