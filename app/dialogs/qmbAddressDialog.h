#pragma once
#include "app/dialogs/qmbTableDialog.h"

// What tells the company and customer tables apart around the address they share.
struct TAddressTable
{
    const char *objectName;
    QString caption;
    QSize size;
    TLookupTable table;
    QString nameField;            // the row's name, before the address
    QStringList furtherFields;    // after the address
    QList<TRecordColumn> columns; // the grid's, where there is one
    const char *nameEdit;         // the editors' object names that differ
    const char *websiteEdit;
};

// Base of the company and customer dialogs: a name and an address, bound alike, with the name
// and address lines capitalised and the focus in the name box.
class TqmsAddressDialog : public TqmsTableDialog
{
    Q_OBJECT
public:
    TqmsAddressDialog(const TRecordContext &context, const QString &helpTopic, const TAddressTable &table,
                      QWidget *parent = nullptr);

protected:
    void focusFirstEditor() override;

    QLineEdit *edtName, *edtTradeName, *edtAddress1, *edtAddress2, *edtCity, *edtState, *edtZip, *edtPhone1,
        *edtAreaCode, *edtFax1, *edtFax2, *edtWebsite, *edtEmail;
};
