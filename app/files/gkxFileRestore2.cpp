/*
 * Restores data files from a zip archive into a folder, replacing existing files only after a
 * question. A folder picked in the tree re-roots the archive list, and an archive picked there
 * fills the file name that btnRestoreClick works from. That method does its checks and reads the
 * archive's entries while the database is still open, then closes the connection, extracts entry
 * by entry with the help of PrepareReplace and IsQuillmarkDataFile, and reopens the earlier file
 * whether or not the extraction succeeded. The recent lists are read from the settings file in the
 * constructor and written back in the destructor.
 */
#include "app/files/gkxFileRestore2.h"
#include "app/files/QuietIconProvider.h"
#include "platform/widgets/SelectedRowCurrent.h"
#include "platform/widgets/AccessibleName.h"
#include "platform/widgets/FixedDialog.h"

#include "app/data/DataFileCheck.h"
#include "app/data/QmDatabase.h"
#include "common/ProductFolders.h"
#include "app/files/BackupRestoreForm.h"
#include "app/files/CentreOnScreen.h"
#include "app/files/RecentList.h"
#include "app/files/ZipArchive.h"
#include "common/SettingsNotSaved.h"
#include "common/klaCoreMsgDX.h"
#include "common/klaHelpTopic.h"
#include "common/klaUtils.h"
#include "common/zyembedhelp.h"
#include "platform/files/FileNameBytes.h"
#include "platform/files/RegularFile.h"
#include "platform/ini/IniFile.h"
#include "platform/sql/DataFileCopy.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlExec.h"
#include "platform/widgets/PaneCycle.h"
#include "platform/widgets/RecentEntriesEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kFileSection = QStringLiteral("edtFilenameRestore");
const QString kDirSection = QStringLiteral("edtDirRestore");

// Decides by the end of the name alone and ignores case: "Shop.QMZ" counts, "shop.qmz.bak" does
// not.
bool isDataFileName(const QString &name)
{
    return name.endsWith(QStringLiteral(".qmz"), Qt::CaseInsensitive);
}

} // namespace

bool IsQuillmarkDataFile(const QString &path, QString *why)
{
    const QString notOurs = QStringLiteral("It is not a Quillmark data file.");
    // The file kind is tested first, so anything that is not SQLite is turned away before a
    // connection is opened on it.
    if (SqlConnection::fileKind(path) != SqlConnection::FileKind::SQLite) {
        if (why)
            *why = notOurs;
        return false;
    }
    SqlConnection conn;
    if (!conn.open(path, true)) {
        if (why)
            *why = notOurs + QLatin1Char(' ') + conn.lastError().text();
        return false;
    }
    bool ours = false;
    try {
        ours = HasDataTables(conn.database());
    } catch (const SqlError &) {
        // A file that throws while its tables are looked up is answered like one without them, so
        // the error does not reach the caller.
        ours = false;
    }
    conn.close();
    if (!ours && why)
        *why = notOurs;
    return ours;
}

// Deals with the old file and its journal only; the target itself is not removed here. Unlike in
// IsQuillmarkDataFile, why is written without a null test, so callers must pass a valid string.
bool PrepareReplace(const QString &target, QString *why)
{
    // A FIFO or a device under the name is not replaced (and a FIFO would hold any open).
    if (RegularFile::isOtherThanRegular(target)) {
        *why = RegularFile::notRegularText();
        return false;
    }
    const bool dataFile = SqlConnection::fileKind(target) == SqlConnection::FileKind::SQLite;
    if (dataFile && isDataFileInUse(target)) {
        *why = QStringLiteral("Another program is using it.");
        return false;
    }
    // A journal left beside the old file (or without any file) would be rolled back into the new one.
    const QString journal = target + QStringLiteral("-journal");
    if (FileNameBytes::exists(journal)) {
        if (dataFile) {
            // Taking a read lock makes SQLite roll a leftover journal back into the old file,
            // which leaves that file whole should the restore stop before replacing it. The lock
            // is let go at the closing brace, before the journal is looked for again.
            DataFileReadLock rollBack(target);
        }
        // The roll-back may already have removed the journal, hence the second look. What is still
        // there is deleted, and when that fails this file is refused: for "shop.qmz" a surviving
        // "shop.qmz-journal" would be taken for the new file's own.
        if (FileNameBytes::exists(journal) && ::unlink(FileNameBytes::encode(journal).constData()) != 0) {
            *why = QStringLiteral("Its journal file cannot be removed.");
            return false;
        }
    }
    return true;
}

TqmFileRestore2::TqmFileRestore2(QmDatabase &db, OpenDatabaseFn openDatabase, QWidget *parent)
    : QDialog(parent), m_db(db), m_openDatabase(std::move(openDatabase)),
      m_folders(new QFileSystemModel(this)), m_files(new QFileSystemModel(this))
{
    setObjectName(QStringLiteral("qmFileRestore2"));
    setWindowTitle(QStringLiteral("Restore"));
    SetFixedDialogSize(this, QSize(680, 479));

    tree = MakeFolderTree(m_folders, this);

    m_files->setIconProvider(QuietIcons());
    // AllDirs keeps folders listed although their names do not match the zip filters, so the user
    // can still walk into them.
    m_files->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    m_files->setNameFilters({QStringLiteral("*.zip"), QStringLiteral("*.ZIP")});
    m_files->setNameFilterDisables(false);
    shellfile = new QListView(this);
    shellfile->setObjectName(QStringLiteral("shellfile"));
    shellfile->setModel(m_files);
    SetSpokenName(shellfile, QStringLiteral("Backup Files"));
    MakeSelectedRowCurrent(shellfile);
    shellfile->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto *lblFile = new QLabel(QStringLiteral("1. What file do you want to restore?"), this);
    lblFile->setObjectName(QStringLiteral("Label1"));
    edtFilename = new RecentEntriesEdit(this);
    edtFilename->setObjectName(QStringLiteral("edtFilename"));
    SetControlHint(edtFilename, QStringLiteral("Click button [...] to select a Backup File."));
    LabelFor(lblFile, edtFilename);
    btnSync = new QPushButton(QStringLiteral("..."), this);
    btnSync->setObjectName(QStringLiteral("btnSync"));
    btnSync->setFixedWidth(32);
    SetSpokenName(btnSync, QStringLiteral("Synchronize Directory"));
    SetControlHint(btnSync, QStringLiteral("Synchronize Directory to Shell"));

    auto *grpTarget = new QGroupBox(QStringLiteral("2. Where do you want to restore to?"), this);
    grpTarget->setObjectName(QStringLiteral("GroupBox1"));
    lblA = new QRadioButton(grpTarget);
    lblA->setObjectName(QStringLiteral("lblA"));
    SetControlHint(lblA, QStringLiteral("Preferred Place for your Data File."));
    edtRestorePath = new QLineEdit(grpTarget);
    edtRestorePath->setObjectName(QStringLiteral("edtRestorePath"));
    edtRestorePath->setReadOnly(true);
    lblDoc = new QRadioButton(QStringLiteral("My Documents Directory"), grpTarget);
    lblDoc->setObjectName(QStringLiteral("lblDoc"));
    SetControlHint(lblDoc, QStringLiteral("Preferred Place for your Data File."));
    // The hint is the data folder's; a reader hears where this choice restores to.
    lblDoc->setAccessibleDescription(QStringLiteral("Restore the data file into your documents folder"));
    lblHd = new QRadioButton(QStringLiteral("Directory on Hard Disk"), grpTarget);
    lblHd->setObjectName(QStringLiteral("lblHd"));
    SetControlHint(lblHd, QStringLiteral("Option to Store the Database Files in Another Location."));
    edtDir = new RecentEntriesEdit(grpTarget);
    edtDir->setObjectName(QStringLiteral("edtDir"));
    SetControlHint(edtDir, QStringLiteral("Select a Directory to store the Database."));
    // The boxes are read by the choices that use them.
    SetSpokenName(edtRestorePath, QStringLiteral("Preferred Place"));
    SetSpokenName(edtDir->comboBox(), lblHd->text());
    auto *targetLayout = new QVBoxLayout(grpTarget);
    targetLayout->addWidget(lblA);
    targetLayout->addWidget(edtRestorePath);
    targetLayout->addWidget(lblDoc);
    targetLayout->addWidget(lblHd);
    targetLayout->addWidget(edtDir);

    btnRestore = new QPushButton(QStringLiteral("Rest&ore"), this);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    btnRestore->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    SetControlHint(btnClose, QStringLiteral("Close this Window"));

    auto *shell = new QSplitter(this);
    shell->setObjectName(QStringLiteral("Splitter1"));
    shell->addWidget(tree);
    shell->addWidget(shellfile);
    shell->setSizes({260, 400});

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(edtFilename, 1);
    fileRow->addWidget(btnSync);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnRestore);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(shell, 1);
    layout->addWidget(lblFile);
    layout->addLayout(fileRow);
    layout->addWidget(grpTarget);
    layout->addLayout(buttons);
    new PaneCycle(this, {tree, shellfile, edtFilename, grpTarget});

    connect(btnRestore, &QPushButton::clicked, this, &TqmFileRestore2::btnRestoreClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSync, &QPushButton::clicked, this, &TqmFileRestore2::btnSyncClick);
    connect(edtFilename, &RecentEntriesEdit::buttonClicked, this, &TqmFileRestore2::edtFilenameButtonClick);
    connect(edtDir, &RecentEntriesEdit::buttonClicked, this, &TqmFileRestore2::edtDirButtonClick);
    for (QRadioButton *b : {lblA, lblDoc, lblHd})
        connect(b, &QRadioButton::toggled, this, &TqmFileRestore2::applyEnabling);
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { treeSelected(current); });
    // A view gets its selection model along with its model, so this must come after setModel; a
    // later setModel would leave the connection on the old one.
    connect(shellfile->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { listSelected(current); });
    connect(shellfile, &QListView::doubleClicked, this, &TqmFileRestore2::listActivated);
    edtFilename->comboBox()->installEventFilter(this);
    edtRestorePath->installEventFilter(this);
    AddFormKeys(this, [this](QKeyCombination code) { onKey(code); });

    // Show. The data-files folder is the target offered first: the place a restore is meant for.
    lblA->setText(QStringLiteral("Quillmark Data Folder:"));
    lblA->setChecked(true);
    applyEnabling();
    const IniFile ini(m_db.settingsPath());
    edtFilename->setItems(LoadRecentList(ini, kFileSection));
    edtDir->setItems(LoadRecentList(ini, kDirSection));
    edtFilename->setText(ini.readString(QStringLiteral("backup"), QStringLiteral("LastBackupFile")));
    edtRestorePath->setText(DataFilesFolder());
    tree->expand(m_folders->index(QStringLiteral("/")));
    // The list starts in the last archive's folder, else at home, rather than empty.
    const QFileInfo lastArchive(edtFilename->text());
    // An empty name resolves against the working directory, which exists, so the isEmpty test is
    // what sends the list home in that case. "/backup/june/a.zip" opens the list in "/backup/june"
    // if that folder is still there.
    const QString listFolder = lastArchive.absoluteDir().exists() && !edtFilename->text().isEmpty()
        ? lastArchive.absolutePath() : QDir::homePath();
    shellfile->setRootIndex(m_files->setRootPath(listFolder));
    edtFilename->setFocus();
}

// Runs however the form was closed, so the archive name last in the box is put on the recent list
// even when nothing was restored.
TqmFileRestore2::~TqmFileRestore2()
{
    IniFile ini(m_db.settingsPath());
    SaveRecentList(ini, kFileSection, PushRecent(edtFilename->items(), edtFilename->text()));
    SaveRecentList(ini, kDirSection, edtDir->items());
    if (!ini.save())
        ReportSettingsNotSaved(ini.path(), ini.errorString());
}

bool TqmFileRestore2::eventFilter(QObject *watched, QEvent *event)
{
    // The boxes may be too narrow for a long path: the hint shows it whole.
    if (event->type() == QEvent::Enter) {
        if (watched == edtRestorePath)
            SetControlHint(edtRestorePath, edtRestorePath->text());
        else if (watched == edtFilename->comboBox())
            SetControlHint(edtFilename->comboBox(), edtFilename->text());
    }
    return QDialog::eventFilter(watched, event);
}

void TqmFileRestore2::applyEnabling()
{
    edtRestorePath->setEnabled(lblA->isChecked());
    edtDir->setEnabled(lblHd->isChecked());
}

// Goes through click(), so a key runs the same slot as the mouse and does nothing while the button
// is disabled.
void TqmFileRestore2::onKey(QKeyCombination key)
{
    if (key == (Qt::CTRL | Qt::Key_W) || key == QKeyCombination(Qt::Key_Escape))
        btnClose->click();
    else if (key == QKeyCombination(Qt::Key_F11))
        btnRestore->click();
    else if (key == QKeyCombination(Qt::Key_F1))
        ShowHelpTopic(QStringLiteral("restore"));
}

void TqmFileRestore2::treeSelected(const QModelIndex &index)
{
    const QString path = m_folders->filePath(index);
    // An invalid index has no path; the list then keeps the folder it shows.
    if (path.isEmpty())
        return;
    shellfile->setRootIndex(m_files->setRootPath(path));
}

void TqmFileRestore2::listSelected(const QModelIndex &index)
{
    const QString path = m_files->filePath(index);
    if (path.toLower().contains(QStringLiteral(".zip")))
        edtFilename->setText(path);
}

// Making a row current has already put an archive's name in the box through listSelected, so a
// double-click only has to open folders.
void TqmFileRestore2::listActivated(const QModelIndex &index)
{
    const QString path = m_files->filePath(index);
    if (!path.toLower().contains(QStringLiteral(".zip")) && QFileInfo(path).isDir())
        shellfile->setRootIndex(m_files->setRootPath(path));
}

void TqmFileRestore2::btnSyncClick()
{
    const QString folder = QFileInfo(edtFilename->text().trimmed()).absolutePath();
    // The empty text needs its own test: absolutePath() of an empty name gives the working
    // directory, which would pass as a folder.
    if (edtFilename->text().trimmed().isEmpty() || !QFileInfo(folder).isDir()) {
        TaskInfoBox(QStringLiteral("Please make sure folder exists"), QString(), QString());
        return;
    }
    const QModelIndex index = m_folders->index(folder);
    // Changing the current row fires treeSelected, which re-roots the archive list as well.
    tree->setCurrentIndex(index);
    tree->scrollTo(index);
    tree->expand(index);
}

void TqmFileRestore2::acceptChosenFile(const QString &fileName)
{
    edtFilename->setText(fileName);
    edtFilename->setItems(PushRecent(edtFilename->items(), fileName));
}

void TqmFileRestore2::acceptChosenDir(const QString &dir)
{
    // The folder picker returns an empty string when cancelled; the box then keeps its text.
    if (dir.isEmpty())
        return;
    edtDir->setText(dir);
    edtDir->setItems(PushRecent(edtDir->items(), dir));
}

void TqmFileRestore2::edtFilenameButtonClick()
{
    QFileDialog dialog(this, QStringLiteral("Restore..."), FileDialogFolder(edtFilename->text().trimmed(), QString()));
    dialog.setObjectName(QStringLiteral("dlgOpenFile"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Zip Files (*.zip)"), QStringLiteral("(*.*) All Files (*)")});
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        acceptChosenFile(dialog.selectedFiles().constFirst());
    for (int i = 0; i < 5; ++i)
        FlushKeyboardMessages();
}

void TqmFileRestore2::edtDirButtonClick()
{
    acceptChosenDir(
        QFileDialog::getExistingDirectory(this, QString(), FileDialogFolder(edtDir->text().trimmed(), QString())));
}

// Each test up to MakeFolders returns with the form open and the database connection untouched, so
// the user can correct the input and try again. Once the connection is closed there is no early
// return before the file is opened again; keep it so when adding steps.
void TqmFileRestore2::btnRestoreClick()
{
    if (edtFilename->text().isEmpty()) {
        TaskInfoBox(QString(), QStringLiteral("Please enter a filename"), QString());
        edtFilename->setFocus();
        return;
    }
    edtFilename->setText(edtFilename->text().trimmed());
    const QString name = FileNameBytes::resolve(edtFilename->text());
    // Looks at the last extension only, in upper or lower case: "june.ZIP" and "june.tar.zip"
    // pass, "june.zip.old" does not.
    if (QFileInfo(name).suffix().toLower() != QLatin1String("zip")) {
        TaskInfoBox(QStringLiteral("The file: ") + EscapeMessageText(name)
                        + QStringLiteral("\r\nis not a valid zip file to restore"),
                    QString(), QString());
        return;
    }
    if (!FileNameBytes::isFile(name)) {
        TaskInfoBox(QString(), QStringLiteral("Filename is invalid. Please enter a valid ZIP file to restore"), QString());
        edtFilename->setFocus();
        return;
    }
    const bool everything = lblHd->isChecked();
    if (everything && edtDir->text().isEmpty()) {
        TaskInfoBox(QString(), QStringLiteral("Please enter a Directory Name"), QString());
        edtDir->setFocus();
        return;
    }
    const QString folder = FileNameBytes::resolve(everything ? edtDir->text() : DataFilesFolder());

    // The whole archive is checked before the connection closes; an unsafe one is refused.
    ZipReader reader;
    const QString cannot = QStringLiteral("The file \"") + EscapeMessageText(FileNameBytes::readable(name))
        + QStringLiteral("\" cannot be restored.");
    if (!reader.open(name)) {
        TaskInfoBox(QString(), cannot, EscapeMessageText(reader.errorText()));
        return;
    }
    QList<ZipReader::Entry> wanted;
    // Folder entries are left out in both modes. An archive with "shop.qmz", "notes.txt" and a
    // folder "old/" gives two entries when everything is wanted, and one otherwise.
    for (const ZipReader::Entry &entry : reader.entries())
        if (everything ? !entry.isDir : (!entry.isDir && isDataFileName(entry.name)))
            wanted << entry;
    if (wanted.isEmpty()) {
        TaskInfoBox(QString(), cannot, QStringLiteral("It holds no Quillmark data file."));
        return;
    }
    // The last step that can turn the restore down as a whole, done before the connection is
    // closed so that a failure leaves the open file alone.
    if (!MakeFolders(folder)) {
        TaskInfoBox(QString(), cannot, QStringLiteral("The folder ") + EscapeMessageText(FileNameBytes::readable(folder))
                                           + QStringLiteral(" cannot be made."));
        return;
    }

    const bool wasOpen = m_db.isConnected();
    const QString openFile = m_db.connection().path();
    // A target may be the very file that is open, and replacing it under a live connection would
    // leave that connection on the old contents.
    m_db.closeConnection();
    // Reset on each run, because a failed restore leaves the form open and may leave this false.
    bConfirm = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QStringList notes;
    QString failure;
    for (const ZipReader::Entry &entry : std::as_const(wanted)) {
        const QString target = ZipReader::targetPath(folder, entry);
        QString why;
        struct stat there;
        // lstat looks at the name itself, so a symbolic link is found even when what it points to
        // is gone. What is not a regular file is passed over without a question, since
        // PrepareReplace refuses it just below.
        if (::lstat(FileNameBytes::encode(target).constData(), &there) == 0 && !RegularFile::isOtherThanRegular(target)) {
            // The wait cursor is lifted for the question and set again right after, so a single
            // override is in place on each way out of the loop and the one restore after it
            // balances.
            QApplication::restoreOverrideCursor();
            const int answer = TaskMessageDlg(
                QString(),
                QStringLiteral("This will replace the existing Company Database. Do you want to overwrite: ")
                    + EscapeMessageText(FileNameBytes::readable(target)) + QLatin1Char('?'),
                mtConfirmation, mbYes | mbNo, 0, mrYes);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // A No skips this file only; the others still go ahead, but bConfirm stays false for
            // the final message.
            if (answer != mrYes) {
                bConfirm = false;
                continue;
            }
        }
        // Comes after the question, so the journal of a file the user wants to keep is not
        // touched.
        if (!PrepareReplace(target, &why)) {
            bConfirm = false;
            notes << FileNameBytes::readable(target) + QStringLiteral(": ") + why;
            continue;
        }
        // Data files are tested by content, so a file merely named ".qmz" is turned down; other
        // files go without this test.
        ZipReader::Check check;
        if (isDataFileName(entry.name))
            check = [](const QString &temp, QString *reason) { return IsQuillmarkDataFile(temp, reason); };
        const ZipReader::ExtractResult result = reader.extract(entry, folder, check);
        // A refused entry is noted and the loop goes on. Other errors, a full disk among them,
        // stop it; files extracted before that stay in place.
        if (result.status == ZipReader::ExtractStatus::Refused) {
            bConfirm = false;
            notes << FileNameBytes::readable(entry.name) + QStringLiteral(": ") + result.error;
        } else if (result.status != ZipReader::ExtractStatus::Ok) {
            failure = FileNameBytes::readable(entry.name) + QStringLiteral(": ")
                + (result.status == ZipReader::ExtractStatus::DiskFull
                       ? QStringLiteral("The disk is full. ") + result.error
                       : result.error);
            break;
        }
    }
    reader.close();
    QApplication::restoreOverrideCursor();
    // Reached after a failure too, since break leads here. It comes before the messages, so the
    // program has been told to reopen its file by the time they show; with no file open before,
    // nothing is opened.
    if (wasOpen)
        m_openDatabase(openFile);

    if (!failure.isEmpty()) {
        // A failure keeps the form open for another try; skipped or refused files do not, and the
        // notes on refused ones go into the closing message.
        TaskInfoBox(QString(), QStringLiteral("File is NOT Restored"), EscapeMessageText(failure));
        return;
    }
    TaskInfoBox(QString(), bConfirm ? QStringLiteral("File is Restored") : QStringLiteral("File is NOT Restored"),
                EscapeMessageText(notes.join(QStringLiteral("\r\n"))));
    accept();
}

// The form lives on the stack, so its destructor saves the recent lists before this returns.
void ShowRestore(QmDatabase &db, const OpenDatabaseFn &openDatabase)
{
    TqmFileRestore2 form(db, openDatabase);
    CentreOnScreen(&form);
    form.exec();
}
