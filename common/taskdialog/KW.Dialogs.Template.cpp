/*
 * Shows a task dialog as a modal Qt form built from a configuration and reports the chosen button,
 * radio button and verification state. RunTaskDialogEmulation stores the configuration, lets
 * DoLayout create and place the controls, runs the modal loop and reads the answers from the form.
 * Placement goes in two passes, horizontal before vertical, because the vertical pass reads
 * heights that depend on the widths. User actions reach the caller's callback through Notify,
 * which stays silent until the layout has announced itself. While the dialog is open,
 * SendTaskMessage changes it or replaces the whole page by running the layout again.
 */
#include "common/taskdialog/KW.Dialogs.Template.h"
#include "platform/widgets/AccessibleName.h"

#include "common/taskdialog/KW.Dialogs.Ctrls.h"
#include "common/taskdialog/KW.Dialogs.Placement.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <memory>

using namespace KWTaskDlg;
namespace P = KWTaskDlgPlacement;

namespace {

// The result id is kept on the widget as a dynamic property, so push buttons, command links and
// radio buttons can all be looked up the same way.
const char *const ResultIdProperty = "kwResultId";
const char *const RadioHeightProperty = "kwOneLineHeight";

// A control without the property yields 0, because an invalid QVariant converts to 0.
int resultId(const QObject *control)
{
    return control->property(ResultIdProperty).toInt();
}

TColor MainInstructionColor()
{
    return FromQColor(KWTaskColors(QGuiApplication::palette()).mainInstruction);
}

// A label of zero height does not lay its text out, so it gets a line before a new text.
void setLabelText(TKWTaskHTMLLabel *label, const QString &markup)
{
    if (label->height() == 0)
        label->resize(label->width(), 1);
    label->SetCaption(markup);
}

} // namespace

// Creates the controls that live as long as the form. Buttons, links and radio buttons depend on
// the configuration and are made in DoLayout, so they can be replaced when the page changes.
TKWCustomDialogTemplate::TKWCustomDialogTemplate() : QDialog(nullptr)
{
    QFont formFont;
    formFont.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    // Given in pixels because CreateCommonButtons measures captions with this font and adds fixed
    // pixel paddings; a point size would grow with the screen resolution while the paddings did
    // not.
    formFont.setPixelSize(11);
    setFont(formFont);
    setObjectName(QStringLiteral("KWTaskDialog"));
    setModal(true);
    setSizeGripEnabled(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, KWTaskColors(QGuiApplication::palette()).window);
    setPalette(pal);

    FMainIcon = new QLabel(this);
    FMainIcon->setObjectName(QStringLiteral("MainIcon"));
    FMainIcon->hide();

    FProgressBar = new TKWProgressBar(this);
    FProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    FProgressBar->hide();

    // Every text label reports its links through LinkClick, so a link in any of the texts raises
    // the same notification.
    auto makeLabel = [this](const QString &name, int points) {
        auto *label = new TKWTaskHTMLLabel(this);
        label->setObjectName(name);
        label->SetWordWrap(true);
        label->SetAutoSize(true);
        label->SetTransparent(true);
        label->setFont(KWTaskDlgFont(points));
        label->OnLinkClick = [this](TKWCustomHTMLLabel *, const QString &href) { LinkClick(href); };
        return label;
    };
    FMainInstruction = makeLabel(QStringLiteral("KWTaskDialogMainInstructionLabel"), 12);
    FMainInstruction->SetFontColor(MainInstructionColor());
    FContent = makeLabel(QStringLiteral("Content"), 9);

    FInputPanel = new QWidget(this);
    FInputPanel->setObjectName(QStringLiteral("InputPanel"));
    FInputPanel->setContentsMargins(0, 0, 10, 0);
    FInputPanel->setFont(KWTaskDlgFont(9));
    FInputPanel->resize(0, 0);

    FButtonPanel = new TKWTaskPanel(this);
    FButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));

    FVerification = new QCheckBox(FButtonPanel);
    FVerification->setObjectName(QStringLiteral("Verification"));
    FVerification->resize(97, FVerification->sizeHint().height());   // the classic check box width
    FVerification->hide();
    connect(FVerification, &QCheckBox::clicked, this, [this] { VerificationClick(); });

    FCollapse = new TKWCollapseButton(FButtonPanel);
    FCollapse->setObjectName(QStringLiteral("Collapse"));
    FCollapse->hide();
    FCollapse->OnClick = [this](TKWCollapseButton *) { CollapseClick(); };

    FFooterPanel = new TKWTaskPanel(this);
    FFooterPanel->setObjectName(QStringLiteral("FooterPanel"));
    FFooterPanel->hide();
    FFooterText = makeLabel(QStringLiteral("FooterText"), 9);
    // The helper creates the label on the form. It is moved here because placeVertically gives the
    // footer text position relative to the footer panel.
    FFooterText->setParent(FFooterPanel);
    FFooterIcon = new QLabel(FFooterPanel);
    FFooterIcon->setObjectName(QStringLiteral("FooterIcon"));
    FFooterIcon->resize(16, 16);
    FFooterIcon->hide();

    FExpandedInfo = new TKWTaskPanel(this);
    FExpandedInfo->setObjectName(QStringLiteral("ExpandedInfo"));
    FExpandedInfo->hide();

    FExpandText = makeLabel(QStringLiteral("ExpandText"), 9);
    FExpandText->hide();

    FCallbackTimer = new QTimer(this);
    // The interval sets only how often a tick comes. The value reported to the callback is the
    // time elapsed in FTimerCount, so a late tick does not distort it.
    FCallbackTimer->setInterval(200);
    connect(FCallbackTimer, &QTimer::timeout, this, [this] { CallbackTimerTick(); });
}

// The order matters: the timer stops first so no tick follows, the callback then hears of the end
// while FWindowExists still lets it through, and clearing the flag silences anything later. The
// child controls still exist at this point, since QWidget deletes them after this body.
TKWCustomDialogTemplate::~TKWCustomDialogTemplate()
{
    FCallbackTimer->stop();
    NotifyDestroyed();
    FWindowExists = false;
}

// The single gate to the callback. Without a window or a callback it answers 0, which ButtonClick
// takes as permission to close and CallbackTimerTick as no request to restart the count.
qintptr TKWCustomDialogTemplate::Notify(unsigned notification, qintptr wParam, const QString &url)
{
    if (!FWindowExists || !FConfig.pfCallback)
        return 0;
    return FConfig.pfCallback(this, notification, wParam, url);
}

void TKWCustomDialogTemplate::NotifyCreated() { Notify(TDN_CREATED); }
void TKWCustomDialogTemplate::NotifyDestroyed() { Notify(TDN_DESTROYED); }
void TKWCustomDialogTemplate::NotifyNavigated() { Notify(TDN_NAVIGATED); }

// The flag has to be set before the notification, or Notify would drop it. This makes it the first
// notification a callback can receive.
void TKWCustomDialogTemplate::NotifyConstructed()
{
    FWindowExists = true;
    Notify(TDN_DIALOG_CONSTRUCTED);
}

// The flags alone are not enough, there must be a button to turn into a link. When this is true,
// the entries of pButtons become links in DoLayout and CreateCommonButtons leaves them out of the
// strip.
bool TKWCustomDialogTemplate::UsesCommandLinks() const
{
    return HasFlag(TDF_USE_COMMAND_LINKS | TDF_USE_COMMAND_LINKS_NO_ICON) && !FConfig.pButtons.empty();
}

void TKWCustomDialogTemplate::LoadIconImage(QLabel *image, const QIcon &handle, int systemIcon, bool handleFlag,
                                            bool small)
{
    const int size = TKWCustomTaskDialog::GetIconSize(small);
    QIcon icon;
    // The flag decides the source alone: with it set, a null handle gives no icon and systemIcon
    // is not consulted.
    if (handleFlag) {
        icon = handle;
    } else {
        switch (systemIcon) {
        case TD_WARNING_ICON: icon = TKWCustomTaskDialog::LoadIcon(tdiWarning, small); break;
        case TD_ERROR_ICON: icon = TKWCustomTaskDialog::LoadIcon(tdiError, small); break;
        case TD_INFORMATION_ICON: icon = TKWCustomTaskDialog::LoadIcon(tdiInformation, small); break;
        case TD_SHIELD_ICON: icon = TKWCustomTaskDialog::LoadIcon(tdiShield, small); break;
        case TD_QUESTION_ICON: icon = TKWCustomTaskDialog::LoadIcon(tdiQuestion, small); break;
        default: break;
        }
    }
    // Hiding the label is what frees its space, because both placement passes ask isHidden to
    // learn whether there is an icon.
    if (icon.isNull()) {
        image->setPixmap(QPixmap());
        image->hide();
        return;
    }
    image->setPixmap(icon.pixmap(size, size));
    // The label takes the nominal size even if the pixmap came out smaller, since placeColumns and
    // placeVertically work from the label's width and height.
    image->resize(size, size);
    image->show();
}

// Measures the captions, lets placeButtonRow compute the row and creates the buttons at the
// returned lefts. Their tops stay 0 until PlaceVertically knows the panel height.
void TKWCustomDialogTemplate::CreateCommonButtons(int clientWidth)
{
    P::ButtonRowInput in;
    in.clientWidth = clientWidth;
    in.commonButtons = FConfig.dwCommonButtons;
    // Set for command links too, so a dialog that offers only links does not receive the fallback
    // OK button.
    in.hasCustomButtons = !FConfig.pButtons.empty();
    // With command links the width list stays empty, row.custom is then empty as well, and the
    // second loop below creates nothing.
    if (!UsesCommandLinks())
        for (const TKWTaskDialogButton &b : FConfig.pButtons)
            in.customTextWidths.push_back(fontMetrics().horizontalAdvance(b.pszButtonText));
    in.expandedAndVerification =
        !FConfig.pszExpandedInformation.isEmpty() && !FConfig.pszVerificationText.isEmpty();
    in.expanderRight = FCollapse->geometry().left() + FCollapse->width();
    in.verificationRight = FVerification->geometry().left() + FVerification->width();
    const P::ButtonRow row = P::placeButtonRow(in);

    struct Common { int id; const char *caption; const char *name; };
    static const Common captions[] = {{IDOK, "OK", "btnOk"},          {IDYES, "&Yes", "btnYes"},
                                      {IDNO, "&No", "btnNo"},         {IDCANCEL, "Cancel", "btnCancel"},
                                      {IDRETRY, "&Retry", "btnRetry"}, {IDCLOSE, "&Close", "btnClose"}};
    for (const P::PlacedButton &placed : row.common) {
        // The result is dereferenced without a test for the end, so each id in the order table of
        // placeButtonRow needs an entry here. A new common button must be added to both tables.
        const Common &c = *std::find_if(std::begin(captions), std::end(captions),
                                        [&](const Common &x) { return x.id == placed.id; });
        auto *button = new QPushButton(QString::fromLatin1(c.caption), FButtonPanel);
        button->setObjectName(QString::fromLatin1(c.name));
        button->setProperty(ResultIdProperty, c.id);
        button->setGeometry(placed.left, 0, placed.width, P::PushButtonHeight);
        button->setDefault(FConfig.nDefaultButton == c.id);
        connect(button, &QPushButton::clicked, this, [this, id = c.id] { ButtonClick(id); });
        button->show();
        FButtons.push_back(button);
    }

    for (const P::PlacedButton &placed : row.custom) {
        // For custom buttons placed.id is an index into pButtons, not a result id as in the loop
        // above.
        const TKWTaskDialogButton &b = FConfig.pButtons[size_t(placed.id)];
        auto *button = new QPushButton(b.pszButtonText, FButtonPanel);
        button->setObjectName(QStringLiteral("CustomButton%1").arg(b.nButtonID));
        // A caption may hold more than one "&"; Qt would read out all but the first.
        SetSpokenName(button, b.pszButtonText);
        button->setProperty(ResultIdProperty, b.nButtonID);
        button->setGeometry(placed.left, 0, placed.width, P::PushButtonHeight);
        button->setDefault(FConfig.nDefaultButton == b.nButtonID);
        // The id is captured by value because b refers into FConfig, which a page navigation
        // overwrites.
        connect(button, &QPushButton::clicked, this, [this, id = b.nButtonID] { ButtonClick(id); });
        button->show();
        FCustomButtons.push_back(button);
    }
    // The row may have widened the dialog. PlaceHorizontally and the final setFixedSize use this
    // width, so the buttons must be created before either runs.
    FClientWidth = row.clientWidth;
}

// Runs once before the dialog is shown and again for each page navigation. The creating steps
// append to FButtons, FCustomButtons and FRadioButtons, so those lists must be empty on entry.
void TKWCustomDialogTemplate::DoLayout()
{
    // Border icons, caption, width.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (HasFlag(TDF_ALLOW_DIALOG_CANCELLATION))
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (HasFlag(TDF_CAN_BE_MINIMIZED))
        flags |= Qt::WindowMinimizeButtonHint;
    // Changing the flags of a shown window would hide it and end the modal loop.
    if (!isVisible()) {
        setWindowFlags(flags);
        setWindowModality(Qt::ApplicationModal);
    }
    setWindowTitle(!FConfig.pszWindowTitle.isEmpty()
                       ? FConfig.pszWindowTitle
                       : QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    // The configured width includes the frame. The default of 376 less 3 on each side leaves 370
    // for the client area.
    const int outerWidth = FConfig.cxWidth != 0 ? FConfig.cxWidth : P::DefaultOuterWidth;

    // Buttons in the strip, widening the client area when they do not fit.
    CreateCommonButtons(outerWidth - 2 * P::BorderWidth);

    // Main icon.
    LoadIconImage(FMainIcon, FConfig.hMainIcon, FConfig.pszMainIcon, HasFlag(TDF_USE_HICON_MAIN), false);

    // Command links.
    if (UsesCommandLinks()) {
        for (const TKWTaskDialogButton &b : FConfig.pButtons) {
            auto *link = new TKWCommandLinkButton(this);
            link->setObjectName(QStringLiteral("CommandLink%1").arg(b.nButtonID));
            // The first line becomes the caption and the rest the note. "Save\nKeep a copy" splits
            // at 4, giving "Save" and, from position 5, "Keep a copy". Without a line break the
            // note is empty.
            int split = b.pszButtonText.indexOf(QLatin1Char('\r'));
            if (split < 0)
                split = b.pszButtonText.indexOf(QLatin1Char('\n'));
            link->setCaption(split < 0 ? b.pszButtonText : b.pszButtonText.left(split));
            link->setNote(split < 0 ? QString() : b.pszButtonText.mid(split + 1));
            SetSpokenName(link, link->Caption());
            link->setShowIcon(!HasFlag(TDF_USE_COMMAND_LINKS_NO_ICON));
            link->setProperty(ResultIdProperty, b.nButtonID);
            link->OnClick = [this, id = b.nButtonID](TKWCommandLinkButton *) { ButtonClick(id); };
            link->setIsDefault(b.nButtonID == FConfig.nDefaultButton);
            link->show();
            // Links share this list with custom push buttons, so lookups by id cover both. Code
            // that needs just one kind tests with qobject_cast.
            FCustomButtons.push_back(link);
        }
    }

    // Expander.
    FCollapse->setVisible(!FConfig.pszExpandedInformation.isEmpty());
    FCollapse->setCollapsedText(FConfig.pszCollapsedControlText.isEmpty() ? QStringLiteral("See details")
                                                                          : FConfig.pszCollapsedControlText);
    FCollapse->setExpandedText(FConfig.pszExpandedControlText.isEmpty() ? QStringLiteral("Hide details")
                                                                        : FConfig.pszExpandedControlText);
    // Has to be set before the visibility of the expanded text is decided further down, and
    // PlaceVertically reads the same state.
    FCollapse->setChecked(HasFlag(TDF_EXPANDED_BY_DEFAULT));
    FCollapse->move(10, FCollapse->y());

    // Verification box.
    FVerification->setVisible(!FConfig.pszVerificationText.isEmpty());
    FVerification->setChecked(HasFlag(TDF_VERIFICATION_FLAG_CHECKED));
    FVerification->setText(FConfig.pszVerificationText);
    FVerification->setGeometry(12, FVerification->y(), FVerification->width() + 100, FVerification->height());

    // Radio buttons.
    CreateRadioButtons();

    // Footer icon.
    LoadIconImage(FFooterIcon, FConfig.hFooterIcon, FConfig.pszFooterIcon, HasFlag(TDF_USE_HICON_FOOTER), true);

    // The controls' left edges and widths.
    PlaceHorizontally();

    // Main instruction and content.
    SetMainInstructionText(FConfig.pszMainInstruction);
    SetContentText(FConfig.pszContent);

    // Progress bar.
    SetupProgressBar();

    // Footer.
    FFooterPanel->setVisible(!FConfig.pszFooter.isEmpty());
    setLabelText(FFooterText, P::lineBreaksToMarkup(FConfig.pszFooter));
    FFooterText->SetFontColor(clWindowText);
    FFooterIcon->move(10, FFooterIcon->y());

    // Expanded information, in the footer area or in the text column.
    setLabelText(FExpandText, P::lineBreaksToMarkup(FConfig.pszExpandedInformation));
    FExpandText->SetFontColor(clWindowText);
    const bool expanded = HasFlag(TDF_EXPANDED_BY_DEFAULT) || FCollapse->Checked();
    if (HasFlag(TDF_EXPAND_FOOTER_AREA)) {
        // One label serves both positions, and its parent decides what its coordinates are
        // relative to. Changing the parent hides a widget in Qt, so the visibility must be set
        // afterwards. Here the label stays visible and the panel around it is what gets shown or
        // hidden.
        FExpandText->setParent(FExpandedInfo);
        FExpandText->setVisible(true);
        FExpandedInfo->setVisible(expanded);
    } else {
        FExpandText->setParent(this);
        FExpandText->setVisible(expanded);
        FExpandedInfo->hide();
    }

    // The callback timer runs only when asked for.
    if (HasFlag(TDF_CALLBACK_TIMER))
        FCallbackTimer->start();
    else
        FCallbackTimer->stop();

    // Tab order, then the final placement, with the notifications around it.
    SetTabOrders();
    // The callback may change texts or icons while handling this notification, so both placement
    // passes come after it. The window is centred last because that needs the final size, and
    // TDN_CREATED then finds everything in place.
    NotifyConstructed();
    PlaceHorizontally();
    PlaceVertically();
    PlaceWindow();
    NotifyCreated();
}

void TKWCustomDialogTemplate::CreateRadioButtons()
{
    for (const TKWTaskDialogButton &b : FConfig.pRadioButtons) {
        auto *radio = new QRadioButton(b.pszButtonText, this);
        radio->setObjectName(QStringLiteral("RadioButton%1").arg(b.nButtonID));
        radio->setProperty(ResultIdProperty, b.nButtonID);
        // Keeps the height of one line, because PlaceVertically stretches long captions and runs
        // many times. Computed from the current height, an 80 character caption would go from 17
        // to 34 and then to 68.
        radio->setProperty(RadioHeightProperty, radio->sizeHint().height());
        connect(radio, &QRadioButton::clicked, this, [this, radio] { RadioButtonClick(radio); });
        radio->show();
        FRadioButtons.push_back(radio);
    }
    // With no default wanted, nothing is checked and CheckedRadioId answers 0 until the user picks
    // one.
    if (FRadioButtons.empty() || HasFlag(TDF_NO_DEFAULT_RADIO_BUTTON))
        return;
    // An id that matches no radio button falls back to the first one. setChecked does not emit
    // clicked, so this preselection sends no notification.
    QRadioButton *checked = FindRadioButton(FConfig.nDefaultRadioButton);
    (checked ? checked : FRadioButtons.front())->setChecked(true);
}

void TKWCustomDialogTemplate::SetupProgressBar()
{
    if (HasFlag(TDF_SHOW_PROGRESS_BAR | TDF_SHOW_MARQUEE_PROGRESS_BAR)) {
        // When both progress flags are set, the marquee wins.
        FProgressBar->setMarquee(HasFlag(TDF_SHOW_MARQUEE_PROGRESS_BAR));
        FProgressBar->show();
    } else {
        FProgressBar->hide();
    }
}

void TKWCustomDialogTemplate::SetMainInstructionText(const QString &text)
{
    setLabelText(FMainInstruction, P::lineBreaksToMarkup(text));
    FMainInstruction->SetFontColor(MainInstructionColor());
}

void TKWCustomDialogTemplate::SetContentText(const QString &text)
{
    setLabelText(FContent, P::lineBreaksToMarkup(text));
}

// The lists hold buttons in creation order, where common buttons run from right to left, so they
// are sorted by position first. With OK and Cancel in a 370 wide dialog, Cancel is created first
// at 290 and OK second at 217, yet Tab goes from OK to Cancel. Custom push buttons follow the
// common ones; command links are not chained here.
void TKWCustomDialogTemplate::SetTabOrders()
{
    auto byLeft = [](const QWidget *a, const QWidget *b) { return a->x() < b->x(); };
    std::vector<QWidget *> order(FButtons.begin(), FButtons.end());
    std::sort(order.begin(), order.end(), byLeft);
    std::vector<QWidget *> custom;
    for (QAbstractButton *b : FCustomButtons)
        if (qobject_cast<QPushButton *>(b))
            custom.push_back(b);
    std::sort(custom.begin(), custom.end(), byLeft);
    order.insert(order.end(), custom.begin(), custom.end());
    for (size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Enter must answer with the default the caller chose, so the focus starts on the default push
    // button; without one shown, on the first in tab order.
    auto start = std::find_if(order.begin(), order.end(),
                              [this](QWidget *w) { return resultId(w) == FConfig.nDefaultButton; });
    if (start == order.end())
        start = order.begin();
    // The list is empty when the dialog has command links and no common buttons; begin then equals
    // end and the focus is left alone.
    if (start != order.end())
        (*start)->setFocus(Qt::TabFocusReason);
}

// Sets left edges and widths and keeps each control's top, which belongs to PlaceVertically. It
// has to run again whenever an icon appears or disappears, or when the client width changes.
void TKWCustomDialogTemplate::PlaceHorizontally()
{
    // isHidden is asked instead of isVisible because the first layout runs before the form is
    // shown, when isVisible is false for every child.
    const P::Columns cols = P::placeColumns(FClientWidth, !FMainIcon->isHidden(), FMainIcon->width(), FLeftMargin);
    // Stored for the next pass, so that placeColumns can tell that the icon width is already part
    // of the margin.
    FLeftMargin = cols.leftMargin;
    FMainIcon->move(cols.iconLeft, FMainIcon->y());

    // PlaceVertically collapses an empty label to height 0. The minimum of 1 undoes that here, so
    // the label can lay out its text at the new width.
    auto column = [&](QWidget *w) { w->setGeometry(cols.textLeft, w->y(), cols.textWidth, std::max(w->height(), 1)); };
    column(FMainInstruction);
    column(FContent);
    FInputPanel->setGeometry(cols.textLeft, FInputPanel->y(), cols.textWidth, FInputPanel->height());
    // In footer mode the label belongs to FExpandedInfo and is placed at the end of this method,
    // once that panel has its width.
    if (!HasFlag(TDF_EXPAND_FOOTER_AREA))
        column(FExpandText);
    FProgressBar->setGeometry(cols.textLeft, FProgressBar->y(), cols.textWidth, FProgressBar->sizeHint().height());
    for (QRadioButton *r : FRadioButtons)
        r->setGeometry(cols.radioLeft, r->y(), cols.textWidth, r->height());
    // Only links take the text column. Custom push buttons keep the lefts they were given in
    // CreateCommonButtons.
    for (QAbstractButton *b : FCustomButtons)
        if (qobject_cast<TKWCommandLinkButton *>(b))
            b->setGeometry(cols.textLeft, b->y(), cols.textWidth, b->height());

    FButtonPanel->setGeometry(0, FButtonPanel->y(), FClientWidth, FButtonPanel->height());
    FFooterPanel->setGeometry(-1, FFooterPanel->y(), FClientWidth + 1, FFooterPanel->height());
    FExpandedInfo->setGeometry(1, FExpandedInfo->y(), FClientWidth, FExpandedInfo->height());

    // Reads the panel's width, so the panel must be sized first. With a client width of 370 the
    // panel is 371 wide, and beside a 16 pixel icon the text starts at 36 and is 325 wide.
    const P::FooterText footer =
        P::placeFooterText(FFooterPanel->width(), !FFooterIcon->isHidden(), FFooterIcon->width());
    FFooterText->setGeometry(footer.left, FFooterText->y(), footer.width, std::max(FFooterText->height(), 1));
    if (HasFlag(TDF_EXPAND_FOOTER_AREA))
        FExpandText->setGeometry(10, FExpandText->y(), FExpandedInfo->width() - 20,
                                 std::max(FExpandText->height(), 1));
}

// Collects heights and visibility, lets placeVertically do the arithmetic and applies the result.
// Its input is right only after PlaceHorizontally has settled the widths. It also sets the window
// size, so opening or closing the expander resizes the dialog.
void TKWCustomDialogTemplate::PlaceVertically()
{
    const bool footerArea = HasFlag(TDF_EXPAND_FOOTER_AREA);
    P::VerticalInput in;
    in.iconShown = !FMainIcon->isHidden();
    in.iconHeight = FMainIcon->height();
    // The caption is tested and not the height, because the horizontal pass leaves even an empty
    // label at least one pixel high.
    in.hasInstruction = !FMainInstruction->Caption().isEmpty();
    in.instructionHeight = FMainInstruction->height();
    in.hasContent = !FContent->Caption().isEmpty();
    in.contentHeight = FContent->height();
    in.inputPanelHeight = FInputPanel->height();
    in.expandedInColumn = !footerArea && (FCollapse->Checked() || HasFlag(TDF_EXPANDED_BY_DEFAULT));
    in.expandedHeight = FExpandText->height();
    in.progressShown = HasFlag(TDF_SHOW_PROGRESS_BAR | TDF_SHOW_MARQUEE_PROGRESS_BAR);
    in.progressHeight = FProgressBar->height();
    // Exactly one entry per radio button, in list order, so p.radios can be indexed like
    // FRadioButtons below.
    for (QRadioButton *r : FRadioButtons)
        in.radios.push_back({r->property(RadioHeightProperty).toInt(), int(r->text().size())});
    bool pushButtons = !FButtons.empty();
    for (QAbstractButton *b : FCustomButtons)
        if (qobject_cast<QPushButton *>(b))
            pushButtons = true;
        else
            in.commandLinkHeights.push_back(b->height());
    in.hasPushButtons = pushButtons;
    in.verificationShown = !FVerification->isHidden();
    in.verificationHeight = FVerification->height();
    in.expanderShown = !FCollapse->isHidden();
    in.expanderHeight = FCollapse->height();
    in.hasFooter = !FFooterPanel->isHidden();
    in.footerTextHeight = FFooterText->height();
    in.footerIconHeight = FFooterIcon->height();
    in.expandedInFooter = footerArea && FCollapse->Checked();
    in.expandedInfoTextHeight = FExpandText->height();

    const P::VerticalPlacement p = P::placeVertically(in);
    FMainIcon->move(FMainIcon->x(), p.iconTop);
    // Without an instruction the label shrinks to height 0, so the pixel it was given for text
    // layout does not show.
    FMainInstruction->setGeometry(FMainInstruction->x(), p.instruction.top, FMainInstruction->width(),
                                  in.hasInstruction ? FMainInstruction->height() : 0);
    FContent->setGeometry(FContent->x(), p.content.top, FContent->width(), in.hasContent ? FContent->height() : 0);
    FInputPanel->move(FInputPanel->x(), p.inputPanelTop);
    if (in.expandedInColumn)
        FExpandText->move(FExpandText->x(), p.expandedTop);
    if (in.progressShown)
        FProgressBar->move(FProgressBar->x(), p.progressTop);
    for (size_t i = 0; i < FRadioButtons.size(); ++i)
        FRadioButtons[i]->setGeometry(FRadioButtons[i]->x(), p.radios[i].top, FRadioButtons[i]->width(),
                                      p.radios[i].height);
    // Counts links only. commandLinkTops was filled from the links in this same order, while the
    // loop also passes over any push buttons in the list.
    size_t link = 0;
    for (QAbstractButton *b : FCustomButtons)
        if (qobject_cast<TKWCommandLinkButton *>(b))
            b->move(b->x(), p.commandLinkTops[link++]);
    // These tops are relative to FButtonPanel, the buttons' parent, so they stay right when the
    // panel itself moves.
    for (QPushButton *b : FButtons)
        b->move(b->x(), p.pushButtonTop);
    for (QAbstractButton *b : FCustomButtons)
        if (qobject_cast<QPushButton *>(b))
            b->move(b->x(), p.pushButtonTop);
    FButtonPanel->setGeometry(FButtonPanel->x(), p.buttonPanel.top, FButtonPanel->width(), p.buttonPanel.height);
    FCollapse->move(FCollapse->x(), p.expanderTop);
    FVerification->move(FVerification->x(), p.verificationTop);
    if (in.hasFooter) {
        FFooterPanel->setGeometry(FFooterPanel->x(), p.footer.top, FFooterPanel->width(), p.footer.height);
        FFooterText->move(FFooterText->x(), p.footerTextTop);
        FFooterIcon->move(FFooterIcon->x(), p.footerIconTop);
    }
    if (in.expandedInFooter) {
        FExpandedInfo->setGeometry(FExpandedInfo->x(), p.expandedInfo.top, FExpandedInfo->width(),
                                   p.expandedInfo.height);
        FExpandText->move(FExpandText->x(), p.expandedInfoTextTop);
    }
    // A fixed size keeps the user from resizing the window. It has to be set again on each pass
    // because the height follows the contents.
    setFixedSize(FClientWidth, p.clientHeight);
}

// Centres the window on its owner if the flag asks for it and there is one, otherwise on the
// primary screen. width() and height() are final only after PlaceVertically. As DoLayout calls
// this, a page navigation centres the dialog again.
void TKWCustomDialogTemplate::PlaceWindow()
{
    QWidget *owner = FConfig.hwndParent ? FConfig.hwndParent->window() : nullptr;
    QRect area;
    if (HasFlag(TDF_POSITION_RELATIVE_TO_WINDOW) && owner)
        area = owner->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // Without a screen the rectangle stays invalid and the window keeps its position.
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

bool TKWCustomDialogTemplate::VerificationChecked() const
{
    return FVerification->isChecked();
}

// The answer is 0 when no radio button is checked or the dialog has none.
int TKWCustomDialogTemplate::CheckedRadioId() const
{
    for (QRadioButton *r : FRadioButtons)
        if (r->isChecked())
            return resultId(r);
    return 0;
}

// The common end of button clicks, links and closing. The result is stored before the callback is
// asked; an answer of 1 keeps the dialog open, and the next click then overwrites the stored id.
// FClosed records a close that happened before exec, which would otherwise show the form all the
// same.
void TKWCustomDialogTemplate::ButtonClick(int id)
{
    FResultButton = id;
    if (Notify(TDN_BUTTON_CLICKED, id) != 1) {
        FClosed = true;
        done(id);
    }
}

void TKWCustomDialogTemplate::RadioButtonClick(QRadioButton *button)
{
    // The callback's answer is ignored, so it can't refuse the choice; the button is already
    // checked by now.
    Notify(TDN_RADIO_BUTTON_CLICKED, resultId(button));
}

void TKWCustomDialogTemplate::VerificationClick()
{
    Notify(TDN_VERIFICATION_CLICKED, FVerification->isChecked() ? 1 : 0);
}

void TKWCustomDialogTemplate::LinkClick(const QString &url)
{
    Notify(TDN_HYPERLINK_CLICKED, 0, url);
}

// Both the panel and the label are switched, because in column mode the label stands on the form
// and the panel must stay hidden. Widths do not change, so the vertical pass is enough.
void TKWCustomDialogTemplate::CollapseClick()
{
    const bool checked = FCollapse->Checked();
    FExpandedInfo->setVisible(HasFlag(TDF_EXPAND_FOOTER_AREA) && checked);
    FExpandText->setVisible(checked);
    PlaceVertically();
}

void TKWCustomDialogTemplate::CallbackTimerTick()
{
    // Only the low byte of the answer counts: 1 restarts the count, so the next tick reports the
    // time since this one, while 0 or 0x100 lets it run on.
    const qintptr answer = Notify(TDN_TIMER, qintptr(FTimerCount.elapsed()));
    if (answer & 0xFF)
        FTimerCount.restart();
}

// QDialog calls this for Esc and would end the dialog without asking the callback. Going through
// close leads to closeEvent and its Cancel answer instead.
void TKWCustomDialogTemplate::reject()
{
    close();
}

void TKWCustomDialogTemplate::closeEvent(QCloseEvent *event)
{
    // A form that is already hidden, as after done, just accepts the event. Answering Cancel again
    // would overwrite the stored result and notify the callback a second time.
    if (!isVisible()) {
        event->accept();
        return;
    }
    // The close box, Alt+F4 and Esc answer like a click on Cancel, whether or not one is shown.
    event->ignore();
    // Since the event is ignored, the decision lies with ButtonClick: the callback can keep the
    // dialog open by answering 1, otherwise done ends it.
    ButtonClick(IDCANCEL);
}

void TKWCustomDialogTemplate::keyReleaseEvent(QKeyEvent *event)
{
    const bool copyKey = event->key() == Qt::Key_C || event->key() == Qt::Key_Insert;
    // The mask drops the keypad modifier, so Ctrl with Insert on the numeric pad also copies,
    // while an added Shift, Alt or Meta rules the shortcut out.
    const Qt::KeyboardModifiers shifts =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (copyKey && shifts == Qt::ControlModifier) {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(CopyText());
        event->accept();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

// Captions are gathered as they stand on screen, from left to right. Custom push buttons are
// already in that order, but the common ones were created from the right and need sorting. Command
// links and hidden buttons are left out.
QString TKWCustomDialogTemplate::CopyText() const
{
    QStringList captions;
    auto byLeft = [](const QWidget *a, const QWidget *b) { return a->x() < b->x(); };
    for (QAbstractButton *b : FCustomButtons)
        if (qobject_cast<QPushButton *>(b) && !b->isHidden())
            captions << b->text();
    std::vector<QPushButton *> common(FButtons.begin(), FButtons.end());
    std::sort(common.begin(), common.end(), byLeft);
    for (QPushButton *b : common)
        if (!b->isHidden())
            captions << b->text();
    return P::copyText(windowTitle(), FMainInstruction->Caption(), FContent->Caption(), captions,
                       FExpandText->Caption(), FFooterText->Caption());
}

void TKWCustomDialogTemplate::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
}

bool TKWCustomDialogTemplate::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    // This comes each time the window becomes active, not just the first time, so an OnCustomize
    // handler must cope with repeated calls. The base class has processed the event by then, and
    // its result is returned unchanged.
    if (event->type() == QEvent::WindowActivate) {
        // SetTabOrders leaves command links out, so a default link gets its focus here. Disabled
        // buttons and those that refuse focus are skipped.
        for (QAbstractButton *b : FCustomButtons)
            if (resultId(b) == FConfig.nDefaultButton && b->isEnabled() && b->focusPolicy() != Qt::NoFocus) {
                b->setFocus(Qt::ActiveWindowFocusReason);
                break;
            }
        if (OnCustomize)
            OnCustomize(this, this);
    }
    return handled;
}

// Returns null for an unknown id and the first match when ids repeat. Callers try this before
// FindCommonButton, so a custom button hides a common one with the same id.
QAbstractButton *TKWCustomDialogTemplate::FindCustomButton(int id) const
{
    for (QAbstractButton *b : FCustomButtons)
        if (resultId(b) == id)
            return b;
    return nullptr;
}

QPushButton *TKWCustomDialogTemplate::FindCommonButton(int id) const
{
    for (QPushButton *b : FButtons)
        if (resultId(b) == id)
            return b;
    return nullptr;
}

QRadioButton *TKWCustomDialogTemplate::FindRadioButton(int id) const
{
    for (QRadioButton *r : FRadioButtons)
        if (resultId(r) == id)
            return r;
    return nullptr;
}

// Changes the text without moving anything; the caller decides whether to run the placement
// passes. Unknown elements are ignored.
void TKWCustomDialogTemplate::SetElementText(int element, const QString &text)
{
    const QString markup = P::lineBreaksToMarkup(text);
    switch (element) {
    case TDE_CONTENT: setLabelText(FContent, markup); break;
    case TDE_EXPANDED_INFORMATION: setLabelText(FExpandText, markup); break;
    case TDE_FOOTER: setLabelText(FFooterText, markup); break;
    case TDE_MAIN_INSTRUCTION: setLabelText(FMainInstruction, markup); break;
    default: break;
    }
}

// Carries out the message at once and answers 0 in every case, including unknown messages and ids
// that match no control. What wParam and lParam hold depends on the message.
qintptr TKWCustomDialogTemplate::SendTaskMessage(unsigned msg, qintptr wParam, const QVariant &lParam)
{
    switch (msg) {
    case TDM_NAVIGATE_PAGE: {
        // lParam must hold a valid pointer to a configuration, which is copied into the form. From
        // here on HasFlag and the layout work with the new page.
        FConfig = *lParam.value<const TKWTaskDialogConfig *>();
        // Controls set aside by the previous navigation are deleted now, while those of the
        // current page are only hidden. The message may come from a callback running inside a
        // click on one of them, and deleting that button would pull it away under its own signal.
        for (const QPointer<QWidget> &w : FGarbageList)
            delete w.data();
        FGarbageList.clear();
        auto keepAside = [this](QWidget *w) {
            w->hide();
            FGarbageList.emplace_back(w);
        };
        std::for_each(FCustomButtons.begin(), FCustomButtons.end(), keepAside);
        std::for_each(FRadioButtons.begin(), FRadioButtons.end(), keepAside);
        std::for_each(FButtons.begin(), FButtons.end(), keepAside);
        // The lists must be empty before DoLayout, which appends the new page's controls and
        // searches these lists by id.
        FCustomButtons.clear();
        FRadioButtons.clear();
        FButtons.clear();
        DoLayout();
        NotifyNavigated();
        break;
    }
    case TDM_CLICK_BUTTON:
        // Clicking the button itself takes the same path as the user: a push button's clicked
        // signal leads to ButtonClick and so to the callback, and a disabled button does nothing.
        if (QAbstractButton *b = FindCustomButton(int(wParam)))
            b->click();
        else if (QPushButton *c = FindCommonButton(int(wParam)))
            c->click();
        break;
    case TDM_SET_PROGRESS_BAR_RANGE: {
        const qint64 range = lParam.toLongLong();
        // Both limits are packed into one number, the first in the low 16 bits and the second in
        // the next 16. 0x00640000 gives 0 and 100.
        FProgressBar->setBarRange(int(range & 0xFFFF), int((range >> 16) & 0xFFFF));
        break;
    }
    case TDM_SET_PROGRESS_BAR_POS:
        FProgressBar->setValue(int(wParam));
        break;
    case TDM_SET_ELEMENT_TEXT:
        SetElementText(int(wParam), lParam.toString());
        // A text of another length changes the height, so everything below it has to move.
        // TDM_UPDATE_ELEMENT_TEXT skips this and leaves the other controls where they are.
        PlaceHorizontally();
        PlaceVertically();
        break;
    case TDM_UPDATE_ELEMENT_TEXT:
        SetElementText(int(wParam), lParam.toString());
        break;
    case TDM_CLICK_RADIO_BUTTON:
        if (QRadioButton *r = FindRadioButton(int(wParam)))
            r->click();
        break;
    case TDM_ENABLE_BUTTON:
        if (QAbstractButton *b = FindCustomButton(int(wParam)))
            b->setEnabled(lParam.toInt() != 0);
        else if (QPushButton *c = FindCommonButton(int(wParam)))
            c->setEnabled(lParam.toInt() != 0);
        break;
    case TDM_ENABLE_RADIO_BUTTON:
        if (QRadioButton *r = FindRadioButton(int(wParam)))
            r->setEnabled(lParam.toInt() != 0);
        break;
    case TDM_CLICK_VERIFICATION:
        FVerification->click();
        break;
    case TDM_SET_BUTTON_ELEVATION_REQUIRED_STATE:
        // Only custom buttons are searched. A link has its own elevation state, while a push
        // button shows a shield as its icon and loses any icon when the state is cleared.
        if (QAbstractButton *b = FindCustomButton(int(wParam))) {
            const bool required = lParam.toInt() != 0;
            if (auto *link = qobject_cast<TKWCommandLinkButton *>(b))
                link->setIsElevationButton(required);
            else
                b->setIcon(required ? QIcon(KWShieldGlyph(16)) : QIcon());
        }
        break;
    case TDM_UPDATE_ICON:
        if (wParam == 0) {
            FConfig.hMainIcon = lParam.value<QIcon>();
            LoadIconImage(FMainIcon, FConfig.hMainIcon, FConfig.pszMainIcon, HasFlag(TDF_USE_HICON_MAIN), false);
        } else if (wParam == 1) {
            FConfig.hFooterIcon = lParam.value<QIcon>();
            LoadIconImage(FFooterIcon, FConfig.hFooterIcon, FConfig.pszFooterIcon, HasFlag(TDF_USE_HICON_FOOTER),
                          true);
        }
        // A main icon that appears or goes away moves the text column, and a footer icon moves the
        // footer text.
        PlaceHorizontally();
        break;
    default:
        break;
    }
    return 0;
}

// The three result pointers must be valid; failure may be null. Results are written only on the
// normal path, so after E_FAIL they hold what the caller put there.
HRESULT RunTaskDialogEmulation(const TKWTaskDialogConfig &config, int *pnButton, int *pnRadioButton,
                               const TKWTaskDlgCustomization &onCustomize, bool *pfVerificationFlagChecked,
                               QString *failure)
{
    // Declared outside the try block so the form outlives both paths. Its destructor sends
    // TDN_DESTROYED after the results have been read or the failure text has been stored.
    auto form = std::make_unique<TKWCustomDialogTemplate>();
    try {
        form->SetConfig(config);
        // Needs the configuration set just before. The callback can already run in here, as the
        // layout sends TDN_DIALOG_CONSTRUCTED and TDN_CREATED.
        form->DoLayout();
        form->StartTimerCount();
        // Set after the layout, so the handler finds all controls in place when the window is
        // activated.
        form->OnCustomize = onCustomize;
        if (!form->Closed())   // a handler may have closed it before it was shown
            form->exec();
        *pfVerificationFlagChecked = form->VerificationChecked();
        *pnButton = form->ResultButton();
        *pnRadioButton = form->CheckedRadioId();
        return S_OK;
    } catch (const std::exception &e) {
        if (failure)
            *failure = QString::fromLocal8Bit(e.what());
        return E_FAIL;
    }
}
