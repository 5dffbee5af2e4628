/*
 * These tests cover the period dialog from its number helpers to the row it stores.
 * PeriodAmountText and ParseMoney are tested alone with data rows; the other tests build a
 * fixture, usually put periods in with addPeriod, open the dialog, work its editors, clocks or
 * clipboard and read dbQmPeriods back. Where "now" matters, the fake clock has to be set before
 * the dialog is built, because a new period takes its start from it. Amount and duration are
 * checked after Recompute or right after opening, and stored times go through fromOleDate to be
 * compared.
 */
#include "tests/app/dialogs/DialogFixture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TimeZoneGuard.h"
#include "app/controls/brindleclock.h"
#include "app/dialogs/qmbEditPeriod.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <limits>

// Qt Test runs a slot once for each row of its _data partner, and each run makes a fixture of its
// own, so periods do not carry over. The clipboard and the default locale belong to the whole
// process and do carry over.
class tst_qmbEditPeriod : public QObject
{
    Q_OBJECT
private slots:
    void amountText_data();
    void amountText();
    void money_data();
    void money();
    void newPeriodStartsRunningAndStoresWithoutChecks();
    void overlapRefusal_data();
    void overlapRefusal();
    void zeroLengthIsRefused();
    void refusedLengthShowsWhatIsBilled_data();
    void refusedLengthShowsWhatIsBilled();
    void typedRateRoundsToFourDecimals();
    void cancelOfNewPeriodReturnsNone();
    void entryRoutineReturnsNoneOnEsc();
    void failedSaveKeepsDialogOpen();
    void storedDateOutsideRangeIsKept();
    void storeUpdatesTotalsOfItsTaskAndProject();
    void clockClickKeepsDateAndDropsSeconds();
    void copyPasteRoundTripUnderGermanLocale();
    void pasteButtonFollowsClipboard_data();
    void pasteButtonFollowsClipboard();
    void readOnlyFileDisablesOk();
    void timesSetThroughAccessibilityReachTheClocks();
    void clockMovedByKeysIsStored_data();
    void clockMovedByKeysIsStored();
    void screenshotWithClocks();
    void daylightSavingNights_data();
    void daylightSavingNights();
    void pastedTexts_data();
    void pastedTexts();
    void unstorableRateIsRefusedAtOk();
    void shownTimesAreStored_data();
    void shownTimesAreStored();
    void nowHoldsWholeSeconds();
};

namespace {
// The odd seconds matter: several tests tell a time that kept its 9 seconds from one that was cut
// to the minute.
const QDateTime t0 = WallClock(QDate(2021, 3, 5), QTime(14, 7, 9));

// Writes a period straight into the table, under project 1 and task 1, payable, unpaid and at
// 25.00 an hour. An invalid end becomes null, which marks a running period. The counter is not
// touched, so a test that also stores a new period has to pick codes away from the ones the
// counter gives out, which start at 1.
qint64 addPeriod(DialogFixture &f, qint64 code, const QDateTime &begin, const QDateTime &end)
{
    f.exec("insert into dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime, "
           "bTrack, bPayable, bPaidup, fBilling, sDescription) values (?, 1, 1, ?, ?, 0, 1, 0, 25.0, ' ')",
           {code, toOleDate(begin), end.isValid() ? QVariant(toOleDate(end)) : QVariant(QMetaType(QMetaType::Double))});
    return code;
}

// Types text into a date editor as the user would, replacing what it shows.
void typeInto(QDateTimeEdit *editor, const QString &text)
{
    // The date editor keeps its text in an inner line edit. Setting that text replaces all of it
    // in one step, without focus or key events.
    auto *line = editor->findChild<QLineEdit *>();
    // A failing check here leaves only this helper. The calling test is marked as failed but runs
    // on.
    QVERIFY(line);
    line->setText(text);
    // The text has to come back unchanged, so callers must pass it in the editor's display format,
    // for example "12/01/2026 09:00:00 AM".
    QCOMPARE(editor->text(), text);
}

// The clock's "now" carries milliseconds, as the real one does.
const QDateTime nowWithMs = WallClock(QDate(2026, 12, 1), QTime(10, 20, 30, 637));
} // namespace

// Rates are in ten-thousandths, so 250000 is 25.00 an hour, and durations are in milliseconds. The
// first row is 25.00 times 80/60, or 33.333, shown as 33.33.
void tst_qmbEditPeriod::amountText_data()
{
    QTest::addColumn<qint64>("rateUnits");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("expected");
    // What the invoice bills: rounded half away from zero to cents, always two decimals.
    QTest::newRow("80 min at 25.00") << qint64(250000) << qint64(80 * 60000) << "33.33";
    QTest::newRow("whole with two decimals") << qint64(300000) << qint64(120 * 60000) << "60.00";
    QTest::newRow("1 h at 25.00") << qint64(250000) << qint64(60 * 60000) << "25.00";
    QTest::newRow("one decimal filled up") << qint64(250000) << qint64(30 * 60000) << "12.50";
    QTest::newRow("four decimals rounded to two") << qint64(12345678) << qint64(60 * 60000) << "1234.57";
    // 248.58 times 5/3600 is 0.34525, which is just above the half cent and gives 0.35.
    QTest::newRow("5 s at 248.58: a half cent up") << qint64(2485800) << qint64(5000) << "0.35";
    QTest::newRow("30 min at 33.33: a half cent up") << qint64(333300) << qint64(30 * 60000) << "16.67";
    QTest::newRow("negative duration") << qint64(600000) << qint64(-30 * 60000) << "-30.00";
    // Half of 33.33 is 16.665. The sign must not change the size of the result, so the negative
    // case gives -16.67 and not -16.66.
    QTest::newRow("negative half cent away from zero") << qint64(333300) << qint64(-30 * 60000) << "-16.67";
    QTest::newRow("zero rate") << qint64(0) << qint64(90 * 60000) << "0.00";
    // Exact: doubles gave 4611.08 and 49.99 here.
    QTest::newRow("248.58 for 66,779 s") << qint64(2485800) << qint64(66779000) << "4611.09";
    // Half of 99.9999 is 49.99995, so rounding to cents carries into the whole number.
    QTest::newRow("99.9999 for 30 min") << qint64(999999) << qint64(1800000) << "50.00";
    // The largest 64-bit rate times 24 hours cannot be held as money. The text is then empty
    // instead of showing a wrapped number.
    QTest::newRow("too large for money") << std::numeric_limits<qint64>::max() << qint64(86400000) << "";
}

void tst_qmbEditPeriod::amountText()
{
    QFETCH(qint64, rateUnits);
    QFETCH(qint64, ms);
    QFETCH(QString, expected);
    QCOMPARE(PeriodAmountText(Currency::fromUnits(rateUnits), ms), expected);
}

// The units are ten-thousandths again. The shown text has at least two decimals and up to four
// where they are needed. In refused rows the units and the text are fillers that money() does not
// look at.
void tst_qmbEditPeriod::money_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("shown");
    QTest::newRow("two decimals") << "25.00" << true << qint64(250000) << "25.00";
    QTest::newRow("four decimals kept") << "12.3456" << true << qint64(123456) << "12.3456";
    QTest::newRow("whole") << "50" << true << qint64(500000) << "50.00";
    QTest::newRow("leading dot") << ".5" << true << qint64(5000) << "0.50";
    // A comma is refused outright; it is read neither as a decimal sign nor as a separator of
    // thousands.
    QTest::newRow("comma refused") << "25,00" << false << qint64(0) << "";
    // 1.23456 is 12345.6 units and rounds to 12346.
    QTest::newRow("five decimals round") << "1.23456" << true << qint64(12346) << "1.2346";
    QTest::newRow("typed past four decimals") << "12.3456789" << true << qint64(123457) << "12.3457";
    // This is -0.5 units. Halves go away from zero on both sides, so it becomes -1 and not 0.
    QTest::newRow("half below zero rounds away") << "-0.00005" << true << qint64(-1) << "-0.0001";
    // 9999.5 units round to 10000, so the carry runs through all four decimals and the text drops
    // back to two.
    QTest::newRow("rounding reaches the whole") << "0.99995" << true << qint64(10000) << "1.00";
    QTest::newRow("empty refused") << "" << false << qint64(0) << "";
    // Eighteen significant digits are more than a double can carry, and the rate is read from the
    // file as a double. The next row, with fourteen digits, still fits.
    QTest::newRow("more than the file keeps exactly") << "99999999999999.9999" << false << qint64(0) << "";
    QTest::newRow("large but exact") << "9999999999.9999" << true << qint64(99999999999999) << "9999999999.9999";
}

void tst_qmbEditPeriod::money()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, units);
    QFETCH(QString, shown);
    Currency c;
    QCOMPARE(ParseMoney(text, c), ok);
    // Accepted text goes to units and back to text, so both directions have to agree on the same
    // value.
    if (ok) {
        QCOMPARE(c.units(), units);
        QCOMPARE(MoneyText(c), shown);
    }
}

void tst_qmbEditPeriod::newPeriodStartsRunningAndStoresWithoutChecks()
{
    DialogFixture f;
    FakeClockGuard clock(t0);
    // Three finished periods around now would refuse an end; a running period is not checked.
    for (int i = 1; i <= 3; ++i)
        addPeriod(f, 100 + i, t0.addSecs(-3600), t0.addSecs(3600));
    // The rate here is 50.00, and the two numbers after it are the project and the task, as the
    // stored row shows below. The code 0 asks for a new period.
    TqmsEditPeriod dlg(f.context(), Currency::fromUnits(500000), 4, 9, 0, false, true, false);
    dlg.show();
    QCOMPARE(child<QDateTimeEdit>(&dlg, "dtBeginTime")->dateTime(), t0);
    QVERIFY(!child<QCheckBox>(&dlg, "gbEndTime")->isChecked());
    QVERIFY(!child<QDateTimeEdit>(&dlg, "dtEndTime")->isEnabled());
    // Without an end there is no length to show, hence the label. It does not stop OK from storing
    // the running period.
    QCOMPARE(child<QLabel>(&dlg, "lblInfo")->text(), QString("Invalid Time"));
    QVERIFY(child<QLabel>(&dlg, "lblInfo")->isVisible());
    QCOMPARE(child<QLineEdit>(&dlg, "edtBilling")->text(), QString("50.00"));

    dlg.btnOKClick();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // The first number the counter gives is 1, which is why the periods above use 101 to 103.
    // Storing moves the counter on to 2.
    QCOMPARE(dlg.periodCode(), qint64(1));
    QSqlQuery q = sqlExec(f.db(), "select iLinkToProjectCode, iLinkToTaskCode, dtEndTime, fBilling, "
                                  "bPayable, bPaidup, sDescription, dtBeginTime from dbQmPeriods where iCode = 1");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), qint64(4));
    QCOMPARE(q.value(1).toLongLong(), qint64(9));
    // A running period is stored with a null end, not with a zero or the current time.
    QVERIFY(q.value(2).isNull());
    QCOMPARE(q.value(3).toDouble(), 50.0);
    QCOMPARE(q.value(4).toInt(), 1);
    QCOMPARE(q.value(5).toInt(), 0);
    // A description left empty is stored as a single blank.
    QCOMPARE(q.value(6).toString(), QString(" "));
    QCOMPARE(fromOleDate(q.value(7).toDouble()), t0);
    QCOMPARE(f.counter("Period"), qint64(2));
}

// The limit is on how many finished periods the new end falls into: two are accepted and a third
// makes OK refuse.
void tst_qmbEditPeriod::overlapRefusal_data()
{
    QTest::addColumn<int>("around");
    QTest::addColumn<bool>("refused");
    QTest::newRow("inside two") << 2 << false;
    QTest::newRow("inside three") << 3 << true;
}

void tst_qmbEditPeriod::overlapRefusal()
{
    QFETCH(int, around);
    QFETCH(bool, refused);
    DialogFixture f;
    FakeClockGuard clock(t0);
    // Each of these runs from two hours before now to two hours after it, so an end at t0 lies
    // inside every one.
    for (int i = 1; i <= around; ++i)
        addPeriod(f, 100 + i, t0.addSecs(-7200), t0.addSecs(7200));
    // In the row with two surrounding periods this one would be the third if running periods
    // counted, and the period would be refused.
    addPeriod(f, 200, t0.addSecs(-7200), QDateTime());   // running periods never match
    TqmsEditPeriod dlg(f.context(), Currency::fromUnits(500000), 1, 1, 0, false, true, false);
    dlg.show();
    // Ticking the group sets the end to the clock's now, t0. The start is then moved ten minutes
    // back so that the length is valid and only the overlap can refuse it.
    child<QCheckBox>(&dlg, "gbEndTime")->click();
    child<QDateTimeEdit>(&dlg, "dtBeginTime")->setDateTime(t0.addSecs(-600));
    dlg.btnOKClick();
    if (refused) {
        QCOMPARE(f.services.balloons, QStringList{"Finish time is a part of another period"});
        QCOMPARE(f.services.anchors, QStringList{"dtEndTime"});
        QVERIFY(dlg.isVisible());
        // The rows put in above are the surrounding periods plus the running one. A refused period
        // adds nothing and an accepted one makes it one more.
        QCOMPARE(f.value("select count(*) from dbQmPeriods").toInt(), around + 1);
    } else {
        QVERIFY(f.services.balloons.isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(f.value("select count(*) from dbQmPeriods").toInt(), around + 2);
    }
}

// An end equal to the start is refused with the same balloon as a negative length, the dialog
// stays open and the stored end keeps its old value.
void tst_qmbEditPeriod::zeroLengthIsRefused()
{
    DialogFixture f;
    FakeClockGuard clock(t0);
    const qint64 code = addPeriod(f, 5, t0, t0.addSecs(3600));
    TqmsEditPeriod dlg(f.context(), Currency(), 1, 1, code, false, false, false);
    dlg.show();
    child<QDateTimeEdit>(&dlg, "dtEndTime")->setDateTime(t0);
    dlg.btnOKClick();
    QCOMPARE(f.services.balloons,
             QStringList{"Please check time periods. You cannot enter negative time periods"});
    QVERIFY(dlg.isVisible());
    QCOMPARE(fromOleDate(f.value("select dtEndTime from dbQmPeriods where iCode = 5").toDouble()),
             t0.addSecs(3600));
}

// A refused length shows beside its amount: the duration is the one the amount is computed from.
void tst_qmbEditPeriod::refusedLengthShowsWhatIsBilled_data()
{
    // The end is given in seconds from the start, so 0 and -3600 are both refused lengths. An hour
    // backwards at 25.00 has to read -1:00:00 and -25.00.
    QTest::addColumn<int>("endSeconds");   // from the start
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("amount");
    QTest::newRow("start = end") << 0 << "0:00:00" << "0.00";
    QTest::newRow("end an hour before") << -3600 << "-1:00:00" << "-25.00";
}

void tst_qmbEditPeriod::refusedLengthShowsWhatIsBilled()
{
    QFETCH(int, endSeconds);
    QFETCH(QString, duration);
    QFETCH(QString, amount);
    DialogFixture f;
    FakeClockGuard clock(t0);
    const qint64 code = addPeriod(f, 5, t0, t0.addSecs(42054));   // 11:40:54
    TqmsEditPeriod dlg(f.context(), Currency(), 1, 1, code, false, false, false);
    dlg.show();
    // Checked first so that a duration left over from opening the dialog could not pass for the
    // new one.
    QCOMPARE(child<QLineEdit>(&dlg, "edtDuration")->text(), QString("11:40:54"));
    child<QDateTimeEdit>(&dlg, "dtEndTime")->setDateTime(t0.addSecs(endSeconds));
    // Brings the label, duration and amount up to date at once, so the checks below need no
    // waiting.
    dlg.Recompute();
    QCOMPARE(child<QLabel>(&dlg, "lblInfo")->text(), QString("Invalid Time"));
    QCOMPARE(child<QLineEdit>(&dlg, "edtDuration")->text(), duration);
    QCOMPARE(child<QLineEdit>(&dlg, "text")->text(), amount);
}

// A rate typed with more decimals than are kept is rounded, not cut, and the box shows what is stored.
void tst_qmbEditPeriod::typedRateRoundsToFourDecimals()
{
    DialogFixture f;
    FakeClockGuard clock(t0);
    const qint64 code = addPeriod(f, 5, t0, t0.addSecs(3600));
    TqmsEditPeriod dlg(f.context(), Currency(), 1, 1, code, false, false, false);
    dlg.show();
    // Focus changes reach the widgets only in an active window, and this test depends on the rate
    // box losing the focus.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    auto *billing = child<QLineEdit>(&dlg, "edtBilling");
    billing->setFocus();
    billing->selectAll();
    QTest::keyClicks(billing, "12.3456789");
    // Leaving the box ends the editing, and that is when 12.3456789 is rounded and written back as
    // 12.3457. OK then stores the value that is shown.
    child<QPushButton>(&dlg, "btnCopy")->setFocus();
    QCOMPARE(billing->text(), QString("12.3457"));
    dlg.btnOKClick();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(f.value("select fBilling from dbQmPeriods where iCode = 5").toDouble(), 12.3457);
}

// Cancel returns 0 for a new period, while cancelling the edit of a stored one returns the code it
// was opened with, here 42.
void tst_qmbEditPeriod::cancelOfNewPeriodReturnsNone()
{
    DialogFixture f;
    addPeriod(f, 42, t0.addDays(-1), t0.addDays(-1).addSecs(60));
    TqmsEditPeriod dlg(f.context(), Currency(), 1, 1, 0, false, true, false);
    dlg.show();
    dlg.btnCancelClick();
    QCOMPARE(dlg.periodCode(), qint64(0));
    QCOMPARE(f.value("select count(*) from dbQmPeriods").toInt(), 1);
    // Still 1, because a period takes its number when it is stored and not when the dialog opens.
    // The customer dialog differs: it numbers a new record at once.
    QCOMPARE(f.counter("Period"), qint64(1));

    TqmsEditPeriod edit(f.context(), Currency(), 1, 1, 42, false, false, false);
    edit.show();
    edit.btnCancelClick();
    QCOMPARE(edit.periodCode(), qint64(42));
}

void tst_qmbEditPeriod::entryRoutineReturnsNoneOnEsc()
{
    DialogFixture f;
    // EditPeriod runs a modal dialog and returns only when it is closed, so the Escape key has to
    // be queued before the call.
    QTimer::singleShot(0, [] {
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
    });
    QCOMPARE(EditPeriod(f.context(), Currency(), 1, 1, 0, false, true, false), qint64(0));
    QCOMPARE(f.value("select count(*) from dbQmPeriods").toInt(), 0);
}

void tst_qmbEditPeriod::failedSaveKeepsDialogOpen()
{
    DialogFixture f;
    // The trigger aborts the insert of a period with a text of its own, so the message box can be
    // shown to pass on the database's error.
    f.exec("create trigger refuse before insert on dbQmPeriods begin select raise(abort, 'disk says no'); end");
    TqmsEditPeriod dlg(f.context(), Currency(), 1, 1, 0, false, true, false);
    dlg.show();
    dlg.btnOKClick();
    QVERIFY(dlg.isVisible());
    // The code stays 0 after a failed store, so a caller cannot take the period for a saved one.
    QCOMPARE(dlg.periodCode(), qint64(0));
    QCOMPARE(f.boxes.count(), 1);
    QVERIFY(f.boxes.last().text.contains("disk says no"));
    QCOMPARE(f.boxes.last().dlgType, mtError);
    QCOMPARE(f.counter("Period"), qint64(1));   // the numbers taken went back with the rollback
}

void tst_qmbEditPeriod::storedDateOutsideRangeIsKept()
{
    DialogFixture f;
    // A date far before the others in these tests. It has to appear unchanged in the editor and
    // come back unchanged after OK, because an editor that forced it into a later range would
    // shift the recorded work.
    const QDateTime old = WallClock(QDate(1995, 6, 1), QTime(9, 0));
    const qint64 code = addPeriod(f, 7, old, old.addSecs(5400));
    TqmsEditPeriod dlg(f.context(), Currency(), 1, 1, code, false, false, false);
    dlg.show();
    QCOMPARE(child<QDateTimeEdit>(&dlg, "dtBeginTime")->dateTime(), old);
    dlg.btnOKClick();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(fromOleDate(f.value("select dtBeginTime from dbQmPeriods where iCode = 7").toDouble()), old);
}

void tst_qmbEditPeriod::clockClickKeepsDateAndDropsSeconds()
{
    DialogFixture f;
    const qint64 code = addPeriod(f, 8, t0, t0.addSecs(3600));
    TqmsEditPeriod dlg(f.context(), Currency(), 1, 1, code, false, false, false);
    dlg.resize(700, 560);
    dlg.show();
    // The point to click is worked out from the clock's layout, so the window has to be on screen
    // with its real size first.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto *clock = child<TuqClock>(&dlg, "clock1");
    const TClockLayout l = clock->currentLayout();
    // Left click straight below the centre: six o'clock in the afternoon half.
    QTest::mouseClick(clock, Qt::LeftButton, {}, l.Center + QPoint(0, l.Radius / 2));
    // The click picks only the hour: 14:07:09 becomes 18:07:00. The date and the minute stay, and
    // the seconds go.
    QCOMPARE(child<QDateTimeEdit>(&dlg, "dtBeginTime")->dateTime(),
             WallClock(t0.date(), QTime(18, 7)));
}

void tst_qmbEditPeriod::storeUpdatesTotalsOfItsTaskAndProject()
{
    DialogFixture f;
    f.exec("insert into dbQmProjects (iCode, sProjectName) values (1, 'Alpha')");
    f.exec("insert into dbQmTasks (iCode, iLinkToProjectCode, sTaskName) values (1, 1, 'Build')");
    const qint64 code = addPeriod(f, 7, t0, t0.addSecs(5400));
    // The dialog never opens this second period, so the totals have to be summed from the table.
    // 5400 s and 1800 s make 7200 s, while the edited period alone would give only 5,400,000 ms
    // below.
    addPeriod(f, 8, t0.addDays(1), t0.addDays(1).addSecs(1800));
    TqmsEditPeriod dlg(f.context(), Currency(), 1, 1, code, false, false, false);
    dlg.show();
    dlg.btnOKClick();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // Both periods count, in the same transaction as the edit: two hours.
    for (const char *table : {"dbQmTasks", "dbQmProjects"})
        QCOMPARE(qRound64(f.value(QString("select dtWorkTime from %1 where iCode = 1").arg(table)).toDouble()
                          * 86400000),
                 qint64(7200000));
}

void tst_qmbEditPeriod::copyPasteRoundTripUnderGermanLocale()
{
    // A default-built QLocale takes the current default, which makes it the value to set back at
    // the end.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    DialogFixture f;
    // Day 23 cannot be taken for a month, so swapping the two would show.
    const QDateTime begin = WallClock(QDate(2021, 11, 23), QTime(21, 15, 30));
    const qint64 from = addPeriod(f, 11, begin, begin.addSecs(4800));
    f.exec("update dbQmPeriods set fBilling = 1234.5 where iCode = 11");
    QString copied;
    {
        // The first dialog lives only in this block and is gone before the second one opens; the
        // text passes between them through the clipboard alone.
        TqmsEditPeriod dlg(f.context(), Currency(), 1, 1, from, false, false, false);
        dlg.show();
        dlg.btnCopyClick();
        copied = QApplication::clipboard()->text();
    }
    // The text stays the same under a German default locale: month first, AM and PM, a decimal
    // point and no separator of thousands. 1234.50 for 4800 s, or 1:20:00, is 1646.00.
    QCOMPARE(copied, QString("Time: 11/23/2021 09:15:30 PM x 11/23/2021 10:35:30 PM x 1234.50 = 1646.00 (1:20:00)"));
    const qint64 to = addPeriod(f, 12, t0, t0.addSecs(60));
    TqmsEditPeriod dlg(f.context(), Currency(), 1, 1, to, false, false, false);
    dlg.show();
    QVERIFY(child<QPushButton>(&dlg, "btnPaste")->isVisible());
    dlg.btnPasteClick();
    dlg.btnOKClick();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QSqlQuery q = sqlExec(f.db(), "select dtBeginTime, dtEndTime, fBilling from dbQmPeriods where iCode = 12");
    QVERIFY(q.next());
    // Start, end and rate all have to arrive exactly, in a row that began with other times and the
    // rate 25.00.
    QCOMPARE(fromOleDate(q.value(0).toDouble()), begin);
    QCOMPARE(fromOleDate(q.value(1).toDouble()), begin.addSecs(4800));
    QCOMPARE(q.value(2).toDouble(), 1234.5);
    // The default locale is shared by the whole process, so the tests that follow need the old one
    // back.
    QLocale::setDefault(previous);
}

void tst_qmbEditPeriod::pasteButtonFollowsClipboard_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("visible");
    QTest::newRow("period text") << "Time: 01/01/2021 ..." << true;
    QTest::newRow("lower-case prefix") << "time: x" << true;
    QTest::newRow("other text") << "Task Name:x" << false;
}

void tst_qmbEditPeriod::pasteButtonFollowsClipboard()
{
    QFETCH(QString, clipboard);
    QFETCH(bool, visible);
    DialogFixture f;
    // Set before the dialog is built, because the test looks at the button as the dialog opens.
    QApplication::clipboard()->setText(clipboard);
    TqmsEditPeriod dlg(f.context(), Currency(), 1, 1, 0, false, false, false);
    dlg.show();
    QCOMPARE(child<QPushButton>(&dlg, "btnPaste")->isVisible(), visible);
}

void tst_qmbEditPeriod::readOnlyFileDisablesOk()
{
    DialogFixture f;
    const qint64 code = addPeriod(f, 3, t0, t0.addSecs(600));
    // The period has to be stored first; afterwards the file takes no more writes.
    f.reopenReadOnly();
    TqmsEditPeriod dlg(f.context(), Currency(), 1, 1, code, false, false, false);
    dlg.show();
    QVERIFY(!child<QPushButton>(&dlg, "btnOK")->isEnabled());
    child<QPushButton>(&dlg, "btnBeginTimeNow")->click();   // usable, stores nothing
    dlg.btnCancelClick();
    QCOMPARE(dlg.periodCode(), code);
}

void tst_qmbEditPeriod::screenshotWithClocks()
{
    DialogFixture f;
    FakeClockGuard clock(t0);
    // An hour and a half ending at t0, so the start is 12:37:09. The clock works in whole minutes
    // and gives 12:37, and 1.5 hours at 25.00 are 37.50.
    const qint64 code = addPeriod(f, 9, t0.addSecs(-5400), t0);
    f.exec("update dbQmPeriods set sDescription = 'Layout review of the invoice page' where iCode = 9");
    TqmsEditPeriod dlg(f.context(), Currency::fromUnits(250000), 1, 1, code, false, false, false);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    for (const char *name : {"clock1", "clock2"}) {
        auto *c = child<TuqClock>(&dlg, name);
        QVERIFY(c->isVisible());
        // A lower limit for the dial, so that a change of layout cannot squeeze the clocks until
        // they are unreadable.
        QVERIFY2(c->currentLayout().Radius >= 40, name);
    }
    QCOMPARE(child<TuqClock>(&dlg, "clock1")->Time(), QTime(12, 37));
    QCOMPARE(child<QLineEdit>(&dlg, "text")->text(), QString("37.50"));
    // An empty path means that no picture is wanted, and the checks above then make up the whole
    // test.
    const QString shot = ScreenshotPath("period.png");
    if (!shot.isEmpty())
        QVERIFY(dlg.grab().save(shot));
}

// Durations are the plain difference of the times shown, whatever the zone does in between. From
// 1:00 to 4:00 on the New York spring night only two hours pass, but the dialog has to show and
// bill three.
void tst_qmbEditPeriod::daylightSavingNights_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("begin");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("amount");   // at 25.00 an hour
    const QDate nySpring(2024, 3, 10), nyAutumn(2024, 11, 3), beSpring(2024, 3, 31), beAutumn(2024, 10, 27);
    QTest::newRow("New York, across the gap") << QByteArray("America/New_York") << WallClock(nySpring, QTime(1, 0))
                                              << WallClock(nySpring, QTime(4, 0)) << "3:00:00" << "75.00";
    // 2:30 does not exist on local clocks that night. It must be neither moved nor rejected, so
    // the 15 minutes bill as 6.25.
    QTest::newRow("New York, begins in the gap") << QByteArray("America/New_York") << WallClock(nySpring, QTime(2, 30))
                                                 << WallClock(nySpring, QTime(2, 45)) << "0:15:00" << "6.25";
    // 1:30 comes twice that night. The time shown does not say which one is meant, so the length
    // is the single hour between 0:30 and 1:30.
    QTest::newRow("New York, the hour twice") << QByteArray("America/New_York") << WallClock(nyAutumn, QTime(0, 30))
                                              << WallClock(nyAutumn, QTime(1, 30)) << "1:00:00" << "25.00";
    QTest::newRow("Berlin, ends in the gap") << QByteArray("Europe/Berlin") << WallClock(beSpring, QTime(1, 15))
                                             << WallClock(beSpring, QTime(2, 30)) << "1:15:00" << "31.25";
    QTest::newRow("Berlin, the hour twice") << QByteArray("Europe/Berlin") << WallClock(beAutumn, QTime(2, 10))
                                            << WallClock(beAutumn, QTime(2, 50)) << "0:40:00" << "16.67";
}

void tst_qmbEditPeriod::daylightSavingNights()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, begin);
    QFETCH(QDateTime, end);
    QFETCH(QString, duration);
    QFETCH(QString, amount);
    // In force before the fixture and the dialog are made, so that both work in the zone under
    // test. The row's times were built before the switch and have to mean the same in any zone.
    TimeZoneGuard tz(zone.constData());
    DialogFixture f;
    const qint64 code = addPeriod(f, 30, begin, end);
    // Read before the dialog opens, as the reference for the values it writes on OK.
    const double storedBegin = f.value("select dtBeginTime from dbQmPeriods where iCode = 30").toDouble();
    const double storedEnd = f.value("select dtEndTime from dbQmPeriods where iCode = 30").toDouble();
    TqmsEditPeriod dlg(f.context(), Currency(), 1, 1, code, false, false, false);
    dlg.show();
    auto *from = child<QDateTimeEdit>(&dlg, "dtBeginTime");
    auto *to = child<QDateTimeEdit>(&dlg, "dtEndTime");
    // Date and time are compared apart, as the user reads them. Comparing two QDateTime values
    // would compare instants.
    QCOMPARE(from->date(), begin.date());
    QCOMPARE(from->time(), begin.time());
    QCOMPARE(to->date(), end.date());
    QCOMPARE(to->time(), end.time());
    QCOMPARE(from->text(), begin.toString("MM/dd/yyyy hh:mm:ss AP"));
    QCOMPARE(child<QLineEdit>(&dlg, "edtDuration")->text(), duration);
    QCOMPARE(child<QLineEdit>(&dlg, "text")->text(), amount);

    // OK without a change stores what was there, to the bit.
    dlg.btnOKClick();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(f.value("select dtBeginTime from dbQmPeriods where iCode = 30").toDouble(), storedBegin);
    QCOMPARE(f.value("select dtEndTime from dbQmPeriods where iCode = 30").toDouble(), storedEnd);
}

// The amount and duration at the end of each text, "1 (1)", do not fit the times. Paste takes them
// as they come, so only the two times and the rate matter.
void tst_qmbEditPeriod::pastedTexts_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QDateTime>("begin");   // invalid: refused, nothing changes
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("balloon");
    const QDate d(2021, 3, 5);
    const QString refusedStart = "The pasted start time is not a date and time like 03/05/2021 02:07:09 PM";
    QTest::newRow("own format") << "Time: 03/05/2021 02:07:09 PM x 03/05/2021 03:00:00 PM x 30.00 = 1 (1)"
                                << WallClock(d, QTime(14, 7, 9)) << WallClock(d, QTime(15, 0)) << "30.00" << "";
    QTest::newRow("24-hour") << "Time: 03/05/2021 14:07:09 x 03/05/2021 15:00:00 x 30.00 = 1 (1)"
                             << WallClock(d, QTime(14, 7, 9)) << WallClock(d, QTime(15, 0)) << "30.00" << "";
    QTest::newRow("no leading zeros") << "Time: 3/5/2021 2:07:09 PM x 3/5/2021 3:00 PM x 30.00 = 1 (1)"
                                      << WallClock(d, QTime(14, 7, 9)) << WallClock(d, QTime(15, 0)) << "30.00" << "";
    // 12:30 AM is 0:30, which lies before the start. Paste fills in both times without checking
    // their order.
    QTest::newRow("without seconds") << "Time: 03/05/2021 2:07 PM x 03/05/2021 12:30 AM x 30.00 = 1 (1)"
                                     << WallClock(d, QTime(14, 7)) << WallClock(d, QTime(0, 30)) << "30.00" << "";
    // 25 is no month, and the text is refused instead of being read again with the day first.
    QTest::newRow("day first refused") << "Time: 25/12/2021 14:07:09 x 03/05/2021 15:00:00 x 30.00 = 1 (1)"
                                       << QDateTime() << QDateTime() << "" << refusedStart;
    QTest::newRow("words refused") << "Time: yesterday x 03/05/2021 15:00:00 x 30.00 = 1 (1)"
                                   << QDateTime() << QDateTime() << "" << refusedStart;
    // An hour above 12 together with PM contradicts itself and is not taken as 24-hour time.
    QTest::newRow("13 PM refused") << "Time: 03/05/2021 13:07 PM x 03/05/2021 15:00:00 x 30.00 = 1 (1)"
                                   << QDateTime() << QDateTime() << "" << refusedStart;
    // The start is good here and only the end is bad, yet nothing may change. Both times therefore
    // have to be read before either editor is set.
    QTest::newRow("bad end refused") << "Time: 03/05/2021 14:07:09 x 03/05/2021 25:00:00 x 30.00 = 1 (1)"
                                     << QDateTime() << QDateTime() << ""
                                     << "The pasted end time is not a date and time like 03/05/2021 02:07:09 PM";
    // 30.12345 is 301234.5 units, and the half rounds up to 30.1235, by the same rule as for typed
    // rates.
    QTest::newRow("five decimals round") << "Time: 03/05/2021 14:07:09 x 03/05/2021 15:00:00 x 30.12345 = 1 (1)"
                                         << WallClock(d, QTime(14, 7, 9)) << WallClock(d, QTime(15, 0)) << "30.1235"
                                         << "";
}

void tst_qmbEditPeriod::pastedTexts()
{
    QFETCH(QString, clipboard);
    QFETCH(QDateTime, begin);
    QFETCH(QDateTime, end);
    QFETCH(QString, rate);
    QFETCH(QString, balloon);
    DialogFixture f;
    // Different from the times in every row, so a refused paste that changed one editor would be
    // noticed.
    const QDateTime oldBegin = WallClock(QDate(2020, 1, 2), QTime(8, 0));
    const qint64 code = addPeriod(f, 40, oldBegin, oldBegin.addSecs(3600));
    QApplication::clipboard()->setText(clipboard);
    TqmsEditPeriod dlg(f.context(), Currency(), 1, 1, code, false, false, false);
    dlg.show();
    dlg.btnPasteClick();
    auto *from = child<QDateTimeEdit>(&dlg, "dtBeginTime");
    auto *to = child<QDateTimeEdit>(&dlg, "dtEndTime");
    auto *billing = child<QLineEdit>(&dlg, "edtBilling");
    // An empty balloon column marks the rows that must be accepted. The others have to show
    // exactly one balloon and keep the old start, end and rate.
    if (balloon.isEmpty()) {
        QVERIFY(f.services.balloons.isEmpty());
        QCOMPARE(from->dateTime(), begin);
        QCOMPARE(to->dateTime(), end);
        QCOMPARE(billing->text(), rate);
    } else {
        QCOMPARE(f.services.balloons, QStringList{balloon});
        QCOMPARE(from->dateTime(), oldBegin);
        QCOMPARE(to->dateTime(), oldBegin.addSecs(3600));
        QCOMPARE(billing->text(), QString("25.00"));
    }
}

void tst_qmbEditPeriod::unstorableRateIsRefusedAtOk()
{
    DialogFixture f;
    const qint64 code = addPeriod(f, 50, t0, t0.addSecs(1800));
    TqmsEditPeriod dlg(f.context(), Currency(), 1, 1, code, false, false, false);
    dlg.show();
    auto *billing = child<QLineEdit>(&dlg, "edtBilling");
    // Set from code, so no editing ends before OK. The check at OK itself has to catch the rate.
    billing->setText("99999999999999.9999");
    dlg.btnOKClick();
    QCOMPARE(f.services.balloons, QStringList{"The rate is too large to be stored exactly"});
    QCOMPARE(f.services.anchors, QStringList{"edtBilling"});
    QVERIFY(dlg.isVisible());
    // The old rate is still in the file, so the refusal came before anything was written.
    QCOMPARE(f.value("select fBilling from dbQmPeriods where iCode = 50").toDouble(), 25.0);
}

void tst_qmbEditPeriod::timesSetThroughAccessibilityReachTheClocks()
{
    // A screen reader or voice control writes an editor's text: no key, no focus, no editing end.
    DialogFixture f;
    addPeriod(f, 5, t0, t0.addSecs(3600));
    TqmsEditPeriod dlg(f.context(), Currency(), 4, 9, 5, false, true, false);
    dlg.show();
    // Each editor is paired with the clock beside it. 0:40 and 23:05 lie at opposite ends of the
    // day, so a clock that mixes up its halves would show it.
    for (const auto &[editor, clock, time] : {std::tuple{"dtBeginTime", "clock1", QTime(0, 40)},
                                              std::tuple{"dtEndTime", "clock2", QTime(23, 5)}}) {
        auto *edit = child<QDateTimeEdit>(&dlg, editor);
        // Built in UTC because the editor's value is compared with it as an instant; a local time
        // would match only on a machine running at UTC.
        const QDateTime wanted(edit->date(), time, Qt::UTC);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(edit);
        QVERIFY(iface && iface->editableTextInterface());
        // The text is made with the editor's own locale and display format, so the editor can read
        // it back on any machine.
        const QString text = edit->locale().toString(wanted, edit->displayFormat());
        iface->editableTextInterface()->replaceText(0, int(edit->text().size()), text);
        QCOMPARE(edit->dateTime(), wanted);
        // The clock has to follow the changed value alone, since nothing here ends the editing or
        // moves the focus.
        QCOMPARE(child<TuqClock>(&dlg, clock)->Time(), time);
    }
}

void tst_qmbEditPeriod::clockMovedByKeysIsStored_data()
{
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QList<int>>("keys");     // none: a screen reader sets the value
    // Minutes since midnight, with -1 for the rows that use keys instead.
    QTest::addColumn<int>("readerMinutes");
    QTest::addColumn<QDateTime>("begin");     // what the editors show and the file holds
    QTest::addColumn<QDateTime>("end");
    const QDate d = t0.date();
    // The stored period runs 14:07:09 to 15:07:09; a picked time drops the seconds.
    QTest::newRow("start, hour back, two minutes on")
        << "clock1" << QList<int>{Qt::Key_PageDown, Qt::Key_Up, Qt::Key_Up} << -1
        << WallClock(d, QTime(13, 9)) << t0.addSecs(3600);
    // Page Up takes 15:07 to 16:07 and Down takes it to 16:06. The start is not touched and keeps
    // its 9 seconds.
    QTest::newRow("end, hour on, minute back")
        << "clock2" << QList<int>{Qt::Key_PageUp, Qt::Key_Down} << -1 << t0 << WallClock(d, QTime(16, 6));
    // 8 * 60 + 30 is 510 minutes, or 8:30. The end stays at 15:07:09.
    QTest::newRow("start, set by a reader") << "clock1" << QList<int>() << 8 * 60 + 30
                                            << WallClock(d, QTime(8, 30)) << t0.addSecs(3600);
}

void tst_qmbEditPeriod::clockMovedByKeysIsStored()
{
    QFETCH(QString, clock);
    QFETCH(QList<int>, keys);
    QFETCH(int, readerMinutes);
    QFETCH(QDateTime, begin);
    QFETCH(QDateTime, end);
    DialogFixture f;
    addPeriod(f, 6, t0, t0.addSecs(3600));
    TqmsEditPeriod dlg(f.context(), Currency(), 1, 1, 6, false, true, false);
    dlg.show();
    auto *picker = child<TuqClock>(&dlg, clock.toLatin1().constData());
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(picker);
    // The clock has to offer both a value and a text to assistive software; the checks below read
    // the two and compare them.
    QVERIFY(iface && iface->valueInterface() && iface->textInterface());
    for (int key : std::as_const(keys))
        QTest::keyClick(picker, Qt::Key(key));
    if (readerMinutes >= 0)
        iface->valueInterface()->setCurrentValue(readerMinutes);
    // A reader hears the time the clock shows.
    const QTime shown = (clock == QLatin1String("clock1") ? begin : end).time();
    // Clock, spoken text and value have to agree: for 13:09 that is "13:09" and 789 minutes.
    QCOMPARE(picker->Time(), shown);
    QCOMPARE(iface->textInterface()->text(0, iface->textInterface()->characterCount()), shown.toString("hh:mm"));
    QCOMPARE(iface->valueInterface()->currentValue().toInt(), shown.hour() * 60 + shown.minute());
    // Both editors are checked in every row, so a clock that also moved the other end of the
    // period would be caught.
    QCOMPARE(child<QDateTimeEdit>(&dlg, "dtBeginTime")->dateTime(), begin);
    QCOMPARE(child<QDateTimeEdit>(&dlg, "dtEndTime")->dateTime(), end);

    dlg.btnOKClick();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(fromOleDate(f.value("select dtBeginTime from dbQmPeriods where iCode = 6").toDouble()), begin);
    QCOMPARE(fromOleDate(f.value("select dtEndTime from dbQmPeriods where iCode = 6").toDouble()), end);
}

// The main function and the moc output need only the class declaration, so the methods defined
// below still belong to it and run at their place in the list of slots.
QTEST_MAIN(tst_qmbEditPeriod)
#include "tst_qmbEditPeriod.moc"

void tst_qmbEditPeriod::shownTimesAreStored_data()
{
    QTest::addColumn<QDateTime>("storedBegin");   // invalid: a new period
    QTest::addColumn<QDateTime>("storedEnd");
    QTest::addColumn<QStringList>("typedBegin");  // in turn; none: left as it is
    QTest::addColumn<QString>("typedEnd");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QDateTime>("begin");         // what is stored
    QTest::addColumn<QDateTime>("end");
    const QDate d1(2026, 12, 1), d2(2026, 12, 2);
    // From 9:00:00 to 3:32:59 on the next day is 18:32:59, or 66,779 s. At 248.58 that is
    // 4611.08995, which rounds to 4611.09.
    QTest::newRow("new period, a night") << QDateTime() << QDateTime() << QStringList{"12/01/2026 09:00:00 AM"}
                                         << "12/02/2026 03:32:59 AM" << "248.58" << "4611.09" << "18:32:59"
                                         << WallClock(d1, QTime(9, 0)) << WallClock(d2, QTime(3, 32, 59));
    QTest::newRow("new period, one hour") << QDateTime() << QDateTime() << QStringList{"12/01/2026 08:00:00 AM"}
                                          << "12/01/2026 09:00:00 AM" << "25" << "25.00" << "1:00:00"
                                          << WallClock(d1, QTime(8, 0)) << WallClock(d1, QTime(9, 0));
    // A recorded period of an older version: the start the user leaves alone keeps its
    // milliseconds, the end typed over holds what was typed; the amount is what the shown times give.
    QTest::newRow("recorded period, end typed") << WallClock(d1, QTime(9, 0, 0, 363)) << WallClock(d1, QTime(10, 0, 0, 120))
                                                << QStringList() << "12/01/2026 11:00:00 AM" << "25" << "50.00" << "2:00:00"
                                                << WallClock(d1, QTime(9, 0, 0, 363)) << WallClock(d1, QTime(11, 0));
    // The start is stored as 0:37:59.600 but shown as 12:37:59 AM. The shown times are 66,779 s
    // apart and give 4611.09; counting the hidden 600 ms would give 4611.05, which does not match
    // what the user sees.
    QTest::newRow("recorded period, begin shown 12:37:59") << WallClock(d1, QTime(0, 37, 59, 600))
                                                           << WallClock(d1, QTime(1, 0, 0, 100)) << QStringList()
                                                           << "12/01/2026 07:10:58 PM" << "248.58" << "4611.09"
                                                           << "18:32:59" << WallClock(d1, QTime(0, 37, 59, 600))
                                                           << WallClock(d1, QTime(19, 10, 58));
    // Typing goes through other values: a start typed back to what it showed is changed all the same.
    QTest::newRow("recorded period, both typed") << WallClock(d1, QTime(9, 0, 0, 363)) << WallClock(d1, QTime(10, 0, 0, 120))
                                                 << QStringList{"12/01/2026 08:00:00 AM", "12/01/2026 09:00:00 AM"}
                                                 << "12/01/2026 11:00:00 AM" << "25" << "50.00" << "2:00:00"
                                                 << WallClock(d1, QTime(9, 0)) << WallClock(d1, QTime(11, 0));
}

void tst_qmbEditPeriod::shownTimesAreStored()
{
    QFETCH(QDateTime, storedBegin);
    QFETCH(QDateTime, storedEnd);
    QFETCH(QStringList, typedBegin);
    QFETCH(QString, typedEnd);
    QFETCH(QString, rate);
    QFETCH(QString, amount);
    QFETCH(QString, duration);
    QFETCH(QDateTime, begin);
    QFETCH(QDateTime, end);
    TimeZoneGuard tz("Europe/Berlin");
    DialogFixture f;
    FakeClockGuard clock(nowWithMs);
    // A row without a stored start stands for a new period. Its code 0 also decides below whether
    // End Time has to be ticked, since a recorded period already has an end.
    const qint64 code = storedBegin.isValid() ? addPeriod(f, 40, storedBegin, storedEnd) : 0;
    TqmsEditPeriod dlg(f.context(), Currency(), 1, 1, code, false, true, false);
    dlg.show();
    clock.advanceMSecs(250);   // ticking End Time a moment later: .637 at the start, .887 at the end
    if (!code)
        child<QCheckBox>(&dlg, "gbEndTime")->click();
    // Each text is typed in turn. With an empty list the start is never touched, which is what
    // lets it keep its stored milliseconds.
    for (const QString &text : typedBegin)
        typeInto(child<QDateTimeEdit>(&dlg, "dtBeginTime"), text);
    typeInto(child<QDateTimeEdit>(&dlg, "dtEndTime"), typedEnd);
    child<QLineEdit>(&dlg, "edtBilling")->setText(rate);
    // Called once the times and the rate are all in place, so the amount and duration belong to
    // the final values.
    dlg.Recompute();
    QCOMPARE(child<QLineEdit>(&dlg, "text")->text(), amount);
    QCOMPARE(child<QLineEdit>(&dlg, "edtDuration")->text(), duration);

    dlg.btnOKClick();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // A new period has its number only after OK, so the row has to be looked up by the code the
    // dialog reports.
    const qint64 stored = dlg.periodCode();
    QCOMPARE(fromOleDate(f.value("select dtBeginTime from dbQmPeriods where iCode = ?", {stored}).toDouble()), begin);
    QCOMPARE(fromOleDate(f.value("select dtEndTime from dbQmPeriods where iCode = ?", {stored}).toDouble()), end);
}

void tst_qmbEditPeriod::nowHoldsWholeSeconds()
{
    DialogFixture f;
    FakeClockGuard clock(nowWithMs);
    // The clock says 10:20:30.637, and the dialog is expected to cut the fraction each time it
    // takes over the current time.
    const QDateTime shown = WallClock(nowWithMs.date(), QTime(10, 20, 30));
    TqmsEditPeriod dlg(f.context(), Currency::fromUnits(250000), 1, 1, 0, false, true, false);
    dlg.show();
    QCOMPARE(child<QDateTimeEdit>(&dlg, "dtBeginTime")->dateTime(), shown);   // the dialog's opening
    clock.advanceSecs(60);
    child<QCheckBox>(&dlg, "gbEndTime")->click();                            // ticking End Time
    QCOMPARE(child<QDateTimeEdit>(&dlg, "dtEndTime")->dateTime(), shown.addSecs(60));
    clock.advanceSecs(3600);
    // 60 and 3600 s have passed since the opening, so the start becomes 3660 s after it. The end
    // button follows another hour later, at 7260 s, which leaves exactly 1:00:00 between them.
    child<QPushButton>(&dlg, "btnBeginTimeNow")->click();
    clock.advanceSecs(3600);
    child<QPushButton>(&dlg, "btnEndTimeNow")->click();
    dlg.Recompute();
    QCOMPARE(child<QLineEdit>(&dlg, "edtDuration")->text(), QString("1:00:00"));
    QCOMPARE(child<QLineEdit>(&dlg, "text")->text(), QString("25.00"));
    dlg.btnOKClick();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // The clock moves only by whole seconds, so a fraction that was kept would be the same .637 at
    // both ends and would not show in the duration. Comparing the stored times brings it out.
    QCOMPARE(fromOleDate(f.value("select dtBeginTime from dbQmPeriods").toDouble()), shown.addSecs(3660));
    QCOMPARE(fromOleDate(f.value("select dtEndTime from dbQmPeriods").toDouble()), shown.addSecs(7260));
}
