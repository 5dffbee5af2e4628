#pragma once
// Header only: it starts the main window of the program under test.
#include "common/ProductFolders.h"
#include "app/qmbBalloonRoute.h"
#include "app/qmbMain.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestStartFiles.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

// What a main-window test runs in: a temporary home with the product folders, a folder for its
// data files and scripted message boxes. The window, once started, is deleted first.
class MainWindowFixture
{
public:
    MainWindowFixture() { EnsureProductFolders(); }
    ~MainWindowFixture()
    {
        delete window;
        if (m_balloonsCaught)
            SetMainBalloonRoute({}, {});
    }
    MainWindowFixture(const MainWindowFixture &) = delete;
    MainWindowFixture &operator=(const MainWindowFixture &) = delete;

    // The window's balloons are collected in `balloons` instead of shown, the object names of
    // the controls they point at in `balloonAnchors`.
    void catchBalloons()
    {
        m_balloonsCaught = true;
        SetMainBalloonRoute(
            [this](QWidget *anchor, const QString &text) {
                balloons << text;
                balloonAnchors << (anchor ? anchor->objectName() : QString());
            },
            [] {});
    }

    // Starts the main window as the program does, with no file on the command line and without
    // the welcome dialog (it would wait for an answer); returns once the deferred start has run.
    TQMMain *start()
    {
        if (!SwitchOffWelcomeDialog())
            qFatal("the welcome dialog could not be switched off");
        window = new TQMMain;
        window->setCommandLinePath(QString());
        window->show();
        QSignalSpy started(window, &TQMMain::deferredStartDone);
        started.wait(2000);
        return window;
    }

    TempHomeFixture home;
    QTemporaryDir dir;
    ScriptedMessageBoxPresenter boxes;
    QStringList balloons;
    QStringList balloonAnchors;
    TQMMain *window = nullptr;

private:
    bool m_balloonsCaught = false;
};
