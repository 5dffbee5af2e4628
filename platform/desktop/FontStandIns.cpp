#include "platform/desktop/FontStandIns.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace {
const char *const kSansFaces[] = {"Tahoma",       "Segoe UI",     "Verdana",        "Arial",
                                  "Helvetica",    "MS Sans Serif", "Microsoft Sans Serif",
                                  "MS Shell Dlg", "MS Shell Dlg 2", "sans-serif",   "sans"};
const char *const kStandIn = "Liberation Sans";
} // namespace

QStringList FontStandInFamilies(const QString &name, const QString &systemFamily)
{
    const QString trimmed = name.trimmed();
    bool sans = trimmed.isEmpty();
    for (const char *face : kSansFaces)
        sans = sans || trimmed.compare(QLatin1String(face), Qt::CaseInsensitive) == 0;
    if (!sans)
        return {trimmed};
    QStringList families{QLatin1String(kStandIn)};
    if (!systemFamily.isEmpty() && systemFamily.compare(QLatin1String(kStandIn), Qt::CaseInsensitive) != 0)
        families << systemFamily;
    return families;
}

QStringList FontStandInFamilies(const QString &name)
{
    const QString system = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                               ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()
                               : QString();
    return FontStandInFamilies(name, system);
}
