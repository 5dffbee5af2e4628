/*
 * Turns markup text into the flat item list of a TKWHTMLData and holds the helpers for attributes,
 * entities and colours. ParseHTMLText clears the data and runs a Parser, which walks the text once
 * and collects characters in a current run. A tag first moves that run to the list, then changes
 * the format of the next run or adds an item of its own. With wrapping on, each added piece of
 * text is measured at once and soft breaks are put in as lines fill up. LayoutData gets the
 * finished list at the end.
 */
#include "common/taskdialog/KW.HTML.h"

#include "common/taskdialog/KW.HTML.Layout.h"
#include "common/taskdialog/KW.HTML.Render.h"

#include <QGuiApplication>
#include <QHash>
#include <QScreen>

#include <algorithm>
#include <exception>
#include <vector>

namespace {

// Ties a lower-case tag name to the case number that ApplyTag switches on.
struct TagEntry
{
    const char *name;
    int index;
};

// Aliases share a number, as b and strong do. Where opening and closing share one too, ApplyTag
// tells them apart by the leading slash; lists, links and fonts have separate numbers instead. A
// name not listed here, such as /li, has no effect of its own.
const TagEntry kTags[] = {
    {"sub", 0}, {"/sub", 0}, {"sup", 1}, {"/sup", 1}, {"b", 2}, {"/b", 2}, {"strong", 2}, {"/strong", 2},
    {"i", 3}, {"/i", 3}, {"em", 3}, {"/em", 3}, {"var", 4}, {"/var", 4}, {"cite", 4}, {"/cite", 4},
    {"strikeout", 5}, {"/strikeout", 5}, {"s", 5}, {"/s", 5}, {"u", 6}, {"/u", 6}, {"ul", 7}, {"/ul", 8},
    {"ol", 9}, {"/ol", 10}, {"li", 11}, {"p", 12}, {"/p", 12}, {"br", 13}, {"ind", 14}, {"img", 15},
    {"a", 16}, {"/a", 17}, {"html", 18}, {"hr", 19}, {"/font", 20}, {"font", 21}, {"input", 22},
    {"control", 23}, {"~~", 24}, {"body", 25},
};

// The position gives the character code: the first name is 161, copy is the ninth and so 169, yuml
// is the last with 255. Inserting, dropping or moving a name shifts the codes of those after it.
const char *const kLatin1Entities[] = {
    "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect", "uml", "copy", "ordf", "laquo", "not",
    "shy", "reg", "macr", "deg", "plusmn", "sup2", "sup3", "acute", "micro", "para", "middot", "cedil",
    "sup1", "ordm", "raquo", "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",
    "Atilde", "Auml", "Aring", "AElig", "Ccedil", "Egrave", "Eacute", "Ecirc", "Euml", "Igrave",
    "Iacute", "Icirc", "Iuml", "ETH", "Ntilde", "Ograve", "Oacute", "Ocirc", "Otilde", "Ouml", "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc", "Uuml", "Yacute", "THORN", "szlig", "agrave", "aacute",
    "acirc", "atilde", "auml", "aring", "aelig", "ccedil", "egrave", "eacute", "ecirc", "euml", "igrave",
    "iacute", "icirc", "iuml", "eth", "ntilde", "ograve", "oacute", "ocirc", "otilde", "ouml", "divide",
    "oslash", "ugrave", "uacute", "ucirc", "uuml", "yacute", "thorn", "yuml",
};

struct EntityEntry
{
    QString name;
    int code;
};

// Built on the first call and kept for the life of the program. Names keep their case, because
// Agrave and agrave are different characters.
const std::vector<EntityEntry> &EntityTable()
{
    static const std::vector<EntityEntry> table = [] {
        std::vector<EntityEntry> t;
        // nbsp is a plain blank that escapes blank merging.
        t.push_back({QStringLiteral("nbsp"), 32});
        t.push_back({QStringLiteral("quot"), 34});
        t.push_back({QStringLiteral("amp"), 38});
        t.push_back({QStringLiteral("lt"), 60});
        t.push_back({QStringLiteral("gt"), 62});
        int code = 161;
        for (const char *name : kLatin1Entities)
            t.push_back({QLatin1String(name), code++});
        t.push_back({QStringLiteral("trade"), 8482});
        t.push_back({QStringLiteral("euro"), 8364});
        return t;
    }();
    return table;
}

// Keys must be lower case, since ParseHTMLColor lowers its text before the lookup; each value
// needs its # because the caller skips one character before reading the hex digits.
const char *const kColorNames[] = {
    "aliceblue=#f0f8ff", "antiquewhite=#faebd7", "aqua=#00ffff", "aquamarine=#7fffd4", "azure=#f0ffff",
    "beige=#f5f5dc", "bisque=#ffe4c4", "black=#000000", "blanchedalmond=#ffebcd", "blue=#0000ff",
    "blueviolet=#8a2be2", "brown=#a52a2a", "burlywood=#deb887", "cadetblue=#5f9ea0", "chartreuse=#7fff00",
    "chocolate=#d2691e", "coral=#ff7f50", "cornflowerblue=#6495ed", "cornsilk=#fff8dc", "crimson=#dc143c",
    "cyan=#00ffff", "darkblue=#00008b", "darkcyan=#008b8b", "darkgoldenrod=#b8860b", "darkgray=#a9a9a9",
    "darkgreen=#006400", "darkgrey=#a9a9a9", "darkkhaki=#bdb76b", "darkmagenta=#8b008b",
    "darkolivegreen=#556b2f", "darkorange=#ff8c00", "darkorchid=#9932cc", "darkred=#8b0000",
    "darksalmon=#e9967a", "darkseagreen=#8fbc8f", "darkslateblue=#483d8b", "darkslategray=#2f4f4f",
    "darkslategrey=#2f4f4f", "darkturquoise=#00ced1", "darkviolet=#9400d3", "deeppink=#ff1493",
    "deepskyblue=#00bfff", "dimgray=#696969", "dimgrey=#696969", "dodgerblue=#1e90ff", "firebrick=#b22222",
    "floralwhite=#fffaf0", "forestgreen=#228b22", "fuchsia=#ff00ff", "gainsboro=#dcdcdc",
    "ghostwhite=#f8f8ff", "gold=#ffd700", "goldenrod=#daa520", "gray=#808080", "grey=#808080",
    "green=#008000", "greenyellow=#adff2f", "honeydew=#f0fff0", "hotpink=#ff69b4", "indianred=#cd5c5c",
    "indigo=#4b0082", "ivory=#fffff0", "khaki=#f0e68c", "lavender=#e6e6fa", "lavenderblush=#fff0f5",
    "lawngreen=#7cfc00", "lemonchiffon=#fffacd", "lightblue=#add8e6", "lightcoral=#f08080",
    "lightcyan=#e0ffff", "lightgoldenrodyellow=#fafad2", "lightgray=#d3d3d3", "lightgreen=#90ee90",
    "lightgrey=#d3d3d3", "lightpink=#ffb6c1", "lightsalmon=#ffa07a", "lightseagreen=#20b2aa",
    "lightskyblue=#87cefa", "lightslategray=#778899", "lightslategrey=#778899", "lightsteelblue=#b0c4de",
    "lightyellow=#ffffe0", "lime=#00ff00", "limegreen=#32cd32", "linen=#faf0e6", "magenta=#ff00ff",
    "maroon=#800000", "mediumaquamarine=#66cdaa", "mediumblue=#0000cd", "mediumorchid=#ba55d3",
    "mediumpurple=#9370d8", "mediumseagreen=#3cb371", "mediumslateblue=#7b68ee",
    "mediumspringgreen=#00fa9a", "mediumturquoise=#48d1cc", "mediumvioletred=#c71585",
    "midnightblue=#191970", "mintcream=#f5fffa", "mistyrose=#ffe4e1", "moccasin=#ffe4b5",
    "navajowhite=#ffdead", "navy=#000080", "oldlace=#fdf5e6", "olive=#808000", "olivedrab=#6b8e23",
    "orange=#ffa500", "orangered=#ff4500", "orchid=#da70d6", "palegoldenrod=#eee8aa", "palegreen=#98fb98",
    "paleturquoise=#afeeee", "palevioletred=#d87093", "papayawhip=#ffefd5", "peachpuff=#ffdab9",
    "peru=#cd853f", "pink=#ffc0cb", "plum=#dda0dd", "powderblue=#b0e0e6", "purple=#800080", "red=#ff0000",
    "rosybrown=#bc8f8f", "royalblue=#4169e1", "saddlebrown=#8b4513", "salmon=#fa8072",
    "sandybrown=#f4a460", "seagreen=#2e8b57", "seashell=#fff5ee", "sienna=#a0522d", "silver=#c0c0c0",
    "skyblue=#87ceeb", "slateblue=#6a5acd", "slategray=#708090", "slategrey=#708090", "snow=#fffafa",
    "springgreen=#00ff7f", "steelblue=#4682b4", "tan=#d2b48c", "teal=#008080", "thistle=#d8bfd8",
    "tomato=#ff6347", "turquoise=#40e0d0", "violet=#ee82ee", "wheat=#f5deb3", "white=#ffffff",
    "whitesmoke=#f5f5f5", "yellow=#ffff00", "yellowgreen=#9acd32",
};

// Splits the name=value lines once, on first use, so that later lookups are hash lookups.
const QHash<QString, QString> &ColorNameTable()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const char *line : kColorNames) {
            const QString s = QLatin1String(line);
            const qsizetype eq = s.indexOf(QLatin1Char('='));
            t.insert(s.left(eq), s.mid(eq + 1));
        }
        return t;
    }();
    return table;
}

// Trims characters up to the blank, as the markup always did.
QString TrimBlanks(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 32)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

int Sign(int v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// The font state that a font tag saves on the stack and the closing tag brings back.
struct TFontSettings
{
    QString FontName;
    // The sign matters: relative and small sizes are computed as absolute values and then given
    // the sign held here.
    int Height = 0;
    TColor Color = 0;
    TColor BgColor = 0;
};

// Facts about the prefix of the item list that the parser asks again and again; kept per index so
// that appending and removing at the end stay cheap on any input.
struct PrefixInfo
{
    int lastBreak = -1;     // index of the last line break item
    int lastNonLink = -1;   // index of the last item without the link bit
    bool absMode = false;   // the pending width is measured from an absolute indent
    int base = 0;           // line indent, or the absolute indent's width
    int rest = 0;           // widths of the items after the line start
};

// One parse of one text. The run being filled, cur, lives outside the item list until
// AppendCurrent or a soft break moves it there. While parsing, the list must change only through
// Push and PopLast, because info holds one entry per item.
class Parser
{
public:
    Parser(TKWHTMLRender *render, TKWHTMLData *data, const QString &text, bool autoWrap)
        : R(render), D(data), T(text), autoWrap(autoWrap)
    {
    }

    void Run();

private:
    // Items.
    std::unique_ptr<TKWHTMLItem> NewRun(const TKWHTMLItem &format)
    {
        // Assign copies the format but neither text nor item type, so the new run starts empty.
        auto r = std::make_unique<TKWHTMLItem>(D);
        r->Assign(format);
        return r;
    }
    static bool NonEmpty(const TKWHTMLItem *item) { return item->FItemType != hitChar || !item->FText.isEmpty(); }
    bool K() const { return NonEmpty(cur.get()); }
    void Free(std::unique_ptr<TKWHTMLItem> item)
    {
        // Goes through ForgetItem rather than a plain delete, because the run may already be
        // registered as a link in the data's control list.
        if (item)
            D->ForgetItem(item.release());
    }
    void SetCur(std::unique_ptr<TKWHTMLItem> item)
    {
        Free(std::move(cur));
        cur = std::move(item);
        // The cached width belongs to the run just replaced.
        runCacheValid = false;
    }
    void Push(TKWHTMLItem *item);
    void PopLast();
    TKWHTMLItem *Last() const { return D->FArray.isEmpty() ? nullptr : D->FArray.last(); }
    TKWHTMLBreakItem *LastBreak() const
    {
        const int i = info.empty() ? -1 : info.back().lastBreak;
        // The cast holds because Push records an index only after IsLineBreak has checked the
        // class.
        return i < 0 ? nullptr : static_cast<TKWHTMLBreakItem *>(D->FArray.at(i));
    }
    int PendingLineWidth() const;
    // "To append": the current item goes to the list when non-empty; a new run copies its format.
    void AppendCurrent(bool keepBreaks = true);

    // Text.
    enum CharKind { Plain, TypedBlank };
    void AppendChars(const QString &s, CharKind kind);
    int RunWidth();
    void WrapTest(const QString &s, CharKind kind);
    void Entity();
    int FindSemicolon(int from);

    // Tags.
    void ParseTag();
    void ParseAttributes(int start, QStringList &params);
    void ApplyTag(int index, const QString &tag, const QStringList *params);
    void ApplyFontAttributes(TFontSettings &fs, const QStringList &params);
    void ListStart(bool ordered);
    void ListEnd(bool ordered);
    void ListItem();
    void Paragraph(bool closing, const QStringList *params);
    int MarkerWidth(const TKWHTMLItem &format) const;

    TKWHTMLRender *R;
    TKWHTMLData *D;
    // A reference, so the text must outlive the parser.
    const QString &T;
    const bool autoWrap;
    // Handlers leave this on the last character they used, not behind it; the loop in Run steps on
    // from there.
    int P = 0;
    std::unique_ptr<TKWHTMLItem> cur;
    TFontSettings font;
    QList<TFontSettings> fontStack;
    int listDepth = 0;
    // Entry i describes the list up to and including item i, so the last entry describes the whole
    // list.
    std::vector<PrefixInfo> info;
    // Width of the current run measured so far, so long runs are measured piece by piece.
    bool runCacheValid = false;
    qsizetype runCacheLen = 0;
    int runCacheAdvance = 0;
    // Last search for ';': no semicolon lies in [semiFrom, semiAt).
    int semiFrom = -1;
    int semiAt = -1;
};

// Derives the new entry from the previous one, so no earlier item is looked at again. After a
// break with indent 20 and two runs 30 and 50 wide, base is 20 and rest is 80, which
// PendingLineWidth adds up to 100.
void Parser::Push(TKWHTMLItem *item)
{
    PrefixInfo p = info.empty() ? PrefixInfo{} : info.back();
    const int index = int(D->FArray.size());
    D->FArray.append(item);
    if (!item->IsLink())
        p.lastNonLink = index;
    if (item->IsLineBreak()) {
        p.lastBreak = index;
        p.absMode = false;
        p.base = item->FIndent;
        p.rest = 0;
    } else if (item->FItemType == hitIndent && (item->FBoolState & kwAbsPosBit)) {
        // An absolute indent restarts the count: what stood on the line before it no longer adds
        // to the width.
        p.absMode = true;
        p.base = autoWrap ? item->GetWidth() : 0;
        p.rest = 0;
    } else if (autoWrap) {
        // Without wrapping nobody asks for the pending width, so the items are not measured here.
        p.rest += item->GetWidth();
    }
    info.push_back(p);
}

// Dropping the last info entry brings back the state before the item was pushed, with nothing to
// recompute. The item leaves the list before it is deleted.
void Parser::PopLast()
{
    TKWHTMLItem *item = D->FArray.takeLast();
    info.pop_back();
    D->ForgetItem(item);
}

int Parser::PendingLineWidth() const
{
    if (info.empty())
        return 0;
    const PrefixInfo &p = info.back();
    // After an absolute indent the larger value counts: base 100 with rest 60 gives 100, with rest
    // 130 gives 130. Otherwise the two add up.
    return p.absMode ? qMax(p.rest, p.base) : p.rest + p.base;
}

void Parser::AppendCurrent(bool keepBreaks)
{
    // The copy is taken first, because Push takes the old run away. An empty run is not pushed;
    // SetCur frees it, so tags in a row leave no empty items behind.
    auto next = NewRun(*cur);
    if (K() && (keepBreaks || cur->FItemType != hitBreak))
        Push(cur.release());
    SetCur(std::move(next));
}

// Measures the current run and stores the result in the item. Text is measured with the item's own
// font; other item types report their own width.
int Parser::RunWidth()
{
    TKWHTMLItem *run = cur.get();
    if (run->FItemType != hitChar && run->FItemType != hitVar)
        return run->GetWidth();
    IKWTextMeasurer *m = R ? R->Measurer() : nullptr;
    // With no measurer every run counts as 1 wide, so parsing still works without fonts.
    if (!m) {
        run->FTWidth = 1;
        return 1;
    }
    const TKWFontSpec fontSpec = ItemFont(run);
    const QString &text = run->FText;
    int advance;
    // Short runs are measured whole, as painted; very long ones (only possible with characters
    // that take no room) piece by piece so that wrapping stays linear.
    if (runCacheValid && text.size() > 256 && runCacheLen <= text.size())
        advance = runCacheAdvance + m->TextWidth(fontSpec, text.mid(runCacheLen));
    else
        advance = m->TextWidth(fontSpec, text);
    // Remembers how much text the advance covers, so that the next call for a long run needs to
    // measure only the tail behind runCacheLen.
    runCacheValid = true;
    runCacheLen = text.size();
    runCacheAdvance = advance;
    // One is added to the advance, so 40 becomes 41. The cap keeps the stored width below 0xFFFF,
    // the value AppendChars writes whenever the text changes.
    const int w = qMin(advance + 1, 0xFFFE);
    run->FTWidth = quint16(w);
    return w;
}

// Adds text to the current run; all characters and entities of the markup come through here. The
// kind decides about blanks: a typed blank behind another blank is dropped, so "a", blank, blank,
// "b" keeps one, while the blank of nbsp arrives as Plain and is kept.
void Parser::AppendChars(const QString &s, CharKind kind)
{
    if (kind == TypedBlank && cur->FText.endsWith(QLatin1Char(' ')))
        return;
    cur->FText += s;
    // The text has changed, so the stored width no longer holds.
    cur->FTWidth = 0xFFFF;
    if (autoWrap)
        WrapTest(s, kind);
}

// Starts a new line when the text just added makes the current one wider than the maximum; an
// exact fit stays. It cuts behind the last blank, or inside the word when the word alone fills the
// line. The part in front goes to the list, a soft break follows, and the rest becomes the new
// current run.
void Parser::WrapTest(const QString &s, CharKind kind)
{
    if (RunWidth() + PendingLineWidth() <= D->FMaxWidth)
        return;
    QString &t = cur->FText;
    const bool startsLine = Last() && Last()->IsLineBreak();
    QString carried, reinject;
    // A word without a blank that already starts the line cannot move further down, so it is cut
    // before the piece just added: "abcdefg" overflowing at g leaves "abcdef" and carries "g".
    if (t.lastIndexOf(QLatin1Char(' ')) < 0 && startsLine) {
        t.chop(s.size());
        carried = s;
    } else {
        // Here the last word moves down. With "one two three" overflowing at its last e, kept
        // becomes "one two ", carried is "thre", and the e is added again on the new line. A run
        // made up of just the added piece is not shortened and moves as a whole.
        QString kept = t;
        if (kept.size() > s.size()) {
            kept.chop(s.size());
            reinject = s;
        }
        const qsizetype b = kept.lastIndexOf(QLatin1Char(' '));
        const QString cut = kept.mid(b + 1);
        kept = kept.left(b + 1);
        // Moving the whole run behind another break would gain nothing and never end.
        if (kept.isEmpty() && startsLine)
            return;
        t = kept;
        carried = cut;
    }
    cur->FTWidth = 0xFFFF;
    runCacheValid = false;

    // The soft break takes over alignment, list level and item number, so a wrapped line stays in
    // the paragraph or list item it came from.
    TKWHTMLBreakItem *prevBreak = LastBreak();
    auto soft = std::make_unique<TKWHTMLBreakItem>(D);
    soft->FItemType = hitSoftBreak;
    soft->Assign(*cur);
    if (prevBreak)
        soft->AssignBreakProps(*prevBreak);
    // Must be copied before cur is handed to the list, since cur is null afterwards.
    auto next = NewRun(*cur);
    next->FText = carried;
    const bool runEmpty = cur->FText.isEmpty();
    Push(cur.release());
    // An empty run is taken out again at once, which deletes it and leaves the prefix data as it
    // was.
    if (runEmpty)
        PopLast();
    Push(soft.release());
    SetCur(std::move(next));
    // Goes through AppendChars, so blank merging and the width test apply again on the new line.
    if (!reinject.isEmpty())
        AppendChars(reinject, kind);
}

// Remembers the last search, including a failed one. Any start between the old start and its hit
// has the same answer, so a text full of & without a semicolon is scanned once instead of once per
// &.
int Parser::FindSemicolon(int from)
{
    if (semiFrom >= 0 && from >= semiFrom && (semiAt < 0 || from <= semiAt))
        return semiAt;
    semiFrom = from;
    semiAt = int(T.indexOf(QLatin1Char(';'), from));
    return semiAt;
}

// Called with P on the &, and leaves P on the last character it used. Numeric forms give a
// character by code, as &#65; gives A; named ones are looked up in the entity table.
void Parser::Entity()
{
    const int n = int(T.size());
    if (P + 1 < n && T.at(P + 1) == QLatin1Char('#')) {
        const int semi = FindSemicolon(P + 2);
        // Without a semicolon the rest of the text is taken as the number and consumed.
        const int end = semi < 0 ? n : semi;
        const int value = StrToIntDef(T.mid(P + 2, end - P - 2), 32);
        P = semi < 0 ? n : semi;
        // A written 32, or text that is no number, counts as a typed blank and so merges with a
        // blank before it, unlike nbsp.
        if (value == 32) {
            AppendChars(QStringLiteral(" "), TypedBlank);
            return;
        }
        // Characters beyond the basic plane become a surrogate pair; values that name no
        // character show the replacement character.
        char32_t code = char32_t(value);
        if (value <= 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            code = 0xFFFD;
        AppendChars(QString::fromUcs4(&code, 1), Plain);
        return;
    }
    const int semi = FindSemicolon(P + 1);
    // With no semicolon ahead the & stands for itself, and parsing goes on with the character
    // behind it.
    if (semi < 0) {
        AppendChars(QStringLiteral("&"), Plain);
        return;
    }
    const int code = LookupEntity(T.mid(P + 1, semi - P - 1));
    P = semi;
    // An unknown name yields 0 and adds nothing, though P has already moved past it.
    if (code != 0)
        AppendChars(QString(QChar(code)), Plain);
}

// Splits the inside of a tag at blanks into name=value entries and leaves P on the closing > or at
// the end of the text. From href="A b" x it makes two entries, href="A b" and p1=x. Names are
// lowered; values keep their case and their quotes, which AttributeUnquoted removes later.
void Parser::ParseAttributes(int start, QStringList &params)
{
    const int n = int(T.size());
    QString token;
    QChar quote;
    int unnamed = 0;
    auto finish = [&] {
        // Several blanks in a row give empty tokens, which make no entry.
        if (token.isEmpty())
            return;
        const qsizetype eq = token.indexOf(QLatin1Char('='));
        if (eq >= 0)
            params.append(TrimBlanks(token.left(eq)).toLower() + QLatin1Char('=') + TrimBlanks(token.mid(eq + 1)));
        else
            params.append(QStringLiteral("p%1=").arg(++unnamed) + token);
        token.clear();
    };
    for (int k = start; k < n; ++k) {
        const QChar c = T.at(k);
        // Inside quotes neither > nor the other kind of quote ends anything, and a row of blanks
        // shrinks to one. The closing quote must be the character that opened it.
        if (!quote.isNull()) {
            if (c == quote) {
                token += c;
                quote = QChar();
            } else if (c == QLatin1Char(' ')) {
                if (!token.endsWith(QLatin1Char(' ')))
                    token += c;
            } else {
                token += c;
            }
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            token += c;
        } else if (c == QLatin1Char(' ')) {
            finish();
        } else if (c == QLatin1Char('>')) {
            finish();
            P = k;
            return;
        } else {
            token += c;
        }
    }
    finish();
    P = n;
}

// Called with P on the <. Reads the name, collects the attributes, lets the renderer's tag event
// change the result and then applies the tag.
void Parser::ParseTag()
{
    const int n = int(T.size());
    QString name;
    int k = P + 1;
    bool endedAtBlank = false;
    for (; k < n; ++k) {
        const QChar c = T.at(k);
        if (c == QLatin1Char('>'))
            break;
        if (c == QLatin1Char(' ')) {
            endedAtBlank = true;
            break;
        }
        name += c;
        if (name == QLatin1String("!--")) {
            // A comment ends at its own marker, so a > inside it does no harm; P lands on the last
            // character of the marker. An unclosed comment runs to the end of the text.
            const qsizetype close = T.indexOf(QLatin1String("-->"), k + 1);
            P = close < 0 ? n : int(close) + 2;
            return;
        }
    }
    // A tag name that never ends swallows the rest of the text and produces nothing.
    if (k >= n) {
        P = n;
        return;
    }
    auto params = std::make_unique<QStringList>();
    bool hasParams = false;
    if (endedAtBlank) {
        ParseAttributes(k, *params);
        hasParams = true;
    } else {
        P = k;
        // The short variable form: <~~user> becomes the tag ~~ with the entry p1=user, which the
        // variable case reads as the name.
        if (name.startsWith(QLatin1String("~~"))) {
            params->append(QStringLiteral("p1=") + name.mid(2));
            hasParams = true;
            name = QStringLiteral("~~");
        }
    }
    // A null list tells handlers that the tag had no attribute part at all.
    if (!hasParams)
        params.reset();

    QString tag = name.toLower();
    int index = LookupTag(tag);
    if (R) {
        const QString before = tag;
        // The handler gets the name, the current run and the parameters by reference and may
        // replace any of them. That is why a missing run is made anew, the cached width is dropped
        // and a changed name is looked up again.
        R->DoTagFound(tag, cur, params, name.contains(QLatin1Char('/')), index >= 0);
        if (!cur)
            cur = NewRun(TKWHTMLItem(D));
        runCacheValid = false;
        if (tag != before) {
            tag = tag.toLower();
            index = LookupTag(tag);
        }
    }
    // Unknown tags and html itself end here without touching the run.
    if (index < 0 || index > 25 || index == 18)
        return;
    ApplyTag(index, tag, params.get());
}

// Widest character of the item's font, or 0 without a measurer; ListEnd takes this much off the
// indent.
int Parser::MarkerWidth(const TKWHTMLItem &format) const
{
    IKWTextMeasurer *m = R ? R->Measurer() : nullptr;
    return m ? m->Metrics(ItemFont(&format, true)).MaxCharWidth : 0;
}

// Opens a list. Line breaks with nothing but blanks behind them are removed first, because the
// list item is a line break itself and an empty line would appear above it.
void Parser::ListStart(bool ordered)
{
    if (cur->FItemType == hitSoftBreak || cur->FItemType == hitBreak) {
        SetCur(NewRun(*cur));
    } else if (TKWHTMLBreakItem *lb = LastBreak();
               lb && (lb->FItemType == hitSoftBreak || lb->FItemType == hitBreak)
               && cur->FItemType == hitChar && TrimBlanks(cur->FText).isEmpty()) {
        // Read before anything is popped, since popping shortens info. With the break at 4 and
        // blank runs at 5 and 6, the loop removes 6, 5 and then the break.
        const int from = info.back().lastBreak;
        bool allBlank = true;
        for (int i = from + 1; i < D->FArray.size() && allBlank; ++i) {
            const TKWHTMLItem *it = D->FArray.at(i);
            allBlank = it->FItemType == hitChar && TrimBlanks(it->FText).isEmpty();
        }
        if (allBlank)
            while (D->FArray.size() > from)
                PopLast();
    }
    AppendCurrent();
    ++listDepth;
    // A positive value is the number of the next item; -1 marks a list whose items are not
    // counted.
    R->FCurListItem = ordered ? 1 : -1;
    auto list = std::make_unique<TKWHTMLBreakItem>(D);
    list->Assign(*cur);
    list->FItemType = ordered ? hitOL : hitUL;
    list->FIndent += list->GetWidth();
    // The current run takes over the wider indent, and later items copy it from there, so it holds
    // until ListEnd reduces it.
    cur->FIndent = list->FIndent;
    Push(list.release());
}

// Closes a list: drops one hard break standing directly before the end, then adds its own, so a
// break written before the closing tag leaves no empty line.
void Parser::ListEnd(bool ordered)
{
    AppendCurrent(false);
    --listDepth;
    cur->FIndent -= MarkerWidth(*cur);
    if (Last() && Last()->FItemType == hitBreak)
        PopLast();
    // Stops the counting, because ListItem raises only positive numbers.
    if (ordered)
        R->FCurListItem = -1;
    auto br = std::make_unique<TKWHTMLBreakItem>(D);
    br->Assign(*cur);
    br->FItemType = hitBreak;
    Push(br.release());
}

// Starts an item on a new line and replaces a hard break directly before it. The number is stored
// before it is raised, so the first two items of an ordered list get 1 and 2, while in an
// unordered one it stays -1.
void Parser::ListItem()
{
    AppendCurrent(false);
    if (Last() && Last()->FItemType == hitBreak)
        PopLast();
    auto li = std::make_unique<TKWHTMLBreakItem>(D);
    li->Assign(*cur);
    li->FItemType = hitLI;
    li->FListItemN = R->FCurListItem;
    li->FListLevel = listDepth;
    if (R->FCurListItem > 0)
        ++R->FCurListItem;
    Push(li.release());
}

void Parser::Paragraph(bool closing, const QStringList *params)
{
    if (Last() && Last()->FItemType == hitBreak && (Last()->FBoolState & kwClosingParaBit)) {
        if (!closing)
            Last()->FBoolState &= ~kwClosingParaBit;
        return;
    }
    AppendCurrent();
    auto para = std::make_unique<TKWHTMLBreakItem>(D);
    para->Assign(*cur);
    para->FItemType = hitPara;
    if (closing)
        para->FBoolState |= kwClosingParaBit;
    // Alignment is 1 for center and 2 for right; any other text leaves 0. A br tag later reads
    // this value from the last break, which keeps its line aligned like the paragraph.
    para->FParams = 0;
    if (params) {
        const QString align = AttributeUnquoted(*params, QStringLiteral("align")).toLower();
        if (align == QLatin1String("center"))
            para->FParams = 1;
        else if (align == QLatin1String("right"))
            para->FParams = 2;
        const QString indent = AttributeUnquoted(*params, QStringLiteral("indent"));
        if (!indent.isEmpty())
            para->FIndent = StrToIntDef(indent, 0);
    }
    // Passes the paragraph's indent and state bits on to the text that follows; this has to happen
    // before the item is handed over to the list.
    cur->Assign(*para);
    Push(para.release());
}

// Changes the given settings by the attributes of a font tag. When both face and name are present,
// name wins because it is read last.
void Parser::ApplyFontAttributes(TFontSettings &fs, const QStringList &params)
{
    const QString face = AttributeUnquoted(params, QStringLiteral("face"));
    if (!face.isEmpty())
        fs.FontName = face;
    const QString name = AttributeUnquoted(params, QStringLiteral("name"));
    if (!name.isEmpty())
        fs.FontName = name;
    const QString size = AttributeUnquoted(params, QStringLiteral("size"));
    const int defaultAbs = qAbs(D->FDefaultHeight);
    if (!size.isEmpty()) {
        if (size.startsWith(QLatin1Char('+')) || size.startsWith(QLatin1Char('-'))) {
            const int n = StrToIntDef(size, 0);
            // A signed size is in points, relative to the default height and not to the
            // surrounding text. At 96 dots per inch "-3" is -4 pixels, so a default height of 13
            // gives 9, with the sign of the height in force.
            fs.Height = (MulDiv(n, ScreenLogPixelsY(), 72) + defaultAbs) * Sign(fs.Height);
        } else {
            const bool px = size.contains(QLatin1String("px"));
            QString rest = size;
            rest.remove(QLatin1String("px"));
            const int n = StrToIntDef(TrimBlanks(rest), D->FDefaultHeight);
            // A bare 1 to 9 is a step above the default: "3" with a default of 13 gives 13 + 15 =
            // 28, again with the old sign. "3px" and numbers from 10 up are taken as they are.
            if (n > 0 && n < 10 && !px)
                fs.Height = Sign(fs.Height) * (defaultAbs + 5 * n);
            else
                fs.Height = n;
        }
    }
    const QString color = AttributeUnquoted(params, QStringLiteral("color"));
    // A tag without a colour falls back to the default colour, not to that of the enclosing font
    // tag; the background works the same way.
    fs.Color = ParseHTMLColor(color, D->FDefaultColor);
    QString bg = AttributeUnquoted(params, QStringLiteral("bgcolor"));
    if (bg.isEmpty())
        bg = AttributeUnquoted(params, QStringLiteral("background"));
    fs.BgColor = ParseHTMLColor(bg, D->FDefaultBgColor);
    if (!color.isEmpty() || !bg.isEmpty())
        ++cur->FFntCnt;
}

// Carries out one recognised tag. Cases that change the format or add an item call AppendCurrent
// first, so the text before the tag keeps its old look; tags lacking a needed attribute break off
// before that and leave the run whole.
void Parser::ApplyTag(int index, const QString &tag, const QStringList *params)
{
    static const QStringList kEmpty;
    const QStringList &pl = params ? *params : kEmpty;
    auto attr = [&](const char *n) { return AttributeUnquoted(pl, QLatin1String(n)); };
    const bool closing = tag.startsWith(QLatin1Char('/'));
    switch (index) {
    case 0: case 1: {
        AppendCurrent();
        const quint32 bit = index == 0 ? kwSubBit : kwSuperBit;
        if (closing)
            cur->FBoolState &= ~bit;
        else
            cur->FBoolState |= bit;
        break;
    }
    case 2: case 3: case 4: case 5: case 6: {
        // The order must match the tag numbers 2 to 6: bold, italic, both for var and cite,
        // strikeout, underline.
        static const TFontStyles styles[] = {fsBold, fsItalic, fsBold | fsItalic, fsStrikeOut, fsUnderline};
        const TFontStyles s = styles[index - 2];
        AppendCurrent();
        if (!closing)
            cur->FontStyle |= s;
        else if (s & ~D->FDefaultStyle)
            cur->FontStyle &= ~s;
        break;
    }
    case 7: case 9:
        ListStart(index == 9);
        break;
    case 8: case 10:
        ListEnd(index == 10);
        break;
    case 11:
        ListItem();
        break;
    case 12:
        Paragraph(closing, params);
        break;
    case 13: {
        AppendCurrent();
        auto br = std::make_unique<TKWHTMLBreakItem>(D);
        br->Assign(*cur);
        br->FItemType = hitBreak;
        if (TKWHTMLBreakItem *lb = LastBreak())
            br->FParams = lb->Alignment();
        Push(br.release());
        break;
    }
    case 14: {
        const QString width = attr("width");
        if (width.isEmpty())
            break;
        AppendCurrent();
        auto ind = std::make_unique<TKWHTMLItem>(D);
        ind->Assign(*cur);
        ind->FItemType = hitIndent;
        ind->FWidth = quint16(StrToIntDef(width, 0));
        // With pos=abs, Push starts the line width over from this indent instead of adding to it.
        if (attr("pos").toLower() == QLatin1String("abs"))
            ind->FBoolState |= kwAbsPosBit;
        Push(ind.release());
        break;
    }
    case 15: {
        const QString src = attr("src");
        if (src.isEmpty())
            break;
        AppendCurrent();
        auto img = std::make_unique<TKWHTMLItem>(D);
        img->Assign(*cur);
        img->FItemType = hitBitmap;
        img->FText = src;
        // The picture is loaded here just for its size: width and height attributes come first,
        // then the picture's own measures, then 0 when nothing was loaded.
        QImage picture;
        if (R)
            R->HandleImage(src, picture);
        img->FTransparent = attr("transparent") != QLatin1String("solid");
        img->FWidth = quint16(StrToIntDef(attr("width"), picture.isNull() ? 0 : picture.width()));
        img->FHeight = quint16(StrToIntDef(attr("height"), picture.isNull() ? 0 : picture.height()));
        Push(img.release());
        break;
    }
    case 16: {
        if (pl.isEmpty())
            break;
        AppendCurrent();
        cur->FBoolState |= kwLinkBit;
        cur->FLinkRef = attr("href");
        const QString color = attr("color");
        // No colour attribute means the link colour of the data; an unreadable one gives clNone.
        cur->FontColor = color.isEmpty() ? D->FLinkColor : ParseHTMLColor(color, clNone);
        cur->FontStyle = D->FLinkStyle;
        // Registers the run itself, before it has any text. Runs split off later by tags or
        // wrapping copy the link bit and target but are not registered here.
        D->AddControl(cur.get());
        break;
    }
    case 17: {
        AppendCurrent();
        cur->FBoolState &= ~kwLinkBit;
        cur->FLinkRef.clear();
        // The look before the link is taken from the last listed item outside any link.
        // AppendCurrent has already listed the link's own run, which carries the link bit and is
        // passed over. With no such item the defaults apply.
        const int i = info.empty() ? -1 : info.back().lastNonLink;
        if (i >= 0) {
            cur->FontStyle = D->FArray.at(i)->FontStyle;
            cur->FontColor = D->FArray.at(i)->FontColor;
        } else {
            cur->FontStyle = D->FDefaultStyle;
            cur->FontColor = D->FDefaultColor;
        }
        break;
    }
    case 19: {
        // A rule gets a hard break on each side, so it stands on a line of its own.
        AppendCurrent();
        auto br1 = std::make_unique<TKWHTMLBreakItem>(D);
        br1->Assign(*cur);
        br1->FItemType = hitBreak;
        Push(br1.release());
        auto hr = std::make_unique<TKWHTMLItem>(D);
        hr->Assign(*cur);
        hr->FItemType = hitHR;
        hr->FWidth = quint16(StrToIntDef(attr("width"), 0));
        hr->FHeight2 = StrToIntDef(attr("height"), 0);
        // A missing, unreadable or zero height draws a rule 1 high.
        if (hr->FHeight2 == 0)
            hr->FHeight2 = 1;
        hr->FBgColor1 = ParseHTMLColor(attr("lightcolor"), clNone);
        hr->FBgColor2 = ParseHTMLColor(attr("shadowcolor"), clNone);
        if (hr->FBgColor1 == clNone)
            hr->FBgColor1 = clBtnShadow;
        if (hr->FBgColor2 == clNone)
            hr->FBgColor2 = clBtnFace;
        Push(hr.release());
        auto br2 = std::make_unique<TKWHTMLBreakItem>(D);
        br2->Assign(*cur);
        br2->FItemType = hitBreak;
        Push(br2.release());
        break;
    }
    case 20: {
        AppendCurrent();
        // A closing tag without an opening one finds the stack empty and applies the settings
        // already in force.
        if (!fontStack.isEmpty()) {
            const TFontSettings top = fontStack.last();
            if (top.Color != font.Color || top.BgColor != font.BgColor)
                --cur->FFntCnt;
            font = fontStack.takeLast();
        }
        cur->FFontRef = font.FontName;
        cur->FontColor = font.Color;
        cur->FontBgColor = font.BgColor;
        cur->FontHeight = font.Height;
        break;
    }
    case 21: {
        AppendCurrent();
        fontStack.append(font);
        // Starts from the run, not from the saved settings, because other tags such as links may
        // have changed its colours since the last font tag.
        font.FontName = cur->FFontRef;
        font.Color = cur->FontColor;
        font.BgColor = cur->FontBgColor;
        font.Height = cur->FontHeight;
        if (params)
            ApplyFontAttributes(font, pl);
        cur->FFontRef = font.FontName;
        cur->FontColor = font.Color;
        cur->FontBgColor = font.BgColor;
        cur->FontHeight = font.Height;
        break;
    }
    case 22: {
        int type = 0;
        const QString t = attr("type").toLower();
        if (t == QLatin1String("checkbox"))
            type = 1;
        else if (t == QLatin1String("radio"))
            type = 2;
        if (type == 0)
            break;
        AppendCurrent();
        auto input = std::make_unique<TKWHTMLInputItem>(D);
        input->Assign(*cur);
        input->FItemType = hitInput;
        const QString name = attr("name");
        if (!name.isEmpty())
            input->FName = name.toLower();
        // A default size, set before the attributes are read so that they can override it.
        input->FWidth = 17;
        input->FHeight = 17;
        input->SetInputType(type == 1 ? itCheckBox : itRadioButton);
        // This can throw, and no handler here catches it: the exception reaches ParseHTMLText,
        // which empties the whole document. The item is registered only afterwards, so no list
        // points to it when it is freed.
        input->ApplyInputAttributes(pl);
        D->AddControl(input.get());
        Push(input.release());
        break;
    }
    case 23: {
        if (!KWControlFactory::IsRegistered(attr("vclclass").toLower()))
            break;
        AppendCurrent();
        // Here, unlike with input tags, a failure costs just this tag. Registration comes after
        // the attributes, so a throw leaves no dangling entry.
        try {
            auto control = std::make_unique<TKWHTMLControlItem>(D);
            control->Assign(*cur);
            control->FItemType = hitControl;
            control->ApplyControlAttributes(pl);
            D->AddControl(control.get());
            Push(control.release());
        } catch (const std::exception &) {
            // A control that cannot be made drops its tag.
        }
        break;
    }
    case 24: {
        AppendCurrent();
        auto var = std::make_unique<TKWHTMLItem>(D);
        var->Assign(*cur);
        var->FItemType = hitVar;
        QString name = AttributeValue(pl, QStringLiteral("name"));
        if (name.isEmpty())
            name = AttributeValue(pl, QStringLiteral("p1"));
        // Stays as the shown text when no handler supplies a value.
        QString value = QStringLiteral("~~");
        if (R)
            R->DoVariableNeeded(name, value);
        var->FText = value;
        Push(var.release());
        // The run after a variable starts with a blank; a typed blank following in the markup
        // merges into it.
        cur->FText = QStringLiteral(" ");
        break;
    }
    case 25: {
        const QString bg = attr("bgcolor");
        if (bg.isEmpty())
            break;
        AppendCurrent();
        auto body = std::make_unique<TKWHTMLItem>(D);
        body->Assign(*cur);
        body->FItemType = hitBody;
        body->FBgColor1 = ParseHTMLColor(bg, 0xFFFFFF);
        body->FBgColor2 = ParseHTMLColor(attr("bgcolorto"), 0xFFFFFF);
        const QString dir = attr("dir");
        body->FBgVertical = dir == QLatin1String("v") || dir == QLatin1String("V");
        body->FBorderColor = ParseHTMLColor(attr("bordercolor"), clNone);
        Push(body.release());
        break;
    }
    default:
        break;
    }
}

// Sets up the default format, walks the text character by character and completes the list. CR and
// CR LF are skipped without leaving a blank, so "a", CR LF, "b" reads as "ab". An & before a blank
// or at the very end is ordinary text.
void Parser::Run()
{
    TKWHTMLItem base(D);
    base.FontStyle = D->FDefaultStyle;
    base.FFontRef = D->FDefaultFont;
    base.FontColor = D->FDefaultColor;
    base.FontBgColor = D->FDefaultBgColor;
    base.FontHeight = D->FDefaultHeight;
    font = {D->FDefaultFont, D->FDefaultHeight, D->FDefaultColor, D->FDefaultBgColor};
    cur = NewRun(base);

    const int n = int(T.size());
    for (P = 0; P < n; ++P) {
        const QChar c = T.at(P);
        if (c == QLatin1Char('\r')) {
            if (P + 1 < n && T.at(P + 1) == QLatin1Char('\n'))
                ++P;
        } else if (c == QLatin1Char('<')) {
            ParseTag();
        } else if (c == QLatin1Char('&') && P + 1 < n && T.at(P + 1) != QLatin1Char(' ')) {
            Entity();
        } else if (c == QLatin1Char(' ')) {
            AppendChars(QStringLiteral(" "), TypedBlank);
        } else if (c.isHighSurrogate() && P + 1 < n && T.at(P + 1).isLowSurrogate()) {
            // Both halves go in as one piece, so WrapTest, which cuts off whole pieces, cannot
            // part them.
            AppendChars(T.mid(P, 2), Plain);
            ++P;
        } else {
            AppendChars(QString(c), Plain);
        }
    }
    // The last run has no tag behind it to move it into the list, so that is done here.
    if (K())
        Push(cur.release());
    else
        SetCur(nullptr);

    // A list that is not empty must begin with a paragraph item. This bypasses Push and shifts all
    // positions kept in info, which is possible only because parsing is over.
    if (!D->FArray.isEmpty() && D->FArray.first()->FItemType != hitPara) {
        auto para = new TKWHTMLBreakItem(D);
        para->FItemType = hitPara;
        D->FArray.prepend(para);
    }
    LayoutData(D);
}

} // namespace

// ---------------------------------------------------------------------------------------------

TKWHTMLItem::TKWHTMLItem(TKWHTMLData *Owner) : FOwner(Owner) {}

TKWHTMLItem::~TKWHTMLItem() = default;

QString TKWHTMLItem::GetHTMLText() const { return {}; }

// Copies the format: font, colours, link target, indent and state bits. Type, text and sizes stay
// untouched, and the parser relies on this when it starts new runs from old ones.
void TKWHTMLItem::Assign(const TKWHTMLItem &Source)
{
    FontStyle = Source.FontStyle;
    FontHeight = Source.FontHeight;
    FontBgColor = Source.FontBgColor;
    FontColor = Source.FontColor;
    FLinkRef = Source.FLinkRef;
    FFontRef = Source.FFontRef;
    FIndent = Source.FIndent;
    FFntCnt = Source.FFntCnt;
    FBoolState = Source.FBoolState;
}

// Checks both type and class, because other code casts the result to TKWHTMLBreakItem; a plain
// item that merely has a break type does not count.
bool TKWHTMLItem::IsLineBreak() const
{
    switch (FItemType) {
    case hitSoftBreak: case hitBreak: case hitPara: case hitLI: case hitUL: case hitOL:
        return dynamic_cast<const TKWHTMLBreakItem *>(this) != nullptr;
    default:
        return false;
    }
}

// Copies what Assign leaves out for breaks: alignment, list level and item number.
void TKWHTMLBreakItem::AssignBreakProps(const TKWHTMLBreakItem &Source)
{
    FParams = Source.FParams;
    FListLevel = Source.FListLevel;
    FListItemN = Source.FListItemN;
}

TKWHTMLData::TKWHTMLData(TKWHTMLRender *Render) : FRender(Render) {}

TKWHTMLData::~TKWHTMLData() { ClearArrays(); }

void TKWHTMLData::ClearArrays()
{
    // The list is emptied first and the items are deleted last, so their destructors find no list
    // or pointer that still leads to them.
    const QList<TKWHTMLItem *> items = std::exchange(FArray, {});
    FControlsArray.clear();
    FControlsSet.clear();
    FRadioList.clear();
    FRadioIndex.clear();
    FActiveItem = nullptr;
    FSelectedItem = nullptr;
    qDeleteAll(items);
}

int TKWHTMLData::LineCount() const
{
    return int(std::count_if(FArray.cbegin(), FArray.cend(), [](const TKWHTMLItem *i) { return i->IsLineBreak(); }));
}

// Deletes one item after clearing the control list and the selected and active pointers. It does
// not look in FArray, so the caller must have taken the item out of there.
void TKWHTMLData::ForgetItem(const TKWHTMLItem *item)
{
    if (FControlsSet.remove(item)) {
        // The newest control is the usual one to go, so the end is tried before the whole list is
        // searched.
        if (FControlsArray.last() == item)
            FControlsArray.removeLast();
        else
            FControlsArray.removeAll(const_cast<TKWHTMLItem *>(item));
    }
    if (FSelectedItem == item)
        FSelectedItem = nullptr;
    if (FActiveItem == item)
        FActiveItem = nullptr;
    delete item;
}

// The list keeps the order of appearance, the set answers membership quickly; both must change
// together.
void TKWHTMLData::AddControl(TKWHTMLItem *item)
{
    FControlsArray.append(item);
    FControlsSet.insert(item);
}

// Gives each radio name a number starting at 1: the first name gets 1, a second one 2, and the
// first again 1.
int TKWHTMLData::RadioGroup(const QString &name)
{
    auto it = FRadioIndex.constFind(name);
    if (it != FRadioIndex.constEnd())
        return it.value() + 1;
    FRadioList.append(name);
    FRadioIndex.insert(name, int(FRadioList.size()) - 1);
    return int(FRadioList.size());
}


// Writes back text, hard breaks, inputs, controls and variables; other item types, soft breaks
// among them, are left out. Text goes out as it is stored, without turning characters into
// entities.
QString TKWHTMLData::GenerateHTML() const
{
    QString out = QStringLiteral("<html>");
    for (const TKWHTMLItem *item : FArray) {
        switch (item->FItemType) {
        case hitChar:
            out += item->FText;
            break;
        case hitBreak:
            out += QStringLiteral("<br>\r\n");
            break;
        case hitInput: case hitControl:
            out += item->GetHTMLText() + QStringLiteral("\r\n");
            break;
        case hitVar:
            out += QStringLiteral("<~~") + item->FText + QLatin1Char('>');
            break;
        default:
            break;
        }
    }
    return out + QStringLiteral("</html>");
}

// The first matching name wins, whatever its case. Only the first = separates, so href=a?b=c
// yields a?b=c. A missing name and an empty value look the same to the caller.
QString AttributeValue(const QStringList &params, const QString &name)
{
    for (const QString &line : params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString n = eq < 0 ? line : line.left(eq);
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : line.mid(eq + 1);
    }
    return {};
}

// Removes the opening quote and, if present, the same one at the end, so a value whose closing
// quote is missing is still read.
QString UnquoteValue(const QString &value)
{
    if (value.isEmpty())
        return value;
    const QChar q = value.at(0);
    if (q != QLatin1Char('\'') && q != QLatin1Char('"'))
        return value;
    QString v = value.mid(1);
    if (v.endsWith(q))
        v.chop(1);
    return v;
}

QString AttributeUnquoted(const QStringList &params, const QString &name)
{
    return UnquoteValue(AttributeValue(params, name));
}

// Expects a lower-case name with its slash, if any; gives -1 for a name not in the table.
int LookupTag(const QString &lowerName)
{
    for (const TagEntry &t : kTags)
        if (lowerName == QLatin1String(t.name))
            return t.index;
    return -1;
}

int LookupEntity(const QString &name)
{
    for (const EntityEntry &e : EntityTable())
        if (e.name == name)
            return e.code;
    return 0;
}

int ColorNameCount() { return int(ColorNameTable().size()); }

// Accepts a # value, a name from the table or a colour identifier with or without its cl prefix,
// tried in that order; empty or unreadable text gives the default. From #ff8000 come red 255,
// green 128 and blue 0.
TColor ParseHTMLColor(const QString &text, TColor Default)
{
    if (text.isEmpty())
        return Default;
    QString s = text.toLower();
    if (!s.startsWith(QLatin1Char('#'))) {
        const auto it = ColorNameTable().constFind(s);
        if (it == ColorNameTable().constEnd()) {
            if (!s.startsWith(QLatin1String("cl")))
                s.prepend(QLatin1String("cl"));
            TColor c;
            return IdentToColor(s, c) ? c : Default;
        }
        s = it.value();
    }
    int v;
    if (!TryHexToInt(s.mid(1), v))
        return Default;
    return RGBColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// The screen is asked only in a GUI application, since a console one has none; 100 serves as the
// fallback.
int ScreenLogPixelsY()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            return qRound(screen->logicalDotsPerInchY());
    return 100;
}

// Replaces the content of Data with the parsed text. No exception from parsing or layout leaves
// this function: the data is emptied instead, so callers find either a complete list or none.
void ParseHTMLText(TKWHTMLRender *render, TKWHTMLData *Data, const QString &Text, int MaxWidth, bool AutoWrap)
{
    // Must be set before the parser runs, because WrapTest compares every line with it.
    Data->FMaxWidth = MaxWidth;
    Data->ClearArrays();
    Data->FSelectedItem = nullptr;
    try {
        Parser parser(render, Data, Text, AutoWrap);
        parser.Run();
    } catch (...) {
        Data->ClearArrays();
    }
}
