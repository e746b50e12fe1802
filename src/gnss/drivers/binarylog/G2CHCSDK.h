#pragma once

#include "gnss/core/G2Base.h"

// The driver of the receivers reached through the maker's SDK. It adds
// nothing to the driver base: the port opens, the session never does, so
// every connection with it fails.
class G2CHCSDK : public G2Base
{
public:
    G2CHCSDK() = default;
    ~G2CHCSDK() override;
};
