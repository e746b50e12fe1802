#pragma once

#include <functional>
#include <memory>

class AlignmentQV;

// The alignment staking dialog as the manager owns it; roads make it.
class CAlignStakeOwned
{
public:
    virtual ~CAlignStakeOwned() = default;
    // Shows the dialog and makes the alignment its subject (fresh 1: from
    // the start, 0: from the alignment's stored values); 1 when shown.
    virtual int ShowFor(AlignmentQV* alignment, int fresh) = 0;
};
using AlignStakeMaker = std::function<std::unique_ptr<CAlignStakeOwned>()>;
