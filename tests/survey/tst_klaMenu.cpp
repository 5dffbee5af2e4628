/*
 * Checks how TStandardSystemMenu ties the application window's system menu to a form's: it copies
 * the items under mapped ids, keeps their states in step with both windows, passes commands and
 * placements on to the form, and gives the window procedures back when it or the form is
 * destroyed. Most window tests build a Fixture, drive it through window states, sendSysCommand or
 * setWindowPos, and compare the menu with one of three expected rows. The component's minimised()
 * and maximised() are checked beside the rows, since they can differ from what a single window
 * shows.
 */
#include "survey/klaMenu.h"
#include "survey/klaWindow.h"

#include <QTest>
#include <QWidget>

#include <memory>
#include <stdexcept>

using namespace kla;

namespace {

constexpr uint appRestore = 0xFFF0;
constexpr uint appMaximize = 0xFFF3;
constexpr uint appSize = 0xFFF4;
constexpr uint appMove = 0xFFF5;
constexpr uint greyed = 3;

// Minimize, Maximize, Move, Size, Restore in the application window's menu.
QList<uint> appStates(SystemWindow *app)
{
    // The order here is the order of the expected rows below. An id that is not in the menu gives
    // 99, which matches no row.
    QList<uint> states;
    for (uint id : {uint(ScMinimize), appMaximize, appMove, appSize, appRestore})
        states << app->systemMenu().state(id).value_or(99);
    return states;
}

// 0 is an available item, so a maximised form leaves Minimize and Restore.
const QList<uint> maximisedRow{0, greyed, greyed, greyed, 0};
// Minimised leaves Maximize and Restore.
const QList<uint> minimisedRow{greyed, 0, greyed, greyed, 0};
// With nothing to restore, only Restore is greyed.
const QList<uint> restoredRow{0, 0, 0, 0, greyed};

// A form with its component, and the application window, as the survey sets them up.
struct Fixture
{
    // Members are destroyed in reverse order, so the form, and the component that goes with it, is
    // gone before the application window.
    QWidget application;
    std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
    TStandardSystemMenu *component = nullptr;

    // A fixed form takes only the position from a placement of the application window; a sizeable
    // one takes the size too.
    explicit Fixture(bool fixedForm = true)
    {
        form->resize(200, 150);
        if (fixedForm)
            form->setFixedSize(200, 150);
        component = new TStandardSystemMenu(form.get(), &application);
        // Called by hand after construction; the tests look at the copied menu and the hooks only
        // after this.
        component->loaded();
    }
    SystemWindow *app() { return SystemWindow::of(&application); }
    SystemWindow *formWindow() { return SystemWindow::of(form.get()); }
};

} // namespace

// Tests that need windows build their own, so no state or hook carries over from one to the next.
class TestKlaMenu : public QObject
{
    Q_OBJECT

private slots:
    void menuIds_data();
    void menuIds();
    void menuReadOutsideThrows();
    void copiesTheFormsMenu();
    void statesFollowTheForm();
    void applicationRestoredKeepsMaximisedRow();
    void commandsGoToTheForm();
    void maximiseWhileApplicationMinimised();
    void applicationMoveTakesTheForm();
    void destroyingTheFormRestoresProcedures();
    void destroyingTheComponentRestoresProcedures();
};

void TestKlaMenu::menuIds_data()
{
    QTest::addColumn<uint>("formId");
    QTest::addColumn<uint>("appId");

    QTest::newRow("size") << uint(ScSize) << 0xFFF4u;
    QTest::newRow("move") << uint(ScMove) << 0xFFF5u;
    // Minimize keeps its id while the four around it get new ones, which is why appStates asks for
    // ScMinimize itself.
    QTest::newRow("minimize") << uint(ScMinimize) << 0xF020u;
    QTest::newRow("maximize") << uint(ScMaximize) << 0xFFF3u;
    QTest::newRow("restore") << uint(ScRestore) << 0xFFF0u;
    QTest::newRow("close") << uint(ScClose) << uint(ScClose);
    // An id without a mapping comes back unchanged.
    QTest::newRow("own item") << 0x1234u << 0x1234u;
}

void TestKlaMenu::menuIds()
{
    QFETCH(uint, formId);
    QFETCH(uint, appId);
    QCOMPARE(TStandardSystemMenu::applicationMenuId(formId), appId);
}

void TestKlaMenu::menuReadOutsideThrows()
{
    const SystemMenu menu = SystemMenu::standard();
    // Seven items have indexes 0 to 6, so 7 and -1 are the nearest ones outside.
    QCOMPARE(menu.count(), 7);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, menu.item(7));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, menu.item(-1));
}

void TestKlaMenu::copiesTheFormsMenu()
{
    QWidget application;
    QWidget form;
    SystemMenu &formMenu = SystemWindow::of(&form)->systemMenu();
    // Index 6 is where Close stood, so Close moves to 7. The text is made longer than the copy
    // keeps.
    formMenu.insert(6, {MftString, 0x0100, QString(300, QLatin1Char('x')), MfGrayed});
    // An item already in the application's menu must not survive the copy: the sizes are compared
    // below, and item 0 must be Restore.
    SystemWindow::of(&application)->systemMenu().insert(0, {MftString, 0x0200, QStringLiteral("Stale"), 0});

    auto *component = new TStandardSystemMenu(&form, &application);
    component->loaded();

    const QList<MenuItem> copied = SystemWindow::of(&application)->systemMenu().items();
    const QList<MenuItem> source = formMenu.items();
    QCOMPARE(copied.size(), source.size());
    // Texts are left out of this loop because the long one is shortened in the copy.
    for (int n = 0; n < source.size(); ++n) {
        QCOMPARE(copied[n].type, source[n].type);
        QCOMPARE(copied[n].id, TStandardSystemMenu::applicationMenuId(source[n].id));
        QCOMPARE(copied[n].state, source[n].state);
    }
    QCOMPARE(copied[0].text, QStringLiteral("&Restore"));
    QCOMPARE(copied[0].id, appRestore);
    // Of the 300 characters, 257 arrive.
    QCOMPARE(copied[6].text, QString(257, QLatin1Char('x')));
    QCOMPARE(copied[7].id, uint(ScClose));
}

void TestKlaMenu::statesFollowTheForm()
{
    Fixture f;
    // The form alone changes state here; the application window's menu has to follow it.
    f.form->setWindowState(Qt::WindowMaximized);
    QCOMPARE(appStates(f.app()), maximisedRow);
    QVERIFY(f.component->maximised());

    f.form->setWindowState(Qt::WindowNoState);
    QCOMPARE(appStates(f.app()), restoredRow);
    QVERIFY(!f.component->maximised());

    f.form->setWindowState(Qt::WindowMinimized);
    QCOMPARE(appStates(f.app()), minimisedRow);
    QVERIFY(f.component->minimised());

    f.form->setWindowState(Qt::WindowNoState);
    QCOMPARE(appStates(f.app()), restoredRow);
    QVERIFY(!f.component->minimised());
}

void TestKlaMenu::applicationRestoredKeepsMaximisedRow()
{
    Fixture f;
    f.form->setWindowState(Qt::WindowMaximized);
    f.application.setWindowState(Qt::WindowMinimized);
    // Minimising the application window switches the row but leaves maximised() true; that
    // remembered state brings the maximised row back afterwards.
    QCOMPARE(appStates(f.app()), minimisedRow);
    QVERIFY(f.component->maximised());

    // Restored as reported by the application window: the form is still maximised.
    f.application.setWindowState(Qt::WindowNoState);
    QCOMPARE(appStates(f.app()), maximisedRow);
    QVERIFY(!f.component->minimised());
    QVERIFY(f.component->maximised());
}

void TestKlaMenu::commandsGoToTheForm()
{
    Fixture f(false);
    f.app()->sendSysCommand(ScMinimize);
    QVERIFY(f.form->isMinimized());
    // The same command also reaches the application window's own procedure.
    QVERIFY(f.application.isMinimized());
    QVERIFY(f.component->minimised());

    // While minimised, Restore goes to the application window.
    f.app()->sendSysCommand(appRestore);
    // The first Restore brings back the application window alone. It also clears minimised()
    // although the form is still minimised, and that lets the second Restore through to the form.
    QVERIFY(!f.application.isMinimized());
    QVERIFY(f.form->isMinimized());
    QVERIFY(!f.component->minimised());

    // Now it goes to the form.
    f.app()->sendSysCommand(appRestore);
    QVERIFY(!f.form->isMinimized());
    QCOMPARE(appStates(f.app()), restoredRow);

    // Commands without a mirror are not passed on.
    f.app()->sendSysCommand(ScMaximize);
    // ScMaximize is the form's id; the application's menu uses 0xFFF3 for that item, so the plain
    // id leaves the form as it was.
    QVERIFY(!f.form->isMaximized());
}

void TestKlaMenu::maximiseWhileApplicationMinimised()
{
    Fixture f;
    f.application.setWindowState(Qt::WindowMinimized);
    QVERIFY(f.component->minimised());

    // A single Maximize does two things here: it restores the application window and maximises the
    // form.
    f.app()->sendSysCommand(appMaximize);
    QVERIFY(!f.application.isMinimized());
    QVERIFY(f.form->isMaximized());
    QCOMPARE(appStates(f.app()), maximisedRow);

    // Maximize again while the form is maximised restores the application window only.
    f.application.setWindowState(Qt::WindowMaximized);
    f.app()->sendSysCommand(appMaximize);
    QVERIFY(!f.application.isMaximized());
    QVERIFY(f.form->isMaximized());
}

void TestKlaMenu::applicationMoveTakesTheForm()
{
    Fixture fixed;
    // The form follows to 120, 80 but stays 200 by 150, not 300 by 250, because its size is fixed.
    fixed.app()->setWindowPos(120, 80, 300, 250, 0);
    QCOMPARE(fixed.application.pos(), QPoint(120, 80));
    QCOMPARE(fixed.form->pos(), QPoint(120, 80));
    QCOMPARE(fixed.form->size(), QSize(200, 150));

    // Placements without a size, or while the application window is minimised, are not followed.
    fixed.app()->setWindowPos(10, 10, 0, 0, SwpNoSize);
    QCOMPARE(fixed.form->pos(), QPoint(120, 80));
    fixed.application.setWindowState(Qt::WindowMinimized);
    fixed.app()->setWindowPos(30, 30, 300, 250, 0);
    QCOMPARE(fixed.form->pos(), QPoint(120, 80));

    Fixture sizeable(false);
    // The size given decides, not the flag: 320 by 240 with SwpNoSize still moves and resizes the
    // form, where 0 by 0 above was ignored.
    sizeable.app()->setWindowPos(50, 60, 320, 240, SwpNoSize);
    QCOMPARE(sizeable.form->pos(), QPoint(50, 60));
    QCOMPARE(sizeable.form->size(), QSize(320, 240));
    QCOMPARE(sizeable.application.pos(), QPoint(50, 60));
}

void TestKlaMenu::destroyingTheFormRestoresProcedures()
{
    QWidget application;
    auto form = std::make_unique<QWidget>();
    SystemWindow *formWindow = SystemWindow::of(form.get());
    SystemWindow *app = SystemWindow::of(&application);

    // Procedures in place before the component: they must see the form's messages to the end.
    QList<uint> formMessages;
    // Each wrapper passes messages on to the procedure it replaced, so the windows keep working
    // while the test listens. Being installed before the component, the wrappers are what it has
    // to put back.
    const WindowProc formOriginal = formWindow->windowProc();
    formWindow->setWindowProc([&](WindowMessage &m) {
        formMessages << m.message;
        return formOriginal(m);
    });
    int appMessages = 0;
    const WindowProc appOriginal = app->windowProc();
    app->setWindowProc([&](WindowMessage &m) {
        ++appMessages;
        return appOriginal(m);
    });

    auto *component = new TStandardSystemMenu(form.get(), &application);
    component->loaded();
    QVERIFY(app->hasHooks());
    QPointer<TStandardSystemMenu> alive(component);

    // Destroying the form takes the component with it. WmDestroy must still reach the earlier
    // procedure, and the hooks on the surviving application window must be gone.
    form.reset();
    QVERIFY(!alive);
    QVERIFY(formMessages.contains(uint(WmDestroy)));
    QVERIFY(!app->hasHooks());

    // The application window has its own procedure back: menu states no longer follow.
    const QList<uint> before = appStates(app);
    application.setWindowState(Qt::WindowMinimized);
    // Were the component's procedure still in place, minimising would have switched this to the
    // minimised row.
    QCOMPARE(appStates(app), before);
    QVERIFY(appMessages > 0);
    app->setWindowPos(5, 5, 100, 100, 0);
    QCOMPARE(application.pos(), QPoint(5, 5));
}

void TestKlaMenu::destroyingTheComponentRestoresProcedures()
{
    Fixture f;
    // Here both windows outlive the component, so its hooks must go without either being
    // destroyed.
    delete f.component;
    QVERIFY(!f.app()->hasHooks());
    f.form->setWindowState(Qt::WindowMaximized);
    // Even Restore is 0: the copy greys nothing by itself, and the rows come only from later state
    // changes.
    QCOMPARE(appStates(f.app()), QList<uint>({0, 0, 0, 0, 0})); // untouched since the copy
    f.app()->sendSysCommand(appRestore);
    // With the component gone, Restore sent to the application window no longer reaches the form.
    QVERIFY(f.form->isMaximized());
}

QTEST_MAIN(TestKlaMenu)
#include "tst_klaMenu.moc"
