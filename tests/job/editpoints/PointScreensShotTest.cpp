// Pictures of the store/edit point screen (both orientations, with the
// completion list open), the existing-point and the advanced attributes
// dialogs at 640 x 480, written beside the test executable to be looked at.
// Each picture is checked for controls that overlap or leave the dialog.
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include "EditPointsFixture.h"
#include "job/editpoints/ExistPntDlg.h"
#include "job/editpoints/PntEditAdvanced.h"
#include "tools/Pnt.h"

using namespace edittest;

namespace {

using dlgtest::Shoot;

// The completion list may cover what it hides.
QStringList LayoutFaults(CDialog* d)
{
    // Marks the one control that is allowed to cover others. FromWidget can give null for a widget
    // that has no CWnd, hence the test of c before its ID is read.
    return dlgtest::LayoutFaults(d, [](QWidget* w) {
        CWnd* c = CWnd::FromWidget(w);
        return c && c->GetDlgCtrlID() == CDlgEditPnts::IdCodeList;
    });
}

} // namespace

TEST_F(EditPoints, ScreensAt640x480)
{
    Stored("12", 100.0, 200.0, 10.0);
    struct Shot2
    {
        const char* name;
        bool landscape;
        bool completing;
    };
    const Shot2 shots[] = {
        {"store_point_landscape", true, false},
        {"store_point_portrait", false, false},
        {"store_point_completing", true, true},
        {"store_point_portrait_completing", false, true},
    };
    // Declared outside the loop so that it stays alive for all four pictures.
    const dlgtest::ProgramSizedFont font;
    for (const Shot2& s : shots) {
        SCOPED_TRACE(s.name);
        // Orientation and screen size must be in place before the dialog is built, since the
        // template it picks depends on them, as the GetTemplateId check shows.
        dlgtest::App().landscape = s.landscape ? 1 : 0;
        // Portrait swaps the sides, giving 480 wide and 640 high.
        dlgtest::App().SetScreen(s.landscape ? 640 : 480, s.landscape ? 480 : 640, true);
        Shot shot(10.0, 90.0, 25.0, 1.5);
        Pnt pnt("13", 100.0, 200.0, 10.0, "MH100");
        pnt.SetNote("lid cracked");
        CDlgEditPnts dlg;
        // Filled by the script while the controls exist and checked after Run, when the dialog has
        // already been left.
        QStringList faults, clipped;
        QImage img;
        Run(dlg, pnt, CDlgEditPnts::FlagKeepIdAndCode | CDlgEditPnts::FlagAveragingAllowed,
            [&](CDlgEditPnts& d) {
                EXPECT_EQ(d.GetTemplateId(), s.landscape ? CDlgEditPnts::TemplateLandscape : CDlgEditPnts::TemplatePortrait);
                // The list is opened and its first row selected before the picture is taken, so
                // that both the picture and the layout check see it open.
                if (s.completing) {
                    d.ShowCodeList(1);
                    d.CodeList().SetCurSel(0);
                }
                img = Shoot(&d, s.name);
                faults = LayoutFaults(&d);
                clipped = dlgtest::ClippedLabels(&d);
                return IDCANCEL;
            },
            &shot);
        // A picture of another size would mean that the dialog did not fill the screen set above.
        EXPECT_EQ(img.size(), QSize(s.landscape ? 640 : 480, s.landscape ? 480 : 640));
        EXPECT_TRUE(faults.isEmpty()) << faults.join("; ").toStdString();
        EXPECT_EQ(clipped, QStringList());
    }
}

TEST_F(EditPoints, PointDialogScreensAt640x480)
{
    dlgtest::App().SetScreen(640, 480, true);
    {
        // Each dialog has a block of its own, so the first is destroyed before the second is
        // built.
        CExistPntDlg dlg;
        // Gives small differences of both signs: 0.012 east, -0.006 north and 0.031 in elevation.
        dlg.SetPoints("12", Pnt("12", 100.0, 200.0, 10.0), Pnt("12", 100.012, 199.994, 10.031), "13", 1);
        QStringList faults;
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            Shoot(d, "existing_point");
            faults = LayoutFaults(d);
            return IDCANCEL;
        });
        dlg.DoModal();
        EXPECT_TRUE(faults.isEmpty()) << faults.join("; ").toStdString();
    }
    {
        CPntEditAdvanced dlg;
        // Role 6 is the last row of the role list, so the picture shows the list with its end
        // selected.
        dlg.m_nRole = 6;
        dlg.m_nDtmAttribute = 1;
        dlg.m_nZone = 11;
        dlg.m_strTimeStamp = "2026-12-18T03:00:00";
        QStringList faults;
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            Shoot(d, "advanced_attributes");
            faults = LayoutFaults(d);
            return IDCANCEL;
        });
        dlg.DoModal();
        EXPECT_TRUE(faults.isEmpty()) << faults.join("; ").toStdString();
    }
}
