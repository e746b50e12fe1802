// The tolerance mode page through its tree: the checks' boundaries and the
// last failure reported with its item focused, Escape held to the checks,
// the solution list by the model's mask in its order, post-processing items
// only for models that log for it, commits of the headings, the solution and
// the standard deviations (in feet for a feet job), and the name field.
#include <QImage>
#include <gtest/gtest.h>

#include "PageShots.h"
#include "gnss/config/pages/PageGPSCfgTol.h"
#include "gnss/config/structToleranceG2.h"
#include "gnss/core/G2.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"
#include "ui/units/CSurveyUtility.h"

using namespace dlgtest;
using Tol = CPageGPSCfgTol;

namespace {

// The row edited as a user would: its window takes the value, then commits.
void Enter(COptionTreeItemEdit* row, const QString& text)
{
    // A fatal assertion leaves just this helper, so a missing row fails the test but the caller's
    // next statements still run.
    ASSERT_NE(row, nullptr);
    row->BeginEdit();
    row->SetEditText(text);
    row->CommitChanges();
}

void Tick(COptionTreeItemCheckBox* box, bool on)
{
    ASSERT_NE(box, nullptr);
    box->BeginEdit();
    // The tick is set between BeginEdit and CommitChanges because the page reacts to the commit: a
    // heading stores its flag and folds or unfolds its items at that moment.
    box->SetCheck(on ? TRUE : FALSE);
    box->CommitChanges();
}

void Choose(COptionTreeItemComboBox* list, int data)
{
    ASSERT_NE(list, nullptr);
    list->BeginEdit();
    // Selects by the code stored with the entry, not by its position, so a caller passes 2048
    // rather than an index that shifts with the model's mask.
    list->SelectByData(data, TRUE);
    list->CommitChanges();
}

// Reads the codes in displayed order, so a comparison also proves the sorting. A null list yields
// an empty result instead of a crash.
QList<int> ListData(COptionTreeItemComboBox* list)
{
    QList<int> out;
    for (int i = 0; list && i < list->GetCount(); ++i)
        out << int(list->GetItemData(i));
    return out;
}

// Each test starts from a model that offers every optional item and a mode that passes all checks,
// so a refusal comes from what the test itself entered. Run drives one page from opening to
// result.
class PageGPSCfgTolTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        units.SetUnitLen(UL_Metre);
        // Three decimals give the "0.020m" that the format test expects for 0.02.
        units.SetPrecLen(3);
        App().SetUtility(&units);
        G2ReceiverModel& m = config().CurrentModel;
        // One bit per solution type. The page must list them as 8, 32, 2048, 0x8000, the reverse
        // of the order written here.
        m.SolutionTypes = 0x8000 | 2048 | 32 | 8;
        m.ElevationMask = 1;
        // The post-processing items need this and PostProcessing both nonzero; with either at 0
        // the page leaves them out.
        m.ReceiverLoggingKind = 8;
        m.PostProcessing = 1;
        mode() = structToleranceG2();
        // Both deviations must be above zero, since the checks refuse 0 and no page could then
        // close.
        mode().StdDevHorz = 0.02;
        mode().StdDevVert = 0.03;
        mode().Solution = 0x8000;
    }
    void TearDown() override
    {
        // The application holds a bare pointer to the fixture's units member, so it is cleared
        // before the fixture is destroyed.
        App().SetUtility(nullptr);
        DialogTest::TearDown();
    }
    CGPSConfig& config() { return g2.GetConfig(); }
    // Returns a reference into the working profile, so tests see what the page has stored even
    // while it is still open.
    structToleranceG2& mode() { return config().WorkingProfile.Tolerance[1]; }
    // Runs the page on mode 2 (index 1): the act while it is up, then its
    // button (or Escape). True when the page closed; its messages go to told.
    bool Run(const std::function<void(Tol&)>& act, QStringList* told = nullptr, bool escape = false)
    {
        Tol page(config());
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            act(page);
            // Queued after act has run, so that messages raised by act can have their own answers
            // and this one is left for the refusal that the button or Escape may bring.
            ModalScript::QueueAnswer([told](CDialog*, const QString& text) {
                if (told)
                    *told << text;
                return 0;
            });
            return escape ? IDCANCEL : IDOK;
        });
        const int result = page.DoModalForMode(1);
        // When the page closes without a message, the inner answer is never used. Left in the
        // queue, it would answer the next page or message instead.
        ModalScript::Clear();
        // Escape counts here too: with values that pass, the page ends with IDOK even though the
        // script answered IDCANCEL.
        return result == IDOK;
    }

    CSurveyUtility units;
    G2 g2;
};

TEST_F(PageGPSCfgTolTest, ChecksReportTheLastFailureAndFocusItsItem)
{
    struct Case
    {
        const char* what;
        std::function<void(Tol&)> enter;
        int message; // 0: the page closes
        int focus;   // edit item, or -1 none/usage
    };
    // Builds the action for a case that changes one row. The text is captured as a pointer, which
    // suits string literals because they outlive the lambda.
    auto edit = [](int which, const char* text) {
        return [which, text](Tol& p) { Enter(p.Edit(which), QString::fromLatin1(text)); };
    };
    const Case cases[] = {
        {"as they stand", [](Tol&) {}, 0, -1},
        {"elevation 0", edit(Tol::Elevation, "0"), 0, -1},
        {"elevation 89", edit(Tol::Elevation, "89°"), 0, -1},
        {"elevation 90", edit(Tol::Elevation, "90"), Tol::TextBadElevation, Tol::Elevation},
        {"PDOP 1.00", edit(Tol::Pdop, "1.00"), 0, -1},
        {"PDOP 0.99", edit(Tol::Pdop, "0.99"), Tol::TextBadPdop, Tol::Pdop},
        {"3 satellites", edit(Tol::Satellites, "3"), 0, -1},
        {"2 satellites", edit(Tol::Satellites, "2"), Tol::TextBadSatellites, Tol::Satellites},
        {"horizontal sigma 0", edit(Tol::StdDevHorz, "0"), Tol::TextBadStdDevHorz, Tol::StdDevHorz},
        {"vertical sigma 0", edit(Tol::StdDevVert, "0"), Tol::TextBadStdDevVert, Tol::StdDevVert},
        {"no observation", edit(Tol::Observations, "0"), Tol::TextBadObservations, Tol::Observations},
        {"elevation and satellites bad: satellites told",
         [](Tol& p) {
             // 90 and 2 each fail alone. Together exactly one message is expected, the one for the
             // satellites, because the later check replaces the earlier result.
             Enter(p.Edit(Tol::Elevation), "90");
             Enter(p.Edit(Tol::Satellites), "2");
         },
         Tol::TextBadSatellites, Tol::Satellites},
        {"neither real time nor post-processing",
         [](Tol& p) {
             Tick(p.RealTimeItem(), false);
             Tick(p.PostProcessItem(), false);
         },
         Tol::TextNothingOn, -1},
        {"post-processing only, usage auto start",
         [](Tol& p) {
             Tick(p.RealTimeItem(), false);
             Tick(p.PostProcessItem(), true);
             Choose(p.UsageItem(), 1);
         },
         Tol::TextBadUsage, -1},
        {"post-processing only, usage manual start",
         [](Tol& p) {
             Tick(p.RealTimeItem(), false);
             Tick(p.PostProcessItem(), true);
             Choose(p.UsageItem(), 2);
         },
         Tol::TextBadUsage, -1},
        {"post-processing only, usage always",
         [](Tol& p) {
             Tick(p.RealTimeItem(), false);
             Tick(p.PostProcessItem(), true);
             Choose(p.UsageItem(), 0);
         },
         0, -1},
    };
    const structToleranceG2 start = mode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A refused value stays in the mode, so without this reset the 90 of one case would make
        // the following ones fail.
        mode() = start;
        COptionTreeItem* expected = nullptr;
        COptionTreeItem* reported = nullptr;
        QStringList told;
        const bool closed = Run(
            [&](Tol& p) {
                c.enter(p);
                // The items belong to the page, so they are looked up while it is up. After Run
                // both pointers are just compared, never followed.
                expected = c.focus >= 0 ? static_cast<COptionTreeItem*>(p.Edit(c.focus))
                           : c.message == Tol::TextBadUsage ? p.UsageItem() : nullptr;
                // Committed rows such as the elevation still wait for the button, so they are
                // stored first and Check is then called directly to learn which item it reports.
                p.StoreValues();
                p.Check(&reported);
            },
            &told);
        EXPECT_EQ(closed, c.message == 0);
        EXPECT_EQ(told, c.message ? QStringList{CLoadStr(c.message)} : QStringList());
        EXPECT_EQ(reported, expected);
    }
    // The refused value stays stored until corrected.
    mode() = start;
    Run([&](Tol& p) { Enter(p.Edit(Tol::Elevation), "90"); });
    EXPECT_EQ(mode().SVElevation, 90);
}

TEST_F(PageGPSCfgTolTest, EscapeIsHeldToTheChecksAndARefusalFocusesTheItem)
{
    QStringList told;
    EXPECT_FALSE(Run(
        [&](Tol& p) {
            Enter(p.Edit(Tol::Pdop), "0.5");
            QStringList first;
            ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
                first << text;
                return 0;
            });
            // Presses OK from inside act, so the page is still up after the refusal and its
            // selected row can be examined. The Escape that follows must then be refused a second
            // time, which told records.
            p.OnOK();
            EXPECT_EQ(first, QStringList{CLoadStr(Tol::TextBadPdop)});
            EXPECT_EQ(p.Tree().GetSelectedItem(), p.Edit(Tol::Pdop));
        },
        &told, true));
    EXPECT_EQ(told, QStringList{CLoadStr(Tol::TextBadPdop)});
    told.clear();
    EXPECT_TRUE(Run([&](Tol& p) { Enter(p.Edit(Tol::Pdop), "2"); }, &told, true));
    EXPECT_TRUE(told.isEmpty());
    EXPECT_DOUBLE_EQ(mode().PDOP, 2.0);
}

TEST_F(PageGPSCfgTolTest, ValuesShownInTheirFormatsAndReadBack)
{
    mode().Description = QStringLiteral("Stakeout");
    mode().SVElevation = 12;
    mode().PDOP = 3.5;
    mode().CorrectionAge = 5.0;
    mode().PostProcess = 1;
    mode().PPUsage = 2;
    mode().AutoStore = 1;
    EXPECT_TRUE(Run([&](Tol& p) {
        // The title counts from one: index 1 is shown as mode 2.
        EXPECT_EQ(p.GetTitle(), QStringLiteral("Tolerance Mode 2"));
        EXPECT_EQ(p.NameEdit().GetWindowText(), QStringLiteral("Stakeout"));
        EXPECT_EQ(p.Edit(Tol::Elevation)->GetEditText(), QStringLiteral("12°"));
        EXPECT_EQ(p.Edit(Tol::Pdop)->GetEditText(), QStringLiteral("3.50"));
        EXPECT_EQ(p.Edit(Tol::CorrectionAge)->GetEditText(), QStringLiteral("5s"));
        EXPECT_EQ(p.Edit(Tol::StdDevHorz)->GetEditText(), QStringLiteral("0.020m"));
        EXPECT_EQ(p.TimeItem(0)->GetEditText(), QStringLiteral("30 s"));
        EXPECT_EQ(p.UsageItem()->GetItemData(p.UsageItem()->GetCurSel()), 2);
        EXPECT_TRUE(p.GroupItem(2)->GetCheck());
        EXPECT_FALSE(p.GroupItem(0)->GetCheck());
        // The model's codes in the list's own order, the mode's chosen exactly.
        EXPECT_EQ(ListData(p.SolutionItem()), (QList<int>{8, 32, 2048, 0x8000}));
        EXPECT_EQ(p.SolutionItem()->GetItemData(p.SolutionItem()->GetCurSel()), 0x8000);
        EXPECT_EQ(p.SolutionItem()->GetLBText(3), g2.GetSolutionTypeText(0x8000, 0));

        // Seconds are cut to whole numbers, not rounded: 7.9 is stored as 7, where rounding would
        // give 8.
        Enter(p.Edit(Tol::CorrectionAge), "7.9");
        Enter(p.TimeItem(4), "12 s");
        Enter(p.Edit(Tol::Satellites), "abc"); // unreadable: the value stays
        p.NameEdit().SetWindowText(QStringLiteral("Control"));
        // The name field is stored when it loses focus. Setting its text does not send that
        // notice, so it is sent by hand: control id in the low word, EN_KILLFOCUS in the high
        // word.
        p.WindowProc(WM_COMMAND, MAKELONG(WORD(Tol::IdName), EN_KILLFOCUS), 0);
        EXPECT_EQ(mode().Description, QStringLiteral("Control"));
    }));
    EXPECT_DOUBLE_EQ(mode().CorrectionAge, 7.0);
    EXPECT_EQ(mode().PPTime8SV, 12);
    // The unreadable "abc" leaves the 5 that a fresh structToleranceG2 holds.
    EXPECT_EQ(mode().SVComputed, 5);
}

TEST_F(PageGPSCfgTolTest, CommitsOfHeadingsSolutionAndStandardDeviations)
{
    // Set before Run builds the page, so its rows are filled and read in feet. The mode itself
    // stays in metres.
    units.SetUnitLen(UL_UsFoot);
    Run([&](Tol& p) {
        // A heading's commit stores its flag at once and folds its items.
        Tick(p.RealTimeItem(), false);
        EXPECT_EQ(mode().RealTime, 0);
        EXPECT_FALSE(p.RealTimeItem()->IsExpanded());
        Tick(p.RealTimeItem(), true);
        EXPECT_EQ(mode().RealTime, 1);
        EXPECT_TRUE(p.RealTimeItem()->IsExpanded());

        Choose(p.SolutionItem(), 2048);
        EXPECT_EQ(mode().Solution, 2048);

        // Other items wait for the button, until a standard deviation is
        // committed: then every value is stored.
        Enter(p.Edit(Tol::Pdop), "2.5");
        // 4.0 is the fresh structure's value; the 2.5 is so far just in the row.
        EXPECT_DOUBLE_EQ(mode().PDOP, 4.0);
        Enter(p.Edit(Tol::StdDevHorz), "0.1");
        EXPECT_DOUBLE_EQ(mode().PDOP, 2.5);
        // 0.1 US survey foot is 0.1 × 1200 / 3937 = 0.03048 m. The other way, 0.03 m is 0.098425
        // ft, hence the "0.098" expected for the vertical row.
        EXPECT_NEAR(mode().StdDevHorz, 0.1 * 1200.0 / 3937.0, 1e-9);
        EXPECT_TRUE(p.Edit(Tol::StdDevHorz)->GetEditText().startsWith(QStringLiteral("0.100")));
        // 0.03 m in US survey feet.
        EXPECT_TRUE(p.Edit(Tol::StdDevVert)->GetEditText().startsWith(QStringLiteral("0.098")));
    });
}

TEST_F(PageGPSCfgTolTest, ModelsWithoutPostProcessingShowNoneAndKeepItsValues)
{
    struct Case
    {
        const char* what;
        std::uint32_t loggingKind;
        int postProcessing;
        int elevationMask;
    };
    const Case cases[] = {
        {"no receiver logging", 0, 1, 1},
        {"no post-processing", 8, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config().CurrentModel.ReceiverLoggingKind = c.loggingKind;
        config().CurrentModel.PostProcessing = c.postProcessing;
        config().CurrentModel.ElevationMask = c.elevationMask;
        // Unlike the fixture's values, so that a page writing defaults for its absent items would
        // be noticed afterwards.
        mode().PostProcess = 1;
        mode().PPUsage = 1;
        mode().PPTime5SV = 44;
        // 95 would be refused if the elevation were checked, so the page closing proves the check
        // is skipped along with the item.
        mode().SVElevation = c.elevationMask ? 10 : 95; // not checked without its item
        EXPECT_TRUE(Run([&](Tol& p) {
            EXPECT_EQ(p.PostProcessItem(), nullptr);
            EXPECT_EQ(p.UsageItem(), nullptr);
            EXPECT_EQ(p.Edit(Tol::Elevation) != nullptr, c.elevationMask == 1);
        }));
        EXPECT_EQ(mode().PostProcess, 1);
        EXPECT_EQ(mode().PPUsage, 1);
        EXPECT_EQ(mode().PPTime5SV, 44);
    }
}

TEST_F(PageGPSCfgTolTest, AnIndexPastTheThreeModesOpensNothing)
{
    Tol page(config());
    // Serves as a probe: a page that did open would use up this answer, so one still pending after
    // both calls shows that none ran.
    ModalScript::QueueAnswer(IDOK);
    EXPECT_EQ(page.DoModalForMode(3), IDCANCEL);
    EXPECT_EQ(page.DoModalForMode(-1), IDCANCEL);
    EXPECT_EQ(ModalScript::PendingAnswers(), 1) << "no page ran";
    ModalScript::Clear();
}

TEST_F(PageGPSCfgTolTest, Screenshot)
{
    struct Shot
    {
        int w, h;
        const char* name;
    };
    mode().Description = QStringLiteral("RTK Fixed");
    mode().PostProcess = 1;
    for (const Shot shot : {Shot{640, 480, "tolerance_640x480"}, Shot{480, 640, "tolerance_480x640"}}) {
        SCOPED_TRACE(shot.name);
        App().SetScreen(shot.w, shot.h, true);
        App().landscape = shot.w > shot.h;
        QImage img;
        QImage end;
        Run([&](Tol& p) {
            // Taken inside act because the page exists just for the length of Run.
            img = pageshots::ShootAndCheck(p, shot.name, {&p.NameEdit(), &p.Tree()});
            // The last rows too: the group of automatic steps.
            p.Tree().EnsureVisible(p.GroupItem(2));
            // The joined name is a temporary that lives to the end of this statement, long enough
            // for the call to use its characters.
            end = pageshots::ShootAndCheck(p, (std::string(shot.name) + "_end").c_str(), {&p.Tree()});
        });
        EXPECT_EQ(img.size(), QSize(shot.w, shot.h));
        // Equal pictures would mean that EnsureVisible moved nothing and the last rows were never
        // captured.
        EXPECT_NE(img, end) << "the tree scrolled to its last rows";
    }
}

} // namespace
