#pragma once
// Header only: the report document is the program's own.
#include "platform/report/ReportDocument.h"

#include <QStringList>

// The texts a laid-out report prints on one page, in the order they were laid out (rules and
// other items left out).
inline QStringList PageTexts(const ReportDocument &doc, qsizetype page)
{
    QStringList out;
    for (const ReportItem &i : doc.pages[page].items)
        if (i.kind == ReportItem::Text)
            out.append(i.text);
    return out;
}

// The texts of every page, page after page.
inline QStringList ReportTexts(const ReportDocument &doc)
{
    QStringList out;
    for (qsizetype p = 0; p < doc.pages.size(); ++p)
        out += PageTexts(doc, p);
    return out;
}
