// The make, model and port page: port entries by controller, serial
// parameters, typed ports, Bluetooth devices, the models offered and the
// connect to a scripted instrument.
#include "PagesTestSupport.h"

#include <QRegularExpression>

#include "support/FakeInstrument.h"
#include "totalstation/T2ProgramServices.h"
#include "totalstation/config/T2CfgMakeDlg.h"
#include "ui/bluetooth/BTDeviceListDlg.h"
#include "ui/dialogs/BottomButton.h"

using namespace pagestest;

namespace {

using Page = CT2CfgMakeDlg;

const auto Values = ComboData;

QList<int> SerialEntries()
{
    QList<int> out;
    for (int n = 1; n <= 10; ++n)
        out << n;
    return out;
}

class MakePageTest : public PagesTest
{
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        ASSERT_EQ(t2.SelectModel(0x10008, 1), 1);
        port().Port = 1;
        port().Baud = 4800;
    }
    COMSetting& port(int n = 0) { return *t2.GetTsProfile()->GetPort(n); }
    int RunPage(std::function<int(Page&)> act) { return Run<Page>(std::move(act), nullptr); }
    qvtest::TempFolder dir;
};

} // namespace

TEST_F(MakePageTest, ControllerAndPortCodeGiveTheEntriesTheSerialStateAndTheRadioKind)
{
    struct Case
    {
        const char* what;
        int controller;
        bool program, expansion;
        int radioCode;  // the "Radio" entry's code; Page::NoRadioEntry: no entry
        int chosen;     // the entry then chosen
        bool serial;    // serial parameters shown after the choice
        int baud;       // the baud then stored
        int kind;       // the radio connection kind then set
    };
    const int none = Page::NoRadioEntry;
    const Case cases[] = {
        {"a PC: serial port", 0, false, false, none, 3, true, 4800, 1},
        {"a PC: Bluetooth", 0, false, false, none, -1, false, 4800, 1},
        {"expansion radio: port 0", 0, false, true, 0, 0, false, 4800, 9},
        {"model 5: radio shares port 2", 5, false, false, 2, 2, false, 4800, 1},
        {"model 6: radio on port 3", 6, false, false, 3, 3, false, 9600, 6},
        {"model 7: radio on port 3", 7, false, false, 3, 3, false, 9600, 6},
        {"model 7: port 2 is serial", 7, false, false, 3, 2, true, 4800, 1},
        {"model 8 with its radio program", 8, true, false, 2, 2, false, 9600, 6},
        {"model 8 without it: port 2 is serial", 8, false, false, none, 2, true, 4800, 1},
        {"model 9: fast radio", 9, false, false, 2, 2, false, 115200, 4},
        {"model 23: its own radio code", 23, false, false, -3, -3, false, 4800, 10},
    };
    const QString program = dir.file("radio.exe");
    dir.write("radio.exe", "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        controller = c.controller;
        T2Hardware::RadioUtility[1] = c.program ? program : dir.file("missing.exe");
        ExpansionRadio(c.expansion);
        port().Port = 1;
        port().Baud = 4800;
        t2.GetRadioSettings()->SetConnection(0);
        RunPage([&](Page& p) {
            QList<int> expected{-1};
            if (c.radioCode != none)
                expected << c.radioCode;
            expected << SerialEntries() << -2;
            EXPECT_EQ(Values(p.PortList()), expected);
            if (c.radioCode != none) {
                EXPECT_EQ(p.PortList().GetLBText(1), QStringLiteral("Radio"));
            }
            EXPECT_EQ(p.PortList().GetLBText(expected.indexOf(4)), QStringLiteral("COM4"));
            EXPECT_TRUE(Shown(p.BaudList()));
            ChooseInList(p, p.PortList(), Page::IdPort, c.chosen);
            EXPECT_EQ(port().Port, c.chosen);
            // A serial number equal to the radio's code selects the radio entry.
            EXPECT_EQ(p.PortList().GetCurSel(), expected.indexOf(c.chosen));
            for (CWnd* w : std::initializer_list<CWnd*>{&p.BaudList(), &p.ParityList(), &p.DataBitsList(),
                                                        &p.StopBitsList(), &p.Label(Page::IdBaudLabel)})
                EXPECT_EQ(Shown(*w), c.serial);
            EXPECT_EQ(port().Baud, c.baud);
            EXPECT_EQ(t2.GetRadioSettings()->GetStoredConnection(), c.kind);
            EXPECT_EQ(Shown(p.BluetoothList(0)), c.chosen == -1);
            EXPECT_EQ(Shown(p.BluetoothSearch(0)), c.chosen == -1);
            return IDCANCEL;
        });
    }
}

TEST_F(MakePageTest, SerialParametersGoIntoTheProfile)
{
    RunPage([&](Page& p) {
        EXPECT_EQ(Values(p.BaudList()), (QList<int>{1200, 2400, 4800, 9600, 19200, 38400, 115200}));
        EXPECT_EQ(p.BaudList().GetSelData(), 4800);
        ChooseInList(p, p.BaudList(), Page::IdBaud, 115200);
        ChooseInList(p, p.ParityList(), Page::IdParity, 2);
        ChooseInList(p, p.DataBitsList(), Page::IdDataBits, 7);
        ChooseInList(p, p.StopBitsList(), Page::IdStopBits, 2);
        EXPECT_EQ(port().Baud, 115200);
        EXPECT_EQ(port().Parity, 2);
        EXPECT_EQ(port().DataBits, 7);
        EXPECT_EQ(port().StopBits, 2);
        EXPECT_EQ(p.BaudList().GetSelData(), 115200);
        return IDCANCEL;
    });
    // A baud the list lacks selects nothing rather than another rate.
    port().Baud = 57600;
    RunPage([&](Page& p) {
        EXPECT_EQ(p.BaudList().GetCurSel(), -1);
        return IDCANCEL;
    });
}

TEST_F(MakePageTest, TypedPortsAreWholeNumbersFromOneTo99)
{
    struct Case
    {
        const char* text;
        int port;     // stored afterwards
        bool refused; // with the message
        int entry;    // the list's entry then
    };
    const Case cases[] = {
        {"5", 5, false, 5},   {"57", 57, false, -2}, {"123", 33, true, -2}, {"1a", 33, true, -2},
        {"", 33, true, -2},   {"0", 33, true, -2},   {" 7 ", 7, false, 7},  {"-4", 33, true, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        port().Port = 33;
        messages.clear();
        RunPage([&](Page& p) {
            EXPECT_EQ(p.PortList().GetSelData(), Page::PortTyped);
            EXPECT_TRUE(Shown(p.TypedPort()));
            EXPECT_EQ(p.TypedPort().GetWindowText(), QStringLiteral("33"));
            if (c.refused)
                Answer(0);
            LoseFocus(p, p.TypedPort(), QString::fromLatin1(c.text));
            EXPECT_EQ(port().Port, c.port);
            EXPECT_EQ(p.GetLink(0).Port, c.port);
            EXPECT_EQ(p.PortList().GetSelData(), c.entry);
            EXPECT_EQ(Shown(p.TypedPort()), c.entry == -2);
            return IDCANCEL;
        });
        EXPECT_EQ(messages, c.refused ? QStringList{CLoadStr(Page::TextBadPort)} : QStringList());
    }
    // Choosing the typed entry asks for the number and changes nothing yet.
    port().Port = 4;
    RunPage([&](Page& p) {
        EXPECT_FALSE(Shown(p.TypedPort()));
        ChooseInList(p, p.PortList(), Page::IdPort, Page::PortTyped);
        EXPECT_TRUE(Shown(p.TypedPort()));
        EXPECT_EQ(p.TypedPort().GetWindowText(), QStringLiteral("4"));
        EXPECT_EQ(port().Port, 4);
        LoseFocus(p, p.TypedPort(), QStringLiteral("12"));
        EXPECT_EQ(port().Port, 12);
        return IDCANCEL;
    });
}

TEST_F(MakePageTest, ModelsByTypeAndTheLaserMeterLeavesItsDeviceModels)
{
    // Every model of the make, in ascending order, none of another make.
    RunPage([&](Page& p) {
        EXPECT_EQ(Values(p.MakeList()).size(), 16);
        EXPECT_EQ(p.MakeList().GetSelData(), 0x10000);
        const QList<int> models = Values(p.ModelList());
        EXPECT_TRUE(models.contains(0x10008));
        for (int i = 0; i < models.size(); ++i) {
            EXPECT_EQ(std::uint32_t(models[i]) & 0xFFFF0000u, 0x10000u);
            if (i > 0) {
                EXPECT_LT(models[i - 1], models[i]);
            }
        }
        EXPECT_EQ(p.ModelList().GetSelData(), 0x10008);
        return IDCANCEL;
    });
    EXPECT_EQ(t2.GetModelCode(), 0x10008u);

    App().instrumentType = 256;
    ASSERT_EQ(t2.SelectModel(0x20000004, 0), 1);
    ASSERT_EQ(t2.GetModelCode(), 0x20000004u);
    std::uint32_t first = 0;
    RunPage([&](Page& p) {
        EXPECT_EQ(Values(p.MakeList()), QList<int>{0x20000000});
        const QList<int> models = Values(p.ModelList());
        EXPECT_FALSE(models.contains(0x20000004));
        EXPECT_FALSE(models.contains(0x20000008));
        EXPECT_FALSE(models.isEmpty());
        first = std::uint32_t(models.value(0));
        EXPECT_EQ(p.GetPageModel(), first);
        EXPECT_EQ(p.GetMiddleButton(), nullptr); // the laser meter has no radio page
        // Not the driver's until the page closes.
        EXPECT_EQ(t2.GetModelCode(), 0x20000004u);
        return IDCANCEL;
    });
    EXPECT_EQ(t2.GetModelCode(), first);

    App().instrumentType = 3;
    RunPage([&](Page& p) {
        EXPECT_EQ(Values(p.MakeList()), QList<int>{0});
        return IDCANCEL;
    });
}

// The make list reads as makers, not as numbers: the instrument maker's own
// instruments (the Tolvane targets and help pages) and the Pellago ones
// under those names, every entry named once and none the start of another,
// since the page finds a model's make by the start of its entry.
TEST_F(MakePageTest, TheMakeListNamesEveryMakeOnce)
{
    RunPage([&](Page& p) {
        const QStringList names = Texts(p.MakeList());
        const QList<int> makes = Values(p.MakeList());
        EXPECT_EQ(names.size(), makes.size());
        EXPECT_EQ(names.value(int(makes.indexOf(0x10000))), QStringLiteral("Tolvane"));
        EXPECT_EQ(names.value(int(makes.indexOf(0x10000000))), QStringLiteral("Pellago"));
        static const QRegularExpression number(QStringLiteral("\\d{1,5}$"));
        for (int i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(QString::number(makes[i], 16).toStdString());
            EXPECT_FALSE(names[i].trimmed().isEmpty());
            EXPECT_FALSE(names[i].contains(number)) << names[i].toStdString();
            for (int j = 0; j < names.size(); ++j) {
                if (j != i) {
                    EXPECT_FALSE(names[j].startsWith(names[i])) << names[j].toStdString() << " / " << names[i].toStdString();
                }
            }
        }
        return IDCANCEL;
    });
}

TEST_F(MakePageTest, SecondLinkAndRadioButtonFollowThePageModel)
{
    ASSERT_EQ(t2.SelectModel(0x20001, 0), 1);
    port(1).Port = -1;
    AddDevice("Remote", "001122334455");
    port(1).SetBluetooth("Remote", "Name Remote", "001122334455", "1234", "p");
    RunPage([&](Page& p) {
        EXPECT_TRUE(Shown(p.SecondPortList()));
        EXPECT_EQ(Values(p.SecondPortList()), QList<int>({0, -1}) + SerialEntries());
        EXPECT_EQ(p.SecondPortList().GetSelData(), -1);
        EXPECT_TRUE(Shown(p.BluetoothList(1)));
        EXPECT_EQ(p.BluetoothList(1).GetSelData(), 0);
        EXPECT_TRUE(p.GetMiddleButton()->IsWindowEnabled());
        ChooseInList(p, p.SecondPortList(), Page::IdSecondPort, 4);
        EXPECT_EQ(port(1).Port, 4);
        EXPECT_FALSE(Shown(p.BluetoothList(1)));
        // Another model: no second link and no radio page.
        int other = 0;
        for (int m : Values(p.ModelList()))
            if (!Page::IsRadioModel(std::uint32_t(m)) && other == 0)
                other = m;
        EXPECT_NE(other, 0);
        ChooseInList(p, p.ModelList(), Page::IdModel, other);
        EXPECT_FALSE(Shown(p.SecondPortList()));
        EXPECT_FALSE(p.GetMiddleButton()->IsWindowEnabled());
        // The driver keeps its model while the page is open.
        EXPECT_EQ(t2.GetModelCode(), 0x20001u);
        return IDCANCEL;
    });
    EXPECT_NE(t2.GetModelCode(), 0x20001u);
}

TEST_F(MakePageTest, BluetoothDevicesAndAUserNameNoDeviceHas)
{
    AddDevice("Robot", "001122334455");
    AddDevice("Base", "001122334466");
    AddDevice("robot", "001122334477");
    port().Port = -1;
    port().SetBluetooth("ROBOT", "Name Robot", "001122334455", "1234", "p");
    RunPage([&](Page& p) {
        EXPECT_FALSE(Shown(p.BaudList()));
        EXPECT_EQ(Texts(p.BluetoothList(0)), (QStringList{"Robot", "Base", "robot"}));
        EXPECT_EQ(p.BluetoothList(0).GetSelData(), 2); // the last of that name, in any case
        ChooseInList(p, p.BluetoothList(0), Page::IdBluetooth, 1);
        EXPECT_EQ(port().GetBluetoothUserName(), QStringLiteral("Base"));
        EXPECT_EQ(port().GetBluetoothAddress(), QStringLiteral("001122334466"));
        return IDCANCEL;
    });

    // A name no stored device has chooses none, and nothing is written over it.
    port().SetBluetooth("Ghost", "Name Ghost", "00AA00AA00AA", "4321", "q");
    RunPage([&](Page& p) {
        EXPECT_EQ(p.BluetoothList(0).GetCurSel(), -1);
        return IDCANCEL;
    });
    EXPECT_EQ(port().GetBluetoothUserName(), QStringLiteral("Ghost"));
    EXPECT_EQ(port().GetBluetoothAddress(), QStringLiteral("00AA00AA00AA"));
}

// The search button runs the chooser on the stored devices from the list's
// device (the first when none is chosen) and puts the one chosen over the
// link.
TEST_F(MakePageTest, TheBluetoothSearchPutsTheChosenDeviceOverTheLink)
{
    qputenv("QV_PROGRAM_FOLDER", dir.path().toLocal8Bit()); // the chooser writes Settings.xml on closing
    AddDevice("Robot", "001122334455");
    AddDevice("Base", "001122334466");
    port().Port = -1;
    port().SetBluetooth("Ghost", "Name Ghost", "00AA00AA00AA", "4321", "q");
    int shownRows = -1;
    RunPage([&](Page& p) {
        EXPECT_EQ(p.BluetoothList(0).GetCurSel(), -1);
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            shownRows = static_cast<CBTDeviceListDlg*>(d)->Grid().GetRowCount();
            return IDCANCEL;
        });
        Click(p, Page::IdBluetoothSearch);
        EXPECT_EQ(p.BluetoothList(0).GetCurSel(), 0);
        return IDCANCEL;
    });
    qunsetenv("QV_PROGRAM_FOLDER");
    EXPECT_GE(shownRows, 2);
    EXPECT_EQ(port().GetBluetoothUserName(), QStringLiteral("Robot"));
    EXPECT_EQ(port().GetBluetoothAddress(), QStringLiteral("001122334455"));
}

// ---- connect --------------------------------------------------------------

namespace {

constexpr int kTypedCom = 57;

class MakePageConnectTest : public MakePageTest
{
protected:
    void SetUp() override
    {
        MakePageTest::SetUp();
        CGPSSerial::SetSettleMilliseconds(0);
        port(1).Port = 0;
    }
    void TearDown() override
    {
        qunsetenv("QV_COM57");
        MakePageTest::TearDown();
    }
    // The typed port reaches the instrument only through the port layer's
    // own mapping of its number.
    void MapTypedPort(const FakeInstrument& inst)
    {
        ASSERT_FALSE(inst.Path().isEmpty());
        qputenv("QV_COM57", inst.Path().toLocal8Bit());
    }
};

} // namespace

TEST_F(MakePageConnectTest, AConnectClosesThePageAndAFailedOneStaysRed)
{
    FakeInstrument inst("\n");
    inst.SetScript(ralvexScript());
    inst.Start();
    MapTypedPort(inst);
    const int result = RunPage([&](Page& p) {
        EXPECT_EQ(p.GetLeftButton()->GetWindowText(), CLoadStr(Page::TextConnect));
        ChooseInList(p, p.PortList(), Page::IdPort, Page::PortTyped);
        LoseFocus(p, p.TypedPort(), QString::number(kTypedCom));
        EXPECT_EQ(port().Port, kTypedCom);
        p.OnOK();
        EXPECT_EQ(t2.IsConnected(), 1);
        return IDCANCEL; // the page closed itself already
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(t2.IsConnected(), 1);
    EXPECT_FALSE(inst.Log().isEmpty());
    t2.Disconnect();

    // The instrument gone: the page stays open and red, the profile keeps its port.
    inst.Unplug();
    RunPage([&](Page& p) {
        Answer(0); // the driver's own message
        p.OnOK();
        EXPECT_EQ(messages.size(), 1);
        EXPECT_EQ(t2.IsConnected(), 0);
        EXPECT_EQ(p.Status().GetWindowText(), CLoadStr(Page::TextOffline));
        EXPECT_EQ(p.GetLeftButton()->GetWindowText(), CLoadStr(Page::TextConnect));
        EXPECT_EQ(port().Port, kTypedCom);
        return IDCANCEL;
    });
}

TEST_F(MakePageConnectTest, TheConfigurationMenuEndsAfterTheConnect)
{
    FakeInstrument inst("\n");
    inst.SetScript(ralvexScript());
    inst.Start();
    MapTypedPort(inst);
    port().Port = kTypedCom;
    int pages = 0;
    t2Services().runConfigurationPage = [&](int item, CWnd* parent) {
        ++pages;
        EXPECT_EQ(item, T2::ConfigMakePort);
        return CT2CfgMakeDlg(t2, parent).DoModal();
    };
    menutest::QueueChooseId(T2::ConfigMakePort);
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        static_cast<Page*>(d)->OnOK();
        return IDCANCEL;
    });
    // No further menu run is answered: the menu must not ask again.
    t2.RunConfigurationMenu(nullptr);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(t2.IsConnected(), 1);
    t2Services() = T2ProgramServices();
}
