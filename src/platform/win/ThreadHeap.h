#pragma once

#include <cstddef>

// Readies the calling worker thread's own malloc heap for about bytes of
// small allocations to come. The C library grows a thread's heap a page at a
// time, each step a system call that also holds up the other threads' page
// faults; a thread that is about to make many thousand objects (the points of
// a large job) has it grown in a few steps instead. The memory is handed back
// at once, so nothing is kept that the thread does not use; elsewhere than
// on the GNU C library it does nothing.
void ReserveThreadHeap(std::size_t bytes);
