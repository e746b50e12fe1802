// The thread that reads and deciphers the next buffer of an enciphered raw
// file: what it hands over is what the reader gathers and deciphers from the
// same bytes in one call, in one lane or several, and nothing of it outlives
// it, asked or not.
#include <gtest/gtest.h>

#include <QFile>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "job/RawCipherAhead.h"
#include "support/TestSupport.h"
#include "tools/BlowFish.h"

namespace {

const QByteArray kKey("L4nes&key");

// Blocks of texts of every length, as the raw file writes them.
QByteArray enciphered(int records)
{
    // One cipher object serves the whole loop: in ECB no block depends on the one before, so each
    // record deciphers alone, whatever was enciphered earlier.
    CBlowFish cipher(kKey, CBlowFish::SBlock(0, 0));
    QByteArray out;
    for (int i = 0; i < records; ++i) {
        // 53 and 400 share no factor, so the filler takes every length from 0 to 399 once in 400
        // records. Record 0 has none and is just "SP,PN0,--".
        QByteArray text = "SP,PN" + QByteArray::number(i) + ",--" + QByteArray(i * 53 % 400, char('a' + i % 26));
        CBlowFish::Pad(text);
        EXPECT_EQ(cipher.Encrypt(text, CBlowFish::ECB), 1);
        // The length is that of the padded text, low byte first: 411 characters pad to 416, stored
        // as A0 01. The two length bytes themselves stay unenciphered.
        out.append(char(text.size() & 0xFF));
        out.append(char(text.size() >> 8));
        out.append(text);
    }
    return out;
}

class RawCipherAhead : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bytes = enciphered(6000);
        path = dir.file("blocks.rae");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
        f.close();
        // Opened only after the writer has closed, since a plain descriptor doesn't see what QFile
        // still buffers.
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
    }
    void TearDown() override
    {
        // TearDown also runs when an ASSERT in SetUp failed, and then fd may still be -1.
        if (fd >= 0)
            ::close(fd);
    }

    qvtest::TempFolder dir;
    QByteArray bytes;
    QString path;
    int fd = -1;
};

TEST_F(RawCipherAhead, HandsOverWhatOneCallOnTheSameBytesGives)
{
    ASSERT_GT(bytes.size(), 1 << 20);
    const qint64 size = bytes.size();
    // Record 0 is 9 characters, padded to 16, so the second block starts at 2 + 16 = 18.
    const qint64 second = 2 + (static_cast<unsigned char>(bytes[0]) | (static_cast<unsigned char>(bytes[1]) << 8));
    // The bytes asked for, of a file the size the reader took it to be.
    struct Case
    {
        const char* what;
        // fileSize limits which blocks count, not how much is read: with 100000 given, the full
        // 256 KiB still arrive but no block may end past 100000.
        qint64 offset, chunk, fileSize;
    };
    // An offset inside a block makes cipher bytes pass for a length. What comes of that is not
    // spelled out here; it only has to match what GatherRawBlocks makes of the same bytes.
    const Case cases[] = {
        {"from the start", 0, 256 * 1024, size},
        {"from the second block", second, 256 * 1024, size},
        {"a buffer too small to share out", second, 20 * 1024, size},
        {"past the end of the file", size - 70000, 256 * 1024, size},
        {"a file taken shorter than it is", 0, 256 * 1024, 100000},
        {"from inside a block", 1, 256 * 1024, size},
        {"at the end of the file", size, 256 * 1024, size},
    };
    // One object serves all the cases of a lane count, so anything left from a larger buffer would
    // show in the smaller one after it.
    for (int lanes = 1; lanes <= 3; ++lanes) {
        auto ahead = CRawCipherAhead::Start(fd, kKey, lanes);
        ASSERT_TRUE(ahead);
        EXPECT_EQ(ahead->Lanes(), lanes);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << lanes << " lanes");
            ahead->Ask(c.offset, c.chunk, c.fileSize);
            EXPECT_TRUE(ahead->Asked(c.offset));
            const CRawCipherAhead::Buffer& b = ahead->Take();
            EXPECT_FALSE(ahead->AskedAny());

            // mid() stops at the end of the data, as the read does: 70000 bytes for the fourth
            // case, none for the last.
            const QByteArray read = bytes.mid(c.offset, c.chunk);
            EXPECT_EQ(b.got, read.size());
            EXPECT_EQ(b.bytes, read);
            std::vector<RawCipherBlock> blocks;
            RawBytes cipher;
            const size_t total =
                GatherRawBlocks(read.constData(), c.offset, c.offset + read.size(), c.offset, c.fileSize, blocks, cipher);
            // Must be fatal, as the loop below indexes both lists by the same k.
            ASSERT_EQ(b.blocks.size(), blocks.size());
            for (size_t k = 0; k < blocks.size(); ++k) {
                EXPECT_EQ(b.blocks[k].start, blocks[k].start);
                EXPECT_EQ(b.blocks[k].length, blocks[k].length);
                EXPECT_EQ(b.blocks[k].plain, blocks[k].plain);
            }
            EXPECT_EQ(b.deciphered, !blocks.empty());
            if (blocks.empty())
                continue;
            EXPECT_LE(blocks.back().start + 2 + blocks.back().length, c.fileSize);
            CBlowFish one(kKey, CBlowFish::SBlock(0, 0));
            RawBytes plain(total);
            ASSERT_EQ(one.DecryptTo(cipher.data(), plain.data(), total), 1);
            // The plain buffer may be larger than the text in it, so only the first total bytes
            // are compared.
            ASSERT_GE(b.plain.size(), total);
            EXPECT_EQ(std::memcmp(b.plain.data(), plain.data(), total), 0);
            // Only at offset 0 is the first block known to be record 0. This checks against the
            // written text, where the comparison above only shows that two decipherings agree.
            if (c.offset == 0) {
                const int m = CBlowFish::PadRemove(b.plain.data(), int(b.blocks[0].length));
                EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(b.plain.data()), m), QByteArray("SP,PN0,--"));
            }
        }
    }
}

TEST_F(RawCipherAhead, AReadErrorIsHandedOverWithNoBlocks)
{
    // A folder opens read-only, but reading from it fails, which gives a read error without a
    // damaged disk.
    const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    auto ahead = CRawCipherAhead::Start(folder, kKey, 2);
    ::close(folder); // it reads through a descriptor of its own
    ASSERT_TRUE(ahead);
    ahead->Ask(0, 64 * 1024, 1 << 20);
    const CRawCipherAhead::Buffer& b = ahead->Take();
    // -1 tells an error from the end of the file, where got is 0.
    EXPECT_EQ(b.got, -1);
    EXPECT_TRUE(b.blocks.empty());
    EXPECT_FALSE(b.deciphered);
    EXPECT_FALSE(CRawCipherAhead::Start(-1, kKey)) << "no file";
    EXPECT_FALSE(CRawCipherAhead::Start(fd, QByteArray())) << "no key";
}

// Destroyed with a buffer asked for and not taken, or after a drop, or while
// idle: its threads end with it, and the reader's descriptor stays open.
TEST_F(RawCipherAhead, NothingOutlivesIt)
{
    // Counts are compared with this one, so the test doesn't rely on starting from zero.
    const int before = CRawCipherAhead::Alive();
    for (int lanes = 1; lanes <= 3; ++lanes) {
        {
            auto ahead = CRawCipherAhead::Start(fd, kKey, lanes);
            ASSERT_TRUE(ahead);
            // One more, whatever the number of lanes: Alive() doesn't count lanes.
            EXPECT_EQ(CRawCipherAhead::Alive(), before + 1);
            ahead->Ask(0, 256 * 1024, bytes.size());
        }
        EXPECT_EQ(CRawCipherAhead::Alive(), before) << "destroyed while asked, " << lanes << " lanes";
        {
            auto ahead = CRawCipherAhead::Start(fd, kKey, lanes);
            ahead->Ask(0, 256 * 1024, bytes.size());
            ahead->Drop();
            EXPECT_FALSE(ahead->AskedAny());
            // Asked straight after the drop, when work on the first request may still be under
            // way; its result must not be taken for this one's.
            ahead->Ask(1000, 1024, bytes.size());
            EXPECT_FALSE(ahead->Asked(0));
            EXPECT_EQ(ahead->Take().offset, 1000) << "the buffer asked for last";
        }
        EXPECT_EQ(CRawCipherAhead::Alive(), before);
        // The temporary pointer is reset at once, so the object goes without ever being asked.
        CRawCipherAhead::Start(fd, kKey, lanes).reset();
        EXPECT_EQ(CRawCipherAhead::Alive(), before) << "destroyed idle";
    }
    // pread would return -1 had any of the objects closed the descriptor it was given.
    char first[2] = {};
    EXPECT_EQ(::pread(fd, first, 2, 0), 2);
}

} // namespace
