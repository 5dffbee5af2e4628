/*
 * Turns a settings section into a list and back. PushRecent works on its own copy, so its result
 * must go to SaveRecentList to last; the limit is applied only there.
 */
#include "app/files/RecentList.h"

#include "platform/ini/IniFile.h"

namespace {
constexpr int maxItems = 16;
}

QStringList LoadRecentList(const IniFile &ini, const QString &section)
{
    QStringList items;
    for (const QString &key : ini.readSection(section)) {
        const QString value = ini.readString(section, key);
        // Key "0" with an empty value counts 1 + 1 + 0 = 2 and is kept as an empty item.
        if (key.size() + 1 + value.size() > 1)
            items << value;
    }
    return items;
}

void SaveRecentList(IniFile &ini, const QString &section, const QStringList &items)
{
    // Without the erase, a list shrunk from 5 to 3 items would leave keys 3 and 4 behind.
    ini.eraseSection(section);
    for (int i = 0; i < items.size() && i < maxItems; ++i)
        ini.writeString(section, QString::number(i), items.at(i));
}

QStringList PushRecent(QStringList items, const QString &text)
{
    if (text.isEmpty())
        return items;
    const qsizetype found = items.indexOf(text);
    if (found >= 0)
        items.move(found, 0);
    else
        items.prepend(text);
    return items;
}
