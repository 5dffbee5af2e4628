#pragma once
#include "app/dialogs/qmbTableDialog.h"

// "Company Info": the data file's one company row, which invoices print as the sender.
class TqmsCompanyInfo : public TqmsTableDialog
{
    Q_OBJECT
public:
    explicit TqmsCompanyInfo(const TRecordContext &context, QWidget *parent = nullptr);

protected:
    bool checkRequired() override;
    void beforePost() override;
    bool askStoreOnCancel() override;
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *edtCompanyName, *edtTradeName, *edtAddress1, *edtAddress2, *edtCity, *edtState, *edtZip,
        *edtPhone1, *edtAreaCode, *edtFax1, *edtFax2, *edtWebsite, *edtEmail, *edtFederalID, *edtStateID,
        *edtLocalID;
};

void ShowCompanyInfo(const TRecordContext &context);
