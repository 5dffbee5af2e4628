#include "tests/app/dialogs/DialogFixture.h"
#include "app/dialogs/qmbEditProject.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

// Esc and Ctrl+W close a record dialog whatever control has the focus: editors keep their own key
// release, so the dialog has to see the keys before them.
class tst_recordDialogKeys : public QObject
{
    Q_OBJECT
private slots:
    void closeKeysInEveryEditor_data();
    void closeKeysInEveryEditor();
    void escapeInProjectDialogBoxes();
    void escapeThatClosedAPopupKeepsTheDialog();
    void ctrlLetGoBeforeW();
};

namespace {
class EditorsDialog : public TqmsRecordDialog
{
public:
    explicit EditorsDialog(const TRecordContext &c) : TqmsRecordDialog(c, QStringLiteral("QuickStart"))
    {
        auto *layout = new QVBoxLayout(this);
        auto add = [&](QWidget *w, const char *name) {
            w->setObjectName(QLatin1String(name));
            layout->addWidget(w);
        };
        add(new QLineEdit, "line");
        add(new QDateEdit, "date");
        add(new QDateTimeEdit, "dateTime");
        add(new QSpinBox, "spin");
        add(new QTextEdit, "memo");
        auto *combo = new QComboBox;
        combo->setEditable(true);
        combo->addItems({"a", "b"});
        add(combo, "combo");
    }
};

QWidget *focusTarget(QWidget *w)
{
    // An editable combo box's keys go to its line edit.
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->lineEdit();
    return w;
}
} // namespace

void tst_recordDialogKeys::closeKeysInEveryEditor_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("key");
    for (const char *name : {"line", "date", "dateTime", "spin", "memo", "combo"}) {
        QTest::addRow("Esc in %s", name) << QString(name) << int(Qt::NoModifier) << int(Qt::Key_Escape);
        QTest::addRow("Ctrl+W in %s", name) << QString(name) << int(Qt::ControlModifier) << int(Qt::Key_W);
    }
}

void tst_recordDialogKeys::closeKeysInEveryEditor()
{
    QFETCH(QString, editor);
    QFETCH(int, modifiers);
    QFETCH(int, key);
    DialogFixture f;
    EditorsDialog dlg(f.context());
    dlg.show();
    QWidget *target = focusTarget(dlg.findChild<QWidget *>(editor));
    target->setFocus();
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(f.services.hides > 0);
}

void tst_recordDialogKeys::escapeInProjectDialogBoxes()
{
    DialogFixture f;
    for (const char *name : {"edtName", "edtTask", "memDesc"}) {
        TqmsEditProject dlg(f.context(), 1, 0, true);
        dlg.show();
        QWidget *box = dlg.findChild<QWidget *>(name);
        QVERIFY2(box, name);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Escape);
        QVERIFY2(!dlg.isVisible(), name);
    }
    QCOMPARE(f.value("select count(*) from dbQmProjects").toInt(), 0);
}

void tst_recordDialogKeys::escapeThatClosedAPopupKeepsTheDialog()
{
    DialogFixture f;
    EditorsDialog dlg(f.context());
    dlg.show();
    auto *line = dlg.findChild<QLineEdit *>("line");
    line->setFocus();
    // The press went to a popup that closed; only its release reaches the dialog.
    QTest::keyRelease(line, Qt::Key_Escape);
    QVERIFY(dlg.isVisible());
    QTest::keyClick(line, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
}

void tst_recordDialogKeys::ctrlLetGoBeforeW()
{
    // A quick Ctrl+W often lifts Ctrl first: W's release then comes without the modifier.
    DialogFixture f;
    EditorsDialog dlg(f.context());
    dlg.show();
    auto *line = dlg.findChild<QLineEdit *>("line");
    line->setFocus();
    QTest::keyPress(line, Qt::Key_W, Qt::ControlModifier);
    QTest::keyRelease(line, Qt::Key_W);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));

    // A Ctrl+W whose release went to another window is no reason to close on a later W.
    EditorsDialog again(f.context());
    again.show();
    auto *typed = again.findChild<QLineEdit *>("line");
    typed->setFocus();
    typed->clear();
    QTest::keyPress(typed, Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(typed, Qt::Key_W);
    QVERIFY(again.isVisible());
    QCOMPARE(typed->text(), QStringLiteral("w"));
}

QTEST_MAIN(tst_recordDialogKeys)
#include "tst_recordDialogKeys.moc"
