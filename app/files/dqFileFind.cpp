/*
 * Searches a folder tree by name mask, date, size and text, lists the hits in a sortable table,
 * and opens, copies, moves or deletes the selected one. btnSearchClick() packs the controls into a
 * request for a TFileSearchThread, whose signals add rows to the model and update the status
 * texts; searchFinished() then sorts the list, drops the worker and unlocks the form.
 * setSearching() keeps the controls in step with that cycle. Copy, move and delete go through
 * operation lists, and a move or delete of the open data file is refused. Recent entries and
 * options are read on construction and saved once on closing.
 */
#include "app/files/dqFileFind.h"

#include <algorithm>
#include "platform/widgets/ScreenFit.h"
#include "platform/widgets/SelectedRowCurrent.h"
#include "platform/widgets/AccessibleName.h"
#include "platform/widgets/WallClockDateEdit.h"

#include "common/ProductFolders.h"
#include "app/files/dqFileCopyDlg.h"
#include "app/files/dqFileFindWorker.h"
#include "app/files/dqFileOperationList.h"
#include "app/files/dqFileProgressDir.h"
#include "common/SettingsNotSaved.h"
#include "common/klaCoreMsgDX.h"
#include "common/klaHelpTopic.h"
#include "common/klaUtils.h"
#include "platform/files/FileNameBytes.h"
#include "platform/desktop/FileTransfer.h"
#include "platform/ini/IniFile.h"
#include "platform/widgets/ElidedToolTipDelegate.h"
#include "platform/widgets/ListKeys.h"
#include "platform/widgets/PaneCycle.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include <sys/stat.h>

// ---------------------------------------------------------------------------------------------
// Result list

int TFinderResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int TFinderResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 5;
}

// Cells are made from the entry on demand. Name and path pass through readable() for display here,
// while the file commands take the stored form from fullPath().
QVariant TFinderResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const FoundEntry &e = m_entries.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0:
            return FileNameBytes::readable(e.filenameText());
        case 1:
            return FileNameBytes::readable(e.path);
        case 2:
            return e.time.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
        case 3:
            return FormatFileSize(e.size);
        case 4:
            return e.readOnly ? QStringLiteral("R") : QString();
        }
    } else if (role == Qt::TextAlignmentRole && (index.column() == 3 || index.column() == 4)) {
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant TFinderResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        static const char *const headers[] = {"Filename", "Path", "Time", "Size", "R"};
        return section >= 0 && section < 5 ? QString::fromLatin1(headers[section]) : QString();
    }
    if (role == Qt::TextAlignmentRole && (section == 3 || section == 4))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

void TFinderResultsModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged();
    const bool ascending = order == Qt::AscendingOrder;
    // A stable sort leaves rows that compare equal in the order they had, so an earlier sort by
    // another column can still show within them.
    std::stable_sort(m_entries.begin(), m_entries.end(), [column, ascending](const FoundEntry &a, const FoundEntry &b) {
        return FoundEntryLess(a, b, column, ascending);
    });
    emit layoutChanged();
}

void TFinderResultsModel::clear()
{
    beginResetModel();
    m_entries.clear();
    endResetModel();
}

void TFinderResultsModel::append(const QList<FoundEntry> &entries)
{
    // Qt wants an inclusive row range, which an empty batch cannot give: with 10 rows it would run
    // from 10 to 9. Four new entries run from 10 to 13.
    if (entries.isEmpty())
        return;
    beginInsertRows({}, int(m_entries.size()), int(m_entries.size() + entries.size() - 1));
    m_entries.append(entries);
    endInsertRows();
}

void TFinderResultsModel::removeEntry(int row)
{
    beginRemoveRows({}, row, row);
    m_entries.removeAt(row);
    endRemoveRows();
}

// ---------------------------------------------------------------------------------------------

namespace {

// The three list sections are erased and rewritten whole by writeList(), so a key put there by
// other code would be lost. The options section is written key by key.
const QString sectionMasks = QStringLiteral("MRUSearch");
const QString sectionTexts = QStringLiteral("MRUText");
const QString sectionPaths = QStringLiteral("MRUP");
const QString sectionOptions = QStringLiteral("MRUT");
const QString noSelection = QStringLiteral("No File was Selected. Please do a Search First.");

QStringList readList(const IniFile &ini, const QString &section)
{
    QStringList items;
    for (const QString &key : ini.readSection(section))
        items.append(ini.readString(section, key));
    return items;
}

// The section is emptied first so that a list that has become shorter leaves no old numbers
// behind.
void writeList(IniFile &ini, const QString &section, const QComboBox *box)
{
    ini.eraseSection(section);
    for (int i = 0; i < box->count(); ++i)
        ini.writeString(section, QString::number(i), box->itemText(i));
}

// A text equal (ignoring case) to a listed entry moves that entry to the top; any other text is
// inserted at the top. The box keeps showing the typed text.
void pushRecent(QComboBox *box, const QString &text)
{
    // Removing and inserting items can change the text of an editable box, so the shown text is
    // kept here and put back at the end.
    const QString shown = box->currentText();
    const int at = box->findText(text, Qt::MatchFixedString);
    if (at >= 0) {
        // The stored spelling is kept: typing "*.QMZ" when "*.qmz" is listed moves "*.qmz" up. It
        // is copied before removeItem() drops it.
        const QString entry = box->itemText(at);
        box->removeItem(at);
        box->insertItem(0, entry);
    } else {
        box->insertItem(0, text);
    }
    box->setCurrentIndex(-1);
    box->setEditText(shown);
}

QComboBox *makeEditableList(QWidget *parent, const QString &name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return box;
}

QCheckBox *makeCheck(QWidget *parent, const QString &name, const QString &text)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &text, const QString &tip)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    // QDialog would make an auto-default button the default one, and Enter in a field would then
    // press it.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Runs the finder modally and returns when it closes. sSearchPath must be set before ShowA(),
// which puts it in the path box over the path that the constructor restored from the settings.
void ShowFileFinder(const QString &StartPath, const OpenDataFileFn &openDataFile,
                    const CurrentDataFileFn &currentDataFile)
{
    TdmqFileFind dialog(openDataFile);
    dialog.setCurrentDataFile(currentDataFile);
    dialog.sSearchPath = StartPath;
    dialog.ShowA();
    dialog.exec();
}

// The order matters: readSettings() fills widgets made by buildForm(), and applyOptionRules() has
// to follow it. toggled fires on a change only, so an option restored as off sends nothing, and
// the boxes that depend on it would stay enabled.
TdmqFileFind::TdmqFileFind(const OpenDataFileFn &openDataFile, QWidget *parent)
    : QDialog(parent), m_openDataFile(openDataFile), m_model(new TFinderResultsModel(this))
{
    setObjectName(QStringLiteral("dmqFileFind"));
    setWindowTitle(QStringLiteral("File Search"));
    // Its own taskbar button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    setFont(f);
    buildForm();
    readSettings();
    // A small or scaled screen gets a smaller window, title bar and buttons in view.
    const QRect area = AvailableAreaFor(this, parentWidget());
    // With 600 by 480 free and a frame of 2 by 30, the window gets 598 by 450. When no screen area
    // is known, the design size is used as it is.
    resize(area.isValid() ? QSize(623, 497).boundedTo(area.size() - FrameExtra(this)) : QSize(623, 497));
    applyOptionRules();
    pcSearch->setCurrentWidget(tsGeneral);
}

// The worker is deleted here, not left to its QObject parent, because children go after the
// members of this class are already destroyed. Deleting a null pointer does nothing.
TdmqFileFind::~TdmqFileFind()
{
    if (m_worker)
        m_worker->stop();
    delete m_worker;
}

// Creates the widgets and connects the option handlers near the end, so the initial states set on
// the way run none of the option rules. It has to run once, before other methods touch a widget.
void TdmqFileFind::buildForm()
{
    pcSearch = new QTabWidget(this);
    pcSearch->setObjectName(QStringLiteral("pcSearch"));
    SetSpokenName(pcSearch, QStringLiteral("Search Pages"));
    tsGeneral = new QWidget;
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    tsAdvanced = new QWidget;
    tsAdvanced->setObjectName(QStringLiteral("tsAdvanced"));
    pcSearch->addTab(tsGeneral, QStringLiteral("General"));
    pcSearch->addTab(tsAdvanced, QStringLiteral("Advanced"));

    // General page
    edtSearchFor = makeEditableList(tsGeneral, QStringLiteral("edtSearchFor"));
    // Keys can arrive at the box or at its inner line edit, so eventFilter() watches both.
    edtSearchFor->installEventFilter(this);
    edtSearchFor->lineEdit()->installEventFilter(this);
    edtPath = makeEditableList(tsGeneral, QStringLiteral("edtPath"));
    edtPath->setToolTip(QStringLiteral("Enter Path to Search"));
    chkSubfolders = makeCheck(tsGeneral, QStringLiteral("chkSubfolders"), QStringLiteral("Include Su&bfolders"));
    chkSubfolders->setChecked(true);
    gbDirDeep = makeCheck(tsGeneral, QStringLiteral("gbDirDeep"), QStringLiteral("&Directories deep:"));
    edtDirDeep = new QSpinBox(tsGeneral);
    edtDirDeep->setObjectName(QStringLiteral("edtDirDeep"));
    edtDirDeep->setRange(0, 9999);
    edtDirDeep->setValue(1);
    edtDirDeep->setEnabled(false);
    auto *searchForLabel = new QLabel(QStringLiteral("Search &for:"), tsGeneral);
    LabelFor(searchForLabel, edtSearchFor);
    auto *pathLabel = new QLabel(QStringLiteral("Search &in:"), tsGeneral);
    LabelFor(pathLabel, edtPath);
    auto *general = new QGridLayout(tsGeneral);
    general->addWidget(searchForLabel, 0, 0);
    general->addWidget(edtSearchFor, 0, 1, 1, 3);
    general->addWidget(pathLabel, 1, 0);
    general->addWidget(edtPath, 1, 1, 1, 3);
    general->addWidget(chkSubfolders, 2, 1);
    general->addWidget(gbDirDeep, 2, 2, Qt::AlignRight);
    general->addWidget(edtDirDeep, 2, 3);
    general->setColumnStretch(1, 1);
    general->setRowStretch(3, 1);

    // Advanced page
    auto *textGroup = new QGroupBox(QStringLiteral("Find Text"), tsAdvanced);
    chkSearchText = makeCheck(textGroup, QStringLiteral("chkSearchText"), QStringLiteral("Find &text"));
    edtSearchText = makeEditableList(textGroup, QStringLiteral("edtSearchText"));
    chkWholeWords = makeCheck(textGroup, QStringLiteral("chkWholeWords"), QStringLiteral("&Whole word only"));
    chkCaseSensitive = makeCheck(textGroup, QStringLiteral("chkCaseSensitive"), QStringLiteral("Cas&e sensitive"));
    chkUnicode = makeCheck(textGroup, QStringLiteral("chkUnicode"), QStringLiteral("Uni&code"));
    chkOEM = makeCheck(textGroup, QStringLiteral("chkOEM"), QStringLiteral("OE&M"));
    auto *textLayout = new QGridLayout(textGroup);
    textLayout->addWidget(chkSearchText, 0, 0);
    textLayout->addWidget(edtSearchText, 0, 1, 1, 3);
    textLayout->addWidget(chkWholeWords, 1, 0);
    textLayout->addWidget(chkCaseSensitive, 1, 1);
    textLayout->addWidget(chkUnicode, 1, 2);
    textLayout->addWidget(chkOEM, 1, 3);
    textLayout->setColumnStretch(1, 1);

    chkDateBetween = makeCheck(tsAdvanced, QStringLiteral("chkDateBetween"), QStringLiteral("Date Between:"));
    dtDateBetweenStart = new QDateTimeEdit(QDate(2012, 11, 14), tsAdvanced);
    dtDateBetweenStart->setObjectName(QStringLiteral("dtDateBetweenStart"));
    dtDateBetweenEnd = new QDateTimeEdit(QDate(2012, 11, 14), tsAdvanced);
    dtDateBetweenEnd->setObjectName(QStringLiteral("dtDateBetweenEnd"));
    for (QDateTimeEdit *edit : {dtDateBetweenStart, dtDateBetweenEnd}) {
        edit->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
        edit->setCalendarPopup(true);
        UseWallClock(edit);   // a day whose midnight the clocks skip is a day like any other
    }
    chkDateOlder = makeCheck(tsAdvanced, QStringLiteral("chkDateOlder"), QStringLiteral("Not older than:"));
    edtDateOlderDate = new QSpinBox(tsAdvanced);
    edtDateOlderDate->setObjectName(QStringLiteral("edtDateOlderDate"));
    edtDateOlderDate->setRange(0, 99999);
    edtDateOlderDate->setValue(1);
    cmbDateOlderPeriod = new QComboBox(tsAdvanced);
    cmbDateOlderPeriod->setObjectName(QStringLiteral("cmbDateOlderPeriod"));
    cmbDateOlderPeriod->addItems(DateOlderPeriods());
    cmbDateOlderPeriod->setCurrentIndex(-1);
    chkFileSize = makeCheck(tsAdvanced, QStringLiteral("chkFileSize"), QStringLiteral("File size:"));
    cmbFileSizeSign = new QComboBox(tsAdvanced);
    cmbFileSizeSign->setObjectName(QStringLiteral("cmbFileSizeSign"));
    cmbFileSizeSign->addItems(FileSizeSigns());
    cmbFileSizeSign->setCurrentIndex(1);
    edtSize = new QSpinBox(tsAdvanced);
    edtSize->setObjectName(QStringLiteral("edtSize"));
    edtSize->setRange(0, 999999999);
    cmbSize = new QComboBox(tsAdvanced);
    cmbSize->setObjectName(QStringLiteral("cmbSize"));
    cmbSize->addItems(FileSizeUnits());
    cmbSize->setCurrentIndex(1);
    // Boxes that a check box switches on are read by its caption.
    SetSpokenName(edtDirDeep, gbDirDeep->text());
    SetSpokenName(edtSearchText, chkSearchText->text());
    SetSpokenName(dtDateBetweenStart, QStringLiteral("Date Between Start"));
    SetSpokenName(dtDateBetweenEnd, QStringLiteral("Date Between End"));
    SetSpokenName(edtDateOlderDate, chkDateOlder->text());
    SetSpokenName(cmbDateOlderPeriod, QStringLiteral("Not older than Period"));
    SetSpokenName(cmbFileSizeSign, QStringLiteral("File size Comparison"));
    SetSpokenName(edtSize, chkFileSize->text());
    SetSpokenName(cmbSize, QStringLiteral("File size Unit"));
    auto *advanced = new QGridLayout(tsAdvanced);
    advanced->addWidget(textGroup, 0, 0, 1, 5);
    advanced->addWidget(chkDateBetween, 1, 0);
    advanced->addWidget(dtDateBetweenStart, 1, 1);
    advanced->addWidget(new QLabel(QStringLiteral("and"), tsAdvanced), 1, 2, Qt::AlignCenter);
    advanced->addWidget(dtDateBetweenEnd, 1, 3);
    advanced->addWidget(chkDateOlder, 2, 0);
    advanced->addWidget(edtDateOlderDate, 2, 1);
    advanced->addWidget(cmbDateOlderPeriod, 2, 3);
    advanced->addWidget(chkFileSize, 3, 0);
    advanced->addWidget(cmbFileSizeSign, 3, 1);
    advanced->addWidget(edtSize, 3, 3);
    advanced->addWidget(cmbSize, 3, 4);
    advanced->setColumnStretch(4, 1);

    // Buttons
    btnSearch = makeButton(this, QStringLiteral("btnSearch"), QStringLiteral("&Search"), QStringLiteral("Start a disk search"));
    btnStop = makeButton(this, QStringLiteral("btnStop"), QStringLiteral("Stop"), QStringLiteral("Stop an existing disk search"));
    btnStop->setEnabled(false);
    btnPause = makeButton(this, QStringLiteral("btnPause"), QStringLiteral("Pause"), QStringLiteral("Pause active disk search"));
    btnPause->setEnabled(false);
    btnOpen = makeButton(this, QStringLiteral("btnOpen"), QStringLiteral("&Open..."), QStringLiteral("Click to open a selected document"));
    btnCancel = makeButton(this, QStringLiteral("btnCancel"), QStringLiteral("Close"), QStringLiteral("Click to close this dialog box"));
    btnHelp = makeButton(this, QStringLiteral("btnHelp"), QStringLiteral("&Help"), QStringLiteral("Click to show Help"));
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {btnSearch, btnStop, btnPause, btnOpen})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);

    // Result list
    grMain = new QTableView(this);
    grMain->setObjectName(QStringLiteral("grMain"));
    // The model goes in first: the column widths below need its columns, and the selection model
    // that selectedRow() asks comes with it.
    grMain->setModel(m_model);
    grMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    grMain->setSelectionMode(QAbstractItemView::SingleSelection);
    MakeSelectedRowCurrent(grMain);
    grMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grMain->setShowGrid(false);
    // A long path or name cut short in its column shows whole as the cell's tooltip.
    grMain->setItemDelegate(new ElidedToolTipDelegate(grMain));
    grMain->verticalHeader()->hide();
    grMain->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    grMain->horizontalHeader()->setSectionsMovable(false);
    grMain->horizontalHeader()->setStretchLastSection(true);
    // From here a click on a heading calls the model's sort(). The column and direction set next
    // are also what searchFinished() reads back if the user doesn't change them.
    grMain->setSortingEnabled(true);
    grMain->sortByColumn(0, Qt::AscendingOrder);
    // The time column fits its date and time in the dialog's font.
    const int timeWidth = QFontMetrics(font()).horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) + 14;
    const int widths[] = {147, 185, timeWidth, 90, 30};
    for (int i = 0; i < 5; ++i)
        grMain->setColumnWidth(i, std::max(widths[i], grMain->horizontalHeader()->sectionSizeHint(i)));
    grMain->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *listLabel = new QLabel(QStringLiteral("&File List:"), this);
    LabelFor(listLabel, grMain);
    SetUpListKeys(grMain, QStringLiteral("File List"));

    pmMenu = new QMenu(this);
    pmMenu->setObjectName(QStringLiteral("pmMenu"));
    pmMenu->addAction(QStringLiteral("Open..."), this, &TdmqFileFind::btnOpenClick);
    pmMenu->addSeparator();
    pmMenu->addAction(QStringLiteral("Copy File to ..."), this, [this] { CopyOrMove(false); });
    pmMenu->addAction(QStringLiteral("Move File to..."), this, [this] { CopyOrMove(true); });
    pmMenu->addAction(QStringLiteral("Copy Filename to Clipboard"), this, &TdmqFileFind::CopyFilenameClick);
    pmMenu->addSeparator();
    pmMenu->addAction(QStringLiteral("Delete File"), this, &TdmqFileFind::DeleteFileClick);

    lblFolder = new QLabel(this);
    lblFolder->setObjectName(QStringLiteral("lblFolder"));
    lblFolder->setTextFormat(Qt::PlainText);
    lblFolder->setMinimumWidth(1);
    lblFolder->setFrameShape(QFrame::StyledPanel);
    // Over the grid, but not its child: the grid is disabled during a search, the panel is not.
    pnlProgress = new QLabel(QStringLiteral("Wait ..."), this);
    pnlProgress->setObjectName(QStringLiteral("pnlProgress"));
    pnlProgress->setTextFormat(Qt::PlainText);
    pnlProgress->setAlignment(Qt::AlignCenter);
    pnlProgress->setFrameShape(QFrame::Panel);
    pnlProgress->setFrameShadow(QFrame::Raised);
    pnlProgress->setAutoFillBackground(true);
    pnlProgress->resize(220, 60);
    pnlProgress->hide();

    auto *top = new QHBoxLayout;
    top->addWidget(pcSearch, 1);
    top->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(listLabel);
    layout->addWidget(grMain, 1);
    layout->addWidget(lblFolder);
    new PaneCycle(this, {pcSearch, grMain});

    connect(btnSearch, &QPushButton::clicked, this, &TdmqFileFind::btnSearchClick);
    connect(btnStop, &QPushButton::clicked, this, &TdmqFileFind::btnStopClick);
    connect(btnPause, &QPushButton::clicked, this, &TdmqFileFind::btnPauseClick);
    connect(btnOpen, &QPushButton::clicked, this, &TdmqFileFind::btnOpenClick);
    connect(btnCancel, &QPushButton::clicked, this, &TdmqFileFind::btnCancelClick);
    connect(btnHelp, &QPushButton::clicked, this, &TdmqFileFind::btnHelpClick);
    // The position comes in viewport coordinates, not those of the table with its header. The
    // menu's commands act on the selected row.
    connect(grMain, &QTableView::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmMenu->popup(grMain->viewport()->mapToGlobal(pos)); });
    connect(grMain, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            btnOpenClick();
    });
    connect(grMain, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid()) {
            const FoundEntry &e = m_model->entry(index.row());
            lblFolder->setText(FileNameBytes::readable(e.path + e.filenameText()));
        }
    });

    // Option rules; they also run when the program sets a state.
    for (QCheckBox *box : {chkSearchText, chkDateBetween, chkDateOlder, chkFileSize, gbDirDeep, chkSubfolders})
        connect(box, &QCheckBox::toggled, this, &TdmqFileFind::applyOptionRules);
    // In each pair, ticking one box clears the other; the toggled(false) this sends is ignored, so
    // the handlers end there. Both boxes may be off.
    connect(chkUnicode, &QCheckBox::toggled, this, [this](bool on) { if (on) chkOEM->setChecked(false); });
    connect(chkOEM, &QCheckBox::toggled, this, [this](bool on) { if (on) chkUnicode->setChecked(false); });
    connect(chkDateBetween, &QCheckBox::toggled, this, [this](bool on) { if (on) chkDateOlder->setChecked(false); });
    connect(chkDateOlder, &QCheckBox::toggled, this, [this](bool on) { if (on) chkDateBetween->setChecked(false); });
    // A depth limit is dropped when subfolders are not searched. The reverse isn't tied: ticking
    // the depth box leaves chkSubfolders as it is.
    connect(chkSubfolders, &QCheckBox::toggled, this, [this](bool on) { if (!on) gbDirDeep->setChecked(false); });
    // Slots run in the order of connection, so applyOptionRules() has enabled edtDirDeep by now; a
    // disabled box could not take the focus.
    connect(gbDirDeep, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            edtDirDeep->setFocus();
    });
}

// Derives what is enabled from the current state of the check boxes and remembers nothing itself,
// so it can be called again whenever one of them changes.
void TdmqFileFind::applyOptionRules()
{
    const bool text = chkSearchText->isChecked();
    edtSearchText->setEnabled(text);
    for (QCheckBox *box : {chkWholeWords, chkCaseSensitive, chkUnicode, chkOEM})
        box->setEnabled(text);
    dtDateBetweenStart->setEnabled(chkDateBetween->isChecked());
    dtDateBetweenEnd->setEnabled(chkDateBetween->isChecked());
    edtDateOlderDate->setEnabled(chkDateOlder->isChecked());
    cmbDateOlderPeriod->setEnabled(chkDateOlder->isChecked());
    cmbFileSizeSign->setEnabled(chkFileSize->isChecked());
    edtSize->setEnabled(chkFileSize->isChecked());
    cmbSize->setEnabled(chkFileSize->isChecked());
    // A search has locked the depth box, and a toggle meanwhile must not unlock it.
    if (!isSearching())
        edtDirDeep->setEnabled(gbDirDeep->isChecked());
}

// Restores the recent lists and options. The mask and path shown are provisional: ShowA() replaces
// the path, and the first showEvent() replaces the mask.
void TdmqFileFind::readSettings()
{
    const IniFile ini(SettingsIniPath());
    const QStringList masks = readList(ini, sectionMasks);
    edtSearchFor->addItems(masks);
    edtSearchFor->setEditText(masks.value(0));
    edtSearchText->addItems(readList(ini, sectionTexts));
    edtSearchText->setCurrentIndex(-1);
    const QStringList paths = readList(ini, sectionPaths);
    edtPath->addItems(paths);
    edtPath->setEditText(paths.isEmpty() ? QStringLiteral("/") : paths.first());
    // Applied in this order: with both stored, the later one of each pair wins.
    const auto state = [&ini](const char *key) { return ini.readBool(sectionOptions, QString::fromLatin1(key)); };
    chkSearchText->setChecked(state("chkSearchText"));
    chkWholeWords->setChecked(state("chkWholeWords"));
    // The key is spelled this way in writeSettings() too; changing it in one place would lose the
    // stored choice.
    chkCaseSensitive->setChecked(state("chkCaseSensetive"));
    chkUnicode->setChecked(state("chkUnicode"));
    chkOEM->setChecked(state("chkOEM"));
    chkDateBetween->setChecked(state("chkDateBetween"));
    chkDateOlder->setChecked(state("chkDateOlder"));
    chkFileSize->setChecked(state("chkFileSize"));
}

// The subfolder and depth settings, the dates and the numbers are not stored and start anew from
// the values in buildForm(). A failed save is reported, and closing goes on.
void TdmqFileFind::writeSettings()
{
    IniFile ini(SettingsIniPath());
    writeList(ini, sectionMasks, edtSearchFor);
    writeList(ini, sectionTexts, edtSearchText);
    writeList(ini, sectionPaths, edtPath);
    const auto put = [&ini](const char *key, bool value) {
        ini.writeBool(sectionOptions, QString::fromLatin1(key), value);
    };
    put("chkSearchText", chkSearchText->isChecked());
    put("chkWholeWords", chkWholeWords->isChecked());
    put("chkCaseSensetive", chkCaseSensitive->isChecked());
    put("chkUnicode", chkUnicode->isChecked());
    put("chkOEM", chkOEM->isChecked());
    put("chkDateBetween", chkDateBetween->isChecked());
    put("chkDateOlder", chkDateOlder->isChecked());
    put("chkFileSize", chkFileSize->isChecked());
    // These options have no box in this dialog and get fixed values: chkArchive true, the others
    // false. qstrcmp() compares the letters, where == would compare addresses.
    for (const char *key : {"chkAtributes", "chkArchive", "chkReadOnly", "chkHidden", "chkSystem",
                            "chkDirectory", "chkDuplicates", "chkDupName", "chkDupSize", "chkDupContent"})
        put(key, qstrcmp(key, "chkArchive") == 0);
    if (!ini.save())
        ReportSettingsNotSaved(ini.path(), ini.errorString());
}

void TdmqFileFind::ShowA()
{
    // The root stands for the drive of the temporary folder.
    edtPath->setEditText(sSearchPath.isEmpty() ? QStringLiteral("/") : sSearchPath);
}

void TdmqFileFind::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event again when a minimized window comes back, so the focus and the mask
    // are set on the first one alone; later the user's own mask must stay.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    edtSearchFor->setFocus();
    edtSearchFor->setEditText(QStringLiteral("*.qmz"));
}

// ---------------------------------------------------------------------------------------------
// Search

void TdmqFileFind::btnSearchClick()
{
    if (isSearching())
        return;
    // A typed mask is trimmed before it enters the history; the fallback "*.*" for a blank one
    // isn't recorded there.
    const QString mask = edtSearchFor->currentText().trimmed();
    if (!mask.isEmpty())
        pushRecent(edtSearchFor, mask);
    else
        edtSearchFor->setEditText(QStringLiteral("*.*"));
    const QString path = edtPath->currentText().trimmed();
    if (path.isEmpty()) {
        edtPath->setFocus();
        TaskInfoBox(QString(), QStringLiteral("Path Cannot be Blank. Please Enter a Path"), QString());
        return;
    }
    pushRecent(edtPath, path);
    if (chkDateBetween->isChecked() && dtDateBetweenEnd->dateTime() < dtDateBetweenStart->dateTime()) {
        TaskInfoBox(QString(), QStringLiteral("Begin date can't be more then end date"), QString());
        return;
    }
    // Not trimmed, since blanks can be part of the text to find. It enters the history even when
    // the text option is off.
    if (!edtSearchText->currentText().isEmpty())
        pushRecent(edtSearchText, edtSearchText->currentText());

    // The widgets are read here, on the GUI thread, because Qt doesn't allow another thread to use
    // them; the worker gets a plain description of the search.
    FileSearchRequest request;
    request.startFolder = path;
    request.masks = SplitSearchMasks(edtSearchFor->currentText());
    request.scanSubFolders = chkSubfolders->isChecked();
    // The spin box starts at 0, so -1 can't be typed and marks the absence of a limit.
    request.depthLimit = gbDirDeep->isChecked() ? edtDirDeep->value() : -1;
    SearchCriteria &c = request.criteria;
    c.dateBetween = chkDateBetween->isChecked();
    c.dateStart = dtDateBetweenStart->date();
    c.dateEnd = dtDateBetweenEnd->date();
    c.dateOlder = chkDateOlder->isChecked();
    c.olderCount = edtDateOlderDate->value();
    // The combo boxes go over as list positions, so the order of DateOlderPeriods(),
    // FileSizeUnits() and FileSizeSigns() carries meaning. With no period chosen the value is -1.
    c.olderPeriod = cmbDateOlderPeriod->currentIndex();
    c.fileSize = chkFileSize->isChecked();
    c.sizeValue = edtSize->value();
    c.sizeUnit = cmbSize->currentIndex();
    c.sizeSign = cmbFileSizeSign->currentIndex();
    c.findText = chkSearchText->isChecked();
    c.text = edtSearchText->currentText();
    c.wholeWords = chkWholeWords->isChecked();
    c.caseSensitive = chkCaseSensitive->isChecked();
    c.unicode = chkUnicode->isChecked();
    c.oem = chkOEM->isChecked();

    // The connections are made before start() so that no signal is missed. The dialog is the
    // receiver, so what the search thread emits is queued to the GUI thread, where the model and
    // labels may be changed.
    auto *worker = new TFileSearchThread(request, this);
    m_worker = worker;
    connect(worker, &TFileSearchThread::found, this, [this](const QList<FoundEntry> &entries) {
        m_model->append(entries);
    });
    connect(worker, &TFileSearchThread::folderEntered, this, [this](const QString &folder, int dirs, int files) {
        pnlProgress->setText(QStringLiteral("Directories Found: %1\n Files found: %2").arg(dirs).arg(files));
        if (!folder.isEmpty())
            lblFolder->setText(FileNameBytes::readable(folder));
    });
    connect(worker, &TFileSearchThread::stoppedByUser, this,
            [this] { lblFolder->setText(QStringLiteral("Stopped by user")); });
    connect(worker, &QThread::finished, this, &TdmqFileFind::searchFinished);

    // Old hits go and the form is locked before the thread starts, so no new row can meet the old
    // list.
    m_model->clear();
    setSearching(true);
    lblFolder->setText(path);
    worker->start();
}

// The one switch between idle and searching. It also resets the pause state, so a search doesn't
// begin with a Resume caption left from the last one.
void TdmqFileFind::setSearching(bool searching)
{
    StopSearch = !searching;
    bPause = false;
    btnPause->setText(QStringLiteral("Pause"));
    for (QWidget *w : std::initializer_list<QWidget *>{pcSearch, btnCancel, btnOpen, chkSubfolders, btnSearch,
                                                         gbDirDeep, edtDirDeep})
        w->setEnabled(!searching);
    btnPause->setEnabled(searching);
    btnStop->setEnabled(searching);
    // With the grid off, no file command can be started from it while rows are still coming in.
    grMain->setEnabled(!searching);
    if (searching) {
        pnlProgress->setText(QStringLiteral("Wait ..."));
        placeProgress();
        pnlProgress->show();
        pnlProgress->raise();
    } else {
        pnlProgress->hide();
    }
}

// Runs when the thread ends, whether the search ran through or was stopped. The found batches were
// queued earlier to the same receiver and so have been handled by now, which makes the count
// complete; folders in the list are left out of it.
void TdmqFileFind::searchFinished()
{
    int files = 0;
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (!m_model->entry(row).isDirectory)
            ++files;
    lblFolder->setText(QStringLiteral("Search Finished. %1 files found").arg(files));
    // Rows were added as they were found; this brings them into the order the header shows.
    m_model->sort(grMain->horizontalHeader()->sortIndicatorSection(), grMain->horizontalHeader()->sortIndicatorOrder());
    // deleteLater() is used because this slot is called by a signal of the worker itself. Clearing
    // m_worker afterwards keeps the destructor and the buttons off the old object.
    if (m_worker)
        m_worker->deleteLater();
    m_worker = nullptr;
    setSearching(false);
}

// Asks the search to end and returns without waiting; searchFinished() does the rest when the
// thread is done. Without a worker it just resets the flags and buttons, so btnCancelClick() can
// call it without asking first.
void TdmqFileFind::btnStopClick()
{
    bPause = false;
    btnPause->setText(QStringLiteral("Pause"));
    StopSearch = true;
    if (m_worker) {
        // The pause is lifted first, so that the stop request doesn't meet a waiting worker.
        m_worker->setPaused(false);
        m_worker->stop();
    }
    btnCancel->setEnabled(true);
}

void TdmqFileFind::btnPauseClick()
{
    if (!m_worker)
        return;
    bPause = !bPause;
    m_worker->setPaused(bPause);
    btnPause->setText(bPause ? QStringLiteral("Resume") : QStringLiteral("Pause"));
}

void TdmqFileFind::placeProgress()
{
    const QRect grid = grMain->geometry();
    // Both widgets are children of the dialog, so their coordinates match. A grid at x 10 and 600
    // wide puts the 220 wide panel at 10 + 190 = 200.
    pnlProgress->move(grid.x() + (grid.width() - pnlProgress->width()) / 2,
                      grid.y() + (grid.height() - pnlProgress->height()) / 2);
}

void TdmqFileFind::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeProgress();
}

// ---------------------------------------------------------------------------------------------
// Commands on the list

int TdmqFileFind::selectedRow() const
{
    const QModelIndexList rows = grMain->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Speaks up for an empty list only. Rows without a selection are handled by the callers, which
// return silently when selectedRow() gives -1.
bool TdmqFileFind::refuseWhenEmpty()
{
    if (m_model->rowCount() > 0)
        return false;
    TaskInfoBox(QString(), noSelection, QString());
    return true;
}

// Uses the stored name, not the display form, since this path goes to the file functions. No
// separator is added, so the entry's path has to end in one.
QString TdmqFileFind::fullPath(int row) const
{
    const FoundEntry &e = m_model->entry(row);
    return e.path + e.name;
}

void TdmqFileFind::btnOpenClick()
{
    if (isSearching() || refuseWhenEmpty())
        return;
    const int row = selectedRow();
    if (row < 0)
        return;
    // sPath takes the selected path whatever its type, but the callback is called for .qmz names
    // alone, in any letter case; for other files nothing more happens.
    sPath = fullPath(row);
    if (sPath.endsWith(QLatin1String(".qmz"), Qt::CaseInsensitive) && m_openDataFile)
        m_openDataFile(sPath);
}

namespace {

// An inode number is unique within one device, so both have to match.
bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether entry is the file, or a folder holding it, by what they are (device and inode), so
// that every path reaching them counts: a second name, a bind mount, a link.
bool isOrHolds(const QString &entry, const QString &file)
{
    // stat() follows links, so a link counts as what it points to. If either path can't be read,
    // there is nothing to compare and the answer is no.
    struct stat e, f;
    if (::stat(FileNameBytes::encode(entry).constData(), &e) != 0
        || ::stat(FileNameBytes::encode(file).constData(), &f) != 0)
        return false;
    if (sameFile(e, f))
        return true;
    if (!S_ISDIR(e.st_mode))
        return false;
    // Climbs from the file's canonical path to the root: "/a/b/c.qmz" tests "/a/b", "/a" and "/".
    // The lower bound of 1 keeps the root's slash, and a path of one character ends the loop.
    for (QString folder = FileTransfer::canonicalPathOf(file); folder.size() > 1;) {
        folder = folder.left(std::max<qsizetype>(folder.lastIndexOf(QLatin1Char('/')), 1));
        struct stat d;
        if (::stat(FileNameBytes::encode(folder).constData(), &d) == 0 && sameFile(d, e))
            return true;
    }
    return false;
}

} // namespace

// The open data file, or a folder holding it, is not moved or deleted under the main window: its
// next write would fail. True (after saying so) when path is such an entry.
bool TdmqFileFind::refuseOpenDataFile(const QString &path, const QString &action)
{
    // The callback may be unset. That and an empty name both mean that no data file is open, so
    // nothing is refused.
    const QString open = m_currentDataFile ? m_currentDataFile() : QString();
    if (open.isEmpty())
        return false;
    const QString entry = FileTransfer::canonicalPathOf(path);
    const QString file = FileTransfer::canonicalPathOf(open);
    // The text comparisons come first and settle the plain cases; isOrHolds() with its stat()
    // calls is asked last. The separator added to entry makes "/data" match "/data/a.qmz" while
    // "/dat" doesn't.
    if (entry != file && !file.startsWith(AddTrailingBackslash(entry)) && !isOrHolds(path, open))
        return false;
    TaskInfoBox(QString(),
                QStringLiteral("The data file \"") + EscapeMessageText(FileNameBytes::readable(open))
                    + QStringLiteral("\" is open. Close it before you ") + action + QStringLiteral(" it."),
                QString());
    return true;
}

// Copy and move share one path: a list of one line, its target still empty, which
// ChooseCopyTarget() fills in before RunFileOperation() gets it. The FO_MOVE tag also makes that
// dialog change its title. Copying the open data file is allowed; moving it isn't.
void TdmqFileFind::CopyOrMove(bool move)
{
    if (refuseWhenEmpty())
        return;
    const int row = selectedRow();
    if (row < 0)
        return;
    if (move && refuseOpenDataFile(fullPath(row), QStringLiteral("move")))
        return;
    QStringList list{WriteOperationLine({fullPath(row), QString(), move ? QStringLiteral("FO_MOVE")
                                                                          : QStringLiteral("FO_COPY")})};
    int mode = 99;
    if (ChooseCopyTarget(list, mode))
        RunFileOperation(list, move ? QStringLiteral("Move") : QStringLiteral("Copy"), mode);
}

void TdmqFileFind::CopyFilenameClick()
{
    if (refuseWhenEmpty())
        return;
    const int row = selectedRow();
    if (row < 0)
        return;
    const FoundEntry &e = m_model->entry(row);
    // The text as read; a name that is not text also goes as a file address, which keeps its bytes.
    auto *data = new QMimeData;
    data->setText(FileNameBytes::readable(e.path + e.filenameText()));
    // toPercentEncoding() spares the slashes and works on bytes, so a name byte E9 arrives as %E9
    // whatever the text encoding.
    if (FileNameBytes::hasRawBytes(e.path + e.name))
        data->setUrls({QUrl::fromEncoded("file://" + FileNameBytes::encode(fullPath(row)).toPercentEncoding("/"))});
    // The clipboard takes ownership of data, so it isn't deleted here.
    QApplication::clipboard()->setMimeData(data);
}

void TdmqFileFind::DeleteFileClick()
{
    if (refuseWhenEmpty())
        return;
    const int row = selectedRow();
    if (row < 0)
        return;
    // A copy of the path, kept because the entry's row may change while the messages and the
    // operation run.
    const QString path = fullPath(row);
    if (refuseOpenDataFile(path, QStringLiteral("delete")))
        return;
    const bool folder = m_model->entry(row).isDirectory;
    const QString text = (folder ? QStringLiteral("Do you want delete directory ") : QStringLiteral("Do you want delete file "))
                         + QLatin1Char('"') + EscapeMessageText(FileNameBytes::readable(path)) + QStringLiteral("\" ?");
    if (TaskMessageDlg(QString(), text, mtConfirmation, mbYes | mbNo, 0, mrYes) != mrYes)
        return;
    RunFileOperation({WriteOperationLine({path, QString(), QStringLiteral("FO_DELETE")})},
                     QStringLiteral("Delete"), 511);
    // The disk decides, not a result of the operation: after a cancelled or failed delete the
    // entry is still there and keeps its row.
    if (!FileTransfer::entryExists(path)) {
        // The list may have been sorted meanwhile: find the row again.
        for (int r = 0; r < m_model->rowCount(); ++r)
            if (fullPath(r) == path) {
                m_model->removeEntry(r);
                break;
            }
    }
}

void TdmqFileFind::btnHelpClick()
{
    ShowHelpTopic(QStringLiteral("database-finder"));
}

// ---------------------------------------------------------------------------------------------
// Closing and keys

void TdmqFileFind::btnCancelClick()
{
    // Stopping takes effect in the worker's own time, so closeEvent() can still turn the close
    // down if the search counts as running.
    btnStopClick();
    close();
}

// The title-bar button ends up here as well. Ignoring the event keeps the window open; otherwise
// QDialog::closeEvent() goes on to reject() and so to done().
void TdmqFileFind::closeEvent(QCloseEvent *event)
{
    if (isSearching()) {
        TaskInfoBox(QString(), QStringLiteral("Please stop search before close"), QString());
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// reject() can come here without a close event, so the search is checked again. Settings are
// written before the dialog closes, and a second call doesn't write them again.
void TdmqFileFind::done(int result)
{
    if (isSearching())
        return;
    if (!m_settingsWritten) {
        m_settingsWritten = true;
        writeSettings();
    }
    QDialog::done(result);
}

void TdmqFileFind::keyPressEvent(QKeyEvent *event)
{
    // Esc is kept from QDialog, which would reject the dialog. During a search it asks the worker
    // to stop and leaves the window open; otherwise it acts as the Close button.
    if (event->key() != Qt::Key_Escape) {
        QDialog::keyPressEvent(event);
        return;
    }
    FlushKeyboardMessages();
    if (!isSearching()) {
        FlushKeyboardMessages();
        btnCancel->click();
    } else {
        StopSearch = true;
        if (m_worker)
            m_worker->stop();
    }
    FlushKeyboardMessages();
}

bool TdmqFileFind::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the mask box starts the search (on release, as the form acts on it).
    if ((watched == edtSearchFor || watched == edtSearchFor->lineEdit())
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Press and release are both consumed, so the box does nothing of its own with Enter.
            // A further release while a search runs finds btnSearch disabled and is ignored.
            if (event->type() == QEvent::KeyRelease && btnSearch->isEnabled())
                btnSearch->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
