#include "app/dialogs/qmbPriority.h"

#include "platform/sql/SqlExec.h"

TqmsPriority::TqmsPriority(const TRecordContext &context, QWidget *parent)
    : TqmsLookupDialog(context,
                       {"qmsPriority", QStringLiteral("Priority"), QSize(580, 309),
                        QStringLiteral("dbQmPriorities"), QStringLiteral("sPriorityName"), QStringLiteral("Priority"),
                        QStringLiteral("Priority Name:"), QStringLiteral("Enter the Priority Name"), false},
                       parent)
{
}

int TqmsPriority::linkCount(qint64 code)
{
    return sqlValue(database(), QStringLiteral("select count(*) from dbQmTasks where iLinkToPriorityCode = ?"),
                    {code}, 0)
        .toInt();
}

bool TqmsPriority::confirmLinkedDelete(int links)
{
    return confirmUsedDelete(links, QStringLiteral("task(s)"));
}

void TqmsPriority::clearLinks(qint64 code)
{
    sqlExec(database(), QStringLiteral("update dbQmTasks set iLinkToPriorityCode = null where iLinkToPriorityCode = ?"),
            {code});
}

void ShowPriorities(const TRecordContext &context)
{
    TqmsPriority dialog(context);
    if (dialog.isOpen())
        dialog.execOnScreen();
}
