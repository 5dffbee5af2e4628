#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QmDataChanges;

// The small tables that are edited whole, a row at a time: the company row, customers,
// categories and priorities.
enum class TLookupTable { Company, Customers, Category, Priority };

// One stored row: its key and the values of the store's fields, in their order.
struct TLookupRow
{
    qint64 code = 0;
    QVariantList values;
};

// Every read and write of one lookup table's rows, limited to the fields given. Each write is
// one transaction: a row is added, changed, or deleted together with the links other tables
// hold to it (projects lose their customer, tasks their priority, tasks and periods their
// category). After a write is committed the hub hears lookupChanged with
// the table's name ("Company", "Customers", "Category", "Priority"). Every call throws SqlError
// on a database error, and a failed write leaves the file as it was.
class QmLookupStore
{
public:
    QmLookupStore(const QSqlDatabase &db, QmDataChanges &changes, TLookupTable table, const QStringList &fields);

    TLookupTable table() const { return m_table; }
    QStringList fields() const { return m_fields; }

    // The rows in key order.
    QVector<TLookupRow> rows() const;

    // values: one for each field, in the fields' order.
    void insert(qint64 code, const QVariantList &values);
    // The row stored as storedCode takes the key code (the company row is renumbered to 0).
    void update(qint64 storedCode, qint64 code, const QVariantList &values);
    // Deletes the row; what linked to it stays and links to nothing.
    void remove(qint64 code);
    // How many rows of other tables link to the row code.
    int linkCount(qint64 code) const;

    // The key for a new row from the table's record numbers (customers count on their own,
    // categories and priorities share one counter); the company row takes 0.
    qint64 newCode() const;
    // A key newCode() handed out for a row that was never stored: it is handed out again first.
    void giveBackCode(qint64 code) const;

private:
    void announce() const;

    QSqlDatabase m_db;
    QmDataChanges *m_changes;   // never null
    TLookupTable m_table;
    QStringList m_fields;
};
