// Sending the antenna from the antenna page to a connected receiver: a
// refusal is tried once more, and a second refusal is told with the
// driver's own reason, or the general text when it gave none.
#include <gtest/gtest.h>

#include "PlayedReceiver.h"
#include "gnss/config/pages/PageGPSCfgAnt.h"

using namespace dlgtest;
using namespace pagetest;

namespace {

class PageGPSCfgAntSendTest : public PlayedReceiverTest
{
};

TEST_F(PageGPSCfgAntSendTest, RefusedOnceIsSentAgainRefusedTwiceIsTold)
{
    const QString reason = QStringLiteral("Antenna height out of range.");
    struct Case
    {
        const char* what;
        bool online;
        int refusals;
        QString error;
        int calls;
        QStringList told;
    };
    const Case cases[] = {
        {"accepted", true, 0, QString(), 1, {}},
        {"refused once", true, 1, reason, 2, {}},
        {"refused twice with a reason", true, 2, reason, 2, {reason}},
        {"refused twice without a reason", true, 2, QString(), 2, {CLoadStr(CPageGPSCfgAnt::TextRefused)}},
        {"offline", false, 2, reason, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.online) {
            ASSERT_EQ(g2.Connect(nullptr), 1);
        }
        driver = DriverScript();
        driver.antennaRefusals = c.refusals;
        driver.antennaError = c.error;
        QStringList told;
        CPageGPSCfgAnt page(g2);
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            // The prompt, if any, comes from the page's single button.
            ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
                told << text;
                return 0;
            });
            return IDOK;
        });
        page.DoModal();
        ModalScript::Clear();
        EXPECT_EQ(driver.antennaCalls, c.calls);
        EXPECT_EQ(told, c.told);
        g2.Disconnect(1, 0);
    }
}

} // namespace
