#pragma once
#include <QHash>
#include <QKeySequence>
#include <QString>
#include <QVector>
#include <functional>

class QAction;
class QWidget;

// When a command can be used.
enum class TCommandRule
{
    Always,
    File,           // a data file is open
    ProjectRows,    // a file is open and the project list has rows
    TaskRows,       // a file is open and the task list has rows
    NotRecording,   // a file is open and no period is being recorded
    Recording,      // a file is open and a period is being recorded
};

// What the rules look at.
struct TCommandState
{
    bool file = false;
    bool projectRows = false;
    bool taskRows = false;
    bool recording = false;
};

bool CommandEnabled(TCommandRule rule, const TCommandState &state);

// One command of the main window. The ribbon, its application menu and the popup menus show it
// through the action made from it, found by its id (the action's object name).
struct TCommand
{
    QString id;
    QString caption;          // "&" before the accelerator letter, "&&" for one "&"
    QString hint;             // the status bar's text for it
    QString icon;             // a freedesktop icon name, empty for none
    QString keyTip;
    QKeySequence shortcut;    // the action's own shortcut, shown in its tool tip
    // A key of the window that runs the handler whatever the action's state (the handler keeps its
    // own guards); the hint names it.
    QKeySequence windowKey;
    TCommandRule rule = TCommandRule::Always;
    // What a screen reader says for it where the caption alone repeats ("Add Project").
    QString accessibleName;
    std::function<void()> handler;
    bool checkable = false;
};

// The window's commands in their order, with the actions made from them.
class TCommandTable
{
public:
    // Makes one action per command (parented to `window`, which also gets the window keys).
    void build(QWidget *window, QVector<TCommand> commands);

    const QVector<TCommand> &commands() const { return m_commands; }
    const TCommand *find(const QString &id) const;
    // The action of the command with this id; the program's own ids only.
    QAction *action(const QString &id) const;
    // The accessible name of a command: its own, else its caption without the accelerator.
    static QString accessibleName(const TCommand &command);

    // Enables every command whose rule is among `rules` (all when empty) as `state` allows.
    void applyRules(const TCommandState &state, std::initializer_list<TCommandRule> rules = {});

private:
    QVector<TCommand> m_commands;
    QHash<QString, QAction *> m_actions;
};
