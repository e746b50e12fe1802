// The GNSS profile record: defaults, the store's reset, complete and
// independent copies, cut texts and traces without secrets.
#include <QDebug>
#include <QStringList>
#include <cstring>
#include <memory>
#include <functional>
#include <gtest/gtest.h>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/CharText.h"
#include "gnss/config/GnssConfigText.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/config/structToleranceG2.h"
#include "platform/resources/ResourceModule.h"
#include "tools/base/QVBaseApp.h"

namespace {

using Check = std::function<void(const structProfileG2&)>;

// One block of the record with its values in two states. The two differ for some blocks, above all
// the tolerances.
struct DefaultCase
{
    const char* field;
    Check constructed; // value after the constructor
    // Null where the block has no expectation for the reset. An empty std::function throws when
    // called, so the loop tests it first.
    Check reset;       // value after the store's reset
};

// No reset is called here: a new store already has a reset working profile. A bare record and a
// store's profile are not interchangeable, since the constructor gives all three tolerances
// solution 2 and no text, while the store gives them 8, 2048 and 0x8000 with descriptions.
TEST(ProfileRecord, ConstructorAndResetValues)
{
    const DefaultCase cases[] = {
        {"Model", [](auto& p) { EXPECT_EQ(p.Model, 0x400001u); }, [](auto& p) { EXPECT_EQ(p.Model, 0x400001u); }},
        {"Mode", [](auto& p) { EXPECT_EQ(p.Mode, 1); }, [](auto& p) { EXPECT_EQ(p.Mode, 1); }},
        {"Correction", [](auto& p) { EXPECT_EQ(p.Correction.Mode, 1); EXPECT_EQ(p.Correction.Message, 4); EXPECT_EQ(p.Correction.MsgRTCM, 1); },
         [](auto& p) { EXPECT_EQ(p.Correction.Mode, 1); EXPECT_EQ(p.Correction.Message, 4); EXPECT_EQ(p.Correction.MsgRTCM, 1); }},
        {"Radio", [](auto& p) { EXPECT_EQ(p.Radio.Model, 1); }, [](auto& p) { EXPECT_EQ(p.Radio.Model, 1); }},
        {"Internet", [](auto& p) { EXPECT_EQ(p.Internet.Mode, 8); }, [](auto& p) { EXPECT_EQ(p.Internet.Mode, 8); }},
        {"RawLogging", [](auto& p) { EXPECT_EQ(p.RawLogging.Rate, 16); EXPECT_EQ(p.RawLogging.Active, 0); },
         [](auto& p) { EXPECT_EQ(p.RawLogging.Rate, 16); }},
        {"AutoRecord", [](auto& p) { EXPECT_EQ(p.AutoRecord.Mode, 1); EXPECT_EQ(p.AutoRecord.Distance, 5.0); EXPECT_EQ(p.AutoRecord.Time, 5); },
         [](auto& p) { EXPECT_EQ(p.AutoRecord.Mode, 1); EXPECT_EQ(p.AutoRecord.Distance, 5.0); EXPECT_EQ(p.AutoRecord.Time, 5); }},
        {"Mobile", [](auto& p) { EXPECT_EQ(p.Mobile.Model, 1); EXPECT_EQ(p.Mobile.Mode, 1); EXPECT_EQ(p.Mobile.DialDelay, 1); EXPECT_EQ(p.Mobile.DialRetry, 3); EXPECT_EQ(p.Mobile.GSM.UMTS, 1); },
         [](auto& p) { EXPECT_EQ(p.Mobile.Model, 1); EXPECT_EQ(p.Mobile.Mode, 1); EXPECT_EQ(p.Mobile.DialRetry, 3); }},
        {"Reference", [](auto& p) { EXPECT_EQ(p.Reference.ID, -1); }, [](auto& p) { EXPECT_EQ(p.Reference.ID, -1); }},
        {"DynamicDNS", [](auto& p) { EXPECT_EQ(p.DynamicDNS.Provider, 1); EXPECT_EQ(p.DynamicDNS.ConnectionsMax, 5); }, nullptr},
        {"L-Band", [](auto& p) { EXPECT_EQ(p.LBand.DatumRefYear, 2000); }, [](auto& p) { EXPECT_EQ(p.LBand.DatumRefYear, 2000); }},
        {"OmniSTAR", [](auto& p) { EXPECT_EQ(p.OmniSTAR.Mode, 1); }, [](auto& p) { EXPECT_EQ(p.OmniSTAR.Mode, 1); }},
        {"ElectronicBubble", [](auto& p) { EXPECT_EQ(p.ElectronicBubble.Enable, 1); EXPECT_EQ(p.ElectronicBubble.TiltRejectValue, 0.5); }, nullptr},
        {"RTCMTransformation", [](auto& p) { EXPECT_EQ(p.RTCMTransformation.Enable, 0); EXPECT_EQ(p.RTCMTransformation.UseGeoid, 1); }, nullptr},
        {"Port", [](auto&) {},
         [](auto& p) { EXPECT_EQ(p.Port.Port, 1); EXPECT_EQ(p.Port.Baud, 38400); EXPECT_EQ(p.Port.DataBits, 8); EXPECT_EQ(p.Port.Flow, 0); }},
        {"Tolerance solutions",
         [](auto& p) { for (const auto& t : p.Tolerance) { EXPECT_EQ(t.Solution, 2); EXPECT_EQ(t.StdDevHorz, 5.0); EXPECT_TRUE(t.Description.isEmpty()); } },
         [](auto& p) {
             // The three entries differ by position, and their limits tighten with it: 5.0 for the
             // first, 0.1 for the second and 0.03 for the third. Code that picks a tolerance by
             // index relies on this order.
             EXPECT_EQ(p.Tolerance[0].Solution, 8);
             EXPECT_EQ(p.Tolerance[1].Solution, 2048);
             EXPECT_EQ(p.Tolerance[2].Solution, 0x8000);
             EXPECT_EQ(p.Tolerance[0].StdDevHorz, 5.0);
             EXPECT_EQ(p.Tolerance[1].StdDevVert, 0.1);
             EXPECT_EQ(p.Tolerance[2].StdDevHorz, 0.03);
             for (const auto& t : p.Tolerance) {
                 // The check asks for some text and not for a certain one, so the wording may
                 // change.
                 EXPECT_FALSE(t.Description.isEmpty());
                 EXPECT_EQ(t.Observations, 5);
                 EXPECT_EQ(t.PPTime4SV, 30);
                 EXPECT_EQ(t.PPTime8SV, 10);
             }
         }},
    };
    // Built without a store, so its values come from the constructor alone.
    const structProfileG2 constructed;
    CGPSConfig config;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        c.constructed(constructed);
        if (c.reset)
            c.reset(config.WorkingProfile);
    }
}

// Fields the reset keeps, and fields beside them that it clears.
TEST(ProfileRecord, ResetKeepsTheUsersMeasurementsAndLinkChoices)
{
    CGPSConfig config;
    // A reference to the store's own record, so the checks after the reset read the new state
    // without fetching it again.
    structProfileG2& p = config.WorkingProfile;
    p.Antenna.Height = 1.8;
    p.Antenna.User0OffsetDesc = QStringLiteral("Hook");
    p.Antenna.Model = 100;
    CharText::Set(p.NTRIP.Description, QStringLiteral("Caster A"));
    CharText::Set(p.NTRIP.IPAddress, QStringLiteral("10.0.0.1"));
    // The constructor gives 1 here, so a 3 after the reset proves that the value was kept and not
    // set anew.
    p.DynamicDNS.Provider = 3;
    CharText::Set(p.DynamicDNS.Password, QStringLiteral("ddns"));
    p.SerialRTK.Port = 7;
    p.Mobile.GSM.UMTS = 0;
    CharText::Set(p.Mobile.GSM.PIN, QStringLiteral("1234"));
    p.LBand.SourceMP = 2;
    p.LBand.BeamFrequency = 1.5;
    p.NMEA.GGA = 4;
    p.ElectronicBubble.TiltReject = 0;
    p.RTCMTransformation.Enable = 1;
    // The arguments are user name, device name, address, PIN and parameter. All five are texts, so
    // a swapped pair would compile.
    p.Port.SetBluetooth("u", "n", "a", "p", "x");
    p.Tolerance[1].PDOP = 9.0;

    // The reset goes field by field. Assigning a fresh record instead would be shorter but would
    // lose the antenna height, the dynamic DNS login and the other values that the checks below
    // expect to find again.
    config.ResetWorkingProfile();

    EXPECT_EQ(p.Antenna.Height, 1.8);
    EXPECT_EQ(p.Antenna.User0OffsetDesc, QStringLiteral("Hook"));
    // Within one block some fields stay and others go: the height and the hook text survive while
    // the model returns to 0.
    EXPECT_EQ(p.Antenna.Model, 0);
    EXPECT_EQ(CharText::Get(p.NTRIP.Description), QStringLiteral("Caster A"));
    // The description stays but the address under it is emptied, so the entry must be looked up or
    // typed again before use.
    EXPECT_EQ(CharText::Get(p.NTRIP.IPAddress), QString());
    EXPECT_EQ(p.DynamicDNS.Provider, 3);
    EXPECT_EQ(CharText::Get(p.DynamicDNS.Password), QStringLiteral("ddns"));
    EXPECT_EQ(p.SerialRTK.Port, 7);
    EXPECT_EQ(p.Mobile.GSM.UMTS, 0);
    // The PIN goes although the UMTS choice beside it stays.
    EXPECT_EQ(CharText::Get(p.Mobile.GSM.PIN), QString());
    EXPECT_EQ(p.LBand.SourceMP, 2);
    EXPECT_EQ(p.LBand.BeamFrequency, 0.0);
    EXPECT_EQ(p.NMEA.GGA, 4);
    EXPECT_EQ(p.ElectronicBubble.TiltReject, 0);
    EXPECT_EQ(p.RTCMTransformation.Enable, 1);
    EXPECT_TRUE(p.Port.GetBluetoothName().isEmpty());
    // Tolerances are set anew as a whole, so the edited 9.0 gives way to the reset value.
    EXPECT_EQ(p.Tolerance[1].PDOP, 4.0);
}

// A record with a value other than the default in every block.
structProfileG2 Filled()
{
    // A field added to the record should get a value here too. Left at its default, it would
    // compare equal even if CopyFrom forgot it.
    structProfileG2 p;
    p.Description = QStringLiteral("Rover Ä");
    p.Model = 0x80080001;
    p.Mode = 4;
    p.PortID = 2;
    p.Port.Port = -1;
    p.Port.SetBluetooth("user", "name", "0x1234", "0000", "param");
    // Filled by position: a new member in the middle of the record would shift the values after
    // it.
    p.Antenna = {101, 1, 1.75, 0.05, QStringLiteral("Hook"), 0.1, 0.2};
    p.Reference = {QStringLiteral("Base"), 7, 47.1, 8.5, 430.0};
    p.Correction.Mode = 8;
    p.Correction.Port.Baud = 115200;
    p.Correction.Message = 2;
    p.Correction.MsgRTCM = 4;
    p.Correction.Network = 3;
    p.SerialRTK.Port = 6;
    p.Radio = {0x800, 3, 450.125, 2, 1, 1};
    p.Mobile.ModelSubType = 2;
    CharText::Set(p.Mobile.ATHangup, QStringLiteral("ATH"));
    CharText::Set(p.Mobile.GSM.PUK, QStringLiteral("87654321"));
    CharText::Set(p.Mobile.GSM.APN, QStringLiteral("internet"));
    p.Internet = {1, 16};
    CharText::Set(p.PPP.IPAddress, QStringLiteral("ppp.example"));
    p.PPP.Port = 2101;
    CharText::Set(p.NTRIP.CasterMountpoint, QStringLiteral("MP1"));
    p.NTRIP.Port = 2102;
    p.NTRIP.CasterNMEA = 1;
    CharText::Set(p.Network.Password, QStringLiteral("net"));
    p.Network.NMEA = 1;
    CharText::Set(p.DynamicDNS.HostName, QStringLiteral("host"));
    CharText::Set(p.NetServer.BaseID, QStringLiteral("B1"));
    CharText::Set(p.intRTK.StationID, QStringLiteral("S01"));
    // The last of the 12 entries, so a copy that stops early is noticed. The third tolerance below
    // serves the same end.
    p.OmniSTAR.HPReferenceMask[11] = 0x55;
    p.LBand.DatumTransScaleRate = 1e-9;
    CharText::Set(p.RawLogging.Filename, QStringLiteral("log1"));
    p.Selected_Tolerance = 2;
    p.Tolerance[2].Description = QStringLiteral("Fixed");
    p.Tolerance[2].Override = 1;
    p.AutoRecord.Time = 9;
    p.NMEA.GST = 2;
    p.ElectronicBubble.MagneticDeclinationValue = 2.5;
    p.RTCMTransformation.UseGeoid = 0;
    return p;
}

// Two properties are checked: the copy equals its source in every block that operator== compares,
// and the two share no storage afterwards.
TEST(ProfileRecord, CopyFromTakesEveryBlockAndTextsByValue)
{
    const structProfileG2 source = Filled();
    // Without this the test could pass for nothing: if the source equalled a new record, a
    // CopyFrom that did no work would also give equality.
    ASSERT_FALSE(source == structProfileG2());
    structProfileG2 copy;
    copy.CopyFrom(source);
    EXPECT_TRUE(copy == source);

    // The changes go to the copy and the checks read the source. Shared texts or a shared
    // Bluetooth block would show up there.
    copy.Description = QStringLiteral("Changed");
    copy.Tolerance[2].Description = QStringLiteral("Changed");
    copy.Antenna.User0OffsetDesc = QStringLiteral("Changed");
    CharText::Set(copy.NTRIP.CasterMountpoint, QStringLiteral("Changed"));
    copy.Port.SetBluetooth("x", "x", "x", "x", "x");
    EXPECT_EQ(source.Description, QStringLiteral("Rover Ä"));
    EXPECT_EQ(source.Tolerance[2].Description, QStringLiteral("Fixed"));
    EXPECT_EQ(source.Antenna.User0OffsetDesc, QStringLiteral("Hook"));
    EXPECT_EQ(CharText::Get(source.NTRIP.CasterMountpoint), QStringLiteral("MP1"));
    EXPECT_EQ(source.Port.GetBluetoothName(), QStringLiteral("name"));

    // A tolerance is also copied on its own, apart from the profile around it.
    structToleranceG2 t;
    t.CopyFrom(source.Tolerance[2]);
    EXPECT_TRUE(t == source.Tolerance[2]);
}

// The capacity counts bytes and includes the closing zero, so capacity 4 leaves room for three
// bytes of UTF-8.
struct CutCase
{
    const char* what;
    QString text;
    int capacity;
    QString stored;
};

// A text is cut to capacity - 1 bytes and then back to the last whole character. For "12€" with
// capacity 5 four bytes are free, but the sign needs bytes 3 to 5, so "12" remains. Half a
// character would come back as a replacement sign when the bytes are read as UTF-8.
TEST(ProfileRecord, TextsAreCutToTheArrayAtACharacterBoundary)
{
    const CutCase cases[] = {
        {"fits", QStringLiteral("abc"), 4, QStringLiteral("abc")},
        {"one byte too long", QStringLiteral("abcd"), 4, QStringLiteral("abc")},
        {"two-byte letter split", QStringLiteral("abé"), 4, QStringLiteral("ab")},
        {"two-byte letters", QStringLiteral("ééé"), 6, QStringLiteral("éé")},
        {"three-byte sign", QStringLiteral("1€"), 5, QStringLiteral("1€")},
        {"three-byte sign one byte short", QStringLiteral("1€"), 4, QStringLiteral("1")},
        {"three-byte sign split", QStringLiteral("12€"), 5, QStringLiteral("12")},
        {"four-byte character split", QString::fromUtf8("x\xF0\x9F\x9B\xB0"), 5, QStringLiteral("x")},
        {"four-byte character fits", QString::fromUtf8("x\xF0\x9F\x9B\xB0"), 6, QString::fromUtf8("x\xF0\x9F\x9B\xB0")},
        {"capacity one", QStringLiteral("a"), 1, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The largest capacity in the table is 6, so the byte behind the array, buffer[capacity],
        // still lies within these 8.
        char buffer[8];
        // A filler other than zero, so that both a missing terminator and a byte written too far
        // can be seen.
        std::memset(buffer, 'Z', sizeof buffer);
        CharText::Set(buffer, size_t(c.capacity), c.text);
        // The last byte must be zero even when the text ends earlier: "ééé" with capacity 6 stores
        // four bytes, and index 5 is still cleared.
        EXPECT_EQ(buffer[c.capacity - 1], '\0');
        EXPECT_EQ(buffer[c.capacity], 'Z'); // nothing written past the array
        EXPECT_EQ(QString::fromUtf8(buffer), c.stored);
    }

    structProfileG2 p;
    const QString longName = QString(40, QChar(0x00E9)); // 80 bytes of UTF-8
    CharText::Set(p.Mobile.DialNumber, longName);
    // Fifteen letters are 30 bytes, which together with the zero fit the array, while a sixteenth
    // letter does not.
    EXPECT_EQ(CharText::Get(p.Mobile.DialNumber), QString(15, QChar(0x00E9)));
}

// Every planted secret contains the word "secret", so one search finds any of them. A new secret
// field needs a line here, or its leak would go unnoticed.
TEST(ProfileRecord, TracesNeverShowPasswordsPinsOrPuks)
{
    structProfileG2 p = Filled();
    CharText::Set(p.Mobile.GSM.PIN, QStringLiteral("secret-pin"));
    CharText::Set(p.Mobile.GSM.PUK, QStringLiteral("secret-puk"));
    CharText::Set(p.Mobile.GSM.Password, QStringLiteral("secret-apn"));
    CharText::Set(p.NTRIP.Password, QStringLiteral("secret-ntrip"));
    CharText::Set(p.NTRIP.Username, QStringLiteral("surveyor"));
    CharText::Set(p.Network.Password, QStringLiteral("secret-net"));
    CharText::Set(p.DynamicDNS.Password, QStringLiteral("secret-ddns"));
    p.Port.SetBluetooth("user", "name", "0x1", "secret-btpin", "");
    p.SerialRTK.SetBluetooth("user", "name", "0x2", "secret-rtkpin", "");

    QString printed;
    // The QDebug object is a temporary, so its output is complete in the string once this
    // statement ends.
    QDebug(&printed) << p;
    const QString trace = p.TraceText();
    // The user name and the mount point must appear. Otherwise an empty trace would pass the
    // search for secrets.
    EXPECT_TRUE(printed.contains(QStringLiteral("surveyor")));
    EXPECT_TRUE(trace.contains(QStringLiteral("MP1")));
    for (const QString& out : {printed, trace})
        EXPECT_FALSE(out.contains(QStringLiteral("secret"))) << out.toStdString();
}

} // namespace

namespace {

// The English fall-backs and the shipped language module say the same.
TEST(ProfileRecord, TextsOfTheLanguageModule)
{
    const int ids[] = {16542, 26512, 26518, 26520, 26521, 27169};
    // Collected before the application object below exists, so these are the built-in fall-backs.
    // Moving the loop behind it would compare the module with itself.
    QStringList english;
    for (int id : ids) {
        english << GnssConfigText(id);
        EXPECT_FALSE(english.last().isEmpty()) << id;
    }
    struct ModuleApp : CQVBaseApp
    {
        // The application owns the module, and GetResourceModule lends out a plain pointer that is
        // valid as long as this object lives.
        std::unique_ptr<CResourceModule> module =
            CResourceModule::Load(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources"));
        const CResourceModule* GetResourceModule() override { return module.get(); }
    } app;
    ASSERT_NE(app.module, nullptr);
    for (int i = 0; i < int(std::size(ids)); ++i) {
        // Checked apart from the text: for an id missing from the module the fall-back would step
        // in and the comparison below would still succeed.
        EXPECT_TRUE(app.module->HasString(ids[i])) << ids[i];
        EXPECT_EQ(GnssConfigText(ids[i]), english[i]) << ids[i];
    }
}

} // namespace
