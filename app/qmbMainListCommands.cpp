// The list commands of the main window: the project, task and period editors, deletes, hide
// flags and moves, and the guards that stop them.
#include "app/qmbMainListCommands.h"

#include "app/data/QmDatabase.h"
#include "app/data/QmRecorder.h"
#include "app/dialogs/qmbCustomerInfo.h"
#include "app/dialogs/qmbEditPeriod.h"
#include "app/dialogs/qmbEditPeriodMove.h"
#include "app/dialogs/qmbEditProject.h"
#include "app/dialogs/qmbEditTask.h"
#include "app/dialogs/qmbRecordDialog.h"
#include "app/qmbBalloonRoute.h"
#include "app/qmbMainListViews.h"
#include "common/DataErrorBox.h"
#include "common/klaCoreMsgDX.h"
#include "platform/widgets/GroupingModel.h"

#include <QTableView>

TMainListCommands::TMainListCommands(QmDatabase &db, TMainLists &lists, QmRecorder &recorder,
                                     std::function<Currency()> defaultRate, QWidget *window)
    : QObject(window), m_db(db), m_lists(lists), m_recorder(recorder), m_defaultRate(std::move(defaultRate)),
      m_window(window)
{
    connect(&lists, &TMainLists::projectActivated, this, &TMainListCommands::btnPEditClick);
    connect(&lists, &TMainLists::taskActivated, this, &TMainListCommands::btnTEditClick);
    connect(&lists, &TMainLists::periodActivated, this, &TMainListCommands::btnCEditClick);
}

TRecordContext TMainListCommands::recordContext()
{
    return RecordContextFor(m_db, m_window, [this] { ShowCustomers(recordContext()); });
}

bool TMainListCommands::IsReadOnly()
{
    if (m_db.isConnected() && m_db.isReadOnly()) {
        TaskInfoBox(QString(), QStringLiteral("Database is Read-Only."), QString());
        return true;
    }
    return false;
}

bool TMainListCommands::IsSelProject(int iNo)
{
    QString text;
    switch (iNo) {
    case 0: text = QStringLiteral("Please select a Project"); break;
    case 1:
    case 2: text = QStringLiteral("Please make sure a Project is selected"); break;
    case 3: text = QStringLiteral("You cannot start the timer without having a Project created in the main window."); break;
    }
    return warnUnselected(m_lists.projectRow(), m_lists.projectGrid(), text);
}

bool TMainListCommands::IsSelTask(int iNo)
{
    QString text;
    switch (iNo) {
    case 0: text = QStringLiteral("Please select a Task"); break;
    case 1: text = QStringLiteral("Please make sure a Task is selected"); break;
    case 3: text = QStringLiteral("You cannot start the timer without having a Task created in the main window."); break;
    }
    return warnUnselected(m_lists.taskRow(), m_lists.taskGrid(), text);
}

bool TMainListCommands::IsSelPeriod(int iNo)
{
    return warnUnselected(m_lists.periodRow() || iNo != 0, m_lists.periodGrid(),
                          QStringLiteral("Please select a Period"));
}

bool TMainListCommands::warnUnselected(bool selected, QWidget *at, const QString &text)
{
    MainHideBalloon();
    if (selected)
        return false;
    if (!text.isEmpty())
        MainShowBalloon(at, text);
    return true;
}

void TMainListCommands::btnPAddClick()
{
    if (!m_db.isConnected() || IsReadOnly())
        return;
    EditProject(recordContext(), 1, 0, true);
    emit menusToUpdate();
}

void TMainListCommands::btnPEditClick()
{
    if (IsSelProject(0))
        return;
    const qint64 code = m_lists.currentProjectCode();
    EditProject(recordContext(), 1, code, false);
}

void TMainListCommands::btnPDeleteClick()
{
    if (!m_db.isConnected() || IsReadOnly() || IsSelProject(0))
        return;
    const TListRow p = *m_lists.projectRow();
    if (TaskConfirmBox(QString(), QStringLiteral("Delete this Project?"),
                       QStringLiteral("The Project is: ") + EscapeMessageText(p.name)) != mrOk)
        return;
    WithDataErrorBox([&] { m_db.periodStore().deleteProject(p.code); });
    emit menusToUpdate();
}

bool TMainListCommands::toggleHide(void (QmPeriodStore::*setHidden)(qint64, bool), const TListRow *row)
{
    if (!m_db.isConnected() || IsReadOnly() || !row)
        return false;
    WithDataErrorBox([&] { (m_db.periodStore().*setHidden)(row->code, !row->hide); });
    return true;
}

void TMainListCommands::mnuPmPHideClick()
{
    toggleHide(&QmPeriodStore::setProjectHidden, m_lists.projectRow());
}

void TMainListCommands::btnTAddClick()
{
    if (!m_db.isConnected() || IsReadOnly())
        return;
    if (m_lists.projects().rowCount() == 0)
        return;
    if (IsSelProject(1))
        return;
    const TListRow p = *m_lists.projectRow();
    EditTask(recordContext(), 2, p.code, 0, true, p.track, p.payable, p.paidUp);
    emit menusToUpdate();
}

void TMainListCommands::btnTEditClick()
{
    if (!m_db.isConnected() || IsSelProject(1) || IsSelTask(0))
        return;
    EditTask(recordContext(), 2, 0, m_lists.currentTaskCode(), false, false, false, false);
}

void TMainListCommands::btnTDelClick()
{
    if (!m_db.isConnected() || IsReadOnly() || IsSelProject(1) || IsSelTask(0))
        return;
    const TListRow t = *m_lists.taskRow();
    if (TaskConfirmBox(QString(), QStringLiteral("Delete this Task?"),
                       QStringLiteral("The Task is: ") + EscapeMessageText(t.name)) == mrOk)
        WithDataErrorBox([&] { m_db.periodStore().deleteTask(t.code); });
    emit menusToUpdate();
}

void TMainListCommands::mnuPmTHideClick()
{
    toggleHide(&QmPeriodStore::setTaskHidden, m_lists.taskRow());
}

void TMainListCommands::btnCAddClick()
{
    MainHideBalloon();
    if (!m_db.isConnected() || IsReadOnly() || IsSelProject(1) || IsSelTask(0))
        return;
    const TListRow p = *m_lists.projectRow();
    const TListRow t = *m_lists.taskRow();
    const qint64 code = EditPeriod(recordContext(), m_defaultRate(), p.code, t.code, 0, t.track,
                                   t.payable, t.paidUp);
    const int row = code ? m_lists.selectPeriod(code) : -1;
    if (row < 0)
        return;
    const TPeriodRow &added = m_lists.periods().rows().at(row);
    // A period stored without an end is running: the window records it from now on.
    if (!added.dtEndTime)
        m_recorder.follow(code);
}

void TMainListCommands::btnCEditClick()
{
    MainHideBalloon();
    if (!m_db.isConnected() || IsSelProject(1) || IsSelTask(1) || IsSelPeriod(0))
        return;
    const TPeriodRow c = *m_lists.periodRow();
    EditPeriod(recordContext(), m_defaultRate(), m_lists.currentProjectCode(), m_lists.currentTaskCode(), c.iCode,
               false, false, false);
}

void TMainListCommands::mnuPmCMoveClick()
{
    MainHideBalloon();
    if (!m_db.isConnected() || IsSelProject(1) || IsSelTask(1) || IsSelPeriod(0))
        return;
    const qint64 period = m_lists.currentPeriodCode();
    // After a move the lists start again from the first project; a cancelled one changes nothing.
    if (MovePeriod(recordContext(), m_lists.currentProjectCode(), m_lists.currentTaskCode(), period,
                   m_lists.currentTaskName()))
        m_lists.showFirstProject();
}

void TMainListCommands::btnCDeleteClick()
{
    MainHideBalloon();
    if (!m_db.isConnected() || IsReadOnly() || IsSelProject(1) || IsSelTask(1))
        return;
    const TPeriodRow *row = m_lists.periodRow();
    if (m_lists.periods().rowCount() == 0 || !row) {
        TaskInfoBox(QString(), QStringLiteral("Nothing to Delete"), QString());
        return;
    }
    const TPeriodRow c = *row;
    const QString footer = QStringLiteral("Period between ") + TPeriodListModel::DateTimeText(c.dtBeginTime)
                           + QStringLiteral(" and ") + TPeriodListModel::DateTimeText(c.dtEndTime)
                           + QStringLiteral(". Working time is ") + TPeriodListModel::PeriodWorkTime(c);
    if (TaskConfirmBox(QString(), QStringLiteral("Delete this Period?"), footer) != mrOk)
        return;
    WithDataErrorBox([&] { m_db.periodStore().deletePeriod(c.iCode); });
}
