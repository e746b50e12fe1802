// FindRecord of a key no table holds, over 20 attribute tables of 10,000
// records each, beside GDAL's ogr2ogr selecting the same key from the same
// tables into CSV, in the same run.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <string>

#include "linework/features/FeatureDB.h"
#include "platform/codebase/DbfTable.h"

namespace {

constexpr int kTables = 20;
constexpr int kRecords = 10000;

// Shared by both benchmarks; the directory and the tables in it are deleted when the static is
// destroyed at exit.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Writes the tables and the feature list on the first call and returns the same database
// afterwards, so either benchmark can run alone or first.
CFeatureDB& database()
{
    static std::unique_ptr<CFeatureDB> db;
    if (db)
        return *db;
    QByteArray list;
    for (int t = 0; t < kTables; ++t) {
        const QByteArray name = "F" + QByteArray::number(t);
        // The $ line counts from 1 and the table name from 0: t = 0 writes $F1 followed by F0,
        // which goes with F0.dbf.
        list += "$F" + QByteArray::number(t + 1) + ",\n" + name + ",,1,,,,,\n1,Note,20,\n2,Height,2,100,0,0,\n";
        CDbfTable table;
        // The column order here fixes the indexes 0, 1 and 2 used in the writes below.
        table.Create(QDir(folder().path()).filePath(QString::fromLatin1(name) + ".dbf"),
                     {{"NAME", 'C', 32, 0}, {"NOTE", 'C', 20, 0}, {"HEIGHT", 'N', 7, 2}});
        for (int r = 0; r < kRecords; ++r) {
            // Names run on across the tables, so t = 3, r = 42 gives P30042. Every name starts
            // with P, hence the key x matches none.
            table.WriteString(r, 0, QStringLiteral("P%1").arg(t * kRecords + r));
            table.WriteString(r, 1, QStringLiteral("note %1").arg(r));
            // Values run from 0.00 to 99.99, which fits the field's width of 7 with 2 decimals.
            table.WriteDouble(r, 2, (r % 10000) / 100.0);
        }
        table.Close();
    }
    QFile f(QDir(folder().path()).filePath("features.txt"));
    f.open(QIODevice::WriteOnly);
    f.write(list);
    f.close();
    db = std::make_unique<CFeatureDB>(folder().path());
    db->LoadFeatureList(f.fileName(), 1);
    db->SetLoaded(true);
    return *db;
}

void BM_FindAbsentKey(benchmark::State& state)
{
    CFeatureDB& db = database();
    for (auto _ : state) {
        // With no match there is no early hit that could shorten the search.
        if (db.FindRecord(QStringLiteral("x"), 1, nullptr))
            state.SkipWithError("an absent key was found");
    }
    // Counts the 200,000 records held by the tables in each round, the same figure as for ogr2ogr,
    // so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * kTables * kRecords);
}
BENCHMARK(BM_FindAbsentKey)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The yardstick: one ogr2ogr per table with the same selection.
void BM_Ogr2OgrWhere(benchmark::State& state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ogr2ogr")).isEmpty()) {
        state.SkipWithError("ogr2ogr is not installed");
        return;
    }
    // Called only so that the tables exist; the result is not needed.
    database();
    const std::string dir = folder().path().toStdString();
    // seq runs from 0 to 19, matching F0 to F19. Old output is removed first because ogr2ogr does
    // not overwrite an existing file by default, and exit 1 passes the first failure on to
    // std::system.
    std::string cmd = "cd '" + dir + "' && for t in $(seq 0 " + std::to_string(kTables - 1)
                      + "); do rm -f out$t.csv; ogr2ogr -f CSV out$t.csv F$t.dbf -where \"NAME='x'\" || exit 1; done";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("ogr2ogr failed");
    }
    state.SetItemsProcessed(state.iterations() * kTables * kRecords);
}
// Wall-clock time is needed here: the work happens in child processes, whose CPU time does not
// count as this process's.
BENCHMARK(BM_Ogr2OgrWhere)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
