// The window's saves of the settings file and the registry store: a save that fails says so once
// per action, names the file and why, and leaves the old file as it was.
#include "app/dialogs/qmbToolsOptions.h"
#include "app/files/gkxFileBackup2.h"
#include "app/files/gkxFileRestore2.h"
#include "app/qmbMain.h"
#include "app/qmbMainFile.h"
#include "common/ProductFolders.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/RegistryStore.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/WhenModal.h"
#include "tests/support/TestStartFiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <utility>

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes every save of path fail, also for root: the file is written as another program would
// (plain UTF-8), so the first save keeps it as <name>.bak, where a folder is in the way.
bool blockSaves(const QString &path, const QByteArray &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size() || !f.flush())
        return false;
    f.close();
    const QString bak = path + ".bak";
    QFile::remove(bak);
    return QDir().mkpath(bak + "/kept") && !IniFile(path).save();
}

} // namespace

class tst_mainSettingsSaves : public QObject
{
    Q_OBJECT
private slots:
    void failedSaveIsToldOnce_data();
    void failedSaveIsToldOnce();
};

enum class Action { StartWindow, CloseWindow, Options, CloseBackup, CloseRestore, OpenFile };
enum class Store { Settings, Registry };
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Store)

void tst_mainSettingsSaves::failedSaveIsToldOnce_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<Store>("store");
    // The window marks its key in the registry store when the key is missing.
    QTest::newRow("window starts, registry key") << Action::StartWindow << Store::Registry;
    // The window's filter, grid widths and recent files are three saves: one message.
    QTest::newRow("window closes") << Action::CloseWindow << Store::Settings;
    QTest::newRow("window closes, placement") << Action::CloseWindow << Store::Registry;
    QTest::newRow("options keep the grid widths") << Action::Options << Store::Settings;
    // Close writes the last path, the form's end the recent list: one message.
    QTest::newRow("backup closes") << Action::CloseBackup << Store::Settings;
    QTest::newRow("backup closes, placement") << Action::CloseBackup << Store::Registry;
    QTest::newRow("restore closes") << Action::CloseRestore << Store::Settings;
    QTest::newRow("a data file opens") << Action::OpenFile << Store::Settings;
}

void tst_mainSettingsSaves::failedSaveIsToldOnce()
{
    QFETCH(Action, action);
    QFETCH(Store, store);
    MainWindowFixture env;
    const QString file = QDir(DataFilesFolder()).filePath("main.qmz");
    QVERIFY(CopyEmptyDataFile(file));
    if (action != Action::StartWindow)
        env.start();
    if (action == Action::CloseBackup || action == Action::CloseRestore)
        env.window->files().OpenDatabase(file);
    env.boxes.clear();

    const QString path = store == Store::Settings ? SettingsIniPath() : RegistryStore::defaultPath();
    // The registry store keeps the key the window made at its start, unless it is the start.
    const QByteArray text = store == Store::Settings       ? QByteArray("[Filter]\nShowHidden=1\n")
                            : action == Action::StartWindow ? QByteArray("[Other]\nValue=1\n")
                                                            : QByteArray("[HKCU\\Software\\Brix\\]\n");
    QVERIFY(blockSaves(path, text));
    QString reason;
    {
        IniFile probe(path);
        QVERIFY(!probe.save());
        reason = probe.errorString();
    }
    QVERIFY(!reason.isEmpty());

    switch (action) {
    case Action::StartWindow:
        env.start();
        break;
    case Action::CloseWindow:
        delete std::exchange(env.window, nullptr);
        // Told after the destructor, never from inside it.
        QCOMPARE(env.boxes.count(), 0);
        break;
    case Action::Options:
        whenModal<TqmsToolsOptions>([](TqmsToolsOptions *d) { d->reject(); });
        env.window->findChild<QAction *>("btnGeneral")->trigger();
        break;
    case Action::CloseBackup:
        whenModal<TgkxFileBackup2A>([](TgkxFileBackup2A *d) { d->btnClose->click(); });
        env.window->findChild<QAction *>("btnDBackup")->trigger();
        break;
    case Action::CloseRestore:
        whenModal<TqmFileRestore2>([](TqmFileRestore2 *d) { d->btnClose->click(); });
        env.window->findChild<QAction *>("btnDRestore")->trigger();
        break;
    case Action::OpenFile:
        env.window->files().OpenDatabase(file);
        QVERIFY(env.window->conn().isConnected());
        break;
    }

    QTRY_COMPARE(env.boxes.count(), 1);
    QCoreApplication::processEvents();   // a second message, queued, would come now
    QCOMPARE(env.boxes.count(), 1);
    QCOMPARE(env.boxes.last().title, QString("The settings could not be saved"));
    QCOMPARE(env.boxes.last().dlgType, mtError);
    const QString shown = env.boxes.last().text;
    QVERIFY2(shown.startsWith(path + " cannot be written; it was left as it was."), qPrintable(shown));
    QVERIFY2(shown.endsWith(reason), qPrintable(shown));
    QCOMPARE(bytesOf(path), text);
}

QTEST_MAIN(tst_mainSettingsSaves)
#include "tst_mainSettingsSaves.moc"
