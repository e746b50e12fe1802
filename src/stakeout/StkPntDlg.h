#pragma once

#include <QString>
#include <memory>

#include "platform/mfc/Controls.h"
#include "platform/mfc/MoreControls.h"
#include "tools/Pnt.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/LayoutDialog.h"

class CBtn;
class StkManager;

// The point to stake, confirmed or changed before the staking bar takes
// over: typed, stepped, nearest or from the stake list, shifted by a
// direction and horizontal distance, at an elevation of the user's choice.
// The stake manager owns one, hidden between uses.
class CStkPntDlg : public CLayoutDialog
{
public:
    static constexpr UINT TemplateLandscape = 2793, TemplatePortrait = 2141;
    enum : UINT {
        IdPoint = 2813, IdDirection = 1887, IdDistance = 1238, IdElevation = 3560, IdLabel0 = 2727, IdValue0 = 2661,
        IdLabel1 = 2728, IdValue1 = 2662, IdLabel2 = 2710, IdDescription = 2812, IdDontShow = 1401,
        IdPrevious = 1727, IdNext = 1739, IdNearest = 1151, IdUseList = 3499, IdKeepTarget = 3500,
        IdStakeList = 1217,
    };
    static constexpr int TextTitle = 24911, TextNoListPoint = 32142, TextNoPoint = 24920;
    static constexpr double kOffsetTolerance = 1e-5;

    explicit CStkPntDlg(StkManager* manager, CWnd* parent = nullptr);
    ~CStkPntDlg() override;

    // With a point: it becomes the target. Without: the current target
    // stays, except that a drawing or design point closes the dialog. The
    // offsets carry over either way.
    void SetTarget(const Pnt* point);
    bool HasOffsets() const;
    int ShowModeless(int show) override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL DestroyWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void UpdateDisplay();
    // The field notifications.
    void OnPointChanged(bool focusLost);
    void OnDirectionLeft();
    void OnDistanceLeft();
    void OnElevationLeft();
    // The buttons.
    void OnPrevious();
    void OnNext();
    void OnToggleNearest();
    void FindNearestToPosition();
    void OnUseStakeList();
    void OnKeepTarget();
    void OnStakeList();

    const Pnt& GetTarget() const { return m_target; }
    const Pnt& GetOffsetTarget() const { return m_offsetTarget; }
    double GetDirection() const { return m_direction; }
    double GetDistance() const { return m_distance; }
    double GetHeightOffset() const { return m_heightOffset; }
    // The source of the target as the stake manager tells it (0 to 3).
    int TargetSource() const;
    CEditEx& PointEdit() { return m_pointEdit; }
    CEditEx& DirectionEdit() { return m_directionEdit; }
    CEditEx& DistanceEdit() { return m_distanceEdit; }
    CEditEx& ElevationEdit() { return m_elevationEdit; }

protected:
    void layout() override;

private:
    void Step(bool forward);
    void ReadPointId();
    void ResetHeight();
    QString Format(double length) const;

    StkManager* m_manager;
    Pnt m_target, m_offsetTarget;
    QString m_pointId;
    double m_direction = 0.0;
    double m_distance = 0.0;
    double m_heightOffset = 0.0;
    // The elevation typed for a target that has none (no value otherwise).
    double m_enteredElevation = NOVALUE;
    int m_useStakeList = 0;
    int m_keepTarget = 0;
    bool m_updating = false;

    CEditEx m_pointEdit, m_directionEdit, m_distanceEdit, m_elevationEdit;
    CStatic m_pointCaption, m_directionCaption, m_distanceCaption;
    CStatic m_label[3], m_value[2], m_description;
    CCheckBox m_dontShow;
    std::unique_ptr<CBtn> m_previous, m_next, m_nearest, m_useList, m_keep, m_list;
};
