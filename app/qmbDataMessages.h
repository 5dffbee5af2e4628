#pragma once
#include "app/data/QmDataMessages.h"
#include "common/DataErrorBox.h"
#include "common/klaCoreMsgDX.h"

// The data layer's messages as the program's message boxes (information boxes, escaped text).
class TBoxDataMessages : public QmDataMessages
{
public:
    void inform(const QString &title, const QString &text, const QString &footer) override
    {
        TaskInfoBox(title, text, footer);
    }
    QString escaped(const QString &text) const override { return EscapeMessageText(text); }
    void dataError(const SqlError &error, const QString &whatFailed) override { ShowDataError(error, whatFailed); }
};
