#pragma once
#include "app/data/QmPeriodQueries.h"

#include <QDateTime>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QVector>
#include <QWidget>

class QmDatabase;

// A project or task as the tray panel lists it (tasks carry their project).
struct TPanelRow
{
    qint64 code = 0;
    qint64 project = 0;
    QString name;
    QString description;
};
class QmRecorder;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;

// ---------------------------------------------------------------------------------------------
// Rules of the time panel, free of windows.

// The five totals of the grid, left to right.
enum TPanelTotal { TotalToday, TotalYesterday, TotalWeek, TotalMonth, TotalAll, TotalCount };
// Kinds: the project's time and the task's time.
enum TPanelKind { KindProject, KindTask, KindCount };

// arTotals: work time in days per total and kind.
struct TPanelTotals
{
    double value[TotalCount][KindCount] = {};
};

// The first day of the week that holds `day`, for a week that starts on firstDay.
QDate WeekStart(const QDate &day, Qt::DayOfWeek firstDay);
// Whether a period beginning at `begin` counts in `total` at `now`: today, yesterday, this month by
// the begin's calendar day; the week: begun between the midnight that starts the current week
// (which starts on firstDay) and now; all of them for the total.
bool InPanelTotal(TPanelTotal total, double begin, const QDateTime &now, Qt::DayOfWeek firstDay);
// The totals of a project and a task; running periods count zero.
TPanelTotals ComputePanelTotals(const QVector<TPanelPeriod> &periods, qint64 project, qint64 task,
                                const QDateTime &now, Qt::DayOfWeek firstDay);

// The panel's size at a resolution (474 x 358 at 96 dots per inch, scaled and rounded).
QSize PanelSize(qreal dpi);
// Where the panel opens: its window frame (title bar and borders included) is `size` and stands at
// the right edge of the work area, at its top when y - height is negative, otherwise at its bottom
// (y is the pointer's or the caller's height); a frame larger than the work area keeps its top-left
// corner inside it. The result is the client rectangle within that frame.
QRect PanelGeometry(int y, const QSize &size, const QRect &workArea, const QMargins &frame = {});
// The panel stays open while the pointer is inside its rectangle widened by 30 pixels to the right
// and downwards.
bool PanelKeepsOpen(const QRect &window, const QPoint &cursor);

struct TPanelButtons
{
    bool start = false;
    bool stop = false;
};
// Start and Stop follow the main window's (Start while not recording, Stop while recording), and
// both are off without a writable file or without a project and a task to record on.
TPanelButtons PanelButtons(bool connected, bool writable, bool recording, bool listsFilled);

// ---------------------------------------------------------------------------------------------

// What the panel needs from the program around it: the data file, the recorder, and the main
// window's selection, which Start records on. The main window's side is wired in main.cpp.
class TTimePanelHost : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QmDatabase &database() = 0;
    virtual QmRecorder &recorder() = 0;
    // The main window closes for good: no panel opens any more.
    virtual bool closing() const = 0;
    virtual qint64 currentProjectCode() const = 0;
    virtual bool hiddenShown() const = 0;
    // Makes a project or task current in the main window (by iCode).
    virtual void selectProject(qint64 code) = 0;
    virtual void selectTask(qint64 code) = 0;
    // The main window's Start, on its current project and task.
    virtual void startRecording() = 0;
    virtual void showMainWindow() = 0;
    virtual void shutDown() = 0;

signals:
    // The main window's period list was loaded for another task.
    void periodsReloaded();
};

// The host of every panel from now on (nullptr: no panel opens).
void SetTimePanelHost(TTimePanelHost *host);

// The tray time panel: the selected project's and task's work times, the project and task to
// record on, a note for the running period, Start, Stop, the main window and shutdown. Not modal,
// one at a time, freed when it closes; it closes when it loses the focus or the pointer moves away.
class TqmsPopup : public QWidget
{
    Q_OBJECT
public:
    explicit TqmsPopup(TTimePanelHost &host);
    ~TqmsPopup() override;

    bool bWaitClose = true;
    qint64 iCurrProject = 0;
    qint64 iCurrTask = 0;
    TPanelTotals arTotals;

    // Places and prepares the panel (before it is shown).
    void ShowA(int X, int Y, qint64 iTask);

    void LoadTotals();
    // One tick of the panel's timer with the pointer at cursor.
    void Tick(const QPoint &cursor);
    void btnStartClick();
    void btnStopClick();
    void cbProjectPicked(int index);
    void cbTaskPicked(int index);
    void btnShowWinAClick();
    void btnShowWinClick();

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    using Row = TPanelRow;

    void FormShow();
    // The project and task boxes and the two path texts from the lists read last.
    void fillLists();
    // A project or task was stored, hidden or deleted: the open panel lists what the file holds.
    void followListChange();
    void placeWindow();
    void followFrame();
    void readLists(qint64 iTask);
    void followMainTimer();
    void writeGrid();
    bool connected() const;
    bool canRecord() const;
    bool listsFilled() const;
    void setNoteEditable(bool editable);
    QString runningNote() const;
    void storeNoteOnClose();
    const Row *currentTask() const;

    TTimePanelHost &m_host;
    QVector<Row> m_projects;   // dbProjectsX
    QVector<Row> m_tasks;      // dbTasksX
    int m_projectPos = -1;
    int m_taskPos = -1;
    int m_placeY = 0;           // the height ShowA was given
    QMargins m_placedFrame;     // the frame margins the panel was last placed with

    QTableWidget *dgTime;
    QComboBox *cbProject;
    QComboBox *cbTask;
    QLineEdit *lblStart;
    QLineEdit *lblContinue;
    QPlainTextEdit *memPeriod;
    QPushButton *btnStart;
    QPushButton *btnStop;
    QPushButton *btnClose;
    QPushButton *btnShowWin;
    QPushButton *btnShowWinA;
    QLabel *lbl1;
    QTimer *Timer1;
};

// The global form variable: the open panel, empty when none is open.
extern QPointer<TqmsPopup> qmsPopup;

// Shows the panel for the main window's task iTask near (X, Y); an open panel is only brought to
// the front. Nothing without a host or while the main window closes.
void ShowTimePanel(int X, int Y, qint64 iTask);
// The main window's close check frees an open panel directly.
void FreeTimePanel();
