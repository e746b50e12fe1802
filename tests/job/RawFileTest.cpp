// The raw file itself: open and close rules, encodings, conversion of old
// files, enciphered blocks, damaged files, field access, angles, backups.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <bit>
#include <charconv>
#include <vector>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <stdlib.h>

#include "RawTestSupport.h"
#include "support/TestSupport.h"
#include "tools/BlowFish.h"
#include "tools/IniConfig.h"

namespace {

// ASSERT_TRUE returns only from this helper, so the calling test goes on after a failed open,
// though it is marked failed. The file object closes as the helper ends, which puts the bytes on
// the disk before the caller opens the same path. Whatever the file held before is gone.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Puts the low byte first whatever the byte order of the machine: U+6E2C becomes 2C 6E. No
// byte-order mark is added; the caller sets FF FE in front.
QByteArray utf16le(const QString& s)
{
    QByteArray out;
    for (QChar c : s) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

// Offsets of the blocks of an enciphered file; empty when the layout is broken.
QList<qint64> blockOffsets(const QByteArray& bytes)
{
    QList<qint64> out;
    qint64 i = 0;
    while (i < bytes.size()) {
        // A single byte left at the end cannot hold a two-byte length, so the whole layout counts
        // as broken rather than the offsets found so far being returned.
        if (i + 2 > bytes.size())
            return {};
        const int n = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (n == 0 || n % 8 != 0 || i + 2 + n > bytes.size())
            return {};
        // The offset is that of the length field, not of the cipher text, which starts two bytes
        // later. A block of 48 bytes at offset 0 puts the next offset at 50.
        out << i;
        i += 2 + n;
    }
    return out;
}

// Each test gets its own application, folder and raw file object. Members go in reverse order, so
// the raw file object is destroyed before the folder its file lies in and before the application
// whose settings it works with.
class RawFile : public ::testing::Test
{
protected:
    RawTestApp app;
    qvtest::TempFolder dir;
    CTDSRaw raw;
    // The record that the point below is written as: the point takes east before north, so 2.0
    // lands in the E field and 1.0 in the N field. The text tells the encodings apart: U+00DF is
    // one byte in 8-bit text and two in UTF-8, while U+6E2C does not fit in 8 bits at all.
    const QString sp = QString::fromUtf8("SP,PN5,N 1.0000,E 2.0000,EL3.0000,--Stra\u00dfe \u6e2c");
    Pnt point{"5", 2.0, 1.0, 3.0, QString::fromUtf8("Stra\u00dfe \u6e2c")};
};

TEST_F(RawFile, EachWriteOpensAndClosesUnlessABatchIsOpen)
{
    const QString path = dir.file("job.raw");
    ASSERT_EQ(raw.OpenForJob(path, 1), 1);
    EXPECT_FALSE(raw.IsOpen());
    raw.WriteDPRecord("1");
    raw.WriteDPRecord("2");
    EXPECT_FALSE(raw.IsOpen()) << "single writes leave the file closed";
    EXPECT_EQ(ReadAllRecords(path), (QStringList{"DP,PN1", "DP,PN2"}));

    ASSERT_EQ(raw.Open(1), 1);
    EXPECT_EQ(raw.Open(1), 1) << "already open";
    raw.SetFlushEachWrite(0);
    // Taken after the file is open and before the first record of the batch, so that any growth
    // from here on comes from the batch.
    const qint64 before = QFileInfo(path).size();
    // At one byte a character these are 10 records of 7 bytes and 90 of 8, 790 bytes in all, few
    // enough to wait in memory until something flushes them.
    for (int i = 0; i < 100; ++i)
        raw.WriteDPRecord(QString::number(i));
    EXPECT_TRUE(raw.IsOpen()) << "a batch keeps the file open";
    EXPECT_EQ(QFileInfo(path).size(), before) << "without per-record flushing the records wait";
    raw.SetFlushEachWrite(1);
    EXPECT_GT(QFileInfo(path).size(), before) << "switching flushing on flushes at once";
    raw.WriteDPRecord("x");
    // The switch above has already emptied the batch, and x has been flushed by its own write, so
    // growth past this size can only come from y.
    const qint64 afterOne = QFileInfo(path).size();
    raw.WriteDPRecord("y");
    EXPECT_GT(QFileInfo(path).size(), afterOne) << "with flushing on every record reaches the file";
    raw.Close();
    // Two single records, the hundred of the batch, then x and y.
    EXPECT_EQ(ReadAllRecords(path).size(), 104);
}

TEST_F(RawFile, NoPathNoFile)
{
    // No job has been opened on this object yet, so it has no path to open.
    EXPECT_EQ(raw.Open(1), 0);
    EXPECT_EQ(raw.WriteLine("DP,PN%d", 1), 0);
    // Folders on the way to the file are not created. The refused open must also clear the path,
    // or later writes would go on trying it.
    EXPECT_EQ(raw.OpenForJob(dir.file("missing/folder/job.raw"), 1), 0);
    EXPECT_TRUE(raw.GetPath().isEmpty()) << "a job whose raw file cannot open runs without one";
}

TEST_F(RawFile, NewFilesTakeTheEncodingSetting)
{
    // The bytes are those of the whole file after one record: the mark, the text and a single line
    // feed.
    struct Case { int setting; QByteArray bytes; };
    const Case cases[] = {
        {2, QByteArray("\xEF\xBB\xBF") + sp.toUtf8() + "\n"},
        {3, QByteArray("\xFF\xFE") + utf16le(sp + "\n")},
        // An 8-bit new file is made UTF-8 at its next open, as any old file.
        {0, QByteArray("\xEF\xBB\xBF") + sp.toUtf8() + "\n"},
    };
    for (const Case& c : cases) {
        // Set before the job is opened, because opening creates the file and thereby fixes its
        // first encoding.
        app.encoding = c.setting;
        const QString path = dir.file(QStringLiteral("enc%1.raw").arg(c.setting));
        CTDSRaw r;
        ASSERT_EQ(r.OpenForJob(path, 1), 1);
        r.WriteSPRecord(point);
        // The write has closed the file, so its bytes can be compared at once. With setting 0 the
        // record must go in after the conversion: U+6E2C comes out whole here, which an 8-bit file
        // could not have kept.
        EXPECT_EQ(qvtest::ReadAll(path), c.bytes) << c.setting;
        // A second append must go on in the same encoding and put no second mark between the
        // records, which the reading below would show as a stray character.
        r.WriteDPRecord("6");
        EXPECT_EQ(ReadAllRecords(path), (QStringList{sp, "DP,PN6"})) << c.setting;
    }
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.raw1*"}).isEmpty()) << "no converted leftovers";
}

TEST_F(RawFile, OldEightBitFileIsConvertedKeepingItsName)
{
    const QString path = dir.file("Old Job.RAW");
    writeBytes(path, qvtest::ReadAll(qvtest::dataFile("rawfile/old_latin1.raw")));
    ASSERT_EQ(raw.OpenForJob(path, 1), 1);
    // The conversion belongs to opening the job, so the encoding has changed before anything is
    // written.
    EXPECT_EQ(raw.GetEncoding(), CTDSRaw::EncUtf8);
    EXPECT_EQ(raw.GetPath(), path) << "the path keeps its case";
    const QByteArray bytes = qvtest::ReadAll(path);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // The literal is split because a hex escape takes in every hex digit that follows, and the e
    // of the word is one. The old line ends, carriage return included, stay as they were; the
    // conversion touches characters only.
    EXPECT_TRUE(bytes.contains("--Stra\xC3\x9F" "e\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Old Job.RAW"}) << "the temporary file is gone";
    // The appended record ends in a bare line feed after lines ending in CR LF. Reading must take
    // both and hand out neither, as the four records below show.
    raw.WriteDPRecord("2");
    EXPECT_EQ(ReadAllRecords(path), (QStringList{"JB,NMold,DT02-06-2018,TM10:11:12",
                                                 QString::fromUtf8("SP,PN1,N 1.0000,E 2.0000,EL3.0000,--Stra\u00dfe"),
                                                 "--note", "DP,PN2"}));
}

TEST_F(RawFile, UnmarkedUtf8IsNotRecodedTwice)
{
    const QString path = dir.file("job.raw");
    writeBytes(path, qvtest::ReadAll(qvtest::dataFile("rawfile/utf8_nomark.raw")));
    ASSERT_EQ(raw.OpenForJob(path, 1), 1);
    // Only the three bytes of the mark are added. Taking the text for 8-bit would encode each byte
    // again, turning a pair such as C3 9F into C3 83 C2 9F.
    EXPECT_EQ(qvtest::ReadAll(path),
              QByteArray("\xEF\xBB\xBF") + qvtest::ReadAll(qvtest::dataFile("rawfile/utf8_nomark.raw")));
}

TEST_F(RawFile, RaeNamesAreNeverConverted)
{
    // The extension is in capitals, so the rule for these names has to hold whatever their case.
    // Enciphering is not switched on: the name alone keeps the file from being converted, and its
    // lines are still read as plain text.
    const QString path = dir.file("job.RAE");
    const QByteArray old = qvtest::ReadAll(qvtest::dataFile("rawfile/old_latin1.raw"));
    writeBytes(path, old);
    ASSERT_EQ(raw.OpenForJob(path, 1), 1);
    EXPECT_EQ(qvtest::ReadAll(path), old);
    EXPECT_EQ(raw.GetEncoding(), CTDSRaw::EncAnsi);
    // It goes on as 8-bit text: one byte a character, '?' for what 8 bits cannot hold.
    raw.WriteSPRecord(point);
    // U+00DF goes in as the single byte DF and U+6E2C as a question mark, so this text cannot be
    // recovered from the file. The split literal keeps the e out of the hex escape.
    EXPECT_TRUE(qvtest::ReadAll(path).endsWith("--Stra\xDF"
                                               "e ?\n"));
    // Three records of the old file and the one appended.
    EXPECT_EQ(ReadAllRecords(path).size(), 4);
}

TEST_F(RawFile, EnciphereedFileRoundTripAndLayout)
{
    const QString path = dir.file("job.rae");
    raw.SetEnciphered(1);
    ASSERT_EQ(raw.OpenForJob(path, 1), 1);
    raw.WriteSPRecord(point);
    // An empty note is still a record: it is stored as its two dashes and takes a block of its
    // own, which is why three blocks are expected.
    raw.WriteNote("");
    raw.WriteDPRecord("6");
    const QByteArray bytes = qvtest::ReadAll(path);
    const QList<qint64> blocks = blockOffsets(bytes);
    ASSERT_EQ(blocks.size(), 3) << "every record is one block, nothing between them";
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));

    // The first block by hand: little-endian length, then the padded record.
    const int n = static_cast<unsigned char>(bytes[0]) | (static_cast<unsigned char>(bytes[1]) << 8);
    // The padded length counts UTF-8 bytes, not characters: this record has 44 characters but 47
    // bytes. Working from the character count would give too small a block.
    EXPECT_EQ(n, CBlowFish::PaddedLength(sp.toUtf8().size()));
    QByteArray block = bytes.mid(2, n);
    // No key was set on the writer, so the block is under the default key, with the cipher started
    // from a zero block.
    CBlowFish bf(CTDSRaw::DefaultCipherKey(), CBlowFish::SBlock(0, 0));
    ASSERT_EQ(bf.Decrypt(block, 0), 1);
    // Removing the padding also shortens the block in place; a negative result means that the
    // padding does not fit, the usual sign of a wrong key or of damage.
    ASSERT_GE(CBlowFish::PadRemove(block), 0);
    EXPECT_EQ(CBlowFish::Convert1(block), sp);

    EXPECT_EQ(ReadAllRecords(path, 1), (QStringList{sp, "--", "DP,PN6"}));
    // Starts at -1, so that the 0 expected below must have been stored by the reading and cannot
    // be left over from here.
    int damaged = -1;
    EXPECT_TRUE(ReadAllRecords(path, 1, "NotTheKy", &damaged).size() == 3)
        << "files of the default key stay readable under another key";
    EXPECT_EQ(damaged, 0);
}

TEST_F(RawFile, KeyIsASetting)
{
    const QString path = dir.file("job.rae");
    // The configuration is shared by the whole process, so entries of earlier tests are dropped
    // before the three of this one are set.
    config_freeAll();
    config_setItemValue("SETTINGS", "RawFileKey", "Zq8!mN2w");
    config_setItemBoolValue("SETTINGS", "TimeStamp", 1);
    config_setItemBoolValue("SETTINGS", "EP+Record", 0);
    raw.ReadSettings();
    // Freed before the values are checked: the raw file must hold its own copies and not lean on
    // the configuration's memory.
    config_freeAll();
    EXPECT_EQ(raw.GetCipherKey(), QByteArray("Zq8!mN2w"));
    EXPECT_EQ(raw.GetTimeStamp(), 1);
    EXPECT_EQ(raw.GetIncludeNotes(), 1) << "a missing key leaves the value";
    EXPECT_EQ(raw.GetEPLongForm(), 0);
    // Off again, so that the file holds just the one record expected when it is read back.
    raw.SetTimeStamp(0);
    raw.SetEnciphered(1);
    ASSERT_EQ(raw.OpenForJob(path, 1), 1);
    raw.WriteDPRecord("1");
    int damaged = 0;
    EXPECT_EQ(ReadAllRecords(path, 1, "Zq8!mN2w"), QStringList{"DP,PN1"});
    EXPECT_TRUE(ReadAllRecords(path, 1, QByteArray(), &damaged).isEmpty()) << "another key reads nothing";
    EXPECT_EQ(damaged, 1);

    // The configuration is empty at this point, so whatever is found in it below was put there by
    // this call.
    raw.WriteSettings();
    EXPECT_EQ(config_getItemBoolValue("SETTINGS", "IncludeNotes"), 1);
    EXPECT_TRUE(config_getItemValue("SETTINGS", "RawFileKey").isEmpty()) << "the key is never written out";
    config_freeAll();
}

// Starts each test from a sound enciphered file of three records. SetUp leaves its bytes and the
// offsets of its length fields in the members, and a test damages copies of those bytes and writes
// them over the same path.
class DamagedRae : public RawFile
{
protected:
    void SetUp() override
    {
        path = dir.file("job.rae");
        raw.SetEnciphered(1);
        ASSERT_EQ(raw.OpenForJob(path, 1), 1);
        for (const QString& r : records)
            raw.WriteRecordText(r);
        bytes = qvtest::ReadAll(path);
        blocks = blockOffsets(bytes);
        // The tests index blocks 1 and 2 directly, so a wrong count has to stop them here.
        ASSERT_EQ(blocks.size(), 3);
    }
    QString path;
    QByteArray bytes;
    QList<qint64> blocks;
    // Initialised with the object, hence ready when SetUp runs, although it is declared last.
    const QStringList records{"SP,PN1,N 1.0000,E 2.0000,EL3.0000,--first point",
                              "SP,PN2,N 4.0000,E 5.0000,EL6.0000,--second point",
                              "SP,PN3,N 7.0000,E 8.0000,EL9.0000,--third point"};
};

TEST_F(DamagedRae, DamagedRecordsAreSkippedAndTheRestRead)
{
    struct Case
    {
        const char* what;
        // Takes the bytes by value and returns the changed copy, so every case starts from the
        // sound file and not from the damage of the case before.
        std::function<QByteArray(QByteArray)> damage;
        QStringList expected;
    };
    // Offsets of the length fields of records 2 and 3. Record 2 therefore takes the bytes from b2
    // to b3 - 1, its cipher text starting at b2 + 2.
    const qint64 b2 = blocks[1], b3 = blocks[2];
    const Case cases[] = {
        {"last cipher block of record 2",
         [&](QByteArray b) {
             // The byte before b3 is the last of record 2. Each group of eight bytes is deciphered
             // on its own, so the change scrambles just the final group, but that is where the
             // padding sits and the record can no longer be accepted.
             b[b3 - 1] = static_cast<char>(b[b3 - 1] ^ 0x5A);
             return b;
         },
         {records[0], records[2]}},
        {"length of record 2 beyond the buffer",
         [&](QByteArray b) {
             // Both bytes FF make a length of 65535, far past the end of this file. The length
             // cannot lead to record 3, so the reader has to find the next sound block another
             // way.
             b[b2] = '\xFF';
             b[b2 + 1] = '\xFF';
             return b;
         },
         {records[0], records[2]}},
        {"length of record 2 shortened",
         [&](QByteArray b) {
             // Still a multiple of eight and inside the file, so the length itself looks right.
             // Following it ends eight bytes before b3, in the middle of cipher text, and the
             // reader must get from there back to record 3.
             b[b2] = static_cast<char>(static_cast<unsigned char>(b[b2]) - 8);
             return b;
         },
         {records[0], records[2]}},
        {"length of record 2 not whole blocks",
         [&](QByteArray b) {
             // Adding 3 to a multiple of eight gives a length that no enciphered record can have,
             // so it can be refused before anything is deciphered.
             b[b2] = static_cast<char>(static_cast<unsigned char>(b[b2]) + 3);
             return b;
         },
         {records[0], records[2]}},
        {"file cut inside record 3", [&](QByteArray b) { return b.left(b3 + 9); }, {records[0], records[1]}},
        {"file cut inside a length field", [&](QByteArray b) { return b.left(b3 + 1); }, {records[0], records[1]}},
        {"zero length block", [&](QByteArray b) { return b.insert(b2, QByteArray(2, '\0')); }, records},
    };
    // Of the two cuts, b3 + 9 keeps the length of record 3 and seven bytes of its first group,
    // while b3 + 1 keeps half a length. The inserted zero length costs no record, yet it must
    // still be counted as damage.
    for (const Case& c : cases) {
        writeBytes(path, c.damage(bytes));
        int damaged = 0;
        EXPECT_EQ(ReadAllRecords(path, 1, QByteArray(), &damaged), c.expected) << c.what;
        // A lower bound only: while the reader searches for the next sound block it may count one
        // damaged place more than once.
        EXPECT_GE(damaged, 1) << c.what;
    }
    // The sound bytes again, to show that the losses above came from the damage and that an intact
    // file counts none.
    writeBytes(path, bytes);
    int damaged = -1;
    EXPECT_EQ(ReadAllRecords(path, 1, QByteArray(), &damaged), records);
    EXPECT_EQ(damaged, 0);
}

// The reading after a replay takes the texts the replay deciphered; they must
// never stand in for what the file holds once it changed, and must read as
// the blocks read (non-ASCII text, a block of the default key).
TEST_F(RawFile, EncipheredReadingAfterAReplayReadsTheFileAsItIs)
{
    const QString path = dir.file("job.rae");
    const QString other = dir.file("other.rae");
    // Reads through the object it is given instead of opening a new one, so texts kept from that
    // object's replay are in play.
    auto readAgain = [](CTDSRaw& r, int* damaged = nullptr) { return ReadRecordsAgain(r, damaged); };
    {
        // Under the default key, so that the reader's own key falls back to it.
        CTDSRaw writer;
        writer.SetEnciphered(1);
        ASSERT_EQ(writer.OpenForJob(path, 1), 1);
        writer.WriteRecordText(sp);
        writer.WriteRecordText("DP,PN6");
        CTDSRaw second;
        second.SetEnciphered(1);
        ASSERT_EQ(second.OpenForJob(other, 1), 1);
        second.WriteRecordText("DP,PN7");
        second.WriteRecordText("DP,PN8");
    }
    CTDSRaw reader;
    reader.SetEnciphered(1);
    // Not the key the file was written with, so each of its blocks is read by falling back to the
    // default key. This must work for the kept texts as well as for blocks deciphered anew.
    reader.SetCipherKey("NotTheKy");
    ASSERT_EQ(reader.OpenForJob(path, 1), 1);
    // Opening the job has run the replay and closed the file again; from here the handle stays
    // open over the appends that follow.
    ASSERT_EQ(reader.Open(1), 1);
    EXPECT_EQ(readAgain(reader), (QStringList{sp, "DP,PN6"}));
    EXPECT_EQ(readAgain(reader), (QStringList{sp, "DP,PN6"})) << "read twice, the same records";

    // Goes in under the reader's own key, so the file now holds blocks of two keys: the first two
    // under the default one, the third under this one.
    reader.WriteRecordText("DP,PN9");
    EXPECT_EQ(readAgain(reader), (QStringList{sp, "DP,PN6", "DP,PN9"})) << "its own record";

    {
        CTDSRaw outside; // another handle on the same file
        outside.SetEnciphered(1);
        outside.SetCipherKey("NotTheKy");
        ASSERT_EQ(outside.OpenForJob(path, 1), 1);
        outside.WriteRecordText("DP,PN10");
    }
    // The reader had its file open while the other object appended. Texts kept for the first three
    // blocks do not cover the fourth, which has to come from the file.
    EXPECT_EQ(readAgain(reader), (QStringList{sp, "DP,PN6", "DP,PN9", "DP,PN10"})) << "a record from outside";

    // The file replaced by another one of the same length.
    reader.Close();
    const QByteArray replaced = qvtest::ReadAll(other);
    QByteArray now = qvtest::ReadAll(path);
    // Exchanges as many bytes at the front as it puts in, so the length stays the same and a
    // comparison of sizes alone would not notice the new content.
    now.replace(0, replaced.size(), replaced);
    // Removed first, so that the bytes go into a newly created file rather than over the one the
    // reader knew.
    ASSERT_TRUE(QFile::remove(path));
    writeBytes(path, now);
    ASSERT_EQ(reader.Open(1), 1);
    int damaged = -1;
    const QStringList read = readAgain(reader, &damaged);
    // Just the first two records are compared. The bytes behind them start somewhere inside an old
    // block, and what can still be read there is not fixed; the next check only asks that reading
    // again gives the same.
    EXPECT_EQ(read.mid(0, 2), (QStringList{"DP,PN7", "DP,PN8"})) << "the file as it is now";
    EXPECT_EQ(readAgain(reader), read);
    reader.Close();
}

// The blocks of a file one at a time, each under the key or else the default
// key, a block neither reads skipped: what a reader must read, however it
// deciphers them together.
QStringList blocksOneByOne(const QByteArray& bytes, const QByteArray& key)
{
    // The yardstick for the long-file test. It trusts every length field and steps by it, so it
    // suits files whose lengths are intact: bytes changed inside a block, a cut end, or whole
    // blocks put in. It does not search for the next block after a wrong length.
    QStringList out;
    CBlowFish own(key, CBlowFish::SBlock(0, 0));
    CBlowFish fallback(CTDSRaw::DefaultCipherKey(), CBlowFish::SBlock(0, 0));
    for (qint64 at = 0; at + 2 <= bytes.size();) {
        const int n = static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
        // The own key is tried first, as it is the likely one. Each try starts from a fresh copy,
        // since deciphering and removing the padding both change the block in place.
        for (CBlowFish* bf : {&own, &fallback}) {
            QByteArray block = bytes.mid(at + 2, n);
            // A block cut by the end of the file comes out of mid() shorter than its length says.
            // A last group of fewer than eight bytes is left enciphered.
            for (int i = 0; i + 8 <= block.size(); i += 8) {
                auto* p = reinterpret_cast<unsigned char*>(block.data() + i);
                // The two halves of a group are taken high byte first, unlike the length field,
                // which is stored low byte first.
                CBlowFish::SBlock b((std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3],
                                    (std::uint32_t(p[4]) << 24) | (p[5] << 16) | (p[6] << 8) | p[7]);
                bf->DecryptBlock(b);
                for (int k = 0; k < 4; ++k) {
                    p[k] = static_cast<unsigned char>(b.m_uil >> (24 - 8 * k));
                    p[4 + k] = static_cast<unsigned char>(b.m_uir >> (24 - 8 * k));
                }
            }
            QStringDecoder utf8(QStringDecoder::Utf8);
            // Padding that does not fit rules out this key and moves on to the next one; after the
            // second key the block is simply left out.
            if (CBlowFish::PadRemove(block) < 0)
                continue;
            const QString text = utf8.decode(block);
            // A wrong key can leave bytes that happen to pass as padding, so the text must also be
            // valid UTF-8 before it counts. The break keeps a block from being listed under both
            // keys.
            if (!utf8.hasError()) {
                out << text;
                break;
            }
        }
        // Steps over the block whether or not a key read it, so one bad record does not hide those
        // after it.
        at += 2 + n;
    }
    return out;
}

// Many blocks are deciphered in one call and kept for the reading after: a
// long file of records of every length, across many read buffers, reads as
// its blocks do one by one, when whole, cut, damaged or of two keys, and
// reads the same again.
TEST_F(RawFile, LongEncipheredFilesReadAsTheirBlocksOneByOne)
{
    const QByteArray key("K3y#long");
    const QString path = dir.file("long.rae");
    QStringList written;
    {
        CTDSRaw writer;
        writer.SetEnciphered(1);
        writer.SetCipherKey(key);
        ASSERT_EQ(writer.OpenForJob(path, 1), 1);
        writer.SetFlushEachWrite(0);
        for (int i = 0; i < 3000; ++i) {
            // As 37 and 300 share no factor, the filler takes each length from 0 to 299 once in
            // every 300 records, ten times in all, so blocks end at many different places relative
            // to the read buffers.
            QString r = QStringLiteral("SP,PN%1,N 1.0000,E 2.0000,--").arg(i) + QString(i * 37 % 300, QChar(u'a' + i % 26));
            // Records 5, 102, 199 and so on carry text outside ASCII, so both kinds of text occur
            // throughout the file.
            if (i % 97 == 5)
                r += QString::fromUtf8(" Stra\u00dfe \u6e2c");
            ASSERT_EQ(writer.WriteRecordText(r), 1);
            written << r;
        }
        writer.Close();
    }
    const QByteArray bytes = qvtest::ReadAll(path);
    const QList<qint64> blocks = blockOffsets(bytes);
    ASSERT_EQ(blocks.size(), written.size());
    ASSERT_GT(bytes.size(), 4 * 64 * 1024) << "several read buffers";
    // The yardstick is itself checked against the texts that were written before the damaged files
    // are judged by it.
    ASSERT_EQ(blocksOneByOne(bytes, key), written);

    // The block that runs over the end of the first read buffer, and one
    // inside the third.
    qsizetype edge = 0;
    // Stops at the last block starting at or before 65536. The next one starts beyond, so this
    // block reaches over the end of the first 64 KB.
    while (edge + 1 < blocks.size() && blocks[edge + 1] <= 64 * 1024)
        ++edge;
    const qsizetype inside = blocks.size() / 2;
    QByteArray defaultKeyBlock;
    {
        const QString other = dir.file("default.rae");
        CTDSRaw writer;
        writer.SetEnciphered(1);
        ASSERT_EQ(writer.OpenForJob(other, 1), 1);
        ASSERT_EQ(writer.WriteRecordText(QStringLiteral("DP,PN-of-the-default-key")), 1);
        writer.Close();
        // The file holds one record, so its bytes are one complete block with its length field and
        // can be put in at any block offset of another file.
        defaultKeyBlock = qvtest::ReadAll(other);
    }
    // Changes the last byte of a record, found as the byte before the next block's offset, or
    // before the end of the file for the last record. The length field stays intact, so exactly
    // one record is lost.
    const auto damageLastBlock = [&](QByteArray b, qsizetype record) {
        const qint64 end = record + 1 < blocks.size() ? blocks[record + 1] : b.size();
        b[end - 1] = static_cast<char>(b[end - 1] ^ 0x5A);
        return b;
    };
    struct Case
    {
        const char* what;
        QByteArray bytes;
    };
    // The cut at 2 + 13 keeps a length field, one whole group and five bytes of the next. The
    // insertions work on copies, as insert() changes the array it is called on.
    const Case cases[] = {
        {"whole", bytes},
        {"cut inside the last block", bytes.left(bytes.size() - 5)},
        {"cut not at a block of eight bytes", bytes.left(blocks[inside] + 2 + 13)},
        {"damaged across a buffer edge", damageLastBlock(bytes, edge)},
        {"damaged inside a buffer", damageLastBlock(bytes, inside)},
        {"a block of the default key", QByteArray(bytes).insert(blocks[inside], defaultKeyBlock)},
        {"a block of the default key at a buffer edge", QByteArray(bytes).insert(blocks[edge], defaultKeyBlock)},
    };
    for (const Case& c : cases) {
        writeBytes(path, c.bytes);
        const QStringList expected = blocksOneByOne(c.bytes, key);
        // Guards the comparison below against passing on two nearly empty lists. Even the file cut
        // at its middle block keeps about 1500 records.
        ASSERT_GT(expected.size(), 1000) << c.what;
        EXPECT_EQ(ReadAllRecords(path, 1, key), expected) << c.what << ", after the replay of opening the job";
        // The same bytes written again are another file to the reader: it
        // deciphers them anew rather than taking what the replay kept.
        CTDSRaw reader;
        reader.SetEnciphered(1);
        reader.SetCipherKey(key);
        ASSERT_EQ(reader.OpenForJob(path, 1), 1);
        // The order matters: the replay of OpenForJob has kept its texts, the file is then written
        // again behind the reader, and only after that is it opened for reading.
        writeBytes(path, c.bytes);
        ASSERT_EQ(reader.Open(1), 1);
        EXPECT_EQ(ReadRecordsAgain(reader), expected) << c.what;
        EXPECT_EQ(ReadRecordsAgain(reader), expected) << c.what << ", read again";
        reader.Close();
    }
}

TEST_F(RawFile, RecordsStayOneLine)
{
    const QString path = dir.file("job.raw");
    ASSERT_EQ(raw.OpenForJob(path, 1), 1);
    // The point number holds a comma and a line feed, which would split the field or the record.
    // The comma is dropped and the line feed becomes a blank, giving "56 ". In the description the
    // comma stays, being in the last field, and the line feed becomes a blank, so the forged
    // record remains text.
    Pnt p("5,6\n", 1.0, 2.0, 3.0, "fence, left\nSP,PN99,N 0,E 0,EL0,--forged");
    // The note becomes a record of its own after the point. CR and LF each turn into one blank,
    // hence the two blanks in the middle.
    p.SetNote("line one\r\nDP,PN5");
    raw.WriteSPRecord(p);
    raw.WriteNote("a\nb");
    EXPECT_EQ(ReadAllRecords(path), (QStringList{"SP,PN56 ,N 2.0000,E 1.0000,EL3.0000,--fence, left SP,PN99,N 0,E 0,EL0,--forged",
                                                 "--line one  DP,PN5", "--a b"}));
    QString id;
    EXPECT_EQ(CTDSRaw::GetRecordField(ReadAllRecords(path)[0], 2, "N ", id, 1), 1) << "fields did not shift";
}

TEST_F(RawFile, LongRecords)
{
    const QString path = dir.file("job.raw");
    ASSERT_EQ(raw.OpenForJob(path, 1), 1);
    // The note is cut to the longest record the writer allows, its two leading dashes included in
    // that count.
    raw.WriteNote(QString(3000, 'x'));
    QStringList r = ReadAllRecords(path);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].size(), CTDSRaw::MaxRecordChars);

    // A longer line written by another program is still one record.
    const QString other = dir.file("other.raw");
    // Two dashes and 200000 letters make 200002 characters. The limit applies to writing; reading
    // must not cut or split the line.
    writeBytes(other, "\xEF\xBB\xBF--" + QByteArray(200000, 'y') + "\nDP,PN1\n");
    r = ReadAllRecords(other);
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].size(), 200002);
    EXPECT_EQ(r[1], "DP,PN1");

    // Enciphered: the block never outgrows the reader's buffer, whatever the characters.
    const QString rae = dir.file("long.rae");
    CTDSRaw e;
    e.SetEnciphered(1);
    ASSERT_EQ(e.OpenForJob(rae, 1), 1);
    // Each of these characters takes three bytes in UTF-8, so with the two dashes the text is 4502
    // bytes before padding. A limit in characters alone would not bound the size of the block.
    e.WriteNote(QString(1500, QChar(0x6e2c)));
    const QByteArray bytes = qvtest::ReadAll(rae);
    ASSERT_EQ(blockOffsets(bytes).size(), 1);
    // The two bytes taken off are the length field, which is not part of the block.
    EXPECT_LE(bytes.size() - 2, CTDSRaw::BlockBufferSize);
    r = ReadAllRecords(rae, 1);
    ASSERT_EQ(r.size(), 1);
    // Only the start is compared, because the writer may have shortened the text to make it fit.
    EXPECT_TRUE(r[0].startsWith(QString("--") + QChar(0x6e2c)));
}

TEST_F(RawFile, PositionsAndRewind)
{
    const QString path = dir.file("job.raw");
    // Fixes the encoding at UTF-8, on which the byte positions below depend: a mark of three
    // bytes, then one byte for each character.
    app.encoding = 2;
    ASSERT_EQ(raw.OpenForJob(path, 1), 1);
    raw.WriteDPRecord("1");
    raw.WriteDPRecord("22");
    ASSERT_EQ(raw.Open(1), 1);
    raw.RewindRecords();
    QString line;
    qint64 pos = -1;
    ASSERT_EQ(raw.ReadRecord(line, &pos), 1);
    EXPECT_EQ(pos, 3) << "after the byte-order mark";
    ASSERT_EQ(raw.ReadRecord(line, &pos), 1);
    // The first record is six characters and a line feed, so the second begins at byte 10.
    EXPECT_EQ(pos, 3 + 7);
    EXPECT_EQ(line, "DP,PN22");
    EXPECT_EQ(raw.ReadRecord(line, &pos), 0);
    // The end has already been reported once. The append must not move the place of reading, and
    // the next read has to pick up the new record from there.
    raw.WriteDPRecord("3"); // appended while open for reading
    ASSERT_EQ(raw.ReadRecord(line), 1);
    EXPECT_EQ(line, "DP,PN3");
    raw.RewindRecords();
    ASSERT_EQ(raw.ReadRecord(line), 1);
    EXPECT_EQ(line, "DP,PN1");
    EXPECT_EQ(raw.GetFileSize(), qvtest::ReadAll(path).size());
    raw.Close();
}

TEST_F(RawFile, FieldAccess)
{
    // With check set, the first two characters of the field are taken off as its tag and compared,
    // and with an empty tag taken off uncompared. A mismatch gives 0 yet still hands out the rest:
    // asking PN5 for FP yields "5". With check 0 the field comes out whole, as "PN5".
    struct Case { QString line; int index; QString tag; int check; QString out; int result; };
    const QString sp = "SP,PN5,N 1.0000,E 2.0000,EL3.0000,--CP";
    // Fields count from 0 and empty ones are not counted: in "SP,,PN5,,N 1" field 2 is "N 1". A
    // record that begins with the dashes gives "--" as field 0 and its whole text as field 3. A
    // field shorter than a tag, as the P of "SP,P", gives 0 and no text.
    const Case cases[] = {
        {sp, 1, "PN", 1, "5", 1},
        {sp, 1, "FP", 1, "5", 0},
        {sp, 1, "", 1, "5", 1},
        {sp, 1, "PN", 0, "PN5", 1},
        {sp, 2, "N ", 1, "1.0000", 1},
        {sp, 5, "--", 1, "CP", 1},
        {sp, 0, "", 0, "SP", 1},
        {sp, 6, "PN", 1, "", 0},
        {"SP,,PN5,,N 1", 2, "N ", 1, "1", 1},
        {"SS,OP1,FP2,--Fence, north\r\n", 4, "", 1, "orth", 1},
        {"SS,OP1,FP2,--Fence, north\r\n", 4, "", 0, " north", 1},
        {"SS,OP1,FP2,--X\r\n", 3, "--", 1, "X", 1},
        // The free-text field is the record's last: its commas are text.
        {"SS,OP1,FP2,--Fence, north\r\n", 3, "--", 1, "Fence, north", 1},
        {"SP,PN5,N 1.0000,E 2.0000,EL3.0000,--oak, old,, 2", 5, "--", 1, "oak, old,, 2", 1},
        {"SP,PN5,N 1.0000,E 2.0000,EL3.0000,--oak, old", 5, "EL", 1, "oak", 0},
        {"--hello, world\r\n", 0, "", 1, "--", 1},
        {"--hello, world\r\n", 3, "", 1, "hello, world", 1},
        {"", 1, "PN", 1, "", 1},
        {"\r\nSP,PN5", 1, "PN", 1, "", 1},
        {"SP,P", 1, "PN", 1, "", 0},
        // Fields longer than a run the splitter passes over at once, with
        // characters from U+8000 on, blanks and a line end inside them.
        {QString::fromUtf8("SP,PN\u9053\u8def\uff0c\u6807\u8bb0\u70b9\u4e00\u4e8c,N 1.0000"), 1, "PN", 1,
         QString::fromUtf8("\u9053\u8def\uff0c\u6807\u8bb0\u70b9\u4e00\u4e8c"), 1},
        {QString::fromUtf8("SP,PN\u9053\u8def\uff0c\u6807\u8bb0\u70b9\u4e00\u4e8c,N 1.0000"), 2, "N ", 1, "1.0000", 1},
        {"AB,CDEFGHIJ,KLMNOPQRSTUVWXYZ,x", 2, "", 0, "KLMNOPQRSTUVWXYZ", 1},
        {"AB,CDEFGHIJ,KLMNOPQRSTUVWXYZ,x", 3, "", 0, "x", 1},
        {"SP,PN12345678\r9,N 1 2 3 4 5 6 7", 1, "PN", 1, "123456789", 1},
        {"SP,PN12345678\r9,N 1 2 3 4 5 6 7", 2, "N ", 1, "1 2 3 4 5 6 7", 1},
    };
    for (const Case& c : cases) {
        // Preset so that a call which finds nothing must be seen to clear the string; a caller
        // never gets the value of an earlier field.
        QString out = "stale";
        EXPECT_EQ(CTDSRaw::GetRecordField(c.line, c.index, c.tag, out, c.check), c.result) << c.line.toStdString();
        EXPECT_EQ(out, c.out) << c.line.toStdString() << " index " << c.index;
    }

    // The 7.0 marks the target, to show when a call leaves it untouched.
    double d = 7.0;
    EXPECT_EQ(CTDSRaw::GetRecordDouble(sp, 2, "N ", d, 1), 1);
    EXPECT_DOUBLE_EQ(d, 1.0);
    d = 7.0;
    EXPECT_EQ(CTDSRaw::GetRecordDouble(sp, 5, "--", d, 1), 0) << "not a number";
    EXPECT_DOUBLE_EQ(d, 7.0);
    // The result is 1 although nothing was stored, so a caller that needs a value for an empty
    // field has to set it beforehand.
    EXPECT_EQ(CTDSRaw::GetRecordDouble("RB,OP1,BP0,AR1,ZE2,SD,HR1.5", 5, "SD", d, 1), 1) << "empty value";
    EXPECT_DOUBLE_EQ(d, 7.0) << "an empty value leaves the target";
    EXPECT_EQ(CTDSRaw::GetRecordDouble(sp, 9, "XX", d, 1), 0);
    // A leading blank is passed over and the reading stops at the first character that is no part
    // of the number.
    EXPECT_EQ(CTDSRaw::GetRecordDouble("CF,EL 12.5abc", 1, "EL", d, 1), 1);
    EXPECT_DOUBLE_EQ(d, 12.5);
    int i = 0;
    EXPECT_EQ(CTDSRaw::GetRecordInt("SL,ST1.0,OD2", 2, "OD", i, 1), 1);
    EXPECT_EQ(i, 2);
    // No digit at all counts as a failure, and the 2 from the call before stays in the target.
    EXPECT_EQ(CTDSRaw::GetRecordInt("SL,ST1.0,ODx", 2, "OD", i, 1), 0);
    EXPECT_EQ(i, 2);
}

// Every field of many lines agrees with a plain comma split: commas at and
// across the ends of the runs the splitter takes at once, and characters
// whose low byte is a comma or a line end (U+012C, U+010A, U+010D), which
// are text.
TEST_F(RawFile, FieldsAgreeWithAPlainSplit)
{
    // The comma stands twice, so about one character in six ends a field and many fields are short
    // or empty.
    const char16_t alphabet[] = {u',', u',', u'a', u'Z', u' ', u'-', u'\r', u'\n', 0x012C, 0x010A, 0x010D, 0x8000};
    std::uint32_t seed = 12345;
    // The fixed seed gives the same lines on every run. The lowest eight bits are dropped because
    // in a generator of this kind they repeat after few steps.
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int l = 0; l < 3000; ++l) {
        // The leading letter keeps a line from beginning with a line end or two dashes, forms that
        // are read by rules of their own and would not agree with a plain split.
        QString line = QStringLiteral("a");
        const int length = int(next() % 70);
        for (int i = 0; i < length; ++i)
            line += QChar(alphabet[next() % (sizeof alphabet / sizeof alphabet[0])]);
        QStringList fields;
        // Split before the line ends are removed, so a field made only of carriage returns still
        // counts and comes out empty; a field with nothing between its commas does not count.
        for (const QString& f : line.split(u',', Qt::SkipEmptyParts)) {
            QString plain = f;
            plain.remove(u'\r').remove(u'\n');
            fields << plain;
        }
        // Goes one past the last field on purpose: that call must give 0 and an empty text.
        for (int k = 0; k <= fields.size(); ++k) {
            QString out = QStringLiteral("stale");
            const int got = CTDSRaw::GetRecordField(line, k, QString(), out, 0);
            ASSERT_EQ(got, k < fields.size() ? 1 : 0) << qPrintable(line) << " field " << k;
            ASSERT_EQ(out, k < fields.size() ? fields[k] : QString()) << "line " << l << " field " << k;
        }
    }
}

// Records and fields read one after another into the same strings, as a
// reader that goes through a whole file does: lengths on both sides of the
// sixteen bytes the reader tests and widens at a time and of the room the
// strings keep, growing and shrinking in turn, a character outside ASCII at
// the start, in the middle or among the last bytes, plain and enciphered.
TEST_F(RawFile, RecordsAndFieldsReadIntoTheSameStrings)
{
    QStringList records;
    // The lengths lie just below, at and just above multiples of 16, where a reader taking sixteen
    // bytes at a time changes from whole steps to a remainder.
    const int lengths[] = {3, 15, 16, 17, 31, 32, 33, 47, 48, 63, 64, 65, 126, 127, 128, 129, 200, 1000};
    const QString odd[] = {QString(), QString(QChar(0xE9)), QString(QChar(0x6E2C))};
    int n = 0;
    for (int length : lengths) {
        for (const QString& other : odd) {
            for (int at : {0, length / 2, length - 1}) {
                // Without an odd character its position makes no difference, so that record is
                // made once and not three times.
                if (other.isEmpty() && at > 0)
                    continue;
                // "SP,<n>,<filler>,x": fields of their own at both ends.
                QString r = QStringLiteral("SP,%1,").arg(n++);
                // Two places are left for the ending ",x". For length 3 the head alone is already
                // longer, and the truncation below leaves just "SP,".
                while (r.size() < length - 2)
                    r += QChar(char16_t(u'a' + r.size() % 26));
                r += QStringLiteral(",x");
                r.truncate(std::max<qsizetype>(length, 3));
                // The position is kept behind the head and inside the record. At length 3 both
                // limits meet at index 2, so the odd character replaces the comma and the record
                // becomes a single field.
                if (!other.isEmpty())
                    r[std::min<qsizetype>(std::max(at, 3), r.size() - 1)] = other[0];
                records << r;
                // A short record after each one makes the strings shrink and grow in turn;
                // characters left over from a longer record would show up here.
                records << QStringLiteral("DP,PN%1").arg(n);
            }
        }
    }
    for (int enciphered : {0, 1}) {
        const QString path = dir.file(enciphered ? "same.rae" : "same.raw");
        CTDSRaw writer;
        writer.SetEnciphered(enciphered);
        ASSERT_EQ(writer.OpenForJob(path, 1), 1);
        ASSERT_EQ(writer.Open(1), 1);
        for (const QString& r : records)
            ASSERT_EQ(writer.WriteRecordText(r), 1);
        writer.Close();

        CTDSRaw reader;
        reader.SetEnciphered(enciphered);
        ASSERT_EQ(reader.OpenForJob(path, 1), 1);
        ASSERT_EQ(reader.Open(1), 1);
        reader.RewindRecords();
        // Declared outside the loop, so each read meets a string that still holds the text and the
        // room of the one before.
        QString line, field, again;
        qsizetype i = 0;
        while (reader.ReadRecord(line)) {
            ASSERT_LT(i, records.size());
            ASSERT_EQ(line, records[i]) << "record " << i << (enciphered ? " enciphered" : " plain");
            const QStringList fields = records[i].split(u',', Qt::SkipEmptyParts);
            int k = 0;
            while (CTDSRaw::GetRecordField(line, k, QString(), field, 0)) {
                ASSERT_LT(k, fields.size());
                EXPECT_EQ(field, fields[k]) << "record " << i << " field " << k;
                ++k;
            }
            EXPECT_EQ(k, fields.size()) << "record " << i;
            // Stricter than empty: a field that does not exist leaves a null string, also when the
            // string held a field just before.
            EXPECT_TRUE(field.isNull()) << "a field that is not there";
            // The last field read into the string that holds the line.
            again = line;
            // The copy would otherwise share its memory with the line, and writing to it would
            // first move it elsewhere. Detached, source and target really are the same characters,
            // with the last field moving to the front over them.
            again.detach();
            ASSERT_EQ(CTDSRaw::GetRecordField(again, int(fields.size()) - 1, QString(), again, 0), 1);
            EXPECT_EQ(again, fields.back()) << "record " << i;
            ++i;
        }
        EXPECT_EQ(i, records.size()) << (enciphered ? "enciphered" : "plain");
        reader.Close();
    }
}

// A string whose front was cut off keeps that room before its text: only
// the room after the text may take a record or a field read into it.
TEST_F(RawFile, StringsWithRoomOnlyBeforeTheirTextAreNotWrittenPastTheirEnd)
{
    const QString record = QStringLiteral("SP,PN1,") + QString(300, u'a') + QStringLiteral(",x");
    // Leaves 10 characters at the end of memory made for 400. Removing from the front moves the
    // start of the text instead of the text itself, so nearly all the free room lies before it.
    const auto frontCut = [] {
        QString s(400, u'z');
        s.remove(0, 390);
        return s;
    };
    // The capacity counts the room before the text too, so that part is taken off. With 400 places
    // and 390 of them in front, only 10 remain from the start of the text.
    const auto within = [](const QString& s) {
        return s.size() < s.capacity() - s.data_ptr().freeSpaceAtBegin();
    };
    for (int enciphered : {0, 1}) {
        SCOPED_TRACE(enciphered ? "enciphered" : "plain");
        const QString path = dir.file(enciphered ? "front.rae" : "front.raw");
        CTDSRaw writer;
        writer.SetEnciphered(enciphered);
        ASSERT_EQ(writer.OpenForJob(path, 1), 1);
        ASSERT_EQ(writer.Open(1), 1);
        ASSERT_EQ(writer.WriteRecordText(record), 1);
        writer.Close();

        CTDSRaw reader;
        reader.SetEnciphered(enciphered);
        ASSERT_EQ(reader.OpenForJob(path, 1), 1);
        ASSERT_EQ(reader.Open(1), 1);
        reader.RewindRecords();
        // The record has 309 characters: fewer than the total capacity, but far more than fit
        // behind the start of the text. A reader looking at the capacity alone would write past
        // the end.
        QString line = frontCut();
        ASSERT_TRUE(reader.ReadRecord(line));
        EXPECT_EQ(line, record);
        EXPECT_TRUE(within(line)) << "the record ran past the string's memory";
        QString field = frontCut();
        ASSERT_EQ(CTDSRaw::GetRecordField(record, 2, QString(), field, 0), 1);
        EXPECT_EQ(field, QString(300, u'a'));
        EXPECT_TRUE(within(field)) << "the field ran past the string's memory";
        reader.Close();
    }
}

// The reader takes plain decimals a faster way than the C library; every
// form must still read as strtod in the "C" locale reads it, and the view
// reader must agree with the copying one.
TEST_F(RawFile, NumbersReadAsTheCLibraryReadsThem)
{
    const char* const texts[] = {
        "12.5",   "-0.25", "+1.5",  "0x1A",     "-0x1p3", "1e400",   "-1e400", "4.9e-324", "1e-330",
        ".5",     "5.",    "1e",    "1e+",      "inf",    "-Infinity", "nan",  "1.5abc",   "  7.25",
        "00012",  "1E3",   "-",     "0.1000000000000000055511151231257827",    "123456789012345678901234567890",
        // The edges of the plain decimal form.
        "-0.0",   "0.010000", "120.000000", "5000.0000", "9007199254740992", "9007199254740993",
        "9007199254740992.5", "1234567890123456789", "12345678901234567890", "0.0000000000000000000001",
        "0.00000000000000000000001", "1.2.3", "-.5", "1..5", "7-", "--1", "1.5 ",
    };
    // A locale object of its own, so that the expected values do not depend on the locale the
    // process runs in.
    const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    for (const char* text : texts) {
        char* end = nullptr;
        const double expected = strtod_l(text, &end, c);
        // strtod_l leaves the end pointer at the start when it finds no number, as for "-" or
        // "--1"; the readers must then return 0.
        const bool number = end != text;
        const QString line = QStringLiteral("SP,PN1,N ") + QString::fromLatin1(text) + QStringLiteral(",E 1");
        double viaCopy = -7.0, viaView = -7.0;
        EXPECT_EQ(CTDSRaw::GetRecordDouble(line, 2, QStringLiteral("N "), viaCopy, 1), number ? 1 : 0) << text;
        EXPECT_EQ(CTDSRaw::GetFieldDouble(line, 2, u"N ", viaView, 1), number ? 1 : 0) << text;
        // For text that is no number the target must keep its -7.0.
        const double want = number ? expected : -7.0;
        // Compared as bytes, because == would take -0.0 for 0.0 and would never find a NaN equal
        // to itself.
        EXPECT_EQ(std::memcmp(&viaCopy, &want, sizeof want), 0) << text << " read " << viaCopy;
        EXPECT_EQ(std::memcmp(&viaView, &want, sizeof want), 0) << text << " read " << viaView;
    }
    freelocale(c);

    // Line ends inside a field are dropped before the number is read.
    double d = 0.0;
    EXPECT_EQ(CTDSRaw::GetFieldDouble(QStringLiteral("LS,HI1\r5,HR2"), 1, u"HI", d, 1), 1);
    EXPECT_DOUBLE_EQ(d, 15.0);
}

// Whole numbers as strtol reads them, the short plain form and the rest.
TEST_F(RawFile, WholeNumbersReadAsTheCLibraryReadsThem)
{
    // Nine and ten digits, with and without sign, lie on both sides of a short form, and all
    // values fit in an int. "1.5" reads as 1 and "12abc" as 12; "-" and "x1" are no numbers.
    const char* const texts[] = {"7",  "-12", "007", "-0",    "123456789", "-123456789", "1234567890",
                                 "-1234567890", "12abc", " 5", "+5", "1.5", "-", "x1"};
    for (const char* text : texts) {
        char* end = nullptr;
        const long expected = std::strtol(text, &end, 10);
        const bool number = end != text;
        int got = -7;
        EXPECT_EQ(CTDSRaw::GetRecordInt(QStringLiteral("SL,OD") + QString::fromLatin1(text), 1, "OD", got, 1),
                  number ? 1 : 0)
            << text;
        EXPECT_EQ(got, number ? int(expected) : -7) << text;
    }
}

TEST_F(RawFile, NumbersIgnoreTheUserLocale)
{
    // A German locale built for this test, so that the decimal comma is real.
    const QString locales = dir.file("locales");
    QDir().mkpath(locales);
    // Any result but 0 skips the test, which also covers a command that could not be started.
    if (QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", locales + "/de_DE.UTF-8"}) != 0)
        GTEST_SKIP() << "localedef or the de_DE locale source is not installed";
    const QByteArray oldLocPath = qgetenv("LOCPATH");
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, since the text setlocale returns may be overwritten by the next call to it.
    const std::string keep = old ? old : "C";
    // Set before setlocale, which looks for the locale's files in this folder.
    qputenv("LOCPATH", QFile::encodeName(locales));
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    const QString path = dir.file("job.raw");
    QStringList r;
    double d = 0.0;
    int ok = 0;
    // Results are only collected here and checked further down. A failing ASSERT would leave the
    // test at once, with the German locale and the changed environment still in force for the
    // tests after it.
    if (german && raw.OpenForJob(path, 1)) {
        raw.WriteSPRecord(Pnt("5", 2.5, 1.25, 3.0));
        r = ReadAllRecords(path);
        ok = r.isEmpty() ? 0 : CTDSRaw::GetRecordDouble(r[0], 2, "N ", d, 1);
    }
    std::setlocale(LC_NUMERIC, keep.c_str());
    // A null value means the variable was not set at all, which is not the same as set to an empty
    // text, so the two are restored differently.
    if (oldLocPath.isNull())
        qunsetenv("LOCPATH");
    else
        qputenv("LOCPATH", oldLocPath);
    ASSERT_TRUE(german);
    ASSERT_STREQ(probe, "1,5") << "the locale really has a decimal comma";
    ASSERT_EQ(r, QStringList{"SP,PN5,N 1.2500,E 2.5000,EL3.0000,--"});
    EXPECT_EQ(ok, 1);
    EXPECT_DOUBLE_EQ(d, 1.25);
}

TEST_F(RawFile, AnglesFollowTheJobUnit)
{
    struct Case { int unit; double degrees; QString text; };
    // In the first case 12 degrees, 30 minutes and 15.5 seconds are packed as 12.30155: two digits
    // of minutes, two of seconds, then decimals of the seconds. In gon 12.345 / 0.9 gives
    // 13.71667. An unknown unit gives no text.
    const Case cases[] = {
        {UA_Dms, 12.0 + 30.0 / 60.0 + 15.5 / 3600.0, "12.30155"},
        {UA_DecDeg, 359.99999, "0.00000"},
        {UA_Gon, 90.0, "100.00000"},
        {UA_Gon, 12.345, "13.71667"},
        {UA_Radian, 180.0, "3.141593"},
        {99, 12.0, ""},
    };
    for (const Case& c : cases) {
        app.utility.SetUnitAng(c.unit);
        EXPECT_EQ(raw.FormatAngle(c.degrees), c.text) << c.unit;
        // The angle just under the full circle is left out: it is written as 0.00000, which reads
        // back as 0 and not as 359.99999.
        if (!c.text.isEmpty() && c.degrees < 359.0) {
            // The tolerance covers the rounding of the text. The half circle in radians needs
            // nearly all of it: 3.141593 is about 3.5e-7 radians too large, close to 2e-5 degrees.
            EXPECT_NEAR(raw.ParseAngle(c.text.toDouble()), c.degrees, 2e-5) << c.unit;
        }
    }
    EXPECT_EQ(raw.ParseAngle(12.0), 0.0) << "unknown unit";
    app.utility.SetUnitAng(UA_Dms);
    EXPECT_EQ(raw.FormatAngle(NOVALUE), "");
    // Four digits for the minutes and seconds and three for the decimals asked for make the seven
    // after the point.
    EXPECT_EQ(raw.FormatAngle(12.5, 3), "12.3000000") << "the caller's decimals of the seconds";
}

// A recorded angle in packed degrees, minutes and seconds is read as the
// direction entry reads its text: bit for bit the same degrees, for angles
// at the edges of their minutes and seconds, signs, seconds past 59, values
// too long for the quick reading, and under bearings too.
TEST_F(RawFile, PackedAnglesReadAsTheDirectionEntryReadsThem)
{
    app.utility.SetUnitAng(UA_Dms);
    std::vector<double> values = {0.0, -0.0, 45.3, 12.30155, 359.5959999999, 0.0001, -0.0001, -12.3015,
                                  89.595999999999, 90.0, 10.7599, 0.6, 1e-13, 123456789.123456, 1e25, -1e25,
                                  1e300, 359.99999999999994, 180.00005, 7.000000000001, 0.000000000049,
                                  -4e-13, -0.00000000000049, 999999999999999.0, 1234567890123456.0,
                                  -359.5959999999, 0.5999999999995, 1.0000000000005};
    std::srand(3);
    // The digits after the point are not held below 60, so minutes and seconds past 59 occur as
    // well. The smaller term adds decimals of the seconds, and every fifth value is shifted below
    // zero.
    for (int i = 0; i < 2000; ++i)
        values.push_back((std::rand() % 3600000) / 10000.0 + (std::rand() % 1000) * 1e-7 - (i % 5 == 0 ? 400.0 : 0.0));
    for (const int direction : {0, 2}) {
        app.utility.SetDirection(direction);
        for (const double v : values) {
            // The longest value, 1e300 in fixed notation, needs 301 digits, the point and 12
            // decimals, so 314 characters.
            char text[400];
            const auto printed = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 12);
            ASSERT_EQ(printed.ec, std::errc());
            // to_chars writes no terminating null; the length has to come from the pointer it
            // returns.
            const QString entry = QString::fromLatin1(text, printed.ptr - text);
            const double typed = app.utility.RecallDirection(entry, UA_Dms, UA_DecDeg, 0, nullptr, 0, 0);
            const double read = raw.ParseAngle(v);
            // Compared bit by bit, so even a difference in the last place or in the sign of a zero
            // fails.
            EXPECT_EQ(std::bit_cast<quint64>(read), std::bit_cast<quint64>(typed))
                << entry.toStdString() << " under direction " << direction << ": " << read << " against " << typed;
        }
    }
    app.utility.SetDirection(0);
}

TEST_F(RawFile, RewriteKeepsNumberedBackups)
{
    EXPECT_EQ(CTDSRaw::BackupName("/d/job.raw", 1), "/d/job_bak1.raw");
    // The dot of a folder name is not taken for the start of an extension, so the number goes at
    // the end of the whole path.
    EXPECT_EQ(CTDSRaw::BackupName("/d/my.proj/job", 2), "/d/my.proj/job_bak2");

    const QString path = dir.file("job.raw");
    ASSERT_EQ(raw.OpenForJob(path, 1), 1);
    raw.WriteDPRecord("1");
    const QByteArray first = qvtest::ReadAll(path);
    EXPECT_EQ(raw.RewriteWithBackup(nullptr), 0);
    EXPECT_EQ(qvtest::ReadAll(path), first) << "without lines the file is left alone";

    const QStringList lines{"DP,PN2", "--edited\nline"};
    ASSERT_EQ(raw.RewriteWithBackup(&lines), 1);
    EXPECT_EQ(qvtest::ReadAll(dir.file("job_bak1.raw")), first);
    EXPECT_EQ(ReadAllRecords(path), (QStringList{"DP,PN2", "--edited line"}));
    // The first backup name is taken now, so this rewrite must move on to the next free number
    // instead of replacing the older copy.
    ASSERT_EQ(raw.RewriteWithBackup(&lines), 1);
    EXPECT_TRUE(QFileInfo::exists(dir.file("job_bak2.raw")));
    EXPECT_EQ(qvtest::ReadAll(dir.file("job_bak1.raw")), first) << "older backups stay";

    CTDSRaw e;
    e.SetEnciphered(1);
    const QString rae = dir.file("job.rae");
    ASSERT_EQ(e.OpenForJob(rae, 1), 1);
    e.WriteDPRecord("1");
    ASSERT_EQ(e.RewriteWithBackup(&lines), 1);
    // The backup keeps the extension and is still enciphered, so it is read back in the same way
    // as the file it was made from.
    EXPECT_EQ(ReadAllRecords(dir.file("job_bak1.rae"), 1), QStringList{"DP,PN1"});
    EXPECT_EQ(ReadAllRecords(rae, 1), (QStringList{"DP,PN2", "--edited line"})) << "rewritten enciphered";
}

TEST_F(RawFile, OpeningAJobKeepsTheSettings)
{
    // Each value is the opposite of the default that ResetDefaults gives, so a reset inside
    // OpenForJob would show in every check below.
    raw.SetEPLongForm(0);
    raw.SetTimeStamp(1);
    raw.SetIncludeNotes(0);
    raw.SetEnciphered(1);
    ASSERT_EQ(raw.OpenForJob(dir.file("job.rae"), 1), 1);
    EXPECT_EQ(raw.GetEPLongForm(), 0);
    EXPECT_EQ(raw.GetTimeStamp(), 1);
    EXPECT_EQ(raw.GetIncludeNotes(), 0);
    EXPECT_EQ(raw.IsEnciphered(), 1);
}

TEST_F(RawFile, ResetDefaults)
{
    // All five switches are moved off their defaults first; otherwise a reset that missed one
    // would go unnoticed.
    raw.SetEnciphered(1);
    raw.SetTimeStamp(1);
    raw.SetIncludeNotes(0);
    raw.SetFlushEachWrite(0);
    raw.SetEPLongForm(0);
    raw.ResetDefaults();
    EXPECT_EQ(raw.IsEnciphered(), 0);
    EXPECT_EQ(raw.GetTimeStamp(), 0);
    EXPECT_EQ(raw.GetIncludeNotes(), 1);
    EXPECT_EQ(raw.GetFlushEachWrite(), 1);
    EXPECT_EQ(raw.GetEPLongForm(), 1);
    EXPECT_EQ(raw.GetEncoding(), CTDSRaw::EncUnknown);
}

} // namespace
