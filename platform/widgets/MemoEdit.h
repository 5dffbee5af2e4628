#pragma once
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

class QKeyEvent;

namespace MemoKeys {
// A paste or drop takes the data's text; data without text (an image, an empty clipboard) adds nothing.
bool HasPastableText(const QMimeData *source);
// Ctrl+Tab and Ctrl+Shift+Tab leave the box as Tab and Shift+Tab do (Qt keeps Ctrl+Tab for tab
// pages): 1 forwards, -1 backwards, 0 for any other key.
int CtrlTabDirection(const QKeyEvent *event);
}

// A multi-line box of plain text, as the description and comment boxes are: Tab and Ctrl+Tab move
// on to the next control (Shift+Tab back), and a paste or drop takes the clipboard's text only. Qt 6.4's own
// paste reads the first format of the data even when there is none, which crashes on an empty
// clipboard. Edit is QTextEdit or QPlainTextEdit.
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
        Edit::insertPlainText(source->text());
        Edit::ensureCursorVisible();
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
