/*
 * Checks the CSV export at three levels: the text of one value, the whole file written for a
 * table, and the dialog that starts the export. Each test works on a fresh data file made by
 * init() and removed by cleanup(). Exported bytes go through the strict reader readCsv(), so a
 * quoting mistake appears as a parse error or a wrong record count. The failure tests make the
 * write, the query or the folder fail, then compare the target's bytes and the folder's listing
 * with what was there before.
 */
#include "app/data/QmDataChanges.h"
#include "app/billing/qmbFileExport.h"
#include "app/billing/qmbInvoiceInfo.h"
#include "app/billing/qmbReports.h"
#include "app/dialogs/qmbRecordDialog.h"
#include "common/Shell32API.h"
#include "platform/ini/IniFile.h"
#include "platform/sql/OleDate.h"
#include "platform/sql/SqlConnection.h"
#include "platform/widgets/RecentEntriesEdit.h"
#include "tests/support/RecordingServices.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TemplateDataFile.h"

#include "tests/support/FileFixture.h"
#include "tests/support/TimeZoneGuard.h"

#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// A strict RFC 4180 reader: fields separated by ",", records by CR LF; a quoted field may hold
// anything with quotes doubled; a bare quote inside an unquoted field, a lone CR or LF outside
// quotes, or a missing final CR LF is an error (empty result).
std::optional<QList<QStringList>> readCsv(const QByteArray &bytes)
{
    // Bytes that are not valid UTF-8 become replacement characters here, so an encoding error
    // shows up later as a text mismatch, not as an empty result.
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> records;
    QStringList record;
    QString field;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        // Each pass reads one field and the separator behind it. A quote opens a quoted field only
        // as the field's first character.
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            for (;;) {
                if (i >= n)
                    return std::nullopt;
                if (text.at(i) == QLatin1Char('"')) {
                    // Two quotes in a row stand for one and the field goes on; a single quote
                    // closes it. The bytes "say ""hi""" therefore read as: say "hi".
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    // After the closing quote only a comma or CR LF may follow, which the checks
                    // below enforce: "a"b is an error.
                    ++i;
                    break;
                }
                field += text.at(i++);
            }
        } else {
            // A bare field ends at a comma or a CR. A quote or LF met before that means the writer
            // should have quoted the field.
            while (i < n && text.at(i) != QLatin1Char(',') && text.at(i) != QLatin1Char('\r')) {
                if (text.at(i) == QLatin1Char('"') || text.at(i) == QLatin1Char('\n'))
                    return std::nullopt;
                field += text.at(i++);
            }
        }
        if (i < n && text.at(i) == QLatin1Char(',')) {
            record.append(field);
            field.clear();
            ++i;
        } else if (i + 1 < n && text.at(i) == QLatin1Char('\r') && text.at(i + 1) == QLatin1Char('\n')) {
            // CR LF ends the field and the record together, so a blank line counts as a record
            // with one empty field.
            record.append(field);
            field.clear();
            records.append(record);
            record.clear();
            i += 2;
        } else {
            // Reached by a CR without its LF, by text after a closing quote, and by a last record
            // without CR LF.
            return std::nullopt;
        }
    }
    // The loop runs out normally only after a comma or CR LF, so a leftover record means that the
    // text ended in a comma: "a," leaves "a" pending. Empty input gives an empty list, not an
    // error.
    if (!record.isEmpty() || !field.isEmpty())
        return std::nullopt;
    return records;
}

// A missing file and an empty one both give an empty array, so tests that care about the
// difference also ask QFileInfo::exists().
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test runs a function once for each row of its _data partner, with init() and cleanup() around
// every row, so no row sees the records or files another row left in the data file's folder.
class tst_fileExport : public QObject
{
    Q_OBJECT
private:
    // As a member it holds for the whole life of the test object, so the zone is set before the
    // first test row is built.
    const TimeZoneGuard m_zone{"America/New_York"};   // a zone with daylight saving
    TemplateDataFile *m_file = nullptr;

    // Needs m_file, so it works only between init() and cleanup().
    void exec(const QString &sql, const QVariantList &params = {}) { m_file->exec(sql, params); }

private slots:
    // When a check fails here, Qt Test does not run the test function, so the tests can use m_file
    // without testing it.
    void init()
    {
        m_file = new TemplateDataFile;
        QVERIFY(m_file->isOpen());
    }
    void cleanup()
    {
        delete m_file;
        m_file = nullptr;
    }

    // ---- value forms ---------------------------------------------------------------------------

    void field_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "Design" << "Design";
        QTest::newRow("empty") << "" << "";
        // A comma, a quote, a CR or an LF makes the field quoted; the rows without one of these
        // expect the text unchanged.
        QTest::newRow("comma") << "a, b" << "\"a, b\"";
        // Both inner quotes are doubled and the whole is wrapped in one more pair, which gives
        // three quotes at the end.
        QTest::newRow("quote") << "say \"hi\"" << "\"say \"\"hi\"\"\"";
        QTest::newRow("CR LF") << "one\r\ntwo" << "\"one\r\ntwo\"";
        QTest::newRow("LF") << "one\ntwo" << "\"one\ntwo\"";
        // Only the comma separates fields in this export, so a semicolon needs no quotes.
        QTest::newRow("semicolon stays bare") << "a;b" << "a;b";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Café – 東京") << QString::fromUtf8("Café – 東京");
    }
    void field()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(CsvField(text), field);
    }

    // The column's name selects the form: the same integer type gives True under bPayable and
    // digits under iCode. The rows fix each form, its null and its edge values.
    void value_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        // 8 March 2026 02:30 does not exist in New York; stored wall-clock times survive as they are.
        const double gap = toOleDate(QDateTime(QDate(2026, 3, 8), QTime(0, 0))) + 2.5 / 24;
        // 2.5 / 24 of a day after midnight is 02:30. Adding the fraction avoids building a local
        // QDateTime for a time the zone skips.
        QTest::newRow("date in the DST gap") << "dtBeginTime" << QVariant(gap) << "03/08/2026 02:30:00";
        // Dates count days from 30 December 1899, so 46000 is 9 December 2025; midnight is still
        // written out as 00:00:00.
        QTest::newRow("midnight") << "dtEndTime" << QVariant(46000.0) << "12/09/2025 00:00:00";
        // Work time is a duration but is written as a date like other dt columns: 1.5 is one and a
        // half days after 30 December 1899.
        QTest::newRow("work time") << "dtWorkTime" << QVariant(1.5) << "12/31/1899 12:00:00";
        // Null must stay empty; taken as 0 it would read as 12/30/1899.
        QTest::newRow("null date") << "dtEndTime" << QVariant(QMetaType(QMetaType::Double)) << "";
        QTest::newRow("true") << "bPayable" << QVariant(qlonglong(1)) << "True";
        QTest::newRow("false") << "bHide" << QVariant(qlonglong(0)) << "False";
        QTest::newRow("money") << "fBilling" << QVariant(50.0) << "50.00";
        // Money has at least two decimals and keeps up to four: 50 becomes 50.00, while 12.3456 is
        // not rounded.
        QTest::newRow("money four decimals") << "fBilling" << QVariant(12.3456) << "12.3456";
        QTest::newRow("money large, no separator") << "fBilling" << QVariant(1234567.5) << "1234567.50";
        QTest::newRow("money negative") << "fBilling" << QVariant(-0.1) << "-0.10";
        QTest::newRow("integer") << "iCode" << QVariant(qlonglong(1234567)) << "1234567";
        // The value looks like a column name with a prefix; only the real column name may choose
        // the form.
        QTest::newRow("text") << "sTaskName" << QVariant(QStringLiteral("bTrue")) << "bTrue";
        QTest::newRow("null text") << "sDescription" << QVariant(QMetaType(QMetaType::QString)) << "";
        // The name begins with "b" but goes on in lower case, so 7 stays a number and does not
        // become True.
        QTest::newRow("name that only starts like a prefix") << "bar" << QVariant(qlonglong(7)) << "7";
    }
    void value()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(CsvValue(column, value), text);
    }

    // ---- writing the file ----------------------------------------------------------------------

    void emptyTableGivesTheHeaderAlone()
    {
        const QString path = m_file->filePath(QStringLiteral("p.csv"));
        QString error;
        QVERIFY2(ExportTableToCsv(m_file->database(), QStringLiteral("dbQmPeriods"), path, &error), qPrintable(error));
        // The header comes from the table's columns, not from its rows. Its order also fixes the
        // positions that awkwardTextsRoundTrip() uses: 3 begin, 4 end, 6 payable, 8 rate.
        QCOMPARE(readAll(path), QByteArray("iCode,iLinkToProjectCode,iLinkToTaskCode,dtBeginTime,dtEndTime,bTrack,"
                                           "bPayable,bPaidup,fBilling,sDescription,iCategory\r\n"));
    }

    // Sends texts that are hard to quote through the export and the strict reader, and expects
    // them back character for character.
    void awkwardTextsRoundTrip()
    {
        const QStringList notes{QStringLiteral("comma, inside"), QStringLiteral("\"quoted\" and \"\""),
                                QStringLiteral("two\r\nlines"), QStringLiteral("bare\nLF and bare\rCR"),
                                QString::fromUtf8("Grüße, 東京 – ✓"), QStringLiteral(" "), QString()};
        // Period i begins at 06:00, i days after 9 December 2025. The first has a null end, as a
        // running period does. The last note is bound as a typed null, so the column holds SQL
        // NULL and not an empty text.
        for (int i = 0; i < notes.size(); ++i)
            exec(QStringLiteral("INSERT INTO dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, "
                                "dtEndTime, bPayable, fBilling, sDescription) VALUES (?, 1, 2, ?, ?, 1, 42.5, ?)"),
                 {i + 1, 46000.25 + i, i == 0 ? QVariant() : QVariant(46000.5 + i),
                  notes.at(i).isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(notes.at(i))});
        const QString path = m_file->filePath(QStringLiteral("p.csv"));
        QString error;
        QVERIFY2(ExportTableToCsv(m_file->database(), QStringLiteral("dbQmPeriods"), path, &error), qPrintable(error));
        const auto records = readCsv(readAll(path));
        QVERIFY(records);
        // One record per period plus the header; a line break inside a note must not add a record.
        QCOMPARE(records->size(), notes.size() + 1);
        const int note = int(records->first().indexOf(QStringLiteral("sDescription")));
        QVERIFY(note >= 0);
        for (int i = 0; i < notes.size(); ++i) {
            const QStringList &r = records->at(i + 1);
            QCOMPARE(r.size(), records->first().size());
            // CSV has no null, so a null note comes back as an empty field.
            QCOMPARE(r.at(note), notes.at(i).isNull() ? QString() : notes.at(i));
            QCOMPARE(r.at(0), QString::number(i + 1));
        }
        // Period 1 checks the other columns: 46000.25 is 06:00, and 42.5 gets its second decimal.
        const QStringList first = records->at(1);
        QCOMPARE(first.at(3), QStringLiteral("12/09/2025 06:00:00"));
        QCOMPARE(first.at(4), QString());   // still running
        QCOMPARE(first.at(6), QStringLiteral("True"));
        QCOMPARE(first.at(8), QStringLiteral("42.50"));
    }

    // The rows come from ExportTables(), so a table added to that list is tested without a change
    // here.
    void eachTableOfTheDemoFileReadsBack_data()
    {
        QTest::addColumn<QString>("table");
        for (const QString &t : ExportTables())
            QTest::newRow(qPrintable(t)) << t;
    }
    void eachTableOfTheDemoFileReadsBack()
    {
        QFETCH(QString, table);
        QVERIFY(m_file->open(QStringLiteral("qmz.qmv")));
        QSqlQuery count(m_file->database());
        // SQL cannot bind a table name as a parameter, so it is joined into the text; it comes
        // from ExportTables().
        QVERIFY(count.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && count.next());
        const int rows = count.value(0).toInt();
        const QString path = m_file->filePath(table + QStringLiteral(".csv"));
        QString error;
        QVERIFY2(ExportTableToCsv(m_file->database(), table, path, &error), qPrintable(error));
        const auto records = readCsv(readAll(path));
        QVERIFY(records);
        // Holds only if each line break inside a field was quoted, since a bare one would split a
        // record or fail the parse.
        QCOMPARE(records->size(), rows + 1);
        QCOMPARE(records->first().first(), QStringLiteral("iCode"));
        for (const QStringList &r : *records)
            QCOMPARE(r.size(), records->first().size());
    }

    // Covers two failures that come before any writing: a table name that is refused, and a query
    // that cannot run.
    void failuresLeaveTheTargetAlone()
    {
        const QString path = m_file->filePath(QStringLiteral("keep.csv"));
        {
            // The inner block closes the file, so its bytes are on disk before the export looks at
            // the path.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier\r\n");
        }
        QString error;
        // The name carries a second SQL statement; the export must refuse it instead of passing it
        // on to the database.
        QVERIFY(!ExportTableToCsv(m_file->database(), QStringLiteral("dbQmCustomers; DROP TABLE x"), path, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readAll(path), QByteArray("earlier\r\n"));

        // Copies of a QSqlDatabase share one connection, so closing this copy also closes the one
        // handed to the export below.
        m_file->database().close();   // the query fails: nothing is written
        // Without this, the message of the first failure would satisfy the next check.
        error.clear();
        QVERIFY(!ExportTableToCsv(m_file->database(), QStringLiteral("dbQmTasks"), path, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readAll(path), QByteArray("earlier\r\n"));
        // The filter also matches a leftover file whose name was formed from keep.csv.
        QCOMPARE(QDir(m_file->folder()).entryList(QDir::Files).filter(QStringLiteral("keep")), QStringList{"keep.csv"});
    }

    // A file that cannot be written whole is no export: the write, the flush or the commit that
    // fails says why, and the old file (or none) is left as it was, with no temporary file beside it.
    void fullDiskLeavesTheOldFile_data()
    {
        QTest::addColumn<int>("periods");
        QTest::addColumn<int>("room");   // bytes a file may hold; -1: one byte less than the export
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("no room, new name") << 3000 << 0 << false << false;
        // 3000 periods make more than 150,000 bytes, as the test checks, so a 4096-byte limit
        // stops the export long before its end.
        QTest::newRow("4 KB, new name") << 3000 << 4096 << false << false;
        QTest::newRow("4 KB, existing file") << 3000 << 4096 << true << false;
        QTest::newRow("one byte short, existing file") << 3000 << -1 << true << false;
        // All of a small file waits in the buffer: the flush is what fails.
        QTest::newRow("one byte short, small file") << 3 << -1 << true << false;
        QTest::newRow("4 KB, existing file, dialog") << 3000 << 4096 << true << true;
        QTest::newRow("one byte short, new name, dialog") << 3000 << -1 << false << true;
    }
    // Exports once without a limit to learn the full size, then again under the limit, directly or
    // through the dialog, and checks the message and the folder.
    void fullDiskLeavesTheOldFile()
    {
        QFETCH(int, periods);
        QFETCH(int, room);
        QFETCH(bool, existing);
        QFETCH(bool, dialog);
        // One recursive statement numbers the periods from 1 to the bound count, which replaces
        // thousands of single inserts. The comma in the note gives every row a quoted field.
        exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                            "INSERT INTO dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, "
                            "dtEndTime, fBilling, sDescription) SELECT i, 1, 2, 46000.25 + i, 46000.5 + i, 42.5, "
                            "'work, done' FROM n"),
             {periods});
        QTemporaryDir folder;   // away from the data file, which the limit would also stop
        const QString whole = folder.filePath(QStringLiteral("whole.csv"));
        QString error;
        QVERIFY2(ExportTableToCsv(m_file->database(), QStringLiteral("dbQmPeriods"), whole, &error), qPrintable(error));
        const qint64 size = QFileInfo(whole).size();
        QVERIFY(size > periods * 50);
        // The measured file goes away so that the listing at the end can hold only what the
        // limited export left.
        QVERIFY(QFile::remove(whole));

        const QString path = folder.filePath(QStringLiteral("periods.csv"));
        const QByteArray old("the old export\r\n");
        if (existing) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
        }
        ScriptedMessageBoxPresenter boxes;
        bool ok = false;
        {
            // The limit lasts for this block only, so the checks after it run without one. With
            // room -1 and a size of 200 bytes it allows 199, and only the last byte fails.
            const FileSizeLimit limit(room < 0 ? size - 1 : room);
            QVERIFY(limit.ok());
            if (dialog) {
                // The dialog saves its settings when it is destroyed, still under the limit; its
                // small file fits, and the listing below leaves it out.
                TqmsFileExport d(m_file->database(), folder.filePath(QStringLiteral("qmz.ini")));
                d.rbPeriods->setChecked(true);
                d.edtCSV->setText(path);
                boxes.queueAnswer(mrOk);   // overwrite
                d.btnExport->click();
                // The dialog returns no result, so success is read from the text of its last
                // message box.
                ok = boxes.last().text.endsWith(QStringLiteral("CSV Export complete"));
                error = boxes.last().text;
            } else {
                ok = ExportTableToCsv(m_file->database(), QStringLiteral("dbQmPeriods"), path, &error);
            }
        }
        QVERIFY(!ok);
        // The system's reason, in the user's language.
        const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
        QVERIFY2(error.contains(reason), qPrintable(error + QStringLiteral(" / ") + reason));
        if (dialog)
            QCOMPARE(boxes.last().dlgType, mtError);
        QCOMPARE(QFileInfo::exists(path), existing);
        if (existing)
            QCOMPARE(readAll(path), old);
        // Hidden files are listed too, because a temporary file may have a name that begins with a
        // dot.
        QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral("qmz.ini"));
        QCOMPARE(left, existing ? QStringList{QStringLiteral("periods.csv")} : QStringList());
    }

    // The billing dialogs keep their settings when they close; a settings file that cannot be
    // written is said so, and keeps what it held.
    void fullDiskKeepsTheSettings_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("export") << "export";
        QTest::newRow("invoice") << "invoice";
        QTest::newRow("reports") << "reports";
    }
    // Each dialog is created and destroyed under a limit of zero bytes, so the save on closing
    // must fail.
    void fullDiskKeepsTheSettings()
    {
        QFETCH(QString, dialog);
        QTemporaryDir folder;
        const QString iniPath = folder.filePath(QStringLiteral("qmz.ini"));
        {
            // Gives the settings file content of its own, so that a file emptied by the failed
            // save would differ from the bytes read before.
            IniFile ini(iniPath);
            ini.writeString(QStringLiteral("Earlier"), QStringLiteral("Key"), QStringLiteral("kept"));
            QVERIFY(ini.save());
        }
        const QByteArray before = readAll(iniPath);
        ScriptedMessageBoxPresenter boxes;
        RecordingServices services;
        {
            const FileSizeLimit limit(0);
            QVERIFY(limit.ok());
            if (dialog == QLatin1String("export")) {
                // The dialog lives only to the end of this branch, so its destructor saves while
                // the limit still holds.
                TqmsFileExport d(m_file->database(), iniPath);
                d.edtCSV->setItems({QStringLiteral("/tmp/a.csv")});
            } else if (dialog == QLatin1String("invoice")) {
                TqmsInvoiceInfo d(m_file->database(), iniPath);
            } else {
                QmDataChanges changes;
                TqmsReports d(m_file->database(), changes, iniPath);
            }
        }
        // One failed save gives one message, not one for each setting.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().dlgType, mtError);
        QCOMPARE(boxes.last().title, QStringLiteral("The settings could not be saved"));
        QVERIFY(boxes.last().text.contains(iniPath));
        QCOMPARE(readAll(iniPath), before);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("qmz.ini")});
    }

    // Numbers and dates are the same whatever the language: no decimal comma, no grouping, no
    // other digits, no translated True or False.
    void bytesIndependentOfTheLanguage_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::newRow("de_DE") << QByteArray("de_DE.UTF-8");
        QTest::newRow("tr_TR") << QByteArray("tr_TR.UTF-8");
        QTest::newRow("ar_EG") << QByteArray("ar_EG.UTF-8");
    }
    void bytesIndependentOfTheLanguage()
    {
        QFETCH(QByteArray, locale);
        // The values are picked to show a locale's influence: long integers, an amount with a
        // fraction, flags and dates. 02:30 on 29 March exists in this zone, whose change is on 8
        // March, so a QDateTime can carry it.
        exec(QStringLiteral("INSERT INTO dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, "
                            "dtEndTime, bTrack, bPayable, bPaidup, fBilling, sDescription, iCategory) "
                            "VALUES (1234567, 2, 3, ?, ?, 0, 1, 0, 1234567.5, 'Überstunden', 12345)"),
                 {toOleDate(QDateTime(QDate(2026, 3, 29), QTime(2, 30))), 46000.75});
        const QLocale previous;
        // setlocale() returns a pointer to storage that a later call may overwrite, so the name is
        // copied before the locale changes.
        const QByteArray previousNumeric = std::setlocale(LC_ALL, nullptr);
        std::setlocale(LC_ALL, locale.constData());
        // Qt's default locale is separate from the C library's, so both are switched. left(5) cuts
        // "de_DE.UTF-8" to "de_DE".
        QLocale::setDefault(QLocale(QString::fromLatin1(locale.left(5))));
        const QString path = m_file->filePath(QStringLiteral("p.csv"));
        QString error;
        const bool ok = ExportTableToCsv(m_file->database(), QStringLiteral("dbQmPeriods"), path, &error);
        // Both locales are restored before the first check, because a failed check returns at once
        // and would leave them changed for later tests.
        QLocale::setDefault(previous);
        std::setlocale(LC_ALL, previousNumeric.constData());
        QVERIFY2(ok, qPrintable(error));
        // Splitting at LF leaves the CR on the line, hence the \r at the end of the expected
        // bytes. value(1) gives an empty array if no second line exists.
        QCOMPARE(readAll(path).split('\n').value(1),
                 QByteArray("1234567,2,3,03/29/2026 02:30:00,12/09/2025 18:00:00,False,True,False,1234567.50,")
                     + QString::fromUtf8("Überstunden").toUtf8() + QByteArray(",12345\r"));
    }

    // The export reports the error and does not create the missing folder.
    void missingFolderFailsWithoutAFile()
    {
        const QString path = m_file->filePath(QStringLiteral("gone/p.csv"));
        QString error;
        QVERIFY(!ExportTableToCsv(m_file->database(), QStringLiteral("dbQmProjects"), path, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFileInfo::exists(m_file->filePath(QStringLiteral("gone"))));
    }

    // ---- the dialog ----------------------------------------------------------------------------

    void dialogExports()
    {
        ScriptedMessageBoxPresenter boxes;
        RecordingServices services;
        const QString path = m_file->filePath(QStringLiteral("out.csv"));
        {
            // The inner block ends the dialog's life, because its settings are written on closing
            // and are read back below.
            TqmsFileExport d(m_file->database(), m_file->iniPath());
            QCOMPARE(d.windowTitle(), QStringLiteral("Export"));
            QVERIFY(d.rbProjects->isChecked());
            QString offered;
            // Stands in for the system's save dialog and answers with the path at once, so the
            // test does not wait for a user.
            d.setSaveDialog([&](QWidget *, const QString &current) { offered = current; return path; });
            if (!ScreenshotPath(QStringLiteral("export.png")).isEmpty()) {
                d.show();
                d.grab().save(ScreenshotPath(QStringLiteral("export.png")));
            }

            d.btnExport->click();   // no name yet
            QCOMPARE(boxes.last().text, QStringLiteral("Please select a Filename"));

            d.edtCSV->button()->click();
            d.edtCSV->button()->click();   // the same name twice is listed twice
            QCOMPARE(d.edtCSV->text(), path);
            QCOMPARE(d.edtCSV->items(), (QStringList{path, path}));

            d.rbPeriods->setChecked(true);
            d.btnExport->click();
            QCOMPARE(boxes.last().text, QStringLiteral("dbQmPeriods, CSV Export complete"));
            QVERIFY(readAll(path).startsWith("iCode,"));

            // An existing file: Cancel keeps it, OK replaces it.
            QFile::remove(path);
            // The file is closed by hand, since f lives to the end of the block and its bytes must
            // be on disk before the export runs.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("mine");
            f.close();
            d.rbCompany->setChecked(true);
            // The answer is queued before the click, because the question is asked and answered
            // within the click.
            boxes.queueAnswer(mrCancel);
            d.btnExport->click();
            QCOMPARE(boxes.last().kind, MessageBoxRequest::Confirm);
            QCOMPARE(boxes.last().text, QStringLiteral("File exist. Overwrite it?"));
            QCOMPARE(boxes.last().footer, QStringLiteral("Warning"));
            QCOMPARE(readAll(path), QByteArray("mine"));
            boxes.queueAnswer(mrOk);
            d.btnExport->click();
            QCOMPARE(boxes.last().text, QStringLiteral("dbQmCompany, CSV Export complete"));
            QVERIFY(readAll(path).startsWith("iCode,sCompanyName,"));

            // A typed name in a missing folder: said so, nothing written.
            const int before = boxes.count();
            // The count shows that a single box appears: the error, with no question about
            // overwriting before it.
            d.edtCSV->setText(m_file->filePath(QStringLiteral("gone/x.csv")));
            d.btnExport->click();
            QCOMPARE(boxes.count(), before + 1);
            QCOMPARE(boxes.last().dlgType, mtError);
            QVERIFY(boxes.last().text.contains(QStringLiteral("could not be written")));

            d.btnHelp->click();
            QCOMPARE(services.topics, QStringList{QStringLiteral("export")});
        }
        // Each list entry is stored under its position, so the repeated path is kept under both
        // "0" and "1".
        const IniFile ini(m_file->iniPath());
        QCOMPARE(ini.readString(QStringLiteral("edtCSVExport"), QStringLiteral("0")), path);
        QCOMPARE(ini.readString(QStringLiteral("edtCSVExport"), QStringLiteral("1")), path);
        {
            // A second dialog on the same settings file must load the list as it was saved,
            // repeated name included.
            TqmsFileExport again(m_file->database(), m_file->iniPath());
            QCOMPARE(again.edtCSV->items(), (QStringList{path, path}));
        }
    }

    void saveDialogRefusesProgramFiles()
    {
        ScriptedMessageBoxPresenter boxes;
        // A target below the program folder is refused with a warning, while a path in the test's
        // own folder is accepted.
        QVERIFY(!TqmsFileExport::SaveDialogCanClose(TShell32::ProgramFiles() + QStringLiteral("/Quillmark/out.csv")));
        QVERIFY(boxes.last().title.startsWith(QStringLiteral("DO NOT under any circumstances")));
        QVERIFY(TqmsFileExport::SaveDialogCanClose(m_file->filePath(QStringLiteral("ok.csv"))));
    }
};

// The .moc file is included after the class because a class with Q_OBJECT defined in a .cpp file
// needs its generated code in the same file.
QTEST_MAIN(tst_fileExport)
#include "tst_fileExport.moc"
