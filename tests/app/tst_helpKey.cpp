// F1 in every dialog and form shows its help topic, whatever control has the keyboard focus: the
// key goes to the focused control, as the user's key does, never to the form itself.
#include "app/billing/qmbFileExport.h"
#include "app/billing/qmbInvoiceInfo.h"
#include "app/billing/qmbReports.h"
#include "app/data/QmDatabase.h"
#include "common/ProductFolders.h"
#include "app/dialogs/qmbCategory.h"
#include "app/dialogs/qmbCompanyInfo.h"
#include "app/dialogs/qmbCustomerInfo.h"
#include "app/dialogs/qmbEditPeriod.h"
#include "app/dialogs/qmbEditProject.h"
#include "app/dialogs/qmbEditTask.h"
#include "app/dialogs/qmbFileFirst.h"
#include "app/dialogs/qmbFileNew.h"
#include "app/dialogs/qmbPriority.h"
#include "app/dialogs/qmbToolsOptions.h"
#include "app/files/gkxFileBackup2.h"
#include "app/files/gkxFileRestore2.h"
#include "common/klaHelpViewer.h"
#include "common/zyembedhelpPopup.h"
#include "tests/support/DataFileFixture.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempHome.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using DialogMaker = std::function<QWidget *(QmDatabase &db)>;
// QTest keeps the values of a data row by their meta-type, so the std::function type is declared
// one before addColumn and QFETCH name it.
Q_DECLARE_METATYPE(DialogMaker)

class tst_helpKey : public QObject
{
    Q_OBJECT
private slots:
    void f1FromEveryFocusedControl_data();
    void f1FromEveryFocusedControl();
    void popupUnderThePointerTakesF1();
};

namespace {

// There is no main window in these tests, so the context gets null in its place.
TRecordContext contextOf(QmDatabase &db)
{
    return RecordContextFor(db, nullptr);
}

// The controls a user can put the focus in, Tab or click, as they are shown.
QList<QWidget *> focusableControls(QWidget *form)
{
    QList<QWidget *> result;
    // isVisibleTo asks whether a control would show once the form does, so the controls of a
    // hidden page drop out. The mask keeps any policy that contains TabFocus, StrongFocus for one,
    // and drops ClickFocus. A control with a focus proxy is left out because setFocus on it would
    // land on the proxy, which is found by itself if it qualifies.
    for (QWidget *w : form->findChildren<QWidget *>())
        if (w->isVisibleTo(form) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            result << w;
    return result;
}

// A data file with one project and its task, open in a temporary home.
struct Fixture
{
    // The members exist before this body runs, so the folders are made with the temporary home
    // already in place.
    Fixture() { EnsureProductFolders(); }
    bool open()
    {
        const QString dataFile = QDir(dir.path()).filePath("help.qmz");
        if (!QFile::copy(QStringLiteral(QM_TEMPLATE_DIR "/qmz.qmd"), dataFile))
            return false;
        // QFile::copy carries the permissions of the template over; a copy of a read-only template
        // would refuse the inserts below.
        QFile::setPermissions(dataFile, QFile::ReadOwner | QFile::WriteOwner);
        // Both rows are written straight to the file before the program opens it, the project
        // first because the task links to it by code 1.
        ExecOnDataFile(dataFile, "INSERT INTO dbQmProjects (iCode, sProjectName) VALUES (1, 'Site')");
        ExecOnDataFile(dataFile,
                       "INSERT INTO dbQmTasks (iCode, iLinkToProjectCode, sTaskName) VALUES (1, 1, 'Walls')");
        db.setSettingsPath(dir.filePath("qmz.ini"));
        return db.openDatabase(dataFile) == QmDatabase::OpenResult::Opened;
    }

    // Members are destroyed from the last to the first: the database goes before the folder that
    // holds its file, and the home goes last.
    TempHomeFixture home;
    ScriptedMessageBoxPresenter boxes;
    QTemporaryDir dir;
    QmDatabase db;
};

} // namespace

// A row holds a function that makes the form, not the form itself, so the form is built in the
// test after a new data file is open.
void tst_helpKey::f1FromEveryFocusedControl_data()
{
    QTest::addColumn<DialogMaker>("make");
    QTest::addColumn<QString>("topic");
    // The makers return pointers to different classes; DialogMaker turns each into a QWidget
    // pointer, which lets one column hold them all.
    auto row = [](const char *name, const char *topic, DialogMaker make) {
        QTest::newRow(name) << make << QString::fromLatin1(topic);
    };
    row("company", "company", [](QmDatabase &db) { return new TqmsCompanyInfo(contextOf(db)); });
    row("customers", "customers", [](QmDatabase &db) { return new TqmsCustomerInfo(contextOf(db)); });
    row("category", "Category", [](QmDatabase &db) { return new TqmsCategory(contextOf(db)); });
    // The topic goes letter by letter into the page address that the test compares, so its capital
    // counts. Several forms may share a topic.
    row("priority", "Category", [](QmDatabase &db) { return new TqmsPriority(contextOf(db)); });
    row("project", "QuickStart", [](QmDatabase &db) { return new TqmsEditProject(contextOf(db), 0, 1, false); });
    row("task", "QuickStart", [](QmDatabase &db) { return new TqmsEditTask(contextOf(db), 0, 1, 1, false, false, true, false); });
    row("period", "QuickStart", [](QmDatabase &db) {
        return new TqmsEditPeriod(contextOf(db), Currency(), 1, 1, 0, false, true, false);
    });
    row("options", "options", [](QmDatabase &) { return new TqmsToolsOptions; });
    row("invoice", "invoice",
        [](QmDatabase &db) { return new TqmsInvoiceInfo(db.database(), db.settingsPath()); });
    row("reports", "reports", [](QmDatabase &db) { return new TqmsReports(db.database(), *db.changes(), db.settingsPath()); });
    row("export", "export", [](QmDatabase &db) { return new TqmsFileExport(db.database(), db.settingsPath()); });
    // Backup and restore take the database object itself and a callback with a string; the
    // callback does nothing here, as the test starts neither.
    row("backup", "backup", [](QmDatabase &db) { return new TgkxFileBackup2A(db, [](const QString &) {}); });
    row("restore", "restore", [](QmDatabase &db) { return new TqmFileRestore2(db, [](const QString &) {}); });
    row("new file", "QuickStart", [](QmDatabase &) { return new TqmsFileNew; });
    row("welcome", "QuickStart", [](QmDatabase &) { return new TqmsFileFirst; });
}

void tst_helpKey::f1FromEveryFocusedControl()
{
    QFETCH(DialogMaker, make);
    QFETCH(QString, topic);
    Fixture f;
    QVERIFY(f.open());
    // Declared after the fixture, so the form is destroyed while its database still exists.
    std::unique_ptr<QWidget> form(make(f.db));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // The pointer is over nothing, so no control's What's-This popup answers F1 first.
    QCursor::setPos(form->screen()->geometry().bottomRight() + QPoint(500, 500));
    const QList<QWidget *> controls = focusableControls(form.get());
    // With an empty list the loop below would check nothing and still pass.
    QVERIFY(controls.size() > 2);
    const QString page = QStringLiteral(":/help/%1.html").arg(topic);
    for (QWidget *control : controls) {
        if (!form->isVisible())
            break;
        TklbHelpViewer *viewer = TklbHelpViewer::Instance();
        // Closed before each press, so a visible viewer afterwards is the work of this key and not
        // of the one before.
        viewer->close();
        form->activateWindow();
        control->setFocus(Qt::OtherFocusReason);
        // setFocus may end on another widget than the one asked, so the key goes to the widget
        // that really holds the focus, and failures name that one.
        QWidget *focused = form->focusWidget();
        QVERIFY2(focused, qPrintable(control->objectName()));
        const QString name = QStringLiteral("%1 (%2)").arg(focused->objectName(),
                                                           QString::fromLatin1(focused->metaObject()->className()));
        QTest::keyClick(focused, Qt::Key_F1);
        QVERIFY2(viewer->isVisible(), qPrintable(name));
        QCOMPARE(viewer->CurrentPage(), page);
        // F1 must leave the form open, since the next control is still to be tried in it.
        QVERIFY2(form->isVisible(), qPrintable(name));
    }
    QCOMPARE(f.boxes.count(), 0);
    TklbHelpViewer::Instance()->close();
}

void tst_helpKey::popupUnderThePointerTakesF1()
{
    // Over a control with a help text F1 answers with that control's popup; the popup takes the
    // key's release, so the dialog's topic does not come up as well.
    Fixture f;
    QVERIFY(f.open());
    TqmsCompanyInfo form(contextOf(f.db));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *name = form.findChild<QWidget *>("edtCompanyName");
    auto *cancel = form.findChild<QWidget *>("btnCancel");
    // The focus is on the name box and the pointer on Cancel, so the popup's control shows which
    // of the two decides.
    name->setFocus();
    QCursor::setPos(cancel->mapToGlobal(cancel->rect().center()));
    TklbHelpViewer *viewer = TklbHelpViewer::Instance();
    viewer->close();
    // Press and release are sent apart, because the popup that the press opens is to receive the
    // release. A keyClick would send both to the name box.
    QTest::keyPress(name, Qt::Key_F1);
    THelpWindow *popup = THelpWindow::Current();
    QVERIFY(popup);
    QCOMPARE(popup->HelpControl(), cancel);
    QTest::keyRelease(popup, Qt::Key_F1);
    QVERIFY(!viewer->isVisible());
    // Escape closes the popup alone: the form must still be visible at the end. The popup may go a
    // little later, so the test waits for it.
    QTest::keyClick(popup, Qt::Key_Escape);
    QTRY_VERIFY(!THelpWindow::Current());
    QVERIFY(form.isVisible());
    QCOMPARE(f.boxes.count(), 0);
}

QTEST_MAIN(tst_helpKey)
#include "tst_helpKey.moc"
