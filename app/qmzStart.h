#pragma once
#include <QChar>
#include <QCoreApplication>
#include <QDate>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

// The start of qmz: the formats fixed for the whole run, the checks, and the hand-over of a second
// start's command line to the running instance.

// The cost of the start ("qmz.start", quiet unless its debug output is switched on): main-thread
// CPU up to the first painted window.
Q_DECLARE_LOGGING_CATEGORY(lcStart)

// Formats fixed before any window exists and never refreshed from the user's locale. Time formats
// and the currency symbol are the user's, taken once at start.
struct TProgramFormats
{
    QString ShortDateFormat = QStringLiteral("MM/dd/yyyy");   // "mm/dd/yyyy"
    QString LongDateFormat = QStringLiteral("MM/dd/yyyy");
    QChar DateSeparator = QLatin1Char('/');
    QChar ThousandSeparator = QLatin1Char(',');
    QChar DecimalSeparator = QLatin1Char('.');
    int CurrencyDecimals = 2;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    QString CurrencyString;

    QString dateText(const QDate &date) const;
};

extern TProgramFormats FormatSettings;

// Fills FormatSettings: the fixed values, and the time formats and currency symbol of the user.
void FixFormatSettings();

// The program's parameters as given, argv[0] first: a file name that is not UTF-8 keeps its bytes.
QStringList CommandLineArguments(int argc, char *argv[]);

// The parameters 1..n each preceded by one blank, then trimmed of blanks and control characters.
QString JoinedCommandLine(const QStringList &args);

// Bug-report file on the desktop and mail subject of the exception reporter.
void SetupBugReport();

// The SQLite driver of Qt SQL is there; otherwise the user is told and False comes back.
bool IsAdoAvailable();
bool IsAdoAvailable(const QStringList &drivers);

// Hands all parameters, joined, to the running main window of that class. True when it took them.
bool ForwardCommandLine(const QString &WindowClass,
                        const QStringList &args = QCoreApplication::arguments());

// A start that is not the first instance: waits for the running one (it may still be starting),
// hands it the command line (messages 1 and 2), and tells the user when no instance answers.
// BecameFirst: the lock came free meanwhile and this process is to start as the first instance.
enum class TSecondStart { HandedOver, NotReached, BecameFirst };
TSecondStart RunSecondInstance(const QString &WindowClass,
                               const QStringList &args = QCoreApplication::arguments(),
                               int waitMs = 10000);

// CPU time of the calling thread since it began, in milliseconds. On the main thread: since exec.
double ThreadCpuMs();

// Tells once, when the first paint of a window has finished: work the first picture does not need
// waits for this.
class TFirstPaint : public QObject
{
    Q_OBJECT
public:
    explicit TFirstPaint(QWidget *window);

signals:
    void painted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    bool m_seen = false;
};
