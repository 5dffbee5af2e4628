#pragma once
// Header only: the services belong to the record dialogs of the program under test.
#include "app/dialogs/qmbRecordDialog.h"

#include <QStringList>
#include <QWidget>

// Records the balloons (with the controls they point at), hides and help topics of the record
// dialogs instead of showing them. Installed for its lifetime.
class RecordingServices : public RecordDialogServices
{
public:
    RecordingServices() { m_previous = setRecordDialogServices(this); }
    ~RecordingServices() override { setRecordDialogServices(m_previous); }
    RecordingServices(const RecordingServices &) = delete;
    RecordingServices &operator=(const RecordingServices &) = delete;

    void ShowBalloonAt(QWidget *control, const QString &text) override
    {
        balloons << text;
        anchors << control->objectName();
    }
    void HideBalloon() override { ++hides; }
    void ShowHelpTopic(const QString &topic) override { topics << topic; }

    QStringList balloons, anchors, topics;
    int hides = 0;

private:
    RecordDialogServices *m_previous = nullptr;
};
