/*
 * Cells live in two parallel arrays, an eight-byte slot and a kind tag, addressed as row times
 * width plus column. appendRow chooses the tag and stores either a number or an index into one of
 * two side lists, and value reads the tag to rebuild the variant. Both arrays must grow together,
 * since a slot cannot be read without its tag.
 */
#include "platform/report/ReportData.h"

ReportTable::ReportTable(const QStringList &columns) : m_columns(columns)
{
    // When a name occurs twice the first position wins: for columns a, b, a the name a maps to 0,
    // and the third column is reached by number.
    for (int i = 0; i < columns.size(); ++i)
        if (!m_index.contains(columns[i]))
            m_index.insert(columns[i], i);
}

QVariant ReportTable::value(int row, int column) const
{
    const qsizetype at = qsizetype(row) * m_columns.size() + column;
    const Cell cell = m_cells[at];
    switch (m_kinds[at]) {
    case Int: return QVariant(int(cell.integer));
    case LongLong: return QVariant(qlonglong(cell.integer));
    case Double: return QVariant(cell.real);
    case Bool: return QVariant(cell.integer != 0);
    case String: return QVariant(m_strings[cell.index]);
    case Other: break;
    }
    return m_others[cell.index];
}

void ReportTable::appendRow(QVector<QVariant> cells)
{
    const int width = int(m_columns.size());
    const qsizetype start = m_cells.size();
    m_cells.resize(start + width);
    m_kinds.resize(start + width);
    for (int c = 0; c < width; ++c) {
        const QVariant &v = c < cells.size() ? cells[c] : QVariant();
        Cell &cell = m_cells[start + c];
        Kind &kind = m_kinds[start + c];
        kind = Other;
        if (!v.isNull()) {
            switch (v.typeId()) {
            case QMetaType::Int: kind = Int; cell.integer = v.toInt(); break;
            case QMetaType::LongLong: kind = LongLong; cell.integer = v.toLongLong(); break;
            case QMetaType::Double: kind = Double; cell.real = v.toDouble(); break;
            case QMetaType::Bool: kind = Bool; cell.integer = v.toBool(); break;
            case QMetaType::QString: {
                kind = String;
                QString text = v.toString();
                // The cell above lies one width back: with 3 columns and start 6, column 1
                // compares with slot 4. In the first row this is negative, so m_rows must be
                // tested before it is used.
                const qsizetype above = start - width + c;
                if (m_rows > 0 && m_kinds[above] == String && m_strings[m_cells[above].index] == text) {
                    cell.index = m_cells[above].index;
                } else {
                    cell.index = m_strings.size();
                    m_strings.append(std::move(text));
                }
                break;
            }
            default: break;
            }
        }
        if (kind == Other) {
            const qsizetype above = start - width + c;
            // The types are compared first because QVariant's == can convert between types, and
            // sharing must not change the type value() gives back.
            if (m_rows > 0 && m_kinds[above] == Other && m_others[m_cells[above].index].typeId() == v.typeId()
                && m_others[m_cells[above].index] == v) {
                cell.index = m_cells[above].index;
            } else {
                cell.index = m_others.size();
                m_others.append(v);
            }
        }
    }
    ++m_rows;
}

void ReportTable::reserve(int rows)
{
    m_cells.reserve(qsizetype(rows) * m_columns.size());
    m_kinds.reserve(qsizetype(rows) * m_columns.size());
}
