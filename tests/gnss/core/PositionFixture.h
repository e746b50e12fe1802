#pragma once
// A conversion service on the tree's distribution dictionaries with an empty
// Mapping/ folder in the test's program folder; message boxes are recorded.

#include "gnss/core/CGPSPosition.h"
#include "platform/csmap/CsMap.h"
#include "platform/csmap/GeoidGrids.h"
#include "platform/csmap/ProjPeer.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace postest {

struct Shown
{
    QString title, message;
};

// A received transformation whose steps move the position by fixed amounts
// and each of which can be made to fail.
struct FakeRtcm : RtcmTransformationSource
{
    bool datum = true, geoShift = true, project = true, planeShift = true;
    int geoUndulation = 0, planeUndulation = 0;
    double geoN = 0, planeN = 0;
    bool ApplyDatum(double& lat, double&, double& h) override
    {
        lat += 0.001;
        h += 1.0;
        return datum;
    }
    bool ApplyGeographicShift(double&, double& lon) override
    {
        lon += 0.001;
        return geoShift;
    }
    bool Project(double, double, double& n, double& e) override
    {
        n = 1000.0;
        e = 2000.0;
        return project;
    }
    bool ApplyPlaneShift(double& n, double& e) override
    {
        n += 0.5;
        e += 0.25;
        return planeShift;
    }
    int GeographicUndulation(double, double, double& n) override
    {
        n = geoN;
        return geoUndulation;
    }
    int PlaneUndulation(double, double, double& n) override
    {
        n = planeN;
        return planeUndulation;
    }
};

class PositionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mapping = CGPSPosition::MappingFolder();
        QDir(mapping).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(mapping));
        CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
        positionServices() = PositionServices();
        positionServices().showMessage = [this](const QString& t, const QString& m) { shown.push_back({t, m}); };
        pos = std::make_unique<CGPSPosition>();
        ASSERT_EQ(pos->OpenDictionaries("Start"), 1);
    }
    void TearDown() override
    {
        pos.reset();
        positionServices() = PositionServices();
        QDir(mapping).removeRecursively();
    }
    void writeMapping(const QString& name, const QByteArray& bytes) const
    {
        QFile f(mapping + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    void setJob(const QString& key, int choice = 0, const QString& file = QString())
    {
        QString message;
        ASSERT_EQ(pos->SetJobSystem(key, choice, file, message), 1) << message.toStdString();
    }

    QString mapping;
    std::vector<Shown> shown;
    std::unique_ptr<CGPSPosition> pos;
};

} // namespace postest
