/*
 * Declares a dialog that searches for files on a worker thread and the table model that lists what
 * was found. FoundEntry values enter the model through append() and are read back by row, so the
 * model's list is the one place where results are kept. The caller supplies two callbacks: one
 * receives the path of a file to open, the other reports which data file is open now. The dialog
 * holds the worker through a guarded pointer, and that pointer alone decides whether a search
 * counts as running.
 */
#pragma once
#include "app/files/dqFileFindRules.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QPointer>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QWidget;
class TFileSearchThread;

// Opens a data file in the main window.
using OpenDataFileFn = std::function<void(const QString &path)>;
// The data file open in the main window (empty when none).
using CurrentDataFileFn = std::function<QString()>;

// Shows the Database Finder modally; Open hands a found data file to openDataFile. The open data
// file (currentDataFile) is never moved or deleted from the list.
void ShowFileFinder(const QString &StartPath, const OpenDataFileFn &openDataFile,
                    const CurrentDataFileFn &currentDataFile = {});

// The result list of the finder.
class TFinderResultsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // QTableView calls this when sorting is enabled and a header is clicked; a row number held
    // from before a sort may then mean another entry.
    void sort(int column, Qt::SortOrder order) override;

    void clear();
    void append(const QList<FoundEntry> &entries);
    void removeEntry(int row);
    // The row must lie inside the list, since at() does no graceful handling of a bad index. The
    // reference points into m_entries, so copy the entry before a call that changes the list.
    const FoundEntry &entry(int row) const { return m_entries.at(row); }

private:
    QList<FoundEntry> m_entries;
};

class TdmqFileFind : public QDialog
{
    Q_OBJECT
public:
    explicit TdmqFileFind(const OpenDataFileFn &openDataFile, QWidget *parent = nullptr);
    ~TdmqFileFind() override;

    QString sSearchPath;
    // Plain flags next to the worker; isSearching() does not consult them.
    bool StopSearch = true;
    bool bPause = false;
    QString sPath;

    void ShowA();

    void btnSearchClick();
    void btnStopClick();
    void btnPauseClick();
    void btnOpenClick();
    void btnCancelClick();
    void btnHelpClick();
    void CopyOrMove(bool move);
    void CopyFilenameClick();
    void DeleteFileClick();
    // An std::function may be empty, and calling an empty one throws, so test m_currentDataFile
    // before use.
    void setCurrentDataFile(const CurrentDataFileFn &currentDataFile) { m_currentDataFile = currentDataFile; }

    // QDialog's accept() and reject() both end here, which makes it the common point for closing
    // with a result.
    void done(int result) override;

    bool isSearching() const { return !m_worker.isNull(); }
    TFinderResultsModel *results() const { return m_model; }

    // The widget pointers have no initial value here, so none may be read before it is assigned.
    QComboBox *edtSearchFor;
    QComboBox *edtPath;
    QCheckBox *chkSubfolders;
    QCheckBox *gbDirDeep;
    QSpinBox *edtDirDeep;
    QTabWidget *pcSearch;
    QWidget *tsGeneral;
    QWidget *tsAdvanced;
    QCheckBox *chkSearchText;
    QComboBox *edtSearchText;
    QCheckBox *chkWholeWords;
    QCheckBox *chkCaseSensitive;
    QCheckBox *chkUnicode;
    QCheckBox *chkOEM;
    QCheckBox *chkDateBetween;
    QDateTimeEdit *dtDateBetweenStart;
    QDateTimeEdit *dtDateBetweenEnd;
    QCheckBox *chkDateOlder;
    QSpinBox *edtDateOlderDate;
    QComboBox *cmbDateOlderPeriod;
    QCheckBox *chkFileSize;
    QComboBox *cmbFileSizeSign;
    QSpinBox *edtSize;
    QComboBox *cmbSize;
    QPushButton *btnSearch;
    QPushButton *btnStop;
    QPushButton *btnOpen;
    QPushButton *btnCancel;
    QPushButton *btnHelp;
    QPushButton *btnPause;
    QTableView *grMain;
    QMenu *pmMenu;
    QLabel *lblFolder;
    QLabel *pnlProgress;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    void readSettings();
    void writeSettings();
    void applyOptionRules();
    void setSearching(bool searching);
    void searchFinished();
    void placeProgress();
    int selectedRow() const;
    bool refuseWhenEmpty();
    QString fullPath(int row) const;
    bool refuseOpenDataFile(const QString &path, const QString &action);

    OpenDataFileFn m_openDataFile;
    CurrentDataFileFn m_currentDataFile;
    TFinderResultsModel *m_model;
    // Becomes null by itself when the thread object is destroyed, so a finished and deleted worker
    // leaves no dangling pointer.
    QPointer<TFileSearchThread> m_worker;
    bool m_firstShow = true;
    bool m_settingsWritten = false;
};
