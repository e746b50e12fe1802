// The Pyrlo driver against a receiver scripted on a pseudo-terminal: the
// command lines of each operation in order and what their replies make of
// the results.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "PyrloTestSupport.h"
#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/other/OtherDrivers.h"

using namespace pyrlo;

namespace {

// Both numbers lead to the same driver class, but the driver asks the second model for no battery
// state. The factory test at the end uses them too.
constexpr std::uint32_t kModelRadio = 0x20000001, kModelSerial = 0x20000002;

// Replaces the process-wide service hooks for one test and puts the old ones back at its end. The
// tests declare it before the driver, so it is destroyed after it and no callback finds it gone.
struct ServicesGuard
{
    // Copied while the members are initialised, which is before the constructor body overwrites
    // the hooks.
    G2DriverServices saved = driverServices();
    QStringList texts;
    // Guards texts: the hook may be called on one thread while the test reads on another, so a
    // reader has to hold it too.
    std::mutex lock;
    explicit ServicesGuard(int instrument = 4)
    {
        driverServices().instrumentType = [instrument] { return instrument; };
        driverServices().setWaitText = [this](const QString& t) {
            std::lock_guard<std::mutex> g(lock);
            // Builds a new string from the characters, so the stored text shares no buffer with
            // the one the caller passed.
            texts.append(QString(t.constData(), t.size()));
        };
    }
    ~ServicesGuard() { driverServices() = saved; }
};

const Lines kStart = {"[OUTPUT]ZRSTATUS1B,ONTIME,1,", "[OUTPUT]PVT1B,ONTIME,1,"};
// With a correction link the two additional outputs are switched on first, and the plain pair
// follows in the same order as in kStart.
const Lines kStartLinked = {"[OUTPUT]ECHODGPSB,ONCHANGE,,", "[OUTPUT]RTKSTATUS1B,ONTIME,1,",
                            "[OUTPUT]ZRSTATUS1B,ONTIME,1,", "[OUTPUT]PVT1B,ONTIME,1,"};
// Stopping goes the other way round: PVT1B, which is switched on last, is switched off first.
const Lines kStop = {"[OUTPUT]PVT1B,OFF", "[OUTPUT]ZRSTATUS1B,OFF"};

QByteArray channelStatusMessage()
{
    QByteArray p(9, '\0');
    p[8] = 1;
    QByteArray s(4, '\0');
    s[0] = 9;
    s[1] = 1;
    // Two values share one 16-bit word. The shift binds tighter than the or, so this is 40 + 200 *
    // 128 = 25640. The 40 fits the low seven bits and does not touch the 200 above them.
    H::WriteUInt16(s, 2, 40 | 200u << 7, ByteOrder::Little);
    QByteArray g(6, '\0');
    g[2] = char(12 << 3);
    g[3] = char(160);
    // The order of the parts matters: nine leading bytes, then four, then six, 19 in total.
    return message("CHNLSTATUS1B", p + s + g);
}

} // namespace

TEST(PyrloSession, OperationsSendTheirLines)
{
    // One row is one operation on a new driver. Model and link have defaults and stand last, so
    // that a row names them only where they change the lines that are sent.
    struct Case
    {
        const char* name;
        std::function<int(Driver&)> run;
        int result;
        Lines lines;
        std::uint32_t model = kModelRadio;
        int link = 1;
    };
    // The elevation rows show the tracking mask two degrees below the navigation mask: 10 gives 8,
    // and 2 gives 0. With GLONASS on, L5 is switched off, and GPS alone has it on. The receiver
    // information stops the output, asks its questions and starts the output again, so kStop and
    // kStart stand around its lines.
    const Case cases[] = {
        {"constellations with GLONASS and SBAS", [](Driver& d) { return d.SetConstellations(8 | 0x40); }, 1,
         {"[TRACKINGMODE]L2,ON,L2C,ON,L5,OFF,SKELVAR,ON,G1,ON,G2,ON",
          "[NAVMEASUSE]L1,ON,L2,ON,L2C,ON,L5,OFF,GLONASS,ON", "[PRDGPSMODE]WAASEGNOS,ON"}},
        {"constellations of GPS alone use L5", [](Driver& d) { return d.SetConstellations(4); }, 1,
         {"[TRACKINGMODE]L2,ON,L2C,ON,G1,OFF,G2,OFF,L5,ON,SKELVAR,ON",
          "[NAVMEASUSE]L1,ON,L2,ON,L2C,ON,GLONASS,OFF,L5,ON", "[PRDGPSMODE]WAASEGNOS,OFF"}},
        {"manual GLONASS bias", [](Driver& d) { return d.SetGlonassBiasMode(1, 1, 0.5); }, 1,
         {"[3RDPARTYRTKGLONASS]ON,MANUAL,0.5000"}},
        {"automatic GLONASS bias of a make", [](Driver& d) { return d.SetGlonassBiasMode(2, 7, 0); }, 1,
         {"[3RDPARTYRTKGLONASS]AUTO,TVQ"}},
        {"GLONASS bias off whatever the make", [](Driver& d) { return d.SetGlonassBiasMode(0, 3, 1); }, 1,
         {"[3RDPARTYRTKGLONASS]OFF"}},
        {"an elevation mask of 2", [](Driver& d) { return d.SendElevationMask(2); }, 1,
         {"[NAVELEVMASK]2", "[TRACKELEVMASK]0"}},
        {"an elevation mask of 10", [](Driver& d) { return d.SendElevationMask(10); }, 1,
         {"[NAVELEVMASK]10", "[TRACKELEVMASK]8"}},
        {"dynamics not applied", [](Driver& d) { return d.SetDynamics(1, 0); }, 0, {}},
        {"static dynamics", [](Driver& d) { return d.SetDynamics(2, 1); }, 1, {"[DYNAMICS]STATIC"}},
        {"output without a correction link", [](Driver& d) { return d.StartPositionOutput(); }, 1, kStart},
        {"output with a radio link", [](Driver& d) { return d.StartPositionOutput(); }, 1, kStartLinked,
         kModelRadio, 4},
        {"stop without a link", [](Driver& d) { return d.StopOutput(); }, 1, kStop},
        {"stop with a link", [](Driver& d) { return d.StopOutput(); }, 1,
         kStop + Lines{"[OUTPUT]ECHODGPSB,OFF", "[OUTPUT]RTKSTATUS1B,OFF"}, kModelRadio, 2},
        {"cold start", [](Driver& d) { return d.ResetReceiver(); }, 1, {"[COLDSTART]"}},
        {"RTK reset", [](Driver& d) { return d.ResetRtk(); }, 1, {"[RTKNAVRESET]"}},
        {"port speed", [](Driver& d) { return d.SetPortBaudRate(115200); }, 1, {"[PORT],115200"}},
        {"antenna", [](Driver& d) { return d.SetAntenna(nullptr); }, 1,
         {"[ANTENNAHEIGHT]ON,0,0,0", "[ANTENNAINFO] \"UNKNOWN\"", "[ANTREMOTE] MANUAL, \"UNKNOWN\""}},
        {"satellites answered by their message", [](Driver& d) { return d.RequestSatelliteInfo(); }, 1,
         {"[OUTPUT]CHNLSTATUS1B,ONCE,,"}},
        {"receiver information", [](Driver& d) { return d.RequestReceiverInfo(); }, 1,
         kStop + Lines{"[PRODUCTINFO]", "[VERSION]NAV", "[VERSION]BOOT1", "[VERSION]BOOT2", "[VERSION]PIOBOOT",
                       "[VERSION]PIOAPP", "[VERSION]BLUETOOTH", "[OUTPUT]BATSTAT,ONCE,,"} +
             kStart},
        {"receiver information of the serial model asks no battery", [](Driver& d) { return d.RequestReceiverInfo(); },
         1,
         kStop + Lines{"[PRODUCTINFO]", "[VERSION]NAV", "[VERSION]BOOT1", "[VERSION]BOOT2", "[VERSION]PIOBOOT",
                       "[VERSION]PIOAPP", "[VERSION]BLUETOOTH"} +
             kStart,
         kModelSerial},
        {"quick-start state", [](Driver& d) { return d.RequestServiceStatus(4, 0); }, 1, {"[MXDQUICKSTART]"}},
    };
    for (const Case& c : cases) {
        ServicesGuard services;
        Bench b(c.model, c.link);
        // The acknowledgement alone would leave this single request waiting, so the message is
        // sent right behind it. The battery request below needs its reply line for the same
        // reason.
        b.pyrlo.replies["[OUTPUT]CHNLSTATUS1B,ONCE,,"] = {"[OK]OUTPUT\r\n" + channelStatusMessage()};
        b.pyrlo.replies["[OUTPUT]BATSTAT,ONCE,,"] = {"[OK]OUTPUT\r\n[BATSTAT]BAT1,X,8.4,7.9,35.5,A,8.1,36.0,B"};
        b.pyrlo.replies["[MXDQUICKSTART]"] = {"[MXDQUICKSTART]3,1,2,3,4,5"};
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d)) << c.name;
        EXPECT_EQ(c.run(d), c.result) << c.name;
        // The lines travel over a pseudo-terminal. Without this step b.lines() could be read
        // before the last command has arrived and would look too short.
        ASSERT_TRUE(b.synced(d)) << c.name;
        EXPECT_EQ(b.lines(), c.lines) << c.name;
    }
}

TEST(PyrloSession, TheSessionIsAnsweredAtTheThirdPing)
{
    for (bool answered : {true, false}) {
        Bench b;
        // The entries answer successive arrivals of the same command. Two pings stay without a
        // reply, and the third is answered in the first run only.
        b.pyrlo.replies["[PING]"] = {"", "", answered ? "[PING]" : ""};
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.OpenSession(), answered ? 1 : 0);
        // Holds in both runs: the framing is set whether or not the receiver answers.
        EXPECT_EQ(d.Port().GetFrameMode(), Framing::Bracketed);
        ASSERT_TRUE(b.synced(d));
        // Three pings in either case, so a silent receiver ends the attempt after the third and is
        // not asked a fourth time.
        EXPECT_EQ(b.rx.timesReceived("[PING]"), 3);
    }
}

// A receiver that names no profile: profile A is made and used, and saved
// into at power-off.
TEST(PyrloSession, ConfigurationGoldenSequence)
{
    ServicesGuard services;
    Bench b(kModelRadio);
    // Refusing both questions, the profile in use and the list, leaves the driver without a name.
    // That leads to the SAVEAS of profile A in the list below.
    b.pyrlo.replies["[USEPROFILE]"] = {"[??]"};
    b.pyrlo.replies["[PROFILE]"] = {"[??]"};
    // One question, two reply lines. The first gives the SBAS state and the second the service,
    // and both results are checked further down, so the reading must not stop at the first line.
    b.pyrlo.replies["[PRDGPSMODE]"] = {"[PRDGPSMODE]WAASEGNOS,ON\r\n[PRDGPSMODE]ZRMXD,ON,INTERNAL"};
    b.pyrlo.replies["[NAVMEASUSE]"] = {"[NAVMEASUSE]L1,ON,L2,ON,GLONASS,ON"};
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.ConfigureReceiver(), 1);
    EXPECT_EQ(d.ProfileName(), "A");
    EXPECT_EQ(d.m_ElevationMask, 10);
    EXPECT_EQ(d.m_Constellations, G2SysGlonass | G2SysSbas);
    EXPECT_EQ(d.m_LBandConfig.m_Modes[0], 1);
    EXPECT_EQ(d.Port().InactivityCheck.load(), 1);
    {
        // The service takes the satellite: the over-IP link only ends.
        std::lock_guard<std::mutex> g(services.lock);
        EXPECT_FALSE(services.texts.contains(QStringLiteral("Skelvar IP Error")));
    }
    // Power-off stops the two outputs, saves the settings into the profile chosen during
    // configuration, and then halts. The save has to come before the halt, after which the
    // receiver could not be expected to act on it.
    EXPECT_EQ(d.PowerOff(1, 1), 1);
    ASSERT_TRUE(b.synced(d));
    // The comparison covers the complete list, so an added, dropped or exchanged command fails.
    // The first SAVEAS creates the profile before the settings are sent, and the second one stores
    // the settings that followed.
    const Lines want = {"[OUTPUT]NONE",
                        "[OUTPUT]OK,ONCHANGE",
                        "[OUTPUT]??,ONCHANGE",
                        "[USEPROFILE]",
                        "[PROFILE]",
                        "[PROFILE]SAVEAS,\"A\"",
                        "[ENABLEGEOFENCE]OFF",
                        "[DATUM]WGS84",
                        "[GEOIDALMODEL]NONE",
                        "[FORCETALKERID]OFF",
                        "[INPUTSWOPTION]",
                        "[SOLIDEARTHTIDE]ON",
                        "[PRDGPSMODE]",
                        "[NAVMEASUSE]",
                        "[OUTPUT]NONE,,,RADIO",
                        "[DYNAMICS]MEDIUM",
                        "[ANTENNAHEIGHT]ON,0,0,0",
                        "[ANTENNAINFO] \"UNKNOWN\"",
                        "[ANTREMOTE] MANUAL, \"UNKNOWN\"",
                        "[PDOPLIMIT]99.0",
                        "[RTKFIXMODE]FIXED",
                        "[RTKTIMEOUT]15",
                        "[RTKFLOATTIMEOUT]300",
                        "[RTKSYNCMODE]LOWLATENCY",
                        "[NAVELEVMASK]10",
                        "[TRACKELEVMASK]8",
                        "[PRDGPSMODE]RTCM1,OFF",
                        "[OUTPUT]PVT1B,OFF",
                        "[OUTPUT]ZRSTATUS1B,OFF",
                        "[PROFILE]SAVEAS,\"A\"",
                        "[SHUTDOWN]HALT"};
    EXPECT_EQ(b.lines(), want);
}

TEST(PyrloSession, ProfilesTheReceiverNames)
{
    const struct
    {
        const char* name;
        // Replies to the bare questions "[USEPROFILE]" and "[PROFILE]", in that order.
        QList<QByteArray> use, list;
        // The last row expects 0 although OFFICE is found and put to use. The failure of the first
        // question is remembered while the later steps still run.
        int result;
        QByteArray profile;
        Lines lines;
    } cases[] = {
        {"in use already", {"[USEPROFILE]\"FIELD\""}, {}, 1, "FIELD", {"[USEPROFILE]"}},
        {"the first listed is taken and used",
         {"[OK]USEPROFILE"},
         {"[PROFILE]\"OFFICE\"\r\n[PROFILE]\"FIELD\""},
         1,
         "OFFICE",
         {"[USEPROFILE]", "[PROFILE]", "[USEPROFILE]\"OFFICE\""}},
        {"a refused first question fails the selection, which still goes on",
         {"[??]"},
         {"[PROFILE]\"OFFICE\""},
         0,
         "OFFICE",
         {"[USEPROFILE]", "[PROFILE]", "[USEPROFILE]\"OFFICE\""}},
    };
    for (const auto& c : cases) {
        Bench b(kModelSerial);
        // The script matches whole command lines. The later "[USEPROFILE]" with a name is a
        // different line and does not get this reply.
        b.pyrlo.replies["[USEPROFILE]"] = c.use;
        // A receiver that already names its profile is not asked for the list, so that row scripts
        // nothing for it.
        if (!c.list.isEmpty())
            b.pyrlo.replies["[PROFILE]"] = c.list;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.SelectReceiverProfile(), c.result) << c.name;
        EXPECT_EQ(d.ProfileName(), c.profile) << c.name;
        ASSERT_TRUE(b.synced(d));
        EXPECT_EQ(b.lines(), c.lines) << c.name;
    }
}

TEST(PyrloSession, QueriesReadBackWhatTheReceiverReports)
{
    Bench b;
    // Two replies for two calls: the first is a complete automatic setting, and the second is a
    // manual one without its value.
    b.pyrlo.replies["[3RDPARTYRTKGLONASS]"] = {"[3RDPARTYRTKGLONASS]AUTO,TVQ", "[3RDPARTYRTKGLONASS]ON,MANUAL"};
    b.pyrlo.replies["[PRDGPSMODE]"] = {"[PRDGPSMODE]WAASEGNOS,ON\r\n[PRDGPSMODE]ZRMXD,OFF,IP"};
    b.pyrlo.replies["[NAVMEASUSE]"] = {"[NAVMEASUSE]L1,ON,GLONASS,ON"};
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    int mode = -1, make = -1;
    double value = -1;
    EXPECT_EQ(d.GetGlonassBiasMode(&mode, &make, &value), 1);
    // Mode 2 and make 7 are the pair that SetGlonassBiasMode turns into "AUTO,TVQ", so reading is
    // the reverse of writing.
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(make, 7);
    // A manual bias without its value is refused: nothing is written out.
    mode = make = -1;
    EXPECT_EQ(d.GetGlonassBiasMode(&mode, &make, &value), 0);
    EXPECT_EQ(mode, -1);
    int systems = 0;
    // The answer is put together from two questions: SBAS comes from PRDGPSMODE and GLONASS from
    // NAVMEASUSE.
    EXPECT_EQ(d.GetConstellations(&systems), 1);
    EXPECT_EQ(systems, G2SysGlonass | G2SysSbas);
}

// The radio status on the first call and every tenth after it, counted for
// each driver object.
TEST(PyrloSession, RadioStatusEveryTenthReferenceQuery)
{
    Bench b(kModelRadio, 4);
    b.config.WorkingProfile.Radio.Model = 0x1000000;
    b.pyrlo.replies["[OUTPUT]BASEINFOA,ONCE"] = {"[BASEINFOA]33.5,S,151.25,E,12.5"};
    b.pyrlo.replies["[OUTPUT]RADIOSTAT,ONCE"] = {"[RADIOSTAT]1,445.5,3,4,5,V1,SN,9,2"};
    {
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        // Eleven calls reach the second radio query: calls 1 and 11 ask for it, while the base
        // position is requested each time. The counts below are therefore 2 and 11.
        for (int i = 0; i < 11; ++i)
            EXPECT_EQ(d.RequestReferenceInfo(), 1) << i;
        ASSERT_TRUE(b.synced(d));
        EXPECT_EQ(b.rx.timesReceived("[OUTPUT]RADIOSTAT,ONCE"), 2);
        EXPECT_EQ(b.rx.timesReceived("[OUTPUT]BASEINFOA,ONCE"), 11);
        EXPECT_DOUBLE_EQ(d.published().m_Correction.m_RefPos.m_Lat, -33.5);
    }
    // The first driver is gone, but the scripted receiver still holds its counts. A new driver
    // begins its own count and asks at its first call, which brings the total from 2 to 3.
    Driver e(&b.config);
    e.Port().InactivityCheck = 0;
    ASSERT_EQ(e.Port().Open(kPort, 115200, 8, 1, 0, 0, 1, 0, nullptr), 1);
    e.m_DefaultWait = 1;
    // Line end and bracket framing are set before the first query, since the replies have to be
    // cut out of the incoming bytes by them.
    e.Port().SetTerminators("\n");
    e.Port().SetFrameMode(Framing::Bracketed, 0);
    EXPECT_EQ(e.RequestReferenceInfo(), 1);
    ASSERT_TRUE(b.synced(e));
    EXPECT_EQ(b.rx.timesReceived("[OUTPUT]RADIOSTAT,ONCE"), 3);
}

TEST(PyrloSession, ReferenceQueriesOfABase)
{
    // With instrument type 16 the query goes to the receiver's own position and mode, not to the
    // BASEINFOA message of the test above.
    ServicesGuard services(16);
    Bench b;
    b.pyrlo.replies["[REFSTNPOS]"] = {"[REFSTNPOS]-33,30,0,151,0,0,10"};
    b.pyrlo.replies["[RTKMODE]"] = {"[RTKMODE]RTCM3BASE,A,0611,B"};
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.RequestReferenceInfo(), 1);
    ASSERT_TRUE(b.synced(d));
    EXPECT_EQ(b.lines(), (Lines{"[REFSTNPOS]", "[RTKMODE]"}));
    const G2Data data = d.published();
    EXPECT_DOUBLE_EQ(data.m_Correction.m_RefPos.m_Lat, -33.5);
    EXPECT_EQ(data.m_Correction.m_StationId, QStringLiteral("0611"));
}

// Correction packets while the reader thread delivers positions and another
// thread sends commands: every packet arrives whole and every command gets
// its own answer.
TEST(PyrloSession, PacketsAndCommandsShareTheLine)
{
    Bench b(kModelRadio, 2);
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    std::atomic<bool> stop{false};
    std::atomic<int> streamed{0};
    // Until both threads are joined this test uses EXPECT and not ASSERT. An ASSERT returns at
    // once, and destroying a std::thread that was not joined ends the whole process.
    std::thread stream([&] {
        for (int i = 0; i < 300 && !stop; ++i) {
            b.rx.send(message("PVT1B", pvtPayload(Pvt{})) + "\r\n");
            ++streamed;
            std::this_thread::yield();
        }
    });
    // A loaded machine may start the stream only after the commands end:
    // they would then never share the line, and no position would come.
    EXPECT_TRUE(qvtest::WaitUntil([&] { return streamed.load() > 0; }, 10000));
    std::atomic<int> accepted{0};
    // A reset counts when its own acknowledgement came back. A reply lost among the positions, or
    // given to the wrong command, would leave the total below 20.
    std::thread commands([&] {
        for (int i = 0; i < 20; ++i)
            if (d.ResetRtk() == 1)
                ++accepted;
    });
    // 480 bytes go into one packet, so 9600 bytes make 20. The bytes count up modulo 256, and
    // since 480 is no multiple of 256, two neighbouring packets differ and an exchange would be
    // noticed.
    QByteArray data(480 * 20, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i);
    EXPECT_EQ(d.SendCorrectionData(data.constData(), int(data.size())), 1);
    commands.join();
    // Set after the commands have ended, so the stream does not stop early on account of the test
    // while they still run.
    stop = true;
    stream.join();
    EXPECT_EQ(accepted.load(), 20);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return b.pyrlo.packetCount() == 20; }, 10000));
    EXPECT_TRUE(qvtest::WaitUntil([&] { return d.PacketAcknowledgements() == 20; }, 10000));
    const QList<QByteArray> packets = b.pyrlo.receivedPackets();
    // The payload lies between 18 leading and 7 trailing bytes, hence the start at 18 and the
    // length of size - 25. The mask was applied by exclusive or, so applying it once more restores
    // the byte.
    QByteArray joined;
    for (const QByteArray& p : packets)
        for (char c : p.mid(18, p.size() - 25))
            joined += char(static_cast<unsigned char>(c) ^ G2Pyrlo::kPacketMask);
    EXPECT_EQ(joined, data);
    // The position is published by the reader thread, which may still be working through the
    // stream, so its value is waited for.
    EXPECT_TRUE(qvtest::WaitUntil([&] { return d.published().m_Position.m_Geod.m_Lat == 50.0; }, 5000));
}

TEST(PyrloSession, TheFactoryMakesTheDriver)
{
    // Registration comes first, because the factory makes drivers by class name.
    G2RegisterOtherDrivers();
    for (std::uint32_t model : {kModelRadio, kModelSerial}) {
        // The model number gives a class name and the name gives the object. The cast below proves
        // its real type, since the pointer itself only promises a G2Base.
        std::unique_ptr<G2Base> d(G2MakeDriver(G2ChooseDriverClass(model).className));
        ASSERT_TRUE(d) << std::hex << model;
        EXPECT_NE(dynamic_cast<G2Pyrlo*>(d.get()), nullptr);
        d->Shutdown();
    }
    // A neighbouring number that belongs to no model gives an empty class name, not a similar
    // driver.
    EXPECT_TRUE(G2ChooseDriverClass(0x20000004).className.isEmpty());
}
