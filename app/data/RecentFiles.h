#pragma once
#include <QStringList>

class IniFile;

// The recent-files list of the application menu, kept in [MRU] of the settings file as
// position=path. Paths are compared without regard to case.
class RecentFiles
{
public:
    QStringList items() const { return m_items; }
    // Adds path at the end unless it is listed already; true when it was added.
    bool add(const QString &path);
    void clear() { m_items.clear(); }

    // Replaces the list with the [MRU] entries, in file order, whose files exist.
    void load(const IniFile &ini);
    // Rewrites [MRU]: each item whose file exists under its position (gaps where files vanished).
    void save(IniFile &ini) const;

private:
    QStringList m_items;
};
