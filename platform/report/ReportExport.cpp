/*
 * Turns a laid-out report into PDF, HTML, RTF, CSV or an Excel workbook. The exports open a side
 * file for the target path, fill it and commit it as the last step, so a failed step returns
 * before the commit. HTML, RTF and CSV push chunks of bytes into a sink, which writes them to the
 * side file or collects them in memory. PDF is painted and then extended with an information
 * dictionary, and libxlsxwriter writes the workbook under the side file's name. RTF, CSV and Excel
 * work on the lines from ReportPageLines, while HTML places the items themselves.
 */
#include "platform/report/ReportExport.h"
#include "platform/files/FileNameBytes.h"
#include "platform/files/SideFile.h"
#include "platform/ini/WholeWrite.h"

#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/XlsxWorkingFiles.h"
#include "platform/sql/DecimalDigits.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStringEncoder>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <locale.h>
#include <map>

namespace {

// The text formats piece by piece (a page at a time) into a sink that returns false to stop;
// false when the sink stopped.
using ChunkSink = std::function<bool(const QByteArray &chunk)>;
// Declared ahead because ExportReport and the in-memory functions use them before their
// definitions, which sit in later blocks of the same unnamed namespace.
bool htmlChunks(const ReportDocument &doc, const ChunkSink &sink);
bool rtfChunks(const ReportDocument &doc, const ChunkSink &sink);
bool csvChunks(const ReportDocument &doc, const ChunkSink &sink);

void setError(QString *error, const QString &text)
{
    // Callers that do not want the reason may pass null.
    if (error)
        *error = text;
}

bool writeAll(SideFileDevice &file, const char *data, qint64 size, QString *error)
{
    if (WriteWhole(file, data, size))
        return true;
    setError(error, file.errorString());
    return false;
}

bool openSaveFile(SideFileDevice &file, QString *error)
{
    if (!OpenForWholeWrite(file)) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

bool commit(SideFileDevice &file, QString *error)
{
    if (!file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

// Writes a format page by page, so a report of many pages is never held whole.
using ChunkWriter = bool (*)(const ReportDocument &, const ChunkSink &);

bool saveChunks(const QString &path, const ReportDocument &doc, ChunkWriter write, QString *error)
{
    // The && chain fixes the order: a failed open skips the writing, and a sink that returned
    // false skips the commit. The step that failed has already filled in the error, so nothing is
    // set here.
    SideFileDevice file(path);
    return openSaveFile(file, error)
           && write(doc, [&](const QByteArray &chunk) { return writeAll(file, chunk.constData(), chunk.size(), error); })
           && commit(file, error);
}

QByteArray collectChunks(const ReportDocument &doc, ChunkWriter write)
{
    QByteArray all;
    // This sink accepts whatever it gets, so the writer's result carries no news and is dropped.
    write(doc, [&all](const QByteArray &chunk) {
        all += chunk;
        return true;
    });
    return all;
}

QString cssNumber(double v)
{
    // QString::number uses the C locale, so the decimals follow a point as CSS demands, even where
    // the user's language writes a comma.
    return QString::number(v, 'f', 2);
}

QByteArray pdfText(const QString &text)
{
    // A PDF hex string in big-endian UTF-16, opened by the byte order mark FEFF. "A€" becomes
    // <FEFF004120AC>. In hex form, brackets and backslashes in the text need no escaping. The
    // padding to four digits keeps the code units apart.
    QByteArray out = "<FEFF";
    for (QChar c : text)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out + '>';
}

// Every character reaches the reader: the three RTF specials escaped, a tab and a line break as
// their control words, anything else outside printable ASCII (control characters, other scripts,
// both halves of a character outside the BMP) as a \u escape with "?" for readers without Unicode.
QByteArray rtfEscape(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u >= 0x20 && u < 0x7F) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

QByteArray csvField(const QString &text, QChar separator)
{
    QString value = text;
    if (value.contains(separator) || value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('\n'))
        || value.contains(QLatin1Char('\r'))) {
        // Inner quotes are doubled before the outer ones are added; the other way round would
        // double the outer ones too. The text say "a;b" becomes "say ""a;b""" in the file.
        value.replace(QLatin1String("\""), QLatin1String("\"\""));
        value = QLatin1Char('"') + value + QLatin1Char('"');
    }
    QStringEncoder encoder(QStringEncoder::System);
    return encoder.encode(value);
}

// A figure in a CSV file is a plain number another program reads whatever its language: no currency
// sign, no thousands separator, "." before the decimals ("-1234.50", "0.015").
QString csvFigure(const ReportItem &item)
{
    QString out;
    AppendCurrencyDecimal(out, Currency::fromDouble(item.number));
    return out;
}

// The number format of money cells: the locale's currency pattern around the digits (symbol side,
// spacing, sign or brackets), two decimals and the third and fourth where a rate has them. The
// separators are the reading spreadsheet's own.
QByteArray xlsxMoneyFormat(const QLocale &locale)
{
    auto quoted = [](QString text) {
        // The affix becomes a quoted literal of the number format, and a quote inside would end it
        // early. An empty affix gives no quotes at all.
        text.remove(QLatin1Char('"'));
        return text.isEmpty() ? QString() : QLatin1Char('"') + text + QLatin1Char('"');
    };
    auto section = [&](bool negative) {
        const MoneyAffixes around = LocaleMoneyAffixes(locale, negative);
        return quoted(around.before) + QStringLiteral("#,##0.00##") + quoted(around.after);
    };
    // The first section serves positive amounts and zero, the second negative ones. A spreadsheet
    // shows no minus of its own in the second section, so the sign or brackets must come from the
    // affixes: for tr_TR it is "(₺"#,##0.00##")". The ## places show further decimals where there
    // are some, so 12.5 reads 12.50 and 0.015 keeps its third.
    return (section(false) + QLatin1Char(';') + section(true)).toUtf8();
}

// A spreadsheet reads "_xHHHH_" in a text as the character HHHH (how control characters are
// written): a text that holds such a sequence keeps it by writing its "_" that way.
QByteArray xlsxText(const QString &text)
{
    // The lookahead matches the "_" alone, so the rest of the sequence stays and its closing "_"
    // can start another match. "_x0041_" becomes "_x005F_x0041_", which a spreadsheet shows as the
    // original text.
    static const QRegularExpression escapeLike(QStringLiteral("_(?=x[0-9A-Fa-f]{4}_)"));
    return QString(text).replace(escapeLike, QStringLiteral("_x005F_")).toUtf8();
}

// libxlsxwriter prints numbers with printf, which follows LC_NUMERIC ("3,33" under de_DE makes an
// invalid workbook). This thread prints with the C locale while the object lives.
class CNumbersOnThisThread
{
public:
    CNumbersOnThisThread()
    {
        // Only the numbers: messages (strerror) keep the user's language.
        const locale_t base = duplocale(LC_GLOBAL_LOCALE);
        // On success newlocale takes over base, so only m_c has to be freed later. On failure base
        // is untouched and still ours, hence the freelocale below. If either call fails, the
        // thread keeps the locale it had.
        m_c = base ? newlocale(LC_NUMERIC_MASK, "C", base) : locale_t(nullptr);
        if (m_c)
            m_previous = uselocale(m_c);
        else if (base)
            freelocale(base);
    }
    ~CNumbersOnThisThread()
    {
        if (m_c) {
            // The thread has to leave m_c before it is freed, because freeing a locale in use is
            // undefined.
            uselocale(m_previous);
            freelocale(m_c);
        }
    }
    // A copy would restore and free the same locale a second time.
    CNumbersOnThisThread(const CNumbersOnThisThread &) = delete;
    CNumbersOnThisThread &operator=(const CNumbersOnThisThread &) = delete;

private:
    locale_t m_c = locale_t(nullptr);
    locale_t m_previous = LC_GLOBAL_LOCALE;
};

// Distinct left edges of the text items (whole points), in order: the spreadsheet's columns.
QVector<int> columnEdges(const ReportDocument &doc)
{
    // The map serves as a sorted set. Edges are rounded to whole points so that 120.2 and 119.9
    // share column 120. Reading the items makes the pages of a large document here once, and the
    // export then makes them again, as the page cache holds few.
    std::map<int, bool> edges;
    for (const ReportPage &page : doc.pages)
        for (const ReportItem &item : page.items)
            if (item.kind == ReportItem::Text)
                edges[qRound(item.rect.left())] = true;
    QVector<int> out;
    for (const auto &[x, unused] : edges)
        out.append(x);
    return out;
}

} // namespace

QString ReportExportFilter(ReportExportFormat format)
{
    switch (format) {
    case ReportExportFormat::Pdf: return QStringLiteral("PDF file (*.pdf)");
    case ReportExportFormat::Html: return QStringLiteral("HTML file (*.html *.htm)");
    case ReportExportFormat::Xlsx: return QStringLiteral("Excel workbook (*.xlsx)");
    case ReportExportFormat::Rtf: return QStringLiteral("Rich Text file (*.rtf)");
    case ReportExportFormat::Csv: return QStringLiteral("CSV file (*.csv)");
    }
    // Reached for a value outside the enum; the switch has no default, so a compiler can warn when
    // a new format is left out.
    return {};
}

QString ReportExportSuffix(ReportExportFormat format)
{
    switch (format) {
    case ReportExportFormat::Pdf: return QStringLiteral("pdf");
    case ReportExportFormat::Html: return QStringLiteral("html");
    case ReportExportFormat::Xlsx: return QStringLiteral("xlsx");
    case ReportExportFormat::Rtf: return QStringLiteral("rtf");
    case ReportExportFormat::Csv: return QStringLiteral("csv");
    }
    return {};
}

bool ExportReport(const ReportDocument &doc, ReportExportFormat format, const QString &path, QString *error)
{
    // PDF and Excel have functions of their own because their libraries write the file; the other
    // three share saveChunks. A value outside the enum gives false with the error left alone.
    switch (format) {
    case ReportExportFormat::Pdf: return ExportReportPdf(doc, path, error);
    case ReportExportFormat::Xlsx: return ExportReportXlsx(doc, path, error);
    case ReportExportFormat::Html: return saveChunks(path, doc, htmlChunks, error);
    case ReportExportFormat::Rtf: return saveChunks(path, doc, rtfChunks, error);
    case ReportExportFormat::Csv: return saveChunks(path, doc, csvChunks, error);
    }
    return false;
}

QByteArray ReportHtml(const ReportDocument &doc)
{
    return collectChunks(doc, htmlChunks);
}

QByteArray ReportRtf(const ReportDocument &doc)
{
    return collectChunks(doc, rtfChunks);
}

QByteArray ReportCsv(const ReportDocument &doc)
{
    return collectChunks(doc, csvChunks);
}

// ---- PDF -----------------------------------------------------------------------------------

namespace {

// The incremental update that adds the information dictionary to a PDF of `size` bytes whose
// last bytes are `tail` (the trailer and startxref); empty when the tail is not understood.
QByteArray pdfInformationUpdate(const QByteArray &tail, qint64 size, const QString &title, const QString &author,
                                const QString &subject, const QString &producer)
{
    // The last trailer and the last startxref are wanted, as earlier updates leave theirs in the
    // file. A startxref before the trailer means the tail was cut inside the structure or has
    // another form, and the caller gets an empty result.
    const qsizetype trailerAt = tail.lastIndexOf("trailer");
    const qsizetype startXrefAt = tail.lastIndexOf("startxref");
    if (trailerAt < 0 || startXrefAt < trailerAt)
        return {};
    const QString trailer = QString::fromLatin1(tail.mid(trailerAt, startXrefAt - trailerAt));
    const QRegularExpressionMatch objects = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(trailer);
    const QRegularExpressionMatch root =
        QRegularExpression(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)")).match(trailer);
    const QRegularExpressionMatch prev = QRegularExpression(QStringLiteral("startxref\\s+(\\d+)"))
                                             .match(QString::fromLatin1(tail.mid(startXrefAt, 64)));
    if (!objects.hasMatch() || !root.hasMatch() || !prev.hasMatch())
        return {};
    // /Size is one more than the highest object number, so it is the first free number. With /Size
    // 12 the dictionary becomes object 12 and the new trailer says /Size 13.
    const int object = objects.captured(1).toInt();
    QByteArray out;
    if (!tail.endsWith('\n'))
        out += '\n';
    // Offsets count from the start of the file, not of the tail, so they build on size. If 5000
    // bytes end without a line break, one is added and the object starts at 5001.
    const qint64 objectAt = size + out.size();
    out += QByteArray::number(object) + " 0 obj\n<<\n/Title " + pdfText(title) + "\n/Author " + pdfText(author)
           + "\n/Subject " + pdfText(subject) + "\n/Creator " + pdfText(producer) + "\n/Producer "
           + pdfText(producer) + "\n>>\nendobj\n";
    const qint64 xrefAt = size + out.size();
    // A cross-reference entry must be exactly 20 bytes: ten digits of offset, a space, five of
    // generation, a space, "n", and a two-byte line end, here a space and a newline. Without that
    // last space, readers that seek by entry would go astray.
    out += "xref\n" + QByteArray::number(object) + " 1\n"
           + QByteArray::number(objectAt).rightJustified(10, '0') + " 00000 n \n";
    // /Prev chains to the table the writer made, so the old objects remain reachable, while /Info
    // in this newest trailer is the one that counts. The existing bytes are not altered.
    out += "trailer\n<<\n/Size " + QByteArray::number(object + 1) + "\n/Root " + root.captured(1).toLatin1()
           + "\n/Info " + QByteArray::number(object) + " 0 R\n/Prev " + prev.captured(1).toLatin1() + "\n>>\n";
    out += "startxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return out;
}

} // namespace

QByteArray AddPdfInformation(const QByteArray &pdf, const QString &title, const QString &author,
                             const QString &subject, const QString &producer)
{
    // The whole PDF serves as its own tail here. An empty result tells the caller that no trailer
    // was understood, and differs from any successful one.
    const QByteArray update = pdfInformationUpdate(pdf, pdf.size(), title, author, subject, producer);
    return update.isEmpty() ? QByteArray() : pdf + update;
}

bool ExportReportPdf(const ReportDocument &doc, const QString &path, QString *error)
{
    // Painted page by page straight into the side file of the target, so a long report is never
    // held whole; the information update is appended before it is put in place.
    SideFileDevice pdf(path);
    if (!openSaveFile(pdf, error))
        return false;
    {
        // The block ends the life of painter and writer before the file's size is taken below,
        // since the PDF's table and trailer come when painting ends. The painter is declared after
        // the writer so that it is destroyed first.
        QPdfWriter writer(&pdf);
        writer.setTitle(doc.title);
        writer.setCreator(QStringLiteral("Quillmark"));
        // The layout must be set before the painter begins, or the first page would have the
        // default paper.
        writer.setPageLayout(ReportPageLayout(doc));
        const int dpi = writer.resolution();
        QPainter painter;
        if (!painter.begin(&writer)) {
            setError(error, QStringLiteral("The PDF could not be started."));
            return false;
        }
        for (int p = 0; p < doc.pages.size(); ++p) {
            // begin has already opened the first page, so a new one is needed from the second on.
            if (p > 0)
                writer.newPage();
            PaintReportPage(painter, doc, p, dpi);
        }
        if (!painter.end()) {
            setError(error, QStringLiteral("The PDF could not be finished."));
            return false;
        }
    }
    const qint64 size = pdf.size();
    // The trailer stands at the end, so reading the last 4096 bytes is enough: a PDF of 100000
    // bytes is read from 95904. A shorter one is read whole from 0.
    if (!pdf.seek(std::max<qint64>(0, size - 4096))) {
        setError(error, pdf.errorString());
        return false;
    }
    // The true size goes along with the tail because the offsets in the update are absolute.
    // Reading moved the position, so the file is set back to size before the update is appended.
    const QByteArray update = pdfInformationUpdate(pdf.readAll(), size, doc.title, doc.exportInfo.pdfAuthor,
                                                   doc.exportInfo.pdfSubject, QStringLiteral("Quillmark"));
    // A failed write of the painter is remembered by the side file, and its commit says why.
    return pdf.seek(size) && writeAll(pdf, update.constData(), update.size(), error) && commit(pdf, error);
}

// ---- HTML ----------------------------------------------------------------------------------

namespace {

bool htmlChunks(const ReportDocument &doc, const ChunkSink &sink)
{
    QString html;
    // The title is joined outside the arg call, so a "%1" in it stays text and is not taken for
    // the page width.
    html += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>")
            + doc.title.toHtmlEscaped() + QStringLiteral("</title>\n<style>\n")
            + QStringLiteral("body{background:#808080;margin:0;padding:8pt 0}\n"
                             ".page{position:relative;overflow:hidden;background:#fff;margin:0 auto 8pt auto;"
                             "width:%1pt;height:%2pt}\n"
                             ".t{position:absolute;white-space:pre;overflow:visible}\n"
                             ".r{position:absolute;background:#000}\n")
                  .arg(cssNumber(doc.pageSize.width()), cssNumber(doc.pageSize.height()));
    for (int f = 0; f < doc.fonts.size(); ++f) {
        const ReportFont &font = doc.fonts[f];
        html += QStringLiteral(".f%1{font-family:'%2',Arial,sans-serif;font-size:%3pt;font-weight:%4;font-style:%5}\n")
                    .arg(f)
                    .arg(QString(font.family).remove(QLatin1Char('\'')).remove(QLatin1Char('<')))
                    .arg(cssNumber(font.pointSize))
                    .arg(font.bold ? QStringLiteral("bold") : QStringLiteral("normal"))
                    .arg(font.italic ? QStringLiteral("italic") : QStringLiteral("normal"));
    }
    html += QStringLiteral("</style>\n</head>\n<body>\n");
    for (const ReportPage &page : doc.pages) {
        // What is sent here is the head or the page before; the last page goes out with the
        // closing tags. A document without pages still gives a complete HTML file through the
        // final sink call.
        if (!sink(html.toUtf8()))
            return false;
        html = QStringLiteral("<div class=\"page\">\n");
        for (const ReportItem &item : page.items) {
            const QString box = QStringLiteral("left:%1pt;top:%2pt;width:%3pt;")
                                    .arg(cssNumber(item.rect.left()), cssNumber(item.rect.top()),
                                         cssNumber(item.rect.width()));
            if (item.kind == ReportItem::Rule) {
                html += QStringLiteral("<div class=\"r\" style=\"%1height:%2pt\"></div>\n")
                            .arg(box, cssNumber(item.rect.height()));
                continue;
            }
            const Qt::Alignment h = item.align & Qt::AlignHorizontal_Mask;
            const QString align = (h & Qt::AlignRight) ? QStringLiteral("right")
                                  : (h & Qt::AlignHCenter) ? QStringLiteral("center") : QStringLiteral("left");
            // The text goes in as one block: white-space:pre keeps its line breaks, and
            // line-height sets them at the layout's distance. The four strings are put in by a
            // single arg call, so percent signs in the text are not replaced. The class f%1 is the
            // font's index, matching the rules written in the head.
            html += QStringLiteral("<div class=\"t f%1\" style=\"%2line-height:%3pt;text-align:%4\">%5</div>\n")
                        .arg(item.font)
                        .arg(box, cssNumber(item.lineHeight), align, item.text.toHtmlEscaped());
        }
        html += QStringLiteral("</div>\n");
    }
    html += QStringLiteral("</body>\n</html>\n");
    return sink(html.toUtf8());
}

} // namespace

// ---- RTF -----------------------------------------------------------------------------------

namespace {

bool rtfChunks(const ReportDocument &doc, const ChunkSink &sink)
{
    // RTF measures in twips, twenty to a point, so a margin of 36 points is written as 720.
    auto twips = [](double points) { return QByteArray::number(qRound(points * 20)); };
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    QStringList families;
    for (const ReportFont &f : doc.fonts)
        if (!families.contains(f.family))
            families.append(f.family);
    // A document without fonts still needs an entry in the font table. It is the family of a
    // default ReportFont, which is also what fonts.value gives below, so indexOf finds it at 0.
    if (families.isEmpty())
        families.append(ReportFont().family);
    for (int i = 0; i < families.size(); ++i)
        rtf += "{\\f" + QByteArray::number(i) + "\\fswiss " + rtfEscape(families[i]) + ";}";
    rtf += "}\n\\paperw" + twips(doc.pageSize.width()) + "\\paperh" + twips(doc.pageSize.height()) + "\\margl"
           + twips(doc.margins.left()) + "\\margr" + twips(doc.margins.right()) + "\\margt"
           + twips(doc.margins.top()) + "\\margb" + twips(doc.margins.bottom()) + "\n";
    for (int p = 0; p < doc.pages.size(); ++p) {
        if (!sink(rtf))
            return false;
        rtf.clear();
        if (p > 0)
            rtf += "\\page\n";
        // The body starts at the top margin, so the gap before the first line is measured from
        // there.
        double bottom = doc.margins.top();
        for (const ReportLine &line : ReportPageLines(doc.pages[p])) {
            const double height = line.parts.first().item->lineHeight;
            // \sb is the gap since the bottom of the line above, and a negative \sl means an exact
            // height. With a top margin of 36, a line at 50 of height 12 gets \sb280\sl-240; one
            // following at 62 gets \sb0. Overlapping lines would give a negative gap, which is cut
            // to 0.
            rtf += "\\pard\\plain\\sb" + twips(std::max(0.0, line.y - bottom)) + "\\sl-" + twips(height);
            for (const ReportLinePart &part : line.parts) {
                const double x = part.x - doc.margins.left();
                // Tab stops belong to the paragraph's settings and come before its text, hence two
                // passes over the parts. Positions count from the left margin: with a margin of
                // 36, a right-aligned part at 136 and 80 wide stops at its right edge,
                // \tqr\tx3600, while a centred one stops at its middle, \tqc\tx2800.
                if (part.align & Qt::AlignRight)
                    rtf += "\\tqr\\tx" + twips(x + part.width);
                else if (part.align & Qt::AlignHCenter)
                    rtf += "\\tqc\\tx" + twips(x + part.width / 2);
                else if (x > 0.5)
                    rtf += "\\tx" + twips(x);
            }
            rtf += ' ';
            bool first = true;
            for (const ReportLinePart &part : line.parts) {
                const double x = part.x - doc.margins.left();
                // A first part that starts at the margin and is left-aligned needs no tab, and the
                // loop above set no stop for it. The two conditions must change together, or the
                // texts land on the wrong stops.
                const bool tab = !first || x > 0.5 || (part.align & (Qt::AlignRight | Qt::AlignHCenter));
                const ReportFont &font = doc.fonts.value(part.item->font);
                // \fs counts half points, so 10 points is \fs20. Bold and italic are switched off
                // explicitly because they would otherwise carry over from the part before. The
                // space after \i or \i0 ends the control word and is not shown.
                rtf += QByteArray(tab ? "\\tab" : "") + "\\f" + QByteArray::number(families.indexOf(font.family))
                       + "\\fs" + QByteArray::number(qRound(font.pointSize * 2)) + (font.bold ? "\\b" : "\\b0")
                       + (font.italic ? "\\i " : "\\i0 ") + rtfEscape(part.text);
                first = false;
            }
            rtf += "\\par\n";
            bottom = line.y + height;
        }
    }
    // Closes the group opened by "{\rtf1" and goes out with the last page.
    rtf += "}\n";
    return sink(rtf);
}

} // namespace

// ---- CSV -----------------------------------------------------------------------------------

namespace {

bool csvChunks(const ReportDocument &doc, const ChunkSink &sink)
{
    QStringEncoder encoder(QStringEncoder::System);
    const QByteArray separator = encoder.encode(QString(doc.exportInfo.csvSeparator));
    for (const ReportPage &page : doc.pages) {
        QByteArray csv;
        for (const ReportLine &line : ReportPageLines(page, true)) {
            // An empty text makes no empty line.
            if (std::all_of(line.parts.begin(), line.parts.end(), [](const ReportLinePart &p) { return p.text.isEmpty(); }))
                continue;
            for (int i = 0; i < line.parts.size(); ++i) {
                if (i > 0)
                    csv += separator;
                const ReportLinePart &part = line.parts[i];
                const ReportItem &item = *part.item;
                // One number can replace the part only if the item has a single line, since a part
                // of a longer item holds just a piece of its text. Durations are written as their
                // printed text.
                const bool figure = (item.numberKind == ReportItem::Money || item.numberKind == ReportItem::Fixed2)
                                    && !item.text.contains(QLatin1Char('\n'));
                csv += csvField(figure ? csvFigure(item) : part.text, doc.exportInfo.csvSeparator);
            }
            csv += "\r\n";
        }
        if (!sink(csv))
            return false;
    }
    return true;
}

} // namespace

// ---- Excel ---------------------------------------------------------------------------------

bool ExportReportXlsx(const ReportDocument &doc, const QString &path, QString *error)
{
    // libxlsxwriter writes by file name: a name of the target's side file, placed when complete.
    SideFileDevice file(path);
    if (!openSaveFile(file, error))
        return false;
    // The library opens this name itself, next to the handle that file already has; file is then
    // used for the commit alone.
    const QByteArray sideName = file.openPath();
    const CNumbersOnThisThread cNumbers;
    // Its working files beside the workbook too, and every write to them checked.
    XlsxWorkingFiles working(FileNameBytes::encode(path));
    lxw_workbook_options options{};
    options.tmpdir = working.folder();
    lxw_workbook *workbook = workbook_new_opt(sideName.constData(), &options);
    if (!workbook) {
        setError(error, QStringLiteral("The workbook could not be created."));
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Report");
    const QVector<int> edges = columnEdges(doc);
    const QByteArray money = xlsxMoneyFormat(doc.exportInfo.moneyLocale);
    QHash<int, lxw_format *> formats;   // by bold, alignment and number kind
    auto formatFor = [&](const ReportItem &item) {
        const bool bold = doc.fonts.value(item.font).bold;
        const Qt::Alignment h = item.align & Qt::AlignHorizontal_Mask;
        const int align = (h & Qt::AlignRight) ? 2 : (h & Qt::AlignHCenter) ? 1 : 0;
        // Bit 0 is bold, bits 1 and 2 the alignment, the number kind starts at bit 3: bold,
        // right-aligned money is 1 + 4 + 16 = 21. Cells with the same key share a format, so a
        // long report does not make one per cell. The formats belong to the workbook and go with
        // it.
        const int key = int(bold) | align << 1 | int(item.numberKind) << 3;
        lxw_format *&format = formats[key];
        if (!format) {
            format = workbook_add_format(workbook);
            if (bold)
                format_set_bold(format);
            format_set_align(format, align == 2 ? LXW_ALIGN_RIGHT : align == 1 ? LXW_ALIGN_CENTER : LXW_ALIGN_LEFT);
            if (item.numberKind == ReportItem::Fixed2)
                format_set_num_format(format, "#,##0.00");
            else if (item.numberKind == ReportItem::Money)
                format_set_num_format(format, money.constData());
            else if (item.numberKind == ReportItem::Duration)
                format_set_num_format(format, "[h]\"h:\"m\"m:\"s\"s\"");
        }
        return format;
    };
    for (int c = 0; c < edges.size(); ++c) {
        // A column reaches to the next edge, the last one to the right margin. Edges 36 and 146
        // give 110 / 5.5 = 20 characters; narrow gaps are held at 2 so the column stays visible.
        const double next = c + 1 < edges.size() ? edges[c + 1] : doc.pageSize.width() - doc.margins.right();
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::max(2.0, (next - edges[c]) / 5.5), nullptr);
    }
    lxw_row_t row = 0;
    lxw_error status = LXW_NO_ERROR;
    for (const ReportPage &page : doc.pages) {
        for (const ReportLine &line : ReportPageLines(page)) {
            for (const ReportLinePart &part : line.parts) {
                // The position must be rounded as in columnEdges to meet its edge again: with
                // edges 36, 120 and 300, an x of 120.3 rounds to 120 and gives column 1.
                const auto column = lxw_col_t(std::lower_bound(edges.begin(), edges.end(), qRound(part.x)) - edges.begin());
                lxw_format *format = formatFor(*part.item);
                const bool single = !part.item->text.contains(QLatin1Char('\n'));
                if (part.item->numberKind != ReportItem::NoNumber && single)
                    status = worksheet_write_number(sheet, row, column, part.item->number, format);
                else
                    status = worksheet_write_string(sheet, row, column, xlsxText(part.text).constData(), format);
                if (status != LXW_NO_ERROR)
                    break;
            }
            if (status != LXW_NO_ERROR || ++row >= LXW_ROW_MAX)
                break;
        }
    }
    // Most of the file is written during the close, so errno is cleared just before and copied at
    // once after, before another call can change it. The close also frees the workbook; a return
    // added between its creation and this point would leak it.
    errno = 0;
    const lxw_error closed = workbook_close(workbook);
    const int why = errno;
    // A working file cut short makes a part cut short, which the library does not see.
    if (working.error() != 0) {
        setError(error, qt_error_string(working.error()));
        return false;
    }
    // No working file was seen at all, so the check above proves nothing and the workbook is not
    // put in place.
    if (working.made() == 0) {
        setError(error, QStringLiteral("The workbook's working files could not be checked."));
        return false;
    }
    // A failed cell is reported ahead of a failed close. If the system gave a reason, it leads and
    // the library's text follows in brackets.
    if (status != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        const QString library = QString::fromUtf8(lxw_strerror(status != LXW_NO_ERROR ? status : closed));
        setError(error, why != 0 ? QStringLiteral("%1 (%2)").arg(qt_error_string(why), library) : library);
        return false;
    }
    return commit(file, error);
}
