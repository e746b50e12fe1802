#pragma once

#include <QString>
#include <memory>

#include "platform/mfc/Controls.h"
#include "platform/mfc/MoreControls.h"
#include "stakeout/AutoLocDlgBase.h"
#include "tools/Pnt.h"
#include "tools/controls/EditEx.h"

class CAutoLocator;
class CBtn;

// A point on the floor (mode 2) or the ceiling (mode 3), and whether the
// run starts where the instrument points or aims at the point first.
class CAutoLocPointDlg : public CAutoLocDlgBase
{
public:
    static constexpr UINT TemplatePortrait = 3471, TemplateLandscape = 3472;
    enum : UINT {
        IdTarget = 772, IdUseList = 1416, IdCaption = 823, IdOptionText = 3276, IdPrevious = 1151, IdNext = 1157,
        IdNearest = 1158, IdAsAimed = 1159, IdAimFirst = 1153, IdStakeList = 1217,
    };

    explicit CAutoLocPointDlg(CAutoLocator* engine, CWnd* parent = nullptr);
    ~CAutoLocPointDlg() override;

    // floor 1 for the floor, else the ceiling.
    void SetData(int floor, const Pnt* point);
    void UpdateControls();
    bool Validate(QString* message);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int IsFloor() const { return m_floor; }
    int GetStartOption() const { return m_option; }
    QString GetTargetText() const { return m_target; }
    CEditEx& TargetEdit() { return m_targetEdit; }

protected:
    void layout() override;

private:
    void readControls();
    int layoutMode() const { return m_floor == 1 ? 2 : 3; }

    int m_floor = 1;
    int m_option = 0;
    QString m_target;
    int m_useStakeList = 0;
    CEditEx m_targetEdit;
    CStatic m_caption, m_optionText;
    CCheckBox m_useList;
    std::unique_ptr<CBtn> m_asAimed, m_aimFirst, m_previous, m_next, m_nearest, m_list;
};
