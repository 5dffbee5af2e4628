#pragma once
#include "app/dialogs/qmbRecordDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// Adds a project with its first task, or edits a project.
class TqmsEditProject : public TqmsRecordDialog
{
    Q_OBJECT
public:
    TqmsEditProject(const TRecordContext &context, int iType, qint64 iCode, bool bNew,
                    QWidget *parent = nullptr);

    // The clipboard text of the project in the boxes.
    QString clipboardText() const;
    void btnCopyClick();
    void btnPasteClick();
    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void prepare();
    void loadCustomers();
    bool store();

    int iType;
    qint64 iCode;
    bool bNew;
    QVariant m_customer;      // iLinkToCustomerCode as stored
    bool m_track = true;      // bTrack of the row

    QComboBox *cbCustomer;
    QPushButton *btnCAdd;
    QLineEdit *edtName;
    QLineEdit *edtProgress;
    QLabel *lblTask;
    QLineEdit *edtTask;
    QCheckBox *cbHide, *cbPayable, *cbPaidup, *cbTrackOnly;
    QPushButton *btnDate;
    QTextEdit *memDesc;
    QPushButton *btnCopy, *btnPaste, *btnOK, *btnCancel;
};

// The project commands' entry: (1, 0, true) adds, (1, iCode, false) edits.
void EditProject(const TRecordContext &context, int iType, qint64 iCode, bool bNew);
