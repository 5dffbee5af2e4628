#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The rules of the survey program that need no window: which start is admitted, which product a
// code names and where its survey page lives.

// The scheme and host of the maker's web site; every survey page path follows it.
QString surveySite();

// What the first command-line parameter of the program is; further parameters are ignored.
QString surveyProductCode(const QStringList &arguments);

// The start-up gate: only these codes open the survey, compared case-sensitively.
bool surveyGateAdmits(const QString &code);

// The message shown for any other start, after which the program ends.
QString surveyRefusalText();

// The title the program runs under (caption of its message box).
QString surveyApplicationTitle();

struct SurveyProduct
{
    QString name;
    QString address;
};

// The product table: a code found (exact case) gives the product's name and survey address.
std::optional<SurveyProduct> lookupSurveyProduct(const QString &code);

// Hands the address to the desktop's browser. Only http and https addresses are opened; returns
// whether the address was handed on.
bool openSurveyPage(const QString &address);
