/*
 * Builds the form for adding a task to a project or editing one, and stores the result through
 * QmProjectStore. The constructor lays out the controls and calls prepare, which loads the
 * priority list, reads the row of an existing task and sets the boxes. store turns the boxes back
 * into values, adds or updates as m_inserting says, and leaves its outcome in bOK, which EditTask
 * returns. The clipboard text gets one further line for the priority, written by
 * furtherClipboardLines and recognised by pasteFurtherLine.
 */
#include "app/dialogs/qmbEditTask.h"
#include "app/data/QmProjectStore.h"
#include "platform/widgets/AccessibleName.h"

#include "platform/sql/SqlExec.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
// Used for writing the clipboard line and for recognising it, so both sides change together. The
// space at the end is part of the match.
const QString kPriority = QStringLiteral("Priority: ");
} // namespace

TqmsEditTask::TqmsEditTask(const TRecordContext &context, int type, qint64 project, qint64 task,
                           bool isNew, bool bNewTrack, bool bNewPayable, bool bNewPaid, QWidget *parent)
    : TqmsWorkDialog(context,
                     {"qmsEditTask", QSize(623, 299), QStringLiteral("Task Name:"),
                      QStringLiteral("Please enter Task Name"), TProgressRule::OtherTextIsZero,
                      QStringLiteral("Enter Task Name"), QStringLiteral("Enter Task Name"),
                      QStringLiteral("Hide this Task from View"), QStringLiteral("This Task is Payable"), QString(),
                      QStringLiteral("Enter Task Description"), QStringLiteral("Copy to Clipboard"),
                      QStringLiteral("Cancel Close Changes and Close this Dialog Box")},
                     parent),
      iType(type), iProject(project), iTask(task), bNew(isNew)
{
    // The hint is the design's own; a screen reader is told what the box holds.
    edtProgress->setAccessibleDescription(QStringLiteral("How much of the task is done, in percent"));
    edtPriority = Named(new QComboBox, "edtPriority");
    edtPriority->view()->setMinimumWidth(300);
    // The hint tells of Copy; a reader hears what Paste does.
    btnPaste->setAccessibleDescription(QStringLiteral("Fill in the task copied to the clipboard"));

    auto *left = new QWidget;
    auto *lg = new QVBoxLayout(left);
    lg->addWidget(NewLabelFor(QStringLiteral("Name:"), edtName));
    lg->addWidget(edtName);
    lg->addWidget(NewLabelFor(QStringLiteral("Progress %: "), edtProgress));
    lg->addWidget(edtProgress);
    lg->addWidget(NewLabelFor(QStringLiteral("Priority:"), edtPriority));
    lg->addWidget(edtPriority);
    lg->addWidget(optionsBox());
    lg->addStretch();
    layOutWork(left);

    // Comes last because it fills controls made above, edtPriority among them.
    prepare(bNewTrack, bNewPayable, bNewPaid);
}

// Each entry carries its code as item data: prepare finds the stored priority by it, and store
// reads the chosen one back from it.
void TqmsEditTask::loadPriorities()
{
    edtPriority->clear();
    try {
        for (const TNamedCode &p : QmRecordQueries(database()).priorities())
            edtPriority->addItem(p.name, p.code);
    } catch (const SqlError &) {
        // Without a priority table the task is stored without a priority.
    }
}

void TqmsEditTask::prepare(bool bNewTrack, bool bNewPayable, bool bNewPaid)
{
    memDesc->clear();
    // The list must be filled before the stored priority is looked up in it or its first entry is
    // chosen.
    loadPriorities();
    setWindowTitle(bNew ? QStringLiteral("Add New Task") : QStringLiteral("Edit Existing Task"));
    QVariant description;
    QVariant priority;
    if (!bNew) {
        readRecord(TRecordKind::Task, iTask, QStringLiteral("The task could not be read"),
                   [&](const QSqlRecord &q) {
                       edtName->setText(q.value("sTaskName").toString());
                       // Signals are held back while the stored progress is put in, so nothing
                       // connected to the box takes it for typing.
                       edtProgress->blockSignals(true);
                       edtProgress->setText(q.value("iProgress").isNull() ? QString()
                                                                          : q.value("iProgress").toString());
                       edtProgress->blockSignals(false);
                       cbHide->setChecked(q.value("bHide").toBool());
                       cbPayable->setChecked(q.value("bPayable").toBool());
                       cbPaidup->setChecked(q.value("bPaidup").toBool());
                       cbTrackOnly->setChecked(q.value("bTrackOnly").toBool());
                       priority = q.value("iLinkToPriorityCode");
                       description = q.value("sDescription");
                       // The project named in the row replaces the one the caller passed.
                       iProject = q.value("iLinkToProjectCode").toLongLong();
                   });
        // A null priority and a code missing from the list both end as -1, no selection. With
        // codes 1, 2 and 3 listed, a stored 9 leaves the box empty.
        edtPriority->setCurrentIndex(priority.isNull() ? -1 : edtPriority->findData(priority.toLongLong()));
    }
    if (startEdit(bNew, bNewPayable, bNewPaid)) {
        cbTrackOnly->setChecked(bNewTrack);
        // A new task gets the priority the box shows: the first of the list.
        edtPriority->setCurrentIndex(edtPriority->count() > 0 ? 0 : -1);
    }
    memDesc->setPlainText(DescriptionText(description));
}

QStringList TqmsEditTask::furtherClipboardLines() const
{
    // The line holds the name, not the code, for example "Priority: High". With nothing selected
    // it is the prefix alone.
    return {kPriority + edtPriority->currentText()};
}

bool TqmsEditTask::pasteFurtherLine(const QString &line)
{
    if (!line.startsWith(kPriority, Qt::CaseInsensitive))
        return false;
    // The prefix matches in any letter case, but the name has to equal an entry exactly. Of two
    // entries with the same name the first is taken.
    const QString name = PrefixValue(line, kPriority);
    for (int i = 0; i < edtPriority->count(); ++i) {
        if (edtPriority->itemText(i) == name) {
            edtPriority->setCurrentIndex(i);
            break;
        }
    }
    // The line counts as a priority line even when no entry has its name; the box then keeps its
    // selection.
    return true;
}

bool TqmsEditTask::store()
{
    TTaskValues values;
    takeCommonValues(values);
    // Without a selection values.priority stays as TTaskValues sets it up.
    if (edtPriority->currentIndex() >= 0)
        values.priority = edtPriority->currentData().toLongLong();
    values.trackOnly = cbTrackOnly->isChecked();
    // The lambda refers to the local values, so it may only run before store returns. An added
    // task's code replaces iTask.
    bOK = storeWith(QStringLiteral("The task could not be saved"), [&](QmProjectStore &store) {
        if (m_inserting)
            iTask = store.addTask(iProject, values);
        else
            store.updateTask(iTask, values);
    });
    return bOK;
}

bool EditTask(const TRecordContext &context, int iType, qint64 iProject, qint64 iTask, bool bNew,
              bool bNewTrack, bool bNewPayable, bool bNewPaid)
{
    TqmsEditTask dialog(context, iType, iProject, iTask, bNew, bNewTrack, bNewPayable, bNewPaid);
    dialog.execCentred();
    return dialog.bOK;
}
