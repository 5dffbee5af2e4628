/*
 * Checks how a report template and table rows become pages: where breaks fall, which bands stay
 * together, what the sums hold and how a page's text reads back. Nearly all the tests build a
 * template, often the two-level one from twoLevels(), pass it with a table to LayoutReport, and
 * compare either whole text lists or the position of an item found with findText(). The last test
 * feeds a page built by hand to ReportPageLines instead. The tests share no state and can run in
 * any order. Many expected breaks rest on exact band heights, so a changed height in twoLevels()
 * moves them.
 */
#include "platform/report/ReportLayout.h"
#include "tests/support/ReportTexts.h"

#include <QtTest>

// A small two-level report over (project, task, minutes, text) rows.
namespace {

// Builds the four-column table twoLevels() reads by index: 0 project, 1 task, 2 minutes, 3 text.
// Rows are appended as given, so callers list them already grouped by project and task. An empty
// list gives a table with columns and no rows.
ReportTable rows(const QVector<std::tuple<int, int, int, QString>> &data)
{
    ReportTable t({QStringLiteral("project"), QStringLiteral("task"), QStringLiteral("minutes"),
                   QStringLiteral("text")});
    for (const auto &[p, k, m, s] : data)
        t.appendRow({p, k, m, s});
    return t;
}

QString fieldText(const ReportContext &c, int column)
{
    return c.field(column).toString();
}

// With the defaults each group header, group footer and row is 14 high, which lets the tests count
// page space in equal bands. keepTask applies to the inner group alone. In a row the memo with the
// text is added before the minutes, and the expected lists show that order: "a", then "30".
ReportTemplate twoLevels(double rowHeight = 14, bool keepTask = false)
{
    ReportTemplate r;
    r.pageHeader.height = 20;
    r.pageHeader.addText({0, 0, 200, 14}, QStringLiteral("Page: [Page#]/[TotalPages#]")).pageFields = true;
    // One sum serves both levels: the index is passed to c.sum() in either footer, and the group
    // being closed decides the range. With minutes 30, 15 and 5 in tasks 10, 10 and 11, the task
    // footers print 45 and 5 and the project footer 50.
    const int minutes = r.addSum([](const ReportContext &c) { return c.field(2).toLongLong(); });
    ReportGroup project;
    project.keyColumn = 0;
    project.header.height = 14;
    project.header.addField({0, 0, 200, 14}, [](const ReportContext &c) { return ReportCell(QStringLiteral("P") + fieldText(c, 0)); });
    project.footer.height = 14;
    // The index is captured by value because this function has returned by the time the layout
    // calls the lambda.
    project.footer.addField({0, 0, 200, 14}, [minutes](const ReportContext &c) {
        return ReportCell(QStringLiteral("project total %1").arg(c.sum(minutes)));
    });
    ReportGroup task;
    task.keyColumn = 1;
    task.keepTogether = keepTask;
    task.header.height = 14;
    task.header.addField({0, 0, 200, 14}, [](const ReportContext &c) { return ReportCell(QStringLiteral("T") + fieldText(c, 1)); });
    task.footer.height = 14;
    task.footer.addField({0, 0, 200, 14}, [minutes](const ReportContext &c) {
        return ReportCell(QStringLiteral("task total %1").arg(c.sum(minutes)));
    });
    // Outermost group first. The list holds copies, so both groups must be complete here; later
    // changes go through r.groups, where tests reach the task level as groups[1].
    r.groups = {project, task};
    r.masterData.height = rowHeight;
    r.masterData.addMemo({0, 0, 120, rowHeight}, [](const ReportContext &c) { return ReportCell(fieldText(c, 3)); });
    r.masterData.addField({130, 0, 60, rowHeight}, [](const ReportContext &c) { return ReportCell(fieldText(c, 2)); });
    r.masterData.addRule(rowHeight - 1, 0, 200);
    return r;
}

// Finds the first text item whose whole text equals the given one, so "T1" does not match "T10";
// null when there is none. The result points into the page's own item list and is valid only as
// long as that list is alive and unchanged.
const ReportItem *findText(const ReportPage &page, const QString &text)
{
    for (const ReportItem &i : page.items)
        if (i.kind == ReportItem::Text && i.text == text)
            return &i;
    return nullptr;
}

} // namespace

// Several tests count bands of 14 against the default page: below the page header of 20, 51 of
// them fit and a 52nd does not. Row counts such as 40, 46 and 49 are chosen from that, so a
// different page size, margin or header height calls for new counts.
class tst_ReportLayout : public QObject
{
    Q_OBJECT
private slots:
    // Two addresses side by side are read each as a whole, not line by line across both.
    void pageTextReadsSideBySideBlocksWhole()
    {
        ReportTemplate r;
        // Makes a cell callback that ignores the row and returns a fixed text. The inner lambda
        // copies t, since the argument is a temporary that is gone before LayoutReport runs.
        auto text = [](const QString &t) { return [t](const ReportContext &) { return ReportCell(t); }; };
        r.reportHeader.height = 60;
        r.reportHeader.columnsApart = true;
        r.reportHeader.addMemo({0, 0, 200, 14}, text(QStringLiteral("Lumen")));
        r.reportHeader.addMemo({0, 16, 200, 12}, text(QStringLiteral("21 Mill Lane\r\nYork\r\n")));
        r.reportHeader.addMemo({300, 0, 200, 14}, text(QStringLiteral("Harbour Works")));
        r.reportHeader.addMemo({300, 16, 200, 12}, text(QStringLiteral("7 Quay Road\r\nHull\r\n")));
        r.masterData.height = 14;
        r.masterData.addField({0, 0, 200, 14}, text(QStringLiteral("row")));
        r.masterData.addField({300, 0, 200, 14}, text(QStringLiteral("1:00")));
        ReportTable t({QStringLiteral("x")});
        t.appendRow({1});
        const ReportDocument doc = LayoutReport(r, t);
        // The left block comes out complete before the right one begins, and the line end closing
        // each address adds no empty line. The data band does not set columnsApart, so its two
        // fields share one line, joined by a tab.
        QCOMPARE(ReportPageText(doc.pages[0]),
                 QStringLiteral("Lumen\n21 Mill Lane\nYork\nHarbour Works\n7 Quay Road\nHull\nrow\t1:00"));
    }

    void groupsAndSums()
    {
        const ReportTable t = rows({{1, 10, 30, "a"}, {1, 10, 15, "b"}, {1, 11, 5, "c"}, {2, 20, 7, "d"}});
        const ReportDocument doc = LayoutReport(twoLevels(), t);
        QCOMPARE(doc.pages.size(), 1);
        QStringList body = ReportTexts(doc);
        body.removeFirst();   // page header
        QCOMPARE(body, (QStringList{"P1", "T10", "a", "30", "b", "15", "task total 45", "T11", "c", "5",
                                    "task total 5", "project total 50", "P2", "T20", "d", "7",
                                    "task total 7", "project total 7"}));
    }

    // A group that spans pages: every page numbers itself against the final count.
    void pageCountAcrossPages()
    {
        // One task of 120 rows with two headers and two footers makes 124 bands, which at 51 to a
        // page need three pages.
        QVector<std::tuple<int, int, int, QString>> data;
        for (int i = 0; i < 120; ++i)
            data.append({1, 10, 1, QStringLiteral("row %1").arg(i)});
        const ReportDocument doc = LayoutReport(twoLevels(), ReportTable(rows(data)));
        QVERIFY(doc.pages.size() >= 3);
        const int n = int(doc.pages.size());
        for (int p = 0; p < n; ++p) {
            QVERIFY2(findText(doc.pages[p], QStringLiteral("Page: %1/%2").arg(p + 1).arg(n)), qPrintable(QString::number(p)));
            for (const ReportItem &i : doc.pages[p].items)
                QVERIFY(i.rect.bottom() <= doc.pageSize.height() - doc.margins.bottom() + 0.01);
        }
        QVERIFY(findText(doc.pages.last(), QStringLiteral("task total 120")));
        // The task header prints once, where the group starts, and is not repeated on the pages
        // the group continues on.
        QCOMPARE(ReportTexts(doc).count(QStringLiteral("T10")), 1);
    }

    // A memo that wraps grows its band; what stands below it moves down.
    void memoGrows()
    {
        ReportTemplate r;
        r.masterData.height = 30;
        r.masterData.addMemo({0, 0, 60, 12}, [](const ReportContext &c) { return ReportCell(c.field(0).toString()); });
        r.masterData.addText({0, 14, 60, 12}, QStringLiteral("below"));
        r.masterData.addText({100, 0, 60, 12}, QStringLiteral("beside"));
        r.masterData.addText({100, 14, 60, 12}, QStringLiteral("other column"));
        ReportTable t({QStringLiteral("text")});
        t.appendRow({QStringLiteral("one two three four five six seven eight nine ten eleven twelve")});
        t.appendRow({QStringLiteral("short")});
        // Each row yields four items in the order they were added, so items 0 to 3 belong to the
        // first row and item 4 is the second row's memo.
        const ReportDocument doc = LayoutReport(r, t);
        const ReportPage &page = doc.pages.first();
        const ReportItem &memo = page.items[0];
        const int lines = int(memo.text.count(QLatin1Char('\n'))) + 1;
        QVERIFY(lines >= 3);
        QCOMPARE(memo.rect.height(), lines * memo.lineHeight);
        // The memo was declared 12 high, so only the height beyond that pushes things down. Four
        // lines of 12, for example, would make it 48 high with a growth of 36: "below" would move
        // from 14 to 50, and the next row from 30 to 66.
        const double growth = memo.rect.height() - 12;
        QCOMPARE(page.items[1].rect.top(), memo.rect.top() + 14 + growth);
        QCOMPARE(page.items[2].rect.top(), memo.rect.top());
        QCOMPARE(page.items[3].rect.top(), memo.rect.top() + 14);   // not under the memo: stays
        // The second row starts below the grown band.
        QCOMPARE(page.items[4].rect.top(), memo.rect.top() + 30 + growth);
        QCOMPARE(page.items[4].text, QStringLiteral("short"));
    }

    // A task group that does not fit in what is left of a page starts on the next one, when it
    // fits there; one larger than a page just flows.
    void keepTogether_data()
    {
        QTest::addColumn<int>("firstRows");
        QTest::addColumn<int>("secondRows");
        QTest::addColumn<bool>("secondOnNewPage");
        QTest::newRow("fits on the next page") << 40 << 10 << true;
        QTest::newRow("fits here") << 5 << 10 << false;
        QTest::newRow("larger than a page") << 40 << 60 << false;
    }
    void keepTogether()
    {
        QFETCH(int, firstRows);
        QFETCH(int, secondRows);
        QFETCH(bool, secondOnNewPage);
        // The first task with its project header takes 43 bands for 40 rows, leaving 8. A second
        // task of 10 rows needs 12 and moves on; after only 5 rows it fits. One of 60 rows needs
        // 62, more than a whole page, so it starts in the space left.
        QVector<std::tuple<int, int, int, QString>> data;
        for (int i = 0; i < firstRows; ++i)
            data.append({1, 10, 1, QStringLiteral("a")});
        for (int i = 0; i < secondRows; ++i)
            data.append({1, 11, 1, QStringLiteral("b")});
        const ReportDocument doc = LayoutReport(twoLevels(14, true), rows(data));
        int page = -1;
        for (int p = 0; p < doc.pages.size() && page < 0; ++p)
            if (findText(doc.pages[p], QStringLiteral("T11")))
                page = p;
        const bool firstOnPage0 = findText(doc.pages[0], QStringLiteral("T10"));
        QVERIFY(firstOnPage0);
        // Every row counts one minute, so the first task's total equals its row count. The two
        // counts differ in each case, so this text cannot be mistaken for the second task's
        // footer. Finding it beside "T11" means that no page break came between the tasks.
        const bool lastOfFirstOnSamePage = findText(doc.pages[page], QStringLiteral("task total %1").arg(firstRows));
        QCOMPARE(!lastOfFirstOnSamePage, secondOnNewPage);
        if (secondOnNewPage) {
            // Right under the page header.
            const ReportItem *header = findText(doc.pages[page], QStringLiteral("T11"));
            // The 20 is the height of the page header. The task header stands directly below it,
            // so the project header is not printed again on the continued page.
            QCOMPARE(header->rect.top(), doc.margins.top() + 20);
        }
    }

    // A group's headers never end a page: with room for them but not for the first row, they go
    // to the next page along with that row.
    void headersStayWithTheirFirstRow()
    {
        QVector<std::tuple<int, int, int, QString>> data;
        for (int i = 0; i < 40; ++i)
            data.append({1, 10, 1, QStringLiteral("a")});
        data.append({2, 20, 1, QStringLiteral("b")});
        ReportTemplate r = twoLevels();
        // Leave just room for the project and task headers below the first project.
        const double body = r.pageSize.height() - r.margins.top() - r.margins.bottom() - 20;
        // The first project takes 40 rows plus 4 headers and footers. The report header fills the
        // rest of the page except for 2 * 14 + 5 = 33: the next project and task headers use 28,
        // and the 5 left cannot hold a row of 14.
        r.reportHeader.height = body - (40 + 4) * 14 - 2 * 14 - 5;
        for (bool keep : {true, false}) {
            for (ReportGroup &g : r.groups)
                g.keepWithData = keep;
            const ReportDocument doc = LayoutReport(r, rows(data));
            // The row "b" lands on the second page either way, so the page count is the same for
            // both settings. What changes is whether both headers go along with it or stay at the
            // foot of the first page.
            QCOMPARE(doc.pages.size(), 2);
            QCOMPARE(bool(findText(doc.pages[1], QStringLiteral("P2"))), keep);
            QCOMPARE(bool(findText(doc.pages[1], QStringLiteral("T20"))), keep);
            QVERIFY(findText(doc.pages[1], QStringLiteral("b")));
        }
    }

    // A footer that keeps with the data never begins a page alone: the group's last row goes to
    // the next page with it. The task of 49 rows fills the first page exactly.
    void footerKeepsWithItsLastRow_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QStringList>("secondPage");
        QTest::newRow("kept") << true
                              << QStringList{QStringLiteral("Page: 2/2"), QStringLiteral("r48"), QStringLiteral("48"),
                                             QStringLiteral("task total 1176"), QStringLiteral("project total 1176")};
        QTest::newRow("free") << false
                              << QStringList{QStringLiteral("Page: 2/2"), QStringLiteral("task total 1176"),
                                             QStringLiteral("project total 1176")};
    }
    void footerKeepsWithItsLastRow()
    {
        QFETCH(bool, keep);
        QFETCH(QStringList, secondPage);
        // Two headers and 49 rows make the 51 bands that fit, so the task footer is the first band
        // without room. Minutes run from 0 to 48 and add up to 1176, whichever page the last row
        // is on.
        QVector<std::tuple<int, int, int, QString>> data;
        for (int i = 0; i < 49; ++i)
            data.append({1, 10, i, QStringLiteral("r%1").arg(i)});
        ReportTemplate r = twoLevels();
        r.groups[1].footerKeepsWithData = keep;
        const ReportDocument doc = LayoutReport(r, rows(data));
        QCOMPARE(doc.pages.size(), 2);
        QCOMPARE(PageTexts(doc, 1), secondPage);
        QVERIFY(findText(doc.pages[0], QStringLiteral("r47")));
    }

    // A group of one row keeps header, row and footer together (there is room for the first two).
    void singleRowGroupMovesWhole()
    {
        QVector<std::tuple<int, int, int, QString>> data;
        // Two headers, 46 rows and the first task's footer make 49 bands. The next header and row
        // would be the 50th and 51st, and their footer the 52nd. Because the footer holds its row
        // and the header goes with it, all three move.
        for (int i = 0; i < 46; ++i)
            data.append({1, 10, 1, QStringLiteral("a")});
        data.append({1, 20, 5, QStringLiteral("b")});
        ReportTemplate r = twoLevels();
        r.groups[1].footerKeepsWithData = true;
        const ReportDocument doc = LayoutReport(r, rows(data));
        QCOMPARE(doc.pages.size(), 2);
        QCOMPARE(PageTexts(doc, 1), (QStringList{QStringLiteral("Page: 2/2"), QStringLiteral("T20"), QStringLiteral("b"),
                                                 QStringLiteral("5"), QStringLiteral("task total 5"),
                                                 QStringLiteral("project total 51")}));
    }

    // A report of many pages makes each page when it is read, from where that page begins: read
    // in any order, every row prints once, in order, totals cover their whole group across pages,
    // and a band divided between pages keeps all its lines.
    void pagesMadeWhenRead()
    {
        QVector<std::tuple<int, int, int, QString>> data;
        QMap<int, qint64> taskTotals;
        QStringList expectedRows;
        QStringList tall;
        for (int i = 0; i < 90; ++i)
            tall.append(QStringLiteral("tall %1").arg(i));
        for (int i = 0; i < 4000; ++i) {
            // 70 rows to a task and five tasks to a project give tasks 0 to 57 in projects 0 to
            // 11. The last task has only the 10 rows from 3990 on.
            const int task = i / 70;
            // One row in the middle has 90 lines, so its band must be divided, and the pages after
            // it can only be right if the division is carried over correctly.
            const QString text = i == 1234 ? tall.join(QLatin1Char('\n')) : QStringLiteral("r%1").arg(i);
            data.append({task / 5, task, i % 7, text});
            taskTotals[task] += i % 7;
            expectedRows += text.split(QLatin1Char('\n'));
        }
        const ReportTemplate r = twoLevels(40);
        const ReportDocument doc = LayoutReport(r, rows(data));
        const int pages = int(doc.pages.size());
        // Keeps the test meaningful: the report must have more pages than kKeepAll. At 40 a row,
        // at most 18 rows fit on a page, which gives over 220 pages.
        QVERIFY(pages > ReportPages::kKeepAll);
        QVector<QStringList> inOrder(pages);
        for (int p = 0; p < pages; ++p)
            inOrder[p] = PageTexts(doc, p);
        // A second layout of the same data starts with no pages read, so going backwards in steps
        // of three asks for pages whose predecessors have not been read in this document.
        const ReportDocument again = LayoutReport(r, rows(data));
        for (int p = pages - 1; p >= 0; p -= 3)
            QCOMPARE(PageTexts(again, p), inOrder[p]);
        QCOMPARE(PageTexts(doc, 17), inOrder[17]);   // made again after other pages were read

        QStringList printedRows;
        QStringList taskFooters;
        for (int p = 0; p < pages; ++p) {
            QCOMPARE(inOrder[p].first(), QStringLiteral("Page: %1/%2").arg(p + 1).arg(pages));
            // Sorts the texts by how they begin: only data rows start with "r" or "tall". A
            // divided band gives one piece per page, and splitting each piece at its line breaks
            // joins the lines into one list again.
            for (const QString &t : inOrder[p]) {
                if (t.startsWith(QLatin1String("r")) || t.startsWith(QLatin1String("tall")))
                    printedRows += t.split(QLatin1Char('\n'));
                if (t.startsWith(QLatin1String("task total")))
                    taskFooters.append(t);
            }
        }
        QCOMPARE(printedRows, expectedRows);
        QStringList expectedFooters;
        // QMap iterates in key order, which is also the order the tasks print in. Full tasks total
        // 210, ten rounds of 0 to 6, and the last one 24, so the last project comes to 444.
        for (qint64 t : std::as_const(taskTotals))
            expectedFooters.append(QStringLiteral("task total %1").arg(t));
        QCOMPARE(taskFooters, expectedFooters);
        // The last project holds tasks 55 to 57.
        QVERIFY(inOrder.last().contains(
            QStringLiteral("project total %1").arg(taskTotals[55] + taskTotals[56] + taskTotals[57])));
    }

    // A band taller than a page is divided between pages; no line is lost.
    void bandTallerThanAPage()
    {
        ReportTemplate r;
        r.masterData.height = 12;
        r.masterData.addMemo({0, 0, 400, 12}, [](const ReportContext &c) { return ReportCell(c.field(0).toString()); });
        QStringList lines;
        for (int i = 0; i < 150; ++i)
            lines.append(QStringLiteral("line %1").arg(i));
        ReportTable t({QStringLiteral("text")});
        t.appendRow({lines.join(QLatin1Char('\n'))});
        t.appendRow({QStringLiteral("after")});
        const ReportDocument doc = LayoutReport(r, t);
        QVERIFY(doc.pages.size() >= 2);
        QStringList printed;
        // All items are taken, with no filter on kind. This works because the template has only
        // the memo: a page header or a rule would add strings of its own and break the comparison,
        // as even an empty text splits into one empty string.
        for (const ReportPage &p : doc.pages)
            for (const ReportItem &i : p.items) {
                QVERIFY(i.rect.bottom() <= doc.pageSize.height() - doc.margins.bottom() + 0.01);
                printed += i.text.split(QLatin1Char('\n'));
            }
        QCOMPARE(printed, lines + QStringList{QStringLiteral("after")});
    }

    // Windows line ends in data print as line breaks, not as stray characters.
    void lineEndsOfFields()
    {
        ReportTemplate r;
        r.masterData.height = 14;
        r.masterData.addField({0, 0, 100, 14}, [](const ReportContext &c) { return ReportCell(c.field(0).toString()); });
        r.masterData.addMemo({200, 0, 100, 14}, [](const ReportContext &c) { return ReportCell(c.field(0).toString()); });
        ReportTable t({QStringLiteral("text")});
        // Covers both forms: "\r\n" must become one break, not two, and a lone "\r" also counts as
        // a break. The same text goes through a field and a memo.
        t.appendRow({QStringLiteral("a\r\nb\rc")});
        const ReportDocument doc = LayoutReport(r, t);
        QCOMPARE(doc.pages[0].items[0].text, QStringLiteral("a\nb\nc"));
        QCOMPARE(doc.pages[0].items[1].text, QStringLiteral("a\nb\nc"));
    }

    // With no rows there is no group to open or close, so no group header, footer or total prints.
    // The page header and report header still do, and the page counts itself as 1/1.
    void noRowsGivesOnePage()
    {
        ReportTemplate r = twoLevels();
        r.reportHeader.height = 14;
        r.reportHeader.addText({0, 0, 100, 14}, QStringLiteral("head"));
        const ReportDocument doc = LayoutReport(r, rows({}));
        QCOMPARE(doc.pages.size(), 1);
        QCOMPARE(ReportTexts(doc), (QStringList{QStringLiteral("Page: 1/1"), QStringLiteral("head")}));
    }

    // Lines of items side by side, top to bottom, left to right; memo lines each on their own.
    void pageLines()
    {
        ReportPage page;
        ReportItem a; a.rect = QRectF(100, 50, 50, 20); a.text = QStringLiteral("right"); a.lineHeight = 10;
        ReportItem b; b.rect = QRectF(10, 50, 50, 20); b.text = QStringLiteral("l1\nl2"); b.lineHeight = 10;
        ReportItem rule; rule.kind = ReportItem::Rule; rule.rect = QRectF(0, 40, 100, 1);
        // The right item is put first, so the result can only come from sorting by position. With
        // a line height of 10, "l1" lies at 50 beside "right" and "l2" at 60 on a line of its own.
        // The rule at 40 carries no text and makes no line.
        page.items = {a, b, rule};
        const QVector<ReportLine> lines = ReportPageLines(page);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].parts.size(), 2);
        QCOMPARE(lines[0].parts[0].text, QStringLiteral("l1"));
        QCOMPARE(lines[0].parts[1].text, QStringLiteral("right"));
        QCOMPARE(lines[1].y, 60.0);
        QCOMPARE(lines[1].parts[0].text, QStringLiteral("l2"));
    }
};

QTEST_MAIN(tst_ReportLayout)
#include "tst_ReportLayout.moc"
