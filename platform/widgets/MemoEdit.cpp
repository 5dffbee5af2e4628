#include "platform/widgets/MemoEdit.h"

#include <QKeyEvent>

namespace MemoKeys {

bool HasPastableText(const QMimeData *source)
{
    return source && source->hasText();
}

int CtrlTabDirection(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::ControlModifier && mods != (Qt::ControlModifier | Qt::ShiftModifier))
        return 0;
    if (event->key() == Qt::Key_Backtab || (event->key() == Qt::Key_Tab && (mods & Qt::ShiftModifier)))
        return -1;
    return event->key() == Qt::Key_Tab ? 1 : 0;
}

} // namespace MemoKeys

MemoEdit::MemoEdit(QWidget *parent) : PlainTextBox(parent)
{
    setAcceptRichText(false);
}
