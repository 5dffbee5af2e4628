#include "app/qmbMessageQueue.h"

#include "common/klaCoreMsgDX.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

TMessageQueue::TMessageQueue(QObject *parent) : QObject(parent)
{
    // Modal windows end in their own loops without telling anyone: look again shortly.
    m_retry.setInterval(50);
    connect(&m_retry, &QTimer::timeout, this, &TMessageQueue::flush);
}

TMessageQueue::Busy::~Busy()
{
    if (--m_queue.m_busy == 0 && (!m_queue.m_queue.isEmpty() || m_queue.m_exit))
        m_queue.m_retry.start();   // run them from the event loop, not from inside the caller
}

bool TMessageQueue::isIdle() const
{
    return m_busy == 0 && !MessageBoxShowing() && !QApplication::activeModalWidget();
}

void TMessageQueue::post(std::function<void()> handler)
{
    if (m_exit || m_ending)
        return;
    if (m_queue.isEmpty() && isIdle()) {
        handler();
        return;
    }
    m_queue.append(std::move(handler));
    m_retry.start();
}

void TMessageQueue::postExit(std::function<void()> exitHandler)
{
    m_queue.clear();
    if (m_ending)
        return;
    if (!m_exit && isIdle()) {
        m_ending = true;
        exitHandler();
        return;
    }
    m_exit = std::move(exitHandler);
    SetMessageBoxesClosing(true);
    closeModalWindows();
    m_retry.start();
}

void TMessageQueue::flush()
{
    if (!isIdle()) {
        // A window that opened on the way out is closed as well.
        if (m_exit)
            closeModalWindows();
        return;
    }
    m_retry.stop();
    if (m_exit) {
        const auto exitHandler = std::exchange(m_exit, {});
        m_ending = true;
        exitHandler();
        return;
    }
    while (!m_queue.isEmpty() && isIdle() && !m_exit) {
        const auto handler = m_queue.takeFirst();
        handler();
    }
    if (!m_queue.isEmpty() || m_exit)
        m_retry.start();
}

void TMessageQueue::closeModalWindows()
{
    // Innermost first: an outer dialog only returns once the inner one has.
    while (QWidget *modal = QApplication::activeModalWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            break;   // it refused; the next round tries again
    }
}
