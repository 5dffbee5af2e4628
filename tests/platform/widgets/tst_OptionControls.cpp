/*
 * Checks the number formats behind three option controls, then the controls themselves. Hot keys
 * are integers with the key in the low byte and modifier bits above it, money is a 64-bit count of
 * ten-thousandths, and a colour is an integer with red in its low byte. Tables of rows pin the
 * conversions down, including overflow, rounding and refused input. The widget tests then type,
 * click or move the focus and read the result back through the same conversions.
 */
#include <QColorDialog>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "platform/widgets/ColorSelector.h"
#include "platform/widgets/CurrencyEdit.h"
#include "platform/widgets/HotKeyEdit.h"

// The colour selector, the hot-key box and the money box of the options dialog.
class tst_OptionControls : public QObject
{
    Q_OBJECT
private slots:
    void shortCutValues_data();
    void shortCutValues();
    void hotKeyBoxRecordsOneKey_data();
    void hotKeyBoxRecordsOneKey();
    void parseCurrency_data();
    void parseCurrency();
    void formatCurrency_data();
    void formatCurrency();
    void currencyBoxShowsItsFormAfterEditing();
    void winColors();
    void paletteAndAutomatic();
    void moreColors();
};

void tst_OptionControls::shortCutValues_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QKeySequence>("key");
    QTest::newRow("none") << 0 << QKeySequence();
    // The modifier bits add up: 0x4000 for Ctrl, 0x8000 for Alt and 0x51 for Q make 0xC051. Shift
    // is 0x2000, as in the F12 row.
    QTest::newRow("Ctrl+Alt+Q") << 0xC051 << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Q);
    QTest::newRow("plain letter") << 0x41 << QKeySequence(Qt::Key_A);
    QTest::newRow("Shift+F12") << 0x207B << QKeySequence(Qt::SHIFT | Qt::Key_F12);
    QTest::newRow("F24") << 0x87 << QKeySequence(Qt::Key_F24);
    QTest::newRow("digit") << 0x4035 << QKeySequence(Qt::CTRL | Qt::Key_5);
    // The number pad's 5 is 0x65 while the 5 of the digit row is 0x35, so the keypad modifier has
    // to survive both directions.
    QTest::newRow("number pad digit") << 0x4065 << QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_5));
    QTest::newRow("Alt+Home") << 0x8024 << QKeySequence(Qt::ALT | Qt::Key_Home);
    QTest::newRow("Delete") << 0x2E << QKeySequence(Qt::Key_Delete);
}

// Both ways give the same thing, so a stored key shows as itself and comes back unchanged.
void tst_OptionControls::shortCutValues()
{
    QFETCH(int, value);
    QFETCH(QKeySequence, key);
    QCOMPARE(ShortCutToKeySequence(value), key);
    QCOMPARE(KeySequenceToShortCut(key), value);
}

void tst_OptionControls::hotKeyBoxRecordsOneKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("value");
    QTest::newRow("Ctrl+Shift+K") << int(Qt::Key_K) << int(Qt::ControlModifier | Qt::ShiftModifier) << 0x604B;
    QTest::newRow("F7") << int(Qt::Key_F7) << 0 << 0x76;
    // The combination is refused as a whole: the result is 0, not the 0x4B that K alone would
    // give.
    QTest::newRow("Meta is not a hot-key modifier") << int(Qt::Key_K) << int(Qt::MetaModifier) << 0;
    // The modifier is not kept by itself either: 0, not 0x4000.
    QTest::newRow("a key without value") << int(Qt::Key_Pause) << int(Qt::ControlModifier) << 0;
}

void tst_OptionControls::hotKeyBoxRecordsOneKey()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, value);
    HotKeyEdit edit;
    // Starts from Ctrl+Q and clears it, so a row expecting 0 also fails if the old key lingers.
    edit.setShortCut(0x4051);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.setFocus();
    edit.clear();
    QTest::keyClick(&edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(edit.shortCut(), value);
    QCOMPARE(edit.keySequence(), ShortCutToKeySequence(value));
    // A further key replaces the first: the box holds one key.
    QTest::keyClick(&edit, Qt::Key_B, Qt::AltModifier);
    QCOMPARE(edit.keySequence().count(), 1);
    // Alt 0x8000 plus B 0x42, with nothing left of the key recorded before.
    QCOMPARE(edit.shortCut(), 0x8042);
}

void tst_OptionControls::parseCurrency_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("units");
    // One unit is a ten-thousandth: 180.6 * 10000 = 1806000.
    QTest::newRow("decimal") << "180.6" << true << qint64(1806000);
    QTest::newRow("groups") << "1,234.50" << true << qint64(12345000);
    QTest::newRow("parentheses") << "(1,234.50)" << true << qint64(-12345000);
    QTest::newRow("minus") << " -5 " << true << qint64(-50000);
    QTest::newRow("four decimals") << ".0001" << true << qint64(1);
    QTest::newRow("empty is 0") << "" << true << qint64(0);
    QTest::newRow("largest") << "922337203685477.5807" << true << std::numeric_limits<qint64>::max();
    // The row above is exactly the largest qint64, so one more unit has to fail instead of
    // wrapping to a negative amount.
    QTest::newRow("one unit more") << "922337203685477.5808" << false << qint64(0);
    // Few enough digits to fit a qint64 as a whole number, but times 10000 it is 10^19, above the
    // limit of about 9.22 * 10^18.
    QTest::newRow("sixteen digits") << "1000000000000000" << false << qint64(0);
    QTest::newRow("five decimals round") << "1.23456" << true << qint64(12346);
    QTest::newRow("typed past four decimals") << "12.3456789" << true << qint64(123457);
    // Half a unit becomes 1 before the sign is applied, hence -1 and not 0.
    QTest::newRow("half rounds away from zero") << "(0.00005)" << true << qint64(-1);
    // 19999999.5 units round up to 20000000, so the carry runs through the decimals into the
    // thousands.
    QTest::newRow("rounding reaches the whole") << "1,999.99995" << true << qint64(20000000);
    // The text cut to four decimals would still fit; rounding up the last digit takes it one unit
    // past the limit, so the range check must come after rounding.
    QTest::newRow("rounding past the largest") << "922337203685477.58079" << false << qint64(0);
    QTest::newRow("bad groups") << "1,23" << false << qint64(0);
    QTest::newRow("sign alone") << "-" << false << qint64(0);
    QTest::newRow("letters") << "12a" << false << qint64(0);
}

void tst_OptionControls::parseCurrency()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, units);
    // An odd starting value shows that a failed parse leaves the caller's amount untouched.
    Currency value = Currency::fromUnits(-42);
    QCOMPARE(ParseCurrencyText(text, value), ok);
    QCOMPARE(value.units(), ok ? units : qint64(-42));
}

void tst_OptionControls::formatCurrency_data()
{
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("grouped");
    QTest::newRow("zero") << qint64(0) << "0.00" << "0.00";
    QTest::newRow("width") << qint64(1750000) << "175.00" << "175.00";
    QTest::newRow("thousands") << qint64(12345000) << "1234.50" << "1,234.50";
    QTest::newRow("negative") << qint64(-12345000) << "-1234.50" << "(1,234.50)";
    // Two decimals are the minimum; the third and fourth appear when they are not zero.
    QTest::newRow("four decimals kept") << qint64(123456) << "12.3456" << "12.3456";
    // The smallest qint64 has no positive counterpart, so a formatter that simply negated the
    // amount would overflow here.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-922337203685477.5808"
                              << "(922,337,203,685,477.5808)";
}

void tst_OptionControls::formatCurrency()
{
    QFETCH(qint64, units);
    QFETCH(QString, plain);
    QFETCH(QString, grouped);
    QCOMPARE(FormatCurrencyText(Currency::fromUnits(units), CurrencyDisplay::Plain), plain);
    QCOMPARE(FormatCurrencyText(Currency::fromUnits(units), CurrencyDisplay::GroupedParentheses), grouped);
}

void tst_OptionControls::currencyBoxShowsItsFormAfterEditing()
{
    QWidget window;
    auto *edit = new CurrencyEdit(CurrencyDisplay::GroupedParentheses, &window);
    auto *other = new QToolButton(&window);
    other->move(0, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    // The typed text must replace what the box shows at first, not be added to it.
    edit->selectAll();
    QTest::keyClicks(edit, "-1234.5x");   // the letter is not taken
    QCOMPARE(edit->text(), QStringLiteral("-1234.5"));
    // Losing the focus is what triggers the formatting; until then the text stays as typed.
    other->setFocus();
    QCOMPARE(edit->text(), QStringLiteral("(1,234.50)"));
    Currency v;
    // Read back from the parenthesised form, the amount keeps its sign: -1234.5 * 10000 =
    // -12345000.
    QVERIFY(edit->value(v));
    QCOMPARE(v.units(), qint64(-12345000));
}

void tst_OptionControls::winColors()
{
    // Green is the second byte: 128 * 256 = 32768.
    QCOMPARE(WinColorFromColor(QColor(0, 128, 0)), 32768);
    QCOMPARE(WinColorFromColor(QColor(128, 0, 0)), 128);   // maroon is red in the low byte
    QCOMPARE(ColorFromWinColor(0x123456), QColor(0x56, 0x34, 0x12));
    QCOMPARE(ColorSelector::paletteColors().size(), 40);
    // In this byte order 0x000080 is maroon, not navy.
    for (int c : {0, 0xFFFFFF, 0x008000, 0x808080, 0x000080})
        QVERIFY(ColorSelector::paletteColors().contains(c));
}

void tst_OptionControls::paletteAndAutomatic()
{
    ColorSelector selector;
    selector.setAutomaticColor(0x008000);
    selector.setSelectedColor(0x0000FF);
    // Created after both setters, so the count of 2 below covers just the two clicks.
    QSignalSpy changed(&selector, &ColorSelector::colorChanged);
    // The number in the name is the index into paletteColors(). The swatches can be found without
    // opening the menu first.
    auto *swatch = selector.menu()->findChild<QToolButton *>("swatch15");
    QVERIFY(swatch);
    swatch->click();
    QCOMPARE(selector.selectedColor(), ColorSelector::paletteColors().at(15));
    selector.menu()->findChild<QToolButton *>("btnAutomatic")->click();
    // Choosing Automatic yields the automatic colour itself, not a special marker value.
    QCOMPARE(selector.selectedColor(), 0x008000);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.last().constFirst().toInt(), 0x008000);
    selector.setSelectedColor(0x7F123456);   // only the colour bits are kept
    QCOMPARE(selector.selectedColor(), 0x123456);
}

void tst_OptionControls::moreColors()
{
    ColorSelector selector;
    selector.setSelectedColor(0x000080);
    selector.show();
    // The call returns while the dialog is still open, which lets the test set a colour and close
    // it.
    QColorDialog *dialog = selector.showMoreColors();
    QVERIFY(dialog);
    QCOMPARE(WinColorFromColor(dialog->currentColor()), 0x000080);
    QCOMPARE(selector.showMoreColors(), dialog);   // one at a time
    dialog->setCurrentColor(QColor(10, 20, 30));
    dialog->accept();
    QCOMPARE(selector.selectedColor(), WinColorFromColor(QColor(10, 20, 30)));

    // Asked for again after the first dialog was accepted, so the earlier pointer is not relied
    // on.
    dialog = selector.showMoreColors();
    dialog->setCurrentColor(QColor(1, 2, 3));
    dialog->reject();
    // Cancelling keeps the colour accepted before.
    QCOMPARE(selector.selectedColor(), WinColorFromColor(QColor(10, 20, 30)));
}

QTEST_MAIN(tst_OptionControls)
#include "tst_OptionControls.moc"
