/*
 * Exercises the INI settings store on real files in a temporary folder. Entries are written
 * through an IniFile, saved, and read back by another IniFile or as raw bytes, which pins the
 * UTF-16 layout on disk. Damaged, oversized and foreign files are fed in as bytes and must yield
 * defaults or readable values, with a .bak beside them where the test expects one. A registry-like
 * store is checked for its key tree and typed reads. The last two tests interrupt saves through
 * RunKilled and look at what remains in the folder.
 */
#include "platform/ini/IniFile.h"
#include "platform/ini/RegistryStore.h"
#include "tests/support/KilledRuns.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The temporary folder is shared by all tests of the class, so each uses file names of its own. A
// name used by several rows of a table is either never saved or removed first.
class TestIniFile : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

    // Builds the expected file content: the little-endian byte order mark, then the code units as
    // they lie in memory. The size counts code units, so a character outside the basic plane, such
    // as the clef, takes four bytes.
    static QByteArray utf16(const QString &text)
    {
        QByteArray b("\xFF\xFE", 2);
        b.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        return b;
    }
    // Opening for writing truncates, so an existing file is changed in place and not replaced by a
    // new one.
    static void writeBytes(const QString &p, const QByteArray &bytes)
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A missing file and an empty one both give an empty array.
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
            // This goes back to General after MRU was begun, and must land behind Alpha in the
            // first section instead of opening a second General.
            ini.writeBool("General", "Sound", true);
            ini.writeString("General", "DefBilling", "12.5");
            QVERIFY(ini.save());
        }
        const QByteArray bytes = readBytes(p);
        QVERIFY(bytes.startsWith("\xFF\xFE"));
        QCOMPARE(bytes, utf16("[General]\r\nZeta=z\r\nAlpha=äöü € 𝄞\r\nSound=1\r\nDefBilling=12.5\r\n"
                              "\r\n[MRU]\r\n0=42\r\n"));
        IniFile back(p);
        // The names are asked for in other cases than they were written in, while the list must
        // return the stored spelling.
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
        // The second write finds the existing entry: the value becomes 2, and the spelling of the
        // first write stays.
        ini.writeString("COLORS", "HIDDEN", "2");
        QCOMPARE(ini.sections(), QStringList({"Colors"}));
        QCOMPARE(ini.readSection("colors"), QStringList({"Hidden"}));
        QCOMPARE(ini.readString("colors", "hidden"), QString("2"));
        ini.deleteKey("colors", "HIDDEN");
        QVERIFY(!ini.valueExists("Colors", "Hidden"));
        // Deleting the last key leaves an empty section behind; only eraseSection takes the
        // section itself away.
        QVERIFY(ini.sectionExists("COLORS"));
        ini.eraseSection("cOlOrS");
        QVERIFY(!ini.sectionExists("Colors"));
        // Matching must go beyond ASCII letters: the umlauts fold too, while ß is the same in both
        // spellings.
        ini.writeString("Ärger", "Größe", "1");
        ini.writeString("ÄRGER", "GRÖßE", "2");
        QCOMPARE(ini.readSection("ärger"), QStringList({"Größe"}));
        QCOMPARE(ini.readString("äRGER", "größe"), QString("2"));
    }

    void valueForms_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("asInteger");
        QTest::addColumn<bool>("asBool");
        QTest::newRow("plain") << "17" << 17 << true;
        QTest::newRow("zero") << "0" << 0 << false;
        // As a bool, a number other than zero counts as true, negative ones included.
        QTest::newRow("negative") << "-3" << -3 << true;
        // Both hexadecimal prefixes are understood: $1F is 31 and 0x10 is 16.
        QTest::newRow("hex dollar") << "$1F" << 31 << true;
        QTest::newRow("hex 0x") << "0x10" << 16 << true;
        // The test passes -1 and true as defaults, so these two values mean that the stored text
        // was not taken as a number.
        QTest::newRow("text gives default") << "yes" << -1 << true;
        QTest::newRow("empty gives default") << "" << -1 << true;
        // The number does not fit a 32-bit int, and the default is given instead of a wrapped or
        // clamped value.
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
        // Readable, but not in the format that save() writes, so the original bytes are kept
        // before the file becomes UTF-16.
        QTest::newRow("utf8 text") << QByteArray("[General]\nKey=utf8\n") << "utf8" << true;
        // mid(2) cuts off the byte order mark, so the reader has to recognise the encoding from
        // the text itself.
        QTest::newRow("utf16 without bom")
            << utf16("[General]\r\nKey=nobom\r\n").mid(2) << "nobom" << true;
        // A stray last byte cannot form a code unit. The entries before it are still read, but the
        // file counts as damaged.
        QTest::newRow("odd byte count") << utf16("[General]\r\nKey=v\r\n") + QByteArray("x") << "v"
                                        << true;
        // The length is passed because the data contains zero bytes, at which a plain literal
        // would end.
        QTest::newRow("binary junk") << QByteArray("\x00\x01\x02\xff\xfe\x00[", 7) << "def" << true;
        // A key ahead of the first section header belongs to no section. It is dropped without the
        // file being treated as damaged.
        QTest::newRow("key before section") << utf16("Key=lost\r\n[General]\r\n") << "def" << false;
    }
    void damagedFilesReadAsDefaults()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QFETCH(bool, keepsBackup);
        // The row's name goes into the file name, so a backup from one row cannot be mistaken for
        // that of another.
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
        // save() does not create missing folders; it reports the failure and leaves nothing at the
        // path.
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
        // CR and LF each become a space, hence the two blanks. Written as they are, they would
        // make "two" a key of its own.
        QCOMPARE(back.readString("A", "Path"), QString("one  two=three"));
    }

    void oversizedFileIsDamagedAndKept()
    {
        const QString p = path("huge.ini");
        QByteArray bytes = utf16("[General]\r\nKey=huge\r\n");
        // Half of kMaxFileSize in characters is the full limit in bytes, and the valid entry in
        // front pushes the file past it. mid(2) avoids a second byte order mark in the middle.
        bytes.append(utf16(QString(IniFile::kMaxFileSize / 2, QChar('x'))).mid(2));
        writeBytes(p, bytes);
        IniFile ini(p);
        // The entry at the start is well formed, yet it must not be read: an oversized file is
        // rejected whole, not cut at the limit.
        QCOMPARE(ini.readString("General", "Key", "def"), QString("def"));
        QVERIFY(ini.sections().isEmpty());
        ini.writeString("General", "Key", "fresh");
        QVERIFY(ini.save());
        QCOMPARE(readBytes(p + ".bak"), bytes);
        QCOMPARE(IniFile(p).readString("General", "Key"), QString("fresh"));
    }

    void pipeInsteadOfFileReadsEmpty()
    {
        const QString p = path("fifo.ini");
        // Opening a pipe for reading normally blocks until a writer appears, which would hang the
        // program at start.
        QCOMPARE(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
        IniFile ini(p);   // must not wait for a writer
        QCOMPARE(ini.readString("General", "Key", "def"), QString("def"));
    }

    // Readers share a parse only while the bytes are the same: an in-place change of the same size
    // right after a read is seen.
    void laterReadersSeeEveryChange()
    {
        const QString p = path("shared.ini");
        writeBytes(p, utf16("[General]\r\nKey=aaa\r\n"));
        QCOMPARE(IniFile(p).readString("General", "Key"), QString("aaa"));
        // The second read may use the shared parse of the first, which makes the change below a
        // real test of noticing new bytes.
        QCOMPARE(IniFile(p).readString("General", "Key"), QString("aaa"));
        writeBytes(p, utf16("[General]\r\nKey=bbb\r\n"));
        IniFile changed(p);
        QCOMPARE(changed.readString("General", "Key"), QString("bbb"));
        changed.writeString("General", "Key", "ccc");   // a writer's copy is its own
        // The unsaved "ccc" must not leak into the shared parse: other readers see the file's
        // "bbb" until save() succeeds.
        QCOMPARE(IniFile(p).readString("General", "Key"), QString("bbb"));
        QVERIFY(changed.save());
        QCOMPARE(IniFile(p).readString("General", "Key"), QString("ccc"));
    }

    void manyKeysKeepOrderAndLookups()
    {
        IniFile ini(path("many.ini"));
        for (int i = 0; i < 5000; ++i)
            ini.writeInteger("S", QStringLiteral("K%1").arg(i), i);
        ini.writeInteger("s", "k4999", -1);   // same key, other case
        // Removing the first key moves all later ones up by one place, so lookups by name have to
        // stay right afterwards.
        ini.deleteKey("S", "K0");
        QVERIFY(ini.save());
        IniFile back(path("many.ini"));
        const QStringList keys = back.readSection("S");
        // 5000 keys less the deleted K0. The write to k4999 changed an existing key and added
        // none.
        QCOMPARE(keys.size(), 4999);
        QCOMPARE(keys.first(), QString("K1"));
        QCOMPARE(back.readInteger("S", "K4999"), -1);
        QCOMPARE(back.readInteger("S", "k2500"), 2500);
        QVERIFY(!back.valueExists("S", "K0"));
    }

    // What the running program keeps is what its next start reads from the file: a name the file
    // cannot hold is refused, a value with outer blanks is kept in quotes.
    void entriesReadBackAfterRestart_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("read");   // by this process and by the next
        QTest::newRow("plain") << "General" << "Key" << "v" << true << "v";
        // The break is replaced when the value is written, so this process already reads "one two"
        // and not only the next one.
        QTest::newRow("line break in a value") << "A" << "Path" << "one\ntwo" << true << "one two";
        QTest::newRow("outer blanks in a value") << "MRU" << "0" << "  my file.qmz " << true << "  my file.qmz ";
        QTest::newRow("tab at the end of a value") << "MRU" << "0" << "x\t" << true << "x\t";
        // A reader strips one pair of outer quotes, so a value that has its own must be stored in
        // a way that brings them back.
        QTest::newRow("value in quotes") << "S" << "K" << "\"quoted\"" << true << "\"quoted\"";
        QTest::newRow("value of one quote") << "S" << "K" << "\"" << true << "\"";
        QTest::newRow("empty value") << "S" << "K" << "" << true << "";
        // These characters are harmless in these places: a section name ends at "]" and a key at
        // "=", so neither cuts the name short.
        QTest::newRow("\"=\" and \";\" in a section, \"]\" in a key") << ";A=B" << "x]y" << "v" << true << "v";
        QTest::newRow("line break in a section") << "A\nB" << "K" << "v" << false << "def";
        QTest::newRow("\"]\" in a section") << "A]B" << "K" << "v" << false << "def";
        QTest::newRow("outer blanks in a section") << " A" << "K" << "v" << false << "def";
        QTest::newRow("line break in a key") << "S" << "K\r" << "v" << false << "def";
        QTest::newRow("\"=\" in a key") << "S" << "a=b" << "v" << false << "def";
        QTest::newRow("leading \";\" in a key") << "S" << ";K" << "v" << false << "def";
        QTest::newRow("leading \"[\" in a key") << "S" << "[K" << "v" << false << "def";
        QTest::newRow("outer blanks in a key") << "S" << "K " << "v" << false << "def";
        QTest::newRow("empty key") << "S" << "" << "v" << false << "def";
    }
    void entriesReadBackAfterRestart()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, written);
        QFETCH(QString, read);
        const QString p = path("restart.ini");
        // The rows share this file name, and entries left by an earlier row would change the
        // section counts.
        QFile::remove(p);
        IniFile ini(p);
        // An ordinary entry beside the tested one shows that a refused name does not spoil the
        // rest of the file.
        ini.writeString("Other", "Kept", "1");
        QCOMPARE(ini.writeString(section, key, value), written);
        QCOMPARE(ini.readString(section, key, "def"), read);
        QVERIFY(ini.save());
        // The next start parses the file afresh: a copy under another name has no shared parse.
        const QString next = path("restart-next.ini");
        // QFile::copy does not overwrite, so the copy of the previous row has to go first.
        QFile::remove(next);
        QVERIFY(QFile::copy(p, next));
        IniFile again(next);
        QCOMPARE(again.readString(section, key, "def"), read);
        QCOMPARE(again.readString("Other", "Kept"), QString("1"));
        // A refused write must not leave a section that exists in memory only, nor may a name
        // split into more sections on disk.
        QCOMPARE(again.sections().size(), ini.sections().size());
    }

    // Files written by hand or by Windows keep quoted values: the quotes are not part of the value.
    void quotedValuesReadWithoutQuotes()
    {
        const QString p = path("quoted.ini");
        // A has a full pair of quotes, which protects its blanks; B is a single quote and no pair;
        // C does not begin with one. Only A loses its quotes.
        writeBytes(p, utf16("[General]\r\nA=\" padded \"\r\nB=\"\r\nC=say \"hi\"\r\n"));
        IniFile ini(p);
        QCOMPARE(ini.readString("General", "A"), QString(" padded "));
        QCOMPARE(ini.readString("General", "B"), QString("\""));
        QCOMPARE(ini.readString("General", "C"), QString("say \"hi\""));
    }

    void failedSaveSaysWhy()
    {
        IniFile ini(path("nodir/sub/why.ini"));
        ini.writeString("A", "B", "C");
        QVERIFY(!ini.save());
        QVERIFY(!ini.errorString().isEmpty());
        IniFile ok(path("why.ini"));
        ok.writeString("A", "B", "C");
        QVERIFY(ok.save());
        // After a successful save the text stays empty, so a non-empty one can be taken as a
        // failure.
        QVERIFY(ok.errorString().isEmpty());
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
        // A parent key counts as existing once a key below it does, though it was never created by
        // itself.
        QVERIFY(reg.keyExists("software\\pennalow8"));
        QCOMPARE(reg.readInteger(key + "\\cqmmain", "cleft"), std::optional<int>(-5));
        QCOMPARE(reg.readString(key + "\\CQMMain", "CState"), std::optional<QString>("wsNormal"));
        QCOMPARE(reg.readInteger(key + "\\CQMMain", "CTop"), std::nullopt);
        // Text that is no number gives no value, just like the missing CTop above, so a caller can
        // apply its own default.
        QCOMPARE(reg.readInteger(key + "\\CQMMain", "CState"), std::nullopt);
    }

    // Saves killed at random points leave the old file or the whole new one, at most the side
    // files of the killed processes, and the next save removes those.
    void killedSavesLeaveNothing()
    {
        const auto folder = KilledRunsFolder();
        QVERIFY(folder->isValid());
        const QString target = folder->filePath("qmz.ini");
        const QByteArray old = utf16("[General]\r\nOld=1\r\n");
        QByteArray whole;
        // Erasing General makes the new content free of the old entry, so old and whole files
        // cannot be confused. The 50000 entries make the write long enough for a kill to land
        // inside it.
        const auto save = [](const QString &file) {
            IniFile ini(file);
            ini.eraseSection("General");
            for (int i = 0; i < 50000; ++i)
                ini.writeString("MRU", QString::number(i), QString("/home/user/Documents/file %1.qmz").arg(i));
            return ini.save();
        };
        const auto op = [&] { return save(target); };
        const auto prepare = [&] { writeBytes(target, old); };
        const auto targetIsWhole = [&] {
            const QByteArray bytes = readBytes(target);
            return bytes == old || bytes == whole;
        };
        // Made in another folder: the runs' folder must see its first side file in each of them.
        QVERIFY(save(path("whole.ini")));
        // The check above captures this array by reference, so it must be filled before RunKilled
        // makes use of the check.
        whole = readBytes(path("whole.ini"));
        const KilledRuns runs = RunKilled(op, prepare, targetIsWhole, folder->path(), target);
        qInfo("settings: %lld left after 20 killed saves, %lld after the next one", qlonglong(runs.leftAfterKills),
              qlonglong(runs.leftAfterNextRun.size()));
        QVERIFY(runs.wholeRunDone);
        QCOMPARE(runs.brokenRun, -1);
        QVERIFY(runs.leftAfterKills <= 20);
        QVERIFY(runs.nextRunDone);
        QCOMPARE(runs.leftAfterNextRun, QStringList());
        QCOMPARE(readBytes(target), whole);
    }

    // The same over a settings file another program wrote, which the save first keeps as .bak:
    // the file is the old one or whole, the backup the first run made is never missing or
    // partial, and what the killed saves left beside them is gone after the next save, on any
    // file system.
    void killedSavesOverAForeignFileLeaveNothing()
    {
        const auto folder = KilledRunsFolder();
        QVERIFY(folder->isValid());
        const QString target = folder->filePath("qmz.ini");
        const QString backup = target + ".bak";
        QByteArray foreign;   // far larger than any file we write, so the copy takes a while
        // At three times the size limit the content is not read in, so the saved result holds only
        // our own entry and equals a file written from nothing.
        for (int i = 0; foreign.size() < 3 * IniFile::kMaxFileSize; ++i)
            foreign += "Key" + QByteArray::number(i) + "=a value another program wrote\r\n";
        const auto save = [](const QString &file) {
            IniFile ini(file);
            ini.writeString("General", "Key", "ours");
            return ini.save();
        };
        QVERIFY(save(path("fresh.ini")));
        const QByteArray whole = readBytes(path("fresh.ini"));
        const auto op = [&] { return save(target); };
        // Only the settings file is put back. A backup from an earlier run stays, and since it
        // holds the same foreign bytes the check can demand it each time.
        const auto prepare = [&] { writeBytes(target, foreign); };
        const auto targetIsWhole = [&] {
            const QByteArray bytes = readBytes(target);
            return (bytes == foreign || bytes == whole) && readBytes(backup) == foreign;
        };
        const KilledRuns runs = RunKilled(op, prepare, targetIsWhole, folder->path(), target);
        qInfo("foreign settings: %lld left after 20 killed saves, %lld after the next one",
              qlonglong(runs.leftAfterKills), qlonglong(runs.leftAfterNextRun.size()));
        QVERIFY(runs.wholeRunDone);
        QCOMPARE(runs.brokenRun, -1);
        QVERIFY(runs.nextRunDone);
        // The backup is the one file allowed to remain beside the target.
        QCOMPARE(runs.leftAfterNextRun, QStringList{"qmz.ini.bak"});
        QCOMPARE(readBytes(target), whole);
        QCOMPARE(readBytes(backup), foreign);
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
