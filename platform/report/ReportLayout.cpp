#include "platform/report/ReportLayout.h"

#include "platform/report/ReportText.h"

#include <QCache>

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

// Bands of the template by number: the report's own, then header 2g and footer 2g + 1 of group g.
enum BandId : qint16 { PageHeader = -5, PageFooter = -4, ReportHeader = -3, ReportFooter = -2, MasterData = -1 };

// A band to print, as the first pass found it: enough to paginate without its items.
struct Instance
{
    double height = 0;
    qint32 row = -1;
    qint32 keepEnd = -1;      // end of a group kept together that starts here
    qint16 band = MasterData;
    bool withNext = false;    // stays on the page of the instance that follows
};

// Where a page begins: an instance, the cuts already made in it (a band continued from the page
// before), and the sums there, so the page can be made again on its own.
struct PageStart
{
    int instance = 0;
    QVector<double> cuts;
    int row = -1;             // what the page header and footer see
    int accumulated = 0;      // rows in the sums
    QVector<qint64> sums;
};

// A memo taller than designed, and what it pushes down.
struct Growth { double top; double bottom; double left; double right; double grown; int index; };

void grow(const ReportBand &band, QVector<Growth> &growers, BandInstance &out);

struct WrapKey
{
    quint16 font;
    double width;
    QString text;
    bool operator==(const WrapKey &) const = default;
};
size_t qHash(const WrapKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.font, key.width, key.text);
}

// Lays a report out in two passes over the rows: the first finds each band's height (only memos
// are measured), the second breaks pages on the heights alone and keeps where each page begins.
// A page's items are made when the page is read, by running the second pass over that page only.
class Layouter : public ReportPageSource
{
public:
    Layouter(const ReportTemplate &report, const ReportTable &data) : m_report(report), m_data(data) {}

    ReportDocument run();
    int pageCount() const { return int(m_pageStarts.size()); }
    ReportPage page(int index) const override
    {
        // Making a page reuses the working state of the layout.
        return const_cast<Layouter *>(this)->makePage(index);
    }

private:
    const ReportBand &band(qint16 id) const;
    const QVector<quint16> &bandFonts(qint16 id);
    quint16 fontIndex(const ReportFont &font);
    QStringList wrapped(quint16 font, const QString &text, double width);
    BandInstance makeBand(qint16 id, int row, const qint64 *sums, bool withItems);
    int changedGroup(int row) const;
    void buildInstances();
    int rowsSummedFor(const Instance &instance) const;
    void sumRowsTo(int rows);
    BandInstance makeInstance(int index);
    void startPage(int row);
    bool breakPage(int instance, const QVector<double> &cuts, int row);
    void paginate(PageStart from);
    void place(BandInstance &band);
    BandInstance splitOff(BandInstance &band, double cut);
    ReportPage makePage(int index);

    // Copies: the document, which makes its pages later, outlives the caller's template and rows.
    const ReportTemplate m_report;
    const ReportTable m_data;
    ReportTextMeasure m_measure;
    QCache<WrapKey, QStringList> m_wraps{20000};
    QVector<ReportFont> m_fonts;
    QVector<double> m_lineHeights;              // per font
    QVector<QVector<quint16>> m_bandFonts;      // per band: the font of each item
    QVector<bool> m_bandFontsKnown;
    int m_sumCount = 0;
    int m_groupCount = 0;

    QVector<Instance> m_instances;
    QVector<double> m_before;                   // heights of the instances before i
    QVector<qint64> m_finalSums;                // what page headers and footers see
    QVector<PageStart> m_pageStarts;

    // Working state of the second pass.
    QVector<qint64> m_sums;                     // (groups + 1) scopes of every sum; scope 0 is the report
    int m_summed = 0;                           // rows in m_sums
    ReportPage *m_page = nullptr;               // the page being made; none while planning
    int m_pageIndex = 0;
    double m_y = 0;
    double m_bodyTop = 0;
    double m_bodyBottom = 0;
    quint16 m_lastColumn = 0;
};

const ReportBand &Layouter::band(qint16 id) const
{
    switch (id) {
    case PageHeader: return m_report.pageHeader;
    case PageFooter: return m_report.pageFooter;
    case ReportHeader: return m_report.reportHeader;
    case ReportFooter: return m_report.reportFooter;
    case MasterData: return m_report.masterData;
    default: break;
    }
    const ReportGroup &group = m_report.groups[id / 2];
    return id % 2 == 0 ? group.header : group.footer;
}

quint16 Layouter::fontIndex(const ReportFont &font)
{
    for (int i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i] == font)
            return quint16(i);
    m_fonts.append(font);
    m_lineHeights.append(m_measure.lineHeight(font));
    return quint16(m_fonts.size() - 1);
}

// The fonts of a band's items, registered in the order the band is first laid out.
const QVector<quint16> &Layouter::bandFonts(qint16 id)
{
    const int slot = id - PageHeader;
    if (!m_bandFontsKnown[slot]) {
        QVector<quint16> &fonts = m_bandFonts[slot];
        for (const ReportBandItem &item : band(id).items)
            fonts.append(item.kind == ReportItem::Text ? fontIndex(item.font) : 0);
        m_bandFontsKnown[slot] = true;
    }
    return m_bandFonts[m_bandFonts.size() > slot ? slot : 0];
}

// Texts are wrapped once per distinct text, font and width (most memos of a report repeat).
QStringList Layouter::wrapped(quint16 font, const QString &text, double width)
{
    WrapKey key{font, width, text};
    if (const QStringList *lines = m_wraps.object(key))
        return *lines;
    const QStringList lines = m_measure.wrap(m_fonts[font], text, width);
    m_wraps.insert(std::move(key), new QStringList(lines));
    return lines;
}

// A band laid out at a row: its height and, withItems, its items. Without items only memos are
// evaluated, as only they change the height.
BandInstance Layouter::makeBand(qint16 id, int row, const qint64 *sums, bool withItems)
{
    const ReportBand &band = this->band(id);
    const QVector<quint16> &fonts = bandFonts(id);
    BandInstance out;
    out.row = row;
    out.height = band.height;
    if (withItems) {
        out.items.reserve(band.items.size());
        out.pageFields.reserve(band.items.size());
    }
    const ReportContext ctx(m_data, row, sums);
    QVector<Growth> growers;
    for (int k = 0; k < band.items.size(); ++k) {
        const ReportBandItem &source = band.items[k];
        if (!withItems && !source.grows)
            continue;
        ReportItem item;
        item.kind = source.kind;
        item.rect = source.rect;
        item.align = source.align;
        if (source.kind == ReportItem::Text) {
            item.font = fonts[k];
            item.lineHeight = m_lineHeights[item.font];
            ReportCell cell = source.value ? source.value(ctx) : ReportCell(source.text);
            item.number = cell.number;
            item.numberKind = cell.numberKind;
            if (source.grows) {
                const QStringList lines = wrapped(item.font, cell.text, source.rect.width());
                const double needed = lines.size() * item.lineHeight;
                if (needed > source.rect.height())
                    growers.append({source.rect.top(), source.rect.bottom(), source.rect.left(),
                                    source.rect.right(), needed - source.rect.height(), k});
                if (!withItems)
                    continue;
                item.text = lines.join(QLatin1Char('\n'));
                if (needed > source.rect.height())
                    item.rect.setHeight(needed);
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
    if (!growers.isEmpty())
        grow(band, growers, out);
    if (withItems && band.columnsApart) {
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

// Items below a grown item, in its columns, move down by its growth (and by what moved it).
void grow(const ReportBand &band, QVector<Growth> &growers, BandInstance &out)
{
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
    for (int i = 0; i < out.items.size(); ++i) {
        const QRectF &designed = band.items[i].rect;
        double shift = 0;
        for (int g = 0; g < growers.size(); ++g)
            if (growers[g].index != i && under(growers[g], designed))
                shift = std::max(shift, growerShift[g] + growers[g].grown);
        out.items[i].rect.translate(0, shift);
    }
    out.height = band.height + extra;
}
// The outermost group that begins at this row (the group count when none does).
int Layouter::changedGroup(int row) const
{
    if (row == 0)
        return 0;
    for (int g = 0; g < m_groupCount; ++g) {
        const int column = m_report.groups[g].keyColumn;
        if (column >= 0 && m_data.value(row, column) != m_data.value(row - 1, column))
            return g;
    }
    return m_groupCount;
}

// The first pass: every band to print in order, with its height, the groups kept together and
// what is chained to the band after it.
void Layouter::buildInstances()
{
    const int sumCount = m_sumCount;
    m_sums.fill(0, (m_groupCount + 1) * sumCount);
    auto scopeSums = [&](int group) { return m_sums.constData() + (group + 1) * sumCount; };
    QVector<int> keepStart(m_groupCount, -1);

    auto emitBand = [&](qint16 id, int row, const qint64 *sums, bool withNext = false) {
        if (band(id).isEmpty())
            return;
        Instance instance;
        instance.height = makeBand(id, row, sums, false).height;
        instance.row = row;
        instance.band = id;
        instance.withNext = withNext;
        m_instances.append(instance);
    };
    auto closeGroups = [&](int from, int row) {
        for (int g = m_groupCount - 1; g >= from; --g) {
            const ReportGroup &group = m_report.groups[g];
            if (group.footerKeepsWithData && !group.footer.isEmpty() && !m_instances.isEmpty())
                m_instances.last().withNext = true;
            emitBand(qint16(2 * g + 1), row, scopeSums(g));
            if (keepStart[g] >= 0 && keepStart[g] < m_instances.size())
                m_instances[keepStart[g]].keepEnd = int(m_instances.size());
            keepStart[g] = -1;
        }
    };

    const int rows = m_data.rowCount();
    m_instances.reserve(rows + 16);
    emitBand(ReportHeader, rows > 0 ? 0 : -1, m_sums.constData());
    QVector<qint64> rowValues(sumCount);
    for (int r = 0; r < rows; ++r) {
        const int changed = changedGroup(r);
        if (r > 0)
            closeGroups(changed, r - 1);
        for (int g = changed; g < m_groupCount; ++g) {
            std::fill(m_sums.begin() + (g + 1) * sumCount, m_sums.begin() + (g + 2) * sumCount, 0);
            if (m_report.groups[g].keepTogether)
                keepStart[g] = int(m_instances.size());
            emitBand(qint16(2 * g), r, m_sums.constData(), m_report.groups[g].keepWithData);
        }
        const ReportContext ctx(m_data, r, m_sums.constData());
        for (int s = 0; s < sumCount; ++s)
            rowValues[s] = m_report.sums[s](ctx);
        for (int scope = 0; scope <= m_groupCount; ++scope)
            for (int s = 0; s < sumCount; ++s)
                m_sums[scope * sumCount + s] += rowValues[s];
        emitBand(MasterData, r, m_sums.constData());
    }
    if (rows > 0)
        closeGroups(0, rows - 1);
    emitBand(ReportFooter, rows > 0 ? rows - 1 : -1, m_sums.constData());
    m_instances.squeeze();
    m_finalSums = m_sums;
    m_before.resize(m_instances.size() + 1);
    m_before[0] = 0;
    for (int i = 0; i < m_instances.size(); ++i)
        m_before[i + 1] = m_before[i] + m_instances[i].height;
}

// How many rows the sums hold when a band is laid out: a header sees the rows before its group,
// a row and a footer the rows up to that row.
int Layouter::rowsSummedFor(const Instance &instance) const
{
    switch (instance.band) {
    case ReportHeader: return 0;
    case ReportFooter: return m_data.rowCount();
    case MasterData: return instance.row + 1;
    default: return instance.band % 2 == 0 ? instance.row : instance.row + 1;
    }
}

// Adds rows to the sums as the first pass did, until they hold `rows` rows.
void Layouter::sumRowsTo(int rows)
{
    const int sumCount = m_sumCount;
    for (; m_summed < rows; ++m_summed) {
        const int r = m_summed;
        for (int g = changedGroup(r); g < m_groupCount; ++g)
            std::fill(m_sums.begin() + (g + 1) * sumCount, m_sums.begin() + (g + 2) * sumCount, 0);
        const ReportContext ctx(m_data, r, m_sums.constData());
        for (int s = 0; s < sumCount; ++s) {
            const qint64 value = m_report.sums[s](ctx);
            for (int scope = 0; scope <= m_groupCount; ++scope)
                m_sums[scope * sumCount + s] += value;
        }
    }
}

BandInstance Layouter::makeInstance(int index)
{
    const Instance &instance = m_instances[index];
    sumRowsTo(rowsSummedFor(instance));
    const bool footer = instance.band >= 0 && instance.band % 2 == 1;
    const qint64 *sums = m_sums.constData() + (footer ? (instance.band / 2 + 1) * m_sumCount : 0);
    return makeBand(instance.band, instance.row, sums, true);
}

void Layouter::startPage(int row)
{
    const bool withItems = m_page != nullptr;
    BandInstance header = makeBand(PageHeader, row, m_finalSums.constData(), withItems);
    BandInstance footer = makeBand(PageFooter, row, m_finalSums.constData(), withItems);
    m_bodyBottom = m_report.pageSize.height() - m_report.margins.bottom() - footer.height;
    m_y = m_bodyBottom;
    place(footer);
    m_y = m_report.margins.top();
    place(header);
    m_bodyTop = m_y;
}

// A page break before `instance` (after `cuts` of it went on earlier pages). While planning it
// notes where the new page begins and starts it; while a page is made it ends that page.
bool Layouter::breakPage(int instance, const QVector<double> &cuts, int row)
{
    if (m_page)
        return false;
    sumRowsTo(rowsSummedFor(m_instances[instance]));
    m_pageStarts.append({instance, cuts, row, m_summed, m_sums});
    startPage(row);
    return true;
}

void Layouter::place(BandInstance &band)
{
    if (m_page) {
        const int total = int(m_pageStarts.size());
        for (int i = 0; i < band.items.size(); ++i) {
            ReportItem &item = band.items[i];
            item.rect.translate(m_report.margins.left(), m_y);
            if (band.pageFields[i])
                item.text = FillPageFields(item.text, m_pageIndex + 1, total);
            m_page->items.append(std::move(item));
        }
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

// The second pass from where a page begins: on the heights alone while planning (a band is made
// only to be divided), on made bands while a page is made, which ends at its next break. `from`
// is a copy: planning adds to the page starts it may come from.
void Layouter::paginate(PageStart from)
{
    for (int i = from.instance; i < m_instances.size(); ++i) {
        const Instance &instance = m_instances[i];
        BandInstance band;
        bool made = false;
        auto make = [&] {
            if (!made)
                band = makeInstance(i);
            made = true;
        };
        double height = instance.height;
        QVector<double> cuts;
        if (i == from.instance && !from.cuts.isEmpty()) {
            // The rest of a band begun on the page before.
            make();
            for (double cut : from.cuts)
                band = splitOff(band, cut);
            cuts = from.cuts;
            height = band.height;
        } else {
            const bool pageEmpty = m_y <= m_bodyTop + kEpsilon;
            if (!pageEmpty && instance.keepEnd >= 0) {
                const double group = m_before[instance.keepEnd] - m_before[i];
                if (m_y + group > m_bodyBottom + kEpsilon && group <= m_bodyBottom - m_bodyTop + kEpsilon
                    && !breakPage(i, {}, instance.row))
                    return;
            }
            if (instance.withNext && m_y > m_bodyTop + kEpsilon) {
                // A header never ends a page, nor a footer begins one: what is chained goes together.
                int j = i;
                while (j + 1 < m_instances.size() && m_instances[j].withNext)
                    ++j;
                const double chain = m_before[j + 1] - m_before[i];
                if (m_y + chain > m_bodyBottom + kEpsilon && chain <= m_bodyBottom - m_bodyTop + kEpsilon
                    && !breakPage(i, {}, instance.row))
                    return;
            }
            if (m_y > m_bodyTop + kEpsilon && m_y + height > m_bodyBottom + kEpsilon && !breakPage(i, {}, instance.row))
                return;
        }
        while (m_y + height > m_bodyBottom + kEpsilon) {
            make();
            const double room = m_bodyBottom - m_y;
            BandInstance rest = splitOff(band, room);
            if (band.items.isEmpty() && rest.height >= height - kEpsilon) {
                // Nothing fits even on an empty page: place it whole rather than loop.
                band = std::move(rest);
                break;
            }
            place(band);
            cuts.append(room);
            if (!breakPage(i, cuts, rest.row))
                return;
            band = std::move(rest);
            height = band.height;
        }
        if (m_page) {
            make();
            place(band);
        } else {
            m_y += height;
        }
    }
}

ReportPage Layouter::makePage(int index)
{
    const PageStart &from = m_pageStarts[index];
    m_sums = from.sums;
    m_summed = from.accumulated;
    ReportPage page;
    m_page = &page;
    m_pageIndex = index;
    m_lastColumn = 0;
    startPage(from.row);
    paginate(from);
    m_page = nullptr;
    return page;
}

ReportDocument Layouter::run()
{
    ReportDocument doc;
    doc.title = m_report.title;
    doc.pageSize = m_report.pageSize;
    doc.margins = m_report.margins;
    doc.exportInfo = m_report.exportInfo;
    m_groupCount = int(m_report.groups.size());
    m_sumCount = int(m_report.sums.size());
    const int bands = 2 * m_groupCount - PageHeader;
    m_bandFonts.resize(bands);
    m_bandFontsKnown.fill(false, bands);
    buildInstances();
    // Plan the pages: where each begins.
    m_sums.fill(0, (m_groupCount + 1) * m_sumCount);
    m_summed = 0;
    const int firstRow = m_instances.isEmpty() ? -1 : m_instances.first().row;
    m_pageStarts.append({0, {}, firstRow, 0, m_sums});
    startPage(firstRow);
    paginate(m_pageStarts.first());
    m_pageStarts.squeeze();
    doc.fonts = m_fonts;
    return doc;
}

} // namespace

ReportDocument LayoutReport(const ReportTemplate &report, const ReportTable &data)
{
    auto layouter = std::make_shared<Layouter>(report, data);
    ReportDocument doc = layouter->run();
    const int pages = layouter->pageCount();
    doc.pages = ReportPages(std::move(layouter), pages);
    return doc;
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

QString ReportPageText(const ReportPage &page)
{
    QStringList lines;
    // Blocks printed side by side (two addresses) are read one whole block after the other.
    for (const ReportLine &line : ReportPageLines(page, true)) {
        QStringList parts;
        for (const ReportLinePart &part : line.parts)
            parts << part.text;
        lines << parts.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}
