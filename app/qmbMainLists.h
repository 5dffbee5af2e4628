#pragma once
#include <QAbstractTableModel>
#include <QVector>
#include <optional>

#include "app/data/QmPeriodQueries.h"
#include "app/qmbMainSettings.h"

// The three lists of the main window as models over rows read from the data file.

// One project or task row of the main window's lists: the stored columns and what the kind keeps besides.
struct TListRow : TNamedRecord
{
    bool track = false;      // projects: bTrack; tasks: bTrackOnly
    qint64 remembered = 0;   // projects: iCodeA (last task); tasks: iLastSelectedPeriod

    bool operator==(const TListRow &) const = default;
};

// The stored projects or tasks as the lists show them.
QVector<TListRow> ListRows(const QVector<TProjectRecord> &projects);
QVector<TListRow> ListRows(const QVector<TTaskRecord> &tasks);

// Projects or tasks: "<name>", "Work Time" and "%" (editable on a writable file), coloured by the
// row colour rule. An edited "%" is only handed on to be stored: the row shows it once the file
// announces it, and keeps its old value when the write failed.
class TNamedListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColName, ColWorkTime, ColProgress, ColumnCount };

    TNamedListModel(const QString &nameCaption, const TRowColors *colors, QObject *parent = nullptr);

    void setRows(QVector<TListRow> rows);
    void clear() { setRows({}); }
    const QVector<TListRow> &rows() const { return m_rows; }
    int rowOfCode(qint64 code) const;
    // Takes rows of the same codes in the same order in place: only rows that changed repaint.
    // False, changing nothing, when the codes or their order differ.
    bool updateRows(const QVector<TListRow> &rows);
    // Takes the stored totals (by code); only rows whose total changed are repainted.
    void setWorkTimes(const QHash<qint64, double> &times);
    // Repaints after the colours changed.
    void colorsChanged();
    // Whether "%" can be edited: only where the file can store it.
    void setProgressEditable(bool editable) { m_progressEditable = editable; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

signals:
    // The "%" cell was edited; the window stores it (the row keeps its value until then).
    void progressEdited(qint64 iCode, int value);

private:
    QString m_nameCaption;
    const TRowColors *m_colors;
    QVector<TListRow> m_rows;
    bool m_progressEditable = false;
};

// Periods of one task: "Begin Time", "End Time", "Work Time", one empty column and, last, the
// hidden "Date" column (the day of the begin time, the grouping key). The group rows show their
// text in the first column, so the hidden one must not come first.
class TPeriodListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColBegin, ColEnd, ColWorkTime, ColEmpty, ColDate, ColumnCount };

    explicit TPeriodListModel(QObject *parent = nullptr);

    void setRows(QVector<TPeriodRow> rows);
    void clear() { setRows({}); }
    const QVector<TPeriodRow> &rows() const { return m_rows; }
    int rowOfCode(qint64 code) const;
    // Sets the end of one row (the live end of a period being edited).
    // One period changed: its row is replaced, or inserted in iCode order when it is new.
    void putRow(const TPeriodRow &row);
    void removeCode(qint64 code);

    // The fields' display texts: "mm/dd/yyyy" and the time of day; empty for no value. Worked out
    // from the stored value alone (a stored date is wall-clock time: no time zone is consulted).
    static QString DateTimeText(std::optional<double> value);
    // dtMonth: the day of the begin time.
    static QDate PeriodDay(double beginTime);
    // wt: the work time of a finished period, 0h:0m:0s for a running one.
    static QString PeriodWorkTime(const TPeriodRow &row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVector<TPeriodRow> m_rows;
};
