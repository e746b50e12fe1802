// Room set-up: the station computed from the origin and a baseline point,
// the three stored points, the rebuilt orientation, the distance check, the
// raw notes, and Cancel giving back the set-up that held before.
#include <gtest/gtest.h>

#include <cmath>

#include "SetupFixture.h"
#include "setup/OccupyRoomDlg.h"
#include "setup/SetupCommon.h"
#include "tools/Pnt.h"
#include "tools/SurveyGeom.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/XGDialog.h"

using namespace setuptest;

namespace {

// The fixture stands in for the host: the settings the dialog reads and writes live in members
// here, so a test can preset them and look at them afterwards.
class Room : public SetupTest
{
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        attachMapView();
        TraverseCtrlHost& h = traverseHost();
        h.storeBaselinePnt = [this] { return storeBaseline; };
        h.setStoreBaselinePnt = [this](int on) { storeBaseline = on; };
        h.defaultDescription = [this](int which) { return descriptions[which]; };
        h.setDefaultDescription = [this](int which, const QString& t) { descriptions[which] = t; };
        h.runMeasurementMode = [this](int item, const QString&) { modeItems << item; };
        // 1.62 differs from the 1.5 in the shots, which lets the tests tell whether the room
        // set-up changed the target height and whether Cancel put it back.
        driver.SetTargetHeight(1.62, 4);
    }
    void TearDown() override
    {
        // The scale is put back here and not at the end of the test that changes it, because
        // TearDown also runs after a failed assertion. It precedes the base TearDown, while the
        // fixture is still whole.
        app.utility.SetScale(1.0, 0);
        SetupTest::TearDown();
    }
    // The two observations of the worked example: origin 10 m away at
    // circle 0, the baseline point at circle 45, both level.
    const Shot s1{0.0, 90.0, 10.0, 1.5};
    // 14.142136 is 10 times the square root of 2. With 45 degrees between the sightings, the
    // squared baseline is 100 + 200 - 2 * 10 * 14.142136 * cos 45 = 100, so the baseline is 10 m
    // long, with a right angle at the origin.
    const Shot s2{45.0, 90.0, 14.142136, 1.5};

    // A dialog fed both observations, computed.
    void compute(COccupyRoomDlg& dlg, int axis, double height = 1.5)
    {
        // The sequence is begun before the axis and height are set, and both are in place before
        // the second shot, which triggers the computation.
        dlg.AddObservation(nullptr, 1);
        dlg.RoomAxis = axis;
        dlg.SetInstrumentHeight(height);
        // A return of 0 means that another observation is wanted; 1 means that the dialog has
        // something to show. The prompt in between asks for the second shot.
        ASSERT_EQ(dlg.AddObservation(&s1, 0), 0);
        EXPECT_EQ(mapPrompt(), CLoadStr(23319));
        ASSERT_EQ(dlg.AddObservation(&s2, 0), 1);
    }
    Pnt stored(const QString& id)
    {
        // An unknown ID gives a default Pnt, so a missing point shows up as a failed comparison
        // instead of a null access.
        CgPoint* p = points->FindPoint(id);
        return p ? p->getPnt() : Pnt();
    }
    // Starts the set-up from the bar's command and presses Measure, after
    // filling page 1 through fill.
    int startAndMeasure(std::function<void(COccupyRoomDlg*)> fill = nullptr)
    {
        // The answer is queued before RunOccupyRoom because that call does not return until the
        // dialog has closed. The script runs while the dialog is open, so fill works on live
        // fields, and its return value acts as the button pressed.
        ModalScript::QueueAnswer([fill](CDialog* d, const QString&) {
            auto* dlg = dynamic_cast<COccupyRoomDlg*>(d);
            if (dlg && fill)
                fill(dlg);
            return int(XGDlg::IdMiddle);
        });
        return ctrl->RunOccupyRoom(QString());
    }

    int storeBaseline = 1;
    // Indexed by point: 0 the station, 1 the origin, 2 the baseline point.
    QString descriptions[3] = {"OCC", "ORIGIN", "BASE"};
    QList<int> modeItems;
};

} // namespace

TEST_F(Room, StationAndBaselineForEachAxis)
{
    struct Case
    {
        int axis;
        double stationE, stationN, baselineE, baselineN;
    };
    // Axis 0 lays the baseline north, axis 1 east. For axis 0 the station at (10, 0) sees the
    // origin at azimuth 270 and the baseline point (0, 10) at 315, which matches the circle
    // readings 0 and 45. For axis 1 the azimuths are 0 and 45.
    for (const Case& c : {Case{0, 10.0, 0.0, 0.0, 10.0}, Case{1, 0.0, -10.0, 10.0, 0.0}}) {
        SCOPED_TRACE(c.axis);
        COccupyRoomDlg dlg;
        compute(dlg, c.axis);
        const Pnt st = stored(dlg.Station().GetIdTxt());
        const Pnt bl = stored(dlg.BaselinePoint().GetIdTxt());
        EXPECT_NEAR(st.GetX(), c.stationE, 1e-5);
        EXPECT_NEAR(st.GetY(), c.stationN, 1e-5);
        // The sights are level and the instrument and target heights are both 1.5, so they cancel
        // and the station gets the origin's height.
        EXPECT_NEAR(st.GetZ(), 0.0, 1e-9);
        EXPECT_NEAR(bl.GetX(), c.baselineE, 1e-5);
        EXPECT_NEAR(bl.GetY(), c.baselineN, 1e-5);
        EXPECT_NEAR(dlg.GetBaselineLength(), 10.0, 1e-5);
        EXPECT_EQ(dlg.GetPage(), 2);

        COrientate& o = ctrl->GetCurrentOrientation();
        ASSERT_NE(o.StationPoint, nullptr);
        EXPECT_EQ(o.StationPoint->getName(), dlg.Station().GetIdTxt());
        // At this stage the orientation rests on an azimuth towards the origin alone. The origin
        // becomes the backsight point only when the dialog is finished with the baseline records
        // switched on.
        EXPECT_EQ(o.BacksightPoint, nullptr);
        EXPECT_NEAR(o.BacksightAzimuth, azm(st, Pnt("", 0.0, 0.0, 0.0)), 1e-9);
        // The angles are compared through difazm so that values on either side of the full circle,
        // such as 0 and 360, count as equal.
        EXPECT_NEAR(difazm(o.GetOrientationCorrection(), normang(dlg.GetRotation())), 0.0, 1e-6);
        EXPECT_NEAR(driver.GetTargetHeight(4), 1.5, 1e-12);
        EXPECT_EQ(dlg.CreatedPoints().size(), 3);
    }
}

TEST_F(Room, ScaleIsAppliedOnce)
{
    const double k = 1.0001;
    app.utility.SetScale(k, 0);
    COccupyRoomDlg dlg;
    compute(dlg, 0);
    const Pnt st = stored(dlg.Station().GetIdTxt());
    const Pnt origin = stored(dlg.Origin().GetIdTxt());
    const Pnt bl = stored(dlg.BaselinePoint().GetIdTxt());
    // Applied once, the scale turns 10 m into 10.001. Applied again it would give about 10.002, an
    // error of 1 mm, a thousand times the tolerance.
    EXPECT_NEAR(dist(st, origin, 1), 10.0 * k, 1e-6);
    EXPECT_NEAR(dist(st, bl, 1), 14.142136 * k, 1e-6);
    EXPECT_NEAR(dlg.GetBaselineLength(), dist(origin, bl, 1), 1e-6);
    // The baseline still runs along the chosen axis.
    EXPECT_NEAR(bl.GetX(), 0.0, 1e-6);
}

TEST_F(Room, PointsGoUnderFreeIdsOnly)
{
    store("1", 500.0, 500.0, 5.0);
    store("2", 600.0, 600.0, 6.0);
    ctrl->SetNextPointIdText("1", 0, 0);
    // The proposed ID is taken after it was proposed.
    COccupyRoomDlg dlg;
    // The next ID still says "1" although both "1" and "2" are in use, so storing has to look for
    // free IDs itself and not trust the proposal.
    compute(dlg, 0);
    EXPECT_EQ(stored("1"), Pnt("1", 500.0, 500.0, 5.0));
    EXPECT_EQ(stored("2").GetX(), 600.0);
    const QStringList ids = dlg.CreatedPoints();
    ASSERT_EQ(ids.size(), 3);
    for (const QString& id : ids)
        EXPECT_TRUE(id != "1" && id != "2") << id.toStdString();
    // Turning the list into a set drops duplicates, so a size of 3 proves that the three IDs
    // differ from each other.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 3);
    EXPECT_EQ(stored(dlg.Station().GetIdTxt()).GetDesc(), "OCC");
}

TEST_F(Room, BadObservationsAndRestarts)
{
    COccupyRoomDlg dlg;
    dlg.AddObservation(nullptr, 1);
    EXPECT_EQ(dlg.AddObservation(nullptr, 0), 1) << "no shot: shown as it is";
    // The baseline point falls on the origin.
    answerMessages(1);
    // The same reading as s1 puts the baseline point on the origin: the baseline has length 0 and
    // gives no direction to turn the room by.
    const Shot back(0.0, 90.0, 10.0, 1.5);
    EXPECT_EQ(dlg.AddObservation(&s1, 0), 0);
    EXPECT_EQ(dlg.AddObservation(&back, 0), 0);
    EXPECT_EQ(messages, QStringList{CLoadStr(23337)});
    // The failed pair must leave no trace: no points created or stored, and no station in force.
    EXPECT_TRUE(dlg.CreatedPoints().isEmpty());
    EXPECT_EQ(points->GetPointCount(), 0);
    EXPECT_EQ(ctrl->GetCurrentOrientation().StationPoint, nullptr);

    // After a computed set-up a third observation is a new origin.
    EXPECT_EQ(dlg.AddObservation(&s1, 0), 0);
    EXPECT_EQ(dlg.AddObservation(&s2, 0), 1);
    EXPECT_EQ(dlg.AddObservation(&s1, 0), 0);
    EXPECT_EQ(dlg.GetCount(), 1);
    // A recomputation replaces the earlier points instead of adding to them.
    EXPECT_EQ(dlg.AddObservation(&s2, 0), 1);
    // The first computation had already stored three points. Adding to them would give 6.
    EXPECT_EQ(points->GetPointCount(), 3);
}

TEST_F(Room, CancelGivesBackThePreviousSetup)
{
    orientDueNorth();
    driver.SetTargetHeight(1.62, 4);
    ctrl->SetNextPointIdText("7", 0, 0);
    const int before = points->GetPointCount();
    // Answers to message boxes must be queued before the call that raises them.
    answerMessages(1); // replace the set-up in force: yes
    EXPECT_EQ(startAndMeasure(), COccupyRoomDlg::ResultMeasure);
    EXPECT_EQ(barModes.last(), 21);
    EXPECT_EQ(mapPrompt(), CLoadStr(23329));
    EXPECT_EQ(messages, QStringList{CLoadStr(16653)});

    const Shot* shots[2] = {&s1, &s2};
    EXPECT_EQ(ctrl->OnOccupyRoomShot(shots[0], QString()), 0);
    int page = 0;
    QString station;
    // The second shot opens the dialog and waits for it to close, so the script has to be queued
    // first. It reads the station while the dialog is up, because Cancel has already put the old
    // one back when OnOccupyRoomShot returns.
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<COccupyRoomDlg*>(d);
        page = dlg ? dlg->GetPage() : 0;
        station = ctrl->GetCurrentOrientation().StationPoint->getName();
        return IDCANCEL;
    });
    // The result 2 means that the set-up has ended; OK and Cancel both give it.
    EXPECT_EQ(ctrl->OnOccupyRoomShot(shots[1], QString()), 2);
    EXPECT_EQ(page, 2);
    EXPECT_NE(station, "1") << "the room station was in force while shown";
    // The room set-up was already stored and in force on page 2, so Cancel has to undo it: remove
    // its points and restore the station, backsight, target height and next point ID.
    EXPECT_EQ(points->GetPointCount(), before);
    COrientate& o = ctrl->GetCurrentOrientation();
    ASSERT_NE(o.StationPoint, nullptr);
    EXPECT_EQ(o.StationPoint->getName(), "1");
    EXPECT_EQ(o.BacksightPoint->getName(), "2");
    EXPECT_NEAR(driver.GetTargetHeight(4), 1.62, 1e-12);
    EXPECT_EQ(ctrl->GetNextPointIdText(), "7");
    EXPECT_EQ(barRestores, 1);
    EXPECT_EQ(stored("1").GetX(), 1000.0);
}

TEST_F(Room, ReplaceRefusedChangesNothing)
{
    orientDueNorth();
    // The refusal is queued up front, since the question comes while the dialog is opening.
    answerMessages(0);
    // The dialog closed itself while opening; a script still sees the run
    // and closes it the same way.
    bool ended = false;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        ended = dynamic_cast<COccupyRoomDlg*>(d) != nullptr;
        return IDCANCEL;
    });
    EXPECT_EQ(ctrl->RunOccupyRoom(QStringLiteral("Room A")), 2);
    EXPECT_TRUE(ended);
    EXPECT_EQ(ctrl->GetOccupyRoomDlg()->GetTitle(), "Room A");
    EXPECT_EQ(barRestores, 1);
    // No bar mode was ever set, so the refusal came before measuring could start. The bar is
    // restored all the same.
    EXPECT_TRUE(barModes.isEmpty());
    EXPECT_EQ(ctrl->GetCurrentOrientation().StationPoint->getName(), "1");
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join('|').toStdString();
}

namespace {

// The raw notes ("--" lines) written after the first n records, up to the
// first record of another kind.
QStringList notesFrom(const QStringList& records, int n)
{
    QStringList out;
    // Reading stops at the first record of another kind, so "--" lines further on are left out. If
    // the record at n is no note, the result is empty.
    for (const QString& r : records.mid(n)) {
        if (!r.startsWith("--"))
            break;
        out << r;
    }
    return out;
}

} // namespace

TEST_F(Room, OkFinishesWithPageThreeAndWritesTheNotes)
{
    // The mark is taken before the dialog starts, so the notes have to be the very first records
    // that the set-up writes.
    const int mark = int(records().size());
    ASSERT_EQ(startAndMeasure([](COccupyRoomDlg* dlg) {
                  // Each field is set and then reported through its focus handler, as the dialog
                  // takes values over there. Origin fields 0, 1 and 2 are easting, northing and
                  // height.
                  dlg->HeightEdit().SetWindowText("1.5");
                  dlg->OnKillFocusValue(COccupyRoomDlg::IdHeight);
                  dlg->OriginEdit(0).SetWindowText("100");
                  dlg->OnKillFocusValue(COccupyRoomDlg::IdOriginE);
                  dlg->OriginEdit(1).SetWindowText("200");
                  dlg->OnKillFocusValue(COccupyRoomDlg::IdOriginN);
                  dlg->OriginEdit(2).SetWindowText("10");
                  dlg->OnKillFocusValue(COccupyRoomDlg::IdOriginZ);
                  dlg->AxisList().SetCurSel(1);
                  dlg->OnAxisChanged();
              }),
              COccupyRoomDlg::ResultMeasure);
    EXPECT_EQ(ctrl->OnOccupyRoomShot(&s1, QString()), 0);
    COccupyRoomDlg* dlg = ctrl->GetOccupyRoomDlg();
    int pageAfterFirstOk = 0;
    QString checkText;
    ModalScript::QueueAnswer([&](CDialog*, const QString&) {
        // The check distance is typed 0.01 short. Baseline minus check gives +0.01, but the typed
        // text is rounded to display digits, hence the wider tolerance of 1e-3 on the difference
        // below.
        checkText = setupcommon::lengthText(dlg->GetBaselineLength() - 0.01);
        dlg->CheckDistanceEdit().SetWindowText(checkText);
        dlg->OnCheckDistance();
        // OK on page 2 only moves on to page 3. The dialog ends with the IDOK that the script
        // returns, after the description has been changed.
        dlg->OnOK();
        pageAfterFirstOk = dlg->GetPage();
        dlg->DescriptionEdit(0).SetWindowText("STN");
        dlg->OnDescriptionChanged(COccupyRoomDlg::IdStationDesc);
        return IDOK;
    });
    EXPECT_EQ(ctrl->OnOccupyRoomShot(&s2, QString()), 2);
    EXPECT_EQ(pageAfterFirstOk, 3);
    EXPECT_NEAR(dlg->GetDifference(), 0.01, 1e-3);
    EXPECT_EQ(dlg->DifferenceText(), setupcommon::lengthText(dlg->GetDifference()));

    // Page 3's description reached the stored station and the defaults.
    EXPECT_EQ(stored(dlg->Station().GetIdTxt()).GetDesc(), "STN");
    EXPECT_EQ(descriptions[0], "STN");
    COrientate& o = ctrl->GetCurrentOrientation();
    ASSERT_NE(o.BacksightPoint, nullptr);
    EXPECT_EQ(o.BacksightPoint->getName(), dlg->Origin().GetIdTxt());
    EXPECT_EQ(modeItems, QList<int>{2});

    const QStringList all = records();
    const QString length = setupcommon::lengthText(dlg->GetBaselineLength());
    CTDSRaw& r = raw;
    // Lengths and angles are built with the program's own formatters, so the test follows their
    // format. The fixed parts show the record's own order and rounding: northing before easting,
    // and 14.142136 written as 14.1421.
    const QStringList expected = {
        "--" + CLoadStr(16607),
        "--" + CLoadStr(23336) + CLoadStr(23326),
        "--Calculated Baseline Length (3D): " + length,
        "--Measured Distance Check: " + checkText,
        "--Measured Difference: " + dlg->DifferenceText(),
        "--N 200.0000,E 100.0000,EL10.0000,--Origin Pnt",
        "--HI1.500,HR1.500,AR" + r.FormatAngle(0.0) + ",ZE" + r.FormatAngle(90.0) + ",SD10.0000,--Pnt for Origin",
        "--HI1.500,HR1.500,AR" + r.FormatAngle(45.0) + ",ZE" + r.FormatAngle(90.0)
            + ",SD14.1421,--Pnt on Baseline",
    };
    const QStringList notes = notesFrom(all, mark);
    // The sizes must match before the loop, which indexes notes by the length of expected.
    ASSERT_EQ(notes.size(), expected.size()) << notes.join('\n').toStdString();
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(notes[i], expected[i]) << i;
    // The origin and baseline point are recorded, then the set-up.
    QStringList sp;
    // The second comma field holds the point's ID after "PN". The station must not be among these
    // records, only the origin and then the baseline point.
    for (const QString& rec : all.mid(mark))
        if (rec.startsWith("SP,"))
            sp << rec.section(',', 1, 1);
    EXPECT_EQ(sp, (QStringList{"PN" + dlg->Origin().GetIdTxt(), "PN" + dlg->BaselinePoint().GetIdTxt()}));
    // Points kept: a later Cancel takes nothing back.
    EXPECT_TRUE(dlg->CreatedPoints().isEmpty());
}

TEST_F(Room, WithoutTheBaselineRecordsOnlyTwoNotes)
{
    // The switch is cleared before the start so that the dialog opens with its check box off. It
    // governs the notes and the backsight point, not the storing of the three points.
    storeBaseline = 0;
    const int mark = int(records().size());
    ASSERT_EQ(startAndMeasure(), COccupyRoomDlg::ResultMeasure);
    ctrl->OnOccupyRoomShot(&s1, QString());
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<COccupyRoomDlg*>(d);
        EXPECT_EQ(dlg->StoreBaselineCheck().GetCheck(), 0);
        dlg->OnOK();
        return IDOK;
    });
    EXPECT_EQ(ctrl->OnOccupyRoomShot(&s2, QString()), 2);
    EXPECT_EQ(notesFrom(records(), mark),
              (QStringList{"--" + CLoadStr(16607), "--" + CLoadStr(23336) + CLoadStr(23325)}));
    EXPECT_EQ(ctrl->GetCurrentOrientation().BacksightPoint, nullptr);
    // The three points stay stored.
    EXPECT_EQ(points->GetPointCount(), 3);
}
