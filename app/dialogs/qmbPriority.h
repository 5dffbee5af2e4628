#pragma once
#include "app/dialogs/qmbLookupDialog.h"

// The priority list; a project's tasks are listed in the order of their priority's number.
class TqmsPriority : public TqmsLookupDialog
{
    Q_OBJECT
public:
    explicit TqmsPriority(const TRecordContext &context, QWidget *parent = nullptr);

protected:
    bool confirmLinkedDelete(int links) override;
};

void ShowPriorities(const TRecordContext &context);
