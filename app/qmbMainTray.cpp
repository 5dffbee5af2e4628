// The main window's tray icon and the time panel it opens.
#include "app/qmbMain.h"
#include "app/qmbMainListViews.h"

#include <QApplication>
#include <QStyle>
#include <QSystemTrayIcon>

namespace {

TQMMain::TimePanelShower &timePanelShower()
{
    static TQMMain::TimePanelShower s;
    return s;
}

}

void TQMMain::setTimePanelShower(TimePanelShower shower)
{
    timePanelShower() = std::move(shower);
}

void TQMMain::buildTray()
{
    tiTrayIcon = new QSystemTrayIcon(this);
    tiTrayIcon->setObjectName(QStringLiteral("tiTrayIcon"));
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    tiTrayIcon->setIcon(icon);
    tiTrayIcon->setToolTip(QStringLiteral("Quillmark"));
    // Qt reports no mouse-over on a tray icon: a single click does what passing over it would.
    connect(tiTrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger)
            showTimePanelAt(QCursor::pos());
    });
    if (QSystemTrayIcon::isSystemTrayAvailable())
        tiTrayIcon->show();
}

void TQMMain::showTimePanelAt(const QPoint &at)
{
    if (!bTrayPopup || bShowHint)
        return;
    bShowHint = true;
    if (timePanelShower())
        timePanelShower()(at, m_lists->currentTaskCode());
    bShowHint = false;
}
