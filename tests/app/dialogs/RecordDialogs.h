/*
 * Maps a short name to a newly built dialog over the given context. The names are compared in turn
 * and the first match decides, so callers can run one set of steps over several dialogs by name
 * alone.
 */
#pragma once
// Each record dialog by a short name, as the program opens it to add a row.
#include "app/dialogs/qmbCategory.h"
#include "app/dialogs/qmbCompanyInfo.h"
#include "app/dialogs/qmbCustomerInfo.h"
#include "app/dialogs/qmbEditPeriod.h"
#include "app/dialogs/qmbEditPeriodMove.h"
#include "app/dialogs/qmbEditProject.h"
#include "app/dialogs/qmbEditTask.h"
#include "app/dialogs/qmbPriority.h"

#include <memory>

inline std::unique_ptr<QDialog> MakeRecordDialog(const QString &which, const TRecordContext &c)
{
    if (which == "project")
        return std::make_unique<TqmsEditProject>(c, 1, 0, true);
    if (which == "task")
        return std::make_unique<TqmsEditTask>(c, 1, 0, 0, true, false, true, false);
    if (which == "period")
        return std::make_unique<TqmsEditPeriod>(c, Currency(), 0, 0, 0, false, true, false);
    if (which == "period move")
        return std::make_unique<TqmsEditPeriodMove>(c, 0, 0, 0, QStringLiteral("Design"));
    if (which == "company")
        return std::make_unique<TqmsCompanyInfo>(c);
    if (which == "customers")
        return std::make_unique<TqmsCustomerInfo>(c);
    if (which == "category")
        return std::make_unique<TqmsCategory>(c);
    // This is the fallback: "priority" and any name not matched above, a misspelt one included,
    // end up here. A new dialog needs its own test before this line.
    return std::make_unique<TqmsPriority>(c);
}
