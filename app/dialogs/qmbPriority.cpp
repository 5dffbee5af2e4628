/*
 * Supplies the texts, size, table and name field of the priority list to the shared lookup dialog,
 * without a colour, and opens it through ShowPriorities.
 */
#include "app/dialogs/qmbPriority.h"

TqmsPriority::TqmsPriority(const TRecordContext &context, QWidget *parent)
    : TqmsLookupDialog(context,
                       {"qmsPriority", QStringLiteral("Priority"), QSize(580, 309),
                        TLookupTable::Priority, QStringLiteral("sPriorityName"), QStringLiteral("Priority"),
                        QStringLiteral("Priority Name:"), QStringLiteral("Enter the Priority Name"), false},
                       parent)
{
}

bool TqmsPriority::confirmLinkedDelete(int links)
{
    // With 2 links the question starts "2 task(s) refer to it."
    return confirmUsedDelete(links, QStringLiteral("task(s)"));
}

void ShowPriorities(const TRecordContext &context)
{
    ShowTableDialog<TqmsPriority>(context);
}
