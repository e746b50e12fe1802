// The messager and the facade's pattern: time-outs, sequence checks,
// chunking, overflow, callers on two threads, console lines.
#include <iostream>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "SdkPeer.h"
#include "gnss/sdk/MPIMessager.h"

using namespace PRV7SDK;
using sdktest::Request;
using sdktest::Rig;
using sdktest::Values;

namespace {

using Chunks = std::vector<std::string>;

std::string Reply(const Request& r, const Values& v)
{
    return sdktest::ReplyFrame(r.sequence, v);
}

TEST(ResultCodes, NamesAndTheirAbsence)
{
    const std::pair<ResultCode, const char*> rows[] = {
        {0, "REMOTE_SUCCESS"}, {1, "REMOTE_BAD_PARAM"}, {2, "REMOTE_NOT_READY"}, {3, "REMOTE_HW_FAILURE"},
        {4, "REMOTE_NOT_SUPPORTED"}, {5, "REMOTE_COMMS_ERROR"}, {6, "REMOTE_NONFATAL_HW_FAILURE"},
        {-1, "MPI_RPC_ERROR"}, {-2, "MPI_COMMS_CLOSED"}, {-3, "MPI_TIMEOUT"}, {-4, "MPI_VERSION_MISMATCH"},
        {-5, "MPI_BAD_PACKET"}, {-6, "MPI_WOULD_BLOCK"}, {7, ""}, {8, ""}, {99, ""}, {-7, ""}};
    for (const auto& [code, text] : rows)
        EXPECT_EQ(ResultCodeName(code), text) << code;
}

TEST(Facade, NoTransmitterTimesOutAtOnceAndUsesItsNumber)
{
    testing::internal::CaptureStdout();
    Api api(nullptr);
    MPI::MPIMessage probe;
    probe.AssignSequence();
    const int before = probe.GetSequence();
    EXPECT_EQ(api.NTRIPActiveSet(1), MPI_TIMEOUT);
    probe.AssignSequence();
    EXPECT_EQ(probe.GetSequence(), (before + 2) % 256);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING: Api created with empty pointer to mpi transmitter.\n"
              "TIMEOUT when waiting for NTRIPActiveSet message.MPI_TIMEOUT");
}

TEST(Facade, ReplyCodesAndTheirLines)
{
    struct Row { Values reply; ResultCode code; std::string line; };
    const Row rows[] = {
        {{2}, 2, "Error unpacking NTRIPActiveSet message.REMOTE_NOT_READY"},
        {{8}, 8, "Error unpacking NTRIPActiveSet message."},
        {{99}, 99, "Error unpacking NTRIPActiveSet message."},
        {{-7}, -7, "Error unpacking NTRIPActiveSet message."},
        {{}, MPI_TIMEOUT, "Error unpacking NTRIPActiveSet message.MPI_TIMEOUT"},
        {{0, 1}, MPI_TIMEOUT, "Error unpacking NTRIPActiveSet message.MPI_TIMEOUT"},
        {{0}, 0, ""},
    };
    for (const Row& row : rows) {
        Rig rig([&](const Request& r) { return Chunks{Reply(r, row.reply)}; });
        testing::internal::CaptureStdout();
        EXPECT_EQ(rig.api->NTRIPActiveSet(1), row.code);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.line);
    }
}

TEST(Facade, RpcErrorIsAFailureWithoutACode)
{
    Rig rig([](const Request& r) { return Chunks{sdktest::ReplyFrame(r.sequence, {0}, "rpc-error")}; });
    testing::internal::CaptureStdout();
    EXPECT_EQ(rig.api->Ping(), MPI_TIMEOUT);
    EXPECT_FALSE(rig.api->ObservableEnable("obsPosition", true));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error unpacking Ping message.MPI_TIMEOUT" "Error activating the obsPositionnotification.");
}

TEST(Facade, ObservableEnableSendsItsSubscription)
{
    Rig rig([](const Request& r) { return Chunks{sdktest::ReplyFrame(r.sequence, {}, "rpc-callback-add-result")}; });
    EXPECT_TRUE(rig.api->ObservableEnable("obsPosition", true));
    EXPECT_TRUE(rig.api->ObservableEnable("obsDop", false));
    const auto requests = rig.peer->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].type, "rpc-callback-add");
    EXPECT_EQ(requests[0].function, "obsPosition");
    EXPECT_EQ(requests[1].type, "rpc-callback-remove");
    EXPECT_EQ(requests[1].function, "obsDop");
}

TEST(Facade, SilentReceiverTimesOutOnceWithoutRetry)
{
    Rig rig([](const Request&) { return Chunks{}; }, 30);
    testing::internal::CaptureStdout();
    bool compatible = true;
    std::string version = "kept";
    EXPECT_EQ(rig.api->Ping(), MPI_TIMEOUT);
    EXPECT_EQ(rig.api->ProtocolVersionCheck("1.0.29", &version, &compatible), MPI_RPC_ERROR);
    EXPECT_FALSE(rig.api->ObservableEnable("obsPosition", true));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "TIMEOUT when waiting for Ping message.MPI_TIMEOUT"
              "TIMEOUT when waiting for ProtocolVersionCheck message.MPI_TIMEOUT"
              "Error activating the obsPositionnotification.");
    EXPECT_EQ(rig.peer->Transmissions(), 3);
    EXPECT_EQ(version, "kept");
    EXPECT_TRUE(compatible);
}

TEST(Facade, ProtocolVersionCheckReturnsZeroForAnyReply)
{
    struct Row { Values reply; bool compatible; std::string line; };
    const Row rows[] = {
        {{0, "1.0.29", 1}, true, ""},
        {{0, "1.0.20", 0}, false, "Error unpacking ProtocolVersionCheck message.REMOTE_SUCCESS"},
        {{"1.0.20", 0}, false, "Error unpacking ProtocolVersionCheck message.REMOTE_SUCCESS"},
    };
    for (const Row& row : rows) {
        Rig rig([&](const Request& r) { return Chunks{Reply(r, row.reply)}; });
        testing::internal::CaptureStdout();
        bool compatible = !row.compatible;
        std::string version;
        EXPECT_EQ(rig.api->ProtocolVersionCheck("1.0.29", &version, &compatible), 0);
        EXPECT_EQ(compatible, row.compatible);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.line);
        EXPECT_EQ(rig.peer->Requests().at(0).arguments, "s:1.0.29");
    }
}

// How the peer delivers a good reply; all of them must reach the caller.
struct Delivery
{
    const char* what;
    std::function<Chunks(const Request&)> script;
};

class Deliveries : public testing::TestWithParam<Delivery>
{
};

TEST_P(Deliveries, ReachTheWaitingCaller)
{
    // Every delivery answers; the long wait only keeps a busy machine's slow
    // peer thread from counting as a silent receiver.
    Rig rig(GetParam().script, 15000);
    testing::internal::CaptureStdout();
    int channel = 0;
    EXPECT_EQ(rig.api->RadioChannelGet(&channel), 0) << GetParam().what;
    EXPECT_EQ(channel, 42) << GetParam().what;
    // The client's console lines are swallowed, but not a failure's story.
    const std::string console = testing::internal::GetCapturedStdout();
    if (HasFailure())
        std::cerr << console;
}

std::string Good(const Request& r)
{
    return Reply(r, {0, 42});
}

INSTANTIATE_TEST_SUITE_P(
    Table, Deliveries,
    testing::Values(
        Delivery{"whole", [](const Request& r) { return Chunks{Good(r)}; }},
        Delivery{"three chunks",
                 [](const Request& r) {
                     const std::string f = Good(r);
                     return Chunks{f.substr(0, 4), f.substr(4, 9), f.substr(13)};
                 }},
        Delivery{"byte by byte",
                 [](const Request& r) {
                     Chunks c;
                     for (char b : Good(r))
                         c.emplace_back(1, b);
                     return c;
                 }},
        Delivery{"after noise and a corrupt copy",
                 [](const Request& r) {
                     std::string bad = Good(r);
                     bad[bad.size() - 3] ^= 0x40;
                     return Chunks{std::string("\x09\x17\x00junk", 7) + bad + Good(r)};
                 }},
        // The caller hears of the spoilt copy before the whole one arrives.
        Delivery{"a corrupt copy, then a whole one apart",
                 [](const Request& r) {
                     std::string bad = Good(r);
                     bad[bad.size() - 3] ^= 0x40;
                     return Chunks{bad, Good(r)};
                 }},
        Delivery{"after a callback",
                 [](const Request& r) {
                     return Chunks{sdktest::Frame(3, 0, sdktest::MessagePayload("rpc-callback", {1}, "obsDop")) + Good(r)};
                 }},
        Delivery{"after a foreign number",
                 [](const Request& r) { return Chunks{sdktest::ReplyFrame((r.sequence + 7) % 256, {0, 1}), Good(r)}; }},
        Delivery{"a stale 0 does not answer",
                 [](const Request& r) {
                     Chunks c;
                     if (r.sequence != 0)
                         c.push_back(sdktest::ReplyFrame(0, {0, 1}));
                     c.push_back(Good(r));
                     return c;
                 }},
        Delivery{"filling the buffer exactly", [](const Request& r) {
                     const std::string f = Good(r);
                     return Chunks{std::string(std::size_t(MPIMessager::kInputCapacity) - f.size(), '\0') + f};
                 }}));

TEST(Messager, ForeignNumbersAreLoggedAndDropped)
{
    Rig rig([](const Request& r) {
        return Chunks{sdktest::ReplyFrame((r.sequence + 1) % 256, {0, 1}), Reply(r, {0, 42})};
    });
    testing::internal::CaptureStdout();
    int channel = 0;
    EXPECT_EQ(rig.api->RadioChannelGet(&channel), 0);
    EXPECT_EQ(channel, 42);
    const int sent = rig.peer->Requests().at(0).sequence;
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("<<< ERROR:::: MPI Request Sequence No ") + char((sent + 1) % 256)
                  + "\nDropped mpi message and cleared sequence id que.\n");
}

TEST(Messager, AChunkThatOverflowsIsDroppedAndTheNextFrameStillCounts)
{
    Rig rig([](const Request& r) {
        const std::string lost = Reply(r, {0, 1});
        return Chunks{std::string(std::size_t(MPIMessager::kInputCapacity) - lost.size() + 1, '\0') + lost,
                      Reply(r, {0, 42})};
    });
    int channel = 0;
    EXPECT_EQ(rig.api->RadioChannelGet(&channel), 0);
    EXPECT_EQ(channel, 42);
}

TEST(Messager, ALongReplyFits)
{
    Values big{0};
    for (int i = 0; i < 3000; ++i)
        big.push_back("MOUNTPOINT_" + std::to_string(i));
    Rig rig([&](const Request& r) { return Chunks{Reply(r, big)}; });
    std::vector<std::string> names;
    ASSERT_EQ(rig.api->NTRIPMountpointList(&names), 0);
    ASSERT_EQ(names.size(), 3000u);
    EXPECT_EQ(names.back(), "MOUNTPOINT_2999");
}

TEST(Messager, ALateReplyToATimedOutCallDoesNotAnswerTheNext)
{
    std::atomic<int> calls{0};
    int first = -1;
    Rig rig(
        [&](const Request& r) {
            if (calls++ == 0) {
                first = r.sequence;
                return Chunks{};
            }
            return Chunks{sdktest::ReplyFrame(first, {0, 1}), Reply(r, {0, 42})};
        },
        30);
    testing::internal::CaptureStdout();
    int channel = 0;
    EXPECT_EQ(rig.api->RadioChannelGet(&channel), MPI_TIMEOUT);
    EXPECT_EQ(rig.api->RadioChannelGet(&channel), 0);
    EXPECT_EQ(channel, 42);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find(std::string("Sequence No ") + char(first) + "\n"), std::string::npos) << console;
}

TEST(Messager, RepliesWhileNobodyWaitsAreSilent)
{
    Api api(nullptr);
    testing::internal::CaptureStdout();
    api.ReceiveBytes(std::string());
    api.ReceiveBytes(sdktest::ReplyFrame(0, {0}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(Messager, NullFacadeIsReported)
{
    testing::internal::CaptureStdout();
    MPIMessager m(nullptr);
    m.ReceiveBytes(sdktest::Frame(3, 0, sdktest::MessagePayload("rpc-callback", {1}, "obsDop")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Empty reference to Api Wrapper\n");
}

TEST(Messager, TwoThreadsEachGetTheirOwnReply)
{
    // The peer answers each channel request with ten times its channel.
    Rig rig([](const Request& r) {
        const int channel = std::stoi(r.arguments.substr(2));
        return Chunks{Reply(r, {0, channel * 10})};
    });
    constexpr int kCalls = 50;
    std::atomic<int> wrong{0};
    auto caller = [&](int base) {
        for (int i = 0; i < kCalls; ++i) {
            int operation = -1;
            if (rig.api->RadioChannelSet(base + i, &operation) != 0 || operation != (base + i) * 10)
                ++wrong;
        }
    };
    std::thread a(caller, 1000);
    std::thread b(caller, 2000);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(rig.peer->Transmissions(), 2 * kCalls);
}

TEST(Facade, SecretArgumentsReachTheTransmittersTrace)
{
    Rig rig([](const Request& r) { return Chunks{Reply(r, {0})}; });
    rig.api->ModemPinSet("1234");
    rig.api->ModemPukSet("87654321");
    rig.api->ModemUsernamePasswordSet("user", "pass");
    rig.api->NTRIPClientConfigurationSet("caster", 2101, "nuser", "npass", "MP");
    rig.api->ModemAPNSet("internet");
    EXPECT_EQ(rig.peer->Secrets(), (std::vector<std::string>{"1234", "87654321", "user", "pass", "nuser", "npass"}));
}

} // namespace
