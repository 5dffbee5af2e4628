#pragma once
#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace MemoKeys {
// The most characters a description or comment box holds: what the data file's long-text column
// takes from a typed or pasted entry. A larger paste would also freeze the window while it is laid out.
constexpr int kMaxLength = 65535;
// A paste or drop takes the data's text; data without text (an image, an empty clipboard) adds nothing.
bool HasPastableText(const QMimeData *source);
// Of `text`, what fits in `room` characters, never ending inside a surrogate pair.
QString FittedPaste(const QString &text, int room);
// What the box says when a paste was cut to `kept` of its `pasted` characters.
QString CutPasteNote(qsizetype kept, qsizetype pasted);
// The characters left in a box holding `length` characters with `selected` of them about to be replaced.
int RoomLeft(int length, int selected);
// Shows `note` as a tooltip next to the box's caret.
void TellCut(QWidget *box, const QRect &caret, const QString &note);
// Ctrl+Tab and Ctrl+Shift+Tab leave the box as Tab and Shift+Tab do (Qt keeps Ctrl+Tab for tab
// pages): 1 forwards, -1 backwards, 0 for any other key.
int CtrlTabDirection(const QKeyEvent *event);
// Whether the key types a character into the box (Return included; no shortcut).
bool TypesText(const QKeyEvent *event);
}

// A multi-line box of plain text, as the description and comment boxes are: Tab and Ctrl+Tab move
// on to the next control (Shift+Tab back), and a paste or drop takes the clipboard's text only. Qt 6.4's own
// paste reads the first format of the data even when there is none, which crashes on an empty
// clipboard. A box holds at most kMaxLength characters: a longer paste or drop is cut there, and the
// box says so next to the caret. Edit is QTextEdit or QPlainTextEdit.
template<class Edit>
class PlainTextBox : public Edit
{
public:
    explicit PlainTextBox(QWidget *parent) : Edit(parent) { Edit::setTabChangesFocus(true); }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (const int direction = MemoKeys::CtrlTabDirection(event)) {
            Edit::focusNextPrevChild(direction > 0);
            return;
        }
        // A full box takes no more typed characters.
        if (!Edit::isReadOnly() && MemoKeys::TypesText(event) && roomLeft() <= 0) {
            event->accept();
            QApplication::beep();
            return;
        }
        Edit::keyPressEvent(event);
    }
    bool canInsertFromMimeData(const QMimeData *source) const override
    {
        return !Edit::isReadOnly() && MemoKeys::HasPastableText(source);
    }
    void insertFromMimeData(const QMimeData *source) override
    {
        if (!canInsertFromMimeData(source))
            return;
        const QString text = source->text();
        const QString fitted = MemoKeys::FittedPaste(text, roomLeft());
        Edit::insertPlainText(fitted);
        Edit::ensureCursorVisible();
        if (fitted.size() < text.size())
            MemoKeys::TellCut(this, Edit::cursorRect(), MemoKeys::CutPasteNote(fitted.size(), text.size()));
    }

private:
    int roomLeft() const
    {
        const QTextCursor cursor = Edit::textCursor();
        // The document counts one paragraph end more than its text has.
        return MemoKeys::RoomLeft(Edit::document()->characterCount() - 1,
                                  cursor.selectionEnd() - cursor.selectionStart());
    }
};

class MemoEdit : public PlainTextBox<QTextEdit>
{
public:
    explicit MemoEdit(QWidget *parent = nullptr);
};

// The same for a box built on QPlainTextEdit (notes, typed answers).
class PlainMemoEdit : public PlainTextBox<QPlainTextEdit>
{
public:
    explicit PlainMemoEdit(QWidget *parent = nullptr) : PlainTextBox(parent) {}
};
