#pragma once

class Object;

// Whether a design object made through Object's constructor still exists.
// The map keeps bare object pointers as user data on kit segments; a pick
// asks here before it follows one, so a segment that outlived its object
// never leads to freed memory.
bool IsLiveObject(const void* object);
