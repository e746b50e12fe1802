#pragma once

#include <memory>

#include "stakeout/RoadDialogsOwned.h"
#include "stakeout/StkManager.h"

class CAlignSettings;
class CAlignmentDlg;

// The alignment list and the road settings as one owned pair: each goes
// back to the other, and both forget an alignment that goes.
class CRoadDialogs : public CRoadDialogsOwned
{
public:
    explicit CRoadDialogs(StkManager* manager, CWnd* parent = nullptr);
    ~CRoadDialogs() override;

    int ShowAlignmentList() override;
    int ShowSettings(AlignmentQV* alignment, int fromList) override;
    void ForgetAlignment(const AlignmentQV* alignment) override;
    void ResetSettings() override;
    void HideAlignmentList() override;

    CAlignmentDlg* List();
    CAlignSettings* Settings();
    CAlignmentDlg* ListIfMade() const { return m_list.get(); }
    CAlignSettings* SettingsIfMade() const { return m_settings.get(); }

private:
    StkManager* m_manager;
    CWnd* m_parent;
    std::unique_ptr<CAlignSettings> m_settings;
    std::unique_ptr<CAlignmentDlg> m_list;
};
