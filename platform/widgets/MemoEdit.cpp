#include "platform/widgets/MemoEdit.h"

#include <QKeyEvent>
#include <QMimeData>

namespace {

// A paste or drop takes the data's text; data without text (an image, an empty clipboard) adds nothing.
bool HasPastableText(const QMimeData *source)
{
    return source && source->hasText();
}

// Ctrl+Tab and Ctrl+Shift+Tab leave the box as Tab and Shift+Tab do (Qt keeps Ctrl+Tab for tab
// pages): 1 forwards, -1 backwards, 0 for any other key.
int CtrlTabDirection(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::ControlModifier && mods != (Qt::ControlModifier | Qt::ShiftModifier))
        return 0;
    if (event->key() == Qt::Key_Backtab || (event->key() == Qt::Key_Tab && (mods & Qt::ShiftModifier)))
        return -1;
    return event->key() == Qt::Key_Tab ? 1 : 0;
}

} // namespace

MemoEdit::MemoEdit(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    setTabChangesFocus(true);
}

void MemoEdit::keyPressEvent(QKeyEvent *event)
{
    if (const int direction = CtrlTabDirection(event)) {
        focusNextPrevChild(direction > 0);
        return;
    }
    QTextEdit::keyPressEvent(event);
}

bool MemoEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return !isReadOnly() && HasPastableText(source);
}

void MemoEdit::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !HasPastableText(source))
        return;
    insertPlainText(source->text());
    ensureCursorVisible();
}

PlainMemoEdit::PlainMemoEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

void PlainMemoEdit::keyPressEvent(QKeyEvent *event)
{
    if (const int direction = CtrlTabDirection(event)) {
        focusNextPrevChild(direction > 0);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool PlainMemoEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return !isReadOnly() && HasPastableText(source);
}

void PlainMemoEdit::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !HasPastableText(source))
        return;
    insertPlainText(source->text());
    ensureCursorVisible();
}
