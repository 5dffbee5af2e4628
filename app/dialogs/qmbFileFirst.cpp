/*
 * Runs the welcome dialog and turns the user's choice into a result code, a path and a flag.
 * Execute makes the form, whose constructor loads the stored choices into the model and binds the
 * controls to it, then shows the window only if the startup box is checked. Listed keys reach
 * onKey, which clicks the matching button, so keyboard and mouse end in the same handlers. The OK
 * and Cancel handlers leave their verdict in m_confirmed; Execute reads it and the controls after
 * the modal loop, and must do so before it deletes the form.
 */
#include "app/dialogs/qmbFileFirst.h"
#include "platform/widgets/AccessibleName.h"
#include "platform/widgets/FixedDialog.h"

#include "common/ProductFolders.h"
#include "platform/widgets/RecentEntriesEdit.h"
#include "common/klaCoreMsgDX.h"
#include "common/klaHelpTopic.h"
#include "common/klaUtils.h"
#include "common/klaVer.h"
#include "app/dialogs/qmbFormBinding.h"
#include "app/dialogs/qmbWelcomeModel.h"
#include "common/zyembedhelp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

// Set by Execute; the QPointer goes null by itself when the form is deleted, so it does not dangle
// between runs.
QPointer<TqmsFileFirst> qmsFileFirst;

// The order matters: the controls are created first, then the model is loaded and bound to them,
// and the path's textChanged handler is connected last. Connected any earlier, the stored path
// going into the box could select "Open" over the stored choice.
TqmsFileFirst::TqmsFileFirst(QWidget *parent)
    : TPathBoxDialog(QStringLiteral("Ctrl+O to Open"), parent), m_model(new TWelcomeModel(this))
{
    setObjectName(QStringLiteral("qmsFileFirst"));
    setWindowTitle(QStringLiteral("Welcome"));
    SetFixedDialogSize(this, QSize(434, 347));

    rbNew = new QRadioButton(QStringLiteral("Create &New Database"), this);
    rbNew->setObjectName(QStringLiteral("rbNew"));
    SetControlHint(rbNew, QStringLiteral("Create New Database. Select this option to Create New Database"));
    auto *lblNewNote = new QLabel(QStringLiteral("Create New Database and save to new directory"), this);
    lblNewNote->setObjectName(QStringLiteral("lblNewNote"));
    QFont italic = lblNewNote->font();
    italic.setItalic(true);
    lblNewNote->setFont(italic);
    rbOpen = new QRadioButton(QStringLiteral("Open &Existing Database:"), this);
    rbOpen->setObjectName(QStringLiteral("rbOpen"));
    SetControlHint(rbOpen, QStringLiteral("Open an Existing Database"));
    // Creates edtDBPath, which the lines below, the base's drop handling and its hover hint all
    // use. Made between rbOpen and rbView, it also falls between them in the Tab order, which
    // follows creation.
    makePathBox();
    SetSpokenName(edtDBPath->comboBox(), rbOpen->text());
    rbView = new QRadioButton(QStringLiteral("&View Demo Database"), this);
    rbView->setObjectName(QStringLiteral("rbView"));
    SetControlHint(rbView, QStringLiteral("Select this Option to View Demo Database"));
    cbCheck = new QCheckBox(QStringLiteral("Force New Demo Database"), this);
    cbCheck->setObjectName(QStringLiteral("cbCheck"));
    cbShowOnStartup = new QCheckBox(QStringLiteral("Show on startup"), this);
    cbShowOnStartup->setObjectName(QStringLiteral("cbShowOnStartup"));
    for (QCheckBox *c : {cbCheck, cbShowOnStartup})
        SetControlHint(c, QStringLiteral("Force Override and Create New Database"));
    // The shared hint tells of the demo box; a reader hears what this one does.
    cbShowOnStartup->setAccessibleDescription(QStringLiteral("Show this window when the program starts"));

    btnWhatsThis = WhatsThisButton(this);
    btnHelp = HelpButton(this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // The key preview below takes Enter before QDialog sees it, so the key clicks OK through
    // onKey, on its release.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {btnOK, btnCancel})
        b->setMinimumWidth(88);

    qvFormHelp = new TqvFormHelp(this);
    qvFormHelp->setObjectName(QStringLiteral("qvFormHelp"));
    QFont helpFont(QStringLiteral("Segoe UI"));
    helpFont.setPixelSize(16);
    qvFormHelp->setFont(helpFont);

    // Layout, top to bottom; the dependent boxes are indented under their radio buttons.
    auto *content = new QVBoxLayout;
    content->setContentsMargins(16, 16, 16, 8);
    content->setSpacing(6);
    // Puts a widget in a row of its own with a 24 pixel left margin; content takes ownership of
    // the row.
    auto indented = [content](QWidget *w) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(24, 0, 0, 0);
        row->addWidget(w);
        content->addLayout(row);
    };
    content->addWidget(rbNew);
    indented(lblNewNote);
    content->addSpacing(12);
    content->addWidget(rbOpen);
    indented(edtDBPath);
    content->addSpacing(12);
    content->addWidget(rbView);
    indented(cbCheck);
    // The stretch takes the spare height and so keeps "Show on startup" at the bottom, just above
    // the button bar.
    content->addStretch(1);
    content->addWidget(cbShowOnStartup);

    // This call installs the dialog's own layout with content in it, and returns the still empty
    // row of the bottom bar.
    QHBoxLayout *buttons = layOutWithBottomBar(content);
    buttons->setContentsMargins(10, 8, 12, 8);
    buttons->setSpacing(6);
    buttons->addWidget(btnWhatsThis);
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    // The controls take the model's values.
    m_model->loadfromfile();
    // Bound after the load, so the controls start from the stored values and not from the model's
    // initial ones.
    BindChecked(cbCheck, m_model, &TWelcomeModel::forcenewdemodatabase,
                &TWelcomeModel::setForcenewdemodatabase, &TWelcomeModel::forcenewdemodatabaseChanged);
    BindChecked(cbShowOnStartup, m_model, &TWelcomeModel::cbshowonstartup,
                &TWelcomeModel::setCbshowonstartup, &TWelcomeModel::cbshowonstartupChanged);
    BindChecked(rbNew, m_model, &TWelcomeModel::rbnew, &TWelcomeModel::setRbnew, &TWelcomeModel::rbnewChanged);
    BindChecked(rbOpen, m_model, &TWelcomeModel::rbopen, &TWelcomeModel::setRbopen, &TWelcomeModel::rbopenChanged);
    BindChecked(rbView, m_model, &TWelcomeModel::rbview, &TWelcomeModel::setRbview, &TWelcomeModel::rbviewChanged);
    bindPathBox(m_model);
    m_confirmed = false;
    // A dropped file goes through the base's dropEvent into edtDBPath, and the textChanged
    // connection below then selects "Open".
    setAcceptDrops(true);

    connect(btnOK, &QPushButton::clicked, this, &TqmsFileFirst::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TqmsFileFirst::btnCancelClick);
    connect(btnHelp, &QToolButton::clicked, this, &TqmsFileFirst::btnHelpClick);
    connect(btnWhatsThis, &QToolButton::clicked, this, &TqmsFileFirst::btnWhatsThisClick);
    connect(edtDBPath, &RecentEntriesEdit::buttonClicked, this, &TqmsFileFirst::edtDBPathButtonClick);
    // Any change of the path, typed, dropped, browsed or given on the command line, means "open
    // this one" (after the model's own value is in place).
    connect(edtDBPath, &RecentEntriesEdit::textChanged, this, [this] { rbOpen->setChecked(true); });
    // The form is the preview's parent and deletes it, so no pointer is kept. The combinations
    // must match in full: a plain W or O still reaches the path box as text.
    new TFormKeyPreview(this,
                        {QKeyCombination(Qt::Key_Return), QKeyCombination(Qt::Key_Enter),
                         QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W),
                         QKeyCombination(Qt::ControlModifier, Qt::Key_O), QKeyCombination(Qt::Key_F1)},
                        [this](QKeyCombination key) { onKey(key); });
}

// The model is a child of the dialog, and children are deleted only after this body has run, so it
// can still be used here.
TqmsFileFirst::~TqmsFileFirst()
{
    // Saved after every run, Cancel too.
    m_model->savetofile();
}

// The form is made even when it will not be shown, because the "Show on startup" setting is read
// from its check box. With that box off the caller gets 2, bNew false and its own sOpen back.
int TqmsFileFirst::Execute(QString &sOpen, bool &bNew)
{
    auto *form = new TqmsFileFirst;
    qmsFileFirst = form;
    // A blank path, a missing file or a folder is ignored and leaves the stored path and choice in
    // place. A path that is taken also selects "Open" when it changes the box's text.
    if (!sOpen.trimmed().isEmpty() && QFileInfo(sOpen).isFile())
        form->edtDBPath->setText(sOpen);
    bNew = false;
    int result = ResultOpen;
    if (form->cbShowOnStartup->isChecked()) {
        if (QScreen *screen = form->screen()) {
            QRect r = form->frameGeometry();
            r.moveCenter(screen->availableGeometry().center());
            form->move(r.topLeft());
        }
        form->exec();
        // OK with no radio button checked also yields 0 from chosenResult. After a cancel sOpen
        // keeps the value it came in with.
        if (form->m_confirmed) {
            result = form->chosenResult();
            sOpen = form->edtDBPath->text();
            // Taken whichever action was chosen, so the caller has to look at it together with the
            // result code.
            bNew = form->cbCheck->isChecked();
        } else {
            result = ResultCancel;
        }
    }
    // Runs the destructor, which saves the model, also when the dialog was not shown.
    delete form;
    return result;
}

void TqmsFileFirst::showEvent(QShowEvent *event)
{
    TPathBoxDialog::showEvent(event);
    // The dialog opens on the chosen action, its focus mark drawn as after Tab: the user sees
    // where the keys go before pressing one.
    for (QRadioButton *chosen : {rbNew, rbOpen, rbView}) {
        // With no button checked, the focus stays where Qt puts it.
        if (chosen->isChecked()) {
            setAttribute(Qt::WA_KeyboardFocusChange);
            chosen->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

// The three buttons share a parent and are auto-exclusive, so at most one is checked and the order
// of the tests does not matter.
int TqmsFileFirst::chosenResult() const
{
    if (rbNew->isChecked())
        return ResultNew;
    if (rbOpen->isChecked())
        return ResultOpen;
    if (rbView->isChecked())
        return ResultView;
    return ResultCancel;
}

// Looking at the key alone is enough: the preview passes on only the listed combinations, so W and
// O arrive here with Ctrl. A key added to that list needs a case here too.
void TqmsFileFirst::onKey(QKeyCombination key)
{
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: btnOK->click(); break;
    case Qt::Key_Escape:
    case Qt::Key_W: btnCancel->click(); break;
    case Qt::Key_O: edtDBPath->button()->click(); break;
    case Qt::Key_F1: btnHelp->click(); break;
    default: break;
    }
}

void TqmsFileFirst::btnOKClick()
{
    // Only "Open" needs a file; "New" and "View" pass whatever the path box holds. On a refusal
    // the dialog stays open, with the focus in the box to correct the path.
    if (rbOpen->isChecked() && !QFileInfo(edtDBPath->text()).isFile()) {
        TaskInfoBox(QString(), QStringLiteral("Please enter Valid Filename"), QString());
        edtDBPath->setFocus();
        return;
    }
    m_confirmed = true;
    accept();
}

void TqmsFileFirst::btnCancelClick()
{
    m_confirmed = false;
    // The base's reject is named outright because this class's own reject calls btnCancelClick; a
    // plain reject() here would recurse without end.
    QDialog::reject();
}

void TqmsFileFirst::reject()
{
    btnCancelClick();
}

void TqmsFileFirst::btnHelpClick()
{
    FlushQueuedKeys();
    ShowHelpTopic(QStringLiteral("QuickStart"));
    FlushQueuedKeys();
}

void TqmsFileFirst::btnWhatsThisClick()
{
    qvFormHelp->InvokeHelpPointer();
}

void TqmsFileFirst::edtDBPathButtonClick()
{
    FlushQueuedKeys();
    // The box's folder, else the data-files folder (never the working directory).
    QFileDialog dialog(this, QString(), FileDialogFolder(edtDBPath->text().trimmed(), QString()));
    dialog.setObjectName(QStringLiteral("dlgOpenFile"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Quillmark Database (*.qmz)"));
    dialog.setDefaultSuffix(QStringLiteral("qmz"));
    // Cancelling the browse dialog leaves both the path and the chosen action as they were.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        acceptChosenFile(dialog.selectedFiles().constFirst());
    FlushQueuedKeys();
}

void TqmsFileFirst::acceptChosenFile(const QString &fileName)
{
    // Adds the path to the drop-down list only when MruAddEditText says so; the box's text is set
    // either way.
    if (MruAddEditText(edtDBPath->comboBox()))
        edtDBPath->comboBox()->addItem(fileName);
    edtDBPath->setText(fileName);
    // Set here directly, so picking the path that is already in the box selects "Open" too,
    // without relying on a textChanged signal.
    rbOpen->setChecked(true);
}
