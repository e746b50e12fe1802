// The seed position dialog: both entry modes converting both ways as PROJ
// does, deviations in the job's coordinate order, picks with and without a
// geodetic position, the refusals of OK and what reaches the receiver.
#include <QWidget>
#include <cmath>

#include "BaseSetupSupport.h"
#include "gnss/dialogs/GPSDlgSeed.h"

namespace {

using namespace basetest;

// Fixture for the seed dialog tests. run() opens a dialog, lets the test drive it and leaves what
// it saw in seed, seenTitle, deviationsHidden and prompts. gtest builds a new fixture for each
// test, but run() does not empty prompts, so a test that runs the dialog repeatedly and counts
// notices has to clear them itself.
class SeedDialogTest : public BaseTest
{
public:
    void SetUp() override
    {
        BaseTest::SetUp();
        // The lambda reads picked when the dialog calls it, so pick() can change the point while
        // the dialog is up.
        g2ReferenceHost().runPointPicker = [this] { return picked; };
    }

    // Runs the dialog; fill acts on it once it is up, then OK is pressed.
    // IDOK when it was accepted; the notices it showed go to prompts.
    int run(const std::function<void(CGPSDlgSeed&)>& fill, int showDeviations = 1, const QString& title = QString())
    {
        // The answer is queued before the modal call that consumes it. It holds dialog by
        // reference, which is valid because DoModalWithTitle returns before dialog goes out of
        // scope.
        CGPSDlgSeed dialog(g2);
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            seenTitle = dialog.GetTitle();
            // Never shown in a scripted run: hidden means hidden on purpose.
            deviationsHidden = dialog.Edit(CGPSDlgSeed::IdDev0).GetWidget()->isHidden()
                               && dialog.Edit(CGPSDlgSeed::IdDev2).GetWidget()->isHidden();
            if (fill)
                fill(dialog);
            // A refused OK shows its notice, recorded here.
            ModalScript::QueueAnswer([this](CDialog*, const QString& text) {
                prompts << text;
                return 1;
            });
            return IDOK;
        });
        const int result = dialog.DoModalWithTitle(showDeviations, title);
        // The notice's answer stays queued when OK was accepted.
        if (result == IDOK)
            ModalScript::Clear();
        // Read whatever the result was, so callers check the returned value before they rely on
        // seed.
        dialog.GetSeedPosition(&seed);
        return result;
    }
    // Sets the text and then sends the notification of a field losing the focus, as when a user
    // leaves it. The control id goes in the low word and the notification code in the high word.
    static void type(CGPSDlgSeed& d, UINT id, const QString& text)
    {
        d.Edit(id).SetWindowText(text);
        d.WindowProc(WM_COMMAND, MAKELONG(WORD(id), EN_KILLFOCUS), 0);
    }
    static void mode(CGPSDlgSeed& d, int m)
    {
        // Selecting an entry from code does not raise CBN_SELCHANGE in Win32, so the message is
        // sent by hand to make the dialog change its mode.
        d.ModeCombo().SelectByData(m, 1);
        d.WindowProc(WM_COMMAND, MAKELONG(WORD(CGPSDlgSeed::IdMode), CBN_SELCHANGE), 0);
    }
    void pick(CGPSDlgSeed& d, CgPoint* point)
    {
        // Has to be set before the click, because the picker hook reads it while the click is
        // being handled.
        picked = point;
        d.WindowProc(WM_COMMAND, MAKELONG(WORD(XGDlg::IdMiddle), BN_CLICKED), 0);
    }
    // Eight decimals of a degree are about 1.1 mm on the ground, fine enough for the tolerances
    // used below. Latitude and longitude differ only in the prefix style.
    QString lat(double v) { return units.FormatAngle(v, 0, UA_DecDeg, UA_DmsPrefix1, 8); }
    QString lon(double v) { return units.FormatAngle(v, 0, UA_DecDeg, UA_DmsPrefix2, 8); }

    CgPoint* picked = nullptr;
    // Read by the dialog hook of the last test: true types a latitude before OK, false leaves the
    // entries untouched.
    bool typeSeed = false;
    G2DataPosGeod seed;
    QString seenTitle;
    bool deviationsHidden = false;
    QStringList prompts;
};

// Each way of giving a position, and each way of giving none.
TEST_F(SeedDialogTest, ModesEntriesAndPicksGiveTheSeed)
{
    if (!HaveTool("cs2cs"))
        GTEST_SKIP() << "cs2cs of PROJ (proj-bin) is needed";
    useSystem();
    const Llh geo{47.3811111111, 8.5422222222, 455.25};
    // The grid values do not belong to geo: the height is 408 here and 455.25 there. A result
    // equal to geo therefore shows that the geodetic position was taken, not the grid one
    // converted.
    CgPoint* withGeodetic = addPoint("G1", 5248000.0, 466000.0, 408.0, &geo);
    CgPoint* gridOnly = addPoint("P2", 5249123.456, 467234.567, 412.5);
    // The geographic side is ordered latitude, longitude and the UTM side easting, northing, so
    // gridOfGeo[0] is the easting and gridOfGeo[1] the northing.
    const QList<double> gridOfGeo = Cs2cs("EPSG:4326", "EPSG:32632", geo.lat, geo.lon, geo.h);
    const QList<double> geoOfGrid = Cs2cs("EPSG:32632", "EPSG:4326", 467234.567, 5249123.456, 412.5);
    ASSERT_EQ(gridOfGeo.size(), 3);
    ASSERT_EQ(geoOfGrid.size(), 3);

    struct Case
    {
        const char* name;
        // May be null, in which case OK is pressed on the untouched dialog.
        std::function<void(CGPSDlgSeed&)> fill;
        bool accepted;
        // The expected position and deviations are compared only for accepted cases; the refused
        // ones carry zeros as filler.
        Llh expected;
        // In the order latitude, longitude, height.
        double sd[3];
    };
    const Case cases[] = {
        {"geodetic typed",
         [&](CGPSDlgSeed& d) {
             type(d, CGPSDlgSeed::IdValue0, lat(geo.lat));
             type(d, CGPSDlgSeed::IdValue1, lon(geo.lon));
             type(d, CGPSDlgSeed::IdValue2, QStringLiteral("455.250"));
             type(d, CGPSDlgSeed::IdDev2, QStringLiteral("0.250"));
         },
         true, geo, {0, 0, 0.25}},
        {"grid typed",
         [&](CGPSDlgSeed& d) {
             mode(d, 1);
             EXPECT_EQ(d.GetText(12), "UTM84-32N");
             type(d, CGPSDlgSeed::IdValue0, QStringLiteral("5249123.456"));
             type(d, CGPSDlgSeed::IdValue1, QStringLiteral("467234.567"));
             type(d, CGPSDlgSeed::IdValue2, QStringLiteral("412.500"));
         },
         true, {geoOfGrid[0], geoOfGrid[1], 412.5}, {0, 0, 0}},
        {"grid there and back", [&](CGPSDlgSeed& d) {
             mode(d, 1);
             type(d, CGPSDlgSeed::IdValue0, QStringLiteral("5249123.456"));
             type(d, CGPSDlgSeed::IdValue1, QStringLiteral("467234.567"));
             type(d, CGPSDlgSeed::IdValue2, QStringLiteral("412.500"));
             mode(d, 0);
             EXPECT_TRUE(d.GetText(12).isEmpty());
             mode(d, 1);
             // Two conversions, grid to geodetic and back, may lose no more than a millimetre.
             EXPECT_NEAR(d.GetNorthing(), 5249123.456, 0.001);
         },
         true, {geoOfGrid[0], geoOfGrid[1], 412.5}, {0, 0, 0}},
        {"picked with a geodetic position", [&](CGPSDlgSeed& d) {
             pick(d, withGeodetic);
             EXPECT_EQ(d.GetMode(), 0);
             EXPECT_NEAR(d.GetNorthing(), gridOfGeo[1], 0.001);
             EXPECT_NEAR(d.GetEasting(), gridOfGeo[0], 0.001);
         },
         true, geo, {0.011, 0.012, 0.021}},
        {"picked grid point", [&](CGPSDlgSeed& d) {
             // Typed before the pick on purpose: the expected deviations are 0, so picking a point
             // replaces the 0.5 instead of keeping it.
             type(d, CGPSDlgSeed::IdDev0, QStringLiteral("0.5"));
             pick(d, gridOnly);
         },
         true, {geoOfGrid[0], geoOfGrid[1], 412.5}, {0, 0, 0}},
        {"picked in grid mode", [&](CGPSDlgSeed& d) {
             mode(d, 1);
             pick(d, gridOnly);
             EXPECT_EQ(d.GetMode(), 1);
         },
         true, {geoOfGrid[0], geoOfGrid[1], 412.5}, {0, 0, 0}},
        {"no geodetic entry", nullptr, false, {0, 0, 0}, {0, 0, 0}},
        {"no grid entry", [&](CGPSDlgSeed& d) { mode(d, 1); }, false, {0, 0, 0}, {0, 0, 0}},
        {"nothing picked", [&](CGPSDlgSeed& d) { pick(d, nullptr); }, false, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        const int result = run(c.fill);
        EXPECT_EQ(seenTitle, CLoadStr(CGPSDlgSeed::TextTitle));
        EXPECT_FALSE(deviationsHidden);
        if (!c.accepted) {
            EXPECT_NE(result, IDOK);
            // Stops here when the count is wrong, since prompts[0] must exist for the next check.
            ASSERT_EQ(prompts.size(), 1);
            EXPECT_EQ(prompts[0], CLoadStr(CGPSDlgSeed::TextNoPosition));
            continue;
        }
        ASSERT_EQ(result, IDOK);
        EXPECT_TRUE(prompts.isEmpty());
        EXPECT_NEAR(seed.m_Lat, c.expected.lat, 1e-8);
        // A degree of longitude is shorter than one of latitude: at 47.38 degrees 1.4e-8 is about
        // 1.1 mm, the same ground distance as 1e-8 of latitude.
        EXPECT_NEAR(seed.m_Lon, c.expected.lon, 1.4e-8);
        EXPECT_NEAR(seed.m_Height, c.expected.h, 0.001);
        EXPECT_NEAR(seed.m_SdLat, c.sd[0], 1e-9);
        EXPECT_NEAR(seed.m_SdLon, c.sd[1], 1e-9);
        EXPECT_NEAR(seed.m_SdHeight, c.sd[2], 1e-9);
    }
}

// Grid entry in a job whose system does not convert: OK refuses, and no
// position reaches the receiver.
TEST_F(SeedDialogTest, AFailedConversionIsNoSeed)
{
    // useSystem() is not called in this test, which is what makes the conversion fail.
    const int result = run([&](CGPSDlgSeed& d) {
        mode(d, 1);
        type(d, CGPSDlgSeed::IdValue0, QStringLiteral("5249123.456"));
        type(d, CGPSDlgSeed::IdValue1, QStringLiteral("467234.567"));
        mode(d, 0);
        EXPECT_EQ(d.Seed().m_Lat, 0.0);
        mode(d, 1);
        EXPECT_EQ(d.GetNorthing(), 0.0) << "the failed conversion clears the grid form";
        // A northing typed again after the clearing leaves the form filled in, so the refusal
        // comes from the conversion and not from an empty entry.
        type(d, CGPSDlgSeed::IdValue0, QStringLiteral("5249123.456"));
    });
    EXPECT_NE(result, IDOK);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0], CLoadStr(CGPSDlgSeed::TextNoPosition));
}

// In grid mode the deviations follow the job's order: with easting first,
// the first deviation is the easting's (the longitude's).
TEST_F(SeedDialogTest, DeviationsFollowTheCoordinateOrder)
{
    useSystem();
    for (const int order : {1, 2}) {
        SCOPED_TRACE(order);
        ASSERT_TRUE(units.SetCoordinateOrder(order));
        run([&](CGPSDlgSeed& d) {
            mode(d, 1);
            // The same number goes into both horizontal fields, so swapping the coordinate order
            // does not change the typed position and only the deviations can differ between the
            // passes.
            type(d, CGPSDlgSeed::IdValue0, QStringLiteral("5249123.456"));
            type(d, CGPSDlgSeed::IdValue1, QStringLiteral("5249123.456"));
            type(d, CGPSDlgSeed::IdValue2, QStringLiteral("400"));
            type(d, CGPSDlgSeed::IdDev0, QStringLiteral("0.010"));
            type(d, CGPSDlgSeed::IdDev1, QStringLiteral("0.020"));
            type(d, CGPSDlgSeed::IdDev2, QStringLiteral("0.030"));
            EXPECT_EQ(d.GetText(9), CLoadStr(CGPSDlgSeed::TextSdPrefix) + units.GetCoordLabel(0, 2, 0, -1));
        });
        // The first field's 0.010 belongs to the latitude with order 1 and to the longitude with
        // order 2.
        EXPECT_DOUBLE_EQ(order == 1 ? seed.m_SdLat : seed.m_SdLon, 0.010);
        EXPECT_DOUBLE_EQ(order == 1 ? seed.m_SdLon : seed.m_SdLat, 0.020);
        EXPECT_DOUBLE_EQ(seed.m_SdHeight, 0.030);
    }
    // The loop ends with order 2, so the order of its first pass is put back.
    units.SetCoordinateOrder(1);
}

// The VRS position: its title, no deviations on screen, yet a picked
// point's deviations stay in the result.
TEST_F(SeedDialogTest, TheVrsFormHidesTheDeviationsButKeepsThem)
{
    useSystem();
    const Llh geo{47.3811111111, 8.5422222222, 455.25};
    CgPoint* point = addPoint("G1", 5248000.0, 466000.0, 408.0, &geo);
    ASSERT_EQ(run([&](CGPSDlgSeed& d) { pick(d, point); }, 0, QStringLiteral("VRS Position")), IDOK);
    EXPECT_EQ(seenTitle, "VRS Position");
    EXPECT_TRUE(deviationsHidden);
    // Compared exactly: geo.lat has ten decimals, so a trip through the eight-decimal text of the
    // entry field would show up here.
    EXPECT_DOUBLE_EQ(seed.m_Lat, geo.lat);
    EXPECT_DOUBLE_EQ(seed.m_SdLon, 0.012);
}

// What the receiver gets from a confirmed seed, and that the seed at 0, 0, 0
// never gets that far.
TEST_F(SeedDialogTest, TheReceiverGetsOnlyAConfirmedSeed)
{
    useSystem();
    ASSERT_TRUE(connectReceiver());
    // Stands in for the dialog service: it returns 1 with position filled after an accepted OK,
    // and 0 with position left alone after a refusal.
    g2TaskServices().seedDialog = [this](int, const QString& title, G2DataPosGeod* position) {
        CGPSDlgSeed dialog(g2);
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            // Only the latitude is typed. That is enough for OK to accept the position, while the
            // untouched form is refused.
            if (typeSeed)
                type(dialog, CGPSDlgSeed::IdValue0, lat(47.125));
            ModalScript::QueueAnswer(1); // the refusal's notice
            return IDOK;
        });
        if (dialog.DoModalWithTitle(1, title) != IDOK)
            return 0;
        // An accepted OK shows no notice, so its queued answer would otherwise still be waiting
        // for the next dialog.
        ModalScript::Clear();
        dialog.GetSeedPosition(position);
        return 1;
    };
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed);
        typeSeed = typed;
        // Drops the calls recorded so far, those of connecting and of the previous pass, so that
        // seen holds this pass alone.
        calls.take();
        G2DataPosGeod position;
        if (g2TaskServices().seedDialog(1, QString(), &position) == 1)
            driver->SeedReceiver(&position, 1);
        const QStringList seen = calls.take().filter("SetSeedPosition");
        if (typed)
            EXPECT_EQ(seen, QStringList{"SetSeedPosition 1 47.125"});
        else
            EXPECT_TRUE(seen.isEmpty()) << seen.join('|').toStdString();
    }
}

} // namespace
