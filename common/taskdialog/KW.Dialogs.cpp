/*
 * Keeps the settings of a task dialog and turns them into a description that the emulated dialog
 * runs modally. Execute builds the description, passes it to RunTaskDialogEmulation and maps the
 * returned ids back to button items. While the dialog runs, its callback arrives in
 * HandleNotification, which calls the user's handlers; in the other direction setters reach the
 * dialog through SendDialogMessage. FHandle links the two: it is set on TDN_DIALOG_CONSTRUCTED and
 * cleared on TDN_DESTROYED, and without it a setter only stores its value. Button items and the
 * progress bar know their owner and pass their changes to it.
 */
#include "common/taskdialog/KW.Dialogs.h"

#include "common/taskdialog/KW.Dialogs.Ctrls.h"
#include "common/taskdialog/KW.Dialogs.Template.h"
#include "platform/crash/ExceptionReporter.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <cmath>

using namespace KWTaskDlg;

// ---- button items ----

TKWTaskDlgButtonBase::TKWTaskDlgButtonBase(TKWTaskDlgBasicButtons *collection)
    : FCollection(collection), FId(collection->Owner()->NextButtonId())
{
}

// Removes the pointers that the collection and the owner may hold to this item. Both must still
// exist here, and since the derived part is already gone, the owner may only compare the address.
TKWTaskDlgButtonBase::~TKWTaskDlgButtonBase()
{
    if (FCollection->DefaultBase() == this)
        FCollection->SetDefaultBase(this, false);
    FCollection->Owner()->ItemDestroyed(this);
}

// With no dialog running the value is just stored; SendButtonStates sends it once the dialog is
// constructed, because the description carries no enabled state.
void TKWTaskDlgButtonBase::setEnabled(bool value)
{
    if (FEnabled == value)
        return;
    FEnabled = value;
    FCollection->Owner()->ButtonStateChanged(this);
}

void TKWTaskDlgButtonBase::setCaption(const QString &value)
{
    // Only clearing an existing caption is refused. A new item may stay without one, so copying an
    // unnamed item onto a fresh one does not throw, and BuildTaskDialogConfig shows it as
    // "(Unnamed)".
    if (value.isEmpty() && !FCaption.isEmpty())
        throw EKWCustomTaskDialog(QStringLiteral("Caption cannot be empty"));
    FCaption = value;
}

bool TKWTaskDlgButtonBase::Default() const
{
    return FCollection->DefaultBase() == this;
}

void TKWTaskDlgButtonBase::setDefault(bool value)
{
    FCollection->SetDefaultBase(this, value);
}

void TKWTaskDlgButtonItem::setElevationRequired(bool value)
{
    if (FElevationRequired == value)
        return;
    FElevationRequired = value;
    FCollection->Owner()->ButtonStateChanged(this);
}

void TKWTaskDlgBasicButtons::Clear()
{
    // Deletes from the end, so no remaining items have to be shifted.
    while (!FItems.empty())
        Delete(Count() - 1);
}

void TKWTaskDlgBasicButtons::Delete(int index)
{
    // The item still belongs to the collection while it is destroyed, so it can leave the default.
    FItems.at(size_t(index)).reset();
    // Removes the slot that reset() left empty. An index out of range, including a negative one
    // turned into a huge size_t, has already thrown in at().
    FItems.erase(FItems.begin() + index);
}

// The default is one pointer per collection, so choosing a new item replaces the old one without
// visiting it. Clearing works only for the item that holds the default; for another item it does
// nothing.
void TKWTaskDlgBasicButtons::SetDefaultBase(TKWTaskDlgButtonBase *item, bool value)
{
    if (value) {
        FDefault = item;
        // Lets a custom button take over from a default common button. The owner's
        // setDefaultButton does the reverse by calling setDefault(false), which does not notify
        // the owner, so the two cannot call each other in a loop.
        FOwner->DefaultItemChanged(FRadio, true);
    } else if (FDefault == item) {
        FDefault = nullptr;
    }
}

// ---- progress bar settings ----

void TKWTaskDlgProgressBar::Assign(const TKWTaskDlgProgressBar &source)
{
    // Fields are copied directly and announced once at the end, so a running dialog gets the
    // complete new set instead of a mix of old and new limits and position.
    FMin = source.FMin;
    FMax = source.FMax;
    FPosition = source.FPosition;
    FState = source.FState;
    FMarquee = source.FMarquee;
    FMarqueSpeed = source.FMarqueSpeed;
    changed();
}

void TKWTaskDlgProgressBar::changed()
{
    FOwner->SendProgressBar();
}

// ---- icons ----

int KWTaskDlgIconSize(bool ASmall, double dpi)
{
    // Scales the 96 dpi base size, rounds it to the nearest pixel and then steps down to a
    // supported size. At 120 dpi a small icon gives 20 and stays 20, while a large one gives 40
    // and becomes 32; at 144 dpi the large one gives 48.
    const double s = std::floor((ASmall ? 16 : 32) * dpi / 96.0 + 0.5);
    if (ASmall)
        return s >= 24 ? 24 : s >= 20 ? 20 : 16;
    return s >= 64 ? 64 : s >= 48 ? 48 : 32;
}

int TKWCustomTaskDialog::GetIconSize(bool ASmall)
{
    // Read once, at the first call, and kept for the life of the process. Later changes of the
    // primary screen or its scaling do not alter the icon size; without a screen 96 dpi is used.
    static const double dpi = QGuiApplication::primaryScreen()
                                  ? QGuiApplication::primaryScreen()->logicalDotsPerInchX()
                                  : 96.0;
    return KWTaskDlgIconSize(ASmall, dpi);
}

QIcon TKWCustomTaskDialog::LoadIcon(TKWTaskDialogIcon AType, bool ASmall)
{
    const int size = GetIconSize(ASmall);
    QStyle::StandardPixmap sp;
    switch (AType) {
    case tdiWarning: sp = QStyle::SP_MessageBoxWarning; break;
    case tdiError: sp = QStyle::SP_MessageBoxCritical; break;
    case tdiInformation: sp = QStyle::SP_MessageBoxInformation; break;
    case tdiQuestion: sp = QStyle::SP_MessageBoxQuestion; break;
    case tdiShield: {
        // A style may have no shield of its own; the drawn glyph then takes its place at the same
        // size.
        QPixmap shield = QApplication::style()->standardIcon(QStyle::SP_VistaShield).pixmap(size, size);
        return QIcon(shield.isNull() ? KWShieldGlyph(size) : shield);
    }
    // Kinds without a standard picture, tdiCustom among them, give a null icon, so sp is set
    // whenever the code below the switch is reached.
    default: return QIcon();
    }
    return QIcon(QApplication::style()->standardIcon(sp).pixmap(size, size));
}

// ---- the component ----

TKWCustomTaskDialog::TKWCustomTaskDialog(QObject *AOwner)
    : QObject(AOwner),
      FCustomButtons(std::make_unique<TKWTaskDlgButtons>(this)),
      FProgressBar(std::make_unique<TKWTaskDlgProgressBar>(this)),
      FRadioButtons(std::make_unique<TKWTaskDlgRadioButtons>(this))
{
    ReloadMainIcon();
    ReloadFooterIcon();
}

TKWCustomTaskDialog::~TKWCustomTaskDialog()
{
    // Items report their destruction to the component, so the collections go first.
    FCustomButtons.reset();
    FRadioButtons.reset();
}

TKWCustomDialogTemplate *TKWCustomTaskDialog::Handle() const
{
    return FHandle.data();
}

void TKWCustomTaskDialog::ItemDestroyed(const TKWTaskDlgButtonBase *item)
{
    if (FClicked == item)
        FClicked = nullptr;
    if (FSelected == item)
        FSelected = nullptr;
}

void TKWCustomTaskDialog::setCustomButtons(const TKWTaskDlgButtons &value)
{
    // Clear() would destroy the source items before they could be copied.
    if (&value == FCustomButtons.get())
        return;
    FCustomButtons->Clear();
    for (TKWTaskDlgButtonItem *src : value) {
        // Each copy is a new item with its own id from the owner, so ids are not carried over and
        // must not be compared between two components.
        TKWTaskDlgButtonItem *item = FCustomButtons->Add();
        item->setCaption(src->Caption());
        item->setDefault(src->Default());
        item->setEnabled(src->Enabled());
        item->setModalResult(src->ModalResult());
        item->setCommandLinkHint(src->CommandLinkHint());
        item->setElevationRequired(src->ElevationRequired());
    }
}

void TKWCustomTaskDialog::setRadioButtons(const TKWTaskDlgRadioButtons &value)
{
    if (&value == FRadioButtons.get())
        return;
    FRadioButtons->Clear();
    for (TKWTaskDlgRadioButtonItem *src : value) {
        TKWTaskDlgRadioButtonItem *item = FRadioButtons->Add();
        item->setCaption(src->Caption());
        item->setDefault(src->Default());
        item->setEnabled(src->Enabled());
    }
}

// Copies the settings through the setters, so a running dialog is told of those changes that have
// a message. Event handlers and the results of the last run are not copied.
void TKWCustomTaskDialog::Assign(const TKWCustomTaskDialog &Source)
{
    if (&Source == this)
        return;
    setPlatformMode(Source.PlatformMode());
    setCaption(Source.Caption());
    setTitle(Source.Title());
    setText(Source.Text());
    FProgressBar->Assign(*Source.FProgressBar);
    setRadioButtons(Source.RadioButtons());
    setCustomButtons(Source.CustomButtons());
    setVerificationText(Source.VerificationText());
    setExpandButtonCaption(Source.ExpandButtonCaption());
    setCollapseButtonCaption(Source.CollapseButtonCaption());
    setExpandedInformation(Source.ExpandedInformation());
    setFlags(Source.Flags());
    setButtons(Source.Buttons());
    setFooterText(Source.FooterText());
    setMainIcon(Source.MainIcon());
    // A null custom icon leaves the kind set just above alone; a non-null one selects tdiCustom
    // and loads the picture.
    setCustomMainIcon(Source.CustomMainIcon());
    setFooterIcon(Source.FooterIcon());
    setCustomFooterIcon(Source.CustomFooterIcon());
    // Follows the copying of the buttons, which may already have switched the default to
    // tcbCustomDefault. That value keeps the copied default item, while a common button such as
    // tcbNo clears it.
    setDefaultButton(Source.DefaultButton());
}

void TKWCustomTaskDialog::setCustomMainIcon(const QIcon &value)
{
    FCustomMainIcon = value;
    // A null icon is stored without changing the kind or telling the dialog. In TDM_UPDATE_ICON, 0
    // selects the main icon and 1 the footer icon.
    if (!value.isNull()) {
        FMainIcon = tdiCustom;
        ReloadMainIcon();
        SendDialogMessage(TDM_UPDATE_ICON, 0, QVariant::fromValue(FRealMainIcon));
    }
}

void TKWCustomTaskDialog::setCustomFooterIcon(const QIcon &value)
{
    FCustomFooterIcon = value;
    if (!value.isNull()) {
        FFooterIcon = tdiCustom;
        ReloadFooterIcon();
        SendDialogMessage(TDM_UPDATE_ICON, 1, QVariant::fromValue(FRealFooterIcon));
    }
}

void TKWCustomTaskDialog::setMainIcon(TKWTaskDialogIcon value)
{
    if (FMainIcon == value)
        return;
    FMainIcon = value;
    // Keeps the rule that a custom picture is held only while the kind is tdiCustom, so an old one
    // cannot come back later.
    if (value != tdiCustom)
        FCustomMainIcon = QIcon();
    ReloadMainIcon();
    SendDialogMessage(TDM_UPDATE_ICON, 0, QVariant::fromValue(FRealMainIcon));
}

void TKWCustomTaskDialog::setFooterIcon(TKWTaskDialogIcon value)
{
    if (FFooterIcon == value)
        return;
    FFooterIcon = value;
    if (value != tdiCustom)
        FCustomFooterIcon = QIcon();
    ReloadFooterIcon();
    SendDialogMessage(TDM_UPDATE_ICON, 1, QVariant::fromValue(FRealFooterIcon));
}

void TKWCustomTaskDialog::ReloadMainIcon()
{
    FRealMainIcon = FMainIcon == tdiCustom ? FCustomMainIcon : LoadIcon(FMainIcon, false);
}

void TKWCustomTaskDialog::ReloadFooterIcon()
{
    FRealFooterIcon = FFooterIcon == tdiCustom ? FCustomFooterIcon : LoadIcon(FFooterIcon, true);
}

void TKWCustomTaskDialog::setDefaultButton(TTaskDialogCommonButton value)
{
    FDefaultButton = value;
    // A default item would win over the common button in BuildTaskDialogConfig, so it has to give
    // up its mark here.
    if (value != tcbCustomDefault && FCustomButtons->Default())
        FCustomButtons->Default()->setDefault(false);
}

void TKWCustomTaskDialog::DefaultItemChanged(bool radio, bool isDefault)
{
    // Radio buttons have their own default and must not affect which push button is the default.
    if (!radio && isDefault)
        FDefaultButton = tcbCustomDefault;
}

void TKWCustomTaskDialog::SetElementText(QString &field, const QString &value, int element)
{
    // An unchanged text sends nothing, which spares the running dialog a needless update.
    if (field == value)
        return;
    field = value;
    SendDialogMessage(TDM_SET_ELEMENT_TEXT, element, value);
}

void TKWCustomTaskDialog::setText(const QString &value)
{
    SetElementText(FText, value, TDE_CONTENT);
}

void TKWCustomTaskDialog::setExpandedInformation(const QString &value)
{
    SetElementText(FExpandedInformation, value, TDE_EXPANDED_INFORMATION);
}

void TKWCustomTaskDialog::setFooterText(const QString &value)
{
    SetElementText(FFooterText, value, TDE_FOOTER);
}

void TKWCustomTaskDialog::setTitle(const QString &value)
{
    SetElementText(FTitle, value, TDE_MAIN_INSTRUCTION);
}

void TKWCustomTaskDialog::setFlags(TKWTaskDialogFlags value)
{
    const bool wasChecked = FFlags.contains(tdfVerificationFlagChecked);
    // Stored before the message goes out, so a callback made during the send already sees the new
    // flags. Only a change of the verification mark is sent; the other flags reach the dialog with
    // the next description.
    FFlags = value;
    const bool checked = value.contains(tdfVerificationFlagChecked);
    if (checked != wasChecked)
        SendDialogMessage(TDM_CLICK_VERIFICATION, checked ? 1 : 0, 0);
}

qintptr TKWCustomTaskDialog::SendDialogMessage(unsigned msg, qintptr wParam, const QVariant &lParam)
{
    // Returns -1 when the message is not delivered. Between BeginNavigate and Navigate changes are
    // held back on purpose: they belong to the next page and travel in its description, not to the
    // page still on screen.
    if (!FHandle || FNavigatePending)
        return -1;
    return FHandle->SendTaskMessage(msg, wParam, lParam);
}

void TKWCustomTaskDialog::ButtonStateChanged(const TKWTaskDlgButtonBase *item)
{
    // Radio items leave here, which is what makes the cast to TKWTaskDlgButtonItem below valid:
    // past this point the item comes from the push button collection.
    if (item->Collection()->IsRadio()) {
        SendDialogMessage(TDM_ENABLE_RADIO_BUTTON, item->Id(), item->Enabled() ? 1 : 0);
        return;
    }
    SendDialogMessage(TDM_ENABLE_BUTTON, item->Id(), item->Enabled() ? 1 : 0);
    if (!FFlags.contains(tdfUseCommandLinksNoIcon))
        SendDialogMessage(TDM_SET_BUTTON_ELEVATION_REQUIRED_STATE, item->Id(),
                          static_cast<const TKWTaskDlgButtonItem *>(item)->ElevationRequired() ? 1 : 0);
}

void TKWCustomTaskDialog::SendButtonStates()
{
    for (TKWTaskDlgButtonItem *item : *FCustomButtons)
        ButtonStateChanged(item);
    for (TKWTaskDlgRadioButtonItem *item : *FRadioButtons)
        ButtonStateChanged(item);
}

void TKWCustomTaskDialog::SendProgressBar()
{
    const TKWTaskDlgProgressBar &p = *FProgressBar;
    // Both limits travel in one value, the minimum in the low 16 bits and the maximum in the next
    // 16, so each must fit in 16 bits. A range of 0 to 100 is sent as 100 * 65536 = 6553600.
    SendDialogMessage(TDM_SET_PROGRESS_BAR_RANGE, 0, (p.Min() & 0xFFFF) | ((p.Max() & 0xFFFF) << 16));
    SendDialogMessage(TDM_SET_PROGRESS_BAR_POS, p.Position(), 0);
    // The enumeration counts from 0 but the message counts from 1, so the first state is sent as
    // 1.
    SendDialogMessage(TDM_SET_PROGRESS_BAR_STATE, int(p.State()) + 1, 0);
    SendDialogMessage(TDM_SET_PROGRESS_BAR_MARQUEE, p.Marquee() ? 1 : 0, p.MarqueSpeed());
}

TKWTaskDialogConfig TKWCustomTaskDialog::BuildTaskDialogConfig(QWidget *parent)
{
    TKWTaskDialogConfig c;
    c.hwndParent = parent;
    c.dwFlags = TDF_ENABLE_HYPERLINKS;
    static const std::pair<TKWTaskDialogFlag, unsigned> flagBits[] = {
        {tdfAllowDialogCancellation, TDF_ALLOW_DIALOG_CANCELLATION},
        {tdfExpandFooterArea, TDF_EXPAND_FOOTER_AREA},
        {tdfExpandedByDefault, TDF_EXPANDED_BY_DEFAULT},
        {tdfVerificationFlagChecked, TDF_VERIFICATION_FLAG_CHECKED},
        {tdfCallbackTimer, TDF_CALLBACK_TIMER},
        {tdfPositionRelativeToWindow, TDF_POSITION_RELATIVE_TO_WINDOW},
        {tdfRtlLayout, TDF_RTL_LAYOUT},
        {tdfCanBeMinimized, TDF_CAN_BE_MINIMIZED},
        {tdfUseCommandLinks, TDF_USE_COMMAND_LINKS},
        {tdfUseCommandLinksNoIcon, TDF_USE_COMMAND_LINKS_NO_ICON},
        {tdfShowProgressBar, TDF_SHOW_PROGRESS_BAR}};
    for (const auto &[flag, bit] : flagBits)
        if (FFlags.contains(flag))
            c.dwFlags |= bit;
    // When both command link flags are set, the variant without icons wins.
    if (FFlags.contains(tdfUseCommandLinksNoIcon))
        c.dwFlags &= ~TDF_USE_COMMAND_LINKS;

    static const std::pair<TTaskDialogCommonButton, unsigned> buttonBits[] = {
        {tcbOk, TDCBF_OK_BUTTON},       {tcbYes, TDCBF_YES_BUTTON},     {tcbNo, TDCBF_NO_BUTTON},
        {tcbCancel, TDCBF_CANCEL_BUTTON}, {tcbRetry, TDCBF_RETRY_BUTTON}, {tcbClose, TDCBF_CLOSE_BUTTON}};
    for (const auto &[button, bit] : buttonBits)
        if (FButtons.contains(button))
            c.dwCommonButtons |= bit;
    switch (FDefaultButton) {
    case tcbOk: c.nDefaultButton = IDOK; break;
    case tcbYes: c.nDefaultButton = IDYES; break;
    case tcbNo: c.nDefaultButton = IDNO; break;
    case tcbCancel: c.nDefaultButton = IDCANCEL; break;
    case tcbRetry: c.nDefaultButton = IDRETRY; break;
    case tcbClose: c.nDefaultButton = IDCLOSE; break;
    // Covers tcbCustomDefault: 0 stands until a default item, if there is one, puts in its id
    // further down.
    default: c.nDefaultButton = 0; break;
    }

    c.pszContent = FText;
    c.pszMainInstruction = FTitle;
    c.pszWindowTitle = FCaption;
    c.pszFooter = FFooterText;
    c.pszVerificationText = FVerificationText;
    c.pszExpandedInformation = FExpandedInformation;
    // The names cross over on purpose: the text shown while the section is expanded is the one
    // that offers to collapse it, and the reverse.
    c.pszExpandedControlText = FCollapseButtonCaption;
    c.pszCollapsedControlText = FExpandButtonCaption;

    // The icons are already loaded, system ones included, so they are passed as pictures and the
    // two flags are set in every case.
    c.hMainIcon = FRealMainIcon;
    c.hFooterIcon = FRealFooterIcon;
    c.dwFlags |= TDF_USE_HICON_MAIN | TDF_USE_HICON_FOOTER;

    const bool commandLinks = c.dwFlags & (TDF_USE_COMMAND_LINKS | TDF_USE_COMMAND_LINKS_NO_ICON);
    for (TKWTaskDlgButtonItem *item : *FCustomButtons) {
        QString text = item->Caption();
        // For command links the caption and hint form one text split by a line break: "Save" with
        // the hint "Keep a copy" becomes "Save", a line break, "Keep a copy". An unnamed item gets
        // no hint.
        if (text.isEmpty())
            text = QStringLiteral("(Unnamed)");
        else if (commandLinks)
            text += QLatin1Char('\n') + item->CommandLinkHint();
        c.pButtons.push_back({item->Id(), text});
    }
    // Command links are made from custom buttons, so the style is dropped when there are none.
    if (c.pButtons.empty())
        c.dwFlags &= ~(TDF_USE_COMMAND_LINKS | TDF_USE_COMMAND_LINKS_NO_ICON);
    if (FCustomButtons->Default())
        c.nDefaultButton = FCustomButtons->Default()->Id();

    for (TKWTaskDlgRadioButtonItem *item : *FRadioButtons)
        c.pRadioButtons.push_back({item->Id(), item->Caption()});
    if (FRadioButtons->Default())
        c.nDefaultRadioButton = FRadioButtons->Default()->Id();
    else
        c.dwFlags |= TDF_NO_DEFAULT_RADIO_BUTTON;

    if (FFlags.contains(tdfShowProgressBar) && FProgressBar->Marquee())
        c.dwFlags |= TDF_SHOW_MARQUEE_PROGRESS_BAR;

    // The callback captures this component, and the dialog keeps a copy of the description, so the
    // component must outlive the dialog.
    c.pfCallback = [this](TKWCustomDialogTemplate *dialog, unsigned notification, qintptr wParam,
                          const QString &url) { return HandleNotification(dialog, notification, wParam, url); };
    c.cxWidth = 0;
    return c;
}

int TKWCustomTaskDialog::Execute()
{
    // An open modal dialog is preferred as parent, so that the new dialog belongs to it rather
    // than to a window it blocks. With neither found, the parent is null.
    QWidget *parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    return Execute(parent);
}

int TKWCustomTaskDialog::Execute(QWidget *ParentWnd)
{
    // Cleared first, so a run that ends in an exception does not leave the result of the previous
    // one.
    FModalResult = 0;
    return RunDialog(ParentWnd);
}

int TKWCustomTaskDialog::RunDialog(QWidget *ParentWnd)
{
    const TKWTaskDialogConfig config = BuildTaskDialogConfig(ParentWnd);
    // Handlers run inside the modal loop and may destroy these widgets; the guarded pointers then
    // turn null and the restore steps below are skipped.
    QPointer<QWidget> parent = ParentWnd;
    QPointer<QWidget> focus = QApplication::focusWidget();

    int buttonId = 0;
    int radioId = 0;
    bool verification = false;
    QString failure;
    const HRESULT hr = RunTaskDialogEmulation(config, &buttonId, &radioId, OnCustomize, &verification, &failure);

    if (parent)
        parent->activateWindow();
    if (focus)
        focus->setFocus();
    // Checked after activation and focus are restored, so a failed run gives them back too, and
    // before the out values are read, which are unset on failure.
    if (hr != S_OK)
        throw EKWCustomTaskDialog(failure);

    // A custom button gives its own ModalResult, whatever its id. Any other id is returned as it
    // is, so Cancel gives IDCANCEL.
    if (TKWTaskDlgButtonItem *item = FCustomButtons->FindById(buttonId)) {
        FClicked = item;
        FModalResult = item->ModalResult();
    } else {
        FClicked = nullptr;
        FModalResult = buttonId;
    }
    FSelected = FRadioButtons->FindById(radioId);
    // Stores the user's last choice, so the next run starts with the check box in the same state.
    if (verification)
        FFlags.include(tdfVerificationFlagChecked);
    else
        FFlags.exclude(tdfVerificationFlagChecked);
    return FModalResult;
}

void TKWCustomTaskDialog::BeginNavigate()
{
    if (!FHandle)
        throw EKWCustomTaskDialog(QStringLiteral("Navigation is not allowed outside of execution."));
    // From here on setters only store their values, until Navigate clears the mark and shows them
    // all as one new page.
    FNavigatePending = true;
}

void TKWCustomTaskDialog::Navigate()
{
    if (!FHandle)
        throw EKWCustomTaskDialog(QStringLiteral("Navigation is not allowed outside of execution."));
    // Must be cleared before the page is sent: the states sent in answer to TDN_NAVIGATED go
    // through SendDialogMessage, which would drop them.
    FNavigatePending = false;
    const TKWTaskDialogConfig config = BuildTaskDialogConfig(FHandle->parentWidget());
    // Passes the address of a local variable, so the description is valid only during this call
    // and the receiver has to copy what it keeps.
    FHandle->SendTaskMessage(TDM_NAVIGATE_PAGE, 0, QVariant::fromValue(&config));
}

qintptr TKWCustomTaskDialog::HandleNotification(TKWCustomDialogTemplate *dialog, unsigned notification,
                                                qintptr wParam, const QString &url)
{
    try {
        switch (notification) {
        case TDN_CREATED:
            DialogCreated();
            break;
        case TDN_NAVIGATED:
            // The new page was built from a description without enabled, elevation or progress
            // values, so they are sent again before the user's handler runs.
            SendButtonStates();
            SendProgressBar();
            Navigated();
            break;
        case TDN_BUTTON_CLICKED:
            // The meaning is reversed for the dialog: 0 lets it close, 1 keeps it open.
            return ButtonClicked(int(wParam)) ? 0 : 1;
        case TDN_HYPERLINK_CLICKED:
            HyperlinkClicked(url);
            break;
        case TDN_TIMER:
            return TimerTick(unsigned(wParam)) ? 1 : 0;
        case TDN_DESTROYED:
            // The handler runs while FHandle is still set, so it can use Handle(); afterwards
            // setters go back to storing only.
            DialogDestroyed();
            FHandle = nullptr;
            FTemplate = nullptr;
            break;
        case TDN_RADIO_BUTTON_CLICKED:
            RadioButtonClicked(int(wParam));
            break;
        case TDN_DIALOG_CONSTRUCTED:
            // The handle has to be set first, since SendDialogMessage drops everything without it.
            // The user's handler comes last and finds the dialog in its configured state.
            FHandle = dialog;
            FTemplate = dialog;
            SendButtonStates();
            SendProgressBar();
            DialogConstructed();
            break;
        case TDN_VERIFICATION_CLICKED:
            VerificationClicked(wParam == 1);
            break;
        default:
            break;
        }
    } catch (...) {
        // A handler's failure must not leave the dialog's callback: it goes to the bug report and the
        // dialog carries on.
        ExceptionReporter::reportCurrentException();
    }
    return 0;
}

bool TKWCustomTaskDialog::ButtonClicked(int AModalResult)
{
    // With no handler the click may close the dialog, and FClicked is left for RunDialog to set.
    if (!OnButtonClick)
        return true;
    int result = AModalResult;
    FClicked = FCustomButtons->FindById(AModalResult);
    if (FClicked)
        result = FClicked->ModalResult();
    // The dialog closes unless the handler sets this to false. The handler gets the item's
    // ModalResult for a custom button, or the plain id with a null item for a common one.
    bool canClose = true;
    OnButtonClick(this, result, FClicked, canClose);
    return canClose;
}

void TKWCustomTaskDialog::DialogConstructed()
{
    if (OnDialogConstructed)
        OnDialogConstructed(this);
}

void TKWCustomTaskDialog::DialogCreated()
{
    if (OnDialogCreated)
        OnDialogCreated(this);
}

void TKWCustomTaskDialog::DialogDestroyed()
{
    if (OnDialogDestroyed)
        OnDialogDestroyed(this);
}

void TKWCustomTaskDialog::HyperlinkClicked(const QString &AURL)
{
    if (!OnHyperlinkClick)
        return;
    FURL = AURL;
    OnHyperlinkClick(this, FURL);
}

void TKWCustomTaskDialog::Navigated()
{
    if (OnNavigated)
        OnNavigated(this);
}

void TKWCustomTaskDialog::RadioButtonClicked(int AId)
{
    if (!OnRadioButtonClick)
        return;
    // Updated before the call, so the handler sees the new choice in the component as well.
    // Without a handler, FSelected changes only when the run ends.
    FSelected = FRadioButtons->FindById(AId);
    OnRadioButtonClick(this, FSelected);
}

bool TKWCustomTaskDialog::TimerTick(unsigned ATickCount)
{
    if (!OnTimer)
        return false;
    bool reset = false;
    bool close = false;
    OnTimer(this, ATickCount, reset, close);
    // The handler may itself have ended the dialog, so the handle is tested again after it
    // returns. The returned value asks the dialog to restart its tick count.
    if (close && FHandle)
        FHandle->close();
    return reset;
}

void TKWCustomTaskDialog::VerificationClicked(bool AChecked)
{
    // Changes FFlags directly, because setFlags would send TDM_CLICK_VERIFICATION back to the
    // dialog that has just reported the click.
    if (AChecked)
        FFlags.include(tdfVerificationFlagChecked);
    else
        FFlags.exclude(tdfVerificationFlagChecked);
    if (OnVerificationClick)
        OnVerificationClick(this);
}
