#pragma once
// The renderer a host control owns to show HTML text: measuring, its documents, interaction with
// links, check boxes, radio buttons and embedded controls, images and link opening.
#include "common/taskdialog/KW.HTML.Layout.h"

#include <QFont>
#include <QImage>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QPainter;

class TKWHookComponent;

// Link look and line gap of a host.
class TKWHTMLOptions
{
public:
    explicit TKWHTMLOptions(void *AOwner = nullptr) : FOwner(AOwner) {}
    TColor LinkColor() const { return FLinkColor; }
    int LineGap() const { return FLineGap; }
    TFontStyles LinkStyle() const { return FLinkStyle; }
    void *Owner() const { return FOwner; }

private:
    void *FOwner;
    int FLineGap = 0;
    TColor FLinkColor = 0xFF0000;
    TFontStyles FLinkStyle = fsUnderline;
};

// What a host of the renderer provides.
class IKWHTMLControl
{
public:
    virtual ~IKWHTMLControl() = default;
    virtual QFont GetFont() const = 0;
    virtual TColor GetFontColor() const = 0;
    virtual TKWHTMLOptions *GetHTMLOptions() = 0;
    virtual QString GetCaption() const = 0;
    virtual void SetCaption(const QString &Value) = 0;
    virtual QMargins GetPadding() const = 0;
    virtual QPoint GetContentOffset() const = 0;
    virtual void LockUpdating() = 0;
    virtual void UnlockUpdating() = 0;
    virtual void SetParameter(const QString &aName, const QString &aValue) = 0;
};

// Images for "index:" sources.
class TKWImageList : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    int Count() const { return int(FImages.size()); }
    QImage Image(int index) const { return FImages.value(index); }
    void Add(const QImage &image);

signals:
    void Changed();

private:
    QList<QImage> FImages;
};

enum TKWHTMLInputType { itCheckBox = 1, itRadioButton = 2 };

class TKWHTMLInputItem;

class TKWHTMLControlPainter
{
public:
    explicit TKWHTMLControlPainter(TKWHTMLInputItem *item) : FInputItem(item) {}
    virtual ~TKWHTMLControlPainter() = default;
    virtual void PaintTo(QPainter &painter, const KWRect &ARect);

protected:
    TKWHTMLInputItem *FInputItem;
};

class TKWHTMLCheckBoxPainter : public TKWHTMLControlPainter
{
public:
    using TKWHTMLControlPainter::TKWHTMLControlPainter;
    void PaintTo(QPainter &painter, const KWRect &ARect) override;
};

// A check box or radio button of the markup.
class TKWHTMLInputItem : public TKWHTMLItem
{
public:
    explicit TKWHTMLInputItem(TKWHTMLData *Owner);
    ~TKWHTMLInputItem() override;
    QString GetHTMLText() const override;
    void Assign(const TKWHTMLItem &Source) override;

    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    TKWHTMLInputType InputType() const { return FInputType; }
    void SetInputType(TKWHTMLInputType Value);
    QString Name() const { return FName; }
    QString Value() const { return FValue; }
    TKWHTMLControlPainter *Painter() const { return FControlPainter.get(); }
    void Click();
    void KeyDown(int key);
    // Reads "checked", "value", "width" and "height"; a "checked" that is no Boolean text throws.
    void ApplyInputAttributes(const QStringList &params);

    bool FChecked = false;
    TKWHTMLInputType FInputType = itCheckBox;
    QString FName;
    QString FValue;
    std::unique_ptr<TKWHTMLControlPainter> FControlPainter;
};

// A control embedded in the text; only the four classes of the factory can be named.
class TKWHTMLControlItem : public TKWHTMLItem
{
public:
    explicit TKWHTMLControlItem(TKWHTMLData *Owner);
    ~TKWHTMLControlItem() override;
    QString GetHTMLText() const override;

    QWidget *Control() const { return FControl; }
    void ApplyControlAttributes(const QStringList &params);

    QPointer<QWidget> FControl;
    std::unique_ptr<TKWHookComponent> FControlHook;
    QString FControlClass;
    QStringList FControlPropList;

private:
    void FreeControl();
};

// The four classes a control tag may name ("TEdit", "TButton", "TCheckBox", "TRadioButton").
namespace KWControlFactory {
bool IsRegistered(const QString &className);
QString CanonicalName(const QString &className);
QWidget *Create(const QString &className, QWidget *parent);
// Published properties of a control: set from markup text, read back as markup text.
bool HasProperty(QWidget *control, const QString &name);
bool SetProperty(QWidget *control, const QString &name, const QString &value);
QString PropertyText(QWidget *control, const QString &name);
QString ClassName(QWidget *control);
} // namespace KWControlFactory

class TKWHTMLRender : public QObject
{
    Q_OBJECT
public:
    explicit TKWHTMLRender(QObject *parent = nullptr);
    ~TKWHTMLRender() override;

    static TKWHTMLRender *getInstance();

    TKWHTMLData *CreateData();
    void DestroyData(TKWHTMLData *aData);
    void SetData(TKWHTMLData *NewData);
    TKWHTMLData *Data() const { return FData; }

    // The host control whose events the renderer follows.
    void SetControl(QWidget *Value);
    QWidget *Control() const;
    IKWHTMLControl *Host() const;

    IKWTextMeasurer *Measurer() const { return FMeasurer; }
    // nullptr restores the Qt measurer.
    void SetMeasurer(IKWTextMeasurer *measurer);
    TKWQtTextMeasurer *QtMeasurer() { return &FQtMeasurer; }

    TKWImageList *ImageList() const { return FImageList; }
    void SetImageList(TKWImageList *Value) { FImageList = Value; }
    void SetParameter(const QString &aName, const QString &aValue);
    bool EditorPreview() const { return FEditorPreview; }
    void Change();

    void PrepareText(const QString &Text, int MaxWidth, bool AutoWrap);
    void PrepareToData(const QString &Text, int MaxWidth, bool AutoWrap, TKWHTMLData *&CurData);

    void DrawText(QPainter &Canvas, QPoint SrcPoint, KWRect R, TColor AdjustFromColor, KWRect ClipRect);
    void DrawTextEx(QPainter &ACanvas, QPoint ASrcPoint, KWRect AR, bool UseOverColors, TColor AColor,
                    TColor ABkColor, TColor ASelColor, TColor ASelBkColor, TColor AAdjustFromColor, KWRect ClipRect);

    void MouseMoveTransfer(Qt::KeyboardModifiers Shift, int X, int Y, KWRect R);
    void ClickTransfer(int X, int Y, KWRect R);
    void KeyDownTransfer(int &Key, Qt::KeyboardModifiers Shift);
    bool IsCursorOverLink(QPoint Point, QPoint SrcPoint, KWRect R, QString &href);
    void SelectLinkAt(QPoint Point, QPoint SrcPoint, KWRect R);
    void SelectNextLink();
    void SelectPrevLink();
    void SelectNextSuitableItem();
    void SelectPrevSuitableItem();
    TKWHTMLInputItem *FindInputItemByName(const QString &AName, const TKWHTMLItem *FindFrom);

    QString AsText() const;
    // Loads the image named by a source ("index:", "file:", "res:", or asks the events).
    void HandleImage(const QString &aSrc, QImage &Img);
    // Opens a link target; only http, https and mailto targets are handed to the desktop.
    static bool RunURL(const QString &aURL);
    // The target RunURL would open (prefix rules applied); empty when it is refused.
    static QString NormalizeURL(const QString &aURL);

    void SetLinkSelect(bool Value) { FLinkSelect = Value; }
    void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }

    // Events.
    std::function<void(TKWHTMLRender *Sender)> OnChange;
    std::function<void(TKWHTMLRender *Sender, TKWHTMLInputItem *InputItem)> OnInputItemChecked;
    std::function<void(TKWHTMLRender *Sender, TKWHTMLInputItem *InputItem)> OnInputItemTextChanged;
    std::function<void(TKWHTMLRender *Sender, const QString &aVarName, QString &aVarValue)> OnVariableNeeded;
    std::function<void(TKWHTMLRender *Sender, const QString &SourceName, QImage &Image)> OnImageNeededEx;
    std::function<void(TKWHTMLRender *Sender, const QString &Src, QImage &Image)> OnBitmapNeeded;
    std::function<void(TKWHTMLRender *Sender, QWidget *aControl)> OnControlCreated;
    std::function<void(TKWHTMLRender *Sender, QWidget *aControl, TKWHTMLItem *aData, int &X, int &Y)> OnAdjustControlPosition;
    std::function<void(TKWHTMLRender *Sender, QWidget *aControl, TKWHTMLItem *aData, bool &aVisible)> OnSetControlVisibility;
    std::function<void(TKWHTMLRender *Sender, QString &Tag, std::unique_ptr<TKWHTMLItem> &Item,
                       std::unique_ptr<QStringList> &Params, bool aClosing, bool aSupported)> OnTagFound;

    // Raised by the parser; overridable.
    virtual void DoImageNeeded(const QString &Src, QImage &Picture);
    virtual QImage DoBitmapNeeded(const QString &Src);
    virtual void DoTagFound(QString &Tag, std::unique_ptr<TKWHTMLItem> &Item, std::unique_ptr<QStringList> &Params,
                            bool aClosing, bool aSupported);
    void DoVariableNeeded(const QString &name, QString &value);
    void DoControlCreated(QWidget *control);

    // Number of the next list item; kept between parses.
    int FCurListItem = 0;

private:
    void HookBeforeProcess(QEvent *Message, bool &Handled);

    bool FLinkSelect = false;
    std::unique_ptr<TKWHookComponent> FHook;
    std::unique_ptr<TKWHTMLData> FIntData;
    TKWHTMLData *FData = nullptr;
    TKWQtTextMeasurer FQtMeasurer;
    IKWTextMeasurer *FMeasurer = nullptr;
    QPointer<TKWImageList> FImageList;
    bool FEditorPreview = false;
    bool FDoubleBuffered = true;
    bool FDestroying = false;
};
