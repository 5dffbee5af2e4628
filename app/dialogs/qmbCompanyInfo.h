#pragma once
#include "app/dialogs/qmbAddressDialog.h"

// "Company Info": the data file's one company row, which invoices print as the sender.
class TqmsCompanyInfo : public TqmsAddressDialog
{
    Q_OBJECT
public:
    explicit TqmsCompanyInfo(const TRecordContext &context, QWidget *parent = nullptr);

protected:
    bool checkRequired() override;
    void beforePost() override;
    bool askStoreOnCancel() override;

private:
    QLineEdit *edtFederalID, *edtStateID, *edtLocalID;
};

void ShowCompanyInfo(const TRecordContext &context);
