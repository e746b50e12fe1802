// The receiver page driven through its controls with queued answers: what
// the model's catalogue row shows, hides and locks, the typed port number,
// the Bluetooth devices and the saving on close.
#include <QFile>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include "PageShots.h"
#include "gnss/config/pages/PageGPSCfgSen.h"
#include "gnss/config/structAntennaG2.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2.h"
#include "support/TestSupport.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/settings/BTDevice.h"
#include "ui/settings/SettingsXML.h"

using namespace dlgtest;

namespace {

constexpr std::uint32_t kTestModel = 0x00010001; // first row of its make

const auto Values = ComboData;

// Shown by the page, whether or not the page itself is on screen yet.
bool Shown(CWnd& w)
{
    // isHidden() tells whether the control itself was hidden; isVisible() would also be false
    // while the page around it is not yet on screen.
    return !w.GetWidget()->isHidden();
}

QStringList Texts(CComboEx& list)
{
    QStringList out;
    for (int i = 0; i < list.GetCount(); ++i)
        out << list.GetLBText(i);
    return out;
}

const auto Choose = ChooseInList;

class PageGPSCfgSenTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Closing the page saves Settings.xml into this folder, so it is pointed at the temporary
        // one. TearDown() removes the variable again so that later tests do not inherit it.
        qputenv("QV_PROGRAM_FOLDER", dir.path().toLocal8Bit());
        App().settingsXml = &settings;
        structProfileG2& p = profile();
        p.Model = kTestModel;
        p.Mode = 4;
        p.Port.Port = 1;
        p.Port.Baud = 38400;
        g2.GetConfig().SelectModel(kTestModel, 0);
    }
    void TearDown() override
    {
        qunsetenv("QV_PROGRAM_FOLDER");
        DialogTest::TearDown();
    }
    structProfileG2& profile() { return g2.GetConfig().WorkingProfile; }
    // A catalogue row of the test make with the port fields under test.
    void setRow(std::uint32_t receiverPorts, std::uint32_t switchBaud, int fixed)
    {
        // Starts as the first row just to have a value; the loop then takes the test model's own
        // row, so fields not set below keep their catalogue values.
        G2ReceiverModel row = g2.GetConfig().GetCatalogue().front();
        for (const G2ReceiverModel& r : g2.GetConfig().GetCatalogue())
            if (r.ModelId == kTestModel)
                row = r;
        row.ReceiverPorts = receiverPorts;
        row.SwitchBaud = switchBaud;
        row.FixedPort = fixed;
        row.Port = 3;
        row.Baud = 19200;
        g2.GetConfig().ReplaceCatalogueRow(row);
        // Selected again after the replacement, so that the current model is taken from the
        // changed row.
        g2.GetConfig().SelectModel(kTestModel, 0);
    }
    void addDevice(const QString& user, const QString& address, const QString& pin)
    {
        auto* d = new CBTDevice;
        // ASSERT_EQ ends only this helper, so a refused device is reported but the calling test
        // goes on without it.
        ASSERT_EQ(d->SetFields(user, "Name " + user, address, pin, QStringLiteral("p")), 1);
        ASSERT_EQ(settings.GetBTDevices()->Add(d), 1);
    }
    int Run(std::function<int(CPageGPSCfgSen&)> act)
    {
        CPageGPSCfgSen page(g2);
        // The cast is valid because the first dialog to take an answer is the page opened on the
        // next line.
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) { return act(*static_cast<CPageGPSCfgSen*>(d)); });
        return page.DoModal();
    }

    // Declared before settings and g2, so it is destroyed after them and the folder outlives both.
    qvtest::TempFolder dir;
    CSettingsXML settings;
    G2 g2;
};

TEST_F(PageGPSCfgSenTest, CatalogueRowDecidesWhatIsShownAndLocked)
{
    struct Case
    {
        const char* what;
        // Receiver port n is offered by bit 2 << n: 2 | 8 gives ports 0 and 2, and 4 gives port 1.
        // The value 1 offers none, which hides the list and its label.
        std::uint32_t receiverPorts, switchBaud;
        int fixed;
        QList<int> receiverPortData; // empty: list and label hidden
        QList<int> baudData;
        bool locked;
    };
    const QList<int> plainBauds{0, 4800, 9600, 19200, 38400, 57600, 115200};
    // A nonzero switchBaud adds an entry with data 1 right after the 0 entry, labelled with that
    // rate. A fixed row locks the connection settings but still shows the receiver port.
    const Case cases[] = {
        {"no receiver-port choice", 1, 0, 0, {}, plainBauds, false},
        {"ports 0 and 2", 2 | 8, 0, 0, {0, 2}, plainBauds, false},
        {"all four ports", 2 | 4 | 8 | 16, 0, 0, {0, 1, 2, 3}, plainBauds, false},
        {"auto-set baud", 1, 115200, 0, {}, {0, 1, 4800, 9600, 19200, 38400, 57600, 115200}, false},
        {"fixed connection", 4, 0, 1, {1}, plainBauds, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setRow(c.receiverPorts, c.switchBaud, c.fixed);
        // Takes the last offered port, so that where several are offered a page that merely
        // selected its first entry would fail.
        profile().PortID = c.receiverPortData.isEmpty() ? 0 : c.receiverPortData.last();
        Run([&](CPageGPSCfgSen& p) {
            EXPECT_EQ(Values(p.ReceiverPortList()), c.receiverPortData);
            const bool shown = !c.receiverPortData.isEmpty();
            EXPECT_EQ(Shown(p.ReceiverPortList()), shown);
            EXPECT_EQ(Shown(p.ReceiverPortLabel()), shown);
            if (shown)
                EXPECT_EQ(p.ReceiverPortList().GetSelData(), c.receiverPortData.last());
            EXPECT_EQ(Values(p.BaudList()), c.baudData);
            if (c.switchBaud)
                EXPECT_EQ(p.BaudList().GetLBText(1), QStringLiteral("Auto Set (%1)").arg(c.switchBaud));
            for (CComboEx* l : {&p.ConnectionPortList(), &p.BaudList(), &p.ParityList(), &p.DataBitsList(),
                                &p.StopBitsList()}) {
                EXPECT_EQ(bool(l->IsWindowEnabled()), !c.locked);
                EXPECT_GE(l->GetCurSel(), 0); // a locked list still shows its value
            }
            return IDCANCEL;
        });
    }
}

TEST_F(PageGPSCfgSenTest, PortChoicesAndTypedPortNumbers)
{
    // 12 lies beyond the listed ports 1 to 10, so the page opens on the custom entry with the
    // number in the edit.
    profile().Port.Port = 12;
    Run([&](CPageGPSCfgSen& p) {
        // -1 stands for Bluetooth and is stored as the port. -2 belongs to the list alone: the
        // profile gets a real port number in its place.
        EXPECT_EQ(Values(p.ConnectionPortList()), (QList<int>{-1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -2}));
        EXPECT_EQ(p.ConnectionPortList().GetLBText(11), QStringLiteral("Custom COM"));
        EXPECT_EQ(p.ConnectionPortList().GetSelData(), CPageGPSCfgSen::CustomComEntry);
        EXPECT_EQ(p.CustomComEdit().GetWindowText(), QStringLiteral("12"));

        Choose(p, p.ConnectionPortList(), CPageGPSCfgSen::IdConnectionPort, 4);
        EXPECT_EQ(profile().Port.Port, 4);
        Choose(p, p.ConnectionPortList(), CPageGPSCfgSen::IdConnectionPort, CPageGPSCfgSen::CustomComEntry);
        // Choosing the custom entry replaces the 4 with 66, the number the edit then starts from.
        EXPECT_EQ(profile().Port.Port, 66);
        EXPECT_EQ(p.CustomComEdit().GetWindowText(), QStringLiteral("66"));

        struct Typed
        {
            const char* text;
            int port;
            int listData;
        };
        // 0 and unreadable text fall back to 66, and 23.9 is cut to 23. 7 is also a listed port,
        // so the list leaves the custom entry and selects 7; the case after it therefore starts on
        // a listed port and has to bring the list back to -2.
        for (const Typed t : {Typed{"0", 66, -2}, Typed{"7", 7, 7}, Typed{"23.9", 23, -2}, Typed{"abc", 66, -2}}) {
            SCOPED_TRACE(t.text);
            p.CustomComEdit().SetWindowText(QString::fromLatin1(t.text));
            p.WindowProc(WM_COMMAND, MAKELONG(WORD(CPageGPSCfgSen::IdCustomCom), EN_KILLFOCUS), 0);
            EXPECT_EQ(profile().Port.Port, t.port);
            EXPECT_EQ(p.ConnectionPortList().GetSelData(), t.listData);
        }

        Choose(p, p.BaudList(), CPageGPSCfgSen::IdBaud, 115200);
        Choose(p, p.ParityList(), CPageGPSCfgSen::IdParity, 2);
        Choose(p, p.DataBitsList(), CPageGPSCfgSen::IdDataBits, 7);
        Choose(p, p.StopBitsList(), CPageGPSCfgSen::IdStopBits, 2);
        EXPECT_EQ(profile().Port.Baud, 115200);
        EXPECT_EQ(profile().Port.Parity, 2);
        EXPECT_EQ(profile().Port.DataBits, 7);
        EXPECT_EQ(profile().Port.StopBits, 2);
        return IDCANCEL;
    });
    // Closing saves the settings file.
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("Settings.xml"))));
}

TEST_F(PageGPSCfgSenTest, MakeChangePicksItsFirstModelAndDropsTheAntenna)
{
    structAntennaG2 antenna = profile().Antenna;
    // Gives the profile an antenna to lose: without one, the checks below could not tell a dropped
    // antenna from one that was never chosen.
    antenna.Model = 185;
    antenna.ModelOffset = 2;
    g2.GetConfig().SetWorkingAntenna(antenna);
    Run([&](CPageGPSCfgSen& p) {
        EXPECT_EQ(p.ModelList().GetSelData(), int(kTestModel));
        // The upper 16 bits of a model id are its make, which is why the loop below masks with
        // 0xFFFF0000. The starting model 0x00010001 masks to 0x00010000, a different make.
        const int tolvane = 0x00100000;
        Choose(p, p.MakeList(), CPageGPSCfgSen::IdMake, tolvane);
        EXPECT_EQ(CGPSConfig::GetMakeOfModel(profile().Model), std::uint32_t(tolvane));
        // The old antenna is gone; validation gives the new model its own first one.
        EXPECT_EQ(std::uint32_t(profile().Antenna.Model), g2.GetConfig().GetCurrentModel().AntennaIds[0]);
        EXPECT_NE(profile().Antenna.Model, 185);
        EXPECT_EQ(profile().Antenna.ModelOffset, 0);
        // Only the rover models of the make are offered, and the profile's is one of them.
        EXPECT_TRUE(Values(p.ModelList()).contains(int(profile().Model)));
        for (int id : Values(p.ModelList()))
            EXPECT_EQ(std::uint32_t(id) & 0xFFFF0000u, std::uint32_t(tolvane));
        return IDCANCEL;
    });
}

TEST_F(PageGPSCfgSenTest, BluetoothDevicesLastEqualNameWinsAndPinsStayHidden)
{
    addDevice("Rover", "001122334455", "1234");
    addDevice("Base", "001122334466", "9876");
    addDevice("Rover", "001122334477", "5555");
    profile().Port.Port = -1;
    profile().Port.SetBluetooth("Rover", "Name Rover", "001122334455", "1234", "p");
    Run([&](CPageGPSCfgSen& p) {
        for (CWnd* w : std::initializer_list<CWnd*>{&p.BaudList(), &p.ParityList(), &p.DataBitsList(),
                                                    &p.StopBitsList()})
            EXPECT_FALSE(Shown(*w));
        EXPECT_TRUE(Shown(p.BluetoothList()));
        EXPECT_TRUE(Shown(p.BluetoothLabel()));
        EXPECT_TRUE(Shown(p.SearchButton()));
        EXPECT_EQ(Texts(p.BluetoothList()), (QStringList{"Rover", "Base", "Rover"}));
        // The two Rovers share a user name but not an address. The profile holds the address of
        // the first, yet entry 2 is selected: the match goes by name and the last equal one wins.
        EXPECT_EQ(p.BluetoothList().GetSelData(), 2);
        for (const QString& t : Texts(p.BluetoothList()))
            EXPECT_FALSE(t.contains("1234") || t.contains("9876") || t.contains("5555"));

        // An entry's data is its position in the list of devices, so 1 is Base. Choosing it copies
        // the user name, address and PIN into the profile.
        Choose(p, p.BluetoothList(), CPageGPSCfgSen::IdBluetooth, 1);
        EXPECT_EQ(profile().Port.GetBluetoothUserName(), QStringLiteral("Base"));
        EXPECT_EQ(profile().Port.GetBluetoothAddress(), QStringLiteral("001122334466"));
        EXPECT_EQ(profile().Port.GetBluetoothPIN(), QStringLiteral("9876"));

        // Leaving Bluetooth swaps the two groups of controls: the serial settings return, and the
        // device list and search button go.
        Choose(p, p.ConnectionPortList(), CPageGPSCfgSen::IdConnectionPort, 2);
        EXPECT_TRUE(Shown(p.BaudList()));
        EXPECT_FALSE(Shown(p.BluetoothList()));
        EXPECT_FALSE(Shown(p.SearchButton()));
        return IDCANCEL;
    });
    // The store never holds a PIN in the clear.
    const QByteArray saved = dir.read(QStringLiteral("Settings.xml"));
    // A missing or empty file would pass the next check by itself, so some content is required
    // first.
    EXPECT_FALSE(saved.isEmpty());
    EXPECT_FALSE(saved.contains("9876"));
}

TEST_F(PageGPSCfgSenTest, Screenshot)
{
    struct Shot
    {
        // port also picks the variant: -1 shows the Bluetooth controls, 66 the typed port with the
        // serial settings.
        int w, h, port;
        const char* name;
    };
    addDevice("Rover", "001122334455", "1234");
    // Two receiver ports are offered so that the receiver port list is visible, as it is among the
    // controls checked below.
    setRow(2 | 4, 115200, 0);
    for (const Shot shot : {Shot{640, 480, 66, "receiver_640x480"}, Shot{480, 640, 66, "receiver_480x640"},
                            Shot{640, 480, -1, "receiver_bt_640x480"}, Shot{480, 640, -1, "receiver_bt_480x640"}}) {
        SCOPED_TRACE(shot.name);
        App().SetScreen(shot.w, shot.h, true);
        App().landscape = shot.w > shot.h;
        profile().Port.Port = shot.port;
        QImage img;
        Run([&](CPageGPSCfgSen& p) {
            std::vector<CWnd*> fields{&p.StatusLine(), &p.MakeList(), &p.ModelList(), &p.ReceiverPortList(),
                                      &p.ConnectionPortList()};
            // The two groups are never on screen together, so the list of controls to check
            // depends on the variant.
            if (shot.port == -1)
                fields.insert(fields.end(), {&p.BluetoothList(), &p.SearchButton()});
            else
                fields.insert(fields.end(), {&p.CustomComEdit(), &p.BaudList(), &p.StopBitsList()});
            img = pageshots::ShootAndCheck(p, shot.name, fields);
            // The typed port number stands beside its list, not on it.
            if (shot.port != -1)
                EXPECT_FALSE(p.ConnectionPortList().GetWidget()->geometry().intersects(
                    p.CustomComEdit().GetWidget()->geometry()));
            return IDCANCEL;
        });
        EXPECT_EQ(img.size(), QSize(shot.w, shot.h));
    }
}

} // namespace
