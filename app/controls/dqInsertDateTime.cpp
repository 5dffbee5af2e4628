/*
 * Lets the user pick a date and time written in one of a fixed set of patterns and hands the
 * chosen text back to the caller. The date editor, the language box and the buttons all lead to
 * Refresh, which formats the same moment with each pattern and rebuilds the list. Insert and
 * cancel store a result code and close the dialog; run waits in exec, then reads that code to
 * decide whether to fill the caller's variables. The row number is passed in and out, so a caller
 * can reopen the dialog on the pattern used last.
 */
#include "app/controls/dqInsertDateTime.h"
#include "platform/widgets/AccessibleName.h"
#include "platform/widgets/FixedDialog.h"
#include "platform/widgets/WallClockDateEdit.h"

#include "app/controls/FormatDateTime.h"
#include "platform/sql/ProgramClock.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include "platform/sql/OleDate.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>
#include <utility>
#include <algorithm>

// The position of a pattern is its row in the list, and run hands that row to callers. Inserting
// or reordering entries makes a row number kept from before point at a different pattern.
const QStringList &InsertDatePatterns()
{
    static const QStringList patterns = {
        "dd/mm/yyyy", "dd/mm/yy", "dd/mmm/yyyy", "dd/mmm/yy", "dd/mmmm/yyyy", "dd/mmmm/yy",
        "dd mm yyyy", "dd, mm, yyyy", "dd/mm/yyyy hh:nn:ss am/pm", "dd/mm/yyyy hh:nn:ss a/p",
        "dddd dd/mm/yyyy hh:nn:ss am/pm", "dddd dd/mm/yyyy hh:nn:ss a/p",
        "ddd, mmmm, dd, yyyy hh:nn am/pm", "ddd, mmmm, dd, yyyy hh:nn a/p", "ddd, mmmm, dd, yyyy",
        "ddd, mmmm, hh:nn am/pm", "ddd, mmmm, hh:nn a/p", "dddd, mmmm, dd, yyyy hh:nn am/pm",
        "dddd, mmmm, dd, yyyy hh:nn a/p", "dddd, mmmm, dd, yyyy", "dddd, mmmm, hh:nn am/pm",
        "dddd, mmmm, hh:nn a/p", "dd-mm-yy", "d-mmm-yy", "d-mm-yy h:nn ampm",
        "d-mm-yy h:nn:ss ampm", "d-mm-yyyy", "hh:nn am/pm", "h:nn am/pm", "hh:nn:ss", "h:nn:ss",
        "nn:ss", "n:ss", "mm.dd.yyyy", "mm.ddd.yyyy", "mm/dd/yyyy", "mm/ddd/yyyy", "mmm yy",
        "mmm yyyy", "mmmm yy", "mmmm yyyy", "mmmm, d, yyyy", "mmmm, dd, yyyy", "mmmm. dd, yy",
        "mmmm., dd, yy", "yy-mm-dd", "yy-mmm-dd", "yyyy-mm-dd", "yyyy-mmm-dd", "yy/mm/dd",
        "yy/mmm/dd", "yyyy/mm/dd", "yyyy/mmm/dd", "yy-mm-dd dddd", "yy-mmm-dd dddd",
        "yyyy-mm-dd dddd", "yyyy-mmm-dd dddd", "yy/mm/dd dddd", "yy/mmm/dd dddd",
        "yyyy/mm/dd dddd", "yyyy/mmm/dd dddd", "yyyy", "mm", "mmm", "dd", "ddd", "dddd"};
    return patterns;
}

QString LanguageName(const QLocale &locale)
{
    return QLocale::languageToString(locale.language()) + QLatin1String(" (")
           + QLocale::territoryToString(locale.territory()) + QLatin1Char(')');
}

// Gives one locale per language, with the system's own first. The seen set starts with the system
// language and C, so neither turns up among the others, and many territories of one language
// shrink to a single entry.
QList<QLocale> InstalledLanguages()
{
    QList<QLocale> result{QLocale::system()};
    QList<QLocale> others;
    QSet<int> seen{int(QLocale::system().language()), int(QLocale::C)};
    for (const QLocale &l : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                     QLocale::AnyTerritory)) {
        if (seen.contains(int(l.language())))
            continue;
        seen.insert(int(l.language()));
        others << QLocale(l.language());   // the language's main territory
    }
    // Only the others are sorted, so the system locale stays at index 0, which the dialog selects
    // at the start.
    std::sort(others.begin(), others.end(), [](const QLocale &a, const QLocale &b) {
        return LanguageName(a).localeAwareCompare(LanguageName(b)) < 0;
    });
    return result + others;
}

TdmqInsertDateTime::TdmqInsertDateTime(const QList<QLocale> &languages, QWidget *parent)
    : QDialog(parent), tsList(InsertDatePatterns())
{
    setObjectName(QStringLiteral("dmqInsertDateTime"));
    setWindowTitle(QStringLiteral("Date and Time"));
    SetFixedDialogSize(this, QSize(526, 401));

    dtNow = new QDateTimeEdit(this);
    dtNow->setObjectName(QStringLiteral("dtNow"));
    // The editor keeps the C locale; the chosen language affects only the list.
    dtNow->setLocale(QLocale::c());
    dtNow->setDisplayFormat(QString::fromLatin1(ProgramDateTimeEditFormat));
    dtNow->setCalendarPopup(true);
    UseWallClock(dtNow);   // the wall-clock "now" of the program clock
    dtNow->setDateTimeRange(WallClock(QDate(1900, 1, 1), QTime(0, 0)), WallClock(QDate(2500, 1, 1), QTime(0, 0)));
    auto *lblDate = new QLabel(QStringLiteral("&Date/Time:"), this);
    LabelFor(lblDate, dtNow);

    btnNow = new QPushButton(QStringLiteral("&Now"), this);
    btnNow->setObjectName(QStringLiteral("btnNow"));
    btnNow->setToolTip(QStringLiteral("Take today's date and time"));
    btnRefresh = new QPushButton(QStringLiteral("&Refresh"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnRefresh->setToolTip(QStringLiteral("Refresh List"));

    cbLanguage = new QComboBox(this);
    cbLanguage->setObjectName(QStringLiteral("cbLanguage"));
    auto *lblLanguage = new QLabel(QStringLiteral("&Language:"), this);
    LabelFor(lblLanguage, cbLanguage);

    cbList = new QListWidget(this);
    cbList->setObjectName(QStringLiteral("cbList"));

    btnOK = new QPushButton(QStringLiteral("&Insert"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Buttons in a dialog are auto-default and would take over as the default when focused.
    // Turning this off leaves Insert as the default.
    btnCancel->setAutoDefault(false);
    btnNow->setAutoDefault(false);
    btnRefresh->setAutoDefault(false);

    // The list of forms is read as what it offers.
    SetSpokenName(cbList, QStringLiteral("Date and Time Formats"));
    auto *top = new QGridLayout;
    top->addWidget(lblDate, 0, 0);
    top->addWidget(dtNow, 0, 1);
    top->addWidget(btnNow, 0, 2);
    top->addWidget(btnRefresh, 0, 3);
    top->addWidget(lblLanguage, 1, 0);
    top->addWidget(cbLanguage, 1, 1, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(cbList, 1);
    layout->addLayout(buttons);

    // Preparing: the languages, now, and the list.
    for (const QLocale &l : languages) {
        // arLCID and the combo box are filled together, so a combo index is also the index of its
        // locale. Refresh relies on this match.
        arLCID << l;
        cbLanguage->addItem(LanguageName(l));
    }
    cbLanguage->setCurrentIndex(cbLanguage->count() > 0 ? 0 : -1);
    // The starting values are set before the signals are connected, so the list is built by the
    // one explicit Refresh instead of once for each change.
    dtNow->setDateTime(WholeSeconds(ProgramClock::now()));
    Refresh();

    connect(dtNow, &QDateTimeEdit::dateTimeChanged, this, &TdmqInsertDateTime::Refresh);
    connect(btnNow, &QPushButton::clicked, this, [this] {
        dtNow->setDateTime(WholeSeconds(ProgramClock::now()));
        // The editor signals only a real change, so the direct call makes the button rebuild the
        // list even when the time is the same as before.
        Refresh();
    });
    connect(btnRefresh, &QPushButton::clicked, this, &TdmqInsertDateTime::Refresh);
    connect(cbLanguage, &QComboBox::currentIndexChanged, this, &TdmqInsertDateTime::Refresh);
    connect(cbList, &QListWidget::itemDoubleClicked, this, &TdmqInsertDateTime::insert);
    connect(btnOK, &QPushButton::clicked, this, &TdmqInsertDateTime::insert);
    connect(btnCancel, &QPushButton::clicked, this, &TdmqInsertDateTime::cancel);
}

void TdmqInsertDateTime::Refresh()
{
    // The editor keeps its value inside its range itself.
    if (cbLanguage->currentIndex() < 0 && cbLanguage->count() > 0)
        cbLanguage->setCurrentIndex(0);
    // The current row must be read before clear drops it. A list without a current row gives -1,
    // which becomes 0, so the first build selects the first pattern.
    const int remembered = qMax(cbList->currentRow(), 0);
    const int lang = cbLanguage->currentIndex();
    // With no languages the index is -1, which must not reach arLCID; the default locale is used
    // instead.
    const TFormatSettings fs = FormatSettingsFor(lang >= 0 ? arLCID.at(lang) : QLocale());
    const QDateTime value = dtNow->dateTime();
    QStringList entries;
    for (const QString &p : tsList)
        entries << FormatDateTime(p, value, fs);
    cbList->clear();
    cbList->addItems(entries);
    if (remembered < cbList->count())
        cbList->setCurrentRow(remembered);
}

// Without a selected row nothing happens and the dialog stays open. Otherwise the text is copied
// as it is shown, in the chosen language, and iCode 1 tells run that there is a result.
void TdmqInsertDateTime::insert()
{
    if (!cbList->currentItem())
        return;
    sImg = cbList->currentItem()->text();
    iCode = 1;
    done(QDialog::Accepted);
}

void TdmqInsertDateTime::cancel()
{
    iCode = 2;
    done(QDialog::Rejected);
}

// The press is only recorded and accepted; QDialog does not see it, since it would act on Enter
// and Escape at once.
void TdmqInsertDateTime::keyPressEvent(QKeyEvent *event)
{
    // Enter, F11 and Esc act when the key is released.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F11:
    case Qt::Key_Escape:
        // Pressed here, not in the open language list (that one closes on the press and lets the
        // release through to the dialog).
        m_pressedKey = event->key();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// A release counts only if the same key was pressed in this dialog. An Enter pressed in another
// window and released here finds 0 and does nothing. The exchange clears the record, so one press
// serves one release at most, and an open language list keeps these keys from closing the dialog.
void TdmqInsertDateTime::keyReleaseEvent(QKeyEvent *event)
{
    const int pressed = std::exchange(m_pressedKey, 0);
    if (!cbLanguage->view()->isVisible() && pressed == event->key()) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F11:
            insert();
            return;
        case Qt::Key_Escape:
            cancel();
            return;
        default:
            break;
        }
    }
    QDialog::keyReleaseEvent(event);
}

void TdmqInsertDateTime::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // With the focus on the list, the arrow keys move through the formats as soon as the dialog
    // opens.
    cbList->setFocus();
}

// A row that is negative or past the end falls back to 0. The list is already filled by the
// constructor, so the row can be set before exec. Unless iCode is 1 both arguments keep their
// values; on success iLv receives the final row, ready to be passed in again next time.
bool TdmqInsertDateTime::run(QString &sImgOut, int &iLv)
{
    const int index = qMax(iLv, 0);
    cbList->setCurrentRow(index < cbList->count() ? index : 0);
    exec();
    if (iCode != 1)
        return false;
    sImgOut = sImg;
    iLv = cbList->currentRow();
    return true;
}

// A new dialog is built for each call, so the date starts at now and the language at the first
// entry; only the row in iLv carries over from one call to the next.
bool TdmqInsertDateTime::Execute(QString &sImg, int &iLv)
{
    TdmqInsertDateTime dialog;
    return dialog.run(sImg, iLv);
}
