#pragma once

#include <cstdint>

// Range checks of received enumerations: true and the value stored when it
// is accepted; false and the out argument untouched otherwise.
namespace PRV7SDK::MPI {

bool ToEnum3(std::int32_t value, std::int32_t& out);  // 0 to 2
bool ToEnum4(std::int32_t value, std::int32_t& out);  // 0 to 3
bool ToEnum8(std::int32_t value, std::int32_t& out);  // 0 to 7
bool ToEnum9(std::int32_t value, std::int32_t& out);  // 0 to 8
bool ToEnum10(std::int32_t value, std::int32_t& out); // 0 to 9
bool ToEnum36(std::int32_t value, std::int32_t& out); // 0 to 35
// 0 to 8 stored as 1 to 9: the receiver counts base states from 0.
bool ToBaseStatus(std::int32_t value, std::int32_t& out);

} // namespace PRV7SDK::MPI
