/*
 * Installs itself as message box presenter and its own data messages beside it, then answers each
 * request from the queue or as Enter would.
 */
#include "tests/support/ScriptedMessageBox.h"

ScriptedMessageBoxPresenter::ScriptedMessageBoxPresenter()
{
    m_previous = setMessageBoxPresenter(this);
    m_previousData = setDataMessages(&m_dataBoxes);
}

ScriptedMessageBoxPresenter::~ScriptedMessageBoxPresenter()
{
    setDataMessages(m_previousData);
    setMessageBoxPresenter(m_previous);
}

namespace {
int enterAnswer(const MessageBoxRequest &r)
{
    if (r.kind != MessageBoxRequest::Message)
        return mrOk;
    const int def = r.defaultResult;
    const TMsgDlgButtons needed = def == mrOk ? mbOK : def == mrCancel ? mbCancel
                                : def == mrYes ? mbYes : def == mrNo ? mbNo : 0u;
    // A default of mrYes on a box with only mbOK gives mrCancel; so does a default outside the
    // four known ones, as needed is then 0.
    return (needed & r.buttons) ? def : int(mrCancel);
}
}

int ScriptedMessageBoxPresenter::present(const MessageBoxRequest &request)
{
    m_requests.append(request);
    // The hook runs after recording and before the queue is read, so it can still queue this box's
    // answer.
    if (m_whileShowing)
        m_whileShowing(request);
    return m_answers.isEmpty() ? enterAnswer(request) : m_answers.dequeue();
}
