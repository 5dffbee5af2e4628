#include "tests/app/data/DataFixture.h"
#include "tests/support/TempHome.h"
#include "common/FolderWritable.h"
#include "common/ProductFolders.h"

#include <QDir>
#include <QTemporaryDir>

class tst_ProductFolders : public QObject
{
    Q_OBJECT
private slots:
    void folderWritable();
    void productFolders();
    void fileDialogFolder();

private:
    QTemporaryDir m_dir;
};

void tst_ProductFolders::folderWritable()
{
    QTemporaryDir dir;
    // A user's own test.txt is never touched, and the probe leaves nothing behind.
    QFile mine(dir.filePath(QStringLiteral("test.txt")));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write("keep me");
    mine.close();
    QVERIFY(IsFolderWritable(dir.path()));
    QVERIFY(IsFolderWritable(dir.path() + QLatin1Char('/')));
    QCOMPARE(fixture::bytes(dir.filePath(QStringLiteral("test.txt"))), QByteArray("keep me"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("test.txt")});

    QVERIFY(!IsFolderWritable(dir.filePath(QStringLiteral("missing"))));
    QVERIFY(!IsFolderWritable(dir.filePath(QStringLiteral("test.txt"))));
}

void tst_ProductFolders::productFolders()
{
    TempHomeFixture home;
    QVERIFY(home.isValid());
    const QString settings = home.configHome() + QStringLiteral("/Mintora/");
    const QString data = home.home() + QStringLiteral("/Documents/Quillmark Data Files/");

    // Only the last level is made: without the configuration folder nothing is created.
    QCOMPARE(SettingsFolder(), settings);
    QVERIFY(!QDir(settings).exists());
    QCOMPARE(SettingsIniPath(), settings + QStringLiteral("qmz.ini"));
    QVERIFY(!QFile::exists(settings + QStringLiteral("qmz.ini")));

    EnsureProductFolders();
    QVERIFY(QDir(settings).exists());
    QVERIFY(QDir(data).exists());
    QCOMPARE(DataFilesFolder(), data);

    const QString ini = SettingsIniPath();
    QCOMPARE(fixture::bytes(ini), QByteArray("\xFF\xFE"));
    QFile f(ini);
    QVERIFY(f.open(QIODevice::Append));
    f.write(QByteArray("[\0G\0]\0", 6));
    f.close();
    SettingsIniPath();   // an existing file is left alone
    QCOMPARE(fixture::bytes(ini).size(), 8);

    QVERIFY(QDir(settings).removeRecursively());
    QCOMPARE(SettingsFolder(), settings);   // one missing level is made again
    QVERIFY(QDir(settings).exists());
}

// A file dialog starts in a folder of the user's files, never in the process's working folder.
void tst_ProductFolders::fileDialogFolder()
{
    TempHomeFixture home;
    EnsureProductFolders();
    const QString data = DataFilesFolder();
    const QString folder = m_dir.path();
    const QString file = folder + QStringLiteral("/work.qmz");
    QCOMPARE(FileDialogFolder(QString(), QString()), data);
    QCOMPARE(FileDialogFolder(file, QString()), folder);
    QCOMPARE(FileDialogFolder(QString(), file), folder);
    QCOMPARE(FileDialogFolder(folder, QString()), folder);
    // A vanished folder or a bare name is passed over.
    QCOMPARE(FileDialogFolder(folder + QStringLiteral("/gone/old.qmz"), file), folder);
    QCOMPARE(FileDialogFolder(QStringLiteral("work.qmz"), QString()), data);
}

QTEST_MAIN(tst_ProductFolders)
#include "tst_ProductFolders.moc"
