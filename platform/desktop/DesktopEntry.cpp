/*
 * Builds the text of a freedesktop.org .desktop launcher from a TDesktopEntry. Escaping has two
 * layers: each Exec argument is quoted on its own, the arguments are joined with blanks, and the
 * joined line then gets the same string escaping as the other text values. DesktopEntryText puts
 * the keys together, leaving out the optional ones that are empty, and nothing here touches the
 * disk.
 */
#include "platform/desktop/DesktopEntry.h"

namespace {
// Characters that make the Exec key's parser split or interpret an argument.
bool isReserved(QChar c)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return reserved.contains(c) || c.unicode() > 0x7E || c.unicode() < 0x20;
}

QString listValue(const QStringList &items)
{
    QString out;
    for (const QString &item : items) {
        // The string escaping comes first; after the ';' step it would double the backslash put
        // before each ';'. The items "a;b" and "c" give a\;b;c; with a closing ';' after the last.
        QString escaped = DesktopEntryString(item);
        escaped.replace(QLatin1Char(';'), QStringLiteral("\\;"));
        out += escaped + QLatin1Char(';');
    }
    return out;
}
}

QString DesktopEntryString(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default: out += c;
        }
    }
    return out;
}

QString DesktopExecArgument(const QString &argument)
{
    QString text = argument;
    text.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // An empty argument is written as "", or it would vanish between the blanks. A percent sign
    // alone asks for no quotes: 100% becomes a bare 100%%.
    bool quote = text.isEmpty();
    for (QChar c : text)
        if (isReserved(c))
            quote = true;
    if (!quote)
        return text;
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

QString DesktopExecValue(const QString &program, const QStringList &arguments, const QString &fieldCode)
{
    QStringList parts{DesktopExecArgument(program)};
    for (const QString &a : arguments)
        parts << DesktopExecArgument(a);
    // Put through DesktopExecArgument, "%f" would become "%%f" and stand for a literal percent
    // sign and an f.
    if (!fieldCode.isEmpty())
        parts << fieldCode;
    // The second layer doubles the backslashes of the first: the argument a\b is quoted as "a\\b"
    // and stands in the file as "a\\\\b".
    return DesktopEntryString(parts.join(QLatin1Char(' ')));
}

QByteArray DesktopEntryText(const TDesktopEntry &e)
{
    QString t = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    t += QStringLiteral("Name=") + DesktopEntryString(e.name) + QLatin1Char('\n');
    if (!e.comment.isEmpty())
        t += QStringLiteral("Comment=") + DesktopEntryString(e.comment) + QLatin1Char('\n');
    t += QStringLiteral("Exec=") + DesktopExecValue(e.program, e.arguments, e.fieldCode) + QLatin1Char('\n');
    if (!e.workDir.isEmpty())
        t += QStringLiteral("Path=") + DesktopEntryString(e.workDir) + QLatin1Char('\n');
    if (!e.icon.isEmpty())
        t += QStringLiteral("Icon=") + DesktopEntryString(e.icon) + QLatin1Char('\n');
    t += QStringLiteral("Terminal=false\n");
    if (!e.mimeTypes.isEmpty())
        t += QStringLiteral("MimeType=") + listValue(e.mimeTypes) + QLatin1Char('\n');
    if (!e.categories.isEmpty())
        t += QStringLiteral("Categories=") + listValue(e.categories) + QLatin1Char('\n');
    if (e.noDisplay)
        t += QStringLiteral("NoDisplay=true\n");
    return t.toUtf8();
}
