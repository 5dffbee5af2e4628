/*
 * Runs SystemReport() against a temporary home folder with its message boxes answered from a
 * queue. One test cancels and expects no file on the desktop; the other accepts and checks the
 * report's text and that ExceptionReporter has its earlier settings back.
 */
#include <QDir>
#include <QFile>
#include <QTest>

#include "platform/crash/ExceptionReporter.h"
#include "tests/support/ScriptedMessageBox.h"
#include "common/Shell32API.h"
#include "tests/support/TempHome.h"
#include "app/qmbSystemReport.h"

class tst_mainSystemReport : public QObject
{
    Q_OBJECT
private slots:
    void cancelWritesNothing();
    void okWritesDeveloperReportAndRestoresReporter();
};

void tst_mainSystemReport::cancelWritesNothing()
{
    TempHomeFixture home;
    ScriptedMessageBoxPresenter boxes;
    // Answers are queued before the call, which has finished with its box by the time it returns.
    boxes.queueAnswer(mrCancel);
    QVERIFY(!SystemReport());
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, QString("System Report"));
    QCOMPARE(boxes.last().footer, QString("Please make sure you fill in your email address"));
    QVERIFY(!QFile::exists(TShell32::DesktopUser() + "bugreport.txt"));
}

void tst_mainSystemReport::okWritesDeveloperReportAndRestoresReporter()
{
    TempHomeFixture home;
    QDir().mkpath(TShell32::DesktopUser());
    // These settings are static, so values that differ from the report's own are set first; the
    // last two checks show they come back after SystemReport() has written elsewhere.
    ExceptionReporter::setBugReportFile(home.home() + "/ordinary.txt");
    ExceptionReporter::setMailSubject("Bug Report for Quillmark");
    ScriptedMessageBoxPresenter boxes;
    boxes.queueAnswer(mrOk);
    boxes.queueAnswer(mrOk);
    QVERIFY(SystemReport());
    const QString file = TShell32::DesktopUser() + "bugreport.txt";
    QFile report(file);
    QVERIFY(report.open(QIODevice::ReadOnly));
    QVERIFY(report.readAll().contains("Developer Report for Quillmark "));
    QVERIFY(boxes.last().text.contains("bugreport.txt"));
    QCOMPARE(ExceptionReporter::bugReportFile(), home.home() + "/ordinary.txt");
    QCOMPARE(ExceptionReporter::mailSubject(), QString("Bug Report for Quillmark"));
}

QTEST_MAIN(tst_mainSystemReport)
#include "tst_mainSystemReport.moc"
