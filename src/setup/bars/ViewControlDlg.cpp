/*
 * Runs a two-page bar of seven slots that steers the map view: a page button, then six buttons per
 * page, all described by one table. Commands go to the map window, the 3D view or the setup host,
 * each looked up at the moment of use. The current view mode is kept here and the command update
 * handlers turn it into button checks, so a handler that changes the mode need not touch the
 * checks itself. Controls must exist before layout, updates of the checks and key handling have
 * any effect; a creation flag guards all three.
 */
#include "setup/bars/ViewControlDlg.h"

#include "frame/BarScale.h"
#include "frame/FrameInterfaces.h"
#include "frame/FrameOps.h"
#include "platform/mfc/CmdUI.h"
#include "setup/bars/SetupBarsHost.h"
#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/Btn.h"
#include "tools/controls/MenuOD.h"
#include "view/NDCView.h"

#include <QApplication>
#include <QMenu>
#include <QWidget>
#include <algorithm>

namespace {

constexpr int kImageSize = 32;
constexpr int kMaxButtonWidth = 60;
constexpr int kBaseHeight = 34;
constexpr UINT VK_ESCAPE_CODE = 0x1B;

// One row per button. The rows must stay in the same order as the button array, because both are
// read with the same index.
struct ButtonSpec
{
    UINT id;
    int image;
    int text;
    // 1 for the buttons that show a lasting state, whose checks are set by the update handlers; 0
    // for plain push buttons.
    int check;
    // 0 means the button gets no separate disabled image.
    int disabledImage;
};

// Slot order: the page button, then page 0's six, then page 1's six.
constexpr ButtonSpec kButtons[13] = {
    {CViewControlDlg::IdPage, CViewControlDlg::ImagePage0, 26269, 0, 0},
    {CViewControlDlg::IdObservation, CViewControlDlg::ImageObservationHidden, 26283, 0, 3217},
    {CViewControlDlg::IdReset, 690, 26252, 0, 0},
    {CViewControlDlg::IdZoom, 683, 26253, 1, 0},
    {CViewControlDlg::IdZoomWindow, 689, 26254, 1, 0},
    {CViewControlDlg::IdPrevious, 2799, 26270, 0, 0},
    {CViewControlDlg::IdPan, 402, 26255, 1, 0},
    {CViewControlDlg::IdOrbit, 716, 26258, 1, 0},
    {CViewControlDlg::IdModelColour, 692, 26256, 1, 0},
    {CViewControlDlg::IdSettings, 3033, 26271, 0, 0},
    {CViewControlDlg::IdSurfaces, 3035, 26274, 0, 0},
    {CViewControlDlg::IdBackground, 3034, 26273, 0, 0},
    {CViewControlDlg::IdHelp, 592, 26272, 0, 3220},
};

using baraccess::Scaled;
using baraccess::ScaledY;

// Null while there is no frame, so callers test the result before every use.
IMapViewControl* Window()
{
    IFrameOps* frame = FrameOps();
    return frame ? frame->MapWindow() : nullptr;
}

NDCView* MapView()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->GetHoopsView() : nullptr;
}

// The instrument kind; without a program none (64).
int InstrumentKind()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->GetInstrumentType() : 64;
}

// These two groups choose the instrument help page: 1 for this one, 2 for the next. A type in
// neither, such as 1 or 64, has no instrument page.
bool IsTotalStationKind(int type) { return type == 2 || type == 3 || type == 256; }
bool IsGnssKind(int type) { return type == 4 || type == 16 || type == 32; }

// Qt does not count a widget as its own ancestor, hence the equality test. isAncestorOf also stops
// at window borders, so a dialog parented to the outer widget is not within it.
bool Within(const QWidget* w, const QWidget* outer)
{
    return w && outer && (w == outer || outer->isAncestorOf(w));
}

} // namespace

// The button objects exist from here on, but have no control behind them until CreateControls; a
// non-null Button() therefore doesn't prove the bar is ready, m_created does.
CViewControlDlg::CViewControlDlg(DockEdge edge) : CXGToolbar(FrameBar::ViewControl, edge)
{
    for (auto& b : m_buttons)
        b = std::make_unique<CBtn>();
}

CViewControlDlg::~CViewControlDlg()
{
    for (auto& b : m_buttons)
        b.reset();
}

BOOL CViewControlDlg::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    MapCommand(IdPage, [this] { OnTogglePage(); });
    MapCommand(IdObservation, [] {
        if (IFrameOps* frame = FrameOps())
            frame->ShowObservationToolbar(setupBarsHost().ObservationBarShown() ? 0 : 1);
    });
    MapCommand(IdReset, [this] { OnResetView(); });
    MapCommand(IdZoom, [this] { OnZoomMode(); });
    MapCommand(IdZoomWindow, [this] { OnZoomWindowMode(); });
    MapCommand(IdPan, [this] { OnPanMode(); });
    MapCommand(IdPrevious, [] {
        if (IMapViewControl* window = Window())
            window->CameraHistory(0);
    });
    MapCommand(IdOrbit, [this] { OnOrbit(); });
    MapCommand(IdModelColour, [this] { OnToggleModelColour(); });
    MapCommand(IdSettings, [] { setupBarsHost().ShowSettings(3); });
    MapCommand(IdSurfaces, [] { setupBarsHost().ShowSurfaceManager(); });
    MapCommand(IdBackground, [] { setupBarsHost().ShowBackgroundManager(); });
    MapCommand(IdHelp, [this] { OnHelp(); });

    // These have no condition of their own and stay enabled even without a map window; their
    // handlers cope with that.
    for (UINT id : {UINT(IdPage), UINT(IdReset), UINT(IdPrevious), UINT(IdSettings), UINT(IdSurfaces),
                    UINT(IdBackground)})
        MapUpdateCommand(id, [](CCmdUI* ui) { ui->Enable(TRUE); });
    MapUpdateCommand(IdObservation, [this](CCmdUI* ui) { OnUpdateObservationBar(ui); });
    MapUpdateCommand(IdHelp, [this](CCmdUI* ui) { OnUpdateHelp(ui); });
    const std::pair<UINT, int> modes[] = {{IdZoom, ModeZoom}, {IdZoomWindow, ModeZoomWindow}, {IdPan, ModePan},
                                          {IdOrbit, ModeOrbit}};
    for (auto [id, mode] : modes) {
        // The mode is copied into the lambda because the handler runs long after this loop has
        // ended. As all four compare against the single m_viewMode, at most one of them is
        // checked.
        MapUpdateCommand(id, [this, mode = mode](CCmdUI* ui) {
            if (m_created)
                ui->SetCheck(m_viewMode == mode ? 1 : 0);
        });
    }
    // The check is inverted: mode 0 shows the button pressed, mode 1 released.
    MapUpdateCommand(IdModelColour, [this](CCmdUI* ui) {
        if (m_created)
            ui->SetCheck(m_modelColour == 0 ? 1 : 0);
    });
    return TRUE;
}

int CViewControlDlg::Thickness() const
{
    return ScaledY(kBaseHeight);
}

// Finds the button through the table row with the same index. An unknown id, including the 0 that
// SlotButton gives for a bad slot, yields null.
CBtn* CViewControlDlg::Button(UINT id) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (kButtons[i].id == id)
            return m_buttons[i].get();
    }
    return nullptr;
}

// Slot 1 is the page button on both pages. Otherwise slot 2 is table row 1 on page 0 and row 7 on
// page 1, and slot 7 is row 6 (pan) or row 12 (help).
UINT CViewControlDlg::SlotButton(int slot, int page)
{
    if (slot < 1 || slot > 7)
        return 0;
    if (slot == 1)
        return IdPage;
    return kButtons[size_t((page == 0 ? 0 : 6) + slot - 1)].id;
}

void CViewControlDlg::CreateControls()
{
    // Makes a repeated call harmless and waits until the bar has its widget.
    if (m_created || !GetWidget())
        return;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const ButtonSpec& s = kButtons[i];
        CBtn* b = m_buttons[i].get();
        b->AddButton(this, s.id, 0, CRect(), s.image, CLoadStr(s.text), s.check, kImageSize, 1);
        b->SetAlign(CCeButtonST::AlignVertical, FALSE);
        if (s.disabledImage)
            b->SetDisabledImage(s.disabledImage);
        AddControl(s.id, b);
    }
    UpdateButtons();
    m_layoutNeeded = false;
    // Has to be set before the next two calls: LayOut returns at once without it, and the check
    // updates would do nothing.
    m_created = true;
    LayOut();
    RunCommandUpdates();
}

// Shows the current page's six buttons and hides the other page's. The other page is found as 1 -
// m_page, so m_page must stay 0 or 1.
void CViewControlDlg::UpdateButtons()
{
    if (CBtn* page = Button(IdPage)) {
        page->SetImage(m_page == 0 ? ImagePage0 : ImagePage1);
        page->ShowWindow(SW_SHOW);
    }
    for (int slot = 2; slot <= 7; ++slot) {
        if (CBtn* shown = Button(SlotButton(slot, m_page)))
            shown->ShowWindow(SW_SHOW);
        if (CBtn* hidden = Button(SlotButton(slot, 1 - m_page)))
            hidden->ShowWindow(SW_HIDE);
    }
}

void CViewControlDlg::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    if (m_layoutNeeded && m_created) {
        UpdateButtons();
        m_layoutNeeded = false;
    }
    LayOut();
}

// Places the buttons of both pages, hidden ones too, so turning the page needs only showing and
// hiding and no new layout.
void CViewControlDlg::LayOut()
{
    if (!m_created)
        return;
    const CRect client = GetClientRect();
    // With a client width of 490 and no scaling, 490 / 7 - 1 = 69 is capped to 60. Slots then
    // start 61 apart, the seventh at 367, and pan gets 490 - 367 - 1 = 122.
    const int width = std::min(client.Width() / 7 - 1, Scaled(kMaxButtonWidth));
    const int height = client.Height();
    int x = 1;
    for (int slot = 1; slot <= 7; ++slot) {
        for (int page = 0; page < 2; ++page) {
            CBtn* b = Button(SlotButton(slot, page));
            if (!b || (slot == 1 && page == 1))
                continue;
            // The pan button closes the row; help keeps the plain width.
            const int w = (slot == 7 && page == 0) ? std::max(0, client.Width() - x - 1) : width;
            b->MoveWindow(x, 0, w, height);
        }
        x += width + 1;
    }
}

// Returning TRUE consumes the key. With no view mode active nothing is taken, so typing elsewhere
// is untouched.
BOOL CViewControlDlg::PreTranslateMessage(MSG* msg)
{
    if (!msg || !m_created || m_viewMode == ModeNone || msg->message != WM_KEYDOWN)
        return FALSE;
    const UINT key = UINT(msg->wParam);
    // Escape ends the mode wherever the focus is.
    if (key == VK_ESCAPE_CODE) {
        // Goes through the same handlers as the buttons, so Escape and a click leave the same
        // state behind.
        switch (m_viewMode) {
        case ModeZoom: OnZoomMode(); break;
        case ModePan: OnPanMode(); break;
        case ModeZoomWindow: OnZoomWindowMode(); break;
        default: break;
        }
        // Brings the checks in line with the changed mode at once.
        RunCommandUpdates();
        return TRUE;
    }
    // Other keys are kept only when they were meant for the map or this
    // bar: a field with the focus (the point ID, a modeless dialog) still
    // gets its typing.
    if (!KeyAimedHere())
        return FALSE;
    setupBarsHost().StepViewByKey(key);
    return TRUE;
}

// No focus widget at all counts as aimed here; otherwise the focus must be the frame itself, or
// lie in this bar or the map's widget. A child of the frame that is in neither doesn't qualify.
bool CViewControlDlg::KeyAimedHere() const
{
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return true;
    QWidget* frame = setupBarsHost().FrameWidget();
    if (frame && focus == frame)
        return true;
    if (Within(focus, GetWidget()))
        return true;
    IMapViewControl* window = Window();
    return window && Within(focus, window->ViewWidget());
}

// The mode is remembered even when there is no view to receive it. Unlike the button's handler,
// this does not ask the view to redraw.
void CViewControlDlg::SetModelColourMode(int mode)
{
    if (mode == m_modelColour)
        return;
    m_modelColour = mode;
    if (NDCView* view = MapView())
        view->SetModelColourMode(mode, 1);
}

void CViewControlDlg::OnTogglePage()
{
    m_page = 1 - m_page;
    UpdateButtons();
}

void CViewControlDlg::OnResetView()
{
    if (IMapViewControl* window = Window())
        window->ResetView();
    m_viewMode = ModeNone;
    // Without this, ending a later zoom or pan would switch orbiting back on after the reset.
    m_orbitRestore = 0;
    UpdateButtons();
}

void CViewControlDlg::SwitchOperator(int mode, int on)
{
    IMapViewControl* window = Window();
    if (!window)
        return;
    switch (mode) {
    case ModeZoom: window->SetZoomOperator(on); break;
    case ModeZoomWindow: window->SetZoomBoxOperator(on); break;
    case ModePan: window->SetPanOperator(on); break;
    default: break;
    }
}

// Choosing the active mode ends it; choosing another replaces it.
void CViewControlDlg::ToggleMode(int mode)
{
    if (m_viewMode == mode) {
        m_viewMode = ModeNone;
        SwitchOperator(mode, 0);
    } else {
        m_viewMode = mode;
        SwitchOperator(mode, 1);
    }
    // Orbiting that was on before a zoom or pan comes back when that mode ends: orbit on, pan on,
    // pan off leaves the orbit operator on again.
    if (m_viewMode == ModeNone && m_orbitRestore == 1) {
        if (IMapViewControl* window = Window())
            window->SetOrbitOperator(1);
    }
    UpdateButtons();
}

void CViewControlDlg::OnOrbit()
{
    CBtn* orbit = Button(IdOrbit);
    // The button's own check decides the new state here, not m_viewMode, which is then made to
    // follow it.
    m_orbitState = orbit ? orbit->GetCheck() : 0;
    m_orbitRestore = m_orbitState;
    if (m_orbitState)
        m_viewMode = ModeOrbit;
    else if (m_viewMode == ModeOrbit)
        m_viewMode = ModeNone;
    if (IMapViewControl* window = Window())
        window->SetOrbitOperator(m_orbitState ? 1 : 0);
    if (orbit)
        orbit->SetImage(716);
}

void CViewControlDlg::OnToggleModelColour()
{
    // Alternates only between 0 and 1.
    m_modelColour = 1 - m_modelColour;
    if (NDCView* view = MapView()) {
        view->SetModelColourMode(m_modelColour, 1);
        view->SafeUpdate(0);
    }
}

// More than a state update: for types 1 and 64 it also closes the observation bar if it is still
// open, for example after the instrument changed.
void CViewControlDlg::OnUpdateObservationBar(CCmdUI* ui)
{
    const int type = InstrumentKind();
    if (type == 1 || type == 64) {
        ui->Enable(FALSE);
        if (setupBarsHost().ObservationBarShown()) {
            if (IFrameOps* frame = FrameOps())
                frame->ShowObservationToolbar(0);
        }
    } else {
        ui->Enable(TRUE);
    }
    // Read after the possible closing above, so the image matches the final state.
    const int image = setupBarsHost().ObservationBarShown() ? ImageObservationShown : ImageObservationHidden;
    CBtn* b = Button(IdObservation);
    // Updates run repeatedly; comparing first avoids a repaint when nothing changed.
    if (b && b->GetImageId() != image) {
        b->SetImage(image);
        b->Invalidate();
    }
}

// Decides which help pages can be offered, for both the button's enabling and its menu. All three
// results are cleared first, so without a frame the caller sees none.
void CViewControlDlg::FindHelpPages(bool* view, int* instrument, bool* mode)
{
    *view = false;
    *instrument = 0;
    *mode = false;
    IFrameOps* frame = FrameOps();
    if (!frame)
        return;
    CSetupBarsHost& host = setupBarsHost();
    *view = host.HasModeHelp(0);
    const int type = InstrumentKind();
    CXGToolbar* bar = frame->GetBar(FrameBar::Instrument);
    // Instrument help is offered only while the instrument bar is showing.
    if (bar && bar->IsBarShown()) {
        const int kind = IsTotalStationKind(type) ? 1 : IsGnssKind(type) ? 2 : 0;
        if (kind && host.HasModeHelp(kind))
            *instrument = kind;
    }
    *mode = host.HasModeHelp(int(frame->GetMode()));
}

void CViewControlDlg::OnUpdateHelp(CCmdUI* ui)
{
    bool view = false, mode = false;
    int instrument = 0;
    FindHelpPages(&view, &instrument, &mode);
    ui->Enable(view || instrument || mode);
}

// The separator and the closing item are always present. With view and mode help but no instrument
// page the list is view, mode, separator, none.
std::vector<UINT> CViewControlDlg::HelpMenuItems()
{
    bool view = false, mode = false;
    int instrument = 0;
    FindHelpPages(&view, &instrument, &mode);
    std::vector<UINT> items;
    if (view)
        items.push_back(HelpView);
    if (instrument)
        items.push_back(HelpInstrument);
    if (mode)
        items.push_back(HelpMode);
    items.push_back(HelpSeparator);
    items.push_back(HelpNone);
    return items;
}

void CViewControlDlg::OnHelp()
{
    static constexpr int kTexts[4] = {26278, 26275, 26276, 26277};
    CMenuOD menu;
    menu.CreatePopupMenu();
    for (UINT item : HelpMenuItems()) {
        if (item == HelpSeparator)
            menu.AppendMenu(MF_SEPARATOR);
        else
            menu.AppendMenu(MF_STRING, item, CLoadStr(kTexts[item]));
    }
    menu.SetupOwnerDraw();
    // Right-aligned under the bar's bottom-right corner.
    const CRect r = GetWindowRect();
    const int menuWidth = menu.GetMenu() ? menu.GetMenu()->sizeHint().width() : 0;
    const UINT chosen = menu.TrackPopupMenu(TPM_RETURNCMD, r.right - menuWidth, r.bottom, this);
    IFrameOps* frame = FrameOps();
    if (!frame)
        return;
    CSetupBarsHost& host = setupBarsHost();
    const int type = InstrumentKind();
    switch (chosen) {
    case HelpView: host.ShowModeHelp(0); break;
    case HelpInstrument: host.ShowModeHelp(IsTotalStationKind(type) ? 1 : 2); break;
    case HelpMode: host.ShowModeHelp(int(frame->GetMode())); break;
    default: break;
    }
}
