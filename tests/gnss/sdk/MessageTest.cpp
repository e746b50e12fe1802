// Messages: the request frame, its limits, copies, the sequence counter and
// the receive buffer.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "SdkMessages.h"

using namespace sdktest;
using PRV7SDK::IOBuffer;
using PRV7SDK::MPI::MPIMessage;

TEST(Message, PingFrame)
{
    MPIMessage m;
    m.RequestPing();
    ASSERT_TRUE(m.Encode());
    const std::string frame = FrameBytes(m);
    ASSERT_EQ(frame.size(), 89u);
    EXPECT_EQ(Hex(frame.substr(0, 11)), "09 17 02 00 00 00 00 00 4c fb 75");
    EXPECT_EQ(Hex(frame.substr(87)), "17 c2");
    // The payload is the dictionary in key order, with an empty list.
    EXPECT_EQ(Hex(frame.substr(11, 5 + 14 + 5)),
              "e4 00 00 00 03 f3 00 00 00 09 61 72 67 75 6d 65 6e 74 73 ec 00 00 00 00");
}

TEST(Message, PayloadLimits)
{
    struct Case
    {
        std::size_t payload;
        bool framed;
    } const cases[] = {{65535, true}, {65534, true}, {65536, false}, {70000, false}};
    for (const Case& c : cases) {
        MPIMessage m;
        m.SetProcedure(234);
        m.SetType(PRV7SDK::MPI::RPC_REQUEST);
        m.BuildRequest(nullptr);
        // The request dictionary is 76 bytes; a further entry "a" of n
        // bytes adds 11 + n.
        m.GetDictionary()->SetString("a", std::string(c.payload - 76 - 11, 'z'));
        EXPECT_EQ(m.Encode(), c.framed) << c.payload;
        const std::string frame = FrameBytes(m);
        if (!c.framed) {
            EXPECT_TRUE(frame.empty()) << c.payload;
            continue;
        }
        ASSERT_EQ(frame.size(), c.payload + 13) << c.payload;
        // The largest frame fits the messager's buffer and reads back.
        const std::vector<Found> found = Scan(frame);
        ASSERT_EQ(found.size(), 1u) << c.payload;
        EXPECT_EQ(found[0].end, frame.size() - 1) << c.payload;
        EXPECT_EQ(found[0].type, PRV7SDK::MPI::RPC_REQUEST) << c.payload;
    }
}

TEST(Message, NothingToEncode)
{
    MPIMessage m;
    EXPECT_FALSE(m.Encode());
    EXPECT_TRUE(FrameBytes(m).empty());
}

TEST(Message, RandomDictionariesComeBackThroughTheirFrames)
{
    TreeMaker random(41);
    for (int n = 0; n < 100; ++n) {
        Tree tree = random.MakeDictionary(4);
        const std::string payload = Binary(tree.get());
        if (payload.size() > 65535)
            continue;
        MPIMessage received;
        std::vector<Found> found = Scan(Frame(3, n, payload), {}, &received);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_TRUE(SameTree(received.GetDictionary().get(), tree.get())) << Hex(payload);
        EXPECT_EQ(received.GetSequence(), n);
    }
}

TEST(Message, CallbackRequests)
{
    MPIMessage m;
    m.SetProcedure(7);
    m.BuildCallbackRequest("obsPosition", true);
    ASSERT_TRUE(m.Encode());
    EXPECT_EQ(Bencode(m.GetDictionary().get()), "d8:function11:obsPosition4:type16:rpc-callback-adde");
    EXPECT_EQ(FrameBytes(m)[2], 2);
    // A subscription keeps the number and type code it had.
    EXPECT_EQ(m.GetProcedure(), 7);
    EXPECT_EQ(m.GetType(), 0);
    m.BuildCallbackRequest("pong", false);
    EXPECT_EQ(Bencode(m.GetDictionary().get()), "d8:function4:pong4:type19:rpc-callback-removee");
}

TEST(Message, CloneIsADeepCopyWithAFreshReceiveState)
{
    MPIMessage m;
    Scan(Frame(3, 0x55, ResultPayload(4, "c")), {}, &m);
    m.RequestNTRIPActiveSet(1);
    m.AssignSequence();
    ASSERT_TRUE(m.Encode());
    const boost::shared_ptr<MPIMessage> copy = m.Clone();
    EXPECT_EQ(copy->GetProcedure(), 215);
    EXPECT_EQ(copy->GetType(), PRV7SDK::MPI::RPC_REQUEST);
    EXPECT_EQ(FrameBytes(*copy), FrameBytes(m));
    EXPECT_EQ(copy->GetSequence(), 0);
    EXPECT_NE(copy->GetDictionary().get(), m.GetDictionary().get());
    EXPECT_TRUE(SameTree(copy->GetDictionary().get(), m.GetDictionary().get()));
    // Changing the original leaves the copy alone.
    m.RequestPing();
    EXPECT_EQ(Entry(*copy, "function"), "rusa_NTRIPActiveSet");
    ASSERT_NE(copy->GetArguments(), nullptr);
    EXPECT_EQ(copy->GetArguments()->GetInt(0), 1);
    // The copy scans a frame of its own from the start.
    std::vector<Found> found = Scan(Frame(3, 1, ResultPayload(0, "n")), {}, copy.get());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(Entry(*copy, "marker"), "n");
}

TEST(Message, AssignSequenceWraps)
{
    MPIMessage m;
    m.AssignSequence();
    const std::uint8_t first = m.GetSequence();
    for (int i = 1; i <= 256; ++i) {
        m.AssignSequence();
        EXPECT_EQ(m.GetSequence(), std::uint8_t(first + i)) << i;
    }
    EXPECT_EQ(m.GetSequence(), first);
}

TEST(Message, AssignSequenceIsOneCounterForAllThreads)
{
    // Four threads take 4 x 256 numbers each: a lost increment would show
    // as a number taken too often.
    std::vector<int> taken[4];
    std::vector<std::thread> threads;
    for (auto& numbers : taken) {
        threads.emplace_back([&numbers] {
            MPIMessage m;
            for (int i = 0; i < 1024; ++i) {
                m.AssignSequence();
                numbers.push_back(m.GetSequence());
            }
        });
    }
    for (auto& t : threads)
        t.join();
    int counts[256] = {};
    for (const auto& numbers : taken) {
        for (int n : numbers)
            ++counts[n];
    }
    for (int n = 0; n < 256; ++n)
        EXPECT_EQ(counts[n], 16) << n;
}

TEST(IOBuffer, AppendAndConsume)
{
    auto buffer = IOBuffer::Create();
    EXPECT_EQ(buffer->data, nullptr);
    EXPECT_FALSE(buffer->Append("a", 1));
    buffer->Allocate(8);
    EXPECT_TRUE(buffer->Append("abcde", 5));
    EXPECT_FALSE(buffer->Append("xyzw", 4));
    EXPECT_EQ(buffer->fill, 5);
    EXPECT_FALSE(buffer->Append("x", -1));
    EXPECT_TRUE(buffer->Append("fgh", 3));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer->data), 8), "abcdefgh");
    EXPECT_FALSE(buffer->Append("i", 1));
    buffer->Consume(0);
    buffer->Consume(-4);
    EXPECT_EQ(buffer->fill, 8);
    buffer->Consume(3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer->data), std::size_t(buffer->fill)), "defgh");
    buffer->Consume(99);
    EXPECT_EQ(buffer->fill, 0);
    buffer->Allocate(0);
    EXPECT_EQ(buffer->data, nullptr);
    EXPECT_EQ(buffer->capacity, 0);
}

TEST(IOBuffer, HoldsTheLargestFrame)
{
    auto buffer = IOBuffer::Create();
    buffer->Allocate(MPIMessage::kMaxFrame);
    const std::string bytes(std::size_t(MPIMessage::kMaxFrame), 'q');
    EXPECT_TRUE(buffer->Append(bytes.data(), std::int32_t(bytes.size())));
    EXPECT_EQ(buffer->fill, 65548);
    buffer->Consume(65547);
    EXPECT_EQ(buffer->fill, 1);
}
