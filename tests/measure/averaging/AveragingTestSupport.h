/*
 * Gives the averaging tests a scripted host, a helper that reports its calls and its destruction,
 * a maker of job points and a check of a first GNSS observation. A test sets the answer fields and
 * callbacks beforehand, runs the averaging code, and then reads back what the host recorded.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "job/SaveRawHelper.h"
#include "measure/averaging/CoordAverager.h"
#include "tools/Pnt.h"
#include "tools/lx/CgPoint.h"
#include "ui/units/CSurveyUtility.h"

// A host whose dialogs answer from the test and whose raw file is the test's.
class ScriptedAvHost : public CCoordAvHost
{
public:
    CTDSRaw* Raw() override { return raw; }
    QString NextPointId() override { return nextId; }
    double ApplyAzimuthOrigin(double a) override { return units ? units->ApplyAzimuthOrigin(a) : a; }
    // The callback runs on the copy before the answers are written, so a test can change
    // observations as a user would in the dialog.
    int RunAveragingDialog(CCoordAverager& copy, int* weighted, int* apply) override
    {
        ++dialogRuns;
        if (onDialog)
            onDialog(copy);
        *weighted = answerWeighted;
        *apply = answerApply;
        return answerDialog;
    }
    // The average is recorded whatever the answer, but the point is moved only when the answer is
    // 1.
    int StoreAveragedPoint(CgPoint* point, Pnt& average) override
    {
        storedAverage = average;
        if (answerStore == 1 && point)
            point->setPnt(average);
        return answerStore;
    }
    void ShowMessage(int id) override { messages.push_back(id); }

    CTDSRaw* raw = nullptr;
    CSurveyUtility* units = nullptr;
    QString nextId = QStringLiteral("500");
    std::function<void(CCoordAverager&)> onDialog;
    int answerDialog = 0, answerWeighted = 0, answerApply = 0, answerStore = 0;
    int dialogRuns = 0;
    Pnt storedAverage;
    std::vector<int> messages;
};

// A helper that records what it was asked to store.
class RecordingHelper : public CSaveRawHelper
{
public:
    // The counter belongs to the test and must outlive the helper, because the destructor writes
    // to it.
    explicit RecordingHelper(int* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~RecordingHelper() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }
    int Store(const Pnt& point, int sideShot) override
    {
        if (onStore)
            onStore(point, sideShot);
        return 1;
    }
    std::function<void(const Pnt&, int)> onStore;

private:
    int* m_destroyed;
};

// Takes east before north, the order of the Pnt constructor. The caller owns the point and must
// keep it alive while an averager refers to it.
inline std::unique_ptr<CgPoint> MakeJobPoint(const QString& name, double e, double n, double z, int role = 1)
{
    auto p = std::make_unique<CgPoint>();
    p->setName(name);
    p->setPnt(Pnt(name, e, n, z));
    p->setRole(role);
    p->setTimeStamp(QStringLiteral("2026-12-01T08:00:00"));
    return p;
}

// Observation 0 of a GNSS point's first averaging: a GNSS observation with
// the statistics its raw file holds.
inline void ExpectGnssFirstObservation(const CCoordAverager* av, const QString& solution, int satellites, double pdop)
{
    // A failed ASSERT leaves this function only, and the calling test runs on.
    ASSERT_NE(av, nullptr);
    const CCoordAv_Point* first = av->GetObservation(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSource(), AvgSourceGnss);
    EXPECT_EQ(first->GetSolutionText(), solution);
    EXPECT_EQ(first->GetSatellites(), satellites);
    EXPECT_DOUBLE_EQ(first->GetPdop(), pdop);
}
