#pragma once
// The emulated task dialog: builds the dialog a task-dialog description asks for out of ordinary
// controls, runs it modally, reports the task-dialog notifications through the description's callback
// and answers the task-dialog messages.

#include "common/taskdialog/KW.Dialogs.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

#include <vector>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;
class TKWCollapseButton;
class TKWCommandLinkButton;
class TKWProgressBar;
class TKWTaskHTMLLabel;
class TKWTaskPanel;

class TKWCustomDialogTemplate : public QDialog
{
    Q_OBJECT
public:
    TKWCustomDialogTemplate();
    ~TKWCustomDialogTemplate() override;

    QWidget *InputPanel() const { return FInputPanel; }
    TKWTaskDlgCustomization OnCustomize;

    // Takes a copy of the description and builds the dialog from it.
    void SetConfig(const TKWTaskDialogConfig &config) { FConfig = config; }
    void DoLayout();
    void StartTimerCount() { FTimerCount.start(); }

    int ResultButton() const { return FResultButton; }
    bool Closed() const { return FClosed; }
    bool VerificationChecked() const;
    int CheckedRadioId() const;  // 0 when none is checked

    // A task-dialog message to the running dialog (navigation, clicks, texts, icons, progress).
    qintptr SendTaskMessage(unsigned msg, qintptr wParam, const QVariant &lParam);

    // What Ctrl+C puts on the clipboard.
    QString CopyText() const;

protected:
    void NotifyCreated();
    void NotifyDestroyed();
    void NotifyNavigated();
    void NotifyConstructed();
    void RadioButtonClick(QRadioButton *button);
    void ButtonClick(int id);
    void VerificationClick();
    void CallbackTimerTick();
    void LinkClick(const QString &url);
    void CollapseClick();
    void CreateRadioButtons();
    void SetupProgressBar();
    void SetContentText(const QString &text);
    void SetMainInstructionText(const QString &text);
    void SetTabOrders();

    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    qintptr Notify(unsigned notification, qintptr wParam = 0, const QString &url = QString());
    void CreateCommonButtons(int cursorClientWidth);
    void LoadIconImage(QLabel *image, const QIcon &handle, int systemIcon, bool handleFlag, bool small);
    void PlaceHorizontally();
    void PlaceVertically();
    void PlaceWindow();
    QAbstractButton *FindCustomButton(int id) const;
    QPushButton *FindCommonButton(int id) const;
    QRadioButton *FindRadioButton(int id) const;
    void SetElementText(int element, const QString &text);
    bool HasFlag(unsigned flag) const { return FConfig.dwFlags & flag; }
    bool UsesCommandLinks() const;

    int FLeftMargin = 10;
    int FClientWidth = 0;
    TKWTaskHTMLLabel *FMainInstruction = nullptr;
    TKWTaskHTMLLabel *FContent = nullptr;
    TKWTaskHTMLLabel *FExpandText = nullptr;
    TKWProgressBar *FProgressBar = nullptr;
    TKWTaskPanel *FButtonPanel = nullptr;
    TKWTaskPanel *FFooterPanel = nullptr;
    TKWTaskPanel *FExpandedInfo = nullptr;
    TKWTaskHTMLLabel *FFooterText = nullptr;
    std::vector<QPushButton *> FButtons;
    std::vector<QAbstractButton *> FCustomButtons;
    std::vector<QRadioButton *> FRadioButtons;
    std::vector<QPointer<QWidget>> FGarbageList;
    QTimer *FCallbackTimer = nullptr;
    QElapsedTimer FTimerCount;
    TKWTaskDialogConfig FConfig;
    QCheckBox *FVerification = nullptr;
    TKWCollapseButton *FCollapse = nullptr;
    QLabel *FFooterIcon = nullptr;
    QLabel *FMainIcon = nullptr;
    int FResultButton = 0;
    QWidget *FInputPanel = nullptr;
    bool FWindowExists = false;
    bool FClosed = false;
};

// Runs the emulated dialog for a description. Returns S_OK with the pressed button id, the checked radio
// id and the verification state, or E_FAIL with the cause in `failure` (out values then unset).
KWTaskDlg::HRESULT RunTaskDialogEmulation(const TKWTaskDialogConfig &config, int *pnButton, int *pnRadioButton,
                                          const TKWTaskDlgCustomization &onCustomize,
                                          bool *pfVerificationFlagChecked, QString *failure);
