// The popup menus of the three lists and of the running-time lines.
#include "app/qmbMain.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QTableView>

#include "app/qmbMainListViews.h"
#include "platform/widgets/GroupingModel.h"

// m_lists with its grids, gbVisible and lblL1 must exist before this runs, as they are connected
// at once. m_db and m_lbl2 are first needed when a menu opens or an entry is chosen.
void TQMMain::buildPopupMenus()
{
    auto makePopup = [this](const char *name, std::initializer_list<const char *> items) {
        auto *menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(name));
        for (const char *id : items)
            menu->addAction(command(id));
        return menu;
    };
    pmProject = makePopup("pmProject", {"mnuPmPAdd", "mnuPmPEdit", "mnuPmPDelete", "mnuPmPHide"});
    pmTasks = makePopup("pmTasks", {"mnuPmTAdd", "mnuPmTEdit", "mnuPmTDelete", "mnuPmTHide"});
    pmPeriods = makePopup("pmPeriods", {"mnuPmCAdd", "mnuPmCEdit", "mnuPmCMove", "mnuPmCDelete"});
    // The tick is set from the current row each time the menu is about to open; with no row
    // selected it is cleared. setChecked does not emit triggered, so this does not run the
    // command.
    connect(pmProject, &QMenu::aboutToShow, this, [this] {
        const TListRow *p = m_lists->projectRow();
        if (m_db->isConnected())
            command("mnuPmPHide")->setChecked(p && p->hide);
    });
    connect(pmTasks, &QMenu::aboutToShow, this, [this] {
        const TListRow *t = m_lists->taskRow();
        if (m_db->isConnected())
            command("mnuPmTHide")->setChecked(t && t->hide);
    });
    auto popupAt = [this](QMenu *menu, QAbstractItemView *grid) {
        // Item views report the position in viewport coordinates, so the viewport does the
        // mapping; using the grid itself would shift the menu by the header.
        connect(grid, &QWidget::customContextMenuRequested, this,
                [menu, grid](const QPoint &p) { menu->popup(grid->viewport()->mapToGlobal(p)); });
    };
    popupAt(pmProject, m_lists->projectGrid());
    popupAt(pmTasks, m_lists->taskGrid());
    popupAt(pmPeriods, m_lists->periodGrid());
    pmPop1 = new QMenu(this);
    pmPop1->setObjectName(QStringLiteral("pmPop1"));
    pmPop1->addAction(QStringLiteral("Copy to Clipboard"), this,
                      [this] { QGuiApplication::clipboard()->setText(m_lbl2->text()); })
        ->setObjectName(QStringLiteral("CopytoClipboard1"));
    pmPop2 = new QMenu(this);
    pmPop2->setObjectName(QStringLiteral("pmPop2"));
    pmPop2->addAction(QStringLiteral("Copy to Clipboard"), this,
                      [this] { QGuiApplication::clipboard()->setText(lblL1->text()); })
        ->setObjectName(QStringLiteral("CopyToClipboard2"));
    // Without this policy the widgets would not emit customContextMenuRequested.
    gbVisible->setContextMenuPolicy(Qt::CustomContextMenu);
    lblL1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(gbVisible, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmPop1->popup(gbVisible->mapToGlobal(p)); });
    connect(lblL1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmPop2->popup(lblL1->mapToGlobal(p)); });
}
