// Each profile page at the controller's 640x480 screen: saved for a look,
// and no control laid over another or off the page.
#include "PagesTestSupport.h"

#include "totalstation/config/T2CfgEDMDlg.h"
#include "totalstation/config/T2CfgMakeDlg.h"
#include "totalstation/config/T2CfgRadioDlg.h"
#include "totalstation/config/T2CfgSearchDlg.h"

#include <QComboBox>
#include <QStyleOptionComboBox>

using namespace pagestest;

namespace {

class PageShotsTest : public PagesTest
{
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        App().SetScreen(640, 480, false);
        App().landscape = 1;
        units.SetUnitLen(UL_Metre, 0);
    }
    // Shows the page, saves it and checks its layout.
    static void Look(CXGDialog& page, const QString& name)
    {
        page.ShowWindow(SW_SHOW);
        const QImage img = Shoot(&page, name);
        EXPECT_EQ(img.size(), QSize(640, 480));
        EXPECT_EQ(LayoutFaults(&page), QStringList());
    }
};

} // namespace

TEST_F(PageShotsTest, EveryPageAt640x480)
{
    ASSERT_EQ(t2.SelectModel(0x20001, 0), 1);
    t2.GetProfilePort(0)->Port = 3;
    t2.GetProfilePort(1)->Port = -1;
    AddDevice("Remote unit", "001122334455");
    Run<CT2CfgMakeDlg>([](CT2CfgMakeDlg& p) {
        Look(p, "ts_make_port_serial");
        return IDCANCEL;
    }, nullptr);
    t2.GetProfilePort(0)->Port = 57;
    Run<CT2CfgMakeDlg>([](CT2CfgMakeDlg& p) {
        Look(p, "ts_make_port_typed");
        return IDCANCEL;
    }, nullptr);
    ASSERT_EQ(t2.SelectModel(0x10001, 0), 1);
    t2.GetProfilePort(0)->Port = -1;
    Run<CT2CfgMakeDlg>([](CT2CfgMakeDlg& p) {
        Look(p, "ts_make_port_bluetooth");
        return IDCANCEL;
    }, nullptr);
    Run<CT2CfgEDMDlg>([](CT2CfgEDMDlg& p) {
        Look(p, "ts_edm");
        return IDCANCEL;
    }, nullptr);
    t2.GetTsProfile()->SetModel(0x80001); // the one with a standard deviation and addresses
    Run<CT2CfgEDMDlg>([](CT2CfgEDMDlg& p) {
        Look(p, "ts_edm_stddev");
        return IDCANCEL;
    }, nullptr);
    Run<CT2CfgRadioDlg>([](CT2CfgRadioDlg& p) {
        Look(p, "ts_radio");
        return IDCANCEL;
    });
    ASSERT_EQ(t2.SelectModel(0x10001, 0), 1);
    T2SearchSettings s = t2.GetSearchSettings();
    s.Mode = 256;
    t2.SetSearchSettings(s);
    Run<CT2CfgSearchDlg>([](CT2CfgSearchDlg& p) {
        Look(p, "ts_search");
        return IDCANCEL;
    }, nullptr);
    Run<CT2CfgToleranceDlg>([](CT2CfgToleranceDlg& p) {
        Look(p, "ts_tolerance");
        return IDCANCEL;
    }, nullptr);
}

// The make list at the program's font on both screens, opened on the make
// with the longest name: every make's name fits the closed list.
TEST_F(PageShotsTest, MakeNamesFitTheirListAtTheProgramsFont)
{
    const ProgramSizedFont font;
    ASSERT_EQ(t2.SelectModel(0x4000001, 0), 1);
    struct Screen
    {
        int w, h, landscape;
        const char* name;
    };
    for (const Screen s : {Screen{640, 480, 1, "ts_make_names_640x480"}, Screen{480, 640, 0, "ts_make_names_480x640"}}) {
        SCOPED_TRACE(s.name);
        App().SetScreen(s.w, s.h, true);
        App().landscape = s.landscape;
        Run<CT2CfgMakeDlg>([&](CT2CfgMakeDlg& p) {
            p.ShowWindow(SW_SHOW);
            const QImage img = Shoot(&p, s.name);
            EXPECT_EQ(img.size(), QSize(s.w, s.h));
            EXPECT_EQ(p.MakeList().GetSelData(), 0x4000000);
            auto* box = qobject_cast<QComboBox*>(p.MakeList().GetWidget());
            EXPECT_NE(box, nullptr);
            if (!box)
                return IDCANCEL;
            QStyleOptionComboBox opt;
            opt.initFrom(box);
            opt.editable = box->isEditable();
            const QRect text = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
            for (const QString& name : Texts(p.MakeList()))
                EXPECT_LE(box->fontMetrics().horizontalAdvance(name), text.width()) << name.toStdString();
            // The model list too: "Mechanical (/D) A" was cut in portrait.
            EXPECT_EQ(dlgtest::ClippedChoices(&p), QStringList());
            return IDCANCEL;
        }, nullptr);
    }
}
