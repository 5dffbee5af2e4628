/*
 * Runs the on-line check for a new release, either from a button in its window or unseen through
 * CheckForUpdatesOnline. That function asks the settings whether a check is due, makes a hidden
 * form and starts it; the check ends in checkEnded, whose signal leads to the form being shown or
 * deleted. The day's date is written when such a check has found nothing newer, and the next call
 * reads it to decide whether to check again.
 */
#include "app/files/gkxHelpUpdate.h"

#include "common/ProductFolders.h"
#include "common/klaVer.h"
#include "platform/ini/IniFile.h"
#include "platform/sql/ProgramClock.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>

Q_LOGGING_CATEGORY(lcUpdateCheck, "qmz.update")

namespace {

// Both downloads fail with the same line and its code; without the notes the check goes on.
QString downloadFailed(int code)
{
    return QStringLiteral("Download is incomplete. Please try again. (") + QString::number(code) + QLatin1Char(')');
}

// The site text is expanded when the lambda is called, not while this constant is set up at
// program start.
const TUpdateForm::Rules kOnlineCheckRules{
    &downloadFailed,
    &downloadFailed,
    false,
    QStringLiteral("Download is incomplete. Please try again."),
    [] { return ExpandProductText(QStringLiteral("%WEBSITEDL%")); },
    &OnlineCheckIsNewer,
    false,
};

} // namespace

Tmn0620::Tmn0620(QWidget *parent)
    : TUpdateForm({QStringLiteral("On-Line Check"), QStringLiteral("Please wait while Quillmark checks for new release..."),
                   QStringLiteral("C&heck for Updates"), QStringLiteral("View &Updates"),
                   QStringLiteral("Update &Program"), QStringLiteral("Cl&ose"), QSize(446, 465)},
                  kOnlineCheckRules, parent)
{
    setObjectName(QStringLiteral("mn0620"));
    btnCheck->setDefault(true);
    connect(btnCheck, &QPushButton::clicked, this, &Tmn0620::btnCheckClick);
    connect(btnView, &QPushButton::clicked, this,
            [] { ViewUpdates(TUpdateSite::fromSettings().siteRoot().toString(QUrl::FullyEncoded)); });
}

void Tmn0620::showEvent(QShowEvent *e)
{
    TUpdateForm::showEvent(e);
    btnClose->setFocus();
}

void Tmn0620::btnCheckClick()
{
    if (!TUpdateDownload::isConnected()) {
        showOfflineLines();
        return;
    }
    RunCheck(false);
}

void Tmn0620::RunCheck(bool bStartup)
{
    // A second call during a check is dropped before m_startup changes, so the running one still
    // ends the way it was begun.
    if (isChecking())
        return;
    m_startup = bStartup;
    startCheck();
}

void Tmn0620::checkEnded()
{
    // The signal goes out last, because its receiver may show the form or mark it for deletion.
    if (m_startup && !foundNewer())
        close();
    emit checkFinished();
}

bool CheckForUpdatesOnline(bool bStartup)
{
    {
        const IniFile ini(SettingsIniPath());
        if (!StartupCheckDue(ini.readString(QStringLiteral("Update"), QStringLiteral("Update"), QStringLiteral("1")),
                             ini.readString(QStringLiteral("Update"), QStringLiteral("Date")),
                             ProgramClock::now().date()))
            return true;
    }

    auto *form = new Tmn0620;
    // A check still running when the program ends goes with it.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [f = QPointer<Tmn0620>(form)] { delete f.data(); });
    // Connected before RunCheck, so even a check that ends at once is heard. It fires only once:
    // later checks from the shown window must not write the date or delete the form.
    QObject::connect(
        form, &Tmn0620::checkFinished, form,
        [form] {
            if (form->foundNewer()) {
                // Set only now, so the close() in checkEnded cannot delete the form before its
                // signal goes out.
                form->setAttribute(Qt::WA_DeleteOnClose);
                form->setWindowModality(Qt::ApplicationModal);
                form->show();
                return;
            }
            // A failed or offline check counts as done for the day too.
            IniFile ini(SettingsIniPath());
            ini.writeString(QStringLiteral("Update"), QStringLiteral("Date"), CheckDateText(ProgramClock::now().date()));
            // A quiet check speaks of nothing but a new release; the next start checks again.
            if (!ini.save())
                qCWarning(lcUpdateCheck).noquote()
                    << ini.path() << "cannot be written; the check's date was not kept:" << ini.errorString();
            // Deferred, as the form is still emitting the signal that led here.
            form->deleteLater();
        },
        Qt::SingleShotConnection);
    form->RunCheck(bStartup);
    return true;
}
