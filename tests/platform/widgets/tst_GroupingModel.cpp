/*
 * Checks GroupingModel, which shows a flat source table as a two-level tree of group rows and
 * their source rows, and GroupingTreeView on top of it. The tests build a small table with
 * makeTable, set the source and the group column, then change the source and read the groups back
 * through the model's own indexes. Groups are ordered by key, and rows inside a group keep their
 * source order. Source indexes and grouped indexes are not interchangeable, so the tests cross
 * over with mapFromSource and mapToSource.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include "platform/widgets/GroupingModel.h"

// A flat table of (key, name) rows made by code.
static QStandardItemModel *makeTable(const QList<QPair<int, QString>> &rows, QObject *parent)
{
    // The parent owns the table; the tests pass the grouping model, so the two are destroyed
    // together.
    auto *m = new QStandardItemModel(0, 2, parent);
    for (const auto &r : rows) {
        auto *key = new QStandardItem;
        // Stored as an int, while the text constructor of QStandardItem would make the key a
        // string.
        key->setData(r.first, Qt::EditRole);
        m->appendRow({key, new QStandardItem(r.second)});
    }
    return m;
}

// The groups as "key:name name ...", in order.
static QStringList layout(const GroupingModel &g)
{
    // Reads only through index, rowCount and groupKey, so it sees the tree as a view would; keys
    // 1, 3, 1 with names a, b, c give "1:a c" and "3:b".
    QStringList groups;
    for (int i = 0; i < g.rowCount(); ++i) {
        QStringList names;
        for (int r = 0; r < g.rowCount(g.index(i, 0)); ++r)
            names << g.index(r, 1, g.index(i, 0)).data().toString();
        groups << g.groupKey(i).toString() + ":" + names.join(' ');
    }
    return groups;
}

class tst_GroupingModel : public QObject
{
    Q_OBJECT
private slots:
    void groupsSortedWithCounts_data();
    void groupsSortedWithCounts();
    void mappingRoundTrip();
    void followsSourceChanges();
    void groupRowTextAndRoles();
    void viewSelectsSourceRowInsideFoldedGroup();
    void singleRowChangesTouchOnlyTheirGroup_data();
    void singleRowChangesTouchOnlyTheirGroup();
};

void tst_GroupingModel::groupsSortedWithCounts_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QList<int>>("groupKeys");
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("empty") << QList<int>{} << QList<int>{} << QList<int>{};
    QTest::newRow("one") << QList<int>{5} << QList<int>{5} << QList<int>{1};
    // Source rows 1 and 4 have key 1, row 3 has key 2, and rows 0, 2 and 5 have key 3, hence the
    // sizes 2, 1 and 3.
    QTest::newRow("unsorted keys") << QList<int>{3, 1, 3, 2, 1, 3} << QList<int>{1, 2, 3}
                                   << QList<int>{2, 1, 3};
    QTest::newRow("all same") << QList<int>{7, 7, 7} << QList<int>{7} << QList<int>{3};
}

void tst_GroupingModel::groupsSortedWithCounts()
{
    QFETCH(QList<int>, keys);
    QFETCH(QList<int>, groupKeys);
    QFETCH(QList<int>, sizes);
    QList<QPair<int, QString>> rows;
    // Each row is named after its source row number, so the name read back through the group tells
    // where the row came from.
    for (int i = 0; i < keys.size(); ++i)
        rows.append({keys[i], QString::number(i)});
    GroupingModel g;
    g.setSourceModel(makeTable(rows, &g));
    g.setGroupColumn(0);
    QCOMPARE(g.rowCount(), groupKeys.size());
    for (int i = 0; i < groupKeys.size(); ++i) {
        QCOMPARE(g.groupKey(i).toInt(), groupKeys[i]);
        QCOMPARE(g.rowCount(g.index(i, 0)), sizes[i]);
        QCOMPARE(g.index(i, 0).data(GroupingModel::GroupCountRole).toInt(), sizes[i]);
        // Rows inside a group keep their source order.
        int last = -1;
        for (int r = 0; r < sizes[i]; ++r) {
            const int name = g.index(r, 1, g.index(i, 0)).data().toString().toInt();
            QVERIFY(name > last);
            // The name is the source row number, so it looks up the key that the row started with.
            QCOMPARE(keys[name], groupKeys[i]);
            last = name;
        }
    }
}

void tst_GroupingModel::mappingRoundTrip()
{
    GroupingModel g;
    auto *src = makeTable({{2, "a"}, {1, "b"}, {2, "c"}, {1, "d"}}, &g);
    g.setSourceModel(src);
    g.setGroupColumn(0);
    for (int r = 0; r < src->rowCount(); ++r) {
        // The column survives the mapping; only the row and the parent change.
        const QModelIndex p = g.mapFromSource(src->index(r, 1));
        QVERIFY(p.isValid());
        QVERIFY(!g.isGroupRow(p));
        QCOMPARE(g.mapToSource(p), src->index(r, 1));
        QCOMPARE(p.data().toString(), src->index(r, 1).data().toString());
        QVERIFY(g.isGroupRow(p.parent()));
    }
    // A group row stands for several source rows, so it maps to none.
    QVERIFY(!g.mapToSource(g.index(0, 0)).isValid());
}

void tst_GroupingModel::followsSourceChanges()
{
    GroupingModel g;
    auto *src = makeTable({{1, "a"}, {2, "b"}}, &g);
    g.setSourceModel(src);
    g.setGroupColumn(0);
    QCOMPARE(g.rowCount(), 2);

    // A changed key moves the row to its new group.
    src->item(1, 0)->setData(1, Qt::EditRole);
    // Group 2 lost its only row and must disappear instead of staying empty.
    QCOMPARE(g.rowCount(), 1);
    QCOMPARE(g.groupSize(0), 2);

    // A changed plain cell is reported at its grouped place.
    QSignalSpy spy(&g, &QAbstractItemModel::dataChanged);
    src->item(0, 1)->setText("z");
    // One edit gives one signal; a rebuild or a report for the whole group would fail here.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<QModelIndex>(), g.mapFromSource(src->index(0, 1)));

    // The row arrives with an empty key and gets 9 only in the next step, so it has to move out of
    // the group it first landed in.
    src->appendRow({new QStandardItem, new QStandardItem("c")});
    src->item(2, 0)->setData(9, Qt::EditRole);
    QCOMPARE(g.rowCount(), 2);
    // Removes both rows of group 1 in one step, which leaves only the row with key 9.
    src->removeRows(0, 2);
    QCOMPARE(g.rowCount(), 1);
    QCOMPARE(g.groupKey(0).toInt(), 9);
    src->clear();
    // Clearing resets the source instead of removing rows one by one, and the groups must follow
    // that too.
    QCOMPARE(g.rowCount(), 0);
}

void tst_GroupingModel::groupRowTextAndRoles()
{
    GroupingModel g;
    auto *src = makeTable({{4, "a"}, {4, "b"}, {4, "c"}}, &g);
    // The date under UserRole is the key, while the column still displays something else; grouping
    // by the displayed text would give two groups.
    for (int r = 0; r < 3; ++r)
        src->item(r, 0)->setData(QDate(2026, 4, 1), Qt::UserRole);
    src->item(0, 0)->setText("04/01/2026");
    g.setSourceModel(src);
    g.setGroupColumn(0);
    g.setGroupKeyRole(Qt::UserRole);
    g.setGroupCaption("Date");
    const QModelIndex group = g.index(0, 0);
    QVERIFY(group.data(GroupingModel::GroupRowRole).toBool());
    QVERIFY(!g.index(0, 0, group).data(GroupingModel::GroupRowRole).toBool());
    // Made of the caption, the text displayed by the group's first row and the row count. The
    // other two rows display 4, so the date text can only come from the first.
    QCOMPARE(group.data().toString(), QStringLiteral("Date: 04/01/2026 (3)"));
    // Only the first column of a group row carries text, which suits a view that spans it over the
    // full width.
    QVERIFY(!g.index(0, 1).data().isValid());
    // One past the last valid position: the group has rows 0 to 2, and below it there is no second
    // group.
    QVERIFY(!g.index(3, 0, group).isValid());
    QVERIFY(!g.index(1, 0).isValid());
}

void tst_GroupingModel::viewSelectsSourceRowInsideFoldedGroup()
{
    GroupingModel g;
    auto *src = makeTable({{1, "a"}, {2, "b"}, {2, "c"}}, &g);
    g.setSourceModel(src);
    g.setGroupColumn(0);
    GroupingTreeView view;
    view.setModel(&g);
    view.resize(300, 200);
    view.show();
    QVERIFY(view.isFirstColumnSpanned(0, {}));
    QVERIFY(!view.isExpanded(g.index(1, 0)));
    // Source row 2 is "c" in the folded second group; selecting it has to open that group.
    QVERIFY(view.selectSourceRow(2));
    QCOMPARE(view.currentSourceRow(), 2);
    QVERIFY(view.isExpanded(g.index(1, 0)));
    // The source has rows 0 to 2, so this one is refused.
    QVERIFY(!view.selectSourceRow(3));
    view.expandAllGroups();
    QVERIFY(view.isExpanded(g.index(0, 0)));
    view.setCurrentIndex(g.index(0, 0));
    // With a group row current there is no source row, which is given as -1.
    QCOMPARE(view.currentSourceRow(), -1);
}

void tst_GroupingModel::singleRowChangesTouchOnlyTheirGroup_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("row");   // source row inserted, removed or given another key
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("groups");
    // Source rows a(1) b(3) c(1) d(5), grouped 1:a c, 3:b, 5:d.
    QTest::newRow("insert into a group, between its rows") << "insert" << 1 << 1 << QStringList{"1:a x c", "3:b", "5:d"};
    QTest::newRow("insert at the end of a group") << "insert" << 4 << 3 << QStringList{"1:a c", "3:b x", "5:d"};
    QTest::newRow("insert a new first group") << "insert" << 0 << 0 << QStringList{"0:x", "1:a c", "3:b", "5:d"};
    QTest::newRow("insert a new middle group") << "insert" << 2 << 4 << QStringList{"1:a c", "3:b", "4:x", "5:d"};
    QTest::newRow("insert a new last group") << "insert" << 4 << 9 << QStringList{"1:a c", "3:b", "5:d", "9:x"};
    // The key column is ignored for removals.
    QTest::newRow("remove from a group") << "remove" << 0 << 0 << QStringList{"1:c", "3:b", "5:d"};
    QTest::newRow("remove a group's only row") << "remove" << 1 << 0 << QStringList{"1:a c", "5:d"};
    QTest::newRow("remove the last group") << "remove" << 3 << 0 << QStringList{"1:a c", "3:b"};
    // Row a comes first in the source, so it also goes before b in its new group.
    QTest::newRow("new key of another group") << "rekey" << 0 << 3 << QStringList{"1:c", "3:a b", "5:d"};
    QTest::newRow("new key of no group yet") << "rekey" << 0 << 4 << QStringList{"1:c", "3:b", "4:a", "5:d"};
    // Two changes at once: group 3 disappears and group 5 gains b ahead of d, by source order.
    QTest::newRow("only row to another group") << "rekey" << 1 << 5 << QStringList{"1:a c", "5:b d"};
    QTest::newRow("only row to a new first group") << "rekey" << 3 << 0 << QStringList{"0:d", "1:a c", "3:b"};
}

// A row that comes, goes or changes its key changes only the groups concerned: no reset, the
// other groups keep their folding and the selection stays on its row; the result is the grouping
// of a fresh model.
void tst_GroupingModel::singleRowChangesTouchOnlyTheirGroup()
{
    QFETCH(QString, change);
    QFETCH(int, row);
    QFETCH(int, key);
    QFETCH(QStringList, groups);
    GroupingModel g;
    auto *src = makeTable({{1, "a"}, {3, "b"}, {1, "c"}, {5, "d"}}, &g);
    g.setSourceModel(src);
    g.setGroupColumn(0);
    // Checks the model's consistency at every signal, so rows announced at a wrong place fail even
    // if the final grouping is right.
    QAbstractItemModelTester tester(&g, QAbstractItemModelTester::FailureReportingMode::QtTest);
    GroupingTreeView view;
    view.setModel(&g);
    // 1 and 5 open, 3 folded; the selection sits on c, which no case changes.
    QVERIFY(view.selectSourceRow(2));
    view.expand(g.index(2, 0));
    QSignalSpy resets(&g, &QAbstractItemModel::modelReset);
    // Taken before the change, so the rekey case can see whether it was moved along with its row
    // or lost.
    const QPersistentModelIndex changed = g.mapFromSource(src->index(row, 1));
    const QString name = changed.data().toString();

    if (change == "remove") {
        src->removeRow(row);
    } else if (change == "rekey") {
        src->item(row, 0)->setData(key, Qt::EditRole);
        QCOMPARE(changed.data().toString(), name);   // a persistent index follows its row
        QCOMPARE(g.isGroupRow(changed.parent()), true);
        // A group row gives its key under EditRole, here the key just assigned.
        QCOMPARE(changed.parent().data(Qt::EditRole).toInt(), key);
    } else {
        auto *k = new QStandardItem;
        k->setData(key, Qt::EditRole);
        src->insertRow(row, {k, new QStandardItem("x")});
    }
    QCOMPARE(resets.count(), 0);
    QCOMPARE(layout(g), groups);
    // Built in one go from the changed source, this is the reference that the step-by-step updates
    // must match.
    GroupingModel fresh;
    fresh.setSourceModel(src);
    fresh.setGroupColumn(0);
    QCOMPARE(layout(g), layout(fresh));
    for (int r = 0; r < src->rowCount(); ++r)
        QCOMPARE(g.mapToSource(g.mapFromSource(src->index(r, 1))), src->index(r, 1));
    // The view's current row must still be c, even when rows before it came or went.
    QCOMPARE(view.currentIndex().siblingAtColumn(1).data().toString(), QString("c"));
    for (int i = 0; i < g.rowCount(); ++i) {
        const QString k = g.groupKey(i).toString();
        const int n = g.rowCount(g.index(i, 0));
        QCOMPARE(g.index(i, 0).data(GroupingModel::GroupCountRole).toInt(), n);
        // Groups 1 and 5 were open and 3 was folded before the change; groups that are new, such
        // as 4 or 9, are not checked.
        if (k == "1" || k == "5")
            QVERIFY2(view.isExpanded(g.index(i, 0)), qPrintable(k));
        else if (k == "3")
            QVERIFY2(!view.isExpanded(g.index(i, 0)), qPrintable(k));
    }
}

QTEST_MAIN(tst_GroupingModel)
#include "tst_GroupingModel.moc"
