#pragma once
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportExport.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolButton;

// What the preview asks of the program: its message box, the save dialog and the print dialog.
// Empty members fall back to Qt's own dialogs (errors then go to the log only).
struct ReportPreviewHooks
{
    std::function<void(const QString &text)> showError;
    // The file to export to, or empty when the user cancelled.
    std::function<QString(QWidget *parent, const QString &filter, const QString &suggestedName)> saveFileName;
    // Lets the user choose and set up the printer; false when cancelled.
    std::function<bool(QPrinter &printer, QWidget *parent)> choosePrinter;
};

// The page under the preview's scroll area: one page at a zoom. It takes the focus and holds a
// caret in the page's text, so a screen reader reads the page line by line with the arrow keys.
class ReportPageView : public QWidget
{
    Q_OBJECT
public:
    explicit ReportPageView(const ReportDocument &doc, QWidget *parent = nullptr);
    void setPage(int page);
    void setZoom(double zoom);
    int page() const { return m_page; }
    int pageCount() const;
    // The shown page's lines as text.
    QString pageText() const { return m_text; }
    double zoom() const { return m_zoom; }
    QSize sizeHint() const override;

    // The caret: an offset into pageText().
    int caret() const { return m_caret; }
    void setCaret(int offset);
    // Where the text line holding `offset` is painted, in the view's coordinates.
    QRect lineRect(int offset) const;
    // The offset of the line start nearest to `point` (view coordinates).
    int offsetAt(QPoint point) const;

signals:
    // The caret's line is at `rect` (view coordinates): the preview scrolls it into view.
    void caretMoved(const QRect &rect);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct TextLine
    {
        int start = 0;          // offset of the line in m_text
        double y = 0, x = 0;    // painted position on the page, in points
        double height = 0;
    };
    void readPage();
    int lineOf(int offset) const;

    const ReportDocument &m_doc;
    int m_page = 0;
    double m_zoom = 1.0;
    QString m_text;
    QVector<TextLine> m_lines;
    int m_caret = 0;
};

// The preview's window size on a work area of the given size: 900 x 760, less where the area is smaller.
QSize PreviewWindowSize(const QSize &workArea);

// The report preview: page navigation, zoom, Print and Export. Viewing only: nothing is edited.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    ReportPreview(ReportDocument doc, ReportPreviewHooks hooks, QWidget *parent = nullptr);

    const ReportDocument &document() const { return m_doc; }
    int currentPage() const;                   // from 0
    void setCurrentPage(int page);
    double zoom() const;
    // "Whole Page", "Page Width" or a percentage as the zoom box lists them.
    void setZoomText(const QString &text);

    // Print with the print dialog; false when cancelled or failed.
    bool print();
    // Export with the save dialog; false when cancelled or failed (the failure was shown).
    bool exportAs(ReportExportFormat format);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyZoom();
    void updatePageControls();

    ReportDocument m_doc;
    ReportPreviewHooks m_hooks;
    ReportPageView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QToolButton *btnPrint = nullptr;
    QToolButton *btnExport = nullptr;
    QToolButton *btnFirst = nullptr;
    QToolButton *btnPrior = nullptr;
    QSpinBox *edtPage = nullptr;
    QLabel *lblPages = nullptr;
    QToolButton *btnNext = nullptr;
    QToolButton *btnLast = nullptr;
    QComboBox *cbZoom = nullptr;
};

// Prints a report through the print dialog without a preview ("Print Now").
bool PrintReportWithDialog(const ReportDocument &doc, const ReportPreviewHooks &hooks, QWidget *parent);
