/*
 * Divides one segment of a figure by number of parts, by distance or, on an arc, by angle, and
 * stores a job point at each division. Each edit of the mode or value leads to Preview, which
 * sketches the stations and sets m_valid; the create command depends on that flag. CreatePoints
 * does not insert into the existing figure: it builds a second one node by node with the new
 * points in place, saves it and only then deletes the original. The segment is known by m_node,
 * the node at its start, which is looked up among the live figures before it is used for stations,
 * sketch or rebuild.
 */
#include "cogo/LinePartitionToolbar.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

#include "frame/BarScale.h"
#include "frame/FrameMode.h"
#include "frame/FrameOps.h"
#include "cogo/CogoHost.h"
#include "linework/figures/CFigures.h"
#include "platform/mfc/CmdUI.h"
#include "platform/mfc/MoreControls.h"
#include "platform/mfc/WaitCursor.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

enum Text {
    TextParts = 25830,
    TextDistance = 25831,
    TextAngle = 25832,
    TextModeLabel = 92329,
    TextValueLabel = 92330,
    TextCreate = 92331,
    TextCancel = 92332,
    TextStoreFailed = 92337,
};

// Sizes before scaling; each use goes through Scaled.
constexpr int kMaxWidth = 400;
constexpr int kBaseHeight = 46;
constexpr int kRowHeight = 21;

using baraccess::Scaled;

// Stored points keep six decimals: a station closer than that to the far end
// would be a second point on the end node.
constexpr double kEndTolerance = 1e-6;

int editFlags(int mode)
{
    return mode == 1 ? 260 : mode == 2 ? 258 : 256;
}

bool isArc(int t)
{
    return t == 1 || t == 2 || t == 3;
}

// The figure action that appends a node of the type again.
int actionOf(int type, int* longWay)
{
    *longWay = type == CFigures::SegArcLong ? 1 : 0;
    switch (type) {
    case CFigures::SegLine: return CFigures::ActionLine;
    case CFigures::SegArcShort:
    case CFigures::SegArcLong: return CFigures::ActionArcCentre;
    case CFigures::SegArcPoint: return CFigures::ActionArcPoint;
    case CFigures::SegSpline: return CFigures::ActionSpline;
    default: return CFigures::ActionNone;
    }
}

} // namespace

CLinePartitionToolbar::CLinePartitionToolbar(DockEdge edge) : CXGToolbar(FrameBar::LinePartition, edge) {}

CLinePartitionToolbar::~CLinePartitionToolbar() = default;

BOOL CLinePartitionToolbar::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    MapCommand(IdCreate, [this] { CreatePoints(); });
    MapCommand(IdCancel, [this] { OnCancel(); });
    MapUpdateCommand(IdCreate, [this](CCmdUI* ui) { baraccess::EnableKeepingFocus(ui, m_valid == 1); });
    MapUpdateCommand(IdCancel, [](CCmdUI* ui) { baraccess::EnableKeepingFocus(ui, true); });
    return TRUE;
}

int CLinePartitionToolbar::Thickness() const
{
    return Scaled(kBaseHeight);
}

// Clears the sketch before the base class ends the bar, so no markers stay behind on the map.
void CLinePartitionToolbar::EndBar(int how)
{
    Preview(1);
    CXGToolbar::EndBar(how);
}

// Returns distances from the start of the segment, rising and strictly inside it, or an empty list
// when the input allows no division. The tests are written as !(x > 0) so that a NaN is turned
// away too. Only the angle mode looks at the radius.
QList<double> CLinePartitionToolbar::Stations(int mode, double value, double length, double radius)
{
    QList<double> out;
    if (!(length > 0))
        return out;
    if (mode == ModeParts) {
        if (!(value >= 2))
            return out;
        // A length of 100 in 4 parts gives 25, 50 and 75: n parts need n - 1 points, as the ends
        // are nodes already. ReadValue has floored the value, so step and n agree.
        const double step = length / value;
        const int n = int(std::floor(value));
        for (int i = 1; i <= n - 1; ++i)
            out.append(i * step);
    } else if (mode == ModeDistance) {
        if (!(value > 0 && value < length - kEndTolerance))
            return out;
        // A length of 100 with a distance of 30 gives 30, 60 and 90, the last part being the short
        // one. With 50 it gives only 50, since 100 falls on the end node.
        for (int i = 1; i * value < length - kEndTolerance; ++i)
            out.append(i * value);
    } else if (mode == ModeAngle) {
        if (!(radius > 0))
            return out;
        // c is the full circumference, total the arc's angle in degrees and step the arc length
        // for the entered angle. On a radius of 100, a quarter arc is 157.08 long; 30 degrees make
        // a step of 52.36 and stations at 52.36 and 104.72. The third would be the arc's end and
        // is dropped.
        const double c = radius * 6.2831853071796;
        const double total = length / c * 360;
        const double step = value * c * 0.0027777777777777779;
        if (!(value > 0 && value < total && step < length - kEndTolerance))
            return out;
        for (int i = 1; i * step < length - kEndTolerance; ++i)
            out.append(i * step);
    }
    return out;
}

// The figures can change while the bar holds m_node, so the pointer is only compared with the
// nodes in the lists and not followed. Call this before any use of what it points to.
bool CLinePartitionToolbar::nodeAlive() const
{
    CFigures* figures = cogoHost().Figures();
    if (!m_node || !figures)
        return false;
    for (const FigInfo* f = figures->GetFirstFigure(); f; f = f->next)
        for (const SegmentPnt* n = f->first; n; n = n->next)
            if (n == m_node)
                return true;
    return false;
}

// Shared by Preview and CreatePoints, so the points stored come from the same calculation as the
// markers shown. Segment types outside 0 to 2 give no stations.
QList<double> CLinePartitionToolbar::currentStations() const
{
    CFigures* figures = cogoHost().Figures();
    if (!figures || !nodeAlive())
        return {};
    const int t = figures->GetNextSegmentType(m_node);
    if (t < 0 || t > 2)
        return {};
    double radius = 0;
    // The radius is fetched in angle mode alone; in the other modes the 0 passed on is ignored.
    if (m_mode == ModeAngle && (!isArc(t) || figures->GetArcRadius(m_node, &radius) != 1))
        return {};
    return Stations(m_mode, m_value, figures->GetSegmentLength(m_node, 1), radius);
}

// Starts the bar on the segment that begins at the given node. The controls are built once, but
// the mode list is refilled each time because the angle entry depends on the segment. A null node
// counts as type -1 and ends in OnCancel, like a segment that cannot be divided.
void CLinePartitionToolbar::Activate(SegmentPnt* node)
{
    CXGToolbar::StartBar();
    m_node = node;
    // Keeps selection notices from running OnModeChange while the list is being refilled; it is
    // called once by hand afterwards.
    m_updating = true;
    if (!m_setUp) {
        m_modeLabel.Create(this, CRect(), IdModeLabel, CLoadStr(TextModeLabel));
        m_valueLabel.Create(this, CRect(), IdValueLabel, CLoadStr(TextValueLabel));
        m_modeCombo.Create(this, CRect(0, 0, 100, Scaled(kRowHeight) * 4), IdMode);
        m_valueEdit.Create(this, CRect(), IdValue);
        m_create.AddButton(this, IdCreate, 0, CRect(), 559, QString(), 0, 16, 1);
        m_create.SetDisabledImage(3219);
        m_create.SetWindowText(CLoadStr(TextCreate));
        m_cancel.AddButton(this, IdCancel, 0, CRect(), 593, QString(), 0, 16, 1);
        m_cancel.SetWindowText(CLoadStr(TextCancel));
        for (auto [id, w] : {std::pair<UINT, CWnd*>{IdModeLabel, &m_modeLabel}, {IdValueLabel, &m_valueLabel},
                             {IdMode, &m_modeCombo}, {IdValue, &m_valueEdit}, {IdCreate, &m_create},
                             {IdCancel, &m_cancel}}) {
            AddControl(id, w);
            w->ShowWindow(SW_SHOW);
        }
        RegisterCancelCommand(IdCancel);
        ApplyBarFont({&m_modeLabel, &m_valueLabel, &m_modeCombo, &m_valueEdit, &m_create, &m_cancel});
        m_setUp = true;
    }
    CFigures* figures = cogoHost().Figures();
    const int t = figures && node ? figures->GetNextSegmentType(node) : -1;
    m_modeCombo.ResetContent();
    m_modeCombo.AddItem(CLoadStr(TextParts), ModeParts);
    m_modeCombo.AddItem(CLoadStr(TextDistance), ModeDistance);
    if (isArc(t))
        m_modeCombo.AddItem(CLoadStr(TextAngle), ModeAngle);
    m_modeCombo.SelectByData(m_mode, 1);
    m_updating = false;
    OnModeChange();
    m_relayout = true;
    layOut();
    // Arcs through three points, splines and the end of a figure are not
    // divided.
    if (t < 0 || t > 2) {
        OnCancel();
        return;
    }
    ShowValue();
}

// Puts the value back to 2 on each change, since a number of parts means nothing as a distance or
// an angle. The edit field is set up again for the kind of entry the mode takes.
void CLinePartitionToolbar::OnModeChange()
{
    const int data = m_modeCombo.GetSelData();
    // Selection data outside the three modes leaves the current mode as it is.
    if (data >= ModeParts && data <= ModeAngle)
        m_mode = data;
    m_value = 2;
    m_valueEdit.Init(editFlags(m_mode), this);
    ShowValue();
}

// Turns the field's text into m_value according to the mode. showMessage is passed on to the
// distance and direction readers: off while the user is typing, on when the field is left. A
// number of parts is rounded down, so 3.7 becomes 3.
void CLinePartitionToolbar::ReadValue(bool showMessage)
{
    CSurveyUtility* u = cogoHost().Units();
    if (!u)
        return;
    const QString text = m_valueEdit.GetWindowText();
    m_valueText = text;
    if (m_mode == ModeParts)
        m_value = std::floor(u->ParseNumber(text));
    else if (m_mode == ModeDistance)
        m_value = u->RecallDistance(text, 0, 0, showMessage ? 1 : 0, nullptr, 0, 0);
    else
        m_value = u->RecallDirection(text, 0, 0, showMessage ? 1 : 0, nullptr, 0, 0);
}

// Writes m_value back in the format of its mode and redraws the preview. A value of 0 is shown as
// an empty field.
void CLinePartitionToolbar::ShowValue()
{
    CSurveyUtility* u = cogoHost().Units();
    if (m_value == 0 || !u)
        m_valueText.clear();
    else if (m_mode == ModeParts)
        m_valueText = QString::asprintf("%.0f", m_value);
    else if (m_mode == ModeDistance)
        m_valueText = u->FormatLength(m_value, 0, 0, 0, -1);
    else
        m_valueText = u->FormatAngle(m_value, 0, 0, 0, -1);
    // Guards against an EN_CHANGE from this write, which would read the rounded text back over the
    // exact value.
    m_updating = true;
    m_valueEdit.SetWindowText(m_valueText);
    m_updating = false;
    Preview(0);
}

// Removes the old sketch in every case and draws a new one only while the frame is in this bar's
// mode and the node still exists. It also decides m_valid, so whatever changes the value, mode or
// node must call it. A true clearOnly leaves the bar with nothing to create.
void CLinePartitionToolbar::Preview(int clearOnly)
{
    m_valid = 0;
    NDCModel* model = cogoHost().Model();
    if (model)
        model->ClearSketch(QString::fromLatin1(Sketch));
    IFrameOps* frame = FrameOps();
    CFigures* figures = cogoHost().Figures();
    if (!clearOnly && model && figures && frame && frame->GetMode() == FrameModes::LinePartition && nodeAlive()) {
        const hk::Key sketch = model->ResetSketchSegment(QString::fromLatin1(Sketch));
        const hk::Key styled = model->OpenStyledSubsegment(sketch, 1, QStringLiteral("----"), 2);
        figures->DrawSegmentArrow(m_node, std::intptr_t(styled), 1);
        for (double s : currentStations()) {
            Pnt p;
            if (figures->GetPointOnSegment(m_node, s, 0, &p))
                model->InsertSketchMarker(sketch, &p, 5, QStringLiteral("(*)"), 4, 1, 2);
            m_valid = 1;
        }
    }
    if (NDCView* view = cogoHost().View())
        view->SafeUpdate(0);
    // Comes last, so that the create button is enabled or disabled by the new m_valid.
    RunCommandUpdates();
}

// Rebuilds the figure with the stations as extra nodes. From the suspended redraws to their
// resumption there is no return: a failure sets the flag and breaks out, so that immediate mode,
// the cancel button and the redraws are restored on each path. Keep it that way when adding steps.
void CLinePartitionToolbar::CreatePoints()
{
    CFigures* figures = cogoHost().Figures();
    if (m_valid != 1 || !figures || !nodeAlive())
        return;
    FigInfo* original = m_node->figure;
    const int t = figures->GetNextSegmentType(m_node);
    const QList<double> stations = currentStations();
    if (!original || stations.isEmpty())
        return;
    CQVBaseApp* app = QVGetBaseApp();
    // One redraw for the whole rebuild.
    if (app)
        app->SuspendViewRedraws();
    CWaitCursor wait;
    m_cancel.EnableWindow(FALSE);
    // The earlier setting is kept, as immediate mode may have been off already.
    const bool immediate = figures->IsImmediateMode();
    figures->SetImmediateMode(false);
    FigInfo* built = nullptr;
    bool failed = false;
    QString failedId;
    // Adds one node to the new figure. The first call passes a null figure and takes the one
    // returned; a null result marks the rebuild as failed and leaves built as it was, for the
    // clean-up.
    auto append = [&](const Pnt& p, int action, int longWay) {
        FigInfo* f = figures->AddPointToFigure(p, action, original->feature, built, longWay);
        if (!f)
            failed = true;
        else
            built = f;
    };
    const SegmentPnt* follower = m_node->next;
    for (const SegmentPnt* n = original->first; n && !failed; n = n->next) {
        // The new points belong between m_node and the node after it, so they go in just before
        // that node is copied.
        if (n == follower) {
            for (double s : stations) {
                Pnt p;
                if (!figures->GetPointOnSegment(m_node, s, 0, &p)) {
                    failed = true;
                    break;
                }
                const QString id = cogoHost().NextPointId();
                p.SetIdTxt(id);
                p.SetDesc(QString());
                p.SetRef(0);
                p.SetDefined(1);
                if (id.isEmpty() || cogoHost().AddJobPoint(p) != 1) {
                    failedId = id;
                    failed = true;
                    break;
                }
                // Moved on only once the job has taken the point, so a refused id is not used up;
                // the next round then asks for a fresh one.
                cogoHost().MoveNextPointIdOn(id);
                if (t == 0) {
                    append(p, CFigures::ActionLine, 0);
                } else {
                    // On an arc, follower holds the centre and the arc's end is the node after it.
                    // Each part therefore needs the centre again before its own end: start A,
                    // centre C, end B and stations S1, S2 become A, C, S1, C, S2, C, B.
                    append(follower->pnt, CFigures::ActionArcCentre, t == 2 ? 1 : 0);
                    append(p, CFigures::ActionLine, 0);
                }
                if (failed)
                    break;
            }
            if (failed)
                break;
        }
        int longWay = 0;
        const int action = actionOf(n->type, &longWay);
        // A node of no figure kind is left out rather than splitting the
        // figure; the first node starts the figure whatever its own type.
        if (action == CFigures::ActionNone)
            continue;
        append(n->pnt, built ? action : CFigures::ActionLine, longWay);
    }
    if (!failed && built) {
        // The rebuilt figure keeps the feature, code and name it had.
        built->feature = original->feature;
        built->code = original->code;
        built->name = original->name;
        failed = figures->SaveFigure(built) != 1;
    }
    if (failed) {
        // The original stays; the half-built figure goes.
        if (built)
            figures->DeleteFigure(built);
    } else {
        // The node goes away with the original figure, so the pointer is dropped before the
        // deletion.
        m_node = nullptr;
        figures->DeleteFigure(original);
    }
    figures->SetImmediateMode(immediate);
    figures->RedrawAllFigures();
    m_cancel.EnableWindow(TRUE);
    if (app)
        app->ResumeViewRedraws();
    if (failed) {
        CPrompt prompt(app ? app->GetProductTitle() : QString(), this, 4);
        // The text names the id that could not be stored; for other failures that id is empty.
        prompt.ShowMessage(CLoadStr(TextStoreFailed).arg(failedId));
        Preview(0);
        return;
    }
    cogoHost().ShowLinePartitionToolbar(0, nullptr);
}

// Goes back to the line command bar on the same segment. The node is copied first, so the second
// call does not depend on what closing this bar does to the member.
void CLinePartitionToolbar::OnCancel()
{
    SegmentPnt* node = m_node;
    cogoHost().ShowLinePartitionToolbar(0, nullptr);
    cogoHost().ShowLineCmdBar(1, node);
}

LRESULT CLinePartitionToolbar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        if (id == IdMode) {
            if (code == CBN_SELCHANGE && !m_updating)
                OnModeChange();
            return 0;
        }
        if (id == IdValue) {
            if (!m_updating && m_setUp) {
                // While typing, the value is read and previewed but the text is left alone;
                // formatting it here would change it under the cursor. Leaving the field does the
                // formatting.
                if (code == EN_CHANGE) {
                    ReadValue(false);
                    Preview(0);
                } else if (code == EN_KILLFOCUS) {
                    ReadValue(true);
                    ShowValue();
                }
            }
            return 0;
        }
    }
    return CXGToolbar::WindowProc(message, wParam, lParam);
}

void CLinePartitionToolbar::OnPaint(CDC& dc)
{
    (void)dc;
    if (m_relayout)
        layOut();
}

void CLinePartitionToolbar::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    m_relayout = true;
    layOut();
}

// Two rows in three columns: labels, entry controls, buttons. At a scale of 1 and a width of 400,
// c1 is 97, the entry controls start at 100 and are 120 wide, and the buttons start at 223 with
// the remaining 177. The flag is cleared only when a layout was really done, so a bar without a
// size is laid out at a later paint.
void CLinePartitionToolbar::layOut()
{
    if (!m_setUp)
        return;
    const CRect client = GetClientRect();
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    const int w = std::min(client.Width(), Scaled(kMaxWidth));
    const int row = Scaled(kRowHeight);
    const int c1 = w / 4 - Scaled(3);
    const int c2 = int(0.3 * w);
    const int x2 = c1 + Scaled(3);
    const int x3 = x2 + c2 + Scaled(3);
    m_modeLabel.MoveWindow(0, Scaled(1) + Scaled(3), c1, row - Scaled(3));
    m_valueLabel.MoveWindow(0, row + Scaled(2) + Scaled(3), c1, row - Scaled(3));
    // The combo's height covers its dropped list as well, hence four rows.
    CRect combo(x2, Scaled(1), x2 + c2, Scaled(1) + row * 4);
    m_modeCombo.MoveWindow(combo);
    m_valueEdit.MoveWindow(x2, row + Scaled(2), c2, row);
    const int c3 = std::max(0, w - x3);
    m_create.MoveWindow(x3, Scaled(1), c3, row);
    m_cancel.MoveWindow(x3, row + Scaled(2), c3, std::max(row, client.Height() - row - Scaled(3)));
    m_relayout = false;
}
