#pragma once
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class InstanceServer;

// One running instance per user. The first process to take the named lock is the first instance
// for its whole run; a later start hands its command line to the running main window, which is
// found by its class name (the name it listens under).

extern bool bFirstInstance;

void CreateInstanceMutex(const QString &Name);
bool IsFirstInstance();
// Gives the lock up at the end of the run.
void ReleaseInstanceMutex();

// A start that did not get the lock: the running instance may still be starting, or may have ended
// meanwhile. Waits up to timeoutMs until an instance listens under WindowClass (true), or until the
// lock is free: then this process takes it and is the first instance after all (IsFirstInstance()
// turns true and false comes back).
bool WaitForRunningInstance(const QString &WindowClass, int timeoutMs = 10000);

// Message 1: the first parameter, to the running main window unless it is minimised (then it is
// only restored). A dialog open in the running instance takes the message and ignores it.
void ActivateRunningInstance(const QString &WindowClass,
                             const QStringList &args = QCoreApplication::arguments());
void SendCommandLineCopyData(const QString &WindowClass, const QString &text);
// Asks the running instance to end (its main window then closes for good).
bool RequestRunningInstanceExit(const QString &WindowClass);

// The running main window's end of the protocol. It decides what the window's state means for
// message 1 when the message arrives, then reports texts and exit requests for the window's own
// handlers from the event loop, once the socket's handler has returned.
class TInstanceReceiver : public QObject
{
    Q_OBJECT
public:
    TInstanceReceiver(QWidget *mainWindow, const QString &WindowClass);
    ~TInstanceReceiver() override;
    bool isListening() const { return m_listening; }

signals:
    void copyDataReceived(const QString &text);
    void closeRequested();

private:
    void onMessage(int kind, const QString &text);

    QPointer<QWidget> m_mainWindow;
    InstanceServer *m_server;
    // The text of the last message 1 passed on, until message 2 of the same start arrives.
    std::optional<QString> m_passedFirst;
    bool m_listening = false;
};
