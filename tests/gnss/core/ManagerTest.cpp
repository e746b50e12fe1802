// The GNSS manager: the driver factory's model table, connecting and
// disconnecting a receiver on a pseudo-terminal, the offers at connect, the
// tool bar's texts and the GPS time of dates.

#include "ManagerSupport.h"

#include "messages/RegisteredMessages.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Texts.h"
#include "platform/io/Bluetooth.h"
#include "ui/dialogs/Prompt.h"

using namespace g2test;

// ------------------------------------------------------------------- factory

TEST(DriverFactory, EveryListedModelGetsItsClass)
{
    // By class, so that a row moved to the wrong class shows.
    const struct { const char* cls; std::vector<std::uint32_t> ids; } classes[] = {
        {"G2Pirella2", {0x00010004, 0x80200001}},
        {"G2Pirella", {0x40000001, 0x40000002, 0x40000004, 0x40000010, 0x40000020, 0x80410001}},
        {"G2Novatel5", {0x00020001, 0x00030010}},
        {"G2Novatel3", {0x00800002, 0x01000008}},
        {"G2Novatel6", {0x80080010}},
        {"G2TBD900", {0x00020002, 0x00030001, 0x00030002, 0x00030020, 0x00030040, 0x00030400, 0x10000001, 0x80030001,
                      0x80030004, 0x80040001, 0x80080008, 0x80100001, 0x80110001, 0x80110002, 0x80220002, 0x80240004,
                      0x80280002, 0x80400010, 0x80800001}},
        {"G2Nethra", {0x00030004, 0x00030008, 0x00030080, 0x00030100, 0x00030200, 0x00030800, 0x00031000, 0x80030002,
                      0x80030008, 0x80030010, 0x80030020, 0x80030040, 0x80030080, 0x80040002, 0x80040004, 0x80040008,
                      0x80040010, 0x80100002, 0x80100004, 0x80240001, 0x80240002, 0x80240008, 0x80240010, 0x80280001}},
        {"G2QARN", {0x00020004, 0x10000004, 0x40000008, 0x40000040, 0x40000080, 0x40000100, 0x80410002}},
        {"G2Pellago", {0x02000001, 0x02000002, 0x80010001, 0x80020001, 0x80110004, 0x80420001}},
        {"G2Pellago2", {0x00020008, 0x00040002, 0x02000004, 0x02000008, 0x02000010, 0x02000020, 0x02000040, 0x40000200,
                        0x80010004, 0x80010010, 0x80010020, 0x80110008, 0x80400020, 0x80420002}},
        {"G2Hemisphere", {0x00040001}},
        {"G2Hemisphere2", {0x00040004, 0x00040008, 0x80080020, 0x80220001, 0x80400001, 0x80400002, 0x80400008, 0x80400040}},
        {"G2Tolvane", {0x00100001, 0x00100002, 0x00100004, 0x00100008, 0x00100010, 0x00100020}},
        {"G2Tolvane2", {0x00100040, 0x00100080, 0x00100100, 0x00100800, 0x00101000, 0x80010002, 0x80010008}},
        {"G2Porvik", {0x00100200}},
        {"G2NMEA", {0x00100400, 0x00200002, 0x80000002, 0x80000004, 0x80400004, 0x80820001}},
        {"G2Thales", {0x00200001, 0x80210001}},
        {"G2Marvane", {0x01000001, 0x01000020}},
        {"G2Zorvent", {0x10000002, 0x10000010, 0x80000001, 0x80000008, 0x80000010, 0x80000020, 0x80480001, 0x80480004,
                       0x80840001}},
        {"G2CHCSDK", {0x10000020, 0x80080004, 0x80100008, 0x80440001, 0x80440004, 0x80810001}},
        {"G2CHC", {0x80080001, 0x80080002, 0x80440002}},
        {"G2Pyrlo", {0x20000001, 0x20000002}},
        {"G2ComNav", {0x80120001, 0x80140001}},
        {"G2ublox", {0x80480002}},
    };
    // Counted by hand rather than taken from the table, so that a row dropped or added by accident
    // changes the total checked at the end.
    int rows = 0;
    for (const auto& c : classes)
        for (std::uint32_t id : c.ids) {
            const G2DriverChoice choice = G2ChooseDriverClass(id);
            // The id is streamed in hex on failure because one pass covers 139 ids, and the class
            // name alone would not tell which row broke.
            EXPECT_EQ(choice.className, QString::fromLatin1(c.cls)) << std::hex << id;
            // The option depends on the id, not on the class: 0x00200002 gets 1, while the other
            // five G2NMEA rows in the table get 0.
            EXPECT_EQ(choice.portOpenOption, id == 0x00200002 ? 1 : 0) << std::hex << id;
            ++rows;
        }
    EXPECT_EQ(rows, 139);
}

// The upper 16 bits of an id are the make. A listed row wins over the make's catch-all: 0x80200001
// is listed and gives G2Pirella2, while 0x80200002 is not and falls to G2Pirella. In the same way
// 0x00800002 is G2Novatel3 but 0x00800001 is G2Novatel5. A make that has listed rows only, such as
// 0x0002, yields an empty class name for the rest of its ids.
TEST(DriverFactory, EveryOtherRowsTakeTheUnlistedIdsOfTheirMakeOnly)
{
    const struct { std::uint32_t id; const char* cls; } cases[] = {
        {0x00010001, "G2Pirella"},  {0x00010000, "G2Pirella"},  {0x80200002, "G2Pirella"},
        {0x00080000, "G2Javad"},    {0x00083000, "G2Javad"},    {0x00400001, "G2NMEA"},
        {0x0040FFFF, "G2NMEA"},     {0x00800001, "G2Novatel5"}, {0x01000002, "G2Novatel5"},
        {0x04000010, "G2Marvane"},  {0x80180005, "G2KQGEO"},
        // Makes without such a row take only their listed ids.
        {0x00020010, ""},           {0x00030000, ""},           {0x80080040, ""},
        {0x00200004, ""},           {0x12340001, ""},           {0x00000000, ""},
    };
    for (const auto& c : cases) {
        const G2DriverChoice choice = G2ChooseDriverClass(c.id);
        EXPECT_EQ(choice.className, QString::fromLatin1(c.cls)) << std::hex << c.id;
        EXPECT_EQ(choice.portOpenOption, 0) << std::hex << c.id;
    }
}

// ------------------------------------------------------- connect, disconnect

TEST_F(ManagerTest, DisconnectPowersOffOnlyAReceiverThatIsOnline)
{
    // The rows share one fixture, so the numbers run on. "#2" is the second driver made, and the
    // receiver has seen OFF twice by the end of the second row, though log is cleared each round.
    // The silent receiver comes last because hanging up ends the line for this test. The pairs a,
    // b show that Disconnect hands its arguments on to PowerOff unchanged.
    const struct { const char* name; bool online; int a, b; QStringList powerOffs; int offsReceived; } cases[] = {
        {"online", true, 1, 0, {"PowerOff(1,0) #1"}, 1},
        {"online, terminal entry", true, 0, 0, {"PowerOff(0,0) #2"}, 2},
        {"silent receiver", false, 1, 0, {}, 0},
    };
    for (const auto& c : cases) {
        log.clear();
        ASSERT_EQ(g2.Connect(nullptr), 1) << c.name;
        EXPECT_EQ(g2.IsConnected(), 1) << c.name;
        ASSERT_NE(g2.GetDriver(), nullptr) << c.name;
        EXPECT_EQ(g2.GetDriver()->m_ModelId, 0x00400001u) << c.name;
        EXPECT_GE(moves.load(), 1) << c.name; // the tool bar hears of the new connection
        // The hang-up is noticed on another thread. Without the wait, Disconnect could still find
        // the receiver online and power it off, and the row would fail by chance.
        if (!c.online) {
            rx.hangUp();
            ASSERT_TRUE(waitFor([&] { return g2.IsReceiverOnline() == 0; })) << c.name;
        }
        // Both flags are raised by hand so that the zeros checked after Disconnect prove that it
        // clears them.
        g2.m_Measuring = 1;
        g2.m_ContinuousRecording = 1;
        const int movesBefore = moves.load();
        EXPECT_EQ(g2.Disconnect(c.a, c.b), 1) << c.name;
        EXPECT_EQ(QStringList(log.begin(), log.end()), c.powerOffs) << c.name;
        EXPECT_EQ(g2.GetDriver(), nullptr) << c.name;
        EXPECT_EQ(g2.IsConnected(), 0) << c.name;
        EXPECT_EQ(g2.m_Measuring.load(), 0) << c.name;
        EXPECT_EQ(g2.m_ContinuousRecording.load(), 0) << c.name;
        // At least the disconnect's own post: the reader thread may still post
        // for a late reply or the hang-up while the driver winds down.
        EXPECT_GE(moves.load(), movesBefore + 1) << c.name;
        // OFF travels through the pseudo-terminal and is counted on the receiver's side, so it may
        // arrive after Disconnect has returned. The count is cumulative, hence the expected 1 and
        // then 2.
        if (c.online)
            EXPECT_TRUE(waitFor([&] { return rx.timesReceived("OFF") == c.offsReceived; })) << c.name;
    }
    // offers is not cleared between the rounds, so this shows that the observation bar was hidden
    // at least once, not once per round.
    EXPECT_TRUE(offers.contains("observation bar 0"));
}

// Connect on a running connection acts as a disconnect: it powers the receiver off with (1,0),
// drops the driver and returns 0. Callers that want a new connection must call it again, as the
// end of this test does.
TEST_F(ManagerTest, ASecondConnectClosesTheRunningDriverInOrderAndFails)
{
    // The instrument bar's flag worker starts for each connection made.
    int workers = 0;
    managerServices().startInstrumentFlagWorker = [&] { ++workers; };
    ASSERT_EQ(g2.Connect(nullptr), 1);
    EXPECT_EQ(workers, 1);
    EXPECT_EQ(g2.Connect(nullptr), 0);
    EXPECT_EQ(workers, 1);
    EXPECT_EQ(QStringList(log.begin(), log.end()), QStringList{"PowerOff(1,0) #1"});
    // The log entry is there as soon as PowerOff has run, but the bytes reach the receiver later,
    // so only this check has to wait.
    EXPECT_TRUE(waitFor([&] { return rx.timesReceived("OFF") == 1; }));
    EXPECT_EQ(g2.GetDriver(), nullptr);
    EXPECT_EQ(g2.IsConnected(), 0);
    EXPECT_EQ(made, 1); // no second driver was made
    // Idle again: the next connect succeeds.
    EXPECT_EQ(g2.Connect(nullptr), 1);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(g2.IsConnected(), 1);
    EXPECT_EQ(workers, 2);
    // The callback holds a reference to the local workers, which is gone by the time TearDown
    // runs, so it is removed while the counter still exists.
    managerServices().startInstrumentFlagWorker = nullptr;
}

// The two halves differ in what the conversion service finds. With no Mapping folder it reports
// once and Connect carries on with 1. With a folder and a dictionary but no usable system in the
// job it also reports once, yet Connect returns 0 before the factory is called.
TEST_F(ManagerTest, ConnectGoesOnWithoutDictionariesButNotWithAnUnusableJobSystem)
{
    // No Mapping/ folder: the service says so and the receiver connects.
    EXPECT_EQ(g2.Connect(nullptr), 1);
    EXPECT_EQ(conversionMessages.size(), 1);
    // Needed before the second half: a Connect on a live connection would return 0 for that reason
    // alone and prove nothing about the job's system.
    g2.Disconnect(1, 0);

    // Dictionaries, but the job names no system: no driver is made.
    ASSERT_TRUE(QDir().mkpath(CGPSPosition::MappingFolder()));
    CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
    conversionMessages.clear();
    EXPECT_EQ(g2.Connect(nullptr), 0);
    EXPECT_EQ(conversionMessages.size(), 1);
    // Still the driver of the first half; a 2 here would mean that the driver is created before
    // the coordinate system is checked.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(g2.GetDriver(), nullptr);
    // The folder lives on disk and outlasts the test, so it is taken away again. The checks above
    // are EXPECTs, so this line is reached even when one of them fails.
    QDir(CGPSPosition::MappingFolder()).removeRecursively();
}

// Failures are reported in two ways. Errors found while choosing the driver (no class for the id,
// or a class nobody registered) come up as a modal message. A receiver that does not answer is
// reported through endWait, without a box. Each row fills in one of the two and expects the other
// to stay empty.
TEST_F(ManagerTest, ConnectsThatFailLeaveNoDriverAndSayWhy)
{
    useClass(QStringLiteral("G2Zorvent"), 0); // its session never opens
    struct Case { const char* name; std::uint32_t model; QString message; QString waitError; };
    // SetUp registers G2NMEA and the line above adds G2Zorvent. So 0x00100001 finds its class name
    // G2Tolvane in the table but no factory for it, whereas 0x80000001 gets as far as a G2Zorvent
    // driver whose OpenSession returns 0.
    const Case cases[] = {
        {"make without an every-other row", 0x00020010, G2Text(91420).arg("00020010"), {}},
        {"unknown make", 0x12340001, G2Text(91420).arg("12340001"), {}},
        {"class not in this program", 0x00100001, G2Text(91421).arg("G2Tolvane"), {}},
        {"receiver does not answer", 0x80000001, {}, "The receiver does not answer."},
    };
    for (const Case& c : cases) {
        waitErrors.clear();
        QStringList shown;
        // An answer is queued only where a box is expected, since TearDown fails the test if one
        // is left over.
        if (!c.message.isEmpty())
            ModalScript::QueueAnswer([&](CDialog*, const QString& text) { shown << text; return 0; });
        g2.GetConfig().WorkingProfile.Model = c.model;
        EXPECT_EQ(g2.Connect(nullptr), 0) << c.name;
        EXPECT_EQ(g2.GetDriver(), nullptr) << c.name;
        EXPECT_EQ(g2.IsConnected(), 0) << c.name;
        EXPECT_EQ(shown, c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.name;
        EXPECT_EQ(waitErrors, c.waitError.isEmpty() ? QStringList() : QStringList{c.waitError}) << c.name;
    }
    EXPECT_EQ(moves.load(), 0); // the tool bar hears of connections only
    EXPECT_TRUE(log.empty()); // a driver that never connected is not powered off
}

// Port -1 selects Bluetooth. The three connects go through the stages in turn: no device found, a
// device found and stored in the profile, and an address already known. All three return 0, so the
// stages are told apart by the number of searches, the saves and the profile's contents.
TEST_F(ManagerTest, BluetoothSearchOnlyWithoutAnAddress)
{
    structProfileG2& p = g2.GetConfig().WorkingProfile;
    p.Port.Port = -1;
    int searches = 0;
    bool deviceFound = false;
    managerServices().findBluetoothDevice = [&](int seconds, CWnd*, QString found[5]) {
        ++searches;
        EXPECT_EQ(seconds, 5);
        if (deviceFound) {
            // The order of the slots matters: the profile takes its name from slot 1 and its
            // address from slot 2, as the checks after the second connect show.
            const QString texts[5] = {"Rover", "GNSS-1234", "00:11:22:33:44:55", "1234", ""};
            for (int i = 0; i < 5; ++i)
                found[i] = texts[i];
        }
        return deviceFound;
    };

    // Not found: no driver, the profile as it was, nothing saved.
    EXPECT_EQ(g2.Connect(nullptr), 0);
    EXPECT_EQ(searches, 1);
    EXPECT_TRUE(p.Port.GetBluetoothAddress().isEmpty());
    EXPECT_EQ(saves.load(), 0);
    EXPECT_EQ(g2.GetDriver(), nullptr);

    // Found: the profile takes the device and is saved; the link itself then
    // fails here, as there is no such device.
    deviceFound = true;
    EXPECT_EQ(g2.Connect(nullptr), 0);
    EXPECT_EQ(searches, 2);
    // The device stays in the profile although the link failed, so the next connect needs no new
    // search.
    EXPECT_EQ(p.Port.GetBluetoothAddress(), "00:11:22:33:44:55");
    EXPECT_EQ(p.Port.GetBluetoothName(), "GNSS-1234");
    EXPECT_GE(saves.load(), 1);

    // Known address: straight to the connection thread.
    waitErrors.clear();
    // The search count stays at 2 and one wait error arrives: with an address in the profile,
    // Connect goes on to open the link, and the failure is reported from there.
    EXPECT_EQ(g2.Connect(nullptr), 0);
    EXPECT_EQ(searches, 2);
    EXPECT_EQ(waitErrors.size(), 1);
    EXPECT_EQ(g2.GetDriver(), nullptr);
}

TEST_F(ManagerTest, BluetoothWithoutAdapterOrSearchFailsWithItsText)
{
    // The skip leaves the function before an answer is queued; queued earlier, it would stay
    // pending and make TearDown report an error.
    if (IoHasBluetoothAdapter())
        GTEST_SKIP() << "this machine has a Bluetooth adapter";
    g2.GetConfig().WorkingProfile.Port.Port = -1;
    QString shown;
    // SetUp leaves findBluetoothDevice unset, so there is no search to fall back on and Connect
    // has to explain itself with a message.
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) { shown = text; return 0; });
    EXPECT_EQ(g2.Connect(nullptr), 0);
    EXPECT_EQ(shown, G2Text(91423));
    EXPECT_EQ(g2.GetDriver(), nullptr);
}

TEST_F(ManagerTest, TheThreeOffersFollowProfileModelAndAnswers)
{
    // The two classes serve 0x80080001 and 0x80080004. The row with 0x00400001 runs on the G2NMEA
    // driver that SetUp has registered.
    useClass(QStringLiteral("G2CHC"));
    useClass(QStringLiteral("G2CHCSDK"));
    struct Case
    {
        const char* name;
        std::uint32_t model;
        int mode;
        int promptRaw;
        int answerRaw; // -1: no question expected
        int refTicked; // -1: no reminder expected
        QStringList offers;
        int showRefAfter;
    };
    // Mode 4 leads to the correction link offer on the models that support it, and mode 16 to the
    // reference reminder instead. The raw logging question needs both m_PromptRawLogging and a
    // suitable model: 0x00400001 is not asked even with the prompt on. Declining the question
    // drops the logging dialog but not the link offer that follows.
    const Case cases[] = {
        {"raw logging declined", 0x80080001, 4, 1, 0, -1, {"correction link"}, 1},
        {"raw logging accepted", 0x80080001, 4, 1, 1, -1, {"raw logging", "correction link"}, 1},
        {"SDK family's own dialog", 0x80080004, 4, 1, 1, -1, {"raw logging CHC", "correction link"}, 1},
        {"not asked", 0x80080001, 4, 0, -1, -1, {"correction link"}, 1},
        {"model without logging or link editing", 0x00400001, 4, 1, -1, -1, {}, 1},
        {"reference reminder kept", 0x80080001, 16, 0, -1, 0, {}, 1},
        {"reference reminder ticked off", 0x80080001, 16, 0, -1, 1, {}, 0},
    };
    for (const Case& c : cases) {
        structProfileG2& p = g2.GetConfig().WorkingProfile;
        p.Model = c.model;
        p.Mode = c.mode;
        g2.m_PromptRawLogging = c.promptRaw;
        g2.m_ShowRefSetup = 1;
        QStringList asked;
        // Answers must be queued before Connect, which runs the dialogs before it returns. The
        // case is captured by value and the list by reference, as the list is read after Connect.
        if (c.answerRaw >= 0)
            ModalScript::QueueAnswer([&asked, c](CDialog*, const QString& text) {
                asked << text;
                return c.answerRaw;
            });
        if (c.refTicked >= 0)
            ModalScript::QueueAnswer([&asked, c](CDialog* d, const QString& text) {
                asked << text;
                auto* prompt = static_cast<CPrompt*>(d);
                // The box opens ticked, and a tick means the reminder is not shown again:
                // refTicked 1 leaves m_ShowRefSetup at 0, refTicked 0 keeps it at 1. Dialog value
                // and control are both set below so that they agree.
                EXPECT_EQ(prompt->CheckBox().GetCheck(), 1);
                prompt->SetCheck(c.refTicked);
                prompt->CheckBox().SetCheck(c.refTicked);
                return 0;
            });
        // The Disconnect of the previous round has added "observation bar 0", which would
        // otherwise turn up in this round's list.
        offers.clear();
        ASSERT_EQ(g2.Connect(nullptr), 1) << c.name;
        QStringList expectedAsked;
        if (c.answerRaw >= 0)
            expectedAsked << G2Text(15141);
        if (c.refTicked >= 0)
            expectedAsked << G2Text(26419);
        EXPECT_EQ(asked, expectedAsked) << c.name;
        EXPECT_EQ(offers, c.offers) << c.name;
        EXPECT_EQ(g2.m_ShowRefSetup, c.showRefAfter) << c.name;
        EXPECT_EQ(ModalScript::PendingAnswers(), 0) << c.name;
        g2.Disconnect(1, 0);
    }
}

// With a fixed solution already present, m_SkipModemSetting decides. At 1 the link is left alone:
// no offer, and the driver's m_AlertFlag is set. At 0 the usual correction link offer comes and
// the flag stays 0.
TEST_F(ManagerTest, AReceiverWithAnRtkSolutionAtConnectKeepsItsLink)
{
    // The receiver reports RTK fixed while the session opens.
    struct FixedDriver : PublishingDriver {
        using PublishingDriver::PublishingDriver;
        int OpenSession() override
        {
            // Publishing before OpenSession returns makes the solution known by the time Connect
            // gets to its offers. Sent later, as a position line, it could arrive too late to
            // count.
            m_Working.m_Position.m_SolutionType = G2SolRtkFixed;
            PublishPosition(1, 0);
            return 1;
        }
    };
    // useClass can only make a PublishingDriver, so the class is registered directly and has to be
    // noted here for TearDown to unregister it.
    registered << "G2CHC";
    G2RegisterDriverClass("G2CHC", [this] { return new FixedDriver(++made, 1, &log); });
    g2.GetConfig().WorkingProfile.Model = 0x80080001;
    const struct { int skip; int alert; QStringList offers; } cases[] = {
        {1, 1, {}},
        {0, 0, {"correction link"}},
    };
    for (const auto& c : cases) {
        g2.m_SkipModemSetting = c.skip;
        offers.clear();
        ASSERT_EQ(g2.Connect(nullptr), 1);
        EXPECT_EQ(g2.GetDriver()->m_AlertFlag.load(), c.alert) << c.skip;
        EXPECT_EQ(offers, c.offers) << c.skip;
        g2.Disconnect(1, 0);
    }
}

// ---------------------------------------------------------------------- texts

TEST_F(ManagerTest, SolutionTypeTextsAndRawCodes)
{
    // Three of the type ranges take text and raw code from the receiver model: 256 to 1024 read
    // group 0, 4096 to 0x4000 group 1, and 0x10000 to 0x40000 group 2. Each type is one bit and
    // picks one of three slots, so 512 gives "G1b" and 4. Text and code are independent: "G3a" has
    // code 0, and the empty slots of group 1 give an empty text, not a fallback.
    G2ReceiverModel& model = g2.GetConfig().CurrentModel;
    model.SolutionGroups[0] = {{"G1a", "G1b", "G1c"}, {3, 4, 6}};
    model.SolutionGroups[1] = {{"G2a", "", ""}, {6, 0, 0}};
    model.SolutionGroups[2] = {{"G3a", "G3b", "G3c"}, {0, 3, 4}};
    const struct { int type; QString shortText, longText; int raw; } cases[] = {
        {1, G2Text(26448), G2Text(26448), 0},
        {2, G2Text(26449), G2Text(26447), 0},
        {4, "Manual", "Manual", 0},
        {8, G2Text(26450), G2Text(26444), 2},
        {16, G2Text(26451), G2Text(26451), 2},
        {32, G2Text(26457), G2Text(26457), 6},
        {64, G2Text(26452), G2Text(26452), 7},
        {128, G2Text(26448), G2Text(26448), 0},
        {256, "G1a", "G1a", 3},
        {512, "G1b", "G1b", 4},
        {1024, "G1c", "G1c", 6},
        {2048, G2Text(26458), G2Text(26458), 3},
        {4096, "G2a", "G2a", 6},
        {8192, "", "", 0},
        {0x4000, "", "", 0},
        {0x8000, G2Text(26459), G2Text(26459), 4},
        {0x10000, "G3a", "G3a", 0},
        {0x20000, "G3b", "G3b", 3},
        {0x40000, "G3c", "G3c", 4},
        {0x80000, G2Text(26448), G2Text(26448), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(g2.GetSolutionTypeText(c.type, 0), c.shortText) << c.type;
        EXPECT_EQ(g2.GetSolutionTypeText(c.type, 1), c.longText) << c.type;
        EXPECT_EQ(g2.GetRawSolutionCode(c.type), c.raw) << c.type;
    }
    // Distinct texts where the table has distinct numbers.
    EXPECT_NE(G2Text(26449), G2Text(26447));
    // Types 2 and 8 are the ones with separate short and long texts. If the two texts were equal,
    // the table could not show which of them was returned.
    EXPECT_NE(G2Text(26450), G2Text(26444));
}

// The items are 0 PDOP, 1 HDOP, 2 VDOP, 3 tracked satellites and 4 precisions. GetDopText starts
// at the current item, skips those without a value, wraps after 4 and keeps the item it ended on.
// With no PDOP it goes from 4 past 0 to HDOP and stays at 1. If nothing has a value, or there is
// no solution, the item does not move.
TEST_F(ManagerTest, DopTextTriesTheItemsInTurn)
{
    // Not connected: the empty text.
    EXPECT_EQ(g2.GetDopText(), G2Text(26474));
    EXPECT_EQ(g2.GetSatellitesUsedText(), "0");
    EXPECT_EQ(g2.GetStatusText(), QString());
    ASSERT_EQ(g2.Connect(nullptr), 1);
    struct Case
    {
        const char* name;
        int startItem;
        int solution;
        double pdop, hdop, vdop;
        int tracked;
        double sdLat, sdLon, sdHeight;
        QString text;
        int itemAfter;
    };
    // For the precisions, the first line joins latitude and longitude: the root of 0.012² + 0.015²
    // is 0.0192, shown as 0.019. The second line is the height. Both use the same number of
    // decimals, which shrinks as the first value grows: 150 has none, so a height of 0.4 beside it
    // reads 0.
    const Case cases[] = {
        {"PDOP of 10 or more without decimals", 0, G2SolRtkFixed, 12.34, 0.8, 1.1, 9, 0, 0, 0, "PDOP\n12", 0},
        {"missing PDOP moves on to HDOP", 0, G2SolRtkFixed, 0, 0.84, 1.1, 9, 0, 0, 0, "HDOP\n0.8", 1},
        {"VDOP", 2, G2SolRtkFixed, 1.2, 0.8, 1.06, 9, 0, 0, 0, "VDOP\n1.1", 2},
        {"tracked satellites", 3, G2SolRtkFixed, 1.2, 0.8, 1.06, 9, 0, 0, 0, "FOM\n9", 3},
        {"precisions in the job's decimals", 4, G2SolRtkFixed, 1.2, 0, 0, 0, 0.012, 0.015, 0.03, "0.019\n0.030", 4},
        {"a precision of 10 or more: one decimal", 4, G2SolRtkFixed, 1.2, 0, 0, 0, 12, 0.001, 0.5, "12.0\n0.5", 4},
        {"a precision of 1 or more: two decimals", 4, G2SolRtkFixed, 1.2, 0, 0, 0, 1.5, 0.001, 0.5, "1.50\n0.50", 4},
        {"100 or more: none", 4, G2SolRtkFixed, 1.2, 0, 0, 0, 150, 0.001, 0.4, "150\n0", 4},
        {"precisions need a PDOP; wraps to PDOP", 4, G2SolRtkFixed, 0, 0.9, 0, 0, 0.012, 0.015, 0.03, "HDOP\n0.9", 1},
        {"nothing at all", 2, G2SolRtkFixed, 0, 0, 0, 0, 0, 0, 0, G2Text(26474), 2},
        {"no solution", 0, G2SolNone, 1.2, 0.8, 1.1, 9, 0, 0, 0, G2Text(26474), 0},
    };
    PublishingDriver* d = driver();
    for (const Case& c : cases) {
        // GetDopText may have moved the item in the previous case, so it is stepped back to the
        // start wanted here. The loop ends only because NextDopItem goes round through all the
        // items.
        while (g2.GetDopItem() != c.startItem)
            g2.NextDopItem();
        G2Data& w = d->m_Working;
        w.m_Position.m_SolutionType = c.solution;
        w.m_Satellites.m_Pdop = c.pdop;
        w.m_Satellites.m_Hdop = c.hdop;
        w.m_Satellites.m_Vdop = c.vdop;
        w.m_Satellites.m_SatsTracked = c.tracked;
        // Differs from the 9 tracked satellites so that the last check can tell used from tracked.
        w.m_Satellites.m_SatsUsed = 7;
        w.m_Position.m_Geod.m_SdLat = c.sdLat;
        w.m_Position.m_Geod.m_SdLon = c.sdLon;
        w.m_Position.m_Geod.m_SdHeight = c.sdHeight;
        d->PublishPosition(1, 0);
        EXPECT_EQ(g2.GetDopText(), c.text) << c.name;
        EXPECT_EQ(g2.GetDopItem(), c.itemAfter) << c.name;
    }
    EXPECT_EQ(g2.GetSatellitesUsedText(), "7");
}

// In mode 4 the text follows the solution, lowered when the corrections are older than the
// selected tolerance allows: with a limit of 5, age 1 keeps text 26459 and age 9 gives 26451. In
// mode 16 the solution plays no part and m_AlertFlag chooses between the two texts. The position
// counts as usable in all four rows.
TEST_F(ManagerTest, StatusTextFollowsFlowModeAndCorrectionAge)
{
    ASSERT_EQ(g2.Connect(nullptr), 1);
    PublishingDriver* d = driver();
    structProfileG2& p = g2.GetConfig().WorkingProfile;
    p.Selected_Tolerance = 1;
    p.Tolerance[1].Solution = G2SolRtkFixed;
    p.Tolerance[1].CorrectionAge = 5;
    const struct { const char* name; int mode; double age; int alert; QString text; int usable; } cases[] = {
        {"fresh corrections", 4, 1.0, 0, G2Text(26459), 1},
        {"old corrections lower the solution", 4, 9.0, 0, G2Text(26451), 1},
        {"reference sending", 16, 1.0, 1, G2Text(16552), 1},
        {"reference not sending", 16, 1.0, 0, G2Text(26473), 1},
    };
    for (const auto& c : cases) {
        p.Mode = c.mode;
        d->m_AlertFlag = c.alert;
        d->m_Working.m_Position.m_SolutionType = G2SolRtkFixed;
        d->m_Working.m_Correction.m_Age = c.age;
        d->PublishPosition(1, 0);
        EXPECT_EQ(g2.GetStatusText(), c.text) << c.name;
        EXPECT_EQ(g2.IsPositionUsable(), c.usable) << c.name;
    }
    // One below the autonomous type, the lowest value the table above leaves untested; it pins the
    // lower limit of what counts as usable.
    d->m_Working.m_Position.m_SolutionType = G2SolAutonomous - 1; // 7: not usable
    d->PublishPosition(1, 0);
    EXPECT_EQ(g2.IsPositionUsable(), 0);
    // The receiver falls silent: the text of type 1.
    p.Mode = 4;
    rx.hangUp();
    ASSERT_TRUE(waitFor([&] { return g2.IsReceiverOnline() == 0; }));
    EXPECT_EQ(g2.GetStatusText(), G2Text(26448));
}

// Weeks count from Sunday, 6 January 1980, without leap seconds. 18 December 2026 is 17148 days
// later: 2449 full weeks and 5 days, and 5 × 86400 + 3 × 3600 + 15 × 60 + 30 = 443730.
TEST(GnssManager, GpsWeekAndSecondsOfKnownDates)
{
    const struct { int y, mo, d, h, mi, s; unsigned week; double seconds; } cases[] = {
        {1980, 1, 6, 0, 0, 0, 0, 0},
        {1980, 1, 6, 12, 0, 0, 0, 43200},
        {1980, 1, 12, 23, 59, 59, 0, 604799},
        {1980, 1, 13, 0, 0, 0, 1, 0},
        {1999, 8, 22, 0, 0, 0, 1024, 0},       // first week-number rollover
        {2019, 4, 7, 0, 0, 0, 2048, 0},        // second rollover
        {2024, 1, 1, 0, 0, 0, 2295, 86400},    // a Monday
        {2026, 12, 18, 3, 15, 30, 2449, 443730},
    };
    for (const auto& c : cases) {
        const G2DateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(G2::GpsWeekOfDate(t), c.week) << c.y << "-" << c.mo << "-" << c.d;
        EXPECT_EQ(G2::GpsSecondsOfWeek(t), c.seconds) << c.y << "-" << c.mo << "-" << c.d;
    }
    // Half a second before midnight counts as the next day.
    const G2DateTime late(G2DateTime(1980, 1, 12, 23, 59, 59).m_dt + 0.6 / 86400.0);
    EXPECT_EQ(G2::GpsWeekOfDate(late), 1u);
    EXPECT_EQ(G2::GpsSecondsOfWeek(late), 0);
}

TEST(GnssManager, RandomBelowStaysInItsRange)
{
    G2 g2;
    std::vector<int> seen(7, 0);
    for (int i = 0; i < 2000; ++i) {
        const int r = g2.RandomBelow(7);
        // ASSERT, not EXPECT: r is used as an index below, and a value outside 0 to 6 would write
        // past the vector.
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 7);
        ++seen[size_t(r)];
    }
    // With 2000 draws over 7 values, each is expected about 285 times, so a value that never comes
    // up points to a range that is too short, not to chance.
    for (int count : seen)
        EXPECT_GT(count, 0);
    EXPECT_EQ(g2.RandomBelow(1), 0);
}

TEST(GnssManager, ResetValues)
{
    G2 g2;
    // These fields start with values other than the defaults, so that the checks after ResetState
    // show that it really writes them.
    g2.m_SkipModemSetting = 0;
    g2.m_PromptRawLogging = 1;
    g2.m_ShowRefSetup = 0;
    g2.m_InstrumentBarValue = 5;
    g2.m_FollowPosition = 1;
    // The leap second value is static and shared by all G2 objects. ResetState brings it back to
    // 18, which also keeps the 19 from reaching later tests.
    G2::SetLeapSecondValue(19);
    g2.ResetState();
    EXPECT_EQ(g2.m_SkipModemSetting, 1);
    EXPECT_EQ(g2.m_OnPozTagging, 1);
    EXPECT_EQ(G2::GetLeapSecondValue(), 18);
    EXPECT_EQ(g2.m_PromptRawLogging, 0);
    EXPECT_EQ(g2.m_AdvancedSettings, 1);
    EXPECT_EQ(g2.m_ShowRefSetup, 1);
    EXPECT_EQ(g2.m_InstrumentBarValue, 83);
    EXPECT_EQ(g2.m_FollowPosition.load(), 0);
    EXPECT_EQ(g2.GetLastSolutionType(), G2SolNone);
    EXPECT_EQ(g2.GetDopItem(), 0);
    EXPECT_GT(g2.GetConfig().GetProfileCount(), 0); // the built-in profiles are back
}

// With argument 0 the call returns 1 and shows nothing, even without a driver. With 1 it needs a
// connected driver and a solution, and otherwise shows text 15620 and returns 0. One queued answer
// serves one box, so each failing call has its own; the last call must not open a box, which
// leaves two entries in shown.
TEST_F(ManagerTest, CheckPositionAvailableAsksOnlyWithoutAPosition)
{
    EXPECT_EQ(g2.CheckPositionAvailable(0), 1);
    QStringList shown;
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) { shown << text; return 0; });
    EXPECT_EQ(g2.CheckPositionAvailable(1), 0); // no driver
    ASSERT_EQ(g2.Connect(nullptr), 1);
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) { shown << text; return 0; });
    EXPECT_EQ(g2.CheckPositionAvailable(1), 0); // no solution yet
    driver()->m_Working.m_Position.m_SolutionType = G2SolAutonomous;
    driver()->PublishPosition(1, 0);
    EXPECT_EQ(g2.CheckPositionAvailable(1), 1);
    EXPECT_EQ(shown, QStringList({G2Text(15620), G2Text(15620)}));
}
