/*
 * Declares the modeless dialog for laying out a point on a wall, built on the line dialog that
 * supplies the segment choice. Points are held as id texts and looked up when needed, and the
 * use-list flag is a working copy that reaches the stake manager only on OK.
 */
#pragma once

#include <QString>
#include <memory>

#include "platform/mfc/Controls.h"
#include "platform/mfc/MoreControls.h"
#include "stakeout/AutoLocLineDlg.h"
#include "tools/Pnt.h"
#include "tools/controls/EditEx.h"

class CAutoLocPipeData;
class CAutoLocator;
class CBtn;

// A point on a wall whose position is not modelled: the design point and,
// optionally, the wall through two job points or along a segment.
class CAutoLocWallDlg : public CAutoLocLineDlg
{
public:
    static constexpr UINT TemplatePortrait = 3352, TemplateLandscape = 3389;
    enum : UINT {
        IdTarget = 772, IdWall1 = 744, IdWall2 = 747, IdUseList = 1416, IdModeText = 825, IdWall1Caption = 3263,
        IdWall2Caption = 823, IdLineCaption = 3276, IdLineText = 821, IdModeMeasure = 1157, IdModePoints = 1158,
        IdModeLine = 1159, IdChooseLine = 1151, IdPrevious = 1153, IdNext = 2935, IdNearest = 1163,
        IdStakeList = 1217, IdTargetCaption = 3277,
    };
    // The values double as indices into the mode buttons and the explanation texts, so they must
    // stay 0, 1 and 2 in this order.
    enum WallMode { WallMeasured = 0, WallByPoints = 1, WallByLine = 2 };

    explicit CAutoLocWallDlg(CAutoLocator* engine, CWnd* parent = nullptr);
    ~CAutoLocWallDlg() override;

    void SetData(CAutoLocPipeData* pipe, const Pnt* point);
    void UpdateControls() override;
    bool Validate(QString* message);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int GetWallMode() const { return m_mode; }
    QString GetTargetText() const { return m_target; }
    int GetUseStakeList() const { return m_useStakeList; }
    CEditEx& TargetEdit() { return m_targetEdit; }
    CEditEx& Wall1Edit() { return m_wallEdit[0]; }
    CEditEx& Wall2Edit() { return m_wallEdit[1]; }

protected:
    void layout() override;
    // Lets the base class switch to line mode. Only the member changes; the controls follow at the
    // next UpdateControls.
    void enterLineMode() override { m_mode = WallByLine; }

private:
    void readControls();

    int m_mode = WallMeasured;
    QString m_target, m_wall[2];
    int m_useStakeList = 0;
    CEditEx m_targetEdit, m_wallEdit[2];
    CStatic m_targetCaption, m_modeText, m_wallCaption[2], m_lineCaption, m_lineLabel;
    CCheckBox m_useList;
    // Null until OnInitDialog creates them.
    std::unique_ptr<CBtn> m_modeButtons[3], m_choose, m_previous, m_next, m_nearest, m_list;
};
