/*
 * Shows the small time panel of the tray: work time totals, the choice of project and task, the
 * note and the recording buttons. ShowTimePanel keeps a single panel; ShowA reads the rows and
 * places the window, and the show event then runs FormShow, which fills the controls from those
 * rows. Signals of the recorder and the database refresh the buttons, lists and totals while it is
 * open. Losing activation, or the cursor leaving it, closes the panel, and closing stores the note
 * of a running period. The functions before the class hold the rules for totals, placement and
 * buttons, and work without a window.
 */
#include "app/tray/qmbTimePanel.h"
#include "platform/widgets/MemoEdit.h"
#include "platform/widgets/AccessibleName.h"

#include "common/DataErrorBox.h"
#include "app/data/QmDatabase.h"
#include "app/data/PeriodFigures.h"
#include "app/data/QmRecorder.h"
#include "app/data/WorkTimeText.h"
#include "common/zyembedhelp.h"
#include "platform/desktop/FontStandIns.h"
#include "platform/sql/OleDate.h"
#include "platform/sql/ProgramClock.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/ScreenFit.h"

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
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

// Becomes null by itself when the closed panel is deleted, which lets ShowTimePanel build a new
// one.
QPointer<TqmsPopup> qmsPopup;

// ---------------------------------------------------------------------------------------------
// Rules

QDate WeekStart(const QDate &day, Qt::DayOfWeek firstDay)
{
    // Adding 7 keeps the remainder from going negative. For a Wednesday (3) in a week that starts
    // on Sunday (7), (3 - 7 + 7) % 7 = 3 days back is that Sunday.
    return day.addDays(-((day.dayOfWeek() - int(firstDay) + 7) % 7));
}

// Only the beginning decides: a period that runs past midnight belongs entirely to the day it
// began.
bool InPanelTotal(TPanelTotal total, double begin, const QDateTime &now, Qt::DayOfWeek firstDay)
{
    const QDate day = fromOleDate(begin).date();
    const QDate today = now.date();
    switch (total) {
    case TotalToday: return day == today;
    case TotalYesterday: return day == today.addDays(-1);
    // Compared as stored day numbers: `now` is wall-clock time, whatever zone its value carries.
    case TotalWeek: return day >= WeekStart(today, firstDay) && begin <= toOleDate(now);
    // The year is compared too, or the same month of an earlier year would be counted.
    case TotalMonth: return day.month() == today.month() && day.year() == today.year();
    case TotalAll: return true;
    default: return false;
    }
}

// Sums are in days: 45 minutes are 2700000 ms / 86400000 = 0.03125. One period can add to several
// columns; one begun today counts under Today, Month and Total, for example.
TPanelTotals ComputePanelTotals(const QVector<TPanelPeriod> &periods, qint64 project, qint64 task,
                                const QDateTime &now, Qt::DayOfWeek firstDay)
{
    TPanelTotals totals;
    for (const TPanelPeriod &p : periods) {
        if (!p.end)
            continue;   // a running period counts zero
        const double wt = double(PeriodDurationMs(p.begin, *p.end)) / 86400000.0;   // as the lists show it
        for (int t = 0; t < TotalCount; ++t) {
            if (!InPanelTotal(TPanelTotal(t), p.begin, now, firstDay))
                continue;
            // Project and task are matched separately, so a period of the same project but another
            // task adds to the project row alone.
            if (p.project == project)
                totals.value[t][KindProject] += wt;
            if (p.task == task)
                totals.value[t][KindTask] += wt;
        }
    }
    return totals;
}

QSize PanelSize(qreal dpi)
{
    // The base size holds at 96 dpi: 144 dpi gives 711 x 537.
    return QSize(int(std::lround(474 * dpi / 96.0)), int(std::lround(358 * dpi / 96.0)));
}

// Takes the size with its frame and returns the client area. The panel sits in the bottom right
// corner of the work area, or at its top when there is no room above y. In a work area of 1920 x
// 1040 at 0,0, a 474 x 358 panel goes to 1446,682 for y = 1030 and to 1446,0 for y = 20.
QRect PanelGeometry(int y, const QSize &size, const QRect &workArea, const QMargins &frame)
{
    int left = workArea.x() + workArea.width() - size.width();
    int top = y - size.height() < 0 ? workArea.top() : workArea.top() + workArea.height() - size.height();
    // A panel larger than the work area keeps its top left corner in view and runs over at the
    // right and bottom.
    left = qMax(left, workArea.left());
    top = qMax(top, workArea.top());
    return QRect(QPoint(left, top), size).marginsRemoved(frame);
}

bool PanelKeepsOpen(const QRect &window, const QPoint &cursor)
{
    // A cursor up to 30 pixels beyond the right or bottom edge still counts as inside; the left
    // and top edges have no such margin.
    return window.adjusted(0, 0, 30, 30).contains(cursor);
}

TPanelButtons PanelButtons(bool connected, bool writable, bool recording, bool listsFilled)
{
    if (!connected || !writable || !listsFilled)
        return {};
    // Start and Stop exclude each other: the recording state decides which one is enabled.
    return {!recording, recording};
}

// ---------------------------------------------------------------------------------------------
// The panel

namespace {

// Returned by reference so that SetTimePanelHost can assign it. While it is null, ShowTimePanel
// does nothing.
TTimePanelHost *&panelHost()
{
    static TTimePanelHost *host = nullptr;
    return host;
}

// The order must follow TPanelTotal, because writeGrid uses its values as column numbers.
const char *const kTitles[TotalCount] = {"Today", "Yesterday", "Week", "Month", "Total"};

} // namespace

void SetTimePanelHost(TTimePanelHost *host)
{
    // Only the pointer is kept. A panel that is already open goes on using the host it was built
    // with, so that host has to outlive it.
    panelHost() = host;
}

TqmsPopup::TqmsPopup(TTimePanelHost &host)
    : QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_host(host)
{
    setObjectName(QStringLiteral("qmsPopup"));
    setWindowTitle(QStringLiteral("Time Panel"));
    // close() therefore ends in deletion, and the next ShowTimePanel starts with a fresh panel.
    setAttribute(Qt::WA_DeleteOnClose);
    QFont panelFont;
    panelFont.setFamilies(FontStandInFamilies(QStringLiteral("Segoe UI")));
    panelFont.setPointSize(9);
    setFont(panelFont);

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
    // The five columns share what the panel's width leaves them (75 pixels at its own size); a
    // total too long for its cell is elided rather than widening the panel. The figures are a
    // point smaller than the rest, so a total of hundreds of hours still fits.
    QFont figures = dgTime->font();
    figures.setPointSize(8);
    dgTime->setFont(figures);
    dgTime->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    dgTime->horizontalHeader()->setMinimumSectionSize(40);
    QStringList titles;
    for (const char *t : kTitles)
        titles << QString::fromLatin1(t);
    dgTime->setHorizontalHeaderLabels(titles);
    // The header, two rows of 22 pixels as set above, and the frame. The scroll bars are off, so a
    // row height changed in one place alone would cut off rows or leave a gap.
    dgTime->setFixedHeight(dgTime->horizontalHeader()->sizeHint().height() + 2 * 22 + 2 * dgTime->frameWidth());
    // Row titles of 66 pixels and five columns at their minimum of 40 make 266, plus the frame.
    dgTime->setMinimumWidth(66 + TotalCount * 40 + 2 * dgTime->frameWidth());
    dgTime->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    cbProject = new QComboBox(this);
    cbProject->setObjectName(QStringLiteral("cbProject"));
    cbTask = new QComboBox(this);
    cbTask->setObjectName(QStringLiteral("cbTask"));
    lblStart = new QLineEdit(this);
    lblStart->setObjectName(QStringLiteral("lblStart"));
    lblContinue = new QLineEdit(this);
    lblContinue->setObjectName(QStringLiteral("lblContinue"));
    // These two only display text: a click can focus them to select and copy, while Tab passes
    // them by.
    for (QLineEdit *e : {lblStart, lblContinue}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
    }
    memPeriod = new PlainMemoEdit(this);
    memPeriod->setObjectName(QStringLiteral("memPeriod"));
    SetSpokenName(memPeriod, QStringLiteral("Description"));
    lbl1 = new QLabel(this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    // The running time names the task: as written, and it never widens the panel.
    lbl1->setTextFormat(Qt::PlainText);
    lbl1->setSizePolicy(QSizePolicy::Ignored, lbl1->sizePolicy().verticalPolicy());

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
    for (QPushButton *b : {btnStart, btnStop, btnClose, btnShowWin, btnShowWinA}) {
        b->setAutoDefault(false);
        // The style's minimum button width would make the row wider than the panel.
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 16);
    }

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(6);
    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        LabelFor(l, buddy);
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
    // Screen readers say what a box is for, not what it holds now.
    dgTime->setAccessibleName(QStringLiteral("Work Times"));
    cbProject->setAccessibleName(QStringLiteral("Project"));
    cbTask->setAccessibleName(QStringLiteral("Task"));
    lblStart->setAccessibleName(QStringLiteral("Start"));
    lblContinue->setAccessibleName(QStringLiteral("Continue"));
    memPeriod->setAccessibleName(QStringLiteral("Description"));
    fields->setColumnStretch(3, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(btnStart);
    buttons->addWidget(btnStop);
    buttons->addStretch(1);
    buttons->addWidget(btnShowWinA);
    buttons->addWidget(btnShowWin);
    buttons->addWidget(btnClose);
    // Tab goes along the row as it stands on screen.
    for (auto [before, after] : {std::pair{btnStop, btnShowWinA}, {btnShowWinA, btnShowWin}, {btnShowWin, btnClose}})
        QWidget::setTabOrder(before, after);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(dgTime);
    layout->addLayout(fields);
    layout->addWidget(memPeriod, 1);
    layout->addWidget(lbl1);
    layout->addLayout(buttons);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    // The cursor position is handed in, so Tick itself does not depend on the real mouse.
    connect(Timer1, &QTimer::timeout, this, [this] { Tick(QCursor::pos()); });

    connect(btnStart, &QPushButton::clicked, this, &TqmsPopup::btnStartClick);
    connect(btnStop, &QPushButton::clicked, this, &TqmsPopup::btnStopClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(btnShowWin, &QPushButton::clicked, this, &TqmsPopup::btnShowWinClick);
    connect(btnShowWinA, &QPushButton::clicked, this, &TqmsPopup::btnShowWinAClick);
    // The running time shows here; it is cleared when the main window's period list changes.
    connect(&m_host.recorder(), &QmRecorder::runningTimeChanged, lbl1, &QLabel::setText);
    connect(&m_host, &TTimePanelHost::periodsReloaded, lbl1, &QLabel::clear);
    // The totals are summed from the periods: any stored change of periods sums them again.
    connect(m_host.database().changes(), &QmDataChanges::periodsChanged, this, &TqmsPopup::LoadTotals);
    // Its lists show what the file holds while it is open: a deleted project or task leaves at once.
    connect(m_host.database().changes(), &QmDataChanges::projectChanged, this, &TqmsPopup::followListChange);
    connect(m_host.database().changes(), &QmDataChanges::taskChanged, this, &TqmsPopup::followListChange);
    connect(&m_host.recorder(), &QmRecorder::recordingChanged, this, &TqmsPopup::followMainTimer);
    connect(&m_host.database(), &QmDatabase::connected, this, &TqmsPopup::followMainTimer);
    connect(&m_host.database(), &QmDatabase::disconnected, this, &TqmsPopup::followMainTimer);
    // activated comes from the user's choice only. The setCurrentIndex calls in fillLists do not
    // raise it, so refilling the boxes does not run the pick handlers again.
    connect(cbProject, &QComboBox::activated, this, &TqmsPopup::cbProjectPicked);
    connect(cbTask, &QComboBox::activated, this, &TqmsPopup::cbTaskPicked);
    // Esc and Ctrl+W close the panel.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto *s = new QShortcut(key, this);
        connect(s, &QShortcut::activated, this, &QWidget::close);
    }
}

TqmsPopup::~TqmsPopup() = default;

// Reads the rows and finds the positions to select without touching a control; fillLists shows
// them. A code that is not found falls back to the first row. The task is looked up among the
// tasks of all projects, and fillLists corrects it if it belongs to another one.
void TqmsPopup::readLists(qint64 iTask)
{
    m_projects.clear();
    m_tasks.clear();
    // The search loops below run only while the position is negative, so both must be reset first.
    m_projectPos = m_taskPos = -1;
    const QmPeriodQueries store(m_host.database().database());
    for (const TProjectRecord &p : store.panelProjects(m_host.hiddenShown()))
        m_projects.append({p.code, 0, p.name, p.description});
    for (const TTaskRecord &t : store.panelTasks(m_host.hiddenShown()))
        m_tasks.append({t.code, t.project, t.name, t.description});
    for (int i = 0; i < m_tasks.size() && m_taskPos < 0; ++i)
        if (m_tasks.at(i).code == iTask)
            m_taskPos = i;
    if (m_taskPos < 0 && !m_tasks.isEmpty())
        m_taskPos = 0;
    const qint64 project = m_host.currentProjectCode();
    for (int i = 0; i < m_projects.size() && m_projectPos < 0; ++i)
        if (m_projects.at(i).code == project)
            m_projectPos = i;
    if (m_projectPos < 0 && !m_projects.isEmpty())
        m_projectPos = 0;
}

// Prepares the panel but does not show it. The rows must be read before show(), because the show
// event fills the controls from them. Placement uses Y alone, since the panel always goes to the
// right edge.
void TqmsPopup::ShowA(int X, int Y, qint64 iTask)
{
    Q_UNUSED(X);
    Timer1->start();
    if (connected())
        WithDataErrorBox([&] { readLists(iTask); });
    QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    // At any other resolution the two buttons with the longest captions get a smaller font.
    if (!qFuzzyCompare(dpi, 96.0)) {
        for (QPushButton *b : {btnShowWin, btnShowWinA}) {
            QFont f = b->font();
            f.setPointSize(6);
            b->setFont(f);
        }
    }
    // Kept so that followFrame can place the panel again by the same rule once the frame is known.
    m_placeY = Y;
    placeWindow();
    followMainTimer();
}

void TqmsPopup::placeWindow()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    const QRect workArea = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Before the native window exists there are no margins to ask for, and the first placement
    // counts with a frame of zero.
    m_placedFrame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize frameSize(m_placedFrame.left() + m_placedFrame.right(), m_placedFrame.top() + m_placedFrame.bottom());
    // Never smaller than its controls need, never larger than the work area: on a small screen
    // its form scrolls and its buttons stay in view.
    const QSize wanted = (PanelSize(dpi) - frameSize).expandedTo(minimumSizeHint());
    const QSize client = FitDialogToArea(this, wanted, workArea).boundedTo(workArea.size() - frameSize);
    // The panel is positioned together with its frame, and the frame is then taken off again,
    // because setGeometry sets the client area.
    setGeometry(PanelGeometry(m_placeY, client + frameSize, workArea, m_placedFrame));
}

// Placing moves the window, and moveEvent leads back here. placeWindow records the new margins
// before it moves, so the second call finds them equal and the chain ends.
void TqmsPopup::followFrame()
{
    // The window manager tells the frame's size only once the panel is on screen (by the time it
    // activates the panel): the frame then goes where the client area was placed before.
    if (windowHandle() && windowHandle()->frameMargins() != m_placedFrame)
        placeWindow();
}

void TqmsPopup::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    followFrame();
}

// Points into m_tasks, so the result is valid only until readLists fills that list again. Null
// when no task is selected.
const TqmsPopup::Row *TqmsPopup::currentTask() const
{
    return m_taskPos >= 0 && m_taskPos < m_tasks.size() ? &m_tasks.at(m_taskPos) : nullptr;
}

bool TqmsPopup::listsFilled() const
{
    return cbProject->count() > 0 && cbTask->count() > 0;
}

bool TqmsPopup::connected() const
{
    return m_host.database().isConnected();
}

bool TqmsPopup::canRecord() const
{
    return m_host.database().isWritable() && listsFilled();
}

void TqmsPopup::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window; they must not refill the controls.
    if (!event->spontaneous())
        FormShow();
}

// Fills both boxes from the rows and sets iCurrProject and iCurrTask, with 0 for none. cbProject
// has the order of m_projects, so its index is a row number; cbTask holds the current project's
// tasks only, so its index is not.
void TqmsPopup::fillLists()
{
    cbProject->clear();
    cbTask->clear();
    for (const Row &p : m_projects)
        cbProject->addItem(p.name);
    cbProject->setCurrentIndex(m_projectPos);
    iCurrProject = m_projectPos >= 0 ? m_projects.at(m_projectPos).code : 0;
    // chosen is a position in cbTask, last one in m_tasks. If the tasks belong to projects A, B, A
    // and the third is selected under A, m_taskPos is 2 and chosen is 1.
    int last = -1, chosen = -1;
    for (int i = 0; i < m_tasks.size(); ++i) {
        if (m_tasks.at(i).project != iCurrProject)
            continue;
        cbTask->addItem(m_tasks.at(i).name);
        last = i;
        if (i == m_taskPos)
            chosen = cbTask->count() - 1;
    }
    // The selected task is not in this project: its last task is taken instead. A project without
    // tasks gives -1 for both, which leaves the box empty and iCurrTask at 0.
    if (chosen < 0) {
        m_taskPos = last;
        chosen = cbTask->count() - 1;
    }
    cbTask->setCurrentIndex(chosen);
    const Row *task = currentTask();
    iCurrTask = task ? task->code : 0;
    const QString where = (m_projectPos >= 0 ? m_projects.at(m_projectPos).name : QString())
                          + QStringLiteral("/") + (task ? task->name : QString());
    for (QLineEdit *e : {lblStart, lblContinue}) {
        // A long name shows its start (not its tail), and whole as the tooltip.
        e->setText(where);
        e->setCursorPosition(0);
        e->setToolTip(PlainToolTip(where));
        // The tooltip's markup keeps the name on one line; a reader gets the plain text.
        e->setAccessibleDescription(where);
    }
}

void TqmsPopup::followListChange()
{
    if (isHidden() || !connected())
        return;
    // Remembered here because fillLists overwrites iCurrTask, and the comparison below needs the
    // old value.
    const qint64 task = iCurrTask;
    // Inside the hub's announcement: a failure is told after it.
    if (!WithDataErrorLater([&] { readLists(task); }))
        return;
    fillLists();
    // Start records on the main window's selection: it follows a task that is gone from here.
    if (iCurrTask != task) {
        if (m_projectPos >= 0 && m_host.currentProjectCode() != iCurrProject)
            m_host.selectProject(iCurrProject);
        if (iCurrTask)
            m_host.selectTask(iCurrTask);
        // While recording, the memo holds the note being typed for the running period and must not
        // be replaced.
        const Row *current = currentTask();
        if (!m_host.recorder().isRecording())
            memPeriod->setPlainText(current ? current->description : QString());
    }
    followMainTimer();
    LoadTotals();
}

// Runs when the panel appears and again after each pick in a box. It rebuilds the controls from
// the rows already read and the positions the pick handlers set; it does not read the lists again.
void TqmsPopup::FormShow()
{
    // Removes the cell items as well; writeGrid creates them anew. Without a connection LoadTotals
    // returns early and the grid stays empty.
    dgTime->clearContents();
    const bool isConnected = connected();
    cbProject->clear();
    cbTask->clear();
    if (isConnected) {
        fillLists();
        const Row *task = currentTask();
        // While recording, the note belongs to the running period and shows its text.
        memPeriod->setPlainText(m_host.recorder().isRecording() ? runningNote()
                                                                 : (task ? task->description : QString()));
        // Start records on the main window's selection: it shows what the panel shows.
        if (m_projectPos >= 0 && m_host.currentProjectCode() != iCurrProject)
            m_host.selectProject(iCurrProject);
        if (task)
            m_host.selectTask(iCurrTask);
    } else {
        for (QLineEdit *e : {lblStart, lblContinue}) {
            e->clear();
            e->setToolTip(QString());
        }
        // Done here because followMainTimer leaves the note alone when there is no connection.
        setNoteEditable(false);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{dgTime, cbProject, cbTask, lblStart, lblContinue})
        w->setEnabled(isConnected);
    followMainTimer();
    // Queued so that it runs after the show has been handled. The panel may be closed by then,
    // hence the check for hidden; if it is already deleted, Qt drops the call because this is its
    // context.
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
    // From here on, Tick and changeEvent may close the panel.
    bWaitClose = false;
}

// Empty when no period is running, when reading fails, or when the note is only white space;
// otherwise the note comes back untrimmed.
QString TqmsPopup::runningNote() const
{
    QString note;
    WithDataErrorBox([&] {
        const QmPeriodQueries store(m_host.database().database());
        const qint64 code = store.runningPeriodCode();
        if (code != 0)
            note = store.periodNote(code);
    });
    return note.trimmed().isEmpty() ? QString() : note;
}

// A locked note takes the button colour as its background, so it looks different from one that can
// be typed in.
void TqmsPopup::setNoteEditable(bool editable)
{
    memPeriod->setReadOnly(!editable);
    QPalette p = memPeriod->palette();
    p.setColor(QPalette::Base, editable ? QApplication::palette().color(QPalette::Base)
                                        : QApplication::palette().color(QPalette::Button));
    memPeriod->setPalette(p);
}

// Derives everything from the current state of database and recorder and remembers nothing, so it
// may be called after any change and as often as needed.
void TqmsPopup::followMainTimer()
{
    const bool isConnected = connected();
    const bool recording = isConnected && m_host.recorder().isRecording();
    if (isConnected)
        setNoteEditable(recording);
    const TPanelButtons b =
        PanelButtons(isConnected, m_host.database().isWritable(), recording, listsFilled());
    btnStart->setEnabled(b.start);
    btnStop->setEnabled(b.stop);
}

void TqmsPopup::LoadTotals()
{
    if (!connected())
        return;
    // Reset before reading, so a failed read shows zeros and not the totals of the previous
    // selection.
    arTotals = TPanelTotals();
    // Also inside the hub's announcement of periods: a failure is told after it.
    WithDataErrorLater([&] {
        const QVector<TPanelPeriod> periods =
            QmPeriodQueries(m_host.database().database()).periodsOf(iCurrProject, iCurrTask);
        arTotals = ComputePanelTotals(periods, iCurrProject, iCurrTask, ProgramClock::now(),
                                      QLocale().firstDayOfWeek());
    });
    writeGrid();
}

// Shows arTotals as last computed; it does not sum again, so calling it every second costs no
// query.
void TqmsPopup::writeGrid()
{
    dgTime->setVerticalHeaderLabels({QStringLiteral("Project"), QStringLiteral("Task")});
    for (int kind = 0; kind < KindCount; ++kind)
        for (int t = 0; t < TotalCount; ++t) {
            // The sign is dropped before formatting, so a negative sum would show as a positive
            // time.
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
    // With a read-only database open a tick does nothing, so leaving with the cursor does not
    // close the panel; losing activation still does.
    if (connected() && m_host.database().isReadOnly())
        return;
    writeGrid();
    // The frame geometry is used so that a cursor on the title bar counts as inside.
    if (!PanelKeepsOpen(frameGeometry(), cursor))
        close();
}

void TqmsPopup::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        followFrame();
    // The flag matters because closing itself takes the activation away, which would otherwise
    // call close() a second time from within the first.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && !bWaitClose)
        close();
}

void TqmsPopup::btnStartClick()
{
    if (!canRecord())
        return;
    // The note is editable while a period runs. That period is asked to stop with its text first,
    // before the memo is cleared for the new one.
    if (!memPeriod->isReadOnly())
        btnStopClick();
    m_host.startRecording();
    // btnStopClick may just have stopped the timer, so it is started again.
    Timer1->start();
    // A refused Start (for example a failed write) leaves the recording off.
    if (!m_host.recorder().isRecording())
        return;
    setNoteEditable(true);
    memPeriod->clear();
}

void TqmsPopup::btnStopClick()
{
    if (!canRecord())
        return;
    // A refused write leaves the recording running and the note as typed; the user was told why.
    if (!m_host.recorder().stopWithNote(memPeriod->toPlainText()))
        return;
    setNoteEditable(false);
    // Without ticks the panel stays open wherever the cursor goes, until it loses activation or is
    // closed. Start sets the timer going again.
    Timer1->stop();
    followMainTimer();
    const Row *task = currentTask();
    memPeriod->setPlainText(task ? task->description : QString());
}

void TqmsPopup::cbProjectPicked(int index)
{
    if (index < 0 || index >= m_projects.size() || !connected())
        return;
    m_projectPos = index;
    m_host.selectProject(m_projects.at(index).code);
    // After a change of project m_taskPos still points to a task of the former one, so fillLists
    // selects the last task of the new project.
    FormShow();
}

void TqmsPopup::cbTaskPicked(int index)
{
    if (index < 0 || !connected())
        return;
    // The index counts the current project's tasks only.
    for (int i = 0, n = 0; i < m_tasks.size(); ++i) {
        if (m_tasks.at(i).project != iCurrProject)
            continue;
        // n counts the matching tasks passed so far. With tasks of projects 7, 9, 7 and project 7
        // current, index 1 leads to row 2.
        if (n++ == index) {
            m_taskPos = i;
            break;
        }
    }
    FormShow();
}

void TqmsPopup::btnShowWinAClick()
{
    m_host.showMainWindow();
}

void TqmsPopup::btnShowWinClick()
{
    // Closing comes first so that closeEvent can store the note before the shutdown begins. Qt
    // deletes the panel later from the event loop, so m_host can still be used on the next line.
    close();
    m_host.shutDown();
}

// Saves the text without ending the period: recording goes on after the panel is gone. The code is
// asked for at this moment, and 0 means there is no running period to write to.
void TqmsPopup::storeNoteOnClose()
{
    WithDataErrorBox([&] {
        const qint64 code = m_host.database().periodQueries().runningPeriodCode();
        if (code != 0)
            m_host.database().periodStore().storeRunningNote(code, memPeriod->toPlainText());
    });
}

void TqmsPopup::closeEvent(QCloseEvent *event)
{
    // Set before anything else: an error box while storing, or the hiding itself, deactivates the
    // window, and changeEvent must not start another close.
    bWaitClose = true;
    if (m_host.database().isWritable() && m_host.recorder().isRecording() && !memPeriod->isReadOnly())
        storeNoteOnClose();
    Timer1->stop();
    QWidget::closeEvent(event);
}

void ShowTimePanel(int X, int Y, qint64 iTask)
{
    TTimePanelHost *host = panelHost();
    if (!host || host->closing())
        return;
    // An open panel is only brought to the front; the position and task passed in are not applied
    // to it.
    if (qmsPopup) {
        if (qmsPopup->isMinimized())
            qmsPopup->showNormal();
        qmsPopup->raise();
        qmsPopup->activateWindow();
        return;
    }
    // ShowA has to run between creation and show(), because the show event works on the rows and
    // the place it sets.
    qmsPopup = new TqmsPopup(*host);
    qmsPopup->ShowA(X, Y, iTask);
    qmsPopup->show();
}

void FreeTimePanel()
{
    if (!qmsPopup)
        return;
    // Later, not at once: the close may come from one of the panel's own buttons (Shutdown).
    TqmsPopup *panel = qmsPopup;
    // Cleared at once, so that nobody reaches the panel through the pointer while its deletion is
    // pending. The flag set next keeps hide() from leading to a close through changeEvent.
    qmsPopup.clear();
    panel->bWaitClose = true;
    panel->hide();
    panel->deleteLater();
}
