// The configuration menu's electronic-bubble item opens the bubble dialog
// for the profile's model, and only for a receiver with a tilt sensor.
#include <gtest/gtest.h>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/pages/GnssConfigServices.h"
#include "gnss/dialogs/GPSDlgLevel.h"
#include "gnss/dialogs/LevelSupport.h"
#include "menus/MenuTestSupport.h"

namespace {

// The page services are one shared set, so they go back to the defaults on both sides of a test. A
// recording stub left there by another fixture would otherwise stand in for the real bubble
// dialog.
class BubbleItem : public leveltest::TiltReceiverTest
{
protected:
    void SetUp() override
    {
        TiltReceiverTest::SetUp();
        gnssConfigServices() = GnssConfigServices::Defaults();
    }
    void TearDown() override
    {
        gnssConfigServices() = GnssConfigServices::Defaults();
        TiltReceiverTest::TearDown();
    }
};

TEST_F(BubbleItem, OpensTheBubbleDialogForATiltSensingReceiver)
{
    for (int sensor : {1, 0}) {
        SCOPED_TRACE(sensor);
        // Set before connecting, and the loop disconnects at its end, so each pass meets the
        // receiver with its own sensor value.
        tilt.tiltSensor = sensor;
        connect();
        bool offered = false;
        // Item 8 is searched for by id. Without it the answer cancels, which ends the pass after a
        // single menu run.
        menutest::QueueMenuAnswer([&](CMenu1Dlg& m) {
            for (int i = 0; i < m.GetItemCount(); ++i)
                if (m.GetItemId(i) == 8) {
                    offered = true;
                    m.ChooseItem(i);
                    return CMenu1Dlg::ResultChosen;
                }
            m.OnCancel();
            return CMenu1Dlg::ResultCancel;
        });
        std::uint32_t opened = 0;
        // Choosing the item needs two further answers, in this order: one for the dialog, one for
        // the menu that comes back after it.
        if (sensor) {
            ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
                if (auto* level = dynamic_cast<CGPSDlgLevel*>(d))
                    opened = level->GetModel();
                return IDCANCEL;
            });
            menutest::QueueMenuAnswer([](CMenu1Dlg& m) {
                m.OnCancel();
                return CMenu1Dlg::ResultCancel;
            });
        }
        g2.GetConfig().ShowConfigurationMenu(nullptr);
        EXPECT_EQ(offered, sensor == 1);
        EXPECT_EQ(opened, sensor ? pagetest::kModel : 0u);
        g2.Disconnect(1, 0);
    }
}

} // namespace
