#pragma once
#include "app/dialogs/qmbLookupDialog.h"

// The category list: names with colours that tasks and periods carry.
class TqmsCategory : public TqmsLookupDialog
{
    Q_OBJECT
public:
    explicit TqmsCategory(const TRecordContext &context, QWidget *parent = nullptr);

protected:
    bool confirmLinkedDelete(int links) override;
};

void ShowCategories(const TRecordContext &context);
