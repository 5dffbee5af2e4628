/*
 * Builds bug reports on two separate paths. For exceptions, text is assembled with Qt from a
 * mutex-guarded state and appended to the report file. For fatal signals nothing may be locked or
 * allocated, so the setters for path and subject republish finished bytes through atomic pointers,
 * which the handler writes out with plain system calls. Both paths share the same date arithmetic,
 * the signal path taking its UTC offset from a table computed in advance. No report is written
 * until a file path has been set.
 */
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
#include <QTimeZone>
#include <atomic>
#include <cerrno>
#include <climits>
#include <iterator>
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
    // Unset and empty differ: unset prints every registered section, an empty list prints none.
    std::optional<QStringList> included;
};

// The mutex is not recursive. Helpers that read the state directly, such as headerText and
// prepareSignalReport, expect the caller to hold it; calling a locking getter from them would
// deadlock.
State &state()
{
    static State s;
    return s;
}

// What the signal handler writes: prepared in full here, swapped in atomically. Replaced buffers
// are kept for the whole run (in a list that is never freed), since a handler may be reading one
// while it is replaced.
std::atomic<const char *> g_signalPath{nullptr};
std::atomic<const char *> g_signalHeader{nullptr};

// The local time's offset from UTC for the signal handler, which may not ask the time-zone
// database: the offset in force from each moment on, for some years ahead.
struct ZoneStep { long long from; int offsetSeconds; };
struct ZoneSteps { int count; ZoneStep steps[64]; };
std::atomic<const ZoneSteps *> g_zoneSteps{nullptr};

// Growing the list moves the QByteArray objects but not their characters, so pointers handed out
// earlier stay valid. Each call adds an entry for the rest of the run, and callers hold the state
// mutex.
const char *keep(const QByteArray &bytes)
{
    static auto *kept = new QList<QByteArray>;
    kept->append(bytes);
    return kept->constLast().constData();
}

QString currentDateText()
{
    // One QDateTime supplies both the moment and its offset, so the two agree even around a clock
    // change.
    const QDateTime now = QDateTime::currentDateTime();
    char date[ExceptionReporter::kDateTextSize];
    ExceptionReporter::formatLocalTime(now.toSecsSinceEpoch(), now.offsetFromUtc(), date);
    return QString::fromLatin1(date);
}

// Call with the state mutex held. The path is left empty while no application object exists. The
// single arg call with four values replaces all markers in one pass, so a "%2" inside the path or
// subject is not expanded.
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
        // Mappings without a path, such as anonymous memory, the heap and the stack, contain no
        // slash and are skipped.
        const qsizetype slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString path = QString::fromLocal8Bit(line.mid(slash)).trimmed();
        // A library is usually mapped in several pieces and so appears on several lines. The set
        // finds repeats quickly while the list keeps the order of first appearance.
        if (!known.contains(path)) {
            known.insert(path);
            seen.append(path);
        }
    }
    return seen.join(QLatin1Char('\n'));
}

// Returns the value of the first line whose key matches, so a multi-processor cpuinfo yields its
// first processor. "MemTotal:   16384 kB" gives "16384 kB"; an unreadable file or absent key gives
// an empty string.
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

const ZoneSteps *zoneSteps()
{
    static auto *kept = new QList<ZoneSteps>;
    ZoneSteps z{};
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The first step starts at the lowest possible time, so any moment before the next change
    // finds the present offset.
    z.steps[z.count++] = {LLONG_MIN, zone.offsetFromUtc(now)};
    const QTimeZone::OffsetDataList changes = zone.transitions(now, now.addYears(8));
    for (const QTimeZone::OffsetData &change : changes) {
        // The array has room for the present offset and 63 changes; later ones are dropped. Two
        // changes a year over eight years need about 17 entries.
        if (z.count == int(std::size(z.steps)))
            break;
        z.steps[z.count++] = {change.atUtc.toSecsSinceEpoch(), change.offsetFromUtc};
    }
    kept->append(z);
    return &kept->constLast();
}

// Call with the state mutex held, after any change to the file or subject, because both are baked
// into what the handler reads. An empty file name is published as null, which makes the handler
// skip the report file.
void prepareSignalReport()
{
    const QString file = state().file;
    g_signalPath.store(file.isEmpty() ? nullptr : keep(QFile::encodeName(file)));
    g_signalHeader.store(keep(headerText().toUtf8()));
    g_zoneSteps.store(zoneSteps());
}

// Steps are in ascending order, so the last one that starts at or before the moment wins. With
// changes to 7200 at 1000 and to 3600 at 2000, the moment 1500 gives 7200. Without a table the
// result is 0, that is UTC.
int offsetAt(long long utcSeconds)
{
    const ZoneSteps *z = g_zoneSteps.load();
    int offset = 0;
    for (int i = 0; z && i < z->count && z->steps[i].from <= utcSeconds; ++i)
        offset = z->steps[i].offsetSeconds;
    return offset;
}

// Creates the folders leading to path that are missing (as a new account may lack its desktop).
// Async-signal-safe: mkdir only, on a copy of the path.
void makeParentFolders(const char *path)
{
    static char buf[4096];
    const size_t n = std::strlen(path);
    // A path that does not fit makes no folders; the caller still tries to open the file.
    if (n >= sizeof buf)
        return;
    std::memcpy(buf, path, n + 1);
    // Starting at 1 skips the root slash. "/home/a/r.txt" creates "/home", then "/home/a"; the
    // last component has no slash after it and is left to open. Results of mkdir are ignored since
    // most folders exist already, and a real failure shows up at open.
    for (size_t i = 1; i < n; ++i) {
        if (buf[i] != '/')
            continue;
        buf[i] = '\0';
        (void)::mkdir(buf, 0777);
        buf[i] = '/';
    }
}

// write may accept fewer bytes than asked, so the loop goes on from where it stopped. An
// interrupted call is retried; a return of 0 counts as failure, which keeps the loop from
// spinning.
bool writeAll(int fd, const char *s, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, s, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        s += w;
        n -= size_t(w);
    }
    return true;
}

bool writeStr(int fd, const char *s)
{
    return writeAll(fd, s, std::strlen(s));
}

bool writeNumber(int fd, long long v)
{
    char buf[24];
    int i = sizeof buf;
    const bool neg = v < 0;
    // Negating in unsigned arithmetic also works for the lowest long long, whose positive value
    // does not fit the signed type.
    unsigned long long u = neg ? 0ull - (unsigned long long)v : (unsigned long long)v;
    // Digits fill the buffer from its end: 11 lands in the last two bytes and i ends at 22, so 2
    // bytes are written. The body runs at least once, so 0 prints as "0".
    do {
        buf[--i] = char('0' + u % 10);
        u /= 10;
    } while (u && i > 1);
    if (neg)
        buf[--i] = '-';
    return writeAll(fd, buf + i, sizeof buf - size_t(i));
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
    // SA_RESETHAND resets just the signal being delivered, so a different fatal signal raised
    // during the report comes back here. The flag sends it straight to _exit instead of starting a
    // second report.
    static volatile sig_atomic_t entered = 0;
    if (!entered) {
        entered = 1;
        const char *path = g_signalPath.load();
        const char *header = g_signalHeader.load();
        bool written = false;
        if (path) {
            makeParentFolders(path);
            const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (fd >= 0) {
                struct stat st;
                // The report's length is not known yet, so 4096 bytes are set aside for it: a file
                // above 95904 bytes is emptied first. O_APPEND then makes writing resume at the
                // new end, offset 0.
                if (::fstat(fd, &st) == 0 && st.st_size > ExceptionReporter::kMaxFileSize - 4096)
                    (void)::ftruncate(fd, 0);
                const long long now = (long long)::time(nullptr);
                char date[ExceptionReporter::kDateTextSize];
                ExceptionReporter::formatLocalTime(now, offsetAt(now), date);
                // The chain stops at the first failed write. A missing header is passed over
                // without counting as a failure.
                written = writeStr(fd, "\n------------------------------------------------------------\n")
                          && writeStr(fd, "date/time          : ")
                          && writeStr(fd, date)
                          && writeStr(fd, "\n")
                          && (!header || writeStr(fd, header))
                          && writeStr(fd, "exception class    : ")
                          && writeStr(fd, signalName(sig))
                          && writeStr(fd, "\nexception message  : the program received signal ")
                          && writeNumber(fd, sig)
                          && writeStr(fd, "\n");
                // close comes first in the condition so that it runs even when a write has failed.
                written = (::close(fd) == 0) && written;
            }
        }
        if (written)
            writeStr(STDERR_FILENO, "qmz: fatal signal, bug report written\n");
        else
            writeStr(STDERR_FILENO, "qmz: fatal signal, no bug report could be written\n");
    }
    ::_exit(128 + sig);
}
}

// Uses arithmetic alone, with no locale, allocation or time-zone lookup, so the signal handler can
// call it. It writes 26 characters and a terminating zero.
void ExceptionReporter::formatLocalTime(long long utcSeconds, int offsetSeconds, char *out)
{
    // Days to a civil date in the proleptic Gregorian calendar (H. Hinnant's algorithm).
    const long long local = utcSeconds + offsetSeconds;
    long long days = local / 86400;
    long long secs = local % 86400;
    // Division truncates toward zero, so moments before 1970 need a correction: -1 gives day 0 and
    // second -1, which becomes day -1 and second 86399, or 23:59:59 on 1969-12-31.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    // Counts days from 1 March of year 0, so that a leap day falls at the end of its year. Day 0
    // of 1970 becomes 719468: era 4, day 135080 of the era, year 369 of the era, day 306 of that
    // year, month index 10. That is 1 January, and the year gains one to reach 1970.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);

    char *p = out;
    // Writes exactly width digits, padded with zeros, and drops higher ones, so the length of the
    // output never varies.
    auto digits = [&p](long long v, int width) {
        for (int i = width - 1; i >= 0; --i) {
            p[i] = char('0' + v % 10);
            v /= 10;
        }
        p += width;
    };
    digits(year < 0 ? 0 : year % 10000, 4);
    *p++ = '-';
    digits(month, 2);
    *p++ = '-';
    digits(day, 2);
    *p++ = ' ';
    digits(secs / 3600, 2);
    *p++ = ':';
    digits(secs / 60 % 60, 2);
    *p++ = ':';
    digits(secs % 60, 2);
    *p++ = ' ';
    // The sign is printed separately because the digit code needs non-negative values: -12600
    // gives "-03:30".
    const int offset = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
    *p++ = offsetSeconds < 0 ? '-' : '+';
    digits(offset / 3600, 2);
    *p++ = ':';
    digits(offset / 60 % 60, 2);
    *p = '\0';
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

// Names are not checked for duplicates: sections sharing a name are all printed, and
// unregisterSection removes them all. The function is kept and called again for each report that
// includes the section, on the reporting thread.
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

// Signal reports contain no sections, so nothing has to be prepared again here.
void ExceptionReporter::setIncludedSections(const QStringList &names)
{
    QMutexLocker lock(&state().mutex);
    state().included = names;
}

void ExceptionReporter::installSignalHandlers()
{
    // After a stack overflow the normal stack has no room left for a handler. sigaltstack
    // registers this memory for the calling thread, and it must outlive the call, hence static.
    static char altStack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    ::sigaltstack(&ss, nullptr);

    {
        // Runs before the handlers are installed, so a header and offset table exist even if no
        // setter was ever called.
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
        // The sections are copied under the lock but their functions run after it is released. A
        // section function may therefore call back into the reporter, for example mailSubject,
        // without deadlocking.
        QMutexLocker lock(&state().mutex);
        text = QStringLiteral("\n------------------------------------------------------------\n")
               + QStringLiteral("date/time          : %1\n").arg(currentDateText())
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
    // The reporter's own sections need an explicit mention, whereas registered ones below are also
    // printed while no selection has been made.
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
    // Must be asked before open, which creates the file.
    const bool fresh = !f.exists();
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Append;
    // A 99000-byte file and a 1500-byte report would pass the limit, so the old content is
    // discarded. A single report larger than the limit is still written whole.
    if (!fresh && f.size() + report.size() > kMaxFileSize)
        mode = QIODevice::WriteOnly | QIODevice::Truncate;
    if (!f.open(mode))
        return false;
    if (fresh)
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // QFile buffers its output, so an error such as a full disk may not appear until flush.
    return f.write(report) == report.size() && f.flush();
}

bool ExceptionReporter::reportCurrentException()
{
    try {
        // Rethrows the exception being handled to recover its type. With none in flight, this
        // would end the program through std::terminate.
        throw;
    } catch (const std::exception &e) {
        int status = 0;
        // typeid yields the dynamic type, so a derived class is reported by its own name. The
        // demangled string is allocated with malloc and must be released with free; if demangling
        // fails, the raw type name is used.
        char *name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
        const QString cls = QString::fromLatin1(status == 0 && name ? name : typeid(e).name());
        std::free(name);
        return writeReport(cls, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        // Reached for thrown values not derived from std::exception, such as an int, which carry
        // no message to read.
        return writeReport(QStringLiteral("unknown"), QStringLiteral("an exception of unknown type"));
    }
}
