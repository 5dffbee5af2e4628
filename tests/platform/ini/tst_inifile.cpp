#include "platform/ini/IniFile.h"
#include "platform/ini/RegistryStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestIniFile : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

    static QByteArray utf16(const QString &text)
    {
        QByteArray b("\xFF\xFE", 2);
        b.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        return b;
    }
    static void writeBytes(const QString &p, const QByteArray &bytes)
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray readBytes(const QString &p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void roundTripKeepsOrderAndUtf16()
    {
        const QString p = path("order.ini");
        {
            IniFile ini(p);
            ini.writeString("General", "Zeta", "z");
            ini.writeString("General", "Alpha", "äöü € 𝄞");
            ini.writeInteger("MRU", "0", 42);
            ini.writeBool("General", "Sound", true);
            ini.writeFloat("General", "DefBilling", 12.5);
            QVERIFY(ini.save());
        }
        const QByteArray bytes = readBytes(p);
        QVERIFY(bytes.startsWith("\xFF\xFE"));
        QCOMPARE(bytes, utf16("[General]\r\nZeta=z\r\nAlpha=äöü € 𝄞\r\nSound=1\r\nDefBilling=12.5\r\n"
                              "\r\n[MRU]\r\n0=42\r\n"));
        IniFile back(p);
        QCOMPARE(back.readSection("general"), QStringList({"Zeta", "Alpha", "Sound", "DefBilling"}));
        QCOMPARE(back.readString("GENERAL", "alpha"), QString("äöü € 𝄞"));
        QCOMPARE(back.readBool("general", "sound"), true);
        QCOMPARE(back.readFloat("General", "DefBilling"), 12.5);
        QCOMPARE(back.readInteger("mru", "0"), 42);
    }

    void namesMatchWithoutCase()
    {
        IniFile ini(path("case.ini"));
        ini.writeString("Colors", "Hidden", "1");
        ini.writeString("COLORS", "HIDDEN", "2");
        QCOMPARE(ini.sections(), QStringList({"Colors"}));
        QCOMPARE(ini.readSection("colors"), QStringList({"Hidden"}));
        QCOMPARE(ini.readString("colors", "hidden"), QString("2"));
        ini.deleteKey("colors", "HIDDEN");
        QVERIFY(!ini.valueExists("Colors", "Hidden"));
        QVERIFY(ini.sectionExists("COLORS"));
        ini.eraseSection("cOlOrS");
        QVERIFY(!ini.sectionExists("Colors"));
    }

    void valueForms_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("asInteger");
        QTest::addColumn<bool>("asBool");
        QTest::newRow("plain") << "17" << 17 << true;
        QTest::newRow("zero") << "0" << 0 << false;
        QTest::newRow("negative") << "-3" << -3 << true;
        QTest::newRow("hex dollar") << "$1F" << 31 << true;
        QTest::newRow("hex 0x") << "0x10" << 16 << true;
        QTest::newRow("text gives default") << "yes" << -1 << true;
        QTest::newRow("empty gives default") << "" << -1 << true;
        QTest::newRow("too large gives default") << "99999999999" << -1 << true;
    }
    void valueForms()
    {
        QFETCH(QString, stored);
        QFETCH(int, asInteger);
        QFETCH(bool, asBool);
        IniFile ini(path("forms.ini"));
        ini.writeString("S", "K", stored);
        QCOMPARE(ini.readInteger("S", "K", -1), asInteger);
        QCOMPARE(ini.readBool("S", "K", true), asBool);
    }

    void damagedFilesReadAsDefaults_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("keepsBackup");
        QTest::newRow("empty") << QByteArray() << "def" << false;
        QTest::newRow("bom only") << QByteArray("\xFF\xFE", 2) << "def" << false;
        QTest::newRow("utf8 text") << QByteArray("[General]\nKey=utf8\n") << "utf8" << true;
        QTest::newRow("utf16 without bom")
            << utf16("[General]\r\nKey=nobom\r\n").mid(2) << "nobom" << true;
        QTest::newRow("odd byte count") << utf16("[General]\r\nKey=v\r\n") + QByteArray("x") << "v"
                                        << true;
        QTest::newRow("binary junk") << QByteArray("\x00\x01\x02\xff\xfe\x00[", 7) << "def" << true;
        QTest::newRow("key before section") << utf16("Key=lost\r\n[General]\r\n") << "def" << false;
    }
    void damagedFilesReadAsDefaults()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QFETCH(bool, keepsBackup);
        const QString p = path(QStringLiteral("damaged-%1.ini").arg(QTest::currentDataTag()));
        writeBytes(p, bytes);
        IniFile ini(p);
        QCOMPARE(ini.readString("General", "Key", "def"), expected);
        ini.writeString("General", "Other", "x");
        QVERIFY(ini.save());
        QCOMPARE(QFile::exists(p + ".bak"), keepsBackup);
        if (keepsBackup)
            QCOMPARE(readBytes(p + ".bak"), bytes);
        QVERIFY(readBytes(p).startsWith("\xFF\xFE"));
        QCOMPARE(IniFile(p).readString("General", "Other"), QString("x"));
    }

    void failedSaveLeavesFileIntact()
    {
        const QString p = path("nodir/sub/x.ini");
        IniFile ini(p);
        ini.writeString("A", "B", "C");
        QVERIFY(!ini.save());
        QVERIFY(!QFile::exists(p));
    }

    void lineBreaksInValuesDoNotSplitEntries()
    {
        const QString p = path("breaks.ini");
        IniFile ini(p);
        ini.writeString("A", "Path", "one\r\ntwo=three");
        QVERIFY(ini.save());
        IniFile back(p);
        QCOMPARE(back.readSection("A"), QStringList({"Path"}));
        QCOMPARE(back.readString("A", "Path"), QString("one  two=three"));
    }

    void registryKeysAndValues()
    {
        RegistryStore reg(path("reg/registry.ini"));
        const QString key = "Software\\Pennalow8\\FormDataQuillmark";
        QVERIFY(!reg.keyExists(key));
        reg.createKey(key);
        QVERIFY(reg.keyExists(key));
        QVERIFY(!reg.keyExists(key + "\\CQMMain"));
        reg.writeInteger(key + "\\CQMMain", "CLeft", -5);
        reg.writeString(key + "\\CQMMain", "CState", "wsNormal");
        QVERIFY(reg.keyExists("software\\pennalow8"));
        QCOMPARE(reg.readInteger(key + "\\cqmmain", "cleft"), std::optional<int>(-5));
        QCOMPARE(reg.readString(key + "\\CQMMain", "CState"), std::optional<QString>("wsNormal"));
        QCOMPARE(reg.readInteger(key + "\\CQMMain", "CTop"), std::nullopt);
        QCOMPARE(reg.readInteger(key + "\\CQMMain", "CState"), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
