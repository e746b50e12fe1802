/*
 * Edits the zones of a road template, one side at a time, in a grid with an optional cross-section
 * below it. Open takes the template from the alignment and keeps a backup; edits go straight into
 * the live zones, so OK has nothing to copy and Cancel restores the backup. FillZoneList lists the
 * zones that cover m_station in priority order and stores the Zone pointer in its row, so code
 * that deletes zones of the shown side must refill the grid. ToControls and FromControls carry the
 * station between m_station, slider and edit field, and Close releases the pointers and wakes the
 * owner.
 */
#include "roads/TemplateTool.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "design/AlignmentQV.h"
#include "design/GradeModelQV.h"
#include "design/ZonesQV.h"
#include "platform/graphics/Kit.h"
#include "platform/mfc/CmdUI.h"
#include "roads/AlignEditor.h"
#include "roads/RoadScene.h"
#include "roads/RoadTexts.h"
#include "roads/ZoneEditorDlg.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/GridCell.h"
#include "tools/lx/StaEquation.h"
#include "tools/lx/Zone.h"
#include "tools/lx/Zones.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "view/DoublePrecision.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"

namespace {

constexpr COLORREF kReadOnly = RGB(230, 230, 230);
constexpr int kImageList = 430;
constexpr int kImageMarker = 28;
// Code of the left side in a Zones object, where the right side is 1. m_side uses another scale, 1
// for left and 0 for right.
constexpr int kSideLeft = 2;
// Marks input that gave no station; FromControls then leaves m_station as it was.
constexpr double kNoStation = -99999999.0;
constexpr int kTextSlope = 25799;
constexpr int kTextOffset = 25800;

QString slopeText(double v) { return QString::asprintf("%.3f%%", v); }

bool readDistance(const QString& text, double* value) { return roadtext::ReadDistance(text, value); }
double readNumber(const QString& text) { return roadtext::ReadNumber(text); }

std::vector<Zone*> byPriority(const Zones* side)
{
    std::vector<Zone*> out;
    if (!side)
        return out;
    // Each step asks for the zone that follows the last priority. With zones at 1000 and 2000 the
    // calls pass 0, 1000 and 2000, and the null after that ends the walk. Zones therefore need
    // priorities above 0 to be found.
    for (Zone* z = side->getZoneByPriority(0); z; z = side->getZoneByPriority(z->getPriority())) {
        out.push_back(z);
        // Stops a walk that comes back to earlier zones: a side with 3 zones ends at the fourth
        // entry at the latest.
        if (out.size() > size_t(side->zone().size()))
            break;
    }
    return out;
}

int vertType(const Zone* z, bool end)
{
    // A zone without a type counts as 1, where the vertical value is a slope in percent of the
    // width. With another type the value is a height offset.
    if (end)
        return z->hasValue_EndVertType() ? z->getEndVertType() : 1;
    return z->hasValue_StartVertType() ? z->getStartVertType() : 1;
}

} // namespace

CTemplateTool::CTemplateTool(CWnd* pParent)
    : CXGDialog(TemplateId, pParent), m_grid(std::make_unique<CGridCtrl>())
{
    // The menu's entries that act on the selected zone are greyed without one.
    for (UINT id : {UINT(CmdUp), UINT(CmdDown), UINT(CmdDelete)})
        MapUpdateCommand(id, [this](CCmdUI* ui) { ui->Enable(m_selected != nullptr); });
    MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        // FillZoneList raises m_filling while it writes cells, so notifications from its own work
        // are not taken for edits by the user.
        if (!nm || nm->hdr.idFrom != XGDlg::IdMainGrid || m_filling)
            return 0;
        if (nm->hdr.code == NM_CLICK)
            OnGridClick(nm->iRow, nm->iColumn);
        else if (nm->hdr.code == GVN_ENDLABELEDIT)
            OnEndLabelEdit(nm->iRow, nm->iColumn);
        return 0;
    });
    MapMessage(WM_HSCROLL, [this](WPARAM wParam, LPARAM) -> LRESULT {
        // The slider is passed on directly, since this dialog has no other scroll bar to tell
        // apart.
        OnHScroll(LOWORD(wParam), HIWORD(wParam), &m_slider);
        return 0;
    });
}

CTemplateTool::~CTemplateTool() = default;

BOOL CTemplateTool::OnInitDialog()
{
    SetTitle(CLoadStr(25777));
    CQVBaseApp* app = QVGetBaseApp();
    if (app && !app->IsLandscape()) {
        SetLeftButton(QString(), -1, -1);
        SetRightButton(QString(), -1, -1);
    }
    SetMainGrid(m_grid.get());
    SetHelpPage(QStringLiteral("manual_entry_template.htm"));
    CXGDialog::OnInitDialog();
    m_menu.Initialize(this, IdMenu, 0, CLoadStr(25778), 0);
    m_menu.SetMenu(MenuZones);
    const UINT checks[3] = {IdCheckA, IdCheckB, IdCheckC};
    for (int i = 0; i < 3; ++i) {
        m_checks[i].Initialize(this, checks[i], 0, CLoadStr(25780 + i), 1);
        m_checks[i].SetCheck(0);
        m_checks[i].ShowWindow(SW_HIDE);
    }
    m_drawing.Initialize(this, IdDrawing, 0, CLoadStr(25783), 1);
    m_drawing.SetCheck(0);
    m_leftRadio.Create(this, CRect(0, 0, DlgScaleX(60), DlgScaleY(16)), IdLeft, CLoadStr(92290));
    m_rightRadio.Create(this, CRect(0, 0, DlgScaleX(60), DlgScaleY(16)), IdRight, CLoadStr(92291));
    m_atStationBox.Create(this, CRect(0, 0, DlgScaleX(90), DlgScaleY(16)), IdAtStation, CLoadStr(92292));
    m_leftRadio.SetWindowText(CLoadStr(92290));
    m_rightRadio.SetWindowText(CLoadStr(92291));
    m_atStationBox.SetWindowText(CLoadStr(92292));
    m_stationEdit.Create(this, CRect(DlgScaleX(2), 0, DlgScaleX(120), DlgScaleY(20)), IdStation);
    m_stationEdit.Init(256);
    m_slider.Create(this, CRect(DlgScaleX(2), 0, DlgScaleX(120), DlgScaleY(18)), IdSlider);
    m_panel.Create(this, CRect(), IdPanel);
    m_panel.AttachView();
    m_images.Create(kImageList, 16, RGB(255, 255, 255));
    m_images.ScaleTo(DlgScaleX(16));
    m_grid->SetImageList(&m_images);
    m_layoutDirty = true;
    return FALSE;
}

void CTemplateTool::Open(AlignmentQV* alignment, CAlignEditorOwner* owner)
{
    m_template = alignment ? alignment->RoadStaking().templ : nullptr;
    m_backup.reset();
    if (m_template) {
        // Taken before any edit, because the edits below change the template itself and Cancel has
        // nothing else to go back to.
        m_backup = std::make_unique<GradeSurfaceQV>();
        m_backup->CopyFrom(*m_template);
        SetTitle(CLoadStr(25795) + m_template->getName());
    }
    m_owner = owner;
    m_accepted = 0;
    m_selected = nullptr;
    m_markedRow = 0;
    m_leftList = m_rightList = nullptr;
    if (m_template) {
        // Sides are recognised by their code, not by their position in the list. A missing side
        // leaves its pointer null, and the list for it stays empty.
        for (Object* o : m_template->GetZonesCollection()->list()) {
            auto* side = dynamic_cast<Zones*>(o);
            if (!side)
                continue;
            if (side->getSide() == kSideLeft)
                m_leftList = side;
            else if (side->getSide() == 1)
                m_rightList = side;
        }
    }
    // The alignment the template names; the one passed in only gave the template.
    m_alignment = m_template && m_template->GetLXDocParent() && m_template->hasValue_AlignmentRef()
                      ? m_template->GetAlignment()
                      : nullptr;
    if (m_alignment) {
        m_station = m_alignment->hasValue_StaStart() ? m_alignment->getStaStart() : 0.0;
        // The slider works in whole units. A start of 100.7 with a length of 50 gives the range
        // 100 to 150, so its lowest position lies just before the alignment; OnHScroll corrects
        // that.
        m_slider.SetRange(int(m_station), int(m_station + m_alignment->GetLength()), FALSE);
    } else {
        m_station = 0.0;
        m_slider.SetRange(0, 0, FALSE);
    }
    m_leftRadio.SetCheck(1);
    m_rightRadio.SetCheck(0);
    m_side = 1;
    // Has to come before DrawTemplate, because it sets m_current, which the drawing uses.
    FillZoneList(nullptr, false);
    DrawTemplate();
    // Must precede OnAtStation, which reads the controls back: a text left from an earlier opening
    // would otherwise overwrite the new station.
    ToControls();
    OnAtStation();
    m_layoutDirty = true;
    SetLayoutNeeded(true);
    Invalidate(FALSE);
}

void CTemplateTool::ToControls()
{
    if (!m_stationEdit.IsCreated())
        return;
    if (m_station != kNoStation) {
        const double shown = m_alignment ? m_alignment->InternalToDisplayStation(m_station, 0, nullptr) : m_station;
        m_stationText = roadtext::Station(shown);
    }
    m_slider.SendMessage(TBM_SETPOS, TRUE, LPARAM(int(m_station)));
    m_stationEdit.SetWindowText(m_stationText);
    m_atStationBox.SetCheck(m_atStation);
}

void CTemplateTool::FromControls()
{
    if (!m_stationEdit.IsCreated())
        return;
    m_stationText = m_stationEdit.GetWindowText();
    m_atStation = m_atStationBox.GetCheck();
    // The marker survives unless one of the branches below delivers a station. An empty field
    // means station 0.
    double value = kNoStation;
    if (m_stationText.trimmed().isEmpty()) {
        value = 0.0;
    } else if (m_alignment) {
        QString error;
        if (m_alignment->ParseStation(m_stationText, &value, &error) != 1) {
            roadtext::ShowStationError(error);
            // Reset after a failed parse, so that a value the parser may have written is not taken
            // over.
            value = kNoStation;
        }
    } else {
        readDistance(m_stationText, &value);
    }
    if (value != kNoStation)
        m_station = value;
}

void CTemplateTool::OnHScroll(UINT code, UINT /*pos*/, CWnd* /*bar*/)
{
    // The position comes from the control, not from the message parameter.
    m_station = double(m_slider.SendMessage(TBM_GETPOS));
    // Lifts the whole-unit position to the true start: with a start of 100.7, position 100 becomes
    // 100.7.
    if (m_alignment && m_alignment->hasValue_StaStart() && m_station < m_alignment->getStaStart())
        m_station = m_alignment->getStaStart();
    DrawTemplate();
    // The cross-section follows the thumb during the drag, while the list waits for its end.
    if (code == TB_ENDTRACK)
        FillZoneList(m_selected, true);
    ToControls();
}

void CTemplateTool::OnStationKillFocus()
{
    FromControls();
    // Writes the accepted station back in standard form and moves the slider; after unreadable
    // input it brings back the old station.
    ToControls();
    DrawTemplate();
    FillZoneList(m_selected, true);
}

void CTemplateTool::OnAtStation()
{
    FromControls();
    // The station can be entered just while the box is ticked. The zone list is filtered by
    // m_station in both states; the box decides whether values at the station or start values are
    // shown.
    m_stationEdit.EnableWindow(m_atStation == 1);
    m_slider.EnableWindow(m_atStation == 1);
    FillZoneList(m_selected, true);
    DrawTemplate();
}

int CTemplateTool::ZonesAtStation() const
{
    int n = 0;
    // This must stay the same test as in FillZoneList, both ends included, because the count
    // decides whether its rows can be reused.
    for (const Zone* z : byPriority(m_current))
        n += z->getStaStart() <= m_station && m_station <= z->getStaEnd();
    return n;
}

void CTemplateTool::SetKindCells(int row, int kind)
{
    CGridCtrl& g = *m_grid;
    // The cell of the zone's own kind takes input; the other shows a derived value and is grey.
    g.SetCellReadOnly(row, ColSlope, kind == 1 ? FALSE : TRUE, kind == 1 ? CLR_DEFAULT : kReadOnly);
    g.SetCellReadOnly(row, ColOffset, kind == 1 ? TRUE : FALSE, kind == 1 ? kReadOnly : CLR_DEFAULT);
}

void CTemplateTool::FillZoneList(const Zone* focus, bool inPlace)
{
    CGridCtrl& g = *m_grid;
    // The side shown is settled here, so AddZone, ClearSide and the drawing work on the list last
    // filled.
    m_current = m_side == 1 ? m_leftList : m_rightList;
    // Rows are reused only while they match the zones at the station.
    if (inPlace && ZonesAtStation() != g.GetRowCount() - 1)
        inPlace = false;
    m_filling = true;
    if (!inPlace) {
        g.DeleteAllItems();
        g.SetEditable(TRUE);
        g.SetColumnCount(5);
        g.SetRowCount(1);
        g.SetFixedRowCount(1);
        g.SetFixedColumnCount(0);
        g.SetImageList(&m_images);
        const int headers[5] = {m_side == 1 ? 25796 : 25797, 25798, 25784, kTextSlope, kTextOffset};
        for (int c = 0; c < 5; ++c)
            g.SetItemText(0, c, CLoadStr(headers[c]));
    }
    int row = 0, focusRow = 0;
    for (Zone* z : byPriority(m_current)) {
        if (!(z->getStaStart() <= m_station && m_station <= z->getStaEnd()))
            continue;
        double w = 0.0, v = 0.0;
        int k = 1;
        // At a station the values are taken there, and getVertValueAtSta also reports the type
        // through k. Otherwise the values at the zone's start are shown, the ones that can be
        // edited.
        if (m_atStation == 1) {
            w = z->getWidthAtSta(m_station);
            v = z->getVertValueAtSta(m_station, &k);
        } else {
            w = z->getStartWidth();
            v = z->getStartVertValue();
            k = vertType(z, false);
        }
        const double slope = k == 1 ? v : CZoneEditorDlg::SlopePercent(w, v);
        // A slope turns into a height through the width: 3.5 wide at 2 % gives 3.5 * 2 * 0.01 =
        // 0.07.
        const double offset = k == 1 ? w * v * 0.01 : v;
        row = inPlace ? row + 1 : g.InsertRow(QString());
        // A reused row may still be locked from the view at a station, so its cells are opened
        // before the rules for this fill apply.
        for (int c = 0; c < 5; ++c)
            g.SetCellReadOnly(row, c, FALSE, CLR_DEFAULT);
        g.SetItemImage(row, 0, row == m_markedRow ? kImageMarker : -1);
        // Set for reused rows too, since an equal number of rows does not mean the same zones.
        g.SetItemData(row, 0, LPARAM(z));
        g.SetItemEditEx(row, 0, 0, 1);
        g.SetItemText(row, ColName, z->getName());
        g.SetItemText(row, ColWidth, roadtext::Length(std::fabs(w)));
        g.SetItemText(row, ColSlope, slopeText(slope));
        g.SetItemText(row, ColOffset, roadtext::Length(offset));
        // A reused row already has its combo cell; it is created just where it is missing.
        if (!dynamic_cast<CGridCellCombo*>(g.GetCell(row, ColKind)))
            g.SetCellType<CGridCellCombo>(row, ColKind);
        if (auto* combo = dynamic_cast<CGridCellCombo*>(g.GetCell(row, ColKind))) {
            combo->SetOptions({CLoadStr(kTextSlope), CLoadStr(kTextOffset)});
            combo->SetStyle(3);
        }
        g.SetItemText(row, ColKind, CLoadStr(k == 1 ? kTextSlope : kTextOffset));
        SetKindCells(row, k);
        // Values at a station are read-only. This has to follow SetKindCells, which opens one of
        // the two value cells.
        if (m_atStation == 1)
            for (int c = 0; c < 5; ++c)
                g.SetCellReadOnly(row, c, TRUE, kReadOnly);
        if (z == focus)
            focusRow = row;
    }
    // Row 0 is the header, so a focusRow of 0 means that the wanted zone is not in the list.
    if (focusRow >= 1)
        g.SetFocusCell(focusRow, ColWidth);
    m_filling = false;
    g.Refresh();
    m_layoutDirty = true;
    Invalidate(FALSE);
}

void CTemplateTool::OnGridClick(int row, int col)
{
    CGridCtrl& g = *m_grid;
    if (row < 1 || row >= g.GetRowCount())
        return;
    // The marked row may lie outside a list that has been refilled with fewer zones.
    if (m_markedRow >= 1 && m_markedRow < g.GetRowCount())
        g.SetItemImage(m_markedRow, 0, -1);
    g.SetItemImage(row, 0, kImageMarker);
    g.Refresh();
    m_selected = reinterpret_cast<Zone*>(g.GetItemData(row, 0));
    m_markedRow = row;
    // The selected zone has its own marker in the cross-section, which moves with the selection.
    if (m_drawing.GetCheck())
        DrawTemplate();
    // A click on the kind opens its choice at once.
    if (col == ColKind && g.IsCellEditable(row, col))
        g.EditCell(row, col);
}

void CTemplateTool::OnEndLabelEdit(int row, int col)
{
    CGridCtrl& g = *m_grid;
    if (row < 1 || row >= g.GetRowCount())
        return;
    auto* z = reinterpret_cast<Zone*>(g.GetItemData(row, 0));
    if (!z)
        return;
    const QString text = g.GetItemText(row, col);
    // The width before the edit: the width case falls back on it, and the other cases use it to
    // convert between slope and offset. Values are written to the start and the end alike, so an
    // edit here makes that quantity constant along the zone.
    const double startW = z->getStartWidth();
    switch (col) {
    case ColName: z->setName(text); break;
    case ColWidth: {
        double w = 0.0;
        readDistance(text, &w);
        // Zero and negative widths are refused, and w starts at 0.0 for text that gives no number;
        // the old width is then shown again.
        if (w > 0.0) {
            z->setStartWidth(w);
            z->setEndWidth(w);
            g.SetItemText(row, ColWidth, roadtext::Length(w));
            // The zone keeps its vertical value and the derived cell follows the new width. At 2
            // %, widening to 4 shows an offset of 0.08; a zone with an offset gets a new slope
            // instead.
            if (vertType(z, false) == 1)
                g.SetItemText(row, ColOffset, roadtext::Length(w * z->getStartVertValue() * 0.01));
            else
                g.SetItemText(row, ColSlope, slopeText(CZoneEditorDlg::SlopePercent(w, z->getStartVertValue())));
        } else {
            g.SetItemText(row, ColWidth, roadtext::Length(std::fabs(startW)));
        }
        break;
    }
    case ColKind: {
        const int kind = text == CLoadStr(kTextSlope) ? 1 : 2;
        // The old type has to be read before it is set below, since it tells whether the value
        // needs converting.
        const int old = vertType(z, false);
        // Changing the kind keeps the height at the start: 5 wide at 4 % becomes an offset of 0.2.
        // Choosing the same kind again converts nothing.
        if (kind == 2 && old == 1) {
            const double v = startW * z->getStartVertValue() * 0.01;
            z->setStartVertValue(v);
            z->setEndVertValue(v);
        } else if (kind == 1 && old != 1) {
            const double v = CZoneEditorDlg::SlopePercent(startW, z->getStartVertValue());
            z->setStartVertValue(v);
            z->setEndVertValue(v);
        }
        SetKindCells(row, kind);
        z->setStartVertType(kind);
        z->setEndVertType(kind);
        break;
    }
    case ColSlope: {
        const double v = readNumber(text);
        // No type is set here, because SetKindCells opens this cell just for zones whose value is
        // a slope.
        z->setStartVertValue(v);
        z->setEndVertValue(v);
        g.SetItemText(row, ColSlope, slopeText(v));
        g.SetItemText(row, ColOffset, roadtext::Length(startW * v * 0.01));
        break;
    }
    case ColOffset: {
        double v = 0.0;
        if (!readDistance(text, &v)) {
            // Unreadable: the zone keeps its value, shown again.
            const double kept = z->getStartVertValue();
            const bool slope = vertType(z, false) == 1;
            g.SetItemText(row, ColOffset, roadtext::Length(slope ? startW * kept * 0.01 : kept));
            break;
        }
        z->setStartVertValue(v);
        z->setEndVertValue(v);
        g.SetItemText(row, ColOffset, roadtext::Length(v));
        g.SetItemText(row, ColSlope, slopeText(CZoneEditorDlg::SlopePercent(startW, v)));
        break;
    }
    default: break;
    }
    g.Refresh();
    DrawTemplate();
    ToControls();
}

BOOL CTemplateTool::OnCommand(UINT id)
{
    switch (id) {
    case IdMenu: m_menu.OpenMenu(); return TRUE;
    case IdLeft: SelectSide(1); return TRUE;
    case IdRight: SelectSide(0); return TRUE;
    case IdAtStation: OnAtStation(); return TRUE;
    case CmdAdd: AddZone(); return TRUE;
    case CmdDelete: DeleteZone(); return TRUE;
    case CmdClearSide: ClearSide(); return TRUE;
    case CmdCopyLeftToRight: CopySide(m_leftList, m_rightList, 25790); return TRUE;
    case CmdCopyRightToLeft: CopySide(m_rightList, m_leftList, 25793); return TRUE;
    case CmdUp: Move(-1); return TRUE;
    case CmdDown: Move(1); return TRUE;
    case CmdEditZone:
        if (m_selected) {
            OpenZoneEditor(m_selected);
        } else {
            CPrompt prompt(GetTitle(), nullptr, 4);
            prompt.ShowMessage(CLoadStr(25785));
        }
        return TRUE;
    case IdDrawing:
        m_layoutDirty = true;
        SetLayoutNeeded(true);
        Invalidate(FALSE);
        // Laid out at once instead of at the next paint, so the panel has its size before
        // DrawTemplate fits the camera to it.
        Layout();
        if (m_drawing.GetCheck())
            DrawTemplate();
        return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

LRESULT CTemplateTool::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Leaving the station field commits its text.
    if (message == WM_COMMAND && LOWORD(wParam) == IdStation && HIWORD(wParam) == EN_KILLFOCUS) {
        OnStationKillFocus();
        return 0;
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CTemplateTool::SelectSide(int left)
{
    m_side = left;
    m_leftRadio.SetCheck(left);
    m_rightRadio.SetCheck(!left);
    // The selected zone belongs to the side being left, and the delete and move commands would
    // otherwise still act on it.
    m_selected = nullptr;
    m_markedRow = 0;
    FillZoneList(nullptr, false);
    DrawTemplate();
}

QString CTemplateTool::SideName() const
{
    return CLoadStr(m_current == m_leftList ? 25802 : 25803);
}

bool CTemplateTool::Confirm(const QString& message, const QString& title)
{
    CPrompt prompt(title, nullptr, 4);
    return prompt.Prompt(message, 1) == 1;
}

void CTemplateTool::AddZone()
{
    // Without its alignment the template has no station range to give.
    if (!m_current || !m_alignment)
        return;
    auto* z = new Zone(m_current);
    // Collected before the new zone is appended, so the last entry is the lowest existing zone of
    // the side.
    const std::vector<Zone*> zones = byPriority(m_current);
    z->setName(CLoadStr(25805).arg(m_current->zone().size() + 1));
    const double start = m_alignment->hasValue_StaStart() ? m_alignment->getStaStart() : 0.0;
    z->setStaStart(start);
    // The zone spans the whole alignment, which keeps it in the list for any station between the
    // two ends.
    z->setStaEnd(start + m_alignment->GetLength());
    z->setStartWidth(0.0);
    z->setEndWidth(0.0);
    z->setStartVertType(1);
    z->setEndVertType(1);
    z->setStartVertValue(0.0);
    z->setEndVertValue(0.0);
    // A new zone goes to the end in steps of 1000: after 3000 comes 4000, and the first zone of a
    // side gets 1000.
    z->setPriority(zones.empty() ? 1000 : zones.back()->getPriority() + 1000);
    // From here the side's list holds the zone, and DeleteZone, ClearSide and CopySide free it
    // from there.
    m_current->zone().append(z);
    FillZoneList(z, false);
}

void CTemplateTool::DeleteZone()
{
    if (!m_selected || !m_current)
        return;
    if (!Confirm(CLoadStr(25809).arg(SideName(), m_selected->getName()), GetTitle()))
        return;
    // Taken out of the list before the delete, so that the list does not keep a dangling pointer.
    m_current->zone().removeOne(m_selected);
    // The drawn geometry is found through the zone's key, so it has to go while the zone still
    // exists.
    if (hk::IsValidKey(hk::Key(m_selected->getSegmentKey())))
        DeleteGeometryByKey(hk::Key(m_selected->getSegmentKey()));
    delete m_selected;
    // Cleared before the refill and the drawing, since DrawTemplate passes the selection on.
    m_selected = nullptr;
    m_markedRow = 0;
    FillZoneList(nullptr, false);
    DrawTemplate();
}

void CTemplateTool::ClearSide()
{
    if (!m_current)
        return;
    if (!Confirm(CLoadStr(25804).arg(SideName()), GetTitle()))
        return;
    qDeleteAll(m_current->zone());
    // qDeleteAll frees the zones but leaves their pointers in the list, so it must be emptied
    // before the refill walks through it.
    m_current->zone().clear();
    m_selected = nullptr;
    m_markedRow = 0;
    FillZoneList(nullptr, false);
    DrawTemplate();
}

void CTemplateTool::CopySide(Zones* from, Zones* to, int askText)
{
    if (!from || !to)
        return;
    // An empty target is filled without asking.
    if (!to->zone().isEmpty() && !Confirm(CLoadStr(askText), CLoadStr(25789)))
        return;
    // The selection can point into the target just when that side is shown; otherwise it stays as
    // it is.
    if (to == m_current) {
        m_selected = nullptr;
        m_markedRow = 0;
    }
    qDeleteAll(to->zone());
    to->zone().clear();
    for (const Zone* z : from->zone()) {
        auto* c = new Zone(*z);
        // The copy has to hang under the target side, not under the side it was copied from.
        c->setParent(to);
        to->zone().append(c);
    }
    if (to == m_current)
        FillZoneList(nullptr, false);
    DrawTemplate();
}

void CTemplateTool::Move(int step)
{
    CGridCtrl& g = *m_grid;
    // The partner is the neighbouring row, so zones that do not cover the station are passed over.
    // The first row cannot move up, as row 0 is the header, and the last cannot move down.
    const int other = m_markedRow + step;
    if (!m_selected || m_markedRow < 1 || other < 1 || other >= g.GetRowCount())
        return;
    auto* z = reinterpret_cast<Zone*>(g.GetItemData(other, 0));
    if (!z)
        return;
    // The order comes from the priorities, so exchanging them exchanges the rows: 1000 and 2000
    // become 2000 and 1000.
    const int p = z->getPriority();
    z->setPriority(m_selected->getPriority());
    m_selected->setPriority(p);
    // Set before the refill, which puts the marker image on m_markedRow.
    m_markedRow = other;
    FillZoneList(nullptr, false);
    DrawTemplate();
}

void CTemplateTool::OpenZoneEditor(Zone* zone)
{
    // Created at first use and kept for later openings.
    if (!m_zoneEditor)
        m_zoneEditor = std::make_unique<CZoneEditorDlg>();
    HideModeless();
    m_zoneEditor->ShowModeless(1);
    m_zoneEditor->Open(zone, this);
}

void CTemplateTool::OnZoneEditorClosed()
{
    // Built anew because the zone's stations may have changed, and with them its place in this
    // list.
    FillZoneList(nullptr, false);
    DrawTemplate();
}

// Draws into the segment the caller has open and returns the extents for the camera. Missing
// extents are replaced, so that the box has a usable size without a surface too.
TemplateViewBox CTemplateTool::DrawCrossSection(GradeSurfaceQV* surface, double station, int atStation,
                                                const Zones* current, const Zone* selected)
{
    TemplateViewBox b;
    hk::SetColor(QStringLiteral("markers=blue,lines=dark blue"));
    hk::SetMarkerSymbol(QStringLiteral("[*]"));
    hk::SetLineWeight(1.0);
    hk::SetMarkerSize(3.0);
    hk::SetVisibility(QStringLiteral("lines=on,markers=on"));
    if (surface) {
        surface->DrawCrossSection(station, 1.0, atStation);
        b.left = surface->getLeftmostOffset();
        b.right = surface->getRightmostOffset();
        b.low = surface->getVertMin();
        b.high = surface->getVertMax();
    } else {
        // Inverted extremes stand for no extent and lead into the replacements below.
        b.left = b.low = 99999999.0;
        b.right = b.high = -99999999.0;
    }
    // Without a surface, left becomes -50, right 2 * 50 - 50 = 50, and the heights end as -2 to 2.
    // If just one side is missing, it mirrors the other.
    if (b.left > 99999998.0)
        b.left = b.right < -99999989.0 ? -50.0 : -b.right;
    if (b.right < -99999989.0)
        b.right = 2.0 * std::fabs(b.left) + b.left;
    if (b.low > 99999998.0)
        b.low = -20.0;
    if (b.high < -99999989.0) {
        b.high = 2.0;
        b.low = -2.0;
    }
    // A flat section gets one unit above and below, since a height of zero would leave nothing to
    // scale by.
    if (b.high == b.low) {
        b.high += 1.0;
        b.low -= 1.0;
    }
    const double h = b.high - b.low;
    hk::OpenSegment(QStringLiteral("cl"));
    hk::SetColor(QStringLiteral("line=black"));
    hk::SetLineWeight(1.0);
    // The centre line runs 20 heights past the section at both ends: for -2 to 2 it goes from -82
    // to 82.
    hk::InsertLine(0, float(b.low - 20.0 * h), 0, 0, float(b.high + 20.0 * h), 0);
    hk::CloseSegment();
    if (selected && current) {
        double offset = current->getZoneOffset(selected, station, atStation);
        const double vertical = current->getZoneVertOffset(selected, station, nullptr, atStation);
        // Offsets to the left lie at negative x in the drawing, so the sign is turned for that
        // side.
        if (current->getSide() == kSideLeft)
            offset = -offset;
        hk::OpenSegment(QStringLiteral("currentzone"));
        hk::SetColor(QStringLiteral("marker=red"));
        hk::SetLinePattern(QStringLiteral("..."));
        hk::SetMarkerSymbol(QStringLiteral("[*]"));
        hk::SetMarkerSize(4.0);
        hk::InsertMarker(float(offset), float(vertical), 0);
        hk::CloseSegment();
    }
    return b;
}

void CTemplateTool::DrawTemplate()
{
    const hk::Key seg = m_panel.GetSegmentKey();
    if (!hk::IsValidKey(seg))
        return;
    hk::OpenSegmentByKey(seg);
    // Geometry and subsegments alone are removed, so the other settings of the panel's segment
    // stay.
    hk::FlushContents(QStringLiteral("."), QStringLiteral("geometry,segments"));
    TemplateViewBox b = DrawCrossSection(m_template, m_station, m_atStation, m_current, m_selected);
    hk::CloseSegment();
    // The margin is a tenth of the height, taken from the extents before they are adjusted: -2 to
    // 2 becomes -2.4 to 2.4.
    const double m = 0.1 * std::fabs(b.high - b.low);
    if (b.left >= b.right)
        b.right = 2.0 * std::fabs(b.left) + b.left;
    if (b.low >= b.high)
        b.high = 2.0 * std::fabs(b.low) + b.low;
    b.low -= m;
    b.high += m;
    m_lastBox = b;
    m_panel.FitCameraToBox(b.left, b.right, b.low, b.high, 0.05, 0);
    if (NDCView* view = NDCView::GetMainView())
        view->RedrawSegment(seg);
}

void CTemplateTool::OnOK()
{
    // The zones already hold the edited values; what goes here is their drawn geometry.
    if (m_template)
        m_template->ClearZoneGeometry();
    m_accepted = 1;
    Close();
}

void CTemplateTool::OnCancel()
{
    m_accepted = 0;
    if (m_template) {
        // Comes before the restore, because CopyFrom replaces the zones whose geometry has to be
        // removed.
        m_template->ClearZoneGeometry();
        if (m_backup)
            m_template->CopyFrom(*m_backup);
    }
    Close();
}

void CTemplateTool::Close()
{
    m_backup.reset();
    m_selected = nullptr;
    m_markedRow = 0;
    m_leftList = m_rightList = m_current = nullptr;
    // The rows point at zones that Cancel has replaced.
    m_grid->DeleteNonFixedRows();
    HideModeless();
    if (m_owner) {
        // An owner need not be a dialog; one that is gets shown again before it is told to
        // refresh, with 1 after OK and 0 after Cancel.
        if (auto* dialog = dynamic_cast<CXGDialog*>(m_owner))
            dialog->ShowModeless(1);
        m_owner->Refresh(m_accepted, 1);
    }
    if (NDCModel* model = SceneModel())
        model->ClearConstructionLines(99);
    roadscene::FlushCrossSection();
}

void CTemplateTool::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_layoutDirty) {
        Layout();
        m_layoutDirty = false;
    }
}

void CTemplateTool::Layout()
{
    // A paint can come before OnInitDialog has created the controls.
    if (!IsCreated() || !m_slider.IsCreated() || !m_grid->IsCreated())
        return;
    CRect area = GetClientRect();
    LayoutControls(area);
    const int W = area.Width();
    const int b = GetButtonBarHeight() > 0 ? GetButtonBarHeight() : DlgScaleY(32);
    const int rowH = DlgScaleY(16);
    int y = area.top + 1;
    const int third = W / 3;
    m_leftRadio.MoveWindow(area.left + DlgScaleX(2), y, third - DlgScaleX(4), rowH);
    m_rightRadio.MoveWindow(area.left + third, y, third - DlgScaleX(4), rowH);
    // The third column takes what the division leaves over: of 320 pixels the first two get 106
    // each and the last 108, less the margins.
    m_atStationBox.MoveWindow(area.left + 2 * third, y, W - 2 * third - DlgScaleX(5), rowH);
    y += rowH + 1;
    const int left = area.left + DlgScaleX(2);
    const int stretch = area.right - DlgScaleX(5) - left;
    const int sliderH = DlgScaleY(14), editH = DlgScaleY(14);
    m_slider.MoveWindow(left, y, stretch, sliderH);
    y += sliderH + 1;
    m_stationEdit.MoveWindow(left, y, stretch, editH);
    y += editH + 1;
    // The bottom row takes the base's button strip.
    const int buttons = GetClientRect().bottom - DlgScaleY(1) - b;
    const bool drawing = m_drawing.GetCheck() != 0;
    // The cross-section is one and a half button strips high, 48 for a strip of 32, and the grid
    // gives up that height.
    const int panelH = drawing ? int(1.5 * b) : 0;
    const int gridBottom = buttons - 1 - (drawing ? panelH + 1 : 0);
    // In a low window the space can turn negative; the grid then gets height 0.
    m_grid->MoveWindow(area.left + 1, y, W - 2, std::max(0, gridBottom - y));
    m_grid->AutoSizeColumns();
    m_grid->ExpandColumnsToFit();
    if (drawing) {
        m_panel.MoveWindow(area.left + 1, gridBottom + 1, W - 2, panelH);
        m_panel.ShowWindow(SW_SHOW);
        // Follows MoveWindow, so that the panel's new size is the one taken.
        m_panel.SetPhysicalSize();
    } else {
        m_panel.ShowWindow(SW_HIDE);
    }
    // Four controls share the strip: at a width of 320 each of the first three is 79 wide with a
    // gap of 1, and the last runs on to the right edge.
    const int q = W / 4 - 1;
    int x = area.left;
    if (CBottomButton* ok = GetLeftButton())
        ok->MoveWindow(x, buttons, q, b);
    x += q + 1;
    m_menu.MoveWindow(x, buttons, q, b);
    x += q + 1;
    m_drawing.MoveWindow(x, buttons, q, b);
    x += q + 1;
    if (CBottomButton* cancel = GetRightButton())
        cancel->MoveWindow(x, buttons, area.right - 1 - x, b);
    SetLayoutNeeded(false);
}
