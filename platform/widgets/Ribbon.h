#pragma once
#include <QFrame>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

class QAction;
class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QMenu;
class QActionEvent;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

// Items of the ribbon are QActions: the window keeps one action per command (enabled state, hint,
// shortcut), and every button the ribbon makes for it carries the action's objectName, so the
// command is found and pressed by name.

// Captions carry their accelerator as "&" before a letter; "&&" stands for one "&".
// The letter after the accelerator's "&" (upper case), or a null QChar when the caption has none.
QChar MnemonicLetter(const QString &caption);
// The caption as drawn while accelerators are hidden: the accelerator's "&" dropped, "&&" kept
// (the painter draws it as one "&").
QString HideMnemonic(const QString &caption);
// The key tips of the application menu's items: each caption's accelerator letter; letters that
// several items share get their ordinal among them ("A1", "A2"), so every item can be reached.
QStringList MenuKeyTips(const QStringList &captions);

// A button of the ribbon or its application menu: the action's caption, its accelerator underlined
// while Alt is held or key tips are shown, never a literal "&".
class RibbonButton : public QToolButton
{
    Q_OBJECT
public:
    explicit RibbonButton(QAction *action, QWidget *parent = nullptr);
    void setAcceleratorsShown(bool on);
    bool acceleratorsShown() const { return m_accelerators; }
    // The text handed to the style: with its "&" markup while accelerators are shown.
    QString paintedText() const;

protected:
    void actionEvent(QActionEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void syncText();
    bool m_accelerators = false;
    // The icon as painted, made again only when the icon, its size or the look changes.
    struct PaintedIcon
    {
        qint64 key = 0;
        QSize size;
        qreal ratio = 0;
        QIcon icon;
    };
    PaintedIcon m_painted;
};

// One group of a ribbon tab: large buttons side by side, small buttons stacked three high, and a
// caption below.
class RibbonGroup : public QFrame
{
    Q_OBJECT
public:
    RibbonGroup(const QString &caption, QWidget *parent = nullptr);

    QToolButton *addLargeButton(QAction *action);
    QToolButton *addSmallButton(QAction *action);
    // A large button that drops down a menu of further commands.
    QToolButton *addMenuButton(QAction *action, QMenu *menu);
    // Starts a new section of the group, drawn with a separator line.
    void addSection();

    QString caption() const;
    void setTouchMode(bool on);

protected:
    void changeEvent(QEvent *event) override;

private:
    QToolButton *makeButton(QAction *action, bool large);
    void muteCaption();
    void placeSmall(QToolButton *button);

    QHBoxLayout *m_row;
    QLabel *m_caption;
    QVBoxLayout *m_smallColumn = nullptr;
    int m_smallCount = 0;
    QList<QToolButton *> m_buttons;
};

// The group captions' colour: the window's text a third of the way to its background, quieter
// than the buttons' texts and readable on a light or a dark window alike.
QColor RibbonCaptionColor(const QPalette &palette);

// One page of the ribbon.
class RibbonTab : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonTab(QWidget *parent = nullptr);
    RibbonGroup *addGroup(const QString &caption);
    QList<RibbonGroup *> groups() const { return m_groups; }

private:
    QHBoxLayout *m_layout;
    QList<RibbonGroup *> m_groups;
};

// The recent-files pane of the application menu: one full path per item, no pinning.
// A recent document's entry: the file name, then the full path on a second line (bytes of a name
// that are not text shown as U+FFFD).
QString RecentItemText(const QString &path);

class RibbonRecentPane : public QFrame
{
    Q_OBJECT
public:
    explicit RibbonRecentPane(QWidget *parent = nullptr);
    void setItems(const QStringList &paths);
    QStringList items() const;
    // Presses the item at index as a click of the user would.
    void clickItem(int index);

signals:
    void itemClicked(int index, const QString &path);

private:
    QListWidget *m_list;
};

// The application menu: large items in a column on the left, the recent-files pane on the right and
// one button at the foot.
class RibbonAppMenu : public QFrame
{
    Q_OBJECT
public:
    explicit RibbonAppMenu(QWidget *parent = nullptr);

    QToolButton *addItem(QAction *action);
    void addSeparator();
    QToolButton *setFooterAction(QAction *action);
    RibbonRecentPane *recentPane() const { return m_recent; }
    // The items and the foot button in order; keyTips() gives their tips in the same order.
    QList<QToolButton *> keyTipButtons() const { return m_buttons; }
    QStringList keyTips() const;

    void popupBelow(QWidget *anchor);

protected:
    bool event(QEvent *e) override;

private:
    QVBoxLayout *m_items;
    QHBoxLayout *m_footer;
    RibbonRecentPane *m_recent;
    QList<QToolButton *> m_buttons;
};

// The key tip that `typed` chooses among `tips` (letters compared without case): its index when
// one tip is typed in full, -1 otherwise. `open` tells whether some tip still starts with `typed`.
int MatchKeyTip(const QStringList &tips, const QString &typed, bool *open = nullptr);

class RibbonKeyTips;

// A ribbon of our own: an application button, tabs with groups of buttons, and a help button at the
// right end.
class Ribbon : public QWidget
{
    Q_OBJECT
public:
    explicit Ribbon(QWidget *parent = nullptr);
    ~Ribbon() override;

    RibbonTab *addTab(const QString &objectName, const QString &caption, const QString &keyTip);
    int count() const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    RibbonTab *tab(int index) const;
    QString tabCaption(int index) const;

    void setApplicationButtonText(const QString &text);
    QToolButton *applicationButton() const { return m_appButton; }
    RibbonAppMenu *applicationMenu() const { return m_appMenu; }
    QToolButton *helpButton() const { return m_helpButton; }

    // The document name the window shows in its title together with its caption.
    void setDocumentName(const QString &name);
    QString documentName() const { return m_documentName; }

    // Larger buttons for touch screens.
    void setTouchMode(bool on);
    bool touchMode() const { return m_touch; }

    // Key tips: Alt alone shows those of the application button ("F") and the tabs; a tab's letter
    // shows those of its buttons; typing a button's tip clicks it. The application button's tip
    // opens the menu with the tips of its items. Alt+letter goes straight to the application button
    // or a tab. Esc steps back. Accelerators are underlined while Alt is held or tips are shown.
    void setApplicationButtonKeyTip(const QString &tip);
    QString applicationButtonKeyTip() const { return m_appKeyTip; }
    QStringList shownKeyTips() const;
    bool acceleratorsShown() const { return m_accelerators; }

signals:
    void currentChanged(int index);
    void helpClicked();
    void documentNameChanged(const QString &name);

private:
    QToolButton *m_appButton;
    QTabBar *m_tabBar;
    QStackedWidget *m_pages;
    QToolButton *m_helpButton;
    RibbonAppMenu *m_appMenu;
    QString m_documentName;
    QString m_appKeyTip;
    bool m_touch = false;
    bool m_accelerators = false;
    void setAcceleratorsShown(bool on);
    RibbonKeyTips *m_keyTips;
    friend class RibbonKeyTips;
};

// The key tip of an action (the letters a user types after Alt), kept as a property of the action.
void setKeyTip(QAction *action, const QString &keyTip);
QString keyTip(const QAction *action);
