/*
 * Builds an editable list over one lookup table from a TLookupForm, which names the table, its
 * name field, the texts and whether rows carry a colour. Two helpers turn the form into stored
 * fields and grid columns, and the table made from them goes to the base class. The constructor
 * then sets the grid beside editors bound to the same fields and opens the table last. The
 * overrides add the check of the name, the question on cancelling and the first focus.
 */
#include "app/dialogs/qmbLookupDialog.h"
#include "platform/widgets/AccessibleName.h"
#include "platform/widgets/FixedDialog.h"

#include "common/klaCoreMsgDX.h"
#include "platform/widgets/ColorEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>

namespace {

QStringList lookupFields(const TLookupForm &form)
{
    return form.color ? QStringList{QStringLiteral("iColor"), form.nameField} : QStringList{form.nameField};
}

// A column may only name a field that lookupFields lists too, so both helpers follow the same
// colour switch.
QList<TRecordColumn> lookupColumns(const TLookupForm &form)
{
    QList<TRecordColumn> columns{{form.nameColumn, form.nameField}};
    if (form.color)
        columns.append({QStringLiteral("Color"), QStringLiteral("iColor"), true});
    return columns;
}

} // namespace

TqmsLookupDialog::TqmsLookupDialog(const TRecordContext &context, const TLookupForm &form, QWidget *parent)
    : TqmsTableDialog(context, QStringLiteral("Category"),
                      new TRecordTable(QmLookupStore(context.db, context.changes, form.table, lookupFields(form)),
                                       lookupColumns(form), context.readOnly),
                      parent)
{
    setObjectName(QLatin1String(form.objectName));
    setWindowTitle(form.caption);
    SetFixedDialogSize(this, form.size);

    makeGrid();
    edtCategory = bindEdit("edtCategory", form.nameField, form.nameHint);

    auto *editors = new QWidget;
    auto *grid = new QGridLayout(editors);
    grid->addWidget(NewLabelFor(form.nameLabel, edtCategory), 0, 0);
    grid->addWidget(edtCategory, 1, 0);
    if (form.color) {
        // Without a colour this pointer stays null, so code using it must check first.
        dxDBColorEdit1 = Named(new ColorEdit, "dxDBColorEdit1");
        bindColor(dxDBColorEdit1, QStringLiteral("iColor"));
        grid->addWidget(NewLabelFor(QStringLiteral("Color:"), dxDBColorEdit1), 2, 0);
        grid->addWidget(dxDBColorEdit1, 3, 0);
    }
    // Row 4 is empty and takes the spare height, which keeps the editors at the top with or
    // without the colour rows.
    grid->setRowStretch(4, 1);

    auto *splitter = new QSplitter;
    splitter->addWidget(dgGrid);
    splitter->addWidget(editors);
    splitter->setStretchFactor(0, 1);
    // A form 580 wide starts with 348 for the list and 232 for the editors.
    splitter->setSizes({form.size.width() * 3 / 5, form.size.width() * 2 / 5});

    layOutList(splitter, {btnClose, btnCancel, btnApply});

    // Opened last, when the grid, the bound editors and the layout are in place.
    openTable();
}

bool TqmsLookupDialog::checkRequired()
{
    // A name of blanks alone counts as empty.
    if (edtCategory->text().trimmed().isEmpty()) {
        refuse(edtCategory, QStringLiteral("Please enter a category name"));
        return false;
    }
    return true;
}

bool TqmsLookupDialog::askStoreOnCancel()
{
    // OK means "cancel the changes"; Cancel or closing the box keeps them.
    return TaskConfirmBox(QString(), QStringLiteral("Do you want to cancel current changes?"),
                          QStringLiteral("Save Category"))
           != mrOk;
}

void TqmsLookupDialog::focusFirstEditor()
{
    if (edtCategory->isEnabled())
        edtCategory->setFocus();
}

bool TqmsLookupDialog::confirmUsedDelete(int links, const QString &what)
{
    // Only OK allows the delete; closing the box keeps the row.
    return TaskConfirmBox(QStringLiteral("This entry is still in use"),
                          QStringLiteral("%1 %2 refer to it. Delete it all the same? They stay and no longer "
                                         "refer to it.")
                              .arg(links)
                              .arg(what),
                          QStringLiteral("Delete"))
           == mrOk;
}
