// Our frames against tests/support/sdk_frames.py, a frame codec written
// apart from ours with python3-crcmod's "x-25" for both checksums: it reads
// the frames we send, and we find the frames it makes.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "SdkMessages.h"

using namespace sdktest;
using PRV7SDK::MPI::MPIMessage;

namespace {

const QString kPeer = QStringLiteral(QV_SOURCE_DIR "/tests/support/sdk_frames.py");

bool havePeer(std::string* why)
{
    if (!HavePythonModule("crcmod.predefined")) {
        *why = "python3-crcmod is not installed";
        return false;
    }
    return true;
}

QByteArray hexLine(const std::string& bytes)
{
    return QByteArray(bytes.data(), qsizetype(bytes.size())).toHex() + '\n';
}

} // namespace

TEST(FramePeer, PeerReadsOurFrames)
{
    std::string why;
    if (!havePeer(&why))
        GTEST_SKIP() << why;

    struct Sent
    {
        std::string frame;
        std::uint8_t sequence;
        QJsonObject tree;
    };
    std::vector<Sent> sent;
    // The worked request first, then random dictionaries under every
    // sequence byte the counter gives.
    {
        MPIMessage ping;
        ping.RequestPing();
        ASSERT_TRUE(ping.Encode());
        sent.push_back({FrameBytes(ping), 0, Describe(ping.GetDictionary().get())});
    }
    TreeMaker random(53);
    for (int n = 0; n < 150; ++n) {
        MPIMessage m;
        m.RequestNTRIPClientConfigurationSet("h", n, "u", "p", "m");
        Tree tree = random.MakeDictionary(4);
        m.GetDictionary()->Set("extra", tree.release());
        m.AssignSequence();
        ASSERT_TRUE(m.Encode());
        sent.push_back({FrameBytes(m), m.GetSequence(), Describe(m.GetDictionary().get())});
    }
    QByteArray input;
    for (const Sent& s : sent)
        input += hexLine(s.frame);
    QByteArray output;
    ASSERT_TRUE(RunPython({kPeer, "parse"}, input, &output, &why)) << why;
    const QList<QByteArray> lines = output.trimmed().split('\n');
    ASSERT_EQ(lines.size(), qsizetype(sent.size()));
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const QJsonArray frames = QJsonDocument::fromJson(lines[qsizetype(i)]).array();
        ASSERT_EQ(frames.size(), 1) << Hex(sent[i].frame);
        const QJsonObject f = frames[0].toObject();
        EXPECT_EQ(f["kind"].toInt(), 2) << i;
        EXPECT_EQ(f["sequence"].toInt(), sent[i].sequence) << i;
        EXPECT_EQ(f["length"].toInt(), int(sent[i].frame.size()) - 13) << i;
        EXPECT_TRUE(f["header_ok"].toBool()) << i;
        EXPECT_TRUE(f["payload_ok"].toBool()) << i;
        EXPECT_EQ(f["reserved"].toArray(), (QJsonArray{0, 0, 0})) << i;
        EXPECT_EQ(f["trailing"].toInt(-1), 0) << i;
        EXPECT_EQ(f["tree"].toObject(), sent[i].tree) << i;
    }
}

TEST(FramePeer, WeFindThePeersFrames)
{
    std::string why;
    if (!havePeer(&why))
        GTEST_SKIP() << why;
    QByteArray output;
    ASSERT_TRUE(RunPython({kPeer, "make", "80", "5"}, {}, &output, &why)) << why;
    const QList<QByteArray> lines = output.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 80);

    struct Made
    {
        std::size_t end;
        int kind;
        int sequence;
        QJsonObject tree;
    };
    std::vector<Made> made;
    std::string stream;
    std::mt19937 rng(17);
    for (const QByteArray& line : lines) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        // Junk between frames, without a first start byte.
        for (int n = std::uniform_int_distribution<int>(0, 6)(rng); n > 0; --n) {
            const char c = char(std::uniform_int_distribution<int>(0, 255)(rng));
            stream.push_back(c == 0x09 ? 0x17 : c);
        }
        stream += QByteArray::fromHex(o["frame"].toString().toLatin1()).toStdString();
        made.push_back({stream.size() - 1, o["kind"].toInt(), o["sequence"].toInt(), o["tree"].toObject()});
    }

    // Pieces of random sizes, as a serial port delivers them.
    std::vector<std::size_t> pieces;
    for (std::size_t fed = 0; fed < stream.size();) {
        pieces.push_back(std::size_t(std::uniform_int_distribution<int>(1, 300)(rng)));
        fed += pieces.back();
    }
    MPIMessage m;
    auto buffer = PRV7SDK::IOBuffer::Create();
    buffer->Allocate(16192);
    std::size_t fed = 0, consumed = 0, next = 0;
    int sequence = 0;
    for (std::size_t piece : pieces) {
        const std::size_t n = std::min(piece, stream.size() - fed);
        ASSERT_TRUE(buffer->Append(stream.data() + fed, std::int32_t(n)));
        fed += n;
        std::int32_t end = -1;
        while (m.ParseFrame(buffer->data, buffer->fill, end)) {
            ASSERT_LT(next, made.size());
            const Made& expect = made[next++];
            EXPECT_EQ(consumed + std::size_t(end), expect.end) << next;
            if (expect.kind == 3)
                sequence = expect.sequence;
            EXPECT_EQ(m.GetSequence(), sequence) << next;
            Tree tree(Build(expect.tree));
            EXPECT_TRUE(SameTree(m.GetDictionary().get(), tree.get())) << next;
            // The peer sends results, errors and notifications, some of the
            // last without the function name that makes them usable.
            const auto* dict = static_cast<const BDictionaryC*>(tree.get());
            const auto* type = dynamic_cast<const BAtomC*>(dict->Get("type"));
            const auto* function = dynamic_cast<const BAtomC*>(dict->Get("function"));
            ASSERT_NE(type, nullptr);
            if (type->StringValue() == "rpc-result") {
                EXPECT_EQ(m.GetType(), PRV7SDK::MPI::RPC_RESULT) << next;
                EXPECT_NE(m.GetResult(), nullptr) << next;
            } else if (type->StringValue() == "rpc-error") {
                EXPECT_EQ(m.GetType(), PRV7SDK::MPI::RPC_ERROR) << next;
            } else if (!function) {
                EXPECT_EQ(m.GetType(), PRV7SDK::MPI::MESSAGE_NONE) << next;
            } else {
                EXPECT_EQ(m.GetType(), PRV7SDK::MPI::RPC_CALLBACK) << next;
                const std::string& name = function->StringValue();
                EXPECT_EQ(m.GetProcedure(), name == "pong" ? 2 : name == "obsPosition" ? 3 : 0) << name;
            }
            consumed += std::size_t(end) + 1;
            buffer->Consume(end + 1);
        }
    }
    EXPECT_EQ(next, made.size());
}
