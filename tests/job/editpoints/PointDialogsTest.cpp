// The existing-point dialog and the advanced point attributes dialog,
// driven through their controls.
#include <gtest/gtest.h>

#include "EditPointsFixture.h"
#include "job/editpoints/ExistPntDlg.h"
#include "job/editpoints/PntEditAdvanced.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"

using namespace edittest;

// The rows are read inside the scripted answer, which runs while the dialog is up. A case thus
// checks the texts the controls show, not just what RowText builds.
TEST_F(EditPoints, ExistingPointRowsFollowTheCoordinateOrder)
{
    struct Case
    {
        // Goes to SetCoordinateOrder. Orders 2 and 3 share the east-first sequence and differ in
        // label length; 4 and 5 name east X and north Y and differ in which comes first.
        int order;
        QString rows[3];
    };
    // New minus stored: north -0.250, east 1.500, elevation 0.020.
    const Case cases[] = {
        {1, {"dN     -0.250m", "dE     1.500m", "dZ     0.020m"}},
        {2, {"dE     1.500m", "dN     -0.250m", "dZ     0.020m"}},
        {3, {"dEast     1.500m", "dNorth     -0.250m", "dElev     0.020m"}},
        {4, {"dX     1.500m", "dY     -0.250m", "dZ     0.020m"}},
        {5, {"dY     -0.250m", "dX     1.500m", "dZ     0.020m"}},
    };
    // The numbers after the ID are east, north and elevation. East 101.5 - 100.0 gives 1.500,
    // north 199.75 - 200.0 gives -0.250 and elevation 10.02 - 10.0 gives 0.020.
    const Pnt stored("12", 100.0, 200.0, 10.0);
    const Pnt added("12", 101.5, 199.75, 10.02);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        util.SetCoordinateOrder(c.order);
        CExistPntDlg dlg;
        // With 1 as the last argument the rows are visible; the next test passes 0 and finds them
        // hidden together with the average button.
        dlg.SetPoints("12", stored, added, "13", 1);
        // Must be queued before DoModal, which runs it. It holds c by reference, so it has to be
        // used up within this pass of the loop.
        ModalScript::QueueAnswer([&](CDialog* p, const QString& text) {
            auto* d = static_cast<CExistPntDlg*>(p);
            EXPECT_EQ(text, "Point 12 exists already. The next free ID is 13.");
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(d->RowLabel(i).GetWindowText(), c.rows[i]);
                EXPECT_TRUE(Shown(d->RowLabel(i)));
            }
            EXPECT_EQ(d->AverageButton().GetWindowText(), "Average with 12");
            EXPECT_EQ(d->GetTitle(), "Point Exists");
            EXPECT_EQ(d->GetButtonLayout(), 3);
            return CExistPntDlg::ResultDoNotStore;
        });
        EXPECT_EQ(dlg.DoModal(), CExistPntDlg::ResultDoNotStore);
    }
    // The loop ends with order 5 set in util, so the order is put back to 1 for whatever uses it
    // next.
    util.SetCoordinateOrder(1);
}

TEST_F(EditPoints, ExistingPointEdgeCases)
{
    CExistPntDlg probe;
    // North goes from 2 to 2.5, the 0.500 expected in row 0 under order 1. The stored point lacks
    // an elevation, so row 2 keeps its label without a number.
    probe.SetPoints("12", Pnt("12", 1, 2, NOVALUE), Pnt("12", 1, 2.5, 3), "13", 0);
    // Outside the five orders only the blanks remain; a missing elevation
    // gives no difference rather than one with the no-value mark.
    EXPECT_EQ(probe.RowText(0, 0), "     ");
    // RowText takes the row and then the order, and needs no running dialog. Orders 0 and 6 sit
    // just outside the range 1 to 5.
    EXPECT_EQ(probe.RowText(2, 6), "     ");
    EXPECT_EQ(probe.RowText(2, 1), "dZ     ");
    EXPECT_EQ(probe.RowText(0, 1), "dN     0.500m");

    struct Press
    {
        const char* what;
        // What the script returns, standing for the pressed button; DoModal turns it into the
        // result beside it, so IDOK comes out as ResultReplace.
        UINT command;
        int result;
    };
    const Press presses[] = {
        {"middle: next free ID", XGDlg::IdMiddle, CExistPntDlg::ResultNextFreeId},
        {"average", CExistPntDlg::IdAverage, CExistPntDlg::ResultAverage},
        {"left: replace", IDOK, CExistPntDlg::ResultReplace},
        {"right: do not store", IDCANCEL, CExistPntDlg::ResultDoNotStore},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.what);
        CExistPntDlg dlg;
        dlg.SetPoints("12", Pnt("12", 1, 2, 3), Pnt("12", 1, 2, 3), "13", 0);
        // Starts false, so a script that never ran fails the check after DoModal instead of
        // passing unnoticed.
        bool hidden = false;
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto* e = static_cast<CExistPntDlg*>(d);
            hidden = !Shown(e->AverageButton()) && !Shown(e->RowLabel(0)) && !Shown(e->RowLabel(2));
            EXPECT_TRUE(Shown(e->MessageLabel()));
            return int(p.command);
        });
        EXPECT_EQ(dlg.DoModal(), p.result);
        EXPECT_TRUE(hidden);
    }
}

TEST_F(EditPoints, AdvancedAttributesListsAndZone)
{
    struct Case
    {
        const char* what;
        int role;
        QString zone;
        // Picks by row, not by role: row 2 holds role 4, which is why the "leading number" case
        // ends with role 4.
        int pickRole; // list row, -1 none
        int answer;
        int roleAfter;
        int zoneAfter;
        bool refused;
    };
    const Case cases[] = {
        {"fraction dropped", 3, "12.9", -1, IDOK, 3, 12, false},
        {"leading number", 3, "7abc", 2, IDOK, 4, 7, false},
        {"empty zone", 3, "", -1, IDOK, 3, 0, false},
        {"role outside the list survives", 9, "4", -1, IDOK, 9, 4, false},
        {"no number is refused", 3, "abc", 1, IDCANCEL, 3, 5, true},
        {"cancel keeps the values", 3, "8", 4, IDCANCEL, 3, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        CPntEditAdvanced dlg;
        // The members carry the values in before DoModal and out after it. Zone 5 is the value a
        // refused or cancelled case must still hold at the end.
        dlg.m_nRole = c.role;
        dlg.m_nDtmAttribute = 12;
        dlg.m_nSurveyPointType = 2;
        dlg.m_nGeometry = 1;
        dlg.m_nZone = 5;
        dlg.m_strTimeStamp = "2026-12-18T03:00:00";
        ModalScript::QueueAnswer([&](CDialog* p, const QString&) {
            auto* d = static_cast<CPntEditAdvanced*>(p);
            QList<int> roles;
            for (int i = 0; i < d->RoleList().GetCount(); ++i)
                roles << int(d->RoleList().GetItemData(i));
            // The roles are not listed in numeric order, so row and role must be translated
            // through the item data. Role 3, for example, sits in row 5.
            EXPECT_EQ(roles, QList<int>({0, 5, 4, 7, 1, 3, 8, 2, 6}));
            // Role 9 has no row, so nothing is selected; OK must then leave m_nRole at 9 rather
            // than write a role from the list.
            EXPECT_EQ(d->RoleList().GetCurSel(), c.role == 9 ? CB_ERR : roles.indexOf(c.role));
            EXPECT_EQ(int(d->DtmList().GetItemData(d->DtmList().GetCurSel())), 12);
            // Attribute 12 stands in row 2, another list where the row number is not the value.
            EXPECT_EQ(d->DtmList().GetCurSel(), 2);
            EXPECT_EQ(d->SurveyTypeList().GetCurSel(), 1);
            EXPECT_EQ(d->GeometryList().GetCurSel(), 1);
            EXPECT_EQ(d->ZoneEdit().GetWindowText(), "5");
            EXPECT_EQ(d->TimeStampLabel().GetWindowText(), "2026-12-18T03:00:00");
            d->ZoneEdit().SetWindowText(c.zone);
            if (c.pickRole >= 0)
                d->RoleList().SetCurSel(c.pickRole);
            // OnOK is called from within the script, so its prompt needs an answer queued first.
            // The dialog is then left with IDCANCEL, and neither the picked row 1 nor the text
            // "abc" may reach the members.
            if (c.refused) {
                AnswerPrompt(0);
                d->OnOK();
            }
            return c.answer;
        });
        EXPECT_EQ(dlg.DoModal(), c.answer);
        EXPECT_EQ(dlg.m_nRole, c.roleAfter);
        EXPECT_EQ(dlg.m_nZone, c.zoneAfter);
        EXPECT_EQ(dlg.m_nDtmAttribute, 12);
        EXPECT_EQ(prompts.size(), c.refused ? 1 : 0);
        if (c.refused) {
            EXPECT_EQ(prompts.front(), "The zone number \"abc\" is not a number.");
        }
    }
}
