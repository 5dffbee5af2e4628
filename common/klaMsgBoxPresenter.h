#pragma once
#include "klaCoreMsgDX.h"

// The presenter used when none is installed: a plain modal dialog. The task dialog replaces it.
MessageBoxPresenter &builtInMessageBoxPresenter();

// Plain dialog showing one message box request: icon, title, text, footer and the buttons asked
// for plus "&Co&py to Clipboard" (result 100). Esc and the close button give 2.
class PlainMessageBoxPresenter : public MessageBoxPresenter
{
public:
    int present(const MessageBoxRequest &request) override;
};
