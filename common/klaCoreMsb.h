/*
 * Declares a cartoon-bubble popup that sits beside an anchor control and can serve as a plain
 * message, a message box, a tips pager, a guide, a hint list, a text query or a custom panel. A
 * caller fills the plain option structs, passes them to the balloon through its setters, gives it
 * an anchor and calls one of the Show functions. One widget serves these kinds, so the current
 * kind, geometry, timers and modal result are shared state, while the button sets are kept in
 * separate arrays. Outcomes come back as return values or through std::function handlers.
 */
#pragma once
#include "common/klaCoreMsbGeometry.h"
#include "common/klaCoreMsgDX.h"

#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

// Forward declarations are enough here because the header only holds and returns pointers to these
// classes; code that calls their members needs the full headers.
class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class TkvButton;

enum TBalloonKind { bkNone, bkMessage, bkTips, bkHint, bkGuide, bkSpeak, bkThink, bkQuery, bkCustom };

struct TBalloonOptions
{
    TBalloonMetrics Metrics;
    // The byte order is the reverse of QRgb: 0xC0FFFF is blue C0, green FF, red FF, a light
    // yellow. Passed unconverted to QColor it would swap red and blue and come out light cyan.
    quint32 Color = 0xC0FFFF;       // $BBGGRR
    quint32 BorderColor = 0;
    QFont Font;                     // the toolkit's default font, black
    QFont HoverFont;
    bool Office2000Look = true;
};

// ---- options of the dialog kinds --------------------------------------------------------------

struct TCheckBoxOptions
{
    QString Caption;
    QString Hint;
    bool AllowGrayed = false;
    Qt::CheckState State = Qt::Unchecked;
    bool Enabled = true;
    bool Visible = false;

    // A partially checked box counts as not checked, so code that allows the grayed state has to
    // read State itself.
    bool Checked() const { return State == Qt::Checked; }
    // Can only produce the two definite states; a previous Qt::PartiallyChecked is overwritten.
    void setChecked(bool on) { State = on ? Qt::Checked : Qt::Unchecked; }
};

struct TMsgDlgOptions
{
    QString Title;
    QPixmap CustomIcon;
    TCheckBoxOptions CheckBox;
};

// The values of these button enums have two uses: as bit positions in the VisibleButtons masks and
// as indexes into the balloon's button arrays. Reordering them changes both, and a new value needs
// a larger array.
enum TTipsDlgBtn { tbClose, tbNext, tbBack };
enum TGuideDlgBtn { gbClose, gbOptions, gbTips, gbSearch, gbBackPage, gbNextPage };
enum THintDlgBtn { hbOK, hbBackPage, hbNextPage };
// Single bits, meant to be combined: tsHeader | tsBold is 1 + 4 = 5. Each hover flag is its normal
// counterpart shifted left by three, for example tsUnderline 2 and tsHoverUnderline 16.
enum TTopicStyle : unsigned {
    tsHeader = 1u << 0, tsUnderline = 1u << 1, tsBold = 1u << 2, tsItalic = 1u << 3,
    tsHoverUnderline = 1u << 4, tsHoverBold = 1u << 5, tsHoverItalic = 1u << 6
};
using TTopicStyles = unsigned;

// Declared ahead of the class because the handler types below, which the option structs store,
// take a pointer to it.
class TAssistantBalloon;
using TTopicClickEvent = std::function<void(TAssistantBalloon *, int topicId)>;
using TNotifyEvent = std::function<void(TAssistantBalloon *)>;

struct TTopicOptions
{
    QString Text;
    // The Add functions without an id leave -1 here, and ids are not checked for duplicates, so a
    // handler can tell topics apart by id only if the caller gave them distinct ones.
    int ID = -1;
    TTopicStyles Styles = 0;
    TTopicClickEvent OnSelect;
};

// Inherits the value semantics of QList, so copying an options struct copies its topics as well.
// QList has no virtual destructor; do not delete one of these through a QList pointer.
class TTopicsList : public QList<TTopicOptions>
{
public:
    void Add(const QString &s) { AddStyleID(s, 0, -1); }
    void AddID(const QString &s, int id) { AddStyleID(s, 0, id); }
    void AddStyle(const QString &s, TTopicStyles styles) { AddStyleID(s, styles, -1); }
    // The other three Add functions end up here. OnSelect stays empty, so a topic that needs its
    // own handler must have it set afterwards, for instance through last().
    void AddStyleID(const QString &s, TTopicStyles styles, int id)
    {
        TTopicOptions topic;
        topic.Text = s;
        topic.ID = id;
        topic.Styles = styles;
        append(topic);
    }
};

// The program's icon (the style's information icon while the program sets none).
QPixmap DefaultTipsIcon();

struct TTipsDlgOptions
{
    // One bit per TTipsDlgBtn value: 1 + 2 + 4 = 7 shows all three buttons. To hide one, clear its
    // bit, so that 7 without tbBack (4) leaves 3.
    unsigned VisibleButtons = (1u << tbClose) | (1u << tbNext) | (1u << tbBack);
    // Assigning this field directly leaves TipIndex untouched, so a shorter list can leave the
    // index past its end.
    QStringList Tips;
    int TipIndex = -1;
    TNotifyEvent OnTipsTipChange;
    // Evaluated whenever the struct is default-constructed, including as a member of the balloon.
    // QPixmap needs a running QGuiApplication, so no static instance may be built before the
    // application object.
    QPixmap Icon = DefaultTipsIcon();

    // TipIndex kept inside the list (-1 for an empty one).
    static int ClampTipIndex(int index, int count);
    void setTips(const QStringList &tips);
};

struct TGuideDlgOptions
{
    // The default is 1 + 2 + 4 + 8 = 15; the bits for gbBackPage (16) and gbNextPage (32) are not
    // part of it.
    unsigned VisibleButtons = (1u << gbClose) | (1u << gbOptions) | (1u << gbTips) | (1u << gbSearch);
    QPixmap Icon;
    bool AcceptRequest = true;
    bool RequestResult = false;
    TTopicsList Topics;
    QString Title;
    QString Request;
    QString Description;
    TNotifyEvent OnGuideRequestChange;
    TTopicClickEvent OnGuideTopicClick;
    TNotifyEvent OnGuideOptionsClick;
    TNotifyEvent OnGuideSearchClick;
    // The two bool references are outputs: the handler reports the button states by writing to
    // them, as it has no return value.
    std::function<void(TAssistantBalloon *, bool &optionsBtn, bool &searchBtn)> OnGuideGetBtnStates;
};

struct THintDlgOptions
{
    QPixmap Icon;
    TTopicsList Topics;
    QString Title;
    QString Description;
    TTopicClickEvent OnHintTopicClick;
};

// ---- the text block shared by the message, guide, hint and query kinds -------------------------

struct BalloonTextBlock
{
    QRect iconRect;     // empty when no icon is shown
    QRect titleRect;    // empty when the title is hidden
    QRect msgRect;      // empty when the message is hidden
    int panelWidth = 0;
    int y = 0;          // just below the block
};

// Measures and places icon, bold title and word-wrapped message inside the panel.
BalloonTextBlock LayoutBalloonText(const QString &title, const QString &msg, const QFont &font,
                                   const QSize &iconSize, int minWidth, int minContent, int spacing,
                                   bool rightToLeft = false);

// ---- the balloon window ------------------------------------------------------------------------

// A cartoon bubble next to a control. It never owns its anchor: a QPointer follows it and the
// balloon hides when the anchor or its window is hidden or destroyed.
class TAssistantBalloon : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int ModalResult READ modalResult WRITE setModalResult)
public:
    explicit TAssistantBalloon(QWidget *parent = nullptr);
    ~TAssistantBalloon() override;

    // Options; setters assign by value.
    const TBalloonOptions &Options() const { return m_options; }
    const TMsgDlgOptions &MsgDlgOptions() const { return m_msgDlgOptions; }
    void setMsgDlgOptions(const TMsgDlgOptions &options);
    void setTipsDlgOptions(const TTipsDlgOptions &options);
    void setGuideDlgOptions(const TGuideDlgOptions &options);
    void setHintDlgOptions(const THintDlgOptions &options);

    bool Modal() const { return m_modal; }
    bool NoActivate() const { return m_noActivate; }
    TBalloonPos BalloonPos() const { return m_balloonPos; }
    // Only stores the value. It does not move a balloon that is already on screen; Reposition is a
    // separate call.
    void setBalloonPos(TBalloonPos pos) { m_balloonPos = pos; }
    void setAbsolutePositioning(bool on) { m_absolutePositioning = on; }
    void setScaled(bool on) { m_scaled = on; }
    // Reads the balloon's own flag, not QWidget::isVisible(), so the two need not agree at every
    // moment.
    bool Visible() const { return m_visible; }
    // QWidget::show() and hide() go through this virtual, so showing the balloon by the ordinary
    // Qt calls arrives here too.
    void setVisible(bool visible) override;
    // Null when no anchor is set and also after the anchor has been destroyed, so callers must
    // test it each time.
    QWidget *Anchor() const { return m_anchor; }
    void setAnchor(QWidget *anchor);
    void setInternalHide(bool on);
    void setBalloonKind(TBalloonKind kind);
    int AutoHideDelay() const { return m_autoHideDelay; }
    int RelativeOffset() const { return m_relativeOffset; }
    QPainterPath Outline() const { return m_outline; }
    int modalResult() const { return m_modalResult; }
    // Stores the number and does nothing else here. Through the ModalResult property it can also
    // be set by name with setProperty().
    void setModalResult(int result) { m_modalResult = result; }
    int HelpContext() const { return m_helpContext; }

    // Both handlers start out empty, and calling an empty std::function throws, so test them
    // before the call.
    TNotifyEvent OnBalloonShow;
    TNotifyEvent OnBalloonHide;

    // The plain message kind: closes by itself after `timeout` ms (0 = never).
    void ShowMessage(const QString &msg, int timeout, TBalloonShape shape);
    // Distinct from the inherited show(): the names differ only in case, and both can be called on
    // a balloon.
    void Show();
    void ShowNoActivate();
    int ShowModal();
    void Reposition();
    void MoveTo(const QPoint &pos);
    void BringToFront();

    // The dialog kinds.
    int ShowMsgDlg(const QString &msg, const QString &msg2, TMsgDlgType type, TMsgDlgButtons buttons,
                   int helpCtx, TMsgDlgBtn defButton);
    void ShowTipsDlg();
    void ShowGuideDlg();
    int ShowGuideDlgModal();
    void ShowHintDlg();
    int ShowHintDlgModal();
    bool InputQuery(const QString &caption, const QString &prompt, QString &value);
    void ShowCustomDlg();
    int ShowCustomDlgModal();

    // The parts of the window, for tests and for custom panels.
    QWidget *clientPanel() const { return m_clientPanel; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *msgLabel() const { return m_msg; }
    QLabel *iconLabel() const { return m_icon; }
    QCheckBox *checkBox() const { return m_checkBox; }
    QPlainTextEdit *inputBox() const { return m_inputBox; }
    // The index is not range-checked, and the slot is null until a button has been stored in it.
    TkvButton *tipsButton(TTipsDlgBtn b) const { return m_tipsBtn[b]; }
    TkvButton *guideButton(TGuideDlgBtn b) const { return m_guideBtn[b]; }
    // Returns a copy of the list, but the pointers still refer to the live buttons; do not keep
    // them beyond the life of those buttons.
    QList<TkvButton *> guideTopicButtons() const { return m_gTopicBtns; }
    QList<TkvButton *> hintTopicButtons() const { return m_hTopicBtns; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // Receives events of other objects on which this balloon was installed as a filter; returning
    // true stops an event before it reaches its target.
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void setBalloonVisible(bool visible);
    void optionsChanged(int which);
    void layoutUpdate(bool force);
    int textBlock(int minWidth, int minContent);
    void messageLayout();
    void applyShape();
    void animateTick();
    void hideTick();
    void modalCloseStep();
    void anchorGone();
    void mirrorPanel(QWidget *panel);
    bool hasKeyboardControls() const;
    void watchClicks(QWidget *w);
    QRect screenArea() const;
    bool rightToLeft() const;

    // dialog kinds
    TkvButton *makeButton(TkvButton *&slot, const QString &caption, int tag, QWidget *parent);
    int buttonWidth(const QStringList &captions) const;
    void rebuildMsgButtons(bool withDefault, TMsgDlgBtn defButton);
    void rebuildTipsButtons();
    void rebuildGuideButtons();
    void rebuildHintButtons();
    void rebuildQueryButtons();
    void freeButtons(TBalloonKind keep);
    void messageKindLayout();
    void tipsLayout();
    void showTip();
    // The first topic and the line buttons come in by reference, so the same routine can work on
    // either the guide's or the hint's set of fields.
    int topicsLayout(const TTopicsList &topics, int &top, QList<TkvButton *> &lines, TkvButton *prev,
                     TkvButton *more, int y, int room);
    void guideLayout();
    void hintLayout();
    void queryLayout();
    void topicClicked(bool guide, int index);
    void guideSearch();
    void prepareKind(TBalloonKind kind, TBalloonShape shape);
    int showKind(bool modal);

    TBalloonOptions m_options;
    TMsgDlgOptions m_msgDlgOptions;
    TTipsDlgOptions m_tipsDlgOptions;
    TGuideDlgOptions m_guideDlgOptions;
    THintDlgOptions m_hintDlgOptions;

    // Weak pointers that turn null when the widget dies. The window has its own, so it can still
    // be reached once the anchor is gone.
    QPointer<QWidget> m_anchor;
    QPointer<QWidget> m_anchorWindow;
    TBalloonKind m_kind = bkNone;
    TBalloonPos m_balloonPos = bpCenter;
    TBalloonShape m_shape = bsSpeakShape;
    bool m_internalHide = false;
    bool m_noActivate = false;
    bool m_modal = false;
    bool m_visible = false;
    bool m_animating = false;
    bool m_absolutePositioning = false;
    bool m_scaled = false;
    bool m_destroying = false;
    int m_autoHideDelay = 0;
    int m_btnHeight = 0;
    int m_buttonSpace = 0;
    int m_lineHeight = 0;
    int m_relativeOffset = 0;
    int m_modalResult = 0;
    int m_helpContext = 0;
    QPointer<QWidget> m_focusedControl;
    QSize m_clientSize;
    QPoint m_clientOrg;
    int m_extraSize = 0;
    QRect m_scrBounds;
    QRect m_refBounds;
    QPainterPath m_outline;
    // Both timers are members by value: they stop when the balloon is destroyed, and they fire
    // only while an event loop runs in its thread.
    QTimer m_animateTimer;
    QTimer m_hideTimer;

    QWidget *m_clientPanel = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_msg = nullptr;
    QLabel *m_icon = nullptr;
    QFrame *m_dividerTop = nullptr;
    QFrame *m_dividerBottom = nullptr;
    QWidget *m_topicsPanel = nullptr;
    QFrame *m_inputBoxBorder = nullptr;
    QPlainTextEdit *m_inputBox = nullptr;
    QCheckBox *m_checkBox = nullptr;

    TMsgDlgType m_msgType = mtInformation;
    TMsgDlgButtons m_msgButtons = 0;
    int m_msgBtnCount = 0;
    int m_msgBtnWidth = 0;
    // The empty braces matter: they set every slot to null, where a plain std::array of pointers
    // would hold indeterminate values.
    std::array<TkvButton *, 12> m_msgBtn{};
    QString m_tipPadStr;
    int m_tipsBtnCount = 0;
    int m_tipsBtnWidth = 0;
    std::array<TkvButton *, 3> m_tipsBtn{};
    int m_topGTopic = 0;
    QList<TkvButton *> m_gTopicBtns;
    int m_visibleGTopics = 0;
    // If pages start at topics 0, 4 and 7 and the third is showing, this holds 0 and 4 while
    // m_topGTopic is 7.
    QList<int> m_gTopicPages;   // first topics of the pages before this one
    int m_guideBtnCount = 0;
    int m_guideBtnWidth = 0;
    std::array<TkvButton *, 6> m_guideBtn{};
    int m_topHTopic = 0;
    QList<TkvButton *> m_hTopicBtns;
    int m_visibleHTopics = 0;
    QList<int> m_hTopicPages;
    int m_hintBtnWidth = 0;
    std::array<TkvButton *, 3> m_hintBtn{};
    int m_queryBtnWidth = 0;
    std::array<TkvButton *, 2> m_queryBtn{};
    // Held weakly, so it becomes null instead of dangling if the button is deleted first.
    QPointer<TkvButton> m_focusTarget;
};

// The one shared message balloon of the program: above `control`, closing by itself after
// 8 seconds. Both calls may come from any thread; they run on the GUI thread.
void ShowBalloonAt(QWidget *control, const QString &msg, TBalloonPos pos = bpTopLeft, bool scaled = false);
// Takes no control: it acts on the one shared balloon, whichever control that was shown for.
void HideBalloon();
// The shared balloon, or nullptr when none is held.
TAssistantBalloon *SharedBalloon();
