#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

// The content of the welcome dialog's and the new-file dialog's model files, members in file order.
struct TWelcomJSON
{
    bool forcenewdemodatabase = false;
    bool rbnew = false;
    bool rbopen = false;
    bool rbview = false;
    bool cbshowonstartup = false;
    QString dbpath;
    QString dbpathmru;
};

// The record as one JSON object, members in the record's order.
QString WelcomJSONToText(const TWelcomJSON &record);
// Reads a JSON object into record: a missing member, or one of another type, reads as false or an
// empty text; unknown members and their order do not matter. False (record untouched) when the
// text is not a JSON object.
bool WelcomJSONFromText(const QString &text, TWelcomJSON &record);

// A list as one text, each entry followed by CR LF (as the file keeps the drop-down list).
QString ListToText(const QStringList &list);
// The entries of such a text; CR LF, CR and LF all end a line, and the empty tail after the last
// line end is no entry.
QStringList TextToList(const QString &text);

// The welcome dialog's choices, kept in "lqz-first.js" in the settings folder. The options dialog
// reads and writes cbshowonstartup through it too.
class TWelcomeModel : public QObject
{
    Q_OBJECT
public:
    explicit TWelcomeModel(QObject *parent = nullptr);

    static QString FileName();

    bool forcenewdemodatabase() const { return m_forcenewdemodatabase; }
    bool rbnew() const { return m_rbnew; }
    bool rbopen() const { return m_rbopen; }
    bool rbview() const { return m_rbview; }
    bool cbshowonstartup() const { return m_cbshowonstartup; }
    QString dbpath() const { return m_dbpath; }
    QString dbpathmru() const { return m_dbpathmru; }

    void setForcenewdemodatabase(bool value);
    void setRbnew(bool value);
    void setRbopen(bool value);
    void setRbview(bool value);
    void setCbshowonstartup(bool value);
    void setDbpath(const QString &value);
    void setDbpathmru(const QString &value);

    // A missing or unreadable file keeps the values the model has (its defaults after creation);
    // false then. Never throws.
    bool loadfromfile();
    // Writes all seven members, replacing the file; false when it cannot be written. Never throws.
    bool savetofile();

    TWelcomJSON record() const;
    void setRecord(const TWelcomJSON &record);

signals:
    void forcenewdemodatabaseChanged(bool value);
    void rbnewChanged(bool value);
    void rbopenChanged(bool value);
    void rbviewChanged(bool value);
    void cbshowonstartupChanged(bool value);
    void dbpathChanged(const QString &value);
    void dbpathmruChanged(const QString &value);

private:
    bool m_forcenewdemodatabase = true;
    bool m_rbnew = false;
    bool m_rbopen = true;
    bool m_rbview = false;
    bool m_cbshowonstartup = true;
    QString m_dbpath;
    QString m_dbpathmru;
};

// The new-file dialog's path box, kept in "lqz-new.js": the same record, of which only dbpath and
// dbpathmru carry values (the flags are written as false and not read).
class TFileNewModel : public QObject
{
    Q_OBJECT
public:
    explicit TFileNewModel(QObject *parent = nullptr);

    static QString FileName();

    QString dbpath() const { return m_dbpath; }
    QString dbpathmru() const { return m_dbpathmru; }
    void setDbpath(const QString &value);
    void setDbpathmru(const QString &value);

    bool loadfromfile();
    bool savetofile();

signals:
    void dbpathChanged(const QString &value);
    void dbpathmruChanged(const QString &value);

private:
    QString m_dbpath;
    QString m_dbpathmru;
};

// Reads a model file's record; false (record untouched) when the file is missing, cannot be read
// or holds no JSON object. Never throws.
bool LoadWelcomJSON(const QString &fileName, TWelcomJSON &record);
// Writes the record as UTF-16LE with byte-order mark; false when the file cannot be written.
bool SaveWelcomJSON(const QString &fileName, const TWelcomJSON &record);
