// The chain editor driven through its buttons, map picks and prompts: picked
// and chosen points, missing points, deleting and clearing, and a vertical
// profile made from the chain on OK.

#include "design/ProfAlignCollectionQV.h"
#include "design/ProfAlignQV.h"
#include "design/Profile.h"
#include "design/ProfileCollection.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/PVI.h"
#include "ui/dialogs/BottomButton.h"

#include "RoadEditorFixture.h"

using namespace roadtest;
using roadfix::kE0;
using roadfix::kN0;

class ChainEditor : public RoadEditorTest
{
public:
    void SetUp() override
    {
        RoadEditorTest::SetUp();
        alignment->setStaStart(100.0);
        // Three points 30 apart going north, climbing.
        const double z[] = {10.0, 11.0, 12.5};
        for (int k = 0; k < 3; ++k) {
            doc.add(QStringLiteral("P%1").arg(k + 1), 0.0, 30.0 * k);
            doc.points[QStringLiteral("P%1").arg(k + 1)]->setElevation(z[k]);
        }
        doc.add("ARC", 10.0, 90.0, 2);
        chain = new ChainQV(Geometry());
        Geometry()->GeomList().append(chain);
    }
    CChainEditor* Open()
    {
        OpenEditor();
        editor->OnGridClick(RowOf(chain), 0, true);
        CChainEditor* ce = editor->GetChainEditor();
        EXPECT_EQ(ce->GetChain(), chain);
        return ce;
    }
    Pnt At(const QString& name) const
    {
        const CgPoint* p = doc.points.value(name);
        return Pnt(name, p->getEasting(), p->getNorthing(), NOVALUE);
    }
    QStringList Names() const { return chain->pointNames(); }
    // The profile question answered yes, then the name prompt with the
    // name given (empty: as offered); the offered names are kept.
    void AnswerProfile(const QStringList& names, QStringList* offered)
    {
        ModalScript::QueueAnswer(IDOK);
        for (const QString& name : names) {
            ModalScript::QueueAnswer([name, offered](CDialog* d, const QString&) {
                auto* p = dynamic_cast<CPrompt*>(d);
                EXPECT_NE(p, nullptr);
                if (!p)
                    return IDCANCEL;
                *offered << p->Entry().GetWindowText();
                if (!name.isEmpty())
                    p->Entry().SetWindowText(name);
                return IDOK;
            });
        }
    }
    ProfAlignQV* ProfileNamed(const QString& name)
    {
        auto* profile = alignment->GetProfiles()->findAs<Profile>(name);
        return profile ? profile->GetProfAlignCollection()->findAs<ProfAlignQV>(name) : nullptr;
    }
    ProfAlignQV* AddExistingProfile(const QString& name)
    {
        auto* profile = new Profile(alignment->GetProfiles());
        profile->setName(name);
        alignment->GetProfiles()->setAt(name, profile);
        auto* v = new ProfAlignQV(profile->GetProfAlignCollection());
        v->setName(name);
        profile->GetProfAlignCollection()->setAt(name, v);
        auto* pvi = new PVI(v);
        pvi->setStation(500.0);
        pvi->setElevation(99.0);
        v->PVIElements().append(pvi);
        return v;
    }

    ChainQV* chain = nullptr;
};

TEST_F(ChainEditor, APointPickedTwiceIsAddedOnce)
{
    CChainEditor* ce = Open();
    EXPECT_FALSE(editor->IsWindowVisible());
    ce->WindowProc(WM_COMMAND, CChainEditor::IdPick, 0);
    ASSERT_EQ(roads.picks.size(), 1u);
    EXPECT_EQ(roads.picks[0], std::make_pair(1, QString("Pick the next point of the chain")));
    EXPECT_FALSE(ce->IsWindowVisible());
    for (const char* name : {"P1", "P2", "P2", "P1", "P3"}) {
        const Pnt p = At(name);
        roads.Pick(&p);
    }
    // The pick mode stays on for the next point until it is left.
    EXPECT_EQ(roads.picks.size(), 1u);
    EXPECT_TRUE(ce->IsWindowVisible());
    EXPECT_EQ(Names(), QStringList({"P1", "P2", "P3"}));
    roads.Pick(nullptr, 2472);
    EXPECT_EQ(roads.picks.back().first, 0);
    CGridCtrl& g = ce->Grid();
    ASSERT_EQ(g.GetRowCount(), 4);
    EXPECT_EQ(g.GetItemText(0, 0), "Point");
    EXPECT_EQ(g.GetItemText(2, 0), "P2");
    EXPECT_EQ(g.GetItemText(2, 1), "4000030.000m");
    EXPECT_EQ(g.GetItemText(2, 2), "500000.000m");
    EXPECT_EQ(g.GetItemImage(2, 0), CChainEditor::ImagePoint);
    ce->AddPointByName("ARC", true);
    EXPECT_EQ(g.GetItemImage(4, 0), CChainEditor::ImageArcPoint);
    EXPECT_TRUE(ce->CanAccept());
    dlgtest::Shoot(ce, "chain_editor");
    EXPECT_EQ(dlgtest::LayoutFaults(ce), QStringList());
}

// A name whose point is missing stays, marked, and keeps OK from being taken
// until it is deleted.
TEST_F(ChainEditor, MissingPointsKeepOkDisabled)
{
    chain->pointNames() << "P1" << "Q9" << "P2";
    CChainEditor* ce = Open();
    CGridCtrl& g = ce->Grid();
    EXPECT_EQ(g.GetItemImage(2, 0), CChainEditor::ImageMissing);
    EXPECT_EQ(g.GetItemText(2, 1), "");
    EXPECT_FALSE(ce->CanAccept());
    EXPECT_FALSE(ce->GetLeftButton()->IsWindowEnabled());
    ce->OnOK(); // nothing asked, nothing closes
    EXPECT_TRUE(ce->IsWindowVisible());
    EXPECT_FALSE(ce->DeleteButton().IsWindowEnabled());

    ce->OnGridClick(2);
    EXPECT_TRUE(ce->DeleteButton().IsWindowEnabled());
    QStringList seen;
    QueueMessage(&seen, IDCANCEL);
    ce->WindowProc(WM_COMMAND, CChainEditor::IdDelete, 0);
    EXPECT_EQ(seen, QStringList({"Delete Point: Remove point Q9 from the chain?"}));
    EXPECT_EQ(Names().size(), 3);
    QueueMessage(&seen, IDOK);
    ce->WindowProc(WM_COMMAND, CChainEditor::IdDelete, 0);
    EXPECT_EQ(Names(), QStringList({"P1", "P2"}));
    EXPECT_TRUE(ce->CanAccept());
    EXPECT_TRUE(ce->GetLeftButton()->IsWindowEnabled());
    EXPECT_FALSE(ce->DeleteButton().IsWindowEnabled());

    QueueMessage(&seen, IDOK);
    ce->WindowProc(WM_COMMAND, CChainEditor::IdClear, 0);
    EXPECT_EQ(seen.last(), "Clear: Remove every point from the chain?");
    EXPECT_TRUE(Names().isEmpty());
    EXPECT_FALSE(ce->CanAccept());
}

// A line chosen in the map gives its points in order; those already in the
// chain are not added again.
TEST_F(ChainEditor, AChosenLineGivesItsPoints)
{
    chain->pointNames() << "P2";
    CChainEditor* ce = Open();
    ce->WindowProc(WM_COMMAND, CChainEditor::IdSelectLine, 0);
    EXPECT_EQ(roads.lineSelections, 1);
    EXPECT_FALSE(ce->IsWindowVisible());
    EXPECT_EQ(CChainEditor::Current(), ce);
    ce->AddPoints({At("P1"), At("P2"), At("P3")});
    EXPECT_TRUE(ce->IsWindowVisible());
    EXPECT_EQ(Names(), QStringList({"P2", "P1", "P3"}));
}

// OK with a profile: PVIs at the chain's stations with the points'
// elevations, made the alignment's current profile.
TEST_F(ChainEditor, OkMakesAProfileFromTheChain)
{
    chain->pointNames() << "P1" << "P2" << "P3";
    CChainEditor* ce = Open();
    QStringList offered;
    AnswerProfile({QString()}, &offered);
    ce->OnOK();
    EXPECT_EQ(offered, QStringList({"Chain Profile 1"}));
    ProfAlignQV* v = ProfileNamed("Chain Profile 1");
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->PVIElements().size(), 3);
    const double station[] = {100.0, 130.0, 160.0};
    const double z[] = {10.0, 11.0, 12.5};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(v->PVIElements()[k]->getStation(), station[k], 1e-9) << k;
        EXPECT_DOUBLE_EQ(v->PVIElements()[k]->getElevation(), z[k]) << k;
    }
    EXPECT_EQ(alignment->GetCurrentProfile(), v);
    EXPECT_EQ(alignment->GetCurrentProfileName(), "Chain Profile 1");
    EXPECT_FALSE(ce->IsWindowVisible());
    EXPECT_TRUE(editor->IsWindowVisible());
    EXPECT_EQ(editor->GetSelectedElement(), chain);
}

TEST_F(ChainEditor, DefaultNamesCountOnPastExistingOnes)
{
    AddExistingProfile("Chain Profile 1");
    AddExistingProfile("Chain Profile 2");
    chain->pointNames() << "P1" << "P2";
    CChainEditor* ce = Open();
    EXPECT_EQ(ce->DefaultProfileName(), "Chain Profile 3");
    QStringList offered;
    AnswerProfile({QString()}, &offered);
    ce->OnOK();
    EXPECT_EQ(offered, QStringList({"Chain Profile 3"}));
    EXPECT_NE(ProfileNamed("Chain Profile 3"), nullptr);
    EXPECT_EQ(alignment->GetProfiles()->count(), 3);
}

// A name already taken is refused and asked again: the old profile stays as
// it was. Cancelling the name prompt makes none.
TEST_F(ChainEditor, ATakenProfileNameIsRefusedAndAskedAgain)
{
    ProfAlignQV* old = AddExistingProfile("FG");
    chain->pointNames() << "P1" << "P2";
    CChainEditor* ce = Open();
    QStringList offered, seen;
    AnswerProfile({"FG"}, &offered);
    QueueMessage(&seen);
    ModalScript::QueueAnswer([&offered](CDialog* d, const QString&) {
        auto* p = dynamic_cast<CPrompt*>(d);
        offered << p->Entry().GetWindowText();
        p->Entry().SetWindowText("FG2");
        return IDOK;
    });
    ce->OnOK();
    EXPECT_EQ(seen, QStringList({"New Profile: The alignment already has a profile named FG. Enter another name."}));
    EXPECT_EQ(offered, QStringList({"Chain Profile 1", "FG"}));
    EXPECT_EQ(ProfileNamed("FG"), old);
    ASSERT_EQ(old->PVIElements().size(), 1);
    EXPECT_DOUBLE_EQ(old->PVIElements()[0]->getElevation(), 99.0);
    EXPECT_NE(ProfileNamed("FG2"), nullptr);
    EXPECT_EQ(ce->MakeProfile("FG"), nullptr);

    // No profile: the question answered no, or the name prompt cancelled.
    editor->OnGridClick(RowOf(chain), 0, true);
    ModalScript::QueueAnswer(IDCANCEL);
    ce->OnOK();
    editor->OnGridClick(RowOf(chain), 0, true);
    ModalScript::QueueAnswer(IDOK);
    ModalScript::QueueAnswer(IDCANCEL);
    ce->OnOK();
    EXPECT_EQ(alignment->GetProfiles()->count(), 2);
}

// Cancel gives the chain its points back; the alignment editor hears of no turn.
TEST_F(ChainEditor, CancelRestoresThePoints)
{
    chain->pointNames() << "P1" << "P2";
    CChainEditor* ce = Open();
    ce->AddPointByName("P3", true);
    ce->AddPointByName("", true);
    EXPECT_EQ(Names().size(), 3);
    ce->OnCancel();
    EXPECT_EQ(Names(), QStringList({"P1", "P2"}));
    EXPECT_EQ(roads.picks.back().first, 0);
    EXPECT_TRUE(editor->IsWindowVisible());
    EXPECT_EQ(Geometry()->GeomList().indexOf(chain), 0);
}
