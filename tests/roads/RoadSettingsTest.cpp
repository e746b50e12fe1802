// The road settings, their start dialog, the alignment list and the road
// tool bar driven through their controls with scripted answers: the mode
// boxes and the refresh's choice, the stake button, template and profile
// names, the start station and point, the list's groups, new and delete
// with the design file read back, the road bar's stepping, deleted
// alignments forgotten everywhere, failed saves told, and screenshots at
// 640 x 480.
#include "MenuButtonDriver.h"
#include "TemplateFixture.h"

#include <QFile>
#include <QFileInfo>

#include "design/CrossSectsQV.h"
#include "design/GradeModelQV.h"
#include "design/landxml/LandXML.h"
#include "design/surface/SurfaceQV.h"
#include "platform/mfc/ModalScript.h"
#include "roads/AlignSettings.h"
#include "roads/AlignSettingsStartDlg.h"
#include "roads/AlignmentDlg.h"
#include "roads/ProfileEditor.h"
#include "roads/RoadDialogs.h"
#include "roads/RoadTexts.h"
#include "roads/RoadTool.h"
#include "roads/TemplateTool.h"
#include "stakeout/AlignStakeRefLogic.h"
#include "stakeout/StkManager.h"
#include "support/TestSupport.h"
#include "support/Xmllint.h"
#include "tools/figures/FigInfo.h"
#include "tools/lx/CrossSectSurf.h"
#include "tools/lx/PntList2D.h"
#include "ui/dialogs/BottomButton.h"
#include "RefLineFigure.h"

namespace {

using namespace roadtest;
using roadfix::kE0;
using roadfix::kN0;
using roadfix::SideOf;
using S = CAlignSettings;

// The frame as the road dialogs see it: a work area, the design list, the
// line pick and the full-screen and menu returns, counted.
class RoadsFake : public FakeRoadsHost
{
public:
    Object* WorkAreaObject() override { return workArea; }
    // Returns the object that stood there before, so that a caller can put it back later, as
    // cancelling a new alignment does.
    Object* SetWorkAreaObject(Object* o) override
    {
        Object* old = workArea;
        workArea = o;
        return old;
    }
    Object* SelectedDesignObject() override { return selected; }
    // Walks the project design first and then the background designs, appending their alignments
    // to the list. The result is the index of the wanted one within that list, or -1 when it is
    // not there. With CL and ML collected into an empty list and ML wanted, the result is 1.
    int CollectAlignments(QList<Object*>* list, Object* wanted) override
    {
        int found = -1;
        for (LXDocQV* d : docs())
            for (Object* g : d->GetAlignmentsCollection()->map())
                for (Object* a : static_cast<Alignments*>(g)->alignment()->map()) {
                    list->append(a);
                    if (a == wanted)
                        found = int(list->size()) - 1;
                }
        return found;
    }
    LXDocQV* ProjectDesign() override { return design; }
    QString ProjectText() override { return QStringLiteral("/jobs/Road"); }
    QList<LXDocQV*> BackgroundDesigns() override { return background; }
    void FillSurfaceCombo(CComboBox* combo) override
    {
        combo->ResetContent();
        // The item data carries the surface's address, which is how a chosen row leads back to its
        // object. The surfaces therefore have to outlive the combo's use of them.
        for (SurfaceQV* s : surfaces)
            combo->SetItemData(combo->AddString(s->getName()), std::intptr_t(s));
        if (combo->GetCount() > 0)
            combo->SetCurSel(0);
    }
    int SelectLineForSettings() override
    {
        ++lineSelections;
        return 1;
    }
    void SetActiveSurface(SurfaceQV* s) override { active = s; }
    void RestoreFullScreen() override { ++fullScreens; }
    void ShowMainMenu() override { ++mainMenus; }
    void LeaveRoadTool() override { ++roadToolLeft; }
    void ShowSurfaceManager(CComboBox*) override { ++surfaceManagers; }
    void ShowSettingsPage(int page) override { settingsPages << page; }
    // Puts the project design in front without testing it for null, so design has to be set before
    // alignments are collected. The fixture's SetUp does that.
    QList<LXDocQV*> docs()
    {
        QList<LXDocQV*> all{design};
        return all + background;
    }

    // These are plain pointers that own nothing. A test that lends a local document or surface has
    // to keep it alive for as long as the dialogs may ask for it.
    Object* workArea = nullptr;
    Object* selected = nullptr;
    LXDocQV* design = nullptr;
    QList<LXDocQV*> background;
    QList<SurfaceQV*> surfaces;
    SurfaceQV* active = nullptr;
    // Counts of the calls the dialogs make to the frame. A test compares them with the number it
    // expects, so a call made twice shows up as well as one left out.
    int fullScreens = 0, mainMenus = 0, roadToolLeft = 0, surfaceManagers = 0;
    QList<int> settingsPages;
};

// Answers a text prompt with the text (accepted) or cancels it, noting
// what it proposed.
void QueueText(const QString& typed, QStringList* proposed = nullptr, int result = 1)
{
    // The text and the result are copied into the answer, but the list is reached through its
    // pointer, so it must live until the prompt has run. The proposal is read before the typed
    // text overwrites it.
    ModalScript::QueueAnswer([typed, proposed, result](CDialog* d, const QString&) {
        if (proposed)
            *proposed << d->GetDlgItemText(CPrompt::IdEntry);
        d->SetDlgItemText(CPrompt::IdEntry, typed);
        return result;
    });
}

// Joins a stake manager, a fake frame and a design document that is saved in the test's own
// folder. The manager owns the road dialogs and makes them on request. The fixture only borrows
// the pointer, and it becomes stale as soon as the manager deletes its objects.
class RoadDialogsTest : public SceneEditorTest
{
public:
    void SetUp() override
    {
        SceneEditorTest::SetUp();
        setRoadsHost(&fake);
        fake.design = &doc;
        doc.SetLXDocFileName(dir.filePath(QStringLiteral("design.xml")));
        // The maker has to be registered before GetRoadDialogs is called on the next line, since
        // the manager gets its road dialogs from it. The cast there relies on this maker returning
        // a CRoadDialogs.
        StkManager::SetRoadDialogsMaker([this] { return std::make_unique<CRoadDialogs>(&stake); });
        dialogs = static_cast<CRoadDialogs*>(stake.GetRoadDialogs());
        units.SetMessageHook([this](const UnitsMessage& m) { unitMessages << m.title + ": " + m.text; });
    }
    void TearDown() override
    {
        // The dialogs are deleted first, while the document, the host and the rest of the scene
        // they point to still exist. Only then do the maker, the tool bar and the base fixture go.
        stake.DeleteOwnedObjects();
        StkManager::SetRoadDialogsMaker(nullptr);
        tool.reset();
        SceneEditorTest::TearDown();
    }
    // Without an argument it opens the fixture's own alignment. It checks with EXPECT because the
    // ASSERT macros of GoogleTest can only be used in functions that return void.
    S* Open(AlignmentQV* a = nullptr, int fromList = 0)
    {
        EXPECT_EQ(dialogs->ShowSettings(a ? a : alignment, fromList), 1);
        return dialogs->Settings();
    }
    static void Click(CWnd* dlg, UINT id, int code = BN_CLICKED)
    {
        // Packs the control's id into the low word and the notification code into the high word,
        // as a control does when it notifies its parent. No button is really pressed, so a check
        // box does not change by itself and tests set its check before calling this.
        dlg->SendMessage(WM_COMMAND, MAKELONG(WORD(id), WORD(code)), 0);
    }
    // The check of each mode box: cross section, template, surface, line.
    static std::array<int, 4> Boxes(S* s)
    {
        return {s->ModeBox(S::IdSectionMode).GetCheck(), s->ModeBox(S::IdTemplateMode).GetCheck(),
                s->ModeBox(S::IdSurfaceMode).GetCheck(), s->ModeBox(S::IdLineMode).GetCheck()};
    }
    static bool StakeEnabled(S* s) { return s->GetMiddleButton()->IsWindowEnabled() != FALSE; }
    // Adds a section at station 1050 with one surface of the given name. The numbers are pairs of
    // offset and elevation, so the line runs level at 10 from 5 left of the centre to 5 right of
    // it.
    void AddSection(const QString& name)
    {
        auto* x = new CrossSectQV(alignment->GetCrossSects());
        x->setSta(1050.0);
        auto* surf = new CrossSectSurfQV(x);
        surf->setName(name);
        auto* l = new PntList2D(surf);
        l->values() = {-5.0, 10.0, 5.0, 10.0};
        surf->getPntList2D().append(l);
        x->GetSurfaceCollection()->append(surf);
        alignment->GetCrossSects()->GetCrossSectList().append(x);
    }
    // Takes the first alignment group of the document, so the document must hold at least one.
    Alignments* Group() { return static_cast<Alignments*>(doc.GetAlignmentsCollection()->map().first()); }
    AlignmentQV* AddRoad(const QString& name)
    {
        auto* a = new AlignmentQV(Group());
        a->setName(name);
        // The name is given twice: on the alignment itself and as the key in the group. Lookups
        // with find go by the key, so the two have to agree.
        Group()->alignment()->setAt(name, a);
        return a;
    }
    // Reads the first column of every row, so group headings are returned among the alignment
    // names in the order shown.
    QStringList Rows(CAlignmentDlg* list)
    {
        QStringList out;
        for (int r = 0; r < list->Grid().GetRowCount(); ++r)
            out << list->Grid().GetItemText(r, 0);
        return out;
    }
    // Finds a row by the object address kept in its item data, not by its text. Rows shift when a
    // group opens or closes, so tests ask again instead of keeping a number. The result is -1 when
    // the object is not listed.
    int RowOf(CAlignmentDlg* list, const Object* o)
    {
        for (int r = 0; r < list->Grid().GetRowCount(); ++r)
            if (reinterpret_cast<const Object*>(list->Grid().GetItemData(r, 0)) == o)
                return r;
        return -1;
    }

    StkManager stake;
    RoadsFake fake;
    CRoadDialogs* dialogs = nullptr; // the stake manager's
    // New dialogs in the manager (for a changed screen).
    void Renew()
    {
        // Deleting the old dialogs makes every settings, list or editor pointer taken from them
        // invalid. Callers have to fetch theirs again, normally through Open.
        stake.DeleteOwnedObjects();
        dialogs = static_cast<CRoadDialogs*>(stake.GetRoadDialogs());
    }
    std::unique_ptr<CRoadTool> tool;
    QStringList unitMessages;
};

// ---------------------------------------------------------------- modes

TEST_F(RoadDialogsTest, EachModeBoxSwitchesTheOtherThreeOffAndOffAgainLeavesNone)
{
    AddLine(100.0, 0.0);
    S* s = Open();
    for (UINT id : {S::IdSectionMode, S::IdTemplateMode, S::IdSurfaceMode, S::IdLineMode}) {
        // All four boxes are checked first, so the click really has three others to switch off.
        // Starting from empty boxes, the test would pass even if the handler did nothing to them.
        for (UINT other : {S::IdSectionMode, S::IdTemplateMode, S::IdSurfaceMode, S::IdLineMode})
            s->ModeBox(other).SetCheck(1);
        s->ModeBox(id).SetCheck(1);
        Click(s, id);
        std::array<int, 4> want{0, 0, 0, 0};
        // Turns the id into its place in the array that Boxes returns. For the surface mode the
        // index is 2, so the expected state is {0, 0, 1, 0}.
        want[id == S::IdSectionMode ? 0 : id == S::IdTemplateMode ? 1 : id == S::IdSurfaceMode ? 2 : 3] = 1;
        EXPECT_EQ(Boxes(s), want) << id;
        s->ModeBox(id).SetCheck(0);
        Click(s, id);
        EXPECT_EQ(Boxes(s), (std::array<int, 4>{0, 0, 0, 0})) << id;
    }
}

TEST_F(RoadDialogsTest, TheFirstRefreshChoosesTheModeFromSectionsAndTemplates)
{
    struct Case
    {
        bool section, templ;
        std::array<int, 4> boxes;
        int sectionBox, templateBox; // enabled
    } cases[] = {
        {false, false, {0, 0, 0, 0}, 0, 0},
        {true, false, {1, 0, 0, 0}, 1, 0},
        {false, true, {0, 1, 0, 0}, 0, 1},
        {true, true, {0, 0, 0, 0}, 1, 1}, // both: nothing is chosen for the user
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section << c.templ);
        // The cases share one alignment and document, so each begins with new dialogs. The old
        // ones go before the templates and sections they may be showing are removed.
        Renew();
        doc.GetGradeModelCollection()->clear();
        // qDeleteAll frees the sections but leaves their addresses in the list, so the list has to
        // be cleared straight afterwards.
        qDeleteAll(alignment->GetCrossSects()->GetCrossSectList());
        alignment->GetCrossSects()->GetCrossSectList().clear();
        // Default fields make the next refresh a first one again. A mode or label kept from the
        // case before would decide the outcome instead of the sections and templates.
        alignment->RoadStaking() = RoadStakeFields();
        // The line is added in the first case only and stays for the others, which gives the
        // alignment the length that the stake button needs in all four cases.
        if (Geometry()->GeomList().isEmpty())
            AddLine(100.0, 0.0);
        if (c.section)
            AddSection(QStringLiteral("EG"));
        if (c.templ)
            roadfix::AddTemplate(doc);
        S* s = Open();
        EXPECT_EQ(Boxes(s), c.boxes);
        EXPECT_EQ(s->ModeBox(S::IdSectionMode).IsWindowEnabled() != FALSE, c.sectionBox == 1);
        EXPECT_EQ(s->ModeBox(S::IdTemplateMode).IsWindowEnabled() != FALSE, c.templateBox == 1);
        const RoadStakeFields& f = alignment->RoadStaking();
        // The choice has to reach the alignment's own staking fields as well as the boxes, since
        // those fields are what staking reads.
        EXPECT_EQ(f.crossSectMode, c.boxes[0]);
        EXPECT_EQ(f.templateMode, c.boxes[1]);
        if (c.section) {
            EXPECT_EQ(f.sectionLabel, "EG");
        }
        if (c.templ) {
            EXPECT_EQ(f.templateName, "Typical");
        }
        EXPECT_TRUE(StakeEnabled(s));
    }
}

TEST_F(RoadDialogsTest, TheStakeButtonNeedsALengthAndASectionLabelInCrossSectionMode)
{
    // Opened before any element exists, so the alignment has no length at this point.
    S* s = Open();
    EXPECT_FALSE(StakeEnabled(s)) << "no elements, no length";
    AddLine(100.0, 0.0);
    // The line was added behind the dialog's back, so the dialog has to be refreshed before its
    // button can follow.
    s->Refresh(0, 0);
    EXPECT_TRUE(StakeEnabled(s));
    // Cross-section mode with no label to take elevations from.
    s->ModeBox(S::IdSectionMode).SetCheck(1);
    Click(s, S::IdSectionMode);
    EXPECT_TRUE(alignment->RoadStaking().sectionLabel.isEmpty());
    EXPECT_FALSE(StakeEnabled(s));
    s->ModeBox(S::IdSurfaceMode).SetCheck(1);
    Click(s, S::IdSurfaceMode);
    EXPECT_TRUE(StakeEnabled(s)) << "surface mode needs no label";
    EXPECT_TRUE(s->SurfaceCombo().IsWindowEnabled());
    EXPECT_FALSE(s->ProfileCombo().IsWindowEnabled()) << "no profile in surface mode";
}

TEST_F(RoadDialogsTest, StakingWithoutLengthIsRefusedAndModesWithoutTheirSourceSwitchOff)
{
    S* s = Open();
    s->ModeBox(S::IdSurfaceMode).SetCheck(1);
    Click(s, S::IdSurfaceMode);
    QStringList seen;
    QueueMessage(&seen);
    Click(s, XGDlg::IdMiddle);
    // QueueMessage notes a message as its title, a colon and its text, so both string resources
    // are compared at once.
    EXPECT_EQ(seen, QStringList{CLoadStr(20366) + ": " + CLoadStr(32138)});
    EXPECT_TRUE(s->IsWindowVisible()) << "staking did not start";
    // No surface to stake to and no line: both modes go when staking starts.
    EXPECT_EQ(Boxes(s), (std::array<int, 4>{0, 0, 0, 0}));
    // The mode is cleared in the stored fields too, even though staking itself was refused for
    // want of a length.
    EXPECT_EQ(alignment->RoadStaking().surfaceMode, 0);

    SurfaceQV ground;
    ground.setName(QStringLiteral("Ground"));
    fake.surfaces = {&ground};
    AddLine(100.0, 0.0);
    // Neither the surface nor the line was there when the dialog opened, so it is refreshed before
    // surface mode is chosen again.
    s->Refresh(0, 0);
    s->ModeBox(S::IdSurfaceMode).SetCheck(1);
    Click(s, S::IdSurfaceMode);
    Click(s, XGDlg::IdMiddle); // no staking dialog maker here: nothing opens
    EXPECT_EQ(fake.active, &ground);
    EXPECT_EQ(alignment->RoadStaking().surface, &ground);
    EXPECT_EQ(alignment->RoadStaking().surfaceMode, 1);
    // A hidden settings dialog is the sign that staking went ahead this time. In the refused
    // attempt above it stayed visible.
    EXPECT_FALSE(s->IsWindowVisible());
}

// ---------------------------------------------------------------- templates and profiles

TEST_F(RoadDialogsTest, AnUnnamedTemplateIsListedAsTheUnnamedTextAndKeepsIt)
{
    AddLine(100.0, 0.0);
    GradeSurfaceQV* t = roadfix::AddTemplate(doc);
    // Both the template and its grade model lose their names, so neither can supply one and the
    // text from the resources has to be used.
    t->resetValue_Name();
    static_cast<GradeModelQV*>(doc.GetGradeModelCollection()->at(0))->resetValue_Name();
    S* s = Open();
    ASSERT_EQ(s->TemplateCombo().GetCount(), 1);
    EXPECT_EQ(s->TemplateCombo().GetLBText(0), CLoadStr(20216));
    // The text is written into the template and not just shown in the combo. The staking fields
    // refer to a template by name as well as by pointer, so both have to hold the same text.
    EXPECT_EQ(t->getName(), CLoadStr(20216));
    EXPECT_EQ(alignment->RoadStaking().templ, t);
    EXPECT_EQ(alignment->RoadStaking().templateName, CLoadStr(20216));
}

TEST_F(RoadDialogsTest, NewTemplateMakesAGradeModelProposesAFreeNameAndRefusesADuplicate)
{
    AddLine(100.0, 0.0);
    S* s = Open();
    // The document starts without a grade model, so the counts below show exactly when one is
    // made.
    ASSERT_EQ(doc.GetGradeModelCollection()->count(), 0);
    // Refused prompt: nothing made, not even the grade model.
    QueueText(QString(), nullptr, 2);
    Click(s, S::CmdNewTemplate);
    EXPECT_EQ(doc.GetGradeModelCollection()->count(), 0);

    QStringList proposed;
    QueueText(QStringLiteral("Template 1"), &proposed);
    Click(s, S::CmdNewTemplate);
    ASSERT_EQ(doc.GetGradeModelCollection()->count(), 1);
    auto* model = static_cast<GradeModelQV*>(doc.GetGradeModelCollection()->at(0));
    auto* t = model->GetSurfaceCollection()->findAs<GradeSurfaceQV>(QStringLiteral("Template 1"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getAlignmentRef(), "CL");
    // A new template comes with two zones, one for each side of the road, and their order matters
    // here: side 2 comes first and side 1 second.
    ASSERT_EQ(t->GetZonesCollection()->count(), 2);
    EXPECT_EQ(SideOf(t, 0)->getSideofRoad(), 2);
    EXPECT_EQ(SideOf(t, 1)->getSideofRoad(), 1);
    EXPECT_EQ(alignment->RoadStaking().templ, t);
    ASSERT_NE(s->TemplateEditor(), nullptr);
    s->TemplateEditor()->SendMessage(WM_COMMAND, XGDlg::IdRight, 0); // back to the settings

    // Counts up past the name taken; a duplicate typed is refused.
    QStringList seen;
    QueueText(QStringLiteral("Template 1"), &proposed);
    QueueMessage(&seen);
    Click(s, S::CmdNewTemplate);
    // The list was filled by both accepted prompts. The first proposed Template 1 while no
    // template existed. The second found that name taken and proposed Template 2, although
    // Template 1 was then typed over it.
    EXPECT_EQ(proposed, (QStringList{"Template 1", "Template 2"}));
    EXPECT_EQ(seen, QStringList{CLoadStr(20223) + ": " + CLoadStr(20224) + " Template 1."});
    EXPECT_EQ(model->GetSurfaceCollection()->count(), 1);
    EXPECT_EQ(model->GetSurfaceCollection()->find("Template 1"), t) << "the old template stays";
}

TEST_F(RoadDialogsTest, NewProfileUnderATakenNameIsRefusedAndAskedAgain)
{
    AddLine(100.0, 0.0);
    ProfAlignQV* fg = roadfix::AddProfile(alignment, {{1000.0, 50.0}, {1100.0, 52.0}});
    S* s = Open();
    ASSERT_EQ(s->ProfileCombo().GetCount(), 1);
    EXPECT_EQ(s->ProfileCombo().GetLBText(0), "FG");

    QueueText(QString(), nullptr, 2);
    Click(s, S::CmdNewProfile);
    EXPECT_EQ(alignment->GetProfiles()->count(), 1);

    // Profile "P" holds "FG" and now a vertical profile "P" as well.
    QStringList proposed, seen;
    // The profile P was made by AddProfile above. A second vertical profile is put into it under
    // the key P, so that this name is taken at the inner level as well.
    auto* p = alignment->GetProfiles()->findAs<Profile>("P");
    auto* taken = new ProfAlignQV(p->GetProfAlignCollection());
    taken->setName("P");
    p->GetProfAlignCollection()->setAt("P", taken);
    s->Refresh(0, 0);
    // The three answers are queued in the order in which the dialogs appear: the prompt, the
    // refusal, then the prompt again. They must all be queued before the click, because the modal
    // dialogs run inside it.
    QueueText(QStringLiteral("P"), &proposed);
    QueueMessage(&seen);
    QueueText(QStringLiteral("Design"), &proposed);
    Click(s, S::CmdNewProfile);
    // With the vertical profiles FG and P present, the first proposal carries the number 3. The
    // second prompt offers the refused name again so that it can be changed.
    EXPECT_EQ(proposed, (QStringList{CLoadStr(20210).arg(3), "P"}));
    EXPECT_EQ(seen, QStringList{CLoadStr(20212) + ": " + CLoadStr(92415).arg("P")});
    EXPECT_EQ(p->GetProfAlignCollection()->find("P"), taken) << "not replaced";
    EXPECT_EQ(p->GetProfAlignCollection()->find("FG"), fg);
    // The accepted name makes a new profile of its own with a vertical profile of the same name
    // inside it. Nothing is added to P.
    auto* design = alignment->GetProfiles()->findAs<Profile>("Design");
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(alignment->RoadStaking().profileName, "Design");
    EXPECT_EQ(alignment->RoadStaking().profile, design->GetProfAlignCollection()->find("Design"));
    ASSERT_NE(s->ProfileEditor(), nullptr);
    EXPECT_TRUE(s->ProfileEditor()->IsWindowVisible()) << "the editor opens for the new profile";
}

// ---------------------------------------------------------------- start dialog

TEST_F(RoadDialogsTest, LoadingMakesSureOfAStartStationAndAStartPoint)
{
    // The point is given relative to the base point: 10 east and 20 north of it. The expected
    // coordinates below are therefore kE0 + 10 and kN0 + 20.
    doc.add(QStringLiteral("BM1"), 10.0, 20.0);
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        double station, e, n; // NOVALUE: no value
        QString pointRef;
    } cases[] = {
        {"no start station", [this] { alignment->resetValue_StaStart(); }, 0.0, kE0, kN0, {}},
        {"start point from the first element",
         [this] {
             // The line begins at the base point. With the start removed afterwards, the dialog
             // has to recover kE0, kN0 from that first element.
             AddLine(50.0, 90.0);
             alignment->setStart(nullptr);
         },
         1000.0, kE0, kN0, {}},
        {"no elements: at 0, 0", [this] { alignment->setStart(nullptr); }, 1000.0, 0.0, 0.0, {}},
        {"a referenced point that exists",
         [this] {
             alignment->getStart()->resetValue_Easting();
             alignment->getStart()->resetValue_Northing();
             alignment->getStart()->setPntRef("BM1");
         },
         1000.0, kE0 + 10.0, kN0 + 20.0, "BM1"},
        {"a referenced point that does not exist",
         [this] {
             // Without coordinates of its own, the start depends on its reference entirely. As
             // GONE names no point, the coordinates stay without a value and the reference is
             // dropped.
             alignment->getStart()->resetValue_Easting();
             alignment->getStart()->resetValue_Northing();
             alignment->getStart()->setPntRef("GONE");
         },
         1000.0, NOVALUE, NOVALUE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases all work on the same alignment, so station, start, reference and elements are
        // put back before each one changes what it needs.
        alignment->setStaStart(1000.0);
        // An earlier case may have removed the start, and the next line needs one to write to. A
        // new one is made only when it is missing.
        alignment->getStart() ? (void)0 : alignment->setStart(new Start(alignment));
        alignment->getStart()->setPnt(roadfix::P(kE0, kN0));
        alignment->getStart()->resetValue_PntRef();
        qDeleteAll(Geometry()->GeomList());
        Geometry()->GeomList().clear();
        c.arrange();
        CAlignSettings_StartDlg dlg;
        // A value that no alignment can have, so the comparison below shows that SetAlignment
        // wrote the length through the pointer.
        double length = -1.0;
        dlg.SetAlignment(alignment, &length);
        EXPECT_EQ(length, alignment->GetLength());
        ASSERT_TRUE(alignment->hasValue_StaStart());
        EXPECT_EQ(alignment->getStaStart(), c.station);
        const Start* start = alignment->getStart();
        ASSERT_NE(start, nullptr);
        // Asks whether there is a value before reading it, so that a missing coordinate can be
        // compared as NOVALUE with the table.
        EXPECT_EQ(start->hasValue_Easting() ? start->getEasting() : NOVALUE, c.e);
        EXPECT_EQ(start->hasValue_Northing() ? start->getNorthing() : NOVALUE, c.n);
        EXPECT_EQ(start->hasValue_PntRef() ? start->getPntRef() : QString(), c.pointRef);
        EXPECT_EQ(dlg.PointText(), c.pointRef);
    }
}

TEST_F(RoadDialogsTest, StartDialogEditsMoveTheAlignmentOnlyWithReadableValues)
{
    doc.add(QStringLiteral("BM1"), 10.0, 20.0);
    AddLine(100.0, 0.0);
    // Set before the dialogs open, so that the first coordinate field holds the easting and the
    // second the northing.
    ASSERT_TRUE(units.SetCoordinateOrder(2)); // easting first
    S* s = Open();
    Click(s, S::IdStart);
    CAlignSettings_StartDlg* d = s->StartDialog();
    ASSERT_TRUE(d->IsWindowVisible());
    EXPECT_FALSE(s->IsWindowVisible());
    // Setting the text is not enough, since the dialog takes up a field when it loses the focus.
    // The notice is therefore sent by hand after the text, as it would come when the user moves
    // on.
    auto leave = [d](CEditEx& e, const QString& text) {
        e.SetWindowText(text);
        d->SendMessage(WM_COMMAND, MAKELONG(WORD(e.GetDlgCtrlID()), EN_KILLFOCUS), 0);
    };
    EXPECT_EQ(d->Coord1Edit().GetWindowText(), roadtext::Length(kE0)) << "easting first";
    EXPECT_TRUE(d->Label(0).contains(QLatin1Char('E'), Qt::CaseInsensitive)) << d->Label(0).toStdString();

    // The first field is the easting: the alignment moves east.
    leave(d->Coord1Edit(), QString::number(kE0 + 5.0, 'f', 3));
    EXPECT_DOUBLE_EQ(alignment->getStart()->getEasting(), kE0 + 5.0);
    // The line runs due north, so its end has the same easting as its start. Finding kE0 + 5 there
    // shows that the elements moved along with the start point.
    EXPECT_DOUBLE_EQ(ElementEndPoint(Geometry()->GeomList().first())->getPnt().X, kE0 + 5.0);

    // A job point gives both coordinates and is kept as the reference.
    leave(d->PointEdit(), "BM1");
    EXPECT_EQ(alignment->getStart()->getPntRef(), "BM1");
    EXPECT_DOUBLE_EQ(alignment->getStart()->getNorthing(), kN0 + 20.0);
    // A typed coordinate that differs drops the reference.
    leave(d->Coord2Edit(), QString::number(kN0 + 30.0, 'f', 3));
    // BM1 gave the northing kN0 + 20. At kN0 + 30 the start no longer lies on that point, so
    // keeping the reference would contradict the coordinates.
    EXPECT_FALSE(alignment->getStart()->hasValue_PntRef());
    EXPECT_EQ(d->PointEdit().GetWindowText(), QString());
    EXPECT_DOUBLE_EQ(alignment->getStart()->getNorthing(), kN0 + 30.0);

    // An unreadable station is told and changes nothing.
    leave(d->StationEdit(), "1+2x");
    EXPECT_EQ(unitMessages.size(), 1);
    EXPECT_EQ(alignment->getStaStart(), 1000.0);
    // The easting is still the one taken from BM1, so the refused station did not disturb the
    // start point either.
    EXPECT_DOUBLE_EQ(alignment->getStart()->getEasting(), kE0 + 10.0) << "nothing moved to 0";
    leave(d->StationEdit(), "2000");
    EXPECT_EQ(alignment->getStaStart(), 2000.0);

    Click(d, XGDlg::IdLeft);
    EXPECT_FALSE(d->IsWindowVisible());
    EXPECT_TRUE(s->IsWindowVisible());
    EXPECT_EQ(s->StartStationText(), roadtext::Station(2000.0));
}

TEST_F(RoadDialogsTest, WithoutBothCoordinatesTheStartStaysWhereItIs)
{
    AddLine(100.0, 0.0);
    // Only the start loses its coordinates. The line keeps its own start point, which is what an
    // unwanted move would show up in.
    alignment->getStart()->resetValue_Easting();
    alignment->getStart()->resetValue_Northing();
    const Pnt lineStart = Geometry()->GeomList().first() ? static_cast<LineQV*>(Geometry()->GeomList().first())->getStart()->getPnt() : Pnt();
    CAlignSettings_StartDlg d;
    d.ShowModeless(1);
    // No length is asked for, so null is passed in place of the pointer.
    d.SetAlignment(alignment, nullptr);
    d.Refresh();
    // In this coordinate order the first field is the northing. The easting is left without a
    // value on purpose, so that only half of a position is known.
    d.Coord1Edit().SetWindowText(QString::number(kN0 + 7.0, 'f', 3));
    d.SendMessage(WM_COMMAND, MAKELONG(WORD(d.Coord1Edit().GetDlgCtrlID()), EN_KILLFOCUS), 0);
    // kUnset is a marker and not a coordinate. Were it used as one, the difference from the old
    // position would carry the whole line far away.
    EXPECT_EQ(d.Easting(), CAlignSettings_StartDlg::kUnset);
    EXPECT_DOUBLE_EQ(static_cast<LineQV*>(Geometry()->GeomList().first())->getStart()->getPnt().X, lineStart.X)
        << "no move towards the no-value mark";
    EXPECT_GT(static_cast<LineQV*>(Geometry()->GeomList().first())->getStart()->getPnt().X, 0.0);
}

// ---------------------------------------------------------------- alignment list

TEST_F(RoadDialogsTest, AGroupStaysOpenOverItsChosenAlignmentAndOthersClose)
{
    // This document is local to the test while the host keeps its address, so the background list
    // is emptied again before the test ends.
    PointDoc other;
    auto* otherGroup = new Alignments(other.GetAlignmentsCollection());
    other.GetAlignmentsCollection()->setAt("Other", otherGroup);
    auto* far = new AlignmentQV(otherGroup);
    far->setName("FAR");
    otherGroup->alignment()->setAt("FAR", far);
    other.SetLXDocFileName("/data/other/background.xml");
    fake.background = {&other};
    AlignmentQV* second = AddRoad("ML");
    fake.workArea = second;

    ASSERT_EQ(dialogs->ShowAlignmentList(), 1);
    CAlignmentDlg* list = dialogs->List();
    // A group heading shows the project text for the project design, and for a background design
    // the file name without its folder. The alignments of an open group follow their heading.
    EXPECT_EQ(Rows(list), (QStringList{"/jobs/Road", "CL", "ML", "background.xml", "FAR"}));
    EXPECT_EQ(list->Chosen(), second);
    EXPECT_TRUE(list->Button(CAlignmentDlg::IdDelete).IsWindowEnabled());

    // Row 0 is the project group with the chosen ML inside. Closing it would hide the current
    // choice, so the click leaves all five rows.
    list->OnGridClick(0); // holds the chosen alignment
    EXPECT_EQ(Rows(list).size(), 5);
    list->OnGridClick(3); // the background group closes
    EXPECT_EQ(Rows(list), (QStringList{"/jobs/Road", "CL", "ML", "background.xml"}));
    EXPECT_EQ(otherGroup->IsOpen(), 0);
    // The click on an alignment's row does two things: it makes the alignment the work area and
    // marks it as chosen in the list.
    list->OnGridClick(RowOf(list, alignment));
    EXPECT_EQ(fake.workArea, alignment);
    EXPECT_EQ(list->Chosen(), alignment);
    fake.background.clear();
    list->HideModeless();
}

TEST_F(RoadDialogsTest, NewAlignmentRefusesATakenNameAndOpensTheSettings)
{
    ASSERT_EQ(dialogs->ShowAlignmentList(), 1);
    CAlignmentDlg* list = dialogs->List();
    // There is no work area yet, so nothing is chosen and there is nothing to edit.
    EXPECT_FALSE(list->Button(CAlignmentDlg::IdEdit).IsWindowEnabled());
    // Refused: nothing made, no settings.
    QueueText(QString(), nullptr, 2);
    Click(list, CAlignmentDlg::IdNew);
    EXPECT_EQ(Group()->alignment()->count(), 1);
    EXPECT_EQ(dialogs->SettingsIfMade(), nullptr);

    QStringList proposed, seen;
    // The prompt is answered twice with the refusal in between: first with the name that is taken,
    // then with a free one. One click uses up all three answers.
    QueueText("CL", &proposed);
    QueueMessage(&seen);
    QueueText("North", &proposed);
    Click(list, CAlignmentDlg::IdNew);
    // One alignment exists, so the proposed name carries the number 2. After the refusal the
    // prompt comes back with CL, the text that was typed.
    EXPECT_EQ(proposed, (QStringList{CLoadStr(20121).arg(2), "CL"}));
    EXPECT_EQ(seen, QStringList{CLoadStr(20127) + ": " + CLoadStr(20128) + "CL."});
    auto* made = dynamic_cast<AlignmentQV*>(Group()->alignment()->find("North"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getName(), "North");
    // The new alignment already has one geometry collection, so elements can be added to it at
    // once.
    EXPECT_EQ(made->GetCoordGeoms()->count(), 1);
    ASSERT_NE(dialogs->SettingsIfMade(), nullptr);
    S* s = dialogs->Settings();
    EXPECT_EQ(s->Alignment(), made);
    EXPECT_EQ(s->OpenedFromList(), 1);
    EXPECT_FALSE(list->IsWindowVisible());
    // Cancel goes back to the list and puts the work area back.
    Click(s, XGDlg::IdRight);
    EXPECT_TRUE(list->IsWindowVisible());
    // No work area was set before the new alignment was made, so putting it back means null here
    // and not CL.
    EXPECT_EQ(fake.workArea, nullptr);
    list->HideModeless();
}

TEST_F(RoadDialogsTest, DeleteWritesTheFileWithoutTheAlignmentAndNothingKeepsIt)
{
    AddLine(100.0, 0.0);
    AlignmentQV* second = AddRoad("ML");
    // Every holder of the alignment: settings, start dialog, reference
    // line, stake manager, list.
    S* s = Open();
    // A reference line brings the manager's line logic into play, which then holds the alignment
    // too. It is one more place that has to let go of it.
    FigInfo kerb;
    FillFigure(kerb, KerbVertices(kE0, kN0));
    s->SetReferenceLine(&kerb);
    EXPECT_EQ(stake.GetRefLineLogic()->GetAlignment(), alignment);
    stake.SetWorkingAlignment(alignment);
    // Hiding the settings does not destroy them, so they still point to the alignment while the
    // list deletes it.
    s->HideModeless();
    fake.workArea = alignment;
    ASSERT_EQ(dialogs->ShowAlignmentList(), 1);
    CAlignmentDlg* list = dialogs->List();

    QStringList seen;
    // The confirmation is a message and has no text to type, so this answer notes the message
    // itself and agrees.
    ModalScript::QueueAnswer([&seen](CDialog* d, const QString&) {
        seen << static_cast<CPrompt*>(d)->GetMessage();
        return IDOK;
    });
    Click(list, CAlignmentDlg::IdDelete);
    EXPECT_EQ(seen, QStringList{CLoadStr(20145).arg("CL")});
    EXPECT_EQ(Group()->alignment()->find("CL"), nullptr);
    EXPECT_EQ(fake.workArea, nullptr);
    EXPECT_EQ(list->Chosen(), nullptr);
    EXPECT_EQ(s->Alignment(), nullptr);
    EXPECT_EQ(s->StartDialog()->Alignment(), nullptr);
    EXPECT_EQ(stake.GetRefLineLogic()->GetAlignment(), nullptr);
    EXPECT_EQ(stake.GetWorkingAlignment(), nullptr);
    EXPECT_EQ(Rows(list), (QStringList{"/jobs/Road", "ML"}));
    // The alignment is gone from the design, so the fixture's own pointer must not be used again.
    // Open without an argument would otherwise pass it on.
    alignment = nullptr;

    // The file reads back without it.
    LXDocQV back;
    // Loaded into a separate document, so the checks below see what was written to the file and
    // not what is in memory.
    LandXML reader;
    QString error;
    ASSERT_EQ(reader.Load(doc.GetLXDocFileName(), &back, nullptr, error), 1) << error.toStdString();
    EXPECT_EQ(back.FindAlignment("CL"), nullptr);
    EXPECT_NE(back.FindAlignment("ML"), nullptr);

    // Every dialog opens again on what is left.
    S* again = Open(second);
    EXPECT_EQ(again->Alignment(), second);
    Click(again, S::IdStart);
    Click(again->StartDialog(), XGDlg::IdLeft);
    ASSERT_EQ(dialogs->ShowAlignmentList(), 1);
    list->OnGridClick(RowOf(list, second));
    EXPECT_EQ(list->Chosen(), second);
    list->HideModeless();
    again->HideModeless();
}

TEST_F(RoadDialogsTest, AFailedSaveIsToldAndTheEditsStay)
{
    AddLine(100.0, 0.0);
    S* s = Open();
    QStringList seen;
    QueueMessage(&seen);
    {
        // The limit of 16 bytes holds only inside this block and is far too small for the design.
        // Once the block ends, the same save can succeed.
        qvtest::FileSizeLimit limit(16);
        if (!limit.active()) {
            // The queued answer will not be used when the test is skipped. Left in the queue, it
            // would answer a dialog of some later test.
            ModalScript::Clear();
            GTEST_SKIP() << "the file size limit cannot be set here";
        }
        alignment->setStaStart(1234.0);
        EXPECT_FALSE(s->SaveDesign());
    }
    EXPECT_EQ(seen, QStringList{CLoadStr(20199) + ": " + CLoadStr(92416).arg(doc.GetLXDocFileName())});
    EXPECT_EQ(alignment->getStaStart(), 1234.0) << "the edit stays in memory";
    // The second save goes through without another edit, so the failure left the dialog and the
    // document able to write.
    EXPECT_TRUE(s->SaveDesign());
    EXPECT_TRUE(QFileInfo(doc.GetLXDocFileName()).size() > 16);
}

// ---------------------------------------------------------------- reset

TEST_F(RoadDialogsTest, ClearingTheProjectLeavesNoAlignmentOrLineInTheDialogs)
{
    AddLine(100.0, 0.0);
    S* s = Open();
    FigInfo kerb;
    FillFigure(kerb, KerbVertices(kE0, kN0));
    s->SetReferenceLine(&kerb);
    // Setting a reference line also turns line mode on, so the reset below has to undo the mode,
    // the pointer and the text shown.
    EXPECT_EQ(s->LineMode(), 1);
    EXPECT_NE(s->LineText(), CLoadStr(16380));
    dialogs->ResetSettings();
    EXPECT_EQ(s->Alignment(), nullptr);
    EXPECT_EQ(s->ReferenceLine(), nullptr);
    EXPECT_EQ(s->LineMode(), 0);
    EXPECT_EQ(s->LineText(), CLoadStr(16380));
    EXPECT_EQ(s->ProfileCombo().GetCount(), 0);
    // Handlers without an alignment do nothing.
    Click(s, XGDlg::IdMiddle);
    Click(s, S::CmdNewTemplate);
    Click(s, S::IdStart);
    EXPECT_EQ(doc.GetGradeModelCollection()->count(), 0);
}

// ---------------------------------------------------------------- road tool bar

TEST_F(RoadDialogsTest, RoadBarStepsThroughTheDesignAndClearsTheWorkAreaAtBothEnds)
{
    AlignmentQV* ml = AddRoad("ML");
    // The first-time state belongs to the class and not to one bar, so another test in the same
    // run may have used it up already.
    CRoadTool::ResetFirstTime();
    tool = std::make_unique<CRoadTool>();
    CWnd frame;
    frame.Create(nullptr, CRect(0, 0, 640, 480), 0);
    ASSERT_TRUE(tool->CreateBar(&frame));
    fake.selected = alignment;
    tool->StartBar();
    // The second start has to find the bar already set up. Otherwise the count below would be 2.
    tool->StartBar();
    EXPECT_EQ(CRoadTool::SetUpCount(), 1) << "set up once";
    EXPECT_EQ(fake.workArea, alignment);

    using T = CRoadTool;
    // The rows form one walk that begins at CL. Next leads to ML, then to none, then to CL again,
    // and previous from CL leads to none.
    struct Step
    {
        UINT command;
        Object* after;
        bool previous, next, manage;
    } steps[] = {
        {T::IdNext, ml, true, false, true},
        {T::IdNext, nullptr, false, true, false},  // past the last: none
        {T::IdNext, alignment, true, true, true},  // then the first again
        {T::IdPrevious, nullptr, false, true, false}, // before the first: none
    };
    for (const Step& s : steps) {
        // The command goes straight to the bar and not through the button. On ML the next button
        // is off, yet the command still steps past the end and clears the work area.
        tool->SendMessage(WM_COMMAND, s.command, 0);
        EXPECT_EQ(fake.workArea, s.after) << s.command;
        EXPECT_EQ(tool->CanRun(T::IdPrevious), s.previous);
        EXPECT_EQ(tool->CanRun(T::IdNext), s.next);
        // Managing and offset staking both need an alignment in the work area, so one expected
        // value serves for the two.
        EXPECT_EQ(tool->CanRun(T::IdManage), s.manage);
        EXPECT_EQ(tool->CanRun(T::IdOffsetStake), s.manage);
        EXPECT_EQ(tool->Button(T::IdPrevious)->IsWindowEnabled() != FALSE, s.previous);
    }
    // An empty design: neither step.
    Group()->alignment()->clear();
    // The group has been emptied, so the fixture lets go of its pointer to the alignment that was
    // in it.
    alignment = nullptr;
    EXPECT_FALSE(tool->CanRun(T::IdPrevious));
    EXPECT_FALSE(tool->CanRun(T::IdNext));
    tool->SendMessage(WM_COMMAND, T::IdClose, 0);
    EXPECT_EQ(fake.roadToolLeft, 1);
    // The bar is a child of this local frame, so it is taken down before the frame is.
    tool->DestroyWindow();
    frame.DestroyWindow();
}

TEST_F(RoadDialogsTest, RoadBarButtonsStayWithinFourHundredPixelsButClose)
{
    CRoadTool::ResetFirstTime();
    tool = std::make_unique<CRoadTool>();
    CWnd frame;
    frame.Create(nullptr, CRect(0, 0, 640, 480), 0);
    ASSERT_TRUE(tool->CreateBar(&frame));
    // As thick as the frame docks it: its buttons stand whole inside.
    tool->MoveWindow(0, 0, 640, tool->Thickness());
    tool->ShowBar(true);
    tool->StartBar();
    // The limit is given in unscaled pixels, so it is scaled to the screen before it is compared
    // with real button positions.
    const int cap = dlgtest::App().GetHiDpi()->ScaleX(400);
    int right = 0;
    for (UINT id : {CRoadTool::IdManager, CRoadTool::IdManage, CRoadTool::IdPrevious, CRoadTool::IdNext,
                    CRoadTool::IdOffsetStake, CRoadTool::IdOptions}) {
        const CRect r = tool->Button(id)->GetWindowRect();
        // A left edge equal to the previous right edge passes, so neighbours may touch but not
        // overlap. The loop follows the order of the buttons from left to right.
        EXPECT_GT(r.left, right - 1) << id;
        right = r.right;
    }
    EXPECT_LE(right, cap);
    const CRect close = tool->Button(CRoadTool::IdClose)->GetWindowRect();
    EXPECT_LE(close.right, cap);
    EXPECT_GT(close.left, right);
    // The 2 added pixels leave room around the button, so one exactly as tall as the bar fails.
    for (UINT id : {CRoadTool::IdManager, CRoadTool::IdClose})
        EXPECT_LE(tool->Button(id)->GetWindowRect().Height() + 2, tool->Thickness()) << id;
    // Lets pending layout and paint events run before the picture is taken.
    dlgtest::Pump(30);
    const QImage shot = tool->GetWidget()->grab().toImage();
    shot.save(dlgtest::ScreenshotFolder() + QStringLiteral("/road_tool.png"));
    EXPECT_EQ(shot.width(), 640);
    tool->DestroyWindow();
    frame.DestroyWindow();
}

// ---------------------------------------------------------------- real file

TEST_F(RoadDialogsTest, SubdivisionAlignmentsAreListedWithTheirProfilesAndSaveBack)
{
    const QString folder = qvtest::sharedData(QStringLiteral("landxml"));
    const QString source = folder + QStringLiteral("/subdivision.xml");
    if (folder.isEmpty() || !QFile::exists(source))
        GTEST_SKIP() << "the shared LandXML files are absent";
    LXDocQV design;
    LandXML reader;
    QString error;
    ASSERT_EQ(reader.Load(source, &design, nullptr, error), 1) << error.toStdString();
    const QString copy = dir.filePath(QStringLiteral("subdivision.xml"));
    // The file name is changed before any dialog can save, so OK writes to the copy in the test's
    // folder and the shared source stays as it is.
    design.SetLXDocFileName(copy);
    fake.design = &design;
    ASSERT_EQ(dialogs->ShowAlignmentList(), 1);
    CAlignmentDlg* list = dialogs->List();
    QStringList names;
    QList<AlignmentQV*> roads;
    // Group headings carry an object as well, but not an alignment, so the cast gives null for
    // them and only the alignment rows are kept.
    for (int r = 0; r < list->Grid().GetRowCount(); ++r)
        if (auto* a = dynamic_cast<AlignmentQV*>(reinterpret_cast<Object*>(list->Grid().GetItemData(r, 0)))) {
            names << list->Grid().GetItemText(r, 0);
            roads << a;
        }
    EXPECT_EQ(names, (QStringList{"1stave", "2ndave", "3rdave", "4thave", "loop", "mainst"}));
    for (AlignmentQV* a : roads) {
        S* s = Open(a);
        EXPECT_GE(s->ProfileCombo().GetCount(), 1) << a->getName().toStdString();
        // Opening the settings chooses a vertical profile for the alignment without any action by
        // the user, as long as it has one.
        EXPECT_NE(a->RoadStaking().profile, nullptr);
        EXPECT_GT(a->GetLength(), 0.0);
        s->HideModeless();
    }
    S* s = Open(roads.first());
    Click(s, XGDlg::IdLeft); // OK writes the design
    ASSERT_TRUE(QFile::exists(copy));
    QString out;
    const int rc = qvtest::RunXmllint({QStringLiteral("--noout"), copy}, &out);
    // Without xmllint only this check is left out. The test still goes on to read the copy back
    // and compare it.
    if (rc != -1) {
        EXPECT_EQ(rc, 0) << out.toStdString();
    }
    LXDocQV back;
    ASSERT_EQ(reader.Load(copy, &back, nullptr, error), 1) << error.toStdString();
    for (AlignmentQV* a : roads) {
        AlignmentQV* b = back.FindAlignment(a->getName());
        ASSERT_NE(b, nullptr) << a->getName().toStdString();
        // Lengths are compared with a small tolerance because they are worked out again from
        // coordinates that went through text. Start stations have to come back exactly.
        EXPECT_NEAR(b->GetLength(), a->GetLength(), 1e-6);
        EXPECT_EQ(b->getStaStart(), a->getStaStart());
    }
    list->HideModeless();
    Renew(); // before the design goes
    fake.design = &doc;
}

// ---------------------------------------------------------------- screens

// Each of the five menu buttons opens its menu by a tap, and each entry
// reaches its command: the editors open (the settings hide), a new profile
// or template is asked for, the surface manager and the road options page
// are shown. The editors of what the alignment lacks are greyed.
TEST_F(RoadDialogsTest, EachMenuButtonOpensItsMenuAndEachEntryReachesItsCommand)
{
    AddLine(100.0, 0.0);
    S* s = Open();
    // Each row gives a button, its menu and the entries in order, with true for those that can be
    // chosen. Both edit entries start as false, because the alignment has neither a profile nor a
    // template yet.
    const struct
    {
        UINT button, menu;
        std::vector<MenuEntryState> entries;
    } menus[] = {
        {S::IdMenuStart, S::MenuStart, {{S::CmdEditAlignment, true}}},
        {S::IdMenuProfile, S::MenuProfile, {{S::CmdNewProfile, true}, {S::CmdEditProfile, false}}},
        {S::IdMenuAlignment, S::MenuAlignment, {{S::CmdRoadOptions, true}}},
        {S::IdMenuTemplate, S::MenuTemplate, {{S::CmdNewTemplate, true}, {S::CmdEditTemplate, false}}},
        {S::IdMenuSurface, S::MenuSurface, {{S::CmdSurfaceManager, true}}},
    };
    for (const auto& m : menus) {
        SCOPED_TRACE(m.button);
        EXPECT_EQ(s->MenuButton(m.button).GetMenu(), m.menu);
        EXPECT_EQ(MenuOf(s->MenuButton(m.button)), m.entries);
    }
    // Greyed: choosing the entry opens nothing.
    ChooseFromMenu(s->MenuButton(S::IdMenuProfile), S::CmdEditProfile);
    EXPECT_EQ(s->ProfileEditor(), nullptr);
    EXPECT_TRUE(s->IsWindowVisible());

    // Opening an editor hides the settings, so they are opened again after each one. The pointer
    // is captured by reference and renewed for the steps that follow. A failed ASSERT in here
    // leaves only the lambda, not the test.
    auto back = [this, &s] {
        s = Open();
        ASSERT_TRUE(s->IsWindowVisible());
    };
    ChooseFromMenu(s->MenuButton(S::IdMenuStart), S::CmdEditAlignment);
    EXPECT_FALSE(s->IsWindowVisible());
    EXPECT_TRUE(s->GetAlignEditor()->IsWindowVisible());
    s->GetAlignEditor()->OnCancel();
    back();

    // New makes the thing and opens its editor; Edit is offered from then on.
    const struct
    {
        UINT button, create, edit;
        const char* name;
        std::function<CXGDialog*(S*)> editor;
    } makers[] = {
        {S::IdMenuProfile, S::CmdNewProfile, S::CmdEditProfile, "FG", [](S* d) -> CXGDialog* { return d->ProfileEditor(); }},
        {S::IdMenuTemplate, S::CmdNewTemplate, S::CmdEditTemplate, "Typical",
         [](S* d) -> CXGDialog* { return d->TemplateEditor(); }},
    };
    // New has to come before Edit within each row, because Edit stays greyed until there is
    // something to edit.
    for (const auto& m : makers) {
        SCOPED_TRACE(m.name);
        for (UINT command : {m.create, m.edit}) {
            // The name is queued for the New command alone, since Edit opens its editor without a
            // prompt. An answer queued for Edit would be left over and fail the count at the end
            // of the test.
            ChooseFromMenu(s->MenuButton(m.button), command, [&] {
                if (command == m.create)
                    QueueText(QString::fromLatin1(m.name));
            });
            ASSERT_NE(m.editor(s), nullptr);
            EXPECT_TRUE(m.editor(s)->IsWindowVisible());
            EXPECT_FALSE(s->IsWindowVisible());
            m.editor(s)->OnCancel();
            back();
            EXPECT_EQ(MenuOf(s->MenuButton(m.button)).back(), (MenuEntryState{m.edit, true}));
        }
    }

    ChooseFromMenu(s->MenuButton(S::IdMenuSurface), S::CmdSurfaceManager);
    EXPECT_EQ(fake.surfaceManagers, 1);
    ChooseFromMenu(s->MenuButton(S::IdMenuAlignment), S::CmdRoadOptions);
    EXPECT_EQ(fake.settingsPages, QList<int>({2}));
    // Every queued answer was used, so the prompts appeared exactly where they were expected.
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

// At the font the running program shows, the start station is whole beside
// its button ("1000.000m" was cut to "1000.000r"), for a short and a long
// start station, and nothing overlaps.
TEST_F(RoadDialogsTest, TheStartStationFitsBesideItsButtonAtTheProgramsFont)
{
    AddLine(100.0, 0.0);
    // The larger font holds for as long as this object lives, so it is made before the dialogs and
    // kept to the end of the test.
    const dlgtest::ProgramSizedFont font;
    for (double start : {1000.0, 123456.789}) {
        SCOPED_TRACE(start);
        alignment->setStaStart(start);
        // New dialogs for each station, so that the second is laid out from the start with its
        // longer text and not adjusted from the first.
        Renew();
        S* s = Open();
        s->MoveWindow(0, 0, 640, 480);
        dlgtest::Pump(30);
        const QString station = roadtext::Station(start);
        // The menu buttons' captions shrink their type to fit, the station
        // cannot.
        const QStringList clipped = dlgtest::ClippedLabels(s).filter(station);
        EXPECT_EQ(clipped, QStringList()) << station.toStdString();
        EXPECT_EQ(dlgtest::LayoutFaults(s), QStringList());
        s->HideModeless();
    }
}

TEST_F(RoadDialogsTest, Screenshots)
{
    AddLine(100.0, 0.0);
    AddSection(QStringLiteral("EG"));
    roadfix::AddTemplate(doc);
    roadfix::AddProfile(alignment, {{1000.0, 50.0}, {1100.0, 52.0}});
    for (bool landscape : {true, false}) {
        // Done before the screen changes, so no dialog carries the layout of one orientation into
        // the other.
        Renew();
        dlgtest::App().landscape = landscape ? 1 : 0;
        dlgtest::App().SetScreen(landscape ? 640 : 480, landscape ? 480 : 640, true);
        S* s = Open();
        s->MoveWindow(0, 0, landscape ? 640 : 480, landscape ? 480 : 640);
        dlgtest::Pump(30);
        dlgtest::Shoot(s, landscape ? "road_settings_landscape" : "road_settings_portrait");
        EXPECT_EQ(dlgtest::LayoutFaults(s), QStringList());
        s->HideModeless();
        // The settings are hidden by now, but the command is sent to the dialog directly and still
        // opens the start dialog.
        Click(s, S::IdStart); // shows the start dialog
        s->StartDialog()->MoveWindow(0, 0, landscape ? 640 : 480, landscape ? 480 : 640);
        dlgtest::Pump(30);
        dlgtest::Shoot(s->StartDialog(), landscape ? "road_start_landscape" : "road_start_portrait");
        EXPECT_EQ(dlgtest::LayoutFaults(s->StartDialog()), QStringList());
        s->StartDialog()->HideModeless();
    }
    // The loop ends in portrait. The application object is reached through a global function, so
    // landscape is put back for the list below and for whatever uses it next.
    dlgtest::App().landscape = 1;
    dlgtest::App().SetScreen(640, 480, true);
    AddRoad("ML");
    // With a work area set, the list is drawn with a chosen row.
    fake.workArea = alignment;
    ASSERT_EQ(dialogs->ShowAlignmentList(), 1);
    CAlignmentDlg* list = dialogs->List();
    list->MoveWindow(0, 0, 640, 480);
    dlgtest::Pump(30);
    dlgtest::Shoot(list, "road_manager");
    EXPECT_EQ(dlgtest::LayoutFaults(list), QStringList());
    list->HideModeless();
}

} // namespace
