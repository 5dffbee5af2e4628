/*
 * These tests drive the customer dialog the way a user would and compare three things: what its
 * boxes show, what the list shows and what dbQmCustomers holds. Each test or data row builds its
 * own DialogFixture, puts rows in with SQL, opens the dialog on the fixture's context and finds
 * widgets by object name. The fixture collects balloons, their anchors and message boxes, and an
 * answer to a box has to be queued before the click or key that raises it. The last test comes in
 * through the project dialog, where a timer works the modal customer dialog.
 */
#include "tests/app/dialogs/DialogFixture.h"
#include "tests/app/dialogs/TableDialogHelpers.h"
#include "app/dialogs/qmbCustomerInfo.h"
#include "app/dialogs/qmbEditProject.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>

// "Customers": the list, the customer's fields, insert and delete, the text format, and the
// project dialog's way to it.
class tst_qmbCustomerInfo : public QObject
{
    Q_OBJECT
private slots:
    void emptyTableStartsANumberedRow();
    void applyNeedsNameAndBlanksCity();
    void movingPostsWithoutNameCheck();
    void deleteGuards_data();
    void deleteGuards();
    void cancel_data();
    void cancel();
    void pasteAndCopyFollowTheFormat();
    void readOnlyFile();
    void projectLinksToNewCustomer();
};

namespace {

QLineEdit *edit(QWidget *dlg, const char *name)
{
    return child<QLineEdit>(dlg, name);
}

// Codes 1 to 3 follow the list order, so row 0 is Alpha, row 1 Beta and row 2 Gamma. Only Alpha
// has contact data, with a different value in each column so that swapped fields show up in the
// copy test; the others carry nulls there.
void insertCustomers(DialogFixture &f)
{
    f.exec("insert into dbQmCustomers (iCode, sCustomerName, sCity, sTel1, sTel2, sFax1, sFax2, sWebsite, sEmail) "
           "values (1, 'Alpha Ltd', 'Leeds', '123456', '0113', 'F1', 'F2', 'alpha.example', 'a@alpha.example'), "
           "(2, 'Beta GmbH', 'Bonn', null, null, null, null, null, null), "
           "(3, 'Gamma Inc', 'Gary', null, null, null, null, null, null)");
}

// Rows count from 0. Changing the current index makes the dialog move to that customer, and the
// move stores whatever was edited in the one being left.
void chooseRow(QTableView *grid, int row)
{
    grid->setCurrentIndex(grid->model()->index(row, 0));
}

} // namespace

void tst_qmbCustomerInfo::emptyTableStartsANumberedRow()
{
    DialogFixture f;
    // Set before the dialog exists, because opening it on an empty table takes a number straight
    // away: the record gets 40 and the counter goes to 41.
    f.exec("update dbQmserial1 set iAutoNumber = 40 where sTableName = 'Customer'");
    TqmsCustomerInfo dlg(f.context());
    dlg.show();
    // isHidden() is true only for a widget hidden in its own right, not for one whose parent is
    // merely not shown, so the check does not hang on the state of the dialog.
    QVERIFY(child<QPushButton>(&dlg, "btnApply")->isHidden());
    QCOMPARE(dlg.table()->code(), qint64(40));
    QCOMPARE(f.counter("Customer"), qint64(41));   // numbered at once
    QCOMPARE(child<QTabWidget>(&dlg, "nb")->currentWidget()->objectName(), QString("tsNote"));
    QCOMPARE(dlg.focusWidget(), edit(&dlg, "edtCustomerName"));
    // Typed in lower case on purpose: the box capitalises each word, and the stored name below has
    // to be "Acme Corp".
    typeInto(edit(&dlg, "edtCustomerName"), "acme corp");
    typeInto(edit(&dlg, "edtCity"), "springfield");
    child<QPushButton>(&dlg, "btnClose")->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(f.value("select sCustomerName from dbQmCustomers where iCode = 40").toString(), QString("Acme Corp"));
}

void tst_qmbCustomerInfo::applyNeedsNameAndBlanksCity()
{
    DialogFixture f;
    insertCustomers(f);
    TqmsCustomerInfo dlg(f.context());
    dlg.show();
    QCOMPARE(edit(&dlg, "edtCustomerName")->text(), QString("Alpha Ltd"));
    // A single blank counts as no name. Apply then shows a balloon at the name box and leaves the
    // stored row as it was.
    typeInto(edit(&dlg, "edtCustomerName"), " ");
    child<QPushButton>(&dlg, "btnApply")->click();
    QCOMPARE(f.services.balloons, QStringList{"Please enter a customer name"});
    QCOMPARE(f.services.anchors, QStringList{"edtCustomerName"});
    QCOMPARE(f.value("select sCustomerName from dbQmCustomers where iCode = 1").toString(), QString("Alpha Ltd"));
    // Typing into a capitalised box hides the balloon first.
    const int hides = f.services.hides;
    typeInto(edit(&dlg, "edtCustomerName"), "alpha two");
    QVERIFY(f.services.hides > hides);
    // An emptied city is stored as one blank, not as null or an empty string, and after Apply the
    // box shows that blank too.
    typeInto(edit(&dlg, "edtCity"), "");
    auto *memo = child<QTextEdit>(&dlg, "memDesc");
    memo->setPlainText("Pays late.\nCall first.");
    child<QTabWidget>(&dlg, "nb")->setCurrentIndex(1);
    maybeScreenshot(&dlg, "customers-comment");
    child<QPushButton>(&dlg, "btnApply")->click();
    // Apply stores and leaves the dialog open, whereas btnClose stores and ends it with Accepted.
    QVERIFY(dlg.isVisible());
    QCOMPARE(f.value("select sCustomerName from dbQmCustomers where iCode = 1").toString(), QString("Alpha Two"));
    QCOMPARE(f.value("select sCity from dbQmCustomers where iCode = 1").toString(), QString(" "));
    QCOMPARE(f.value("select sComment from dbQmCustomers where iCode = 1").toString(), QString("Pays late.\nCall first."));
    QCOMPARE(edit(&dlg, "edtCity")->text(), QString(" "));
}

// Moving in the list stores the edited row without the name check that Apply makes, so an empty
// name can reach the table this way. The second half follows an inserted row from the list to the
// table.
void tst_qmbCustomerInfo::movingPostsWithoutNameCheck()
{
    DialogFixture f;
    insertCustomers(f);
    TqmsCustomerInfo dlg(f.context());
    dlg.show();
    auto *grid = child<QTableView>(&dlg, "dgGrid");
    QCOMPARE(grid->model()->rowCount(), 3);
    typeInto(edit(&dlg, "edtCustomerName"), "");
    chooseRow(grid, 2);
    QCOMPARE(edit(&dlg, "edtCustomerName")->text(), QString("Gamma Inc"));
    QVERIFY(f.services.balloons.isEmpty());
    // toString() gives an empty string for null as well, so this accepts either form of a missing
    // name.
    QCOMPARE(f.value("select sCustomerName from dbQmCustomers where iCode = 1").toString(), QString());

    // Insert posts nothing for an untouched row; the new row shows in the list at once.
    child<QPushButton>(&dlg, "btnInsert")->click();
    QCOMPARE(grid->model()->rowCount(), 4);
    QCOMPARE(edit(&dlg, "edtCustomerName")->text(), QString());
    typeInto(edit(&dlg, "edtCustomerName"), "delta");
    // The list shows the capitalised text while it is being typed, before the move below posts the
    // row.
    QCOMPARE(grid->model()->index(3, 0).data().toString(), QString("Delta"));
    maybeScreenshot(&dlg, "customers");
    chooseRow(grid, 0);
    QCOMPARE(f.value("select count(*) from dbQmCustomers").toInt(), 4);
    // The new customer has the highest code, so descending order puts it ahead of the three
    // inserted ones.
    QCOMPARE(f.value("select sCustomerName from dbQmCustomers order by iCode desc").toString(), QString("Delta"));
}

// An answer of 0 means that no question is expected. A null projectLink means that the project
// must have lost its link; Cancel has to leave both the customer and the link, 2, in place.
void tst_qmbCustomerInfo::deleteGuards_data()
{
    QTest::addColumn<bool>("linked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("customersLeft");
    QTest::addColumn<QVariant>("projectLink");
    QTest::newRow("no project links to it") << false << 0 << 2 << QVariant();
    QTest::newRow("linked, answered Cancel") << true << int(mrCancel) << 3 << QVariant(2);
    QTest::newRow("linked, answered OK") << true << int(mrOk) << 2 << QVariant();
}

void tst_qmbCustomerInfo::deleteGuards()
{
    QFETCH(bool, linked);
    QFETCH(int, answer);
    QFETCH(int, customersLeft);
    QFETCH(QVariant, projectLink);
    DialogFixture f;
    insertCustomers(f);
    if (linked)
        f.exec("insert into dbQmProjects (iCode, sProjectName, iLinkToCustomerCode) values (5, 'Site', 2)");
    TqmsCustomerInfo dlg(f.context());
    dlg.show();
    // Row 1 is Beta with code 2, the customer the project row links to.
    chooseRow(child<QTableView>(&dlg, "dgGrid"), 1);
    if (answer)
        f.boxes.queueAnswer(answer);
    child<QPushButton>(&dlg, "btnDelete")->click();
    QCOMPARE(f.boxes.count(), linked ? 1 : 0);
    QCOMPARE(f.value("select count(*) from dbQmCustomers").toInt(), customersLeft);
    if (linked)
        QCOMPARE(f.value("select iLinkToCustomerCode from dbQmProjects").toInt(), projectLink.toInt());
    // A null QVariant turns into 0, so the comparison above would accept a stored 0 as well. This
    // check tells a cleared link from a zero.
    if (linked && projectLink.isNull())
        QVERIFY(f.value("select iLinkToCustomerCode from dbQmProjects").isNull());
    // The next customer becomes current once the row is gone.
    QCOMPARE(edit(&dlg, "edtCustomerName")->text(), customersLeft == 2 ? QString("Gamma Inc") : QString("Beta GmbH"));

    // Deleting down to nothing, then once more: the balloon and nothing else.
    f.boxes.queueAnswer(mrOk);
    // After the Cancel case Beta is still linked, so the first of its three deletes asks again and
    // uses up the OK queued above. In the other cases no link is left and that answer is not
    // needed.
    for (int i = 0; i < customersLeft; ++i)
        child<QPushButton>(&dlg, "btnDelete")->click();
    QCOMPARE(f.value("select count(*) from dbQmCustomers").toInt(), 0);
    child<QPushButton>(&dlg, "btnDelete")->click();
    QCOMPARE(f.services.balloons, QStringList{"Nothing to Delete"});
    QCOMPARE(f.services.anchors, QStringList{"btnDelete"});
}

// The question is whether to cancel the changes, so No means keep them: the name is checked and
// stored, and the dialog closes only if that succeeds. With an empty name the check fails, so
// "Alpha Ltd" stays in the table and the dialog stays open.
void tst_qmbCustomerInfo::cancel_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("open");
    QTest::newRow("Yes discards") << "changed" << int(mrYes) << "Alpha Ltd" << false;
    QTest::newRow("No stores and closes") << "changed" << int(mrNo) << "Changed" << false;
    QTest::newRow("No with an empty name stays open") << "" << int(mrNo) << "Alpha Ltd" << true;
}

void tst_qmbCustomerInfo::cancel()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QString, stored);
    QFETCH(bool, open);
    DialogFixture f;
    insertCustomers(f);
    TqmsCustomerInfo dlg(f.context());
    dlg.show();
    typeInto(edit(&dlg, "edtCustomerName"), typed);
    f.boxes.queueAnswer(answer);
    // Escape goes to the dialog itself and asks because the name box has been edited; the one
    // queued answer serves this one box.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QCOMPARE(f.boxes.count(), 1);
    QCOMPARE(f.boxes.last().title, QString("Do you want to cancel current changes?"));
    QCOMPARE(f.boxes.last().text, QString("Save Customer"));
    QCOMPARE(f.boxes.last().buttons, TMsgDlgButtons(mbYes | mbNo));
    QCOMPARE(f.boxes.last().defaultResult, int(mrYes));
    QCOMPARE(f.value("select sCustomerName from dbQmCustomers where iCode = 1").toString(), stored);
    QCOMPARE(dlg.isVisible(), open);
}

void tst_qmbCustomerInfo::pasteAndCopyFollowTheFormat()
{
    DialogFixture f;
    insertCustomers(f);
    TqmsCustomerInfo dlg(f.context());
    dlg.show();
    dlg.copyRecordText();
    const QStringList copied = QApplication::clipboard()->text().split("\r\n");
    // Line numbers in the format are one above these indexes. The second number of each pair comes
    // first: sTel2 before sTel1, then sFax2 before sFax1.
    QCOMPARE(copied.size(), 14);
    QCOMPARE(copied.at(5), QString("Leeds"));
    QCOMPARE(copied.at(7), QString("0113"));     // area code on line 8
    QCOMPARE(copied.at(8), QString("123456"));   // number on line 9
    QCOMPARE(copied.at(9), QString("F2"));
    QCOMPARE(copied.at(10), QString("F1"));

    // Eight lines, ending with the area code. The fields of the lines that are not there keep
    // their values, and the closing line break does not count as an empty ninth line, or it would
    // blank the phone number.
    QApplication::clipboard()->setText("N\r\nT\r\nS1\r\nS2\r\nST\r\nC\r\nZ\r\n099\r\n");
    dlg.pasteRecordText();
    QCOMPARE(edit(&dlg, "edtCustomerName")->text(), QString("N"));
    QCOMPARE(edit(&dlg, "edtState")->text(), QString("ST"));
    QCOMPARE(edit(&dlg, "edtCity")->text(), QString("C"));
    QCOMPARE(edit(&dlg, "edtAreaCode")->text(), QString("099"));
    QCOMPARE(edit(&dlg, "edtPhone1")->text(), QString("123456"));
    QCOMPARE(edit(&dlg, "edtFax1")->text(), QString("F1"));
    QCOMPARE(edit(&dlg, "edtWebSite")->text(), QString("alpha.example"));
    QCOMPARE(edit(&dlg, "edtEmail")->text(), QString("a@alpha.example"));
    // Pasting fills the boxes only. The table keeps the old name until the move to another row
    // posts the record.
    QCOMPARE(f.value("select sCustomerName from dbQmCustomers where iCode = 1").toString(), QString("Alpha Ltd"));

    // Pasted into another customer after moving there in the list.
    chooseRow(child<QTableView>(&dlg, "dgGrid"), 2);
    QCOMPARE(f.value("select sCustomerName from dbQmCustomers where iCode = 1").toString(), QString("N"));
    QApplication::clipboard()->setText(QString(60, 'g') + "\r\n");
    dlg.pasteRecordText();
    // Cut from 60 to 50 characters, and still in lower case: pasted text is not capitalised as
    // typed text is.
    QCOMPARE(edit(&dlg, "edtCustomerName")->text(), QString(50, 'g'));
    // One box in all, so the first paste, whose lines were short, raised none.
    QCOMPARE(f.boxes.count(), 1);
    QCOMPARE(f.boxes.last().title, QString("Some lines were longer than 50 characters"));
}

void tst_qmbCustomerInfo::readOnlyFile()
{
    DialogFixture f;
    insertCustomers(f);
    // The rows have to be in the table before this, since nothing can be inserted once the file is
    // read-only.
    f.reopenReadOnly();
    TqmsCustomerInfo dlg(f.context());
    dlg.show();
    for (const char *name : {"btnApply", "btnClose", "btnInsert", "btnDelete"})
        QVERIFY2(!child<QPushButton>(&dlg, name)->isEnabled(), name);
    QVERIFY(child<QTextEdit>(&dlg, "memDesc")->isReadOnly());
    // Looking through the list still works on a read-only file; storing, inserting, deleting and
    // pasting do not.
    chooseRow(child<QTableView>(&dlg, "dgGrid"), 1);
    QCOMPARE(edit(&dlg, "edtCustomerName")->text(), QString("Beta GmbH"));
    QApplication::clipboard()->setText("X\r\n");
    dlg.pasteRecordText();
    QCOMPARE(f.boxes.last().title, QString("The data file is read-only"));
    QCOMPARE(edit(&dlg, "edtCustomerName")->text(), QString("Beta GmbH"));
}

void tst_qmbCustomerInfo::projectLinksToNewCustomer()
{
    DialogFixture f;
    f.exec("update dbQmserial1 set iAutoNumber = 70 where sTableName = 'Customer'");
    TRecordContext context = f.context();
    bool shown = false;
    context.showCustomers = [&f, &shown] {
        // ShowCustomers does not return until its modal dialog is closed, so the typing has to be
        // queued before that call; the timer then fires inside the dialog's own event loop.
        QTimer::singleShot(0, [&shown] {
            // Without a customer dialog on top the lambda does nothing and shown stays false,
            // which fails the check after the click.
            auto *dlg = qobject_cast<TqmsCustomerInfo *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            shown = true;
            typeInto(dlg->findChild<QLineEdit *>("edtCustomerName"), "new client");
            dlg->findChild<QPushButton *>("btnClose")->click();
        });
        ShowCustomers(f.context());
    };
    TqmsEditProject project(context, 1, 0, true);
    project.show();
    auto *customerButton = child<QPushButton>(&project, "btnCAdd");
    QVERIFY(customerButton->isVisible());
    customerButton->click();
    QVERIFY(shown);
    auto *customers = child<QComboBox>(&project, "cbCustomer");
    // The combo box has to offer the new customer without the project dialog being reopened, under
    // the capitalised name.
    const int row = customers->findText("New Client");
    QVERIFY(row >= 0);
    customers->setCurrentIndex(row);
    child<QLineEdit>(&project, "edtName")->setText("Website");
    child<QLineEdit>(&project, "edtTask")->setText("Design");
    project.btnOKClick();
    QCOMPARE(f.value("select iLinkToCustomerCode from dbQmProjects where sProjectName = 'Website'").toInt(), 70);
    QCOMPARE(f.value("select sCustomerName from dbQmCustomers where iCode = 70").toString(), QString("New Client"));
}

// The main function creates the QApplication that the widgets need. The moc output is included
// below because the class is declared in a source file and not in a header.
QTEST_MAIN(tst_qmbCustomerInfo)
#include "tst_qmbCustomerInfo.moc"
