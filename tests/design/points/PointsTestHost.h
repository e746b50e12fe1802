/*
 * Gives the point tests a job group over a table in a temporary folder. SetUp installs the host
 * and the message sink before a test makes its group; open then creates the group, names it as the
 * host's job, and opens and loads the table. Points are found through the group's name map, so
 * tests see the objects the group holds.
 */
#pragma once

#include <QStringList>
#include <gtest/gtest.h>

#include "design/CgPointsQV.h"
#include "design/DesignHost.h"
#include "job/points/db/JobPoint.h"
#include "support/TestSupport.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"

// Case rule and job group as a test sets them; installed for the fixture's
// life, with the group's messages collected instead of shown.
class PointsHost : public DesignHost
{
public:
    bool alnum = true;
    bool caseSensitive = true;
    CgPointsQV* job = nullptr;
    bool alphaNumericIds() const override { return alnum; }
    bool alphaNumericCaseSensitive() const override { return caseSensitive; }
    CgPointsQV* jobPointGroup() const override { return job; }
    // Memory checks asked for while loading: (limit, warn).
    QList<QPair<double, int>> memoryChecks;
    int checkLowMemory(double limit, int warn) override
    {
        memoryChecks.append({limit, warn});
        return 1;
    }
};

class PointGroupFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setDesignHost(&host);
        // The sink captures this fixture, so TearDown has to clear it before the fixture goes.
        CgPointsQV::SetMessageSink([this](const QString& t, const QString& m) { messages << t + ": " + m; });
    }
    void TearDown() override
    {
        CgPointsQV::SetMessageSink(nullptr);
        setDesignHost(nullptr);
        delete group;
    }
    // A job group over <dir>/job.dbf.
    CgPointsQV* open(const QString& file = QStringLiteral("job.dbf"))
    {
        delete group;
        group = new CgPointsQV;
        host.job = group;
        group->OpenDatabase(dir.file(file));
        group->LoadFromDatabase();
        return group;
    }
    JobPoint* add(const QString& name, double e, double n, double z = NOVALUE, int lookup = 0)
    {
        auto* p = new JobPoint(group);
        p->Init(Pnt(name, e, n, z), 1);
        // The group takes the point over only when it returns 1; otherwise it is still ours to
        // delete. On success the point is looked up by name, as the one held need not be p.
        if (group->AddOrUpdatePoint(p, 0, lookup) != 1) {
            delete p;
            return nullptr;
        }
        return dynamic_cast<JobPoint*>(group->GetNameMap().map().value(name));
    }
    JobPoint* at(const QString& name) const
    {
        return group ? dynamic_cast<JobPoint*>(group->GetNameMap().map().value(name)) : nullptr;
    }

    PointsHost host;
    qvtest::TempFolder dir;
    CgPointsQV* group = nullptr;
    QStringList messages;
};
