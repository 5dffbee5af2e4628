/*
 * Supplies the program's version, title, product texts and data folder, plus the recent-entries
 * handling of a combo box. Version numbers come from build constants and are formatted by
 * oqVerInfo; the long form is stored in sVersionText, which the placeholder table reads.
 * ExpandProductText applies that table, and ApplicationTitle falls back on it while no title is
 * set.
 */
#include "common/klaVer.h"
#include "common/Shell32API.h"
#include "qmVersion.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
const QString kUnknown = QStringLiteral("Unknown");

// The maker's fixed texts behind the placeholders, in replacement order.
struct Placeholder { const char *name; QString value; };

// Built anew on each call, so it picks up the current sVersionText. An empty value simply removes
// its placeholder. The closing '%' is part of the name, which keeps %WEBSITE% from matching inside
// %WEBSITEDL%.
QList<Placeholder> placeholders()
{
    const QString web = QStringLiteral("https://www.brix.example");
    const QString updates = QStringLiteral("https://updates.brix.example");
    return {
        {"%APPNAME%", QStringLiteral("Quillmark")},
        {"%APPHELP%", QString()},
        {"%APPYEAR%", QStringLiteral("2019")},
        {"%COMPANY%", QStringLiteral("Brix")},
        {"%APPTYPE%", QString()},
        {"%ADDRESS1%", QStringLiteral("Brix Software, 14 Harbour Road")},
        {"%ADDRESS2%", QStringLiteral("Portsmouth, NH 03801")},
        {"%ADDRESS3%", QStringLiteral("USA")},
        {"%ADDRESS4%", QStringLiteral("Tel: +1 603 555 0147")},
        {"%WEBSITE%", web},
        {"%WEBFAQ%", web + "/vbulletin/forumdisplay.php?20-Frequently-Asked-Questions-Quillmark-(Read-Only)"},
        {"%WEBCHANGE%", web + "/vbulletin/forumdisplay.php?21-Quillmark-Update-History-(Read-Only)"},
        {"%WEBHELP%", web + "/tutorials.html"},
        {"%EMAIL%", QStringLiteral("support@brix.example")},
        {"%OPENTIMES%", QStringLiteral("Monday to Friday, 9 am to 5 pm (Eastern Time)")},
        {"%PHONE%", QStringLiteral("+1 603 555 0147")},
        {"%VERSION%", sVersionText},
        {"%WEBSITEDL%", web + "/download.htm"},
        {"%WEBDL%", updates + "/updates/hollybrook.txt"},
        {"%WEBREADME%", updates + "/updates/hollybrook-progdata.txt"},
        {"%WEBSETUP%", web + "/downloads/hollybrook-setup.exe"},
        {"%ETC%", QString()},
    };
}
}

// Set during static initialisation: another file's static initialiser may run earlier and find it
// still empty.
QString sVersionText = oqVerInfo().GetVersionDigits(false);

oqVerInfo::oqVerInfo() : oqVerInfo(true) {}

// Without version information the numbers are not set here; the getters below test VerInfoPresent
// before using them.
oqVerInfo::oqVerInfo(bool present) : VerInfoPresent(present)
{
    if (present) {
        m_major = QM_VERSION_MAJOR;
        m_minor = QM_VERSION_MINOR;
        m_release = QM_VERSION_RELEASE;
        m_build = QM_VERSION_BUILD;
    }
}

// Reads no version from the file: it only checks whether the name leads to the running executable,
// with links resolved. A path that does not exist resolves to an empty string, hence the isEmpty()
// test, without which two empty paths would match. Any other file reports "Unknown".
oqVerInfo oqVerInfo::CreateA(const QString &sFilename)
{
    const QString self = QFileInfo(GetModulePath()).canonicalFilePath();
    const QString other = QFileInfo(sFilename).canonicalFilePath();
    return oqVerInfo(!self.isEmpty() && self == other);
}

QString oqVerInfo::GetVersionDigits(bool AShort) const
{
    if (!VerInfoPresent)
        return kUnknown;
    if (AShort)
        return QStringLiteral("%1-%2").arg(m_major).arg(m_minor);
    return QStringLiteral("%1.%2.%3.%4").arg(m_major).arg(m_minor).arg(m_release).arg(m_build);
}

// Differs from GetVersionDigits in the long form only, which leaves out the build: "3.2.1".
QString oqVerInfo::GetVersionDigitsA(bool AShort) const
{
    if (!VerInfoPresent)
        return kUnknown;
    if (AShort)
        return QStringLiteral("%1-%2").arg(m_major).arg(m_minor);
    return GetVersionDigits2(false);
}

QString oqVerInfo::GetVersionDigits2(bool) const
{
    if (!VerInfoPresent)
        return kUnknown;
    return QStringLiteral("%1.%2.%3").arg(m_major).arg(m_minor).arg(m_release);
}

QString oqVerInfo::GetVersionDigitsBuild(bool AShort) const
{
    if (!VerInfoPresent)
        return kUnknown;
    if (AShort)
        return QStringLiteral("%1-%2").arg(m_major).arg(m_minor);
    // Packs release and build into one number, release in the upper 16 bits: release 2, build 5
    // gives 2 * 65536 + 5 = 131077. A build above 65535 would run into the release bits.
    return QString::number((quint32(m_release) << 16) | m_build);
}

void oqVerInfo::GetVersionDigits(int &iMajor, int &iMinor, int &iRelease, int &iBuild) const
{
    if (!VerInfoPresent) {
        // -1 marks "no version", which a real 0 could not.
        iMajor = iMinor = iRelease = iBuild = -1;
        return;
    }
    iMajor = m_major;
    iMinor = m_minor;
    iRelease = m_release;
    iBuild = m_build;
}

namespace {
QString &applicationTitle()
{
    static QString title;
    return title;
}
} // namespace

QString ApplicationTitle()
{
    // An empty title means none is set, so setting an empty one brings the product name back.
    return applicationTitle().isEmpty() ? ExpandProductText(QStringLiteral("%APPNAME%")) : applicationTitle();
}

void SetApplicationTitle(const QString &title)
{
    applicationTitle() = title;
}

QString ExpandProductText(const QString &S)
{
    QString r = S;
    // Replacements run one after another on the same text, so a value holding a later placeholder
    // would be expanded too. Unknown or differently cased names stay as they are.
    for (const Placeholder &p : placeholders())
        r.replace(QLatin1String(p.name), p.value, Qt::CaseSensitive);
    return r;
}

QString ProductAppDataFolder()
{
    const QString folder = TShell32::RoamingAppData() + QStringLiteral("Quillmark/");
    QDir dir;
    // mkdir() makes only the last level; mkpath() follows for when parents are missing. The path
    // is returned whether or not this worked.
    if (!dir.exists(folder) && !dir.mkdir(folder))
        dir.mkpath(folder);
    return folder;
}

bool MruAddEditText(QComboBox *Edit)
{
    const QString text = Edit->currentText();
    // With 29 entries all are searched, with 30 or more only the first 16; a match further down is
    // then added again as new.
    const int searched = Edit->count() >= 30 ? 16 : Edit->count();
    for (int i = 0; i < searched; ++i) {
        if (Edit->itemText(i).toUpper() == text.toUpper()) {
            // Text and data are read before removeItem() discards them. The list keeps its stored
            // spelling, while the edit field shows what was typed.
            const QString item = Edit->itemText(i);
            const QVariant data = Edit->itemData(i);
            Edit->removeItem(i);
            Edit->insertItem(0, item, data);
            Edit->setEditText(text);
            return false;
        }
    }
    Edit->insertItem(0, text);
    Edit->setEditText(text);
    return true;
}

// Needs the application object to exist; sVersionText, set before that, does not depend on it.
QString GetModulePath()
{
    return QCoreApplication::applicationFilePath();
}
