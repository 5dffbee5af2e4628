#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include "platform/widgets/AccessibleName.h"
#include "platform/widgets/SelectedRowCurrent.h"

// What a screen reader says for a control, and a list row it selects.
class tst_AccessibleName : public QObject
{
    Q_OBJECT
private slots:
    void spokenName_data();
    void spokenName();
    void comboBoxReadByItsLabel();
    void labelledLabelKeepsItsText();
    void selectedRowBecomesCurrent();
    void selectedTreeRowBecomesCurrent();
};

void tst_AccessibleName::spokenName_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("mnemonic and colon") << "&Street:" << "Street";
    QTest::newRow("two mnemonics") << "&Co&py to Clipboard" << "Copy to Clipboard";
    QTest::newRow("literal ampersand") << "Fish && Chips" << "Fish and Chips";
    QTest::newRow("colon inside kept") << "Task Name: (Required for New Projects):" << "Task Name: (Required for New Projects)";
    QTest::newRow("markup") << "<b>Bold</b> &amp; <i>plain</i>" << "Bold and plain";
    QTest::newRow("line breaks and blanks") << "  Copy 3 files\nto: " << "Copy 3 files to";
    QTest::newRow("trailing ampersand") << "Save&" << "Save";
    QTest::newRow("empty") << "" << "";
}

void tst_AccessibleName::spokenName()
{
    QFETCH(QString, caption);
    QFETCH(QString, spoken);
    QCOMPARE(SpokenName(caption), spoken);
}

void tst_AccessibleName::comboBoxReadByItsLabel()
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *named = new QComboBox;
    named->addItems({QStringLiteral("Page Width"), QStringLiteral("50%")});
    auto *unnamed = new QComboBox;
    unnamed->addItems({QStringLiteral("KB"), QStringLiteral("MB")});
    // Asked before the name is given: the reader must still say the name given later.
    QAccessibleInterface *namedIface = QAccessible::queryAccessibleInterface(named);
    layout->addWidget(NewLabelFor(QStringLiteral("&Zoom:"), named));
    layout->addWidget(named);
    layout->addWidget(unnamed);
    named->setCurrentIndex(1);

    namedIface = QAccessible::queryAccessibleInterface(named);
    QCOMPARE(namedIface->text(QAccessible::Name), QStringLiteral("Zoom"));
    QCOMPARE(namedIface->text(QAccessible::Value), QStringLiteral("50%"));
    QCOMPARE(namedIface->role(), QAccessible::ComboBox);
    QVERIFY(namedIface->childCount() >= 1);
    // A box nobody named is read by its value, as Qt reads it.
    QCOMPARE(QAccessible::queryAccessibleInterface(unnamed)->text(QAccessible::Name), QStringLiteral("KB"));
}

void tst_AccessibleName::labelledLabelKeepsItsText()
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *time = new QLabel(QStringLiteral("09:15"));
    auto *edit = new QLineEdit;
    layout->addWidget(NewLabelFor(QStringLiteral("Start:"), time));
    layout->addWidget(time);
    layout->addWidget(NewLabelFor(QStringLiteral("Na&me:"), edit));
    layout->addWidget(edit);
    QCOMPARE(QAccessible::queryAccessibleInterface(time)->text(QAccessible::Name), QStringLiteral("09:15"));
    QCOMPARE(QAccessible::queryAccessibleInterface(edit)->text(QAccessible::Name), QStringLiteral("Name"));
}

void tst_AccessibleName::selectedRowBecomesCurrent()
{
    QStandardItemModel model(3, 2);
    QTableView view;
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    MakeSelectedRowCurrent(&view);
    view.setCurrentIndex(model.index(0, 1));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(iface->tableInterface()->selectRow(2));
    QCOMPARE(view.currentIndex().row(), 2);
    QCOMPARE(view.currentIndex().column(), 1);   // the column stays where it was
    // Selecting the current row again moves nothing.
    QVERIFY(iface->tableInterface()->selectRow(2));
    QCOMPARE(view.currentIndex(), model.index(2, 1));
}

void tst_AccessibleName::selectedTreeRowBecomesCurrent()
{
    // Two folders, each with a first child: the same row number under different parents.
    QStandardItemModel model;
    for (const char *name : {"home", "srv"}) {
        auto *folder = new QStandardItem(QString::fromLatin1(name));
        folder->appendRow(new QStandardItem(QStringLiteral("data")));
        model.appendRow(folder);
    }
    QTreeView view;
    view.setModel(&model);
    view.expandAll();
    MakeSelectedRowCurrent(&view);
    const QModelIndex homeData = model.index(0, 0, model.index(0, 0));
    const QModelIndex srvData = model.index(0, 0, model.index(1, 0));
    view.setCurrentIndex(homeData);
    view.selectionModel()->select(srvData, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(view.currentIndex(), srvData);
}

QTEST_MAIN(tst_AccessibleName)
#include "tst_AccessibleName.moc"
