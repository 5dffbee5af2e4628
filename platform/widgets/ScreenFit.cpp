#include "platform/widgets/ScreenFit.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QPointer>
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

QScrollArea *scrollAreaFor(QWidget *form)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("formScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab moves between the fields, never onto the scroll area; it scrolls to the focused one.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(form);
    return scroll;
}

// Moves a window's content into a scroll area, once. A main window scrolls its central widget
// (its menu bar and status bar stay); a dialog with a box layout keeps the button rows at the top
// or bottom of it outside, in view, when they are no wider than `room`; any other window scrolls
// all it holds.
bool scrollTheForm(QWidget *dialog, QSize room)
{
    if (auto *main = qobject_cast<QMainWindow *>(dialog)) {
        QWidget *central = main->centralWidget();
        if (!central)
            return false;
        main->takeCentralWidget();
        main->setCentralWidget(scrollAreaFor(central));
        central->show();
        dialog->setProperty(kScrolled, true);
        return true;
    }
    QLayout *old = dialog->layout();
    if (!old)
        return false;
    auto *box = qobject_cast<QBoxLayout *>(old);
    const QMargins margins = old->contentsMargins();
    const auto keep = [&](int i) {
        QLayoutItem *item = box->itemAt(i);
        return isButtonRow(item) && item->minimumSize().width() + margins.left() + margins.right() <= room.width();
    };
    const int spacing = old->spacing();
    QLayoutItem *top = box && box->count() > 1 && keep(0) ? box->takeAt(0) : nullptr;
    QLayoutItem *bottom = box && box->count() > 1 && keep(box->count() - 1) ? box->takeAt(box->count() - 1) : nullptr;
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("formBody"));
    body->setLayout(old);   // takes the layout and its widgets off the dialog
    if (top || bottom)
        old->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = scrollAreaFor(body);
    auto *layout = new QVBoxLayout(dialog);
    if (top || bottom) {
        layout->setContentsMargins(margins);
        layout->setSpacing(spacing);
    } else {
        layout->setContentsMargins(0, 0, 0, 0);
    }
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

// Where the client area sits in the frame. Until the window first shows, the window system takes
// its position for the client area's (the frame is not known yet): the frame is estimated around it.
QPoint clientOffset(const QWidget *window)
{
    const QSize extra = FrameExtra(window);
    const bool framed = window->isVisible() && window->frameGeometry().size() != window->size();
    return framed ? QPoint() : QPoint(extra.width() / 2, extra.height() - extra.width() / 2);
}

// Moves a window the program placed back inside `area` where its frame sticks out; one it did not
// place is placed by the window manager, inside the screen.
void moveInside(QWidget *window, const QRect &area)
{
    if (!window->isVisible() && !window->testAttribute(Qt::WA_Moved))
        return;
    const QPoint offset = clientOffset(window);
    const QRect outer(window->pos() - offset, window->size() + FrameExtra(window));
    const QRect fitted = FitRectInArea(outer, area);
    if (fitted.topLeft() != outer.topLeft())
        window->move(fitted.topLeft() + offset);
}

bool fits(QSize size, QSize room)
{
    return size.width() <= room.width() && size.height() <= room.height();
}

// What the window's content needs: its layout's minimum (a main window's includes its bars).
QSize contentMinimum(QWidget *window)
{
    if (QLayout *layout = window->layout()) {
        layout->activate();
        return layout->totalMinimumSize();
    }
    return window->minimumSizeHint();
}

// Fits every window of the program to its screen as it shows.
class WindowsOnScreen : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow() && FitsToScreen(w))
                FitWindowOnScreen(w, w->parentWidget());
        }
        return false;
    }
};
}

bool FitsToScreen(const QWidget *window)
{
    // Menus, tooltips and balloons (frameless) place themselves next to what they belong to.
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return false;
    switch (window->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
        return true;
    default:
        return false;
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
    if (!dialog->property(kScrolled).toBool() && !scrollTheForm(dialog, room))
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
    if (area.isValid())
        moveInside(dialog, area);
}

void FitWindowOnScreen(QWidget *window, const QWidget *anchor)
{
    if (window->minimumSize() == window->maximumSize()) {
        FixDialogOnScreen(window, window->size(), anchor);
        return;
    }
    const QRect area = AvailableAreaFor(window, anchor);
    if (!area.isValid())
        return;
    const QSize room = (area.size() - FrameExtra(window)).expandedTo(QSize(1, 1));
    if (!fits(contentMinimum(window), room) && !window->property(kScrolled).toBool())
        scrollTheForm(window, room);
    // A minimum larger than the screen would keep even a maximised window's edges off it.
    window->setMinimumSize(window->minimumSize().boundedTo(room));
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    if (!fits(window->size(), room))
        window->resize(window->size().boundedTo(room));
    moveInside(window, area);
}

void KeepWindowsOnScreen()
{
    static QPointer<WindowsOnScreen> filter;
    if (filter || !QCoreApplication::instance())
        return;
    filter = new WindowsOnScreen(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

void CentreInArea(QWidget *window, const QRect &area)
{
    QRect outer(QPoint(), window->size() + FrameExtra(window));
    outer.moveCenter(area.center());
    window->move(FitRectInArea(outer, area).topLeft() + clientOffset(window));
}
