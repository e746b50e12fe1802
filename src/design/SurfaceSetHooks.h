#pragma once

#include <QString>

#include "tools/lx/LXObject.h"

class SurfacesQV;

// Surface sets are made, read and emptied by the surface library, which
// builds on this one; it installs these operations when it is linked in.
// Without them no surface file can be loaded.
struct SurfaceSetHooks
{
    // A new empty set under the parent, named and with its segment made.
    Object* (*createSet)(Object* parent, const QString& name) = nullptr;
    SurfacesQV* (*asSet)(Object* set) = nullptr;
    // 1 when the engine read the file into the set.
    int (*readFile)(Object* set, const QString& path) = nullptr;
    // Deletes the set's surfaces of the kind with their drawing and their
    // engine surface; returns how many went.
    int (*removeSurfacesOfKind)(Object* set, int kind) = nullptr;
};
void setSurfaceSetHooks(const SurfaceSetHooks& hooks);
