#pragma once
#include "app/dialogs/qmbLookupDialog.h"

// The category list: names with colours that tasks and periods carry.
class TqmsCategory : public TqmsLookupDialog
{
    Q_OBJECT
public:
    explicit TqmsCategory(const TRecordContext &context, QWidget *parent = nullptr);

protected:
    int linkCount(qint64 code) override;
    bool confirmLinkedDelete(int links) override;
    void clearLinks(qint64 code) override;
};

void ShowCategories(const TRecordContext &context);
