#pragma once

// The job's raw observation file.
// pending: opening, writing and replaying the raw file come with the raw file
// work; nothing is written yet.
class CTDSRaw
{
public:
    virtual ~CTDSRaw() = default;
};
