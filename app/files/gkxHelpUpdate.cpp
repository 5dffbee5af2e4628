#include "app/files/gkxHelpUpdate.h"

#include "common/ProductFolders.h"
#include "app/files/UpdateNotesView.h"
#include "common/klaVer.h"
#include "platform/ini/IniFile.h"
#include "platform/sql/ProgramClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>

Q_LOGGING_CATEGORY(lcUpdateCheck, "qmz.update")

Tmn0620::Tmn0620(QWidget *parent)
    : TUpdateForm({QStringLiteral("On-Line Check"), QStringLiteral("Please wait while Quillmark checks for new release..."),
                   QStringLiteral("C&heck for Updates"), QStringLiteral("View &Updates"),
                   QStringLiteral("Update &Program"), QStringLiteral("Cl&ose"), QSize(446, 465)},
                  parent)
{
    setObjectName(QStringLiteral("mn0620"));
    btnCheck->setDefault(true);
    connect(btnCheck, &QPushButton::clicked, this, &Tmn0620::btnCheckClick);
    connect(btnView, &QPushButton::clicked, this,
            [] { ViewUpdates(TUpdateSite::fromSettings().siteRoot().toString(QUrl::FullyEncoded)); });
    connect(m_download, &TUpdateDownload::finished, this, &Tmn0620::downloadFinished);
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
    if (isChecking())
        return;
    m_startup = bStartup;
    if (!QDir(ProductAppDataFolder()).exists()) {
        unsetCursor();
        memDebug->clearView();
        memDebug->addText(QStringLiteral("Update checker failed."));
        memDebug->addLineBreak();
        memDebug->addText(QStringLiteral("Please visit our Website for update information"));
        memDebug->addLineBreak();
        memDebug->addText(ExpandProductText(QStringLiteral("%WEBSITEDL%")));
        emit checkFinished();
        return;
    }
    beginCheck();
    if (!TUpdateDownload::isConnected())
        return finishCheck();
    m_download->start(m_site.versionList(), m_site.releaseNotes());
}

void Tmn0620::downloadFinished()
{
    auto incomplete = [this](const TUpdateDownload::Response &r) {
        addFailureLines(QStringLiteral("Download is incomplete. Please try again. (") + QString::number(r.code)
                            + QLatin1Char(')'),
                        r);
    };
    const TUpdateDownload::Response &list = m_download->versionList();
    SaveVersionList(list.body);
    if (!list.ok()) {
        incomplete(list);
        return finishCheck();
    }
    const TUpdateDownload::Response &notes = m_download->releaseNotes();
    if (!notes.ok())
        incomplete(notes);

    const std::optional<TUpdateList> loaded = LoadVersionList();
    if (!loaded) {
        memDebug->addText(QStringLiteral("Download is incomplete. Please try again."));
        memDebug->addLineBreak();
        memDebug->addText(QStringLiteral("If this persists, please download from ") + m_site.downloadPageText()
                          + QLatin1Char(' '));
        return finishCheck();
    }
    if (loaded->lineCount == 0) {
        memDebug->addText(QStringLiteral("Error: Update List not found"));
        memDebug->addLineBreak();
        memDebug->addText(QStringLiteral("Update Complete"));
        return finishCheck();
    }
    const std::optional<TVersionDigits> published = PublishedVersionDigits(loaded->exe);
    if (!published) {
        memDebug->addText(QStringLiteral("Error: Update List could not be read"));
        memDebug->addLineBreak();
        memDebug->addText(QStringLiteral("Update Complete"));
        return finishCheck();
    }
    if (OnlineCheckIsNewer(OwnVersionDigits(oqVerInfo().GetVersionDigits(false)), *published))
        setNewer();
    else if (m_startup)
        return finishCheck();

    memDebug->clearView();
    if (!loaded->program.trimmed().isEmpty())
        memDebug->insertNotes(notes.body);
    memDebug->addText(QStringLiteral("- On-Line Check Complete"));
    memDebug->scrollToEnd();
    finishCheck();
}

void Tmn0620::finishCheck()
{
    endCheck();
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
    QObject::connect(
        form, &Tmn0620::checkFinished, form,
        [form] {
            if (form->foundNewer()) {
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
            form->deleteLater();
        },
        Qt::SingleShotConnection);
    form->RunCheck(bStartup);
    return true;
}
