// The shared message balloon on screen: one at a time, closing by itself, never taking the focus,
// surviving its anchor.
#include "common/klaCoreMsb.h"
#include "tests/support/Palettes.h"
#include "tests/support/Screenshots.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>

namespace {

// A small dialog with a required edit box.
struct Form
{
    // Held by value and parent of both edit boxes, so destroying a Form deletes them too. A test
    // may delete one edit box earlier, because a child widget removes itself from its parent.
    QWidget window;
    QLineEdit *name = nullptr;
    QLineEdit *other = nullptr;

    Form()
    {
        window.setWindowTitle(QStringLiteral("Project"));
        auto *layout = new QFormLayout(&window);
        name = new QLineEdit(&window);
        name->setObjectName(QStringLiteral("edtName"));
        other = new QLineEdit(&window);
        other->setObjectName(QStringLiteral("edtDescription"));
        layout->addRow(QStringLiteral("Project &name:"), name);
        layout->addRow(QStringLiteral("&Description:"), other);
        window.resize(360, 140);
        window.move(120, 200);
    }

    // Returns void because the QTest macros inside leave the function with a plain return. Tests
    // that check focus or activation start here, since both are granted by the window system some
    // time after show().
    void showActive()
    {
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        name->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), name);
    }
};

// Counts hidden balloons as well, since topLevelWidgets() lists windows whether shown or not. A
// balloon that was closed but not freed is therefore noticed.
int balloonWindows()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TAssistantBalloon *>(w))
            ++n;
    return n;
}

// Waits until the opening animation is over and the content shows.
bool waitShown(TAssistantBalloon *b)
{
    // Visible() can already be true while the animation runs, so the content panel is checked too.
    // Polling goes through the event loop, which lets the animation's timers advance, and gives up
    // after 5 seconds.
    return QTest::qWaitFor([b] { return b && b->Visible() && !b->clientPanel()->isHidden(); }, 5000);
}

} // namespace

class TestBalloonWindow : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls this after each test, also after a failed one, so a shared balloon left open
    // does not reach the next test.
    void cleanup() { HideBalloon(); }
    void sharedBalloonIsOneAtATime();
    void sharedBalloonSitsAboveItsControl();
    void hideBalloonWithoutBalloon();
    void closesByItself();
    void sharedBalloonClosesAfterEightSeconds();
    void clickClosesWithoutTakingFocus();
    void destroyedAnchorLeavesNoDanglingBalloon();
    void hiddenAnchorWindowHidesBalloon();
    void callableFromAnotherThread();
    void screenshotAtEditBox_data();
    void screenshotAtEditBox();
};

void TestBalloonWindow::sharedBalloonIsOneAtATime()
{
    Form form;
    form.showActive();
    ShowBalloonAt(form.name, QStringLiteral("Please enter a name."));
    // QPointer turns null when the object is deleted. That is how the test tells a freed balloon
    // from a hidden one.
    QPointer<TAssistantBalloon> first = SharedBalloon();
    QVERIFY(first);
    QVERIFY(first->Visible());
    QCOMPARE(first->AutoHideDelay(), 8000);

    ShowBalloonAt(form.other, QStringLiteral("Please enter a description."));
    QVERIFY(!first);   // closed and freed before the next one shows
    QVERIFY(SharedBalloon());
    QCOMPARE(SharedBalloon()->Anchor(), form.other);
    QCOMPARE(SharedBalloon()->msgLabel()->text(), QStringLiteral("Please enter a description."));
    // The first balloon has to be gone altogether; one merely hidden would make this 2.
    QCOMPARE(balloonWindows(), 1);
}

void TestBalloonWindow::sharedBalloonSitsAboveItsControl()
{
    Form form;
    form.showActive();
    ShowBalloonAt(form.name, QStringLiteral("Please enter a name."));
    TAssistantBalloon *b = SharedBalloon();
    QVERIFY(waitShown(b));
    // The balloon is a top-level window with screen coordinates, so the edit box's position is
    // mapped to the screen before the two are compared.
    const QRect anchor(form.name->mapToGlobal(QPoint(0, 0)), form.name->size());
    QCOMPARE(b->BalloonPos(), bpTopLeft);
    QCOMPARE(b->geometry().x(), anchor.x());
    // The arrow reaches 4 pixels into the control's top edge.
    QCOMPARE(b->geometry().y() + b->height(), anchor.y() + 5);
    // Repeats the offset rule for a top-left balloon against the real sizes: an edit box wider
    // than a 182-pixel balloon gives 182 * 3 / 4 = 136, a narrower one two thirds of its own
    // width, and neither goes below 15.
    QCOMPARE(b->RelativeOffset(), std::max(15, anchor.width() > b->width() ? b->width() * 3 / 4 : anchor.width() * 2 / 3));
    QCOMPARE(b->clientPanel()->width(), 175);
    // One row above the tip the arrow is less than a pixel wide, so the probe sits just 0.3 to the
    // right of its straight side.
    QVERIFY(b->Outline().contains(QPointF(b->RelativeOffset() + 0.3, b->height() - 2)));
}

void TestBalloonWindow::hideBalloonWithoutBalloon()
{
    // The first call has nothing to free and the second repeats that, so HideBalloon() has to
    // accept having no balloon and must not create one.
    HideBalloon();
    HideBalloon();
    QVERIFY(!SharedBalloon());
    QCOMPARE(balloonWindows(), 0);
}

void TestBalloonWindow::closesByItself()
{
    Form form;
    form.showActive();
    // A balloon of the test's own, separate from the shared one; cleanup() does not touch it and
    // it goes with the scope.
    TAssistantBalloon balloon;
    balloon.setAnchor(form.name);
    int hides = 0;
    balloon.OnBalloonHide = [&hides](TAssistantBalloon *) { ++hides; };
    QElapsedTimer clock;
    // Started before ShowMessage, so the measured time includes the opening animation. It can
    // exceed the delay, but a value under 600 means the balloon closed early.
    clock.start();
    balloon.ShowMessage(QStringLiteral("Gone in a moment"), 600, bsSpeakShape);
    QVERIFY(waitShown(&balloon));
    QTRY_VERIFY_WITH_TIMEOUT(!balloon.isVisible(), 5000);
    QVERIFY(clock.elapsed() >= 600);   // not before its time
    QVERIFY(!balloon.Visible());
    // The balloon has to report its closing exactly once, and the delay is back at 0 afterwards,
    // so it does not carry over to a later message.
    QCOMPARE(hides, 1);
    QCOMPARE(balloon.AutoHideDelay(), 0);
}

void TestBalloonWindow::sharedBalloonClosesAfterEightSeconds()
{
    Form form;
    form.showActive();
    QElapsedTimer clock;
    clock.start();
    ShowBalloonAt(form.name, QStringLiteral("Please enter a name."));
    TAssistantBalloon *b = SharedBalloon();
    QVERIFY(waitShown(b));
    // The limit of 15 seconds covers the 8 seconds of display plus the animation, with room for a
    // slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(!b->isVisible(), 15000);
    QVERIFY(clock.elapsed() >= 8000);
    // The hidden shared balloon is kept until the next call frees it.
    QCOMPARE(SharedBalloon(), b);
}

void TestBalloonWindow::clickClosesWithoutTakingFocus()
{
    Form form;
    form.showActive();
    ShowBalloonAt(form.name, QStringLiteral("Please enter a name."));
    TAssistantBalloon *b = SharedBalloon();
    QVERIFY(waitShown(b));
    QVERIFY(b->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    QCOMPARE(QApplication::focusWidget(), form.name);
    QCOMPARE(QApplication::activeWindow(), &form.window);

    // The click goes to the label, not to the balloon, so the balloon has to react to clicks on
    // its children as well.
    QTest::mouseClick(b->msgLabel(), Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(!b->isVisible());
    QCOMPARE(QApplication::focusWidget(), form.name);
    QCOMPARE(QApplication::activeWindow(), &form.window);

    // A click on the bubble's own background closes it just the same.
    ShowBalloonAt(form.name, QStringLiteral("Again"));
    // Fetched again because ShowBalloonAt frees the previous shared balloon; the old pointer must
    // not be used after that call.
    b = SharedBalloon();
    QVERIFY(waitShown(b));
    // With the arrow pointing down, a point 2 pixels below the top edge and halfway across lies in
    // the body, clear of the rounded corners.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() / 2, 2));
    QTRY_VERIFY(!b->isVisible());
    QCOMPARE(QApplication::focusWidget(), form.name);
}

void TestBalloonWindow::destroyedAnchorLeavesNoDanglingBalloon()
{
    // On the heap, so that the test can destroy the dialog while the balloon is still showing.
    auto *form = new Form;
    form->showActive();
    ShowBalloonAt(form->name, QStringLiteral("Please enter a name."));
    QPointer<TAssistantBalloon> b = SharedBalloon();
    QVERIFY(waitShown(b));
    // Deletes just the edit box. The balloon has to hide at once and forget its anchor but stay
    // allocated, because it belongs to the shared slot and not to the edit box.
    delete form->name;
    QVERIFY(b);
    QVERIFY(!b->isVisible());
    QCOMPARE(b->Anchor(), nullptr);
    b->Reposition();   // no anchor left to read

    ShowBalloonAt(form->other, QStringLiteral("Please enter a description."));
    // ShowBalloonAt has freed the previous balloon, so the pointer is taken again.
    b = SharedBalloon();
    QVERIFY(waitShown(b));
    delete form;   // the whole dialog goes
    QVERIFY(!b->isVisible());
    QCOMPARE(b->Anchor(), nullptr);
    // Runs the event loop for a moment, so that timers or queued calls left over from the balloon
    // come due while the anchor is already gone.
    QTest::qWait(50);
    HideBalloon();
    QVERIFY(!b);
}

void TestBalloonWindow::hiddenAnchorWindowHidesBalloon()
{
    Form form;
    form.showActive();
    ShowBalloonAt(form.name, QStringLiteral("Please enter a name."));
    TAssistantBalloon *b = SharedBalloon();
    QVERIFY(waitShown(b));
    form.window.hide();
    // Checked straight after hide() without waiting, so the balloon has to follow its anchor's
    // window synchronously.
    QVERIFY(!b->isVisible());
}

void TestBalloonWindow::callableFromAnotherThread()
{
    Form form;
    form.showActive();
    QLineEdit *edit = form.name;
    // The lambda takes a copy of the pointer and merely passes it on. Widgets may be used in the
    // GUI thread alone, so the worker must not read from the edit box.
    QThread *worker = QThread::create([edit] { ShowBalloonAt(edit, QStringLiteral("From a worker")); });
    worker->start();
    // The GUI thread is blocked here and handles no events. ShowBalloonAt has to queue its work
    // and return; if it waited for the GUI thread, the worker would not finish within 2 seconds.
    QVERIFY(worker->wait(2000));
    delete worker;
    // The queued call runs once this wait turns the event loop. The balloon then has to live in
    // the GUI thread, which the next check confirms.
    QTRY_VERIFY(SharedBalloon() && SharedBalloon()->Visible());
    QCOMPARE(SharedBalloon()->thread(), qApp->thread());
    QCOMPARE(SharedBalloon()->Anchor(), edit);

    worker = QThread::create([] { HideBalloon(); });
    worker->start();
    QVERIFY(worker->wait(2000));
    delete worker;
    // Hiding is queued in the same way, so the balloon disappears during this wait and not yet
    // when the worker ends.
    QTRY_VERIFY(!SharedBalloon());
}

void TestBalloonWindow::screenshotAtEditBox_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestBalloonWindow::screenshotAtEditBox()
{
    QFETCH(bool, dark);
    // Set up before the form, so the widgets are created under this palette and are destroyed
    // before the scope ends.
    PaletteScope palette(dark);
    Form form;
    form.window.move(60, 160);
    form.showActive();
    form.name->setPlaceholderText(QStringLiteral("required"));
    ShowBalloonAt(form.name, QStringLiteral("Please enter a name for the project. The name must not be empty."));
    TAssistantBalloon *b = SharedBalloon();
    QVERIFY(waitShown(b));

    // The dialog with the balloon drawn where it stands on the screen, cut to its shape.
    const QRect area = form.window.frameGeometry().united(b->geometry()).adjusted(-12, -12, 12, 12);
    QImage shot(area.size(), QImage::Format_ARGB32);
    shot.fill(QColor(0x5a, 0x6e, 0x82));
    QPainter painter(&shot);
    // grab() holds the window's content without its title bar, so it is placed by geometry() and
    // not by frameGeometry(). Subtracting the area's corner turns screen coordinates into image
    // coordinates.
    painter.drawPixmap(form.window.geometry().topLeft() - area.topLeft(), form.window.grab());
    const QPoint at = b->geometry().topLeft() - area.topLeft();
    // grab() returns the full rectangle. Clipping to the mask keeps the pixels beside the arrow
    // and outside the corners from covering the dialog.
    painter.setClipRegion(b->mask().translated(at));
    painter.drawPixmap(at, b->grab());
    painter.end();
    const QString path = ScreenshotPath(QStringLiteral("balloon_at_edit_%1.png").arg(QLatin1String(QTest::currentDataTag())));
    // An empty path means that no picture is wanted; the drawing above still runs, but nothing is
    // written.
    if (!path.isEmpty())
        QVERIFY(shot.save(path));
}

QTEST_MAIN(TestBalloonWindow)
#include "tst_balloonwindow.moc"
