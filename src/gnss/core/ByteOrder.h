#pragma once

// The order of a binary field's bytes. The numbers are the ones the field
// readers have always taken: 1 is big-endian, any other value reads as
// little-endian (the order of the NovAtel, u-blox and most receiver logs).
enum class ByteOrder : int {
    Little = 0,
    Big = 1,
};
