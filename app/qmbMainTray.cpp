// The main window's tray icon and the time panel it opens.
#include "app/qmbMainTray.h"

#include "app/qmbMainWindowSettings.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {

// One shower serves every tray. Being a local static it is created on first use, so it can be set
// before any TMainTray exists.
TMainTray::TimePanelShower &timePanelShower()
{
    static TMainTray::TimePanelShower s;
    return s;
}

}

void TMainTray::setTimePanelShower(TimePanelShower shower)
{
    timePanelShower() = std::move(shower);
}

// The settings are kept by reference and must outlive the tray. The icon belongs to this object,
// and this object to the window.
TMainTray::TMainTray(QWidget *window, const TMainWindowSettings &settings, std::function<qint64()> currentTask)
    : QObject(window), m_settings(settings), m_currentTask(std::move(currentTask)),
      tiTrayIcon(new QSystemTrayIcon(this))
{
    tiTrayIcon->setObjectName(QStringLiteral("tiTrayIcon"));
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = window->style()->standardIcon(QStyle::SP_ComputerIcon);
    tiTrayIcon->setIcon(icon);
    tiTrayIcon->setToolTip(QStringLiteral("Quillmark"));
    // Qt reports no mouse-over on a tray icon: a single click does what passing over it would.
    connect(tiTrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // Other activations, such as a double click or the context menu, open nothing here.
        if (r == QSystemTrayIcon::Trigger)
            showTimePanelAt(QCursor::pos());
    });
    showIcon();
}

void TMainTray::showIcon()
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        tiTrayIcon->show();
}

void TMainTray::hideIcon()
{
    tiTrayIcon->hide();
}

void TMainTray::showTimePanelAt(const QPoint &at)
{
    if (!m_settings.trayPopup() || bShowHint)
        return;
    // Set for the whole call, so that if the shower runs an event loop, a click arriving meanwhile
    // ends at the check above.
    bShowHint = true;
    if (timePanelShower())
        timePanelShower()(at, m_currentTask());
    bShowHint = false;
}

void TMainTray::showTimePanelInCorner()
{
    // Without a primary screen an 800 by 600 one is assumed, which puts the point at 780, 580.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                          : QRect(0, 0, 800, 600);
    showTimePanelAt(QPoint(screen.width() - 20, screen.height() - 20));
}
