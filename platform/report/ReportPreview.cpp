/*
 * Shows a report on screen one page at a time and lets the user turn pages, zoom, print and
 * export. The dialog owns the document, and the page view inside its scroll area holds a reference
 * to it and paints the current page. Buttons, page box and page keys meet in setCurrentPage, which
 * has the view reread its page and then refreshes the controls. The view keeps the page's text, a
 * table of its lines and a caret in step; arrow keys and screen readers move the caret, and its
 * signal makes the dialog scroll.
 */
#include "platform/report/ReportPreview.h"
#include "platform/widgets/AccessibleName.h"

#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPainter.h"

#include <QAccessibleWidget>

#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The page is painted: screen readers get it as read-only text with a caret (read with the
// arrow keys as any document is), with its number as name.
class ReportPageAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit ReportPageAccessible(ReportPageView *view) : QAccessibleWidget(view, QAccessible::Document) {}

    ReportPageView *view() const { return static_cast<ReportPageView *>(widget()); }

    // Qt finds the text methods below through this cast; without it a screen reader would get only
    // the name, value and state.
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text kind) const override
    {
        // Pages count from 0 in the code and from 1 for the user, so page 0 of 3 is spoken as
        // "Page 1 of 3".
        if (kind == QAccessible::Name)
            return QStringLiteral("Page %1 of %2").arg(view()->page() + 1).arg(view()->pageCount());
        if (kind == QAccessible::Value)
            return view()->pageText();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    // Text: the page, read only; the caret is the view's.
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return view()->caret(); }
    void setCursorPosition(int position) override { view()->setCaret(position); }
    // A negative end means the end of the text: on "abcdef", 2 and -1 give "cdef". Start is
    // clamped first because it is then the lower bound for end.
    QString text(int start, int end) const override
    {
        const QString all = view()->pageText();
        start = std::clamp(start, 0, int(all.size()));
        end = end < 0 ? int(all.size()) : std::clamp(end, start, int(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return int(view()->pageText().size()); }
    // The answer is the rectangle of the whole line holding the offset, moved to screen
    // coordinates; single characters are not measured.
    QRect characterRect(int offset) const override
    {
        const QRect line = view()->lineRect(offset);
        return QRect(view()->mapToGlobal(line.topLeft()), line.size());
    }
    int offsetAtPoint(const QPoint &point) const override { return view()->offsetAt(view()->mapFromGlobal(point)); }
    void scrollToSubstring(int start, int) override { view()->setCaret(start); }
    // The whole text is reported as one run without attributes, so a reader asking at any offset
    // gets the full range back.
    QString attributes(int, int *start, int *end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }
};

// Qt asks its factories about objects of every class. A null answer lets it go on to the next one,
// and the class name is checked before the cast because the cast itself checks nothing.
QAccessibleInterface *ReportPageAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ReportPageView") && object && object->isWidgetType())
        return new ReportPageAccessible(static_cast<ReportPageView *>(object));
    return nullptr;
}

// Painting, size hint, line rectangles and zoom fitting all use this one value; if they differed,
// the caret frame would sit off its line.
constexpr int kPagePad = 12;   // grey border around the page in the view

bool choosePrinter(const ReportPreviewHooks &hooks, QPrinter &printer, QWidget *parent)
{
    // A hook that is set replaces Qt's dialog completely, and its answer is returned as it is.
    if (hooks.choosePrinter)
        return hooks.choosePrinter(printer, parent);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    return dialog.exec() == QDialog::Accepted;
}

void showError(const ReportPreviewHooks &hooks, const QString &text)
{
    if (hooks.showError)
        hooks.showError(text);
    else
        qWarning().noquote() << text;
}

} // namespace

// ---- page view -----------------------------------------------------------------------------

ReportPageView::ReportPageView(const ReportDocument &doc, QWidget *parent) : QWidget(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("pvPage"));
    // The static makes the factory be installed once, by the first view made, however many
    // previews are opened later.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(ReportPageAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(p);
    readPage();
}

// Rebuilds m_text and m_lines together from the current page. Whatever changes m_page must call
// this afterwards, or caret offsets would be looked up in another page's lines.
void ReportPageView::readPage()
{
    m_lines.clear();
    // This holds for a document without pages, where m_page stays 0; text and lines are then both
    // empty, and the methods using m_lines check for that.
    if (m_page >= pageCount()) {
        m_text.clear();
        return;
    }
    const ReportPage &page = m_doc.pages[m_page];
    m_text = ReportPageText(page);
    // One text line per printed line, in the text's order.
    int start = 0;
    for (const ReportLine &line : ReportPageLines(page, true)) {
        TextLine t;
        t.start = start;
        t.y = line.y;
        t.x = line.parts.isEmpty() ? 0 : line.parts.constFirst().x;
        // A line whose first part has no item to take a height from counts as 12 points high, so
        // that it still has a rectangle to frame.
        t.height = line.parts.isEmpty() || !line.parts.constFirst().item ? 12 : line.parts.constFirst().item->lineHeight;
        for (const ReportLinePart &part : line.parts)
            t.x = std::min(t.x, part.x);
        m_lines.append(t);
        // Each line starts just after the previous line break: for "Ab\ncde" the starts are 0 and
        // 3. This relies on the text having one line for each entry of ReportPageLines, in the
        // same order.
        const qsizetype end = m_text.indexOf(QLatin1Char('\n'), start);
        start = end < 0 ? int(m_text.size()) : int(end) + 1;
    }
}

void ReportPageView::setPage(int page)
{
    // Any number is accepted and brought into range: with 3 pages, -1 gives 0 and 9 gives 2. The
    // inner maximum keeps the upper bound at 0 when there are no pages, since std::clamp needs
    // bounds in order.
    const int shown = std::clamp(page, 0, std::max(0, pageCount() - 1));
    const bool changed = shown != m_page;
    // The old text is kept before readPage replaces it, because the accessibility event below
    // reports both the old and the new text.
    const QString before = m_text;
    m_page = shown;
    readPage();
    // The old offset means nothing in the new text. No caretMoved is emitted here;
    // ReportPreview::setCurrentPage scrolls to the top itself.
    m_caret = 0;
    update();
    if (changed && QAccessible::isActive()) {
        QAccessibleEvent name(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&name);
        QAccessibleTextUpdateEvent text(this, 0, before, m_text);
        QAccessible::updateAccessibility(&text);
        QAccessibleTextCursorEvent cursor(this, m_caret);
        QAccessible::updateAccessibility(&cursor);
    }
}

int ReportPageView::lineOf(int offset) const
{
    int line = 0;
    while (line + 1 < m_lines.size() && m_lines[line + 1].start <= offset)
        ++line;
    return line;
}

void ReportPageView::setCaret(int offset)
{
    // The offset may equal the text's length, which is the place after the last character.
    // Clamping here lets the arrow keys pass the caret plus or minus one without checks of their
    // own.
    const int at = std::clamp(offset, 0, int(m_text.size()));
    // A caret that stays where it is causes no repaint, event or scrolling.
    if (at == m_caret)
        return;
    m_caret = at;
    update();
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent cursor(this, m_caret);
        QAccessible::updateAccessibility(&cursor);
    }
    emit caretMoved(lineRect(m_caret));
}

QRect ReportPageView::lineRect(int offset) const
{
    if (m_lines.isEmpty())
        return {};
    const TextLine &line = m_lines[lineOf(offset)];
    // Turns points into view pixels with the same factor PaintReportPage uses. At 96 dpi and zoom
    // 1.5 it is 2, so a line at y 36 has its top at 12 + 72 = 84.
    const double scale = logicalDpiX() / 72.0 * m_zoom;
    const int top = kPagePad + qRound(line.y * scale);
    const int left = kPagePad + qRound(line.x * scale);
    // The rectangle runs from the line's left edge to the right edge of the sheet, not to the end
    // of the text, and is at least one pixel each way.
    return QRect(left, top, std::max(1, width() - kPagePad - left), std::max(1, qRound(line.height * scale)));
}

int ReportPageView::offsetAt(QPoint point) const
{
    // Going up from the last line, the first one whose top is at or above the point wins, so a
    // point in the gap between two lines belongs to the upper one. The horizontal position is
    // ignored, and a point above all lines gives 0.
    for (int i = int(m_lines.size()) - 1; i >= 0; --i)
        if (lineRect(m_lines[i].start).top() <= point.y())
            return m_lines[i].start;
    return 0;
}

void ReportPageView::keyPressEvent(QKeyEvent *event)
{
    // The arrows, Home and End move the caret through the page's text; the rest is the preview's.
    const int line = m_lines.isEmpty() ? 0 : lineOf(m_caret);
    // A line ends at its line break, one before the next line's start; the last line ends with the
    // text. For "Ab\ncde" the ends are 2 and 6.
    auto lineEnd = [this](int i) {
        return i + 1 < m_lines.size() ? m_lines[i + 1].start - 1 : int(m_text.size());
    };
    // Keys with a modifier go on to the base class, as do all keys on a page without lines, where
    // the indexing below would have nothing to refer to.
    if (event->modifiers() == Qt::NoModifier && !m_lines.isEmpty()) {
        switch (event->key()) {
        case Qt::Key_Left: setCaret(m_caret - 1); return;
        case Qt::Key_Right: setCaret(m_caret + 1); return;
        case Qt::Key_Home: setCaret(m_lines[line].start); return;
        case Qt::Key_End: setCaret(lineEnd(line)); return;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const int to = std::clamp(line + (event->key() == Qt::Key_Up ? -1 : 1), 0, int(m_lines.size()) - 1);
            // The caret keeps its column but stops at the end of a shorter line. In "Ab\ncde", Up
            // from offset 6 (column 3) goes to 2, the end of "Ab". The column isn't remembered, so
            // Down from there goes to 5.
            const int column = m_caret - m_lines[line].start;
            setCaret(std::min(m_lines[to].start + column, lineEnd(to)));
            return;
        }
        default: break;
        }
    }
    QWidget::keyPressEvent(event);
}

// The signal is sent although the caret has not moved, so that its line is scrolled into view when
// the page gets the focus; the repaint draws the frame, and focusOutEvent's removes it.
void ReportPageView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
    emit caretMoved(lineRect(m_caret));
}

void ReportPageView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void ReportPageView::setZoom(double zoom)
{
    // The limits keep the page from shrinking to nothing or growing beyond eight times true size,
    // whatever the caller computed.
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    updateGeometry();
    // The scroll area leaves the size of its widget alone by default, so the view has to resize
    // itself for the scroll bars to follow the zoom.
    resize(sizeHint());
    update();
}

int ReportPageView::pageCount() const
{
    return int(m_doc.pages.size());
}

QSize ReportPageView::sizeHint() const
{
    const double dpi = logicalDpiX();
    // US Letter is 612 x 792 points: at 96 dpi and zoom 1 that is 816 x 1056 pixels, and with the
    // border on both sides 840 x 1080.
    return QSize(qRound(m_doc.pageSize.width() * dpi / 72 * m_zoom) + 2 * kPagePad,
                 qRound(m_doc.pageSize.height() * dpi / 72 * m_zoom) + 2 * kPagePad);
}

void ReportPageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect sheet(kPagePad, kPagePad, width() - 2 * kPagePad, height() - 2 * kPagePad);
    // The shadow goes first, three pixels down and right, so that the white sheet covers all but
    // its edge.
    painter.fillRect(sheet.translated(3, 3), QColor(80, 80, 80));
    painter.fillRect(sheet, Qt::white);
    // PaintReportPage expects the page's corner at the origin. It restores the painter when done,
    // so this shift is all that has to be undone before the caret frame, whose rectangle is in
    // view coordinates.
    painter.translate(kPagePad, kPagePad);
    PaintReportPage(painter, m_doc, m_page, logicalDpiX(), m_zoom);
    if (hasFocus() && !m_lines.isEmpty()) {
        // The caret's line is framed, so a sighted helper sees where the reader is.
        painter.resetTransform();
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(lineRect(m_caret).adjusted(-2, -1, 1, 0));
    }
}

// ---- preview -------------------------------------------------------------------------------

ReportPreview::ReportPreview(ReportDocument doc, ReportPreviewHooks hooks, QWidget *parent)
    : QDialog(parent), m_doc(std::move(doc)), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(m_doc.title.isEmpty() ? QStringLiteral("Preview") : QStringLiteral("Preview - ") + m_doc.title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);

    auto tool = [this](const char *name, const QString &text, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        return b;
    };
    btnPrint = tool("btnPrint", QStringLiteral("Print"), QStyle::SP_DialogSaveButton);
    // The style's icon set by tool() stays as the fallback for systems whose icon theme has no
    // printer icon.
    btnPrint->setIcon(QIcon::fromTheme(QStringLiteral("document-print"), btnPrint->icon()));
    btnExport = tool("btnExport", QStringLiteral("Export"), QStyle::SP_ArrowRight);
    btnExport->setPopupMode(QToolButton::InstantPopup);
    auto *exportMenu = new QMenu(btnExport);
    const std::pair<const char *, ReportExportFormat> formats[] = {
        {"PDF file...", ReportExportFormat::Pdf}, {"HTML file...", ReportExportFormat::Html},
        {"Excel workbook...", ReportExportFormat::Xlsx}, {"RTF file...", ReportExportFormat::Rtf},
        {"CSV file...", ReportExportFormat::Csv}};
    for (const auto &[text, format] : formats) {
        QAction *a = exportMenu->addAction(QString::fromLatin1(text));
        a->setObjectName(QStringLiteral("actExport") + ReportExportSuffix(format));
        // The format is copied into the handler, because the loop variable is gone by the time the
        // action is triggered.
        connect(a, &QAction::triggered, this, [this, f = format] { exportAs(f); });
    }
    btnExport->setMenu(exportMenu);
    btnFirst = tool("btnFirst", QStringLiteral("First page"), QStyle::SP_MediaSkipBackward);
    btnPrior = tool("btnPrior", QStringLiteral("Previous page"), QStyle::SP_MediaSeekBackward);
    btnNext = tool("btnNext", QStringLiteral("Next page"), QStyle::SP_MediaSeekForward);
    btnLast = tool("btnLast", QStringLiteral("Last page"), QStyle::SP_MediaSkipForward);
    for (QToolButton *b : {btnFirst, btnPrior, btnNext, btnLast})
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    edtPage = new QSpinBox(this);
    edtPage->setObjectName(QStringLiteral("edtPage"));
    // The box needs a valid range even for an empty document, so the maximum is at least 1.
    edtPage->setRange(1, std::max(1, int(m_doc.pages.size())));
    lblPages = new QLabel(QStringLiteral("of %1").arg(m_doc.pages.size()), this);
    lblPages->setObjectName(QStringLiteral("lblPages"));
    cbZoom = new QComboBox(this);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    cbZoom->addItems({QStringLiteral("Whole Page"), QStringLiteral("Page Width"), QStringLiteral("50%"),
                      QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%")});
    SetSpokenName(edtPage, QStringLiteral("Page"));
    SetSpokenName(cbZoom, QStringLiteral("Zoom"));
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setAutoDefault(false);

    auto *bar = new QHBoxLayout;
    bar->addWidget(btnPrint);
    bar->addWidget(btnExport);
    bar->addSpacing(16);
    for (QWidget *w : std::initializer_list<QWidget *>{btnFirst, btnPrior, edtPage, lblPages, btnNext, btnLast})
        bar->addWidget(w);
    bar->addSpacing(16);
    bar->addWidget(cbZoom);
    bar->addStretch();
    bar->addWidget(close);

    // The view must get the member, not the constructor's argument: that one has been moved from,
    // and the view keeps a reference.
    m_view = new ReportPageView(m_doc, this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sbPages"));
    SetSpokenName(m_scroll, QStringLiteral("Pages"));
    // The focus goes to the page itself, whose text a reader reads; the window opens on it.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // Scrolls to the middle of the caret's line with a margin of one line height above and below,
    // so the whole line shows and not just its centre.
    connect(m_view, &ReportPageView::caretMoved, this,
            [this](const QRect &line) { m_scroll->ensureVisible(line.left(), line.center().y(), 50, line.height()); });
    // The filter sees the view's keys before the view does, which lets the dialog take the page
    // keys.
    m_view->installEventFilter(this);
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);
    // Resizes of the scroll area are watched so that a fitted zoom follows the window.
    m_scroll->installEventFilter(this);

    connect(btnPrint, &QToolButton::clicked, this, [this] { print(); });
    connect(btnFirst, &QToolButton::clicked, this, [this] { setCurrentPage(0); });
    connect(btnPrior, &QToolButton::clicked, this, [this] { setCurrentPage(currentPage() - 1); });
    connect(btnNext, &QToolButton::clicked, this, [this] { setCurrentPage(currentPage() + 1); });
    connect(btnLast, &QToolButton::clicked, this, [this] { setCurrentPage(int(m_doc.pages.size()) - 1); });
    // The box counts from 1. updatePageControls blocks this signal when it writes the page back.
    connect(edtPage, &QSpinBox::valueChanged, this, [this](int v) { setCurrentPage(v - 1); });
    connect(cbZoom, &QComboBox::currentIndexChanged, this, [this] { applyZoom(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    if (const QScreen *s = screen())
        resize(PreviewWindowSize(s->availableGeometry().size()));
    // Index 1 is "Page Width". The zoom is worked out from the scroll area's size, and eventFilter
    // does so again when the layout gives that area its real size.
    cbZoom->setCurrentIndex(1);
    applyZoom();
    updatePageControls();
    m_view->setFocus();
}

// Takes the smaller value in each direction: a work area of 1366 x 728 leaves 1350 x 680, so the
// window becomes 900 x 680.
QSize PreviewWindowSize(const QSize &workArea)
{
    // Room is left for the window frame so the whole window stays inside the work area.
    return QSize(900, 760).boundedTo(workArea - QSize(16, 48));
}

int ReportPreview::currentPage() const
{
    return m_view->page();
}

// Every page change of the dialog comes through here. Callers may pass one page too few or too
// many, such as -1 from the first page, because the view clamps the number.
void ReportPreview::setCurrentPage(int page)
{
    m_view->setPage(page);
    // A new page is shown from its top, wherever the last one was scrolled to.
    m_scroll->verticalScrollBar()->setValue(0);
    updatePageControls();
}

double ReportPreview::zoom() const
{
    return m_view->zoom();
}

void ReportPreview::setZoomText(const QString &text)
{
    const int i = cbZoom->findText(text);
    // A text that isn't in the list leaves the zoom as it was; a new index reaches applyZoom
    // through the box's signal.
    if (i >= 0)
        cbZoom->setCurrentIndex(i);
}

void ReportPreview::applyZoom()
{
    const QString text = cbZoom->currentText();
    const double dpi = m_view->logicalDpiX();
    // The scroll area's own room (not its viewport's), so a scroll bar coming or going changes nothing.
    const QSize room = m_scroll->contentsRect().size() - QSize(2 * kPagePad + 4, 2 * kPagePad + 4);
    const double pageW = m_doc.pageSize.width() * dpi / 72;
    const double pageH = m_doc.pageSize.height() * dpi / 72;
    double zoom = 1.0;
    // "Whole Page" takes the smaller ratio so that both sides fit: with room for 870 x 650 and a
    // page of 816 x 1056 pixels, the ratios are 1.07 and 0.62, and 0.62 is used. "Page Width" sets
    // aside the vertical scroll bar's width whether or not the bar is showing. Percentages are
    // read from the text, so "150%" gives 1.5.
    if (text == QLatin1String("Whole Page"))
        zoom = std::min(room.width() / pageW, room.height() / pageH);
    else if (text == QLatin1String("Page Width"))
        zoom = (room.width() - m_scroll->verticalScrollBar()->sizeHint().width()) / pageW;
    else
        zoom = QString(text).remove(QLatin1Char('%')).toDouble() / 100.0;
    // Before the layout has run, or in a tiny window, the room can be zero or negative; the page
    // is then shown at true size.
    m_view->setZoom(zoom > 0 ? zoom : 1.0);
}

void ReportPreview::updatePageControls()
{
    const int page = currentPage();
    const int last = std::max(0, int(m_doc.pages.size()) - 1);
    // Without the blocker, setValue would call setCurrentPage again from inside the page change.
    const QSignalBlocker block(edtPage);
    edtPage->setValue(page + 1);
    // On the first page the two backward buttons are off and on the last page the two forward
    // ones; with one page or none, all four are.
    btnFirst->setEnabled(page > 0);
    btnPrior->setEnabled(page > 0);
    btnNext->setEnabled(page < last);
    btnLast->setEnabled(page < last);
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    // The first two zoom choices depend on the room available and are fitted again; percentages
    // keep their size. The event still goes on to the scroll area.
    if (watched == m_scroll && event->type() == QEvent::Resize && cbZoom->currentIndex() <= 1)
        applyZoom();
    // The page keys turn pages from the page too, before the scroll area takes them for scrolling.
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool ctrl = key->modifiers() == Qt::ControlModifier;
        // The modifiers must match exactly. Plain Home and End are left to the view, which moves
        // its caret with them, while with Ctrl they go to the first and last page.
        if ((key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown))
            || (ctrl && (key->key() == Qt::Key_Home || key->key() == Qt::Key_End))) {
            keyPressEvent(key);
            // Reporting the key as handled keeps it from the view and the scroll area, which would
            // otherwise act on it a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Keys come here from eventFilter or from a child that did not use them. Those not taken go to
// QDialog, which closes the window on Escape.
void ReportPreview::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown: setCurrentPage(currentPage() + 1); return;
    case Qt::Key_PageUp: setCurrentPage(currentPage() - 1); return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) { setCurrentPage(0); return; }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) { setCurrentPage(int(m_doc.pages.size()) - 1); return; }
        break;
    default: break;
    }
    QDialog::keyPressEvent(event);
}

bool ReportPreview::print()
{
    return PrintReportWithDialog(m_doc, m_hooks, this);
}

bool ReportPreview::exportAs(ReportExportFormat format)
{
    // The proposed name is the title, or "Report" when there is none, with the format's suffix: a
    // title of "Sales" gives "Sales." and the suffix.
    const QString suggested = (m_doc.title.isEmpty() ? QStringLiteral("Report") : m_doc.title)
                              + QLatin1Char('.') + ReportExportSuffix(format);
    const QString filter = ReportExportFilter(format);
    const QString path = m_hooks.saveFileName
                             ? m_hooks.saveFileName(this, filter, suggested)
                             // In the documents folder, not the program's working directory.
                             : QFileDialog::getSaveFileName(
                                   this, QStringLiteral("Export"),
                                   QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                       .filePath(suggested),
                                   filter);
    // An empty path means the user cancelled, so the method returns false without a message; a
    // failed export also returns false, but after showing the error.
    if (path.isEmpty())
        return false;
    QString error;
    if (!ExportReport(m_doc, format, path, &error)) {
        showError(m_hooks, QStringLiteral("The report could not be exported to %1. %2").arg(path, error));
        return false;
    }
    return true;
}

bool PrintReportWithDialog(const ReportDocument &doc, const ReportPreviewHooks &hooks, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    // The paper is set before the dialog so that the user starts from the report's own size and
    // orientation. PrintReport sets it again, since the dialog can change it.
    printer.setPageLayout(ReportPageLayout(doc));
    // The dialog is offered the full run of pages, counted from 1 as PrintReport expects.
    printer.setFromTo(1, int(doc.pages.size()));
    if (!choosePrinter(hooks, printer, parent))
        return false;
    if (!PrintReport(doc, printer)) {
        showError(hooks, QStringLiteral("The report could not be printed."));
        return false;
    }
    return true;
}
