/*
 * Builds three toolbars and turns their button commands into calls on the program's host. The full
 * bar also keeps the current code and mirrors the active figure, the line mode and the next point
 * ID, which live outside it. A change of code or figure settles the line mode first and then
 * reaches the controls through one writing routine. Members hold the values, so they can be set
 * before the controls exist; the controls are made once, when the bar has a window. The last
 * routine registers makers for these bars and the view-control bar.
 */
#include "setup/bars/MapBars.h"
#include "setup/bars/TopoToolbar1.h"
#include "setup/bars/TopoToolbar2.h"
#include "setup/bars/TopoToolbar3.h"

#include "frame/FrameOps.h"
#include "setup/bars/SetupBarsHost.h"
#include "setup/bars/ViewControlDlg.h"
#include "job/TDSRaw.h"
#include "job/editpoints/DlgEditPnts.h"
#include "job/features/EdFcfDoc.h"
#include "job/points/CSvPnts.h"
#include "linework/figures/CFigures.h"
#include "menus/MenuApp.h"
#include "platform/mfc/CmdUI.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/MoreControls.h"
#include "setup/TraverseCtrl.h"
#include "tools/FeatureControl.h"
#include "tools/HiDpi.h"
#include "tools/SegmentPnt.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "tools/figures/FigInfo.h"
#include "ui/dialogs/Prompt.h"
#include "view/NDCView.h"

#include <QWidget>
#include <algorithm>

namespace {

// Wider frames do not stretch the bars: the controls stay within the left 400 scaled units and the
// rest remains empty.
constexpr int kMaxWidth = 400;
constexpr int kLineButtonW = 32;
// The edit starts 20 above the bottom and is 18 high, which leaves 2 free below it.
constexpr int kEditH = 18, kEditBottom = 20, kLabelH = 12;
constexpr int kLineModeLine = 2332, kLineModeSpline = 2333, kLineModeArc = 2334;
constexpr int kStakingMenuPage = 4;
constexpr int kQuestionTitle = 15099, kQuestionText = 15100;

// Null without an application object; the two scaling helpers then return their argument
// unchanged, so layout still works unscaled.
const CHiDpi* HiDpi()
{
    return QVGetBaseApp() ? QVGetBaseApp()->GetHiDpi() : nullptr;
}
int ScaledX(int v) { return HiDpi() ? HiDpi()->ScaleX(v) : v; }
int ScaledY(int v) { return HiDpi() ? HiDpi()->ScaleY(v) : v; }

// Asked anew on each use, because setSetupBarsHost can swap the host at run time. Do not cache the
// reference in a bar.
CSetupBarsHost& Host()
{
    return setupBarsHost();
}

CFigures* Figures()
{
    return Host().Figures();
}

// Null means either that there is no figure collection or that no figure is active; callers treat
// both alike.
FigInfo* ActiveFigure()
{
    CFigures* figures = Figures();
    return figures ? figures->GetActiveFigure() : nullptr;
}

int LineMode()
{
    return Host().LineMode();
}

void GoMenuHome()
{
    Host().GoMenuHome();
}

void RestoreFullScreen()
{
    Host().RestoreFullScreen();
}

// Text 22088 stands for text 22087 wherever a code is used.
QString CodeForUse(const QString& code)
{
    return code == CLoadStr(TopoTexts::NoCodePlaceholder) ? CLoadStr(TopoTexts::DefaultCode) : code;
}

// One row of a button table. The fields go to CBtn::AddButton in MakeButton, except above, which
// selects the vertical alignment afterwards.
struct ButtonSpec
{
    UINT id;
    int text; // 0 none
    int image;
    int toggle;
    int size;
    bool above;
};

// The caller keeps ownership of the button; the bar only gets its address under the ID. The button
// must therefore live as long as the bar may look the control up.
void MakeButton(CWnd* bar, CBtn& button, const ButtonSpec& s, const QString& caption)
{
    button.AddButton(bar, s.id, 0, CRect(), s.image, s.text ? CLoadStr(s.text) : QString(), s.toggle, s.size, 1);
    // An empty caption keeps the tool-tip text shown when the image is missing.
    if (!caption.isEmpty())
        button.SetWindowText(caption);
    if (s.above)
        button.SetAlign(CCeButtonST::AlignVertical, FALSE);
    bar->AddControl(s.id, &button);
    button.ShowWindow(SW_SHOW);
}

} // namespace

// ---------------------------------------------------------------------------
// The full bar

CTopoToolbar1::CTopoToolbar1(DockEdge edge)
    : CXGToolbar(FrameBar::Topo1, edge), m_figureLabel(CLoadStr(TopoTexts::NoFigure))
{
}

// Defined here and not in the header because the unique_ptr members need the complete control
// types to delete them.
CTopoToolbar1::~CTopoToolbar1() = default;

BOOL CTopoToolbar1::CreateBar(CWnd* frame)
{
    // The commands are mapped only after the base class has made the bar, so a failed creation
    // leaves nothing mapped here.
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    // The three line buttons share one handler and differ only in the mode they pass.
    MapCommand(IdLine, [this] { OnLineButton(kLineModeLine); });
    MapCommand(IdSpline, [this] { OnLineButton(kLineModeSpline); });
    MapCommand(IdArc, [this] { OnLineButton(kLineModeArc); });
    MapCommand(IdFigure, [this] { OnFigure(); });
    MapCommand(IdCode, [this] { OnCode(); });
    MapCommand(IdMainMenu, [] { GoMenuHome(); });
    MapCommand(IdMenu, [] { GoMenuHome(); });
    MapCommand(IdMini, [] { Host().ShowMiniToolbar(1); });
    // By the time it arrives the storing caller has made the figure active.
    MapCommand(IdFigureStarted, [this] { RefreshLineMode(); });
    for (UINT id : {UINT(IdFigure), UINT(IdCode), UINT(IdMainMenu), UINT(IdMenu), UINT(IdMini)})
        MapUpdateCommand(id, [](CCmdUI* ui) { ui->Enable(TRUE); });
    // The check mark is taken from the host's line mode, not from the button, so it also follows
    // mode changes that did not come from a click.
    MapUpdateCommand(IdLine, [](CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(LineMode() == kLineModeLine ? 1 : 0);
    });
    MapUpdateCommand(IdSpline, [](CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(LineMode() == kLineModeSpline ? 1 : 0);
    });
    MapUpdateCommand(IdArc, [this](CCmdUI* ui) { OnUpdateArc(ui); });
    return TRUE;
}

int CTopoToolbar1::Thickness() const
{
    return ScaledY(kBaseHeight);
}

// Returns null for an unknown ID and also for a known one until CreateControls has run, so callers
// must test the result.
CBtn* CTopoToolbar1::Button(UINT id) const
{
    switch (id) {
    case IdMenu: return m_menu.get();
    case IdArc: return m_arc.get();
    case IdLine: return m_line.get();
    case IdSpline: return m_spline.get();
    case IdFigure: return m_figure.get();
    case IdCode: return m_code.get();
    case IdMini: return m_mini.get();
    case IdMainMenu: return m_mainMenu.get();
    default: return nullptr;
    }
}

// Can be called repeatedly: the controls are built once, when the bar has a widget, and later
// calls only fetch the next point ID and rewrite the texts. Without a widget the values are still
// updated in the members.
void CTopoToolbar1::CreateControls()
{
    if (!m_created && GetWidget()) {
        struct Row
        {
            // A reference to the bar's own member, so the loop below can fill it with the new
            // button even though the rows are const.
            std::unique_ptr<CBtn>& button;
            ButtonSpec spec;
            QString caption;
        };
        // Figure and code have text 0 and get only a caption, which UpdateData soon replaces with
        // the live values. The main menu button is the opposite: no separate caption, only its
        // text.
        const Row rows[] = {
            {m_line, {IdLine, 24395, 392, 1, 24, true}, CLoadStr(24395)},
            {m_spline, {IdSpline, 24396, 387, 1, 24, true}, CLoadStr(24396)},
            {m_arc, {IdArc, 24397, 389, 1, 24, true}, CLoadStr(24397)},
            {m_figure, {IdFigure, 0, 0, 0, 32, false}, CLoadStr(24398)},
            {m_code, {IdCode, 0, 0, 0, 32, false}, CLoadStr(24399)},
            {m_mainMenu, {IdMainMenu, 24404, 3281, 0, 24, true}, QString()},
            {m_mini, {IdMini, 24402, 723, 0, 12, false}, CLoadStr(24402)},
            {m_menu, {IdMenu, 24404, 598, 0, 44, true}, CLoadStr(24404)},
        };
        for (const Row& r : rows) {
            r.button = std::make_unique<CBtn>();
            MakeButton(this, *r.button, r.spec, r.caption);
        }
        m_figure->EnableLargeFont(TRUE);
        m_code->EnableLargeFont(TRUE);
        // Their commands still work when sent; the buttons are not shown.
        m_mini->ShowWindow(SW_HIDE);
        m_menu->ShowWindow(SW_HIDE);

        m_pointId = std::make_unique<CEditEx>();
        m_pointId->Create(this, CRect(), IdPointId);
        m_pointId->Init(CEditEx::StyleLimit256, this);
        AddControl(IdPointId, m_pointId.get());
        m_pointId->ShowWindow(SW_SHOW);

        m_idLabel = std::make_unique<CStatic>();
        m_idLabel->Create(this, CRect(), IdIdLabel);
        m_idLabel->SetWindowText(CLoadStr(24400));
        AddControl(IdIdLabel, m_idLabel.get());
        m_idLabel->ShowWindow(SW_SHOW);
        // Must be set before LayOut, which returns at once while the flag is false. Until then
        // CommitPointId also ignores the edit, so focus messages during creation store nothing.
        m_created = true;
        LayOut();
    }
    if (TraverseCtrl* ctrl = Host().Traverse())
        ctrl->GetNextPointId(m_pointIdText);
    UpdateData();
}

void CTopoToolbar1::RebuildControls()
{
    if (!m_created)
        return;
    // The large-font buttons size their captions by the setting.
    m_figure->EnableLargeFont(TRUE);
    m_code->EnableLargeFont(TRUE);
    RequestLayout();
    UpdateData();
}

// The one place where the members reach the controls. It first turns an empty or single-space code
// into the placeholder text, even without controls, so m_codeText is not empty after any call.
// Code that needs the real value must go through CodeForUse.
void CTopoToolbar1::UpdateData()
{
    if (m_codeText.isEmpty() || m_codeText == QLatin1String(" "))
        m_codeText = CLoadStr(TopoTexts::NoCodePlaceholder);
    if (!m_created)
        return;
    // While set, a focus loss of the edit caused by these writes is not taken for a user's commit
    // in WindowProc.
    m_updating = true;
    // An edit that already shows the ID is left untouched, so a refresh does not rewrite what the
    // user has in front of them.
    if (m_pointId->GetWindowText() != m_pointIdText)
        m_pointId->SetWindowText(m_pointIdText);
    m_code->SetWindowText(m_codeText);
    m_figure->SetWindowText(m_figureLabel);
    m_updating = false;
    // Lets the mapped update handlers set the enabled and checked states again after the data has
    // changed.
    RunCommandUpdates();
}

// Null clears the code, which UpdateData then shows as the placeholder. UpdateData is called
// directly as well because RefreshPointId returns early without a point group, and the new code
// would otherwise not appear.
void CTopoToolbar1::SetCode(const QString* code)
{
    m_codeText = code ? *code : QString();
    UpdateData();
    RefreshPointId();
}

void CTopoToolbar1::GetCodeForStore(QString* out) const
{
    if (out)
        *out = CodeForUse(m_codeText);
}

// The placeholder is translated before the lookup, so a bar showing no code yields the feature of
// the default code if the document defines it. Null is a normal result here, and IsLineCode reads
// it as not a line code.
FeatureControl* CTopoToolbar1::GetFeature() const
{
    if (m_codeText.isEmpty())
        return nullptr;
    CEdFcfDoc* features = Host().FeatureDoc();
    // A code the document does not define has no feature (not the default).
    return features ? features->FindFeatNotDefault(CodeForUse(m_codeText)) : nullptr;
}

bool CTopoToolbar1::IsLineCode() const
{
    const FeatureControl* f = GetFeature();
    return f && f->IsConnected();
}

bool CTopoToolbar1::HasEditFocus() const
{
    return m_pointId && m_pointId->GetWidget() && CWnd::GetFocus() == m_pointId.get();
}

// With viaCommand the refresh takes the route of a command message: MAKELONG(1282, 0) arrives in
// WindowProc with ID 1282 and code 0, which ends in RefreshPointId too.
void CTopoToolbar1::SetPointIdText(const QString& text, int viaCommand)
{
    m_pointIdText = text;
    if (viaCommand)
        SendMessage(WM_COMMAND, MAKELONG(WORD(IdPointId), 0), 0);
    else
        RefreshPointId();
}

// Without a point group nothing is refreshed. Otherwise the traverse controller gets the chance to
// supply the ID, then the line mode is settled, and the final UpdateData covers the case where
// RefreshLineMode returned early for want of a program.
void CTopoToolbar1::RefreshPointId()
{
    CSvPnts* points = Host().Points();
    if (!points || !points->GetPointGroup())
        return;
    if (TraverseCtrl* ctrl = Host().Traverse())
        ctrl->GetNextPointId(m_pointIdText);
    RefreshLineMode();
    UpdateData();
}

void CTopoToolbar1::CommitPointId()
{
    if (!m_created || !m_pointId->GetWidget() || !FrameOps())
        return;
    // Surrounding blanks are dropped before the ID goes to the controller. RefreshPointId then
    // asks the controller for the next ID again, so the bar ends up with the controller's answer
    // and not simply the typed text.
    m_pointIdText = m_pointId->GetWindowText().trimmed();
    if (TraverseCtrl* ctrl = Host().Traverse())
        ctrl->SetNextPointIdText(m_pointIdText, 0, 1);
    RefreshPointId();
}

LRESULT CTopoToolbar1::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages from the edit end here whatever their code: 0 refreshes, a focus loss commits, and
    // the others are swallowed without reaching the base class.
    if (message == WM_COMMAND && LOWORD(wParam) == IdPointId) {
        const WORD code = HIWORD(wParam);
        if (code == 0)
            RefreshPointId();
        else if (code == EN_KILLFOCUS && !m_updating)
            CommitPointId();
        return 0;
    }
    return CXGToolbar::WindowProc(message, wParam, lParam);
}

void CTopoToolbar1::OnUpdateArc(CCmdUI* ui)
{
    // Straight after an arc node the arc cannot take another point.
    const FigInfo* active = ActiveFigure();
    // With no active figure, or one without a last node, the arc button stays enabled.
    const SegmentPnt* last = active ? active->last : nullptr;
    const bool afterArc = last && (last->type == 1 || last->type == 2 || last->type == 3);
    ui->Enable(afterArc ? FALSE : TRUE);
    ui->SetCheck(LineMode() == kLineModeArc ? 1 : 0);
}

// Brings the label, the active node and the three checks in line with the host's line mode. Each
// path to a new code, figure or mode passes through here, so it must stay harmless when repeated.
void CTopoToolbar1::RefreshLineMode()
{
    CSetupBarsHost& host = Host();
    if (!host.HasProgram())
        return;
    CFigures* figures = host.Figures();
    FigInfo* active = figures ? figures->GetActiveFigure() : nullptr;
    // An active figure is always drawn in some line mode.
    if (host.LineMode() == 0 && active)
        host.SetLineMode(kLineModeLine);
    // Read again because the call above may just have changed it.
    const int mode = host.LineMode();
    if (mode == kLineModeLine || mode == kLineModeSpline || mode == kLineModeArc) {
        // A line mode without an active figure means that the next one is still to be started,
        // hence the new-figure text.
        m_figureLabel = active ? CFigures::GetFigureLabel(active) : CLoadStr(TopoTexts::NewFigure);
    } else {
        // Mode 0 means no line work: the node is forgotten and the figure drawn with none. The
        // collection's active figure is reset only once the controls exist, so a refresh before
        // that leaves it alone.
        m_activeNode = nullptr;
        if (figures)
            figures->DrawActiveFigure(nullptr);
        if (m_figure) {
            m_figureLabel = CLoadStr(TopoTexts::NoFigure);
            if (figures)
                figures->SetActiveFigure(0);
        }
    }
    if (m_created) {
        m_spline->SetCheck(mode == kLineModeSpline ? 1 : 0);
        m_line->SetCheck(mode == kLineModeLine ? 1 : 0);
        m_arc->SetCheck(mode == kLineModeArc ? 1 : 0);
    }
    UpdateData();
}

// Chooses the line mode from the code and the figure. Without an active figure, a line code gives
// 2332 or 2333 and any other code gives 0. With one, a mode already chosen is kept, for example
// 2334, and only 0 becomes 2332.
void CTopoToolbar1::ApplyCodeLineMode()
{
    CSetupBarsHost& host = Host();
    if (!host.HasProgram())
        return;
    const bool hasActive = ActiveFigure() != nullptr;
    int mode = 0;
    bool keep = false;
    if (!hasActive && IsLineCode()) {
        // The feature's second line flag starts its lines as splines.
        const FeatureControl* f = GetFeature();
        mode = f && f->GetSuppressLines() != 0 ? kLineModeSpline : kLineModeLine;
    } else if (hasActive) {
        keep = host.LineMode() != 0;
        mode = kLineModeLine;
    }
    if (!keep)
        host.SetLineMode(mode);
    RefreshLineMode();
}

// Takes code and node from the collection's active figure. The code has to be set first, because
// ApplyCodeLineMode decides by the code now on the bar. Without an active figure the code is
// cleared.
void CTopoToolbar1::SyncWithActiveFigure()
{
    FigInfo* active = ActiveFigure();
    SegmentPnt* node = nullptr;
    if (active) {
        SetCode(active->FeatureCode());
        node = active->last;
    } else {
        SetCode(nullptr);
    }
    // Assigned after SetCode, whose refresh may reset the member to null.
    m_activeNode = node;
    if (CFigures* figures = Figures())
        figures->DrawActiveFigure(node);
    ApplyCodeLineMode();
}

void CTopoToolbar1::SetActiveFigure(SegmentPnt* node)
{
    m_activeNode = node;
    if (CFigures* figures = Figures())
        figures->DrawActiveFigure(node);
}

// The figure must be made active in the collection before the sync, which reads it back from
// there. Null changes no figure and only syncs the bar with the one already active.
void CTopoToolbar1::SetActiveFigureInfo(FigInfo* figure)
{
    if (figure) {
        m_figureLabel = CFigures::GetFigureLabel(figure);
        if (CFigures* figures = Figures())
            figures->SetActiveFigure(figure->number);
    }
    SyncWithActiveFigure();
    UpdateData();
}

void CTopoToolbar1::ContinueFigure(SegmentPnt* node)
{
    FigInfo* figure = node ? node->figure : nullptr;
    SetActiveFigureInfo(figure);
    // Set again from the figure itself: without a figure collection the sync finds nothing active
    // and clears the code.
    if (figure) {
        SetCode(figure->FeatureCode());
        m_figureLabel = CFigures::GetFigureLabel(figure);
    }
    UpdateData();
}

// Pressing the button of the current mode switches it off: 2333 pressed in mode 2333 gives 0,
// while 2334 pressed there gives 2334. If a figure is still active afterwards, RefreshLineMode
// turns that 0 into 2332.
void CTopoToolbar1::OnLineButton(int mode)
{
    NDCRedrawGuard hold;
    CSetupBarsHost& host = Host();
    if (host.HasProgram())
        host.SetLineMode(host.LineMode() == mode ? 0 : mode);
    RefreshLineMode();
}

void CTopoToolbar1::OnCode()
{
    {
        // The inner block ends the redraw guard before full screen is restored. The code is
        // translated in a copy, so any result other than 1 leaves the bar's code as it was.
        NDCRedrawGuard hold;
        QString code = m_codeText;
        if (Host().TranslateAutomapCode(code) == 1) {
            SetCode(code);
            ApplyCodeLineMode();
        }
    }
    RestoreFullScreen();
}

void CTopoToolbar1::OnFigure()
{
    CFigures* figures = Figures();
    SegmentPnt* node = nullptr;
    FigInfo* chosen = nullptr;
    // A cancelled list changes nothing: a re-sync would clear the code when
    // no figure is active.
    if (figures && figures->ChooseFigure(&node, &chosen) == 1 && chosen) {
        // The current node moves to the chosen figure's first node unless
        // it already lies on that figure.
        if (!node || node->figure != chosen)
            node = chosen->first;
        // Still null when the chosen figure has no first node; the bar then just syncs with
        // whatever is active.
        if (node) {
            SetActiveFigureInfo(node->figure);
        } else {
            SyncWithActiveFigure();
            UpdateData();
        }
    }
    RestoreFullScreen();
}

void CTopoToolbar1::RequestLayout()
{
    m_layoutNeeded = true;
    LayOut();
}

void CTopoToolbar1::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    LayOut();
}

// Two rows in three columns. At 320 by 66 unscaled, rows are 66 / 2 - 1 = 32 high and the line
// buttons start at 0, 33 and 66. The figure and code buttons start at 99 and are 221 wide. The
// label and edit fill the 65 between the menu button and the code, at heights 33 and 46.
void CTopoToolbar1::LayOut()
{
    if (!m_created)
        return;
    const CRect client = GetClientRect();
    const int width = std::min(client.Width(), ScaledX(kMaxWidth));
    const int height = client.Height();
    const int rowH = height / 2 - 1;
    const int buttonW = ScaledX(kLineButtonW);
    int x = 0;
    for (CBtn* b : {m_line.get(), m_spline.get(), m_arc.get()}) {
        b->MoveWindow(x, 0, buttonW, rowH);
        x += buttonW + 1;
    }
    const int figureX = x;
    // Clamped, since a bar narrower than the three line buttons would otherwise give a negative
    // width.
    const int figureW = std::max(0, width - figureX);
    m_figure->MoveWindow(figureX, 0, figureW, rowH);
    const int bottomY = rowH + 1;
    m_mainMenu->MoveWindow(0, bottomY, buttonW, rowH);
    m_code->MoveWindow(figureX, bottomY, figureW, rowH);
    const int middleX = buttonW + 1;
    const int middleW = std::max(0, figureX - 1 - middleX);
    m_idLabel->MoveWindow(middleX, bottomY, middleW, ScaledY(kLabelH));
    m_pointId->MoveWindow(middleX, height - ScaledY(kEditBottom), middleW, ScaledY(kEditH));
    m_layoutNeeded = false;
}

// ---------------------------------------------------------------------------
// The mini bar

namespace {
// The order is also the screen order, and Button pairs row i with m_buttons[i], so both must keep
// the same length and sequence. The menu row has text 0 because CreateControls composes its
// caption.
constexpr ButtonSpec kMiniButtons[4] = {
    {CTopoToolbar2::IdFullBar, 24390, 724, 0, 12, false},
    {CTopoToolbar2::IdMenu, 0, 0, 0, 32, false},
    {CTopoToolbar2::IdViewControl, 24391, 0, 1, 16, false},
    {CTopoToolbar2::IdInstrumentBar, 24392, 0, 1, 16, false},
};
// The build's short product name before the menu text.
constexpr const char* kShortProductName = "Quorvex";
} // namespace

CTopoToolbar2::CTopoToolbar2(DockEdge edge) : CXGToolbar(FrameBar::Topo2, edge) {}

CTopoToolbar2::~CTopoToolbar2() = default;

BOOL CTopoToolbar2::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    MapCommand(IdFullBar, [] { Host().ShowMiniToolbar(0); });
    MapCommand(IdMenu, [] { GoMenuHome(); });
    // The button's check state is passed on as the new flag; without a button the flag is switched
    // off.
    MapCommand(IdViewControl, [this] {
        CBtn* b = Button(IdViewControl);
        Host().SetMiniViewControl(b ? b->GetCheck() : 0);
    });
    MapCommand(IdInstrumentBar, [this] {
        CBtn* b = Button(IdInstrumentBar);
        Host().SetMiniInstrumentBar(b ? b->GetCheck() : 0);
    });
    for (const ButtonSpec& s : kMiniButtons)
        MapUpdateCommand(s.id, [](CCmdUI* ui) { ui->Enable(TRUE); });
    return TRUE;
}

int CTopoToolbar2::Thickness() const
{
    return ScaledY(kBaseHeight);
}

CBtn* CTopoToolbar2::Button(UINT id) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (kMiniButtons[i].id == id)
            return m_buttons[i].get();
    }
    return nullptr;
}

int CTopoToolbar2::StartBar()
{
    // The base class starts first and its result is returned unchanged, whether or not controls
    // could be made.
    const int r = CXGToolbar::StartBar();
    CreateControls();
    return r;
}

void CTopoToolbar2::CreateControls()
{
    if (!m_created && GetWidget()) {
        for (size_t i = 0; i < m_buttons.size(); ++i) {
            const ButtonSpec& s = kMiniButtons[i];
            m_buttons[i] = std::make_unique<CBtn>();
            const QString caption = s.id == IdMenu ? QString::fromLatin1(kShortProductName) + CLoadStr(24393)
                                                   : CLoadStr(s.text);
            MakeButton(this, *m_buttons[i], s, caption);
        }
        m_created = true;
    }
    // Runs on every call, so entering the mode again shows flags that were changed elsewhere
    // meanwhile.
    if (FrameOps() && m_created) {
        Button(IdViewControl)->SetCheck(Host().MiniViewControl());
        Button(IdInstrumentBar)->SetCheck(Host().MiniInstrumentBar());
    }
    m_layoutNeeded = true;
    LayOut();
}

void CTopoToolbar2::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    LayOut();
}

void CTopoToolbar2::LayOut()
{
    if (!m_created)
        return;
    const CRect client = GetClientRect();
    const int width = std::min(client.Width(), ScaledX(kMaxWidth));
    // Four equal columns with a gap of 1: a width of 320 gives 79 each, starting at 0, 80, 160 and
    // 240.
    const int w = width / 4 - 1;
    int x = 0;
    for (auto& b : m_buttons) {
        b->MoveWindow(x, 0, w, client.Height());
        x += w + 1;
    }
    m_layoutNeeded = false;
}

// ---------------------------------------------------------------------------
// The alternative full bar

namespace {
// Row i describes m_buttons[i] and its place from the left, so a new row also needs a larger array
// in the header.
constexpr ButtonSpec kBar3Buttons[6] = {
    {CTopoToolbar3::IdMenu, 29901, 2922, 0, 32, true},    {CTopoToolbar3::IdDrawing, 29902, 2941, 0, 32, true},
    {CTopoToolbar3::IdStaking, 29903, 2915, 0, 32, true}, {CTopoToolbar3::IdInverse, 29904, 2923, 0, 32, true},
    {CTopoToolbar3::IdOffset, 29905, 2927, 0, 32, true},  {CTopoToolbar3::IdPattern, 29906, 2942, 0, 32, true},
};
} // namespace

CTopoToolbar3::CTopoToolbar3(DockEdge edge) : CXGToolbar(FrameBar::Topo3, edge) {}

CTopoToolbar3::~CTopoToolbar3() = default;

BOOL CTopoToolbar3::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    MapCommand(IdMenu, [] { GoMenuHome(); });
    MapCommand(IdDrawing, [this] { OnDrawing(); });
    MapCommand(IdStaking, [] {
        // Without a menu the command does nothing. The page is pushed before the menu is shown.
        if (CMenuApp* menu = Host().MenuApp()) {
            menu->PushPage(kStakingMenuPage);
            menu->Show();
        }
    });
    MapCommand(IdInverse, [] { Host().StartInverse(); });
    MapCommand(IdOffset, [] { Host().StartOffset(); });
    MapCommand(IdPattern, [] { Host().StartPattern(); });
    for (const ButtonSpec& s : kBar3Buttons)
        MapUpdateCommand(s.id, [](CCmdUI* ui) { ui->Enable(TRUE); });
    return TRUE;
}

int CTopoToolbar3::Thickness() const
{
    return ScaledY(kBaseHeight);
}

CBtn* CTopoToolbar3::Button(UINT id) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (kBar3Buttons[i].id == id)
            return m_buttons[i].get();
    }
    return nullptr;
}

void CTopoToolbar3::CreateControls()
{
    if (!m_created && GetWidget()) {
        for (size_t i = 0; i < m_buttons.size(); ++i) {
            m_buttons[i] = std::make_unique<CBtn>();
            MakeButton(this, *m_buttons[i], kBar3Buttons[i], QString());
        }
        m_created = true;
    }
    m_layoutNeeded = true;
    LayOut();
}

void CTopoToolbar3::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    LayOut();
}

void CTopoToolbar3::LayOut()
{
    if (!m_created)
        return;
    const CRect client = GetClientRect();
    const int width = std::min(client.Width(), ScaledX(kMaxWidth));
    const int w = width / 6 - 1;
    const int h = client.Height() - 1;
    int x = 0;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        // The last button takes what the division leaves over. At width 320 the others are 320 / 6
        // - 1 = 52 wide and the last starts at 265 with 55.
        const int bw = i + 1 == m_buttons.size() ? std::max(0, width - x) : w;
        m_buttons[i]->MoveWindow(x, 0, bw, h);
        x += w + 1;
    }
    m_layoutNeeded = false;
}

// Opens the drawing bar at once if the job has points. Otherwise the user must agree to enter a
// first point, and declining or cancelling leaves without opening it. A job without a point
// collection is handled like an empty one.
void CTopoToolbar3::OnDrawing()
{
    CSetupBarsHost& host = Host();
    if (!host.HasProgram() || !FrameOps())
        return;
    CSvPnts* points = host.Points();
    if (points && points->GetPointCount() > 0) {
        host.ShowDrawToolbar(nullptr);
        return;
    }
    // An empty job: the drawing needs a first point, stored here.
    CPrompt ask(CLoadStr(kQuestionTitle), this);
    if (ask.AskYesNo(CLoadStr(kQuestionText), 1) != 1)
        return;
    Pnt point;
    CDlgEditPnts dialog(this);
    if (dialog.EditPoint(&point, CDlgEditPnts::FlagRole6, nullptr, nullptr, QString()) != 1)
        return;
    // Reached only after the dialog confirmed the point; the record is written and the view
    // updated before the drawing bar opens.
    if (CTDSRaw* raw = host.RawFile())
        raw->WriteSPRecord(point);
    if (NDCView* view = host.View())
        view->SafeUpdate(0);
    // The point is a local variable, so its address is valid only during this call and the host
    // must copy what it wants to keep.
    host.ShowDrawToolbar(&point);
}

// ---------------------------------------------------------------------------

void RegisterMapBars()
{
    // Each maker returns a plain new object and keeps no pointer to it, so the caller has to take
    // ownership. The slot argument is ignored because each maker builds one fixed class.
    RegisterToolbarMaker(FrameBar::ViewControl,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CViewControlDlg(edge); });
    RegisterToolbarMaker(FrameBar::Topo1,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CTopoToolbar1(edge); });
    RegisterToolbarMaker(FrameBar::Topo2,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CTopoToolbar2(edge); });
    RegisterToolbarMaker(FrameBar::Topo3,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CTopoToolbar3(edge); });
}
