/*
 * Turns map picks and typed point ids into elements of the area dialog's boundary. StartBar runs
 * Activate, which builds the controls once and registers the bar as the map's pick listener;
 * OnPickNotify then sends points to TakePoint and figure segments to TakeSegment. The boundary
 * itself lives in the dialog, while the bar holds the pick mode, the kind of the next point and
 * one arc point waiting for its end. OnClose has the dialog compute and show its results and gives
 * the map operator back.
 */
#include "cogo/AreaToolbar.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

#include <algorithm>

#include "frame/BarScale.h"
#include "frame/FrameOps.h"
#include "cogo/AreaCalcDlg.h"
#include "cogo/CogoHost.h"
#include "platform/mfc/CmdUI.h"
#include "tools/SegmentPnt.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/LiveObjects.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

enum Text {
    TextClose = 20570,
    TextSwitch = 20571,
    TextRemove = 20572,
    TextStraight = 20573,
    TextThreePoint = 20574,
    TextCentre = 20575,
    TextReverse = 20576,
    TextPrompt = 20577,
    TextArcPoint = 20578,
    TextPointMode = 20579,
    TextFigureMode = 20580,
};

// Both sizes are unscaled and go through Scaled before use. On a wider bar the controls stop at
// kMaxWidth and the rest stays empty.
constexpr int kMaxWidth = 400;
constexpr int kBaseHeight = 40;
constexpr int kPickPoints = 2;
constexpr int kPickLines = 3;

using baraccess::Scaled;

// Asked for anew at each use and may be null, which the callers check.
CAreaCalcDlg* areaDialog()
{
    return cogoHost().AreaDialog();
}

// Enter in the point-id field, before the field's own handling.
class EnterFilter : public QObject
{
public:
    explicit EnterFilter(CAreaToolbar* bar) : m_bar(bar) {}
    // Returning true ends the event here, so the field does not see Enter; other keys take the
    // normal way.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_bar->EnterPointId();
                return true;
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    CAreaToolbar* m_bar;
};

} // namespace

CAreaToolbar::CAreaToolbar(DockEdge edge) : CXGToolbar(FrameBar::Area, edge) {}

CAreaToolbar::~CAreaToolbar() = default;

BOOL CAreaToolbar::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    MapCommand(IdClose, [this] { OnClose(); });
    MapCommand(IdMode, [this] { SwitchMode(); });
    MapCommand(IdRemove, [this] { RemoveLast(); });
    // The numbers are the record kinds of the boundary. No button offers 2, the long way round;
    // that kind arrives with a figure's segment.
    MapCommand(IdStraight, [this] { SetNextKind(0); });
    MapCommand(IdCentre, [this] { SetNextKind(1); });
    MapCommand(IdThreePoint, [this] { SetNextKind(3); });
    MapCommand(IdReverse, [this] {
        if (CAreaCalcDlg* dlg = areaDialog())
            dlg->ReverseLastSegment();
        RunCommandUpdates();
    });
    MapUpdateCommand(IdClose, [this](CCmdUI* ui) {
        ui->Enable(TRUE);
        CAreaCalcDlg* dlg = areaDialog();
        // The count is of records, not sides: one arc, with its two ends and its arc record,
        // already reaches 3.
        m_close.SetImage(dlg && dlg->GetElementCount() >= 3 ? 594 : 595);
    });
    MapUpdateCommand(IdMode, [this](CCmdUI* ui) {
        ui->Enable(TRUE);
        m_switch.SetWindowText(CLoadStr(m_mode == 0 ? TextPointMode : TextFigureMode));
    });
    MapUpdateCommand(IdRemove, [](CCmdUI* ui) {
        CAreaCalcDlg* dlg = areaDialog();
        ui->Enable(dlg && dlg->HasElements());
    });
    MapUpdateCommand(IdStraight, [](CCmdUI* ui) { ui->Enable(TRUE); });
    // While an arc point waits, the next pick has to be the arc's end, so another arc point cannot
    // be asked for.
    MapUpdateCommand(IdCentre, [this](CCmdUI* ui) { ui->Enable(m_waiting != 1); });
    MapUpdateCommand(IdThreePoint, [this](CCmdUI* ui) { ui->Enable(m_waiting != 1); });
    MapUpdateCommand(IdReverse, [](CCmdUI* ui) {
        CAreaCalcDlg* dlg = areaDialog();
        ui->Enable(dlg && dlg->HasSegments());
    });
    return TRUE;
}

int CAreaToolbar::Thickness() const
{
    return Scaled(kBaseHeight);
}

int CAreaToolbar::StartBar()
{
    CXGToolbar::StartBar();
    Activate();
    return 1;
}

// An id that is not listed gives the close button, so the reference is valid for any id.
CBtn& CAreaToolbar::Button(UINT id)
{
    switch (id) {
    case IdMode: return m_switch;
    case IdRemove: return m_remove;
    case IdStraight: return m_straight;
    case IdCentre: return m_centre;
    case IdThreePoint: return m_threePoint;
    case IdReverse: return m_reverse;
    default: return m_close;
    }
}

// Runs at each start of the bar. The controls are created the first time only, while the id field,
// the prompt and the pick registration are renewed; the mode and the next kind carry over from the
// last use.
void CAreaToolbar::Activate()
{
    if (!m_setUp) {
        struct Spec
        {
            CBtn& button;
            UINT id;
            int image;
            int tip;
            int toggle;
        };
        const Spec specs[] = {{m_close, IdClose, 595, TextClose, 0},          {m_switch, IdMode, 0, TextSwitch, 0},
                              {m_remove, IdRemove, 0, TextRemove, 0},        {m_straight, IdStraight, 0, TextStraight, 1},
                              {m_centre, IdCentre, 0, TextCentre, 1},        {m_threePoint, IdThreePoint, 0, TextThreePoint, 1},
                              {m_reverse, IdReverse, 0, TextReverse, 0}};
        for (const Spec& s : specs) {
            s.button.AddButton(this, s.id, 0, CRect(), s.image, CLoadStr(s.tip), s.toggle, 32, 1);
            s.button.SetTooltipText(CLoadStr(s.tip));
            // Image 0 marks a button without a picture, which shows its tip as its caption.
            if (s.image == 0)
                s.button.SetWindowText(CLoadStr(s.tip));
            AddControl(s.id, &s.button);
            s.button.ShowWindow(SW_SHOW);
        }
        m_pointId.Create(this, CRect(), IdPointId);
        m_pointId.Init(CEditEx::StyleLimit256, this);
        AddControl(IdPointId, &m_pointId);
        if (QWidget* w = m_pointId.GetWidget())
            w->installEventFilter(new EnterFilter(this));
        RegisterCancelCommand(IdClose);
        ApplyBarFont({&m_close, &m_switch, &m_remove, &m_straight, &m_centre, &m_threePoint, &m_reverse, &m_pointId});
        // Has to be set before the calls below, because UpdateControls and layOut return at once
        // without it.
        m_setUp = true;
    }
    m_pointIdText.clear();
    m_pointId.SetWindowText(m_pointIdText);
    IFrameOps* frame = FrameOps();
    if (IFrameMapView* map = frame ? frame->MapView() : nullptr)
        map->SetPromptText(CLoadStr(TextPrompt), 0);
    RegisterPickMode();
    UpdateControls();
    m_relayout = true;
    layOut();
    RunCommandUpdates();
}

// Must run again after each change of m_mode, since OnPickNotify takes only the pick kind that
// fits the mode: 2 for points, 3 for figure segments.
void CAreaToolbar::RegisterPickMode()
{
    if (IFrameOps* frame = FrameOps())
        frame->SetMapOperator(m_mode == 1 ? kPickLines : kPickPoints, this);
}

void CAreaToolbar::UpdateControls()
{
    if (!m_setUp)
        return;
    // The point controls and the reverse button share one stretch of the bar, so one group is
    // hidden whenever the other is shown.
    const int point = m_mode == 0 ? SW_SHOW : SW_HIDE;
    const int figure = m_mode == 0 ? SW_HIDE : SW_SHOW;
    m_pointId.ShowWindow(point);
    m_straight.ShowWindow(point);
    m_centre.ShowWindow(point);
    m_threePoint.ShowWindow(point);
    m_reverse.ShowWindow(figure);
    m_straight.SetCheck(m_nextKind == 0 ? 1 : 0);
    m_centre.SetCheck(m_nextKind == 1 ? 1 : 0);
    m_threePoint.SetCheck(m_nextKind == 3 ? 1 : 0);
    m_switch.SetWindowText(CLoadStr(m_mode == 0 ? TextPointMode : TextFigureMode));
    m_relayout = true;
    layOut();
    RunCommandUpdates();
}

void CAreaToolbar::SwitchMode()
{
    m_mode = m_mode == 0 ? 1 : 0;
    RegisterPickMode();
    UpdateControls();
    // A waiting arc point is dropped, as its end could only come from a point pick.
    ShowPendingArcPoint(1);
}

void CAreaToolbar::RemoveLast()
{
    if (CAreaCalcDlg* dlg = areaDialog())
        dlg->RemoveLast();
    // The waiting arc point goes with the element it would have ended.
    ShowPendingArcPoint(1);
    RunCommandUpdates();
}

void CAreaToolbar::SetNextKind(int kind)
{
    // TakePoint looks at the next kind before the waiting point, so without this check a second
    // arc point would replace the first. Kind 0 may pass: the next pick still ends the waiting
    // arc.
    if ((kind == 1 || kind == 3) && m_waiting == 1)
        return;
    m_nextKind = kind;
    UpdateControls();
}

// Markers of set 1 are cleared first in both cases, so an old arc point marker does not stay
// beside a new one. With clear set the waiting point is given up; otherwise it is drawn again if
// there is one.
void CAreaToolbar::ShowPendingArcPoint(int clear)
{
    NDCModel* model = cogoHost().Model();
    if (model)
        model->ClearWorkAreaMarkers(1);
    if (clear) {
        m_waiting = 0;
    } else if (m_waiting == 1 && model) {
        const QString title = CLoadStr(TextArcPoint);
        model->DrawWorkAreaMarker(m_waitingPoint, 1443, 1, 1, &title, 0, 0, 0);
    }
    if (NDCView* view = cogoHost().View())
        view->SafeUpdate(0);
}

// Gives 1 when the pick was used and 0 when it was not, for example a point arriving in figure
// mode.
int CAreaToolbar::OnPickNotify(int code, const void* item, int, int kind)
{
    if (code != PickNotice || !item)
        return 0;
    if (m_mode == 0 && kind == 2) {
        auto* object = static_cast<Object*>(const_cast<void*>(item));
        // dynamic_cast reads the object itself, so the pointer must be known to be live before the
        // cast.
        auto* point = IsLiveObject(object) ? dynamic_cast<CgPoint*>(object) : nullptr;
        if (!point)
            return 0;
        TakePoint(point->getPnt());
        return 1;
    }
    if (m_mode == 1 && kind == 3) {
        TakeSegment(static_cast<const SegmentPnt*>(item));
        return 1;
    }
    return 0;
}

// An arc point is held back until its end is picked, so the boundary is not left ending on it.
// With V0 in the boundary and kind 3 chosen, picking P only marks it; picking V1 then appends P
// with kind 3 and V1 with kind 0.
void CAreaToolbar::TakePoint(const Pnt& point)
{
    CAreaCalcDlg* dlg = areaDialog();
    if (!dlg)
        return;
    if (m_nextKind == 1 || m_nextKind == 3) {
        m_waitingPoint = point;
        m_waitingKind = m_nextKind;
        m_waiting = 1;
        // Back to a plain vertex, so that the next pick ends the arc instead of being taken as
        // another arc point.
        m_nextKind = 0;
        ShowPendingArcPoint(0);
    } else if (m_waiting == 1) {
        m_waiting = 0;
        dlg->AddElement(&m_waitingPoint, nullptr, nullptr, m_waitingKind);
        dlg->AddElement(&point, nullptr, nullptr, 0);
        ShowPendingArcPoint(1);
    } else {
        dlg->AddElement(&point, nullptr, nullptr, 0);
    }
    UpdateControls();
}

void CAreaToolbar::TakeSegment(const SegmentPnt* node)
{
    CAreaCalcDlg* dlg = areaDialog();
    // The node is the start of the segment and the next one decides its shape. With type 0 that
    // next node is the end of a side; with 1 to 3 it is the arc record, and the end is one node
    // further. An arc without that end is ignored.
    const SegmentPnt* m = node ? node->next : nullptr;
    if (!dlg || !m)
        return;
    if (m->type == 0) {
        dlg->AddElement(&node->pnt, &m->pnt, nullptr, 0);
    } else if (m->type >= 1 && m->type <= 3 && m->next) {
        dlg->AddElement(&node->pnt, &m->next->pnt, &m->pnt, m->type);
    }
    RunCommandUpdates();
}

void CAreaToolbar::EnterPointId()
{
    const QString id = m_pointId.GetWindowText().trimmed();
    CSurveyUtility* u = cogoHost().Units();
    CgPoint* point = nullptr;
    // An unknown id is dropped without a word.
    if (u && !id.isEmpty() && u->ResolvePoint(id, &point, 0) && point)
        OnPickNotify(PickNotice, point, 0, 2);
    m_pointIdText.clear();
    m_pointId.SetWindowText(m_pointIdText);
}

void CAreaToolbar::OnClose()
{
    UpdateControls();
    ShowPendingArcPoint(1);
    CAreaCalcDlg* dlg = areaDialog();
    if (dlg) {
        // Adding, removing and reversing only redraw the map, so the figures are brought up to
        // date here.
        dlg->ComputeArea();
        dlg->ShowModeless(1);
    }
    if (IFrameOps* frame = FrameOps())
        frame->ResetMapOperator();
    cogoHost().ShowAreaToolbar(0);
}

void CAreaToolbar::OnPaint(CDC& dc)
{
    (void)dc;
    if (m_relayout)
        layOut();
}

// The widths and heights come from the client area, so a new size calls for a new layout.
void CAreaToolbar::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    m_relayout = true;
    layOut();
}

void CAreaToolbar::layOut()
{
    if (!m_setUp || !m_relayout)
        return;
    const CRect client = GetClientRect();
    // m_relayout stays set while the bar has no size, and a later paint or resize tries again.
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    const int w = std::min(client.Width(), Scaled(kMaxWidth));
    // Worked through with a scale of 1 and a bar 400 wide: u is 49, the switch button 68, the
    // block 199 and the remove button 79, which leaves 54 for the close button.
    const int u = w / 8 - Scaled(1);
    const int h = client.Height() - Scaled(2);
    const int top = Scaled(1);
    int x = 0;
    const int switchW = int(1.4 * u);
    m_switch.MoveWindow(x, top, switchW, h);
    x += switchW;
    // Four controls of width u with a gap of one between them, hence the 3. The reverse button
    // fills the same block, so the buttons after it keep their place in both modes.
    const int block = 4 * u + 3;
    if (m_mode == 1) {
        m_reverse.MoveWindow(x, top, block, h);
    } else {
        m_pointId.MoveWindow(x, top + Scaled(9), u, Scaled(18));
        m_straight.MoveWindow(x + u + 1, top, u, h);
        m_centre.MoveWindow(x + 2 * (u + 1), top, u, h);
        m_threePoint.MoveWindow(x + 3 * (u + 1), top, u, h);
    }
    x += block;
    const int removeW = int(1.6 * u) + 1;
    m_remove.MoveWindow(x, top, removeW, h);
    x += removeW;
    // The close button takes what is left, including the rounding of the other widths; the maximum
    // keeps its width from going negative.
    m_close.MoveWindow(x, top, std::max(0, w - x), h);
    m_relayout = false;
}

void InstallAreaToolbar()
{
    // Only the maker is registered here; a bar comes into being when the maker is called.
    RegisterToolbarMaker(FrameBar::Area, [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CAreaToolbar(edge); });
}

void RemoveAreaToolbar()
{
    RegisterToolbarMaker(FrameBar::Area, nullptr);
}
