#pragma once
#include <QObject>

class QSoundEffect;

// The tick that sounds each second while time is recorded with sound on. The sound is loaded at
// the first tick, so a run without sound never opens the audio device.
class TTickSound : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void play();

private:
    QSoundEffect *m_effect = nullptr;
};
