// Pictures of the raw-file editor (list and map view) and of the coordinate
// database browser (browse and pick mode), landscape 640 x 480 and portrait
// 480 x 640, written beside the test executable to be looked at. Each one is
// checked for controls that overlap or leave the screen.
#include <QImage>
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "job/pointdb/CgPointDBFDlg.h"
#include "job/rawedit/RawToolbar.h"
#include "platform/graphics/HDB.h"
#include "tools/Pnt.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

using namespace screenstest;

namespace {

class Pictures : public JobScreens
{
protected:
    void SetUp() override
    {
        JobScreens::SetUp();
        Stored("1", 1000.0, 5000.0, 100.0, "STN");
        Stored("2", 1000.0, 5100.0, 101.0, "BS");
        Stored("10", 1025.0, 5000.0, 100.2, "TOPO");
        for (int i = 11; i <= 60; ++i)
            Stored(QString::number(i), 1000.0 + i * 1.5, 5000.0 - i * 0.75, 100.0 + i * 0.1, "FENCE");
        model.Init();
        view.Init();
        NDCView::SetMainView(&view);
        NDCView::SetReady(1);
        model.SetBitmapLoader([](int id) {
            return QImage(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources/images/%1.png").arg(id));
        });
        model.ResetScene();
        rawEditorServices().rawFile = [this] { return &raw; };
        rawEditorServices().mapView = [this] { return &view; };
        pointDBServices().mapView = [this] { return &view; };
        raw.WriteJobHeader(0);
        raw.WriteModeRecord(0, 2, 0, 1.0, 0);
        for (const char* id : {"1", "2"}) {
            Pnt p = StoredPnt(id);
            raw.WriteSPRecord(p);
        }
        raw.WriteRecordText("OC,OP1,N 5000.0000,E 1000.0000,EL100.0000,--STN");
        raw.WriteRecordText("BK,OP1,BP2,BS0.0000,BC0.0000");
        raw.WriteRecordText("LS,HI1.500,HR1.800");
        for (int i = 0; i < 40; ++i)
            raw.WriteRecordText(QString("SS,OP1,FP10,AR90.0000,ZE90.0000,SD25.000,--TOPO shot %1").arg(i));
    }
    void TearDown() override
    {
        NDCView::SetReady(0);
        NDCView::SetMainView(nullptr);
        rawEditorServices() = RawEditorServices();
        pointDBServices() = PointDBServices();
        JobScreens::TearDown();
    }
    void Screen(bool landscape)
    {
        dlgtest::App().landscape = landscape ? 1 : 0;
        dlgtest::App().SetScreen(landscape ? 640 : 480, landscape ? 480 : 640, true);
    }

    HDB db;
    NDCModel model;
    NDCView view{&model};
};

TEST_F(Pictures, RawEditorInListAndMapView)
{
    for (bool landscape : {true, false}) {
        Screen(landscape);
        const QString side = landscape ? "landscape" : "portrait";
        CRawToolbar ed;
        ed.ShowModeless(1);
        ed.MoveWindow(0, 0, landscape ? 640 : 480, landscape ? 480 : 640);
        ed.Open();
        ed.List().SetSelectedRange(8, 0, 8, 0);
        ed.OnGridClick();
        QImage img = dlgtest::Shoot(&ed, "raw_editor_list_" + side);
        EXPECT_EQ(img.size(), QSize(landscape ? 640 : 480, landscape ? 480 : 640));
        QStringList faults = dlgtest::LayoutFaults(&ed);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("; ").toStdString();
        // The edit box holds the line at its full height.
        EXPECT_EQ(ed.EditBox().GetWindowText(), ed.GetLine(8));

        ed.SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(ed.IsMapView());
        img = dlgtest::Shoot(&ed, "raw_editor_map_" + side);
        faults = dlgtest::LayoutFaults(&ed);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("; ").toStdString();
        EXPECT_FALSE(Shown(ed.EditBox()));
        EXPECT_TRUE(Shown(ed.Map()));

        ed.List().SetSelectedRange(20, 0, 20, 0);
        ed.SendMessage(WM_COMMAND, IDOK, 0);
        ed.SendMessage(WM_COMMAND, CRawToolbar::IdEditRecord, 0);
        img = dlgtest::Shoot(&ed, "raw_editor_editing_" + side);
        faults = dlgtest::LayoutFaults(&ed);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("; ").toStdString();
        ed.SendMessage(WM_COMMAND, CRawToolbar::IdCancelEdit, 0);
    }
}

TEST_F(Pictures, BrowserInBrowseAndPickMode)
{
    for (bool landscape : {true, false}) {
        Screen(landscape);
        const QString side = landscape ? "landscape" : "portrait";
        CCgPointDBFDlg dlg;
        dlg.ShowModeless(1);
        dlg.MoveWindow(0, 0, landscape ? 640 : 480, landscape ? 480 : 640);
        dlg.SetMode(CCgPointDBFDlg::Browse, 0);
        dlg.Grid().SetSelectedRange(3, 1, 3, 3);
        dlg.EnableButtons();
        for (int page : {0, 1}) {
            dlg.ShowPage(page);
            dlgtest::Shoot(&dlg, QString("point_database_browse%1_%2").arg(page).arg(side));
            const QStringList faults = dlgtest::LayoutFaults(&dlg);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("; ").toStdString();
        }
        dlg.SetMode(CCgPointDBFDlg::Pick, 0);
        dlg.Grid().SetSelectedRange(3, 1, 3, 3);
        dlg.EnableButtons();
        dlgtest::Shoot(&dlg, "point_database_pick_" + side);
        const QStringList faults = dlgtest::LayoutFaults(&dlg);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("; ").toStdString();
        dlg.HideModeless();
    }
}

} // namespace
