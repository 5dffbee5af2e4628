#pragma once
#include "app/dialogs/qmbWorkDialog.h"

class QComboBox;

// Adds a task to a project or edits a task.
class TqmsEditTask : public TqmsWorkDialog
{
    Q_OBJECT
public:
    TqmsEditTask(const TRecordContext &context, int iType, qint64 iProject, qint64 iTask, bool bNew,
                 bool bNewTrack, bool bNewPayable, bool bNewPaid, QWidget *parent = nullptr);

    bool bOK = false;   // OK stored the task
    qint64 taskCode() const { return iTask; }

protected:
    bool store() override;
    QStringList furtherClipboardLines() const override;
    bool pasteFurtherLine(const QString &line) override;

private:
    void prepare(bool bNewTrack, bool bNewPayable, bool bNewPaid);
    void loadPriorities();

    int iType;
    qint64 iProject;
    qint64 iTask;
    bool bNew;

    QComboBox *edtPriority;
};

// The task commands' entry; true only when OK stored the task.
bool EditTask(const TRecordContext &context, int iType, qint64 iProject, qint64 iTask, bool bNew,
              bool bNewTrack, bool bNewPayable, bool bNewPaid);
