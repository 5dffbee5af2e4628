/*
 * Exercises TqmsEditPeriodMove, the dialog that moves a recorded period to another task, against a
 * database filled with a small fixed set of rows. Each test opens the dialog on a task and period
 * 7, picks a task in the combo box or leaves it alone, and finishes by a direct call or by key
 * presses. The result is then read back with SQL, so what counts is the stored row and not just
 * the dialog's state. The tests share one fixture pointer, which is rebuilt around each test, so
 * no move carries over into the next.
 */
#include "tests/app/dialogs/DialogFixture.h"
#include "app/data/QmDatabase.h"
#include "app/dialogs/qmbEditPeriodMove.h"
#include "platform/widgets/KeyboardRules.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

// Qt Test runs the private slots as tests, apart from the reserved names: initTestCase runs once,
// init and cleanup run around each test, and keys_data supplies the rows for keys.
class tst_qmbEditPeriodMove : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { InstallKeyboardRules(); }
    void init();
    void cleanup() { f.reset(); }
    void movesToTaskOfAnotherProject();
    void sameTaskIsRefused();
    void sameNameOtherTaskMoves();
    void readOnlyFileRefuses();
    void totalsFollowTheMovedPeriod();
    void keys_data();
    void keys();
    void cancelReachedByKeysMovesNothing();
    void longNamesKeepTheSize();

private:
    // Dialogs are locals of the test functions, so they are gone before cleanup drops the fixture
    // whose context they were given.
    std::unique_ptr<DialogFixture> f;
};

void tst_qmbEditPeriodMove::init()
{
    f = std::make_unique<DialogFixture>();
    // Tasks 1 and 3 share the name Design but belong to different projects, and task 2 is hidden.
    // The tests on equal names and on hidden tasks depend on this.
    f->exec("insert into dbQmTasks (iCode, iLinkToProjectCode, sTaskName, bHide, bTrackOnly, bPayable, bPaidup) "
            "values (1, 10, 'Design', 0, 0, 0, 0), (2, 20, 'Build', 1, 0, 0, 0), (3, 20, 'Design', 0, 0, 0, 0)");
    f->exec("insert into dbQmProjects (iCode, sProjectName, bHide, bPayable, bPaidup, iCodeA) "
            "values (10, 'Alpha', 0, 0, 0, 0), (20, 'Beta', 0, 0, 0, 0)");
    // Times are in days: 44000.5 - 44000.25 = 0.25, the work time the totals are compared with.
    f->exec("insert into dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime, bTrack) "
            "values (7, 10, 1, 44000.25, 44000.5, 0)");
}

void tst_qmbEditPeriodMove::movesToTaskOfAnotherProject()
{
    TqmsEditPeriodMove dlg(f->context(), 10, 1, 7, "Design");
    QCOMPARE(child<QLineEdit>(&dlg, "edtName")->text(), QString("Design"));
    auto *box = child<QComboBox>(&dlg, "cbProject");
    QCOMPARE(box->count(), 3);   // hidden tasks are offered too
    QCOMPARE(box->currentData().toLongLong(), qint64(1));
    // Each task names its project: the two "Design" tasks are told apart.
    QCOMPARE(box->currentText(), QString("\\Alpha\\Design"));
    QCOMPARE(box->itemText(box->findData(3)), QString("\\Beta\\Design"));
    // Items carry the task code as their data, so findData(2) selects task 2 wherever it stands in
    // the list.
    box->setCurrentIndex(box->findData(2));
    dlg.btnOKClick();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // A move has to change both links of the period; with only the task changed, it would still
    // point to project 10.
    QCOMPARE(f->value("select iLinkToProjectCode from dbQmPeriods where iCode = 7").toInt(), 20);
    QCOMPARE(f->value("select iLinkToTaskCode from dbQmPeriods where iCode = 7").toInt(), 2);
    // The quarter of a day left task 1 and project 10 for task 2 and project 20.
    QCOMPARE(f->value("select dtWorkTime from dbQmTasks where iCode = 2").toDouble(), 0.25);
    QCOMPARE(f->value("select dtWorkTime from dbQmProjects where iCode = 20").toDouble(), 0.25);
    QCOMPARE(f->value("select dtWorkTime from dbQmTasks where iCode = 1").toDouble(), 0.0);
    QCOMPARE(f->value("select dtWorkTime from dbQmProjects where iCode = 10").toDouble(), 0.0);
}

void tst_qmbEditPeriodMove::sameTaskIsRefused()
{
    TqmsEditPeriodMove dlg(f->context(), 10, 1, 7, "Design");
    dlg.show();
    dlg.btnOKClick();
    // The refusal is one message box, recorded by the fixture with its text as the title, and the
    // dialog stays open for another choice.
    QCOMPARE(f->boxes.count(), 1);
    QCOMPARE(f->boxes.last().title, QString("Task is the same. Cannot change to new task"));
    QVERIFY(dlg.isVisible());
    QCOMPARE(f->value("select iLinkToTaskCode from dbQmPeriods where iCode = 7").toInt(), 1);
}

void tst_qmbEditPeriodMove::sameNameOtherTaskMoves()
{
    TqmsEditPeriodMove dlg(f->context(), 10, 1, 7, "Design");
    auto *box = child<QComboBox>(&dlg, "cbProject");
    // Task 3 has the same name as the current task 1. A check by name instead of code would refuse
    // this move.
    box->setCurrentIndex(box->findData(3));
    dlg.btnOKClick();
    QCOMPARE(f->boxes.count(), 0);
    QCOMPARE(f->value("select iLinkToTaskCode from dbQmPeriods where iCode = 7").toInt(), 3);
    QCOMPARE(f->value("select iLinkToProjectCode from dbQmPeriods where iCode = 7").toInt(), 20);
}

void tst_qmbEditPeriodMove::readOnlyFileRefuses()
{
    // Reopening comes first, so the context handed to the dialog is the one for the read-only
    // file.
    f->reopenReadOnly();
    TqmsEditPeriodMove dlg(f->context(), 10, 1, 7, "Design");
    QVERIFY(!child<QPushButton>(&dlg, "btnOK")->isEnabled());
}

void tst_qmbEditPeriodMove::totalsFollowTheMovedPeriod()
{
    QmDatabase data;
    data.setSettingsPath(f->dir.path() + "/qmz.ini");
    QCOMPARE(data.openDatabase(f->path), QmDatabase::OpenResult::Opened);
    // init inserts no dtWorkTime, so the 0.25 here is a computed total and not a seeded value.
    QCOMPARE(f->value("select dtWorkTime from dbQmTasks where iCode = 1").toDouble(), 0.25);
    TqmsEditPeriodMove dlg(RecordContextFor(data, nullptr), 10, 1, 7, "Design");
    auto *box = child<QComboBox>(&dlg, "cbProject");
    box->setCurrentIndex(box->findData(2));
    dlg.btnOKClick();
    QCOMPARE(f->value("select dtWorkTime from dbQmTasks where iCode = 1").toDouble(), 0.0);
    QCOMPARE(f->value("select dtWorkTime from dbQmTasks where iCode = 2").toDouble(), 0.25);
}

void tst_qmbEditPeriodMove::keys_data()
{
    // The dialog has no keys of its own: Enter presses the focused button and nothing else.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("taskAfter");
    QTest::addColumn<int>("result");   // -1: still open
    QTest::newRow("Esc cancels") << int(Qt::Key_Escape) << "cbProject" << 1 << int(QDialog::Rejected);
    // Both Enter keys go through the same three cases, which with Esc makes seven rows.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        const char *k = key == Qt::Key_Return ? "Return" : "keypad Enter";
        QTest::addRow("%s in the task box does nothing", k) << key << "cbProject" << 1 << -1;
        QTest::addRow("%s on OK moves", k) << key << "btnOK" << 3 << int(QDialog::Accepted);
        QTest::addRow("%s on Cancel moves nothing", k) << key << "btnCancel" << 1 << int(QDialog::Rejected);
    }
}

void tst_qmbEditPeriodMove::keys()
{
    QFETCH(int, key);
    QFETCH(QString, focus);
    QFETCH(int, taskAfter);
    QFETCH(int, result);
    TqmsEditPeriodMove dlg(f->context(), 10, 1, 7, "Design");
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    auto *box = child<QComboBox>(&dlg, "cbProject");
    // Task 3 is chosen before the key is sent, so a row expecting task 1 shows that the pending
    // choice was not saved.
    box->setCurrentIndex(box->findData(3));
    child<QWidget>(&dlg, qPrintable(focus))->setFocus();
    // The key goes to the window and not to a widget, so the focus set above decides who receives
    // it. Key_Enter needs the keypad modifier to pass for the keypad key.
    QTest::keyClick(dlg.windowHandle(), Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    // A row with -1 expects the dialog to be still open, so its result code is not compared.
    QCOMPARE(dlg.isVisible(), result < 0);
    if (result >= 0)
        QCOMPARE(dlg.result(), result);
    QCOMPARE(f->value("select iLinkToTaskCode from dbQmPeriods where iCode = 7").toInt(), taskAfter);
}

void tst_qmbEditPeriodMove::cancelReachedByKeysMovesNothing()
{
    // By keys alone from the dialog's first control: to the task box, the next task, on to Cancel.
    TqmsEditPeriodMove dlg(f->context(), 10, 1, 7, "Design");
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QWindow *window = dlg.windowHandle();
    auto *box = child<QComboBox>(&dlg, "cbProject");
    while (QApplication::focusWidget() != box)
        QTest::keyClick(window, Qt::Key_Tab);
    const int before = box->currentIndex();
    QTest::keyClick(window, Qt::Key_Down);
    // Without a changed selection, the unmoved period at the end would prove nothing about Cancel.
    QVERIFY(box->currentIndex() != before);
    // Two Tabs lead from the task box past one other control to Cancel; a changed tab order fails
    // the focus check below.
    QTest::keyClick(window, Qt::Key_Tab);
    QTest::keyClick(window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(&dlg, "btnCancel"));
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(f->value("select iLinkToTaskCode from dbQmPeriods where iCode = 7").toInt(), 1);
}

QTEST_MAIN(tst_qmbEditPeriodMove)
void tst_qmbEditPeriodMove::longNamesKeepTheSize()
{
    // Both names come to 200 characters: 7 + 193 for the task and 5 + 195 for the project.
    const QString name = "Design " + QString(193, QLatin1Char('d'));
    f->exec("update dbQmTasks set sTaskName = ? where iCode = 3", {name});
    f->exec("update dbQmProjects set sProjectName = ? where iCode = 20", {"Beta " + QString(195, QLatin1Char('b'))});
    TqmsEditPeriodMove dlg(f->context(), 20, 3, 7, name);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The size must stay fixed however long the names are, and cursor position 0 keeps the start
    // of the name in view instead of its end.
    QCOMPARE(dlg.size(), QSize(393, 132));
    QCOMPARE(child<QLineEdit>(&dlg, "edtName")->cursorPosition(), 0);
}

#include "tst_qmbEditPeriodMove.moc"
