// Connecting from the receiver page to a receiver played on a
// pseudo-terminal: a receiver that answers at the page's speed is connected
// and the page closes; one that does not leaves the page open and offline.
#include <QStringList>
#include <gtest/gtest.h>

#include "PlayedReceiver.h"
#include "gnss/config/pages/PageGPSCfgSen.h"

using namespace dlgtest;

namespace {

using namespace pagetest;

// Records the close, which a successful connect asks for itself.
class RecordingPage : public CPageGPSCfgSen
{
public:
    using CPageGPSCfgSen::CPageGPSCfgSen;
    void OnCancel() override
    {
        ++closes;
        CPageGPSCfgSen::OnCancel();
    }
    int closes = 0;
};

class PageGPSCfgSenConnectTest : public PlayedReceiverTest
{
};

TEST_F(PageGPSCfgSenConnectTest, ConnectClosesThePageOnlyWhenTheReceiverAnswers)
{
    struct Case
    {
        const char* what;
        int receiverBaud;
        bool connected;
    };
    const Case cases[] = {
        {"receiver at the page's speed", 9600, true},
        {"receiver at another speed", 38400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        waitErrors.clear();
        rx.listenAt(c.receiverBaud);
        RecordingPage page(g2);
        QString offlineText, statusAfter;
        int closesByConnect = -1;
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            offlineText = page.GetStatusText();
            page.OnOK();
            statusAfter = page.GetStatusText();
            closesByConnect = page.closes;
            return IDCANCEL;
        });
        page.DoModal();
        EXPECT_EQ(g2.IsConnected(), c.connected ? 1 : 0);
        EXPECT_EQ(closesByConnect, c.connected ? 1 : 0);
        EXPECT_GE(rx.timesReceived("HELLO"), 1);
        if (!c.connected) {
            // Still offline, and the connect said why.
            EXPECT_EQ(statusAfter, offlineText);
            EXPECT_FALSE(waitErrors.isEmpty());
        }
        g2.Disconnect(1, 0);
    }
}

TEST_F(PageGPSCfgSenConnectTest, OnlineOnlyDataBitsKeepTheConnection)
{
    // One receiver port and one paired device: lists of one entry announce
    // it when filled, which must not count as a change.
    G2ReceiverModel row;
    for (const G2ReceiverModel& r : g2.GetConfig().GetCatalogue())
        if (r.ModelId == kModel)
            row = r;
    row.ReceiverPorts = 4;
    g2.GetConfig().ReplaceCatalogueRow(row);
    g2.GetConfig().WorkingProfile.PortID = 1;
    ASSERT_EQ(g2.Connect(nullptr), 1);
    RecordingPage page(g2);
    ModalScript::QueueAnswer([&](CDialog*, const QString&) {
        const QString online = page.GetStatusText();
        ChooseInList(page, page.DataBitsList(), CPageGPSCfgSen::IdDataBits, 7);
        EXPECT_EQ(g2.IsConnected(), 1);
        EXPECT_EQ(g2.GetConfig().WorkingProfile.Port.DataBits, 7);
        ChooseInList(page, page.StopBitsList(), CPageGPSCfgSen::IdStopBits, 2);
        EXPECT_EQ(g2.IsConnected(), 0);
        EXPECT_NE(page.GetStatusText(), online);
        // Connected again, the left button disconnects and the page stays.
        EXPECT_EQ(g2.Connect(nullptr), 1);
        page.UpdateControls();
        page.OnOK();
        EXPECT_EQ(g2.IsConnected(), 0);
        EXPECT_EQ(page.closes, 0);
        return IDCANCEL;
    });
    page.DoModal();
}

} // namespace
