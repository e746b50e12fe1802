#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

// Ours and the anchor (the tool a surveyor would use instead) in turn in every
// iteration, on the same data: the medians of both in milliseconds and their
// ratio, so that the noise of a shared machine hits both alike. Each side
// returns false when it failed; the run is then marked an error. What ours
// leaves behind is given back by untimed after each of its runs.
template <class Ours, class Anchor, class Untimed>
void RunSideBySide(benchmark::State& state, Ours&& ours, Anchor&& anchor, Untimed&& untimed)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> a, b;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool okOurs = ours();
        const auto t1 = Clock::now();
        untimed();
        const auto t2 = Clock::now();
        const bool okAnchor = anchor();
        const auto t3 = Clock::now();
        if (!okOurs || !okAnchor) {
            state.SkipWithError(okOurs ? "the anchor failed" : "ours failed");
            return;
        }
        a.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        b.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    };
    const double ma = median(a);
    const double mb = median(b);
    state.counters["ours_ms"] = ma;
    state.counters["anchor_ms"] = mb;
    state.counters["ratio"] = mb > 0 ? ma / mb : 0.0;
}

template <class Ours, class Anchor>
void RunSideBySide(benchmark::State& state, Ours&& ours, Anchor&& anchor)
{
    RunSideBySide(state, ours, anchor, [] {});
}

// The path of a tool on PATH; empty (and the run skipped, naming the package)
// when it is not installed.
inline QString FindTool(benchmark::State& state, const char* name, const char* package)
{
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (path.isEmpty()) {
        state.SkipWithError((std::string(name) + " (" + package + ") is not installed").c_str());
    }
    return path;
}

// Runs a tool to its end; true when it exited with 0. Its output goes to out
// when given, else it is dropped.
inline bool RunTool(const QString& tool, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    if (!out) {
        p.setStandardOutputFile(QProcess::nullDevice());
    }
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(tool, args);
    if (!p.waitForFinished(-1)) {
        return false;
    }
    if (out) {
        *out = p.readAllStandardOutput();
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
