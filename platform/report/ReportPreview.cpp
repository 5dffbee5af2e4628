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

// The page is painted: screen readers get it as text, with its number as name.
class ReportPageAccessible : public QAccessibleWidget
{
public:
    explicit ReportPageAccessible(ReportPageView *view) : QAccessibleWidget(view, QAccessible::Document) {}

    QString text(QAccessible::Text kind) const override
    {
        const auto *view = static_cast<const ReportPageView *>(widget());
        if (kind == QAccessible::Name)
            return QStringLiteral("Page %1 of %2").arg(view->page() + 1).arg(view->pageCount());
        if (kind == QAccessible::Value || kind == QAccessible::Description)
            return view->pageText();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface *ReportPageAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ReportPageView") && object && object->isWidgetType())
        return new ReportPageAccessible(static_cast<ReportPageView *>(object));
    return nullptr;
}

constexpr int kPagePad = 12;   // grey border around the page in the view

bool choosePrinter(const ReportPreviewHooks &hooks, QPrinter &printer, QWidget *parent)
{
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
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(ReportPageAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(p);
}

void ReportPageView::setPage(int page)
{
    const int shown = std::clamp(page, 0, std::max(0, pageCount() - 1));
    const bool changed = shown != m_page;
    m_page = shown;
    update();
    if (changed && QAccessible::isActive()) {
        QAccessibleEvent name(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&name);
        QAccessibleValueChangeEvent value(this, pageText());
        QAccessible::updateAccessibility(&value);
    }
}

void ReportPageView::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    updateGeometry();
    resize(sizeHint());
    update();
}

int ReportPageView::pageCount() const
{
    return int(m_doc.pages.size());
}

QString ReportPageView::pageText() const
{
    return m_page < pageCount() ? ReportPageText(m_doc.pages[m_page]) : QString();
}

QSize ReportPageView::sizeHint() const
{
    const double dpi = logicalDpiX();
    return QSize(qRound(m_doc.pageSize.width() * dpi / 72 * m_zoom) + 2 * kPagePad,
                 qRound(m_doc.pageSize.height() * dpi / 72 * m_zoom) + 2 * kPagePad);
}

void ReportPageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect sheet(kPagePad, kPagePad, width() - 2 * kPagePad, height() - 2 * kPagePad);
    painter.fillRect(sheet.translated(3, 3), QColor(80, 80, 80));
    painter.fillRect(sheet, Qt::white);
    painter.translate(kPagePad, kPagePad);
    PaintReportPage(painter, m_doc, m_page, logicalDpiX(), m_zoom);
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

    m_view = new ReportPageView(m_doc, this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sbPages"));
    SetSpokenName(m_scroll, QStringLiteral("Pages"));
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);
    m_scroll->installEventFilter(this);

    connect(btnPrint, &QToolButton::clicked, this, [this] { print(); });
    connect(btnFirst, &QToolButton::clicked, this, [this] { setCurrentPage(0); });
    connect(btnPrior, &QToolButton::clicked, this, [this] { setCurrentPage(currentPage() - 1); });
    connect(btnNext, &QToolButton::clicked, this, [this] { setCurrentPage(currentPage() + 1); });
    connect(btnLast, &QToolButton::clicked, this, [this] { setCurrentPage(int(m_doc.pages.size()) - 1); });
    connect(edtPage, &QSpinBox::valueChanged, this, [this](int v) { setCurrentPage(v - 1); });
    connect(cbZoom, &QComboBox::currentIndexChanged, this, [this] { applyZoom(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    if (const QScreen *s = screen())
        resize(PreviewWindowSize(s->availableGeometry().size()));
    cbZoom->setCurrentIndex(1);
    applyZoom();
    updatePageControls();
}

QSize PreviewWindowSize(const QSize &workArea)
{
    // Room is left for the window frame so the whole window stays inside the work area.
    return QSize(900, 760).boundedTo(workArea - QSize(16, 48));
}

int ReportPreview::currentPage() const
{
    return m_view->page();
}

void ReportPreview::setCurrentPage(int page)
{
    m_view->setPage(page);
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
    if (text == QLatin1String("Whole Page"))
        zoom = std::min(room.width() / pageW, room.height() / pageH);
    else if (text == QLatin1String("Page Width"))
        zoom = (room.width() - m_scroll->verticalScrollBar()->sizeHint().width()) / pageW;
    else
        zoom = QString(text).remove(QLatin1Char('%')).toDouble() / 100.0;
    m_view->setZoom(zoom > 0 ? zoom : 1.0);
}

void ReportPreview::updatePageControls()
{
    const int page = currentPage();
    const int last = std::max(0, int(m_doc.pages.size()) - 1);
    const QSignalBlocker block(edtPage);
    edtPage->setValue(page + 1);
    btnFirst->setEnabled(page > 0);
    btnPrior->setEnabled(page > 0);
    btnNext->setEnabled(page < last);
    btnLast->setEnabled(page < last);
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll && event->type() == QEvent::Resize && cbZoom->currentIndex() <= 1)
        applyZoom();
    return QDialog::eventFilter(watched, event);
}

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
    printer.setPageLayout(ReportPageLayout(doc));
    printer.setFromTo(1, int(doc.pages.size()));
    if (!choosePrinter(hooks, printer, parent))
        return false;
    if (!PrintReport(doc, printer)) {
        showError(hooks, QStringLiteral("The report could not be printed."));
        return false;
    }
    return true;
}
