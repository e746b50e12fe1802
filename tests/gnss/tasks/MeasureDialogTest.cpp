// The GNSS point measurement dialog on a scripted receiver: epochs come over
// the pseudo-terminal, the driver sends each mark and dynamics change as a
// line, and points go into a real job (point store and raw file).
#include <QProcess>
#include <proj.h>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <cmath>
#include <thread>

#include "MeasureDialogSupport.h"
#include "design/CgPointsQV.h"
#include "design/DesignHost.h"
#include "design/StakingListQV.h"
#include "gnss/config/structToleranceG2.h"
#include "gnss/dialogs/GPSMeasureDlg.h"
#include "gnss/store/G2PointStore.h"
#include "job/RawTestSupport.h"
#include "job/points/CSvPnts.h"
#include "platform/csmap/CsMap.h"
#include "platform/win/Sync.h"
#include "tools/DuzStat.h"
#include "tools/Pnt.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/units/CSurveyUtility.h"

namespace {

using namespace tasktest;
using namespace measuretest;

// PROJ's cs2cs on one line of input; empty when it is missing or fails.
// Under the thread sanitizer a started process spoils the whole run, so
// there the same PROJ conversion runs in this process.
QString Cs2cs(const QStringList& args, const QByteArray& input)
{
#if defined(__SANITIZE_THREAD__)
    if (args.size() != 4 || args[0] != QLatin1String("-f"))
        return QString();
    const QList<QByteArray> f = input.simplified().split(' ');
    if (f.size() < 3)
        return QString();
    PJ* pj = proj_create_crs_to_crs(nullptr, args[2].toLatin1().constData(), args[3].toLatin1().constData(), nullptr);
    if (!pj)
        return QString();
    const PJ_COORD out = proj_trans(pj, PJ_FWD, proj_coord(f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), 0));
    proj_destroy(pj);
    const QByteArray format = args[1].toLatin1();
    return QString::asprintf(format.constData(), out.v[0]) + QLatin1Char('\t')
         + QString::asprintf(format.constData(), out.v[1]) + QLatin1Char(' ')
         + QString::asprintf(format.constData(), out.v[2]) + QLatin1Char('\n');
#else
    if (QStandardPaths::findExecutable(QStringLiteral("cs2cs")).isEmpty())
        return QString();
    QProcess p;
    p.start(QStringLiteral("cs2cs"), args);
    if (!p.waitForStarted(5000))
        return QString();
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
#endif
}

} // namespace

// At 5 and 20 epochs a second the occupation completes by itself, the point
// is the epochs' mean as PROJ converts it, the raw file holds its GS record,
// and the receiver saw the start mark then the end mark.
TEST_F(MeasureDialogTest, OccupationStoresTheMeanAtFiveAndTwentyHertz)
{
    for (const int period : {200, 50}) {
        SCOPED_TRACE(period);
        measure.rawFile = QStringLiteral("LOG001.T02");
        ASSERT_TRUE(connectRover());
        tolerance().Observations = 6;
        tolerance().AutoStatistics = 1;
        const std::vector<Epoch> epochs = Spread(6);
        const int before = int(rx.received().size());
        EXPECT_EQ(run(32, epochs, period, [](CGPSMeasureDlg&) { return false; },
                      [](CGPSMeasureDlg& d) {
                          d.OnOK();
                          return IDOK;
                      }),
                  IDOK);
        ASSERT_EQ(storedId, QStringLiteral("700"));
        EXPECT_EQ(statistics.m_Observations, 6);
        // The store screen takes a point without coordinates as one to be
        // keyed in and clears them: the measured point must say it has them.
        ASSERT_FALSE(handedDefined.isEmpty());
        EXPECT_EQ(handedDefined.last(), 1);
        CgPoint* stored = store->FindPoint(storedId);
        ASSERT_NE(stored, nullptr);
        const Pnt point = stored->getPnt();
        const Pnt* p = &point;

        const Epoch m = Mean(epochs);
        const QString out = Cs2cs({"-f", "%.4f", "EPSG:4326", "EPSG:32632"},
                                    QStringLiteral("%1 %2 %3\n").arg(m.lat, 0, 'f', 10).arg(m.lon, 0, 'f', 10).arg(m.h).toLatin1());
        if (out.isEmpty()) {
            ADD_FAILURE() << "cs2cs of PROJ is needed";
        } else {
            const QStringList f = out.simplified().split(' ');
            ASSERT_GE(f.size(), 2);
            EXPECT_NEAR(p->GetX(), f[0].toDouble(), 0.001);
            EXPECT_NEAR(p->GetY(), f[1].toDouble(), 0.001);
        }
        EXPECT_NEAR(p->GetZ(), m.h, 0.001);

        const QStringList records = ReadAllRecords(jobDir.file("job.raw"));
        EXPECT_FALSE(records.filter(QRegularExpression(QStringLiteral("^GS,PN700,"))).isEmpty()) << records.join('\n').toStdString();

        QStringList seen;
        for (const QByteArray& l : rx.received().mid(before))
            if (l.startsWith("MARK"))
                seen << QString::fromLatin1(l.trimmed());
        EXPECT_EQ(seen, (QStringList{"MARK 0", "MARK 1 700"})) << seen.join('|').toStdString();
        EXPECT_GE(std::count(App().sounds.begin(), App().sounds.end(), 2), 1);
        g2.Disconnect(1, 0);
        store->DeletePoint(stored, 0);
    }
}

// Averaged with an existing point, the store routine keeps the dialog's
// save-raw helper: the dialog records nothing, and the helper later writes
// the occupation under the averaged point's ID.
TEST_F(MeasureDialogTest, AveragedStoreLeavesTheRecordsToTheHelper)
{
    measure.rawFile = QStringLiteral("LOG001.T02");
    ASSERT_TRUE(connectRover());
    tolerance().Observations = 3;
    std::unique_ptr<CSaveRawHelper_GPSMeasureDlg> kept;
    g2MeasureHost().storePoint = [&](CGPSMeasureDlg& d, Pnt&, int, int* changed) {
        kept = d.MakeSaveRawHelper();
        *changed = 0;
        return CSaveRawHelper::StateHandedToAveraging;
    };
    const int count = store->GetPointCount();
    EXPECT_EQ(run(32, Spread(3), 20, [](CGPSMeasureDlg& d) { return d.AveragedEpochs() >= 3; },
                  [](CGPSMeasureDlg& d) {
                      d.OnOK();
                      return IDOK;
                  }),
              IDOK);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetMeasureMode(), 32);
    EXPECT_EQ(kept->IsMode17(), 0);
    EXPECT_EQ(store->GetPointCount(), count);
    const QRegularExpression gs(QStringLiteral("^GS,"));
    EXPECT_TRUE(ReadAllRecords(jobDir.file("job.raw")).filter(gs).isEmpty());

    double pdop = 0, sn = 0, se = 0, sh = 0;
    int sats = 0;
    QString solution;
    kept->GetGnssValues(&pdop, &sats, &sn, &se, &sh, &solution);
    EXPECT_NEAR(pdop, 1.4, 1e-6);
    EXPECT_EQ(sats, 14);

    Pnt averaged = kept->GetMeasuredPoint();
    averaged.SetIdTxt(QStringLiteral("100"));
    EXPECT_EQ(kept->Store(averaged, 1), 1);
    const QStringList records = ReadAllRecords(jobDir.file("job.raw"));
    EXPECT_EQ(records.filter(QRegularExpression(QStringLiteral("^GS,PN100,"))).size(), 1) << records.join('\n').toStdString();
    g2.Disconnect(1, 0);
}

// Cancel asks first; on yes the start mark is withdrawn with code 2.
TEST_F(MeasureDialogTest, CancelWithdrawsTheStartMark)
{
    measure.rawFile = QStringLiteral("LOG002.T02");
    ASSERT_TRUE(connectRover());
    tolerance().Observations = 50;
    EXPECT_EQ(run(32, Spread(3), 20, [](CGPSMeasureDlg& d) { return d.AveragedEpochs() >= 3; },
                  [](CGPSMeasureDlg& d) {
                      ModalScript::QueueAnswer(1); // yes to the Cancel question
                      d.OnCancel();
                      return IDCANCEL;
                  }),
              IDCANCEL);
    EXPECT_TRUE(storedId.isEmpty());
    EXPECT_EQ(marks(), (QStringList{"MARK 0", "MARK 2"}));
    EXPECT_EQ(store->GetPointCount(), 0);
}

namespace {

struct RoadCase
{
    const char* name;
    int mode;
    int autoStore;
    int storeAnswer;     // the store screen's answer
    bool idOutOfRange;
    int questionAnswer;  // -1: no question; else the answer to 26904
    bool stored;         // a point is in the job afterwards
    bool storeScreen;    // the store routine ran
    QStringList marks;   // after the start mark
};

} // namespace

// Measurement mode and tolerance flags decide the road of an accepted
// occupation: what is stored, handed over, and which mark ends it.
TEST_F(MeasureDialogTest, AcceptanceTakesTheRoadOfTheMode)
{
    const RoadCase cases[] = {
        {"point, store screen", 32, 0, 1, false, -1, true, true, {"MARK 1 700"}},
        {"point, store screen cancelled", 32, 0, 0, false, -1, false, true, {"MARK 2"}},
        {"point, stored directly", 32, 1, 1, false, -1, true, false, {"MARK 1 5 TREE"}},
        {"ID out of range", 32, 1, 1, true, -1, false, false, {"MARK 2"}},
        {"trilateration ignores AutoStore", 15, 1, 1, false, -1, true, true, {"MARK 1 700"}},
        {"stake without a stake bar", 17, 1, 1, false, -1, false, false, {"MARK 2"}},
        {"position for a tool", 33, 0, 1, false, -1, false, false, {"MARK 2"}},
        {"offset hand-off", 35, 0, 1, false, -1, false, false, {}},
        {"control point declined", 39, 0, 1, false, 0, false, false, {"MARK 1"}},
    };
    for (const RoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        measure.rawFile = QStringLiteral("LOG.T02");
        ASSERT_TRUE(connectRover());
        tolerance().Observations = 50;
        tolerance().AutoStore = c.autoStore;
        if (c.mode == 17)
            tolerance().Solution = 2;
        storeAnswer = c.storeAnswer;
        rangeMin = c.idOutOfRange ? QStringLiteral("100") : QString();
        rangeMax = c.idOutOfRange ? QStringLiteral("200") : QString();
        storeFlags.clear();
        int controlDialogs = 0;
        g2MeasureHost().showControlDialog = [&](double, double, double) { ++controlDialogs; };
        g2.m_MeasuredLat = 0;
        const int before = int(rx.received().size());
        const int count = store->GetPointCount();
        const int result = run(c.mode, Spread(2), 20, [](CGPSMeasureDlg& d) { return d.AveragedEpochs() >= 2; },
                               [&](CGPSMeasureDlg& d) {
                                   if (c.idOutOfRange)
                                       ModalScript::QueueAnswer(0); // the notice
                                   if (c.questionAnswer >= 0)
                                       ModalScript::QueueAnswer(c.questionAnswer);
                                   d.OnOK();
                                   return IDOK;
                               });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(store->GetPointCount() - count, c.stored ? 1 : 0);
        EXPECT_EQ(!storeFlags.isEmpty(), c.storeScreen);
        QStringList seen;
        for (const QByteArray& l : rx.received().mid(before))
            if (l.startsWith("MARK") && !l.startsWith("MARK 0"))
                seen << QString::fromLatin1(l.trimmed());
        EXPECT_EQ(seen, c.marks) << seen.join('|').toStdString();
        if (c.mode == 33)
            EXPECT_NEAR(g2.m_MeasuredLat, 47.3, 1e-5);
        if (c.mode == 35) {
            Pnt held;
            G2DataStatistics s;
            int raw = -1;
            g2.GetOffsetMeasurement(&held, &s, nullptr, nullptr, nullptr, &raw, nullptr, nullptr);
            EXPECT_EQ(s.m_Observations, 2);
            EXPECT_GT(held.GetY(), 5e6);
            QString h, v;
            g2.GetOffsetPrecisionTexts(&h, &v);
            EXPECT_FALSE(h.isEmpty());
        }
        if (c.mode == 39)
            EXPECT_EQ(controlDialogs, 1);
        for (const QString& id : {QStringLiteral("700"), QStringLiteral("5")})
            if (CgPoint* p = store->FindPoint(id))
                store->DeletePoint(p, 0);
        nextId = QStringLiteral("5");
        g2.Disconnect(1, 0);
    }
}

// The checks colour at equality as passing; old corrections show an RTK
// solution as aged; the post-processing time rounds into its seconds form.
TEST_F(MeasureDialogTest, ColoursAtTheLimitsAndTheAgedSolution)
{
    EXPECT_EQ(CGPSMeasureDlg::PpTimeText(59600), QStringLiteral("60 sec"));
    EXPECT_EQ(CGPSMeasureDlg::PpTimeText(60000), QStringLiteral("1 min"));
    EXPECT_EQ(CGPSMeasureDlg::PpTimeText(150000), QStringLiteral("3 min"));

    ASSERT_TRUE(connectRover());
    tolerance().Observations = 50;
    tolerance().Solution = G2SolRtkFixed;
    tolerance().SVComputed = 14;
    tolerance().PDOP = 1.4;
    tolerance().CorrectionAge = 5;
    COLORREF solution = 1, aged = 1, sats = 1, pdop = 1;
    bool warned = true;
    QString text;
    run(32, Spread(1), 20, [](CGPSMeasureDlg& d) { return d.AveragedEpochs() >= 1; }, [&](CGPSMeasureDlg& d) {
        solution = d.Field(CGPSMeasureDlg::IdSolution).GetTextColor();
        sats = d.Field(CGPSMeasureDlg::IdSatellites).GetTextColor();
        pdop = d.Field(CGPSMeasureDlg::IdPdop).GetTextColor();
        warned = d.WarningSign().IsWindowVisible();
        // An epoch whose corrections are 9 s old: the fixed solution is shown aged.
        rx.send("POS 47.3 9.5 512.3 0.01 0.01 0.02 32768 14 1.4 9\r\n");
        PumpUntil([&] { return d.AveragedEpochs() >= 2; }, 10000);
        text = d.Field(CGPSMeasureDlg::IdSolution).GetWindowText();
        aged = d.Field(CGPSMeasureDlg::IdSolution).GetTextColor();
        ModalScript::QueueAnswer(1);
        d.OnCancel();
        return IDCANCEL;
    });
    EXPECT_EQ(sats, CGPSMeasureDlg::Green);
    EXPECT_EQ(pdop, CGPSMeasureDlg::Green);
    EXPECT_EQ(solution, CGPSMeasureDlg::Green); // at equality
    EXPECT_EQ(aged, CGPSMeasureDlg::Red);
    EXPECT_EQ(text, g2.GetSolutionTypeText(G2SolAged, 1));
    EXPECT_FALSE(warned);
}

// Mid-occupation at both screen shapes: an epoch with too high a PDOP
// raises the warning sign; the tilt sensor shows the bubble. Pictures go
// beside the test program; no control overlaps another or leaves the screen.
TEST_F(MeasureDialogTest, ScreenshotsMidOccupation)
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
        measure.tiltSensor = 1;
        ASSERT_TRUE(connectRover());
        tolerance().Observations = 50;
        tolerance().PDOP = 1.0;
        QStringList faults;
        bool warned = false, bubble = false;
        run(32, Spread(2), 20, [](CGPSMeasureDlg& d) { return d.AveragedEpochs() >= 2; }, [&](CGPSMeasureDlg& d) {
            d.ShowWindow(SW_SHOW);
            d.GetWidget()->resize(screen.w, screen.h);
            PumpUntil([] { return false; }, 50);
            warned = d.WarningSign().IsWindowVisible();
            bubble = d.Bubble().IsWindowVisible();
            const QImage shot = Shoot(&d, QStringLiteral("gnss_measure_%1").arg(screen.name));
            EXPECT_FALSE(shot.isNull());
            faults = LayoutFaults(&d);
            ModalScript::QueueAnswer(1);
            d.OnCancel();
            return IDCANCEL;
        });
        EXPECT_TRUE(warned);
        EXPECT_TRUE(bubble);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(", ").toStdString();
        g2.Disconnect(1, 0);
    }
}

// Twenty epochs arrive from the publishing thread while the user-interface
// thread is busy: the twenty queued messages average the newest copy once,
// never one epoch twice.
TEST_F(MeasureDialogTest, QueuedMessagesAverageEachCopyOnce)
{
    ASSERT_TRUE(connectRover());
    tolerance().Observations = 50;
    int averaged = -1, observations = -1;
    run(32, {}, 20, [](CGPSMeasureDlg&) { return true; }, [&](CGPSMeasureDlg& d) {
        const int before = d.AveragedEpochs();
        std::thread publisher([&d] {
            for (const Epoch& e : Spread(20)) {
                G2Data data;
                data.m_Position.m_Geod.m_Lat = e.lat;
                data.m_Position.m_Geod.m_Lon = e.lon;
                data.m_Position.m_Geod.m_Height = e.h;
                data.m_Position.m_Geod.m_SdLat = data.m_Position.m_Geod.m_SdLon = 0.01;
                data.m_Position.m_Geod.m_SdHeight = 0.02;
                data.m_Position.m_SolutionType = G2SolRtkFixed;
                data.m_Position.m_TiltEnabled = 0;
                data.m_Satellites.m_SatsUsed = 14;
                data.m_Satellites.m_Pdop = 1.2;
                d.UpdatePosition(data, 1, 0);
            }
        });
        publisher.join();
        PumpUntil([&] { return d.AveragedEpochs() > before; }, 10000);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        averaged = d.AveragedEpochs() - before;
        observations = d.GetStatistics().m_Observations;
        ModalScript::QueueAnswer(1);
        d.OnCancel();
        return IDCANCEL;
    });
    EXPECT_EQ(averaged, 1);
    EXPECT_EQ(observations, 1);
}

// Under Override the OK button is usable from the first averaged epoch with
// its own image; accepting early marks the observation as overridden and
// the real-time criteria as met.
TEST_F(MeasureDialogTest, OverrideAcceptsBeforeCompletion)
{
    ASSERT_TRUE(connectRover());
    tolerance().Observations = 50;
    tolerance().Override = 1;
    int image = 0, enabled = 0, overridden = 0, met = 0;
    const int result = run(32, Spread(2), 20, [](CGPSMeasureDlg& d) { return d.AveragedEpochs() >= 2; },
                           [&](CGPSMeasureDlg& d) {
                               image = d.GetLeftButton()->GetImageId();
                               enabled = d.GetLeftButton()->IsWindowEnabled() ? 1 : 0;
                               d.OnOK();
                               overridden = d.IsOverrideUsed();
                               met = d.GetStatistics().m_RtComplete;
                               return IDOK;
                           });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(image, CGPSMeasureDlg::ImageOverride);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(overridden, 1);
    EXPECT_EQ(met, 1);
    EXPECT_EQ(storedId, QStringLiteral("700"));
    EXPECT_EQ(statistics.m_Observations, 2);
}

namespace {

struct CheckShotCase
{
    const char* name;
    bool pending;     // the traverse controller holds a check point
    int verdict;      // the check-shot dialog's answer (1 store, 2 not)
    bool stored;
    int clears;       // the pending point cleared
};

} // namespace

// A check shot compares the occupation with the controller's pending point;
// only an accepted comparison goes on to the store screen, and the pending
// point goes either way. Without one nothing happens.
TEST_F(MeasureDialogTest, CheckShotStoresOnlyAnAcceptedComparison)
{
    const CheckShotCase cases[] = {
        {"no pending point", false, 1, false, 0},
        {"accepted", true, 1, true, 1},
        {"declined", true, 2, false, 1},
    };
    for (const CheckShotCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(connectRover());
        tolerance().Observations = 50;
        storeFlags.clear();
        int clears = 0, checks = 0;
        Pnt checkedAgainst, measured;
        g2MeasureHost().pendingPoint = [&](Pnt* p) {
            if (!c.pending)
                return false;
            *p = Pnt("K1", 500000.0, 5239000.0, 510.0, "CHECK");
            return true;
        };
        g2MeasureHost().checkShot = [&](const Pnt& pending, const Pnt& m) {
            ++checks;
            checkedAgainst = pending;
            measured = m;
            return c.verdict;
        };
        g2MeasureHost().clearPendingPoint = [&] { ++clears; };
        const int count = store->GetPointCount();
        const int result = run(26, Spread(2), 20, [](CGPSMeasureDlg& d) { return d.AveragedEpochs() >= 2; },
                               [](CGPSMeasureDlg& d) {
                                   d.OnOK();
                                   return IDOK;
                               });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(checks, c.pending ? 1 : 0);
        EXPECT_EQ(clears, c.clears);
        EXPECT_EQ(store->GetPointCount() - count, c.stored ? 1 : 0);
        EXPECT_EQ(!storeFlags.isEmpty(), c.stored);
        if (c.pending) {
            EXPECT_EQ(checkedAgainst.GetIdTxt(), QStringLiteral("K1"));
            // The measured point is the occupation in the job's grid.
            EXPECT_GT(measured.GetY(), 5e6);
            EXPECT_GT(measured.GetX(), 4e5);
        }
        if (CgPoint* p = store->FindPoint(QStringLiteral("700")))
            store->DeletePoint(p, 0);
        g2.Disconnect(1, 0);
    }
}

// A reference point goes to the transformation's measure callback and the
// instrument bar returns to its mode; nothing is stored.
TEST_F(MeasureDialogTest, ReferencePointGoesToTheTransformationAndTheBarRestores)
{
    ASSERT_TRUE(connectRover());
    tolerance().Observations = 50;
    double lat = 0, lon = 0, height = 0;
    int restores = 0;
    QStringList order;
    g2MeasureHost().measureCallback = [&](double a, double b, double c) {
        lat = a;
        lon = b;
        height = c;
        order << "callback";
    };
    g2MeasureHost().restoreBarMode = [&] {
        ++restores;
        order << "restore";
    };
    const int count = store->GetPointCount();
    EXPECT_EQ(run(40, Spread(2), 20, [](CGPSMeasureDlg& d) { return d.AveragedEpochs() >= 2; },
                  [](CGPSMeasureDlg& d) {
                      d.OnOK();
                      return IDOK;
                  }),
              IDOK);
    const Epoch m = Mean(Spread(2));
    EXPECT_NEAR(lat, m.lat, 1e-8);
    EXPECT_NEAR(lon, m.lon, 1e-8);
    EXPECT_NEAR(height, m.h, 1e-3);
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(order, (QStringList{"callback", "restore"}));
    EXPECT_EQ(store->GetPointCount(), count);
    EXPECT_TRUE(storeFlags.isEmpty());
}

// The tolerance notes go to the raw file when they change, and once more
// after each new connection.
TEST_F(MeasureDialogTest, EachConnectionWritesTheToleranceNotesAgain)
{
    CGPSConfig& config = g2.GetConfig();
    ASSERT_TRUE(connectRover());
    EXPECT_EQ(config.LogToleranceNotes(raw), 1);
    EXPECT_EQ(config.LogToleranceNotes(raw), 0);
    g2.Disconnect(1, 0);
    EXPECT_EQ(config.LogToleranceNotes(raw), 0) << "a disconnection alone changes nothing";
    ASSERT_TRUE(connectRover());
    EXPECT_EQ(config.LogToleranceNotes(raw), 1);
    EXPECT_EQ(config.LogToleranceNotes(raw), 0);
}

// Measure command 40 runs the manager's own dialog, held by the manager
// while it runs; on the stored occupation the reference-point step follows
// once the dialog is gone, with the averaged position already handed over.
// A cancelled occupation runs no step.
TEST_F(MeasureDialogTest, CommandFortyRunsTheHeldDialogThenTheReferencePointStep)
{
    ASSERT_TRUE(connectRover());
    tolerance().Observations = 50;
    QStringList order;
    double lat = 0, lon = 0, height = 0;
    g2MeasureHost().measureCallback = [&](double a, double b, double c) {
        lat = a;
        lon = b;
        height = c;
        order << "callback";
    };
    g2MeasureHost().restoreBarMode = [&] { order << "restore"; };
    g2TaskServices().referencePointStep = [&] {
        order << "reference point step";
        EXPECT_EQ(g2.KeptMeasureDialog(), nullptr);
        EXPECT_EQ(g2.m_Measuring.load(), 0);
    };
    CWnd* held = nullptr;
    answerOccupation(Spread(2), 20, [](CGPSMeasureDlg& d) { return d.AveragedEpochs() >= 2; },
                     [&](CGPSMeasureDlg& d) {
                         held = g2.KeptMeasureDialog().get();
                         EXPECT_EQ(held, &d);
                         EXPECT_EQ(g2.m_Measuring.load(), 1);
                         d.OnOK();
                         return IDOK;
                     });
    EXPECT_EQ(g2.RunMeasureCommand(40), 1);
    EXPECT_NE(held, nullptr);
    EXPECT_EQ(g2.KeptMeasureDialog(), nullptr);
    EXPECT_EQ(order, (QStringList{"callback", "restore", "reference point step"}));
    const Epoch m = Mean(Spread(2));
    EXPECT_NEAR(lat, m.lat, 1e-8);
    EXPECT_NEAR(lon, m.lon, 1e-8);
    EXPECT_NEAR(height, m.h, 1e-3);

    order.clear();
    answerOccupation(Spread(3), 20, [](CGPSMeasureDlg& d) { return d.AveragedEpochs() >= 1; },
                     [](CGPSMeasureDlg& d) {
                         ModalScript::QueueAnswer(1); // yes to the Cancel question
                         d.OnCancel();
                         return IDCANCEL;
                     });
    EXPECT_EQ(g2.RunMeasureCommand(40), 0);
    EXPECT_TRUE(order.isEmpty()) << order.join('|').toStdString();
    EXPECT_EQ(g2.KeptMeasureDialog(), nullptr);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

namespace {

struct GroupCodeCase
{
    const char* name;
    int autoStore;          // 1: stored directly, 0: through the store screen
    bool screenAdvances;    // the store screen moves the codes on itself
    bool feature;           // the code is a feature of the feature list
    int automapAnswer;      // -1: no question; else the answer to 21264
    int advances;           // the dialog's own advances of the group codes
    int automapEntries;
    int joins;              // the point joined to the figure by the dialog
};

} // namespace

// With group codes the point is described by the current group code and the
// codes move on exactly once per stored point: the dialog leaves it to a
// store screen that already did. A directly stored point joins the figure,
// and a code that is no feature may be added to the automap library first.
TEST_F(MeasureDialogTest, GroupCodesMoveOnOncePerStoredPoint)
{
    const GroupCodeCase cases[] = {
        {"direct, new code added", 1, false, false, 1, 1, 1, 1},
        {"direct, new code not added", 1, false, false, 0, 1, 0, 1},
        {"direct, known code", 1, false, true, -1, 1, 0, 1},
        {"store screen moved on", 0, true, true, -1, 0, 0, 0},
        {"store screen did not", 0, false, true, -1, 1, 0, 0},
    };
    for (const GroupCodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(connectRover());
        tolerance().Observations = 50;
        tolerance().AutoStore = c.autoStore;
        int counter = 0, own = 0, joins = 0;
        QStringList automap, asked;
        G2MeasureHost& h = g2MeasureHost();
        h.groupCodingOn = [] { return 1; };
        h.groupCode = [] { return QStringLiteral("E/ASPH"); };
        h.groupCodeAdvances = [&] { return counter; };
        h.advanceGroupCodes = [&] {
            ++counter;
            ++own;
        };
        h.isFeature = [&](const QString& code) {
            asked << code;
            return c.feature;
        };
        h.addToAutomap = [&](const QString& code) { automap << code; };
        h.joinFigure = [&](const Pnt& p, int mode) {
            EXPECT_EQ(mode, 2332);
            EXPECT_EQ(p.GetDesc(), QStringLiteral("E/ASPH"));
            ++joins;
            return 3;
        };
        g2StoreHost().lineMode = [] { return 2332; };
        h.storePoint = [&](CGPSMeasureDlg&, Pnt& p, int, int* changed) {
            if (c.screenAdvances)
                ++counter;
            p.SetIdTxt(QStringLiteral("700"));
            *changed = 0;
            return store->AddPoint(&p, 1, 1, crds_roleMeas, 1, 0, 1, 0, 0, 1, 0);
        };
        const QString id = c.autoStore ? nextId : QStringLiteral("700");
        EXPECT_EQ(run(32, Spread(2), 20, [](CGPSMeasureDlg& d) { return d.AveragedEpochs() >= 2; },
                      [&](CGPSMeasureDlg& d) {
                          if (c.automapAnswer >= 0)
                              ModalScript::QueueAnswer(c.automapAnswer);
                          d.OnOK();
                          return IDOK;
                      }),
                  IDOK);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        EXPECT_EQ(storedId, id);
        CgPoint* stored = store->FindPoint(id);
        ASSERT_NE(stored, nullptr);
        if (c.autoStore) {
            EXPECT_EQ(stored->getPnt().GetDesc(), QStringLiteral("E/ASPH"));
            EXPECT_EQ(asked, QStringList{"E/ASPH"});
        }
        EXPECT_EQ(own, c.advances);
        EXPECT_EQ(automap.size(), c.automapEntries);
        EXPECT_EQ(joins, c.joins);
        store->DeletePoint(stored, 0);
        nextId = QStringLiteral("5");
        g2StoreHost().lineMode = nullptr;
        g2.Disconnect(1, 0);
    }
}

// GNSS offsets count only while group coding: then their direction, zenith
// angle and slope distance go with the occupation and the point is moved
// by them before it is stored.
TEST_F(MeasureDialogTest, OffsetsMoveThePointOnlyWhileGroupCoding)
{
    double east[2] = {0, 0};
    for (const int coding : {0, 1}) {
        SCOPED_TRACE(coding);
        ASSERT_TRUE(connectRover());
        tolerance().Observations = 50;
        tolerance().AutoStore = 1;
        int asked = 0, applied = 0;
        G2MeasureHost& h = g2MeasureHost();
        h.groupCodingOn = [coding] { return coding; };
        h.groupCode = [] { return QStringLiteral("U/POLE"); };
        h.hasOffsetValues = [] { return true; };
        h.offsetVasd = [&](double* direction, double* zenith, double* slope) {
            ++asked;
            *direction = 90.0;
            *zenith = 80.0;
            *slope = 2.5;
        };
        h.applyOffsets = [&](Pnt& p) {
            ++applied;
            p.SetXYZ(p.GetX() + 2.0, p.GetY(), p.GetZ());
        };
        G2RawPointValues raw;
        Pnt held;
        EXPECT_EQ(run(32, Spread(2), 20, [](CGPSMeasureDlg& d) { return d.AveragedEpochs() >= 2; },
                      [&](CGPSMeasureDlg& d) {
                          d.OnOK();
                          raw = d.RawValues();
                          held = d.GetPoint();
                          return IDOK;
                      }),
                  IDOK);
        EXPECT_EQ(asked, coding);
        EXPECT_EQ(applied, coding);
        EXPECT_DOUBLE_EQ(raw.offsetAzimuth, coding ? 90.0 : 0.0);
        EXPECT_DOUBLE_EQ(raw.offsetZenith, coding ? 80.0 : 90.0);
        EXPECT_DOUBLE_EQ(raw.offsetSlope, coding ? 2.5 : 0.0);
        CgPoint* stored = store->FindPoint(QStringLiteral("5"));
        ASSERT_NE(stored, nullptr);
        EXPECT_NEAR(stored->getPnt().GetX(), held.GetX(), 1e-6);
        east[coding] = stored->getPnt().GetX();
        EXPECT_EQ(stored->getPnt().GetDesc(), coding ? QStringLiteral("U/POLE") : QStringLiteral("TREE"));
        store->DeletePoint(stored, 0);
        nextId = QStringLiteral("5");
        g2.Disconnect(1, 0);
    }
    // The same epochs: only the offset lies between the two points.
    EXPECT_NEAR(east[1] - east[0], 2.0, 1e-6);
}
