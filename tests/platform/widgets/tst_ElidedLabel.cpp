#include "platform/widgets/ElidedLabel.h"

#include <QHBoxLayout>
#include <QTest>

class tst_ElidedLabel : public QObject
{
    Q_OBJECT
private slots:
    void longTextNeverWidensTheLayout();
    void shortTextShownWhole();
};

void tst_ElidedLabel::longTextNeverWidensTheLayout()
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *label = new ElidedLabel;
    layout->addWidget(label);
    window.resize(300, 40);
    window.show();
    const int before = window.sizeHint().width();
    label->setText(QStringLiteral("\\") + QString(500, QLatin1Char('N')) + QStringLiteral("\\Task <b>"));
    QVERIFY(window.sizeHint().width() <= before);
    QCOMPARE(window.width(), 300);
    QVERIFY(label->isElided());
    // The start stays readable; markup in a name is text.
    QVERIFY(label->shownText().startsWith(QStringLiteral("\\NNN")));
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

QTEST_MAIN(tst_ElidedLabel)
#include "tst_ElidedLabel.moc"
