/*
 * These tests pin down how date patterns turn into text and how the modal dialog that offers those
 * texts behaves. Before each test the program clock is fixed to one known moment, so texts can be
 * compared literally, and afterwards it is reset. Formatting is tested by direct calls, while the
 * dialog is either driven through its child widgets without being run, or run modally with a
 * queued action that presses keys. Each function ending in _data fills the rows for the test of
 * the same name.
 */
#include "app/controls/FormatDateTime.h"
#include "app/controls/dqInsertDateTime.h"
#include "platform/sql/OleDate.h"
#include "platform/sql/ProgramClock.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class tst_FormatDateTime : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void patterns_data();
    void patterns();
    void separatorsAndNamesOfOtherLanguages();
    void listHasTheSixtySevenPatterns();
    void preselection_data();
    void preselection();
    void cancelLeavesCallerTextAlone();
    void languageChangeKeepsSelection();
    void keysInTheOpenLanguageListStayThere_data();
    void keysInTheOpenLanguageListStayThere();
    void earlyDateIsRaisedToTheRange();
    void languageListStartsWithTheUsersOwn();
    void nowHoldsWholeSeconds();
};

namespace {
// Day, month, minute and second are single digits, so padding shows in the results, and the hour
// is past noon, so 14 and 02 tell the 24-hour and 12-hour forms apart.
const QDateTime march5(QDate(2021, 3, 5), QTime(14, 7, 9));

TFormatSettings us() { return FormatSettingsFor(QLocale(QLocale::English, QLocale::UnitedStates)); }

// Runs the modal dialog and acts on it once it is shown.
bool runWith(TdmqInsertDateTime &dlg, QString &text, int &index,
             const std::function<void(TdmqInsertDateTime &)> &act)
{
    // The timer has to be queued before run blocks; it fires from the event loop that run starts.
    // The action must close the dialog, or run does not return.
    QTimer::singleShot(0, &dlg, [&] { act(dlg); });
    return dlg.run(text, index);
}
} // namespace

void tst_FormatDateTime::init()
{
    // Runs before every test and every data row. The source must be in place before a dialog is
    // built, since the list already holds formatted texts after construction.
    ProgramClock::setSource([] { return march5; });
}

void tst_FormatDateTime::cleanup()
{
    // Also runs after a failed test, so a source set inside one test, such as the one in
    // nowHoldsWholeSeconds that refers to a local variable, does not stay on for the next.
    ProgramClock::reset();
}

void tst_FormatDateTime::patterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("expected");
    const QTime t = march5.time();
    QTest::newRow("day month year") << "dd/mm/yyyy" << t << "05/03/2021";
    QTest::newRow("two-digit year") << "dd/mm/yy" << t << "05/03/21";
    QTest::newRow("short month") << "dd/mmm/yyyy" << t << "05/Mar/2021";
    QTest::newRow("long names") << "dddd, mmmm, dd, yyyy" << t << "Friday, March, 05, 2021";
    QTest::newRow("short day in middle") << "mm.ddd.yyyy" << t << "03.Fri.2021";
    QTest::newRow("24-hour without am/pm") << "hh:nn:ss" << t << "14:07:09";
    // The marker affects hours that stand before it: with am/pm at the end, hh gives 02 for 14
    // hours, so the whole pattern must be known before the hour is written.
    QTest::newRow("12-hour lower am/pm") << "dd/mm/yyyy hh:nn:ss am/pm" << t << "05/03/2021 02:07:09 pm";
    QTest::newRow("12-hour upper AM/PM") << "h:nn AM/PM" << t << "2:07 PM";
    // The half that applies is copied from the pattern as typed, so 9:01 takes "aM" and not a
    // lower or upper case form.
    QTest::newRow("mixed case keeps case") << "h:nn aM/Pm" << QTime(9, 1) << "9:01 aM";
    QTest::newRow("a/p") << "hh:nn a/p" << t << "02:07 p";
    QTest::newRow("A/P morning") << "h:nn A/P" << QTime(9, 30) << "9:30 A";
    QTest::newRow("ampm language text") << "d-mm-yy h:nn ampm" << t << "5-03-21 2:07 PM";
    // Hour 0 is shown as 12 with a marker, and as 0 without one, as in the 24-hour midnight row
    // below.
    QTest::newRow("midnight on 12-hour") << "h:nn am/pm" << QTime(0, 5) << "12:05 am";
    QTest::newRow("noon on 12-hour") << "h:nn am/pm" << QTime(12, 30) << "12:30 pm";
    QTest::newRow("midnight on 24-hour") << "h:nn" << QTime(0, 5) << "0:05";
    // One or two m right after an hour mean minutes. In "d/m hh" the m comes before the hour and
    // stays the month, and three m are the month name even after an hour.
    QTest::newRow("m after h is minutes") << "h:mm ampm" << t << "2:07 PM";
    QTest::newRow("mm after hh is minutes") << "hh:mm" << t << "14:07";
    QTest::newRow("m after day is month") << "d/m hh" << t << "5/3 14";
    QTest::newRow("mmm after h stays month") << "h mmm" << t << "14 Mar";
    QTest::newRow("minutes single digit") << "n:ss" << QTime(0, 3, 4) << "3:04";
    QTest::newRow("other characters") << "yyyy-mm-dd, x" << t << "2021-03-05, x";
    QTest::newRow("lone a is itself") << "a dd" << t << "a 05";
}

void tst_FormatDateTime::patterns()
{
    QFETCH(QString, pattern);
    QFETCH(QTime, time);
    QFETCH(QString, expected);
    QCOMPARE(FormatDateTime(pattern, QDateTime(march5.date(), time), us()), expected);
}

void tst_FormatDateTime::separatorsAndNamesOfOtherLanguages()
{
    // The slash in a pattern stands for the date separator of the settings, so German gives dots,
    // while the comma in the next check is copied as it is.
    const TFormatSettings de = FormatSettingsFor(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(FormatDateTime("dd/mm/yyyy", march5, de), QString("05.03.2021"));
    QCOMPARE(FormatDateTime("dddd, mmmm", march5, de), QString("Freitag, März"));

    TFormatSettings dotted = us();
    dotted.TimeSeparator = QLatin1Char('.');
    dotted.DateSeparator = QLatin1Char('-');
    QCOMPARE(FormatDateTime("yy/mm/dd hh:nn", march5, dotted), QString("21-03-05 14.07"));
}

// Checks the count and some fixed rows. The order matters because callers pass and receive a row
// number, so inserting a pattern in the middle would shift the meaning of every later number.
void tst_FormatDateTime::listHasTheSixtySevenPatterns()
{
    TdmqInsertDateTime dlg({QLocale(QLocale::English, QLocale::UnitedStates)});
    // The lookup goes by object name; if the widget is renamed, this is null and the next line
    // crashes.
    auto *list = dlg.findChild<QListWidget *>("cbList");
    QCOMPARE(list->count(), 67);
    QCOMPARE(list->item(0)->text(), QString("05/03/2021"));
    QCOMPARE(list->item(1)->text(), QString("05/03/21"));
    QCOMPARE(list->item(2)->text(), QString("05/Mar/2021"));
    QCOMPARE(list->item(8)->text(), QString("05/03/2021 02:07:09 pm"));
    QCOMPARE(list->item(24)->text(), QString("5-03-21 2:07 PM"));
    QCOMPARE(list->item(66)->text(), QString("Friday"));
}

void tst_FormatDateTime::preselection_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("selected");
    QTest::newRow("inside") << 8 << 8;
    // The last row is 66, so 70 falls back to the first row, as a negative number does.
    QTest::newRow("beyond the list") << 70 << 0;
    QTest::newRow("negative") << -5 << 0;
}

void tst_FormatDateTime::preselection()
{
    QFETCH(int, given);
    QFETCH(int, selected);
    TdmqInsertDateTime dlg({QLocale(QLocale::English, QLocale::UnitedStates)});
    QString text = "unchanged";
    int index = given;
    const bool ok = runWith(dlg, text, index, [](TdmqInsertDateTime &d) {
        // F11 accepts the dialog without moving the selection, so the index handed back is the row
        // that was preselected.
        QTest::keyClick(d.findChild<QListWidget *>("cbList"), Qt::Key_F11);
    });
    QVERIFY(ok);
    QCOMPARE(index, selected);
    QCOMPARE(text, dlg.findChild<QListWidget *>("cbList")->item(selected)->text());
}

void tst_FormatDateTime::cancelLeavesCallerTextAlone()
{
    TdmqInsertDateTime dlg({QLocale(QLocale::English, QLocale::UnitedStates)});
    QString text = "mine";
    int index = 3;
    const bool ok = runWith(dlg, text, index, [](TdmqInsertDateTime &d) {
        QTest::keyClick(d.findChild<QListWidget *>("cbList"), Qt::Key_Escape);
    });
    QVERIFY(!ok);
    QCOMPARE(text, QString("mine"));
    QCOMPARE(index, 3);
}

void tst_FormatDateTime::languageChangeKeepsSelection()
{
    TdmqInsertDateTime dlg({QLocale(QLocale::English, QLocale::UnitedStates),
                            QLocale(QLocale::French, QLocale::France)});
    auto *list = dlg.findChild<QListWidget *>("cbList");
    // Row 19 spells out day and month names, so its text must change with the language. Row 0 has
    // digits and slashes only and reads the same in both.
    list->setCurrentRow(19);
    dlg.findChild<QComboBox *>("cbLanguage")->setCurrentIndex(1);
    QCOMPARE(list->currentRow(), 19);
    QCOMPARE(list->item(19)->text(), QString("vendredi, mars, 05, 2021"));
    QCOMPARE(list->item(0)->text(), QString("05/03/2021"));
}

void tst_FormatDateTime::keysInTheOpenLanguageListStayThere_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
}

void tst_FormatDateTime::keysInTheOpenLanguageListStayThere()
{
    QFETCH(int, key);
    TdmqInsertDateTime dlg({QLocale(QLocale::English, QLocale::UnitedStates),
                            QLocale(QLocale::French, QLocale::France)});
    QString text = "mine";
    int index = 3;
    // Recorded inside the action, because the dialog is closed in any case once run has returned.
    bool openAfterList = false;
    const bool ok = runWith(dlg, text, index, [&](TdmqInsertDateTime &d) {
        auto *combo = d.findChild<QComboBox *>("cbLanguage");
        combo->setFocus();
        combo->showPopup();
        QTRY_VERIFY(combo->view()->isVisible());
        // The press closes the list; its release reaches the dialog.
        QVERIFY(QApplication::activePopupWidget());
        // Press and release are sent apart, since a full click would deliver both to the popup and
        // miss the release that arrives at the combo box after the list has closed.
        QTest::keyPress(combo->view(), Qt::Key(key));
        QTRY_VERIFY(!combo->view()->isVisible());
        QTest::keyRelease(combo, Qt::Key(key));
        openAfterList = d.isVisible();
        // This Escape goes to the pattern list and ends the dialog, which is why run returns false
        // in both rows.
        QTest::keyClick(d.findChild<QListWidget *>("cbList"), Qt::Key_Escape);
    });
    QVERIFY(openAfterList);
    QVERIFY(!ok);
    QCOMPARE(text, QString("mine"));
}

void tst_FormatDateTime::earlyDateIsRaisedToTheRange()
{
    TdmqInsertDateTime dlg({QLocale(QLocale::English, QLocale::UnitedStates)});
    dlg.findChild<QDateTimeEdit *>("dtNow")->setDateTime(QDateTime(QDate(1850, 6, 1), QTime(8, 0)));
    dlg.Refresh();
    // Only the list is inspected, so the test holds whether the editor or Refresh raises 1850 to
    // the start of 1900.
    QCOMPARE(dlg.findChild<QListWidget *>("cbList")->item(47)->text(), QString("1900-01-01"));
}

void tst_FormatDateTime::languageListStartsWithTheUsersOwn()
{
    const QList<QLocale> languages = InstalledLanguages();
    QVERIFY(languages.size() > 1);
    QCOMPARE(languages.first(), QLocale::system());
    QSet<int> seen;
    // The first entry is left out because the user's own language may occur once more in the rest.
    // Comparison is by language alone, so two regions of one language count as a duplicate.
    for (const QLocale &l : languages.mid(1)) {
        QVERIFY2(!seen.contains(int(l.language())), qPrintable(LanguageName(l)));
        seen.insert(int(l.language()));
    }
}

// Creates the QApplication that the widgets need. The moc file is included here because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_FormatDateTime)
#include "tst_FormatDateTime.moc"

void tst_FormatDateTime::nowHoldsWholeSeconds()
{
    const QDateTime shown = WallClock(march5.date(), march5.time());
    // Replaces the source from init with one that is 637 ms past the second; both the constructor
    // and the button must drop that part for the comparisons to hold.
    ProgramClock::setSource([&] { return shown.addMSecs(637); });
    TdmqInsertDateTime dlg({QLocale(QLocale::English, QLocale::UnitedStates)});
    auto *editor = dlg.findChild<QDateTimeEdit *>("dtNow");
    QCOMPARE(editor->dateTime(), shown);
    // Moves the editor a day away first, so the last check can only pass if the click really sets
    // the time again.
    editor->setDateTime(shown.addDays(-1));
    dlg.findChild<QPushButton *>("btnNow")->click();
    QCOMPARE(editor->dateTime(), shown);
}
