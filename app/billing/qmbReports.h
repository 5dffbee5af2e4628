#pragma once
#include "app/billing/PeriodRange.h"
#include "platform/report/ReportDocument.h"

#include <QDateTime>
#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QmDataChanges;

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class QmDatabase;
class ReportTable;

// The Reports dialog: the Total Times Listing (all finished periods, optionally of one project and
// within a range) and the Customer Report (the finished periods of one customer's projects).
class TqmsReports : public QDialog
{
    Q_OBJECT
public:
    TqmsReports(const QSqlDatabase &db, const QString &iniPath, QWidget *parent = nullptr);
    ~TqmsReports() override;

    // Where a finished report goes: tag 1 the preview, 2 the printer. Tests catch it here.
    using Output = std::function<void(const ReportDocument &report, int tag)>;
    void setOutput(Output output) { m_output = std::move(output); }
    // The work-time recompute run before the Total Times Listing; false stops the report.
    void setReCalcWorkTime(std::function<bool()> reCalc) { m_reCalc = std::move(reCalc); }
    // The memo repair writes; off for a data file opened read-only.
    void setWritable(bool writable) { m_writable = writable; }
    // Where the descriptions it repairs are announced.
    void setChanges(QmDataChanges *changes) { m_changes = changes; }

    int execCentred();

    // Handlers
    void btnTotalTimesClick(int tag);
    void btnCustomerClick(int tag);
    void applyEnabling();
    void nbChange(int page);

    QTabWidget *nb = nullptr;
    QCheckBox *cbProject = nullptr;
    QComboBox *cbProjects = nullptr;
    QCheckBox *gbTotalTimeSetDateTime = nullptr;
    QCheckBox *gbTotalTimeSetDateTimeWhole = nullptr;
    QLabel *lblTotalBegin = nullptr;
    QLabel *lblTotalEnd = nullptr;
    QDateEdit *dtTotalTimeBegin = nullptr;
    QTimeEdit *dtTotalTimeBegin2 = nullptr;
    QDateEdit *dtTotalTimeEnd = nullptr;
    QTimeEdit *dtTotalTimeEnd2 = nullptr;
    QPushButton *btnTotalTimes1 = nullptr;
    QPushButton *btnTotalTimes2 = nullptr;
    QCheckBox *gbCustomerSetDateTime = nullptr;
    QComboBox *cbCustomer = nullptr;
    QLabel *lblCustomerBegin = nullptr;
    QLabel *lblCustomerEnd = nullptr;
    QDateEdit *dtCustomerBegin = nullptr;
    QDateEdit *dtCustomerEnd = nullptr;
    QPushButton *btnCustomer1 = nullptr;
    QPushButton *btnCustomer2 = nullptr;
    QCheckBox *gbAbDec = nullptr;
    QPushButton *btnOK = nullptr;

private:
    void readSettings();
    void writeSettings();
    void storePageDates(int page);
    void showPageDates(int page);
    void output(const ReportDocument &doc, int tag);
    // Lays out the rows as the Total Times Listing or the Customer Report for output; no rows are
    // refused as "Nothing to Print".
    void printListing(const ReportTable &rows, const QString &companyName, const std::optional<TPeriodRange> &range,
                      bool customer, int tag);

    QSqlDatabase m_db;
    QString m_iniPath;
    QWidget *m_parent;
    QDateTime dtAFrom, dtATo;
    bool bCheckDecimal = false;
    bool bDate = false;
    QStringList slCustomerIndex;
    int m_page = 0;
    bool m_writable = true;
    QmDataChanges *m_changes = nullptr;
    Output m_output;
    std::function<bool()> m_reCalc;
};

// Shows the dialog for the open data file, centred on the screen.
void ShowReports(QmDatabase &database, QWidget *mainWindow);
