#pragma once
#include <QString>
#include <QStringList>

// The font families that stand in for a font our forms and texts name. The Windows sans-serif faces
// (Tahoma, Segoe UI, Verdana, Arial, MS Sans Serif, MS Shell Dlg, ...) and the generic sans-serif
// all become Liberation Sans, metric-compatible with Arial, then `systemFamily`: every text asking
// for one of them looks the same, whichever the fontconfig alias of each name would have been.
// Any other name is kept alone, for the font system's own substitution.
QStringList FontStandInFamilies(const QString &name, const QString &systemFamily);
// The same with the system font of the running application.
QStringList FontStandInFamilies(const QString &name);
