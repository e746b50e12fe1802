// The scan driver and the total-station driver's scan support, on a scripted
// scanning total station behind the controller's local instrument service.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <atomic>
#include <cmath>
#include <thread>

#include "app/commands/CommandsFixture.h"
#include "onboard/scan/ScanDriver.h"
#include "onboard/scan/ScanParameters.h"
#include "platform/mfc/ModalScript.h"
#include "setup/TraverseCtrl.h"
#include "setup/orientation/StationSetup.h"
#include "support/LoopbackInstrument.h"
#include "support/StatusStepper.h"
#include "support/TestSupport.h"
#include "ScanConnectedApp.h"
#include "ScanInstrument.h"
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"
#include "totalstation/T2Radio.h"
#include "totalstation/config/T2DialogBar.h"
#include "totalstation/config/Target.h"
#include "totalstation/config/TargetCollection.h"
#include "ui/settings/SettingsXML.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

namespace {

using scantest::kScanner;

QList<QByteArray> linesOf(std::initializer_list<const char*> lines)
{
    QList<QByteArray> out;
    for (const char* l : lines)
        out.append(QByteArray(l));
    return out;
}

// What one scripted message box said.
struct Box
{
    QString text;
};

class ScanDriverTest : public scantest::ScanConnectedApp
{
protected:
    void SetUp() override
    {
        StartConnected();
        if (HasFatalFailure())
            return;
        scan = t->GetScanDriver();
        scan->SetParameters(&params);

        // A metre job: the station goes as it is stored.
        app->GetUtility()->SetUnitLen(UL_Metre, 0);
        ctrl = app->GetTraverseCtrl();
        ASSERT_NE(ctrl, nullptr);
        // Circle mode 0: the set-up left the circle in azimuths.
        ctrl->GetPreparedSetup().CircleMode = 0;
        Pnt station("ST1", 512.3, 2048.7, 101.2);
        ASSERT_EQ(doc->GetPoints()->AddPoint(&station, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
        COrientate& o = ctrl->GetCurrentOrientation();
        o.SetStationPoint("ST1");
        o.StationSet = 1;
        o.HeightSet = 1;
        o.InstrumentHeight = 1.6;
        o.BacksightAzimuth = 90.0;
        o.BacksightShot = Shot(30.0, 88.0, 10.0, 0.0);
        o.BacksightObserved = 1;

        params.SetScanType(CScanParameters::TypeFullDome);
        params.SetHzResolution(0.1);
        params.SetVResolution(0.05);
        params.SetScanRate(2);
        params.SetScanMode(0);
        params.SetStoreSnr(1);
        params.SetArtifactFilter(1);
    }
    void TearDown() override
    {
        DisconnectScanner();
        RunningApp::TearDown();
    }

    int Mark() const { return int(service->inst.Commands().size()); }
    QList<QByteArray> SentSince(int mark) const { return service->inst.Commands().mid(mark); }
    // The next message box is answered with result; its text lands in box.
    void ExpectBox(Box& box, int result = 1)
    {
        ModalScript::QueueAnswer([&box, result](CDialog*, const QString& text) {
            box.text = text;
            return result;
        });
    }
    void SetCircleMode(int mode) { ctrl->GetPreparedSetup().CircleMode = mode; }
    // Started with an empty full dome and circle mode 0.
    void StartPlain()
    {
        ASSERT_EQ(scan->StartScan(), 1);
        ASSERT_EQ(scan->GetState(), CScanDriver::StateScanning);
    }

    CScanDriver* scan = nullptr;
    TraverseCtrl* ctrl = nullptr;
    CScanParameters params;
};

// ---- request lines and the start sequence ---------------------------------------

TEST(ScanRequests, LinesAreByteExact)
{
    struct Case
    {
        QByteArray got;
        const char* want;
    };
    for (const Case& c : {
             Case{CScanDriver::CreateScanRequest(3), "%R1Q,23808,23808:3,2\r\n"},
             Case{CScanDriver::AddScanPointRequest(0.174532925199433, 1.396263401595467),
                  "%R1Q,23810,23810:0.174532925199433,1.396263401595467\r\n"},
             Case{CScanDriver::AngleResolutionRequest(0.1 * 0.017453292519943334, 0.05 * 0.017453292519943334),
                  "%R1Q,23811,23811:0.001745329251994,0.000872664625997\r\n"},
             Case{CScanDriver::IntRequest(23819, 2), "%R1Q,23819,23819:2\r\n"},
             Case{CScanDriver::IntRequest(23829, 0), "%R1Q,23829,23829:0\r\n"},
             Case{CScanDriver::MinMaxDistRequest(1.5, 250.25), "%R1Q,23822,23822:1.500,250.250\r\n"},
             Case{CScanDriver::PlainRequest(23809), "%R1Q,23809,23809:\r\n"},
             Case{CScanDriver::PlainRequest(23812), "%R1Q,23812,23812:\r\n"},
             Case{CScanDriver::PlainRequest(23816), "%R1Q,23816,23816:\r\n"},
         }) {
        EXPECT_EQ(c.got, QByteArray(c.want));
    }
}

TEST_F(ScanDriverTest, StartSendsTheSetUpInOrderForEachScanType)
{
    struct Case
    {
        const char* name;
        int type;
        std::vector<std::pair<double, double>> area; // degrees
        int distFilter;
        QList<QByteArray> want; // after the station
    };
    const QList<QByteArray> settings = linesOf({"%R1Q,23811,23811:0.001745329251994,0.000872664625997\r\n",
                                                "%R1Q,23819,23819:2\r\n", "%R1Q,23820,23820:0\r\n",
                                                "%R1Q,23825,23825:1\r\n", "%R1Q,23829,23829:1\r\n"});
    const QList<QByteArray> corners = linesOf({"%R1Q,23810,23810:0.174532925199433,1.396263401595467\r\n",
                                               "%R1Q,23810,23810:0.872664625997167,2.094395102393200\r\n"});
    const QByteArray minMax = "%R1Q,23822,23822:1.500,250.250\r\n";
    const QByteArray start = "%R1Q,23809,23809:\r\n";
    const std::vector<std::pair<double, double>> rect = {{10, 80}, {50, 120}};
    const std::vector<Case> cases = {
        {"rectangle", 0, rect, 0, linesOf({"%R1Q,23808,23808:0,2\r\n"}) + corners + settings + QList{start}},
        {"full dome, no points", 1, {}, 0, linesOf({"%R1Q,23808,23808:1,2\r\n"}) + settings + QList{start}},
        {"polygon with the distance filter", 2, {{10, 80}, {50, 120}, {30, 100}}, 1,
         linesOf({"%R1Q,23808,23808:2,2\r\n"}) + corners
             + linesOf({"%R1Q,23810,23810:0.523598775598300,1.745329251994333\r\n"}) + settings
             + QList{minMax, start}},
        {"Hz/V window, filter value 2 is no filter", 3, {}, 2,
         linesOf({"%R1Q,23808,23808:3,2\r\n"}) + settings + QList{start}},
        {"partial dome goes as a rectangle", 4, rect, 0,
         linesOf({"%R1Q,23808,23808:0,2\r\n"}) + corners + settings + QList{start}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        params.SetScanType(c.type);
        params.ClearArea();
        QString message;
        for (auto [hz, v] : c.area)
            ASSERT_EQ(params.AddPoint(hz, v, CScanDriver::NoDistance, 0, 0, message), 1) << message.toStdString();
        params.SetDistFilter(c.distFilter);
        params.SetMinDistance(1.5);
        params.SetMaxDistance(250.25);
        scan->RestoreOrientation();
        const int mark = Mark();
        ASSERT_EQ(scan->StartScan(), 1);
        EXPECT_EQ(scan->GetState(), CScanDriver::StateScanning);
        EXPECT_TRUE(params.GetStartTime().isValid());
        const QList<QByteArray> sent = SentSince(mark);
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_EQ(sent.first(), QByteArray("%R1Q,2010,2010:512.30000,2048.70000,101.20000,1.60000\r\n"));
        EXPECT_EQ(sent.mid(1), c.want);
    }
}

// Each set-up step that gets no reply, a refusal or the create/start
// refusal 2: the run ends at that step with its message, the driver idle.
TEST_F(ScanDriverTest, AFailedStepEndsTheStartWithItsMessage)
{
    struct Step
    {
        const char* name;
        int call;
    };
    const Step steps[] = {{"CreateScan", 23808},      {"AddScanPoint", 23810},    {"SetAngleResolution", 23811},
                          {"SetScanRate", 23819},     {"SetScanMode", 23820},     {"SetStoreSNR", 23825},
                          {"SetArtifactFilter", 23829}, {"SetMinMaxDist", 23822}, {"StartScan", 23809}};
    params.SetScanType(CScanParameters::TypeRectangle);
    QString message;
    ASSERT_EQ(params.AddPoint(10, 80, CScanDriver::NoDistance, 0, 0, message), 1);
    ASSERT_EQ(params.AddPoint(50, 120, CScanDriver::NoDistance, 0, 0, message), 1);
    params.SetDistFilter(1);
    for (const Step& s : steps) {
        for (int answer : {-1, 1, 2}) { // -1: no reply
            SCOPED_TRACE(std::string(s.name) + " answer " + std::to_string(answer));
            if (answer < 0)
                scanner->SetSilent(s.call, true);
            else
                scanner->SetCode(s.call, answer);
            t->SetLastError(0x8000, 0);
            QString want;
            if (answer == 2 && s.call == 23808)
                want = CLoadStr(15751);
            else if (answer == 2 && s.call == 23809)
                want = CLoadStr(15752);
            else
                want = CLoadStr(15750).arg(QString::fromLatin1(s.name)).arg(answer < 0 ? 0x8000 : answer);
            // A refused step is reported under the failing step's own code,
            // not an earlier error the driver kept.
            const int mark = Mark();
            Box box;
            ExpectBox(box);
            EXPECT_EQ(scan->StartScan(), 0);
            EXPECT_EQ(ModalScript::PendingAnswers(), 0);
            EXPECT_EQ(box.text, want);
            EXPECT_EQ(scan->GetState(), CScanDriver::StateIdle);
            const QList<QByteArray> sent = SentSince(mark);
            ASSERT_FALSE(sent.isEmpty());
            // Nothing after the failing step: its line, maybe sent again, is the last.
            EXPECT_TRUE(sent.last().startsWith("%R1Q," + QByteArray::number(s.call) + ","))
                << sent.last().constData();
            EXPECT_FALSE(sent.join().contains("%R1Q,23809,") && s.call != 23809);
            if (s.call == 23810) // the second corner never goes after the first failed
                EXPECT_EQ(sent.join().count("%R1Q,23810,"), sent.count(sent.last()));
            scanner->SetSilent(s.call, false);
            scanner->SetCode(s.call, 0);
        }
    }
}

TEST_F(ScanDriverTest, StartingAgainAfterAnAbortSetsUpAgainButOrientsOnce)
{
    SetCircleMode(1);
    scanner->SetReadings({}, 10.0);
    params.SetScanType(CScanParameters::TypeRectangle);
    QString message;
    ASSERT_EQ(params.AddPoint(10, 80, CScanDriver::NoDistance, 0, 0, message), 1);
    ASSERT_EQ(params.AddPoint(50, 120, CScanDriver::NoDistance, 0, 0, message), 1);
    StartPlain();
    ASSERT_EQ(scan->AbortScan(), 1);
    EXPECT_EQ(scan->GetState(), CScanDriver::StateIdle);
    const int mark = Mark();
    StartPlain();
    const QByteArray again = SentSince(mark).join();
    // The area turned by the first start's correction of 60 degrees.
    EXPECT_TRUE(again.startsWith("%R1Q,23808,23808:0,2\r\n"
                                 "%R1Q,23810,23810:1.221730476396033,1.396263401595467\r\n"
                                 "%R1Q,23810,23810:1.919862177193767,2.094395102393200\r\n"))
        << again.constData();
    EXPECT_TRUE(again.contains("%R1Q,23809,23809:\r\n"));
    for (const char* orienting : {"%R1Q,2010,", "%R1Q,2107,", "%R1Q,2113,"})
        EXPECT_FALSE(again.contains(orienting)) << orienting;
    EXPECT_DOUBLE_EQ(params.GetOrientationOffset(), 60.0);
}

// ---- pause, resume, abort ----------------------------------------------------------

TEST_F(ScanDriverTest, PauseResumeAndAbortByAnswer)
{
    struct Case
    {
        const char* name;
        int call;
        int answer; // -1 none
        int before; // state the operation starts from
        int result;
        int after;
        int message; // 0 none; 15750 with the step's name
        const char* step;
    };
    const Case cases[] = {
        {"pause answered 0", 23813, 0, 1, 1, 3, 0, ""},
        {"pause refused keeps scanning", 23813, 3, 1, 0, 1, 93480, ""},
        {"pause unanswered", 23813, -1, 1, 0, 1, 15750, "PauseScan"},
        {"resume answered 0", 23814, 0, 3, 1, 1, 0, ""},
        {"resume refused", 23814, 3, 3, 0, 3, 15757, ""},
        {"resume unanswered", 23814, -1, 3, 0, 3, 15750, "ResumeScan"},
        {"abort answered 0", 23812, 0, 1, 1, 0, 0, ""},
        {"abort refused", 23812, 3, 3, 0, 3, 15754, ""},
        {"abort unanswered", 23812, -1, 1, 0, 1, 15750, "AbortScan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartPlain();
        if (c.before == 3)
            ASSERT_EQ(scan->PauseScan(), 1);
        ASSERT_EQ(scan->GetState(), c.before);
        if (c.answer < 0)
            scanner->SetSilent(c.call, true);
        else
            scanner->SetCode(c.call, c.answer);
        Box box;
        if (c.message)
            ExpectBox(box);
        t->SetLastError(0x8000, 0);
        int result = 0;
        switch (c.call) {
        case 23813: result = scan->PauseScan(); break;
        case 23814: result = scan->ResumeScan(); break;
        default: result = scan->AbortScan(); break;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(scan->GetState(), c.after);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        if (c.message == 15750)
            EXPECT_EQ(box.text, CLoadStr(15750).arg(c.step).arg(0x8000));
        else if (c.message == 93480)
            EXPECT_EQ(box.text, CLoadStr(93480).arg(c.answer));
        else if (c.message)
            EXPECT_EQ(box.text, CLoadStr(c.message));
        scanner->SetSilent(c.call, false);
        scanner->SetCode(c.call, 0);
        scan->SetParameters(&params); // idle again for the next case
    }
}

TEST_F(ScanDriverTest, AnAbortWithTheLinkGoneReturnsToIdle)
{
    StartPlain();
    service->service->HangUp();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return t->IsLinkLost() || t->IsConnected() != 1; }, 10000));
    Box box;
    ExpectBox(box);
    EXPECT_EQ(scan->AbortScan(), 0);
    EXPECT_EQ(box.text, CLoadStr(93481));
    EXPECT_EQ(scan->GetState(), CScanDriver::StateIdle);
}

TEST_F(ScanDriverTest, EveryOperationNeedsTheConnectedScanner)
{
    // Another model first, then no link at all.
    t->GetTsProfile()->SetModel(0x10008);
    for (int op = 0; op < 12; ++op) {
        SCOPED_TRACE(op);
        if (op == 6) {
            t->GetTsProfile()->SetModel(kScanner);
            t->Disconnect();
        }
        const int mark = Mark();
        Box box;
        ExpectBox(box);
        double d = 0;
        const int which = op % 6;
        const int r = which == 0 ? scan->StartScan() : which == 1 ? scan->PauseScan() : which == 2 ? scan->ResumeScan()
                    : which == 3 ? scan->GetScanDataFileName() : which == 4 ? scan->MeasureDistance(d)
                                 : scan->CheckLevel();
        EXPECT_EQ(r, 0);
        EXPECT_EQ(box.text, CLoadStr(15748));
        if (op % 6 == 4)
            EXPECT_EQ(d, CScanDriver::NoDistance);
        EXPECT_TRUE(SentSince(mark).isEmpty());
        EXPECT_EQ(scan->GetState(), CScanDriver::StateIdle);
    }
}

// ---- progress and completion --------------------------------------------------------

TEST_F(ScanDriverTest, TheStatusThreadPollsOnlyTheProgressUntilComplete)
{
    QString text;
    EXPECT_EQ(scan->GetStatusText(text), 0);
    EXPECT_EQ(text, CLoadStr(15759));
    StartPlain();
    scanner->SetFileName("");
    for (const char* value : {"0", "42", "100"}) {
        SCOPED_TRACE(value);
        scanner->SetProgress(value);
        const int mark = Mark();
        ASSERT_TRUE(stepper.cycle());
        EXPECT_EQ(SentSince(mark), linesOf({"%R1Q,23816,23816:\r\n"}));
        EXPECT_EQ(params.GetProgress(), QByteArray(value).toInt());
        if (params.GetProgress() < 100) {
            EXPECT_EQ(scan->GetStatusText(text), 0);
            EXPECT_EQ(text, CLoadStr(15761).arg(params.GetProgress()));
            EXPECT_EQ(scan->GetState(), CScanDriver::StateScanning);
        }
    }
    // Complete on the user-interface side: the name is asked first.
    scanner->SetFileName("\"\\SCANS\\SCAN0001.SDB\"");
    const int mark = Mark();
    EXPECT_EQ(scan->GetStatusText(text), 1);
    EXPECT_EQ(SentSince(mark), linesOf({"%R1Q,23817,23817:\r\n"}));
    EXPECT_EQ(text, QString("SCAN0001.SDB"));
    EXPECT_EQ(params.GetScanFileName(true), QString("\"\\SCANS\\SCAN0001.SDB\""));
    EXPECT_EQ(scan->GetState(), CScanDriver::StateComplete);
    EXPECT_EQ(params.IsScanComplete(), 1);
    // Complete, the status thread is back to its own cycle.
    const int idleMark = Mark();
    ASSERT_TRUE(stepper.cycle());
    EXPECT_FALSE(SentSince(idleMark).join().contains("%R1Q,23816,"));
}

TEST_F(ScanDriverTest, PausedAndIdleScansAreNotPolled)
{
    StartPlain();
    ASSERT_EQ(scan->PauseScan(), 1);
    QString text;
    scanner->SetProgress("37");
    ASSERT_TRUE(stepper.cycle());
    EXPECT_EQ(scanner->ProgressQueries(), 0);
    EXPECT_EQ(scan->GetStatusText(text), 0);
    EXPECT_EQ(text, CLoadStr(15760).arg(0));
}

TEST_F(ScanDriverTest, ProgressAndFileNameRepliesAreCheckedBeforeTheyAreKept)
{
    struct Case
    {
        const char* name;
        const char* pending;
        QByteArray reply;
        int progress; // after, from 7
        QString file; // after, from "\"OLD.SDB\""
    };
    const QString old = "\"OLD.SDB\"";
    const Case cases[] = {
        {"progress 42", "%R1Q,23816,23816:\r\n", "%R1P,0,23816:0,42", 42, old},
        {"another transaction", "%R1Q,23816,23816:\r\n", "%R1P,0,23817:0,55", 7, old},
        {"refused", "%R1Q,23816,23816:\r\n", "%R1P,0,23816:1,55", 7, old},
        {"not a number", "%R1Q,23816,23816:\r\n", "%R1P,0,23816:0,abc", 7, old},
        {"negative", "%R1Q,23816,23816:\r\n", "%R1P,0,23816:0,-5", 7, old},
        {"past the end counts as done", "%R1Q,23816,23816:\r\n", "%R1P,0,23816:0,250", 100, old},
        {"more than an int", "%R1Q,23816,23816:\r\n", "%R1P,0,23816:0,99999999999", 7, old},
        {"file name", "%R1Q,23817,23817:\r\n", "%R1P,0,23817:0,\"\\SCANS\\S2.SDB\"", 7, "\"\\SCANS\\S2.SDB\""},
        {"file name refused", "%R1Q,23817,23817:\r\n", "%R1P,0,23817:1,\"X.SDB\"", 7, old},
        {"control character", "%R1Q,23817,23817:\r\n", "%R1P,0,23817:0,\"A\x01" "B.SDB\"", 7, old},
        {"empty name", "%R1Q,23817,23817:\r\n", "%R1P,0,23817:0,", 7, old},
        {"too long for the raw record", "%R1Q,23817,23817:\r\n",
         "%R1P,0,23817:0,\"" + QByteArray(1000, 'N') + "\"", 7, old},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        params.SetProgress(7);
        params.SetScanFileName(old);
        t->SetCurrentCommand(c.pending, int(std::strlen(c.pending)));
        t->TakeReply(T2Family::Ralvex, c.reply.constData(), int(c.reply.size()));
        t->SetCurrentCommand("", 0);
        EXPECT_EQ(params.GetProgress(), c.progress);
        EXPECT_EQ(params.GetScanFileName(true), c.file);
    }
    // A name just within the record is kept whole.
    const QByteArray longest = "\"" + QByteArray(900, 'N') + "\"";
    t->SetCurrentCommand("%R1Q,23817,23817:\r\n", 19);
    const QByteArray longestReply = "%R1P,0,23817:0," + longest;
    t->TakeReply(T2Family::Ralvex, longestReply.constData(), int(longestReply.size()));
    EXPECT_EQ(params.GetScanFileName(true), QString::fromLatin1(longest));
    // Detached, nothing is written anywhere.
    scan->SetParameters(nullptr);
    t->SetCurrentCommand("%R1Q,23816,23816:\r\n", 19);
    t->TakeReply(T2Family::Ralvex, "%R1P,0,23816:0,88", 17);
    EXPECT_EQ(params.GetProgress(), 7);
    scan->SetParameters(&params);
}

// ---- orientation ----------------------------------------------------------------------

TEST_F(ScanDriverTest, TheCircleIsTurnedIntoAzimuthsAndBack)
{
    struct Case
    {
        const char* name;
        double zenith;
        double circle;  // set for the scan
        double offset;  // stored
        double before;  // reading when restoring
        double restore; // set when restoring
    };
    for (const Case c : {Case{"face 1", 88.0, 70.0, 60.0, 70.0, 10.0}, Case{"face 2", 272.0, 250.0, 240.0, 250.0, 10.0}}) {
        SCOPED_TRACE(c.name);
        SetCircleMode(2);
        ctrl->GetCurrentOrientation().BacksightShot = Shot(30.0, c.zenith, 10.0, 0.0);
        scanner->SetReadings({}, 10.0);
        int mark = Mark();
        QString error;
        ASSERT_EQ(scan->PrepareOrientation(error), 1) << error.toStdString();
        EXPECT_EQ(scan->IsOriented(), 1);
        QList<QByteArray> sent = SentSince(mark);
        EXPECT_EQ(sent.first(), QByteArray("%R1Q,2010,2010:512.30000,2048.70000,101.20000,1.60000\r\n"));
        EXPECT_EQ(sent.join().count("%R1Q,2107,"), 2);
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_NEAR(CircleSetTo(sent.last()), c.circle, 1e-4);
        EXPECT_DOUBLE_EQ(params.GetOrientationOffset(), c.offset);

        scanner->SetReadings({}, c.before);
        mark = Mark();
        EXPECT_EQ(scan->RestoreOrientation(), 1);
        EXPECT_EQ(scan->IsOriented(), 0);
        sent = SentSince(mark);
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_NEAR(CircleSetTo(sent.last()), c.restore, 1e-4);
        EXPECT_FALSE(sent.join().contains("%R1Q,2010,"));
        // Restored once: nothing more to do.
        mark = Mark();
        EXPECT_EQ(scan->RestoreOrientation(), 1);
        EXPECT_TRUE(SentSince(mark).isEmpty());
    }
}

TEST_F(ScanDriverTest, ReadingsMustAgreeBeforeTheCircleIsTurned)
{
    struct Case
    {
        const char* name;
        double first, second;
        bool turned;
    };
    for (const Case c : {Case{"0.00005 apart", 10.0, 10.00005, true}, Case{"0.0002 apart", 10.0, 10.0002, false},
                         Case{"across north", 359.99997, 0.00002, true}}) {
        SCOPED_TRACE(c.name);
        SetCircleMode(1);
        scan->RestoreOrientation();
        params.SetOrientationOffset(123.0);
        scanner->SetReadings({c.first, c.second}, 10.0);
        const int mark = Mark();
        QString error;
        EXPECT_EQ(t->OrientForScan(&error), c.turned ? 1 : 0);
        const QByteArray sent = SentSince(mark).join();
        EXPECT_EQ(sent.contains("%R1Q,2113,"), c.turned);
        if (!c.turned) {
            EXPECT_EQ(error, CLoadStr(16195));
            EXPECT_DOUBLE_EQ(params.GetOrientationOffset(), 0.0);
        }
    }
}

TEST_F(ScanDriverTest, StationWithoutTurningOrNothingSent)
{
    // Set-up mode 0: the station goes, the circle stays, and a correction
    // of an earlier scan is not kept.
    SetCircleMode(0);
    params.SetOrientationOffset(60.0);
    int mark = Mark();
    QString error;
    EXPECT_EQ(t->OrientForScan(&error), 1);
    EXPECT_EQ(SentSince(mark), linesOf({"%R1Q,2010,2010:512.30000,2048.70000,101.20000,1.60000\r\n"}));
    EXPECT_DOUBLE_EQ(params.GetOrientationOffset(), 0.0);
    mark = Mark();
    EXPECT_EQ(t->RestoreScanOrientation(), 1);
    EXPECT_TRUE(SentSince(mark).isEmpty());

    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        bool sent2010;
    };
    const Case cases[] = {
        {"refused station", [&] { scanner->SetCode(2010, 1); }, true},
        {"unanswered station", [&] { scanner->SetSilent(2010, true); }, true},
        {"no station point", [&] { ctrl->GetCurrentOrientation().SetStationPoint(""); }, false},
        {"another model", [&] { t->GetTsProfile()->SetModel(0x10008); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetCircleMode(1);
        c.arrange();
        mark = Mark();
        error.clear();
        EXPECT_EQ(t->OrientForScan(&error), 0);
        EXPECT_EQ(error, CLoadStr(16080));
        const QByteArray sent = SentSince(mark).join();
        EXPECT_EQ(sent.contains("%R1Q,2010,"), c.sent2010);
        // The circle is never turned after a station the instrument lacks.
        EXPECT_FALSE(sent.contains("%R1Q,2113,"));
        scanner->SetCode(2010, 0);
        scanner->SetSilent(2010, false);
        ctrl->GetCurrentOrientation().SetStationPoint("ST1");
        t->GetTsProfile()->SetModel(kScanner);
    }
}

TEST_F(ScanDriverTest, AStationInUsFeetGoesInMetres)
{
    // The job in US survey feet; GNU units says what the metres are.
    const QString units = QStandardPaths::findExecutable("units");
    if (units.isEmpty())
        GTEST_SKIP() << "GNU units is not installed";
    app->GetUtility()->SetUnitLen(UL_UsFoot, 0);
    Pnt station("ST2", 512.3, 2048.7, 101.2);
    ASSERT_EQ(doc->GetPoints()->AddPoint(&station, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
    QStringList want;
    for (double feet : {512.3, 2048.7, 101.2, 1.6}) {
        QProcess p;
        p.start(units, {"-t", "-o", "%.5f", QString::number(feet) + " surveyfoot", "m"});
        ASSERT_TRUE(p.waitForFinished(20000));
        want << QString::fromLatin1(p.readAllStandardOutput()).trimmed();
    }
    const int mark = Mark();
    EXPECT_EQ(t->SetStation(&station, 1.6), 1);
    EXPECT_EQ(SentSince(mark), QList<QByteArray>{"%R1Q,2010,2010:" + want.join(',').toLatin1() + "\r\n"});
    app->GetUtility()->SetUnitLen(UL_Metre, 0);
}

TEST_F(ScanDriverTest, RestoringTriesTwiceWhileTheInstrumentTurns)
{
    struct Case
    {
        const char* name;
        std::initializer_list<double> readings;
        std::vector<int> boxes;
        int result;
    };
    const Case cases[] = {
        {"still turning, then still", {70.0, 75.0}, {16195}, 1},
        {"turning both times", {70.0, 75.0, 80.0, 85.0}, {16195, 16196}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetCircleMode(1);
        scanner->SetReadings({}, 10.0);
        QString error;
        ASSERT_EQ(scan->PrepareOrientation(error), 1) << error.toStdString();
        scanner->SetReadings(c.readings, 70.0);
        std::vector<Box> boxes(c.boxes.size());
        for (Box& b : boxes)
            ExpectBox(b);
        const int mark = Mark();
        EXPECT_EQ(scan->RestoreOrientation(), c.result);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        for (std::size_t i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(boxes[i].text, CLoadStr(c.boxes[i]));
        const QList<QByteArray> sent = SentSince(mark);
        if (c.result) {
            EXPECT_NEAR(CircleSetTo(sent.last()), 10.0, 1e-4);
            EXPECT_EQ(scan->IsOriented(), 0);
        } else {
            EXPECT_FALSE(sent.join().contains("%R1Q,2113,"));
            // Still due: the next try restores.
            EXPECT_EQ(scan->IsOriented(), 1);
            scanner->SetReadings({}, 70.0);
            EXPECT_EQ(scan->RestoreOrientation(), 1);
            EXPECT_EQ(scan->IsOriented(), 0);
        }
    }
}

TEST_F(ScanDriverTest, AFailedOrientationStopsTheStart)
{
    SetCircleMode(1);
    scanner->SetReadings({10.0, 10.5}, 10.0);
    Box box;
    ExpectBox(box);
    const int mark = Mark();
    EXPECT_EQ(scan->StartScan(), 0);
    EXPECT_EQ(box.text, CLoadStr(16195));
    EXPECT_EQ(scan->GetState(), CScanDriver::StateIdle);
    EXPECT_EQ(scan->IsOriented(), 0);
    EXPECT_FALSE(SentSince(mark).join().contains("%R1Q,23808,"));
}

// ---- level and measurements -------------------------------------------------------

TEST_F(ScanDriverTest, ATiltedInstrumentAsksAndOpensTheLevel)
{
    if (!t->HasTiltRead())
        GTEST_SKIP() << "the scanner's model reads no tilt";
    if (!CT2DialogBar::GetInstance())
        GTEST_SKIP() << "no instrument bar";
    struct Case
    {
        const char* name;
        int answer; // to 16175: 1 level it, 2 give up
        int result;
        int levelRuns;
    };
    for (const Case c : {Case{"give up", 2, 0, 0}, Case{"level it", 1, 1, 1}}) {
        SCOPED_TRACE(c.name);
        scanner->SetTilt(30.0);
        int runs = 0;
        Box question;
        ExpectBox(question, c.answer);
        if (c.answer == 1) {
            // The level dialog: the user levels the instrument and closes it.
            ModalScript::QueueAnswer([&](CDialog*, const QString&) {
                ++runs;
                scanner->SetTilt(0.0);
                return int(IDOK);
            });
        }
        EXPECT_EQ(scan->CheckLevel(), c.result);
        EXPECT_EQ(question.text, CLoadStr(16175));
        EXPECT_EQ(runs, c.levelRuns);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    }
    scanner->SetTilt(0.0);
    EXPECT_EQ(scan->CheckLevel(), 1);
}

TEST_F(ScanDriverTest, AnAreaPointIsAnAnglesShot)
{
    params.SetScanType(CScanParameters::TypePolygon);
    params.ClearArea();
    const int mark = Mark();
    const int r = scan->MeasureAreaPoint();
    ASSERT_EQ(r, 1);
    const QByteArray sent = SentSince(mark).join();
    EXPECT_FALSE(sent.contains("%R1Q,2108,")) << "a distance was measured";
    ASSERT_EQ(params.GetPointCount(), 1);
    double hz = 0, v = 0, d = 0;
    params.GetPointData(0, &hz, &v, &d);
    EXPECT_NEAR(v, 88.0, 1e-6);
    EXPECT_EQ(d, CScanDriver::NoDistance);
}

TEST_F(ScanDriverTest, ADistanceIsMeasuredReflectorless)
{
    // A feet job: the distance still comes in metres.
    app->GetUtility()->SetUnitLen(UL_IntlFoot, 0);
    double d = 0;
    ASSERT_EQ(scan->MeasureDistance(d), 1);
    app->GetUtility()->SetUnitLen(UL_Metre, 0);
    // The scripted instrument's distance answer is 10 m.
    EXPECT_NEAR(d, 10.0, 1e-6);
    // The foresight is the family's reflectorless target, at height 0.
    CTargetCollection* targets = app->GetSettingsXml()->GetTargetCollection();
    ASSERT_NE(targets, nullptr);
    const CTarget* target = targets->GetCurrentTarget(1);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetType(), int(CTarget::Reflectorless));
    EXPECT_EQ(target->GetManufacturer(), t->GetTargetFamily());
    EXPECT_EQ(target->GetHeight(), 0.0);
}

// ---- threads ---------------------------------------------------------------------------

// The wizard's copy goes while the status thread keeps asking and the
// reader keeps writing the progress: the reader only ever writes into a
// record that is attached.
TEST_F(ScanDriverTest, TheCopyGoesWhileProgressKeepsComing)
{
    StartPlain();
    std::atomic<bool> run{true};
    std::thread poller([&] {
        int n = 0;
        while (run) {
            scanner->SetProgress(QByteArray::number(n++ % 100));
            if (!stepper.cycle())
                break;
        }
    });
    for (int i = 0; i < 30; ++i) {
        auto copy = std::make_unique<CScanParameters>(params);
        scan->SetParameters(copy.get());
        // SetParameters left the driver idle; the status thread polls only
        // a running scan.
        ASSERT_EQ(scan->StartScan(), 1);
        const int before = scanner->ProgressQueries();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return scanner->ProgressQueries() > before + 1; }, 20000));
        scan->SetParameters(nullptr);
        copy.reset();
    }
    run = false;
    poller.join();
    scan->SetParameters(&params);
}

// Without the program there is no observation controller: nothing to orient
// by and, quietly, nothing to restore.
TEST(ScanDriverFactory, NoControllerNoOrientation)
{
    ASSERT_EQ(QVGetBaseApp(), nullptr);
    onboard::InstallScanDriver(); // the program's start would have
    T2 bare;
    ASSERT_NE(bare.GetScanDriver(), nullptr);
    CScanParameters record;
    bare.GetScanDriver()->SetParameters(&record);
    QString error;
    EXPECT_EQ(bare.OrientForScan(&error), 0);
    EXPECT_EQ(error, CLoadStr(16080));
    EXPECT_EQ(bare.RestoreScanOrientation(), 0); // a box would fail the strict script
    bare.GetScanDriver()->SetParameters(nullptr);
}

TEST(ScanDriverFactory, OnlyAnInstalledFactoryGivesADriver)
{
    T2::SetScanDriverFactory(nullptr);
    {
        T2 bare;
        EXPECT_EQ(bare.GetScanDriver(), nullptr);
        // A factory installed after the driver was made still gives it one.
        onboard::InstallScanDriver();
        CScanDriver* made = bare.GetScanDriver();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(bare.GetScanDriver(), made);
        EXPECT_EQ(made->GetState(), CScanDriver::StateIdle);
    }
    onboard::InstallScanDriver();
}

// The hand-held program carries no scan driver at all; the onboard one does.
TEST(ScanDriverFactory, OnlyTheOnboardProgramsLinkTheScanDriver)
{
    const QString nm = QStandardPaths::findExecutable("nm");
    if (nm.isEmpty())
        GTEST_SKIP() << "nm is not installed";
    struct Case
    {
        const char* program;
        bool linked;
    };
    for (const Case c : {Case{QV_HANDHELD_PROGRAM, false}, Case{QV_ONBOARD_PROGRAM, true}}) {
        SCOPED_TRACE(c.program);
        QProcess p;
        p.start(nm, {"-C", QString::fromLocal8Bit(c.program)});
        ASSERT_TRUE(p.waitForFinished(50000));
        ASSERT_EQ(p.exitCode(), 0);
        const QByteArray symbols = p.readAllStandardOutput();
        ASSERT_FALSE(symbols.isEmpty());
        EXPECT_EQ(symbols.contains("CScanDriver::StartScan"), c.linked);
    }
}

} // namespace
