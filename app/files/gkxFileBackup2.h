#pragma once
#include <QDate>
#include <QDialog>
#include <QKeyCombination>
#include <QString>
#include <functional>

#include "common/SettingsNotSaved.h"

class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;
class QmDatabase;
class RecentEntriesEdit;

// Opens a data file the way the main window does (lists and all); backup and restore reopen the
// file they closed through it.
using OpenDatabaseFn = std::function<void(const QString &path)>;

// The directory text as a folder name ending in exactly one '/'.
QString BackupFolder(const QString &directoryText);
// folder + the data file's name without folder and extension + date as mm-dd-yyyy + suffix + ".zip".
QString BackupArchiveName(const QString &directoryText, const QString &dataFile, const QDate &date,
                          const QString &suffix);

// "Backup": writes the open data file into a dated zip archive in a folder the user picks. The
// connection is closed while the archive is written and the same file is opened again after.
class TgkxFileBackup2A : public QDialog
{
    Q_OBJECT
public:
    TgkxFileBackup2A(QmDatabase &db, OpenDatabaseFn openDatabase, QWidget *parent = nullptr);
    ~TgkxFileBackup2A() override;

    void btnBackupClick();
    void btnCloseClick();
    void reject() override;

    // No disk-full event happened during the current backup.
    bool bDiskOkay = true;

    QTreeView *tree;
    RecentEntriesEdit *edtFilename;
    QPushButton *btnBackup;
    QPushButton *btnClose;

private:
    void treeSelected(const QModelIndex &index);
    void onKey(QKeyCombination key);
    void reopen();

    QmDatabase &m_db;
    OpenDatabaseFn m_openDatabase;
    QString m_dataFile;   // the file open when the dialog was made
    QFileSystemModel *m_folders;
    SettingsSaves m_saves;   // the form's settings, told of once as it goes
};

// The main window's Backup command.
void ShowBackup(QmDatabase &db, const OpenDatabaseFn &openDatabase);
