/*
 * Builds up a read-only text by appending to it: the program's own plain lines, and notes decoded
 * from bytes and inserted as HTML or plain text. Appending works on a fresh cursor at the end of
 * the document, so text the user has selected is not overwritten, and scrolling is a separate
 * call. The widget does not follow links itself: a mouse release looks up the address under the
 * pointer, filters it and hands it on.
 */
#include "app/files/UpdateNotesView.h"

#include "common/taskdialog/KW.HTML.Render.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStringConverter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QUrl>

namespace {

// Notes come from the network: nothing they name is fetched or read, not even a local file.
class InertDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

} // namespace

TUpdateNotesView::TUpdateNotesView(QWidget *parent) : QTextEdit(parent)
{
    setObjectName(QStringLiteral("memDebug"));
    // The document is swapped before the font is set, since the default font belongs to the
    // document.
    setDocument(new InertDocument(this));
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A read-only status box: text can be selected and copied, but no caret blinks in it.
    setCursorWidth(0);
    setAcceptRichText(false);
    QFont f = font();
    f.setPointSize(10);
    setFont(f);
    document()->setDefaultFont(f);
}

void TUpdateNotesView::clearView()
{
    clear();
}

void TUpdateNotesView::addText(const QString &text)
{
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    // The explicit empty format keeps the text from taking on the bold or link format of the
    // characters before it.
    c.insertText(text, QTextCharFormat());
}

void TUpdateNotesView::addLineBreak()
{
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
}

void TUpdateNotesView::insertNotes(const QByteArray &notes)
{
    // Without a byte-order mark this is empty and UTF-8 is used; the bytes FF FE, for instance,
    // select UTF-16LE.
    const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(notes);
    QStringDecoder decoder(bom.value_or(QStringConverter::Utf8));
    const QString text = decoder(notes);
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    if (Qt::mightBeRichText(text))
        c.insertFragment(QTextDocumentFragment::fromHtml(text, document()));
    else
        c.insertText(text);
    // The program's lines that follow start on a plain line of their own, outside any list or link.
    if (!c.block().text().isEmpty())
        c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    // When the notes end in an empty block, none was inserted above, and that block can still be a
    // list item.
    if (QTextList *list = c.currentList())
        list->remove(c.block());
    c.setBlockFormat(QTextBlockFormat());
    c.setBlockCharFormat(QTextCharFormat());
}

void TUpdateNotesView::scrollToEnd()
{
    moveCursor(QTextCursor::End);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QString TUpdateNotesView::linkTarget(const QString &href)
{
    const QUrl url(href.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url.toString(QUrl::FullyEncoded);
}

void TUpdateNotesView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ControlModifier)) {
        const QString target = linkTarget(anchorAt(e->pos()));
        if (!target.isEmpty()) {
            TKWHTMLRender::RunURL(target);
            e->accept();
            return;
        }
    }
    QTextEdit::mouseReleaseEvent(e);
}

void TUpdateNotesView::contextMenuEvent(QContextMenuEvent *e)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Copy to Clipboard"), this, &TUpdateNotesView::copyToClipboard);
    menu.exec(e->globalPos());
}

void TUpdateNotesView::copyToClipboard()
{
    // The copy does not depend on the selection; moving to the start afterwards drops it again.
    selectAll();
    QGuiApplication::clipboard()->setText(toPlainText());
    moveCursor(QTextCursor::Start);
}
