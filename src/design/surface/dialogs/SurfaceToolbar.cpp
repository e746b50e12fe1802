/*
 * Runs the map bar on which the user picks a figure as the volume area. StartBar makes this bar
 * the map's pick listener, a confirmed figure goes through OnPickNotify to TakeFigure, and its
 * nodes are put straight into the volume dialog, so the bar keeps no area itself. Done gives the
 * map back and returns to that dialog.
 */
#include "design/surface/dialogs/SurfaceToolbar.h"

#include <algorithm>

#include "frame/FrameInterfaces.h"
#include "design/surface/dialogs/SurfaceDialogsHost.h"
#include "design/surface/dialogs/SurfaceVolumeDlg.h"
#include "tools/base/QVBaseApp.h"
#include "tools/HiDpi.h"
#include "tools/figures/FigInfo.h"
#include "ui/dialogs/Prompt.h"

namespace {

constexpr int TextDone = 15078;
constexpr int TextTitle = 15079;
constexpr int TextArcSkipped = 15080;

CSurfaceVolumeDlg* VolumeDialog()
{
    return surfaceDialogsHost().VolumeDialog();
}

} // namespace

CSurfaceToolbar::CSurfaceToolbar(DockEdge edge) : CXGToolbar(FrameBar::Surface, edge)
{
    MapCommand(IdDone, [this] { OnDone(); });
}

BOOL CSurfaceToolbar::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    m_label.Create(this, CRect(), IdLabel, CLoadStr(TextTitle));
    m_label.ShowWindow(SW_SHOW);
    return TRUE;
}

int CSurfaceToolbar::StartBar()
{
    CXGToolbar::StartBar();
    // StartBar can run more than once, so the flag keeps a second Done button from being added. It
    // is set only when AddButton succeeds, so a failed try is repeated at the next start.
    if (!m_doneMade && m_done.AddButton(this, IdDone, 0, CRect(), 0, CLoadStr(TextDone), 0, 32, 1)) {
        m_done.SetWindowText(CLoadStr(TextDone));
        m_done.EnableLargeFont(TRUE);
        m_done.ShowWindow(SW_SHOW);
        m_doneMade = true;
    }
    m_label.SetWindowText(CLoadStr(TextTitle));
    Layout();
    surfaceDialogsHost().SetMapOperator(PickOperator, this);
    return 1;
}

int CSurfaceToolbar::OnPickNotify(int code, const void* item, int /*extra*/, int kind)
{
    // Only a confirmed figure counts; points and other objects are ignored.
    if (code != kPickConfirmed || kind != 3 || !item)
        return 0;
    TakeFigure(static_cast<const FigInfo*>(item));
    return 1;
}

void CSurfaceToolbar::TakeFigure(const FigInfo* figure)
{
    CSurfaceVolumeDlg* volumes = VolumeDialog();
    if (!volumes || !figure)
        return;
    // Clearing first makes a new pick replace the former area instead of adding to it.
    volumes->ClearArea();
    for (const SegmentPnt* node = figure->first; node; node = node->next) {
        // Straight and spline nodes are vertices; an arc is replaced by the
        // chord through the point nodes around it.
        if (node->type == 0 || node->type == 6) {
            volumes->AddAreaVertex(node->pnt);
            continue;
        }
        // The prompt comes once for each skipped node, so a figure with three arcs shows it three
        // times.
        CPrompt prompt(CLoadStr(TextTitle), this);
        prompt.ShowMessage(CLoadStr(TextArcSkipped));
    }
    volumes->DrawArea(true);
}

void CSurfaceToolbar::OnDone()
{
    // Picking ends before the bar is hidden, so no further figure reaches it. ShowVolumes then
    // refills the dialog's combos and redraws its controls.
    surfaceDialogsHost().ResetMapOperator();
    surfaceDialogsHost().ShowSurfaceToolbar(0);
    if (CSurfaceVolumeDlg* volumes = VolumeDialog()) {
        volumes->ShowModeless(1);
        volumes->ShowVolumes();
    }
}

void CSurfaceToolbar::OnPaint(CDC& dc)
{
    (void)dc;
    Layout();
}

void CSurfaceToolbar::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    Layout();
}

void CSurfaceToolbar::Layout()
{
    const CRect client = GetClientRect();
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    const CHiDpi* dpi = QVGetBaseApp() ? QVGetBaseApp()->GetHiDpi() : nullptr;
    // The button takes at most half the bar. Unscaled, a bar 300 wide gives a button of 80 and a
    // label of 300 - 80 - 4 - 1 = 215; a bar 100 wide gives a button of 50 and a label of 45.
    const int buttonWidth = std::min(client.Width() / 2, dpi ? dpi->ScaleX(80) : 80);
    const int right = client.Width() - buttonWidth;
    if (m_doneMade)
        m_done.MoveWindow(right, 0, buttonWidth, client.Height());
    const int left = dpi ? dpi->ScaleX(4) : 4;
    m_label.MoveWindow(left, 0, std::max(0, right - left - 1), client.Height());
}

void InstallSurfaceToolbar()
{
    RegisterToolbarMaker(FrameBar::Surface,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CSurfaceToolbar(edge); });
}

void RemoveSurfaceToolbar()
{
    // A null maker takes the place of the one set by InstallSurfaceToolbar.
    RegisterToolbarMaker(FrameBar::Surface, nullptr);
}
