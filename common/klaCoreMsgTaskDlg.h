#pragma once
// The message boxes as task dialogs: each request becomes one run of the task-dialog component.

#include "common/taskdialog/KW.Dialogs.h"
#include "common/klaCoreMsgDX.h"

class TaskDialogMessageBoxPresenter : public MessageBoxPresenter
{
public:
    int present(const MessageBoxRequest &request) override;
};

// The common buttons a button set shows: only Yes, No, OK and Cancel are honoured.
TTaskDialogCommonButtons MsgDlgCommonButtons(TMsgDlgButtons buttons);
// The default button a default result names (its low byte); OK for anything without a button.
TTaskDialogCommonButton MsgDlgDefaultButton(int defaultResult);
// The main icon of a message kind; information for anything else.
TKWTaskDialogIcon MsgDlgMainIcon(TMsgDlgType dlgType);

// Result of the extra button that copies the box's texts.
constexpr int MsgDlgCopyResult = 100;
