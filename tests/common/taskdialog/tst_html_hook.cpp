// Hook chains: order before and after the object's own handling, the "handled" rule, leaving
// the chain and the end of the hooked object.
#include "common/taskdialog/KW.HookComponent.h"

#include <QtTest>

namespace {

// Every callback filters on this type, because Qt may send other events to the same objects and
// those would otherwise end up in the log.
const QEvent::Type Probe = QEvent::Type(QEvent::User + 7);

class Target : public QObject
{
public:
    // Stays null for a target whose own handling is of no interest; event() then records nothing.
    QStringList *log = nullptr;
    bool event(QEvent *e) override
    {
        if (e->type() == Probe && log)
            *log << "control";
        return QObject::event(e);
    }
};

} // namespace

class TestHtmlHook : public QObject
{
    Q_OBJECT

    QStringList log;

    // The caller owns the hook, and destroying it takes it out of the chain. SetControl comes
    // last, so the callbacks are in place when the hook joins, and hooks join in the order of the
    // calls.
    std::unique_ptr<TKWHookComponent> Hook(const QString &name, QObject *control, bool handleBefore = false)
    {
        auto h = std::make_unique<TKWHookComponent>();
        h->OnBeforeProcess = [this, name, handleBefore](TKWHookComponent *, QEvent *e, bool &handled) {
            if (e->type() != Probe)
                return;
            log << name + " before";
            handled = handleBefore;
        };
        h->OnAfterProcess = [this, name](TKWHookComponent *, QEvent *e, bool &) {
            if (e->type() == Probe)
                log << name + " after";
        };
        h->SetControl(control);
        return h;
    }
    // sendEvent delivers synchronously, so the log is complete when this returns.
    void Send(QObject *target)
    {
        QEvent e(Probe);
        QCoreApplication::sendEvent(target, &e);
    }

private slots:
    void init() { log.clear(); }

    // The before handlers run from the newest hook to the oldest, then the control, then the after
    // handlers, again newest first.
    void lastJoinedSeesFirst()
    {
        Target t;
        t.log = &log;
        auto a = Hook("a", &t);
        auto b = Hook("b", &t);
        QVERIFY(a->Active() && b->Active());
        Send(&t);
        QCOMPARE(log, QStringList({"b before", "a before", "control", "b after", "a after"}));
    }

    // Hook b sets handled, which skips a's before handler and the control, yet both after handlers
    // still run.
    void handledKeepsTheEventFromEarlierHooksAndTheControl()
    {
        Target t;
        t.log = &log;
        auto a = Hook("a", &t);
        auto b = Hook("b", &t, true);
        Send(&t);
        QCOMPARE(log, QStringList({"b before", "b after", "a after"}));
    }

    void leavingTheChain()
    {
        Target t;
        t.log = &log;
        auto a = Hook("a", &t);
        auto b = Hook("b", &t);
        b->SetActive(false);
        Send(&t);
        QCOMPARE(log, QStringList({"a before", "control", "a after"}));
        // When the last active hook leaves, the chain object can still be found but is no longer
        // installed. Reactivating b must install it again.
        a->SetActive(false);
        QVERIFY(!FindCtlHook(&t)->Installed());
        log.clear();
        Send(&t);
        QCOMPARE(log, QStringList({"control"}));
        b->SetActive(true);
        log.clear();
        Send(&t);
        QCOMPARE(log, QStringList({"b before", "control", "b after"}));
    }

    // A new hook counts as active even without a control. Switching it off first must survive
    // SetControl, so the target ends up with no chain or an empty one.
    void activeWithoutControlHooksNothing()
    {
        TKWHookComponent h;
        QVERIFY(h.Active());
        QVERIFY(!h.Control());
        h.SetActive(false);
        Target t;
        t.log = &log;
        h.SetControl(&t);
        QVERIFY(!h.Active());
        QVERIFY(!FindCtlHook(&t) || FindCtlHook(&t)->Hooks().empty());
    }

    void movingToAnotherControl()
    {
        Target t1, t2;
        t1.log = &log;
        t2.log = &log;
        auto a = Hook("a", &t1);
        a->SetControl(&t2);
        QVERIFY(a->Active());
        Send(&t1);
        QCOMPARE(log, QStringList({"control"}));
        log.clear();
        Send(&t2);
        QCOMPARE(log, QStringList({"a before", "control", "a after"}));
        // Dropping the control also clears Active, unlike a new hook, which is active before it
        // has any control.
        a->SetControl(nullptr);
        QVERIFY(!a->Active());
    }

    void freeingTheControlDetaches()
    {
        auto *t = new Target;
        auto a = Hook("a", t);
        auto b = Hook("b", t);
        delete t;
        QVERIFY(!a->Control() && !b->Control());
        QVERIFY(!a->Active());
        // A new object never inherits an old chain.
        Target fresh;
        fresh.log = &log;
        Send(&fresh);
        QCOMPARE(log, QStringList({"control"}));
    }

    // Hook b runs first and destroys a in the middle of the dispatch. Neither of a's handlers may
    // run afterwards, while the control and b's after handler still do. The replaced before
    // handler logs nothing itself.
    void hookLeavingDuringAnEvent()
    {
        Target t;
        t.log = &log;
        auto a = Hook("a", &t);
        std::unique_ptr<TKWHookComponent> b = Hook("b", &t);
        b->OnBeforeProcess = [&](TKWHookComponent *, QEvent *e, bool &) {
            if (e->type() == Probe)
                a.reset();
        };
        Send(&t);
        QCOMPARE(log, QStringList({"control", "b after"}));
    }
};

QTEST_MAIN(TestHtmlHook)
#include "tst_html_hook.moc"
