// The main window's command table as the ribbon and the keyboard see it, the enabling rules it
// carries and the selection guards of the commands.
#include "app/qmbMainFile.h"
#include "app/data/QmRecorder.h"
#include "app/qmbMain.h"
#include "app/qmbMainListCommands.h"
#include "app/qmbMainListViews.h"
#include "platform/widgets/Ribbon.h"
#include "tests/support/DataFileFixture.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestStartFiles.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QSet>
#include <QTest>
#include <QToolButton>

class tst_mainCommands : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyRibbonCommandHasAKey();
    void ribbonButtonsSayWhatTheyActOn();
    void stopStaysUsableWhileRecording();
    void selectionGuards_data();
    void selectionGuards();

private:
    Ribbon *ribbon() const { return m_main->window->findChild<Ribbon *>(QStringLiteral("ribbon")); }
    // The ribbon's buttons by scope: one list per tab, then the application menu's.
    QList<QList<QToolButton *>> buttonScopes() const;
    // A data file with projects Alpha (task Build) and Beta (task Ship).
    QString fileWithRows();

    MainWindowFixture *m_main = nullptr;
};

void tst_mainCommands::init()
{
    m_main = new MainWindowFixture;
    m_main->catchBalloons();
}

void tst_mainCommands::cleanup()
{
    delete m_main;
    m_main = nullptr;
}

QList<QList<QToolButton *>> tst_mainCommands::buttonScopes() const
{
    QList<QList<QToolButton *>> scopes;
    for (int i = 0; i < ribbon()->count(); ++i)
        scopes << ribbon()->tab(i)->findChildren<QToolButton *>();
    scopes << ribbon()->applicationMenu()->keyTipButtons();
    return scopes;
}

QString tst_mainCommands::fileWithRows()
{
    const QString path = m_main->dir.filePath(QStringLiteral("rows.qmz"));
    CopyEmptyDataFile(path);
    ExecOnDataFile(path, "insert into dbQmProjects (iCode, sProjectName, bHide, bPayable, bPaidup, iCodeA) values "
                         "(1, 'Alpha', 0, 1, 1, 0), (2, 'Beta', 0, 1, 1, 0)");
    ExecOnDataFile(path, "insert into dbQmTasks (iCode, iLinkToProjectCode, sTaskName, bHide, bPayable, bPaidup) "
                         "values (11, 1, 'Build', 0, 1, 0), (21, 2, 'Ship', 0, 1, 1)");
    ExecOnDataFile(path, "insert into dbQmCompany (iCode, sCompanyName) values (0, 'Us')");
    return path;
}

// Each command on the ribbon is reached by key tips (the tab's, then the button's), by a letter of
// the menu a button drops down, or by a key of its own; within one scope no tip hides another.
void tst_mainCommands::everyRibbonCommandHasAKey()
{
    TQMMain *w = m_main->start();
    const TCommandTable &table = w->commands();
    auto hasKey = [&](const QString &id) {
        const TCommand *c = table.find(id);
        return c && (!c->shortcut.isEmpty() || !c->windowKey.isEmpty());
    };
    auto checkTips = [](const QStringList &tips, const QString &scope) {
        for (const QString &a : tips)
            for (const QString &b : tips)
                QVERIFY2(&a == &b || !b.startsWith(a, Qt::CaseInsensitive),
                         qPrintable(scope + ": tip " + a + " hides " + b));
    };

    QStringList top{ribbon()->applicationButtonKeyTip()};
    for (int i = 0; i < ribbon()->count(); ++i) {
        QStringList tips;
        for (QToolButton *button : ribbon()->tab(i)->findChildren<QToolButton *>()) {
            QAction *action = button->defaultAction();
            QVERIFY2(table.find(action->objectName()), qPrintable(action->objectName()));
            if (!keyTip(action).isEmpty())
                tips << keyTip(action);
            else
                QVERIFY2(hasKey(action->objectName()), qPrintable(action->objectName() + " has no key"));
            if (QMenu *menu = button->menu()) {
                QSet<QChar> letters;
                for (QAction *item : menu->actions()) {
                    if (item->isSeparator())
                        continue;
                    const QChar letter = MnemonicLetter(item->text());
                    QVERIFY2(!letter.isNull() || hasKey(item->objectName()),
                             qPrintable(item->objectName() + " has no key"));
                    QVERIFY2(letter.isNull() || !letters.contains(letter), qPrintable(item->objectName()));
                    letters << letter;
                }
            }
        }
        checkTips(tips, ribbon()->tabCaption(i));
        top << ribbon()->tab(i)->property("qmKeyTip").toString();
    }
    checkTips(top, QStringLiteral("tabs"));
    const QStringList menuTips = ribbon()->applicationMenu()->keyTips();
    QVERIFY(!menuTips.contains(QString()));
    checkTips(menuTips, QStringLiteral("application menu"));

    // No key does two things, and none takes Alt with the letter of a tab or the application button.
    QSet<QKeySequence> keys;
    for (const QString &tip : top)
        keys << QKeySequence(QStringLiteral("Alt+") + tip);
    for (const TCommand &c : table.commands())
        for (const QKeySequence &key : {c.shortcut, c.windowKey}) {
            if (key.isEmpty())
                continue;
            QVERIFY2(!keys.contains(key), qPrintable(c.id + " " + key.toString()));
            keys << key;
        }
}

// A screen reader names each button by what it does: the repeated Add, Edit and Delete say what
// they act on; no name carries the accelerator's "&", and no two commands share a name.
void tst_mainCommands::ribbonButtonsSayWhatTheyActOn()
{
    m_main->start();
    QHash<QString, QString> commandOfName;
    QHash<QString, QString> nameOfButton;
    for (const QList<QToolButton *> &scope : buttonScopes())
        for (QToolButton *button : scope) {
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button);
            QVERIFY(face);
            const QString name = face->text(QAccessible::Name);
            const QString id = button->defaultAction()->objectName();
            QVERIFY2(!name.isEmpty() && !name.contains(QLatin1Char('&')), qPrintable(id + ": " + name));
            QVERIFY2(commandOfName.value(name, id) == id,
                     qPrintable(name + ": " + id + ", " + commandOfName[name]));
            commandOfName.insert(name, id);
            nameOfButton.insert(id, name);
        }
    const QHash<QString, QString> expected{{"btnPAdd", "Add Project"},   {"btnTEdit", "Edit Task"},
                                           {"btnCDelete", "Delete Period"}, {"mnuFileSave", "Save As..."},
                                           {"btnRReport", "Report"},      {"mnuFileExit", "Exit"}};
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(nameOfButton.value(it.key()), it.value());
    QCOMPARE(QAccessible::queryAccessibleInterface(ribbon()->helpButton())->text(QAccessible::Name),
             QStringLiteral("Help"));
}

// Enabling the commands again while a period runs (as after adding a project) keeps Stop usable.
void tst_mainCommands::stopStaysUsableWhileRecording()
{
    TQMMain *w = m_main->start();
    w->files().OpenDatabase(fileWithRows());
    auto *start = w->findChild<QAction *>(QStringLiteral("btnCStart"));
    auto *stop = w->findChild<QAction *>(QStringLiteral("btnCStop"));
    start->trigger();
    QVERIFY(w->recorder().isRecording());
    w->UpdateMenus();
    QVERIFY(stop->isEnabled());
    QVERIFY(!start->isEnabled());
    stop->trigger();
    QVERIFY(!w->recorder().isRecording());
    w->UpdateMenus();
    QVERIFY(!stop->isEnabled());
    QVERIFY(start->isEnabled());
}

void tst_mainCommands::selectionGuards_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("task");
    QTest::addColumn<int>("iNo");
    QTest::addColumn<bool>("stops");
    QTest::addColumn<QString>("balloon");
    const QString project1 = QStringLiteral("Please make sure a Project is selected");
    const QString start =
        QStringLiteral("You cannot start the timer without having a Project created in the main window.");
    QTest::newRow("no file, project 0") << "none" << false << 0 << true << "Please select a Project";
    QTest::newRow("no file, project 2") << "none" << false << 2 << true << project1;
    QTest::newRow("empty file, project 1") << "empty" << false << 1 << true << project1;
    QTest::newRow("empty file, project 3") << "empty" << false << 3 << true << start;
    QTest::newRow("empty file, unknown kind") << "empty" << false << 7 << true << QString();
    QTest::newRow("empty file, task 0") << "empty" << true << 0 << true << "Please select a Task";
    QTest::newRow("empty file, task 2") << "empty" << true << 2 << true << QString();
    QTest::newRow("empty file, task 3")
        << "empty" << true << 3 << true
        << "You cannot start the timer without having a Task created in the main window.";
    QTest::newRow("rows, project 0") << "rows" << false << 0 << false << QString();
    QTest::newRow("rows, project 7") << "rows" << false << 7 << false << QString();
    QTest::newRow("rows, task 1") << "rows" << true << 1 << false << QString();
}

// True means the command stops: nothing is current. A balloon says why where the kind has a text.
void tst_mainCommands::selectionGuards()
{
    QFETCH(QString, file);
    QFETCH(bool, task);
    QFETCH(int, iNo);
    QFETCH(bool, stops);
    QFETCH(QString, balloon);
    TQMMain *w = m_main->start();
    if (file == QLatin1String("empty")) {
        const QString path = m_main->dir.filePath(QStringLiteral("empty.qmz"));
        CopyEmptyDataFile(path);
        w->files().OpenDatabase(path);
    } else if (file == QLatin1String("rows")) {
        w->files().OpenDatabase(fileWithRows());
        QCOMPARE(w->lists().currentTaskName(), QStringLiteral("Build"));
    }
    m_main->balloons.clear();
    m_main->balloonAnchors.clear();
    QCOMPARE(task ? w->listCommands().IsSelTask(iNo) : w->listCommands().IsSelProject(iNo), stops);
    QCOMPARE(m_main->balloons, balloon.isEmpty() ? QStringList() : QStringList{balloon});
    // The balloon points at the list that lacks a current row.
    const QString list = task ? QStringLiteral("dgTask") : QStringLiteral("dgProject");
    QCOMPARE(m_main->balloonAnchors, balloon.isEmpty() ? QStringList() : QStringList{list});
}

QTEST_MAIN(tst_mainCommands)
#include "tst_mainCommands.moc"
