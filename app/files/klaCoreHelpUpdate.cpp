#include "app/files/klaCoreHelpUpdate.h"

#include "app/files/UpdateNotesView.h"
#include "common/klaVer.h"

#include <QDir>
#include <QPushButton>

TklbCoreHelpUpdate::TklbCoreHelpUpdate(QWidget *parent)
    : TUpdateForm({QStringLiteral("Auto-Update"), QStringLiteral("Status:"), QStringLiteral("Check for Updates"),
                   QStringLiteral("View Updates"), QStringLiteral("Update Program"), QStringLiteral("Close"),
                   QSize(476, 472)},
                  parent)
{
    setObjectName(QStringLiteral("klbCoreHelpUpdate"));
    memDebug->addText(QStringLiteral("To begin,"));
    memDebug->addLineBreak();
    memDebug->addText(QStringLiteral("Please click \"Check for Updates\" command button."));

    connect(btnCheck, &QPushButton::clicked, this, &TklbCoreHelpUpdate::btnCheckClick);
    connect(btnView, &QPushButton::clicked, this,
            [this] { ViewUpdates(ExpandProductText(QStringLiteral("%WEBFAQ%"))); });
    connect(m_download, &TUpdateDownload::finished, this, &TklbCoreHelpUpdate::downloadFinished);
}

void TklbCoreHelpUpdate::btnCheckClick()
{
    if (!TUpdateDownload::isConnected()) {
        showOfflineLines();
        return;
    }
    if (isChecking())
        return;
    if (!QDir(ProductAppDataFolder()).exists()) {
        memDebug->clearView();
        memDebug->addText(QStringLiteral("Update checker failed."));
        memDebug->addLineBreak();
        memDebug->addText(QStringLiteral("Please visit our Website for update information"));
        memDebug->addLineBreak();
        memDebug->addText(TUpdateSite::fromSettings().forumText());
        return;
    }
    beginCheck();
    m_download->start(m_site.versionList(), m_site.releaseNotes());
}

void TklbCoreHelpUpdate::failed(const QString &line, const TUpdateDownload::Response &response)
{
    addFailureLines(line, response);
    endCheck();
}

void TklbCoreHelpUpdate::downloadFinished()
{
    const TUpdateDownload::Response &list = m_download->versionList();
    SaveVersionList(list.body);
    if (!list.ok())
        return failed(QStringLiteral("Download is incomplete. Please try again (1) - ") + QString::number(list.code),
                      list);
    if (!m_download->releaseNotes().ok())
        return failed(QStringLiteral("Download is incomplete. Please try again (2)"), m_download->releaseNotes());

    const std::optional<TUpdateList> loaded = LoadVersionList();
    if (!loaded) {
        memDebug->addText(QStringLiteral("Download is incomplete (3). Please try again."));
        memDebug->addLineBreak();
        memDebug->addText(QStringLiteral("If this persists, please download from ") + m_site.downloadPageText()
                          + QLatin1Char(' '));
        return endCheck();
    }
    if (loaded->lineCount == 0) {
        memDebug->addText(QStringLiteral("Error: Update List not found"));
        memDebug->addLineBreak();
        memDebug->addText(QStringLiteral("Update Complete"));
        return endCheck();
    }
    const std::optional<TVersionDigits> published = PublishedVersionDigits(loaded->exe);
    if (!published) {
        memDebug->addText(QStringLiteral("Error: Update List could not be read"));
        memDebug->addLineBreak();
        memDebug->addText(QStringLiteral("Update Complete"));
        return endCheck();
    }
    const bool newer = AutoUpdateIsNewer(OwnVersionDigits(oqVerInfo().GetVersionDigits(false)), *published);
    if (newer)
        setNewer();

    memDebug->clearView();
    if (!loaded->program.trimmed().isEmpty())
        memDebug->insertNotes(m_download->releaseNotes().body);
    memDebug->addText(newer ? QStringLiteral("- Main Program Needs Updating.")
                            : QStringLiteral("- Program is current - No need to update Program."));
    memDebug->addLineBreak();
    memDebug->addText(QStringLiteral("- On-Line Check Complete"));
    memDebug->scrollToEnd();
    endCheck();
}

bool ShowAutoUpdate(bool bSkip)
{
    if (!bSkip) {
        TklbCoreHelpUpdate dialog;
        dialog.exec();
    }
    return true;
}
