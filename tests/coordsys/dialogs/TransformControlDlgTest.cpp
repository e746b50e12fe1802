// The control-pair dialog on a real conversion service in "UTM83-11":
// residuals against a least-squares fit of the pairs that PROJ put on the
// grid, the editor in the user's coordinate order, map picks and
// measurements with the local match, the busy conversion lock, and OK and
// Cancel in each state.
#include "TransformDialogTestSupport.h"
#include "coordsys/CtrlPnt.h"
#include "coordsys/Transform.h"
#include "coordsys/TransformServices.h"
#include "coordsys/dialogs/TransformControlDlg.h"
#include "gnss/core/CGPSPosition.h"
#include "platform/csmap/ProjPeer.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"
#include "ui/dialogs/OptionTreeItemStatic.h"

#include <QImage>

#include <cmath>
#include <latch>
#include <memory>
#include <thread>

using namespace trdlgtest;

namespace {

// Metres in a US survey foot, 1200/3937. The international foot of 0.3048 m would be off by about
// 14 mm at 23456.789 feet, enough to fail the exact comparisons below.
constexpr double kUsFoot = 0.3048006096012192;

// Four control positions around the zone's centre and their local points:
// a turned, scaled and shifted copy of the grid with a few mm of noise.
struct Control
{
    // Latitude and longitude in degrees, negative to the west, and the height in metres.
    double lat, lon, h;
};
// Four points give eight horizontal equations for the four parameters of the similarity, and four
// heights for the three of the plane. Both fits are overdetermined, so the noise leaves residuals
// to compare.
const Control kControls[] = {
    {34.20, -117.50, 100.0}, {34.21, -117.48, 112.0}, {34.195, -117.47, 96.0}, {34.215, -117.505, 105.0}};

// Residuals (transformed minus local) of a 4-parameter similarity and an
// inclined vertical plane fitted to grid and local coordinates.
const char* kResiduals = R"(
import sys, numpy as np
d = np.array([[float(v) for v in l.split()] for l in sys.stdin if l.strip()])
se, sn, sz, de, dn, dz = d.T
A = np.zeros((2*len(se), 4)); L = np.zeros(2*len(se))
A[0::2] = np.c_[se, -sn, np.ones_like(se), np.zeros_like(se)]
A[1::2] = np.c_[sn, se, np.zeros_like(se), np.ones_like(se)]
L[0::2] = de; L[1::2] = dn
p = np.linalg.lstsq(A, L, rcond=None)[0]
r = A @ p - L
P = np.c_[np.ones_like(se), se - se.mean(), sn - sn.mean()]
q = np.linalg.lstsq(P, dz - sz, rcond=None)[0]
rz = P @ q - (dz - sz)
for i in range(len(se)):
    print("%.6f %.6f %.6f" % (r[2*i+1], r[2*i], rz[i]))
)";

// Fixture that connects the dialog's services to a real conversion object and counts the requests
// to close. The service lambdas point into the fixture, so the dialog must be gone before the
// conversion object is.
class TransformControlDlgTest : public TransformDialogTest
{
protected:
    void SetUp() override
    {
        TransformDialogTest::SetUp();
        pos = std::make_unique<CGPSPosition>();
        // The dictionaries have to be open before a job system can be set. A failed ASSERT here
        // ends SetUp, and the test body is then not run.
        ASSERT_EQ(pos->OpenDictionaries("Start"), 1);
        QString message;
        ASSERT_EQ(pos->SetJobSystem("UTM83-11", 0, QString(), message), 1) << message.toStdString();
        // Takes latitude, longitude and height and gives northing before easting. The result 1
        // means converted; other values are failures.
        transformServices().wgsToGrid = [this](double lat, double lon, double h, double* n, double* e, double* z) {
            return pos->WgsToGrid(lat, lon, h, n, e, z);
        };
        transformDlgServices().gridToWgs = [this](double n, double e, double z, double* lat, double* lon, double* h) {
            return pos->GridToWgs(n, e, z, lat, lon, h);
        };
        transformDlgServices().jobCoordSysName = [] { return QStringLiteral("UTM83-11"); };
        // Counting in place of closing keeps the dialog alive, so tests can still look at it after
        // OK or Cancel.
        transformDlgServices().postControlClose = [this] { ++closes; };
    }
    void TearDown() override
    {
        // The dialog goes first because its services still call into pos.
        dlg.reset();
        pos.reset();
        TransformDialogTest::TearDown();
    }
    // The pairs of kControls; local = grid turned 20 degrees, scaled and shifted.
    void fillControls(CTransform& t)
    {
        // Builds each local point from its grid position, so a 4-parameter fit can recover the
        // turn, scale and shift up to the noise. Y holds latitude or northing and X longitude or
        // easting, on both sides of a pair.
        const double a = 20.0 * M_PI / 180.0;
        int i = 0;
        for (const Control& c : kControls) {
            double n = 0, e = 0, z = 0;
            ASSERT_EQ(pos->WgsToGrid(c.lat, c.lon, c.h, &n, &e, &z), 1);
            CCtrlPnt p;
            // The counter is raised here, before the noise terms use it, so the points are C1 to
            // C4 and i runs from 1 to 4 below.
            p.DestId = QString("C%1").arg(++i);
            p.SourceY = c.lat;
            p.SourceX = c.lon;
            p.SourceZ = c.h;
            // Taking off a round grid position near the points makes the turn work on offsets of a
            // few kilometres and not on millions of metres.
            const double dx = e - 450000, dy = n - 3780000;
            p.DestX = 5000 + 1.0001 * (dx * std::cos(a) - dy * std::sin(a)) + 0.004 * std::sin(3.0 * i);
            p.DestY = 8000 + 1.0001 * (dx * std::sin(a) + dy * std::cos(a)) - 0.003 * std::cos(2.0 * i);
            // The height noise grows with the square of the counter: 2, 8, 18 and 32 mm.
            p.DestZ = c.h - 30 + 0.002 * i * i;
            t.ControlPoints.Add(&p, 0);
        }
    }
    // Replaces an earlier dialog, so a reference from a previous call is no longer valid. The
    // dialog is shown and sized before the transformation is loaded, as loading waits for the
    // first layout.
    CTransformControlDlg& open(CTransform& t, int width = 480, int height = 640)
    {
        dlg = std::make_unique<CTransformControlDlg>();
        dlg->ShowModeless(1);
        dlg->MoveWindow(0, 0, width, height);
        dlg->LoadTransform(&t);
        return *dlg;
    }
    // The number at the start of a cell (lengths carry their unit).
    double cell(int row, int col) { return units.ParseNumber(dlg->Grid().GetItemText(row, col)); }
    // Acts like a user's entry: the text goes in first, then the notification makes the dialog
    // read it.
    static void type(CTransformControlDlg& d, COptionTreeItemEdit* item, const QString& text)
    {
        item->SetEditText(text);
        d.Tree().SendNotify(OTN_ITEMCHANGED, item);
    }

    std::unique_ptr<CGPSPosition> pos;
    std::unique_ptr<CTransformControlDlg> dlg;
    // Runs up over the whole test, so a second close is checked as 2.
    int closes = 0;
};

TEST_F(TransformControlDlgTest, ResidualsAgreeWithALeastSquaresFitOfThePairsOnProjsGrid)
{
    // The expected values come from outside programs, so without them there is nothing to compare
    // with and the test is skipped.
    if (!cstest::haveTool("cs2cs") || !QFileInfo::exists("/usr/bin/python3"))
        GTEST_SKIP() << "cs2cs of PROJ or python3 is not installed";
    CTransform t;
    // Method 2 is the one that fits a similarity to the pairs; the next test covers methods
    // without one.
    t.Method = 2;
    fillControls(t);
    t.Publish();
    std::vector<std::vector<double>> geo;
    for (const Control& c : kControls)
        geo.push_back({c.lat, c.lon, c.h});
    // EPSG:4326 takes latitude before longitude, while EPSG:26911, UTM zone 11 on NAD83, gives
    // easting before northing. Column 0 of the result is therefore the easting and column 1 the
    // northing.
    const auto grid = cstest::runTool("cs2cs", {"-f", "%.6f", "EPSG:4326", "EPSG:26911"}, geo);
    ASSERT_EQ(grid.size(), geo.size());
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < t.ControlPoints.GetCount(); ++i) {
        const CCtrlPnt* p = t.ControlPoints.GetAt(i);
        // The order is the one the script unpacks: grid easting, northing and height, then the
        // local three in the same order.
        rows.push_back({grid[i][0], grid[i][1], grid[i][2], p->DestX, p->DestY, p->DestZ});
    }
    const auto expected = cstest::runTool("/usr/bin/python3", {"-c", kResiduals}, rows);
    ASSERT_EQ(expected.size(), rows.size()) << "numpy is needed";

    // Order 1 puts the northing first and order 2 the easting. The fit is the same in both; just
    // the columns change places.
    for (int order : {1, 2}) {
        SCOPED_TRACE(order);
        units.SetCoordinateOrder(order);
        CTransformControlDlg& d = open(t);
        // One header row and four pairs, so pair i stands in row i + 1.
        ASSERT_EQ(d.Grid().GetRowCount(), 5);
        EXPECT_EQ(d.Grid().GetItemText(0, 3), QString(QChar(0x0394)) + (order == 1 ? "N" : "E"));
        for (int r = 1; r <= 4; ++r) {
            for (int i = 0; i < 3; ++i) {
                // Turns a column position into an axis: 0 northing, 1 easting, 2 height. In order
                // 2, position 0 gives axis 1. The script prints its residuals in axis order, so
                // the axis is the index into them.
                const int axis = units.AxisAt(i);
                EXPECT_NEAR(cell(r, 3 + i), expected[r - 1][axis], 0.0011) << "row " << r << " position " << i;
                // The map columns are PROJ's grid position.
                const double peer = axis == 0 ? grid[r - 1][1] : axis == 1 ? grid[r - 1][0] : grid[r - 1][2];
                EXPECT_NEAR(cell(r, 12 + i), peer, 0.0011);
            }
            EXPECT_EQ(d.Grid().GetItemText(r, 0), QString("C%1").arg(r));
        }
        dlg.reset();
    }
}

TEST_F(TransformControlDlgTest, WithoutASimilarityTheResidualIsTheMapPositionMinusTheLocal)
{
    CTransform t;
    fillControls(t);
    for (int method : {0, 3}) {
        t.Method = method;
        // The method has to be set before Publish, and the dialog is opened after it.
        t.Publish();
        CTransformControlDlg& d = open(t);
        for (int r = 1; r <= 4; ++r) {
            const CCtrlPnt* p = t.ControlPoints.GetAt(r - 1);
            double n = 0, e = 0, z = 0;
            ASSERT_EQ(pos->WgsToGrid(p->SourceY, p->SourceX, p->SourceZ, &n, &e, &z), 1);
            // Cells show three decimals, so rounding alone can differ by 0.0005; the tolerance
            // leaves just a little more.
            EXPECT_NEAR(cell(r, 3), n - p->DestY, 0.0006) << method;
            EXPECT_NEAR(cell(r, 4), e - p->DestX, 0.0006) << method;
            EXPECT_NEAR(cell(r, 5), z - p->DestZ, 0.0006) << method;
        }
        dlg.reset();
    }
    // An unknown method transforms nothing: no residuals, the rest shown.
    t.Method = 7;
    t.Publish();
    CTransformControlDlg& d = open(t);
    EXPECT_EQ(d.Grid().GetItemText(1, 3), CLoadStr(CTransformControlDlg::TextUnavailable));
    // The map position needs the conversion but not the method, so it stays available.
    EXPECT_NE(d.Grid().GetItemText(1, 12), CLoadStr(CTransformControlDlg::TextUnavailable));
}

TEST_F(TransformControlDlgTest, ABusyConversionShowsUnavailableCellsAndChangesNoPair)
{
    CTransform t;
    t.Method = 2;
    fillControls(t);
    t.Publish();
    // Opened before the lock is taken, so the grid starts with real values and the later refill
    // has to replace them.
    CTransformControlDlg& d = open(t);
    const QString unavailable = CLoadStr(CTransformControlDlg::TextUnavailable);
    // A copy, not a pointer into the list, so that a change made by the refill would show.
    const CCtrlPnt before = *d.Pairs().GetAt(0);
    // Two latches fix the order: held tells that the other thread owns the lock, and done keeps it
    // owned until the dialog calls have been made. Without held, FillGrid could run before the
    // lock is taken.
    std::latch held(1);
    std::latch done(1);
    std::thread holder([&] {
        std::lock_guard guard(pos->ConvertMutex());
        held.count_down();
        done.wait();
    });
    held.wait();
    transformDlgServices().jobPoints = [] {
        return std::vector<TransformDlgPoint>{{"NEAR", "", 0, 0, 0, false, 0, 0, 0}};
    };
    d.FillGrid();
    // With a reach of 1e12 the point at 0, 0, 0 would match a converted position, so an empty
    // result shows that the failed conversion is not taken for one.
    EXPECT_FALSE(d.FindLocalMatch(34.2, -117.5, 100, 1e12).has_value());
    d.OnAdd();
    // The lock is released and the thread joined before the checks, since destroying a thread that
    // is still joinable ends the program.
    done.count_down();
    holder.join();
    // These six columns, residuals and map position, depend on the conversion. The ID and columns
    // 6 and 9 do not, and must still be filled.
    for (int col : {3, 4, 5, 12, 13, 14})
        EXPECT_EQ(d.Grid().GetItemText(1, col), unavailable) << col;
    EXPECT_EQ(d.Grid().GetItemText(1, 0), "C1");
    EXPECT_NE(d.Grid().GetItemText(1, 6), unavailable);
    EXPECT_NE(d.Grid().GetItemText(1, 9), unavailable);
    const CCtrlPnt* after = d.Pairs().GetAt(0);
    EXPECT_EQ(after->SourceY, before.SourceY);
    EXPECT_EQ(after->DestX, before.DestX);
    // The editor showed no map position, and none is read back from it.
    EXPECT_EQ(d.m_mapItems[0]->GetEditText(), unavailable);
    d.m_formatItem->SelectByData(CTransformControlDlg::Cartesian, TRUE);
    d.Tree().SendNotify(OTN_ITEMCHANGED, d.m_formatItem);
    // A new pair starts at zero. Had the unavailable text been read as grid position 0, 0, the
    // result would be a longitude near -121.5 and not 0.
    EXPECT_EQ(d.EditedPair().SourceY, 0.0);
    EXPECT_EQ(d.EditedPair().SourceX, 0.0);
}

TEST_F(TransformControlDlgTest, LocalMatchOffersTheNearPointButNeverTheMeasurementItself)
{
    CTransform t;
    t.Method = 0;
    t.Publish();
    const Control m = kControls[1];
    double n = 0, e = 0, z = 0;
    ASSERT_EQ(pos->WgsToGrid(m.lat, m.lon, m.h, &n, &e, &z), 1);
    // ON lies exactly at the measurement and carries its geodetic position, so it must be passed
    // over although it is nearest. FAR is 10.5 m away, beyond the limit of 10; NEAR, 6 m off in
    // both directions and 1 m in height, is about 8.5 m away.
    std::vector<TransformDlgPoint> points{{"ON", "stored measurement", n, e, z, true, m.lat, m.lon, m.h},
                                         {"FAR", "", n + 10.5, e, z, false, 0, 0, 0},
                                         {"NEAR", "iron pin", n + 6, e - 6, z + 1, false, 0, 0, 0}};
    // The list is captured by reference, so points removed or added below are seen at the next
    // search.
    transformDlgServices().jobPoints = [&] { return points; };
    CTransformControlDlg& d = open(t);
    auto match = d.FindLocalMatch(m.lat, m.lon, m.h, 10.0);
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->name, "NEAR");
    points.pop_back(); // only the far one left besides the measurement
    EXPECT_FALSE(d.FindLocalMatch(m.lat, m.lon, m.h, 10.0).has_value());
    points.push_back({"NEAR", "iron pin", n + 6, e - 6, z + 1, false, 0, 0, 0});

    // A measurement in the list asks, and on Yes takes the local point.
    ModalScript::QueueAnswer([](CDialog*, const QString& text) {
        EXPECT_TRUE(text.contains("\"NEAR\"")) << text.toStdString();
        return IDOK;
    });
    d.LoadMeasurement(nullptr, m.lat, m.lon, m.h);
    EXPECT_EQ(d.GetState(), CTransformControlDlg::AddPair);
    EXPECT_EQ(d.EditedPair().DestId, "NEAR");
    EXPECT_EQ(d.EditedPair().DestDesc, "iron pin");
    EXPECT_DOUBLE_EQ(d.EditedPair().DestY, n + 6);
    EXPECT_EQ(d.EditedPair().SourceY, m.lat);
    // With a local ID already there, no question; in EditPair only the
    // GNSS side changes.
    d.LoadMeasurement(nullptr, m.lat + 0.001, m.lon, m.h);
    // 0.001 degrees of latitude is about 111 m, so NEAR is now far outside the reach. Its ID stays
    // all the same, because the local side is already filled.
    EXPECT_EQ(d.EditedPair().SourceY, m.lat + 0.001);
    EXPECT_EQ(d.EditedPair().DestId, "NEAR");
}

TEST_F(TransformControlDlgTest, PointsPickedInAUsFootJobAreStoredInMetres)
{
    // The unit has to be set before the dialog opens, as its cells and entries are written in it.
    units.SetUnitLen(UL_UsFoot);
    CTransform t;
    const TransformDlgPoint local{"P7", "nail", 12345.678, 23456.789, 345.6, false, 0, 0, 0};
    const TransformDlgPoint noGeodetic{"P8", "", 1, 2, 3, false, 0, 0, 0};
    const TransformDlgPoint gnss{"P9", "", 1, 2, 3, true, 34.2, -117.5, 100};
    // The picker hands out whatever this points to at the time of the click, so each pick below
    // just moves the pointer.
    const TransformDlgPoint* next = &local;
    int prompts = 0;
    // Stands in for the map and calls done at once, so the pick is complete when SendNotify
    // returns.
    transformDlgServices().selectPointOnMap = [&](const QString& prompt, auto done) {
        ++prompts;
        EXPECT_FALSE(prompt.isEmpty());
        done(CTransformControlDlg::PointChosen, next);
    };
    CTransformControlDlg& d = open(t);
    d.OnAdd();
    d.Tree().SendNotify(OTN_CLICK, d.m_localPointItem);
    EXPECT_EQ(d.EditedPair().DestId, "P7");
    // Points come in job units and pairs are kept in metres: 12345.678 feet become about 3762.970
    // m. The entry and the grid cell still show the number in feet.
    EXPECT_EQ(d.EditedPair().DestY, 12345.678 * kUsFoot);
    EXPECT_EQ(d.EditedPair().DestX, 23456.789 * kUsFoot);
    EXPECT_EQ(d.EditedPair().DestZ, 345.6 * kUsFoot);
    EXPECT_TRUE(d.m_localItems[0]->GetEditText().startsWith("12345.678")) << d.m_localItems[0]->GetEditText().toStdString();
    EXPECT_TRUE(d.IsWindowVisible());

    next = &noGeodetic;
    // A point without a geodetic position cannot fill the GNSS side: the message appears and the
    // latitude stays 0.
    ModalScript::QueueAnswer([](CDialog*, const QString& text) {
        EXPECT_EQ(text, CTransformControlDlg::NoGeodetic);
        return IDOK;
    });
    d.Tree().SendNotify(OTN_CLICK, d.m_gnssPointItem);
    EXPECT_EQ(d.EditedPair().SourceY, 0.0);
    next = &gnss;
    d.Tree().SendNotify(OTN_CLICK, d.m_gnssPointItem);
    // Geodetic values are degrees and must not be scaled by the length unit.
    EXPECT_EQ(d.EditedPair().SourceY, 34.2);
    // The refused pick counts too, as the prompt comes before the point is known.
    EXPECT_EQ(prompts, 3);
    // Both sides hold values by now, so OK adds the pair without the questions about zeros.
    d.OnOK();
    ASSERT_EQ(d.Pairs().GetCount(), 1);
    // Reading the editor back keeps the picked values whole.
    EXPECT_EQ(d.Pairs().GetAt(0)->DestY, 12345.678 * kUsFoot);
    EXPECT_EQ(d.Grid().GetItemText(1, 6).left(9), "12345.678");
}

TEST_F(TransformControlDlgTest, EditorFollowsTheFormatAndTypedEntries)
{
    CTransform t;
    fillControls(t);
    CTransformControlDlg& d = open(t);
    // Row 0 is the header, so row 2 opens the second pair, index 1 in the list.
    d.OnGridDoubleClick(2);
    ASSERT_EQ(d.GetState(), CTransformControlDlg::EditPair);
    EXPECT_FALSE(d.m_latitudeItem->IsHidden());
    EXPECT_TRUE(d.m_mapItems[0]->IsHidden());
    d.m_formatItem->SelectByData(CTransformControlDlg::Cartesian, TRUE);
    d.Tree().SendNotify(OTN_ITEMCHANGED, d.m_formatItem);
    EXPECT_TRUE(d.m_latitudeItem->IsHidden());
    EXPECT_FALSE(d.m_mapItems[0]->IsHidden());
    // Changing the format only shows the same position differently and must not count as an edit,
    // or Cancel would ask without cause.
    EXPECT_EQ(d.IsEditorModified(), 0);
    // A typed map northing moves the GNSS position as PROJ's inverse does.
    const CCtrlPnt before = d.EditedPair();
    double n = 0, e = 0, z = 0;
    ASSERT_EQ(pos->WgsToGrid(before.SourceY, before.SourceX, before.SourceZ, &n, &e, &z), 1);
    type(d, d.m_mapItems[0], QString::number(n + 100.0, 'f', 3));
    EXPECT_EQ(d.IsEditorModified(), 1);
    double lat = 0, lon = 0, h = 0;
    // The other two are read as shown, to the job's 3 decimals.
    const auto mm = [](double v) { return std::round(v * 1000) / 1000; };
    // Reading a shown value loses what lies beyond the millimetre, so the expected position starts
    // from rounded numbers. Using the full easting and height would miss the tight limit of 1e-10
    // degrees.
    ASSERT_EQ(pos->GridToWgs(mm(n + 100.0), mm(e), mm(z), &lat, &lon, &h), 1);
    EXPECT_NEAR(d.EditedPair().SourceY, lat, 1e-10);
    EXPECT_NEAR(d.EditedPair().SourceX, lon, 1e-10);
    // A rough check that does not rely on the inverse: 100 m north is about 0.0009 degrees, with
    // some 2 m allowed.
    EXPECT_NEAR(d.EditedPair().SourceY - before.SourceY, 100.0 / 111000, 2e-5);
    // A local entry typed in the user's order.
    type(d, d.m_localItems[1], "4321.5");
    EXPECT_EQ(d.EditedPair().DestX, 4321.5);
    // An exact match, although the entry shows three decimals: the untouched northing is not
    // replaced by its rounded text.
    EXPECT_EQ(d.EditedPair().DestY, before.DestY);
    d.OnOK();
    EXPECT_EQ(d.GetState(), CTransformControlDlg::List);
    EXPECT_EQ(d.Pairs().GetAt(1)->DestX, 4321.5);
    EXPECT_EQ(d.IsListChanged(), 1);
}

TEST_F(TransformControlDlgTest, UnreadableEntriesAreReportedByTheParserAndBecomeZero)
{
    QStringList messages;
    // The hook collects the parser's messages, so the test can count them: one for the unreadable
    // text and none for the empty one.
    units.SetMessageHook([&](const UnitsMessage& m) { messages << m.text; });
    CTransform t;
    fillControls(t);
    CTransformControlDlg& d = open(t);
    d.OnGridDoubleClick(1);
    type(d, d.m_localItems[0], "12x.5q");
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(d.EditedPair().DestY, 0.0);
    // An emptied entry is zero without a message.
    type(d, d.m_heightItem, "");
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(d.EditedPair().SourceZ, 0.0);
    // The hook refers to a local list, so it has to be taken off before that list goes out of
    // scope.
    units.SetMessageHook(nullptr);
}

TEST_F(TransformControlDlgTest, AddEditDeleteAndTheQuestionsOfOkAndCancel)
{
    CTransform t;
    t.Method = 2;
    CTransformControlDlg& d = open(t);
    // Empty: the header row only and nothing to edit or delete.
    EXPECT_EQ(d.Grid().GetRowCount(), 1);
    EXPECT_FALSE(d.EditButton().IsWindowEnabled());
    EXPECT_FALSE(d.DeleteButton().IsWindowEnabled());
    // With no row selected both calls do nothing: no question is queued for them, and the state
    // stays List.
    d.OnEdit();
    d.OnDelete();
    EXPECT_EQ(d.GetState(), CTransformControlDlg::List);

    // Zeros on both sides: Yes to the first question, No to the second.
    d.OnAdd();
    // The grid and the editor tree take turns: adding a pair shows the tree and hides the grid.
    EXPECT_TRUE(d.Tree().IsWindowVisible());
    EXPECT_FALSE(d.Grid().IsWindowVisible());
    QStringList asked;
    // Queues one answer and records the text it was given for. IDOK stands for Yes and IDCANCEL
    // for No; the result is captured by value because the lambda runs after this call.
    const auto answer = [&](int result) {
        ModalScript::QueueAnswer([&asked, result](CDialog*, const QString& text) {
            asked << text;
            return result;
        });
    };
    answer(IDOK);
    answer(IDCANCEL);
    d.OnOK();
    EXPECT_EQ(asked, QStringList({CTransformControlDlg::AskZeroLocal, CTransformControlDlg::AskZeroGnss}));
    // A No to either zero question has to leave the editor open with nothing added; here the
    // second one gets it.
    EXPECT_EQ(d.GetState(), CTransformControlDlg::AddPair);
    EXPECT_EQ(d.Pairs().GetCount(), 0);
    // A real pair is added without a question.
    type(d, d.m_localItems[0], "100");
    // Entries are read as degrees, minutes and seconds with a hemisphere letter: 34 + 12/60 gives
    // 34.2, and W makes 117 + 30/60 negative.
    type(d, d.m_latitudeItem, QString::fromUtf8("N34°12'00\""));
    type(d, d.m_longitudeItem, QString::fromUtf8("W117°30'00\""));
    // One value other than zero is enough on the local side: the northing is 100 while the easting
    // and height are still 0, and no question comes.
    d.OnOK();
    ASSERT_EQ(d.Pairs().GetCount(), 1);
    EXPECT_DOUBLE_EQ(d.Pairs().GetAt(0)->SourceY, 34.2);
    EXPECT_DOUBLE_EQ(d.Pairs().GetAt(0)->SourceX, -117.5);
    EXPECT_EQ(d.Pairs().GetAt(0)->DestY, 100.0);

    // Cancel in the editor after a change asks; No keeps the editor.
    d.OnGridClick(1);
    EXPECT_TRUE(d.EditButton().IsWindowEnabled());
    d.OnEdit();
    answer(IDCANCEL);
    d.OnCancel();
    EXPECT_EQ(d.GetState(), CTransformControlDlg::EditPair);
    answer(IDOK);
    d.OnCancel();
    EXPECT_EQ(d.GetState(), CTransformControlDlg::List);

    // Delete asks, and the grid is back to its header.
    d.OnGridClick(1);
    answer(IDOK);
    d.OnDelete();
    EXPECT_EQ(d.Pairs().GetCount(), 0);
    EXPECT_EQ(d.Grid().GetRowCount(), 1);
    EXPECT_EQ(asked.last(), CTransformControlDlg::AskDelete);

    // Cancel in the list after changes asks; No keeps the dialog.
    answer(IDCANCEL);
    d.OnCancel();
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(asked.last(), CTransformControlDlg::AskCancel);
    // OK saves, logs the changed list and asks the main window to close.
    d.OnOK();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(settingsSaved());
    // The list is empty again, as it was at the start, but adding and deleting count as changes,
    // so a record is written.
    EXPECT_EQ(rawRecords, 1);
}

TEST_F(TransformControlDlgTest, OkWithoutAListChangeSavesButDoesNotLogAndCancelClosesAtOnce)
{
    CTransform t;
    t.Method = 2;
    fillControls(t);
    const double rotation = t.Similarity.Rotation;
    {
        // The block ends the use of this reference, because the second open destroys the dialog it
        // refers to.
        CTransformControlDlg& d = open(t);
        // Nothing was edited, so Cancel closes without a question. Solving the pairs on opening
        // does not count as a change.
        d.OnCancel();
        EXPECT_EQ(closes, 1);
        EXPECT_FALSE(settingsSaved());
        EXPECT_EQ(t.Similarity.Rotation, rotation) << "Cancel leaves the job's transformation alone";
    }
    CTransformControlDlg& d = open(t);
    // The dialog solves into a working similarity of its own and leaves the job's untouched; OK is
    // what copies it over, as checked below.
    EXPECT_NE(d.WorkingSimilarity().Rotation, rotation) << "the list state solves the pairs";
    d.OnOK();
    EXPECT_EQ(closes, 2);
    EXPECT_TRUE(settingsSaved());
    EXPECT_EQ(rawRecords, 0);
    EXPECT_EQ(t.Similarity.Rotation, d.WorkingSimilarity().Rotation);
    EXPECT_EQ(t.ControlPoints.GetCount(), 4);
}

// OK whose save the disk refuses tells it once, with the reason; the old
// settings file stays.
TEST_F(TransformControlDlgTest, OkWhoseSaveIsRefusedIsTold)
{
    // The action builds its own transformation and opens a new dialog, so it can be repeated from
    // the same start.
    EachRefusedSave(CTransformControlDlg::TextTitle, [this] {
        CTransform t;
        t.Method = 2;
        fillControls(t);
        open(t).OnOK();
    });
}

TEST_F(TransformControlDlgTest, OkKeepsTheJobSimilarityWhenTheLastSolveFailed)
{
    CTransform t;
    t.Method = 2;
    fillControls(t);
    // A value that fitting pairs turned by 20 degrees would not give, so finding it after OK shows
    // that nothing was written over it.
    t.Similarity.Rotation = 4.25;
    // Busy for the solve of the list state, and for nothing else.
    bool busy = true;
    transformServices().wgsToGrid = [&](double lat, double lon, double h, double* n, double* e, double* z) {
        // While busy the conversion returns 4, not 1, and leaves the outputs unset, so the solve
        // has no positions to work with.
        return busy ? 4 : pos->WgsToGrid(lat, lon, h, n, e, z);
    };
    // Opening solves the pairs and fails here. The conversion works again before OK, so what OK
    // does depends on the remembered failure.
    CTransformControlDlg& d = open(t);
    busy = false;
    ModalScript::QueueAnswer([](CDialog*, const QString& text) {
        EXPECT_EQ(text, CLoadStr(CTransformControlDlg::TextSolveFailed));
        return IDOK;
    });
    d.OnOK();
    // A failed solve does not hold up OK: after the message the old similarity is kept, and the
    // settings are saved and the dialog closed as usual.
    EXPECT_EQ(t.Similarity.Rotation, 4.25);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(settingsSaved());
}

TEST_F(TransformControlDlgTest, AFirstLayoutThatNeverComesIsNotWaitedForLonger)
{
    CTransform t;
    fillControls(t);
    dlg = std::make_unique<CTransformControlDlg>();
    // The limit must be set before the dialog is shown and loaded, since loading is what waits for
    // the first layout.
    dlg->SetLayoutWait(200);
    dlg->ShowModeless(1);
    dlg->ShowWindow(SW_HIDE); // hidden windows are not painted
    // No layout will come for the hidden window, so this returns when the limit has passed and
    // fills the grid even so: the header and four pairs.
    dlg->LoadTransform(&t);
    EXPECT_EQ(dlg->Grid().GetRowCount(), 5);
}

TEST_F(TransformControlDlgTest, Screenshots)
{
    transformDlgServices().receiverOnline = [] { return 1; };
    CTransform t;
    t.Method = 2;
    fillControls(t);
    t.Publish();
    for (bool landscape : {false, true}) {
        const int w = landscape ? 640 : 480, h = landscape ? 480 : 640;
        const QString name = landscape ? "_landscape" : "";
        // The screen is set before the dialog opens, so that it lays itself out for this
        // orientation.
        dlgtest::App().SetScreen(w, h, true);
        CTransformControlDlg& d = open(t, w, h);
        // Lets pending layout and paint events run; otherwise the picture and the positions
        // checked below could be those of an unfinished layout.
        dlgtest::Pump(50);
        d.GetWidget()->grab().toImage().save(dlgtest::ScreenshotFolder() + "/transform_control_list" + name + ".png");
        // Window coordinates grow downwards, so a larger top means that the grid starts below the
        // button row.
        EXPECT_GT(d.Grid().GetWindowRect().top, d.AddButton().GetWindowRect().top);
        // The grid must take more than half the height, 320 of 640 upright and 240 of 480 in
        // landscape, and nearly the full width.
        EXPECT_GT(d.Grid().GetWindowRect().Height(), h / 2);
        EXPECT_GT(d.Grid().GetWindowRect().Width(), w - 10);
        d.OnGridDoubleClick(1);
        dlgtest::Pump(50);
        d.GetWidget()->grab().toImage().save(dlgtest::ScreenshotFolder() + "/transform_control_editor" + name + ".png");
        EXPECT_TRUE(d.Tree().IsWindowVisible());
        EXPECT_GT(d.Tree().GetWindowRect().Height(), h / 2);
        // The dialog is closed before the screen turns, so the next round starts with a new one in
        // the list state.
        dlg.reset();
    }
}

} // namespace
