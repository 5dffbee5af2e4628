#include "common/taskdialog/KW.HTML.Render.h"

#include "common/taskdialog/KW.HookComponent.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QUrl>

#include <stdexcept>

// ---------------------------------------------------------------------------------------------
// Options and image list

void TKWImageList::Add(const QImage &image)
{
    FImages.append(image);
    emit Changed();
}

// ---------------------------------------------------------------------------------------------
// Document settings and selection

void TKWHTMLData::AssignSettings(IKWHTMLControl *aControl)
{
    if (!aControl)
        return;
    const QFont f = aControl->GetFont();
    FDefaultStyle = (f.bold() ? fsBold : 0) | (f.italic() ? fsItalic : 0) | (f.underline() ? fsUnderline : 0)
                    | (f.strikeOut() ? fsStrikeOut : 0);
    FDefaultFont = f.family();
    FCharset = 0;
    FDefaultColor = aControl->GetFontColor();
    if (f.pixelSize() > 0)
        FDefaultHeight = -f.pixelSize();
    else
        FDefaultHeight = -RoundHalfEven(f.pointSizeF() * ScreenLogPixelsY() / 72.0);
    if (TKWHTMLOptions *o = aControl->GetHTMLOptions()) {
        FLineGap = o->LineGap();
        FLinkColor = o->LinkColor();
        FLinkStyle = o->LinkStyle();
    }
}

void TKWHTMLData::SetSelectedItem(TKWHTMLItem *Value)
{
    FSelectedItem = Value;
    if (auto *ci = dynamic_cast<TKWHTMLControlItem *>(Value); ci && ci->Control())
        ci->Control()->setFocus();
}

void TKWHTMLData::SetActiveItem(TKWHTMLItem *Value)
{
    if (Value == FActiveItem)
        return;
    FActiveItem = Value;
    if (FRender)
        FRender->Change();
}

// ---------------------------------------------------------------------------------------------
// Check boxes and radio buttons

void TKWHTMLControlPainter::PaintTo(QPainter &, const KWRect &) {}

void TKWHTMLCheckBoxPainter::PaintTo(QPainter &painter, const KWRect &ARect)
{
    const TKWHTMLInputItem *item = FInputItem;
    const bool radio = item->InputType() == itRadioButton;
    const bool hot = item->FOwner && item->FOwner->FActiveItem == item;
    const QRect r = ARect.ToQRect();
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QStyleOptionButton opt;
        opt.rect = r;
        opt.state = QStyle::State_Enabled | QStyle::State_Active | (item->Checked() ? QStyle::State_On : QStyle::State_Off);
        if (hot)
            opt.state |= QStyle::State_MouseOver;
        app->style()->drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, &opt, &painter);
    } else {
        painter.save();
        painter.setPen(QColor(hot ? 0x33 : 0x70, hot ? 0x99 : 0x70, hot ? 0xFF : 0x70));
        painter.setBrush(Qt::white);
        if (radio)
            painter.drawEllipse(r.adjusted(1, 1, -2, -2));
        else
            painter.drawRect(r.adjusted(1, 1, -2, -2));
        if (item->Checked()) {
            painter.setBrush(Qt::black);
            painter.setPen(Qt::NoPen);
            painter.drawRect(r.adjusted(5, 5, -5, -5));
        }
        painter.restore();
    }
    if (item->FOwner && item->FOwner->FSelectedItem == item) {
        painter.save();
        painter.setPen(QPen(Qt::black, 0, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(-1, -1, 0, 0));
        painter.restore();
    }
}

TKWHTMLInputItem::TKWHTMLInputItem(TKWHTMLData *Owner) : TKWHTMLItem(Owner) { FItemType = hitInput; }

TKWHTMLInputItem::~TKWHTMLInputItem() = default;

void TKWHTMLInputItem::SetInputType(TKWHTMLInputType Value)
{
    if (Value != FInputType || !FControlPainter) {
        FInputType = Value;
        FControlPainter = std::make_unique<TKWHTMLCheckBoxPainter>(this);
    }
    if (FInputType == itRadioButton && !FName.isEmpty() && FOwner)
        FTag = FOwner->RadioGroup(FName);
}

void TKWHTMLInputItem::SetChecked(bool Value)
{
    if (Value == FChecked)
        return;
    if (Value && FInputType == itRadioButton && FTag != 0 && FOwner) {
        for (TKWHTMLItem *other : std::as_const(FOwner->FControlsArray))
            if (auto *in = dynamic_cast<TKWHTMLInputItem *>(other); in && in != this && in->FTag == FTag)
                in->FChecked = false;
    }
    FChecked = Value;
    TKWHTMLRender *r = FOwner ? FOwner->FRender : nullptr;
    if (r && r->OnInputItemChecked)
        r->OnInputItemChecked(r, this);
    if (r)
        r->Change();
}

void TKWHTMLInputItem::Click()
{
    if (FInputType == itRadioButton && !FChecked)
        SetChecked(true);
    else
        SetChecked(!FChecked);
    if (FOwner && FOwner->FRender)
        FOwner->FRender->Change();
}

void TKWHTMLInputItem::KeyDown(int key)
{
    if (key != 32)
        return;
    if (FInputType == itCheckBox)
        SetChecked(!FChecked);
    else
        SetChecked(true);
}

namespace {

bool StrToBool(const QString &text)
{
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    int v;
    if (TryStrToInt(text, v))
        return v != 0;
    throw std::invalid_argument("not a Boolean text");
}

int StrToIntStrict(const QString &text)
{
    int v;
    if (!TryStrToInt(text, v))
        throw std::invalid_argument("not an integer");
    return v;
}

} // namespace

void TKWHTMLInputItem::ApplyInputAttributes(const QStringList &params)
{
    const QString checked = AttributeUnquoted(params, QStringLiteral("checked"));
    if (!checked.isEmpty())
        FChecked = StrToBool(checked);
    const QString value = AttributeUnquoted(params, QStringLiteral("value"));
    if (!value.isEmpty())
        FValue = value;
    try {
        const QString w = AttributeUnquoted(params, QStringLiteral("width"));
        if (!w.isEmpty())
            FWidth = quint16(StrToIntStrict(w));
        const QString h = AttributeUnquoted(params, QStringLiteral("height"));
        if (!h.isEmpty())
            FHeight = quint16(StrToIntStrict(h));
    } catch (const std::invalid_argument &) {
        // A size that is no number leaves the rest as it is.
    }
}

QString TKWHTMLInputItem::GetHTMLText() const
{
    const QChar q = QLatin1Char('"');
    QString s = FInputType == itRadioButton ? QStringLiteral("<input type=\"radio\" ") : QStringLiteral("<input type=\"checkbox\" ");
    if (!FName.isEmpty())
        s += QStringLiteral("name=") + q + FName + q + QLatin1Char(' ');
    if (FChecked)
        s += QStringLiteral("checked=\"True\" ");
    if (!FValue.isEmpty())
        s += QStringLiteral("value=") + q + FValue + q + QLatin1Char(' ');
    return s + QLatin1Char('>');
}

void TKWHTMLInputItem::Assign(const TKWHTMLItem &Source)
{
    TKWHTMLItem::Assign(Source);
    if (auto *in = dynamic_cast<const TKWHTMLInputItem *>(&Source)) {
        FName = in->FName;
        FChecked = in->FChecked;
        FInputType = in->FInputType;
        FValue = in->FValue;
    }
}

// ---------------------------------------------------------------------------------------------
// Embedded controls

namespace KWControlFactory {

namespace {

enum class Kind { String, Boolean, Integer, Color };

struct PropertyDef
{
    const char *name;
    Kind kind;
};

const char *const kClasses[] = {"TEdit", "TButton", "TCheckBox", "TRadioButton"};

QList<PropertyDef> PropertiesOf(QWidget *control)
{
    QList<PropertyDef> props = {{"Name", Kind::String},    {"Enabled", Kind::Boolean}, {"Hint", Kind::String},
                                {"Tag", Kind::Integer},    {"Color", Kind::Color},     {"Left", Kind::Integer},
                                {"Top", Kind::Integer},    {"Width", Kind::Integer},   {"Height", Kind::Integer}};
    if (qobject_cast<QLineEdit *>(control))
        props += {{"Text", Kind::String}, {"ReadOnly", Kind::Boolean}, {"MaxLength", Kind::Integer}};
    else if (qobject_cast<QPushButton *>(control))
        props += {{"Caption", Kind::String}, {"Default", Kind::Boolean}};
    else if (qobject_cast<QAbstractButton *>(control))
        props += {{"Caption", Kind::String}, {"Checked", Kind::Boolean}};
    return props;
}

const PropertyDef *FindProperty(const QList<PropertyDef> &props, const QString &name)
{
    for (const PropertyDef &p : props)
        if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

QString Canonical(const char *name) { return QLatin1String(name); }

} // namespace

QString CanonicalName(const QString &className)
{
    for (const char *c : kClasses)
        if (className.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return Canonical(c);
    return {};
}

bool IsRegistered(const QString &className) { return !CanonicalName(className).isEmpty(); }

QWidget *Create(const QString &className, QWidget *parent)
{
    const QString c = CanonicalName(className);
    QWidget *w = nullptr;
    if (c == QLatin1String("TEdit"))
        w = new QLineEdit(parent);
    else if (c == QLatin1String("TButton"))
        w = new QPushButton(parent);
    else if (c == QLatin1String("TCheckBox"))
        w = new QCheckBox(parent);
    else if (c == QLatin1String("TRadioButton"))
        w = new QRadioButton(parent);
    if (w)
        w->setProperty("KWClassName", c);
    return w;
}

QString ClassName(QWidget *control) { return control ? control->property("KWClassName").toString() : QString(); }

bool HasProperty(QWidget *control, const QString &name)
{
    return control && FindProperty(PropertiesOf(control), name) != nullptr;
}

bool SetProperty(QWidget *control, const QString &name, const QString &value)
{
    const QList<PropertyDef> props = PropertiesOf(control);
    const PropertyDef *p = FindProperty(props, name);
    if (!p)
        return false;
    const QString n = QLatin1String(p->name);
    int number = 0;
    bool flag = false;
    switch (p->kind) {
    case Kind::Integer: case Kind::Color: {
        if (value.startsWith(QLatin1String("cl"), Qt::CaseInsensitive)) {
            TColor c;
            if (!IdentToColor(value, c))
                return false;
            number = c;
        } else {
            QString v = value;
            if (v.startsWith(QLatin1Char('#')))
                v.remove(0, 1);
            bool ok = false;
            number = v.toInt(&ok, 10);
            if (!ok)
                return false;
        }
        break;
    }
    case Kind::Boolean:
        if (value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            flag = true;
        else if (value.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0)
            return false;
        break;
    case Kind::String:
        break;
    }
    if (n == QLatin1String("Name"))
        control->setObjectName(value);
    else if (n == QLatin1String("Enabled"))
        control->setEnabled(flag);
    else if (n == QLatin1String("Hint"))
        control->setToolTip(value);
    else if (n == QLatin1String("Tag"))
        control->setProperty("Tag", number);
    else if (n == QLatin1String("Left"))
        control->move(number, control->y());
    else if (n == QLatin1String("Top"))
        control->move(control->x(), number);
    else if (n == QLatin1String("Width"))
        control->resize(number, control->height());
    else if (n == QLatin1String("Height"))
        control->resize(control->width(), number);
    else if (n == QLatin1String("Color")) {
        control->setProperty("KWColor", number);
        QPalette pal = control->palette();
        const QPalette::ColorRole role = qobject_cast<QLineEdit *>(control) ? QPalette::Base : QPalette::Button;
        pal.setColor(role, ToQColor(number));
        control->setPalette(pal);
    } else if (auto *e = qobject_cast<QLineEdit *>(control)) {
        if (n == QLatin1String("Text"))
            e->setText(value);
        else if (n == QLatin1String("ReadOnly"))
            e->setReadOnly(flag);
        else if (n == QLatin1String("MaxLength"))
            e->setMaxLength(number);
    } else if (auto *b = qobject_cast<QAbstractButton *>(control)) {
        if (n == QLatin1String("Caption"))
            b->setText(value);
        else if (n == QLatin1String("Checked"))
            b->setChecked(flag);
        else if (n == QLatin1String("Default"))
            if (auto *pb = qobject_cast<QPushButton *>(control))
                pb->setDefault(flag);
    }
    return true;
}

QString PropertyText(QWidget *control, const QString &name)
{
    const QList<PropertyDef> props = PropertiesOf(control);
    const PropertyDef *p = FindProperty(props, name);
    if (!p)
        return {};
    const QString n = QLatin1String(p->name);
    auto boolText = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    if (n == QLatin1String("Name"))
        return control->objectName();
    if (n == QLatin1String("Enabled"))
        return boolText(control->isEnabled());
    if (n == QLatin1String("Hint"))
        return control->toolTip();
    if (n == QLatin1String("Tag"))
        return QString::number(control->property("Tag").toInt());
    if (n == QLatin1String("Left"))
        return QString::number(control->x());
    if (n == QLatin1String("Top"))
        return QString::number(control->y());
    if (n == QLatin1String("Width"))
        return QString::number(control->width());
    if (n == QLatin1String("Height"))
        return QString::number(control->height());
    if (n == QLatin1String("Color")) {
        const QVariant v = control->property("KWColor");
        const TColor c = v.isValid() ? TColor(v.toInt()) : clWindow;
        const QString ident = ColorToIdent(c);
        return ident.isEmpty() ? QString::number(c) : ident;
    }
    if (auto *e = qobject_cast<QLineEdit *>(control)) {
        if (n == QLatin1String("Text"))
            return e->text();
        if (n == QLatin1String("ReadOnly"))
            return boolText(e->isReadOnly());
        if (n == QLatin1String("MaxLength"))
            return QString::number(e->maxLength());
    }
    if (auto *b = qobject_cast<QAbstractButton *>(control)) {
        if (n == QLatin1String("Caption"))
            return b->text();
        if (n == QLatin1String("Checked"))
            return boolText(b->isChecked());
        if (n == QLatin1String("Default"))
            if (auto *pb = qobject_cast<QPushButton *>(control))
                return boolText(pb->isDefault());
    }
    return {};
}

} // namespace KWControlFactory

TKWHTMLControlItem::TKWHTMLControlItem(TKWHTMLData *Owner)
    : TKWHTMLItem(Owner), FControlHook(std::make_unique<TKWHookComponent>())
{
    FItemType = hitControl;
    FControlHook->OnBeforeProcess = [](TKWHookComponent *, QEvent *, bool &) {};
}

TKWHTMLControlItem::~TKWHTMLControlItem() { FreeControl(); }

void TKWHTMLControlItem::FreeControl()
{
    if (!FControl)
        return;
    FControlHook->SetActive(false);
    FControlHook->SetControl(nullptr);
    delete FControl.data();
    FControl = nullptr;
}

void TKWHTMLControlItem::ApplyControlAttributes(const QStringList &params)
{
    const QString cls = AttributeUnquoted(params, QStringLiteral("vclclass"));
    if (cls.isEmpty())
        return;
    if (cls != FControlClass) {
        FreeControl();
        FControlClass = cls;
        TKWHTMLRender *r = FOwner ? FOwner->FRender : nullptr;
        QWidget *host = r ? r->Control() : nullptr;
        if (host && KWControlFactory::IsRegistered(cls)) {
            FControl = KWControlFactory::Create(cls, host);
            FControl->setVisible(false);
            FWidth = quint16(FControl->width());
            FHeight = quint16(FControl->height());
            FControlHook->SetControl(FControl);
        }
    }
    FControlPropList = params;
    try {
        int w = 0, h = 0;
        const QString ws = AttributeUnquoted(params, QStringLiteral("width"));
        const QString hs = AttributeUnquoted(params, QStringLiteral("height"));
        if (!ws.isEmpty())
            w = quint16(StrToIntStrict(ws));
        if (!hs.isEmpty())
            h = quint16(StrToIntStrict(hs));
        if (!ws.isEmpty())
            FWidth = quint16(w);
        if (!hs.isEmpty())
            FHeight = quint16(h);
        if (FControl) {
            if (w == 0 || w > 32767)
                w = 50;
            if (h == 0 || h > 32767)
                h = qAbs(FOwner ? FOwner->FDefaultHeight : -11) + 2;
            FWidth = quint16(w);
            FHeight = quint16(h);
            FControl->setGeometry(0, 0, w, h);
        }
    } catch (const std::invalid_argument &) {
        // Size left as it was.
    }
    if (!FControl)
        return;
    for (const QString &line : params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? line : line.left(eq);
        if (name == QLatin1String("control") || name == QLatin1String("width") || name == QLatin1String("height")
            || name == QLatin1String("vclclass"))
            continue;
        if (KWControlFactory::HasProperty(FControl, name))
            KWControlFactory::SetProperty(FControl, name, UnquoteValue(line.mid(eq + 1)));
    }
    FControl->setFocusPolicy(Qt::ClickFocus);
    if (FOwner && FOwner->FRender)
        FOwner->FRender->DoControlCreated(FControl);
}

QString TKWHTMLControlItem::GetHTMLText() const
{
    if (!FControl)
        return {};
    const QChar q = QLatin1Char('"');
    QString s = QStringLiteral("<control vclclass=") + q + KWControlFactory::ClassName(FControl) + q + QLatin1Char(' ');
    for (const QString &line : FControlPropList) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? line : line.left(eq);
        if (KWControlFactory::HasProperty(FControl, name))
            s += name + QLatin1Char('=') + q + KWControlFactory::PropertyText(FControl, name) + q + QLatin1Char(' ');
    }
    return s + QLatin1Char('>');
}

// ---------------------------------------------------------------------------------------------
// Renderer

TKWHTMLRender::TKWHTMLRender(QObject *parent)
    : QObject(parent), FHook(std::make_unique<TKWHookComponent>()), FIntData(std::make_unique<TKWHTMLData>(this))
{
    FHook->OnBeforeProcess = [this](TKWHookComponent *, QEvent *e, bool &handled) { HookBeforeProcess(e, handled); };
    FData = FIntData.get();
    FMeasurer = &FQtMeasurer;
}

TKWHTMLRender::~TKWHTMLRender()
{
    FDestroying = true;
    FHook->SetActive(false);
    FHook->SetControl(nullptr);
    FHook.reset();
    FIntData.reset();
}

TKWHTMLRender *TKWHTMLRender::getInstance()
{
    static TKWHTMLRender *instance = nullptr;
    if (!instance) {
        instance = new TKWHTMLRender();
        qAddPostRoutine([] {
            delete instance;
            instance = nullptr;
        });
    }
    return instance;
}

TKWHTMLData *TKWHTMLRender::CreateData() { return new TKWHTMLData(this); }

void TKWHTMLRender::DestroyData(TKWHTMLData *aData)
{
    if (!aData || aData == FIntData.get())
        return;
    if (FData == aData)
        FData = nullptr;
    delete aData;
}

void TKWHTMLRender::SetData(TKWHTMLData *NewData)
{
    FData = NewData ? NewData : FIntData.get();
    FData->FRender = this;
}

void TKWHTMLRender::SetControl(QWidget *Value)
{
    FHook->SetActive(false);
    FHook->SetControl(Value);
    if (Value)
        FHook->SetActive(true);
}

QWidget *TKWHTMLRender::Control() const { return qobject_cast<QWidget *>(FHook ? FHook->Control() : nullptr); }

IKWHTMLControl *TKWHTMLRender::Host() const { return dynamic_cast<IKWHTMLControl *>(Control()); }

void TKWHTMLRender::SetMeasurer(IKWTextMeasurer *measurer) { FMeasurer = measurer ? measurer : &FQtMeasurer; }

void TKWHTMLRender::SetParameter(const QString &aName, const QString &aValue)
{
    if (aName == QLatin1String("EditorPreview") && aValue == QLatin1String("1"))
        FEditorPreview = true;
}

void TKWHTMLRender::Change()
{
    if (OnChange)
        OnChange(this);
}

void TKWHTMLRender::HookBeforeProcess(QEvent *Message, bool &)
{
    if (!FData)
        return;
    switch (Message->type()) {
    case QEvent::KeyPress: {
        auto *ke = static_cast<QKeyEvent *>(Message);
        int key = ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab ? 9
                  : ke->key() == Qt::Key_Space                             ? 32
                                                                           : ke->key();
        KeyDownTransfer(key, ke->modifiers());
        break;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(Message);
        const QPoint p = me->position().toPoint();
        MouseMoveTransfer(me->modifiers(), p.x(), p.y(), FData->FRect);
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(Message);
        if (me->button() == Qt::LeftButton) {
            const QPoint p = me->position().toPoint();
            ClickTransfer(p.x(), p.y(), FData->FRect);
        }
        break;
    }
    default:
        break;
    }
}

void TKWHTMLRender::PrepareText(const QString &Text, int MaxWidth, bool AutoWrap)
{
    if (FData)
        PrepareToData(Text, MaxWidth, AutoWrap, FData);
}

void TKWHTMLRender::PrepareToData(const QString &Text, int MaxWidth, bool AutoWrap, TKWHTMLData *&CurData)
{
    if (!CurData)
        return;
    TKWHTMLData *previous = FData;
    FData = CurData;
    CurData->FRender = this;
    ParseHTMLText(this, CurData, Text, MaxWidth, AutoWrap);
    FData = previous;
}

void TKWHTMLRender::DrawText(QPainter &Canvas, QPoint SrcPoint, KWRect R, TColor AdjustFromColor, KWRect ClipRect)
{
    DrawTextEx(Canvas, SrcPoint, R, false, 0, 0, 0, 0, AdjustFromColor, ClipRect);
}

void TKWHTMLRender::DrawTextEx(QPainter &ACanvas, QPoint ASrcPoint, KWRect AR, bool UseOverColors, TColor AColor,
                               TColor ABkColor, TColor ASelColor, TColor ASelBkColor, TColor AAdjustFromColor,
                               KWRect ClipRect)
{
    const TKWPaintColors colors{UseOverColors, AColor, ABkColor, ASelColor, ASelBkColor, AAdjustFromColor};
    PaintData(this, FData, ACanvas, ASrcPoint, AR, colors, ClipRect, FDoubleBuffered);
}

void TKWHTMLRender::MouseMoveTransfer(Qt::KeyboardModifiers, int X, int Y, KWRect R)
{
    if (!FData)
        return;
    TKWHTMLItem *item = ItemAt(FData, QPoint(X, Y), QPoint(0, 0), R);
    FData->SetActiveItem(dynamic_cast<TKWHTMLInputItem *>(item));
}

void TKWHTMLRender::ClickTransfer(int X, int Y, KWRect R)
{
    if (!FData)
        return;
    TKWHTMLItem *item = ItemAt(FData, QPoint(X, Y), QPoint(0, 0), R);
    FData->FSelectedItem = nullptr;
    if (!item)
        return;
    if (auto *input = dynamic_cast<TKWHTMLInputItem *>(item)) {
        FData->FSelectedItem = input;
        input->Click();
    } else if (item->IsLink() && FLinkSelect) {
        FData->FSelectedItem = item;
    }
    Change();
}

void TKWHTMLRender::KeyDownTransfer(int &Key, Qt::KeyboardModifiers Shift)
{
    if (!FData)
        return;
    const Qt::KeyboardModifiers mods = Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (Key == 9) {
        if (mods == Qt::NoModifier)
            SelectNextSuitableItem();
        else if (mods == Qt::ShiftModifier)
            SelectPrevSuitableItem();
        Change();
        return;
    }
    if (auto *input = dynamic_cast<TKWHTMLInputItem *>(FData->FSelectedItem))
        input->KeyDown(Key);
}

void TKWHTMLRender::SelectNextSuitableItem()
{
    if (!FData || FData->FControlsArray.isEmpty())
        return;
    const auto &c = FData->FControlsArray;
    const qsizetype i = c.indexOf(FData->FSelectedItem);
    FData->SetSelectedItem(c.at(i < 0 ? 0 : (i + 1) % c.size()));
}

void TKWHTMLRender::SelectPrevSuitableItem()
{
    if (!FData || FData->FControlsArray.isEmpty())
        return;
    const auto &c = FData->FControlsArray;
    const qsizetype i = c.indexOf(FData->FSelectedItem);
    FData->SetSelectedItem(c.at(i < 0 ? c.size() - 1 : (i - 1 + c.size()) % c.size()));
}

void TKWHTMLRender::SelectNextLink()
{
    if (!FData)
        return;
    const auto &a = FData->FArray;
    const qsizetype from = FData->FSelectedItem ? a.indexOf(FData->FSelectedItem) + 1 : 0;
    for (qsizetype i = from; i < a.size(); ++i)
        if (a.at(i)->IsLink()) {
            FData->FSelectedItem = a.at(i);
            return;
        }
}

void TKWHTMLRender::SelectPrevLink()
{
    if (!FData)
        return;
    const auto &a = FData->FArray;
    qsizetype from = FData->FSelectedItem ? a.indexOf(FData->FSelectedItem) - 1 : a.size() - 1;
    for (qsizetype i = from; i >= 0; --i)
        if (a.at(i)->IsLink()) {
            FData->FSelectedItem = a.at(i);
            return;
        }
}

void TKWHTMLRender::SelectLinkAt(QPoint Point, QPoint SrcPoint, KWRect R)
{
    if (FData)
        FData->FSelectedItem = ItemAt(FData, Point, SrcPoint, R);
}

bool TKWHTMLRender::IsCursorOverLink(QPoint Point, QPoint SrcPoint, KWRect R, QString &href)
{
    href.clear();
    TKWHTMLItem *item = ItemAt(FData, Point, SrcPoint, R);
    if (!item || !item->IsLink())
        return false;
    href = item->FLinkRef;
    return true;
}

TKWHTMLInputItem *TKWHTMLRender::FindInputItemByName(const QString &AName, const TKWHTMLItem *FindFrom)
{
    if (!FData)
        return nullptr;
    const auto &c = FData->FControlsArray;
    qsizetype i = FindFrom ? c.indexOf(const_cast<TKWHTMLItem *>(FindFrom)) + 1 : 0;
    for (; i < c.size(); ++i)
        if (auto *in = dynamic_cast<TKWHTMLInputItem *>(c.at(i)); in && in->FName == AName)
            return in;
    return nullptr;
}

QString TKWHTMLRender::AsText() const
{
    QString s;
    if (!FData)
        return s;
    const auto &a = FData->FArray;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const TKWHTMLItem *item = a.at(i);
        switch (item->FItemType) {
        case hitChar: case hitVar:
            s += item->FText;
            break;
        case hitBreak:
            s += QStringLiteral("\r\n");
            break;
        case hitPara:
            if (i > 0)
                s += QStringLiteral("\r\n\r\n");
            break;
        case hitLI:
            s += QStringLiteral("- ");
            break;
        default:
            break;
        }
    }
    return s;
}

void TKWHTMLRender::HandleImage(const QString &aSrc, QImage &Img)
{
    const QString lower = aSrc.toLower();
    if (lower.startsWith(QLatin1String("index:"))) {
        const int index = StrToIntDef(aSrc.mid(6), -1);
        if (FImageList && index >= 0 && index < FImageList->Count())
            Img = FImageList->Image(index);
    } else if (lower.startsWith(QLatin1String("file:"))) {
        QImage loaded;
        if (loaded.load(aSrc.mid(5)))
            Img = loaded;
    } else if (lower.startsWith(QLatin1String("res:"))) {
        QImage loaded;
        if (loaded.load(QStringLiteral(":/") + aSrc.mid(4)))
            Img = loaded;
    } else {
        DoImageNeeded(aSrc, Img);
    }
}

void TKWHTMLRender::DoImageNeeded(const QString &Src, QImage &Picture)
{
    const QImage bitmap = DoBitmapNeeded(Src);
    if (!bitmap.isNull()) {
        Picture = bitmap;
        return;
    }
    if (!OnImageNeededEx)
        return;
    try {
        OnImageNeededEx(this, Src, Picture);
    } catch (...) {
        Picture = QImage();
    }
}

QImage TKWHTMLRender::DoBitmapNeeded(const QString &Src)
{
    QImage bitmap;
    if (!OnBitmapNeeded)
        return bitmap;
    try {
        OnBitmapNeeded(this, Src, bitmap);
    } catch (...) {
        return QImage();
    }
    return bitmap;
}

void TKWHTMLRender::DoTagFound(QString &Tag, std::unique_ptr<TKWHTMLItem> &Item, std::unique_ptr<QStringList> &Params,
                               bool aClosing, bool aSupported)
{
    if (OnTagFound)
        OnTagFound(this, Tag, Item, Params, aClosing, aSupported);
}

void TKWHTMLRender::DoVariableNeeded(const QString &name, QString &value)
{
    if (OnVariableNeeded)
        OnVariableNeeded(this, name, value);
}

void TKWHTMLRender::DoControlCreated(QWidget *control)
{
    if (OnControlCreated)
        OnControlCreated(this, control);
}

QString TKWHTMLRender::NormalizeURL(const QString &aURL)
{
    QString url = aURL;
    if (!url.contains(QLatin1Char(':'))) {
        if (url.startsWith(QLatin1String("www"), Qt::CaseInsensitive))
            url.prepend(QLatin1String("http://"));
        else if (url.startsWith(QLatin1String("ftp"), Qt::CaseInsensitive))
            url.prepend(QLatin1String("ftp://"));
        else if (url.indexOf(QLatin1Char('@')) > 0)
            url.prepend(QLatin1String("mailto:"));
    }
    const QString scheme = QUrl(url).scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto"))
        return {};
    return url;
}

bool TKWHTMLRender::RunURL(const QString &aURL)
{
    const QString url = NormalizeURL(aURL);
    if (url.isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl(url));
}
