#include "platform/widgets/Ribbon.h"
#include "platform/widgets/PlainText.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
constexpr int kTouchExtra = 8;
const char *const kKeyTipProperty = "qmKeyTip";

// The tooltip names the item's shortcut, so users learn the keys.
void updateToolTip(QToolButton *button, QAction *action)
{
    QString tip = action->statusTip().isEmpty() ? action->text().remove(QLatin1Char('&'))
                                                : action->statusTip();
    if (!action->shortcut().isEmpty())
        tip += QStringLiteral(" (%1)").arg(action->shortcut().toString(QKeySequence::NativeText));
    button->setToolTip(tip);
}
}

void setKeyTip(QAction *action, const QString &tip)
{
    action->setProperty(kKeyTipProperty, tip);
}

QString keyTip(const QAction *action)
{
    return action->property(kKeyTipProperty).toString();
}

// ---------------------------------------------------------------------------------------------

RibbonGroup::RibbonGroup(const QString &caption, QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 2, 4, 2);
    outer->setSpacing(2);
    m_row = new QHBoxLayout;
    m_row->setSpacing(2);
    outer->addLayout(m_row, 1);
    m_caption = new QLabel(caption, this);
    m_caption->setAlignment(Qt::AlignCenter);
    QPalette pal = m_caption->palette();
    pal.setColor(QPalette::WindowText, QColor(0x50, 0x50, 0x50));
    m_caption->setPalette(pal);
    outer->addWidget(m_caption);
}

QString RibbonGroup::caption() const
{
    return m_caption->text();
}

QToolButton *RibbonGroup::makeButton(QAction *action, bool large)
{
    auto *button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setObjectName(action->objectName());
    button->setAutoRaise(true);
    button->setProperty("qmLarge", large);
    button->setToolButtonStyle(large ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(large ? kLargeIcon : kSmallIcon, large ? kLargeIcon : kSmallIcon));
    if (large) {
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        button->setMinimumWidth(48);
    } else {
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    updateToolTip(button, action);
    connect(action, &QAction::changed, button, [button, action] { updateToolTip(button, action); });
    m_buttons.append(button);
    return button;
}

QToolButton *RibbonGroup::addLargeButton(QAction *action)
{
    m_smallColumn = nullptr;
    QToolButton *button = makeButton(action, true);
    m_row->addWidget(button);
    return button;
}

QToolButton *RibbonGroup::addSmallButton(QAction *action)
{
    QToolButton *button = makeButton(action, false);
    placeSmall(button);
    return button;
}

void RibbonGroup::placeSmall(QToolButton *button)
{
    if (!m_smallColumn || m_smallCount == 3) {
        m_smallColumn = new QVBoxLayout;
        m_smallColumn->setSpacing(0);
        m_smallColumn->addStretch(1);
        m_row->addLayout(m_smallColumn);
        m_smallCount = 0;
    }
    m_smallColumn->insertWidget(m_smallColumn->count() - 1, button);
    ++m_smallCount;
}

QToolButton *RibbonGroup::addMenuButton(QAction *action, QMenu *menu)
{
    QToolButton *button = addLargeButton(action);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

void RibbonGroup::addSection()
{
    m_smallColumn = nullptr;
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    m_row->addWidget(line);
}

void RibbonGroup::setTouchMode(bool on)
{
    for (QToolButton *b : std::as_const(m_buttons)) {
        const int base = b->property("qmLarge").toBool() ? kLargeIcon : kSmallIcon;
        const int size = base + (on ? kTouchExtra : 0);
        b->setIconSize(QSize(size, size));
    }
}

// ---------------------------------------------------------------------------------------------

RibbonTab::RibbonTab(QWidget *parent)
    : QWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
}

RibbonGroup *RibbonTab::addGroup(const QString &caption)
{
    auto *group = new RibbonGroup(caption, this);
    if (!m_groups.isEmpty()) {
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        m_layout->insertWidget(m_layout->count() - 1, line);
    }
    m_layout->insertWidget(m_layout->count() - 1, group);
    m_groups.append(group);
    return group;
}

// ---------------------------------------------------------------------------------------------

RibbonRecentPane::RibbonRecentPane(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("barmenuExtraPane"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto *title = new QLabel(tr("Recent Documents"), this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    m_list = new QListWidget(this);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMinimumWidth(300);
    m_list->setTextElideMode(Qt::ElideMiddle);
    layout->addWidget(m_list, 1);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        clickItem(m_list->row(item));
    });
}

void RibbonRecentPane::setItems(const QStringList &paths)
{
    m_list->clear();
    for (const QString &p : paths) {
        auto *item = new QListWidgetItem(p, m_list);
        item->setToolTip(PlainToolTip(p));
    }
}

QStringList RibbonRecentPane::items() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->text();
    return out;
}

void RibbonRecentPane::clickItem(int index)
{
    if (index < 0 || index >= m_list->count())
        return;
    const QString path = m_list->item(index)->text();
    if (QWidget *menu = window(); menu && menu->isVisible() && menu->windowFlags() & Qt::Popup)
        menu->hide();
    emit itemClicked(index, path);
}

// ---------------------------------------------------------------------------------------------

RibbonAppMenu::RibbonAppMenu(QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("barmenu"));
    setFrameShape(QFrame::StyledPanel);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    auto *columns = new QHBoxLayout;
    outer->addLayout(columns, 1);
    m_items = new QVBoxLayout;
    m_items->setSpacing(0);
    m_items->addStretch(1);
    columns->addLayout(m_items);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    columns->addWidget(line);
    m_recent = new RibbonRecentPane(this);
    columns->addWidget(m_recent, 1);
    m_footer = new QHBoxLayout;
    m_footer->addStretch(1);
    outer->addLayout(m_footer);
}

QToolButton *RibbonAppMenu::addItem(QAction *action)
{
    auto *button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setObjectName(action->objectName());
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(kLargeIcon, kLargeIcon));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumWidth(140);
    connect(button, &QToolButton::triggered, this, &QWidget::hide);
    m_items->insertWidget(m_items->count() - 1, button);
    return button;
}

void RibbonAppMenu::addSeparator()
{
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    m_items->insertWidget(m_items->count() - 1, line);
}

QToolButton *RibbonAppMenu::setFooterAction(QAction *action)
{
    auto *button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setObjectName(action->objectName());
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(button, &QToolButton::triggered, this, &QWidget::hide);
    m_footer->addWidget(button);
    return button;
}

void RibbonAppMenu::popupBelow(QWidget *anchor)
{
    adjustSize();
    QPoint pos = anchor->mapToGlobal(QPoint(0, anchor->height()));
    if (QScreen *screen = anchor->screen()) {
        const QRect avail = screen->availableGeometry();
        pos.setX(qBound(avail.left(), pos.x(), qMax(avail.left(), avail.right() - width())));
        pos.setY(qBound(avail.top(), pos.y(), qMax(avail.top(), avail.bottom() - height())));
    }
    move(pos);
    show();
}

bool RibbonAppMenu::event(QEvent *e)
{
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
        hide();
        return true;
    }
    return QFrame::event(e);
}

// ---------------------------------------------------------------------------------------------

Ribbon::Ribbon(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ribbon"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 4, 0);
    top->setSpacing(4);
    m_appButton = new QToolButton(this);
    m_appButton->setObjectName(QStringLiteral("ribbonAppButton"));
    m_appButton->setAutoRaise(false);
    m_appButton->setStyleSheet(QStringLiteral(
        "QToolButton { background: #2b579a; color: white; border: none; padding: 4px 14px; }"
        "QToolButton:hover { background: #3c6cb4; }"));
    top->addWidget(m_appButton);
    m_tabBar = new QTabBar(this);
    m_tabBar->setObjectName(QStringLiteral("ribbonTabs"));
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    top->addWidget(m_tabBar);
    top->addStretch(1);
    m_helpButton = new QToolButton(this);
    m_helpButton->setObjectName(QStringLiteral("ribbonHelpButton"));
    m_helpButton->setText(QStringLiteral("?"));
    m_helpButton->setAutoRaise(true);
    top->addWidget(m_helpButton);
    outer->addLayout(top);

    m_pages = new QStackedWidget(this);
    m_pages->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(m_pages);

    m_appMenu = new RibbonAppMenu(this);

    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int i) {
        m_pages->setCurrentIndex(i);
        emit currentChanged(i);
    });
    connect(m_appButton, &QToolButton::clicked, this, [this] { m_appMenu->popupBelow(m_appButton); });
    connect(m_helpButton, &QToolButton::clicked, this, &Ribbon::helpClicked);
    // A double click on a tab does not fold the ribbon: the tab bar only switches pages.
}

RibbonTab *Ribbon::addTab(const QString &objectName, const QString &caption, const QString &tip)
{
    auto *tab = new RibbonTab(m_pages);
    tab->setObjectName(objectName);
    tab->setProperty(kKeyTipProperty, tip);
    m_pages->addWidget(tab);
    m_tabBar->addTab(caption);
    return tab;
}

int Ribbon::count() const
{
    return m_tabBar->count();
}

int Ribbon::currentIndex() const
{
    return m_tabBar->currentIndex();
}

void Ribbon::setCurrentIndex(int index)
{
    m_tabBar->setCurrentIndex(index);
}

RibbonTab *Ribbon::tab(int index) const
{
    return qobject_cast<RibbonTab *>(m_pages->widget(index));
}

QString Ribbon::tabCaption(int index) const
{
    return m_tabBar->tabText(index);
}

void Ribbon::setApplicationButtonText(const QString &text)
{
    m_appButton->setText(text);
}

void Ribbon::setDocumentName(const QString &name)
{
    if (name == m_documentName)
        return;
    m_documentName = name;
    emit documentNameChanged(name);
}

void Ribbon::setTouchMode(bool on)
{
    m_touch = on;
    for (int i = 0; i < m_pages->count(); ++i)
        if (auto *t = tab(i))
            for (RibbonGroup *g : t->groups())
                g->setTouchMode(on);
}
