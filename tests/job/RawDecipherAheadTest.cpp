// Enciphered files read with the next buffer deciphered on a second thread:
// every record, position and damage count as the one-thread reading has
// them, whatever lies at or across the edges of the read buffers, and no
// thread left once the reader stops or goes. Also the texts a job's opening
// keeps and serves to the reading after it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sched.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>

#include "RawTestSupport.h"
#include "job/RawCipherAhead.h"
#include "job/RawReplay.h"
#include "tools/BlowFish.h"
#include "support/TestSupport.h"

namespace {

// What the reader reads first, and what the second thread reads at a time.
constexpr qint64 kBuffer = 64 * 1024;
constexpr qint64 kAheadBuffer = 4 * kBuffer;

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Offsets of the blocks of an enciphered file.
QList<qint64> blockOffsets(const QByteArray& bytes)
{
    QList<qint64> out;
    for (qint64 i = 0; i + 2 <= bytes.size();) {
        out << i;
        i += 2 + (static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return out;
}

// Where the read buffers of the two-thread reading start: each at the first
// block that did not fit whole in the buffer before.
QList<qint64> bufferStarts(const QList<qint64>& blocks, qint64 size)
{
    QList<qint64> out{0};
    for (qsizetype k = 0; k < blocks.size(); ++k) {
        const qint64 end = k + 1 < blocks.size() ? blocks[k + 1] : size;
        if (end > out.back() + (out.size() == 1 ? kBuffer : kAheadBuffer))
            out << blocks[k];
    }
    return out;
}

int workersAlive()
{
    return CRawCipherAhead::Alive();
}

// Hands over every record but those of SS and DP, and keeps what it saw.
class Interpreter : public CRawRecordInterpreter
{
public:
    Interpreter()
    {
        unseen[('S' - 'A') * 26 + ('S' - 'A')] = true;
        unseen[('D' - 'A') * 26 + ('P' - 'A')] = true;
    }
    int ReplayRecord(CTDSRaw&, const QString& line, DuzStat*) override
    {
        seen << line;
        return 1;
    }
    const bool* UnseenCodes(CTDSRaw&) override { return unseen.data(); }
    static bool Unseen(const QString& line)
    {
        return (line.startsWith(u"SS,") || line.startsWith(u"DP,")) || line == u"SS" || line == u"DP";
    }
    QStringList seen;
    std::array<bool, 26 * 26> unseen{};
};

// Records of every kind the pass tells apart: passed over or handed on,
// ASCII or not, notes, codes that are not two capitals, empty and long
// ones; over many read buffers.
QStringList mixedRecords()
{
    QStringList out;
    for (int i = 0; i < 24000; ++i) {
        switch (i % 11) {
        case 0: out << QStringLiteral("SP,PN%1,N %2,E 5.25,EL1.5,--post").arg(i).arg(i * 0.5); break;
        case 1: out << QStringLiteral("--a note %1").arg(i); break;
        case 2: out << QStringLiteral("SS,FP%1,--caf\u00e9 \u00e9t\u00e9").arg(i); break;
        case 3: out << QStringLiteral("DP,PN%1").arg(i); break;
        case 4: out << (i % 2 ? QString() : QStringLiteral("DP")); break;
        case 5: out << QStringLiteral("DP,PN%1,--").arg(i) + QString(900 + i % 100, QChar(u'x')); break;
        case 6: out << QStringLiteral("ABC,PN%1").arg(i); break;
        default:
            out << QStringLiteral("SS,OP1,FP%1,AR%2,ZE90.0000,SD12.5%3,--shot").arg(i).arg(i % 360).arg(i % 7);
            break;
        }
    }
    return out;
}

struct Reading
{
    QList<std::pair<qint64, QString>> records; // with the position of each
    int damaged = 0;
    int ahead = 0;
};

Reading readAll(CTDSRaw& reader)
{
    Reading r;
    reader.RewindRecords();
    QString line;
    qint64 at = -1;
    while (reader.ReadRecord(line, &at))
        r.records.append({at, line});
    r.damaged = reader.GetDamagedRecordCount();
    r.ahead = reader.GetBuffersDecipheredAhead();
    return r;
}

class RawDecipherAhead : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.file("job.rae");
        if (!CRawCipherAhead::CoreToSpare())
            GTEST_SKIP() << "one core: the reader reads alone (OneCoreReadsAlone)";
    }

    // The bytes of an enciphered file of these records.
    QByteArray encipher(const QStringList& records)
    {
        const QString made = dir.file("made.rae");
        QFile::remove(made);
        CTDSRaw writer;
        writer.SetEnciphered(1);
        writer.SetCipherKey(key);
        EXPECT_EQ(writer.OpenForJob(made, 1), 1);
        writer.SetFlushEachWrite(0);
        for (const QString& r : records)
            EXPECT_EQ(writer.WriteRecordText(r), 1);
        writer.Close();
        return qvtest::ReadAll(made);
    }
    // A record of `chars` ASCII characters, told apart by its number.
    static QString record(int number, int chars)
    {
        QString r = QStringLiteral("SP,PN%1,--").arg(number);
        return r + QString(chars - r.size(), QChar(u'a' + number % 26));
    }
    // Records whose blocks fill exactly one read buffer: 984 of 66 bytes
    // (60 characters and their pad) and 8 of 74.
    QStringList oneBuffer(int from = 0)
    {
        QStringList out;
        for (int i = 0; i < 992; ++i)
            out << record(from + i, i < 984 ? 60 : 64);
        return out;
    }
    // Records of every length over several buffers.
    QStringList manyBuffers()
    {
        QStringList out;
        for (int i = 0; i < 8000; ++i)
            out << record(i, 12 + i * 37 % 200);
        return out;
    }

    // The job opened on an empty file, so that the reader's first reading is
    // its own rather than the texts the job's opening kept.
    std::unique_ptr<CTDSRaw> openReader(int ahead)
    {
        const QByteArray bytes = qvtest::ReadAll(path);
        writeBytes(path, QByteArray());
        auto reader = std::make_unique<CTDSRaw>();
        reader->SetEnciphered(1);
        reader->SetCipherKey(key);
        reader->SetDecipherAhead(ahead);
        EXPECT_EQ(reader->OpenForJob(path, 1), 1);
        writeBytes(path, bytes);
        EXPECT_EQ(reader->Open(1), 1);
        return reader;
    }
    // The file read by one thread, and by two, each reader read twice (the
    // second reading serves what the first kept).
    void expectAlike(const QByteArray& bytes, const char* what, int minAhead, int maxAhead)
    {
        writeBytes(path, bytes);
        auto alone = openReader(0);
        const Reading one = readAll(*alone);
        EXPECT_EQ(one.ahead, 0) << what;
        auto two = openReader(1);
        const Reading first = readAll(*two);
        const Reading again = readAll(*two);
        EXPECT_EQ(first.records, one.records) << what;
        EXPECT_EQ(first.damaged, one.damaged) << what;
        EXPECT_GE(first.ahead, minAhead) << what;
        EXPECT_LE(first.ahead, maxAhead) << what;
        EXPECT_EQ(again.records, one.records) << what << ", read again";
        EXPECT_EQ(again.damaged, one.damaged) << what << ", read again";
    }

    RawTestApp app;
    qvtest::TempFolder dir;
    QString path;
    const QByteArray key{"K3y#ahead"};
};

TEST_F(RawDecipherAhead, FilesAtTheEdgeOfOneBufferReadAsByOneThread)
{
    const QByteArray one = encipher(oneBuffer());
    ASSERT_EQ(one.size(), kBuffer);
    const QByteArray more = encipher(oneBuffer() << record(5000, 60));
    struct Case
    {
        const char* what;
        QByteArray bytes;
        int damaged;
        int ahead; // buffers deciphered on the second thread
    };
    const Case cases[] = {
        {"exactly one buffer", one, 0, 0},
        {"one byte more", one + QByteArray(1, '\x40'), 1, 0},
        {"two length bytes more", one + QByteArray("\x40\x00", 2), 1, 1},
        {"one block more", more, 0, 1},
        {"one block more, cut", more.left(more.size() - 3), 1, 1},
        {"one block short", one.left(one.size() - 74), 0, 0},
    };
    for (const Case& c : cases) {
        expectAlike(c.bytes, c.what, c.ahead, c.ahead);
        auto reader = openReader(1);
        reader->RewindRecords();
        QString first;
        ASSERT_EQ(reader->ReadRecord(first), 1) << c.what;
        // The next buffer is asked for as soon as the first is gathered.
        EXPECT_EQ(CRawCipherAhead::Alive(), c.ahead ? 1 : 0) << c.what << ": a thread for a file of one buffer";
        const Reading r = readAll(*reader);
        EXPECT_EQ(r.damaged, c.damaged) << c.what;
    }
}

TEST_F(RawDecipherAhead, DamageInTheBuffersAheadIsFoundAtTheSameRecord)
{
    const QStringList records = manyBuffers();
    const QByteArray bytes = encipher(records);
    const QList<qint64> blocks = blockOffsets(bytes);
    ASSERT_EQ(blocks.size(), records.size());
    // A block inside the second buffer (the second thread's first), the one
    // that ran over its end, the last it held whole, and one inside the fourth.
    const QList<qint64> starts = bufferStarts(blocks, bytes.size());
    ASSERT_GT(starts.size(), 4);
    const auto blockAt = [&](qint64 offset) { return blocks.indexOf(offset); };
    const qsizetype edge = blockAt(starts[2]);
    const qsizetype second = (blockAt(starts[1]) + edge) / 2;
    const qsizetype fourth = (blockAt(starts[3]) + blockAt(starts[4])) / 2;
    const auto flipLastByte = [&](qsizetype k) {
        QByteArray b = bytes;
        const qint64 end = k + 1 < blocks.size() ? blocks[k + 1] : b.size();
        b[end - 1] = static_cast<char>(b[end - 1] ^ 0x5A);
        return b;
    };
    const auto setLength = [&](qsizetype k, int length) {
        QByteArray b = bytes;
        b[blocks[k]] = static_cast<char>(length & 0xFF);
        b[blocks[k] + 1] = static_cast<char>(length >> 8);
        return b;
    };
    QByteArray otherKey;
    {
        CTDSRaw writer; // the default key, which a reader falls back to
        writer.SetEnciphered(1);
        const QString other = dir.file("default.rae");
        ASSERT_EQ(writer.OpenForJob(other, 1), 1);
        ASSERT_EQ(writer.WriteRecordText(QStringLiteral("DP,PN-of-the-default-key")), 1);
        writer.Close();
        otherKey = qvtest::ReadAll(other);
    }
    const qint64 buffers = starts.size();
    struct Case
    {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"whole", bytes},
        {"a damaged block in the second buffer", flipLastByte(second)},
        {"a damaged block across the end of the second buffer", flipLastByte(edge)},
        {"the last whole block of the second buffer damaged", flipLastByte(edge - 1)},
        {"a length beyond any block in the second buffer", setLength(second, 0xFFFF)},
        {"a length beyond any block across the end of the second buffer", setLength(edge, 0xFFFF)},
        {"a length not of whole blocks in the fourth buffer", setLength(fourth, 67)},
        {"a zero length in the fourth buffer", QByteArray(bytes).insert(blocks[fourth], QByteArray(2, '\0'))},
        {"a block of the default key in the second buffer", QByteArray(bytes).insert(blocks[second], otherKey)},
        {"a block of the default key across the end of the second buffer",
         QByteArray(bytes).insert(blocks[edge], otherKey)},
        {"cut inside the fourth buffer", bytes.left(blocks[fourth] + 2 + 13)},
        {"cut inside a length in the fourth buffer", bytes.left(blocks[fourth] + 1)},
    };
    for (const Case& c : cases)
        expectAlike(c.bytes, c.what, 1, int(buffers) + 1);
}

// A reader that stops part-way, writes, is rewound or is destroyed leaves
// no thread behind, and reads on as one thread would.
TEST_F(RawDecipherAhead, NoThreadOutlivesTheReading)
{
    const QStringList records = manyBuffers();
    writeBytes(path, encipher(records));
    const int before = workersAlive();
    const auto readSome = [](CTDSRaw& reader, int n) {
        QStringList out;
        QString line;
        for (int i = 0; i < n && reader.ReadRecord(line); ++i)
            out << line;
        return out;
    };
    {
        auto reader = openReader(1);
        reader->RewindRecords();
        EXPECT_EQ(readSome(*reader, 1500), records.mid(0, 1500));
        EXPECT_EQ(workersAlive(), before + 1) << "the next buffer is on its way";
        EXPECT_GE(reader->GetBuffersDecipheredAhead(), 1);
        reader.reset();
        EXPECT_EQ(workersAlive(), before) << "destroyed mid-file";
    }
    {
        auto reader = openReader(1);
        reader->RewindRecords();
        readSome(*reader, 1500);
        reader->RewindRecords();
        EXPECT_EQ(workersAlive(), before) << "rewound";
        EXPECT_EQ(readSome(*reader, 10000), records);
        EXPECT_GT(reader->GetBuffersDecipheredAhead(), 2);
        EXPECT_EQ(workersAlive(), before) << "at the end of the file";
        reader->RewindRecords();
        readSome(*reader, 1500);
        reader->Close();
        EXPECT_EQ(workersAlive(), before) << "closed";
    }
    // A record written part-way is read at the end, by both readers alike.
    const auto writeBetween = [&](int ahead) {
        auto reader = openReader(ahead);
        reader->RewindRecords();
        QStringList out = readSome(*reader, 1500);
        EXPECT_EQ(reader->WriteRecordText(QStringLiteral("DP,PN-written-between")), 1);
        EXPECT_EQ(workersAlive(), before) << "written";
        out << readSome(*reader, 10000);
        return out;
    };
    const QStringList alone = writeBetween(0);
    writeBytes(path, encipher(records));
    EXPECT_EQ(writeBetween(1), alone);
    EXPECT_EQ(alone.size(), records.size() + 1);
    EXPECT_EQ(alone.back(), QStringLiteral("DP,PN-written-between"));
}

} // namespace

// On one core the reader reads alone: a thread ahead would only take turns
// with it. What it reads is the same.
TEST(RawDecipherAheadOneCore, OneCoreReadsAlone)
{
    RawTestApp app;
    qvtest::TempFolder dir;
    const QString path = dir.file("job.rae");
    {
        CTDSRaw writer;
        writer.SetEnciphered(1);
        ASSERT_EQ(writer.OpenForJob(path, 1), 1);
        writer.SetFlushEachWrite(0);
        for (int i = 0; i < 12000; ++i)
            writer.WriteRecordText(QStringLiteral("SP,PN%1,N %2,E 5,--a fence post").arg(i).arg(i * 0.5));
        writer.Close();
    }
    const QByteArray bytes = qvtest::ReadAll(path);
    // The job opened on an empty file: the reading is the reader's own, not
    // the texts the opening kept.
    const auto reading = [&](bool ahead) {
        CTDSRaw reader;
        reader.SetEnciphered(1);
        reader.SetDecipherAhead(ahead);
        writeBytes(path, QByteArray());
        EXPECT_EQ(reader.OpenForJob(path, 1), 1);
        writeBytes(path, bytes);
        reader.Open(1);
        const QStringList records = ReadRecordsAgain(reader);
        return std::make_pair(records, reader.GetBuffersDecipheredAhead());
    };
    const auto alone = reading(false);
    ASSERT_EQ(alone.first.size(), 12000);
    cpu_set_t all, one;
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const bool spare = CRawCipherAhead::CoreToSpare();
    const auto pinned = reading(true);
    ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_FALSE(spare);
    EXPECT_EQ(pinned.first, alone.first);
    EXPECT_EQ(pinned.second, 0) << "no buffer deciphered ahead on one core";
    if (CPU_COUNT(&all) > 1) {
        const auto spread = reading(true);
        EXPECT_EQ(spread.first, alone.first);
        EXPECT_GT(spread.second, 0) << "with cores to spare the next buffers come deciphered";
    }
}

// The texts a job's opening keeps of an enciphered file: every record and
// position as a reading that deciphers the file itself gives them, whichever
// records the opening's pass hands to its interpreter and which it passes
// over.
TEST(RawKeptTexts, TheOpeningsTextsReadAsTheFileItself)
{
    RawTestApp app;
    qvtest::TempFolder dir;
    const QString path = dir.file("job.rae");
    const QStringList records = mixedRecords();
    {
        CTDSRaw writer;
        writer.SetEnciphered(1);
        ASSERT_EQ(writer.OpenForJob(path, 1), 1);
        writer.SetFlushEachWrite(0);
        for (const QString& r : records)
            ASSERT_EQ(writer.WriteRecordText(r), 1);
        writer.Close();
    }
    const QByteArray clean = qvtest::ReadAll(path);
    ASSERT_GT(clean.size(), 1024 * 1024) << "several read buffers of the reader and of the thread ahead";
    // A record of a code the pass passes over whose block deciphers with the
    // job's key but is not UTF-8: damaged, though its pad is sound.
    QByteArray bad("SS,FP7,--\xff\xfe\xfd", 12);
    CBlowFish::Pad(bad);
    CBlowFish cipher(CTDSRaw::DefaultCipherKey());
    ASSERT_EQ(cipher.Encrypt(bad, 0), 1);
    const qint64 middle = blockOffsets(clean).value(records.size() / 2);
    const QByteArray notUtf8 = clean.left(middle) + char(bad.size()) + char(0) + bad + clean.mid(middle);

    struct Case
    {
        const char* what;
        QByteArray bytes;
        int damaged;
    };
    for (const Case& f : {Case{"clean", clean, 0}, Case{"a block not UTF-8", notUtf8, 1}}) {
        SCOPED_TRACE(f.what);
        // The reading of a reader whose opening kept nothing: the job opened
        // on an empty file, so every block is deciphered as it is read.
        writeBytes(path, QByteArray());
        CTDSRaw own;
        own.SetEnciphered(1);
        own.SetDecipherAhead(0);
        ASSERT_EQ(own.OpenForJob(path, 1), 1);
        writeBytes(path, f.bytes);
        ASSERT_EQ(own.Open(1), 1);
        const Reading want = readAll(own);
        own.Close();
        ASSERT_EQ(want.records.size(), records.size());
        ASSERT_EQ(want.damaged, f.damaged);
        for (qsizetype k = 0; k < records.size(); ++k)
            ASSERT_EQ(want.records[k].second, records[k]) << k;
        QStringList handedOn;
        for (const QString& r : records)
            if (!Interpreter::Unseen(r))
                handedOn << r;

        for (const bool interpreter : {false, true}) {
            for (const int ahead : {0, 1}) {
                SCOPED_TRACE(testing::Message() << (interpreter ? "with" : "without") << " an interpreter, ahead "
                                                << ahead);
                Interpreter interp;
                CTDSRaw reader;
                reader.SetEnciphered(1);
                reader.SetDecipherAhead(ahead);
                if (interpreter)
                    reader.SetRecordInterpreter(&interp);
                ASSERT_EQ(reader.OpenForJob(path, 1), 1);
                if (interpreter)
                    EXPECT_EQ(interp.seen, handedOn);
                reader.SetRecordInterpreter(nullptr);
                ASSERT_EQ(reader.Open(1), 1);
                const Reading first = readAll(reader);
                const Reading again = readAll(reader);
                reader.Close();
                ASSERT_EQ(first.records.size(), want.records.size());
                for (qsizetype k = 0; k < want.records.size(); ++k)
                    ASSERT_EQ(first.records[k], want.records[k]) << "record " << k;
                EXPECT_EQ(first.damaged, f.damaged);
                EXPECT_EQ(again.records, want.records);
            }
        }
    }
}
