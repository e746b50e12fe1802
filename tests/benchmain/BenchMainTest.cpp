// A bench run in which any benchmark ended in an error (the anchor's tool
// failed or is missing) exits non-zero and names it, so that a ratio that
// was never measured cannot pass for one.
#include "support/BenchMain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void Measured(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(state.iterations());
}

void AnchorFails(benchmark::State& state)
{
    for (auto _ : state)
        state.SkipWithError("ogr2ogr failed");
}

void AnchorMissing(benchmark::State& state)
{
    state.SkipWithError("the tool is not installed");
    for (auto _ : state) {
    }
}

const bool registered = [] {
    benchmark::RegisterBenchmark("Run_Measured", Measured)->Iterations(2);
    benchmark::RegisterBenchmark("Run_AnchorFails", AnchorFails)->Iterations(2);
    benchmark::RegisterBenchmark("Run_AnchorMissing", AnchorMissing)->Iterations(2);
    return true;
}();

struct Case
{
    const char* filter;
    int status;
    std::vector<std::string> named;    // in the failure notes
    std::vector<std::string> notNamed; // measured, so never among them
};

int run(const std::string& filter, std::string& err)
{
    std::string name = "bench", flag = "--benchmark_filter=" + filter;
    std::vector<char*> argv{name.data(), flag.data(), nullptr};
    testing::internal::CaptureStderr();
    const int status = qvbench::RunBenchmarks(2, argv.data());
    err = testing::internal::GetCapturedStderr();
    return status;
}

TEST(BenchMain, StatusIsFailureExactlyWhenABenchmarkEndedInAnError)
{
    ASSERT_TRUE(registered);
    const std::vector<Case> cases{
        {"Run_Measured", 0, {}, {"FAILED"}},
        {"Run_AnchorFails", 1, {"FAILED Run_AnchorFails", "ogr2ogr failed"}, {"FAILED Run_Measured"}},
        {"Run_AnchorMissing", 1, {"FAILED Run_AnchorMissing", "not installed"}, {"FAILED Run_Measured"}},
        {"Run_", 1, {"FAILED Run_AnchorFails", "FAILED Run_AnchorMissing"}, {"FAILED Run_Measured"}},
        // A filter that matches nothing measured nothing.
        {"Run_NoSuchBench", 1, {"no benchmark"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        std::string err;
        EXPECT_EQ(run(c.filter, err), c.status);
        for (const std::string& s : c.named)
            EXPECT_NE(err.find(s), std::string::npos) << err;
        for (const std::string& s : c.notNamed)
            EXPECT_EQ(err.find(s), std::string::npos) << err;
    }
}

TEST(BenchMain, UnknownFlagIsRefused)
{
    std::string name = "bench", flag = "--no_such_flag";
    std::vector<char*> argv{name.data(), flag.data(), nullptr};
    testing::internal::CaptureStderr();
    EXPECT_NE(qvbench::RunBenchmarks(2, argv.data()), 0);
    testing::internal::GetCapturedStderr();
}

} // namespace
