#pragma once
#include "app/files/UpdateDownload.h"
#include "app/files/UpdateList.h"

#include <QDialog>
#include <optional>

class QLabel;
class QPushButton;
class TUpdateNotesView;

// What the Auto-Update dialog and the On-Line Check share: the view, the four buttons, the busy
// state of a running check, the version list file and the two web pages the buttons open.
class TUpdateForm : public QDialog
{
    Q_OBJECT
public:
    struct Texts
    {
        QString caption, label, check, view, update, close;
        QSize clientSize;
    };

    bool isChecking() const { return m_checking; }
    bool foundNewer() const { return m_newer; }

    // update-qmz.inf in the product folder.
    static QString VersionListPath();

public slots:
    void reject() override;   // Esc and Ctrl+W: not while a check runs

protected:
    TUpdateForm(const Texts &texts, QWidget *parent);

    // Hourglass, empty view, check marked as running; the site is read from the settings.
    void beginCheck();
    // Check no longer running, normal cursor.
    void endCheck();
    void setNewer();

    // Saves the version list's body; a failure to write is ignored.
    static void SaveVersionList(const QByteArray &body);
    // The list read back; empty when the file is not there.
    static std::optional<TUpdateList> LoadVersionList();

    void showOfflineLines();
    // A failed download's line and, when no answer came, why.
    void addFailureLines(const QString &line, const TUpdateDownload::Response &response);
    // "Update Program": there is no setup program here, so the download page opens in the browser.
    void UpdateProgram();
    static void ViewUpdates(const QString &address);

    void closeEvent(QCloseEvent *e) override;

    TUpdateNotesView *memDebug;
    QLabel *lblStatus;
    QPushButton *btnCheck, *btnView, *btnUpdate, *btnClose;
    TUpdateDownload *m_download;
    TUpdateSite m_site;

private:
    void closeNow();

    bool m_checking = false;
    bool m_newer = false;
};
