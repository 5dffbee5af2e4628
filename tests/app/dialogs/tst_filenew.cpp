/*
 * Runs the form that creates a data file and checks the outcome on disk: whether the file was
 * made, refused or replaced. Program folder, target folder and message boxes are set up anew
 * around each test, so a test can remove the template or queue answers without touching the next.
 * To tell an old file from a fresh copy, setMarker plants a row that marker looks for afterwards.
 * Answers are queued before Apply is clicked, because the questions come up inside that click.
 */
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "tests/support/DataFileFixture.h"
#include "platform/widgets/RecentEntriesEdit.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestStartFiles.h"
#include "common/klaCoreMsgDX.h"
#include "common/klaUtils.h"
#include "common/ProductFolders.h"
#include "app/dialogs/qmbFileNew.h"
#include "app/dialogs/qmbWelcomeModel.h"

// "Create New Database": a new data file from the empty template, and what it refuses.
class tst_filenew : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void createsWritableCopyOfTemplate();
    void refusals_data();
    void refusals();
    void existingFileNeedsConfirmation_data();
    void existingFileNeedsConfirmation();
    void openFileIsNeverReplaced();
    void chosenFileListRule();
    void newDatabaseEntryAndCancel();
    void ctrlSOpensSaveDialog();

private:
    RecentEntriesEdit *box(TqmsFileNew &form) { return form.findChild<RecentEntriesEdit *>("edtDBPath"); }
    static QString marker(const QString &file);
    static void setMarker(const QString &file);

    // Made in init and deleted in cleanup. Qt Test calls both around every data row too, so no row
    // sees files or messages left by the row before it.
    TempHomeFixture *m_home = nullptr;
    ProgramFolderFixture *m_program = nullptr;
    QTemporaryDir *m_files = nullptr;
    ScriptedMessageBoxPresenter *m_boxes = nullptr;
};

void tst_filenew::init()
{
    m_home = new TempHomeFixture;
    EnsureProductFolders();
    m_program = new ProgramFolderFixture({"qmz.qmd"});
    m_files = new QTemporaryDir;
    m_boxes = new ScriptedMessageBoxPresenter;
    QVERIFY(m_program->isValid());
    // An installed template is read-only.
    QFile::setPermissions(m_program->filePath("qmz.qmd"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

void tst_filenew::cleanup()
{
    // Deleted in the reverse order of init, the home last.
    delete m_boxes;
    delete m_files;
    delete m_program;
    delete m_home;
}

QString tst_filenew::marker(const QString &file)
{
    // The row numbered 4242 comes from setMarker. On a fresh copy of the template the query finds
    // nothing and the result is empty, which is how the tests see that a file was replaced.
    return ValueOnDataFile(file, "select sCompanyName from dbQmCompany where iCode = 4242").toString();
}

void tst_filenew::setMarker(const QString &file)
{
    ExecOnDataFile(file, "insert into dbQmCompany (iCode, sCompanyName) values (4242, 'old data')");
}

void tst_filenew::createsWritableCopyOfTemplate()
{
    const QString path = m_files->filePath("typed name");   // no extension is added
    {
        // The form is destroyed at the end of this block, before the new file and the remembered
        // text are examined.
        TqmsFileNew form;
        QCOMPARE(form.windowTitle(), QString("Create New Database"));
        // The blanks around the path are there on purpose: sResult must come back without them.
        box(form)->setText("  " + path + " ");
        form.findChild<QPushButton *>("btnApply")->click();
        QVERIFY(form.bOK);
        QCOMPARE(form.sResult, path);
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }
    QCOMPARE(m_boxes->count(), 0);
    QVERIFY(QFile::exists(path));
    // init made the template read-only, so a plain copy would inherit that. Creating has to give
    // the owner write access as well.
    QVERIFY(QFile::permissions(path) & QFile::WriteOwner);
    QFile a(path), b(m_program->filePath("qmz.qmd"));
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(a.readAll(), b.readAll());
    // The full listing shows two things at once: the name was taken as typed, and no helper file
    // was left beside it.
    QCOMPARE(QDir(m_files->path()).entryList(QDir::Files), QStringList{"typed name"});

    // The box's text went to "lqz-new.js".
    TFileNewModel model;
    QVERIFY(model.loadfromfile());
    // The remembered text still has the blanks that were cut from sResult, so the two must not be
    // compared with each other.
    QCOMPARE(model.dbpath(), "  " + path + " ");
}

void tst_filenew::refusals_data()
{
    QTest::addColumn<QString>("path");   // %1: the files folder
    QTest::addColumn<bool>("removeTemplate");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "   " << false << "Please enter Database Filename";
    QTest::newRow("missing folder") << "%1/no such folder/x.qmz" << false << "Please enter valid Directory Name";
    QTest::newRow("no template") << "%1/x.qmz" << true
                                 << "The Database Template \"qmz.qmd\" does not exist. Cannot create database";
    // The target is the name of an existing folder, so the copy cannot be written there although
    // the parent folder is fine.
    QTest::newRow("copy fails") << "%1/a folder" << false
                                << "Database Setup Issue: The directory or file %1/a folder is read only or you "
                                   "do not have rights to access this directory.";
}

void tst_filenew::refusals()
{
    QFETCH(QString, path);
    QFETCH(bool, removeTemplate);
    QFETCH(QString, message);
    // Made for all rows, though just "copy fails" aims at it.
    QVERIFY(QDir(m_files->path()).mkdir("a folder"));
    if (removeTemplate) {
        QFile::setPermissions(m_program->filePath("qmz.qmd"), QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(QFile::remove(m_program->filePath("qmz.qmd")));
    }
    TqmsFileNew form;
    // QString::arg warns when the text has no %1, hence the test first. The "empty" row has none
    // and goes in unchanged.
    box(form)->setText(path.contains("%1") ? path.arg(m_files->path()) : path);
    form.btnApplyClick();
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, message.contains("%1") ? message.arg(m_files->path()) : message);
    QCOMPARE(m_boxes->last().title, QString());
    QVERIFY(!form.bOK);
    // Rejected is also the result of a dialog that has not finished, so this shows that Apply did
    // not accept it.
    QCOMPARE(form.result(), int(QDialog::Rejected));   // still open for another try
    // A refusal must not leave a half-made file, as in the "no template" row, which names x.qmz.
    QVERIFY(!QFile::exists(m_files->filePath("x.qmz")));

    // Cancel after the failed attempt: false and no path.
    form.findChild<QPushButton *>("btnCancel")->click();
    QVERIFY(!form.bOK);
    QCOMPARE(form.sResult, QString());
}

void tst_filenew::existingFileNeedsConfirmation_data()
{
    QTest::addColumn<bool>("throughSaveDialog");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<int>("questions");
    QTest::newRow("typed, answered No") << false << int(mrNo) << false << 1;
    QTest::newRow("typed, answered Yes") << false << int(mrYes) << true << 1;
    // The queued No makes this row strict: if the form did ask again, the answer would keep the
    // old file and the row would fail. With no question the file is replaced and the answer stays
    // unused.
    QTest::newRow("chosen in the save dialog, which asked") << true << int(mrNo) << true << 0;
}

void tst_filenew::existingFileNeedsConfirmation()
{
    QFETCH(bool, throughSaveDialog);
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    QFETCH(int, questions);
    const QString path = m_files->filePath("work.qmz");
    // The old file must exist and carry the marker before the form runs, or there would be nothing
    // to confirm.
    QVERIFY(CopyEmptyDataFile(path));
    setMarker(path);
    m_boxes->queueAnswer(answer);

    TqmsFileNew form;
    // acceptChosenFile is the route for a name from the save dialog, which has already asked about
    // replacing the file. Setting the text takes the route of a typed name, which nobody has
    // confirmed yet.
    if (throughSaveDialog)
        form.acceptChosenFile(path);
    else
        box(form)->setText(path);
    form.btnApplyClick();
    QCOMPARE(m_boxes->count(), questions);
    if (questions) {
        QCOMPARE(m_boxes->last().buttons, TMsgDlgButtons(mbYes | mbNo));
        // No is the default, so confirming the box without reading it keeps the old file.
        QCOMPARE(m_boxes->last().defaultResult, int(mrNo));
        QVERIFY(m_boxes->last().text.contains(path));
    }
    QCOMPARE(form.bOK, replaced);
    // "old data" still there means the file was left alone; an empty marker means the template's
    // content took its place.
    QCOMPARE(marker(path), replaced ? QString() : QString("old data"));
}

void tst_filenew::openFileIsNeverReplaced()
{
    const QString path = m_files->filePath("open.qmz");
    QVERIFY(CopyEmptyDataFile(path));
    setMarker(path);

    // The file open in this program, even when the save dialog chose it under another spelling.
    {
        // The constructor is told which file is open. The name chosen next has an extra "/./" in
        // it, so comparing the two as plain text would miss that they are the same file.
        TqmsFileNew form(path);
        form.acceptChosenFile(m_files->path() + "/./open.qmz");
        // A Yes is waiting, so the refusal cannot come from the answer. The count of one shows
        // that the refusal was the sole message.
        m_boxes->queueAnswer(mrYes);
        form.btnApplyClick();
        QVERIFY(!form.bOK);
        QCOMPARE(m_boxes->count(), 1);
        QVERIFY(m_boxes->last().text.contains("is open now"));
    }
    // A file another connection holds in a transaction.
    {
        // A named connection leaves the default one alone and can be removed by name below.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "holder");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // The exclusive transaction locks the file against other SQLite connections. This form was
        // not told of any open file, so it has to find the lock itself.
        QVERIFY(q.exec("begin exclusive"));
        TqmsFileNew form;
        box(form)->setText(path);
        // Drops the message of the first half, so that last() speaks of this attempt.
        m_boxes->clear();
        m_boxes->queueAnswer(mrYes);
        form.btnApplyClick();
        QVERIFY(!form.bOK);
        QVERIFY(m_boxes->last().text.contains("is open now"));
        q.exec("rollback");
        db.close();
    }
    // Stands outside the block because Qt wants the QSqlDatabase and QSqlQuery objects gone before
    // their connection is removed.
    QSqlDatabase::removeDatabase("holder");
    QCOMPARE(marker(path), QString("old data"));
}

void tst_filenew::chosenFileListRule()
{
    TqmsFileNew form;
    RecentEntriesEdit *edit = box(form);
    edit->setItems({"/a.qmz", "/b.qmz"});
    // The capitals are deliberate: "/B.QMZ" has to match the listed "/b.qmz", which then keeps its
    // own spelling in the list.
    edit->setText("/B.QMZ");
    form.acceptChosenFile("/c.qmz");   // the box's text is listed: that entry moves to the top
    QCOMPARE(edit->items(), QStringList({"/b.qmz", "/a.qmz"}));
    QCOMPARE(edit->text(), QString("/c.qmz"));
    form.acceptChosenFile("/d.qmz");   // "/c.qmz" is not listed: the chosen name goes to the end
    QCOMPARE(edit->items(), QStringList({"/b.qmz", "/a.qmz", "/d.qmz"}));
    QCOMPARE(edit->text(), QString("/d.qmz"));
}

void tst_filenew::newDatabaseEntryAndCancel()
{
    const QString path = m_files->filePath("entry.qmz");
    // NewDatabase blocks until its form closes, so the steps are queued beforehand and run from
    // the form's own event loop. The references captured here stay valid because the call returns
    // within this method.
    QTimer::singleShot(0, this, [&] {
        auto *form = qobject_cast<TqmsFileNew *>(QApplication::activeModalWidget());
        QVERIFY(form);
        form->findChild<RecentEntriesEdit *>("edtDBPath")->setText(path);
        QTest::keyClick(form->findChild<QComboBox *>()->lineEdit(), Qt::Key_Escape);
    });
    // Starts with some text to show that cancelling empties the result instead of leaving it as it
    // was.
    QString result = "unchanged";
    QVERIFY(!NewDatabase(result));
    QCOMPARE(result, QString());
    QVERIFY(!QFile::exists(path));

    // The same steps again, ending with Apply this time; now the path comes back and the file
    // exists.
    QTimer::singleShot(0, this, [&] {
        auto *form = qobject_cast<TqmsFileNew *>(QApplication::activeModalWidget());
        QVERIFY(form);
        form->findChild<RecentEntriesEdit *>("edtDBPath")->setText(path);
        form->findChild<QPushButton *>("btnApply")->click();
    });
    QVERIFY(NewDatabase(result));
    QCOMPARE(result, path);
    QVERIFY(QFile::exists(path));
}

QTEST_MAIN(tst_filenew)
void tst_filenew::ctrlSOpensSaveDialog()
{
    // The "..." button takes no focus; the key the box's hint names is the keyboard's way to it.
    TqmsFileNew form;
    form.show();
    form.findChild<RecentEntriesEdit *>("edtDBPath")->setText(QString());
    QString opened, folder;
    QTimer poll;
    // The save dialog runs inside the key click below, which does not return until the dialog
    // closes. The timer fires in that inner loop, notes the dialog's name and folder, then closes
    // it. If no such dialog appears, both strings stay empty and the first check fails.
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            opened = dialog->objectName();
            folder = dialog->directory().absolutePath();
            dialog->reject();
        }
    });
    poll.start(20);
    QTest::keyClick(form.findChild<QComboBox *>()->lineEdit(), Qt::Key_S, Qt::ControlModifier);
    poll.stop();
    QCOMPARE(opened, QString("dlgSaveFile"));
    // Closing the save dialog without a choice must not close the form beneath it.
    QVERIFY(form.isVisible());
    // An empty box starts the dialog in the data-files folder, not the working directory.
    QCOMPARE(QDir(folder), QDir(DataFilesFolder()));
}

#include "tst_filenew.moc"
