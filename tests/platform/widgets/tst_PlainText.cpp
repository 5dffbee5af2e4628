#include "platform/widgets/PlainText.h"
#include <QTextDocument>
#include <QtTest>

class TestPlainText : public QObject
{
    Q_OBJECT
private slots:
    void toolTipShowsTextAsWritten_data();
    void toolTipShowsTextAsWritten();
};

void TestPlainText::toolTipShowsTextAsWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("markup") << "<b>x</b>";
    QTest::newRow("image") << "<img src=\"/etc/passwd\">";
    QTest::newRow("entities") << "a &amp; b &lt; c";
    QTest::newRow("quotes and brackets") << "it's \"x\" < y > z & w";
    QTest::newRow("plain path") << "/home/me/Quillmark Data Files/work.qmz";
    QTest::newRow("leading and inner blanks") << "  a   b";
}

void TestPlainText::toolTipShowsTextAsWritten()
{
    QFETCH(QString, text);
    const QString tip = PlainToolTip(text);
    // A tool tip is rich text whenever it looks like it; this one always is, and renders the text.
    QVERIFY(Qt::mightBeRichText(tip));
    QTextDocument doc;
    doc.setHtml(tip);
    QCOMPARE(doc.toPlainText(), text);
    QVERIFY(!tip.contains("<img"));
}

QTEST_MAIN(TestPlainText)
#include "tst_PlainText.moc"
