// Parser of the label markup: characters, entities, tags, attributes, lists, fonts, colours,
// wrapping and robustness against any input.
#include "common/taskdialog/KW.HTML.Render.h"
#include "tests/common/taskdialog/htmlfakemeasurer.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// Joins the text of the character runs and of the variables in document order. Breaks, images and
// markers add nothing, so a test can compare what is shown without caring how the parser split it
// into items.
QString RunsText(const TKWHTMLData *d)
{
    QString s;
    for (int i = 0; i < d->ItemCount(); ++i)
        if (d->Item(i)->ItemType() == hitChar || d->Item(i)->ItemType() == hitVar)
            s += d->Item(i)->Text();
    return s;
}

// Writes the item types as one line of short names, so a test can compare the whole structure of a
// document at once.
QString Types(const TKWHTMLData *d)
{
    // The item type is used as the index into this table, so the names must stand in the order of
    // the type's values. A new type needs its name at the same place here, or the names shift or
    // the read runs past the end.
    static const char *const names[] = {"char", "soft", "br", "para", "img", "hr", "li", "ul", "ol", "ind",
                                        "input", "control", "var", "body"};
    QStringList l;
    for (int i = 0; i < d->ItemCount(); ++i)
        l << QLatin1String(names[d->Item(i)->ItemType()]);
    return l.join(QLatin1Char(' '));
}

// The text runs of a document with their text, e.g. "a|b".
QStringList Runs(const TKWHTMLData *d)
{
    QStringList l;
    for (int i = 0; i < d->ItemCount(); ++i)
        if (d->Item(i)->ItemType() == hitChar)
            l << d->Item(i)->Text();
    return l;
}

// Finds the first character run whose text contains the probe, so a probe letter must not occur in
// an earlier run of the markup. The result is null if no run matches. Variables are not searched,
// unlike in RunsText.
const TKWHTMLItem *RunWithText(const TKWHTMLData *d, const QString &text)
{
    for (int i = 0; i < d->ItemCount(); ++i)
        if (d->Item(i)->ItemType() == hitChar && d->Item(i)->Text().contains(text))
            return d->Item(i);
    return nullptr;
}

} // namespace

// Each test parses a short markup with a fresh renderer and then looks at the resulting items:
// their text through RunsText or Runs, their order through Types, and the look of one run through
// RunWithText. FakeMeasurer gives fixed character widths, so indents and line breaks do not depend
// on the installed fonts. The slots ending in _data supply the rows for the test of the same name,
// and init and cleanup run around each row.
class TestHtmlParser : public QObject
{
    Q_OBJECT

    FakeMeasurer measurer;
    // Declared after the measurer and so destroyed before it, because the renderer is given the
    // measurer's address.
    std::unique_ptr<TKWHTMLRender> render;

    // Without wrapping the text stays on its own lines whatever its width, so the defaults suit
    // tests of structure and style. Tests of line breaks pass a small width and true.
    TKWHTMLData *Parse(const QString &text, int maxWidth = 10000, bool wrap = false)
    {
        render->PrepareText(text, maxWidth, wrap);
        return render->Data();
    }

private slots:
    void init()
    {
        // A new renderer for each row keeps handlers and document defaults set by one test from
        // reaching the next.
        render = std::make_unique<TKWHTMLRender>();
        render->SetMeasurer(&measurer);
    }
    void cleanup() { render.reset(); }

    void characters_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("shown");
        // The two entities give two blanks, while two typed blanks in the next row give one. The
        // row after that shows the limit of merging: the tag starts a new run, so the blank before
        // it and the blank after it both stay.
        QTest::newRow("nbsp keeps blanks") << "a&nbsp;&nbsp;b" << "a  b";
        QTest::newRow("typed blanks merge") << "a  b" << "a b";
        QTest::newRow("merging sees the current run only") << "a <b> b" << "a  b";
        QTest::newRow("ampersand before blank") << "Tom & Jerry" << "Tom & Jerry";
        // The ampersand and the semicolon enclose the name T, which is not known, so the
        // characters from & to ; are dropped. In the next row there is no semicolon and the
        // ampersand stays as text.
        QTest::newRow("unknown entity vanishes") << "AT&T; x" << "AT x";
        QTest::newRow("no semicolon anywhere") << "AT&T is" << "AT&T is";
        QTest::newRow("capital and small forms") << "&Eacute;&eacute;" << QString::fromUtf8("Éé");
        QTest::newRow("euro and trade") << "&euro;&trade;" << QString::fromUtf8("€™");
        QTest::newRow("lt gt amp quot") << "&lt;&gt;&amp;&quot;" << "<>&\"";
        QTest::newRow("entity names are case-sensitive") << "x&EURO;y" << "xy";
        QTest::newRow("decimal reference") << "&#65;" << "A";
        // Only decimal digits make a reference. x41 is not a decimal number, so the result is a
        // blank and not the letter A.
        QTest::newRow("hex reference is a blank") << "a&#x41;b" << "a b";
        QTest::newRow("empty reference is a blank") << "a&#;b" << "a b";
        QTest::newRow("reference 32 merges like a blank") << "a &#32;b" << "a b";
        // With no semicolon the reference runs to the end of the input. Its content, 65 b c, is
        // not a number, so one blank takes its place.
        QTest::newRow("reference without semicolon eats the rest") << "a&#65 b c" << "a ";
        // 128512 is 0x1F600, which needs two UTF-16 units, so one reference can add two QChars to
        // the run.
        QTest::newRow("beyond the basic plane") << "&#128512;" << QString::fromUtf8("😀");
        QTest::newRow("zero") << "&#0;" << QString(QChar(0xFFFD));
        // 55357 is 0xD83D, half of a surrogate pair and no character by itself. The next row uses
        // 1114112, which is 0x110000 and so one more than the last code point 0x10FFFF. Both
        // become the replacement character U+FFFD, as do zero and negative numbers.
        QTest::newRow("lone surrogate") << "&#55357;" << QString(QChar(0xFFFD));
        QTest::newRow("past the last code point") << "&#1114112;" << QString(QChar(0xFFFD));
        QTest::newRow("negative") << "&#-5;" << QString(QChar(0xFFFD));
        QTest::newRow("comment") << "<!-- note -->x" << "x";
        QTest::newRow("unclosed comment hides the rest") << "a<!-- never closed" << "a";
        QTest::newRow("unterminated tag drops the rest") << "a<b" << "a";
        QTest::newRow("line ends vanish") << "a\r\nb\rc" << "abc";
        QTest::newRow("line end inside a tag name") << "a<b\r\nr>b" << "ab";
        QTest::newRow("unknown tags produce nothing") << "a<blink x=1>b</blink>c" << "abc";
        QTest::newRow("variable without handler") << "<~~x>y" << "~~ y";
        QTest::newRow("greater-than in text") << "a>b" << "a>b";
    }
    void characters()
    {
        QFETCH(QString, markup);
        QFETCH(QString, shown);
        QCOMPARE(RunsText(Parse(markup)), shown);
    }

    // Plain text gets an opening paragraph item that the markup does not contain. Empty input gets
    // no items, not even that paragraph, so Item(0) must not be read without a look at the count.
    void plainTextIsOneParagraphAndOneRun()
    {
        QCOMPARE(Types(Parse("hello world")), QString("para char"));
        QCOMPARE(Types(Parse("")), QString());
    }

    void styles_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<int>("defaultStyle");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<int>("style");
        QTest::newRow("bold") << "x<b>y</b>" << 0 << "y" << int(fsBold);
        QTest::newRow("upper-case tags") << "x<B>y</B>z" << 0 << "y" << int(fsBold);
        QTest::newRow("upper-case closing") << "x<B>y</B>z" << 0 << "z" << 0;
        // Two opening tags set the same bit twice, so the first closing tag clears it although one
        // b is still open.
        QTest::newRow("flags, not a stack") << "<b><b>x</b>y" << 0 << "y" << 0;
        // Closing b returns to the document's default style for that bit, while closing var in the
        // next row clears the bold bit even when the default is bold.
        QTest::newRow("closing b keeps a bold default") << "<b>x</b>y" << int(fsBold) << "y" << int(fsBold);
        QTest::newRow("closing var under bold default") << "<var>x</var>y" << int(fsBold) << "y" << 0;
        QTest::newRow("strong em cite") << "<strong><em>x" << 0 << "x" << int(fsBold | fsItalic);
        QTest::newRow("s and u") << "<s><u>x" << 0 << "x" << int(fsStrikeOut | fsUnderline);
    }
    void styles()
    {
        QFETCH(QString, markup);
        QFETCH(int, defaultStyle);
        QFETCH(QString, probe);
        QFETCH(int, style);
        // Set before the parse, because the runs take their style from the default while they are
        // built. PrepareText leaves the default in place.
        render->Data()->FDefaultStyle = defaultStyle;
        const TKWHTMLItem *run = RunWithText(Parse(markup), probe);
        QVERIFY(run);
        QCOMPARE(run->FontStyle, style);
    }

    void subAndSuperscriptBits()
    {
        TKWHTMLData *d = Parse("a<sub>b</sub><sup>c</sup>d");
        QVERIFY(RunWithText(d, "b")->IsSub());
        QVERIFY(RunWithText(d, "c")->IsSuper());
        QVERIFY(!RunWithText(d, "d")->IsSub() && !RunWithText(d, "d")->IsSuper());
    }

    // Expected heights follow the Windows convention: a negative value is a character height, a
    // positive one a cell height.
    void fontSizes_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("height");
        const int dpi = ScreenLogPixelsY();
        QTest::newRow("small number") << "3" << -26;
        QTest::newRow("relative plus") << "+2" << -(MulDiv(2, dpi, 72) + 11);
        // A signed size is counted in points from the default height of 11. At 96 dpi, -1 point is
        // -1 pixel after rounding, which gives -(-1 + 11) = -10. Text that is not a number gives
        // the plain default, -11.
        QTest::newRow("relative minus") << "-1" << -(MulDiv(-1, dpi, 72) + 11);
        QTest::newRow("cell height") << "12" << 12;
        QTest::newRow("pixels") << "12px" << 12;
        QTest::newRow("small number in pixels") << "5px" << 5;
        QTest::newRow("not a number") << "big" << -11;
    }
    void fontSizes()
    {
        QFETCH(QString, size);
        QFETCH(int, height);
        const TKWHTMLItem *run = RunWithText(Parse("<font size=" + size + ">x</font>"), "x");
        QCOMPARE(run->FontHeight, height);
    }

    // The outer size=3 does not count for the inner tag. At 96 dpi, +1 gives -(1 + 11) = -12, the
    // same as without the outer tag.
    void fontRelativeSizeIsRelativeToTheDocumentDefault()
    {
        const int dpi = ScreenLogPixelsY();
        const TKWHTMLItem *run = RunWithText(Parse("<font size=3><font size=+1>x"), "x");
        QCOMPARE(run->FontHeight, -(MulDiv(1, dpi, 72) + 11));
    }

    void fontColoursNestAndRestore()
    {
        TKWHTMLData *d = Parse("<font color=red>a<font size=4>b</font>c</font>e");
        // TColor keeps red in the lowest byte, so red is 0x0000FF and not 0xFF0000 as in markup.
        QCOMPARE(RunWithText(d, "a")->FontColor, TColor(0x0000FF));
        // An inner font tag without a colour does not inherit the outer red but falls back to the
        // document's default colour. Closing it brings the red back for c.
        QCOMPARE(RunWithText(d, "b")->FontColor, d->FDefaultColor);
        QCOMPARE(RunWithText(d, "c")->FontColor, TColor(0x0000FF));
        // The inner tag changed the colour, so closing it counts one colour tag less.
        QCOMPARE(RunWithText(d, "c")->FFntCnt, 0);
        QCOMPARE(RunWithText(d, "e")->FontColor, d->FDefaultColor);
        // Two opening and two closing tags leave the counter at -1 here, while the single coloured
        // pair below ends at 0. The counter is therefore not a plain nesting depth.
        QCOMPARE(RunWithText(d, "e")->FFntCnt, -1);
        d = Parse("<font color=red>a</font>e");
        QCOMPARE(RunWithText(d, "e")->FFntCnt, 0);
        // The attributes face and name set the same field. With both present, the font is Courier,
        // the one from name.
        QCOMPARE(RunWithText(Parse("<font face=Arial name=Courier>x"), "x")->FFontRef, QString("Courier"));
        QCOMPARE(RunWithText(Parse("<font bgcolor=yellow>x"), "x")->FontBgColor, TColor(0x00FFFF));
    }

    void colours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("colour");
        // The fallback passed to ParseHTMLColor. It matches none of the colours listed here, so a
        // row that expects it proves that the text was rejected.
        const int def = 0x123456;
        QTest::newRow("name") << "red" << 0x0000FF;
        QTest::newRow("name in capitals") << "RED" << 0x0000FF;
        QTest::newRow("hex") << "#ff0000" << 0x0000FF;
        QTest::newRow("indianred") << "indianred" << int(RGBColor(0xcd, 0x5c, 0x5c));
        QTest::newRow("indigo") << "indigo" << int(RGBColor(0x4b, 0x00, 0x82));
        QTest::newRow("mediumpurple as listed") << "mediumpurple" << int(RGBColor(0x93, 0x70, 0xd8));
        QTest::newRow("palevioletred as listed") << "palevioletred" << int(RGBColor(0xd8, 0x70, 0x93));
        QTest::newRow("system name") << "btnface" << int(clBtnFace);
        QTest::newRow("identifier") << "clBtnFace" << int(clBtnFace);
        // The digits are read as the number 0x000abc, which gives red 00, green 0a and blue bc.
        // The CSS reading would be aa, bb, cc.
        QTest::newRow("short form not expanded") << "#abc" << int(RGBColor(0x00, 0x0a, 0xbc));
        QTest::newRow("bad hex") << "#zz" << def;
        QTest::newRow("unlisted name") << "notacolour" << def;
        QTest::newRow("empty") << "" << def;
    }
    void colours()
    {
        QFETCH(QString, text);
        QFETCH(int, colour);
        QCOMPARE(ParseHTMLColor(text, 0x123456), TColor(colour));
    }

    // The CSS3 list has 147 names when both spellings, gray and grey, are counted.
    void colourTableHasTheCssNames() { QCOMPARE(ColorNameCount(), 147); }

    // What makes a link is the presence of href, not its value: an empty href still gives a link,
    // whose reference is empty. The a tag without href stays plain text and is missing from the
    // controls array, hence 2 entries for 3 tags.
    void links()
    {
        TKWHTMLData *d = Parse("<a>plain</a> <a href=>empty</a> <a href='http://x.org/a b' color=green>target</a>");
        QVERIFY(!RunWithText(d, "plain")->IsLink());
        QVERIFY(RunWithText(d, "empty")->IsLink());
        QCOMPARE(RunWithText(d, "empty")->LinkRef(), QString());
        QCOMPARE(RunWithText(d, "target")->LinkRef(), QString("http://x.org/a b"));
        QCOMPARE(RunWithText(d, "target")->FontColor, TColor(0x008000));
        QCOMPARE(RunWithText(d, "target")->FontStyle, int(fsUnderline));
        QCOMPARE(d->ControlsArray().size(), 2);
    }

    // The text after a link is bold like x, without the link's underline and without the italic
    // set inside the link. The run w therefore depends on the state before the link opened, not on
    // the last run z.
    void linkEndTakesTheLookOfTheTextBefore()
    {
        TKWHTMLData *d = Parse("<b>x<a href=1>y<i>z</i></a>w");
        const TKWHTMLItem *w = RunWithText(d, "w");
        QVERIFY(!w->IsLink());
        QCOMPARE(w->FontStyle, int(fsBold));
        QVERIFY(RunWithText(d, "z")->IsLink());
    }

    void emptyLinksLeaveNoReference()
    {
        // The link run is never filled and is freed; navigation must not see it.
        TKWHTMLData *d = Parse("<a href=x></a><a href=y></a>t");
        QVERIFY(d->ControlsArray().isEmpty());
        d = Parse("<a href=x>");
        QVERIFY(d->ControlsArray().isEmpty());
        // With nothing to select, the call must leave the selection null.
        render->SelectNextSuitableItem();
        QVERIFY(!d->SelectedItem());
    }

    // The handler is asked once for each variable, whether the name stands right after the ~~ or
    // in a name attribute. The value arrives as ~~, so that is what is shown if the handler leaves
    // it alone. A blank follows each variable in the text.
    void variables()
    {
        QStringList asked;
        render->OnVariableNeeded = [&](TKWHTMLRender *, const QString &name, QString &value) {
            asked << name;
            QCOMPARE(value, QString("~~"));
            value = name.toUpper();
        };
        TKWHTMLData *d = Parse("<~~user>|<~~ name=user>");
        QCOMPARE(asked, QStringList({"user", "user"}));
        QCOMPARE(RunsText(d), QString("USER |USER "));
    }

    // The handler sees tag names in lower case, with a slash in front when closing, and the
    // parameter list is null for a tag without attributes. The tag is passed by reference, so
    // renaming shout to B makes the parser treat it as bold, even though it was reported as
    // unsupported.
    void tagFoundSeesEveryTag()
    {
        QStringList seen;
        render->OnTagFound = [&](TKWHTMLRender *, QString &tag, std::unique_ptr<TKWHTMLItem> &,
                                 std::unique_ptr<QStringList> &params, bool closing, bool supported) {
            seen << QString("%1 %2 %3 %4").arg(tag, params ? params->join(',') : "-").arg(int(closing)).arg(int(supported));
            if (tag == "shout")
                tag = "B";
        };
        TKWHTMLData *d = Parse("<Blink a=1 'b c' d = e>x<shout>y</B>");
        // Parameters without a name are numbered: 'b c' becomes p1, d becomes p2 and e becomes p3.
        // Blanks around an equals sign split the attribute, so d = e is not one pair but three
        // entries, with the sign left alone.
        QCOMPARE(seen, QStringList({"blink a=1,p1='b c',p2=d,=,p3=e 0 0", "shout - 0 0", "/b - 1 1"}));
        QCOMPARE(RunWithText(d, "y")->FontStyle, int(fsBold));
    }

    // A greater-than sign inside quotes does not end the tag, but double blanks there still merge
    // into one. The list keeps the quotes as typed, and AttributeUnquoted removes them and looks
    // the name up without regard to case.
    void attributeQuoting()
    {
        QStringList params;
        render->OnTagFound = [&](TKWHTMLRender *, QString &, std::unique_ptr<TKWHTMLItem> &,
                                 std::unique_ptr<QStringList> &p, bool, bool) { params = *p; };
        Parse("<x Title=\"a  >  b\" k='v'>");
        QCOMPARE(params, QStringList({"title=\"a > b\"", "k='v'"}));
        QCOMPARE(AttributeUnquoted(params, "TITLE"), QString("a > b"));
        // A missing closing quote does not stop the opening one from being removed.
        QCOMPARE(UnquoteValue("'open"), QString("open"));
    }

    // A tag cut off by the end of the input adds no item: the document keeps its paragraph and the
    // run x, and the unfinished br makes no break.
    void attributesOfAnUnterminatedTagStillApply()
    {
        TKWHTMLData *d = Parse("x<font color=red");
        QCOMPARE(Types(d), QString("para char"));
        d = Parse("x<br");
        QCOMPARE(Types(d), QString("para char"));
    }

    // Items of an ordered list count from 1. The li after the closing ol belongs to no list and
    // carries -1, so code that reads the number must not take it for a position.
    void orderedListNumbering()
    {
        TKWHTMLData *d = Parse("<ol><li>a<li>b</ol><li>c");
        QList<int> numbers;
        for (int i = 0; i < d->ItemCount(); ++i)
            if (d->Item(i)->ItemType() == hitLI)
                numbers << static_cast<TKWHTMLBreakItem *>(d->Item(i))->FListItemN;
        QCOMPARE(numbers, QList<int>({1, 2, -1}));
    }

    // Each level adds 9 pixels, so the nested b stands at 18 and c returns to 9. Closing the outer
    // list adds a break before d, while closing the inner one adds none because the next li
    // follows.
    void listsIndentByMarkerWidth()
    {
        TKWHTMLData *d = Parse("<ul><li>a<ul><li>b</ul><li>c</ul>d");
        QCOMPARE(RunWithText(d, "a")->FIndent, 9);
        QCOMPARE(RunWithText(d, "b")->FIndent, 18);
        QCOMPARE(RunWithText(d, "c")->FIndent, 9);
        QCOMPARE(RunWithText(d, "d")->FIndent, 0);
        QCOMPARE(Types(d), QString("para ul li char ul li char li char br char"));
    }

    // A break directly before a list is taken out again, also when an empty b pair stands between
    // them, because the list starts its own line. In the last row text follows the break, so it
    // stays.
    void listLeavesNoEmptyLineBehind()
    {
        QCOMPARE(Types(Parse("x<br><ul><li>a</ul>")), QString("para char ul li char br"));
        QCOMPARE(Types(Parse("x<br><b></b><ul><li>a</ul>")), QString("para char ul li char br"));
        QCOMPARE(Types(Parse("x<br>y<ul><li>a</ul>")), QString("para char br char ul li char br"));
    }

    void paragraphs()
    {
        TKWHTMLData *d = Parse("<p align=center indent=7>a</p><p>b<br>c");
        const auto *first = static_cast<TKWHTMLBreakItem *>(d->Item(0));
        QCOMPARE(first->ItemType(), hitPara);
        // Alignment is 0 for left, 1 for centre and 2 for right. A br takes the alignment of its
        // paragraph: 0 in the second paragraph here, and 2 in the right-aligned one below.
        QCOMPARE(first->Alignment(), 1);
        QCOMPARE(first->FIndent, 7);
        // The opening p supplies the first paragraph item, so no extra one is put before it. The
        // closing p adds one of its own, which is why two stand between a and b.
        QCOMPARE(Types(d), QString("para char para para char br char"));
        const auto *br = static_cast<TKWHTMLBreakItem *>(d->Item(5));
        QCOMPARE(br->Alignment(), 0);
        d = Parse("<p align=right>a<br>b");
        QCOMPARE(static_cast<TKWHTMLBreakItem *>(d->Item(2))->Alignment(), 2);
    }

    void elements()
    {
        TKWHTMLData *d = Parse("<hr width=50 height=2 lightcolor=red><ind width=12 pos=ABS><ind>"
                               "<img><body bgcolor=red dir=V><input type=checkbox name=Opt checked=true value=v>"
                               "<input type=text><control vclclass=TForm>");
        // The ind without a width, the img without a source, the text input and the TForm control
        // leave no item. The hr gets a break on each side, which shifts the indexes used below.
        QCOMPARE(Types(d), QString("para br hr br ind body input"));
        const TKWHTMLItem *hr = d->Item(2);
        QCOMPARE(int(hr->FWidth), 50);
        QCOMPARE(hr->FHeight2, 2);
        QCOMPARE(hr->FBgColor1, TColor(0x0000FF));
        // Only lightcolor was given, so the second colour keeps its default.
        QCOMPARE(hr->FBgColor2, clBtnFace);
        QVERIFY(d->Item(4)->FBoolState & kwAbsPosBit);
        QCOMPARE(d->Item(5)->FBgColor2, TColor(0xFFFFFF));
        QVERIFY(d->Item(5)->FBgVertical);
        auto *input = static_cast<TKWHTMLInputItem *>(d->Item(6));
        QCOMPARE(input->Name(), QString("opt"));
        QVERIFY(input->Checked());
        QCOMPARE(input->Value(), QString("v"));
        // The input is written back from its parsed state and not from the source: the values are
        // quoted, the name is in lower case and the checked state reads True.
        QCOMPARE(input->GetHTMLText(), QString("<input type=\"checkbox\" name=\"opt\" checked=\"True\" value=\"v\" >"));
    }

    // A checked value that is neither true nor false does not just drop the input. The text in
    // front of it is lost too, and the document ends up with no items.
    void badCheckedValueEmptiesTheDocument()
    {
        QVERIFY(Parse("text <input type=radio checked=maybe>")->ItemCount() == 0);
    }

    void generateHTML()
    {
        TKWHTMLData *d = Parse("a<b>b</b><br><~~v><input type=radio name=g>");
        // The output holds the structure but not the styles, so the b tags are gone. The variable
        // is written with its value in place of its name: no handler is set, so ~~ follows the
        // opening ~~.
        QCOMPARE(d->GenerateHTML(),
                 QString("<html>ab<br>\r\n<~~~~> <input type=\"radio\" name=\"g\" >\r\n</html>"));
    }

    // Wrapping with the fake measurer: a letter is 6 pixels (+1 for the run), a blank 3.
    void wrapping_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("runs");
        QTest::newRow("fits") << "aaa bbb" << 100 << "aaa bbb";
        // The whole text needs 18 + 3 + 24 + 1 = 46 pixels, more than 40, so the second word moves
        // down complete.
        QTest::newRow("word moves whole") << "aaa bbbb" << 40 << "aaa |bbbb";
        // Six letters need 36 + 1 = 37 pixels and seven need 43, so a word that is too long for a
        // line is cut after the sixth letter.
        QTest::newRow("first long word") << "aaaaaaaa" << 40 << "aaaaaa|aa";
        QTest::newRow("long word after text") << "a bbbbbbbbb" << 40 << "a |bbbbbb|bbb";
        QTest::newRow("entity at the break") << "aaa b&eacute;" << 30 << QString::fromUtf8("aaa |bé");
        // The letters take 37 of 39 pixels and the blank would make it 40. It still stays on the
        // first line, so that the next line starts with the word.
        QTest::newRow("blank at the end of a full line") << "aaaaaa b" << 39 << "aaaaaa |b";
    }
    void wrapping()
    {
        QFETCH(QString, markup);
        QFETCH(int, width);
        QFETCH(QString, runs);
        TKWHTMLData *d = Parse(markup, width, true);
        QCOMPARE(Runs(d).join('|'), runs);
    }

    // With the indent of 9, one word ends at 9 + 18 + 1 = 28 and two would need 49, more than 40.
    // The three words thus take three lines, and each soft break must repeat the number and indent
    // of the item it continues.
    void softBreaksKeepTheListItem()
    {
        TKWHTMLData *d = Parse("<ol><li>aaa bbb ccc", 40, true);
        int soft = 0;
        for (int i = 0; i < d->ItemCount(); ++i)
            if (d->Item(i)->ItemType() == hitSoftBreak) {
                ++soft;
                QCOMPARE(static_cast<TKWHTMLBreakItem *>(d->Item(i))->FListItemN, 1);
                QCOMPARE(d->Item(i)->FIndent, 9);
            }
        QVERIFY(soft >= 2);
    }

    // A width of 3 is less than one letter, so a line has to accept at least one character or the
    // wrapping would never advance. Blanks are removed before comparing because the test is about
    // losing or doubling letters, not about where the lines break.
    void narrowerThanOneCharacterEnds()
    {
        TKWHTMLData *d = Parse("ab cd &nbsp; e&#233;f", 3, true);
        QCOMPARE(RunsText(d).remove(' '), QString::fromUtf8("abcdeéf"));
        d = Parse("z z z z", 8, true);
        QCOMPARE(RunsText(d).remove(' '), QString("zzzz"));
    }

    // The inputs are long, deeply nested or unbalanced. Recursion for each nested tag would
    // exhaust the stack here, and a search through earlier items for each tag would make the run
    // very long.
    void anyInputParses_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<bool>("wrap");
        const QString mb(1 << 20, QLatin1Char('x'));
        QTest::newRow("1 MB of text wrapped") << mb << true;
        QTest::newRow("1 MB of blanks and words") << QString("ab ").repeated(350000) << true;
        QTest::newRow("zero-width characters") << QString(QChar(0x200B)).repeated(300000) << true;
        QTest::newRow("ampersands without semicolon") << QString("&a").repeated(300000) << true;
        QTest::newRow("deep font nesting") << QString("<font color=red size=+1>").repeated(50000) + "x" << false;
        QTest::newRow("deep lists") << QString("<ul><li>").repeated(20000) + "x" << true;
        QTest::newRow("closing lists") << QString("</ul></ol><li>").repeated(20000) << true;
        QTest::newRow("links closing far") << QString("<a href=x>y").repeated(30000) + QString("</a>").repeated(30000) << false;
        QTest::newRow("links then many tags") << QString("<a href=x>y").repeated(40000) + QString("<i>").repeated(100000) << false;
        QString radios;
        for (int i = 0; i < 30000; ++i)
            radios += QStringLiteral("<input type=radio name=n%1>").arg(i);
        QTest::newRow("many radio groups") << radios << false;
        QTest::newRow("indents on one line") << QString("<ind width=1>x").repeated(50000) << true;
        QTest::newRow("huge attribute") << "<font color=\"" + QString(500000, 'a') + "\">x" << false;
        QTest::newRow("unterminated quote") << "<a href='" + QString(100000, 'b') << false;
        QTest::newRow("comment opener spam") << QString("<!-").repeated(100000) << false;
        QTest::newRow("paragraph spam") << QString("</p><p><br>").repeated(30000) << true;
        QTest::newRow("surrogate halves") << QString(QChar(0xD800)) + "x" + QString(QChar(0xDC00)) << true;
    }
    void anyInputParses()
    {
        QFETCH(QString, markup);
        QFETCH(bool, wrap);
        TKWHTMLData *d = Parse(markup, 200, wrap);
        // Navigation follows these pointers, so one that is missing from the item array would
        // point to an item that the document no longer holds.
        for (TKWHTMLItem *c : d->ControlsArray())
            QVERIFY(d->FArray.contains(c));
        QVERIFY(d->ItemCount() == 0 || d->Item(0)->ItemType() == hitPara);
    }

    void randomBytes()
    {
        // The fixed seed makes the input strings come out the same on each run, so a failing round
        // can be repeated.
        QRandomGenerator rng(4711);
        const char alphabet[] = "<>&#;/=' \"\r\nabpulifontcolorsize~!-0123456789x";
        for (int round = 0; round < 300; ++round) {
            QString s;
            // Zero is possible, so empty input is among the cases.
            const int len = int(rng.bounded(400));
            for (int i = 0; i < len; ++i)
                s += rng.bounded(4) == 0 ? QChar(ushort(rng.bounded(0x10000)))
                                         : QChar(alphabet[rng.bounded(int(sizeof alphabet - 1))]);
            // The width runs from 0 to 59, so some rounds wrap at less than one letter or at no
            // width at all.
            TKWHTMLData *d = Parse(s, int(rng.bounded(60)), rng.bounded(2) == 1);
            for (TKWHTMLItem *c : d->ControlsArray())
                QVERIFY(d->FArray.contains(c));
        }
    }
};

// Supplies main with an application object and runs the private slots. The include of the moc file
// below is needed because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestHtmlParser)
#include "tst_html_parser.moc"
