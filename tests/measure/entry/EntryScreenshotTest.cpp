// Each entry dialog as the user sees it at 640 x 480 (and the target
// dialog, which has both forms, at 480 x 640): saved for a look, and every
// control inside the dialog and clear of the others.

#include "EntryTestSupport.h"

#include "measure/entry/DistOffsetDlg.h"
#include "measure/entry/DlgManualShot.h"
#include "measure/entry/ManualDistanceDlg.h"
#include "measure/entry/NewTargetDlg.h"
#include "totalstation/config/Target.h"
#include "totalstation/config/TargetCollection.h"

using namespace entrytest;

namespace {

class EntryScreenshotTest : public EntryTest
{
protected:
    // Opens the dialog at the screen size, saves its picture and checks
    // the layout of the controls.
    void Shoot(CEntryDialog& dlg, int w, int h, const QString& name, std::function<std::vector<CWnd*>()> controls)
    {
        App().SetScreen(w, h, true);
        App().landscape = w > h ? 1 : 0;
        QImage image;
        RunShown(dlg, [&] {
            dlg.GetWidget()->grab(); // the first paint lays the controls out
            image = dlg.GetWidget()->grab().toImage();
            ExpectLaidOut(dlg, controls());
            Press(dlg, IDCANCEL);
        });
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_EQ(image.width(), w) << name.toStdString();
        image.save(ScreenshotFolder() + "/" + name + ".png");
    }
};

} // namespace

TEST_F(EntryScreenshotTest, EveryDialog)
{
    CDistOffsetDlg offsets;
    offsets.SetDriver(nullptr);
    Shoot(offsets, 640, 480, "entry_distance_offset", [&] {
        std::vector<CWnd*> c;
        for (int i = 0; i < 3; ++i)
            c.insert(c.end(), {&offsets.Edit(i), &offsets.DirectionButton(i)});
        c.insert(c.end(), {&offsets.PlaceButton(0), &offsets.PlaceButton(1)});
        return c;
    });

    CManualDistanceDlg distance;
    distance.SetDriver(nullptr);
    Shoot(distance, 640, 480, "entry_manual_distance", [&] {
        return std::vector<CWnd*>{&distance.Edit(), &distance.KindButton(0), &distance.KindButton(1)};
    });

    CDlgManualShot shot;
    Shoot(shot, 640, 480, "entry_manual_observation", [&] {
        return std::vector<CWnd*>{&shot.Edit(0), &shot.Edit(1), &shot.Edit(2)};
    });

    CTargetCollection list;
    T2 driver;
    App().instrumentType = 2;
    ASSERT_EQ(driver.SelectModel(0x10001, 1), 1); // a family counting relative constants
    for (auto [w, h, form] : {std::tuple{640, 480, "landscape"}, std::tuple{480, 640, "portrait"}}) {
        CTarget target(QStringLiteral("Mini prism"), CTarget::Prism, 3, 9, 17.5, 1);
        CNewTargetDlg dlg;
        dlg.SetDriver(&driver);
        dlg.SetTarget(&list, &target, 1);
        Shoot(dlg, w, h, QStringLiteral("entry_target_") + form, [&] {
            return std::vector<CWnd*>{&dlg.NameEdit(),     &dlg.TypeList(),      &dlg.KindList(),
                                      &dlg.ConstantEdit(), &dlg.RelativeEdit(), &dlg.ConstantLabel(),
                                      &dlg.RelativeLabel()};
        });
    }
}
