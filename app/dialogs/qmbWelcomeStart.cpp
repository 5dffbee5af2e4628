/*
 * Runs the welcome dialog, or a substitute runner, and turns its result code into one action on
 * the host: start a new file, open a chosen or last used file, or open the demo database. For the
 * demo it can first copy the template over the old file, asking beforehand if that would lose
 * changes. The host's callbacks may be unset, in which case the action is skipped.
 */
#include "app/dialogs/qmbWelcomeStart.h"

#include "platform/files/FileNameBytes.h"
#include "platform/ini/IniFile.h"
#include "common/klaCoreMsgDX.h"
#include "common/ProductFolders.h"
#include "app/dialogs/qmbFileFirst.h"
#include "app/dialogs/qmbFileNew.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString DemoDatabaseTemplate()
{
    return TemplateFolder() + QStringLiteral("qmz.qmv");
}

QString DemoDatabasePath()
{
    return DataFilesFolder() + QStringLiteral("demo.qmz");
}

namespace {

// True when both files hold the same bytes (both readable).
bool sameContents(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    // A file that cannot be opened counts as different, which leads the caller to ask before
    // replacing. Equal sizes are needed below, where the end of the first file alone stops the
    // loop.
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    // Compares in blocks of 65536 bytes, so neither file is held in memory whole. Two empty files
    // skip the loop and count as equal.
    while (!fa.atEnd()) {
        if (fa.read(1 << 16) != fb.read(1 << 16))
            return false;
    }
    return true;
}

// A demo file that no longer matches the template it was copied from holds the user's changes:
// they are thrown away only on an explicit Yes.
bool mayReplaceDemo(const QString &demo, const QString &source)
{
    // Without a demo file there is nothing to lose, and an unchanged copy can be made again, so
    // neither case asks.
    if (!QFileInfo(demo).isFile() || sameContents(demo, source))
        return true;
    return TaskMessageDlg(QString(),
                          QStringLiteral("The demo database holds changes made since it was created. "
                                         "Replace it with a new demo database and lose these changes?"),
                          mtConfirmation, mbYes | mbNo, 0, mrNo)
           == mrYes;
}

void openIfExists(const TWelcomeStartHost &host, const QString &path)
{
    // A chosen file that vanished meanwhile opens nothing, silently.
    if (FileNameBytes::isFile(path) && host.openDatabase)
        host.openDatabase(path);
}

// Without bNew the existing demo is opened as it is. With it, a missing folder, a missing template
// or a failed copy shows a message and returns without opening anything.
void viewDemo(const TWelcomeStartHost &host, bool bNew)
{
    const QString demo = DemoDatabasePath();
    if (bNew) {
        const QString folder = QFileInfo(demo).absolutePath();
        if (!QFileInfo(folder).isDir()) {
            TaskInfoBox(QString(), QStringLiteral("Please enter valid Directory Name"), QString());
            return;
        }
        const QString source = DemoDatabaseTemplate();
        if (!QFileInfo(source).isFile()) {
            TaskInfoBox(QString(),
                        QStringLiteral("The Database (Sample) Template \"qmv.qmd\" does not exist. "
                                       "Cannot create sample database"),
                        QString());
            return;
        }
        QDir().mkpath(folder);
        // The order matters: when the user declines, the copy is not tried and no error is shown,
        // and control goes on to open the old demo with its changes.
        if (mayReplaceDemo(demo, source) && !CopyTemplateFile(source, demo)) {
            TaskInfoBox(QString(),
                        QStringLiteral("Database Setup Issue: The directory or file ") + EscapeMessageText(demo)
                            + QStringLiteral(" is read only or you do not have rights to access this directory."),
                        QString());
            return;
        }
    }
    openIfExists(host, demo);
}

} // namespace

int WelcomeStart(const QString &commandLinePath, const TWelcomeStartHost &host, const TWelcomeRunner &runner)
{
    const QString iniPath = SettingsIniPath();
    // Goes in as the command line's path and comes back as the dialog's choice, since the runner
    // receives it by reference.
    QString path = commandLinePath;
    bool bNew = false;
    const int result = runner ? runner(path, bNew) : TqmsFileFirst::Execute(path, bNew);
    switch (result) {
    case TqmsFileFirst::ResultNew:
        if (host.fileNew)
            host.fileNew();
        break;
    case TqmsFileFirst::ResultOpen:   // the chosen file, else the last one
        // The stored last path is read only now, after the dialog has closed, and only if no file
        // was chosen.
        if (path.isEmpty())
            path = IniFile(iniPath).readString(QStringLiteral("Database"), QStringLiteral("LastPath"));
        openIfExists(host, path);
        break;
    case TqmsFileFirst::ResultView:
        viewDemo(host, bNew);
        break;
    default:   // no file
        break;
    }
    return result;
}
