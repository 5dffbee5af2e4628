/*
 * Shows a message box request as a task dialog and returns the dialog's result. Three small
 * mappings translate the button set, default button and icon of a Message request; Info and
 * Confirm boxes use fixed buttons and the information icon. A dialog is built for each call, so
 * nothing carries over between boxes.
 */
#include "common/klaCoreMsgTaskDlg.h"

TTaskDialogCommonButtons MsgDlgCommonButtons(TMsgDlgButtons buttons)
{
    TTaskDialogCommonButtons set;
    if (buttons & mbYes)
        set.include(tcbYes);
    if (buttons & mbNo)
        set.include(tcbNo);
    if (buttons & mbOK)
        set.include(tcbOk);
    if (buttons & mbCancel)
        set.include(tcbCancel);
    return set;
}

TTaskDialogCommonButton MsgDlgDefaultButton(int defaultResult)
{
    // The low byte is taken here as well, so the function also accepts a raw result that has not
    // been reduced: 0x107 selects No.
    switch (defaultResult & 0xFF) {
    case mrCancel: return tcbCancel;
    case mrRetry: return tcbRetry;
    case mrYes: return tcbYes;
    case mrNo: return tcbNo;
    case mrClose: return tcbClose;
    default: return tcbOk;
    }
}

TKWTaskDialogIcon MsgDlgMainIcon(TMsgDlgType dlgType)
{
    switch (dlgType) {
    case mtWarning: return tdiWarning;
    case mtError: return tdiError;
    case mtConfirmation: return tdiQuestion;
    default: return tdiInformation;
    }
}

int TaskDialogMessageBoxPresenter::present(const MessageBoxRequest &request)
{
    TKWTaskDialog dialog;
    dialog.setCaption(request.caption);
    dialog.setTitle(request.title);
    dialog.setText(request.text);
    // A Message request has no footer from its caller, so the dialog's footer is left untouched.
    if (request.kind != MessageBoxRequest::Message)
        dialog.setFooterText(request.footer);
    dialog.setMainIcon(tdiInformation);
    switch (request.kind) {
    case MessageBoxRequest::Info:
        dialog.setButtons({tcbOk});
        dialog.setDefaultButton(tcbOk);
        break;
    case MessageBoxRequest::Confirm:
        dialog.setButtons({tcbOk, tcbCancel});
        dialog.setDefaultButton(tcbOk);
        break;
    case MessageBoxRequest::Message:
        dialog.setButtons(MsgDlgCommonButtons(request.buttons));
        dialog.setDefaultButton(MsgDlgDefaultButton(request.defaultResult));
        break;
    }
    TKWTaskDlgButtonItem *copy = dialog.CustomButtons().Add();
    copy->setCaption(QStringLiteral("&Co&py to Clipboard"));
    // This value tells run() to copy the texts and show the box again instead of returning.
    copy->setModalResult(MsgDlgCopyResult);
    if (request.kind == MessageBoxRequest::Message)
        dialog.setMainIcon(MsgDlgMainIcon(request.dlgType));
    dialog.setPlatformMode(tdmAuto);
    // Added to the flags already set, so that Esc can close a box even without a Cancel button.
    dialog.setFlags(dialog.Flags() + tdfAllowDialogCancellation);
    return dialog.Execute();
}
