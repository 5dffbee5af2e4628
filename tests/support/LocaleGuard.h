#pragma once
#include <QByteArray>
#include <QLocale>
#include <QString>

#include <clocale>

// Runs a test under a named locale (the C library's and Qt's default) and gives the previous
// one back afterwards.
class LocaleGuard
{
public:
    explicit LocaleGuard(const char *name)
        : m_previous(std::setlocale(LC_ALL, nullptr)), m_qt(QLocale())
    {
        m_active = std::setlocale(LC_ALL, name) != nullptr;
        if (m_active)
            QLocale::setDefault(QLocale(QString::fromLatin1(name).section(QLatin1Char('.'), 0, 0)));
    }
    ~LocaleGuard()
    {
        std::setlocale(LC_ALL, m_previous.constData());
        QLocale::setDefault(m_qt);
    }
    LocaleGuard(const LocaleGuard &) = delete;
    LocaleGuard &operator=(const LocaleGuard &) = delete;
    bool active() const { return m_active; }

private:
    QByteArray m_previous;
    QLocale m_qt;
    bool m_active = false;
};
