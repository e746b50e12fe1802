#pragma once

// How the channel's reader cuts the received bytes into frames; the driver
// of the instrument chooses. The numbers are those the drivers and the
// total-station model table have always used; a number not listed here
// drops every byte.
enum class Framing : int {
    Raw = 1,                // each read block as it came, no framing
    TextLines = 2,          // printable bytes up to a terminator (NMEA, command lines)
    TextWithControls = 4,   // every byte up to a terminator
    EachByte = 8,           // every byte a frame of its own
    StxEtx = 16,            // ACK, NAK, or STX, length, data, ETX
    DollarAt = 32,          // text lines and "$@" blocks with a 16-bit length
    Caret = 64,             // module frames: 0x5E, id, its complement, length, data
    NovatelBinary = 128,    // text lines and OEM binary logs (0xAA 0x44 0x12)
    Bracketed = 256,        // text lines and "[...B]" headed blocks with a length
    NovatelLineFeed = 1024, // OEM binary logs and line-feed text, at most 1997 bytes
    RadioModem = 2048,      // 0x55 0xAB, length, data
    DollarBin = 4096,       // text lines and "$BIN" blocks with a 16-bit length
    DoubleDollar = 8192,    // "$$" frames up to a line feed
    Hash = 0x4000,          // '#' frames, OEM binary logs and CR LF text
    PashrVst = 0x8000,      // text lines and the binary "$PASHR,VST," reply
};
