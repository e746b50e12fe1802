// The definition editor driven as a user drives it (rows typed into and
// their editors closed, drop-downs changed): a copy of a predefined system
// stored and converting as PROJ does, the edit and view modes, every check
// of OK with the row it focuses, and the hemisphere letters.
#include "CoordSysDialogTestSupport.h"
#include "coordsys/dialogs/GeocsDetailsDlg.h"
#include "platform/csmap/ProjPeer.h"
#include "platform/mfc/ModalScript.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>

#include <functional>

using namespace csdlgtest;

namespace {

// Plays one modal run of the definition editor per scenario and then compares what it left behind.
// A test prepares the dialog with Setup and m_bCopy, hands Run a callback, and DoModal calls that
// callback with the open dialog; the value it returns is the button that ends the run. Messages
// that OK raises need an answer of their own, queued inside the callback before OK is pressed.
// After the run the test reads m_bStored, GetNewSystem, whose object it must delete, and the user
// dictionary, where stored keys carry a trailing colon.
class GeocsDetailsDlgTest : public CoordSysDialogTest
{
protected:
    // Gives the text of an edit row by field number. A field that does not exist, or one whose row
    // is a drop-down, gives "<no row>", so that a comparison fails with a readable value instead
    // of dereferencing null.
    static QString Shown(CGeocsDetailsDlg& d, int id)
    {
        CGeocsField* field = d.FindField(id);
        auto* row = field ? dynamic_cast<COptionTreeItemEdit*>(field->GetTreeItem()) : nullptr;
        return row ? row->GetEditText() : QStringLiteral("<no row>");
    }
    // Runs the dialog; act returns the button it presses.
    int Run(CGeocsDetailsDlg& d, std::function<int(CGeocsDetailsDlg&)> act)
    {
        // The answer has to be queued before DoModal, which does not return until the dialog
        // closes. Capturing by reference is sound because act and this frame outlive that call.
        ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) {
            auto& g = *static_cast<CGeocsDetailsDlg*>(dlg);
            g.ShowWindow(SW_SHOW); // focus needs a shown window
            return act(g);
        });
        return d.DoModal();
    }
    // The key is passed in its stored form, colon included: "SITE-TM" typed into the key box is
    // looked up as "SITE-TM:".
    bool userDictionaryHas(const QString& key) { return CGeoCoordSys::Exists(key) == 1; }
};

TEST_F(GeocsDetailsDlgTest, CopyOfAPredefinedSystemIsStoredAndConvertsAsProj)
{
    CGeoCoordSys shown;
    shown.SetKeyName("UTM83-11");
    CGeocsDetailsDlg dlg;
    dlg.Setup(&shown, 0, 0);
    dlg.m_bCopy = 1;
    const int result = Run(dlg, [&](CGeocsDetailsDlg& d) -> int {
        EXPECT_EQ(d.GetMode(), CGeocsDetailsDlg::ModeCopy);
        EXPECT_EQ(d.GetTitle(), CLoadStr(CGeocsDetailsDlg::TextCopy));
        EXPECT_TRUE(d.KeyBox().IsWindowEnabled());
        EXPECT_EQ(d.KeyBox().GetWindowText(), "UTM83-11");
        // The copy starts from the system's own values.
        EXPECT_EQ(Shown(d, 204), "6378137.000000");
        // 44 is the UTM zone projection, which has a zone and hemisphere instead of a typed
        // meridian. The test moves to projection 3 below to get rows for its own origin, scale and
        // offsets.
        EXPECT_EQ(d.GetProjectionCode(), 44);
        d.KeyBox().SetWindowText("SITE-TM");
        d.DescriptionBox().SetWindowText("Site transverse Mercator");
        // The projection comes before the typed values, because choosing one replaces the
        // section's rows and fields; values typed earlier would go with the old rows.
        Choose(d, true, 3);
        // Angles are typed as degrees.minutes-seconds with a hemisphere letter, so "w117.0000" is
        // 117°00'00" west, the +lon_0=-117 of the PROJ definition below.
        Type(d, 20, "w117.0000");
        Type(d, 21, "0");
        Type(d, 22, "0.9996");
        Type(d, 29, "600000");
        Type(d, 30, "0");
        Choose(d, false, 0);
        return IDOK; // a copy gives no restart notice
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.m_bStored, 1);
    ASSERT_NE(dlg.GetNewSystem(), nullptr);
    // The caller owns the returned system. Deleting the object leaves the dictionary entry in
    // place, and the rest of the test works from that entry.
    delete dlg.GetNewSystem();
    ASSERT_TRUE(userDictionaryHas("SITE-TM:"));

    // The checks of storing have already run here, so a machine without cs2cs skips just the
    // comparison of coordinates.
    if (!cstest::haveTool("cs2cs"))
        GTEST_SKIP() << "cs2cs of PROJ is not installed";
    // A grid of nine points on both sides of the central meridian, longitude first as
    // +proj=longlat expects.
    std::vector<std::vector<double>> geo;
    for (double lat : {32.6, 33.4, 34.9})
        for (double lon : {-118.3, -117.0, -115.8})
            geo.push_back({lon, lat, 0.0});
    const auto peer = cstest::runTool(
        "cs2cs",
        QString("-d 6 +proj=longlat +ellps=WGS84 +to +proj=tmerc +lat_0=0 +lon_0=-117 +k=0.9996 +x_0=600000 "
                "+y_0=0 +ellps=GRS80 +towgs84=0,0,0")
            .split(' '),
        geo);
    // Fatal, because the loop indexes peer by the position in geo; a short answer from the tool
    // would be read past its end.
    ASSERT_EQ(peer.size(), geo.size());
    for (std::size_t i = 0; i < geo.size(); ++i) {
        // CS_cnvrt overwrites its argument with the result, so each point gets a fresh array:
        // longitude and latitude go in, easting and northing come out.
        double xy[3] = {geo[i][0], geo[i][1], 0.0};
        ASSERT_EQ(CS_cnvrt("LL84", "SITE-TM:", xy), 0);
        EXPECT_NEAR(xy[0], peer[i][0], 0.001) << "point " << i;
        EXPECT_NEAR(xy[1], peer[i][1], 0.001) << "point " << i;
    }
}

// A copy keeps its original's NAD 83 or WGS 84 technique; translations typed
// into it are applied, and a system in feet stays in feet.
TEST_F(GeocsDetailsDlgTest, CopyKeepsTechniqueAndUnitAndAppliesTypedShift)
{
    struct Case {
        const char* original;
        int technique;
        const char* shift;   // typed into the X shift row, or null
        // PROJ takes x_0 and y_0 in metres even when +units asks for feet. The odd digits are a
        // false easting in US survey feet turned into metres: 6561666.667 * 1200 / 3937 =
        // 2000000.0001016.
        const char* peer;    // the copy as a PROJ definition
    } cases[] = {
        {"UTM84-11N", 6, "100", "+proj=utm +zone=11 +ellps=WGS84 +towgs84=100,0,0"},
        {"N83-2225", 5, nullptr,
         "+proj=lcc +lat_1=41.66666666666666 +lat_2=40 +lat_0=39.33333333333334 +lon_0=-122 "
         "+x_0=2000000.0001016 +y_0=500000.0001016 +ellps=GRS80 +towgs84=0,0,0 +units=us-ft"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.original);
        CGeoCoordSys shown;
        shown.SetKeyName(c.original);
        CGeocsDetailsDlg dlg;
        dlg.Setup(&shown, 0, 0);
        dlg.m_bCopy = 1;
        Run(dlg, [&](CGeocsDetailsDlg& d) -> int {
            auto* technique = dynamic_cast<COptionTreeItemComboBox*>(d.DatumRow());
            // The item data of the selected entry holds the technique number; its position in the
            // list need not equal that number. GetCurSel is tested first because -1 means no
            // selection and has no item data.
            EXPECT_TRUE(technique && technique->GetCurSel() >= 0 &&
                        int(technique->GetItemData(technique->GetCurSel())) == c.technique);
            // The row starts at zero, so the typed "100" is the whole shift and must match
            // +towgs84=100,0,0 in the peer definition.
            EXPECT_EQ(Shown(d, 106), "0.000000");
            if (c.shift)
                Type(d, 106, c.shift);
            d.KeyBox().SetWindowText("MYCOPY");
            return IDOK;
        });
        ASSERT_EQ(dlg.m_bStored, 1);
        delete dlg.GetNewSystem();
        // CS_csdef returns an allocated definition that the caller releases with CS_free. The unit
        // is compared with that of the original's own definition, so the expected text is not
        // spelled out here.
        CsCsdef* def = CS_csdef("MYCOPY:");
        ASSERT_NE(def, nullptr);
        EXPECT_STREQ(def->unit, shown.LocateParameters(c.original)->csdef.unit);
        CS_free(def);

        if (!cstest::haveTool("cs2cs"))
            GTEST_SKIP() << "cs2cs of PROJ is not installed";
        // Each point lies within its system: -117.2 is near the -117 meridian of UTM zone 11, and
        // latitude 40.5 lies between the standard parallels 40 and 41.67 of the Lambert system.
        const double lon = c.technique == 6 ? -117.2 : -121.5, lat = c.technique == 6 ? 33.9 : 40.5;
        const auto peer = cstest::runTool(
            "cs2cs", QString("-f %.6f +proj=longlat +datum=WGS84 +to ").append(c.peer).split(' '), {{lon, lat, 0.0}});
        ASSERT_EQ(peer.size(), 1u);
        double xy[3] = {lon, lat, 0.0};
        ASSERT_EQ(CS_cnvrt("LL84", "MYCOPY:", xy), 0);
        // The tolerance is in the system's own unit: a millimetre for the UTM copy, a thousandth
        // of a US survey foot for the Lambert one.
        EXPECT_NEAR(xy[0], peer[0][0], 0.001);
        EXPECT_NEAR(xy[1], peer[0][1], 0.001);
        // Both cases store under the same key, so the entry is removed before the next copy is
        // made.
        CGeoCoordSys stored;
        stored.SetKeyName("MYCOPY:");
        ASSERT_EQ(stored.Delete(), 1);
    }
}

TEST_F(GeocsDetailsDlgTest, EditKeepsTheKeyAndStoresTheChangeWithTheRestartNotice)
{
    DefineUserSystem("MINE", 500000.0);
    CGeoCoordSys shown;
    shown.SetKeyName("MINE:");
    CGeocsDetailsDlg dlg;
    dlg.Setup(&shown, 0, 0);
    QStringList notices;
    const int result = Run(dlg, [&](CGeocsDetailsDlg& d) -> int {
        EXPECT_EQ(d.GetMode(), CGeocsDetailsDlg::ModeEdit);
        EXPECT_EQ(d.GetTitle(), CLoadStr(CGeocsDetailsDlg::TextEdit));
        EXPECT_FALSE(d.KeyBox().IsWindowEnabled());
        EXPECT_EQ(Shown(d, 29), "500000.000000");
        Type(d, 29, "700000");
        // Queued from inside the running dialog because the restart notice opens after this
        // callback has returned IDOK. Without the notice the list stays empty and the comparison
        // after the run fails.
        ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
            notices << text;
            return IDOK;
        });
        return IDOK;
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(notices, QStringList{CLoadStr(CGeocsDetailsDlg::TextRestart)});
    EXPECT_EQ(dlg.m_bStored, 1);
    delete dlg.GetNewSystem();
    // Read back from the dictionary, which shows that the change was written and not merely held
    // by the dialog. 700000 is exact in a double, so plain equality is enough.
    CsCsdef* def = CS_csdef("MINE:");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->x_off, 700000.0);
    CS_free(def);
}

TEST_F(GeocsDetailsDlgTest, ViewShowsEverythingReadOnlyAndStoresNothing)
{
    DefineUserSystem("SEEN", 500000.0);
    const QByteArray before = [&] {
        QFile f(mapping() + "Map3_Systems");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // A file that could not be read gives an empty array; stopping here keeps the final byte
    // comparison from passing on two empty reads.
    ASSERT_FALSE(before.isEmpty());
    CGeoCoordSys shown;
    shown.SetKeyName("SEEN:");
    CGeocsDetailsDlg dlg;
    dlg.Setup(&shown, 1, 1);
    const int result = Run(dlg, [&](CGeocsDetailsDlg& d) -> int {
        EXPECT_EQ(d.GetMode(), CGeocsDetailsDlg::ModeView);
        EXPECT_EQ(d.GetTitle(), CLoadStr(CGeocsDetailsDlg::TextView));
        EXPECT_EQ(d.GetButtonLayout(), 2);
        auto* key = qobject_cast<QLineEdit*>(d.KeyBox().GetWidget());
        auto* description = qobject_cast<QLineEdit*>(d.DescriptionBox().GetWidget());
        EXPECT_TRUE(key && key->isReadOnly());
        EXPECT_TRUE(description && description->isReadOnly());
        // The projection and technique as text rows, every row read-only.
        auto* projection = dynamic_cast<COptionTreeItemEdit*>(d.ProjectionRow());
        EXPECT_TRUE(projection && projection->GetEditText() == "TM");
        EXPECT_NE(dynamic_cast<COptionTreeItemEdit*>(d.DatumRow()), nullptr);
        // Walks the direct rows of all three sections. A drop-down among them fails the cast and
        // is reported by its label, as is an edit row without the read-only flag.
        for (COptionTreeItem* section : {d.EllipsoidSection(), d.DatumSection(), d.ProjectionSection()}) {
            for (COptionTreeItem* row = section->GetFirstChild(); row; row = row->GetNextSibling()) {
                auto* edit = dynamic_cast<COptionTreeItemEdit*>(row);
                EXPECT_TRUE(edit && (edit->GetEditOptions() & OT_EDIT_READONLY)) << row->GetLabel().toStdString();
            }
        }
        EXPECT_EQ(Shown(d, 29), "500000.000000");
        return IDOK; // Enter: closes without building anything
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.m_bStored, 0);
    EXPECT_EQ(dlg.GetNewSystem(), nullptr);
    QFile after(mapping() + "Map3_Systems");
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

// Each refusal of OK: its message, the box or row it focuses, nothing stored.
TEST_F(GeocsDetailsDlgTest, FailedChecksFocusTheOffendingRow)
{
    enum Focus
    {
        KeyBox,
        DescriptionBox,
        FirstProjectionRow,
        FirstDatumRow,
        FirstEllipsoidRow,
        FieldRow
    };
    // One way to spoil a definition. Apart from the two cases that leave out a choice, spoil first
    // fills in a valid definition and then breaks it, so the refusal can be traced to that one
    // change. field matters only when focus is FieldRow.
    struct Case
    {
        const char* what;
        std::function<void(CGeocsDetailsDlg&)> spoil;
        QString message;
        Focus focus;
        int field = 0;
    };
    using D = CGeocsDetailsDlg;
    const Case cases[] = {
        {"no key", [](D& d) { FillValid(d); d.KeyBox().SetWindowText(""); }, CGeoCoordSys::Text(15450), KeyBox},
        {"key of 24", [](D& d) { FillValid(d); d.KeyBox().SetWindowText(QString(24, 'K')); },
         CGeoCoordSys::Text(15449), KeyBox},
        {"description of 64", [](D& d) { FillValid(d); d.DescriptionBox().SetWindowText(QString(64, 'd')); },
         CGeoCoordSys::Text(15451), DescriptionBox},
        {"no projection", [](D& d) { FillValid(d, false); }, CLoadStr(D::TextNoProjection), FirstProjectionRow},
        {"empty false easting", [](D& d) { FillValid(d); Type(d, 29, ""); },
         CLoadStr(D::TextProjectionValue) + CGeoCoordSys::Text(15414), FieldRow, 29},
        {"no technique", [](D& d) { FillValid(d, true, false); }, CLoadStr(D::TextNoTechnique), FirstDatumRow},
        {"empty shift",
         [](D& d) {
             // Rows 106 and 108 get values and the row between them stays empty, so the check must
             // name and focus 107 and not simply the first row of the section.
             FillValid(d);
             Choose(d, false, 11);
             Type(d, 106, "1");
             Type(d, 108, "3");
         },
         CLoadStr(D::TextDatumValue) + CGeoCoordSys::Text(15441), FieldRow, 107},
        {"empty axis", [](D& d) { FillValid(d); Type(d, 204, ""); },
         CLoadStr(D::TextEllipsoidValue) + CGeoCoordSys::Text(15446), FieldRow, 204},
        // An axis of 0 leaves the flattening without a value, which is asked first.
        {"axis of 0", [](D& d) { FillValid(d); Type(d, 204, "0"); },
         CLoadStr(D::TextEllipsoidValue) + CGeoCoordSys::Text(15448), FieldRow, 206},
        {"axis below a metre", [](D& d) { FillValid(d); Type(d, 204, "0.5"); }, CGeoCoordSys::Text(15409), FieldRow, 204},
        {"semi-minor above semi-major", [](D& d) { FillValid(d); Type(d, 205, "6378200"); },
         CGeoCoordSys::Text(15409), FirstEllipsoidRow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGeocsDetailsDlg dlg;
        QStringList said, titles;
        Run(dlg, [&](CGeocsDetailsDlg& d) -> int {
            c.spoil(d);
            ModalScript::QueueAnswer([&](CDialog* box, const QString& text) {
                said << text;
                titles << static_cast<CXGDialog*>(box)->GetTitle();
                return IDOK;
            });
            // OnOK is called directly instead of returning IDOK, so control comes back here after
            // the refusal and the open dialog's focus and selection can be examined. The run then
            // ends with IDCANCEL.
            d.OnOK();
            EXPECT_TRUE(d.IsWindowVisible()); // stays open
            // focusWidget gives the child that holds the focus within this window, so the check
            // does not depend on the window system having made the dialog active.
            QWidget* focus = d.GetWidget()->focusWidget();
            COptionTreeItem* selected = d.Tree().GetSelectedItem();
            switch (c.focus) {
            case KeyBox: EXPECT_EQ(focus, d.KeyBox().GetWidget()); break;
            case DescriptionBox: EXPECT_EQ(focus, d.DescriptionBox().GetWidget()); break;
            case FirstProjectionRow: EXPECT_EQ(selected, d.ProjectionSection()->GetFirstChild()); break;
            case FirstDatumRow: EXPECT_EQ(selected, d.DatumSection()->GetFirstChild()); break;
            case FirstEllipsoidRow: EXPECT_EQ(selected, d.EllipsoidSection()->GetFirstChild()); break;
            case FieldRow:
                EXPECT_TRUE(d.FindField(c.field) && selected == d.FindField(c.field)->GetTreeItem());
                break;
            }
            if (c.focus != KeyBox && c.focus != DescriptionBox)
                EXPECT_TRUE(selected && selected->IsSelected());
            return IDCANCEL;
        });
        EXPECT_EQ(said, QStringList{c.message});
        EXPECT_EQ(titles, QStringList{CLoadStr(CGeocsDetailsDlg::TextDefinitionError)});
        EXPECT_EQ(dlg.m_bStored, 0);
        EXPECT_EQ(dlg.GetNewSystem(), nullptr);
        // The test begins without a user dictionary, so the missing file shows that nothing was
        // written. This is why the definition that does get stored comes after the loop.
        EXPECT_FALSE(QFile::exists(mapping() + "Map3_Systems"));
    }
    // And the same definition unspoilt is taken.
    CGeocsDetailsDlg dlg;
    EXPECT_EQ(Run(dlg, [&](CGeocsDetailsDlg& d) -> int {
                  FillValid(d);
                  return IDOK;
              }),
              IDOK);
    EXPECT_EQ(dlg.m_bStored, 1);
    delete dlg.GetNewSystem();
    EXPECT_TRUE(userDictionaryHas("NEWTM:"));
}

// A predefined system whose datum technique the editor does not offer is
// not stored with another one: OK asks for a technique.
TEST_F(GeocsDetailsDlgTest, TechniqueTheEditorDoesNotOfferMustBeChosen)
{
    UseDictionaryWithUnshowableDatum();
    CGeoCoordSys shown;
    shown.SetKeyName(kUnshowable);
    CGeocsDetailsDlg dlg;
    dlg.Setup(&shown, 0, 0);
    dlg.m_bCopy = 1;
    QStringList said;
    Run(dlg, [&](CGeocsDetailsDlg& d) -> int {
        auto* technique = dynamic_cast<COptionTreeItemComboBox*>(d.DatumRow());
        EXPECT_NE(technique, nullptr);
        // Guarded by hand because EXPECT_NE does not stop the callback; the fatal ASSERT macros
        // need a function returning void, and this one returns a button.
        if (technique)
            EXPECT_EQ(technique->GetCurSel(), -1); // not shown as some other technique
        d.KeyBox().SetWindowText("COPY");
        ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
            said << text;
            return IDOK;
        });
        d.OnOK();
        EXPECT_EQ(d.Tree().GetSelectedItem(), d.DatumRow());
        return IDCANCEL;
    });
    EXPECT_EQ(said, QStringList{CLoadStr(CGeocsDetailsDlg::TextNoTechnique)});
    EXPECT_FALSE(userDictionaryHas("COPY:"));
}

TEST_F(GeocsDetailsDlgTest, RowsOfANewSystem)
{
    // No Setup call: a dialog without a system to show opens in the mode for a new one.
    CGeocsDetailsDlg dlg;
    Run(dlg, [&](CGeocsDetailsDlg& d) -> int {
        EXPECT_EQ(d.GetMode(), CGeocsDetailsDlg::ModeNew);
        EXPECT_EQ(d.GetTitle(), CLoadStr(CGeocsDetailsDlg::TextNew));
        EXPECT_TRUE(d.KeyBox().IsWindowEnabled());
        // Nothing chosen yet: the first entries ask for a choice.
        auto* projection = dynamic_cast<COptionTreeItemComboBox*>(d.ProjectionRow());
        EXPECT_TRUE(projection && projection->GetLBText(projection->GetCurSel()) ==
                                      CLoadStr(CGeocsDetailsDlg::TextChoose));
        // The choice itself is the section's only row; parameter rows appear once a projection is
        // chosen.
        EXPECT_EQ(d.ProjectionRow()->GetNextSibling(), nullptr);
        EXPECT_EQ(Shown(d, 206), CGeoCoordSys::Text(15473));

        // The flattening row follows the two axes as they are typed.
        Type(d, 204, "300");
        // The row shows the reciprocal flattening a / (a - b): 300 / (300 - 299) = 300. With a
        // semi-minor axis of 0 it falls back to the text it had at the start.
        Type(d, 205, "299");
        EXPECT_EQ(Shown(d, 206), "300.000000");
        Type(d, 205, "0");
        EXPECT_EQ(Shown(d, 206), CGeoCoordSys::Text(15473));
        auto* flattening = dynamic_cast<COptionTreeItemEdit*>(d.FindField(206)->GetTreeItem());
        EXPECT_TRUE(flattening->GetEditOptions() & OT_EDIT_READONLY);

        // A UTM zone: the hemisphere is a choice row, none shown until chosen.
        Choose(d, true, 44);
        CGeocsField* hemisphere = d.FindField(54);
        auto* choice = hemisphere ? dynamic_cast<COptionTreeItemComboBox*>(hemisphere->GetTreeItem()) : nullptr;
        if (!choice) {
            ADD_FAILURE() << "no hemisphere choice row";
            return IDCANCEL;
        }
        EXPECT_EQ(choice->GetLabel(), "Hemisphere");
        EXPECT_EQ(choice->GetCount(), 2);
        EXPECT_EQ(choice->GetCurSel(), -1);
        // Plays both halves of a user's choice: the new selection, then the tree's item-changed
        // notification. Entry 1 must then give the field the value 1.
        choice->SetCurSel(1);
        d.Tree().SendNotify(OTN_ITEMCHANGED, choice);
        EXPECT_TRUE(hemisphere->HasValue());
        EXPECT_EQ(hemisphere->GetValue(), 1.0);
        // Another projection replaces the section's rows and fields.
        Choose(d, true, 3);
        // The old projection's fields are gone from the dialog, so hemisphere and choice must not
        // be used from here on.
        EXPECT_EQ(d.FindField(54), nullptr);
        EXPECT_NE(d.FindField(29), nullptr);
        return IDCANCEL;
    });
}

// "w" and "s" turn an angle typed in the job's unit west or south; rows of
// the other kinds take the text as typed, letters and all.
TEST_F(GeocsDetailsDlgTest, HemisphereLettersApplyToAngleRowsOnly)
{
    CGeocsDetailsDlg dlg;
    Run(dlg, [&](CGeocsDetailsDlg& d) -> int {
        Choose(d, true, 7); // azimuth, origin longitude and latitude
        Type(d, 29, "5 usft");
        // The value is kept in metres: 5 * 1200 / 3937 is about 1.524. The "s" in "usft" must not
        // turn it negative, as it would in an angle row.
        EXPECT_NEAR(d.FindField(29)->GetValue(), 5.0 * 1200.0 / 3937.0, 1e-9);
        Type(d, 20, "117.3000w");
        // 117.3000 reads as 117°30'00", hence 117.5, and the letter makes it negative. The same
        // reading gives 33.1500s = -33.25, while 45.3000 without a letter stays positive at 45.5.
        EXPECT_NEAR(d.FindField(20)->GetValue(), -117.5, 1e-9);
        Type(d, 21, "33.1500s");
        EXPECT_NEAR(d.FindField(21)->GetValue(), -33.25, 1e-9);
        Type(d, 25, "45.3000");
        EXPECT_NEAR(d.FindField(25)->GetValue(), 45.5, 1e-9);
        return IDCANCEL;
    });
}

TEST_F(GeocsDetailsDlgTest, Screenshots)
{
    DefineUserSystem("SHOT", 500000.0);
    CGeoCoordSys shown, nad83;
    shown.SetKeyName("SHOT:");
    nad83.SetKeyName("N83-2225");
    for (bool landscape : {false, true}) {
        // 0 edit, 1 view, 2 a copy of a predefined system on NAD 83.
        for (int view : {0, 1, 2}) {
            dlgtest::App().SetScreen(landscape ? 640 : 480, landscape ? 480 : 640, true);
            dlgtest::App().landscape = landscape ? 1 : 0;
            CGeocsDetailsDlg dlg;
            if (view == 2) {
                dlg.Setup(&nad83, 0, 0);
                dlg.m_bCopy = 1;
            } else {
                // view serves as both arguments: 0, 0 opens the editor for editing and 1, 1 for
                // viewing. The value 2 is handled above and must not reach this call.
                dlg.Setup(&shown, view, view);
            }
            Run(dlg, [&](CGeocsDetailsDlg& d) -> int {
                d.MoveWindow(0, 0, landscape ? 640 : 480, landscape ? 480 : 640);
                dlgtest::Pump(50);
                // grab renders the widget itself, not the screen, so other windows cannot cover
                // the picture. The six runs get separate names, such as
                // geocs_details_copy_landscape.png.
                const QImage shot = d.GetWidget()->grab().toImage();
                shot.save(dlgtest::ScreenshotFolder() +
                          QString("/geocs_details_%1_%2.png")
                                  .arg(view == 2 ? "copy" : view ? "view" : "edit", landscape ? "landscape" : "portrait"));
                // The tree lies below both boxes and above the buttons.
                EXPECT_GE(d.Tree().GetWindowRect().top, d.DescriptionBox().GetWindowRect().bottom);
                EXPECT_TRUE(d.Tree().IsWindowVisible());
                return IDCANCEL;
            });
        }
    }
}

} // namespace
