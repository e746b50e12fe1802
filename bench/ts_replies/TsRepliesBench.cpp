/*
 * Times total-station reply parsing at two depths: the reader functions called directly, and a T2
 * driver that is handed the same lines. Each family has one fixed table of command and reply
 * pairs, and both depths loop over it through readAll, so the gap between two paired figures is
 * the cost of routing and storing. The driver benchmarks select a model first and set the pending
 * command before each line, because a reply is read against the command it answers.
 */
#include <benchmark/benchmark.h>

#include <QByteArray>

#include <cstring>
#include <vector>

#include "totalstation/T2.h"
#include "totalstation/T2EtxReplies.h"
#include "totalstation/T2NumericReplies.h"
#include "totalstation/T2RalvexReplies.h"
#include "totalstation/T2SlashDReplies.h"

#include "../support/BenchApp.h"

// The total-station reply readers over a mix of the lines each family
// answers with, and the driver taking the same lines through its routing
// (reader, then the driver storing the reading under its locks).

namespace {

// Built at the first call, not during static initialisation; later calls return the same object.
BenchApp& app()
{
    static BenchApp a;
    return a;
}

// One step of a dialogue: the command still waiting for its answer, and the reply that comes in.
// An empty pending means that nothing was asked.
struct Exchange
{
    QByteArray pending;
    QByteArray line;
};

// The tables below append this inside function-local statics, which are filled at their first
// call, when this constant has already been constructed.
const QByteArray kEtx("\x03", 1);

const std::vector<Exchange>& roboticLines()
{
    // In "\x02T86" the hex escape ends at T because T is no hex digit; a digit or a letter from A
    // to F there would become part of the escape.
    static const std::vector<Exchange> lines = {
        {"C12064" + kEtx, "Q0000123450m09000000+12345670d00010000"},
        {"C31065" + kEtx, "Q09000000+12345670000000d010000"},
        {"C32066" + kEtx, "Q09000000+12345670+01234-01234d00000000"},
        {"C50070" + kEtx, "Q;00000"},
        {"C51071" + kEtx, "Q2070"},
        {"ZBA1053" + kEtx, "006"},
        {"\x02T86" + kEtx, "T3FF"},
        {"SLC0", "OK"},
        {"C12064" + kEtx, "Q***************************************"},
    };
    return lines;
}

const std::vector<Exchange>& ralvexLines()
{
    // A reply repeats the second number of its command, as the pair 2108,37 and 37:0 shows. The
    // eighth pair breaks this on purpose of the mix: 2107 is pending and the line carries 2108.
    static const std::vector<Exchange> lines = {
        {"%R1Q,2107,2107:1\r\n", "%R1P,0,2107:0,3.14159265358979,1.5707963267949"},
        {"%R1Q,2108,37:30000,1\r\n", "%R1P,0,37:0,3.14159265358979,1.5707963267949,12.5"},
        {"%R1Q,2003,2003:1\r\n", "%R1P,0,2003:0,1,1,0,0,0.5,0.5,1"},
        {"%R1Q,5004,5004:\r\n", "%R1P,0,5004:0,\"Q9AX\""},
        {"%R1Q,110,110:\r\n", "%R1P,0,110:0,3,1,7"},
        {"%R1Q,5035,5035:\r\n", "%R1P,0,5035:0,0,4095"},
        {"%R1Q,6021,6021:\r\n", "%R1P,0,6021:0,1"},
        {"%R1Q,2107,2107:1\r\n", "%R1P,0,2108:0,1,1,1"},
        {"%R1Q,23314,23314:\r\n", "%R1P,0,23314:0,0AFF00FF0AFF00FF"},
    };
    return lines;
}

const std::vector<Exchange>& numericLines()
{
    // The first reply keeps its line end and the others come without one. The last is a
    // measurement with no command pending.
    static const std::vector<Exchange> lines = {
        {"a", "HHD 123.45.30 VVD 90.00.00 SLM 12.345\r\n"},
        {"e", "HHG 100.0000 VVM 1600"},
        {"a", "Er:Target is too close"},
        {"f", "TEF 68 PRM 760 PPM 0"},
        {"03020\n", "V1.23"},
        {"", "HHD 123.45.30 VVD 90.00.00 SLM 1.0"},
    };
    return lines;
}

const std::vector<Exchange>& slashDLines()
{
    // The Ef replies come both blank-separated and comma-separated. The last pair has Ea pending
    // but gets an Ef line.
    static const std::vector<Exchange> lines = {
        {"Ee\r\n", "Ee 0 0 0 0 90.0000 45.0000 0.0300 0.0300"},
        {"Ef\r\n", "Ef 123456 3240000 1620000 0"},
        {"Ef\r\n", "Ef,1,2,3,4,91.5,45.25,10.5,0,0,0"},
        {"", "12345 0901000 1234530"},
        {"/Dn 4,1\r\n", "\x06"},
        {"Ea\r\n", "Ef 123456 3240000 1620000 0"},
    };
    return lines;
}

// One iteration is a pass over the whole table, so the time shown is per pass while the item rate
// is per line: 1000 iterations over 9 lines count as 9000 items. Read must return something that
// adds to an int.
template <typename Read>
void readAll(benchmark::State& state, const std::vector<Exchange>& lines, Read read)
{
    int answered = 0;
    for (auto _ : state)
        for (const Exchange& e : lines)
            answered += read(e);
    // Keeps the sum in use, so that the optimiser cannot drop the reads that feed it.
    benchmark::DoNotOptimize(answered);
    state.SetItemsProcessed(state.iterations() * std::int64_t(lines.size()));
}

void BM_ReadEtxRoboticReply(benchmark::State& state)
{
    // Set up once outside the timed loop and shared by all the lines.
    T2EtxRoboticContext context;
    context.trackingActive = true;
    readAll(state, roboticLines(),
            [&](const Exchange& e) { return ReadEtxRoboticReply(e.line, e.pending, context).Answered; });
}
BENCHMARK(BM_ReadEtxRoboticReply);

void BM_ReadRalvexReply(benchmark::State& state)
{
    readAll(state, ralvexLines(), [](const Exchange& e) { return ReadRalvexReply(e.line, e.pending).Answered; });
}
BENCHMARK(BM_ReadRalvexReply);

void BM_ReadNumericReply(benchmark::State& state)
{
    readAll(state, numericLines(), [](const Exchange& e) { return ReadNumericReply(e.line, e.pending).Answered; });
}
BENCHMARK(BM_ReadNumericReply);

void BM_ReadSlashDReply(benchmark::State& state)
{
    readAll(state, slashDLines(),
            [](const Exchange& e) { return ReadSlashDReply(e.line, e.pending, false).Answered; });
}
BENCHMARK(BM_ReadSlashDReply);

// The driver's whole path for one line: routing, reader and storing.
void driverRoute(benchmark::State& state, std::uint32_t model, const std::vector<Exchange>& lines)
{
    app();
    T2 t;
    // Anything but 1 ends the benchmark with an error before its loop starts.
    if (t.SelectModel(model, 1) != 1) {
        state.SkipWithError("the model is not in the table");
        return;
    }
    readAll(state, lines, [&t](const Exchange& e) {
        // Has to come before the dispatch of the same line, and is timed with it.
        t.SetCurrentCommand(e.pending.constData(), int(e.pending.size()));
        return t.DispatchReply(e.line.constData(), int(e.line.size()), 0);
    });
    t.SetCurrentCommand(nullptr, 0);
}

// The model number and the table belong together: the model decides which family's routing the
// lines meet.
void BM_DriverEtxRoboticLines(benchmark::State& state) { driverRoute(state, 0x20001, roboticLines()); }
BENCHMARK(BM_DriverEtxRoboticLines);

void BM_DriverRalvexLines(benchmark::State& state) { driverRoute(state, 0x10008, ralvexLines()); }
BENCHMARK(BM_DriverRalvexLines);

void BM_DriverNumericLines(benchmark::State& state) { driverRoute(state, 0x100001, numericLines()); }
BENCHMARK(BM_DriverNumericLines);

void BM_DriverSlashDLines(benchmark::State& state) { driverRoute(state, 0x80010002, slashDLines()); }
BENCHMARK(BM_DriverSlashDLines);

} // namespace
