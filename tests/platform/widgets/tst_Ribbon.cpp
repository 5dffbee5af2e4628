#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "platform/widgets/Ribbon.h"

class tst_Ribbon : public QObject
{
    Q_OBJECT
private slots:
    void buttonsCarryTheirActionsNameAndState();
    void tabsSwitchPages();
    void applicationMenuAndRecentPane();
    void touchModeEnlargesButtons();
};

static QAction *makeAction(const QString &name, const QString &text, QObject *parent)
{
    auto *a = new QAction(text, parent);
    a->setObjectName(name);
    return a;
}

void tst_Ribbon::buttonsCarryTheirActionsNameAndState()
{
    Ribbon ribbon;
    RibbonGroup *group = ribbon.addTab("rbTimes", "Quillmark", "T")->addGroup("Periods");
    QAction *start = makeAction("btnCStart", "Start", &ribbon);
    start->setStatusTip("Start Recording Time (F3)");
    QAction *edit = makeAction("btnPEdit", "&Edit", &ribbon);
    group->addLargeButton(start);
    group->addSection();
    group->addSmallButton(edit);
    QCOMPARE(group->caption(), QStringLiteral("Periods"));

    auto *startButton = ribbon.findChild<QToolButton *>("btnCStart");
    QVERIFY(startButton);
    QCOMPARE(startButton->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(ribbon.findChild<QToolButton *>("btnPEdit")->toolButtonStyle(),
             Qt::ToolButtonTextBesideIcon);
    QCOMPARE(startButton->toolTip(), QStringLiteral("Start Recording Time (F3)"));

    QSignalSpy fired(start, &QAction::triggered);
    startButton->click();
    QCOMPARE(fired.count(), 1);
    start->setEnabled(false);
    QVERIFY(!startButton->isEnabled());
    startButton->click();
    QCOMPARE(fired.count(), 1);

    setKeyTip(start, "R");
    QCOMPARE(keyTip(start), QStringLiteral("R"));
}

void tst_Ribbon::tabsSwitchPages()
{
    Ribbon ribbon;
    ribbon.addTab("rbTimes", "Quillmark", "T");
    ribbon.addTab("rbDatabase", "Database", "D");
    ribbon.addTab("rbHelp", "Help", "H");
    QCOMPARE(ribbon.count(), 3);
    QCOMPARE(ribbon.currentIndex(), 0);
    QSignalSpy changed(&ribbon, &Ribbon::currentChanged);
    ribbon.setCurrentIndex(2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(ribbon.tab(2)->objectName(), QStringLiteral("rbHelp"));
    QCOMPARE(ribbon.tabCaption(1), QStringLiteral("Database"));

    QSignalSpy help(&ribbon, &Ribbon::helpClicked);
    ribbon.helpButton()->click();
    QCOMPARE(help.count(), 1);

    QSignalSpy doc(&ribbon, &Ribbon::documentNameChanged);
    ribbon.setDocumentName("a.qmz");
    ribbon.setDocumentName("a.qmz");
    QCOMPARE(doc.count(), 1);
}

void tst_Ribbon::applicationMenuAndRecentPane()
{
    Ribbon ribbon;
    ribbon.setApplicationButtonText("Quillmark");
    ribbon.show();
    RibbonAppMenu *menu = ribbon.applicationMenu();
    QAction *open = makeAction("mnuFileOpen", "&Open...", &ribbon);
    QAction *exit = makeAction("mnuFileExit", "E&xit", &ribbon);
    menu->addItem(open);
    menu->addSeparator();
    menu->setFooterAction(exit);

    ribbon.applicationButton()->click();
    QVERIFY(menu->isVisible());
    QSignalSpy opened(open, &QAction::triggered);
    menu->findChild<QToolButton *>("mnuFileOpen")->click();
    QCOMPARE(opened.count(), 1);
    QVERIFY(!menu->isVisible());

    RibbonRecentPane *pane = menu->recentPane();
    pane->setItems({"/tmp/a.qmz", "/tmp/b.qmz"});
    QCOMPARE(pane->items(), (QStringList{"/tmp/a.qmz", "/tmp/b.qmz"}));
    QSignalSpy clicked(pane, &RibbonRecentPane::itemClicked);
    pane->clickItem(1);
    pane->clickItem(2);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), 1);
    QCOMPARE(clicked.at(0).at(1).toString(), QStringLiteral("/tmp/b.qmz"));
}

void tst_Ribbon::touchModeEnlargesButtons()
{
    Ribbon ribbon;
    RibbonGroup *group = ribbon.addTab("rbTimes", "Quillmark", "T")->addGroup("Tasks");
    QToolButton *large = group->addLargeButton(makeAction("btnTAdd", "A&dd", &ribbon));
    QToolButton *small = group->addSmallButton(makeAction("btnTEdit", "Ed&it", &ribbon));
    const QSize largeBefore = large->iconSize();
    const QSize smallBefore = small->iconSize();
    ribbon.setTouchMode(true);
    QVERIFY(ribbon.touchMode());
    QVERIFY(large->iconSize().width() > largeBefore.width());
    QVERIFY(small->iconSize().width() > smallBefore.width());
    ribbon.setTouchMode(false);
    QCOMPARE(large->iconSize(), largeBefore);
}

QTEST_MAIN(tst_Ribbon)
#include "tst_Ribbon.moc"
