// A second shot of a known point averaged with it: the store is deferred,
// the point-averaging records and the shot's own records are written only
// once the averaging is confirmed, under the averaged point's ID, and a
// cancelled first averaging leaves nothing behind.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "../measure/averaging/AveragingTestSupport.h"
#include "SetupFixture.h"
#include "setup/SaveRawHelperTraverse.h"
#include "tools/Pnt.h"
#include "tools/lx/CgPoint.h"

using namespace setuptest;

namespace {

class AveragingStore : public SetupTest
{
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        avHost.raw = &raw;
        avHost.units = &app.utility;
        manager.SetHost(&avHost);
        connect();
        orientDueNorth();
    }
    // The store routine as the program runs it once the user chose to
    // average with the point of the same ID.
    void averageOnStore()
    {
        traverseHost().storeWithHelper = [this](Pnt& p, int flags, Shot*, int* side, CSaveRawHelper* helper) {
            editFlags << flags;
            handedTraverse = dynamic_cast<CSaveRawHelper_TraverseCtrl*>(helper) != nullptr;
            return handOverResult = HandOverToAveraging(&manager, helper, p, AvgSourceTotalStation, side ? *side : 1,
                                       points->FindPoint(p.GetIdTxt()));
        };
    }
    QStringList tail(int from) { return records().mid(from); }

    ScriptedAvHost avHost;
    CCoordAv_CollectionManager manager;
    bool handedTraverse = false;
    int handOverResult = 0;
};

QString Pa(int index, double n, double e, double z, const QString& stamp)
{
    return QStringLiteral("PA,PN100,TI%1,MTTS,N %2,E %3,EL%4,DT%5,PD,SV,DN,DE,DZ,ST")
        .arg(index)
        .arg(n, 0, 'f', 4)
        .arg(e, 0, 'f', 4)
        .arg(z, 0, 'f', 4)
        .arg(stamp);
}

TEST_F(AveragingStore, SecondShotAveragedAndApplied)
{
    int averaged = -1;
    ASSERT_EQ(ctrl->StoreShot(Shot(0, 90, 10.0, 1.5), MK_Plain, "100", nullptr, nullptr, &averaged), 1);
    EXPECT_EQ(averaged, 0) << "a plain store is not averaged";
    CgPoint* p100 = points->FindPoint("100");
    ASSERT_NE(p100, nullptr);
    // the store screen gives shot points role 1 (its flag 0x1, set in 17);
    // the fixture's stand-in screen does not
    p100->setRole(1);
    const QString firstStamp = p100->getTimeStamp();
    const int before = int(records().size());

    averageOnStore();
    avHost.answerDialog = 1;
    avHost.answerApply = 1;
    avHost.answerStore = 1;
    EXPECT_EQ(ctrl->StoreShot(Shot(0, 90, 10.02, 1.5), MK_Plain, "100", nullptr, nullptr, &averaged), 0)
        << "deferred, not stored here";
    EXPECT_EQ(averaged, 1) << "the caller learns that the shot went to averaging";
    EXPECT_TRUE(handedTraverse);
    EXPECT_EQ(handOverResult, CSaveRawHelper::StateHandedToAveraging);
    EXPECT_EQ(manager.GetPendingHelper(), nullptr) << "deleted after the flow";
    EXPECT_EQ(avHost.dialogRuns, 1);

    const QStringList lines = tail(before);
    ASSERT_GE(lines.size(), 7) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], Pa(0, 2010.0, 1000.0, 50.0, firstStamp));
    // the new observation carries the time of the store
    const QString second = lines[1];
    const QRegularExpression stamp("DT(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d),");
    const QRegularExpressionMatch m = stamp.match(second);
    ASSERT_TRUE(m.hasMatch()) << second.toStdString();
    EXPECT_EQ(second, Pa(1, 2010.02, 1000.0, 50.0, m.captured(1)));
    EXPECT_TRUE(lines[2].startsWith("SS,OP1,FP100,")) << lines[2].toStdString();
    EXPECT_EQ(lines[3], "--Coordinate Averaging (Method:Standard)");
    // notes name the observations 100 and 100.1, each 0.01 from the mean
    EXPECT_TRUE(lines[4].contains("100") && !lines[4].contains("100.1")) << lines[4].toStdString();
    EXPECT_TRUE(lines[4].contains("0.010")) << lines[4].toStdString();
    EXPECT_TRUE(lines[5].contains("100.1")) << lines[5].toStdString();
    EXPECT_TRUE(lines[5].contains("-0.010")) << lines[5].toStdString();
    EXPECT_TRUE(lines[6].startsWith("SP,PN100,N 2010.010")) << lines[6].toStdString();
    EXPECT_NEAR(p100->getPnt().GetY(), 2010.01, 1e-9);

    CCoordAverager* av = nullptr;
    ASSERT_EQ(manager.FindByPoint(p100, &av), 1);
    EXPECT_EQ(av->GetCount(), 2);
}

TEST_F(AveragingStore, CancelledFirstAveragingLeavesNothing)
{
    ASSERT_EQ(ctrl->StoreShot(Shot(0, 90, 10.0, 1.5), MK_Plain, "100"), 1);
    const QStringList before = records();
    averageOnStore();
    avHost.answerDialog = 0;
    EXPECT_EQ(ctrl->StoreShot(Shot(0, 90, 10.02, 1.5), MK_Plain, "100"), 0);
    EXPECT_EQ(avHost.dialogRuns, 1);
    EXPECT_EQ(records(), before) << "no stray record";
    EXPECT_EQ(manager.GetCount(), 0) << "no stray averager";
    EXPECT_EQ(manager.GetPendingHelper(), nullptr);
    EXPECT_NEAR(points->FindPoint("100")->getPnt().GetY(), 2010.0, 1e-9);
}

TEST_F(AveragingStore, NoAverageToApplyChangesNothing)
{
    ASSERT_EQ(ctrl->StoreShot(Shot(0, 90, 10.0, 1.5), MK_Plain, "100"), 1);
    averageOnStore();
    avHost.answerDialog = 1;
    avHost.answerApply = 1;
    avHost.answerStore = 1;
    // the user excludes every observation and still applies
    avHost.onDialog = [](CCoordAverager& copy) {
        for (int i = 0; i < copy.GetCount(); ++i)
            copy.SetObservationUsed(i, 0);
    };
    ASSERT_EQ(ctrl->StoreShot(Shot(0, 90, 10.02, 1.5), MK_Plain, "100"), 0);
    EXPECT_EQ(avHost.messages, std::vector<int>{CCoordAv_CollectionManager::TextNoAverage});
    const QStringList lines = records();
    EXPECT_TRUE(lines.filter(QRegularExpression("^SP,PN100")).isEmpty());
    EXPECT_TRUE(lines.filter("Coordinate Averaging").isEmpty());
    EXPECT_NEAR(points->FindPoint("100")->getPnt().GetY(), 2010.0, 1e-9);
}

} // namespace
