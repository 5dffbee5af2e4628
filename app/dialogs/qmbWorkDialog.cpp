/*
 * Holds the boxes, buttons and actions that the project and task dialogs share, steered by a form
 * description with their texts and progress rule. The constructor creates and connects the
 * widgets; derived classes arrange them with optionsBox and layOutWork, and begin with startEdit.
 * OK checks the name, then the derived checks, then calls the derived store, which can use
 * storeWith and the shared values. Copy and Paste use the same name prefix, with hooks for further
 * lines.
 */
#include "app/dialogs/qmbWorkDialog.h"
#include "platform/widgets/MemoEdit.h"
#include "app/data/QmProjectStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

// Numbers are handled alike under both rules: "150" becomes "100", "-5" becomes "0" and "42"
// stays. The rule matters only for text that is no number: an empty text becomes "0" under
// OtherTextIsZero and stays empty otherwise.
QString ProgressShown(const QString &text, TProgressRule rule)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        return rule == TProgressRule::OtherTextIsZero ? QStringLiteral("0") : text;
    if (value > 100)
        return QStringLiteral("100");
    if (value < 0)
        return QStringLiteral("0");
    return text;
}

TqmsWorkDialog::TqmsWorkDialog(const TRecordContext &context, const TWorkForm &form, QWidget *parent)
    : TqmsRecordDialog(context, QStringLiteral("QuickStart"), parent), m_form(form)
{
    setObjectName(QLatin1String(form.objectName));
    setClientSize(form.clientSize);

    edtName = Named(new QLineEdit, "edtName", form.nameHint);
    edtProgress = Named(new QLineEdit, "edtProgress", form.progressHint);
    cbHide = Named(new QCheckBox(QStringLiteral("Hide")), "cbHide", form.hideHint);
    cbPayable = Named(new QCheckBox(QStringLiteral("Payable")), "cbPayable", form.payableHint);
    cbPaidup = Named(new QCheckBox(QStringLiteral("Paid")), "cbPaidup", form.paidHint);
    cbTrackOnly = Named(new QCheckBox(QStringLiteral("Track Only")), "cbTrackOnly");
    // Hidden from the start, and not among the values commonValues collects.
    cbTrackOnly->hide();
    btnDate = Named(new QPushButton(QStringLiteral("Insert Date")), "btnDate", QStringLiteral("Insert Date/Time"));
    memDesc = Named(new MemoEdit, "memDesc", form.descriptionHint);
    btnCopy = Named(new QPushButton(QStringLiteral("Copy")), "btnCopy", QStringLiteral("Copy to Clipboard"));
    btnPaste = Named(new QPushButton(QStringLiteral("Paste from Clipboard")), "btnPaste", form.pasteHint);
    btnOK = Named(new QPushButton(QStringLiteral("OK")), "btnOK",
                  QStringLiteral("Accept Changes and Close this Dialog Box"));
    btnCancel = Named(new QPushButton(QStringLiteral("Cancel")), "btnCancel", form.cancelHint);

    capitalise(edtName, false);
    capitalise(edtProgress, false);

    // setText raises textChanged again, so this handler runs a second time. It ends there because
    // "0" and "100" come out of ProgressShown unchanged; the comparison is what stops the
    // recursion.
    connect(edtProgress, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString shown = ProgressShown(text, m_form.progressRule);
        if (shown != text)
            edtProgress->setText(shown);
    });
    connect(btnOK, &QPushButton::clicked, this, &TqmsWorkDialog::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TqmsWorkDialog::btnCancelClick);
    connect(btnCopy, &QPushButton::clicked, this, &TqmsWorkDialog::btnCopyClick);
    connect(btnPaste, &QPushButton::clicked, this, &TqmsWorkDialog::btnPasteClick);
    connect(btnDate, &QPushButton::clicked, this, [this] { insertDateInto(memDesc); });
}

QWidget *TqmsWorkDialog::optionsBox()
{
    return OptionsBox({cbHide, cbPayable, cbPaidup, cbTrackOnly});
}

void TqmsWorkDialog::layOutWork(QWidget *left)
{
    layOutRecord(left, btnDate, memDesc, RecordButtonRow(btnCopy, btnPaste, btnOK, btnCancel));
}

bool TqmsWorkDialog::startEdit(bool isNew, bool payable, bool paid)
{
    // Read-only is decided first, so neither m_editing nor m_inserting is set then. False thus
    // means either read-only or editing an existing record, and a caller cannot tell the two apart
    // by the result.
    if (isReadOnly()) {
        edtName->setReadOnly(true);
        btnOK->setEnabled(false);
        return false;
    }
    if (!isNew) {
        m_editing = true;
        return false;
    }
    m_inserting = true;
    cbHide->setChecked(false);
    cbPayable->setChecked(payable);
    cbPaidup->setChecked(paid);
    edtProgress->setText(QStringLiteral("0"));
    return true;
}

bool TqmsWorkDialog::nameGiven()
{
    if (!edtName->text().trimmed().isEmpty())
        return true;
    refuse(edtName, m_form.nameRequired);
    return false;
}

void TqmsWorkDialog::btnOKClick()
{
    hideBalloon();
    // Each step runs only if the one before it succeeded, so at most one check refuses per click
    // and nothing is stored after a refusal. The dialog ends only when store returns true.
    if (nameGiven() && furtherGiven() && store())
        endEdit(true);
}

bool TqmsWorkDialog::storeWith(const QString &failure, const std::function<void(QmProjectStore &store)> &work)
{
    // The store is created inside the guarded call, so a failure while creating it is handled like
    // one in the work itself. It lives only for this call; work must not keep the reference.
    return storeOrExplain(failure, [&] {
        QmProjectStore store(database(), context().changes);
        work(store);
    });
}

void TqmsWorkDialog::showEvent(QShowEvent *event)
{
    TqmsRecordDialog::showEvent(event);
    // The clipboard is looked at only when the dialog is shown, so text copied while it is open
    // does not make the button appear.
    btnPaste->setVisible(QApplication::clipboard()->text().startsWith(m_form.namePrefix, Qt::CaseInsensitive));
    edtName->setFocus();
}

QString TqmsWorkDialog::clipboardText() const
{
    return RecordClipboardText(m_form.namePrefix, edtName->text(), edtProgress->text(), furtherClipboardLines(),
                               memDesc->toPlainText());
}

void TqmsWorkDialog::btnCopyClick()
{
    copyToClipboard(clipboardText());
}

void TqmsWorkDialog::btnPasteClick()
{
    // Lines that are not common to both records are offered to pasteFurtherLine, the counterpart
    // of furtherClipboardLines; a derived class that adds lines to the copy should override both.
    pasteRecordLines(m_form.namePrefix, edtName, edtProgress, memDesc,
                     [this](const QString &line) { return pasteFurtherLine(line); });
}

TqmsWorkDialog::TWorkValues TqmsWorkDialog::commonValues() const
{
    TWorkValues values{.name = edtName->text(),
                       .progress = std::nullopt,
                       .hide = cbHide->isChecked(),
                       .payable = cbPayable->isChecked(),
                       .paidUp = cbPaidup->isChecked(),
                       .description = memDesc->toPlainText()};
    // A blank box leaves progress without a value, which is distinct from 0: " 40 " gives 40, "
    // " gives none. Other text that is not a number gives 0, as toInt returns on failure.
    if (const QString progress = edtProgress->text().trimmed(); !progress.isEmpty())
        values.progress = progress.toInt();
    return values;
}
