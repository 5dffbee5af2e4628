#pragma once
// Placement rules of the emulated task dialog as plain arithmetic on measured sizes, so the form only
// measures its controls and applies the numbers.

#include <QString>
#include <QStringList>

#include <vector>

namespace KWTaskDlgPlacement {

constexpr int CommonButtonWidth = 68;
constexpr int PushButtonHeight = 23;
constexpr int DefaultOuterWidth = 376;
constexpr int BorderWidth = 3;   // dialog frame on each side of the client area

// Common buttons from the right: Close, Retry, Cancel, No, Yes, OK. Custom push buttons follow
// further left, last first.
struct ButtonRowInput
{
    int clientWidth = 0;
    unsigned commonButtons = 0;         // TDCBF_* bits
    bool hasCustomButtons = false;      // push buttons or command links
    std::vector<int> customTextWidths;  // custom push buttons in order; empty with command links
    bool expandedAndVerification = false;
    int expanderRight = 0;
    int verificationRight = 0;
};

struct PlacedButton
{
    int id = 0;      // result id (common) or index (custom)
    int left = 0;
    int width = 0;
};

struct ButtonRow
{
    int clientWidth = 0;                // possibly widened
    unsigned commonButtons = 0;         // OK alone when there were no buttons at all
    std::vector<PlacedButton> common;   // in creation order: Close, Retry, Cancel, No, Yes, OK
    std::vector<PlacedButton> custom;   // in collection order
};

ButtonRow placeButtonRow(const ButtonRowInput &in);

// The text column beside the main icon. `leftMargin` carries over from earlier placements.
struct Columns
{
    int leftMargin = 10;
    int calculatedWidth = 0;
    int iconLeft = 10;
    int textLeft = 0;     // main instruction, content, input panel, expanded text, progress, links
    int textWidth = 0;
    int radioLeft = 0;
};

Columns placeColumns(int clientWidth, bool iconShown, int iconWidth, int leftMargin);

struct FooterText
{
    int left = 0;
    int width = 0;
};

FooterText placeFooterText(int panelClientWidth, bool iconShown, int iconWidth);

struct VerticalInput
{
    bool iconShown = false;
    int iconHeight = 0;
    bool hasInstruction = false;
    int instructionHeight = 0;
    bool hasContent = false;
    int contentHeight = 0;
    int inputPanelHeight = 0;
    bool expandedInColumn = false;    // expanded text in the text column, expanded or expanded by default
    int expandedHeight = 0;
    bool progressShown = false;
    int progressHeight = 0;
    struct Radio
    {
        int height = 0;               // one-line height
        int captionLength = 0;
    };
    std::vector<Radio> radios;
    bool hasPushButtons = false;      // common or custom push buttons
    bool verificationShown = false;
    int verificationHeight = 0;
    bool expanderShown = false;
    int expanderHeight = 0;
    std::vector<int> commandLinkHeights;
    bool hasFooter = false;
    int footerTextHeight = 0;
    int footerIconHeight = 0;
    bool expandedInFooter = false;    // footer-area flag and expander checked
    int expandedInfoTextHeight = 0;
};

struct Span
{
    int top = 0;
    int height = 0;
    int bottom() const { return top + height; }
};

struct VerticalPlacement
{
    int iconTop = 0;
    Span instruction;
    Span content;
    int inputPanelTop = 0;
    int expandedTop = 0;
    int progressTop = 0;
    std::vector<Span> radios;
    std::vector<int> commandLinkTops;
    Span buttonPanel;
    int pushButtonTop = 0;     // inside the button panel
    int expanderTop = 0;       // inside the button panel
    int verificationTop = 0;   // inside the button panel
    Span footer;
    int footerTextTop = 0;     // inside the footer panel
    int footerIconTop = 0;
    Span expandedInfo;
    int expandedInfoTextTop = 0;
    int clientHeight = 0;
};

VerticalPlacement placeVertically(const VerticalInput &in);

// CR LF and lone CR become "<br>"; the markup ignores other line ends.
QString lineBreaksToMarkup(const QString &text);

// The text Ctrl+C puts on the clipboard.
QString copyText(const QString &caption, const QString &instruction, const QString &content,
                 const QStringList &buttonCaptions, const QString &expanded, const QString &footer);

} // namespace KWTaskDlgPlacement
