/*
 * Checks the order in which the period queries return a project's tasks, and which dialog each of
 * four record commands opens. A new main window fixture is built before each test function or data
 * row and deleted after it. The order test reads the file through its own connection and never
 * starts the window. The dialog test starts the window, opens a file in it and triggers the
 * command's action.
 */
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "app/qmbMainFile.h"
#include "tests/support/DataFileFixture.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestStartFiles.h"
#include "app/dialogs/qmbRecordDialog.h"
#include "app/qmbMain.h"
#include "app/qmbMainLists.h"
#include "app/data/QmPeriodQueries.h"
#include "platform/sql/SqlConnection.h"

// The main window's Company, Customers, Category and Priority commands, and its tasks in the order
// of their priority.
class tst_mainRecordCommands : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tasksFollowPriorityNumber();
    void commandsOpenTheirDialogs_data();
    void commandsOpenTheirDialogs();

private:
    MainWindowFixture *m_main = nullptr;
};

void tst_mainRecordCommands::init()
{
    m_main = new MainWindowFixture;
    m_main->catchBalloons();
}

void tst_mainRecordCommands::cleanup()
{
    delete m_main;
    m_main = nullptr;
}

void tst_mainRecordCommands::tasksFollowPriorityNumber()
{
    const QString path = m_main->dir.filePath("order.qmz");
    QVERIFY(CopyEmptyDataFile(path));
    // Priority 1 "High" before 2 "Normal" before 3 "Low"; a task without one counts as 0.
    ExecOnDataFile(path, "insert into dbQmTasks (iCode, iLinkToProjectCode, sTaskName, iLinkToPriorityCode, bHide) "
                         "values (1, 9, 'Alpha', 3, 0), (2, 9, 'Beta', 1, 0), (3, 9, 'Gamma', 2, 0), "
                         "(4, 9, 'Delta', null, 0), (5, 9, 'Able', 1, 0), (6, 9, 'Hidden', 1, 1)");
    SqlConnection conn;
    QVERIFY(conn.open(path, true));
    QStringList names;
    const QmPeriodQueries store(conn.database());
    // Delta has no priority and comes first. Able and Beta both have priority 1 and come by name,
    // although Beta has the lower iCode. The false leaves out the hidden task.
    for (const TTaskRecord &row : store.tasks(9, false))
        names << row.name;
    QCOMPARE(names, QStringList({"Delta", "Able", "Beta", "Gamma", "Alpha"}));
    // With true the hidden task is returned too, so all six rows are there.
    QCOMPARE(store.tasks(9, true).size(), 6);
}

void tst_mainRecordCommands::commandsOpenTheirDialogs_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("Company") << "btnRCompanyInfo" << "qmsCompanyInfo";
    QTest::newRow("Customers") << "btnRCustomerInfo" << "qmsCustomerInfo";
    QTest::newRow("Category") << "btnRCategory" << "qmsCategory";
    QTest::newRow("Priority") << "btnRPriority" << "qmsPriority";
}

void tst_mainRecordCommands::commandsOpenTheirDialogs()
{
    QFETCH(QString, action);
    QFETCH(QString, dialog);
    const QString path = m_main->dir.filePath("commands.qmz");
    QVERIFY(CopyEmptyDataFile(path));
    TQMMain &window = *m_main->start();
    window.files().OpenDatabase(path);

    QString seen;
    // Queued before trigger(), because a modal dialog runs its own event loop inside that call.
    // The timer fires in that loop, notes the dialog's object name and closes it; otherwise
    // trigger() would not return.
    QTimer::singleShot(0, [&seen] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            seen = modal->objectName();
            modal->close();
        }
    });
    auto *command = window.findChild<QAction *>(action);
    QVERIFY(command);
    command->trigger();
    // An empty name here means that no modal window was up when the timer fired.
    QCOMPARE(seen, dialog);
}

QTEST_MAIN(tst_mainRecordCommands)
#include "tst_mainRecordCommands.moc"
