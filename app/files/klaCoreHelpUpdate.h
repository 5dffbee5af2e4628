#pragma once
#include "app/files/UpdateForm.h"

// The Auto-Update dialog of the main window's "Check for new Updates" command: the user starts
// the check, which compares by the Auto-Update rule.
class TklbCoreHelpUpdate : public TUpdateForm
{
    Q_OBJECT
public:
    explicit TklbCoreHelpUpdate(QWidget *parent = nullptr);

    // "Check for Updates".
    void btnCheckClick();
};

// Unless bSkip, shows the Auto-Update dialog modally. Always True.
bool ShowAutoUpdate(bool bSkip);
