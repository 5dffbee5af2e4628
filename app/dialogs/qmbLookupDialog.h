#pragma once
#include "app/dialogs/qmbTableDialog.h"

class ColorEdit;

// What tells the category and priority dialogs apart.
struct TLookupForm
{
    const char *objectName;
    QString caption;
    QSize size;
    TLookupTable table;
    QString nameField;
    QString nameColumn;   // the grid's caption of the name
    QString nameLabel;
    QString nameHint;
    bool color = false;   // a colour per row (iColor)
};

// The twin list dialogs of categories and priorities: a list at the left, the name (and colour)
// of the current row at the right; both draw their numbers from the "Category" counter.
class TqmsLookupDialog : public TqmsTableDialog
{
    Q_OBJECT
public:
    TqmsLookupDialog(const TRecordContext &context, const TLookupForm &form, QWidget *parent = nullptr);

protected:
    bool checkRequired() override;
    bool askStoreOnCancel() override;
    void focusFirstEditor() override;
    // Asks before a row still in use is deleted; `what` names the rows that use it.
    bool confirmUsedDelete(int links, const QString &what);

    QLineEdit *edtCategory;
    ColorEdit *dxDBColorEdit1 = nullptr;
};
