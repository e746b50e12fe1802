// The frame reader over a byte stream: pieces, junk, false starts, broken
// checksums and payloads that carry no usable message.
#include <gtest/gtest.h>

#include "SdkMessages.h"

using namespace sdktest;
using PRV7SDK::MPI::MPIMessage;

namespace {

const std::string A = Frame(3, 0x41, ResultPayload(0, "A"));
const std::string B = Frame(3, 0x42, ResultPayload(0, "B"));

std::string withByte(std::string s, std::size_t at, int value)
{
    s[at] = char(value);
    return s;
}

std::string flipped(std::string s, std::size_t at)
{
    s[at] = char(s[at] ^ 0x01);
    return s;
}

// A header that checks but announces no payload.
std::string emptyHeader()
{
    std::string h = Bytes({0x09, 0x17, 0x03, 0, 0, 0x33, 0, 0, 0});
    return h + BigEndian(X25(h));
}

} // namespace

TEST(FrameScanner, StreamsGiveTheirGoodFrames)
{
    struct Expect
    {
        std::size_t end;
        const char* marker;
    };
    struct Case
    {
        const char* what;
        std::string stream;
        std::vector<Expect> frames;
    } const cases[] = {
        {"one frame", A, {{A.size() - 1, "A"}}},
        {"two frames in one buffer", A + B, {{A.size() - 1, "A"}, {A.size() + B.size() - 1, "B"}}},
        {"junk before a frame is consumed with it", "junk\x17\x09\x17\x04" + A, {{8 + A.size() - 1, "A"}}},
        {"junk between frames", A + "\x09\x17\x05xx" + B, {{A.size() - 1, "A"}, {A.size() + 5 + B.size() - 1, "B"}}},
        // The second 09 fails the test for 17 and is not looked at again,
        // so the frame that starts there is lost with it.
        {"09 09 17: no start at the second 09", "\x09" + A + B, {{1 + A.size() + B.size() - 1, "B"}}},
        {"a lone 09 before a frame", "\x09\x55" + A, {{2 + A.size() - 1, "A"}}},
        {"frame kind 0", withByte(A, 2, 0) + B, {{2 * A.size() - 1, "B"}}},
        {"frame kind 4", withByte(A, 2, 4) + B, {{2 * A.size() - 1, "B"}}},
        {"bad header checksum", flipped(A, 10) + B, {{2 * A.size() - 1, "B"}}},
        {"header field changed under its checksum", flipped(A, 8) + B, {{2 * A.size() - 1, "B"}}},
        {"corrupted payload byte", flipped(A, 20) + B, {{2 * A.size() - 1, "B"}}},
        {"bad payload checksum", flipped(A, A.size() - 1) + B, {{2 * A.size() - 1, "B"}}},
        {"a header announcing no payload is a false start", emptyHeader() + B, {{11 + B.size() - 1, "B"}}},
        {"junk only", std::string("\x09\x17\x03\x00\x00", 5) + "noise", {}},
    };
    for (const Case& c : cases) {
        const std::vector<Found> found = Scan(c.stream);
        ASSERT_EQ(found.size(), c.frames.size()) << c.what;
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].end, c.frames[i].end) << c.what << " frame " << i;
            EXPECT_EQ(found[i].marker, c.frames[i].marker) << c.what << " frame " << i;
            EXPECT_EQ(found[i].type, PRV7SDK::MPI::RPC_RESULT) << c.what << " frame " << i;
        }
    }
}

TEST(FrameScanner, ReservedHeaderBytesAreIgnored)
{
    // Bytes 3, 4 and 6 are covered by the header checksum but mean nothing.
    const std::string payload = ResultPayload(0, "R");
    std::string header = Bytes({0x09, 0x17, 0x03, 0x07, 0x08, 0x21, 0x09});
    header += BigEndian(std::uint16_t(payload.size()));
    const std::string frame = header + BigEndian(X25(header)) + payload + BigEndian(X25(payload));
    const std::vector<Found> found = Scan(frame);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].marker, "R");
    EXPECT_EQ(found[0].sequence, 0x21);
}

TEST(FrameScanner, OneBytePerCallFindsTheFrameWithItsLastByte)
{
    const std::string stream = "xy" + A + B;
    const std::vector<Found> found = Scan(stream, std::vector<std::size_t>(stream.size(), 1));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].callIndex, 2 + A.size() - 1);
    EXPECT_EQ(found[1].callIndex, stream.size() - 1);
    EXPECT_EQ(found[1].marker, "B");
}

TEST(FrameScanner, SplitAtEveryPosition)
{
    const std::string stream = A + "\x01\x09\x02" + B;
    for (std::size_t at = 0; at <= stream.size(); ++at) {
        const std::vector<Found> found = Scan(stream, {at});
        ASSERT_EQ(found.size(), 2u) << "split at " << at;
        EXPECT_EQ(found[0].marker, "A") << "split at " << at;
        EXPECT_EQ(found[1].marker, "B") << "split at " << at;
        EXPECT_EQ(found[1].end, stream.size() - 1) << "split at " << at;
    }
}

TEST(FrameScanner, AFrameCutAnywhereLosesNoLaterFrameForGood)
{
    // The cut frame's remainder may swallow bytes of the frame after it, so
    // only the frames after that one are certain.
    for (std::size_t cut = 1; cut < A.size(); ++cut) {
        const std::string stream = A.substr(0, cut) + B + B + B;
        const std::vector<Found> found = Scan(stream);
        ASSERT_FALSE(found.empty()) << "cut at " << cut;
        EXPECT_EQ(found.back().end, stream.size() - 1) << "cut at " << cut;
        for (const Found& f : found)
            EXPECT_EQ(f.marker, "B") << "cut at " << cut;
    }
}

TEST(FrameScanner, SequenceByteComesOnlyFromKindThreeFrames)
{
    MPIMessage m;
    const std::string payload = ResultPayload(0, "x");
    std::vector<Found> found =
        Scan(Frame(3, 0x7E, payload) + Frame(1, 0x11, payload) + Frame(2, 0x22, payload), {}, &m);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].sequence, 0x7E);
    EXPECT_EQ(found[1].sequence, 0x7E);
    EXPECT_EQ(found[2].sequence, 0x7E);

    // A kind-3 frame that fails its payload checksum does not leave its
    // sequence byte to the next good frame.
    found = Scan(flipped(Frame(3, 0x05, payload), 20) + Frame(1, 0x06, payload), {}, &m);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].sequence, 0x7E);
}

TEST(FrameScanner, ResetParserAbandonsAPartFrame)
{
    MPIMessage m;
    std::int32_t end = -1;
    const std::string half = A.substr(0, 20);
    EXPECT_FALSE(m.ParseFrame(reinterpret_cast<const std::uint8_t*>(half.data()), std::int32_t(half.size()), end));
    m.ResetParser();
    EXPECT_TRUE(m.ParseFrame(reinterpret_cast<const std::uint8_t*>(B.data()), std::int32_t(B.size()), end));
    EXPECT_EQ(end, std::int32_t(B.size()) - 1);
    EXPECT_EQ(Entry(m, "marker"), "B");
}

TEST(FrameScanner, PayloadsWithoutAUsableMessage)
{
    BListC list(nullptr);
    list.AddInt(1);
    BAtomC atom(std::string("rpc-result"));
    BDictionaryC typeIsInt(nullptr);
    typeIsInt.Set("type", new BAtomC(nullptr, 6));
    BDictionaryC typeIsList(nullptr);
    typeIsList.Set("type", new BListC(nullptr));
    BDictionaryC callbackNameIsInt(nullptr);
    callbackNameIsInt.SetString("type", "rpc-callback");
    callbackNameIsInt.Set("function", new BAtomC(nullptr, 3));
    struct Case
    {
        const char* what;
        std::string payload;
    } const cases[] = {
        {"a list", Binary(&list)},
        {"an atom", Binary(&atom)},
        {"no dictionary at all", std::string("\xE1garbage")},
        {"a dictionary cut short", ResultPayload(0, "B").substr(0, 30)},
        {"a dictionary without a type", Payload({{"marker", "m"}})},
        {"an unknown type string", Payload({{"type", "rpc-resultx"}, {"marker", "m"}})},
        {"a type that is an integer", Binary(&typeIsInt)},
        {"a type that is a list", Binary(&typeIsList)},
        {"a notification without a function", Payload({{"type", "rpc-callback"}})},
        {"a notification whose function is an integer", Binary(&callbackNameIsInt)},
    };
    for (const Case& c : cases) {
        // The receiving message first holds a good result, which must not
        // survive the frame that follows it.
        MPIMessage m;
        const std::vector<Found> found = Scan(Frame(3, 9, ResultPayload(0, "old")) + Frame(3, 10, c.payload), {}, &m);
        ASSERT_EQ(found.size(), 2u) << c.what;
        EXPECT_EQ(found[0].marker, "old") << c.what;
        EXPECT_EQ(m.GetType(), PRV7SDK::MPI::MESSAGE_NONE) << c.what;
        EXPECT_EQ(m.GetProcedure(), 0) << c.what;
        ASSERT_TRUE(m.GetDictionary()) << c.what;
        EXPECT_NE(Entry(m, "marker"), "old") << c.what;
        EXPECT_EQ(m.GetResult(), nullptr) << c.what;
        EXPECT_EQ(m.GetArguments(), nullptr) << c.what;
    }
}

TEST(FrameScanner, NotificationsTakeTheirCallbackNumber)
{
    struct Case
    {
        std::string name;
        std::int32_t number;
    } const cases[] = {{"obsPosition", 3}, {"pong", 2}, {"obsExternalRadioType", 50}, {"obsNoSuchThing", 0}, {"", 0}};
    for (const Case& c : cases) {
        MPIMessage m;
        const std::vector<Found> found =
            Scan(Frame(3, 1, Payload({{"type", "rpc-callback"}, {"function", c.name}})), {}, &m);
        ASSERT_EQ(found.size(), 1u) << c.name;
        EXPECT_EQ(m.GetType(), PRV7SDK::MPI::RPC_CALLBACK) << c.name;
        EXPECT_EQ(m.GetProcedure(), c.number) << c.name;
    }
}

TEST(FrameScanner, EveryTypeString)
{
    struct Case
    {
        const char* text;
        std::int32_t code;
    } const cases[] = {
        {"rpc-request", 1},
        {"rpc-callback-add", 2},
        {"rpc-callback-remove", 3},
        {"rpc-callback", 4},
        {"rpc-result", 6},
        {"rpc-error", 7},
        {"rpc-callback-add-result", 8},
        {"rpc-callback-remove-result", 9},
        {"RPC-RESULT", 0},
        {"rpc-result ", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        MPIMessage m;
        Scan(Frame(3, 1, Payload({{"type", c.text}, {"function", "pong"}})), {}, &m);
        EXPECT_EQ(m.GetType(), c.code) << c.text;
    }
}

TEST(FrameScanner, ResultOnlyInResultMessages)
{
    MPIMessage m;
    BDictionaryC d(nullptr);
    d.SetString("type", "rpc-callback");
    d.SetString("function", "pong");
    d.Set("result", new BListC(nullptr));
    d.Set("arguments", new BListC(nullptr));
    Scan(Frame(3, 1, Binary(&d)), {}, &m);
    EXPECT_EQ(m.GetType(), PRV7SDK::MPI::RPC_CALLBACK);
    EXPECT_EQ(m.GetResult(), nullptr);
    EXPECT_NE(m.GetArguments(), nullptr);

    d.SetString("type", "rpc-result");
    Scan(Frame(3, 1, Binary(&d)), {}, &m);
    EXPECT_NE(m.GetResult(), nullptr);
    d.Set("result", new BAtomC(nullptr, 0));
    Scan(Frame(3, 1, Binary(&d)), {}, &m);
    EXPECT_EQ(m.GetResult(), nullptr);
}

TEST(FrameScanner, ASpoiltReplyIsToldWithItsNumber)
{
    struct Case
    {
        const char* what;
        std::string stream;
        int sequence; // -1: none told
    } const cases[] = {
        {"payload checksum broken", flipped(A, A.size() - 3) + B, 0x41},
        {"payload checksum itself broken", flipped(A, A.size() - 1), 0x41},
        {"a request frame (kind 2) carries no reply number",
         Frame(2, 0x41, ResultPayload(0, "A")).substr(0, A.size() - 1) + "x", -1},
        {"bad header checksum: the number is not vouched for", flipped(flipped(A, 10), A.size() - 3), -1},
        {"good frames", A + B, -1},
    };
    for (const Case& c : cases) {
        MPIMessage m;
        Scan(c.stream, {}, &m);
        std::uint8_t sequence = 0;
        const bool told = m.TakeDamagedReply(sequence);
        EXPECT_EQ(told ? int(sequence) : -1, c.sequence) << c.what;
        EXPECT_FALSE(m.TakeDamagedReply(sequence)) << c.what << ": told once";
    }
}
