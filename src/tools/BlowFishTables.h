/*
 * Declares the Blowfish starting tables, 18 subkey words and four S-boxes of 256 words.
 */
#pragma once

#include <cstdint>

extern const std::uint32_t kBlowFishInitP[18];
extern const std::uint32_t kBlowFishInitS[4][256];
