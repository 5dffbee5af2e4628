#pragma once
#include "platform/sql/Currency.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class QTimer;
class QmDatabase;

// The time being recorded: which stored period the recording follows, its task and begin, the
// one-second timer and when the tick sounds. Start and Stop (the main window's, which ends every open
// period, and the tray panel's, which ends the running one with its note) go through here. Whether a
// period runs, its task, its begin and the names come from the file: the recorder rereads them whenever the
// data file announces a change or closes, so a period deleted, ended or moved by anyone shows at
// once. The windows show what its signals say. Owns no widget.
class QmRecorder : public QObject
{
    Q_OBJECT
public:
    explicit QmRecorder(QmDatabase *db, QObject *parent = nullptr);

    // GetTimer
    bool isRecording() const { return m_period != 0; }
    QDateTime begin() const { return m_begin; }
    QString projectName() const { return m_projectName; }
    QString taskName() const { return m_taskName; }
    // bSound: a tick each second while recording.
    void setSound(bool on) { m_sound = on; }
    // While this answers true (a modal dialog may be changing the periods), a second shows no line.
    void setHoldLine(std::function<bool()> hold) { m_holdLine = std::move(hold); }

    // Ends every open period and records a new one on the project's task from the program clock's
    // now. The new period's iCode; 0 when the file refused it (the user was told, nothing changed).
    qint64 start(qint64 projectCode, qint64 taskCode, Currency defBilling);
    // A period stored without an end (by the period dialog) is recorded from now on.
    void follow(qint64 periodCode);
    // The period being recorded; 0 when none.
    qint64 periodCode() const { return m_period; }
    // Ends every open period now; false when the file refused it.
    bool stop();
    // The panel's Stop: ends the running period (the open one begun last) now with this note; its
    // task's and project's work times follow. False when the file refused it: the user was told
    // why and the recording goes on.
    bool stopWithNote(const QString &note);
    // One second: the running-time line (held back while a modal window is open) and the tick.
    void tick();

signals:
    void recordingChanged(bool recording);
    // The running-time line of this second; empty when it is cleared.
    void runningTimeChanged(const QString &text);
    // Open periods were ended: the totals and the period list are out of date.
    void stopped();
    // The tick of this second is to sound.
    void tickSounded();

private:
    // Reads the followed period again: ended or gone stops the recording, else its names follow.
    void reread();
    void ended();
    // SetTimer: switches recording (and its timer) on or off.
    void setRecording(bool on);

    QmDatabase *m_db;
    QTimer *m_timer;
    std::function<bool()> m_holdLine;
    qint64 m_period = 0;
    bool m_sound = false;
    QDateTime m_begin;
    QString m_projectName;
    QString m_taskName;
};
