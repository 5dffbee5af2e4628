/*
 * Holds a small table in memory for a record dialog and feeds it to a grid. Stored rows sit in
 * m_rows; the current one is copied to m_pending, where edits collect until post() writes them
 * through the store and copies them back. setCurrent() loads that copy and ends with
 * currentChanged, so that editors reread their values. Leaving a row goes through
 * checkBrowseMode(), which posts changes or drops an untouched new row. open() must run first, as
 * there is no current row before it.
 */
#include "app/dialogs/qmbRecordTable.h"

#include "platform/widgets/ColorEdit.h"

#include <QScopedValueRollback>

TRecordTable::TRecordTable(const QmLookupStore &store, const QList<TRecordColumn> &columns, bool readOnly,
                           QObject *parent)
    : QAbstractTableModel(parent), m_store(store), m_fields(store.fields()), m_columns(columns),
      m_readOnly(readOnly)
{
}

void TRecordTable::open()
{
    // Read before the reset starts: if the store throws here, the old rows and the current row
    // stay as they were.
    const QVector<Row> rows = m_store.rows();
    beginResetModel();
    m_rows = rows;
    m_current = -1;
    endResetModel();
    setCurrent(m_rows.isEmpty() ? -1 : 0);
}

qint64 TRecordTable::code() const
{
    return m_current < 0 ? 0 : m_pending.code;
}

QVariant TRecordTable::field(const QString &name) const
{
    const int i = int(m_fields.indexOf(name));
    return (m_current < 0 || i < 0) ? QVariant() : m_pending.values.at(i);
}

void TRecordTable::setField(const QString &name, const QVariant &value)
{
    const int i = int(m_fields.indexOf(name));
    if (i < 0 || m_current < 0 || m_state == dsBrowse || m_pending.values.at(i) == value)
        return;
    m_pending.values[i] = value;
    m_modified = true;
    emit dataChanged(index(m_current, 0), index(m_current, columnCount() - 1));
}

void TRecordTable::setCode(qint64 code)
{
    if (m_current < 0 || m_state == dsBrowse || m_pending.code == code)
        return;
    m_pending.code = code;
    m_modified = true;
}

void TRecordTable::insert(qint64 code)
{
    if (m_readOnly)
        return;
    // Settles the old row first. A second insert on an untouched new row drops that one, so at
    // most one unstored row exists, and it is the last.
    checkBrowseMode();
    const int row = int(m_rows.size());
    Row r;
    r.code = code;
    r.values.resize(m_fields.size());
    beginInsertRows({}, row, row);
    m_rows.append(r);
    endInsertRows();
    m_beforeInsert = m_current;
    setCurrent(row);
    // setCurrent() has just set dsEdit and announced the row, so the insert state comes after it
    // and the header is repainted to turn the arrow into a star.
    m_state = dsInsert;
    emit headerDataChanged(Qt::Vertical, row, row);
}

void TRecordTable::post()
{
    if (m_current < 0 || m_state == dsBrowse)
        return;
    // A new row is stored even when nothing was changed in it; an existing one is written only if
    // modified, and is found by m_storedCode because its code may have been changed. If the store
    // throws, the lines below are skipped and the changes stay pending for another try.
    if (m_state == dsInsert)
        m_store.insert(m_pending.code, m_pending.values);
    else if (m_modified)
        m_store.update(m_storedCode, m_pending.code, m_pending.values);
    m_rows[m_current] = m_pending;
    m_storedCode = m_pending.code;
    m_state = dsEdit;
    m_modified = false;
    emit dataChanged(index(m_current, 0), index(m_current, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, m_current, m_current);
}

void TRecordTable::checkBrowseMode()
{
    if (m_state == dsBrowse)
        return;
    if (m_modified)
        post();
    else if (m_state == dsInsert)
        cancel();
}

void TRecordTable::cancel()
{
    if (m_state == dsInsert) {
        const qint64 code = m_pending.code;
        removeCurrentRow();
        // With rows 0 to 2 and row 1 current, a new row is row 3; dropping it makes row 1 current
        // again. m_beforeInsert is -1 if the table was empty, and then no row is left either.
        setCurrent(m_rows.isEmpty() ? -1 : qBound(0, m_beforeInsert, int(m_rows.size()) - 1));
        emit newRowDropped(code);
        return;
    }
    if (m_current >= 0)
        setCurrent(m_current);
}

void TRecordTable::removeCurrentRow()
{
    // Views move their own current row while the row goes (already when they hear it is about to),
    // and a grid passes that on as moveTo: nothing may be pending then, and the table, not the
    // view, chooses the next current row.
    const int row = m_current;
    m_current = -1;
    m_state = dsBrowse;
    m_modified = false;
    m_pending = Row();
    m_storedCode = 0;
    const QScopedValueRollback removing(m_removing, true);
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void TRecordTable::moveTo(int row)
{
    if (m_removing || row == m_current || row < 0 || row >= m_rows.size())
        return;
    checkBrowseMode();   // a new row is the last one, so `row` still names the same row
    setCurrent(qMin(row, int(m_rows.size()) - 1));
}

void TRecordTable::deleteCurrent()
{
    if (m_current < 0)
        return;
    if (m_state == dsInsert) {
        cancel();
        return;
    }
    // The store goes first: if it throws, the row is still in the grid and current.
    m_store.remove(m_storedCode);
    const int row = m_current;
    removeCurrentRow();
    // The row that followed moves up to the same index: deleting row 1 of 0 to 2 leaves index 1,
    // the former row 2, while deleting row 2 falls back to row 1.
    setCurrent(m_rows.isEmpty() ? -1 : qMin(row, int(m_rows.size()) - 1));
}

void TRecordTable::setCurrent(int row)
{
    const int previous = m_current;
    m_current = row;
    m_modified = false;
    if (row >= 0) {
        m_pending = m_rows.at(row);
        m_storedCode = m_pending.code;
        m_state = m_readOnly ? dsBrowse : dsEdit;
    } else {
        m_pending = Row();
        m_storedCode = 0;
        m_state = dsBrowse;
    }
    if (previous >= 0 && previous < m_rows.size()) {
        emit dataChanged(index(previous, 0), index(previous, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, previous, previous);
    }
    if (row >= 0) {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, row, row);
    }
    emit currentChanged();
}

QVariant TRecordTable::shownValue(int row, int field) const
{
    // The current row is drawn from m_pending, so the grid shows changes before they are posted.
    const Row &r = row == m_current ? m_pending : m_rows.at(row);
    return field < 0 ? QVariant() : r.values.at(field);
}

int TRecordTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TRecordTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TRecordTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    const TRecordColumn &column = m_columns.at(index.column());
    const QVariant value = shownValue(index.row(), int(m_fields.indexOf(column.field)));
    if (column.color) {
        if (role == Qt::BackgroundRole || role == Qt::DecorationRole) {
            // A null value goes in as -1; a colour that comes back invalid leaves the cell
            // unpainted.
            const QColor c = ColorFromColorRef(value.isNull() ? -1 : value.toLongLong());
            return c.isValid() ? QVariant(c) : QVariant();
        }
        return {};
    }
    if (role == Qt::DisplayRole)
        return value.toString();
    return {};
}

QVariant TRecordTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < m_columns.size() ? m_columns.at(section).caption : QString();
    if (section != m_current)
        return QString();
    return m_state == dsInsert ? QStringLiteral("*") : QStringLiteral("\u25B6");
}
