#pragma once
#include "app/files/gkxFileBackup2.h"

#include <QDialog>
#include <QKeyCombination>
#include <QString>

class QFileSystemModel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QTreeView;
class QmDatabase;
class RecentEntriesEdit;

// True when path is an SQLite file holding our tables (what a restored ".qmz" must be): the same
// tables the open asks for (HasDataTables), so a restore never puts a file in place that the
// program would then refuse to open.
bool IsQuillmarkDataFile(const QString &path, QString *why = nullptr);

// Makes target ready to be written by a restore: refuses what is not a regular file and a data
// file another program holds, and rolls back (or removes) a journal beside it, which would
// otherwise be applied to the new file.
// False with why when target must be left alone.
bool PrepareReplace(const QString &target, QString *why);

// "Restore": extracts data files from a backup archive into the data-files folder or a folder the
// user names, asking before each existing file is replaced. The connection is closed while it
// extracts; the file that was open before is opened again after.
class TqmFileRestore2 : public QDialog
{
    Q_OBJECT
public:
    TqmFileRestore2(QmDatabase &db, OpenDatabaseFn openDatabase, QWidget *parent = nullptr);
    ~TqmFileRestore2() override;

    void btnRestoreClick();
    void btnSyncClick();
    void edtFilenameButtonClick();
    void edtDirButtonClick();
    // A file chosen in the open dialog / a folder chosen in the folder picker.
    void acceptChosenFile(const QString &fileName);
    void acceptChosenDir(const QString &dir);

    // True at the start of a restore; False once a file was not replaced.
    bool bConfirm = true;

    QTreeView *tree;
    QListView *shellfile;
    RecentEntriesEdit *edtFilename;
    QPushButton *btnSync;
    QRadioButton *lblA;
    QRadioButton *lblDoc;
    QRadioButton *lblHd;
    QLineEdit *edtRestorePath;
    RecentEntriesEdit *edtDir;
    QPushButton *btnRestore;
    QPushButton *btnClose;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyEnabling();
    void treeSelected(const QModelIndex &index);
    void listSelected(const QModelIndex &index);
    void listActivated(const QModelIndex &index);
    void onKey(QKeyCombination key);

    QmDatabase &m_db;
    OpenDatabaseFn m_openDatabase;
    QFileSystemModel *m_folders;
    QFileSystemModel *m_files;
};

// The main window's Restore command (also with no data file open).
void ShowRestore(QmDatabase &db, const OpenDatabaseFn &openDatabase);
