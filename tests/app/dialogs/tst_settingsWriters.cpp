#include "tests/support/FileFixture.h"
#include "app/dialogs/qmbRecordText.h"
#include "app/dialogs/qmbWelcomeModel.h"
#include "platform/ini/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <functional>

// The writers of the settings file, the welcome and new-file choices and the company and customer
// text files: a disk that fills up part-way fails the write, says why where the writer reports, and
// leaves the old file as it was with nothing beside it.
class tst_settingsWriters : public QObject
{
    Q_OBJECT
private slots:
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
};

namespace {
// Writes `size` characters of content to `path`; false with `why` set (where the writer tells it)
// on failure.
using Writer = std::function<bool(const QString &path, int size, QString &why)>;

bool writeIni(const QString &path, int size, QString &why)
{
    IniFile ini(path);
    ini.writeString(QStringLiteral("General"), QStringLiteral("DefBilling"), QStringLiteral("12.5"));
    ini.writeString(QStringLiteral("MRU"), QStringLiteral("0"), QString(size, QLatin1Char('p')));
    const bool ok = ini.save();
    why = ini.errorString();
    return ok;
}

QString logged;
void keepWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        logged += message;
}

bool writeWelcome(const QString &path, int size, QString &why)
{
    TWelcomJSON record;
    record.rbopen = true;
    record.dbpath = QString(size, QLatin1Char('w'));
    // The dialogs save their choices as they close: the reason goes to the log.
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    const bool ok = SaveWelcomJSON(path, record);
    qInstallMessageHandler(previous);
    why = logged;
    return ok;
}

bool writeRecordText(const QString &path, int size, QString &why)
{
    // Non-ASCII, so the UTF-8 path of the writer runs.
    const QString text = RecordText(CompanyTextFields(), {{QStringLiteral("sCompanyName"),
                                                           QString(size, QChar(0x00E9))}});
    return WriteRecordTextFile(path, text, &why);
}
} // namespace

Q_DECLARE_METATYPE(Writer)

void tst_settingsWriters::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QString>("name");
    QTest::newRow("settings file") << Writer(writeIni) << "qmz.ini";
    QTest::newRow("welcome and new-file choices") << Writer(writeWelcome) << "lqz-new.js";
    QTest::newRow("company and customer text files") << Writer(writeRecordText) << "company.txt";
}

void tst_settingsWriters::fullDiskKeepsTheOldFile()
{
    QFETCH(Writer, writer);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QString why;
    QVERIFY(writer(path, 10, why));
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    old.close();

    {
        const FileSizeLimit limit(4096);
        why.clear();
        // Larger than the limit and than any write buffer: the failure shows in a write or the commit.
        QVERIFY(!writer(path, 40000, why));
    }
    // The reason is the system's own ("File too large"), not a guess.
    QVERIFY2(why.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(why));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), before);
    QCOMPARE(FileTree(dir.path()), QStringList{name});
}

QTEST_MAIN(tst_settingsWriters)
#include "tst_settingsWriters.moc"
