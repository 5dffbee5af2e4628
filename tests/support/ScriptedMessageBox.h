#pragma once
#include "app/qmbDataMessages.h"
#include "common/klaCoreMsgDX.h"
#include <QList>
#include <QQueue>
#include <functional>

// Answers message boxes from a queue and records every request, so no test ever blocks on a box.
// Installed for its lifetime, with the data layer's messages shown as boxes, as the program does.
// With nothing queued it answers as Enter would: the default button when that button is shown,
// otherwise 2 (as Esc).
class ScriptedMessageBoxPresenter : public MessageBoxPresenter
{
public:
    ScriptedMessageBoxPresenter();
    ~ScriptedMessageBoxPresenter() override;

    void queueAnswer(int modalResult) { m_answers.enqueue(modalResult); }
    const QList<MessageBoxRequest> &requests() const { return m_requests; }
    int count() const { return int(m_requests.size()); }
    const MessageBoxRequest &last() const { return m_requests.constLast(); }
    void clear() { m_requests.clear(); m_answers.clear(); }
    // Runs while each box is "up", before it is answered: a test spins an event loop here to
    // play the box's own modal loop.
    void setWhileShowing(std::function<void(const MessageBoxRequest &)> hook) { m_whileShowing = std::move(hook); }

    int present(const MessageBoxRequest &request) override;

private:
    QList<MessageBoxRequest> m_requests;
    QQueue<int> m_answers;
    MessageBoxPresenter *m_previous = nullptr;
    TBoxDataMessages m_dataBoxes;
    QmDataMessages *m_previousData = nullptr;
    std::function<void(const MessageBoxRequest &)> m_whileShowing;
};
