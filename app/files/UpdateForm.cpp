/*
 * Drives an update check from start to verdict. startCheck() tests the folder and the connection
 * and starts m_download; downloadFinished() saves the list, reads it back, compares versions and
 * fills memDebug, and each of its exits goes through finishCheck(). m_checking guards against a
 * second check and against Esc, while m_rules supplies the texts and decisions that vary. Closing
 * aborts the download first, so downloadFinished() does not run on a closed form.
 */
#include "app/files/UpdateForm.h"
#include "platform/widgets/AccessibleName.h"
#include "platform/ini/WholeWrite.h"
#include "platform/widgets/FixedDialog.h"

#include "app/files/UpdateNotesView.h"
#include "common/klaCoreMsgDX.h"
#include "common/klaVer.h"
#include "common/taskdialog/KW.HTML.Render.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

TUpdateForm::TUpdateForm(const Texts &texts, const Rules &rules, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_download(new TUpdateDownload(this)), m_site(TUpdateSite::defaultBase()), m_rules(rules)
{
    setWindowTitle(texts.caption);
    SetFixedDialogSize(this, texts.clientSize);

    lblStatus = new QLabel(texts.label, this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    memDebug = new TUpdateNotesView(this);
    SetSpokenName(memDebug, QStringLiteral("Update Notes"));

    auto makeButton = [this](const char *name, const QString &text, const char *hint) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(QLatin1String(hint));
        b->setAutoDefault(false);
        return b;
    };
    btnCheck = makeButton("btnCheck", texts.check, "Click to check for new updates");
    btnView = makeButton("btnView", texts.view, "Click to view product changes listed on website");
    btnUpdate = makeButton("btnUpdate", texts.update, "Click to download and update application");
    btnClose = makeButton("btnClose", texts.close, "Click to close this dialog box");
    btnUpdate->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnCheck);
    buttons->addWidget(btnView);
    buttons->addWidget(btnUpdate);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblStatus);
    layout->addWidget(memDebug, 1);
    layout->addLayout(buttons);

    connect(btnUpdate, &QPushButton::clicked, this, &TUpdateForm::UpdateProgram);
    connect(btnClose, &QPushButton::clicked, this, &TUpdateForm::closeNow);
    auto *ctrlW = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    // Goes through the override of reject(), so it does nothing during a check, unlike Close,
    // which calls closeNow().
    connect(ctrlW, &QShortcut::activated, this, &TUpdateForm::reject);
    connect(m_download, &TUpdateDownload::finished, this, &TUpdateForm::downloadFinished);
}

void TUpdateForm::startCheck()
{
    if (isChecking())
        return;
    // The list travels through a file in this folder, so without the folder no download is
    // started. beginCheck() has not run yet, hence checkEnded() is called directly rather than
    // through finishCheck().
    if (!QDir(ProductAppDataFolder()).exists()) {
        unsetCursor();
        memDebug->clearView();
        memDebug->addText(QStringLiteral("Update checker failed."));
        memDebug->addLineBreak();
        memDebug->addText(QStringLiteral("Please visit our Website for update information"));
        memDebug->addLineBreak();
        memDebug->addText(m_rules.folderFailedAddress());
        checkEnded();
        return;
    }
    beginCheck();
    // Offline, the check ends with the view that beginCheck() emptied, unless checkEnded() adds to
    // it.
    if (!TUpdateDownload::isConnected())
        return finishCheck();
    m_download->start(m_site.versionList(), m_site.releaseNotes());
}

void TUpdateForm::downloadFinished()
{
    const TUpdateDownload::Response &list = m_download->versionList();
    // Done before the ok() test: after a failure the body is empty, and saving it replaces the
    // list of an earlier check.
    SaveVersionList(list.body);
    if (!list.ok()) {
        addFailureLines(m_rules.listFailed(list.code), list);
        return finishCheck();
    }
    const TUpdateDownload::Response &notes = m_download->releaseNotes();
    if (!notes.ok()) {
        addFailureLines(m_rules.notesFailed(notes.code), notes);
        // When the rules let the check go on, notes.body is empty, but the version comparison
        // still works because it needs only the list.
        if (m_rules.notesFailureEnds)
            return finishCheck();
    }

    // The verdict rests on the saved file, not on list.body, so a file missing after the save ends
    // the check here.
    const std::optional<TUpdateList> loaded = LoadVersionList();
    if (!loaded) {
        memDebug->addText(m_rules.listMissing);
        memDebug->addLineBreak();
        memDebug->addText(QStringLiteral("If this persists, please download from ") + m_site.downloadPageText()
                          + QLatin1Char(' '));
        return finishCheck();
    }
    // No lines and unreadable digits both leave this empty; lineCount then picks the message.
    const std::optional<TVersionDigits> published =
        loaded->lineCount == 0 ? std::nullopt : PublishedVersionDigits(loaded->exe);
    if (!published) {
        memDebug->addText(loaded->lineCount == 0 ? QStringLiteral("Error: Update List not found")
                                                 : QStringLiteral("Error: Update List could not be read"));
        memDebug->addLineBreak();
        memDebug->addText(QStringLiteral("Update Complete"));
        return finishCheck();
    }
    const bool newer = m_rules.isNewer(OwnVersionDigits(oqVerInfo().GetVersionDigits(false)), *published);
    // The result is marked before the verdict is written; a quiet check with nothing newer returns
    // without one.
    if (newer)
        setNewer();
    else if (quietWhenCurrent())
        return finishCheck();

    memDebug->clearView();
    if (!loaded->program.trimmed().isEmpty())
        memDebug->insertNotes(notes.body);
    if (m_rules.tellsVerdict) {
        memDebug->addText(newer ? QStringLiteral("- Main Program Needs Updating.")
                                : QStringLiteral("- Program is current - No need to update Program."));
        memDebug->addLineBreak();
    }
    memDebug->addText(QStringLiteral("- On-Line Check Complete"));
    memDebug->scrollToEnd();
    finishCheck();
}

void TUpdateForm::finishCheck()
{
    // m_checking is cleared first, so an override of checkEnded() sees isChecking() false and may
    // start another check.
    endCheck();
    checkEnded();
}

QString TUpdateForm::VersionListPath()
{
    return ProductAppDataFolder() + QStringLiteral("update-qmz.inf");
}

void TUpdateForm::reject()
{
    if (m_checking)
        return;
    QDialog::reject();
}

void TUpdateForm::closeNow()
{
    // The Close button and the window's close box end a running check rather than wait for it.
    m_download->abort();
    // After abort() no finished() comes, so the flag and cursor must be reset here; checkEnded()
    // is not called on this path.
    endCheck();
    QDialog::reject();
}

void TUpdateForm::closeEvent(QCloseEvent *e)
{
    // QDialog::closeEvent() calls the virtual reject(), which refuses while m_checking is set, so
    // the check has to be ended first or the window would stay open.
    m_download->abort();
    endCheck();
    QDialog::closeEvent(e);
}

void TUpdateForm::beginCheck()
{
    // Read anew for each check, so a changed address takes effect without reopening the form. It
    // must happen before startCheck() takes the download addresses from m_site.
    m_site = TUpdateSite::fromSettings();
    setCursor(Qt::WaitCursor);
    memDebug->clearView();
    m_checking = true;
}

void TUpdateForm::endCheck()
{
    m_checking = false;
    unsetCursor();
}

void TUpdateForm::setNewer()
{
    m_newer = true;
    btnUpdate->setEnabled(true);
    btnView->setEnabled(true);
}

void TUpdateForm::SaveVersionList(const QByteArray &body)
{
    const QString path = VersionListPath();
    // A read-only copy is replaced all the same.
    if (QFileInfo(path).isFile())
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    // A list that cannot be saved is fetched again next time; a cut one is never left.
    SaveWhole(path, body);
}

std::optional<TUpdateList> TUpdateForm::LoadVersionList()
{
    QFile file(VersionListPath());
    // A file that exists but cannot be opened gives the same empty result as a missing one.
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The list is a few lines; a file grown beyond what a download can hold is not ours.
    return ParseUpdateList(file.read(TUpdateDownload::kMaxBody));
}

void TUpdateForm::showOfflineLines()
{
    memDebug->clearView();
    memDebug->addText(QStringLiteral("You are not connected to the Internet."));
    memDebug->addText(QStringLiteral("Please connect to the Internet to check for updates"));
    memDebug->addLineBreak();
}

void TUpdateForm::addFailureLines(const QString &line, const TUpdateDownload::Response &response)
{
    memDebug->addText(line);
    memDebug->addLineBreak();
    // A bare "- 0" tells the user nothing; the connection's reason ("Host ... not found") does.
    if (!response.error.isEmpty()) {
        memDebug->addText(response.error);
        memDebug->addLineBreak();
    }
}

void TUpdateForm::UpdateProgram()
{
    // Uses the settings as they are at the click, not m_site from the last check.
    const QUrl page = TUpdateSite::fromSettings().downloadPage();
    // The browser gets the encoded address; the message shows the readable one, escaped. The form
    // is accepted only if RunURL() succeeds and stays open otherwise.
    if (!TKWHTMLRender::RunURL(page.toString(QUrl::FullyEncoded))) {
        TaskInfoBox(QString(),
                    QStringLiteral("Error: The file ") + EscapeMessageText(page.toString())
                        + QStringLiteral(" was missing. Could not update."),
                    QString());
        return;
    }
    accept();
}

void TUpdateForm::ViewUpdates(const QString &address)
{
    if (!TKWHTMLRender::RunURL(address))
        TaskInfoBox(QString(),
                    QStringLiteral("Error: Mintora tried to open the current web-browser to view updates but could "
                                   "not because the web-browser crashed. You may need to check why running your "
                                   "web-browser crashes."),
                    QString());
}
