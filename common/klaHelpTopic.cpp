/*
 * Maps a topic to a page path and hands it to the shared viewer, with a message box for each of
 * two failures: no such file, and a file the viewer cannot open. A new folder affects later calls
 * only; a page already open stays as it is.
 */
#include "common/klaHelpTopic.h"

#include "common/klaCoreMsgDX.h"
#include "common/klaHelpViewer.h"
#include "common/klaVer.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString &helpFolder()
{
    static QString folder = QStringLiteral(":/help");
    return folder;
}

// The maker's page on the help viewer's own errors.
const char kHelpErrorLink[] = "%WEBSITE%/vbulletin/showthread.php?3879-IEFRAME-DLL-and-MSHTML-DLL-Errors";

} // namespace

void SetHelpFolder(const QString &folder)
{
    helpFolder() = folder;
}

QString HelpTopicPage(const QString &topic)
{
    return QDir(helpFolder()).filePath(topic + QStringLiteral(".html"));
}

void ShowHelpTopic(const QString &topic)
{
    const QString page = HelpTopicPage(topic);
    // isFile() also turns down a folder of that name. Topic and file name are escaped because the
    // box reads its text as markup.
    if (!QFileInfo(page).isFile()) {
        TaskInfoBox(QStringLiteral("The Help File is not available."),
                    QStringLiteral("Help File: \"%1\" \r\n<br>Topic ID: \"%2\"")
                        .arg(EscapeMessageText(QFileInfo(page).fileName()), EscapeMessageText(topic)),
                    QString());
        return;
    }
    if (!TklbHelpViewer::Instance()->ShowPage(page))
        TaskInfoBox(QStringLiteral("Accessing Help caused an error"),
                    QStringLiteral("For more info, see <a href=\"%1\">IEFRAME DLL and MSHTML DLL</a> error")
                        .arg(ExpandProductText(QLatin1String(kHelpErrorLink))),
                    QString());
}
