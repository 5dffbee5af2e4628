#include "app/qmbMainStatusBar.h"

#include "app/qmbMainLayout.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/TickingLabel.h"

#include <QStatusBar>

TMainStatusBar::TMainStatusBar(QStatusBar *bar) : QObject(bar)
{
    bar->setObjectName(QStringLiteral("stsbr"));
    bar->setSizeGripEnabled(false);
    bar->setFont(QFont(QStringLiteral("Tahoma"), 8));
    for (int i = 0; i < 3; ++i) {
        // The last shows the running time: a new second repaints the part of it that changed.
        m_panels[i] = i < 2 ? new ElidedLabel(QString(), bar) : new TickingLabel(QString(), bar);
        m_panels[i]->setObjectName(QStringLiteral("stsbrPanel%1").arg(i + 1));
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        m_panels[i]->setTextFormat(Qt::PlainText);   // names and paths show as written
        // Fixed in both directions (the width follows the window), so the running time that
        // changes every second repaints its panel and lays nothing out.
        m_panels[i]->setFixedHeight(m_panels[i]->sizeHint().height());
        // Not the elided label's Ignored: the bar's layout would take that for a wish to be
        // nothing wide and lay the panels over each other wherever they fit.
        m_panels[i]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        bar->addWidget(m_panels[i]);
    }
    m_runningTime = static_cast<TickingLabel *>(m_panels[2]);
    m_panels[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The running time paints its own background: its tick repaints the panel alone, not the bar.
    m_panels[2]->setAutoFillBackground(true);
}

void TMainStatusBar::setHint(const QString &text)
{
    m_panels[0]->setText(text);
}

void TMainStatusBar::setPath(const QString &text)
{
    m_panels[1]->setText(text);
}

void TMainStatusBar::setRunningTime(const QString &text)
{
    m_runningTime->setText(text);
}

void TMainStatusBar::fitTo(int windowWidth)
{
    const int w = StatusPanelWidth(windowWidth);
    for (QLabel *panel : m_panels)
        panel->setFixedWidth(w);
}
