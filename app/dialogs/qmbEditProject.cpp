/*
 * Builds the form for adding or editing a project, fills it from the stored row and writes it back
 * through QmProjectStore. The constructor creates the controls and ends with prepare, which reads
 * the row of an existing project and then fills the customer box. furtherGiven checks the task
 * name and the progress, and store gathers the values and adds or updates, as m_inserting says.
 * m_customer and m_track carry values of the row from the reading to their later use. The customer
 * list can be reloaded while the dialog is open, so loadCustomers has to keep the current choice.
 */
#include "app/dialogs/qmbEditProject.h"
#include "app/data/QmProjectStore.h"
#include "platform/widgets/AccessibleName.h"

#include "platform/sql/SqlExec.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

TqmsEditProject::TqmsEditProject(const TRecordContext &context, int type, qint64 code, bool isNew,
                                 QWidget *parent)
    : TqmsWorkDialog(context,
                     {"qmsEditProject", QSize(620, 326), QStringLiteral("Project Name:"),
                      QStringLiteral("Please enter Project Name"), TProgressRule::KeepOtherText,
                      QStringLiteral("Enter your Project Name"), QStringLiteral("Enter Project Progress"),
                      QStringLiteral("Hide Project from View"), QStringLiteral("This project is Payable"),
                      QStringLiteral("This project is already paid-up"),
                      QStringLiteral("Enter your Project Description"), QString(),
                      QStringLiteral("Cancel Changes and Close this Dialog Box")},
                     parent),
      iType(type), iCode(code), bNew(isNew)
{
    cbCustomer = Named(new QComboBox, "cbCustomer");
    // The open list is at least 300 pixels wide, so longer names can be read even where the box
    // itself is narrower.
    cbCustomer->view()->setMinimumWidth(300);
    btnCAdd = Named(new QPushButton(QStringLiteral("...")), "btnCAdd", QStringLiteral("Edit customers"));
    SetSpokenName(btnCAdd, QStringLiteral("Edit Customers"));
    // The click handler calls showCustomers without testing it, so the button has to stay hidden
    // where the context supplies none.
    btnCAdd->setVisible(bool(context.showCustomers));
    edtProgress->setMaxLength(3);
    lblTask = Named(new QLabel(QStringLiteral("Task Name: (Required for New Projects):")), "lblTask");
    edtTask = Named(new QLineEdit, "edtTask", QStringLiteral("Enter your Task Name"));
    memDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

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
    lg->addWidget(optionsBox(), 8, 0, 1, 2);
    // Row 9 holds nothing and takes the spare height, which keeps the rows above it together at
    // the top.
    lg->setRowStretch(9, 1);
    layOutWork(left);

    capitalise(edtTask, false);

    // Inside the lambda the plain name context would mean the constructor's parameter, which is
    // not captured, hence this->context().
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
    // Read before clear, which drops the selection. A choice made in the box wins over the stored
    // customer: with 3 stored and 7 picked, a reload selects 7 again. m_customer counts only while
    // nothing is selected, as on the first load.
    const QVariant current = cbCustomer->currentIndex() >= 0 ? cbCustomer->currentData() : m_customer;
    cbCustomer->clear();
    try {
        for (const TNamedCode &c : QmRecordQueries(database()).customers())
            cbCustomer->addItem(c.name, c.code);
    } catch (const SqlError &) {
        // A file without customers still lets the project be edited.
    }
    // findData gives -1 for a customer no longer in the list, which leaves the box without a
    // selection.
    cbCustomer->setCurrentIndex(current.isNull() ? -1 : cbCustomer->findData(current.toLongLong()));
}

void TqmsEditProject::prepare()
{
    memDesc->clear();
    setWindowTitle(bNew ? QStringLiteral("Add New Project ") : QStringLiteral("Edit Existing Project"));
    QVariant description;
    if (!bNew) {
        readRecord(TRecordKind::Project, iCode, QStringLiteral("The project could not be read"),
                   [&](const QSqlRecord &q) {
                       edtName->setText(q.value("sProjectName").toString());
                       // A null progress shows as an empty box, which keeps it apart from a stored
                       // 0.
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
    // Has to follow the read: a true result sets m_track last, and the box below shows whatever
    // m_track then holds.
    if (startEdit(bNew, true, false))
        m_track = true;
    cbTrackOnly->setChecked(m_track);
    memDesc->setPlainText(DescriptionText(description));
    // The selection comes from m_customer, so loading before the read would show an existing
    // project without its customer.
    loadCustomers();
}

void TqmsEditProject::showEvent(QShowEvent *event)
{
    TqmsWorkDialog::showEvent(event);
    lblTask->setVisible(bNew);
    edtTask->setVisible(bNew);
}

bool TqmsEditProject::store()
{
    TProjectValues values;
    takeCommonValues(values);
    // Tracking is written from m_track as prepare left it, not from cbTrackOnly.
    values.track = m_track;
    if (cbCustomer->currentIndex() >= 0)
        values.customer = cbCustomer->currentData().toLongLong();
    return storeWith(QStringLiteral("The project could not be saved"), [&](QmProjectStore &store) {
        // An added project's code replaces iCode. The task name goes in as typed, with any spaces
        // around it, since furtherGiven trims only its own copy.
        if (m_inserting)
            iCode = store.addProject(values, edtTask->text());
        else
            store.updateProject(iCode, values);
    });
}

bool TqmsEditProject::furtherGiven()
{
    // A name of nothing but spaces counts as blank. This refusal ends the check, so the user gets
    // one message at a time.
    if (m_inserting && edtTask->text().trimmed().isEmpty()) {
        refuse(edtTask, QStringLiteral("Please enter Task Name"));
        return false;
    }
    bool ok = true;
    const QString progress = edtProgress->text().trimmed();
    // Empty progress is accepted and leaves ok true. Otherwise the whole trimmed text must be an
    // integer: "50" passes, "5x" and "1.5" are refused.
    if (!progress.isEmpty())
        progress.toInt(&ok);
    if (!ok)
        refuse(edtProgress, QStringLiteral("'%1' is not a valid integer value").arg(progress));
    return ok;
}

void EditProject(const TRecordContext &context, int iType, qint64 iCode, bool bNew)
{
    TqmsEditProject dialog(context, iType, iCode, bNew);
    dialog.execCentred();
}
