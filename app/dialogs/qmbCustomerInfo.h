#pragma once
#include "app/dialogs/qmbTableDialog.h"

class QTabWidget;

// "Customers": the customer list with each customer's address and a comment; projects link to a
// customer and invoices print its address.
class TqmsCustomerInfo : public TqmsTableDialog
{
    Q_OBJECT
public:
    explicit TqmsCustomerInfo(const TRecordContext &context, QWidget *parent = nullptr);

protected:
    bool checkRequired() override;
    void beforePost() override;
    bool askStoreOnCancel() override;
    bool confirmLinkedDelete(int links) override;
    void focusFirstEditor() override;

private:
    QTabWidget *nb;
    QWidget *tsNote, *tsComment;
    QLineEdit *edtCustomerName, *edtTradeName, *edtAddress1, *edtAddress2, *edtCity, *edtState, *edtZip,
        *edtAreaCode, *edtPhone1, *edtFax2, *edtFax1, *edtWebSite, *edtEmail;
    QTextEdit *memDesc;
    QPushButton *btnDate;
};

void ShowCustomers(const TRecordContext &context);
