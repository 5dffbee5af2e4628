#pragma once
// Header only: reads that fail under an open connection, and the one message they must end in.
#include "tests/support/ScriptedMessageBox.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

// Renames the project, task and period tables on the open connection: every read of them fails
// from then on ("no such table"), as when the file was damaged or replaced under the program.
inline bool BreakListReads(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    for (const char *table : {"dbQmProjects", "dbQmTasks", "dbQmPeriods"})
        if (!query.exec(QStringLiteral("ALTER TABLE %1 RENAME TO gone%1").arg(QLatin1String(table))))
            return false;
    return true;
}

// Right after an announcement whose listeners failed to read: nothing told yet, then one message
// once the event loop runs, naming the missing table, and no second one.
inline void VerifyToldOnceAfterwards(ScriptedMessageBoxPresenter &boxes)
{
    QCOMPARE(boxes.count(), 0);
    QTRY_COMPARE(boxes.count(), 1);
    const QString told = boxes.last().title + QLatin1Char(' ') + boxes.last().text;
    QVERIFY2(told.contains(QLatin1String("no such table")), qPrintable(told));
    QCoreApplication::processEvents();
    QCOMPARE(boxes.count(), 1);
}
