#pragma once
#include <QLabel>

// A one-line plain-text label that never widens its layout: a text longer than the room is elided
// (at the end by default, so its start stays readable) and shown in full as the tooltip.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr,
                         Qt::TextElideMode mode = Qt::ElideRight);

    // The text as drawn in the present width.
    virtual QString shownText() const;
    bool isElided() const { return shownText() != text(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    Qt::TextElideMode m_mode;
    // The last elided text and what it was made for: a repaint of an unchanged label shapes
    // nothing anew.
    mutable QString m_shown;
    mutable QString m_shownFrom;
    mutable int m_shownWidth = -1;
};
