#pragma once

#include "tools/base/QVBaseApp.h"

// The stake manager held by the application.
// pending: staking settings and the point-stake modes come with stakeout.
class StkManager : public CStkManagerBase
{
};

// The automatic layout engine.
// pending: automatic layout of points on floors and walls comes with stakeout.
class CAutoLocator
{
public:
    virtual ~CAutoLocator() = default;
};
