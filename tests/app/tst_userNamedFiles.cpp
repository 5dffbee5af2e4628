// Every place that opens a file the user names, given a FIFO that no one writes to: it returns at
// once and says why, instead of waiting for a writer that never comes.
#include "app/billing/qmbFileExport.h"
#include "app/data/QmDataMessages.h"
#include "app/data/QmDatabase.h"
#include "app/data/QmReportQueries.h"
#include "app/dialogs/qmbRecordText.h"
#include "app/files/ZipArchive.h"
#include "app/files/gkxFileRestore2.h"
#include "platform/desktop/FileTransfer.h"
#include "platform/files/RegularFile.h"
#include "platform/files/SideFile.h"
#include "platform/ini/IniFile.h"
#include "platform/sql/DataFileCopy.h"
#include "platform/sql/SqlConnection.h"
#include "tests/support/TestStartFiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Stands in for the message boxes of the data code. Failures that are shown rather than returned
// end up in said, where the test can search them.
struct Recorded : QmDataMessages
{
    // In order of arrival, text and footer as one entry.
    QStringList said;
    void inform(const QString &, const QString &text, const QString &footer) override { said << text + ' ' + footer; }
    QString escaped(const QString &text) const override { return text; }
    void dataError(const SqlError &, const QString &whatFailed) override { said << whatFailed; }
};

// Runs op while a watchdog stands by: should op still be inside after a long while, it was
// waiting on the FIFO; the watchdog then plays the other end until op comes back, and says so.
bool ReturnsWithoutWaiting(const QByteArray &fifo, const std::function<void()> &op)
{
    // Guards done, which both threads use. waited is set by the watchdog alone.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::atomic<bool> waited{false};
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        // The predicate is checked before waiting too, so an op that ends before this thread gets
        // here is not missed. An op back within 30 seconds leaves waited false.
        if (finished.wait_for(lock, std::chrono::seconds(30), [&] { return done; }))
            return;
        // The result is settled as a failure from here on. The loop below only frees op, so that
        // the test fails instead of hanging.
        waited = true;
        while (!done) {
            // The mutex is free while the FIFO is used, so the other thread can set done
            // meanwhile.
            lock.unlock();
            // A writer for a reader held in open() or read(), a reader for a writer held in open().
            const int w = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            // Without a reader a non-blocking open for writing fails at once and w is negative.
            // With one, the reader gets zeros and then, at the close, the end of the file.
            if (w >= 0) {
                static const char zeros[4096] = {};
                (void)!::write(w, zeros, sizeof zeros);
                ::close(w);
            }
            // A non-blocking open for reading succeeds even with no writer, and its presence lets
            // a blocked open for writing go on.
            const int r = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
            if (r >= 0)
                ::close(r);
            // The wait and the loop's test of done both need the mutex. The round repeats every 50
            // ms because op may open the FIFO more than once.
            lock.lock();
            finished.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; });
        }
    });
    // Runs on the calling thread, so only the watchdog is a second thread.
    op();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_all();
    // The watchdog uses this function's locals by reference, so it must have ended before they go.
    watchdog.join();
    return !waited;
}

} // namespace

class tst_userNamedFiles : public QObject
{
    Q_OBJECT
private slots:
    void fifoIsRefusedAtOnce_data();
    void fifoIsRefusedAtOnce();
};

void tst_userNamedFiles::fifoIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("place");
    // Each name picks a branch in the test. A name without a branch would leave refused false and
    // fail.
    for (const char *place : {"open", "save as", "backup source", "restore source", "restore target",
                              "restore target's kind", "text file", "settings file", "export target",
                              "written file", "finder's copy"})
        QTest::newRow(place) << QString::fromLatin1(place);
}

// Each row makes a new FIFO, uses it in one way under the watchdog and gathers two things: whether
// it was refused and what was said.
void tst_userNamedFiles::fifoIsRefusedAtOnce()
{
    QFETCH(QString, place);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(place == "restore target" ? "data.qmz" : "chosen");
    const QByteArray fifoBytes = QFile::encodeName(fifo);
    QVERIFY(::mkfifo(fifoBytes.constData(), 0600) == 0);
    const QString notRegular = RegularFile::notRegularText();

    Recorded recorded;
    QmDataMessages *previous = setDataMessages(&recorded);
    QmDatabase db;
    const QString dataFile = dir.filePath("open.qmz");
    // In these two rows the FIFO is the target, so a real database has to be open as the source.
    // It is opened before the watchdog starts.
    if (place == "save as" || place == "export target") {
        QVERIFY(CopyTemplate(QStringLiteral("qmz.qmd"), dataFile));
        QCOMPARE(db.openDatabase(dataFile), QmDatabase::OpenResult::Opened);
    }

    QString said;   // what the user is told
    bool refused = false;
    const bool returned = ReturnsWithoutWaiting(fifoBytes, [&] {
        // Nothing is put in said here: the words come through recorded, as they do for "save as".
        if (place == "open") {
            refused = db.openDatabase(fifo) == QmDatabase::OpenResult::Failed;
        } else if (place == "save as") {
            refused = db.saveAs(fifo) == QmDatabase::SaveAsResult::CopyFailed;
        } else if (place == "backup source") {
            // Both the read lock and the zip writer have to refuse the FIFO. Their texts are
            // joined, so the reason may come from either.
            DataFileReadLock lock(fifo);
            const ZipWriter::Result result = ZipWriter::writeSingleFile(dir.filePath("b.zip"), fifo, "chosen");
            refused = !lock.isLocked() && result.status != ZipWriter::Status::Ok;
            said = lock.error() + ' ' + result.error;
        } else if (place == "restore source") {
            ZipReader reader;
            refused = !reader.open(fifo);
            said = reader.errorText();
        } else if (place == "restore target") {
            refused = !PrepareReplace(fifo, &said);
        } else if (place == "restore target's kind") {
            refused = SqlConnection::fileKind(fifo) == SqlConnection::FileKind::Other;
            said = notRegular;   // the restore's words are in the row above
        } else if (place == "text file") {
            const TDecodedText read = ReadRecordTextFile(fifo);
            refused = !read.ok;
            said = read.error;
        } else if (place == "settings file") {
            // Setting a value succeeds; the refusal is expected from save(), the step that writes.
            IniFile ini(fifo);
            QVERIFY(ini.writeString("Section", "Key", "value"));
            refused = !ini.save();
            said = ini.errorString();
        } else if (place == "export target") {
            refused = !ExportTableToCsv(db.database(), ExportTableName(TExportTable::Projects), fifo, &said);
        } else if (place == "written file") {
            SideFileDevice file(fifo);
            refused = !file.open(QIODevice::WriteOnly);
            said = file.errorString();
        } else if (place == "finder's copy") {
            // Here the FIFO is the source, and the target is a name not yet in use.
            const FileTransfer::Outcome outcome = FileTransfer::copyFile(fifo, dir.filePath("copy"), false);
            refused = !outcome.ok();
            said = outcome.error;
        }
    });
    said += recorded.said.join(' ');
    // Done before the checks, because a failing QVERIFY leaves the function at once and recorded
    // is a local.
    setDataMessages(previous);
    QVERIFY2(returned, "it waited on the FIFO");
    QVERIFY(refused);
    // The second wording is accepted for places that do not use RegularFile's own text.
    QVERIFY2(said.contains(notRegular) || said.contains("not a regular file"), qPrintable(said));
    // The FIFO stays what it was.
    struct stat st;
    // lstat looks at the name without opening it, so it cannot wait. It fails if the FIFO was
    // removed, and S_ISFIFO is false if a plain file took its place.
    QVERIFY(::lstat(fifoBytes.constData(), &st) == 0 && S_ISFIFO(st.st_mode));
}

QTEST_MAIN(tst_userNamedFiles)
#include "tst_userNamedFiles.moc"
