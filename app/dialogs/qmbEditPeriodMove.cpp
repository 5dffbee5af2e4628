#include "app/dialogs/qmbEditPeriodMove.h"
#include "platform/widgets/AccessibleName.h"
#include "app/data/QmPeriodStore.h"

#include "platform/sql/SqlExec.h"
#include "common/klaCoreMsgDX.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TqmsEditPeriodMove::TqmsEditPeriodMove(const TRecordContext &context, qint64 project, qint64 task,
                                       qint64 period, const QString &taskText, QWidget *parent)
    : TqmsRecordDialog(context, QString(), parent), iNoP(project), iNoT(task), iNoC(period)
{
    setObjectName(QStringLiteral("qmsEditPeriodMove"));
    setWindowTitle(QStringLiteral("Period - Change Task"));
    setClientSize({393, 132});

    edtName = new QLineEdit(taskText);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setReadOnly(true);
    edtName->setToolTip(QStringLiteral("Task"));
    edtName->setCursorPosition(0);   // a long name shows its start
    cbProject = new QComboBox;
    cbProject->setObjectName(QStringLiteral("cbProject"));
    cbProject->view()->setMinimumWidth(400);
    // The box keeps the dialog's width whatever the longest task name; the list shows the names.
    cbProject->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbProject->setMinimumContentsLength(20);
    btnOK = new QPushButton(QStringLiteral("OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *grid = new QGridLayout;
    grid->addWidget(NewLabelFor(QStringLiteral("Current Task Section:"), edtName), 0, 0);
    grid->addWidget(edtName, 0, 1);
    grid->addWidget(NewLabelFor(QStringLiteral("New Task Section:"), cbProject), 1, 0);
    grid->addWidget(cbProject, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    try {
        // Each task with its project (\project\task, as the main window names a place): tasks
        // of the same name in different projects must be told apart.
        for (const TTaskPlace &t : QmRecordQueries(database()).taskPlaces())
            cbProject->addItem(QLatin1Char('\\') + t.project + QLatin1Char('\\') + t.task, t.code);
    } catch (const SqlError &e) {
        showStoreError(QStringLiteral("The tasks could not be read"), e.text());
    }
    cbProject->setCurrentIndex(cbProject->findData(iNoT));
    // A read-only data file cannot take the move.
    btnOK->setEnabled(!isReadOnly());

    connect(btnOK, &QPushButton::clicked, this, &TqmsEditPeriodMove::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TqmsEditPeriodMove::keyPressEvent(QKeyEvent *event)
{
    // Taken on the press: a key that closes the open task list never reaches the dialog. Enter
    // presses only a focused button (the program-wide rule), never OK from the task box.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TqmsRecordDialog::keyPressEvent(event);
}

void TqmsEditPeriodMove::keyReleaseEvent(QKeyEvent *event)
{
    // Nothing of the record dialogs' release keys (no help, no Cancel handler of theirs). Esc and
    // Ctrl+W come here only as the release of a press the dialog itself saw (the record dialog
    // filters them for every control), never as one that closed the task list.
    if (event->key() == Qt::Key_Escape
        || (event->key() == Qt::Key_W && event->modifiers() == Qt::ControlModifier)) {
        reject();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

bool TqmsEditPeriodMove::move(qint64 taskCode, bool *moved)
{
    return storeOrExplain(QStringLiteral("The period could not be moved"), [&] {
        *moved = QmPeriodStore(database(), context().changes).movePeriod(iNoC, taskCode);
    });
}

void TqmsEditPeriodMove::btnOKClick()
{
    if (cbProject->currentIndex() < 0 || cbProject->currentText().isEmpty()) {
        TaskInfoBox(QStringLiteral("Task is blank. Please make sure task is not blank"), QString(), QString());
        return;
    }
    const qint64 chosen = cbProject->currentData().toLongLong();
    if (chosen == iNoT) {
        TaskInfoBox(QStringLiteral("Task is the same. Cannot change to new task"), QString(), QString());
        return;
    }
    // The two tasks' and projects' work times follow in the same transaction.
    bool moved = false;
    if (!move(chosen, &moved))
        return;
    // The period or the task was deleted meanwhile: there is nothing left to move.
    if (moved)
        accept();
    else
        reject();
}

bool MovePeriod(const TRecordContext &context, qint64 iNoP, qint64 iNoT, qint64 iNoC,
                const QString &TaskText)
{
    TqmsEditPeriodMove dialog(context, iNoP, iNoT, iNoC, TaskText);
    return dialog.exec() == QDialog::Accepted;   // centred on the screen
}
