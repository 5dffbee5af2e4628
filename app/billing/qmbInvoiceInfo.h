#pragma once
#include "platform/report/ReportDocument.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;
class QToolButton;
class QmDatabase;
class TqvFormHelp;

// The Invoice Reports dialog: pick a project of a customer, tick tasks, optionally a date range and
// the invoice date, then preview or print the invoice.
class TqmsInvoiceInfo : public QDialog
{
    Q_OBJECT
public:
    TqmsInvoiceInfo(const QSqlDatabase &db, const QString &iniPath, QWidget *mainWindow = nullptr);
    ~TqmsInvoiceInfo() override;

    // Where a finished invoice goes: tag 1 the preview, 2 the printer. Tests catch it here.
    using Output = std::function<void(const ReportDocument &invoice, int tag)>;
    void setOutput(Output output) { m_output = std::move(output); }

    // Centres on the main window and runs modally.
    int execCentred();

    // Handlers
    void cbProjectChange();
    void btnCheckAllClick(bool checked);
    void btnPrintClick(int tag);

    QComboBox *cbProject = nullptr;
    QPushButton *btnCheckAll = nullptr;
    QPushButton *btnUncheckAll = nullptr;
    QTableView *dgProject = nullptr;
    QCheckBox *cbFilter = nullptr;
    QLabel *lblFrom = nullptr;
    QDateEdit *dtFrom = nullptr;
    QLabel *lblTo = nullptr;
    QDateEdit *dtTo = nullptr;
    QDateEdit *dtShipped = nullptr;
    QPushButton *btnPreview = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnClose = nullptr;
    QToolButton *btnHelp = nullptr;
    QToolButton *btnWhatsThis = nullptr;
    TqvFormHelp *qvFormHelp = nullptr;

private:
    void enableFilter();
    void readSettings();
    void writeSettings();
    void refuse(QWidget *control, const QString &text);
    qint64 chosenProject() const;

    QSqlDatabase m_db;
    QString m_iniPath;
    QWidget *m_mainWindow;
    QStandardItemModel *m_tasks = nullptr;     // dbMemTable
    bool m_choosingRow = false;                // we move the task list's current row
    QSortFilterProxyModel *m_sorted = nullptr;
    bool m_taskListBuilt = false;
    Output m_output;
};

// Shows the dialog for the open data file, centred on the main window.
void ShowInvoices(QmDatabase &database, QWidget *mainWindow);
