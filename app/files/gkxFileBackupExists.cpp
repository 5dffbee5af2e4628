/*
 * Asks for a suffix when a backup archive's name is already taken, and lets through only
 * characters a file name can hold. ShowBackupExists runs the form modally, btnOKClick tests the
 * text with IsValidBackupSuffix before accepting, and only an accepted form hands its suffix to
 * the caller. Nothing here looks at the disk, so whether the suffixed name is free is not tested.
 */
#include "app/files/gkxFileBackupExists.h"
#include "platform/widgets/AccessibleName.h"
#include "platform/widgets/FixedDialog.h"

#include "app/files/CentreOnScreen.h"
#include "common/klaCoreMsgDX.h"
#include "common/zyembedhelp.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

bool IsValidBackupSuffix(const QString &suffix)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    // One bad character is enough to refuse: "-2" passes, "a:b" stops at the colon. An empty
    // suffix never enters the loop and so counts as valid.
    for (const QChar c : suffix)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || forbidden.contains(c))
            return false;
    return true;
}

TgkjFileBackupExists::TgkjFileBackupExists(const QString &fileName, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("gkjFileBackupExists"));
    setWindowTitle(QStringLiteral("File Already Exists"));
    SetFixedDialogSize(this, QSize(615, 138));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setBackgroundRole(QPalette::Window);
    Memo1->setPlainText(QStringLiteral("The file \"") + fileName + QStringLiteral("\" already exists.\n")
                        + QStringLiteral("Please enter an extension"));
    // Without focus the read-only text drops out of the Tab order and behaves like a label.
    Memo1->setFocusPolicy(Qt::NoFocus);

    auto *lblSuffix = new QLabel(QStringLiteral("Suffix:"), this);
    lblSuffix->setObjectName(QStringLiteral("lblSuffix"));
    edtSuffix = new QLineEdit(this);
    edtSuffix->setObjectName(QStringLiteral("edtSuffix"));
    SetControlHint(edtSuffix, QStringLiteral("Enter a character or number to add to the Filename"));
    LabelFor(lblSuffix, edtSuffix);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    SetControlHint(btnOK, QStringLiteral("Click to Continue"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    SetControlHint(btnCancel, QStringLiteral("Click to stop. Do not Backup."));

    auto *row = new QHBoxLayout;
    row->addWidget(lblSuffix);
    row->addWidget(edtSuffix, 1);
    row->addSpacing(12);
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addLayout(row);

    connect(btnOK, &QPushButton::clicked, this, &TgkjFileBackupExists::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(closeKey, &QShortcut::activated, this, &QDialog::reject);
    edtSuffix->setFocus();
}

QString TgkjFileBackupExists::suffix() const
{
    return edtSuffix->text();
}

void TgkjFileBackupExists::btnOKClick()
{
    // A refused suffix leaves the form open with the typed text in place, so the user can correct
    // it; accept() is reached only with a valid one.
    if (!IsValidBackupSuffix(suffix())) {
        TaskInfoBox(QString(),
                    QStringLiteral("The suffix cannot hold any of these characters: ")
                        + EscapeMessageText(QStringLiteral("/ \\ : * ? \" < > |")),
                    QString());
        edtSuffix->setFocus();
        return;
    }
    accept();
}

bool ShowBackupExists(const QString &FileName, QString &Suffix)
{
    TgkjFileBackupExists form(FileName);
    CentreOnScreen(&form);
    if (form.exec() != QDialog::Accepted)
        return false;
    // Written only after OK, so a cancelled prompt leaves the caller's string as it was.
    Suffix = form.suffix();
    return true;
}
