#pragma once

#include <functional>
#include <memory>

class CAlignStakeRefLogic;

// The reference-line staking dialog as the manager owns it; roads make it.
class CStakeRefOwned
{
public:
    virtual ~CStakeRefOwned() = default;
    // Fills the dialog from the logic and shows it; 1 when shown.
    virtual int ShowFor(CAlignStakeRefLogic* logic) = 0;
};
using StakeRefMaker = std::function<std::unique_ptr<CStakeRefOwned>()>;
