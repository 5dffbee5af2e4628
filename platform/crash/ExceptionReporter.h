#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <exception>

// Writes a bug report when an exception escapes an event handler or a fatal signal arrives, then
// lets the program end. Reports are appended to the bug-report file; a file that would grow past
// kMaxFileSize starts afresh. Sections registered by the program are added to reports written
// outside a signal handler (a signal handler may only write what was prepared beforehand).
class ExceptionReporter
{
public:
    static constexpr qint64 kMaxFileSize = 100000;

    ExceptionReporter() = delete;

    static void setBugReportFile(const QString &path);
    static QString bugReportFile();
    static void setMailSubject(const QString &subject);
    static QString mailSubject();

    // Named sections: title and a function giving the text at report time.
    static void registerSection(const QString &name, const QString &title,
                                std::function<QString()> text);
    static void unregisterSection(const QString &name);

    // The reporter's own sections: the loaded modules and the machine.
    static inline const QString kModulesSection = QStringLiteral("modules");
    static inline const QString kHardwareSection = QStringLiteral("hardware");
    // Which sections a report prints: the reporter's own first, then the registered ones in their
    // order of registration. Until this is called, every registered section and none of the
    // reporter's own is printed.
    static void setIncludedSections(const QStringList &names);

    // Handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT, on their own stack.
    static void installSignalHandlers();

    // A moment as the local date and time a person reads, the same under every locale:
    // "2026-03-07 14:05:09 +13:45". Async-signal-safe; out holds kDateTextSize characters.
    static constexpr int kDateTextSize = 32;
    static void formatLocalTime(long long utcSeconds, int offsetSeconds, char *out);

    // The report text for an exception message (also used for tests).
    static QString reportText(const QString &exceptionClass, const QString &message);
    // Appends the report to the bug-report file. False when it could not be written.
    static bool writeReport(const QString &exceptionClass, const QString &message);
    // Reports the exception in flight (call from a catch block).
    static bool reportCurrentException();
};
