/*
 * Presents a flat source model as a two-level tree, with a top row for each distinct key in the
 * group column and the source rows beneath it, together with a tree view for showing it. m_groups
 * is the primary record, each group listing its source rows; m_groupOfRow, m_posOfRow and
 * m_groupOfId are lookups derived from it and have to be refreshed whenever it changes. While
 * grouping is on, single-row inserts, removals and key changes are passed on as such, so views
 * keep selection and folding; larger structural changes rebuild everything inside a model reset.
 */
#include "platform/widgets/GroupingModel.h"

#include <QHeaderView>
#include <algorithm>
#include <numeric>

namespace {
// Internal id of the top rows. Child indexes carry their group's id instead of its position, so
// they stay valid while groups before theirs come and go.
constexpr quintptr kTopLevel = ~quintptr(0);

bool keyLess(const QVariant &a, const QVariant &b)
{
    return QPartialOrdering::Less == QVariant::compare(a, b);
}
}

GroupingModel::GroupingModel(QObject *parent)
    : QAbstractProxyModel(parent)
{
}

void GroupingModel::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    // Cut through the kept handles, so that the base class's own connections to the source are
    // left for it to manage.
    for (const auto &c : std::as_const(m_sourceConnections))
        disconnect(c);
    m_sourceConnections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        // The signals tied to this can renumber or reorder many rows at once, so the groups are
        // built anew; a view loses its selection and folding then.
        auto reset = [this] { resetFromSource(); };
        m_sourceConnections << connect(source, &QAbstractItemModel::modelReset, this, reset)
                            << connect(source, &QAbstractItemModel::layoutChanged, this, reset)
                            << connect(source, &QAbstractItemModel::rowsInserted, this,
                                       &GroupingModel::onSourceRowsInserted)
                            << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                       &GroupingModel::onSourceRowsAboutToBeRemoved)
                            << connect(source, &QAbstractItemModel::rowsRemoved, this,
                                       &GroupingModel::onSourceRowsRemoved)
                            << connect(source, &QAbstractItemModel::rowsMoved, this, reset)
                            << connect(source, &QAbstractItemModel::columnsInserted, this, reset)
                            << connect(source, &QAbstractItemModel::columnsRemoved, this, reset)
                            << connect(source, &QAbstractItemModel::dataChanged, this,
                                       &GroupingModel::onSourceDataChanged)
                            << connect(source, &QAbstractItemModel::headerDataChanged, this,
                                       &QAbstractItemModel::headerDataChanged);
    }
    rebuild();
    endResetModel();
}

void GroupingModel::setGroupColumn(int column)
{
    beginResetModel();
    m_groupColumn = column;
    rebuild();
    endResetModel();
}

void GroupingModel::setGroupCaption(const QString &caption)
{
    m_caption = caption;
    // Group text appears in column 0 only, and without groups there is no index to report.
    if (!m_groups.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_groups.size()) - 1, 0));
}

void GroupingModel::setGroupKeyRole(int role)
{
    beginResetModel();
    m_keyRole = role;
    rebuild();
    endResetModel();
}

void GroupingModel::resetFromSource()
{
    beginResetModel();
    rebuild();
    endResetModel();
}

void GroupingModel::rebuild()
{
    m_removing = false;
    m_groups.clear();
    m_groupOfRow.clear();
    m_posOfRow.clear();
    m_groupOfId.clear();
    QAbstractItemModel *src = sourceModel();
    if (!src)
        return;
    const int n = src->rowCount();
    m_groupOfRow.resize(n);
    m_posOfRow.resize(n);
    // Without a usable group column all rows form one group in source order. m_groupOfRow was
    // cleared and resized, so it already holds 0, that group's position. An empty source gets no
    // group at all.
    if (m_groupColumn < 0 || m_groupColumn >= src->columnCount()) {
        Group all;
        all.id = m_nextId++;
        all.rows.resize(n);
        std::iota(all.rows.begin(), all.rows.end(), 0);
        for (int r = 0; r < n; ++r)
            m_posOfRow[r] = r;
        if (n > 0) {
            m_groupOfId.insert(all.id, 0);
            m_groups.append(std::move(all));
        }
        return;
    }
    QVector<QVariant> keys(n);
    for (int r = 0; r < n; ++r)
        keys[r] = src->data(src->index(r, m_groupColumn), m_keyRole);
    QVector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // A stable sort keeps rows with equal keys in source order, so each group's rows ascend, which
    // the binary searches in onSourceRowsInserted and moveToGroup rely on. Keys B, A, B sort to
    // rows 1, 0, 2 and give the groups A {1} and B {0, 2}, hence m_groupOfRow {1, 0, 1} and
    // m_posOfRow {0, 0, 1}.
    std::stable_sort(order.begin(), order.end(),
                     [&keys](int a, int b) { return keyLess(keys[a], keys[b]); });
    for (int r : order) {
        if (m_groups.isEmpty() || keyLess(m_groups.last().key, keys[r])
            || keyLess(keys[r], m_groups.last().key))
            m_groups.append(Group{keys[r], {}, m_nextId++});
        Group &g = m_groups.last();
        m_groupOfRow[r] = int(m_groups.size()) - 1;
        m_posOfRow[r] = int(g.rows.size());
        g.rows.append(r);
    }
    for (int g = 0; g < m_groups.size(); ++g)
        m_groupOfId.insert(m_groups.at(g).id, g);
}

// Shifts the stored source row numbers from `from` upwards, to follow a row that came or went in
// the source. The lookups are not touched, so indexRows has to run afterwards.
void GroupingModel::renumber(int from, int by)
{
    for (Group &g : m_groups)
        for (int &r : g.rows)
            if (r >= from)
                r += by;
}

// Derives the lookups from m_groups. Each source row has to be in exactly one group by now: an
// entry the loops don't reach keeps its old value, and a row number beyond the source's count
// would write outside the arrays.
void GroupingModel::indexRows()
{
    const int n = sourceModel() ? sourceModel()->rowCount() : 0;
    m_groupOfRow.resize(n);
    m_posOfRow.resize(n);
    m_groupOfId.clear();
    for (int g = 0; g < m_groups.size(); ++g) {
        m_groupOfId.insert(m_groups.at(g).id, g);
        const QVector<int> &rows = m_groups.at(g).rows;
        for (int p = 0; p < rows.size(); ++p) {
            m_groupOfRow[rows.at(p)] = g;
            m_posOfRow[rows.at(p)] = p;
        }
    }
}

void GroupingModel::onSourceRowsInserted(const QModelIndex &parent, int first, int last)
{
    // One row comes into its group (or a new one); the other groups and their rows stay as they
    // are, with their selection and folding.
    if (parent.isValid() || first != last || m_groupColumn < 0
        || m_groupColumn >= sourceModel()->columnCount()) {
        resetFromSource();
        return;
    }
    // The later rows make room first, or two rows would share a number. A group {2, 5} with an
    // insert at 3 becomes {2, 6}, then {2, 3, 6}, the new row at position 1.
    renumber(first, 1);
    const QVariant key = sourceModel()->data(sourceModel()->index(first, m_groupColumn), m_keyRole);
    const auto at = std::lower_bound(m_groups.begin(), m_groups.end(), key,
                                     [](const Group &g, const QVariant &k) { return keyLess(g.key, k); });
    const int g = int(at - m_groups.begin());
    if (g < m_groups.size() && !keyLess(key, m_groups.at(g).key)) {
        QVector<int> &rows = m_groups[g].rows;
        const int pos = int(std::lower_bound(rows.begin(), rows.end(), first) - rows.begin());
        beginInsertRows(index(g, 0), pos, pos);
        rows.insert(pos, first);
        indexRows();
        endInsertRows();
        // The group's text contains its row count, so the top row has to be repainted too.
        emit dataChanged(index(g, 0), index(g, 0), {Qt::DisplayRole, GroupCountRole});
        return;
    }
    beginInsertRows({}, g, g);
    m_groups.insert(g, Group{key, {first}, m_nextId++});
    indexRows();
    endInsertRows();
}

void GroupingModel::onSourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    // Told while the source still has the row, so the view sees it go at its grouped place.
    m_removing = !parent.isValid() && first == last && first < m_groupOfRow.size();
    if (!m_removing)
        return;
    const int g = m_groupOfRow.at(first);
    // A group losing its last row goes as a whole, so the view is told about the top row instead
    // of a child.
    if (m_groups.at(g).rows.size() == 1)
        beginRemoveRows({}, g, g);
    else
        beginRemoveRows(index(g, 0), m_posOfRow.at(first), m_posOfRow.at(first));
}

void GroupingModel::onSourceRowsRemoved(const QModelIndex &, int first, int)
{
    if (!m_removing) {
        resetFromSource();
        return;
    }
    m_removing = false;
    // The lookups still describe the state before the removal, so `first` finds the row's old
    // place. They are refreshed only after the gap is closed: taking row 0 out of A {1}, B {0, 2}
    // leaves A {0}, B {1}.
    const int g = m_groupOfRow.at(first);
    const bool groupGoes = m_groups.at(g).rows.size() == 1;
    if (groupGoes)
        m_groups.remove(g);
    else
        m_groups[g].rows.remove(m_posOfRow.at(first));
    renumber(first + 1, -1);
    indexRows();
    endRemoveRows();
    if (!groupGoes)
        emit dataChanged(index(g, 0), index(g, 0), {Qt::DisplayRole, GroupCountRole});
}

void GroupingModel::moveToGroup(int sourceRow, const QVariant &key)
{
    // Its new group is made first if there is none, then the row moves over (selection and
    // persistent indexes go with it), then its old group goes if it is left empty.
    auto at = std::lower_bound(m_groups.begin(), m_groups.end(), key,
                               [](const Group &g, const QVariant &k) { return keyLess(g.key, k); });
    int to = int(at - m_groups.begin());
    if (to == m_groups.size() || keyLess(key, m_groups.at(to).key)) {
        beginInsertRows({}, to, to);
        m_groups.insert(to, Group{key, {}, m_nextId++});
        indexRows();
        endInsertRows();
    }
    // Read only now, because a new group may have pushed the old one along: with groups A and B, a
    // row of B that goes to a new group AA finds B at 2 and no longer at 1.
    const int from = m_groupOfRow.at(sourceRow);
    const int pos = m_posOfRow.at(sourceRow);
    QVector<int> &target = m_groups[to].rows;
    // Keeps the target's rows ascending by source row.
    const int dest = int(std::lower_bound(target.begin(), target.end(), sourceRow) - target.begin());
    beginMoveRows(index(from, 0), pos, pos, index(to, 0), dest);
    m_groups[from].rows.remove(pos);
    m_groups[to].rows.insert(dest, sourceRow);
    indexRows();
    endMoveRows();
    if (m_groups.at(from).rows.isEmpty()) {
        beginRemoveRows({}, from, from);
        m_groups.remove(from);
        indexRows();
        endRemoveRows();
    } else {
        emit dataChanged(index(from, 0), index(from, 0), {Qt::DisplayRole, GroupCountRole});
    }
    // Removing the emptied group may have shifted the target: when A's only row goes to a new C
    // behind B, C is made at 2 but ends at 1.
    const int now = m_groupOfRow.at(sourceRow);
    emit dataChanged(index(now, 0), index(now, 0), {Qt::DisplayRole, GroupCountRole});
}

void GroupingModel::onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                        const QList<int> &roles)
{
    if (m_groupColumn >= topLeft.column() && m_groupColumn <= bottomRight.column()) {
        for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
            const QVariant key = sourceModel()->data(sourceModel()->index(r, m_groupColumn),
                                                     m_keyRole);
            if (QVariant::compare(key, m_groups.at(m_groupOfRow.at(r)).key)
                == QPartialOrdering::Equivalent)
                continue;
            // One reset regroups several changed rows at once, and it also makes the signals below
            // unnecessary.
            if (topLeft.row() != bottomRight.row()) {
                resetFromSource();
                return;
            }
            moveToGroup(r, key);
        }
    }
    // Neighbouring source rows can lie in different groups, so a range can't be passed on as one;
    // each row gets its own signal.
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        const QModelIndex a = mapFromSource(sourceModel()->index(r, topLeft.column()));
        const QModelIndex b = mapFromSource(sourceModel()->index(r, bottomRight.column()));
        emit dataChanged(a, b, roles);
    }
}

bool GroupingModel::isGroupRow(const QModelIndex &idx) const
{
    return idx.isValid() && idx.internalId() == kTopLevel;
}

// The key used for grouping comes from m_keyRole, but the text is what the group's first row
// displays. Caption "City", value "Bern" and three rows give "City: Bern (3)". A group without
// rows, as moveToGroup makes for a moment, has an empty value.
QString GroupingModel::groupText(int group) const
{
    const Group &g = m_groups.at(group);
    QString value;
    if (sourceModel() && !g.rows.isEmpty() && m_groupColumn >= 0)
        value = sourceModel()->data(sourceModel()->index(g.rows.first(), m_groupColumn)).toString();
    QString text = m_caption.isEmpty() ? value : m_caption + QStringLiteral(": ") + value;
    return text + QStringLiteral(" (%1)").arg(g.rows.size());
}

QModelIndex GroupingModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid())
        return row < m_groups.size() ? createIndex(row, column, kTopLevel) : QModelIndex();
    if (!isGroupRow(parent) || parent.row() >= m_groups.size())
        return {};
    if (row >= m_groups.at(parent.row()).rows.size())
        return {};
    return createIndex(row, column, m_groups.at(parent.row()).id);
}

QModelIndex GroupingModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kTopLevel)
        return {};
    // The id leads to the group's present position, even if groups were added or removed since the
    // child index was made.
    return createIndex(m_groupOfId.value(child.internalId()), 0, kTopLevel);
}

int GroupingModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_groups.size());
    // Children hang from column 0 alone, the usual convention for Qt tree models.
    if (isGroupRow(parent) && parent.column() == 0)
        return int(m_groups.at(parent.row()).rows.size());
    return 0;
}

int GroupingModel::columnCount(const QModelIndex &) const
{
    return sourceModel() ? sourceModel()->columnCount() : 0;
}

// The base class would ask the source about the mapped parent, but a group row maps to an invalid
// index, which to the source means its root.
bool GroupingModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant GroupingModel::data(const QModelIndex &idx, int role) const
{
    if (!idx.isValid())
        return {};
    if (isGroupRow(idx)) {
        switch (role) {
        case GroupRowRole:
            return true;
        case GroupCountRole:
            return groupSize(idx.row());
        case Qt::DisplayRole:
            return idx.column() == 0 ? QVariant(groupText(idx.row())) : QVariant();
        case Qt::EditRole:
            // The raw key, for callers that need the value itself instead of the composed text.
            return idx.column() == 0 ? m_groups.at(idx.row()).key : QVariant();
        default:
            return {};
        }
    }
    if (role == GroupRowRole)
        return false;
    return QAbstractProxyModel::data(idx, role);
}

Qt::ItemFlags GroupingModel::flags(const QModelIndex &idx) const
{
    // Group rows have no source index whose flags could be taken. They can be selected, but not
    // edited.
    if (isGroupRow(idx))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return QAbstractProxyModel::flags(idx);
}

// Columns are the same in both models, so the section goes straight to the source. Mapping it
// through an index in the first row would fail, as that is a group row.
QVariant GroupingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!sourceModel())
        return {};
    return sourceModel()->headerData(section, orientation, role);
}

// Group rows map to an invalid index, which callers have to expect; currentSourceRow turns it into
// -1.
QModelIndex GroupingModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || isGroupRow(proxyIndex) || !sourceModel())
        return {};
    const int g = m_groupOfId.value(proxyIndex.internalId());
    return sourceModel()->index(m_groups.at(g).rows.at(proxyIndex.row()), proxyIndex.column());
}

QModelIndex GroupingModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    // A row the source has just added is unknown here until indexRows has run, and maps to nothing
    // until then.
    if (!sourceIndex.isValid() || sourceIndex.row() >= m_groupOfRow.size())
        return {};
    const int r = sourceIndex.row();
    return createIndex(m_posOfRow.at(r), sourceIndex.column(), m_groups.at(m_groupOfRow.at(r)).id);
}

// ---------------------------------------------------------------------------------------------

GroupingTreeView::GroupingTreeView(QWidget *parent)
    : QTreeView(parent)
{
    // Lets the view work out positions from one row's height instead of measuring each row.
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(true);
}

void GroupingTreeView::setModel(QAbstractItemModel *m)
{
    if (model())
        disconnect(model(), nullptr, this, nullptr);
    QTreeView::setModel(m);
    if (m) {
        // Connected after the base class has made its own connections, so the spans are set once
        // the view has handled the change; its reset drops the earlier ones.
        connect(m, &QAbstractItemModel::modelReset, this, &GroupingTreeView::spanGroupRows);
        connect(m, &QAbstractItemModel::rowsInserted, this, &GroupingTreeView::spanGroupRows);
    }
    spanGroupRows();
}

// Lets each group's text run across all columns instead of being cut at the first. Setting a span
// twice changes nothing, so it can run after any insert, including one inside a group.
void GroupingTreeView::spanGroupRows()
{
    if (!model())
        return;
    const int n = model()->rowCount();
    for (int r = 0; r < n; ++r)
        setFirstColumnSpanned(r, QModelIndex(), true);
}

void GroupingTreeView::expandAllGroups()
{
    // Holds back painting until all groups are open.
    setUpdatesEnabled(false);
    expandAll();
    setUpdatesEnabled(true);
}

// Opens the row's group, makes the row current and scrolls to it. Returns false, with nothing
// changed, when the view's model is not a GroupingModel or the row is out of range.
bool GroupingTreeView::selectSourceRow(int sourceRow)
{
    auto *grouping = qobject_cast<GroupingModel *>(model());
    if (!grouping || !grouping->sourceModel() || sourceRow < 0
        || sourceRow >= grouping->sourceModel()->rowCount())
        return false;
    const QModelIndex idx = grouping->mapFromSource(grouping->sourceModel()->index(sourceRow, 0));
    if (!idx.isValid())
        return false;
    expand(idx.parent());
    setCurrentIndex(idx);
    scrollTo(idx);
    return true;
}

// Gives -1 when nothing is current, when a group row is, or when the model is of another kind.
int GroupingTreeView::currentSourceRow() const
{
    auto *grouping = qobject_cast<GroupingModel *>(model());
    if (!grouping)
        return -1;
    const QModelIndex src = grouping->mapToSource(currentIndex());
    return src.isValid() ? src.row() : -1;
}
