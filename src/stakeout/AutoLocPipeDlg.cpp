/*
 * Lets the user give the design pipe, either by two named points or by a line picked on the map,
 * and starts the pipe layout with it. What is typed or chosen is kept in members: readControls
 * brings the fields into them, UpdateControls writes them back and shows the controls of the
 * current mode, so a handler has to read before it updates. OnOK validates, fills the shared pipe
 * record, hides the dialog and runs the engine; OnCancel runs the engine with its cancel flag.
 * Until OnInitDialog has made the controls, the methods that touch them return at once.
 */
#include "stakeout/AutoLocPipeDlg.h"

#include <algorithm>

#include "job/points/CSvPnts.h"
#include "stakeout/AutoLocPipeData.h"
#include "stakeout/AutoLocTexts.h"
#include "stakeout/AutoLocator.h"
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

namespace {

// The pipe dialog's point fields.
constexpr UINT kKindPipePoint = 312;

} // namespace

// The braces fill LineTexts by position: drawing, otherDrawing, arc, refused, title. Reordering
// that struct would silently exchange the messages.
CAutoLocPipeDlg::CAutoLocPipeDlg(CAutoLocator* engine, CWnd* parent)
    : CAutoLocLineDlg(TemplateLandscape, TemplatePortrait, engine, parent,
                      {AutoLocText::PipeDrawingSegment, AutoLocText::PipeOtherDrawing, AutoLocText::PipeArc,
                       AutoLocText::PipeLineRefused, AutoLocText::PipeLineTitle})
{
}

CAutoLocPipeDlg::~CAutoLocPipeDlg() = default;

// A given point becomes the pipe's start, empties the end and switches to point mode; without one,
// names and mode stay as they were. It may be called before the dialog is shown, as UpdateControls
// then does nothing and OnInitDialog calls it again.
void CAutoLocPipeDlg::SetData(CAutoLocPipeData* pipe, const Pnt* point)
{
    keepRecord(pipe);
    if (point) {
        m_points[0] = point->GetIdTxt();
        m_points[1].clear();
        m_mode = PipeByPoints;
    }
    UpdateControls();
}

BOOL CAutoLocPipeDlg::OnInitDialog()
{
    SetTitle(CLoadStr(AutoLocText::PipeTitle));
    SetHelpPage(QStringLiteral("Measurement_Mode_AutoLayout_Pipe-through-wall.htm"));
    SetLeftButton(CLoadStr(AutoLocText::Start), -1, -1);
    CXGDialog::OnInitDialog();
    makeLabel(m_pointCaption[0], IdStartCaption, AutoLocText::PipeStartCaption);
    makeLabel(m_pointCaption[1], IdEndCaption, AutoLocText::PipeEndCaption);
    makeEdit(m_pointEdit[0], IdStart, kKindPipePoint);
    makeEdit(m_pointEdit[1], IdEnd, kKindPipePoint);
    makeLabel(m_lineCaption, IdLineCaption, AutoLocText::PipeLineCaption);
    makeLabel(m_lineLabel, IdLineText, 0);
    makeLabel(m_optionText, IdOptionText, 0);
    makeButton(m_modeButtons[0], IdModePoints, AutoLocText::TwoPoints, true);
    makeButton(m_modeButtons[1], IdModeLine, AutoLocText::ALine, true);
    makeButton(m_asAimed, IdAsAimed, AutoLocText::AsAimed, true);
    makeButton(m_aimFirst, IdAimFirst, AutoLocText::AimFirst, true);
    makeButton(m_choose, IdChooseLine, AutoLocText::ChooseLine, false);
    // Set only once all controls exist, since messages can arrive while they are being created and
    // the handlers would reach for buttons not yet made. UpdateControls and the layout depend on
    // it and therefore come after.
    m_initialised = true;
    UpdateControls();
    requestLayout();
    return TRUE;
}

void CAutoLocPipeDlg::layout()
{
    if (!m_initialised)
        return;
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int row = fittedRow(5.8, 5);
    const int buttonH = row * 14 / 10;
    const int x0 = client.left + gap;
    const int width = std::max(1, client.Width() - 2 * gap);
    // Captions and the choose button are held to a third of the width so that the line text
    // between them keeps some room. At a width of 300 and a gap of 4, with 110 as the scaled size,
    // both get 100 and the text 92. The lower bound of 1 keeps widths positive in a very small
    // window.
    const int caption = std::min(DlgScaleX(110), width / 3);
    const int half = (width - gap) / 2;
    int y = client.top + GetHeaderHeight() + gap;
    m_modeButtons[0]->MoveWindow(x0, y, half, buttonH);
    m_modeButtons[1]->MoveWindow(x0 + half + gap, y, half, buttonH);
    y += buttonH + gap;
    // The point rows and the line row share the space below the modes.
    for (int i = 0; i < 2; ++i) {
        const int yy = y + i * (row + gap);
        m_pointCaption[i].MoveWindow(x0, yy, caption, row);
        m_pointEdit[i].MoveWindow(x0 + caption + gap, yy, std::max(1, width - caption - gap), row);
    }
    const int chooseW = std::min(DlgScaleX(110), width / 3);
    m_lineCaption.MoveWindow(x0, y, caption, buttonH);
    m_lineLabel.MoveWindow(x0 + caption + gap, y, std::max(1, width - caption - chooseW - 2 * gap), buttonH);
    m_choose->MoveWindow(x0 + width - chooseW, y, chooseW, buttonH);
    // Room for two point rows is reserved in either mode, so the option buttons below do not jump
    // when the mode changes.
    y += 2 * row + 2 * gap;
    m_asAimed->MoveWindow(x0, y, half, buttonH);
    m_aimFirst->MoveWindow(x0 + half + gap, y, half, buttonH);
    y += buttonH + gap;
    m_optionText.MoveWindow(x0, y, width, row);
}

void CAutoLocPipeDlg::readControls()
{
    if (!m_initialised)
        return;
    m_points[0] = m_pointEdit[0].GetWindowText();
    m_points[1] = m_pointEdit[1].GetWindowText();
}

// Writes the stored names over both fields, so text typed since the last readControls would be
// lost. The two modes occupy the same area, and exactly the controls of the current one may be
// visible.
void CAutoLocPipeDlg::UpdateControls()
{
    if (!m_initialised)
        return;
    const bool points = m_mode == PipeByPoints, line = m_mode == PipeByLine;
    check(m_modeButtons[0].get(), points);
    check(m_modeButtons[1].get(), line);
    for (int i = 0; i < 2; ++i) {
        show(&m_pointCaption[i], points);
        show(&m_pointEdit[i], points);
    }
    show(&m_lineCaption, line);
    show(m_choose.get(), line);
    show(&m_lineLabel, line);
    showLineText(m_lineLabel);
    check(m_asAimed.get(), m_option == 0);
    check(m_aimFirst.get(), m_option == 1);
    m_optionText.SetWindowText(CLoadStr(m_option == 0 ? AutoLocText::PipeAsAimed : AutoLocText::PipeAimFirst));
    m_pointEdit[0].SetWindowText(m_points[0]);
    m_pointEdit[1].SetWindowText(m_points[1]);
}

// Checks only what the current mode needs, and the start before the end, so the message names the
// first thing missing. The lookups pass null because only the existence of the points matters
// here. On success the message is emptied.
bool CAutoLocPipeDlg::Validate(QString* message)
{
    int failed = 0;
    if (m_mode == PipeByPoints && !LookUpPoint(m_points[0], nullptr))
        failed = AutoLocText::NoPipeStart;
    else if (m_mode == PipeByPoints && !LookUpPoint(m_points[1], nullptr))
        failed = AutoLocText::NoPipeEnd;
    else if (m_mode == PipeByLine && !m_line)
        failed = AutoLocText::NoLineChosen;
    if (message)
        *message = failed ? CLoadStr(failed) : QString();
    return failed == 0;
}

void CAutoLocPipeDlg::OnOK()
{
    readControls();
    QString message;
    if (!Validate(&message)) {
        CPrompt prompt(CLoadStr(AutoLocText::PipeInputTitle), this);
        prompt.ShowMessage(message);
        return;
    }
    if (m_pipe) {
        Pnt a, b;
        // The points are looked up again, this time for their coordinates. They belong to no
        // figure, hence the node id -1, which makes Describe return 0 for this pipe.
        if (m_mode == PipeByPoints && LookUpPoint(m_points[0], &a) && LookUpPoint(m_points[1], &b)) {
            m_pipe->SetStart(a.GetX(), a.GetY(), a.GetZ());
            m_pipe->SetEnd(b.GetX(), b.GetY(), b.GetZ());
            m_pipe->SetSource(a.GetIdTxt(), b.GetIdTxt(), -1);
        } else if (m_mode == PipeByLine && m_line && m_line->next) {
            const Pnt& s = m_line->pnt;
            const Pnt& e = m_line->next->pnt;
            m_pipe->SetStart(s.GetX(), s.GetY(), s.GetZ());
            m_pipe->SetEnd(e.GetX(), e.GetY(), e.GetZ());
            // The key of the drawn piece goes in as the node id; Describe later finds the figure
            // again through it.
            m_pipe->SetSource(s.GetIdTxt(), e.GetIdTxt(), m_line->graphicsKey);
        }
        // Option 1 makes RunPipeLayout turn to the pipe's midpoint first, 0 makes it measure where
        // the user has aimed.
        m_pipe->SetTurnToMidpoint(m_option);
    }
    // Hidden before the engine starts, because RunPipeLayout returns only when the whole measuring
    // loop has ended.
    HideModeless();
    if (m_engine)
        m_engine->RunPipeLayout(0, m_pipe);
}

// The engine is still called, with cancel set, so that it begins and ends the run without
// measuring. Text typed since the last read is not taken over, and the pipe record stays as it
// was.
void CAutoLocPipeDlg::OnCancel()
{
    HideModeless();
    if (m_engine && m_pipe)
        m_engine->RunPipeLayout(1, m_pipe);
}

LRESULT CAutoLocPipeDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && m_initialised) {
        const UINT id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id) {
        case IdModePoints:
        case IdModeLine:
            // Read first, so that names typed into the fields survive the switch to the other mode
            // and back.
            readControls();
            m_mode = id == IdModePoints ? PipeByPoints : PipeByLine;
            UpdateControls();
            return 0;
        case IdAsAimed:
        case IdAimFirst:
            readControls();
            m_option = id == IdAsAimed ? 0 : 1;
            UpdateControls();
            return 0;
        case IdChooseLine:
            readControls();
            chooseLine(PickerPipe);
            return 0;
        case IdStart:
        case IdEnd:
            // The names are taken over when a field loses the focus, not at each keystroke, since
            // UpdateControls rewrites both fields and would disturb typing. Other notifications of
            // the fields go on to the base class.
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
