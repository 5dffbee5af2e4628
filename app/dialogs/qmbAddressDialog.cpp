/*
 * Builds the record table and the bound editors that the company and customer dialogs share,
 * driven by the TAddressTable each of them passes in. A free function makes the table, because the
 * base class needs it before the constructor body runs; the body then binds the editors. Placing
 * them and calling openTable() is left to the derived constructors.
 */
#include "app/dialogs/qmbAddressDialog.h"
#include "platform/widgets/FixedDialog.h"

#include <QLineEdit>

namespace {
TRecordTable *addressTable(const TRecordContext &context, const TAddressTable &table)
{
    // The name column comes first and the address columns follow under fixed names; furtherFields
    // adds what a derived dialog binds beyond them, such as sComment for customers.
    const QStringList fields = QStringList{table.nameField}
                               + QStringList{QStringLiteral("sTradeName"), QStringLiteral("sAddress1"),
                                             QStringLiteral("sAddress2"),  QStringLiteral("sCity"),
                                             QStringLiteral("sState"),     QStringLiteral("sZIP"),
                                             QStringLiteral("sTel1"),      QStringLiteral("sTel2"),
                                             QStringLiteral("sFax1"),      QStringLiteral("sFax2"),
                                             QStringLiteral("sWebsite"),   QStringLiteral("sEmail")}
                               + table.furtherFields;
    return new TRecordTable(QmLookupStore(context.db, context.changes, table.table, fields), table.columns,
                            context.readOnly);
}
} // namespace

TqmsAddressDialog::TqmsAddressDialog(const TRecordContext &context, const QString &helpTopic,
                                     const TAddressTable &table, QWidget *parent)
    : TqmsTableDialog(context, helpTopic, addressTable(context, table), parent)
{
    setObjectName(QLatin1String(table.objectName));
    setWindowTitle(table.caption);
    SetFixedDialogSize(this, table.size);

    edtName = bindEdit(table.nameEdit, table.nameField);
    edtTradeName = bindEdit("edtTradeName", QStringLiteral("sTradeName"));
    edtAddress1 = bindEdit("edtAddress1", QStringLiteral("sAddress1"));
    edtAddress2 = bindEdit("edtAddress2", QStringLiteral("sAddress2"));
    edtCity = bindEdit("edtCity", QStringLiteral("sCity"));
    edtState = bindEdit("edtState", QStringLiteral("sState"));
    edtZip = bindEdit("edtZip", QStringLiteral("sZIP"));
    edtPhone1 = bindEdit("edtPhone1", QStringLiteral("sTel1"));
    edtAreaCode = bindEdit("edtAreaCode", QStringLiteral("sTel2"));
    edtFax1 = bindEdit("edtFax1", QStringLiteral("sFax1"));
    edtFax2 = bindEdit("edtFax2", QStringLiteral("sFax2"));
    edtWebsite = bindEdit(table.websiteEdit, QStringLiteral("sWebsite"));
    edtEmail = bindEdit("edtEmail", QStringLiteral("sEmail"));
    // State, ZIP, numbers, website and email are left out, so they stay as typed.
    for (QLineEdit *e : {edtName, edtTradeName, edtAddress1, edtAddress2, edtCity})
        capitalise(e, true);
}

void TqmsAddressDialog::focusFirstEditor()
{
    // A disabled box cannot take the focus, so in that case it stays where it is.
    if (edtName->isEnabled())
        edtName->setFocus();
}
