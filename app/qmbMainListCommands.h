#pragma once
#include <QObject>
#include <functional>

#include "platform/sql/Currency.h"
#include "app/data/QmPeriodStore.h"

class QmDatabase;
class QmRecorder;
class QWidget;
class TMainLists;
struct TListRow;
struct TRecordContext;

// The commands of the three lists: add, edit, delete, hide and move projects, tasks and periods,
// with the guards that stop a command (no file, a read-only file, no current row) and say why.
// The stores announce every write, so the lists follow by themselves.
class TMainListCommands : public QObject
{
    Q_OBJECT
public:
    // Dialogs are centred on window; a new period gets the billing rate defaultRate gives.
    TMainListCommands(QmDatabase &db, TMainLists &lists, QmRecorder &recorder,
                      std::function<Currency()> defaultRate, QWidget *window);

    // The connection, the hub and whether the file is read-only: all a record dialog knows.
    TRecordContext recordContext();

    // True when the file is read-only, after saying so: the command stops.
    bool IsReadOnly();
    // Guards of the commands: True when no project (task) is current, so the command stops; a
    // balloon at the project (task) list then says why for the iNo it knows (project 0 to 3, task
    // 0, 1 and 3; 3 is Start's and Stop's), none for another. False when one is current.
    bool IsSelProject(int iNo);
    bool IsSelTask(int iNo);
    // True only when no period is current and iNo is 0, with its balloon; False otherwise.
    bool IsSelPeriod(int iNo);

    void btnPAddClick();
    void btnPEditClick();
    void btnPDeleteClick();
    void mnuPmPHideClick();
    void btnTAddClick();
    void btnTEditClick();
    void btnTDelClick();
    void mnuPmTHideClick();
    void btnCAddClick();
    void btnCEditClick();
    void mnuPmCMoveClick();
    void btnCDeleteClick();

signals:
    // Projects or tasks may have come or gone: the commands' enabling follows.
    void menusToUpdate();

private:
    // Hides any balloon; without a selection shows text (if any) at the control; true then.
    bool warnUnselected(bool selected, QWidget *at, const QString &text);
    // Flips the hidden mark of a project or task row; false when there was none to flip (no file,
    // read-only, no row).
    bool toggleHide(void (QmPeriodStore::*setHidden)(qint64, bool), const TListRow *row);

    QmDatabase &m_db;
    TMainLists &m_lists;
    QmRecorder &m_recorder;
    std::function<Currency()> m_defaultRate;
    QWidget *m_window;
};
