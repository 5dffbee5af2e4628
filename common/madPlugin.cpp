/*
 * Builds the text of the product's bug report sections and hooks them into the exception reporter.
 * RegisterReportSections gives the reporter one callback per section; when it runs,
 * ReportSectionText picks the text by name, from the user's registry store and two source
 * functions. Those sources are shared state behind one mutex and may be unset, in which case their
 * texts read as empty.
 */
#include "common/madPlugin.h"

#include "common/Shell32API.h"
#include "platform/crash/ExceptionReporter.h"
#include "platform/ini/RegistryStore.h"

#include <QMutex>

namespace {
constexpr quint16 kScrambleA = 52845;
constexpr quint16 kScrambleB = 22719;
const QString kCrLf = QStringLiteral("\r\n");

struct Texts
{
    QMutex mutex;
    std::function<QString()> connection;
    std::function<QString()> company;
};

Texts &texts()
{
    static Texts t;
    return t;
}

QString userName(const QString &key, bool trimmed)
{
    const QString name = RegistryStore().readString(key, QStringLiteral("UserName")).value_or(QString());
    return trimmed ? name.trimmed() : name;
}

// Nothing in this program fills the transaction list; the section prints its header only.
QString transactionsText(const QStringList &entries)
{
    QString text = QStringLiteral("Transaction: ") + kCrLf;
    // At most 31 entries print, index 30 first and 0 last; an empty list starts at -1 and skips
    // the loop.
    for (qsizetype i = std::min<qsizetype>(entries.size() - 1, 30); i >= 0; --i)
        text += kCrLf + QStringLiteral("T%1:").arg(i) + entries.at(i);
    return text;
}

// The login names of the maker's payroll product, newest version first. There is no machine-wide
// registry here, so only the user's store is read.
QString payrollNames()
{
    QString names;
    for (int n = 16; n >= 10; --n) {
        const QString key = QStringLiteral("Software\\Brix\\Mintora\\version%1.0").arg(n);
        if (!RegistryStore().keyExists(key))
            continue;
        const QString name = userName(key, true);
        // A key with a blank name still adds its separator and the search goes on: a blank name in
        // 16 and "ann" in 14 give "%%%%ann".
        names += QStringLiteral("%%") + name;
        if (!name.isEmpty())
            break;
    }
    return names;
}
}

void SetReportTextSources(std::function<QString()> connection, std::function<QString()> company)
{
    QMutexLocker lock(&texts().mutex);
    texts().connection = std::move(connection);
    texts().company = std::move(company);
}

// The source runs with the mutex held, so it must not call back into this getter,
// ReportCompanyText or SetReportTextSources: the mutex is not recursive and the thread would block
// itself.
QString ReportConnectionString()
{
    QMutexLocker lock(&texts().mutex);
    return texts().connection ? texts().connection() : QString();
}

QString ReportCompanyText()
{
    QMutexLocker lock(&texts().mutex);
    return texts().company ? texts().company() : QString();
}

QString ScrambleReportText(const QString &text, quint16 seed)
{
    const QByteArray bytes = text.toUtf8();
    QString out;
    out.reserve(bytes.size() * 2);
    quint16 v = seed;
    for (char c : bytes) {
        const quint8 b = quint8(c) ^ quint8(v >> 8);
        // The next key depends on the scrambled byte, with only the low 16 bits kept. With seed
        // 0x5A3C, 'A' (0x41) xor 0x5A gives 1B and the key becomes 0x7F84, so a following 'B'
        // (0x42) gives 3D.
        v = quint16(kScrambleA - (quint32(v) + b) * kScrambleB);
        out += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

// Needs the seed used for scrambling, and feeds the scrambled byte b into the key so both
// directions stay in step. A pair that is not hex voids the whole result; a single digit left at
// the end is ignored.
QString UnscrambleReportText(const QString &hex, quint16 seed)
{
    QByteArray bytes;
    quint16 v = seed;
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        bool ok = false;
        const quint8 b = quint8(hex.mid(i, 2).toUInt(&ok, 16));
        if (!ok)
            return {};
        bytes += char(b ^ quint8(v >> 8));
        v = quint16(kScrambleA - (quint32(v) + b) * kScrambleB);
    }
    return QString::fromUtf8(bytes);
}

QString ReportSectionText(const QString &name)
{
    const QString login = QStringLiteral("Login to database as: ") + kCrLf;
    // Fetched before the name is looked at, so the company source runs for every section, even
    // those that don't print it.
    const QString company = ScrambleReportText(ReportCompanyText(), kReportSeed);
    if (name == QLatin1String("SQL*PARM"))
        return login + payrollNames() + QStringLiteral("%%%%") + company;
    if (name == QLatin1String("SQL*PLUS"))
        return transactionsText({});
    if (name == QLatin1String("SQL*DATA"))
        return QStringLiteral("Data Directories: ") + kCrLf + ReportConnectionString() + kCrLf + kCrLf + kCrLf;
    if (name == QLatin1String("SQL*USER-LQZ"))
        return login + userName(QStringLiteral("Software\\Brix\\Larkspur\\version1.0"), false)
               + QStringLiteral("%%%%") + company;
    if (name == QLatin1String("SQL*USER-QMZ"))
        return login + userName(QStringLiteral("Software\\Brix\\Quillmark\\version2.0"), false)
               + QStringLiteral("%%") + company;
    if (name == QLatin1String("SQL*USER-GKJ"))
        // The time-clock server's settings file is left out: it may hold its password.
        return ScrambleReportText(kCrLf + ReportCompanyText(), kReportSeed);
    return {};
}

QStringList ReportSectionNames()
{
    return {QStringLiteral("SQL*PARM"), QStringLiteral("SQL*PLUS"), QStringLiteral("SQL*DATA"),
            QStringLiteral("SQL*USER-LQZ"), QStringLiteral("SQL*USER-QMZ"), QStringLiteral("SQL*USER-GKJ")};
}

QStringList ShippedReportSections()
{
    return {ExceptionReporter::kModulesSection, ExceptionReporter::kHardwareSection,
            QStringLiteral("SQL*USER-QMZ")};
}

void RegisterReportSections()
{
    // Matched to ReportSectionNames by index: a name added there needs its title at the same place
    // here, or the loop reads past the array.
    static const char *titles[] = {"Data at exception", "SQL Data at exception:", "SQL Data Directory:",
                                   "LQZ Data at exception", "QMZ Data at exception", "GKJ Data at exception"};
    const QStringList names = ReportSectionNames();
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names.at(i);
        ExceptionReporter::registerSection(name, QString::fromLatin1(titles[i]),
                                           [name] { return ReportSectionText(name); });
    }
    ExceptionReporter::setIncludedSections(ShippedReportSections());
}

void UnregisterReportSections()
{
    // Sections go before the sources they read are cleared.
    for (const QString &name : ReportSectionNames())
        ExceptionReporter::unregisterSection(name);
    SetReportTextSources({}, {});
}
