#include "app/data/QmRecorder.h"

#include "app/data/QmDataMessages.h"
#include "app/data/QmDatabase.h"
#include "app/data/QmPeriodQueries.h"
#include "app/data/QmPeriodStore.h"
#include "app/data/qmbRunningTime.h"
#include "platform/sql/SqlExec.h"
#include "platform/sql/OleDate.h"
#include "platform/sql/ProgramClock.h"

#include <QTimer>

QmRecorder::QmRecorder(QmDatabase *db, QObject *parent)
    : QObject(parent), m_db(db), m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("tmPeriod"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &QmRecorder::tick);
    QmDataChanges *changes = db->changes();
    connect(changes, &QmDataChanges::periodsChanged, this, &QmRecorder::reread);
    connect(changes, &QmDataChanges::taskChanged, this, &QmRecorder::reread);
    connect(changes, &QmDataChanges::projectChanged, this, &QmRecorder::reread);
    connect(db, &QmDatabase::disconnected, this, &QmRecorder::reread);
}

qint64 QmRecorder::start(qint64 projectCode, qint64 taskCode, Currency defBilling)
{
    const qint64 period = m_db->startRecording(projectCode, taskCode, defBilling);
    if (period != 0)
        follow(period);
    return period;
}

void QmRecorder::follow(qint64 periodCode)
{
    m_period = periodCode;
    m_begin = ProgramClock::now();
    reread();
    if (m_period != 0)
        setRecording(true);
}

void QmRecorder::reread()
{
    if (m_period == 0)
        return;
    std::optional<TOpenPeriod> running;
    if (m_db->isConnected()) {
        try {
            running = m_db->periodQueries().openPeriod(m_period);
        } catch (const SqlError &) {
            // The file could not be read this time: what it last said still holds.
            return;
        }
    }
    if (!running) {
        m_period = 0;
        ended();
        return;
    }
    m_projectName = running->projectName;
    m_taskName = running->taskName;
    // The line counts from the begin the file holds (whole seconds, or whatever the period's
    // editor stored), so its time agrees with the period Stop will store.
    const QDateTime begin = fromOleDate(running->begin);
    if (begin.isValid())
        m_begin = begin;
}

bool QmRecorder::stop()
{
    if (!m_db->stopRecording())
        return false;
    // Every open period ended; the recording heard of it unless it followed none.
    if (m_period != 0) {
        m_period = 0;
        ended();
    }
    return true;
}

bool QmRecorder::stopWithNote(const QString &note)
{
    if (!m_db->isWritable())
        return false;
    const bool stored = WithDataMessage([&] {
        const qint64 code = m_db->periodQueries().runningPeriodCode();
        if (code != 0)
            m_db->periodStore().endPeriod(code, ProgramClock::storedNow(), note);
    }, QStringLiteral("The time recording could not be stopped."));
    if (stored && m_period != 0) {
        m_period = 0;
        ended();
    }
    return stored;
}

void QmRecorder::ended()
{
    setRecording(false);
    emit runningTimeChanged(QString());
    emit stopped();
}

void QmRecorder::setRecording(bool on)
{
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
    // Nothing runs: no second brings a line back. A modal dialog may be changing the periods: the
    // line waits for it.
    if (!isRecording() || (m_holdLine && m_holdLine()))
        return;
    emit runningTimeChanged(RunningTimeText(m_taskName, m_begin, ProgramClock::now()));
    if (m_sound)
        emit tickSounded();
}
