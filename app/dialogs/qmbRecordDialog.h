#pragma once
#include "app/data/QmRecordQueries.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>

class QmDataChanges;
class QmDatabase;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QSqlRecord;
class QTextEdit;

// What a record dialog needs from the program: the open data file and its window.
struct TRecordContext
{
    QSqlDatabase db;
    QmDataChanges &changes;                 // where the dialogs' writes are announced
    bool readOnly = false;
    std::function<void()> showCustomers;    // the customers dialog, where the program has one
    QWidget *mainWindow = nullptr;          // dialogs are centred on it
};

// The context of the program's open data file; the main window passes its own window.
TRecordContext RecordContextFor(QmDatabase &database, QWidget *mainWindow,
                                std::function<void()> showCustomers = {});

// Where record dialogs send their balloon hints and help topics: the balloon window and the help
// display, unless a test installs its own.
class RecordDialogServices
{
public:
    virtual ~RecordDialogServices() = default;
    virtual void ShowBalloonAt(QWidget *control, const QString &text);
    virtual void HideBalloon();
    virtual void ShowHelpTopic(const QString &topic);
};
// Replaces the services; returns the previous ones (not owned). nullptr restores the built-in ones.
RecordDialogServices *setRecordDialogServices(RecordDialogServices *services);
RecordDialogServices &recordDialogServices();

// The character to insert when `typed` is typed at `cursor` into `text`: upper case at the start
// of the box or after a blank, "-" or "."; asciiOnly limits the change to the letters a to z.
QString CapitaliseTyped(const QString &text, int cursor, const QString &typed, bool asciiOnly);

// The description box's text for a stored description: text as stored; an old 8-bit text (bytes
// ending in a zero byte) read through the Windows code page and trimmed; nothing for one byte or
// less.
QString DescriptionText(const QVariant &stored);

// Clipboard lines: CR LF, CR or LF separated, without the empty line after a final line end.
QStringList ClipboardLines(const QString &text);
// The value of a line whose prefix was recognised without regard to case: the line without the
// first occurrence of the prefix in its exact letter case.
QString PrefixValue(const QString &line, const QString &prefix);
// Adds a line to a plain-text box's text.
QString AddLine(const QString &text, const QString &line);

// Gives a control its name and, where there is one, its hint.
template <class Control>
Control *Named(Control *control, const char *name, const QString &hint = {})
{
    control->setObjectName(QLatin1String(name));
    if (!hint.isEmpty())
        control->setToolTip(hint);
    return control;
}

// The "Options" box with the check boxes side by side.
QWidget *OptionsBox(std::initializer_list<QWidget *> boxes);
// The button row: Copy and Paste on the left, OK and Cancel on the right.
QHBoxLayout *RecordButtonRow(QPushButton *copy, QPushButton *paste, QPushButton *ok, QPushButton *cancel);

// The clipboard text of a project or task: name, progress, the further lines, then the
// description; every line ends in CR LF.
QString RecordClipboardText(const QString &namePrefix, const QString &name, const QString &progress,
                            const QStringList &further, const QString &description);

// Base of the record dialogs: keys on release (F1 help topic, Ctrl+W closes, Esc cancels), no
// default button (Enter presses only the focused button), balloon hidden before every action and
// when the dialog closes, read-only data files, capitalising name boxes.
class TqmsRecordDialog : public QDialog
{
    Q_OBJECT
public:
    TqmsRecordDialog(const TRecordContext &context, const QString &helpTopic,
                     QWidget *parent = nullptr);
    ~TqmsRecordDialog() override;

    bool isReadOnly() const { return m_context.readOnly; }
    QSqlDatabase database() const { return m_context.db; }
    const TRecordContext &context() const { return m_context; }

    // Centres on the main window and runs modally.
    int execCentred();
    void btnCancelClick() { cancelClicked(); }

protected:
    // The fixed client size the dialog keeps (grown only where its controls need more room). A
    // dialog without one keeps the size its layout asks for. Either way it cannot be resized.
    void setClientSize(const QSize &size) { m_clientSize = size; }

    // Cancel ends adding or editing without storing.
    virtual void cancelClicked();

    void hideBalloon();
    // A refused input: balloon at the control, which gets the focus.
    void refuse(QWidget *control, const QString &text);
    // A store that failed: the error in a message box; the dialog stays open.
    void showStoreError(const QString &what, const QString &error);
    void capitalise(QLineEdit *edit, bool asciiOnly);
    // Hands the stored row `code` to `take` when there is one; a failure is shown under `failure`.
    void readRecord(TRecordKind kind, qint64 code, const QString &failure,
                    const std::function<void(const QSqlRecord &row)> &take);
    void insertDateInto(QTextEdit *memo);

    // Lays out a project or task: `left` beside the description with its Insert Date button above,
    // the button row below.
    void layOutRecord(QWidget *left, QPushButton *date, QTextEdit *memo, QHBoxLayout *buttons);
    void copyToClipboard(const QString &text);
    // Paste into a project or task, only while adding or editing: the name, progress and description
    // lines fill their boxes, `further` takes the lines it knows, any other line is added to the
    // description.
    void pasteRecordLines(const QString &namePrefix, QLineEdit *name, QLineEdit *progress, QTextEdit *memo,
                          const std::function<bool(const QString &line)> &further = {});
    // Runs `work`, a call of a store that owns its transaction. A failure is shown under `failure`
    // and the dialog stays open.
    bool storeOrExplain(const QString &failure, const std::function<void()> &work);
    // Adding or editing ends; the dialog closes, accepted when the record was stored.
    void endEdit(bool stored);

    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    bool m_inserting = false;   // a new record is being added
    bool m_editing = false;     // a stored record is being edited

private:
    TRecordContext m_context;
    QString m_helpTopic;
    QSize m_clientSize;
    QHash<QObject *, bool> m_capitalised;
    // F1, Esc or Ctrl+W pressed inside this dialog: their release acts even when the focused
    // editor keeps it.
    int m_keyPressed = 0;
    bool previewKey(QObject *watched, QEvent *event);
    void fixSize();
};
