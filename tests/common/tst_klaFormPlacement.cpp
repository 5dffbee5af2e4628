/*
 * Checks how a window's position, size and state are saved under a per-form key and brought back.
 * The key, the two clamping rules and the fitting to screens are plain functions tested with fixed
 * numbers. StoreFormPlacement() is tested with real widgets, saving when its first argument is
 * true and restoring when it is false. On restore, stored values must pass the screen-size rules
 * and the window must also land inside the screen's available area. Tests write to RegistryStore
 * directly to plant or inspect values, and each runs in a fresh temporary home.
 */
#include "common/klaFormPlacement.h"
#include "platform/ini/RegistryStore.h"
#include "tests/support/TempHome.h"
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtTest>

class TestKlaFormPlacement : public QObject
{
    Q_OBJECT
private slots:
    // Several tests use the same QMMain key, so values left by one would be restored by another if
    // they shared a home.
    void init() { m_home = std::make_unique<TempHomeFixture>(); }
    void cleanup() { m_home.reset(); }
    void key_data();
    void key();
    void saveClamp_data();
    void saveClamp();
    void restoreClamp_data();
    void restoreClamp();
    void roundTripKeepsTheWindowAsItWas();
    void minimisedSaveKeepsEarlierValues();
    void restoreWithoutKeyOrWithMissingValues();
    void restoreClampsToThePrimaryScreen();
    void fitToScreen_data();
    void fitToScreen();
    void restoreLandsOnTheScreen();

private:
    // Held by pointer so that its life runs from init() to cleanup() and not as long as the test
    // object.
    std::unique_ptr<TempHomeFixture> m_home;
};

// A leading T or t of the form name and of the suffix becomes C, each on its own: "Tools" gives
// "Cools", and "tabForm" gives "CabForm".
void TestKlaFormPlacement::key_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("key");
    QTest::newRow("main window") << "QMMain" << "Quillmark"
                                 << "HKCU\\Software\\Pennalow8\\FormDataQuillmark\\QMMain";
    QTest::newRow("suffix T") << "QMMain" << "Tools" << "HKCU\\Software\\Pennalow8\\FormDataCools\\QMMain";
    QTest::newRow("form t") << "tabForm" << "Quillmark"
                            << "HKCU\\Software\\Pennalow8\\FormDataQuillmark\\CabForm";
    // An empty suffix leaves plain "FormData" as the parent key.
    QTest::newRow("form T") << "TQMMain" << "" << "HKCU\\Software\\Pennalow8\\FormData\\CQMMain";
    // The second letter stays: "Tt" gives "Ct", and "tT" gives "CT".
    QTest::newRow("only the first letter") << "Tt" << "tT" << "HKCU\\Software\\Pennalow8\\FormDataCT\\Ct";
}

void TestKlaFormPlacement::key()
{
    QFETCH(QString, form);
    QFETCH(QString, suffix);
    QFETCH(QString, key);
    QCOMPARE(FormPlacementKey(form, suffix), key);
}

// The two axes are judged separately against a 1920x1080 screen. A negative value becomes 0, and
// one beyond the screen becomes 650 for the left or 450 for the top.
void TestKlaFormPlacement::saveClamp_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QPoint>("saved");
    QTest::newRow("inside") << QPoint(100, 200) << QPoint(100, 200);
    QTest::newRow("negative") << QPoint(-8, -8) << QPoint(0, 0);
    QTest::newRow("right of screen") << QPoint(1921, 10) << QPoint(650, 10);
    QTest::newRow("below screen") << QPoint(10, 1081) << QPoint(10, 450);
    // The test is strictly greater: 1920 stays, while 1921 above becomes 650.
    QTest::newRow("on the edge stays") << QPoint(1920, 1080) << QPoint(1920, 1080);
}

void TestKlaFormPlacement::saveClamp()
{
    QFETCH(QPoint, pos);
    QFETCH(QPoint, saved);
    QCOMPARE(PlacementForSave(pos, QSize(1920, 1080)), saved);
}

// A position off the screen goes to 0 here, not to 650 or 450 as on saving. Those two numbers
// replace sizes that are too large.
void TestKlaFormPlacement::restoreClamp_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QRect>("restored");
    QTest::newRow("inside") << QRect(10, 20, 800, 600) << QRect(10, 20, 800, 600);
    QTest::newRow("negative left") << QRect(-50, 20, 800, 600) << QRect(0, 20, 800, 600);
    QTest::newRow("negative top") << QRect(10, -1, 800, 600) << QRect(10, 0, 800, 600);
    QTest::newRow("top below screen") << QRect(10, 1200, 800, 600) << QRect(10, 0, 800, 600);
    QTest::newRow("left right of screen") << QRect(2000, 20, 800, 600) << QRect(0, 20, 800, 600);
    QTest::newRow("width 5000") << QRect(0, 0, 5000, 600) << QRect(0, 0, 650, 600);
    // Sizes may exceed the screen by up to 20: 1930 is within 1940 and stays, while 1941 falls
    // back to 650. For the height the limit is 1100.
    QTest::newRow("width 1930 stays") << QRect(0, 0, 1930, 600) << QRect(0, 0, 1930, 600);
    QTest::newRow("width 1941") << QRect(0, 0, 1941, 600) << QRect(0, 0, 650, 600);
    QTest::newRow("height 1101") << QRect(0, 0, 800, 1101) << QRect(0, 0, 800, 450);
    QTest::newRow("height 1100 stays") << QRect(0, 0, 800, 1100) << QRect(0, 0, 800, 1100);
}

void TestKlaFormPlacement::restoreClamp()
{
    QFETCH(QRect, stored);
    QFETCH(QRect, restored);
    QCOMPARE(PlacementForRestore(stored, QSize(1920, 1080)), restored);
}

void TestKlaFormPlacement::roundTripKeepsTheWindowAsItWas()
{
    QWidget a;
    a.move(40, 30);
    a.resize(320, 240);
    a.show();
    QVERIFY(QTest::qWaitForWindowExposed(&a));
    // Read back after the window is exposed, since the window system may place it somewhere other
    // than 40,30.
    const QPoint pos = a.pos();
    QVERIFY(StoreFormPlacement(true, &a, "QMMain", "Quillmark", 500, 700, 0));

    RegistryStore reg;
    const QString key = "HKCU\\Software\\Pennalow8\\FormDataQuillmark\\QMMain";
    // A missing value would be an empty optional, so it cannot pass for a stored number.
    QCOMPARE(reg.readInteger(key, "CWidth"), std::optional<int>(320));
    QCOMPARE(reg.readInteger(key, "CHeight"), std::optional<int>(240));
    QCOMPARE(reg.readString(key, "CState"), std::optional<QString>("wsNormal"));

    // Never moved or sized by the test, so its geometry can only come from the restore. The 500
    // and 700 in the call do not replace the stored 320x240.
    QWidget b;
    QVERIFY(StoreFormPlacement(false, &b, "QMMain", "Quillmark", 500, 700, 0));
    QCOMPARE(b.pos(), pos);
    QCOMPARE(b.size(), QSize(320, 240));
}

// Saving a minimised window still returns true and creates the key, but leaves the values alone,
// so the last normal placement survives.
void TestKlaFormPlacement::minimisedSaveKeepsEarlierValues()
{
    const QString key = "HKCU\\Software\\Pennalow8\\FormDataQuillmark\\QMMain";
    QWidget w;
    w.showMinimized();
    QVERIFY(StoreFormPlacement(true, &w, "QMMain", "Quillmark"));
    RegistryStore reg;
    QVERIFY(reg.keyExists(key));   // created, but nothing written
    QVERIFY(!reg.valueExists(key, "CLeft"));

    // A planted value that no real save here would produce, so an overwrite would show.
    reg.writeInteger(key, "CLeft", 11);
    QVERIFY(StoreFormPlacement(true, &w, "QMMain", "Quillmark"));
    QCOMPARE(reg.readInteger(key, "CLeft"), std::optional<int>(11));
}

void TestKlaFormPlacement::restoreWithoutKeyOrWithMissingValues()
{
    QWidget w;
    w.move(5, 6);
    w.resize(100, 90);
    // With no key for the form the restore returns false, yet it creates the parent key.
    QVERIFY(!StoreFormPlacement(false, &w, "Backup", "Quillmark"));
    RegistryStore reg;
    QVERIFY(reg.keyExists("HKCU\\Software\\Pennalow8\\FormDataQuillmark"));   // made when restoring

    const QString key = "HKCU\\Software\\Pennalow8\\FormDataQuillmark\\Backup";
    reg.writeInteger(key, "CLeft", 300);
    reg.writeInteger(key, "CTop", 300);
    // With one of the four values missing none is applied: the call returns true because the key
    // exists, but the widget keeps its place and size.
    reg.writeInteger(key, "CWidth", 300);   // CHeight missing
    QVERIFY(StoreFormPlacement(false, &w, "Backup", "Quillmark"));
    QCOMPARE(w.pos(), QPoint(5, 6));
    QCOMPARE(w.size(), QSize(100, 90));
}

// The values are built from the real screen size, so the limits are met on any machine. The top is
// one past its limit and goes to 0, the width one past the allowed 20 and becomes 650, and the
// height of 200 is kept.
void TestKlaFormPlacement::restoreClampsToThePrimaryScreen()
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QString key = "HKCU\\Software\\Pennalow8\\FormDataQuillmark\\QMMain";
    RegistryStore reg;
    reg.writeInteger(key, "CLeft", -30);
    reg.writeInteger(key, "CTop", screen.height() + 1);
    reg.writeInteger(key, "CWidth", screen.width() + 21);
    reg.writeInteger(key, "CHeight", 200);
    QWidget w;
    QVERIFY(StoreFormPlacement(false, &w, "QMMain", "Quillmark"));
    QCOMPARE(w.pos(), QPoint(0, 0));
    QCOMPARE(w.size(), QSize(650, 200));
}

using Areas = QList<QRect>;

// The screen with the largest overlap is chosen, or the first in the list if none overlaps. The
// frame is cut to that area's size, then moved just far enough to lie inside.
void TestKlaFormPlacement::fitToScreen_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<Areas>("areas");
    QTest::addColumn<QRect>("fitted");
    const QRect big(0, 0, 1600, 960);
    // 1600x1000 at scale 2: Qt reports 800x500 logical, less the panel.
    const QRect scaled(0, 0, 800, 480);
    QTest::newRow("fits as it is") << QRect(100, 100, 600, 400) << Areas{big} << QRect(100, 100, 600, 400);
    // The height of 515 is cut to 480, which forces the top to 0. The width fits, so the left
    // moves back to 800 - 664 = 136.
    QTest::newRow("scale 2, saved at scale 1") << QRect(338, 209, 664, 515) << Areas{scaled}
                                               << QRect(136, 0, 664, 480);
    QTest::newRow("smaller screen, too wide and tall") << QRect(0, 0, 1930, 1100) << Areas{big}
                                                       << QRect(0, 0, 1600, 960);
    // The left becomes 1600 - 650 = 950 and the top 960 - 450 = 510, with the size unchanged.
    QTest::newRow("past the right and bottom edge") << QRect(1400, 900, 650, 450) << Areas{big}
                                                    << QRect(950, 510, 650, 450);
    QTest::newRow("panel at the top") << QRect(10, 0, 300, 200) << Areas{QRect(0, 32, 1600, 968)}
                                      << QRect(10, 32, 300, 200);
    // 1200 of the frame's columns lie on the left screen and 100 on the primary, so the left one
    // wins. The width is cut to its 1280, which leaves -1280 as the only possible left.
    QTest::newRow("second screen at the left") << QRect(-1200, 100, 1300, 800)
                                               << Areas{big, QRect(-1280, 0, 1280, 1024)}
                                               << QRect(-1280, 100, 1280, 800);
    // No area is touched, so the first one is used: 1600 - 640 = 960.
    QTest::newRow("screen gone: the primary") << QRect(3000, 50, 640, 480) << Areas{big, QRect(1600, 0, 1024, 768)}
                                              << QRect(960, 50, 640, 480);
    // 100 columns lie on the first screen and 500 on the second, so the frame moves right to 1600.
    QTest::newRow("mostly on the second") << QRect(1500, 10, 600, 300)
                                          << Areas{big, QRect(1600, 0, 1024, 768)}
                                          << QRect(1600, 10, 600, 300);
    // With no area to fit into, the frame comes back as it was.
    QTest::newRow("no screen known") << QRect(5, 6, 7, 8) << Areas{} << QRect(5, 6, 7, 8);
}

void TestKlaFormPlacement::fitToScreen()
{
    QFETCH(QRect, frame);
    QFETCH(Areas, areas);
    QFETCH(QRect, fitted);
    QCOMPARE(FitPlacementToScreens(frame, areas), fitted);
}

void TestKlaFormPlacement::restoreLandsOnTheScreen()
{
    // Inside the rules of the stored values (width within screen + 20, left on the screen), but
    // past its right and bottom edges.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QString key = "HKCU\\Software\\Pennalow8\\FormDataQuillmark\\QMMain";
    RegistryStore reg;
    // Left and width both pass the stored-value rules, so only the later fitting can bring the
    // window inside.
    reg.writeInteger(key, "CLeft", screen.width() - 10);
    reg.writeInteger(key, "CTop", screen.height() / 2);
    reg.writeInteger(key, "CWidth", screen.width() + 20);
    reg.writeInteger(key, "CHeight", screen.height() + 20);
    QWidget w;
    // Qt does not let a widget shrink below its minimum size, so the restore has to deal with the
    // minimum too or the window could not fit.
    w.setMinimumSize(screen + QSize(10, 10));   // a minimum made for larger screens
    QVERIFY(StoreFormPlacement(false, &w, "QMMain", "Quillmark"));
    QVERIFY2(area.contains(w.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(w.x()).arg(w.y())
                                                         .arg(w.width()).arg(w.height())));
}

QTEST_MAIN(TestKlaFormPlacement)
#include "tst_klaFormPlacement.moc"
