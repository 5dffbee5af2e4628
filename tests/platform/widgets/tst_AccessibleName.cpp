#include <QAccessible>
#include <QAbstractItemView>
#include <QAccessibleActionInterface>
#include <QAccessibleTableInterface>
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
    void comboBoxReadByLabelAndValue_data();
    void comboBoxReadByLabelAndValue();
    void comboBoxSetThroughItsList_data();
    void comboBoxSetThroughItsList();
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

namespace {

// Zoom: "Page Width", "50%", "75%", linked to a label, named without one, or editable.
QComboBox *zoomBox(QWidget *form, const QString &how)
{
    auto *layout = new QVBoxLayout(form);
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("Page Width"), QStringLiteral("50%"), QStringLiteral("75%")});
    if (how == QLatin1String("editable"))
        combo->setEditable(true);
    // Asked before the name is given: the reader must still say the name given later.
    QAccessible::queryAccessibleInterface(combo);
    if (how == QLatin1String("named"))
        SetSpokenName(combo, QStringLiteral("&Zoom:"));
    else
        layout->addWidget(NewLabelFor(QStringLiteral("&Zoom:"), combo));
    layout->addWidget(combo);
    return combo;
}

// The label a screen reader says with a combo box: the labelled-by relation, else its description.
QString LabelOf(QAccessibleInterface *iface)
{
    const auto labels = iface->relations(QAccessible::Label);
    if (!labels.isEmpty())
        return labels.constFirst().first->text(QAccessible::Name);
    return iface->text(QAccessible::Description);
}

} // namespace

void tst_AccessibleName::comboBoxReadByLabelAndValue_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("label on screen") << "labelled";
    QTest::newRow("named without a label") << "named";
    QTest::newRow("editable") << "editable";
}

void tst_AccessibleName::comboBoxReadByLabelAndValue()
{
    QFETCH(QString, how);
    QWidget form;
    QComboBox *combo = zoomBox(&form, how);
    combo->setCurrentIndex(1);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(combo);
    QCOMPARE(iface->role(), QAccessible::ComboBox);
    // Qt 6.4's AT-SPI bridge carries the name, the relations and the description, not the Value text.
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("50%"));
    QCOMPARE(SpokenName(LabelOf(iface)), QStringLiteral("Zoom"));
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("50%"));
    QVERIFY(iface->childCount() >= 1);
    if (combo->lineEdit())
        QCOMPARE(QAccessible::queryAccessibleInterface(combo->lineEdit())->text(QAccessible::Name),
                 QStringLiteral("Zoom"));

    // A new value is read as the new name (the bridge announces it as a name change), and its item
    // is the selected one of the closed list, where a screen reader looks for the value.
    combo->setCurrentIndex(2);
    QAccessibleInterface *list = iface->child(0);
    QVERIFY(list && list->tableInterface());
    QVERIFY(list->tableInterface()->cellAt(2, 0)->state().selected);
    QVERIFY(!list->tableInterface()->cellAt(1, 0)->state().selected);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("75%"));
    // Orca, without a selection interface, reads a box's value from its text.
    if (!combo->isEditable()) {
        QVERIFY(iface->textInterface());
        QCOMPARE(iface->textInterface()->text(0, iface->textInterface()->characterCount()), QStringLiteral("75%"));
    }
    // Its second part holds editable text, which Orca speaks when Up or Down changes it: the
    // editor of an editable box, the value of another (read only, taking no focus).
    QCOMPARE(iface->childCount(), 2);
    QAccessibleInterface *value = iface->child(1);
    QVERIFY(value && value->textInterface());
    QCOMPARE(iface->indexOfChild(value), 1);
    QCOMPARE(value->parent(), iface);
    QVERIFY(value->state().editable);
    QCOMPARE(value->state().focusable, combo->isEditable());
    combo->setCurrentIndex(0);
    QCOMPARE(value->textInterface()->text(0, value->textInterface()->characterCount()), QStringLiteral("Page Width"));
}

void tst_AccessibleName::comboBoxSetThroughItsList_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("byToggle");
    QTest::newRow("closed list, row selected") << false << false;
    QTest::newRow("closed list, item toggled") << false << true;
    QTest::newRow("open list, item toggled") << true << true;
}

void tst_AccessibleName::comboBoxSetThroughItsList()
{
    QFETCH(bool, open);
    QFETCH(bool, byToggle);
    QWidget form;
    QComboBox *combo = zoomBox(&form, QStringLiteral("labelled"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(combo);
    if (open) {
        combo->showPopup();
        QTRY_VERIFY(combo->view()->isVisible());
    }
    QAccessibleInterface *list = iface->child(0);
    QVERIFY(list && list->tableInterface());
    if (byToggle) {
        QAccessibleInterface *item = list->tableInterface()->cellAt(2, 0);
        QVERIFY(item && item->actionInterface());
        item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    } else {
        QVERIFY(list->tableInterface()->selectRow(2));
    }
    QCOMPARE(combo->currentIndex(), 2);
    QTRY_VERIFY(!combo->view()->isVisible());
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("75%"));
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
