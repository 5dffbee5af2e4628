/*
 * Builds small reports in memory and drives the preview window over them: page navigation, zoom,
 * what assistive tools read, export and printing. Most cases start from the same generated
 * listing, whose row texts carry their index, so an expected string tells which page or row was
 * reached. File choice, error messages and printer setup are replaced through ReportPreviewHooks,
 * which lets the cases run without a user; one case leaves the hook out and answers the real
 * dialog from a timer. Files go to a temporary directory shared by the whole class, except in the
 * full-disk case, which needs an empty one per row.
 */
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPreview.h"

#include "tests/support/FileFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QPrinter>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>


namespace {

ReportDocument threePages()
{
    ReportTemplate r;
    r.title = QStringLiteral("Listing");
    r.pageHeader.height = 20;
    // With pageFields set the bracketed fields are filled in per page, so the second of three
    // pages reads "Page: 2/3". Several cases use this line to tell which page they got.
    r.pageHeader.addText({0, 0, 300, 14}, QStringLiteral("Page: [Page#]/[TotalPages#]")).pageFields = true;
    r.masterData.height = 14;
    r.masterData.addField({0, 0, 300, 14}, [](const ReportContext &c) { return ReportCell(c.field(0).toString()); });
    ReportTable t({QStringLiteral("text")});
    for (int i = 0; i < 120; ++i)
        t.appendRow({QStringLiteral("line %1").arg(i)});
    return LayoutReport(r, t);
}

// Runs the external pdftotext, where "-" as the output name sends the text to standard output. If
// the tool cannot start or prints nothing, the result is an empty string, so the callers' contains
// checks fail.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class tst_ReportPreview : public QObject
{
    Q_OBJECT
private:
    // Shared by the export, save dialog and printing cases, so their file names must stay
    // distinct. The directory is removed together with the test object.
    QTemporaryDir m_dir;

private slots:
    // The rows pin a preferred size of 900x760, cut down to what the work area leaves after 16
    // pixels of width and 48 of height. The laptop keeps the width but gets 744 - 48 = 696 high;
    // the small screen gets 800 - 16 = 784 by 600 - 48 = 552.
    void windowFitsTheWorkArea_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("size");
        QTest::newRow("large screen") << QSize(1920, 1040) << QSize(900, 760);
        QTest::newRow("laptop with a panel") << QSize(1366, 744) << QSize(900, 696);
        QTest::newRow("small screen") << QSize(800, 600) << QSize(784, 552);
    }
    void windowFitsTheWorkArea()
    {
        QFETCH(QSize, area);
        QFETCH(QSize, size);
        QCOMPARE(PreviewWindowSize(area), size);
    }

    // currentPage() counts from 0 while the page box counts from 1, so one click on Next gives 1
    // and 2. The controls are found by object name, which makes those names part of what the
    // preview must keep.
    void navigationAndZoom()
    {
        ReportPreview preview(threePages(), {});
        QCOMPARE(preview.document().pages.size(), 3);
        auto *next = preview.findChild<QToolButton *>(QStringLiteral("btnNext"));
        auto *last = preview.findChild<QToolButton *>(QStringLiteral("btnLast"));
        auto *first = preview.findChild<QToolButton *>(QStringLiteral("btnFirst"));
        auto *page = preview.findChild<QSpinBox *>(QStringLiteral("edtPage"));
        QVERIFY(next && last && first && page);
        // The preview opens on the first page, where there is nothing to go back to.
        QVERIFY(!first->isEnabled());
        next->click();
        QCOMPARE(preview.currentPage(), 1);
        QCOMPARE(page->value(), 2);
        last->click();
        QCOMPARE(preview.currentPage(), 2);
        QVERIFY(!next->isEnabled());
        // Typing a page number navigates as well: 1 in the box is page index 0.
        page->setValue(1);
        QCOMPARE(preview.currentPage(), 0);
        QTest::keyClick(&preview, Qt::Key_PageDown);
        QCOMPARE(preview.currentPage(), 1);
        preview.setZoomText(QStringLiteral("200%"));
        QCOMPARE(preview.zoom(), 2.0);
        preview.setZoomText(QStringLiteral("50%"));
        QCOMPARE(preview.zoom(), 0.5);
        // Writes a picture for looking at by eye, only when the variable is set and not empty.
        // Nothing is checked here, so an ordinary run neither shows the window nor writes the
        // file.
        if (!qEnvironmentVariableIsEmpty("QM_SCREENSHOTS")) {
            preview.resize(900, 700);
            preview.setZoomText(QStringLiteral("Page Width"));
            preview.show();
            QTest::qWait(50);
            preview.grab().save(QStringLiteral("/tmp/qm-preview.png"));
        }
    }

    // The painted page reaches screen readers as text, line by line, side-by-side items apart, and
    // follows the page shown.
    void pageIsTextForScreenReaders()
    {
        // Two fields share a row, at x 0 and x 200, to check that they come out separated by a
        // tab. The names hold <, > and & so that any escaping or markup handling on the way would
        // show up in the text.
        ReportTemplate r;
        r.pageHeader.height = 20;
        r.pageHeader.addText({0, 0, 300, 14}, QStringLiteral("Page: [Page#]/[TotalPages#]")).pageFields = true;
        r.masterData.height = 14;
        r.masterData.addField({0, 0, 150, 14}, [](const ReportContext &c) { return ReportCell(c.field(0).toString()); });
        r.masterData.addField({200, 0, 100, 14}, [](const ReportContext &c) { return ReportCell(c.field(1).toString()); });
        ReportTable t({QStringLiteral("name"), QStringLiteral("hours")});
        for (int i = 0; i < 120; ++i)
            t.appendRow({QStringLiteral("task <%1> & co").arg(i), QStringLiteral("%1:00").arg(i)});
        ReportPreview preview(LayoutReport(r, t), {});
        preview.show();
        // Found by walking the tree from the window, as a screen reader does.
        std::function<QAccessibleInterface *(QAccessibleInterface *)> findPage = [&](QAccessibleInterface *at) {
            // Depth first; the role is checked as well as the object name. In the loop below, c
            // first holds the child and then the search result, so a branch without the page
            // yields null and the search moves on.
            if (at->role() == QAccessible::Document && at->object() && at->object()->objectName() == "pvPage")
                return at;
            for (int i = 0; i < at->childCount(); ++i)
                if (QAccessibleInterface *c = at->child(i); c && (c = findPage(c)))
                    return c;
            return static_cast<QAccessibleInterface *>(nullptr);
        };
        QAccessibleInterface *page = findPage(QAccessible::queryAccessibleInterface(&preview));
        QVERIFY(page);
        const int pages = int(preview.document().pages.size());
        QVERIFY(pages > 1);
        QCOMPARE(page->text(QAccessible::Name), QStringLiteral("Page 1 of %1").arg(pages));
        QVERIFY2(page->text(QAccessible::Value).startsWith(QStringLiteral("Page: 1/%1\ntask <0> & co\t0:00\ntask <1> & co\t1:00\n").arg(pages)),
                 qPrintable(page->text(QAccessible::Value).left(80)));
        // The same interface pointer is asked again after the page change, so the name and value
        // must be worked out from the current page and not kept from the first query.
        preview.setCurrentPage(pages - 1);
        // arg() replaces both %1 marks with the page count, as the last page's number equals the
        // total.
        QCOMPARE(page->text(QAccessible::Name), QStringLiteral("Page %1 of %1").arg(pages));
        QVERIFY(page->text(QAccessible::Value).startsWith(QStringLiteral("Page: %1/%1\n").arg(pages)));
        // The text ends with the last row's second field, with no newline after it.
        QVERIFY(page->text(QAccessible::Value).endsWith(QStringLiteral("task <119> & co\t119:00")));
    }

    // The window opens on the page, which a reader reads through its text and caret: line by line
    // with the arrow keys, the next page with Page Down.
    void pageIsReadWithTheCaret()
    {
        const ReportDocument doc = threePages();
        ReportPreview preview(doc, {});
        preview.show();
        // Focus is only given to a widget in an active window, so focusWidget() below depends on
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        QWidget *page = QApplication::focusWidget();
        QVERIFY(page);
        QCOMPARE(page->objectName(), QStringLiteral("pvPage"));
        // The scroll area around the page must not take focus, or the keys would go to it and not
        // to the page's caret.
        QCOMPARE(preview.findChild<QWidget *>(QStringLiteral("sbPages"))->focusPolicy(), Qt::NoFocus);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(page);
        QVERIFY(iface);
        QAccessibleTextInterface *text = iface->textInterface();
        QVERIFY(text);
        // The caret interface must give exactly the text that ReportPageText makes from the page,
        // so offsets in one are valid in the other.
        QCOMPARE(text->text(0, text->characterCount()), ReportPageText(doc.pages[0]));
        QVERIFY(iface->text(QAccessible::Description).isEmpty());
        // The line under the caret, as a reader asks for it after each key.
        auto line = [text] {
            // start and end are required outputs that are not used here. Trimming drops the line
            // break that can come with a line.
            int start = 0, end = 0;
            return text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end).trimmed();
        };
        QCOMPARE(line(), QStringLiteral("Page: 1/3"));
        QTest::keyClick(page, Qt::Key_Down);
        QCOMPARE(line(), QStringLiteral("line 0"));
        QTest::keyClick(page, Qt::Key_Down);
        QTest::keyClick(page, Qt::Key_End);
        QTest::keyClick(page, Qt::Key_Left);
        QCOMPARE(line(), QStringLiteral("line 1"));
        QCOMPARE(text->text(text->cursorPosition(), text->cursorPosition() + 1), QStringLiteral("1"));
        QTest::keyClick(page, Qt::Key_Up);
        QTest::keyClick(page, Qt::Key_Home);
        QCOMPARE(text->text(text->cursorPosition(), text->cursorPosition() + 4), QStringLiteral("line"));
        // Page Down turns the page and puts the caret back to offset 0, so reading goes on from
        // the new page's header.
        QTest::keyClick(page, Qt::Key_PageDown);
        QCOMPARE(preview.currentPage(), 1);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Page 2 of 3"));
        QCOMPARE(text->cursorPosition(), 0);
        QCOMPARE(line(), QStringLiteral("Page: 2/3"));
        // A reader moving the caret itself.
        const QStringList lines = text->text(0, text->characterCount()).split(QLatin1Char('\n'));
        // Five lines joined have four line breaks between them; the added 1 steps over the fifth
        // break, onto the first character of the line with index 5.
        text->setCursorPosition(int(lines.mid(0, 5).join(QLatin1Char('\n')).size()) + 1);
        QCOMPARE(line(), lines.at(5));
    }

    // Export asks the program for the file; a failure goes to the program's message, nothing is left.
    void exportThroughHooks()
    {
        QString asked;
        QStringList errors;
        QString target = m_dir.filePath(QStringLiteral("out.csv"));
        ReportPreviewHooks hooks;
        // target is captured by reference, so assigning to it later changes the hook's answer for
        // the same preview. The filter and suggested name are recorded to check what the program
        // is asked.
        hooks.saveFileName = [&](QWidget *, const QString &filter, const QString &suggested) {
            asked = filter + QLatin1Char('|') + suggested;
            return target;
        };
        hooks.showError = [&](const QString &text) { errors.append(text); };
        ReportPreview preview(threePages(), hooks);
        QVERIFY(preview.exportAs(ReportExportFormat::Csv));
        QCOMPARE(asked, QStringLiteral("CSV file (*.csv)|Listing.csv"));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith("Page: 1/3\r\nline 0\r\n"));
        QVERIFY(errors.isEmpty());

        // The folder "missing" is never created, so the file cannot be opened for writing. The
        // message must name the path.
        target = m_dir.filePath(QStringLiteral("missing/out.pdf"));
        QVERIFY(!preview.exportAs(ReportExportFormat::Pdf));
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().contains(target));
        QVERIFY(!QFile::exists(target));

        // An empty name means the user cancelled: the export returns false but reports nothing, so
        // the error count stays at 1.
        target.clear();   // cancelled
        QVERIFY(!preview.exportAs(ReportExportFormat::Html));
        QCOMPARE(errors.size(), 1);
    }

    // A disk that fills up during the export: the old file stays as it was, no partial or
    // temporary file is left beside it, and the message says why.
    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("format");
        // Walks the enumerators from Pdf to Csv by number, so a format placed between those two
        // gets its own row, named after its suffix.
        for (int f = int(ReportExportFormat::Pdf); f <= int(ReportExportFormat::Csv); ++f)
            QTest::newRow(qPrintable(ReportExportSuffix(ReportExportFormat(f)))) << f;
    }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(int, format);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("old.") + ReportExportSuffix(ReportExportFormat(format)));
        const QByteArray old = "the previous export\n";
        {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(old), old.size());
        }
        QStringList errors;
        ReportPreviewHooks hooks;
        hooks.saveFileName = [&](QWidget *, const QString &, const QString &) { return target; };
        hooks.showError = [&](const QString &text) { errors.append(text); };
        ReportPreview preview(threePages(), hooks);
        bool exported = true;
        {
            // Writing past 256 bytes fails with EFBIG, which stands in for a full disk. The old
            // text is far shorter, and the limit is held only around the export so that the checks
            // below run without it.
            const FileSizeLimit cap(256);
            QVERIFY(cap.ok());
            exported = preview.exportAs(ReportExportFormat(format));
        }
        QVERIFY(!exported);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(qt_error_string(EFBIG)), qPrintable(errors.first()));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
        // Hidden entries are listed too, since a temporary file could have a name starting with a
        // dot.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QFileInfo(target).fileName()});
    }

    // Without a hook the save dialog starts in the documents folder, not the working directory.
    void exportDialogStartsInDocuments()
    {
        const QByteArray home = qgetenv("HOME");
        // Points the documents folder into the temporary directory, so the result does not depend
        // on the home of whoever runs the test. The folder is created before the dialog is asked
        // to open there.
        qputenv("HOME", m_dir.path().toLocal8Bit());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Documents")));
        ReportPreview preview(threePages(), {});
        QString folder, file;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            // exportAs blocks while the modal dialog is open, so the timer, running in the
            // dialog's own event loop, has to read its state and then reject it. Ticks before the
            // dialog appears do nothing.
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                folder = dialog->directory().absolutePath();
                file = dialog->selectedFiles().value(0);
                dialog->reject();
            }
        });
        poll.start(20);
        QVERIFY(!preview.exportAs(ReportExportFormat::Csv));
        poll.stop();
        // Looked up while HOME still points to the temporary directory. HOME is put back ahead of
        // the comparisons, because a failed one returns from the function at once.
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        qputenv("HOME", home);
        QCOMPARE(QDir(folder), QDir(documents));
        QVERIFY(documents.startsWith(m_dir.path()));
        QVERIFY(file.endsWith(QStringLiteral("/Listing.csv")));
    }

    // Printing goes through the print dialog hook; here to a PDF printer, read back.
    void printing()
    {
        const QString file = m_dir.filePath(QStringLiteral("printed.pdf"));
        ReportPreviewHooks hooks;
        int asked = 0;
        // Sets up the printer the same way on both calls, so the return value alone decides
        // whether anything is printed.
        hooks.choosePrinter = [&](QPrinter &printer, QWidget *) {
            ++asked;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            return asked == 1;   // the second time the user cancels
        };
        const ReportDocument doc = threePages();
        QVERIFY(PrintReportWithDialog(doc, hooks, nullptr));
        const QString text = pdfText(file);
        QVERIFY(text.contains(QStringLiteral("Page: 3/3")));
        QVERIFY(text.contains(QStringLiteral("line 119")));
        // Removed so that a file found after the cancelled call could only have come from that
        // call.
        QFile::remove(file);
        QVERIFY(!PrintReportWithDialog(doc, hooks, nullptr));
        QVERIFY(!QFile::exists(file));
    }
};

// Creates a QApplication, which the widgets, the focus checks and the dialog need.
QTEST_MAIN(tst_ReportPreview)
#include "tst_ReportPreview.moc"
