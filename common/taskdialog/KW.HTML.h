#pragma once
// Document model of the HTML label's markup: a flat list of formatted items, and the parse that
// builds it (run by TKWHTMLRender::PrepareToData).
#include "common/taskdialog/KW.HTML.Numeric.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class TKWHTMLData;
class TKWHTMLRender;
class IKWHTMLControl;

enum TKWHTMLItemType {
    hitChar, hitSoftBreak, hitBreak, hitPara, hitBitmap, hitHR, hitLI, hitUL, hitOL, hitIndent,
    hitInput, hitControl, hitVar, hitBody
};

enum TFontStyle : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = int;

// FBoolState bits.
constexpr quint32 kwLinkBit = 1u;
constexpr quint32 kwSubBit = 2u;
constexpr quint32 kwSuperBit = 4u;
constexpr quint32 kwAbsPosBit = 8u;
constexpr quint32 kwClosingParaBit = 0x80000000u;

class TKWHTMLItem
{
public:
    explicit TKWHTMLItem(TKWHTMLData *Owner);
    virtual ~TKWHTMLItem();
    TKWHTMLItem(const TKWHTMLItem &) = delete;
    TKWHTMLItem &operator=(const TKWHTMLItem &) = delete;

    // The item's own markup (empty for plain items).
    virtual QString GetHTMLText() const;
    // Measured width and height (layout unit).
    virtual int GetWidth();
    virtual int GetHeight(int &BaseLine);
    // Copies the format only, never type, text or sizes.
    virtual void Assign(const TKWHTMLItem &Source);

    QString Text() const { return FText; }
    void SetText(const QString &value) { FText = value; }
    QString LinkRef() const { return FLinkRef; }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value) { FTransparent = value; }
    TKWHTMLItemType ItemType() const { return FItemType; }
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    bool IsLink() const { return FBoolState & kwLinkBit; }
    bool IsSub() const { return FBoolState & kwSubBit; }
    bool IsSuper() const { return FBoolState & kwSuperBit; }
    bool IsLineBreak() const;

    TKWHTMLData *FOwner;
    TKWHTMLItemType FItemType = hitChar;
    QString FText;
    TFontStyles FontStyle = 0;
    int FontHeight = 0;
    TColor FontBgColor = 0;
    TColor FontColor = 0;
    QString FLinkRef;
    QString FFontRef;
    int FFntCnt = 0;
    quint16 FTWidth = 0xFFFF;
    quint16 FWidth = 0;
    quint16 FHeight = 0;
    int FIndent = 0;
    quint32 FBoolState = 0;
    bool FTransparent = false;
    int FTag = 0;
    TColor FBgColor1 = clNone;
    TColor FBgColor2 = clNone;
    TColor FBorderColor = clNone;
    bool FBgVertical = false;
    int FHeight2 = 0;
    int FLeft = 0;
    int FTop = 0;
};

// Starts a line (soft break, break, paragraph, list item, list start).
class TKWHTMLBreakItem : public TKWHTMLItem
{
public:
    using TKWHTMLItem::TKWHTMLItem;
    int GetWidth() override;
    int GetHeight(int &BaseLine) override;
    void AssignBreakProps(const TKWHTMLBreakItem &Source);

    int Alignment() const { return FParams & 0xFFFF; }
    int BaseLineOffset() const { return (FParams >> 16) & 0xFFFF; }

    int FParams = 0;
    int FListLevel = 0;
    int FListItemN = 0;
};

class TKWHTMLData
{
public:
    explicit TKWHTMLData(TKWHTMLRender *Render);
    ~TKWHTMLData();
    TKWHTMLData(const TKWHTMLData &) = delete;
    TKWHTMLData &operator=(const TKWHTMLData &) = delete;

    // Takes the defaults from a host's font and options.
    void AssignSettings(IKWHTMLControl *aControl);
    void ClearArrays();
    int LineCount() const;
    QString GenerateHTML() const;

    int ItemCount() const { return int(FArray.size()); }
    TKWHTMLItem *Item(int Index) const { return FArray.at(Index); }
    const QList<TKWHTMLItem *> &ControlsArray() const { return FControlsArray; }
    QSize TextSize() const { return FTextSize; }
    KWRect Rect() const { return FRect; }

    TKWHTMLItem *SelectedItem() const { return FSelectedItem; }
    // Selecting a control item gives its control the focus.
    void SetSelectedItem(TKWHTMLItem *Value);
    TKWHTMLItem *ActiveItem() const { return FActiveItem; }
    // A different hot item makes the renderer report a change.
    void SetActiveItem(TKWHTMLItem *Value);

    // Removes the item at Index from the list and frees it; every reference to it is dropped.
    // Frees an item and drops every reference that the document keeps to it.
    void ForgetItem(const TKWHTMLItem *item);
    // Lists an item for keyboard navigation.
    void AddControl(TKWHTMLItem *item);
    // Number of the radio group of a name (its position in FRadioList + 1); a new name is added.
    int RadioGroup(const QString &name);

    QList<TKWHTMLItem *> FArray;          // owned
    QList<TKWHTMLItem *> FControlsArray;  // references into FArray (or the run being filled)
    QStringList FRadioList;
    TKWHTMLRender *FRender;
    TColor FLinkColor = 0xFF0000;
    TFontStyles FLinkStyle = fsUnderline;
    TColor FDefaultColor = clWindowText;
    TColor FDefaultBgColor = clNone;
    TFontStyles FDefaultStyle = 0;
    int FDefaultHeight = -11;
    QString FDefaultFont = QStringLiteral("MS Sans Serif");
    int FCharset = 0;
    int FLineSpacing = 0;
    int FLineGap = 0;
    int FMaxWidth = 0;
    TColor FHighlightColor = 0;
    TColor FHighlightBgColor = 0;
    TKWHTMLItem *FSelectedItem = nullptr;
    TKWHTMLItem *FActiveItem = nullptr;
    KWRect FRect;
    QSize FTextSize;
    int FHOffset = 0;
    int FVOffset = 0;
    void *FAuxData = nullptr;

private:
    QSet<const TKWHTMLItem *> FControlsSet; // the members of FControlsArray, for quick freeing
    QHash<QString, int> FRadioIndex;        // FRadioList by name
};

// Attribute lists of tags are "name=value" lines.
QString AttributeValue(const QStringList &params, const QString &name); // raw, first match wins
QString UnquoteValue(const QString &value);
QString AttributeUnquoted(const QStringList &params, const QString &name);

// Tables of the markup.
int LookupTag(const QString &lowerName);          // -1 when unknown
int LookupEntity(const QString &name);            // 0 when unknown
TColor ParseHTMLColor(const QString &text, TColor Default);
int ColorNameCount();
// Screen resolution used by relative font sizes.
int ScreenLogPixelsY();

// Parses Text into Data with the renderer's services (measuring, images, events). Raises nothing;
// a failure leaves the document empty.
void ParseHTMLText(TKWHTMLRender *render, TKWHTMLData *Data, const QString &Text, int MaxWidth, bool AutoWrap);
