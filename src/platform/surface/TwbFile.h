#pragma once

// The binary surface file (*.twb), our own layout, all little-endian:
//
//   8 bytes  magic "QVTWB\r\n\x1a" (the line ends catch text-mode transfers)
//   u32      format version (1, or 2 when a surface keeps its own triangles)
//   u32      number of surfaces
//   per surface:
//     u32 + bytes   name (narrow text, 1..259 bytes, no NUL)
//     u32 + bytes   title (0..259 bytes, no NUL)
//     u32           vertex count, then per vertex f64 x, y, z
//     u32           breakline edge count, then per edge u32 a, b
//                   (vertex indices, a != b)
//     version 2 only:
//     u32           section count, then per section u32 tag, u32 byte
//                   length and the bytes; a reader passes over a tag it does
//                   not know. Tag 1: the surface's own triangles (a LandXML
//                   file's faces), u32 a, b, c each (distinct vertex
//                   indices); without it every triangle of the triangulation
//                   counts.
//   u32      CRC-32 of every byte before it
//
// A file whose surfaces keep no triangles of their own is written as
// version 1, which every reader of this program reads.
//
// Reading checks every count against the bytes that are left before it
// allocates, so a damaged file is refused and never read past its end.

#include "platform/surface/TwSurface.h"

#include <QByteArray>

#include <array>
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
    std::vector<std::array<uint32_t, 3>> faces;
};

constexpr uint32_t kTwbVersion = 2;
constexpr uint32_t kTwbFacesTag = 1;
constexpr int kTwbMaxText = 259;

QByteArray encodeTwb(const std::vector<TwbSurface>& surfaces);
// False with a reason when the bytes are not a sound surface file.
bool decodeTwb(const QByteArray& bytes, std::vector<TwbSurface>& surfaces, std::string& error);

uint32_t crc32(const char* data, size_t size);

} // namespace tw
