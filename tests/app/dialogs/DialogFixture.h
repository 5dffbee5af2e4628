/*
 * Copies the template into a temporary folder, opens the copy through conn, and describes that
 * connection to a dialog as a TRecordContext. A test calls context(), drives the dialog, then
 * reads what was stored with value or counter over the same connection. The fixture must be
 * declared before the dialog, so that the dialog is destroyed first.
 */
#pragma once
// Shared by the record-dialog tests: a fresh data file made from the empty template, a recording
// balloon and help service and a scripted message-box answerer.
#include "platform/sql/OleDate.h"
#include "tests/support/ScriptedMessageBox.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlExec.h"
#include "tests/support/RecordingServices.h"
#include "tests/support/TempHome.h"
#include "app/data/QmDataChanges.h"
#include "app/dialogs/qmbRecordDialog.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

class DialogFixture
{
public:
    explicit DialogFixture(bool readOnly = false)
    {
        path = dir.path() + "/test.qmz";
        QFile::copy(QStringLiteral(QM_TEMPLATE_DIR) + "/qmz.qmd", path);
        // QFile::copy carries the source's permissions over, so a read-only template would
        // otherwise give a file that cannot be written.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (!conn.open(path, false))
            qFatal("template data file did not open: %s", qPrintable(conn.lastError().text()));
        if (readOnly) {
            conn.close();
            conn.open(path, true);
        }
    }

    TRecordContext context()
    {
        return {.db = conn.database(), .changes = changes, .readOnly = conn.isReadOnly()};
    }

    QSqlDatabase db() const { return conn.database(); }
    void exec(const QString &sql, std::initializer_list<QVariant> params = {}) { sqlExec(db(), sql, params); }
    QVariant value(const QString &sql, std::initializer_list<QVariant> params = {})
    {
        return sqlValue(db(), sql, params);
    }
    qint64 counter(const QString &key)
    {
        return value("select iAutoNumber from dbQmserial1 where sTableName = ?", {key}).toLongLong();
    }
    // A writable fixture prepared with rows, then reopened read-only.
    void reopenReadOnly()
    {
        conn.close();
        conn.open(path, true);
    }

    // Members are destroyed in reverse order, so conn goes before dir removes the folder holding
    // the open file.
    TempHomeFixture home;
    QTemporaryDir dir;
    QString path;
    SqlConnection conn;
    QmDataChanges changes;
    ScriptedMessageBoxPresenter boxes;
    RecordingServices services;
};

template<class T>
T *child(QWidget *dlg, const char *name)
{
    T *w = dlg->findChild<T *>(QLatin1String(name));
    // qFatal ends the program, so callers use the result without a null check.
    if (!w)
        qFatal("no control %s", name);
    return w;
}
