/*
 * Exercises the dialog over dbQmCompany from three sides: typing into its boxes, moving its text
 * to and from files and the clipboard, and leaving it by Apply, Close or Cancel. A test starts
 * either with the template's empty company table or with the row from insertCompany, and this
 * decides whether the dialog opens on a new row or an existing one. Text brought in changes the
 * boxes alone until the row is stored, so tests compare both the boxes and the table. Answers to
 * questions are queued before the click that raises them.
 */
#include "tests/app/dialogs/DialogFixture.h"
#include "tests/app/dialogs/TableDialogHelpers.h"
#include "app/dialogs/qmbCompanyInfo.h"
#include "app/dialogs/qmbRecordText.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QToolButton>

// "Company Info": the one company row, its required fields and its text file.
class tst_qmbCompanyInfo : public QObject
{
    Q_OBJECT
private slots:
    void newFileOpensOnNewRowAndCloseStoresIt();
    void requiredFieldsInOrder_data();
    void requiredFieldsInOrder();
    void existingRowIsEditedInPlace();
    void capitals_data();
    void capitals();
    void cancel_data();
    void cancel();
    void loadFillsOnlyTheLinesGiven();
    void badTextChangesNothing_data();
    void badTextChangesNothing();
    void saveAndCopyWriteSixteenLines();
    void readOnlyFile();
    void saveDialogRefusesProgramFolder();
    void helpButtonsAndKeys();
};

namespace {

QLineEdit *edit(QWidget *dlg, const char *name)
{
    return child<QLineEdit>(dlg, name);
}

// Fills the five boxes that must not be empty, in the order the dialog checks them. Some texts are
// in small letters so that a test can see them capitalised.
void fillRequired(QWidget *dlg)
{
    typeInto(edit(dlg, "edtCompanyName"), "acme");
    typeInto(edit(dlg, "edtAddress1"), "main st");
    typeInto(edit(dlg, "edtCity"), "springfield");
    typeInto(edit(dlg, "edtState"), "IL");
    typeInto(edit(dlg, "edtZip"), "62701");
}

// Gives an empty array when the file cannot be opened, so a missing file shows up as a failed
// comparison.
QByteArray fileBytes(const QString &path)
{
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// The row has number 7 on purpose, as the dialog stores the company under 0. The project and task
// numbers 3 and 4 have no box in the dialog and must outlast an edit. City, state and the rest
// serve as old values that a partial load must leave alone.
void insertCompany(DialogFixture &f)
{
    f.exec("insert into dbQmCompany (iCode, sCompanyName, sTradeName, sAddress1, sCity, sState, sZIP, "
           "sFederalTax, iProjectID, iTaskID) values (7, 'Old Name', 'Trade', 'Street 1', 'Town', 'ST', '111', "
           "'F-1', 3, 4)");
}

} // namespace

void tst_qmbCompanyInfo::newFileOpensOnNewRowAndCloseStoresIt()
{
    DialogFixture f;
    TqmsCompanyInfo dlg(f.context());
    dlg.show();
    QVERIFY(dlg.isOpen());
    // Apply is hidden while the dialog is on a new row; with a stored row it is shown, as
    // existingRowIsEditedInPlace checks.
    QVERIFY(child<QPushButton>(&dlg, "btnApply")->isHidden());
    QCOMPARE(dlg.focusWidget(), edit(&dlg, "edtCompanyName"));
    fillRequired(&dlg);
    typeInto(edit(&dlg, "edtWebsite"), "https://acme.example");
    maybeScreenshot(&dlg, "company");
    child<QPushButton>(&dlg, "btnClose")->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(f.value("select count(*) from dbQmCompany").toInt(), 1);
    QSqlQuery q = sqlExec(f.db(), "select iCode, sCompanyName, sAddress1, sFederalTax, sWebsite, sTradeName "
                                  "from dbQmCompany");
    QVERIFY(q.next());
    // The company row is stored under number 0.
    QCOMPARE(q.value(0).toLongLong(), qint64(0));
    QCOMPARE(q.value(1).toString(), QString("Acme"));
    QCOMPARE(q.value(2).toString(), QString("Main St"));
    QCOMPARE(q.value(3).toString(), QString(" "));   // the Federal ID left empty
    // Web addresses are left as typed, unlike the name and street above.
    QCOMPARE(q.value(4).toString(), QString("https://acme.example"));
    // The trade name box was not touched, and it is stored as null, not as an empty text.
    QVERIFY(q.value(5).isNull());
}

void tst_qmbCompanyInfo::requiredFieldsInOrder_data()
{
    // Stays within 0 to 4, since the test also uses it as the index of the first box left blank.
    QTest::addColumn<int>("filled");   // how many of name, street, city, state, zip are typed
    QTest::addColumn<QString>("balloon");
    QTest::addColumn<QString>("anchor");
    QTest::newRow("nothing") << 0 << "Please enter Company Name" << "edtCompanyName";
    QTest::newRow("name") << 1 << "Please enter Street" << "edtAddress1";
    QTest::newRow("name, street") << 2 << "Please enter City" << "edtCity";
    QTest::newRow("and city") << 3 << "Please enter State" << "edtState";
    QTest::newRow("and state") << 4 << "Please enter ZIP" << "edtZip";
}

void tst_qmbCompanyInfo::requiredFieldsInOrder()
{
    QFETCH(int, filled);
    QFETCH(QString, balloon);
    QFETCH(QString, anchor);
    DialogFixture f;
    TqmsCompanyInfo dlg(f.context());
    dlg.show();
    const char *names[] = {"edtCompanyName", "edtAddress1", "edtCity", "edtState", "edtZip"};
    // With filled = 2, name and street get an "x", the city gets blanks, and the balloon must ask
    // for the city.
    for (int i = 0; i < filled; ++i)
        typeInto(edit(&dlg, names[i]), "x");
    // Blanks alone do not count.
    typeInto(edit(&dlg, names[filled]), "   ");
    // Moves the focus to a box that is not required, so that finding it on the faulty box
    // afterwards is the dialog's doing.
    edit(&dlg, "edtEmail")->setFocus();
    child<QPushButton>(&dlg, "btnClose")->click();
    // Exactly one balloon: the check stops at the first empty box and does not go on to the
    // others.
    QCOMPARE(f.services.balloons, QStringList{balloon});
    QCOMPARE(f.services.anchors, QStringList{anchor});
    QCOMPARE(dlg.focusWidget(), edit(&dlg, qPrintable(anchor)));
    QVERIFY(dlg.isVisible());
    // A refused Close must not leave a half-filled row behind.
    QCOMPARE(f.value("select count(*) from dbQmCompany").toInt(), 0);
}

void tst_qmbCompanyInfo::existingRowIsEditedInPlace()
{
    DialogFixture f;
    insertCompany(f);
    TqmsCompanyInfo dlg(f.context());
    dlg.show();
    QVERIFY(!child<QPushButton>(&dlg, "btnApply")->isHidden());
    QCOMPARE(edit(&dlg, "edtCompanyName")->text(), QString("Old Name"));
    QCOMPARE(edit(&dlg, "edtFederalID")->text(), QString("F-1"));
    typeInto(edit(&dlg, "edtCompanyName"), "new name");
    typeInto(edit(&dlg, "edtPhone1"), "555-0100");
    child<QPushButton>(&dlg, "btnApply")->click();
    QVERIFY(dlg.isVisible());   // Apply does not close
    QSqlQuery q = sqlExec(f.db(), "select iCode, sCompanyName, sTel1, sFederalTax, iProjectID, iTaskID, sCity "
                                  "from dbQmCompany");
    QVERIFY(q.next());
    // The row came in as number 7 and is now 0, so Apply renumbers it as well as updating it.
    QCOMPARE(q.value(0).toLongLong(), qint64(0));
    QCOMPARE(q.value(1).toString(), QString("New Name"));
    QCOMPARE(q.value(2).toString(), QString("555-0100"));
    QCOMPARE(q.value(3).toString(), QString("F-1"));
    QCOMPARE(q.value(4).toInt(), 3);   // kept by the main window, untouched here
    QCOMPARE(q.value(5).toInt(), 4);
    QCOMPARE(q.value(6).toString(), QString("Town"));
    // The renumbered row took the place of the old one; a second row would mean it had been
    // inserted beside it.
    QVERIFY(!q.next());

    // The stored row is edited again: a second Apply updates the same row.
    typeInto(edit(&dlg, "edtCity"), "metropolis");
    child<QPushButton>(&dlg, "btnApply")->click();
    // Looks for number 0, the one given by the first Apply. Had the dialog kept 7 in mind, the
    // second update would have missed the row.
    QCOMPARE(f.value("select sCity from dbQmCompany where iCode = 0").toString(), QString("Metropolis"));
    QCOMPARE(f.value("select count(*) from dbQmCompany").toInt(), 1);
}

void tst_qmbCompanyInfo::capitals_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // A letter is raised at the start and after a blank or a dash, so "smith-jones co." gets three
    // capitals.
    QTest::newRow("name with dash and dot") << "edtCompanyName" << "smith-jones co." << "Smith-Jones Co.";
    // The "t" in "4th" follows a digit and stays small, while the "s" after the blank is raised.
    QTest::newRow("digits unaffected") << "edtAddress1" << "4th street" << "4th Street";
    // The first letter is outside ASCII and stays small, and the "v" after it does not count as
    // the start of a word.
    QTest::newRow("other letters unaffected") << "edtCity" << QString::fromUtf8("évry") << QString::fromUtf8("évry");
    QTest::newRow("apostrophe is no word start") << "edtTradeName" << "o'neil" << "O'neil";
    QTest::newRow("state not capitalised") << "edtState" << "il" << "il";
    QTest::newRow("e-mail not capitalised") << "edtEmail" << "a.b@c.d" << "a.b@c.d";
}

void tst_qmbCompanyInfo::capitals()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    DialogFixture f;
    TqmsCompanyInfo dlg(f.context());
    dlg.show();
    // The text goes in key by key, since capitals are applied to typing. Text loaded from a file
    // keeps its letters, as loadFillsOnlyTheLinesGiven shows.
    typeInto(edit(&dlg, qPrintable(box)), typed);
    QCOMPARE(edit(&dlg, qPrintable(box))->text(), shown);
}

void tst_qmbCompanyInfo::cancel_data()
{
    QTest::addColumn<bool>("change");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("clearName");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QString>("stored");   // the stored name afterwards
    QTest::addColumn<bool>("open");
    QTest::newRow("no change closes at once") << false << 0 << false << 0 << "Old Name" << false;
    // The question here is whether to save, so Cancel discards and OK stores. In the category and
    // priority dialogs it is put the other way round, and the same buttons do the opposite.
    QTest::newRow("Cancel discards") << true << int(mrCancel) << false << 1 << "Old Name" << false;
    QTest::newRow("OK stores and closes") << true << int(mrOk) << false << 1 << "Changed" << false;
    // OK tries to store, the emptied name is refused, and the dialog stays open with the old row
    // still in the table.
    QTest::newRow("OK with a required field empty stays open")
        << true << int(mrOk) << true << 1 << "Old Name" << true;
}

void tst_qmbCompanyInfo::cancel()
{
    QFETCH(bool, change);
    QFETCH(int, answer);
    QFETCH(bool, clearName);
    QFETCH(int, boxes);
    QFETCH(QString, stored);
    QFETCH(bool, open);
    DialogFixture f;
    insertCompany(f);
    TqmsCompanyInfo dlg(f.context());
    dlg.show();
    if (change)
        typeInto(edit(&dlg, "edtCompanyName"), clearName ? "" : "changed");
    // 0 queues no answer, for the row in which no question may appear.
    if (answer)
        f.boxes.queueAnswer(answer);
    child<QPushButton>(&dlg, "btnCancel")->click();
    QCOMPARE(f.boxes.count(), boxes);
    if (boxes) {
        QCOMPARE(f.boxes.last().kind, MessageBoxRequest::Confirm);
        QCOMPARE(f.boxes.last().text, QString("Do you want to save current changes?"));
        QCOMPARE(f.boxes.last().footer, QString("Save Company"));
    }
    QCOMPARE(f.value("select sCompanyName from dbQmCompany").toString(), stored);
    QCOMPARE(dlg.isVisible(), open);
    if (open) {
        // The refusal goes through the same check as Close, with the same balloon.
        QCOMPARE(f.services.balloons, QStringList{"Please enter Company Name"});
        QCOMPARE(edit(&dlg, "edtTradeName")->text(), QString("Trade"));   // nothing typed is lost
    }
}

void tst_qmbCompanyInfo::loadFillsOnlyTheLinesGiven()
{
    DialogFixture f;
    insertCompany(f);
    const QString file = f.dir.filePath("three.txt");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // Begins with the UTF-8 mark and ends its lines in CR LF. Neither may show up in the boxes,
    // and the two-byte letters must arrive as one letter each.
    out.write("\xEF\xBB\xBF" "Nov\xC3\xA1k s.r.o.\r\nN-Trade\r\nHlavn\xC3\xA1 1\r\n");
    out.close();
    TqmsCompanyInfo dlg(f.context());
    dlg.show();
    QVERIFY(dlg.loadTextFile(file));
    // "s.r.o." stays in small letters: loaded text is not capitalised as typed text is.
    QCOMPARE(edit(&dlg, "edtCompanyName")->text(), QString::fromUtf8("Novák s.r.o."));
    QCOMPARE(edit(&dlg, "edtTradeName")->text(), QString("N-Trade"));
    QCOMPARE(edit(&dlg, "edtAddress1")->text(), QString::fromUtf8("Hlavná 1"));
    // The file has three lines, so from the fourth on the boxes keep what the row had.
    QCOMPARE(edit(&dlg, "edtCity")->text(), QString("Town"));
    QCOMPARE(edit(&dlg, "edtState")->text(), QString("ST"));
    QCOMPARE(f.boxes.count(), 0);
    // Nothing is stored until Apply.
    QCOMPARE(f.value("select sCompanyName from dbQmCompany").toString(), QString("Old Name"));
    child<QPushButton>(&dlg, "btnApply")->click();
    QCOMPARE(f.value("select sCompanyName from dbQmCompany").toString(), QString::fromUtf8("Novák s.r.o."));

    // Pasting more lines than the format has fills all sixteen and ignores the rest.
    QStringList lines;
    // Twenty numbered lines, so that each box shows which line it was filled from.
    for (int i = 1; i <= 20; ++i)
        lines << QString("L%1").arg(i);
    QApplication::clipboard()->setText(lines.join("\n"));
    dlg.pasteRecordText();
    QCOMPARE(edit(&dlg, "edtState")->text(), QString("L5"));
    QCOMPARE(edit(&dlg, "edtCity")->text(), QString("L6"));
    QCOMPARE(edit(&dlg, "edtLocalID")->text(), QString("L16"));
}

void tst_qmbCompanyInfo::badTextChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");   // file contents; empty: the clipboard is empty
    QTest::addColumn<bool>("file");
    QTest::addColumn<QString>("title");
    QTest::newRow("empty clipboard") << QByteArray() << false << "The clipboard is empty";
    // The length is given because the bytes contain zeros, at which a plain string would end: 8 +
    // 4 + 4 = 16.
    QTest::newRow("binary file") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << true
                                 << "The file could not be loaded";
    // Plain letters throughout, so this file is not binary; it is 10485760 bytes long.
    QTest::newRow("10 MB file") << QByteArray(10 * 1024 * 1024, 'x') << true << "The file could not be loaded";
    QTest::newRow("empty file") << QByteArray() << true << "The file is empty";
}

void tst_qmbCompanyInfo::badTextChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, file);
    QFETCH(QString, title);
    DialogFixture f;
    insertCompany(f);
    TqmsCompanyInfo dlg(f.context());
    dlg.show();
    if (file) {
        const QString path = f.dir.filePath("bad.txt");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        QVERIFY(!dlg.loadTextFile(path));
    } else {
        // The clipboard is shared by the tests in this program, so text left by an earlier one has
        // to be cleared first.
        QApplication::clipboard()->clear();
        dlg.pasteRecordText();
    }
    QCOMPARE(f.boxes.count(), 1);
    QCOMPARE(f.boxes.last().title, title);
    QCOMPARE(edit(&dlg, "edtCompanyName")->text(), QString("Old Name"));
    // The boxes alone would not tell the whole story: the row must not count as changed either.
    QVERIFY(!dlg.table()->isModified());
}

void tst_qmbCompanyInfo::saveAndCopyWriteSixteenLines()
{
    DialogFixture f;
    insertCompany(f);
    TqmsCompanyInfo dlg(f.context());
    dlg.show();
    const QString path = f.dir.filePath("out.txt");
    QVERIFY(dlg.saveTextFile(path));
    const QByteArray written = fileBytes(path);
    QCOMPARE(written, QByteArray("Old Name\r\nTrade\r\nStreet 1\r\n\r\nST\r\nTown\r\n111\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
                                 "F-1\r\n\r\n\r\n"));
    dlg.copyRecordText();
    // The clipboard gets the same sixteen lines with the same line ends as the file.
    QCOMPARE(QApplication::clipboard()->text().toLatin1(), written);

    // A name beyond ASCII makes a UTF-8 file with its mark, read back as written.
    typeInto(edit(&dlg, "edtCompanyName"), QString::fromUtf8("Ωmega"));
    QVERIFY(dlg.saveTextFile(path));
    // The omega takes two bytes, CE A9, right after the three bytes of the mark. The file was
    // written over the earlier one, so saving replaces its content.
    QVERIFY(fileBytes(path).startsWith("\xEF\xBB\xBF\xCE\xA9mega\r\n"));
}

void tst_qmbCompanyInfo::readOnlyFile()
{
    DialogFixture f;
    insertCompany(f);
    // The row has to be inserted while the file can still be written.
    f.reopenReadOnly();
    TqmsCompanyInfo dlg(f.context());
    dlg.show();
    QVERIFY(!child<QPushButton>(&dlg, "btnApply")->isEnabled());
    QVERIFY(!child<QPushButton>(&dlg, "btnClose")->isEnabled());
    QVERIFY(edit(&dlg, "edtCompanyName")->isReadOnly());
    QCOMPARE(edit(&dlg, "edtCompanyName")->text(), QString("Old Name"));
    const QString path = f.dir.filePath("in.txt");
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("Other\r\n");
    out.close();
    // Loading would change the boxes, so it is refused even though nothing would be stored yet.
    QVERIFY(!dlg.loadTextFile(path));
    QApplication::clipboard()->setText("Other\r\n");
    dlg.pasteRecordText();
    // One message for the load and one for the paste.
    QCOMPARE(f.boxes.count(), 2);
    QCOMPARE(f.boxes.last().title, QString("The data file is read-only"));
    QCOMPARE(edit(&dlg, "edtCompanyName")->text(), QString("Old Name"));
    // Saving the text of a read-only file is still possible.
    QVERIFY(dlg.saveTextFile(f.dir.filePath("copy.txt")));
    child<QPushButton>(&dlg, "btnCancel")->click();
    QVERIFY(!dlg.isVisible());
}

void tst_qmbCompanyInfo::saveDialogRefusesProgramFolder()
{
    // Used here for its message boxes and its temporary folder; the save dialog itself takes no
    // data file.
    DialogFixture f;
    TTextFileSaveDialog save(nullptr, "Company Text File (*.txt)");
    save.show();
    // A path under /usr counts as the program's own directory. accept() then shows the message and
    // leaves the dialog open for another choice.
    save.selectFile("/usr/share/company.txt");
    save.accept();
    QVERIFY(save.isVisible());
    QCOMPARE(f.boxes.count(), 1);
    QCOMPARE(f.boxes.last().title,
             QString("DO NOT under any circumstances create your company file in the installed program directory. "));
    const QString fresh = f.dir.filePath("company.txt");
    save.setDirectory(f.dir.path());
    save.selectFile(fresh);
    save.accept();
    QCOMPARE(save.result(), int(QDialog::Accepted));
    QCOMPARE(save.selectedFiles(), QStringList{fresh});
    // Still the one message from before, so the second path was accepted without a word.
    QCOMPARE(f.boxes.count(), 1);
}

void tst_qmbCompanyInfo::helpButtonsAndKeys()
{
    DialogFixture f;
    TqmsCompanyInfo dlg(f.context());
    dlg.show();
    child<QToolButton>(&dlg, "btnHelp")->click();
    QTest::keyClick(&dlg, Qt::Key_F1);
    // The button and F1 lead to the same topic, hence the name twice.
    QCOMPARE(f.services.topics, QStringList({"company", "company"}));
    QVERIFY(child<QToolButton>(&dlg, "btnData")->menu());
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    // The dialog had opened on a new row, and Escape dropped it without a question because nothing
    // was typed.
    QCOMPARE(f.value("select count(*) from dbQmCompany").toInt(), 0);
}

QTEST_MAIN(tst_qmbCompanyInfo)
#include "tst_qmbCompanyInfo.moc"
