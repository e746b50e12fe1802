#pragma once

#include "frame/ToolBar.h"
#include "platform/graphics/Kit.h"
#include "tools/controls/Btn.h"
#include "view/NDCControl.h"

// The map view bar (UI mode 21): a full-screen dialog steps aside to show
// the map, and the bar's one back button brings it back.
class CMapViewBar : public CXGToolbar
{
public:
    static constexpr UINT IdBack = 52;

    explicit CMapViewBar(DockEdge edge);

    // The dialog that opened the bar (kept for reference; the frame brings
    // its own copy back).
    void Start(CWnd* callingDialog);
    int StartBar() override;
    void OnBack();
    CBtn* GetBackButton() { return m_made ? &m_back : nullptr; }
    CWnd* GetCallingDialog() const { return m_caller; }

protected:
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void Layout();

    CBtn m_back;
    bool m_made = false;
    bool m_active = false;
    bool m_layoutPending = false;
    CWnd* m_caller = nullptr;
};

// The section view bar (UI mode 22): an embedded view above the map in
// which the staking bar draws a cross-section.
class CNDCSectionViewbar : public CXGToolbar
{
public:
    static constexpr UINT IdView = 2611;
    static constexpr int TemplateHeight = 140;

    explicit CNDCSectionViewbar(DockEdge edge);

    // The embedded view's driver segment; none until it has made one.
    hk::Key Start();
    int StartBar() override;
    int Thickness() const override;
    // The section is a drawing: it gives way to the bars around it.
    int MinThickness() const override;
    CNDCControl& GetControl() { return m_control; }

protected:
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void Layout();

    CNDCControl m_control;
    bool m_made = false;
    bool m_active = false;
    bool m_layoutPending = false;
};

// The model colour mode as the map bars switch it while they run: the map
// view and the frame's view-control bar both take it. Returns the mode the
// map showed before.
int SwitchModelColourMode(int mode);

void InstallMapViewBars();
