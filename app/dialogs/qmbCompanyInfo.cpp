#include "app/dialogs/qmbCompanyInfo.h"
#include "platform/widgets/AccessibleName.h"
#include "platform/widgets/FixedDialog.h"

#include "app/dialogs/qmbRecordText.h"
#include "common/klaCoreMsgDX.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TqmsCompanyInfo::TqmsCompanyInfo(const TRecordContext &context, QWidget *parent)
    : TqmsTableDialog(context, QStringLiteral("company"),
                      new TRecordTable(QmLookupStore(context.db, context.changes, TLookupTable::Company,
                                       {QStringLiteral("sCompanyName"), QStringLiteral("sTradeName"),
                                        QStringLiteral("sAddress1"), QStringLiteral("sAddress2"),
                                        QStringLiteral("sCity"), QStringLiteral("sState"), QStringLiteral("sZIP"),
                                        QStringLiteral("sTel1"), QStringLiteral("sTel2"), QStringLiteral("sFax1"),
                                        QStringLiteral("sFax2"), QStringLiteral("sWebsite"),
                                        QStringLiteral("sEmail"), QStringLiteral("sFederalTax"),
                                        QStringLiteral("sStateTax"), QStringLiteral("sLocalTax")}),
                                       {}, context.readOnly),
                      parent)
{
    setObjectName(QStringLiteral("qmsCompanyInfo"));
    setWindowTitle(QStringLiteral("Company Info"));
    SetFixedDialogSize(this, QSize(666, 447));

    edtCompanyName = bindEdit("edtCompanyName", QStringLiteral("sCompanyName"));
    edtTradeName = bindEdit("edtTradeName", QStringLiteral("sTradeName"));
    edtAddress1 = bindEdit("edtAddress1", QStringLiteral("sAddress1"));
    edtAddress2 = bindEdit("edtAddress2", QStringLiteral("sAddress2"));
    edtCity = bindEdit("edtCity", QStringLiteral("sCity"));
    edtState = bindEdit("edtState", QStringLiteral("sState"));
    edtZip = bindEdit("edtZip", QStringLiteral("sZIP"));
    edtPhone1 = bindEdit("edtPhone1", QStringLiteral("sTel1"));
    edtAreaCode = bindEdit("edtAreaCode", QStringLiteral("sTel2"));
    edtFax1 = bindEdit("edtFax1", QStringLiteral("sFax1"));
    edtFax2 = bindEdit("edtFax2", QStringLiteral("sFax2"));
    edtWebsite = bindEdit("edtWebsite", QStringLiteral("sWebsite"));
    edtEmail = bindEdit("edtEmail", QStringLiteral("sEmail"));
    edtFederalID = bindEdit("edtFederalID", QStringLiteral("sFederalTax"));
    edtStateID = bindEdit("edtStateID", QStringLiteral("sStateTax"));
    edtLocalID = bindEdit("edtLocalID", QStringLiteral("sLocalTax"));
    for (QLineEdit *e : {edtCompanyName, edtTradeName, edtAddress1, edtAddress2, edtCity})
        capitalise(e, true);

    QToolButton *more = makeTextMenuButton({CompanyTextFields(), QStringLiteral("Load Company Data file..."),
                                            QStringLiteral("Save Company Data file..."),
                                            QStringLiteral("Copy Company Data to Clipboard"),
                                            QStringLiteral("Paste Company Data from Clipboard"),
                                            QStringLiteral("Company Text File (*.txt)")});
    // Here the button itself saves (a click, Enter, Space) and its arrow or Alt+Down opens the menu.
    more->setPopupMode(QToolButton::MenuButtonPopup);
    connect(more, &QToolButton::clicked, this, &TqmsCompanyInfo::saveTextFileClick);

    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("pnlTop"));
    bar->setFrameShape(QFrame::StyledPanel);
    auto *buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(8, 6, 8, 6);
    buttons->addWidget(btnWhatsThis);
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    for (QPushButton *b : {btnApply, btnClose, btnCancel}) {
        b->setMinimumWidth(88);
        buttons->addWidget(b);
    }
    buttons->addWidget(more);

    auto *fields = new QGridLayout;
    fields->setContentsMargins(16, 12, 16, 12);
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(6);
    const std::pair<const char *, QLineEdit *> left[] = {
        {"Company Name", edtCompanyName}, {"Trade Name:", edtTradeName}, {"Street:", edtAddress1},
        {"Street Line 2:", edtAddress2},  {"City:", edtCity},            {"State:", edtState},
        {"Zip:", edtZip}};
    const std::pair<const char *, QLineEdit *> right[] = {
        {"Phone:", edtPhone1},          {"Tel Area Code:", edtAreaCode}, {"Fax:", edtFax1},
        {"Fax Area Code:", edtFax2},    {"Website:", edtWebsite},        {"Email:", edtEmail},
        {"Federal ID:", edtFederalID},  {"State ID:", edtStateID},       {"Local Tax:", edtLocalID}};
    int row = 0;
    for (const auto &[label, edit] : left) {
        fields->addWidget(NewLabelFor(QString::fromLatin1(label), edit), row, 0);
        fields->addWidget(edit, row++, 1);
    }
    row = 0;
    for (const auto &[label, edit] : right) {
        fields->addWidget(NewLabelFor(QString::fromLatin1(label), edit), row, 3);
        fields->addWidget(edit, row++, 4);
    }
    fields->setColumnMinimumWidth(2, 12);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(4, 1);
    fields->setRowStretch(row, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addLayout(fields, 1);

    openTable();
}

bool TqmsCompanyInfo::checkRequired()
{
    const std::pair<QLineEdit *, const char *> required[] = {
        {edtCompanyName, "Please enter Company Name"},
        {edtAddress1, "Please enter Street"},
        {edtCity, "Please enter City"},
        {edtState, "Please enter State"},
        {edtZip, "Please enter ZIP"}};
    for (const auto &[edit, message] : required)
        if (edit->text().trimmed().isEmpty()) {
            refuse(edit, QString::fromLatin1(message));
            return false;
        }
    return true;
}

void TqmsCompanyInfo::beforePost()
{
    table()->setCode(0);
    if (table()->field(QStringLiteral("sFederalTax")).toString().isEmpty())
        table()->setField(QStringLiteral("sFederalTax"), QStringLiteral(" "));
}

bool TqmsCompanyInfo::askStoreOnCancel()
{
    return TaskConfirmBox(QString(), QStringLiteral("Do you want to save current changes?"),
                          QStringLiteral("Save Company"))
           == mrOk;
}

void TqmsCompanyInfo::showEvent(QShowEvent *event)
{
    TqmsTableDialog::showEvent(event);
    if (edtCompanyName->isEnabled())
        edtCompanyName->setFocus();
}

void ShowCompanyInfo(const TRecordContext &context)
{
    TqmsCompanyInfo dialog(context);
    if (dialog.isOpen())
        dialog.execOnScreen();
}
