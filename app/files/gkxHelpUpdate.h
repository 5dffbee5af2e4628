#pragma once
#include "app/files/UpdateForm.h"

// The On-Line Check: run once a day after start-up without showing anything, and shown only when
// the maker publishes a newer release (On-Line Check rule).
class Tmn0620 : public TUpdateForm
{
    Q_OBJECT
public:
    explicit Tmn0620(QWidget *parent = nullptr);

    // One check; as a start-up check it ends quietly unless a newer release is found.
    void RunCheck(bool bStartup);

signals:
    // Every check that started ends here, whatever its outcome.
    void checkFinished();

protected:
    void showEvent(QShowEvent *e) override;
    bool quietWhenCurrent() const override { return m_startup; }
    void checkEnded() override;

private:
    void btnCheckClick();

    bool m_startup = false;
};

// The start-up check: unless [Update] Update is not "1" or [Update] Date is today, checks in the
// background and shows the On-Line Check only when a newer release was found; otherwise stores
// today as Date. Returns True at once.
bool CheckForUpdatesOnline(bool bStartup);
