#pragma once

#include <functional>
#include <memory>

class AlignmentQV;

// The alignment list and the road settings as the manager owns them; roads
// make them.
class CRoadDialogsOwned
{
public:
    virtual ~CRoadDialogsOwned() = default;
    // 1 when the dialog was shown.
    virtual int ShowAlignmentList() = 0;
    virtual int ShowSettings(AlignmentQV* alignment, int fromList) = 0;
    // The alignment is going (deleted, or its document cleared): no dialog
    // keeps it.
    virtual void ForgetAlignment(const AlignmentQV* alignment) = 0;
    // The project's contents are cleared.
    virtual void ResetSettings() = 0;
    // Staking starts from another dialog: the list goes out of the way.
    virtual void HideAlignmentList() = 0;
};
using RoadDialogsMaker = std::function<std::unique_ptr<CRoadDialogsOwned>()>;
