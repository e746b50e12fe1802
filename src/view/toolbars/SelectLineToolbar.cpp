/*
 * Lets the user choose one line on the map: a whole figure, one segment, a line or arc through job
 * points, or an alignment. Start prepares the bar, and the kind combo then decides which map
 * operator runs and which controls show. Picks come in through OnPickNotify and typed names
 * through the focus messages, and for figures, segments and points both end in DrawSketch. That
 * method redraws the preview, sets m_valid, which enables Accept, and has BuildSummary and
 * PushValues bring the texts up to date. Accept turns a segment or a point line into a temporary
 * figure that the bar owns, and the getters hand out the result once the bar has been left.
 */
#include "view/toolbars/SelectLineToolbar.h"

#include "frame/BarScale.h"
#include "frame/FrameInterfaces.h"
#include "frame/FrameMode.h"
#include "linework/figures/CFigures.h"
#include "platform/mfc/CmdUI.h"
#include "platform/mfc/Controls.h"
#include "tools/HiDpi.h"
#include "tools/Pnt.h"
#include "tools/SegmentPnt.h"
#include "tools/base/QVBaseDoc.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "tools/lx/Alignment.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/LiveObjects.h"
#include "tools/lx/Start.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/toolbars/MapBarsHost.h"

#include <QWidget>

namespace {

// Names the sketch segment holding the whole preview, so clearing it by this name removes
// everything DrawSketch inserted.
const QString kSketch = QStringLiteral("selectline");
const QString kPattern = QStringLiteral("----");
constexpr int kBaseHeight = 88;
constexpr int kMaxWidth = 400;
constexpr int kRow = 21;
constexpr int kPointEntry = 0x130;

using baraccess::Scaled;
// Null while there is no application object or no project document, so callers test the result
// before each use.
CFigures* Figures()
{
    CQVBaseApp* app = QVGetBaseApp();
    CQVBaseDoc* doc = app ? app->GetProjDoc_Base() : nullptr;
    return doc ? doc->GetFiguresBase() : nullptr;
}
CSurveyUtility* JobUnits() { return mapBarsHost().Units(); }

void Prompt(const QString& text)
{
    if (IFrameMapView* map = mapBarsHost().MapView())
        map->SetPromptText(text, 0);
}

void DefaultOperator()
{
    mapBarsHost().ResetMapOperator();
}

void SetWorkArea(Object* object)
{
    mapBarsHost().SetWorkAreaObject(object);
}

// The project's alignments in the order the program collects design objects.
QList<Object*> Alignments()
{
    // The order matters: the alignment combo is filled from this list, and OnAlignmentChosen uses
    // the chosen row as an index into a newly collected one.
    QList<Object*> all, alignments;
    mapBarsHost().CollectDesignObjects(&all);
    for (Object* o : all)
        if (dynamic_cast<Alignment*>(o))
            alignments << o;
    return alignments;
}

// Gives an empty name for null and for an object that is not an Alignment.
QString AlignmentName(Object* o)
{
    auto* a = dynamic_cast<Alignment*>(o);
    return a ? a->getName() : QString();
}

} // namespace

CSelectLineToolbar::CSelectLineToolbar(DockEdge edge) : CXGToolbar(FrameBar::SelectLine, edge) {}

// The temporary figure built by Accept belongs to the bar. It is removed through the figure store
// while there is one, and deleted directly when the project is already gone.
CSelectLineToolbar::~CSelectLineToolbar()
{
    if (m_temporary) {
        if (CFigures* figures = Figures())
            figures->DeleteFigure(m_temporary, 0);
        else
            delete m_temporary;
    }
}

BOOL CSelectLineToolbar::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    MapCommand(IdAccept, [this] { Accept(); });
    MapCommand(IdCancel, [this] { Cancel(); });
    MapCommand(IdReverse, [this] { Reverse(); });
    // These handlers run again at each RunCommandUpdates, so a change of m_valid or m_reversible
    // reaches the buttons only after that call.
    MapUpdateCommand(IdAccept, [this](CCmdUI* ui) { ui->Enable(m_valid == 1); });
    MapUpdateCommand(IdReverse,
                     [this](CCmdUI* ui) { ui->Enable(m_segmentsOnly == 0 && m_valid == 1 && m_reversible == 1); });
    MapUpdateCommand(IdCancel, [](CCmdUI* ui) { ui->Enable(TRUE); });
    return TRUE;
}

int CSelectLineToolbar::Thickness() const
{
    return Scaled(kBaseHeight);
}

void CSelectLineToolbar::CreateControls()
{
    // Controls are created with an empty rectangle and get their place in LayOut.
    auto label = [this](std::unique_ptr<CStatic>& c, UINT id, const QString& text) {
        c = std::make_unique<CStatic>();
        c->Create(this, CRect(), id);
        c->SetWindowText(text);
        AddControl(id, c.get());
    };
    label(m_kindCaption, IdKindCaption, CLoadStr(32087));
    label(m_summaryLabel, IdSummary, QString());
    label(m_pointKindCaption, IdPointKindCaption, CLoadStr(32088));
    label(m_startCaption, IdStartCaption, CLoadStr(32089));
    label(m_endCaption, IdEndCaption, CLoadStr(32090));
    label(m_thirdCaption, IdThirdCaption, QString());
    label(m_alignmentCaption, IdAlignmentCaption, CLoadStr(32091));
    // The kind caption, the kind combo and the three buttons are shown here once because they
    // serve every kind of line; ShowForKind switches the others.
    m_kindCaption->ShowWindow(SW_SHOW);

    auto combo = [this](std::unique_ptr<CComboEx>& c, UINT id) {
        c = std::make_unique<CComboEx>();
        c->Create(this, CRect(0, 0, 100, Scaled(kRow) * 5), id);
        AddControl(id, c.get());
    };
    combo(m_kind, IdKind);
    m_kind->ShowWindow(SW_SHOW);
    combo(m_pointKindCombo, IdPointKind);
    combo(m_alignments, IdAlignment);
    // The row number is stored as item data and read back as m_pointKind, so the four texts must
    // stay in the order of the point kind values.
    for (int k = 0; k < 4; ++k)
        m_pointKindCombo->AddItem(CLoadStr(32054 + k), k);

    auto field = [this](std::unique_ptr<CEditEx>& f, UINT id) {
        f = std::make_unique<CEditEx>();
        f->Create(this, CRect(), id);
        f->Init(kPointEntry, nullptr);
        AddControl(id, f.get());
    };
    field(m_startField, IdStart);
    field(m_endField, IdEnd);
    field(m_thirdField, IdThird);

    struct Spec
    {
        // A reference to the member, so that the loop below stores each new button straight into
        // the bar.
        std::unique_ptr<CBtn>& button;
        UINT id;
        int image;
        int size;
        int text;
    };
    const Spec buttons[] = {{m_reverse, IdReverse, 0, 32, 32092}, {m_accept, IdAccept, 559, 16, 23797},
                            {m_cancel, IdCancel, 593, 16, 23799}};
    for (const Spec& s : buttons) {
        s.button = std::make_unique<CBtn>();
        s.button->AddButton(this, s.id, 0, CRect(), s.image, CLoadStr(s.text), 0, s.size, 1);
        // The text stands in for a picture that could not be had.
        if (!s.button->HasImage())
            s.button->SetWindowText(CLoadStr(s.text));
        if (s.id == IdAccept)
            s.button->SetDisabledImage(3219);
        AddControl(s.id, s.button.get());
        s.button->ShowWindow(SW_SHOW);
    }
    // Set last, because OnSize, WindowProc and PushValues use the controls as soon as this is
    // true.
    m_controlsCreated = true;
}

// Fills the kind combo with the kind itself as item data. With segments only, the current kind is
// forced to KindSegment, and it stays selected when the full list returns later.
void CSelectLineToolbar::FillKinds(int segmentsOnly)
{
    m_kind->ResetContent();
    if (segmentsOnly) {
        m_kind->AddItem(CLoadStr(32052), KindSegment);
        m_lineKind = KindSegment;
    } else {
        m_kind->AddItem(CLoadStr(32051), KindFigure);
        m_kind->AddItem(CLoadStr(32084), KindAlignment);
        m_kind->AddItem(CLoadStr(32052), KindSegment);
        m_kind->AddItem(CLoadStr(32053), KindPoints);
    }
    m_kind->SelectByDataOrFirst(m_lineKind);
    m_kindsFilledFor = segmentsOnly;
}

// Controls are made at the first start and kept for later ones. ApplyLineKind must follow
// FillKinds because it reads the kind from the combo; it also drops the earlier figure, segment
// and point names, so each start begins with an empty choice.
void CSelectLineToolbar::Start(int segmentsOnly)
{
    CXGToolbar::StartBar();
    if (!m_controlsCreated) {
        CreateControls();
        m_pointKindCombo->SelectByData(m_pointKind, 1);
    }
    m_segmentsOnly = segmentsOnly;
    // Refilled only when the mode differs from the one the list was made for.
    if (m_kindsFilledFor != segmentsOnly)
        FillKinds(segmentsOnly);
    LayOut();
    ApplyLineKind();
    ApplyPointLineKind();
    ResolvePoints();
}

void CSelectLineToolbar::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    if (m_controlsCreated)
        LayOut();
}

// Places three columns: kinds and buttons on the left, captions in the middle, fields on the
// right. With a scale of one the rows start at 1, 23, 45 and 67, so in a bar 88 high the last row
// has 88 - 67 - 1 = 20 left, which is why its heights are computed from h.
void CSelectLineToolbar::LayOut()
{
    const CRect client = GetClientRect();
    const int w = std::min(client.Width(), Scaled(kMaxWidth));
    const int h = client.Height();
    const int row = Scaled(kRow), gap = Scaled(1);
    auto rowY = [&](int r) { return gap + r * (row + gap); };
    const int leftW = Scaled(100);
    m_kindCaption->MoveWindow(gap, rowY(0) + Scaled(3), leftW, Scaled(18));
    m_kind->SetWindowPos(gap, rowY(1), leftW, row);
    m_reverse->MoveWindow(gap, rowY(2), leftW, row);
    // Gives 43 - 1 = 42. At a scale of one Accept covers 1 to 43 and Cancel starts at 44 with a
    // width of 100 - 42 - 1 = 57, so both end flush with the column at 101.
    const int acceptW = int(100 * 0.43) - 1;
    m_accept->MoveWindow(gap, rowY(3), Scaled(acceptW), h - rowY(3) - gap);
    m_cancel->MoveWindow(gap + Scaled(acceptW) + gap, rowY(3), leftW - Scaled(acceptW) - gap, h - rowY(3) - gap);

    // The extra 20 units between the columns need both a bar wider than it is high and a landscape
    // host.
    const bool landscape = client.Width() > client.Height() && mapBarsHost().IsLandscape();
    const int midX = gap + leftW + gap + (landscape ? Scaled(20) : 0);
    const int midW = Scaled(60);
    // Several controls share one place here: the two captions, the two combos further down, and
    // the summary, which covers both columns. ShowForKind keeps those of different kinds from
    // being visible together.
    m_alignmentCaption->MoveWindow(midX, rowY(0), midW, row);
    m_pointKindCaption->MoveWindow(midX, rowY(0) + Scaled(3), midW, row);
    m_startCaption->MoveWindow(midX, rowY(1), midW, row);
    m_endCaption->MoveWindow(midX, rowY(2), midW, row);
    m_thirdCaption->MoveWindow(midX, rowY(3), midW, h - rowY(3) - gap);
    m_summaryLabel->MoveWindow(midX, 0, std::max(Scaled(40), w - midX - gap), h);

    const int rightX = midX + midW + gap;
    // The lower limit of 40 keeps the width positive in a very narrow bar.
    const int rightW = std::max(Scaled(40), w - gap - rightX);
    m_pointKindCombo->SetWindowPos(rightX, rowY(0), rightW, row);
    m_alignments->SetWindowPos(rightX, rowY(0), rightW, row);
    m_startField->MoveWindow(rightX, rowY(1), rightW, row);
    m_endField->MoveWindow(rightX, rowY(2), rightW, row);
    m_thirdField->MoveWindow(rightX, rowY(3), rightW, std::min(row, h - rowY(3) - gap));
}

LRESULT CSelectLineToolbar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // While PushValues writes into the fields, m_pushing sends the resulting notifications past
    // this code, so they are not taken for user input.
    if (message == WM_COMMAND && m_controlsCreated && !m_pushing) {
        const UINT id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        if (id == IdKind || id == IdPointKind || id == IdAlignment) {
            // A kind combo taken in hand (focused or opened) ends point picking.
            if ((code == CBN_SETFOCUS || code == CBN_DROPDOWN) && id != IdAlignment && m_lineKind == KindPoints) {
                Prompt(QString());
                DefaultOperator();
            }
            if (code == CBN_SELCHANGE) {
                if (id == IdKind)
                    ApplyLineKind();
                else if (id == IdPointKind)
                    ApplyPointLineKind();
                else
                    OnAlignmentChosen();
            }
            return 0;
        }
        // Numbers the point fields 1 to 3 as PointOf, NameOf and FieldOf expect; 0 means that the
        // message came from another control.
        const int which = id == IdStart ? 1 : id == IdEnd ? 2 : id == IdThird ? 3 : 0;
        if (which && (code == EN_SETFOCUS || code == EN_KILLFOCUS)) {
            OnPointFieldFocus(which, code == EN_SETFOCUS);
            return 0;
        }
    }
    return CXGToolbar::WindowProc(message, wParam, lParam);
}

// Switches the bar to the kind chosen in the combo: sets prompt, map operator and work area, then
// drops what was chosen under the former kind. m_alignment is kept, so returning to alignments can
// restore it.
void CSelectLineToolbar::ApplyLineKind()
{
    m_lineKind = m_kind ? m_kind->GetSelData() : m_lineKind;
    CMapBarsHost& host = mapBarsHost();
    switch (m_lineKind) {
    case KindFigure:
        Prompt(CLoadStr(32071));
        host.SetMapOperator(3, this);
        // The road settings wait for a line with their work area shown.
        if (!host.LineForRoadSettings())
            SetWorkArea(nullptr);
        break;
    case KindSegment:
        Prompt(CLoadStr(32072));
        host.SetMapOperator(3, this);
        SetWorkArea(nullptr);
        break;
    case KindPoints:
        Prompt(QString());
        DefaultOperator();
        SetWorkArea(nullptr);
        break;
    case KindAlignment: {
        Prompt(CLoadStr(32085));
        host.SetMapOperator(10, this);
        // The remembered alignment may have been deleted meanwhile, so it is checked before use.
        // This comes before the list is filled because the row to select is found through the
        // host's work area object.
        if (m_alignment && IsLiveObject(m_alignment))
            SetWorkArea(m_alignment);
        m_alignments->ResetContent();
        Object* workArea = host.WorkAreaObject();
        // Stays at -1, meaning no row selected, when the work area object is not among the
        // alignments.
        int i = 0, selected = -1;
        for (Object* a : Alignments()) {
            m_alignments->AddItem(AlignmentName(a), i);
            if (a == workArea)
                selected = i;
            ++i;
        }
        m_alignments->SetCurSel(selected);
        // An alignment cannot be turned round from this bar, so Reverse is disabled.
        m_reversible = 0;
        break;
    }
    default:
        break;
    }
    ShowForKind();
    // The choice must be empty before DrawSketch, which would otherwise preview and validate the
    // old one.
    m_figure = nullptr;
    m_segment = nullptr;
    m_startName.clear();
    m_endName.clear();
    m_thirdName.clear();
    m_start = m_end = m_third = nullptr;
    m_message.clear();
    PushValues();
    DrawSketch(0);
}

// Shows the summary for figures and segments, the captions and fields for points, or the list for
// alignments, and hides the other two groups.
void CSelectLineToolbar::ShowForKind()
{
    if (!m_controlsCreated)
        return;
    const bool figure = m_lineKind == KindFigure || m_lineKind == KindSegment;
    const bool points = m_lineKind == KindPoints;
    const bool alignment = m_lineKind == KindAlignment;
    m_summaryLabel->ShowWindow(figure ? SW_SHOW : SW_HIDE);
    for (CWnd* w : {static_cast<CWnd*>(m_startCaption.get()), static_cast<CWnd*>(m_startField.get()),
                    static_cast<CWnd*>(m_endCaption.get()), static_cast<CWnd*>(m_endField.get()),
                    static_cast<CWnd*>(m_pointKindCaption.get()), static_cast<CWnd*>(m_pointKindCombo.get()),
                    static_cast<CWnd*>(m_thirdCaption.get()), static_cast<CWnd*>(m_thirdField.get())})
        w->ShowWindow(points ? SW_SHOW : SW_HIDE);
    m_alignmentCaption->ShowWindow(alignment ? SW_SHOW : SW_HIDE);
    m_alignments->ShowWindow(alignment ? SW_SHOW : SW_HIDE);
}

void CSelectLineToolbar::ApplyPointLineKind()
{
    if (m_pointKindCombo)
        m_pointKind = m_pointKindCombo->GetSelData();
    // For the two arcs with a direction the third point is the centre, for the other arc a point
    // on it, hence the two captions.
    m_thirdLabel = CLoadStr(m_pointKind == ArcClockwise || m_pointKind == ArcCounterClockwise ? 32074 : 32073);
    if (m_thirdField)
        m_thirdField->EnableWindow(m_pointKind != Straight);
    // Only the pointers are dropped; ResolvePoints finds the points again from the names, which
    // are kept.
    m_end = nullptr;
    m_third = nullptr;
    ResolvePoints();
}

// The names are what lasts and the pointers are derived from them, so this can be called after any
// change to refresh all three. A name that no longer resolves is erased, and its field empties
// with it.
void CSelectLineToolbar::ResolvePoints()
{
    CSurveyUtility* units = JobUnits();
    for (int which = 1; which <= 3; ++which) {
        QString& name = NameOf(which);
        CgPoint* found = nullptr;
        if (!name.isEmpty() && units && units->ResolvePoint(name, &found, 0) && found) {
            PointOf(which) = found;
        } else {
            name.clear();
            PointOf(which) = nullptr;
        }
    }
    PushValues();
    DrawSketch(0);
}

// Returns a reference so that callers can assign through it. 1 is the start, 2 the end, and any
// other value the third point.
CgPoint*& CSelectLineToolbar::PointOf(int which)
{
    return which == 1 ? m_start : which == 2 ? m_end : m_third;
}

QString& CSelectLineToolbar::NameOf(int which)
{
    return which == 1 ? m_startName : which == 2 ? m_endName : m_thirdName;
}

CEditEx* CSelectLineToolbar::FieldOf(int which) const
{
    return which == 1 ? m_startField.get() : which == 2 ? m_endField.get() : m_thirdField.get();
}

// Carries the names, the third caption and the summary to the controls, then updates the buttons.
// It does not draw, so DrawSketch can end in it without a loop.
void CSelectLineToolbar::PushValues()
{
    if (!m_controlsCreated)
        return;
    m_pushing = true;
    // Fields already showing the right text are left alone, which spares the caret and selection
    // of the one being edited.
    for (int which = 1; which <= 3; ++which)
        if (FieldOf(which)->GetWindowText() != NameOf(which))
            FieldOf(which)->SetWindowText(NameOf(which));
    m_thirdCaption->SetWindowText(m_thirdLabel);
    m_summaryLabel->SetWindowText(m_summary);
    m_pushing = false;
    RunCommandUpdates();
}

// Gaining focus arms point picking for this field; losing it takes over the text. OnPickNotify
// also calls it with gained 0, so a picked point takes the same path as a typed name.
void CSelectLineToolbar::OnPointFieldFocus(int which, int gained)
{
    if (!m_controlsCreated)
        return;
    if (gained) {
        static const int prompts[] = {32077, 32078, 32079};
        Prompt(CLoadStr(prompts[which - 1]));
        mapBarsHost().SetMapOperator(2, this);
        m_pickTarget = which;
        return;
    }
    CEditEx* field = FieldOf(which);
    // The former name decides whether focus moves on: a new valid start leads to the end field,
    // but leaving a field unchanged does not push the user forward.
    const QString before = NameOf(which);
    const QString typed = field->GetWindowText().trimmed();
    // Stored before it is known to resolve, because DrawSketch ends in PushValues, which would
    // otherwise replace the typed text with the old name.
    NameOf(which) = typed;
    CgPoint* found = nullptr;
    CSurveyUtility* units = JobUnits();
    if (!typed.isEmpty() && units && units->ResolvePoint(typed, &found, 1) && found) {
        PointOf(which) = found;
        DrawSketch(0);
        if (which < 3 && typed != before)
            FieldOf(which + 1)->SetFocus();
    } else {
        PointOf(which) = nullptr;
        // An empty field is accepted as no point. A name that is not found brings the focus back
        // with the whole text selected, ready for overtyping.
        if (!typed.isEmpty()) {
            field->SetFocus();
            field->SetSel(0, -1);
        }
        DrawSketch(0);
    }
}

// A figure node is followed only while its figure is one of the store's
// (or the bar's own temporary one); a deleted figure leaves a stale node.
bool CSelectLineToolbar::SegmentAlive() const
{
    if (!m_segment)
        return false;
    CFigures* figures = Figures();
    if (!figures)
        return false;
    // The search compares addresses only and does not read through m_segment, so a stale pointer
    // does no harm here. The cost grows with the number of nodes in the store.
    for (FigInfo* f = figures->GetFirstFigure(); f; f = f->next)
        for (SegmentPnt* n = f->first; n; n = n->next)
            if (n == m_segment)
                return true;
    return false;
}

// Receives what the map operator picked and returns 1 when it was taken, 0 when it was refused.
// The meaning of item depends on kind: 3 is handled as a figure node, 2 as a point and 10 as an
// alignment.
int CSelectLineToolbar::OnPickNotify(int code, const void* item, int, int kind)
{
    if (code != 2382)
        return 0;
    m_reversible = 1;
    auto* node = static_cast<SegmentPnt*>(const_cast<void*>(item));
    switch (m_lineKind) {
    case KindFigure:
    case KindSegment: {
        if (kind != 3)
            return 0;
        // Must be assigned first: SegmentAlive looks for m_segment, and only its answer allows
        // node->figure to be read below.
        m_segment = node;
        m_alignment = nullptr;
        m_message.clear();
        m_figure = SegmentAlive() ? node->figure : nullptr;
        if (!m_figure) {
            m_segment = nullptr;
        } else if (CFigures::HasSplineNodes(m_figure)) {
            // Figures with spline nodes are refused under both kinds, and the message takes the
            // place of the details in the summary.
            m_message = CLoadStr(TextSpline);
            m_figure = nullptr;
            if (m_lineKind == KindSegment)
                m_segment = nullptr;
        } else if (m_lineKind == KindSegment && m_figure->kind == 6) {
            // A figure of kind 6 can be chosen as a whole but not by a single segment.
            m_message = CLoadStr(TextDrawingSegment);
            m_figure = nullptr;
            m_segment = nullptr;
        }
        // Called for its ending: it redraws the sketch, which sets m_valid for the new choice and
        // rebuilds the summary.
        ResolvePoints();
        return 1;
    }
    case KindPoints: {
        m_alignment = nullptr;
        auto* object = static_cast<Object*>(const_cast<void*>(item));
        // The live check precedes the cast, since dynamic_cast on a deleted object is undefined.
        auto* point = kind == 2 && IsLiveObject(object) ? dynamic_cast<CgPoint*>(object) : nullptr;
        if (!point)
            return 0;
        if (m_controlsCreated) {
            // The name goes into the field first because the call below reads it from there, as if
            // it had been typed.
            FieldOf(m_pickTarget)->SetWindowText(point->getName());
            Prompt(QString());
            DefaultOperator();
        }
        OnPointFieldFocus(m_pickTarget, 0);
        return 1;
    }
    case KindAlignment: {
        auto* object = static_cast<Object*>(const_cast<void*>(item));
        m_message.clear();
        m_segment = nullptr;
        m_alignment = kind == 10 && IsLiveObject(object) ? object : nullptr;
        if (!m_alignment) {
            m_valid = 0;
            return 0;
        }
        const QString name = AlignmentName(m_alignment);
        int found = -1;
        for (int i = 0; i < m_alignments->GetCount(); ++i)
            if (m_alignments->GetLBText(i) == name)
                found = i;
        // An alignment not yet in the list gets a row of its own at the end, so that it can be
        // selected.
        if (found < 0) {
            m_alignments->AddItem(name, m_alignments->GetCount());
            found = m_alignments->GetCount() - 1;
        }
        m_alignments->SetCurSel(found);
        mapBarsHost().WorkOnSelectedDesignObject();
        m_reversible = 0;
        // This branch does not go through DrawSketch, so it sets the state and refreshes the
        // buttons itself.
        m_valid = 1;
        RunCommandUpdates();
        return 1;
    }
    default:
        return 0;
    }
}

void CSelectLineToolbar::OnAlignmentChosen()
{
    const int sel = m_alignments->GetCurSel();
    if (sel < 0) {
        SetWorkArea(nullptr);
        return;
    }
    const QList<Object*> all = Alignments();
    // The list is collected anew, so it may be shorter than the combo; a row beyond its end
    // changes nothing.
    if (sel < all.size()) {
        m_alignment = all[sel];
        SetWorkArea(m_alignment);
    }
}

// Clears the preview, draws the current choice and judges it along the way: m_valid starts at 0
// and is raised only by a branch that accepts the choice. With clearOnly set, or outside the line
// selection mode, it stays 0.
void CSelectLineToolbar::DrawSketch(int clearOnly)
{
    m_valid = 0;
    CMapBarsHost& host = mapBarsHost();
    NDCModel* model = host.Model();
    if (model)
        model->ClearSketch(kSketch);
    if (!clearOnly && model && host.FrameMode() == FrameModes::LineSelection) {
        const hk::Key sketch = model->ResetSketchSegment(kSketch);
        CFigures* figures = Figures();
        switch (m_lineKind) {
        case KindFigure:
            if (m_figure && figures) {
                const hk::Key styled = model->OpenStyledSubsegment(sketch, 1, kPattern, 2);
                figures->DrawFigure(m_figure, std::intptr_t(styled));
                m_valid = 1;
            }
            break;
        case KindSegment:
            if (m_segment && figures && SegmentAlive()) {
                const hk::Key styled = model->OpenStyledSubsegment(sketch, 1, kPattern, 2);
                figures->DrawSegmentArrow(m_segment, std::intptr_t(styled), m_segmentsOnly ? 0 : 1);
                m_valid = 1;
            }
            break;
        case KindPoints:
            if (m_start && m_end) {
                if (m_pointKind == Straight) {
                    // The model decides whether the points make a line: an invalid key leaves
                    // m_valid at 0 and Accept disabled. The arcs below work the same way.
                    m_valid = model->InsertStyledLineAtCgPoints(sketch, m_start, m_end, 1, kPattern, 2, 1)
                                  != hk::InvalidKey;
                } else if (m_third && m_pointKind == ArcThroughPoint) {
                    m_valid = model->InsertStyledArc3PntAtCgPoints(sketch, m_start, m_end, m_third, 1, kPattern, 2, 1)
                                  != hk::InvalidKey;
                } else if (m_third) {
                    // 0 is clockwise and 1 counter-clockwise, the same coding Accept passes to
                    // IsLargeArc.
                    const int direction = m_pointKind == ArcClockwise ? 0 : 1;
                    m_valid = model->InsertStyledArcByCentreAtCgPoints(sketch, m_start, m_end, m_third, direction, 1,
                                                                       kPattern, 2, 1)
                              != hk::InvalidKey;
                    // The two radii, from the centre to the start and to the end, are only a
                    // drawing aid and do not affect m_valid.
                    const Pnt c = m_third->getPnt(), s = m_start->getPnt(), e = m_end->getPnt();
                    model->InsertStyledLine(sketch, &c, &s, 5, kPattern, 1, 0);
                    model->InsertStyledLine(sketch, &c, &e, 5, kPattern, 1, 0);
                }
            }
            break;
        case KindAlignment:
            m_valid = 1;
            break;
        default:
            break;
        }
    }
    if (NDCView* view = host.View())
        view->SafeUpdate(0);
    BuildSummary();
}

// Starts with a heading for the kind, then adds type, end points and length of a valid choice, and
// last any message on why a pick was refused.
void CSelectLineToolbar::BuildSummary()
{
    m_summary.clear();
    QString type = CLoadStr(32058);
    CFigures* figures = Figures();
    CSurveyUtility* units = JobUnits();
    auto lines = [&](FigInfo* figure, SegmentPnt* from, SegmentPnt* to, double length) {
        if (figure->kind == 6)
            type = CLoadStr(32060);
        m_summary += QLatin1Char('\n') + CLoadStr(32061).arg(type);
        // For a figure of kind 6 the end point names are left out; type and length remain.
        if (figure->kind != 6) {
            m_summary += QLatin1Char('\n') + CLoadStr(32062).arg(from ? from->pnt.GetIdTxt() : QString());
            m_summary += QLatin1Char('\n') + CLoadStr(32063).arg(to ? to->pnt.GetIdTxt() : QString());
        }
        m_summary += QLatin1Char('\n')
                     + CLoadStr(32064).arg(units ? units->FormatLength(length, 0, 1, 0, -1) : QString::number(length));
    };
    if (m_lineKind == KindFigure) {
        m_summary = CLoadStr(32059);
        if (m_figure && m_message.isEmpty() && figures) {
            double length = 0;
            // Steps from segment to segment, not from node to node, because an arc has a middle
            // node. For a line A-B followed by an arc B-T-C, n is A, then B, then C, where the
            // missing next node ends the loop.
            for (SegmentPnt* n = m_figure->first; n && n->next; n = figures->GetSegmentEnd(n)) {
                length += figures->GetSegmentLength(n, 1);
                if (!figures->GetSegmentEnd(n))
                    break;
            }
            lines(m_figure, m_figure->first, figures->GetLastSegment(m_figure), length);
        }
    } else if (m_lineKind == KindSegment) {
        m_summary = CLoadStr(32065);
        if (m_segment && m_message.isEmpty() && figures && SegmentAlive())
            lines(m_segment->figure, m_segment, figures->GetSegmentEnd(m_segment),
                  figures->GetSegmentLength(m_segment, 1));
    } else if (m_lineKind == KindAlignment) {
        m_summary = CLoadStr(32086);
    }
    if (!m_message.isEmpty())
        m_summary += QLatin1Char('\n') + m_message;
    PushValues();
}

// Fixes the choice and leaves the bar. A whole figure is handed over as the stored object itself;
// a segment or a point line becomes a new temporary figure that replaces the one from the previous
// Accept.
void CSelectLineToolbar::Accept()
{
    Prompt(QString());
    DefaultOperator();
    DrawSketch(1);
    CFigures* figures = Figures();
    if (m_temporary && figures)
        figures->DeleteFigure(m_temporary, 0);
    m_temporary = nullptr;
    if (figures && m_lineKind == KindSegment) {
        m_temporary = figures->CreateFigInfo();
        m_temporary->kind = m_segment && SegmentAlive() ? m_segment->figure->kind : 0;
        // Tested after the old temporary figure was deleted, since m_segment may have been one of
        // its nodes.
        if (m_segment && SegmentAlive()) {
            const int next = figures->GetNextSegmentType(m_segment);
            // A straight segment (type 0) needs its two ends, an arc (types 1 to 3) also the node
            // between them. Other types copy nothing and leave the figure empty.
            const int count = next == 0 ? 2 : (next >= 1 && next <= 3) ? 3 : 0;
            SegmentPnt* from = m_segment;
            SegmentPnt* last = nullptr;
            // Each copy is linked behind the one before it through last. The source nodes are only
            // read.
            for (int i = 0; i < count && from; ++i, from = from->next)
                last = figures->CreateSegment(m_temporary, from->pnt, from->type, last);
        }
        // Only m_figure moves to the copy; m_segment still refers to the original node, which
        // GetChosenSegment returns.
        m_figure = m_temporary;
    } else if (figures && m_lineKind == KindPoints && m_start && m_end) {
        m_temporary = figures->CreateFigInfo();
        const Pnt s = m_start->getPnt(), e = m_end->getPnt();
        SegmentPnt* last = figures->CreateSegment(m_temporary, s, 0, nullptr);
        if (m_pointKind != Straight && m_third) {
            const Pnt t = m_third->getPnt();
            // The type belongs to the middle node: 3 for an arc through that point, otherwise the
            // node holds the centre and 2 marks the large arc, 1 the small one. An arc thus gets
            // three nodes, with both end nodes of type 0.
            int type = 3;
            if (m_pointKind != ArcThroughPoint)
                type = CFigures::IsLargeArc(s, t, e, m_pointKind == ArcClockwise ? 0 : 1) ? 2 : 1;
            last = figures->CreateSegment(m_temporary, t, type, last);
        }
        figures->CreateSegment(m_temporary, e, 0, last);
        m_figure = m_temporary;
    }
    // Comes last, when m_figure already holds the final result.
    mapBarsHost().LeaveSelectLine();
}

// Drops figure and segment before leaving, so GetChosenObject and GetChosenSegment return null
// afterwards.
void CSelectLineToolbar::Cancel()
{
    m_figure = nullptr;
    m_segment = nullptr;
    Prompt(QString());
    DefaultOperator();
    DrawSketch(1);
    mapBarsHost().LeaveSelectLine();
}

// Turns the direction of the chosen line. For figures and segments this changes the figure in the
// store itself, not a copy.
void CSelectLineToolbar::Reverse()
{
    if (m_controlsCreated && m_lineKind == KindPoints) {
        Prompt(QString());
        DefaultOperator();
    }
    if (m_valid == 1) {
        CFigures* figures = Figures();
        if (m_lineKind == KindFigure && m_figure && figures) {
            figures->ReverseFigure(m_figure);
        } else if (m_lineKind == KindSegment && m_segment && figures && SegmentAlive()) {
            // After the turn the segment starts where it ended.
            SegmentPnt* end = figures->GetSegmentEnd(m_segment);
            // The whole figure is turned, not just the segment; the end node is fetched
            // beforehand, while the links still run the old way.
            figures->ReverseFigure(m_segment->figure);
            if (end)
                m_segment = end;
        } else if (m_lineKind == KindPoints) {
            // Swapping the names is enough, because ResolvePoints below derives the pointers from
            // them.
            std::swap(m_startName, m_endName);
        }
    }
    ResolvePoints();
}

// The result is a FigInfo pointer. After accepting a segment or a point line it is the bar's
// temporary figure, which lives until the next Accept or the end of the bar, so the caller must
// not delete it.
void* CSelectLineToolbar::GetChosenObject() const
{
    return m_figure;
}

// Null unless the kind is a segment and a figure is set, so a node left from picking a whole
// figure is not given out.
const SegmentPnt* CSelectLineToolbar::GetChosenSegment() const
{
    return m_lineKind == KindSegment && m_figure ? m_segment : nullptr;
}

void* CSelectLineToolbar::GetChosenAlignment() const
{
    return m_alignment;
}

// Sets the choice from outside without touching combo, sketch or summary. A later Start clears it
// again through ApplyLineKind. Null means that nothing is chosen.
void CSelectLineToolbar::SetSelectedFigure(FigInfo* figure)
{
    m_lineKind = KindFigure;
    m_figure = figure;
    m_segment = figure ? figure->first : nullptr;
    m_valid = figure ? 1 : 0;
}
