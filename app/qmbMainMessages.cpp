// What a second start of the program sends the running one, and the deferred part of the start.
#include "app/qmbMain.h"

#include "common/ProductFolders.h"
#include "app/dialogs/qmbWelcomeStart.h"
#include "app/qmbMessageQueue.h"
#include "platform/ini/IniFile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>

void TQMMain::WMCOPY(const QString &received)
{
    m_messages->post([this, received] { openForwarded(received); });
}

void TQMMain::openForwarded(const QString &received)
{
    QString text = received;
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text.truncate(zero);
    if (text.size() > 1)
        OpenDatabase(text);
    if (bTrayPopup && !bShowHint) {
        const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                              : QRect(0, 0, 800, 600);
        showTimePanelAt(QPoint(screen.width() - 20, screen.height() - 20));
    }
}

void TQMMain::WMCLOSE()
{
    m_messages->postExit([this] {
        m_closeMode = CloseMode::Exit;
        close();
    });
}

void TQMMain::WMShow()
{
    const TMessageQueue::Busy busy(*m_messages);
    QCoreApplication::processEvents();
    QString path = m_commandLine;
    if (!m_commandLineSet) {
        const QStringList args = QCoreApplication::arguments().mid(1);
        for (const QString &a : args)
            path += QLatin1Char(' ') + a;
    }
    path = path.trimmed();
    const QString lastPath =
        IniFile(SettingsIniPath()).readString(QStringLiteral("Database"), QStringLiteral("LastPath"));
    if (bMin) {
        if (!path.isEmpty()) {
            OpenDatabase(path);
        } else if (!lastPath.trimmed().isEmpty()) {
            m_lastDialogPath = lastPath;
            OpenDatabase(lastPath);
        }
        if (QSystemTrayIcon::isSystemTrayAvailable())
            tiTrayIcon->show();
        showMinimized();
    } else {
        TWelcomeStartHost host;
        host.openDatabase = [this](const QString &file) {
            m_lastDialogPath = file;
            OpenDatabase(file);
        };
        host.fileNew = [this] { mnuFileNewClick(); };
        WelcomeStart(path, host);
    }
    emit deferredStartDone();
}
