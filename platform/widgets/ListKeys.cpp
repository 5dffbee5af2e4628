#include "platform/widgets/ListKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>

#include <algorithm>

namespace {

bool IsMenuKey(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier)
        || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
}

// The focused list shows its current row in the selection colour; the others show theirs in a
// paler one, so it is plain which list the keys go to. The palette of the view's parent is the
// source, so a change of the desktop's colours is followed.
void ApplySelectionLook(QAbstractItemView *view)
{
    if (view->hasFocus()) {
        if (view->testAttribute(Qt::WA_SetPalette))
            view->setPalette(QPalette());
        return;
    }
    const QPalette from = view->parentWidget() ? view->parentWidget()->palette() : QApplication::palette(view);
    QPalette look;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor highlight = from.color(group, QPalette::Highlight);
        const QColor base = from.color(group, QPalette::Base);
        const double share = 0.35;
        look.setColor(group, QPalette::Highlight,
                      QColor::fromRgbF(share * highlight.redF() + (1 - share) * base.redF(),
                                       share * highlight.greenF() + (1 - share) * base.greenF(),
                                       share * highlight.blueF() + (1 - share) * base.blueF()));
        look.setColor(group, QPalette::HighlightedText, from.color(group, QPalette::Text));
    }
    const QPalette &now = view->palette();
    if (now.color(QPalette::Active, QPalette::Highlight) != look.color(QPalette::Active, QPalette::Highlight)
        || now.color(QPalette::Active, QPalette::HighlightedText) != look.color(QPalette::Active, QPalette::HighlightedText)
        || !view->testAttribute(Qt::WA_SetPalette))
        view->setPalette(look);
}

class ListKeyFilter : public QObject
{
public:
    ListKeyFilter(QAbstractItemView *view, std::function<QModelIndex()> rowToShow)
        : QObject(view), m_view(view), m_rowToShow(std::move(rowToShow))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_view)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            if (static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason)
                showCurrentRow();
            ApplySelectionLook(m_view);
            return false;
        case QEvent::FocusOut:
            // Its own context menu leaves it the list the keys go to.
            if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
                ApplySelectionLook(m_view);
            return false;
        case QEvent::ParentChange:
            ApplySelectionLook(m_view);
            return false;
        case QEvent::PaletteChange:
            // Its own change of look comes here too; only a new look is applied.
            if (!m_applying) {
                m_applying = true;
                ApplySelectionLook(m_view);
                m_applying = false;
            }
            return false;
        case QEvent::ShortcutOverride:
            // Shift+F10 must not reach a window shortcut first.
            if (IsMenuKey(static_cast<QKeyEvent *>(event))) {
                event->accept();
                return true;
            }
            return false;
        case QEvent::KeyPress:
            if (IsMenuKey(static_cast<QKeyEvent *>(event))) {
                openMenu();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    // A list entered by key shows the row the keys act on: the current one, else the one the owner
    // names, else the first.
    void showCurrentRow()
    {
        QItemSelectionModel *selection = m_view->selectionModel();
        if (!selection || m_view->selectionMode() == QAbstractItemView::NoSelection)
            return;
        QModelIndex current = m_view->currentIndex();
        if (!current.isValid() && m_rowToShow)
            current = m_rowToShow();
        if (!current.isValid())
            current = m_view->model()->index(0, 0, m_view->rootIndex());
        if (current.isValid() && !selection->isSelected(current))
            selection->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    void openMenu()
    {
        QWidget *viewport = m_view->viewport();
        const QPoint at = KeyboardMenuPoint(m_view);
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport, &menu);
    }

    QAbstractItemView *m_view;
    std::function<QModelIndex()> m_rowToShow;
    bool m_applying = false;
};

} // namespace

QPoint KeyboardMenuPoint(const QAbstractItemView *view)
{
    const QRect cell = view->visualRect(view->currentIndex());
    const QRect shown = view->viewport()->rect();
    if (!cell.isValid() || !shown.intersects(cell))
        return shown.topLeft();
    return QPoint(std::max(cell.left(), 0) + 4, std::min(cell.bottom(), shown.bottom()));
}

void SetUpListKeys(QAbstractItemView *view, const QString &caption, std::function<QModelIndex()> rowToShow)
{
    view->setAccessibleName(caption);
    view->setTabKeyNavigation(false);
    view->installEventFilter(new ListKeyFilter(view, std::move(rowToShow)));
    ApplySelectionLook(view);
    // Accessibility selects rows through the selection model alone; the row becomes current too, so
    // whatever follows the current row (linked lists, paths, commands) follows it.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                     [view](const QItemSelection &selected) {
                         const QModelIndexList rows = selected.indexes();
                         if (rows.isEmpty() || selected.contains(view->currentIndex()))
                             return;
                         const QModelIndex first = rows.first();
                         view->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
                     });
}
