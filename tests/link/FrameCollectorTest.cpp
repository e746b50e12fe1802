/*
 * Feeds byte strings to CFrameCollector and checks which frames come out under each Framing mode.
 * Most tests go through one helper, which sets the terminators, pushes the bytes singly, copies a
 * frame out as soon as CollectByte reports it and then calls Reset before the next byte. The last
 * test drives two collectors over the same random bytes, one through CollectByte and one through
 * Collect, and compares their frames and what is left in their buffers. Emptying the collector
 * after a frame is the caller's part throughout.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <algorithm>
#include <QList>

#include "link/FrameCollector.h"

namespace {

// Feeds the bytes and returns every completed frame.
QList<QByteArray> collect(Framing mode, const QByteArray& bytes, const char* terminators = "\r")
{
    // A new collector for each call keeps a half-collected frame of one case out of the next.
    // Bytes still unfinished at the end of the input are not returned.
    CFrameCollector c;
    c.SetTerminators(terminators);
    QList<QByteArray> frames;
    for (char ch : bytes)
        if (c.CollectByte(static_cast<std::uint8_t>(ch), mode)) {
            // The copy has to be taken before Reset. Giving the length keeps zero bytes inside
            // binary frames.
            frames.append(QByteArray(c.Data(), c.Count()));
            c.Reset();
        }
    return frames;
}

// Takes ints so that values above 0x7F and zeros can be written in braces without a narrowing
// error or a string that ends early.
QByteArray bin(std::initializer_list<int> v)
{
    QByteArray b;
    for (int x : v)
        b.append(char(x));
    return b;
}

struct Case
{
    const char* name;
    Framing mode;
    QByteArray input;
    const char* terminators;
    QList<QByteArray> frames;
};

} // namespace

TEST(FrameCollector, ModesCutFramesAsDocumented)
{
    // Byte 3 is the header length, 28, and bytes 8 and 9 are the message length, low byte first:
    // 72. With 4 closing bytes the frame is 28 + 72 + 4 = 104 bytes, which the last append fills
    // up to.
    QByteArray novatel = bin({0xAA, 0x44, 0x12, 28});
    novatel.append(QByteArray(4, 'x'));
    novatel.append(bin({72, 0}));
    novatel.append(QByteArray(104 - novatel.size(), 'y'));
    // Bytes 6 and 7 hold 20, which counts the whole block: 8 bytes here and 12 below. The 0x0D
    // among those 12 is the terminator of the case, so the block stays whole only if its length
    // overrules line ends.
    QByteArray mode32 = bin({0x24, 0x40, 1, 2, 3, 4, 20, 0});
    mode32.append(bin({0, 1, 2, 3, 0x0D, 5, 6, 7, 8, 9, 10, 11}));

    // Some literals are split, as in "A\x01" "B\r", because a hex escape would swallow a following
    // B as another digit. The length after "$PASHR,VST," is high byte first, so 0, 4 means four
    // data bytes. In that case the CR after the block gives the empty frame, the LF is dropped as
    // a control byte, and the last LF completes nothing.
    const Case cases[] = {
        {"mode 2 CR LF gives the sentence and an empty frame",
         Framing::TextLines,
         "$GPGGA,1\r\n",
         "\r\n",
         {"$GPGGA,1", ""}},
        {"mode 2 printable terminator is kept", Framing::TextLines, ">", ">", {">"}},
        {"mode 2 drops control bytes",
         Framing::TextLines,
         QByteArray("A\x01"
                    "B\r",
                    4),
         "\r",
         {"AB"}},
        {"mode 4 keeps control bytes and the terminator",
         Framing::TextWithControls,
         QByteArray("\x15", 1) + "ok\r",
         "\r\x06\x15",
         {QByteArray("\x15", 1), "ok\r"}},
        {"mode 8 every byte", Framing::EachByte, "ab", "\r", {"a", "b"}},
        {"mode 16 STX frame of 1+6 bytes",
         Framing::StxEtx,
         bin({0x02, 0x10, 0x11, 1, 0x20, 0x21, 0x03}),
         "\r",
         {bin({0x02, 0x10, 0x11, 1, 0x20, 0x21, 0x03})}},
        {"mode 16 lone ACK", Framing::StxEtx, bin({0x06}), "\r", {bin({0x06})}},
        {"mode 16 stray byte discarded", Framing::StxEtx, bin({0x41, 0x06}), "\r", {bin({0x06})}},
        {"mode 32 binary block by its length", Framing::DollarAt, mode32 + "T\r", "\r", {mode32, "T"}},
        {"mode 64 module frame",
         Framing::Caret,
         bin({0x5E, 0x12, 0xED, 3, 1, 2, 3, 4}),
         "\r",
         {bin({0x5E, 0x12, 0xED, 3, 1, 2, 3, 4})}},
        {"mode 64 bad complement discarded", Framing::Caret, bin({0x5E, 0x12, 0x12}), "\r", {}},
        {"mode 128 text before a header is dropped",
         Framing::NovatelBinary,
         QByteArray("junk") + novatel + "OK\r",
         "\r",
         {novatel, "OK"}},
        {"mode 2048 short frame",
         Framing::RadioModem,
         bin({0x55, 0xAB, 0x03, 0x24, 0x01}),
         "\r",
         {bin({0x55, 0xAB, 0x03, 0x24, 0x01})}},
        {"mode 2048 wrong second byte", Framing::RadioModem, bin({0x55, 0xAC}), "\r", {}},
        {"mode 0x8000 takes the VST block by its length, line ends inside it too",
         Framing::PashrVst,
         QByteArray("$PASHR,VST,") + bin({0, 4, 0x0D, 0x00, 0x0A, 0xFF}) + "\r\n$PASHR,POS,1\r\n",
         "\r",
         {QByteArray("$PASHR,VST,") + bin({0, 4, 0x0D, 0x00, 0x0A, 0xFF}), "", "$PASHR,POS,1"}},
        {"mode 0x8000 empty VST block",
         Framing::PashrVst,
         QByteArray("$PASHR,VST,") + bin({0, 0}) + "X\r",
         "\r",
         {QByteArray("$PASHR,VST,") + bin({0, 0}), "X"}},
        {"unknown mode drops everything", Framing(3), "abc\r", "\r", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(collect(c.mode, c.input, c.terminators), c.frames) << c.name;
}

TEST(FrameCollector, Mode256BlockCompletesAtItsLength)
{
    QByteArray block = bin({0x5B, 0x58, 0x42, 0x5D, 10, 0});
    // The length field of 10 stands for a block of 19 bytes, so 13 bytes follow the first 6. The
    // input has no line end, so the length alone must complete the frame.
    block.append(QByteArray(19 - block.size(), 'z'));
    EXPECT_EQ(collect(Framing::Bracketed, block), QList<QByteArray>{block});
}

TEST(FrameCollector, Mode8192KeepsDollarPairsInsideTheDataWhole)
{
    // "RG" with binary data that holds "$$": the frame stays whole; after a
    // frame that lost its line end a "$$" still starts the next one.
    const QByteArray data = bin({0x24, 0x24, 0x41, 0x24});
    // 5 bytes, the count 4, the 4 data bytes, one byte after them and CR LF make 13. The explicit
    // length arguments matter in the literals below, where a count of zero would otherwise end the
    // string.
    QByteArray frame = QByteArray("$$RG\x18", 5) + char(data.size()) + data + char(0x33) + "\r\n";
    EXPECT_EQ(collect(Framing::DoubleDollar, frame), QList<QByteArray>{frame});
    const QByteArray next = QByteArray("$$RZ\x18\x00", 6) + char(0x5A) + "\r\n";
    // Announces one data byte and stops after the byte behind it, so the "$$" of the next frame
    // arrives where CR LF is due. The 'A' is added separately because "\x01A" would be read as the
    // single byte 0x1A.
    const QByteArray cut = QByteArray("$$RG\x18\x01", 6) + 'A' + char(0x12);
    EXPECT_EQ(collect(Framing::DoubleDollar, cut + next), QList<QByteArray>{next});
    // Case of a last data byte and sum that read "$$": still one frame.
    frame = QByteArray("$$RG\x18\x01", 6) + '$' + '$' + "\r\n";
    EXPECT_EQ(collect(Framing::DoubleDollar, frame), QList<QByteArray>{frame});
}

// The length byte 1 makes the frame 1 + 6 = 7 bytes, so the seventh must be 0x03 but is 0x04.
// After the STX goes, 0x10 to 0x04 are passed over and the 0x06 is delivered as a lone ACK.
TEST(FrameCollector, Mode16WrongEndDropsTheStartAndSearchesOn)
{
    // A wrong last byte drops the STX; the rest is not a frame start, so it goes.
    const QList<QByteArray> f = collect(Framing::StxEtx, bin({0x02, 0x10, 0x11, 1, 0x20, 0x21, 0x04, 0x06}));
    EXPECT_EQ(f, QList<QByteArray>{bin({0x06})});
}

TEST(FrameCollector, Mode1024DropsAFrameTooLongToHoldAndFindsTheNext)
{
    // The header announces 28 + 3000 + 4 = 3032 bytes but just 50 are sent. A collector that
    // waited for the rest would swallow the small frame, so the drop has to follow from the length
    // field.
    QByteArray longHead = bin({0xAA, 0x44, 0x12, 28});
    longHead.append(QByteArray(4, 'x'));
    longHead.append(bin({0xB8, 0x0B})); // 3000 bytes of message
    longHead.append(QByteArray(40, 'q'));
    // A header length of 10 and a message of 2 bytes give 10 + 2 + 4 = 16 bytes, so the header
    // length must be read from byte 3 and not taken as 28.
    QByteArray small = bin({0xAA, 0x44, 0x12, 10});
    small.append(QByteArray(4, 'x'));
    small.append(bin({2, 0}));
    small.append(QByteArray(16 - small.size(), 'm'));
    EXPECT_EQ(collect(Framing::NovatelLineFeed, longHead + small), QList<QByteArray>{small});
    // The terminator here is the default CR, yet the LF ends the line in this mode.
    EXPECT_EQ(collect(Framing::NovatelLineFeed, QByteArray("text line\n")), QList<QByteArray>{"text line"});
}

// The reader takes a block at a time: the frames and the frame begun at the
// end are those of the bytes taken one by one, in every mode, over text,
// binary headers, control bytes and runs longer than a frame holds.
TEST(FrameCollector, BlocksAreCutAsBytesOneByOne)
{
    const Framing modes[] = {Framing::TextLines,      Framing::TextWithControls, Framing::EachByte,
                             Framing::StxEtx,         Framing::DollarAt,         Framing::Caret,
                             Framing::NovatelBinary,  Framing::Bracketed,        Framing::NovatelLineFeed,
                             Framing::RadioModem,     Framing::DollarBin,        Framing::DoubleDollar,
                             Framing::Hash,           Framing::PashrVst};
    // The 14 entries match the bound of 14 in the pick below, so a new piece needs the bounds
    // moved too. They are appended as C strings, so none can hold a zero byte.
    const char* pieces[] = {"$GPGGA,1,2*3F\r\n", "\r", "\n", ">", "$@", "$BIN", "$$", "#", "[AB]", "$PASHR,VST,",
                            "\x02\x01\x02\x03\x04\x05\x03", "\xAA\x44\x12\x1C", "\x5E\x01\xFE\x02", "\x55\xAB\x03"};
    unsigned seed = 3;
    // A fixed seed makes the bytes repeatable. The seed is captured by reference and runs on
    // through all rounds, so each round gets other bytes. Unsigned arithmetic wraps without
    // undefined behaviour.
    auto next = [&seed](unsigned m) { return (seed = seed * 1103515245u + 12345u) / 65536u % m; };
    for (const char* terminators : {"\r", "\r\n", ">#"}) {
        for (int round = 0; round < 12; ++round) {
            QByteArray bytes;
            while (bytes.size() < 6000) {
                // Of 20 picks, 14 give a piece, 3 a run of one printable character, 2 a single
                // byte of any value and 1 the long run.
                const unsigned pick = next(20);
                if (pick < 14)
                    bytes += pieces[pick];
                else if (pick < 17)
                    bytes += QByteArray(int(next(300)), char(0x20 + next(95)));
                else if (pick < 19)
                    bytes += char(next(256));
                else
                    bytes += QByteArray(2100, 'x'); // more than a frame holds
            }
            for (const Framing mode : modes) {
                SCOPED_TRACE(int(mode));
                CFrameCollector one, block;
                one.SetTerminators(terminators);
                block.SetTerminators(terminators);
                QList<QByteArray> byByte, byBlock;
                // A frame is taken when it completes or when the count reaches kSize. The second
                // case empties a full collector, and min keeps the copy within kSize.
                for (char ch : std::as_const(bytes))
                    if (one.CollectByte(static_cast<std::uint8_t>(ch), mode) || one.Count() >= CFrameCollector::kSize) {
                        byByte.append(QByteArray(one.Data(), std::min(one.Count(), int(CFrameCollector::kSize))));
                        one.Reset();
                    }
                // Blocks of 2000 are shorter than the 2100-byte run, so such a run crosses a block
                // edge. The collector is not reset between blocks, so a frame begun in one goes on
                // in the next.
                for (qsizetype at = 0; at < bytes.size(); at += 2000) {
                    const int k = int(std::min<qsizetype>(2000, bytes.size() - at));
                    for (int i = 0; i < k;) {
                        bool complete = false;
                        // Collect returns how many bytes it took and may stop at the end of a
                        // frame, so the rest of the block is offered again. The loop ends only if
                        // it takes at least one byte per call.
                        i += block.Collect(bytes.constData() + at + i, k - i, mode, complete);
                        // There is no test of Count here, so Collect must set complete for a full
                        // buffer as well, or the two lists would differ.
                        if (complete) {
                            byBlock.append(QByteArray(block.Data(), std::min(block.Count(), int(CFrameCollector::kSize))));
                            block.Reset();
                        }
                    }
                }
                ASSERT_EQ(byBlock, byByte);
                ASSERT_EQ(block.Count(), one.Count());
                // Compares the buffer beyond Count too, up to kSize + 1 bytes, so Data must stay
                // readable that far and both ways must leave the same remains there.
                ASSERT_EQ(QByteArray(block.Data(), CFrameCollector::kSize + 1),
                          QByteArray(one.Data(), CFrameCollector::kSize + 1));
            }
        }
    }
}
