// The figure list: its rows and their order, the open-only filter, ending,
// reopening, closing, deleting and starting figures, and the figure that
// choosing hands back; each change as the reopened table gives it back.
#include "../../ui/dialogs/DialogTestSupport.h"

#include "FiguresFixture.h"
#include "job/automap/DlgAutomapList.h"
#include "linework/features/FeatureDB.h"
#include "linework/features/FeatureDlg.h"
#include "linework/figures/DlgNewFig.h"
#include "linework/figures/FigureListDlg.h"
#include "tools/FeatureControl.h"
#include "ui/dialogs/Prompt.h"

namespace {

using figtest::Figures;
using L = CFigureListDlg;

// The figures' host with the list's questions answered: the group-code
// figure and the bar's selection.
class ListHost : public figtest::Host
{
public:
    // While this is false, groupCodeFigure returns false and leaves the caller's number untouched;
    // groupFigure counts only once a test turns this on.
    bool groupCodes = false;
    int groupFigure = 0;
    std::vector<FigInfo*> dropped;
    CFigures* owned = nullptr;
    // Null unless a test lends its own database; the tests that leave it null run the list without
    // a feature list.
    CFeatureDB* db = nullptr;
    CFeatureDB* featureDb() const override { return db; }
    CFigures* figures() const override { return owned; }
    bool groupCodeFigure(int* number) const override
    {
        if (groupCodes)
            *number = groupFigure;
        return groupCodes;
    }
    // Only records the call, in order, so a test can count how often the bar was told to let a
    // figure go.
    void dropLineBarSelection(FigInfo* f) override { dropped.push_back(f); }
};

// Shared base of the list tests. Figure() builds the data, Run() plays a script inside the modal
// list, Column() and Select() read and drive its grid, and Reopened() gives the stored state to
// compare with.
class FigureList : public Figures
{
protected:
    void SetUp() override
    {
        // The base comes first: the pointers copied into listHost below are members it provides.
        Figures::SetUp();
        dlgtest::App().Reset();
        listHost.doc = &features;
        listHost.store = store;
        listHost.owned = figures;
        setFiguresHost(&listHost);
        // The services are one object shared by all tests, so they are put back to their defaults
        // here and again in TearDown; otherwise the lambda set next would outlive this test.
        automapDlgServices() = AutomapDlgServices();
        automapDlgServices().currentCode = [] { return QStringLiteral("EP"); };
    }
    void TearDown() override
    {
        automapDlgServices() = AutomapDlgServices();
        // An answer still queued means that a dialog the test counted on never opened. The queue
        // is then cleared so that a leftover cannot answer a dialog of the next test.
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        ModalScript::Clear();
        Figures::TearDown();
    }
    // A figure of the feature through new points, named after its first.
    FigInfo* Figure(FeatureControl* feature, std::initializer_list<const char*> ids)
    {
        // Null asks the first call for a new figure; each later call passes the returned figure
        // back in and extends it. Three ids therefore give one figure with three nodes.
        FigInfo* f = nullptr;
        for (const char* id : ids) {
            // The counter runs on across figures, so no two points made here coincide: the first
            // lies at 10, 5, the second at 20, 10, whichever figure they belong to.
            const double e = 10.0 * ++placed;
            f = figures->AddPointToFigure(point(id, e, e * 0.5), CFigures::ActionLine, feature, f);
        }
        return f;
    }
    // Runs the list; act drives it and gives the result.
    int Run(std::function<int(CFigureListDlg&)> act)
    {
        CFigureListDlg dlg(figures);
        // Queued before DoModal, which takes the answer and runs it while the list is up. What act
        // returns becomes the dialog's result. Since this answer is already taken when act runs,
        // answers queued inside act go to the dialogs that the list itself opens.
        ModalScript::QueueAnswer([&dlg, act](CDialog*, const QString&) { return act(dlg); });
        return dlg.DoModal();
    }
    static QStringList Column(CFigureListDlg& d, int column)
    {
        QStringList out;
        // Grid row 0 is the header, so entry 0 of the result is grid row 1.
        for (int row = 1; row < d.Grid().GetRowCount(); ++row)
            out << d.Grid().GetItemText(row, column);
        return out;
    }
    static void Select(CFigureListDlg& d, const FigInfo* f)
    {
        const int row = d.RowOf(f);
        // Row 0 is the header and a missing figure has no row, so only a positive row will do.
        // ASSERT leaves just this function, not the test, and compiles here because the function
        // returns void.
        ASSERT_GT(row, 0);
        // Selection and focus are moved together, just as the tests for "no row" clear both.
        d.Grid().SetSelectedRange(row, 0, row, L::Columns - 1);
        d.Grid().SetFocusCell(row, 0);
    }
    // The figures as a reopened project gives them.
    QString Reopened()
    {
        EXPECT_EQ(openProject(), 1);
        // Opening the project again replaces the store and the figures, so the host needs the new
        // pointers. A FigInfo pointer taken earlier must not be used after this; tests note the
        // figure's number first and look it up with FindFigure.
        listHost.store = store;
        listHost.owned = figures;
        return figtest::dump(*figures, true);
    }

    ListHost listHost;
    int placed = 0;
};

} // namespace

TEST_F(FigureList, RowsShowEachFigureAndSortBySequenceAsNumbers)
{
    std::vector<FigInfo*> made;
    // The byte arrays behind qPrintable live until the end of the whole statement, long enough for
    // Figure to read them. The loop gives ten EP figures, E0a-E0b to E9a-E9b, with sequences 1 to
    // 10.
    for (int i = 0; i < 10; ++i)
        made.push_back(Figure(ep, {qPrintable(QStringLiteral("E%1a").arg(i)), qPrintable(QStringLiteral("E%1b").arg(i))}));
    // Closed and ended (the fourth node is the first point again), and one
    // renamed so that its name follows the code.
    FigInfo* closed = Figure(fence, {"F1", "F2", "F3"});
    ASSERT_EQ(figures->CloseFigure(closed), 1);
    made[3]->name = QStringLiteral("Kerb");

    QStringList sequence, open, code, nodes, isClosed;
    Run([&](CFigureListDlg& d) {
        sequence = Column(d, 0);
        open = Column(d, 1);
        code = Column(d, 2);
        nodes = Column(d, 3);
        isClosed = Column(d, 4);
        return IDCANCEL;
    });
    // Numbers, not texts: 9 before 10. The FENCE figure has sequence 1 too.
    EXPECT_EQ(sequence, QStringList({"1", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    // FENCE shares sequence 1 with the first EP figure, so its row is found by code and not by an
    // assumed position.
    const int f = int(code.indexOf("FENCE"));
    ASSERT_GE(f, 0);
    EXPECT_EQ(code[f], "FENCE");
    EXPECT_EQ(open[f], CLoadStr(L::TextNo));
    EXPECT_EQ(nodes[f], "   4");
    EXPECT_EQ(isClosed[f], CLoadStr(L::TextYes));
    EXPECT_TRUE(code.contains("EP Kerb"));
    // The count matches whole entries, so "EP Kerb" is left out: ten EP figures less the renamed
    // one make 9.
    EXPECT_EQ(code.count("EP"), 9);
    EXPECT_EQ(nodes.count("   2"), 10);
}

TEST_F(FigureList, TheOpenOnlyBoxHidesEndedFiguresButKeepsTheActiveOne)
{
    FigInfo* a = Figure(ep, {"1", "2"});
    FigInfo* b = Figure(ep, {"3", "4"});
    FigInfo* c = Figure(fence, {"5", "6"});
    ASSERT_EQ(figures->SaveFigureEndState(b, 0), 1);
    figures->SetActiveFigure(c->number);
    QList<QStringList> seen;
    Run([&](CFigureListDlg& d) {
        auto listed = [&] {
            // Sorted so that the comparison does not depend on row order; the EP and FENCE figures
            // can share a sequence number.
            QStringList codes = Column(d, 2);
            codes.sort();
            seen << codes;
        };
        listed();
        for (int i = 0; i < 2; ++i) {
            d.Button(L::IdOpenOnly).SetCheck(i == 0 ? 1 : 0);
            // SetCheck only changes the box, as in MFC; the command message makes the list act on
            // it. The passes tick and then untick, so seen holds the start, the filtered list and
            // the full list again.
            d.SendMessage(WM_COMMAND, L::IdOpenOnly, 0);
            listed();
        }
        return IDCANCEL;
    });
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].size(), 3);
    EXPECT_EQ(seen[1], QStringList({"EP", "FENCE"})) << "figure b is ended";
    EXPECT_EQ(seen[2].size(), 3);
    (void)a;
}

TEST_F(FigureList, EndingAndReopeningTheActiveFigureEndsLineWork)
{
    FigInfo* a = Figure(ep, {"1", "2"});
    FigInfo* b = Figure(fence, {"3", "4"});
    figures->SetActiveFigure(a->number);
    QStringList states;
    Run([&](CFigureListDlg& d) {
        // The active figure is toggled twice, ended and then reopened, and the other one once,
        // which gives the ended values 1, 0, 1.
        for (FigInfo* f : {a, a, b}) {
            Select(d, f);
            d.SendMessage(WM_COMMAND, L::IdEndReopen, 0);
            states << QStringLiteral("%1:%2").arg(f->number).arg(f->ended);
        }
        // Nothing happens without a row.
        d.Grid().SetSelectedRange(-1, -1, -1, -1);
        d.Grid().SetFocusCell(-1, -1);
        d.SendMessage(WM_COMMAND, L::IdEndReopen, 0);
        return IDOK;
    });
    EXPECT_EQ(states, QStringList({QStringLiteral("%1:1").arg(a->number), QStringLiteral("%1:0").arg(a->number),
                                   QStringLiteral("%1:1").arg(b->number)}));
    // One entry for each of the two toggles of a; neither b nor the message sent without a row
    // adds a third.
    EXPECT_EQ(listHost.lineModes, std::vector<int>({0, 0})) << "only the active figure's changes end line work";
    const int na = a->number, nb = b->number;
    const QString table = Reopened();
    EXPECT_EQ(figures->FindFigure(na)->ended, 0);
    EXPECT_EQ(figures->FindFigure(nb)->ended, 1);
    EXPECT_FALSE(table.isEmpty());
}

TEST_F(FigureList, ANewFigureIsActiveAtOnceWithNoNodesAndReachesTheTableWithItsFirstNode)
{
    FigInfo* old = Figure(ep, {"1", "2"});
    figures->SetPickedNode(old->first);
    FigInfo* made = nullptr;
    QString selectedNodes;
    Run([&](CFigureListDlg& d) {
        // Meant for the dialog that IdNew opens, so it must be queued before the message is sent.
        // Any other dialog is cancelled, and the checks after the run then fail.
        ModalScript::QueueAnswer([](CDialog* nd, const QString&) {
            auto* newFig = dynamic_cast<CDlgNewFig*>(nd);
            if (!newFig)
                return IDCANCEL;
            newFig->NameEdit().SetWindowText("Back of walk");
            return IDOK;
        });
        d.SendMessage(WM_COMMAND, L::IdNew, 0);
        made = d.SelectedFigure();
        // A null figure is only skipped here and reported after the run: ASSERT cannot be used in
        // a lambda that returns a value.
        if (made)
            selectedNodes = d.Grid().GetItemText(d.RowOf(made), 3);
        return IDCANCEL;
    });
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(figures->GetActiveFigure(), made);
    EXPECT_EQ(made->name, "Back of walk");
    EXPECT_EQ(made->FeatureCode(), "EP");
    // The figure made at the start holds EP sequence 1, so the new one gets 2.
    EXPECT_EQ(made->featureSequence, 2);
    EXPECT_EQ(selectedNodes, "   0");
    EXPECT_EQ(made->ended, 0);

    const int number = made->number;
    // Not in the table until a point is stored into it.
    EXPECT_EQ(Reopened().count('\n'), 1);
    // The empty figure made in the list did not survive the reopening, so a second one is started
    // directly and given a point.
    FigInfo* again = figures->StartEmptyFigure("Back of walk", "EP");
    ASSERT_NE(again, nullptr);
    figures->AddPointToFigure(point("9", 50, 50), CFigures::ActionLine, again->feature, again);
    const int stored = again->number;
    const QString table = Reopened();
    ASSERT_NE(figures->FindFigure(stored), nullptr) << table.toStdString();
    EXPECT_EQ(figures->FindFigure(stored)->name, "Back of walk");
    EXPECT_EQ(figures->FindFigure(stored)->nodeCount, 1);
    (void)number;
}

TEST_F(FigureList, ClosingAndDeletingFromTheList)
{
    FigInfo* three = Figure(ep, {"1", "2", "3"});
    FigInfo* two = Figure(fence, {"4", "5"});
    FigInfo* gone = Figure(fence, {"6", "7"});
    figures->SetActiveFigure(three->number);
    QStringList messages;
    Run([&](CFigureListDlg& d) {
        Select(d, three);
        d.SendMessage(WM_COMMAND, L::IdClose, 0);
        // Two nodes cannot be closed: told, and nothing else changes.
        ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
            messages << text;
            return IDOK;
        });
        Select(d, two);
        d.SendMessage(WM_COMMAND, L::IdClose, 0);
        // Delete asks first; No keeps the figure, Yes deletes it.
        for (int answer : {IDCANCEL, IDOK}) {
            ModalScript::QueueAnswer(answer);
            // Selected again on each pass; RowOf still finds the figure the second time because
            // the first answer kept it.
            Select(d, gone);
            d.SendMessage(WM_COMMAND, L::IdDelete, 0);
        }
        return IDCANCEL;
    });
    EXPECT_EQ(three->closed, 1);
    EXPECT_EQ(three->ended, 1);
    EXPECT_EQ(listHost.lineModes, std::vector<int>({0}));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], CLoadStr(CFigures::TextCloseTwoNodes));
    EXPECT_EQ(listHost.dropped.size(), 2u);
    // Read before reopening, which replaces the figures these pointers belong to.
    const int nThree = three->number, nTwo = two->number;
    const QString table = Reopened();
    EXPECT_EQ(figures->FigureCount(), 2) << table.toStdString();
    EXPECT_EQ(figures->FindFigure(nThree)->nodeCount, 4);
    EXPECT_EQ(figures->FindFigure(nThree)->closed, 1);
    EXPECT_EQ(figures->FindFigure(nThree)->ended, 1);
    // The refused closing must not have ended the figure either.
    EXPECT_EQ(figures->FindFigure(nTwo)->ended, 0);
}

TEST_F(FigureList, ChoosingHandsBackTheFigureAndItsNode)
{
    FigInfo* a = Figure(ep, {"1", "2", "3"});
    FigInfo* b = Figure(fence, {"4", "5"});
    struct Case
    {
        const char* what;
        FigInfo* picked; // the picked node's figure before the list (its second node)
        FigInfo* row;    // the row selected at OK; none: no row
        int result;      // IDOK or IDCANCEL
        // What ChooseFigure returns: 1 only for OK with a row selected.
        int chosen;
        FigInfo* figure;
        const char* node; // the node handed back
    };
    // With node "2" of a picked, choosing b gives b's first node "4", while choosing a gives back
    // "2" and not a's first node "1".
    const Case cases[] = {
        {"cancelled", a, b, IDCANCEL, 0, nullptr, nullptr},
        {"another figure: its first node", a, b, IDOK, 1, b, "4"},
        {"the picked node's own figure keeps it", a, a, IDOK, 1, a, "2"},
        {"OK without a row", a, nullptr, IDOK, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second node is picked because a first node could not show whether the pick was kept
        // or replaced by the figure's first node.
        figures->SetPickedNode(c.picked->first->next);
        SegmentPnt* node = nullptr;
        FigInfo* figure = nullptr;
        // Neither 0 nor 1, so the check below also fails if the list never opened.
        int startRow = -2;
        ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) {
            auto* d = dynamic_cast<CFigureListDlg*>(dlg);
            if (!d)
                return IDCANCEL;
            startRow = d->SelectedFigure() == c.picked ? 1 : 0;
            if (c.row) {
                Select(*d, c.row);
            } else {
                d->Grid().SetSelectedRange(-1, -1, -1, -1);
                d->Grid().SetFocusCell(-1, -1);
            }
            return c.result;
        });
        EXPECT_EQ(figures->ChooseFigure(&node, &figure), c.chosen);
        EXPECT_EQ(startRow, 1) << "the list starts on the picked node's figure";
        EXPECT_EQ(figure, c.figure);
        // A null node and a null expectation both become an empty string, so the cases that hand
        // nothing back compare equal without reading through a null pointer.
        EXPECT_EQ(node ? node->pnt.GetIdTxt() : QString(), c.node ? QString(c.node) : QString());
        // OK with no row also clears the picked node.
        if (c.result == IDOK && !c.row) {
            EXPECT_EQ(figures->GetPickedNode(), nullptr);
        }
    }
}

TEST_F(FigureList, WithGroupCodesTheEnginesFigureIsTheCurrentRow)
{
    FigInfo* a = Figure(ep, {"1", "2"});
    FigInfo* b = Figure(fence, {"3", "4"});
    figures->SetPickedNode(a->first);
    listHost.groupCodes = true;
    // The picked node lies on a and the group figure is b, so the row found tells which of the two
    // wins.
    listHost.groupFigure = b->number;
    FigInfo* current = nullptr;
    // Starts as the opposite of the expected value, so that only the dialog can make the check
    // pass.
    bool middle = true;
    Run([&](CFigureListDlg& d) {
        current = d.SelectedFigure();
        middle = d.GetMiddleButton() != nullptr;
        return IDCANCEL;
    });
    EXPECT_EQ(current, b);
    EXPECT_FALSE(middle) << "no feature list: the two-button layout";
}

TEST_F(FigureList, Screenshot)
{
    dlgtest::App().SetScreen(640, 480, true);
    FigInfo* a = Figure(ep, {"1", "2", "3", "4"});
    Figure(fence, {"5", "6"});
    FigInfo* c = Figure(ep, {"7", "8", "9"});
    ASSERT_EQ(figures->CloseFigure(a), 1);
    c->name = QStringLiteral("Back of walk");
    figures->SetPickedNode(c->first);
    QImage img;
    Run([&](CFigureListDlg& d) {
        d.GetWidget()->grab();
        QCoreApplication::processEvents();
        // The first grab is thrown away; events still pending after it are handled before the
        // picture that is kept. Only its presence and width are checked, not its pixels.
        img = d.GetWidget()->grab().toImage();
        img.save(dlgtest::ScreenshotFolder() + "/figure_list.png");
        return IDCANCEL;
    });
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), 640);
}

TEST_F(FigureList, TheAttributesButtonRecordsTheFigureInItsFeaturesTable)
{
    dir.write("features.txt", "$F1,\n"
                              "PIPE,,2,,,,PIPES,\n"
                              "2,Depth,1,100,0,5,\n");
    CFeatureDB db(dir.path());
    ASSERT_TRUE(db.LoadFeatureList(dir.file("features.txt"), 1));
    // The same file is loaded under 1 and under 0; the count and the record lookup below use 0.
    ASSERT_TRUE(db.LoadFeatureList(dir.file("features.txt"), 0));
    db.SetLoaded(true);
    ASSERT_GE(db.FeatureCount(0), 1);
    listHost.db = &db;
    FigInfo* f = Figure(ep, {"1", "2"});
    // The code stays EP, so finding PIPE in the attributes dialog shows that the name was used and
    // not the code.
    f->name = QStringLiteral("PIPE");
    bool middle = false;
    QString shownFeature;
    Run([&](CFigureListDlg& d) {
        middle = d.GetMiddleButton() != nullptr;
        Select(d, f);
        ModalScript::QueueAnswer([&](CDialog* nd, const QString&) {
            auto* attributes = dynamic_cast<CFeatureDlg*>(nd);
            if (!attributes)
                return IDCANCEL;
            shownFeature = attributes->FeatureBox().GetLBText(attributes->FeatureBox().GetCurSel());
            // Row 0 is the first attribute here, not a header as in the figure list; the text
            // comes back below as the number 2.5.
            attributes->Grid().SetItemText(0, 1, "2.5");
            return IDOK;
        });
        d.SendMessage(WM_COMMAND, L::IdAttributes, 0);
        return IDCANCEL;
    });
    EXPECT_TRUE(middle);
    EXPECT_EQ(shownFeature, "PIPE") << "the figure's name picks its feature";
    FeatureDef* found = nullptr;
    // The record is keyed by the figure's number written as text.
    EXPECT_TRUE(db.FindRecord(QString::number(f->number), 0, &found));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "PIPE");
    ASSERT_FALSE(found->attributes.empty());
    EXPECT_DOUBLE_EQ(found->attributes[0].number.value, 2.5);
    // db is a local of this test while listHost lives on into TearDown, so the pointer is taken
    // back first.
    listHost.db = nullptr;
}
