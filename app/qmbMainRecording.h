#pragma once
#include <QObject>
#include <functional>

class QmRecorder;
class TMainWindowSettings;

// Start and Stop of the main window: the recorder starts a period of the current task (at the
// default rate) or ends the running one, and the period becomes current in the list.
class TMainRecording : public QObject
{
    Q_OBJECT
public:
    // What Start and Stop ask of the lists.
    struct TRows
    {
        // The commands' guards: true when they stop (no file, a read-only one, no project or
        // task), after saying why.
        std::function<bool()> refused;
        std::function<qint64()> project;
        std::function<qint64()> task;
        std::function<qint64()> period;
        // Makes the period with this code current.
        std::function<void(qint64)> showPeriod;
    };

    TMainRecording(QmRecorder &recorder, const TMainWindowSettings &settings, TRows rows, QObject *parent);

    void btnCStartClick();
    void btnCStopClick();

private:
    QmRecorder &m_recorder;
    const TMainWindowSettings &m_settings;
    TRows m_rows;
};
