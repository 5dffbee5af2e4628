#pragma once
#include <QString>
#include <functional>

// What the deferred start asks of the main window after the welcome dialog.
struct TWelcomeStartHost
{
    // Opens a data file that exists (the open dialog remembers its name).
    std::function<void(const QString &path)> openDatabase;
    // File > New.
    std::function<void()> fileNew;
};

// The welcome dialog's entry: result code, sOpen and bNew as TqmsFileFirst::Execute gives them.
using TWelcomeRunner = std::function<int(QString &sOpen, bool &bNew)>;

// The sample template the demo file is made from: TemplateFolder() + "qmz.qmv".
QString DemoDatabaseTemplate();
// The demo file: DataFilesFolder() + "demo.qmz".
QString DemoDatabasePath();

// The normal (not minimised) deferred start after the command line was read: makes sure the
// settings file exists, runs the welcome dialog and acts on its result: 1 File > New; 2 opens the
// chosen file (the last data file when none was chosen); 3 opens the demo file, first made anew
// from the sample template when "Force New Demo Database" is on; 0 opens nothing. Returns the
// dialog's result.
int WelcomeStart(const QString &commandLinePath, const TWelcomeStartHost &host,
                 const TWelcomeRunner &runner = {});
