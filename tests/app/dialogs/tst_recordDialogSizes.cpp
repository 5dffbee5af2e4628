#include "tests/app/dialogs/DialogFixture.h"
#include "tests/support/Screenshots.h"
#include "app/dialogs/qmbCategory.h"
#include "app/dialogs/qmbCompanyInfo.h"
#include "app/dialogs/qmbCustomerInfo.h"
#include "app/dialogs/qmbEditPeriod.h"
#include "app/dialogs/qmbEditPeriodMove.h"
#include "app/dialogs/qmbEditProject.h"
#include "app/dialogs/qmbEditTask.h"
#include "app/dialogs/qmbPriority.h"

#include <QApplication>
#include <memory>

// The record dialogs have fixed borders: each keeps its client size and cannot be resized.
class tst_recordDialogSizes : public QObject
{
    Q_OBJECT
private slots:
    void fixedClientSize_data();
    void fixedClientSize();
};

namespace {
std::unique_ptr<QDialog> makeDialog(const QString &which, const TRecordContext &c)
{
    if (which == "project")
        return std::make_unique<TqmsEditProject>(c, 1, 0, true);
    if (which == "task")
        return std::make_unique<TqmsEditTask>(c, 1, 0, 0, true, false, true, false);
    if (which == "period")
        return std::make_unique<TqmsEditPeriod>(c, Currency(), 0, 0, 0, false, true, false);
    if (which == "period move")
        return std::make_unique<TqmsEditPeriodMove>(c, 0, 0, 0, QStringLiteral("Design"));
    if (which == "company")
        return std::make_unique<TqmsCompanyInfo>(c);
    if (which == "customers")
        return std::make_unique<TqmsCustomerInfo>(c);
    if (which == "category")
        return std::make_unique<TqmsCategory>(c);
    return std::make_unique<TqmsPriority>(c);
}
} // namespace

void tst_recordDialogSizes::fixedClientSize_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QSize>("client");   // invalid: the size its layout asks for
    QTest::newRow("project") << "project" << QSize(620, 326);
    QTest::newRow("task") << "task" << QSize(623, 299);
    QTest::newRow("period") << "period" << QSize();
    QTest::newRow("period move") << "period move" << QSize(393, 132);
    QTest::newRow("company") << "company" << QSize(666, 447);
    QTest::newRow("customers") << "customers" << QSize(750, 395);
    QTest::newRow("category") << "category" << QSize(718, 419);
    QTest::newRow("priority") << "priority" << QSize(580, 309);
}

void tst_recordDialogSizes::fixedClientSize()
{
    QFETCH(QString, which);
    QFETCH(QSize, client);
    DialogFixture f;
    RecordingServices services;
    auto dlg = makeDialog(which, f.context());
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    if (client.isValid())
        QCOMPARE(dlg->size(), client);
    QCOMPARE(dlg->minimumSize(), dlg->size());
    QCOMPARE(dlg->maximumSize(), dlg->size());
    // Without a customised frame the window manager offers minimize and maximize all the same.
    QVERIFY(dlg->windowFlags().testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!dlg->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!dlg->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(dlg->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    const QString shot = ScreenshotPath(QStringLiteral("record-%1.png").arg(which).replace(' ', '-'));
    if (!shot.isEmpty())
        dlg->grab().save(shot);
    dlg->close();
}

QTEST_MAIN(tst_recordDialogSizes)
#include "tst_recordDialogSizes.moc"
