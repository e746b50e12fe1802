/*
 * Shows the dialog that collects a design point and, optionally, a wall given by two job points or
 * a chosen segment, then starts the wall layout. The texts, mode and list flag live in members.
 * The command handlers copy the controls into the members, change them and write them back, so a
 * new handler has to keep that order. OK validates the members, fills the engine's pipe record and
 * hands over to RunWallLayout; Cancel calls the same method with 1 and no target.
 */
#include "stakeout/AutoLocWallDlg.h"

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

CAutoLocWallDlg::CAutoLocWallDlg(CAutoLocator* engine, CWnd* parent)
    : CAutoLocLineDlg(TemplateLandscape, TemplatePortrait, engine, parent,
                      {AutoLocText::WallDrawingSegment, AutoLocText::WallOtherDrawing, AutoLocText::WallArc,
                       AutoLocText::WallLineRefused, AutoLocText::WallLineTitle})
{
}

// Defined here because the header only forward-declares CBtn, and destroying the unique_ptr
// members needs the complete type.
CAutoLocWallDlg::~CAutoLocWallDlg() = default;

// Can run before the window exists: UpdateControls then returns at once, and OnInitDialog shows
// the stored values later. A null point keeps the target text already held, and without a stake
// manager the list flag also stays as it was.
void CAutoLocWallDlg::SetData(CAutoLocPipeData* pipe, const Pnt* point)
{
    keepRecord(pipe);
    if (point)
        m_target = point->GetIdTxt();
    if (StkManager* stake = stakeManager())
        m_useStakeList = stake->UseStakeList;
    UpdateControls();
}

BOOL CAutoLocWallDlg::OnInitDialog()
{
    SetTitle(CLoadStr(AutoLocText::WallTitle));
    SetHelpPage(QStringLiteral("Measurement_Mode_AutoLayout_Point-on-wall.htm"));
    SetLeftButton(CLoadStr(AutoLocText::Start), -1, -1);
    CXGDialog::OnInitDialog();
    makeLabel(m_targetCaption, UINT(-1), AutoLocText::PointCaption);
    makeEdit(m_targetEdit, IdTarget, kKindPointId);
    makeLabel(m_modeText, IdModeText, 0);
    makeLabel(m_wallCaption[0], IdWall1Caption, AutoLocText::WallPoint1Caption);
    makeLabel(m_wallCaption[1], IdWall2Caption, AutoLocText::WallPoint2Caption);
    makeEdit(m_wallEdit[0], IdWall1, kKindPointId);
    makeEdit(m_wallEdit[1], IdWall2, kKindPointId);
    makeLabel(m_lineCaption, IdLineCaption, AutoLocText::WallLineCaption);
    makeLabel(m_lineLabel, IdLineText, 0);
    m_useList.Create(this, CRect(), IdUseList);
    m_useList.SetWindowText(CLoadStr(AutoLocText::UseStakeList));
    makeButton(m_modeButtons[0], IdModeMeasure, AutoLocText::MeasureWall, true);
    makeButton(m_modeButtons[1], IdModePoints, AutoLocText::TwoPoints, true);
    makeButton(m_modeButtons[2], IdModeLine, AutoLocText::ALine, true);
    makeButton(m_choose, IdChooseLine, AutoLocText::ChooseLine, false);
    makeButton(m_previous, IdPrevious, AutoLocText::Previous, false);
    makeButton(m_next, IdNext, AutoLocText::Next, false);
    makeButton(m_nearest, IdNearest, AutoLocText::Nearest, true);
    makeButton(m_list, IdStakeList, AutoLocText::StakeList, false);
    // Set only once every control exists. Until then layout, readControls, UpdateControls and the
    // command handling do nothing, so a message arriving during creation can neither reach a null
    // button nor overwrite the members with blank text.
    m_initialised = true;
    UpdateControls();
    requestLayout();
    return TRUE;
}

void CAutoLocWallDlg::layout()
{
    if (!m_initialised)
        return;
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const bool sideBySide = wide();
    // The first figure is the height in rows. Side by side it is target 1, mode buttons 1.4,
    // explanation 1, wall band 1.4 and bottom buttons 1.4, together 6.2; stacked wall fields take
    // 2 instead of 1.4, giving 6.8. Adding a row to the dialog means changing both figures.
    const int row = fittedRow(sideBySide ? 6.2 : 6.8, 6);
    const int buttonH = row * 14 / 10;
    const int x0 = client.left + gap;
    const int width = std::max(1, client.Width() - 2 * gap);
    const int caption = std::min(DlgScaleX(110), width / 3);
    int y = client.top + GetHeaderHeight() + gap;

    const int listW = std::min(DlgScaleX(110), width / 3);
    m_targetCaption.MoveWindow(x0, y, caption, row);
    m_targetEdit.MoveWindow(x0 + caption + gap, y, std::max(1, width - caption - listW - 2 * gap), row);
    m_list->MoveWindow(x0 + width - listW, y, listW, row);
    y += row + gap;

    const int third = (width - 2 * gap) / 3;
    for (int i = 0; i < 3; ++i)
        m_modeButtons[i]->MoveWindow(x0 + i * (third + gap), y, third, buttonH);
    y += buttonH + gap;
    m_modeText.MoveWindow(x0, y, width, row);
    y += row + gap;

    // Mode 1 and mode 2 share the rows below the explanation.
    const int half = (width - gap) / 2;
    // Side by side, a caption may take at most half of its column so that the edit keeps usable
    // width: with half 150, caption 110 and gap 4, the caption shrinks to 75 and the edit gets 71.
    const int fieldCaption = std::min(caption, sideBySide ? half / 2 : caption);
    for (int i = 0; i < 2; ++i) {
        const int x = sideBySide ? x0 + i * (half + gap) : x0;
        const int w = sideBySide ? half : width;
        const int yy = sideBySide ? y : y + i * (row + gap);
        m_wallCaption[i].MoveWindow(x, yy, fieldCaption, row);
        m_wallEdit[i].MoveWindow(x + fieldCaption + gap, yy, std::max(1, w - fieldCaption - gap), row);
    }
    const int chooseW = std::min(DlgScaleX(110), width / 3);
    m_lineCaption.MoveWindow(x0, y, caption, buttonH);
    m_lineLabel.MoveWindow(x0 + caption + gap, y, std::max(1, width - caption - chooseW - 2 * gap), buttonH);
    m_choose->MoveWindow(x0 + width - chooseW, y, chooseW, buttonH);
    // The wall fields and the line controls occupy the same band, so the step must clear the
    // taller of them. With row 20 and gap 4, stacked fields need 44 against a button height of 28.
    y += (sideBySide ? buttonH : 2 * row + gap) + gap;

    const int quarter = (width - 3 * gap) / 4;
    int x = x0;
    for (CWnd* w : {static_cast<CWnd*>(m_previous.get()), static_cast<CWnd*>(m_next.get()),
                    static_cast<CWnd*>(m_nearest.get())}) {
        w->MoveWindow(x, y, quarter, buttonH);
        x += quarter + gap;
    }
    m_useList.MoveWindow(x, y, std::max(1, x0 + width - x), buttonH);
}

// Must run before anything that ends in UpdateControls, because that call rewrites every edit from
// the members and would discard what the user has just typed.
void CAutoLocWallDlg::readControls()
{
    if (!m_initialised)
        return;
    m_target = m_targetEdit.GetWindowText();
    m_wall[0] = m_wallEdit[0].GetWindowText();
    m_wall[1] = m_wallEdit[1].GetWindowText();
    m_useStakeList = m_useList.GetCheck() ? 1 : 0;
}

void CAutoLocWallDlg::UpdateControls()
{
    if (!m_initialised)
        return;
    static const int kModeTexts[3] = {AutoLocText::WallModeMeasured, AutoLocText::WallModePoints,
                                      AutoLocText::WallModeLine};
    // The clamp only protects the text lookup; the loop below compares the unclamped mode, so a
    // mode outside 0 to 2 would leave all three buttons unchecked.
    m_modeText.SetWindowText(CLoadStr(kModeTexts[std::clamp(m_mode, 0, 2)]));
    for (int i = 0; i < 3; ++i)
        check(m_modeButtons[i].get(), m_mode == i);
    const bool points = m_mode == WallByPoints, line = m_mode == WallByLine;
    for (int i = 0; i < 2; ++i) {
        show(&m_wallCaption[i], points);
        show(&m_wallEdit[i], points);
    }
    show(&m_lineCaption, line);
    show(m_choose.get(), line);
    show(&m_lineLabel, line);
    showLineText(m_lineLabel);
    StkManager* stake = stakeManager();
    // This state belongs to the stake manager, not to the dialog, and is read afresh on each
    // update; without a manager the button shows unchecked.
    check(m_nearest.get(), stake && stake->FindNextNearest);
    m_targetEdit.SetWindowText(m_target);
    m_wallEdit[0].SetWindowText(m_wall[0]);
    m_wallEdit[1].SetWindowText(m_wall[1]);
    m_useList.SetCheck(m_useStakeList);
}

// Checks the members, not the controls, so readControls has to come first. The first failure
// decides the message: a missing target is reported even if a wall point is missing too. Wall
// points and line count only in their own mode. On success the message is emptied.
bool CAutoLocWallDlg::Validate(QString* message)
{
    int failed = 0;
    if (!LookUpPoint(m_target, nullptr))
        failed = AutoLocText::NoTargetPoint;
    else if (m_mode == WallByPoints && !LookUpPoint(m_wall[0], nullptr))
        failed = AutoLocText::NoWallPoint1;
    else if (m_mode == WallByPoints && !LookUpPoint(m_wall[1], nullptr))
        failed = AutoLocText::NoWallPoint2;
    else if (m_mode == WallByLine && !m_line)
        failed = AutoLocText::NoLineChosen;
    if (message)
        *message = failed ? CLoadStr(failed) : QString();
    return failed == 0;
}

void CAutoLocWallDlg::OnOK()
{
    readControls();
    QString message;
    if (!Validate(&message)) {
        CPrompt prompt(CLoadStr(AutoLocText::WallInputTitle), this);
        prompt.ShowMessage(message);
        return;
    }
    if (m_pipe) {
        // Clear first, since the record may still hold a wall from an earlier OK. In measured mode
        // nothing is set afterwards, and the run gets a record without wall points.
        m_pipe->SetWallPoints(nullptr, nullptr);
        Pnt a, b;
        if (m_mode == WallByPoints && LookUpPoint(m_wall[0], &a) && LookUpPoint(m_wall[1], &b))
            m_pipe->SetWallPoints(&a, &b);
        else if (m_mode == WallByLine && m_line && m_line->next)
            m_pipe->SetWallPoints(&m_line->pnt, &m_line->next->pnt);
    }
    // A local copy, looked up again from the id; the engine receives its address, which is valid
    // only until OnOK returns.
    Pnt target;
    LookUpPoint(m_target, &target);
    if (StkManager* stake = stakeManager())
        stake->UseStakeList = m_useStakeList;
    HideModeless();
    if (m_engine)
        m_engine->RunWallLayout(0, m_pipe, &target);
}

// Leaves the record, the stake manager's flag and the members untouched; the engine still has to
// be told.
void CAutoLocWallDlg::OnCancel()
{
    HideModeless();
    if (m_engine)
        m_engine->RunWallLayout(1, m_pipe, nullptr);
}

LRESULT CAutoLocWallDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && m_initialised) {
        const UINT id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id) {
        case IdModeMeasure:
        case IdModePoints:
        case IdModeLine:
            readControls();
            m_mode = id == IdModeMeasure ? WallMeasured : id == IdModePoints ? WallByPoints : WallByLine;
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
        case IdChooseLine:
            readControls();
            chooseLine(PickerWall);
            return 0;
        case IdUseList:
            readControls();
            return 0;
        case IdTarget:
        case IdWall1:
        case IdWall2:
            // Typed text is taken over when the field loses the focus. Reacting to each change
            // instead would make UpdateControls rewrite the field while the user is typing. Other
            // notifications of these edits go on to the base class.
            if (code == EN_KILLFOCUS) {
                readControls();
                UpdateControls();
                return 0;
            }
            break;
        default: break;
        }
    }
    return CAutoLocLineDlg::WindowProc(message, wParam, lParam);
}
