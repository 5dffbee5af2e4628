#include "app/dialogs/qmbEditTask.h"
#include "platform/widgets/MemoEdit.h"
#include "app/data/QmProjectStore.h"
#include "platform/widgets/AccessibleName.h"

#include "platform/sql/SqlExec.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
const QString kName = QStringLiteral("Task Name:");
const QString kPriority = QStringLiteral("Priority: ");
} // namespace

TqmsEditTask::TqmsEditTask(const TRecordContext &context, int type, qint64 project, qint64 task,
                           bool isNew, bool bNewTrack, bool bNewPayable, bool bNewPaid, QWidget *parent)
    : TqmsRecordDialog(context, QStringLiteral("QuickStart"), parent), iType(type), iProject(project),
      iTask(task), bNew(isNew)
{
    setObjectName(QStringLiteral("qmsEditTask"));
    setClientSize({623, 299});

    edtName = Named(new QLineEdit, "edtName", QStringLiteral("Enter Task Name"));
    edtProgress = Named(new QLineEdit, "edtProgress", QStringLiteral("Enter Task Name"));
    // The hint is the design's own; a screen reader is told what the box holds.
    edtProgress->setAccessibleDescription(QStringLiteral("How much of the task is done, in percent"));
    edtPriority = Named(new QComboBox, "edtPriority");
    edtPriority->view()->setMinimumWidth(300);
    cbHide = Named(new QCheckBox(QStringLiteral("Hide")), "cbHide", QStringLiteral("Hide this Task from View"));
    cbPayable = Named(new QCheckBox(QStringLiteral("Payable")), "cbPayable", QStringLiteral("This Task is Payable"));
    cbPaidup = Named(new QCheckBox(QStringLiteral("Paid")), "cbPaidup");
    cbTrackOnly = Named(new QCheckBox(QStringLiteral("Track Only")), "cbTrackOnly");
    cbTrackOnly->hide();
    btnDate = Named(new QPushButton(QStringLiteral("Insert Date")), "btnDate", QStringLiteral("Insert Date/Time"));
    memDesc = Named(new MemoEdit, "memDesc", QStringLiteral("Enter Task Description"));
    btnCopy = Named(new QPushButton(QStringLiteral("Copy")), "btnCopy", QStringLiteral("Copy to Clipboard"));
    btnPaste = Named(new QPushButton(QStringLiteral("Paste from Clipboard")), "btnPaste",
                     QStringLiteral("Copy to Clipboard"));
    // The hint tells of Copy; a reader hears what Paste does.
    btnPaste->setAccessibleDescription(QStringLiteral("Fill in the task copied to the clipboard"));
    btnOK = Named(new QPushButton(QStringLiteral("OK")), "btnOK",
                  QStringLiteral("Accept Changes and Close this Dialog Box"));
    btnCancel = Named(new QPushButton(QStringLiteral("Cancel")), "btnCancel",
                      QStringLiteral("Cancel Close Changes and Close this Dialog Box"));

    auto *left = new QWidget;
    auto *lg = new QVBoxLayout(left);
    lg->addWidget(NewLabelFor(QStringLiteral("Name:"), edtName));
    lg->addWidget(edtName);
    lg->addWidget(NewLabelFor(QStringLiteral("Progress %: "), edtProgress));
    lg->addWidget(edtProgress);
    lg->addWidget(NewLabelFor(QStringLiteral("Priority:"), edtPriority));
    lg->addWidget(edtPriority);
    lg->addWidget(OptionsBox({cbHide, cbPayable, cbPaidup, cbTrackOnly}));
    lg->addStretch();
    layOutRecord(left, btnDate, memDesc, RecordButtonRow(btnCopy, btnPaste, btnOK, btnCancel));

    capitalise(edtName, false);
    capitalise(edtProgress, false);

    connect(edtProgress, &QLineEdit::textChanged, this, [this](const QString &text) {
        bool ok = false;
        const int v = text.toInt(&ok);
        if (!ok || v < 0)
            edtProgress->setText(QStringLiteral("0"));
        else if (v > 100)
            edtProgress->setText(QStringLiteral("100"));
    });
    connect(btnOK, &QPushButton::clicked, this, &TqmsEditTask::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TqmsEditTask::btnCancelClick);
    connect(btnCopy, &QPushButton::clicked, this, &TqmsEditTask::btnCopyClick);
    connect(btnPaste, &QPushButton::clicked, this, &TqmsEditTask::btnPasteClick);
    connect(btnDate, &QPushButton::clicked, this, [this] { insertDateInto(memDesc); });

    prepare(bNewTrack, bNewPayable, bNewPaid);
}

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
    loadPriorities();
    setWindowTitle(bNew ? QStringLiteral("Add New Task") : QStringLiteral("Edit Existing Task"));
    QVariant description;
    QVariant priority;
    if (!bNew) {
        readRecord(TRecordKind::Task, iTask, QStringLiteral("The task could not be read"),
                   [&](const QSqlRecord &q) {
                       edtName->setText(q.value("sTaskName").toString());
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
                       iProject = q.value("iLinkToProjectCode").toLongLong();
                   });
        edtPriority->setCurrentIndex(priority.isNull() ? -1 : edtPriority->findData(priority.toLongLong()));
    }
    if (isReadOnly()) {
        edtName->setReadOnly(true);
        btnOK->setEnabled(false);
    } else if (bNew) {
        m_inserting = true;
        cbHide->setChecked(false);
        cbTrackOnly->setChecked(bNewTrack);
        cbPayable->setChecked(bNewPayable);
        cbPaidup->setChecked(bNewPaid);
        edtProgress->setText(QStringLiteral("0"));
        // A new task gets the priority the box shows: the first of the list.
        edtPriority->setCurrentIndex(edtPriority->count() > 0 ? 0 : -1);
    } else {
        m_editing = true;
    }
    memDesc->setPlainText(DescriptionText(description));
}

void TqmsEditTask::showEvent(QShowEvent *event)
{
    TqmsRecordDialog::showEvent(event);
    btnPaste->setVisible(QApplication::clipboard()->text().startsWith(kName, Qt::CaseInsensitive));
    edtName->setFocus();
}

QString TqmsEditTask::clipboardText() const
{
    return RecordClipboardText(kName, edtName->text(), edtProgress->text(),
                               {kPriority + edtPriority->currentText()}, memDesc->toPlainText());
}

void TqmsEditTask::btnCopyClick()
{
    copyToClipboard(clipboardText());
}

void TqmsEditTask::btnPasteClick()
{
    pasteRecordLines(kName, edtName, edtProgress, memDesc, [this](const QString &line) {
        if (!line.startsWith(kPriority, Qt::CaseInsensitive))
            return false;
        const QString name = PrefixValue(line, kPriority);
        for (int i = 0; i < edtPriority->count(); ++i) {
            if (edtPriority->itemText(i) == name) {
                edtPriority->setCurrentIndex(i);
                break;
            }
        }
        return true;
    });
}

bool TqmsEditTask::store()
{
    TTaskValues values;
    values.name = edtName->text();
    const QString progressText = edtProgress->text().trimmed();
    if (!progressText.isEmpty())
        values.progress = progressText.toInt();
    if (edtPriority->currentIndex() >= 0)
        values.priority = edtPriority->currentData().toLongLong();
    values.hide = cbHide->isChecked();
    values.payable = cbPayable->isChecked();
    values.paidUp = cbPaidup->isChecked();
    values.trackOnly = cbTrackOnly->isChecked();
    values.description = memDesc->toPlainText();
    return storeOrExplain(QStringLiteral("The task could not be saved"), [&] {
        QmProjectStore store(database(), context().changes);
        if (m_inserting)
            iTask = store.addTask(iProject, values);
        else
            store.updateTask(iTask, values);
    });
}

void TqmsEditTask::btnOKClick()
{
    hideBalloon();
    if (edtName->text().trimmed().isEmpty()) {
        refuse(edtName, QStringLiteral("Please enter Task Name"));
        return;
    }
    if (!store())
        return;
    bOK = true;
    endEdit(true);
}

bool EditTask(const TRecordContext &context, int iType, qint64 iProject, qint64 iTask, bool bNew,
              bool bNewTrack, bool bNewPayable, bool bNewPaid)
{
    TqmsEditTask dialog(context, iType, iProject, iTask, bNew, bNewTrack, bNewPayable, bNewPaid);
    dialog.execCentred();
    return dialog.bOK;
}
