#pragma once

#include "tools/lx/LXCollections.h"

// Look-up modes of FindInNameMap.
enum NameMapMode {
    // The application's point-name rule: with alphanumeric names compared
    // without case, the upper-case form, then the lower-case form; otherwise
    // exact.
    NameMapPointRule = 0,
    NameMapExact = 1,
    // Any key equal to the name ignoring case; an existence test only, out is
    // left alone.
    NameMapExistsNoCase = 2,
};

// 1 and the object in out when found, else 0.
int FindInNameMap(const NameMap& map, const QString& name, Object*& out, int mode);

template <typename T>
T* FindInNameMapAs(const NameMap& map, const QString& name, int mode)
{
    Object* o = nullptr;
    return FindInNameMap(map, name, o, mode) ? dynamic_cast<T*>(o) : nullptr;
}

// Stores the object under the name, replacing an entry of that name; returns
// the object that was replaced (the caller owns it now), or null.
Object* AddToNameMap(NameMap& map, const QString& name, Object* obj);

// Removes the entry (the object is not deleted); true when it was there.
bool RemoveFromNameMap(NameMap& map, const QString& name);

// Each distinct value's element, in walk order.
void WriteMapValues(const NameMap& map, FStream& s);
