#pragma once

#include "design/DesignCollections.h"

// A point group of a design document: the CgPoints element with its points by
// name. Groups read from files are not bound to the point database.
class CgPointsQV : public CgPoints
{
public:
    explicit CgPointsQV(Object* parent = nullptr) : CgPoints(parent) {}

    CgPointCollectionQV& GetNameMap() { return m_points; }
    const CgPointCollectionQV& GetNameMap() const { return m_points; }

    // Whether the group is the job's, over the point database.
    virtual bool IsDatabaseGroup() const { return false; }

    // Deletes the points and clears the cache mark.
    int CacheUnload() override;
    // CgPoints with its attributes and each point once.
    void toXml(FStream& s) const override;

protected:
    CgPointCollectionQV m_points;
};
