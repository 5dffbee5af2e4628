#pragma once
#include "platform/widgets/ElidedLabel.h"

#include <QGlyphRun>
#include <QHash>
#include <QList>

#include <memory>

// An elided label for a line whose end changes every second, as a running time does. What stays
// from one text to the next (up to its last blank) is laid out once; the changing end is drawn
// from glyphs kept per run of digits or of other characters, so a new second lays out no text,
// and only the part that changed is repainted. It shows, elides, explains in its tooltip and
// tells a screen reader exactly what an ElidedLabel with the same text does; a line it cannot draw
// that way (right-to-left or joined script in the changing part, a wrapped or disabled label) it
// leaves to ElidedLabel.
class TickingLabel : public ElidedLabel
{
    Q_OBJECT
public:
    explicit TickingLabel(const QString &text = {}, QWidget *parent = nullptr);
    ~TickingLabel() override;

    QString shownText() const override;

public slots:
    // QLabel's own would repaint the whole label.
    void setText(const QString &text);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    struct Piece;
    // A piece placed on the line; fewer characters than it holds when the ellipsis cuts it.
    struct Placed
    {
        std::shared_ptr<const Piece> piece;
        qreal x = 0;
        int count = 0;
        bool operator==(const Placed &o) const { return piece == o.piece && x == o.x && count == o.count; }
    };
    struct Line
    {
        QString text;            // what it was laid out for, with the room, font and alignment below
        QRect area;
        int alignment = 0;
        qreal dpi = 0;
        QString shown;
        QList<Placed> parts;     // x from the area's left edge
        QPointF origin;          // where QPainter::drawText would put the line
        qreal naturalWidth = 0;  // up to the end of the last glyph's ink
        qreal height = 0;
        qreal ascent = 0;
    };

    const Line *line() const;
    bool layOut(const QString &text, Line &out) const;
    std::shared_ptr<const Piece> piece(QStringView text) const;
    std::shared_ptr<const Piece> layOutPiece(const QString &text) const;
    QRegion changedRegion(const Line &before, const Line &after) const;
    int inkSlack() const;
    void forget();

    // The steady start of the line and the text that came before, from which the next one finds it.
    mutable QString m_lastText;
    mutable std::shared_ptr<const Piece> m_head;
    mutable QString m_headText;
    // The line elided inside its steady start: the same whatever the end says.
    mutable std::shared_ptr<const Piece> m_cutHead;
    mutable QString m_cutHeadShown;
    mutable int m_cutRoom = -1;
    mutable QHash<QString, std::shared_ptr<const Piece>> m_pieces;
    mutable Line m_line;
    mutable bool m_lineValid = false;
    Line m_before;   // the line the last setText replaced
};
