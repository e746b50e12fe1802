#pragma once

// The binary surface file (*.twb), our own layout, all little-endian:
//
//   8 bytes  magic "QVTWB\r\n\x1a" (the line ends catch text-mode transfers)
//   u32      format version (1)
//   u32      number of surfaces
//   per surface:
//     u32 + bytes   name (narrow text, 1..259 bytes, no NUL)
//     u32 + bytes   title (0..259 bytes, no NUL)
//     u32           vertex count, then per vertex f64 x, y, z
//     u32           breakline edge count, then per edge u32 a, b
//                   (vertex indices, a != b)
//   u32      CRC-32 of every byte before it
//
// Reading checks every count against the bytes that are left before it
// allocates, so a damaged file is refused and never read past its end.

#include "platform/surface/TwSurface.h"

#include <QByteArray>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tw {

struct TwbSurface
{
    std::string name;
    std::string title;
    std::vector<TwPoint> vertices;
    std::vector<std::pair<uint32_t, uint32_t>> edges;
};

constexpr uint32_t kTwbVersion = 1;
constexpr int kTwbMaxText = 259;

QByteArray encodeTwb(const std::vector<TwbSurface>& surfaces);
// False with a reason when the bytes are not a sound surface file.
bool decodeTwb(const QByteArray& bytes, std::vector<TwbSurface>& surfaces, std::string& error);

uint32_t crc32(const char* data, size_t size);

} // namespace tw
