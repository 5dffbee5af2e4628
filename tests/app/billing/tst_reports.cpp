/*
 * Exercises the report dialog, the row queries behind reports and invoices, the text helpers and
 * the spreadsheet export against a database file built anew for each test. The fixture fills that
 * file with a small set of customers, projects, tasks and work periods, fixes the clock and the
 * time zone, and catches message boxes. Dialog tests set widgets, click a print button and then
 * read the documents that an output callback collected, so nothing reaches a printer. Rule tests
 * call the helpers directly with tables of inputs and expected results. Many expected figures
 * follow from the seeded periods, so a change to the seed data moves totals and footer counts in
 * several tests.
 */
#include "app/billing/PeriodRange.h"
#include "app/billing/qmbInvoiceRows.h"
#include "app/billing/qmbReportRows.h"
#include "app/billing/qmbReportText.h"
#include "app/billing/qmbInvoiceText.h"
#include "app/data/QmMemoRepair.h"
#include "app/billing/qmbReports.h"
#include "app/dialogs/qmbRecordDialog.h"
#include "platform/ini/IniFile.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPainter.h"
#include "platform/sql/OleDate.h"
#include "platform/sql/SqlConnection.h"
#include "tests/support/FakeClock.h"
#include "tests/support/LocaleGuard.h"
#include "tests/support/RecordingServices.h"
#include "tests/support/ReportTexts.h"
#include "tests/support/Screenshots.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TemplateDataFile.h"
#include "tests/support/TimeZoneGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QtTest>

#include <functional>

namespace {

// Builds a stored time in 2026, the year of the seed data: days since 30 December 1899, with the
// time of day as the fraction. 2 March at 09:00 gives 46083.375.
double at(int month, int day, int hour, int minute = 0, int second = 0)
{
    return toOleDate(QDateTime(QDate(2026, month, day), QTime(hour, minute, second)));
}

// Turns a printed work time back into seconds: "1h:30m:0s" gives 3600 + 1800 + 0 = 5400. Any other
// text gives -1, which stays distinct from a real "0h:0m:0s". Decimal hours such as "1.50" do not
// match either, so the footer check works on reports printed as work time.
qint64 seconds(const QString &workTime)
{
    static const QRegularExpression re(QStringLiteral("^(\\d+)h:(\\d+)m:(\\d+)s$"));
    const auto m = re.match(workTime);
    return m.hasMatch() ? m.captured(1).toLongLong() * 3600 + m.captured(2).toLongLong() * 60 + m.captured(3).toLongLong()
                        : -1;
}

// Walks the printed times in order: every period line (8 pt) adds to the open task and project;
// every footer (bold) must show what its lines add up to. Returns the number of footers checked.
int checkFooters(const ReportDocument &doc, QStringList *mismatches)
{
    // Both sums live outside the page loop, because a task or project may run over a page break
    // and its footer still has to cover the lines of the earlier page.
    qint64 task = 0, project = 0;
    QString label;
    int footers = 0;
    for (const ReportPage &p : doc.pages)
        for (const ReportItem &i : p.items) {
            if (i.kind != ReportItem::Text)
                continue;
            // The latest label is remembered because a footer's figure is a text item of its own.
            // This relies on the label coming before its figure in the item order.
            if (i.text.startsWith(QLatin1String("Total time for")))
                label = i.text;
            const qint64 s = seconds(i.text);
            if (s < 0)
                continue;
            // A time that is not bold is a period line and counts towards both levels. For the
            // project Logo, 23:00:00 to 23:59:55 and the hour in April add 3595 + 3600 = 7195
            // seconds to the task and to the project.
            if (!doc.fonts[i.font].bold) {
                task += s;
                project += s;
            } else if (label == QLatin1String("Total time for Task:")) {
                if (s != task)
                    mismatches->append(QStringLiteral("task %1 != %2").arg(s).arg(task));
                // Only the task sum starts again here. The project sum runs on, since further
                // tasks of the same project may follow before its own footer.
                task = 0;
                ++footers;
            } else {
                // A bold time under a label other than the task one is taken as the project
                // footer, so a new kind of bold total in the report would need a branch of its
                // own.
                if (s != project)
                    mismatches->append(QStringLiteral("project %1 != %2").arg(s).arg(project));
                project = 0;
                ++footers;
            }
        }
    return footers;
}

void screenshotOf(const ReportDocument &doc, const QString &name)
{
    // An empty path means no screenshot is wanted, and the helper then does nothing, so a test may
    // call it without a check.
    const QString path = ScreenshotPath(name);
    if (path.isEmpty())
        return;
    QImage page(850, 1100, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter painter(&page);
    PaintReportPage(painter, doc, 0, 100);
    // Painting is ended before saving, so the image is complete and no painter is still active on
    // it.
    painter.end();
    page.save(path);
}

} // namespace

// The fixture and its tests. Qt Test calls init and cleanup around each test function and around
// each data row, so a row starts from the same seed data whatever the row before it changed. The
// helpers in the private part are not slots and so are not run as tests.
class tst_reports : public QObject
{
    Q_OBJECT
private:
    // Held for the life of the object, so the seed data and the dialogs work in this zone. Tests
    // about other zones put a guard of their own on the stack, which lasts for that data row.
    const TimeZoneGuard m_zone{"Europe/Berlin"};   // a zone with daylight saving (29 March 2026)
    TemplateDataFile *m_file = nullptr;
    // Handed to every dialog made here and not renewed by init, unlike the pointer members below.
    QmDataChanges m_changes;
    FakeClockGuard *m_clock = nullptr;
    // Stands in for real message boxes, which would wait for a click. Tests read the title or text
    // of the last box and the number of boxes shown.
    ScriptedMessageBoxPresenter *m_boxes = nullptr;
    RecordingServices *m_services = nullptr;
    // Documents that the dialogs "printed", in click order. Cleared in dialog() and not in init,
    // so a test has to create its dialog before it reads the list.
    QList<ReportDocument> m_docs;
    // Counts the requests to recalculate work times: a Total Times Listing asks once, a Customer
    // Report does not.
    int m_reCalcs = 0;

    void exec(const QString &sql, const QVariantList &params = {}) { m_file->exec(sql, params); }
    // Gives the first column of the first row, or an invalid QVariant when the statement fails or
    // finds no row.
    QVariant value(const QString &sql)
    {
        QSqlQuery q(m_file->database());
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }
    // The code is given by the caller so that tests can address a period later. A default QVariant
    // as the end is stored as NULL, which makes the period a running one.
    void period(qint64 code, qint64 project, qint64 task, double begin, const QVariant &end, const QVariant &text)
    {
        exec(QStringLiteral("INSERT INTO dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, "
                            "dtEndTime, fBilling, sDescription) VALUES (?, ?, ?, ?, ?, 50, ?)"),
             {code, project, task, begin, end, text});
    }
    TqmsReports *dialog()
    {
        // The caller owns the returned dialog; the tests put it in a unique_ptr, so it is gone
        // before cleanup deletes the data file it uses. It reads and writes the settings file that
        // belongs to that data file.
        auto *d = new TqmsReports(m_file->database(), m_changes, m_file->iniPath());
        // Starts the count again, so that m_docs.first() is the first document of the dialog now
        // being made.
        m_docs.clear();
        d->setOutput([this](const ReportDocument &doc, int) { m_docs.append(doc); });
        d->setReCalcWorkTime([this] { ++m_reCalcs; return true; });
        return d;
    }
    // A range over the whole of March, whole days.
    void wholeMarch(TqmsReports *d)
    {
        // The outer box comes first, because the box for whole days is disabled while the outer
        // one is off.
        d->gbTotalTimeSetDateTime->setChecked(true);
        d->gbTotalTimeSetDateTimeWhole->setChecked(true);
        d->dtTotalTimeBegin->setDate(QDate(2026, 3, 1));
        d->dtTotalTimeEnd->setDate(QDate(2026, 3, 31));
    }

private slots:
    // Builds the state that the tests share. The file must be open before the inserts, and the
    // check ends init early if it is not.
    void init()
    {
        m_file = new TemplateDataFile;
        QVERIFY(m_file->isOpen());
        // Today is 31 March 2026 for these tests, the last day of the month they mostly report on.
        // The running period 7 began one hour before this moment.
        m_clock = new FakeClockGuard(QDateTime(QDate(2026, 3, 31), QTime(10, 0)));
        m_boxes = new ScriptedMessageBoxPresenter;
        m_services = new RecordingServices;
        m_reCalcs = 0;
        // The markup in the name is deliberate: a report has to print it as plain characters and
        // not read it as formatting.
        exec(QStringLiteral("INSERT INTO dbQmCompany (iCode, sCompanyName) VALUES (1, 'Acme <b>Works</b>')"));
        exec(QStringLiteral("INSERT INTO dbQmCustomers (iCode, sCustomerName) VALUES (1, 'Bakery & Co'), (2, 'Other')"));
        // Customer 1 has projects 1 and 2, customer 2 has project 3. With the tasks below, a full
        // listing has 4 task and 3 project footers, and the Customer Report for customer 1 has 3
        // and 2.
        exec(QStringLiteral("INSERT INTO dbQmProjects (iCode, sProjectName, sDescription, iLinkToCustomerCode) VALUES "
                            "(1, 'Website', 'New site', 1), (2, 'Logo', 'A logo', 1), (3, 'Garden', 'Hedges', 2)"));
        exec(QStringLiteral("INSERT INTO dbQmTasks (iCode, iLinkToProjectCode, sTaskName, sDescription) VALUES "
                            "(1, 1, 'Design', 'Pages'), (2, 1, 'Build', 'Code'), (3, 2, 'Sketch', ''), "
                            "(4, 3, 'Cut', 'Twice a year')"));
        // With the call below, the Design task adds up to 90 + 20 = 110 minutes, which is
        // 1h:50m:0s or 1.83 hours. Several tests expect these figures.
        period(1, 1, 1, at(3, 2, 9), at(3, 2, 10, 30), QStringLiteral("kick-off"));
        period(2, 1, 1, at(3, 3, 9), at(3, 3, 9, 20), QStringLiteral("call"));
        period(3, 1, 2, at(3, 29, 1, 30), at(3, 29, 3, 30), QStringLiteral("across the DST change"));
        // Ends five seconds before midnight on the last day of March, so it is lost if a range is
        // cut at the start of its last day. Period 5 is its counterpart just outside the month.
        period(4, 2, 3, at(3, 31, 23, 0), at(3, 31, 23, 59, 55), QStringLiteral("late on the last day"));
        period(5, 2, 3, at(4, 1, 8), at(4, 1, 9), QStringLiteral("April"));
        period(6, 3, 4, at(3, 10, 8), at(3, 10, 12, 15), QStringLiteral("hedge"));
        // Has no end time. The reports and invoice rows tested here must leave it out.
        period(7, 1, 2, at(3, 31, 9), QVariant(), QStringLiteral("still running"));
    }

    // Takes things down in the reverse order of init, with the data file last. The dialogs are
    // gone by now, since the tests hold them in local variables.
    void cleanup()
    {
        delete m_services;
        m_services = nullptr;
        delete m_boxes;
        delete m_clock;
        delete m_file;
        m_file = nullptr;
    }

    // ---- rules ---------------------------------------------------------------------------------

    void timeToHours_data()
    {
        // The input is a length in milliseconds. The flag chooses between decimal hours and the
        // h:m:s form.
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<bool>("decimal");
        QTest::addColumn<QString>("text");
        const qint64 minute = 60000, hour = 3600000;
        QTest::newRow("20 minutes") << 20 * minute << true << "0.33";
        QTest::newRow("1 h 30 m") << 90 * minute << true << "1.50";
        QTest::newRow("1 h 30 m as work time") << 90 * minute << false << "1h:30m:0s";
        // Multiplying before dividing keeps the integer exact: 7 * 3600000 / 2 is 12600000 ms, or
        // 3.5 hours. Dividing first would work here but lose the remainder for other values.
        QTest::newRow("3.5 hours") << 7 * hour / 2 << true << "3.50";
        QTest::newRow("zero") << qint64(0) << true << "0.00";
        QTest::newRow("40 minutes") << 40 * minute << true << "0.67";
        QTest::newRow("a cent's half, away from zero") << hour / 200 << true << "0.01";   // 18 s = 0.005 h
        // 18000 - 360 = 17640 ms is 0.0049 hours, which rounds down, while the row above sits
        // exactly on the half and rounds up.
        QTest::newRow("just under half a cent") << hour / 200 - 360 << true << "0.00";
        // 4,444,441,200 ms does not fit in 32 bits, so this row also checks that the length stays
        // 64 bits wide. The result is rounded to two places and gets a thousands separator.
        QTest::newRow("1234.567 hours") << qint64(1234567) * hour / 1000 << true << "1,234.57";
        QTest::newRow("12345.678 hours") << qint64(12345678) * hour / 1000 << true << "12,345.68";
        QTest::newRow("a million hours") << qint64(1000000) * hour << true << "1,000,000.00";
        // One millisecond below zero is enough. It must not be rounded to "0.00" first.
        QTest::newRow("negative") << qint64(-1) << true << "BAD DATE";
        QTest::newRow("negative work time") << -minute << false << "BAD DATE";
        // Hours do not wrap into days at 24.
        QTest::newRow("36 hours") << 36 * hour << false << "36h:0m:0s";
    }
    void timeToHours()
    {
        QFETCH(qint64, ms);
        QFETCH(bool, decimal);
        QFETCH(QString, text);
        QCOMPARE(ReportTimeToHours(ms, decimal), text);
    }

    void timeRange()
    {
        // A start at midnight is printed as a bare date, while the end carries its time, including
        // the seconds.
        QCOMPARE(TimeRangeText(QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 31), QTime(17, 5, 9))),
                 QStringLiteral("From: 03/01/2026 to 03/31/2026 5:05:09 PM"));
    }

    // Whole days in wall-clock time: a day the clocks change keeps its 24 hours, also where they
    // change at midnight (Santiago springs forward from 00:00 to 01:00 on 6 September 2026).
    void wholeDaysRange_data()
    {
        // The expected ends are whole day numbers counted from 30 December 1899. The upper one is
        // the midnight after the last day: 2 March 2026 alone runs from 46083 to 46084.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<qint64>("fromDay");   // -1: no range
        QTest::addColumn<qint64>("toDay");
        const QDate epoch(1899, 12, 30);
        const QDate march2(2026, 3, 2), dstBerlin(2026, 3, 29), dstSantiago(2026, 9, 6);
        QTest::newRow("one day") << QByteArray("Europe/Berlin") << march2 << march2 << epoch.daysTo(march2)
                                 << epoch.daysTo(march2) + 1;
        // 2 to 29 March runs from 46083 to 46111. The last day is an hour short on the clock but
        // still adds exactly 1.
        QTest::newRow("across spring-forward") << QByteArray("Europe/Berlin") << march2 << dstBerlin
                                               << epoch.daysTo(march2) << epoch.daysTo(dstBerlin) + 1;
        // The day begins with a time that the clocks skip, yet the range still has to start at the
        // whole number 46271 and end at 46272.
        QTest::newRow("midnight gap") << QByteArray("America/Santiago") << dstSantiago << dstSantiago
                                      << epoch.daysTo(dstSantiago) << epoch.daysTo(dstSantiago) + 1;
        // A reversed pair gives no range at all, not an empty or swapped one.
        QTest::newRow("last before first") << QByteArray("Europe/Berlin") << march2 << march2.addDays(-1)
                                           << qint64(-1) << qint64(-1);
    }
    void wholeDaysRange()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(qint64, fromDay);
        QFETCH(qint64, toDay);
        // Must be in place before the range is computed, since the point is that the zone's clock
        // changes leave the result alone.
        const TimeZoneGuard tz(zone.constData());
        const std::optional<TPeriodRange> range = WholeDaysRange(first, last);
        QCOMPARE(range.has_value(), fromDay >= 0);
        if (range) {
            // A start or end shifted by one hour would differ by about 0.042 here, so a clock
            // change that leaks into the range shows up.
            QCOMPARE(range->from, double(fromDay));
            QCOMPARE(range->to, double(toDay));
        }
    }

    // Back-to-back ranges count every finished period once, in the invoice, the Total Times Listing
    // and the Customer Report alike: a period belongs to the range in which it begins, so one across
    // the midnight between them is billed in the first, one that begins at that midnight (even with
    // no length) in the second. Also where the clocks change that night or at that midnight, for
    // whole days and for time-of-day ranges (whose end takes in its last second).
    void backToBackRangesCountEachPeriodOnce_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("split");   // the first range's last day
        QTest::addColumn<bool>("timeOfDay");
        // Five nights, each run with both kinds of range, give ten data rows. They cover an
        // ordinary month end, both directions of clock change, and a midnight that is skipped.
        const struct {
            const char *name, *zone;
            QDate split;
        } nights[] = {
            {"month end", "Europe/Berlin", QDate(2026, 3, 30)},
            {"November to December", "Europe/Berlin", QDate(2025, 11, 30)},
            {"before the spring-forward day", "Europe/Berlin", QDate(2026, 3, 28)},
            {"fall-back day", "Europe/Berlin", QDate(2026, 10, 25)},
            {"midnight that does not exist", "America/Santiago", QDate(2026, 9, 5)},
        };
        for (const auto &n : nights) {
            QTest::addRow("%s, whole days", n.name) << QByteArray(n.zone) << n.split << false;
            QTest::addRow("%s, times of day", n.name) << QByteArray(n.zone) << n.split << true;
        }
    }
    void backToBackRangesCountEachPeriodOnce()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, split);
        QFETCH(bool, timeOfDay);
        const TimeZoneGuard tz(zone.constData());
        // The seeded periods must go, because the checks below derive a case number from each code
        // found and expect nothing but the cases and the running period.
        exec(QStringLiteral("DELETE FROM dbQmPeriods"));
        // The two ranges are two days long and touch at the midnight after the split. For a split
        // on 30 March they are 29 to 30 March and 31 March to 1 April.
        const QDate first = split.addDays(-1), next = split.addDays(1), last = split.addDays(2);
        // Goes through WallClock because a case may start at a midnight that does not exist in the
        // zone. Milliseconds are needed for the cases right beside the boundary.
        auto t = [](const QDate &day, int h, int m = 0, int s = 0, int ms = 0) {
            return toOleDate(WallClock(day, QTime(h, m, s, ms)));
        };
        struct Case { double begin, end; int range; };   // 1 first, 2 second, 0 neither
        // The position in this list matters: case i is stored under code 100 + i, and the last
        // part of this test picks out code 105. Add new cases at the end.
        const QList<Case> cases{
            {t(split, 23), t(next, 0), 1},                               // ends at the midnight between
            {t(split, 22), t(split, 23, 59, 59, 999), 1},
            {t(split, 23, 59), t(split, 23, 59, 59, 500), 1},            // ends in the last second
            {t(next, 0), t(next, 1), 2},
            {t(next, 0), t(next, 0), 2},                                 // no length, at that midnight
            {t(split, 23, 59, 59, 999), t(next, 0, 0, 0, 1), 1},         // across it
            {t(split, 23, 30), t(next, 0, 30), 1},
            {t(split, 23, 30), t(next, 1, 30), 1},                       // across it and any clock change
            {t(first, 12), t(last, 12), 1},                              // across the whole second range
            {t(first.addDays(-1), 23), t(first, 0, 30), 0},              // begins before the first
            {t(first, 0), t(first, 0, 30), 1},
            {t(last, 23), t(last.addDays(1), 0), 2},                     // ends where the second ends
            {t(last, 23, 30), t(last.addDays(1), 0, 30), 2},
            {t(last.addDays(1), 0), t(last.addDays(1), 1), 0},
            {t(split, 1, 30), t(split, 3, 30), 1},                       // through any clock change
        };
        // Every case hangs on project 1 and task 1, and so on customer 1, which lets the sources
        // below select the same set of periods.
        for (int i = 0; i < cases.size(); ++i)
            period(100 + i, 1, 1, cases.at(i).begin, cases.at(i).end, QStringLiteral("case %1").arg(i));
        // Begins inside the first range but has no end. Its code 99 gives the case number -1,
        // which the check in the loop rejects.
        period(99, 1, 1, t(split, 23, 30), QVariant(), QStringLiteral("running"));
        // Both forms describe the same two stretches of days. The one with times of day ends at
        // 23:59:59 and still has to take in the fraction of a second up to midnight.
        const std::optional<TPeriodRange> ranges[] = {
            timeOfDay ? TimeOfDayRange(WallClock(first, QTime(0, 0)), WallClock(split, QTime(23, 59, 59)))
                      : WholeDaysRange(first, split),
            timeOfDay ? TimeOfDayRange(WallClock(next, QTime(0, 0)), WallClock(last, QTime(23, 59, 59)))
                      : WholeDaysRange(next, last)};
        // Both ranges must exist, because a missing one means "no restriction" to the queries and
        // would return all the finished periods.
        QVERIFY(ranges[0] && ranges[1]);

        const TReportRowSource reports(m_file->database());
        const TInvoiceRowSource invoices(m_file->database());
        // Four ways to ask for rows, wrapped in one signature so that they can be held to the same
        // expectations. Each code passed is 1, which matches the project, task and customer of the
        // cases.
        const QList<std::function<ReportTable(const std::optional<TPeriodRange> &)>> sources{
            [&](const auto &r) { return reports.periodRows(std::nullopt, r); },
            [&](const auto &r) { return reports.customerRows(1, r); },
            [&](const auto &r) { return invoices.invoiceRows(1, r); },
            [&](const auto &r) { return invoices.invoiceRows(1, r, QList<qint64>{1}); },
        };
        for (int s = 0; s < sources.size(); ++s) {
            // Starts at 0 for "in neither range" for each source, the same coding as the range
            // field of a case.
            QList<int> found(cases.size(), 0);
            for (int r = 0; r < 2; ++r) {
                const ReportTable rows = sources.at(s)(ranges[r]);
                const int code = rows.columnIndex(QStringLiteral("iCode"));
                for (int row = 0; row < rows.rowCount(); ++row) {
                    const qint64 c = rows.value(row, code).toLongLong() - 100;
                    QVERIFY2(c >= 0, qPrintable(QStringLiteral("source %1: a running period").arg(s)));
                    // Catches a period returned twice for one range as well as one returned for
                    // both, since the list is kept across the two ranges.
                    QVERIFY2(found.at(c) == 0, qPrintable(QStringLiteral("source %1: case %2 twice").arg(s).arg(c)));
                    found[c] = r + 1;
                }
            }
            // Runs after both ranges, so it also finds the cases that were missed and those that
            // should have stayed out.
            for (int i = 0; i < cases.size(); ++i)
                QVERIFY2(found.at(i) == cases.at(i).range,
                         qPrintable(QStringLiteral("source %1, case %2: range %3").arg(s).arg(i).arg(found.at(i))));
        }

        // "Anything to print?" follows the same rule: a range holding only a crossing period has it.
        exec(QStringLiteral("DELETE FROM dbQmPeriods WHERE iCode <> 105"));
        // Period 105 runs from one millisecond before the midnight to one millisecond after it. It
        // overlaps the second range, yet it belongs to the first alone because it begins there.
        QVERIFY(invoices.hasInvoiceRows(1, ranges[0]));
        QVERIFY(!invoices.hasInvoiceRows(1, ranges[1]));
    }

    // The Total Times Listing as it opens (a range of times of day from 12:00:00 AM to 11:59:59 PM):
    // periods that end in the last second of November or at the midnight after it are November's.
    void defaultTimeRangeTakesInTheLastSecond()
    {
        // Uses periods of its own around the end of November 2025, a night without a clock change
        // in the test's zone.
        exec(QStringLiteral("DELETE FROM dbQmPeriods"));
        auto t = [](int month, int day, int h, int m = 0, int s = 0, int ms = 0) {
            return toOleDate(WallClock(QDate(2025, month, day), QTime(h, m, s, ms)));
        };
        // Ends half a second after the 23:59:59 that the dialog shows as the end of the range, and
        // still has to be listed.
        period(1, 1, 1, t(11, 30, 23, 59), t(11, 30, 23, 59, 59, 500), QStringLiteral("last second"));
        period(2, 1, 1, t(11, 30, 23, 30), t(12, 1, 0), QStringLiteral("to midnight"));
        period(3, 1, 1, t(12, 1, 0), t(12, 1, 1), QStringLiteral("December"));
        std::unique_ptr<TqmsReports> d(dialog());
        d->gbTotalTimeSetDateTime->setChecked(true);
        d->gbTotalTimeSetDateTimeWhole->setChecked(false);
        // The times are checked and not set, because the test is about the values the page opens
        // with.
        QCOMPARE(d->dtTotalTimeBegin2->time(), QTime(0, 0));
        QCOMPARE(d->dtTotalTimeEnd2->time(), QTime(23, 59, 59));
        d->dtTotalTimeBegin->setDate(QDate(2025, 11, 1));
        d->dtTotalTimeEnd->setDate(QDate(2025, 11, 30));
        d->btnTotalTimes1->click();
        QCOMPARE(m_docs.size(), 1);
        const QStringList texts = ReportTexts(m_docs.first());
        QVERIFY(texts.contains(QStringLiteral("last second")));
        QVERIFY(texts.contains(QStringLiteral("to midnight")));
        // Begins exactly at the midnight after the range, so it belongs to December.
        QVERIFY(!texts.contains(QStringLiteral("December")));
        QVERIFY(texts.contains(QStringLiteral("From: 11/01/2025 to 11/30/2025 11:59:59 PM")));
    }

    // The header states the range that selected the rows, or none: never the page's unused dates
    // nor times of day that a whole-day range ignores.
    void headerStatesTheRangeApplied_data()
    {
        QTest::addColumn<int>("report");      // 0 Total Times Listing, 1 Customer Report
        QTest::addColumn<int>("range");       // 0 none, 1 whole days, 2 times of day
        QTest::addColumn<QString>("header");  // empty: no "From:" line at all
        // Without a range the listing takes in all finished periods, so a "From:" line would state
        // a restriction that was not applied.
        QTest::newRow("listing, no range") << 0 << 0 << QString();
        QTest::newRow("listing, whole days") << 0 << 1 << QStringLiteral("From: 03/01/2026 to 03/31/2026 11:59:59 PM");
        QTest::newRow("listing, times of day") << 0 << 2 << QStringLiteral("From: 03/01/2026 9:00:00 AM to 03/31/2026 5:30:59 PM");
        QTest::newRow("customer, no range") << 1 << 0 << QString();
        QTest::newRow("customer, whole days") << 1 << 1 << QStringLiteral("From: 03/01/2026 to 03/31/2026 11:59:59 PM");
    }
    void headerStatesTheRangeApplied()
    {
        QFETCH(int, report);
        QFETCH(int, range);
        QFETCH(QString, header);
        std::unique_ptr<TqmsReports> d(dialog());
        d->gbAbDec->setChecked(false);
        if (report == 0) {
            // Range 0 leaves the outer box off, 1 ticks both boxes, and 2 ticks the outer box
            // alone.
            d->gbTotalTimeSetDateTime->setChecked(range != 0);
            d->gbTotalTimeSetDateTimeWhole->setChecked(range == 1);
            d->dtTotalTimeBegin->setDate(QDate(2026, 3, 1));
            d->dtTotalTimeEnd->setDate(QDate(2026, 3, 31));
            // The times are set for the rows with whole days and with no range too. If the report
            // used them there, the header would show 9:00:00 AM or 5:30:59 PM and not the end of
            // the day.
            d->dtTotalTimeBegin2->setTime(QTime(9, 0));
            d->dtTotalTimeEnd2->setTime(QTime(17, 30, 59));
            d->btnTotalTimes1->click();
        } else {
            // The Customer Report works in whole days, so there are no times of day to set.
            d->gbCustomerSetDateTime->setChecked(range != 0);
            d->dtCustomerBegin->setDate(QDate(2026, 3, 1));
            d->dtCustomerEnd->setDate(QDate(2026, 3, 31));
            d->btnCustomer1->click();
        }
        QCOMPARE(m_docs.size(), 1);
        const QStringList texts = ReportTexts(m_docs.first());
        QStringList from;
        for (const QString &text : texts)
            if (text.startsWith(QStringLiteral("From: ")))
                from << text;
        // Joining the lines makes a second "From:" line fail as well. With no such line the result
        // is empty, which QCOMPARE treats as equal to the null QString of the rows without a
        // range.
        QCOMPARE(from.join(QLatin1Char('|')), header);
    }

    // A range of dates is searched by index, never by reading every period of the file.
    void rowsOfARangeSearchAnIndex_data()
    {
        QTest::addColumn<int>("source");   // 0: all projects, 1: one project, 2: one customer
        QTest::newRow("all projects") << 0;
        QTest::newRow("one project") << 1;
        QTest::newRow("one customer") << 2;
    }
    void rowsOfARangeSearchAnIndex()
    {
        QFETCH(int, source);
        const auto range = WholeDaysRange(QDate(2026, 3, 1), QDate(2026, 3, 31));
        QVERIFY(range);
        // The statement is taken from the code the reports use, with its parameters, so the plan
        // examined is for the same SQL.
        const QmReportQueries::Statement statement =
            source == 2 ? QmReportQueries::customerRowsStatement(1, range)
                        : QmReportQueries::periodRowsStatement(source == 1 ? std::optional<qint64>(1) : std::nullopt,
                                                               range);
        QSqlQuery plan(m_file->database());
        // With this prefix SQLite returns the steps of its plan in place of the rows. The
        // parameters are bound by position, in the order in which the statement lists them.
        QVERIFY(plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql));
        for (int i = 0; i < statement.params.size(); ++i)
            plan.bindValue(i, statement.params.at(i));
        QVERIFY(plan.exec());
        QStringList periodSteps;
        // Column 3 holds the description of the step, and p is the alias of the periods table in
        // the statement. The blanks around it keep other names that contain the letter from
        // matching.
        while (plan.next())
            if (const QString step = plan.value(3).toString(); step.contains(QStringLiteral(" p ")))
                periodSteps << step;
        // A plain full scan reads "SCAN p" with nothing after it, so it is not collected and the
        // count is 0. A scan along an index is collected but fails the next check. A covering
        // index is worded differently in the plan and would need that check adapted.
        QCOMPARE(periodSteps.size(), 1);
        QVERIFY2(periodSteps.first().startsWith(QStringLiteral("SEARCH p USING INDEX")),
                 qPrintable(periodSteps.first()));
    }

    // The dates the invoice and report dialogs remember: today where one is missing or unreadable.
    void rememberedDates_data()
    {
        QTest::addColumn<QString>("storedFrom");   // null: no key
        QTest::addColumn<QString>("storedTo");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const QDate today(2026, 3, 31);
        // A null QString leaves the key out of the file, while the "" further down writes a key
        // with an empty value. Both have to fall back to today, but they are different states of
        // the file.
        QTest::newRow("none stored") << QString() << QString() << today << today;
        QTest::newRow("both stored") << "02/01/2026" << "02/28/2026" << QDate(2026, 2, 1) << QDate(2026, 2, 28);
        // The two dates are judged separately: the unreadable end becomes today and the valid
        // start is kept.
        QTest::newRow("end unreadable") << "02/01/2026" << "13/45/2026" << QDate(2026, 2, 1) << today;
        QTest::newRow("start empty") << "" << "02/28/2026" << today << QDate(2026, 2, 28);
    }
    void rememberedDates()
    {
        QFETCH(QString, storedFrom);
        QFETCH(QString, storedTo);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        IniFile ini(m_file->iniPath());
        // Tests for null and not for empty, so that the row with an empty start really writes its
        // key.
        if (!storedFrom.isNull())
            ini.writeString(QStringLiteral("Reports"), QStringLiteral("dtAfrom"), storedFrom);
        if (!storedTo.isNull())
            ini.writeString(QStringLiteral("Reports"), QStringLiteral("dtATo"), storedTo);
        // Today is passed in as an argument, and the values are read through the object that has
        // just been written to, so no save is needed.
        const TRememberedDates dates = ReadRememberedDates(ini, QDate(2026, 3, 31));
        QCOMPARE(dates.from, from);
        QCOMPARE(dates.to, to);
    }

    void repairedMemo_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("repaired");   // null: left alone
        QTest::newRow("correct text") << QByteArray("Design") << QString();
        // Two literals are joined here, since the letter e right after the last hex escape would
        // be read as one more hex digit.
        QTest::newRow("correct UTF-8") << QByteArray("Gr\xc3\xbc\xc3\x9f" "e") << QString();
        // A memo that consists of nothing but the 0 is left as it is, and so is a 0 in the middle.
        // What marks a text as damaged is a 0 at its end.
        QTest::newRow("a lone 0") << QByteArray(1, '\0') << QString();
        // The length is given wherever a 0 is part of the data, because otherwise the array would
        // end at the first 0.
        QTest::newRow("0 inside, not last") << QByteArray("a\0b", 3) << QString();
        QTest::newRow("trailing 0") << QByteArray("abc\0", 4) << "abc";
        // Once a trailing 0 is found, blanks at both ends go too, while the blank between x and y
        // stays.
        QTest::newRow("blanks and 0s") << QByteArray("  x y \0\0", 8) << "x y";
        // The single byte e9 is not valid UTF-8 and is read as an 8-bit character. The next row
        // holds the same word as UTF-8, which must not be decoded byte by byte into two
        // characters.
        QTest::newRow("8-bit text") << QByteArray("caf\xe9\0", 5) << QString::fromUtf8("café");
        QTest::newRow("UTF-8 text") << QByteArray("caf\xc3\xa9\0", 6) << QString::fromUtf8("café");
    }
    void repairedMemo()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, repaired);
        const auto result = RepairedMemo(stored);
        // No result means "leave the stored text alone", so callers can tell it from a repair that
        // yields a text.
        QCOMPARE(result.has_value(), !repaired.isNull());
        if (result)
            QCOMPARE(*result, repaired);
    }

    // ---- Total Times Listing -------------------------------------------------------------------

    void totalsEqualTheirRows()
    {
        std::unique_ptr<TqmsReports> d(dialog());
        // With the range off the listing also takes in the period in April, so the whole seed
        // apart from the running period is printed.
        d->gbTotalTimeSetDateTime->setChecked(false);
        d->btnTotalTimes1->click();
        QCOMPARE(m_docs.size(), 1);
        // The listing has the work times brought up to date once per click.
        QCOMPARE(m_reCalcs, 1);
        const QStringList texts = ReportTexts(m_docs.first());
        QVERIFY(!texts.contains(QStringLiteral("still running")));
        QVERIFY(texts.contains(QStringLiteral("April")));
        QVERIFY(texts.contains(QStringLiteral("Acme <b>Works</b>")));
        QVERIFY(texts.contains(QStringLiteral("1h:30m:0s")));
        // Wall clock, as stored; the day name in the user's language.
        QVERIFY(texts.contains(
            QStringLiteral("03/29 %1, 03:30:00").arg(QLocale().dayName(Qt::Sunday, QLocale::ShortFormat))));
        // The number of footers is compared as well as the sums, because a report without footers
        // would have no mismatches and pass unnoticed.
        QStringList mismatches;
        QCOMPARE(checkFooters(m_docs.first(), &mismatches), 4 + 3);   // four tasks, three projects
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QLatin1Char(';'))));
        screenshotOf(m_docs.first(), QStringLiteral("report-total-times.png"));
    }

    // A name too long for its line wraps within the page; nothing printed below it overlaps it.
    void longNamesWrapWithinThePage_data()
    {
        QTest::addColumn<bool>("customer");
        QTest::newRow("total times listing") << false;
        QTest::newRow("customer report") << true;
    }

    void longNamesWrapWithinThePage()
    {
        QFETCH(bool, customer);
        // 150 letters without a blank cannot be wrapped between words, so the line has to be
        // broken inside the word. The short words around it check ordinary wrapping beside it.
        const QString project = QStringLiteral("Website ") + QString(150, QLatin1Char('P')) + QStringLiteral(" and more");
        const QString task = QStringLiteral("Design ") + QString(150, QLatin1Char('T'));
        exec(QStringLiteral("UPDATE dbQmProjects SET sProjectName = ? WHERE iCode = 1"), {project});
        exec(QStringLiteral("UPDATE dbQmTasks SET sTaskName = ? WHERE iCode = 1"), {task});
        std::unique_ptr<TqmsReports> d(dialog());
        if (customer) {
            // The Customer Report sits on the second page of the dialog. Project 1 belongs to the
            // customer selected there, so both reports print the renamed project and task.
            d->nb->setCurrentIndex(1);
            d->gbCustomerSetDateTime->setChecked(false);
            d->btnCustomer1->click();
        } else {
            d->gbTotalTimeSetDateTime->setChecked(false);
            d->btnTotalTimes1->click();
        }
        QCOMPARE(m_docs.size(), 1);
        const ReportDocument &doc = m_docs.first();
        // Wrapping puts line breaks into the printed text, so both sides are compared without
        // breaks and blanks.
        auto squeezed = [](QString t) { return t.remove(QLatin1Char('\n')).remove(QLatin1Char(' ')); };
        for (const QString &name : {project, task}) {
            bool found = false;
            for (const ReportPage &page : doc.pages)
                for (const ReportItem &item : page.items) {
                    if (item.kind != ReportItem::Text || squeezed(item.text) != squeezed(name))
                        continue;
                    found = true;
                    QVERIFY(item.text.contains(QLatin1Char('\n')));
                    // The rectangle has to be as high as its lines: three lines need at least
                    // three line heights. The 0.01 allows for floating-point rounding.
                    QVERIFY(item.rect.height() >= (item.text.count(QLatin1Char('\n')) + 1) * item.lineHeight - 0.01);
                    // Checks the other texts on the same page. Each is shrunk by 0.01 on every
                    // side, so that two rectangles that merely touch do not count as overlapping.
                    for (const ReportItem &other : page.items)
                        if (&other != &item && other.kind == ReportItem::Text)
                            QVERIFY2(!other.rect.adjusted(0.01, 0.01, -0.01, -0.01).intersects(item.rect),
                                     qPrintable(other.text));
                }
            // Without this the test would pass if the name were cut short, since no item would
            // then match and no check would run.
            QVERIFY(found);
        }
    }

    void decimalTime()
    {
        std::unique_ptr<TqmsReports> d(dialog());
        d->gbTotalTimeSetDateTime->setChecked(false);
        d->gbAbDec->setChecked(true);
        // Uses the other print button of the page; its document arrives through the same callback.
        d->btnTotalTimes2->click();
        const QStringList texts = ReportTexts(m_docs.first());
        QVERIFY(texts.contains(QStringLiteral("1.50")));   // kick-off
        QVERIFY(texts.contains(QStringLiteral("0.33")));   // call
        // 110 / 60 is 1.8333, printed with two places.
        QVERIFY(texts.contains(QStringLiteral("1.83")));   // Design: 110 minutes
    }

    // A spreadsheet can sum the listing: working time and decimal hours are numeric cells with a
    // number format, written free of the locale (also where "," is the decimal mark).
    void xlsxFiguresAreNumbers_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<bool>("decimal");
        QTest::addColumn<QByteArrayList>("values");   // <v> of the kick-off line and the Design task
        QTest::addColumn<QString>("text");            // how the kick-off line prints
        for (const char *locale : {"C", "de_DE.UTF-8"}) {
            // A spreadsheet stores a length of time as a fraction of a day: 90 of 1440 minutes is
            // 0.0625, and 110 minutes is 0.0763888... The second value is left open at the end,
            // because its last digits depend on how the number is written out.
            QTest::addRow("%s, work time", locale) << QByteArray(locale) << false
                                                   << QByteArrayList{"<v>0.0625</v>", "<v>0.076388888888888"}
                                                   << QStringLiteral("1h:30m:0s");
            // Decimal hours are stored rounded to two places, as they are printed: 1.83 and not
            // 1.8333.
            QTest::addRow("%s, decimal", locale) << QByteArray(locale) << true
                                                 << QByteArrayList{"<v>1.5</v>", "<v>1.83</v>"} << QStringLiteral("1.50");
        }
    }
    void xlsxFiguresAreNumbers()
    {
        QFETCH(QByteArray, locale);
        QFETCH(bool, decimal);
        QFETCH(QByteArrayList, values);
        QFETCH(QString, text);
        // The locale has to be active before the dialog is built and the file is written. Machines
        // without the German locale skip those rows.
        const LocaleGuard guard(locale.constData());
        if (!guard.active())
            QSKIP("locale not installed");
        std::unique_ptr<TqmsReports> d(dialog());
        d->gbTotalTimeSetDateTime->setChecked(false);
        d->gbAbDec->setChecked(decimal);
        d->btnTotalTimes1->click();
        QCOMPARE(m_docs.size(), 1);
        QVERIFY(ReportTexts(m_docs.first()).contains(text));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("times.xlsx"));
        QString error;
        QVERIFY2(ExportReport(m_docs.first(), ReportExportFormat::Xlsx, path, &error), qPrintable(error));
        // Reads one entry of the xlsx file, which is a zip archive, by way of the unzip program,
        // so that program must be installed. The result is empty if it cannot run or the entry
        // does not exist.
        auto entry = [&path](const char *name) {
            QProcess unzip;
            unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QLatin1String(name)});
            unzip.waitForFinished(60000);
            return unzip.readAllStandardOutput();
        };
        const QByteArray sheet = entry("xl/worksheets/sheet1.xml");
        // Makes sure that unzip worked. The check on the shared strings below expects something to
        // be absent and would pass on empty output.
        QVERIFY(!sheet.isEmpty());
        for (const QByteArray &value : values)
            QVERIFY2(sheet.contains(value), value.constData());
        // Texts in cells are kept in this entry, so the printed figure must not turn up here. If
        // it did, the cell would hold a text that cannot be summed.
        QVERIFY(!entry("xl/sharedStrings.xml").contains(text.toUtf8()));
        // The quotation marks of the format appear as entities because it is stored in an XML
        // attribute. The brackets around h let the hours run past 24.
        QVERIFY(entry("xl/styles.xml").contains(decimal ? QByteArray("#,##0.00") : QByteArray("[h]&quot;h:&quot;m")));
    }

    void wholeDayRangeIncludesTheLastDay()
    {
        std::unique_ptr<TqmsReports> d(dialog());
        // Although the end date is given as 31 March, the range runs to the midnight after it,
        // which takes in the period from 23:00:00 to 23:59:55.
        wholeMarch(d.get());
        d->btnTotalTimes1->click();
        const QStringList texts = ReportTexts(m_docs.first());
        QVERIFY(texts.contains(QStringLiteral("late on the last day")));
        QVERIFY(!texts.contains(QStringLiteral("April")));
        QVERIFY(texts.contains(QStringLiteral("From: 03/01/2026 to 03/31/2026 11:59:59 PM")));
    }

    void exactRangeBoundsBothEnds()
    {
        std::unique_ptr<TqmsReports> d(dialog());
        d->gbTotalTimeSetDateTime->setChecked(true);
        d->gbTotalTimeSetDateTimeWhole->setChecked(false);
        QVERIFY(d->dtTotalTimeBegin2->isEnabled());
        // The kick-off begins exactly at the lower bound, 2 March at 09:00, and the call ends
        // exactly at the upper one, 3 March at 09:20. Both count as inside.
        d->dtTotalTimeBegin->setDate(QDate(2026, 3, 2));
        d->dtTotalTimeBegin2->setTime(QTime(9, 0));
        d->dtTotalTimeEnd->setDate(QDate(2026, 3, 3));
        d->dtTotalTimeEnd2->setTime(QTime(9, 20));
        d->btnTotalTimes1->click();
        QStringList texts = ReportTexts(m_docs.first());
        QVERIFY(texts.contains(QStringLiteral("kick-off")));
        QVERIFY(texts.contains(QStringLiteral("call")));   // ends exactly at the bound
        QVERIFY(!texts.contains(QStringLiteral("hedge")));

        d->dtTotalTimeEnd->setDate(QDate(2026, 3, 2));
        d->dtTotalTimeEnd2->setTime(QTime(9, 0));   // equal begin and end
        d->btnTotalTimes1->click();
        // Still the one document from the first click: a range of times whose begin equals its end
        // is refused with the same message as a reversed one.
        QCOMPARE(m_docs.size(), 1);
        QCOMPARE(m_boxes->last().title, QStringLiteral("Start Date cannot be Later than End Date"));
    }

    void refusals()
    {
        std::unique_ptr<TqmsReports> d(dialog());
        wholeMarch(d.get());
        // The end stays at 31 March, so the start is now two days after it.
        d->dtTotalTimeBegin->setDate(QDate(2026, 4, 2));
        d->btnTotalTimes1->click();
        QCOMPARE(m_boxes->last().title, QStringLiteral("Start Date cannot be Later than End Date"));

        // A valid range in a month without periods gets as far as the query and is then refused
        // for having no rows.
        d->dtTotalTimeBegin->setDate(QDate(2025, 1, 1));
        d->dtTotalTimeEnd->setDate(QDate(2025, 1, 31));
        d->btnTotalTimes1->click();
        QCOMPARE(m_boxes->last().title, QStringLiteral("Nothing to Print"));

        // The range is switched off so that the project filter alone decides. The typed name
        // matches no project and must not be taken as "all projects".
        d->gbTotalTimeSetDateTime->setChecked(false);
        d->cbProject->setChecked(true);
        d->cbProjects->setEditText(QStringLiteral("No such project"));
        d->btnTotalTimes1->click();
        QCOMPARE(m_boxes->last().title, QStringLiteral("Please select a Project"));
        QVERIFY(m_docs.isEmpty());

        // The same dialog prints once the name is valid. The three refusals left the list of
        // documents empty, so this one is the first.
        d->cbProjects->setEditText(QStringLiteral("Logo"));
        d->btnTotalTimes1->click();
        const QStringList texts = ReportTexts(m_docs.first());
        QVERIFY(texts.contains(QStringLiteral("Sketch")));
        QVERIFY(!texts.contains(QStringLiteral("Design")));
    }

    void memoRepairRewritesOnlyDamagedTexts()
    {
        // The cast stores the raw bytes as text, though they are not valid UTF-8. The literal is
        // split because the letters after the escape are hex digits themselves. The 9 bytes end in
        // a blank and a 0.
        exec(QStringLiteral("UPDATE dbQmPeriods SET sDescription = CAST(? AS TEXT) WHERE iCode = 1"),
             {QByteArray("kick\xf6" "ff \0", 9)});
        // Valid UTF-8 with a blank and a 0 at the end: the repair must cut these off and leave the
        // umlauts intact.
        exec(QStringLiteral("UPDATE dbQmTasks SET sDescription = ? WHERE iCode = 2"),
             {QString::fromUtf8("Grüße ") + QChar(0)});
        // Ends in a blank but has no trailing 0, so it does not count as damaged. The comparison
        // uses hex to show that the bytes, the blank included, stay the same.
        exec(QStringLiteral("UPDATE dbQmProjects SET sDescription = ? WHERE iCode = 2"), {QString::fromUtf8("Grüße, 東京 ")});
        const QVariant before = value(QStringLiteral("SELECT hex(sDescription) FROM dbQmProjects WHERE iCode = 2"));
        std::unique_ptr<TqmsReports> d(dialog());
        d->gbTotalTimeSetDateTime->setChecked(false);
        // The click alone sets off the repair. It runs before the rows are read, since the printed
        // text below is already the repaired one.
        d->btnTotalTimes1->click();
        QCOMPARE(value(QStringLiteral("SELECT sDescription FROM dbQmPeriods WHERE iCode = 1")).toString(),
                 QString::fromUtf8("kick\u00f6ff"));
        QCOMPARE(value(QStringLiteral("SELECT sDescription FROM dbQmTasks WHERE iCode = 2")).toString(),
                 QString::fromUtf8("Grüße"));
        QCOMPARE(value(QStringLiteral("SELECT hex(sDescription) FROM dbQmProjects WHERE iCode = 2")), before);
        QVERIFY(ReportTexts(m_docs.first()).contains(QString::fromUtf8("kick\u00f6ff")));
    }

    // ---- Customer Report -----------------------------------------------------------------------

    void customerReport()
    {
        std::unique_ptr<TqmsReports> d(dialog());
        d->nb->setCurrentIndex(1);
        // A customer is already selected when the page opens, so the test does not choose one.
        QCOMPARE(d->cbCustomer->currentText(), QStringLiteral("Bakery & Co"));
        d->gbCustomerSetDateTime->setChecked(true);
        d->dtCustomerBegin->setDate(QDate(2026, 3, 1));
        d->dtCustomerEnd->setDate(QDate(2026, 3, 31));
        d->btnCustomer1->click();
        QCOMPARE(m_docs.size(), 1);
        // Unlike the Total Times Listing, this report does not ask for a recalculation.
        QCOMPARE(m_reCalcs, 0);
        const QStringList texts = ReportTexts(m_docs.first());
        QVERIFY(texts.contains(QStringLiteral("Total Time Listing for Customer Bakery & Co")));
        QVERIFY(texts.contains(QStringLiteral("late on the last day")));
        QVERIFY(!texts.contains(QStringLiteral("April")));
        QVERIFY(!texts.contains(QStringLiteral("hedge")));   // another customer's
        QVERIFY(!texts.contains(QStringLiteral("still running")));
        QStringList mismatches;
        // The tasks Design, Build and Sketch, and the projects Website and Logo. Garden belongs to
        // the other customer and adds no footers.
        QCOMPARE(checkFooters(m_docs.first(), &mismatches), 3 + 2);
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QLatin1Char(';'))));
        screenshotOf(m_docs.first(), QStringLiteral("report-customer.png"));

        // One day after the end date that is still set, so the range is reversed and refused.
        d->dtCustomerBegin->setDate(QDate(2026, 4, 1));
        d->btnCustomer1->click();
        QCOMPARE(m_boxes->last().title, QStringLiteral("Start Date cannot be Later than End Date"));
        if (!ScreenshotPath(QStringLiteral("reports-dialog.png")).isEmpty()) {
            d->show();
            d->grab().save(ScreenshotPath(QStringLiteral("reports-dialog.png")));
        }
    }

    // A read that fails on the way (here the company's name) is shown in a box; nothing is printed.
    void failedReadIsShown()
    {
        // The name of the company is needed for the heading alone. Without its table the periods
        // can still be read, so the failure comes partway through building the report.
        exec(QStringLiteral("DROP TABLE dbQmCompany"));
        std::unique_ptr<TqmsReports> d(dialog());
        wholeMarch(d.get());
        // Counted after the dialog is built, so that the test looks at the boxes of the click
        // alone and expects exactly one.
        const int boxes = m_boxes->count();
        d->btnTotalTimes1->click();
        QCOMPARE(m_boxes->count(), boxes + 1);
        QVERIFY2(m_boxes->last().text.contains(QStringLiteral("dbQmCompany")), qPrintable(m_boxes->last().text));
        QVERIFY(m_docs.isEmpty());
    }

    void noCustomers()
    {
        exec(QStringLiteral("DELETE FROM dbQmCustomers"));
        std::unique_ptr<TqmsReports> d(dialog());
        // Refused for lack of a customer, whatever dates the page holds.
        d->btnCustomer1->click();
        QCOMPARE(m_boxes->last().title,
                 QStringLiteral("There are no customers. Please create a new customer before printing"));
        QVERIFY(m_docs.isEmpty());
    }

    // ---- settings and enabling -----------------------------------------------------------------

    // A day whose midnight the clocks skip is a day like any other: both pages show it, a report
    // over it takes its periods, and the settings keep it.
    void datesOnAMissingMidnight_data()
    {
        // In both zones the first date is a day without a midnight. The row for Beirut uses it as
        // start and end, so the range is that single day.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("Santiago") << QByteArray("America/Santiago") << QDate(2025, 9, 7) << QDate(2025, 10, 6);
        QTest::newRow("Beirut") << QByteArray("Asia/Beirut") << QDate(2025, 3, 30) << QDate(2025, 3, 30);
    }
    void datesOnAMissingMidnight()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const TimeZoneGuard tz(zone.constData());
        // Checks the assumption of the test: Qt gives either an invalid time or one moved away
        // from 00:00. If the machine's zone data had a normal midnight here, the rest would prove
        // nothing.
        QVERIFY(!QDateTime(from, QTime(0, 0)).isValid() || QDateTime(from, QTime(0, 0)).time() != QTime(0, 0));
        // Begins at 00:30 on the wall clock, inside the hour that is skipped, and still belongs to
        // that day.
        period(20, 1, 1, toOleDate(WallClock(from, QTime(0, 30))), toOleDate(WallClock(from, QTime(1, 30))),
               QStringLiteral("in the first hour"));
        {
            // The dates have to be saved to disk before the dialog is made, because it reads the
            // file through an object of its own.
            IniFile ini(m_file->iniPath());
            ini.writeString(QStringLiteral("Reports"), QStringLiteral("dtAfrom"), ShortDateText(from));
            ini.writeString(QStringLiteral("Reports"), QStringLiteral("dtATo"), ShortDateText(to));
            QVERIFY(ini.save());
        }
        {
            std::unique_ptr<TqmsReports> d(dialog());
            QCOMPARE(d->dtTotalTimeBegin->date(), from);
            QCOMPARE(d->dtTotalTimeEnd->date(), to);
            // Changing pages carries the dates over. Both directions are tried, since a conversion
            // by way of midnight could shift the date on any of these steps.
            d->nb->setCurrentIndex(1);
            QCOMPARE(d->dtCustomerBegin->date(), from);
            QCOMPARE(d->dtCustomerEnd->date(), to);
            d->gbCustomerSetDateTime->setChecked(true);
            d->btnCustomer1->click();
            d->nb->setCurrentIndex(0);
            QCOMPARE(d->dtTotalTimeBegin->date(), from);
            QCOMPARE(d->dtTotalTimeEnd->date(), to);
            d->gbTotalTimeSetDateTime->setChecked(true);
            d->gbTotalTimeSetDateTimeWhole->setChecked(true);
            d->btnTotalTimes1->click();
            // Neither report was refused, so there must be one document from each page.
            QCOMPARE(m_boxes->count(), 0);
            QCOMPARE(m_docs.size(), 2);
            for (const ReportDocument &doc : m_docs)
                QVERIFY(ReportTexts(doc).contains(QStringLiteral("in the first hour")));
        }
        // Read after the block above has ended and the dialog is gone, so the file holds what the
        // dialog left behind.
        const IniFile ini(m_file->iniPath());
        QCOMPARE(ini.readString(QStringLiteral("Reports"), QStringLiteral("dtAfrom")), ShortDateText(from));
        QCOMPARE(ini.readString(QStringLiteral("Reports"), QStringLiteral("dtATo")), ShortDateText(to));
    }

    void settingsAndEnabling()
    {
        {
            // The block ends the life of the first dialog before the settings are read back.
            std::unique_ptr<TqmsReports> d(dialog());
            QVERIFY(d->gbTotalTimeSetDateTime->isChecked());   // default on
            if (!ScreenshotPath(QStringLiteral("reports-dialog-total.png")).isEmpty()) {
                d->show();
                d->grab().save(ScreenshotPath(QStringLiteral("reports-dialog-total.png")));
            }
            QVERIFY(!d->gbTotalTimeSetDateTimeWhole->isChecked());
            QVERIFY(d->dtTotalTimeBegin2->isEnabled());
            // Whole days make the times of day meaningless, so their fields are disabled. Turning
            // the outer box off then disables the choice of whole days as well.
            d->gbTotalTimeSetDateTimeWhole->setChecked(true);
            QVERIFY(!d->dtTotalTimeBegin2->isEnabled());
            d->gbTotalTimeSetDateTime->setChecked(false);
            QVERIFY(!d->gbTotalTimeSetDateTimeWhole->isEnabled());
            // The range of the customer page has a switch of its own, which is off when the dialog
            // opens.
            QVERIFY(!d->dtCustomerBegin->isEnabled());
            d->dtTotalTimeBegin->setDate(QDate(2026, 2, 1));
            d->dtTotalTimeEnd->setDate(QDate(2026, 2, 28));
            d->nb->setCurrentIndex(1);   // the customer page takes the dates over
            QCOMPARE(d->dtCustomerBegin->date(), QDate(2026, 2, 1));
            QCOMPARE(d->dtCustomerEnd->date(), QDate(2026, 2, 28));
            d->cbProject->setChecked(true);
        }
        const IniFile ini(m_file->iniPath());
        QCOMPARE(ini.readString(QStringLiteral("Reports"), QStringLiteral("dtAfrom")), QStringLiteral("02/01/2026"));
        QCOMPARE(ini.readString(QStringLiteral("Reports"), QStringLiteral("dtATo")), QStringLiteral("02/28/2026"));
        // The defaults passed here are the opposite of what is expected, so a key that was not
        // written fails the test.
        QVERIFY(!ini.readBool(QStringLiteral("Reports"), QStringLiteral("ProjectTime"), true));
        QVERIFY(ini.readBool(QStringLiteral("Reports"), QStringLiteral("ReportProjectFilter"), false));
        // A second dialog on the same settings file shows that the stored values are also read
        // back, and not just written.
        std::unique_ptr<TqmsReports> again(dialog());
        QCOMPARE(again->dtTotalTimeBegin->date(), QDate(2026, 2, 1));
        QVERIFY(again->cbProject->isChecked());
    }
};

// Supplies a main function with an application object, which the dialog's widgets need. The
// generated moc code is included below because the class with Q_OBJECT is defined in a source file
// and not in a header.
QTEST_MAIN(tst_reports)
#include "tst_reports.moc"
