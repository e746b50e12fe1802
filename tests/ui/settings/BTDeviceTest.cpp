#include <gtest/gtest.h>
#include <tinyxml.h>

#include "support/TestSupport.h"
#include "ui/settings/BTDevice.h"
#include "tools/SecretBox.h"

namespace {

CBTDevice* device(const QString& user, const QString& address, const QString& pin = QString())
{
    auto* d = new CBTDevice;
    EXPECT_EQ(d->SetFields(user, "Name " + user, address, pin, QString()), 1);
    return d;
}

TEST(BTDevice, FieldRules)
{
    enum Field { Address, PIN, Param };
    const struct
    {
        Field field;
        QString text;
        int ok;
        int textId;
    } cases[] = {
        {Address, QString(25, 'A'), 1, 0},
        {Address, QString(26, 'A'), 0, CBTDevice::TextAddressLong},
        {Address, "", 0, CBTDevice::TextAddressEmpty},
        {Address, "00:1A", 0, CBTDevice::TextAddressCharacters},
        {Address, QString(26, '|'), 0, CBTDevice::TextAddressCharacters}, // characters are told first
        {PIN, "", 1, 0},
        {PIN, "12#4", 0, CBTDevice::TextPINCharacters},
        {PIN, "12\"4", 0, CBTDevice::TextPINCharacters},
        {PIN, QString(25, '1'), 1, 0},
        {PIN, QString(26, '1'), 0, CBTDevice::TextPINLong},
        {Param, "", 1, 0},
        {Param, QString(50, 'p'), 1, 0},
        {Param, QString(51, 'p'), 0, CBTDevice::TextParamLong},
        {Param, "a\\b", 0, CBTDevice::TextParamCharacters},
    };
    for (const auto& c : cases) {
        QString message = "untouched";
        int textId = -1;
        int ok = 0;
        switch (c.field) {
        case Address: ok = CBTDevice::ValidAddress(c.text, &message, &textId); break;
        case PIN: ok = CBTDevice::ValidPIN(c.text, &message, &textId); break;
        case Param: ok = CBTDevice::ValidParam(c.text, &message, &textId); break;
        }
        EXPECT_EQ(ok, c.ok) << c.field << " " << c.text.toStdString();
        EXPECT_EQ(textId, c.textId) << c.field << " " << c.text.toStdString();
        if (ok) {
            EXPECT_TRUE(message.isEmpty());
        }
    }
}

TEST(BTDevice, NamesMustBeGivenAndUserNamesUnique)
{
    CBTDeviceCollection list;
    ASSERT_EQ(list.Add(device("Robot", "A1")), 1);
    int textId = 0;
    EXPECT_EQ(CBTDevice::ValidName("", nullptr, nullptr, &textId), 0);
    EXPECT_EQ(textId, CBTDevice::TextNameEmpty);
    EXPECT_EQ(CBTDevice::ValidName("ROBOT", &list, nullptr, &textId), 0);
    EXPECT_EQ(textId, CBTDevice::TextNameTaken);
    EXPECT_EQ(CBTDevice::ValidName("ROBOT", nullptr, nullptr, &textId), 1);
    EXPECT_EQ(CBTDevice::ValidName("Rover", &list, nullptr, &textId), 1);
}

TEST(BTDevice, SetFieldsTakesTheNameForAMissingUserNameAndChangesNothingOnFailure)
{
    CBTDevice d;
    ASSERT_EQ(d.SetFields("", "TS-RX", "001A", "1234", "p"), 1);
    EXPECT_EQ(d.GetUserName(), "TS-RX");
    EXPECT_EQ(d.GetPIN(), "1234");

    int textId = 0;
    EXPECT_EQ(d.SetFields("Other", "TS-RX", "001A", "12#4", "", nullptr, &textId), 0);
    EXPECT_EQ(textId, CBTDevice::TextPINCharacters);
    EXPECT_EQ(d.GetUserName(), "TS-RX");
    EXPECT_EQ(d.GetPIN(), "1234");
    EXPECT_EQ(d.SetFields("", "", "001A", "", ""), 0);
    EXPECT_EQ(d.GetName(), "TS-RX");
}

TEST(BTDeviceCollection, AddRemoveAndIndexes)
{
    CBTDeviceCollection list;
    auto* bad = new CBTDevice; // empty fields
    EXPECT_EQ(list.Add(bad), 0);
    delete bad; // still the caller's
    ASSERT_EQ(list.Add(device("A", "1")), 1);
    ASSERT_EQ(list.Add(device("B", "2")), 1);
    ASSERT_EQ(list.Add(device("C", "3")), 1);
    EXPECT_EQ(list.GetAt(list.GetCount()), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.RemoveAt(3), 0);
    EXPECT_EQ(list.RemoveAt(1), 1);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetAt(1)->GetUserName(), "C");
}

TEST(BTDeviceCollection, FindPrefersBothMatchesThenTheLastAddressMatch)
{
    CBTDeviceCollection list;
    list.Add(device("First", "AA11"));
    list.Add(device("Second", "aa11"));
    list.Add(device("Third", "BB22"));
    const struct
    {
        const char* address;
        const char* user;
        const char* found;
    } cases[] = {
        {"AA11", "first", "First"}, {"AA11", "Second", "Second"}, {"AA11", "nobody", "Second"},
        {"bb22", "THIRD", "Third"}, {"CC33", "First", nullptr},
    };
    for (const auto& c : cases) {
        CBTDevice* d = list.Find(c.address, c.user);
        if (!c.found)
            EXPECT_EQ(d, nullptr) << c.address;
        else
            EXPECT_EQ(d ? d->GetUserName() : QString(), c.found) << c.address << " " << c.user;
    }
}

TEST(BTDeviceCollection, SectionRoundTripSealsThePIN)
{
    CBTDeviceCollection list;
    list.Add(device("Robot", "001A7DDA7113", "8642"));
    list.Add(device("Rover", "0007804B2CA1"));
    TiXmlElement root("KSettings");
    ASSERT_EQ(list.WriteXml(&root), 1);
    TiXmlPrinter printer;
    root.Accept(&printer);
    const std::string text = printer.CStr();
    EXPECT_EQ(text.find("8642"), std::string::npos) << text;
    EXPECT_NE(text.find("<PIN>enc1:"), std::string::npos) << text;

    CBTDeviceCollection back;
    ASSERT_EQ(back.ReadXml(root.FirstChildElement("BTDevices"), 2.2), 1);
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.GetAt(0)->GetPIN(), "8642");
    EXPECT_EQ(back.GetAt(1)->GetPIN(), "");
    EXPECT_EQ(back.GetAt(1)->GetAddress(), "0007804B2CA1");
}

TEST(BTDeviceCollection, ReadingDropsInvalidDevicesAndTakesOlderPlainPINs)
{
    TiXmlDocument doc;
    doc.Parse("<BTDevices>"
              "<BTDevice><UserName></UserName><Name>TS-RX</Name><Address>001A</Address><PIN>1234</PIN><Param/></BTDevice>"
              "<BTDevice><UserName>Long</UserName><Name>N</Name><Address>AAAAAAAAAAAAAAAAAAAAAAAAAA</Address></BTDevice>"
              "<BTDevice><UserName>NoAddress</UserName><Name>N</Name></BTDevice>"
              "<BTDevice><UserName>Last</UserName><Name>N</Name><Address>BB</Address><Extra>kept?</Extra></BTDevice>"
              "</BTDevices>");
    CBTDeviceCollection list;
    list.Add(device("Old", "99"));
    ASSERT_EQ(list.ReadXml(doc.RootElement(), 2.2), 1);
    ASSERT_EQ(list.GetCount(), 2); // the old device went, the two invalid ones too
    EXPECT_EQ(list.GetAt(0)->GetUserName(), "TS-RX");
    EXPECT_EQ(list.GetAt(0)->GetPIN(), "1234");
    EXPECT_EQ(list.GetAt(1)->GetUserName(), "Last");
}

TEST(BTDeviceCollection, EmptyListWritesNoSection)
{
    CBTDeviceCollection list;
    TiXmlElement root("KSettings");
    EXPECT_EQ(list.WriteXml(&root), 0);
    EXPECT_EQ(root.FirstChild(), nullptr);
}

TEST(BTDeviceCollection, APINSealedUnderAnotherKeyReadsAsEmpty)
{
    qvtest::TempFolder otherKey;
    CSecretBox::SetKeyFolder(otherKey.path());
    CBTDeviceCollection list;
    list.Add(device("Robot", "001A", "8642"));
    TiXmlElement root("KSettings");
    list.WriteXml(&root);
    CSecretBox::SetKeyFolder(QString()); // back to this installation's key
    EXPECT_NE(CSecretBox::KeyFolder(), otherKey.path());

    CBTDeviceCollection back;
    back.ReadXml(root.FirstChildElement("BTDevices"), 2.2);
    ASSERT_EQ(back.GetCount(), 1); // the device stays; the user enters the PIN again
    EXPECT_EQ(back.GetAt(0)->GetPIN(), "");
}

} // namespace
