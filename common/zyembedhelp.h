#pragma once
#include "common/zyembedhelpPopup.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// A control's hint is "short|long"; the long part is its help text. The hint lives in the
// control's "Hint" property; without one its tool tip is read.
QString ControlHint(const QWidget *control);
// Sets the hint: the tool tip shows the short part, What's-This the long part.
void SetControlHint(QWidget *control, const QString &hint);
QString GetShortHint(const QString &hint);
QString GetLongHint(const QString &hint);

// The control whose help text answers a question about `control`: the control itself when it has
// a help text (standard OK, Cancel, Apply and Help push buttons get their standard texts), else
// the nearest parent that has one; nullptr when none has.
QWidget *FindHelpControl(QWidget *control);
// The enabled control at a screen point, then FindHelpControl.
QWidget *HelpControlAt(const QPoint &globalPos);

struct TqvFormHelpMargins
{
    int Horizontal = 11;
    int Vertical = 7;
};

struct TqvTextStyle
{
    bool PlainText = false;
    QChar TagOpen = QLatin1Char('<');
    QChar TagClose = QLatin1Char('>');
};

struct TqvWhatsThis
{
    bool Enabled = true;
    QString Caption = QStringLiteral("&What's This?");
};

// "What's This?" help for the form it is created on (component name qvFormHelp): help mode from
// the form's What's This button, F1 over the control under the mouse pointer, and the right-click
// "What's This?" menu. One application-wide event filter serves every form; the popup uses the
// settings of the component on the form that holds the control.
class TqvFormHelp : public QObject
{
    Q_OBJECT
public:
    // `form` must be a widget; the component lives and dies with it.
    explicit TqvFormHelp(QWidget *form);
    ~TqvFormHelp() override;

    QWidget *ParentForm() const { return m_form; }

    bool Active = true;
    bool AdjustPopupWidth = true;
    int DelayInterval = 0;                       // ms until the popup closes by itself; 0 = never
    quint32 Color = 0xEEFFFF;                    // $BBGGRR
    TqvFormHelpMargins Margins;
    int PopupWidth = 300;                        // 40..1000
    quint32 ShadowColor = 0;
    bool ShowShadow = true;
    TqvTextStyle TextStyle;
    bool UseF1 = true;
    TqvWhatsThis WhatsThis;

    QFont Font() const { return m_font; }
    void setFont(const QFont &font);

    std::function<void(TqvFormHelp *, QWidget *helpControl, QString &helpMessage)> OnShow;
    std::function<void(TqvFormHelp *, QWidget *helpControl)> OnHide;
    std::function<void(TqvFormHelp *, QWidget *helpControl, const QPoint &mousePos, bool &showPopup,
                       bool &showHelp)>
        OnWhatsThis;

    // Help mode: the next click shows the help of the control under the pointer.
    void InvokeHelpPointer();
    bool AwaitingForHelp() const { return m_awaitingForHelp; }
    void ShowHelp(const QString &help);
    void ShowHelpFromPoint(const QPoint &showPoint, const QString &help);
    void ShowHelpFromControl(QWidget *control);
    void ShowHelpPopup(QWidget *control, QPoint point, QString text);

    HelpPopupStyle popupStyle() const;

    // The component on the form that holds `control` (the first one there), or nullptr.
    static TqvFormHelp *ComponentOf(QWidget *control);

private:
    friend class WhatsThisFilter;
    void endHelpMode();
    bool showPopupUnderPointer();

    QPointer<QWidget> m_form;
    QFont m_font;
    bool m_awaitingForHelp = false;
};
