#include <gtest/gtest.h>

#include <tinyxml.h>

#include "gnss/port/COMSetting.h"
#include "support/TestSupport.h"

class COMSettingTest : public ::testing::Test
{
protected:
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
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_TRUE(COMSetting::UnprotectSecret(tampered).isEmpty());
}
