/*
 * Drives a bar that stores a new job point straight below a chosen one. The chooser's answer sets
 * the reference point and leaving the depth field sets the depth; UpdateReady weighs the two and
 * so decides whether the store command is enabled. Storing lowers a working copy of the reference
 * by the depth, hands a copy of that to the COGO host and, once it is accepted, writes the raw
 * note. The controls are built on the first activation, so the steps that touch them check m_setUp
 * first.
 */
#include "cogo/InvertTool.h"

#include <QWidget>

#include <algorithm>

#include "frame/BarScale.h"
#include "frame/FrameOps.h"
#include "cogo/CogoHost.h"
#include "platform/mfc/CmdUI.h"
#include "platform/mfc/MoreControls.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCView.h"

namespace {

enum Text {
    TextCloseTip = 22521,
    TextStoreTip = 22522,
    TextStore = 22523,
    TextChooseTip = 22524,
    TextChoose = 22525,
    TextChoosePrompt = 22526,
    TextDepth = 92328,
};

constexpr int kMaxWidth = 400;
constexpr int kBaseHeight = 40;
constexpr int kDepthFlags = 256;
constexpr int kPointMode = 1;

using baraccess::Scaled;

// A square screen counts as landscape, and so does having no application object.
bool portrait()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app && app->GetScreenHeight() > app->GetScreenWidth();
}

} // namespace

CInvertTool::CInvertTool(DockEdge edge) : CXGToolbar(FrameBar::InvertTool, edge) {}

CInvertTool::~CInvertTool() = default;

BOOL CInvertTool::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    MapCommand(IdStore, [this] { StoreInvertPoint(); });
    MapCommand(IdChoose, [this] { ChoosePoint(); });
    MapCommand(IdClose, [] { cogoHost().ShowInvertTool(0); });
    MapUpdateCommand(IdStore, [this](CCmdUI* ui) { baraccess::EnableKeepingFocus(ui, m_ready == 1); });
    MapUpdateCommand(IdChoose, [](CCmdUI* ui) { baraccess::EnableKeepingFocus(ui, true); });
    MapUpdateCommand(IdClose, [](CCmdUI* ui) { baraccess::EnableKeepingFocus(ui, true); });
    return TRUE;
}

int CInvertTool::Thickness() const
{
    return Scaled(kBaseHeight);
}

int CInvertTool::StartBar()
{
    CXGToolbar::StartBar();
    Activate();
    return 1;
}

// Builds the controls on the first call only; later calls refresh the depth field and the layout.
// The depth and the chosen point are members, so they carry over from one activation to the next.
void CInvertTool::Activate()
{
    if (!m_setUp) {
        // In portrait the store and choose buttons get image id 0 and show only their text.
        const bool images = !portrait();
        m_close.AddButton(this, IdClose, 0, CRect(), 595, CLoadStr(TextCloseTip), 0, 32, 1);
        m_close.SetTooltipText(CLoadStr(TextCloseTip));
        m_store.AddButton(this, IdStore, 0, CRect(), images ? 594 : 0, CLoadStr(TextStoreTip), 0, 32, 1);
        if (images)
            m_store.SetDisabledImage(628);
        m_store.SetTooltipText(CLoadStr(TextStoreTip));
        m_store.SetWindowText(CLoadStr(TextStore));
        m_choose.AddButton(this, IdChoose, 0, CRect(), images ? 633 : 0, CLoadStr(TextChooseTip), 0, 32, 1);
        m_choose.SetTooltipText(CLoadStr(TextChooseTip));
        m_choose.SetWindowText(m_referenceId.isEmpty() ? CLoadStr(TextChoose) : m_referenceId);
        m_depthLabel.Create(this, CRect(), IdDepthLabel, CLoadStr(TextDepth));
        m_depthEdit.Create(this, CRect(), IdDepth);
        for (auto [id, w] : {std::pair<UINT, CWnd*>{IdClose, &m_close}, {IdStore, &m_store}, {IdChoose, &m_choose},
                             {IdDepthLabel, &m_depthLabel}, {IdDepth, &m_depthEdit}}) {
            AddControl(id, w);
            w->ShowWindow(SW_SHOW);
        }
        RegisterAcceptCommand(IdStore, &m_store);
        RegisterCancelCommand(IdClose);
        ApplyBarFont({&m_close, &m_store, &m_choose, &m_depthLabel, &m_depthEdit});
        m_setUp = true;
    }
    m_depthEdit.Init(kDepthFlags, this);
    if (CSurveyUtility* u = cogoHost().Units())
        m_depthText = u->FormatLength(m_depth, 0, 0, 0, -1);
    m_depthEdit.SetWindowText(m_depthText);
    // layOut gives up while the bar has no size and then leaves this flag set, so the next OnPaint
    // tries again.
    m_relayout = true;
    layOut();
    RunCommandUpdates();
}

void CInvertTool::ChoosePoint()
{
    if (IFrameOps* frame = FrameOps())
        frame->EnterSelectPoint(1, CLoadStr(TextChoosePrompt), m_referenceId,
                                [this](int code, const Pnt* point) { return OnChooserDone(code, point); }, 1);
}

// Ends the selection for every answer, a cancel included, before looking at the code. The point is
// then looked up again by its id, so that SetChosenPoint works from the job's own point.
int CInvertTool::OnChooserDone(int code, const Pnt* point)
{
    if (IFrameOps* frame = FrameOps())
        frame->EnterSelectPoint(0);
    if (code == ChosenNotice && point) {
        CSurveyUtility* u = cogoHost().Units();
        CgPoint* stored = nullptr;
        if (u && u->ResolvePoint(point->GetIdTxt(), &stored, 0))
            SetChosenPoint(stored);
    }
    return 1;
}

// Takes copies of the point's id and coordinates, so no pointer to the job point is kept. Null
// clears the id, which is enough to make the tool not ready.
void CInvertTool::SetChosenPoint(const CgPoint* point)
{
    if (!point) {
        m_referenceId.clear();
        UpdateReady();
        return;
    }
    m_referenceId = point->getName();
    m_reference = point->getPnt();
    m_reference.SetIdTxt(m_referenceId);
    m_working = m_reference;
    // A point can be set before the controls exist; Activate then puts the id on the button.
    if (m_setUp)
        m_choose.SetWindowText(m_referenceId);
    UpdateReady();
}

void CInvertTool::UpdateReady()
{
    // Both conditions each time: an emptied depth would otherwise store a
    // point at the reference elevation less the no-value marker.
    m_ready = !m_referenceId.isEmpty() && defined(m_depth) && defined(m_reference.GetZ()) ? 1 : 0;
    RunCommandUpdates();
}

// Reads the depth, then writes it back in the job's format, so the field shows the value as it was
// understood. Without units the text stays as typed and m_depth is unchanged.
void CInvertTool::OnKillFocusDepth()
{
    if (!m_setUp)
        return;
    m_depthText = m_depthEdit.GetWindowText();
    if (CSurveyUtility* u = cogoHost().Units()) {
        // An empty or unreadable depth is no depth, not a depth of 0.
        bool ok = false;
        const double depth = u->RecallDistance(m_depthText, 0, 0, 1, nullptr, 0, 0, &ok);
        m_depth = ok ? depth : NOVALUE;
        UpdateReady();
        m_depthText = u->FormatLength(m_depth, 0, 0, 0, -1);
    }
    m_depthEdit.SetWindowText(m_depthText);
}

// For reference 12, stored point 57 and depth 1.5 this gives
// "OS,OP12,FP57,ND0.000,ED0.000,LD1.500". The three texts go in with one arg call, so a percent
// sign inside an id is not taken for a place marker.
QString CInvertTool::FormatNote(const QString& referenceId, const QString& storedId, double depth)
{
    return QStringLiteral("OS,OP%1,FP%2,ND0.000,ED0.000,LD%3")
        .arg(referenceId, storedId, QString::asprintf("%.3f", depth));
}

void CInvertTool::StoreInvertPoint()
{
    if (m_ready != 1)
        return;
    // The copy still carries the reference's id; it is blanked so that the new point does not go
    // in under that id.
    m_working.SetIdTxt(QString());
    // A new point, not the stored one it was copied from.
    m_working.SetRef(0);
    m_working.SetDefined(1);
    // Taken from m_reference, not from m_working, so storing twice does not subtract the depth
    // twice. An elevation of 100 and a depth of 1.5 give 98.5 both times.
    m_working.SetZ(m_reference.GetZ() - m_depth);
    Pnt stored = m_working;
    // The note needs the id the point was stored under, so it is written after the store and reads
    // the id from the copy handed over. Any result but 1 leaves the raw file without a note.
    if (cogoHost().StorePoint(stored, kPointMode, QString()) == 1) {
        cogoHost().WriteRawNote(FormatNote(m_referenceId, stored.GetIdTxt(), m_depth));
        cogoHost().WriteStoredPointRecord(stored);
    }
    if (NDCView* view = cogoHost().View())
        view->SafeUpdate(0);
}

LRESULT CInvertTool::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Every notice from the depth field ends here, though only the loss of focus does any work.
    if (message == WM_COMMAND && LOWORD(wParam) == IdDepth) {
        if (HIWORD(wParam) == EN_KILLFOCUS)
            OnKillFocusDepth();
        return 0;
    }
    return CXGToolbar::WindowProc(message, wParam, lParam);
}

void CInvertTool::OnPaint(CDC& dc)
{
    (void)dc;
    if (m_relayout)
        layOut();
}

void CInvertTool::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    m_relayout = true;
    layOut();
}

// Four equal columns and the close button in what is left. At a scale of 1 and a width of 400, c
// is 2 * (44 - 1) = 86, the close button starts at 4 * (86 + 2) = 352 and is 48 wide.
void CInvertTool::layOut()
{
    if (!m_setUp)
        return;
    const CRect client = GetClientRect();
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    const int w = std::min(client.Width(), Scaled(kMaxWidth));
    const int c = 2 * (w / 9 - 1);
    const int gap = Scaled(2);
    const int h = client.Height() - Scaled(2);
    int x = 0;
    m_store.MoveWindow(x, Scaled(1), c, h);
    x += c + gap;
    m_choose.MoveWindow(x, Scaled(1), c, h);
    x += c + gap;
    m_depthLabel.MoveWindow(x, Scaled(8), c, Scaled(18));
    x += c + gap;
    m_depthEdit.MoveWindow(x, Scaled(5), c, Scaled(22));
    x += c + gap;
    m_close.MoveWindow(x, Scaled(1), std::max(0, w - x), h);
    m_relayout = false;
}
