#include "platform/report/ReportLayout.h"

#include "platform/report/ReportText.h"

#include <algorithm>
#include <map>

namespace {

constexpr double kEpsilon = 0.01;

struct BandInstance
{
    QVector<ReportItem> items;
    QVector<bool> pageFields;   // per item
    double height = 0;
    int row = -1;
};

class Layouter
{
public:
    Layouter(const ReportTemplate &report, const ReportTable &data) : m_report(report), m_data(data) {}

    ReportDocument run();

private:
    quint16 fontIndex(const ReportFont &font);
    BandInstance makeBand(const ReportBand &band, int row, const qint64 *sums);
    void buildInstances();
    void paginate();
    void startPage(int row);
    void place(BandInstance &band);
    BandInstance splitOff(BandInstance &band, double cut);

    const ReportTemplate &m_report;
    const ReportTable &m_data;
    ReportDocument m_doc;
    ReportTextMeasure m_measure;

    QVector<BandInstance> m_instances;
    QVector<int> m_keepEnd;            // per instance: end of a group kept together starting there
    QVector<bool> m_withNext;          // per instance: stays on the page of the instance that follows
    QVector<qint64> m_sums;            // (groups + 1) scopes of every sum; scope 0 is the report

    double m_y = 0;
    double m_bodyTop = 0;
    double m_bodyBottom = 0;
    QVector<QPair<int, int>> m_pageFieldItems;   // page, item
    quint16 m_lastColumn = 0;
};

quint16 Layouter::fontIndex(const ReportFont &font)
{
    for (int i = 0; i < m_doc.fonts.size(); ++i)
        if (m_doc.fonts[i] == font)
            return quint16(i);
    m_doc.fonts.append(font);
    return quint16(m_doc.fonts.size() - 1);
}

BandInstance Layouter::makeBand(const ReportBand &band, int row, const qint64 *sums)
{
    BandInstance out;
    out.row = row;
    out.items.reserve(band.items.size());
    out.pageFields.reserve(band.items.size());
    const ReportContext ctx(m_data, row, sums);
    struct Growth { double top; double bottom; double left; double right; double grown; int index; };
    QVector<Growth> growers;
    for (const ReportBandItem &source : band.items) {
        ReportItem item;
        item.kind = source.kind;
        item.rect = source.rect;
        item.align = source.align;
        if (source.kind == ReportItem::Text) {
            item.font = fontIndex(source.font);
            item.lineHeight = m_measure.lineHeight(source.font);
            ReportCell cell = source.value ? source.value(ctx) : ReportCell(source.text);
            item.number = cell.number;
            item.numberKind = cell.numberKind;
            if (source.grows) {
                const QStringList lines = m_measure.wrap(source.font, cell.text, source.rect.width());
                item.text = lines.join(QLatin1Char('\n'));
                const double needed = lines.size() * item.lineHeight;
                if (needed > source.rect.height()) {
                    item.rect.setHeight(needed);
                    growers.append({source.rect.top(), source.rect.bottom(), source.rect.left(),
                                    source.rect.right(), needed - source.rect.height(), int(out.items.size())});
                }
            } else {
                item.text = std::move(cell.text);
                if (item.text.contains(QLatin1Char('\r'))) {
                    item.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
                    item.text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
                }
            }
        }
        out.items.append(std::move(item));
        out.pageFields.append(source.pageFields);
    }
    // Items below a grown item, in its columns, move down by its growth (and by what moved it).
    auto under = [](const Growth &g, const QRectF &r) {
        return g.bottom <= r.top() + kEpsilon && r.left() < g.right - kEpsilon && r.right() > g.left + kEpsilon;
    };
    std::sort(growers.begin(), growers.end(), [](const Growth &a, const Growth &b) { return a.top < b.top; });
    QVector<double> growerShift(growers.size(), 0);
    for (int g = 0; g < growers.size(); ++g)
        for (int h = 0; h < g; ++h)
            if (under(growers[h], QRectF(growers[g].left, growers[g].top, growers[g].right - growers[g].left,
                                         growers[g].bottom - growers[g].top)))
                growerShift[g] = std::max(growerShift[g], growerShift[h] + growers[h].grown);
    double extra = 0;
    for (int g = 0; g < growers.size(); ++g)
        extra = std::max(extra, growerShift[g] + growers[g].grown);
    if (!growers.isEmpty()) {
        for (int i = 0; i < out.items.size(); ++i) {
            const QRectF &designed = band.items[i].rect;
            double shift = 0;
            for (int g = 0; g < growers.size(); ++g)
                if (growers[g].index != i && under(growers[g], designed))
                    shift = std::max(shift, growerShift[g] + growers[g].grown);
            out.items[i].rect.translate(0, shift);
        }
    }
    out.height = band.height + extra;
    if (band.columnsApart) {
        std::map<qint64, quint16> columns;   // left edge (tenths of a point) -> column
        for (const ReportItem &item : out.items)
            columns.emplace(qRound64(item.rect.left() * 10), 0);
        for (auto &[left, column] : columns) {
            m_lastColumn = quint16(m_lastColumn % 0xFFFF + 1);
            column = m_lastColumn;
        }
        for (ReportItem &item : out.items)
            item.column = columns[qRound64(item.rect.left() * 10)];
    }
    return out;
}

void Layouter::buildInstances()
{
    const int groupCount = int(m_report.groups.size());
    const int sumCount = int(m_report.sums.size());
    m_sums.fill(0, (groupCount + 1) * sumCount);
    const qint64 *reportSums = m_sums.constData();
    auto scopeSums = [&](int group) { return m_sums.constData() + (group + 1) * sumCount; };
    QVector<int> keepStart(groupCount, -1);

    auto emitBand = [&](const ReportBand &band, int row, const qint64 *sums, bool withNext = false) {
        if (band.isEmpty())
            return;
        m_instances.append(makeBand(band, row, sums));
        m_keepEnd.append(-1);
        m_withNext.append(withNext);
    };
    auto closeGroups = [&](int from, int row) {
        for (int g = groupCount - 1; g >= from; --g) {
            const ReportGroup &group = m_report.groups[g];
            if (group.footerKeepsWithData && !group.footer.isEmpty() && !m_withNext.isEmpty())
                m_withNext.last() = true;
            emitBand(group.footer, row, scopeSums(g));
            if (keepStart[g] >= 0 && keepStart[g] < m_instances.size())
                m_keepEnd[keepStart[g]] = int(m_instances.size());
            keepStart[g] = -1;
        }
    };

    const int rows = m_data.rowCount();
    m_instances.reserve(rows + 16);
    m_keepEnd.reserve(rows + 16);
    m_withNext.reserve(rows + 16);
    emitBand(m_report.reportHeader, rows > 0 ? 0 : -1, reportSums);
    QVector<qint64> rowValues(sumCount);
    for (int r = 0; r < rows; ++r) {
        int changed = r == 0 ? 0 : groupCount;
        for (int g = 0; r > 0 && g < groupCount; ++g) {
            const int column = m_report.groups[g].keyColumn;
            if (column >= 0 && m_data.value(r, column) != m_data.value(r - 1, column)) {
                changed = g;
                break;
            }
        }
        if (r > 0)
            closeGroups(changed, r - 1);
        for (int g = changed; g < groupCount; ++g) {
            std::fill(m_sums.begin() + (g + 1) * sumCount, m_sums.begin() + (g + 2) * sumCount, 0);
            if (m_report.groups[g].keepTogether)
                keepStart[g] = int(m_instances.size());
            emitBand(m_report.groups[g].header, r, reportSums, m_report.groups[g].keepWithData);
        }
        const ReportContext ctx(m_data, r, reportSums);
        for (int s = 0; s < sumCount; ++s)
            rowValues[s] = m_report.sums[s](ctx);
        for (int scope = 0; scope <= groupCount; ++scope)
            for (int s = 0; s < sumCount; ++s)
                m_sums[scope * sumCount + s] += rowValues[s];
        emitBand(m_report.masterData, r, reportSums);
    }
    if (rows > 0)
        closeGroups(0, rows - 1);
    emitBand(m_report.reportFooter, rows > 0 ? rows - 1 : -1, reportSums);
}

void Layouter::startPage(int row)
{
    m_doc.pages.append(ReportPage());
    if (m_doc.pages.size() > 1)
        m_doc.pages.last().items.reserve(m_doc.pages[m_doc.pages.size() - 2].items.size());
    const double top = m_report.margins.top();
    BandInstance header = makeBand(m_report.pageHeader, row, m_sums.constData());
    BandInstance footer = makeBand(m_report.pageFooter, row, m_sums.constData());
    m_bodyBottom = m_report.pageSize.height() - m_report.margins.bottom() - footer.height;
    m_y = m_bodyBottom;
    place(footer);
    m_y = top;
    place(header);
    m_bodyTop = m_y;
}

void Layouter::place(BandInstance &band)
{
    ReportPage &page = m_doc.pages.last();
    const int pageIndex = int(m_doc.pages.size()) - 1;
    for (int i = 0; i < band.items.size(); ++i) {
        ReportItem &item = band.items[i];
        item.rect.translate(m_report.margins.left(), m_y);
        if (band.pageFields[i])
            m_pageFieldItems.append({pageIndex, int(page.items.size())});
        page.items.append(std::move(item));
    }
    m_y += band.height;
}

// Cuts a band taller than the room left: what lies above `cut` stays in `band`, the rest is returned
// with its positions from the cut. Lines of a text that crosses the cut are divided between them.
BandInstance Layouter::splitOff(BandInstance &band, double cut)
{
    BandInstance rest;
    rest.row = band.row;
    BandInstance kept;
    kept.row = band.row;
    for (int i = 0; i < band.items.size(); ++i) {
        ReportItem &item = band.items[i];
        const bool fields = band.pageFields[i];
        if (item.rect.bottom() <= cut + kEpsilon) {
            kept.items.append(std::move(item));
            kept.pageFields.append(fields);
            continue;
        }
        if (item.kind == ReportItem::Text && item.lineHeight > 0 && item.rect.top() < cut) {
            QStringList lines = item.text.split(QLatin1Char('\n'));
            const int fit = int((cut - item.rect.top() + kEpsilon) / item.lineHeight);
            if (fit > 0 && fit < lines.size()) {
                ReportItem head = item;
                head.text = lines.mid(0, fit).join(QLatin1Char('\n'));
                head.rect.setHeight(fit * item.lineHeight);
                kept.items.append(std::move(head));
                kept.pageFields.append(fields);
                item.text = lines.mid(fit).join(QLatin1Char('\n'));
                item.rect = QRectF(item.rect.left(), 0, item.rect.width(), (lines.size() - fit) * item.lineHeight);
                rest.items.append(std::move(item));
                rest.pageFields.append(fields);
                continue;
            }
        }
        item.rect.translate(0, -std::min(cut, item.rect.top()));
        rest.items.append(std::move(item));
        rest.pageFields.append(fields);
    }
    kept.height = cut;
    rest.height = std::max(0.0, band.height - cut);
    for (const ReportItem &item : rest.items)
        rest.height = std::max(rest.height, item.rect.bottom());
    band = std::move(kept);
    return rest;
}

void Layouter::paginate()
{
    QVector<double> before(m_instances.size() + 1, 0);   // heights of the instances before i
    for (int i = 0; i < m_instances.size(); ++i)
        before[i + 1] = before[i] + m_instances[i].height;

    startPage(m_instances.isEmpty() ? -1 : m_instances.first().row);
    for (int i = 0; i < m_instances.size(); ++i) {
        BandInstance &band = m_instances[i];
        const bool pageEmpty = m_y <= m_bodyTop + kEpsilon;
        if (!pageEmpty && m_keepEnd[i] >= 0) {
            const double group = before[m_keepEnd[i]] - before[i];
            if (m_y + group > m_bodyBottom + kEpsilon && group <= m_bodyBottom - m_bodyTop + kEpsilon)
                startPage(band.row);
        }
        if (m_withNext[i] && m_y > m_bodyTop + kEpsilon) {
            // A header never ends a page, nor a footer begins one: what is chained goes together.
            int j = i;
            while (j + 1 < m_instances.size() && m_withNext[j])
                ++j;
            const double chain = before[j + 1] - before[i];
            if (m_y + chain > m_bodyBottom + kEpsilon && chain <= m_bodyBottom - m_bodyTop + kEpsilon)
                startPage(band.row);
        }
        if (m_y > m_bodyTop + kEpsilon && m_y + band.height > m_bodyBottom + kEpsilon)
            startPage(band.row);
        while (m_y + band.height > m_bodyBottom + kEpsilon) {
            const double room = m_bodyBottom - m_y;
            const double height = band.height;
            BandInstance rest = splitOff(band, room);
            if (band.items.isEmpty() && rest.height >= height - kEpsilon) {
                // Nothing fits even on an empty page: place it whole rather than loop.
                band = std::move(rest);
                break;
            }
            place(band);
            startPage(rest.row);
            band = std::move(rest);
        }
        place(band);
        band = BandInstance();   // its items now live on the page
    }
}

ReportDocument Layouter::run()
{
    m_doc.title = m_report.title;
    m_doc.pageSize = m_report.pageSize;
    m_doc.margins = m_report.margins;
    m_doc.exportInfo = m_report.exportInfo;
    buildInstances();
    paginate();
    m_instances.clear();
    const int total = int(m_doc.pages.size());
    for (const auto &[page, item] : m_pageFieldItems) {
        QString &text = m_doc.pages[page].items[item].text;
        text = FillPageFields(text, page + 1, total);
    }
    return std::move(m_doc);
}

} // namespace

ReportDocument LayoutReport(const ReportTemplate &report, const ReportTable &data)
{
    return Layouter(report, data).run();
}

QString FillPageFields(QString text, int page, int totalPages)
{
    text.replace(QLatin1String("[Page#]"), QString::number(page));
    text.replace(QLatin1String("[TotalPages#]"), QString::number(totalPages));
    return text;
}

QVector<ReportLine> ReportPageLines(const ReportPage &page, bool columnsApart)
{
    // Tops are rounded to a tenth of a point, so items printed side by side share their line.
    // The lines of a column kept apart sort at the top of its column, in column order.
    struct Key
    {
        qint64 top;
        quint16 column;
        qint64 y;
        auto operator<=>(const Key &) const = default;
    };
    std::map<quint16, qint64> columnTops;
    if (columnsApart)
        for (const ReportItem &item : page.items)
            if (item.kind == ReportItem::Text && item.column) {
                const qint64 top = qRound64(item.rect.top() * 10);
                const auto [at, added] = columnTops.emplace(item.column, top);
                if (!added)
                    at->second = std::min(at->second, top);
            }
    std::map<Key, ReportLine> lines;
    for (const ReportItem &item : page.items) {
        if (item.kind != ReportItem::Text)
            continue;
        const QStringList texts = item.text.split(QLatin1Char('\n'));
        for (int i = 0; i < texts.size(); ++i) {
            if (texts[i].isEmpty() && texts.size() > 1)
                continue;
            const double y = item.rect.top() + i * item.lineHeight;
            const qint64 tenths = qRound64(y * 10);
            const Key key = columnsApart && item.column ? Key{columnTops[item.column], item.column, tenths}
                                                         : Key{tenths, 0, 0};
            ReportLine &line = lines[key];
            line.y = y;
            line.parts.append({item.rect.left(), item.rect.width(), item.align, texts[i], &item});
        }
    }
    QVector<ReportLine> out;
    out.reserve(int(lines.size()));
    for (auto &[key, line] : lines) {
        std::stable_sort(line.parts.begin(), line.parts.end(),
                         [](const ReportLinePart &a, const ReportLinePart &b) { return a.x < b.x; });
        out.append(std::move(line));
    }
    return out;
}
