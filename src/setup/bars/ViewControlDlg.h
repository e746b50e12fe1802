#pragma once

#include <array>
#include <memory>
#include <vector>

#include "frame/FrameInterfaces.h"
#include "frame/ToolBar.h"

class CBtn;

// The row of picture buttons along the top of the map: reset, zoom, zoom
// window, pan, orbit, previous view, model colour, observation bar,
// background layers, surfaces, settings and help, on two pages. While one
// of its view modes is on, the arrow keys step the view (through the frame's
// one key table) and Escape ends the mode.
class CViewControlDlg : public CXGToolbar, public IViewControlBar
{
public:
    enum : UINT {
        IdPage = 1739, IdObservation = 1156, IdReset = 2816, IdZoom = 2817, IdZoomWindow = 2818,
        IdPrevious = 1188, IdPan = 2819, IdOrbit = 2820, IdModelColour = 1186, IdSettings = 3025,
        IdSurfaces = 25, IdBackground = 24, IdHelp = 23,
    };
    // View modes: what the arrow keys do.
    enum : int { ModeNone = 0, ModeZoom = 1, ModeZoomWindow = 2, ModePan = 6, ModeOrbit = 12 };
    static constexpr int ImageObservationHidden = 424, ImageObservationShown = 3116;
    static constexpr int ImagePage0 = 2653, ImagePage1 = 516;
    // Help menu entries.
    enum : UINT { HelpNone = 0, HelpView = 1, HelpInstrument = 2, HelpMode = 3, HelpSeparator = 0xFFFF };

    explicit CViewControlDlg(DockEdge edge);
    ~CViewControlDlg() override;

    BOOL CreateBar(CWnd* frame) override;
    int Thickness() const override;
    void OnSize(UINT type, int cx, int cy) override;
    // Key-downs while a view mode is on; see the .cpp for which are kept.
    BOOL PreTranslateMessage(MSG* msg) override;

    void CreateControls();
    bool ControlsCreated() const { return m_created; }
    void SetModelColourMode(int mode) override;
    int GetModelColourMode() const override { return m_modelColour; }
    void UpdateButtons();
    void LayOut();

    // The frame's side.
    int GetNavState() const override { return m_viewMode; }
    void SetNavState(int state) override { m_viewMode = state; }
    void SetTrackMode(int on) override { SetModelColourMode(on); }
    int GetOrbitFlag() const override { return m_orbitFlag; }
    void SetOrbitFlag(int on) override { m_orbitFlag = on ? 1 : 0; }
    // Nothing switches the bar out of its compact layout yet: no setting or
    // screen names the other one, so the construction value holds.
    int GetCompactLayout() const override { return m_compactLayout; }

    int GetViewMode() const { return m_viewMode; }
    int GetPage() const { return m_page; }
    int GetOrbitRestore() const { return m_orbitRestore; }

    void OnTogglePage();
    void OnResetView();
    void OnZoomMode() { ToggleMode(ModeZoom); }
    void OnZoomWindowMode() { ToggleMode(ModeZoomWindow); }
    void OnPanMode() { ToggleMode(ModePan); }
    void OnOrbit();
    void OnToggleModelColour();
    void OnHelp();
    // The help entries the menu holds now, in order.
    std::vector<UINT> HelpMenuItems();

    CBtn* Button(UINT id) const;
    // The buttons of a slot (1-7) on a page.
    static UINT SlotButton(int slot, int page);

private:
    void ToggleMode(int mode);
    void SwitchOperator(int mode, int on);
    void OnUpdateObservationBar(class CCmdUI* ui);
    void OnUpdateHelp(class CCmdUI* ui);
    // Which help kinds have a page: the view's own, the instrument bar's
    // (1 or 2, 0 none) and the current mode's.
    void FindHelpPages(bool* view, int* instrument, bool* mode);
    bool KeyAimedHere() const;

    int m_viewMode = ModeNone;
    int m_orbitState = 0;
    int m_orbitRestore = 0;
    int m_modelColour = 1;
    bool m_created = false;
    int m_page = 0;
    bool m_layoutNeeded = true;
    std::array<std::unique_ptr<CBtn>, 13> m_buttons;
    int m_orbitFlag = 0;
    int m_compactLayout = 1;
};
