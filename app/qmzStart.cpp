#include "app/qmzStart.h"
#include "platform/crash/ExceptionReporter.h"
#include "platform/desktop/InstanceChannel.h"
#include "common/Shell32API.h"
#include "common/klaCoreMsgDX.h"
#include "common/klaVer.h"
#include <QLocale>
#include <QSqlDatabase>

Q_LOGGING_CATEGORY(lcInstance, "qmz.instance")

TProgramFormats FormatSettings;

QString TProgramFormats::dateText(const QDate &date) const
{
    QString format = ShortDateFormat;
    return date.toString(format.replace(QLatin1Char('/'), DateSeparator));
}

void FixFormatSettings()
{
    const QLocale user = QLocale::system();
    FormatSettings = TProgramFormats();
    FormatSettings.ShortTimeFormat = user.timeFormat(QLocale::ShortFormat);
    FormatSettings.LongTimeFormat = user.timeFormat(QLocale::LongFormat);
    FormatSettings.CurrencyString = user.currencySymbol();
}

QString JoinedCommandLine(const QStringList &args)
{
    QString text;
    for (qsizetype i = 1; i < args.size(); ++i)
        text += QLatin1Char(' ') + args.at(i);
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

void SetupBugReport()
{
    ExceptionReporter::setBugReportFile(TShell32::DesktopUser() + QStringLiteral("bugreport.txt"));
    ExceptionReporter::setMailSubject(QStringLiteral("Bug Report for Quillmark ")
                                      + ExpandProductText(QStringLiteral("%VERSION%")));
}

bool IsAdoAvailable()
{
    return IsAdoAvailable(QSqlDatabase::drivers());
}

bool IsAdoAvailable(const QStringList &drivers)
{
    if (drivers.contains(QStringLiteral("QSQLITE")))
        return true;
    const QString url = ExpandProductText(QStringLiteral("%WEBSITEDL%"));
    TaskInfoBox(QStringLiteral("You must have Microsoft MDAC and Jet Engine installed."),
                QStringLiteral("You can download the setup for it at <a href=\"%1\">%1</a>").arg(url),
                QStringLiteral("Mintora Requires MDAC to be Installed"));
    return false;
}

void ForwardCommandLine(const QString &WindowClass, const QStringList &args)
{
    sendInstanceMessage(WindowClass, InstanceProtocol::AllParameters, JoinedCommandLine(args));
}
