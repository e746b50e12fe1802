#pragma once

class CDialog;
class CTarget;
class CTargetCollection;

// The new/edit target dialog as the target list sees it. The dialog lives
// above this library and is made by class name (CreateDynamicObject), so the
// list reaches it through this interface.
class INewTargetDialog
{
public:
    static constexpr const char* ClassName = "CNewTargetDlg";

    virtual ~INewTargetDialog() = default;
    // The list to check names against (and to add a new target to), the
    // target to edit or none for a new one, and whether the name must be new.
    virtual void SetTarget(CTargetCollection* collection, CTarget* target, int renameAllowed) = 0;
    virtual CTarget* GetTarget() const = 0;
};
