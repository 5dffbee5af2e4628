#pragma once
#include "app/files/UpdateDownload.h"
#include "app/files/UpdateList.h"

#include <QDialog>
#include <optional>

class QLabel;
class QPushButton;
class TUpdateNotesView;

// What the Auto-Update dialog and the On-Line Check share: the view, the four buttons, the check
// itself (download, version list, comparison, the lines it ends with), the version list file and
// the two web pages the buttons open. Where the two forms differ on purpose (their failure lines,
// their version rule, whether a failed notes download ends the check) their rules say.
class TUpdateForm : public QDialog
{
    Q_OBJECT
public:
    struct Texts
    {
        QString caption, label, check, view, update, close;
        QSize clientSize;
    };
    struct Rules
    {
        // The failure lines of the version list's and the notes' downloads, from the answer's code.
        QString (*listFailed)(int code);
        QString (*notesFailed)(int code);
        // Whether the check ends when the notes could not be fetched (else it goes on without them).
        bool notesFailureEnds;
        // The line when no version list was saved.
        QString listMissing;
        // The address the "Update checker failed." lines end with.
        QString (*folderFailedAddress)();
        bool (*isNewer)(const TVersionDigits &own, const TVersionDigits &published);
        // Whether the view says whether the program needs updating before it says it is complete.
        bool tellsVerdict;
    };

    bool isChecking() const { return m_checking; }
    bool foundNewer() const { return m_newer; }

    // update-qmz.inf in the product folder.
    static QString VersionListPath();

public slots:
    void reject() override;   // Esc and Ctrl+W: not while a check runs

protected:
    TUpdateForm(const Texts &texts, const Rules &rules, QWidget *parent);

    // One check: nothing while one runs; the failure lines when the product folder is missing;
    // otherwise the downloads start and the check goes on when they are done.
    void startCheck();
    // Whether a check that found nothing newer ends without a word (the start-up check).
    virtual bool quietWhenCurrent() const { return false; }
    // Every check that startCheck began, or refused for a missing folder, ends here.
    virtual void checkEnded() {}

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
    void downloadFinished();
    void finishCheck();

    Rules m_rules;

    bool m_checking = false;
    bool m_newer = false;
};
