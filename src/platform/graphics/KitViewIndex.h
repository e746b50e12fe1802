#pragma once

// In a header of its own, as few callers need it.

namespace hk {

// A picture of part of a large segment visits only the items near that part;
// off, every item is visited, as the yardstick of what a picture must show
// (tests and measurements).
void SetViewIndexing(bool on);

} // namespace hk
