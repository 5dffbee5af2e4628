/*
 * Turns measured sizes into coordinates for the task dialog without touching a widget. The button
 * row comes first, because a crowded row widens the client area and the column placement needs
 * that final width. The vertical placement then takes the heights measured at those widths and
 * stacks the parts downwards. Nothing is remembered between calls: the left margin that carries
 * over is passed in and handed back. Two text helpers prepare captions as markup and the clipboard
 * text.
 */
#include "common/taskdialog/KW.Dialogs.Placement.h"

#include "common/taskdialog/KW.Dialogs.h"

#include <algorithm>

namespace KWTaskDlgPlacement {

using namespace KWTaskDlg;

// A cursor runs from the right edge to the left, and every button takes its width plus a gap. With
// a client width of 370 and OK alone, the cursor starts at 363 and drops by 73, so OK sits at 290
// and ends at 358.
ButtonRow placeButtonRow(const ButtonRowInput &in)
{
    ButtonRow row;
    row.clientWidth = in.clientWidth;
    row.commonButtons = in.commonButtons;
    if (!in.hasCustomButtons && in.commonButtons == 0)
        row.commonButtons = TDCBF_OK_BUTTON;

    int cursor = in.clientWidth - 7;
    static const std::pair<unsigned, int> order[] = {
        {TDCBF_CLOSE_BUTTON, IDCLOSE}, {TDCBF_RETRY_BUTTON, IDRETRY}, {TDCBF_CANCEL_BUTTON, IDCANCEL},
        {TDCBF_NO_BUTTON, IDNO},       {TDCBF_YES_BUTTON, IDYES},     {TDCBF_OK_BUTTON, IDOK}};
    for (const auto &[bit, id] : order) {
        if (!(row.commonButtons & bit))
            continue;
        cursor -= CommonButtonWidth + 5;
        row.common.push_back({id, cursor, CommonButtonWidth});
    }

    // Filled from the last entry back to the first but stored by index, so the result keeps
    // collection order while the last button lands furthest right.
    row.custom.resize(in.customTextWidths.size());
    for (int i = int(in.customTextWidths.size()) - 1; i >= 0; --i) {
        const int width = std::max(in.customTextWidths[size_t(i)] + 32, CommonButtonWidth);
        cursor -= width + 6;
        row.custom[size_t(i)] = {i, cursor, width};
    }

    // The expander and the verification box share the strip with the buttons. If the leftmost
    // button is at 100 and the wider of the two ends at 130, the dialog grows by 30.
    if (in.expandedAndVerification) {
        const int right = std::max(in.expanderRight, in.verificationRight);
        if (cursor < right)
            row.clientWidth += right - cursor;
    }
    // A row that ran past the left edge gets the missing width plus a margin: a cursor of -20 adds
    // 30, and the shift below then puts the leftmost button at 10.
    if (cursor < 0)
        row.clientWidth += -cursor + 10;

    // Lefts were computed for the original width, so the buttons move by the gained width to keep
    // their distance from the right edge.
    const int shift = row.clientWidth - in.clientWidth;
    for (PlacedButton &b : row.common)
        b.left += shift;
    for (PlacedButton &b : row.custom)
        b.left += shift;
    return row;
}

Columns placeColumns(int clientWidth, bool iconShown, int iconWidth, int leftMargin)
{
    Columns c;
    c.leftMargin = leftMargin;
    if (iconShown) {
        c.calculatedWidth = clientWidth - 20 - iconWidth;
        // The test stops repeated calls from adding the icon width again: a margin of 10 with a 32
        // pixel icon becomes 42, and the next call leaves 42 alone.
        if (c.leftMargin < iconWidth)
            c.leftMargin += iconWidth;
    } else {
        c.calculatedWidth = clientWidth - 20;
        c.leftMargin = 10;
    }
    c.iconLeft = 10;
    c.textLeft = c.leftMargin + 10;
    c.textWidth = c.calculatedWidth - 10;
    c.radioLeft = c.leftMargin + 18;
    return c;
}

FooterText placeFooterText(int panelClientWidth, bool iconShown, int iconWidth)
{
    if (iconShown)
        return {iconWidth + 20, panelClientWidth - 30 - iconWidth};
    return {10, panelClientWidth - 20};
}

VerticalPlacement placeVertically(const VerticalInput &in)
{
    VerticalPlacement p;
    p.iconTop = 10;
    p.instruction = {10, in.hasInstruction ? in.instructionHeight : 0};

    if (in.hasInstruction)
        p.content.top = p.instruction.bottom() + 16;
    else
        p.content.top = in.iconShown ? 13 : 10;
    p.content.height = in.hasContent ? in.contentHeight : 0;

    int y = p.content.bottom();
    // A short text beside a tall icon must not pull the next part up: with the content ending at
    // 30 and a 32 pixel icon, y becomes 42.
    if (in.iconShown)
        y = std::max(y, p.iconTop + in.iconHeight);

    p.inputPanelTop = y + 16;
    if (in.inputPanelHeight > 0)
        y = p.inputPanelTop + in.inputPanelHeight;

    if (in.expandedInColumn) {
        p.expandedTop = y + 13;
        y = p.expandedTop + in.expandedHeight;
    }

    if (in.progressShown) {
        p.progressTop = y + 13;
        y = p.progressTop + in.progressHeight + 13;
    }

    for (const VerticalInput::Radio &r : in.radios) {
        // The line count is estimated from the caption length: 69 characters give one line, 70
        // give two, so a 17 pixel radio button becomes 34 high.
        const Span s{y, r.height * (r.captionLength / 70 + 1)};
        p.radios.push_back(s);
        y = s.bottom() + 5;
    }

    const bool panelUsed = in.hasPushButtons || in.verificationShown || in.expanderShown;
    p.buttonPanel.height =
        panelUsed ? (in.verificationShown ? in.verificationHeight : 0) + in.expanderHeight + 22 : 0;
    p.pushButtonTop = (p.buttonPanel.height - PushButtonHeight) / 2;

    for (int h : in.commandLinkHeights) {
        p.commandLinkTops.push_back(y);
        y += h;
    }

    p.buttonPanel.top = y + 13;
    // Expander and verification box are centred as one block. With heights 20 and 17 the panel is
    // 59 high, d is 22, the expander goes to 8 and the box to 33.
    const int d = in.verificationShown ? in.verificationHeight + 5 : 0;
    p.expanderTop = (p.buttonPanel.height - d - in.expanderHeight) / 2;
    p.verificationTop = in.expanderShown ? p.expanderTop + in.expanderHeight + 5
                                         : (p.buttonPanel.height - in.verificationHeight) / 2;

    y = p.buttonPanel.bottom();
    if (in.hasFooter) {
        p.footer = {y, in.footerTextHeight + 22};
        p.footerTextTop = (p.footer.height - in.footerTextHeight) / 2;
        p.footerIconTop = (p.footer.height - in.footerIconHeight) / 2;
        y = p.footer.bottom();
    }
    if (in.expandedInFooter) {
        p.expandedInfo = {y, in.expandedInfoTextHeight + 22};
        p.expandedInfoTextTop = (p.expandedInfo.height - in.expandedInfoTextHeight) / 2;
        y = p.expandedInfo.bottom();
    }
    p.clientHeight = y + 1;
    return p;
}

QString lineBreaksToMarkup(const QString &text)
{
    QString s = text;
    // The pair has to go first; otherwise its CR would be replaced alone and a stray LF would stay
    // behind the tag.
    s.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    s.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    return s;
}

QString copyText(const QString &caption, const QString &instruction, const QString &content,
                 const QStringList &buttonCaptions, const QString &expanded, const QString &footer)
{
    const QString rule(27, QLatin1Char('-'));
    QStringList captions;
    for (QString c : buttonCaptions)
        captions << c.remove(QLatin1Char('&'));
    const QStringList lines{rule, caption, rule, instruction, rule, content, rule,
                            captions.join(QLatin1Char(' ')), rule, expanded, rule, footer, rule};
    return lines.join(QLatin1String("\r\n"));
}

} // namespace KWTaskDlgPlacement
