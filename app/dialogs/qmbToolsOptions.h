#pragma once
#include "platform/sql/Currency.h"

#include <QDialog>
#include <array>
#include <functional>
#include <optional>

class ColorSelector;
class CurrencyEdit;
class HotKeyEdit;
class IniFile;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;

// The rules of the options' values, apart from the form.

// A number box's value as a whole number, halves to the even neighbour; false when the result
// does not fit an int.
bool RoundToInteger(Currency value, int &result);
// A decimal setting as written: '.' and at least one decimal ("0.0", "50.0", "12.3456").
QString DecimalSettingText(Currency value);
// "General"/"DefBilling" as this dialog reads it: 0 when missing, unreadable or beyond Currency.
Currency ReadDefBilling(const IniFile &ini);

// The options dialog: settings of the start, the default billing rate, the activation hot key,
// behaviour options, the main window's widths and row colours (written on OK only), and the
// shortcuts and file association, which act at once.
class TqmsToolsOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TqmsToolsOptions(QWidget *parent = nullptr);

    // Whether the system-wide places may be written (root, or the system autostart folder is
    // writable); tests put their own answer in before the dialog is shown.
    void setAdministratorTest(std::function<bool()> test) { m_isAdministrator = std::move(test); }

    // The billing rate stored by OK; empty while the dialog was not confirmed.
    std::optional<Currency> defBilling() const { return m_defBilling; }

    void btnOKClick();
    void btnCancelClick();
    void btnResetClick();
    void BuildStartup();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void onKey(QKeyCombination key);
    // A value OK cannot store: the hint at its box, on its page.
    void refuse(QWidget *control, const QString &text);
    bool readWhole(CurrencyEdit *edit, bool mayBeNegative, int &value);
    // The boxes of the column widths and splitter positions, and the colour boxes, each in the
    // order of their settings keys.
    std::array<CurrencyEdit *, 10> widthBoxes() const;
    std::array<ColorSelector *, 8> colorSelectors() const;
    void setupShortcut(int location);
    void removeShortcut(int location);
    void btnAssociateClick();

    QWidget *pageGeneral();
    QWidget *pageBackup();
    QWidget *pageColumnWidths();
    QWidget *pageColors();
    QWidget *pageIcons();

    std::function<bool()> m_isAdministrator;
    std::optional<Currency> m_defBilling;
    bool m_shown = false;

    QTabWidget *main;
    QWidget *tsMain, *tsSave, *tsColumnWidth, *tsColors, *tsIcons;
    QGroupBox *grMinPeriod;
    QSpinBox *edtMinTimePeriod;
    CurrencyEdit *edtDefBilling;
    HotKeyEdit *hotkey;
    QCheckBox *lblMinimize, *cbWelcome, *cbSound, *cbTray, *cbTouch;
    CurrencyEdit *edtStoreBackupCopies;
    CurrencyEdit *edtProjectNameW, *edtProjectWorkTimeW, *edtTaskNameW, *edtTaskWorkTimeW;
    CurrencyEdit *edtPeriodDateW, *edtPeriodBeginTimeW, *edtPeriodEndTimeW, *edtPeriodWorkTimeW;
    CurrencyEdit *edtVertSpliterPos, *edtHorizSpliterPos;
    ColorSelector *csNormalItemsF, *csNormalItemsB, *csHiddenItemsF, *csHiddenItemsB;
    ColorSelector *csHiddenNPaidItemsF, *csHiddenNPaidItemsB, *csNotPaidItemsF, *csNotPaidItemsB;
    QPushButton *btnReset;
    QLabel *lblDesktop, *lblQuick, *lblStartup, *lblStartupCommon;
    QPushButton *btnDeskTop, *btnDeskTopRem, *btnQuickIcon, *btnRemoveQuickI;
    QPushButton *btnStartup, *btnStartupRem, *btnCommon, *btnCommonRem, *btnAssociate;
    QPushButton *btnOK, *btnCancel;
};

// Shows the dialog modally, centred on mainWindow when one is given. Returns the default billing
// rate when the user confirmed with OK (the caller takes it over), else nothing.
std::optional<Currency> ShowOptions(QWidget *mainWindow = nullptr);
