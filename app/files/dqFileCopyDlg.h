#pragma once
#include <QDialog>
#include <QStringList>
#include <QTimer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks where the entries of an operation list go and fills in their targets. ReadOnlyMode is 99
// (leave the attributes), 0 (remove read-only) or 1 (set read-only), whatever the result; true
// when OK completed.
bool ChooseCopyTarget(QStringList &List, int &ReadOnlyMode);

// The recent file types, kept in the settings file's [MRU] next to the main window's recent data
// files, under keys of their own ("FilesType0", "FilesType1", ...) that the main window leaves alone.
QStringList ReadFileTypeList(const QString &iniPath);
// False when the file could not be written; it is then left as it was, and error says why.
bool WriteFileTypeList(const QString &iniPath, const QStringList &items, QString *error = nullptr);

class TdmqFileCopyDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TdmqFileCopyDlg(QStringList &list, QWidget *parent = nullptr);

    QStringList &slFileList;
    bool frmResult = false;
    int readOnlyMode() const;

    QLabel *lblCopyTo;
    QLineEdit *edtCopyTo;
    QPushButton *btnSelectFolder;
    QComboBox *edtFilesType;
    QCheckBox *chbRO;
    QCheckBox *chbRM;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    void btnOKClick();
    void btnCancelClick();
    void btnSelectFolderClick();
    // What the folder picker does with a chosen folder.
    void applyChosenFolder(const QString &folder);

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showList();
    bool m_written = false;
    bool m_enterDown = false;   // Enter went down in this dialog
    QTimer m_enterUp;           // Enter is taken as up when no press follows its release
};
