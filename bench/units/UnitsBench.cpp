/*
 * Times CSurveyUtility's formatting and parsing of angles and lengths, a million calls per
 * iteration, and reports the heap allocations per call. The replaced malloc, calloc and realloc
 * raise one shared counter and pass the request on to glibc, and runMillion takes the counter's
 * difference around each pass. Inputs are built before runMillion starts, so their own allocations
 * stay out of the figure.
 */
#include <benchmark/benchmark.h>

#include <QString>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "ui/units/CSurveyUtility.h"

// Counts heap allocations (Qt's texts and operator new both end in malloc)
// so that each benchmark can report them per call. glibc lets the program's
// own malloc stand in front of the C library's.
static std::atomic<long long> g_allocs{0};

extern "C" {
// glibc's own entry points. Forwarding to them keeps the replacements from calling themselves, and
// since the blocks still come from glibc's heap, its free needs no replacement.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);

void* malloc(std::size_t n)
{
    // Relaxed order is enough for a plain count. The counter is constant-initialised, so calls
    // made before any constructor has run are counted correctly too.
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t m)
{
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, m);
}
void* realloc(void* p, std::size_t n)
{
    // A resize counts as one allocation, even where the block grows in place.
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
}

namespace {

constexpr int kCount = 1000000;

// Mixes signs and sizes: index 0 gives 0, index 1 about -999.64, index 2 about -1999.28 and index
// 3 about 1.08, rising to about 360000 at the end.
std::vector<double> values()
{
    std::vector<double> v;
    v.reserve(kCount);
    for (int i = 0; i < kCount; ++i)
        v.push_back((i * 0.36000037) - 1000.0 * (i % 3));
    return v;
}

// Calls f with each index from 0 to kCount - 1. The counter covers the whole process, so
// allocations of other threads during a pass would be included. With 2 iterations and 2,000,000
// allocations the report is 2,000,000 / (2 * 1,000,000) = 1 per call.
template <typename F>
void runMillion(benchmark::State& state, F&& f)
{
    long long allocs = 0;
    for (auto _ : state) {
        const long long before = g_allocs.load();
        for (int i = 0; i < kCount; ++i)
            f(i);
        allocs += g_allocs.load() - before;
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    // The text result of a format is one allocation of its own.
    state.counters["allocs_per_call"] =
        static_cast<double>(allocs) / (static_cast<double>(state.iterations()) * kCount);
}

void BM_FormatAngleDms(benchmark::State& state)
{
    CSurveyUtility u;
    const std::vector<double> v = values();
    // Hands the result to the benchmark library so that the call is not optimised away.
    runMillion(state, [&](int i) { benchmark::DoNotOptimize(u.FormatAngle(v[i], 1, 6, 8, 1)); });
}

void BM_FormatAngleDecimal(benchmark::State& state)
{
    CSurveyUtility u;
    const std::vector<double> v = values();
    runMillion(state, [&](int i) { benchmark::DoNotOptimize(u.FormatAngle(v[i], 0, 6, 6, 5)); });
}

void BM_FormatLengthMetres(benchmark::State& state)
{
    CSurveyUtility u;
    const std::vector<double> v = values();
    runMillion(state, [&](int i) { benchmark::DoNotOptimize(u.FormatLength(v[i], 0, 1, 1, 3)); });
}

void BM_FormatLengthFeetInches(benchmark::State& state)
{
    CSurveyUtility u;
    const std::vector<double> v = values();
    runMillion(state, [&](int i) { benchmark::DoNotOptimize(u.FormatLength(v[i], 0, 1, 3, -1)); });
}

// Repeats the n forms in turn up to kCount texts: with n = 8, index 9 takes forms[1]. The texts
// are made up front so that only parsing is measured.
std::vector<QString> texts(const char* const* forms, int n)
{
    std::vector<QString> t;
    t.reserve(kCount);
    for (int i = 0; i < kCount; ++i)
        t.push_back(QString::fromUtf8(forms[i % n]));
    return t;
}

void BM_RecallDistance(benchmark::State& state)
{
    CSurveyUtility u;
    u.SetUnitLen(1);
    static const char* const forms[] = {"12.5", "-3.25", "12.5ft", "5'6 1/2\"", "125mm", "5-3", "2*3.5", "0.125"};
    // The 8 must follow the length of the list; a larger number would read past the array.
    const std::vector<QString> t = texts(forms, 8);
    runMillion(state, [&](int i) {
        benchmark::DoNotOptimize(u.RecallDistance(t[i], 0, 0, 0, nullptr, 1, 1));
    });
}

void BM_RecallDirection(benchmark::State& state)
{
    CSurveyUtility u;
    u.SetUnitAng(8);
    // The degree sign relies on this source being UTF-8, which is how texts decodes the forms.
    static const char* const forms[] = {"12.3045", "245 30 15", "n45e", "100g", "12°30'15\"", "359.5959", "-0 30", "90"};
    const std::vector<QString> t = texts(forms, 8);
    runMillion(state, [&](int i) {
        benchmark::DoNotOptimize(u.RecallDirection(t[i], 0, 0, 0, nullptr, 1, 1, 0));
    });
}

// Plain numbers, the usual entry: no allocation at all.
void BM_RecallDistancePlain(benchmark::State& state)
{
    CSurveyUtility u;
    u.SetUnitLen(1);
    static const char* const forms[] = {"12.5", "-3.25", "1234.567", "0.125"};
    // Here the list has 4 forms, and the count has to match it again.
    const std::vector<QString> t = texts(forms, 4);
    runMillion(state, [&](int i) {
        benchmark::DoNotOptimize(u.RecallDistance(t[i], 0, 0, 0, nullptr, 1, 1));
    });
}

void BM_RecallDirectionPlain(benchmark::State& state)
{
    CSurveyUtility u;
    u.SetUnitAng(8);
    static const char* const forms[] = {"12.3045", "359.5959", "90", "-0.3015"};
    const std::vector<QString> t = texts(forms, 4);
    runMillion(state, [&](int i) {
        benchmark::DoNotOptimize(u.RecallDirection(t[i], 0, 0, 0, nullptr, 1, 1, 0));
    });
}

} // namespace

// The fixed count stops the library from choosing its own; two iterations already make two million
// calls.
BENCHMARK(BM_RecallDistancePlain)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RecallDirectionPlain)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FormatAngleDms)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FormatAngleDecimal)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FormatLengthMetres)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FormatLengthFeetInches)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RecallDistance)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RecallDirection)->Unit(benchmark::kMillisecond)->Iterations(2);
