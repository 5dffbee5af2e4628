/*
 * Shows a caption or a storage item as markup or plain text and makes its links clickable. Changes
 * that affect the layout go to DoUpdate, which passes the settings to FRender, lays the markup out
 * for the current width and, with FAutoSize, fits the widget to the result. Painting and link
 * detection both start from GetTextRect, so a link is found where it was drawn. FUpdating and the
 * recorded size keep the label's own resize from starting another layout. The storage and the
 * image list belong to others, and the label lets go of them when they are destroyed.
 */
#include "common/taskdialog/KW.HTML.BaseCtrls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

void TKWPadding::Set(int &field, int value)
{
    // Stops here for an equal value, which spares the label a new layout.
    if (field == value)
        return;
    field = value;
    if (OnChange)
        OnChange();
}

namespace {

// The label paints its markup itself; a screen reader reads its text without the markup.
class HTMLLabelAccessible : public QAccessibleWidget
{
public:
    explicit HTMLLabelAccessible(TKWCustomHTMLLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        // A name set by the application wins. Without one the label's own text serves, and other
        // kinds of text are left to Qt.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<TKWCustomHTMLLabel *>(widget())->PlainText().trimmed();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *htmlLabelAccessible(const QString &, QObject *object)
{
    auto *label = qobject_cast<TKWCustomHTMLLabel *>(object);
    // Qt offers every kind of object to a factory; null for anything but this label lets it go on
    // to the next one.
    return label ? new HTMLLabelAccessible(label) : nullptr;
}

} // namespace

TKWCustomHTMLLabel::TKWCustomHTMLLabel(QWidget *AOwner) : QWidget(AOwner)
{
    // After the application's own factories, so that ours is asked first.
    static const bool accessible = [] {
        // Runs once per process, with the first label, because a local static is initialised a
        // single time.
        QAccessible::installFactory(htmlLabelAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    resize(100, 100);
    // Without tracking, move events arrive only while a button is held, and the cursor would not
    // change over a link.
    setMouseTracking(true);
    FRender = std::make_unique<TKWHTMLRender>();
    FRender->SetDoubleBuffered(false);
    // The handlers below look up the label's event at the time of the call, so events may be
    // assigned after construction. Capturing this is sound because the label owns the renderer.
    FRender->OnImageNeededEx = [this](TKWHTMLRender *, const QString &src, QImage &image) {
        if (OnGetImage)
            OnGetImage(this, src, image);
    };
    FRender->OnVariableNeeded = [this](TKWHTMLRender *, const QString &name, QString &value) {
        if (OnGetVariable)
            OnGetVariable(this, name, value);
    };
    FRender->OnControlCreated = [this](TKWHTMLRender *, QWidget *control) {
        if (OnControlCreated)
            OnControlCreated(this, control);
    };
    FRender->OnAdjustControlPosition = [this](TKWHTMLRender *, QWidget *control, TKWHTMLItem *data, int &x, int &y) {
        if (OnAdjustControlPosition)
            OnAdjustControlPosition(this, control, data, x, y);
    };
    FRender->OnTagFound = [this](TKWHTMLRender *, QString &tag, std::unique_ptr<TKWHTMLItem> &item,
                                 std::unique_ptr<QStringList> &params, bool closing, bool supported) {
        if (OnTagFound)
            OnTagFound(this, tag, item, params, closing, supported);
    };
    // Passes the renderer as the sender, while the handlers above pass the label.
    FRender->OnSetControlVisibility = [this](TKWHTMLRender *r, QWidget *control, TKWHTMLItem *data, bool &visible) {
        if (OnControlVisibilityNeeded)
            OnControlVisibilityNeeded(r, control, data, visible);
    };
    // Asks for a repaint and not for a new layout.
    FRender->OnChange = [this](TKWHTMLRender *) { update(); };
    FRender->SetControl(this);
    FPadding.OnChange = [this] { OptionsChanged(); };
    FChangeLink.OnChange = [this](TKWHTMLStorage *) { DoUpdate(); };
}

TKWCustomHTMLLabel::~TKWCustomHTMLLabel()
{
    // FChangeLink is a member of the label, so the storage must forget its address before it
    // disappears.
    if (FStorage)
        FStorage->UnRegisterChanges(&FChangeLink);
    QObject::disconnect(FImageListConnection);
    // Released in the destructor body, while the members its callbacks use still exist.
    FRender.reset();
}

void TKWCustomHTMLLabel::SetCaption(const QString &Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    // The layout comes before the notice to screen readers: for markup the name is read from the
    // renderer, which receives the new text in DoUpdate.
    DoUpdate();
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void TKWCustomHTMLLabel::SetIsHTML(bool Value)
{
    if (Value == FIsHTML)
        return;
    FIsHTML = Value;
    DoUpdate();
}

void TKWCustomHTMLLabel::SetAlignment(TAlignment Value)
{
    if (Value == FAlignment)
        return;
    FAlignment = Value;
    // Alignment just moves the rectangle that GetTextRect computes, so the existing layout stays
    // valid and a repaint is enough.
    update();
}

void TKWCustomHTMLLabel::SetLayout(TTextLayout Value)
{
    if (Value == FTextLayout)
        return;
    FTextLayout = Value;
    DoUpdate();
}

void TKWCustomHTMLLabel::SetAutoSize(bool Value)
{
    if (Value == FAutoSize)
        return;
    FAutoSize = Value;
    DoUpdate();
}

void TKWCustomHTMLLabel::SetTransparent(bool Value)
{
    if (Value == FTransparent)
        return;
    FTransparent = Value;
    DoUpdate();
    // DoUpdate may return early, for example without a parent, so the repaint is requested here as
    // well.
    update();
}

void TKWCustomHTMLLabel::SetWordWrap(bool Value)
{
    if (Value == FWordWrap)
        return;
    FWordWrap = Value;
    DoUpdate();
}

void TKWCustomHTMLLabel::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    DoUpdate();
}

void TKWCustomHTMLLabel::SetFontColor(TColor Value)
{
    if (Value == FFontColor)
        return;
    FFontColor = Value;
    OptionsChanged();
}

QString TKWCustomHTMLLabel::PlainText() const { return FIsHTML ? FRender->AsText() : FCaption; }

void TKWCustomHTMLLabel::SetStorage(TKWHTMLStorage *Value)
{
    if (Value == FStorage)
        return;
    // The old storage is detached first, including its destroyed signal. Otherwise its later
    // destruction would clear the pointer to the new one.
    if (FStorage) {
        FStorage->UnRegisterChanges(&FChangeLink);
        FStorage->disconnect(this);
    }
    FStorage = Value;
    if (Value) {
        Value->RegisterChanges(&FChangeLink);
        connect(Value, &QObject::destroyed, this, [this] {
            // The storage is already being torn down, so the pointer is dropped without
            // unregistering.
            FStorage = nullptr;
            DoUpdate();
        });
    }
    DoUpdate();
}

void TKWCustomHTMLLabel::SetStorageItemIndex(int Value)
{
    if (Value == FIndex)
        return;
    // Raised before FIndex changes, so a handler that reads the index still sees the old one.
    StorageItemChanged(FIndex, Value);
    FIndex = Value;
    // Without a storage the index does not affect the text.
    if (FStorage)
        DoUpdate();
}

void TKWCustomHTMLLabel::StorageItemChanged(int OldIndex, int NewIndex)
{
    if (OnStorageItemChanged)
        OnStorageItemChanged(this, OldIndex, NewIndex);
}

void TKWCustomHTMLLabel::SetImageList(TKWImageList *Value)
{
    if (Value == FImageList)
        return;
    QObject::disconnect(FImageListConnection);
    if (FImageList)
        FImageList->disconnect(this);
    FImageList = Value;
    FRender->SetImageList(Value);
    if (Value) {
        FImageListConnection = connect(Value, &TKWImageList::Changed, this, [this] { DoUpdate(); });
        connect(Value, &QObject::destroyed, this, [this] {
            // Both the label and the renderer hold this pointer, so both have to be cleared before
            // the new layout.
            FImageList = nullptr;
            FRender->SetImageList(nullptr);
            DoUpdate();
        });
    }
    DoUpdate();
}

QString TKWCustomHTMLLabel::GetHTMLText() const
{
    // Any index outside the storage falls back to the caption: with three items 0 to 2 are valid,
    // while -1 and 3 show FCaption.
    if (FStorage && FIndex >= 0 && FIndex < FStorage->Count())
        return FStorage->Items()->Items(FIndex)->Text();
    return FCaption;
}

void TKWCustomHTMLLabel::SetParameter(const QString &aName, const QString &aValue)
{
    FRender->SetParameter(aName, aValue);
}

void TKWCustomHTMLLabel::DoUpdate()
{
    if (FUpdatingLocked || width() == 0 || height() == 0)
        return;
    // Recorded before the next test, so a nested call from resizeEvent notes the new size even
    // though it stops at FUpdating.
    FCurrentWidth = width();
    FCurrentHeight = height();
    if (!parentWidget() || FUpdating || !FRender)
        return;
    FUpdating = true;
    struct Reset
    {
        // Clears the flag however the function ends, also through an exception; otherwise later
        // updates would be ignored.
        bool &flag;
        ~Reset() { flag = false; }
    } reset{FUpdating};
    TKWHTMLData *data = FRender->Data();
    if (data) {
        // The general settings go first and the label's own colours second, so the latter have the
        // last word. Both precede PrepareText, which works with them.
        data->AssignSettings(this);
        data->FDefaultBgColor = FTransparent ? clNone : FColor;
        data->FDefaultColor = FFontColor;
    }
    // With FAutoSize the full width is used, since AdjustBounds adds the padding afterwards.
    // Otherwise padding comes off first: 200 wide with 10 on either side leaves 180.
    const int wrap = width() - (FAutoSize ? 0 : FPadding.Left() + FPadding.Right());
    if (FIsHTML)
        FRender->PrepareText(GetHTMLText(), wrap, FWordWrap);
    if (!FAlreadyInSetBounds) {
        FAlreadyInSetBounds = true;
        AdjustBounds();
        FAlreadyInSetBounds = false;
    }
    update();
}

void TKWCustomHTMLLabel::AdjustBounds()
{
    // An empty label keeps its size instead of shrinking to its padding.
    if (HasNoText() || !FAutoSize)
        return;
    QSize size;
    if (FIsHTML) {
        const TKWHTMLData *data = FRender->Data();
        size = data ? data->TextSize() : QSize();
    } else {
        size = QFontMetrics(font()).size(Qt::TextSingleLine, GetHTMLText());
    }
    // Text of 120 by 16 with a padding of 4 on all sides makes the widget 128 by 24.
    resize(size.width() + FPadding.Left() + FPadding.Right(), size.height() + FPadding.Top() + FPadding.Bottom());
}

void TKWCustomHTMLLabel::OptionsChanged()
{
    // Changes made while DoUpdate is running do not start it again.
    if (FUpdating)
        return;
    DoUpdate();
    // A transparent label waits for the next paint event; an opaque one is painted at once.
    if (FTransparent)
        update();
    else
        repaint();
}

KWRect TKWCustomHTMLLabel::GetTextRect() const
{
    const int w = width(), h = height();
    QSize ts;
    if (FIsHTML) {
        if (const TKWHTMLData *data = FRender->Data())
            ts = data->TextSize();
    } else {
        ts = QFontMetrics(font()).size(Qt::TextSingleLine, GetHTMLText());
    }
    const int cx = ts.width(), cy = ts.height();
    KWRect r{0, 0, w, h};
    if (FTextLayout == tlCenter) {
        // With a height of 100 and text of 20 this gives 40 to 60. Text taller than the label
        // starts at 0, so its beginning stays visible.
        r.Top = qMax(h / 2 - cy / 2, 0);
        r.Bottom = r.Top + qMin(cy, h);
    } else if (FTextLayout == tlBottom) {
        r.Top = r.Bottom - cy - 1;
    }
    if (FAlignment == taRightJustify) {
        r.Right = w;
        r.Left = w - cx;
    } else if (FAlignment == taCenter) {
        // With a width of 200 and text of 50 this gives 75 to 125. Wider text gets a negative left
        // edge and is cut on both sides.
        r.Left = (w - cx) / 2;
        r.Right = r.Left + cx;
    }
    // With FAutoSize the padding is left out here, and the callers shift the result by the left
    // and top padding themselves.
    if (!FAutoSize) {
        r.Left += FPadding.Left();
        r.Top += FPadding.Top();
        r.Right -= FPadding.Right();
        r.Bottom -= FPadding.Bottom();
    }
    return r;
}

// Reports the present size, so a layout manager takes the size from the last AdjustBounds or
// resize as the wish.
QSize TKWCustomHTMLLabel::sizeHint() const { return size(); }

void TKWCustomHTMLLabel::PaintTo(QPainter &painter)
{
    if (!FTransparent)
        painter.fillRect(rect(), ToQColor(FColor));
    painter.setFont(font());
    KWRect r = GetTextRect();
    // TextPoint and LinkAt apply the same shift; changing it in one place alone would separate
    // links from their text.
    if (FAutoSize)
        r = r.Translated(FPadding.Left(), FPadding.Top());
    if (FDoubleBuffered)
        painter.setClipRect(r.ToQRect());
    const KWRect client{0, 0, width(), height()};
    if (FIsHTML) {
        if (isEnabled())
            FRender->DrawText(painter, FOffset, r, clNone, client);
        else
            FRender->DrawTextEx(painter, FOffset, r, true, clGrayText, clNone, clNone, clNone, 0, client);
        return;
    }
    int flags = FWordWrap ? Qt::TextWordWrap : Qt::TextSingleLine;
    flags |= FAlignment == taRightJustify ? Qt::AlignRight : (FAlignment == taCenter ? Qt::AlignHCenter : Qt::AlignLeft);
    painter.setPen(ToQColor(isEnabled() ? FFontColor : clGrayText));
    painter.drawText(r.ToQRect(), flags, GetHTMLText());
}

void TKWCustomHTMLLabel::paintEvent(QPaintEvent *)
{
    if (FUpdatingLocked || width() == 0 || height() == 0)
        return;
    QPainter painter(this);
    PaintTo(painter);
}

// Converts a widget position to one relative to the text: with the text at (75, 40), the point
// (100, 50) becomes (25, 10).
QPoint TKWCustomHTMLLabel::TextPoint(QPoint clientPoint) const
{
    const KWRect r = GetTextRect();
    QPoint p = clientPoint - QPoint(r.Left, r.Top);
    if (FAutoSize)
        p -= QPoint(FPadding.Left(), FPadding.Top());
    return p;
}

bool TKWCustomHTMLLabel::LinkAt(QPoint clientPoint, QString &href)
{
    // Cleared first, so plain text returns false with an empty href.
    href.clear();
    if (!FIsHTML)
        return false;
    KWRect r = GetTextRect();
    if (FAutoSize)
        r = r.Translated(FPadding.Left(), FPadding.Top());
    return FRender->IsCursorOverLink(TextPoint(clientPoint), FOffset, r, href);
}

void TKWCustomHTMLLabel::mouseMoveEvent(QMouseEvent *event)
{
    QString href;
    if (LinkAt(event->position().toPoint(), href))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void TKWCustomHTMLLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        FPressed = true;
    QWidget::mousePressEvent(event);
}

void TKWCustomHTMLLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Evaluated before FPressed is cleared. Qt also delivers releases outside the widget after a
    // press inside, hence the rect test.
    const bool click = FPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        FPressed = false;
    if (!click) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    QString href;
    // A link takes precedence, so OnClick is raised for the remaining area only.
    if (LinkAt(event->position().toPoint(), href))
        LinkClicked(href);
    else if (OnClick)
        OnClick(this);
}

void TKWCustomHTMLLabel::LinkClicked(const QString &HRef)
{
    if (FCheckLinks && FStorage && FIndex >= 0 && FIndex < FStorage->Count()) {
        // A name found in the storage switches to that item without raising OnLinkClick. An
        // unknown name shows the item at FNotFoundIndex and still raises the event.
        const int i = FStorage->GetNamedIndex(HRef);
        if (i >= 0) {
            SetStorageItemIndex(i);
            return;
        }
        SetStorageItemIndex(FNotFoundIndex);
    }
    if (OnLinkClick)
        OnLinkClick(this, HRef);
}

void TKWCustomHTMLLabel::enterEvent(QEnterEvent *event) { QWidget::enterEvent(event); }

void TKWCustomHTMLLabel::leaveEvent(QEvent *event)
{
    unsetCursor();
    QWidget::leaveEvent(event);
}

void TKWCustomHTMLLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Skips sizes that DoUpdate has already recorded, including the one set by AdjustBounds.
    if (width() != FCurrentWidth || height() != FCurrentHeight)
        DoUpdate();
}

void TKWCustomHTMLLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
        // A new font changes the text's measurements and needs a new layout; the enabled state and
        // the style below just need a repaint.
        OptionsChanged();
        break;
    case QEvent::EnabledChange:
    case QEvent::StyleChange:
        update();
        break;
    case QEvent::ParentChange:
        // DoUpdate does no layout without a parent, so text set earlier is laid out here.
        DoUpdate();
        break;
    default:
        break;
    }
}

void TKWCustomHTMLLabel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Catches up on anything skipped before the label was shown.
    DoUpdate();
}
