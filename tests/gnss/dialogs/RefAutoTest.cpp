// The reference station on an averaged position: the start on the receiver,
// averaging scripted epochs (across 180 degrees too, each copy once), and OK
// in both modes with the one-point local transformation.
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

#include "BaseSetupSupport.h"
#include "messages/RegisteredMessages.h"
#include "coordsys/CtrlPnt.h"
#include "coordsys/Transform.h"
#include "coordsys/TransformServices.h"
#include "gnss/config/structToleranceG2.h"
#include "gnss/core/G2Texts.h"
#include "gnss/dialogs/GPSDlgRefAuto.h"
#include "ui/dialogs/BottomButton.h"

namespace {

using namespace basetest;

class RefAutoTest : public BaseTest
{
public:
    void SetUp() override
    {
        BaseTest::SetUp();
        profile().Tolerance[0] = structToleranceG2();
        profile().Tolerance[0].SVComputed = 5;
        TransformServices& t = transformServices();
        t = TransformServices();
        t.wgsToGrid = [this](double lat, double lon, double h, double* n, double* e, double* z) {
            return int(g2.GetPositionService().WgsToGrid(lat, lon, h, n, e, z));
        };
        t.jobToMetres = [](double v) { return v; };
        t.metresToJob = [](double v) { return v; };
        t.projectSettingsPath = [this] { return jobDir.file("job.loc"); };
        t.rawFile = [this] { return &raw; };
        raw.SetUtility(&units);
        g2ReferenceHost().transform = [this] { return &transform; };
    }
    void TearDown() override
    {
        transformServices() = TransformServices();
        BaseTest::TearDown();
    }

    CGPSDlgRefAuto* start(int mode, const QString& key = QStringLiteral("UTM84-32N"))
    {
        useSystem(key);
        EXPECT_TRUE(connectReceiver());
        CGPSDlgRefAuto* d = CGPSDlgRefAuto::Open(g2, mode);
        d->SetClock([this] { return clock; });
        d->Restart();
        return d;
    }
    // One epoch from the receiver, waited for until the dialog handled it.
    void epoch(CGPSDlgRefAuto* d, const Llh& p, int sats = 9, int valid = 1)
    {
        const std::uint64_t before = d->HandledCopies();
        send({Pos(p, G2SolAutonomous, sats, valid)});
        ASSERT_TRUE(qvtest::PumpUntil([&] { return d->HandledCopies() > before; }, 5000));
    }
    QStringList linesSeen() const
    {
        QStringList out;
        for (const QByteArray& l : rx.received())
            if (l.startsWith("ROVERIN") || l.startsWith("STOPLINK"))
                out << QString::fromLatin1(l.trimmed());
        return out;
    }
    void answer(int result)
    {
        ModalScript::QueueAnswer([this, result](CDialog*, const QString& text) {
            prompts << text;
            return result;
        });
    }

    CTransform transform;
    std::uint64_t clock = 1000;
    QStringList prompts;
};

// Start gives the receiver no correction input and stops its link, then
// feeds the dialog; with an active local transformation the user may stop
// first, and without a receiver nothing starts.
TEST_F(RefAutoTest, StartTurnsTheReceiverAutonomous)
{
    useSystem();
    ASSERT_TRUE(connectReceiver());
    const int connected = int(linesSeen().size());
    CGPSDlgRefAuto* d = CGPSDlgRefAuto::Open(g2, 0);
    EXPECT_TRUE(d->IsWindowVisible());
    EXPECT_EQ(g2.m_ReferenceFeed.load(), 1);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return linesSeen().size() >= connected + 2; }, 5000));
    EXPECT_EQ(linesSeen().mid(connected), (QStringList{"ROVERIN -1", "STOPLINK"}));
    EXPECT_FALSE(d->GetLeftButton()->IsWindowEnabled());
    EXPECT_FALSE(d->NameEdit().IsWindowVisible()) << "mode 0 has no known point";

    // Cancel stops the feed; the profile keeps its reference.
    d->OnCancel();
    EXPECT_EQ(g2.m_ReferenceFeed.load(), 0);
    EXPECT_FALSE(d->IsWindowVisible());
    const std::uint64_t handled = d->HandledCopies();
    send({Pos({47.4, 8.5, 500})});
    QCoreApplication::processEvents();
    EXPECT_EQ(d->HandledCopies(), handled);
    EXPECT_EQ(profile().Reference.Latitude, 0.0);

    // An active transformation: no to the question cancels before anything.
    transform.Method = 2;
    const int seen = int(linesSeen().size());
    answer(0);
    d = CGPSDlgRefAuto::Open(g2, 1);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0], CLoadStr(CGPSDlgRefAuto::TextTransformActive));
    EXPECT_EQ(g2.m_ReferenceFeed.load(), 0);
    EXPECT_FALSE(d->IsWindowVisible());
    EXPECT_EQ(int(linesSeen().size()), seen);

    // No receiver: told, and nothing starts.
    transform.Method = 0;
    g2.Disconnect(1, 0);
    prompts.clear();
    answer(1);
    d = CGPSDlgRefAuto::Open(g2, 0);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0], CLoadStr(92104));
    EXPECT_EQ(g2.m_ReferenceFeed.load(), 0);
}

// Accepted epochs make the mean, with count and elapsed minutes; refused
// ones say why and are not averaged; a copy handled once is not averaged
// again; Restart begins a new mean but keeps the shown one.
TEST_F(RefAutoTest, EpochsAverageOnceEachWithTheirStatus)
{
    CGPSDlgRefAuto* d = start(0);
    const std::vector<Llh> epochs = {{47.40001, 8.50002, 500.1}, {47.40003, 8.50001, 500.4}, {47.40002, 8.50006, 499.9}};
    epoch(d, epochs[0]);
    EXPECT_EQ(d->GetCount(), 1) << d->GetStatusText().toStdString();
    EXPECT_TRUE(d->GetLeftButton()->IsWindowEnabled());
    EXPECT_FALSE(d->GetText(0).isEmpty());
    clock += 90000; // a minute and a half
    epoch(d, epochs[1]);
    epoch(d, epochs[2]);
    ASSERT_EQ(d->GetCount(), 3);
    double lat = 0, lon = 0, h = 0;
    for (const Llh& e : epochs) {
        lat += e.lat / 3;
        lon += e.lon / 3;
        h += e.h / 3;
    }
    EXPECT_NEAR(d->GetAvgLat(), lat, 1e-11);
    EXPECT_NEAR(d->GetAvgLon(), lon, 1e-11);
    EXPECT_NEAR(d->GetAvgHeight(), h, 1e-9);
    EXPECT_EQ(d->GetStatusText(), g2ref::Filled(CGPSDlgRefAuto::TextAveraged, {"3", "1.5"}));
    EXPECT_EQ(d->GetText(7), d->GetStatusText());

    // The same copy posted again is not averaged twice.
    d->SendMessage(QvMessages().GNSS_Reference_Message, 0, 0);
    d->SendMessage(QvMessages().GNSS_Reference_Message, 0, 0);
    EXPECT_EQ(d->GetCount(), 3);

    // Too few satellites for the profile's first tolerance mode: the reason.
    epoch(d, {10.0, 10.0, 10.0}, 3);
    EXPECT_EQ(d->GetCount(), 3);
    EXPECT_EQ(d->GetStatusText(), CLoadStr(CGPSDlgRefAuto::TextRejected) + G2Text(27044) + ".");
    // A record whose position flag is 0 is not averaged either.
    G2Data flagged;
    flagged.m_Valid = 0;
    flagged.m_Position.m_SolutionType = G2SolAutonomous;
    flagged.m_Position.m_Geod = {};
    flagged.m_Position.m_Geod.m_Lat = 10;
    flagged.m_Position.m_Geod.m_Lon = 10;
    flagged.m_Position.m_Geod.m_SdLat = flagged.m_Position.m_Geod.m_SdLon = flagged.m_Position.m_Geod.m_SdHeight = 1;
    flagged.m_Satellites.m_SatsUsed = 9;
    const std::uint64_t handled = d->HandledCopies();
    d->UpdateReferencePosition(flagged);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return d->HandledCopies() > handled; }, 5000));
    EXPECT_EQ(d->GetCount(), 3);
    EXPECT_NEAR(d->GetAvgLat(), lat, 1e-11);
    EXPECT_TRUE(d->GetStatusText().startsWith(CLoadStr(CGPSDlgRefAuto::TextRejected)));

    const QString shown = d->GetText(0);
    d->Restart();
    EXPECT_EQ(d->GetCount(), 0);
    EXPECT_EQ(d->GetText(0), shown) << "shown until the next message";
    epoch(d, {47.5, 8.6, 600});
    EXPECT_EQ(d->GetCount(), 1);
    EXPECT_DOUBLE_EQ(d->GetAvgLat(), 47.5);
    EXPECT_DOUBLE_EQ(d->GetAvgHeight(), 600);
}

// Longitudes either side of 180 degrees average near 180, not near 0.
TEST_F(RefAutoTest, TheMeanStaysWholeAcrossTheAntimeridian)
{
    // A geographic job system: the positions have a grid everywhere.
    CGPSDlgRefAuto* d = start(0, QStringLiteral("LL84"));
    epoch(d, {-16.5, 179.9999, 30});
    epoch(d, {-16.5, -179.9997, 32});
    ASSERT_EQ(d->GetCount(), 2);
    const double off = std::remainder(d->GetAvgLon() - 180.0001, 360.0);
    EXPECT_NEAR(off, 0.0, 1e-9) << d->GetAvgLon();
    EXPECT_NEAR(d->GetAvgHeight(), 31, 1e-9);
}

// OK in mode 0: the average is the profile's reference and saved, the point
// stored or not, the base records written, the link page opened.
TEST_F(RefAutoTest, OkInModeZeroSetsUpTheBase)
{
    for (const int yes : {1, 0}) {
        SCOPED_TRACE(yes);
        CGPSDlgRefAuto* d = start(0);
        epoch(d, {47.40001, 8.50002, 500.1});
        epoch(d, {47.40003, 8.50004, 500.3});
        opened.clear();
        prompts.clear();
        QFile::remove(dir.path() + "/Settings.xml");
        const int before = int(records().size());
        storeName = yes ? QStringLiteral("AVG1") : QStringLiteral("AVG2");
        answer(yes);
        d->OnOK();
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0], CLoadStr(CGPSDlgRefAuto::TextStoreAsk));
        EXPECT_EQ(g2.m_ReferenceFeed.load(), 0);
        EXPECT_DOUBLE_EQ(profile().Reference.Latitude, d->GetAvgLat());
        EXPECT_DOUBLE_EQ(profile().Reference.Longitude, d->GetAvgLon());
        EXPECT_TRUE(settingsText().contains(QString::number(d->GetAvgLat(), 'f', 5)));
        EXPECT_EQ(driver->m_ReferencePositionSet, 1);
        EXPECT_TRUE(opened.contains("antenna page"));
        EXPECT_TRUE(opened.contains("correction link page"));
        EXPECT_EQ(d->GetStatusText(), CLoadStr(CGPSDlgRefAuto::TextDone));
        EXPECT_FALSE(d->IsWindowVisible());
        const QStringList bp = records().mid(before).filter(QRegularExpression("^BP,"));
        ASSERT_EQ(bp.size(), 1);
        EXPECT_TRUE(bp[0].startsWith(yes ? QStringLiteral("BP,PNAVG1,") : QStringLiteral("BP,PN0,"))) << bp[0].toStdString();
        if (yes) {
            CgPoint* p = store->FindPoint("AVG1");
            ASSERT_NE(p, nullptr);
            EXPECT_DOUBLE_EQ(p->GetLat(), d->GetAvgLat());
            // The store screen got the average in the job's grid.
            double n = 0, e = 0, z = 0;
            g2.GetPositionService().WgsToGrid(d->GetAvgLat(), d->GetAvgLon(), d->GetAvgHeight(), &n, &e, &z);
            EXPECT_NEAR(p->getPnt().GetY(), n, 0.001);
            EXPECT_NEAR(p->getPnt().GetX(), e, 0.001);
        }
        g2.Disconnect(1, 0);
    }
}

// Mode 1: without a known point OK refuses; with one the average and the
// point make the single control pair, solved as the transformation solves it
// itself, with or without the scale factors; its settings and record are
// written.
TEST_F(RefAutoTest, OkInModeOneTiesTheAverageToTheKnownPoint)
{
    const char* question =
        "Calculate and apply the elevation factor and grid factor for scale?\r\n\r\nNote: It is not recommended to "
        "apply these combined scale factors if successive control points will be added for the determination of "
        "the similarity transformation parameters.";
    addPoint("CP1", 5250100.0, 462000.0, 410.0);
    store->FindPoint("CP1")->getPnt();
    for (const int scale : {1, 0}) {
        SCOPED_TRACE(scale);
        // After the first pass the transformation is active: go on anyway.
        if (transform.IsActive())
            answer(1);
        CGPSDlgRefAuto* d = start(1);
        EXPECT_TRUE(d->NameEdit().IsWindowVisible());
        epoch(d, {47.40001, 8.50002, 500.1});

        // An unknown name clears the known point: OK refuses.
        d->NameEdit().SetWindowText(QStringLiteral("NOPE"));
        d->WindowProc(WM_COMMAND, MAKELONG(WORD(CGPSDlgRefAuto::IdName), EN_KILLFOCUS), 0);
        EXPECT_TRUE(d->GetKnownPoint().GetIdTxt().isEmpty());
        EXPECT_TRUE(d->GetText(4).isEmpty());
        prompts.clear();
        answer(1);
        d->OnOK();
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0], CLoadStr(CGPSDlgRefAuto::TextNoKnownPoint));
        EXPECT_EQ(g2.m_ReferenceFeed.load(), 1);

        d->NameEdit().SetWindowText(QStringLiteral("CP1"));
        d->WindowProc(WM_COMMAND, MAKELONG(WORD(CGPSDlgRefAuto::IdName), EN_KILLFOCUS), 0);
        ASSERT_EQ(d->GetKnownPoint().GetIdTxt(), "CP1");
        EXPECT_EQ(d->GetText(4), units.FormatLength(5250100.0, 0, 0, 0, -1));
        epoch(d, {47.40003, 8.50004, 500.3});
        ASSERT_EQ(d->GetCount(), 2);

        QFile::remove(jobDir.file("job.loc"));
        const int before = int(records().size());
        prompts.clear();
        answer(0);     // no new point
        answer(scale); // the scale factors
        d->OnOK();
        ASSERT_EQ(prompts.size(), 2);
        EXPECT_EQ(prompts[0], CLoadStr(CGPSDlgRefAuto::TextStoreKnownAsk));
        EXPECT_EQ(prompts[1], QString::fromLatin1(question));

        CTransform expected;
        expected.LocalizeOnePoint("CP1", QString(), 462000.0, 5250100.0, 410.0, d->GetAvgLat(), d->GetAvgLon(),
                                  d->GetAvgHeight(), scale, 0);
        EXPECT_EQ(transform.Method, 2);
        ASSERT_EQ(transform.ControlPoints.GetCount(), 1);
        EXPECT_EQ(transform.ControlPoints.GetAt(0)->DestId, "CP1");
        EXPECT_DOUBLE_EQ(transform.Similarity.TransX, expected.Similarity.TransX);
        EXPECT_DOUBLE_EQ(transform.Similarity.TransY, expected.Similarity.TransY);
        EXPECT_DOUBLE_EQ(transform.Similarity.TransZ, expected.Similarity.TransZ);
        EXPECT_DOUBLE_EQ(transform.Similarity.OriginX, expected.Similarity.OriginX);
        EXPECT_EQ(transform.Similarity.Rotation, 0);
        EXPECT_EQ(transform.ScaleFactors.Method, scale ? 2 : expected.ScaleFactors.Method);
        EXPECT_TRUE(QFileInfo::exists(jobDir.file("job.loc")));
        const QStringList added = records().mid(before);
        EXPECT_FALSE(added.filter(QStringLiteral("Local Transformation")).isEmpty()) << added.join('\n').toStdString();
        EXPECT_EQ(added.filter(QRegularExpression("^BP,PN0,")).size(), 1);
        EXPECT_EQ(driver->m_ReferencePositionSet, 1);
        EXPECT_FALSE(d->IsWindowVisible());
        g2.Disconnect(1, 0);
    }
}

} // namespace
