/*
 * Edits the customer list: a grid of names on the left of a splitter, and on the right one page
 * for the address and one for the comment. The address editors come from the base class; the
 * constructor adds the comment box and its date button, arranges the pages and opens the table
 * last. The overrides set what a customer needs before it is stored, what is asked on cancelling
 * or deleting, and where the focus goes.
 */
#include "app/dialogs/qmbCustomerInfo.h"
#include "platform/widgets/MemoEdit.h"
#include "platform/widgets/AccessibleName.h"

#include "app/dialogs/qmbRecordText.h"
#include "common/klaCoreMsgDX.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

TqmsCustomerInfo::TqmsCustomerInfo(const TRecordContext &context, QWidget *parent)
    : TqmsAddressDialog(context, QStringLiteral("customers"),
                        {"qmsCustomerInfo", QStringLiteral("Customers"), QSize(750, 395), TLookupTable::Customers,
                         QStringLiteral("sCustomerName"), {QStringLiteral("sComment")},
                         {{QStringLiteral("Customer Name"), QStringLiteral("sCustomerName")}}, "edtCustomerName",
                         "edtWebSite"},
                        parent)
{

    // Comes before the layout, because the splitter below takes dgGrid.
    makeGrid();
    // Typing in one of these boxes closes a balloon still showing. textEdited fires for the user's
    // typing and not for setText, so filling the boxes from a row does not count.
    for (QLineEdit *e : {edtName, edtTradeName, edtAddress1, edtAddress2, edtCity})
        connect(e, &QLineEdit::textEdited, this, [this] { hideBalloon(); });
    // Area codes are kept in the second number columns, sTel2 and sFax2; their boxes are narrow
    // because each shares a row with its number.
    for (QLineEdit *e : {edtAreaCode, edtFax2})
        e->setMaximumWidth(70);
    memDesc = Named(new MemoEdit, "memDesc", QStringLiteral("Comment"));
    bindMemo(memDesc, QStringLiteral("sComment"));
    btnDate = Named(new QPushButton(QStringLiteral("Insert Date")), "btnDate", QStringLiteral("Insert Date/Time"));
    connect(btnDate, &QPushButton::clicked, this, [this] { insertDateInto(memDesc); });

    tsNote = new QWidget;
    tsNote->setObjectName(QStringLiteral("tsNote"));
    auto *form = new QGridLayout(tsNote);
    form->setVerticalSpacing(4);
    const std::pair<const char *, QLineEdit *> rows[] = {
        {"Customer Name", edtName},      {"Attn To:", edtTradeName}, {"Street:", edtAddress1},
        {"Street Line 2:", edtAddress2}, {"City:", edtCity},         {"State:", edtState},
        {"Zip:", edtZip}};
    int row = 0;
    for (const auto &[label, edit] : rows) {
        form->addWidget(NewLabelFor(QString::fromLatin1(label), edit), row, 0);
        // Spans columns 1 and 2, so a single box is as wide as an area code and number together.
        form->addWidget(edit, row++, 1, 1, 2);
    }
    // Area code and number share their row's label.
    form->addWidget(NewLabelFor(QStringLiteral("Phone:"), edtPhone1), row, 0);
    // The row's label belongs to the number box, so the area code needs a spoken name of its own.
    SetSpokenName(edtAreaCode, QStringLiteral("Phone Area Code"));
    form->addWidget(edtAreaCode, row, 1);
    form->addWidget(edtPhone1, row++, 2);
    form->addWidget(NewLabelFor(QStringLiteral("Fax:"), edtFax1), row, 0);
    SetSpokenName(edtFax2, QStringLiteral("Fax Area Code"));
    form->addWidget(edtFax2, row, 1);
    form->addWidget(edtFax1, row++, 2);
    form->addWidget(NewLabelFor(QStringLiteral("Website:"), edtWebsite), row, 0);
    form->addWidget(edtWebsite, row++, 1, 1, 2);
    form->addWidget(NewLabelFor(QStringLiteral("Email:"), edtEmail), row, 0);
    form->addWidget(edtEmail, row++, 1, 1, 2);
    // Seven boxes, then phone, fax, website and email fill rows 0 to 10; row is 11 here and takes
    // the spare height.
    form->setRowStretch(row, 1);
    form->setColumnStretch(2, 1);

    tsComment = new QWidget;
    tsComment->setObjectName(QStringLiteral("tsComment"));
    auto *comment = new QVBoxLayout(tsComment);
    auto *dateRow = new QHBoxLayout;
    dateRow->addStretch(1);
    dateRow->addWidget(btnDate);
    comment->addLayout(dateRow);
    comment->addWidget(memDesc, 1);
    SetSpokenName(memDesc, QStringLiteral("Comment"));

    nb = Named(new QTabWidget, "nb");
    SetSpokenName(nb, QStringLiteral("Customer Pages"));
    nb->addTab(tsNote, QStringLiteral("Customer"));
    nb->addTab(tsComment, QStringLiteral("Comment"));

    auto *splitter = new QSplitter;
    splitter->addWidget(dgGrid);
    splitter->addWidget(nb);
    // Extra width goes to the pages, while the grid keeps its own.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 500});

    QToolButton *more = makeTextMenuButton({CustomerTextFields(), QStringLiteral("Load Customer Data file..."),
                                            QStringLiteral("Save Customer Data file..."),
                                            QStringLiteral("Copy Customer Data to Clipboard"),
                                            QStringLiteral("Paste Customer Data from Clipboard"),
                                            QStringLiteral("Customer Text File (*.txt)")});
    layOutList(splitter, {btnApply, btnClose, btnCancel, more});

    openTable();
}

// The name is the one required field, and spaces alone do not count as a name.
bool TqmsCustomerInfo::checkRequired()
{
    if (edtName->text().trimmed().isEmpty()) {
        refuse(edtName, QStringLiteral("Please enter a customer name"));
        return false;
    }
    return true;
}

void TqmsCustomerInfo::beforePost()
{
    // An empty city is stored as a single blank; a box that already holds a blank is not empty and
    // passes unchanged.
    if (edtCity->text().isEmpty())
        table()->setField(QStringLiteral("sCity"), QStringLiteral(" "));
}

bool TqmsCustomerInfo::askStoreOnCancel()
{
    // The question is whether to cancel, so No means keep and store. Any other answer gives false.
    return TaskMessageDlg(QStringLiteral("Do you want to cancel current changes?"), QStringLiteral("Save Customer"),
                          mtInformation, mbYes | mbNo, 0, mrYes)
           == mrNo;
}

// With three linked projects the text begins "3 project(s) name this customer"; only OK lets the
// deletion go on.
bool TqmsCustomerInfo::confirmLinkedDelete(int links)
{
    return TaskConfirmBox(QStringLiteral("Projects are linked to this customer"),
                          QStringLiteral("%1 project(s) name this customer. Delete the customer all the same? "
                                         "The projects stay and no longer name a customer.")
                              .arg(links),
                          QStringLiteral("Delete Customer"))
           == mrOk;
}

void TqmsCustomerInfo::focusFirstEditor()
{
    // The name box lies on this page, and a box on a hidden page cannot take the focus, so the
    // page is brought up first.
    nb->setCurrentWidget(tsNote);
    TqmsAddressDialog::focusFirstEditor();
}

void ShowCustomers(const TRecordContext &context)
{
    ShowTableDialog<TqmsCustomerInfo>(context);
}
