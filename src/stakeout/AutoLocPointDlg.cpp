#include "stakeout/AutoLocPointDlg.h"

#include <algorithm>

#include "job/points/CSvPnts.h"
#include "stakeout/AutoLocPipeData.h"
#include "stakeout/AutoLocTexts.h"
#include "stakeout/AutoLocator.h"
#include "stakeout/StkManager.h"
#include "tools/SegmentPnt.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/Btn.h"
#include "tools/figures/FigInfo.h"
#include "tools/lx/CgPoint.h"
#include "totalstation/T2.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

CAutoLocPointDlg::CAutoLocPointDlg(CAutoLocator* engine, CWnd* parent)
    : CAutoLocDlgBase(TemplateLandscape, TemplatePortrait, engine, parent)
{
}

CAutoLocPointDlg::~CAutoLocPointDlg() = default;

void CAutoLocPointDlg::SetData(int floor, const Pnt* point)
{
    m_floor = floor == 1 ? 1 : 0;
    if (point)
        m_target = point->GetIdTxt();
    if (StkManager* stake = stakeManager())
        m_useStakeList = stake->UseStakeList;
    if (m_initialised)
        UpdateControls();
}

BOOL CAutoLocPointDlg::OnInitDialog()
{
    SetTitle(CLoadStr(m_floor == 1 ? AutoLocText::FloorTitle : AutoLocText::CeilingTitle));
    SetHelpPage(QStringLiteral("Measurement_Mode_AutoLayout_Point-on-floor.htm"));
    SetLeftButton(CLoadStr(AutoLocText::Start), -1, -1);
    CXGDialog::OnInitDialog();
    makeLabel(m_caption, IdCaption, 0);
    makeEdit(m_targetEdit, IdTarget, kKindPointId);
    makeLabel(m_optionText, IdOptionText, 0);
    m_useList.Create(this, CRect(), IdUseList);
    m_useList.SetWindowText(CLoadStr(AutoLocText::UseStakeList));
    makeButton(m_asAimed, IdAsAimed, AutoLocText::AsAimed, true);
    makeButton(m_aimFirst, IdAimFirst, AutoLocText::AimFirst, true);
    makeButton(m_previous, IdPrevious, AutoLocText::Previous, false);
    makeButton(m_next, IdNext, AutoLocText::Next, false);
    makeButton(m_nearest, IdNearest, AutoLocText::Nearest, true);
    makeButton(m_list, IdStakeList, AutoLocText::StakeList, false);
    m_initialised = true;
    UpdateControls();
    requestLayout();
    return TRUE;
}

void CAutoLocPointDlg::layout()
{
    if (!m_initialised)
        return;
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int row = fittedRow(4.8, 5);
    const int buttonH = row * 14 / 10;
    const int x0 = client.left + gap;
    const int width = std::max(1, client.Width() - 2 * gap);
    const int caption = std::min(DlgScaleX(110), width / 3);
    const int listW = std::min(DlgScaleX(110), width / 3);
    int y = client.top + GetHeaderHeight() + gap;
    m_caption.MoveWindow(x0, y, caption, row);
    m_targetEdit.MoveWindow(x0 + caption + gap, y, std::max(1, width - caption - listW - 2 * gap), row);
    m_list->MoveWindow(x0 + width - listW, y, listW, row);
    y += row + gap;
    const int half = (width - gap) / 2;
    m_asAimed->MoveWindow(x0, y, half, buttonH);
    m_aimFirst->MoveWindow(x0 + half + gap, y, half, buttonH);
    y += buttonH + gap;
    m_optionText.MoveWindow(x0, y, width, row);
    y += row + gap;
    const int quarter = (width - 3 * gap) / 4;
    int x = x0;
    for (CWnd* w : {static_cast<CWnd*>(m_previous.get()), static_cast<CWnd*>(m_next.get()),
                    static_cast<CWnd*>(m_nearest.get())}) {
        w->MoveWindow(x, y, quarter, buttonH);
        x += quarter + gap;
    }
    m_useList.MoveWindow(x, y, std::max(1, x0 + width - x), buttonH);
}

void CAutoLocPointDlg::readControls()
{
    if (!m_initialised)
        return;
    m_target = m_targetEdit.GetWindowText();
    m_useStakeList = m_useList.GetCheck() ? 1 : 0;
}

void CAutoLocPointDlg::UpdateControls()
{
    if (!m_initialised)
        return;
    const bool floor = m_floor == 1;
    SetTitle(CLoadStr(floor ? AutoLocText::FloorTitle : AutoLocText::CeilingTitle));
    m_caption.SetWindowText(CLoadStr(floor ? AutoLocText::FloorPointCaption : AutoLocText::CeilingPointCaption));
    check(m_asAimed.get(), m_option == 0);
    check(m_aimFirst.get(), m_option == 1);
    const int optionText = m_option == 0 ? (floor ? AutoLocText::FloorAsAimed : AutoLocText::CeilingAsAimed)
                                         : (floor ? AutoLocText::FloorAimFirst : AutoLocText::CeilingAimFirst);
    m_optionText.SetWindowText(CLoadStr(optionText));
    StkManager* stake = stakeManager();
    check(m_nearest.get(), stake && stake->FindNextNearest);
    m_targetEdit.SetWindowText(m_target);
    m_useList.SetCheck(m_useStakeList);
}

bool CAutoLocPointDlg::Validate(QString* message)
{
    const bool named = LookUpPoint(m_target, nullptr);
    if (message)
        *message = named ? QString() : CLoadStr(m_floor == 1 ? AutoLocText::NoFloorPoint : AutoLocText::NoCeilingPoint);
    return named;
}

void CAutoLocPointDlg::OnOK()
{
    readControls();
    QString message;
    if (!Validate(&message)) {
        CPrompt prompt(CLoadStr(AutoLocText::PointInputTitle), this);
        prompt.ShowMessage(message);
        return;
    }
    Pnt target;
    LookUpPoint(m_target, &target);
    if (StkManager* stake = stakeManager())
        stake->UseStakeList = m_useStakeList;
    HideModeless();
    // As aimed: the instrument measures where it points now.
    if (m_engine)
        m_engine->RunPointLayout(0, layoutMode(), m_option == 0 ? 1 : 0, &target);
}

void CAutoLocPointDlg::OnCancel()
{
    HideModeless();
    if (m_engine)
        m_engine->RunPointLayout(1, layoutMode(), m_option == 0 ? 1 : 0, nullptr);
}

LRESULT CAutoLocPointDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && m_initialised) {
        const UINT id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id) {
        case IdAsAimed:
        case IdAimFirst:
            readControls();
            m_option = id == IdAsAimed ? 0 : 1;
            UpdateControls();
            return 0;
        case IdPrevious:
        case IdNext:
            readControls();
            stepTarget(&m_target, id == IdNext, m_useStakeList);
            UpdateControls();
            return 0;
        case IdNearest:
            readControls();
            toggleNearest(&m_target, m_useStakeList);
            UpdateControls();
            return 0;
        case IdStakeList:
            readControls();
            openStakeList(m_target);
            return 0;
        case IdUseList:
            readControls();
            return 0;
        case IdTarget:
            if (code == EN_KILLFOCUS) {
                readControls();
                UpdateControls();
                return 0;
            }
            break;
        default: break;
        }
    }
    return CAutoLocDlgBase::WindowProc(message, wParam, lParam);
}
