#pragma once
#include <QAbstractProxyModel>
#include <QHash>
#include <QTreeView>
#include <QVector>

// Groups the rows of a flat table model by the value of one column, as a two-level tree: one group
// row per distinct value (ascending), holding the source rows with that value in their source order.
// The group row shows "<caption>: <value> (<number of rows>)" in its first column.
class GroupingModel : public QAbstractProxyModel
{
    Q_OBJECT
public:
    enum Roles { GroupRowRole = Qt::UserRole + 500, GroupCountRole };

    explicit GroupingModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;
    // The source column whose edit value is the group key; -1 groups nothing (one level).
    void setGroupColumn(int column);
    void setGroupCaption(const QString &caption);
    // The role that gives the key (edit role by default); the display role gives its text.
    void setGroupKeyRole(int role);

    int groupCount() const { return int(m_groups.size()); }
    int groupSize(int group) const { return int(m_groups.at(group).rows.size()); }
    QVariant groupKey(int group) const { return m_groups.at(group).key; }
    bool isGroupRow(const QModelIndex &index) const;
    // The text of a group row: caption, value and count.
    QString groupText(int group) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;

private:
    struct Group
    {
        QVariant key;
        QVector<int> rows;
        // The internal id of its rows' indexes: unlike its place, it stays while groups come
        // and go, so selections and persistent indexes inside it stay valid.
        quintptr id = 0;
    };

    void rebuild();
    void resetFromSource();
    // Adds by to every grouped source row from on (rows came or went before them).
    void renumber(int from, int by);
    // m_groupOfRow, m_posOfRow and m_groupOfId from the groups.
    void indexRows();
    // A row whose key changed goes over to the group of its new key.
    void moveToGroup(int sourceRow, const QVariant &key);
    void onSourceRowsInserted(const QModelIndex &parent, int first, int last);
    void onSourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void onSourceRowsRemoved(const QModelIndex &parent, int first, int last);
    void onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                             const QList<int> &roles);

    int m_groupColumn = -1;
    int m_keyRole = Qt::EditRole;
    QString m_caption;
    QVector<Group> m_groups;
    QVector<int> m_groupOfRow;   // source row -> group
    QVector<int> m_posOfRow;     // source row -> position inside its group
    QHash<quintptr, int> m_groupOfId;   // Group::id -> its place
    quintptr m_nextId = 0;
    QList<QMetaObject::Connection> m_sourceConnections;
    bool m_removing = false;   // a single row's removal was announced at its grouped place
};

// A tree view for a GroupingModel: group rows span the whole width and can be expanded or folded.
class GroupingTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit GroupingTreeView(QWidget *parent = nullptr);
    void setModel(QAbstractItemModel *model) override;
    // Expands every group in one update of the view.
    void expandAllGroups();
    // Selects and shows the source row of the grouping model; false when it is not there.
    bool selectSourceRow(int sourceRow);
    // The source row of the current index, -1 on a group row or with nothing current.
    int currentSourceRow() const;

private:
    void spanGroupRows();
};
