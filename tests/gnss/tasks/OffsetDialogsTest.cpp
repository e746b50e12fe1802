// The GNSS offset and tilt-offset dialogs on the scripted receiver: their
// occupations run through the real measure dialog (modes 35 and 37), and
// their points go into the real job's point store and raw file.
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>
#include <proj.h>

#include "MeasureDialogSupport.h"
#include "gnss/dialogs/GPSDlgTiltOffset.h"
#include "gnss/dialogs/GPSOffsetDlg.h"
#include "platform/mfc/DC.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/BottomButton.h"

namespace {

using namespace tasktest;
using namespace measuretest;

struct Grid
{
    double e, n, z;
};

// Grid (UTM zone 32 north) to latitude, longitude and height by PROJ, so
// the positions the receiver reports do not come from the program's own
// conversion.
Epoch ToGeodetic(const Grid& g)
{
    PJ* pj = proj_create_crs_to_crs(nullptr, "EPSG:32632", "EPSG:4326", nullptr);
    EXPECT_NE(pj, nullptr);
    if (!pj)
        return {0, 0, 0};
    const PJ_COORD out = proj_trans(pj, PJ_FWD, proj_coord(g.e, g.n, g.z, 0));
    proj_destroy(pj);
    return {out.v[0], out.v[1], out.v[2]};
}

QByteArray TiltLine(const Epoch& e, double tiltX)
{
    QByteArray line = MeasureDialogTest::PosLine(e);
    line.chop(2);
    return line + QByteArray(" ") + QByteArray::number(tiltX, 'f', 6) + " 0\r\n";
}

class OffsetDialogs : public MeasureDialogTest
{
public:
    void SetUp() override
    {
        MeasureDialogTest::SetUp();
        units.SetUnitAng(UA_DecDeg);
        units.SetPrecAng(4);
        G2MeasureHost& h = g2MeasureHost();
        h.storeWithHelper = [this](Pnt& p, int flags, CSaveRawHelper* helper, int* changed, const QString& caption) {
            storeFlags << flags;
            storeCaptions << caption;
            helpers << (helper != nullptr);
            *changed = 0;
            if (storeAnswer != 1)
                return storeAnswer;
            p.SetIdTxt(nextId);
            const int r = store->AddPoint(&p, 1, 1, crds_roleMeas, 1, 0, 1, 0, 0, 1, 0);
            nextId = store->GetNextFreeName(nextId);
            return r;
        };
        h.barMeasureMode = [] { return 32; };
        h.tiltObservation = [this](const G2DataStatistics& s, double height) {
            if (CGPSDlgTiltOffset* d = CGPSDlgTiltOffset::Held(g2))
                d->TakeObservation(s, height);
        };
        h.showTiltOffset = [this] {
            if (CGPSDlgTiltOffset* d = CGPSDlgTiltOffset::Held(g2))
                d->ShowDialog();
        };
    }
    void TearDown() override
    {
        g2.KeptTiltOffsetDialog().reset();
        MeasureDialogTest::TearDown();
    }

    // The next measure dialog: the lines are sent one per tick once the
    // previous was averaged, until it accepts by itself; cancel: the user
    // cancels it at once.
    void queueOccupation(const std::vector<QByteArray>& lines, bool cancel = false)
    {
        ModalScript::QueueAnswer([this, lines, cancel](CDialog* d, const QString&) {
            auto* m = dynamic_cast<CGPSMeasureDlg*>(d);
            if (!m) {
                ADD_FAILURE() << "the measure dialog was expected";
                return IDCANCEL;
            }
            modes << m->Mode();
            if (cancel) {
                ModalScript::QueueAnswer(1); // yes to the cancel question
                m->OnCancel();
                return m->EndedWith() != 0 ? m->EndedWith() : IDCANCEL;
            }
            size_t sent = 0;
            QTimer pace;
            pace.setInterval(20);
            QObject::connect(&pace, &QTimer::timeout, [&] {
                if (sent < lines.size() && m->AveragedEpochs() >= int(sent))
                    rx.send(lines[sent++]);
            });
            pace.start();
            PumpUntil([&] { return m->EndedWith() != 0 || m->AveragedEpochs() >= int(lines.size()); }, 30000);
            pace.stop();
            if (m->EndedWith() == 0)
                m->OnOK();
            return m->EndedWith() != 0 ? m->EndedWith() : IDOK;
        });
    }
    void queueAt(const Epoch& e) { queueOccupation({PosLine(e), PosLine(e), PosLine(e)}); }

    bool connectForOccupations()
    {
        measure.rawFile = QStringLiteral("LOG.T02");
        if (!connectRover())
            return false;
        tolerance().Observations = 3;
        tolerance().AutoStatistics = 1;
        return true;
    }

    QList<bool> helpers;
    QList<int> modes;
};

const Epoch kOccupied{47.3, 9.5, 512.3};

} // namespace

// The offset record of the distances; both zero give a level record.
TEST(OffsetRecord, ZenithAndSlopeOfTheDistances)
{
    struct Case
    {
        double h, v, zenith, slope;
    };
    const Case cases[] = {
        {0, 0, 90, 0}, {10, 0, 90, 10}, {0, 2, 0, 2}, {0, -2, 180, 2}, {10, -2, 101.309932474, 10.198039027},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        SCOPED_TRACE(c.v);
        double zenith = -1, slope = -1;
        CGPSOffsetDlg::OffsetRecord(c.h, c.v, &zenith, &slope);
        EXPECT_NEAR(zenith, c.zenith, 1e-8);
        EXPECT_NEAR(slope, c.slope, 1e-8);
    }
}

// Direction 30, H 10, V -2 from the occupied point: under north azimuths
// the point lies 5.000 east and 8.660 north, under south azimuths opposite;
// the raw file holds the offset that placed it. A second store from the
// same occupation with another distance records that distance.
TEST_F(OffsetDialogs, OffsetPointFromTheOccupationInBothReckonings)
{
    struct Case
    {
        const char* name;
        int direction;
        double sign;
        double azimuth; // as recorded: from north
    };
    for (const Case& c : {Case{"north", DIR_Azimuth, 1.0, 30.0}, Case{"south", DIR_ReversedAzimuth, -1.0, 210.0}}) {
        SCOPED_TRACE(c.name);
        units.SetDirection(c.direction);
        ASSERT_TRUE(connectForOccupations());
        const int before = store->GetPointCount();
        Pnt measured;
        QStringList ids;
        int left = -1;
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto* o = dynamic_cast<CGPSOffsetDlg*>(d);
            if (!o) {
                ADD_FAILURE() << "the offset dialog was expected";
                return IDCANCEL;
            }
            left = o->GetLeftButton()->IsWindowEnabled();
            o->Edit(CGPSOffsetDlg::IdDirection).SetWindowText(QStringLiteral("30"));
            o->OnKillFocusDirection();
            o->Edit(CGPSOffsetDlg::IdHorizontal).SetWindowText(QStringLiteral("10"));
            o->OnKillFocusHorizontal();
            o->Edit(CGPSOffsetDlg::IdVertical).SetWindowText(QStringLiteral("-2"));
            o->OnKillFocusVertical();
            queueAt(kOccupied);
            o->OnMeasure();
            measured = o->MeasuredPoint();
            EXPECT_TRUE(o->GetLeftButton()->IsWindowEnabled());
            EXPECT_FALSE(o->Value(CGPSOffsetDlg::IdPrecH).GetWindowText().isEmpty());
            o->OnOK();
            ids << o->WorkingPoint().GetIdTxt();
            o->Edit(CGPSOffsetDlg::IdHorizontal).SetWindowText(QStringLiteral("20"));
            o->OnKillFocusHorizontal();
            o->OnOK();
            ids << o->WorkingPoint().GetIdTxt();
            o->OnCancel();
            EXPECT_EQ(o->WorkingPoint().GetX(), measured.GetX()) << "Close restores the measured point";
            return IDCANCEL;
        });
        EXPECT_EQ(g2.RunMeasureCommand(35), 1);
        EXPECT_EQ(left, 0) << "nothing to store before an occupation";
        EXPECT_EQ(modes.takeFirst(), 35);
        ASSERT_EQ(store->GetPointCount() - before, 2);
        ASSERT_EQ(ids.size(), 2);
        EXPECT_EQ(helpers, (QList<bool>{true, true}));
        EXPECT_GT(measured.GetY(), 5e6);

        const double scale[2] = {10, 20};
        for (int i = 0; i < 2; ++i) {
            CgPoint* stored = store->FindPoint(ids[i]);
            ASSERT_NE(stored, nullptr);
            const Pnt p = stored->getPnt();
            EXPECT_NEAR(p.GetX() - measured.GetX(), c.sign * scale[i] * 0.5, 1e-4);
            EXPECT_NEAR(p.GetY() - measured.GetY(), c.sign * scale[i] * std::sqrt(3.0) / 2.0, 1e-4);
            EXPECT_NEAR(p.GetZ() - measured.GetZ(), -2.0, 1e-4);
        }
        const QStringList records = ReadAllRecords(jobDir.file("job.raw"));
        const QString all = records.join('\n');
        auto number = [](const QString& record, const char* tag) {
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral(",%1(-?[0-9.]+)").arg(QLatin1String(tag))).match(record);
            return m.hasMatch() ? m.captured(1).toDouble() : std::nan("");
        };
        // The raw file writes angles as degrees, minutes and seconds (DDD.MMSSs).
        auto angle = [&number](const QString& record, const char* tag) {
            const double v = number(record, tag);
            const double d = std::floor(v + 1e-9);
            const double mm = std::floor((v - d) * 100.0 + 1e-9);
            return d + mm / 60.0 + ((v - d) * 100.0 - mm) * 100.0 / 3600.0;
        };
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(ids[i].toStdString());
            const QStringList go = records.filter(QRegularExpression(QStringLiteral("^GO,PN%1,").arg(ids[i])));
            ASSERT_EQ(go.size(), 1) << all.toStdString();
            EXPECT_NEAR(angle(go[0], "AZ"), c.azimuth, 1e-4);
            EXPECT_NEAR(angle(go[0], "ZE"), 90.0 - std::atan(-2.0 / scale[i]) * 180.0 / M_PI, 1e-4);
            EXPECT_NEAR(number(go[0], "SD"), std::hypot(scale[i], 2.0), 1e-4);
            const QStringList note =
                records.filter(QRegularExpression(QStringLiteral("^--User Entered GNSS Offset,PN%1,").arg(ids[i])));
            ASSERT_EQ(note.size(), 1) << all.toStdString();
            EXPECT_NEAR(angle(note[0], "AZ"), c.azimuth, 1e-4);
            EXPECT_NEAR(number(note[0], "HD"), scale[i], 1e-4);
            EXPECT_NEAR(number(note[0], "VD"), -2.0, 1e-4);
            EXPECT_EQ(records.filter(QRegularExpression(QStringLiteral("^GS,PN%1,").arg(ids[i]))).size(), 1);
        }
        for (const QString& id : ids)
            if (CgPoint* p = store->FindPoint(id))
                store->DeletePoint(p, 0);
        helpers.clear();
        g2.Disconnect(1, 0);
    }
}

// A refused store records nothing and leaves the measured point; a Measure
// that does not complete takes the store away again.
TEST_F(OffsetDialogs, RefusedStoreAndFailedMeasureStoreNothing)
{
    ASSERT_TRUE(connectForOccupations());
    storeAnswer = 0;
    const int rawBefore = int(ReadAllRecords(jobDir.file("job.raw")).size());
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* o = dynamic_cast<CGPSOffsetDlg*>(d);
        if (!o)
            return IDCANCEL;
        o->Edit(CGPSOffsetDlg::IdHorizontal).SetWindowText(QStringLiteral("4"));
        o->OnKillFocusHorizontal();
        queueAt(kOccupied);
        o->OnMeasure();
        const Pnt measured = o->MeasuredPoint();
        o->OnOK();
        EXPECT_EQ(o->WorkingPoint().GetY(), measured.GetY());
        EXPECT_EQ(o->StoredCount(), 0);
        queueOccupation({}, true);
        o->OnMeasure();
        EXPECT_FALSE(o->GetLeftButton()->IsWindowEnabled());
        EXPECT_TRUE(o->Value(CGPSOffsetDlg::IdValue0).GetWindowText().isEmpty());
        o->OnCancel();
        return IDCANCEL;
    });
    EXPECT_EQ(g2.RunMeasureCommand(35), 0);
    EXPECT_EQ(store->GetPointCount(), 0);
    const QStringList records = ReadAllRecords(jobDir.file("job.raw"));
    EXPECT_EQ(int(records.size()), rawBefore) << records.join('\n').toStdString();
}

// The direction from a start to an end point; an end point whose
// occupation was cancelled is measured again by the next press. Under south
// azimuths the direction shows turned by 180 degrees.
TEST_F(OffsetDialogs, StartAndEndPointsGiveTheDirectionAndAFailedEndIsRepeated)
{
    for (const int direction : {int(DIR_Azimuth), int(DIR_ReversedAzimuth)}) {
        SCOPED_TRACE(direction);
        units.SetDirection(direction);
        ASSERT_TRUE(connectForOccupations());
        const Grid start{500000.0, 5240000.0, 400.0};
        const Grid end{500030.0, 5240040.0, 400.0}; // azimuth atan2(30, 40)
        const double expected = std::atan2(30.0, 40.0) * 180.0 / M_PI + (direction == DIR_ReversedAzimuth ? 180.0 : 0.0);
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto* o = dynamic_cast<CGPSOffsetDlg*>(d);
            if (!o)
                return IDCANCEL;
            queueAt(ToGeodetic(start));
            o->OnChooseStartEnd();
            EXPECT_EQ(o->StartEndState(), 0);
            EXPECT_EQ(o->StartEndButton().GetWindowText(), QStringLiteral("End Point"));
            EXPECT_EQ(o->Direction(), 0.0) << "only the start point: the direction stays";
            queueOccupation({}, true);
            o->OnChooseStartEnd();
            EXPECT_EQ(o->IsRetry(), 1);
            EXPECT_EQ(o->StartEndState(), 1);
            queueAt(ToGeodetic(end));
            o->OnChooseStartEnd();
            EXPECT_EQ(o->StartEndState(), 1) << "the end point again";
            EXPECT_EQ(o->IsRetry(), 0);
            EXPECT_EQ(o->StartEndButton().GetWindowText(), QStringLiteral("Start Point"));
            // Grid north and the meridian differ by the convergence here.
            EXPECT_NEAR(o->Direction(), expected, 0.01);
            o->OnCancel();
            return IDCANCEL;
        });
        g2.RunMeasureCommand(35);
        EXPECT_EQ(modes, (QList<int>{35, 35, 35}));
        modes.clear();
        g2.Disconnect(1, 0);
    }
}

namespace {

struct Tilted
{
    double tilt, azimuth; // degrees: the pole leans towards the azimuth
};

// The statistics of an occupation with the pole tip on the ground point g,
// pole length L, leaning by the tilt towards the azimuth: the antenna sits
// L sin(tilt) away at the elevation reduced by L as if plumb.
G2DataStatistics Occupation(const Grid& g, double L, const Tilted& t)
{
    G2DataStatistics s;
    const double a = t.azimuth * M_PI / 180.0, th = t.tilt * M_PI / 180.0;
    s.m_Observations = 5;
    s.m_Cart.m_East = g.e + L * std::sin(th) * std::sin(a);
    s.m_Cart.m_North = g.n + L * std::sin(th) * std::cos(a);
    s.m_Cart.m_Elev = g.z + L * std::cos(th) - L;
    s.AddTiltSample(t.tilt);
    return s;
}

// Which side of the line from a to b the point lies: > 0 right.
double RightOf(double ae, double an, double be, double bn, double pe, double pn)
{
    return (pe - ae) * (bn - an) - (pn - an) * (be - ae);
}

} // namespace

// Two and three tilted occupations of one ground point: the dialog recovers
// it, with A right and B left of centre 1 to centre 2; touching circles give
// one solution, zero tilts at two places none.
TEST_F(OffsetDialogs, TiltedOccupationsRecoverTheGroundPoint)
{
    const Grid ground{600123.456, 5234567.891, 432.1};
    const double L = 2.0;
    struct Case
    {
        const char* name;
        int count;
        std::vector<Tilted> tilts;
        int solutions; // 0: no result
        bool radios;
    };
    const Case cases[] = {
        {"two", 2, {{10, 35}, {12, 140}}, 2, true},
        {"two, the other way", 2, {{12, 140}, {10, 35}}, 2, true},
        {"three", 3, {{10, 35}, {12, 140}, {8, 260}}, 1, false},
        {"zero tilts at two places", 2, {{0, 0}, {0, 0}}, 0, false},
    };
    // The dialog hides while an occupation runs and takes it back.
    G2DataStatistics pending;
    CGPSDlgTiltOffset dialog(g2, [&] {
        EXPECT_FALSE(dialog.IsWindowVisible());
        dialog.TakeObservation(pending, L);
        return 1;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.ShowDialog();
        dialog.SetObservationCount(c.count);
        for (int i = 0; i < int(c.tilts.size()); ++i) {
            Grid at = ground;
            if (c.solutions == 0)
                at.e += 3.0 * i; // two places
            pending = Occupation(at, L, c.tilts[i]);
            dialog.MeasureObservation(i);
            EXPECT_EQ(dialog.CurrentObservation(), i);
            EXPECT_TRUE(dialog.IsWindowVisible());
        }
        TiltGroundPoint g;
        const bool found = dialog.ComputeGroundPoint(&g);
        EXPECT_EQ(found, c.solutions > 0);
        EXPECT_EQ(dialog.RadioA().IsWindowVisible(), c.radios);
        if (c.solutions == 0) {
            EXPECT_EQ(dialog.Message(), CLoadStr(CGPSDlgTiltOffset::TextNoSolution));
            EXPECT_FALSE(dialog.GetLeftButton()->IsWindowEnabled());
            continue;
        }
        ASSERT_EQ(g.count, c.solutions);
        EXPECT_NEAR(g.h1, ground.z, 1e-6);
        if (c.solutions == 1) {
            EXPECT_NEAR(g.x1, ground.e, 1e-6);
            EXPECT_NEAR(g.y1, ground.n, 1e-6);
            EXPECT_TRUE(dialog.Message().isEmpty());
            EXPECT_TRUE(dialog.GetLeftButton()->IsWindowEnabled());
            continue;
        }
        const G2DataStatistics& o1 = dialog.Observation(0);
        const G2DataStatistics& o2 = dialog.Observation(1);
        const double e1 = o1.m_Cart.m_East, n1 = o1.m_Cart.m_North, e2 = o2.m_Cart.m_East, n2 = o2.m_Cart.m_North;
        EXPECT_GT(RightOf(e1, n1, e2, n2, g.x1, g.y1), 0.0) << "A right";
        EXPECT_LT(RightOf(e1, n1, e2, n2, g.x2, g.y2), 0.0) << "B left";
        const bool isA = std::hypot(g.x1 - ground.e, g.y1 - ground.n) < 1e-6;
        const bool isB = std::hypot(g.x2 - ground.e, g.y2 - ground.n) < 1e-6;
        EXPECT_TRUE(isA != isB) << "exactly one solution is the ground point";
        EXPECT_EQ(dialog.Message(), CLoadStr(CGPSDlgTiltOffset::TextTwoSolutions));
        EXPECT_FALSE(dialog.GetLeftButton()->IsWindowEnabled()) << "no choice yet";
        dialog.Choose(1);
        EXPECT_TRUE(dialog.GetLeftButton()->IsWindowEnabled());
        EXPECT_EQ(dialog.RadioB().GetCheck(), 1);
        dialog.Choose(0);
        EXPECT_EQ(dialog.RadioA().GetCheck(), 1);
        EXPECT_EQ(dialog.RadioB().GetCheck(), 0);
        // Cancel asks before the observations go, and clears the choice.
        ModalScript::QueueAnswer(1);
        dialog.OnCancel();
        EXPECT_FALSE(dialog.IsValid(0));
        EXPECT_EQ(dialog.ChoiceA(), 0);
        EXPECT_FALSE(dialog.IsWindowVisible());
    }

    // Circles touching from outside: the ground point between the centres.
    dialog.SetObservationCount(2);
    const Grid origin{0, 0, 100};
    for (int i = 0; i < 2; ++i) {
        pending = Occupation(origin, L, i == 0 ? Tilted{30, 0} : Tilted{20, 180});
        dialog.MeasureObservation(i);
    }
    TiltGroundPoint g;
    ASSERT_TRUE(dialog.ComputeGroundPoint(&g));
    EXPECT_EQ(g.count, 1);
    EXPECT_NEAR(g.x1, 0.0, 1e-9);
    EXPECT_NEAR(g.y1, 0.0, 1e-9);
    EXPECT_FALSE(dialog.RadioA().IsWindowVisible());
    EXPECT_TRUE(dialog.GetLeftButton()->IsWindowEnabled());

    // An occupation without tilt values or without epochs counts as missing.
    pending = Occupation(origin, L, Tilted{30, 0});
    pending.m_TiltUsed = 0;
    dialog.MeasureObservation(0);
    EXPECT_FALSE(dialog.IsValid(0));
    EXPECT_TRUE(dialog.TiltText(0).isEmpty());
    EXPECT_FALSE(dialog.GetLeftButton()->IsWindowEnabled());
    EXPECT_TRUE(dialog.Message().isEmpty());
    pending = Occupation(origin, L, Tilted{30, 0});
    pending.m_Observations = 0;
    dialog.MeasureObservation(0);
    EXPECT_FALSE(dialog.IsValid(0));
    dialog.DestroyModeless();
}

// Circles that touch from outside give one solution, no radio buttons and
// storing; apart, nested and concentric ones give none; three circles whose
// chords are parallel give none either.
TEST(TiltGeometry, TouchingApartNestedAndConcentricCircles)
{
    struct Case
    {
        const char* name;
        int count;
        std::vector<TiltCircle> circles;
        int solutions;
    };
    const double r1 = 0.75, r2 = 1.25;
    const Case cases[] = {
        {"touching", 2, {{0, r1, r1, 0}, {0, -r2, r2, 0}}, 1},
        {"apart", 2, {{0, 0, 1, 0}, {5, 0, 1, 0}}, 0},
        {"nested", 2, {{0, 0, 3, 0}, {0.5, 0, 1, 0}}, 0},
        {"concentric", 2, {{1, 1, 2, 0}, {1, 1, 2, 0}}, 0},
        {"three with parallel chords", 3, {{0, 0, 2, 0}, {2, 0, 2, 0}, {4, 0, 2, 0}}, 0},
        {"three with a touching pair", 3, {{0, r1, r1, 0}, {0, -r2, r2, 0}, {1, 0, 1, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TiltGroundPoint g;
        const bool found = CGPSDlgTiltOffset::GroundPoint(c.count, c.circles.data(), &g);
        EXPECT_EQ(found, c.solutions > 0);
        if (found) {
            EXPECT_EQ(g.count, c.solutions);
            EXPECT_NEAR(g.x1, 0.0, 1e-12);
            EXPECT_NEAR(g.y1, 0.0, 1e-12);
        }
    }
    // A zero tilt: radius 0, ground elevation the antenna's.
    const TiltCircle flat = CGPSDlgTiltOffset::Circle(10, 20, 30, 0.0, 2.0);
    EXPECT_EQ(flat.r, 0.0);
    EXPECT_EQ(flat.g, 30.0);
}

namespace {

// Where the antenna reports itself for a pole of length L on the ground
// point, tilted as given.
Epoch AntennaAt(const Grid& ground, double L, const Tilted& t)
{
    const G2DataStatistics s = Occupation(ground, L, t);
    return ToGeodetic({s.m_Cart.m_East, s.m_Cart.m_North, s.m_Cart.m_Elev});
}

} // namespace

// Command 36 shows the kept dialog; each observation is a mode-37 run of the
// measure dialog on the scripted receiver with the pole tilted. A cancelled
// run leaves its observation empty, a refused store records nothing, and a
// store writes the point and then, in order, the set note, per observation
// its tilt note and GNSS records, the result note and the SP record.
TEST_F(OffsetDialogs, TiltOffsetFromThreeOccupationsStoresThePointAndItsRecordsInOrder)
{
    ASSERT_TRUE(connectForOccupations());
    structAntennaG2 pole;
    pole.Model = 100; // a user antenna: phase centre and mark at the height
    pole.ModelOffset = 0;
    pole.Height = 2.0;
    g2.GetConfig().SetWorkingAntenna(pole);
    const double L = g2.GetConfig().GetAntennaHeight(1);
    ASSERT_GT(L, 1.0);
    const Grid ground{537800.0, 5238600.0, 500.0};
    const Tilted tilts[3] = {{10, 35}, {12, 140}, {8, 260}};

    EXPECT_EQ(g2.RunMeasureCommand(36), 1);
    CGPSDlgTiltOffset* d = CGPSDlgTiltOffset::Held(g2);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->IsWindowVisible());
    d->CountCombo().SelectByData(3, 1);
    d->SendMessage(WM_COMMAND, MAKELONG(CGPSDlgTiltOffset::IdCount, CBN_SELCHANGE), 0);
    EXPECT_EQ(d->ObservationCount(), 3);

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Epoch at = AntennaAt(ground, L, tilts[i]);
        queueOccupation({TiltLine(at, tilts[i].tilt), TiltLine(at, tilts[i].tilt), TiltLine(at, tilts[i].tilt)});
        d->MeasureButton(i).Click();
        EXPECT_TRUE(d->IsWindowVisible());
        ASSERT_TRUE(d->IsValid(i));
        EXPECT_NEAR(d->Observation(i).m_MeanTilt, tilts[i].tilt, 1e-6);
        EXPECT_FALSE(d->TiltText(i).isEmpty());
    }
    EXPECT_EQ(modes, (QList<int>{37, 37, 37}));
    EXPECT_NEAR(d->PoleLength(), L, 1e-12);

    // Measuring observation 2 again clears it; a cancelled run leaves it empty.
    queueOccupation({}, true);
    d->MeasureObservation(1);
    EXPECT_FALSE(d->IsValid(1));
    EXPECT_TRUE(d->IsWindowVisible());
    EXPECT_TRUE(d->Message().isEmpty()) << "not all three observations there";
    EXPECT_FALSE(d->GetLeftButton()->IsWindowEnabled());
    const Epoch again = AntennaAt(ground, L, tilts[1]);
    queueOccupation({TiltLine(again, tilts[1].tilt), TiltLine(again, tilts[1].tilt), TiltLine(again, tilts[1].tilt)});
    d->MeasureObservation(1);
    ASSERT_TRUE(d->IsValid(1));

    // Two of three: the third stays but counts no more.
    d->SetObservationCount(2);
    EXPECT_TRUE(d->IsValid(2));
    EXPECT_TRUE(d->RadioA().IsWindowVisible());
    EXPECT_FALSE(d->MeasureButton(2).IsWindowVisible());
    d->SetObservationCount(3);
    EXPECT_FALSE(d->RadioA().IsWindowVisible());

    TiltGroundPoint g;
    ASSERT_TRUE(d->ComputeGroundPoint(&g));
    EXPECT_NEAR(g.x1, ground.e, 2e-3);
    EXPECT_NEAR(g.y1, ground.n, 2e-3);
    EXPECT_NEAR(g.h1, ground.z, 2e-3);

    const QString raw = jobDir.file("job.raw");
    const int before = int(ReadAllRecords(raw).size());
    storeAnswer = 0;
    d->OnOK();
    EXPECT_EQ(int(ReadAllRecords(raw).size()), before) << "a refused store records nothing";
    EXPECT_TRUE(d->IsValid(0) && d->IsValid(1) && d->IsValid(2));
    EXPECT_TRUE(d->IsWindowVisible());

    storeAnswer = 1;
    const QString id = nextId;
    d->OnOK();
    EXPECT_EQ(storeFlags.last(), 0x31);
    EXPECT_EQ(helpers.last(), false);
    EXPECT_EQ(storeCaptions.last(), d->GetTitle()) << "the store screen is captioned with the dialog's title";
    EXPECT_FALSE(storeCaptions.last().isEmpty());
    CgPoint* stored = store->FindPoint(id);
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->getPnt().GetX(), ground.e, 2e-3);
    EXPECT_NEAR(stored->getPnt().GetY(), ground.n, 2e-3);
    EXPECT_NEAR(stored->getPnt().GetZ(), ground.z, 2e-3);
    EXPECT_FALSE(d->IsWindowVisible());
    EXPECT_FALSE(d->IsValid(0) || d->IsValid(1) || d->IsValid(2));
    EXPECT_EQ(d->ObservationCount(), 3) << "the count outlives the store";

    QStringList seen;
    const QRegularExpression wanted(QStringLiteral("^(--Tilt Offset.*|GS,PN.*|SP,PN.*)$"));
    for (const QString& r : ReadAllRecords(raw).mid(before))
        if (wanted.match(r).hasMatch())
            seen << r.section(QLatin1Char(','), 0, 1);
    const QString gs = QStringLiteral("GS,PN") + id;
    EXPECT_EQ(seen, (QStringList{"--Tilt Offset Measurement Set", "--Tilt Offset Measurement 1: Tilt=10.000", gs,
                                 "--Tilt Offset Measurement 2: Tilt=12.000", gs,
                                 "--Tilt Offset Measurement 3: Tilt=8.000", gs, "--Tilt Offset Measurement: Result",
                                 QStringLiteral("SP,PN") + id}))
        << seen.join('\n').toStdString();
}

namespace {

bool ColourNear(const QImage& img, CPoint at, COLORREF colour)
{
    const QColor want(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint p(at.x + dx, at.y + dy);
            if (img.rect().contains(p) && img.pixelColor(p) == want)
                return true;
        }
    return false;
}

} // namespace

// The plot in an image: each circle in its colour at its outermost points,
// the north arrow below its apex, the frame, "A" right of its dot; one
// zero-tilt observation still maps to the middle.
TEST_F(OffsetDialogs, PlotDrawsCirclesArrowAndLabels)
{
    const Grid ground{600000.0, 5200000.0, 300.0};
    const double L = 2.0;
    const Tilted tilts[3] = {{10, 35}, {12, 140}, {8, 260}};
    G2DataStatistics pending;
    CGPSDlgTiltOffset dialog(g2, [&] {
        dialog.TakeObservation(pending, L);
        return 1;
    });
    dialog.ShowDialog();
    dialog.SetObservationCount(3);
    for (int i = 0; i < 3; ++i) {
        pending = Occupation(ground, L, tilts[i]);
        dialog.MeasureObservation(i);
    }
    const CRect area(0, 0, 300, 240);
    auto render = [&] {
        QImage img(area.Width(), area.Height(), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        CDC dc(&p);
        dialog.DrawPlot(dc, area);
        p.end();
        return img;
    };
    const QImage three = render();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const G2DataStatistics& s = dialog.Observation(i);
        const double r = L * std::sin(tilts[i].tilt * M_PI / 180.0);
        const double e = s.m_Cart.m_East, n = s.m_Cart.m_North;
        EXPECT_TRUE(ColourNear(three, dialog.MapToPlot(e, n + r), CGPSDlgTiltOffset::CircleColours[i])) << "top";
        EXPECT_TRUE(ColourNear(three, dialog.MapToPlot(e + r, n), CGPSDlgTiltOffset::CircleColours[i])) << "right";
        EXPECT_TRUE(ColourNear(three, dialog.MapToPlot(e - r, n), CGPSDlgTiltOffset::CircleColours[i])) << "left";
    }
    EXPECT_EQ(three.pixelColor(0, 120), QColor(Qt::black)) << "frame";
    const int t = int(0.15 * 240);
    EXPECT_EQ(three.pixelColor(area.right - t, t / 4 + 3), QColor(Qt::black)) << "arrow below its apex";
    EXPECT_EQ(three.pixelColor(area.right - t, t / 4 - 2), QColor(Qt::white)) << "nothing above the apex";

    dialog.SetObservationCount(2);
    const QImage two = render();
    two.save(ScreenshotFolder() + QStringLiteral("/gnss_tilt_offset_plot.png"));
    TiltGroundPoint g;
    ASSERT_TRUE(dialog.ComputeGroundPoint(&g));
    ASSERT_EQ(g.count, 2);
    const CPoint a = dialog.MapToPlot(g.x1, g.y1);
    EXPECT_EQ(two.pixelColor(a.x, a.y), QColor(Qt::black)) << "dot A";
    int label = 0;
    for (int x = a.x + 4; x < a.x + 24; ++x)
        for (int y = a.y - 8; y <= a.y + 8; ++y)
            if (two.rect().contains(x, y) && qGray(two.pixel(x, y)) < 128)
                ++label;
    EXPECT_GT(label, 5) << "A right of its dot";
    EXPECT_FALSE(ColourNear(two, dialog.MapToPlot(dialog.Observation(2).m_Cart.m_East,
                                                  dialog.Observation(2).m_Cart.m_North
                                                      + L * std::sin(tilts[2].tilt * M_PI / 180.0)),
                            CGPSDlgTiltOffset::CircleColours[2]))
        << "no third circle for two observations";

    // One zero-tilt observation: a box of no size still gets a scale.
    ModalScript::QueueAnswer(1);
    dialog.OnCancel();
    dialog.ShowDialog();
    pending = Occupation(ground, L, {0, 0});
    dialog.MeasureObservation(0);
    render();
    const CPoint centre = dialog.MapToPlot(ground.e, ground.n);
    EXPECT_NEAR(centre.x, 150, 1);
    EXPECT_NEAR(centre.y, 120, 1);
    dialog.DestroyModeless();
}

// Both screens at 640x480 and 480x640, with values in every field: nothing
// clipped off the dialog and no control over another.
namespace {

// The offset dialog with a direction and a distance typed and the point
// measured (occupy queues the occupation), standing at the screen's size.
void MeasuredOffset(CGPSOffsetDlg* o, const std::function<void()>& occupy, QSize screen)
{
    o->Edit(CGPSOffsetDlg::IdDirection).SetWindowText(QStringLiteral("30"));
    o->OnKillFocusDirection();
    o->Edit(CGPSOffsetDlg::IdHorizontal).SetWindowText(QStringLiteral("10"));
    o->OnKillFocusHorizontal();
    occupy();
    o->OnMeasure();
    o->ShowWindow(SW_SHOW);
    o->GetWidget()->resize(screen);
    PumpUntil([] { return false; }, 50);
}

} // namespace

// The offset point's north, east and elevation at the program's font on
// both screens: shown whole beside their labels (north and east were cut),
// and the labels' words whole.
TEST_F(OffsetDialogs, OffsetPointValuesWholeAtTheProgramsFont)
{
    const dlgtest::ProgramSizedFont font;
    for (const QSize screen : {QSize(640, 480), QSize(480, 640)}) {
        SCOPED_TRACE(screen.width());
        App().SetScreen(screen.width(), screen.height(), true);
        App().landscape = screen.width() > screen.height() ? 1 : 0;
        ASSERT_TRUE(connectForOccupations());
        QStringList cut;
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto* o = dynamic_cast<CGPSOffsetDlg*>(d);
            if (!o)
                return IDCANCEL;
            MeasuredOffset(o, [&] { queueAt(kOccupied); }, screen);
            Shoot(o, QStringLiteral("gnss_offset_font_%1").arg(screen.width()));
            for (UINT id : {CGPSOffsetDlg::IdValue0, CGPSOffsetDlg::IdValue1, CGPSOffsetDlg::IdValue2}) {
                const QWidget* v = o->Value(id).GetWidget();
                const QString text = o->Value(id).GetWindowText();
                if (text.isEmpty() || v->fontMetrics().horizontalAdvance(text) > v->width())
                    cut << text;
            }
            // A caption may wrap onto two lines; its words stay whole.
            for (const QString& c : dlgtest::ClippedLabels(o))
                if (!c.contains(" (lines) "))
                    cut << c;
            o->OnCancel();
            return IDCANCEL;
        });
        g2.RunMeasureCommand(35);
        EXPECT_EQ(cut, QStringList());
        g2.Disconnect(1, 0);
    }
}

TEST_F(OffsetDialogs, ScreenshotsWithValues)
{
    struct Screen
    {
        const char* name;
        int w, h, landscape;
    };
    for (const Screen& screen : {Screen{"640x480", 640, 480, 1}, Screen{"480x640", 480, 640, 0}}) {
        SCOPED_TRACE(screen.name);
        App().SetScreen(screen.w, screen.h, true);
        App().landscape = screen.landscape;
        ASSERT_TRUE(connectForOccupations());
        QStringList faults;
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto* o = dynamic_cast<CGPSOffsetDlg*>(d);
            if (!o)
                return IDCANCEL;
            MeasuredOffset(o, [&] { queueAt(kOccupied); }, QSize(screen.w, screen.h));
            EXPECT_FALSE(Shoot(o, QStringLiteral("gnss_offset_%1").arg(screen.name)).isNull());
            faults = LayoutFaults(o);
            o->OnCancel();
            return IDCANCEL;
        });
        g2.RunMeasureCommand(35);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(", ").toStdString();

        const Grid ground{600000.0, 5200000.0, 300.0};
        G2DataStatistics pending;
        CGPSDlgTiltOffset dialog(g2, [&] {
            dialog.TakeObservation(pending, 2.0);
            return 1;
        });
        dialog.ShowDialog();
        for (int i = 0; i < 2; ++i) {
            pending = Occupation(ground, 2.0, i == 0 ? Tilted{10, 35} : Tilted{12, 140});
            dialog.MeasureObservation(i);
        }
        dialog.GetWidget()->resize(screen.w, screen.h);
        PumpUntil([] { return false; }, 50);
        EXPECT_FALSE(Shoot(&dialog, QStringLiteral("gnss_tilt_offset_%1").arg(screen.name)).isNull());
        faults = LayoutFaults(&dialog);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(", ").toStdString();
        dialog.DestroyModeless();
        g2.Disconnect(1, 0);
    }
}
