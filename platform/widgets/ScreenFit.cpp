#include "platform/widgets/ScreenFit.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QVariant>
#include <QWidget>

namespace {
const char kScrolled[] = "qmFormScrolled";

bool onlyButtons(const QWidget *w, bool *anyButton);

bool onlyButtons(const QLayout *layout, bool *anyButton)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() && !onlyButtons(item->widget(), anyButton))
            return false;
        if (item->layout() && !onlyButtons(item->layout(), anyButton))
            return false;
    }
    return true;
}

// A button, or a bar (a frame or a plain widget) holding nothing but buttons and labels.
bool onlyButtons(const QWidget *w, bool *anyButton)
{
    if (qobject_cast<const QAbstractButton *>(w)) {
        *anyButton = true;
        return true;
    }
    if (qobject_cast<const QLabel *>(w))
        return true;
    if (w->metaObject() != &QWidget::staticMetaObject && w->metaObject() != &QFrame::staticMetaObject)
        return false;
    return !w->layout() || onlyButtons(w->layout(), anyButton);
}

bool isButtonRow(QLayoutItem *item)
{
    bool anyButton = false;
    const bool only = item->widget() ? onlyButtons(item->widget(), &anyButton)
                    : item->layout() ? onlyButtons(item->layout(), &anyButton) : false;
    return only && anyButton;
}

void addItemTo(QBoxLayout *layout, QLayoutItem *item)
{
    if (QLayout *row = item->layout()) {
        layout->addLayout(row);
    } else if (QWidget *w = item->widget()) {
        delete item;
        layout->addWidget(w);
    } else {
        layout->addItem(item);
    }
}

// Moves the dialog's form into a scroll area; button rows at the top or bottom of its box layout
// stay outside, in view.
bool scrollTheForm(QWidget *dialog)
{
    auto *old = qobject_cast<QBoxLayout *>(dialog->layout());
    if (!old || old->count() < 2)
        return false;
    const QMargins margins = old->contentsMargins();
    const int spacing = old->spacing();
    QLayoutItem *top = isButtonRow(old->itemAt(0)) ? old->takeAt(0) : nullptr;
    QLayoutItem *bottom = old->count() > 1 && isButtonRow(old->itemAt(old->count() - 1))
        ? old->takeAt(old->count() - 1) : nullptr;
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("formBody"));
    body->setLayout(old);   // takes the layout and its widgets off the dialog
    old->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("formScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab moves between the fields, never onto the scroll area; it scrolls to the focused one.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(body);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    if (top)
        addItemTo(layout, top);
    layout->addWidget(scroll, 1);
    if (bottom)
        addItemTo(layout, bottom);
    if (dialog->isVisible())
        scroll->show();
    dialog->setProperty(kScrolled, true);
    return true;
}
}

QRect FitRectInArea(QRect r, const QRect &area)
{
    r.setSize(r.size().boundedTo(area.size()));
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

QRect AvailableAreaFor(const QWidget *widget, const QWidget *anchor)
{
    const QScreen *screen = anchor ? anchor->screen() : nullptr;
    if (!screen && widget)
        screen = widget->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QSize FrameExtra(const QWidget *window)
{
    const QSize known = window->frameGeometry().size() - window->size();
    if (window->isVisible() && (known.width() > 0 || known.height() > 0))
        return known;
    return {8, 32};
}

QSize FitDialogToArea(QWidget *dialog, QSize wanted, const QRect &area)
{
    if (!area.isValid())
        return wanted;
    const QSize room = (area.size() - FrameExtra(dialog)).expandedTo(QSize(1, 1));
    if (wanted.width() <= room.width() && wanted.height() <= room.height())
        return wanted;
    if (!dialog->property(kScrolled).toBool() && !scrollTheForm(dialog))
        return wanted;
    if (QLayout *layout = dialog->layout())
        layout->activate();
    return wanted.boundedTo(room.expandedTo(dialog->minimumSizeHint()));
}

void FixDialogOnScreen(QWidget *dialog, QSize wanted, const QWidget *anchor)
{
    const QRect area = AvailableAreaFor(dialog, anchor);
    dialog->setFixedSize(FitDialogToArea(dialog, wanted, area));
    // A dialog not placed by the program is placed by Qt, which keeps it on the screen.
    if (!area.isValid() || (!dialog->isVisible() && !dialog->testAttribute(Qt::WA_Moved)))
        return;
    const QSize frame = FrameExtra(dialog);
    const QRect outer(dialog->pos(), dialog->size() + frame);
    const QRect fitted = FitRectInArea(outer, area);
    if (fitted.topLeft() != outer.topLeft())
        dialog->move(fitted.topLeft());
}
