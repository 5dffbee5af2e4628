#include "platform/widgets/PlainText.h"

namespace {

// Longest run without a break chance: a long name or path with no blanks still wraps.
constexpr int kLongestRun = 40;

} // namespace

QString PlainToolTip(const QString &text)
{
    if (text.isEmpty())
        return text;
    QString broken;
    broken.reserve(text.size() + text.size() / kLongestRun);
    int run = 0;
    for (const QChar c : text) {
        if (c.isSpace()) {
            run = 0;
        } else if (++run > kLongestRun && !c.isLowSurrogate()) {
            broken += QChar(0x200B);   // zero-width space: invisible, but a place to wrap
            run = 1;
        }
        broken += c;
    }
    // pre-wrap keeps blanks and line breaks as written and still wraps, so a long name or note
    // fits on the screen instead of running off it on one line.
    return QStringLiteral("<p style='white-space:pre-wrap'>") + broken.toHtmlEscaped() + QStringLiteral("</p>");
}
