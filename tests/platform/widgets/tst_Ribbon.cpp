/*
 * Exercises the ribbon through its widgets: buttons that mirror actions, pages, the application
 * menu with its recent entries, touch size, captions and keyboard access. Tables cover the plain
 * text functions for key tips, mnemonics and recent entries. The keyboard tests share a window
 * whose focus sits in a line edit, so a letter the ribbon should have taken would turn up as typed
 * text. Their order of keys matters: pressing Alt shows the underlines, releasing it alone brings
 * up the tips, and letters then pick a tab, a button or a menu item. Looks are judged by comparing
 * grabbed images.
 */
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "platform/widgets/KeyboardRules.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/Ribbon.h"
#include "tests/support/Palettes.h"
#include "tests/support/Screenshots.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>

class tst_Ribbon : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { InstallKeyboardRules(); }   // as the program does at start
    void buttonsCarryTheirActionsNameAndState();
    void tabsSwitchPages();
    void applicationMenuAndRecentPane();
    void recentItemText_data();
    void recentItemText();
    void touchModeEnlargesButtons();
    void matchKeyTip_data();
    void matchKeyTip();
    void keyTipsAfterAlt();
    void altLetterOpensApplicationMenu();
    void mnemonicTexts_data();
    void mnemonicTexts();
    void menuKeyTips();
    void acceleratorsDrawnOnlyWhileShown();
    void captionsStayOnOneLineWhateverTheIconSize();
    void acceleratorsFollowAlt();
    void keyTipsInApplicationMenu();
    void groupCaptionsReadable_data();
    void groupCaptionsReadable();
    void focusedButtonLooksUnlikeATickedOne_data();
    void focusedButtonLooksUnlikeATickedOne();
};

// The tests find a button by its action's object name, so the name given here also serves as the
// key for findChild().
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
    // The status tip turns up as the button's tool tip below.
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
    // Disabled through the action, not the button: the button has to follow, and its click must
    // then leave the count at 1.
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
    // The first tab added becomes current without being asked for.
    QCOMPARE(ribbon.currentIndex(), 0);
    // Set up after the tabs are added, so the count covers the explicit switch alone.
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
    // Setting the same name again is no change and sends no second signal.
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
    // One click runs the action once and also closes the menu.
    QCOMPARE(opened.count(), 1);
    QVERIFY(!menu->isVisible());

    RibbonRecentPane *pane = menu->recentPane();
    pane->setItems({"/tmp/a.qmz", "/tmp/b.qmz"});
    QCOMPARE(pane->items(), (QStringList{"/tmp/a.qmz", "/tmp/b.qmz"}));
    QSignalSpy clicked(pane, &RibbonRecentPane::itemClicked);
    pane->clickItem(1);
    // Two entries have the indexes 0 and 1, so 2 is past the end and must be ignored without a
    // signal.
    pane->clickItem(2);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), 1);
    QCOMPARE(clicked.at(0).at(1).toString(), QStringLiteral("/tmp/b.qmz"));
    // Entries in one folder are told apart by their file name, shown first.
    QCOMPARE(pane->findChild<QListWidget *>()->item(1)->text(), QStringLiteral("b.qmz\n/tmp/b.qmz"));
    QCOMPARE(pane->findChild<QListWidget *>()->item(1)->toolTip(), PlainToolTip(QStringLiteral("/tmp/b.qmz")));
}

void tst_Ribbon::recentItemText_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    QTest::newRow("unix path") << "/home/anna/Documents/Quillmark/work.qmz" << "work.qmz\n/home/anna/Documents/Quillmark/work.qmz";
    // Backslashes separate folders too, whatever system the test runs on.
    QTest::newRow("windows path") << "C:\\Data\\old.qmz" << "old.qmz\nC:\\Data\\old.qmz";
    // The name equals the path here, so there is no second line repeating it.
    QTest::newRow("bare name") << "work.qmz" << "work.qmz";
    // Nothing follows the last slash, so there is no file name to put first and the path stands
    // alone.
    QTest::newRow("folder only") << "/tmp/" << "/tmp/";
    // A lone surrogate is not valid text. It has to be replaced by U+FFFD in both lines, the name
    // and the path.
    const QString raw(QChar(char16_t(0xDCFF))), shown(QChar::ReplacementCharacter);
    QTest::newRow("name not UTF-8") << "/tmp/a" + raw + "/b" + raw + ".qmz"
                                    << "b" + shown + ".qmz\n/tmp/a" + shown + "/b" + shown + ".qmz";
}

void tst_Ribbon::recentItemText()
{
    QFETCH(QString, path);
    QFETCH(QString, text);
    QCOMPARE(RecentItemText(path), text);
}

void tst_Ribbon::touchModeEnlargesButtons()
{
    Ribbon ribbon;
    RibbonGroup *group = ribbon.addTab("rbTimes", "Quillmark", "T")->addGroup("Tasks");
    QToolButton *large = group->addLargeButton(makeAction("btnTAdd", "A&dd", &ribbon));
    QToolButton *small = group->addSmallButton(makeAction("btnTEdit", "Ed&it", &ribbon));
    // Only growth is required, not a certain size; the value kept here also proves that leaving
    // touch mode restores the large icon exactly.
    const QSize largeBefore = large->iconSize();
    const QSize smallBefore = small->iconSize();
    ribbon.setTouchMode(true);
    QVERIFY(ribbon.touchMode());
    QVERIFY(large->iconSize().width() > largeBefore.width());
    QVERIFY(small->iconSize().width() > smallBefore.width());
    ribbon.setTouchMode(false);
    QCOMPARE(large->iconSize(), largeBefore);
}

void tst_Ribbon::matchKeyTip_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("open");
    QTest::newRow("one letter") << "A" << 0 << true;
    QTest::newRow("lower case") << "r" << 3 << true;
    // No tip is just "T", but TA and TD begin with it: -1 with open set means that more letters
    // may follow.
    QTest::newRow("first of two") << "T" << -1 << true;
    QTest::newRow("two letters") << "TD" << 2 << true;
    // The same -1 with open cleared means that no tip can be reached any more, so callers need
    // both results.
    QTest::newRow("no such tip") << "X" << -1 << false;
    QTest::newRow("wrong second letter") << "TX" << -1 << false;
}

void tst_Ribbon::matchKeyTip()
{
    QFETCH(QString, typed);
    QFETCH(int, index);
    QFETCH(bool, open);
    // Starts as the opposite of the expected value, so the row fails if the function leaves it
    // unset.
    bool isOpen = !open;
    // The indexes follow this list: A is 0, TA 1, TD 2 and R 3.
    QCOMPARE(MatchKeyTip({"A", "TA", "TD", "R"}, typed, &isOpen), index);
    QCOMPARE(isOpen, open);
}

namespace {
// A window with a ribbon and an edit holding the focus, as the main window has.
struct KeyTipWindow
{
    // Has to come first: members are built in order, and the actions below take this window as
    // their parent. Its destructor deletes them, along with the ribbon and the edit that the
    // layout puts into it.
    QWidget window;
    Ribbon *ribbon = new Ribbon;
    QLineEdit *edit = new QLineEdit;
    QAction *add = nullptr, *taskAdd = nullptr, *backup = nullptr;
    QAction *fileNew = new QAction("&New...", &window), *fileOpen = new QAction("&Open...", &window),
            *saveAs = new QAction("Save &As...", &window), *close = new QAction("&Close", &window),
            *about = new QAction("&About...", &window), *exit = new QAction("E&xit", &window);
    KeyTipWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(ribbon);
        layout->addWidget(edit);
        ribbon->setApplicationButtonText("Quillmark");
        // Together with T and D of the two tabs this gives the first level of tips: F, T, D.
        ribbon->setApplicationButtonKeyTip("F");
        RibbonTab *times = ribbon->addTab("rbTimes", "Quillmark", "T");
        add = new QAction("&Add", &window);
        setKeyTip(add, "A");
        taskAdd = new QAction("A&dd", &window);
        // The tip is independent of the caption, whose marked letter is D.
        setKeyTip(taskAdd, "TA");
        times->addGroup("Projects")->addLargeButton(add);
        times->addGroup("Tasks")->addLargeButton(taskAdd);
        backup = new QAction("&Backup", &window);
        setKeyTip(backup, "B");
        ribbon->addTab("rbDatabase", "Database", "D")->addGroup("Data")->addLargeButton(backup);
        RibbonAppMenu *menu = ribbon->applicationMenu();
        // The order of adding decides the order of the menu's tips, from New to Exit.
        for (QAction **a : {&fileNew, &fileOpen, &saveAs, &close})
            menu->addItem(*a);
        menu->addSeparator();
        menu->addItem(about);
        menu->setFooterAction(exit);
        window.resize(700, 300);
        window.show();
        // The keyboard tests rely on this: what the ribbon does not take ends up as text in the
        // edit.
        edit->setFocus();
    }
};
} // namespace

void tst_Ribbon::keyTipsAfterAlt()
{
    KeyTipWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QSignalSpy backups(w.backup, &QAction::triggered);
    QSignalSpy taskAdds(w.taskAdd, &QAction::triggered);
    QTest::keyPress(w.edit, Qt::Key_Alt, Qt::AltModifier);
    // Alt released with no other key in between is what brings up the tips.
    QTest::keyRelease(w.edit, Qt::Key_Alt);
    QCOMPARE(w.ribbon->shownKeyTips(), (QStringList{"F", "T", "D"}));
    const QString path = ScreenshotPath(QStringLiteral("ribbon-keytips.png"));
    // The picture is optional: without a path the step is skipped and the test goes on.
    if (!path.isEmpty())
        QVERIFY(w.window.grab().save(path));
    // D: the Database tab and its buttons' tips; B runs Backup and the tips go.
    QTest::keyClick(w.edit, Qt::Key_D);
    QCOMPARE(w.ribbon->currentIndex(), 1);
    QCOMPARE(w.ribbon->shownKeyTips(), QStringList{"B"});
    QTest::keyClick(w.edit, Qt::Key_B);
    QCOMPARE(backups.count(), 1);
    QVERIFY(w.ribbon->shownKeyTips().isEmpty());
    QVERIFY(w.edit->text().isEmpty());   // the letters went to the tips, not the edit

    // Two-letter tips narrow down; Esc steps back to the tabs, then ends.
    QTest::keyPress(w.edit, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(w.edit, Qt::Key_Alt);
    QTest::keyClick(w.edit, Qt::Key_T);
    QCOMPARE(w.ribbon->shownKeyTips(), (QStringList{"A", "TA"}));
    // The first T chose the tab; this one is the first letter of TA and drops the tip A from those
    // shown.
    QTest::keyClick(w.edit, Qt::Key_T);
    QCOMPARE(w.ribbon->shownKeyTips(), QStringList{"TA"});
    // Completes TA. Without the T before it, the same letter would have run the other button,
    // whose tip is A.
    QTest::keyClick(w.edit, Qt::Key_A);
    QCOMPARE(taskAdds.count(), 1);
    QTest::keyPress(w.edit, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(w.edit, Qt::Key_Alt);
    QTest::keyClick(w.edit, Qt::Key_T);
    QTest::keyClick(w.edit, Qt::Key_Escape);
    QCOMPARE(w.ribbon->shownKeyTips(), (QStringList{"F", "T", "D"}));
    QTest::keyClick(w.edit, Qt::Key_Escape);
    QVERIFY(w.ribbon->shownKeyTips().isEmpty());

    // Alt as part of a combination shows nothing; typing goes on as usual.
    QTest::keyPress(w.edit, Qt::Key_Alt, Qt::AltModifier);
    // A key pressed while Alt is down makes it a shortcut, so the release that follows must not
    // raise the tips.
    QTest::keyClick(w.edit, Qt::Key_F7, Qt::AltModifier);
    QTest::keyRelease(w.edit, Qt::Key_Alt);
    QVERIFY(w.ribbon->shownKeyTips().isEmpty());
    QTest::keyClick(w.edit, Qt::Key_X);
    // Exactly "x": none of the letters typed to the tips earlier leaked into the edit.
    QCOMPARE(w.edit->text(), QStringLiteral("x"));
}

void tst_Ribbon::altLetterOpensApplicationMenu()
{
    KeyTipWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // Alt+F in one stroke, without the tips having been brought up first.
    QTest::keyClick(w.edit, Qt::Key_F, Qt::AltModifier);
    RibbonAppMenu *menu = w.ribbon->applicationMenu();
    QTRY_VERIFY(menu->isVisible());
    // The first item holds the focus: Down goes on to the next, Enter runs it and closes the menu.
    QCOMPARE(QApplication::focusWidget(), menu->keyTipButtons().constFirst());
    QSignalSpy opens(w.fileOpen, &QAction::triggered);
    // The menu is a window of its own, so the keys go to its handle and no longer to the edit.
    QTest::keyClick(menu->windowHandle(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), menu->keyTipButtons().at(1));
    QTest::keyClick(menu->windowHandle(), Qt::Key_Return);
    QCOMPARE(opens.count(), 1);
    // Waits until the menu has gone before keys are sent to the edit again.
    QTRY_VERIFY(!menu->isVisible());
    // Alt+D opens the Database tab with its tips.
    QTest::keyClick(w.edit, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(w.ribbon->currentIndex(), 1);
    QCOMPARE(w.ribbon->shownKeyTips(), QStringList{"B"});
}

void tst_Ribbon::mnemonicTexts_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("hidden");
    QTest::newRow("first letter") << "&Add" << "A" << "Add";
    QTest::newRow("inner letter, lower case") << "A&dd" << "D" << "Add";
    QTest::newRow("dots stay") << "Save &As..." << "A" << "Save As...";
    QTest::newRow("none") << "Start" << "" << "Start";
    // The pair stays doubled because the result still serves as button text, where a single "&"
    // would mark a letter.
    QTest::newRow("escaped ampersand") << "Salt && Pepper" << "" << "Salt && Pepper";
    // The scan has to step over the pair and go on; the letter found is given in upper case.
    QTest::newRow("escaped, then a letter") << "&& then &x" << "X" << "&& then x";
    // With no letter behind it the "&" is dropped and marks nothing.
    QTest::newRow("lone at the end") << "Trailing &" << "" << "Trailing ";
}

void tst_Ribbon::mnemonicTexts()
{
    QFETCH(QString, caption);
    QFETCH(QString, letter);
    QFETCH(QString, hidden);
    const QChar got = MnemonicLetter(caption);
    // A null character stands for "no letter" and is compared as an empty text.
    QCOMPARE(got.isNull() ? QString() : QString(got), letter);
    QCOMPARE(HideMnemonic(caption), hidden);
}

void tst_Ribbon::menuKeyTips()
{
    // Save As and About share their letter: both stay reachable.
    QCOMPARE(MenuKeyTips({"&New...", "&Open...", "Save &As...", "&Close", "&About...", "E&xit"}),
             (QStringList{"N", "O", "A1", "C", "A2", "X"}));
    // An unmarked caption gets an empty tip and does not count as sharing the letter, so P needs
    // no number.
    QCOMPARE(MenuKeyTips({"Plain", "&Plain"}), (QStringList{"", "P"}));
}

namespace {
// One fixed pixel format without alpha lets two grabs be compared pixel by pixel.
QImage drawn(QWidget &w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}
} // namespace

// The "&" never shows; the underline shows only while accelerators are on.
void tst_Ribbon::acceleratorsDrawnOnlyWhileShown()
{
    QWidget host;
    QAction marked("&Add"), plain("Add"), escaped("Salt && Pepper");
    RibbonButton withMark(&marked, &host), without(&plain, &host), literal(&escaped, &host);
    // Equal sizes make the images comparable. The buttons lie on top of each other, which does no
    // harm because grab() renders one widget by itself.
    for (RibbonButton *b : {&withMark, &without, &literal})
        b->resize(120, 30);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    // The button's own text has no lone "&": no Alt+A shortcut of its own.
    QCOMPARE(withMark.text(), QStringLiteral("Add"));
    QCOMPARE(literal.text(), QStringLiteral("Salt && Pepper"));
    // With accelerators off, a marked caption must draw exactly like one that has no mark.
    QCOMPARE(drawn(withMark), drawn(without));
    withMark.setAcceleratorsShown(true);
    QCOMPARE(withMark.paintedText(), QStringLiteral("&Add"));
    QVERIFY(drawn(withMark) != drawn(without));
    // "&&" draws one "&" in both states: it is no accelerator.
    const QImage before = drawn(literal);
    literal.setAcceleratorsShown(true);
    QCOMPARE(drawn(literal), before);

    // The action is changed, not the button, so this also checks that the button listens to its
    // action.
    marked.setText("De&lete");   // a changed caption follows, still without its "&"
    QCOMPARE(withMark.text(), QStringLiteral("Delete"));
}

void tst_Ribbon::captionsStayOnOneLineWhateverTheIconSize()
{
    // One theme icon comes only at 16 pixels, the other at the full 32: both captions sit alike.
    auto iconOf = [](int side) {
        // An icon made from one pixmap offers that size alone, and QIcon does not scale it up: the
        // small one stays at 16 pixels.
        QPixmap pm(side, side);
        pm.fill(Qt::darkBlue);
        return QIcon(pm);
    };
    QWidget host;
    QAction small("Backup"), full("Backup");
    small.setIcon(iconOf(16));
    full.setIcon(iconOf(32));
    RibbonButton a(&small, &host), b(&full, &host);
    for (RibbonButton *button : {&a, &b}) {
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(true);
        // Both get the same 32-pixel space, so the caption must be placed by this size and not by
        // the picture actually drawn.
        button->setIconSize(QSize(32, 32));
        button->resize(60, 64);
    }
    a.move(100, 0);   // apart, and away from where the pointer may rest
    b.move(170, 0);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const QImage left = drawn(a), right = drawn(b);
    // The caption's rows, inside the buttons' frames (focus and frame may differ).
    const QRect caption(8, 40, left.width() - 16, left.height() - 46);
    QCOMPARE(left.copy(caption), right.copy(caption));
}

void tst_Ribbon::acceleratorsFollowAlt()
{
    KeyTipWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    auto *button = w.ribbon->findChild<RibbonButton *>();
    QVERIFY(button);
    QTest::keyPress(w.edit, Qt::Key_Alt, Qt::AltModifier);
    // The underlines come with the press already, while the tips wait for the release.
    QVERIFY(w.ribbon->acceleratorsShown());
    QVERIFY(button->acceleratorsShown());
    QTest::keyRelease(w.edit, Qt::Key_Alt);   // the tips come up: accelerators stay
    QVERIFY(button->acceleratorsShown());
    // At the first level of tips a single Esc ends the mode and takes the underlines with it.
    QTest::keyClick(w.edit, Qt::Key_Escape);
    QVERIFY(!button->acceleratorsShown());
    // Alt+F7 is a shortcut: underlines while Alt is down, gone with it.
    QTest::keyPress(w.edit, Qt::Key_F7, Qt::AltModifier);   // Alt goes down first
    QVERIFY(button->acceleratorsShown());
    QTest::keyRelease(w.edit, Qt::Key_F7, Qt::AltModifier);   // and up last
    QVERIFY(!button->acceleratorsShown());
    QVERIFY(w.ribbon->shownKeyTips().isEmpty());
}

void tst_Ribbon::keyTipsInApplicationMenu()
{
    KeyTipWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    RibbonAppMenu *menu = w.ribbon->applicationMenu();
    QSignalSpy opened(w.fileOpen, &QAction::triggered);
    QSignalSpy abouts(w.about, &QAction::triggered);
    QSignalSpy saves(w.saveAs, &QAction::triggered);
    // Save As and About both mark A and are numbered in menu order; the other letters are unique
    // and stand alone.
    const QStringList menuTips{"N", "O", "A1", "C", "A2", "X"};

    // Alt, F: the menu with its items' tips; O runs Open.
    QTest::keyPress(w.edit, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(w.edit, Qt::Key_Alt);
    QTest::keyClick(w.edit, Qt::Key_F);
    QVERIFY(menu->isVisible());
    QCOMPARE(w.ribbon->shownKeyTips(), menuTips);
    QVERIFY(menu->findChild<RibbonButton *>()->acceleratorsShown());
    const QString path = ScreenshotPath(QStringLiteral("appmenu-keytips.png"));
    if (!path.isEmpty())
        QVERIFY(menu->grab().save(path));
    // Sent to the menu now, since the open popup is what receives the keys.
    QTest::keyClick(menu, Qt::Key_O);
    QCOMPARE(opened.count(), 1);
    QVERIFY(!menu->isVisible());
    QVERIFY(w.ribbon->shownKeyTips().isEmpty());

    // Alt+F straight away; A narrows to the two A tips, 2 runs About.
    QTest::keyClick(w.edit, Qt::Key_F, Qt::AltModifier);
    QVERIFY(menu->isVisible());
    QCOMPARE(w.ribbon->shownKeyTips(), menuTips);
    // A alone completes no tip, so nothing runs yet.
    QTest::keyClick(menu, Qt::Key_A);
    QCOMPARE(w.ribbon->shownKeyTips(), (QStringList{"A1", "A2"}));
    QTest::keyClick(menu, Qt::Key_2);
    QCOMPARE(abouts.count(), 1);
    // Guards against the other item with the letter A being run instead.
    QCOMPARE(saves.count(), 0);
    QVERIFY(!menu->isVisible());

    // A disabled item does nothing and keeps the menu; Esc steps back to the ribbon's tips.
    w.saveAs->setEnabled(false);
    QTest::keyClick(w.edit, Qt::Key_F, Qt::AltModifier);
    QTest::keyClick(menu, Qt::Key_A);
    // Completes A1, the tip of the disabled Save As: the action must not fire, and the list goes
    // back from the narrowed tips to the full set.
    QTest::keyClick(menu, Qt::Key_1);
    QCOMPARE(saves.count(), 0);
    QVERIFY(menu->isVisible());
    QCOMPARE(w.ribbon->shownKeyTips(), menuTips);
    QTest::keyClick(menu, Qt::Key_Escape);
    QVERIFY(!menu->isVisible());
    // The menu was opened directly by Alt+F, yet Esc still leads to the ribbon's first level and
    // not straight out.
    QCOMPARE(w.ribbon->shownKeyTips(), (QStringList{"F", "T", "D"}));
    QTest::keyClick(w.edit, Qt::Key_Escape);
    QVERIFY(w.ribbon->shownKeyTips().isEmpty());

    // Opened by the mouse, the menu shows no tips.
    w.ribbon->applicationButton()->click();
    QVERIFY(menu->isVisible());
    // The tips belong to keyboard use, so the same menu opened by a click leaves them off.
    QVERIFY(w.ribbon->shownKeyTips().isEmpty());
    menu->hide();
}

void tst_Ribbon::groupCaptionsReadable_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("changedAfterwards");   // the desktop's scheme changes while it runs
    QTest::newRow("light") << false << false;
    QTest::newRow("dark") << true << false;
    // "dark" names the scheme at the end, so this row starts out light.
    QTest::newRow("light to dark") << true << true;
    QTest::newRow("dark to light") << false << true;
}

void tst_Ribbon::groupCaptionsReadable()
{
    QFETCH(bool, dark);
    QFETCH(bool, changedAfterwards);
    // In the rows that change later the ribbon is built under the opposite scheme, so colours
    // fixed at construction would be caught.
    auto scope = std::make_unique<PaletteScope>(changedAfterwards ? !dark : dark);
    Ribbon ribbon;
    RibbonGroup *group = ribbon.addTab("rbTimes", "Quillmark", "T")->addGroup("Projects");
    if (changedAfterwards) {
        // Ends the first scope before the next begins. Plain assignment would build the new one
        // first and destroy the old one after it.
        scope.reset();
        scope = std::make_unique<PaletteScope>(dark);
    }
    ribbon.show();
    QLabel *caption = nullptr;
    // The caption label is found by its text among the labels of the group.
    for (QLabel *label : group->findChildren<QLabel *>())
        if (label->text() == "Projects")
            caption = label;
    QVERIFY(caption);
    // A change of the desktop's scheme reaches the widgets as events.
    QTRY_COMPARE(caption->palette().color(QPalette::WindowText), RibbonCaptionColor(TestPalette(dark)));
    const int text = caption->palette().color(QPalette::WindowText).lightness();
    const int back = group->palette().color(QPalette::Window).lightness();
    // Lightness runs from 0 to 255. This check stands apart from the colour comparison above,
    // which would also pass if RibbonCaptionColor itself picked something unreadable.
    QVERIFY2(std::abs(text - back) >= 100, qPrintable(QStringLiteral("%1 on %2").arg(text).arg(back)));
}

void tst_Ribbon::focusedButtonLooksUnlikeATickedOne_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Reached by Tab, a ribbon button shows a focus mark of its own: not nothing, and not the look of a
// ticked toggle such as "Filter".
void tst_Ribbon::focusedButtonLooksUnlikeATickedOne()
{
    QFETCH(bool, dark);
    // Declared before the window, so the palette is still in force while the widgets are
    // destroyed.
    PaletteScope palette(dark);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *ribbon = new Ribbon;
    auto *edit = new QLineEdit;
    layout->addWidget(ribbon);
    layout->addWidget(edit);
    // Destroyed before the window, it removes itself from its parent, so it is not deleted twice.
    QAction toggle("Filte&r", &window);
    toggle.setObjectName("btnUpA");
    toggle.setCheckable(true);
    QToolButton *button = ribbon->addTab("rbTimes", "Quillmark", "T")->addGroup("Projects")->addSmallButton(&toggle);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Many styles draw a focus mark only when this is set on the window, and a focus set from code
    // does not count as keyboard use.
    window.setAttribute(Qt::WA_KeyboardFocusChange);   // as after Tab
    edit->setFocus();
    const QImage plain = button->grab().toImage();
    button->setFocus(Qt::TabFocusReason);
    QVERIFY(button->hasFocus());
    const QImage focused = button->grab().toImage();
    // The focus leaves before the toggle is ticked, so this third picture shows the tick without a
    // focus mark.
    edit->setFocus();
    toggle.setChecked(true);
    const QImage ticked = button->grab().toImage();
    // The mark is a frame along the edge: the face inside stays as it is unfocused, while a
    // ticked button's face changes.
    auto faceDiffers = [](const QImage &a, const QImage &b) {
        // Leaves out three pixels along each side, the room granted to the focus frame; one
        // differing pixel further in counts as a changed face.
        for (int y = 3; y < a.height() - 3; ++y)
            for (int x = 3; x < a.width() - 3; ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    return true;
        return false;
    };
    QVERIFY2(focused != plain, "no focus mark");
    QVERIFY2(!faceDiffers(focused, plain), "the focus mark changes the face, as ticking does");
    // Also proves that the comparison can see a changed face at all, without which the check
    // before it would mean little.
    QVERIFY(faceDiffers(ticked, plain));
    // Ticked and focused at once: the mark must still show on top of the ticked look.
    button->setFocus(Qt::TabFocusReason);
    QVERIFY2(button->grab().toImage() != ticked, "a ticked button loses its focus mark");
    const QString path = ScreenshotPath(QString("ribbon-focus-%1.png").arg(dark ? "dark" : "light"));
    if (!path.isEmpty()) {
        // The three states are stacked from top to bottom: plain, focused, ticked.
        QImage all(plain.width(), plain.height() * 3, QImage::Format_ARGB32);
        QPainter p(&all);
        p.drawImage(0, 0, plain);
        p.drawImage(0, plain.height(), focused);
        p.drawImage(0, 2 * plain.height(), ticked);
        // Painting has to be finished before the image is saved.
        p.end();
        QVERIFY(all.save(path));
    }
}

QTEST_MAIN(tst_Ribbon)
#include "tst_Ribbon.moc"
