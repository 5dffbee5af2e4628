/*
 * Lets the user pick a folder and packs the open database file into a dated zip archive there. The
 * typed path, or the one chosen in the tree, passes through the two name functions to become the
 * archive name, and a name already taken leads to a question. The database connection is closed
 * before the archive is written and opened again through the callback given at construction, so
 * the data file path is remembered from the start. The last path and the recent folders go to the
 * settings file.
 */
#include "app/files/gkxFileBackup2.h"
#include "platform/widgets/AccessibleName.h"

#include "app/data/DataFileCheck.h"
#include "app/data/QmDatabase.h"
#include "common/FolderWritable.h"
#include "app/files/BackupRestoreForm.h"
#include "app/files/CentreOnScreen.h"
#include "app/files/RecentList.h"
#include "app/files/ZipArchive.h"
#include "app/files/gkxFileBackupExists.h"
#include "common/klaCoreMsgDX.h"
#include "common/klaFormPlacement.h"
#include "common/klaHelpTopic.h"
#include "common/klaUtils.h"
#include "common/zyembedhelp.h"
#include "platform/files/FileNameBytes.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/RegistryStore.h"
#include "platform/sql/DataFileCopy.h"
#include "platform/sql/ProgramClock.h"
#include "platform/widgets/RecentEntriesEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("backup");
const QString kRecentSection = QStringLiteral("edtFilenameBackup");

// Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
// covers early returns, and restore() may be called sooner, before a message box appears.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { restore(); }
    void restore()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
        // Makes a second call do nothing; otherwise the destructor would pop a cursor that someone
        // else had set.
        m_on = false;
    }

private:
    bool m_on = true;
};

} // namespace

// Cuts repeated slashes at the end before the separator is added, so "/data//" is first reduced to
// "/data". The size test keeps the root "/" from becoming empty.
QString BackupFolder(const QString &directoryText)
{
    QString folder = directoryText;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return AddTrailingBackslash(folder);
}

// The suffix follows the date with nothing between: for 5 March 2024 and suffix "b" the name ends
// in "03-05-2024b.zip". The name holds no time of day, so a second backup on one day into the same
// folder meets the first one's name.
QString BackupArchiveName(const QString &directoryText, const QString &dataFile, const QDate &date,
                          const QString &suffix)
{
    return BackupFolder(directoryText) + ExtractBareFileName(dataFile) + date.toString(QStringLiteral("MM-dd-yyyy"))
        + suffix + QStringLiteral(".zip");
}

TgkxFileBackup2A::TgkxFileBackup2A(QmDatabase &db, OpenDatabaseFn openDatabase, QWidget *parent)
    : QDialog(parent), m_db(db), m_openDatabase(std::move(openDatabase)),
      m_dataFile(db.isConnected() ? db.connection().path() : QString()),
      m_folders(new QFileSystemModel(this))
{
    setObjectName(QStringLiteral("gkxFileBackup2A"));
    setWindowTitle(QStringLiteral("Backup"));
    resize(518, 374);

    tree = MakeFolderTree(m_folders, this);
    // Prevent, unlike the no-menu policy, also keeps the right click from being passed on to the
    // parent.
    tree->setContextMenuPolicy(Qt::PreventContextMenu);

    auto *lblDir = new QLabel(QStringLiteral("Selected Directory:"), this);
    lblDir->setObjectName(QStringLiteral("Label1"));
    edtFilename = new RecentEntriesEdit(this);
    edtFilename->setObjectName(QStringLiteral("edtFilename"));
    edtFilename->button()->hide();   // a plain drop-down box here
    LabelFor(lblDir, edtFilename);

    btnBackup = new QPushButton(QStringLiteral("&Backup"), this);
    btnBackup->setObjectName(QStringLiteral("btnBackup"));
    btnBackup->setDefault(true);
    SetControlHint(btnBackup, QStringLiteral("Click to Backup your Current Database"));
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    SetControlHint(btnClose, QStringLiteral("Close this Window"));

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(8, 0, 0, 0);
    rightLayout->addWidget(lblDir);
    rightLayout->addWidget(edtFilename);
    rightLayout->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnBackup);
    buttons->addWidget(btnClose);
    rightLayout->addLayout(buttons);

    auto *splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(tree);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    // The widths add up to the dialog's initial 518; the stretch factor above gives extra width to
    // the right pane when the window grows.
    splitter->setSizes({200, 318});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);

    connect(btnBackup, &QPushButton::clicked, this, &TgkxFileBackup2A::btnBackupClick);
    connect(btnClose, &QPushButton::clicked, this, &TgkxFileBackup2A::btnCloseClick);
    // Both signals are needed: currentChanged follows the arrow keys, while clicked also fires on
    // the folder that is already current, which puts its path back after the text was edited.
    connect(tree, &QTreeView::clicked, this, &TgkxFileBackup2A::treeSelected);
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { treeSelected(current); });
    AddFormKeys(this, [this](QKeyCombination code) { onKey(code); });

    // Show
    const IniFile ini(m_db.settingsPath());
    edtFilename->setItems(LoadRecentList(ini, kRecentSection));
    edtFilename->setText(ini.readString(kSection, QStringLiteral("LastPath")));
    tree->expand(m_folders->index(QStringLiteral("/")));
    edtFilename->setFocus();
}

// Runs however the dialog was closed, so the recent list and the window placement are stored after
// a backup as well as after a cancel. The report comes last so that it can cover both saves.
TgkxFileBackup2A::~TgkxFileBackup2A()
{
    IniFile ini(m_db.settingsPath());
    SaveRecentList(ini, kRecentSection, PushRecent(edtFilename->items(), edtFilename->text()));
    m_saves.save(ini);
    QString error;
    m_saves.note(SaveFormPlacement(this, objectName(), QString(), &error), RegistryStore::defaultPath(), error);
    m_saves.report();
}

void TgkxFileBackup2A::onKey(QKeyCombination key)
{
    // The qualified call goes past this class's own reject(), so Ctrl+W leaves LastPath unwritten,
    // while Escape goes through the Close button and writes it.
    if (key == (Qt::CTRL | Qt::Key_W))
        QDialog::reject();
    else if (key == QKeyCombination(Qt::Key_Escape))
        btnClose->click();
    else if (key == QKeyCombination(Qt::Key_F11))
        btnBackup->click();
    else if (key == QKeyCombination(Qt::Key_F1))
        ShowHelpTopic(QStringLiteral("backup"));
}

// An invalid index gives an empty path and is ignored, as is anything that is not a folder; the
// text box then keeps what it had.
void TgkxFileBackup2A::treeSelected(const QModelIndex &index)
{
    const QString path = m_folders->filePath(index);
    if (!path.isEmpty() && QFileInfo(path).isDir())
        edtFilename->setText(AddTrailingBackslash(path));
}

// Does nothing if no database was open when the dialog was created, or if no callback was given.
void TgkxFileBackup2A::reopen()
{
    if (!m_dataFile.isEmpty() && m_openDatabase)
        m_openDatabase(m_dataFile);
}

void TgkxFileBackup2A::btnBackupClick()
{
    const QString text = edtFilename->text();
    if (text.isEmpty()) {
        TaskInfoBox(QString(), QStringLiteral("Please enter a directory"), QString());
        return;
    }
    WaitCursor wait;
    const QString folder = BackupFolder(FileNameBytes::resolve(text));
    if (!IsFolderWritable(folder)) {
        wait.restore();
        TaskInfoBox(QStringLiteral("The directory or path is read-only or invalid. Please select another directory or path."),
                    QString(), QString());
        return;
    }

    wait.restore();
    // From here on the program has no open database, so every way out of this method must call
    // reopen().
    m_db.closeConnection();
    bDiskOkay = true;
    // Read once, so that the date in the name stays the same even if the question below is still
    // open at midnight.
    const QDate today = ProgramClock::now().date();
    QString archive = BackupArchiveName(folder, m_dataFile, today, QString());
    // An empty suffix means: replace the archive of that name. Any other suffix naming an
    // existing archive too gets the question again.
    while (FileNameBytes::exists(archive)) {
        // Declared inside the loop so that each question starts with an empty suffix.
        QString suffix;
        if (!ShowBackupExists(archive, suffix)) {
            reopen();
            TaskInfoBox(QString(), QStringLiteral("Action canceled. File not backup. "), QString());
            return;
        }
        archive = BackupArchiveName(folder, m_dataFile, today, suffix);
        // Without this break the loop would ask forever, since the archive to be replaced still
        // exists.
        if (suffix.isEmpty())
            break;
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    ZipWriter::Result result;
    QString damage;
    {
        // Keeps other programs from writing while the bytes are read, after a crash's journal
        // was rolled back, so the archive holds a consistent file, and the check sees those bytes.
        DataFileReadLock lock(m_dataFile);
        if (lock.isLocked()) {
            // Empty means no damage was found. The result only changes the closing message, not
            // whether the archive is written.
            damage = DataFileDamage(m_dataFile);
            // A damaged file is archived all the same: it may be all the user has.
            result = ZipWriter::writeSingleFile(archive, m_dataFile, QFileInfo(m_dataFile).fileName());
        } else {
            result.error = lock.error();
        }
    }
    // Restored before any of the message boxes below, which would otherwise show the wait cursor.
    QApplication::restoreOverrideCursor();
    // The dialog stays open after this, so the user can try another folder.
    if (result.status == ZipWriter::Status::Failed) {
        TaskInfoBox(QString(), QStringLiteral("Could Not Save Zip File"), EscapeMessageText(result.error));
        reopen();
        return;
    }
    if (result.status == ZipWriter::Status::DiskFull) {
        // Only holds back the success message; the method goes on to reopen the database and close
        // the dialog.
        bDiskOkay = false;
        TaskInfoBox(QStringLiteral("Your diskette is full. Please use an empty diskette and try again"),
                    QString(), EscapeMessageText(result.error));
    }
    if (bDiskOkay)
        TaskInfoBox(QString(),
                    QStringLiteral("File has been backed up. \rThe filename is \"") + EscapeMessageText(FileNameBytes::readable(archive))
                        + QLatin1Char('"')
                        + (damage.isEmpty()
                               ? QString()
                               : QStringLiteral("\r\rThe data file is damaged, and this backup holds the damage too.")),
                    QString());
    // The open refuses a damaged file with its own box, which says that nothing was opened.
    reopen();
    IniFile ini(m_db.settingsPath());
    // Stores the text as typed, not the resolved folder, so the box shows the same words next
    // time.
    ini.writeString(kSection, QStringLiteral("LastPath"), text);
    ini.writeString(kSection, QStringLiteral("LastBackupFile"), archive);
    m_saves.save(ini);
    accept();
}

void TgkxFileBackup2A::btnCloseClick()
{
    IniFile ini(m_db.settingsPath());
    ini.writeString(kSection, QStringLiteral("LastPath"), edtFilename->text());
    m_saves.save(ini);
    // Must name the base class: a plain reject() would call the override below, which calls this
    // method again without end.
    QDialog::reject();
}

// Qt calls this when the window's own close button is used, so that route stores LastPath too.
void TgkxFileBackup2A::reject()
{
    btnCloseClick();
}

// Modal: returns once the dialog is closed. The form's destructor still uses db for the settings
// path, so db must outlive this call.
void ShowBackup(QmDatabase &db, const OpenDatabaseFn &openDatabase)
{
    TgkxFileBackup2A form(db, openDatabase);
    CentreOnScreen(&form);
    form.exec();
}
