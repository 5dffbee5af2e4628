// The data file commands of the main window: open, New, Save As, Close, the recent files, Exit.
#include "app/qmbMain.h"

#include "common/ProductFolders.h"
#include "app/dialogs/qmbFileNew.h"
#include "app/qmbMessageQueue.h"
#include "common/klaUtils.h"
#include "platform/files/FileNameBytes.h"
#include "app/qmbMainListViews.h"
#include "platform/widgets/GroupingModel.h"
#include "platform/widgets/Ribbon.h"

#include <QFileDialog>
#include <QFileInfo>

void TQMMain::OpenDatabase(const QString &path)
{
    const TMessageQueue::Busy busy(*m_messages);
    const QmDatabase::OpenResult result = m_db->openDatabase(path);
    if (result != QmDatabase::OpenResult::NoFile)
        showOpenedFile(result != QmDatabase::OpenResult::Failed);
}

void TQMMain::showOpenedFile(bool opened)
{
    if (!opened) {
        // A file that could not be opened left the open one as it was.
        if (!m_db->isConnected())
            m_lists->clear();
        UpdateMenus();
        return;
    }
    m_lists->showFile(m_db->companyProjectId());
    UpdateMenus();
    UpdateTimer();
    m_ribbon->applicationMenu()->recentPane()->setItems(m_db->recentFiles());
}

void TQMMain::mnuFileNewClick()
{
    const TMessageQueue::Busy busy(*m_messages);
    QString path;
    if (!NewDatabase(path, m_db->isConnected() ? m_db->databasePath() : QString(), this))
        return;
    m_lastDialogPath = path;
    showOpenedFile(m_db->openNewDatabase(path) == QmDatabase::OpenResult::Opened);
}

void TQMMain::mnuFileOpenClick()
{
    const QString current = m_db->isConnected() ? m_db->databasePath() : QString();
    const QString name = QFileDialog::getOpenFileName(
        this, QString(), FileDialogFolder(m_lastDialogPath, current), QStringLiteral("Quillmark (*.qmz);;All Files (*)"));
    if (name.isEmpty())
        return;
    // The dialog shows a name that is not text readably; the file is found by its real bytes.
    const QString path = FileNameBytes::resolve(name);
    m_lastDialogPath = path;
    OpenDatabase(path);
    flushKeys(5);
}

void TQMMain::mnuFileSaveClick()
{
    const TMessageQueue::Busy busy(*m_messages);
    const QString current = m_db->isConnected() ? m_db->databasePath() : QString();
    m_db->closeConnection();
    UpdateMenus();
    QFileDialog dialog(this, QString(), FileDialogFolder(m_lastDialogPath, current));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("Quillmark (*.qmz)"), QStringLiteral("All Files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("qmz"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        flushKeys(2);
        return;
    }
    const QString target = FileNameBytes::resolve(dialog.selectedFiles().constFirst().trimmed());
    if (m_db->saveAs(target) == QmDatabase::SaveAsResult::Saved) {
        m_lastDialogPath = target;
        m_lists->showFile(m_db->companyProjectId());
    }
    UpdateMenus();
    flushKeys(2);
}

void TQMMain::mnuFileCloseClick()
{
    const TMessageQueue::Busy busy(*m_messages);
    m_db->closeDatabase(m_lists->currentProjectCode(), m_lists->currentTaskCode());
    m_lists->clear();
    UpdateMenus();
}

void TQMMain::barmenuExtraPaneItemClick(int index, const QString &path)
{
    if (index < 0 || !QFileInfo::exists(path))
        return;
    OpenDatabase(path);
}

void TQMMain::btnExitClick()
{
    m_closeMode = CloseMode::Exit;
    close();
}
