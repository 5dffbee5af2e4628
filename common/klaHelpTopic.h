#pragma once
#include <QString>

// The program's help: one HTML page per topic ("<topic>.html") in the help folder, shown in the
// program's own help viewer. The folder is the compiled-in ":/help" unless the program (or a
// test) points elsewhere.
void SetHelpFolder(const QString &folder);
// The page of a topic in the help folder.
QString HelpTopicPage(const QString &topic);

// Shows a topic; a missing page or folder gives the "not available" message naming file and topic.
void ShowHelpTopic(const QString &topic);
