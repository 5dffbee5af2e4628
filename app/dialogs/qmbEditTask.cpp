#include "qmbEditTask.h"

#include "SqlExec.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
const QString kName = QStringLiteral("Task Name:");
const QString kProgress = QStringLiteral("Progress %: ");
const QString kPriority = QStringLiteral("Priority: ");
const QString kDescription = QStringLiteral("Description: ");
} // namespace

TqmsEditTask::TqmsEditTask(const TRecordContext &context, int type, qint64 project, qint64 task,
                           bool isNew, bool bNewTrack, bool bNewPayable, bool bNewPaid, QWidget *parent)
    : TqmsRecordDialog(context, QStringLiteral("QuickStart"), parent), iType(type), iProject(project),
      iTask(task), bNew(isNew)
{
    setObjectName(QStringLiteral("qmsEditTask"));
    resize(623, 299);

    auto named = [](auto *w, const char *name, const QString &hint = {}) {
        w->setObjectName(QLatin1String(name));
        if (!hint.isEmpty())
            w->setToolTip(hint);
        return w;
    };
    edtName = named(new QLineEdit, "edtName", QStringLiteral("Enter Task Name"));
    edtProgress = named(new QLineEdit, "edtProgress", QStringLiteral("Enter Task Name"));
    edtPriority = named(new QComboBox, "edtPriority");
    edtPriority->view()->setMinimumWidth(300);
    cbHide = named(new QCheckBox(QStringLiteral("Hide")), "cbHide", QStringLiteral("Hide this Task from View"));
    cbPayable = named(new QCheckBox(QStringLiteral("Payable")), "cbPayable", QStringLiteral("This Task is Payable"));
    cbPaidup = named(new QCheckBox(QStringLiteral("Paid")), "cbPaidup");
    cbTrackOnly = named(new QCheckBox(QStringLiteral("Track Only")), "cbTrackOnly");
    cbTrackOnly->hide();
    btnDate = named(new QPushButton(QStringLiteral("Insert Date")), "btnDate", QStringLiteral("Insert Date/Time"));
    memDesc = named(new QTextEdit, "memDesc", QStringLiteral("Enter Task Description"));
    memDesc->setAcceptRichText(false);
    btnCopy = named(new QPushButton(QStringLiteral("Copy")), "btnCopy", QStringLiteral("Copy to Clipboard"));
    btnPaste = named(new QPushButton(QStringLiteral("Paste from Clipboard")), "btnPaste",
                     QStringLiteral("Copy to Clipboard"));
    btnOK = named(new QPushButton(QStringLiteral("OK")), "btnOK",
                  QStringLiteral("Accept Changes and Close this Dialog Box"));
    btnCancel = named(new QPushButton(QStringLiteral("Cancel")), "btnCancel",
                      QStringLiteral("Cancel Close Changes and Close this Dialog Box"));

    auto *left = new QWidget;
    auto *lg = new QVBoxLayout(left);
    lg->addWidget(new QLabel(QStringLiteral("Name:")));
    lg->addWidget(edtName);
    lg->addWidget(new QLabel(QStringLiteral("Progress %: ")));
    lg->addWidget(edtProgress);
    lg->addWidget(new QLabel(QStringLiteral("Priority:")));
    lg->addWidget(edtPriority);
    auto *options = new QGroupBox(QStringLiteral("Options"));
    auto *og = new QHBoxLayout(options);
    og->addWidget(cbHide);
    og->addWidget(cbPayable);
    og->addWidget(cbPaidup);
    og->addWidget(cbTrackOnly);
    lg->addWidget(options);
    lg->addStretch();
    auto *right = new QWidget;
    auto *rg = new QGridLayout(right);
    rg->addWidget(new QLabel(QStringLiteral("Description:")), 0, 0);
    rg->addWidget(btnDate, 0, 1, Qt::AlignRight);
    rg->addWidget(memDesc, 1, 0, 1, 2);
    auto *splitter = new QSplitter;
    splitter->addWidget(left);
    splitter->addWidget(right);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnCopy);
    buttons->addWidget(btnPaste);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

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
        QSqlQuery q = sqlExec(database(), QStringLiteral("Select iCode, sPriorityName From dbQmPriorities"));
        while (q.next())
            edtPriority->addItem(q.value(1).toString(), q.value(0).toLongLong());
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
        try {
            QSqlQuery q = sqlExec(database(), QStringLiteral("Select * From dbQmTasks where iCode = ?"), {iTask});
            if (q.next()) {
                edtName->setText(q.value("sTaskName").toString());
                edtProgress->blockSignals(true);
                edtProgress->setText(q.value("iProgress").isNull() ? QString() : q.value("iProgress").toString());
                edtProgress->blockSignals(false);
                cbHide->setChecked(q.value("bHide").toBool());
                cbPayable->setChecked(q.value("bPayable").toBool());
                cbPaidup->setChecked(q.value("bPaidup").toBool());
                cbTrackOnly->setChecked(q.value("bTrackOnly").toBool());
                priority = q.value("iLinkToPriorityCode");
                description = q.value("sDescription");
                iProject = q.value("iLinkToProjectCode").toLongLong();
            }
        } catch (const SqlError &e) {
            showStoreError(QStringLiteral("The task could not be read"), e.text());
        }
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
    const QString crlf = QStringLiteral("\r\n");
    QString desc = memDesc->toPlainText();
    desc.replace(QLatin1Char('\n'), crlf);
    return kName + edtName->text() + crlf + kProgress + edtProgress->text() + crlf + kPriority
           + edtPriority->currentText() + crlf + kDescription + desc + crlf;
}

void TqmsEditTask::btnCopyClick()
{
    hideBalloon();
    QApplication::clipboard()->setText(clipboardText());
}

void TqmsEditTask::btnPasteClick()
{
    if (!m_editing && !m_inserting)
        return;
    for (const QString &line : ClipboardLines(QApplication::clipboard()->text())) {
        if (line.startsWith(kName, Qt::CaseInsensitive)) {
            edtName->setText(PrefixValue(line, kName));
        } else if (line.startsWith(kProgress, Qt::CaseInsensitive)) {
            bool ok = false;   // a progress that is not a whole number is skipped
            const int v = PrefixValue(line, kProgress).trimmed().toInt(&ok);
            if (ok)
                edtProgress->setText(QString::number(v));
        } else if (line.startsWith(kPriority, Qt::CaseInsensitive)) {
            const QString name = PrefixValue(line, kPriority);
            for (int i = 0; i < edtPriority->count(); ++i) {
                if (edtPriority->itemText(i) == name) {
                    edtPriority->setCurrentIndex(i);
                    break;
                }
            }
        } else if (line.startsWith(kDescription, Qt::CaseInsensitive)) {
            memDesc->setPlainText(PrefixValue(line, kDescription));
        } else {
            memDesc->setPlainText(AddLine(memDesc->toPlainText(), line));
        }
    }
}

bool TqmsEditTask::store(QString &error)
{
    const QSqlDatabase db = database();
    const QVariant priority = edtPriority->currentIndex() >= 0 ? edtPriority->currentData()
                                                               : QVariant(QMetaType(QMetaType::LongLong));
    const QString progressText = edtProgress->text().trimmed();
    const QVariant progress = progressText.isEmpty() ? QVariant(QMetaType(QMetaType::Int))
                                                     : QVariant(progressText.toInt());
    try {
        SqlSavepoint transaction(db, QStringLiteral("EditTask"));
        if (m_inserting) {
            const qint64 code = NextRecordNumber(QStringLiteral("Task"), QStringLiteral("Task Table"));
            sqlExec(db,
                    QStringLiteral("insert into dbQmTasks (iCode, iLinkToProjectCode, sTaskName, iProgress, "
                                   "iLinkToPriorityCode, bHide, bPayable, bPaidup, bTrackOnly, sDescription) "
                                   "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {code, iProject, edtName->text(), progress, priority, int(cbHide->isChecked()),
                     int(cbPayable->isChecked()), int(cbPaidup->isChecked()),
                     int(cbTrackOnly->isChecked()), memDesc->toPlainText()});
            iTask = code;
        } else {
            sqlExec(db,
                    QStringLiteral("update dbQmTasks set sTaskName = ?, iProgress = ?, iLinkToPriorityCode = ?, "
                                   "bHide = ?, bPayable = ?, bPaidup = ?, bTrackOnly = ?, sDescription = ? "
                                   "where iCode = ?"),
                    {edtName->text(), progress, priority, int(cbHide->isChecked()),
                     int(cbPayable->isChecked()), int(cbPaidup->isChecked()),
                     int(cbTrackOnly->isChecked()), memDesc->toPlainText(), iTask});
        }
        transaction.release();
    } catch (const SqlError &e) {
        error = e.text();
        return false;
    }
    return true;
}

void TqmsEditTask::btnOKClick()
{
    hideBalloon();
    if (edtName->text().trimmed().isEmpty()) {
        refuse(edtName, QStringLiteral("Please enter Task Name"));
        return;
    }
    QString error;
    if (!store(error)) {
        showStoreError(QStringLiteral("The task could not be saved"), error);
        return;
    }
    m_inserting = m_editing = false;
    bOK = true;
    accept();
}

void TqmsEditTask::cancelClicked()
{
    hideBalloon();
    m_inserting = m_editing = false;
    reject();
}

bool EditTask(const TRecordContext &context, int iType, qint64 iProject, qint64 iTask, bool bNew,
              bool bNewTrack, bool bNewPayable, bool bNewPaid)
{
    TqmsEditTask dialog(context, iType, iProject, iTask, bNew, bNewTrack, bNewPayable, bNewPaid);
    dialog.execCentred();
    return dialog.bOK;
}
