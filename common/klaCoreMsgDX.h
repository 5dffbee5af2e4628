#pragma once
#include <QString>

// The three message boxes every part of the program asks the user through.
// Results are modal results: 1 OK, 2 Cancel, 6 Yes, 7 No.

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0, mbNo = 1u << 1, mbOK = 1u << 2, mbCancel = 1u << 3, mbAbort = 1u << 4,
    mbRetry = 1u << 5, mbIgnore = 1u << 6, mbAll = 1u << 7, mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9, mbHelp = 1u << 10, mbClose = 1u << 11
};
using TMsgDlgButtons = unsigned;

enum TModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
    mrNo = 7, mrClose = 8, mrHelp = 9, mrTryAgain = 10, mrContinue = 11, mrAll = 12,
    mrNoToAll = 13, mrYesToAll = 14
};

void TaskInfoBox(const QString &title, const QString &text, const QString &footer, int reserved = 0);
int TaskMessageDlg(const QString &title, const QString &text, TMsgDlgType dlgType,
                   TMsgDlgButtons buttons, int helpCtx, int defaultResult, int reserved = 0);
int TaskConfirmBox(const QString &title, const QString &text, const QString &footer);

// One box as the caller asked for it, after "<br>" became CR LF.
struct MessageBoxRequest
{
    enum Kind { Info, Message, Confirm };
    Kind kind = Info;
    QString caption;
    QString title;
    QString text;
    QString footer;
    TMsgDlgType dlgType = mtInformation;
    TMsgDlgButtons buttons = mbOK;   // only Yes, No, OK and Cancel are ever shown
    int defaultResult = mrOk;
};

// Shows one box and returns the pressed button's modal result (100 for the copy button).
// The program installs the real dialog; tests install a scripted answerer.
class MessageBoxPresenter
{
public:
    virtual ~MessageBoxPresenter() = default;
    virtual int present(const MessageBoxRequest &request) = 0;
};

// Replaces the presenter; returns the previous one (not owned). nullptr restores the built-in one.
MessageBoxPresenter *setMessageBoxPresenter(MessageBoxPresenter *presenter);

// True while a box is up (its own event loop runs under the caller).
bool MessageBoxShowing();
// The program is ending: from now on every box answers at once as Esc would, without being shown,
// so the shutdown never waits for a click. Boxes already up are closed by their owners.
void SetMessageBoxesClosing(bool closing);
bool MessageBoxesClosing();

// Escapes outside text (a path, a name) so the box shows it as written; a lone LF becomes CR LF,
// a line break of the box.
QString EscapeMessageText(const QString &text);
