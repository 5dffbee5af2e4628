#pragma once
#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QVector>
#include <optional>

#include "qmbMainSettings.h"

// The three lists of the main window as models over rows read from the data file.

// One project or task row.
struct TListRow
{
    qint64 iCode = 0;
    QString sName;
    QString sDescription;
    double dtWorkTime = 0;
    int iProgress = 0;
    bool bHide = false;
    bool bPayable = false;
    bool bPaidup = false;
    bool bTrack = false;      // projects: bTrack; tasks: bTrackOnly
    qint64 iRemembered = 0;   // projects: iCodeA (last task); tasks: iLastSelectedPeriod
};

// Projects or tasks: "<name>", "Work Time" and "%" (editable), coloured by the row colour rule.
class TNamedListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColName, ColWorkTime, ColProgress, ColumnCount };

    TNamedListModel(const QString &nameCaption, const TRowColors *colors, QObject *parent = nullptr);

    // Projects of the file ("select * From dbQmProjects"), hidden ones only when showHidden.
    static QVector<TListRow> readProjects(const QSqlDatabase &db, bool showHidden);
    // Tasks of one project by priority number (none counts as 0), then name; hidden ones only when
    // showHidden.
    static QVector<TListRow> readTasks(const QSqlDatabase &db, qint64 projectCode, bool showHidden);

    void setRows(QVector<TListRow> rows);
    void clear() { setRows({}); }
    const QVector<TListRow> &rows() const { return m_rows; }
    int rowOfCode(qint64 code) const;
    // Repaints after the colours changed.
    void colorsChanged();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

signals:
    // The "%" cell was edited; the window stores it.
    void progressEdited(qint64 iCode, int value);

private:
    QString m_nameCaption;
    const TRowColors *m_colors;
    QVector<TListRow> m_rows;
};

// One period row.
struct TPeriodRow
{
    qint64 iCode = 0;
    double dtBeginTime = 0;
    std::optional<double> dtEndTime;   // empty while the period runs
    int iCategory = 0;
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

    // The periods of project i and task j ordered by iCode; with the date filter only those that
    // begin at or after from and end at or before to (running ones are never listed then).
    static QVector<TPeriodRow> readPeriods(const QSqlDatabase &db, qint64 projectCode,
                                           qint64 taskCode,
                                           std::optional<std::pair<double, double>> filter);

    void setRows(QVector<TPeriodRow> rows);
    void clear() { setRows({}); }
    const QVector<TPeriodRow> &rows() const { return m_rows; }
    int rowOfCode(qint64 code) const;
    // Sets the end of one row (the live end of a period being edited).
    void setEndTime(int row, double value);

    // The fields' display texts: "mm/dd/yyyy" and the time of day; empty for no value.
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
