/*
 * Checks that ElidedLabel shortens text to its width instead of asking its layout for more room.
 * The tests set text, size or font, then compare shownText() with the full text() and with
 * isElided(). One test uses a real window, since only a layout shows whether the size hint grows;
 * the others size a lone label directly.
 */
#include "platform/widgets/ElidedLabel.h"

#include <QHBoxLayout>
#include <QTest>

class tst_ElidedLabel : public QObject
{
    Q_OBJECT
private slots:
    void longTextNeverWidensTheLayout();
    void shortTextShownWhole();
    void shownTextFollowsEveryChange_data();
    void shownTextFollowsEveryChange();
};

void tst_ElidedLabel::longTextNeverWidensTheLayout()
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *label = new ElidedLabel;
    layout->addWidget(label);
    window.resize(300, 40);
    window.show();
    // Measured while the label is still empty, so any widening by the long text would show.
    const int before = window.sizeHint().width();
    label->setText(QStringLiteral("\\") + QString(500, QLatin1Char('N')) + QStringLiteral("\\Task <b>"));
    QVERIFY(window.sizeHint().width() <= before);
    QCOMPARE(window.width(), 300);
    QVERIFY(label->isElided());
    // The start stays readable; markup in a name is text.
    QVERIFY(label->shownText().startsWith(QStringLiteral("\\NNN")));
    // U+2026 is the single ellipsis character.
    QVERIFY(label->shownText().endsWith(QChar(0x2026)));
    QCOMPARE(label->textFormat(), Qt::PlainText);
}

void tst_ElidedLabel::shortTextShownWhole()
{
    ElidedLabel label;
    label.resize(300, 20);
    label.setText(QStringLiteral("\\Alpha\\Build"));
    QCOMPARE(label.shownText(), QStringLiteral("\\Alpha\\Build"));
    QVERIFY(!label.isElided());
}

// The elided text is kept between paints; whatever changes what fits makes it anew.
void tst_ElidedLabel::shownTextFollowsEveryChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("text") << "text";
    QTest::newRow("width") << "width";
    QTest::newRow("font") << "font";
}

void tst_ElidedLabel::shownTextFollowsEveryChange()
{
    QFETCH(QString, change);
    ElidedLabel label;
    QFont font = label.font();
    font.setPixelSize(10);
    label.setFont(font);
    label.resize(200, 30);
    // A hundred wide letters at 10 pixels cannot fit into 200, so each case starts out elided.
    label.setText(QString(100, QLatin1Char('W')));
    const QString before = label.shownText();
    QVERIFY(label.isElided());
    if (change == "text") {
        label.setText(QStringLiteral("Short"));
        QCOMPARE(label.shownText(), QStringLiteral("Short"));
        // The checks below expect text that is still cut off.
        return;
    }
    if (change == "width") {
        label.resize(100, 30);
    } else {
        // Doubling the glyph size at the same width leaves room for fewer letters.
        font.setPixelSize(20);
        label.setFont(font);
    }
    QVERIFY(label.shownText().size() < before.size());
    QCOMPARE(label.shownText(), label.fontMetrics().elidedText(label.text(), Qt::ElideRight, label.contentsRect().width()));
}

QTEST_MAIN(tst_ElidedLabel)
#include "tst_ElidedLabel.moc"
