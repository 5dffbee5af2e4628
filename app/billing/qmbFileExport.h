#pragma once
#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QRadioButton;
class QPushButton;
class QToolButton;
class QmDatabase;
class RecentEntriesEdit;
class TqvFormHelp;

// A CSV field as RFC 4180 wants it: quoted, with quotes doubled, when it holds a comma, a quote,
// CR or LF; otherwise as it is.
QString CsvField(const QString &text);

// The plain text of one stored value, chosen by the column's type prefix: dt dates as
// "mm/dd/yyyy hh:nn:ss" (wall clock), b flags as True or False, f money with two to four
// decimals, other numbers without separators; a null is empty.
QString CsvValue(const QString &column, const QVariant &value);

// The tables the export may write; anything else is refused before any SQL is built.
const QStringList &ExportTables();

// Writes the whole table to path: the header line of column names, then one line per row in the
// database's order, every line ending with CR LF, UTF-8. Rows stream from the query into a
// temporary file that replaces path only once complete; on failure path is left as it was, error
// says why and the result is false.
bool ExportTableToCsv(const QSqlDatabase &db, const QString &table, const QString &path, QString *error);

// The Export dialog: one whole table to a CSV file.
class TqmsFileExport : public QDialog
{
    Q_OBJECT
public:
    TqmsFileExport(const QSqlDatabase &db, const QString &iniPath, QWidget *mainWindow = nullptr);
    ~TqmsFileExport() override;

    // The save dialog: returns the chosen name, empty when cancelled. Tests replace it.
    using SaveDialog = std::function<QString(QWidget *parent, const QString &current)>;
    void setSaveDialog(SaveDialog dialog) { m_saveDialog = std::move(dialog); }

    int execCentred();

    // Handlers
    void edtCSVButtonClick();
    void btnExportClick();
    // The save dialog's check of a chosen name; false (after saying why) keeps the dialog open.
    static bool SaveDialogCanClose(const QString &fileName);

    RecentEntriesEdit *edtCSV = nullptr;
    QRadioButton *rbProjects = nullptr;
    QRadioButton *rbTasks = nullptr;
    QRadioButton *rbPeriods = nullptr;
    QRadioButton *rbCompany = nullptr;
    QPushButton *btnExport = nullptr;
    QPushButton *btnClose = nullptr;
    QToolButton *btnHelp = nullptr;
    QToolButton *btnWhatsThis = nullptr;
    TqvFormHelp *qvFormHelp = nullptr;

private:
    QString chosenTable() const;

    QSqlDatabase m_db;
    QString m_iniPath;
    QWidget *m_mainWindow;
    SaveDialog m_saveDialog;
};

// Shows the dialog for the open data file, centred on the main window.
void ShowExport(QmDatabase &database, QWidget *mainWindow);
