#pragma once
#include <QString>

// Tool tips guess rich text from the text itself, so a name like "<b>x</b>" would render as markup
// (and an <img> would load a file). This gives the markup that shows text exactly as written,
// wrapped to a readable width; an empty text stays empty (no tip).
QString PlainToolTip(const QString &text);
