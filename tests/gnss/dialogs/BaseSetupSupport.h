/*
 * Puts a scripted receiver, the manager and a job on disk into one fixture, so that a dialog test
 * can run the whole path. After connectReceiver, send writes lines to the receiver side,
 * BaseDriver turns each into a position and publishes it, and the driver services hand it to the
 * manager. The published counter ties the two ends together, since send waits for it after each
 * line. SetUp points the global hosts at members of the fixture, and TearDown must undo that
 * before those members go. Tests steer the store screen through the store fields and read what was
 * opened, stored and written afterwards.
 */
#pragma once
// The base set-up and seed dialogs on the GNSS manager with a scripted
// driver on a pseudo-terminal: "POS" lines from the receiver are epochs,
// the driver sends its rover-input and link-stop calls as lines, and points
// and records go into a real job (point store and raw file) in UTM.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include "design/CgPointsQV.h"
#include "design/DesignHost.h"
#include "design/StakingListQV.h"
#include "gnss/config/GPSConfigSettings.h"
#include "gnss/core/G2.h"
#include "gnss/core/ToolRunner.h"
#include "gnss/dialogs/GnssInfoHost.h"
#include "gnss/dialogs/GnssReferenceHost.h"
#include "gnss/store/G2PointStore.h"
#include "gnss/tasks/TaskTestSupport.h"
#include "job/RawTestSupport.h"
#include "job/points/CSvPnts.h"
#include "platform/csmap/CsMap.h"
#include "tools/DuzStat.h"
#include "tools/lx/CgPoint.h"
#include "ui/units/CSurveyUtility.h"

namespace basetest {

using namespace tasktest;

// Latitude and longitude are in decimal degrees; the order is the one in which Pos writes them to
// the line.
struct Llh
{
    double lat, lon, h;
};

// Adds position lines and two correction calls to TaskDriver; frames that do not start with "POS "
// still get its scripted handling.
class BaseDriver : public TaskDriver
{
public:
    BaseDriver(const DriverScript& s, CallLog* log) : TaskDriver(s, log) {}
    // Called here and not left to the base: once this destructor has ended, published is gone and
    // virtual calls reach TaskDriver's versions.
    ~BaseDriver() override { Shutdown(); }

    // POS lat lon height solution satellites valid
    int ProcessReceivedData(const char* frame, int length, int* verdict) override
    {
        const QByteArray line(frame, length);
        if (!line.startsWith("POS "))
            return TaskDriver::ProcessReceivedData(frame, length, verdict);
        // The fields are parted by single spaces, so two spaces in a row would make an empty field
        // and shift the rest. "POS 47.4 8.5 500 1 9 1" gives 47.4, 8.5, 500, 1, 9 and 1.
        const QList<QByteArray> f = line.mid(4).trimmed().split(' ');
        // A short line is dropped without being published, so send would wait its full 5 seconds
        // for it and fail.
        if (f.size() < 6)
            return 0;
        G2DataPosition& p = m_Working.m_Position;
        p.m_Geod.m_Lat = f[0].toDouble();
        p.m_Geod.m_Lon = f[1].toDouble();
        p.m_Geod.m_Height = f[2].toDouble();
        p.m_SolutionType = f[3].toInt();
        p.m_Geod.m_SdLat = 1.2; // as autonomous positions have them
        p.m_Geod.m_SdLon = 1.1;
        p.m_Geod.m_SdHeight = 2.5;
        p.m_TiltEnabled = 0;
        m_Working.m_Satellites.m_SatsUsed = f[4].toInt();
        m_Working.m_Satellites.m_Pdop = 1.5;
        m_Working.m_Correction.m_Age = 0;
        m_Working.m_Valid = f[5].toInt();
        PublishPosition(1, 0);
        // Raised after PublishPosition has returned, so whoever sees the count rise knows that the
        // epoch has been handed on.
        published.fetch_add(1);
        return 0;
    }
    int SetRoverCorrectionInput(int format) override { return line(QStringLiteral("ROVERIN %1").arg(format)); }
    int StopDataLink() override { return line(QStringLiteral("STOPLINK")); }

    std::atomic<int> published{0};

private:
    // Sends one text line to the receiver and turns the outcome into 1 for accepted and 0 for
    // anything else.
    int line(const QString& text)
    {
        const QByteArray bytes = text.toLatin1() + "\r\n";
        return SendCommand(bytes.constData(), 0, 1, 1, 0) == kAccepted ? 1 : 0;
    }
};

class JobHost : public DesignHost
{
public:
    CgPointsQV* job = nullptr;
    CgPointsQV* jobPointGroup() const override { return job; }
};

class BaseTest : public TaskTest
{
public:
    void SetUp() override
    {
        TaskTest::SetUp();
        // The same factory serves each class name, so whichever class the connection picks ends up
        // as a BaseDriver. The fixture keeps a pointer to the latest one and never deletes it.
        for (const QString& c : kClasses)
            G2RegisterDriverClass(c, [this] {
                auto* d = new BaseDriver(script, &calls);
                driver = d;
                return d;
            });
        // Acknowledges the lines that BaseDriver::line sends, matched by their start so that any
        // format number after ROVERIN fits.
        rx.answerOthers([](const QByteArray& line) -> QByteArray {
            return line.startsWith("ROVERIN") || line.startsWith("STOPLINK") ? QByteArray("OK") : QByteArray();
        });
        units.SetUnitLen(UL_Metre);
        units.SetPrecLen(3);
        App().SetUtility(&units);
        ASSERT_TRUE(QDir().mkpath(CGPSPosition::MappingFolder()));
        CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
        driverServices().onPositionPublished = [this](G2Base& d, const G2Data& data, int mode, int notify) {
            g2.OnPositionPublished(d, data, mode, notify);
        };
        // The callbacks read jobKey when they are called, so useSystem can change the key later
        // without setting them again.
        positionServices().jobCoordSysName = [this] { return jobKey; };
        gnssInfoHost().jobCoordSysName = [this] { return jobKey; };

        setDesignHost(&rules);
        store = new CSvPnts;
        auto* group = new CgPointsQV;
        rules.job = group;
        store->SetPointGroup(group);
        store->SetStakingList(&staking);
        ASSERT_EQ(group->OpenDatabase(jobDir.file("job.dbf")), 1);
        // Each record reaches the disk at once, so records() can read the file while raw still has
        // it open.
        raw.SetFlushEachWrite(1);
        ASSERT_TRUE(raw.OpenForJob(jobDir.file("job.raw"), 1));
        ASSERT_TRUE(raw.Open(1));
        G2StoreHost& h = g2StoreHost();
        // Begins with an empty host, so that no callback from an earlier test is left in a field
        // not set here.
        h = G2StoreHost();
        h.pointStore = [this] { return store; };
        h.rawFile = [this] { return &raw; };

        // The program's pieces the dialogs reach through their host: the
        // store screen names the point and stores it unless told otherwise.
        G2ReferenceHost& r = g2ReferenceHost();
        r = G2ReferenceHost();
        // With storeAnswer other than 1 the point is left untouched. With 1 it is named storeName,
        // and it enters the job only if storeReally is set, so a test can also play a screen that
        // reports success without storing.
        r.editPoint = [this](Pnt& p, int flags, const QString& title) {
            opened << QStringLiteral("store screen %1 %2").arg(flags).arg(title);
            if (storeAnswer != 1)
                return storeAnswer;
            p.SetIdTxt(storeName);
            if (storeReally)
                store->AddPoint(&p, 1, 1, crds_roleMeas, 1, 0, 1, 0, 0, 1, 0);
            return 1;
        };
        r.antennaPage = [this] { opened << QStringLiteral("antenna page"); };
        // Nothing is picked yet: the callback is kept in pickDone, and the test calls it when it
        // wants the choice to arrive.
        r.enterSelectPoint = [this](const QString& prompt, std::function<void(const Pnt*)> done) {
            opened << QStringLiteral("select point: ") + prompt;
            pickDone = std::move(done);
        };
        r.leaveSelectPoint = [this] { opened << QStringLiteral("select point off"); };
        managerServices().editCorrectionLink = [this] { g2.GetConfig().EditCorrectionLink(1, nullptr); };
        settings.RegisterSection(CGPSProfilesSection::Name(), g2.GetConfig().GetSettingsSection(&settings));
    }
    void TearDown() override
    {
        // The callbacks capture this fixture, so the hosts are emptied before its parts go away.
        g2ReferenceHost() = G2ReferenceHost();
        g2StoreHost() = G2StoreHost();
        gnssInfoHost() = GnssInfoHost();
        // Dialogs the manager keeps go before the job they refer to.
        g2.KeepReferenceDialog(0, nullptr);
        g2.KeepReferenceDialog(1, nullptr);
        TaskTest::TearDown();
        raw.Close();
        delete store;
        // The design host and the utility are members of the fixture; the global pointers to them
        // must not outlive it.
        setDesignHost(nullptr);
        App().SetUtility(nullptr);
    }

    // Makes the key the job's system in the position service; a fresh
    // manager has none, so every conversion fails until then.
    void useSystem(const QString& key = QStringLiteral("UTM84-32N"))
    {
        // Set before the load, because the position service asks for the key through
        // jobCoordSysName.
        jobKey = key;
        // A failed ASSERT leaves only this helper, and the calling test runs on without a system.
        ASSERT_EQ(g2.GetPositionService().LoadJobSystem(0, 0), 1) << key.toStdString();
    }

    bool connectReceiver()
    {
        Row row;
        return connect(0x400001, 16, row);
    }

    // Sends epochs and waits until the driver published each one.
    void send(const QList<QByteArray>& lines)
    {
        ASSERT_NE(driver, nullptr);
        for (const QByteArray& l : lines) {
            // Read before the line goes out; a fast driver could otherwise raise the count first,
            // and the wait would never see it rise.
            const int before = driver->published.load();
            rx.send(l + "\r\n");
            ASSERT_TRUE(qvtest::PumpUntil([&] { return driver->published.load() > before; }, 5000)) << l.constData();
        }
    }
    static QByteArray Pos(const Llh& p, int solution = G2SolAutonomous, int sats = 9, int valid = 1)
    {
        // The field order must match ProcessReceivedData. {47.40001, 8.50002, 500.1} becomes "POS
        // 47.40001000000 8.50002000000 500.1000", then the solution, 9 and 1. Eleven decimals of a
        // degree are about a micrometre on the ground, so rounding does not disturb comparisons.
        return QStringLiteral("POS %1 %2 %3 %4 %5 %6")
            .arg(p.lat, 0, 'f', 11)
            .arg(p.lon, 0, 'f', 11)
            .arg(p.h, 0, 'f', 4)
            .arg(solution)
            .arg(sats)
            .arg(valid)
            .toLatin1();
    }

    QStringList records() const { return ReadAllRecords(jobDir.file("job.raw")); }
    // The prefix goes into the pattern as it is, so a dot or a plus in it would act as a pattern
    // sign.
    QStringList recordsOf(const QString& prefix) const { return records().filter(QRegularExpression("^" + prefix)); }
    QString settingsText() const
    {
        QFile f(dir.path() + "/Settings.xml");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // A job point at grid coordinates in metres, with or without a
    // geodetic position.
    CgPoint* addPoint(const QString& name, double n, double e, double z, const Llh* geodetic = nullptr)
    {
        Pnt p;
        p.SetIdTxt(name);
        // North goes to Y and east to X, the reverse of the order of the arguments.
        p.SetY(n);
        p.SetX(e);
        p.SetZ(z);
        p.SetDefined(1);
        store->AddPoint(&p, 1, 1, crds_roleMeas, 1, 0, 1, 0, 0, 1, 0);
        // p is a local, so the job's own point is looked up by name for the caller; it is null if
        // the point did not get in.
        CgPoint* made = store->FindPoint(name);
        if (made && geodetic)
            made->SetGeodetic(geodetic->lat, geodetic->lon, geodetic->h, 0.011, 0.012, 0.021);
        return made;
    }

    QString jobKey = QStringLiteral("UTM84-32N");
    CSurveyUtility units;
    JobHost rules;
    StakingListQV staking;
    qvtest::TempFolder jobDir;
    CSvPnts* store = nullptr;
    CTDSRaw raw;
    BaseDriver* driver = nullptr;
    // What editPoint returns, and whether and under which name it stores the point.
    int storeAnswer = 1;
    bool storeReally = true;
    QString storeName = QStringLiteral("BASE1");
    std::function<void(const Pnt*)> pickDone;
};

// PROJ's cs2cs: "a b c" through the EPSG pair; the three numbers, or empty.
inline QList<double> Cs2cs(const QString& from, const QString& to, double a, double b, double c)
{
    // RunTool gives empty text when the tool is absent or fails. That ends as an empty list, which
    // a caller must check before using the numbers.
    const QString out = RunTool(QStringLiteral("cs2cs"), {"-f", "%.10f", from, to},
                                QStringLiteral("%1 %2 %3\n").arg(a, 0, 'f', 11).arg(b, 0, 'f', 11).arg(c, 0, 'f', 4).toLatin1());
    QList<double> v;
    for (const QString& f : out.simplified().split(' ', Qt::SkipEmptyParts))
        v << f.toDouble();
    // Fewer than three numbers count as no result; further fields are cut off.
    return v.size() >= 3 ? v.mid(0, 3) : QList<double>();
}

} // namespace basetest
