/*
 * Computes the volume between a surface and either a second surface or an elevation, and shows the
 * result as a text report. ShowVolumes fills the first combo, and UpdateControls then derives the
 * second combo and the state of the other controls from the mode, the area flag and the elevation.
 * Changes made by the user update those members first and then go through UpdateControls. The
 * area's vertices come from outside through ClearArea and AddAreaVertex, while the dialog is
 * hidden and the surface bar is up. OnOK gathers everything into one request for ComputeVolume.
 */
#include "design/surface/dialogs/SurfaceVolumeDlg.h"

#include "design/surface/SurfaceQV.h"
#include "design/surface/SurfaceSets.h"
#include "design/surface/dialogs/SurfaceDialogsHost.h"
#include "design/surface/dialogs/SurfaceMgrDlg.h"
#include "tools/Pnt.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

using namespace surfacesets;

namespace {

enum Text {
    TextTitle = 26645,
    TextCompute = 26646,
    TextTooFewVertices = 26647,
    TextRejected = 32117,
    TextFirst = 28800,
    TextSecond = 28801,
    TextElevation = 28802,
    TextAreaFlag = 28803,
    TextModeSurface = 28798,
    TextModeElevation = 28799,
};

// The area's lines have their own group, so clearing them leaves lines in other groups alone.
constexpr int AreaGroup = 0;

} // namespace

CSurfaceVolumeDlg::CSurfaceVolumeDlg(CWnd* pParent) : CXGDialog(TemplateId, pParent) {}

CSurfaceVolumeDlg::~CSurfaceVolumeDlg() = default;

BOOL CSurfaceVolumeDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(QStringLiteral("Volume_Calculation.htm"));
    SetButtonLayout(1);
    SetLeftButton(CLoadStr(TextCompute), -1, -1);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    CXGDialog::OnInitDialog();
    m_modeSurface.Create(this, CRect(), IdModeSurface);
    m_modeSurface.SetWindowText(CLoadStr(TextModeSurface));
    m_modeElevation.Create(this, CRect(), IdModeElevation);
    m_modeElevation.SetWindowText(CLoadStr(TextModeElevation));
    m_firstLabel.Create(this, CRect(), UINT(-1));
    m_firstLabel.SetWindowText(CLoadStr(TextFirst));
    m_first.Create(this, CRect(), IdFirst);
    m_secondLabel.Create(this, CRect(), UINT(-1));
    m_secondLabel.SetWindowText(CLoadStr(TextSecond));
    m_secondCombo.Create(this, CRect(), IdSecond);
    m_elevLabel.Create(this, CRect(), UINT(-1));
    m_elevLabel.SetWindowText(CLoadStr(TextElevation));
    m_elevEdit.Create(this, CRect(), IdElevation);
    m_elevEdit.LimitText(256);
    m_areaCheck.Create(this, CRect(), IdAreaFlag);
    m_areaCheck.SetWindowText(CLoadStr(TextAreaFlag));
    m_defineArea.Create(this, CRect(), IdDefineArea);
    m_defineArea.SetWindowText(QStringLiteral("Define Volume Area"));
    m_mode = IdModeElevation;
    SetLayoutNeeded(true);
    return TRUE;
}

void CSurfaceVolumeDlg::OnPaint(CDC& dc)
{
    CXGDialog::OnPaint(dc);
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int row = DlgScaleY(24);
    const int width = client.Width() - 2 * gap;
    // The label column is capped at a third of the width so that the fields keep at least two
    // thirds on a narrow screen.
    const int labelWidth = std::min(DlgScaleX(110), width / 3);
    int y = client.top + GetHeaderHeight() + gap;
    m_modeSurface.MoveWindow(client.left + gap, y, width, row);
    y += row;
    m_modeElevation.MoveWindow(client.left + gap, y, width, row);
    y += row + gap;
    // y is captured by reference, so each call moves the next row down and the order of the calls
    // is the order on screen.
    const auto labelled = [&](CStatic& label, CWnd& field) {
        label.MoveWindow(client.left + gap, y, labelWidth, row);
        field.MoveWindow(client.left + gap + labelWidth, y, width - labelWidth, row);
        y += row + gap;
    };
    labelled(m_firstLabel, m_first);
    labelled(m_secondLabel, m_secondCombo);
    labelled(m_elevLabel, m_elevEdit);
    m_areaCheck.MoveWindow(client.left + gap, y, width / 2, row);
    // Taking width - width / 2 gives the odd pixel to the button: a width of 201 splits into 100
    // and 101.
    m_defineArea.MoveWindow(client.left + gap + width / 2, y, width - width / 2, row);
}

// The item data is the surface pointer; null means that nothing is selected.
SurfaceQV* CSurfaceVolumeDlg::Chosen(CComboBox& combo) const
{
    const int n = combo.GetCurSel();
    return n >= 0 ? reinterpret_cast<SurfaceQV*>(combo.GetItemData(n)) : nullptr;
}

void CSurfaceVolumeDlg::SetMode(UINT mode)
{
    // Any id other than IdModeSurface selects the elevation mode, so m_mode holds one of two
    // values.
    m_mode = mode == IdModeSurface ? IdModeSurface : IdModeElevation;
    UpdateControls();
}

void CSurfaceVolumeDlg::SetAreaFlag(int on)
{
    // Reduced to 0 or 1 because other methods compare the flag with 1.
    m_areaFlag = on ? 1 : 0;
    UpdateControls();
}

// Must run when the dialog is shown, since OnInitDialog leaves the combos empty. With no surface
// the compute button is disabled. With one there is nothing to compare it with, so the mode falls
// back to elevation and stays there until the user changes it, even if a second surface is loaded
// later.
void CSurfaceVolumeDlg::ShowVolumes()
{
    CSurfaceMgrDlg* manager = surfaceDialogsHost().SurfaceManager();
    if (manager)
        manager->FillSurfaceCombo(&m_first);
    if (CWnd* compute = GetLeftButton())
        compute->EnableWindow(m_first.GetCount() > 0 ? TRUE : FALSE);
    const bool two = m_first.GetCount() >= 2;
    m_modeSurface.EnableWindow(two ? TRUE : FALSE);
    if (!two)
        m_mode = IdModeElevation;
    UpdateControls();
}

void CSurfaceVolumeDlg::UpdateControls()
{
    // The mode and the flag can be set before the window exists; they are then only stored.
    if (!m_first.IsCreated())
        return;
    // The second combo is filled anew on each pass, because the pass before took out whatever was
    // the first surface then.
    CSurfaceDialogsHost& host = surfaceDialogsHost();
    if (CSurfaceMgrDlg* manager = host.SurfaceManager())
        manager->FillSurfaceCombo(&m_secondCombo);
    // The second combo never offers the first surface.
    if (SurfaceQV* first = Chosen(m_first)) {
        for (int n = 0; n < m_secondCombo.GetCount(); ++n) {
            if (reinterpret_cast<SurfaceQV*>(m_secondCombo.GetItemData(n)) != first)
                continue;
            const int selected = m_secondCombo.GetCurSel();
            // The entries to keep are copied with their data before the reset, then added again.
            // The data is attached at the index that AddString returns, so text and surface stay
            // together.
            QList<QPair<QString, std::intptr_t>> keep;
            for (int i = 0; i < m_secondCombo.GetCount(); ++i)
                if (i != n)
                    keep.append({m_secondCombo.GetLBText(i), m_secondCombo.GetItemData(i)});
            m_secondCombo.ResetContent();
            for (const auto& [text, data] : keep)
                m_secondCombo.SetItemData(m_secondCombo.AddString(text), data);
            // Indexes after the removed entry drop by one. With A, B, C and B as the first
            // surface, n is 1: a selected C moves from 2 to 1 and is still C, a selected A stays
            // at 0, and a selected B gives way to A at 0. No selection, -1, stays -1.
            const int again = selected == n ? 0 : (selected > n ? selected - 1 : selected);
            if (m_secondCombo.GetCount() > 0)
                m_secondCombo.SetCurSel(again);
            break;
        }
    }
    m_elevText = host.HasProgram() ? host.Units()->FormatLength(m_elevation, 0, 1, 0, -1) : QString::number(m_elevation);
    const bool bySurface = m_mode == IdModeSurface;
    m_secondCombo.EnableWindow(bySurface && m_secondCombo.GetCount() > 0 ? TRUE : FALSE);
    m_elevEdit.EnableWindow(bySurface ? FALSE : TRUE);
    m_defineArea.EnableWindow(m_areaFlag ? TRUE : FALSE);
    // Every update redraws or erases the outline, so the map follows the area flag.
    DrawArea(m_areaFlag == 1);
    m_modeSurface.SetCheck(bySurface ? 1 : 0);
    m_modeElevation.SetCheck(bySurface ? 0 : 1);
    m_areaCheck.SetCheck(m_areaFlag);
    // The text is written from m_elevation, so typed text has to be parsed before this runs or it
    // is lost.
    m_elevEdit.SetWindowText(m_elevText);
}

void CSurfaceVolumeDlg::ParseElevation()
{
    CSurfaceDialogsHost& host = surfaceDialogsHost();
    if (!host.HasProgram())
        return;
    bool ok = false;
    const double value = host.Units()->RecallDistance(m_elevEdit.GetWindowText(), 0, 1, 1, nullptr, 0, 0, &ok);
    if (ok)
        m_elevation = value;
}

// Only the list is emptied; lines already on the map stay until DrawArea runs.
void CSurfaceVolumeDlg::ClearArea()
{
    m_area.clear();
}

void CSurfaceVolumeDlg::AddAreaVertex(const Pnt& p)
{
    m_area.append(p);
}

const Pnt* CSurfaceVolumeDlg::GetAreaVertex(int n) const
{
    // The pointer leads into m_area, so it must not be kept across ClearArea or AddAreaVertex.
    return (n >= 0 && n < m_area.size()) ? &m_area[n] : nullptr;
}

void CSurfaceVolumeDlg::DrawArea(bool draw)
{
    NDCModel* model = surfaceDialogsHost().Model();
    if (!model)
        return;
    // The old lines go first in every case, so DrawArea(false) erases, and a redraw does not pile
    // up lines.
    model->ClearConstructionLines(AreaGroup);
    if (draw && m_area.size() >= 2) {
        for (int i = 1; i < m_area.size(); ++i)
            model->DrawConstructionLine(&m_area[i - 1], &m_area[i], 1, 1, AreaGroup);
        // The closing side is drawn apart from the others and with a different argument. Vertices
        // A, B, C give A-B and B-C in the loop and C-A here. Fewer than two vertices draw nothing.
        model->DrawConstructionLine(&m_area.last(), &m_area.first(), 1, 8, AreaGroup);
    }
    if (NDCView* view = QVGetBaseApp()->GetHoopsView())
        view->SafeUpdate(0);
}

void CSurfaceVolumeDlg::OnDefineArea()
{
    CSurfaceDialogsHost& host = surfaceDialogsHost();
    if (!host.HasProgram())
        return;
    host.SetActiveSurface(Chosen(m_first));
    // The surface bar takes the picked figure as the area and brings this
    // dialog back with Done.
    host.ShowSurfaceToolbar(1);
    // The dialog is hidden and not ended, because the bar puts the picked vertices into this same
    // object.
    HideModeless();
}

void CSurfaceVolumeDlg::OnOK()
{
    SurfaceQV* first = Chosen(m_first);
    if (!first)
        return;
    // Reads the edit again for text typed since it last lost the focus; text that does not parse
    // leaves the former elevation in use.
    ParseElevation();
    // In elevation mode the second name stays empty, even if the disabled combo still has a
    // selection.
    SurfaceQV* second = m_mode == IdModeSurface ? Chosen(m_secondCombo) : nullptr;
    VolumeRequest request;
    request.first = first->getNameChar();
    request.second = second ? second->getNameChar() : QByteArray();
    request.elevation = m_elevation;
    request.useArea = m_areaFlag == 1;
    // The vertices are copied even when the flag is off; useArea tells whether they count.
    for (const Pnt& p : m_area)
        request.area.append(TwPoint{p.X, p.Y, p.Z});
    double r[5];
    switch (ComputeVolume(request, r)) {
    case VolumeOutcome::TooFewVertices: {
        CPrompt prompt(GetTitle(), this);
        prompt.ShowMessage(CLoadStr(TextTooFewVertices));
        return;
    }
    case VolumeOutcome::Rejected: {
        // Told for an area too: a silent end would look like nothing happened.
        CPrompt prompt(CLoadStr(TextTitle), this);
        prompt.ShowMessage(CLoadStr(TextRejected) + first->getName());
        return;
    }
    case VolumeOutcome::Done: break;
    }
    // Reached only on Done, so r is read only after a finished computation, and a failed one
    // leaves the former report in place. The dialog stays open afterwards for another computation,
    // since the base OnOK is not called.
    m_lastReport = VolumeReport(first->getName(), second ? second->getName() : QString(), m_elevation, r);
    CTextDlg text(this);
    text.SetHelpPage(QStringLiteral("Volume_Calculation.htm"));
    text.ShowText(GetTitle(), m_lastReport, 0, QString());
    surfaceDialogsHost().AppendCogoHistory(GetTitle() + QStringLiteral("\r\n") + m_lastReport);
}

void CSurfaceVolumeDlg::OnCancel()
{
    HideModeless();
    CSurfaceDialogsHost& host = surfaceDialogsHost();
    if (!host.HasProgram())
        return;
    // The first surface becomes the active one before the manager is shown and its tree refreshed.
    host.SetActiveSurface(Chosen(m_first));
    if (CSurfaceMgrDlg* manager = host.SurfaceManager()) {
        manager->ShowModeless(1);
        manager->RefreshSurfaceTree();
    }
    // Only the lines are taken off the map. The vertices stay in m_area, so the outline returns at
    // the next UpdateControls if the flag is still on.
    DrawArea(false);
}

LRESULT CSurfaceVolumeDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        // A new first surface has to leave the second combo, and the former one has to come back
        // to it.
        if (id == IdFirst && code == CBN_SELCHANGE) {
            UpdateControls();
            return 0;
        }
        if (code == BN_CLICKED) {
            switch (id) {
            // The two mode boxes act as a pair: SetMode leads to UpdateControls, which ticks one
            // and clears the other, so clicking a ticked box leaves it ticked.
            case IdModeSurface: SetMode(IdModeSurface); return 0;
            case IdModeElevation: SetMode(IdModeElevation); return 0;
            case IdAreaFlag: SetAreaFlag(m_areaCheck.GetCheck()); return 0;
            case IdDefineArea: OnDefineArea(); return 0;
            default: break;
            }
        }
        if (id == IdElevation && code == EN_KILLFOCUS) {
            // Parsing comes before the update, which then shows the value in its standard format,
            // or the last good value if the text could not be read.
            ParseElevation();
            UpdateControls();
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}
