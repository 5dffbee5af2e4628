/*
 * Drives the About box as a user would: by mouse on its link labels, by Tab and Enter, and by the
 * keys that close it. Tests that follow links put a UrlRecorder in place first, so that the URLs
 * land in its list and no browser or mail program starts. The closing keys are tested inside
 * exec(), with the key queued beforehand. Page pictures are saved only on request through an
 * environment variable.
 */
#include "common/klaCoreHelpAbout.h"
#include "common/taskdialog/KW.HTML.Render.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

// Records what the desktop was asked to open instead of opening it.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Handlers are registered for the whole process. The schemes file and ftp are included so that
    // a link wrongly followed would show up in the list.
    UrlRecorder()
    {
        for (const char *scheme : {"http", "https", "mailto", "file", "ftp"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // The handlers refer to this object, so they are taken back before it goes away.
    ~UrlRecorder() override
    {
        for (const char *scheme : {"http", "https", "mailto", "file", "ftp"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;
public slots:
    // This must stay a slot with this name, because setUrlHandler() finds it by the string "open".
    void open(const QUrl &url) { opened << url; }
};

class tst_aboutBox : public QObject
{
    Q_OBJECT
private slots:
    void texts();
    void linksOpenWebAndMail();
    void otherSchemesAreRefused();
    void linksByKeyboard();
    void keysClose_data();
    void keysClose();
    void screenshots();
};

void tst_aboutBox::texts()
{
    TklbHelpAbout box;
    QCOMPARE(box.windowTitle(), QString("About"));
    QCOMPARE(box.size(), QSize(623, 424));
    QCOMPARE(box.pgcAbout->tabText(0), QString("About"));
    QCOMPARE(box.pgcAbout->tabText(1), QString("Contact Us"));
    QCOMPARE(box.lblAbout->text(), QString("Quillmark"));
    QCOMPARE(box.lblVersion->text(), QString("This product is Version: 2.0.30.0"));
    QVERIFY(box.lblSystem->text().startsWith("This product runs under \n"));
    QVERIFY(box.lblSystem->text().contains("Qt " + QString::fromLatin1(qVersion())));
    QVERIFY(box.lblCopy2->text().contains("Brix"));
    QVERIFY(!box.lblCopy2->text().contains('%'));
    QVERIFY(box.lblB4->text().startsWith("The vendor to contact for support is:\nBrix\n"));
    QCOMPARE(box.btnOK->text(), QString("&OK"));

    // The second page is chosen while the box is still hidden, so the check below proves that
    // showing it goes back to page 0.
    box.pgcAbout->setCurrentIndex(1);
    box.show();
    QCOMPARE(box.pgcAbout->currentIndex(), 0);   // the first page whenever shown
    QVERIFY(!box.imLogo->pixmap().isNull());
}

void tst_aboutBox::linksOpenWebAndMail()
{
    UrlRecorder urls;
    TklbHelpAbout box;
    box.show();
    // The page is switched after show(), which would otherwise return to the first page.
    box.pgcAbout->setCurrentIndex(1);
    for (QLabel *l : {box.lblN1, box.lblN2, box.lblN3, box.lblN4})
        QTest::mouseClick(l, Qt::LeftButton);
    QCOMPARE(urls.opened.size(), 4);
    QCOMPARE(urls.opened.at(0).scheme(), QString("https"));
    QCOMPARE(urls.opened.at(0).toString(), box.lblN1->text());
    // The label shows the bare address, and "mailto:" is added only to the opened URL.
    QCOMPARE(urls.opened.at(2).toString(), "mailto:" + box.lblN3->text());
    QCOMPARE(urls.opened.at(3).toString(), box.lblN4->text());
    QCOMPARE(box.lblN3->cursor().shape(), Qt::PointingHandCursor);
}

void tst_aboutBox::otherSchemesAreRefused()
{
    UrlRecorder urls;
    TklbLinkLabel label(QStringLiteral("file:///etc/passwd"));
    label.show();
    QTest::mouseClick(&label, Qt::LeftButton);
    label.setText(QStringLiteral("javascript:alert(1)"));
    QTest::mouseClick(&label, Qt::LeftButton);
    QVERIFY(urls.opened.isEmpty());
    QCOMPARE(TklbLinkLabel::LinkTarget("support@brix.example"), QString("mailto:support@brix.example"));
}

void tst_aboutBox::linksByKeyboard()
{
    // Tab reaches the links of the contact page; Enter or Space on one opens it and leaves the
    // box open (OK takes Enter only where no link holds the focus).
    UrlRecorder urls;
    TklbHelpAbout box;
    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    box.pgcAbout->setCurrentIndex(1);
    box.pgcAbout->tabBar()->setFocus();
    QList<QWidget *> reached;
    // Eight presses leave room for other controls between the four links. Only being reached
    // counts, not the order.
    for (int i = 0; i < 8; ++i) {
        // Keys go to the window, not to a chosen widget, so the real focus decides who gets them.
        QTest::keyClick(box.windowHandle(), Qt::Key_Tab);
        reached << box.focusWidget();
    }
    for (QLabel *link : {box.lblN1, box.lblN2, box.lblN4, box.lblN3})
        QVERIFY2(reached.contains(link), qPrintable(link->objectName()));
    box.lblN2->setFocus();
    QTest::keyClick(box.windowHandle(), Qt::Key_Return);
    box.lblN3->setFocus();
    QTest::keyClick(box.windowHandle(), Qt::Key_Space);
    // Comparing the whole list also proves that each key opened its link just once.
    QCOMPARE(urls.opened, (QList<QUrl>{QUrl(box.lblN2->text()), QUrl("mailto:" + box.lblN3->text())}));
    QVERIFY(box.isVisible());
}

void tst_aboutBox::keysClose_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("result");
    QTest::newRow("Esc") << int(Qt::Key_Escape) << 0 << int(QDialog::Rejected);
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier) << int(QDialog::Rejected);
    QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << int(QDialog::Accepted);
}

void tst_aboutBox::keysClose()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, result);
    TklbHelpAbout box;
    // exec() blocks, so the key press is queued first and runs inside the dialog's own event loop.
    QTimer::singleShot(0, &box, [&] {
        QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, Qt::Key(key),
                        Qt::KeyboardModifiers(modifiers));
    });
    // If the key does not close the box, it ends after three seconds with 99, which is neither
    // Accepted nor Rejected, so the test fails instead of hanging.
    QTimer::singleShot(3000, &box, [&] { box.done(99); });
    QCOMPARE(box.exec(), result);
}

void tst_aboutBox::screenshots()
{
    const QString dir = qEnvironmentVariable("QM_SCREENSHOTS");
    if (dir.isEmpty())
        QSKIP("QM_SCREENSHOTS names the folder for the pictures");
    TklbHelpAbout box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(box.grab().save(dir + "/about-page1.png"));
    box.pgcAbout->setCurrentIndex(1);
    QVERIFY(box.grab().save(dir + "/about-page2.png"));
}

QTEST_MAIN(tst_aboutBox)
#include "tst_aboutBox.moc"
