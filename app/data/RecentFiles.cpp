#include "app/data/RecentFiles.h"

#include "platform/files/FileNameBytes.h"
#include "platform/ini/IniFile.h"

namespace {
const QString mruSection = QStringLiteral("MRU");

// Only the numbered keys are ours: the copy dialog keeps its own list in the same section.
bool isPositionKey(const QString &key)
{
    bool number = false;
    key.toInt(&number);
    return number;
}
}

bool RecentFiles::add(const QString &path)
{
    if (path.isEmpty() || m_items.contains(path, Qt::CaseInsensitive))
        return false;
    m_items.append(path);
    return true;
}

void RecentFiles::load(const IniFile &ini)
{
    m_items.clear();
    const QStringList keys = ini.readSection(mruSection);
    for (const QString &key : keys) {
        if (!isPositionKey(key))
            continue;
        const QString path = ini.readString(mruSection, key);
        // A line "k=" or "=" carries no path.
        if (!path.isEmpty() && FileNameBytes::exists(path))
            m_items.append(path);
    }
}

void RecentFiles::save(IniFile &ini) const
{
    for (const QString &key : ini.readSection(mruSection))
        if (isPositionKey(key))
            ini.deleteKey(mruSection, key);
    for (int i = 0; i < m_items.size(); ++i)
        if (FileNameBytes::exists(m_items.at(i)))
            ini.writeString(mruSection, QString::number(i), m_items.at(i));
}
