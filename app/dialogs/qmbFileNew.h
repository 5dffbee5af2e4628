#pragma once
#include "app/dialogs/qmbFormBinding.h"

#include <QString>

class QLabel;
class QPushButton;
class TFileNewModel;

// The folder the data-file templates (qmz.qmd, qmz.qmv) come from: the program's own folder unless
// set (tests point it at the built templates).
QString TemplateFolder();
void SetTemplateFolder(const QString &folder);

// Where a new data file comes from: the empty template qmz.qmd.
QString NewDatabaseTemplate();

// Copies a template to target through a temporary file next to it, so an existing target is
// replaced whole or not at all, and gives the copy owner read and write permission (a read-only
// template gives a writable file). False (target untouched) when the copy failed.
bool CopyTemplateFile(const QString &templatePath, const QString &target);

// True when a and b name the same file (after resolving links; for missing files, their absolute
// paths).
bool SameFilePath(const QString &a, const QString &b);

// "Create New Database": asks for the path of a new data file and makes it from the template.
class TqmsFileNew : public TPathBoxDialog
{
    Q_OBJECT
public:
    // openFile: the data file open now (empty when none); it is never replaced.
    explicit TqmsFileNew(const QString &openFile = QString(), QWidget *parent = nullptr);
    ~TqmsFileNew() override;

    bool bOK = false;
    QString sResult;

    void btnApplyClick();
    void btnCancelClick();
    // Esc, the window's close button and Cancel all cancel.
    void reject() override;
    // The file box's "..." button: the save dialog.
    void edtDBPathButtonClick();
    // A path chosen in the save dialog (which has asked before replacing a file there).
    void acceptChosenFile(const QString &fileName);

private:
    void onKey(QKeyCombination key);
    void refuse(const QString &text);

    QString m_openFile;
    QString m_confirmedPath;   // replacing this existing file was agreed to in the save dialog
    TFileNewModel *m_model;
    QLabel *lblSpecify;
    QLabel *Label1;
    QPushButton *btnApply;
    QPushButton *btnCancel;
};

// File > New: runs the dialog modally; true and the new file's path when a file was created.
// openFile is the data file open now (never replaced). The dialog is centred on owner when that
// window is shown.
bool NewDatabase(QString &sResult, const QString &openFile = QString(), const QWidget *owner = nullptr);
