/*
 * Supplies the key tests and length arithmetic behind the capped text boxes: the box template asks
 * these stateless helpers on key presses and pastes, then acts on the answers itself.
 */
#include "platform/widgets/MemoEdit.h"

#include <QKeyEvent>
#include <QToolTip>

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

bool TypesText(const QKeyEvent *event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    // Return's text is a carriage return, which is not printable, so it needs its own test;
    // Backspace fails both and still works in a full box.
    return !text.isEmpty() && (text.at(0).isPrint() || text.at(0) == QLatin1Char('\r'));
}

QString FittedPaste(const QString &text, int room)
{
    if (room <= 0)
        return QString();
    if (text.size() <= room)
        return text;
    // With room 5 and a pair at indexes 4 and 5, only 4 units are kept.
    const qsizetype kept = text.at(room - 1).isHighSurrogate() ? room - 1 : room;
    return text.left(kept);
}

int RoomLeft(int length, int selected)
{
    // A full box with 10 characters selected has room for 10; an overlong text gives 0, not a
    // negative room.
    return qMax(0, kMaxLength - (length - selected));
}

QString CutPasteNote(qsizetype kept, qsizetype pasted)
{
    return QStringLiteral("This box holds at most %1 characters: only %2 of the %3 pasted characters were taken.")
        .arg(kMaxLength)
        .arg(kept)
        .arg(pasted);
}

void TellCut(QWidget *box, const QRect &caret, const QString &note)
{
    QToolTip::showText(box->mapToGlobal(caret.bottomLeft()), note, box, QRect(), 10000);
}

} // namespace MemoKeys

MemoEdit::MemoEdit(QWidget *parent) : PlainTextBox(parent)
{
    setAcceptRichText(false);
}
