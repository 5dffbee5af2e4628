/*
 * Checks that PlainToolTip turns any of the sample texts into rich text that reads exactly as
 * written and still fits the screen. The tip is rendered in a QTextDocument to get the visible
 * text back, and the long samples are also shown as real tool tips and measured.
 */
#include "platform/widgets/PlainText.h"
#include <QApplication>
#include <QScreen>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

class TestPlainText : public QObject
{
    Q_OBJECT
private slots:
    void toolTipShowsTextAsWritten_data();
    void toolTipShowsTextAsWritten();
    void longToolTipStaysOnScreen_data();
    void longToolTipStaysOnScreen();
};

void TestPlainText::toolTipShowsTextAsWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("markup") << "<b>x</b>";
    QTest::newRow("image") << "<img src=\"/etc/passwd\">";
    QTest::newRow("entities") << "a &amp; b &lt; c";
    QTest::newRow("quotes and brackets") << "it's \"x\" < y > z & w";
    QTest::newRow("plain path") << "/home/me/Quillmark Data Files/work.qmz";
    // HTML collapses runs of blanks, so this row fails unless they are specially kept.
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
    // An unescaped tag would be taken as a picture to load instead of text.
    QVERIFY(!tip.contains("<img"));
}

void TestPlainText::longToolTipStaysOnScreen_data()
{
    QTest::addColumn<QString>("text");
    QString words;
    // Runs until there are at least 2000 characters, so the cuts below get their full length.
    for (int i = 0; words.size() < 2000; ++i)
        words += QStringLiteral("note%1 ").arg(i);
    // "Project " has 8 characters, and 8 + 192 = 200.
    QTest::newRow("200-character name") << "Project " + words.left(192);
    QTest::newRow("2,000-character note") << words.left(2000);
    QTest::newRow("300 characters without a blank") << QString(300, QLatin1Char('X'));
    QTest::newRow("path of one long word") << "/home/me/" + QString(150, QLatin1Char('d')) + "/file.qmz";
}

void TestPlainText::longToolTipStaysOnScreen()
{
    QFETCH(QString, text);
    const QString tip = PlainToolTip(text);
    QTextDocument doc;
    doc.setHtml(tip);
    // Invisible break chances aside, the text is the one written.
    QCOMPARE(doc.toPlainText().remove(QChar(0x200B)), text);

    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    QToolTip::showText(screen.topLeft(), tip);
    QWidget *label = nullptr;
    // QToolTip offers no access to its label, so it is found by the object name Qt gives it.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "qtooltip_label" && w->isVisible())
            label = w;
    QVERIFY(label);
    QVERIFY2(label->width() <= screen.width(), qPrintable(QString::number(label->width())));
    QVERIFY(label->height() <= screen.height());
    QToolTip::hideText();
}

QTEST_MAIN(TestPlainText)
#include "tst_PlainText.moc"
