// Help topics: every topic the program names has its page, the viewer shows it, and a missing page
// or folder gives the "not available" message naming file and topic.
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/Screenshots.h"
#include "platform/desktop/FontStandIns.h"
#include "common/klaHelpTopic.h"
#include "common/klaHelpViewer.h"
#include <memory>

#include <QApplication>
#include <QDir>
#include <QDialog>
#include <QDirIterator>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

// The help folder setting and the viewer belong to the whole process rather than to this object,
// so a test can leave either one changed for the next. QTest calls a slot once for each row of the
// _data slot with the same stem, and cleanup() after each of those calls.
class TestHelpTopic : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void everyTopicHasItsPage_data();
    void everyTopicHasItsPage();
    void linksBetweenPagesResolve();
    void oneViewerForAllTopics();
    void missingHelp_data();
    void missingHelp();
    void viewerFromModalDialogTakesClicks();
    void escapeClosesViewer();
    void viewerOpensCentred_data();
    void viewerOpensCentred();
};

// The reset stands here and not at the end of missingHelp(), because a failed QCOMPARE or QVERIFY
// returns from the test at once. That test also points the help folder into a temporary directory
// which is gone when it returns.
void TestHelpTopic::cleanup()
{
    SetHelpFolder(QStringLiteral(":/help"));
    // A test can end with no viewer, so the pointer is tested first.
    if (TklbHelpViewer *viewer = TklbHelpViewer::Instance())
        viewer->close();
}

void TestHelpTopic::everyTopicHasItsPage_data()
{
    QTest::addColumn<QString>("topic");
    // The names go unchanged into a resource path, and resource lookups heed case: "Category"
    // needs :/help/Category.html, not category.html. A topic added here should also raise the page
    // count checked in linksBetweenPagesResolve().
    for (const char *topic : {"QuickStart", "main-window", "help_tab", "company", "customers", "Category", "export",
                              "invoice", "reports", "options", "backup", "restore", "database-finder"})
        QTest::newRow(topic) << QString::fromLatin1(topic);
}

void TestHelpTopic::everyTopicHasItsPage()
{
    QFETCH(QString, topic);
    // The presenter has to exist before the topic is asked for, so that a message box would be
    // counted here.
    ScriptedMessageBoxPresenter boxes;
    ShowHelpTopic(topic);
    QCOMPARE(boxes.count(), 0);
    TklbHelpViewer *viewer = TklbHelpViewer::Instance();
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->CurrentPage(), QStringLiteral(":/help/%1.html").arg(topic));
    // A real page: a title and a few paragraphs of text.
    QVERIFY(!viewer->browser()->documentTitle().isEmpty());
    // The 300 characters are counted in plain text, without markup, so a page made only of tags or
    // a heading fails. The topic is printed on failure.
    QVERIFY2(viewer->browser()->toPlainText().size() > 300, qPrintable(topic));
    // Every run of text is in the family the program's other texts map to.
    const QString family = QFontInfo(viewer->browser()->font()).family();
    // QFontInfo gives the family the system really picked, while QFont only holds the one asked
    // for. Both sides are compared after that step, so the test holds on machines with different
    // fonts.
    QFont mapped;
    mapped.setFamilies(FontStandInFamilies(QStringLiteral("Segoe UI")));
    QCOMPARE(family, QFontInfo(mapped).family());
    // A fragment is a stretch of text with one character format. Going through each fragment of
    // each block catches even a single word that a page's markup sets in another font.
    for (QTextBlock b = viewer->browser()->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            QCOMPARE(QFontInfo(it.fragment().charFormat().font()).family(), family);
    // An empty path means that no picture is wanted in this run.
    const QString shot = ScreenshotPath(QStringLiteral("help-%1.png").arg(topic));
    if (!shot.isEmpty())
        QVERIFY(viewer->grab().save(shot));
}

// The targets are read from the page sources, so a dead link is found without opening the viewer.
void TestHelpTopic::linksBetweenPagesResolve()
{
    // Capture 1 is the text between the quotes. href="backup.html" is looked up as
    // :/help/backup.html, so a target with an anchor or a web address would fail, since no file
    // has that name.
    const QRegularExpression href(QStringLiteral("href=\"([^\"]+)\""));
    QDirIterator it(QStringLiteral(":/help"));
    int pages = 0;
    while (it.hasNext()) {
        const QString page = it.next();
        QFile file(page);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch &m : href.globalMatch(html))
            QVERIFY2(QFile::exists(QStringLiteral(":/help/") + m.captured(1)), qPrintable(page + " -> " + m.captured(1)));
        ++pages;
    }
    // Without this count an empty or missing folder would pass, because the loop would not run at
    // all. Thirteen is the number of rows in everyTopicHasItsPage_data().
    QVERIFY(pages >= 13);
}

void TestHelpTopic::oneViewerForAllTopics()
{
    ShowHelpTopic(QStringLiteral("backup"));
    TklbHelpViewer *viewer = TklbHelpViewer::Instance();
    ShowHelpTopic(QStringLiteral("restore"));
    // Comparing pointers shows that the second topic reused the viewer instead of making another.
    QCOMPARE(TklbHelpViewer::Instance(), viewer);
    QCOMPARE(viewer->CurrentPage(), QStringLiteral(":/help/restore.html"));
    // A link from one topic to another opens in the same viewer (as a click resolves it), and Back returns.
    viewer->browser()->setSource(viewer->browser()->source().resolved(QUrl(QStringLiteral("backup.html"))));
    QCOMPARE(viewer->CurrentPage(), QStringLiteral(":/help/backup.html"));
    // The history is now backup, restore, backup, so one step back lands on restore.
    viewer->browser()->backward();
    QCOMPARE(viewer->CurrentPage(), QStringLiteral(":/help/restore.html"));
}

void TestHelpTopic::missingHelp_data()
{
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QString>("topic");
    QTest::newRow("no help folder") << false << QStringLiteral("company");
    QTest::newRow("no page for the topic") << true << QStringLiteral("no-such-topic");
    // The expected text holds the topic as a&lt;b&gt;&amp;c in both places, since one arg() call
    // fills each %1.
    QTest::newRow("topic with markup characters") << true << QStringLiteral("a<b>&c");
}

void TestHelpTopic::missingHelp()
{
    QFETCH(bool, folderExists);
    QFETCH(QString, topic);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // This is only a path inside the temporary directory. The folder itself is made just for the
    // rows that want it, which leaves the first row with a help folder that does not exist.
    const QString folder = temp.filePath(QStringLiteral("help"));
    if (folderExists)
        QVERIFY(QDir().mkpath(folder));
    SetHelpFolder(folder);
    if (TklbHelpViewer::Instance())
        TklbHelpViewer::Instance()->close();
    // Runs the events that closing the viewer may have posted, so they cannot interfere with the
    // check below.
    QTest::qWait(0);

    ScriptedMessageBoxPresenter boxes;
    ShowHelpTopic(topic);
    QCOMPARE(boxes.count(), 1);
    const MessageBoxRequest &box = boxes.last();
    QCOMPARE(box.kind, MessageBoxRequest::Info);
    QCOMPARE(box.title, QStringLiteral("The Help File is not available."));
    // The topic line follows an empty line; outside text is escaped for the box's markup.
    QCOMPARE(box.text, QStringLiteral("Help File: \"%1.html\" \r\n\r\nTopic ID: \"%1\"").arg(topic.toHtmlEscaped()));
    QVERIFY(!TklbHelpViewer::Instance()->isVisible());
}

void TestHelpTopic::viewerFromModalDialogTakesClicks()
{
    QDialog dialog;
    bool clicked = false;
    // The zero timer fires once dialog.exec() runs its event loop, so the whole block runs while
    // the dialog is modal.
    QTimer::singleShot(0, &dialog, [&] {
        ShowHelpTopic(QStringLiteral("backup"));
        TklbHelpViewer *viewer = TklbHelpViewer::Instance();
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        // The button is found by its object name, so renaming it in the viewer breaks this test.
        auto *contents = viewer->findChild<QPushButton *>(QStringLiteral("btnContents"));
        connect(contents, &QPushButton::clicked, [&] { clicked = true; });
        // Through the window system, where a modal dialog blocks other windows.
        QWindow *window = viewer->windowHandle();
        QTest::mouseClick(window, Qt::LeftButton, {}, contents->mapTo(viewer, contents->rect().center()));
        // The whole frame is on the screen.
        QVERIFY(viewer->screen()->availableGeometry().contains(viewer->frameGeometry()));
        // Ends exec(), after which the flag set by the button's signal is checked.
        dialog.reject();
    });
    dialog.exec();
    QVERIFY(clicked);
}

void TestHelpTopic::escapeClosesViewer()
{
    ShowHelpTopic(QStringLiteral("backup"));
    TklbHelpViewer *viewer = TklbHelpViewer::Instance();
    QVERIFY(QTest::qWaitForWindowActive(viewer));
    // The key goes to the text browser inside the viewer, which shows that the browser does not
    // keep Esc for itself.
    QTest::keyClick(viewer->browser(), Qt::Key_Escape);
    // A viewer that is deleted on closing and one that is only hidden both pass. The macro keeps
    // handling events until one of the two is true.
    QTRY_VERIFY(!TklbHelpViewer::Instance() || !TklbHelpViewer::Instance()->isVisible());
}

void TestHelpTopic::viewerOpensCentred_data()
{
    QTest::addColumn<QRect>("window");   // the window help is asked from; none: the screen
    QTest::newRow("over a window") << QRect(200, 200, 400, 300);
    QTest::newRow("no window") << QRect();
}

void TestHelpTopic::viewerOpensCentred()
{
    QFETCH(QRect, window);
    // Declared outside the if, so the window is still there when help is asked for and when its
    // centre is read.
    std::unique_ptr<QWidget> from;
    if (window.isValid()) {
        from = std::make_unique<QWidget>();
        from->setGeometry(window);
        from->show();
        // ShowHelpTopic() is given no window, only a topic, so the window has to be active before
        // the call to count as the one help is asked from.
        QVERIFY(QTest::qWaitForWindowActive(from.get()));
    }
    ShowHelpTopic(QStringLiteral("backup"));
    TklbHelpViewer *viewer = TklbHelpViewer::Instance();
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    const QRect area = viewer->screen()->availableGeometry();
    const QPoint centre = window.isValid() ? from->frameGeometry().center() : area.center();
    // Centred as far as the screen allows.
    const QRect wanted = QRect(QPoint(), viewer->frameGeometry().size()).translated(centre - QPoint(viewer->frameGeometry().width() / 2, viewer->frameGeometry().height() / 2));
    // This must hold before the bounds below are used: a frame larger than the area would put the
    // upper bound under the lower one.
    QVERIFY(area.contains(viewer->frameGeometry()));
    // Moves the wanted corner only as far as needed to keep the frame inside. With a centre at x
    // 399 and a frame 900 wide, the wanted left is 399 - 450 = -51, which becomes 0 on an area
    // starting at 0.
    const QPoint expected(qBound(area.left(), wanted.left(), area.right() + 1 - wanted.width()),
                          qBound(area.top(), wanted.top(), area.bottom() + 1 - wanted.height()));
    // The slack is the sum of both distances, so 2 and 2 pixels off passes and 3 and 2 fails.
    QVERIFY2((viewer->frameGeometry().topLeft() - expected).manhattanLength() <= 4,
             qPrintable(QStringLiteral("%1,%2 for %3,%4").arg(viewer->frameGeometry().x()).arg(viewer->frameGeometry().y())
                            .arg(expected.x()).arg(expected.y())));
}

QTEST_MAIN(TestHelpTopic)
#include "tst_helptopic.moc"
