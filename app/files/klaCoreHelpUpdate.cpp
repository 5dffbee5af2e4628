/*
 * Supplies the shared update form with the texts, size and rules of the Auto-Update dialog. The
 * check button leads to btnCheckClick, which goes on to startCheck only while there is a
 * connection. ShowAutoUpdate runs the dialog modally.
 */
#include "app/files/klaCoreHelpUpdate.h"

#include "app/files/UpdateNotesView.h"
#include "common/klaVer.h"

#include <QPushButton>

namespace {

// The failure lines number the step that failed; the notes' line has no code.
const TUpdateForm::Rules kAutoUpdateRules{
    [](int code) { return QStringLiteral("Download is incomplete. Please try again (1) - ") + QString::number(code); },
    [](int) { return QStringLiteral("Download is incomplete. Please try again (2)"); },
    true,
    QStringLiteral("Download is incomplete (3). Please try again."),
    [] { return TUpdateSite::fromSettings().forumText(); },
    &AutoUpdateIsNewer,
    true,
};

} // namespace

TklbCoreHelpUpdate::TklbCoreHelpUpdate(QWidget *parent)
    : TUpdateForm({QStringLiteral("Auto-Update"), QStringLiteral("Status:"), QStringLiteral("Check for Updates"),
                   QStringLiteral("View Updates"), QStringLiteral("Update Program"), QStringLiteral("Close"),
                   QSize(476, 472)},
                  kAutoUpdateRules, parent)
{
    setObjectName(QStringLiteral("klbCoreHelpUpdate"));
    memDebug->addText(QStringLiteral("To begin,"));
    memDebug->addLineBreak();
    memDebug->addText(QStringLiteral("Please click \"Check for Updates\" command button."));

    connect(btnCheck, &QPushButton::clicked, this, &TklbCoreHelpUpdate::btnCheckClick);
    // The page address is expanded inside the lambda, so on each click and not once at
    // construction.
    connect(btnView, &QPushButton::clicked, this,
            [this] { ViewUpdates(ExpandProductText(QStringLiteral("%WEBFAQ%"))); });
}

void TklbCoreHelpUpdate::btnCheckClick()
{
    // Offline, the click ends here before startCheck; the next click tests the connection again.
    if (!TUpdateDownload::isConnected()) {
        showOfflineLines();
        return;
    }
    startCheck();
}

bool ShowAutoUpdate(bool bSkip)
{
    if (!bSkip) {
        // Lives on the stack: exec blocks until the dialog closes, and each call begins with a new
        // one.
        TklbCoreHelpUpdate dialog;
        dialog.exec();
    }
    return true;
}
