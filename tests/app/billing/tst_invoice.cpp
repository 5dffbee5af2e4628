/*
 * Checks the invoice from its formatting and rounding rules, through the query that collects
 * billed periods, to the dialog and the printed, HTML, RTF, CSV and PDF forms. init() fills a new
 * data file with one company, two customers, three projects and three tasks, and fixes the clock;
 * the tests add the periods they need through period(). Dialog tests take the finished report
 * through the callback set in dialog(), so nothing is shown or printed. Amounts are rounded per
 * period and then added, and the expected totals depend on that order.
 */
#include "app/billing/qmbInvoiceInfo.h"
#include "app/billing/qmbInvoiceReport.h"
#include "app/billing/qmbInvoiceRows.h"
#include "app/billing/qmbInvoiceText.h"
#include "app/dialogs/qmbEditPeriod.h"
#include "app/dialogs/qmbRecordDialog.h"
#include "platform/ini/IniFile.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPreview.h"
#include "platform/sql/OleDate.h"
#include "platform/sql/SqlConnection.h"
#include "tests/support/CsvReader.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RecordingServices.h"
#include "tests/support/ReportTexts.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TemplateDataFile.h"
#include "tests/support/TimeZoneGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Gives a moment in 2026 as a day number. For a time the zone skips, callers add a fraction of a
// day to a midnight instead, as in at(3, 29, 0) + 2.5 / 24.
double at(int month, int day, int hour, int minute = 0, int second = 0)
{
    return toOleDate(QDateTime(QDate(2026, month, day), QTime(hour, minute, second)));
}

} // namespace

class tst_invoice : public QObject
{
    Q_OBJECT
private:
    // In this zone the clocks go forward on 29 March 2026, the day the gap rows use.
    const TimeZoneGuard m_zone{"Europe/Berlin"};   // a zone with daylight saving
    TemplateDataFile *m_file = nullptr;
    RecordingServices *m_services = nullptr;
    FakeClockGuard *m_clock = nullptr;
    // The tags passed with each report, in order: 1 comes from the preview button and 2 from the
    // print button.
    QList<int> m_tags;

    void exec(const QString &sql, const QVariantList &params = {}) { m_file->exec(sql, params); }
    // Inserts one period. An invalid QVariant as end is stored as null and marks a period that is
    // still running.
    void period(qint64 code, qint64 project, qint64 task, double begin, const QVariant &end, double rate,
                const QString &text = QStringLiteral(" "))
    {
        exec(QStringLiteral("INSERT INTO dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, "
                            "dtEndTime, fBilling, sDescription) VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {code, project, task, begin, end, rate, text});
    }
    // The caller owns the dialog, and the list behind out must outlive it, because the callback
    // keeps the pointer. The tags are cleared so that they belong to this dialog alone.
    TqmsInvoiceInfo *dialog(QList<ReportDocument> *out)
    {
        auto *d = new TqmsInvoiceInfo(m_file->database(), m_file->iniPath());
        m_tags.clear();
        // Takes the place of the preview window and the printer: each report is copied into the
        // caller's list, where its pages and texts can be examined.
        d->setOutput([this, out](const ReportDocument &doc, int tag) {
            out->append(doc);
            m_tags.append(tag);
        });
        return d;
    }
    // Looks the task up by the name in column 1, since its row depends on priority and sorting,
    // and ticks the box in column 0.
    void tickTask(TqmsInvoiceInfo *d, const QString &name)
    {
        auto *model = d->dgProject->model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 1).data().toString() == name)
                QVERIFY(model->setData(model->index(r, 0), Qt::Checked, Qt::CheckStateRole));
    }

private slots:
    // Builds the records the tests share. Task 1 is Design and task 2 is Build, both in project 1;
    // task 3 is Sketch in project 2.
    void init()
    {
        m_file = new TemplateDataFile;
        QVERIFY(m_file->isOpen());
        m_services = new RecordingServices;
        // Fixes "today" at 31 March 2026, which settingsKept() expects as the dialog's first date.
        m_clock = new FakeClockGuard(QDateTime(QDate(2026, 3, 31), QTime(10, 0)));
        // The markup in the name must be printed as typed; invoiceContent() looks for the tags as
        // plain text.
        exec(QStringLiteral("INSERT INTO dbQmCompany (iCode, sCompanyName, sTradeName, sAddress1, sCity, sState, sZIP) "
                            "VALUES (1, 'Acme <b>Works</b>', 'Acme', '1 Main St', 'Springfield', 'IL', '62701')"));
        // The second customer has no project, so a query for it must return nothing, even when
        // task codes of the first are passed.
        exec(QStringLiteral("INSERT INTO dbQmCustomers (iCode, sCustomerName, sAddress1, sCity, sState, sZIP, sEmail) "
                            "VALUES (1, 'Bakery & Co', '5 Oven Rd', 'Salem', 'OR', '97301', 'b@example.com'), "
                            "(2, 'Other', '', '', '', '', '')"));
        // Project 3 has no customer. It must stay out of the dialog's list, and its periods out of
        // every invoice.
        exec(QStringLiteral("INSERT INTO dbQmProjects (iCode, sProjectName, sDescription, iLinkToCustomerCode) VALUES "
                            "(1, 'Website', 'New site', 1), (2, 'Logo', 'A logo', 1), (3, 'No customer', '', NULL)"));
        // Build has priority 1 and Design priority 2, so the list shows Build first although its
        // code is higher. Work times are parts of a day: 0.5 is 12 hours.
        exec(QStringLiteral("INSERT INTO dbQmTasks (iCode, iLinkToProjectCode, sTaskName, sDescription, "
                            "iLinkToPriorityCode, dtWorkTime) VALUES (1, 1, 'Design', 'Pages', 2, 0.5), "
                            "(2, 1, 'Build', 'Code', 1, 0.25), (3, 2, 'Sketch', '', 1, 0)"));
    }

    // The objects are removed in the reverse order of their creation, the data file last.
    void cleanup()
    {
        delete m_clock;
        delete m_services;
        m_services = nullptr;
        delete m_file;
        m_file = nullptr;
    }

    // ---- rules -------------------------------------------------------------------------------

    void accessDateLiteral_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("literal");
        const double day = toOleDate(QDateTime(QDate(2021, 4, 13), QTime(0, 0)));
        QTest::newRow("midnight") << day << "#04/13/2021 00:00:00#";
        // 0.9999 of a day is 86391.36 seconds, which is 23:59:51.36; the fraction is cut, not
        // rounded.
        QTest::newRow("plus 0.9999 day") << day + 0.9999 << "#04/13/2021 23:59:51#";
        QTest::newRow("afternoon") << day + 0.75 << "#04/13/2021 18:00:00#";
        QTest::newRow("spring-forward gap")
            << toOleDate(QDateTime(QDate(2026, 3, 29), QTime(0, 0))) + 2.5 / 24 << "#03/29/2026 02:30:00#";
        // Zero is a real date, the first day of the count, and not an empty value.
        QTest::newRow("epoch") << 0.0 << "#12/30/1899 00:00:00#";
    }
    void accessDateLiteral()
    {
        QFETCH(double, value);
        QFETCH(QString, literal);
        QCOMPARE(AccessDateLiteral(value), literal);
    }

    // Unlike a clock time, the hours do not start again at 24.
    void taskWorkTime_data()
    {
        QTest::addColumn<double>("days");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << 0.0 << "00:00:00";
        QTest::newRow("half a day") << 0.5 << "12:00:00";
        // 1.5625 days are 37.5 hours, so with 12 seconds more the text is 37:30:12.
        QTest::newRow("past a day keeps the hours") << 1.5625 + 12.0 / 86400 << "37:30:12";
        // 59.9 seconds stay 59; rounding would show a full minute that was not worked.
        QTest::newRow("seconds cut") << 59.9 / 86400 << "00:00:59";
        QTest::newRow("a hundred days") << 100.0 << "2400:00:00";
        // One and a half hours below zero: the sign stands once, before the hours.
        QTest::newRow("negative keeps its sign") << -1.5 / 24 << "-01:30:00";
    }
    void taskWorkTime()
    {
        QFETCH(double, days);
        QFETCH(QString, text);
        QCOMPARE(TaskWorkTimeText(days), text);
    }

    // The function takes whatever a report expression passes, so the rows cover numbers, texts,
    // lists and a byte.
    void timeToHours_data()
    {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("text");
        QTest::newRow("1.5 days") << QVariant(1.5) << "36h:0m:0s";
        // Only the first element of a list counts; the 9.0 behind it is ignored.
        QTest::newRow("in a list") << QVariant(QVariantList{1.5, 9.0}) << "36h:0m:0s";
        // A negative time gives the words BAD DATE, which invoiceContent() also looks for to show
        // that no line got one.
        QTest::newRow("negative") << QVariant(-0.01) << "BAD DATE";
        QTest::newRow("empty text") << QVariant(QString()) << "0h:0m:0s";
        // Text that is not a number counts as zero, just as empty text does, and raises no error.
        QTest::newRow("unreadable text") << QVariant(QStringLiteral("abc")) << "0h:0m:0s";
        // A number written as text is read: 0.0625 x 24 = 1.5 hours.
        QTest::newRow("text") << QVariant(QStringLiteral("0.0625")) << "1h:30m:0s";
        QTest::newRow("empty list") << QVariant(QVariantList{}) << "0h:0m:0s";
        QTest::newRow("byte") << QVariant::fromValue<quint8>(1) << "24h:0m:0s";
    }
    void timeToHours()
    {
        QFETCH(QVariant, argument);
        QFETCH(QString, text);
        QCOMPARE(TimeToHours(argument), text);
    }

    // The amount is rate x milliseconds / 3,600,000, rounded to cents with halves going away from
    // zero.
    void amounts_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("amount");
        const qint64 minute = 60000;
        QTest::newRow("50.00 x 1h30m") << 50.0 << 90 * minute << "$75.00";
        // A third of an hour at 10.00 is 3.333..., so 3.33. Sixty such lines make 199.80 and not
        // 200.00.
        QTest::newRow("10.00 x 20m") << 10.0 << 20 * minute << "$3.33";
        QTest::newRow("0.10 x 1h") << 0.10 << 60 * minute << "$0.10";
        QTest::newRow("0.10 x 1m") << 0.10 << minute << "$0.00";
        QTest::newRow("33.33 x 3h") << 33.33 << 180 * minute << "$99.99";
        // 33.33 / 60 = 0.5555, which rounds up to 0.56.
        QTest::newRow("33.33 x 1m") << 33.33 << minute << "$0.56";
        QTest::newRow("999999.99 x 1000h") << 999999.99 << 1000 * 60 * minute << "$999,999,990.00";
        QTest::newRow("999999.99 x 1s") << 999999.99 << qint64(1000) << "$277.78";
        // Exactly half a cent, 0.005, goes up to 0.01.
        QTest::newRow("half-cent tie") << 0.01 << 30 * minute << "$0.01";
        // The double nearest to 1.005 lies slightly below it and would round to 1.00. With the
        // rate held in ten-thousandths, the half cent is exact and goes up.
        QTest::newRow("tie a double loses") << 1.005 << 60 * minute << "$1.01";
        // The negative half cent goes away from zero as well, and the US form shows it in
        // brackets.
        QTest::newRow("negative tie") << 0.01 << -30 * minute << "($0.01)";
        // The product, about 2.5e17, is too large for a 64-bit count of ten-thousandths. The
        // result must stop near the top of the range and not wrap round to a negative amount.
        QTest::newRow("beyond the money type stays positive") << 9.0e14 << qint64(1000000000)
                                                              << "$922,337,203,685,477.57";
    }
    void amounts()
    {
        QFETCH(double, rate);
        QFETCH(qint64, ms);
        QFETCH(QString, amount);
        // The US locale is passed in explicitly, so the expected texts do not depend on the
        // machine's settings.
        QCOMPARE(InvoiceMoneyText(InvoiceAmount(Currency::fromDouble(rate), ms), QLocale(QLocale::English, QLocale::UnitedStates)),
                 amount);
    }

    // Money a person reads follows the locale whole: symbol, separators, the symbol's place.
    void moneyText_data()
    {
        // Units are ten-thousandths of the currency: 164481900 is 16448.19.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("text");
        QTest::newRow("en_US") << "en_US" << qint64(164481900) << QStringLiteral("$16,448.19");
        QTest::newRow("de_DE") << "de_DE" << qint64(164481900) << QStringLiteral("16.448,19\u00a0\u20ac");
        // The minus sign is the German form; the US form uses brackets for the same case.
        QTest::newRow("de_DE, negative") << "de_DE" << qint64(-30000) << QStringLiteral("-3,00\u00a0\u20ac");
        QTest::newRow("tr_TR") << "tr_TR" << qint64(2485800) << QStringLiteral("\u20ba248,58");
        // French groups digits with a narrow no-break space, which is why the expected text needs
        // the escapes.
        QTest::newRow("fr_FR, millions") << "fr_FR" << qint64(12345678900) << QStringLiteral("1\u202f234\u202f567,89\u00a0\u20ac");
        QTest::newRow("C: no symbol, no grouping") << "C" << qint64(164481900) << QStringLiteral("16448.19");
        // 5 units are 0.0005, less than half a cent, so the text shows zero.
        QTest::newRow("rounded to cents") << "en_US" << qint64(5) << QStringLiteral("$0.00");
    }
    void moneyText()
    {
        QFETCH(QString, locale);
        QFETCH(qint64, units);
        QFETCH(QString, text);
        QCOMPARE(InvoiceMoneyText(Currency::fromUnits(units), QLocale(locale)), text);
    }

    // A period's amount and working time follow from the times it shows, whatever milliseconds an
    // older version stored; the period dialog shows the same amount for it.
    void billedAsTheShownTimesGive_data()
    {
        QTest::addColumn<QDateTime>("begin");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("workTime");
        QTest::addColumn<QString>("amount");
        const QDate d(2026, 3, 10);
        // The stored times are 18:32:58.4 apart, but the times shown, 00:37:59 and 19:10:58, are
        // 18:32:59 apart. At 248.58 that is 4611.09; the stored milliseconds would give 4611.05.
        QTest::newRow("recorded, end typed") << WallClock(d, QTime(0, 37, 59, 600)) << WallClock(d, QTime(19, 10, 58))
                                             << 248.58 << "18h:32m:59s" << "4611.09";
        // Stored, this is 4.2 seconds; shown, it runs from 10:00:00 to 10:00:05. Five seconds at
        // 248.58 make 0.345, so 0.35.
        QTest::newRow("5 s Start/Stop") << WallClock(d, QTime(10, 0, 0, 900)) << WallClock(d, QTime(10, 0, 5, 100))
                                        << 248.58 << "0h:0m:5s" << "0.35";
        // 33.33 / 2 = 16.665, a half cent that goes up.
        QTest::newRow("30 min") << WallClock(d, QTime(9, 0)) << WallClock(d, QTime(9, 30)) << 33.33 << "0h:30m:0s"
                                << "16.67";
        QTest::newRow("1 h") << WallClock(d, QTime(9, 0)) << WallClock(d, QTime(10, 0)) << 25.00 << "1h:0m:0s"
                             << "25.00";
    }
    void billedAsTheShownTimesGive()
    {
        QFETCH(QDateTime, begin);
        QFETCH(QDateTime, end);
        QFETCH(double, rate);
        QFETCH(QString, workTime);
        QFETCH(QString, amount);
        period(1, 1, 1, toOleDate(begin), toOleDate(end), rate);
        QList<ReportDocument> out;
        std::unique_ptr<TqmsInvoiceInfo> d(dialog(&out));
        d->cbProject->setCurrentIndex(d->cbProject->findText(QStringLiteral("Website")));
        d->btnCheckAll->click();
        d->btnPreview->click();
        QCOMPARE(out.size(), 1);
        const QStringList texts = ReportTexts(out.first());
        QCOMPARE(texts.count(workTime), 3);   // the line, the task and the project
        Currency value;
        // The expected amount is written without a locale, so it is parsed and formatted again the
        // way the invoice prints it on this machine.
        QVERIFY(ParseMoney(amount, value));
        const QString billed = InvoiceMoneyText(value, QLocale::system());
        // At one hour the rate and the amount are both 25.00 and print alike, so the rate column
        // adds a fourth match to the usual three.
        const int asRate = InvoiceMoneyText(Currency::fromDouble(rate), QLocale::system()) == billed ? 1 : 0;
        QCOMPARE(texts.count(billed), 3 + asRate);   // the line, the task and the project
        // The period dialog's text comes from another function, so this keeps the two from
        // drifting apart.
        QCOMPARE(PeriodAmountText(Currency::fromDouble(rate), PeriodDurationMs(toOleDate(begin), toOleDate(end))), amount);
    }

    void addressBlock_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("block");
        // address 1, address 2, city, state, ZIP, tel 1, tel 2, fax 1, fax 2, email, website
        QTest::newRow("full") << QStringList{"1 Main", "Suite 2", "Salem", "OR", "97301", "555-1", "555-2",
                                             "555-3", "555-4", "a@b.c", "b.c"}
                              << "1 Main\r\nSuite 2\r\nSalem OR 97301\r\n555-1 555-2\r\n555-3 555-4\r\na@b.c\r\nb.c\r\n";
        // City, state and ZIP share a line, as do the two phone and the two fax numbers. A line
        // whose parts are all blank is dropped with its line break.
        QTest::newRow("gaps dropped") << QStringList{"1 Main", "", "", "", "", "", "", "", "", "", "b.c"}
                                      << "1 Main\r\nb.c\r\n";
        QTest::newRow("blanks and controls count as empty")
            << QStringList{"  ", "\t\r\n", "", " ", "", "", "", "", "", "", ""} << "";
        // Fields are not trimmed, and empty ones keep their separators: no city and no state leave
        // two spaces before 97301.
        QTest::newRow("untrimmed text kept") << QStringList{" 1 Main ", "", "", "", "97301", "", "", "", "", "", ""}
                                             << " 1 Main \r\n  97301\r\n";
    }
    void addressBlock()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, block);
        // The fields are set by position, so their order here has to match both TAddress and the
        // rows above.
        const TAddress a{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5],
                         fields[6], fields[7], fields[8], fields[9], fields[10]};
        QCOMPARE(AddressBlock(a), block);
    }

    void repeatedColumnNames()
    {
        // The first use of a name stays as it is and later ones are numbered, ignoring case: ICODE
        // is the third iCode and gets _2. The joined period, task and project rows need this,
        // since each table has an iCode.
        QCOMPARE(NumberRepeatedColumns({"iCode", "sDescription", "iCode", "ICODE", "sDescription"}),
                 (QStringList{"iCode", "sDescription", "iCode_1", "ICODE_2", "sDescription_1"}));
    }

    // ---- rows ---------------------------------------------------------------------------------

    // The date range: begins on or after the first midnight, ends within the last day (all of it, up
    // to the midnight that ends it).
    void dateRangeEdges_data()
    {
        QTest::addColumn<double>("begin");
        QTest::addColumn<double>("end");
        QTest::addColumn<QDate>("lastDay");
        QTest::addColumn<bool>("billed");
        const QDate d12(2026, 3, 12);
        QTest::newRow("inside") << at(3, 10, 9) << at(3, 10, 10) << d12 << true;
        QTest::newRow("begins at the first midnight") << at(3, 10, 0) << at(3, 10, 1) << d12 << true;
        // The begin decides. This period ends inside the range but starts one second too early, so
        // it is left out.
        QTest::newRow("begins a second before") << at(3, 9, 23, 59, 59) << at(3, 10, 1) << d12 << false;
        QTest::newRow("ends 23:59:51 of the last day") << at(3, 12, 23) << at(3, 12, 23, 59, 51) << d12 << true;
        QTest::newRow("ends 23:59:55 of the last day") << at(3, 12, 23) << at(3, 12, 23, 59, 55) << d12 << true;
        QTest::newRow("ends at the next midnight") << at(3, 12, 23) << at(3, 13, 0) << d12 << true;
        // 1.0 / 86400000 of a day is one millisecond. Ending that much after the last midnight
        // does not matter, because the begin lies inside the range.
        QTest::newRow("ends after it: billed where it begins")
            << at(3, 12, 23) << at(3, 13, 0) + 1.0 / 86400000 << d12 << true;
        QTest::newRow("begins a millisecond before the next midnight")
            << at(3, 13, 0) - 1.0 / 86400000 << at(3, 13, 2) << d12 << true;
        // The midnight after the last day already belongs to the next day, so a begin exactly
        // there is out.
        QTest::newRow("begins at the next midnight") << at(3, 13, 0) << at(3, 13, 0) << d12 << false;
        QTest::newRow("one day") << at(3, 10, 0) << at(3, 10, 23, 59, 59) << QDate(2026, 3, 10) << true;
        // 29 March has no 02:00 to 03:00 in Berlin; stored wall-clock times are taken as they are.
        const double gap = at(3, 29, 0) + 2.5 / 24;
        QTest::newRow("in the DST gap, last day") << gap << gap + 1.0 / 24 << QDate(2026, 3, 29) << true;
        // The same period as in the row before, with the range ending a day earlier: its begin at
        // 02:30 on the 29th is now outside.
        QTest::newRow("in the DST gap, day after") << gap << gap + 1.0 / 24 << QDate(2026, 3, 28) << false;
    }
    void dateRangeEdges()
    {
        QFETCH(double, begin);
        QFETCH(double, end);
        QFETCH(QDate, lastDay);
        QFETCH(bool, billed);
        period(1, 1, 1, begin, end, 50);
        // As the dialog builds it: the first day's midnight to the midnight after the last day.
        QList<ReportDocument> out;
        std::unique_ptr<TqmsInvoiceInfo> d(dialog(&out));
        d->cbProject->setCurrentIndex(d->cbProject->findText(QStringLiteral("Website")));
        d->btnCheckAll->click();
        d->cbFilter->setChecked(true);
        // The range starts on 10 March in every row; only its last day comes from the data.
        d->dtFrom->setDate(QDate(2026, 3, 10));
        d->dtTo->setDate(lastDay);
        d->btnPreview->click();
        // With nothing to bill no report is made at all, and the user gets a balloon instead of an
        // empty invoice.
        QCOMPARE(out.size(), billed ? 1 : 0);
        if (!billed)
            QVERIFY(m_services->balloons.last().startsWith(QStringLiteral("No Time Records to Print.")));
    }

    // A period without an end has no duration to bill, so the query leaves it out.
    void runningPeriodsSkipped()
    {
        period(1, 1, 1, at(3, 10, 9), at(3, 10, 10), 50);
        period(2, 1, 1, at(3, 10, 11), QVariant(), 50);
        // Without a range all dates count, and without a task list all the customer's tasks do.
        const ReportTable rows = TInvoiceRowSource(m_file->database()).invoiceRows(1, std::nullopt);
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.value(0, rows.columnIndex(QStringLiteral("iCode"))).toLongLong(), 1);
        QCOMPARE(rows.value(0, rows.columnIndex(QStringLiteral("iCode_1"))).toLongLong(), 1);   // task
        QCOMPARE(rows.value(0, rows.columnIndex(QStringLiteral("iCode_2"))).toLongLong(), 1);   // project
        // Checks which table each number stands for: _1 carries the task's text and _2 the
        // project's.
        QCOMPARE(rows.value(0, rows.columnIndex(QStringLiteral("sDescription_1"))).toString(), QStringLiteral("Pages"));
        QCOMPARE(rows.value(0, rows.columnIndex(QStringLiteral("sDescription_2"))).toString(), QStringLiteral("New site"));
    }

    // The ticked tasks' rows are the customer's rows of those tasks, in the same columns and order,
    // and are found by index: no step of the query walks every period of the file.
    void tickedTasksRowsByIndex_data()
    {
        QTest::addColumn<bool>("withRange");
        QTest::newRow("all dates") << false;
        QTest::newRow("date range") << true;
    }
    void tickedTasksRowsByIndex()
    {
        QFETCH(bool, withRange);
        // The codes are not in the order of the begin times, and the set has a second task, a
        // second project, a project without a customer and a begin after the range.
        period(1, 1, 2, at(3, 10, 9), at(3, 10, 10), 50);
        period(2, 1, 1, at(3, 11, 9), at(3, 11, 10), 50);
        period(3, 2, 3, at(3, 10, 9), at(3, 10, 10), 80);
        period(4, 1, 1, at(3, 10, 11), at(3, 10, 12), 50);
        period(5, 3, 1, at(3, 10, 11), at(3, 10, 12), 50);   // a project without customer
        period(6, 1, 1, at(3, 12, 9), at(3, 12, 10), 50);    // after the range
        const std::optional<TPeriodRange> range =
            withRange ? WholeDaysRange(QDate(2026, 3, 10), QDate(2026, 3, 11)) : std::nullopt;
        const TInvoiceRowSource source(m_file->database());
        const ReportTable all = source.invoiceRows(1, range);
        // The tasks are passed as 3, 1 on purpose: the order of the ticks must not affect the
        // order of the rows.
        const ReportTable ticked = source.invoiceRows(1, range, QList<qint64>{3, 1});
        QCOMPARE(ticked.columns(), all.columns());
        auto codes = [](const ReportTable &t) {
            QList<qint64> out;
            for (int r = 0; r < t.rowCount(); ++r)
                out << t.value(r, t.columnIndex(QStringLiteral("iCode"))).toLongLong();
            return out;
        };
        // Rows go by project, then task, then period code: period 2 stands before 4, although 4
        // began a day earlier. Period 6 begins on 12 March and drops out when the range ends on
        // the 11th.
        QCOMPARE(codes(ticked), withRange ? (QList<qint64>{2, 4, 3}) : (QList<qint64>{2, 4, 6, 3}));
        QCOMPARE(codes(all), withRange ? (QList<qint64>{2, 4, 1, 3}) : (QList<qint64>{2, 4, 6, 1, 3}));
        // An empty list means that no task is ticked and gives no rows; a missing list means all
        // tasks. The two must not be mixed up.
        QCOMPARE(source.invoiceRows(1, range, QList<qint64>{}).rowCount(), 0);
        QCOMPARE(source.invoiceRows(2, range, QList<qint64>{1, 2, 3}).rowCount(), 0);   // another customer's

        // Both forms of the statement are checked, with ticked tasks and without.
        for (const auto &tasks : {std::optional<QList<qint64>>(QList<qint64>{3, 1}), std::optional<QList<qint64>>()}) {
            const auto statement = QmReportQueries::invoiceRowsStatement(1, range, tasks);
            QSqlQuery plan(m_file->database());
            // SQLite then describes how it would run the query instead of running it, one row per
            // step, with the description in column 3.
            QVERIFY(plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql));
            // The explained statement still has its placeholders, and Qt's SQLite driver refuses
            // to run it unless they are all bound.
            for (int i = 0; i < statement.params.size(); ++i)
                plan.bindValue(i, statement.params.at(i));
            QVERIFY(plan.exec());
            int searches = 0;
            while (plan.next()) {
                const QString step = plan.value(3).toString();
                // SCAN means that SQLite reads the whole table, which gets slower as the file
                // grows; SEARCH goes straight to the matching rows.
                QVERIFY2(!step.startsWith(QStringLiteral("SCAN dbQmPeriods")), qPrintable(step));
                searches += step.startsWith(QStringLiteral("SEARCH dbQmPeriods USING INDEX")) ? 1 : 0;
            }
            QCOMPARE(searches, 1);
        }
    }

    // ---- the dialog ---------------------------------------------------------------------------

    void projectListAndTasks()
    {
        QList<ReportDocument> out;
        std::unique_ptr<TqmsInvoiceInfo> d(dialog(&out));
        QCOMPARE(d->windowTitle(), QStringLiteral("Invoice Reports"));
        QCOMPARE(d->cbProject->count(), 2);   // the project without a customer is not listed
        // Projects are listed by name: Logo comes before Website although its code is higher.
        QCOMPARE(d->cbProject->itemText(0), QStringLiteral("Logo"));
        QCOMPARE(d->cbProject->itemText(1), QStringLiteral("Website"));
        d->cbProject->setCurrentIndex(1);
        auto *model = d->dgProject->model();
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Build"));   // priority order
        // Row 1 is Design, whose 0.5 day of work reads as 12:00:00.
        QCOMPARE(model->index(1, 2).data().toString(), QStringLiteral("12:00:00"));
        d->btnCheckAll->click();
        QCOMPARE(model->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        d->btnUncheckAll->click();
        QCOMPARE(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // Sorting by work time keeps each task's tick with it; the check column does not sort.
        QVERIFY(model->setData(model->index(1, 0), Qt::Checked, Qt::CheckStateRole));   // Design
        // Ascending puts Build, with 6 hours, before Design, with 12. That is also the order
        // before sorting, so the descending sort below is what proves the rows move.
        d->dgProject->sortByColumn(2, Qt::AscendingOrder);
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Build"));
        d->dgProject->sortByColumn(2, Qt::DescendingOrder);
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Design"));
        QCOMPARE(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // Column 0 holds the ticks; asking to sort by it must leave Design on top, where the last
        // sort put it.
        d->dgProject->sortByColumn(0, Qt::AscendingOrder);
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Design"));
    }

    // Goes through the refusals one after another, removing the reason for each before the next
    // click. Each check reads both the balloon's text and the control it points at.
    void refusals()
    {
        QList<ReportDocument> out;
        {
            // No customer's project at all.
            exec(QStringLiteral("DELETE FROM dbQmProjects WHERE iLinkToCustomerCode IS NOT NULL"));
            std::unique_ptr<TqmsInvoiceInfo> d(dialog(&out));
            d->btnCheckAll->click();   // an empty list changes nothing
            d->btnPreview->click();
            QCOMPARE(m_services->balloons.last(), QStringLiteral("Please select a Project"));
            QCOMPARE(m_services->anchors.last(), QStringLiteral("cbProject"));
        }
        // The project returns with code 1, so tasks 1 and 2, which were not deleted, belong to it
        // again. A new dialog is made to list it.
        exec(QStringLiteral("INSERT INTO dbQmProjects (iCode, sProjectName, iLinkToCustomerCode) VALUES (1, 'Website', 1)"));
        std::unique_ptr<TqmsInvoiceInfo> d(dialog(&out));
        d->btnPreview->click();
        QVERIFY(m_services->balloons.last().startsWith(QStringLiteral("No Time Records to Print.")));
        QCOMPARE(m_services->anchors.last(), QStringLiteral("btnPreview"));
        // The period is added while the dialog is open, and the next click already finds it:
        // records are read at the click.
        period(1, 1, 1, at(3, 10, 9), at(3, 10, 10), 50);
        d->btnPrint->click();
        QCOMPARE(m_services->balloons.last(), QStringLiteral("Please select a Task. There are no time records to print"));
        QCOMPARE(m_services->anchors.last(), QStringLiteral("dgProject"));
        // Still no task is ticked, yet the wrong dates are reported, so the range is checked
        // before the ticks.
        d->cbFilter->setChecked(true);
        d->dtFrom->setDate(QDate(2026, 3, 11));
        d->dtTo->setDate(QDate(2026, 3, 10));
        d->btnPreview->click();
        QCOMPARE(m_services->balloons.last(), QStringLiteral("Start Date cannot be Later than End Date"));
        QCOMPARE(m_services->anchors.last(), QStringLiteral("dtFrom"));
        // From and To are now both 10 March, and the period from 9 to 10 o'clock on that day is
        // billed.
        d->dtFrom->setDate(QDate(2026, 3, 10));   // one day is a range
        tickTask(d.get(), QStringLiteral("Design"));
        d->btnPreview->click();
        QCOMPARE(out.size(), 1);
        // Preview and print produce the same kind of report and differ only in the tag.
        QCOMPARE(m_tags, (QList<int>{1}));
        d->btnPrint->click();
        QCOMPARE(m_tags, (QList<int>{1, 2}));
    }

    // A read that fails while printing (here the company's row) is shown in a box; nothing is printed.
    void failedReadIsShown()
    {
        ScriptedMessageBoxPresenter boxes;
        QList<ReportDocument> out;
        period(1, 1, 1, at(3, 10, 9), at(3, 10, 10), 50);
        std::unique_ptr<TqmsInvoiceInfo> d(dialog(&out));
        tickTask(d.get(), QStringLiteral("Design"));
        // The table is dropped after the dialog has opened and the task is ticked, so the failure
        // happens while the invoice is being made.
        exec(QStringLiteral("DROP TABLE dbQmCompany"));
        d->btnPreview->click();
        // A failed read is an error and gets a message box, not one of the balloons used for
        // refusals.
        QCOMPARE(boxes.count(), 1);
        QVERIFY2(boxes.last().text.contains(QStringLiteral("dbQmCompany")), qPrintable(boxes.last().text));
        QVERIFY(out.isEmpty());
    }

    // Only the ticked tasks of the chosen project; amounts, totals, page count on every page.
    void invoiceContent()
    {
        // Sixty periods of 20 minutes (20 / 1440 of a day), one starting each hour from 2 March
        // 08:00. They add up to 20 hours and are enough to need a second page.
        for (int i = 0; i < 60; ++i)
            period(100 + i, 1, 1, at(3, 2, 8) + i / 24.0, at(3, 2, 8) + i / 24.0 + 20.0 / 1440, 10, QStringLiteral("Work %1").arg(i));
        // 1h30m at 50 gives 75.00; the "<" in the note must come out as plain text.
        period(200, 1, 2, at(3, 3, 9), at(3, 3, 10, 30), 50, QStringLiteral("a < b"));
        period(201, 2, 3, at(3, 3, 9), at(3, 3, 10), 80);         // the customer's other project
        period(202, 1, 1, at(3, 4, 9), QVariant(), 10);           // still running
        // One hour at rate 0: it adds to the time but not to the money, so the project shows
        // 22h:30m:0s, from 20 + 1.5 + 1.
        period(203, 1, 2, at(3, 29, 0) + 2.5 / 24, at(3, 29, 0) + 3.5 / 24, 0);   // in the DST gap
        QList<ReportDocument> out;
        std::unique_ptr<TqmsInvoiceInfo> d(dialog(&out));
        d->cbProject->setCurrentIndex(1);
        d->dtShipped->setDate(QDate(2026, 4, 1));
        d->btnCheckAll->click();
        d->btnPreview->click();
        QCOMPARE(out.size(), 1);
        const ReportDocument &doc = out.first();
        const int n = int(doc.pages.size());
        QVERIFY(n >= 2);
        // The total in "Page: 1/2" is known only when the layout is finished, so every page is
        // checked, the first included.
        for (int p = 0; p < n; ++p) {
            const QStringList texts = PageTexts(doc, p);
            QVERIFY(texts.contains(QStringLiteral("Page: %1/%2").arg(p + 1).arg(n)));
            QVERIFY(texts.contains(QStringLiteral("Date: 04/01/2026")));
        }
        const QStringList texts = ReportTexts(doc);
        // One heading for each task, even when its lines run on to the next page.
        QCOMPARE(texts.count(QStringLiteral("Task:")), 2);
        QVERIFY(!texts.contains(QStringLiteral("Sketch")));
        QVERIFY(texts.contains(QStringLiteral("a < b")));
        QVERIFY(texts.contains(QStringLiteral("Acme <b>Works</b>")));
        QVERIFY(texts.contains(QStringLiteral("Bakery & Co")));
        // Takes cents and multiplies by 100, since a unit is a ten-thousandth: 19980 is 199.80.
        // The texts follow the machine's locale, as the dialog's do.
        const auto money = [](qint64 cents) { return InvoiceMoneyText(Currency::fromUnits(cents * 100), QLocale::system()); };
        // 60 x 3.33 = 199.80 (the sum of rounded amounts, not 60 x 10 x 1/3 h = 200.00); 1h30m at 50 = 75.00.
        QVERIFY(texts.contains(money(19980)));
        QVERIFY(texts.contains(QStringLiteral("20h:0m:0s")));
        QVERIFY(texts.contains(money(7500)));
        // The project total, 199.80 + 75.00, adds the rounded task amounts.
        QVERIFY(texts.contains(money(27480)));
        QVERIFY(texts.contains(QStringLiteral("22h:30m:0s")));
        QVERIFY(!texts.contains(QStringLiteral("BAD DATE")));
        // Day names are the user's language's; the rest of the pattern is fixed.
        const QLocale locale;
        // 2 March 2026 is a Monday and 29 March a Sunday; the second line also shows that the
        // skipped hour is printed as stored.
        QVERIFY(texts.contains(QStringLiteral("03/02 %1, 08:00:00 am").arg(locale.dayName(Qt::Monday, QLocale::ShortFormat))));
        QVERIFY(texts.contains(QStringLiteral("03/29 %1, 02:30:00 am").arg(locale.dayName(Qt::Sunday, QLocale::ShortFormat))));
    }

    // A German reader reads the invoice's money in German whole, in what is printed and in the
    // HTML and RTF made from it; the spreadsheet keeps the number.
    void germanInvoiceMoney()
    {
        period(1, 1, 1, at(3, 2, 8), at(3, 2, 8) + 66.5 / 24, 247.34);   // 66:30 h at 247.34 = 16,448.11
        // Builds the report without the dialog, so that the locale can be set; the list {1} keeps
        // only the rows of task 1.
        const ReportTable rows = InvoiceRows(TInvoiceRowSource(m_file->database()).invoiceRows(1, std::nullopt), {1});
        TInvoiceFunctions functions;
        functions.locale = QLocale(QLocale::German, QLocale::Germany);
        const ReportDocument doc = LayoutReport(InvoiceReport(rows, functions), rows);
        const QString amount = QStringLiteral("16.448,11\u00a0\u20ac");
        const QStringList texts = ReportTexts(doc);
        // The single period makes the line, the task total and the project total equal.
        QCOMPARE(texts.count(amount), 3);
        QVERIFY(texts.contains(QStringLiteral("247,34\u00a0\u20ac")));
        QVERIFY(!texts.join(QLatin1Char('|')).contains(QStringLiteral("16,448")));
        QVERIFY(QString::fromUtf8(ReportHtml(doc)).contains(amount));
        // RTF writes a character outside ASCII as its decimal code with a fallback "?": 160 is the
        // no-break space and 8364 the euro sign.
        QVERIFY(ReportRtf(doc).contains("16.448,11\\u160?\\u8364?"));
        // What another program reads stays free of the locale.
        const QString csv = QStringDecoder(QStringDecoder::System).decode(ReportCsv(doc));
        // This CSV separates fields with semicolons and keeps the decimal point, with no grouping
        // and no symbol.
        QVERIFY(csv.contains(QStringLiteral(";16448.11\r\n")));
        QVERIFY(!csv.contains(QStringLiteral("16.448")));
        const auto cell = std::find_if(doc.pages[0].items.cbegin(), doc.pages[0].items.cend(),
                                       [&](const ReportItem &item) { return item.text == amount; });
        QVERIFY(cell != doc.pages[0].items.cend());
        // The item carries the plain number beside its printed text, so an export need not parse
        // "16.448,11" back.
        QCOMPARE(cell->numberKind, ReportItem::Money);
        QCOMPARE(cell->number, 16448.11);
    }

    // The rate prints with the decimals it is billed with, so rate x hours gives the printed amount;
    // the CSV made from the invoice holds both as plain numbers a spreadsheet reads in any language.
    void rateColumn_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QStringList>("printed");   // rate, amount
        QTest::addColumn<QStringList>("csv");
        const QLocale us(QLocale::English, QLocale::UnitedStates), de(QLocale::German, QLocale::Germany);
        // 20h17m16s at 0.015 is 0.304, so 0.30. A rate printed as 0.02 would suggest 0.41, which
        // is why the third decimal has to show.
        QTest::newRow("0.015 for 20h:17m:16s") << us << 0.015 << 73036 << QStringList{"$0.015", "$0.30"}
                                              << QStringList{"0.015", "0.30"};
        QTest::newRow("four decimals") << us << 12.3456 << 3600 << QStringList{"$12.3456", "$12.35"}
                                       << QStringList{"12.3456", "12.35"};
        QTest::newRow("whole") << us << 50.0 << 5400 << QStringList{"$50.00", "$75.00"} << QStringList{"50.00", "75.00"};
        // The printed form uses brackets, while the CSV uses a minus sign that other programs can
        // read.
        QTest::newRow("negative, brackets") << us << -12.5 << 7200 << QStringList{"($12.50)", "($25.00)"}
                                            << QStringList{"-12.50", "-25.00"};
        // 239400 seconds are 66.5 hours; at 247.3456 that is 16448.4824, rounded to 16448.48.
        QTest::newRow("de_DE thousands") << de << 247.3456 << 239400
                                         << QStringList{"247,3456\u00a0\u20ac", "16.448,48\u00a0\u20ac"}
                                         << QStringList{"247.3456", "16448.48"};
    }
    void rateColumn()
    {
        QFETCH(QLocale, locale);
        QFETCH(double, rate);
        QFETCH(int, seconds);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, csv);
        period(1, 1, 1, at(3, 2, 8), at(3, 2, 8) + seconds / 86400.0, rate);
        const ReportTable rows = InvoiceRows(TInvoiceRowSource(m_file->database()).invoiceRows(1, std::nullopt), {1});
        TInvoiceFunctions functions;
        functions.locale = locale;
        const ReportDocument doc = LayoutReport(InvoiceReport(rows, functions), rows);
        const QStringList texts = ReportTexts(doc);
        QVERIFY2(texts.contains(printed[0]), qPrintable(texts.join(QLatin1Char('|'))));
        QCOMPARE(texts.count(printed[1]), 3);   // the row, the task's and the project's totals
        // The CSV is in the system's encoding, so it is decoded with that before it is split at
        // semicolons.
        const QList<QStringList> records = ReadCsv(QStringDecoder(QStringDecoder::System).decode(ReportCsv(doc)),
                                                   QLatin1Char(';'));
        // Rate and amount are the last two fields of the period's line; the check below finds the
        // amount again at the end of the two total lines.
        QVERIFY(std::any_of(records.cbegin(), records.cend(), [&](const QStringList &r) { return r.size() >= 2 && r.mid(r.size() - 2) == csv; }));
        QCOMPARE(std::count_if(records.cbegin(), records.cend(), [&](const QStringList &r) { return r.last() == csv[1]; }), 3);
        for (const QStringList &record : records)
            for (const QString &field : record) {
                bool number = false;
                QLocale::c().toDouble(field, &number);
                // A field made only of digits, points, commas, signs, brackets and currency marks
                // must parse as a plain number. "16.448,48" with a euro sign fits the pattern but
                // does not parse, so it would fail here.
                QVERIFY2(number || !field.contains(QRegularExpression(QStringLiteral("^[-($\u20ac]*[0-9][0-9.,]*[)\u00a0\u20ac]*$"))),
                         qPrintable(field));
            }
    }

    // Opens the dialog twice on one settings file: the first stores its choices on closing, the
    // second has to show them.
    void settingsKept()
    {
        QList<ReportDocument> out;
        {
            std::unique_ptr<TqmsInvoiceInfo> d(dialog(&out));
            // The dates cannot be edited while the filter is off, and they start at the fixed
            // clock's day.
            QVERIFY(!d->dtFrom->isEnabled());
            QCOMPARE(d->dtFrom->date(), QDate(2026, 3, 31));
            d->cbFilter->setChecked(true);
            d->dtFrom->setDate(QDate(2026, 2, 1));
            d->dtTo->setDate(QDate(2026, 2, 28));
        }
        const IniFile ini(m_file->iniPath());
        // The dates are stored as month/day/year whatever the locale, so the file can be read
        // after a change of language.
        QCOMPARE(ini.readString(QStringLiteral("Reports"), QStringLiteral("dtAfrom")), QStringLiteral("02/01/2026"));
        QCOMPARE(ini.readString(QStringLiteral("Reports"), QStringLiteral("dtATo")), QStringLiteral("02/28/2026"));
        std::unique_ptr<TqmsInvoiceInfo> d(dialog(&out));
        QVERIFY(d->cbFilter->isChecked());
        // The saved tick must also enable the date fields, not just show the check mark.
        QVERIFY(d->dtTo->isEnabled());
        QCOMPARE(d->dtFrom->date(), QDate(2026, 2, 1));
        QTest::keyClick(d.get(), Qt::Key_F1);
        QCOMPARE(m_services->topics, QStringList{QStringLiteral("invoice")});
    }

    // The demo file's invoice as PDF: its text reads back. With QM_SCREENSHOTS set, the PDF and the
    // dialog are kept under /tmp to be looked at.
    void demoInvoicePdf()
    {
        const QString demo = m_file->filePath(QStringLiteral("demo.qmz"));
        // Works on a copy in the test's folder, so the built demo file is not changed.
        QVERIFY(QFile::copy(BuiltTemplate(QStringLiteral("qmz.qmv")), demo));
        // QFile::copy also copies the permissions, so a read-only source would give a read-only
        // copy; the owner gets write access here.
        QFile::setPermissions(demo, QFile::ReadOwner | QFile::WriteOwner);
        SqlConnection conn;
        QVERIFY(conn.open(demo, true));
        QList<ReportDocument> out;
        // Declared after the connection, so the dialog is destroyed first, while its database is
        // still open.
        TqmsInvoiceInfo d(conn.database(), m_file->iniPath());
        d.setOutput([&out](const ReportDocument &doc, int) { out.append(doc); });
        const int website = d.cbProject->findText(QStringLiteral("Bakery Website"));
        QVERIFY(website >= 0);
        d.cbProject->setCurrentIndex(website);
        d.btnCheckAll->click();
        d.btnPreview->click();
        QCOMPARE(out.size(), 1);
        const QString pdf = m_file->filePath(QStringLiteral("invoice.pdf"));
        QVERIFY(ExportReport(out.first(), ReportExportFormat::Pdf, pdf));
        QProcess p;
        // Needs the pdftotext program on the path. The final "-" sends the text to standard
        // output, where the test reads it.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Returns false after 20 seconds, and also when the program could not be started.
        QVERIFY(p.waitForFinished(20000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY(text.contains(QStringLiteral("INVOICE")));
        QVERIFY(text.contains(QStringLiteral("Bakery Website")));
        QVERIFY(text.contains(QStringLiteral("Total time for Project:")));
        if (!qEnvironmentVariableIsEmpty("QM_SCREENSHOTS")) {
            // QFile::copy does not overwrite, so the file of an earlier run has to go first.
            QFile::remove(QStringLiteral("/tmp/qm-invoice.pdf"));
            QFile::copy(pdf, QStringLiteral("/tmp/qm-invoice.pdf"));
            d.show();
            // Runs the event loop for a moment so that the window is laid out before its picture
            // is taken.
            QTest::qWait(50);
            d.grab().save(QStringLiteral("/tmp/qm-invoice-dialog.png"));
            ReportPreview preview(out.first(), {});
            preview.resize(1000, 800);
            preview.show();
            QTest::qWait(50);
            preview.grab().save(QStringLiteral("/tmp/qm-invoice-preview.png"));
        }
    }
};

QTEST_MAIN(tst_invoice)
#include "tst_invoice.moc"
