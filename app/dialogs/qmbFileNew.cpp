/*
 * Asks for a path and creates a new data file there by copying the empty template. The path comes
 * in by typing, by a drop or from the save dialog, and is first judged when the Create button is
 * clicked. That handler checks the folder, the template and any file already there, in that order,
 * before it copies; each refusal leaves the dialog open. NewDatabase wraps the modal run and hands
 * back bOK and sResult. The template folder is shared by the whole program and can be redirected
 * with SetTemplateFolder.
 */
#include "app/dialogs/qmbFileNew.h"
#include "platform/widgets/AccessibleName.h"
#include "platform/widgets/FixedDialog.h"

#include "common/ProductFolders.h"
#include "platform/sql/DataFileCopy.h"
#include "platform/widgets/RecentEntriesEdit.h"
#include "platform/sql/SqlConnection.h"
#include "common/klaCoreMsgDX.h"
#include "common/klaHelpTopic.h"
#include "common/klaUtils.h"
#include "app/dialogs/qmbFormBinding.h"
#include "app/dialogs/qmbWelcomeModel.h"
#include "common/zyembedhelp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Holds the folder set by SetTemplateFolder, empty until then. It is returned by reference so that
// the setter can assign to it, and as a local static it is constructed on first use.
QString &templateFolderOverride()
{
    static QString folder;
    return folder;
}

// Centres a dialog on its owner window when that is on the screen, else on the screen.
void centreOnOwner(QWidget *dialog, const QWidget *owner)
{
    QRect area;
    if (owner && owner->isVisible() && !owner->isMinimized())
        area = owner->frameGeometry();
    // The area is still null when there is no owner, or when the owner is hidden or minimized.
    if (area.isNull() && dialog->screen())
        area = dialog->screen()->availableGeometry();
    // For example, a 460 by 284 frame in a 1920 by 1080 area at the origin has its centre moved to
    // 959, 539, which puts its top left corner at 730, 398.
    QRect r = dialog->frameGeometry();
    r.moveCenter(area.center());
    dialog->move(r.topLeft());
}

} // namespace

QString TemplateFolder()
{
    const QString folder = templateFolderOverride().isEmpty() ? QCoreApplication::applicationDirPath()
                                                              : templateFolderOverride();
    // Callers append a file name directly, so the separator has to be there already.
    return AddTrailingBackslash(folder);
}

// Takes effect from the next TemplateFolder call, since the path is worked out anew each time. An
// empty folder goes back to the program's own.
void SetTemplateFolder(const QString &folder)
{
    templateFolderOverride() = folder;
}

// Only builds the path; whether the file exists is checked by btnApplyClick.
QString NewDatabaseTemplate()
{
    return TemplateFolder() + QStringLiteral("qmz.qmd");
}

bool CopyTemplateFile(const QString &templatePath, const QString &target)
{
    // A folder at the target path is turned down before the copy is tried.
    if (QFileInfo(target).isDir())
        return false;
    if (!copyDataFile(templatePath, target))
        return false;
    // The bits are added to those the copy already has, and nothing is taken away: on Unix a copy
    // with mode 0444 ends as 0644. The copy is already in place here, so the result tells whether
    // the permissions could be set.
    return QFile::setPermissions(target, QFile::permissions(target) | QFile::ReadOwner | QFile::WriteOwner
                                             | QFile::ReadUser | QFile::WriteUser);
}

bool SameFilePath(const QString &a, const QString &b)
{
    // Two empty paths do not match. btnApplyClick relies on this, as m_openFile is empty with no
    // file open and m_confirmedPath is empty until the save dialog has picked an existing file.
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    // canonicalFilePath is empty for a missing file, so links are resolved only when both files
    // exist.
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    // With either file missing the comparison is by text: /data/a/../b.qmz matches /data/b.qmz,
    // but a difference in case counts as a different file.
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

// ---------------------------------------------------------------------------------------------

TqmsFileNew::TqmsFileNew(const QString &openFile, QWidget *parent)
    : TPathBoxDialog(QStringLiteral("Ctrl+S to Save"), parent), m_openFile(openFile),
      m_model(new TFileNewModel(this))
{
    setObjectName(QStringLiteral("qmsFileNew"));
    setWindowTitle(QStringLiteral("Create New Database"));
    SetFixedDialogSize(this, QSize(460, 284));

    lblSpecify = new QLabel(QStringLiteral("&Please specify filename to create new Database:"), this);
    lblSpecify->setObjectName(QStringLiteral("lblSpecify"));
    makePathBox();
    SetControlHint(edtDBPath, QStringLiteral("Enter New Database Name"));
    LabelFor(lblSpecify, edtDBPath);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setText(QStringLiteral("1. You must use the Windows file save Dialog to enter a filename. \n\n"
                                   "2. Click the three dot [...] button to open the Save Dialog.\n\n"
                                   "3. Type the Filename into the Save Dialog then click the \"Save Button\"\n\n"
                                   "4. Click on \"Create Database\" button below"));

    btnApply = new QPushButton(QStringLiteral("Create &Database"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    SetControlHint(btnApply, QStringLiteral("Accept Changes and Close this Dialog Box"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    SetControlHint(btnCancel, QStringLiteral("Cancel Changes"));
    for (QPushButton *b : {btnApply, btnCancel}) {
        // Push buttons in a QDialog are auto-default, and this form's key list leaves Enter out.
        // Without this line Enter in the path box could press "Create Database".
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
    }

    auto *content = new QVBoxLayout;
    content->setContentsMargins(12, 12, 12, 4);
    content->setSpacing(6);
    content->addWidget(lblSpecify);
    content->addWidget(edtDBPath);
    content->addSpacing(8);
    content->addWidget(Label1, 1);

    QHBoxLayout *buttons = layOutWithBottomBar(content);
    // buttons->parentWidget() is the bar itself, so the fill applies to the bar and not to the
    // whole dialog.
    buttons->parentWidget()->setAutoFillBackground(true);
    buttons->parentWidget()->setBackgroundRole(QPalette::Window);
    buttons->setContentsMargins(12, 8, 12, 8);
    buttons->addStretch(1);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);

    // The model's last path and list fill the path box.
    setAcceptDrops(true);
    m_model->loadfromfile();
    bindPathBox(m_model);
    bOK = false;

    connect(btnApply, &QPushButton::clicked, this, &TqmsFileNew::btnApplyClick);
    connect(btnCancel, &QPushButton::clicked, this, &TqmsFileNew::btnCancelClick);
    connect(edtDBPath, &RecentEntriesEdit::buttonClicked, this, &TqmsFileNew::edtDBPathButtonClick);
    new TFormKeyPreview(this,
                        {QKeyCombination(Qt::Key_F1), QKeyCombination(Qt::ControlModifier, Qt::Key_W),
                         QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_S)},
                        [this](QKeyCombination key) { onKey(key); });
}

TqmsFileNew::~TqmsFileNew()
{
    // Saved after every run, Cancel too (the base then stops accepting drops).
    m_model->savetofile();
}

// The modifiers were already matched by the preview, so W and S come only with Ctrl. Both ways of
// closing end in btnCancelClick, W through reject and Esc through the button.
void TqmsFileNew::onKey(QKeyCombination key)
{
    if (key.key() == Qt::Key_F1)
        ShowHelpTopic(QStringLiteral("QuickStart"));
    else if (key.key() == Qt::Key_W)
        reject();
    else if (key.key() == Qt::Key_Escape)
        btnCancel->click();
    else if (key.key() == Qt::Key_S)
        // The box's hint promises it, and its "..." button takes no focus: the keyboard's way to
        // the save dialog.
        edtDBPath->button()->click();
}

void TqmsFileNew::edtDBPathButtonClick()
{
    // The box's folder, else the data-files folder (never the working directory).
    QFileDialog dialog(this, QString(), FileDialogFolder(edtDBPath->text().trimmed(), QString()));
    dialog.setObjectName(QStringLiteral("dlgSaveFile"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile allows a name that does not exist yet, and the default suffix completes one typed
    // without an extension: "plans" becomes "plans.qmz".
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Quillmark Database (*.qmz)"));
    dialog.setDefaultSuffix(QStringLiteral("qmz"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        acceptChosenFile(dialog.selectedFiles().constFirst());
    FlushQueuedKeys();
}

// Also records whether the user has agreed to a replacement. An existing file's path goes into
// m_confirmedPath, while a new name clears it, so consent given for an earlier choice does not
// carry over.
void TqmsFileNew::acceptChosenFile(const QString &fileName)
{
    QStringList items = edtDBPath->items();
    const QString current = edtDBPath->text();
    int found = -1;
    for (int i = 0; i < items.size() && found < 0; ++i)
        if (items.at(i).compare(current, Qt::CaseInsensitive) == 0)
            found = i;
    if (found >= 0)
        items.move(found, 0);
    else
        items.append(fileName);
    edtDBPath->setItems(items);
    edtDBPath->setText(fileName);
    // The save dialog asked before choosing an existing file.
    m_confirmedPath = QFileInfo::exists(fileName) ? fileName : QString();
}

// Returns void so that a check can report and leave in one statement, "return refuse(...)". It
// does not close the dialog.
void TqmsFileNew::refuse(const QString &text)
{
    TaskInfoBox(QString(), text, QString());
    edtDBPath->setFocus();
}

void TqmsFileNew::btnApplyClick()
{
    const QString path = edtDBPath->text().trimmed();
    if (path.isEmpty())
        return refuse(QStringLiteral("Please enter Database Filename"));
    const QFileInfo info(path);
    // Folders are not created here: /data/new/plan.qmz needs /data/new to exist. A relative path
    // is resolved against the working directory.
    if (!info.absoluteDir().exists())
        return refuse(QStringLiteral("Please enter valid Directory Name"));
    const QString source = NewDatabaseTemplate();
    // Checked before the question about replacing, so the user is not asked to give up a file when
    // there is nothing to copy.
    if (!QFileInfo(source).isFile())
        return refuse(QStringLiteral("The Database Template \"qmz.qmd\" does not exist. Cannot create database"));
    // A folder at this path skips the whole block; CopyTemplateFile then refuses it and the last
    // message below appears. The in-use test is made only for files recognised as SQLite; a file
    // of another kind goes straight to the question.
    if (info.isFile()) {
        // The file open now, in this program or another, is never replaced.
        if (SameFilePath(path, m_openFile)
            || (SqlConnection::fileKind(path) == SqlConnection::FileKind::SQLite && isDataFileInUse(path)))
            return refuse(QStringLiteral("The Database File ") + EscapeMessageText(path)
                          + QStringLiteral(" is open now and cannot be replaced. Please choose another filename."));
        // A path agreed to in the save dialog is not asked about twice. A typed or dropped one is,
        // and any answer but Yes leaves the file alone.
        if (!SameFilePath(path, m_confirmedPath)
            && TaskMessageDlg(QString(),
                              QStringLiteral("The Database File ") + EscapeMessageText(path)
                                  + QStringLiteral(" already exists. Replace it with a new empty Database?"),
                              mtConfirmation, mbYes | mbNo, 0, mrNo) != mrYes) {
            edtDBPath->setFocus();
            return;
        }
    }
    if (!CopyTemplateFile(source, path))
        return refuse(QStringLiteral("Database Setup Issue: The directory or file ") + EscapeMessageText(path)
                      + QStringLiteral(" is read only or you do not have rights to access this directory."));
    // The trimmed path as entered, not made absolute. It is set before accept() because
    // NewDatabase reads it once the modal loop ends.
    sResult = path;
    bOK = true;
    accept();
}

void TqmsFileNew::btnCancelClick()
{
    bOK = false;
    // Names the base class on purpose: reject() is overridden below to call this method, and the
    // two would otherwise call each other for ever.
    QDialog::reject();
}

void TqmsFileNew::reject()
{
    btnCancelClick();
}

bool NewDatabase(QString &sResult, const QString &openFile, const QWidget *owner)
{
    TqmsFileNew form(openFile);
    centreOnOwner(&form, owner);
    form.exec();
    // Assigned after a cancel too, when it is empty, so the caller's earlier value is lost and the
    // return value decides. The form's destructor saves the model after both results have been
    // taken.
    sResult = form.sResult;
    return form.bOK;
}
