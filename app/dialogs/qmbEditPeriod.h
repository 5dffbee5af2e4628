#pragma once
#include "platform/sql/Currency.h"
#include "app/dialogs/qmbRecordDialog.h"

#include <QDateTime>
#include <QSet>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QTimer;
class TuqClock;

// The amount text of a period: what the invoice bills for it (InvoiceAmount), always with two
// decimals ("25.00", "16.67"); empty when the amount does not fit the money type.
QString PeriodAmountText(Currency rate, qint64 milliseconds);
// A rate as the rate box shows it: at least two decimals, at most four, "." as separator.
QString MoneyText(Currency value);
// A rate typed or pasted: digits with one optional "." and decimals, more than four rounded to four
// (halves away from zero), small enough for the data file to keep exactly; false otherwise.
bool ParseMoney(const QString &text, Currency &value);
// A duration as hours:minutes:seconds, hours not wrapped at a day (whole seconds, as
// PeriodDurationMs gives them; a part of a second is dropped like everywhere else).
QString DurationText(qint64 milliseconds);
// A date and time pasted in the program's fixed date format: with 12- or 24-hour time, with or
// without seconds, leading zeros optional. An invalid QDateTime for anything else.
QDateTime ParsePastedDateTime(const QString &text);

// Adds a time period to a task or edits one.
class TqmsEditPeriod : public TqmsRecordDialog
{
    Q_OBJECT
public:
    TqmsEditPeriod(const TRecordContext &context, Currency fDefBilling, qint64 iProject, qint64 iTask,
                   qint64 iPeriod, bool bTrack, bool bPayable, bool bPaid, QWidget *parent = nullptr);

    // The iCode the dialog ended on: the stored period after OK, the edited one otherwise, 0 when a
    // new period was not stored.
    qint64 periodCode() const;

    QString clipboardText() const;
    void btnCopyClick();
    void btnPasteClick();
    void btnOKClick();
    void Recompute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void open(qint64 iProject, qint64 iTask, bool bTrack, bool bPayable, bool bPaid);
    void applyEndTime();
    void setEndEmpty(bool empty);
    void setEditorValue(QDateTimeEdit *editor, const QDateTime &value);
    QDateTime editorValue(const QDateTimeEdit *editor) const;
    void takeClockTime(QDateTimeEdit *editor, TuqClock *clock);
    bool store();

    Currency m_defBilling;
    qint64 m_iPeriod;
    qint64 m_iCode = 0;
    qint64 m_project = 0, m_task = 0;
    bool m_stored = false;
    bool m_endEmpty = true;
    bool m_track = true;
    QSet<const QDateTimeEdit *> m_touched;   // editors the user changed since the program set them
    bool m_puttingIn = false;                // the program is setting an editor

    QPushButton *btnBeginTimeNow;
    QDateTimeEdit *dtBeginTime;
    TuqClock *clock1;
    QCheckBox *gbEndTime;
    QPushButton *btnEndTimeNow;
    QDateTimeEdit *dtEndTime;
    TuqClock *clock2;
    QLineEdit *edtBilling;
    QLineEdit *text;
    QLineEdit *edtDuration;
    QLabel *lblInfo;
    QCheckBox *cbPayable, *cbPaidup, *cbTrackOnly;
    QTextEdit *memDesc;
    QPushButton *btnDate, *btnCopy, *btnPaste, *btnOK, *btnCancel;
    QTimer *Timer1;
};

// The period commands' entry. iPeriod 0 adds a period to task iTask of project iProject with the
// three flags; otherwise edits period iPeriod. Returns the period's iCode (0 when none was stored).
qint64 EditPeriod(const TRecordContext &context, Currency fDefBilling, qint64 iProject, qint64 iTask,
                  qint64 iPeriod, bool bTrack, bool bPayable, bool bPaid);
