#include "platform/widgets/RecentEntriesEdit.h"
#include "platform/widgets/AccessibleName.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

RecentEntriesEdit::RecentEntriesEdit(QWidget *parent)
    : QWidget(parent), m_combo(new QComboBox(this)), m_button(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_combo->setEditable(true);
    // The owner decides what enters the list; Enter must not add the text by itself.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_combo->setFocusPolicy(Qt::StrongFocus);
    m_button->setText(QStringLiteral("..."));
    SetSpokenName(m_button, QStringLiteral("Browse"));
    // Tab reaches it after the box: browsing is not for the mouse alone.
    m_button->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(m_combo, 1);
    layout->addWidget(m_button);
    setFocusProxy(m_combo);

    connect(m_combo, &QComboBox::editTextChanged, this, &RecentEntriesEdit::textChanged);
    connect(m_combo->lineEdit(), &QLineEdit::textEdited, this, &RecentEntriesEdit::textEdited);
    connect(m_combo, &QComboBox::textActivated, this, &RecentEntriesEdit::textEdited);
    connect(m_button, &QToolButton::clicked, this, &RecentEntriesEdit::buttonClicked);
    QAbstractItemModel *model = m_combo->model();
    auto changed = [this] {
        if (!m_replacing)
            emit itemsChanged();
    };
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model, &QAbstractItemModel::rowsMoved, this, changed);
    connect(model, &QAbstractItemModel::dataChanged, this, changed);
    connect(model, &QAbstractItemModel::modelReset, this, changed);
}

// The focused box loses its focus only in QWidget's destructor, where the combo box then reports
// its text activated (and its model empties): by then this is no RecentEntriesEdit any more.
RecentEntriesEdit::~RecentEntriesEdit()
{
    m_combo->disconnect(this);
    m_combo->lineEdit()->disconnect(this);
    m_combo->model()->disconnect(this);
}

QString RecentEntriesEdit::text() const
{
    return m_combo->currentText();
}

void RecentEntriesEdit::setText(const QString &text)
{
    m_combo->setEditText(text);
}

QStringList RecentEntriesEdit::items() const
{
    QStringList list;
    list.reserve(m_combo->count());
    for (int i = 0; i < m_combo->count(); ++i)
        list << m_combo->itemText(i);
    return list;
}

void RecentEntriesEdit::setItems(const QStringList &items)
{
    if (items == this->items())
        return;
    // Replacing the list must not change the text the user sees, nor report each step.
    const QString text = m_combo->currentText();
    {
        const QSignalBlocker block(m_combo);
        m_replacing = true;
        m_combo->clear();
        m_combo->addItems(items);
        m_combo->setCurrentIndex(-1);
        m_combo->setEditText(text);
        m_replacing = false;
    }
    emit itemsChanged();
}
