/*
 * Takes the Finder command from the click to the opened file, with real widgets and a real search
 * of a temporary folder. The steps inside the finder run from a timer callback queued before the
 * command is triggered, as the test itself waits in trigger() until the finder closes. The checks
 * on the window come after that.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "app/data/QmDatabase.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestStartFiles.h"
#include "app/files/dqFileFind.h"
#include "app/qmbMain.h"

// The main window's Finder command: the finder opens a found data file in the main window.
class tst_mainFinder : public QObject
{
    Q_OBJECT
private slots:
    void openFoundDataFile();
};

void tst_mainFinder::openFoundDataFile()
{
    MainWindowFixture env;
    const QString file = env.dir.filePath("Found.QMZ");
    QVERIFY(CopyEmptyDataFile(file));

    TQMMain &window = *env.start();
    QVERIFY(!window.conn().isConnected());

    // Stays false if no visible finder turns up, so the test fails rather than passing without a
    // search.
    bool searched = false;
    QTimer::singleShot(0, [&] {
        TdmqFileFind *finder = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TdmqFileFind *>(w); f && f->isVisible())
                finder = f;
        if (!finder)
            return;
        finder->edtPath->setEditText(env.dir.path());
        finder->btnSearch->click();
        QElapsedTimer wait;
        wait.start();
        // Events are processed here so the search can go on; the ten-second limit keeps a stuck
        // search from hanging the test.
        while (finder->isSearching() && wait.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        searched = finder->results()->rowCount() == 1;
        finder->grMain->selectRow(0);
        finder->btnOpen->click();
        // Closes the finder so that trigger() returns.
        finder->btnCancel->click();
    });
    window.findChild<QAction *>("btnFinder")->trigger();
    QVERIFY(searched);
    QVERIFY(window.conn().isConnected());
    QCOMPARE(window.conn().databasePath(), file);
}

QTEST_MAIN(tst_mainFinder)
#include "tst_mainFinder.moc"
