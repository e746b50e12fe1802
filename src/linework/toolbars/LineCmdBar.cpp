/*
 * Runs the map bar for the line commands: it holds one selected segment, describes it in the map's
 * prompt line and passes button presses on to the figures or to the figures host. Start and
 * ShowSegment set m_selected and m_report, which the handlers, the enabling rule and the layout
 * then use. A segment is held by its start node, a raw pointer into the figure data, so the bar
 * watches figure removals and forgets the selection when that node or its figure goes. Layout
 * changes only set m_layoutPending; LayOut places the buttons once they exist and the client area
 * has a size.
 */
#include "linework/toolbars/LineCmdBar.h"

#include <QWidget>

#include <algorithm>

#include "linework/figures/FiguresHost.h"
#include "platform/mfc/CmdUI.h"
#include "tools/HiDpi.h"
#include "tools/SegmentPnt.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/Btn.h"
#include "tools/figures/FigInfo.h"
#include "ui/dialogs/Prompt.h"
#include "ui/dialogs/TextDlg.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"

namespace {

struct ButtonSpec
{
    UINT id;
    int image;
    int disabledImage;
    int label; // 0: the picture alone
};

// The report button's tooltip, its caption only while its picture is missing.
constexpr int kTextReportTip = 92441;

// m_buttons uses the same index as this table, and Button() searches it by id. The order here has
// no effect on the screen, where the rows in LayOut decide the places.
constexpr ButtonSpec kButtons[CLineCmdBar::ButtonCount] = {
    {CLineCmdBar::IdClose, 2922, 0, 22749},          {CLineCmdBar::IdOffsets, 2927, 3104, 22760},
    {CLineCmdBar::IdFromDrawing, 605, 3115, 22750},  {CLineCmdBar::IdPartition, 2980, 3111, 22751},
    {CLineCmdBar::IdContinue, 635, 3114, 22752},     {CLineCmdBar::IdReverse, 636, 3112, 22753},
    {CLineCmdBar::IdCloseFigure, 642, 3108, 22754},  {CLineCmdBar::IdEnd, 519, 3113, 22755},
    {CLineCmdBar::IdDeleteSegment, 639, 3110, 22756}, {CLineCmdBar::IdDeleteFigure, 659, 3109, 22757},
    {CLineCmdBar::IdChoose, 394, 3107, 22759},       {CLineCmdBar::IdSpline, 2659, 3105, 22761},
    {CLineCmdBar::IdStake, 637, 3103, 22762},        {CLineCmdBar::IdDrawing, 641, 3106, 22764},
    {CLineCmdBar::IdReport, 2741, 3102, 0},
};

CLineCmdBar* g_instance = nullptr;

int scaledX(int v)
{
    // Without an app or its scaling object the value passes through unscaled.
    const CHiDpi* hiDpi = QVGetBaseApp() ? QVGetBaseApp()->GetHiDpi() : nullptr;
    return hiDpi ? hiDpi->ScaleX(v) : v;
}

int scaledY(int v)
{
    const CHiDpi* hiDpi = QVGetBaseApp() ? QVGetBaseApp()->GetHiDpi() : nullptr;
    return hiDpi ? hiDpi->ScaleY(v) : v;
}

CFigures* figures() { return figuresHost().figures(); }

void redrawMap()
{
    if (NDCView* view = SceneView())
        view->SafeUpdate(0);
}

QString idOf(const SegmentPnt* n) { return n->pnt.GetIdTxt(); }

bool isDrawingFigure(const FigInfo* f) { return f && f->kind == 6; }

} // namespace

CLineCmdBar::CLineCmdBar(DockEdge edge) : CXGToolbar(FrameBar::LineCommand, edge)
{
    g_instance = this;
    // The watcher is registered by raw pointer, so the destructor has to unregister it before the
    // bar is gone.
    WatchFigureRemovals(this);
}

CLineCmdBar::~CLineCmdBar()
{
    UnwatchFigureRemovals(this);
    // Another bar may have been constructed meanwhile and taken over the pointer, so a bar clears
    // it only while it is still the registered one.
    if (g_instance == this)
        g_instance = nullptr;
    for (auto& b : m_buttons)
        b.reset();
}

CLineCmdBar* CLineCmdBar::Instance() { return g_instance; }

BOOL CLineCmdBar::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    const struct
    {
        UINT id;
        void (CLineCmdBar::*handler)();
    } commands[] = {
        {IdClose, &CLineCmdBar::OnClose},           {IdOffsets, &CLineCmdBar::OnOffsets},
        {IdFromDrawing, &CLineCmdBar::OnFromDrawing}, {IdPartition, &CLineCmdBar::OnPartition},
        {IdContinue, &CLineCmdBar::OnContinue},     {IdReverse, &CLineCmdBar::OnReverse},
        {IdCloseFigure, &CLineCmdBar::OnCloseFigure}, {IdEnd, &CLineCmdBar::OnEnd},
        {IdDeleteSegment, &CLineCmdBar::OnDeleteSegment}, {IdDeleteFigure, &CLineCmdBar::OnDeleteFigure},
        {IdChoose, &CLineCmdBar::OnChoose},         {IdSpline, &CLineCmdBar::OnSpline},
        {IdStake, &CLineCmdBar::OnStake},           {IdDrawing, &CLineCmdBar::OnDrawing},
        {IdReport, &CLineCmdBar::OnReport},
    };
    for (const auto& c : commands) {
        // The id and the handler are captured by value, because the command table is local and
        // gone when the lambdas run. Enabling is worked out from the current selection at each
        // update, so no handler has to switch buttons itself.
        const UINT id = c.id;
        MapCommand(id, [this, h = c.handler] { (this->*h)(); });
        MapUpdateCommand(id, [this, id](CCmdUI* ui) {
            ui->Enable(IsCommandEnabled(id, m_selected, m_report) ? TRUE : FALSE);
        });
    }
    RegisterCancelCommand(IdClose);
    return TRUE;
}

int CLineCmdBar::GetBarHeight() const
{
    // m_barHeight is 0 until SetCompactLayout runs; until then the one-row height applies, 76 / 2
    // + 3 = 41 before scaling.
    return m_barHeight ? m_barHeight : StandardHeight / 2 + 3;
}

int CLineCmdBar::Thickness() const
{
    return scaledY(GetBarHeight());
}

void CLineCmdBar::SetCompactLayout(int compact)
{
    m_compact = compact ? 1 : 0;
    m_barHeight = m_compact ? StandardHeight / 2 + 3 : StandardHeight;
    // Nothing moves here. The next Start, ShowSegment, OnSize or OnPaint does the placing through
    // LayOut.
    m_layoutPending = true;
}

CBtn* CLineCmdBar::Button(UINT id) const
{
    for (int i = 0; i < ButtonCount; ++i)
        if (kButtons[i].id == id)
            return m_buttons[i].get();
    return nullptr;
}

void CLineCmdBar::createButtons()
{
    // Runs its body once, and only when the bar has a widget. ShowSegment calls it each time, so
    // later calls end here.
    if (m_created || !GetWidget())
        return;
    for (int i = 0; i < ButtonCount; ++i) {
        const ButtonSpec& s = kButtons[i];
        auto& b = m_buttons[i];
        b = std::make_unique<CBtn>();
        // The report button has no label of its own. It passes its tip text to AddButton but skips
        // SetWindowText below, so it keeps to its picture.
        const QString label = CLoadStr(s.label ? s.label : kTextReportTip);
        b->AddButton(this, s.id, 0, CRect(), s.image, label, 0, 32, 1);
        if (s.disabledImage)
            b->SetDisabledImage(s.disabledImage);
        if (s.label)
            b->SetWindowText(label);
        b->SetAlign(1);
        AddControl(s.id, b.get());
        // Buttons start hidden because a layout shows only the ones in its rows; the one-row
        // layout uses six of the fifteen.
        b->ShowWindow(SW_HIDE);
    }
    m_created = true;
    m_layoutPending = true;
}

bool CLineCmdBar::IsCommandEnabled(UINT id, const SegmentPnt* s, const QString& report)
{
    const FigInfo* f = s ? s->figure : nullptr;
    // Kind 0 is a figure of the job, which can be edited. jobFigure also implies that s is not
    // null, so the partition case may read s->next without a further test.
    const bool jobFigure = f && f->kind == 0;
    switch (id) {
    case IdClose: return true;
    case IdOffsets:
    // These two depend on the node alone and work for a figure of any kind, unless the node's arc
    // value is 7.
    case IdStake: return s && s->arc != 7;
    case IdFromDrawing: return s && isDrawingFigure(f);
    case IdPartition:
        // The type of a segment is stored in its end node, hence s->next. The last node of an open
        // figure has no next and cannot be partitioned.
        return jobFigure && s->next && s->next->type != CFigures::SegSpline && s->next->type != CFigures::SegArcPoint;
    case IdReport: return s && !report.isEmpty();
    case IdContinue:
    case IdReverse:
    case IdCloseFigure:
    case IdEnd:
    case IdDeleteSegment:
    case IdDeleteFigure:
    case IdChoose:
    case IdSpline:
    case IdDrawing: return jobFigure;
    default: return false;
    }
}

FigInfo* CLineCmdBar::selectedFigure() const { return m_selected ? m_selected->figure : nullptr; }

void CLineCmdBar::Start(SegmentPnt* node)
{
    CXGToolbar::StartBar();
    // StartBar comes first. A null node clears the previous selection and report, so a restarted
    // bar does not act on an old segment.
    if (node)
        ShowSegment(node);
    else
        dropSelection();
    m_layoutPending = true;
    LayOut();
}

void CLineCmdBar::ShowSegment(SegmentPnt* n)
{
    // A node without a successor starts no segment. The call is then ignored and the earlier
    // selection stays.
    if (!n || !n->next)
        return;
    m_selected = n;
    const FigInfo* f = n->figure;
    // x ends the segment and carries its type and arc value; y is the node after it, which an arc
    // text names as its third point. For nodes 1, 2, 3 an arc text gets 1, 2 and 3; if the figure
    // stops at 2, the open variant gets only 1 and 2.
    const SegmentPnt* x = n->next;
    const SegmentPnt* y = x->next;
    QString text;
    if (f && f->kind == 6) {
        const int id = x->arc == 2 ? TextDrawingArcEnd
                       : x->arc == 1 ? TextDrawingArc
                       : x->arc == 7 ? TextDrawingCircle
                                     : TextDrawingLine;
        text = CLoadStr(id).arg(f->name);
    } else if (f && f->kind == 7) {
        text = CLoadStr(TextDrawingOther);
    } else {
        const QString d = f ? f->GetDisplayName() : QString();
        switch (x->type) {
        case CFigures::SegArcPoint:
            text = y ? CLoadStr(TextArcPoint).arg(d, idOf(n), idOf(x), idOf(y))
                     : CLoadStr(TextArcPointOpen).arg(d, idOf(n), idOf(x));
            break;
        case CFigures::SegArcShort:
        case CFigures::SegArcLong:
            text = y ? CLoadStr(TextArcCentre).arg(d, idOf(n), idOf(x), idOf(y))
                     : CLoadStr(TextArcCentreOpen).arg(d, idOf(n), idOf(x));
            break;
        default: text = CLoadStr(TextLine).arg(d, idOf(n), idOf(x)); break;
        }
    }
    if (NDCView* view = SceneView())
        view->SetPromptText(text, 0);
    createButtons();
    HighlightFigure(0);
    m_layoutPending = true;
    CFigures* figs = figures();
    // The report is fetched once per selection. It decides whether the report button is enabled,
    // and OnReport shows this stored text.
    m_report = figs ? figs->GetSegmentReport(n) : QString();
    LayOut();
    if (QWidget* w = GetWidget())
        w->update();
}

void CLineCmdBar::HighlightFigure(int flag)
{
    CFigures* figs = figures();
    if (figs) {
        // The old highlight is cleared first, for both flags. With flag 0 the selection is then
        // drawn, or the active figure from its first node when nothing is selected.
        figs->DrawActiveFigure(nullptr);
        if (flag == 0) {
            if (m_selected)
                figs->DrawActiveFigure(m_selected);
            else if (FigInfo* active = figs->GetActiveFigure())
                figs->DrawActiveFigure(active->first);
        }
    }
    redrawMap();
}

void CLineCmdBar::dropSelection()
{
    m_selected = nullptr;
    m_report.clear();
}

void CLineCmdBar::DropSelectionOf(const FigInfo* figure)
{
    if (m_selected && figure && m_selected->figure == figure)
        dropSelection();
}

void CLineCmdBar::figureNodeRemoved(SegmentPnt* node)
{
    // Called for removals from anywhere, so a node other than the selected one must leave the
    // selection alone.
    if (node && node == m_selected)
        dropSelection();
}

void CLineCmdBar::figureRemoved(FigInfo* figure) { DropSelectionOf(figure); }

void CLineCmdBar::reenterEmpty()
{
    dropSelection();
    figuresHost().showLineCommandBar(nullptr);
}

void CLineCmdBar::clearHighlightAndRedraw()
{
    if (CFigures* figs = figures())
        figs->DrawActiveFigure(nullptr);
    redrawMap();
}

void CLineCmdBar::OnClose()
{
    CFigures* figs = figures();
    // The figure has to be read before dropSelection, since it is reached through m_selected.
    const FigInfo* f = selectedFigure();
    // The active figure keeps its highlight.
    if (!f || !figs || f != figs->GetActiveFigure())
        clearHighlightAndRedraw();
    dropSelection();
    figuresHost().leaveLineCommandBar();
}

void CLineCmdBar::OnOffsets()
{
    if (FigInfo* f = selectedFigure())
        figuresHost().showOffsetToolbar(f);
}

void CLineCmdBar::OnFromDrawing()
{
    if (FigInfo* f = selectedFigure(); isDrawingFigure(f))
        figuresHost().storeDrawingFigure(f);
}

void CLineCmdBar::OnPartition()
{
    // The node is copied first, so that showLinePartition does not depend on m_selected surviving
    // the departure from the bar.
    SegmentPnt* s = m_selected;
    if (!s)
        return;
    clearHighlightAndRedraw();
    figuresHost().leaveLineCommandBar();
    figuresHost().showLinePartition(s);
}

void CLineCmdBar::OnContinue()
{
    CFigures* figs = figures();
    FigInfo* f = selectedFigure();
    if (!figs || !f)
        return;
    // End state 1 is set before the figure is continued; OnEnd writes 0 for a figure that is
    // finished.
    figs->SaveFigureEndState(f, 1);
    figuresHost().continueFigure(m_selected);
    redrawMap();
}

void CLineCmdBar::OnReverse()
{
    CFigures* figs = figures();
    FigInfo* f = selectedFigure();
    // A closed figure is left as it is, although its button is enabled.
    if (!figs || !f || f->closed)
        return;
    figs->ReverseFigure(f);
    HighlightFigure(0);
}

void CLineCmdBar::OnCloseFigure()
{
    CFigures* figs = figures();
    FigInfo* f = selectedFigure();
    if (!figs || !f)
        return;
    CPrompt prompt(CLoadStr(TextCloseTitle));
    prompt.SetLeftButton(QStringLiteral("Yes"), -1, -1);
    prompt.SetMiddleButton(QStringLiteral("No"), -1, -1);
    const int answer = prompt.PromptThreeButtons(CLoadStr(TextClose));
    // Yes (1) closes the figure and saves end state 0; No, the middle button, also closes it but
    // saves 1. Any other answer closes nothing and re-enters the bar without a selection.
    if (answer == 1 || answer == int(XGDlg::IdMiddle)) {
        // A refused close (a figure of two nodes) leaves the figure as it was.
        if (figs->CloseFigure(f)) {
            figs->SaveFigureEndState(f, answer == 1 ? 0 : 1);
            if (answer == 1 && f == figs->GetActiveFigure())
                figuresHost().setLineMode(0);
        }
    } else {
        reenterEmpty();
    }
    redrawMap();
}

void CLineCmdBar::OnEnd()
{
    CFigures* figs = figures();
    FigInfo* f = selectedFigure();
    if (!figs || !f)
        return;
    CPrompt prompt(CLoadStr(TextEndTitle));
    if (prompt.AskYesNo(CLoadStr(TextEnd)) == 1) {
        figs->SaveFigureEndState(f, 0);
        if (f == figs->GetActiveFigure())
            figuresHost().setLineMode(0);
    }
    // The selection is given up whatever the answer was.
    reenterEmpty();
}

void CLineCmdBar::OnDeleteSegment()
{
    CFigures* figs = figures();
    SegmentPnt* s = m_selected;
    if (!figs || !s)
        return;
    CPrompt prompt(CLoadStr(TextDeleteSegmentTitle));
    if (prompt.Prompt(CLoadStr(TextDeleteSegment)) != 1)
        return;
    // The selection goes before the node does, so nothing called during the deletion can reach it
    // through m_selected; s keeps it for the call.
    dropSelection();
    figs->DeleteNode(s);
    clearHighlightAndRedraw();
}

void CLineCmdBar::OnDeleteFigure()
{
    CFigures* figs = figures();
    FigInfo* f = selectedFigure();
    if (!figs || !f)
        return;
    // When the figure is not deleted, selection and highlight stay unchanged.
    if (figs->AskDeleteFigure(f)) {
        dropSelection();
        clearHighlightAndRedraw();
    }
}

void CLineCmdBar::OnChoose()
{
    CFigures* figs = figures();
    if (!figs || !m_selected)
        return;
    SegmentPnt* node = nullptr;
    FigInfo* chosen = nullptr;
    if (figs->ChooseFigure(&node, &chosen) == 1)
        ShowSegment(node);
    // Also runs when nothing was chosen, which draws the current selection's highlight again.
    HighlightFigure(0);
}

void CLineCmdBar::OnSpline()
{
    CFigures* figs = figures();
    FigInfo* f = selectedFigure();
    if (!figs || !f)
        return;
    CPrompt prompt(CLoadStr(TextSplineTitle));
    if (prompt.AskYesNo(CLoadStr(TextSpline)) == 1) {
        // The command works as a toggle: a figure with spline nodes goes to MakeTangent, one
        // without to MakeSpline.
        if (CFigures::HasSplineNodes(f))
            figs->MakeTangent(f);
        else
            figs->MakeSpline(f);
    }
    HighlightFigure(0);
}

void CLineCmdBar::OnStake()
{
    SegmentPnt* s = m_selected;
    if (!s)
        return;
    clearHighlightAndRedraw();
    figuresHost().stakeFigure(s);
}

void CLineCmdBar::OnDrawing()
{
    if (FigInfo* f = selectedFigure())
        figuresHost().showDrawToolbar(f);
}

void CLineCmdBar::OnReport()
{
    if (m_report.isEmpty())
        return;
    CTextDlg viewer;
    viewer.ShowText(CLoadStr(TextReportTitle), m_report, 0, QString());
}

void CLineCmdBar::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    m_layoutPending = true;
    LayOut();
}

void CLineCmdBar::OnPaint(CDC& dc)
{
    CXGToolbar::OnPaint(dc);
    // Catches a layout still pending, for example one put off because the client area was empty at
    // the time.
    LayOut();
}

void CLineCmdBar::LayOut()
{
    if (!m_layoutPending || !m_created)
        return;
    const CRect client = GetClientRect();
    // Returns with m_layoutPending still set, so a later size or paint event tries again.
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    const int width = std::min(client.Width(), scaledX(MaxWidth));
    const int gap = scaledX(1);
    const bool drawing = isDrawingFigure(selectedFigure());
    // Everything is hidden first, because the rows change with the layout and with the figure's
    // kind, and a button left out must not stay visible.
    for (auto& b : m_buttons)
        b->ShowWindow(SW_HIDE);
    auto row = [&](std::initializer_list<UINT> ids, int places, int y, int h) {
        // Integer division leaves a remainder, which the last button takes up. Unscaled, with
        // width 400, gap 1 and 6 places, w is 400 / 6 - 1 = 65 and the step 66; the last button
        // starts at 330 and is 70 wide.
        const int w = width / places - gap;
        int x = client.left;
        int i = 0;
        for (UINT id : ids) {
            CBtn* b = Button(id);
            const bool last = ++i == int(ids.size());
            // The last place runs to the right end of the usable width.
            b->MoveWindow(x, y, last ? client.left + width - x : w, h);
            b->ShowWindow(SW_SHOW);
            x += w + gap;
        }
    };
    if (m_compact) {
        row({IdClose, drawing ? UINT(IdFromDrawing) : UINT(IdPartition), IdDeleteFigure, IdDeleteSegment, IdOffsets,
             IdStake},
            6, client.top + gap, client.Height() - 2 * gap);
    } else {
        // Two rows share the height: 76 gives h = 38, so the buttons are 37 high and the second
        // row starts 38 below the first.
        const int h = client.Height() / 2;
        row({IdContinue, IdEnd, IdReverse, IdPartition, IdDeleteSegment, IdDeleteFigure, IdCloseFigure}, 7,
            client.top, h - gap);
        row({IdClose, IdDrawing, drawing ? UINT(IdFromDrawing) : UINT(IdSpline), IdOffsets, IdStake, IdReport,
             IdChoose},
            7, client.top + h, h - gap);
    }
    m_layoutPending = false;
}

void InstallLineCmdBar()
{
    RegisterToolbarMaker(FrameBar::LineCommand,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CLineCmdBar(edge); });
}

void RemoveLineCmdBar()
{
    // A null maker takes the place of the one registered above.
    RegisterToolbarMaker(FrameBar::LineCommand, nullptr);
}
