/*
 * Checks how instrument profiles hold, limit and store their settings, mostly by writing a profile
 * into an XML section in memory and reading that into a second profile. CProfileT2 stands for
 * total stations and CProfileFarlo for laser meters, while CInstrumentProfiles keeps a list of
 * each with its selection. Read leaves alone what the XML does not give, so the tests call Reset
 * before it to start from the defaults. One piece of state is shared between tests, the static
 * hook CRadio::ExternalRadioAvailable, and the test that sets it has to clear it again.
 */
#include <QStringList>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "link/COMSetting.h"
#include "ui/settings/InstrumentProfiles.h"
#include "ui/settings/Profiles.h"


namespace {

// The first "Profile" element of a parsed text, kept alive with its document.
struct ProfileXml
{
    explicit ProfileXml(const char* text)
    {
        doc.Parse(text);
        // The ASSERT macros return from the function and cannot be used in a constructor, so a
        // parse error is reported here and the test goes on.
        EXPECT_FALSE(doc.Error()) << doc.ErrorDesc();
    }
    // Gives the root element whatever its name is, or null when the text holds no element.
    const TiXmlElement* element() const { return doc.RootElement(); }
    TiXmlDocument doc;
};

// Reset runs before Read, so a value that the text lacks shows its default. The XML is destroyed
// on return, so the profile must not keep pointers into it.
CProfileT2 readT2(const char* text)
{
    ProfileXml xml(text);
    CProfileT2 p;
    p.Reset();
    p.Read(xml.element());
    return p;
}

// Lists the direct children in document order with repeats, so a comparison checks order and count
// as well as names. The element must not be null.
QStringList childNames(const TiXmlElement* e)
{
    QStringList names;
    for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
        names << QString::fromLatin1(c->Value());
    return names;
}

TEST(ProfileT2, DefaultsAfterConstruction)
{
    // Reset is not called here: the constructor alone has to set the defaults.
    CProfileT2 p;
    EXPECT_TRUE(p.GetDescription().isEmpty());
    EXPECT_EQ(p.GetModel(), 0u);
    ASSERT_NE(p.GetPort(0), nullptr);
    ASSERT_NE(p.GetPort(1), nullptr);
    // There are two ports, 0 and 1. The next index gives null and not a spare record, so a caller
    // with a variable index has to check the result.
    EXPECT_EQ(p.GetPort(2), nullptr);
    EXPECT_EQ(p.GetPort(0)->Baud, 9600);
    EXPECT_EQ(p.ApplyPrismOffset, 1);
    EXPECT_EQ(p.EdmTimeOut, -1);
    EXPECT_DOUBLE_EQ(p.EdmMax, 10000.0);
    EXPECT_DOUBLE_EQ(p.EdmDistStdDev, 0.01);
    EXPECT_DOUBLE_EQ(p.ToleranceHorzAngle, 30.0);
    EXPECT_EQ(p.EGLLevel, 3);
    EXPECT_EQ(p.UserAtInstrument, 1);
    EXPECT_EQ(p.GetLevelSecDiv(), 30);
    EXPECT_DOUBLE_EQ(p.GetLevelTolerance(), 6.0);
    EXPECT_DOUBLE_EQ(p.GetSearch()->CenterVert, 90.0);
    EXPECT_EQ(p.GetRadio()->GetChannel(), 1);
    EXPECT_EQ(p.GetTargetHeights()->GetAutoLoc(), 1);
    EXPECT_DOUBLE_EQ(p.GetTargetHeights()->GetHeight(3), 0.5);
}

TEST(ProfileT2, ElementsAreWrittenInTheirOrder)
{
    CProfileT2 p;
    TiXmlElement section("TS_Profiles");
    // The index is written as it is passed in. Numbering the profiles is the task of whoever
    // writes the list.
    ASSERT_EQ(p.Write(&section, 4), 1);
    const TiXmlElement* profile = section.FirstChildElement("Profile");
    ASSERT_NE(profile, nullptr);
    EXPECT_STREQ(profile->Attribute("Index"), "4");
    // The two Port elements share a name and are told apart by their COMSetting attribute, which
    // counts from 0.
    EXPECT_EQ(childNames(profile),
              QStringList({"Description", "Model", "Port", "Port", "LayoutLocatorTargetHeight", "PrismOffset", "EDM",
                           "EGLLevel", "EDMDistStdDev", "Tolerance", "Search", "Radio", "TargetHeightTemp",
                           "UserAtInstrument", "LevelSecDiv", "LevelTolerance", "CheckLevel",
                           "CurrentForesightIndex", "CurrentBacksightIndex", "TargetAim"}));
    EXPECT_EQ(childNames(profile->FirstChildElement("LayoutLocatorTargetHeight")),
              QStringList({"RL_A", "RL_B", "RL_C", "RL_MODE", "AutoLoc"}));
    // XML names are case-sensitive and TimeOUt is compared letter by letter; a new spelling on the
    // writing or the reading side alone would lose the timeout.
    EXPECT_EQ(childNames(profile->FirstChildElement("EDM")), QStringList({"Min", "Max", "TimeOUt"}));
    EXPECT_EQ(childNames(profile->FirstChildElement("Search")),
              QStringList({"Mode", "Auto", "RangeHorz", "RangeVert", "CenterHorz", "CenterVert"}));
    EXPECT_STREQ(profile->FirstChildElement("PrismOffset")->Attribute("Apply"), "Yes");
    EXPECT_STREQ(profile->FirstChildElement("Port")->Attribute("COMSetting"), "0");
}

TEST(ProfileT2, EveryStoredValueComesBack)
{
    // Values such as an EGLLevel of 1 against the default of 3 differ from what Reset gives, so a
    // field that is not written or not read back is noticed.
    CProfileT2 p;
    p.SetDescription("Yard robot");
    p.SetModel(0x10040);
    p.GetPort(0)->Baud = 38400;
    p.GetPort(1)->Parity = 2;
    p.GetTargetHeights()->SetMode(3);
    p.GetTargetHeights()->SetAutoLoc(0);
    p.GetTargetHeights()->SetHeight(1, 1.111);
    p.PrismOffsetFS = -0.0344;
    p.PrismOffsetBS = 0.0175;
    p.PrismOffsetRF = 0.002;
    p.ApplyPrismOffset = 0;
    p.TargetHeightTemp = 1.605;
    p.EdmTimeOut = 9000;
    p.EdmMin = 2.0;
    p.EdmMax = 2500.0;
    p.EdmDistStdDev = 0.003;
    p.ToleranceHorzAngle = 11.0;
    p.ToleranceVertAngle = 12.0;
    p.ToleranceDistance = 0.02;
    p.GetSearch()->Mode = 64;
    p.GetSearch()->Auto = 1;
    p.GetSearch()->RangeHorz = 15.0;
    p.GetSearch()->CenterHorz = 270.5;
    p.GetRadio()->SetConnection(5);
    p.GetRadio()->SetChannel(8);
    p.GetRadio()->SetAddressStation(21);
    p.GetRadio()->SetAddressRemote(22);
    p.EGLLevel = 1;
    p.UserAtInstrument = 0;
    p.SetLevelSecDiv(60);
    p.SetLevelTolerance(2.5);
    p.SetCheckLevel(1);
    p.SetCurrentForesightIndex(4);
    p.SetCurrentBacksightIndex(2);
    // These two have no element of their own in the order test, where they are at their defaults,
    // yet they must come back here. Writing them in every case would change the list that test
    // expects.
    p.UserAtrState = 1;
    p.UserLockState = 1;

    TiXmlElement section("TS_Profiles");
    p.Write(&section, 0);
    CProfileT2 q;
    q.Reset();
    q.Read(section.FirstChildElement("Profile"));

    EXPECT_EQ(q.GetDescription(), "Yard robot");
    EXPECT_EQ(q.GetModel(), 0x10040u);
    EXPECT_EQ(q.GetPort(0)->Baud, 38400);
    EXPECT_EQ(q.GetPort(1)->Parity, 2);
    EXPECT_TRUE(*q.GetTargetHeights() == *p.GetTargetHeights());
    EXPECT_DOUBLE_EQ(q.PrismOffsetFS, -0.0344);
    EXPECT_DOUBLE_EQ(q.PrismOffsetBS, 0.0175);
    EXPECT_DOUBLE_EQ(q.PrismOffsetRF, 0.002);
    EXPECT_EQ(q.ApplyPrismOffset, 0);
    EXPECT_DOUBLE_EQ(q.TargetHeightTemp, 1.605);
    EXPECT_EQ(q.EdmTimeOut, 9000);
    EXPECT_DOUBLE_EQ(q.EdmMin, 2.0);
    EXPECT_DOUBLE_EQ(q.EdmMax, 2500.0);
    EXPECT_DOUBLE_EQ(q.EdmDistStdDev, 0.003);
    EXPECT_DOUBLE_EQ(q.ToleranceHorzAngle, 11.0);
    EXPECT_DOUBLE_EQ(q.ToleranceVertAngle, 12.0);
    EXPECT_DOUBLE_EQ(q.ToleranceDistance, 0.02);
    EXPECT_EQ(q.GetSearch()->Mode, 64);
    EXPECT_EQ(q.GetSearch()->Auto, 1);
    EXPECT_DOUBLE_EQ(q.GetSearch()->RangeHorz, 15.0);
    EXPECT_DOUBLE_EQ(q.GetSearch()->CenterHorz, 270.5);
    // The stored value is compared because GetConnection weighs it against the model and may
    // replace it.
    EXPECT_EQ(q.GetRadio()->GetStoredConnection(), 5);
    EXPECT_EQ(q.GetRadio()->GetChannel(), 8);
    EXPECT_EQ(q.GetRadio()->GetAddressStation(), 21);
    EXPECT_EQ(q.GetRadio()->GetAddressRemote(), 22);
    EXPECT_EQ(q.EGLLevel, 1);
    EXPECT_EQ(q.UserAtInstrument, 0);
    EXPECT_EQ(q.GetLevelSecDiv(), 60);
    EXPECT_DOUBLE_EQ(q.GetLevelTolerance(), 2.5);
    EXPECT_EQ(q.GetCheckLevel(), 1);
    EXPECT_EQ(q.GetCurrentForesightIndex(), 4);
    EXPECT_EQ(q.GetCurrentBacksightIndex(), 2);
    EXPECT_EQ(q.UserAtrState, 1);
    EXPECT_EQ(q.UserLockState, 1);
}

TEST(ProfileT2, LevelLimits)
{
    // 45 is kept as read until somebody asks for it. The first Write therefore gives 45;
    // GetLevelSecDiv then answers 30 and also replaces the stored value, so the second Write gives
    // 30. Calling the getter before the first Write would hide this.
    CProfileT2 p = readT2("<Profile><LevelSecDiv>45</LevelSecDiv></Profile>");
    TiXmlElement section("S");
    p.Write(&section, 0);
    EXPECT_STREQ(section.FirstChildElement("Profile")->FirstChildElement("LevelSecDiv")->GetText(), "45");
    EXPECT_EQ(p.GetLevelSecDiv(), 30);
    TiXmlElement again("S");
    p.Write(&again, 0);
    EXPECT_STREQ(again.FirstChildElement("Profile")->FirstChildElement("LevelSecDiv")->GetText(), "30");

    const struct
    {
        // 0 is allowed, and so is the range from 1 to 6 with both ends. 0.5 falls into the gap
        // between them, and 7 and -2 lie outside, so these three become 6. The setter returns 1
        // when it has replaced the value.
        double stored;
        double got;
        int replaced;
    } cases[] = {{0.0, 0.0, 0}, {0.5, 6.0, 1}, {1.0, 1.0, 0}, {6.0, 6.0, 0}, {7.0, 6.0, 1}, {-2.0, 6.0, 1}};
    for (const auto& c : cases) {
        CProfileT2 t;
        EXPECT_EQ(t.SetLevelTolerance(c.stored), c.replaced) << c.stored;
        EXPECT_DOUBLE_EQ(t.GetLevelTolerance(), c.got) << c.stored;
        // The same limits must hold for a value from a file, which does not pass through the
        // setter call above. std::to_string gives six decimals, such as 0.500000.
        const std::string xml = "<Profile><LevelTolerance>" + std::to_string(c.stored) + "</LevelTolerance></Profile>";
        CProfileT2 r = readT2(xml.c_str());
        EXPECT_DOUBLE_EQ(r.GetLevelTolerance(), c.got) << c.stored;
    }
    // These two models answer 3.333333 whatever was set. The 1.5 is not lost: it comes back once
    // the model changes, so the fixed value belongs to the getter and must not be stored.
    for (unsigned model : {0x100004u, 0x100008u}) {
        CProfileT2 t;
        t.SetModel(model);
        t.SetLevelTolerance(1.5);
        EXPECT_DOUBLE_EQ(t.GetLevelTolerance(), 3.333333);
        t.SetModel(0x10040);
        EXPECT_DOUBLE_EQ(t.GetLevelTolerance(), 1.5);
    }
}

TEST(ProfileT2, PrismOffsetApplyRule)
{
    // Without the element the default of 1 stays. Once the element is there, a missing Apply means
    // 0, and the word is compared with its case, so yes in small letters gives 0 as well. The
    // boolean attributes of CFileXML ignore case, so the two rules must not be mixed up.
    EXPECT_EQ(readT2("<Profile/>").ApplyPrismOffset, 1);
    EXPECT_EQ(readT2("<Profile><PrismOffset><FS>0.1</FS></PrismOffset></Profile>").ApplyPrismOffset, 0);
    EXPECT_EQ(readT2("<Profile><PrismOffset Apply=\"Yes\"/></Profile>").ApplyPrismOffset, 1);
    EXPECT_EQ(readT2("<Profile><PrismOffset Apply=\"yes\"/></Profile>").ApplyPrismOffset, 0);
}

TEST(ProfileT2, MissingValuesKeepTheirDefaults)
{
    // A lone radio channel and a lone height leave the other values at their
    // defaults rather than repeating the value read before them.
    const CProfileT2 p = readT2("<Profile><Radio><Channel>5</Channel></Radio>"
                                "<LayoutLocatorTargetHeight><RL_A>2.0</RL_A></LayoutLocatorTargetHeight></Profile>");
    EXPECT_EQ(p.GetRadio()->GetChannel(), 5);
    EXPECT_EQ(p.GetRadio()->GetAddressStation(), 1);
    EXPECT_EQ(p.GetRadio()->GetAddressRemote(), 1);
    EXPECT_EQ(p.GetRadio()->GetStoredConnection(), 0);
    // Heights are counted from 1: RL_A is height 1 and RL_B is height 2.
    EXPECT_DOUBLE_EQ(p.GetTargetHeights()->GetHeight(1), 2.0);
    EXPECT_DOUBLE_EQ(p.GetTargetHeights()->GetHeight(2), 0.25);
    EXPECT_DOUBLE_EQ(p.GetTargetHeights()->GetHeight(3), 0.5);
    EXPECT_EQ(p.GetTargetHeights()->GetAutoLoc(), 1);

    // A value that the record refuses leaves the old one.
    const CProfileT2 q = readT2("<Profile><Radio><Connection>44</Connection></Radio>"
                                "<LayoutLocatorTargetHeight><RL_MODE>7</RL_MODE><RL_B>-99999999</RL_B>"
                                "</LayoutLocatorTargetHeight></Profile>");
    EXPECT_EQ(q.GetRadio()->GetStoredConnection(), 1); // above 10 becomes 1
    // Mode 7 and the large negative height are refused, so the defaults 0 and 0.25 stay. The
    // connection above is treated differently: its bad value is replaced by 1, not by the default
    // of 0.
    EXPECT_EQ(q.GetTargetHeights()->GetMode(), 0);
    EXPECT_DOUBLE_EQ(q.GetTargetHeights()->GetHeight(2), 0.25);
}

TEST(ProfileT2, PortElementsByTheirIndex)
{
    // A port is found by its COMSetting and not by its place. The elements without an index, with
    // 2 or with x do not reach port 1, which stays at 9600. Index 0 comes twice and the later one
    // wins, so 4800 gives way to 19200.
    const CProfileT2 p = readT2("<Profile>"
                                "<Port COMSetting=\"0\"><Baud>4800</Baud></Port>"
                                "<Port><Baud>1</Baud></Port>"
                                "<Port COMSetting=\"2\"><Baud>2</Baud></Port>"
                                "<Port COMSetting=\"x\"><Baud>3</Baud></Port>"
                                "<Port COMSetting=\"0\"><Baud>19200</Baud></Port>"
                                "</Profile>");
    EXPECT_EQ(p.GetPort(0)->Baud, 19200);
    EXPECT_EQ(p.GetPort(1)->Baud, 9600);
}

TEST(ProfileT2, PortDefaultsOfTheModel)
{
    CProfileT2 p;
    // The port defaults depend on the model, so the model has to be set first. The call for port 1
    // leaves port 0 at 9600, and only the call for port 0 brings it to 1200 baud with 7 data bits.
    p.SetModel(0x20008);
    p.SetPortDefaults(1);
    EXPECT_EQ(p.GetPort(0)->Baud, 9600);
    p.SetPortDefaults(0);
    const COMSetting& port = *p.GetPort(0);
    EXPECT_EQ(port.Port, 1);
    EXPECT_EQ(port.Baud, 1200);
    EXPECT_EQ(port.DataBits, 7);
    EXPECT_EQ(port.StopBits, 1);
    EXPECT_EQ(port.Parity, 2);
    // Reset starts from model 0, so the new port records keep their own defaults.
    p.Reset();
    EXPECT_EQ(p.GetModel(), 0u);
    EXPECT_EQ(p.GetPort(0)->Baud, 9600);
    EXPECT_EQ(p.GetPort(0)->DataBits, 8);
}

TEST(ProfileT2, RoboticModelsTakeTheExternalRadioOnlyWhenItIsThere)
{
    CProfileT2 p;
    // With no hook set, this model gets port 1 and the stored kind 0, for which GetConnection
    // answers 1. The same calls on a new profile below, with a hook that answers true, give port 0
    // and kind 9.
    p.SetModel(0x10000008);
    p.SetPortDefaults(0);
    EXPECT_EQ(p.GetPort(0)->Port, 1);
    EXPECT_EQ(p.GetRadio()->GetStoredConnection(), 0);
    EXPECT_EQ(p.GetRadio()->GetConnection(p.GetModel()), 1); // no radio: the default link

    CRadio::ExternalRadioAvailable = [] { return true; };
    CProfileT2 q;
    q.SetModel(0x10000008);
    q.SetPortDefaults(0);
    EXPECT_EQ(q.GetPort(0)->Port, 0);
    EXPECT_EQ(q.GetRadio()->GetStoredConnection(), 9);
    EXPECT_EQ(q.GetRadio()->GetConnection(q.GetModel()), 9);
    CProfileT2 other;
    // A model outside the robotic group keeps port 1 even while the hook reports a radio.
    other.SetModel(0x20008 + 1);
    other.SetPortDefaults(0);
    EXPECT_EQ(other.GetPort(0)->Port, 1);
    // The hook is static and would outlive the test. The checks above are EXPECT and not ASSERT,
    // so a failed one does not return before this line.
    CRadio::ExternalRadioAvailable = nullptr;
}

TEST(Radio, ConnectionKindInUse)
{
    const struct
    {
        // The column used is the answer of GetConnection, and storedAfter is what the record holds
        // after that call. A stored 0 is replaced by 1 for 0x10040, while 0x20008 gets the answer
        // 1 and keeps its 0. Kind 9 falls back to 1 here; in the test above it stayed, with
        // another model and an external radio present.
        int stored;
        unsigned model;
        int used;
        int storedAfter;
    } cases[] = {
        {0, 0x10040, 1, 1}, {0, 0x20008, 1, 0}, {3, 0x10040, 3, 3},
        {8, 0x10040, 1, 1}, {9, 0x10040, 1, 1}, {10, 0, 1, 1},
    };
    for (const auto& c : cases) {
        CRadio r;
        r.SetConnection(c.stored);
        // This call has to come before the check of the stored value, because it may write its
        // answer back into the record.
        EXPECT_EQ(r.GetConnection(c.model), c.used) << c.stored;
        EXPECT_EQ(r.GetStoredConnection(), c.storedAfter) << c.stored;
    }
    CRadio r;
    // The setter itself corrects a negative value: 1 is stored although GetConnection has not been
    // called.
    r.SetConnection(-1);
    EXPECT_EQ(r.GetStoredConnection(), 1);
}

TEST(ProfileT2, DescriptionAndModelLimits)
{
    const std::string longText(200, 'd');
    // The file holds the model as a signed number. -2004353024 has the same 32 bits as the
    // unsigned 2290614272, which is the code for no model, and such a profile is not valid. The
    // description is cut from 200 characters to 149.
    const std::string xml = "<Profile><Description>" + longText + "</Description><Model>-2004353024</Model></Profile>";
    const CProfileT2 p = readT2(xml.c_str());
    EXPECT_EQ(p.GetDescription().size(), 149);
    EXPECT_EQ(p.GetModel(), CProfileBase::NoModel);
    EXPECT_EQ(p.IsValid(), 0);
}

TEST(ProfileT2, CopyTakesEverythingButTheEdmModeIndex)
{
    CProfileT2 a;
    a.SetDescription("A");
    a.SetModel(7);
    a.GetPort(1)->Baud = 57600;
    a.GetTargetHeights()->SetHeight(3, 3.3);
    a.EdmModeIndex = 5;
    a.Spare1 = 11;
    a.GetRadio()->SetChannel(9);
    a.GetSearch()->RangeVert = 5.0;
    a.SetLevelSecDiv(20);
    CProfileT2 b;
    // Both sides get a value of their own, 5 and 2. A 2 after the assignment shows that the
    // target's index is left alone, neither copied nor reset.
    b.EdmModeIndex = 2;
    b = a;
    EXPECT_EQ(b.GetDescription(), "A");
    EXPECT_EQ(b.GetModel(), 7u);
    EXPECT_EQ(b.GetPort(1)->Baud, 57600);
    EXPECT_DOUBLE_EQ(b.GetTargetHeights()->GetHeight(3), 3.3);
    EXPECT_EQ(b.EdmModeIndex, 2);
    EXPECT_EQ(b.Spare1, 11);
    EXPECT_EQ(b.GetRadio()->GetChannel(), 9);
    EXPECT_DOUBLE_EQ(b.GetSearch()->RangeVert, 5.0);
    EXPECT_EQ(b.GetLevelSecDiv(), 20);
    EXPECT_NE(b.GetRadio(), a.GetRadio()); // own records, not shared ones
}

TEST(ProfileModels, KindsOfModelCode)
{
    for (unsigned m : {0x1000001u, 0x1000002u, 0x1000003u, 0x1000004u, 0x1000008u, 0x20000002u, 0x20000004u, 0x20000008u})
        EXPECT_EQ(CProfileBase::IsLaserModel(m), 1) << std::hex << m;
    // The laser codes are matched as whole values and not by a high bit: 0x1000005 is refused
    // although 0x1000004 is one, and 0x20000001 although 0x20000002 is.
    for (unsigned m : {0u, 1u, 0x10040u, 0x1000005u, 0x20000001u})
        EXPECT_EQ(CProfileBase::IsLaserModel(m), 0) << std::hex << m;
    // This group is narrower than the laser models: 0x20000002 passes the laser test above but is
    // not in it.
    EXPECT_EQ(CProfileBase::IsFarloModel(0x20000004), 1);
    EXPECT_EQ(CProfileBase::IsFarloModel(0x20000002), 0);
    EXPECT_EQ(CProfileBase::IsDemoModel(1), 1);
    CProfileT2 demo;
    demo.SetDemoModel();
    EXPECT_EQ(demo.GetModel(), 1u);
}

TEST(ProfileFarlo, WifiAndConnectionTypeRoundTrip)
{
    CProfileFarlo p;
    EXPECT_EQ(p.GetConnType(), 0);
    ASSERT_NE(p.GetWifi(), nullptr);
    p.SetModel(0x20000008);
    p.GetWifi()->Ssid = "FARLO-1";
    p.GetWifi()->Secured = 1;
    p.SetConnType(3);
    TiXmlElement section("Farlo_Profiles");
    ASSERT_EQ(p.Write(&section, 2), 1);
    const TiXmlElement* e = section.FirstChildElement("Profile");
    // The first five elements are the same as those of a total-station profile. The two
    // laser-meter elements follow them, and none of the EDM, search or radio elements is written.
    EXPECT_EQ(childNames(e), QStringList({"Description", "Model", "Port", "Port", "LayoutLocatorTargetHeight",
                                          "WifiNetworkInfo", "ConnType"}));
    CProfileFarlo q;
    q.Reset();
    q.Read(e);
    EXPECT_EQ(q.GetWifi()->Ssid, "FARLO-1");
    EXPECT_EQ(q.GetWifi()->Secured, 1);
    EXPECT_EQ(q.GetConnType(), 3);

    // The copy must own its Wi-Fi record; with a shared one, a change to one profile would show up
    // in the other.
    CProfileFarlo copy(q);
    EXPECT_EQ(copy.GetWifi()->Ssid, "FARLO-1");
    EXPECT_NE(copy.GetWifi(), q.GetWifi());
}

TEST(InstrumentProfiles, ListsKeepTheirRules)
{
    TiXmlDocument doc;
    // The model codes are decimal here: 65600 is 0x10040, 536870916 is the laser code 0x20000004,
    // and the negative number is the code for no model.
    doc.Parse("<KSettings>"
              "<TS_Profiles><Selected_TS>1</Selected_TS><Selected_Demo>0</Selected_Demo>"
              "<Profile Index=\"0\"><Description>Demo</Description><Model>1</Model></Profile>"
              "<Profile Index=\"1\"><Description>Gone</Description><Model>-2004353024</Model></Profile>"
              "<Profile Index=\"2\"><Description>Robot</Description><Model>65600</Model></Profile>"
              "</TS_Profiles>"
              "<Farlo_Profiles>"
              "<Profile><Description>Laser</Description><Model>536870916</Model></Profile>"
              "<Profile><Description>Not a laser</Description><Model>65600</Model></Profile>"
              "<Profile><Description>Nothing</Description><Model>-2004353024</Model></Profile>"
              "</Farlo_Profiles></KSettings>");
    CInstrumentProfiles lists;
    // The section has no Selected_Farlo, so the 0 found later shows that reading sets the
    // selection even when it is missing. Single profile values behave the other way and keep what
    // they had.
    lists.SelectedFarlo = 5;
    ASSERT_EQ(lists.ReadTSProfiles(doc.RootElement()->FirstChildElement("TS_Profiles")), 1);
    ASSERT_EQ(lists.ReadFarloProfiles(doc.RootElement()->FirstChildElement("Farlo_Profiles")), 1);
    // The entry without a model stays in the list in memory, so SelectedTs still counts it; it is
    // dropped only when the list is written.
    EXPECT_EQ(lists.TsProfiles().size(), 3u);
    EXPECT_EQ(lists.SelectedTs, 1);
    ASSERT_EQ(lists.FarloProfiles().size(), 1u); // only laser models stay
    EXPECT_EQ(lists.FarloProfiles()[0]->GetDescription(), "Laser");
    EXPECT_EQ(lists.SelectedFarlo, 0); // missing selection reads 0

    // A laser-meter profile without a model is still written; a total-station
    // profile without one is left out and the others are numbered on.
    auto nothing = std::make_unique<CProfileFarlo>();
    nothing->SetModel(CProfileBase::NoModel);
    // The list owns its profiles through unique_ptr, so nothing is empty after the move and must
    // not be used again.
    lists.FarloProfiles().push_back(std::move(nothing));
    TiXmlElement root("KSettings");
    lists.WriteTSProfiles(&root);
    lists.WriteFarloProfiles(&root);
    const TiXmlElement* ts = root.FirstChildElement("TS_Profiles");
    EXPECT_EQ(childNames(ts), QStringList({"Selected_TS", "Selected_Demo", "Profile", "Profile"}));
    const TiXmlElement* second = ts->FirstChildElement("Profile")->NextSiblingElement("Profile");
    // Robot had index 2 in the input. With the entry before it left out it is written as 1, so the
    // stored numbers have no gap.
    EXPECT_STREQ(second->Attribute("Index"), "1");
    EXPECT_STREQ(second->FirstChildElement("Description")->GetText(), "Robot");
    EXPECT_EQ(childNames(root.FirstChildElement("Farlo_Profiles")),
              QStringList({"Selected_Farlo", "Profile", "Profile"}));
}

} // namespace

TEST(Radio, ModulePinIsStoredSealedAndTheCalledAddressKept)
{
    CProfileT2 p;
    EXPECT_EQ(p.GetRadio()->GetModulePin(), QStringLiteral("5829")); // the module's default
    p.GetRadio()->SetModulePin(QStringLiteral("7310"));
    // The address is checked only for coming back. Unlike for the pin, nothing here asks that it
    // be hidden in the text.
    p.GetRadio()->SetCalledAddress(QStringLiteral("00:07:80:00:00:01"));
    TiXmlElement section("TS_Profiles");
    p.Write(&section, 0);
    // The whole section is printed, so the search for the plain pin also covers attributes and
    // other elements and not just ModulePin.
    TiXmlPrinter printer;
    section.Accept(&printer);
    const QByteArray text(printer.CStr());
    EXPECT_TRUE(text.contains("<ModulePin>")) << text.constData();
    EXPECT_FALSE(text.contains("7310")) << text.constData();
    CProfileT2 q;
    q.Reset();
    q.Read(section.FirstChildElement("Profile"));
    // The second profile gets the plain pin back, so the sealed form has to be reversible; a hash
    // would not do.
    EXPECT_EQ(q.GetRadio()->GetModulePin(), QStringLiteral("7310"));
    EXPECT_EQ(q.GetRadio()->GetCalledAddress(), QStringLiteral("00:07:80:00:00:01"));
    // An older file without them keeps the defaults.
    const CProfileT2 old = readT2("<Profile><Radio><Channel>5</Channel></Radio></Profile>");
    EXPECT_EQ(old.GetRadio()->GetModulePin(), QStringLiteral("5829"));
    EXPECT_TRUE(old.GetRadio()->GetCalledAddress().isEmpty());
}
