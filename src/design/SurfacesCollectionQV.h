#pragma once

#include <QString>

#include "tools/lx/LXCollections.h"
#include "tools/lx/LXObject.h"

// Design objects by name (a map collection); it owns and deletes them.
class SurfacesQV;

class SurfacesCollectionQV : public LXMapCollection
{
public:
    explicit SurfacesCollectionQV(Object* parent = nullptr) : LXMapCollection(parent) {}
    // Reads a binary surface file into the set named after the file.
    SurfacesQV* LoadSurfaceFile(const QString& path);
    // Removes the first set that holds surfaces of the kind.
    void RemoveKind(int kind);
    // Removes one named set with its file surfaces; false when it is not here.
    bool RemoveSet(const QString& name);
};
