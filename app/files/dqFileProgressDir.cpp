/*
 * Shows a modal dialog for a copy, move or delete and starts the worker that does it. Showing the
 * dialog first runs FormShow, which totals the list and checks the free space, and then a queued
 * StartProgress, which creates the worker or closes the dialog. The worker reports to one window
 * at a time: sending it to the background attaches it to a TdmqFileProgressBG, and a window lets
 * go of the worker only while it is still the attached one. The worker deletes itself when done,
 * so the windows hold it through QPointer.
 */
#include "app/files/dqFileProgressDir.h"

#include "app/files/dqFileOperationList.h"
#include "app/files/dqFileProgressThread.h"
#include "common/klaCoreMsgDX.h"
#include "platform/files/FileNameBytes.h"
#include "platform/desktop/FileTransfer.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString folderOf(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Adds to bytes and files without resetting them, so one pair of totals can run through the whole
// recursion and several folders.
void sumTree(const QString &folder, qint64 &bytes, qint64 &files)
{
    const QString f = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (const QString &name : FileNameBytes::entryNames(f)) {
        const FileTransfer::Entry entry = FileTransfer::entryOf(f + name);
        if (entry.isDirectory) {
            sumTree(f + name, bytes, files);
        } else {
            bytes += entry.size;
            ++files;
        }
    }
}

qint64 itemSize(const QString &path)
{
    if (!FileTransfer::isDirectory(path))
        return FileTransfer::entrySize(path);
    qint64 bytes = 0, files = 0;
    sumTree(path, bytes, files);
    return bytes;
}

QProgressBar *makeBar(QWidget *parent, const QString &name)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setAccessibleName(name == QLatin1String("pbFullProgress") ? QStringLiteral("All Files")
                                                                   : QStringLiteral("Current File"));
    return bar;
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(1);   // long paths are cut, not widening the window
    return label;
}

} // namespace

// Both totals start at zero here because sumTree only adds. A file listed by itself adds its size
// but not to the count: one listed file plus a folder holding three files gives a count of 3.
void CountOperationTotals(const QStringList &list, qint64 &totalBytes, qint64 &totalFileCount)
{
    totalBytes = 0;
    totalFileCount = 0;
    for (const FileOperationLine &line : ParseOperationList(list)) {
        if (FileTransfer::isDirectory(line.source))
            sumTree(line.source, totalBytes, totalFileCount);
        else
            totalBytes += FileTransfer::entrySize(line.source);
    }
}

// Sums the need per target file system, so several lines going to the same one are weighed
// together against its free space.
bool EnoughSpaceForOperation(const QStringList &list, const QString &operation)
{
    const bool move = operation == QLatin1String("Move");
    QHash<quint64, qint64> needed;
    QHash<quint64, QString> anyTarget;
    for (const FileOperationLine &line : ParseOperationList(list)) {
        // The folder is asked because the target itself may not exist yet.
        const quint64 targetFs = FileTransfer::fileSystemOf(folderOf(line.target));
        if (move && targetFs == FileTransfer::fileSystemOf(line.source))
            continue;
        needed[targetFs] += itemSize(line.source);
        anyTarget.insert(targetFs, folderOf(line.target));
    }
    for (auto it = needed.cbegin(); it != needed.cend(); ++it) {
        const qint64 free = FileTransfer::freeBytes(anyTarget.value(it.key()));
        // A negative figure lets the operation go ahead. Otherwise the need must be strictly
        // smaller: 100 bytes do not pass with 100 free.
        if (free >= 0 && !(it.value() < free))
            return false;
    }
    return true;
}

bool RunFileOperation(const QStringList &list, const QString &operation, int readOnlyMode)
{
    // The fields must be set before exec, because showing the dialog is what reads them and starts
    // the work. The result is true whatever became of the operation.
    TdmqFileProgressDir dialog;
    dialog.slFileList = list;
    dialog.sOper = operation;
    dialog.faAttr = readOnlyMode;
    dialog.pbFullProgress->setValue(0);
    dialog.pbFileProgress->setValue(0);
    dialog.exec();
    return true;
}

// ---------------------------------------------------------------------------------------------

TdmqFileProgressDir::TdmqFileProgressDir(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dmqFileProgressDir"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QFont f(QStringLiteral("Segoe UI"));
    f.setPixelSize(13);
    setFont(f);

    lblFromFile = makeLabel(this, QStringLiteral("lblFromFile"), QStringLiteral("From: "));
    lblToFile = makeLabel(this, QStringLiteral("lblToFile"), QStringLiteral("To: "));
    lblCopyPercent = makeLabel(this, QStringLiteral("lblCopyPercent"), QStringLiteral("Copy: 0% "));
    pbFullProgress = makeBar(this, QStringLiteral("pbFullProgress"));
    pbFileProgress = makeBar(this, QStringLiteral("pbFileProgress"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setToolTip(QStringLiteral("Cancel copy and close this dialog box"));
    btnBackgraund = new QPushButton(QStringLiteral("Background"), this);
    btnBackgraund->setObjectName(QStringLiteral("btnBackgraund"));
    // Enter and Esc both cancel, whichever button has the focus.
    btnCancel->setAutoDefault(false);
    btnBackgraund->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnBackgraund);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblFromFile);
    layout->addWidget(lblToFile);
    layout->addWidget(lblCopyPercent);
    layout->addWidget(pbFullProgress);
    layout->addWidget(pbFileProgress);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(btnCancel, &QPushButton::clicked, this, &TdmqFileProgressDir::btnCancelClick);
    connect(btnBackgraund, &QPushButton::clicked, this, &TdmqFileProgressDir::btnBackgraundClick);
    // A fixed border: the client size, or what the controls need where that is more.
    setFixedSize(QSize(449, 161).expandedTo(minimumSizeHint()));
}

TdmqFileProgressDir::~TdmqFileProgressDir()
{
    // RunFileOperation keeps the dialog on its stack, so the worker must drop these widgets before
    // they go.
    detach();
}

void TdmqFileProgressDir::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events can come more than once; the operation must start only the first time.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
    // Queued, so that the dialog is up and its event loop running before the worker starts or done
    // closes it.
    QMetaObject::invokeMethod(this, &TdmqFileProgressDir::StartProgress, Qt::QueuedConnection);
}

void TdmqFileProgressDir::FormShow()
{
    bStart = true;
    CountOperationTotals(slFileList, iTotalBytesFiles, iTotalFileCount);
    if (!slFileList.isEmpty())
        setWindowTitle(sOper + QStringLiteral(" files from ")
                       + FileNameBytes::readable(folderOf(ParseOperationLine(slFileList.constLast()).source)));
    // Delete writes nothing and is not checked. A shortage only clears bStart; StartProgress then
    // closes the dialog.
    if ((sOper == QLatin1String("Copy") || sOper == QLatin1String("Move"))
        && !EnoughSpaceForOperation(slFileList, sOper)) {
        bStart = false;
        TaskInfoBox(QStringLiteral("Not enought space on target drive."), QString(), QString());
    }
}

void TdmqFileProgressDir::StartProgress()
{
    if (!bStart) {
        done(QDialog::Rejected);
        return;
    }
    auto *worker = new TCopyFilesThread(sOper, slFileList, faAttr, iTotalBytesFiles, iTotalFileCount);
    // Below two counted files the overall bar is hidden; applyShown uses the same limit when it
    // sets the bar.
    if (iTotalFileCount < 2)
        pbFullProgress->hide();
    // Attached before start, so the first progress report already finds its widgets.
    worker->attach(this, pbFullProgress, pbFileProgress, lblCopyPercent, lblFromFile, lblToFile);
    m_worker = worker;
    worker->start();
}

void TdmqFileProgressDir::detach()
{
    // The worker may be showing another window by now (the background one).
    if (m_worker && m_worker->isAttachedTo(this))
        m_worker->attach(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void TdmqFileProgressDir::btnCancelClick()
{
    // Detaching first keeps later reports, and the closing at the end of the work, away from this
    // dialog. The worker is only asked to stop; the dialog does not wait for it.
    if (m_worker) {
        detach();
        m_worker->SetCancel();
    }
    QDialog::done(QDialog::Rejected);
}

void TdmqFileProgressDir::reject()
{
    // QDialog sends a close of the window through reject, so it cancels the worker as the button
    // does. The close from UpdateClose also arrives here, with the work already ended.
    btnCancelClick();
}

void TdmqFileProgressDir::btnBackgraundClick()
{
    if (!m_worker)
        return;
    auto *window = new TdmqFileProgressBG(m_worker);
    // show runs showEvent at once, which attaches the worker to the new window; when this dialog
    // is destroyed, detach finds it no longer attached and leaves the worker alone.
    window->show();
    QDialog::done(QDialog::Accepted);
}

void TdmqFileProgressDir::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A repeat is a key held down since an earlier window (the copy dialog's Enter): it
        // must not cancel what that key started.
        if (!event->isAutoRepeat())
            btnCancelClick();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// ---------------------------------------------------------------------------------------------

TdmqFileProgressBG::TdmqFileProgressBG(TCopyFilesThread *worker) : thrCopy(worker)
{
    setObjectName(QStringLiteral("dmqFileProgressBG"));
    // Nothing else owns the window, so closing it must also free it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("dmqFileProgressBG"));
    resize(452, 61);
    lblCopyPercent = makeLabel(this, QStringLiteral("lblCopyPercent"), QStringLiteral("Copy: 0% "));
    pbFullProgress = makeBar(this, QStringLiteral("pbFullProgress"));
    pbFullProgress->hide();
    pbFileProgress = makeBar(this, QStringLiteral("pbFileProgress"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblCopyPercent);
    layout->addWidget(pbFileProgress);
}

void TdmqFileProgressBG::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (thrCopy && !thrCopy->isAttachedTo(this)) {
        thrCopy->attach(this, pbFullProgress, pbFileProgress, lblCopyPercent, nullptr, nullptr);
        thrCopy->SetBackground();
    }
}

void TdmqFileProgressBG::closeEvent(QCloseEvent *event)
{
    // UpdateClose detaches before it closes the window, so being still attached means the close
    // did not come from the worker, and only then is the operation cancelled.
    if (thrCopy && thrCopy->isAttachedTo(this)) {
        thrCopy->attach(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        thrCopy->SetCancel();
    }
    QWidget::closeEvent(event);
}
