/*
 * Turns the program's message box calls into a request and runs it through a replaceable
 * presenter. The three entry functions differ only in how they fill the request; run() then
 * converts line breaks, shows the box and repeats it after each copy to the clipboard.
 * Function-local statics hold the presenter, the count of open boxes and the closing flag, all
 * without locking. Once the closing flag is set, run() answers without calling the presenter.
 */
#include "common/klaCoreMsgDX.h"
#include "common/klaVer.h"
#include "common/klaCoreMsgTaskDlg.h"
#include <QClipboard>
#include <QGuiApplication>

namespace {
// Has to equal MsgDlgCopyResult, which the task dialog gives its copy button; otherwise run()
// would return the copy as the user's answer.
constexpr int kCopyResult = 100;

// Returns a reference to the pointer itself, so setMessageBoxPresenter can assign through it.
MessageBoxPresenter *&installedPresenter()
{
    static MessageBoxPresenter *p = nullptr;
    return p;
}

MessageBoxPresenter &presenter()
{
    MessageBoxPresenter *p = installedPresenter();
    static TaskDialogMessageBoxPresenter taskDialog;
    return p ? *p : taskDialog;
}

// The match is case-sensitive: "<br>" becomes CR LF, while "<BR>" stays as it is.
QString breaks(const QString &s)
{
    QString r = s;
    return r.replace(QLatin1String("<br>"), QLatin1String("\r\n"), Qt::CaseSensitive);
}

// Only the low byte names the default; values without a button of their own leave OK.
int defaultFromResult(int defaultResult)
{
    // For example 0x106 is cut to 6, which is mrYes.
    const int v = defaultResult & 0xFF;
    switch (v) {
    case mrCancel: case mrRetry: case mrYes: case mrNo: case mrClose:
        return v;
    default:
        return mrOk;
    }
}

int &showingDepth()
{
    static int depth = 0;
    return depth;
}

bool &closingDown()
{
    static bool closing = false;
    return closing;
}

// What Esc gives: Cancel where the box has it (or shows only OK), otherwise No.
int escapeAnswer(const MessageBoxRequest &r)
{
    // Yes and No without Cancel gives mrNo; Yes, No and Cancel gives mrCancel. Info and Confirm
    // boxes give mrCancel whatever their buttons.
    if (r.kind == MessageBoxRequest::Message && !(r.buttons & mbCancel) && (r.buttons & mbNo))
        return mrNo;
    return mrCancel;
}

// Shows the box until a button other than "Copy to Clipboard" closes it.
int run(MessageBoxRequest request)
{
    request.title = breaks(request.title);
    request.text = breaks(request.text);
    request.footer = breaks(request.footer);
    for (;;) {
        // Tested on each turn, so a shutdown that began while a box was up also stops it from
        // being shown again after a copy.
        if (closingDown())
            return escapeAnswer(request);
        request.caption = ApplicationTitle();
        // The guard object lowers the count when the lambda ends, even by an exception. A count
        // rather than a flag keeps MessageBoxShowing() true when a nested box closes before the
        // outer one.
        const int result = [&] {
            struct Showing {
                Showing() { ++showingDepth(); }
                ~Showing() { --showingDepth(); }
            } showing;
            return presenter().present(request);
        }();
        if (result != kCopyResult)
            return result;
        if (QClipboard *clip = QGuiApplication::clipboard())
            clip->setText(request.title + QLatin1Char('\n') + request.text + QLatin1Char('\n')
                          + request.footer);
    }
}
}

bool MessageBoxShowing()
{
    return showingDepth() > 0;
}

void SetMessageBoxesClosing(bool closing)
{
    closingDown() = closing;
}

bool MessageBoxesClosing()
{
    return closingDown();
}

// The returned value can be passed back later to restore the earlier state, including nullptr for
// the built-in presenter.
MessageBoxPresenter *setMessageBoxPresenter(MessageBoxPresenter *p)
{
    MessageBoxPresenter *previous = installedPresenter();
    installedPresenter() = p;
    return previous;
}

void TaskInfoBox(const QString &title, const QString &text, const QString &footer, int)
{
    MessageBoxRequest r;
    r.kind = MessageBoxRequest::Info;
    r.title = title;
    r.text = text;
    r.footer = footer;
    r.dlgType = mtInformation;
    r.buttons = mbOK;
    r.defaultResult = mrOk;
    run(r);
}

int TaskMessageDlg(const QString &title, const QString &text, TMsgDlgType dlgType,
                   TMsgDlgButtons buttons, int, int defaultResult, int)
{
    MessageBoxRequest r;
    r.kind = MessageBoxRequest::Message;
    r.title = title;
    r.text = text;
    r.dlgType = dlgType == mtCustom ? mtInformation : dlgType;
    // Other bits, such as mbRetry or mbHelp, are dropped here before any presenter sees them.
    r.buttons = buttons & (mbYes | mbNo | mbOK | mbCancel);
    r.defaultResult = defaultFromResult(defaultResult);
    return run(r);
}

int TaskConfirmBox(const QString &title, const QString &text, const QString &footer)
{
    MessageBoxRequest r;
    r.kind = MessageBoxRequest::Confirm;
    r.title = title;
    r.text = text;
    r.footer = footer;
    r.dlgType = mtInformation;
    r.buttons = mbOK | mbCancel;
    r.defaultResult = mrOk;
    return run(r);
}

// Working character by character keeps the added entities from being escaped again. A literal
// "<br>" becomes "&lt;br&gt;", which breaks() no longer matches, so it appears as text.
QString EscapeMessageText(const QString &text)
{
    QString r;
    r.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        // The box breaks lines at CR LF and CR only; a lone LF (exception texts) would run lines together.
        case '\n':
            // An LF after CR is kept alone because the CR is already in the result: "a\r\nb" is
            // unchanged, "a\nb" becomes "a\r\nb".
            r += (i > 0 && text.at(i - 1) == QLatin1Char('\r')) ? QStringLiteral("\n") : QStringLiteral("\r\n");
            break;
        case '&': r += QLatin1String("&amp;"); break;
        case '<': r += QLatin1String("&lt;"); break;
        case '>': r += QLatin1String("&gt;"); break;
        default: r += c;
        }
    }
    return r;
}
