#pragma once
#include <QAccessibleTextInterface>
#include <QString>

// A control's shown text as read-only text for a screen reader: no caret, no selection, no
// character positions. The control's accessible interface derives from it and says what it shows.
class ReadOnlyAccessibleText : public QAccessibleTextInterface
{
public:
    virtual QString shownText() const = 0;

    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override
    {
        return shownText().mid(start, end < 0 ? -1 : end - start);
    }
    int characterCount() const override { return int(shownText().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *start, int *end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }
};
