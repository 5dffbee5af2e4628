// The data file commands of the main window: open, New, Save As, Close, the recent files.
#include "app/qmbMainFile.h"

#include "app/data/QmDatabase.h"
#include "app/dialogs/qmbFileNew.h"
#include "app/qmbMessageQueue.h"
#include "common/ProductFolders.h"
#include "common/klaUtils.h"
#include "platform/files/FileNameBytes.h"
#include "platform/ini/IniFile.h"

#include <QFileDialog>
#include <QFileInfo>

// Runs the commands that change the open data file and tells the window the outcome by signals.
// Most paths lead through OpenDatabase, while New, Save As and Close call the database directly.
// Busy guards held during this work make forwarded messages wait, and m_lastDialogPath remembers
// where the next file dialog starts.
TMainFileCommands::TMainFileCommands(QmDatabase &db, TMessageQueue &messages, QWidget *window,
                                     CurrentRows currentRows)
    : QObject(window), m_db(db), m_messages(messages), m_window(window), m_currentRows(std::move(currentRows))
{
}

QString TMainFileCommands::currentPath() const
{
    return m_db.isConnected() ? m_db.databasePath() : QString();
}

void TMainFileCommands::OpenDatabase(const QString &path)
{
    // Held until the end of the function, so it also covers directly connected slots that run on
    // the signals.
    const TMessageQueue::Busy busy(m_messages);
    const QmDatabase::OpenResult result = m_db.openDatabase(path);
    // NoFile sends no signal at all; Failed sends openFailed, any other result opened.
    if (result != QmDatabase::OpenResult::NoFile)
        showOpenedFile(result != QmDatabase::OpenResult::Failed);
}

void TMainFileCommands::openChosen(const QString &path)
{
    // Set before the open, so the folder is remembered even if opening fails.
    m_lastDialogPath = path;
    OpenDatabase(path);
}

void TMainFileCommands::openAtStart(const QString &commandLine)
{
    if (!commandLine.isEmpty()) {
        // A command line wins over the stored last path and leaves the dialog folder alone.
        OpenDatabase(commandLine);
        return;
    }
    const QString lastPath =
        IniFile(SettingsIniPath()).readString(QStringLiteral("Database"), QStringLiteral("LastPath"));
    if (!lastPath.trimmed().isEmpty())
        openChosen(lastPath);
}

void TMainFileCommands::openForwarded(const QString &received)
{
    QString text = received;
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text.truncate(zero);
    // Text is cut at the first zero character; what is left must have at least two characters.
    if (text.size() > 1)
        OpenDatabase(text);
}

void TMainFileCommands::showOpenedFile(bool opened)
{
    // The parameter hides the signal of the same name, hence this->.
    if (opened)
        emit this->opened();
    else
        emit openFailed();
}

void TMainFileCommands::mnuFileNewClick()
{
    const TMessageQueue::Busy busy(m_messages);
    QString path;
    if (!NewDatabase(path, currentPath(), m_window))
        return;
    m_lastDialogPath = path;
    // Unlike in OpenDatabase, every result but Opened counts as failed here.
    showOpenedFile(m_db.openNewDatabase(path) == QmDatabase::OpenResult::Opened);
}

void TMainFileCommands::mnuFileOpenClick()
{
    const QString name = QFileDialog::getOpenFileName(m_window, QString(), FileDialogFolder(m_lastDialogPath, currentPath()),
                                                      QStringLiteral("Quillmark (*.qmz);;All Files (*)"));
    if (name.isEmpty())
        return;
    // The dialog shows a name that is not text readably; the file is found by its real bytes.
    const QString path = FileNameBytes::resolve(name);
    m_lastDialogPath = path;
    OpenDatabase(path);
    FlushKeyboardMessages(5);
}

void TMainFileCommands::mnuFileSaveClick()
{
    const TMessageQueue::Busy busy(m_messages);
    // Must be read before the connection closes, as currentPath() is empty afterwards.
    const QString current = currentPath();
    m_db.closeConnection();
    // Commands and title show the closed state while the dialog is up, and stay right if it is
    // cancelled.
    emit commandsChanged();
    QFileDialog dialog(m_window, QString(), FileDialogFolder(m_lastDialogPath, current));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("Quillmark (*.qmz)"), QStringLiteral("All Files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("qmz"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        FlushKeyboardMessages(2);
        return;
    }
    const QString target = FileNameBytes::resolve(dialog.selectedFiles().constFirst().trimmed());
    if (m_db.saveAs(target) == QmDatabase::SaveAsResult::Saved) {
        m_lastDialogPath = target;
        emit savedAs();
    }
    emit commandsChanged();
    FlushKeyboardMessages(2);
}

void TMainFileCommands::mnuFileCloseClick()
{
    const TMessageQueue::Busy busy(m_messages);
    // The current rows are fetched first, because closeDatabase takes them.
    const auto [project, task] = m_currentRows();
    m_db.closeDatabase(project, task);
    emit closed();
}

void TMainFileCommands::barmenuExtraPaneItemClick(int index, const QString &path)
{
    if (index < 0 || !QFileInfo::exists(path))
        return;
    OpenDatabase(path);
}
