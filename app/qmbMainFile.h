#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <utility>

class QWidget;
class QmDatabase;
class TMessageQueue;

// The data file commands of the main window: open, New, Save As, Close, the recent files, a file
// a second start hands over. It keeps the folder the file dialogs start in; the window hears what
// became of the file and shows it.
class TMainFileCommands : public QObject
{
    Q_OBJECT
public:
    // The project and task current in the lists, stored with the file when it closes.
    using CurrentRows = std::function<std::pair<qint64, qint64>()>;

    TMainFileCommands(QmDatabase &db, TMessageQueue &messages, QWidget *window, CurrentRows currentRows);

    void OpenDatabase(const QString &path);
    // Opens a file the user named outside the file dialog; its folder is where the dialog starts.
    void openChosen(const QString &path);
    // A start without the welcome dialog: the file of the command line, else the one last open.
    void openAtStart(const QString &commandLine);
    // A second start's command line: the file it names (up to a NUL), if any.
    void openForwarded(const QString &text);
    void mnuFileNewClick();
    void mnuFileOpenClick();
    void mnuFileSaveClick();
    void mnuFileCloseClick();
    void barmenuExtraPaneItemClick(int index, const QString &path);

signals:
    // A file was opened: its lists, commands, running time and the recent files are to show.
    void opened();
    // A file could not be opened; the one open before (if any) stays as it was.
    void openFailed();
    // The file was closed.
    void closed();
    // The file is open under its new name after Save As.
    void savedAs();
    // The commands' enabling is to follow the file (Save As closes it while its dialog is up).
    void commandsChanged();

private:
    void showOpenedFile(bool opened);
    QString currentPath() const;

    QmDatabase &m_db;
    TMessageQueue &m_messages;
    QWidget *m_window;
    CurrentRows m_currentRows;
    QString m_lastDialogPath;
};
