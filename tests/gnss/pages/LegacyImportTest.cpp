// GNSS profiles of an older Korvath.ini carried into the profile store, its
// correction servers into the manager's list, and Settings.xml saved.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/CharText.h"
#include "gnss/config/GPSConfigSettings.h"
#include "gnss/config/structGSMG2.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2CorrectionServers.h"
#include "ui/settings/SettingsXML.h"

namespace {

// A manager and a settings store whose file lies in a folder of its own.
struct Importer
{
    QTemporaryDir dir;
    G2 g2;
    CSettingsXML store;
    // The starting type 64 appears in none of the files imported here, so a test that still finds
    // 64 knows the file's type was not taken, and 4 or 16 shows that it was.
    int instrumentType = 64;
    // Read while the members are initialised, before the constructor body overwrites the variable;
    // the destructor puts this value back so that later tests don't inherit the temporary folder.
    QByteArray programFolder = qgetenv("QV_PROGRAM_FOLDER");

    Importer()
    {
        qputenv("QV_PROGRAM_FOLDER", dir.path().toLocal8Bit());
        // Both functions hold the address of this object, so an Importer has to stay where it was
        // built for as long as its store is used.
        store.SetInstrumentTypeLink([this] { return instrumentType; }, [this](int t) { instrumentType = t; });
        // The profile section and the server list are reached through g2, and the store is told of
        // them by pointer. The destructor therefore takes both names out again before the members
        // go.
        store.RegisterSection(CGPSProfilesSection::Name(), config().GetSettingsSection(&store));
        store.RegisterSection(G2CorrectionServerList::SectionName, &g2.GetCorrectionServers());
    }
    ~Importer()
    {
        store.UnregisterSection(CGPSProfilesSection::Name());
        store.UnregisterSection(G2CorrectionServerList::SectionName);
        qputenv("QV_PROGRAM_FOLDER", programFolder);
    }
    CGPSConfig& config() { return g2.GetConfig(); }
    QString ini() const { return dir.filePath("Korvath.ini"); }
    // Writes the text as the ini file in the temporary folder and imports it. Truncating lets a
    // second call on the same Importer replace the first file whole.
    CGPSConfig::LegacyImport Run(const QByteArray& text)
    {
        QFile f(ini());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        // Closing flushes the buffered bytes; the import opens the file by its path and would
        // otherwise find it short or empty.
        f.close();
        return config().ImportLegacySettings(ini(), &store);
    }
    // Turns each server into one line of text, so that a whole list can be compared at once and a
    // mismatch shows every field. An empty field keeps the blanks around it: with no ImportedText
    // the line reads "bob/secret-two  1 16", with two blanks.
    QStringList Servers()
    {
        QStringList out;
        G2CorrectionServerList& list = g2.GetCorrectionServers();
        for (int i = 0; i < list.GetCount(0); ++i) {
            const G2CorrectionServer* s = list.GetAt(i, 0);
            // Each arg call fills the lowest-numbered places still open, so the calls have to
            // follow the order of the numbers in the pattern.
            out << QString("%1 %2 %3:%4 %5/%6 %7 %8 %9")
                       .arg(s->Type)
                       .arg(s->Description, s->Address)
                       .arg(s->Port)
                       .arg(s->Username, s->Password, s->ImportedText)
                       .arg(s->GGA)
                       .arg(s->ImportedValue);
        }
        return out;
    }
};

// Two rover sections (mode 4) and one reference section (mode 16). The first rover fills nearly
// every key and the second leaves many out, which shows whether values leak from one section into
// the next. The reference has a caster address too, to prove that it yields no server.
const QByteArray kTwoRovers = R"([INSTRUMENT]
Type=4
GNSSProfileRov=2
GNSSProfileRef=3
[GNSS01]
GNSSProfile=Rover one
GNSSMode=4
NTRIPIPAddress=caster.example
NTRIPPort=2101
NTRIPUsername=ann
NTRIPPassword=secret-one
NTRIPCasterMountpoint=MP1
NetworkIPAddress=10.1.1.1
NetworkPort=9000
NetworkUsername=bob
NetworkPassword=secret-two
NetworkNMEA=YES
CorrectionMsg=16
GSMPIN=1111
DynamicDNS=ignored
[GNSS02]
GNSSProfile=Rover two
GNSSMode=4
GNSSModel=131073
NTRIPIPAddress=caster2.example
NTRIPPort=2102
NetworkIPAddress=10.2.2.2
NetworkPort=9001
CorrectionMsg=4
[GNSS03]
GNSSProfile=Base
GNSSMode=16
NTRIPIPAddress=not.a.rover.example
)";

} // namespace

TEST(LegacyImport, TwoRoversGiveFourServersAndTheSelectionsOfTheFile)
{
    Importer im;
    const CGPSConfig::LegacyImport r = im.Run(kTwoRovers);
    EXPECT_EQ(r.profiles, 3);
    // Each rover gives one server for its NTRIP address and one for its network address, 2 x 2 =
    // 4; the address in the reference section isn't counted.
    EXPECT_EQ(r.servers, 4);
    EXPECT_EQ(r.saved, 1);
    EXPECT_EQ(im.instrumentType, 4);
    EXPECT_EQ(r.sections, QStringList({"GNSS01", "GNSS02", "GNSS03"}));
    // Stops the test here if the count is wrong, since the profiles are fetched by index below.
    ASSERT_EQ(im.config().GetProfileCount(), 3);
    // Names are numbered through the whole import, NTRIP before network within a section. Type 1
    // is the NTRIP server and type 2 the network one; NetworkNMEA=YES and CorrectionMsg=16 show up
    // as the "1 16" that ends the second line, while NTRIP lines end in "0 0".
    EXPECT_EQ(im.Servers(), QStringList({"1 User01 caster.example:2101 ann/secret-one MP1 0 0",
                                         "2 User02 10.1.1.1:9000 bob/secret-two  1 16",
                                         "1 User03 caster2.example:2102 /  0 0",
                                         "2 User04 10.2.2.2:9001 /  0 4"}));
    const structProfileG2* one = im.config().GetProfile(0);
    const structProfileG2* two = im.config().GetProfile(1);
    EXPECT_EQ(one->Description, "Rover one");
    // The profile refers to its servers by the generated names, so these must match the
    // descriptions in the list above.
    EXPECT_EQ(CharText::Get(one->NTRIP.Description), "User01");
    EXPECT_EQ(CharText::Get(one->Network.Description), "User02");
    EXPECT_EQ(CharText::Get(two->NTRIP.Description), "User03");
    EXPECT_EQ(one->Model, 0x400001u); // missing gives the generic model
    // The ini holds the model as a decimal number.
    EXPECT_EQ(two->Model, 131073u);
    // No value of the first section passes to the second.
    EXPECT_EQ(CharText::Get(two->NTRIP.Password), "");
    EXPECT_EQ(CharText::Get(two->Mobile.GSM.PIN), "");
    EXPECT_EQ(two->Network.NMEA, 0);
    // The file counts profiles from 1 and the store from 0: GNSSProfileRov=2 selects index 1 for
    // type 4, and GNSSProfileRef=3 selects index 2 for type 16.
    EXPECT_EQ(im.config().GetSelectedProfile(4), 1);
    EXPECT_EQ(im.config().GetSelectedProfile(16), 2);
    // The file names no profile for type 32, which leaves -1 for no selection.
    EXPECT_EQ(im.config().GetSelectedProfile(32), -1);

    // Settings.xml was saved with the profiles and servers, secrets sealed.
    QFile saved(CSettingsXML::DefaultPath());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray xml = saved.readAll();
    EXPECT_TRUE(xml.contains("<Description>Rover two</Description>"));
    // The passwords must not stand in the file as plain text, though the servers in memory still
    // hold them readable.
    EXPECT_FALSE(xml.contains("secret-one"));
    EXPECT_FALSE(xml.contains("secret-two"));
    EXPECT_EQ(r.groups.size(), 4); // the three sections and INSTRUMENT, to keep when unsaved
}

// The second run meets the servers of the first in the same manager. The profiles are read anew
// and counted again, while servers already in the list are not added a second time.
TEST(LegacyImport, ServersAreAddedOnceWhenTheSameFileIsImportedAgain)
{
    Importer im;
    im.Run(kTwoRovers);
    const CGPSConfig::LegacyImport again = im.Run(kTwoRovers);
    EXPECT_EQ(again.profiles, 3);
    // This counts servers added, not servers found in the file, so it is 0 although the file still
    // describes four.
    EXPECT_EQ(again.servers, 0);
    EXPECT_EQ(im.Servers().size(), 4);
}

// One ini text and the checks for it. The checks get the Importer as well as the result, because
// some rules show in the profiles, the instrument type or the saved file and not in the counts.
struct FileCase
{
    // Describes the case for the reader; the test's own name is built from the case's index.
    const char* what;
    QByteArray ini;
    std::function<void(Importer&, const CGPSConfig::LegacyImport&)> check;
};

class LegacyImportFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(LegacyImportFiles, FollowTheRules)
{
    Importer im;
    // Gives the store profiles before the import, so a case can tell profiles that were kept
    // (count above 0) from profiles the file replaced.
    im.config().CreateSampleProfiles();
    // The import is an argument of the check, so it has finished before the check's body starts.
    GetParam().check(im, im.Run(GetParam().ini));
}

// The names become Case0, Case1 and so on, because GoogleTest allows just letters, digits and
// underscores there and the descriptions hold blanks and commas.
INSTANTIATE_TEST_SUITE_P(
    Files, LegacyImportFiles,
    ::testing::Values(
        FileCase{"INSTRUMENT without GNSS01 keeps the profiles and saves nothing, the type is taken",
                 "[INSTRUMENT]\nType=16\n[GNSS02]\nGNSSProfile=X\nGNSSMode=4\n",
                 [](Importer& im, const CGPSConfig::LegacyImport& r) {
                     EXPECT_EQ(r.profiles, 0);
                     EXPECT_EQ(r.saved, 0);
                     // The type is taken from INSTRUMENT on its own account, even when the profile
                     // import stops for want of GNSS01.
                     EXPECT_EQ(im.instrumentType, 16);
                     EXPECT_GT(im.config().GetProfileCount(), 0);
                     EXPECT_FALSE(QFile::exists(CSettingsXML::DefaultPath()));
                 }},
        FileCase{"no INSTRUMENT imports nothing", "[GNSS01]\nGNSSProfile=X\nGNSSMode=4\n",
                 [](Importer& im, const CGPSConfig::LegacyImport& r) {
                     EXPECT_EQ(r.profiles, 0);
                     // Without INSTRUMENT nothing is taken over, so the type keeps the Importer's
                     // starting value.
                     EXPECT_EQ(im.instrumentType, 64);
                     EXPECT_FALSE(QFile::exists(CSettingsXML::DefaultPath()));
                 }},
        FileCase{"a file with correction servers adds none",
                 "[INSTRUMENT]\nType=4\n[GNSS CORRECTION SERVERS]\nServer=1\n[GNSS01]\nGNSSProfile=R\nGNSSMode=4\n"
                 "NTRIPIPAddress=c.example\n",
                 [](Importer& im, const CGPSConfig::LegacyImport& r) {
                     EXPECT_EQ(r.profiles, 1);
                     // The address c.example would have made a server; the section of correction
                     // servers in the file is what prevents it, while the profile itself is still
                     // imported.
                     EXPECT_EQ(r.servers, 0);
                     EXPECT_TRUE(im.Servers().isEmpty());
                     // As no server was made, the profile gets no generated name such as User01.
                     EXPECT_EQ(CharText::Get(im.config().GetProfile(0)->NTRIP.Description), "");
                 }},
        FileCase{"APN values come from the GSM keys when one internet value is empty",
                 "[INSTRUMENT]\n[GNSS01]\nGNSSProfile=R\nGNSSMode=4\nInternetAPN=apn.one\nInternetUsername=u1\n"
                 "InternetPassword=\nGSMAPN=apn.gsm\nGSMUsername=ugsm\nGSMPassword=pgsm\n",
                 [](Importer& im, const CGPSConfig::LegacyImport&) {
                     const structGSMG2& g = im.config().GetProfile(0)->Mobile.GSM;
                     // The three values are taken as a set. APN and user name are filled among the
                     // internet keys, but the empty password makes all three come from the GSM
                     // keys, so "apn.one" and "u1" are dropped.
                     EXPECT_EQ(CharText::Get(g.APN), "apn.gsm");
                     EXPECT_EQ(CharText::Get(g.Username), "ugsm");
                     EXPECT_EQ(CharText::Get(g.Password), "pgsm");
                 }},
        FileCase{"missing doubles keep the fields; booleans and times take their fallbacks",
                 "[INSTRUMENT]\n[GNSS01]\nGNSSProfile=R\nGNSSMode=4\nTolerance2PDOP=abc\nTolerance3StdDevHorz=0.02\n"
                 "LBandDatumRefYear=0\nAntHeight=1.75\nTolerance1PPTime6SV=45\n",
                 [](Importer& im, const CGPSConfig::LegacyImport&) {
                     const structProfileG2* p = im.config().GetProfile(0);
                     EXPECT_EQ(p->Reference.Latitude, 0.0);
                     EXPECT_EQ(p->Reference.Height, 0.0);
                     // Tolerance2 in the file is index 1 here. "abc" is no number, so the field
                     // keeps its 4.0 just as if the key were missing.
                     EXPECT_EQ(p->Tolerance[1].PDOP, 4.0);
                     EXPECT_EQ(p->Tolerance[2].StdDevHorz, 0.02);
                     // Horizontal was given and vertical was not: one key of a group doesn't
                     // disturb its neighbour.
                     EXPECT_EQ(p->Tolerance[2].StdDevVert, 0.03);
                     EXPECT_EQ(p->Tolerance[0].RealTime, 1);
                     // Each time has a fallback of its own, 30 for four satellites and 10 for
                     // eight, while the 45 given for six is taken.
                     EXPECT_EQ(p->Tolerance[0].PPTime4SV, 30);
                     EXPECT_EQ(p->Tolerance[0].PPTime6SV, 45);
                     EXPECT_EQ(p->Tolerance[0].PPTime8SV, 10);
                     // A year of 0 in the file is not stored but replaced by 2000.
                     EXPECT_EQ(p->LBand.DatumRefYear, 2000);
                     EXPECT_EQ(p->Antenna.Height, 1.75);
                     EXPECT_EQ(p->AutoRecord.Mode, 1);
                     EXPECT_EQ(p->Radio.Frequency, 0.0);
                 }},
        FileCase{"a password in the older controllers' protected form reads as empty and is counted",
                 "[INSTRUMENT]\n[GNSS01]\nGNSSProfile=R\nGNSSMode=16\nNTRIPPassword=AQCSDWQKny5XSuSDtHoIjP/Xe+dFTP\n",
                 [](Importer& im, const CGPSConfig::LegacyImport&) {
                     EXPECT_EQ(CharText::Get(im.config().GetProfile(0)->NTRIP.Password), "");
                     EXPECT_EQ(im.config().TakeLegacySecretCount(), 1);
                 }},
        FileCase{"an unreadable file changes nothing", QByteArray("\x00\x01\x02 binary", 10),
                 [](Importer& im, const CGPSConfig::LegacyImport& r) {
                     // The bytes are passed with their length, 3 control bytes and 7 characters
                     // making 10, because the leading zero byte would otherwise end the text at
                     // once.
                     EXPECT_EQ(r.profiles, 0);
                     // A result type of 0 says that the file gave none.
                     EXPECT_EQ(r.instrumentType, 0);
                     EXPECT_GT(im.config().GetProfileCount(), 0);
                 }}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return "Case" + std::to_string(info.index); });

// The import into memory succeeds and just the writing of Settings.xml fails. The result then
// hands the ini sections back, so that the caller can keep what was not saved.
TEST(LegacyImport, AFailedSaveIsReportedAndKeepsTheSections)
{
    Importer im;
    QStringList told;
    // Collects what the store reports; one failed save has to give one message.
    im.store.SetProblemReporter([&](const CSettingsProblem& p) { told << p.Message(); });
    ASSERT_TRUE(QDir().mkpath(CSettingsXML::DefaultPath())); // a folder in the file's place
    const CGPSConfig::LegacyImport r = im.Run(kTwoRovers);
    // The profiles count as imported even though the save after them failed.
    EXPECT_EQ(r.profiles, 3);
    EXPECT_EQ(r.saved, 0);
    EXPECT_EQ(told.size(), 1);
    ASSERT_EQ(r.groups.size(), 4);
    // The profile sections come first and INSTRUMENT last, although INSTRUMENT opens the file.
    EXPECT_EQ(r.groups[0].first, "GNSS01");
    // The keys are handed back as they were read, the password in plain text included, so nothing
    // is lost when the file could not be written.
    EXPECT_TRUE(r.groups[0].second.contains(qMakePair(QString("NTRIPPassword"), QString("secret-one"))));
    EXPECT_EQ(r.groups[3].first, "INSTRUMENT");
}
