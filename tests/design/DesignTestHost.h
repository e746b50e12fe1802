#pragma once

#include <gtest/gtest.h>

#include "design/CgPointsQV.h"
#include "design/DXFCollectionQV.h"
#include "design/DesignHost.h"
#include "design/LXDocQV.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"

#include <QMap>

// A host whose answers a test sets; installed for the life of the fixture.
class TestHost : public DesignHost
{
public:
    bool alnum = false;
    bool caseSensitive = false;
    CgPointsQV* job = nullptr;
    DXFCollectionQV* dxf = nullptr;
    int baseUnit = 0;
    QString userPath;
    QStringList layersAdded;
    QDateTime clock = QDateTime(QDate(2026, 3, 4), QTime(15, 4, 5));

    bool alphaNumericIds() const override { return alnum; }
    bool alphaNumericCaseSensitive() const override { return caseSensitive; }
    CgPointsQV* jobPointGroup() const override { return job; }
    DXFCollectionQV* projectDxfCollection() const override { return dxf; }
    int jobBaseLengthUnit() const override { return baseUnit; }
    QString userXmlPath() const override { return userPath; }
    void addBackgroundLayer(const QString& path) override { layersAdded << path; }
    QDateTime now() const override { return clock; }
};

class DesignTest : public ::testing::Test
{
protected:
    void SetUp() override { setDesignHost(&host); }
    void TearDown() override { setDesignHost(nullptr); }
    TestHost host;
};

// A program object with a stake manager, so that loaded alignments can
// become staking's working alignment.
class StakeApp : public CQVBaseApp
{
public:
    void CreateStakeManager() override { m_pStakeManager = new CStkManagerBase; }
    ~StakeApp() override { delete m_pStakeManager; }
};

// Counts live instances, to see what a collection deletes.
class Tracked : public Object
{
public:
    explicit Tracked(Object* parent = nullptr) : Object(parent) { ++alive; }
    ~Tracked() override { --alive; }
    static inline int alive = 0;
};

// A document whose points are a fixed table, so chains and start points
// resolve names without a point store. Coordinates are given from an origin
// of survey size.
class PointDoc : public LXDocQV
{
public:
    ~PointDoc() override { qDeleteAll(points); }
    CgPoint* FindPoint(const QString& name) const override { return points.value(name, nullptr); }
    void add(const QString& name, double e, double n, int geometry = 0)
    {
        auto* p = new CgPoint;
        p->setName(name);
        p->setEasting(originE + e);
        p->setNorthing(originN + n);
        p->setPointGeometry(geometry);
        points.insert(name, p);
    }
    QMap<QString, CgPoint*> points;
    double originE = 500000.0;
    double originN = 4000000.0;
};
