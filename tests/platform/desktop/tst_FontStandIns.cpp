/*
 * Checks the list of font families given for a Windows font name, first as plain data and then
 * through Qt's real font matching. The first test passes the system font explicitly, so its rows
 * do not depend on the machine; the second leaves it to the function's default and asks which face
 * is really used.
 */
#include "platform/desktop/FontStandIns.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

// The Windows font names our forms use all end in one family, with the system font behind it.
class tst_FontStandIns : public QObject
{
    Q_OBJECT
private slots:
    void families_data();
    void families();
    void windowsFacesLookAlike();
};

void tst_FontStandIns::families_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QStringList>("expected");
    // Order matters: Qt tries the families from left to right, so the system font serves only when
    // the first is missing.
    const QStringList sans{"Liberation Sans", "Cantarell"};
    QTest::newRow("Tahoma") << "Tahoma" << "Cantarell" << sans;
    QTest::newRow("Segoe UI") << "Segoe UI" << "Cantarell" << sans;
    QTest::newRow("Verdana") << "Verdana" << "Cantarell" << sans;
    QTest::newRow("Arial") << "Arial" << "Cantarell" << sans;
    QTest::newRow("MS Sans Serif") << "MS Sans Serif" << "Cantarell" << sans;
    QTest::newRow("MS Shell Dlg 2") << "MS Shell Dlg 2" << "Cantarell" << sans;
    // Names are matched without regard to case or surrounding blanks.
    QTest::newRow("any case, blanks around") << "  segoe ui " << "Cantarell" << sans;
    QTest::newRow("generic sans-serif") << "sans-serif" << "Cantarell" << sans;
    QTest::newRow("no name") << "" << "Cantarell" << sans;
    QTest::newRow("system font is the stand-in") << "Tahoma" << "liberation sans" << QStringList{"Liberation Sans"};
    // An empty system font adds no empty entry to the list.
    QTest::newRow("no system font") << "Tahoma" << "" << QStringList{"Liberation Sans"};
    // Other faces keep the font system's own substitutes (Courier New becomes a monospace face).
    QTest::newRow("Courier New") << "Courier New" << "Cantarell" << QStringList{"Courier New"};
    QTest::newRow("Times New Roman") << "Times New Roman" << "Cantarell" << QStringList{"Times New Roman"};
}

void tst_FontStandIns::families()
{
    QFETCH(QString, name);
    QFETCH(QString, system);
    QFETCH(QStringList, expected);
    QCOMPARE(FontStandInFamilies(name, system), expected);
}

void tst_FontStandIns::windowsFacesLookAlike()
{
    if (!QFontDatabase::families().contains(QStringLiteral("Liberation Sans")))
        QSKIP("Liberation Sans (fonts-liberation2) is not installed");
    for (const char *face : {"Tahoma", "Segoe UI", "Verdana", "MS Sans Serif", "sans-serif"}) {
        QFont f;
        f.setFamilies(FontStandInFamilies(QLatin1String(face)));
        // QFontInfo reports the face the font system picked, whereas QFont would only repeat the
        // request.
        QCOMPARE(QFontInfo(f).family(), QStringLiteral("Liberation Sans"));
    }
}

QTEST_MAIN(tst_FontStandIns)
#include "tst_FontStandIns.moc"
