// The parcels list and the parcel bar in the running program: the first
// list of a lone parcel, marking, hiding, storing the boundary as points,
// the bar's texts, the real subdivision's 83 parcels, and the list emptied
// when the project's design document goes.
#include <QFile>

#include "app/MainFrame.h"
#include "cogo/CogoFixture.h"
#include "cogo/ParcelTool.h"
#include "cogo/ParcelsDlg.h"
#include "design/CoordGeomQV.h"
#include "linework/figures/CFigures.h"
#include "design/LXDocQV.h"
#include "design/ParcelsCollectionQV.h"
#include "design/ParcelsQV.h"
#include "design/landxml/LandXML.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogTestSupport.h"

namespace {

// Fills the design document with small collections of parcels and works the list through the same
// notifications its grid sends. The dialog, the parcel bar and the tests all point at objects held
// by that document.
class ParcelsList : public CogoApp
{
protected:
    void SetUp() override
    {
        CogoApp::SetUp();
        frame = app->GetMainFrame();
        ASSERT_NE(frame, nullptr);
        design = app->GetLXDoc();
        ASSERT_NE(design, nullptr);
    }
    // A collection of parcels, each a closed triangle of lines.
    ParcelsQV* AddCollection(const QString& name, const QStringList& parcels, bool owners = true)
    {
        auto* collection = new ParcelsQV(design->GetParcelsCollection());
        collection->setName(name);
        // A collection has to be visible for its box in the list to start ticked.
        collection->setVisible();
        design->GetParcelsCollection()->setAt(name, collection);
        double x = 1000;
        for (const QString& p : parcels) {
            auto* parcel = new ParcelQV(collection->GetParcelMap());
            parcel->setName(p);
            parcel->setDesc("Lot " + p);
            // Without this call the parcel has no owner, which is the case where the bar leaves
            // the owner's label out.
            if (owners)
                parcel->setOwner("Owner of " + p);
            auto* boundary = new CoordGeomQV(parcel);
            // A triangle 20 wide, with x moving on by 50 for each parcel: the first spans 1000 to
            // 1020, the second 1050 to 1070, so they do not touch. The corners carry no elevation.
            const Pnt a("", x, 2000, NOVALUE), b("", x + 20, 2000, NOVALUE), c("", x + 10, 2015, NOVALUE);
            boundary->AppendLine(a, b);
            boundary->AppendLine(b, c);
            // The last line runs back to the first corner and closes the ring.
            boundary->AppendLine(c, a);
            parcel->SetCoordGeom(boundary);
            collection->GetParcelMap()->setAt(p, parcel);
            x += 50;
        }
        return collection;
    }
    CParcelsDlg* Open()
    {
        // Goes through the frame's command, which fills the list from the design document as it
        // stands, so collections must be added before this.
        frame->OnParcels();
        CParcelsDlg* dlg = frame->GetParcelsDlg();
        EXPECT_NE(dlg, nullptr);
        return dlg;
    }
    // A tap on the row's cell, as the grid tells its dialog.
    static void Click(CParcelsDlg* dlg, int row, int column)
    {
        // Column 0 is the box, which marks a parcel or hides a collection. Column 1 is the name,
        // which selects a parcel or opens a collection.
        NM_GRIDVIEW nm;
        nm.hdr.code = NM_CLICK;
        nm.hdr.idFrom = CParcelsDlg::IdGrid;
        nm.iRow = row;
        nm.iColumn = column;
        dlg->WindowProc(WM_NOTIFY, CParcelsDlg::IdGrid, LPARAM(&nm));
    }
    static bool StoreEnabled(CParcelsDlg* dlg) { return dlg->GetLeftButton()->IsWindowEnabled(); }
    // Finds a row by its name, or gives -1. Parcels of a closed collection have no row, so the
    // collection must be opened before they are looked up. Rows move when one is opened, so the
    // tests ask again before each click.
    static int RowOf(CParcelsDlg* dlg, const QString& name)
    {
        for (int r = 0; r < dlg->Grid().GetRowCount(); ++r)
            if (dlg->Grid().GetItemText(r, 1) == name)
                return r;
        return -1;
    }
    CMainFrame* frame = nullptr;
    LXDocQV* design = nullptr;
};

} // namespace

TEST_F(ParcelsList, ALoneParcelIsListedSelectedAndStoredAsPoints)
{
    ParcelsQV* lots = AddCollection("Lots", {"7"});
    CParcelsDlg* dlg = Open();
    ASSERT_TRUE(dlg->IsWindowVisible());
    CGridCtrl& g = dlg->Grid();
    // One row for the collection and one for its parcel. A lone collection is opened and its lone
    // parcel selected without a click, so Store is ready at once.
    ASSERT_EQ(g.GetRowCount(), 2) << "the one collection opened";
    EXPECT_EQ(g.GetItemText(0, 1), "Lots");
    EXPECT_EQ(g.GetItemImage(0, 0), CParcelsDlg::ImageTicked);
    EXPECT_EQ(g.GetItemImage(0, 1), CParcelsDlg::ImageExpanded);
    EXPECT_EQ(g.GetItemText(1, 1), "7");
    EXPECT_EQ(g.GetItemImage(1, 1), CParcelsDlg::ImageParcel);
    auto* parcel = dynamic_cast<ParcelQV*>(lots->GetParcelMap()->find("7"));
    EXPECT_EQ(dlg->GetSelectedParcel(), parcel);
    EXPECT_TRUE(StoreEnabled(dlg));

    // Store, points only: the boundary's points come into the job (the
    // design model gives a closed ring's first point again at its end).
    ASSERT_EQ(parcel->GetCoordGeom()->FigurePoints().size(), 4u);
    // Both counts are taken before the store, so the checks below measure what it added.
    const int before = doc->GetPoints()->GetPointCount();
    const int figuresBefore = app->GetFigures()->FigureCount();
    QStringList told;
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        told << text;
        return IDOK; // Yes, the question's left button, ends it with OK
    });
    // OnOK is the Store button here, and the queued answer has to be in place before it asks.
    dlg->OnOK();
    EXPECT_EQ(told, QStringList{CLoadStr(23663)});
    // Four and not three: the closing point is stored as a point of its own.
    EXPECT_EQ(doc->GetPoints()->GetPointCount(), before + 4);
    EXPECT_EQ(app->GetFigures()->FigureCount(), figuresBefore) << "points only: no figure";
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    dlg->OnCancel();
    EXPECT_FALSE(dlg->IsWindowVisible());
}

TEST_F(ParcelsList, MarkingAndHidingKeepOneMarkAndTheRows)
{
    AddCollection("North", {"1", "2", "3"});
    AddCollection("South", {"4"});
    CParcelsDlg* dlg = Open();
    CGridCtrl& g = dlg->Grid();
    ASSERT_EQ(g.GetRowCount(), 2) << "two collections start closed";
    // With two collections nothing is opened or selected for the user, and Store stays disabled
    // until a parcel is picked.
    EXPECT_EQ(dlg->GetSelectedParcel(), nullptr);
    EXPECT_FALSE(StoreEnabled(dlg));
    Click(dlg, RowOf(dlg, "North"), 1);
    // Two collection rows and the three parcels of North.
    ASSERT_EQ(g.GetRowCount(), 5);
    EXPECT_EQ(g.GetItemImage(0, 1), CParcelsDlg::ImageExpanded);

    Click(dlg, RowOf(dlg, "2"), 0);
    // The grid keeps an Object pointer as a plain number. It must be cast back to Object first and
    // from there to the parcel, because a direct cast to the derived class could miss a pointer
    // offset.
    auto* two = dynamic_cast<ParcelQV*>(reinterpret_cast<Object*>(g.GetItemData(RowOf(dlg, "2"), 1)));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(dlg->GetMarkedParcel(), two);
    // The mark is held twice, as the dialog's pointer and as a flag on the parcel, and the two
    // have to change together.
    EXPECT_TRUE(two->getFlags() & CParcelsDlg::MarkFlag);
    EXPECT_EQ(g.GetItemImage(RowOf(dlg, "2"), 0), CParcelsDlg::ImageTicked);
    Click(dlg, RowOf(dlg, "3"), 0);
    EXPECT_FALSE(two->getFlags() & CParcelsDlg::MarkFlag) << "one mark at a time";
    EXPECT_EQ(g.GetItemImage(RowOf(dlg, "2"), 0), CParcelsDlg::ImageBox);
    // A second click on the marked box takes the mark off and leaves none.
    Click(dlg, RowOf(dlg, "3"), 0);
    EXPECT_EQ(dlg->GetMarkedParcel(), nullptr);
    EXPECT_EQ(g.GetItemImage(RowOf(dlg, "3"), 0), CParcelsDlg::ImageBox);

    // Hiding a collection keeps its rows.
    Click(dlg, RowOf(dlg, "North"), 0);
    EXPECT_EQ(g.GetRowCount(), 5);
    EXPECT_EQ(g.GetItemImage(RowOf(dlg, "North"), 0), CParcelsDlg::ImageBox);
    // The box changes the collection in the design document itself, not just its row.
    EXPECT_FALSE(dynamic_cast<Object*>(design->GetParcelsCollection()->find("North"))->isVisible());

    // A parcel's name selects it; a click below the rows clears it.
    Click(dlg, RowOf(dlg, "1"), 1);
    EXPECT_NE(dlg->GetSelectedParcel(), nullptr);
    EXPECT_TRUE(StoreEnabled(dlg));
    // Row 99 is past the five rows, as a tap on the empty part of the grid is.
    Click(dlg, 99, 1);
    EXPECT_EQ(dlg->GetSelectedParcel(), nullptr);
    // Queued in order to be left over: one answer still pending shows that no question came up.
    ModalScript::QueueAnswer(IDOK);
    dlg->OnOK(); // nothing selected: nothing asked
    EXPECT_EQ(ModalScript::PendingAnswers(), 1);
    // Drops the unused answer so that it cannot reply to a later prompt.
    ModalScript::Clear();
    dlg->OnCancel();
}

TEST_F(ParcelsList, TheBarShowsDescriptionAndOwnerAndLeavesItsMode)
{
    ParcelsQV* lots = AddCollection("Lots", {"1"});
    // The false leaves the parcel in this collection without an owner.
    ParcelsQV* free = AddCollection("Free", {"9"}, false);
    auto* owned = dynamic_cast<ParcelQV*>(lots->GetParcelMap()->find("1"));
    auto* unowned = dynamic_cast<ParcelQV*>(free->GetParcelMap()->find("9"));
    frame->ShowParcelTool(1, static_cast<Object*>(owned));
    EXPECT_EQ(frame->GetMode(), FrameModes::Parcel);
    auto* bar = dynamic_cast<CParcelTool*>(frame->GetBar(FrameBar::ParcelTool));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetParcel(), owned);
    // Label, description, label, owner. For the parcel without an owner the second label goes too,
    // so the text ends after the description.
    EXPECT_EQ(bar->GetText(), CLoadStr(23691) + "Lot 1" + CLoadStr(23692) + "Owner of 1");
    EXPECT_EQ(bar->GetDlgItem(CParcelTool::IdText)->GetWindowText(), bar->GetText());
    bar->OnCommand(CParcelTool::IdClose);
    EXPECT_NE(frame->GetMode(), FrameModes::Parcel);

    // The same bar is shown again after its close, and the text of the parcel before must not
    // remain.
    frame->ShowParcelTool(1, static_cast<Object*>(unowned));
    EXPECT_EQ(bar->GetText(), CLoadStr(23691) + "Lot 9");
    // Store from the bar asks its own question.
    QStringList told;
    // The question is answered in advance, and its text differs from the one the list asks when it
    // stores.
    QueueTold(told, 1);
    bar->OnCommand(CParcelTool::IdStore);
    EXPECT_EQ(told, QStringList{CLoadStr(23694)});
    bar->OnCommand(CParcelTool::IdStake);
    EXPECT_NE(frame->GetMode(), FrameModes::Parcel);
}

TEST_F(ParcelsList, TheListAndTheBarLetGoWhenTheProjectCloses)
{
    ParcelsQV* lots = AddCollection("Lots", {"1", "2"});
    CParcelsDlg* dlg = Open();
    // One parcel is marked and the other selected, and the bar below shows the selected one, so
    // the close has three separate references to clear.
    Click(dlg, RowOf(dlg, "1"), 0);
    Click(dlg, RowOf(dlg, "2"), 1);
    ASSERT_NE(dlg->GetSelectedParcel(), nullptr);
    frame->ShowParcelTool(1, static_cast<Object*>(lots->GetParcelMap()->find("2")));
    auto* bar = dynamic_cast<CParcelTool*>(frame->GetBar(FrameBar::ParcelTool));
    ASSERT_NE(bar, nullptr);

    doc->DeleteContents(); // the project's contents go, its design document with them
    // The parcels go with the design document, so a pointer kept by the list or the bar would
    // point at freed objects. The collection in lots is not used from here on either.
    EXPECT_EQ(dlg->GetCollections(), nullptr);
    EXPECT_EQ(dlg->GetSelectedParcel(), nullptr);
    EXPECT_EQ(dlg->GetMarkedParcel(), nullptr);
    EXPECT_EQ(dlg->Grid().GetRowCount(), 0);
    EXPECT_FALSE(StoreEnabled(dlg));
    EXPECT_EQ(bar->GetParcel(), nullptr);
    EXPECT_NE(frame->GetMode(), FrameModes::Parcel);
    // Clicks and Store on the emptied list touch nothing.
    Click(dlg, 0, 0);
    Click(dlg, 1, 1);
    dlg->OnOK();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);

    // The next command lists the new document's (empty) collections.
    frame->OnParcels();
    // The document is asked for again, because design was taken before the project closed.
    EXPECT_EQ(dlg->GetCollections(), app->GetLXDoc()->GetParcelsCollection());
    EXPECT_EQ(dlg->Grid().GetRowCount(), 0);
    dlg->OnCancel();
}

TEST_F(ParcelsList, TheSubdivisionsParcelsAreListedAt640x480)
{
    const QString folder = qvtest::sharedData(QStringLiteral("landxml"));
    // The test needs a shared file that may not be there, and is then skipped rather than failed.
    if (folder.isEmpty() || !QFile::exists(folder + "/subdivision.xml"))
        GTEST_SKIP() << "shared LandXML files are absent";
    // The program gets its screen size before the dialog opens, since the layout check below looks
    // at the dialog at that size.
    ASSERT_TRUE(cmdtest::ShowOnScreen(app.get(), frame, 640, 480));
    LandXML reader;
    QString error;
    ASSERT_EQ(reader.Load(folder + "/subdivision.xml", design, nullptr, error), 1) << error.toStdString();
    CParcelsDlg* dlg = Open();
    CGridCtrl& g = dlg->Grid();
    // Every collection opened: 83 parcel rows.
    for (int r = 0; r < g.GetRowCount(); ++r) {
        auto* object = reinterpret_cast<Object*>(g.GetItemData(r, 1));
        // A click on a collection that is already open would close it, so open ones are passed
        // over.
        if (dynamic_cast<ParcelsQV*>(object) && !dlg->IsExpanded(object))
            Click(dlg, r, 1);
    }
    int parcels = 0;
    for (int r = 0; r < g.GetRowCount(); ++r)
        parcels += dynamic_cast<ParcelQV*>(reinterpret_cast<Object*>(g.GetItemData(r, 1))) ? 1 : 0;
    EXPECT_EQ(parcels, 83);
    // The condition is never true, so the event loop runs for the full time and the dialog is
    // painted before the picture is taken.
    qvtest::PumpUntil([] { return false; }, 100);
    dlgtest::Shoot(dlg, "parcels-640x480");
    EXPECT_TRUE(dlgtest::LayoutFaults(dlg).isEmpty()) << dlgtest::LayoutFaults(dlg).join(", ").toStdString();

    // The first parcel stored as points only.
    int row = 0;
    // Stops at the first row that holds a parcel, or at the row count if there is none, which the
    // assertion after it catches.
    while (row < g.GetRowCount() && !dynamic_cast<ParcelQV*>(reinterpret_cast<Object*>(g.GetItemData(row, 1))))
        ++row;
    ASSERT_LT(row, g.GetRowCount());
    Click(dlg, row, 1);
    auto* parcel = dlg->GetSelectedParcel();
    ASSERT_NE(parcel, nullptr);
    ASSERT_NE(parcel->GetCoordGeom(), nullptr);
    // Taken from the boundary as the design model gives it, with the first point repeated at the
    // end of a closed ring, since that is also what Store puts into the job.
    const int corners = int(parcel->GetCoordGeom()->FigurePoints().size());
    EXPECT_GT(corners, 2);
    const int before = doc->GetPoints()->GetPointCount();
    const int figuresBefore = app->GetFigures()->FigureCount();
    ModalScript::QueueAnswer(IDOK); // Yes: the prompt's left button ends it with OK
    dlg->OnOK();
    EXPECT_EQ(doc->GetPoints()->GetPointCount(), before + corners);
    EXPECT_EQ(app->GetFigures()->FigureCount(), figuresBefore) << "points only: no figure";

    // The bar over the map with the picked parcel.
    frame->ShowParcelTool(1, static_cast<Object*>(parcel));
    qvtest::PumpUntil([] { return false; }, 100);
    frame->GetWidget()->grab().save(ScreenshotPath("parcel-bar-640x480"));
    // Closes the bar again before the list is closed.
    frame->ShowParcelTool(0, nullptr);
    dlg->OnCancel();
}
