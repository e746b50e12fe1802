// Reading a 100,000-line raw file into records and formatting one line per
// record, beside awk splitting and printing the same file in the same run.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdlib>
#include <string>

#include "exchange/ascii/RawRecord.h"
#include "ui/settings/AsciiOutFormat.h"
#include "ui/settings/SettingsXML.h"

namespace {

// Times our reader and formatter against awk on one generated text file. The file is written once,
// on the first request and outside the timed loops, and both benchmarks read it from the disk in
// each iteration. Lines are parsed into a current record that joins the collection once it counts
// as a point, and the collected records are then looked up and formatted.
constexpr int kLines = 100000;

QString rawFile()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = dir.filePath("bench.txt");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // Declared after the file, so it is destroyed first and its buffer reaches the file before
        // that closes and the path is returned.
        QTextStream out(&f);
        for (int i = 0; i < kLines; ++i) {
            // Four kinds of line in turn, 25,000 of each; the last has a comma inside its note,
            // which awk splits as one more field.
            switch (i % 4) {
            case 0: out << "EP,TM12:34:56.5000,LA49.12345678900,LN-123.50000000000,HT100.1234,RN0.0030,RE0.0040,RV0.0080,DH0.9,DV1.4,GM3,CL1\n"; break;
            case 1: out << "--GNSS Statistics RT: Obs=5,Solution=FIXED,PDOPMax=2.10,SVMin=6,StdDevH=0.010,StdDevV=0.020\n"; break;
            case 2: out << "BL,DCROVER,PNG1,DX1.0000,DY-2.0000,DZ0.5000,--Fence north,GM3,CL1,HP0.005,VP0.008\n"; break;
            default: out << "GS,PN" << i << ",N " << 5000.0 + i * 0.01 << ",E 1000.0000,EL100.0000,--Fence, north\n"; break;
            }
        }
    }
    return path;
}

void BM_ParseAndFormat(benchmark::State& state)
{
    const QString path = rawFile();
    CSettingsXML store;
    CAsciiOutFormatCollection list(&store);
    const QList<int> codes{1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 32, 39, 40, 41};
    auto* format = new CAsciiOutFormat;
    format->Set("Bench", &codes, 0, 0, 0);
    list.Add(format);
    CAsciiOutSpec spec(&list);
    // Picks the format by the name given to Set above, so the two texts must agree.
    spec.SetAll(QString(), 3, 0, 1, 0, 0, "Bench", &list);
    long long chars = 0;
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        QTextStream in(&f);
        // Made anew in each iteration, so lookups never meet records from an earlier pass.
        CRawRecordCollection records;
        auto* current = new CRawRecord;
        QString line;
        while (in.readLineInto(&line)) {
            // Successive lines go into the same record until it is a point. The last record
            // collected is passed along, or null while there is none.
            current->ParseLine(line, records.GetCount() ? records.GetAt(records.GetCount() - 1) : nullptr);
            if (current->IsPointRecord()) {
                records.Add(current);
                auto* next = new CRawRecord;
                // The copy is made after the point's line is parsed, so the next record starts
                // from the fields as they stood at that point.
                next->CopyCarriedFields(current);
                current = next;
            }
        }
        // The record in hand at the end was never added to the collection, so it is freed here.
        delete current;
        QString out;
        for (int i = 0; i < records.GetCount(); ++i) {
            // Every point looked up as an export of the point store does.
            benchmark::DoNotOptimize(records.FindRecord(records.GetAt(i)->m_name));
            records.GetAt(i)->FormatLine(&spec, &out);
            chars += out.size();
        }
    }
    benchmark::DoNotOptimize(chars);
    // Counts lines read, not records made, to give a rate comparable with awk's.
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ParseAndFormat)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The yardstick: awk -F, splitting every line and printing its fields.
void BM_AwkSplitPrint(benchmark::State& state)
{
    const QString path = rawFile();
    if (std::system("command -v awk > /dev/null") != 0) {
        state.SkipWithError("awk is not installed");
        return;
    }
    // Output goes to /dev/null, so awk formats its fields without paying for a disk or terminal.
    // The time includes starting the shell and awk.
    const std::string cmd =
        "awk -F, '{for (i = 1; i <= NF; i++) printf \"%s,\", $i; print \"\"}' '" + path.toStdString() + "' > /dev/null";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("awk failed");
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_AwkSplitPrint)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
