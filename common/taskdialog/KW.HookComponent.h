#pragma once
// Lets several hook components watch the events of one object before and after the object handles
// them. The hook that joined last sees an event first; a before-hook that sets Handled keeps the
// event from the object and from the hooks that joined earlier, while the after-hooks still run.
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QEvent;
class TCtlHook;

class TKWHookComponent : public QObject
{
    Q_OBJECT
public:
    using TKWHookEvent = std::function<void(TKWHookComponent *Sender, QEvent *Message, bool &Handled)>;

    explicit TKWHookComponent(QObject *AOwner = nullptr);
    ~TKWHookComponent() override;

    QObject *Control() const { return FControl; }
    // Detaches from the old object; a new object is hooked when the component was active.
    void SetControl(QObject *Value);
    bool Active() const { return FActive; }
    void SetActive(bool Value);

    TKWHookEvent OnBeforeProcess;
    TKWHookEvent OnAfterProcess;

protected:
    virtual void DoBeforeProcess(QEvent *Message, bool &Handled);
    virtual void DoAfterProcess(QEvent *Message, bool &Handled);
    virtual void DoActivate() {}
    virtual void DoDeactivate() {}

private:
    friend class TCtlHook;
    void ControlDestroyed();

    bool FActive = false;
    QPointer<QObject> FControl;
    QMetaObject::Connection FDestroyedConnection;
};

// The chain of hook components of one object.
class TCtlHook : public QObject
{
    Q_OBJECT
public:
    explicit TCtlHook(QObject *control);
    ~TCtlHook() override;

    QObject *Control() const { return FControl; }
    const std::vector<TKWHookComponent *> &Hooks() const { return FHooks; }
    bool Installed() const { return FInstalled; }
    void AddHook(TKWHookComponent *hook);
    void RemoveHook(TKWHookComponent *hook);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::vector<TKWHookComponent *> FHooks;
    QPointer<QObject> FControl;
    bool FInstalled = false;
    bool FDestroying = false;
};

// All chains of the process, one per hooked object.
class TKWHookList
{
public:
    static TKWHookList &Instance();
    TCtlHook *FindCtlHook(const QObject *control) const;
    TCtlHook *FindOrAdd(QObject *control);
    int Count() const { return int(FCtlHooks.size()); }

private:
    void Remove(const QObject *control);
    std::vector<std::unique_ptr<TCtlHook>> FCtlHooks;
};

TCtlHook *FindCtlHook(const QObject *control);
