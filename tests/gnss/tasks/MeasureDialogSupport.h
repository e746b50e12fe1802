/*
 * Runs measure dialogs against a scripted receiver and a job in a temporary folder. A test queues
 * an occupation, and while the dialog runs modally a timer sends POS lines; the driver parses each
 * one and publishes it, and a hook passes it to the manager. Marks and dynamics changes travel the
 * other way as text lines, which the receiver script answers with OK. An accepted point reaches
 * the job through the store hooks, which also note what they were given. Set the driver's script
 * before connecting and the tolerances after it, because connecting resets tolerance entry 0.
 */
#pragma once
// The GNSS point measurement dialog on a scripted receiver: epochs come over
// the pseudo-terminal, the driver sends each mark and dynamics change as a
// line, and points go into a real job (point store and raw file).
#include <QDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <functional>
#include <vector>

#include "TaskTestSupport.h"
#include "design/CgPointsQV.h"
#include "design/DesignHost.h"
#include "design/StakingListQV.h"
#include "gnss/config/structToleranceG2.h"
#include "gnss/dialogs/GPSMeasureDlg.h"
#include "gnss/store/G2PointStore.h"
#include "job/RawTestSupport.h"
#include "job/points/CSvPnts.h"
#include "platform/csmap/CsMap.h"
#include "tools/DuzStat.h"
#include "tools/Pnt.h"
#include "ui/units/CSurveyUtility.h"

namespace measuretest {

using namespace tasktest;

// The driver copies these values when it is constructed, so a later change does not reach a driver
// that already exists.
struct MeasureScript
{
    int namesSupported = 0;
    QString rawFile;   // non-empty: the receiver logs raw data
    int tiltSensor = 0;
};

// The task driver with the measure dialog's slots: each sends one line and
// takes the receiver's verdict; "POS" lines from the receiver are epochs.
class MeasureDriver : public TaskDriver
{
public:
    MeasureDriver(const DriverScript& s, CallLog* log, const MeasureScript& m) : TaskDriver(s, log), m_m(m) {}
    // Shuts down while this class's overrides and members still exist; once this destructor has
    // finished, virtual calls reach the base versions.
    ~MeasureDriver() override { Shutdown(); }

    int ProcessReceivedData(const char* frame, int length, int* verdict) override
    {
        const QByteArray line(frame, length);
        if (!line.startsWith("POS "))
            return TaskDriver::ProcessReceivedData(frame, length, verdict);
        // POS lat lon height sdN sdE sdH solution satellites pdop age
        const QList<QByteArray> f = line.mid(4).split(' ');
        // A short line is dropped without publishing, since fields 0 to 9 are read below.
        if (f.size() < 10)
            return 0;
        G2DataPosition& p = m_Working.m_Position;
        p.m_Geod.m_Lat = f[0].toDouble();
        p.m_Geod.m_Lon = f[1].toDouble();
        p.m_Geod.m_Height = f[2].toDouble();
        p.m_Geod.m_SdLat = f[3].toDouble();
        p.m_Geod.m_SdLon = f[4].toDouble();
        p.m_Geod.m_SdHeight = f[5].toDouble();
        p.m_SolutionType = f[6].toInt();
        // The working record is reused from line to line, so the flag is cleared each time;
        // otherwise a tilt from an earlier 12-field line would carry over.
        p.m_TiltEnabled = 0; // a pole without a tilt sensor
        if (f.size() >= 12) {
            // Two more fields: the pole's tilt about x and y in degrees.
            p.m_TiltEnabled = 1;
            p.m_TiltOverLimit = 0;
            p.m_TiltX = f[10].toDouble();
            p.m_TiltY = f[11].toDouble();
        }
        m_Working.m_Satellites.m_SatsUsed = f[7].toInt();
        m_Working.m_Satellites.m_Pdop = f[8].toDouble();
        m_Working.m_Correction.m_Age = f.size() > 9 ? f[9].toDouble() : 1;
        // Epoch times advance by one second per line whatever the real sending rate, and the
        // seconds start again at 0 after 59.
        p.m_Time = G2DateTime(2026, 12, 19, 9, 0, int(m_Epochs++ % 60));
        m_Working.m_Valid = 1;
        PublishPosition(1, 0);
        return 0;
    }
    int MarkOccupation(int kind, const char* id, const char* desc) override
    {
        return line(QStringLiteral("MARK %1 %2 %3").arg(kind).arg(QLatin1String(id), QLatin1String(desc)));
    }
    int SetDynamics(int kinematic, int now) override { return line(QStringLiteral("DYN %1 %2").arg(kinematic).arg(now)); }
    int SupportsOccupationNames() override { return m_m.namesSupported; }
    int GetRawLogFileName(QString* name) override
    {
        *name = m_m.rawFile;
        return m_m.rawFile.isEmpty() ? 0 : 1;
    }
    int HasTiltSensor() override { return m_m.tiltSensor; }

private:
    int line(const QString& text)
    {
        const QByteArray bytes = text.toLatin1() + "\r\n";
        // Reports 1 when the command was accepted and 0 otherwise; SetUp makes the receiver answer
        // lines beginning with MARK or DYN with OK.
        return SendCommand(bytes.constData(), 0, 1, 1, 0) == kAccepted ? 1 : 0;
    }
    MeasureScript m_m;
    std::atomic<int> m_Epochs{0};
};

class JobHost : public DesignHost
{
public:
    CgPointsQV* job = nullptr;
    CgPointsQV* jobPointGroup() const override { return job; }
};

struct Epoch
{
    double lat, lon, h;
};

class MeasureDialogTest : public TaskTest
{
public:
    void SetUp() override
    {
        TaskTest::SetUp();
        // The factory reads script and measure when it runs, so each new driver gets the values
        // set by then.
        for (const QString& c : kClasses)
            G2RegisterDriverClass(c, [this] { return new MeasureDriver(script, &calls, measure); });
        rx.answerOthers([](const QByteArray& line) -> QByteArray {
            return line.startsWith("MARK") || line.startsWith("DYN") ? QByteArray("OK") : QByteArray();
        });
        units.SetUnitLen(UL_Metre);
        units.SetPrecLen(3);
        App().SetUtility(&units);
        ASSERT_TRUE(QDir().mkpath(CGPSPosition::MappingFolder()));
        CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
        driverServices().onPositionPublished = [this](G2Base& d, const G2Data& data, int mode, int notify) {
            g2.OnPositionPublished(d, data, mode, notify);
        };
        // UTM zone 32 north spans longitudes 6 to 12 degrees east and so contains the test epochs
        // at 9.5.
        positionServices().jobCoordSysName = [] { return QStringLiteral("UTM84-32N"); };

        setDesignHost(&rules);
        store = new CSvPnts;
        auto* group = new CgPointsQV;
        rules.job = group;
        store->SetPointGroup(group);
        store->SetStakingList(&staking);
        ASSERT_EQ(group->OpenDatabase(jobDir.file("job.dbf")), 1);
        // Lets the tests read job.raw while the raw file is still open here.
        raw.SetFlushEachWrite(1);
        ASSERT_TRUE(raw.OpenForJob(jobDir.file("job.raw"), 1));
        ASSERT_TRUE(raw.Open(1));
        G2StoreHost& h = g2StoreHost();
        h = G2StoreHost();
        h.pointStore = [this] { return store; };
        h.rawFile = [this] { return &raw; };
        h.nextPointId = [this] { return nextId; };
        h.advancePointId = [this](const QString& id) { nextId = store->GetNextFreeName(id); };
        h.currentCode = [] { return QStringLiteral("TREE"); };
        g2MeasureHost() = G2MeasureHost();
        // Plays the store screen: it notes its input, then either returns a scripted refusal or
        // adds the point as 700. That ID differs from the next free ID 5, so the stored ID tells
        // which way a point took.
        g2MeasureHost().storePoint = [this](CGPSMeasureDlg&, Pnt& p, int flags, int* changed) {
            storeFlags << flags;
            handedDefined << p.IsDefined();
            if (storeAnswer != 1)
                return storeAnswer;
            p.SetIdTxt(QStringLiteral("700"));
            *changed = 0;
            return store->AddPoint(&p, 1, 1, crds_roleMeas, 1, 0, 1, 0, 0, 1, 0);
        };
        g2MeasureHost().editPoint = [this](Pnt& p, int flags) {
            editFlags << flags;
            p.SetIdTxt(QStringLiteral("N1"));
            p.SetDesc(QStringLiteral("FENCE"));
            return editAnswer;
        };
        g2MeasureHost().pointIdRangeMin = [this] { return rangeMin; };
        g2MeasureHost().pointIdRangeMax = [this] { return rangeMax; };
        g2MeasureHost().setMapRefresh = [this](int on) { refresh << on; };
    }
    void TearDown() override
    {
        // The hooks capture this fixture and the two hosts outlive it, so they are emptied first.
        // The design host and the unit utility are members as well, which is why the global
        // pointers to them are reset at the end.
        g2MeasureHost() = G2MeasureHost();
        g2StoreHost() = G2StoreHost();
        TaskTest::TearDown();
        raw.Close();
        delete store;
        setDesignHost(nullptr);
        App().SetUtility(nullptr);
    }

    structToleranceG2& tolerance() { return profile().Tolerance[profile().Selected_Tolerance]; }

    bool connectRover()
    {
        // Undoes the limits a previous pass in the same test left in entry 0.
        profile().Tolerance[0] = structToleranceG2();
        Row row;
        return connect(0x400001, 4, row);
    }

    // One deviation serves both horizontal axes and its double the height: 0.01 is sent as 0.01
    // 0.01 0.02. The line has ten fields, so it reports no tilt, and its correction age is 1. Ten
    // decimals keep the steps of 1e-7 degrees that Spread uses.
    static QByteArray PosLine(const Epoch& e, int solution = G2SolRtkFixed, int sats = 14, double pdop = 1.4,
                              double sd = 0.01)
    {
        return QStringLiteral("POS %1 %2 %3 %4 %4 %5 %6 %7 %8 1\r\n")
            .arg(e.lat, 0, 'f', 10).arg(e.lon, 0, 'f', 10).arg(e.h, 0, 'f', 4).arg(sd).arg(sd * 2)
            .arg(solution).arg(sats).arg(pdop)
            .toLatin1();
    }

    // Answers the next modal run, a measure dialog's: the epochs are sent
    // one per tick of the rate, each once the previous one was taken, until
    // `until` holds; then `act` ends it (the dialog may end itself first).
    void answerOccupation(const std::vector<Epoch>& epochs, int periodMs, std::function<bool(CGPSMeasureDlg&)> until,
                          std::function<int(CGPSMeasureDlg&)> act)
    {
        // Everything is captured by value because the answer runs later, when this function has
        // already returned.
        ModalScript::QueueAnswer([this, epochs, periodMs, until, act](CDialog* running, const QString&) {
            auto* measuring = dynamic_cast<CGPSMeasureDlg*>(running);
            if (!measuring) {
                ADD_FAILURE() << "a measure dialog was expected";
                return int(IDCANCEL);
            }
            CGPSMeasureDlg& dialog = *measuring;
            size_t sent = 0;
            QTimer pace;
            pace.setInterval(periodMs);
            QObject::connect(&pace, &QTimer::timeout, [&] {
                // Epoch number n goes out once n epochs have been averaged. Sent faster, two could
                // be queued together and be averaged as one.
                if (sent < epochs.size() && dialog.AveragedEpochs() >= int(sent)) {
                    rx.send(PosLine(epochs[sent]));
                    ++sent;
                }
            });
            pace.start();
            // When the 30 seconds run out the result is not looked at: act still runs unless the
            // dialog has ended by itself.
            PumpUntil([&] { return until(dialog) || dialog.EndedWith() != 0; }, 30000);
            pace.stop();
            return dialog.EndedWith() != 0 ? dialog.EndedWith() : act(dialog);
        });
    }

    // Runs a dialog of its own in a mode, answered as above.
    int run(int mode, const std::vector<Epoch>& epochs, int periodMs, std::function<bool(CGPSMeasureDlg&)> until,
            std::function<int(CGPSMeasureDlg&)> act)
    {
        CGPSMeasureDlg dialog(g2);
        answerOccupation(epochs, periodMs, std::move(until), std::move(act));
        const int result = dialog.DoModalForMode(mode);
        // Copied out here because the dialog is destroyed on return.
        storedId = dialog.GetStoredPointId();
        statistics = dialog.GetStatistics();
        return result;
    }

    // Covers all lines the receiver has kept, so a test with several connections must count from
    // its own starting index instead.
    QStringList marks() const
    {
        QStringList out;
        for (const QByteArray& l : rx.received())
            if (l.startsWith("MARK"))
                out << QString::fromLatin1(l.trimmed());
        return out;
    }

    MeasureScript measure;
    CSurveyUtility units;
    JobHost rules;
    StakingListQV staking;
    qvtest::TempFolder jobDir;
    CSvPnts* store = nullptr;
    CTDSRaw raw;
    QString nextId = QStringLiteral("5");
    QString rangeMin, rangeMax;
    QList<int> storeFlags, editFlags, refresh;
    QStringList storeCaptions; // the caption each store screen was asked with
    // Whether the point the store routine was handed carried coordinates.
    QList<int> handedDefined;
    int storeAnswer = 1, editAnswer = 1;
    QString storedId;
    G2DataStatistics statistics;
};

// Scatters the epochs in a fixed pattern, so that a mean can be told from a single epoch. The
// latitude steps run -2, 0, 2, -1, 1 times 1e-7 and repeat after five; epoch 0 is 47.2999998,
// 9.499999775, 512.3.
inline std::vector<Epoch> Spread(int count)
{
    std::vector<Epoch> out;
    for (int i = 0; i < count; ++i)
        out.push_back({47.3 + 1e-7 * ((i * 7) % 5 - 2), 9.5 + 1.5e-7 * ((i * 3) % 4 - 1.5), 512.3 + 0.004 * (i % 3)});
    return out;
}

// Gives the unweighted mean to compare a stored point with; an empty list yields zeros, as the
// loop with the division does not run.
inline Epoch Mean(const std::vector<Epoch>& epochs)
{
    Epoch m{0, 0, 0};
    for (const Epoch& e : epochs) {
        m.lat += e.lat / double(epochs.size());
        m.lon += e.lon / double(epochs.size());
        m.h += e.h / double(epochs.size());
    }
    return m;
}


} // namespace measuretest
