#pragma once
#include "app/dialogs/qmbAddressDialog.h"

class QTabWidget;

// "Customers": the customer list with each customer's address and a comment; projects link to a
// customer and invoices print its address.
class TqmsCustomerInfo : public TqmsAddressDialog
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
    QTextEdit *memDesc;
    QPushButton *btnDate;
};

void ShowCustomers(const TRecordContext &context);
