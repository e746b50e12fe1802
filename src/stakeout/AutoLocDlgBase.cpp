// What the automatic layout dialogs share.

#include "stakeout/AutoLocDlgBase.h"

#include <algorithm>

#include "job/points/CSvPnts.h"
#include "stakeout/AutoLocPipeData.h"
#include "stakeout/AutoLocTexts.h"
#include "stakeout/AutoLocator.h"
#include "stakeout/StakeHost.h"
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

// A missing segment or figure gives 0, which matches neither of the drawing kinds 6 and 7 that
// RefusalOf tests for.
int figureKind(const SegmentPnt* s) { return s && s->figure ? s->figure->kind : 0; }

} // namespace

// The template must be picked before the base class is constructed, which works because wide() is
// static and reads the screen, not this object.
CAutoLocDlgBase::CAutoLocDlgBase(UINT landscape, UINT portrait, CAutoLocator* engine, CWnd* parent)
    : CLayoutDialog(wide() ? landscape : portrait, parent), m_engine(engine)
{
}

CAutoLocDlgBase::~CAutoLocDlgBase() = default;

// Asks the host first and falls back to the application's manager if one has been made. The result
// can be null, so callers test it before each use.
StkManager* CAutoLocDlgBase::stakeManager()
{
    if (StkManager* s = stakeHost().StakeManager())
        return s;
    CQVBaseApp* app = QVGetBaseApp();
    return app ? static_cast<StkManager*>(app->StakeManagerIfMade()) : nullptr;
}

BOOL CAutoLocDlgBase::DestroyWindow()
{
    // Cleared before the window goes, so layout, control reads and command handling that test the
    // flag stop touching the controls while they are torn down.
    m_initialised = false;
    return CLayoutDialog::DestroyWindow();
}

// Without an application the landscape form is taken. Equal sides count as portrait: 800 x 800
// gives false.
bool CAutoLocDlgBase::wide()
{
    CQVBaseApp* app = DlgBaseApp();
    return !app || app->GetScreenWidth() > app->GetScreenHeight();
}

// Divides the height left after header, button bar and gaps by the row units, then clamps it. With
// 130 left and 6.2 units a row is 20 (20.97 cut down), unless DlgScaleY(24) is smaller; a window
// with no room yet still gives 1, not a negative height.
int CAutoLocDlgBase::fittedRow(double units, int gaps) const
{
    const CRect client = GetClientRect();
    const int free = client.Height() - GetHeaderHeight() - GetButtonBarHeight() - gaps * DlgScaleY(4);
    return std::max(1, std::min(DlgScaleY(24), int(free / units)));
}

// Blanks around the ID are ignored. Passing null for out turns the call into a plain existence
// test, as the Validate methods use it.
bool CAutoLocDlgBase::LookUpPoint(const QString& id, Pnt* out)
{
    CSvPnts* points = stakeHost().JobPoints();
    CgPoint* p = points ? points->FindPoint(id.trimmed()) : nullptr;
    if (!p)
        return false;
    if (out) {
        *out = p->getPnt();
        // The copy carries the address of the job's own point, so it can be traced back to that
        // point while the point exists.
        out->SetRef(std::intptr_t(p));
    }
    return true;
}

// The order decides which text wins: a drawing's segment is reported as such even when it also
// lacks a next node. As 0 means accepted, the text ids passed in must not be 0.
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
    // The shape is read from the node that ends the segment, not from the one that starts it.
    const int kind = segment->next->type;
    if (kind == 1 || kind == 2 || kind == 3)
        return arcText;
    return 0;
}

void CAutoLocDlgBase::makeButton(std::unique_ptr<CBtn>& b, UINT id, int text, bool toggle)
{
    b = std::make_unique<CBtn>();
    // Controls start with an empty rectangle; the dialog's layout() gives them their place.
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

// Steps from the point now named in the text. An unknown name or the end of the search leaves the
// text as it was.
void CAutoLocDlgBase::stepTarget(QString* targetText, bool forward, int useStakeList)
{
    StkManager* stake = stakeManager();
    Pnt current;
    if (!stake || !targetText || !LookUpPoint(*targetText, &current))
        return;
    // Stepping by order and by nearness exclude each other, so the nearest setting is switched off
    // first; the caller's UpdateControls then shows its button released.
    stake->SetFindNextNearest(0);
    Pnt out;
    const bool found = forward ? stake->GetNextPoint(&current, &out, useStakeList, nullptr)
                               : stake->GetPreviousPoint(&current, &out, useStakeList, nullptr);
    if (found)
        *targetText = out.GetIdTxt();
}

// The setting is flipped before anything else is checked, so it stays on even when there is no
// measured position, the target is unknown or no point is found.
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
    // The search gets the plan position with height 0, whatever height was measured.
    position.SetZ(0.0);
    if (!LookUpPoint(*targetText, nullptr))
        return;
    CgPoint* found = nullptr;
    if (stake->FindNextStakePoint(&position, nullptr, 1, useStakeList, nullptr, &found) && found) {
        *targetText = found->getName();
        return;
    }
    CPrompt prompt(GetTitle(), this);
    prompt.ShowMessage(CLoadStr(useStakeList == 1 ? AutoLocText::NoListPointNear : AutoLocText::NoPointNear));
}

// A name that is not in the job still opens the list, with null in place of the point.
void CAutoLocDlgBase::openStakeList(const QString& targetText)
{
    Pnt point;
    const bool named = LookUpPoint(targetText, &point);
    stakeHost().ShowStakeListFor(this, named ? &point : nullptr);
    HideModeless();
}

// The picker value tells the main window which dialog asked. The dialog must be off the map before
// the selection starts.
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
