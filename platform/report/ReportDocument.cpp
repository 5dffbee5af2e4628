/*
 * Pages are made through the source on first read and kept in a cache shared by copies of a
 * ReportPages: a slot per page for small documents, a list with the latest read in front for
 * larger ones. A separate function derives the text a locale puts around an amount of money.
 */
#include "platform/report/ReportDocument.h"

#include <deque>
#include <vector>

struct ReportPages::Cache
{
    std::vector<std::unique_ptr<ReportPage>> all;                  // small documents: by index
    std::deque<std::pair<qsizetype, std::unique_ptr<ReportPage>>> recent;   // large ones: latest first
};

ReportPages::ReportPages(std::shared_ptr<const ReportPageSource> source, int count)
    : m_source(std::move(source)), m_cache(std::make_shared<Cache>()), m_count(count)
{
    if (count <= kKeepAll)
        m_cache->all.resize(size_t(count));
}

const ReportPage &ReportPages::operator[](qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < m_count);
    Cache &cache = *m_cache;
    if (!cache.all.empty()) {
        std::unique_ptr<ReportPage> &page = cache.all[size_t(index)];
        if (!page)
            page = std::make_unique<ReportPage>(m_source->page(int(index)));
        return *page;
    }
    for (auto it = cache.recent.begin(); it != cache.recent.end(); ++it)
        if (it->first == index) {
            if (it != cache.recent.begin()) {
                // This moves the owning pointer and not the page, so references handed out earlier
                // stay valid.
                auto entry = std::move(*it);
                cache.recent.erase(it);
                cache.recent.push_front(std::move(entry));
            }
            return *cache.recent.front().second;
        }
    if (cache.recent.size() >= size_t(kRecent))
        cache.recent.pop_back();
    cache.recent.emplace_front(index, std::make_unique<ReportPage>(m_source->page(int(index))));
    return *cache.recent.front().second;
}

MoneyAffixes LocaleMoneyAffixes(const QLocale &locale, bool negative)
{
    // The locale's own text of one unit: what stands around the digits is the pattern.
    const QString pattern = locale.toCurrencyString(qlonglong(negative ? -1 : 1));
    const QString one = locale.toString(1);
    const qsizetype at = pattern.lastIndexOf(one);
    // In de_DE the digit stands first, so before is empty and the rest becomes after. Without the
    // digit in the pattern, a plain minus sign has to mark negatives.
    if (at < 0)
        return {negative ? locale.negativeSign() : QString(), QString()};
    return {pattern.left(at), pattern.mid(at + one.size())};
}
