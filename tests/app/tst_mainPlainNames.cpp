#include <QAtomicInt>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QTableView>
#include <QScopeGuard>
#include <QTest>
#include <QTextDocument>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/qmbMainFile.h"
#include "app/qmbMainRecording.h"
#include "app/data/QmRecorder.h"
#include "common/ProductFolders.h"
#include "app/qmbMain.h"
#include "app/qmbMainListViews.h"
#include "app/qmbMainSettings.h"
#include "app/qmbPanelHost.h"
#include "app/tray/qmbTimePanel.h"
#include "common/klaCoreMsb.h"
#include "platform/files/FileNameBytes.h"
#include "platform/ini/IniFile.h"
#include "platform/widgets/ElidedLabel.h"
#include "tests/support/DataFileFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestStartFiles.h"

namespace {
// Notices whoever opens a named pipe for reading (an <img> that loads its file would) and lets that
// reader go on at once, so the fault shows as a failure, not as a hang.
class PipeWatch
{
public:
    explicit PipeWatch(const QString &path) : m_path(path.toLocal8Bit())
    {
        ::mkfifo(m_path.constData(), 0600);
        m_thread = QThread::create([this] {
            while (!m_stop.loadRelaxed()) {
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {   // only succeeds while someone reads
                    m_opened.ref();
                    ::close(fd);
                }
                QThread::msleep(5);
            }
        });
        m_thread->start();
    }
    ~PipeWatch()
    {
        m_stop.storeRelaxed(1);
        m_thread->wait();
        delete m_thread;
    }
    bool opened() const { return m_opened.loadRelaxed() > 0; }

private:
    QByteArray m_path;
    QThread *m_thread;
    QAtomicInt m_stop;
    QAtomicInt m_opened;
};

// The label takes its text as plain text (Qt's own rule for a label's format) and lays it out as a
// plain label with the same text would: nothing was interpreted.
bool showsAsWritten(const QLabel *label)
{
    const bool rich = label->textFormat() == Qt::RichText || label->textFormat() == Qt::MarkdownText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (rich)
        return false;
    if (label->minimumWidth() == label->maximumWidth())
        return true;   // a fixed panel reports its width whatever the text
    if (auto *elided = qobject_cast<const ElidedLabel *>(label)) {
        // An eliding label draws the text itself, cut to its width, and asks for no width of it.
        QString shown = elided->shownText();
        if (elided->isElided()) {
            // Around the ellipsis Qt adds invisible format characters: a joiner that keeps an
            // Arabic letter's shape at the cut, and the direction marks of the part cut off (an
            // Arabic locale's times carry both).
            const auto dropFormatMarks = [&shown] {
                while (!shown.isEmpty() && shown.back().category() == QChar::Other_Format)
                    shown.chop(1);
            };
            dropFormatMarks();
            shown.chop(1);
            dropFormatMarks();
        }
        return elided->text().replace('\n', ' ').startsWith(shown)
               && elided->sizeHint().width() == ElidedLabel().sizeHint().width();
    }
    QLabel plain;
    plain.setFont(label->font());
    plain.setWordWrap(label->wordWrap());
    plain.setFrameStyle(label->frameStyle());
    plain.setLineWidth(label->lineWidth());
    plain.setMargin(label->margin());
    plain.setIndent(label->indent());
    plain.setTextFormat(Qt::PlainText);
    plain.setText(label->text());
    return plain.sizeHint() == label->sizeHint();
}
}

// Names from the data file are text, never markup: the main window's lists, information bar, status
// bar and caption, the tray panel and the balloon show them as written and load nothing.
class tst_mainPlainNames : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void hostileNamesShowAsWritten_data();
    void hostileNamesShowAsWritten();
    void longNameNeitherResizesNorSqueezesThePanes();
    void fileNameThatIsNotTextShowsReadably();

private:
    QString makeFile(const QString &fileName, const QString &project, const QString &task);
    template <class T> T *child(QWidget *in, const char *name)
    {
        T *c = in->findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qFatal("no child %s", name);
        return c;
    }

    MainWindowFixture *m_main = nullptr;
    FakeClockGuard *m_clock = nullptr;
};

void tst_mainPlainNames::init()
{
    m_main = new MainWindowFixture;
    m_clock = new FakeClockGuard(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
}

void tst_mainPlainNames::cleanup()
{
    FreeTimePanel();
    SetTimePanelHost(nullptr);
    HideBalloon();
    delete m_main;
    m_main = nullptr;
    delete m_clock;
}

QString tst_mainPlainNames::makeFile(const QString &fileName, const QString &project, const QString &task)
{
    const QString path = m_main->dir.filePath(fileName);
    CopyEmptyDataFile(path);
    ExecOnDataFile(path, "insert into dbQmProjects (iCode, sProjectName, bHide, bPayable, bPaidup, iCodeA) "
                         "values (1, ?, 0, 1, 1, 11)", {project});
    ExecOnDataFile(path, "insert into dbQmTasks (iCode, iLinkToProjectCode, sTaskName, bHide, bPayable, bPaidup) "
                         "values (11, 1, ?, 0, 1, 0)", {task});
    ExecOnDataFile(path, "insert into dbQmCompany (iCode, sCompanyName, iProjectID, iTaskID) values (0, 'Us', 1, 11)");
    return path;
}

void tst_mainPlainNames::hostileNamesShowAsWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("bold") << "<b>x</b>";
    QTest::newRow("font size") << "<font size=7>big</font>";
    QTest::newRow("link") << "<a href=\"https://example.com\">click</a>";
    QTest::newRow("image of a named pipe") << "<img src=\"PIPE\">";
    QTest::newRow("table") << "<table><tr><td>1</td></tr></table>";
    QTest::newRow("entity and brackets") << "a &lt; b < c & d > e";
}

void tst_mainPlainNames::hostileNamesShowAsWritten()
{
    QFETCH(QString, name);
    const QString pipe = m_main->dir.filePath("pipe");
    PipeWatch watch(pipe);
    name.replace("PIPE", pipe);
    const QString taskName = name + " task";
    // The file's own name is outside text too.
    const QString file = makeFile("<b>file & co.qmz", name, taskName);

    TQMMain *w = m_main->start();
    SetTimePanelHost(new TMainPanelHost(*w));
    w->files().OpenDatabase(file);
    w->lists().selectProject(1);
    w->lists().selectTask(11);
    w->recording().btnCStartClick();
    QVERIFY(w->recorder().isRecording());
    ShowTimePanel(600, 500, 11);
    QVERIFY(qmsPopup);
    m_clock->advanceSecs(5);
    w->recorder().tick();
    ShowBalloonAt(child<QTableView>(w, "dgProject"), name);
    QVERIFY(SharedBalloon());

    // Paint everything once, as the screen would.
    const QPixmap shot = w->grab();
    if (const QString png = ScreenshotPath(QString("plain-names-%1.png").arg(QTest::currentDataTag())); !png.isEmpty())
        shot.save(png);
    (void)qmsPopup->grab();
    (void)SharedBalloon()->grab();
    QCoreApplication::processEvents();

    QVERIFY(!watch.opened());
    QCOMPARE(child<QTableView>(w, "dgProject")->model()->index(0, 0).data().toString(), name);
    QCOMPARE(child<QTableView>(w, "dgTask")->model()->index(0, 0).data().toString(), taskName);
    const QList<QLabel *> labels = {
        child<QLabel>(w, "lbl2"), child<QLabel>(w, "lblL1"), child<QLabel>(w, "stsbrPanel2"),
        child<QLabel>(w, "stsbrPanel3"), child<QLabel>(qmsPopup, "lbl1"),
        child<QLabel>(SharedBalloon(), "Msg")};
    for (QLabel *label : labels) {
        QVERIFY2(label->text().contains(name), qPrintable(label->objectName() + ": " + label->text()));
        QVERIFY2(showsAsWritten(label), qPrintable(label->objectName()));
    }
    QCOMPARE(child<QLabel>(w, "lblL1")->text(), "\\" + name + "\\" + taskName);
    QVERIFY(w->windowTitle().startsWith("<b>file & co.qmz - "));

    // The recent pane's tip names the path exactly (a long path gets invisible break chances).
    w->files().mnuFileCloseClick();
    auto *recent = w->findChild<QListWidget *>();
    QVERIFY(recent);
    QCOMPARE(recent->count(), 1);
    QTextDocument tip;
    tip.setHtml(recent->item(0)->toolTip());
    QCOMPARE(tip.toPlainText().remove(QChar(0x200B)), file);
}

void tst_mainPlainNames::longNameNeitherResizesNorSqueezesThePanes()
{
    const QString file = makeFile("long.qmz", QString(3000, 'W'), QString(3000, 'M'));
    TQMMain *w = m_main->start();
    auto *split = child<QSplitter>(w, "splitVert");
    const QSize windowBefore = w->size();
    const QList<int> panesBefore = split->sizes();

    SetTimePanelHost(new TMainPanelHost(*w));
    w->files().OpenDatabase(file);
    w->lists().selectProject(1);
    w->lists().selectTask(11);
    w->recording().btnCStartClick();
    m_clock->advanceSecs(5);
    w->recorder().tick();
    ShowTimePanel(600, 500, 11);
    QVERIFY(qmsPopup);
    QCoreApplication::processEvents();

    QVERIFY(child<QLabel>(w, "lblL1")->text().size() > 6000);
    // The layout settles at the next resize, as when the user drags the window's edge.
    const QSize wider(windowBefore.width() + 40, windowBefore.height());
    w->resize(wider);
    QCoreApplication::processEvents();
    QCOMPARE(w->size(), wider);
    QVERIFY(w->minimumSizeHint().width() < wider.width());
    QCOMPARE(split->sizes().value(0), panesBefore.value(0));
    QVERIFY2(qmsPopup->width() < 2000, qPrintable(QString::number(qmsPopup->width())));

    // What the window saves is the panes as they were.
    FreeTimePanel();
    SetTimePanelHost(nullptr);
    delete m_main->window;
    m_main->window = nullptr;
    QCOMPARE(ReadGridSettings(IniFile(SettingsIniPath())).iVerticalSpliter, panesBefore.value(0));
}

// A data file in a folder whose name is not UTF-8: the caption and the recent pane show U+FFFD for
// the bytes that are not text, and the pane's entry still opens the file.
void tst_mainPlainNames::fileNameThatIsNotTextShowsReadably()
{
    const QByteArray folder = QFile::encodeName(m_main->dir.path()) + "/raw\xFF";
    const QByteArray raw = folder + "/w\xC3.qmz";
    // QDir cannot name them.
    const auto removeAll = qScopeGuard([&] { ::unlink(raw.constData()); ::rmdir(folder.constData()); });
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    QCOMPARE(::rename(QFile::encodeName(makeFile("made.qmz", "P", "T")).constData(), raw.constData()), 0);
    const QString file = FileNameBytes::decode(raw);
    const QString shown = FileNameBytes::readable(file);

    TQMMain *w = m_main->start();
    w->files().OpenDatabase(file);
    QVERIFY(w->windowTitle().startsWith("w" + QString(QChar::ReplacementCharacter) + ".qmz - "));
    w->files().mnuFileCloseClick();
    auto *recent = w->findChild<QListWidget *>();
    QVERIFY(recent);
    QCOMPARE(recent->count(), 1);
    QCOMPARE(recent->item(0)->text(), shown.mid(shown.lastIndexOf('/') + 1) + "\n" + shown);
    QCOMPARE(recent->item(0)->data(Qt::UserRole).toString(), file);
}

QTEST_MAIN(tst_mainPlainNames)
#include "tst_mainPlainNames.moc"
