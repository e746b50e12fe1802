#pragma once

// The marker for "no value" in every angle, distance, height and coordinate.
inline constexpr double NOVALUE = -99999999.0;

inline bool IsNoValue(double v) { return v == NOVALUE; }
