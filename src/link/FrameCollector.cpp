/*
 * Builds frames from a byte stream in one fixed buffer. Collect feeds bytes to CollectByte, which
 * hands each to the collector of the chosen mode; that collector stores or drops it and says
 * whether the frame is now whole. The buffer and its count persist between calls, so a frame may
 * be spread over several reads. A completed frame stays in the buffer, so the reader has to take
 * it and call Reset before feeding the next byte. Raw mode bypasses all this through SetChunk.
 */
#include "link/FrameCollector.h"

#include <cstring>

// A null or empty list leaves no terminator at all, so a mode that relies on isTerminator then
// ends its text when the buffer is full. NUL closes the list and so cannot be a terminator itself.
void CFrameCollector::SetTerminators(const char* terminators)
{
    std::memset(m_term, 0, sizeof m_term);
    if (terminators)
        for (int i = 0; i < 4 && terminators[i]; ++i)
            m_term[i] = terminators[i];
}

void CFrameCollector::Reset()
{
    std::memset(m_buf, 0, sizeof m_buf);
    m_n = 0;
}

bool CFrameCollector::isTerminator(std::uint8_t b) const
{
    for (int i = 0; i < 4 && m_term[i]; ++i)
        if (static_cast<std::uint8_t>(m_term[i]) == b)
            return true;
    return false;
}

void CFrameCollector::store(std::uint8_t b)
{
    if (m_n < kSize)
        m_buf[m_n++] = b;
    else
        ++m_n; // counted so that the reader reports the overrun
    if (m_n < kSize)
        m_buf[m_n] = 0;
}

// Makes the given sync bytes the start of a new frame and forgets what came before. count may be
// at most 4, the size of tmp.
void CFrameCollector::restartWith(const std::uint8_t* bytes, int count)
{
    std::uint8_t tmp[4];
    std::memcpy(tmp, bytes, static_cast<size_t>(count));
    std::memcpy(m_buf, tmp, static_cast<size_t>(count));
    m_n = count;
    m_buf[m_n] = 0;
}

void CFrameCollector::dropFront(int count)
{
    if (count >= m_n) {
        m_n = 0;
        return;
    }
    std::memmove(m_buf, m_buf + count, static_cast<size_t>(m_n - count));
    m_n -= count;
    m_buf[m_n] = 0;
}

// Byte 3 gives the header length, bytes 8 and 9 the data length, low byte first, and four more
// bytes follow. A header of 28 with 32 data bytes is complete at exactly 64. A zero in either
// length never completes.
bool CFrameCollector::binaryNovatelComplete() const
{
    if (m_n < 10)
        return false;
    const int h = m_buf[3];
    const int l = u16(8);
    return h != 0 && m_n >= h && l != 0 && m_n == h + l + 4;
}

// Replaces the buffer instead of adding to it, and keeps at most the first 2000 bytes.
void CFrameCollector::SetChunk(const char* data, int length)
{
    if (length > kSize)
        length = kSize;
    std::memcpy(m_buf, data, static_cast<size_t>(length));
    m_n = length;
    if (m_n < kSize)
        m_buf[m_n] = 0;
}

bool CFrameCollector::collectTextLine(std::uint8_t b)
{
    if (b >= 0x20 && b <= 0x7E)
        store(b);
    // The raw byte is tested, stored or not: CR ends the line without being in it, while a
    // printable terminator stays as its last character.
    return isTerminator(b);
}

bool CFrameCollector::collectTextWithControls(std::uint8_t b)
{
    store(b);
    return isTerminator(b);
}

bool CFrameCollector::collectStxEtx(std::uint8_t b)
{
    store(b);
    for (;;) {
        if (m_buf[0] == 0x06 || m_buf[0] == 0x15)
            return true;
        if (m_buf[0] == 0x02) {
            // The whole frame is the length byte plus 6, so a length of 4 means 10 bytes, the last
            // of them ETX.
            if (m_n >= 4 && m_n == m_buf[3] + 6) {
                if (m_buf[m_n - 1] == 0x03)
                    return true;
                // Without ETX the leading STX was not a real start. It is dropped and the loop
                // judges the remaining bytes afresh, since they may begin with another start byte.
                dropFront(1);
                if (m_n == 0)
                    return false;
                continue;
            }
            return false;
        }
        discard();
        return false;
    }
}

bool CFrameCollector::collectDollarAt(std::uint8_t b)
{
    if (!m_flag32) {
        if (b >= 0x20)
            store(b);
        // Only "$@" at the very start switches to block mode. From then on control bytes are
        // stored too, and CR or '>' no longer ends the frame.
        if (m_n == 2 && m_buf[0] == 0x24 && m_buf[1] == 0x40) {
            m_flag32 = true;
            return false;
        }
        return b == 0x0D || b == 0x3E;
    }
    store(b);
    // Bytes 6 and 7 hold the length of the whole block, low byte first: 0x14 0x00 ends it at 20
    // bytes.
    if (m_n >= 8 && m_n == u16(6)) {
        m_flag32 = false;
        return true;
    }
    return false;
}

bool CFrameCollector::collectCaret(std::uint8_t b)
{
    store(b);
    if (m_buf[0] != 0x5E) {
        discard();
        return false;
    }
    // The id and its complement must add up to 255, as 0x25 and 0xDA do; otherwise the 0x5E was no
    // frame start.
    if (m_n >= 3 && m_buf[1] + m_buf[2] != 255) {
        discard();
        return false;
    }
    // A length byte of 3 gives 8 bytes in all.
    return m_n >= 5 && m_n == m_buf[3] + 5;
}

bool CFrameCollector::collectNovatelBinary(std::uint8_t b)
{
    bool restarted = false;
    // Tested before the text branch, which would drop 0x12 as a control byte. The sync restarts
    // the frame wherever it appears, so text in front of a log is thrown away; the store below
    // then adds the 0x12.
    if (m_n >= 2 && b == 0x12 && m_buf[m_n - 2] == 0xAA && m_buf[m_n - 1] == 0x44) {
        const std::uint8_t hdr[2] = {0xAA, 0x44};
        restartWith(hdr, 2);
        restarted = true;
    }
    if (m_n >= 2 && m_buf[0] == 0xAA && m_buf[1] == 0x44 && (restarted || (m_n >= 3 && m_buf[2] == 0x12))) {
        store(b);
        return m_n >= 4 && binaryNovatelComplete();
    }
    if (b >= 0x20)
        store(b);
    return isTerminator(b);
}

bool CFrameCollector::collectBracketed(std::uint8_t b)
{
    store(b);
    if (m_n >= 4 && m_buf[0] == 0x5B) {
        int close = -1;
        for (int i = 0; i < m_n; ++i)
            if (m_buf[i] == 0x5D) {
                close = i;
                break;
            }
        if (close > 0 && m_buf[close - 1] == 0x42) {
            const int h = close + 1;
            if (m_n - h < 9)
                return false;
            // The length follows the bracket, low byte first. With the closing bracket at index 5,
            // h is 6, and a length of 20 ends the block at 20 + 6 + 5 = 31 bytes.
            return m_n == u16(h) + h + 5;
        }
    }
    // Stored first because a block may hold any value; in text the control byte is taken out
    // again.
    if (b < 0x20) {
        --m_n;
        m_buf[m_n] = 0;
    }
    return isTerminator(b);
}

bool CFrameCollector::collectNovatelLineFeed(std::uint8_t b)
{
    // Holding the count at 1997 makes an overlong text line overwrite its last byte, so this mode
    // never fills the buffer and reports an overrun.
    if (m_n >= 1997)
        --m_n;
    store(b);
    if (m_buf[0] == 0xAA) {
        if (m_n < 4)
            return false;
        if (m_buf[1] == 0x44 && m_buf[2] == 0x12) {
            const int h = m_buf[3];
            if (m_n < h || m_n < 10)
                return false;
            // A frame longer than the mode can hold would never complete and
            // would hold the channel for good: drop it and look for the next.
            if (u16(8) + h + 4 > 1997) {
                discard();
                return false;
            }
            return m_n == u16(8) + h + 4;
        }
        discard();
        return false;
    }
    if (b >= 0x20)
        return false;
    // A log's sync behind leftover text: b is already stored, so all three sync bytes are kept as
    // the new start.
    if (b == 0x12 && m_n >= 4) {
        if (m_buf[m_n - 3] == 0xAA && m_buf[m_n - 2] == 0x44) {
            const std::uint8_t hdr[3] = {0xAA, 0x44, 0x12};
            restartWith(hdr, 3);
        }
        return false;
    }
    --m_n;
    m_buf[m_n] = 0;
    // Line feed alone ends text here, whatever SetTerminators was given; other control bytes such
    // as CR are just removed.
    return b == 0x0A;
}

bool CFrameCollector::collectRadioModem(std::uint8_t b)
{
    store(b);
    if (m_buf[0] != 0x55 || (m_n >= 2 && m_buf[1] != 0xAB)) {
        discard();
        return false;
    }
    if (m_n >= 3 && m_n == m_buf[2] + 3)
        return true;
    // One exception to length plus 3: a length of 3 with 0x24 as first data byte ends at 5 bytes,
    // not 6.
    return m_n == 5 && m_buf[2] == 3 && m_buf[3] == 0x24;
}

bool CFrameCollector::collectDollarBin(std::uint8_t b)
{
    store(b);
    if (m_n >= 4 && std::memcmp(m_buf, "$BIN", 4) == 0)
        return m_n >= 8 && m_n == u16(6) + 12;
    if (b < 0x20 || b > 0x7E) {
        --m_n;
        m_buf[m_n] = 0;
    }
    return isTerminator(b);
}

bool CFrameCollector::collectDoubleDollar(std::uint8_t b)
{
    store(b);
    // A "$$" inside the data a whole header announced is data (binary
    // output the frame carries); anywhere else it starts a new frame.
    if (m_n >= 3 && m_buf[m_n - 2] == 0x24 && m_buf[m_n - 1] == 0x24 &&
        !(m_n - 2 >= 6 && m_buf[0] == 0x24 && m_buf[1] == 0x24 && m_n - 2 < m_buf[5] + 7)) {
        const std::uint8_t hdr[2] = {0x24, 0x24};
        restartWith(hdr, 2);
    }
    // With a length byte of 20, a line feed ends the frame from byte 27 on; an earlier one is
    // data.
    return m_n >= 7 && m_buf[0] == 0x24 && m_buf[1] == 0x24 && m_n >= m_buf[5] + 7 && b == 0x0A;
}

bool CFrameCollector::collectHash(std::uint8_t b)
{
    store(b);
    // Four bytes are required so that a frame's own first three do not restart it.
    if (m_n >= 4 && m_buf[m_n - 3] == 0x23 && m_buf[m_n - 2] + m_buf[m_n - 1] == 255) {
        const std::uint8_t hdr[3] = {0x23, m_buf[m_n - 2], m_buf[m_n - 1]};
        restartWith(hdr, 3);
    }
    if (m_buf[0] == 0x23) {
        if (m_n >= 3 && m_buf[1] + m_buf[2] != 255) {
            discard();
            return false;
        }
        // A length byte of 12 gives 20 bytes in all.
        return m_n >= 5 && m_n == m_buf[3] + 8;
    }
    if (m_n >= 4 && m_buf[m_n - 3] == 0xAA && m_buf[m_n - 2] == 0x44 && m_buf[m_n - 1] == 0x12) {
        const std::uint8_t hdr[3] = {0xAA, 0x44, 0x12};
        restartWith(hdr, 3);
    }
    if (m_n >= 4 && m_buf[0] == 0xAA && m_buf[1] == 0x44 && m_buf[2] == 0x12)
        return binaryNovatelComplete();
    if (m_n >= 2 && m_buf[m_n - 2] == 0x0D && m_buf[m_n - 1] == 0x0A) {
        // CR LF ends a frame only behind purely printable bytes; otherwise collecting goes on
        // until a sync restarts it or the buffer is full.
        for (int i = 0; i < m_n - 2; ++i)
            if (m_buf[i] < 0x20 || m_buf[i] > 0x7E)
                return false;
        return true;
    }
    return false;
}

bool CFrameCollector::collectPashrVst(std::uint8_t b)
{
    // Behind the head a binary block: its 16-bit big-endian length and
    // that many bytes of any value, CR and LF among them, taken whole.
    if (m_n >= 11 && std::memcmp(m_buf, "$PASHR,VST,", 11) == 0) {
        store(b);
        // Length bytes 0x01 0x02 mean 258 data bytes, so 271 in all.
        return m_n >= 13 && m_n == 13 + ((m_buf[11] << 8) | m_buf[12]);
    }
    if (b >= 0x20 && b <= 0x7E)
        store(b);
    return isTerminator(b);
}

// One function per framing mode, each the whole of that mode's state: the
// byte is stored or dropped, and the frame so far is checked for its end.
int CFrameCollector::Collect(const char* data, int length, Framing mode, bool& complete)
{
    complete = false;
    if (mode != Framing::TextLines) {
        for (int i = 0; i < length; ++i) {
            if (CollectByte(static_cast<std::uint8_t>(data[i]), mode) || m_n >= kSize) {
                complete = true;
                return i + 1;
            }
        }
        return length;
    }
    // collectTextLine for each byte, the NUL behind the text set once.
    int i = 0;
    while (i < length) {
        const auto b = static_cast<std::uint8_t>(data[i++]);
        // A buffer already full on entry takes one byte, drops it and reports completion, just as
        // the loop above does through CollectByte.
        if (m_n >= kSize) {
            complete = true;
            break;
        }
        if (b >= 0x20 && b <= 0x7E)
            m_buf[m_n++] = b;
        if (isTerminator(b) || m_n >= kSize) {
            complete = true;
            break;
        }
    }
    if (m_n < kSize)
        m_buf[m_n] = 0;
    return i;
}

bool CFrameCollector::CollectByte(std::uint8_t b, Framing mode)
{
    if (m_n >= kSize)
        return true; // the reader flushes it as an overrun
    switch (mode) {
    case Framing::TextLines: return collectTextLine(b);
    case Framing::TextWithControls: return collectTextWithControls(b);
    case Framing::EachByte:
        store(b);
        return true;
    case Framing::StxEtx: return collectStxEtx(b);
    case Framing::DollarAt: return collectDollarAt(b);
    case Framing::Caret: return collectCaret(b);
    case Framing::NovatelBinary: return collectNovatelBinary(b);
    case Framing::Bracketed: return collectBracketed(b);
    case Framing::NovatelLineFeed: return collectNovatelLineFeed(b);
    case Framing::RadioModem: return collectRadioModem(b);
    case Framing::DollarBin: return collectDollarBin(b);
    case Framing::DoubleDollar: return collectDoubleDollar(b);
    case Framing::Hash: return collectHash(b);
    case Framing::PashrVst: return collectPashrVst(b);
    // Raw lands here too, as its data goes through SetChunk.
    default: return false;
    }
}
