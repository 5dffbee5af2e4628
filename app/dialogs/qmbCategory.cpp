#include "app/dialogs/qmbCategory.h"

#include "platform/sql/SqlExec.h"

TqmsCategory::TqmsCategory(const TRecordContext &context, QWidget *parent)
    : TqmsLookupDialog(context,
                       {"qmsCategory", QStringLiteral("Category"), QSize(718, 419), QStringLiteral("dbQmCategory"),
                        QStringLiteral("sColor"), QStringLiteral("Category Name"),
                        QStringLiteral("Category Name:"), QString(), true},
                       parent)
{
}

int TqmsCategory::linkCount(qint64 code)
{
    const QSqlDatabase db = database();
    return sqlValue(db, QStringLiteral("select count(*) from dbQmTasks where iCategory = ?"), {code}, 0).toInt()
           + sqlValue(db, QStringLiteral("select count(*) from dbQmPeriods where iCategory = ?"), {code}, 0).toInt();
}

bool TqmsCategory::confirmLinkedDelete(int links)
{
    return confirmUsedDelete(links, QStringLiteral("task(s) and period(s)"));
}

void TqmsCategory::clearLinks(qint64 code)
{
    const QSqlDatabase db = database();
    sqlExec(db, QStringLiteral("update dbQmTasks set iCategory = null where iCategory = ?"), {code});
    sqlExec(db, QStringLiteral("update dbQmPeriods set iCategory = null where iCategory = ?"), {code});
}


void ShowCategories(const TRecordContext &context)
{
    TqmsCategory dialog(context);
    if (dialog.isOpen())
        dialog.execOnScreen();
}
