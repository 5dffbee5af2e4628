/*
 * Drives both dialogs through their named controls and reads the tables back with SQL. makeDialog
 * picks one of them by a flag, so the data-driven tests put both through the same steps and choose
 * the table and column by that flag. Each test has its own DialogFixture, so deleting or renaming
 * the template's rows does no harm elsewhere. Expected questions are answered in advance through
 * f.boxes, while balloons and help topics are collected in f.services.
 */
#include "tests/app/dialogs/DialogFixture.h"
#include "tests/app/dialogs/TableDialogHelpers.h"
#include "app/dialogs/qmbCategory.h"
#include "app/dialogs/qmbPriority.h"
#include "platform/widgets/ColorEdit.h"

#include <QPushButton>
#include <QTableView>
#include <QToolButton>

// The category and priority dialogs: twins over their lookup tables.
class tst_qmbCategory : public QObject
{
    Q_OBJECT
private slots:
    void seededRowsWithColours();
    void categoryAndPriorityShareTheCounter();
    void nameRequired_data();
    void nameRequired();
    void cancel_data();
    void cancel();
    void deleteGuards_data();
    void deleteGuards();
    void emptyTable();
    void readOnlyFile();
};

namespace {

// Returns the base type the two dialogs share, which is enough for the tests that reach controls
// by name and rows through table().
std::unique_ptr<TqmsTableDialog> makeDialog(bool category, const TRecordContext &context)
{
    if (category)
        return std::make_unique<TqmsCategory>(context);
    return std::make_unique<TqmsPriority>(context);
}

} // namespace

void tst_qmbCategory::seededRowsWithColours()
{
    DialogFixture f;
    TqmsCategory dlg(f.context());
    dlg.show();
    auto *grid = child<QTableView>(&dlg, "dgGrid");
    // The four rows come with the template, so this count and the names below change if the
    // template does.
    QCOMPARE(grid->model()->rowCount(), 4);
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QString("Category Name"));
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QString("Color"));
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QString("Important and Urgent"));
    // 14146260 is red 212, green 218, blue 215.
    QCOMPARE(grid->model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(212, 218, 215));
    auto *color = child<ColorEdit>(&dlg, "dxDBColorEdit1");
    QCOMPARE(color->color(), QColor(212, 218, 215));

    // Making another row current loads it into the boxes. Index 2 is the row numbered 3, which the
    // query below reads back.
    grid->setCurrentIndex(grid->model()->index(2, 0));
    QCOMPARE(child<QLineEdit>(&dlg, "edtCategory")->text(), QString("Not Important and Urgent"));
    // Emits the box's signal directly, in place of picking a colour by hand.
    emit color->colorEdited(QColor(0x11, 0x22, 0x33));
    maybeScreenshot(&dlg, "category");
    child<QPushButton>(&dlg, "btnApply")->click();
    // The number keeps red in its lowest byte: red 0x11, green 0x22 and blue 0x33 become 0x332211,
    // the reverse of the usual RGB order.
    QCOMPARE(f.value("select iColor from dbQmCategory where iCode = 3").toLongLong(), qint64(0x332211));

    QCOMPARE(ColorFromColorRef(-2147483643), QColor());   // a system colour has no swatch
    // The way back: 212 + 218 * 256 + 215 * 65536 = 14146260.
    QCOMPARE(ColorRefFromColor(QColor(212, 218, 215)), qint64(14146260));
}

void tst_qmbCategory::categoryAndPriorityShareTheCounter()
{
    DialogFixture f;
    // Read before any insert, this is the number the next new row will get.
    const qint64 first = f.counter("Category");
    {
        TqmsCategory dlg(f.context());
        dlg.show();
        child<QPushButton>(&dlg, "btnInsert")->click();
        // The number is taken as soon as the row is started, before a name is typed.
        QCOMPARE(dlg.table()->code(), first);
        typeInto(child<QLineEdit>(&dlg, "edtCategory"), "errands");
        // Close stores the row, so no Apply is needed before it.
        child<QPushButton>(&dlg, "btnClose")->click();
    }
    {
        TqmsPriority dlg(f.context());
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QString("Priority"));
        QCOMPARE(child<QTableView>(&dlg, "dgGrid")->model()->headerData(0, Qt::Horizontal).toString(),
                 QString("Priority"));
        child<QPushButton>(&dlg, "btnInsert")->click();
        typeInto(child<QLineEdit>(&dlg, "edtCategory"), "someday");
        maybeScreenshot(&dlg, "priority");
        child<QPushButton>(&dlg, "btnClose")->click();
    }
    // Names are not capitalised here.
    QCOMPARE(f.value("select sColor from dbQmCategory where iCode = ?", {first}).toString(), QString("errands"));
    // The priority row got first + 1, so it drew from the "Category" counter right after the
    // category did. Numbers therefore do not run on without gaps within one table.
    QCOMPARE(f.value("select sPriorityName from dbQmPriorities where iCode = ?", {first + 1}).toString(),
             QString("someday"));
}

void tst_qmbCategory::nameRequired_data()
{
    QTest::addColumn<bool>("category");
    QTest::newRow("category") << true;
    QTest::newRow("priority") << false;
}

void tst_qmbCategory::nameRequired()
{
    QFETCH(bool, category);
    DialogFixture f;
    auto dlg = makeDialog(category, f.context());
    dlg->show();
    // Two blanks replace the name of the first row, which must count as no name at all.
    typeInto(child<QLineEdit>(dlg.get(), "edtCategory"), "  ");
    child<QPushButton>(dlg.get(), "btnApply")->click();
    // Both rows expect this wording: the priority dialog also speaks of a category name, and its
    // help topic below is "Category" too.
    QCOMPARE(f.services.balloons, QStringList{"Please enter a category name"});
    QCOMPARE(f.services.anchors, QStringList{"edtCategory"});
    QTest::keyClick(dlg.get(), Qt::Key_F1);
    QCOMPARE(f.services.topics, QStringList{"Category"});
    // Row 1 must still hold its template name, so the refused Apply wrote nothing.
    QCOMPARE(f.value(category ? "select sColor from dbQmCategory where iCode = 1"
                              : "select sPriorityName from dbQmPriorities where iCode = 1")
                 .toString(),
             category ? QString("Important and Urgent") : QString("High"));
}

void tst_qmbCategory::cancel_data()
{
    QTest::addColumn<bool>("category");
    QTest::addColumn<QString>("typed");   // empty: no change
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("open");
    QTest::newRow("no change closes at once") << true << "" << 0 << "High" << false;
    QTest::newRow("OK discards") << false << "urgent" << int(mrOk) << "High" << false;
    // The question is whether to cancel the changes, so answering Cancel means keeping them:
    // "urgent" is stored and the dialog closes. OK throws them away.
    QTest::newRow("Cancel stores and closes") << false << "urgent" << int(mrCancel) << "urgent" << false;
    // Here Cancel also tries to store, but a blank name is refused, so "High" stays and the dialog
    // remains open for a correction.
    QTest::newRow("Cancel with a blank name stays open") << false << " " << int(mrCancel) << "High" << true;
}

void tst_qmbCategory::cancel()
{
    QFETCH(bool, category);
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QString, stored);
    QFETCH(bool, open);
    DialogFixture f;
    auto dlg = makeDialog(category, f.context());
    dlg->show();
    if (!typed.isEmpty())
        typeInto(child<QLineEdit>(dlg.get(), "edtCategory"), typed);
    // An answer of 0 stands for "no question expected": nothing is queued and the count below must
    // be 0.
    if (answer)
        f.boxes.queueAnswer(answer);
    child<QPushButton>(dlg.get(), "btnCancel")->click();
    QCOMPARE(f.boxes.count(), answer ? 1 : 0);
    if (answer) {
        QCOMPARE(f.boxes.last().text, QString("Do you want to cancel current changes?"));
        QCOMPARE(f.boxes.last().footer, QString("Save Category"));
    }
    // The stored name is looked up for the priority rows; the category row is about closing
    // without a question.
    if (!category)
        QCOMPARE(f.value("select sPriorityName from dbQmPriorities where iCode = 1").toString(), stored);
    QCOMPARE(dlg->isVisible(), open);
}

void tst_qmbCategory::deleteGuards_data()
{
    QTest::addColumn<bool>("category");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("category in use, Cancel") << true << int(mrCancel) << false;
    QTest::newRow("category in use, OK") << true << int(mrOk) << true;
    QTest::newRow("priority in use, Cancel") << false << int(mrCancel) << false;
    QTest::newRow("priority in use, OK") << false << int(mrOk) << true;
}

void tst_qmbCategory::deleteGuards()
{
    QFETCH(bool, category);
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    DialogFixture f;
    // The task uses number 2 both as its priority and as its category, so row 2 is in use
    // whichever dialog is opened.
    f.exec("insert into dbQmTasks (iCode, iLinkToProjectCode, sTaskName, iLinkToPriorityCode, iCategory) "
           "values (1, 1, 'T', 2, 2)");
    // The period refers to a category alone, which gives the category dialog a second table to
    // clear.
    f.exec("insert into dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, iCategory) values (1, 1, 1, 2)");
    auto dlg = makeDialog(category, f.context());
    dlg->show();
    auto *grid = child<QTableView>(dlg.get(), "dgGrid");
    const int rows = grid->model()->rowCount();
    // An unused row goes without a question.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    child<QPushButton>(dlg.get(), "btnDelete")->click();
    QCOMPARE(f.boxes.count(), 0);
    // The row left the list at once, and the selection moved on to the next one without help.
    QCOMPARE(grid->model()->rowCount(), rows - 1);
    // The row numbered 2 is now the first.
    QCOMPARE(dlg->table()->code(), qint64(2));
    // Row 2 is in use, so this delete asks first. Cancel leaves the row and its links as they are.
    f.boxes.queueAnswer(answer);
    child<QPushButton>(dlg.get(), "btnDelete")->click();
    QCOMPARE(f.boxes.count(), 1);
    const QString table = category ? "dbQmCategory" : "dbQmPriorities";
    QCOMPARE(f.value("select count(*) from " + table + " where iCode = 2").toInt(), deleted ? 0 : 1);
    const QVariant taskLink = f.value(category ? "select iCategory from dbQmTasks" : "select iLinkToPriorityCode from dbQmTasks");
    // The link is emptied exactly when the row goes. A task must not keep pointing at number 2
    // once that row is gone.
    QCOMPARE(taskLink.isNull(), deleted);
    // Deleting a category must clear the periods as well as the tasks. Deleting a priority must
    // leave the task's category alone, even though it has the same number.
    if (category)
        QCOMPARE(f.value("select iCategory from dbQmPeriods").isNull(), deleted);
    else
        QCOMPARE(f.value("select iCategory from dbQmTasks").toInt(), 2);   // the category is not touched
}

void tst_qmbCategory::emptyTable()
{
    DialogFixture f;
    f.exec("delete from dbQmPriorities");
    TqmsPriority dlg(f.context());
    dlg.show();
    QVERIFY(child<QPushButton>(&dlg, "btnApply")->isHidden());
    // With no rows to show, the dialog starts on a new one by itself, and Apply is hidden while it
    // does.
    QCOMPARE(dlg.table()->state(), TRecordTable::dsInsert);
    // Deleting the new row only drops it; then there is nothing to delete.
    child<QPushButton>(&dlg, "btnDelete")->click();
    QCOMPARE(child<QTableView>(&dlg, "dgGrid")->model()->rowCount(), 0);
    child<QPushButton>(&dlg, "btnDelete")->click();
    // The first Delete dropped the unsaved row quietly; just the second one finds an empty list
    // and says so.
    QCOMPARE(f.services.balloons, QStringList{"Nothing to Delete"});
    // Typing into the empty list starts a new row with what was typed.
    typeInto(child<QLineEdit>(&dlg, "edtCategory"), "first");
    QCOMPARE(child<QLineEdit>(&dlg, "edtCategory")->text(), QString("first"));
    child<QPushButton>(&dlg, "btnClose")->click();
    QCOMPARE(f.value("select sPriorityName from dbQmPriorities").toString(), QString("first"));
    // One row, not two: the new row dropped earlier was not stored along the way.
    QCOMPARE(f.value("select count(*) from dbQmPriorities").toInt(), 1);
}

void tst_qmbCategory::readOnlyFile()
{
    DialogFixture f;
    // Must come before context(), which takes the connection and its read-only flag as they are at
    // the moment of the call.
    f.reopenReadOnly();
    TqmsCategory dlg(f.context());
    dlg.show();
    // Close is disabled along with the others because it stores too. Escape, tried below, remains
    // the way out.
    for (const char *name : {"btnApply", "btnClose", "btnInsert", "btnDelete"})
        QVERIFY2(!child<QPushButton>(&dlg, name)->isEnabled(), name);
    QVERIFY(child<QLineEdit>(&dlg, "edtCategory")->isReadOnly());
    QVERIFY(!child<ColorEdit>(&dlg, "dxDBColorEdit1")->isEnabled());
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
}

QTEST_MAIN(tst_qmbCategory)
#include "tst_qmbCategory.moc"
