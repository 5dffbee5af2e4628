/*
 * Builds the uninstall feedback window afresh in each test and drives it with simulated clicks and
 * keys. The tests cover its fixed layout and texts, the ways that open the survey page, the ways
 * that close the window, and the system menu that changes with the form's state. Opened addresses
 * go to one shared catcher, which is registered for https and http before the first test and
 * emptied before each one, so a test can compare plain totals.
 */
#include "survey/klaWindow.h"
#include "survey/kluSurvey.h"
#include "survey/kluform.h"
#include "survey/uzButton.h"

#include <QDesktopServices>
#include <QLabel>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};

class TestKluform : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls this before each test function and each data row, so counts start at 0.
    void init() { m_catcher.urls.clear(); }
    void layoutAndNames();
    void pageTexts_data();
    void pageTexts();
    void yesOpensTheSurveyEachTime();
    void enterOpensTheSurvey();
    void noCloses();
    void escapeReleasedCloses_data();
    void escapeReleasedCloses();
    void systemMenuFollowsTheForm();

private:
    UrlCatcher m_catcher;
};

void TestKluform::initTestCase()
{
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_catcher, "open");
}

void TestKluform::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

void TestKluform::layoutAndNames()
{
    QWidget application;
    TUninstall form(QStringLiteral("qmz"), &application);
    form.show();
    // Being active, and not merely exposed, matters for the hasFocus check further down.
    QVERIFY(QTest::qWaitForWindowActive(&form));

    QCOMPARE(form.windowTitle(), QStringLiteral("Uninstall Feedback"));
    QCOMPARE(form.size(), QSize(447, 419));
    // The frame counts here, title bar and borders included, and the available area leaves out
    // space such as a task bar.
    QCOMPARE(form.frameGeometry().center(), form.screen()->availableGeometry().center());
    // Equal limits fix the size, so the user cannot resize the window.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(!(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(form.font().family(), QStringLiteral("Arial"));
    QCOMPARE(form.font().pixelSize(), 13);
    QCOMPARE(form.verb(), QStringLiteral("open"));
    QCOMPARE(form.productName(), QStringLiteral("Quillmark"));
    QCOMPARE(form.surveyAddress(), surveySite() + QStringLiteral("/uninstall-qmz.asp"));

    auto *nb = form.findChild<QTabWidget *>(QStringLiteral("nb"));
    QVERIFY(nb);
    QCOMPARE(nb->count(), 2);
    QCOMPARE(nb->tabText(0), QStringLiteral("Feedback"));
    QCOMPARE(nb->tabText(1), QStringLiteral("What's Next?"));
    QCOMPARE(nb->widget(0)->objectName(), QStringLiteral("ts0"));
    QCOMPARE(nb->widget(1)->objectName(), QStringLiteral("ts1a"));
    QCOMPARE(nb->currentIndex(), 0);
    QCOMPARE(nb->tabBar()->height(), 22);
    QVERIFY(nb->widget(0)->findChild<QLabel *>(QStringLiteral("html")));
    // The label is called ts1 while the page that holds it is ts1a.
    QVERIFY(nb->widget(1)->findChild<QLabel *>(QStringLiteral("ts1")));

    auto *ok = form.findChild<TuqButton *>(QStringLiteral("btnOK"));
    auto *cancel = form.findChild<TuqButton *>(QStringLiteral("btnCancel"));
    // Stops the test on a null pointer before the lines below dereference it.
    QVERIFY(ok && cancel);
    QCOMPARE(ok->caption(), QStringLiteral("Yes, launch Brix site to leave feedback"));
    QCOMPARE(cancel->caption(), QStringLiteral("No, close this dialog box"));
    QCOMPARE(ok->width(), 253);
    QCOMPARE(cancel->width(), 168);
    QVERIFY(ok->isDefault());
    QVERIFY(!cancel->isDefault());
    QVERIFY(ok->hasFocus());
    for (TuqButton *button : {ok, cancel}) {
        QCOMPARE(button->colorScheme(), csNeoSilver);
        QVERIFY(button->gradient());
        QVERIFY(button->hotTrack());
        QCOMPARE(button->glyphLayout(), blGlyphLeft);
        QCOMPARE(button->spacing(), 0);
        // Both sit inside the bottom panel, 39 pixels high.
        QVERIFY(button->mapTo(&form, QPoint(0, 0)).y() >= 419 - 39);
        // The mapped point is one row below the button, so 419, the form's height, is still
        // allowed.
        QVERIFY(button->mapTo(&form, QPoint(0, button->height())).y() <= 419);
    }
    // bottom() is the last row inside the rectangle: 419 - 39 - 1 = 379, and the panel begins at
    // row 380.
    QCOMPARE(nb->geometry().bottom(), 419 - 39 - 1);
}

void TestKluform::pageTexts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("ending");

    QTest::newRow("qm") << "qm" << "Once again, thank you for evaluating Quillmark";
    QTest::newRow("qmz") << "qmz" << "Once again, thank you for evaluating Quillmark";
    // Only reachable from code: the gate never lets an unknown code through.
    QTest::newRow("unknown") << "xyz" << "Once again, thank you for evaluating ";
}

void TestKluform::pageTexts()
{
    QFETCH(QString, code);
    QFETCH(QString, ending);

    QWidget application;
    TUninstall form(code, &application);
    // The form is never shown: its texts must be complete once the constructor returns.
    const QString html = form.findChild<QLabel *>(QStringLiteral("html"))->text();
    QVERIFY(html.startsWith(QStringLiteral("&nbsp;<br>\r\nHi,<br>\r\n")));
    QVERIFY(html.endsWith(QStringLiteral("<br>\r\n") + ending));
    QVERIFY(html.contains(QStringLiteral("When you click \"Yes\", you will be brought to a feedback form. <br>\r\n")));
    // The placeholder has to go for an unknown code too, where the product name is empty.
    QVERIFY(!html.contains(QStringLiteral("%PRODUCT%")));
    // The checks above see only parts of the text; the exact number of line breaks catches a line
    // lost or added between them.
    QCOMPARE(html.count(QStringLiteral("\r\n")), 14);

    const QString next = form.findChild<QLabel *>(QStringLiteral("ts1"))->text();
    QCOMPARE(next, whatsNextPageText());
    QCOMPARE(next.count(QStringLiteral("\r\n")), 18);
    QVERIFY(next.startsWith(QStringLiteral("<br><br>\r\nWhen Brix receives feedback from this survey form, <br>\r\n")));
    // The two spaces before the tag are part of the expected text.
    QVERIFY(next.contains(QStringLiteral("uninstall our  <br>\r\napplications when it cannot work on their PCs or "
                                         "require some kind of  <br>\r\n")));
    QVERIFY(next.endsWith(QStringLiteral("for your issue.<br>\r\n<br>\r\n")));
}

void TestKluform::yesOpensTheSurveyEachTime()
{
    QWidget application;
    TUninstall form(QStringLiteral("qm"), &application);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *ok = form.findChild<TuqButton *>(QStringLiteral("btnOK"));

    QTest::mouseClick(ok, Qt::LeftButton, {}, QPoint(20, 10));
    // A second click must open the page again: the first one may neither disable the button nor
    // close the window.
    QTest::mouseClick(ok, Qt::LeftButton, {}, QPoint(20, 10));
    QCOMPARE(m_catcher.urls.size(), 2);
    for (const QUrl &url : m_catcher.urls) {
        QCOMPARE(url.path(), QStringLiteral("/uninstall-qmz.asp"));
        QCOMPARE(url.toString(), surveySite() + QStringLiteral("/uninstall-qmz.asp"));
    }
    QVERIFY(form.isVisible());
}

void TestKluform::enterOpensTheSurvey()
{
    QWidget application;
    TUninstall form(QStringLiteral("qmz"), &application);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(form.findChild<TuqButton *>(QStringLiteral("btnOK")), Qt::Key_Return);
    QCOMPARE(m_catcher.urls.size(), 1);

    // From the page control too: the default button answers.
    QTabBar *tabs = form.findChild<QTabWidget *>(QStringLiteral("nb"))->tabBar();
    // Return now goes to the tab bar and not to a button, yet the total must rise from 1 to 2.
    tabs->setFocus();
    QTest::keyClick(tabs, Qt::Key_Return);
    QCOMPARE(m_catcher.urls.size(), 2);
    QVERIFY(form.isVisible());
}

void TestKluform::noCloses()
{
    QWidget application;
    TUninstall form(QStringLiteral("qmz"), &application);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.findChild<TuqButton *>(QStringLiteral("btnCancel")), Qt::LeftButton, {}, QPoint(20, 10));
    QVERIFY(!form.isVisible());
    QVERIFY(m_catcher.urls.isEmpty());
}

void TestKluform::escapeReleasedCloses_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("yes button") << "btnOK";
    QTest::newRow("no button") << "btnCancel";
    QTest::newRow("page control") << "nb";
    QTest::newRow("page text") << "html";
}

void TestKluform::escapeReleasedCloses()
{
    QFETCH(QString, target);

    QWidget application;
    TUninstall form(QStringLiteral("qmz"), &application);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QWidget *widget = form.findChild<QWidget *>(target);
    // The name belongs to the tab widget, but its tab bar gets the keys. The cast gives null for
    // the other targets and for a missing widget, which the check below then reports.
    if (auto *nb = qobject_cast<QTabWidget *>(widget))
        widget = nb->tabBar();
    QVERIFY(widget);

    // Pressing Esc is not enough; letting it go closes.
    QTest::keyPress(widget, Qt::Key_Escape);
    QVERIFY(form.isVisible());
    QTest::keyRelease(widget, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
    QVERIFY(m_catcher.urls.isEmpty());
}

void TestKluform::systemMenuFollowsTheForm()
{
    QWidget application;
    TUninstall form(QStringLiteral("qmz"), &application);
    // The menu belongs to the application widget, while the state changes below are made on the
    // form: the test shows that one follows the other.
    kla::SystemMenu &menu = kla::SystemWindow::of(&application)->systemMenu();
    QCOMPARE(menu.count(), kla::SystemWindow::of(&form)->systemMenu().count());

    form.setWindowState(Qt::WindowMinimized);
    // The two items swap the values 3 and 0 between minimized and normal. An empty optional does
    // not equal 0, so each item must really report a state.
    QCOMPARE(menu.state(kla::ScMinimize), std::optional<uint>(3));
    QCOMPARE(menu.state(0xFFF0), std::optional<uint>(0));
    form.setWindowState(Qt::WindowNoState);
    QCOMPARE(menu.state(kla::ScMinimize), std::optional<uint>(0));
    QCOMPARE(menu.state(0xFFF0), std::optional<uint>(3));
}

QTEST_MAIN(TestKluform)
#include "tst_kluform.moc"
