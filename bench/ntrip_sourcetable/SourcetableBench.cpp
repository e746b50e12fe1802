// Fetching a 5,000-mountpoint source table from a loopback caster, beside
// curl fetching the same table in the same run (curl's time includes its
// process start, which is the cost a user of curl would pay too).
// Goal: ratio <= 1.0 at the medians.

#include <benchmark/benchmark.h>

#include <QByteArray>


#include "gnss/core/G2Internet.h"
#include "support/FakeCaster.h"

#include "../support/SideBySide.h"

namespace {

QByteArray table()
{
    QByteArray t = "SOURCETABLE 200 OK\r\nContent-Type: text/plain\r\n\r\n";
    for (int i = 0; i < 5000; ++i)
        t += "STR;MP" + QByteArray::number(i) + ";Place " + QByteArray::number(i) +
             ";RTCM 3.2;1004(1),1006(10),1033(10);2;GPS+GLO+GAL;NET;DEU;" + QByteArray::number(45 + i % 10) +
             ".25;" + QByteArray::number(5 + i % 10) + ".75;1;1;gen;none;B;N;9600;misc\r\n";
    return t + "ENDSOURCETABLE\r\n";
}

FakeCaster& caster()
{
    static const QByteArray answer = table();
    static FakeCaster c([](FakeCaster::Link& k, const QByteArray&) { k.Send(answer); });
    return c;
}

} // namespace

static void BM_FetchVsCurl(benchmark::State& state)
{
    const QString curl = FindTool(state, "curl", "curl");
    if (curl.isEmpty())
        return;
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(caster().Port());
    G2Internet link;
    G2DataNTRIPSourcetable st;
    RunSideBySide(
        state, [&] { return link.GetSourcetable("127.0.0.1", caster().Port(), &st) == 1 && st.GetCount() == 5000; },
        [&] { return RunTool(curl, {"-s", "--http0.9", "-o", "/dev/null", url}); });
}
BENCHMARK(BM_FetchVsCurl)->Unit(benchmark::kMillisecond)->Iterations(15)->UseRealTime();

// The parsing share of the fetch.
static void BM_ParseSourcetable(benchmark::State& state)
{
    const QByteArray answer = table();
    G2DataNTRIPSourcetable st;
    for (auto _ : state) {
        st.RemoveAll();
        benchmark::DoNotOptimize(st.ParseSourcetable(answer));
    }
}
BENCHMARK(BM_ParseSourcetable)->Unit(benchmark::kMillisecond);
