/*
 * Carries out Start and Stop. Each hides the balloon, lets the rows refuse, calls the recorder and
 * hands the period's code back to the rows to be made current.
 */
#include "app/qmbMainRecording.h"

#include "app/data/QmRecorder.h"
#include "app/qmbBalloonRoute.h"
#include "app/qmbMainWindowSettings.h"

TMainRecording::TMainRecording(QmRecorder &recorder, const TMainWindowSettings &settings, TRows rows,
                               QObject *parent)
    : QObject(parent), m_recorder(recorder), m_settings(settings), m_rows(std::move(rows))
{
}

void TMainRecording::btnCStartClick()
{
    MainHideBalloon();
    if (m_rows.refused())
        return;
    const qint64 period = m_recorder.start(m_rows.project(), m_rows.task(), m_settings.fDefBilling());
    // Zero means no period was started, so the current row is left alone.
    if (period == 0)
        return;
    m_rows.showPeriod(period);
}

void TMainRecording::btnCStopClick()
{
    MainHideBalloon();
    if (m_rows.refused())
        return;
    // The store's change signals repaint the lists; the row stays where it was.
    const qint64 period = m_rows.period();
    if (m_recorder.stop())
        m_rows.showPeriod(period);
}
