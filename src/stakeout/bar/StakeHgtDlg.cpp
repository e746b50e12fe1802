/*
 * Takes an elevation, typed or from a picked point, and on OK hands it to the frame to start
 * elevation staking. The number and the text last shown for it are kept in step by ShowElevation,
 * through which both typing and picking pass. OK compares the field with that text to find typing
 * that has not been read yet. OK and Cancel both hide the window and bring back the caller, if one
 * was set.
 */
#include "stakeout/bar/StakeHgtDlg.h"

#include <algorithm>

#include "frame/BarScale.h"
#include "frame/FrameInterfaces.h"
#include "frame/FrameMode.h"
#include "frame/FrameOps.h"
#include "design/CgPointsQV.h"
#include "stakeout/bar/StakeBarHost.h"
#include "tools/Pnt.h"
#include "tools/controls/Btn.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

namespace {
enum Text { TextTitle = 32130, TextLabel = 32131, TextPick = 32132, TextNoElevation = 32133 };
constexpr int kPickImage = 2919;
} // namespace

CStakeHgtDlg::CStakeHgtDlg(CWnd* parent) : CLayoutDialog(TemplateId, parent) {}

CStakeHgtDlg::~CStakeHgtDlg() = default;

BOOL CStakeHgtDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(QStringLiteral("Stake_Elevation.htm"));
    SetButtonLayout(1);
    SetLeftButton(GetAltLeftButtonText(), -1, -1);
    CXGDialog::OnInitDialog();
    m_label.Create(this, CRect(), UINT(-1));
    m_label.SetWindowText(CLoadStr(TextLabel));
    m_edit.Create(this, CRect(), IdElevation);
    m_edit.Init(CEditEx::StyleElevation | CEditEx::StyleDistance);
    m_edit.LimitText(MaxText);
    m_pick = std::make_unique<CBtn>();
    m_pick->AddButton(this, IdPick, 0, CRect(), kPickImage, CLoadStr(TextPick), 0, 32, 1);
    // Fills the new field with the elevation the dialog already holds.
    ShowElevation();
    requestLayout();
    return TRUE;
}

void CStakeHgtDlg::layout()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int row = DlgScaleY(24);
    const int pick = DlgScaleX(60);
    int y = client.top + GetHeaderHeight() + gap;
    m_label.MoveWindow(client.left + gap, y, std::max(1, client.Width() - 2 * gap), row);
    y += row;
    // The field gets what the button and three gaps leave: with a client width of 300, a gap of 4
    // and a button of 60 it is 228. The floor of 1 keeps the width positive in a very narrow
    // window.
    m_edit.MoveWindow(client.left + gap, y, std::max(1, client.Width() - 3 * gap - pick), row);
    if (m_pick)
        m_pick->MoveWindow(client.right - gap - pick, y, pick, row);
}

void CStakeHgtDlg::ShowElevation()
{
    CSurveyUtility* units = stakeUnits();
    // Kept even before the field exists, because OnOK passes this text on to the frame.
    m_text = units ? units->FormatLength(m_elevation, 0, 0, 0, -1) : QString::number(m_elevation, 'f', 3);
    if (m_edit.IsCreated())
        m_edit.SetWindowText(m_text);
}

bool CStakeHgtDlg::OnKillFocusElevation()
{
    CSurveyUtility* units = stakeUnits();
    const QString text = m_edit.GetWindowText();
    bool ok = false;
    const double v = units ? units->RecallDistance(text, UL_Job, UL_Job, 1, nullptr, 0, 0, &ok) : text.toDouble(&ok);
    if (!ok) {
        // The whole text is selected, so that the next key typed replaces the entry that did not
        // read.
        m_edit.SetSel(0, -1);
        return false;
    }
    m_elevation = v;
    // Writes the value back in the standard format; field and m_text then agree, and OK does not
    // read the entry a second time.
    ShowElevation();
    return true;
}

void CStakeHgtDlg::OnPick()
{
    IFrameOps* frame = FrameOps();
    auto* point = frame ? static_cast<CgPoint*>(frame->RunPointPicker(0)) : nullptr;
    if (!point)
        return;
    const Pnt p = point->getPnt();
    // A point without a height is refused with a message, and the elevation stays as it was.
    if (!p.HasZ()) {
        CPrompt prompt(GetTitle(), this);
        prompt.ShowMessage(CLoadStr(TextNoElevation).arg(p.GetIdTxt()));
        return;
    }
    m_elevation = p.GetZ();
    ShowElevation();
}

LRESULT CStakeHgtDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IdElevation && HIWORD(wParam) == EN_KILLFOCUS) {
        OnKillFocusElevation();
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IdPick) {
        OnPick();
        return 0;
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CStakeHgtDlg::OnOK()
{
    // A text typed but not yet left counts; one that does not read keeps
    // the dialog open.
    if (m_edit.IsCreated() && m_edit.GetWindowText() != m_text && !OnKillFocusElevation())
        return;
    if (IFrameOps* frame = FrameOps())
        frame->ShowStakeElevationBar(1, m_elevation, m_text);
    Close();
}

void CStakeHgtDlg::OnCancel() { Close(); }

void CStakeHgtDlg::Close()
{
    // Hidden rather than destroyed, so the controls and the elevation are there for the next
    // showing.
    HideModeless();
    if (m_caller)
        m_caller->ShowWindow(SW_SHOW);
}
