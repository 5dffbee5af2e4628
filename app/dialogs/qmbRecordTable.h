#pragma once
#include "app/data/QmLookupStore.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <QVector>

// A grid column of a record table: a field's text, or its colour value shown as a swatch.
struct TRecordColumn
{
    QString caption;
    QString field;
    bool color = false;
};

// The rows of one small table as a record dialog edits them: one current row whose changes are
// pending until posted, a new row that is numbered at once but stored only by a post, and moving
// to another row posting what is pending. Shown in a grid through the model interface; the store
// does the reading and writing.
class TRecordTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum State { dsBrowse, dsEdit, dsInsert };

    // The store's fields are the columns the dialog edits besides the key iCode. A read-only
    // table never leaves the browse state.
    TRecordTable(const QmLookupStore &store, const QList<TRecordColumn> &columns, bool readOnly,
                 QObject *parent = nullptr);

    QmLookupStore &store() { return m_store; }

    // Reads the rows in key order and makes the first current (in edit state). Throws SqlError.
    void open();

    int current() const { return m_current; }
    State state() const { return m_state; }
    bool isModified() const { return m_modified; }
    qint64 code() const;
    QVariant field(const QString &name) const;
    // Changes the current row's value; nothing happens without a row in edit or insert state.
    void setField(const QString &name, const QVariant &value);
    void setCode(qint64 code);

    // Posts the pending changes (if any), then appends a row numbered `code` in insert state.
    void insert(qint64 code);
    // Writes the current row's pending changes; the row stays current in edit state. Throws SqlError.
    void post();
    // Posts pending changes when there are any; drops an untouched new row.
    void checkBrowseMode();
    // Drops the pending changes; a new row disappears (newRowDropped).
    void cancel();
    // Posts pending changes, then makes `row` current; ignored while a row is being removed.
    // Throws SqlError (the current row stays).
    void moveTo(int row);
    // Deletes the current row with the links to it (a new one is only dropped); the next row
    // becomes current. Throws SqlError.
    void deleteCurrent();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // Another row became current, or the current row was reread: editors take its values.
    void currentChanged();
    // A new row numbered `code` was dropped before it was ever stored.
    void newRowDropped(qint64 code);

private:
    using Row = TLookupRow;
    void setCurrent(int row);
    void removeCurrentRow();
    void enterEdit();
    QVariant shownValue(int row, int field) const;

    QmLookupStore m_store;
    QStringList m_fields;
    QList<TRecordColumn> m_columns;
    bool m_readOnly;

    QVector<Row> m_rows;         // as stored; a new row is last until posted
    int m_current = -1;
    State m_state = dsBrowse;
    bool m_modified = false;
    Row m_pending;               // the current row with its pending changes
    qint64 m_storedCode = 0;     // the current row's key as stored
    int m_beforeInsert = -1;     // the row that was current when a new one was inserted
    bool m_removing = false;     // a row is being taken out; moveTo waits for the new current row
};
