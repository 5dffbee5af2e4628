/*
 * Checks the single controls of the task dialog on their own, without a dialog component around
 * them. Properties are set directly, and the resulting sizes, captions, glyph numbers and pixels
 * are read back. Expected sizes are computed from the font metrics at run time, so they hold
 * whatever font the machine supplies. Clicks are made by click or by simulated mouse events and
 * counted through OnClick.
 */
#include "common/taskdialog/KW.Dialogs.Ctrls.h"

#include <QDialog>
#include <QtTest>

#include <algorithm>

class TaskDlgCtrlsTest : public QObject
{
    Q_OBJECT
private slots:
    void commandLinkHeight_data();
    void commandLinkHeight();
    void elevationShowsTheShieldInEveryState();
    void commandLinkClickSetsTheFormResult();
    void expanderClickedTwiceIsCollapsedAgain();
    void expanderSizeFollowsItsCaption();
    void marqueeOnAndOff();
    void taskPanelLookAndUpdateCount();
    void glyphStrips();
};

void TaskDlgCtrlsTest::commandLinkHeight_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("marginVertical");
    QTest::newRow("caption only") << "Open" << "" << 10;
    QTest::newRow("caption and note") << "Open" << "the file you had last" << 10;
    // Two margins of 30 alone make 60, so this row lies above the minimum of 41 with any font.
    QTest::newRow("wide margins") << "Open" << "the file you had last" << 30;
}

void TaskDlgCtrlsTest::commandLinkHeight()
{
    QFETCH(QString, caption);
    QFETCH(QString, note);
    QFETCH(int, marginVertical);
    TKWCommandLinkButton link;
    link.setCaption(caption);
    link.setNote(note);
    link.setMarginVertical(marginVertical);
    const int c = QFontMetrics(TKWCommandLinkButton::CaptionFont()).height();
    const int n = note.isEmpty() ? 0 : QFontMetrics(TKWCommandLinkButton::NoteFont()).height();
    // An empty note adds no line. With a caption line of 20 pixels and margins of 10 the sum is 20
    // + 0 + 20 = 40, and the minimum lifts it to 41.
    QCOMPARE(link.height(), std::max(41, c + n + 2 * marginVertical));
    QVERIFY(link.height() >= 41);
}

void TaskDlgCtrlsTest::elevationShowsTheShieldInEveryState()
{
    TKWCommandLinkButton link;
    link.setShowIcon(true);
    QCOMPARE(link.GlyphIndex(), 0);
    link.setEnabled(false);
    QCOMPARE(link.GlyphIndex(), 2);
    // The shield, glyph 3, takes precedence over the disabled glyph 2 and also over the pressed
    // state tested below.
    link.setIsElevationButton(true);
    QCOMPARE(link.GlyphIndex(), 3);
    link.setEnabled(true);
    QCOMPARE(link.GlyphIndex(), 3);
    link.setDown(true);
    QCOMPARE(link.GlyphIndex(), 3);
}

void TaskDlgCtrlsTest::commandLinkClickSetsTheFormResult()
{
    QDialog form;
    // The form is the parent and deletes the link.
    auto *link = new TKWCommandLinkButton(&form);
    int clicks = 0;
    link->OnClick = [&clicks](TKWCommandLinkButton *) { ++clicks; };
    form.show();
    link->click();   // a modal result of 0 leaves the form open
    QVERIFY(form.isVisible());
    link->setModalResult(6);
    link->click();
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), 6);
    // OnClick runs for both clicks, whether or not the click closes the form.
    QCOMPARE(clicks, 2);
}

void TaskDlgCtrlsTest::expanderClickedTwiceIsCollapsedAgain()
{
    TKWCollapseButton expander;
    expander.setCollapsedText(QStringLiteral("See details"));
    expander.setExpandedText(QStringLiteral("Hide details"));
    QCOMPARE(expander.Caption(), QString());   // the caption follows at the next change of Checked
    expander.setChecked(false);
    QCOMPARE(expander.Caption(), QStringLiteral("See details"));
    int clicks = 0;
    expander.OnClick = [&clicks](TKWCollapseButton *) { ++clicks; };

    expander.show();
    QTest::mouseClick(&expander, Qt::LeftButton);
    QVERIFY(expander.Checked());
    QCOMPARE(expander.Caption(), QStringLiteral("Hide details"));
    // Glyphs 0 to 2 belong to the expanded state, 3 and above to the collapsed one; the exact
    // number also depends on the mouse.
    QVERIFY(expander.GlyphIndex() < 3);
    QTest::mouseClick(&expander, Qt::LeftButton);
    QVERIFY(!expander.Checked());
    QCOMPARE(expander.Caption(), QStringLiteral("See details"));
    QTest::mouseMove(&expander, QPoint(-50, -50));
    // After the clicks the control still counts as under the mouse. The leave event is sent by
    // hand to end that state, so that the plain collapsed glyph 3 is expected.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&expander, &leave);
    QCOMPARE(expander.GlyphIndex(), 3);
    QCOMPARE(clicks, 2);
}

void TaskDlgCtrlsTest::expanderSizeFollowsItsCaption()
{
    TKWCollapseButton expander;
    QCOMPARE(expander.height(), 19);
    expander.setCaption(QStringLiteral("Hide details"));
    const QFontMetrics fm(expander.font());
    // The width is the glyph of 19, a gap of 5 and the text: a text 60 pixels wide gives 84. The
    // height never drops below the glyph.
    QCOMPARE(expander.width(), 19 + 5 + fm.horizontalAdvance(QStringLiteral("Hide details")));
    QCOMPARE(expander.height(), std::max(19, fm.height()));
}

void TaskDlgCtrlsTest::marqueeOnAndOff()
{
    TKWProgressBar bar;
    QCOMPARE(bar.MarqueeSpeed(), 60u);
    bar.setBarRange(10, 50);
    bar.setMarquee(true);
    QCOMPARE(bar.minimum(), 0);
    QCOMPARE(bar.maximum(), 0);   // busy indicator
    // While the marquee runs, a new range is stored but the visible one stays 0 to 0. Switching
    // the marquee off applies the latest range, 0 to 200, and not the 10 to 50 from before.
    bar.setBarRange(0, 200);      // kept for later
    QCOMPARE(bar.maximum(), 0);
    bar.setMarquee(false);
    QCOMPARE(bar.minimum(), 0);
    QCOMPARE(bar.maximum(), 200);
}

void TaskDlgCtrlsTest::taskPanelLookAndUpdateCount()
{
    TKWTaskPanel panel;
    panel.resize(100, 20);
    const QImage image = panel.grab().toImage();
    // Row 0 is the separating line at the top and row 10 the plain background. In tpmPanel mode
    // both the line and the side margins go away.
    QCOMPARE(image.pixelColor(50, 0), QColor(0xDF, 0xDF, 0xDF));
    QCOMPARE(image.pixelColor(50, 10), QColor(0xF0, 0xF0, 0xF0));
    QCOMPARE(panel.contentsMargins(), QMargins(1, 0, 1, 0));
    panel.setMode(tpmPanel);
    QCOMPARE(panel.contentsMargins(), QMargins());
    QCOMPARE(panel.grab().toImage().pixelColor(50, 0), QColor(0xF0, 0xF0, 0xF0));

    QVERIFY(!panel.IsUpdating());
    panel.BeginUpdate();
    // Updates nest: two calls of BeginUpdate need two of EndUpdate before the panel counts as
    // idle.
    panel.BeginUpdate();
    panel.EndUpdate(true);
    QVERIFY(panel.IsUpdating());
    panel.EndUpdate(true);
    QVERIFY(!panel.IsUpdating());
    // If this extra call took the count to -1, the next BeginUpdate would only bring it back to 0
    // and IsUpdating would be false.
    panel.EndUpdate(true);   // never below zero
    panel.BeginUpdate();
    QVERIFY(panel.IsUpdating());
}

void TaskDlgCtrlsTest::glyphStrips()
{
    QCOMPARE(KWCommandLinkGlyphs().size(), size_t(4));
    for (const QPixmap &p : KWCommandLinkGlyphs())
        QCOMPARE(p.size(), QSize(16, 16));
    // Six glyphs serve two states with three each, so index 0 and index 3 are the first of each
    // group.
    QCOMPARE(KWCollapseGlyphs().size(), size_t(6));
    for (const QPixmap &p : KWCollapseGlyphs())
        QCOMPARE(p.size(), QSize(19, 19));
    // Up and down chevrons differ.
    QVERIFY(KWCollapseGlyphs()[0].toImage() != KWCollapseGlyphs()[3].toImage());
}

QTEST_MAIN(TaskDlgCtrlsTest)
#include "tst_taskdlg_ctrls.moc"
