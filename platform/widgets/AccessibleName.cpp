#include "platform/widgets/AccessibleName.h"
#include "platform/widgets/AccessibleText.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QItemSelectionModel>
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

// What a combo box is for: the name it was given, else the text of a label linked to it.
QString ComboLabel(const QComboBox *combo)
{
    if (!combo->accessibleName().isEmpty())
        return combo->accessibleName();
    if (QWidget *parent = combo->parentWidget())
        for (QLabel *label : parent->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            if (label->buddy() == combo)
                return SpokenName(label->text());
    return {};
}

bool HasLabelRelation(const QAccessibleInterface *iface)
{
    return !iface->relations(QAccessible::Label).isEmpty();
}

// Qt 6.4's AT-SPI bridge carries no text Value for a combo box, so a screen reader hears a combo
// by its name alone. As Qt's own combo box does, the name is the current value and the label is
// read through the labelled-by relation (a box named without a label on screen gives that name as
// its description). A box that is not editable also shows its value as read-only text, where Orca
// looks for it without a selection interface; a new value is announced as a new name and as new
// text. The drop-down list and the editor of an editable box (the value part of another) are its
// children.
void FollowListSelection(QComboBox *combo);
void MarkCurrentItem(QComboBox *combo);

// The value of a box that is not editable, as an editable text inside it (read only): Orca speaks
// new text of an editable part of a combo box when Up or Down changed it, and so hears the value
// a box changed by key while it keeps the focus. It takes no focus.
class ComboValueText : public QAccessibleInterface, public ReadOnlyAccessibleText
{
public:
    explicit ComboValueText(QComboBox *combo) : m_combo(combo) {}

    QString shownText() const override { return m_combo ? m_combo->currentText() : QString(); }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface *>(this) : nullptr;
    }
    bool isValid() const override { return m_combo; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_combo ? m_combo->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_combo); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!m_combo)
            return {};
        return t == QAccessible::Name ? ComboLabel(m_combo) : t == QAccessible::Value ? shownText() : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        return m_combo ? QRect(m_combo->mapToGlobal(QPoint(0, 0)), m_combo->size()) : QRect();
    }
    // Not a text role: Orca would then call the box "editable".
    QAccessible::Role role() const override { return QAccessible::Section; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.editable = true;
        s.readOnly = true;
        s.invisible = !m_combo || !m_combo->isVisible();
        s.disabled = !m_combo || !m_combo->isEnabled();
        return s;
    }

private:
    QPointer<QComboBox> m_combo;
};

class NamedComboBox : public QAccessibleWidget, public ReadOnlyAccessibleText
{
public:
    explicit NamedComboBox(QComboBox *combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}
    ~NamedComboBox() override
    {
        if (m_valueText)
            QAccessible::deleteAccessibleInterface(m_valueText);
    }

    QComboBox *combo() const { return static_cast<QComboBox *>(widget()); }

    // The value as read-only text, of the box and of its value part.
    QString shownText() const override { return combo()->currentText(); }
    QAccessibleInterface *valueText() const
    {
        if (combo()->isEditable())
            return nullptr;
        if (!m_valueText)
            m_valueText = QAccessible::registerAccessibleInterface(new ComboValueText(combo()));
        return QAccessible::accessibleInterface(m_valueText);
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface && !combo()->isEditable())
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Value:
            return combo()->currentText();
        case QAccessible::Name:
            // An empty box still says what it is for.
            return combo()->currentText().isEmpty() ? ComboLabel(combo()) : combo()->currentText();
        case QAccessible::Description: {
            const QString described = QAccessibleWidget::text(t);
            if (!described.isEmpty() || HasLabelRelation(this) || combo()->currentText().isEmpty())
                return described;
            return ComboLabel(combo());
        }
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->view()->isVisible();
        s.editable = combo()->isEditable();
        return s;
    }
    // The list, then the editor of an editable box or the value part of another.
    int childCount() const override { return 2; }
    QAccessibleInterface *child(int index) const override
    {
        FollowListSelection(combo());
        if (index == 0)
            return QAccessible::queryAccessibleInterface(combo()->view());
        if (index == 1)
            return combo()->lineEdit() ? QAccessible::queryAccessibleInterface(combo()->lineEdit()) : valueText();
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child->object() == combo()->view())
            return 0;
        if (combo()->lineEdit() ? child->object() == combo()->lineEdit() : child == valueText())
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

private:
    mutable QAccessible::Id m_valueText = 0;
};

// A row of the drop-down list selected through accessibility (the list's Toggle or its table's
// selectRow, as screen readers and voice control choose an item) becomes the box's value. The
// keyboard and mouse in the open list move the list's current row with the selection; a selection
// elsewhere, or in the closed list, came from outside. A new model of the box brings the list a
// new selection model, which is followed in turn.
void FollowListSelection(QComboBox *combo)
{
    QAbstractItemView *view = combo->view();
    QItemSelectionModel *selection = view ? view->selectionModel() : nullptr;
    if (!selection || selection->property("qmFollowedByBox").toBool())
        return;
    selection->setProperty("qmFollowedByBox", true);
    // The box's own model goes with a new one, and the old selection model after it. Queued: a
    // box being destroyed drops the call.
    QObject::connect(
        selection, &QObject::destroyed, combo,
        [combo] {
            FollowListSelection(combo);
            MarkCurrentItem(combo);
        },
        Qt::QueuedConnection);
    QObject::connect(selection, &QItemSelectionModel::selectionChanged, combo,
                     [combo, view](const QItemSelection &selected) {
                         if (selected.indexes().isEmpty())
                             return;
                         const QModelIndex chosen = selected.indexes().constFirst();
                         if (chosen.parent() != combo->rootModelIndex() || chosen.row() == combo->currentIndex())
                             return;
                         if (view->isVisible() && view->currentIndex().row() == chosen.row())
                             return;
                         const bool open = view->isVisible();
                         combo->setCurrentIndex(chosen.row());
                         if (open)
                             combo->hidePopup();
                     });
}

// The current value's item is the selected one in the list, closed or open: a screen reader finds
// the value there (Qt marks it only while the list is open).
void MarkCurrentItem(QComboBox *combo)
{
    QAbstractItemView *view = combo->view();
    if (!view || !view->selectionModel() || view->isVisible() || combo->currentIndex() < 0)
        return;
    const QModelIndex current = combo->model()->index(combo->currentIndex(), combo->modelColumn(),
                                                      combo->rootModelIndex());
    view->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
}

QAccessibleInterface *namedComboFactory(const QString &className, QObject *object)
{
    if (className != QLatin1String("QComboBox"))
        return nullptr;
    // Every box, named now or later: Qt keeps the first interface it made for a widget.
    auto *combo = qobject_cast<QComboBox *>(object);
    if (!combo)
        return nullptr;
    FollowListSelection(combo);
    // The editor of an editable box is read by the box's label.
    if (QLineEdit *edit = combo->lineEdit(); edit && edit->accessibleName().isEmpty())
        edit->setAccessibleName(ComboLabel(combo));
    if (!combo->property("qmAnnouncesValue").toBool()) {
        combo->setProperty("qmAnnouncesValue", true);
        MarkCurrentItem(combo);
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo] {
            FollowListSelection(combo);
            MarkCurrentItem(combo);
        });
        combo->setProperty("qmSpokenValue", combo->currentText());
        QObject::connect(combo, &QComboBox::currentTextChanged, combo, [combo](const QString &now) {
            QAccessibleEvent renamed(combo, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&renamed);
            const QString before = combo->property("qmSpokenValue").toString();
            combo->setProperty("qmSpokenValue", now);
            if (!combo->isEditable() && before != now && QAccessible::isActive()) {
                QAccessibleTextUpdateEvent retext(combo, 0, before, now);
                QAccessible::updateAccessibility(&retext);
                if (auto *box = dynamic_cast<NamedComboBox *>(QAccessible::queryAccessibleInterface(combo))) {
                    QAccessibleTextUpdateEvent value(box->valueText(), 0, before, now);
                    QAccessible::updateAccessibility(&value);
                }
            }
        });
    }
    return new NamedComboBox(combo);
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
    // A combo box asked for before our reader existed keeps Qt's, which has no description: drop
    // it, so the next question gets ours.
    if (auto *combo = qobject_cast<QComboBox *>(control)) {
        if (combo->lineEdit() && combo->lineEdit()->accessibleName().isEmpty())
            combo->lineEdit()->setAccessibleName(SpokenName(caption));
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
    // A compound control is read through the part that takes its focus: its focus proxy, or the
    // one editor inside it (a key sequence box).
    if (QWidget *proxy = control->focusProxy()) {
        SetSpokenName(proxy, label->text());
    } else if (!qobject_cast<QComboBox *>(control)) {
        const auto editors = control->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly);
        if (editors.size() == 1 && editors.constFirst()->accessibleName().isEmpty())
            SetSpokenName(editors.constFirst(), label->text());
    }
}

QLabel *NewLabelFor(const QString &caption, QWidget *control)
{
    auto *label = new QLabel(caption);
    LabelFor(label, control);
    return label;
}
