#include "platform/report/ReportExport.h"
#include "platform/report/ReportLayout.h"
#include "tests/support/FileFixture.h"
#include "tests/support/KilledRuns.h"
#include "tests/support/LocaleGuard.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

namespace {

void addLocales()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::newRow("C") << QByteArray("C");
    QTest::newRow("de_DE") << QByteArray("de_DE.UTF-8");   // decimal comma
}

// Two pages (50 rows): a heading, a line with a text and a money value, a wrapped memo, a name
// with markup and the separator in it.
ReportDocument fixture(int rows = 50)
{
    ReportTemplate r;
    r.title = QStringLiteral("Fixture");
    r.exportInfo.pdfAuthor = QStringLiteral("Brix");
    r.exportInfo.pdfSubject = QStringLiteral("Quillmark Report");
    r.exportInfo.currencySymbol = QStringLiteral("$");
    r.pageHeader.height = 20;
    r.pageHeader.addText({0, 0, 200, 16}, QStringLiteral("INVOICE"), ReportFont{QStringLiteral("Liberation Sans"), 14, true});
    r.pageHeader.addText({300, 0, 200, 14}, QStringLiteral("Page: [Page#]/[TotalPages#]"), {}, Qt::AlignRight).pageFields = true;
    r.masterData.height = 16;
    r.masterData.addField({0, 0, 250, 14}, [](const ReportContext &c) { return ReportCell(c.field(0).toString()); });
    r.masterData.addField({400, 0, 100, 14}, [](const ReportContext &c) {
        return ReportCell(QStringLiteral("$%1").arg(c.field(1).toString()), c.field(1).toDouble(), ReportItem::Money);
    }, {}, Qt::AlignRight);
    r.reportFooter.height = 16;
    r.reportFooter.addRule(0, 0, 500);
    r.reportFooter.addText({0, 2, 200, 14}, QStringLiteral("end"));
    ReportTable t({QStringLiteral("name"), QStringLiteral("amount")});
    t.appendRow({QStringLiteral("a < b & c; \"d\""), QStringLiteral("75.00")});
    for (int i = 0; i < rows; ++i)
        t.appendRow({QStringLiteral("row %1").arg(i), QStringLiteral("3.33")});
    return LayoutReport(r, t);
}

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QByteArray zipEntry(const QString &path, const char *name)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    QByteArray out;
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0) {
        if (zip_file_t *f = zip_fopen(z, name, 0)) {
            out.resize(qsizetype(st.size));
            zip_fread(f, out.data(), st.size);
            zip_fclose(f);
        }
    }
    zip_close(z);
    return out;
}

} // namespace

class tst_ReportExport : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    ReportDocument m_doc;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_doc = fixture();
        QCOMPARE(m_doc.pages.size(), 2);
    }

    void pdfTextAndInformation()
    {
        const QString path = m_dir.filePath(QStringLiteral("r.pdf"));
        QString error;
        QVERIFY2(ExportReport(m_doc, ReportExportFormat::Pdf, path, &error), qPrintable(error));
        const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        QVERIFY(text.contains(QStringLiteral("INVOICE")));
        QVERIFY(text.contains(QStringLiteral("Page: 1/2")));
        QVERIFY(text.contains(QStringLiteral("Page: 2/2")));
        QVERIFY(text.contains(QStringLiteral("a < b & c; \"d\"")));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("row 0\\s+\\$3\\.33"))));
        const QString info = run(QStringLiteral("pdfinfo"), {path});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Author:\\s+Brix"))), qPrintable(info));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Subject:\\s+Quillmark Report"))));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2"))));
        QVERIFY(info.contains(QStringLiteral("612 x 792 pts (letter)")));
    }

    // What another program reads is the same under every locale.
    void csvBytes_data() { addLocales(); }
    void csvBytes()
    {
        QFETCH(QByteArray, locale);
        const LocaleGuard guard(locale.constData());
        if (!guard.active())
            QSKIP("locale not installed");
        const QString path = m_dir.filePath(QStringLiteral("r.csv"));
        QVERIFY(ExportReport(fixture(), ReportExportFormat::Csv, path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("INVOICE;Page: 1/2\r\n\"a < b & c; \"\"d\"\"\";$75.00\r\nrow 0;$3.33\r\n"));
        QVERIFY(bytes.endsWith("row 49;$3.33\r\nend\r\n"));
    }

    void xlsxCells_data() { addLocales(); }
    void xlsxCells()
    {
        QFETCH(QByteArray, locale);
        const LocaleGuard guard(locale.constData());
        if (!guard.active())
            QSKIP("locale not installed");
        const QString path = m_dir.filePath(QStringLiteral("r.xlsx"));
        QString error;
        QVERIFY2(ExportReport(fixture(), ReportExportFormat::Xlsx, path, &error), qPrintable(error));
        const QByteArray sheet = zipEntry(path, "xl/worksheets/sheet1.xml");
        const QByteArray strings = zipEntry(path, "xl/sharedStrings.xml");
        QVERIFY(!sheet.isEmpty());
        // Money as numbers, texts as shared strings (markup escaped).
        QVERIFY(sheet.contains("<v>75</v>"));
        QVERIFY(sheet.contains("<v>3.33</v>"));
        QVERIFY(!QString::fromUtf8(sheet).contains(QRegularExpression(QStringLiteral("[0-9],[0-9]"))));   // nor in column widths
        QVERIFY(strings.contains("a &lt; b &amp; c; &quot;d&quot;") || strings.contains("a &lt; b &amp; c; \"d\""));
        QVERIFY(strings.contains("row 49"));
        QVERIFY(zipEntry(path, "xl/styles.xml").contains("#,##0.00"));
    }

    // Lengths in HTML and RTF, and the CSV's texts, are written the same under a locale with a
    // decimal comma.
    void textFormatsIgnoreTheLocale()
    {
        const ReportDocument doc = fixture();
        const QByteArray html = ReportHtml(doc), rtf = ReportRtf(doc), csv = ReportCsv(doc);
        QVERIFY(html.contains("pt;"));
        const LocaleGuard guard("de_DE.UTF-8");
        if (!guard.active())
            QSKIP("locale not installed");
        const ReportDocument german = fixture();
        QCOMPARE(ReportHtml(german), html);
        QCOMPARE(ReportRtf(german), rtf);
        QCOMPARE(ReportCsv(german), csv);
    }

    void htmlAndRtf()
    {
        const QString html = m_dir.filePath(QStringLiteral("r.html"));
        const QString rtf = m_dir.filePath(QStringLiteral("r.rtf"));
        QVERIFY(ExportReport(m_doc, ReportExportFormat::Html, html));
        QVERIFY(ExportReport(m_doc, ReportExportFormat::Rtf, rtf));
        QFile h(html);
        QVERIFY(h.open(QIODevice::ReadOnly));
        const QByteArray page = h.readAll();
        QCOMPARE(page.count("class=\"page\""), 2);
        QVERIFY(page.contains("a &lt; b &amp; c; &quot;d&quot;"));
        QVERIFY(!page.contains("a < b"));
        QFile r(rtf);
        QVERIFY(r.open(QIODevice::ReadOnly));
        const QByteArray text = r.readAll();
        QVERIFY(text.startsWith("{\\rtf1"));
        QCOMPARE(text.count("\\page"), 1);
        QVERIFY(text.contains("a < b & c; \"d\""));
        QVERIFY(text.contains("\\tqr"));
    }

    // Blocks printed side by side (two addresses) are written one after the other when their band
    // keeps its columns apart; an empty text writes no empty line either way.
    void csvColumnsApart_data()
    {
        QTest::addColumn<bool>("apart");
        QTest::addColumn<QByteArray>("csv");
        QTest::newRow("apart") << true << QByteArray("Company\r\n1 Main St\r\nTown\r\nCustomer\r\n2 Side St\r\nCity\r\nrow\r\n");
        QTest::newRow("side by side") << false
                                      << QByteArray("Company;Customer\r\n2 Side St\r\nCity\r\n1 Main St\r\nTown\r\nrow\r\n");
    }
    void csvColumnsApart()
    {
        QFETCH(bool, apart);
        QFETCH(QByteArray, csv);
        ReportTemplate r;
        auto text = [](const QString &t) { return [t](const ReportContext &) { return ReportCell(t); }; };
        r.reportHeader.height = 60;
        r.reportHeader.columnsApart = apart;
        r.reportHeader.addMemo({0, 0, 200, 14}, text(QStringLiteral("Company")));
        r.reportHeader.addMemo({0, 14, 200, 14}, text(QString()));
        r.reportHeader.addMemo({0, 30, 200, 12}, text(QStringLiteral("1 Main St\r\nTown\r\n")));
        r.reportHeader.addMemo({300, 0, 200, 14}, text(QStringLiteral("Customer")));
        r.reportHeader.addMemo({300, 16, 200, 12}, text(QStringLiteral("2 Side St\r\nCity\r\n")));
        r.masterData.height = 14;
        r.masterData.addField({0, 0, 200, 14}, text(QStringLiteral("row")));
        ReportTable t({QStringLiteral("x")});
        t.appendRow({1});
        QCOMPARE(ReportCsv(LayoutReport(r, t)), csv);
    }

    // A folder that is gone: a clear failure and no file.
    void missingFolderFails_data()
    {
        QTest::addColumn<int>("format");
        for (int f = int(ReportExportFormat::Pdf); f <= int(ReportExportFormat::Csv); ++f)
            QTest::newRow(qPrintable(ReportExportSuffix(ReportExportFormat(f)))) << f;
    }
    void missingFolderFails()
    {
        QFETCH(int, format);
        const QString path = m_dir.filePath(QStringLiteral("gone/r.") + ReportExportSuffix(ReportExportFormat(format)));
        QString error;
        QVERIFY(!ExportReport(m_doc, ReportExportFormat(format), path, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(path));
    }

    // An existing file is replaced whole.
    void replacesExistingFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("old.csv"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x'));
        old.close();
        QVERIFY(ExportReport(m_doc, ReportExportFormat::Csv, path));
        QCOMPARE(QFileInfo(path).size(), ReportCsv(m_doc).size());
    }

    // A full disk, half way through or at the last byte of the largest file an export writes (for
    // the workbook, one of the working files it is made from, which lie beside it): the export
    // fails and says why, the old file stays as it was, and nothing is left beside it.
    void fullFolderFails_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("lastByte");
        for (int f = int(ReportExportFormat::Pdf); f <= int(ReportExportFormat::Csv); ++f) {
            const QString suffix = ReportExportSuffix(ReportExportFormat(f));
            QTest::newRow(qPrintable(suffix + QStringLiteral(", half written"))) << f << false;
            QTest::newRow(qPrintable(suffix + QStringLiteral(", last byte refused"))) << f << true;
        }
    }
    void fullFolderFails()
    {
        QFETCH(int, format);
        QFETCH(bool, lastByte);
        const auto kind = ReportExportFormat(format);
        const ReportDocument doc = fixture(3000);
        QTemporaryDir dir;
        const QString suffix = ReportExportSuffix(kind);
        const QString whole = m_dir.filePath(QStringLiteral("whole.") + suffix);
        QVERIFY(ExportReport(doc, kind, whole));
        qint64 largest = QFileInfo(whole).size();
        if (kind == ReportExportFormat::Xlsx) {
            largest = zipEntry(whole, "xl/worksheets/sheet1.xml").size();
            QVERIFY(largest > QFileInfo(whole).size());
        }
        const QString target = dir.filePath(QStringLiteral("report.") + suffix);
        const QByteArray old = "the older file";
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
        f.close();

        QString error;
        bool exported = false;
        {
            const FileSizeLimit full(rlim_t(lastByte ? largest - 1 : largest / 2));
            QVERIFY(full.ok());
            exported = ExportReport(doc, kind, target, &error);
        }
        QVERIFY(!exported);
        QVERIFY(!error.isEmpty());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
        QCOMPARE(FileTree(dir.path()), QStringList{QFileInfo(target).fileName()});
    }

    void pdfInformationNeedsATrailer()
    {
        QVERIFY(AddPdfInformation("not a pdf", {}, {}, {}, {}).isEmpty());
    }

    // Exports killed at random points leave at most the side files of the killed processes (none
    // where the file system has anonymous files), the next export removes them, and the target
    // is always the old file or a whole new one.
    void killedExportsLeaveNothing_data()
    {
        QTest::addColumn<ReportExportFormat>("format");
        QTest::newRow("CSV") << ReportExportFormat::Csv;
        QTest::newRow("PDF") << ReportExportFormat::Pdf;
        QTest::newRow("XLSX") << ReportExportFormat::Xlsx;
    }

    void killedExportsLeaveNothing()
    {
        QFETCH(ReportExportFormat, format);
        const auto dir = KilledRunsFolder();
        QVERIFY(dir->isValid());
        const ReportDocument doc = fixture(6000);
        const QString target = dir->filePath(QStringLiteral("report.") + ReportExportSuffix(format));
        const QByteArray old = "the older file";
        QByteArray whole;
        const auto op = [&] { return ExportReport(doc, format, target); };
        const auto prepare = [&] {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(old) == old.size());
        };
        const auto targetIsWhole = [&] {
            QFile f(target);
            if (!f.open(QIODevice::ReadOnly))
                return false;
            const QByteArray bytes = f.readAll();
            if (bytes == old)
                return true;
            if (format == ReportExportFormat::Csv)
                return bytes == ReportCsv(doc);
            if (format == ReportExportFormat::Pdf)
                return bytes.startsWith("%PDF") && bytes.endsWith("%%EOF\n") && bytes.contains("/Author");
            return !zipEntry(target, "xl/worksheets/sheet1.xml").isEmpty();
        };
        const KilledRuns runs = RunKilled(op, prepare, targetIsWhole, dir->path(), target);
        qInfo("%s: %lld left after 20 killed exports, %lld after the next one", QTest::currentDataTag(),
              qlonglong(runs.leftAfterKills), qlonglong(runs.leftAfterNextRun.size()));
        QVERIFY(runs.wholeRunDone);
        QCOMPARE(runs.brokenRun, -1);
        QVERIFY(runs.leftAfterKills <= 20);
        QVERIFY(runs.nextRunDone);
        QCOMPARE(runs.leftAfterNextRun, QStringList());
        QVERIFY(targetIsWhole());
    }
};

QTEST_MAIN(tst_ReportExport)
#include "tst_ReportExport.moc"
