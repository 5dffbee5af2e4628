#pragma once
// Header only: it needs the template folder each test program is built with (QM_TEMPLATE_DIR).
#include "platform/sql/SqlConnection.h"
#include "tests/support/TestStartFiles.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// A copy of a built template in a temporary folder, open through the program's connection. The
// folder also takes the settings file and whatever else a test writes.
class TemplateDataFile
{
public:
    explicit TemplateDataFile(const QString &templateName = QStringLiteral("qmz.qmd")) { open(templateName); }

    // Replaces the data file with a fresh copy of templateName and opens it; false when that failed.
    bool open(const QString &templateName)
    {
        m_conn.close();
        const QString file = filePath(QStringLiteral("t.qmz"));
        QFile::remove(file);
        return CopyTemplate(templateName, file) && m_conn.open(file, false);
    }
    bool isOpen() const { return m_conn.isConnected(); }
    QSqlDatabase database() const { return m_conn.database(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    QString folder() const { return m_dir.path(); }
    QString iniPath() const { return filePath(QStringLiteral("qmz.ini")); }

    // Runs one statement with its bound values; a failure fails the running test.
    void exec(const QString &sql, const QVariantList &params = {}) const
    {
        QSqlQuery q(database());
        QVERIFY2(q.prepare(sql), qPrintable(q.lastError().text()));
        for (const QVariant &p : params)
            q.addBindValue(p);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }

private:
    QTemporaryDir m_dir;
    SqlConnection m_conn;
};
