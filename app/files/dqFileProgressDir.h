#pragma once
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class TCopyFilesThread;

// Runs Copy, Move or Delete of an operation list on a worker while a modal progress dialog shows
// how far it is; the dialog can hand the progress to a background window. Returns when the
// dialog has closed (the work may still run in the background).
bool RunFileOperation(const QStringList &list, const QString &operation, int readOnlyMode);

// Adds the sizes of everything listed (folders counted recursively, links not followed) and the
// number of files inside the folder entries.
void CountOperationTotals(const QStringList &list, qint64 &totalBytes, qint64 &totalFileCount);

// Whether every target file system has room for what Copy or Move writes there: a move within one
// file system is a rename and needs none.
bool EnoughSpaceForOperation(const QStringList &list, const QString &operation);

// The modal progress dialog.
class TdmqFileProgressDir : public QDialog
{
    Q_OBJECT
public:
    explicit TdmqFileProgressDir(QWidget *parent = nullptr);
    ~TdmqFileProgressDir() override;

    bool bStart = false;
    qint64 iTotalBytesFiles = 0;
    qint64 iTotalFileCount = 0;
    QStringList slFileList;
    QString sOper;
    int faAttr = 99;

    QLabel *lblFromFile;
    QLabel *lblToFile;
    QLabel *lblCopyPercent;
    QProgressBar *pbFullProgress;
    QProgressBar *pbFileProgress;
    QPushButton *btnCancel;
    QPushButton *btnBackgraund;

    void FormShow();
    void StartProgress();
    void btnCancelClick();
    void btnBackgraundClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void detach();

    QPointer<TCopyFilesThread> m_worker;
    bool m_shown = false;
};

// The small always-on-top window that shows an operation sent to the background; closing it
// cancels the operation.
class TdmqFileProgressBG : public QWidget
{
    Q_OBJECT
public:
    explicit TdmqFileProgressBG(TCopyFilesThread *worker);

    QLabel *lblCopyPercent;
    QProgressBar *pbFullProgress;
    QProgressBar *pbFileProgress;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<TCopyFilesThread> thrCopy;
};
