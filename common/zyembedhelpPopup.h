#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class TqvFormHelp;

// What the help popup takes from its component.
struct HelpPopupStyle
{
    QFont font;
    QColor color = QColor(0xFF, 0xFF, 0xEE);
    QColor shadowColor = Qt::black;
    bool showShadow = true;
    int marginH = 11;
    int marginV = 7;
    int popupWidth = 300;
    bool adjustPopupWidth = true;
    bool plainText = false;
    QChar tagOpen = QLatin1Char('<');
    QChar tagClose = QLatin1Char('>');
};

// One piece of a line drawn in one font and colour.
struct HelpPopupRun
{
    QString text;
    QFont font;
    QColor color;
};

// The font and colour in force while a line is drawn; tags change it.
struct HelpTagState
{
    QFont font;
    QColor color;
};

// Splits a line at its tags, applying each tag to `state` (which carries on to the next line).
QList<HelpPopupRun> SplitHelpTags(const QString &line, HelpTagState &state, const HelpPopupStyle &style);

// Width of a piece of text as drawn, tags applied from the plain font, trailing blanks ignored.
int HelpTextWidth(const QString &piece, const HelpPopupStyle &style);

struct HelpPopupLayout
{
    QStringList lines;
    int widest = 0;       // margin plus the widest line
    int lineHeight = 0;
    QSize size;
};

// Splits, word-wraps and sizes a help text.
HelpPopupLayout LayoutHelpPopup(const QString &text, const HelpPopupStyle &style);

// Where the popup goes for a show point (centred under it, never at negative coordinates).
QPoint HelpPopupOrigin(const QPoint &showPoint, const QSize &size);

// The whole popup: box, frame, dotted shadow and text; the rest is transparent.
QImage RenderHelpPopup(const HelpPopupLayout &layout, const HelpPopupStyle &style);

// The popup window. It takes the keyboard and closes at the first key press, click, loss of focus,
// its delay, or a close request; it deletes itself when it closes.
class THelpWindow : public QWidget
{
    Q_OBJECT
public:
    THelpWindow(TqvFormHelp *formHelp, QWidget *helpControl, const QPoint &showPoint, const QString &helpMessage);
    ~THelpWindow() override;

    QString HelpMessage() const { return m_helpMessage; }
    QWidget *HelpControl() const { return m_helpControl; }
    const HelpPopupLayout &Layout() const { return m_layout; }
    QImage Bitmap() const { return m_bitmap; }

    // The popup open now, or nullptr.
    static THelpWindow *Current();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void copyText();

    QPointer<TqvFormHelp> m_formHelp;
    QPointer<QWidget> m_helpControl;
    QString m_helpMessage;
    HelpPopupLayout m_layout;
    HelpPopupStyle m_style;
    QImage m_bitmap;
    QImage m_behind;   // the screen under the popup, seen through its shadow
    QTimer m_delay;
    bool m_closed = false;
};
