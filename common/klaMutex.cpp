#include "common/klaMutex.h"
#include "common/klaCoreMsgDX.h"
#include "platform/desktop/InstanceChannel.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QThread>
#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcInstanceChannel, "qmz.instance")

bool bFirstInstance = false;

namespace {
std::unique_ptr<InstanceLock> &instanceMutex()
{
    static std::unique_ptr<InstanceLock> lock;
    return lock;
}

void restore(QWidget *w)
{
    w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    w->show();
    w->raise();
    w->activateWindow();
}
}

void CreateInstanceMutex(const QString &Name)
{
    bFirstInstance = false;
    instanceMutex() = std::make_unique<InstanceLock>(Name);
    bFirstInstance = instanceMutex()->tryAcquire();
}

bool IsFirstInstance()
{
    return bFirstInstance;
}

void ReleaseInstanceMutex()
{
    if (instanceMutex())
        instanceMutex()->release();
    instanceMutex().reset();
}

bool WaitForRunningInstance(const QString &WindowClass, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    forever {
        if (isInstanceListening(WindowClass))
            return true;
        if (instanceMutex() && instanceMutex()->tryAcquire()) {
            bFirstInstance = true;
            return false;
        }
        if (waited.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(100);
    }
}

void ActivateRunningInstance(const QString &WindowClass, const QStringList &args)
{
    SendCommandLineCopyData(WindowClass, args.value(1));
}

void SendCommandLineCopyData(const QString &WindowClass, const QString &text)
{
    sendInstanceMessage(WindowClass, InstanceProtocol::FirstParameter, text);
}

bool RequestRunningInstanceExit(const QString &WindowClass)
{
    return sendInstanceMessage(WindowClass, InstanceProtocol::Exit, QString());
}

TInstanceReceiver::TInstanceReceiver(QWidget *mainWindow, const QString &WindowClass)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_server(new InstanceServer(this))
{
    connect(m_server, &InstanceServer::messageReceived, this,
            [this](InstanceProtocol::Kind kind, const QString &text) { onMessage(kind, text); });
    m_listening = m_server->listen(WindowClass);
}

TInstanceReceiver::~TInstanceReceiver() = default;

void TInstanceReceiver::onMessage(int kind, const QString &text)
{
    // Every message as it arrives, also one that goes no further.
    qCDebug(lcInstanceChannel) << "received:" << text.size() << "characters:" << text.left(200);
    // What the window's state means is decided on arrival; what the message does runs later, from
    // the event loop. The socket's handler then never holds a box or a nested loop, and whatever
    // the message starts (an open, the exit) may close or delete the socket safely.
    const auto later = [this](auto emitter) { QMetaObject::invokeMethod(this, emitter, Qt::QueuedConnection); };
    switch (kind) {
    case InstanceProtocol::FirstParameter: {
        m_passedFirst.reset();
        if (m_mainWindow && m_mainWindow->isMinimized()) {
            restore(m_mainWindow);
            return;
        }
        QWidget *popup = QApplication::activeModalWidget();
        if (popup && popup != m_mainWindow && popup->isVisible()) {
            restore(popup);   // an open dialog gets the text and has no use for it
            return;
        }
        if (MessageBoxShowing())
            return;           // so does a message box that is up
        m_passedFirst = text;
        later([this, text] { emit copyDataReceived(text); });
        return;
    }
    case InstanceProtocol::AllParameters: {
        // A second start sends its path twice; when the first already went on, the same text
        // again would open (or fail to open) the file a second time.
        const std::optional<QString> first = std::exchange(m_passedFirst, std::nullopt);
        if (first && *first == text)
            return;
        later([this, text] { emit copyDataReceived(text); });
        return;
    }
    case InstanceProtocol::Exit:
        later([this] { emit closeRequested(); });
        return;
    }
}
