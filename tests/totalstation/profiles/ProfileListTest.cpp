// The driver's instrument profile lists: what Settings.xml gives, what a
// save writes back, and the list operations and values the pages use.
#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include "menus/MenuTestSupport.h"
#include "setup/TraverseCtrl.h"
#include "tools/lx/CgPoint.h"
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/settings/SettingsTestSupport.h"
#include "ui/settings/SettingsXML.h"

using namespace menutest;

namespace {

// Sealed secrets use a key of their own for the run, never the user's.
struct KeyFolder
{
    KeyFolder() { qputenv("QV_SECRET_FOLDER", dir.path().toLocal8Bit()); }
    QTemporaryDir dir;
};
const KeyFolder g_keyFolder;

QByteArray settingsFile(const char* body)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KSettings Version=\"2.2\">") + body
           + "</KSettings>\n";
}

QByteArray tsProfile(const char* description, const char* model)
{
    QByteArray p = QByteArray("<Profile><Description>") + description + "</Description>";
    if (model)
        p += QByteArray("<Model>") + model + "</Model>";
    return p + "</Profile>";
}

template <class List>
QStringList names(const List& list)
{
    QStringList out;
    for (const auto& p : list)
        out << p->GetDescription() + QStringLiteral("/") + QString::number(p->GetModel(), 16);
    return out;
}

// A store with the driver as the owner of its two profile sections; the
// driver goes first, as it does in the program.
struct Loaded
{
    Loaded()
    {
        store.SetProblemReporter([](const CSettingsProblem&) {});
        t.RegisterProfileSections(store);
    }
    CSettingsXML store;
    T2 t;
};

void expectXmllintAccepts(const QString& path)
{
    bool available = false;
    const QString complaint = settingstest::xmllintComplaint(path, &available);
    if (!available)
        return; // the profile checks stand on their own
    EXPECT_TRUE(complaint.isEmpty()) << complaint.toStdString();
}

// Each case starts from the same application (instrument type 64).
class ProfileLists : public MenuTest
{
};
class ProfileValues : public MenuTest
{
};

const QStringList kDefaultTs = {"Total Station Demo/1", "Sample/0"};
const QStringList kDefaultLaser = {"3D Farlo/20000002", "Farlo K472/20000008"};

} // namespace

TEST_F(ProfileLists, SettingsFilesGiveTheListsTheyShouldAndSurviveRoundTrips)
{
    const struct
    {
        const char* name;
        QByteArray file; // empty: no file at all
        QStringList ts, laser;
        QString current; // description of the current total-station profile
    } cases[] = {
        {"no file", QByteArray(), kDefaultTs, kDefaultLaser, "Sample"},
        {"no profile sections", settingsFile("<INSTRUMENT><Type>2</Type></INSTRUMENT>"), kDefaultTs, kDefaultLaser,
         "Sample"},
        {"a stored robot",
         settingsFile("<TS_Profiles><Selected_TS>1</Selected_TS><Selected_Demo>0</Selected_Demo>"
                      + tsProfile("Total Station Demo", "1") + tsProfile("Robot", "65537") + "</TS_Profiles>"),
         {"Total Station Demo/1", "Robot/10001"}, kDefaultLaser, "Robot"},
        {"no demo profile stored, a selection outside the list",
         settingsFile("<TS_Profiles><Selected_TS>9</Selected_TS>" + tsProfile("Robot", "65537") + "</TS_Profiles>"),
         {"Robot/10001", "Total Station Demo/1"}, kDefaultLaser, "Robot"},
        {"a negative selection",
         settingsFile("<TS_Profiles><Selected_TS>-3</Selected_TS>" + tsProfile("Robot", "65537")
                      + tsProfile("Yard", "65538") + "</TS_Profiles>"),
         {"Robot/10001", "Yard/10002", "Total Station Demo/1"}, kDefaultLaser, "Robot"},
        {"a profile without a model and two of one description",
         settingsFile("<TS_Profiles>" + tsProfile("Bare", nullptr) + tsProfile("Twin", "65537")
                      + tsProfile("Twin", "65538") + "</TS_Profiles>"),
         {"Bare/0", "Twin/10001", "Twin/10002", "Total Station Demo/1"}, kDefaultLaser, "Bare"},
        {"laser profiles of a total-station model are dropped",
         settingsFile("<Farlo_Profiles><Selected_Farlo>1</Selected_Farlo>" + tsProfile("Wrong", "65537")
                      + tsProfile("Meter", "536870916") + "</Farlo_Profiles>"),
         kDefaultTs, {"Meter/20000004"}, "Sample"},
        {"an empty laser list on load gets the sample",
         settingsFile("<Farlo_Profiles><Selected_Farlo>0</Selected_Farlo></Farlo_Profiles>"), kDefaultTs,
         {"Farlo Sample/20000002"}, "Sample"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::TempFolder dir;
        if (!c.file.isEmpty())
            dir.write("Settings.xml", c.file);
        QByteArray saved;
        {
            Loaded l;
            l.store.Load(dir.file("Settings.xml"));
            EXPECT_EQ(names(l.t.TsProfiles()), c.ts);
            EXPECT_EQ(names(l.t.LaserProfiles()), c.laser);
            EXPECT_EQ(l.t.GetTsProfile()->GetDescription(), c.current);
            // The driver works with the current profile's model (none for a
            // profile without one), not with a default laser profile's.
            const unsigned model = l.t.GetTsProfile()->GetModel();
            EXPECT_EQ(l.t.GetModelRecord().ModelCode, model ? model : T2_NO_MODEL);
            EXPECT_EQ(l.t.GetLaserRecord().ModelCode, T2_NO_MODEL);
            ASSERT_EQ(l.store.SaveToFile(dir.file("Out.xml")), 1);
            saved = dir.read("Out.xml");
            expectXmllintAccepts(dir.file("Out.xml"));
        }
        // What was written reads back to the same lists and writes the same bytes.
        Loaded again;
        again.store.Load(dir.file("Out.xml"));
        EXPECT_EQ(names(again.t.TsProfiles()), c.ts);
        EXPECT_EQ(names(again.t.LaserProfiles()), c.laser);
        EXPECT_EQ(again.t.GetTsProfile()->GetDescription(), c.current);
        ASSERT_EQ(again.store.SaveToFile(dir.file("Again.xml")), 1);
        EXPECT_EQ(dir.read("Again.xml"), saved);
    }
}

TEST_F(ProfileLists, SavingDropsInvalidProfilesFromTheListAndKeepsTheSelection)
{
    qvtest::TempFolder dir;
    dir.write("Settings.xml",
              settingsFile("<TS_Profiles><Selected_TS>2</Selected_TS>" + tsProfile("Total Station Demo", "1")
                           + tsProfile("Broken", "-2004353024") + tsProfile("Robot", "65537")
                           + "</TS_Profiles><FutureThing><Keep>me</Keep></FutureThing>"));
    Loaded l;
    l.store.Load(dir.file("Settings.xml"));
    ASSERT_EQ(names(l.t.TsProfiles()), (QStringList{"Total Station Demo/1", "Broken/88880000", "Robot/10001"}));
    EXPECT_EQ(l.t.GetTsProfile()->GetDescription(), "Robot");
    ASSERT_EQ(l.store.SaveToFile(dir.file("Out.xml")), 1);
    EXPECT_EQ(names(l.t.TsProfiles()), (QStringList{"Total Station Demo/1", "Robot/10001"}));
    EXPECT_EQ(l.t.GetSelectedTsIndex(), 1); // still the robot
    const QByteArray out = dir.read("Out.xml");
    EXPECT_FALSE(out.contains("Broken"));
    EXPECT_TRUE(out.contains("<Selected_TS>1</Selected_TS>"));
    EXPECT_TRUE(settingstest::rootChildren(out).contains("FutureThing"));
    EXPECT_TRUE(out.contains("<Keep>me</Keep>"));
    expectXmllintAccepts(dir.file("Out.xml"));
}

TEST_F(ProfileLists, AnEmptiedLaserListIsRefilledOnSave)
{
    qvtest::TempFolder dir;
    Loaded l;
    l.store.Load(dir.file("Settings.xml"));
    l.t.DeleteLaserProfiles();
    ASSERT_TRUE(l.t.LaserProfiles().empty());
    ASSERT_EQ(l.store.SaveToFile(dir.file("Out.xml")), 1);
    EXPECT_EQ(names(l.t.LaserProfiles()), kDefaultLaser);
    EXPECT_EQ(settingstest::rootChildren(dir.read("Out.xml")).count("Farlo_Profiles"), 1);
}

TEST_F(ProfileLists, ChangesOfTheCurrentProfileReachTheFileThroughTheSettingsSave)
{
    qvtest::TempFolder dir;
    dir.write("Settings.xml", settingsFile("<TS_Profiles><Selected_TS>0</Selected_TS>" + tsProfile("Robot", "65537")
                                           + "<Profile><Description>Meter</Description></Profile></TS_Profiles>"));
    Loaded l;
    l.store.Load(dir.file("Settings.xml"));
    l.t.SetEdmTolerance(12.5, 4);
    l.t.GetTsProfile()->GetPort(0)->SetBluetooth(QString(), QString(), QString(), QStringLiteral("4711"), QString());
    const QByteArray programFolder = qgetenv("QV_PROGRAM_FOLDER");
    qputenv("QV_PROGRAM_FOLDER", dir.path().toLocal8Bit());
    const int written = l.t.SaveProfileSettings();
    qputenv("QV_PROGRAM_FOLDER", programFolder);
    ASSERT_EQ(written, 1);
    const QByteArray saved = dir.read("Settings.xml");
    EXPECT_TRUE(saved.contains("<HorzAngle>12.5")) << saved.constData();
    EXPECT_FALSE(saved.contains("4711")); // the PIN only sealed

    Loaded again;
    again.store.Load(dir.file("Settings.xml"));
    EXPECT_DOUBLE_EQ(again.t.GetHzAngleTolerance(), 12.5);
    EXPECT_EQ(again.t.GetTsProfile()->GetPort(0)->GetBluetoothPIN(), "4711");
}

TEST_F(ProfileLists, ALaserSelectionDoesNotCostTheTotalStationProfileItsModel)
{
    // Selecting a laser meter takes the model off the current total-station
    // copy; copying that copy back must not make its list entry invalid.
    T2 t;
    t.AddTsProfile(QStringLiteral("Robot"));
    ASSERT_EQ(t.SelectModel(0x10001, 0), 1);
    t.SyncProfileWithList(0);
    t.AddLaserProfile(QStringLiteral("Meter"));
    ASSERT_EQ(t.GetTsProfile()->GetModel(), T2_NO_MODEL);
    t.SyncProfileWithList(0);
    ASSERT_EQ(t.TsProfiles().size(), 1u);
    EXPECT_EQ(t.TsProfiles()[0]->GetModel(), 0x10001u);
}

TEST_F(ProfileLists, ListOperationsAtTheirEdges)
{
    // The target list takes its indexes from every profile selected.
    QStringList targetIndexesFrom;
    t2Services().loadTargetIndexes = [&](const CProfileT2& p) { targetIndexesFrom << p.GetDescription(); };
    T2 t;
    t.EnsureDemoProfile();
    ASSERT_EQ(names(t.TsProfiles()), kDefaultTs);
    EXPECT_EQ(targetIndexesFrom, (QStringList{"Total Station Demo", "Sample"}));
    t2Services() = T2ProgramServices();
    ASSERT_EQ(t.GetSelectedTsIndex(), 1);
    ASSERT_EQ(t.GetSelectedDemoIndex(), 0);

    // A second profile of an existing description is not added.
    t.AddTsProfile(QStringLiteral("Robot"));
    ASSERT_EQ(t.GetSelectedTsIndex(), 2);
    t.AddTsProfile(QStringLiteral("Sample"));
    EXPECT_EQ(t.TsProfiles().size(), 3u);
    EXPECT_EQ(t.GetSelectedTsIndex(), 2);
    EXPECT_EQ(t.GetTsProfile()->GetDescription(), "Robot");

    // The uniqueness test compares exactly and can copy over the entry.
    CProfileT2 changed(*t.GetTsProfile());
    changed.EdmMax = 777.0;
    changed.SetDescription(QStringLiteral("robot"));
    EXPECT_TRUE(t.IsProfileNameUnique(changed, 1));
    changed.SetDescription(QStringLiteral("Robot"));
    EXPECT_FALSE(t.IsProfileNameUnique(changed, 1));
    EXPECT_DOUBLE_EQ(t.TsProfiles()[2]->EdmMax, 777.0);

    // Deleting selects the first entry; a demo profile there is selected as
    // the demo profile.
    t.DeleteTsProfile(2);
    EXPECT_EQ(names(t.TsProfiles()), kDefaultTs);
    EXPECT_EQ(t.GetSelectedDemoIndex(), 0);
    EXPECT_EQ(t.GetTsProfile()->GetModel(), 1u);
    t.DeleteTsProfile(5); // not in the list: nothing
    EXPECT_EQ(t.TsProfiles().size(), 2u);

    // Deleting the only profile leaves the current profile as it was.
    T2 lone;
    lone.AddTsProfile(QStringLiteral("Only"));
    lone.GetTsProfile()->EdmMin = 3.0;
    lone.DeleteTsProfile(0);
    EXPECT_TRUE(lone.TsProfiles().empty());
    EXPECT_EQ(lone.GetTsProfile()->GetDescription(), "Only");
    EXPECT_DOUBLE_EQ(lone.GetTsProfile()->EdmMin, 3.0);

    // Sync moves values both ways between the current copy and its entry.
    lone.AddTsProfile(QStringLiteral("Next"));
    lone.GetTsProfile()->EdmMin = 9.0;
    lone.SyncProfileWithList(0);
    EXPECT_DOUBLE_EQ(lone.TsProfiles()[0]->EdmMin, 9.0);
    lone.GetTsProfile()->EdmMin = 1.0;
    lone.SyncProfileWithList(1);
    EXPECT_DOUBLE_EQ(lone.GetTsProfile()->EdmMin, 9.0);
}

TEST_F(ProfileValues, AccessorsStoreWhatTheyMayAndNothingElse)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x10001, 1), 1);
    const struct
    {
        double value;
        int kind;
        double stored;
    } tolerances[] = {{-0.5, 4, 0.5}, {-0.5, 5, 0.5}, {-0.02, 6, 0.02}, {-0.5, 1, -0.5}, {250.0, 2, 250.0},
                      {0.003, 3, 0.003}};
    for (const auto& c : tolerances) {
        t.SetEdmTolerance(c.value, c.kind);
        EXPECT_DOUBLE_EQ(t.GetEdmTolerance(c.kind), c.stored) << c.kind;
    }
    const CProfileT2 before(*t.GetTsProfile());
    t.SetEdmTolerance(9.0, 7);
    EXPECT_DOUBLE_EQ(t.GetEdmTolerance(7), 0.0);
    t.SetPrismOffset(0.03, 3);
    EXPECT_DOUBLE_EQ(t.GetTsProfile()->PrismOffsetFS, before.PrismOffsetFS);
    EXPECT_DOUBLE_EQ(t.GetTsProfile()->PrismOffsetBS, before.PrismOffsetBS);
    t.SetPrismOffset(0.03, 2);
    EXPECT_DOUBLE_EQ(t.GetTsProfile()->PrismOffsetBS, 0.03);

    // Guide-light levels need their command.
    ASSERT_TRUE(t.GetModelRecord().GuideLightMediumCommand.Length != 0
                || t.GetModelRecord().GuideLightLowCommand.Length != 0
                || t.GetModelRecord().GuideLightHighCommand.Length != 0);
    t.ModelRecord().GuideLightLowCommand.Length = 1;
    t.ModelRecord().GuideLightMediumCommand.Length = 0;
    t.ModelRecord().GuideLightHighCommand.Length = 1;
    EXPECT_EQ(t.SetGuideLightLevel(1), 1);
    EXPECT_EQ(t.SetGuideLightLevel(2), 0);
    EXPECT_EQ(t.GetGuideLightLevel(), 1);
    EXPECT_EQ(t.SetGuideLightLevel(0), 0);
    EXPECT_EQ(t.SetGuideLightLevel(3), 1);
    EXPECT_EQ(t.GetGuideLightLevel(), 3);

    T2SearchSettings s;
    s.Mode = 128;
    s.RangeHorz = 12.0;
    t.SetSearchSettings(s);
    EXPECT_TRUE(t.UsesSearchMode64Or128());
    EXPECT_DOUBLE_EQ(t.GetSearchSettings().RangeHorz, 12.0);
    s.Mode = 32;
    t.SetSearchSettings(s);
    EXPECT_FALSE(t.UsesSearchMode64Or128());

    COMSetting port;
    t.GetTsProfile()->GetPort(1)->Baud = 4800;
    EXPECT_EQ(t.CopyProfilePort(1, port), 1);
    EXPECT_EQ(port.Baud, 4800);
    EXPECT_EQ(t.CopyProfilePort(2, port), 0);
}

TEST_F(ProfileValues, TrackingEdmModesBelongToFiveModels)
{
    const struct
    {
        std::uint32_t code;
        int index;
        bool tracking;
    } cases[] = {{0x100004, 3, true},    {0x100004, 2, false},  {0x4000008, 14, true}, {0x80020002, 8, true},
                 {0x80010002, 13, true}, {0x10001, 3, false},   {0x100008, 0, false}};
    for (const auto& c : cases) {
        T2 t;
        t.GetTsProfile()->SetModel(c.code);
        t.GetTsProfile()->EdmModeIndex = c.index;
        EXPECT_EQ(t.IsTrackingEdmModeSelected(), c.tracking) << std::hex << c.code << " " << c.index;
    }
}

class ProfileQuestions : public MenuTest
{
};

TEST_F(ProfileQuestions, ToleranceCheckAsksOnlyWhenADifferenceIsTooLarge)
{
    const struct
    {
        double dHz, dV, dDist;
        int answer; // -1: no question expected
        int result;
        const char* says;
    } cases[] = {
        {5.0, -5.0, 0.005, -1, 1, nullptr},
        {-45.0, 0.0, 0.0, IDOK, 1, "horizontal angles differ by more than the tolerance (30\")."},
        {0.0, 31.0, 0.0, IDCANCEL, 0, "vertical angles"},
        {0.0, 0.0, -0.02, IDCANCEL, 0, "distances differ"},
    };
    for (const auto& c : cases) {
        T2 t;
        QString asked;
        if (c.answer >= 0)
            ModalScript::QueueAnswer([&asked, answer = c.answer](CDialog*, const QString& text) {
                asked = text;
                return answer;
            });
        EXPECT_EQ(t.CheckTolerances(QStringLiteral("Check"), c.dHz, c.dV, c.dDist), c.result);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        if (c.says) {
            EXPECT_TRUE(asked.contains(QLatin1String(c.says))) << asked.toStdString();
            EXPECT_TRUE(asked.endsWith(CLoadStr(35511))) << asked.toStdString();
        }
    }
}

TEST_F(ProfileQuestions, AutomaticLayoutByInstrumentTypeAndModel)
{
    const struct
    {
        int type;
        std::uint32_t code;
        int laserOnly;
        bool can, layout;
    } cases[] = {
        {2, 0x10001, 0, true, false},     {2, 0x10001, 1, false, false}, {2, 0x10002, 0, false, false},
        {256, 0x20000004, 1, true, true}, {256, 0x20000008, 0, false, false}, {3, 0x10001, 0, false, false},
        {64, 0x40001, 0, false, false},   {2, 0x40001, 0, true, false},
    };
    for (const auto& c : cases) {
        App().instrumentType = c.type;
        T2 t;
        ASSERT_EQ(t.SelectModel(c.code, 0), 1);
        EXPECT_EQ(t.CanAutoLocate(c.laserOnly), c.can) << c.type << " " << std::hex << c.code;
        EXPECT_EQ(t.IsLaserLayoutMode(), c.layout) << c.type << " " << std::hex << c.code;
    }
    // The flag, and the instrument bar hears of a change only.
    App().instrumentType = 2;
    int redraws = 0;
    std::vector<int> reflectorless;
    t2Services().redrawInstrumentBar = [&] { ++redraws; };
    t2Services().useReflectorlessTargets = [&](int on) { reflectorless.push_back(on); };
    T2 t;
    ASSERT_EQ(t.SelectModel(0x10001, 0), 1);
    t.SetLaserLayoutMode(1);
    t.SetLaserLayoutMode(1);
    EXPECT_TRUE(t.IsLaserLayoutMode());
    t.SetLaserLayoutMode(0);
    EXPECT_FALSE(t.IsLaserLayoutMode());
    EXPECT_EQ(redraws, 2);
    EXPECT_EQ(reflectorless, (std::vector<int>{1, 1, 0}));
    t2Services() = T2ProgramServices();
}

TEST_F(ProfileQuestions, StationOrientedAsksTheControllersOrientation)
{
    CgPoint station;
    const struct
    {
        int type;
        std::uint32_t code;
        bool withStation;
        int observed;
        int oriented;
    } cases[] = {
        {2, 0x10001, true, 1, 1},
        {2, 0x10001, true, 0, 0}, // a total station needs its backsight observed
        {256, 0x20000004, true, 0, 1}, // a laser meter does not
        {2, 0x10001, false, 1, 0},
    };
    for (const auto& c : cases) {
        TraverseCtrl controller;
        COrientate& o = controller.GetCurrentOrientation();
        o.StationPoint = c.withStation ? &station : nullptr;
        o.StationSet = 1;
        o.HeightSet = 1;
        o.BacksightObserved = c.observed;
        App().Reset();
        App().instrumentType = c.type;
        App().traverse = &controller;
        T2 t;
        ASSERT_EQ(t.SelectModel(c.code, 0), 1);
        EXPECT_EQ(t.IsStationOriented(), c.oriented) << c.type << " " << c.observed;
        App().Reset();
    }
    T2 none;
    EXPECT_EQ(none.IsStationOriented(), 0); // no controller at all
}

TEST_F(ProfileQuestions, CombosListOneKindAndStoreTheirSelectionBack)
{
    CWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, CRect(0, 0, 320, 240)));
    CComboEx combo;
    ASSERT_TRUE(combo.Create(&parent, CRect(10, 10, 200, 120), 3001));
    const auto entries = [&] {
        QStringList out;
        for (int i = 0; i < combo.GetCount(); ++i)
            out << combo.GetLBText(i) + QStringLiteral("=") + QString::number(combo.GetItemData(i));
        return out;
    };

    T2 t;
    t.EnsureDemoProfile();               // demo 0, Sample 1
    t.AddTsProfile(QStringLiteral("Robot")); // 2, selected
    t.FillTsProfileCombo(&combo, 2);
    EXPECT_EQ(entries(), (QStringList{"Sample=1", "Robot=2"}));
    EXPECT_EQ(combo.GetSelText(), "Robot");
    EXPECT_EQ(t.GetSelectedTsIndex(), 2);

    // The demo kind adds to what the combo holds.
    t.FillTsProfileCombo(&combo, 3);
    EXPECT_EQ(entries(), (QStringList{"Sample=1", "Robot=2", "Total Station Demo=0"}));
    EXPECT_EQ(combo.GetSelData(), 0);

    // Laser meters of the two device models are not offered.
    t.EnsureLaserProfiles();
    t.AddLaserProfile(QStringLiteral("Pocket"));
    t.FillLaserProfileCombo(&combo);
    EXPECT_EQ(entries(), (QStringList{"3D Farlo=0", "Pocket=2"}));
    EXPECT_EQ(combo.GetSelData(), 2);
    EXPECT_EQ(t.GetSelectedLaserIndex(), 2);

    // An empty combo leaves the stored selection alone.
    T2 empty;
    empty.FillTsProfileCombo(&combo, 2);
    EXPECT_EQ(combo.GetCount(), 0);
    EXPECT_EQ(empty.GetSelectedTsIndex(), 0);
}
