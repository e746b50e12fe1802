#pragma once

#include "exchange/replay/RawRecordReplay.h"
#include "job/RawReplay.h"
#include "job/editpoints/EditPointsFixture.h"

namespace screenstest {

using namespace edittest;

// The job of the store/edit point tests with the program's record
// interpreter on its raw file and the replay reaching its point store.
class JobScreens : public EditPoints
{
protected:
    void SetUp() override
    {
        EditPoints::SetUp();
        raw.SetRecordInterpreter(&interpreter);
        rawReplayServices().jobPoints = [this] { return store.get(); };
    }
    void TearDown() override
    {
        rawReplayServices() = RawReplayServices();
        raw.SetRecordInterpreter(nullptr);
        EditPoints::TearDown();
    }

    CRawRecordReplay interpreter;
};

} // namespace screenstest
