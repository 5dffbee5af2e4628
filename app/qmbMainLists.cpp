/*
 * Turns stored projects, tasks and periods into rows that item views can show. ListRows brings
 * projects and tasks to one row type, so TNamedListModel serves both, while TPeriodListModel holds
 * the periods of a task. Either model is filled whole with setRows, which resets it, or changed in
 * place so that views keep their selection: updateRows and setWorkTimes for the one, putRow and
 * removeCode for the other. An edited percentage leaves through progressEdited and reaches the row
 * only as a later update. Stored dates are split into a day and milliseconds, from which the
 * period texts are built.
 */
#include "app/qmbMainLists.h"

#include "app/data/PeriodFigures.h"
#include "app/data/WorkTimeText.h"
#include "app/qmzStart.h"

#include <QBrush>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

namespace {

// A stored date as its day and the milliseconds of that day, the way the date helpers read it.
struct OleParts
{
    QDate date;
    int ms = 0;
};

// Pure arithmetic (days since 1899-12-30, the fraction as the time of day, whole milliseconds):
// building a local QDateTime per value would consult the time-zone rules every time.
std::optional<OleParts> splitOleDate(double value)
{
    constexpr qint64 msPerDay = 86400000;
    // The cast to qint64 below is undefined for NaN, infinity or huge values. The limit also keeps
    // the latest year below 10000, so it fits the four digits of DateTimeText.
    if (!std::isfinite(value) || std::fabs(value) > 2.9e6)
        return std::nullopt;
    qint64 days = qint64(std::trunc(value));
    // The fraction counts forward from midnight even for negative values: -1.25 gives day -1 and
    // 0.25, which is 1899-12-29 06:00.
    qint64 ms = std::llround(std::fabs(value - double(days)) * double(msPerDay));
    // A fraction just under 1 can round up to a full 86400000 ms; it becomes 00:00 of the next
    // day, as no clock time reads 24:00.
    if (ms >= msPerDay) {
        ms -= msPerDay;
        ++days;
    }
    return OleParts{QDate(1899, 12, 30).addDays(days), int(ms)};
}

// The row holding this code, or -1.
template <typename Row>
int indexOfCode(const QVector<Row> &rows, std::type_identity_t<qint64 Row::*> codeField, qint64 code)
{
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).*codeField == code)
            return i;
    return -1;
}
}

namespace {

// The rows a list shows, from stored rows and what each kind keeps besides the common columns.
template<class Record, class Extra>
QVector<TListRow> listRows(const QVector<Record> &records, Extra extra)
{
    QVector<TListRow> rows;
    rows.reserve(records.size());
    for (const Record &r : records) {
        const auto [track, remembered] = extra(r);
        // r fills only the TNamedRecord base, the columns both kinds share; the two values from
        // extra follow in the order TListRow declares them.
        rows.append(TListRow{r, track, remembered});
    }
    return rows;
}

} // namespace

QVector<TListRow> ListRows(const QVector<TProjectRecord> &projects)
{
    return listRows(projects, [](const TProjectRecord &p) { return std::pair(p.track, p.lastTask); });
}

QVector<TListRow> ListRows(const QVector<TTaskRecord> &tasks)
{
    return listRows(tasks, [](const TTaskRecord &t) { return std::pair(t.trackOnly, t.lastPeriod); });
}

// colors is kept as a pointer and read at each paint, so it must not be null and must outlive the
// model.
TNamedListModel::TNamedListModel(const QString &nameCaption, const TRowColors *colors,
                                 QObject *parent)
    : QAbstractTableModel(parent), m_nameCaption(nameCaption), m_colors(colors)
{
}

void TNamedListModel::setRows(QVector<TListRow> rows)
{
    // A reset makes attached views drop their selection and current row, so whoever calls this has
    // to restore them.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int TNamedListModel::rowOfCode(qint64 code) const
{
    return indexOfCode(m_rows, &TListRow::code, code);
}

bool TNamedListModel::updateRows(const QVector<TListRow> &rows)
{
    // Comparing with both end iterators also rejects lists of different length, so the loop below
    // can use one index for both. After false the caller needs setRows.
    if (!std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(), m_rows.cend(),
                    [](const TListRow &a, const TListRow &b) { return a.code == b.code; }))
        return false;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i) == rows.at(i))
            continue;
        m_rows[i] = rows.at(i);
        emit dataChanged(index(i, 0), index(i, ColumnCount - 1));
    }
    return true;
}

void TNamedListModel::setWorkTimes(const QHash<qint64, double> &times)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        const auto it = times.constFind(m_rows.at(i).code);
        // A code without an entry in times keeps its old total; it is not set to zero.
        if (it == times.constEnd() || *it == m_rows.at(i).workTime)
            continue;
        m_rows[i].workTime = *it;
        emit dataChanged(index(i, ColWorkTime), index(i, ColWorkTime), {Qt::DisplayRole});
    }
}

void TNamedListModel::colorsChanged()
{
    // An empty list has no valid first or last index to announce.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1),
                         {Qt::ForegroundRole, Qt::BackgroundRole});
}

int TNamedListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TNamedListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TNamedListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const TListRow &r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case ColName: return r.name;
        case ColWorkTime: return WorkTimeText(std::fabs(r.workTime));
        case ColProgress: return r.progress;
        }
        return {};
    case Qt::TextAlignmentRole:
        return index.column() == ColName ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        const TShownRowColors shown = ShownRowColors(*m_colors, r.hide, r.payable, r.paidUp, QGuiApplication::palette());
        const QColor &color = role == Qt::ForegroundRole ? shown.font : shown.background;
        // An invalid colour means the rule sets none; the empty QVariant lets the view use its
        // own.
        return color.isValid() ? QVariant(QBrush(color)) : QVariant();
    }
    }
    return {};
}

QVariant TNamedListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColName: return m_nameCaption;
    case ColWorkTime: return QStringLiteral("Work Time");
    case ColProgress: return QStringLiteral("%");
    }
    return {};
}

Qt::ItemFlags TNamedListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == ColProgress && m_progressEditable)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TNamedListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // An invalid index has column -1 and is turned away by the column test. The editable flag is
    // tested again because code can call setData without asking flags().
    if (role != Qt::EditRole || index.column() != ColProgress || index.row() >= m_rows.size()
        || !m_progressEditable)
        return false;
    bool ok = false;
    const int v = value.toInt(&ok);
    if (!ok || v < 0 || v > 100)
        return false;
    const TListRow &r = m_rows.at(index.row());
    // An unchanged value counts as accepted without causing a write.
    if (r.progress == v)
        return true;
    // The store's announcement brings the stored value into the row.
    emit progressEdited(r.code, v);
    // Handlers of the signal may have replaced the rows, so r must not be used any more and the
    // row is looked up afresh. If 40 was edited to 60 and the write failed, the row still holds 40
    // and the result is false.
    return index.row() < m_rows.size() && m_rows.at(index.row()).progress == v;
}

// ---------------------------------------------------------------------------------------------

TPeriodListModel::TPeriodListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TPeriodListModel::setRows(QVector<TPeriodRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int TPeriodListModel::rowOfCode(qint64 code) const
{
    return indexOfCode(m_rows, &TPeriodRow::iCode, code);
}

void TPeriodListModel::putRow(const TPeriodRow &row)
{
    // The binary search needs the rows in ascending iCode order, so setRows must be given them
    // that way. With codes 3, 7, 9, code 7 replaces row 1, 8 is inserted at row 2 and 12 is
    // appended at row 3.
    const auto at = std::lower_bound(m_rows.cbegin(), m_rows.cend(), row.iCode,
                                     [](const TPeriodRow &r, qint64 code) { return r.iCode < code; });
    const int i = int(at - m_rows.cbegin());
    if (i < m_rows.size() && m_rows.at(i).iCode == row.iCode) {
        m_rows[i] = row;
        emit dataChanged(index(i, 0), index(i, ColumnCount - 1));
        return;
    }
    beginInsertRows({}, i, i);
    m_rows.insert(i, row);
    endInsertRows();
}

void TPeriodListModel::removeCode(qint64 code)
{
    // A code that is not listed, such as a period of another task, is ignored.
    const int i = rowOfCode(code);
    if (i < 0)
        return;
    beginRemoveRows({}, i, i);
    m_rows.remove(i);
    endRemoveRows();
}

QString TPeriodListModel::DateTimeText(std::optional<double> value)
{
    const std::optional<OleParts> parts = value ? splitOleDate(*value) : std::nullopt;
    if (!parts)
        return {};
    int y = 0, m = 0, d = 0;
    parts->date.getDate(&y, &m, &d);
    const int s = parts->ms / 1000;
    // QString::arg, not a QDateTime: the list formats tens of thousands of these.
    const QChar zero(u'0');
    // For example 2.75 gives "01/01/1900 18:00:00". The padding matters: data() cuts the time out
    // at position 11, just after the date and the space.
    return QStringLiteral("%1/%2/%3 %4:%5:%6")
        .arg(m, 2, 10, zero)
        .arg(d, 2, 10, zero)
        .arg(y, 4, 10, zero)
        .arg(s / 3600, 2, 10, zero)
        .arg(s / 60 % 60, 2, 10, zero)
        .arg(s % 60, 2, 10, zero);
}

QDate TPeriodListModel::PeriodDay(double beginTime)
{
    const std::optional<OleParts> parts = splitOleDate(beginTime);
    return parts ? parts->date : QDate();
}

QString TPeriodListModel::PeriodWorkTime(const TPeriodRow &row)
{
    // An empty end reads as 0, like a running period.
    if (!row.dtEndTime || *row.dtEndTime == 0)
        return WorkTimeText(0);
    // The length is passed on as a fraction of a day: 90 minutes are 5400000 ms, or 0.0625. An end
    // before the begin shows the same positive length.
    return WorkTimeText(double(std::llabs(PeriodDurationMs(row.dtBeginTime, *row.dtEndTime))) / 86400000.0);
}

int TPeriodListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TPeriodListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TPeriodListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const TPeriodRow &r = m_rows.at(index.row());
    // This must come before the general branch, which also takes EditRole and would return
    // formatted text. A QDate compares by calendar, whatever the date format.
    if (role == Qt::EditRole && index.column() == ColDate)
        return PeriodDay(r.dtBeginTime);
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
        case ColDate: return FormatSettings.dateText(PeriodDay(r.dtBeginTime));
        // An absent or unusable value gives an empty text, and mid(11) of that is empty too.
        case ColBegin: return DateTimeText(r.dtBeginTime).mid(11);
        case ColEnd: return DateTimeText(r.dtEndTime).mid(11);
        case ColWorkTime: return PeriodWorkTime(r);
        }
        return {};
    }
    if (role == Qt::TextAlignmentRole && index.column() == ColWorkTime)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TPeriodListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColDate: return QStringLiteral("Date");
    case ColBegin: return QStringLiteral("Begin Time");
    case ColEnd: return QStringLiteral("End Time");
    case ColWorkTime: return QStringLiteral("Work Time");
    }
    // ColEmpty gets a blank caption; the base class would number it 4.
    return QString();
}
