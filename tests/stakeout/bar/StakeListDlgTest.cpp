// The stake list dialog in the running program on the job's own staking
// list: its button states, moving and sorting, adding from the map and by
// area with the find dialog's code filter, and staking with and without an
// instrument and a set-up. Pictures go beside the test executable.

#include "app/AppStakeHost.h"
#include "app/MainFrame.h"
#include "cogo/FindDlg.h"
#include "design/StakingListQV.h"
#include "platform/mfc/ModalScript.h"
#include "stakeout/StakeListDlg.h"
#include "stakeout/bar/StakeComputeFixture.h"
#include "platform/resources/ResourceModule.h"
#include "setup/TraverseCtrl.h"
#include "tools/controls/Btn.h"
#include "tools/controls/ResImage.h"
#include "ui/dialogs/DialogHost.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {

constexpr std::uint32_t kRobotic = 0x10001;
using D = CStakeListDlg;

class StakeList : public StakeComputeApp
{
protected:
    void SetUp() override
    {
        StakeComputeApp::SetUp();
        if (HasFatalFailure())
            return;
        app->SetInstrumentType(2);
        ModalScript::SetStrict([this](const QString& what) {
            unanswered << what;
            return 0;
        });
    }
    void TearDown() override
    {
        EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(" | ").toStdString();
        ModalScript::Clear();
        ModalScript::SetStrict(nullptr);
        StakeComputeApp::TearDown();
    }
    StakingListQV* List() { return doc->GetStakingList(); }
    // Points listed in the order given.
    void Listed(const std::vector<Pnt>& points)
    {
        for (const Pnt& p : points)
            ASSERT_EQ(List()->AddPoint(JobPoint(p), nullptr), 1) << p.GetIdTxt().toStdString();
    }
    // The dialog as the program shows it.
    D* Show(const Pnt* point = nullptr)
    {
        app->ShowStakeList(nullptr, point);
        D* d = app->GetStakeListDlg();
        EXPECT_NE(d, nullptr);
        return d;
    }
    QStringList Rows(D* d)
    {
        QStringList ids;
        for (int r = 1; r < d->Grid().GetRowCount(); ++r)
            ids << d->Grid().GetItemText(r, 0);
        return ids;
    }
    void Select(D* d, std::initializer_list<int> rows)
    {
        d->Grid().SetSelectedRange(-1, -1, -1, -1);
        for (int r : rows)
            for (int c = 0; c < 4; ++c)
                d->Grid().SetItemState(r, c, d->Grid().GetItemState(r, c) | GVIS_SELECTED);
        d->UpdateButtons();
    }
    bool On(D* d, UINT id) { return d->Button(id) && d->Button(id)->IsWindowEnabled(); }
    QString States(D* d)
    {
        QString s;
        for (UINT id : {D::IdClear, D::IdRemove, D::IdUp, D::IdDown, D::IdStake})
            s += On(d, id) ? '1' : '0';
        return s;
    }
    void Press(D* d, UINT id) { d->SendMessage(WM_COMMAND, MAKELONG(WORD(id), 0), 0); }
    // Answers the next message box with the button and keeps its text.
    void Answer(int button)
    {
        ModalScript::QueueAnswer([this, button](CDialog*, const QString& text) {
            asked << text;
            return button;
        });
    }

    QStringList asked, unanswered;
};

// A hand-made layout whose nearest-next order from A is A, C, E, D, B.
const std::vector<Pnt> kLayout = {Pnt("D", 50.0, 0.0, 1.0, "KERB"), Pnt("B", 100.0, 0.0, 1.0, "kerb"),
                                  Pnt("A", 0.0, 0.0, 1.0, "TREE"), Pnt("E", 20.0, 0.0, 1.0, "KERB2"),
                                  Pnt("C", 10.0, 0.0, 1.0, "Kerb")};

} // namespace

TEST_F(StakeList, ButtonStatesFollowTheListAndTheSelection)
{
    stake->SortStakeListById = 0;
    D* empty = Show();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(States(empty), "00000") << "clear, remove, up, down, stake on an empty list";
    empty->OnCancel();

    Listed({Pnt("P1", 0, 0, 0), Pnt("P2", 10, 0, 0), Pnt("P3", 20, 0, 0)});
    Station(Pnt("S1", 5.0, 5.0, NOVALUE));
    ASSERT_EQ(List()->AddPoint(doc->GetPoints()->FindPoint("S1"), nullptr), 1);
    D* d = Show();
    ASSERT_EQ(Rows(d), QStringList({"P1", "P2", "P3", "S1"}));
    struct Case
    {
        const char* what;
        std::initializer_list<int> rows;
        const char* states; // clear, remove, up, down, stake
    };
    const Case cases[] = {
        {"nothing selected", {}, "10000"},
        {"the first row cannot go up", {1}, "11011"},
        {"a middle row goes both ways", {2}, "11111"},
        {"the last row cannot go down", {4}, "11100"},
        {"the occupied station point is not staked", {4}, "11100"},
        {"two rows are removed but not moved or staked", {1, 3}, "11000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(d, c.rows);
        EXPECT_EQ(States(d), c.states);
    }
    // Without the set-up the same last row can be staked.
    app->GetTraverseCtrl()->GetCurrentOrientation().SetStationPoint(QString());
    Select(d, {4});
    EXPECT_EQ(States(d), "11101");
}

TEST_F(StakeList, MovingSwapsTheOrderAndSwitchesBothSortsOff)
{
    Listed(kLayout);
    stake->SetSortStakeListById(1);
    D* d = Show();
    ASSERT_EQ(Rows(d), QStringList({"A", "B", "C", "D", "E"})) << "loaded sorted by ID";
    EXPECT_EQ(d->Button(D::IdSortById)->GetCheck(), 1);
    Select(d, {3});
    Press(d, D::IdUp);
    EXPECT_EQ(Rows(d), QStringList({"A", "C", "B", "D", "E"}));
    EXPECT_EQ(stake->SortStakeListById, 0);
    EXPECT_EQ(stake->SortStakeListByPath, 0);
    EXPECT_EQ(d->Button(D::IdSortById)->GetCheck(), 0);
    EXPECT_EQ(d->Button(D::IdSortByPath)->GetCheck(), 0);
    EXPECT_EQ(d->SelectedRows(), std::vector<int>({2})) << "the moved point stays selected";
    Press(d, D::IdDown);
    Press(d, D::IdDown);
    EXPECT_EQ(Rows(d), QStringList({"A", "B", "D", "C", "E"}));
    // The stake orders went with the rows: a fresh load keeps the order.
    d->OnCancel();
    d = Show();
    EXPECT_EQ(Rows(d), QStringList({"A", "B", "D", "C", "E"}));
}

TEST_F(StakeList, SortByIdAndByPathOnAKnownLayout)
{
    Listed(kLayout);
    stake->SortStakeListById = 0;
    stake->SortStakeListByPath = 0;
    D* d = Show();
    ASSERT_EQ(Rows(d), QStringList({"D", "B", "A", "E", "C"})) << "in the order listed";
    Press(d, D::IdSortById);
    EXPECT_EQ(Rows(d), QStringList({"A", "B", "C", "D", "E"}));
    EXPECT_EQ(stake->SortStakeListById, 1);

    // By path from the selected row, and from the first one without a selection.
    Select(d, {1});
    Press(d, D::IdSortByPath);
    EXPECT_EQ(Rows(d), QStringList({"A", "C", "E", "D", "B"}));
    EXPECT_EQ(stake->SortStakeListByPath, 1);
    EXPECT_EQ(stake->SortStakeListById, 0) << "the two sorts exclude each other";
    EXPECT_EQ(d->Button(D::IdSortByPath)->GetCheck(), 1);
    Select(d, {5});
    Press(d, D::IdSortByPath);
    EXPECT_EQ(Rows(d), QStringList({"B", "D", "E", "C", "A"}));
    Select(d, {});
    Press(d, D::IdSortByPath);
    EXPECT_EQ(Rows(d), QStringList({"B", "D", "E", "C", "A"})) << "from row 1, which is where it starts";

    // Removing keeps the path order of the rest.
    Select(d, {2});
    Answer(1);
    Press(d, D::IdRemove);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.back(), CLoadStr(D::TextRemoveQuestion));
    EXPECT_EQ(Rows(d), QStringList({"B", "E", "C", "A"}));
    EXPECT_EQ(doc->GetPoints()->FindPoint("D")->getRole(), 0) << "a removed list point is no longer waiting";
    // An empty list has nothing to renumber and nothing to clear.
    Answer(1);
    Press(d, D::IdClear);
    EXPECT_TRUE(Rows(d).isEmpty());
    Press(d, D::IdSortByPath);
    Press(d, D::IdClear);
    EXPECT_EQ(asked.size(), 2) << "clear asks only while there is a point";
}

TEST_F(StakeList, LoadRenumbersByPathAndSelectsTheGivenPoint)
{
    Listed(kLayout);
    stake->SetSortStakeListByPath(1);
    const Pnt e = doc->GetPoints()->FindPoint("E")->getPnt();
    D* d = Show(&e);
    // No row chosen before the load: the path starts at the first row.
    EXPECT_EQ(Rows(d), QStringList({"D", "E", "C", "A", "B"}));
    EXPECT_EQ(d->SelectedRows(), std::vector<int>({2}));
}

TEST_F(StakeList, CodeFilterOfTheArea)
{
    struct Case
    {
        const char* code;
        const char* pattern;
        int whole, matchCase;
        bool passes;
    };
    const Case cases[] = {
        {"KERB", "", 1, 1, true},       {"", "", 0, 0, true},          {"KERB", "KERB", 1, 1, true},
        {"kerb", "KERB", 1, 1, false},  {"kerb", "KERB", 1, 0, true},  {"KERB2", "KERB", 1, 0, false},
        {"KERB2", "KERB", 0, 1, true},  {"xkerb2", "KERB", 0, 1, false}, {"xkerb2", "KERB", 0, 0, true},
        {"TREE", "KERB", 0, 0, false},  {"", "KERB", 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(D::PassesFilter(c.code, c.pattern, c.whole, c.matchCase), c.passes)
            << c.code << " / " << c.pattern << " whole " << c.whole << " case " << c.matchCase;
}

TEST_F(StakeList, AnAreaWithPointsTheJobLacksTellsOnce)
{
    stake->SortStakeListById = 0;
    // 17 job points and 3 of another group among them, as an area gives them.
    std::vector<Object*> area;
    for (int i = 0; i < 20; ++i) {
        const Pnt p(QString("A%1").arg(i + 1), i * 2.0, 0.0, 0.0, i % 2 ? "kerb" : "KERB");
        area.push_back(i % 7 == 3 ? DesignPoint(p) : JobPoint(p));
    }
    D* d = Show();
    FindCriteria& filter = app->GetFindDlg()->Criteria();
    filter.code.clear();
    filter.wholeCode = 1;
    filter.matchCase = 0;
    Answer(1);
    d->OnAreaChosen(D::kAccept, area);
    ASSERT_EQ(asked, QStringList({CLoadStr(D::TextAddFailed)})) << "one message for the three";
    EXPECT_EQ(Rows(d).size(), 17);
    EXPECT_TRUE(d->GetWidget()->isVisible()) << "shown again";

    // The filter keeps what does not match out; a refused area adds nothing.
    List()->Clear();
    filter.matchCase = 1;
    filter.code = "kerb";
    filter.wholeCode = 1;
    d->OnAreaChosen(D::kAccept, area);
    EXPECT_EQ(Rows(d), QStringList({"A2", "A6", "A8", "A10", "A12", "A14", "A16", "A20"}));
    d->OnAreaChosen(2383, area);
    EXPECT_EQ(Rows(d).size(), 8);
    EXPECT_EQ(asked.size(), 1) << "the design points carry no code, so none passed the filter";
}

TEST_F(StakeList, APointPickedOnTheMapJoinsTheListAtTheEnd)
{
    stake->SortStakeListById = 0;
    Listed({Pnt("P1", 0, 0, 0), Pnt("P2", 10, 0, 0)});
    JobPoint(Pnt("P3", 20, 0, 0));
    D* d = Show();
    Press(d, D::IdPick);
    EXPECT_FALSE(d->GetWidget()->isVisible()) << "hidden while the user picks";
    ASSERT_EQ(frame->GetMode(), FrameModes::PointChooser);
    // The chooser bar's confirm with the point the user tapped.
    const Pnt p3 = doc->GetPoints()->FindPoint("P3")->getPnt();
    ASSERT_EQ(frame->CompletePointChooser(D::kAccept, &p3), 1);
    EXPECT_NE(frame->GetMode(), FrameModes::PointChooser) << "the selection has ended";
    EXPECT_TRUE(d->GetWidget()->isVisible());
    EXPECT_EQ(Rows(d), QStringList({"P1", "P2", "P3"}));
    EXPECT_EQ(d->SelectedRows(), std::vector<int>({3})) << "the new last row is chosen";

    // A point the job lacks cannot be listed.
    const Pnt foreign("X1", 1, 1, 1);
    Answer(1);
    d->OnPointPicked(D::kAccept, &foreign);
    EXPECT_EQ(asked, QStringList({CLoadStr(D::TextAddFailed)}));
    EXPECT_EQ(Rows(d).size(), 3);
}

TEST_F(StakeList, TheFindDialogListsByIdsOrHandsOverToTheArea)
{
    stake->SortStakeListById = 0;
    for (const Pnt& p : kLayout)
        JobPoint(p);
    D* d = Show();
    // By IDs: the found points take the next orders; the last row is chosen.
    ModalScript::QueueAnswer([](CDialog* dlg, const QString&) {
        auto* find = dynamic_cast<CFindDlg*>(dlg);
        if (!find)
            return IDCANCEL;
        find->ChooseCriterion(0);
        find->RangeField().SetWindowText("B-D");
        return IDOK;
    });
    Answer(1); // how many it found
    Press(d, D::IdFind);
    ASSERT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(Rows(d), QStringList({"B", "C", "D"}));
    EXPECT_EQ(d->SelectedRows(), std::vector<int>({3}));
    EXPECT_TRUE(d->GetWidget()->isVisible());

    // All points: the choice goes on in the selected-area bar, with this
    // dialog hidden until the area is chosen. The find dialog first offers
    // to clear its last criteria.
    Answer(1);
    ModalScript::QueueAnswer([](CDialog* dlg, const QString&) {
        auto* find = dynamic_cast<CFindDlg*>(dlg);
        if (!find)
            return IDCANCEL;
        find->ChooseCriterion(2);
        return IDOK;
    });
    Press(d, D::IdFind);
    ASSERT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(frame->GetMode(), FrameModes::SelectedAreaStaking);
    EXPECT_FALSE(d->GetWidget()->isVisible());
    std::vector<Object*> area{doc->GetPoints()->FindPoint("A"), doc->GetPoints()->FindPoint("E")};
    app->GetFindDlg()->Criteria().code.clear();
    d->OnAreaChosen(D::kAccept, area);
    EXPECT_NE(frame->GetMode(), FrameModes::SelectedAreaStaking) << "the area bar has ended";
    EXPECT_TRUE(d->GetWidget()->isVisible());
    EXPECT_EQ(Rows(d), QStringList({"B", "C", "D", "A", "E"}));
}

TEST_F(StakeList, StakingAsksForWhatTheInstrumentLacks)
{
    stake->SortStakeListById = 0;
    Listed({Pnt("P1", 0, 0, 0), Pnt("P2", 10, 0, 0)});
    D* d = Show();
    Select(d, {1});

    // No instrument: the message and the instrument choice.
    Answer(1);
    ModalScript::QueueAnswer([this](CDialog* dlg, const QString&) {
        asked << (dlg ? "instrument choice" : "?");
        return IDCANCEL;
    });
    Press(d, D::IdStake);
    EXPECT_EQ(asked, QStringList({CLoadStr(D::TextNoInstrument), "instrument choice"}));
    EXPECT_TRUE(d->GetWidget()->isVisible());

    // Connected without a set-up: the set-up question, declined.
    FakeInstrument inst("\n");
    ASSERT_NE(Connect(inst, kRobotic, ralvexAnglesScript(10.0, 88.0)), nullptr);
    asked.clear();
    Answer(0);
    Press(d, D::IdStake);
    EXPECT_EQ(asked, QStringList({CLoadStr(D::TextNoSetup)}));
    EXPECT_TRUE(d->GetWidget()->isVisible()) << "declined: the list stays";
    EXPECT_NE(frame->GetMode(), FrameModes::PointStaking);

    // Set up: a staked point asks first; declined stakes nothing.
    Station(Pnt("S1", 50.0, 50.0, NOVALUE));
    const Pnt p1 = doc->GetPoints()->FindPoint("P1")->getPnt();
    List()->MarkStaked(&p1);
    stake->UseStakeList = 0;
    asked.clear();
    Answer(0);
    Press(d, D::IdStake);
    EXPECT_EQ(asked, QStringList({CLoadStr(D::TextStakeAgain).arg("P1")}));
    EXPECT_NE(frame->GetMode(), FrameModes::PointStaking);
    EXPECT_EQ(stake->UseStakeList, 1) << "staking from the list uses the list";

    // A waiting point goes straight to the stake bar.
    asked.clear();
    Select(d, {2});
    Press(d, D::IdStake);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(frame->GetMode(), FrameModes::PointStaking);
    EXPECT_EQ(bar->TargetPnt().GetIdTxt(), "P2");
    EXPECT_FALSE(d->GetWidget()->isVisible());
}

TEST_F(StakeList, ReadableAt640x480)
{
    Listed(kLayout);
    D* d = Show();
    QWidget* w = d->GetWidget();
    w->resize(640, 480);
    QApplication::processEvents();
    d->SendMessage(WM_PAINT, 0, 0);
    QImage shot = w->grab().toImage();
    shot.save(cmdtest::ScreenshotPath("stake-list"));
    // Every shown control inside the dialog, none over another.
    std::vector<QWidget*> pieces;
    for (QWidget* c : w->findChildren<QWidget*>())
        if (c->parentWidget() == w && c->isVisibleTo(w))
            pieces.push_back(c);
    ASSERT_GE(pieces.size(), 11u) << "grid, nine buttons, the right bottom button";
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_TRUE(w->rect().contains(pieces[i]->geometry())) << i;
        for (size_t j = i + 1; j < pieces.size(); ++j)
            EXPECT_FALSE(pieces[i]->geometry().intersects(pieces[j]->geometry())) << i << " " << j;
    }
}

// The kind column shows each point's image from the program's strip: the
// listed point's stake, a staked one, the station of the set-up; no row
// without one. The picture at 640 x 480 goes beside the executable.
TEST_F(StakeList, TheKindColumnShowsEachPointsImage)
{
    // The program folder of these tests holds the texts only: the two strips
    // join it, as the build puts them beside the program.
    const CResourceModule* module = app->GetDefaultResourceModule();
    ASSERT_NE(module, nullptr);
    QDir().mkpath(module->GetFolder() + "/images");
    for (const char* strip : {"430.png", "3173.png"})
        QFile::copy(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources/images/") + strip,
                    module->GetFolder() + "/images/" + strip);
    stake->SortStakeListById = 0;
    Listed({Pnt("L1", 0, 0, 0), Pnt("L2", 10, 0, 0), Pnt("L3", 20, 0, 0), Pnt("L4", 30, 0, 0)});
    Station(Pnt("S1", 5.0, 5.0, NOVALUE));
    ASSERT_EQ(List()->AddPoint(doc->GetPoints()->FindPoint("S1"), nullptr), 1);
    doc->GetPoints()->FindPoint("L2")->setRole(3); // staked since it was listed
    doc->GetPoints()->FindPoint("L3")->setRole(8);
    D* d = Show();
    ASSERT_EQ(Rows(d), QStringList({"L1", "L2", "L3", "L4", "S1"}));
    const CImageList* images = d->Grid().GetImageList();
    ASSERT_NE(images, nullptr);
    ASSERT_GT(images->GetImageCount(), 0) << "the strip is in the resources";
    EXPECT_EQ(images->GetImageSize(), QSize(DlgScaleX(16), DlgScaleX(16)));
    TraverseCtrl* ctrl = app->GetTraverseCtrl();
    const QList<int> want = {16, 35, 34, 16, 10};
    QList<int> shown;
    for (int r = 1; r < d->Grid().GetRowCount(); ++r) {
        const int image = d->Grid().GetItemImage(r, 2);
        shown << image;
        auto* p = reinterpret_cast<CgPoint*>(d->Grid().GetItemData(r, 0));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(image, ctrl->GetPointSymbol(p)) << r;
        ASSERT_LT(image, images->GetImageCount()) << r;
        // an image with something drawn in it
        const QImage img = images->Get(image).toImage().convertToFormat(QImage::Format_ARGB32);
        int ink = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ink += qAlpha(img.pixel(x, y)) > 128;
        EXPECT_GT(ink, img.width()) << "row " << r << " image " << image;
    }
    EXPECT_EQ(shown, want);
    QWidget* w = d->GetWidget();
    w->resize(640, 480);
    QApplication::processEvents();
    d->SendMessage(WM_PAINT, 0, 0);
    w->grab().toImage().save(cmdtest::ScreenshotPath("stake-list-kinds"));
}
