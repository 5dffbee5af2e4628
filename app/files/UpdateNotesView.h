#pragma once
#include <QTextEdit>

// The read-only view of the update forms (memDebug): the program's status lines and the
// maker's release notes. The notes are shown inert: no resource (image, style sheet) is ever
// loaded, and a link opens only on Ctrl+click and only when it is an http or https address.
class TUpdateNotesView : public QTextEdit
{
    Q_OBJECT
public:
    explicit TUpdateNotesView(QWidget *parent = nullptr);

    void clearView();
    void addText(const QString &text);   // plain text at the end
    void addLineBreak();
    // The notes as the maker publishes them: HTML, or plain text; decoded as UTF-8 unless a
    // byte-order mark says otherwise.
    void insertNotes(const QByteArray &notes);
    void scrollToEnd();

    // What a Ctrl+click on a link opens; empty when the target is refused.
    static QString linkTarget(const QString &href);

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void copyToClipboard();
};
