#pragma once
#include <QString>
#include <QVariant>
#include <QVariantList>

// Reads and changes a data file behind the program's back, each call through a connection of its
// own that is closed again before it returns (so the file is not held open).

// Runs one statement with its bound values; a failure fails the running test.
void ExecOnDataFile(const QString &file, const QString &sql, const QVariantList &params = {});

// The first column of the statement's first row; an invalid value when there is none.
QVariant ValueOnDataFile(const QString &file, const QString &sql);
