#pragma once
// Deterministic text measuring for layout tests: every character is 6 pixels wide (7 in bold),
// a blank 3; a font of height -h is h + 2 pixels high with a descent of 3.
#include "common/taskdialog/KW.HTML.Layout.h"

class FakeMeasurer : public IKWTextMeasurer
{
public:
    int TextWidth(const TKWFontSpec &font, const QString &text) override
    {
        int w = 0;
        for (QChar c : text)
            w += c == QLatin1Char(' ') ? 3 : ((font.Style & fsBold) ? 7 : 6);
        return w;
    }
    TKWTextMetric Metrics(const TKWFontSpec &font) override
    {
        const int h = font.Height < 0 ? -font.Height + 2 : font.Height;
        return {h, 3, 5, 9};
    }
};
