/*
 * Registers a file type for the current user by writing a MIME package, a desktop entry and an
 * edited mimeapps.list. RegisterFileAssociation drives it: it reads the list, writes the package
 * and the entry, each followed by its cache tool, and writes the list last, stopping at the first
 * step that fails. The id from AssociationDesktopId ties the pieces together, as the entry's file
 * name, the package's base name and the handler named in the list all come from it. The list is
 * edited as lines in memory, one section at a time.
 */
#include "platform/desktop/FileAssociation.h"
#include "platform/desktop/DesktopEntry.h"
#include "platform/desktop/OpenFileLimit.h"
#include "platform/desktop/ShellLinks.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Fits element text and double-quoted attributes alike, as toHtmlEscaped turns <, >, & and the
// double quote into entities.
QString xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Runs a cache tool of the desktop when it is installed; a missing tool is no error.
bool runWhenInstalled(const QString &tool, const QString &folder, QString *error)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return true;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setChildProcessModifier(OpenFileLimit::restoreInChild);
    process.start(program, {folder});
    // waitForFinished is false when the tool did not start or still runs after 60000 ms; a crash
    // or a non-zero exit code counts as a failure too.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        setError(error, QStringLiteral("%1 failed: %2")
                            .arg(tool, QString::fromLocal8Bit(process.readAll()).trimmed()));
        return false;
    }
    return true;
}

// Gives an empty string for a line that is no header, which putFirst relies on to find where a
// section ends.
QString sectionOf(const QString &line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2);
    return {};
}

// Sets key in section to desktopId followed by the entries it had (without desktopId).
void putFirst(QStringList &lines, const QString &section, const QString &mimeType, const QString &desktopId)
{
    qsizetype start = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (sectionOf(lines.at(i)) == section) {
            start = i;
            break;
        }
    if (start < 0) {
        // Trailing blank lines go first, so that exactly one blank line parts the new section from
        // the text before it; an empty list gets none.
        while (!lines.isEmpty() && lines.constLast().trimmed().isEmpty())
            lines.removeLast();
        if (!lines.isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']') << mimeType + QLatin1Char('=') + desktopId + QLatin1Char(';');
        return;
    }
    qsizetype end = start + 1;
    while (end < lines.size() && sectionOf(lines.at(end)).isEmpty())
        ++end;
    for (qsizetype i = start + 1; i < end; ++i) {
        const QString &line = lines.at(i);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || line.left(eq).trimmed() != mimeType)
            continue;
        // Starting from desktopId and skipping its old place moves it to the front: with
        // b.desktop, the value a.desktop;b.desktop; becomes b.desktop;a.desktop; and a second run
        // gives the same line.
        QStringList ids{desktopId};
        for (const QString &id : line.mid(eq + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (id.trimmed() != desktopId)
                ids << id.trimmed();
        lines[i] = mimeType + QLatin1Char('=') + ids.join(QLatin1Char(';')) + QLatin1Char(';');
        return;
    }
    // After the section's last entry, before the blank lines that part it from the next one.
    qsizetype at = end;
    // With the header at 0, an entry at 1, a blank line at 2 and the next header at 3, end is 3
    // and the new line goes in at 2. The bound start + 1 keeps it below the header when the
    // section is empty.
    while (at > start + 1 && lines.at(at - 1).trimmed().isEmpty())
        --at;
    lines.insert(at, mimeType + QLatin1Char('=') + desktopId + QLatin1Char(';'));
}
}

QString AssociationDesktopId(const TFileType &type)
{
    QString ext = type.extension;
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    return type.appName.toLower() + QLatin1Char('-') + ext.toLower() + QStringLiteral(".desktop");
}

QByteArray MimePackageText(const TFileType &type)
{
    // "qmz" and ".qmz" both end up as the pattern "*.qmz".
    QString glob = type.extension;
    if (!glob.startsWith(QLatin1Char('.')))
        glob.prepend(QLatin1Char('.'));
    glob.prepend(QLatin1Char('*'));
    QString t = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    t += QStringLiteral("  <mime-type type=\"%1\">\n").arg(xmlEscaped(type.mimeType));
    t += QStringLiteral("    <comment>%1</comment>\n").arg(xmlEscaped(type.description));
    if (!type.iconName.isEmpty())
        t += QStringLiteral("    <icon name=\"%1\"/>\n").arg(xmlEscaped(type.iconName));
    t += QStringLiteral("    <glob pattern=\"%1\"/>\n").arg(xmlEscaped(glob));
    t += QStringLiteral("  </mime-type>\n</mime-info>\n");
    return t.toUtf8();
}

QString MimeAppsWithDefault(const QString &text, const QString &mimeType, const QString &desktopId)
{
    // A final line break leaves an empty last item; it is dropped here and the break put back at
    // the end, so repeated runs add no blank lines. Empty text leaves no lines at all, and the
    // result is just the two sections with one entry each.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    putFirst(lines, QStringLiteral("Default Applications"), mimeType, desktopId);
    putFirst(lines, QStringLiteral("Added Associations"), mimeType, desktopId);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool RegisterFileAssociation(const TFileType &type, const QString &ProgramPath, QString *error)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (data.isEmpty() || config.isEmpty()) {
        setError(error, QStringLiteral("The user's data and configuration folders are not known."));
        return false;
    }
    const QString desktopId = AssociationDesktopId(type);
    const QString mimeFolder = data + QStringLiteral("/mime");
    // For "quillmark-qmz.desktop" the package is quillmark-qmz.xml; completeBaseName cuts at the
    // last dot only, so dots within the extension stay.
    const QString package = mimeFolder + QStringLiteral("/packages/") + QFileInfo(desktopId).completeBaseName()
                            + QStringLiteral(".xml");

    // mimeapps.list is shared with every other program: read it first, and touch nothing when it
    // cannot be read as text.
    const QString mimeApps = config + QStringLiteral("/mimeapps.list");
    QString appsText;
    QFile apps(mimeApps);
    if (apps.exists()) {
        if (!apps.open(QIODevice::ReadOnly)) {
            setError(error, QStringLiteral("%1 cannot be read: %2").arg(mimeApps, apps.errorString()));
            return false;
        }
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The bytes are decoded by this assignment, so hasError means something only after it.
        // Without that check, replacement characters would be written back over the user's
        // entries.
        appsText = utf8(apps.readAll());
        if (utf8.hasError()) {
            setError(error, QStringLiteral("%1 is not a text file; it was left as it is.").arg(mimeApps));
            return false;
        }
    }

    // The || runs the cache tool only once the file is written. A failure here or further down
    // leaves the files of earlier steps in place, but mimeapps.list is still untouched, so the
    // default changes only after the entry it names exists.
    if (!WriteFileAtomically(package, MimePackageText(type), false, error)
        || !runWhenInstalled(QStringLiteral("update-mime-database"), mimeFolder, error))
        return false;

    TDesktopEntry entry;
    entry.name = type.appName;
    entry.comment = type.description;
    entry.program = ProgramPath;
    entry.fieldCode = QStringLiteral("%f");
    entry.workDir = QFileInfo(ProgramPath).absolutePath();
    entry.icon = type.iconName;
    entry.mimeTypes = {type.mimeType};
    entry.noDisplay = true;
    const QString applications = data + QStringLiteral("/applications");
    if (!WriteFileAtomically(applications + QLatin1Char('/') + desktopId, DesktopEntryText(entry), false, error)
        || !runWhenInstalled(QStringLiteral("update-desktop-database"), applications, error))
        return false;

    return WriteFileAtomically(mimeApps, MimeAppsWithDefault(appsText, type.mimeType, desktopId).toUtf8(),
                               false, error);
}
