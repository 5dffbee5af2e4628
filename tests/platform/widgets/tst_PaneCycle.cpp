#include "platform/widgets/PaneCycle.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

// F6 between the panes of a window: panes that cannot take the focus are passed over, and a pane
// is entered where it was left.
class tst_PaneCycle : public QObject
{
    Q_OBJECT
private slots:
    void walksReachablePanesAndComesBackWhereItLeft();
};

void tst_PaneCycle::walksReachablePanesAndComesBackWhereItLeft()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *outside = new QPushButton(QStringLiteral("Outside"));
    auto *list = new QListWidget;
    auto *form = new QWidget;   // a container: its own focus goes to its controls
    auto *formLayout = new QVBoxLayout(form);
    auto *first = new QLineEdit;
    auto *second = new QLineEdit;
    formLayout->addWidget(first);
    formLayout->addWidget(second);
    auto *disabled = new QListWidget;
    disabled->setEnabled(false);
    auto *hidden = new QListWidget;
    for (QWidget *w : {static_cast<QWidget *>(outside), static_cast<QWidget *>(list), form,
                       static_cast<QWidget *>(disabled), static_cast<QWidget *>(hidden)})
        layout->addWidget(w);
    new PaneCycle(&window, {list, form, disabled, hidden});
    window.show();
    hidden->hide();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    auto press = [](Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, modifiers);
        return QApplication::focusWidget();
    };
    // From outside every pane F6 starts at the first, Shift+F6 at the last that can take focus.
    outside->setFocus();
    QCOMPARE(press(Qt::NoModifier), list);
    outside->setFocus();
    QCOMPARE(press(Qt::ShiftModifier), first);
    // The disabled and the hidden pane are passed over both ways.
    QCOMPARE(press(Qt::NoModifier), list);
    QCOMPARE(press(Qt::ShiftModifier), first);
    // Left from its second box, the form is entered there again.
    second->setFocus();
    QCOMPARE(press(Qt::NoModifier), list);
    QCOMPARE(press(Qt::NoModifier), second);
    // A pane alone in reach keeps the focus.
    list->setEnabled(false);
    QCOMPARE(press(Qt::NoModifier), second);
}

QTEST_MAIN(tst_PaneCycle)
#include "tst_PaneCycle.moc"
