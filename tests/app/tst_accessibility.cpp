#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleTableInterface>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTableView>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <functional>

#include "app/qmbMainFile.h"
#include "app/files/dqFileCopyDlg.h"
#include "app/files/dqFileProgressDir.h"
#include "app/dialogs/qmbFileFirst.h"
#include "app/qmbPanelHost.h"
#include "common/klaHelpViewer.h"
#include "platform/widgets/FocusReports.h"
#include "app/tray/qmbTimePanel.h"
#include "common/klaCoreMsgDX.h"
#include "tests/support/DataFileFixture.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestStartFiles.h"
#include "tests/support/WindowWalk.h"

namespace {

// What a screen reader would read as the control's name.
QString AccessibleName(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// What a screen reader says a combo box is for: the label it is linked to, else its description;
// an empty box is named by it.
QString ComboLabel(QAccessibleInterface *iface, QComboBox *combo)
{
    if (combo->currentText().isEmpty())
        return iface->text(QAccessible::Name);
    const auto labels = iface->relations(QAccessible::Label);
    for (const auto &label : labels)
        if (!label.first->text(QAccessible::Name).trimmed().isEmpty())
            return label.first->text(QAccessible::Name);
    return iface->text(QAccessible::Description);
}

// A control a person reaches with Tab or acts on with a click: it needs a name. A screen reader
// meets every focusable widget, a container that hands its focus on included.
bool TakesInputOrActs(QWidget *w, QWidget *window)
{
    if (!w->isVisibleTo(window))
        return false;
    // The parts of a spin box, and a list's headers and corner, are read through their owner; a
    // combo box's editor is a control of its own.
    for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (auto *combo = qobject_cast<QComboBox *>(p))
            return w == combo->lineEdit();
        if (p->inherits("QAbstractSpinBox") || qobject_cast<QAbstractItemView *>(p))
            return false;
    }
    // A progress bar and a tab widget take no input, yet a screen reader reads them out.
    return w->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton *>(w) || qobject_cast<QProgressBar *>(w)
        || qobject_cast<QTabWidget *>(w);
}

// Each control of the window whose name is missing or unfit to be read: "objectName (class): name".
// A name of dots alone ("...") says nothing. A description is unfit when it holds markup, or when
// two buttons with different captions share it (it tells what at most one of them does). A tab
// the window hides must be hidden to a reader too. Every page of the window's tabs is looked at.
QStringList UnfitNames(QWidget *window)
{
    static const QRegularExpression markup(QStringLiteral("<[a-zA-Z/!]"));
    static const QRegularExpression noWords(QStringLiteral("^[\\s.\u2026]*$"));
    QStringList unfit;
    QHash<QString, QString> describedBy;   // description -> the caption of the first button it describes
    auto scan = [&] {
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (!TakesInputOrActs(w, window))
                continue;
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
            const QString name = iface ? iface->text(QAccessible::Name) : QString();
            // A combo box is read by its value; what it is for comes with it.
            auto *combo = qobject_cast<QComboBox *>(w);
            const QString said = combo && iface ? ComboLabel(iface, combo) : name;
            const QString line = QStringLiteral("%1 (%2): \"%3\"")
                                     .arg(w->objectName(), QLatin1String(w->metaObject()->className()), said);
            const bool empty = said.contains(noWords);
            if ((empty || said.contains(QLatin1Char('&')) || said.contains(markup)) && !unfit.contains(line))
                unfit << line;
            const QString described = iface ? iface->text(QAccessible::Description) : QString();
            auto *button = qobject_cast<QAbstractButton *>(w);
            const QString caption = button ? button->text() : QString();
            QString wrong;
            if (described.contains(markup))
                wrong = line + QStringLiteral(" is described in markup: ") + described;
            else if (!caption.isEmpty() && !described.isEmpty() && describedBy.value(described, caption) != caption)
                wrong = line + QStringLiteral(" is described as \"%1\" like \"%2\"").arg(described, describedBy.value(described));
            if (!caption.isEmpty() && !described.isEmpty() && !describedBy.contains(described))
                describedBy.insert(described, caption);
            if (!wrong.isEmpty() && !unfit.contains(wrong))
                unfit << wrong;
        }
        for (QTabBar *bar : window->findChildren<QTabBar *>()) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(bar);
            if (!bar->isVisibleTo(window) || !iface)
                continue;
            for (int i = 0; i < iface->childCount(); ++i) {
                QAccessibleInterface *tab = iface->child(i);
                if (tab && tab->role() == QAccessible::PageTab && !tab->state().invisible && i < bar->count()
                    && !bar->isTabVisible(i)) {
                    const QString shown = QStringLiteral("hidden tab \"%1\" is shown to a reader").arg(bar->tabText(i));
                    if (!unfit.contains(shown))
                        unfit << shown;
                }
            }
        }
    };
    scan();
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            tabs->setCurrentIndex(i);
            scan();
        }
        tabs->setCurrentIndex(shown);
    }
    return unfit;
}

// Every text the window's accessibility tree reads out: names, descriptions and values.
QStringList ReadTexts(QAccessibleInterface *iface)
{
    QStringList texts;
    if (!iface)
        return texts;
    for (QAccessible::Text t : {QAccessible::Name, QAccessible::Description, QAccessible::Value})
        if (!iface->text(t).isEmpty())
            texts << iface->text(t);
    for (int i = 0; i < iface->childCount(); ++i)
        texts << ReadTexts(iface->child(i));
    return texts;
}

// Runs `show` (which shows a modal window) and hands that window to `look` once it is up; then
// hides it.
void WhileModal(const std::function<void()> &show, const std::function<void(QWidget *)> &look)
{
    bool seen = false;
    QObject context;
    std::function<void()> poll = [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            QTimer::singleShot(20, &context, poll);
            return;
        }
        seen = true;
        look(modal);
        // Hiding a dialog ends its loop whatever its buttons allow.
        modal->hide();
    };
    QTimer::singleShot(20, &context, poll);
    show();
    QVERIFY(seen);
}

} // namespace

// Every dialog and form can be read and worked through the accessibility interfaces that screen
// readers use.
class tst_accessibility : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyControlHasAName_data();
    void everyControlHasAName();
    void mainWindowControlsHaveNames();
    void progressWindowsNameTheirBars();
    void messageBoxesReadTheirTexts_data();
    void messageBoxesReadTheirTexts();
    void textSetThroughAccessibilityIsStored();
    void rowSelectedThroughAccessibilityBecomesCurrent();
    void endTimeToggledThroughAccessibility();
    void invoiceSetThroughAccessibility();
    void focusReportsComeFromTheFocus_data();
    void focusReportsComeFromTheFocus();

private:
    MainWindowFixture *m_main = nullptr;
    TQMMain *m_window = nullptr;
    QString m_path;
    void trigger(const char *action);
};

void tst_accessibility::init()
{
    m_main = new MainWindowFixture;
    m_main->catchBalloons();
    m_path = m_main->dir.filePath(QStringLiteral("a11y.qmz"));
    QVERIFY(CopyTemplate(QStringLiteral("qmz.qmv"), m_path));
    m_window = m_main->start();
    m_window->files().OpenDatabase(m_path);
}

void tst_accessibility::cleanup()
{
    delete m_main;
    m_main = nullptr;
}

void tst_accessibility::trigger(const char *action)
{
    auto *command = m_window->findChild<QAction *>(QLatin1String(action));
    QVERIFY2(command, action);
    command->trigger();
}


void tst_accessibility::everyControlHasAName_data()
{
    // How the window is reached: a command of the main window, then buttons inside the windows.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("windows");
    QTest::newRow("company") << "btnRCompanyInfo" << QStringList() << QStringList{"qmsCompanyInfo"};
    QTest::newRow("customers") << "btnRCustomerInfo" << QStringList() << QStringList{"qmsCustomerInfo"};
    QTest::newRow("category") << "btnRCategory" << QStringList() << QStringList{"qmsCategory"};
    QTest::newRow("priority") << "btnRPriority" << QStringList() << QStringList{"qmsPriority"};
    QTest::newRow("project, insert date")
        << "btnPAdd" << QStringList{"btnDate"} << QStringList{"qmsEditProject", "dmqInsertDateTime"};
    QTest::newRow("task") << "btnTAdd" << QStringList() << QStringList{"qmsEditTask"};
    QTest::newRow("task, paste offered") << "taskPaste" << QStringList() << QStringList{"qmsEditTask"};
    QTest::newRow("period") << "btnCAdd" << QStringList() << QStringList{"qmsEditPeriod"};
    QTest::newRow("move") << "mnuPmCMove" << QStringList() << QStringList{"qmsEditPeriodMove"};
    QTest::newRow("options") << "btnGeneral" << QStringList() << QStringList{"qmsToolsOptions"};
    QTest::newRow("invoice") << "btnRInvoices" << QStringList() << QStringList{"qmsInvoiceInfo"};
    QTest::newRow("reports, preview")
        << "btnRReport" << QStringList{"gbTotalTimeSetDateTime btnTotalTimes1"} << QStringList{"qmsReports", "frmPreview"};
    QTest::newRow("export") << "btnDExport" << QStringList() << QStringList{"qmsFileExport"};
    QTest::newRow("backup") << "btnDBackup" << QStringList() << QStringList{"gkxFileBackup2A"};
    QTest::newRow("restore") << "btnDRestore" << QStringList() << QStringList{"qmFileRestore2"};
    QTest::newRow("update") << "btnHUpdate" << QStringList() << QStringList{"klbCoreHelpUpdate"};
    QTest::newRow("finder") << "btnFinder" << QStringList() << QStringList{"dmqFileFind"};
    QTest::newRow("copy") << "copy" << QStringList() << QStringList{"dmqFileCopyDlg"};
    QTest::newRow("welcome") << "welcome" << QStringList() << QStringList{"qmsFileFirst"};
    QTest::newRow("tray panel") << "panel" << QStringList() << QStringList{"qmsPopup"};
    QTest::newRow("new file") << "mnuFileNew" << QStringList() << QStringList{"qmsFileNew"};
    QTest::newRow("application menu") << "appMenu" << QStringList() << QStringList{"barmenu"};
    QTest::newRow("about") << "btnAbout" << QStringList() << QStringList{"klbHelpAbout"};
    QTest::newRow("help viewer") << "helpViewer" << QStringList() << QStringList{"klbHelpViewer"};
}

void tst_accessibility::everyControlHasAName()
{
    QFETCH(QString, action);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, windows);
    // Windows the main window has no command for are opened as the program opens them.
    const QHash<QString, std::function<void()>> calls = {
        {"copy", [this] {
             QStringList list{m_path};
             int mode = 0;
             ChooseCopyTarget(list, mode);
         }},
        {"welcome", [] {
             TqmsFileFirst form;
             form.exec();
         }},
        {"taskPaste", [this] {
             // A copied task on the clipboard brings its Paste button.
             QApplication::clipboard()->setText(QStringLiteral("Task Name: Survey"));
             trigger("btnTAdd");
         }},
        {"helpViewer", [] {
             TklbHelpViewer::Instance()->show();
         }},
        {"appMenu", [this] {
             m_window->findChild<QAbstractButton *>(QStringLiteral("ribbonAppButton"))->click();
         }},
        {"panel", [this] {
             ShowTimePanel(0, 0, ValueOnDataFile(m_path, QStringLiteral("select min(iCode) from dbQmTasks")).toLongLong());
         }},
    };
    // The panel stands on the main window.
    TMainPanelHost host(*m_window);
    SetTimePanelHost(&host);
    WindowWalk walk(clicks, [](QWidget *w) {
        QStringList unfit = UnfitNames(w);
        if (AccessibleName(w).trimmed().isEmpty())
            unfit.prepend(QStringLiteral("the window has no name"));
        return unfit;
    });
    walk.run([&] {
        if (calls.contains(action))
            calls.value(action)();
        else
            trigger(action.toLatin1().constData());
    });
    delete qmsPopup.data();
    SetTimePanelHost(nullptr);
    QCOMPARE(walk.windows, windows);
    QVERIFY2(walk.wrong.isEmpty(), qPrintable(walk.wrong.join(QLatin1Char('\n'))));
}

void tst_accessibility::mainWindowControlsHaveNames()
{
    // With its filter panel open.
    m_window->findChild<QAbstractButton *>(QStringLiteral("btnDotDot"))->click();
    const QStringList unfit = UnfitNames(m_window);
    QVERIFY2(unfit.isEmpty(), qPrintable(unfit.join(QLatin1Char('\n'))));
}

void tst_accessibility::progressWindowsNameTheirBars()
{
    // Looked at unshown: shown, they start copying.
    TdmqFileProgressDir progress;
    TdmqFileProgressBG background(nullptr);
    const QStringList unfit = UnfitNames(&progress) + UnfitNames(&background);
    QVERIFY2(unfit.isEmpty(), qPrintable(unfit.join(QLatin1Char('\n'))));
}

void tst_accessibility::messageBoxesReadTheirTexts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("footer");
    // What a person hears: the markup's text, outside text escaped as written.
    QTest::addColumn<QStringList>("heard");
    QTest::newRow("question with markup")
        << int(MessageBoxRequest::Message) << "Delete Project"
        << "Delete <b>" + EscapeMessageText("Alpha & <Beta>") + "</b> and its tasks?" << QString()
        << QStringList{"Delete Project", "Delete Alpha & <Beta> and its tasks?"};
    QTest::newRow("information with footer")
        << int(MessageBoxRequest::Info) << "Nothing to Print" << "Select a task first." << "Invoice"
        << QStringList{"Nothing to Print", "Select a task first.", "Invoice"};
    QTest::newRow("confirmation")
        << int(MessageBoxRequest::Confirm) << QString() << "Do you want to save current changes?"
        << "Save Company" << QStringList{"Do you want to save current changes?", "Save Company"};
}

void tst_accessibility::messageBoxesReadTheirTexts()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, footer);
    QFETCH(QStringList, heard);
    MessageBoxPresenter *scripted = setMessageBoxPresenter(nullptr);
    QStringList texts;
    QStringList unfit;
    QString caption;
    WhileModal(
        [&] {
            if (kind == MessageBoxRequest::Info)
                TaskInfoBox(title, text, footer);
            else if (kind == MessageBoxRequest::Confirm)
                TaskConfirmBox(title, text, footer);
            else
                TaskMessageDlg(title, text, mtConfirmation, mbYes | mbNo, 0, mrNo);
        },
        [&](QWidget *box) {
            caption = AccessibleName(box);
            texts = ReadTexts(QAccessible::queryAccessibleInterface(box));
            unfit = UnfitNames(box);
        });
    setMessageBoxPresenter(scripted);
    QVERIFY(!caption.isEmpty());
    for (const QString &h : heard)
        QVERIFY2(texts.contains(h), qPrintable(h + QStringLiteral(" not in: ") + texts.join(QStringLiteral(" | "))));
    QVERIFY2(unfit.isEmpty(), qPrintable(unfit.join(QLatin1Char('\n'))));
}

void tst_accessibility::textSetThroughAccessibilityIsStored()
{
    const QList<std::pair<const char *, QString>> fields = {
        {"edtCompanyName", "Harbour Works"}, {"edtAddress1", "12 Quay Street"}, {"edtCity", "Lyttelton"},
        {"edtState", "Canterbury"},          {"edtZip", "8082"},                {"edtEmail", "desk@harbour.example"}};
    WhileModal([this] { trigger("btnRCompanyInfo"); },
               [&](QWidget *dialog) {
                   for (const auto &[name, value] : fields) {
                       auto *edit = dialog->findChild<QLineEdit *>(QLatin1String(name));
                       QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(edit);
                       QVERIFY(iface && iface->editableTextInterface());
                       iface->editableTextInterface()->replaceText(0, int(edit->text().size()), value);
                       QCOMPARE(edit->text(), value);
                   }
                   dialog->findChild<QAbstractButton *>(QStringLiteral("btnApply"))->click();
               });
    const QStringList stored = {"sCompanyName", "sAddress1", "sCity", "sState", "sZIP", "sEmail"};
    for (int i = 0; i < stored.size(); ++i)
        QCOMPARE(ValueOnDataFile(m_path, QStringLiteral("select %1 from dbQmCompany").arg(stored.at(i))).toString(),
                 fields.at(i).second);
}

void tst_accessibility::rowSelectedThroughAccessibilityBecomesCurrent()
{
    QStringList shown;
    QStringList listed;
    WhileModal([this] { trigger("btnRCustomerInfo"); },
               [&](QWidget *dialog) {
                   auto *grid = dialog->findChild<QAbstractItemView *>(QStringLiteral("dgGrid"));
                   auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("edtCustomerName"));
                   QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(grid);
                   QVERIFY(iface && iface->tableInterface());
                   // Last row first: the dialog starts on the first.
                   for (int row = grid->model()->rowCount() - 1; row >= 0; --row) {
                       QVERIFY(iface->tableInterface()->selectRow(row));
                       listed << grid->model()->index(row, 0).data().toString();
                       shown << name->text();
                   }
               });
    QCOMPARE(listed.size(), 3);
    QCOMPARE(shown, listed);
}

void tst_accessibility::endTimeToggledThroughAccessibility()
{
    // Per toggle: the box's state before it, after it, and whether the end editor and its Now are on.
    QList<QList<bool>> seen;
    WhileModal([this] { trigger("btnCAdd"); },
               [&](QWidget *dialog) {
                   auto *box = dialog->findChild<QAbstractButton *>(QStringLiteral("gbEndTime"));
                   auto *editor = dialog->findChild<QWidget *>(QStringLiteral("dtEndTime"));
                   auto *now = dialog->findChild<QWidget *>(QStringLiteral("btnEndTimeNow"));
                   QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
                   QVERIFY(iface && iface->actionInterface());
                   for (int i = 0; i < 2; ++i) {
                       const bool before = box->isChecked();
                       iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
                       seen.append({before, box->isChecked(), editor->isEnabled(), now->isEnabled()});
                   }
               });
    QCOMPARE(seen.size(), 2);
    for (const QList<bool> &toggle : std::as_const(seen))
        QCOMPARE(toggle, QList<bool>({toggle.at(0), !toggle.at(0), !toggle.at(0), !toggle.at(0)}));
}

void tst_accessibility::invoiceSetThroughAccessibility()
{
    // The project: its list's row selected (as Orca's selection does), then a cell's Toggle.
    QList<int> projects;
    // The tasks' ticks: after a Toggle on the first row (the current one at opening), then
    // after Down and Space on the list.
    QList<QList<bool>> ticks;
    WhileModal([this] { trigger("btnRInvoices"); },
               [&](QWidget *dialog) {
                   auto *project = dialog->findChild<QComboBox *>(QStringLiteral("cbProject"));
                   QAccessibleInterface *box = QAccessible::queryAccessibleInterface(project);
                   QVERIFY(box && box->childCount() > 0);
                   QAccessibleInterface *list = box->child(0);
                   QVERIFY(list && list->tableInterface());
                   QVERIFY(project->count() >= 3);
                   list->tableInterface()->selectRow(1);
                   projects << project->currentIndex();
                   QAccessibleInterface *cell = list->tableInterface()->cellAt(2, 0);
                   QVERIFY(cell && cell->actionInterface());
                   cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
                   projects << project->currentIndex();

                   auto *tasks = dialog->findChild<QAbstractItemView *>(QStringLiteral("dgProject"));
                   QVERIFY(tasks->model()->rowCount() >= 2);
                   auto ticked = [tasks] {
                       QList<bool> row;
                       for (int r = 0; r < tasks->model()->rowCount(); ++r)
                           row << (tasks->model()->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked);
                       return row;
                   };
                   QAccessibleInterface *table = QAccessible::queryAccessibleInterface(tasks);
                   QAccessibleInterface *tick = table->tableInterface()->cellAt(0, 0);
                   QVERIFY(tick && tick->actionInterface());
                   tick->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
                   QCoreApplication::processEvents();
                   ticks << ticked();
                   // Entered, the list shows its current row selected: no tick.
                   QApplication::setActiveWindow(dialog);
                   tasks->setFocus();
                   QVERIFY(tasks->hasFocus());
                   QCoreApplication::processEvents();
                   QTest::keyClick(tasks, Qt::Key_Down);
                   QTest::keyClick(tasks, Qt::Key_Space);
                   ticks << ticked();
                   // Another project, the list keeping the focus: its new first row ticks too.
                   list->tableInterface()->selectRow(0);
                   QVERIFY(tasks->hasFocus());
                   // Offscreen, Qt keeps the list's old cells (it renews them for an active reader
                   // only): the list is asked afresh.
                   QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(table));
                   table = QAccessible::queryAccessibleInterface(tasks);
                   table->tableInterface()->cellAt(0, 0)->actionInterface()->doAction(
                       QAccessibleActionInterface::toggleAction());
                   QCoreApplication::processEvents();
                   ticks << ticked();
               });
    QCOMPARE(projects, QList<int>({1, 2}));
    QCOMPARE(ticks.size(), 3);
    QList<bool> first(ticks.at(0).size(), false);
    first[0] = true;
    QCOMPARE(ticks.at(0), first);
    first[1] = true;
    QCOMPARE(ticks.at(1), first);
    QVERIFY(!ticks.at(2).isEmpty());
    QList<bool> other(ticks.at(2).size(), false);
    other[0] = true;
    QCOMPARE(ticks.at(2), other);
}

void tst_accessibility::focusReportsComeFromTheFocus_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("control");     // has the focus
    // Widgets that report a focused cell, as Qt's tables do when their current cell moves; "+"
    // before a name: its report reaches the reader. (Offscreen, Qt sends no reports: the rule
    // that passes them on is asked.)
    QTest::addColumn<QStringList>("reporters");
    // The project box refills the task list; End Time moves the hidden calendar of its date box.
    QTest::newRow("invoice") << "btnRInvoices" << "cbProject" << QStringList{"dgProject", "+cbProject"};
    QTest::newRow("period") << "btnCAdd" << "gbEndTime" << QStringList{"calendar", "+gbEndTime"};
    QTest::newRow("open drop-down list") << "btnRInvoices" << "cbProject" << QStringList{"+list"};
}

void tst_accessibility::focusReportsComeFromTheFocus()
{
    QFETCH(QString, action);
    QFETCH(QString, control);
    QFETCH(QStringList, reporters);
    QStringList heard;
    QStringList expected;
    WhileModal([&] { trigger(action.toLatin1().constData()); },
               [&](QWidget *dialog) {
                   auto *w = dialog->findChild<QWidget *>(control);
                   QVERIFY(w);
                   QApplication::setActiveWindow(dialog);
                   w->setFocus();
                   QCOMPARE(QApplication::focusWidget(), w);
                   for (QString name : std::as_const(reporters)) {
                       const bool reaches = name.startsWith(QLatin1Char('+'));
                       name.remove(QLatin1Char('+'));
                       QWidget *reporter = dialog->findChild<QWidget *>(name);
                       if (name == QLatin1String("calendar"))
                           reporter = dialog->findChild<QDateTimeEdit *>(QStringLiteral("dtEndTime"))
                                          ->calendarWidget()->findChild<QTableView *>();
                       if (name == QLatin1String("list")) {
                           auto *box = qobject_cast<QComboBox *>(w);
                           box->showPopup();
                           reporter = box->view();
                       }
                       QVERIFY2(reporter, qPrintable(name));
                       if (ReportsTheFocus(reporter))
                           heard << name;
                       if (reaches)
                           expected << name;
                   }
               });
    QCOMPARE(heard, expected);
}

QTEST_MAIN(tst_accessibility)
#include "tst_accessibility.moc"
