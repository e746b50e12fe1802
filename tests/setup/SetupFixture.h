/*
 * Wires a controller to a temporary job and a scripted instrument, so that a test can run whole
 * measuring steps without a user or hardware. SetUp opens the stores, then fills the global host
 * and service tables with functions that read and write the fixture's members; a test changes what
 * the program sees by setting those members. connect() is a step of its own for tests that need
 * the instrument, whose replies come from CircleInstrument. Dialogs take their answers from a
 * queue, and one without an answer is noted and cancelled. TearDown empties the global tables
 * again, because their functions point into the fixture.
 */
#pragma once

// A job for the observation controller: the program's texts, a unit
// service, a point store over job.dbf, a raw file, the controller, the map
// view and a driver on a scripted Ralvex instrument whose circle the script
// keeps, so that reading and setting it behave as on an instrument.

#include <gtest/gtest.h>

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <cmath>
#include <functional>
#include <memory>

#include "design/CgPointsQV.h"
#include "design/DesignHost.h"
#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"
#include "measure/entry/ManualDistanceDlg.h"
#include "platform/graphics/HDB.h"
#include "platform/mfc/ModalScript.h"
#include "platform/resources/ResourceModule.h"
#include "setup/TraverseCtrl.h"
#include "setup/TraverseHost.h"
#include "support/FakeInstrument.h"
#include "support/TestSupport.h"
#include "tools/HiDpi.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"
#include "totalstation/T2TargetInfo.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace setuptest {

// The script keeps degrees while the instrument's messages carry radians: 90 degrees goes out as
// 1.570796326795.
constexpr double kRadPerDeg = M_PI / 180.0;

// Hands out the fixture's objects through the application interface. The controller, driver and
// view are borrowed and null until the fixture sets them, so code that asks earlier gets a null
// pointer.
class SetupApp : public CQVBaseApp
{
public:
    SetupApp() : module(CResourceModule::Load(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources")))
    {
        // The plain numbers typed and stored by the tests are metres and decimal degrees, which
        // rests on these two settings.
        utility.SetUnitLen(UL_Metre, 0);
        utility.SetUnitAng(UA_DecDeg, 0);
    }
    // The base destructor runs after utility has gone, and the controller belongs to the fixture,
    // so neither pointer may be left in the base class.
    ~SetupApp() override
    {
        m_pUtility = nullptr;
        m_pTraverseCtrl = nullptr;
    }
    void CreateUtility() override { m_pUtility = &utility; }
    void CreateTraverseCtrl() override { m_pTraverseCtrl = controller; }
    int GetInstrumentType() override { return instrumentType; }
    DuzStat* GetDuzStat() override { return controller ? controller->GetDuzStat() : nullptr; }
    const CResourceModule* GetResourceModule() override { return module.get(); }
    const CResourceModule* GetDefaultResourceModule() override { return module.get(); }
    T2* GetT2() override { return driver; }
    NDCView* GetHoopsView() override { return view; }
    int GetScreenWidth() override { return screenW; }
    int GetScreenHeight() override { return screenH; }
    // Wider than high counts as landscape; a square screen gives 0.
    int IsLandscape() override { return screenW > screenH ? 1 : 0; }
    // Sets the size and the scaling together. Writing the two fields directly would leave the
    // scaling at the earlier size.
    void SetScreen(int w, int h)
    {
        screenW = w;
        screenH = h;
        GetHiDpi()->InitScaling(w, h);
    }
    int screenW = 320, screenH = 240;

    std::unique_ptr<CResourceModule> module;
    CSurveyUtility utility;
    TraverseCtrl* controller = nullptr;
    T2* driver = nullptr;
    NDCView* view = nullptr;
    int instrumentType = 2;
};

// A Ralvex instrument with a circle: angle reads give the circle and zenith,
// setting the circle moves it unless the script says otherwise.
struct CircleInstrument
{
    enum SetAnswer
    {
        Sets,           // answered and set
        RefusesStill,   // refused; the circle stays
        RefusesButSet,  // refused, though the circle did move
    };
    // The script holds this for the whole of a reply. A test that changes the fields while the
    // instrument is answering has to take it as well.
    QMutex lock;
    double hz = 0.0, v = 90.0;   // degrees
    double sd = 100.0;           // metres
    SetAnswer set = Sets;
    bool anglesFail = false;
    // Counts calls of 2107, failed ones included. Reads with distance, 2108, are not counted.
    int angleReads = 0;
    QList<double> setTo;         // every set command's value, degrees

    // The returned function keeps a pointer to this object, so fields changed later affect the
    // next reply, and the object must not move or end while the script is in use.
    FakeInstrument::Script script()
    {
        return [this](const QByteArray& cmd) -> QList<QByteArray> {
            if (!cmd.startsWith("%R1Q,"))
                return {"?\r\n"};
            // Takes the number between the prefix and the next comma: "%R1Q,2107,5:" gives 2107.
            const int call = cmd.mid(5).split(',').first().toInt();
            QMutexLocker l(&lock);
            // Builds a reply from the return code and optional values, which must bring their own
            // leading comma. Call 2107 with code 1283 becomes "%R1P,0,2107:1283".
            auto answer = [call](int rc, const QByteArray& values = QByteArray()) {
                return QList<QByteArray>{"%R1P,0," + QByteArray::number(call) + ":" + QByteArray::number(rc)
                                         + values + "\r\n"};
            };
            switch (call) {
            case 5035: return {"%R1P,0,5035:0,0,3072\r\n"};
            case 2107:
                ++angleReads;
                if (anglesFail)
                    return answer(1283);
                return answer(0, "," + QByteArray::number(hz * kRadPerDeg, 'f', 12) + ","
                                     + QByteArray::number(v * kRadPerDeg, 'f', 12));
            case 2108:
                return answer(0, "," + QByteArray::number(hz * kRadPerDeg, 'f', 12) + ","
                                     + QByteArray::number(v * kRadPerDeg, 'f', 12) + ","
                                     + QByteArray::number(sd, 'f', 4));
            case 2113: {
                // The angle follows the colon in radians and is noted in degrees before the
                // outcome is decided, so setTo also holds refused commands.
                const double to = cmd.mid(cmd.indexOf(':') + 1).trimmed().toDouble() / kRadPerDeg;
                setTo.append(to);
                // The circle's movement and the answer are decided apart. RefusesButSet moves the
                // circle yet answers 1, so a caller trusting the code alone would have the wrong
                // circle.
                if (set == Sets || set == RefusesButSet)
                    hz = to;
                return answer(set == Sets ? 0 : 1);
            }
            // Calls without a case of their own succeed without values.
            default: return answer(0);
            }
        };
    }
};

// The test's fixture: everything above, the host filled with the job's
// stores, and modal answers recorded.
class SetupTest : public InstrumentLinkTest
{
protected:
    class Rules : public DesignHost
    {
    public:
        CgPointsQV* job = nullptr;
        bool alpha = false;
        CgPointsQV* jobPointGroup() const override { return job; }
        bool alphaNumericIds() const override { return alpha; }
    };

    // The order matters: stores first, then the controller, then the tables that lead to them. A
    // failed ASSERT here leaves at once and skips the test body, but TearDown still runs, so it
    // has to cope with a half-built fixture.
    void SetUp() override
    {
        InstrumentLinkTest::SetUp();
        setDesignHost(&rules);
        points = std::make_unique<CSvPnts>();
        auto* group = new CgPointsQV;
        rules.job = group;
        points->SetPointGroup(group);
        if (group->OpenDatabase(dir.file("job.dbf")) == 1)
            group->LoadFromDatabase();
        app.utility.SetPointFinder(points.get());
        rawPath = dir.file("job.raw");
        ASSERT_EQ(raw.OpenForJob(rawPath, 1), 1);
        ASSERT_EQ(raw.Open(1), 1);
        raw.SetUtility(&app.utility);
        // Slot 4 of the driver's heights holds the instrument height; orientDueNorth writes it
        // there.
        raw.SetInstrumentHeightSource([this] { return driver.GetTargetHeight(4); });

        ctrl = std::make_unique<TraverseCtrl>();
        app.controller = ctrl.get();
        app.driver = &driver;
        TraverseCtrlHost& h = traverseHost();
        // Starts from an empty table, so no function from an earlier test stays in a field that is
        // not filled below.
        h = TraverseCtrlHost();
        h.pointStore = [this] { return points.get(); };
        h.rawFile = [this] { return &raw; };
        h.mapView = [this] { return app.view; };
        h.pointIdRangeMin = [this] { return rangeMin; };
        h.pointIdRangeMax = [this] { return rangeMax; };
        h.currentCode = [] { return QStringLiteral("TREE"); };
        h.barMode = [this] { return barModes.isEmpty() ? 0 : barModes.last(); };
        h.setBarMode = [this](int m) { barModes << m; };
        // Counts the call and leaves barModes alone, so barMode goes on giving the last mode set.
        h.restoreBarMode = [this] { ++barRestores; };
        // Stands in for the point editor. The point and flags are noted even when the answer is to
        // refuse; with storeAnswer 0 it returns 2 and stores nothing. Otherwise the point is
        // stored and the store's own result returned.
        h.editPoint = [this](Pnt& p, int flags, Shot* shot, const QString&, int* side) {
            edited << p;
            editFlags << flags;
            if (side)
                *side = storeAsSideShot;
            if (!storeAnswer)
                return 2;
            // Acts as a user changing the target height in the editor; NOVALUE leaves the shot as
            // it came.
            if (shot && editedTargetHeight != NOVALUE)
                shot->SetTH(editedTargetHeight);
            return points->AddPoint(&p, 1, 1, 0, 0, 0, 1, 0, 0, 1, 0);
        };
        // The program's own distance entry, as the application fills it.
        h.runHorizontalDistance = &CManualDistanceDlg::RunHorizontal;
        h.offsetsHaveValues = [this] { return offsetsActive ? 1 : 0; };
        h.advanceOffsets = [this] { ++offsetsAdvanced; };
        h.backgroundExtent = [this](double* e0, double* n0, double* e1, double* n1) {
            if (!extent)
                return false;
            *e0 = extentRect[0];
            *n0 = extentRect[1];
            *e1 = extentRect[2];
            *n1 = extentRect[3];
            return true;
        };
        t2Services() = T2ProgramServices();
        t2Services().currentTarget = [this](int kind, T2TargetInfo& out) {
            // Kind 2 is the backsight, and the other kinds share the foresight height. The setter
            // below writes the same two members, so a height set by the program is read back.
            out.Height = kind == 2 ? backsightHeight : foresightHeight;
            return true;
        };
        t2Services().setTargetHeight = [this](int kind, double h) {
            (kind == 2 ? backsightHeight : foresightHeight) = h;
        };
        ModalScript::Clear();
        // Without this a dialog nobody planned for could hold up the run. It is noted in
        // unanswered and treated as cancelled.
        ModalScript::SetStrict([this](const QString& what) {
            unanswered << what;
            return IDCANCEL;
        });
    }
    // The map view the controller prompts on, for tests that read prompts.
    void attachMapView()
    {
        mapModel.Init();
        mapView.Init();
        mapView.SetWindowSize(QSize(640, 480));
        app.view = &mapView;
    }
    QString mapPrompt() const { return mapView.GetPromptText(); }

    // Undoes SetUp from the outside in. The tables go first, as their functions use this fixture,
    // then the driver's connection, the controller and the stores. The utility lets go of the
    // point store before that is destroyed.
    void TearDown() override
    {
        if (app.view == &mapView) {
            app.view = nullptr;
            viewServices() = NDCViewServices();
        }
        ModalScript::SetStrict(nullptr);
        ModalScript::Clear();
        traverseHost() = TraverseCtrlHost();
        t2Services() = T2ProgramServices();
        if (driver.IsConnected())
            driver.Disconnect();
        ctrl.reset();
        app.controller = nullptr;
        raw.Close();
        app.utility.SetPointFinder(nullptr);
        points.reset();
        setDesignHost(nullptr);
        InstrumentLinkTest::TearDown();
    }

    // Connects the driver to the circle instrument (a robotic Ralvex).
    void connect()
    {
        inst.SetScript(circle.script());
        inst.Start();
        prepare(driver, 0x10001, inst);
        driver.GetTsProfile()->GetPort(1)->Port = 0;
        // Replaces the driver's waits with nothing, so scripted replies cost no waiting time.
        driver.SetPauseFunction([](int) {});
        // A failure here leaves connect(), not the calling test, which carries on without a
        // connection.
        ASSERT_EQ(driver.Connect(), 1) << driver.GetLastConnectError().toStdString();
        // Commands sent while connecting lie before this mark, so sent() starts with what the test
        // itself caused.
        mark = int(inst.Commands().size());
    }
    QList<QByteArray> sent() const { return inst.Commands().mid(mark); }
    QList<QByteArray> sentCalls(const char* call) const
    {
        QList<QByteArray> out;
        // The comma after the call number belongs to the match, so asking for 210 does not find
        // 2107.
        for (const QByteArray& c : sent())
            if (c.startsWith(QByteArray("%R1Q,") + call + ","))
                out << c.trimmed();
        return out;
    }

    // A complete set-up: station 1 at (1000, 2000, 50), backsight 2 due
    // north, the circle reading 0 there, instrument height 1.5 m.
    void orientDueNorth(bool withBacksight = true)
    {
        store("1", 1000.0, 2000.0, 50.0);
        if (withBacksight)
            store("2", 1000.0, 2100.0, 50.0);
        COrientate& o = ctrl->GetCurrentOrientation();
        o.SetStationPoint("1");
        if (withBacksight)
            o.SetBacksightPoint("2");
        // Written straight into the orientation, without a dialog or an instrument, so connect()
        // is not needed first. Leaving out the backsight omits just its point and name; the
        // azimuth and the shot are set all the same.
        o.StationSet = o.HeightSet = o.BacksightObserved = 1;
        o.BacksightAzimuth = 0.0;
        o.BacksightShot = Shot(0.0, 90.0, 100.0, 1.5);
        o.InstrumentHeight = 1.5;
        // The height is kept in two places: the orientation above and the driver, from which the
        // raw file reads it.
        driver.SetTargetHeight(1.5, 4);
    }

    // Returns the point as the store holds it, not a copy, so it must not be used after TearDown.
    // Without a z the point has no height.
    CgPoint* store(const QString& id, double e, double n, double z = NOVALUE)
    {
        Pnt p(id, e, n, z);
        points->AddPoint(&p, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0);
        return points->FindPoint(id);
    }

    // The raw file's records as written so far.
    QStringList records()
    {
        // The file is closed so that a second reader can take in all that was written, and opened
        // again afterwards so that the controller can go on writing. If the reader cannot open it,
        // the list is empty.
        raw.Close();
        CTDSRaw reader;
        QStringList out;
        if (reader.OpenForJob(rawPath, 1) && reader.Open(1)) {
            reader.RewindRecords();
            QString line;
            while (reader.ReadRecord(line))
                out << line;
            reader.Close();
        }
        raw.Open(1);
        return out;
    }

    // The one-button messages and questions shown, answered with result.
    void answerMessages(int result, int count = 1)
    {
        // Each queued answer serves one dialog, so count must match the number expected. Answers
        // take their turn with others already in the queue.
        for (int i = 0; i < count; ++i)
            ModalScript::QueueAnswer([this, result](CDialog*, const QString& text) {
                messages << text;
                return result;
            });
    }

    // Members are destroyed in reverse order, so the app outlives the objects declared after it.
    SetupApp app;
    NDCModel mapModel;
    // Takes the address of the model, which is therefore declared before it.
    NDCView mapView{&mapModel};
    qvtest::TempFolder dir;
    Rules rules;
    std::unique_ptr<CSvPnts> points;
    CTDSRaw raw;
    QString rawPath;
    std::unique_ptr<TraverseCtrl> ctrl;
    T2 driver;
    FakeInstrument inst{"\n"};
    CircleInstrument circle;
    int mark = 0;
    QString rangeMin = QStringLiteral("1"), rangeMax;
    QList<int> barModes;
    int barRestores = 0;
    QList<Pnt> edited;
    QList<int> editFlags;
    int storeAnswer = 1;
    int storeAsSideShot = 1;
    double editedTargetHeight = NOVALUE;
    bool extent = false;
    bool offsetsActive = false;
    int offsetsAdvanced = 0;
    double extentRect[4] = {0, 0, 0, 0};
    QStringList messages, unanswered;
    // The two heights differ, so a step that takes the wrong kind of target shows up in the
    // results.
    double foresightHeight = 1.8, backsightHeight = 1.3;
};

} // namespace setuptest
