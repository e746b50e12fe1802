// Our bencode against python3-fastbencode, a codec we did not write: its
// encoding of our random trees equals ours and it reads ours back, and we
// read what it writes of trees of its own. It knows no 'f' or 't' atoms, so
// these trees hold integers, byte strings, lists and dictionaries.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "SdkTrees.h"

namespace {

const QString kPeer = QStringLiteral(QV_SOURCE_DIR "/tests/gnss/sdk/bencode_peer.py");

bool havePeer(std::string* why)
{
    if (!sdktest::HavePythonModule("fastbencode")) {
        *why = "python3-fastbencode is not installed";
        return false;
    }
    return true;
}

} // namespace

TEST(BencodePeer, FastbencodeWritesAndReadsOurTrees)
{
    std::string why;
    if (!havePeer(&why))
        GTEST_SKIP() << why;
    sdktest::TreeMaker random(29, false);
    std::vector<std::string> encoded;
    QByteArray input;
    for (int n = 0; n < 200; ++n) {
        sdktest::Tree tree = n % 4 ? random.MakeDictionary(4) : random.Make(4);
        encoded.push_back(sdktest::Bencode(tree.get()));
        input += QByteArray(encoded.back().data(), qsizetype(encoded.back().size())).toHex() + ' ' +
                 QJsonDocument(sdktest::Describe(tree.get())).toJson(QJsonDocument::Compact) + '\n';
    }
    QByteArray output;
    ASSERT_TRUE(sdktest::RunPython({kPeer, "check"}, input, &output, &why)) << why;
    const QList<QByteArray> lines = output.trimmed().split('\n');
    ASSERT_EQ(lines.size(), qsizetype(encoded.size()));
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].toStdString(), std::to_string(i) + ": ok") << sdktest::Hex(encoded[std::size_t(i)]);
}

TEST(BencodePeer, WeReadWhatFastbencodeWrites)
{
    std::string why;
    if (!havePeer(&why))
        GTEST_SKIP() << why;
    QByteArray output;
    ASSERT_TRUE(sdktest::RunPython({kPeer, "make", "200", "31"}, {}, &output, &why)) << why;
    const QList<QByteArray> lines = output.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 200);
    for (const QByteArray& line : lines) {
        const qsizetype blank = line.indexOf(' ');
        ASSERT_GT(blank, 0);
        const std::string theirs = QByteArray::fromHex(line.left(blank)).toStdString();
        QJsonParseError error;
        const QJsonDocument desc = QJsonDocument::fromJson(line.mid(blank + 1), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        sdktest::Tree expected(sdktest::Build(desc.object()));

        BDecoderC dec;
        sdktest::Tree ours(dec.Decode(theirs, 0));
        ASSERT_TRUE(ours) << sdktest::Hex(theirs);
        EXPECT_TRUE(sdktest::SameTree(ours.get(), expected.get())) << sdktest::Hex(theirs);
        EXPECT_EQ(dec.Position(), theirs.size());
        // Built through our own adders, the tree encodes to fastbencode's bytes.
        EXPECT_EQ(sdktest::Hex(sdktest::Bencode(expected.get())), sdktest::Hex(theirs));
    }
}
