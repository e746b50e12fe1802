#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

// Runs the benchmarks chosen on the command line and gives the exit status:
// 1 when any of them ended in an error (ours or the anchor failed, a tool is
// missing), after naming each, or when none was run, so that a bench whose
// yardstick never ran cannot pass for a measured one.
namespace qvbench {

class FailureNotingReporter : public benchmark::BenchmarkReporter
{
public:
    explicit FailureNotingReporter(std::unique_ptr<benchmark::BenchmarkReporter> shown) : m_shown(std::move(shown)) {}

    bool ReportContext(const Context& context) override { return m_shown->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.error_occurred)
                m_failures.push_back(run.benchmark_name() + ": " + run.error_message);
        m_shown->ReportRuns(runs);
    }
    void Finalize() override { m_shown->Finalize(); }

    const std::vector<std::string>& Failures() const { return m_failures; }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> m_shown;
    std::vector<std::string> m_failures;
};

inline int RunBenchmarks(int argc, char** argv)
{
    std::unique_ptr<benchmark::BenchmarkReporter> shown;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--benchmark_format=json") == 0)
            shown = std::make_unique<benchmark::JSONReporter>();
        else if (std::strcmp(argv[i], "--benchmark_format=csv") == 0)
            shown = std::make_unique<benchmark::CSVReporter>();
    }
    if (!shown)
        shown = std::make_unique<benchmark::ConsoleReporter>();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    FailureNotingReporter reporter(std::move(shown));
    const std::size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (ran == 0) {
        std::cerr << "FAILED no benchmark was run\n";
        return 1;
    }
    for (const std::string& failure : reporter.Failures())
        std::cerr << "FAILED " << failure << "\n";
    return reporter.Failures().empty() ? 0 : 1;
}

} // namespace qvbench
