#include "platform/crash/ExceptionReporter.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QSysInfo>
#include <QSet>
#include <QThread>
#include <atomic>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <ctime>
#include <cxxabi.h>
#include <typeinfo>
#include <unistd.h>

namespace {
struct Section { QString name; QString title; std::function<QString()> text; };

struct State
{
    QMutex mutex;
    QString file;
    QString subject;
    QList<Section> sections;
    std::optional<QStringList> included;
};

State &state()
{
    static State s;
    return s;
}

// What the signal handler writes: prepared in full here, swapped in atomically. Replaced buffers
// are kept, since a handler may be reading one while it is replaced.
std::atomic<const char *> g_signalPath{nullptr};
std::atomic<const char *> g_signalHeader{nullptr};

const char *keep(const QByteArray &bytes)
{
    char *copy = new char[bytes.size() + 1];
    std::memcpy(copy, bytes.constData(), size_t(bytes.size()) + 1);
    return copy;
}

QString headerText()
{
    const QString exe = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                      : QString();
    return QStringLiteral("executable         : %1\n"
                          "mail subject       : %2\n"
                          "operating system   : %3\n"
                          "Qt version         : %4\n")
        .arg(exe, state().subject, QSysInfo::prettyProductName(), QString::fromLatin1(qVersion()));
}

// Shared objects mapped into the process, each once, in load order.
QString modulesText()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList seen;
    QSet<QString> known;
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString path = QString::fromLocal8Bit(line.mid(slash)).trimmed();
        if (!known.contains(path)) {
            known.insert(path);
            seen.append(path);
        }
    }
    return seen.join(QLatin1Char('\n'));
}

QString procValue(const QString &file, const QString &key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && QString::fromLatin1(line.left(colon)).trimmed() == key)
            return QString::fromLatin1(line.mid(colon + 1)).trimmed();
    }
    return {};
}

QString hardwareText()
{
    return QStringLiteral("processor          : %1\n"
                          "architecture       : %2\n"
                          "logical processors : %3\n"
                          "physical memory    : %4\n")
        .arg(procValue(QStringLiteral("/proc/cpuinfo"), QStringLiteral("model name")),
             QSysInfo::currentCpuArchitecture(), QString::number(QThread::idealThreadCount()),
             procValue(QStringLiteral("/proc/meminfo"), QStringLiteral("MemTotal")));
}

void prepareSignalReport()
{
    const QString file = state().file;
    g_signalPath.store(file.isEmpty() ? nullptr : keep(QFile::encodeName(file)));
    g_signalHeader.store(keep(headerText().toUtf8()));
}

void writeAll(int fd, const char *s, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, s, n);
        if (w <= 0)
            return;
        s += w;
        n -= size_t(w);
    }
}

void writeStr(int fd, const char *s)
{
    writeAll(fd, s, std::strlen(s));
}

void writeNumber(int fd, long long v)
{
    char buf[24];
    int i = sizeof buf;
    const bool neg = v < 0;
    unsigned long long u = neg ? 0ull - (unsigned long long)v : (unsigned long long)v;
    do {
        buf[--i] = char('0' + u % 10);
        u /= 10;
    } while (u && i > 1);
    if (neg)
        buf[--i] = '-';
    writeAll(fd, buf + i, sizeof buf - size_t(i));
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV (access violation)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGABRT: return "SIGABRT (abort)";
    default: return "fatal signal";
    }
}

// Only async-signal-safe calls from here on.
void onFatalSignal(int sig)
{
    static volatile sig_atomic_t entered = 0;
    if (!entered) {
        entered = 1;
        const char *path = g_signalPath.load();
        const char *header = g_signalHeader.load();
        if (path) {
            const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (fd >= 0) {
                struct stat st;
                if (::fstat(fd, &st) == 0 && st.st_size > ExceptionReporter::kMaxFileSize - 4096)
                    (void)::ftruncate(fd, 0);
                writeStr(fd, "\n------------------------------------------------------------\n");
                writeStr(fd, "date/time          : ");
                writeNumber(fd, (long long)::time(nullptr));
                writeStr(fd, " (seconds since 1970, UTC)\n");
                if (header)
                    writeStr(fd, header);
                writeStr(fd, "exception class    : ");
                writeStr(fd, signalName(sig));
                writeStr(fd, "\nexception message  : the program received signal ");
                writeNumber(fd, sig);
                writeStr(fd, "\n");
                ::close(fd);
            }
        }
        const char msg[] = "qmz: fatal signal, bug report written\n";
        writeAll(STDERR_FILENO, msg, sizeof msg - 1);
    }
    ::_exit(128 + sig);
}
}

void ExceptionReporter::setBugReportFile(const QString &path)
{
    QMutexLocker lock(&state().mutex);
    state().file = path;
    prepareSignalReport();
}

QString ExceptionReporter::bugReportFile()
{
    QMutexLocker lock(&state().mutex);
    return state().file;
}

void ExceptionReporter::setMailSubject(const QString &subject)
{
    QMutexLocker lock(&state().mutex);
    state().subject = subject;
    prepareSignalReport();
}

QString ExceptionReporter::mailSubject()
{
    QMutexLocker lock(&state().mutex);
    return state().subject;
}

void ExceptionReporter::registerSection(const QString &name, const QString &title,
                                        std::function<QString()> text)
{
    QMutexLocker lock(&state().mutex);
    state().sections.append({name, title, std::move(text)});
}

void ExceptionReporter::unregisterSection(const QString &name)
{
    QMutexLocker lock(&state().mutex);
    state().sections.removeIf([&](const Section &s) { return s.name == name; });
}

void ExceptionReporter::setIncludedSections(const QStringList &names)
{
    QMutexLocker lock(&state().mutex);
    state().included = names;
}

void ExceptionReporter::installSignalHandlers()
{
    static char altStack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    ::sigaltstack(&ss, nullptr);

    {
        QMutexLocker lock(&state().mutex);
        prepareSignalReport();
    }
    struct sigaction sa{};
    sa.sa_handler = onFatalSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_ONSTACK | SA_RESETHAND;
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        ::sigaction(sig, &sa, nullptr);
}

QString ExceptionReporter::reportText(const QString &exceptionClass, const QString &message)
{
    QString text;
    QList<Section> sections;
    std::optional<QStringList> included;
    {
        QMutexLocker lock(&state().mutex);
        text = QStringLiteral("\n------------------------------------------------------------\n")
               + QStringLiteral("date/time          : %1\n")
                     .arg(QDateTime::currentDateTime().toString(Qt::ISODate))
               + headerText()
               + QStringLiteral("exception class    : %1\n").arg(exceptionClass)
               + QStringLiteral("exception message  : %1\n").arg(message);
        sections = state().sections;
        included = state().included;
    }
    const auto add = [&text](const QString &title, const QString &body) {
        // Some titles carry their colon already.
        const QString heading = title.endsWith(QLatin1Char(':')) ? title : title + QLatin1Char(':');
        text += QStringLiteral("\n%1\n%2\n").arg(heading, body);
    };
    if (included && included->contains(kModulesSection))
        add(QStringLiteral("modules"), modulesText());
    if (included && included->contains(kHardwareSection))
        add(QStringLiteral("hardware"), hardwareText());
    for (const Section &s : std::as_const(sections))
        if (!included || included->contains(s.name))
            add(s.title, s.text ? s.text() : QString());
    return text;
}

bool ExceptionReporter::writeReport(const QString &exceptionClass, const QString &message)
{
    const QString path = bugReportFile();
    if (path.isEmpty())
        return false;
    const QByteArray report = reportText(exceptionClass, message).toUtf8();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    const bool fresh = !f.exists();
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Append;
    if (!fresh && f.size() + report.size() > kMaxFileSize)
        mode = QIODevice::WriteOnly | QIODevice::Truncate;
    if (!f.open(mode))
        return false;
    if (fresh)
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return f.write(report) == report.size() && f.flush();
}

bool ExceptionReporter::reportCurrentException()
{
    try {
        throw;
    } catch (const std::exception &e) {
        int status = 0;
        char *name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
        const QString cls = QString::fromLatin1(status == 0 && name ? name : typeid(e).name());
        std::free(name);
        return writeReport(cls, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return writeReport(QStringLiteral("unknown"), QStringLiteral("an exception of unknown type"));
    }
}
