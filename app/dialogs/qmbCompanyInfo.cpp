/*
 * Edits the company record in a form without a grid: a button bar on top and two columns of
 * labelled boxes below. The constructor adds three tax boxes to the address editors of the base
 * class, lays everything out and opens the table last. For a save, checkRequired() judges the text
 * in the boxes, while beforePost() adjusts the row itself.
 */
#include "app/dialogs/qmbCompanyInfo.h"
#include "platform/widgets/AccessibleName.h"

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
    : TqmsAddressDialog(context, QStringLiteral("company"),
                        {"qmsCompanyInfo", QStringLiteral("Company Info"), QSize(666, 447), TLookupTable::Company,
                         QStringLiteral("sCompanyName"),
                         {QStringLiteral("sFederalTax"), QStringLiteral("sStateTax"), QStringLiteral("sLocalTax")},
                         {}, "edtCompanyName", "edtWebsite"},
                        parent)
{

    // These three columns are the furtherFields passed to the base class above, which binds the
    // name and address alone.
    edtFederalID = bindEdit("edtFederalID", QStringLiteral("sFederalTax"));
    edtStateID = bindEdit("edtStateID", QStringLiteral("sStateTax"));
    edtLocalID = bindEdit("edtLocalID", QStringLiteral("sLocalTax"));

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
        {"Company Name", edtName},       {"Trade Name:", edtTradeName}, {"Street:", edtAddress1},
        {"Street Line 2:", edtAddress2}, {"City:", edtCity},            {"State:", edtState},
        {"Zip:", edtZip}};
    const std::pair<const char *, QLineEdit *> right[] = {
        {"Phone:", edtPhone1},          {"Tel Area Code:", edtAreaCode}, {"Fax:", edtFax1},
        {"Fax Area Code:", edtFax2},    {"Website:", edtWebsite},        {"Email:", edtEmail},
        {"Federal ID:", edtFederalID},  {"State ID:", edtStateID},       {"Local Tax:", edtLocalID}};
    // Each column counts its own rows from 0: the left one fills rows 0 to 6, the right one 0 to
    // 8.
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
    // Column 2 holds no widget; its minimum width is the gap between the two halves, which share
    // the spare width equally.
    fields->setColumnMinimumWidth(2, 12);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(4, 1);
    // After the longer right column row is 9, the first free one, so spare height gathers below
    // the boxes. This relies on the right column being the longer.
    fields->setRowStretch(row, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addLayout(fields, 1);

    openTable();
}

// Stops at the first blank box, so one message shows at a time, on the box to fill: with City and
// ZIP both empty, the City message comes first. Spaces alone count as blank.
bool TqmsCompanyInfo::checkRequired()
{
    const std::pair<QLineEdit *, const char *> required[] = {
        {edtName, "Please enter Company Name"},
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
    // There is one company row, and each post gives it the same code, 0.
    table()->setCode(0);
    // An empty federal number is stored as a single blank; the state and local numbers are left as
    // they are.
    if (table()->field(QStringLiteral("sFederalTax")).toString().isEmpty())
        table()->setField(QStringLiteral("sFederalTax"), QStringLiteral(" "));
}

// True means store: here OK saves the changes. The customer dialog asks the opposite question and
// so tests for No.
bool TqmsCompanyInfo::askStoreOnCancel()
{
    return TaskConfirmBox(QString(), QStringLiteral("Do you want to save current changes?"),
                          QStringLiteral("Save Company"))
           == mrOk;
}

void ShowCompanyInfo(const TRecordContext &context)
{
    ShowTableDialog<TqmsCompanyInfo>(context);
}
