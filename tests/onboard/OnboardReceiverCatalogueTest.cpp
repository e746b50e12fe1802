// The onboard builds' receivers: the model lists of the receiver page, what
// a profile of a model these builds leave out connects as, and the Porvik
// driver without the receiver SDK.

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>

#include "BaseSlotTable.h"
#include "GnssConfigTestSupport.h"
#include "ManagerSupport.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/G2ReceiverModel.h"
#include "gnss/core/G2Texts.h"
#include "onboard/gnss/G2Porvik.h"
#include "onboard/gnss/OnboardReceivers.h"
#include "tools/base/QVBaseApp.h"

namespace {

// The catalogue new configuration stores take, for a test's length. A base
// of the fixtures, so that it is set before their stores are made.
class CatalogueOfBuild
{
public:
    // The earlier setting is read in the initializer list, before the body overwrites it, so the
    // destructor puts back what was there even when the test ends on a failed assertion.
    explicit CatalogueOfBuild(bool onboard) : m_saved(G2IsOnboardCatalogue()) { G2SetOnboardCatalogue(onboard); }
    ~CatalogueOfBuild() { G2SetOnboardCatalogue(m_saved); }
    CatalogueOfBuild(const CatalogueOfBuild&) = delete;
    CatalogueOfBuild& operator=(const CatalogueOfBuild&) = delete;

private:
    bool m_saved;
};

bool isAbsent(std::uint32_t id)
{
    const auto& absent = G2OnboardAbsentModels();
    return std::find(absent.begin(), absent.end(), id) != absent.end();
}

TEST(OnboardReceiverPage, ModelListsOfEveryMakeHoldTheCataloguesRowsInOrder)
{
    for (const bool onboard : {true, false}) {
        SCOPED_TRACE(onboard ? "onboard" : "hand-held");
        // Set before the store below is made, since a store takes its catalogue when it is
        // constructed.
        const CatalogueOfBuild build(onboard);
        CGPSConfig config;
        gnsscfg::Combo makes;
        config.FillMakeCombo(&makes.combo);
        ASSERT_FALSE(makes.Data().isEmpty());
        QList<std::uint32_t> listed;
        for (const int make : makes.Data()) {
            // A fresh combo for each make, so that Data() holds the rows of that make alone and
            // listed grows make by make.
            gnsscfg::Combo models;
            config.FillModelCombo(&models.combo, 0, std::uint32_t(make));
            for (const int id : models.Data())
                listed << std::uint32_t(id);
        }
        // The hand-held table less the absent rows, in the table's order
        // within each make.
        QList<std::uint32_t> expected;
        // Built with the same nesting as listed, makes outside and table rows inside, so comparing
        // the two lists checks the order as well as the content.
        for (const int make : makes.Data())
            for (const G2ReceiverModel& row : G2ReceiverModelTable())
                if (row.Make() == std::uint32_t(make) && !(onboard && isAbsent(row.ModelId)))
                    expected << row.ModelId;
        EXPECT_EQ(listed, expected);
        // Expected is drawn from the filled make combo, so a make missing there would drop out of
        // both lists unseen. The fixed counts catch that: 142 rows, less the three absent ones,
        // leave 139.
        EXPECT_EQ(listed.size(), onboard ? 139 : 142);
        for (const std::uint32_t id : G2OnboardAbsentModels())
            EXPECT_EQ(listed.contains(id), !onboard) << std::hex << id;
    }
}

// ------------------------------------------------------------------- factory

struct AbsentCase
{
    std::uint32_t stored;
    // The id that the driver and the configuration's current model both report once connected,
    // while the profile keeps the stored one.
    std::uint32_t connectsAs;
    const char* cls;
};

// The manager on a receiver played on a pseudo-terminal, with the chosen
// catalogue; every driver class the factory may pick is the test driver,
// and the pick is kept by class name.
class OnboardConnect : private CatalogueOfBuild, public g2test::ManagerTest
{
protected:
    // The catalogue is the first base, so it is set before ManagerTest is constructed and put back
    // after it is destroyed. Swapping the bases would make the manager's stores under the previous
    // catalogue.
    explicit OnboardConnect(bool onboard) : CatalogueOfBuild(onboard) {}
    void SetUp() override
    {
        g2test::ManagerTest::SetUp();
        for (const char* cls : {"G2Tolvane2", "G2CHC", "G2Porvik", "G2TBD900", "G2Novatel6"}) {
            const QString name = QString::fromLatin1(cls);
            registered << name;
            // The name is captured by copy because the loop variable ends with each pass. The
            // fixture is captured by pointer, so this entry must not be called once the fixture is
            // gone.
            G2RegisterDriverClass(name, [this, name] {
                chosen << name;
                return new g2test::PublishingDriver(++made, 1, &log);
            });
        }
    }
    // Class names in the order the factory made their drivers; connectEach empties it before each
    // case.
    QStringList chosen;
};

// TEST_F needs a fixture that is constructed without arguments, so each catalogue gets a class
// that fixes the flag.
class OnboardBuildConnect : public OnboardConnect
{
protected:
    OnboardBuildConnect() : OnboardConnect(true) {}
};

class HandHeldBuildConnect : public OnboardConnect
{
protected:
    HandHeldBuildConnect() : OnboardConnect(false) {}
};

// Runs the cases one after another on the same manager, disconnecting after each so that the next
// starts unconnected. A failed ASSERT leaves this helper at once and skips the remaining cases.
void connectEach(G2& g2, QStringList& chosen, const std::vector<AbsentCase>& cases)
{
    for (const AbsentCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.stored);
        chosen.clear();
        structProfileG2& p = g2.GetConfig().WorkingProfile;
        p.Model = c.stored;
        ASSERT_EQ(g2.Connect(nullptr), 1);
        // Comparing whole lists also proves that one driver was made, not a first choice followed
        // by a second.
        EXPECT_EQ(chosen, QStringList{QString::fromLatin1(c.cls)});
        ASSERT_NE(g2.GetDriver(), nullptr);
        EXPECT_EQ(g2.GetDriver()->m_ModelId, c.connectsAs);
        EXPECT_EQ(g2.GetConfig().GetCurrentModel().ModelId, c.connectsAs);
        // Connecting never rewrites what the profile names.
        EXPECT_EQ(g2.GetConfig().WorkingProfile.Model, c.stored);
        EXPECT_EQ(g2.Disconnect(1, 0), 1);
    }
}

// Two stored ids of one make, 0x80080008 and 0x80080010, both end at 0x80080001: the replacement
// depends on the make, not on the model that was stored.
TEST_F(OnboardBuildConnect, AProfileOfAnAbsentModelConnectsAsItsMakesFirstModel)
{
    connectEach(g2, chosen,
                {
                    {0x00100200, 0x00101000, "G2Tolvane2"},
                    {0x80080008, 0x80080001, "G2CHC"},
                    {0x80080010, 0x80080001, "G2CHC"},
                    // Models the catalogue keeps connect as themselves.
                    {0x00101000, 0x00101000, "G2Tolvane2"},
                    {0x80080001, 0x80080001, "G2CHC"},
                });
}

TEST_F(OnboardBuildConnect, AProfileOfNoMakeFailsAtOnceAndSaysWhy)
{
    QStringList shown;
    // Queued before Connect, because the message appears while Connect is running. It records the
    // text and answers 0.
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        shown << text;
        return 0;
    });
    g2.GetConfig().WorkingProfile.Model = 0x12340001;
    EXPECT_EQ(g2.Connect(nullptr), 0);
    // The id appears in hexadecimal without a prefix, and the one-element list means the message
    // is shown once.
    EXPECT_EQ(shown, QStringList{G2Text(91420).arg("12340001")});
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(g2.GetDriver(), nullptr);
    EXPECT_EQ(g2.GetConfig().WorkingProfile.Model, 0x12340001u);
}

// The same three ids that the onboard build replaces, here kept unchanged and each given a
// different class.
TEST_F(HandHeldBuildConnect, EachOfThoseModelsConnectsThroughItsOwnDriver)
{
    connectEach(g2, chosen,
                {
                    {0x00100200, 0x00100200, "G2Porvik"},
                    {0x80080008, 0x80080008, "G2TBD900"},
                    {0x80080010, 0x80080010, "G2Novatel6"},
                });
}

// ------------------------------------------------------ the SDK-less Porvik

class OnboardPorvik : public ::testing::Test
{
protected:
    // Undoes both effects of InstallOnboardReceivers that the last test checks, the registered
    // class and the onboard links flag. Both outlive a test and would otherwise reach the ones
    // that follow.
    void TearDown() override
    {
        G2UnregisterDriverClass(onboard::PorvikClassName());
        CGPSSerial::SetOnboardLinks(false);
    }
};

TEST_F(OnboardPorvik, EveryOperationGivesTheBaseAnswer)
{
    onboard::InstallOnboardReceivers();
    std::unique_ptr<G2Base> made(G2MakeDriver(QStringLiteral("G2Porvik")));
    ASSERT_NE(dynamic_cast<onboard::G2Porvik*>(made.get()), nullptr);
    CGPSConfig config;
    made->SetConfig(&config);
    made->m_Constellations = 12;
    BaseSlotTable table(*made);
    // Pins the size of the table, so that an operation dropped from it fails here instead of
    // merely shortening the loop.
    ASSERT_EQ(table.operations.size(), 86u);
    for (const BaseSlot& sl : table.operations)
        EXPECT_EQ(sl.call(), sl.expected) << "slot " << sl.slot;
    EXPECT_EQ(table.systems, 12);
}

TEST_F(OnboardPorvik, AConnectionFailsAtTheSessionWithItsText)
{
    onboard::InstallOnboardReceivers();
    ScriptedReceiver rx;
    ASSERT_FALSE(rx.deviceName().isEmpty());
    rx.start();
    // Points the port number at the pseudo-terminal before the driver opens it; the empty path
    // further down removes the mapping.
    IoSerialPort::SetDevicePath(g2test::kPort, QString::fromLocal8Bit(rx.deviceName()));
    CGPSSerial::SetSettleMilliseconds(0);
    // The whole set of services is copied because the handler below refers to the local errors
    // list; it must be put back before that list goes out of scope.
    const G2DriverServices saved = driverServices();
    QStringList errors;
    driverServices().setWaitError = [&errors](const QString& e) { errors << e; };
    {
        CGPSConfig config;
        config.WorkingProfile.Mode = 4;
        config.WorkingProfile.Model = 0x00100200;
        config.WorkingProfile.Port.Port = g2test::kPort;
        config.WorkingProfile.Port.Baud = 9600;
        std::unique_ptr<G2Base> d(G2MakeDriver(QStringLiteral("G2Porvik")));
        ASSERT_NE(d, nullptr);
        d->SetConfig(&config);
        EXPECT_EQ(d->StartConnectThread(1, QString()), 0);
    }
    driverServices() = saved;
    IoSerialPort::SetDevicePath(g2test::kPort, QString());
    // Uses the loaded text 35503 if there is one and the literal otherwise, so the test does not
    // depend on the string table being present.
    const QString expected = CLoadStr(35503).isEmpty() ? QStringLiteral("The receiver does not answer.") : CLoadStr(35503);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.front(), expected) << errors.join(u'|').toStdString();
    // Nothing but the receiver's own bytes: the driver sends no request.
    EXPECT_TRUE(rx.received().isEmpty());
}

TEST_F(OnboardPorvik, RegisteredOnlyByTheOnboardInstallation)
{
    // The registry is shared by the whole process, so the class is removed first to make the null
    // result independent of earlier tests.
    G2UnregisterDriverClass(onboard::PorvikClassName());
    EXPECT_EQ(G2MakeDriver(QStringLiteral("G2Porvik")), nullptr);
    EXPECT_FALSE(CGPSSerial::OnboardLinks());
    onboard::InstallOnboardReceivers();
    std::unique_ptr<G2Base> d(G2MakeDriver(QStringLiteral("G2Porvik")));
    EXPECT_NE(dynamic_cast<onboard::G2Porvik*>(d.get()), nullptr);
    EXPECT_TRUE(CGPSSerial::OnboardLinks());
}

} // namespace
