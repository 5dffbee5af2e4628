/*
 * Turns the list of commands into actions and keeps their enabled state in step with the window.
 * build stores the commands and indexes their actions by id, so it must run before action or
 * applyRules are of use. applyRules then asks CommandEnabled about each chosen command.
 */
#include "app/qmbCommands.h"

#include "platform/desktop/ThemeIcons.h"
#include "platform/widgets/Ribbon.h"

#include <QAction>
#include <QShortcut>
#include <QWidget>

#include <algorithm>

bool CommandEnabled(TCommandRule rule, const TCommandState &s)
{
    switch (rule) {
    case TCommandRule::Always: return true;
    case TCommandRule::File: return s.file;
    case TCommandRule::ProjectRows: return s.file && s.projectRows;
    case TCommandRule::TaskRows: return s.file && s.taskRows;
    case TCommandRule::NotRecording: return s.file && !s.recording;
    case TCommandRule::Recording: return s.file && s.recording;
    }
    // Reached only by a value outside the enum, which counts as disabled.
    return false;
}

void TCommandTable::build(QWidget *window, QVector<TCommand> commands)
{
    m_commands = std::move(commands);
    for (const TCommand &c : std::as_const(m_commands)) {
        auto *a = new QAction(c.caption, window);
        a->setObjectName(c.id);
        a->setStatusTip(c.hint);
        a->setCheckable(c.checkable);
        if (!c.icon.isEmpty())
            a->setIcon(ThemeIcon(c.icon));
        if (!c.keyTip.isEmpty())
            setKeyTip(a, c.keyTip);
        if (!c.shortcut.isEmpty()) {
            a->setShortcut(c.shortcut);
            // Being its parent is not enough: the shortcut works only once the action is added to
            // a widget.
            window->addAction(a);
        }
        if (c.handler)
            QObject::connect(a, &QAction::triggered, window, c.handler);
        // The window sees these keys before any of its controls.
        if (!c.windowKey.isEmpty() && c.handler) {
            auto *key = new QShortcut(c.windowKey, window, nullptr, nullptr, Qt::WindowShortcut);
            QObject::connect(key, &QShortcut::activated, window, c.handler);
        }
        // Ids must be unique: a repeated one would replace the earlier action here, while find
        // still returns the first command.
        m_actions.insert(c.id, a);
    }
}

const TCommand *TCommandTable::find(const QString &id) const
{
    for (const TCommand &c : m_commands)
        if (c.id == id)
            return &c;
    return nullptr;
}

QAction *TCommandTable::action(const QString &id) const
{
    // An unknown id gives null; the assertion stops only builds that have assertions enabled.
    QAction *a = m_actions.value(id);
    Q_ASSERT_X(a, "TCommandTable::action", qPrintable(id));
    return a;
}

QString TCommandTable::accessibleName(const TCommand &command)
{
    if (!command.accessibleName.isEmpty())
        return command.accessibleName;
    return HideMnemonic(command.caption).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

void TCommandTable::applyRules(const TCommandState &state, std::initializer_list<TCommandRule> rules)
{
    for (const TCommand &c : std::as_const(m_commands)) {
        // An empty list passes every command; otherwise commands with other rules keep the state
        // they had.
        if (rules.size() != 0 && std::find(rules.begin(), rules.end(), c.rule) == rules.end())
            continue;
        m_actions.value(c.id)->setEnabled(CommandEnabled(c.rule, state));
    }
}
