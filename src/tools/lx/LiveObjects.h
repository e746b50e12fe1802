#pragma once

#include <cstddef>

class Object;

// Whether a design object made through Object's constructor still exists;
// a surface's faces (Object::Unlisted) are never listed.
// The map keeps bare object pointers as user data on kit segments; a pick
// asks here before it follows one, so a segment that outlived its object
// never leads to freed memory.
bool IsLiveObject(const void* object);
// How many are listed: what a closed document leaves behind shows here.
std::size_t LiveObjectCount();
// Things that are no design object but are kept by bare pointer the same way
// (a drawing's block inserts) mark themselves while they exist.
void MarkLiveObject(const void* object);
void UnmarkLiveObject(const void* object);
