// The wall, floor and ceiling, and pipe dialogs of automatic layout.

#include "stakeout/AutoLocDlgs.h"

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

namespace {

// Point-ID entry, and the pipe dialog's point fields.
constexpr UINT kKindPointId = 56;
constexpr UINT kKindPipePoint = 312;

StkManager* stakeManager()
{
    if (StkManager* s = stakeHost().StakeManager())
        return s;
    CQVBaseApp* app = QVGetBaseApp();
    return app ? static_cast<StkManager*>(app->StakeManagerIfMade()) : nullptr;
}

int figureKind(const SegmentPnt* s) { return s && s->figure ? s->figure->kind : 0; }

} // namespace

// ---- shared -----------------------------------------------------------------------------

CAutoLocDlgBase::CAutoLocDlgBase(UINT landscape, UINT portrait, CAutoLocator* engine, CWnd* parent)
    : CLayoutDialog(wide() ? landscape : portrait, parent), m_engine(engine)
{
}

// The base class holds no controls of its own; the line, wall, point and pipe dialogs below create
// theirs in OnInitDialog through the make functions.
CAutoLocDlgBase::~CAutoLocDlgBase() = default;

BOOL CAutoLocDlgBase::DestroyWindow()
{
    // The flag also matters to keepRecord below: once it is false, the next SetData of a line
    // dialog drops the line chosen earlier.
    m_initialised = false;
    return CLayoutDialog::DestroyWindow();
}

// Used by the constructor to pick the template, and by the wall dialog's layout to put the two
// wall points side by side or one below the other.
bool CAutoLocDlgBase::wide()
{
    CQVBaseApp* app = DlgBaseApp();
    return !app || app->GetScreenWidth() > app->GetScreenHeight();
}

// Each layout() passes the sum of its rows, counting a button as 1.4, so the units must be changed
// along with the rows. The result is at least 1 and at most DlgScaleY(24).
int CAutoLocDlgBase::fittedRow(double units, int gaps) const
{
    const CRect client = GetClientRect();
    const int free = client.Height() - GetHeaderHeight() - GetButtonBarHeight() - gaps * DlgScaleY(4);
    return std::max(1, std::min(DlgScaleY(24), int(free / units)));
}

// The dialogs keep points as ID text and resolve them here when needed, so a point removed from
// the job after it was typed is noticed by the next Validate.
bool CAutoLocDlgBase::LookUpPoint(const QString& id, Pnt* out)
{
    CSvPnts* points = stakeHost().JobPoints();
    CgPoint* p = points ? points->FindPoint(id.trimmed()) : nullptr;
    if (!p)
        return false;
    if (out) {
        *out = p->getPnt();
        out->SetRef(std::intptr_t(p));
    }
    return true;
}

// A result of 0 promises that the segment, its figure and its next node exist. SetLine relies on
// this when it reads the next node.
int CAutoLocDlgBase::RefusalOf(const SegmentPnt* segment, int drawingText, int otherDrawingText, int arcText,
                               int defaultText)
{
    if (!segment || !segment->figure)
        return defaultText;
    if (figureKind(segment) == 6)
        return drawingText;
    if (figureKind(segment) == 7)
        return otherDrawingText;
    // A line needs the node after it; the selection bar gives segments
    // between two nodes, so a lone node is refused like any unusable line.
    if (!segment->next)
        return defaultText;
    const int kind = segment->next->type;
    if (kind == 1 || kind == 2 || kind == 3)
        return arcText;
    return 0;
}

// The text goes in twice, at creation and as window text. A toggle only shows the state it is
// given by check(), so UpdateControls has to set it after each change.
void CAutoLocDlgBase::makeButton(std::unique_ptr<CBtn>& b, UINT id, int text, bool toggle)
{
    b = std::make_unique<CBtn>();
    b->AddButton(this, id, 0, CRect(), 0, CLoadStr(text), toggle ? 1 : 0, 32, 1);
    b->SetWindowText(CLoadStr(text));
    if (toggle)
        b->SetCheckStyle(true);
}

void CAutoLocDlgBase::makeEdit(CEditEx& e, UINT id, UINT kind)
{
    e.Create(this, CRect(), id);
    e.Init(kind, this);
}

void CAutoLocDlgBase::makeLabel(CStatic& s, UINT id, int text)
{
    s.Create(this, CRect(), id);
    if (text)
        s.SetWindowText(CLoadStr(text));
}

// Does nothing for a control that is null or not yet created.
void CAutoLocDlgBase::show(CWnd* w, bool on)
{
    if (w && w->IsCreated())
        w->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

void CAutoLocDlgBase::check(CBtn* b, bool on)
{
    if (b && b->IsCreated())
        b->SetCheck(on ? 1 : 0);
}

// Works on the member text, not on the edit field. The callers read the controls before it and
// write them back after it.
void CAutoLocDlgBase::stepTarget(QString* targetText, bool forward, int useStakeList)
{
    StkManager* stake = stakeManager();
    Pnt current;
    if (!stake || !targetText || !LookUpPoint(*targetText, &current))
        return;
    stake->SetFindNextNearest(0);
    Pnt out;
    const bool found = forward ? stake->GetNextPoint(&current, &out, useStakeList, nullptr)
                               : stake->GetPreviousPoint(&current, &out, useStakeList, nullptr);
    if (found)
        *targetText = out.GetIdTxt();
}

// Switching the setting off ends at once and keeps the target. Switching it on looks for the point
// nearest the last measurement, which needs a connected instrument and a position with x and y.
void CAutoLocDlgBase::toggleNearest(QString* targetText, int useStakeList)
{
    StkManager* stake = stakeManager();
    if (!stake || !targetText)
        return;
    stake->SetFindNextNearest(stake->FindNextNearest ? 0 : 1);
    if (!stake->FindNextNearest)
        return;
    T2* t = m_engine ? m_engine->Driver() : nullptr;
    Pnt position;
    if (!t || !t->IsConnected() || !t->GetLastMeasuredPoint(position) || !position.HasXY())
        return;
    position.SetZ(0.0);
    // The position found so far is not enough: the current target must be a job point too, or the
    // target is left unchanged without a message.
    if (!LookUpPoint(*targetText, nullptr))
        return;
    CgPoint* found = nullptr;
    // Success needs both the result and a point; if either is missing, the prompt below tells
    // whether the stake list or the whole job was searched.
    if (stake->FindNextStakePoint(&position, nullptr, 1, useStakeList, nullptr, &found) && found) {
        *targetText = found->getName();
        return;
    }
    CPrompt prompt(GetTitle(), this);
    prompt.ShowMessage(CLoadStr(useStakeList == 1 ? AutoLocText::NoListPointNear : AutoLocText::NoPointNear));
}

// Passes the target so the list can start from it, then hides the dialog; the typed values stay in
// the members meanwhile.
void CAutoLocDlgBase::openStakeList(const QString& targetText)
{
    Pnt point;
    const bool named = LookUpPoint(targetText, &point);
    stakeHost().ShowStakeListFor(this, named ? &point : nullptr);
    HideModeless();
}

// Ends with the dialog hidden and the map in line selection. SetLine is the way back: it takes the
// segment and shows the dialog again.
void CAutoLocDlgBase::chooseLine(Picker picker)
{
    // The stake bar's drawing would hide the lines to choose from.
    if (NDCView* view = QVGetBaseApp() ? QVGetBaseApp()->GetHoopsView() : nullptr)
        if (NDCModel* model = view->GetNdcModel())
            model->ClearSketch(QStringLiteral("staking"));
    HideModeless();
    stakeHost().EnterLocatorLineSelection(int(picker));
}

void CAutoLocDlgBase::showFailure(int titleText, int messageText)
{
    CPrompt prompt(CLoadStr(titleText), this);
    prompt.ShowMessage(CLoadStr(messageText));
}

// The derived dialog supplies its own refusal texts and title, so that SetLine can serve both wall
// and pipe. No line is chosen at the start.
CAutoLocLineDlg::CAutoLocLineDlg(UINT landscape, UINT portrait, CAutoLocator* engine, CWnd* parent,
                                 const LineTexts& texts)
    : CAutoLocDlgBase(landscape, portrait, engine, parent), m_lineText(CLoadStr(AutoLocText::NoLine)), m_texts(texts)
{
}

CAutoLocLineDlg::~CAutoLocLineDlg() = default;

// Takes over the record for this request. While the window exists the chosen line is kept from one
// request to the next; before creation or after DestroyWindow it is dropped, so a new window
// starts without a line.
void CAutoLocLineDlg::keepRecord(CAutoLocPipeData* pipe)
{
    m_pipe = pipe;
    if (m_initialised)
        return;
    m_line = nullptr;
    m_lineText = CLoadStr(AutoLocText::NoLine);
}

// Receives the segment picked on the map. Line mode is entered and the old line dropped before the
// new one is judged, so after a refusal the dialog shows line mode with no line, and Validate will
// ask for one.
void CAutoLocLineDlg::SetLine(const SegmentPnt* segment)
{
    enterLineMode();
    m_line = nullptr;
    m_lineText = CLoadStr(AutoLocText::NoLine);
    // A refusal is explained only when there is a figure to refuse. A null segment, or one without
    // a figure, just leaves the dialog without a line.
    const int refused = RefusalOf(segment, m_texts.drawing, m_texts.otherDrawing, m_texts.arc, m_texts.refused);
    if (refused == 0)
        m_line = segment;
    else if (segment && segment->figure)
        showFailure(m_texts.title, refused);
    // The record must have the new source before UpdateControls, because the label text is asked
    // from the record. The next node is present here, as RefusalOf refuses a segment without one.
    if (m_line && m_pipe)
        m_pipe->SetSource(m_line->pnt.GetIdTxt(), m_line->next->pnt.GetIdTxt(), m_line->graphicsKey);
    UpdateControls();
    // Brings back the dialog that chooseLine hid, for a refused segment as well.
    ShowModeless(1);
}

// Starts from the "no line" text each time, so a text from an earlier line cannot remain. Without
// a record the label stays at that text.
void CAutoLocLineDlg::showLineText(CStatic& label)
{
    m_lineText = CLoadStr(AutoLocText::NoLine);
    // A figure not drawn yet has no key to find it by: the segment itself.
    if (m_line && m_pipe && !m_pipe->Describe(&m_lineText))
        CAutoLocPipeData::DescribeNode(m_line, &m_lineText);
    label.SetWindowText(m_lineText);
}

// ---- wall ---------------------------------------------------------------------------------

CAutoLocWallDlg::CAutoLocWallDlg(CAutoLocator* engine, CWnd* parent)
    : CAutoLocLineDlg(TemplateLandscape, TemplatePortrait, engine, parent,
                      {AutoLocText::WallDrawingSegment, AutoLocText::WallOtherDrawing, AutoLocText::WallArc,
                       AutoLocText::WallLineRefused, AutoLocText::WallLineTitle})
{
}

CAutoLocWallDlg::~CAutoLocWallDlg() = default;

// A null point keeps the target of the last request. The stake list choice is taken from the
// manager here and written back in OnOK, so cancelling leaves the manager's choice alone. Before
// the window exists only the members change, and OnInitDialog fills the controls from them.
void CAutoLocWallDlg::SetData(CAutoLocPipeData* pipe, const Pnt* point)
{
    keepRecord(pipe);
    if (point)
        m_target = point->GetIdTxt();
    if (StkManager* stake = stakeManager())
        m_useStakeList = stake->UseStakeList;
    UpdateControls();
}

// Creates the controls once per window. They have no size or content until UpdateControls and
// requestLayout at the end.
BOOL CAutoLocWallDlg::OnInitDialog()
{
    SetTitle(CLoadStr(AutoLocText::WallTitle));
    SetHelpPage(QStringLiteral("Measurement_Mode_AutoLayout_Point-on-wall.htm"));
    SetLeftButton(CLoadStr(AutoLocText::Start), -1, -1);
    CXGDialog::OnInitDialog();
    // This caption is not addressed by an ID later, so it gets none of its own.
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
    // Set only after the last control is made: layout and UpdateControls use the button pointers
    // without testing each one, and WindowProc ignores commands until now.
    m_initialised = true;
    UpdateControls();
    requestLayout();
    return TRUE;
}

// Places all controls from top to bottom, hidden ones included, so a change of mode only has to
// show and hide.
void CAutoLocWallDlg::layout()
{
    if (!m_initialised)
        return;
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const bool sideBySide = wide();
    // In landscape the units are 1 (target) + 1.4 (modes) + 1 (explanation) + 1.4 (points or line)
    // + 1.4 (bottom buttons) = 6.2. In portrait the two points take 2 rows instead of 1.4, which
    // gives 6.8.
    const int row = fittedRow(sideBySide ? 6.2 : 6.8, 6);
    // The same 1.4 in whole numbers: a row of 24 gives a button of 33.
    const int buttonH = row * 14 / 10;
    const int x0 = client.left + gap;
    const int width = std::max(1, client.Width() - 2 * gap);
    const int caption = std::min(DlgScaleX(110), width / 3);
    int y = client.top + GetHeaderHeight() + gap;

    const int listW = std::min(DlgScaleX(110), width / 3);
    m_targetCaption.MoveWindow(x0, y, caption, row);
    // The field takes what caption and list button leave. With width 300, gap 4 and both others
    // 100 wide it gets 300 - 100 - 100 - 8 = 92; the lower bound of 1 covers very narrow windows.
    m_targetEdit.MoveWindow(x0 + caption + gap, y, std::max(1, width - caption - listW - 2 * gap), row);
    m_list->MoveWindow(x0 + width - listW, y, listW, row);
    y += row + gap;

    // The division drops the remainder: width 300 and gap 4 give 97 each, which leaves 1 unit free
    // at the right.
    const int third = (width - 2 * gap) / 3;
    for (int i = 0; i < 3; ++i)
        m_modeButtons[i]->MoveWindow(x0 + i * (third + gap), y, third, buttonH);
    y += buttonH + gap;
    m_modeText.MoveWindow(x0, y, width, row);
    y += row + gap;

    // Mode 1 and mode 2 share the rows below the explanation.
    const int half = (width - gap) / 2;
    // Side by side, a caption may take at most half of its column. With width 300 and gap 4 the
    // column is 148, the caption 74 and the field 148 - 74 - 4 = 70.
    const int fieldCaption = std::min(caption, sideBySide ? half / 2 : caption);
    for (int i = 0; i < 2; ++i) {
        const int x = sideBySide ? x0 + i * (half + gap) : x0;
        const int w = sideBySide ? half : width;
        // In portrait the second point moves down one row: with row 20 and gap 4 it lies 24 below
        // the first.
        const int yy = sideBySide ? y : y + i * (row + gap);
        m_wallCaption[i].MoveWindow(x, yy, fieldCaption, row);
        m_wallEdit[i].MoveWindow(x + fieldCaption + gap, yy, std::max(1, w - fieldCaption - gap), row);
    }
    const int chooseW = std::min(DlgScaleX(110), width / 3);
    // The line's controls lie at the same height as the wall points. They do not collide because
    // UpdateControls shows one group at most.
    m_lineCaption.MoveWindow(x0, y, caption, buttonH);
    m_lineLabel.MoveWindow(x0 + caption + gap, y, std::max(1, width - caption - chooseW - 2 * gap), buttonH);
    m_choose->MoveWindow(x0 + width - chooseW, y, chooseW, buttonH);
    // Moves past the taller of the two groups. With row 20 and gap 4 that is 28 + 4 = 32 in
    // landscape, and 44 + 4 = 48 in portrait, where the two point rows need more than the line.
    y += (sideBySide ? buttonH : 2 * row + gap) + gap;

    const int quarter = (width - 3 * gap) / 4;
    int x = x0;
    for (CWnd* w : {static_cast<CWnd*>(m_previous.get()), static_cast<CWnd*>(m_next.get()),
                    static_cast<CWnd*>(m_nearest.get())}) {
        w->MoveWindow(x, y, quarter, buttonH);
        x += quarter + gap;
    }
    // The check box takes the rest of the width, including what the division by four dropped: for
    // width 303 and gap 4 the buttons are 72 wide and the box 75.
    m_useList.MoveWindow(x, y, std::max(1, x0 + width - x), buttonH);
}

// Copies the fields into the members and is the counterpart of UpdateControls. It has to run
// before anything that ends in UpdateControls, or text typed since the last read would be
// overwritten. Without a window the members keep their values.
void CAutoLocWallDlg::readControls()
{
    if (!m_initialised)
        return;
    m_target = m_targetEdit.GetWindowText();
    m_wall[0] = m_wallEdit[0].GetWindowText();
    m_wall[1] = m_wallEdit[1].GetWindowText();
    m_useStakeList = m_useList.GetCheck() ? 1 : 0;
}

// Writes the whole state from the members to the controls and can be repeated freely. The mode
// decides which group of controls is visible; in measured mode neither the points nor the line are
// shown.
void CAutoLocWallDlg::UpdateControls()
{
    if (!m_initialised)
        return;
    // The mode number is the index here and for the mode buttons, so this table, the buttons and
    // the mode values must keep the same order. The clamp below keeps an unexpected mode within
    // the table.
    static const int kModeTexts[3] = {AutoLocText::WallModeMeasured, AutoLocText::WallModePoints,
                                      AutoLocText::WallModeLine};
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
    // The nearest setting belongs to the stake manager, not to this dialog, so it is read afresh
    // each time; without a manager the button shows off.
    check(m_nearest.get(), stake && stake->FindNextNearest);
    m_targetEdit.SetWindowText(m_target);
    m_wallEdit[0].SetWindowText(m_wall[0]);
    m_wallEdit[1].SetWindowText(m_wall[1]);
    m_useList.SetCheck(m_useStakeList);
}

// Checks the members, so the controls must have been read first. The first failure decides the
// message, with the target ahead of the wall: an unknown target and an unknown first wall point
// report the target. Measured mode needs nothing but the target. On success the message is
// emptied.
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

// Reads, validates, fills the record, stores the stake list choice, hides and then starts the
// engine. A failed check leaves the dialog open and both the record and the manager unchanged.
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
        // Clears the wall of an earlier run first. In measured mode nothing is set afterwards, so
        // old points would otherwise still be in the record.
        m_pipe->SetWallPoints(nullptr, nullptr);
        Pnt a, b;
        if (m_mode == WallByPoints && LookUpPoint(m_wall[0], &a) && LookUpPoint(m_wall[1], &b))
            m_pipe->SetWallPoints(&a, &b);
        else if (m_mode == WallByLine && m_line && m_line->next)
            m_pipe->SetWallPoints(&m_line->pnt, &m_line->next->pnt);
    }
    // Validate has just found this ID, so the second look-up is there to get the point itself. It
    // lives on the stack: the pointer given to the engine is good only during the call.
    Pnt target;
    LookUpPoint(m_target, &target);
    if (StkManager* stake = stakeManager())
        stake->UseStakeList = m_useStakeList;
    // Hidden before the engine runs, so the dialog is already out of the way when the layout
    // begins.
    HideModeless();
    if (m_engine)
        m_engine->RunWallLayout(0, m_pipe, &target);
}

// The engine is told about a cancel as well, with 1 in place of 0 and no target. What was typed is
// not read, so the members keep the values of the last read.
void CAutoLocWallDlg::OnCancel()
{
    HideModeless();
    if (m_engine)
        m_engine->RunWallLayout(1, m_pipe, nullptr);
}

// Most commands follow one pattern: read the controls, change the members, write the controls
// back. Commands handled here return 0; everything else goes on to the base class.
LRESULT CAutoLocWallDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Creating and filling controls can send commands too. They are passed on until the flag shows
    // that all controls exist.
    if (message == WM_COMMAND && m_initialised) {
        const UINT id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id) {
        case IdModeMeasure:
        case IdModePoints:
        case IdModeLine:
            readControls();
            // Only the mode changes. The wall points and the line of the other modes are kept, so
            // switching back finds them again.
            m_mode = id == IdModeMeasure ? WallMeasured : id == IdModePoints ? WallByPoints : WallByLine;
            UpdateControls();
            return 0;
        case IdPrevious:
        case IdNext:
            readControls();
            // Both buttons share this call: IdNext steps forward, IdPrevious back.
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
            // The dialog is hidden afterwards, so there is no need to refresh its controls.
            openStakeList(m_target);
            return 0;
        case IdChooseLine:
            readControls();
            chooseLine(PickerWall);
            return 0;
        case IdUseList:
            // Reading is enough, as the box already shows its new state. The manager gets the
            // choice in OnOK.
            readControls();
            return 0;
        case IdTarget:
        case IdWall1:
        case IdWall2:
            // The typed text is taken over when the field loses focus. Other notifications, such
            // as those for each change, go to the base class, so the field is not rewritten during
            // typing.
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

// ---- floor and ceiling ----------------------------------------------------------------

CAutoLocPointDlg::CAutoLocPointDlg(CAutoLocator* engine, CWnd* parent)
    : CAutoLocDlgBase(TemplateLandscape, TemplatePortrait, engine, parent)
{
}

CAutoLocPointDlg::~CAutoLocPointDlg() = default;

// One dialog serves both requests: 1 means floor and any other value ceiling. A null point keeps
// the previous target, and the stake list choice comes from the manager as in the wall dialog.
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

// Follows the wall dialog's order: controls first, then the flag, then content and layout.
// Captions that depend on floor or ceiling are created empty and filled by UpdateControls.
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

// Four rows from top to bottom: target, the two options, their explanation, and the step buttons.
void CAutoLocPointDlg::layout()
{
    if (!m_initialised)
        return;
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    // Target 1, options 1.4, explanation 1 and bottom buttons 1.4 make 4.8 units.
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
    // The box runs to the right edge, so the remainder of the division by four does not leave a
    // hole there.
    m_useList.MoveWindow(x, y, std::max(1, x0 + width - x), buttonH);
}

// Takes over the target and the stake list choice. The aiming option is not read here, since
// WindowProc sets it when its button is pressed.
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
    // The title is set again on each refresh because the same window may be reused for a ceiling
    // after a floor.
    SetTitle(CLoadStr(floor ? AutoLocText::FloorTitle : AutoLocText::CeilingTitle));
    m_caption.SetWindowText(CLoadStr(floor ? AutoLocText::FloorPointCaption : AutoLocText::CeilingPointCaption));
    // The two buttons act as a pair: option 0 presses the first and option 1 the second.
    check(m_asAimed.get(), m_option == 0);
    check(m_aimFirst.get(), m_option == 1);
    // Four texts are possible, chosen by option and surface; option 1 on a ceiling, for example,
    // gives CeilingAimFirst.
    const int optionText = m_option == 0 ? (floor ? AutoLocText::FloorAsAimed : AutoLocText::CeilingAsAimed)
                                         : (floor ? AutoLocText::FloorAimFirst : AutoLocText::CeilingAimFirst);
    m_optionText.SetWindowText(CLoadStr(optionText));
    StkManager* stake = stakeManager();
    check(m_nearest.get(), stake && stake->FindNextNearest);
    m_targetEdit.SetWindowText(m_target);
    m_useList.SetCheck(m_useStakeList);
}

// The target is the one input that can fail here. The message names the floor or the ceiling, and
// is emptied when the point exists.
bool CAutoLocPointDlg::Validate(QString* message)
{
    const bool named = LookUpPoint(m_target, nullptr);
    if (message)
        *message = named ? QString() : CLoadStr(m_floor == 1 ? AutoLocText::NoFloorPoint : AutoLocText::NoCeilingPoint);
    return named;
}

// Same order as in the wall dialog, but there is no record to fill: target and option go straight
// to the engine.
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
    // Written back only after the check has passed, so a refused or cancelled dialog does not
    // alter the program's setting.
    if (StkManager* stake = stakeManager())
        stake->UseStakeList = m_useStakeList;
    HideModeless();
    // As aimed: the instrument measures where it points now.
    if (m_engine)
        m_engine->RunPointLayout(0, layoutMode(), m_option == 0 ? 1 : 0, &target);
}

// Reports the cancel with 1 as first argument and without a target; the mode and option go along
// as they do for a start.
void CAutoLocPointDlg::OnCancel()
{
    HideModeless();
    if (m_engine)
        m_engine->RunPointLayout(1, layoutMode(), m_option == 0 ? 1 : 0, nullptr);
}

// Handles the option buttons, the stepping, the stake list and the target field in the same read,
// change and write order as the wall dialog.
LRESULT CAutoLocPointDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && m_initialised) {
        const UINT id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id) {
        case IdAsAimed:
        case IdAimFirst:
            readControls();
            // The engine gets the reverse of this number: option 0 (as aimed) is passed as 1, and
            // option 1 (aim first) as 0.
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
            // A name typed by hand becomes the target here, so stepping and the nearest search
            // start from it.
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

// ---- pipe ---------------------------------------------------------------------------------

CAutoLocPipeDlg::CAutoLocPipeDlg(CAutoLocator* engine, CWnd* parent)
    : CAutoLocLineDlg(TemplateLandscape, TemplatePortrait, engine, parent,
                      {AutoLocText::PipeDrawingSegment, AutoLocText::PipeOtherDrawing, AutoLocText::PipeArc,
                       AutoLocText::PipeLineRefused, AutoLocText::PipeLineTitle})
{
}

CAutoLocPipeDlg::~CAutoLocPipeDlg() = default;

// A given point starts a new pipe: it becomes the start, the old end is cleared, and the mode goes
// to two points even if a line was chosen before. With null, points and mode stay as they were
// left.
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

// The same order as in the other dialogs applies: the flag is raised after the last control
// exists, and only then are the controls filled and placed.
BOOL CAutoLocPipeDlg::OnInitDialog()
{
    SetTitle(CLoadStr(AutoLocText::PipeTitle));
    SetHelpPage(QStringLiteral("Measurement_Mode_AutoLayout_Pipe-through-wall.htm"));
    SetLeftButton(CLoadStr(AutoLocText::Start), -1, -1);
    CXGDialog::OnInitDialog();
    makeLabel(m_pointCaption[0], IdStartCaption, AutoLocText::PipeStartCaption);
    makeLabel(m_pointCaption[1], IdEndCaption, AutoLocText::PipeEndCaption);
    // Both ends use the pipe dialog's own entry kind, not the plain point-ID one.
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
    // Modes 1.4, two point rows 2, options 1.4 and explanation 1 make 5.8 units.
    const int row = fittedRow(5.8, 5);
    const int buttonH = row * 14 / 10;
    const int x0 = client.left + gap;
    const int width = std::max(1, client.Width() - 2 * gap);
    const int caption = std::min(DlgScaleX(110), width / 3);
    const int half = (width - gap) / 2;
    int y = client.top + GetHeaderHeight() + gap;
    m_modeButtons[0]->MoveWindow(x0, y, half, buttonH);
    m_modeButtons[1]->MoveWindow(x0 + half + gap, y, half, buttonH);
    y += buttonH + gap;
    // The point rows and the line row share the space below the modes.
    for (int i = 0; i < 2; ++i) {
        // With row 20 and gap 4 the end point lies 24 below the start point.
        const int yy = y + i * (row + gap);
        m_pointCaption[i].MoveWindow(x0, yy, caption, row);
        m_pointEdit[i].MoveWindow(x0 + caption + gap, yy, std::max(1, width - caption - gap), row);
    }
    const int chooseW = std::min(DlgScaleX(110), width / 3);
    m_lineCaption.MoveWindow(x0, y, caption, buttonH);
    m_lineLabel.MoveWindow(x0 + caption + gap, y, std::max(1, width - caption - chooseW - 2 * gap), buttonH);
    m_choose->MoveWindow(x0 + width - chooseW, y, chooseW, buttonH);
    // Always leaves room for both point rows. With row 20 and gap 4 that is 48, enough for the
    // single line row of 28 that shares the space.
    y += 2 * row + 2 * gap;
    m_asAimed->MoveWindow(x0, y, half, buttonH);
    m_aimFirst->MoveWindow(x0 + half + gap, y, half, buttonH);
    y += buttonH + gap;
    m_optionText.MoveWindow(x0, y, width, row);
}

// Takes over the two IDs. Mode and option are set when their buttons are pressed, so they need no
// reading.
void CAutoLocPipeDlg::readControls()
{
    if (!m_initialised)
        return;
    m_points[0] = m_pointEdit[0].GetWindowText();
    m_points[1] = m_pointEdit[1].GetWindowText();
}

// Shows either the two points or the line, then writes the texts from the members. Callers have to
// read the controls first, or typed IDs are lost.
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

// In point mode the start is checked before the end; in line mode a chosen line is enough. The IDs
// left over from the other mode are not looked at, so an unknown one does not block a line.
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

// Both modes end in the same record: start, end, source and the aiming option. It has to be
// complete before the engine runs, as the engine receives nothing else.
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
        if (m_mode == PipeByPoints && LookUpPoint(m_points[0], &a) && LookUpPoint(m_points[1], &b)) {
            m_pipe->SetStart(a.GetX(), a.GetY(), a.GetZ());
            m_pipe->SetEnd(b.GetX(), b.GetY(), b.GetZ());
            // Two typed points have no figure behind them, so -1 stands where a line passes its
            // graphics key.
            m_pipe->SetSource(a.GetIdTxt(), b.GetIdTxt(), -1);
        } else if (m_mode == PipeByLine && m_line && m_line->next) {
            // The coordinates are read from the line's nodes at this moment, not when the line was
            // picked, so the segment must still exist when OK is pressed.
            const Pnt& s = m_line->pnt;
            const Pnt& e = m_line->next->pnt;
            m_pipe->SetStart(s.GetX(), s.GetY(), s.GetZ());
            m_pipe->SetEnd(e.GetX(), e.GetY(), e.GetZ());
            m_pipe->SetSource(s.GetIdTxt(), e.GetIdTxt(), m_line->graphicsKey);
        }
        // The option is stored as it is: 0 for as aimed, 1 for aim first. The floor and ceiling
        // dialog passes the reverse.
        m_pipe->SetTurnToMidpoint(m_option);
    }
    HideModeless();
    if (m_engine)
        m_engine->RunPipeLayout(0, m_pipe);
}

// The cancel is reported only when there is a record to report it for; without one the dialog just
// hides.
void CAutoLocPipeDlg::OnCancel()
{
    HideModeless();
    if (m_engine && m_pipe)
        m_engine->RunPipeLayout(1, m_pipe);
}

// As in the other dialogs, commands count only once all controls exist, and those not handled here
// go to the base class.
LRESULT CAutoLocPipeDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && m_initialised) {
        const UINT id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id) {
        case IdModePoints:
        case IdModeLine:
            readControls();
            // Points and line are both kept when the mode changes; OnOK uses the ones of the
            // current mode.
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
            // Typed IDs were read just before, so they are still there when SetLine shows the
            // dialog again.
            chooseLine(PickerPipe);
            return 0;
        case IdStart:
        case IdEnd:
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
