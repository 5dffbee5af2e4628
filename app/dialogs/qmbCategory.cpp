/*
 * Sets up the shared lookup dialog for the category table, with sColor as its extra column, and
 * words the question asked before a category in use is deleted.
 */
#include "app/dialogs/qmbCategory.h"

TqmsCategory::TqmsCategory(const TRecordContext &context, QWidget *parent)
    : TqmsLookupDialog(context,
                       {"qmsCategory", QStringLiteral("Category"), QSize(718, 419), TLookupTable::Category,
                        QStringLiteral("sColor"), QStringLiteral("Category Name"),
                        QStringLiteral("Category Name:"), QString(), true},
                       parent)
{
}

bool TqmsCategory::confirmLinkedDelete(int links)
{
    // The one count covers tasks and periods together.
    return confirmUsedDelete(links, QStringLiteral("task(s) and period(s)"));
}


void ShowCategories(const TRecordContext &context)
{
    ShowTableDialog<TqmsCategory>(context);
}
