/*
 * Edits one work period: begin, end, hourly rate, flags and description, with length and amount
 * worked out beside them. Helpers for money, durations and pasted times come first; the dialog
 * uses them for its boxes and the clipboard line. Each time is held by a date-time editor, whose
 * clock shows and changes the time of day. m_endEmpty marks a period still running, and m_touched
 * holds the editors changed by the user. Values go from open() into the editors, through
 * Recompute() for display, and from btnOKClick() through store() to the database.
 */
#include "app/dialogs/qmbEditPeriod.h"
#include "platform/widgets/MemoEdit.h"
#include "platform/widgets/AccessibleName.h"
#include "platform/widgets/CurrencyEdit.h"
#include "platform/widgets/WallClockDateEdit.h"
#include "app/data/PeriodFigures.h"
#include "app/data/QmPeriodQueries.h"
#include "app/data/QmPeriodStore.h"

#include "app/controls/FormatDateTime.h"
#include "platform/sql/OleDate.h"
#include "platform/sql/ProgramClock.h"
#include "platform/sql/SqlExec.h"
#include "app/controls/brindleclock.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

// ---- money and duration texts ----------------------------------------------------------------

namespace {

// Writes a count of ten-thousandths as decimal text and drops trailing zeros down to minDecimals
// places. With minDecimals 2, 12500 gives 1.25, 10000 gives 1.00 and 12345 keeps all four places
// as 1.2345. The sign is taken off first, because / and % would otherwise carry it into both
// parts.
QString unitsText(qint64 units, int minDecimals)
{
    const bool negative = units < 0;
    const quint64 a = negative ? quint64(-units) : quint64(units);
    // Padding keeps the place value: 10500 leaves a remainder of 500, which must read 0500 to give
    // 1.05.
    QString frac = QString::number(a % 10000).rightJustified(4, QLatin1Char('0'));
    while (frac.size() > minDecimals && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    QString s = QString::number(a / 10000);
    if (!frac.isEmpty())
        s += QLatin1Char('.') + frac;
    return negative ? QLatin1Char('-') + s : s;
}

// Opens the clipboard line. showEvent() and btnPasteClick() recognise a copied period by it, and
// the paste skips its six characters by number, so the two must change together.
const QString kTime = QStringLiteral("Time: ");

// Whole seconds, so a time filled in by the dialog carries no fraction that the user cannot see.
QDateTime editorNow()
{
    return WholeSeconds(ProgramClock::now());
}

} // namespace

// Gives an empty text when Currency has no amount for this rate and length; that is tested before
// InvoiceAmount is called. The figure itself comes from InvoiceAmount, not from a calculation of
// the dialog's own.
QString PeriodAmountText(Currency rate, qint64 milliseconds)
{
    if (!Currency::amountFor(rate, milliseconds))
        return {};
    return unitsText(InvoiceAmount(rate, milliseconds).units(), 2);
}

QString MoneyText(Currency value)
{
    return unitsText(value.units(), 2);
}

// Sets value only on success and otherwise leaves it untouched. A blank text is a failure here, so
// a caller that accepts an empty box has to test for that first, as btnOKClick() does. The whole
// part may have up to 14 digits, and the parsed value must also pass isStorable().
bool ParseMoney(const QString &text, Currency &value)
{
    // Plain digits only, no groups or brackets; decimals beyond four round as in every money box.
    static const QRegularExpression re(QStringLiteral("^-?(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    Currency parsed;
    if (!m.hasMatch() || text.trimmed().isEmpty() || m.captured(1).size() > 14 || !ParseCurrencyText(text, parsed)
        || !parsed.isStorable())
        return false;
    value = parsed;
    return true;
}

// Drops the sign and any part of a second: 3661999 ms is 3661 seconds and reads 1:01:01. Hours run
// on past 24, so 90000000 ms reads 25:00:00. A caller that needs the sign adds it, as Recompute()
// does.
QString DurationText(qint64 milliseconds)
{
    const qint64 seconds = std::abs(milliseconds) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Reads month, day and year in that order whatever the system's locale, then a 12-hour or 24-hour
// time; anything else gives an invalid QDateTime. Seconds may be missing and count as 0: "3/5/2021
// 2:07 PM" gives 5 March 2021, 14:07:00.
QDateTime ParsePastedDateTime(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?(?:\\s*([AaPp])\\.?[Mm]\\.?)?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    int hour = m.captured(4).toInt();
    const QString half = m.captured(7).toUpper();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return {};
        // hour % 12 turns 12 into 0 before the afternoon's 12 is added: 12 AM becomes 0, 12 PM
        // stays 12 and 2 PM becomes 14.
        hour = hour % 12 + (half == QLatin1String("P") ? 12 : 0);
    }
    const QTime time(hour, m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    // The pattern checks only how many digits there are, so 02/30/2021 or 25:00 gets this far and
    // is turned down here.
    if (!date.isValid() || !time.isValid())
        return {};
    return WallClock(date, time);
}

// ---- the dialog ------------------------------------------------------------------------------

TqmsEditPeriod::TqmsEditPeriod(const TRecordContext &context, Currency fDefBilling, qint64 iProject,
                               qint64 iTask, qint64 iPeriod, bool bTrack, bool bPayable, bool bPaid,
                               QWidget *parent)
    : TqmsRecordDialog(context, QStringLiteral("QuickStart"), parent), m_defBilling(fDefBilling),
      m_iPeriod(iPeriod)
{
    setObjectName(QStringLiteral("qmsEditPeriod"));
    setWindowTitle(QStringLiteral("Period"));

    // The C locale and one fixed format keep the editor's text the same under every system
    // setting, which matters because clipboardText() copies that text as it stands.
    auto dateEditor = [](const char *name, QDate from) {
        auto *e = Named(new QDateTimeEdit, name);
        e->setLocale(QLocale::c());
        e->setDisplayFormat(QString::fromLatin1(ProgramDateTimeEditFormat));
        e->setCalendarPopup(true);
        // Stored times are wall-clock times: the editor must not move them through a time zone.
        UseWallClock(e);
        // This is the usual range; setEditorValue() widens it when needed. In the end editor the
        // lower bound has a second use: setEndEmpty() puts the editor there when there is no end.
        e->setDateTimeRange(WallClock(from, QTime(0, 0)), WallClock(QDate(2500, 1, 1), QTime(0, 0)));
        return e;
    };
    auto clock = [](const char *name, const QString &spoken) {
        auto *c = Named(new TuqClock, name);
        // Focusable for its keys: a screen reader says which time it sets and how.
        SetSpokenName(c, spoken);
        c->setAccessibleDescription(
            QStringLiteral("Up and Down change the time by a minute, Page Up and Page Down by an hour"));
        c->SetBottom(true);
        c->SetMinutesOnly(false);
        c->SetAutoSize(false);
        c->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        return c;
    };
    btnBeginTimeNow = Named(new QPushButton(QStringLiteral("Now")), "btnBeginTimeNow");
    dtBeginTime = dateEditor("dtBeginTime", QDate(2000, 1, 1));
    clock1 = clock("clock1", QStringLiteral("Begin Time Clock"));
    gbEndTime = Named(new QCheckBox(QStringLiteral("End Time:")), "gbEndTime");
    btnEndTimeNow = Named(new QPushButton(QStringLiteral("Now")), "btnEndTimeNow");
    dtEndTime = dateEditor("dtEndTime", QDate(1980, 1, 1));
    // Matches the End Time box, which starts cleared. applyEndTime() enables the editor later,
    // except in a read-only dialog.
    dtEndTime->setEnabled(false);
    clock2 = clock("clock2", QStringLiteral("End Time Clock"));
    edtBilling = Named(new QLineEdit, "edtBilling");
    // Allows as many digits before the point as ParseMoney() accepts, and any number after it,
    // since those are rounded.
    edtBilling->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?\\d{0,14}(\\.\\d*)?")), edtBilling));
    text = Named(new QLineEdit, "text");
    text->setReadOnly(true);
    edtDuration = Named(new QLineEdit, "edtDuration");
    edtDuration->setReadOnly(true);
    lblInfo = Named(new QLabel(QStringLiteral("Time OK")), "lblInfo");
    lblInfo->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    lblInfo->hide();
    cbPayable = Named(new QCheckBox(QStringLiteral("Payable")), "cbPayable",
                      QStringLiteral("This Period is Billable"));
    cbPaidup = Named(new QCheckBox(QStringLiteral("Paid")), "cbPaidup");
    cbTrackOnly = Named(new QCheckBox(QStringLiteral("Track Only")), "cbTrackOnly");
    // Stays hidden: the flag is carried by m_track, which is what store() writes.
    cbTrackOnly->hide();
    memDesc = Named(new MemoEdit, "memDesc");
    btnDate = Named(new QPushButton(QStringLiteral("Insert Date")), "btnDate");
    btnCopy = Named(new QPushButton(QStringLiteral("Copy")), "btnCopy");
    btnPaste = Named(new QPushButton(QStringLiteral("Paste from Clipboard")), "btnPaste");
    btnOK = Named(new QPushButton(QStringLiteral("OK")), "btnOK");
    btnCancel = Named(new QPushButton(QStringLiteral("Cancel")), "btnCancel");
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    // The end editor's caption is its check box; the clocks and the two Now buttons say which
    // time they set.
    SetSpokenName(dtEndTime, gbEndTime->text());
    SetSpokenName(clock1, QStringLiteral("Start Time Clock"));
    SetSpokenName(clock2, QStringLiteral("End Time Clock"));
    SetSpokenName(btnBeginTimeNow, QStringLiteral("Start Time Now"));
    SetSpokenName(btnEndTimeNow, QStringLiteral("End Time Now"));

    auto *start = new QGroupBox;
    auto *sg = new QGridLayout(start);
    sg->addWidget(NewLabelFor(QStringLiteral("Start Time:"), dtBeginTime), 0, 0);
    sg->addWidget(btnBeginTimeNow, 0, 1, Qt::AlignRight);
    sg->addWidget(dtBeginTime, 1, 0, 1, 2);
    sg->addWidget(clock1, 2, 0, 1, 2);
    sg->setRowStretch(2, 1);
    auto *end = new QGroupBox;
    auto *eg = new QGridLayout(end);
    eg->addWidget(gbEndTime, 0, 0);
    eg->addWidget(btnEndTimeNow, 0, 1, Qt::AlignRight);
    eg->addWidget(dtEndTime, 1, 0, 1, 2);
    eg->addWidget(clock2, 2, 0, 1, 2);
    eg->setRowStretch(2, 1);
    auto *figures = new QGridLayout;
    figures->addWidget(NewLabelFor(QStringLiteral("Per Hour:"), edtBilling), 0, 0);
    figures->addWidget(edtBilling, 0, 1);
    figures->addWidget(NewLabelFor(QStringLiteral("Amount:"), text), 1, 0);
    figures->addWidget(text, 1, 1);
    figures->addWidget(NewLabelFor(QStringLiteral("Duration:"), edtDuration), 2, 0);
    figures->addWidget(edtDuration, 2, 1);
    figures->addWidget(lblInfo, 3, 0, 1, 2);
    figures->addWidget(cbPayable, 4, 0, 1, 2);
    figures->addWidget(cbPaidup, 5, 0, 1, 2);
    figures->addWidget(cbTrackOnly, 6, 0, 1, 2);
    figures->setRowStretch(7, 1);
    auto *top = new QHBoxLayout;
    top->addWidget(start, 1);
    top->addWidget(end, 1);
    top->addLayout(figures);
    auto *descHead = new QHBoxLayout;
    descHead->addWidget(NewLabelFor(QStringLiteral("Description:"), memDesc));
    descHead->addStretch();
    descHead->addWidget(btnDate);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 3);
    layout->addLayout(descHead);
    layout->addWidget(memDesc, 1);
    layout->addLayout(RecordButtonRow(btnCopy, btnPaste, btnOK, btnCancel));

    // The clocks set the time of day of their editor; the editors' drop-downs set their clock.
    for (auto [editor, clk] : {std::pair{dtBeginTime, clock1}, std::pair{dtEndTime, clock2}}) {
        // The pair's names are structured bindings, which C++17 does not let a lambda capture
        // directly, so each is copied into a capture of the same name.
        auto take = [this, editor = editor, clk = clk] { takeClockTime(editor, clk); };
        connect(clk, &TuqClock::OnClick, this, take);
        connect(clk, &TuqClock::OnSetTime, this, take);
        connect(clk, &TuqClock::OnChange, this, &TqmsEditPeriod::hideBalloon);
        // Runs when typing in the editor is finished or a day is picked in its drop-down: the
        // clock follows the editor, then the figures are worked out again.
        auto fromEditor = [this, editor = editor, clk = clk] {
            clk->SetTime(editor->dateTime());
            Recompute();
        };
        connect(editor, &QDateTimeEdit::editingFinished, this, fromEditor);
        // A value set from outside (a screen reader, voice control) reaches the clock at once.
        connect(editor, &QDateTimeEdit::dateTimeChanged, this, [this, editor = editor, clk = clk] {
            // setEditorValue() and setEndEmpty() raise this flag while they write, so a value put
            // in by code does not count as the user's change and is not sent to the clock from
            // here.
            if (m_puttingIn)
                return;
            m_touched.insert(editor);
            // Without an end the editor stands on a placeholder time, which must not move the
            // clock.
            if (!(editor == dtEndTime && m_endEmpty))
                clk->SetTime(editor->dateTime());
        });
        // Queued, so the click has been dealt with and the editor holds the picked day before
        // fromEditor reads it.
        connect(editor->calendarWidget(), &QCalendarWidget::clicked, this, fromEditor,
                Qt::QueuedConnection);
    }
    connect(btnBeginTimeNow, &QPushButton::clicked, this, [this] {
        // One reading serves both, so editor and clock cannot differ by a second.
        const QDateTime now = editorNow();
        setEditorValue(dtBeginTime, now);
        clock1->SetTime(now);
    });
    connect(btnEndTimeNow, &QPushButton::clicked, this, [this] {
        const QDateTime now = editorNow();
        clock2->SetTime(now);
        // Comes before the value is set, so that the editor shows it as a time and not as the
        // blank that stands for no end.
        setEndEmpty(false);
        setEditorValue(dtEndTime, now);
    });
    // Toggled, not clicked: a screen reader's toggle changes the box without a click.
    connect(gbEndTime, &QCheckBox::toggled, this, &TqmsEditPeriod::applyEndTime);
    // Repeated every second, this picks up changes that no handler passes on, such as a rate still
    // being typed.
    connect(Timer1, &QTimer::timeout, this, &TqmsEditPeriod::Recompute);
    connect(btnOK, &QPushButton::clicked, this, &TqmsEditPeriod::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TqmsEditPeriod::btnCancelClick);
    connect(btnCopy, &QPushButton::clicked, this, &TqmsEditPeriod::btnCopyClick);
    connect(btnPaste, &QPushButton::clicked, this, &TqmsEditPeriod::btnPasteClick);
    connect(btnDate, &QPushButton::clicked, this, [this] { insertDateInto(memDesc); });
    // A rate typed with more decimals than are kept shows what is stored once the box is left.
    connect(edtBilling, &QLineEdit::editingFinished, this, [this] {
        Currency rate;
        if (ParseMoney(edtBilling->text(), rate))
            edtBilling->setText(MoneyText(rate));
    });

    // Runs after the connections are made, because ticking the End Time box in open() relies on
    // them as a user's click would; the timer starts once the boxes are filled.
    open(iProject, iTask, bTrack, bPayable, bPaid);
    Timer1->start();
}

QDateTime TqmsEditPeriod::editorValue(const QDateTimeEdit *editor) const
{
    // A value put in keeps its exact time (a stored period saved unchanged stays as it was); once
    // the user has changed it, it holds only what the editor shows.
    return m_touched.contains(editor) ? WholeSeconds(editor->dateTime()) : editor->dateTime();
}

// Puts a value in on the code's behalf: the editor no longer counts as touched, so editorValue()
// returns the exact time. For the end editor, setEndEmpty(false) has to come first, since a value
// equal to the minimum would otherwise show as a blank.
void TqmsEditPeriod::setEditorValue(QDateTimeEdit *editor, const QDateTime &value)
{
    // The rollback restores the former flag when the function ends, so nested use cannot clear it
    // too early.
    const QScopedValueRollback putting(m_puttingIn, true);
    m_touched.remove(editor);
    // A stored value outside the editor's usual range is shown as it is, never moved into it.
    if (value < editor->minimumDateTime())
        editor->setMinimumDateTime(value);
    if (value > editor->maximumDateTime())
        editor->setMaximumDateTime(value);
    editor->setDateTime(value);
}

// Qt shows the special value text in place of the value while an editor stands at its minimum, so
// a missing end is shown by moving the editor there. The text has to be a blank, because an empty
// one turns the feature off. Other methods must ask m_endEmpty, never the editor's value, whether
// there is an end; after false the editor keeps its old time until the caller sets one.
void TqmsEditPeriod::setEndEmpty(bool empty)
{
    m_endEmpty = empty;
    dtEndTime->setSpecialValueText(empty ? QStringLiteral(" ") : QString());
    if (empty) {
        const QScopedValueRollback putting(m_puttingIn, true);
        dtEndTime->setDateTime(dtEndTime->minimumDateTime());
    }
}

// Fills the boxes for one of three cases: read-only, changing a stored period, or adding a new
// one. For a stored period, its row replaces the project and task passed in and supplies the flags
// and the rate; the default rate and the flag arguments serve a new one.
void TqmsEditPeriod::open(qint64 iProject, qint64 iTask, bool bTrack, bool bPayable, bool bPaid)
{
    m_project = iProject;
    m_task = iTask;
    QVariant description;
    if (m_iPeriod != 0) {
        readRecord(TRecordKind::Period, m_iPeriod, QStringLiteral("The period could not be read"),
                   [&](const QSqlRecord &q) {
                       m_iCode = q.value("iCode").toLongLong();
                       m_project = q.value("iLinkToProjectCode").toLongLong();
                       m_task = q.value("iLinkToTaskCode").toLongLong();
                       setEditorValue(dtBeginTime, fromOleDate(q.value("dtBeginTime").toDouble()));
                       const QVariant endValue = q.value("dtEndTime");
                       // A null end means a period still running. Without this test it would be
                       // read as 0.0, which as an OLE date is a real day, 30 December 1899.
                       if (!endValue.isNull()) {
                           setEndEmpty(false);
                           setEditorValue(dtEndTime, fromOleDate(endValue.toDouble()));
                       } else {
                           setEndEmpty(true);
                       }
                       m_track = q.value("bTrack").toBool();
                       cbPayable->setChecked(q.value("bPayable").toBool());
                       cbPaidup->setChecked(q.value("bPaidup").toBool());
                       edtBilling->setText(MoneyText(Currency::fromDouble(q.value("fBilling").toDouble())));
                       description = q.value("sDescription");
                   });
    }
    // The box starts with one blank, which a stored text replaces if there is one. store() writes
    // what the box holds, so a description left alone is saved as that blank.
    memDesc->setPlainText(QStringLiteral(" "));
    const QString stored = DescriptionText(description);
    if (!stored.isEmpty())
        memDesc->setPlainText(stored);

    if (isReadOnly()) {
        btnOK->setEnabled(false);
        gbEndTime->setEnabled(false);
        if (m_iPeriod == 0) {
            setEditorValue(dtBeginTime, editorNow());
            setEndEmpty(true);
        }
    } else if (m_iPeriod != 0) {
        m_editing = true;
        gbEndTime->setChecked(!m_endEmpty);
        // Called directly as well, because setChecked() emits toggled only on a change: for a
        // running period the box is already cleared, and the end's clock and Now button would stay
        // enabled.
        applyEndTime();
    } else {
        m_inserting = true;
        const QDateTime now = editorNow();
        edtBilling->setText(MoneyText(m_defBilling));
        setEditorValue(dtBeginTime, now);
        setEndEmpty(false);
        setEditorValue(dtEndTime, now);
        m_track = bTrack;
        cbPayable->setChecked(bPayable);
        cbPaidup->setChecked(bPaid);
        applyEndTime();   // the box starts cleared, so a new period starts without an end
    }
    cbTrackOnly->setChecked(m_track);
}

// Brings the end editor, its clock and its Now button into line with the check box. Ticking the
// box for a running period fills in the present time, while an end already there is kept, as
// open() needs for a stored period. Clearing the box drops the end, so ticking it again gives the
// time of that moment, not the old end.
void TqmsEditPeriod::applyEndTime()
{
    if (isReadOnly())
        return;
    const bool on = gbEndTime->isChecked();
    dtEndTime->setEnabled(on);
    clock2->setEnabled(on);
    btnEndTimeNow->setEnabled(on);
    if (on && m_endEmpty) {
        setEndEmpty(false);
        setEditorValue(dtEndTime, editorNow());
    } else if (!on) {
        setEndEmpty(true);
    }
    if (!m_endEmpty)
        clock2->SetTime(dtEndTime->dateTime());
}

void TqmsEditPeriod::showEvent(QShowEvent *event)
{
    TqmsRecordDialog::showEvent(event);
    // Decided once, as the dialog is shown. The clipboard can change afterwards, which is why
    // btnPasteClick() tests the prefix again.
    btnPaste->setVisible(QApplication::clipboard()->text().startsWith(kTime, Qt::CaseInsensitive));
    clock1->SetTime(dtBeginTime->dateTime());
    if (!m_endEmpty)
        clock2->SetTime(dtEndTime->dateTime());
    Recompute();
}

// Takes only the time of day from the clock and keeps the editor's date: 23:50 turned to 00:10
// stays on the same day. With no end set, the end clock changes nothing.
void TqmsEditPeriod::takeClockTime(QDateTimeEdit *editor, TuqClock *clock)
{
    if (editor == dtEndTime && m_endEmpty)
        return;
    setEditorValue(editor, WallClock(editor->date(), clock->Time()));
    Recompute();
}

void TqmsEditPeriod::Recompute()
{
    if (m_endEmpty) {
        lblInfo->setText(QStringLiteral("Invalid Time"));
        lblInfo->show();
        text->clear();   // a running period has no length or amount yet
        edtDuration->clear();
        return;
    }
    // The rule of every list, report and invoice: the length the shown times give. The duration
    // shown is the one the amount beside it is computed from, a refused one too.
    const qint64 ms = PeriodDurationMs(toOleDate(editorValue(dtBeginTime)), toOleDate(editorValue(dtEndTime)));
    edtDuration->setText(ms < 0 ? QLatin1Char('-') + DurationText(ms) : DurationText(ms));
    // A length of exactly zero is marked invalid too, as btnOKClick() refuses it.
    if (ms > 0) {
        lblInfo->setText(QStringLiteral("Time OK"));
        lblInfo->hide();
    } else {
        lblInfo->setText(QStringLiteral("Invalid Time"));
        lblInfo->show();
    }
    Currency rate;
    // A rate that cannot be read, such as an empty box, counts as a default Currency, so the
    // display goes on while the user types.
    if (!ParseMoney(edtBilling->text(), rate))
        rate = Currency();
    text->setText(PeriodAmountText(rate, ms));
}

QString TqmsEditPeriod::clipboardText() const
{
    const QString endText = m_endEmpty ? QString() : dtEndTime->text();
    return kTime + dtBeginTime->text() + QStringLiteral(" x ") + endText + QStringLiteral(" x ")
           + edtBilling->text() + QStringLiteral(" = ") + text->text() + QStringLiteral(" (")
           + edtDuration->text() + QLatin1Char(')');
}

void TqmsEditPeriod::btnCopyClick()
{
    copyToClipboard(clipboardText());
}

void TqmsEditPeriod::btnPasteClick()
{
    hideBalloon();
    QString rest = QApplication::clipboard()->text();
    if (!rest.startsWith(kTime, Qt::CaseInsensitive))
        return;
    rest = rest.mid(6);

    // Every piece is read before anything changes: a piece that cannot be read changes nothing.
    // A missing separator ends the paste there, with what came before it.
    QDateTime begin, end;
    // hasEndPiece says the line has a place for an end, hasEnd that it is filled. A copied running
    // period sets only the first; a line without the second separator sets neither, and the
    // present end is left alone.
    bool hasEnd = false, hasEndPiece = false, hasRate = false;
    Currency rate;
    int at = int(rest.indexOf(QStringLiteral(" x ")));
    if (at < 0)
        return;
    begin = ParsePastedDateTime(rest.left(at));
    if (!begin.isValid()) {
        refuse(dtBeginTime, QStringLiteral("The pasted start time is not a date and time like 03/05/2021 02:07:09 PM"));
        return;
    }
    rest = rest.mid(at + 3);
    at = int(rest.indexOf(QStringLiteral(" x ")));
    if (at >= 0) {
        hasEndPiece = true;
        const QString endText = rest.left(at).trimmed();
        hasEnd = !endText.isEmpty();
        if (hasEnd) {
            end = ParsePastedDateTime(endText);
            if (!end.isValid()) {
                refuse(dtEndTime, QStringLiteral("The pasted end time is not a date and time like 03/05/2021 02:07:09 PM"));
                return;
            }
        }
        rest = rest.mid(at + 3);
        at = int(rest.indexOf(QStringLiteral(" = ")));
        if (at >= 0) {
            // Group commas and currency signs are skipped, so 1,250.50 is read as 1250.50. The
            // amount and duration after the equals sign are not read, as Recompute() works them
            // out afresh.
            QString digits;
            for (QChar ch : rest.left(at))
                if (ch.isDigit() || ch == QLatin1Char('.'))
                    digits += ch;
            if (!ParseMoney(digits, rate)) {
                refuse(edtBilling, QStringLiteral("The pasted rate is not an amount with at most four decimals"));
                return;
            }
            hasRate = true;
        }
    }

    setEditorValue(dtBeginTime, begin);
    clock1->SetTime(begin);
    if (hasEndPiece) {
        if (!isReadOnly()) {
            // A pasted end gives the period an end; an empty one leaves it running.
            gbEndTime->setChecked(hasEnd);
            // Needed even after setChecked(), which emits nothing when the box already stood that
            // way.
            applyEndTime();
        }
        if (hasEnd) {
            // Follows applyEndTime(), which may just have filled in the present time; the pasted
            // end replaces it.
            setEndEmpty(false);
            setEditorValue(dtEndTime, end);
            clock2->SetTime(end);
        }
    }
    if (hasRate)
        edtBilling->setText(MoneyText(rate));
    Recompute();
}

// Gathers the boxes into one TPeriodValues and adds or updates the row; false tells btnOKClick()
// to keep the dialog open. values.end is set only when there is an end.
bool TqmsEditPeriod::store()
{
    TPeriodValues values;
    // The result can be ignored: btnOKClick() lets through only a readable or a blank rate, and a
    // blank one leaves values.rate as it was constructed.
    ParseMoney(edtBilling->text(), values.rate);
    values.description = memDesc->toPlainText();
    values.begin = toOleDate(editorValue(dtBeginTime));
    if (!m_endEmpty)
        values.end = toOleDate(editorValue(dtEndTime));
    values.track = m_track;
    values.payable = cbPayable->isChecked();
    values.paidUp = cbPaidup->isChecked();
    return storeOrExplain(QStringLiteral("The period could not be saved"), [&] {
        QmPeriodStore store(database(), context().changes);
        // The code of the new row is kept for periodCode() to hand back.
        if (m_inserting)
            m_iCode = store.addPeriod(m_project, m_task, values);
        else
            store.updatePeriod(m_iCode, values);
    });
}

// Checks the rate, then the end against other periods, then the order of the two times, and stores
// last. Each failure returns at once with the dialog open and nothing written. A running period
// skips both checks of the end.
void TqmsEditPeriod::btnOKClick()
{
    clock1->SetTime(dtBeginTime->dateTime());
    if (!m_endEmpty)
        clock2->SetTime(dtEndTime->dateTime());
    // Taking the focus makes a box still being edited emit editingFinished, so its value is
    // settled before it is read below.
    btnOK->setFocus();
    hideBalloon();
    Currency rate;
    if (!edtBilling->text().trimmed().isEmpty() && !ParseMoney(edtBilling->text(), rate)) {
        refuse(edtBilling, QStringLiteral("The rate is too large to be stored exactly"));
        return;
    }
    if (!m_endEmpty) {
        const QDateTime end = editorValue(dtEndTime);
        qint64 around = 0;
        try {
            around = QmPeriodQueries(database()).periodsAround(toOleDate(end));
        } catch (const SqlError &e) {
            showStoreError(QStringLiteral("The period could not be checked"), e.text());
            return;
        }
        if (around > 2) {
            refuse(dtEndTime, QStringLiteral("Finish time is a part of another period"));
            return;
        }
        // Compares the same values that store() writes. Equal times give 0 and are refused as
        // well.
        if (editorValue(dtBeginTime).msecsTo(end) <= 0) {
            refuse(dtEndTime, QStringLiteral("Please check time periods. You cannot enter negative time periods"));
            return;
        }
    }
    if (!store())
        return;
    // Set only after a successful store, as periodCode() tells a new period's code from a
    // cancelled one by it.
    m_stored = true;
    endEdit(true);
}

// A stored period returns its code whether it was saved or cancelled, so a caller cannot tell the
// two apart by this value.
qint64 TqmsEditPeriod::periodCode() const
{
    if (m_stored)
        return m_iCode;
    return m_iPeriod;   // 0 for a new period that was not stored
}

// Runs the dialog to its end and then reads the code, while the dialog still exists. Pass 0 as
// iPeriod to add a period; a result of 0 then means that none was added.
qint64 EditPeriod(const TRecordContext &context, Currency fDefBilling, qint64 iProject, qint64 iTask,
                  qint64 iPeriod, bool bTrack, bool bPayable, bool bPaid)
{
    TqmsEditPeriod dialog(context, fDefBilling, iProject, iTask, iPeriod, bTrack, bPayable, bPaid);
    dialog.execCentred();
    return dialog.periodCode();
}
