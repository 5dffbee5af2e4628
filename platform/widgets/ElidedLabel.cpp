/*
 * Draws a label's text cut to the width the layout grants and offers the full text as a tooltip
 * when the two differ. Painting and the tooltip test both go through shownText, which keeps its
 * last result until the text, width, font or style changes.
 */
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/PlainText.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent, Qt::TextElideMode mode)
    : QLabel(text, parent), m_mode(mode)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QString ElidedLabel::shownText() const
{
    const int width = qMax(0, contentsRect().width() - 2 * margin());
    if (width != m_shownWidth || text() != m_shownFrom) {
        // Line breaks become blanks to keep one line, so a text containing them differs from the
        // shown one and counts as elided even when it fits.
        QString line = text();
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        m_shown = fontMetrics().elidedText(line, m_mode, width);
        m_shownFrom = text();
        m_shownWidth = width;
    }
    return m_shown;
}

QSize ElidedLabel::sizeHint() const
{
    // Only the height counts: the width is what the layout gives.
    return {fontMetrics().averageCharWidth() * 4, QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

bool ElidedLabel::event(QEvent *e)
{
    // The cache is keyed by text and width alone; -1 matches no real width and forces a new
    // elision.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        m_shownWidth = -1;   // the same width holds other text now
    // A tooltip set explicitly takes precedence and is left to QLabel.
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto *help = static_cast<QHelpEvent *>(e);
        if (isElided())
            QToolTip::showText(help->globalPos(), PlainToolTip(text()), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(e);
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shownText(), foregroundRole());
}
