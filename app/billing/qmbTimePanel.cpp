/*
 * Shows a small tool window with the time worked on one project and one task, and starts and stops
 * recording through the main window. ShowTimePanel builds the panel, lets ShowA read the lists and
 * place the window, then shows it; the show event runs FormShow, which fills the controls and
 * loads the totals. Picking another project or task moves a stored position and runs FormShow
 * again. The totals come from the periods in the database, while the main window's timer tells
 * whether recording is on. A one-second timer closes the panel when the cursor has left it, unless
 * bWaitClose is set.
 */
#include "qmbTimePanel.h"

#include "OleDate.h"
#include "ProgramClock.h"
#include "QmDatabase.h"
#include "SqlExec.h"
#include "klaCoreMsgDX.h"
#include "qmbCore.h"
#include "qmbMain.h"
#include "zyembedhelp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

// Turns null by itself when the panel is deleted, so a null pointer means that no panel is open.
QPointer<TqmsPopup> qmsPopup;

// ---------------------------------------------------------------------------------------------
// Rules

int WeekDayInWeek(const QDate &date, Qt::DayOfWeek firstDay)
{
    // Gives 1 for the first day of the week and 7 for the last. Adding 7 keeps the left side of %
    // from going negative: with Sunday (7) first, Monday (1) gives (1 - 7 + 7) % 7 + 1 = 2.
    return (date.dayOfWeek() - int(firstDay) + 7) % 7 + 1;
}

bool InPanelTotal(TPanelTotal total, double begin, const QDateTime &now, Qt::DayOfWeek firstDay)
{
    const QDate day = fromOleDate(begin).date();
    const QDate today = now.date();
    switch (total) {
    case TotalToday: return day == today;
    case TotalYesterday: return day == today.addDays(-1);
    case TotalWeek: {
        // Date arithmetic on the stored day numbers, as the data file counts time.
        const double nowOle = toOleDate(now);
        // Seven days back reach into the previous week, so the weekday positions are compared too.
        // On a Wednesday with Monday first (position 3), yesterday (2) counts, but last Friday (5)
        // does not, though it is just five days old.
        return begin >= nowOle - 7 && begin <= nowOle
               && WeekDayInWeek(day, firstDay) <= WeekDayInWeek(today, firstDay);
    }
    case TotalMonth: return day.month() == today.month() && day.year() == today.year();
    case TotalAll: return true;
    default: return false;
    }
}

// Adds up lengths in days, so 0.25 stands for six hours. A period goes whole to the day it began:
// one from 23:00 to 01:00 puts two hours on the first day. The totals overlap, as a period begun
// today also counts for the month and the grand total. Project and task are matched separately, so
// one period can feed both rows.
TPanelTotals ComputePanelTotals(const QVector<TPanelPeriod> &periods, qint64 project, qint64 task,
                                const QDateTime &now, Qt::DayOfWeek firstDay)
{
    TPanelTotals totals;
    for (const TPanelPeriod &p : periods) {
        if (!p.end)
            continue;   // a running period counts zero
        const double wt = *p.end - p.begin;
        for (int t = 0; t < TotalCount; ++t) {
            if (!InPanelTotal(TPanelTotal(t), p.begin, now, firstDay))
                continue;
            if (p.project == project)
                totals.value[t][KindProject] += wt;
            if (p.task == task)
                totals.value[t][KindTask] += wt;
        }
    }
    return totals;
}

TPanelTotals LoadPanelTotals(const QSqlDatabase &db, qint64 project, qint64 task, const QDateTime &now,
                             Qt::DayOfWeek firstDay)
{
    // The "or" fetches the periods of the task even if they carry another project code;
    // ComputePanelTotals then sorts out which row each one feeds. A period matching both codes
    // still comes back once.
    QSqlQuery q = sqlExec(db,
                          QStringLiteral("select iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime "
                                         "from dbQmPeriods where iLinkToProjectCode = ? or iLinkToTaskCode = ?"),
                          {project, task});
    QVector<TPanelPeriod> periods;
    while (q.next()) {
        TPanelPeriod p;
        p.project = q.value(0).toLongLong();
        p.task = q.value(1).toLongLong();
        // Without a begin time a period belongs to no day, so it is left out. A null end is kept
        // as an unset p.end, which marks the period as running.
        if (q.value(2).isNull())
            continue;
        p.begin = q.value(2).toDouble();
        if (!q.value(3).isNull())
            p.end = q.value(3).toDouble();
        periods << p;
    }
    return ComputePanelTotals(periods, project, task, now, firstDay);
}

// If several periods are open, the one begun last wins, and the higher iCode decides between equal
// begin times. The callers take 0 as "nothing is running".
qint64 RunningPeriodCode(const QSqlDatabase &db)
{
    return sqlValue(db,
                    QStringLiteral("select iCode from dbQmPeriods where dtEndTime is null "
                                   "order by dtBeginTime desc, iCode desc limit 1"),
                    {}, 0)
        .toLongLong();
}

QSize PanelSize(qreal dpi)
{
    // The base size is 474 x 358 at 96 dpi; at 144 dpi it becomes 711 x 537.
    return QSize(int(std::lround(474 * dpi / 96.0)), int(std::lround(358 * dpi / 96.0)));
}

// Puts the panel at the right edge of the work area, at the top or the bottom depending on y. With
// a 474 x 358 panel in a 1920 x 1040 area at the origin, y = 1060 gives (1446, 682), and y = 20
// gives (1446, 0) because 20 - 358 is below zero.
QRect PanelGeometry(int y, const QSize &size, const QRect &workArea)
{
    const int left = workArea.x() + workArea.width() - size.width();
    const int top = y - size.height() < 0 ? workArea.top() : workArea.top() + workArea.height() - size.height();
    return QRect(QPoint(left, top), size);
}

bool PanelKeepsOpen(const QRect &window, const QPoint &cursor)
{
    // The 30 pixels of slack lie to the right and below, so a cursor just past the lower right
    // edges, where PanelGeometry can leave a task bar, does not close the panel. Left and top have
    // no slack.
    return window.adjusted(0, 0, 30, 30).contains(cursor);
}

TPanelButtons PanelButtons(bool connected, bool writable, bool recording, bool listsFilled)
{
    // Recording writes to the database and needs a project and a task, so one missing condition
    // rules out both buttons. Otherwise exactly one of the two flags is set.
    if (!connected || !writable || !listsFilled)
        return {};
    return {!recording, recording};
}

// ---------------------------------------------------------------------------------------------
// The panel

namespace {

QmDatabase *mainDatabase()
{
    return QMMain ? &QMMain->conn() : nullptr;
}

bool connectedNow()
{
    return QMMain && QMMain->conn().isConnected();
}

void reportError(const SqlError &e)
{
    TaskInfoBox(QString(), EscapeMessageText(e.text()), QString());
}

// A blank note is stored as a single space; runningNote turns it back into an empty text when it
// reads the period.
QString noteToStore(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral(" ") : text;
}

// Column t of the grid shows arTotals.value[t], so the titles must stand in the order of the
// TPanelTotal values.
const char *const kTitles[TotalCount] = {"Today", "Yesterday", "Week", "Month", "Total"};

} // namespace

TqmsPopup::TqmsPopup() : QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("qmsPopup"));
    setWindowTitle(QStringLiteral("Time Panel"));
    // Closing also deletes the panel. That resets qmsPopup, and the next ShowTimePanel builds a
    // new panel with freshly read lists.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(QFont(QStringLiteral("Segoe UI"), 9));

    dgTime = new QTableWidget(2, TotalCount, this);
    dgTime->setObjectName(QStringLiteral("dgTime"));
    dgTime->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgTime->setSelectionMode(QAbstractItemView::NoSelection);
    dgTime->setFocusPolicy(Qt::NoFocus);
    dgTime->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dgTime->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dgTime->verticalHeader()->setFixedWidth(66);
    dgTime->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    dgTime->verticalHeader()->setDefaultSectionSize(22);
    dgTime->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // 75 pixels, or what a long total needs in the font at hand.
    dgTime->horizontalHeader()->setDefaultSectionSize(
        qMax(75, dgTime->fontMetrics().horizontalAdvance(QStringLiteral("888h:59m:59s")) + 10));
    QStringList titles;
    for (const char *t : kTitles)
        titles << QString::fromLatin1(t);
    dgTime->setHorizontalHeaderLabels(titles);
    // The scroll bars are off, so the table must be exactly as large as its header, its two rows
    // of 22 pixels and its frame. A change of the row height or the number of rows has to be made
    // here too.
    dgTime->setFixedHeight(dgTime->horizontalHeader()->sizeHint().height() + 2 * 22 + 2 * dgTime->frameWidth());
    dgTime->setFixedWidth(66 + TotalCount * dgTime->horizontalHeader()->defaultSectionSize()
                          + 2 * dgTime->frameWidth());

    cbProject = new QComboBox(this);
    cbProject->setObjectName(QStringLiteral("cbProject"));
    cbTask = new QComboBox(this);
    cbTask->setObjectName(QStringLiteral("cbTask"));
    lblStart = new QLineEdit(this);
    lblStart->setObjectName(QStringLiteral("lblStart"));
    lblContinue = new QLineEdit(this);
    lblContinue->setObjectName(QStringLiteral("lblContinue"));
    for (QLineEdit *e : {lblStart, lblContinue}) {
        e->setReadOnly(true);
        // The texts can still be clicked, selected and copied, but the Tab key passes over them.
        e->setFocusPolicy(Qt::ClickFocus);
    }
    memPeriod = new QPlainTextEdit(this);
    memPeriod->setObjectName(QStringLiteral("memPeriod"));
    lbl1 = new QLabel(this);
    lbl1->setObjectName(QStringLiteral("lbl1"));

    btnStart = new QPushButton(QStringLiteral("Start"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    SetControlHint(btnStart, QStringLiteral("Start Timer"));
    btnStop = new QPushButton(QStringLiteral("Stop"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    SetControlHint(btnStop, QStringLiteral("Stop Timer"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    SetControlHint(btnClose, QStringLiteral("Close this Time Panel"));
    btnShowWin = new QPushButton(QStringLiteral("Shutdown Quillmark"), this);
    btnShowWin->setObjectName(QStringLiteral("btnShowWin"));
    SetControlHint(btnShowWin, QStringLiteral("Shut Down Quillmark"));
    btnShowWinA = new QPushButton(QStringLiteral("Show Main Window"), this);
    btnShowWinA->setObjectName(QStringLiteral("btnShowWinA"));
    for (QPushButton *b : {btnStart, btnStop, btnClose, btnShowWin, btnShowWinA})
        b->setAutoDefault(false);

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(6);
    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    fields->addWidget(label(QStringLiteral("Project:"), cbProject), 0, 0);
    fields->addWidget(cbProject, 0, 1);
    fields->addWidget(label(QStringLiteral("Task:"), cbTask), 0, 2);
    fields->addWidget(cbTask, 0, 3);
    fields->addWidget(label(QStringLiteral("Start:"), lblStart), 1, 0);
    fields->addWidget(lblStart, 1, 1);
    fields->addWidget(label(QStringLiteral("Continue:"), lblContinue), 1, 2);
    fields->addWidget(lblContinue, 1, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(btnStart);
    buttons->addWidget(btnStop);
    buttons->addStretch(1);
    buttons->addWidget(btnShowWinA);
    buttons->addWidget(btnShowWin);
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(dgTime, 0, Qt::AlignHCenter);
    layout->addLayout(fields);
    layout->addWidget(memPeriod, 1);
    layout->addWidget(lbl1);
    layout->addLayout(buttons);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    // Tick gets the cursor position as an argument and does not ask for it itself. The timer is
    // not running yet; ShowA starts it.
    connect(Timer1, &QTimer::timeout, this, [this] { Tick(QCursor::pos()); });

    connect(btnStart, &QPushButton::clicked, this, &TqmsPopup::btnStartClick);
    connect(btnStop, &QPushButton::clicked, this, &TqmsPopup::btnStopClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(btnShowWin, &QPushButton::clicked, this, &TqmsPopup::btnShowWinClick);
    connect(btnShowWinA, &QPushButton::clicked, this, &TqmsPopup::btnShowWinAClick);
    if (QMMain) {
        // The main window writes the running time here and clears it when its period list changes.
        connect(QMMain, &TQMMain::runningTimeChanged, lbl1, &QLabel::setText);
        connect(QMMain, &TQMMain::periodsReloaded, lbl1, &QLabel::clear);
    }
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // FormShow can refill both boxes without calling these slots again.
    connect(cbProject, &QComboBox::activated, this, &TqmsPopup::cbProjectPicked);
    connect(cbTask, &QComboBox::activated, this, &TqmsPopup::cbTaskPicked);
    // 6: Esc and Ctrl+W close the panel.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto *s = new QShortcut(key, this);
        connect(s, &QShortcut::activated, this, &QWidget::close);
    }
}

TqmsPopup::~TqmsPopup() = default;

// Reads all projects and tasks, hidden ones too if the main window shows them, and finds the
// starting positions. The task comes from iTask, the project from the main window's selection; a
// code that is not found falls back to the first row. The two need not belong together: FormShow
// settles that. If a query throws, both positions stay at -1.
void TqmsPopup::readLists(qint64 iTask)
{
    m_projects.clear();
    m_tasks.clear();
    m_projectPos = m_taskPos = -1;
    const QSqlDatabase db = QMMain->conn().database();
    const bool hidden = QMMain->hiddenShown();
    QSqlQuery projects = sqlExec(db,
                                 QStringLiteral("select iCode, sProjectName, sDescription from dbQmProjects "
                                                "where (bHide = 0) or (? = 1) order by iCode"),
                                 {int(hidden)});
    // A project row has no parent project, so its second field is 0; in a task row that field
    // holds the project code.
    while (projects.next())
        m_projects.append({projects.value(0).toLongLong(), 0, projects.value(1).toString(),
                           projects.value(2).toString()});
    QSqlQuery tasks = sqlExec(db,
                              QStringLiteral("select iCode, iLinkToProjectCode, sTaskName, sDescription from dbQmTasks "
                                             "where (bHide = 0) or (? = 1) order by iCode"),
                              {int(hidden)});
    while (tasks.next())
        m_tasks.append({tasks.value(0).toLongLong(), tasks.value(1).toLongLong(), tasks.value(2).toString(),
                        tasks.value(3).toString()});
    for (int i = 0; i < m_tasks.size() && m_taskPos < 0; ++i)
        if (m_tasks.at(i).code == iTask)
            m_taskPos = i;
    if (m_taskPos < 0 && !m_tasks.isEmpty())
        m_taskPos = 0;
    const qint64 project = QMMain->currentProjectCode();
    for (int i = 0; i < m_projects.size() && m_projectPos < 0; ++i)
        if (m_projects.at(i).code == project)
            m_projectPos = i;
    if (m_projectPos < 0 && !m_projects.isEmpty())
        m_projectPos = 0;
}

// Must run before show(), because the show event fills the controls from the lists read here. X
// has no effect, and Y merely decides between the top and the bottom of the screen.
void TqmsPopup::ShowA(int X, int Y, qint64 iTask)
{
    Q_UNUSED(X);
    Timer1->start();
    if (connectedNow()) {
        try {
            readLists(iTask);
        } catch (const SqlError &e) {
            reportError(e);
        }
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    if (!qFuzzyCompare(dpi, 96.0)) {
        for (QPushButton *b : {btnShowWin, btnShowWinA}) {
            QFont f = b->font();
            f.setPointSize(6);
            b->setFont(f);
        }
    }
    const QRect workArea = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Never smaller than its controls need, so it stays inside the work area.
    setGeometry(PanelGeometry(Y, PanelSize(dpi).expandedTo(minimumSizeHint()), workArea));
    // In a newly built panel the combo boxes are still empty at this point, so both buttons go
    // off; FormShow calls this again once the boxes are filled.
    followMainTimer();
}

// The pointer leads into m_tasks and is valid only until readLists fills that list again. It is
// null when the project has no task.
const TqmsPopup::Row *TqmsPopup::currentTask() const
{
    return m_taskPos >= 0 && m_taskPos < m_tasks.size() ? &m_tasks.at(m_taskPos) : nullptr;
}

bool TqmsPopup::listsFilled() const
{
    // Counts the entries in the boxes, not in m_tasks: a project without tasks leaves cbTask
    // empty, and recording stays disabled even if other projects have tasks.
    return cbProject->count() > 0 && cbTask->count() > 0;
}

bool TqmsPopup::canRecord() const
{
    return connectedNow() && QMMain->conn().isWritable() && listsFilled();
}

void TqmsPopup::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. They must not refill the controls, as that would replace a note being typed.
    if (!event->spontaneous())
        FormShow();
}

// Rebuilds the whole display from m_projects, m_tasks and the two positions, without reading those
// lists again. It runs when the panel is shown and after each pick in a combo box.
void TqmsPopup::FormShow()
{
    dgTime->clearContents();
    const bool connected = connectedNow();
    cbProject->clear();
    cbTask->clear();
    if (connected) {
        for (const Row &p : m_projects)
            cbProject->addItem(p.name);
        cbProject->setCurrentIndex(m_projectPos);
        iCurrProject = m_projectPos >= 0 ? m_projects.at(m_projectPos).code : 0;
        int last = -1, chosen = -1;
        for (int i = 0; i < m_tasks.size(); ++i) {
            if (m_tasks.at(i).project != iCurrProject)
                continue;
            cbTask->addItem(m_tasks.at(i).name);
            last = i;
            if (i == m_taskPos)
                chosen = cbTask->count() - 1;
        }
        // The wanted task is not in this project, so the project's last task is taken. If its
        // tasks stand at positions 0, 3 and 4 of m_tasks and m_taskPos is 2, m_taskPos becomes 4
        // and the box selects entry 2. Without any task both values end at -1.
        if (chosen < 0) {
            m_taskPos = last;
            chosen = cbTask->count() - 1;
        }
        cbTask->setCurrentIndex(chosen);
        const Row *task = currentTask();
        iCurrTask = task ? task->code : 0;
        const QString where = (m_projectPos >= 0 ? m_projects.at(m_projectPos).name : QString())
                              + QStringLiteral("/") + (task ? task->name : QString());
        lblStart->setText(where);
        lblContinue->setText(where);
        // While recording, the note belongs to the running period and shows its text.
        memPeriod->setPlainText(QMMain->GetTimer() ? runningNote() : (task ? task->description : QString()));
        // Start records on the main window's selection: it shows what the panel shows.
        if (m_projectPos >= 0 && QMMain->currentProjectCode() != iCurrProject)
            selectMainRow("dgProject", m_projects.at(m_projectPos).name);
        if (task && QMMain->currentTaskCode() != iCurrTask)
            selectMainRow("dgTask", task->name);
    } else {
        lblStart->clear();
        lblContinue->clear();
        setNoteEditable(false);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{dgTime, cbProject, cbTask, lblStart, lblContinue})
        w->setEnabled(connected);
    if (QMMain)
        QMMain->UpdateTimer();
    // Has to come after the boxes are filled, because the state of Start and Stop depends on
    // listsFilled.
    followMainTimer();
    // Queued, so that the panel comes to the front after the current show has been dealt with. The
    // call is dropped if the panel is deleted before then, and a panel that has been hidden
    // meanwhile is left alone.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!isHidden()) {
                raise();
                activateWindow();
            }
        },
        Qt::QueuedConnection);
    LoadTotals();
    // From here on Tick and changeEvent may close the panel; both do nothing while the flag is
    // set.
    bWaitClose = false;
}

QString TqmsPopup::runningNote() const
{
    try {
        const QSqlDatabase db = QMMain->conn().database();
        const qint64 code = RunningPeriodCode(db);
        if (code == 0)
            return QString();
        const QString note = sqlValue(db, QStringLiteral("select sDescription from dbQmPeriods where iCode = ?"),
                                      {code})
                                 .toString();
        return note.trimmed().isEmpty() ? QString() : note;
    } catch (const SqlError &e) {
        reportError(e);
        return QString();
    }
}

// The read-only state is more than looks: an editable note means that its text belongs to the
// running period. btnStartClick and closeEvent rely on this.
void TqmsPopup::setNoteEditable(bool editable)
{
    memPeriod->setReadOnly(!editable);
    QPalette p = memPeriod->palette();
    p.setColor(QPalette::Base, editable ? QApplication::palette().color(QPalette::Base)
                                        : QApplication::palette().color(QPalette::Button));
    memPeriod->setPalette(p);
}

// Brings the note and both buttons in line with the main window's timer. When not connected, the
// note keeps its state, which FormShow has already set to read-only.
void TqmsPopup::followMainTimer()
{
    const bool connected = connectedNow();
    const bool recording = connected && QMMain->GetTimer();
    if (connected)
        setNoteEditable(recording);
    const TPanelButtons b =
        PanelButtons(connected, connected && QMMain->conn().isWritable(), recording, listsFilled());
    btnStart->setEnabled(b.start);
    btnStop->setEnabled(b.stop);
}

void TqmsPopup::MainTimerChanged()
{
    if (qmsPopup)
        qmsPopup->followMainTimer();
}

void TqmsPopup::LoadTotals()
{
    if (!connectedNow())
        return;
    // Zeroed first, so that after a failed query the grid shows zeros and not the totals of the
    // previous selection.
    arTotals = TPanelTotals();
    try {
        arTotals = LoadPanelTotals(QMMain->conn().database(), iCurrProject, iCurrTask, ProgramClock::now(),
                                   QLocale().firstDayOfWeek());
    } catch (const SqlError &e) {
        reportError(e);
    }
    writeGrid();
}

// Row numbers are the kind values, so the two row labels must follow their order. Cells are
// created on demand because clearContents in FormShow deletes them.
void TqmsPopup::writeGrid()
{
    dgTime->setVerticalHeaderLabels({QStringLiteral("Project"), QStringLiteral("Task")});
    for (int kind = 0; kind < KindCount; ++kind)
        for (int t = 0; t < TotalCount; ++t) {
            const QString text = WorkTimeText(std::fabs(arTotals.value[t][kind]));
            QTableWidgetItem *item = dgTime->item(kind, t);
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                dgTime->setItem(kind, t, item);
            }
            item->setText(text);
        }
}

void TqmsPopup::Tick(const QPoint &cursor)
{
    if (bWaitClose)
        return;
    const QmDatabase *db = mainDatabase();
    // With a read-only database the panel does not close when the cursor leaves it; losing the
    // focus still closes it.
    if (db && db->isConnected() && db->isReadOnly())
        return;
    writeGrid();
    // The frame is used and not the inner area, so that a cursor on the title bar counts as
    // inside.
    if (!PanelKeepsOpen(frameGeometry(), cursor))
        close();
}

void TqmsPopup::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // closeEvent sets bWaitClose first, so losing the focus while the panel is being closed does
    // not call close() a second time.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && !bWaitClose)
        close();
}

void TqmsPopup::btnStartClick()
{
    if (!canRecord())
        return;
    // An editable note means that a period is running. It is ended and its note saved before the
    // main window starts the next one.
    if (!memPeriod->isReadOnly())
        btnStopClick();
    QMMain->btnCStartClick();
    LoadTotals();
    // btnStopClick may just have stopped this timer, and without it the cursor is no longer
    // watched.
    Timer1->start();
    // A refused Start (for example a failed write) leaves the recording off.
    if (!QMMain->GetTimer())
        return;
    setNoteEditable(true);
    // Until now the box showed the task's description; the new period begins with an empty note.
    memPeriod->clear();
}

// Ends the running period in the database first and reloads the totals after that, since a period
// without an end counts zero. Then the main window is updated, its timer is switched off and the
// buttons follow.
void TqmsPopup::btnStopClick()
{
    if (!canRecord())
        return;
    setNoteEditable(false);
    try {
        const QSqlDatabase db = QMMain->conn().database();
        const qint64 code = RunningPeriodCode(db);
        if (code != 0)
            sqlExec(db, QStringLiteral("update dbQmPeriods set dtEndTime = ?, sDescription = ? where iCode = ?"),
                    {toOleDate(ProgramClock::now()), noteToStore(memPeriod->toPlainText()), code});
    } catch (const SqlError &e) {
        reportError(e);
    }
    LoadTotals();
    QMMain->ReCalcWorkTime();
    QMMain->dbTasksAfterScroll();
    // With the timer stopped, moving the cursor away no longer closes the panel, and the new
    // totals stay in view.
    Timer1->stop();
    QMMain->SetTimer(false);
    QMMain->runningTimeLabel()->clear();
    followMainTimer();
    const Row *task = currentTask();
    memPeriod->setPlainText(task ? task->description : QString());
}

// Finds the row by the text in its first column and takes the first match. If no row has that
// name, the selection in the main window stays as it is.
void TqmsPopup::selectMainRow(const char *gridName, const QString &name)
{
    auto *grid = QMMain->findChild<QTableView *>(QLatin1String(gridName));
    if (!grid || !grid->model())
        return;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, 0).data().toString() == name) {
            grid->setCurrentIndex(grid->model()->index(r, 0));
            return;
        }
}

void TqmsPopup::cbProjectPicked(int index)
{
    if (index < 0 || index >= m_projects.size() || !connectedNow())
        return;
    // cbProject lists m_projects in the same order, so the index fits both. m_taskPos may still
    // point to a task of the old project; FormShow replaces it.
    m_projectPos = index;
    selectMainRow("dgProject", m_projects.at(index).name);
    FormShow();
}

void TqmsPopup::cbTaskPicked(int index)
{
    if (index < 0 || !connectedNow())
        return;
    // cbTask holds just the tasks of the current project, so its index does not fit m_tasks. The
    // task is looked up by project and name instead.
    const QString name = cbTask->itemText(index);
    for (int i = 0; i < m_tasks.size(); ++i)
        if (m_tasks.at(i).project == iCurrProject && m_tasks.at(i).name == name) {
            m_taskPos = i;
            break;
        }
    selectMainRow("dgTask", name);
    FormShow();
}

void TqmsPopup::btnShowWinAClick()
{
    if (!QMMain)
        return;
    // show() alone would leave a minimized window minimized.
    if (QMMain->isMinimized())
        QMMain->showNormal();
    QMMain->show();
    QMMain->UpdateTimer();
    QMMain->raise();
    QMMain->activateWindow();
}

void TqmsPopup::btnShowWinClick()
{
    // The panel closes first, so closeEvent can save the note before the main window shuts down.
    // The deletion is deferred, so this method can still finish, but it uses no member of the
    // panel afterwards.
    close();
    if (!QMMain)
        return;
    QMMain->Tag = TQMMain::ExitTag;
    QMMain->close();
}

// Saves the note but leaves dtEndTime alone, so recording goes on after the panel is closed. The
// coalesce calls fill in null flags and keep set ones: a bPayable of 0 stays 0.
void TqmsPopup::storeNoteOnClose()
{
    try {
        const QSqlDatabase db = QMMain->conn().database();
        const qint64 code = RunningPeriodCode(db);
        if (code == 0)
            return;
        sqlExec(db,
                QStringLiteral("update dbQmPeriods set sDescription = ?, bTrack = coalesce(bTrack, 1), "
                               "bPayable = coalesce(bPayable, 1), bPaidup = coalesce(bPaidup, 0) where iCode = ?"),
                {noteToStore(memPeriod->toPlainText()), code});
    } catch (const SqlError &e) {
        reportError(e);
    }
}

void TqmsPopup::closeEvent(QCloseEvent *event)
{
    bWaitClose = true;
    const QmDatabase *db = mainDatabase();
    // A read-only note may hold the task's description, which must not overwrite the note of the
    // running period.
    if (db && db->isWritable() && QMMain->GetTimer() && !memPeriod->isReadOnly())
        storeNoteOnClose();
    Timer1->stop();
    QWidget::closeEvent(event);
}

void ShowTimePanel(int X, int Y, qint64 iTask)
{
    if (!QMMain || QMMain->bClosed)
        return;
    // There is one panel at a time. If it is already open it just comes to the front, and the
    // position and task passed in are ignored.
    if (qmsPopup) {
        if (qmsPopup->isMinimized())
            qmsPopup->showNormal();
        qmsPopup->raise();
        qmsPopup->activateWindow();
        return;
    }
    qmsPopup = new TqmsPopup;
    qmsPopup->ShowA(X, Y, iTask);
    qmsPopup->show();
}

void FreeTimePanel()
{
    if (!qmsPopup)
        return;
    // Later, not at once: the close may come from one of the panel's own buttons (Shutdown).
    TqmsPopup *panel = qmsPopup;
    qmsPopup.clear();
    // Set before hide(), because hiding can take the focus away and changeEvent would then call
    // close(). It also keeps Tick quiet until the panel is deleted.
    panel->bWaitClose = true;
    panel->hide();
    panel->deleteLater();
}
