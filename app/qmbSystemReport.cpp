/*
 * Asks the user for consent, then has the exception reporter write a report under a file name and
 * subject of its own. A guard object holds the reporter's previous settings for that time, so the
 * report, its result box and an early end by exception all finish with those settings back in
 * place.
 */
#include "app/qmbSystemReport.h"

#include "platform/crash/ExceptionReporter.h"
#include "common/Shell32API.h"
#include "common/klaCoreMsgDX.h"
#include "common/klaVer.h"

namespace {
// Puts the reporter's settings back however the report ends.
class ReporterSettingsGuard
{
public:
    ReporterSettingsGuard()
        : m_file(ExceptionReporter::bugReportFile()), m_subject(ExceptionReporter::mailSubject())
    {
    }
    ~ReporterSettingsGuard()
    {
        ExceptionReporter::setBugReportFile(m_file);
        ExceptionReporter::setMailSubject(m_subject);
    }

private:
    QString m_file;
    QString m_subject;
};
}

bool SystemReport()
{
    if (TaskConfirmBox(QStringLiteral("System Report"),
                       QStringLiteral("If the developers asked for a bug report, click OK. Otherwise, click Cancel"),
                       QStringLiteral("Please make sure you fill in your email address"))
        != mrOk)
        return false;
    // Has to come before the two setters below, because its constructor reads the values it will
    // later restore.
    ReporterSettingsGuard guard;
    const QString file = TShell32::DesktopUser() + QStringLiteral("bugreport.txt");
    ExceptionReporter::setBugReportFile(file);
    ExceptionReporter::setMailSubject(QStringLiteral("Developer Report for Quillmark ")
                                      + ExpandProductText(QStringLiteral("%VERSION%")));
    // The report carries the same conversion error the request always provokes.
    const bool written = ExceptionReporter::writeReport(QStringLiteral("EConvertError"),
                                                        QStringLiteral("'a' is not a valid integer value"));
    if (written)
        TaskInfoBox(QStringLiteral("System Report"),
                    QStringLiteral("The report was written to ") + EscapeMessageText(file), QString());
    // False stands for a cancelled question as well as for a failed write, and the second gets no
    // box here.
    return written;
}
