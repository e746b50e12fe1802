// The antenna page offline through its controls: the catalogue's marks and
// offsets to 0.1 mm, the user-defined antenna's fields, offsets a receiver
// supplies, makes whose receivers apply their own offsets, and a height
// typed in US survey feet.
#include <gtest/gtest.h>

#include "PageShots.h"
#include "gnss/config/pages/PageGPSCfgAnt.h"
#include "gnss/config/structAntennaG2.h"
#include "gnss/core/G2.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/units/CSurveyUtility.h"

using namespace dlgtest;

namespace {

// The id under which the fixture puts its own catalogue row. Its upper half is the make
// 0x00010000, which the loop over makes further down uses as the one that shows its offsets.
constexpr std::uint32_t kModel = 0x00010001;

// Setting the text alone doesn't make the page read it; the page takes an entry when the edit
// loses the focus. The message carries the control's id in the low word and EN_KILLFOCUS in the
// high word.
void Type(CWnd& page, CEditEx& edit, UINT id, const QString& text)
{
    edit.SetWindowText(text);
    page.WindowProc(WM_COMMAND, MAKELONG(WORD(id), EN_KILLFOCUS), 0);
}

class PageGPSCfgAntTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The page converts lengths through the application's unit service. The fixture owns that
        // service, so TearDown has to withdraw the pointer before the member is destroyed.
        App().SetUtility(&units);
        useModel(kModel, {138, 140, 172, 201});
    }
    void TearDown() override
    {
        App().SetUtility(nullptr);
        DialogTest::TearDown();
    }
    // Makes a model that offers just the given antennas and selects it. The row starts as a copy
    // of the catalogue's first one, so the fields not named here hold real values; the catalogue
    // must not be empty.
    void useModel(std::uint32_t id, std::initializer_list<std::uint32_t> antennas)
    {
        G2ReceiverModel row = g2.GetConfig().GetCatalogue().front();
        row.ModelId = id;
        // Clears the ids left over from the copied row. The copy on the next line writes from the
        // start without a bounds check, so the list may not be longer than the array.
        std::fill(std::begin(row.AntennaIds), std::end(row.AntennaIds), 0u);
        std::copy(antennas.begin(), antennas.end(), std::begin(row.AntennaIds));
        g2.GetConfig().ReplaceCatalogueRow(row);
        // The working profile is given the same id that is selected next, so that profile and
        // selection agree.
        g2.GetConfig().WorkingProfile.Model = id;
        g2.GetConfig().SelectModel(id, 0);
    }
    // Returns a copy. A test that changes it has to hand it back through SetWorkingAntenna before
    // the page can see the change.
    structAntennaG2 antenna() const { return const_cast<G2&>(g2).GetConfig().GetWorkingAntenna(); }
    // Shows the page and lets act work on it while it is open, then answers OK. The page is a
    // local of this method, so checks on its controls belong inside act; the working antenna can
    // still be read afterwards.
    void Run(std::function<void(CPageGPSCfgAnt&)> act)
    {
        CPageGPSCfgAnt page(g2);
        // Queued before DoModal, which takes the answer as soon as the page is up; without it the
        // dialog would have nothing to end it.
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            act(page);
            return IDOK;
        });
        page.DoModal();
    }
    CSurveyUtility units;
    G2 g2;
};

// Goes through the four antennas in one open page, so that each choice also has to replace the
// marks and offsets left by the one before.
TEST_F(PageGPSCfgAntTest, CatalogueAntennasShowTheirMarksAndOffsets)
{
    struct Case
    {
        int id;
        int mark;
        QStringList marks;
        const char *l1, *vertical, *horizontal;
    };
    // Offsets are given as the page shows them, in millimetres with one decimal. Antennas 172 and
    // 201 are checked at a later mark, to see that the offsets follow the mark and not just the
    // antenna.
    const Case cases[] = {
        {138, 0, {"Bottom edge of choke ring"}, "86.5", "0.0", "188.0"},
        {140, 0, {"Tape measure station"}, "0.0", "15.0", "96.0"},
        {172, 1, {"Bottom of antenna mount", "Bottom of notch"}, "71.4", "-44.3", "169.8"},
        {201, 2, {"Bottom of antenna mount", "With base pole extension", "Slant measurement height mark"}, "60.5",
         "-30.0", "98.6"},
    };
    Run([&](CPageGPSCfgAnt& p) {
        EXPECT_EQ(ComboData(p.AntennaList()), (QList<int>{138, 140, 172, 201}));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            // The antenna may already be the working one, in which case there is nothing to
            // choose.
            if (antenna().Model != c.id)
                ChooseInList(p, p.AntennaList(), CPageGPSCfgAnt::IdAntenna, c.id);
            EXPECT_EQ(antenna().Model, c.id);
            EXPECT_EQ(antenna().ModelOffset, 0); // a new antenna starts at its first mark
            QStringList marks;
            for (int i = 0; i < p.MarkList().GetCount(); ++i)
                marks << p.MarkList().GetLBText(i);
            EXPECT_EQ(marks, c.marks);
            // The offsets below belong to the chosen mark, so it has to be set before they are
            // read; mark 0 is already current.
            if (c.mark != 0)
                ChooseInList(p, p.MarkList(), CPageGPSCfgAnt::IdMark, c.mark);
            EXPECT_EQ(antenna().ModelOffset, c.mark);
            EXPECT_EQ(p.L1Edit().GetWindowText(), QString::fromLatin1(c.l1));
            EXPECT_EQ(p.VerticalEdit().GetWindowText(), QString::fromLatin1(c.vertical));
            EXPECT_EQ(p.HorizontalEdit().GetWindowText(), QString::fromLatin1(c.horizontal));
            // A catalogue antenna offers its marks in the list and shows its offsets without
            // letting them be edited. The edit for a mark name is for the user-defined antenna.
            EXPECT_FALSE(p.MarkList().GetWidget()->isHidden());
            EXPECT_TRUE(p.MarkNameEdit().GetWidget()->isHidden());
            EXPECT_FALSE(p.L1Edit().IsWindowEnabled());
        }
    });
}

// Covers the antennas whose offsets don't come from the catalogue: 100 takes the user's own values
// and 101 those of a receiver. The loop at the end covers makes for which the page hides the
// offsets.
TEST_F(PageGPSCfgAntTest, UserAntennaReceiverValuesAndMakesWithoutOffsets)
{
    useModel(kModel, {100, 101});
    structAntennaG2 a = antenna();
    a.Model = 100;
    a.User0OffsetDesc = "Top of tribrach";
    a.User0APCL1 = 61.25;
    g2.GetConfig().SetWorkingAntenna(a);
    Run([&](CPageGPSCfgAnt& p) {
        EXPECT_TRUE(p.MarkList().GetWidget()->isHidden());
        EXPECT_FALSE(p.MarkNameEdit().GetWidget()->isHidden());
        EXPECT_EQ(p.MarkNameEdit().GetWindowText(), QStringLiteral("Top of tribrach"));
        // The stored 61.25 is shown with one decimal.
        EXPECT_EQ(p.L1Edit().GetWindowText(), QStringLiteral("61.3"));
        EXPECT_TRUE(p.L1Edit().IsWindowEnabled());
        Type(p, p.VerticalEdit(), CPageGPSCfgAnt::IdVertical, QStringLiteral("12.34"));
        Type(p, p.HorizontalEdit(), CPageGPSCfgAnt::IdHorizontal, QStringLiteral("98"));
        // The stored value keeps what was typed, 12.34, while the edit is rewritten to the shown
        // 12.3, so showing a value doesn't round the profile.
        EXPECT_DOUBLE_EQ(antenna().User0OffsetVert, 12.34);
        EXPECT_DOUBLE_EQ(antenna().User0OffsetHorz, 98.0);
        EXPECT_EQ(p.VerticalEdit().GetWindowText(), QStringLiteral("12.3"));
        // The name is stored but the page is not rebuilt for it.
        p.MarkNameEdit().SetWindowText(QStringLiteral("Base plate"));
        // Serves as a marker. It is put in without a focus message, so the page doesn't read it,
        // and a rebuild of the page would overwrite it. Finding it again below proves that no
        // rebuild took place.
        p.L1Edit().SetWindowText(QStringLiteral("typed, not left"));
        p.WindowProc(WM_COMMAND, MAKELONG(WORD(CPageGPSCfgAnt::IdMarkName), EN_KILLFOCUS), 0);
        EXPECT_EQ(antenna().User0OffsetDesc, QStringLiteral("Base plate"));
        EXPECT_EQ(p.L1Edit().GetWindowText(), QStringLiteral("typed, not left"));

        // Offline, a receiver-calibrated antenna has no offsets to show yet.
        ChooseInList(p, p.AntennaList(), CPageGPSCfgAnt::IdAntenna, 101);
        for (CEditEx* e : {&p.L1Edit(), &p.VerticalEdit(), &p.HorizontalEdit()})
            EXPECT_EQ(e->GetWindowText(), QStringLiteral("TBD"));
        // Unreadable entries leave the user values alone.
        EXPECT_DOUBLE_EQ(antenna().User0OffsetVert, 12.34);

        // An id the catalogue lacks: the list shows its first entry, the profile keeps the id.
        structAntennaG2 unknown = antenna();
        unknown.Model = 9999;
        // The configuration is changed behind the open page, so the page has to be told to
        // refresh.
        g2.GetConfig().SetWorkingAntenna(unknown);
        p.UpdateControls();
        EXPECT_EQ(p.AntennaList().GetCurSel(), 0);
        EXPECT_EQ(antenna().Model, 9999);
    });

    // The first two makes hide labels and edits for the offsets and the third shows them. Joined
    // with 1 they become model ids, for example 0x80010000 | 1 = 0x80010001.
    for (std::uint32_t make : {0x80010000u, 0x80020000u, 0x00010000u}) {
        SCOPED_TRACE(make);
        useModel(make | 1u, {100});
        Run([&](CPageGPSCfgAnt& p) {
            const bool hidden = make != 0x00010000u;
            for (int i = 1; i <= 3; ++i)
                EXPECT_EQ(p.OffsetLabel(i).GetWidget()->isHidden(), hidden);
            for (CEditEx* e : {&p.L1Edit(), &p.VerticalEdit(), &p.HorizontalEdit()})
                EXPECT_EQ(e->GetWidget()->isHidden(), hidden);
            // The antenna height is still the user's to enter, whatever the make does with the
            // offsets.
            EXPECT_FALSE(p.HeightEdit().GetWidget()->isHidden());
        });
    }
}

TEST_F(PageGPSCfgAntTest, HeightTypedInUsSurveyFeetIsStoredInMetres)
{
    // The units are set before the page opens, so the first fill already shows feet.
    units.SetUnitLen(UL_UsFoot);
    units.SetPrecLen(3);
    structAntennaG2 a = antenna();
    a.Model = 138;
    g2.GetConfig().SetWorkingAntenna(a);
    Run([&](CPageGPSCfgAnt& p) {
        Type(p, p.HeightEdit(), CPageGPSCfgAnt::IdHeight, QStringLiteral("6.5"));
        // A US survey foot is 1200/3937 m, so 6.5 ft is 1.981203962 m. The international foot
        // would give 1.9812 m, about 4 micrometres less, and the tolerance of 1e-9 tells the two
        // apart.
        EXPECT_NEAR(antenna().Height, 6.5 * 1200.0 / 3937.0, 1e-9);
        // Just the start is compared, so trailing zeros or a unit after the number don't matter.
        EXPECT_TRUE(p.HeightEdit().GetWindowText().startsWith("6.5")) << p.HeightEdit().GetWindowText().toStdString();
        // Unreadable: the unit service says so and the height stays.
        Type(p, p.HeightEdit(), CPageGPSCfgAnt::IdHeight, QStringLiteral("six"));
        EXPECT_TRUE(p.HeightEdit().GetWindowText().startsWith("6.5")) << p.HeightEdit().GetWindowText().toStdString();
        EXPECT_NEAR(antenna().Height, 6.5 * 1200.0 / 3937.0, 1e-9);
    });
    // Opened again, the height comes back in feet.
    Run([&](CPageGPSCfgAnt& p) { EXPECT_TRUE(p.HeightEdit().GetWindowText().startsWith("6.5")) << p.HeightEdit().GetWindowText().toStdString(); });
}

TEST_F(PageGPSCfgAntTest, Screenshot)
{
    struct Shot
    {
        int w, h;
        const char* name;
    };
    structAntennaG2 a = antenna();
    // Antenna 172 at its second mark has a long mark name and a negative vertical offset, both of
    // which the layout has to hold.
    a.Model = 172;
    a.ModelOffset = 1;
    a.Height = 1.8;
    g2.GetConfig().SetWorkingAntenna(a);
    // Takes the page in both orientations; the landscape flag is derived from the size, so the two
    // can't disagree.
    for (const Shot shot : {Shot{640, 480, "antenna_640x480"}, Shot{480, 640, "antenna_480x640"}}) {
        SCOPED_TRACE(shot.name);
        App().SetScreen(shot.w, shot.h, true);
        App().landscape = shot.w > shot.h;
        // Declared outside the run, because the page is gone when the size of the picture is
        // checked.
        QImage img;
        Run([&](CPageGPSCfgAnt& p) {
            img = pageshots::ShootAndCheck(p, shot.name,
                                           {&p.AntennaList(), &p.MarkList(), &p.HeightEdit(), &p.L1Edit(),
                                            &p.HorizontalEdit(), &p.VerticalEdit()});
        });
        EXPECT_EQ(img.size(), QSize(shot.w, shot.h));
    }
}

} // namespace
