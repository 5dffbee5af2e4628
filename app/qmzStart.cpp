/*
 * Supplies the steps of the program's start as separate functions: fixed formats, command line,
 * reporter settings, driver check, hand-over to a running instance and timing. FormatSettings is
 * the state they share with the rest of the program. TFirstPaint watches the application's events
 * until its window has painted once.
 */
#include "app/qmzStart.h"
#include "platform/crash/ExceptionReporter.h"
#include "platform/desktop/InstanceChannel.h"
#include "platform/files/FileNameBytes.h"
#include "common/Shell32API.h"
#include "common/klaCoreMsgDX.h"
#include "common/klaVer.h"
#include "common/klaMutex.h"
#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QSqlDatabase>
#include <QWidget>

#include <ctime>

Q_LOGGING_CATEGORY(lcStart, "qmz.start", QtInfoMsg)

TProgramFormats FormatSettings;

QString TProgramFormats::dateText(const QDate &date) const
{
    // A copy, because replace() changes the string in place. With '.' as separator, 5 March 2024
    // comes out as 03.05.2024.
    QString format = ShortDateFormat;
    return date.toString(format.replace(QLatin1Char('/'), DateSeparator));
}

void FixFormatSettings()
{
    const QLocale user = QLocale::system();
    // Back to the defaults first, so a repeated call keeps nothing from the previous one.
    FormatSettings = TProgramFormats();
    FormatSettings.ShortTimeFormat = user.timeFormat(QLocale::ShortFormat);
    FormatSettings.LongTimeFormat = user.timeFormat(QLocale::LongFormat);
    FormatSettings.CurrencyString = user.currencySymbol();
}

QStringList CommandLineArguments(int argc, char *argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(FileNameBytes::decode(QByteArray(argv[i])));
    return args;
}

QString JoinedCommandLine(const QStringList &args)
{
    QString text;
    // Starts at 1 to skip the program's name. Parameters are not quoted: "a b" and "c" arrive as
    // "a b c".
    for (qsizetype i = 1; i < args.size(); ++i)
        text += QLatin1Char(' ') + args.at(i);
    // Only the two ends are trimmed; blanks inside stay. Text made of blanks alone ends with begin
    // equal to end and gives an empty string.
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

bool ForwardCommandLine(const QString &WindowClass, const QStringList &args)
{
    return sendInstanceMessage(WindowClass, InstanceProtocol::AllParameters, JoinedCommandLine(args));
}

TSecondStart RunSecondInstance(const QString &WindowClass, const QStringList &args, int waitMs)
{
    // The running window is brought up before it gets the command line. A timeout and a refused
    // hand-over both go on to the lock check below, which tells an instance that has ended from
    // one that hangs.
    if (WaitForRunningInstance(WindowClass, waitMs)) {
        ActivateRunningInstance(WindowClass, args);
        if (ForwardCommandLine(WindowClass, args))
            return TSecondStart::HandedOver;
    }
    if (IsFirstInstance())
        return TSecondStart::BecameFirst;
    TaskInfoBox(QStringLiteral("Quillmark does not answer"),
                QStringLiteral("Quillmark is already running but does not answer, so it could not be shown."),
                QStringLiteral("Close the running Quillmark and start it again."));
    return TSecondStart::NotReached;
}

double ThreadCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Seconds and nanoseconds are joined as milliseconds: 1 s and 500000000 ns give 1500.0.
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

TFirstPaint::TFirstPaint(QWidget *window) : QObject(window), m_window(window)
{
    // Installed on the application, because child widgets receive paint events of their own that a
    // filter on the window would not see.
    qApp->installEventFilter(this);
}

bool TFirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == m_window) {
        m_seen = true;
        qApp->removeEventFilter(this);
        // The rest of the window paints in the same pass; the signal comes once it is over.
        QMetaObject::invokeMethod(this, &TFirstPaint::painted, Qt::QueuedConnection);
    }
    // The event is only watched, so it goes on to its receiver.
    return false;
}
