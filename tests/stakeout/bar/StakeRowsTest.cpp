#include "StakeComputeFixture.h"

#include "measure/bars/ObservationToolbar.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "ui/dialogs/ComboEx.h"

namespace {

constexpr COLORREF kGreen = 0x8000, kRed = 255, kBlack = 0;

struct Row
{
    QString labels[3], values[3];
    COLORREF colours[3] = {9, 9, 9};
    int result = -1;
};

class StakeRows : public StakeComputeApp
{
protected:
    Row Format(int mode)
    {
        Row r;
        r.result = bar->FormatStakeRow(mode, r.labels, r.values, r.colours);
        return r;
    }
    // A live point stakeout with the position south-west of the target and
    // the deltas given.
    void PointWith(double deltaA, double deltaB, double deltaZ = NOVALUE)
    {
        StakePointLive(4, Pnt("T", 110.0, 210.0, 5.0));
        At(100.0, 200.0, 5.0);
        bar->m_deltaA = deltaA;
        bar->m_deltaB = deltaB;
        bar->m_deltaZ = deltaZ;
        bar->m_crossingCount = -1;
    }
};

} // namespace

// Along and across words by reference mode and sign, with the coordinate
// display turned by 180 degrees swapping them; a value equal to the
// tolerance counts as within.
TEST_F(StakeRows, DeltaWordsByReferenceModeAndSign)
{
    struct Case
    {
        int refMode;
        double rotation, deltaA, deltaB;
        int along, across;
        COLORREF colourA, colourB;
    };
    const Case cases[] = {
        {0, 0, 5.0, 3.0, 24681, 24691, kRed, kRed},
        {0, 0, -5.0, -3.0, 24668, 24683, kRed, kRed},
        {0, 180, 5.0, 3.0, 24668, 24683, kRed, kRed},
        {2, 0, 5.0, 3.0, 24670, 24686, kRed, kRed},
        {2, 0, -5.0, -3.0, 24666, 24688, kRed, kRed},
        {7, 0, 0.02, -0.02, 24710, 24688, kGreen, kGreen},
        {7, 0, -0.021, 0.021, 24705, 24686, kRed, kRed},
        {8, 0, 1.0, 1.0, 24622, 24686, kRed, kRed},
        {8, 0, -1.0, 1.0, 24705, 24686, kRed, kRed},
        {4, 0, 1.0, -1.0, 24666, 24688, kRed, kRed},
        {1, 0, -0.01, 0.0, 24670, 24688, kGreen, kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("mode %1, %2 / %3, rotation %4").arg(c.refMode).arg(c.deltaA).arg(c.deltaB).arg(c.rotation).toStdString());
        app->MapRotation = c.rotation;
        PointWith(c.deltaA, c.deltaB);
        stake->SetRefMode(c.refMode); // after the position: no look-ups here
        const Row r = Format(CStakeBar::DisplayDeltas);
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.labels[0], CLoadStr(c.along));
        EXPECT_EQ(r.labels[1], CLoadStr(c.across));
        EXPECT_EQ(r.values[0], units->FormatLength(std::fabs(c.deltaA), 0, 0, 0, -1));
        EXPECT_EQ(r.values[1], units->FormatLength(std::fabs(c.deltaB), 0, 0, 0, -1));
        EXPECT_EQ(r.colours[0], c.colourA);
        EXPECT_EQ(r.colours[1], c.colourB);
        EXPECT_EQ(r.values[2], QString()) << "no vertical difference: emptied";
        EXPECT_EQ(bar->m_valuesOk, 1);
    }
    app->MapRotation = 0.0;
}

// The vertical difference column, the placeholders of a row with nothing to
// show, and the angle row that always empties the cut or fill column.
TEST_F(StakeRows, CutFillPlaceholdersAndAngles)
{
    stake->SetRefMode(StakeRefMode::North);
    PointWith(NOVALUE, NOVALUE, 0.3);
    Row r = Format(CStakeBar::DisplayDeltas);
    EXPECT_EQ(r.labels[2], CLoadStr(24637) + CLoadStr(15765));
    EXPECT_EQ(r.values[2], units->FormatLength(0.3, 0, 0, 0, -1));
    EXPECT_EQ(r.colours[2], kRed);
    EXPECT_EQ(r.values[0], QString()) << "emptied by the vertical difference";
    EXPECT_EQ(bar->m_valuesOk, 1);

    PointWith(NOVALUE, NOVALUE, -0.02);
    stake->StakeToSurface = 1;
    r = Format(CStakeBar::DisplayDeltas);
    EXPECT_EQ(r.labels[2], CLoadStr(24632)) << "at the tolerance: on grade";
    EXPECT_EQ(r.colours[2], kGreen);
    PointWith(NOVALUE, NOVALUE, -0.5);
    r = Format(CStakeBar::DisplayDeltas);
    EXPECT_EQ(r.labels[2], CLoadStr(24652) + CLoadStr(24629));
    stake->StakeToSurface = 0;

    // Nothing at all: the three placeholders and nothing to store.
    StakePointLive(4, Pnt("T", NOVALUE, NOVALUE, NOVALUE));
    At(100.0, 200.0, NOVALUE);
    r = Format(CStakeBar::DisplayNorthEast);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.values[i], CLoadStr(32107 + i));
        EXPECT_EQ(r.labels[i], QString());
        EXPECT_EQ(r.colours[i], kBlack);
    }
    EXPECT_EQ(bar->m_valuesOk, 0);

    // Angles: the target's reading and the current one, judged against the
    // profile's angle tolerance (30 arc-seconds); no cut or fill column.
    PointWith(1.0, 1.0, 0.3);
    bar->m_targetShot = Shot(45.0, 90.0, 10.0);
    bar->SetShot(Shot(45.0 + 29.0 / 3600.0, 90.0, 10.0));
    bar->m_deltaZ = 0.3;
    r = Format(CStakeBar::DisplayAngles);
    EXPECT_EQ(r.labels[0], CLoadStr(24611));
    EXPECT_EQ(r.values[0], units->FormatAngle(45.0, 0, UA_DecDeg, UA_Job, -1));
    EXPECT_EQ(r.colours[1], kGreen);
    EXPECT_EQ(r.labels[2], QString());
    EXPECT_EQ(r.values[2], QString());
    bar->SetShot(Shot(45.0 + 31.0 / 3600.0, 90.0, 10.0));
    bar->m_deltaZ = 0.3;
    EXPECT_EQ(Format(CStakeBar::DisplayAngles).colours[1], kRed);
}

// Station and offset rows of a point staked by station and offset: the side
// prefix only when the rounded offset is not zero, the station difference
// words by the rounded difference.
TEST_F(StakeRows, StationAndOffsetRows)
{
    AlignmentQV* a = NewAlignment(1000.0, 500.0, 800.0);
    AddLine(a, 500.0, 800.0, 500.0, 1000.0);
    app->SetInstrumentType(4);
    const Pnt target("T", 502.0, 850.0, 0.0);
    struct Case
    {
        double e, n;
        QString prefix;
        int stationWord, offsetWord;
    };
    const Case cases[] = {
        {500.0004, 850.0, QString(), 24720, 24686},  // shows 0.000: no side
        {500.0006, 850.0, CLoadStr(24718), 24720, 24686},
        {499.9994, 849.0, CLoadStr(24719), 24710, 24686},
        {503.0, 851.0, CLoadStr(24718), 24705, 24688},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.e);
        ASSERT_EQ(bar->StakePointOnLine(a, &target, 0, 1050.0, 2.0, nullptr), 1);
        Live();
        At(c.e, c.n, 0.0);
        const double offset = c.e - 500.0;
        Row r = Format(CStakeBar::DisplayStation);
        EXPECT_EQ(r.labels[0], CLoadStr(24698));
        EXPECT_EQ(r.values[0], units->FormatLength(c.n - 800.0 + 1000.0, 1, 0, 0, -1));
        EXPECT_EQ(r.values[1], c.prefix + units->FormatLength(std::fabs(offset), 0, 0, 0, -1));
        EXPECT_EQ(r.colours[1], kRed);
        r = Format(CStakeBar::DisplayStationDelta);
        EXPECT_EQ(r.labels[0], CLoadStr(c.stationWord));
        EXPECT_EQ(r.labels[1], CLoadStr(c.offsetWord));
        EXPECT_EQ(r.values[1], units->FormatLength(std::fabs(2.0 - offset), 0, 0, 0, -1));
    }
    // Off the line's ends nothing is computed.
    ASSERT_EQ(bar->StakePointOnLine(a, &target, 0, 1050.0, 2.0, nullptr), 1);
    Live();
    bar->ShowTrackedPosition(NOVALUE, 500.0, 0.0, 0.0, 0.0);
    Row r = Format(CStakeBar::DisplayStation);
    EXPECT_EQ(r.values[0], CLoadStr(24619));
    EXPECT_EQ(r.values[1], QString());
}

// An alignment's row: its station coloured by the stationing, the distance
// to the crossing and the side by the sight line's crossing.
TEST_F(StakeRows, AlignmentStationAndCrossingSide)
{
    AlignmentQV* a = NewAlignment(1000.0, 0.0, 0.0);
    AddLine(a, 0.0, 0.0, 100.0, 50.0);
    app->SetInstrumentType(4);
    stake->SetRefMode(StakeRefMode::North);
    stake->LineMode = 1;
    struct Case
    {
        double e, n;
        int side;
        COLORREF stationColour;
    };
    // The sight line runs south from the north origin: south of the line the
    // position is farther from it than the crossing, and north is the way.
    // Before the start the station is red (no crossing there).
    const Case cases[] = {{60.0, 10.0, 24681, kGreen}, {60.0, 45.0, 24668, kGreen}, {-20.0, -30.0, 0, kRed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        bar->StakeAlignment(a, -1, 0, 0);
        Live();
        At(c.e, c.n, 0.0);
        const Row r = Format(CStakeBar::DisplayDeltas);
        EXPECT_EQ(r.labels[0], CLoadStr(24698));
        EXPECT_EQ(r.colours[0], c.stationColour);
        if (!c.side) {
            EXPECT_EQ(bar->m_crossingCount, 0);
            continue;
        }
        ASSERT_GT(bar->m_crossingCount, 0);
        EXPECT_EQ(r.labels[1], CLoadStr(c.side));
        EXPECT_EQ(r.values[1], units->FormatLength(std::fabs(c.n - c.e / 2.0), 0, 0, 0, -1));
    }
}

// Rows go to the observation bar's stake pages 7 on in the order 2, 4, 1,
// 8, 16, 32 of the mask; never more than its four rows.
TEST_F(StakeRows, MaskRowsReachTheObservationBar)
{
    CObservationToolbar* obs = QVGetObservationToolbar();
    ASSERT_NE(obs, nullptr);
    obs->SetupPages(1);
    obs->SetActive(1, 4);
    const auto pageOf = [obs](int item) {
        CObservationPage page(0, 0, 0);
        obs->EditPages([&](CObservationPages& pages) {
            int index = -1;
            if (pages.Find(3, item, index))
                page = *pages.GetAt(index);
        });
        return page;
    };
    stake->SetRefMode(StakeRefMode::North);
    PointWith(5.0, 3.0);
    // The stakeout started in a graphical method, which hides the stake pages;
    // the numeric display shows them again.
    obs->SetActive(1, 4);
    bar->m_targetShot = Shot(45.0, 90.0, 10.0);
    struct Case
    {
        int mask, rows;
        std::vector<QString> firstValues; // value 1 of pages 7, 8, ...
    };
    const QString north = units->FormatLength(10.0, 0, 0, 0, -1);
    const QString angle = units->FormatAngle(45.0, 0, UA_DecDeg, UA_Job, -1);
    const QString direction = units->FormatAngle(45.0, 1, UA_DecDeg, UA_Job, -1);
    const Case cases[] = {
        {6, 2, {north, direction}},
        {7, 3, {north, direction, angle}},
        // The fifth row (16) would land on page 7 again: it is not sent.
        {2 | 4 | 1 | 8 | 16, 4, {north, direction, angle, CLoadStr(24619)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        obs->EditPages([](CObservationPages& pages) {
            for (int item = 7; item <= 10; ++item)
                pages.SetValues(3, item, QString(), QString(), QString(), 0, 0, 0);
        });
        bar->m_displayMask = c.mask;
        bar->SetShot(Shot(46.0, 90.0, 10.0)); // the position again: (100, 200) to (110, 210)
        EXPECT_EQ(bar->RowsSent(), c.rows);
        for (size_t i = 0; i < c.firstValues.size(); ++i)
            EXPECT_EQ(pageOf(7 + int(i)).m_values[0], c.firstValues[i]) << i;
    }
    EXPECT_EQ(pageOf(7).m_labels[0], CLoadStr(24681));
    bar->m_displayMask = 0;
}

// Choosing a display mode in the bar's list rebuilds the row in that mode.
TEST_F(StakeRows, DisplayListChangeRebuildsTheRow)
{
    CObservationToolbar* obs = QVGetObservationToolbar();
    ASSERT_NE(obs, nullptr);
    obs->SetupPages(1);
    obs->SetActive(1, 1);
    stake->SetRefMode(StakeRefMode::North);
    PointWith(5.0, 3.0);
    obs->SetActive(1, 1); // as above: the stake page shown again
    bar->DisplayCombo()->SelectByData(CStakeBar::DisplayNorthEast, 1);
    bar->SendMessage(WM_COMMAND, MAKELONG(WORD(CStakeBar::IdDisplayCombo), CBN_SELCHANGE), 0);
    EXPECT_EQ(bar->DisplayMode(), CStakeBar::DisplayNorthEast);
    QString label;
    obs->EditPages([&](CObservationPages& pages) {
        int index = -1;
        if (pages.Find(3, 7, index))
            label = pages.GetAt(index)->m_labels[0];
    });
    EXPECT_EQ(label, CLoadStr(24658));
}
