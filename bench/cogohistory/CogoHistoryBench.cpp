// Opening the results window on a COGO history of 100 MB reads only its
// tail: the file read and decoding beside coreutils' tail -c 262144 of the
// same file, in the same run. Ours should take no more than three times the
// tail.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "../support/SideBySide.h"
#include "cogo/DlgResults.h"

namespace {

QString history()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = dir.filePath("CogoCalcs.txt");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        const QByteArray report = QByteArray("Inverse 101 to 102\r\nDirection: 36\xC2\xB0"
                                             "52'12\"\r\nHoriz Dist: 5.000\r\nRunning Length: 5.000\r\n");
        QByteArray block;
        while (block.size() < (1 << 20))
            block += report;
        for (int i = 0; i < 100; ++i)
            f.write(block);
    }
    return path;
}

void BM_CogoHistoryTail(benchmark::State& state)
{
    const QString path = history();
    const QString tail = FindTool(state, "tail", "coreutils");
    if (path.isEmpty() || tail.isEmpty())
        return;
    RunSideBySide(
        state,
        [&] {
            QString shown;
            return CResultsText::Read(path, &shown) && shown.size() >= CResultsText::MaxShown;
        },
        [&] {
            QProcess p;
            p.start(tail, {"-c", QString::number(CResultsText::TailBytes), path});
            return p.waitForFinished(60000) && p.exitCode() == 0 && p.readAllStandardOutput().size() ==
                                                                         CResultsText::TailBytes;
        });
}

} // namespace

BENCHMARK(BM_CogoHistoryTail)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
