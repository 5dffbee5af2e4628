/*
 * Admits or refuses a start by its code, turns an admitted code into a product name and page
 * address, and hands that address to the browser. The gate runs first at start-up; the table
 * lookup then works on the same string.
 */
#include "survey/kluSurvey.h"

#include <QDesktopServices>

namespace {

struct ProductRow
{
    const char *code;
    const char *name;
    const char *path;
};

// Only the rows that the gate can reach are kept.
constexpr ProductRow productTable[] = {
    {"qm", "Quillmark", "/uninstall-qmz.asp"},
    {"qmz", "Quillmark", "/uninstall-qmz.asp"},
};

} // namespace

QString surveySite()
{
    return QStringLiteral("https://www.brix.example");
}

QString surveyProductCode(const QStringList &arguments)
{
    // Without a parameter value(1) gives an empty string, which the gate refuses like an unknown
    // code.
    return arguments.value(1);
}

bool surveyGateAdmits(const QString &code)
{
    return code == QLatin1String("qm") || code == QLatin1String("qmz");
}

QString surveyRefusalText()
{
    return QStringLiteral("This application is used internally from Quillmark");
}

QString surveyApplicationTitle()
{
    return QStringLiteral("Uninstall Survey");
}

std::optional<SurveyProduct> lookupSurveyProduct(const QString &code)
{
    for (const ProductRow &row : productTable) {
        if (code == QLatin1String(row.code))
            return SurveyProduct{QString::fromLatin1(row.name), surveySite() + QLatin1String(row.path)};
    }
    return std::nullopt;
}

bool openSurveyPage(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // An address left empty by a failed lookup has no host and stops here.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    QDesktopServices::openUrl(url);
    return true;
}
