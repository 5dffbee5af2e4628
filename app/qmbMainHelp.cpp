#include "app/qmbMainHelp.h"

#include "common/klaCoreMsgDX.h"
#include "common/klaHelpTopic.h"
#include "common/klaUtils.h"
#include "common/klaVer.h"

#include <QDesktopServices>
#include <QUrl>

void ShowMainHelp(bool firstTab)
{
    FlushKeyboardMessages(2);
    ShowHelpTopic(firstTab ? QStringLiteral("main-window") : QStringLiteral("help_tab"));
    FlushKeyboardMessages(2);
}

void OpenMakerPage(const QString &path, const QString &query)
{
    // The maker's one host, the same the text macros name.
    QUrl url(ExpandProductText(QStringLiteral("%WEBSITE%")));
    url.setPath(path);
    if (!query.isEmpty())
        url.setQuery(query);
    if (!QDesktopServices::openUrl(url))
        TaskInfoBox(QString(),
                    QStringLiteral("Attempt to open website failed: ") + EscapeMessageText(url.toString()),
                    QString());
    FlushKeyboardMessages(2);
}
