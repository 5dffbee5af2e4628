/*
 * Drives the customer, category and priority dialogs with real mouse clicks and key presses and
 * compares the grid, the table state, the balloons, the stored rows and the record counter
 * afterwards. A table of dialog descriptions lets the same steps run against all three. Each test
 * prepares the database first, reads the counter or attaches its signal spy, and only then opens
 * the dialog. What a step did to the database is read back through the fixture, not from the
 * dialog.
 */
#include "tests/app/dialogs/DialogFixture.h"
#include "tests/app/dialogs/TableDialogHelpers.h"
#include "app/data/RecordNumbers.h"
#include "app/data/QmDataChanges.h"
#include "app/dialogs/qmbCategory.h"
#include "app/dialogs/qmbCustomerInfo.h"
#include "app/dialogs/qmbPriority.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

// Insert, Delete, Apply, Cancel and the grid in the orders a user clicks them, in the customer,
// category and priority dialogs: a new row is dropped whenever it is left untouched, its number
// goes back for the next new row, and the focus is where typing is expected.
class tst_tableDialogSequences : public QObject
{
    Q_OBJECT
private slots:
    void sequence_data();
    void sequence();
    void typingAfterInsert_data();
    void typingAfterInsert();
    void storedChangesAnnounced_data();
    void storedChangesAnnounced();
};

namespace {

// What the tests need to know about one dialog: its key in the data rows, the SQL table and name
// column behind it, and the texts and object names to look for.
struct Kind
{
    const char *name;
    const char *table;
    const char *nameField;
    // Object name of the line edit that holds the record's name and gets the focus after Insert.
    const char *editor;
    // The sTableName value of the row in dbQmserial1 from which new records take their number.
    const char *counter;
    const char *refusal;
};

// The category and priority dialogs use the same editor name, counter and refusal text; only the
// SQL table and the name column tell their rows apart.
const Kind kKinds[] = {
    {"customers", "dbQmCustomers", "sCustomerName", "edtCustomerName", "Customer", "Please enter a customer name"},
    {"category", "dbQmCategory", "sColor", "edtCategory", "Category", "Please enter a category name"},
    {"priority", "dbQmPriorities", "sPriorityName", "edtCategory", "Category", "Please enter a category name"},
};

// Returns a reference into the static table. An unknown name ends the program through qFatal, so
// no return is needed after the loop.
const Kind &kind(const QString &name)
{
    for (const Kind &k : kKinds)
        if (name == QLatin1String(k.name))
            return k;
    qFatal("no dialog %s", qPrintable(name));
}

// Every name other than the first two gives the priority dialog; the tests look the name up with
// kind() first, which stops on a name that is not in the table.
std::unique_ptr<TqmsTableDialog> makeDialog(const QString &name, const TRecordContext &context)
{
    if (name == QLatin1String("customers"))
        return std::make_unique<TqmsCustomerInfo>(context);
    if (name == QLatin1String("category"))
        return std::make_unique<TqmsCategory>(context);
    return std::make_unique<TqmsPriority>(context);
}

// Three stored rows in each table; the next number is 10.
void seed(DialogFixture &f, const Kind &k)
{
    // Table and column names cannot be bound as SQL parameters, so they are put into the text;
    // they come only from the constants in kKinds.
    f.exec(QStringLiteral("delete from %1").arg(k.table));
    f.exec(QStringLiteral("insert into %1 (iCode, %2) values (1, 'One'), (2, 'Two'), (3, 'Three')")
               .arg(k.table, k.nameField));
    f.exec("update dbQmserial1 set iAutoNumber = 10 where sTableName = ?", {QString::fromLatin1(k.counter)});
}

// A click as the user makes it: the button takes the focus first.
void press(QWidget *dlg, const char *button)
{
    QTest::mouseClick(child<QPushButton>(dlg, button), Qt::LeftButton);
}

// visualRect() answers in the coordinates of the viewport, so the click has to go there and not to
// the grid itself. Rows count from 0.
void clickRow(QTableView *grid, int row)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

void tst_tableDialogSequences::sequence_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("empty");          // the table starts without rows
    QTest::addColumn<QStringList>("steps");
    // A new row that is not yet stored counts here, though it is not in the database.
    QTest::addColumn<int>("rows");            // the grid's rows afterwards
    QTest::addColumn<int>("state");           // while the dialog is open
    QTest::addColumn<int>("current");         // the current row while open; -1 none
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("balloon");     // "refusal": the dialog's name balloon

    for (const Kind &k : kKinds) {
        const QString d = QLatin1String(k.name);
        // The second Insert drops the untouched first new row and adds another: three stored rows
        // and one new make 4, and the new one is current at index 3.
        QTest::addRow("%s: Insert, Insert", k.name)
            << d << false << QStringList{"insert", "insert"} << 4 << int(TRecordTable::dsInsert) << 3 << true
            << QString();
        // With the new row gone the dialog returns to the first stored row and edits it.
        QTest::addRow("%s: Insert, Delete", k.name)
            << d << false << QStringList{"insert", "delete"} << 3 << int(TRecordTable::dsEdit) << 0 << true
            << QString();
        // Cancel closes the dialog, so the state and the current row given here are not compared.
        QTest::addRow("%s: Insert, Cancel", k.name)
            << d << false << QStringList{"insert", "cancel"} << 3 << int(TRecordTable::dsBrowse) << -1 << false
            << QString();
        QTest::addRow("%s: Insert, other row", k.name)
            << d << false << QStringList{"insert", "row 1"} << 3 << int(TRecordTable::dsEdit) << 1 << true
            << QString();
        // The refusal keeps the new row and stays in insert mode, so the user can type the missing
        // name.
        QTest::addRow("%s: Insert, Apply with the name empty", k.name)
            << d << false << QStringList{"insert", "apply"} << 4 << int(TRecordTable::dsInsert) << 3 << true
            << QStringLiteral("refusal");
        QTest::addRow("%s: Insert, Delete, Insert, Delete", k.name)
            << d << false << QStringList{"insert", "delete", "insert", "delete"} << 3 << int(TRecordTable::dsEdit)
            << 0 << true << QString();
        // The balloon list is compared as a whole, so the two Deletes together must show this
        // message exactly once.
        QTest::addRow("%s: empty table, Delete, Delete", k.name)
            << d << true << QStringList{"delete", "delete"} << 0 << int(TRecordTable::dsBrowse) << -1 << true
            << QStringLiteral("Nothing to Delete");
        QTest::addRow("%s: empty table, Insert, Delete", k.name)
            << d << true << QStringList{"insert", "delete"} << 0 << int(TRecordTable::dsBrowse) << -1 << true
            << QString();
    }
}

void tst_tableDialogSequences::sequence()
{
    QFETCH(QString, dialog);
    QFETCH(bool, empty);
    QFETCH(QStringList, steps);
    QFETCH(int, rows);
    QFETCH(int, state);
    QFETCH(int, current);
    QFETCH(bool, open);
    QFETCH(QString, balloon);
    const Kind &k = kind(dialog);
    DialogFixture f;
    if (empty)
        f.exec(QStringLiteral("delete from %1").arg(k.table));
    else
        seed(f, k);
    // Read before the dialog opens, because Insert takes a number from this counter.
    const qint64 firstNumber = f.counter(k.counter);
    auto dlg = makeDialog(dialog, f.context());
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    auto *grid = child<QTableView>(dlg.get(), "dgGrid");
    for (const QString &step : std::as_const(steps)) {
        if (step == QLatin1String("insert"))
            press(dlg.get(), "btnInsert");
        else if (step == QLatin1String("delete"))
            press(dlg.get(), "btnDelete");
        else if (step == QLatin1String("apply"))
            press(dlg.get(), "btnApply");
        else if (step == QLatin1String("cancel"))
            press(dlg.get(), "btnCancel");
        else if (step.startsWith(QLatin1String("row ")))
            clickRow(grid, step.mid(4).toInt());
    }

    QCOMPARE(dlg->isVisible(), open);
    QCOMPARE(f.boxes.count(), 0);   // nothing here asks
    QCOMPARE(grid->model()->rowCount(), rows);
    if (open) {
        QCOMPARE(int(dlg->table()->state()), state);
        QCOMPARE(dlg->table()->current(), current);
    }
    // Without a current row there is no grid index to compare, as in the rows that end with an
    // empty table.
    if (open && current >= 0) {
        // The grid shows the row the editors hold.
        QCOMPARE(grid->currentIndex().row(), current);
        if (state == TRecordTable::dsEdit)
            QCOMPARE(child<QLineEdit>(dlg.get(), k.editor)->text(), grid->currentIndex().data().toString());
    }
    // The word "refusal" stands for the dialog's own message from kKinds; another text is expected
    // as it is, and no text means no balloon.
    const QStringList balloons = balloon.isEmpty()         ? QStringList()
                                 : balloon == "refusal"    ? QStringList{QString::fromLatin1(k.refusal)}
                                                           : QStringList{balloon};
    QCOMPARE(f.services.balloons, balloons);
    if (open && state == TRecordTable::dsInsert) {
        // A new row is typed into at once; it holds the number the dropped one gave back.
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(dlg.get(), k.editor));
        // After Insert twice the second new row must hold the first number again, 10 for a seeded
        // table; 11 would mean that the dropped row kept its number.
        QCOMPARE(dlg->table()->code(), firstNumber);
    }
    // Nothing was stored; closing drops any new row, and no number was used up.
    if (open) {
        // Cancel must close without a question even while an untouched new row is open.
        press(dlg.get(), "btnCancel");
        QVERIFY(!dlg->isVisible());
        QCOMPARE(f.boxes.count(), 0);
    }
    QCOMPARE(f.value(QStringLiteral("select count(*) from %1").arg(k.table)).toInt(), empty ? 0 : 3);
    // The dialog is destroyed before the counter is tested, so a number it still held would show
    // as a gap.
    dlg.reset();
    // Asks for a number the way a new record does. Getting firstNumber proves that every number
    // taken during the steps was given back.
    QCOMPARE(NextRecordNumber(f.db(), QString::fromLatin1(k.counter), QString()), firstNumber);
}

void tst_tableDialogSequences::typingAfterInsert_data()
{
    QTest::addColumn<QString>("dialog");
    for (const Kind &k : kKinds)
        QTest::newRow(k.name) << QString::fromLatin1(k.name);
}

void tst_tableDialogSequences::typingAfterInsert()
{
    // Typed right after clicking Insert: the blank goes into the name, not to the button.
    QFETCH(QString, dialog);
    const Kind &k = kind(dialog);
    DialogFixture f;
    seed(f, k);
    // The number the new row will take, 10 after seeding; the stored record is looked up by it at
    // the end.
    const qint64 number = f.counter(k.counter);
    auto dlg = makeDialog(dialog, f.context());
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    press(dlg.get(), "btnInsert");
    // The keys go to whatever widget has the focus. A button in focus would take the blank as a
    // press.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("new one"));
    // Close stores the typed row, where Cancel would drop it: three seeded rows become four.
    press(dlg.get(), "btnClose");
    QVERIFY(!dlg->isVisible());
    QCOMPARE(f.value(QStringLiteral("select count(*) from %1").arg(k.table)).toInt(), 4);
    // Customer names are capitalised as typed; the others are kept as they are.
    QCOMPARE(f.value(QStringLiteral("select %1 from %2 where iCode = ?").arg(k.nameField, k.table), {number})
                 .toString()
                 .toLower(),
             QStringLiteral("new one"));
}

void tst_tableDialogSequences::storedChangesAnnounced_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("announced");   // the table lookupChanged names; empty: no signal

    // The name announced for a dialog differs from its key in the data rows, so the pairs are
    // listed here.
    const std::pair<const char *, const char *> tables[] = {
        {"customers", "Customers"}, {"category", "Category"}, {"priority", "Priority"}};
    for (const auto &[dialog, table] : tables) {
        const QString d = QLatin1String(dialog);
        QTest::addRow("%s: Insert, type, Apply", dialog)
            << d << QStringList{"insert", "type", "apply"} << QString::fromLatin1(table);
        QTest::addRow("%s: type, Apply", dialog) << d << QStringList{"type", "apply"} << QString::fromLatin1(table);
        // Delete removes a stored row, so it is announced at once, without Apply.
        QTest::addRow("%s: Delete", dialog) << d << QStringList{"delete"} << QString::fromLatin1(table);
        // A new row dropped is no write (its number goes back), nor is an unchanged row, except a
        // customer's: Apply stores a blank city in place of none.
        QTest::addRow("%s: Insert, Cancel", dialog) << d << QStringList{"insert", "cancel"} << QString();
        QTest::addRow("%s: Apply unchanged", dialog)
            << d << QStringList{"apply"} << (d == "customers" ? QString::fromLatin1(table) : QString());
    }
}

void tst_tableDialogSequences::storedChangesAnnounced()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, steps);
    QFETCH(QString, announced);
    const Kind &k = kind(dialog);
    DialogFixture f;
    seed(f, k);
    // Attached before the dialog is built, so a signal sent while it opens would be counted too
    // and fail the test.
    QSignalSpy spy(&f.changes, &QmDataChanges::lookupChanged);
    auto dlg = makeDialog(dialog, f.context());
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    for (const QString &step : std::as_const(steps)) {
        // Typing is the one step that is not a button; any step not named here presses Cancel.
        if (step == QLatin1String("type"))
            typeInto(child<QLineEdit>(dlg.get(), k.editor), QStringLiteral("Renamed"));
        else
            press(dlg.get(), step == QLatin1String("insert")   ? "btnInsert"
                             : step == QLatin1String("delete") ? "btnDelete"
                             : step == QLatin1String("apply")  ? "btnApply"
                                                               : "btnCancel");
    }
    QCOMPARE(f.boxes.count(), 0);
    // One stored change gives one signal, even when the steps insert, type and apply.
    QCOMPARE(spy.size(), announced.isEmpty() ? 0 : 1);
    if (!announced.isEmpty())
        QCOMPARE(spy.at(0).at(0).toString(), announced);
}

QTEST_MAIN(tst_tableDialogSequences)
#include "tst_tableDialogSequences.moc"
