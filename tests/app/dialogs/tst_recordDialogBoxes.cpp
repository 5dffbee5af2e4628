/*
 * Runs the same keyboard checks over the record dialogs, which open() builds by name on the rows
 * that init() has put into a new fixture. The multi-line boxes are tested for pasting, for their
 * size limit and for Tab; the storing buttons are tested for Enter. The clipboard belongs to the
 * whole program, so a test sets it before it opens a dialog and cleanup() empties it. Each test
 * owns its dialog as a local, which therefore ends before cleanup() frees the fixture it works on.
 */
#include "tests/app/dialogs/DialogFixture.h"
#include "tests/app/dialogs/TableDialogHelpers.h"
#include "app/dialogs/qmbCategory.h"
#include "app/dialogs/qmbCompanyInfo.h"
#include "app/dialogs/qmbCustomerInfo.h"
#include "app/dialogs/qmbEditPeriod.h"
#include "app/dialogs/qmbEditPeriodMove.h"
#include "app/dialogs/qmbEditProject.h"
#include "app/dialogs/qmbEditTask.h"
#include "app/dialogs/qmbPriority.h"
#include "platform/widgets/KeyboardRules.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolTip>
#include "platform/widgets/MemoEdit.h"
#include <memory>

// The keyboard in the record dialogs: pasting into and leaving the multi-line boxes, and Enter on
// a focused button.
class tst_recordDialogBoxes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { InstallKeyboardRules(); }   // as the program does at start
    void init();
    void cleanup();
    void pasteIntoDescription_data();
    void pasteIntoDescription();
    void hugePasteIsCutAndTold_data();
    void hugePasteIsCutAndTold();
    void pasteCutKeepsSurrogatePairs_data();
    void pasteCutKeepsSurrogatePairs();
    void tabLeavesDescriptionForwards_data();
    void tabLeavesDescriptionForwards();
    void enterOnFocusedButtonStores_data();
    void enterOnFocusedButtonStores();
    void enterInAnEditorStoresNothing();

private:
    // Qt calls init() and cleanup() around each data row, not just each function, so a row finds a
    // new fixture and nothing the row before has stored.
    std::unique_ptr<DialogFixture> f;
    std::unique_ptr<TqmsRecordDialog> open(const QString &dialog);
};

void tst_recordDialogBoxes::init()
{
    f = std::make_unique<DialogFixture>();
    // The codes set here are used again further down: open() passes project 10, task 1 and period
    // 7, and the queries for new rows leave out 10 and 20 or 1 and 3.
    f->exec("insert into dbQmProjects (iCode, sProjectName, bHide, bPayable, bPaidup, iCodeA) "
            "values (10, 'Alpha', 0, 0, 0, 0), (20, 'Beta', 0, 0, 0, 0)");
    // Two tasks of the same name under different projects, so that period 7 can be moved from task
    // 1 to task 3.
    f->exec("insert into dbQmTasks (iCode, iLinkToProjectCode, sTaskName, bHide, bTrackOnly, bPayable, bPaidup) "
            "values (1, 10, 'Design', 0, 0, 0, 0), (3, 20, 'Design', 0, 0, 0, 0)");
    f->exec("insert into dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime, bTrack) "
            "values (7, 10, 1, 44000.25, 44000.5, 0)");
    f->exec("insert into dbQmCustomers (iCode, sCustomerName, sCity) values (1, 'Alpha Ltd', 'Leeds')");
    f->exec("insert into dbQmCompany (iCode, sCompanyName, sAddress1, sCity, sState, sZIP) "
            "values (7, 'Old Name', 'Street 1', 'Town', 'ST', '111')");
}

void tst_recordDialogBoxes::cleanup()
{
    QApplication::clipboard()->clear();
    f.reset();
}

// Each record dialog as the program opens it to add or edit.
std::unique_ptr<TqmsRecordDialog> tst_recordDialogBoxes::open(const QString &dialog)
{
    const TRecordContext c = f->context();
    std::unique_ptr<TqmsRecordDialog> dlg;
    if (dialog == "project")
        dlg = std::make_unique<TqmsEditProject>(c, 1, 0, true);
    else if (dialog == "task")
        dlg = std::make_unique<TqmsEditTask>(c, 1, 10, 0, true, false, false, false);
    else if (dialog == "period")
        dlg = std::make_unique<TqmsEditPeriod>(c, Currency(), 10, 1, 7, false, false, false);
    else if (dialog == "move")
        dlg = std::make_unique<TqmsEditPeriodMove>(c, 10, 1, 7, "Design");
    else if (dialog == "company")
        dlg = std::make_unique<TqmsCompanyInfo>(c);
    else if (dialog == "customers")
        dlg = std::make_unique<TqmsCustomerInfo>(c);
    else if (dialog == "category")
        dlg = std::make_unique<TqmsCategory>(c);
    else if (dialog == "priority")
        dlg = std::make_unique<TqmsPriority>(c);
    // A misspelt name in a data row ends the program with a message here; otherwise the next line
    // would use a null pointer.
    if (!dlg)
        qFatal("no dialog %s", qPrintable(dialog));
    dlg->show();
    // Focus goes only to widgets of the active window, and the tests compare
    // QApplication::focusWidget().
    dlg->activateWindow();
    return dlg;
}

namespace {

// Finds the multi-line box and brings it into view, since a box on a hidden tab page cannot take
// the focus. A dialog without tabs passes through the loop unchanged.
QTextEdit *description(QWidget *dlg)
{
    auto *memo = child<QTextEdit>(dlg, "memDesc");
    // The customers' comment sits on a page of its own.
    for (QTabWidget *tabs : dlg->findChildren<QTabWidget *>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(memo))
                tabs->setCurrentIndex(i);
    return memo;
}

// The dialogs that have a memDesc box. A name added here must also be known to open().
const char *const kMemoDialogs[] = {"project", "task", "period", "customers"};

} // namespace

void tst_recordDialogBoxes::pasteIntoDescription_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("pasted");
    for (const char *dialog : kMemoDialogs) {
        // An empty clipboard is data without a single format, as the X clipboard is with no owner.
        QTest::addRow("%s, empty clipboard", dialog) << QString(dialog) << "empty" << "";
        QTest::addRow("%s, text", dialog) << QString(dialog) << "text" << "two\nlines";
        QTest::addRow("%s, image", dialog) << QString(dialog) << "image" << "";
    }
}

void tst_recordDialogBoxes::pasteIntoDescription()
{
    QFETCH(QString, dialog);
    QFETCH(QString, clipboard);
    QFETCH(QString, pasted);
    // For "empty" neither branch below applies and the object stays without a format. The
    // clipboard takes ownership in setMimeData(), so it is not deleted here.
    auto *data = new QMimeData;
    if (clipboard == "text")
        data->setText("two\nlines");
    else if (clipboard == "image")
        data->setImageData(QImage(4, 4, QImage::Format_RGB32));
    QApplication::clipboard()->setMimeData(data);
    auto dlg = open(dialog);
    QTextEdit *memo = description(dlg.get());
    memo->setPlainText("kept ");
    memo->setFocus();
    // setPlainText() leaves the cursor at the start. Without this move the pasted text would stand
    // before "kept " and not after it.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    // For an image or an empty clipboard the pasted part is empty, so the box must still hold
    // exactly "kept ".
    QCOMPARE(memo->toPlainText(), "kept " + pasted);
    QVERIFY(dlg->isVisible());
}

void tst_recordDialogBoxes::hugePasteIsCutAndTold_data()
{
    QTest::addColumn<QString>("dialog");
    for (const char *dialog : kMemoDialogs)
        QTest::addRow("%s", dialog) << QString(dialog);
}

// Five megabytes on one line: the box takes what it holds, says what it left out, and a full box
// takes no typed character.
void tst_recordDialogBoxes::hugePasteIsCutAndTold()
{
    QFETCH(QString, dialog);
    // 5 * 1024 * 1024 makes the 5242880 characters named in the message below.
    const QString line = QString(5 * 1024 * 1024, QLatin1Char('x'));
    auto *data = new QMimeData;
    data->setText(line);
    QApplication::clipboard()->setMimeData(data);
    auto dlg = open(dialog);
    QTextEdit *memo = description(dlg.get());
    memo->setPlainText("kept ");
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    const QString held = memo->toPlainText();
    // The 5 characters of "kept " count towards the limit, which leaves 65535 - 5 = 65530 for the
    // paste.
    QCOMPARE(held.size(), 65535);
    QVERIFY(held.startsWith("kept xxx"));
    QCOMPARE(QToolTip::text(), QStringLiteral("This box holds at most 65535 characters: only 65530 of the 5242880 "
                                              "pasted characters were taken."));
    // The box is full and nothing is selected, so this key must change nothing.
    QTest::keyClick(memo, Qt::Key_Y);
    QCOMPARE(memo->toPlainText().size(), 65535);
    // Replacing a selection makes room again.
    memo->moveCursor(QTextCursor::Start);
    // Selects the k alone. Typing y takes one character out and puts one in, so the size stays at
    // the limit and the key is accepted.
    memo->moveCursor(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    QTest::keyClick(memo, Qt::Key_Y);
    QVERIFY(memo->toPlainText().startsWith("yept "));
    // The message is the same in each row and QToolTip is shared by the program, so a tip left
    // standing could satisfy the next row's check.
    QToolTip::hideText();
}

void tst_recordDialogBoxes::pasteCutKeepsSurrogatePairs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("kept");
    // A character beyond U+FFFF, which QString holds as two units. Room is counted in units: "ab"
    // and the clef need 4, and cutting at 3 would leave half a pair, so only "ab" is kept. "a" and
    // the clef need exactly 3 and fit.
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    QTest::newRow("fits") << "abc" << 3 << "abc";
    QTest::newRow("cut") << "abcd" << 3 << "abc";
    QTest::newRow("pair at the cut") << "ab" + clef << 3 << "ab";
    QTest::newRow("pair before the cut") << "a" + clef + "b" << 3 << "a" + clef;
    QTest::newRow("no room") << "abc" << 0 << "";
}

void tst_recordDialogBoxes::pasteCutKeepsSurrogatePairs()
{
    QFETCH(QString, text);
    QFETCH(int, room);
    QFETCH(QString, kept);
    // Called directly, because the cutting rule needs neither a dialog nor a clipboard.
    QCOMPARE(MemoKeys::FittedPaste(text, room), kept);
}

// A QTextEdit by default writes a tab character on Tab. These boxes must pass the focus on
// instead, with Ctrl held as well as without.
void tst_recordDialogBoxes::tabLeavesDescriptionForwards_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("modifiers");
    for (const char *dialog : kMemoDialogs) {
        QTest::addRow("%s, Tab", dialog) << QString(dialog) << int(Qt::NoModifier);
        QTest::addRow("%s, Ctrl+Tab", dialog) << QString(dialog) << int(Qt::ControlModifier);
    }
}

void tst_recordDialogBoxes::tabLeavesDescriptionForwards()
{
    QFETCH(QString, dialog);
    QFETCH(int, modifiers);
    auto dlg = open(dialog);
    QTextEdit *memo = description(dlg.get());
    memo->setPlainText("text");
    // Where Shift+Tab goes: forwards is anywhere else.
    memo->setFocus();
    // The focus may arrive only after some events have run, so the check is repeated until it
    // holds or times out.
    QTRY_COMPARE(QApplication::focusWidget(), memo);
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
    QTest::keyClick(memo, Qt::Key_Backtab, Qt::ShiftModifier);
    QWidget *backwards = QApplication::focusWidget();
    QVERIFY(backwards != memo);
    memo->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), memo);
    QTest::keyClick(memo, Qt::Key_Tab, Qt::KeyboardModifiers(modifiers));
    // Unchanged text shows that no tab character was written before the focus moved on.
    QCOMPARE(memo->toPlainText(), QString("text"));
    QWidget *reached = QApplication::focusWidget();
    QVERIFY2(reached != memo, "the focus stayed in the box");
    QVERIFY2(reached != backwards, "the focus went backwards");
}

void tst_recordDialogBoxes::enterOnFocusedButtonStores_data()
{
    // Per dialog: the boxes typed into ("box=text", blank separated), the button that stores, and
    // what is stored then.
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("stored");
    struct Row
    {
        // Plain pointers are enough, as the rows point to string literals, which last as long as
        // the program.
        const char *dialog, *typed, *button, *query, *stored;
    };
    // The entries in typed are split at blanks, so a value cannot contain one. Names of projects,
    // tasks, companies and customers come back with a capital, such as gamma as Gamma, while
    // category and priority keep soon as typed. Where a row is added, the query leaves out the
    // codes from init() and so needs no knowledge of the new number.
    const Row rows[] = {
        {"project", "edtName=gamma edtTask=plan", "btnOK", "select sProjectName from dbQmProjects where iCode not in (10, 20)", "Gamma"},
        {"task", "edtName=review", "btnOK", "select sTaskName from dbQmTasks where iCode not in (1, 3)", "Review"},
        {"period", "edtBilling=40", "btnOK", "select fBilling from dbQmPeriods where iCode = 7", "40"},
        {"move", "", "btnOK", "select iLinkToTaskCode from dbQmPeriods where iCode = 7", "3"},
        {"company", "edtCompanyName=new", "btnApply", "select sCompanyName from dbQmCompany", "New"},
        {"customers", "edtCustomerName=acme", "btnApply", "select sCustomerName from dbQmCustomers where iCode = 1",
         "Acme"},
        {"category", "edtCategory=soon", "btnApply", "select sColor from dbQmCategory where iCode = 1", "soon"},
        {"priority", "edtCategory=soon", "btnApply", "select sPriorityName from dbQmPriorities where iCode = 1",
         "soon"},
    };
    for (const Row &r : rows)
        for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)})
            QTest::addRow("%s, %s", r.dialog, key == Qt::Key_Return ? "Return" : "keypad Enter")
                << QString(r.dialog) << key << QString(r.typed) << QString(r.button)
                << QString(r.query) << QString(r.stored);
}

void tst_recordDialogBoxes::enterOnFocusedButtonStores()
{
    QFETCH(QString, dialog);
    QFETCH(int, key);
    QFETCH(QString, typed);
    QFETCH(QString, button);
    QFETCH(QString, query);
    QFETCH(QString, stored);
    auto dlg = open(dialog);
    // Nothing is typed in this dialog; the target is picked from a list. The items of cbProject
    // carry task codes here, and 3 is the task under project 20.
    if (dialog == "move") {
        auto *to = child<QComboBox>(dlg.get(), "cbProject");
        to->setCurrentIndex(to->findData(3));
    }
    // Skipping empty parts lets the empty entry of "move" pass without a round. In edtName=review
    // the part before the sign names the box and the rest is typed into it.
    for (const QString &entry : typed.split(' ', Qt::SkipEmptyParts))
        typeInto(child<QLineEdit>(dlg.get(), qPrintable(entry.section('=', 0, 0))), entry.section('=', 1));
    auto *store = child<QPushButton>(dlg.get(), qPrintable(button));
    store->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), store);
    // A real keypad Enter comes with the keypad modifier, so the simulated one carries it too.
    const Qt::KeyboardModifiers keypad = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyClick(store, Qt::Key(key), keypad);
    QCOMPARE(f->value(query).toString(), stored);
    // A message box would mean that the save had met an error or a question.
    QCOMPARE(f->boxes.count(), 0);
}

void tst_recordDialogBoxes::enterInAnEditorStoresNothing()
{
    // No button is a default: Enter in a box neither stores nor closes.
    auto dlg = open("project");
    auto *name = child<QLineEdit>(dlg.get(), "edtName");
    typeInto(name, "gamma");
    QTest::keyClick(name, Qt::Key_Return);
    QVERIFY(dlg->isVisible());
    // Still the two projects from init(), Alpha and Beta.
    QCOMPARE(f->value("select count(*) from dbQmProjects").toInt(), 2);
}

QTEST_MAIN(tst_recordDialogBoxes)
#include "tst_recordDialogBoxes.moc"
