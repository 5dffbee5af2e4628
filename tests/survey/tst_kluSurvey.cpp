/*
 * Follows a product code from the command line to the web page it opens: the code is read from the
 * arguments, admitted or refused by the gate, then used to build a survey window whose Yes button
 * opens the page. The address filter is also tried alone. One catcher object, registered for five
 * URL schemes before the first test, takes the addresses in place of a browser. It is shared, so
 * each test that opens something empties it first.
 */
#include "survey/kluSurvey.h"
#include "survey/kluform.h"
#include "survey/uzButton.h"

#include <QDesktopServices>
#include <QLabel>
#include <QTest>

// Qt finds open by its name as a string at run time, so it must stay a slot taking one QUrl, and
// the class needs Q_OBJECT.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};

class TestKluSurvey : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void gate_data();
    void gate();
    void productTable_data();
    void productTable();
    void openOnlyWebAddresses_data();
    void openOnlyWebAddresses();

private:
    UrlCatcher m_catcher;
};

void TestKluSurvey::initTestCase()
{
    // The schemes that should be refused are caught as well, so an address that wrongly gets
    // through is recorded and makes the count differ.
    for (const char *scheme : {"http", "https", "file", "ftp", "javascript"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_catcher, "open");
}

void TestKluSurvey::cleanupTestCase()
{
    // Same list as above: a handler left behind would still point at m_catcher.
    for (const char *scheme : {"http", "https", "file", "ftp", "javascript"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void TestKluSurvey::gate_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("admitted");
    QTest::addColumn<QString>("code");

    const QString program = QStringLiteral("kluuninstallqmz");
    QTest::newRow("qm") << QStringList{program, "qm"} << true << "qm";
    QTest::newRow("qmz") << QStringList{program, "qmz"} << true << "qmz";
    // Only the element after the program name counts; it comes back unchanged, even when the gate
    // refuses it.
    QTest::newRow("further parameters ignored") << QStringList{program, "qmz", "extra", "qq"} << true << "qmz";
    QTest::newRow("upper case refused") << QStringList{program, "QMZ"} << false << "QMZ";
    QTest::newRow("mixed case refused") << QStringList{program, "Qm"} << false << "Qm";
    QTest::newRow("no parameter") << QStringList{program} << false << "";
    QTest::newRow("empty parameter") << QStringList{program, ""} << false << "";
    QTest::newRow("other product") << QStringList{program, "lqz"} << false << "lqz";
    QTest::newRow("padded code") << QStringList{program, " qmz"} << false << " qmz";
    QTest::newRow("code only second") << QStringList{program, "x", "qmz"} << false << "x";
}

void TestKluSurvey::gate()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, admitted);
    QFETCH(QString, code);

    QCOMPARE(surveyProductCode(arguments), code);
    QCOMPARE(surveyGateAdmits(surveyProductCode(arguments)), admitted);
}

void TestKluSurvey::productTable_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("opened");    // the page Yes opens; empty when it opens none
    QTest::addColumn<QString>("product");   // the product the page thanks for evaluating

    const QString page = QStringLiteral("https://www.brix.example/uninstall-qmz.asp");
    QTest::newRow("qm") << "qm" << page << "Quillmark";
    QTest::newRow("qmz") << "qmz" << page << "Quillmark";
    QTest::newRow("upper case") << "QM" << "" << "";
    QTest::newRow("unknown") << "abc" << "" << "";
    QTest::newRow("empty") << "" << "" << "";
}

// What the survey window does with the product code it was started with: the page its Yes button
// opens and the product its text names.
void TestKluSurvey::productTable()
{
    QFETCH(QString, code);
    QFETCH(QString, opened);
    QFETCH(QString, product);

    // Declared before the form, so it is destroyed after it.
    QWidget application;
    TUninstall form(code, &application);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Earlier rows leave their addresses in the catcher.
    m_catcher.urls.clear();
    QTest::mouseClick(form.findChild<TuqButton *>(QStringLiteral("btnOK")), Qt::LeftButton, {}, QPoint(20, 10));
    QCOMPARE(m_catcher.urls, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
    const QString html = form.findChild<QLabel *>(QStringLiteral("html"))->text();
    // For an unknown code product is empty, so the text has to stop right after "evaluating ".
    QVERIFY2(html.endsWith(QStringLiteral("Once again, thank you for evaluating ") + product), qPrintable(html.right(60)));
}

void TestKluSurvey::openOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");

    QTest::newRow("survey page") << lookupSurveyProduct("qmz")->address << true;
    QTest::newRow("http") << "http://www.brix.example/uninstall-qmz.asp" << true;
    QTest::newRow("upper-case scheme") << "HTTPS://www.brix.example/uninstall-qmz.asp" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("ftp") << "ftp://www.brix.example/x" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    // The scheme is accepted here, but the host is empty, which is enough for a refusal.
    QTest::newRow("no host") << "https:///uninstall-qmz.asp" << false;
    QTest::newRow("relative") << "/uninstall-qmz.asp" << false;
}

void TestKluSurvey::openOnlyWebAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);

    m_catcher.urls.clear();
    QCOMPARE(openSurveyPage(address), opened);
    QCOMPARE(m_catcher.urls.size(), opened ? 1 : 0);
    // QUrl lower-cases the scheme, so the HTTPS row compares equal.
    if (opened)
        QCOMPARE(m_catcher.urls.first(), QUrl(address));
}

QTEST_MAIN(TestKluSurvey)
#include "tst_kluSurvey.moc"
