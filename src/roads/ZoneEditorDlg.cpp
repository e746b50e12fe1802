/*
 * Shows one zone's values in a grid and edits its slope, width and cut/fill transitions in place.
 * The current mode picks the list that RebuildTable puts into the grid, where each transition's
 * row carries a pointer to it; OnEndLabelEdit turns that pointer back by the same mode and writes
 * straight into the zone. Because rows point into the zone's lists, adding or removing an entry
 * must be followed by a rebuild. Open comes first and copies the zone, Cancel assigns that copy
 * back, and OK just drops it. The owner lends its alignment for station conversion and is shown
 * again on closing.
 */
#include "roads/ZoneEditorDlg.h"

#include <QString>
#include <cmath>

#include "design/AlignmentQV.h"
#include "roads/RoadTexts.h"
#include "roads/TemplateTool.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/GridCell.h"
#include "tools/lx/Zone.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

constexpr COLORREF kReadOnly = RGB(230, 230, 230);
constexpr COLORREF kRowWhite = RGB(255, 255, 255);
constexpr COLORREF kRowBlue = RGB(245, 245, 255);
// Marks "no station read" in ReadStation. A text that really parsed to this number would be
// rejected as well.
constexpr double kNoStation = -99999999.0;

// Slopes through the module's format, filled by position.
QString slopeText(double v) { return CLoadStr(15112).arg(QString::number(v, 'f', 3)); }

double readDistance(const QString& text)
{
    double v = 0.0;
    roadtext::ReadDistance(text, &v);
    return v;
}

double readNumber(const QString& text) { return roadtext::ReadNumber(text); }

// Returns 0 when the transition has no type, 1 when its values are slopes in percent, 2 when they
// are vertical offsets.
int kindOf(const ZoneSlope* s) { return s->hasValue_StartVertType() ? s->getStartVertType() : 0; }

// The lists hold owning pointers, so the entry is taken out and freed in one step. An index
// outside the list is ignored.
template <typename T>
void removeAt(QList<T*>& list, int index)
{
    if (index < 0 || index >= list.size())
        return;
    delete list.takeAt(index);
}

} // namespace

CZoneEditorDlg::CZoneEditorDlg(CWnd* pParent) : CXGDialog(TemplateId, pParent), m_grid(std::make_unique<CGridCtrl>())
{
    // Grid notifications arrive here. Those raised while RebuildTable fills the grid are dropped
    // through m_filling; otherwise half-filled rows could be taken for user edits.
    MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        if (!nm || nm->hdr.idFrom != XGDlg::IdMainGrid || m_filling)
            return 0;
        if (nm->hdr.code == NM_CLICK)
            OnGridClick(nm->iRow, nm->iColumn);
        else if (nm->hdr.code == GVN_ENDLABELEDIT)
            OnEndLabelEdit(nm->iRow, nm->iColumn);
        return 0;
    });
}

CZoneEditorDlg::~CZoneEditorDlg() = default;

// Inverse of width * slope * 0.01: an offset of -0.07 over a width of 3.5 gives -2 percent. A zero
// width has no slope, so it yields 0 instead of a division by zero.
double CZoneEditorDlg::SlopePercent(double width, double offset)
{
    return width == 0.0 ? 0.0 : offset / width * 100.0;
}

BOOL CZoneEditorDlg::OnInitDialog()
{
    SetMainGrid(m_grid.get());
    CXGDialog::OnInitDialog();
    m_slopes.Initialize(this, IdSlopes, 0, CLoadStr(26363), 1);
    m_widths.Initialize(this, IdWidths, 0, CLoadStr(26364), 1);
    m_cutFill.Initialize(this, IdCutFill, 0, CLoadStr(26365), 1);
    for (CBtn* b : {&m_slopes, &m_widths, &m_cutFill})
        b->SetCheck(0);
    m_add.Initialize(this, IdAdd, 0, CLoadStr(26366), 0);
    m_clear.Initialize(this, IdClear, 0, CLoadStr(26367), 0);
    m_delete.Initialize(this, IdDelete, 0, CLoadStr(26368), 0);
    m_layoutDirty = true;
    return FALSE;
}

// Starts a session on the caller's zone itself, which has to stay alive until the dialog closes.
// The dialog object is reused, so mode, selection and tab checks are reset here. A null zone is
// accepted: there is then no backup and the property table stays empty.
void CZoneEditorDlg::Open(Zone* zone, CTemplateTool* owner)
{
    m_mode = ModeProperties;
    m_selectedRow = -1;
    m_zone = zone;
    m_owner = owner;
    // The copy must be taken before the first edit, since edits go directly into the zone and this
    // is what Cancel restores.
    m_backup = zone ? std::make_unique<Zone>(*zone) : nullptr;
    SetTitle(CLoadStr(26351) + (zone ? zone->getName() : QString()));
    for (CBtn* b : {&m_slopes, &m_widths, &m_cutFill})
        b->SetCheck(0);
    RebuildTable();
    UpdateButtons();
}

// Transitions store internal stations while the cells show display stations. Without an owner or
// an alignment the internal value is shown unchanged.
double CZoneEditorDlg::DisplayStation(double internal) const
{
    AlignmentQV* a = m_owner ? m_owner->GetAlignment() : nullptr;
    return a ? a->InternalToDisplayStation(internal, 0, nullptr) : internal;
}

QString CZoneEditorDlg::StationCell(double internal) const
{
    return roadtext::Station(DisplayStation(internal));
}

// Turns cell text into an internal station. On blank text or a parse error it returns false and
// leaves *internal alone, so callers can keep the old value; a parse error is also reported to the
// user. With no alignment the text is read as a plain distance.
bool CZoneEditorDlg::ReadStation(const QString& text, double* internal) const
{
    if (text.trimmed().isEmpty())
        return false;
    double v = kNoStation;
    if (AlignmentQV* a = m_owner ? m_owner->GetAlignment() : nullptr) {
        QString error;
        if (a->ParseStation(text, &v, &error) != 1) {
            roadtext::ShowStationError(error);
            v = kNoStation;
        }
    } else {
        v = readDistance(text);
    }
    if (v == kNoStation)
        return false;
    *internal = v;
    return true;
}

// Refills the grid for the current mode. It has to run after a mode change and after entries are
// added or freed, because the old rows hold pointers to the old entries. Layout is only flagged
// here; the next paint fits the columns to the new contents.
void CZoneEditorDlg::RebuildTable()
{
    m_filling = true;
    CGridCtrl& g = *m_grid;
    g.DeleteAllItems();
    switch (m_mode) {
    case ModeSlopes: FillSlopes(); break;
    case ModeWidths: FillWidths(); break;
    case ModeCutFill: FillCutFill(); break;
    default: FillProperties(); break;
    }
    m_filling = false;
    g.Refresh();
    m_layoutDirty = true;
    SetLayoutNeeded(true);
    Invalidate(FALSE);
}

// Read-only summary of the zone with labels in the fixed first column. These rows carry no item
// data, and the edit and click handlers turn this mode away.
void CZoneEditorDlg::FillProperties()
{
    CGridCtrl& g = *m_grid;
    g.SetEditable(FALSE);
    g.SetColumnCount(2);
    g.SetRowCount(0);
    g.SetFixedRowCount(0);
    g.SetFixedColumnCount(1);
    if (!m_zone)
        return;
    const Zone& z = *m_zone;
    // A missing type counts as a slope here, whereas kindOf reports 0 for a transition. Start and
    // end are judged separately, so one may be labelled and formatted as a slope and the other as
    // an offset.
    const int startKind = z.hasValue_StartVertType() ? z.getStartVertType() : 1;
    const int endKind = z.hasValue_EndVertType() ? z.getEndVertType() : 1;
    auto vert = [](int kind, double v) { return kind == 1 ? slopeText(v) : roadtext::Length(v); };
    const std::pair<int, QString> rows[] = {
        {26383, z.getName()},
        {26384, QString::number(z.getPriority())},
        {26385, StationCell(z.getStaStart())},
        {26386, roadtext::Length(z.getStartWidth())},
        {startKind == 1 ? 26387 : 26388, vert(startKind, z.getStartVertValue())},
        {26389, StationCell(z.getStaEnd())},
        {26390, roadtext::Length(z.getEndWidth())},
        {endKind == 1 ? 26391 : 26392, vert(endKind, z.getEndVertValue())},
    };
    for (const auto& [label, value] : rows) {
        const int r = g.InsertRow(CLoadStr(label));
        g.SetItemText(r, 1, value);
    }
}

// Lists the slope transitions below one header row. The columns are kind, then station, slope and
// offset for the start, then the same three for the end; OnEndLabelEdit relies on these numbers,
// with a slope's offset one column to its right.
void CZoneEditorDlg::FillSlopes()
{
    CGridCtrl& g = *m_grid;
    g.SetEditable(TRUE);
    g.SetColumnCount(7);
    g.SetRowCount(1);
    g.SetFixedRowCount(1);
    g.SetFixedColumnCount(0);
    const int headers[7] = {26393, 26385, 26387, 26388, 26389, 26391, 26392};
    for (int c = 0; c < 7; ++c)
        g.SetItemText(0, c, CLoadStr(headers[c]));
    if (!m_zone)
        return;
    for (ZoneSlope* s : m_zone->zoneslope()) {
        const int r = g.InsertRow(QString());
        // Links the row to its transition. OnEndLabelEdit reads the pointer back from column 0,
        // whichever column was edited.
        g.SetItemData(r, 0, LPARAM(s));
        auto* combo = g.SetCellType<CGridCellCombo>(r, 0);
        combo->SetOptions({CLoadStr(15110), CLoadStr(15111)});
        combo->SetStyle(3);
        const int kind = kindOf(s);
        // A transition stores one number per end, either slope or offset, and the other is worked
        // out from the zone's width at that end's station. With a width of 4 and a slope of 2.5,
        // the offset shown is 4 * 2.5 * 0.01 = 0.1.
        const double w0 = m_zone->getWidthAtSta(s->getStaStart());
        const double w1 = m_zone->getWidthAtSta(s->getStaEnd());
        double s0 = 0, o0 = 0, s1 = 0, o1 = 0;
        if (kind == 1) {
            s0 = s->getStartVertValue();
            s1 = s->getEndVertValue();
            o0 = w0 * s0 * 0.01;
            o1 = w1 * s1 * 0.01;
        } else if (kind == 2) {
            o0 = s->getStartVertValue();
            o1 = s->getEndVertValue();
            s0 = SlopePercent(w0, o0);
            s1 = SlopePercent(w1, o1);
        }
        g.SetItemText(r, 0, kind == 1 ? CLoadStr(15110) : kind == 2 ? CLoadStr(15111) : QString());
        g.SetItemText(r, 1, StationCell(s->getStaStart()));
        g.SetItemText(r, 2, slopeText(s0));
        g.SetItemText(r, 3, roadtext::Length(o0));
        g.SetItemText(r, 4, StationCell(s->getStaEnd()));
        g.SetItemText(r, 5, slopeText(s1));
        g.SetItemText(r, 6, roadtext::Length(o1));
        // The stored number can be edited and the derived one is grey and locked. With no kind
        // yet, both pairs are locked until one is chosen in column 0.
        for (int c : {2, 5})
            g.SetCellReadOnly(r, c, kind == 1 ? FALSE : TRUE, kind == 1 ? CLR_DEFAULT : kReadOnly);
        for (int c : {3, 6})
            g.SetCellReadOnly(r, c, kind == 2 ? FALSE : TRUE, kind == 2 ? CLR_DEFAULT : kReadOnly);
    }
}

// Lists the width transitions as start station, start width, end station, end width. This order
// differs from the cut/fill table, and the column cases in OnEndLabelEdit have to match it.
void CZoneEditorDlg::FillWidths()
{
    CGridCtrl& g = *m_grid;
    g.SetEditable(TRUE);
    g.SetColumnCount(4);
    g.SetRowCount(1);
    g.SetFixedRowCount(1);
    g.SetFixedColumnCount(0);
    g.SetRowColors(kRowWhite, kRowBlue);
    const int headers[4] = {26385, 26386, 26389, 26390};
    for (int c = 0; c < 4; ++c)
        g.SetItemText(0, c, CLoadStr(headers[c]));
    if (!m_zone)
        return;
    for (ZoneWidth* w : m_zone->zonewidth()) {
        const int r = g.InsertRow(StationCell(w->getStaStart()));
        g.SetItemData(r, 0, LPARAM(w));
        g.SetItemText(r, 1, roadtext::Length(w->getStartWidth()));
        g.SetItemText(r, 2, StationCell(w->getStaEnd()));
        g.SetItemText(r, 3, roadtext::Length(w->getEndWidth()));
    }
}

// Lists the cut/fill transitions with both stations first, then the cut slope and the fill slope.
void CZoneEditorDlg::FillCutFill()
{
    CGridCtrl& g = *m_grid;
    g.SetEditable(TRUE);
    g.SetColumnCount(4);
    g.SetRowCount(1);
    g.SetFixedRowCount(1);
    g.SetFixedColumnCount(0);
    g.SetRowColors(kRowWhite, kRowBlue);
    const int headers[4] = {26385, 26389, 26381, 26382};
    for (int c = 0; c < 4; ++c)
        g.SetItemText(0, c, CLoadStr(headers[c]));
    if (!m_zone)
        return;
    for (ZoneCutFill* f : m_zone->zonecutfill()) {
        const int r = g.InsertRow(StationCell(f->getStaStart()));
        g.SetItemData(r, 0, LPARAM(f));
        g.SetItemText(r, 1, StationCell(f->getStaEnd()));
        g.SetItemText(r, 2, slopeText(f->getCutSlope()));
        g.SetItemText(r, 3, slopeText(f->getFillSlope()));
    }
}

int CZoneEditorDlg::ListSize() const
{
    if (!m_zone)
        return 0;
    switch (m_mode) {
    case ModeSlopes: return int(m_zone->zoneslope().size());
    case ModeWidths: return int(m_zone->zonewidth().size());
    case ModeCutFill: return int(m_zone->zonecutfill().size());
    default: return 0;
    }
}

// Brings the tabs and buttons in line with the mode, the list sizes and the selection, so it is
// called after a change to any of them. It does nothing until the buttons have been created.
void CZoneEditorDlg::UpdateButtons()
{
    if (!m_slopes.IsCreated())
        return;
    const Zone* z = m_zone;
    m_slopes.SetWindowText(CLoadStr(26353).arg(z ? z->zoneslope().size() : 0));
    m_widths.SetWindowText(CLoadStr(26352).arg(z ? z->zonewidth().size() : 0));
    m_cutFill.SetWindowText(CLoadStr(26354).arg(z ? z->zonecutfill().size() : 0));
    // Checking the tab of the current mode also unchecks the other two, which makes the three
    // toggles exclusive.
    m_slopes.SetCheck(m_mode == ModeSlopes);
    m_widths.SetCheck(m_mode == ModeWidths);
    m_cutFill.SetCheck(m_mode == ModeCutFill);
    const bool table = m_mode != ModeProperties;
    m_add.EnableWindow(table);
    m_clear.EnableWindow(table);
    m_delete.EnableWindow(table && m_selectedRow >= 0);
}

// Switches to the tab's table, or back to the properties when the tab was switched off. The
// selected row is dropped because its index belongs to the previous list.
void CZoneEditorDlg::PressTab(int mode)
{
    CBtn& tab = mode == ModeSlopes ? m_slopes : mode == ModeWidths ? m_widths : m_cutFill;
    // The tab has already toggled itself; a second press of the one on is off.
    m_mode = tab.GetCheck() ? mode : ModeProperties;
    m_selectedRow = -1;
    RebuildTable();
    UpdateButtons();
}

BOOL CZoneEditorDlg::OnCommand(UINT id)
{
    switch (id) {
    case IdSlopes: PressTab(ModeSlopes); return TRUE;
    case IdWidths: PressTab(ModeWidths); return TRUE;
    case IdCutFill: PressTab(ModeCutFill); return TRUE;
    case IdAdd: Add(); return TRUE;
    case IdDelete: DeleteSelected(); return TRUE;
    case IdClear: ClearAll(); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

// Keeps the selection as a list index, not a grid row: row 0 is the header, so grid row 3 selects
// entry 2. A click on the header or in the property table clears the selection, which disables
// Delete.
void CZoneEditorDlg::OnGridClick(int row, int col)
{
    m_selectedRow = -1;
    if (row >= 1 && row < m_grid->GetRowCount() && m_mode != ModeProperties) {
        m_selectedRow = row - 1;
        // Opens the kind's drop-down on the first click.
        if (m_mode == ModeSlopes && col == 0)
            m_grid->EditCell(row, 0);
    }
    UpdateButtons();
}

// Writes one edited cell into its transition and then rewrites the affected cells from the stored
// values. The cast below depends on m_mode, so the grid must have been filled in the mode that is
// current now.
void CZoneEditorDlg::OnEndLabelEdit(int row, int col)
{
    CGridCtrl& g = *m_grid;
    if (!m_zone || m_mode == ModeProperties || row < 1 || row >= g.GetRowCount())
        return;
    auto* item = reinterpret_cast<Object*>(g.GetItemData(row, 0));
    if (!item)
        return;
    const QString text = g.GetItemText(row, col);
    // A station cell: stored when it reads, then shown as it stands.
    auto station = [&](auto get, auto setter) {
        // When the text gives no station the setter is skipped, and rewriting the cell brings the
        // old station back.
        double v = 0.0;
        if (ReadStation(text, &v))
            setter(v);
        g.SetItemText(row, col, StationCell(get()));
    };
    if (m_mode == ModeSlopes) {
        auto* s = static_cast<ZoneSlope*>(item);
        auto startW = [&] { return m_zone->getWidthAtSta(s->getStaStart()); };
        auto endW = [&] { return m_zone->getWidthAtSta(s->getStaEnd()); };
        switch (col) {
        // Changing the kind converts both stored numbers so that the cross-section keeps its
        // shape. At a width of 4, a slope of 2.5 becomes an offset of 0.1, and switching back
        // gives 2.5 again. At zero width the result is 0 either way, so the former number is lost.
        // A transition that had no kind keeps its numbers as they are.
        case 0: {
            const int kind = text == CLoadStr(15110) ? 1 : 2;
            const int old = kindOf(s);
            if (kind == 2 && old == 1) {
                s->setStartVertValue(startW() * s->getStartVertValue() * 0.01);
                s->setEndVertValue(endW() * s->getEndVertValue() * 0.01);
            } else if (kind == 1 && old == 2) {
                s->setStartVertValue(SlopePercent(startW(), s->getStartVertValue()));
                s->setEndVertValue(SlopePercent(endW(), s->getEndVertValue()));
            }
            // Both ends get the same kind, since the table has one kind cell for the whole row.
            s->setStartVertType(kind);
            s->setEndVertType(kind);
            for (int c : {2, 5})
                g.SetCellReadOnly(row, c, kind == 1 ? FALSE : TRUE, kind == 1 ? CLR_DEFAULT : kReadOnly);
            for (int c : {3, 6})
                g.SetCellReadOnly(row, c, kind == 2 ? FALSE : TRUE, kind == 2 ? CLR_DEFAULT : kReadOnly);
            break;
        }
        case 1:
        case 4: {
            const bool start = col == 1;
            if (start)
                station([s] { return s->getStaStart(); }, [s](double v) { s->setStaStart(v); });
            else
                station([s] { return s->getStaEnd(); }, [s](double v) { s->setStaEnd(v); });
            // Moving a station can change the zone's width there. The stored number stays and the
            // derived cell is worked out anew: at a slope of 2, going from a width of 3 to one of
            // 5 moves the offset shown from 0.06 to 0.1.
            const double w = start ? startW() : endW();
            const double v = start ? s->getStartVertValue() : s->getEndVertValue();
            const int kind = start ? kindOf(s) : (s->hasValue_EndVertType() ? s->getEndVertType() : 0);
            if (kind == 1)
                g.SetItemText(row, start ? 3 : 6, roadtext::Length(w * v * 0.01));
            else if (kind == 2)
                g.SetItemText(row, start ? 2 : 5, slopeText(SlopePercent(w, v)));
            break;
        }
        // These cells are unlocked for kind 1 only, so the number goes in as a percentage. The
        // offset beside it is refreshed from the width at the same end.
        case 2:
        case 5: {
            if (text.trimmed().isEmpty())
                break;
            const bool start = col == 2;
            const double v = readNumber(text);
            start ? s->setStartVertValue(v) : s->setEndVertValue(v);
            g.SetItemText(row, col, slopeText(v));
            g.SetItemText(row, col + 1, roadtext::Length((start ? startW() : endW()) * v * 0.01));
            break;
        }
        // The counterpart for kind 2: the offset is stored and the slope one column to the left is
        // derived from it, showing 0 where the zone has no width.
        case 3:
        case 6: {
            if (text.trimmed().isEmpty())
                break;
            const bool start = col == 3;
            double v = 0.0;
            if (!roadtext::ReadDistance(text, &v)) {
                // Unreadable: the transition keeps its value, shown again.
                g.SetItemText(row, col, roadtext::Length(start ? s->getStartVertValue() : s->getEndVertValue()));
                break;
            }
            start ? s->setStartVertValue(v) : s->setEndVertValue(v);
            g.SetItemText(row, col, roadtext::Length(v));
            g.SetItemText(row, col - 1, slopeText(SlopePercent(start ? startW() : endW(), v)));
            break;
        }
        default: break;
        }
    } else if (m_mode == ModeWidths) {
        auto* w = static_cast<ZoneWidth*>(item);
        switch (col) {
        case 0: station([w] { return w->getStaStart(); }, [w](double v) { w->setStaStart(v); }); break;
        case 2: station([w] { return w->getStaEnd(); }, [w](double v) { w->setStaEnd(v); }); break;
        // Only a width above zero is stored. For blank, zero or negative input the cell returns to
        // the stored width, which may still be the 0 that Add put there.
        case 1:
        case 3: {
            const bool start = col == 1;
            if (!text.trimmed().isEmpty()) {
                const double v = readDistance(text);
                if (v > 0.0)
                    start ? w->setStartWidth(v) : w->setEndWidth(v);
            }
            g.SetItemText(row, col, roadtext::Length(start ? w->getStartWidth() : w->getEndWidth()));
            break;
        }
        default: break;
        }
    } else {
        auto* f = static_cast<ZoneCutFill*>(item);
        switch (col) {
        case 0: station([f] { return f->getStaStart(); }, [f](double v) { f->setStaStart(v); }); break;
        case 1: station([f] { return f->getStaEnd(); }, [f](double v) { f->setStaEnd(v); }); break;
        // Cut and fill slopes follow the same rule as widths: a number above zero is stored, and
        // otherwise the old one is shown again.
        case 2:
        case 3: {
            const bool cut = col == 2;
            if (!text.trimmed().isEmpty()) {
                const double v = readNumber(text);
                if (v > 0.0)
                    cut ? f->setCutSlope(v) : f->setFillSlope(v);
            }
            g.SetItemText(row, col, slopeText(cut ? f->getCutSlope() : f->getFillSlope()));
            break;
        }
        default: break;
        }
    }
    g.Refresh();
}

// Appends a new transition to the list of the current mode; the zone's list takes ownership. Since
// it goes at the end, the index of a row selected earlier still fits.
void CZoneEditorDlg::Add()
{
    if (!m_zone || m_mode == ModeProperties)
        return;
    if (m_mode == ModeSlopes) {
        auto* s = new ZoneSlope(m_zone);
        // Starting as a slope of 0 percent leaves the slope cells open for editing; without a kind
        // the four value cells would be locked.
        s->setStartVertType(1);
        s->setStartVertValue(0.0);
        s->setEndVertType(1);
        s->setEndVertValue(0.0);
        m_zone->zoneslope().append(s);
    } else if (m_mode == ModeWidths) {
        auto* w = new ZoneWidth(m_zone);
        w->setEndWidth(0.0);
        w->setStaEnd(0.0);
        w->setStartWidth(0.0);
        w->setStaStart(0.0);
        m_zone->zonewidth().append(w);
    } else {
        auto* f = new ZoneCutFill(m_zone);
        f->setCutSlope(0.0);
        f->setFillSlope(0.0);
        f->setStaStart(0.0);
        f->setStaEnd(0.0);
        m_zone->zonecutfill().append(f);
    }
    RebuildTable();
    UpdateButtons();
}

void CZoneEditorDlg::DeleteSelected()
{
    if (!m_zone || m_mode == ModeProperties || m_selectedRow < 0)
        return;
    CPrompt prompt(CLoadStr(26355), nullptr, 4);
    // The question's text id is the title's id plus the mode, so the numeric values of the modes
    // are tied to the order of the strings. The same holds in ClearAll. Any answer other than 1
    // leaves the list untouched.
    if (prompt.Prompt(CLoadStr(26355 + m_mode), 1) != 1)
        return;
    if (m_mode == ModeSlopes)
        removeAt(m_zone->zoneslope(), m_selectedRow);
    else if (m_mode == ModeWidths)
        removeAt(m_zone->zonewidth(), m_selectedRow);
    else
        removeAt(m_zone->zonecutfill(), m_selectedRow);
    // The index no longer stands for the entry the user picked, and the grid still points at the
    // freed one until the rebuild.
    m_selectedRow = -1;
    RebuildTable();
    UpdateButtons();
}

void CZoneEditorDlg::ClearAll()
{
    if (!m_zone || m_mode == ModeProperties)
        return;
    CPrompt prompt(CLoadStr(26359), nullptr, 4);
    if (prompt.Prompt(CLoadStr(26359 + m_mode), 1) != 1)
        return;
    if (m_mode == ModeSlopes) {
        // qDeleteAll frees the entries but leaves their pointers in the list, so the clear must
        // follow before anything reads the list again.
        qDeleteAll(m_zone->zoneslope());
        m_zone->zoneslope().clear();
    } else if (m_mode == ModeWidths) {
        qDeleteAll(m_zone->zonewidth());
        m_zone->zonewidth().clear();
    } else {
        qDeleteAll(m_zone->zonecutfill());
        m_zone->zonecutfill().clear();
    }
    m_selectedRow = -1;
    RebuildTable();
    UpdateButtons();
}

// Edits are already in the zone, so accepting them needs no copying.
void CZoneEditorDlg::OnOK()
{
    Close();
}

// Assigns the copy into the existing zone object instead of swapping objects, so pointers to the
// zone held elsewhere stay valid. The copy must be used before Close, which frees it.
void CZoneEditorDlg::OnCancel()
{
    if (m_zone && m_backup)
        *m_zone = *m_backup;
    Close();
}

// Common end of OK and Cancel. The owner is shown first and then told, so that it can refresh
// itself from the zone as it now stands. Without an owner the dialog just hides.
void CZoneEditorDlg::Close()
{
    m_backup.reset();
    // The rows point at transitions that Cancel has replaced.
    m_grid->DeleteNonFixedRows();
    HideModeless();
    if (m_owner) {
        m_owner->ShowModeless(1);
        m_owner->OnZoneEditorClosed();
    }
}

void CZoneEditorDlg::OnPaint(CDC& dc)
{
    // Read before the base class paints, so that a reset of the flag during that call cannot hide
    // the request for a layout.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_layoutDirty) {
        Layout();
        m_layoutDirty = false;
    }
}

// Places three tabs at the top, three buttons at the bottom and the grid between them. It returns
// early while the dialog, the tabs or the grid do not exist yet.
void CZoneEditorDlg::Layout()
{
    if (!IsCreated() || !m_slopes.IsCreated() || !m_grid->IsCreated())
        return;
    CRect area = GetClientRect();
    LayoutControls(area);
    const int W = area.Width();
    const int b = DlgScaleY(32);
    // The division rounds down and the third button takes up the rest. For an area 302 wide
    // starting at 0, w is 99, the buttons start at 0, 100 and 200, and the last is 101 wide.
    const int w = W / 3 - 1;
    const int top = area.top + 2;
    m_slopes.MoveWindow(area.left, top, w, b);
    m_cutFill.MoveWindow(area.left + w + 1, top, w, b);
    m_widths.MoveWindow(area.left + 2 * (w + 1), top, area.right - 1 - (area.left + 2 * (w + 1)), b);
    const int bottom = area.bottom - 2 - b;
    m_add.MoveWindow(area.left, bottom, w, b);
    m_clear.MoveWindow(area.left + w + 1, bottom, w, b);
    m_delete.MoveWindow(area.left + 2 * (w + 1), bottom, area.right - 1 - (area.left + 2 * (w + 1)), b);
    // The grid gets the height left between the button rows, held at 0 when the window is too low
    // for both. At a height of 400 with top 2 and b 32, it starts at 35 and is 330 high.
    m_grid->MoveWindow(area.left + 1, top + b + 1, W - 2, std::max(0, bottom - 1 - (top + b + 1)));
    m_grid->AutoSizeColumns();
    // The two property columns are stretched across the grid, while the transition tables keep the
    // widths their contents need.
    if (m_mode == ModeProperties)
        m_grid->ExpandColumnsToFit();
    SetLayoutNeeded(false);
}
