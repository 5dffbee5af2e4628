#include "platform/report/ReportExport.h"
#include "platform/report/ReportLayout.h"
#include "tests/support/CsvReader.h"
#include "tests/support/FileFixture.h"
#include "tests/support/KilledRuns.h"
#include "tests/support/LocaleGuard.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QXmlStreamReader>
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
    r.exportInfo.moneyLocale = QLocale(QLocale::English, QLocale::UnitedStates);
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


// ---- readers of the written files, each taking what the format says and nothing the writer says ----

// RTF: the paragraphs of the body. Groups, the font table, control words and their one delimiting
// blank as RTF defines them; \par ends a paragraph, \line breaks one, \tab, \\ \{ \} \'hh and \uN
// with its one fallback character (\uc1) give their characters.
QStringList readRtf(const QByteArray &rtf)
{
    QStringList paragraphs;
    QString current;
    QVector<char16_t> units;   // \u values collected, so a pair of surrogates makes one character
    auto flush = [&] {
        current += QString::fromUtf16(units.constData(), units.size());
        units.clear();
    };
    int depth = 0, skipFrom = -1, fallback = 0;
    for (qsizetype i = 0; i < rtf.size();) {
        const char c = rtf[i];
        if (c == '{' || c == '}') {
            if (c == '}' && depth == skipFrom)
                skipFrom = -1;
            depth += c == '{' ? 1 : -1;
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        const bool skipping = skipFrom >= 0;
        if (c != '\\') {
            if (fallback > 0)
                --fallback;
            else if (!skipping) {
                flush();
                current += QLatin1Char(c);
            }
            ++i;
            continue;
        }
        const char n = i + 1 < rtf.size() ? rtf[i + 1] : 0;
        if (n == '\\' || n == '{' || n == '}') {
            if (!skipping) {
                flush();
                current += QLatin1Char(n);
            }
            i += 2;
            continue;
        }
        if (n == '\'') {
            if (!skipping) {
                flush();
                current += QChar(ushort(rtf.mid(i + 2, 2).toInt(nullptr, 16)));
            }
            i += 4;
            continue;
        }
        qsizetype j = i + 1;
        while (j < rtf.size() && std::isalpha(uchar(rtf[j])))
            ++j;
        const QByteArray word = rtf.mid(i + 1, j - i - 1);
        const qsizetype numberAt = j;
        if (j < rtf.size() && rtf[j] == '-')
            ++j;
        while (j < rtf.size() && std::isdigit(uchar(rtf[j])))
            ++j;
        const int number = rtf.mid(numberAt, j - numberAt).toInt();
        if (j < rtf.size() && rtf[j] == ' ')
            ++j;
        i = word.isEmpty() ? i + 2 : j;
        if (word == "fonttbl")
            skipFrom = depth;
        if (skipping || skipFrom >= 0)
            continue;
        if (word == "u") {
            units.append(char16_t(number < 0 ? number + 65536 : number));
            fallback = 1;
            continue;
        }
        flush();
        if (word == "par") {
            paragraphs << current;
            current.clear();
        } else if (word == "line") {
            current += QLatin1Char('\n');
        } else if (word == "tab") {
            current += QLatin1Char('\t');
        }
    }
    return paragraphs;
}

// HTML: the texts a browser-like reader shows, one per block, through QTextDocument (line
// separators as line breaks); empty blocks (pages, rules) left out. QTextDocument keeps the line end
// between two blocks as one blank at the end of the first, which a browser does not show.
QStringList readHtml(const QByteArray &html)
{
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(html));
    QStringList texts;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QString text = b.text();
        if (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        if (!text.isEmpty())
            texts << text.replace(QChar::LineSeparator, QLatin1Char('\n')).split(QLatin1Char('\n'));
    }
    return texts;
}

// The OOXML escape of characters XML cannot carry: _xHHHH_ is the UTF-16 unit HHHH.
QString unescapeXlsx(const QString &text)
{
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype at = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(at, m.capturedStart() - at) + QChar(ushort(m.captured(1).toUInt(nullptr, 16)));
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

// XLSX: the sheet's rows of cell texts (shared strings, inline strings, or the number as written),
// read with QXmlStreamReader; empty when a part is not well-formed XML.
QList<QStringList> readXlsx(const QString &path)
{
    QStringList shared;
    const QByteArray strings = zipEntry(path, "xl/sharedStrings.xml");   // none when every cell is a number
    QXmlStreamReader sst(strings);
    QString item;
    while (!sst.atEnd()) {
        sst.readNext();
        if (sst.isStartElement() && sst.name() == QLatin1String("si"))
            item.clear();
        else if (sst.isStartElement() && sst.name() == QLatin1String("t"))
            item += sst.readElementText();
        else if (sst.isEndElement() && sst.name() == QLatin1String("si"))
            shared << unescapeXlsx(item);
    }
    if (!strings.isEmpty() && sst.hasError())
        return {};
    QList<QStringList> rows;
    QXmlStreamReader sheet(zipEntry(path, "xl/worksheets/sheet1.xml"));
    QString type;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement())
            continue;
        if (sheet.name() == QLatin1String("row"))
            rows.append(QStringList());
        else if (sheet.name() == QLatin1String("c"))
            type = sheet.attributes().value(QLatin1String("t")).toString();
        else if (sheet.name() == QLatin1String("v"))
            rows.last() << (type == QLatin1String("s") ? shared.value(sheet.readElementText().toInt())
                                                       : sheet.readElementText());
        else if (sheet.name() == QLatin1String("t"))
            rows.last() << unescapeXlsx(sheet.readElementText());
    }
    return sheet.hasError() ? QList<QStringList>() : rows;
}

// A one-column report: each text the only item on its line.
ReportDocument oneColumn(const QStringList &texts)
{
    ReportTemplate r;
    r.title = QStringLiteral("Texts");
    r.masterData.height = 30;
    r.masterData.addField({0, 0, 500, 14}, [](const ReportContext &c) { return ReportCell(c.field(0).toString()); });
    ReportTable t({QStringLiteral("text")});
    for (const QString &text : texts)
        t.appendRow({text});
    return LayoutReport(r, t);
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

    // Whatever a user typed reaches every format exactly: each file is read back by a reader of its
    // format and gives the text again, line by line. The PDF is read through its text layer, which
    // holds what prints: a control character as a blank, and runs of blanks as one.
    void hostileTextsReachEveryFormat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pdfReadable");   // Qt's PDF text layer maps characters of the BMP only
        QTest::newRow("backslash and braces") << QStringLiteral("Kunde \"Q\"; C:\\Users\\x \\par {x} }{") << true;
        QTest::newRow("quotes and separators") << QStringLiteral("'a';\"b\",c;;\"\"") << true;
        QTest::newRow("markup") << QStringLiteral("<b>bold</b> &amp; <!-- x --> <script>y</script>") << true;
        QTest::newRow("right to left") << QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd") << true;
        QTest::newRow("outside the BMP") << QStringLiteral("clef \U0001D11E bold \U0001D400 face \U0001F600") << false;
        QTest::newRow("control characters") << QStringLiteral("a\u0001b\u0007c\u001bd\u007fe") << true;
        QTest::newRow("tab and blanks") << QStringLiteral(" lead\tTab  two ") << true;
        QTest::newRow("line break") << QStringLiteral("first line\r\nsecond {line}") << true;
        QTest::newRow("western and euro") << QStringLiteral("M\u00fcller \u20ac 5 \u00bd \u201cq\u201d") << true;
        QTest::newRow("spreadsheet escape") << QStringLiteral("_x0041_ and _x005F_") << true;
    }
    void hostileTextsReachEveryFormat()
    {
        QFETCH(QString, text);
        QFETCH(bool, pdfReadable);
        const QStringList lines = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
        const ReportDocument doc = oneColumn({text});
        QCOMPARE(readRtf(ReportRtf(doc)), lines);
        QCOMPARE(readHtml(ReportHtml(doc)), lines);
        QList<QStringList> records;
        for (const QString &line : lines)
            records << QStringList{line};
        QCOMPARE(ReadCsv(QStringDecoder(QStringDecoder::System).decode(ReportCsv(doc)), QLatin1Char(';')), records);
        const QString xlsx = m_dir.filePath(QStringLiteral("texts.xlsx"));
        QString error;
        QVERIFY2(ExportReport(doc, ReportExportFormat::Xlsx, xlsx, &error), qPrintable(error));
        QCOMPARE(readXlsx(xlsx), records);
        if (!pdfReadable)
            return;
        const QString pdf = m_dir.filePath(QStringLiteral("texts.pdf"));
        QVERIFY2(ExportReport(doc, ReportExportFormat::Pdf, pdf, &error), qPrintable(error));
        QString read = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        static const QRegularExpression marks(QStringLiteral("[\u200e\u200f\u202a-\u202e]"));
        static const QRegularExpression controls(QStringLiteral("[\\x{0}-\\x{8}\\x{b}\\x{c}\\x{e}-\\x{1f}\\x{7f}]"));
        QCOMPARE(read.remove(marks).simplified(), QString(text).replace(controls, QStringLiteral(" ")).simplified());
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
        // Money as a plain number: no currency sign, no thousands separator, "." before the decimals.
        QVERIFY(bytes.startsWith("INVOICE;Page: 1/2\r\n\"a < b & c; \"\"d\"\"\";75.00\r\nrow 0;3.33\r\n"));
        QVERIFY(bytes.endsWith("row 49;3.33\r\nend\r\n"));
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

    // Money cells show the amount the way the invoice prints it in that language: the locale's
    // currency pattern (symbol side, spacing, sign or brackets) around the spreadsheet's own digits,
    // and a rate's third and fourth decimals where it has them.
    void xlsxMoneyFollowsTheCurrencyPattern_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("format");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates)
                               << QStringLiteral("\"$\"#,##0.00##;\"($\"#,##0.00##\")\"");
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany)
                               << QStringLiteral("#,##0.00##\"\u00a0\u20ac\";\"-\"#,##0.00##\"\u00a0\u20ac\"");
        QTest::newRow("tr_TR") << QLocale(QLocale::Turkish, QLocale::Turkey)
                               << QStringLiteral("\"\u20ba\"#,##0.00##;\"(\u20ba\"#,##0.00##\")\"");
        QTest::newRow("fr_FR") << QLocale(QLocale::French, QLocale::France)
                               << QStringLiteral("#,##0.00##\"\u00a0\u20ac\";\"(\"#,##0.00##\"\u00a0\u20ac)\"");
    }
    void xlsxMoneyFollowsTheCurrencyPattern()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, format);
        ReportTemplate r;
        r.exportInfo.moneyLocale = locale;
        r.masterData.height = 14;
        r.masterData.addField({0, 0, 100, 14}, [](const ReportContext &c) {
            return ReportCell(QStringLiteral("printed"), c.field(0).toDouble(), ReportItem::Money);
        });
        ReportTable t({QStringLiteral("amount")});
        t.appendRow({16448.03});
        t.appendRow({-50.0});
        const QString path = m_dir.filePath(QStringLiteral("money.xlsx"));
        QString error;
        QVERIFY2(ExportReport(LayoutReport(r, t), ReportExportFormat::Xlsx, path, &error), qPrintable(error));
        QStringList codes;
        QXmlStreamReader styles(zipEntry(path, "xl/styles.xml"));
        while (!styles.atEnd())
            if (styles.readNext() == QXmlStreamReader::StartElement && styles.name() == QLatin1String("numFmt"))
                codes << styles.attributes().value(QLatin1String("formatCode")).toString();
        QCOMPARE(codes, QStringList{format});
        QCOMPARE(readXlsx(path), (QList<QStringList>{{QStringLiteral("16448.03")}, {QStringLiteral("-50")}}));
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
