/*
 * Routes a QObject's events through a chain object that acts as a Qt event filter. An active
 * component with an object joins that object's TCtlHook, which the TKWHookList singleton creates
 * on first use and keeps until the object is destroyed. The filter calls the before-hooks, has the
 * object handle the event itself, then calls the after-hooks and tells Qt that the event is done.
 * When the object dies, component and chain each let go of it through its destroyed signal.
 */
#include "common/taskdialog/KW.HookComponent.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

TKWHookComponent::TKWHookComponent(QObject *AOwner) : QObject(AOwner) { SetActive(true); }

TKWHookComponent::~TKWHookComponent() { SetControl(nullptr); }

void TKWHookComponent::DoBeforeProcess(QEvent *Message, bool &Handled)
{
    if (OnBeforeProcess)
        OnBeforeProcess(this, Message, Handled);
}

void TKWHookComponent::DoAfterProcess(QEvent *Message, bool &Handled)
{
    if (OnAfterProcess)
        OnAfterProcess(this, Message, Handled);
}

void TKWHookComponent::SetActive(bool Value)
{
    if (Value == FActive)
        return;
    if (!Value) {
        if (TCtlHook *chain = FControl ? FindCtlHook(FControl) : nullptr)
            chain->RemoveHook(this);
        FActive = false;
        DoDeactivate();
        return;
    }
    FActive = true;
    if (FControl) {
        TKWHookList::Instance().FindOrAdd(FControl)->AddHook(this);
        DoActivate();
    }
}

void TKWHookComponent::SetControl(QObject *Value)
{
    if (Value == FControl)
        return;
    // SetActive(false) has to run while FControl still names the old object, because it looks the
    // chain up by that pointer. Passing null leaves the component inactive, so a later object is
    // hooked only after SetActive(true).
    const bool wasActive = FActive;
    SetActive(false);
    QObject::disconnect(FDestroyedConnection);
    FControl = Value;
    if (Value) {
        SetActive(wasActive);
        FDestroyedConnection = connect(Value, &QObject::destroyed, this, [this] { ControlDestroyed(); });
    }
}

void TKWHookComponent::ControlDestroyed()
{
    // The object is gone: leave its chain without touching it, then detach.
    FActive = false;
    FControl = nullptr;
    QObject::disconnect(FDestroyedConnection);
    DoDeactivate();
}

TCtlHook::TCtlHook(QObject *control) : FControl(control) {}

TCtlHook::~TCtlHook()
{
    FDestroying = true;
    if (FInstalled && FControl)
        FControl->removeEventFilter(this);
}

void TCtlHook::AddHook(TKWHookComponent *hook)
{
    FHooks.push_back(hook);
    if (!FInstalled && FControl) {
        FControl->installEventFilter(this);
        FInstalled = true;
    }
}

void TCtlHook::RemoveHook(TKWHookComponent *hook)
{
    const auto it = std::find(FHooks.begin(), FHooks.end(), hook);
    if (it != FHooks.end())
        FHooks.erase(it);
    // The last hook to leave takes the event filter with it; the empty chain stays listed, and the
    // next AddHook installs the filter again.
    if (FHooks.empty() && FInstalled) {
        if (FControl)
            FControl->removeEventFilter(this);
        FInstalled = false;
    }
}

bool TCtlHook::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != FControl || FDestroying || event->type() == QEvent::Quit || event->type() == QEvent::DeferredDelete)
        return false;
    // Copies: a hook may leave the chain while it handles the event.
    const std::vector<TKWHookComponent *> hooks = FHooks;
    bool handled = false;
    // The copy is checked against the live chain by pointer value before each call, so a hook that
    // left or was deleted meanwhile is skipped.
    for (auto it = hooks.rbegin(); it != hooks.rend() && !handled; ++it)
        if (std::find(FHooks.begin(), FHooks.end(), *it) != FHooks.end())
            (*it)->DoBeforeProcess(event, handled);
    if (!handled) {
        // The object's own handling; it may destroy the object.
        QPointer<QObject> guard(watched);
        watched->event(event);
        if (!guard)
            return true;
    }
    handled = false;
    for (auto it = hooks.rbegin(); it != hooks.rend() && !handled; ++it)
        if (std::find(FHooks.begin(), FHooks.end(), *it) != FHooks.end())
            (*it)->DoAfterProcess(event, handled);
    return true;
}

TKWHookList &TKWHookList::Instance()
{
    static TKWHookList list;
    return list;
}

TCtlHook *TKWHookList::FindCtlHook(const QObject *control) const
{
    for (const auto &c : FCtlHooks)
        if (c->Control() == control)
            return c.get();
    return nullptr;
}

TCtlHook *TKWHookList::FindOrAdd(QObject *control)
{
    if (TCtlHook *c = FindCtlHook(control))
        return c;
    FCtlHooks.push_back(std::make_unique<TCtlHook>(control));
    // A chain ends with its object, so a later object at the same address starts afresh.
    QObject::connect(control, &QObject::destroyed, FCtlHooks.back().get(), [this, control] { Remove(control); });
    return FCtlHooks.back().get();
}

void TKWHookList::Remove(const QObject *control)
{
    // Qt clears a QPointer before it emits destroyed, so the dying object's chain is matched by
    // its null Control().
    const auto it = std::find_if(FCtlHooks.begin(), FCtlHooks.end(),
                                 [control](const std::unique_ptr<TCtlHook> &c) { return c->Control() == control || !c->Control(); });
    if (it != FCtlHooks.end()) {
        std::unique_ptr<TCtlHook> chain = std::move(*it);
        FCtlHooks.erase(it);
        // The object may have died inside this chain's eventFilter, so the chain is freed later by
        // the event loop, not while its own method is still running.
        chain.release()->deleteLater();
    }
}

TCtlHook *FindCtlHook(const QObject *control) { return TKWHookList::Instance().FindCtlHook(control); }
