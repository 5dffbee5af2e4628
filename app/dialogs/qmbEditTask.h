#pragma once
#include "app/dialogs/qmbRecordDialog.h"

class QCheckBox;
class QComboBox;
class QPushButton;

// Adds a task to a project or edits a task.
class TqmsEditTask : public TqmsRecordDialog
{
    Q_OBJECT
public:
    TqmsEditTask(const TRecordContext &context, int iType, qint64 iProject, qint64 iTask, bool bNew,
                 bool bNewTrack, bool bNewPayable, bool bNewPaid, QWidget *parent = nullptr);

    bool bOK = false;   // OK stored the task
    qint64 taskCode() const { return iTask; }

    QString clipboardText() const;
    void btnCopyClick();
    void btnPasteClick();
    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void prepare(bool bNewTrack, bool bNewPayable, bool bNewPaid);
    void loadPriorities();
    bool store();

    int iType;
    qint64 iProject;
    qint64 iTask;
    bool bNew;

    QLineEdit *edtName;
    QLineEdit *edtProgress;
    QComboBox *edtPriority;
    QCheckBox *cbHide, *cbPayable, *cbPaidup, *cbTrackOnly;
    QPushButton *btnDate;
    QTextEdit *memDesc;
    QPushButton *btnCopy, *btnPaste, *btnOK, *btnCancel;
};

// The task commands' entry; true only when OK stored the task.
bool EditTask(const TRecordContext &context, int iType, qint64 iProject, qint64 iTask, bool bNew,
              bool bNewTrack, bool bNewPayable, bool bNewPaid);
