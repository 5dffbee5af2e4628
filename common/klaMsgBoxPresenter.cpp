/*
 * Builds a modal dialog from one request, runs it and returns the code of the button that ended
 * it. Texts pass through asRichText and textLabel into rich-text labels, and each button closes
 * the dialog with its own result. Closing without a button is mapped to the cancel code, so the
 * caller needs no extra case for it.
 */
#include "klaMsgBoxPresenter.h"
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// The texts are the boxes' small markup; line ends break lines there.
QString asRichText(const QString &s)
{
    QString r = s;
    // The pair goes first: "a\r\nb" must give one <br>. Replacing '\n' first would leave a stray
    // '\r' behind.
    r.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    r.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return r;
}

QLabel *textLabel(const QString &text, const char *name)
{
    // The text is shown as markup, so a caller must already have escaped any '<' or '&' meant
    // literally.
    auto *l = new QLabel(asRichText(text));
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::RichText);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QStyle::StandardPixmap iconOf(TMsgDlgType t)
{
    switch (t) {
    case mtWarning: return QStyle::SP_MessageBoxWarning;
    case mtError: return QStyle::SP_MessageBoxCritical;
    case mtConfirmation: return QStyle::SP_MessageBoxQuestion;
    // Types without a case of their own, plain information included, get the information icon.
    default: return QStyle::SP_MessageBoxInformation;
    }
}
}

MessageBoxPresenter &builtInMessageBoxPresenter()
{
    static PlainMessageBoxPresenter p;
    return p;
}

int PlainMessageBoxPresenter::present(const MessageBoxRequest &request)
{
    QDialog dlg(QApplication::activeWindow());
    dlg.setObjectName(QStringLiteral("MessageBox"));
    dlg.setWindowTitle(request.caption);
    dlg.setResult(mrCancel);

    auto *icon = new QLabel;
    const int size = dlg.style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    icon->setPixmap(dlg.style()->standardIcon(iconOf(request.dlgType)).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    if (!request.title.isEmpty()) {
        QLabel *title = textLabel(request.title, "lblTitle");
        QFont f = title->font();
        f.setPointSizeF(f.pointSizeF() * 1.25);
        f.setBold(true);
        title->setFont(f);
        texts->addWidget(title);
    }
    texts->addWidget(textLabel(request.text, "lblText"));
    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addLayout(texts, 1);

    auto *box = new QDialogButtonBox;
    auto addButton = [&](const QString &caption, int result, QDialogButtonBox::ButtonRole role,
                         const char *name) {
        QPushButton *b = box->addButton(caption, role);
        b->setObjectName(QLatin1String(name));
        // Buttons in a dialog are auto-default, so the focused one would take over Enter; with
        // this off, the requested default keeps it.
        b->setAutoDefault(false);
        if (result == request.defaultResult) {
            b->setDefault(true);
            b->setFocus();
        }
        // The copy button closes the dialog too: the caller gets 100 and nothing is copied here.
        QObject::connect(b, &QPushButton::clicked, &dlg, [&dlg, result] { dlg.done(result); });
    };
    // Fixed order as the task dialog shows them: the copy button, then OK, Yes, No, Cancel.
    addButton(QStringLiteral("&Co&py to Clipboard"), 100, QDialogButtonBox::ActionRole, "btnCopy");
    // The bits are tested one by one, so the request can combine these buttons freely.
    if (request.buttons & mbOK)
        addButton(QStringLiteral("OK"), mrOk, QDialogButtonBox::AcceptRole, "btnOK");
    if (request.buttons & mbYes)
        addButton(QStringLiteral("&Yes"), mrYes, QDialogButtonBox::YesRole, "btnYes");
    if (request.buttons & mbNo)
        addButton(QStringLiteral("&No"), mrNo, QDialogButtonBox::NoRole, "btnNo");
    if (request.buttons & mbCancel)
        addButton(QStringLiteral("Cancel"), mrCancel, QDialogButtonBox::RejectRole, "btnCancel");

    // Installing the layout makes the parentless labels and the button box children of dlg, which
    // deletes them when it goes out of scope.
    auto *layout = new QVBoxLayout(&dlg);
    layout->addLayout(top);
    layout->addWidget(box);
    if (!request.footer.isEmpty())
        layout->addWidget(textLabel(request.footer, "lblFooter"));

    // Esc and the close button reject with 0, which is no button's code; this turns it into
    // mrCancel before exec() returns.
    QObject::connect(&dlg, &QDialog::rejected, &dlg, [&dlg] { dlg.setResult(mrCancel); });
    dlg.exec();
    return dlg.result();
}
