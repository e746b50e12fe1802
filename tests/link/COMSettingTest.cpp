/*
 * Exercises the COMSetting record: its default values, its round trip through XML, the protected
 * form of its PIN, and the choice of Bluetooth texts from a device list. Each fixture test first
 * points QV_SECRET_FOLDER at its own temporary folder, then protects, writes or reads through the
 * record. The last test needs no fixture and checks that the record and CSecretBox can open each
 * other's protected text.
 */
#include <gtest/gtest.h>

#include <tinyxml.h>

#include "link/COMSetting.h"
#include "tools/SecretBox.h"
#include "ui/settings/BTDevice.h"
#include "support/TestSupport.h"

class COMSettingTest : public ::testing::Test
{
protected:
    // Must run before a test body protects its first PIN; gtest builds a new fixture, and so a new
    // folder, for each test.
    void SetUp() override { qputenv("QV_SECRET_FOLDER", folder.path().toLocal8Bit()); }
    qvtest::TempFolder folder;
};

TEST_F(COMSettingTest, DefaultsOfTheRecord)
{
    const COMSetting s;
    EXPECT_EQ(s.Port, 1);
    EXPECT_EQ(s.Baud, 9600);
    EXPECT_EQ(s.DataBits, 8);
    EXPECT_EQ(s.StopBits, 1);
    EXPECT_EQ(s.Parity, 0);
    EXPECT_EQ(s.Flow, 0);
    EXPECT_TRUE(s.GetBluetoothPIN().isEmpty());
}

TEST_F(COMSettingTest, WritesAndReadsBackWithoutThePinInTheClear)
{
    COMSetting s;
    // Port, baud and parity all differ from the defaults (1, 9600, 0), so a Read that changed
    // nothing would fail the checks below.
    s.Port = -1;
    s.Baud = 115200;
    s.Parity = 2;
    s.SetBluetooth(QStringLiteral("Rover"), QStringLiteral("TS-16"), QStringLiteral("0x0012A4B6C8DE"),
                   QStringLiteral("4711"), QStringLiteral("1"));
    TiXmlElement profile("Profile");
    s.Write(&profile, 1);
    TiXmlPrinter printer;
    profile.Accept(&printer);
    const QByteArray xml(printer.CStr());
    EXPECT_TRUE(xml.contains("COMSetting=\"1\""));
    EXPECT_TRUE(xml.contains("<BluetoothAddress>0x0012A4B6C8DE</BluetoothAddress>"));
    EXPECT_FALSE(xml.contains("4711")) << xml.constData();

    const TiXmlElement* port = profile.FirstChildElement("Port");
    ASSERT_NE(port, nullptr);
    // QueryIntAttribute leaves its target alone when the attribute is missing, so a lost index
    // would show as -1 instead of 1.
    int index = -1;
    port->QueryIntAttribute("COMSetting", &index);
    EXPECT_EQ(index, 1);
    COMSetting back;
    back.Read(port);
    EXPECT_EQ(back.Port, -1);
    EXPECT_EQ(back.Baud, 115200);
    EXPECT_EQ(back.Parity, 2);
    EXPECT_EQ(back.GetBluetoothName(), QStringLiteral("TS-16"));
    EXPECT_EQ(back.GetBluetoothPIN(), QStringLiteral("4711"));
}

TEST_F(COMSettingTest, OlderFilesWithAClearPinStillLoadAndMissingChildrenKeepValues)
{
    TiXmlDocument doc;
    doc.Parse("<Port COMSetting=\"0\"><Baud>4800</Baud><BluetoothPIN>1234</BluetoothPIN></Port>");
    COMSetting s;
    // 3 is not the default port, which tells a kept value from one reset to 1 when the Port child
    // is missing.
    s.Port = 3;
    s.Read(doc.RootElement());
    EXPECT_EQ(s.Port, 3);
    EXPECT_EQ(s.Baud, 4800);
    EXPECT_EQ(s.GetBluetoothPIN(), QStringLiteral("1234"));
}

TEST_F(COMSettingTest, AProtectedPinFromAnotherKeyIsNotGuessed)
{
    const QString stored = COMSetting::ProtectSecret(QStringLiteral("9999"));
    ASSERT_TRUE(stored.startsWith(QLatin1String("enc1:")));
    EXPECT_EQ(COMSetting::UnprotectSecret(stored), QStringLiteral("9999"));
    QString tampered = stored;
    // Swaps the third character from the end for one that surely differs: A becomes B, anything
    // else becomes A. The altered text must give an empty result, not a wrong PIN.
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_TRUE(COMSetting::UnprotectSecret(tampered).isEmpty());
}

TEST_F(COMSettingTest, AKnownDeviceGivesItsStoredTexts)
{
    CBTDeviceCollection devices;
    // Order matters: Pole and Base share an address, and Base, added later, is the one expected
    // when only the address matches.
    const char* stored[][5] = {
        {"Pole", "TS-16", "0012A4B6C8DE", "1111", "ch1"},
        {"Base", "TS-16", "0012A4B6C8DE", "2222", "ch2"},
        {"Radio", "RM-4", "00AABBCCDDEE", "3333", ""},
    };
    for (const auto& d : stored) {
        auto* dev = new CBTDevice;
        ASSERT_EQ(dev->SetFields(d[0], d[1], d[2], d[3], d[4]), 1);
        ASSERT_EQ(devices.Add(dev), 1);
    }
    const struct
    {
        const char* user;
        const char* address;
        bool withList;
        const char* expected[5];
    } rows[] = {
        // Address and user name both match (case ignored).
        {"pole", "0012a4b6c8de", true, {"Pole", "TS-16", "0012A4B6C8DE", "1111", "ch1"}},
        // Only the address matches: the last device of that address.
        {"Other", "0012A4B6C8DE", true, {"Base", "TS-16", "0012A4B6C8DE", "2222", "ch2"}},
        // Unknown address, no address, or no list: the given texts stand.
        {"Pole", "001122334455", true, {"Pole", "given", "001122334455", "9999", "p"}},
        {"Pole", "", true, {"Pole", "given", "", "9999", "p"}},
        {"Pole", "0012A4B6C8DE", false, {"Pole", "given", "0012A4B6C8DE", "9999", "p"}},
    };
    for (const auto& row : rows) {
        COMSetting s;
        // The result is 1 whether or not a device was found, so only the texts show which case
        // applied. For "pole", the stored "1111" and "ch1" replace the given "9999" and "p".
        EXPECT_EQ(s.SetBluetooth(row.user, "given", row.address, "9999", "p", row.withList ? &devices : nullptr), 1);
        const QStringList got{s.GetBluetoothUserName(), s.GetBluetoothName(), s.GetBluetoothAddress(),
                              s.GetBluetoothPIN(), s.GetBluetoothParameter()};
        const QStringList want{row.expected[0], row.expected[1], row.expected[2], row.expected[3], row.expected[4]};
        EXPECT_EQ(got, want) << row.user << " " << row.address;
    }
}

TEST(SecretBox, PortRecordsAndTheStoreShareTheSealedForm)
{
    // Both use the run's default key folder (set for the whole test run).
    const QString byStore = CSecretBox::Protect("2468");
    // Sealing with one class and opening with the other, in both directions, fails if either
    // changes its format or key alone.
    EXPECT_EQ(COMSetting::UnprotectSecret(byStore), "2468");
    const QString byPort = COMSetting::ProtectSecret("1357");
    EXPECT_EQ(CSecretBox::Unprotect(byPort), "1357");
}
