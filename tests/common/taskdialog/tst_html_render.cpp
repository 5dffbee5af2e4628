// Renderer interaction: check boxes, radio buttons, keyboard navigation, links, images, embedded
// controls and link opening.
#include "common/taskdialog/KW.HTML.Render.h"
#include "common/taskdialog/KW.HookComponent.h"
#include "tests/common/taskdialog/htmlfakemeasurer.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

// The tests parse a markup, pass clicks, mouse moves and keys straight to the renderer, and
// compare the items' state and the number of OnChange calls. Only the host tests need a real
// widget. FakeMeasurer fixes the character widths, so a coordinate hits the same item on any
// machine.
class TestHtmlRender : public QObject
{
    Q_OBJECT

    FakeMeasurer measurer;
    std::unique_ptr<TKWHTMLRender> render;
    int changes = 0;
    const KWRect area{0, 0, 200, 100};

    // The counter is cleared after the parse, so a test counts only the changes that its own
    // actions cause.
    TKWHTMLData *Parse(const QString &text)
    {
        render->PrepareText(text, 10000, false);
        changes = 0;
        return render->Data();
    }
    // Returns the input item with the zero-based index n in document order, or null if there are
    // fewer. Links and embedded controls share the array and are skipped: the cast fails for them,
    // and the counter is not advanced.
    TKWHTMLInputItem *Input(int n)
    {
        int seen = 0;
        for (TKWHTMLItem *item : render->Data()->ControlsArray())
            if (auto *in = dynamic_cast<TKWHTMLInputItem *>(item); in && seen++ == n)
                return in;
        return nullptr;
    }

private slots:
    void init()
    {
        render = std::make_unique<TKWHTMLRender>();
        render->SetMeasurer(&measurer);
        render->OnChange = [this](TKWHTMLRender *) { ++changes; };
    }
    void cleanup() { render.reset(); }

    void radioButtonsOfOneGroup()
    {
        // Boxes are 17 wide: radio 0..17, "a" 17..30, radio 30..47, "b" 47..60, box 60..77.
        Parse("<input type=radio name=G>a<input type=radio name=g>b<input type=checkbox name=c>");
        // The names G and g are stored in lower case and so form one group, which both buttons
        // show by the same tag.
        QCOMPARE(Input(0)->FTag, 1);
        QCOMPARE(Input(1)->FTag, 1);
        render->ClickTransfer(5, 10, area);
        QVERIFY(Input(0)->Checked());
        render->ClickTransfer(35, 10, area);
        QVERIFY(!Input(0)->Checked());
        QVERIFY(Input(1)->Checked());
        // A click on a checked radio button clears it, which leaves the group with no choice. The
        // space key below differs: it checks the button but does not clear it on a second press,
        // although it does toggle a check box.
        render->ClickTransfer(35, 10, area);
        QVERIFY(!Input(0)->Checked() && !Input(1)->Checked());
        QCOMPARE(render->Data()->SelectedItem(), Input(1));
        int key = 32;
        render->KeyDownTransfer(key, Qt::NoModifier);
        QVERIFY(Input(1)->Checked());
        render->KeyDownTransfer(key, Qt::NoModifier);
        QVERIFY(Input(1)->Checked());
        render->ClickTransfer(65, 10, area);
        QVERIFY(Input(2)->Checked());
        render->KeyDownTransfer(key, Qt::NoModifier);
        QVERIFY(!Input(2)->Checked());
        QCOMPARE(render->FindInputItemByName("g", nullptr), Input(0));
        // The second argument is the item to search after, so passing the last hit walks through
        // the group until null comes back.
        QCOMPARE(render->FindInputItemByName("g", Input(0)), Input(1));
        QCOMPARE(render->FindInputItemByName("g", Input(1)), nullptr);
        // Stored names are in lower case and the search is case-sensitive, so a caller must pass
        // the name in lower case.
        QCOMPARE(render->FindInputItemByName("G", nullptr), nullptr);
    }

    void clicksAndChanges()
    {
        Parse("<input type=checkbox>plain <a href=x>link</a>");
        render->ClickTransfer(5, 10, area);
        QCOMPARE(changes, 3); // the new state, the item's click and the renderer's click
        changes = 0;
        // This point lies beyond the content. The click reports no change, yet nothing is selected
        // afterwards.
        render->ClickTransfer(190, 10, area);
        QCOMPARE(changes, 0);
        QVERIFY(!render->Data()->SelectedItem());
        render->ClickTransfer(20, 10, area);
        QCOMPARE(changes, 1);
        QVERIFY(!render->Data()->SelectedItem());
        render->ClickTransfer(60, 10, area);
        QVERIFY(!render->Data()->SelectedItem());
        // Until this option is on, a click on a link does not select it. The same point selects
        // the link afterwards.
        render->SetLinkSelect(true);
        render->ClickTransfer(60, 10, area);
        QVERIFY(render->Data()->SelectedItem() && render->Data()->SelectedItem()->IsLink());
    }

    // OnChange comes when the item under the mouse changes, not for each move: entering the box
    // counts one, moving within it none, and leaving it for plain text one more.
    void hotItemFollowsTheMouse()
    {
        Parse("<input type=checkbox>text");
        render->MouseMoveTransfer(Qt::NoModifier, 5, 10, area);
        QCOMPARE(render->Data()->ActiveItem(), Input(0));
        QCOMPARE(changes, 1);
        render->MouseMoveTransfer(Qt::NoModifier, 6, 10, area);
        QCOMPARE(changes, 1);
        render->MouseMoveTransfer(Qt::NoModifier, 25, 10, area);
        QVERIFY(!render->Data()->ActiveItem());
        QCOMPARE(changes, 2);
    }

    void tabCyclesInDocumentOrder()
    {
        TKWHTMLData *d = Parse("<a href=1>one</a><input type=checkbox><a href=2>two</a>");
        const auto &c = d->ControlsArray();
        QCOMPARE(c.size(), 3);
        int tab = 9;
        render->KeyDownTransfer(tab, Qt::NoModifier);
        QCOMPARE(d->SelectedItem(), c.at(0));
        render->KeyDownTransfer(tab, Qt::NoModifier);
        render->KeyDownTransfer(tab, Qt::NoModifier);
        QCOMPARE(d->SelectedItem(), c.at(2));
        // Tab wraps from the last item to the first, and Shift+Tab wraps back the other way.
        render->KeyDownTransfer(tab, Qt::NoModifier);
        QCOMPARE(d->SelectedItem(), c.at(0));
        render->KeyDownTransfer(tab, Qt::ShiftModifier);
        QCOMPARE(d->SelectedItem(), c.at(2));
        changes = 0;
        // Ctrl+Tab leaves the selection alone but still reports one change.
        render->KeyDownTransfer(tab, Qt::ControlModifier);
        QCOMPARE(d->SelectedItem(), c.at(2));
        QCOMPARE(changes, 1);
        // The link functions do not wrap, unlike Tab, and they skip inputs: from the last link,
        // next stays put, while previous jumps over the check box to the first link and then stays
        // there.
        render->SelectNextLink();
        QCOMPARE(d->SelectedItem(), c.at(2));
        render->SelectPrevLink();
        QCOMPARE(d->SelectedItem(), c.at(0));
        render->SelectPrevLink();
        QCOMPARE(d->SelectedItem(), c.at(0));
    }

    void hostEventsReachTheRenderer()
    {
        QWidget host;
        host.setMouseTracking(true);
        render->SetControl(&host);
        QVERIFY(FindCtlHook(&host));
        Parse("<input type=checkbox>x");
        // Mouse events of the host carry no text area, so the document's own rectangle is what
        // positions are tested against. It is set by hand because nothing has been drawn yet.
        render->Data()->FRect = area;
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 10), QPointF(5, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&host, &move);
        QCOMPARE(render->Data()->ActiveItem(), Input(0));
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 10), QPointF(5, 10), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // The release alone checks the box, without a press before it. sendEvent delivers at once,
        // so the state can be read on the next line.
        QCoreApplication::sendEvent(&host, &up);
        QVERIFY(Input(0)->Checked());
        // The host is a local object, so the renderer is detached before it goes. Afterwards the
        // hook is either gone or has no users left.
        render->SetControl(nullptr);
        QVERIFY(!FindCtlHook(&host) || FindCtlHook(&host)->Hooks().empty());
    }

    // An empty result stands for a refused target. Only http, https and mailto targets come
    // through, and a target without a scheme must start with www or contain an at sign that is not
    // its first character.
    void urls_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("opened");
        QTest::newRow("www gets http") << "www.example.com" << "http://www.example.com";
        QTest::newRow("WWW in capitals") << "WWW.example.com" << "http://WWW.example.com";
        QTest::newRow("address gets mailto") << "me@example.com" << "mailto:me@example.com";
        QTest::newRow("leading at sign") << "@example" << "";
        QTest::newRow("https kept") << "https://example.com/a?b" << "https://example.com/a?b";
        QTest::newRow("mailto kept") << "mailto:a@b.c" << "mailto:a@b.c";
        QTest::newRow("ftp refused") << "ftp.example.com" << "";
        QTest::newRow("file refused") << "file:///etc/passwd" << "";
        QTest::newRow("script refused") << "javascript:alert(1)" << "";
        QTest::newRow("program refused") << "C:\\Windows\\calc.exe" << "";
        QTest::newRow("plain word refused") << "calc" << "";
    }
    void urls()
    {
        QFETCH(QString, target);
        QFETCH(QString, opened);
        QCOMPARE(TKWHTMLRender::NormalizeURL(target), opened);
        // RunURL is called for refused targets only, so the test opens no browser or mail program.
        if (opened.isEmpty())
            QVERIFY(!TKWHTMLRender::RunURL(target));
    }

    void images()
    {
        TKWImageList list;
        // The widths 1, 2 and 3 identify the images, so index 2 must give a width of 3. Index 3 is
        // one past the end and leaves the image null.
        for (int w = 1; w <= 3; ++w) {
            QImage img(w, 5, QImage::Format_RGB32);
            img.fill(Qt::red);
            list.Add(img);
        }
        render->SetImageList(&list);
        QImage img;
        render->HandleImage("INDEX:2", img);
        QCOMPARE(img.width(), 3);
        img = QImage();
        render->HandleImage("index:a", img);
        QVERIFY(img.isNull());
        render->HandleImage("index:3", img);
        QVERIFY(img.isNull());

        QTemporaryDir dir;
        const QString file = dir.filePath("i.png");
        QImage(4, 6, QImage::Format_RGB32).save(file);
        render->HandleImage("File:" + file, img);
        QCOMPARE(img.size(), QSize(4, 6));
        img = QImage();
        render->HandleImage("file:" + dir.filePath("missing.png"), img);
        QVERIFY(img.isNull());

        QStringList asked;
        render->OnImageNeededEx = [&](TKWHTMLRender *, const QString &src, QImage &out) {
            asked << src;
            out = QImage(7, 7, QImage::Format_RGB32);
        };
        TKWHTMLData *d = Parse("<img src=logo>");
        QCOMPARE(asked, QStringList({"logo"}));
        // Item 0 is the paragraph, so the image is item 1. Its width comes from the picture that
        // the handler returned.
        QCOMPARE(int(d->Item(1)->FWidth), 7);
        render->OnBitmapNeeded = [](TKWHTMLRender *, const QString &, QImage &out) { out = QImage(2, 2, QImage::Format_RGB32); };
        img = QImage();
        render->HandleImage("logo", img);
        QCOMPARE(img.width(), 2);
        // OnBitmapNeeded is asked first, and since it gave a picture the other handler was not
        // called again.
        QCOMPARE(asked.size(), 1);
        // Exceptions from both handlers must stay inside HandleImage, which then leaves the image
        // null.
        render->OnBitmapNeeded = [](TKWHTMLRender *, const QString &, QImage &) { throw std::runtime_error("x"); };
        render->OnImageNeededEx = [](TKWHTMLRender *, const QString &, QImage &) { throw std::runtime_error("y"); };
        img = QImage();
        render->HandleImage("logo", img);
        QVERIFY(img.isNull());
    }

    void embeddedControls()
    {
        QWidget host;
        host.resize(300, 100);
        render->SetControl(&host);
        QList<QWidget *> created;
        render->OnControlCreated = [&](TKWHTMLRender *, QWidget *c) { created << c; };
        TKWHTMLData *d = Parse("x<control vclclass=tedit text=abc width=80 color=clRed>"
                               "<control vclclass=TForm><control vclclass=QWidget>");
        // TForm and QWidget cannot be created from markup, so of the three tags only the edit
        // reports a control.
        QCOMPARE(created.size(), 1);
        auto *edit = qobject_cast<QLineEdit *>(created.first());
        QVERIFY(edit);
        QCOMPARE(edit->parentWidget(), &host);
        QCOMPARE(edit->text(), QString("abc"));
        QCOMPARE(edit->width(), 80);
        QCOMPARE(edit->height(), 13);
        // A new control stays hidden until a drawing pass has given it its place.
        QVERIFY(edit->isHidden());
        QVERIFY(FindCtlHook(edit));
        QCOMPARE(d->ControlsArray().size(), 1);
        auto *item = static_cast<TKWHTMLControlItem *>(d->ControlsArray().first());
        QCOMPARE(item->GetHTMLText(), QString("<control vclclass=\"TEdit\" text=\"abc\" width=\"80\" color=\"clRed\" >"));

        QImage img(300, 100, QImage::Format_RGB32);
        {
            QPainter p(&img);
            // The braces end the painter before the next one opens on the same image, since a
            // paint device takes one painter at a time.
            render->DrawText(p, QPoint(0, 0), KWRect{0, 0, 300, 100}, clNone, KWRect{0, 0, 300, 100});
        }
        QVERIFY(!edit->isHidden());
        // The run x is 6 + 1 = 7 pixels wide, so the control starts at 7.
        QCOMPARE(edit->pos(), QPoint(7, 0));
        {
            QPainter p(&img);
            // The last rectangle is now 5 pixels wide. The control starts at 7 and so lies outside
            // it, which hides the widget again.
            render->DrawText(p, QPoint(0, 0), KWRect{0, 0, 300, 100}, clNone, KWRect{0, 0, 5, 100});
        }
        QVERIFY(edit->isHidden());

        QPointer<QLineEdit> guard(edit);
        Parse("plain");
        // The document owns its widgets: parsing a new text deletes the edit, which the guard
        // shows by turning null. A pointer to an embedded control must not be kept across a parse.
        QVERIFY(!guard);
    }

    void plainTextAndHTML()
    {
        TKWHTMLData *d = Parse("a<br>b<p>c<ul><li>d");
        // A br gives one line end and a p gives two. The list item gives only its marker, without
        // a line end, so the text has fewer lines than LineCount reports.
        QCOMPARE(render->AsText(), QString("a\r\nb\r\n\r\nc- d"));
        QCOMPARE(d->LineCount(), 5);
    }

    void ownDocuments()
    {
        TKWHTMLData *own = render->CreateData();
        TKWHTMLData *mine = own;
        render->PrepareToData("x<b>y", 100, false, mine);
        // The three items are the paragraph, x and the bold y. The renderer's current document
        // stays empty, because a separate document is not shown until SetData.
        QCOMPARE(own->ItemCount(), 3);
        QCOMPARE(render->Data()->ItemCount(), 0);
        render->SetData(own);
        QCOMPARE(render->Data(), own);
        render->DestroyData(own);
        // Destroying the current document leaves the renderer with none. PrepareText then does
        // nothing, and SetData with null puts a usable document back.
        QVERIFY(!render->Data());
        render->PrepareText("ignored", 100, false);
        render->SetData(nullptr);
        QVERIFY(render->Data());
    }
};

QTEST_MAIN(TestHtmlRender)
#include "tst_html_render.moc"
