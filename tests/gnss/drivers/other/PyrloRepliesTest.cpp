// The Pyrlo text replies: the field grammar, which line ends which wait with
// which verdict, and what the replies write into the records.

#include <gtest/gtest.h>

#include "PyrloTestSupport.h"

using namespace pyrlo;

// Field numbers start at 1 and the bracketed header is field 1, so entry i of a row is asked for
// as field i + 1. A row checks the number of fields first and then reads the fields one by one,
// present or not.
TEST(PyrloReplies, FieldGrammar)
{
    const struct
    {
        const char* line;
        // An empty place counts as a field. "[PING]" has two because one is taken to follow the
        // bracket, and "[X],,C" has four: the header, two empty ones and C. Commas, semicolons and
        // stars separate fields but are plain text inside quotes, and a second closing bracket, as
        // in "[A]B]C", is plain text too.
        int count;
        // For nullptr the getter has to return 0. Quotes stay in the text that is returned, while
        // braces are taken off: "{A,B}" comes back as "A,B".
        QList<const char*> fields; // nullptr: missing
    } cases[] = {
        {"[PING]", 2, {"[PING]", nullptr}},
        {"[OK]OUTPUT", 2, {"[OK]", "OUTPUT"}},
        {"[PROFILE]\"A,B[1];*\",X", 3, {"[PROFILE]", "\"A,B[1];*\"", "X"}},
        {"[X]{A,B},C", 3, {"[X]", "A,B", "C"}},
        {"[X]A;B*C", 4, {"[X]", "A", "B", "C"}},
        {"[X],,C", 4, {"[X]", nullptr, nullptr, "C"}},
        {"[A]B]C", 2, {"[A]", "B]C"}},
        {"NOHEADER,A", 2, {"NOHEADER", "A"}},
        {"", 1, {nullptr}},
    };
    for (const auto& c : cases) {
        const QString line = QString::fromLatin1(c.line);
        EXPECT_EQ(G2Pyrlo::CountReplyFields(line), c.count) << c.line;
        for (int i = 0; i < c.fields.size(); ++i) {
            // The marker text shows whether GetReplyField wrote anything. A missing field has to
            // leave the caller's string as it was, so a caller can put a default there before the
            // call.
            QString f = QStringLiteral("unchanged");
            const int present = G2Pyrlo::GetReplyField(line, i + 1, f);
            if (c.fields[i]) {
                EXPECT_EQ(present, 1) << c.line << " " << i + 1;
                EXPECT_EQ(f, QLatin1String(c.fields[i])) << c.line << " " << i + 1;
            } else {
                EXPECT_EQ(present, 0) << c.line << " " << i + 1;
                EXPECT_EQ(f, QStringLiteral("unchanged"));
            }
        }
    }
    double d = -1;
    int n = -1;
    // A number is read up to the first character that does not belong to it, so "12.5V" gives 12.5
    // and "-7x" gives -7. A field that begins with no number, such as "abc", returns 0, and so
    // does a field that is not there.
    EXPECT_EQ(G2Pyrlo::GetReplyFieldDouble(QStringLiteral("[X]12.5V,abc"), 2, &d), 1);
    EXPECT_DOUBLE_EQ(d, 12.5);
    EXPECT_EQ(G2Pyrlo::GetReplyFieldDouble(QStringLiteral("[X]12.5V,abc"), 3, &d), 0);
    EXPECT_EQ(G2Pyrlo::GetReplyFieldInt(QStringLiteral("[X]-7x"), 2, &n), 1);
    EXPECT_EQ(n, -7);
    EXPECT_EQ(G2Pyrlo::GetReplyFieldInt(QStringLiteral("[X]"), 2, &n), 0);
}

// (pending command, received line) -> the verdict that ends the wait, or -1
// when the line lets it go on.
TEST(PyrloReplies, VerdictRules)
{
    // Verdict 0 means the command succeeded and 1 that it was refused. The rows are independent of
    // one another, so a new rule can be added at any place in the table.
    const struct
    {
        // The parameters of the pending command count as well as its header. "[OK]OUTPUT" ends the
        // wait of "PVT1B,ONTIME,1.00,FH1", but "PVT1B,ONCE" without a port waits on, because the
        // requested message is the real answer. In the same way the acknowledgement of FSFORMAT or
        // LOGFILE ends the wait for some drives and not for others.
        const char* pending;
        // What a short line does depends on the command. REFSTNPOS with six values instead of
        // seven returns -1 and the wait goes on, while RADIOSTAT with eight values instead of nine
        // returns 1 and ends it. A change to one parser should therefore not be carried over to
        // the others without looking at their rows.
        const char* line;
        int verdict;
    } cases[] = {
        {"[PING]", "[PING]", 0},
        {"[COLDSTART]", "[PING]", -1},
        {"[OUTPUT]PVT1B,ONCE", "[OK]OUTPUT", -1},
        {"[OUTPUT]PVT1B,ONTIME,1.00,FH1", "[OK]OUTPUT", 0},
        {"[OUTPUT]PVT1B,ONCE,,FH1", "[OK]OUTPUT", 0},
        {"[OUTPUT]PVT1B,ONCE,,XH1", "[OK]OUTPUT", -1},
        {"[OUTPUT]NONE", "[OK]OUTPUT", 0},
        {"[LOGFILE]A:,START", "[OK]LOGFILE", -1},
        {"[LOGFILE]B:,STOP", "[OK]LOGFILE", 0},
        {"[FSFORMAT]B:", "[OK]FSFORMAT", -1},
        {"[FSFORMAT]C:", "[OK]FSFORMAT", 0},
        {"[DATUM]WGS84", "[OK]", 0},
        {"[DATUM]WGS84", "[OK] DATUM ", 0},
        {"[COLDSTART]", "[??]", 1},
        {"[OUTPUT]MSGPRODUCTINFO,ONCE", "[MSGPRODUCTINFO]A,B", 0},
        {"[COLDSTART]", "[MSGPRODUCTINFO]A,B", -1},
        {"[OUTPUT]BATSTAT,ONCE,,", "[BATSTAT]BAT1,A,8.4,7.9,35,A,8.1,36", -1},
        {"[OUTPUT]BATSTAT,ONCE,,", "[BATSTAT]BAT1,A,8.4,7.9,35,A,8.1,36,B", 0},
        {"[PRODUCTINFO]", "[RTKMODE]ROVER,A,0611,B,C,D,X_ON", -1},
        {"[RTKMODE]", "[RTKMODE]ROVER,A,0611,B,C,D,X_ON", 0},
        {"[RTKMODE]", "[RTKMODE]ROVER,A", -1},
        {"[3RDPARTYVANTIX]", "[3RDPARTYVANTIX]ON", 0},
        {"[3RDPARTYVANTIX]", "[3RDPARTYVANTIX]OFF", 0},
        {"[3RDPARTYVANTIX]", "[3RDPARTYVANTIX]MAYBE", 1},
        {"[3RDPARTYVANTIX]", "[3RDPARTYVANTIX]", -1},
        {"[RAPIDRECOVERY]", "[RAPIDRECOVERY]ENABLE,5", 0},
        {"[RAPIDRECOVERY]", "[RAPIDRECOVERY]ENABLE", 1},
        {"[RAPIDRECOVERY]", "[RAPIDRECOVERY]DISABLE", 0},
        {"[RAPIDRECOVERY]", "[RAPIDRECOVERY]", 1},
        {"[3RDPARTYRTKGLONASS]", "[3RDPARTYRTKGLONASS]AUTO,TVQ", 0},
        {"[3RDPARTYRTKGLONASS]", "[3RDPARTYRTKGLONASS]ON,MANUAL", 1},
        {"[3RDPARTYRTKGLONASS]", "[3RDPARTYRTKGLONASS]ON,MANUAL,0.25", 0},
        {"[3RDPARTYRTKGLONASS]", "[3RDPARTYRTKGLONASS]SOMETIMES,PYR", 1},
        {"[3RDPARTYRTKGLONASS]", "[3RDPARTYRTKGLONASS]", 1},
        {"[COLDSTART]", "[3RDPARTYRTKGLONASS]AUTO,TVQ", -1},
        {"[REFSTNPOS]", "[REFSTNPOS]-33,30,0,151,0,0,10", 0},
        {"[REFSTNPOS]", "[REFSTNPOS]-33,30,0,151,0,0", -1},
        {"[NAVMEASUSE]", "[NAVMEASUSE]L1,ON,GLONASS,ON", 0},
        {"[PRDGPSMODE]", "[PRDGPSMODE]WAASEGNOS,ON", -1},
        {"[PRDGPSMODE]", "[PRDGPSMODE]ZRMXD,ON,INTERNAL", 0},
        {"[PRDGPSMODE]", "[PRDGPSMODE]RTCM1,OFF", -1},
        {"[PRDGPSMODE]", "[PRDGPSMODE]ZRMXD", -1},
        {"[OUTPUT]BASEINFOA,ONCE", "[BASEINFOA]33.5,S,151.25,E,12.5", 0},
        {"[OUTPUT]BASEINFOA,ONCE", "[BASEINFOA]33.5,S,151.25,E", -1},
        {"[OUTPUT]RADIOSTAT,ONCE", "[RADIOSTAT]1,445.5,3,4,5,V1,SN,9,2", 0},
        {"[OUTPUT]RADIOSTAT,ONCE", "[RADIOSTAT]1,445.5,3,4,5,V1,SN,9", 1},
        {"[COLDSTART]", "[RADIOSTAT]1,445.5,3,4,5,V1,SN,9", -1},
        {"[FSDIR]", "[FSDIR]A:,FILE.PYR", -1},
        {"[VERSION]NAV", "[PRODUCTINFO]X,Y", -1},
        {"[PRODUCTINFO]", "[PRODUCTINFO]X,Y", 0},
        {"[VERSION]NAV", "[VERSION]NAV", 0},
        {"[RADIO]", "[RADIO]ON,445.5,500,1,12", 0},
        {"[RADIO]", "[RADIO]ON,445.5,500,1", -1},
        {"[RADIO]", "[RADIO]ON,abc,500,1,12", -1},
        {"[INPUTSWOPTION]", "[INPUTSWOPTION]OPTION_L2: 1", 0},
        {"[LOGFILE]", "[LOGFILE]A:,FILE", -1},
        {"[FSDELETE]A:,F", "[FSDELETE]UNKNOWN FILE", 1},
        {"[FSDELETE]A:,F", "[FSDELETE]A:,F", 0},
        {"[MXDQUICKSTART]", "[MXDQUICKSTART]2,1.5,2.5,3,4,5", 0},
        {"[MXDQUICKSTART]", "[MXDQUICKSTART]2,1.5,2.5,3,4", -1},
        {"[MXDQUICKSTART]", "[MXDQUICKSTART]X,1.5,2.5,3,4,5", -1},
        {"[USEPROFILE]", "[USEPROFILE]\"P1\"", 0},
        {"[USEPROFILE]", "[USEPROFILE]", -1},
        {"[PROFILE]", "[PROFILE]\"P1\"", 0},
        {"[DEFINEZRSAT]", "[DEFINEZRSAT]DEFINE,108,1545000", 0},
        {"[DEFINEZRSAT]", "[DEFINEZRSAT]NONE", 0},
        {"[DEFINEZRSAT]", "[DEFINEZRSAT]MAYBE", -1},
        {"[LOGFILEAUTOSTART]", "[LOGFILEAUTOSTART]ON", 0},
        {"[LOGFILEAUTOSTART]", "[LOGFILEAUTOSTART]", 1},
        {"[WHATEVER]", "[WHATEVER]X", -1},
        {"[PING]", "PING", -1},
        {"[PING]", "free text, [PING]", -1},
        {"", "[OK]PING", 0},
    };
    for (const auto& c : cases) {
        // Some replies write into the working profile, DEFINEZRSAT for one, so the driver gets a
        // configuration here. Building both anew for a row keeps the records of one reply from
        // deciding the verdict of the next.
        CGPSConfig config;
        Driver d(&config);
        // The table holds the bare command, and the line end is added here to give pend() the
        // command as a terminated line.
        d.pend(QByteArray(c.pending) + "\r\n");
        EXPECT_EQ(d.feed(c.line), c.verdict) << c.pending << " <- " << c.line;
    }
}

// The pending command is compared in upper case, whatever case it was sent in.
TEST(PyrloReplies, PendingCommandsAreReadInUpperCase)
{
    Driver d;
    // A single output without a port is answered by its message. The acknowledgement therefore
    // returns -1 first, and the PVT1B message that follows returns 0, although command and
    // acknowledgement are both in lower case.
    d.pend("[output]pvt1b,once\r\n");
    EXPECT_EQ(d.feed("[ok]output"), -1);
    EXPECT_EQ(d.feed(message("PVT1B", pvtPayload(Pvt{}))), 0);
}

// An unsolicited reply updates its records but leaves the command that
// waits to its own answer: the product information is still to come.
TEST(PyrloReplies, AnUnsolicitedRtkModeDoesNotAnswerTheProductInformation)
{
    Driver d;
    d.pend("[PRODUCTINFO]\r\n");
    EXPECT_EQ(d.feed("[RTKMODE]rtcm3base,A,0611,B,C,D,X_ON"), -1);
    // The whole line is kept, in upper case, because writing the service settings later sends it
    // back to the receiver with X_ON or X_OFF exchanged.
    EXPECT_EQ(d.LastRtkModeReply(), QStringLiteral("[RTKMODE]RTCM3BASE,A,0611,B,C,D,X_ON"));
    const G2Data data = d.published();
    // The format is the mode name without its BASE ending: RTCM3BASE becomes RTCM3.
    EXPECT_EQ(data.m_Correction.m_Format, QStringLiteral("RTCM3"));
    // The station is kept as text, so the leading zero of 0611 survives.
    EXPECT_EQ(data.m_Correction.m_StationId, QStringLiteral("0611"));
    EXPECT_EQ(d.m_LBandConfig.m_Modes[2], 1);
    EXPECT_EQ(d.feed("[PRODUCTINFO]SN123,PART9,EXTRA"), 0);
    // The first two values become the credentials that the over-IP login is built from. The third
    // goes into the joined information text alone.
    EXPECT_EQ(d.Credential(1), "SN123");
    EXPECT_EQ(d.Credential(2), "PART9");
    EXPECT_EQ(d.m_Hardware.m_Info[0], QStringLiteral("SN123/PART9/EXTRA"));
}

TEST(PyrloReplies, BatteriesAndProductMessage)
{
    Driver d;
    d.pend("[OUTPUT]BATSTAT,ONCE,,\r\n");
    // Field 2 gives the power state, 2 for BAT2, and field 4 the text in slot 2, with 8.44 rounded
    // to 8.4V. Fields 5 to 7 and 8 to 10 describe one battery each as voltage, temperature and
    // letter. The text puts the letter in the middle and in upper case, so 7.91, 35.52 and a
    // become 7.9V A 35.5 degrees.
    EXPECT_EQ(d.feed("[BATSTAT]BAT2,X,8.44,7.91,35.52,a,8.1,36.04,b"), 0);
    EXPECT_EQ(d.m_Hardware.m_PowerState, 2);
    EXPECT_EQ(d.m_Hardware.m_Battery[2], QStringLiteral("8.4V"));
    EXPECT_EQ(d.m_Hardware.m_Battery[0], QString::fromUtf8("7.9V A 35.5\u00b0C"));
    EXPECT_EQ(d.m_Hardware.m_Battery[1], QString::fromUtf8("8.1V B 36.0\u00b0C"));
    // Nine fields are not read at all.
    Driver e;
    // The header and eight values make nine fields, one short of the ten that are needed. Even the
    // power state stays 0, although BAT1 could be read.
    e.feed("[BATSTAT]BAT1,X,8.4,7.9,35.5,A,8.1,36.0");
    EXPECT_EQ(e.m_Hardware.m_PowerState, 0);
    EXPECT_TRUE(e.m_Hardware.m_Battery[2].isEmpty());
    // A field 4 that is no number leaves the battery texts alone.
    Driver f;
    // Here the ten fields are present, so BAT1 still sets the power state to 1. Slot 0 stays empty
    // even though its own voltage, 7.9, is readable: field 4 decides for the texts together.
    f.feed("[BATSTAT]BAT1,X,N/A,7.9,35.5,A,X,Y,Z");
    EXPECT_EQ(f.m_Hardware.m_PowerState, 1);
    EXPECT_TRUE(f.m_Hardware.m_Battery[2].isEmpty());
    EXPECT_TRUE(f.m_Hardware.m_Battery[0].isEmpty());
}

TEST(PyrloReplies, BasePositions)
{
    // REFSTNPOS gives degrees, minutes and seconds: 47,15,36 is 47 + 15/60 + 36/3600 = 47.26. The
    // sign of the degrees covers the minutes too, so -33,30,0 is -33.5. For "-0,30,0" the minus
    // must be taken from the text, since a zero compares equal with either sign. BASEINFOA has
    // decimal degrees, and S and W make them negative.
    const struct
    {
        const char* pending;
        const char* line;
        double lat, lon, height;
    } cases[] = {
        {"[REFSTNPOS]", "[REFSTNPOS]-33,30,0,151,0,0,10", -33.5, 151.0, 10.0},
        {"[REFSTNPOS]", "[REFSTNPOS]47,15,36,-8,30,0,512.25", 47.26, -8.5, 512.25},
        {"[REFSTNPOS]", "[REFSTNPOS]-0,30,0,0,0,0,1", -0.5, 0.0, 1.0},
        {"[OUTPUT]BASEINFOA,ONCE", "[BASEINFOA]33.5,S,151.25,E,12.5", -33.5, 151.25, 12.5},
        {"[OUTPUT]BASEINFOA,ONCE", "[BASEINFOA]47.1,N,8.2,W,400", 47.1, -8.2, 400.0},
    };
    for (const auto& c : cases) {
        Driver d;
        d.pend(QByteArray(c.pending) + "\r\n");
        EXPECT_EQ(d.feed(c.line), 0) << c.line;
        const G2DataPosGeod ref = d.published().m_Correction.m_RefPos;
        // Adding up minutes and seconds can leave a rounding error in the last bits, hence a
        // tolerance for the angles. The height is taken as read and is compared as such.
        EXPECT_NEAR(ref.m_Lat, c.lat, 1e-12) << c.line;
        EXPECT_NEAR(ref.m_Lon, c.lon, 1e-12) << c.line;
        EXPECT_DOUBLE_EQ(ref.m_Height, c.height) << c.line;
    }
}

TEST(PyrloReplies, SystemsAndServiceSettings)
{
    Driver d;
    // Both bits are set to begin with, so that switching GLONASS off shows that the SBAS bit is
    // left alone. NAVMEASUSE governs the one and PRDGPSMODE the other, and neither reply may
    // overwrite the whole value.
    d.m_Constellations = G2SysGlonass | G2SysSbas;
    d.feed("[NAVMEASUSE]L1,ON,GLONASS,OFF");
    EXPECT_EQ(d.m_Constellations, G2SysSbas);
    EXPECT_EQ(d.m_Working.m_Satellites.m_SignalMask, 15u);
    d.feed("[NAVMEASUSE]L1,ON,L2,ON,GLONASS,ON");
    EXPECT_EQ(d.m_Constellations, G2SysSbas | G2SysGlonass);
    EXPECT_EQ(d.m_Working.m_Satellites.m_SignalMask, 55u);
    d.feed("[PRDGPSMODE]WAASEGNOS,off");
    EXPECT_EQ(d.m_Constellations, G2SysGlonass);
    // The state goes to m_Modes[0] and the source to m_Modes[1], where INTERNAL is 0 and IP is 1.
    // The source is stored even when the service is OFF, as the next reply shows.
    d.feed("[PRDGPSMODE]ZRMXD,ON,INTERNAL");
    EXPECT_EQ(d.m_LBandConfig.m_Modes[0], 1);
    EXPECT_EQ(d.m_LBandConfig.m_Modes[1], 0);
    d.feed("[PRDGPSMODE]ZRMXD,OFF,IP");
    EXPECT_EQ(d.m_LBandConfig.m_Modes[0], 0);
    EXPECT_EQ(d.m_LBandConfig.m_Modes[1], 1);
    d.feed("[3RDPARTYVANTIX]ON");
    EXPECT_EQ(d.m_LBandConfig.m_Modes[3], 1);
    d.feed("[RAPIDRECOVERY]ENABLE,12");
    EXPECT_EQ(d.m_LBandConfig.m_Ints5[0], 1);
    EXPECT_EQ(d.m_LBandConfig.m_Recovery, 12);
    d.feed("[LOGFILEAUTOSTART]ON");
    EXPECT_EQ(d.LoggingAutoStart(), 0); // not pending: not its reply
    // The lines above were taken without a pending command. The autostart reply is different: it
    // is stored only while its own question waits, so the same line is fed again after pend().
    d.pend("[LOGFILEAUTOSTART]\r\n");
    d.feed("[LOGFILEAUTOSTART]ON");
    EXPECT_EQ(d.LoggingAutoStart(), 1);
}

TEST(PyrloReplies, RadioStatusAndConfiguration)
{
    Driver d;
    d.pend("[OUTPUT]RADIOSTAT,ONCE\r\n");
    // The frequency arrives in MHz and is stored in Hz, 445.5 becoming 445500000, and the 9 is
    // stored as 9000. Blanks are removed from the version and the serial number, so "V 1.2" reads
    // "V1.2".
    ASSERT_EQ(d.feed("[RADIOSTAT]1,445.5,3,4,5,V 1.2,SN 77,9,2"), 0);
    const G2DataRadioInfo r = d.published().m_Radio;
    EXPECT_EQ(r.m_Texts[0], QStringLiteral("Software Version"));
    EXPECT_EQ(r.m_Texts[1], QStringLiteral("V1.2"));
    EXPECT_EQ(r.m_Texts[2], QStringLiteral("Serial Number"));
    EXPECT_EQ(r.m_Texts[3], QStringLiteral("SN77"));
    EXPECT_DOUBLE_EQ(r.m_Values[0], 445500000.0);
    EXPECT_DOUBLE_EQ(r.m_Values[4], 9000.0);
    EXPECT_EQ(r.m_Int, 5);
    EXPECT_EQ(r.m_Text5, QStringLiteral("PacificCrestGMSK"));

    d.pend("[RADIO]\r\n");
    // Frequency, power, network number, bandwidth and protocol are taken from one line. The
    // bandwidth is kept in tenths, 12.5 becoming 125, which lets a whole number hold it.
    ASSERT_EQ(d.feed("[RADIO]ON,445.5,500,1,12,12.5,2,ON"), 0);
    const G2DataRadioConfig& c = d.m_RadioConfig;
    EXPECT_DOUBLE_EQ(c.m_CurrentFrequency, 445500000.0);
    EXPECT_EQ(c.m_CurrentFrequencyPresent, 1);
    // Neither of these two frequencies is in the reply, nor are the counts of four powers and 4092
    // network numbers below. The driver supplies them when it accepts the line.
    EXPECT_DOUBLE_EQ(c.m_Doubles8[0], 403000000.0);
    EXPECT_DOUBLE_EQ(c.m_Doubles8[1], 473000000.0);
    EXPECT_EQ(c.GetPowerCount(), 4);
    EXPECT_EQ(c.GetSelectedPower(), 500);
    EXPECT_EQ(c.GetNetworkIdCount(), 4092);
    EXPECT_EQ(c.GetSelectedNetworkId(), 12);
    EXPECT_EQ(c.GetSelectedBandwidth(), 125);
    EXPECT_EQ(c.GetSelectedProtocol(), 2);
    EXPECT_EQ(c.m_Ints2[0], 1);
    EXPECT_EQ(c.m_Ints2[1], 1);
    // Unreadable fields: nothing of the reply is taken.
    Driver e;
    e.pend("[RADIO]\r\n");
    // The frequency in front of the unreadable power is a good number, and still it is not stored.
    // The fields are checked before the first one is written, so a bad line cannot leave a
    // half-filled record.
    EXPECT_EQ(e.feed("[RADIO]ON,445.5,lots,1,12"), -1);
    EXPECT_EQ(e.m_RadioConfig.GetPowerCount(), 0);
    EXPECT_EQ(e.m_RadioConfig.m_CurrentFrequencyPresent, 0);
}

TEST(PyrloReplies, ReceiverInformation)
{
    Driver d;
    const struct
    {
        const char* line;
        // Index into m_Hardware.m_Info. Slot 0 belongs to the product information, and slot 1 is
        // filled together with slot 2 by the NAV line.
        int slot;
        const char* text;
    } versions[] = {
        {"[VERSION]NAV,\"V1.20--CORE 12 5.06\"", 2, "5.06"},
        {"[VERSION]BOOT1,\"B1\"", 3, "B1"},
        {"[VERSION]BOOT2,\"B2\"", 4, "B2"},
        {"[VERSION]PIOBOOT,\"PB\"", 5, "PB"},
        {"[VERSION]PIOAPP,\"PA\"", 6, "PA"},
        {"[VERSION]BLUETOOTH,\"BT,2\"", 7, "BT,2"},
    };
    for (const auto& v : versions) {
        // Verdict 0 ended the wait of the round before, so the command has to be made pending
        // again.
        d.pend("[VERSION]\r\n");
        EXPECT_EQ(d.feed(v.line), 0) << v.line;
        EXPECT_EQ(d.m_Hardware.m_Info[v.slot], QLatin1String(v.text)) << v.line;
    }
    // The NAV text "V1.20--CORE 12 5.06" is split in two: the part before the dashes goes here and
    // the last word, 5.06, to slot 2. Reading it after the loop also shows that the other version
    // lines left it alone.
    EXPECT_EQ(d.m_Hardware.m_Info[1], QStringLiteral("V1.20"));

    d.pend("[INPUTSWOPTION]\r\n");
    // L1 has no option in this reply and is still listed in front of L2 and L5. The two rates
    // share one text, and an option of 0, like ZR, reads as Disabled.
    EXPECT_EQ(d.feed("[INPUTSWOPTION]OPTION_L2: 1,OPTION_L5: 1,OPTION_G1: 1,OPTION_G2: 1,OPTION_ZR: 0,"
                     "OPTION_DATARATE: 20,OPTION_NAVRATE: 10,OPTION_SBAS: 1,OPTION_RTK_ROVER: 1"),
              0);
    const QString* o = d.m_Hardware.m_Options;
    EXPECT_EQ(o[0], QStringLiteral("L1 L2 L5"));
    EXPECT_EQ(o[1], QStringLiteral("G1 G2"));
    EXPECT_EQ(o[2], QStringLiteral("n/a"));
    EXPECT_EQ(o[3], QStringLiteral("Disabled"));
    EXPECT_EQ(o[5], QStringLiteral("20Hz / 10Hz"));
    EXPECT_EQ(o[7], QStringLiteral("Enabled"));
    EXPECT_EQ(o[9], QStringLiteral("Enabled / Disabled"));
    // G1 and G2 add GLONASS and the SBAS option adds SBAS. This member holds what the options
    // permit, apart from m_Constellations, which holds what is in use.
    EXPECT_EQ(d.m_AdditionalSystems, G2SysGlonass | G2SysSbas);

    d.pend("[MXDQUICKSTART]\r\n");
    // The code 2 is kept as text and also turned into words. The next two values are stored in
    // exchanged order: 1.5, the first in the line, ends up at index 1.
    EXPECT_EQ(d.feed("[MXDQUICKSTART]2,1.5,2.5,3,4,5"), 0);
    const G2DataLBandInfo l = d.published().m_LBand;
    EXPECT_EQ(l.m_ServiceState, QStringLiteral("2"));
    EXPECT_EQ(l.m_ServiceStatus2, QStringLiteral("In Progress"));
    EXPECT_DOUBLE_EQ(l.m_ValuePair[0], 2.5);
    EXPECT_DOUBLE_EQ(l.m_ValuePair[1], 1.5);
}

TEST(PyrloReplies, ProfilesAndTheUserSatellite)
{
    Driver d;
    d.pend("[PROFILE]\r\n");
    // The name holds a comma and brackets, which the quotes protect. They are removed before the
    // name is stored.
    EXPECT_EQ(d.feed("[PROFILE]\"FIELD,[1]\""), 0);
    // The first listed name ended the wait. A second one finds nothing pending, returns -1 and
    // must not replace the name.
    EXPECT_EQ(d.feed("[PROFILE]\"OFFICE\""), -1);
    EXPECT_EQ(d.ProfileName(), "FIELD,[1]");
    d.pend("[USEPROFILE]\r\n");
    EXPECT_EQ(d.feed("[USEPROFILE]\"OFFICE\""), 0);
    EXPECT_EQ(d.ProfileName(), "OFFICE");

    CGPSConfig config;
    Driver e(&config);
    e.pend("[DEFINEZRSAT]\r\n");
    // The satellite goes through the driver's pointer into the caller's profile. The receiver
    // counts in kHz and the profile in MHz, so 1545000 is stored as 1545.0.
    EXPECT_EQ(e.feed("[DEFINEZRSAT]DEFINE,108,1545000"), 0);
    EXPECT_EQ(config.WorkingProfile.LBand.UserDefSatID, 108);
    EXPECT_DOUBLE_EQ(config.WorkingProfile.LBand.UserDefSatFreq, 1545.0);
}
