// The manager's checks on every published position, with positions sent by a
// receiver on a pseudo-terminal and published by the driver's reader thread.

#include "ManagerSupport.h"

#include "messages/RegisteredMessages.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Texts.h"

using namespace g2test;

namespace {

// Makes count equal lines for the simulated receiver: station, solution type, then 1 for a valid
// position. positions("-", 2, 3) gives "P - 2 1" three times, where "-" stands for no station.
QList<QByteArray> positions(const char* station, int solution, int count)
{
    QList<QByteArray> lines;
    for (int i = 0; i < count; ++i)
        lines << QByteArray("P ") + station + " " + QByteArray::number(solution) + " 1";
    return lines;
}

} // namespace

TEST_F(ManagerTest, ReferenceIdAlertOncePerStationAndOnlyWhileTheLinkRuns)
{
    g2.GetConfig().WorkingProfile.Reference.ID = 7;
    ASSERT_EQ(g2.Connect(nullptr), 1);
    driver()->m_AlertFlag = 1;
    // Against reference 7, the first 12 alerts and its repeat does not, 13 alerts as a new
    // station, 7 matches, "-" gives no alert, and the last 13 alerts again because the match came
    // between. That makes three.
    send({"P 12 32768 1", "P 12 32768 1", "P 13 32768 1", "P 7 32768 1", "P - 32768 1", "P 13 32768 1"});
    std::vector<ToolBarText> alerts;
    for (const ToolBarText& t : toolBarTexts())
        if (t.title == G2Text(15610))
            alerts.push_back(t);
    // An ASSERT, since the lines below index three entries.
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[0].text, G2Text(15611).arg(12).arg(7));
    EXPECT_EQ(alerts[1].text, G2Text(15611).arg(13).arg(7));
    EXPECT_EQ(alerts[2].text, G2Text(15611).arg(13).arg(7)); // after station 7 came back
    EXPECT_EQ(alerts[0].flag1, 0);
    EXPECT_EQ(alerts[0].flag2, 1);

    // The link stopped: no alert.
    clearRecords();
    // The driver's flag stands for the running link: station 12 mismatches as before, and only the
    // flag has changed.
    driver()->m_AlertFlag = 0;
    send({"P 12 32768 1"});
    for (const ToolBarText& t : toolBarTexts())
        EXPECT_NE(t.title, G2Text(15610));
}

// CheckReferenceId returns 0 for a mismatch to report and 1 when there is nothing to report. The
// first argument is the alert mode, in which a mismatch already seen is not reported again. The
// calls share that memory, so their order matters.
TEST_F(ManagerTest, ReferenceIdCheckWithoutAlertMode)
{
    structProfileG2& p = g2.GetConfig().WorkingProfile;
    G2Data data;
    data.m_Correction.m_StationId = QStringLiteral("12");
    p.Reference.ID = 7;
    EXPECT_EQ(g2.CheckReferenceId(0, &data), 1); // not connected: nothing to judge
    ASSERT_EQ(g2.Connect(nullptr), 1);
    EXPECT_EQ(g2.CheckReferenceId(0, &data), 0);
    EXPECT_EQ(g2.CheckReferenceId(0, &data), 0); // without alert mode every mismatch counts
    EXPECT_EQ(g2.CheckReferenceId(1, &data), 1); // the same mismatch as last time
    data.m_Correction.m_StationId.clear();
    EXPECT_EQ(g2.CheckReferenceId(0, &data), 1);
    data.m_Correction.m_StationId = QStringLiteral("12");
    // A reference ID of -1 turns the comparison off, even with a station present.
    p.Reference.ID = -1;
    EXPECT_EQ(g2.CheckReferenceId(0, &data), 1);
    p.Reference.ID = 7;
    p.Correction.Mode = 1; // no correction link
    EXPECT_EQ(g2.CheckReferenceId(0, &data), 1);
    // Back to a mode with a correction link, so that the last result comes from the null record
    // and not from the mode.
    p.Correction.Mode = 4;
    EXPECT_EQ(g2.CheckReferenceId(0, nullptr), 1); // the current data has no station
}

TEST_F(ManagerTest, RangeCheckOncePerConnectionAndNotOnTypeTwo)
{
    // An empty text means the message must be the position service's own error; a flag1 of -1
    // means no message may appear at all. Zone 32 runs from 6 to 12 degrees east, so 9.0 is on its
    // central meridian and 15.5 is outside.
    struct Case { const char* name; const char* jobKey; const char* lon; QString text; int flag1; };
    const Case cases[] = {
        {"no coordinate system", "", "9.0", QString(), 1},
        {"outside the zone", "UTM84-32N", "15.5", G2Text(26446), 1},
        {"inside the zone", "UTM84-32N", "9.0", QString(), -1},
    };
    for (const Case& c : cases) {
        // Each case starts without the mapping folder; the case with an empty key leaves it
        // missing.
        QDir(CGPSPosition::MappingFolder()).removeRecursively();
        if (*c.jobKey) {
            ASSERT_TRUE(QDir().mkpath(CGPSPosition::MappingFolder()));
            CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
        }
        const QString key = QString::fromLatin1(c.jobKey);
        // The key is captured by value because the service keeps the function after this variable
        // has gone out of scope.
        positionServices().jobCoordSysName = [key] { return key; };
        // The second round shows that a new connection checks again, with its own single message.
        for (int connection = 0; connection < 2; ++connection) {
            clearRecords();
            ASSERT_EQ(g2.Connect(nullptr), 1) << c.name;
            const QByteArray tail = QByteArray(" 1 47.0 ") + c.lon;
            // A type 2 position does not use up the check: the flag is still 0 after it, so the
            // next better position is the one judged.
            send({"P - 2" + tail});
            EXPECT_EQ(g2.GetPositionChecked(), 0) << c.name;
            // Three positions that would each qualify, but at most one message may come of them.
            send({"P - 32768" + tail, "P - 32768" + tail, "P - 2048" + tail});
            EXPECT_EQ(g2.GetPositionChecked(), 1) << c.name;
            std::vector<ToolBarText> shown;
            for (const ToolBarText& t : toolBarTexts())
                if (t.title == G2Text(28465))
                    shown.push_back(t);
            if (c.flag1 < 0) {
                EXPECT_TRUE(shown.empty()) << c.name;
            } else {
                ASSERT_EQ(shown.size(), 1u) << c.name;
                EXPECT_EQ(shown[0].text,
                          c.text.isEmpty() ? g2.GetPositionService().GetErrorMessage() : c.text) << c.name;
                EXPECT_FALSE(shown[0].text.isEmpty()) << c.name;
                EXPECT_EQ(shown[0].flag1, c.flag1) << c.name;
                EXPECT_EQ(shown[0].flag2, 0) << c.name;
            }
            g2.Disconnect(1, 0);
        }
    }
    QDir(CGPSPosition::MappingFolder()).removeRecursively();
}

TEST_F(ManagerTest, FiveHertzFeedsEveryFifthPosition)
{
    const unsigned pan = QvMessages().G2_Pan, track = QvMessages().G2_SetTrack;
    ASSERT_EQ(g2.Connect(nullptr), 1);
    // Rate 4 passes on every fifth position, so 10 give 2; rates 1 and 2 pass on all 10. Without
    // following, the track is still fed and only the panning stops.
    const struct { int rate; int follow; int tracks; int pans; } cases[] = {
        {4, 1, 2, 2},
        {1, 1, 10, 10},
        {2, 0, 10, 0},
    };
    for (const auto& c : cases) {
        clearRecords();
        driver()->m_PositionRate = c.rate;
        g2.m_FollowPosition = c.follow;
        // Ten is two full groups of five, so the count does not depend on which position of a
        // group is passed on.
        send(positions("-", G2SolRtkFixed, 10));
        EXPECT_EQ(postedCount(track), c.tracks) << c.rate;
        EXPECT_EQ(postedCount(pan), c.pans) << c.rate;
    }
}

TEST_F(ManagerTest, FixSoundsOnGainAndLossOfRtkFixed)
{
    // The sounds are those of this one position after the steps before it: 2 for gaining the fix,
    // 1 for losing it. The steps of a case therefore cannot be reordered.
    struct Step { int solution; std::vector<int> sounds; };
    struct Case { const char* name; std::uint32_t model; std::vector<Step> steps; };
    useClass(QStringLiteral("G2Pyrlo"));
    // For any model, going from 0x10000 to 2048 is silent, while leaving 0x8000 sounds 1. For
    // model 0x20000001 the types 0x10000 and 0x20000 count as fixed too, so moving between them is
    // silent and dropping from 0x20000 to 2048 sounds 1.
    const Case cases[] = {
        {"any model", 0x00400001,
         {{2, {}}, {0x8000, {2}}, {0x8000, {}}, {2048, {1}}, {0x8000, {2}}, {16, {1}}, {2048, {}},
          {0x10000, {2}}, {2048, {}}}},
        {"0x20000001 counts every type from RTK fixed up", 0x20000001,
         {{0x10000, {2}}, {0x20000, {}}, {2048, {1}}, {0x8000, {2}}, {2, {1}}}},
    };
    for (const Case& c : cases) {
        g2.GetConfig().WorkingProfile.Model = c.model;
        ASSERT_EQ(g2.Connect(nullptr), 1) << c.name;
        // Empties the list, so that sounds made while connecting are not counted for the first
        // step.
        app.take();
        for (const Step& s : c.steps) {
            send(positions("-", s.solution, 1));
            EXPECT_EQ(app.take(), s.sounds) << c.name << " to " << s.solution;
        }
        g2.Disconnect(1, 0);
    }
}

TEST_F(ManagerTest, AWarningRecordBeepsAndNothingElse)
{
    const unsigned track = QvMessages().G2_SetTrack;
    ASSERT_EQ(g2.Connect(nullptr), 1);
    send({"P - 32768 1"});
    // Drops what the first position caused; only the warnings are judged below.
    app.take();
    clearRecords();
    // 16 in the last field marks a warning. Handled as a position, type 2048 after 0x8000 would
    // sound the loss, 1; instead each record gives sound 0.
    send({"P - 2048 16", "P - 2048 16"});
    EXPECT_EQ(app.take(), std::vector<int>({0, 0}));
    EXPECT_EQ(postedCount(track), 0);
    EXPECT_EQ(g2.GetLastSolutionType(), 0x8000); // the fix was not lost by a warning
    send({"P - 2048 3"}); // neither valid nor a warning
    EXPECT_TRUE(app.take().empty());
    EXPECT_EQ(postedCount(track), 0);
}

TEST_F(ManagerTest, MapViewsNeedAGridPosition)
{
    ASSERT_TRUE(QDir().mkpath(CGPSPosition::MappingFolder()));
    CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
    positionServices().jobCoordSysName = [] { return QStringLiteral("UTM84-32N"); };
    // While this is false the driver gets no position service, so its position stays without grid
    // coordinates.
    bool service = true;
    driverServices().positionService = [&]() -> CGPSPosition* { return service ? &g2.GetPositionService() : nullptr; };
    std::vector<Pnt> centred;
    std::vector<double> shownNorth;
    int locked = 0;
    managerServices().centerOnPoint = [&](const Pnt& p) { centred.push_back(p); };
    managerServices().showGnssPosition = [&](double n, double, double, double, double) { shownNorth.push_back(n); };
    managerServices().mapLocked = [&] { return locked; };
    ASSERT_EQ(g2.Connect(nullptr), 1);
    PublishingDriver* d = driver();
    const struct { const char* name; int solution; double lon; bool service; int locked; bool centred, shown; } cases[] = {
        {"converted", G2SolRtkFixed, 9.0, true, 0, true, true},
        {"outside the range", G2SolRtkFixed, 15.5, true, 0, false, false},
        {"not converted", G2SolRtkFixed, 9.0, false, 0, false, false},
        {"no solution", G2SolNone, 9.0, true, 0, false, false},
        {"map locked", G2SolRtkFixed, 9.0, true, 1, false, true},
    };
    for (const auto& c : cases) {
        centred.clear();
        shownNorth.clear();
        locked = c.locked;
        service = c.service;
        // The record is filled and published directly on this thread, without the pseudo-terminal,
        // so there is no reader thread to wait for.
        d->m_Working.m_Valid = 1;
        d->m_Working.m_Position.m_SolutionType = c.solution;
        d->m_Working.m_Position.m_Geod.m_Lat = 47.0;
        d->m_Working.m_Position.m_Geod.m_Lon = c.lon;
        d->PublishPosition(1, 0);
        G2Data data;
        // The published copy holds the converted grid values that both views are compared with.
        ASSERT_EQ(g2.GetCurrentData(&data), 1);
        g2.PanToPosition();
        g2.ShowPositionInView();
        // Both views need a converted position; a locked map stops only the centring, and the
        // position is still shown.
        ASSERT_EQ(centred.size(), c.centred ? 1u : 0u) << c.name;
        ASSERT_EQ(shownNorth.size(), c.shown ? 1u : 0u) << c.name;
        if (c.centred) {
            // The point's Y is north and its X is east.
            EXPECT_EQ(centred[0].GetY(), data.m_Position.m_Cart.m_North) << c.name;
            EXPECT_EQ(centred[0].GetX(), data.m_Position.m_Cart.m_East) << c.name;
            EXPECT_NEAR(centred[0].GetY(), 5205164, 1) << c.name; // GeoConvert: 32n 500000 5205164
        }
        if (c.shown)
            EXPECT_EQ(shownNorth[0], data.m_Position.m_Cart.m_North) << c.name;
    }
    QDir(CGPSPosition::MappingFolder()).removeRecursively();
}

TEST_F(ManagerTest, EveryPositionReachesTheObservationBarBeforeTheMapPost)
{
    const unsigned track = QvMessages().G2_SetTrack;
    std::vector<int> flags;
    // Runs while the positions are being published, so it takes the fixture's lock before touching
    // the shared list. The 0 it adds marks the bar's place among the posted messages.
    managerServices().showObservationPosition = [this, &flags](const G2Data& data, int position, int tilt) {
        std::lock_guard<std::mutex> g(lock);
        posted.push_back(0); // the bar's turn, in the same order as the posts
        // Packs three values into one number: position 1 and tilt 0 add 10 to a hundred times the
        // solution type.
        flags.push_back(data.m_Position.m_SolutionType * 100 + position * 10 + tilt);
    };
    ASSERT_EQ(g2.Connect(nullptr), 1);
    clearRecords();
    send(positions("-", G2SolRtkFixed, 3));
    // Taken only after send has returned: the callback needs the same lock and would wait for it.
    std::lock_guard<std::mutex> g(lock);
    EXPECT_EQ(flags, std::vector<int>(3, G2SolRtkFixed * 100 + 10));
    std::vector<unsigned> order;
    // Other messages posted for a position, such as panning, are left out; only the bar and the
    // track are compared.
    for (unsigned m : posted)
        if (m == 0 || m == track)
            order.push_back(m);
    EXPECT_EQ(order, std::vector<unsigned>({0, track, 0, track, 0, track}));
}
