#pragma once
#include <QString>

class QComboBox;

// Version information of a program file. Only this program carries one: its version comes from
// the build (qmVersion.h); any other file reads as having none.
class oqVerInfo
{
public:
    oqVerInfo();                                     // the running program
    static oqVerInfo CreateA(const QString &sFilename);

    bool VerInfoPresent = false;

    QString GetVersionDigits(bool AShort) const;      // 2.0.30.0 / 2-0
    QString GetVersionDigitsA(bool AShort) const;     // 2.0.30 / 2-0
    QString GetVersionDigits2(bool AShort) const;     // 2.0.30 whatever AShort is
    QString GetVersionDigitsBuild(bool AShort) const; // release * 65536 + build / 2-0
    void GetVersionDigits(int &iMajor, int &iMinor, int &iRelease, int &iBuild) const;

private:
    explicit oqVerInfo(bool present);
    quint16 m_major = 0, m_minor = 0, m_release = 0, m_build = 0;
};

// The program's version text, "Unknown" without version information.
extern QString sVersionText;

// Replaces the product placeholders ("%APPNAME%", "%VERSION%", ...), case-sensitively.
QString ExpandProductText(const QString &S);
// The program's title: the caption of message boxes and of the help viewer. Qt's display name stays
// unset, since Qt would append it to every window caption. The product name until one is set.
QString ApplicationTitle();
void SetApplicationTitle(const QString &title);
// The product's folder under the user's configuration folder, with a trailing '/'; created when
// missing (failure is ignored, the path is returned anyway).
QString ProductAppDataFolder();
// Moves the edit text's first case-insensitive match among the searched items (the first 16 when
// the list holds 30 or more, else all) to the top: False. No match: inserts the text at the top: True.
bool MruAddEditText(QComboBox *Edit);
// The full path of the running program.
QString GetModulePath();
