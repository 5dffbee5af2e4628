/*
 * Provides a widget that shows marked-up text and acts as the host of its own renderer. The label
 * owns the renderer through FRender, and the renderer reads padding and content offset back
 * through IKWHTMLControl when it places embedded controls. The text comes from the caption or from
 * a storage item, and GetHTMLText is where the two sources meet. While child widgets are being
 * moved, the renderer brackets the work with LockUpdating and UnlockUpdating, which share one
 * flag.
 */
#pragma once
// The HTML label: shows a caption written in the label markup (or plain text), can take it from an
// HTML storage, follows links between storage items, grows to fit its text and reports link clicks.
#include "common/taskdialog/KW.HTML.Render.h"
#include "common/taskdialog/KW.HTML.Storage.h"

#include <QPointer>
#include <QWidget>

#include <functional>

// Padding of the label: four sides, each 1 unless set.
class TKWPadding
{
public:
    int Left() const { return FLeft; }
    // Only the left and bottom sides have a public setter, and both go through Set.
    void SetLeft(int Value) { Set(FLeft, Value); }
    int Top() const { return FTop; }
    int Right() const { return FRight; }
    int Bottom() const { return FBottom; }
    void SetBottom(int Value) { Set(FBottom, Value); }
    QMargins Margins() const { return QMargins(FLeft, FTop, FRight, FBottom); }

    std::function<void()> OnChange;

private:
    void Set(int &field, int value);
    int FLeft = 1, FTop = 1, FRight = 1, FBottom = 1;
};

// The values are 0, 1 and 2 in this order. LineStartX numbers alignments differently (1 centres, 2
// aligns right), so a value must be mapped and not cast.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };

// QWidget has to stay the first base, because Qt's meta-object compiler expects the QObject side
// first in multiple inheritance.
class TKWCustomHTMLLabel : public QWidget, public IKWHTMLControl
{
    Q_OBJECT
public:
    explicit TKWCustomHTMLLabel(QWidget *AOwner = nullptr);
    ~TKWCustomHTMLLabel() override;

    // Returns the stored caption even while a storage item supplies the text; GetHTMLText gives
    // what is shown.
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value) override;
    void SetIsHTML(bool Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TTextLayout Layout() const { return FTextLayout; }
    void SetLayout(TTextLayout Value);
    void SetAutoSize(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    void SetWordWrap(bool Value);
    // Background colour (used unless transparent) and text colour.
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value);

    // Points into the label, so it is valid only while the label lives. GetHTMLOptions hands out
    // the same object.
    TKWHTMLOptions *Options() { return &FOptions; }
    TKWPadding *Padding() { return &FPadding; }
    // The label keeps ownership; callers must not delete the result.
    TKWHTMLRender *Render() const { return FRender.get(); }
    QString PlainText() const;

    TKWHTMLStorage *Storage() const { return FStorage; }
    void SetStorage(TKWHTMLStorage *Value);
    int StorageItemIndex() const { return FIndex; }
    void SetStorageItemIndex(int Value);
    // Only stores the index; this call itself neither lays out nor repaints.
    void SetStorageItemNotFoundIndex(int Value) { FNotFoundIndex = Value; }
    TKWImageList *ImageList() const { return FImageList; }
    void SetImageList(TKWImageList *Value);

    // The markup shown: the storage item's lines, or the caption.
    QString GetHTMLText() const;
    // Tests the markup and not the visible text, so a caption made of tags alone still counts as
    // text.
    bool HasNoText() const { return GetHTMLText().isEmpty(); }
    // Where the text sits in the client area.
    KWRect GetTextRect() const;
    // Lays the text out again, resizes an auto-sizing label and repaints.
    void DoUpdate();
    void OptionsChanged();
    virtual void LinkClicked(const QString &HRef);

    QSize sizeHint() const override;

    // IKWHTMLControl
    QFont GetFont() const override { return font(); }
    TColor GetFontColor() const override { return FFontColor; }
    TKWHTMLOptions *GetHTMLOptions() override { return &FOptions; }
    QString GetCaption() const override { return FCaption; }
    QMargins GetPadding() const override { return FPadding.Margins(); }
    // Painting adds this to the position of embedded controls; the label contributes nothing here.
    QPoint GetContentOffset() const override { return QPoint(0, 0); }
    // A plain flag and not a counter: after two locks, the first unlock already ends the locked
    // state.
    void LockUpdating() override { FUpdatingLocked = true; }
    void UnlockUpdating() override { FUpdatingLocked = false; }
    void SetParameter(const QString &aName, const QString &aValue) override;

    // Events, each raised only when assigned.
    std::function<void(TKWCustomHTMLLabel *Sender)> OnClick;
    std::function<void(TKWCustomHTMLLabel *Sender, const QString &HRef)> OnLinkClick;
    // Image is passed by reference, so the handler supplies the picture by writing to it.
    std::function<void(TKWCustomHTMLLabel *Sender, const QString &SourceName, QImage &Image)> OnGetImage;
    std::function<void(TKWCustomHTMLLabel *Sender, const QString &aVarName, QString &aVarValue)> OnGetVariable;
    std::function<void(TKWCustomHTMLLabel *Sender, QWidget *aControl)> OnControlCreated;
    std::function<void(TKWCustomHTMLLabel *Sender, QWidget *aControl, TKWHTMLItem *aData, int &X, int &Y)> OnAdjustControlPosition;
    // Unlike in the other events, Sender is the renderer and not the label.
    std::function<void(TKWHTMLRender *Sender, QWidget *aControl, TKWHTMLItem *aData, bool &aVisible)> OnControlVisibilityNeeded;
    // Tag, Item and Params are references, so a handler can replace them. An item placed in Item
    // is owned by that pointer.
    std::function<void(TKWCustomHTMLLabel *Sender, QString &Tag, std::unique_ptr<TKWHTMLItem> &Item,
                       std::unique_ptr<QStringList> &Params, bool aClosing, bool aSupported)> OnTagFound;
    std::function<void(TKWCustomHTMLLabel *Sender, int OldItemIndex, int NewItemIndex)> OnStorageItemChanged;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

    virtual void StorageItemChanged(int OldIndex, int NewIndex);
    // The point relative to the text origin, for link tests.
    QPoint TextPoint(QPoint clientPoint) const;
    bool LinkAt(QPoint clientPoint, QString &href);

private:
    void AdjustBounds();
    void PaintTo(QPainter &painter);

    bool FIsHTML = true;
    TAlignment FAlignment = taLeftJustify;
    bool FAlreadyInSetBounds = false;
    QString FCaption;
    TKWHTMLOptions FOptions;
    // Declared after FOptions and FCaption, so it is destroyed before them.
    std::unique_ptr<TKWHTMLRender> FRender;
    TTextLayout FTextLayout = tlTop;
    bool FTransparent = false;
    bool FWordWrap = true;
    bool FAutoSize = false;
    bool FUpdating = false;
    bool FDoubleBuffered = true;
    QPoint FOffset;
    // A QPointer turns null by itself when the storage is destroyed, so test it before use.
    QPointer<TKWHTMLStorage> FStorage;
    int FIndex = 0;
    int FNotFoundIndex = 0;
    TKWHTMLStorageChangeLink FChangeLink;
    bool FCheckLinks = true;
    TKWPadding FPadding;
    int FCurrentWidth = 0;
    int FCurrentHeight = 0;
    QPointer<TKWImageList> FImageList;
    QMetaObject::Connection FImageListConnection;
    bool FUpdatingLocked = false;
    TColor FColor = clBtnFace;
    TColor FFontColor = clWindowText;
    bool FPressed = false;
};
