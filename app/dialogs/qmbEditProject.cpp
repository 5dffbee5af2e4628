#include "qmbEditProject.h"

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
const QString kName = QStringLiteral("Project Name:");
const QString kProgress = QStringLiteral("Progress %: ");
const QString kDescription = QStringLiteral("Description: ");
} // namespace

TqmsEditProject::TqmsEditProject(const TRecordContext &context, int type, qint64 code, bool isNew,
                                 QWidget *parent)
    : TqmsRecordDialog(context, QStringLiteral("QuickStart"), parent), iType(type), iCode(code),
      bNew(isNew)
{
    setObjectName(QStringLiteral("qmsEditProject"));
    resize(620, 326);

    auto named = [this](auto *w, const char *name, const QString &hint = {}) {
        w->setObjectName(QLatin1String(name));
        if (!hint.isEmpty())
            w->setToolTip(hint);
        return w;
    };
    cbCustomer = named(new QComboBox, "cbCustomer");
    cbCustomer->view()->setMinimumWidth(300);
    btnCAdd = named(new QPushButton(QStringLiteral("...")), "btnCAdd", QStringLiteral("Edit customers"));
    btnCAdd->setVisible(bool(context.showCustomers));
    edtName = named(new QLineEdit, "edtName", QStringLiteral("Enter your Project Name"));
    edtProgress = named(new QLineEdit, "edtProgress", QStringLiteral("Enter Project Progress"));
    edtProgress->setMaxLength(3);
    lblTask = named(new QLabel(QStringLiteral("Task Name: (Required for New Projects):")), "lblTask");
    edtTask = named(new QLineEdit, "edtTask", QStringLiteral("Enter your Task Name"));
    cbHide = named(new QCheckBox(QStringLiteral("Hide")), "cbHide", QStringLiteral("Hide Project from View"));
    cbPayable = named(new QCheckBox(QStringLiteral("Payable")), "cbPayable",
                      QStringLiteral("This project is Payable"));
    cbPaidup = named(new QCheckBox(QStringLiteral("Paid")), "cbPaidup",
                     QStringLiteral("This project is already paid-up"));
    cbTrackOnly = named(new QCheckBox(QStringLiteral("Track Only")), "cbTrackOnly");
    btnDate = named(new QPushButton(QStringLiteral("Insert Date")), "btnDate", QStringLiteral("Insert Date/Time"));
    memDesc = named(new QTextEdit, "memDesc", QStringLiteral("Enter your Project Description"));
    memDesc->setAcceptRichText(false);
    memDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    btnCopy = named(new QPushButton(QStringLiteral("Copy")), "btnCopy", QStringLiteral("Copy to Clipboard"));
    btnPaste = named(new QPushButton(QStringLiteral("Paste from Clipboard")), "btnPaste");
    btnOK = named(new QPushButton(QStringLiteral("OK")), "btnOK",
                  QStringLiteral("Accept Changes and Close this Dialog Box"));
    btnCancel = named(new QPushButton(QStringLiteral("Cancel")), "btnCancel",
                      QStringLiteral("Cancel Changes and Close this Dialog Box"));

    auto *left = new QWidget;
    auto *lg = new QGridLayout(left);
    lg->addWidget(new QLabel(QStringLiteral("Customer:")), 0, 0, 1, 2);
    lg->addWidget(cbCustomer, 1, 0);
    lg->addWidget(btnCAdd, 1, 1);
    lg->addWidget(new QLabel(QStringLiteral("Project Name:")), 2, 0, 1, 2);
    lg->addWidget(edtName, 3, 0, 1, 2);
    lg->addWidget(new QLabel(QStringLiteral("Progress: %")), 4, 0, 1, 2);
    lg->addWidget(edtProgress, 5, 0, 1, 2);
    lg->addWidget(lblTask, 6, 0, 1, 2);
    lg->addWidget(edtTask, 7, 0, 1, 2);
    auto *options = new QGroupBox(QStringLiteral("Options"));
    auto *og = new QHBoxLayout(options);
    og->addWidget(cbHide);
    og->addWidget(cbPayable);
    og->addWidget(cbPaidup);
    og->addWidget(cbTrackOnly);
    lg->addWidget(options, 8, 0, 1, 2);
    lg->setRowStretch(9, 1);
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
        loadCustomers();
    });

    prepare();
}

void TqmsEditProject::loadCustomers()
{
    const QVariant current = cbCustomer->currentIndex() >= 0 ? cbCustomer->currentData() : m_customer;
    cbCustomer->clear();
    try {
        QSqlQuery q = sqlExec(database(), QStringLiteral("select iCode, sCustomerName from dbQmCustomers"));
        while (q.next())
            cbCustomer->addItem(q.value(1).toString(), q.value(0).toLongLong());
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
        try {
            QSqlQuery q = sqlExec(database(),
                                  QStringLiteral("Select * From dbQmProjects where iCode = ?"), {iCode});
            if (q.next()) {
                edtName->setText(q.value("sProjectName").toString());
                edtProgress->setText(q.value("iProgress").isNull() ? QString()
                                                                   : q.value("iProgress").toString());
                cbHide->setChecked(q.value("bHide").toBool());
                cbPayable->setChecked(q.value("bPayable").toBool());
                cbPaidup->setChecked(q.value("bPaidup").toBool());
                m_track = q.value("bTrack").toBool();
                m_customer = q.value("iLinkToCustomerCode");
                description = q.value("sDescription");
            }
        } catch (const SqlError &e) {
            showStoreError(QStringLiteral("The project could not be read"), e.text());
        }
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
    const QString crlf = QStringLiteral("\r\n");
    QString desc = memDesc->toPlainText();
    desc.replace(QLatin1Char('\n'), crlf);
    return kName + edtName->text() + crlf + kProgress + edtProgress->text() + crlf + kDescription
           + desc + crlf;
}

void TqmsEditProject::btnCopyClick()
{
    hideBalloon();
    QApplication::clipboard()->setText(clipboardText());
}

void TqmsEditProject::btnPasteClick()
{
    if (!m_editing && !m_inserting)
        return;
    for (const QString &line : ClipboardLines(QApplication::clipboard()->text())) {
        if (line.startsWith(kName, Qt::CaseInsensitive)) {
            edtName->setText(PrefixValue(line, kName));
        } else if (line.startsWith(kProgress, Qt::CaseInsensitive)) {
            // A progress that is not a whole number cannot be taken; the line is skipped.
            bool ok = false;
            const int v = PrefixValue(line, kProgress).trimmed().toInt(&ok);
            if (ok)
                edtProgress->setText(QString::number(v));
        } else if (line.startsWith(kDescription, Qt::CaseInsensitive)) {
            memDesc->setPlainText(PrefixValue(line, kDescription));
        } else {
            memDesc->setPlainText(AddLine(memDesc->toPlainText(), line));
        }
    }
}

bool TqmsEditProject::store(QString &error)
{
    const QSqlDatabase db = database();
    const QString progressText = edtProgress->text().trimmed();
    const QVariant progress = progressText.isEmpty() ? QVariant(QMetaType(QMetaType::Int))
                                                     : QVariant(progressText.toInt());
    const QVariant customer = cbCustomer->currentIndex() >= 0 ? cbCustomer->currentData()
                                                              : QVariant(QMetaType(QMetaType::LongLong));
    try {
        // The project and its first task are stored together or not at all.
        SqlSavepoint transaction(db, QStringLiteral("EditProject"));
        if (m_inserting) {
            const qint64 projectCode = NextRecordNumber(QStringLiteral("Project"), QStringLiteral("Project Table"));
            const qint64 taskCode = NextRecordNumber(QStringLiteral("Task"), QStringLiteral("Task Table"));
            sqlExec(db,
                    QStringLiteral("insert into dbQmTasks (iCode, iProgress, iLinkToProjectCode, sTaskName, "
                                   "bHide, bPayable, bPaidup, bTrackOnly) values (?, 0, ?, ?, ?, ?, ?, ?)"),
                    {taskCode, projectCode, edtTask->text(), int(cbHide->isChecked()),
                     int(cbPayable->isChecked()), int(cbPaidup->isChecked()), int(m_track)});
            sqlExec(db,
                    QStringLiteral("insert into dbQmProjects (iCode, sProjectName, iProgress, bHide, bPayable, "
                                   "bPaidup, bTrack, iLinkToCustomerCode, sDescription) "
                                   "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {projectCode, edtName->text(), progress, int(cbHide->isChecked()),
                     int(cbPayable->isChecked()), int(cbPaidup->isChecked()), int(m_track), customer,
                     memDesc->toPlainText()});
            iCode = projectCode;
        } else {
            sqlExec(db,
                    QStringLiteral("update dbQmProjects set sProjectName = ?, iProgress = ?, bHide = ?, "
                                   "bPayable = ?, bPaidup = ?, bTrack = ?, iLinkToCustomerCode = ?, "
                                   "sDescription = ? where iCode = ?"),
                    {edtName->text(), progress, int(cbHide->isChecked()), int(cbPayable->isChecked()),
                     int(cbPaidup->isChecked()), int(m_track), customer, memDesc->toPlainText(), iCode});
        }
        transaction.release();
    } catch (const SqlError &e) {
        error = e.text();
        return false;
    }
    return true;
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
    QString error;
    if (!store(error)) {
        showStoreError(QStringLiteral("The project could not be saved"), error);
        return;
    }
    m_inserting = m_editing = false;
    accept();
}

void TqmsEditProject::cancelClicked()
{
    hideBalloon();
    m_inserting = m_editing = false;
    reject();
}

void EditProject(const TRecordContext &context, int iType, qint64 iCode, bool bNew)
{
    TqmsEditProject dialog(context, iType, iCode, bNew);
    dialog.execCentred();
}
