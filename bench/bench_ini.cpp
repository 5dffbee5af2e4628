// Loading a settings file of 100,000 keys (about 4 MB, below the damaged-file limit).
// Figure to meet: the first load (read and parse) < 200 ms.
#include "platform/ini/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kKeys = 100000;

QTemporaryDir *workDir = nullptr;

QString filePath(int i)
{
    return workDir->filePath(QStringLiteral("big%1.ini").arg(i));
}

// A settings file of kKeys keys; `variant` goes into every value, so files of different variants
// never share a parse.
bool writeLargeIni(const QString &path, int variant)
{
    QString text;
    text.reserve(kKeys * 40);
    for (int i = 0; i < kKeys; ++i) {
        if (i % 1000 == 0)
            text += QStringLiteral("[Section%1]\r\n").arg(i / 1000);
        text += QStringLiteral("ColumnWidth%1=%2.%3\r\n").arg(i).arg(i % 977).arg(variant);
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("\xFF\xFE", 2);
    f.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return f.size() < IniFile::kMaxFileSize;
}

// Every timed load reads a file whose bytes no earlier load has seen (parses are shared), written
// beforehand outside the timed part.
void BM_LoadIni100kKeys(benchmark::State &state)
{
    static int variant = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = filePath(++variant);
        if (!writeLargeIni(path, variant)) {
            state.SkipWithError("cannot write the settings file");
            break;
        }
        state.ResumeTiming();
        IniFile ini(path);
        benchmark::DoNotOptimize(ini.readString(QStringLiteral("Section99"), QStringLiteral("ColumnWidth99999")));
    }
}
BENCHMARK(BM_LoadIni100kKeys)->Unit(benchmark::kMillisecond)->Iterations(8);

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
    if (!writeLargeIni(filePath(0), 0))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
