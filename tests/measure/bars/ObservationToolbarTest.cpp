// The observation bar in the main window: page sets and stepping, the text
// size and its setting, the total-station and GNSS texts, alignment values
// against built and real alignments, producers on worker threads, and the
// bar as the user sees it.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QWidget>
#include <atomic>
#include <cmath>
#include <thread>

#include "app/AppObservationHost.h"
#include "app/AppT2Measure.h"
#include "frame/FrameFixture.h"
#include "design/AlignmentCollectionQV.h"
#include "design/AlignmentQV.h"
#include "design/Alignments.h"
#include "design/AlignmentsCollectionQV.h"
#include "design/LXDocQV.h"
#include "design/landxml/LandXML.h"
#include "gnss/config/structElectronicBubbleG2.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2Data.h"
#include "measure/bars/ObservationToolbar.h"
#include "platform/mfc/CmdUI.h"
#include "tools/HiDpi.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/Shot.h"
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"
#include "ui/units/CSurveyUtility.h"

using namespace frametest;

namespace {

// Stands in for a receiver that has a tilt sensor and tilt compensation; the rest of its behaviour
// comes from G2Base. The level page (2, 12) needs such a driver: with the fixture's null driver,
// GnssTexts expects that page to stay off.
struct TiltDriver : G2Base
{
    int HasTiltSensor() override { return 1; }
    int HasTiltCompensation() override { return 1; }
};

// Puts a real observation bar into the test frame and swaps its services for functions the tests
// control. The tests feed the bar through SetupPages, ShowObservation or ShowGnssPosition and read
// the outcome at two levels: Page() gives the stored page data, GetShownText() and
// GetShownColour() give what has reached the controls.
class ObsBar : public FrameFixture
{
protected:
    void SetUp() override
    {
        // Goes in before the base set-up, because the bar is fetched from the frame right after it
        // and must by then be the real class; otherwise the dynamic_cast below gives null and the
        // set-up stops.
        realBars.insert(int(FrameBar::Observation));
        FrameFixture::SetUp();
        bar = dynamic_cast<CObservationToolbar*>(frame->GetBar(FrameBar::Observation));
        ASSERT_NE(bar, nullptr);
        // A copy, taken before the functions below are replaced. observationServices() hands out
        // one shared object by reference, so a change made in a test would otherwise reach the
        // tests that follow.
        saved = observationServices();
        InstallObservationToolbar();
        units = app->GetUtility();
        // The literal expectations rest on these settings: metres with three decimals give texts
        // such as "10.000m". Tests that change the unit or precision do so after this point.
        units->SetUnitLen(UL_Metre);
        units->SetPrecLen(3);
        units->SetUnitAng(UA_Dms);
        units->SetPrecAng(0);
        // Worker threads must not reach into the program's instruments.
        ObservationServices& s = observationServices();
        // These defaults also decide what the pages hold: an unoriented station gives no
        // coordinates on (1, 3), no work-area alignment leaves (2, 11) empty, and no driver keeps
        // the level page off. A test overrides just the functions it needs.
        s.isStationOriented = [] { return 0; };
        s.workAreaAlignment = []() -> const AlignmentQV* { return nullptr; };
        s.gnssDriver = []() -> G2Base* { return nullptr; };
    }
    void TearDown() override
    {
        // Restored before the frame is taken down. Tests install lambdas that capture their own
        // locals by reference, and those locals no longer exist when TearDown runs.
        observationServices() = saved;
        FrameFixture::TearDown();
    }
    CXGToolbar* MakeRealBar(FrameBar, DockEdge edge) override { return new CObservationToolbar(edge); }

    // Writes each page as "group,item" with a trailing "-" when it is disabled, in list order, so
    // a disabled page (2, 11) reads "2,11-". The loop ends at the first index GetPage refuses; a
    // bar without pages gives an empty list.
    QStringList Pages() const
    {
        QStringList out;
        CObservationPage p(0, 0, 0);
        for (int i = 0; bar->GetPage(i, p); ++i)
            out << QString("%1,%2%3").arg(p.m_group).arg(p.m_item).arg(p.m_enabled ? "" : "-");
        return out;
    }
    // Returns a copy, so later calls on the bar don't change a page already fetched. A missing
    // page is recorded as a failure, and the test goes on with p; an ASSERT can't be used in a
    // function that returns a value.
    CObservationPage Page(int group, int item) const
    {
        CObservationPage p(0, 0, 0);
        EXPECT_TRUE(bar->FindPage(group, item, p)) << group << "," << item;
        return p;
    }
    // Expected texts made with the program's own formatter and its current settings, so they
    // follow a unit change inside a test. The literal texts in the tests pin the format itself.
    // Ang takes decimal degrees.
    QString Len(double v) const { return units->FormatLength(v, 0, 0, 0, -1); }
    QString Ang(double v) const { return units->FormatAngle(v, 0, UA_DecDeg, 0, -1); }
    // Packs the current page into one number, group times 100 plus item: (2, 11) becomes 211 and
    // (3, 7) becomes 307. It gives -1 when the current index has no page, as in an empty set.
    int Current() const
    {
        CObservationPage p(0, 0, 0);
        return bar->GetPage(bar->GetCurrentIndex(), p) ? p.m_group * 100 + p.m_item : -1;
    }
    // Runs the command updates first, so the answer reflects the bar's present state and not that
    // of the last update. A control that doesn't exist counts as disabled.
    bool Enabled(UINT id)
    {
        bar->RunCommandUpdates();
        CWnd* w = bar->GetDlgItem(id);
        return w && w->IsWindowEnabled();
    }

    CObservationToolbar* bar = nullptr;
    CSurveyUtility* units = nullptr;
    ObservationServices saved;
};

// Angles are decimal degrees, and NOVALUE marks a part the shot lacks. The target height is set to
// 0 so that a height seen in a computed point must have come from the targetHeightMetres service.
Shot MakeShot(double ha, double za, double sd)
{
    Shot s;
    s.SetHA(ha);
    s.SetZA(za);
    s.SetSD(sd);
    s.SetTH(0);
    return s;
}

} // namespace

// The steps run in order on one bar, and each starts from the state the one before left, so they
// can't be reordered. Kinds 1 and 3 are the plain station and GNSS sets; staking turns them into 2
// and 4, and leaving turns them back. Kind 5 changes the kind but keeps the station's pages.
TEST_F(ObsBar, PageSetsFollowTheKindsAndStaking)
{
    const QStringList station = {"1,1", "1,2", "1,3", "2,11-"};
    const QStringList gnss = {"1,1", "1,2", "1,3", "1,4", "2,12-", "2,11-"};
    struct Step
    {
        const char* what;
        std::function<void(CObservationToolbar&)> act;
        QStringList pages;
        int kind;
    };
    // SetActive(1, n) appends n staking pages from (3, 7) on: n = 3 adds items 7, 8 and 9. Calling
    // it again with 4 while staking is on adds (3, 10) after them, and the kind stays 4.
    const Step steps[] = {
        {"nothing yet", [](CObservationToolbar&) {}, {}, 0},
        {"total station", [](CObservationToolbar& b) { b.SetupPages(1); }, station, 1},
        {"kind 5 changes nothing", [](CObservationToolbar& b) { b.SetupPages(5); }, station, 5},
        {"gnss", [](CObservationToolbar& b) { b.SetupPages(3); }, gnss, 3},
        {"staking 3", [](CObservationToolbar& b) { b.SetActive(1, 3); }, gnss + QStringList{"3,7", "3,8", "3,9"}, 4},
        {"staking again with 4 keeps the pages", [](CObservationToolbar& b) { b.SetActive(1, 4); },
         gnss + QStringList{"3,7", "3,8", "3,9", "3,10"}, 4},
        {"leave staking", [](CObservationToolbar& b) { b.SetActive(0, 0); }, gnss, 3},
        {"back to the station", [](CObservationToolbar& b) { b.SetupPages(1); }, station, 1},
        {"staking 1", [](CObservationToolbar& b) { b.SetActive(1, 1); }, station + QStringList{"3,7"}, 2},
        {"leave", [](CObservationToolbar& b) { b.SetActive(0, 0); }, station, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(*bar);
        EXPECT_EQ(Pages(), s.pages);
        EXPECT_EQ(bar->GetPageSetKind(), s.kind);
    }
}

// The station set has 4 pages, so staking with count 3 gives 7. Starting to stake jumps to the
// first staking page, and leaving goes back to the first page of the set and not to the page shown
// before. That also gives the next round the same starting point.
TEST_F(ObsBar, StakingCountsAndTheCurrentPage)
{
    for (int count = 1; count <= 4; ++count) {
        SCOPED_TRACE(count);
        bar->SetupPages(1);
        bar->NextPage(); // (1, 2)
        const int before = bar->GetCurrentIndex();
        bar->SetupPages(1);
        EXPECT_EQ(bar->GetCurrentIndex(), before) << "a set-up keeps the index";
        bar->SetActive(1, count);
        EXPECT_EQ(bar->GetPageCount(), 4 + count);
        EXPECT_EQ(Current(), 307);
        EXPECT_TRUE(frame->GetBar(FrameBar::Observation)->IsBarShown()) << "staking shows the bar";
        bar->SetActive(0, 0);
        EXPECT_EQ(bar->GetPageCount(), 4);
        EXPECT_EQ(Current(), 101);
    }
}

TEST_F(ObsBar, NextPageStepsOverDisabledPages)
{
    // Empty list: index 0, no text changes.
    bar->NextPage();
    EXPECT_EQ(bar->GetCurrentIndex(), 0);
    EXPECT_EQ(bar->GetShownText(CObservationToolbar::IdLabel1), QString());

    bar->SetupPages(3);
    // The loop starts at 1 because the set-up already shows 101. From 104 the step passes over the
    // two disabled pages at the end of the list and wraps to the front.
    const int order[] = {101, 102, 103, 104, 101};
    for (int i = 1; i < 5; ++i) {
        bar->NextPage();
        EXPECT_EQ(Current(), order[i]) << "disabled (2, 12) and (2, 11) are skipped";
    }
    bar->SelectDisplayItem(1);
    EXPECT_EQ(Current(), 211);
    bar->NextPage();
    EXPECT_EQ(Current(), 101) << "wraps from the alignment page";
    bar->SelectDisplayItem(0);
    EXPECT_EQ(Current(), 101);

    // Only one page enabled: back to it.
    bar->SetupPages(1);
    // From (1, 2) the search passes (1, 3), the disabled alignment page and (1, 1), and comes back
    // to where it began, so the current page has to be a valid result of its own step.
    bar->EditPages([](CObservationPages& pages) {
        for (int i : {1, 2, 3})
            pages.SetEnabled(1, i, i == 2 ? 1 : 0);
    });
    bar->NextPage();
    EXPECT_EQ(Current(), 102);
    bar->NextPage();
    EXPECT_EQ(Current(), 102);

    // None enabled: two wraps end on the first page, shown without its colours.
    bar->ShowObservation(MakeShot(10, 90, NOVALUE), MakeShot(10, 90, NOVALUE), nullptr, QStringLiteral("!"));
    bar->EditPages([](CObservationPages& pages) {
        for (int i : {1, 2, 3, 4})
            pages.SetEnabled(1, i, 0);
    });
    bar->ShowPage(0);
    const COLORREF before = bar->GetShownColour(CObservationToolbar::IdValue1);
    bar->NextPage();
    EXPECT_EQ(bar->GetCurrentIndex(), 0);
    EXPECT_EQ(bar->GetShownText(CObservationToolbar::IdValue1), "!" + Ang(10)) << "texts still shown";
    EXPECT_EQ(bar->GetShownColour(CObservationToolbar::IdValue1), before) << "but not the red";
}

TEST_F(ObsBar, StakePagesAreWrittenOnlyInAStakingSet)
{
    bar->SetActive(1, 2); // kind 0: pages come, values do not
    bar->SetStakePage(0, "a", "b", "c", "1", "2", "3", 255, 0, 0, 1);
    EXPECT_EQ(Page(3, 7).m_values[0], QString());
    bar->SetActive(0, 0);

    bar->SetupPages(3);
    bar->SetActive(1, 2);
    // With two staking pages in the set, number 1 lands on (3, 8), while 5, which lies past the
    // last one, lands on (3, 7). The three numbers after the texts are the colours of the three
    // values; 255 is pure red in a COLORREF.
    bar->SetStakePage(5, "dN", "dE", "dZ", "1.0", "2.0", "3.0", 255, 0, 255, 1);
    bar->SetStakePage(1, "x", "y", "z", "4", "5", "6", 0, 0, 0, 0);
    const CObservationPage seven = Page(3, 7), eight = Page(3, 8);
    EXPECT_EQ(seven.m_labels[0], "dN");
    EXPECT_EQ(seven.m_values[2], "3.0");
    EXPECT_EQ(seven.m_colours[0], 255u);
    EXPECT_EQ(eight.m_values[1], "5");
    // The page data is there as soon as SetStakePage returns, but the controls change through a
    // posted update. Without running the event loop the shown texts would still be the old ones.
    Pump(20);
    EXPECT_EQ(bar->GetShownText(CObservationToolbar::IdValue1), "1.0") << "the posted update shows (3, 7)";
    EXPECT_EQ(bar->GetShownColour(CObservationToolbar::IdValue1), 255u);
    EXPECT_EQ(bar->GetShownColour(CObservationToolbar::IdValue2), 0u);
}

// Activate takes the setting, limits it to 9 to 18, and writes the limited size back to both the
// setting and the ini file: 5 becomes 9, while 18 and 12 stay. At either limit the button that
// would go further is disabled.
TEST_F(ObsBar, TextSizeIsClampedAndWritten)
{
    frame->GetWidget()->show();
    struct Case
    {
        int setting;
        int size;
        bool larger, smaller;
    };
    // Size 12 comes last on purpose for what follows: the step of +1 after the loop expects 13,
    // and from 18 the text could not grow.
    for (const Case c : {Case{5, 9, true, false}, Case{18, 18, false, true}, Case{12, 12, true, true}}) {
        SCOPED_TRACE(c.setting);
        app->ObservationFontSize = c.setting;
        bar->Activate();
        EXPECT_EQ(bar->GetFontSize(), c.size);
        EXPECT_EQ(app->ObservationFontSize, c.size);
        EXPECT_EQ(Enabled(CObservationToolbar::IdLarger), c.larger);
        EXPECT_EQ(Enabled(CObservationToolbar::IdSmaller), c.smaller);
        QFile ini(app->KorvathIniPath());
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(ini.readAll());
        EXPECT_TRUE(text.contains(QRegularExpression(QString("ObservationFontSize\\s*=\\s*%1\\b").arg(c.size))))
            << text.toStdString();
    }
    const int tall = bar->Thickness();
    bar->ChangeFontSize(+1);
    EXPECT_EQ(bar->GetFontSize(), 13);
    EXPECT_GE(bar->Thickness(), tall) << "a larger text makes the bar taller";
}

TEST_F(ObsBar, ShotTexts)
{
    bar->SetupPages(1);
    // With a zenith angle of 90 the 10 m lie wholly in the horizontal: 10 * sin 90 = 10 and 10 *
    // cos 90 = 0. The shot at angle 0 below swaps the two values.
    bar->ShowObservation(MakeShot(45, 90, 10), MakeShot(45, 90, 10), nullptr, QString());
    EXPECT_EQ(Page(1, 1).m_values[0], Ang(45));
    EXPECT_EQ(Page(1, 1).m_values[2], "10.000m");
    EXPECT_EQ(Page(1, 2).m_values[1], "10.000m");
    EXPECT_EQ(Page(1, 2).m_values[2], Len(0.0));
    bar->ShowObservation(MakeShot(45, 0, 10), MakeShot(45, 0, 10), nullptr, QString());
    EXPECT_EQ(Page(1, 2).m_values[1], Len(0.0));
    EXPECT_EQ(Page(1, 2).m_values[2], "10.000m");
    EXPECT_EQ(Page(1, 3).m_values[0], QString()) << "unoriented: no coordinates";

    // No distance, no-value angles: only what is there.
    bar->ShowObservation(MakeShot(NOVALUE, 80, NOVALUE), MakeShot(NOVALUE, NOVALUE, NOVALUE), nullptr, QString());
    EXPECT_EQ(Page(1, 1).m_values[0], QString());
    EXPECT_EQ(Page(1, 1).m_values[1], Ang(80));
    EXPECT_EQ(Page(1, 1).m_values[2], QString());

    // Marker: every computed value begins with it, all colours red.
    observationServices().isStationOriented = [] { return 1; };
    // A made-up point whose parts can be told apart: easting 1000 + 10 = 1010, northing 2000,
    // elevation 50 less the target height. Since MakeShot sets that height to 0, the 48.5 expected
    // below shows that the bar puts the service's 1.5 m into the shot before computing.
    observationServices().computePoint = [](const Shot& s, Pnt* out) {
        *out = Pnt("", 1000 + s.GetSD(), 2000, 50 - s.GetTH());
        return 1;
    };
    observationServices().targetHeightMetres = [] { return 1.5; };
    bar->ShowObservation(MakeShot(45, 90, 10), MakeShot(45, 90, 10), nullptr, QStringLiteral("!! "));
    for (auto [g, i] : {std::pair{1, 1}, {1, 2}, {1, 3}}) {
        const CObservationPage p = Page(g, i);
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(p.m_values[k].startsWith("!! ")) << g << i << k << p.m_values[k].toStdString();
            EXPECT_EQ(p.m_colours[k], 255u);
        }
    }
    // Coordinates in the user's order, target height in the job's unit.
    EXPECT_EQ(Page(1, 3).m_values[0], "!! 2000.000m");
    EXPECT_EQ(Page(1, 3).m_values[1], "!! 1010.000m");
    EXPECT_EQ(Page(1, 3).m_values[2], "!! " + Len(48.5));
    // Order 2 puts the easting first, so 1010 moves to the front. The coordinates are not
    // converted, as they are already in the job's unit, but the target height arrives in metres
    // and is: 1.5 / 0.3048006096 is about 4.921 feet, which leaves an elevation of about 45.079.
    units->SetCoordinateOrder(2);
    units->SetUnitLen(UL_UsFoot);
    bar->ShowObservation(MakeShot(45, 90, 10), MakeShot(45, 90, 10), nullptr, QString());
    EXPECT_EQ(Page(1, 3).m_values[0], "1010.000'");
    EXPECT_EQ(Page(1, 3).m_values[2], Len(50 - 1.5 / 0.3048006096));
    EXPECT_EQ(Page(2, 11).m_values[0], QString()) << "no alignment: the page stays empty";

    // A message: Hz and coordinate 1 in red, V empty.
    const QString message = QStringLiteral("Tilt out of range");
    bar->ShowObservation(MakeShot(45, 90, 10), MakeShot(45, 90, 10), &message, QString());
    EXPECT_EQ(Page(1, 1).m_values[0], message);
    EXPECT_EQ(Page(1, 1).m_values[1], QString());
    EXPECT_EQ(Page(1, 3).m_values[0], message);
    EXPECT_EQ(Page(1, 1).m_colours[0], 255u);
    EXPECT_EQ(Page(1, 1).m_colours[1], 0u);
}

namespace {

// A document read from LandXML text or a file.
std::unique_ptr<LXDocQV> LoadDoc(const QString& path)
{
    auto doc = std::make_unique<LXDocQV>();
    LandXML reader;
    QString error;
    if (!reader.Load(path, doc.get(), nullptr, error))
        return nullptr;
    return doc;
}

// Gathers the alignments of all groups into one list. The pointers lead into the document, which
// must outlive the list.
QList<AlignmentQV*> AlignmentsOf(LXDocQV& doc)
{
    QList<AlignmentQV*> out;
    for (Object* o : doc.GetAlignmentsCollection()->map())
        if (auto* c = dynamic_cast<Alignments*>(o))
            for (Object* a : c->alignment()->map())
                out << dynamic_cast<AlignmentQV*>(a);
    return out;
}

} // namespace

TEST_F(ObsBar, StationOffsetAndCutFillAgainstABuiltAlignment)
{
    qvtest::TempFolder dir;
    // LandXML writes northing before easting, so this line runs due east along northing 2000, from
    // easting 1000 to 1200. The profile rises 4 over the 200 of length, the 0.02 used below.
    dir.write("road.xml",
              "<LandXML><Units><Metric linearUnit=\"meter\"/></Units><Alignments name=\"R\">"
              "<Alignment name=\"Main\" staStart=\"0\" length=\"200\"><CoordGeom>"
              "<Line><Start>2000 1000</Start><End>2000 1200</End></Line></CoordGeom>"
              "<Profile name=\"P\"><ProfAlign name=\"FG\"><PVI>0 100</PVI><PVI>200 104</PVI></ProfAlign></Profile>"
              "</Alignment></Alignments></LandXML>");
    std::unique_ptr<LXDocQV> doc = LoadDoc(dir.file("road.xml"));
    ASSERT_NE(doc, nullptr);
    QList<AlignmentQV*> all = AlignmentsOf(*doc);
    ASSERT_EQ(all.size(), 1);
    AlignmentQV* road = all[0];
    ASSERT_EQ(road->SelectFirstProfile(), 1);
    ObservationServices& s = observationServices();
    s.workAreaAlignment = [road]() -> const AlignmentQV* { return road; };
    s.isStationOriented = [] { return 1; };
    Pnt shotAt;
    // Whatever the shot, the computed point is shotAt. It is captured by reference, so moving it
    // before ShowObservation is enough to place the next shot.
    s.computePoint = [&shotAt](const Shot&, Pnt* out) {
        *out = shotAt;
        return 1;
    };
    struct Case
    {
        double station, offset, elevation;
        const char* cutFill;
    };
    // Design 100 + 0.02 * station: 101.5 at 75.
    for (const Case c : {Case{75, -4, 100.0, "1.500m"}, Case{150, 2.5, 104.0, "-1.000m"}, Case{75, 3, NOVALUE, ""}}) {
        SCOPED_TRACE(c.station);
        // The point is built from a known station and offset, and the bar must find both again.
        // The elevation is set after this call has filled the point. Cut/fill is design minus
        // shot: 101.5 - 100 = 1.500 at station 75, and 103 - 104 = -1.000 at 150. Without an
        // elevation the text stays empty.
        ASSERT_EQ(road->GetPointAtStation(&shotAt, c.station, c.offset, 1), 1);
        shotAt.Z = c.elevation;
        bar->ShowObservation(MakeShot(0, 90, 5), MakeShot(0, 90, 5), nullptr, QString());
        const CObservationPage p = Page(2, 11);
        EXPECT_EQ(p.m_values[0], units->FormatLength(c.station, 1, 0, 0, -1));
        EXPECT_EQ(p.m_values[1], Len(c.offset));
        EXPECT_EQ(p.m_values[2], QString::fromLatin1(c.cutFill));
    }
    // The document's work area switches the alignment page on and off.
    CQuorvexDoc* doc2 = app->GetProjDoc();
    ASSERT_NE(doc2, nullptr);
    doc2->SetWorkAreaObject(road);
    EXPECT_EQ(Current(), 211);
    EXPECT_EQ(Page(2, 11).m_enabled, 1);
    // Besides switching the page off, this leaves the project without a pointer to the alignment,
    // which goes away with the test's own document.
    doc2->SetWorkAreaObject(nullptr);
    EXPECT_EQ(Current(), 101);
    EXPECT_EQ(Page(2, 11).m_enabled, 0);

    // Off the ends of the alignment: no station, and no cut/fill made up.
    shotAt = Pnt("", 1500, 2000, 100);
    bar->ShowObservation(MakeShot(0, 90, 5), MakeShot(0, 90, 5), nullptr, QString());
    EXPECT_EQ(Page(2, 11).m_values[0], QString());
    EXPECT_EQ(Page(2, 11).m_values[2], QString());
}

TEST_F(ObsBar, RealSubdivisionAlignmentsGiveTheirStationsBack)
{
    const QString folder = qvtest::sharedData(QStringLiteral("landxml"));
    if (folder.isEmpty() || !QFile::exists(folder + "/subdivision.xml"))
        GTEST_SKIP() << "the shared LandXML files are absent";
    std::unique_ptr<LXDocQV> doc = LoadDoc(folder + "/subdivision.xml");
    ASSERT_NE(doc, nullptr);
    const QList<AlignmentQV*> all = AlignmentsOf(*doc);
    ASSERT_EQ(all.size(), 6);
    units->SetUnitLen(UL_UsFoot);
    units->SetPrecLen(2);
    const AlignmentQV* current = nullptr;
    Pnt shotAt;
    ObservationServices& s = observationServices();
    // Captures the variable, not its value, so assigning current in the loop is all it takes to
    // switch the bar to the next alignment.
    s.workAreaAlignment = [&current]() { return current; };
    s.isStationOriented = [] { return 1; };
    s.computePoint = [&shotAt](const Shot&, Pnt* out) {
        *out = shotAt;
        return 1;
    };
    bar->SetupPages(1);
    for (AlignmentQV* a : all) {
        SCOPED_TRACE(a->getName().toStdString());
        current = a;
        const double start = a->getStaStart();
        // Fractions of the length well inside both ends, since a point beyond an end has no
        // station. Offsets of both signs cover both sides of the line.
        for (double f : {0.2, 0.5, 0.8}) {
            for (double offset : {-12.0, 7.5}) {
                const double station = start + f * a->GetLength();
                ASSERT_EQ(a->GetPointAtStation(&shotAt, station, offset, 1), 1);
                bar->ShowObservation(MakeShot(0, 90, 5), MakeShot(0, 90, 5), nullptr, QString());
                const CObservationPage p = Page(2, 11);
                // GetPointAtStation works with internal stations while the bar shows display
                // stations, so the expected text is converted first. Comparing the raw station
                // would fail where the two differ.
                EXPECT_EQ(p.m_values[0],
                          units->FormatLength(a->InternalToDisplayStation(station, 0, nullptr), 1, 0, 0, -1));
                EXPECT_EQ(p.m_values[1], Len(offset));
            }
        }
    }
}

TEST_F(ObsBar, GnssTexts)
{
    G2Data data;
    G2DataPosition& pos = data.m_Position;
    pos.m_SolutionType = G2SolRtkFixed;
    pos.m_Geod.m_Lat = 45.5;
    pos.m_Geod.m_Lon = -73.25;
    pos.m_Geod.m_Height = 12.0;
    // The horizontal figure on page (1, 3) combines the two deviations: the root of 0.03² + 0.04²
    // is 0.05, shown as "0.050m".
    pos.m_Geod.m_SdLat = 0.03;
    pos.m_Geod.m_SdLon = 0.04;
    pos.m_Geod.m_SdHeight = 0.07;
    pos.m_Speed = 1.25;
    pos.m_Heading = 90;
    pos.m_Cart.m_ConvertResult = 1;
    pos.m_Cart.m_North = 5000;
    pos.m_Cart.m_East = 300;
    pos.m_Cart.m_Elev = 12;
    pos.SetTime(G2DateTime(2026, 3, 4, 9, 5, 3), 2);
    pos.m_TimeBase = 1;
    data.m_Satellites.m_Pdop = 1.234;

    bar->ShowGnssPosition(data, 1, 0);
    EXPECT_EQ(bar->GetPageSetKind(), 3);
    EXPECT_EQ(Page(1, 1).m_values[0], units->FormatAngle(45.5, 0, UA_DecDeg, UA_DmsPrefix1, -1));
    EXPECT_EQ(Page(1, 1).m_values[1], units->FormatAngle(-73.25, 0, UA_DecDeg, UA_DmsPrefix2, -1));
    EXPECT_EQ(Page(1, 2).m_values[0], "5000.000m");
    EXPECT_EQ(Page(1, 3).m_values[0], "0.050m");
    EXPECT_EQ(Page(1, 3).m_values[2], "1.23");
    EXPECT_EQ(Page(1, 4).m_values[0], "1.250m/s");
    EXPECT_EQ(Page(1, 4).m_values[2], "09:05:03 (UTC)\n");

    // A time stamp that is no calendar time shows no time.
    pos.m_Time.SetStatus(G2DateTime::invalid);
    // With this result in place of 1, the grid coordinates are not used, and the pages that depend
    // on them, (1, 2) and the alignment page, show the program's message texts instead. The
    // alignment page is filled even though it is disabled.
    pos.m_Cart.m_ConvertResult = 4;
    bar->ShowGnssPosition(data, 1, 0);
    EXPECT_EQ(Page(1, 4).m_values[2], QString());
    for (auto [g, i] : {std::pair{1, 2}, {2, 11}}) {
        const CObservationPage p = Page(g, i);
        EXPECT_EQ(p.m_values[0], CLoadStr(24202));
        EXPECT_EQ(p.m_values[1], CLoadStr(24205));
        EXPECT_EQ(p.m_values[2], CLoadStr(24206));
    }
    // No position: the start texts everywhere.
    pos.m_SolutionType = G2SolNone;
    bar->ShowGnssPosition(data, 1, 0);
    for (int i : {1, 2, 3, 4}) {
        EXPECT_EQ(Page(1, i).m_values[0], CLoadStr(24202));
        EXPECT_EQ(Page(1, i).m_values[1], CLoadStr(24203));
        EXPECT_EQ(Page(1, i).m_values[2], QString());
    }
    EXPECT_EQ(Page(2, 12).m_enabled, 0) << "a receiver without tilt sensor leaves the level page off";
}

TEST_F(ObsBar, LevelPageFollowsTheProfileAndShowsTheLevelControl)
{
    TiltDriver driver;
    structElectronicBubbleG2 bubble;
    ObservationServices& s = observationServices();
    s.gnssDriver = [&driver]() -> G2Base* { return &driver; };
    s.bubbleSettings = [&bubble] { return bubble; };
    s.receiverModel = [] { return std::uint32_t(0x100004); };
    G2Data data;
    data.m_Position.m_SolutionType = G2SolRtkFixed;
    data.m_Position.m_TiltX = 0.3;
    data.m_Position.m_TiltY = -0.2;
    data.m_Position.m_RoverMode = 1;
    bar->SetupPages(3);
    // The order matters: the loop must end with the level page enabled, because the rest of the
    // test steps to it. The settings lambda reads bubble by reference, so each call sees the
    // values set here.
    for (int enable : {0, 1}) {
        SCOPED_TRACE(enable);
        bubble.Enable = enable;
        bubble.TiltRejectValue = 0.75;
        bar->ShowGnssPosition(data, 0, 1);
        EXPECT_EQ(Page(2, 12).m_enabled, enable);
    }
    EXPECT_DOUBLE_EQ(bar->GetLevelCtrl().GetTiltX(), 0.3);
    EXPECT_EQ(bar->GetLevelCtrl().GetTiltCompensation(), 1);
    EXPECT_DOUBLE_EQ(bar->GetLevelCtrl().m_tiltLimit, 0.75);
    EXPECT_EQ(bar->GetLevelCtrl().m_displayMode, 0) << "make Tolvane draws the circle only";
    bar->Activate();
    // Six steps go once round the GNSS set. The limit keeps the test from looping forever if the
    // level page never comes up, and the assertion below then reports it.
    for (int i = 0; i < 6 && Current() != 212; ++i)
        bar->NextPage();
    ASSERT_EQ(Current(), 212);
    EXPECT_TRUE(bar->IsLevelShown());
    // isVisibleTo asks whether the control would show if the bar did, so the check holds even
    // while the frame itself is hidden.
    EXPECT_FALSE(bar->GetDlgItem(CObservationToolbar::IdValue1)->GetWidget()->isVisibleTo(bar->GetWidget()));
    bar->NextPage();
    EXPECT_FALSE(bar->IsLevelShown());
}

TEST_F(ObsBar, ProducersOnWorkerThreadsShowWholePages)
{
    constexpr int kCalls = 150;
    // Every triple a call can leave on page index 0, of either kind.
    QSet<QString> whole;
    whole << "||";
    for (int c = 1; c <= kCalls; ++c) {
        whole << Ang(c) + "|" + Ang(c) + "|" + Len(c);
        whole << units->FormatAngle(c * 0.1, 0, UA_DecDeg, UA_DmsPrefix1, -1) + "|"
                     + units->FormatAngle(c * 0.1, 0, UA_DecDeg, UA_DmsPrefix2, -1) + "|"
                     + units->FormatLength(c, 0, UL_Metre, 0, -1);
    }
    bar->Activate();
    // One worker comes the instrument's way, through its delivery service.
    const T2ProgramServices savedT2 = t2Services();
    InstallT2MeasureServices(app.get());
    std::atomic<int> done{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w)
        workers.emplace_back([this, w, &done] {
            for (int c = 1; c <= kCalls; ++c) {
                if (w == 0) {
                    G2Data d;
                    d.m_Position.m_SolutionType = G2SolRtkFixed;
                    d.m_Position.m_Geod.m_Lat = d.m_Position.m_Geod.m_Lon = c * 0.1;
                    d.m_Position.m_Geod.m_Height = c;
                    bar->ShowGnssPosition(d, 1, 0);
                } else if (w == 1) {
                    t2Services().showObservation(MakeShot(c, c, c), MakeShot(c, c, c), QString(), QString());
                } else {
                    bar->ShowObservation(MakeShot(c, c, c), MakeShot(c, c, c), nullptr, QString());
                }
            }
            ++done;
        });
    int shown = 0;
    // Uses EXPECT so that a bad triple is recorded and the test carries on to the joins; leaving
    // the test with threads still joinable would end the whole process.
    auto check = [&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const QString triple = bar->GetShownText(CObservationToolbar::IdValue1) + "|"
                               + bar->GetShownText(CObservationToolbar::IdValue2) + "|"
                               + bar->GetShownText(CObservationToolbar::IdValue3);
        EXPECT_TRUE(whole.contains(triple)) << triple.toStdString();
        ++shown;
    };
    // The main thread keeps handling events while the workers run, so that intermediate states are
    // seen. Joining straight away would leave little but the final state to check.
    while (done.load() < 3)
        check();
    for (std::thread& t : workers)
        t.join();
    t2Services() = savedT2;
    // Delivers the updates still queued when the last worker ended. The check for a non-empty
    // value then rules out a run in which nothing but the empty triple was ever shown.
    Pump(20);
    check();
    EXPECT_NE(bar->GetShownText(CObservationToolbar::IdValue1), QString());
}

// Runs the fixture once for each window size, given as width and height.
class ObsBarScreens : public ObsBar, public ::testing::WithParamInterface<std::pair<int, int>>
{
};

TEST_P(ObsBarScreens, GnssAndLevelPagesFitTheBar)
{
    const auto [width, height] = GetParam();
    const QString shots = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(shots);
    frame->MoveWindow(CRect(0, 0, width, height));
    app->Landscape = width > height ? 1 : 0;
    app->GetHiDpi()->InitScaling(width, height);
    Pump(20);
    frame->GetWidget()->show();
    TiltDriver driver;
    // With a tilt sensor present, the level page joins the pages NextPage steps through, which the
    // second half of the test needs.
    observationServices().gnssDriver = [&driver]() -> G2Base* { return &driver; };
    G2Data data;
    G2DataPosition& pos = data.m_Position;
    pos.m_SolutionType = G2SolRtkFixed;
    pos.m_Geod.m_Lat = 45.501234;
    pos.m_Geod.m_Lon = -73.567891;
    pos.m_Geod.m_Height = 35.2;
    pos.m_TiltX = 0.2;
    pos.m_TiltY = 0.1;
    pos.m_RoverMode = 1;
    bar->ShowGnssPosition(data, 1, 1);
    frame->ShowObservationToolbar(1);
    frame->RecalcLayout();
    // Gives the layout time to settle, since the geometry read below would otherwise be that of
    // the earlier size.
    Pump(60);
    QWidget* w = bar->GetWidget();
    ASSERT_TRUE(w->isVisible());
    // The bar's own area in its own coordinates, the same system geometry() uses for its child
    // controls.
    const QRect inside(QPoint(0, 0), w->size());
    for (UINT id : {CObservationToolbar::IdLabel1, CObservationToolbar::IdValue1, CObservationToolbar::IdValue3,
                    CObservationToolbar::IdNextPage, CObservationToolbar::IdLarger}) {
        QWidget* c = bar->GetDlgItem(id) ? bar->GetDlgItem(id)->GetWidget() : nullptr;
        ASSERT_NE(c, nullptr) << id;
        EXPECT_TRUE(inside.contains(c->geometry())) << id;
        EXPECT_GT(c->height(), 5) << id;
    }
    for (UINT id : {CObservationToolbar::IdLabel3, CObservationToolbar::IdValue3}) {
        QWidget* row = bar->GetDlgItem(id)->GetWidget();
        // Lying inside the bar is not enough: a row squeezed lower than its font would pass that
        // check and still cut off the text.
        EXPECT_GE(row->height(), QFontMetrics(row->font()).height()) << "the last row is not clipped";
    }
    QWidget* value = bar->GetDlgItem(CObservationToolbar::IdValue1)->GetWidget();
    EXPECT_LE(QFontMetrics(value->font()).horizontalAdvance(bar->GetShownText(CObservationToolbar::IdValue1)),
              value->width());
    frame->GetWidget()->grab().save(QString("%1/observation-gnss-%2x%3.png").arg(shots).arg(width).arg(height));
    for (int i = 0; i < 6 && Current() != 212; ++i)
        bar->NextPage();
    ASSERT_EQ(Current(), 212);
    Pump(60);
    EXPECT_TRUE(bar->IsLevelShown());
    frame->GetWidget()->grab().save(QString("%1/observation-level-%2x%3.png").arg(shots).arg(width).arg(height));
}

// One landscape and one portrait window; the size is part of the screenshot names, so the two runs
// don't overwrite each other's pictures.
INSTANTIATE_TEST_SUITE_P(Screens, ObsBarScreens, ::testing::Values(std::pair{640, 480}, std::pair{480, 640}));
