#pragma once
// Controls the emulated task dialog is built from: the text label, the button strip, the command link,
// the progress bar and the expander. Their colours come from the palette (see KWTaskColors).

#include "common/taskdialog/KW.HTML.BaseCtrls.h"

#include <QAbstractButton>
#include <QColor>
#include <QPalette>
#include <QPixmap>
#include <QProgressBar>
#include <QWidget>

#include <functional>
#include <vector>

// Fonts of the dialog texts; the face falls back to a metric-compatible one where it is missing.
QFont KWTaskDlgFont(int points);

// The shield glyph (elevation) at a given edge length.
QPixmap KWShieldGlyph(int size);

// Glyph strips, one pixmap per glyph: command-link arrows (16 px: normal, mouse over, disabled,
// shield) and expander chevrons (19 px: up, up hot, up pressed, down, down hot, down pressed).
const std::vector<QPixmap> &KWCommandLinkGlyphs();
const std::vector<QPixmap> &KWCollapseGlyphs();

// Colours of the dialog: the classic light look under a light palette; under a dark one, colours
// taken from the palette so every text stays readable.
struct TKWTaskColors
{
    QColor window;            // the dialog's background: the palette's window colour (Base)
    QColor panel;             // the button strip and footer
    QColor topLine;           // the line above them
    QColor mainInstruction;
    QColor commandLinkText;
    QColor commandLinkHover;  // the fill under the mouse
};
bool KWIsDark(const QColor &background);
TKWTaskColors KWTaskColors(const QPalette &palette);

// Label of the dialog texts: the HTML label with the properties the dialog sets made public.
class TKWTaskHTMLLabel : public TKWCustomHTMLLabel
{
    Q_OBJECT
public:
    using TKWCustomHTMLLabel::TKWCustomHTMLLabel;
};

enum TKWTaskPanelMode { tpmTaskPanel, tpmPanel };

class TKWCustomTaskPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TKWCustomTaskPanel(QWidget *parent = nullptr);

    TKWTaskPanelMode Mode() const { return FMode; }
    void setMode(TKWTaskPanelMode value);
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate(bool aValue);
    bool IsUpdating() const { return FUpdateCount > 0; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int FUpdateCount = 0;
    TKWTaskPanelMode FMode = tpmTaskPanel;
};

class TKWTaskPanel : public TKWCustomTaskPanel
{
    Q_OBJECT
public:
    using TKWCustomTaskPanel::TKWCustomTaskPanel;
};

class TKWCommandLinkButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TKWCommandLinkButton(QWidget *parent = nullptr);

    QString Caption() const { return FCaption; }
    void setCaption(const QString &value);
    QString Note() const { return FNote; }
    void setNote(const QString &value);
    bool IsDefault() const { return FIsDefault; }
    void setIsDefault(bool value);
    void setIsElevationButton(bool value);
    void setMarginVertical(int value);
    bool ShowIcon() const { return FShowIcon; }
    void setShowIcon(bool value);
    int ModalResult() const { return FModalResult; }
    void setModalResult(int value) { FModalResult = value; }

    // The glyph painted for the current state (index into the arrow strip).
    int GlyphIndex() const;

    std::function<void(TKWCommandLinkButton *Sender)> OnClick;

    static QFont CaptionFont();
    static QFont NoteFont();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void UpdateHeight();
    void HandleClick();

    bool FIsDefault = false;
    bool FIsElevationButton = false;
    int FModalResult = 0;
    int FDefaultHeight = 41;
    QString FNote;
    bool FShowIcon = false;
    QString FCaption;
    int FMarginVertical = 10;
    int FMarginHorizontal = 10;
    QRect FTextRect;
    bool FMouseInControl = false;
};

class TKWProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit TKWProgressBar(QWidget *parent = nullptr);

    bool Marquee() const { return FMarquee; }
    void setMarquee(bool value);
    unsigned MarqueeSpeed() const { return FMarqueeSpeed; }
    // The range, kept while a marquee runs and restored when it stops.
    void setBarRange(int min, int max);

private:
    void SendMarqueeSetting();

    bool FMarquee = false;
    unsigned FMarqueeSpeed = 60;
    int FMin = 0;
    int FMax = 100;
};

class TKWCollapseButton : public QWidget
{
    Q_OBJECT
public:
    explicit TKWCollapseButton(QWidget *parent = nullptr);

    QString Caption() const { return FCaption; }
    void setCaption(const QString &value);
    void setCollapsedText(const QString &value);
    void setExpandedText(const QString &value);
    bool Checked() const { return FChecked; }
    void setChecked(bool value);

    // The chevron painted for the current state (index into the expander strip).
    int GlyphIndex() const;
    void Click();

    std::function<void(TKWCollapseButton *Sender)> OnClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool FChecked = false;
    int FCaptionPadding = 5;
    QString FCollapsedText;
    QString FExpandedText;
    bool FMouseAbove = false;
    bool FDown = false;
    QString FCaption;
    int FTextWidth = 0;
    int FTextHeight = 0;
};
