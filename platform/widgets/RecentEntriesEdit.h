#pragma once
#include <QStringList>
#include <QWidget>

class QComboBox;
class QToolButton;

// An edit box with a drop-down list of earlier entries and a "..." button beside it (the dialogs'
// path boxes). The text and the list are the box's own; what the button does is the owner's.
class RecentEntriesEdit : public QWidget
{
    Q_OBJECT
public:
    explicit RecentEntriesEdit(QWidget *parent = nullptr);
    ~RecentEntriesEdit() override;

    QString text() const;
    void setText(const QString &text);
    QStringList items() const;
    void setItems(const QStringList &items);

    QComboBox *comboBox() const { return m_combo; }
    QToolButton *button() const { return m_button; }

signals:
    void textChanged(const QString &text);
    // The user typed into the box or picked an entry of the list.
    void textEdited(const QString &text);
    // Items were added, removed, moved or renamed.
    void itemsChanged();
    void buttonClicked();

private:
    QComboBox *m_combo;
    QToolButton *m_button;
    bool m_replacing = false;
};
