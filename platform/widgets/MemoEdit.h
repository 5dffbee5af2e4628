#pragma once
#include <QPlainTextEdit>
#include <QTextEdit>

class QMimeData;

// A multi-line box of plain text, as the description and comment boxes are: Tab and Ctrl+Tab move
// on to the next control (Shift+Tab back), and a paste or drop takes the clipboard's text only. Qt 6.4's own
// paste reads the first format of the data even when there is none, which crashes on an empty
// clipboard.
class MemoEdit : public QTextEdit
{
public:
    explicit MemoEdit(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};

// The same for a box built on QPlainTextEdit (notes, typed answers).
class PlainMemoEdit : public QPlainTextEdit
{
public:
    explicit PlainMemoEdit(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};
