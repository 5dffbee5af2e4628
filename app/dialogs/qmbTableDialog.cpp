/*
 * Runs a dialog that edits the rows of one TRecordTable, with or without a grid beside the
 * editors. An editor's change goes through userEdited() into the table's pending row; a new
 * current row comes back by currentChanged, which reloads the editors and selects the row in the
 * grid. m_loading and m_syncing keep these two directions from setting each other off. Editors are
 * bound first, then openTable() reads the rows, and applyChanges() posts. The record can also be
 * loaded, saved, copied and pasted as text by way of the pending row.
 */
#include "app/dialogs/qmbTableDialog.h"
#include "platform/widgets/SelectedRowCurrent.h"
#include "platform/widgets/AccessibleName.h"

#include "app/data/RecordNumbers.h"
#include "common/ProductFolders.h"
#include "common/FolderWritable.h"
#include "app/dialogs/qmbFormBinding.h"
#include "app/dialogs/qmbRecordText.h"
#include "common/Shell32API.h"
#include "common/klaCoreMsgDX.h"
#include "common/zyembedhelp.h"
#include "platform/sql/SqlExec.h"
#include "platform/widgets/ColorEdit.h"
#include "platform/widgets/ListKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString qtFilter(const QString &first)
{
    return first + QStringLiteral(";;All files (*)");
}

} // namespace

// ---- save dialog -----------------------------------------------------------------------------

TTextFileSaveDialog::TTextFileSaveDialog(QWidget *parent, const QString &filter) : QFileDialog(parent)
{
    setObjectName(QStringLiteral("dlgSave"));
    // In Qt's own dialog, leaving accept() without calling the base class keeps the window open,
    // so the user can choose another place.
    setOption(QFileDialog::DontUseNativeDialog);
    // The file is replaced without a question, as the open dialog's twin does.
    setOption(QFileDialog::DontConfirmOverwrite);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilter(qtFilter(filter));
    setDefaultSuffix(QStringLiteral("txt"));
}

void TTextFileSaveDialog::accept()
{
    const QStringList files = selectedFiles();
    if (!files.isEmpty() && !QFileInfo(files.constFirst()).isDir()) {
        switch (CheckTextFileLocation(files.constFirst(), TShell32::ProgramFiles(), IsFolderWritable)) {
        case TTextFileLocation::ProgramFiles:
            TaskInfoBox(QStringLiteral("DO NOT under any circumstances create your company file in the "
                                       "installed program directory. "),
                        QStringLiteral("Windows does not allow accessing data files from the \"Program Files\" "
                                       "folder nor sub-folders since Windows Vista was released."),
                        QString());
            return;
        case TTextFileLocation::ReadOnly:
            TaskInfoBox(QStringLiteral("The location is read-only. Please select another location"), QString(),
                        QString());
            return;
        case TTextFileLocation::Accepted:
            break;
        }
    }
    QFileDialog::accept();
}

// ---- the dialog ------------------------------------------------------------------------------

TqmsTableDialog::TqmsTableDialog(const TRecordContext &context, const QString &helpTopic,
                                 TRecordTable *table, QWidget *parent)
    : TqmsRecordDialog(context, helpTopic, parent), m_table(table), m_helpTopic(helpTopic)
{
    // The dialog owns the table from here on and deletes it with itself.
    m_table->setParent(this);

    btnWhatsThis = WhatsThisButton();
    btnHelp = HelpButton();
    btnApply = Named(new QPushButton(QStringLiteral("Apply")), "btnApply",
                     QStringLiteral("Apply Changes (Does not close this Window)"));
    // The tag is handed to applyChanges(): 2 closes the dialog after storing, any other value
    // leaves it open.
    btnApply->setProperty("Tag", 1);
    btnClose = Named(new QPushButton(QStringLiteral("Close")), "btnClose",
                     QStringLiteral("Apply Changes and Close this Dialog Box"));
    btnClose->setProperty("Tag", 2);
    btnCancel = Named(new QPushButton(QStringLiteral("Cancel")), "btnCancel", QStringLiteral("Cancel Changes"));

    qvFormHelp = new TqvFormHelp(this);
    qvFormHelp->setObjectName(QStringLiteral("qvFormHelp"));
    QFont helpFont(QStringLiteral("Segoe UI"));
    helpFont.setPixelSize(16);
    qvFormHelp->setFont(helpFont);

    for (QPushButton *b : {btnApply, btnClose})
        connect(b, &QPushButton::clicked, this, [this, b] { applyChanges(b->property("Tag").toInt()); });
    connect(btnCancel, &QPushButton::clicked, this, &TqmsTableDialog::btnCancelClick);
    connect(btnWhatsThis, &QToolButton::clicked, this, [this] {
        hideBalloon();
        qvFormHelp->InvokeHelpPointer();
    });
    connect(btnHelp, &QToolButton::clicked, this, &TqmsTableDialog::showDialogHelp);
    // Covers a change of row whoever caused it: opening, inserting, deleting, cancelling or a
    // click in the grid. post() does not emit this, so applyChanges() reloads the editors itself.
    connect(m_table, &TRecordTable::currentChanged, this, [this] {
        reloadEditors();
        syncGrid();
    });
    connect(m_table, &TRecordTable::newRowDropped, this, &TqmsTableDialog::newRowDropped);
}

void TqmsTableDialog::showEvent(QShowEvent *event)
{
    TqmsRecordDialog::showEvent(event);
    focusFirstEditor();
}

// accept() and reject() both end here. After a successful post the state is dsEdit and the row
// stays; changes to a stored row that were not posted are simply not written.
void TqmsTableDialog::done(int r)
{
    // A new row not stored goes with the dialog, and gives its number back.
    if (m_table->state() == TRecordTable::dsInsert)
        m_table->cancel();
    TqmsRecordDialog::done(r);
}

// Called on closing the dialog, and also when the user leaves an untouched new row or deletes one
// before storing it. The signal comes from within TRecordTable::cancel(), so an exception let out
// here would pass through that code.
void TqmsTableDialog::newRowDropped(qint64 code)
{
    try {
        m_table->store().giveBackCode(code);
    } catch (const SqlError &) {
        // The number then stays unused, as the number of a deleted row does; nothing else is lost.
    }
}

void TqmsTableDialog::showDialogHelp()
{
    hideBalloon();
    recordDialogServices().ShowHelpTopic(m_helpTopic);
}

// Expects the editors to be bound already: the read-only settings reach only those in the maps. If
// reading fails, m_open is not set and the function stops after the message.
void TqmsTableDialog::openTable()
{
    try {
        m_table->open();
    } catch (const SqlError &e) {
        showStoreError(QStringLiteral("The data file's table could not be read"), e.text());
        return;
    }
    m_open = true;
    if (isReadOnly()) {
        for (QPushButton *b : {btnApply, btnClose, btnInsert, btnDelete})
            if (b)
                b->setEnabled(false);
        for (QLineEdit *e : std::as_const(m_edits))
            e->setReadOnly(true);
        for (QTextEdit *m : std::as_const(m_memos))
            m->setReadOnly(true);
        for (ColorEdit *c : std::as_const(m_colors))
            c->setEnabled(false);
    } else if (m_table->rowCount() == 0) {
        // An empty table gets a first row at once, in insert state and with a number from the
        // store. If that works Apply is hidden, leaving Close to store the row and Cancel to drop
        // it.
        if (insertRecord())
            btnApply->hide();
    }
    reloadEditors();
    syncGrid();
}

QLineEdit *TqmsTableDialog::bindEdit(const char *name, const QString &field, const QString &hint)
{
    auto *edit = Named(new QLineEdit, name, hint);
    edit->setMaxLength(kRecordFieldLength);
    m_edits.insert(field, edit);
    // On every change, not only typing: text set through accessibility is stored the same way.
    connect(edit, &QLineEdit::textChanged, this, [this, field](const QString &text) { userEdited(field, text); });
    return edit;
}

void TqmsTableDialog::bindMemo(QTextEdit *memo, const QString &field)
{
    m_memos.insert(field, memo);
    connect(memo, &QTextEdit::textChanged, this, [this, memo, field] {
        if (!m_loading)
            userEdited(field, memo->toPlainText());
    });
}

void TqmsTableDialog::bindColor(ColorEdit *edit, const QString &field)
{
    m_colors.insert(field, edit);
    connect(edit, &ColorEdit::colorEdited, this,
            [this, field](const QColor &color) { userEdited(field, ColorRefFromColor(color)); });
}

// Passes a user's change on to the pending row; nothing is stored until a post. Calls that come
// from filling the editors, or on a read-only file, end at once.
void TqmsTableDialog::userEdited(const QString &field, const QVariant &value)
{
    if (m_loading || isReadOnly())
        return;
    if (m_table->current() < 0) {
        // Typing into an empty list starts a new row, keeping what was typed.
        if (!insertRecord())
            return;
        // insertRecord() made a new current row, and through currentChanged reloadEditors() has
        // just emptied the editor being typed in. So the value is put back: typing A into an empty
        // list makes the row, clears the edit, shows A again and only then sets the field.
        // m_loading keeps setText() from coming back into this function.
        m_loading = true;
        if (QLineEdit *e = m_edits.value(field))
            e->setText(value.toString());
        if (QTextEdit *m = m_memos.value(field))
            m->setPlainText(value.toString());
        if (ColorEdit *c = m_colors.value(field))
            c->setColor(ColorFromColorRef(value.toLongLong()));
        m_loading = false;
    }
    m_table->setField(field, value);
}

// Fills the bound editors from the pending row, or clears them when there is none. The flag is no
// counter: it is false on return even if it was set before, so this must not be called in the
// middle of another loading stretch.
void TqmsTableDialog::reloadEditors()
{
    m_loading = true;
    // setText() moves the cursor to the end and drops the undo history, so an edit that already
    // shows the value is left alone.
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        if (it.value()->text() != m_table->field(it.key()).toString())
            it.value()->setText(m_table->field(it.key()).toString());
    for (auto it = m_memos.cbegin(); it != m_memos.cend(); ++it)
        it.value()->setPlainText(DescriptionText(m_table->field(it.key())));
    for (auto it = m_colors.cbegin(); it != m_colors.cend(); ++it) {
        const QVariant v = m_table->field(it.key());
        it.value()->setColor(ColorFromColorRef(v.isNull() ? -1 : v.toLongLong()));
    }
    m_loading = false;
}

// Builds the grid and the Insert and Delete buttons, which layOutList() places later. The window
// title becomes the grid's spoken name, so it must be set before this call.
QTableView *TqmsTableDialog::makeGrid()
{
    dgGrid = Named(new QTableView, "dgGrid");
    // The list is read by the dialog's caption.
    SetSpokenName(dgGrid, windowTitle());
    dgGrid->setModel(m_table);
    dgGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    dgGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    dgGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    dgGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    dgGrid->verticalHeader()->setDefaultSectionSize(dgGrid->fontMetrics().height() + 6);
    dgGrid->verticalHeader()->setFixedWidth(18);
    dgGrid->setWordWrap(false);
    SetUpListKeys(dgGrid, windowTitle());
    // Must follow setModel(), which gives the view a new selection model. m_syncing filters out
    // the moves made by syncGrid(); those the view makes while a row is being removed are ignored
    // by moveTo().
    connect(dgGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (!m_syncing && current.isValid())
                    gridRowChosen(current.row());
            });
    MakeSelectedRowCurrent(dgGrid);

    btnInsert = Named(new QPushButton(QStringLiteral("Insert")), "btnInsert", QStringLiteral("Insert Record"));
    btnDelete = Named(new QPushButton(QStringLiteral("Delete")), "btnDelete", QStringLiteral("Delete Record"));
    connect(btnInsert, &QPushButton::clicked, this, &TqmsTableDialog::btnInsertClick);
    connect(btnDelete, &QPushButton::clicked, this, &TqmsTableDialog::btnDeleteClick);
    return dgGrid;
}

void TqmsTableDialog::layOutList(QSplitter *splitter, std::initializer_list<QWidget *> right)
{
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("pnlBottom"));
    bar->setFrameShape(QFrame::StyledPanel);
    auto *buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(8, 6, 8, 6);
    buttons->addWidget(btnWhatsThis);
    buttons->addWidget(btnHelp);
    buttons->addSpacing(8);
    buttons->addWidget(btnInsert);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    for (QWidget *w : right)
        buttons->addWidget(w);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->setSpacing(6);
    layout->addWidget(splitter, 1);
    layout->addWidget(bar);
}

void TqmsTableDialog::gridRowChosen(int row)
{
    hideBalloon();
    try {
        m_table->moveTo(row);
    } catch (const SqlError &e) {
        showStoreError(QStringLiteral("The changes could not be saved"), e.text());
    }
    // The view has already moved when this runs. If posting row 2 fails after a click on row 5,
    // the table stays on row 2 and this brings the selection back to it.
    syncGrid();
}

// Selects the table's current row in the grid, or nothing if there is none. m_syncing is up
// meanwhile, since the selection change would otherwise come back through gridRowChosen() as a
// user's choice.
void TqmsTableDialog::syncGrid()
{
    if (!dgGrid)
        return;
    m_syncing = true;
    const int row = m_table->current();
    if (row < 0)
        dgGrid->selectionModel()->clear();
    else
        dgGrid->selectionModel()->setCurrentIndex(m_table->index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncing = false;
}

bool TqmsTableDialog::insertRecord()
{
    if (isReadOnly())
        return false;
    try {
        // insert() would do this too, but it has to come before newCode(): an untouched new row
        // first gives its number back, and if posting the old row fails no number has been drawn.
        m_table->checkBrowseMode();
        m_table->insert(m_table->store().newCode());
    } catch (const SqlError &e) {
        showStoreError(QStringLiteral("The new record could not be made"), e.text());
        return false;
    }
    return true;
}

void TqmsTableDialog::btnInsertClick()
{
    hideBalloon();
    // Typing goes into the new row, not to the button (a blank would press it again).
    if (insertRecord())
        focusFirstEditor();
}

void TqmsTableDialog::btnDeleteClick()
{
    hideBalloon();
    if (m_table->rowCount() == 0) {
        recordDialogServices().ShowBalloonAt(btnDelete, QStringLiteral("Nothing to Delete"));
        return;
    }
    try {
        // A new row is not in the store, so there are no links to ask about and deleteCurrent()
        // only drops it. The editors and the grid follow through currentChanged.
        if (m_table->state() != TRecordTable::dsInsert) {
            const int links = m_table->store().linkCount(m_table->code());
            if (links > 0 && !confirmLinkedDelete(links))
                return;
        }
        m_table->deleteCurrent();
    } catch (const SqlError &e) {
        showStoreError(QStringLiteral("The record could not be deleted"), e.text());
    }
}

// Checks and posts the current row; true also when there is nothing to post, as on a read-only
// file. An untouched new row is stored here if checkRequired() lets it pass, whereas moving to
// another row would drop it.
bool TqmsTableDialog::applyChanges(int tag)
{
    hideBalloon();
    if (!checkRequired())
        return false;
    if (m_table->state() != TRecordTable::dsBrowse) {
        beforePost();
        try {
            m_table->post();
        } catch (const SqlError &e) {
            showStoreError(QStringLiteral("The changes could not be saved"), e.text());
            return false;
        }
        reloadEditors();
    }
    if (tag == 2)
        accept();
    return true;
}

void TqmsTableDialog::cancelClicked()
{
    hideBalloon();
    // A store the user asked for that is refused keeps the dialog open with its balloon, so
    // nothing typed is lost without a word.
    if (m_table->isModified() && askStoreOnCancel() && !applyChanges(0))
        return;
    reject();
}

// Reads the pending values, so the text holds changes not yet applied. A null field becomes an
// empty line, which keeps those after it on their line numbers.
QString TqmsTableDialog::recordText() const
{
    QHash<QString, QString> values;
    for (const QString &f : m_textMenu.fields)
        values.insert(f, m_table->field(f).toString());
    return RecordText(m_textMenu.fields, values);
}

void TqmsTableDialog::showTextProblem(const QString &title, const QString &text)
{
    TaskInfoBox(title, text, QString());
}

bool TqmsTableDialog::refusedAsReadOnly()
{
    if (!isReadOnly())
        return false;
    showTextProblem(QStringLiteral("The data file is read-only"),
                    QStringLiteral("Nothing can be loaded into it. Open a data file that can be written."));
    return true;
}

// Puts lines of text into the current row as pending changes; Apply or Close stores them. The
// checks come before insertRecord(), so a refused text neither makes a row nor uses up a number.
// Three lines for sixteen fields set the first three and leave the other thirteen as they are.
bool TqmsTableDialog::fillFromText(const QString &text, const QString &source)
{
    if (refusedAsReadOnly())
        return false;
    if (!IsPlainText(text)) {
        showTextProblem(QStringLiteral("%1 does not hold text").arg(source), QString());
        return false;
    }
    const QStringList lines = ClipboardLines(text);
    if (lines.isEmpty()) {
        showTextProblem(QStringLiteral("%1 is empty").arg(source), QString());
        return false;
    }
    bool cut = false;
    const QHash<QString, QString> values = FieldsFromLines(m_textMenu.fields, lines, kRecordFieldLength, &cut);
    if (m_table->current() < 0 && !insertRecord())
        return false;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_table->setField(it.key(), it.value());
    reloadEditors();
    if (cut)
        showTextProblem(QStringLiteral("Some lines were longer than %1 characters").arg(kRecordFieldLength),
                        QStringLiteral("They were cut to fit their fields."));
    return true;
}

bool TqmsTableDialog::loadTextFile(const QString &fileName)
{
    if (refusedAsReadOnly())
        return false;
    const TDecodedText read = ReadRecordTextFile(fileName);
    if (!read.ok) {
        // The message is put together with a markup line break, so a name or an error text holding
        // an ampersand or angle bracket is escaped to be shown as it is.
        showTextProblem(QStringLiteral("The file could not be loaded"),
                        EscapeMessageText(fileName) + QStringLiteral("<br>") + EscapeMessageText(read.error));
        return false;
    }
    return fillFromText(read.text, QStringLiteral("The file"));
}

// Writes the record with its pending changes but does not post them, so it also works with a
// read-only data file. The folder is not judged here; TTextFileSaveDialog does that before it
// closes.
bool TqmsTableDialog::saveTextFile(const QString &fileName)
{
    QString error;
    if (!WriteRecordTextFile(fileName, recordText(), &error)) {
        showTextProblem(QStringLiteral("The file could not be saved"),
                        EscapeMessageText(fileName) + QStringLiteral("<br>") + EscapeMessageText(error));
        return false;
    }
    return true;
}

void TqmsTableDialog::copyRecordText()
{
    hideBalloon();
    QApplication::clipboard()->setText(recordText());
}

void TqmsTableDialog::pasteRecordText()
{
    hideBalloon();
    fillFromText(QApplication::clipboard()->text(), QStringLiteral("The clipboard"));
}

void TqmsTableDialog::loadTextFileClick()
{
    hideBalloon();
    // Asked before the file dialog so that nobody picks a file in vain; loadTextFile() asks again
    // for calls that do not come from the menu.
    if (refusedAsReadOnly())
        return;
    QFileDialog dialog(this, QString(), FileDialogFolder(QString(), database().databaseName()));
    dialog.setObjectName(QStringLiteral("dlgOpen"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(qtFilter(m_textMenu.filter));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        loadTextFile(dialog.selectedFiles().constFirst());
}

void TqmsTableDialog::saveTextFileClick()
{
    hideBalloon();
    TTextFileSaveDialog dialog(this, m_textMenu.filter);
    dialog.setDirectory(FileDialogFolder(QString(), database().databaseName()));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        saveTextFile(dialog.selectedFiles().constFirst());
}

QToolButton *TqmsTableDialog::makeTextMenuButton(const TRecordTextMenu &menu)
{
    // Kept because recordText(), fillFromText() and the file dialogs take their fields and filter
    // from it: a dialog has one text format, and this must run before they do.
    m_textMenu = menu;
    btnData = Named(new QToolButton, "btnData");
    btnData->setText(QStringLiteral("..."));
    SetSpokenName(btnData, QStringLiteral("Data as Text"));
    btnData->setAccessibleDescription(QStringLiteral("Load from or save to a text file, copy to or paste from the clipboard"));
    // The button is only its menu: a click, Space, Enter or Alt+Down opens it (unless the form gives
    // the button a click of its own).
    btnData->setPopupMode(QToolButton::InstantPopup);
    // setMenu() does not take ownership; the button, as parent, deletes the menu.
    auto *popup = new QMenu(btnData);
    popup->setObjectName(QStringLiteral("pmData"));
    QAction *load = popup->addAction(menu.load, this, &TqmsTableDialog::loadTextFileClick);
    load->setObjectName(QStringLiteral("mnuLoad"));
    QAction *save = popup->addAction(menu.save, this, &TqmsTableDialog::saveTextFileClick);
    save->setObjectName(QStringLiteral("mnuSave"));
    QAction *copy = popup->addAction(menu.copy, this, &TqmsTableDialog::copyRecordText);
    copy->setObjectName(QStringLiteral("mnuCopy"));
    QAction *paste = popup->addAction(menu.paste, this, &TqmsTableDialog::pasteRecordText);
    paste->setObjectName(QStringLiteral("mnuPaste"));
    btnData->setMenu(popup);
    return btnData;
}

int TqmsTableDialog::execOnScreen()
{
    // Centres by the size the dialog has now, so that must be set before the call. In a free area
    // of 1920 by 1040 at 0,0 a dialog of 800 by 600 goes to 560,220.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    return exec();
}
