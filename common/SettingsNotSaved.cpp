/*
 * Collects the outcome of several settings saves and tells the user of the first failure. Saves
 * pass through note, which keeps that path and reason; report and reportLater share one flag, so
 * one object shows at most one box.
 */
#include "common/SettingsNotSaved.h"

#include "common/klaCoreMsgDX.h"
#include "platform/ini/IniFile.h"

#include <QCoreApplication>

void ReportSettingsNotSaved(const QString &iniPath, const QString &reason)
{
    QString text = EscapeMessageText(iniPath) + QStringLiteral(" cannot be written; it was left as it was.");
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n\r\n") + EscapeMessageText(reason);
    TaskMessageDlg(QStringLiteral("The settings could not be saved"), text, mtError, mbOK, 0, mrOk);
}

bool SettingsSaves::save(IniFile &ini)
{
    const bool saved = ini.save();
    return note(saved, ini.path(), ini.errorString());
}

bool SettingsSaves::note(bool saved, const QString &path, const QString &reason)
{
    if (!saved && !m_failed) {
        m_failed = true;
        m_path = path;
        m_reason = reason;
    }
    return saved;
}

bool SettingsSaves::report()
{
    if (!m_failed)
        return true;
    if (!m_reported) {
        m_reported = true;
        ReportSettingsNotSaved(m_path, m_reason);
    }
    return false;
}

bool SettingsSaves::reportLater()
{
    if (!m_failed)
        return true;
    if (!m_reported) {
        m_reported = true;
        // The path and reason are copied into the queued call, since this object may be gone when
        // it runs.
        QMetaObject::invokeMethod(
            qApp, [path = m_path, reason = m_reason] { ReportSettingsNotSaved(path, reason); }, Qt::QueuedConnection);
    }
    return false;
}
