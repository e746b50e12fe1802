#pragma once

#include <cstdint>

#include "link/Framing.h"

// Cuts received bytes into frames by the framing mode the instrument driver
// chose. One instance lives on the channel's reader thread.
class CFrameCollector
{
public:
    static constexpr int kSize = 2000;

    void SetTerminators(const char* terminators); // up to four, NUL-terminated
    void Reset();

    // Takes one byte; true when it completed a frame (the frame is then
    // Data()[0..Count()), NUL-terminated when it fits).
    bool CollectByte(std::uint8_t b, Framing mode);

    // CollectByte over the bytes up to the end of the next frame: the number
    // taken, complete set when the last of them ended a frame or the frame
    // is full (what CollectByte's true or a full Count() would say). Text
    // lines are taken a run at a time.
    int Collect(const char* data, int length, Framing mode, bool& complete);

    // Framing::Raw takes whole chunks instead.
    void SetChunk(const char* data, int length);

    const char* Data() const { return reinterpret_cast<const char*>(m_buf); }
    int Count() const { return m_n; }

private:
    bool isTerminator(std::uint8_t b) const;
    void store(std::uint8_t b);
    void discard() { m_n = 0; }
    void restartWith(const std::uint8_t* bytes, int count);
    void dropFront(int count);
    int u16(int pos) const { return m_buf[pos] | (m_buf[pos + 1] << 8); }
    bool binaryNovatelComplete() const;
    // A function per framing mode (CollectByte's cases); each byte goes
    // to one of them straight, without a frame of CollectByte's own.
    bool collectTextLine(std::uint8_t b);
    bool collectTextWithControls(std::uint8_t b);
    bool collectStxEtx(std::uint8_t b);
    bool collectDollarAt(std::uint8_t b);
    bool collectCaret(std::uint8_t b);
    bool collectNovatelBinary(std::uint8_t b);
    bool collectBracketed(std::uint8_t b);
    bool collectNovatelLineFeed(std::uint8_t b);
    bool collectRadioModem(std::uint8_t b);
    bool collectDollarBin(std::uint8_t b);
    bool collectDoubleDollar(std::uint8_t b);
    bool collectHash(std::uint8_t b);
    bool collectPashrVst(std::uint8_t b);

    std::uint8_t m_buf[kSize + 1] = {};
    int m_n = 0;
    char m_term[5] = {'\r', 0, 0, 0, 0};
    bool m_flag32 = false;
};
