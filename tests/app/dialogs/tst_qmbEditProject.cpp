/*
 * Drives the project and task dialogs through their own widgets and click handlers, then reads
 * back what came of it from the widgets, the clipboard, the tables and the lists the fixture keeps
 * of balloons, message boxes and help topics. Tests that open a dialog build a DialogFixture
 * first, put in the rows and clipboard text the dialog will find, and only then construct the
 * dialog from f.context(). Saving goes through btnOKClick() or the OK button, and the SQL
 * afterwards shows which rows and record numbers were written. Functions ending in _data supply
 * the rows for the test of the same name.
 */
#include "tests/app/dialogs/DialogFixture.h"
#include "app/dialogs/qmbEditProject.h"
#include "app/dialogs/qmbEditTask.h"
#include "app/data/QmDataChanges.h"
#include "app/data/QmLookupStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

// The project and task dialogs: twins with a customer or a priority.
class tst_qmbEditProject : public QObject
{
    Q_OBJECT
private slots:
    void capitals_data();
    void capitals();
    void descriptionText_data();
    void descriptionText();
    void newProjectCreatesBothRowsWithRecordNumbers();
    void newProjectNeedsTaskName();
    void projectAndTaskStoredTogetherOrNotAtAll();
    void editingDoesNotAskForTask();
    void customersEditedMeanwhileShow();
    void progressRange_data();
    void progressRange();
    void projectCopyPasteRoundTripUnderFrenchLocale();
    void lowerCasePrefixShowsPasteButKeepsPrefix();
    void readOnlyFile();
    void newTaskGetsNumberProjectAndFlags();
    void taskPriorityPaste_data();
    void taskPriorityPaste();
    void taskCopyPasteRoundTripUnderFrenchLocale();
    void editTaskIsTrueOnlyAfterOk();
    void keysOnRelease();
};

// The first letter and a letter after a blank, a dot or a hyphen are raised: web-shop gives
// Web-Shop and a b.c gives A B.C. Letters further inside a word stay as typed, so quill changes
// only its q.
void tst_qmbEditProject::capitals_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("web-shop") << "web-shop" << "Web-Shop";
    QTest::newRow("after blank and dot") << "a b.c" << "A B.C";
    QTest::newRow("inside a word") << "quill" << "Quill";
}

void tst_qmbEditProject::capitals()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    DialogFixture f;
    // Number 0 with true opens the dialog for a new project. With false the number names the
    // project to edit, such as 3 in editingDoesNotAskForTask().
    TqmsEditProject dlg(f.context(), 1, 0, true);
    dlg.show();
    auto *name = child<QLineEdit>(&dlg, "edtName");
    // Key events are needed here: text put in with setText() or by the Paste button keeps its
    // case, as "design " and "project name:Beta" do in later tests.
    QTest::keyClicks(name, typed);
    QCOMPARE(name->text(), expected);
    // Direct calls with the text so far, the position and the typed characters. With the last
    // argument true an é at the start stays small, while a plain q after a blank is still raised;
    // with false the é becomes É.
    QCOMPARE(CapitaliseTyped("", 0, QString::fromUtf8("é"), false), QString::fromUtf8("É"));
    QCOMPARE(CapitaliseTyped("", 0, QString::fromUtf8("é"), true), QString::fromUtf8("é"));
    QCOMPARE(CapitaliseTyped("x ", 2, "q", true), QString("Q"));
}

// The type of the stored value decides the treatment. A string comes back untouched, with leading
// blanks, trailing blanks and line breaks; a byte array is decoded and trimmed; null gives empty
// text.
void tst_qmbEditProject::descriptionText_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("null") << QVariant() << "";
    QTest::newRow("text as stored") << QVariant(QString("  two\nlines ")) << "  two\nlines ";
    QTest::newRow("single letter kept") << QVariant(QString("x")) << "x";
    // One byte alone counts as no description, although the one-letter string in the row above is
    // kept.
    QTest::newRow("one byte") << QVariant(QByteArray("a")) << "";
    // The length is passed because the bytes contain a NUL: blank, c, a, f, E9, blank and NUL make
    // 7. E9 followed by a blank is not valid UTF-8, so these bytes have to be read as 8-bit text;
    // both blanks and the NUL are dropped.
    QTest::newRow("old 8-bit text") << QVariant(QByteArray(" caf\xe9 \0", 7)) << QString::fromUtf8("café");
    QTest::newRow("utf-8 bytes") << QVariant(QByteArray("caf\xc3\xa9")) << QString::fromUtf8("café");
}

void tst_qmbEditProject::descriptionText()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    QCOMPARE(DescriptionText(stored), shown);
}

// The counter table holds the next free number. With 7 and 30 set beforehand, the project must get
// 7 and the task 30, and the counters must then stand at 8 and 31.
void tst_qmbEditProject::newProjectCreatesBothRowsWithRecordNumbers()
{
    DialogFixture f;
    f.exec("update dbQmserial1 set iAutoNumber = 7 where sTableName = 'Project'");
    f.exec("update dbQmserial1 set iAutoNumber = 30 where sTableName = 'Task'");
    TqmsEditProject dlg(f.context(), 1, 0, true);
    dlg.show();
    QVERIFY(!child<QCheckBox>(&dlg, "cbHide")->isChecked());
    QVERIFY(child<QCheckBox>(&dlg, "cbPayable")->isChecked());
    QVERIFY(!child<QCheckBox>(&dlg, "cbPaidup")->isChecked());
    // isVisible() is false for every child of a dialog that is not shown, so show() has to come
    // before checks like this one.
    QVERIFY(child<QLineEdit>(&dlg, "edtTask")->isVisible());
    child<QLineEdit>(&dlg, "edtName")->setText("Website");
    child<QLineEdit>(&dlg, "edtTask")->setText("design ");
    // Ticked on the project only, yet expected as bPaidup = 1 in the task row too: the first task
    // takes over the project's flags.
    child<QCheckBox>(&dlg, "cbPaidup")->setChecked(true);
    child<QTextEdit>(&dlg, "memDesc")->setPlainText("Shop\nand blog");
    dlg.btnOKClick();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));

    QSqlQuery p = sqlExec(f.db(), "select iCode, sProjectName, bHide, bPayable, bPaidup, bTrack, iProgress, "
                                  "sDescription from dbQmProjects");
    QVERIFY(p.next());
    QCOMPARE(p.value(0).toLongLong(), qint64(7));
    QCOMPARE(p.value(1).toString(), QString("Website"));
    // In the order of the select: shown, payable, paid up because of the tick above, tracked,
    // progress 0.
    QCOMPARE(QList<int>({p.value(2).toInt(), p.value(3).toInt(), p.value(4).toInt(), p.value(5).toInt(),
                         p.value(6).toInt()}),
             QList<int>({0, 1, 1, 1, 0}));
    QCOMPARE(p.value(7).toString(), QString("Shop\nand blog"));
    QVERIFY(!p.next());
    QSqlQuery t = sqlExec(f.db(), "select iCode, iLinkToProjectCode, sTaskName, iProgress, bHide, bPayable, "
                                  "bPaidup, bTrackOnly from dbQmTasks");
    QVERIFY(t.next());
    QCOMPARE(t.value(0).toLongLong(), qint64(30));
    QCOMPARE(t.value(1).toLongLong(), qint64(7));
    // The name is stored with its trailing blank; saving does not trim it.
    QCOMPARE(t.value(2).toString(), QString("design "));
    // The order differs from the project's: progress comes first, then hide, payable, paid up and
    // track only.
    QCOMPARE(QList<int>({t.value(3).toInt(), t.value(4).toInt(), t.value(5).toInt(), t.value(6).toInt(),
                         t.value(7).toInt()}),
             QList<int>({0, 0, 1, 1, 1}));
    QVERIFY(!t.next());
    QCOMPARE(f.counter("Project"), qint64(8));
    QCOMPARE(f.counter("Task"), qint64(31));
}

void tst_qmbEditProject::newProjectNeedsTaskName()
{
    DialogFixture f;
    TqmsEditProject dlg(f.context(), 1, 0, true);
    dlg.show();
    dlg.btnOKClick();
    // The whole list is compared, so exactly one balloon came although the task name is empty as
    // well: the project name is asked for first and the check ends there.
    QCOMPARE(f.services.balloons, QStringList{"Please enter Project Name"});
    child<QLineEdit>(&dlg, "edtName")->setText("Alpha");
    // Blanks alone count as no name, so OK is refused, the balloon is anchored at this box and the
    // dialog stays open.
    child<QLineEdit>(&dlg, "edtTask")->setText("   ");
    dlg.btnOKClick();
    QCOMPARE(f.services.balloons.last(), QString("Please enter Task Name"));
    QCOMPARE(f.services.anchors.last(), QString("edtTask"));
    QVERIFY(dlg.isVisible());
    QCOMPARE(f.value("select count(*) from dbQmProjects").toInt(), 0);
}

// A save that fails halfway must leave nothing behind: no task without its project and no used-up
// record number, with the database's message shown once and the dialog still open.
void tst_qmbEditProject::projectAndTaskStoredTogetherOrNotAtAll()
{
    DialogFixture f;
    // In SQLite raise(abort) takes back only the failing insert and leaves the transaction open.
    // Whatever was written before it, such as the task or the counters, stays unless the dialog
    // rolls back.
    f.exec("create trigger refuse before insert on dbQmProjects begin select raise(abort, 'no room'); end");
    TqmsEditProject dlg(f.context(), 1, 0, true);
    dlg.show();
    child<QLineEdit>(&dlg, "edtName")->setText("Alpha");
    child<QLineEdit>(&dlg, "edtTask")->setText("First");
    dlg.btnOKClick();
    QVERIFY(dlg.isVisible());
    QCOMPARE(f.boxes.count(), 1);
    QVERIFY(f.boxes.last().text.contains("no room"));
    QCOMPARE(f.value("select count(*) from dbQmTasks").toInt(), 0);
    QCOMPARE(f.value("select count(*) from dbQmProjects").toInt(), 0);
    // Both counters still stand at their first value, so the next successful save gets the numbers
    // this one would have had.
    QCOMPARE(f.counter("Project"), qint64(1));
    QCOMPARE(f.counter("Task"), qint64(1));
}

void tst_qmbEditProject::editingDoesNotAskForTask()
{
    DialogFixture f;
    // Hidden and not payable are the opposite of what a new project starts with. If editing put
    // the starting values back, the check of bHide after the save would show it.
    f.exec("insert into dbQmProjects (iCode, sProjectName, bHide, bPayable, bTrack, bPaidup, iProgress, "
           "iLinkToCustomerCode) values (3, 'Old', 1, 0, 1, 1, 40, 5)");
    f.exec("insert into dbQmCustomers (iCode, sCustomerName) values (5, 'Acme')");
    TqmsEditProject dlg(f.context(), 1, 3, false);
    dlg.show();
    QVERIFY(!child<QLineEdit>(&dlg, "edtTask")->isVisible());
    QCOMPARE(child<QComboBox>(&dlg, "cbCustomer")->currentText(), QString("Acme"));
    QCOMPARE(child<QLineEdit>(&dlg, "edtProgress")->text(), QString("40"));
    child<QLineEdit>(&dlg, "edtName")->setText("Renamed");
    dlg.btnOKClick();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // Only the name was changed; the customer link and the hide flag must come through the save as
    // they were, and no task may appear.
    QCOMPARE(f.value("select sProjectName from dbQmProjects where iCode = 3").toString(), QString("Renamed"));
    QCOMPARE(f.value("select iLinkToCustomerCode from dbQmProjects where iCode = 3").toInt(), 5);
    QCOMPARE(f.value("select bHide from dbQmProjects where iCode = 3").toInt(), 1);
    QCOMPARE(f.value("select count(*) from dbQmTasks").toInt(), 0);
}

// Customers stored while the project dialog is open (its "..." opens their dialog) show in its box
// at once; the chosen one stays chosen.
void tst_qmbEditProject::customersEditedMeanwhileShow()
{
    DialogFixture f;
    f.exec("insert into dbQmCustomers (iCode, sCustomerName) values (5, 'Acme')");
    TqmsEditProject dlg(f.context(), 1, 0, true);
    dlg.show();
    auto *customers = child<QComboBox>(&dlg, "cbCustomer");
    // Chosen by code and not by position, because the box's items carry the customer code as data.
    // The last check of this test relies on the same code.
    customers->setCurrentIndex(customers->findData(5));

    // The store works on the fixture's database and its changes object. Nothing here tells the
    // dialog to reload, so the box has to pick up both writes by itself.
    QmLookupStore store(f.db(), f.changes, TLookupTable::Customers, {"sCustomerName"});
    store.insert(6, {"Brix"});
    store.update(5, 5, {"Acme Ltd"});
    QStringList names;
    for (int i = 0; i < customers->count(); ++i)
        names << customers->itemText(i);
    QCOMPARE(names, (QStringList{"Acme Ltd", "Brix"}));
    QCOMPARE(customers->currentData().toLongLong(), 5);
}

// Both dialogs hold the number within 0 to 100, so 150 becomes 100. They differ when the box is
// cleared: the project's stays empty, while the task's turns to 0.
void tst_qmbEditProject::progressRange_data()
{
    QTest::addColumn<bool>("task");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("project above 100") << false << "150" << "100";
    QTest::newRow("project below 0") << false << "-5" << "0";
    QTest::newRow("project cleared stays empty") << false << "" << "";
    QTest::newRow("task above 100") << true << "150" << "100";
    QTest::newRow("task cleared becomes 0") << true << "" << "0";
    QTest::newRow("task letters become 0") << true << "ab" << "0";
}

void tst_qmbEditProject::progressRange()
{
    QFETCH(bool, task);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    DialogFixture f;
    // Declared after f and therefore destroyed before it, so the dialog is gone by the time its
    // database goes.
    std::unique_ptr<QDialog> dlg;
    if (task)
        dlg.reset(new TqmsEditTask(f.context(), 2, 1, 0, true, true, true, false));
    else
        dlg.reset(new TqmsEditProject(f.context(), 1, 0, true));
    auto *progress = child<QLineEdit>(dlg.get(), "edtProgress");
    // QLineEdit reports a change only when the text differs. Starting from 12 makes each row a
    // real change; clearing a box that was already empty would test nothing.
    progress->setText("12");
    progress->setText(typed);
    QCOMPARE(progress->text(), shown);
}

// Copies project 1 and pastes it over project 2 while the default locale is French. The labels on
// the clipboard must stay English and the number must be read back as 35.
void tst_qmbEditProject::projectCopyPasteRoundTripUnderFrenchLocale()
{
    // A default-built QLocale takes the default in force at that moment, so this has to stand
    // before setDefault() to be of use for restoring it.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    DialogFixture f;
    f.exec("insert into dbQmProjects (iCode, sProjectName, bHide, bPayable, bTrack, bPaidup, iProgress, "
           "sDescription) values (1, 'Père & fils', 0, 1, 1, 0, 35, 'Ligne 1\n\nLigne 3')");
    f.exec("insert into dbQmProjects (iCode, sProjectName, bHide, bPayable, bTrack, bPaidup, iProgress) "
           "values (2, 'Other', 0, 1, 1, 0, 5)");
    {
        // The inner block ends this dialog before the second one opens. Copying works without the
        // dialog being shown.
        TqmsEditProject from(f.context(), 1, 1, false);
        from.btnCopyClick();
    }
    // Lines end in CR LF, also inside the description, whose empty line is kept. Only the name's
    // label has no blank after its colon.
    QCOMPARE(QApplication::clipboard()->text(),
             QString::fromUtf8("Project Name:Père & fils\r\nProgress %: 35\r\nDescription: Ligne 1\r\n\r\nLigne 3\r\n"));
    TqmsEditProject to(f.context(), 1, 2, false);
    to.show();
    QVERIFY(child<QPushButton>(&to, "btnPaste")->isVisible());
    to.btnPasteClick();
    to.btnOKClick();
    // The CR LF pairs of the clipboard are single line feeds again in the table, so the
    // description equals the one that was copied.
    QSqlQuery q = sqlExec(f.db(), "select sProjectName, iProgress, sDescription from dbQmProjects where iCode = 2");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString::fromUtf8("Père & fils"));
    QCOMPARE(q.value(1).toInt(), 35);
    QCOMPARE(q.value(2).toString(), QString("Ligne 1\n\nLigne 3"));
    QLocale::setDefault(previous);
}

// Two checks with different strictness: the Paste button appears whatever the case of the label,
// but the label is cut off only when its case matches. The whole first line therefore becomes the
// name.
void tst_qmbEditProject::lowerCasePrefixShowsPasteButKeepsPrefix()
{
    DialogFixture f;
    QApplication::clipboard()->setText("project name:Beta\r\nProgress %: lots\r\nextra line\r\n");
    TqmsEditProject dlg(f.context(), 1, 0, true);
    dlg.show();
    QVERIFY(child<QPushButton>(&dlg, "btnPaste")->isVisible());
    dlg.btnPasteClick();
    QCOMPARE(child<QLineEdit>(&dlg, "edtName")->text(), QString("project name:Beta"));
    QCOMPARE(child<QLineEdit>(&dlg, "edtProgress")->text(), QString("0"));   // not a number: skipped
    // A line without a known label goes into the description, and the unusable progress line
    // leaves no trace there.
    QCOMPARE(child<QTextEdit>(&dlg, "memDesc")->toPlainText(), QString("extra line"));
}

void tst_qmbEditProject::readOnlyFile()
{
    DialogFixture f;
    // The row has to be written before reopenReadOnly(), since no insert works after it.
    f.exec("insert into dbQmProjects (iCode, sProjectName, bHide, bPayable, bTrack, bPaidup) values (1, 'P', 0, 0, 0, 0)");
    f.reopenReadOnly();
    TqmsEditProject project(f.context(), 1, 1, false);
    QVERIFY(child<QLineEdit>(&project, "edtName")->isReadOnly());
    QVERIFY(!child<QPushButton>(&project, "btnOK")->isEnabled());
    TqmsEditTask task(f.context(), 2, 1, 0, true, true, true, false);
    QVERIFY(!child<QPushButton>(&task, "btnOK")->isEnabled());
}

void tst_qmbEditProject::newTaskGetsNumberProjectAndFlags()
{
    DialogFixture f;
    f.exec("update dbQmserial1 set iAutoNumber = 12 where sTableName = 'Task'");
    // Project 4, then task 0 with true for a new task, then the flags for track only, payable and
    // paid up. False, false, true must come back as 0, 0, 1 in the row.
    TqmsEditTask dlg(f.context(), 2, 4, 0, true, false, false, true);
    dlg.show();
    QVERIFY(!child<QCheckBox>(&dlg, "cbHide")->isChecked());
    child<QLineEdit>(&dlg, "edtName")->setText("Testing");
    dlg.btnOKClick();
    QVERIFY(dlg.bOK);
    QSqlQuery q = sqlExec(f.db(), "select iCode, iLinkToProjectCode, bTrackOnly, bPayable, bPaidup, bHide, "
                                  "iProgress, iLinkToPriorityCode from dbQmTasks");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), qint64(12));
    QCOMPARE(q.value(1).toLongLong(), qint64(4));
    QCOMPARE(QList<int>({q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt(), q.value(5).toInt(),
                         q.value(6).toInt()}),
             QList<int>({0, 0, 1, 0, 0}));
    QCOMPARE(q.value(7).toInt(), 1);   // the first priority of the list, as the box shows
}

// A pasted priority is looked up by its exact name. Where nothing matches, as with low in small
// letters, the box keeps High, the entry a new task starts with.
void tst_qmbEditProject::taskPriorityPaste_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("priority");
    QTest::newRow("exact name") << "Priority: Low" << "Low";
    QTest::newRow("other letter case") << "Priority: low" << "High";
    QTest::newRow("unknown") << "Priority: Someday" << "High";
}

void tst_qmbEditProject::taskPriorityPaste()
{
    QFETCH(QString, line);
    QFETCH(QString, priority);
    DialogFixture f;
    // Filled before the dialog is built, as in the other paste tests.
    QApplication::clipboard()->setText("Task Name:T\r\n" + line + "\r\n");
    TqmsEditTask dlg(f.context(), 2, 1, 0, true, true, true, false);
    dlg.show();
    dlg.btnPasteClick();
    QCOMPARE(child<QComboBox>(&dlg, "edtPriority")->currentText(), priority);
}

// The priority travels by name: code 3 is copied as Low and found again as 3. Task 2 starts with
// priority 1 and progress 0, so neither expected value can be left over from its own row.
void tst_qmbEditProject::taskCopyPasteRoundTripUnderFrenchLocale()
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    DialogFixture f;
    f.exec("insert into dbQmTasks (iCode, iLinkToProjectCode, sTaskName, bHide, bTrackOnly, bPayable, bPaidup, "
           "iProgress, iLinkToPriorityCode, sDescription) values (1, 1, 'Révision', 0, 1, 1, 0, 70, 3, 'a\nb')");
    f.exec("insert into dbQmTasks (iCode, iLinkToProjectCode, sTaskName, bHide, bTrackOnly, bPayable, bPaidup, "
           "iProgress, iLinkToPriorityCode) values (2, 1, 'Other', 0, 1, 1, 0, 0, 1)");
    {
        TqmsEditTask from(f.context(), 2, 0, 1, false, false, false, false);
        from.btnCopyClick();
    }
    QCOMPARE(QApplication::clipboard()->text(),
             QString::fromUtf8("Task Name:Révision\r\nProgress %: 70\r\nPriority: Low\r\nDescription: a\r\nb\r\n"));
    TqmsEditTask to(f.context(), 2, 0, 2, false, false, false, false);
    to.show();
    QVERIFY(child<QPushButton>(&to, "btnPaste")->isVisible());
    to.btnPasteClick();
    to.btnOKClick();
    QSqlQuery q = sqlExec(f.db(), "select sTaskName, iProgress, iLinkToPriorityCode, sDescription "
                                  "from dbQmTasks where iCode = 2");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString::fromUtf8("Révision"));
    QCOMPARE(q.value(1).toInt(), 70);
    QCOMPARE(q.value(2).toInt(), 3);
    QCOMPARE(q.value(3).toString(), QString("a\nb"));
    QLocale::setDefault(previous);
}

void tst_qmbEditProject::editTaskIsTrueOnlyAfterOk()
{
    DialogFixture f;
    f.exec("insert into dbQmTasks (iCode, iLinkToProjectCode, sTaskName, bHide, bTrackOnly, bPayable, bPaidup) "
           "values (5, 1, 'T', 0, 0, 0, 0)");
    // EditTask() returns only when its dialog has closed, so the key has to be queued beforehand.
    // The timer fires inside the dialog's own event loop, when it is already the active modal
    // widget.
    QTimer::singleShot(0, [] {
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
    });
    QVERIFY(!EditTask(f.context(), 2, 0, 5, false, false, false, false));
    QTimer::singleShot(0, [] {
        QApplication::activeModalWidget()->findChild<QPushButton *>("btnOK")->click();
    });
    // The same task, closed with OK this time. True reports the OK and not a change, for nothing
    // was edited.
    QVERIFY(EditTask(f.context(), 2, 0, 5, false, false, false, false));
}

void tst_qmbEditProject::keysOnRelease()
{
    DialogFixture f;
    TqmsEditProject dlg(f.context(), 1, 0, true);
    dlg.show();
    // keyClick() sends the press and the release, so a dialog that acts on the release is served
    // too.
    QTest::keyClick(&dlg, Qt::Key_F1);
    QCOMPARE(f.services.topics, QStringList{"QuickStart"});
    // Enter in a box stores nothing: no button takes it.
    child<QLineEdit>(&dlg, "edtName")->setText("X");
    child<QLineEdit>(&dlg, "edtTask")->setText("Y");
    QTest::keyClick(child<QLineEdit>(&dlg, "edtName"), Qt::Key_Return);
    QVERIFY(dlg.isVisible());
    // Both names are filled in, so OK would have stored a project. Ctrl+W must close the dialog
    // without doing so, as the count of 0 shows.
    QTest::keyClick(&dlg, Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(f.value("select count(*) from dbQmProjects").toInt(), 0);
}

QTEST_MAIN(tst_qmbEditProject)
#include "tst_qmbEditProject.moc"
