#pragma once
#include <QString>

// Screenshots for a look by eye are written only on request: with QM_SCREENSHOTS set to a folder,
// the path of the named picture in it; empty otherwise, so a plain test run writes nothing.
QString ScreenshotPath(const QString &name);
