#include "app/data/QmRecorder.h"

#include "app/data/QmDataMessages.h"
#include "app/data/QmDatabase.h"
#include "app/data/QmPeriodStore.h"
#include "app/data/qmbRunningTime.h"
#include "platform/sql/ProgramClock.h"

#include <QTimer>

QmRecorder::QmRecorder(QmDatabase *db, QObject *parent)
    : QObject(parent), m_db(db), m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("tmPeriod"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &QmRecorder::tick);
}

qint64 QmRecorder::start(qint64 projectCode, qint64 taskCode, const QString &projectName,
                         const QString &taskName, Currency defBilling)
{
    const qint64 period = m_db->startRecording(projectCode, taskCode, defBilling);
    if (period != 0)
        follow(projectName, taskName);
    return period;
}

void QmRecorder::follow(const QString &projectName, const QString &taskName)
{
    m_projectName = projectName;
    m_taskName = taskName;
    m_begin = ProgramClock::now();
    setRecording(true);
}

bool QmRecorder::stop()
{
    if (!m_db->stopRecording())
        return false;
    ended();
    return true;
}

void QmRecorder::stopWithNote(const QString &note)
{
    if (!m_db->isWritable())
        return;
    WithDataMessage([&] {
        QmPeriodStore store = m_db->periodStore();
        const qint64 code = store.runningPeriodCode();
        if (code != 0)
            store.endPeriod(code, ProgramClock::storedNow(), note);
    });
    ended();
}

void QmRecorder::ended()
{
    setRecording(false);
    emit runningTimeChanged(QString());
    emit stopped();
}

void QmRecorder::setRecording(bool on)
{
    m_recording = on;
    if (on)
        m_timer->start();
    else
        m_timer->stop();
    emit recordingChanged(on);
}

void QmRecorder::tick()
{
    if (!m_db->isConnected()) {
        emit runningTimeChanged(QString());
        return;
    }
    // A modal dialog may be changing the periods: the line waits for it.
    if (m_holdLine && m_holdLine())
        return;
    emit runningTimeChanged(RunningTimeText(m_taskName, m_begin, ProgramClock::now()));
    if (m_sound)
        emit tickSounded();
}
