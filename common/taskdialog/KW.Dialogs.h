/*
 * Keeps the wanted look of a dialog and what the last run brought back in one QObject, and turns
 * the former into a plain TKWTaskDialogConfig for the form. Notifications of the form arrive in
 * the shape of TKWTaskDialogCallback, which HandleNotification shares, and the protected virtual
 * methods give subclasses a place to react. Changes made during a run travel the other way, as
 * messages through SendDialogMessage. Button items and the progress bar point back to their dialog
 * with raw pointers, so the dialog has to outlive them.
 */
#pragma once
// Task-dialog component: describes a task dialog (caption, main instruction, content, icons, common and
// custom buttons, radio buttons, verification box, expandable information, footer, progress bar) and
// runs it modally through the emulation form. Properties keep their values between runs.

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <vector>

class QWidget;
// Pointers to these classes are enough here, so users of this header do not have to include the
// form that shows the dialog.
class TKWCustomDialogTemplate;
class TKWCustomTaskDialog;

// A small set over an enumeration whose values are below 32.
template <class E>
class TKWSet
{
public:
    constexpr TKWSet() = default;
    constexpr TKWSet(std::initializer_list<E> values)
    {
        // Bits are joined with OR, so a value listed twice has the same effect as one listed once.
        for (E v : values)
            FBits |= bit(v);
    }
    constexpr bool contains(E v) const { return FBits & bit(v); }
    // Changes this set and returns it, so calls can be chained; operator+ and operator- below work
    // on a copy and leave the original alone.
    constexpr TKWSet &include(E v) { FBits |= bit(v); return *this; }
    constexpr TKWSet &exclude(E v) { FBits &= ~bit(v); return *this; }
    constexpr bool empty() const { return FBits == 0; }
    constexpr bool operator==(const TKWSet &o) const { return FBits == o.FBits; }
    constexpr TKWSet operator+(E v) const { TKWSet s = *this; return s.include(v); }
    constexpr TKWSet operator-(E v) const { TKWSet s = *this; return s.exclude(v); }

private:
    // Maps a value to one bit, so tdfExpandFooterArea, which is 1, becomes 2. A value of 32 or
    // more would shift past the width of unsigned, which is undefined. That is why
    // tcbCustomDefault, being 255, must not be put into a set or passed to contains.
    static constexpr unsigned bit(E v) { return 1u << unsigned(v); }
    unsigned FBits = 0;
};

enum TKWTaskDlgPlatformMode { tdmAuto, tdmNever };
enum TKWTaskDialogIcon { tdiNone, tdiCustom, tdiWarning, tdiError, tdiInformation, tdiShield, tdiQuestion };
// The order differs from the TDF_ constants: tdfAllowDialogCancellation is 0 and takes bit 1 in a
// set, while TDF_ALLOW_DIALOG_CANCELLATION is 0x0008. The flags therefore have to be translated
// one at a time, and the bits of a set cannot be copied into dwFlags.
enum TKWTaskDialogFlag {
    tdfAllowDialogCancellation, tdfExpandFooterArea, tdfExpandedByDefault, tdfVerificationFlagChecked,
    tdfCallbackTimer, tdfPositionRelativeToWindow, tdfRtlLayout, tdfCanBeMinimized, tdfUseCommandLinks,
    tdfUseCommandLinksNoIcon, tdfShowProgressBar
};
using TKWTaskDialogFlags = TKWSet<TKWTaskDialogFlag>;
// A fixed underlying type, so tcbCustomDefault below is a valid value.
enum TTaskDialogCommonButton : int { tcbOk, tcbYes, tcbNo, tcbCancel, tcbRetry, tcbClose };
using TTaskDialogCommonButtons = TKWSet<TTaskDialogCommonButton>;
// DefaultButton value meaning "a custom button is the default".
constexpr TTaskDialogCommonButton tcbCustomDefault = TTaskDialogCommonButton(255);
enum TProgressBarState { pbsNormal, pbsError, pbsPaused };

// The description handed to the emulation, with the values of the system's task-dialog record.
namespace KWTaskDlg {
// Each constant is a single bit, so they are combined with OR: command links with a progress bar
// give 0x0010 | 0x0200 = 0x0210.
constexpr unsigned TDF_ENABLE_HYPERLINKS = 0x0001, TDF_USE_HICON_MAIN = 0x0002,
                   TDF_USE_HICON_FOOTER = 0x0004, TDF_ALLOW_DIALOG_CANCELLATION = 0x0008,
                   TDF_USE_COMMAND_LINKS = 0x0010, TDF_USE_COMMAND_LINKS_NO_ICON = 0x0020,
                   TDF_EXPAND_FOOTER_AREA = 0x0040, TDF_EXPANDED_BY_DEFAULT = 0x0080,
                   TDF_VERIFICATION_FLAG_CHECKED = 0x0100, TDF_SHOW_PROGRESS_BAR = 0x0200,
                   TDF_SHOW_MARQUEE_PROGRESS_BAR = 0x0400, TDF_CALLBACK_TIMER = 0x0800,
                   TDF_POSITION_RELATIVE_TO_WINDOW = 0x1000, TDF_RTL_LAYOUT = 0x2000,
                   TDF_NO_DEFAULT_RADIO_BUTTON = 0x4000, TDF_CAN_BE_MINIMIZED = 0x8000;

// These match the bits TKWSet gives the common buttons: tcbRetry is 4, and 1 << 4 is 16.
// Reordering TTaskDialogCommonButton would end that match.
constexpr unsigned TDCBF_OK_BUTTON = 1, TDCBF_YES_BUTTON = 2, TDCBF_NO_BUTTON = 4,
                   TDCBF_CANCEL_BUTTON = 8, TDCBF_RETRY_BUTTON = 16, TDCBF_CLOSE_BUTTON = 32;

// Numbers that name a single common button, as opposed to the bit masks above. They stay below
// 100, where the ids of the dialog's own items begin, so the two ranges do not meet.
constexpr int IDOK = 1, IDCANCEL = 2, IDRETRY = 4, IDYES = 6, IDNO = 7, IDCLOSE = 8;

// System icon numbers, used when an icon is not passed as a picture.
constexpr int TD_WARNING_ICON = 0xFFFF, TD_ERROR_ICON = 0xFFFE, TD_INFORMATION_ICON = 0xFFFD,
              TD_SHIELD_ICON = 0xFFFC, TD_QUESTION_ICON = 32514;

enum Notification : unsigned {
    TDN_CREATED = 0, TDN_NAVIGATED = 1, TDN_BUTTON_CLICKED = 2, TDN_HYPERLINK_CLICKED = 3,
    TDN_TIMER = 4, TDN_DESTROYED = 5, TDN_RADIO_BUTTON_CLICKED = 6, TDN_DIALOG_CONSTRUCTED = 7,
    TDN_VERIFICATION_CLICKED = 8, TDN_HELP = 9, TDN_EXPANDO_BUTTON_CLICKED = 10
};

constexpr unsigned WM_USER = 0x0400;
enum Message : unsigned {
    // The offsets skip 103 and 109, so an entry needs its explicit number; letting the enumeration
    // count on would shift the later ones. TDM_CLICK_BUTTON, for example, is 1024 + 102 = 1126.
    TDM_NAVIGATE_PAGE = WM_USER + 101, TDM_CLICK_BUTTON = WM_USER + 102,
    TDM_SET_PROGRESS_BAR_STATE = WM_USER + 104, TDM_SET_PROGRESS_BAR_RANGE = WM_USER + 105,
    TDM_SET_PROGRESS_BAR_POS = WM_USER + 106, TDM_SET_PROGRESS_BAR_MARQUEE = WM_USER + 107,
    TDM_SET_ELEMENT_TEXT = WM_USER + 108, TDM_CLICK_RADIO_BUTTON = WM_USER + 110,
    TDM_ENABLE_BUTTON = WM_USER + 111, TDM_ENABLE_RADIO_BUTTON = WM_USER + 112,
    TDM_CLICK_VERIFICATION = WM_USER + 113, TDM_UPDATE_ELEMENT_TEXT = WM_USER + 114,
    TDM_SET_BUTTON_ELEVATION_REQUIRED_STATE = WM_USER + 115, TDM_UPDATE_ICON = WM_USER + 116
};
// The numbering does not follow the order of the config's text fields: the main instruction comes
// before the content there but is 3 here.
enum ElementText { TDE_CONTENT = 0, TDE_EXPANDED_INFORMATION = 1, TDE_FOOTER = 2, TDE_MAIN_INSTRUCTION = 3 };

using HRESULT = qint32;
constexpr HRESULT S_OK = 0;
// The number does not fit a positive qint32, so the cast wraps it to -2147467259. Failure codes
// are negative for this reason, and S_OK is not.
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
} // namespace KWTaskDlg

struct TKWTaskDialogButton
{
    int nButtonID = 0;
    QString pszButtonText;
    // Compares the id as well as the text, so two buttons with the same caption but different ids
    // are unequal.
    bool operator==(const TKWTaskDialogButton &) const = default;
};

// Answers a notification of the running dialog. `url` carries the link target of a hyperlink click.
using TKWTaskDialogCallback =
    std::function<qintptr(TKWCustomDialogTemplate *dialog, unsigned notification, qintptr wParam,
                          const QString &url)>;

using TKWTaskDlgCustomization = std::function<void(QObject *Sender, TKWCustomDialogTemplate *ADialog)>;

// Holds its strings, icons and button lists by value, so later changes to the dialog's properties
// do not alter a description already built. The parent widget is just pointed to and stays owned
// by others.
struct TKWTaskDialogConfig
{
    QWidget *hwndParent = nullptr;
    unsigned dwFlags = 0;
    unsigned dwCommonButtons = 0;
    QString pszWindowTitle;
    // The flag in dwFlags decides whether this picture or the number below applies, so flag and
    // field have to be set together. The footer pair further down follows the same rule.
    QIcon hMainIcon;          // with TDF_USE_HICON_MAIN
    int pszMainIcon = 0;      // a system icon number otherwise
    QString pszMainInstruction;
    QString pszContent;
    std::vector<TKWTaskDialogButton> pButtons;
    // In the system's record this is the id of a button, not its position in pButtons, and the
    // same goes for nDefaultRadioButton with pRadioButtons.
    int nDefaultButton = 0;
    std::vector<TKWTaskDialogButton> pRadioButtons;
    int nDefaultRadioButton = 0;
    QString pszVerificationText;
    QString pszExpandedInformation;
    QString pszExpandedControlText;
    QString pszCollapsedControlText;
    QIcon hFooterIcon;        // with TDF_USE_HICON_FOOTER
    int pszFooterIcon = 0;
    QString pszFooter;
    // Empty by default, and calling an empty std::function throws, so it needs a test before use.
    // Whatever it captures has to live as long as the description is in use.
    TKWTaskDialogCallback pfCallback;
    int cxWidth = 0;
};

// Lets a pointer to a description travel inside a QVariant, the type of the lParam of
// SendDialogMessage. The QVariant carries just the address, so the description must still exist
// when the receiver reads it.
Q_DECLARE_METATYPE(const TKWTaskDialogConfig *)

class EKWCustomTaskDialog : public std::runtime_error
{
public:
    // Stores the text twice: as UTF-8 for what(), which generic handlers read, and as a QString
    // for message(), which needs no conversion back.
    explicit EKWCustomTaskDialog(const QString &message)
        : std::runtime_error(message.toStdString()), FMessage(message) {}
    QString message() const { return FMessage; }

private:
    QString FMessage;
};

class TKWTaskDlgBasicButtons;

// An item is created for one collection and stays with it. State that the running dialog may have
// to hear about goes through setters defined outside the class, while plain data has inline ones.
class TKWTaskDlgButtonBase
{
public:
    explicit TKWTaskDlgButtonBase(TKWTaskDlgBasicButtons *collection);
    // Virtual because the collection destroys its items through pointers to this base class;
    // without it the derived part would not be destroyed properly.
    virtual ~TKWTaskDlgButtonBase();
    // A copy would carry the same id and the same collection without being owned by it, so items
    // are made through Add instead.
    TKWTaskDlgButtonBase(const TKWTaskDlgButtonBase &) = delete;
    TKWTaskDlgButtonBase &operator=(const TKWTaskDlgButtonBase &) = delete;

    int Id() const { return FId; }
    TKWTaskDlgBasicButtons *Collection() const { return FCollection; }
    bool Enabled() const { return FEnabled; }
    void setEnabled(bool value);
    QString Caption() const { return FCaption; }
    void setCaption(const QString &value);
    // The item has no field for this. The collection keeps one pointer to its default item, so
    // making another item the default cannot leave two of them marked.
    bool Default() const;
    void setDefault(bool value);

protected:
    TKWTaskDlgBasicButtons *FCollection;

private:
    // Has no initial value here, so the constructor has to supply one; being a friend of the
    // dialog, this class may call NextButtonId.
    int FId;
    bool FEnabled = true;
    QString FCaption;
};

class TKWTaskDlgButtonItem : public TKWTaskDlgButtonBase
{
public:
    using TKWTaskDlgButtonBase::TKWTaskDlgButtonBase;
    // Separate from the id: the id tells items apart inside the dialog, while this value is free
    // for the caller to choose and may be shared by several buttons. It starts at 0.
    int ModalResult() const { return FModalResult; }
    void setModalResult(int value) { FModalResult = value; }
    QString CommandLinkHint() const { return FCommandLinkHint; }
    void setCommandLinkHint(const QString &value) { FCommandLinkHint = value; }
    bool ElevationRequired() const { return FElevationRequired; }
    void setElevationRequired(bool value);

private:
    int FModalResult = 0;
    QString FCommandLinkHint;
    bool FElevationRequired = false;
};

// Adds no members. The separate type lets the compiler reject a push button where a radio button
// is expected, as in OnRadioButtonClick.
class TKWTaskDlgRadioButtonItem : public TKWTaskDlgButtonBase
{
public:
    using TKWTaskDlgButtonBase::TKWTaskDlgButtonBase;
};

// An owned collection of button items that keeps at most one default item.
class TKWTaskDlgBasicButtons
{
public:
    // The owner is kept as a bare pointer. The radio flag lets this untyped base tell the two
    // kinds of collection apart, for instance for DefaultItemChanged.
    TKWTaskDlgBasicButtons(TKWCustomTaskDialog *owner, bool radio) : FOwner(owner), FRadio(radio) {}
    // Empties the list in the destructor body, while the collection's other members are still
    // alive for items that reach back to it as they go.
    virtual ~TKWTaskDlgBasicButtons() { Clear(); }
    TKWTaskDlgBasicButtons(const TKWTaskDlgBasicButtons &) = delete;
    TKWTaskDlgBasicButtons &operator=(const TKWTaskDlgBasicButtons &) = delete;

    TKWCustomTaskDialog *Owner() const { return FOwner; }
    bool IsRadio() const { return FRadio; }
    int Count() const { return int(FItems.size()); }
    void Clear();
    void Delete(int index);

protected:
    friend class TKWTaskDlgButtonBase;
    // A null result means that no item is the default.
    TKWTaskDlgButtonBase *DefaultBase() const { return FDefault; }
    void SetDefaultBase(TKWTaskDlgButtonBase *item, bool value);

    // The vector holds pointers, so growth moves these and not the items. A pointer returned by
    // Add therefore stays valid until that item is deleted or the collection is cleared.
    std::vector<std::unique_ptr<TKWTaskDlgButtonBase>> FItems;

private:
    TKWCustomTaskDialog *FOwner;
    bool FRadio;
    // Points into FItems without owning the item, so it has to be reset when that item is removed.
    TKWTaskDlgButtonBase *FDefault = nullptr;
};

// Adds typed access to the untyped base. The static casts are right only as long as FItems holds
// nothing but T, which Add ensures; a subclass that pushes another kind of item would break them.
template <class T>
class TKWTaskDlgButtonsBase : public TKWTaskDlgBasicButtons
{
public:
    using TKWTaskDlgBasicButtons::TKWTaskDlgBasicButtons;

    // The collection owns the new item and the caller gets a plain pointer that must not be
    // deleted. The item's constructor runs before the item is in the list, so Count does not
    // include it yet.
    T *Add()
    {
        FItems.push_back(std::make_unique<T>(this));
        return static_cast<T *>(FItems.back().get());
    }
    // at() throws std::out_of_range for a bad index. A negative one becomes a huge size_t in the
    // cast and ends in the same exception.
    T *Items(int index) const { return static_cast<T *>(FItems.at(size_t(index)).get()); }
    T *Default() const { return static_cast<T *>(DefaultBase()); }
    // Searches from the front and returns null when nothing matches, as happens for the id of a
    // common button such as IDCANCEL.
    T *FindById(int AId) const
    {
        for (const auto &item : FItems)
            if (item->Id() == AId)
                return static_cast<T *>(item.get());
        return nullptr;
    }
    // AButton is overwritten in both cases, so after a false result it is null and not what the
    // caller had in it before.
    bool TryGet(int AId, T *&AButton) const
    {
        AButton = FindById(AId);
        return AButton != nullptr;
    }

    // Makes a range-for loop yield T pointers instead of the owning pointers. It offers just the
    // operators such a loop needs. Adding or deleting items inside the loop can invalidate it, as
    // it wraps a vector iterator.
    class Iterator
    {
    public:
        using Base = std::vector<std::unique_ptr<TKWTaskDlgButtonBase>>::const_iterator;
        explicit Iterator(Base it) : FIt(it) {}
        T *operator*() const { return static_cast<T *>(FIt->get()); }
        Iterator &operator++() { ++FIt; return *this; }
        bool operator!=(const Iterator &o) const { return FIt != o.FIt; }

    private:
        Base FIt;
    };
    Iterator begin() const { return Iterator(FItems.cbegin()); }
    Iterator end() const { return Iterator(FItems.cend()); }
};

class TKWTaskDlgButtons : public TKWTaskDlgButtonsBase<TKWTaskDlgButtonItem>
{
public:
    explicit TKWTaskDlgButtons(TKWCustomTaskDialog *owner) : TKWTaskDlgButtonsBase(owner, false) {}
};

class TKWTaskDlgRadioButtons : public TKWTaskDlgButtonsBase<TKWTaskDlgRadioButtonItem>
{
public:
    explicit TKWTaskDlgRadioButtons(TKWCustomTaskDialog *owner) : TKWTaskDlgButtonsBase(owner, true) {}
};

// Min, Max and MarqueSpeed have no setters of their own and can be changed through Assign alone.
class TKWTaskDlgProgressBar
{
public:
    explicit TKWTaskDlgProgressBar(TKWCustomTaskDialog *owner) : FOwner(owner) {}
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    int Position() const { return FPosition; }
    // Stores the number as given without comparing it to Min and Max.
    void setPosition(int value) { set(FPosition, value); }
    TProgressBarState State() const { return FState; }
    void setState(TProgressBarState value) { set(FState, value); }
    bool Marquee() const { return FMarquee; }
    void setMarquee(bool value) { set(FMarquee, value); }
    int MarqueSpeed() const { return FMarqueSpeed; }
    void Assign(const TKWTaskDlgProgressBar &source);

private:
    template <class V>
    void set(V &field, V value)
    {
        // An unchanged value ends here, so repeated assignments of the same position do not reach
        // the dialog. Otherwise the field is stored before changed() runs, so that code reads the
        // new value.
        if (field == value)
            return;
        field = value;
        changed();
    }
    void changed();

    // Not owned; the dialog owns this object through FProgressBar.
    TKWCustomTaskDialog *FOwner;
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    TProgressBarState FState = pbsNormal;
    bool FMarquee = false;
    int FMarqueSpeed = 0;
};

// Icon edge for the display's dots per inch: small icons 16/20/24, large ones 32/48/64.
int KWTaskDlgIconSize(bool ASmall, double dpi);

class TKWCustomTaskDialog : public QObject
{
    Q_OBJECT
public:
    using TKWTaskDlgButtonClick =
        std::function<void(TKWCustomTaskDialog *Sender, int AModalResult,
                           TKWTaskDlgButtonItem *ACustomButton, bool &ACanClose)>;
    using TKWTaskDlgHyperlinkClick = std::function<void(TKWCustomTaskDialog *Sender, const QString &URL)>;
    using TKWTaskDlgRadioButtonClick =
        std::function<void(TKWCustomTaskDialog *Sender, TKWTaskDlgRadioButtonItem *ARadioButton)>;
    using TKWTaskDlgTimerEvent =
        std::function<void(TKWCustomTaskDialog *Sender, unsigned ATickCount, bool &AReset, bool &AClose)>;
    using TNotifyEvent = std::function<void(TKWCustomTaskDialog *Sender)>;

    explicit TKWCustomTaskDialog(QObject *AOwner = nullptr);
    ~TKWCustomTaskDialog() override;

    int Execute();
    int Execute(QWidget *ParentWnd);
    virtual void BeginNavigate();
    virtual void Navigate();
    void Assign(const TKWCustomTaskDialog &Source);

    // This and LoadIcon are static, so they can be used without creating a dialog.
    static int GetIconSize(bool ASmall);
    static QIcon LoadIcon(TKWTaskDialogIcon AType, bool ASmall);

    // The description the dialog runs with.
    TKWTaskDialogConfig BuildTaskDialogConfig(QWidget *parent);

    TKWTaskDlgPlatformMode PlatformMode() const { return FPlatformMode; }
    void setPlatformMode(TKWTaskDlgPlatformMode value) { FPlatformMode = value; }
    TTaskDialogCommonButtons Buttons() const { return FButtons; }
    // Just stores the value, like setCaption and the other inline setters below, and sends nothing
    // to a dialog that is already open.
    void setButtons(TTaskDialogCommonButtons value) { FButtons = value; }
    QString Caption() const { return FCaption; }
    void setCaption(const QString &value) { FCaption = value; }
    // Dereferences FCustomButtons, so the constructor must have created the collection. The
    // reference stays good for the life of the dialog, since callers cannot replace the collection
    // itself.
    TKWTaskDlgButtons &CustomButtons() { return *FCustomButtons; }
    const TKWTaskDlgButtons &CustomButtons() const { return *FCustomButtons; }
    // Collections cannot be copied, so this has to take over the contents of value item by item
    // into the dialog's own collection, whose items have their own addresses and ids.
    void setCustomButtons(const TKWTaskDlgButtons &value);
    QIcon CustomMainIcon() const { return FCustomMainIcon; }
    void setCustomMainIcon(const QIcon &value);
    QIcon CustomFooterIcon() const { return FCustomFooterIcon; }
    void setCustomFooterIcon(const QIcon &value);
    TTaskDialogCommonButton DefaultButton() const { return FDefaultButton; }
    void setDefaultButton(TTaskDialogCommonButton value);
    QString ExpandButtonCaption() const { return FExpandButtonCaption; }
    void setExpandButtonCaption(const QString &value) { FExpandButtonCaption = value; }
    QString CollapseButtonCaption() const { return FCollapseButtonCaption; }
    void setCollapseButtonCaption(const QString &value) { FCollapseButtonCaption = value; }
    QString ExpandedInformation() const { return FExpandedInformation; }
    void setExpandedInformation(const QString &value);
    TKWTaskDialogFlags Flags() const { return FFlags; }
    void setFlags(TKWTaskDialogFlags value);
    TKWTaskDialogIcon FooterIcon() const { return FFooterIcon; }
    void setFooterIcon(TKWTaskDialogIcon value);
    QString FooterText() const { return FFooterText; }
    void setFooterText(const QString &value);
    int HelpContext() const { return FHelpContext; }
    void setHelpContext(int value) { FHelpContext = value; }
    TKWTaskDialogIcon MainIcon() const { return FMainIcon; }
    void setMainIcon(TKWTaskDialogIcon value);
    TKWTaskDlgProgressBar &ProgressBar() { return *FProgressBar; }
    TKWTaskDlgRadioButtons &RadioButtons() { return *FRadioButtons; }
    const TKWTaskDlgRadioButtons &RadioButtons() const { return *FRadioButtons; }
    void setRadioButtons(const TKWTaskDlgRadioButtons &value);
    QString Text() const { return FText; }
    void setText(const QString &value);
    QString Title() const { return FTitle; }
    void setTitle(const QString &value);
    QString VerificationText() const { return FVerificationText; }
    void setVerificationText(const QString &value) { FVerificationText = value; }

    // The running dialog (nullptr when none), the result and what ended the last run.
    TKWCustomDialogTemplate *Handle() const;
    int ModalResult() const { return FModalResult; }
    // Points to an item owned by CustomButtons, or is null. Deleting that item or clearing the
    // collection ends its life, so callers should not keep the pointer. The same holds for
    // Selected and RadioButtons.
    TKWTaskDlgButtonItem *Clicked() const { return FClicked; }
    TKWTaskDlgRadioButtonItem *Selected() const { return FSelected; }
    QString URL() const { return FURL; }
    QIcon RealMainIcon() const { return FRealMainIcon; }
    QIcon RealFooterIcon() const { return FRealFooterIcon; }

    // Empty until assigned, so each needs a test before it is called.
    TNotifyEvent OnDialogConstructed, OnDialogCreated, OnDialogDestroyed, OnExpanded, OnNavigated,
        OnVerificationClick;
    // The handler answers through ACanClose, which is passed by reference, as are AReset and
    // AClose in OnTimer. The caller has to give them a value first, because a handler may leave
    // them untouched.
    TKWTaskDlgButtonClick OnButtonClick;
    TKWTaskDlgHyperlinkClick OnHyperlinkClick;
    TKWTaskDlgRadioButtonClick OnRadioButtonClick;
    TKWTaskDlgTimerEvent OnTimer;
    TKWTaskDlgCustomization OnCustomize;

    // Sends a message to the running dialog; -1 when none runs or a navigation is pending.
    qintptr SendDialogMessage(unsigned msg, qintptr wParam, const QVariant &lParam);

protected:
    // Virtual, so a subclass can replace the way the dialog is shown while callers keep using
    // Execute.
    virtual int RunDialog(QWidget *ParentWnd);
    virtual bool ButtonClicked(int AModalResult);
    virtual void DialogConstructed();
    virtual void DialogCreated();
    virtual void DialogDestroyed();
    virtual void HyperlinkClicked(const QString &AURL);
    virtual void Navigated();
    virtual void RadioButtonClicked(int AId);
    virtual bool TimerTick(unsigned ATickCount);
    virtual void VerificationClicked(bool AChecked);
    // Takes the same arguments as TKWTaskDialogCallback and returns the same type, so it can be
    // bound to the config's pfCallback directly.
    virtual qintptr HandleNotification(TKWCustomDialogTemplate *dialog, unsigned notification, qintptr wParam,
                                       const QString &url);

private:
    // The friends are the parts that report their own changes; the private methods below are their
    // way in.
    friend class TKWTaskDlgButtonBase;
    friend class TKWTaskDlgButtonItem;
    friend class TKWTaskDlgBasicButtons;
    friend class TKWTaskDlgProgressBar;

    // Returns the current number and then advances: the first call gives 100, the next 101.
    // Numbers are not given out again after an item is deleted, so an old id cannot come to mean a
    // new item.
    int NextButtonId() { return FNextButtonId++; }
    // Takes the base type because, when reached from the base destructor, the derived part of the
    // item is already gone; the pointer is then fit for comparison but not for a downcast.
    void ItemDestroyed(const TKWTaskDlgButtonBase *item);
    void ButtonStateChanged(const TKWTaskDlgButtonBase *item);
    void DefaultItemChanged(bool radio, bool isDefault);
    void SendButtonStates();
    void SendProgressBar();
    void ReloadMainIcon();
    void ReloadFooterIcon();
    // Takes the field by reference, so one method can serve several texts; element tells the
    // dialog which of them changed, in the numbering of ElementText.
    void SetElementText(QString &field, const QString &value, int element);

    TKWTaskDlgPlatformMode FPlatformMode = tdmAuto;
    QPointer<TKWCustomDialogTemplate> FTemplate;
    TKWTaskDlgButtonItem *FClicked = nullptr;
    std::unique_ptr<TKWTaskDlgButtons> FCustomButtons;
    QString FCaption;
    // With the initial flags below, a fresh dialog offers OK and Cancel, has OK as its default and
    // allows cancellation.
    TTaskDialogCommonButtons FButtons{tcbOk, tcbCancel};
    TTaskDialogCommonButton FDefaultButton = tcbOk;
    QString FExpandButtonCaption;
    QString FCollapseButtonCaption;
    TKWTaskDialogFlags FFlags{tdfAllowDialogCancellation};
    QIcon FCustomFooterIcon;
    TKWTaskDialogIcon FFooterIcon = tdiNone;
    QIcon FRealFooterIcon;
    QString FFooterText;
    // A QPointer turns null by itself when the form is deleted, so a finished dialog does not
    // leave a dangling address here.
    QPointer<TKWCustomDialogTemplate> FHandle;
    int FHelpContext = 0;
    QIcon FCustomMainIcon;
    TKWTaskDialogIcon FMainIcon = tdiInformation;
    QIcon FRealMainIcon;
    int FModalResult = 0;
    std::unique_ptr<TKWTaskDlgProgressBar> FProgressBar;
    TKWTaskDlgRadioButtonItem *FSelected = nullptr;
    std::unique_ptr<TKWTaskDlgRadioButtons> FRadioButtons;
    QString FText;
    QString FTitle;
    QString FURL;
    // While this is set SendDialogMessage returns -1, just as it does without a dialog, so that
    // answer alone does not tell the two cases apart.
    bool FNavigatePending = false;
    QString FVerificationText;
    QString FExpandedInformation;
    // Starts well above the largest common id, IDCLOSE with 8, so an id alone shows whether it
    // belongs to a common button or to an item.
    int FNextButtonId = 100;
};

// Adds no behaviour, just a class name of its own in Qt's meta-object system.
class TKWTaskDialog : public TKWCustomTaskDialog
{
    Q_OBJECT
public:
    using TKWCustomTaskDialog::TKWCustomTaskDialog;
};
