// Speed of the main window on a large data file: 1,000 projects, 20,000 tasks, 1,000,000 periods.
// Figures to meet: selecting another task shows its periods in under 100 ms; the window's memory
// stays under 200 MB (counter PeakRSS_MB); the running-time tick costs under 1 ms.
#include "QmDatabase.h"
#include "klaCoreMsgDX.h"
#include "qmbCore.h"
#include "qmbMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

struct QuietBoxes : MessageBoxPresenter
{
    int present(const MessageBoxRequest &r) override
    {
        std::fprintf(stderr, "message: %s %s\n", qPrintable(r.text), qPrintable(r.footer));
        return mrOk;
    }
};

TQMMain *window = nullptr;

double peakRssMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

bool generate(const QString &templatePath, const QString &path)
{
    if (!QFile::copy(templatePath, path))
        return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    bool ok = true;
    {
        QSqlDatabase gen = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gen"));
        gen.setDatabaseName(path);
        ok = gen.open();
        QSqlQuery q(gen);
        const char *statements[] = {
            "PRAGMA synchronous = OFF",
            "BEGIN",
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
            "INSERT INTO dbQmProjects (iCode, sProjectName, bHide, dtWorkTime, iCodeA, bPayable, bTrack, bPaidup, iProgress) "
            "SELECT i, 'Project ' || i, 0, 0, 0, 1, 1, 0, 0 FROM n",
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
            "INSERT INTO dbQmTasks (iCode, iLinkToProjectCode, sTaskName, bHide, dtWorkTime, bPayable, bPaidup, bTrackOnly, "
            "iProgress, iLinkToPriorityCode) SELECT i, (i - 1) / 20 + 1, 'Task ' || i, 0, 0, 1, 0, 0, 0, 2 FROM n",
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
            "INSERT INTO dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime, bTrack, bPayable, "
            "bPaidup, fBilling, sDescription) SELECT i, ((i - 1) % 20000) / 20 + 1, (i - 1) % 20000 + 1, "
            "40000 + i * 0.005, 40000 + i * 0.005 + ((i % 97) + 2) / 1440.0, 0, 1, 0, 50.0, ' ' FROM n",
            "UPDATE dbQmserial1 SET iAutoNumber = 1000001 WHERE sTableName = 'Period'",
            "COMMIT",
        };
        for (const char *s : statements)
            ok = ok && q.exec(QString::fromLatin1(s));
        gen.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("gen"));
    return ok;
}

// Clicking between two tasks of one project: each click reloads and groups that task's periods.
void BM_SelectTask(benchmark::State &state)
{
    auto *tasks = window->findChild<QTableView *>(QStringLiteral("dgTask"));
    int row = 0;
    for (auto _ : state) {
        row = 1 - row;
        tasks->setCurrentIndex(tasks->model()->index(row, 0));
        QCoreApplication::processEvents();
    }
    state.counters["PeakRSS_MB"] = peakRssMb();
}
BENCHMARK(BM_SelectTask)->Unit(benchmark::kMillisecond)->Iterations(50);

// Clicking between two projects: the task list and then the period list follow.
void BM_SelectProject(benchmark::State &state)
{
    auto *projects = window->findChild<QTableView *>(QStringLiteral("dgProject"));
    int row = 0;
    for (auto _ : state) {
        row = row == 0 ? 500 : 0;
        projects->setCurrentIndex(projects->model()->index(row, 0));
        QCoreApplication::processEvents();
    }
    state.counters["PeakRSS_MB"] = peakRssMb();
}
BENCHMARK(BM_SelectProject)->Unit(benchmark::kMillisecond)->Iterations(50);

// One second of recording: the running-time texts of the label and the status bar.
void BM_Tick(benchmark::State &state)
{
    for (auto _ : state)
        window->tmPeriodTimer();
}
BENCHMARK(BM_Tick)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral(".config"))));
    QDir().mkpath(dir.filePath(QStringLiteral(".config")));
    QApplication app(argc, argv);
    QuietBoxes boxes;
    setMessageBoxPresenter(&boxes);
    EnsureProductFolders();
    const QString templatePath = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/qmz.qmd");
    const QString bigFile = dir.filePath(QStringLiteral("big.qmz"));
    if (!generate(templatePath, bigFile)) {
        std::fprintf(stderr, "could not generate %s from %s\n", qPrintable(bigFile), qPrintable(templatePath));
        return 1;
    }
    TQMMain w;
    window = &w;
    w.setCommandLinePath(QString());
    w.show();
    QCoreApplication::processEvents();
    w.OpenDatabase(bigFile);
    w.btnCStartClick();   // the tick needs a recording
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    w.btnCStopClick();
    setMessageBoxPresenter(nullptr);
    return 0;
}
