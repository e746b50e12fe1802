#pragma once

// The coordinate-averaging manager.
// pending: averaging of repeated observations comes with the measurement modes.
class CCoordAv_CollectionManager
{
public:
    virtual ~CCoordAv_CollectionManager() = default;
};
