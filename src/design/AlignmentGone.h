#pragma once

class AlignmentQV;

// Told of every alignment as it is destroyed, before its members go, so
// that whatever keeps it by bare pointer (the road dialogs, the
// reference-line logic) forgets it. Null: nobody listens.
using AlignmentGoneHook = void (*)(AlignmentQV* alignment);
void SetAlignmentGoneHook(AlignmentGoneHook hook);
