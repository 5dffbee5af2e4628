// The main window's Backup and Restore commands: the dialogs run on the window's connection and
// the window shows the data file again afterwards.
#include "app/qmbMainFile.h"
#include "app/files/gkxFileBackup2.h"
#include "app/files/gkxFileRestore2.h"
#include "app/qmbMain.h"
#include "platform/widgets/RecentEntriesEdit.h"
#include "tests/support/DataFileFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/WhenModal.h"
#include "tests/support/TestStartFiles.h"
#include "common/ProductFolders.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

class tst_mainBackup : public QObject
{
    Q_OBJECT
private slots:
    void backupThenRestoreShowsTheFileAgain();
};

// Backs up a file with one project, adds a second one, then restores the archive. The project
// list's row count tells which content the window shows: 1 after the backup, 2 after the addition,
// 1 again after the restore.
void tst_mainBackup::backupThenRestoreShowsTheFileAgain()
{
    MainWindowFixture env;
    // The archive's name carries the date, so the clock is fixed: 2 March 2026 gives
    // main03-02-2026.zip.
    FakeClockGuard clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    const QString file = QDir(DataFilesFolder()).filePath("main.qmz");
    QVERIFY(CopyEmptyDataFile(file));
    ExecOnDataFile(file, "insert into dbQmProjects (iCode, sProjectName) values (1, 'Alpha')");

    TQMMain &w = *env.start();
    w.files().OpenDatabase(file);
    auto *projects = w.findChild<QTableView *>("dgProject");
    QCOMPARE(projects->model()->rowCount(), 1);

    // Set up before the command is triggered, because trigger() does not return until the modal
    // dialog has closed.
    whenModal<TgkxFileBackup2A>([&](TgkxFileBackup2A *d) {
        d->edtFilename->setText(env.dir.path());
        d->btnBackup->click();
    });
    w.findChild<QAction *>("btnDBackup")->trigger();
    const QString archive = env.dir.filePath("main03-02-2026.zip");
    QVERIFY(QFileInfo::exists(archive));
    QCOMPARE(projects->model()->rowCount(), 1);   // the closed file's lists are shown again
    QVERIFY(w.findChild<QAction *>("btnDBackup")->isEnabled());

    // Written past the window, which therefore has to open the file again to show the second
    // project.
    ExecOnDataFile(file, "insert into dbQmProjects (iCode, sProjectName) values (2, 'Later')");
    w.files().OpenDatabase(file);
    QCOMPARE(projects->model()->rowCount(), 2);
    // Queued ahead because the question comes up while the restore runs inside trigger().
    env.boxes.queueAnswer(6);   // replace main.qmz
    whenModal<TqmFileRestore2>([&](TqmFileRestore2 *d) {
        // The restore dialog must already offer the archive just made; the test types no name.
        QCOMPARE(d->edtFilename->text(), archive);
        d->btnRestore->click();
    });
    w.findChild<QAction *>("btnDRestore")->trigger();
    QCOMPARE(env.boxes.last().text, QString("File is Restored"));
    QCOMPARE(projects->model()->rowCount(), 1);   // the restored file, without 'Later'
}

QTEST_MAIN(tst_mainBackup)
#include "tst_mainBackup.moc"
