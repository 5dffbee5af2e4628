/*
 * Carries the common behaviour of the record dialogs: keys, balloons, sizing, clipboard text and
 * the reporting of store errors. While a dialog is shown it filters the whole application's
 * events; previewKey remembers a press of F1, Esc or Ctrl+W and hands the matching release to
 * keyReleaseEvent, which acts on it. The inserting and editing flags decide whether a paste is
 * taken, and endEdit clears them before closing. Balloons and help go through one replaceable
 * services object shared by the dialogs. The free helpers hold the text rules and need no dialog.
 */
#include "app/dialogs/qmbRecordDialog.h"
#include "platform/widgets/ScreenFit.h"
#include "platform/widgets/AccessibleName.h"
#include "platform/widgets/FixedDialog.h"

#include "common/klaCoreMsb.h"
#include "common/klaCoreMsgDX.h"
#include "common/klaHelpTopic.h"
#include "app/data/QmDatabase.h"
#include "app/controls/dqInsertDateTime.h"
#include "platform/sql/SqlExec.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QStringDecoder>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
// Written by RecordClipboardText and recognised by pasteRecordLines, so a changed wording no
// longer matches text copied earlier. The trailing blank belongs to the prefix.
const QString kProgress = QStringLiteral("Progress %: ");
const QString kDescription = QStringLiteral("Description: ");
} // namespace

TRecordContext RecordContextFor(QmDatabase &database, QWidget *mainWindow,
                                std::function<void()> showCustomers)
{
    // The context holds a reference to the changes object, so changes() must not return null and
    // its object must outlive the context and the dialogs that copy it.
    return {.db = database.database(),
            .changes = *database.changes(),
            .readOnly = database.isReadOnly(),
            .showCustomers = std::move(showCustomers),
            .mainWindow = mainWindow};
}

// ---- services --------------------------------------------------------------------------------

void RecordDialogServices::ShowBalloonAt(QWidget *control, const QString &text)
{
    ::ShowBalloonAt(control, text, bpTopLeft, false);
}

// The leading :: reaches the global function; without it the method would call itself without end.
void RecordDialogServices::HideBalloon()
{
    ::HideBalloon();
}

void RecordDialogServices::ShowHelpTopic(const QString &topic)
{
    ::ShowHelpTopic(topic);
}

namespace {
RecordDialogServices builtInServices;
RecordDialogServices *currentServices = &builtInServices;
} // namespace

RecordDialogServices *setRecordDialogServices(RecordDialogServices *services)
{
    // The built-in services are reported as nullptr, so a caller can pass the result straight back
    // to restore whatever was there. currentServices itself is never null.
    RecordDialogServices *previous = currentServices == &builtInServices ? nullptr : currentServices;
    currentServices = services ? services : &builtInServices;
    return previous;
}

RecordDialogServices &recordDialogServices()
{
    return *currentServices;
}

// ---- pure helpers ----------------------------------------------------------------------------

QString CapitaliseTyped(const QString &text, int cursor, const QString &typed, bool asciiOnly)
{
    // Keys without text and input of several characters pass unchanged.
    if (typed.size() != 1)
        return typed;
    // The character before the cursor decides: in "new " with the cursor at 4 it is the blank at
    // index 3, so "y" becomes "Y". A cursor at 0 is a word start as well.
    const bool wordStart = cursor <= 0
                           || QStringLiteral(" -.").contains(text.at(qMin(cursor, int(text.size())) - 1));
    if (!wordStart)
        return typed;
    const QChar c = typed.at(0);
    if (asciiOnly)
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QString(c.toUpper()) : typed;
    // The whole string is converted, so one character may become two: "ß" gives "SS".
    return typed.toUpper();
}

QString DescriptionText(const QVariant &stored)
{
    if (stored.isNull())
        return {};
    if (stored.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = stored.toByteArray();
        if (bytes.size() <= 1)
            return {};
        // The last byte tells the two byte formats apart: without a closing zero the bytes are
        // read as UTF-8.
        if (bytes.back() != '\0')
            return QString::fromUtf8(bytes);
        QStringDecoder decoder("windows-1252");
        const QString text = decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
        // The second trim is needed because a zero character is no white space: "Hi " followed by
        // a zero keeps its blank until the zero is removed.
        return text.trimmed().remove(QChar(0)).trimmed();
    }
    QString text = stored.toString();
    // Only text that ends in zero characters is trimmed; other text keeps its leading and trailing
    // blanks.
    if (!text.isEmpty() && text.back() == QChar(0)) {
        while (!text.isEmpty() && text.back() == QChar(0))
            text.chop(1);
        return text.trimmed();
    }
    return text;
}

QStringList ClipboardLines(const QString &text)
{
    QString t = text;
    // CR LF goes first, or each pair would turn into two line ends. "a", CR LF, CR LF then splits
    // into "a" and two empty entries, of which the last is dropped; an empty text gives no lines
    // at all.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString PrefixValue(const QString &line, const QString &prefix)
{
    QString value = line;
    const int at = int(value.indexOf(prefix));
    if (at >= 0)
        value.remove(at, prefix.size());
    return value;
}

QString AddLine(const QString &text, const QString &line)
{
    // The first line gets no line end before it, so an empty box does not start with a blank line.
    return text.isEmpty() ? line : text + QLatin1Char('\n') + line;
}

QWidget *OptionsBox(std::initializer_list<QWidget *> boxes)
{
    auto *options = new QGroupBox(QStringLiteral("Options"));
    auto *row = new QHBoxLayout(options);
    // Adding a box to the row makes the group box its parent, which then deletes it.
    for (QWidget *box : boxes)
        row->addWidget(box);
    return options;
}

QHBoxLayout *RecordButtonRow(QPushButton *copy, QPushButton *paste, QPushButton *ok, QPushButton *cancel)
{
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addWidget(paste);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    return buttons;
}

QString RecordClipboardText(const QString &namePrefix, const QString &name, const QString &progress,
                            const QStringList &further, const QString &description)
{
    const QString crlf = QStringLiteral("\r\n");
    QString desc = description;
    // Expects bare LF line ends, as a text box's plain text has them; a CR LF already there would
    // get a second CR.
    desc.replace(QLatin1Char('\n'), crlf);
    QString text = namePrefix + name + crlf + kProgress + progress + crlf;
    for (const QString &line : further)
        text += line + crlf;
    return text + kDescription + desc + crlf;
}

// ---- the base dialog -------------------------------------------------------------------------

TqmsRecordDialog::TqmsRecordDialog(const TRecordContext &context, const QString &helpTopic,
                                   QWidget *parent)
    : QDialog(parent), m_context(context), m_helpTopic(helpTopic)
{
    // Only the frame is set here; the size waits for fixSize, because the derived constructors
    // have not yet added their controls.
    SetFixedDialogFrame(this);
}

TqmsRecordDialog::~TqmsRecordDialog()
{
    // Covers a dialog destroyed without passing through done.
    recordDialogServices().HideBalloon();
}

// A client size of 580 x 309 with a minimum hint of 600 x 300 gives 600 x 309. Without a client
// size the layout's hint is used, unless minimum and maximum already agree, which means the size
// is fixed.
void TqmsRecordDialog::fixSize()
{
    // A dialog taller than a small or scaled screen scrolls its form and keeps its buttons in view.
    if (m_clientSize.isValid())
        FixDialogOnScreen(this, m_clientSize.expandedTo(minimumSizeHint()), m_context.mainWindow);
    else if (minimumSize() != maximumSize())
        FixDialogOnScreen(this, sizeHint().expandedTo(minimumSizeHint()), m_context.mainWindow);
}

int TqmsRecordDialog::execCentred()
{
    // The size must be final before the centre is computed from it.
    fixSize();
    if (QWidget *main = m_context.mainWindow) {
        // With the main window centred at (500, 400) and a dialog of 400 x 300, whose own centre
        // is (199, 149), the corner goes to (301, 251). The next step moves it if it would leave
        // the screen's available area, counting the window frame too.
        move(main->frameGeometry().center() - rect().center());
        const QRect area = AvailableAreaFor(this, main);
        if (area.isValid())
            move(FitRectInArea(QRect(pos(), size() + FrameExtra(this)), area).topLeft());
    }
    return exec();
}

void TqmsRecordDialog::hideBalloon()
{
    recordDialogServices().HideBalloon();
}

void TqmsRecordDialog::refuse(QWidget *control, const QString &text)
{
    recordDialogServices().ShowBalloonAt(control, text);
    control->setFocus();
}

void TqmsRecordDialog::showStoreError(const QString &what, const QString &error)
{
    TaskMessageDlg(what, EscapeMessageText(error), mtError, mbOK, 0, mrOk);
}

void TqmsRecordDialog::capitalise(QLineEdit *edit, bool asciiOnly)
{
    // eventFilter casts a watched object to QLineEdit on the strength of this map, so nothing but
    // line edits may be entered here.
    m_capitalised.insert(edit, asciiOnly);
    edit->installEventFilter(this);
}

void TqmsRecordDialog::readRecord(TRecordKind kind, qint64 code, const QString &failure,
                                  const std::function<void(const QSqlRecord &)> &take)
{
    // When no row has this code, `take` is not called and nothing is shown. A SqlError thrown by
    // `take` is reported like one from the query.
    try {
        if (const std::optional<QSqlRecord> row = QmRecordQueries(m_context.db).record(kind, code))
            take(*row);
    } catch (const SqlError &e) {
        showStoreError(failure, e.text());
    }
}

void TqmsRecordDialog::insertDateInto(QTextEdit *memo)
{
    hideBalloon();
    QString text;
    int index = 0;   // the first pattern is offered each time
    // A cancelled dialog leaves the memo untouched; otherwise the text replaces the memo's
    // selection or goes in at its cursor.
    if (TdmqInsertDateTime::Execute(text, index))
        memo->insertPlainText(text);
}

void TqmsRecordDialog::layOutRecord(QWidget *left, QPushButton *date, QTextEdit *memo, QHBoxLayout *buttons)
{
    auto *right = new QWidget;
    auto *rg = new QGridLayout(right);
    rg->addWidget(NewLabelFor(QStringLiteral("Description:"), memo), 0, 0);
    rg->addWidget(date, 0, 1, Qt::AlignRight);
    rg->addWidget(memo, 1, 0, 1, 2);
    auto *splitter = new QSplitter;
    splitter->addWidget(left);
    splitter->addWidget(right);
    auto *layout = new QVBoxLayout(this);
    // The stretch gives the spare height to the splitter, so the button row keeps its own.
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
}

void TqmsRecordDialog::copyToClipboard(const QString &text)
{
    hideBalloon();
    QApplication::clipboard()->setText(text);
}

void TqmsRecordDialog::pasteRecordLines(const QString &namePrefix, QLineEdit *name, QLineEdit *progress,
                                        QTextEdit *memo, const std::function<bool(const QString &)> &further)
{
    if (!m_editing && !m_inserting)
        return;
    for (const QString &line : ClipboardLines(QApplication::clipboard()->text())) {
        if (line.startsWith(namePrefix, Qt::CaseInsensitive)) {
            name->setText(PrefixValue(line, namePrefix));
        } else if (line.startsWith(kProgress, Qt::CaseInsensitive)) {
            // A progress that is not a whole number cannot be taken; the line is skipped.
            bool ok = false;
            const int v = PrefixValue(line, kProgress).trimmed().toInt(&ok);
            if (ok)
                progress->setText(QString::number(v));
        } else if (further && further(line)) {
            // `further` is asked before the description prefix is tried, and a line it accepts
            // goes nowhere else.
            continue;
        } else if (line.startsWith(kDescription, Qt::CaseInsensitive)) {
            // Replaces what the memo held; the later lines of a description of several lines carry
            // no prefix and are added below by the last branch.
            memo->setPlainText(PrefixValue(line, kDescription));
        } else {
            memo->setPlainText(AddLine(memo->toPlainText(), line));
        }
    }
}

bool TqmsRecordDialog::storeOrExplain(const QString &failure, const std::function<void()> &work)
{
    // Only SqlError is turned into a message; other exceptions pass on to the caller. The false
    // result lets the caller leave the edit open.
    try {
        work();
    } catch (const SqlError &e) {
        showStoreError(failure, e.text());
        return false;
    }
    return true;
}

void TqmsRecordDialog::endEdit(bool stored)
{
    // Cleared before closing, so code that runs during accept or reject no longer sees an edit in
    // progress.
    m_inserting = m_editing = false;
    if (stored)
        accept();
    else
        reject();
}

void TqmsRecordDialog::cancelClicked()
{
    hideBalloon();
    endEdit(false);
}

bool TqmsRecordDialog::previewKey(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // The application filter also sees the window object, which is no QWidget, and the widgets of
    // other windows.
    if (!widget || widget->window() != this)
        return false;   // a popup (calendar, list, What's-This) has its own keys
    auto *key = static_cast<QKeyEvent *>(event);
    if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
        m_keyPressed = 0;   // a press remembered lost its release elsewhere
    int which = 0;
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier)
        which = Qt::Key_Escape;
    else if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier)
        which = Qt::Key_F1;
    else if (key->key() == Qt::Key_W && key->modifiers() == Qt::ControlModifier)
        which = Qt::Key_W;
    else if (key->key() == Qt::Key_W && event->type() == QEvent::KeyRelease && m_keyPressed == Qt::Key_W)
        which = Qt::Key_W;   // Ctrl let go before W
    if (!which)
        return false;
    if (event->type() == QEvent::KeyPress) {
        if (!key->isAutoRepeat())
            m_keyPressed = which;
        // F1 goes on to the What's-This component: its popup, when one comes up, takes the release.
        return which != Qt::Key_F1;
    }
    // A release without its press in this dialog is no command. F1 and Ctrl+W then go on to the
    // control, while Esc is swallowed.
    if (key->isAutoRepeat() || m_keyPressed != which)
        return which == Qt::Key_Escape;   // the release of an Esc that closed a popup
    m_keyPressed = 0;
    // The form's own key handling, as if it previewed the key, with the combination as pressed.
    QKeyEvent release(QEvent::KeyRelease, key->key(),
                      which == Qt::Key_W ? Qt::ControlModifier : Qt::NoModifier, key->text());
    keyReleaseEvent(&release);
    return true;
}

bool TqmsRecordDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (previewKey(watched, event))
        return true;
    // Runs after the preview, so a key taken there is never typed.
    if (event->type() == QEvent::KeyPress && m_capitalised.contains(watched)) {
        auto *edit = static_cast<QLineEdit *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        const QString typed = key->text();
        // Ctrl and Alt combinations are shortcuts rather than text and keep their letter.
        if (!edit->isReadOnly() && typed.size() == 1 && typed.at(0).isPrint()
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Typing replaces a selection, so the text is judged without it: with "town" selected
            // in "old town" the cursor counts as 4, the blank before it is found, and "t" becomes
            // "T".
            const int cursor = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
            const QString before = edit->hasSelectedText()
                                       ? QString(edit->text()).remove(edit->selectionStart(),
                                                                      edit->selectedText().size())
                                       : edit->text();
            const QString changed = CapitaliseTyped(before, cursor, typed, m_capitalised.value(watched));
            if (changed != typed) {
                QKeyEvent upper(QEvent::KeyPress, key->key(), key->modifiers(), changed,
                                key->isAutoRepeat(), ushort(key->count()));
                // The new event passes this filter again, but its text is already upper case and
                // comes back unchanged, so it reaches the edit and does not loop.
                QCoreApplication::sendEvent(edit, &upper);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TqmsRecordDialog::keyPressEvent(QKeyEvent *event)
{
    // Esc acts on release. No button is a default, so Enter in an editor does nothing (on a
    // focused button the program-wide rule has pressed it before the dialog sees the key).
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TqmsRecordDialog::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        hideBalloon();
        recordDialogServices().ShowHelpTopic(m_helpTopic);
        return;
    }
    if (event->key() == Qt::Key_W && event->modifiers() == Qt::ControlModifier) {
        // Closes without calling cancelClicked, so an override of that method does not run for
        // Ctrl+W.
        hideBalloon();
        reject();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        cancelClicked();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void TqmsRecordDialog::showEvent(QShowEvent *event)
{
    // Also serves a dialog shown without execCentred.
    fixSize();
    for (QPushButton *b : findChildren<QPushButton *>()) {
        // Qt makes the push buttons of a dialog auto-default, which would let Enter in an editor
        // press one. This is done on showing, when the derived constructors have created their
        // buttons.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // Watches the keys of every control, since a focused editor keeps its own key release.
    qApp->installEventFilter(this);
    // A press from before the dialog appeared must not count for its release here.
    m_keyPressed = 0;
    QDialog::showEvent(event);
}

void TqmsRecordDialog::hideEvent(QHideEvent *event)
{
    // A hidden dialog must not go on filtering the application's events.
    qApp->removeEventFilter(this);
    QDialog::hideEvent(event);
}

void TqmsRecordDialog::done(int r)
{
    // accept, reject and the window's close button all end here, so the balloon goes whichever way
    // the dialog closes.
    hideBalloon();
    QDialog::done(r);
}
