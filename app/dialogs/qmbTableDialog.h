#pragma once
#include "app/dialogs/qmbRecordDialog.h"
#include "app/dialogs/qmbRecordTable.h"

#include <QFileDialog>

class ColorEdit;
class QSplitter;
class QTableView;
class QToolButton;
class TqvFormHelp;

// The save dialog of the company and customer text files: refuses the installed programs' folder
// and read-only folders, and stays open until the user picks another place or cancels.
class TTextFileSaveDialog : public QFileDialog
{
    Q_OBJECT
public:
    TTextFileSaveDialog(QWidget *parent, const QString &filter);
    void accept() override;
};

// What a dialog's "..." menu offers: its text format and the menu's texts.
struct TRecordTextMenu
{
    QStringList fields;   // line n holds fields[n - 1]
    QString load, save, copy, paste;
    QString filter;       // the file dialogs' first filter, e.g. "Company Text File (*.txt)"
};

// Base of the dialogs that edit a whole small table (company, customers, categories, priorities):
// editors bound to the current row, Apply (Tag 1) and "Close" (Tag 2) storing it, Cancel asking
// before changes are dropped, the help buttons, and for list dialogs a grid with Insert and Delete.
class TqmsTableDialog : public TqmsRecordDialog
{
    Q_OBJECT
public:
    TqmsTableDialog(const TRecordContext &context, const QString &helpTopic, TRecordTable *table,
                    QWidget *parent = nullptr);

    TRecordTable *table() const { return m_table; }
    // False when the table could not be read (the user was told); the dialog is then not shown.
    bool isOpen() const { return m_open; }

    // Apply and "Close" (tag 1 and 2); Cancel's confirmation stores with tag 0. True when stored.
    bool applyChanges(int tag);
    void btnInsertClick();
    void btnDeleteClick();

    // The text format: the current row as text, and filling the editors from a text (nothing is
    // stored until Apply). A refused text is explained in a message box.
    QString recordText() const;
    bool fillFromText(const QString &text, const QString &source);
    bool loadTextFile(const QString &fileName);
    bool saveTextFile(const QString &fileName);
    void copyRecordText();
    void pasteRecordText();

    // Runs the dialog modally, centred on the screen.
    int execOnScreen();

protected:
    void cancelClicked() override;
    // The required fields; the first one missing gets its balloon and false comes back.
    virtual bool checkRequired() = 0;
    // Changes made to the row just before it is stored.
    virtual void beforePost() {}
    // Cancel with unsaved changes: true when the user wants them stored.
    virtual bool askStoreOnCancel() = 0;
    // Puts the focus where a row is typed in: when the dialog shows and after Insert.
    virtual void focusFirstEditor() {}
    void showEvent(QShowEvent *event) override;
    void done(int r) override;
    // Deleting a row that `links` rows of other tables name: true when the user agrees (the
    // links are then cleared with the row).
    virtual bool confirmLinkedDelete(int links) { Q_UNUSED(links); return true; }

    // Reads the table, disables storing on a read-only file, inserts a row into an empty table
    // (Apply then hidden). Call once the controls exist.
    void openTable();

    QLineEdit *bindEdit(const char *name, const QString &field, const QString &hint = {});
    void bindMemo(QTextEdit *memo, const QString &field);
    void bindColor(ColorEdit *edit, const QString &field);
    // The grid of the list dialogs, with Insert and Delete.
    QTableView *makeGrid();
    // Lays out a list dialog: `splitter` (the grid and the editors) above the bottom bar pnlBottom,
    // which holds the help buttons, Insert and Delete at the left and `right` at the right.
    void layOutList(QSplitter *splitter, std::initializer_list<QWidget *> right);
    QToolButton *makeTextMenuButton(const TRecordTextMenu &menu);
    bool insertRecord();
    void showTextProblem(const QString &title, const QString &text);
    void showDialogHelp();
    void loadTextFileClick();
    void saveTextFileClick();
    // Load and Paste on a read-only data file: told, and true.
    bool refusedAsReadOnly();

    QToolButton *btnWhatsThis;
    QToolButton *btnHelp;
    QPushButton *btnApply;
    QPushButton *btnClose;
    QPushButton *btnCancel;
    QPushButton *btnInsert = nullptr;
    QPushButton *btnDelete = nullptr;
    QTableView *dgGrid = nullptr;
    QToolButton *btnData = nullptr;
    TqvFormHelp *qvFormHelp;

private:
    void reloadEditors();
    void userEdited(const QString &field, const QVariant &value);
    void gridRowChosen(int row);
    void syncGrid();
    void newRowDropped(qint64 code);

    TRecordTable *m_table;
    QString m_helpTopic;
    TRecordTextMenu m_textMenu;
    QHash<QString, QLineEdit *> m_edits;
    QHash<QString, QTextEdit *> m_memos;
    QHash<QString, ColorEdit *> m_colors;
    bool m_open = false;
    bool m_loading = false;
    bool m_syncing = false;
};

// Shows a table dialog modally, unless its table could not be read (the user was told).
template <class Dialog>
void ShowTableDialog(const TRecordContext &context)
{
    Dialog dialog(context);
    if (dialog.isOpen())
        dialog.execOnScreen();
}
