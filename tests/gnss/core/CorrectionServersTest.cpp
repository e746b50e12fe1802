// The stored correction servers and their section of Settings.xml.

#include <gtest/gtest.h>

#include <QFile>
#include <tinyxml.h>

#include "gnss/core/G2CorrectionServers.h"
#include "support/TestSupport.h"
#include "tools/SecretBox.h"
#include "ui/settings/SettingsTestSupport.h"

namespace {

// Fills the login, station and import fields whatever the type is, so that a round trip shows
// which of them are dropped for a given type.
G2CorrectionServer server(int type, const char* description, const char* address, int port)
{
    G2CorrectionServer s;
    s.Type = type;
    s.Description = QString::fromUtf8(description);
    s.Address = QString::fromLatin1(address);
    s.Port = port;
    s.Username = QStringLiteral("surveyor");
    // Contains characters that XML must escape, so the password also tests that text survives the
    // file unchanged.
    s.Password = QStringLiteral("p&ss<word>\"1");
    s.GGA = 1;
    s.UserID = QStringLiteral("U-17");
    s.StationID = QStringLiteral("ST-3");
    s.ImportedText = QStringLiteral("old");
    s.ImportedValue = 5;
    return s;
}

} // namespace

TEST(CorrectionServers, CountsAndPositionsByType)
{
    G2CorrectionServerList list;
    const int types[] = {1, 3, 1, 0, 2, 1};
    for (int t : types) {
        const G2CorrectionServer s = server(t, "x", "h", t);
        list.AddCopy(&s);
    }
    EXPECT_EQ(list.GetCount(0), 6); // every entry, type 0 included
    EXPECT_EQ(list.GetCount(1), 3);
    EXPECT_EQ(list.GetCount(2), 1);
    EXPECT_EQ(list.GetCount(4), 0);
    // GetAt takes the position among the entries of a type, and type 0 counts them all. In 1, 3,
    // 1, 0, 2, 1 the third entry of type 1 is the sixth overall, so position 2 of type 1 is the
    // same object as position 5 of type 0.
    EXPECT_EQ(list.GetAt(2, 1), list.GetAt(5, 0));
    EXPECT_EQ(list.GetAt(0, 3)->Type, 3);
    // A position outside the range, on either side, gives null.
    EXPECT_EQ(list.GetAt(3, 1), nullptr);
    EXPECT_EQ(list.GetAt(-1, 0), nullptr);
    const G2CorrectionServer original = server(2, "copy", "caster.example", 2101);
    // AddCopy returns the list's own object, equal to the argument but at another address, so the
    // caller's entry may be a local.
    G2CorrectionServer* copy = list.AddCopy(&original);
    EXPECT_EQ(*copy, original); // all eleven fields
    EXPECT_NE(copy, &original);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(0), 0);
}

TEST(CorrectionServers, SettingsFileRoundTripWithEveryTypeAndNoClearPassword)
{
    qvtest::TempFolder folder;
    const QString path = folder.file("Settings.xml");
    G2CorrectionServerList servers;
    const G2CorrectionServer entries[] = {
        server(0, "Plain", "10.0.0.1", 5000),
        server(1, "Caster Zürich", "caster.example", 2101),
        server(2, "Network", "net.example", 65535),
        server(3, "Station feed", "feed.example", 0),
        server(7, "Unknown kind", "other.example", 80),
    };
    for (const auto& e : entries)
        servers.AddCopy(&e);
    {
        // This store ends with the block, so the second one has to take its data from the file.
        CSettingsXML store;
        ASSERT_EQ(store.RegisterSection(G2CorrectionServerList::SectionName, &servers), 1);
        ASSERT_EQ(store.SaveToFile(path), 1);
    }
    const QByteArray bytes = qvtest::ReadAll(path);
    // The search uses the escaped forms, because a clear password would stand in the XML as
    // "p&amp;ss&lt;word".
    EXPECT_FALSE(bytes.contains("p&amp;ss")) << "password in the clear";
    EXPECT_FALSE(bytes.contains("ss&lt;word")) << "password in the clear";
    // The entries are numbered from 00, so five servers end with Server04.
    EXPECT_TRUE(bytes.contains("<Server04>"));
    EXPECT_FALSE(bytes.contains("<Server05>"));
    bool available = false;
    const QString complaint = settingstest::xmllintComplaint(path, &available);
    if (available)
        EXPECT_TRUE(complaint.isEmpty()) << complaint.toStdString();

    G2CorrectionServerList back;
    back.AddCopy(&entries[0]); // reading replaces what was there
    CSettingsXML store;
    ASSERT_EQ(store.RegisterSection(G2CorrectionServerList::SectionName, &back), 1);
    store.Load(path);
    ASSERT_EQ(back.GetCount(0), 5);
    for (int i = 0; i < 5; ++i) {
        const G2CorrectionServer& in = entries[i];
        const G2CorrectionServer& out = *back.GetAt(i, 0);
        // Which fields survive depends on the type: the login and GGA for types 1 and 2, the user
        // and station identifiers for type 3. Types 0 and 7 keep neither group, but their type,
        // description, address and port are still stored.
        const bool login = in.Type == 1 || in.Type == 2;
        EXPECT_EQ(out.Type, in.Type) << i;
        EXPECT_EQ(out.Description, in.Description) << i;
        EXPECT_EQ(out.Address, in.Address) << i;
        EXPECT_EQ(out.Port, in.Port) << i;
        EXPECT_EQ(out.Username, login ? in.Username : QString()) << i;
        EXPECT_EQ(out.Password, login ? in.Password : QString()) << i;
        EXPECT_EQ(out.GGA, login ? 1 : 0) << i;
        EXPECT_EQ(out.UserID, in.Type == 3 ? in.UserID : QString()) << i;
        EXPECT_EQ(out.StationID, in.Type == 3 ? in.StationID : QString()) << i;
        EXPECT_TRUE(out.ImportedText.isEmpty()) << i; // never stored
        EXPECT_EQ(out.ImportedValue, 0) << i;
    }
}

TEST(CorrectionServers, DamagedOrOlderSectionsReadWhatTheyCan)
{
    qvtest::TempFolder folder;
    const QString path = folder.file("Settings.xml");
    // Server02 is missing on purpose. Reading counts upwards and stops at the first gap, so the
    // list ends after Server01. The first two entries carry a port above 65535, a negative port
    // and a type that is not a number.
    folder.write("Settings.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KSettings Version=\"2.0\">\n"
                 "<BTDevices/>\n<Unknown><Kept>yes</Kept></Unknown>\n"
                 "<GNSS_Correction_Servers>\n"
                 " <Server00><Type>1</Type><Address>a.example</Address><Port>70000</Port>"
                 "<Username>u</Username><Password>clear-old</Password><GGA>TRUE</GGA></Server00>\n"
                 " <Server01><Type>x</Type><Port>-3</Port><Description>no numbers</Description></Server01>\n"
                 " <Server03><Type>2</Type><Address>never.example</Address></Server03>\n"
                 "</GNSS_Correction_Servers>\n</KSettings>\n");
    G2CorrectionServerList servers;
    CSettingsXML store;
    ASSERT_EQ(store.RegisterSection(G2CorrectionServerList::SectionName, &servers), 1);
    store.Load(path);
    ASSERT_EQ(servers.GetCount(0), 2); // Server03 is never looked at
    const G2CorrectionServer& first = *servers.GetAt(0, 0);
    EXPECT_EQ(first.Port, 0);                 // refused, not 70000 modulo 65536
    EXPECT_EQ(first.Password, "clear-old");   // an older file's clear value still reads
    EXPECT_EQ(first.GGA, 1);
    EXPECT_EQ(first.Description, QString());  // missing: the default
    const G2CorrectionServer& second = *servers.GetAt(1, 0);
    // Text that is not a number and a negative port both read as 0, and the entry is kept with the
    // fields that are usable.
    EXPECT_EQ(second.Type, 0);
    EXPECT_EQ(second.Port, 0);
    EXPECT_EQ(second.Description, "no numbers");

    // Reading again does not double the list.
    store.Load(path);
    EXPECT_EQ(servers.GetCount(0), 2);

    // Saving keeps the rest of the file and seals the old clear password.
    ASSERT_EQ(store.SaveToFile(path), 1);
    const QByteArray bytes = qvtest::ReadAll(path);
    // No section is registered for this element, so it has to be carried over from the loaded
    // file.
    EXPECT_TRUE(bytes.contains("<Kept>yes</Kept>"));
    EXPECT_FALSE(bytes.contains("clear-old"));
    // The password was read as clear text; the prefix shows that it is written back in sealed
    // form.
    EXPECT_TRUE(bytes.contains("<Password>enc1:"));
}

// Write answers 1 when it added a section and 0 when there was nothing to write or no parent
// element. With an empty list the parent stays without children.
TEST(CorrectionServers, AnEmptyListWritesNoSection)
{
    G2CorrectionServerList servers;
    TiXmlElement root("Settings");
    EXPECT_EQ(servers.Write(&root), 0);
    EXPECT_EQ(root.FirstChildElement(), nullptr);
    EXPECT_EQ(servers.Write(nullptr), 0);
    servers.Read(nullptr); // nothing happens
    G2CorrectionServer s = server(1, "d", "h", 1);
    servers.AddCopy(&s);
    EXPECT_EQ(servers.Write(&root), 1);
    G2CorrectionServerList other;
    // Read takes the same parent element that Write was given, not the section itself.
    other.Read(&root);
    EXPECT_EQ(other.GetCount(0), 1);
}
