#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "../AveragingTestSupport.h"
#include "exchange/replay/RawRecordReplay.h"
#include "job/ReplayTestSupport.h"
#include "job/TDSRaw.h"
#include "measure/averaging/replay/AveragingReplay.h"
#include "tools/lx/CgPoint.h"

// A job whose raw file is replayed through the program's interpreter with
// the averaging hooks (then the next hooks, when given), and the averaging
// manager on a scripted host writing to that raw file.
class ReplayAveragingJob : public ::testing::Test
{
protected:
    // After the test's points are stored: the raw file opened for appending.
    void OpenJob(CRawRecordHooks* next = nullptr)
    {
        rawPath = job.dir.file("job.raw");
        ASSERT_EQ(raw.OpenForJob(rawPath, 1), 1);
        ASSERT_EQ(raw.Open(1), 1);
        raw.SetUtility(&job.app.utility);
        host.raw = &raw;
        host.units = &job.app.utility;
        manager.SetHost(&host);
        CCoordAvReplayHooks::Services s;
        s.manager = [this] { return &manager; };
        s.findPoint = [this](const QString& name) { return job.points->FindPoint(name); };
        hooks = std::make_unique<CCoordAvReplayHooks>(s, next);
        interp.SetHooks(hooks.get());
        raw.SetRecordInterpreter(&interp);
    }
    void TearDown() override
    {
        raw.SetRecordInterpreter(nullptr);
        raw.Close();
    }
    CgPoint* point(const QString& name) { return job.points->FindPoint(name); }

    ReplayJob job;
    QString rawPath;
    CTDSRaw raw;
    ScriptedAvHost host;
    CCoordAv_CollectionManager manager;
    std::unique_ptr<CCoordAvReplayHooks> hooks;
    CRawRecordReplay interp;
};
