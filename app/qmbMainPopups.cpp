// The popup menus of the three lists and of the running-time lines.
#include "app/qmbMain.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QTableView>

#include "platform/widgets/GroupingModel.h"

void TQMMain::buildPopupMenus()
{
    struct PopupItem
    {
        QAction *&action;
        const char *name;
        const char *text;
        void (TQMMain::*slot)();
    };
    auto makePopup = [this](const char *name, std::initializer_list<PopupItem> items) {
        auto *menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(name));
        for (const PopupItem &item : items) {
            item.action = menu->addAction(QString::fromLatin1(item.text), this, item.slot);
            item.action->setObjectName(QString::fromLatin1(item.name));
        }
        return menu;
    };
    pmProject = makePopup("pmProject", {{mnuPmPAdd, "mnuPmPAdd", "Add", &TQMMain::btnPAddClick},
                                        {mnuPmPEdit, "mnuPmPEdit", "Edit", &TQMMain::btnPEditClick},
                                        {mnuPmPDelete, "mnuPmPDelete", "Delete", &TQMMain::btnPDeleteClick},
                                        {mnuPmPHide, "mnuPmPHide", "Hide", &TQMMain::mnuPmPHideClick}});
    pmTasks = makePopup("pmTasks", {{mnuPmTAdd, "mnuPmTAdd", "Add", &TQMMain::btnTAddClick},
                                    {mnuPmTEdit, "mnuPmTEdit", "Edit", &TQMMain::btnTEditClick},
                                    {mnuPmTDelete, "mnuPmTDelete", "Delete", &TQMMain::btnTDelClick},
                                    {mnuPmTHide, "mnuPmTHide", "Hide", &TQMMain::mnuPmTHideClick}});
    pmPeriods = makePopup("pmPeriods", {{mnuPmCAdd, "mnuPmCAdd", "Add", &TQMMain::btnCAddClick},
                                        {mnuPmCEdit, "mnuPmCEdit", "Edit", &TQMMain::btnCEditClick},
                                        {mnuPmCMove, "mnuPmCMove", "Move", &TQMMain::mnuPmCMoveClick},
                                        {mnuPmCDelete, "mnuPmCDelete", "Delete", &TQMMain::btnCDeleteClick}});
    mnuPmPHide->setCheckable(true);
    mnuPmTHide->setCheckable(true);
    connect(pmProject, &QMenu::aboutToShow, this, [this] {
        const TListRow *p = projectRow();
        if (m_db->isConnected())
            mnuPmPHide->setChecked(p && p->bHide);
    });
    connect(pmTasks, &QMenu::aboutToShow, this, [this] {
        const TListRow *t = taskRow();
        if (m_db->isConnected())
            mnuPmTHide->setChecked(t && t->bHide);
    });
    connect(dgProject, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmProject->popup(dgProject->viewport()->mapToGlobal(p)); });
    connect(dgTask, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmTasks->popup(dgTask->viewport()->mapToGlobal(p)); });
    connect(dgPeriod, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmPeriods->popup(dgPeriod->viewport()->mapToGlobal(p)); });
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
    gbVisible->setContextMenuPolicy(Qt::CustomContextMenu);
    lblL1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(gbVisible, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmPop1->popup(gbVisible->mapToGlobal(p)); });
    connect(lblL1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmPop2->popup(lblL1->mapToGlobal(p)); });
}
