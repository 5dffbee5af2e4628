// Loading a settings file of 100,000 keys (about 4 MB, below the damaged-file limit).
// Figure to meet: the first load (read and parse) < 200 ms.
#include "platform/ini/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kKeys = 100000;
constexpr int kFiles = 8;   // every timed first load reads a file of its own (parses are shared)

QTemporaryDir *workDir = nullptr;

QString filePath(int i)
{
    return workDir->filePath(QStringLiteral("big%1.ini").arg(i));
}

bool writeLargeIni(const QString &path)
{
    QString text;
    text.reserve(kKeys * 40);
    for (int i = 0; i < kKeys; ++i) {
        if (i % 1000 == 0)
            text += QStringLiteral("[Section%1]\r\n").arg(i / 1000);
        text += QStringLiteral("ColumnWidth%1=%2\r\n").arg(i).arg(i % 977);
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("\xFF\xFE", 2);
    f.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return f.size() < IniFile::kMaxFileSize;
}

void BM_LoadIni100kKeys(benchmark::State &state)
{
    int file = 0;
    for (auto _ : state) {
        IniFile ini(filePath(file++ % kFiles));
        benchmark::DoNotOptimize(ini.readString(QStringLiteral("Section99"), QStringLiteral("ColumnWidth99999")));
    }
}
BENCHMARK(BM_LoadIni100kKeys)->Unit(benchmark::kMillisecond)->Iterations(kFiles);

// A later reader of the same unchanged file.
void BM_ReadAgainIni100kKeys(benchmark::State &state)
{
    for (auto _ : state) {
        IniFile ini(filePath(0));
        benchmark::DoNotOptimize(ini.readString(QStringLiteral("Section0"), QStringLiteral("ColumnWidth7")));
    }
}
BENCHMARK(BM_ReadAgainIni100kKeys)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    workDir = &dir;
    for (int i = 0; i < kFiles; ++i)
        if (!writeLargeIni(filePath(i)))
            return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
