/*
 * Edits the surface settings in one dialog and picks the active surface in another, both working
 * through the shared surfaceDialogsHost(). The settings dialog copies the current values into its
 * controls when it opens and writes them back only on OK, once each filled and enabled field has
 * been parsed. Lengths are shown as formatted text and turned back into numbers by the host's
 * Units() object. The selection dialog keeps no surface list of its own: the surface manager fills
 * its combo, and the dialog can bring up that manager with the combo registered for refilling.
 */
#include "design/surface/dialogs/SurfaceSettingDlg.h"

#include "design/surface/dialogs/SurfaceDialogsHost.h"
#include "tools/base/QVBaseApp.h"
#include "design/surface/dialogs/SurfaceMgrDlg.h"
#include "design/surface/SurfaceQV.h"
#include "platform/surface/TwSurface.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

namespace {

enum Text {
    TextTitle = 15077,
    TextSelectTitle = 28781,
    TextStake = 28782,
    TextSurfaces = 28783,
    TextSelectNone = 28784,
    TextInterval = 28804,
    TextMinZ = 28805,
    TextGridSize = 28806,
    TextMaxSide = 28807,
    TextColours = 28808,
    TextGrid = 28809,
    TextPreserve = 28810,
    TextLimit = 28811,
};

// The tables run parallel to the control arrays: index i is the same setting in EditIds,
// EditTexts, m_edits and the metres array in OnOK, and the check tables match m_checks the same
// way. Reordering one alone would put a value under the wrong label or into the wrong setting.
constexpr UINT EditIds[4] = {CSurfaceSettingDlg::IdMinZ, CSurfaceSettingDlg::IdInterval,
                             CSurfaceSettingDlg::IdGridSize, CSurfaceSettingDlg::IdMaxSide};
constexpr int EditTexts[4] = {TextMinZ, TextInterval, TextGridSize, TextMaxSide};
constexpr UINT CheckIds[4] = {CSurfaceSettingDlg::IdColours, CSurfaceSettingDlg::IdGrid,
                              CSurfaceSettingDlg::IdPreserve, CSurfaceSettingDlg::IdLimit};
constexpr int CheckTexts[4] = {TextColours, TextGrid, TextPreserve, TextLimit};

QString Length(CSurfaceDialogsHost& host, double metres)
{
    return host.Units()->FormatLength(metres, 0, 1, 0, -1);
}

} // namespace

CSurfaceSettingDlg::CSurfaceSettingDlg(CWnd* pParent) : CXGDialog(TemplateId, pParent) {}

CSurfaceSettingDlg::~CSurfaceSettingDlg() = default;

// An id that is not in the table gives the first edit, the one for IdMinZ, and no error, so a
// wrong id would quietly read or change that field.
CEdit& CSurfaceSettingDlg::Edit(UINT id)
{
    for (int i = 0; i < 4; ++i)
        if (EditIds[i] == id)
            return m_edits[i];
    return m_edits[0];
}

CCheckBox& CSurfaceSettingDlg::Check(UINT id)
{
    for (int i = 0; i < 4; ++i)
        if (CheckIds[i] == id)
            return m_checks[i];
    return m_checks[0];
}

BOOL CSurfaceSettingDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(QStringLiteral("Surface_Settings.htm"));
    CXGDialog::OnInitDialog();
    // The controls start with empty rectangles; OnPaint gives them their places.
    for (int i = 0; i < 4; ++i) {
        m_labels[i].Create(this, CRect(), UINT(-1));
        m_labels[i].SetWindowText(CLoadStr(EditTexts[i]));
        m_edits[i].Create(this, CRect(), EditIds[i]);
        m_edits[i].LimitText(256);
        m_checks[i].Create(this, CRect(), CheckIds[i]);
        m_checks[i].SetWindowText(CLoadStr(CheckTexts[i]));
    }
    CSurfaceDialogsHost& host = surfaceDialogsHost();
    // Without a program the controls exist but stay blank, and OnOK then stores nothing.
    if (!host.HasProgram())
        return TRUE;
    m_interval = Length(host, host.ContourInterval());
    m_minZ = Length(host, host.MinZ());
    m_gridSize = Length(host, host.GridSize());
    m_maxSide = Length(host, host.MaxSide());
    m_preserve = host.PreserveTin() ? 1 : 0;
    m_colours = host.ColourFaces() ? 1 : 0;
    const int grid = twGetTinOrTgrid();
    // The box can show only 0 or 1, so any other engine value counts as 0, and OK then stores 0
    // unless the user ticks the box.
    m_grid = (grid == 0 || grid == 1) ? grid : 0;
    // The limit has no stored flag: a maximum side of exactly 0.0 means it is off. OnOK writes
    // that 0.0 when the box is unticked, so the box opens unticked the next time.
    m_limit = host.MaxSide() == 0.0 ? 0 : 1;
    Edit(IdInterval).SetWindowText(m_interval);
    Edit(IdMinZ).SetWindowText(m_minZ);
    Edit(IdGridSize).SetWindowText(m_gridSize);
    Edit(IdMaxSide).SetWindowText(m_maxSide);
    Check(IdColours).SetCheck(m_colours);
    Check(IdGrid).SetCheck(m_grid);
    Check(IdPreserve).SetCheck(m_preserve);
    Check(IdLimit).SetCheck(m_limit);
    // Works from m_grid and m_limit, so it has to follow their setting above.
    EnableEdits();
    SetLayoutNeeded(true);
    return TRUE;
}

void CSurfaceSettingDlg::OnPaint(CDC& dc)
{
    CXGDialog::OnPaint(dc);
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int row = DlgScaleY(22);
    const int width = client.Width() - 2 * gap;
    // With a client 208 wide and a gap of 4, width is 200: a label takes 120 and its edit the
    // remaining 80.
    const int labelWidth = width * 3 / 5;
    int y = client.top + GetHeaderHeight() + gap;
    for (int i = 0; i < 4; ++i) {
        m_labels[i].MoveWindow(client.left + gap, y, labelWidth, row);
        m_edits[i].MoveWindow(client.left + gap + labelWidth, y, width - labelWidth, row);
        y += row + gap;
    }
    for (int i = 0; i < 4; ++i) {
        m_checks[i].MoveWindow(client.left + gap, y, width, row);
        y += row;
    }
}

// Copies the boxes into the members. EnableEdits and OnOK look only at the members, so this must
// run first or they act on the state before the last click.
void CSurfaceSettingDlg::ReadChecks()
{
    m_colours = Check(IdColours).GetCheck();
    m_grid = Check(IdGrid).GetCheck();
    m_preserve = Check(IdPreserve).GetCheck();
    m_limit = Check(IdLimit).GetCheck();
}

void CSurfaceSettingDlg::EnableEdits()
{
    Edit(IdGridSize).EnableWindow(m_grid ? TRUE : FALSE);
    Edit(IdMaxSide).EnableWindow(m_limit ? TRUE : FALSE);
}

LRESULT CSurfaceSettingDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // These two boxes decide which edits can be typed in, so they are handled at once; the other
    // two are only read in OnOK.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED
        && (LOWORD(wParam) == IdGrid || LOWORD(wParam) == IdLimit)) {
        ReadChecks();
        EnableEdits();
        return 0;
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CSurfaceSettingDlg::OnOK()
{
    ReadChecks();
    CSurfaceDialogsHost& host = surfaceDialogsHost();
    if (host.HasProgram()) {
        // Every field is read before anything is kept: one bad entry keeps
        // the dialog open on it and leaves all the settings as they were.
        double metres[4] = {host.MinZ(), host.ContourInterval(), host.GridSize(), host.MaxSide()};
        for (int i = 0; i < 4; ++i) {
            const QString text = m_edits[i].GetWindowText().trimmed();
            // A blank or disabled field keeps the host's present value, which metres was filled
            // with. Text left in a disabled edit therefore cannot stop the dialog from closing.
            if (text.isEmpty() || !m_edits[i].IsWindowEnabled())
                continue;
            bool ok = false;
            const double v = host.Units()->RecallDistance(text, 0, 1, 0, nullptr, 0, 0, &ok);
            if (!ok) {
                CPrompt prompt(CLoadStr(TextTitle), this, 4);
                prompt.ShowMessage(QStringLiteral("%1: \"%2\" is not a distance.").arg(CLoadStr(EditTexts[i]), text));
                // Focus goes to the bad entry with its whole text selected, so typing replaces it.
                m_edits[i].SetFocus();
                m_edits[i].SetSel(0, -1);
                return;
            }
            metres[i] = v;
        }
        m_minZ = m_edits[0].GetWindowText();
        m_interval = m_edits[1].GetWindowText();
        m_gridSize = m_edits[2].GetWindowText();
        m_maxSide = m_edits[3].GetWindowText();
        host.SetMinZ(metres[0]);
        host.SetContourInterval(metres[1]);
        host.SetGridSize(metres[2]);
        // With the limit off 0.0 is stored although metres[3] still holds the former side, so that
        // length is not there when the limit is next switched on.
        host.SetMaxSide(m_limit == 1 ? metres[3] : 0.0);
        host.SetTinOrGrid(m_grid == 1 ? 1 : 0);
        host.SetPreserveTin(m_preserve);
        host.SetColourFaces(m_colours);
        host.SaveSettings();
    }
    CXGDialog::OnOK();
}

CSurfaceSelectDlg::CSurfaceSelectDlg(CWnd* pParent) : CXGDialog(TemplateId, pParent) {}

CSurfaceSelectDlg::~CSurfaceSelectDlg()
{
    // The manager may outlive this dialog: it must not refill a combo that is gone.
    CSurfaceMgrDlg* manager = surfaceDialogsHost().SurfaceManagerIfMade();
    // Another combo may have been registered since, so only this dialog's own is withdrawn.
    if (manager && manager->GetRefillCombo() == &m_combo)
        manager->SetRefillCombo(nullptr);
}

BOOL CSurfaceSelectDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextSelectTitle));
    SetButtonLayout(3);
    SetLeftButton(CLoadStr(TextStake), -1, -1);
    SetMiddleButton(CLoadStr(TextSurfaces), -1, -1);
    CXGDialog::OnInitDialog();
    m_combo.Create(this, CRect(), IdCombo);
    if (CSurfaceMgrDlg* manager = surfaceDialogsHost().SurfaceManager())
        manager->FillSurfaceCombo(&m_combo);
    SetLayoutNeeded(true);
    return TRUE;
}

void CSurfaceSelectDlg::OnPaint(CDC& dc)
{
    CXGDialog::OnPaint(dc);
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(6);
    m_combo.MoveWindow(client.left + gap, client.top + GetHeaderHeight() + gap, client.Width() - 2 * gap,
                       DlgScaleY(24));
}

void CSurfaceSelectDlg::OnOK()
{
    const int n = m_combo.GetCurSel();
    // The item data is the surface pointer itself. No selection gives a negative index, and that
    // and a null pointer both end in the prompt with the dialog still open.
    auto* surface = n >= 0 ? reinterpret_cast<SurfaceQV*>(m_combo.GetItemData(n)) : nullptr;
    if (!surface) {
        CPrompt prompt(GetTitle(), this);
        prompt.ShowMessage(CLoadStr(TextSelectNone));
        return;
    }
    surfaceDialogsHost().SetActiveSurface(surface);
    CXGDialog::OnOK();
}

BOOL CSurfaceSelectDlg::OnCommand(UINT id)
{
    if (id == IdSurfaces) {
        if (CSurfaceMgrDlg* manager = surfaceDialogsHost().SurfaceManager()) {
            // The combo is registered before the manager is shown and refreshed, and it stays
            // registered until the destructor withdraws it or another takes its place.
            manager->SetRefillCombo(&m_combo);
            manager->DestroyModeless();
            manager->ShowModeless(1);
            manager->RefreshSurfaceTree();
        }
        return TRUE;
    }
    return CXGDialog::OnCommand(id);
}
