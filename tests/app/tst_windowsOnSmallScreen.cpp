#include "tests/app/dialogs/DialogFixture.h"
#include "tests/app/dialogs/RecordDialogs.h"
#include "app/dialogs/qmbToolsOptions.h"
#include "platform/widgets/ScreenFit.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <memory>

// A 1600x1000 screen at scale 2 offers 800x500: each record dialog fits it with its buttons in
// view; the period dialog, taller than that, scrolls its form.
class tst_dialogsOnSmallScreen : public QObject
{
    Q_OBJECT
private slots:
    void fitsAndButtonsInView_data();
    void fitsAndButtonsInView();
    void fitRect_data();
    void fitRect();
    void fitsWithoutScrollingLeavesTheDialog();
};

namespace {
bool insideScrollArea(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QScrollArea *>(p))
            return true;
    return false;
}
} // namespace

void tst_dialogsOnSmallScreen::fitsAndButtonsInView_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("project") << "project" << QStringList{"btnOK", "btnCancel"} << false;
    QTest::newRow("task") << "task" << QStringList{"btnOK", "btnCancel"} << false;
    QTest::newRow("period") << "period" << QStringList{"btnCopy", "btnOK", "btnCancel"} << true;
    QTest::newRow("company") << "company" << QStringList{"btnClose"} << false;
    QTest::newRow("customers") << "customers" << QStringList{"btnInsert", "btnDelete"} << false;
    QTest::newRow("category") << "category" << QStringList{"btnInsert", "btnDelete"} << false;
    QTest::newRow("priority") << "priority" << QStringList{"btnInsert", "btnDelete"} << false;
}

void tst_dialogsOnSmallScreen::fitsAndButtonsInView()
{
    QFETCH(QString, which);
    QFETCH(QStringList, buttons);
    QFETCH(bool, scrolls);
    DialogFixture f;
    RecordingServices services;
    auto dlg = MakeRecordDialog(which, f.context());
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    const QRect area = dlg->screen()->availableGeometry();
    QCOMPARE(area.size(), QSize(800, 500));
    QVERIFY2(dlg->height() < area.height() && dlg->width() < area.width(),
             qPrintable(QStringLiteral("%1x%2 on %3x%4").arg(dlg->width()).arg(dlg->height())
                            .arg(area.width()).arg(area.height())));
    QVERIFY(area.contains(dlg->frameGeometry().topLeft()));
    for (const QString &name : buttons) {
        auto *b = dlg->findChild<QPushButton *>(name);
        QVERIFY2(b, qPrintable(name));
        QVERIFY2(!insideScrollArea(b), qPrintable(name));
        QTRY_VERIFY2(b->isVisible(), qPrintable(name));
        const QRect inDialog(b->mapTo(dlg.get(), QPoint(0, 0)), b->size());
        QVERIFY2(dlg->rect().contains(inDialog), qPrintable(name));
    }
    // The form is still all there, in the scroll area.
    auto *scroll = dlg->findChild<QScrollArea *>("formScroll");
    QCOMPARE(scroll != nullptr, scrolls);
    if (scroll) {
        QTRY_VERIFY(scroll->isVisible());
        QVERIFY(scroll->widget()->findChild<QWidget *>("memDesc"));
    }
    dlg->close();
}

void tst_dialogsOnSmallScreen::fitRect_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("fitted");
    QTest::newRow("inside") << QRect(10, 10, 100, 100) << QRect(0, 0, 400, 300) << QRect(10, 10, 100, 100);
    QTest::newRow("taller") << QRect(10, 10, 100, 510) << QRect(0, 0, 400, 300) << QRect(10, 0, 100, 300);
    QTest::newRow("past the corner") << QRect(350, 250, 100, 100) << QRect(0, 0, 400, 300)
                                     << QRect(300, 200, 100, 100);
    QTest::newRow("area moved") << QRect(0, 0, 100, 100) << QRect(-800, 40, 800, 560)
                                << QRect(-100, 40, 100, 100);
}

void tst_dialogsOnSmallScreen::fitRect()
{
    QFETCH(QRect, rect);
    QFETCH(QRect, area);
    QFETCH(QRect, fitted);
    QCOMPARE(FitRectInArea(rect, area), fitted);
}

void tst_dialogsOnSmallScreen::fitsWithoutScrollingLeavesTheDialog()
{
    DialogFixture f;
    RecordingServices services;
    TqmsEditProject dlg(f.context(), 1, 0, true);
    QCOMPARE(FitDialogToArea(&dlg, QSize(200, 100), QRect(0, 0, 1600, 1000)), QSize(200, 100));
    QVERIFY(!dlg.findChild<QScrollArea *>());
    QVERIFY(dlg.findChild<QWidget *>("edtName"));
}

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    QFile screens(dir.filePath("screens.json"));
    if (!screens.open(QIODevice::WriteOnly)
        || screens.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1600, "height": 1000,
                            "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") <= 0)
        return 1;
    screens.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    tst_dialogsOnSmallScreen test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_dialogsOnSmallScreen.moc"
