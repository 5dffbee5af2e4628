/*
 * Redirects the home and XDG variables to a temporary folder, saving each old value first, and
 * restores them on destruction. If the folder could not be made, nothing is changed or saved.
 */
#include "tests/support/TempHome.h"
#include <QDir>
#include <QFile>

// An environment value cannot contain a NUL byte, so this marker stays distinct from a variable
// set to an empty string.
static const QByteArray kUnset("\0", 1);

TempHomeFixture::TempHomeFixture()
{
    if (!m_dir.isValid())
        return;
    QDir d(home());
    d.mkpath(".runtime");
    QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setVar("HOME", home());
    setVar("XDG_CONFIG_HOME", configHome());
    setVar("XDG_DATA_HOME", home() + "/.local/share");
    setVar("XDG_CACHE_HOME", home() + "/.cache");
    setVar("XDG_STATE_HOME", home() + "/.local/state");
    setVar("XDG_RUNTIME_DIR", runtimeDir());
}

TempHomeFixture::~TempHomeFixture()
{
    // Newest first, so a name saved twice would end with its oldest value.
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (it->second == kUnset)
            qunsetenv(it->first.constData());
        else
            qputenv(it->first.constData(), it->second);
    }
}

void TempHomeFixture::setVar(const char *name, const QString &value)
{
    m_saved.append({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : kUnset});
    qputenv(name, QFile::encodeName(value));
}
