#include "platform/widgets/AccessibleName.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocumentFragment>

QString SpokenName(const QString &caption)
{
    QString spoken;
    if (Qt::mightBeRichText(caption)) {
        // Markup has no mnemonics; an ampersand left after it is a real one.
        spoken = QTextDocumentFragment::fromHtml(caption).toPlainText().replace(QLatin1Char('&'), QStringLiteral(" and "));
    } else {
        spoken.reserve(caption.size());
        for (qsizetype i = 0; i < caption.size(); ++i) {
            if (caption.at(i) != QLatin1Char('&')) {
                spoken += caption.at(i);
            } else if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
                spoken += QStringLiteral(" and ");
                ++i;
            }
        }
    }
    spoken = spoken.simplified();
    while (spoken.endsWith(QLatin1Char(':')))
        spoken = spoken.chopped(1).trimmed();
    return spoken;
}

namespace {

// Qt reads a combo box on this desktop by its current value and ignores the name it was given;
// this one says the name it was given (the value where it has none) and keeps the value, the
// list and the editor as Qt has them.
class NamedComboBox : public QAccessibleWidget
{
public:
    explicit NamedComboBox(QComboBox *combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QComboBox *combo() const { return static_cast<QComboBox *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return combo()->currentText();
        const QString text = QAccessibleWidget::text(t);
        // A box nobody named is still read by its value, as before.
        if (t == QAccessible::Name && text.isEmpty())
            return combo()->currentText();
        return text;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->view()->isVisible();
        s.editable = combo()->isEditable();
        return s;
    }
    // The drop-down list, and the editor of an editable box.
    int childCount() const override { return combo()->lineEdit() ? 2 : 1; }
    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(combo()->view());
        if (index == 1 && combo()->lineEdit())
            return QAccessible::queryAccessibleInterface(combo()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child->object() == combo()->view())
            return 0;
        if (combo()->lineEdit() && child->object() == combo()->lineEdit())
            return 1;
        return -1;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name != showMenuAction() && name != pressAction())
            return;
        if (combo()->view()->isVisible())
            combo()->hidePopup();
        else
            combo()->showPopup();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *namedComboFactory(const QString &className, QObject *object)
{
    if (className != QLatin1String("QComboBox"))
        return nullptr;
    // Every box, named now or later: Qt keeps the first interface it made for a widget.
    auto *combo = qobject_cast<QComboBox *>(object);
    return combo ? new NamedComboBox(combo) : nullptr;
}

} // namespace

void SetSpokenName(QWidget *control, const QString &caption)
{
    static const bool installed = [] {
        QAccessible::installFactory(namedComboFactory);
        return true;
    }();
    Q_UNUSED(installed);
    control->setAccessibleName(SpokenName(caption));
    // A combo box asked for before our reader existed keeps Qt's, which ignores the name: drop
    // it, so the next question gets ours.
    if (qobject_cast<QComboBox *>(control)) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
        if (iface && !dynamic_cast<NamedComboBox *>(iface))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    }
}

void LabelFor(QLabel *label, QWidget *control)
{
    label->setBuddy(control);
    // A label shown beside another is read by its own text (a time, say), not by its caption.
    if (qobject_cast<QLabel *>(control))
        return;
    SetSpokenName(control, label->text());
    // A compound control is read through the part that takes its focus.
    if (QWidget *proxy = control->focusProxy())
        SetSpokenName(proxy, label->text());
}

QLabel *NewLabelFor(const QString &caption, QWidget *control)
{
    auto *label = new QLabel(caption);
    LabelFor(label, control);
    return label;
}
