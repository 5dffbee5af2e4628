#pragma once
#include "app/dialogs/qmbRecordDialog.h"

#include <optional>

class QCheckBox;
class QmProjectStore;

// How the progress box treats what it is given: both cap numbers to 0..100; the project keeps
// other text (an empty box stays empty), the task shows "0" for it.
enum class TProgressRule { KeepOtherText, OtherTextIsZero };

// The text the progress box shows for `text` under `rule`.
QString ProgressShown(const QString &text, TProgressRule rule);

// What tells the project and task dialogs apart.
struct TWorkForm
{
    const char *objectName;
    QSize clientSize;
    QString namePrefix;     // the clipboard's first line starts with it
    QString nameRequired;   // the balloon of an empty name
    TProgressRule progressRule;
    // The hints of the name, progress, Hide, Payable, Paid, description, Paste and Cancel.
    QString nameHint, progressHint, hideHint, payableHint, paidHint, descriptionHint, pasteHint, cancelHint;
};

// Base of the project and task dialogs: name, progress, the options, the description with Insert
// Date and the Copy, Paste, OK and Cancel row, and what they do alike.
class TqmsWorkDialog : public TqmsRecordDialog
{
    Q_OBJECT
public:
    TqmsWorkDialog(const TRecordContext &context, const TWorkForm &form, QWidget *parent = nullptr);

    // The clipboard text of the record in the boxes.
    QString clipboardText() const;
    void btnCopyClick();
    void btnPasteClick();
    // OK: stores the record and closes, unless a box is refused or the store fails.
    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;

    // The options box for the left column, and the columns and the button row around `left`.
    QWidget *optionsBox();
    void layOutWork(QWidget *left);
    // Starts adding or editing: on a read-only file the name is read-only and OK is off; a new record
    // starts unhidden with the given flags and progress 0. True when a new record starts.
    bool startEdit(bool isNew, bool payable, bool paid);
    // The checks after the name's, each refusing with its balloon.
    virtual bool furtherGiven() { return true; }
    // Stores the record; false when it failed (the user was told).
    virtual bool store() = 0;
    // Runs `work` on the project and task store; a failure is shown under `failure`.
    bool storeWith(const QString &failure, const std::function<void(QmProjectStore &store)> &work);
    // Lines of the clipboard text between progress and description, and Paste of such lines.
    virtual QStringList furtherClipboardLines() const { return {}; }
    virtual bool pasteFurtherLine(const QString &) { return false; }

    // The values the two kinds of record share, as the boxes hold them.
    template <class Values>
    void takeCommonValues(Values &values) const
    {
        const TWorkValues common = commonValues();
        values.name = common.name;
        values.progress = common.progress;
        values.hide = common.hide;
        values.payable = common.payable;
        values.paidUp = common.paidUp;
        values.description = common.description;
    }

    QLineEdit *edtName;
    QLineEdit *edtProgress;
    QCheckBox *cbHide, *cbPayable, *cbPaidup, *cbTrackOnly;
    QPushButton *btnDate;
    QTextEdit *memDesc;
    QPushButton *btnCopy, *btnPaste, *btnOK, *btnCancel;

private:
    struct TWorkValues
    {
        QString name;
        std::optional<int> progress;   // none for an empty box
        bool hide, payable, paidUp;
        QString description;
    };
    TWorkValues commonValues() const;
    bool nameGiven();

    TWorkForm m_form;
};
