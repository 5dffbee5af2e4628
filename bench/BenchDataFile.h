#pragma once
// What the bench programs share: the large data file they measure against (1,000 projects,
// 20,000 tasks, 1,000,000 periods), making and opening data files, quiet message boxes and the
// peak memory figure.
#include "app/dialogs/qmbWelcomeModel.h"
#include "common/klaCoreMsgDX.h"

#include <QByteArray>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <initializer_list>

namespace bench {

// Message boxes go to stderr and answer OK, so no run waits on a window.
struct QuietBoxes : MessageBoxPresenter
{
    int present(const MessageBoxRequest &r) override
    {
        std::fprintf(stderr, "message: %s %s\n", qPrintable(r.text), qPrintable(r.footer));
        return mrOk;
    }
};

// Settings and data files of the run go to a home of its own in dir, never the user's.
inline void useHomeIn(const QTemporaryDir &dir)
{
    qputenv("HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral(".config"))));
    QDir().mkpath(dir.filePath(QStringLiteral(".config")));
}

// The main window starts without the welcome dialog, which would wait for an answer.
inline void switchOffWelcomeDialog()
{
    TWelcomeModel welcome;
    welcome.setCbshowonstartup(false);
    welcome.savetofile();
}

// The data-file template the build puts beside the programs.
inline QString templatePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/qmz.qmd");
}

inline double peakRssMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Runs the statements in order on a connection of its own, closed again before it returns; false
// when the file did not open or a statement failed (the rest are not run).
inline bool runStatements(const QString &path, std::initializer_list<const char *> statements)
{
    bool ok = true;
    {
        QSqlDatabase gen = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gen"));
        gen.setDatabaseName(path);
        ok = gen.open();
        QSqlQuery q(gen);
        for (const char *s : statements)
            ok = ok && q.exec(QString::fromLatin1(s));
        gen.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("gen"));
    return ok;
}

// A copy of the empty template at path that the owner may write.
inline bool copyTemplate(const QString &templatePath, const QString &path)
{
    if (!QFile::copy(templatePath, path))
        return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

// A connection to a bench's data file for the lifetime of one benchmark.
struct OpenFile
{
    explicit OpenFile(const QString &path)
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(path);
        db.open();
    }
    ~OpenFile()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;
    QSqlDatabase db;
};

// Copies the empty template to path and fills it with the large data set (periods many periods,
// 1,000,000 by default).
inline bool generateLargeDataFile(const QString &templatePath, const QString &path, int periods = 1000000)
{
    // Periods in the order they are recorded: one after the other across all tasks, between 2 and
    // 98 minutes long.
    const QByteArray insertPeriods =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + QByteArray::number(periods) + ") "
        "INSERT INTO dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime, bTrack, bPayable, "
        "bPaidup, fBilling, sDescription) SELECT i, ((i - 1) % 20000) / 20 + 1, (i - 1) % 20000 + 1, "
        "40000 + i * 0.005, 40000 + i * 0.005 + ((i % 97) + 2) / 1440.0, 0, 1, 0, 50.0, ' ' FROM n";
    const QByteArray nextNumber =
        "UPDATE dbQmserial1 SET iAutoNumber = " + QByteArray::number(periods + 1) + " WHERE sTableName = 'Period'";
    return copyTemplate(templatePath, path)
           && runStatements(path, {
            "PRAGMA synchronous = OFF",
            "BEGIN",
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
            "INSERT INTO dbQmProjects (iCode, sProjectName, bHide, dtWorkTime, iCodeA, bPayable, bTrack, bPaidup, iProgress) "
            "SELECT i, 'Project ' || i, 0, 0, 0, 1, 1, 0, 0 FROM n",
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
            "INSERT INTO dbQmTasks (iCode, iLinkToProjectCode, sTaskName, bHide, dtWorkTime, bPayable, bPaidup, bTrackOnly, "
            "iProgress, iLinkToPriorityCode) SELECT i, (i - 1) / 20 + 1, 'Task ' || i, 0, 0, 1, 0, 0, 0, 2 FROM n",
            insertPeriods.constData(),
            nextNumber.constData(),
            "COMMIT",
        });
}

// Gives project 999 the long histories the edit benchmarks need: tasks 30001-30004 with 10,000
// periods each and task 30010 with 40,000, taken from tasks of other projects (none of project 1).
inline bool addLongTasks(const QString &path)
{
    return runStatements(path, {
            "BEGIN",
            "INSERT INTO dbQmTasks (iCode, iLinkToProjectCode, sTaskName, bHide, dtWorkTime, bPayable, bPaidup, "
            "bTrackOnly, iProgress, iLinkToPriorityCode) SELECT t, 999, 'Task ' || t, 0, 0, 1, 0, 0, 0, 2 "
            "FROM (SELECT 30001 AS t UNION ALL SELECT 30002 UNION ALL SELECT 30003 UNION ALL SELECT 30004 "
            "UNION ALL SELECT 30010)",
            // Periods spread over the whole history, as a long-running task's are.
            "UPDATE dbQmPeriods SET iLinkToProjectCode = 999, iLinkToTaskCode = CASE WHEN iCode % 100 < 60 "
            "THEN 30001 + iCode % 100 - 50 ELSE 30010 END "
            "WHERE iCode % 100 BETWEEN 50 AND 53 OR iCode % 100 BETWEEN 60 AND 63",
            "COMMIT",
        });
}

} // namespace bench
