/*
 * Turns a seven-member settings record into JSON text and back, and keeps it in files in the
 * settings folder. Two QObject models sit on top of the free functions: loading goes from file
 * text through the parser into a local record and then through the setters, so listeners are told
 * what changed; saving collects the members into a record and writes that. Failures to read or
 * write end as a logged warning and a false result, not as an exception. A separate pair of
 * functions converts between a list and its text of lines.
 */
#include "app/dialogs/qmbWelcomeModel.h"

#include "common/klaUtils.h"
#include "common/ProductFolders.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcWelcomeModel, "qm.welcome.model")

namespace {

// Wraps the text in a one-element array and cuts off the brackets: ab becomes ["ab"], 6 bytes, of
// which the middle 4 are "ab" with its quotes. The quotes stay, so callers must not add their own.
QString jsonString(const QString &text)
{
    // The JSON writer escapes quotes, backslashes and control characters the standard way.
    QByteArray a = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

QString jsonBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Only a JSON true gives true; the number 1 or the string "true" has another type and falls back
// to false.
bool readBool(const QJsonObject &o, const char *name)
{
    return o.value(QLatin1String(name)).toBool(false);
}

QString readString(const QJsonObject &o, const char *name)
{
    return o.value(QLatin1String(name)).toString();
}

} // namespace

QString WelcomJSONToText(const TWelcomJSON &r)
{
    // All seven values go into one arg call, which fills the places in a single pass. With chained
    // calls, a path that itself contains "%1" would be taken for a place to fill.
    return QStringLiteral("{\"forcenewdemodatabase\":%1,\"rbnew\":%2,\"rbopen\":%3,\"rbview\":%4,"
                          "\"cbshowonstartup\":%5,\"dbpath\":%6,\"dbpathmru\":%7}")
        .arg(jsonBool(r.forcenewdemodatabase), jsonBool(r.rbnew), jsonBool(r.rbopen),
             jsonBool(r.rbview), jsonBool(r.cbshowonstartup), jsonString(r.dbpath),
             jsonString(r.dbpathmru));
}

bool WelcomJSONFromText(const QString &text, TWelcomJSON &record)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Both checks come before the first assignment, which is what leaves the caller's record
    // untouched on failure. A valid JSON array is refused here too.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    record.forcenewdemodatabase = readBool(o, "forcenewdemodatabase");
    record.rbnew = readBool(o, "rbnew");
    record.rbopen = readBool(o, "rbopen");
    record.rbview = readBool(o, "rbview");
    record.cbshowonstartup = readBool(o, "cbshowonstartup");
    record.dbpath = readString(o, "dbpath");
    record.dbpathmru = readString(o, "dbpathmru");
    return true;
}

QString ListToText(const QStringList &list)
{
    QString text;
    for (const QString &line : list)
        text += line + QStringLiteral("\r\n");
    return text;
}

QStringList TextToList(const QString &text)
{
    // CR LF stands first in the pattern so that the pair counts as one line end; with a lone CR
    // tried first, each pair would yield an extra empty entry.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList list = text.split(lineEnd);
    // Only one empty tail is dropped. "a\r\n\r\n" splits into "a", "" and "", and gives "a" and an
    // empty entry, so empty entries written by ListToText survive. An empty text gives an empty
    // list.
    if (!list.isEmpty() && list.constLast().isEmpty())
        list.removeLast();
    return list;
}

bool LoadWelcomJSON(const QString &fileName, TWelcomJSON &record)
{
    // A missing file returns without a warning; the log is kept for files that exist but cannot be
    // used.
    if (!QFileInfo::exists(fileName))
        return false;
    QString text;
    try {
        text = LoadTextFileUTF16(fileName);
    } catch (const std::exception &e) {
        qCWarning(lcWelcomeModel) << "cannot read" << fileName << e.what();
        return false;
    }
    if (!WelcomJSONFromText(text, record)) {
        qCWarning(lcWelcomeModel) << "not a JSON object, defaults kept:" << fileName;
        return false;
    }
    return true;
}

bool SaveWelcomJSON(const QString &fileName, const TWelcomJSON &record)
{
    try {
        SaveTextFileUTF16(fileName, WelcomJSONToText(record));
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcWelcomeModel) << "cannot write" << fileName << e.what();
        return false;
    }
}

// ---------------------------------------------------------------------------------------------

#define QM_SETTER(Class, Setter, Type, member, signal) \
    void Class::Setter(Type value)                     \
    {                                                  \
        if (member == value)                           \
            return;                                    \
        member = value;                                \
        emit signal(member);                           \
    }

TWelcomeModel::TWelcomeModel(QObject *parent) : QObject(parent) {}

QString TWelcomeModel::FileName()
{
    return SettingsFolder() + QStringLiteral("lqz-first.js");
}

// The generated setters return early on an equal value, so a slot that writes the received value
// back ends there instead of looping. The member is assigned before the signal goes out, so a slot
// calling the getter sees the new value.
QM_SETTER(TWelcomeModel, setForcenewdemodatabase, bool, m_forcenewdemodatabase, forcenewdemodatabaseChanged)
QM_SETTER(TWelcomeModel, setRbnew, bool, m_rbnew, rbnewChanged)
QM_SETTER(TWelcomeModel, setRbopen, bool, m_rbopen, rbopenChanged)
QM_SETTER(TWelcomeModel, setRbview, bool, m_rbview, rbviewChanged)
QM_SETTER(TWelcomeModel, setCbshowonstartup, bool, m_cbshowonstartup, cbshowonstartupChanged)
QM_SETTER(TWelcomeModel, setDbpath, const QString &, m_dbpath, dbpathChanged)
QM_SETTER(TWelcomeModel, setDbpathmru, const QString &, m_dbpathmru, dbpathmruChanged)

TWelcomJSON TWelcomeModel::record() const
{
    TWelcomJSON r;
    r.forcenewdemodatabase = m_forcenewdemodatabase;
    r.rbnew = m_rbnew;
    r.rbopen = m_rbopen;
    r.rbview = m_rbview;
    r.cbshowonstartup = m_cbshowonstartup;
    r.dbpath = m_dbpath;
    r.dbpathmru = m_dbpathmru;
    return r;
}

// Each member signals as it is set, in record order. A slot reacting to an early signal can
// therefore still see old values in the later members, dbpath and dbpathmru last.
void TWelcomeModel::setRecord(const TWelcomJSON &r)
{
    setForcenewdemodatabase(r.forcenewdemodatabase);
    setRbnew(r.rbnew);
    setRbopen(r.rbopen);
    setRbview(r.rbview);
    setCbshowonstartup(r.cbshowonstartup);
    setDbpath(r.dbpath);
    setDbpathmru(r.dbpathmru);
}

bool TWelcomeModel::loadfromfile()
{
    // Loads into a local record first, so a failed load changes no member and emits no signal.
    // After a successful load the file decides everything: a flag it lacks becomes false, even one
    // the model starts with as true.
    TWelcomJSON r;
    if (!LoadWelcomJSON(FileName(), r))
        return false;
    setRecord(r);
    return true;
}

bool TWelcomeModel::savetofile()
{
    return SaveWelcomJSON(FileName(), record());
}

TFileNewModel::TFileNewModel(QObject *parent) : QObject(parent) {}

QString TFileNewModel::FileName()
{
    return SettingsFolder() + QStringLiteral("lqz-new.js");
}

QM_SETTER(TFileNewModel, setDbpath, const QString &, m_dbpath, dbpathChanged)
QM_SETTER(TFileNewModel, setDbpathmru, const QString &, m_dbpathmru, dbpathmruChanged)

bool TFileNewModel::loadfromfile()
{
    TWelcomJSON r;
    if (!LoadWelcomJSON(FileName(), r))
        return false;
    setDbpath(r.dbpath);
    setDbpathmru(r.dbpathmru);
    return true;
}

bool TFileNewModel::savetofile()
{
    // The flags keep the record's own false defaults.
    TWelcomJSON r;
    r.dbpath = m_dbpath;
    r.dbpathmru = m_dbpathmru;
    return SaveWelcomJSON(FileName(), r);
}
