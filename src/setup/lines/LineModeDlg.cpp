#include "setup/lines/LineModeDlg.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

#include "job/TDSRaw.h"
#include "setup/SetupCommon.h"
#include "setup/TraverseCtrl.h"
#include "setup/TraverseHost.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "ui/units/COrientate.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

using namespace setupcommon;

namespace {

constexpr int kMarkerKind = 1;
constexpr int kLineGroup = 1;
constexpr int kLineColour = 5;
constexpr int kAngOffsetLeft = 22664;

NDCView* mapView()
{
    TraverseCtrlHost& h = traverseHost();
    return h.mapView ? h.mapView() : nullptr;
}

CTDSRaw* rawFile()
{
    TraverseCtrlHost& h = traverseHost();
    return h.rawFile ? h.rawFile() : nullptr;
}

QString lengthOf(double v)
{
    return v == NOVALUE ? QString() : lengthText(v);
}

QString angleOf(double v)
{
    return v == NOVALUE ? QString() : angleText(v, 0);
}

double orZero(double v)
{
    return v == NOVALUE ? 0.0 : v;
}

} // namespace

double LineElevationAt(const Pnt& a, const Pnt& b, const Pnt& x)
{
    if (!a.HasZ() || !b.HasZ() || !a.HasXY() || !b.HasXY() || !x.HasXY())
        return NOVALUE;
    const double de = b.GetX() - a.GetX(), dn = b.GetY() - a.GetY();
    const double len2 = de * de + dn * dn;
    if (len2 == 0.0)
        return a.GetZ();
    // Beyond either end this is the farther-to-nearer extrapolation; between
    // the points that rule divides by almost nothing, this one does not.
    const double t = ((x.GetX() - a.GetX()) * de + (x.GetY() - a.GetY()) * dn) / len2;
    return a.GetZ() + t * (b.GetZ() - a.GetZ());
}

// ---- the frame ----------------------------------------------------------------------

CLineModeDlg::CLineModeDlg(UINT templateId, int slotCount, const Texts& texts, CWnd* parent)
    : CXGDialog(templateId, parent), m_slots(slotCount), m_texts(texts), m_grid(slotCount + 1, 6, 1, 0)
{
    for (int i = 0; i < m_slots; ++i)
        EmptySlotShot(i);
}

COrientate* CLineModeDlg::Orientation() const
{
    CQVBaseApp* app = QVGetBaseApp();
    auto* ctrl = app ? dynamic_cast<TraverseCtrl*>(app->GetTraverseCtrlBase()) : nullptr;
    return ctrl ? &ctrl->GetCurrentOrientation() : nullptr;
}

const Pnt* CLineModeDlg::StationPoint() const
{
    COrientate* o = Orientation();
    if (!o || !o->StationSet)
        return nullptr;
    const Pnt* s = o->GetStationPnt();
    return s && s->HasXY() ? s : nullptr;
}

void CLineModeDlg::EmptySlotShot(int index)
{
    Shot& s = m_slot[size_t(index)].shot;
    s.SetHA(NOVALUE);
    s.SetZA(NOVALUE);
    s.SetSD(NOVALUE);
}

bool CLineModeDlg::IsSlotComplete(int index) const
{
    return m_slot[size_t(index)].shot.HasDistance();
}

bool CLineModeDlg::CanCompute() const
{
    for (int i = 0; i < m_slots; ++i)
        if (!IsSlotComplete(i))
            return false;
    return true;
}

void CLineModeDlg::FillSlotPoint(int index)
{
    LineSlot& slot = m_slot[size_t(index)];
    slot.point.InitPnt();
    T2* t = driver();
    if (!t)
        return;
    t->ComputePointFromShot(slot.shot, &slot.point);
    slot.instrumentHeight = t->MetresToJob(t->GetTargetHeight(4));
}

void CLineModeDlg::ClearSlots(int index)
{
    m_current = index;
    for (int i = 0; i < m_slots; ++i) {
        EmptySlotShot(i);
        m_slot[size_t(i)].point.InitPnt();
    }
}

bool CLineModeDlg::TakeShot(const Shot& shot)
{
    // A shot while no slot is current (just after a clear) is the first;
    // nothing is ever written outside the slots.
    if (m_current < 0 || m_current >= m_slots)
        m_current = 0;
    m_slot[size_t(m_current)].shot = shot;
    if (!ShotUsable(shot)) {
        EmptySlotShot(m_current);
        return false;
    }
    FillSlotPoint(m_current);
    return true;
}

void CLineModeDlg::SetShot(const Shot* shot, int clear)
{
    if (clear)
        ClearSlots(-1);
    if (shot)
        TakeShot(*shot);
    else if (!clear)
        m_current = m_current > 0 ? m_current - 1 : -1;
}

void CLineModeDlg::FillGridRows()
{
    if (!m_grid.IsCreated())
        return;
    for (int i = 0; i < m_slots; ++i) {
        const LineSlot& slot = m_slot[size_t(i)];
        const bool complete = IsSlotComplete(i);
        const QString cells[5] = {
            complete ? angleOf(slot.shot.GetHA()) : QString(), complete ? angleOf(slot.shot.GetZA()) : QString(),
            complete ? lengthOf(slot.shot.GetSD()) : QString(), complete ? lengthOf(slot.shot.GetTH()) : QString(),
            complete ? lengthOf(slot.instrumentHeight) : QString()};
        for (int c = 0; c < 5; ++c)
            m_grid.SetItemText(i + 1, c + 1, cells[c]);
    }
    const QFontMetrics fm(m_grid.GetWidget()->font());
    for (int c = 0; c < 6; ++c) {
        int widest = 0;
        for (int r = 0; r <= m_slots; ++r)
            widest = std::max(widest, fm.horizontalAdvance(m_grid.GetItemText(r, c)));
        m_grid.SetColumnWidth(c, widest + DlgScaleX(12));
    }
    m_grid.Refresh();
}

void CLineModeDlg::SelectCurrentRow()
{
    if (m_grid.IsCreated() && m_current >= 0)
        m_grid.SetSelectedRange(m_current + 1, 0, m_current + 1, 5);
    if (m_caption.IsCreated() && m_current >= 0)
        m_caption.SetWindowText(CLoadStr(m_texts.prompt) + QStringLiteral(": ") + CLoadStr(m_texts.slotPrompt[size_t(m_current)]));
}

void CLineModeDlg::RefreshGrid()
{
    FillGridRows();
    if (m_advanceOnRefresh)
        m_current = m_current + 1 >= m_slots ? 0 : m_current + 1;
    SelectCurrentRow();
    if (CBottomButton* middle = GetMiddleButton())
        middle->EnableWindow(CanCompute());
}

void CLineModeDlg::OnGridClick(int row)
{
    // The next shot fills the clicked row's slot (the next opening moves the
    // index on by one, hence the step back).
    const int slot = row - 1;
    if (slot < 0 || slot >= m_slots)
        return;
    m_current = m_advanceOnRefresh ? slot - 1 : slot;
    SelectCurrentRow();
    if (!m_advanceOnRefresh)
        return;
    if (m_grid.IsCreated())
        m_grid.SetSelectedRange(row, 0, row, 5);
}

BOOL CLineModeDlg::OnInitDialog()
{
    SetTitle(CLoadStr(m_texts.title));
    SetMainGrid(&m_grid);
    m_bGridAutoFit = 0;
    SetButtonLayout(3);
    // The distance offset's text is also the instrument bar's measure
    // caption, which is empty there: the family's measure text stands in.
    const QString left = CLoadStr(m_texts.left);
    SetLeftButton(left.isEmpty() ? CLoadStr(kAngOffsetLeft) : left, -1, -1);
    SetMiddleButton(CLoadStr(m_texts.middle), -1, -1);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    SetHelpPage(QString::fromLatin1(m_texts.help));
    CXGDialog::OnInitDialog();

    // Placed by this dialog, not fitted by the base, which hides it then.
    m_grid.ShowWindow(SW_SHOW);
    m_caption.Create(this, CRect(), IdCaption, QString());
    m_grid.SetRowCount(m_slots + 1);
    m_grid.SetColumnCount(6);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetListMode(TRUE);
    m_grid.SetSingleRowSelection(TRUE);
    m_grid.SetEditable(FALSE);
    for (int c = 0; c < 6; ++c)
        m_grid.SetItemText(0, c, CLoadStr(m_texts.firstHeader + c));
    for (int i = 0; i < m_slots; ++i)
        m_grid.SetItemText(i + 1, 0, CLoadStr(m_texts.rows[size_t(i)]));
    RefreshGrid();

    if (NDCView* view = mapView()) {
        view->SetPromptText(QString(), 0);
        if (NDCModel* model = view->GetNdcModel()) {
            model->ClearConstructionLines(kLineGroup);
            model->ClearWorkAreaMarkers(kMarkerKind);
        }
    }
    m_relayout = true;
    SetLayoutNeeded(true);
    return TRUE;
}

BOOL CLineModeDlg::OnCommand(UINT id)
{
    if (id == XGDlg::IdMiddle) {
        OnCompute();
        return TRUE;
    }
    return CXGDialog::OnCommand(id);
}

LRESULT CLineModeDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr->idFrom == XGDlg::IdMainGrid && hdr->code == NM_CLICK) {
            OnGridClick(reinterpret_cast<const NM_GRIDVIEW*>(lParam)->iRow);
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

std::vector<int> CLineModeDlg::SketchPoints() const
{
    std::vector<int> out;
    for (int i = 0; i < m_slots; ++i)
        out.push_back(i);
    return out;
}

void CLineModeDlg::DrawSketch()
{
    NDCView* view = mapView();
    NDCModel* model = view ? view->GetNdcModel() : nullptr;
    if (!model)
        return;
    TraverseCtrlHost& h = traverseHost();
    const int bitmap = h.legacyHdBitmaps && h.legacyHdBitmaps() ? 3175 : 521;
    for (int i : SketchPoints()) {
        const LineSlot& slot = m_slot[size_t(i)];
        if (slot.shot.HasDistance() && slot.point.HasXY())
            model->DrawWorkAreaMarker(slot.point, bitmap, kMarkerKind, 0, nullptr, NOVALUE, 8, 0);
    }
    for (const auto& [a, b] : SketchLines()) {
        const LineSlot& sa = m_slot[size_t(a)];
        const LineSlot& sb = m_slot[size_t(b)];
        if (sa.shot.HasDistance() && sb.shot.HasDistance())
            model->DrawConstructionLine(&sa.point, &sb.point, kLineColour, 0, kLineGroup);
    }
}

void CLineModeDlg::OnOK()
{
    if (NDCView* view = mapView()) {
        const int slot = std::clamp(m_current, 0, m_slots - 1);
        view->SetPromptText(CLoadStr(m_texts.prompt) + QStringLiteral(": ") + CLoadStr(m_texts.slotPrompt[size_t(slot)]), 0);
    }
    BeforeMeasure();
    DrawSketch();
    CXGDialog::OnOK();
}

void CLineModeDlg::OnCancel()
{
    SetShot(nullptr, 1);
    CXGDialog::OnCancel();
}

BOOL CLineModeDlg::DestroyWindow()
{
    // The controller runs this object again: its controls are made afresh
    // with the next window.
    m_caption.DestroyWindow();
    m_grid.DestroyWindow();
    m_relayout = true;
    return CXGDialog::DestroyWindow();
}

int CLineModeDlg::portraitGap(bool landscape)
{
    // Portrait screens have room to set the member's controls further down.
    return landscape ? 4 : 30;
}

void CLineModeDlg::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (!base && !m_relayout)
        return;
    m_relayout = false;
    CRect area = GetClientRect();
    LayoutControls(area);
    CQVBaseApp* app = QVGetBaseApp();
    const bool landscape = app && app->IsLandscape();
    const int captionH = DlgScaleY(landscape ? 27 : 40);
    const int gridTop = area.top + DlgScaleY(landscape ? 30 : 50);
    const int gridH = std::min(DlgScaleY(landscape ? 78 : 80), std::max(0, int(area.bottom) - gridTop));
    m_caption.MoveWindow(area.left + DlgScaleX(2), area.top, area.Width() - DlgScaleX(4), captionH);
    m_grid.MoveWindow(area.left, gridTop, area.Width(), gridH);
    m_grid.ExpandColumnsToFit();
    // Every slot row in view.
    const int rowH = std::max(1, gridH / (m_slots + 1) - 1);
    for (int r = 0; r <= m_slots; ++r)
        m_grid.SetRowHeight(r, rowH);
    LayoutExtra(area, gridTop + gridH + DlgScaleY(portraitGap(landscape)));
}

void CLineModeDlg::ShowFailure()
{
    CPrompt prompt(GetTitle(), this, 4);
    prompt.ShowNotice(CLoadStr(m_texts.failure), QString(), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
}

QString CLineModeDlg::ShotNote(int index, const QString& tail) const
{
    const LineSlot& slot = m_slot[size_t(index)];
    CTDSRaw* raw = rawFile();
    const auto angle = [raw](double v) { return raw ? raw->FormatAngle(v) : QString::number(v); };
    QString note = QString::asprintf("HI%.3f,HR%.3f,AR", orZero(slot.instrumentHeight), orZero(slot.shot.GetTH()))
                   + angle(slot.shot.GetHA()) + QStringLiteral(",ZE") + angle(slot.shot.GetZA());
    if (slot.shot.HasDistance())
        note += QString::asprintf(",SD%.4f", slot.shot.GetSD());
    return note + QStringLiteral(",--") + tail;
}

void CLineModeDlg::WriteSlotNotes(CTDSRaw& raw)
{
    for (int i = 0; i < m_slots; ++i)
        raw.WriteNote(ShotNote(i, QStringLiteral("Pnt %1 of Line").arg(i + 1)));
}

void CLineModeDlg::OnCompute()
{
    if (!CanCompute())
        return;
    Pnt x;
    if (!ComputePoint(x))
        return;
    // The store screen proposes the controller's next point ID.
    CQVBaseApp* app = QVGetBaseApp();
    if (auto* ctrl = app ? dynamic_cast<TraverseCtrl*>(app->GetTraverseCtrlBase()) : nullptr)
        x.SetIdTxt(ctrl->GetNextPointIdText());
    TraverseCtrlHost& h = traverseHost();
    if (!h.editPoint || h.editPoint(x, 1, nullptr, QString(), nullptr) != 1)
        return;
    if (CTDSRaw* raw = rawFile()) {
        raw->WriteNote(CLoadStr(m_texts.rawTitle));
        WriteSlotNotes(*raw);
        raw->WriteSPRecord(x);
    }
    SetShot(nullptr, 1);
    RefreshGrid();
}

QString CLineModeDlg::FilledText(int textId, const QString& value)
{
    return CLoadStr(textId).replace(QStringLiteral("%1"), value);
}
