/*
 * Lets the user pick where a copy or move goes and writes the choice back into the caller's
 * operation list. ChooseCopyTarget() runs the dialog modally; the constructor fills the boxes from
 * the first line of the list, btnOKClick() checks the folder and rewrites the targets in place,
 * and the read-only choice and frmResult are read once the dialog has closed. The list is held by
 * reference, so it must outlive the dialog. Whether the user confirms or cancels, done() writes
 * the file-type history to the settings file.
 */
#include "app/files/dqFileCopyDlg.h"
#include "platform/widgets/AccessibleName.h"

#include "common/ProductFolders.h"
#include "app/files/dqFileOperationList.h"
#include "common/SettingsNotSaved.h"
#include "common/klaCoreMsgDX.h"
#include "common/klaUtils.h"
#include "platform/files/FileNameBytes.h"
#include "platform/desktop/FileTransfer.h"
#include "platform/ini/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace {

const QString mruSection = QStringLiteral("MRU");
const QString typeKey = QStringLiteral("FilesType");
// Longer than X takes between the two halves of a repeat, shorter than a person notices.
constexpr int kEnterUpMs = 60;

// The slash stays on the folder: "/a/b.qmz" gives "/a/". Without a slash lastIndexOf() returns -1,
// left(0) is empty, and folderExists() then refuses the folder.
QString folderPart(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The counterpart of folderPart(): the two results joined give the whole path again. A path that
// ends in a slash gives an empty name, which is why btnOKClick() chops that slash off a source
// folder first.
QString namePart(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The section holds other keys too, so a key counts when it is FilesType followed by digits and
// nothing else; letter case is ignored.
bool isTypeKey(const QString &key)
{
    static const QRegularExpression re(QStringLiteral("^FilesType\\d+$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(key).hasMatch();
}

void pathIssue(const QString &title)
{
    TaskMessageDlg(title, QStringLiteral("The given target path is invalid"), mtConfirmation, mbOK, 0, mrOk);
}

// A folder, or a link to one.
bool folderExists(const QString &folder)
{
    struct stat st;
    return !folder.isEmpty() && ::stat(FileNameBytes::encode(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

QStringList ReadFileTypeList(const QString &iniPath)
{
    const IniFile ini(iniPath);
    QStringList items;
    for (const QString &key : ini.readSection(mruSection))
        if (isTypeKey(key))
            items.append(ini.readString(mruSection, key));
    return items;
}

bool WriteFileTypeList(const QString &iniPath, const QStringList &items, QString *error)
{
    IniFile ini(iniPath);
    // Old numbered keys go first: saving three items over five would otherwise leave FilesType3
    // and FilesType4 behind. Other keys of the section are kept.
    for (const QString &key : ini.readSection(mruSection))
        if (isTypeKey(key))
            ini.deleteKey(mruSection, key);
    for (int i = 0; i < items.size(); ++i)
        ini.writeString(mruSection, typeKey + QString::number(i), items.at(i));
    if (ini.save())
        return true;
    if (error)
        *error = ini.errorString();
    return false;
}

bool ChooseCopyTarget(QStringList &List, int &ReadOnlyMode)
{
    TdmqFileCopyDlg dialog(List);
    dialog.exec();
    ReadOnlyMode = dialog.readOnlyMode();
    return dialog.frmResult;
}

TdmqFileCopyDlg::TdmqFileCopyDlg(QStringList &list, QWidget *parent) : QDialog(parent), slFileList(list)
{
    setObjectName(QStringLiteral("dmqFileCopyDlg"));
    setWindowTitle(QStringLiteral("Copy File"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("Segoe UI"));
    f.setPixelSize(12);
    setFont(f);

    lblCopyTo = new QLabel(QStringLiteral("Copy to:"), this);
    lblCopyTo->setObjectName(QStringLiteral("lblCopyTo"));
    lblCopyTo->setTextFormat(Qt::PlainText);
    // A minimum of 1 lets the layout cut a long path short; otherwise the caption would widen the
    // dialog through minimumSizeHint() below.
    lblCopyTo->setMinimumWidth(1);
    edtCopyTo = new QLineEdit(this);
    edtCopyTo->setObjectName(QStringLiteral("edtCopyTo"));
    btnSelectFolder = new QPushButton(QStringLiteral("..."), this);
    btnSelectFolder->setObjectName(QStringLiteral("btnSelectFolder"));
    btnSelectFolder->setAutoDefault(false);
    btnSelectFolder->setFixedWidth(30);
    edtFilesType = new QComboBox(this);
    edtFilesType->setObjectName(QStringLiteral("edtFilesType"));
    edtFilesType->setEditable(true);
    edtFilesType->setInsertPolicy(QComboBox::NoInsert);
    chbRO = new QCheckBox(QStringLiteral("Remove Read-Only after copying"), this);
    chbRO->setObjectName(QStringLiteral("chbRO"));
    chbRM = new QCheckBox(QStringLiteral("Set Read-Only after copying"), this);
    chbRM->setObjectName(QStringLiteral("chbRM"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    // The caption above the box shows what is copied; the boxes say what they take.
    SetSpokenName(edtCopyTo, QStringLiteral("Copy to"));
    SetSpokenName(btnSelectFolder, QStringLiteral("Select Folder"));
    SetSpokenName(edtFilesType, QStringLiteral("File Types"));
    auto *target = new QHBoxLayout;
    target->addWidget(edtCopyTo);
    target->addWidget(btnSelectFolder);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblCopyTo);
    layout->addLayout(target);
    layout->addWidget(edtFilesType);
    layout->addWidget(chbRO);
    layout->addWidget(chbRM);
    layout->addStretch();
    layout->addLayout(buttons);

    // Ticking one box clears the other, so the two are not on together, though both may be off.
    // The clearing sends toggled(false), which these handlers ignore, so they don't set each other
    // off.
    connect(chbRO, &QCheckBox::toggled, this, [this](bool on) { if (on) chbRM->setChecked(false); });
    connect(chbRM, &QCheckBox::toggled, this, [this](bool on) { if (on) chbRO->setChecked(false); });
    connect(btnOK, &QPushButton::clicked, this, &TdmqFileCopyDlg::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TdmqFileCopyDlg::btnCancelClick);
    connect(btnSelectFolder, &QPushButton::clicked, this, &TdmqFileCopyDlg::btnSelectFolderClick);

    // Has to follow the creation of the controls, since it catches just the children present now.
    // The search is recursive and so reaches the line edit inside the combo box as well.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    m_enterUp.setSingleShot(true);
    m_enterUp.setInterval(kEnterUpMs);
    connect(&m_enterUp, &QTimer::timeout, this, [this] {
        // The wait has passed with no new press. The dialog may have been closed meanwhile, by Esc
        // for instance, and then OK must not run.
        m_enterDown = false;
        if (isVisible())
            btnOK->click();
    });

    showList();
    edtFilesType->addItems(ReadFileTypeList(SettingsIniPath()));
    // addItems() on an empty box selects the first entry. The box is cleared so that OK doesn't
    // treat a stored type as one the user chose.
    edtFilesType->setCurrentIndex(-1);
    edtFilesType->setEditText(QString());
    // A fixed border: the client size, or what the controls need where that is more.
    setFixedSize(QSize(436, 205).expandedTo(minimumSizeHint()));
}

void TdmqFileCopyDlg::showList()
{
    if (slFileList.isEmpty())
        return;
    const FileOperationLine first = ParseOperationLine(slFileList.first());
    QString copyTo = first.target;
    if (slFileList.size() > 1) {
        copyTo += QStringLiteral("*.*");
        lblCopyTo->setText(QStringLiteral("Copy %1 files to:").arg(slFileList.size()));
    } else if (FileTransfer::isDirectory(first.source)) {
        copyTo += QStringLiteral("*.*");
        lblCopyTo->setText(QStringLiteral("Copy directory ") + FileNameBytes::readable(first.source) + QStringLiteral(" to:"));
    } else {
        copyTo += namePart(first.source);
        lblCopyTo->setText(QStringLiteral("Copy ") + FileNameBytes::readable(first.source) + QStringLiteral(" to:"));
    }
    edtCopyTo->setText(copyTo);
    if (first.tag == QLatin1String("FO_MOVE")) {
        setWindowTitle(QStringLiteral("Rename and Copy File"));
        lblCopyTo->setText(QStringLiteral("Rename and Copy File to:"));
    }
}

int TdmqFileCopyDlg::readOnlyMode() const
{
    if (chbRO->isChecked())
        return 0;
    if (chbRM->isChecked())
        return 1;
    return 99;
}

void TdmqFileCopyDlg::btnSelectFolderClick()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QString(), folderPart(edtCopyTo->text()));
    if (!folder.isEmpty())
        applyChosenFolder(folder);
}

void TdmqFileCopyDlg::applyChosenFolder(const QString &folder)
{
    edtCopyTo->setText(AddTrailingBackslash(folder) + namePart(edtCopyTo->text()));
}

void TdmqFileCopyDlg::btnOKClick()
{
    const QString copyTo = edtCopyTo->text();
    QString targetFolder;
    if (slFileList.size() == 1) {
        targetFolder = folderPart(copyTo);
    } else {
        targetFolder = QString(copyTo).remove(QLatin1Char('*'));
        if (targetFolder.endsWith(QLatin1Char('.')))
            targetFolder.chop(1);
    }
    if (!folderExists(targetFolder)) {
        pathIssue(QStringLiteral("Path issue"));
        return;
    }
    // The loop variable is a reference, so each pass changes the caller's list. A file gets the
    // typed text as it stands, pattern included; a folder gets a path of its own that ends in a
    // slash.
    for (QString &text : slFileList) {
        FileOperationLine line = ParseOperationLine(text);
        if (FileTransfer::isDirectory(line.source)) {
            const QString folder = folderPart(copyTo);
            if (!folderExists(folder)) {
                pathIssue(QStringLiteral("Path Issue"));
                return;
            }
            QString name = namePart(copyTo).remove(QLatin1Char('*'));
            if (QString(name).remove(QLatin1Char('.')).isEmpty())
                name = namePart(line.source.endsWith(QLatin1Char('/')) ? line.source.chopped(1) : line.source);
            line.target = AddTrailingBackslash(folder) + name + QLatin1Char('/');
        } else {
            line.target = copyTo;
        }
        text = WriteOperationLine(line);
    }
    const QString type = edtFilesType->currentText();
    if (!type.isEmpty()) {
        // The new entry goes in first, so the search for its older twin starts at 1. This must
        // precede accept(), because done() saves the list as it stands then.
        edtFilesType->insertItem(0, type);
        for (int i = 1; i < edtFilesType->count(); ++i)
            if (edtFilesType->itemText(i) == type) {
                edtFilesType->removeItem(i);
                break;
            }
    }
    frmResult = true;
    accept();
}

void TdmqFileCopyDlg::btnCancelClick()
{
    frmResult = false;
    reject();
}

// Enter acts once it is up: a key still held when the progress dialog and the overwrite question
// come up would repeat into them, cancel the copy or answer the question unseen. X sends a held
// key as release and press pairs that are not always marked as repeats, so a release counts only
// when no press follows it at once. The child that has the focus gets the key first, so the
// dialog watches all of them; the file-type list's open drop-down keeps Enter for its choice.
bool TdmqFileCopyDlg::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (event->type() == QEvent::KeyPress) {
                m_enterUp.stop();
                // A repeat alone doesn't count as a press: Enter held since before the dialog
                // opened must not trigger OK when it is let go.
                if (!key->isAutoRepeat())
                    m_enterDown = true;
            } else if (m_enterDown) {
                m_enterUp.start();
            }
            // Both halves are swallowed, so QDialog's own handling of Enter stays out of it and
            // the key means OK whichever control has the focus.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TdmqFileCopyDlg::done(int result)
{
    // OK, Cancel, Esc and the close button all keep the list.
    if (!m_written) {
        m_written = true;
        QStringList items;
        for (int i = 0; i < edtFilesType->count(); ++i)
            items.append(edtFilesType->itemText(i));
        QString error;
        if (!WriteFileTypeList(SettingsIniPath(), items, &error))
            ReportSettingsNotSaved(SettingsIniPath(), error);
    }
    QDialog::done(result);
}
