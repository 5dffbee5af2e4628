#include "app/dialogs/qmbEditProject.h"
#include "platform/widgets/MemoEdit.h"
#include "app/data/QmProjectStore.h"
#include "platform/widgets/AccessibleName.h"

#include "platform/sql/SqlExec.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace {
const QString kName = QStringLiteral("Project Name:");
} // namespace

TqmsEditProject::TqmsEditProject(const TRecordContext &context, int type, qint64 code, bool isNew,
                                 QWidget *parent)
    : TqmsRecordDialog(context, QStringLiteral("QuickStart"), parent), iType(type), iCode(code),
      bNew(isNew)
{
    setObjectName(QStringLiteral("qmsEditProject"));
    setClientSize({620, 326});

    cbCustomer = Named(new QComboBox, "cbCustomer");
    cbCustomer->view()->setMinimumWidth(300);
    btnCAdd = Named(new QPushButton(QStringLiteral("...")), "btnCAdd", QStringLiteral("Edit customers"));
    SetSpokenName(btnCAdd, QStringLiteral("Edit Customers"));
    btnCAdd->setVisible(bool(context.showCustomers));
    edtName = Named(new QLineEdit, "edtName", QStringLiteral("Enter your Project Name"));
    edtProgress = Named(new QLineEdit, "edtProgress", QStringLiteral("Enter Project Progress"));
    edtProgress->setMaxLength(3);
    lblTask = Named(new QLabel(QStringLiteral("Task Name: (Required for New Projects):")), "lblTask");
    edtTask = Named(new QLineEdit, "edtTask", QStringLiteral("Enter your Task Name"));
    cbHide = Named(new QCheckBox(QStringLiteral("Hide")), "cbHide", QStringLiteral("Hide Project from View"));
    cbPayable = Named(new QCheckBox(QStringLiteral("Payable")), "cbPayable",
                      QStringLiteral("This project is Payable"));
    cbPaidup = Named(new QCheckBox(QStringLiteral("Paid")), "cbPaidup",
                     QStringLiteral("This project is already paid-up"));
    cbTrackOnly = Named(new QCheckBox(QStringLiteral("Track Only")), "cbTrackOnly");
    btnDate = Named(new QPushButton(QStringLiteral("Insert Date")), "btnDate", QStringLiteral("Insert Date/Time"));
    memDesc = Named(new MemoEdit, "memDesc", QStringLiteral("Enter your Project Description"));
    memDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    btnCopy = Named(new QPushButton(QStringLiteral("Copy")), "btnCopy", QStringLiteral("Copy to Clipboard"));
    btnPaste = Named(new QPushButton(QStringLiteral("Paste from Clipboard")), "btnPaste");
    btnOK = Named(new QPushButton(QStringLiteral("OK")), "btnOK",
                  QStringLiteral("Accept Changes and Close this Dialog Box"));
    btnCancel = Named(new QPushButton(QStringLiteral("Cancel")), "btnCancel",
                      QStringLiteral("Cancel Changes and Close this Dialog Box"));

    auto *left = new QWidget;
    auto *lg = new QGridLayout(left);
    lg->addWidget(NewLabelFor(QStringLiteral("Customer:"), cbCustomer), 0, 0, 1, 2);
    lg->addWidget(cbCustomer, 1, 0);
    lg->addWidget(btnCAdd, 1, 1);
    lg->addWidget(NewLabelFor(QStringLiteral("Project Name:"), edtName), 2, 0, 1, 2);
    lg->addWidget(edtName, 3, 0, 1, 2);
    lg->addWidget(NewLabelFor(QStringLiteral("Progress: %"), edtProgress), 4, 0, 1, 2);
    lg->addWidget(edtProgress, 5, 0, 1, 2);
    LabelFor(lblTask, edtTask);
    lg->addWidget(lblTask, 6, 0, 1, 2);
    lg->addWidget(edtTask, 7, 0, 1, 2);
    lg->addWidget(OptionsBox({cbHide, cbPayable, cbPaidup, cbTrackOnly}), 8, 0, 1, 2);
    lg->setRowStretch(9, 1);
    layOutRecord(left, btnDate, memDesc, RecordButtonRow(btnCopy, btnPaste, btnOK, btnCancel));

    capitalise(edtName, false);
    capitalise(edtProgress, false);
    capitalise(edtTask, false);

    connect(edtProgress, &QLineEdit::textChanged, this, [this](const QString &text) {
        bool ok = false;
        const int v = text.toInt(&ok);
        if (ok && v > 100)
            edtProgress->setText(QStringLiteral("100"));
        else if (ok && v < 0)
            edtProgress->setText(QStringLiteral("0"));
    });
    connect(btnOK, &QPushButton::clicked, this, &TqmsEditProject::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TqmsEditProject::btnCancelClick);
    connect(btnCopy, &QPushButton::clicked, this, &TqmsEditProject::btnCopyClick);
    connect(btnPaste, &QPushButton::clicked, this, &TqmsEditProject::btnPasteClick);
    connect(btnDate, &QPushButton::clicked, this, [this] { insertDateInto(memDesc); });
    connect(btnCAdd, &QPushButton::clicked, this, [this] {
        hideBalloon();
        this->context().showCustomers();
        // Also where nothing announces the customers' writes.
        loadCustomers();
    });
    // The customer box lists what the file holds, also after the customers were edited meanwhile.
    connect(&context.changes, &QmDataChanges::lookupChanged, this, [this](const QString &table) {
        if (table == QLatin1String("Customers"))
            loadCustomers();
    });

    prepare();
}

void TqmsEditProject::loadCustomers()
{
    const QVariant current = cbCustomer->currentIndex() >= 0 ? cbCustomer->currentData() : m_customer;
    cbCustomer->clear();
    try {
        for (const TNamedCode &c : QmRecordQueries(database()).customers())
            cbCustomer->addItem(c.name, c.code);
    } catch (const SqlError &) {
        // A file without customers still lets the project be edited.
    }
    cbCustomer->setCurrentIndex(current.isNull() ? -1 : cbCustomer->findData(current.toLongLong()));
}

void TqmsEditProject::prepare()
{
    memDesc->clear();
    cbTrackOnly->hide();
    setWindowTitle(bNew ? QStringLiteral("Add New Project ") : QStringLiteral("Edit Existing Project"));
    QVariant description;
    if (!bNew) {
        readRecord(TRecordKind::Project, iCode, QStringLiteral("The project could not be read"),
                   [&](const QSqlRecord &q) {
                       edtName->setText(q.value("sProjectName").toString());
                       edtProgress->setText(q.value("iProgress").isNull() ? QString()
                                                                          : q.value("iProgress").toString());
                       cbHide->setChecked(q.value("bHide").toBool());
                       cbPayable->setChecked(q.value("bPayable").toBool());
                       cbPaidup->setChecked(q.value("bPaidup").toBool());
                       m_track = q.value("bTrack").toBool();
                       m_customer = q.value("iLinkToCustomerCode");
                       description = q.value("sDescription");
                   });
    }
    if (isReadOnly()) {
        edtName->setReadOnly(true);
        btnOK->setEnabled(false);
    } else if (bNew) {
        m_inserting = true;
        cbHide->setChecked(false);
        m_track = true;
        cbPayable->setChecked(true);
        cbPaidup->setChecked(false);
        edtProgress->setText(QStringLiteral("0"));
    } else {
        m_editing = true;
    }
    cbTrackOnly->setChecked(m_track);
    memDesc->setPlainText(DescriptionText(description));
    loadCustomers();
}

void TqmsEditProject::showEvent(QShowEvent *event)
{
    TqmsRecordDialog::showEvent(event);
    btnPaste->setVisible(QApplication::clipboard()->text().startsWith(kName, Qt::CaseInsensitive));
    lblTask->setVisible(bNew);
    edtTask->setVisible(bNew);
    edtName->setFocus();
}

QString TqmsEditProject::clipboardText() const
{
    return RecordClipboardText(kName, edtName->text(), edtProgress->text(), {}, memDesc->toPlainText());
}

void TqmsEditProject::btnCopyClick()
{
    copyToClipboard(clipboardText());
}

void TqmsEditProject::btnPasteClick()
{
    pasteRecordLines(kName, edtName, edtProgress, memDesc);
}

bool TqmsEditProject::store()
{
    TProjectValues values;
    values.name = edtName->text();
    const QString progressText = edtProgress->text().trimmed();
    if (!progressText.isEmpty())
        values.progress = progressText.toInt();
    values.hide = cbHide->isChecked();
    values.payable = cbPayable->isChecked();
    values.paidUp = cbPaidup->isChecked();
    values.track = m_track;
    if (cbCustomer->currentIndex() >= 0)
        values.customer = cbCustomer->currentData().toLongLong();
    values.description = memDesc->toPlainText();
    return storeOrExplain(QStringLiteral("The project could not be saved"), [&] {
        QmProjectStore store(database(), context().changes);
        if (m_inserting)
            iCode = store.addProject(values, edtTask->text());
        else
            store.updateProject(iCode, values);
    });
}

void TqmsEditProject::btnOKClick()
{
    hideBalloon();
    if (edtName->text().trimmed().isEmpty()) {
        refuse(edtName, QStringLiteral("Please enter Project Name"));
        return;
    }
    if (m_inserting && edtTask->text().trimmed().isEmpty()) {
        refuse(edtTask, QStringLiteral("Please enter Task Name"));
        return;
    }
    bool ok = true;
    const QString progress = edtProgress->text().trimmed();
    if (!progress.isEmpty())
        progress.toInt(&ok);
    if (!ok) {
        refuse(edtProgress, QStringLiteral("'%1' is not a valid integer value").arg(progress));
        return;
    }
    if (store())
        endEdit(true);
}

void EditProject(const TRecordContext &context, int iType, qint64 iCode, bool bNew)
{
    TqmsEditProject dialog(context, iType, iCode, bNew);
    dialog.execCentred();
}
