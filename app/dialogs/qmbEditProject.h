#pragma once
#include "app/dialogs/qmbWorkDialog.h"

class QComboBox;
class QLabel;

// Adds a project with its first task, or edits a project.
class TqmsEditProject : public TqmsWorkDialog
{
    Q_OBJECT
public:
    TqmsEditProject(const TRecordContext &context, int iType, qint64 iCode, bool bNew,
                    QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    bool furtherGiven() override;
    bool store() override;

private:
    void prepare();
    void loadCustomers();

    int iType;
    qint64 iCode;
    bool bNew;
    QVariant m_customer;      // iLinkToCustomerCode as stored
    bool m_track = true;      // bTrack of the row

    QComboBox *cbCustomer;
    QPushButton *btnCAdd;
    QLabel *lblTask;
    QLineEdit *edtTask;
};

// The project commands' entry: (1, 0, true) adds, (1, iCode, false) edits.
void EditProject(const TRecordContext &context, int iType, qint64 iCode, bool bNew);
