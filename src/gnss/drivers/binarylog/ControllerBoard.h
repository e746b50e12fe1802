#pragma once

// What the drivers of a receiver controller with a GSOF or NovAtel board
// behind it (QARN, Zorvent) do alike: the small command builders, the
// board's binary logs and GSOF reports into the working record, and the
// frames a scan cut out handed to their parsers.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>

class G2Base;
struct structProfileG2;
class G2Data;

namespace gsof {
class PageBuffer;
}
namespace novatel {
struct BinaryFrame;
}

namespace board {

// The instrument the program drives; a rover where nobody tells.
int InstrumentType();
bool OneOf(std::uint32_t model, std::initializer_list<std::uint32_t> models);
// The profile's model, else the one the driver identified.
std::uint32_t Model(const G2Base& driver);
// The elevation mask of the profile's selected tolerance mode; 0 without.
int SelectedMask(const structProfileG2* profile);

QByteArray Bytes(std::initializer_list<int> values);
// A profile text, never read past its field; empty for none.
QByteArray Text(const char* s, std::size_t size);
// printf into at most 255 bytes.
template <typename... Args> QByteArray Printed(const char* pattern, Args... args)
{
    char buf[256];
    const int n = std::snprintf(buf, sizeof buf, pattern, args...);
    return n < 0 ? QByteArray() : QByteArray(buf, std::min<int>(n, int(sizeof buf) - 1));
}

// The board's logs both drivers read: a BESTPOS into the position (antenna
// taken off), dilutions, the baseline, the satellites in view and used. The
// log's id when it was stored, 0 when it is none of these or did not decode,
// -1 for a satellite log of impossible angles (dropped as a damaged one is).
int StoreBoardLog(const novatel::BinaryFrame& frame, double antenna, G2Data& working);

// One GSOF page; the report its last page completes goes into the working
// record with its correction age and baseline length, the sensor models'
// tilt step after the position, each position published.
void TakeGsofPage(G2Base& driver, gsof::PageBuffer& pages, QByteArrayView packet, double antenna);

// The frames of one scan, in their order, each with its kind.
using Frames = QList<QPair<int, QByteArray>>;
// Each frame to parse (kind, frame, verdict; 1 when it answered). Any answer
// counts and the last verdict given stands: a later log does not undo a
// reply's answer. 1 when any frame answered.
int DeliverFrames(const Frames& frames, int* verdict, const std::function<int(int, const QByteArray&, int*)>& parse);

// The consumed bytes leave the front of the buffer.
void DropConsumed(char* buffer, int& fill, int consumed);

} // namespace board
