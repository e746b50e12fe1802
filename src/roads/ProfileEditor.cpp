/*
 * Edits a vertical profile's elements in a grid, with a drawing of the profile alongside. Open
 * takes a backup, and from then on cell edits, inserts and deletes go straight into the caller's
 * profile. OnCancel copies the backup over it, OnOK keeps the edits once no overlapping element is
 * found, and both end in Close, which informs the owner. Grid rows hold raw element pointers, so a
 * change to the element list must be followed by a refill. Clicks, edits and the station query set
 * the selection and current station, which DrawProfile reads.
 */
#include "roads/ProfileEditor.h"

#include <QString>
#include <cmath>

#include "design/AlignmentQV.h"
#include "design/ProfAlignQV.h"
#include "platform/graphics/Kit.h"
#include "platform/mfc/CmdUI.h"
#include "roads/AlignEditor.h"
#include "roads/RoadTexts.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CircCurve.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/PVI.h"
#include "tools/lx/ParaCurve.h"
#include "tools/lx/StaEquation.h"
#include "tools/lx/UnsymParaCurve.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "view/NDCView.h"

namespace {

constexpr COLORREF kReadOnly = RGB(230, 230, 230);
constexpr int kColumns = 8;
constexpr int kHighLowColumns = 4;
constexpr int kTextKindPVI = 23902;

// NOVALUE marks an unset number; infinities and NaN count as unset too, so they are shown as empty
// text and are not stored by a cell edit.
bool set(double v) { return v != NOVALUE && std::isfinite(v); }

QString lengthText(double v) { return set(v) ? roadtext::Length(v) : QString(); }
QString stationText(double v) { return set(v) ? roadtext::Station(v) : QString(); }

// A length or elevation cell: the unset value for an empty text; false for
// a text that cannot be read (the unit service has said why), so that the
// element keeps what it had rather than taking 0.
bool readLength(const QString& text, double* value)
{
    if (text.trimmed().isEmpty()) {
        *value = NOVALUE;
        return true;
    }
    // Parsed into a local, so a failed read leaves the caller's variable as it was.
    double v = 0.0;
    if (!roadtext::ReadDistance(text, &v))
        return false;
    *value = v;
    return true;
}

// A station as the grid writes it (internal, station format).
double readStation(const QString& text)
{
    double v = NOVALUE;
    if (text.trimmed().isEmpty() || !StaEquation::ConvertStationStr(text, &v, nullptr))
        return NOVALUE;
    return v;
}

// 100 (e - e0) / (s - s0) in four decimals; empty over no run.
QString gradeText(double s0, double e0, double s, double e)
{
    // The guard avoids dividing by zero for two elements at one station. From station 100,
    // elevation 50 to station 200, elevation 52.5 the result is 100 * 2.5 / 100, shown as 2.5000;
    // a falling grade comes out negative.
    if (std::fabs(s - s0) < 1e-9)
        return QString();
    return QString::asprintf("%.4f", 100.0 * (e - e0) / (s - s0));
}

// A kind without a case of its own gets the plain PVI label.
int kindText(const PVI* e)
{
    switch (e->getKind()) {
    case LXK_ParaCurve: return 23903;
    case LXK_UnsymParaCurve: return 23904;
    case LXK_CircCurve: return 23905;
    default: return kTextKindPVI;
    }
}

double station(const PVI* e)
{
    double s = NOVALUE;
    return ProfAlign::GetStation(e, &s) ? s : NOVALUE;
}

double elevation(const PVI* e)
{
    double z = NOVALUE;
    return ProfAlign::GetElev(e, &z) ? z : NOVALUE;
}

} // namespace

CProfileEditor::CProfileEditor(CWnd* pParent)
    : CXGDialog(TemplateId, pParent), m_currentStation(NOVALUE), m_currentElevation(NOVALUE),
      m_grid(std::make_unique<CGridCtrl>(0, 0, 0, 0))
{
    // Both insert buttons open the same menu; the one that opens it says
    // where the element goes.
    MapMessage(WM_INITMENUPOPUP, [this](WPARAM, LPARAM lParam) -> LRESULT {
        // The mode outlives the popup: the update handlers below and later InsertElement read it.
        // A popup opened from another window leaves it unchanged.
        if (HWND(lParam) == m_append.GetSafeHwnd())
            m_insertMode = 1;
        else if (HWND(lParam) == m_insert.GetSafeHwnd())
            m_insertMode = 0;
        return 0;
    });
    // Inserting goes before the selected element: without one the entries
    // are greyed (appending needs none).
    for (UINT id : {UINT(CmdPVI), UINT(CmdParaCurve), UINT(CmdUnsymParaCurve), UINT(CmdCircCurve)})
        MapUpdateCommand(id, [this](CCmdUI* ui) {
            // The list is searched for the pointer itself, so a selection that is no longer among
            // the profile's elements does not enable an insert.
            ui->Enable(m_profile && (m_insertMode == 1 || (m_selection && m_profile->PVIElements().contains(m_selection))));
        });
    MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
        // Every notification is cast to the grid's structure, but no more than the common header
        // is read until the id shows that the main grid sent it.
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        if (!nm || nm->hdr.idFrom != XGDlg::IdMainGrid)
            return 0;
        if (nm->hdr.code == NM_CLICK)
            OnGridClick(nm->iRow, nm->iColumn);
        else if (nm->hdr.code == GVN_ENDLABELEDIT)
            OnEndLabelEdit(nm->iRow, nm->iColumn);
        return 0;
    });
}

CProfileEditor::~CProfileEditor() = default;

BOOL CProfileEditor::OnInitDialog()
{
    SetLeftButton(QString(), -1, -1);
    SetRightButton(QString(), -1, -1);
    m_selection = nullptr;
    m_layoutDirty = true;
    SetMainGrid(m_grid.get());
    SetHelpPage(QStringLiteral("manual_entry_vertical_profile.htm"));
    CXGDialog::OnInitDialog();
    m_insert.Initialize(this, IdInsert, 0, CLoadStr(23890), 0, 32, 1);
    m_insert.SetMenu(MenuInsert);
    m_append.Initialize(this, IdAppend, 0, CLoadStr(23889), 0, 32, 1);
    m_append.SetMenu(MenuInsert);
    m_delete.Initialize(this, IdDelete, 0, CLoadStr(23891), 0, 32, 1);
    m_query.Initialize(this, IdQuery, 0, CLoadStr(23892), 1, 32, 1);
    m_query.SetCheck(0);
    m_highLow.Initialize(this, IdHighLow, 0, CLoadStr(23894), 1, 32, 1);
    m_highLow.SetCheck(0);
    m_stationLabel.Create(this, CRect(0, 0, DlgScaleX(70), DlgScaleY(20)), IdStationLabel, CLoadStr(92280));
    m_elevationLabel.Create(this, CRect(0, 0, DlgScaleX(70), DlgScaleY(20)), IdElevationLabel, CLoadStr(92281));
    m_stationEdit.Create(this, CRect(0, 0, DlgScaleX(120), DlgScaleY(22)), IdStation);
    m_stationEdit.Init(256);
    m_elevationEdit.Create(this, CRect(0, 0, DlgScaleX(120), DlgScaleY(22)), IdElevation);
    m_elevationEdit.Init(256);
    m_graphic.Create(this, CRect(), IdGraphic);
    m_graphic.AttachView();
    // Comes after all the controls are created: UpdateButtons takes the append button as the sign
    // that it may also touch the labels, edits and graphic, which are made later than that button.
    UpdateButtons();
    return FALSE;
}

void CProfileEditor::Open(AlignmentQV* alignment, ProfAlignQV* profile, CAlignEditorOwner* owner)
{
    m_alignment = alignment;
    m_profile = profile;
    m_owner = owner;
    m_selection = nullptr;
    m_changed = 0;
    SetTitle(CLoadStr(23895) + (profile ? profile->getName() : QString()));
    m_backup.reset();
    // The copy has to be taken before the first edit, because the grid writes directly into this
    // profile's elements and Cancel has nothing else to restore from.
    if (profile) {
        m_backup = std::make_unique<ProfAlignQV>(profile->getParent());
        m_backup->Copy(*profile);
    }
    m_currentStation = alignment && alignment->hasValue_StaStart() ? alignment->getStaStart() : 0.0;
    // Cleared before the refill, since RefillGrid looks at this button to decide between the
    // element grid and the high/low list.
    m_highLow.SetCheck(0);
    RefillGrid();
    UpdateButtons();
    DrawProfile();
    LoadControls();
}

QString CProfileEditor::DisplayStationText(double internal) const
{
    // Tested before the conversion, so an unset station becomes empty text and never reaches the
    // alignment. Without an alignment the internal station is shown unconverted.
    if (!set(internal))
        return QString();
    return stationText(m_alignment ? m_alignment->InternalToDisplayStation(internal, 0, nullptr) : internal);
}

PVI* CProfileEditor::ElementOfRow(int row) const
{
    // Row 0 is the header, and the rows of the high/low list carry no element pointer, so both
    // give null. Callers may use the result as an element without checking the mode themselves.
    if (row < 1 || row >= m_grid->GetRowCount() || m_highLow.GetCheck())
        return nullptr;
    return reinterpret_cast<PVI*>(m_grid->GetItemData(row, 0));
}

int CProfileEditor::RowOf(const PVI* element) const
{
    // Compares stored pointers without looking at the mode, so the element grid must be showing;
    // OnOK switches to it before asking. The result is -1 if no row holds the element.
    for (int r = 1; r < m_grid->GetRowCount(); ++r)
        if (reinterpret_cast<const PVI*>(m_grid->GetItemData(r, 0)) == element)
            return r;
    return -1;
}

void CProfileEditor::RefillGrid()
{
    if (m_highLow.GetCheck())
        FillHighLowList();
    else
        FillElementGrid();
}

void CProfileEditor::FillElementGrid()
{
    // Rebuilds everything from the profile, including the column count and edit mode, because the
    // high/low list uses the same grid control with another layout.
    CGridCtrl& g = *m_grid;
    g.DeleteAllItems();
    g.SetColumnCount(kColumns);
    g.SetRowCount(1);
    g.SetFixedRowCount(1);
    g.SetFixedColumnCount(2);
    g.SetEditable(TRUE);
    g.SetListMode(FALSE);
    // A zero means that the heading has no text resource; the cell is left empty by the loop.
    const int headers[kColumns] = {23896, 0, 23897, 23898, 23899, 23900, 23901, 0};
    for (int c = 0; c < kColumns; ++c)
        g.SetItemText(0, c, headers[c] ? CLoadStr(headers[c]) : QString());
    g.SetItemText(0, ColInternal, QStringLiteral("Internal"));
    g.SetItemText(0, ColRadius, QStringLiteral("Radius"));
    if (!m_profile) {
        g.Refresh();
        return;
    }
    // Station and elevation of the last element that had a station, the start point for the next
    // grade.
    double s0 = NOVALUE, e0 = NOVALUE;
    for (PVI* e : m_profile->PVIElements()) {
        const int row = g.InsertRow(CLoadStr(kindText(e)));
        // This pointer is the row's only link to its element; ElementOfRow and RowOf read it back.
        // It dangles if the element is deleted without a refill.
        g.SetItemData(row, 0, LPARAM(e));
        g.SetCellReadOnly(row, ColGrade, TRUE, kReadOnly);
        // Each kind leaves open just the size cells it can store: a parabolic curve one length,
        // kept in the length-in column, an unsymmetrical one two lengths, a circular one the
        // radius. OnEndLabelEdit relies on the same pairing of kind and column.
        switch (e->getKind()) {
        case LXK_ParaCurve: {
            auto* c = static_cast<ParaCurve*>(e);
            if (c->hasValue_Length())
                g.SetItemText(row, ColLengthIn, lengthText(c->getLength()));
            g.SetCellReadOnly(row, ColLengthOut, TRUE, kReadOnly);
            g.SetCellReadOnly(row, ColRadius, TRUE, kReadOnly);
            break;
        }
        case LXK_UnsymParaCurve: {
            auto* c = static_cast<UnsymParaCurve*>(e);
            if (c->hasValue_LengthIn())
                g.SetItemText(row, ColLengthIn, lengthText(c->getLengthIn()));
            if (c->hasValue_LengthOut())
                g.SetItemText(row, ColLengthOut, lengthText(c->getLengthOut()));
            g.SetCellReadOnly(row, ColRadius, TRUE, kReadOnly);
            break;
        }
        case LXK_CircCurve: {
            auto* c = static_cast<CircCurve*>(e);
            if (c->hasValue_Radius())
                g.SetItemText(row, ColRadius, lengthText(c->getRadius()));
            g.SetCellReadOnly(row, ColLengthIn, TRUE, kReadOnly);
            g.SetCellReadOnly(row, ColLengthOut, TRUE, kReadOnly);
            break;
        }
        default:
            for (int c : {ColLengthIn, ColLengthOut, ColRadius})
                g.SetCellReadOnly(row, c, TRUE, kReadOnly);
            break;
        }
        const double s = station(e);
        // An element without a station, such as one just inserted, keeps its row but does not move
        // s0 and e0. With elements at 100/50, none, and 300/54, the third row's grade is 100 * 4 /
        // 200 = 2.0000. A station without an elevation does move them, and leaves the next grade
        // empty.
        if (!set(s))
            continue;
        const double z = elevation(e);
        g.SetItemText(row, ColInternal, stationText(s));
        g.SetItemText(row, ColStation, DisplayStationText(s));
        g.SetItemText(row, ColElevation, lengthText(z));
        if (set(z) && set(e0) && set(s0))
            g.SetItemText(row, ColGrade, gradeText(s0, e0, s, z));
        s0 = s;
        e0 = z;
    }
    // Hidden by width, not removed: grade edits read the unconverted station back from this
    // column.
    g.SetColumnWidth(ColInternal, 0);
    g.Refresh();
}

void CProfileEditor::FillHighLowList()
{
    CGridCtrl& g = *m_grid;
    g.DeleteAllItems();
    g.SetColumnCount(kHighLowColumns);
    g.SetRowCount(1);
    g.SetFixedRowCount(1);
    g.SetFixedColumnCount(0);
    g.SetEditable(FALSE);
    g.SetListMode(TRUE);
    g.SetItemText(0, 0, CLoadStr(23906));
    g.SetItemText(0, 1, QStringLiteral("Internal"));
    g.SetItemText(0, 2, CLoadStr(23897));
    g.SetItemText(0, 3, CLoadStr(23898));
    // Turning points come from an iterator inside the profile, so it has to be reset before the
    // first GetNextTurningPoint; if the reset fails, the list stays empty.
    if (m_profile && m_profile->ResetTurningPoints()) {
        double s = 0.0, z = 0.0;
        int high = 0;
        while (m_profile->GetNextTurningPoint(&s, &z, &high)) {
            const int row = g.InsertRow(CLoadStr(high == 1 ? 23909 : 23910));
            // The internal station is kept in a hidden column so that a click can find the point
            // again without parsing its display station.
            g.SetItemText(row, 1, stationText(s));
            g.SetItemText(row, 2, DisplayStationText(s));
            g.SetItemText(row, 3, lengthText(z));
        }
    }
    g.SetColumnWidth(1, 0);
    g.ExpandColumnsToFit();
    // Set to zero again after the fit, so that the column stays hidden whatever width the fit gave
    // it.
    g.SetColumnWidth(1, 0);
    g.Refresh();
}

void CProfileEditor::UpdateButtons()
{
    // Open and other callers may come here before OnInitDialog has made the controls; then there
    // is nothing to update.
    if (!m_append.IsCreated())
        return;
    const bool list = m_highLow.GetCheck() != 0;
    m_append.EnableWindow(!list);
    // Insert and delete act on the selected element, append does not. The high/low list has no
    // elements to act on, so it turns off all three.
    m_insert.EnableWindow(m_selection && !list);
    m_delete.EnableWindow(m_selection && !list);
    const bool query = m_query.GetCheck() != 0;
    for (CWnd* w : std::initializer_list<CWnd*>{&m_stationLabel, &m_elevationLabel, &m_stationEdit, &m_elevationEdit})
        w->ShowWindow(query ? SW_SHOW : SW_HIDE);
    // The query fields and the drawing share one area of the dialog, so exactly one of the two is
    // shown.
    m_graphic.ShowWindow(query ? SW_HIDE : SW_SHOW);
}

void CProfileEditor::LoadControls()
{
    if (!m_stationEdit.IsCreated())
        return;
    m_stationEdit.SetWindowText(m_stationText);
    m_elevationEdit.SetWindowText(m_elevationText);
}

void CProfileEditor::OnGridClick(int row, int col)
{
    // Dropped at once, so a click on the header, in a value column or in the high/low list ends
    // with no selection and with insert and delete disabled.
    m_selection = nullptr;
    if (row < 1 || row >= m_grid->GetRowCount()) {
        UpdateButtons();
        return;
    }
    CGridCtrl& g = *m_grid;
    if (m_highLow.GetCheck()) {
        // List rows have no element, so the point is found through its hidden internal station,
        // and the elevation is computed from the profile instead of being read from the rounded
        // cell text.
        const double s = readStation(g.GetItemText(row, 1));
        if (set(s) && m_profile) {
            m_currentStation = s;
            double z = NOVALUE;
            m_currentElevation =
                m_profile->GetElevationAtDistance(&z, m_profile->StationToDistance(s)) ? z : NOVALUE;
            DrawProfile();
        }
    } else if (PVI* e = ElementOfRow(row)) {
        // Selects the element for insert and delete. Clicks in the other columns are for editing a
        // value and do not select.
        if (col == ColKind || col == ColInternal) {
            g.SetSelectedRange(row, ColInternal, row, kColumns - 1, TRUE);
            m_selection = e;
            // Set together with the selection, because DrawProfile places the curve marks of the
            // selected element around the current station.
            m_currentStation = station(e);
            DrawProfile();
            UpdateButtons();
        }
    }
    // Columns 2 and 3 hold display station and elevation in both grid layouts, so the query fields
    // can be fed the same way from either.
    m_stationText = g.GetItemText(row, 2);
    m_elevationText = g.GetItemText(row, 3);
    LoadControls();
    UpdateButtons();
}

void CProfileEditor::OnEndLabelEdit(int row, int col)
{
    // Null for the header and in the high/low list, where there is nothing to store into.
    PVI* e = ElementOfRow(row);
    if (!e)
        return;
    CGridCtrl& g = *m_grid;
    const QString text = g.GetItemText(row, col);
    double v = NOVALUE;
    switch (col) {
    case ColStation: {
        // Emptying the cell is a valid entry: it unsets the element's station instead of raising a
        // parse error.
        if (text.trimmed().isEmpty()) {
            g.SetItemText(row, ColInternal, QString());
            g.SetItemText(row, ColStation, QString());
            e->resetValue_Station();
            break;
        }
        double s = NOVALUE;
        QString error;
        bool ok = false;
        // With an alignment the text is read as a display station and comes back internal; without
        // one it is taken as a plain station.
        if (m_alignment) {
            ok = m_alignment->ParseStation(text, &s, &error) == 1;
        } else {
            ok = StaEquation::ConvertStationStr(text, &s, &error) == 1;
        }
        if (!ok) {
            roadtext::ShowStationError(error);
            break;
        }
        // Both cells are rewritten from the parsed value. The hidden one must follow the element,
        // since the grade calculation for an elevation edit reads it and not the element.
        g.SetItemText(row, ColInternal, stationText(s));
        g.SetItemText(row, ColStation, DisplayStationText(s));
        e->setStation(s);
        break;
    }
    case ColElevation: {
        if (!readLength(text, &v)) {
            g.SetItemText(row, ColElevation, lengthText(elevation(e)));
            break;
        }
        g.SetItemText(row, ColElevation, lengthText(v));
        // Row 1 has only the header above it, so a grade needs at least row 2. The start point is
        // taken from the row directly above.
        if (set(v) && row >= 2) {
            const double s = readStation(g.GetItemText(row, ColInternal));
            const double s0 = readStation(g.GetItemText(row - 1, ColInternal));
            double e0 = NOVALUE;
            if (!readLength(g.GetItemText(row - 1, ColElevation), &e0))
                e0 = NOVALUE;
            if (set(s) && set(s0) && set(e0))
                g.SetItemText(row, ColGrade, gradeText(s0, e0, s, v));
        }
        // An emptied cell arrives as NOVALUE, which must go through the reset and not the setter,
        // so that the element counts as having no elevation.
        if (set(v))
            e->setElevation(v);
        else
            e->resetValue_Elevation();
        break;
    }
    case ColLengthIn:
    case ColLengthOut:
    case ColRadius: {
        // Chooses setter or reset, so an emptied cell unsets the value. It captures v by reference
        // because readLength fills v only after the lambda has been made.
        auto store = [&v](auto setter, auto reset) { set(v) ? setter(v) : reset(); };
        if (!readLength(text, &v)) {
            // An unreadable entry leaves the element's value and shows it again.
            double old = NOVALUE;
            if (auto* p = dynamic_cast<ParaCurve*>(e); p && col == ColLengthIn && p->hasValue_Length())
                old = p->getLength();
            else if (auto* u = dynamic_cast<UnsymParaCurve*>(e)) {
                if (col == ColLengthIn && u->hasValue_LengthIn())
                    old = u->getLengthIn();
                if (col == ColLengthOut && u->hasValue_LengthOut())
                    old = u->getLengthOut();
            } else if (auto* c = dynamic_cast<CircCurve*>(e); c && c->hasValue_Radius())
                old = c->getRadius();
            g.SetItemText(row, col, lengthText(old));
            break;
        }
        g.SetItemText(row, col, lengthText(v));
        // The casts form one else-if chain, in which u stays in scope for the branch that handles
        // the second length. A column that does not belong to the element's kind matches no branch
        // and stores nothing.
        if (auto* p = dynamic_cast<ParaCurve*>(e); p && col == ColLengthIn)
            store([p](double x) { p->setLength(x); }, [p] { p->resetValue_Length(); });
        else if (auto* u = dynamic_cast<UnsymParaCurve*>(e); u && col == ColLengthIn)
            store([u](double x) { u->setLengthIn(x); }, [u] { u->resetValue_LengthIn(); });
        else if (u && col == ColLengthOut)
            store([u](double x) { u->setLengthOut(x); }, [u] { u->resetValue_LengthOut(); });
        else if (auto* c = dynamic_cast<CircCurve*>(e); c && col == ColRadius)
            store([c](double x) { c->setRadius(x); }, [c] { c->resetValue_Radius(); });
        break;
    }
    default: break;
    }
    // The edited element becomes the selection, and its station is read anew because the edit may
    // have moved it; the drawing then marks its new place.
    m_selection = e;
    m_currentStation = station(e);
    g.Refresh();
    UpdateButtons();
    DrawProfile();
}

BOOL CProfileEditor::OnCommand(UINT id)
{
    switch (id) {
    case IdAppend: ShowInsertMenu(1); return TRUE;
    case IdInsert: ShowInsertMenu(0); return TRUE;
    case IdDelete: DeleteSelected(); return TRUE;
    case IdQuery: UpdateButtons(); return TRUE;
    case IdHighLow:
        // Switching either way rebuilds the rows and loses the highlight. A selection kept here
        // would leave Delete enabled on return to the element grid with no row shown as selected.
        m_selection = nullptr;
        RefillGrid();
        UpdateButtons();
        return TRUE;
    case CmdPVI:
    case CmdParaCurve:
    case CmdUnsymParaCurve:
    case CmdCircCurve: InsertElement(id); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

LRESULT CProfileEditor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A WM_COMMAND carries the control id in the low word and the notification in the high word.
    // Leaving the station field is what starts a query; it is handled here and not passed to the
    // base class.
    if (message == WM_COMMAND && LOWORD(wParam) == IdStation && HIWORD(wParam) == EN_KILLFOCUS) {
        OnStationKillFocus();
        return 0;
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

// The argument only picks the button. m_insertMode is set by the WM_INITMENUPOPUP handler when
// that button's menu opens.
void CProfileEditor::ShowInsertMenu(int insertMode)
{
    (insertMode ? m_append : m_insert).OpenMenu();
}

void CProfileEditor::InsertElement(UINT command)
{
    if (!m_profile)
        return;
    PVI* e = nullptr;
    switch (command) {
    case CmdPVI: e = new PVI(m_profile); break;
    case CmdParaCurve: e = new ParaCurve(m_profile); break;
    case CmdUnsymParaCurve: e = new UnsymParaCurve(m_profile); break;
    case CmdCircCurve: e = new CircCurve(m_profile); break;
    default: return;
    }
    QList<PVI*>& list = m_profile->PVIElements();
    // Insert puts the new element in front of the selected one: with index 2 selected, the new one
    // takes 2 and the selected one moves to 3. It has no station or size yet; the user types them
    // into its row.
    if (m_insertMode == 1) {
        list.append(e);
    } else {
        const qsizetype at = m_selection ? list.indexOf(m_selection) : -1;
        // No place to insert means that the list does not take the element over, so it is freed
        // here.
        if (at < 0)
            delete e;
        else
            list.insert(at, e);
    }
    m_selection = nullptr;
    RefillGrid();
    UpdateButtons();
    DrawProfile();
}

void CProfileEditor::DeleteSelected()
{
    if (!m_selection || !m_profile)
        return;
    double s = NOVALUE, z = NOVALUE;
    ProfAlign::GetStation(m_selection, &s);
    ProfAlign::GetElev(m_selection, &z);
    CPrompt prompt(CLoadStr(23912), nullptr, 4);
    // Filled by position: the module's text is never a printf format.
    if (prompt.AskYesNo(CLoadStr(23913).arg(DisplayStationText(s), lengthText(z)), 1) != IDOK)
        return;
    // Taken out of the list before it is freed, and m_selection is cleared before the refresh
    // calls, because the refill walks the list and DrawProfile dereferences the selection.
    m_profile->PVIElements().removeOne(m_selection);
    delete m_selection;
    m_selection = nullptr;
    RefillGrid();
    UpdateButtons();
    DrawProfile();
}

void CProfileEditor::OnStationKillFocus()
{
    m_stationText = m_stationEdit.GetWindowText();
    // Both results start unset, so an empty or unreadable entry, or a station off the profile,
    // shows no elevation left over from the previous query.
    m_currentStation = NOVALUE;
    m_currentElevation = NOVALUE;
    if (!m_stationText.trimmed().isEmpty()) {
        double s = NOVALUE;
        if (m_alignment) {
            QString error;
            if (m_alignment->ParseStation(m_stationText, &s, &error) != 1) {
                roadtext::ShowStationError(error);
                s = NOVALUE;
            }
        } else if (!readLength(m_stationText, &s)) {
            s = NOVALUE;
        }
        m_currentStation = s;
    }
    double z = NOVALUE;
    if (set(m_currentStation) && m_profile
        && m_profile->GetElevationAtDistance(&z, m_profile->StationToDistance(m_currentStation)))
        m_currentElevation = z;
    // The fields are rewritten from the results and not from the typed text: a valid station
    // appears in display format, a rejected one as an empty field.
    m_stationText = DisplayStationText(m_currentStation);
    m_elevationText = lengthText(m_currentElevation);
    // The current station is now a typed one. With an element still selected, DrawProfile would
    // put that element's curve marks around it.
    m_selection = nullptr;
    RefillGrid();
    UpdateButtons();
    DrawProfile();
    LoadControls();
}

void CProfileEditor::DrawProfile()
{
    const hk::Key seg = m_graphic.GetSegmentKey();
    if (!hk::IsValidKey(seg) || !m_profile)
        return;
    // Each opened segment needs its close: this one and "sta" are closed as a pair after the
    // marks. A return added in between would leave them open for later drawing calls.
    hk::OpenSegmentByKey(seg);
    // Removes the previous drawing, which would otherwise stay beneath the new one.
    hk::FlushContents(QStringLiteral("."), QStringLiteral("geometry,segments"));
    hk::SetVisibility(QStringLiteral("markers=on,lines=on"));
    hk::SetColor(QStringLiteral("lines=blue"));
    m_profile->DrawProfileView(1.0);
    m_profile->ComputeExtents();
    // Valid only after ComputeExtents; it is the foot of the vertical lines drawn below.
    const double low = m_profile->getElevMin();
    hk::OpenSegment(QStringLiteral("sta"));
    hk::SetColor(QStringLiteral("lines=red,markers=black"));
    hk::SetMarkerSymbol(QStringLiteral("()"));
    hk::SetMarkerSize(1.0);
    const double d = m_profile->StationToDistance(m_currentStation);
    double z = NOVALUE;
    if (set(m_currentStation) && m_profile->GetElevationAtDistance(&z, d)) {
        const double x = m_currentStation;
        hk::InsertLine(float(x), float(low), 0, float(x), float(z), 0);
        hk::InsertMarker(float(x), float(z), 0);
        // A negative length means no mark. Zero is a real length and puts the mark at the station
        // itself.
        double before = -1.0, after = -1.0;
        const char* symbol = "x";
        if (auto* p = dynamic_cast<ParaCurve*>(m_selection); p && p->hasValue_Length()) {
            // A symmetrical curve reaches half its length to either side: with length 80 at
            // station 500 the marks stand at 460 and 540.
            before = after = p->getLength() / 2.0;
        } else if (auto* u = dynamic_cast<UnsymParaCurve*>(m_selection)) {
            before = u->hasValue_LengthIn() ? u->getLengthIn() : -1.0;
            after = u->hasValue_LengthOut() ? u->getLengthOut() : -1.0;
            // With no symbol of its own, the mark keeps the "()" marker set on the enclosing
            // segment.
            symbol = nullptr;
        } else if (auto* c = dynamic_cast<CircCurve*>(m_selection)) {
            // A circular curve is entered by radius, so its lengths depend on the grades before
            // and after it and must be calculated before they are read. Without a neighbour on
            // both sides they stay at -1 and no marks are drawn.
            PVI *prev = nullptr, *a = nullptr, *b = nullptr, *next = nullptr;
            if (m_profile->FindInterval(&prev, &a, &b, &next, d) && a && next) {
                c->CalcLengthInAndLengthOut(m_profile->GetGradeBetween(a, b), m_profile->GetGradeBetween(b, next));
                before = c->getLengthIn();
                after = c->getLengthOut();
            }
        }
        auto mark = [&](const char* name, double t) {
            double zt = NOVALUE;
            // Returns before the segment is opened, so a mark beyond the profile's ends leaves
            // opens and closes balanced.
            if (!m_profile->GetElevationAtDistance(&zt, d + t))
                return;
            const double xt = x + t;
            hk::OpenSegment(QString::fromLatin1(name));
            hk::SetColor(QStringLiteral("lines=grey"));
            if (symbol)
                hk::SetMarkerSymbol(QString::fromLatin1(symbol));
            hk::InsertMarker(float(xt), float(zt), 0);
            hk::InsertLine(float(xt), float(low), 0, float(xt), float(zt), 0);
            hk::CloseSegment();
        };
        if (m_selection && m_selection->getKind() != LXK_PVI) {
            if (before >= 0.0)
                mark("bvc", -before);
            if (after >= 0.0)
                mark("evc", after);
        }
    }
    hk::CloseSegment();
    hk::CloseSegment();
    double first = m_profile->getStaMin(), last = m_profile->getStaMax();
    double lowest = m_profile->getElevMin(), highest = m_profile->getElevMax();
    // A level profile has a box without height, which cannot be fitted, so it is made 2 units
    // high: elevations 50 to 50 become 50 to 52. The station range is treated alike.
    if (highest > -99999998.0 && std::fabs(highest - lowest) < 1e-4)
        highest = lowest + 2.0;
    if (last > -99999998.0 && std::fabs(last - first) < 1e-4)
        last = first + 2.0;
    if (last > -99999998.0 && highest > -99999998.0) {
        m_graphic.FitCameraToBox(first, last, lowest, highest, 0.05, 1);
        if (NDCView* view = NDCView::GetMainView())
            view->RedrawSegment(seg);
    }
}

void CProfileEditor::OnOK()
{
    // The profile is accepted only without overlapping elements. Otherwise the dialog stays open
    // with the backup still in place, so Cancel remains possible after the notice.
    PVI* bad = m_profile ? m_profile->FindOverlappingElement() : nullptr;
    if (!bad) {
        m_changed = 1;
        Close();
        return;
    }
    CPrompt prompt(GetTitle(), nullptr, 4);
    prompt.ShowNotice(CLoadStr(23911));
    // The element rows must be back before RowOf can find the offending one, as the high/low list
    // holds no element pointers.
    m_highLow.SetCheck(0);
    RefillGrid();
    UpdateButtons();
    const int row = RowOf(bad);
    if (row >= 1) {
        m_grid->SetFocusCell(row, ColInternal);
        m_grid->SetSelectedRange(row, 0, row, kColumns - 1, TRUE);
    }
}

void CProfileEditor::OnCancel()
{
    // Must run before Close, which discards the backup. From here until Close clears them, the
    // selection and the row pointers may refer to replaced elements, so nothing may use them in
    // between.
    if (m_profile && m_backup)
        m_profile->Copy(*m_backup);
    m_changed = 0;
    Close();
}

void CProfileEditor::Close()
{
    m_backup.reset();
    m_selection = nullptr;
    // The rows point at elements that Cancel has replaced.
    m_grid->DeleteNonFixedRows();
    HideModeless();
    if (m_owner) {
        // The owner is known only by its interface. If it is also a dialog it is shown again
        // first, then told whether the profile was accepted: 1 after OK, 0 after Cancel.
        if (auto* dialog = dynamic_cast<CXGDialog*>(m_owner))
            dialog->ShowModeless(1);
        m_owner->Refresh(m_changed, 0);
    }
}

void CProfileEditor::OnPaint(CDC& dc)
{
    // Asked before the base class paints, and acted on afterwards, so that the positions set by
    // Layout are the ones that last.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_layoutDirty) {
        Layout();
        m_layoutDirty = false;
    }
}

void CProfileEditor::Layout()
{
    if (!IsCreated() || !m_append.IsCreated() || !m_grid->IsCreated())
        return;
    CRect area = GetClientRect();
    LayoutControls(area);
    const int W = area.Width();
    const int B = DlgScaleY(32);
    const int gap = 1;
    // Bottom row: OK, query, high/low, Cancel.
    const int quarter = W / 4 - gap;
    // The bottom row takes the base's button strip.
    const int yb = GetClientRect().bottom - B;
    // Three buttons get a quarter of the width less the gap, and the last takes what is left, so
    // rounding leaves no strip. With a width of 403 they are 99 wide and the last is 103.
    int x = area.left;
    if (CBottomButton* ok = GetLeftButton())
        ok->MoveWindow(x, yb, quarter, B);
    x += quarter + gap;
    m_query.MoveWindow(x, yb, quarter, B);
    x += quarter + gap;
    m_highLow.MoveWindow(x, yb, quarter, B);
    x += quarter + gap;
    if (CBottomButton* cancel = GetRightButton())
        cancel->MoveWindow(x, yb, area.right - x, B);
    const int bottom = yb - gap;
    CQVBaseApp* app = QVGetBaseApp();
    CRect graphic;
    // Landscape stacks the three edit buttons left of the grid, whose height matches them: three
    // buttons and two gaps of 1. Without an application object the portrait layout is used.
    if (app && app->IsLandscape()) {
        const int bw = W / 6;
        m_append.MoveWindow(area.left, area.top, bw - gap, B);
        m_insert.MoveWindow(area.left, area.top + B + gap, bw - gap, B);
        m_delete.MoveWindow(area.left, area.top + 2 * (B + gap), bw - gap, B);
        const int gh = 3 * B + 2;
        m_grid->MoveWindow(area.left + bw, area.top, W - bw, gh);
        graphic = CRect(area.left, area.top + gh + gap, area.right, bottom);
    } else {
        const int third = W / 3 - gap;
        m_append.MoveWindow(area.left, area.top, third, B / 2);
        m_insert.MoveWindow(area.left + third + gap, area.top, third, B / 2);
        m_delete.MoveWindow(area.left + 2 * (third + gap), area.top, W - 2 * (third + gap), B / 2);
        const int top = area.top + B / 2 + gap;
        // Grid and drawing share the height under the half-height buttons. With top 0, bottom 500
        // and B = 32, the grid is (500 - 16) / 2 = 242 high from 17, and the drawing runs from 260
        // to 500.
        const int gh = (bottom - area.top - B / 2) / 2;
        m_grid->MoveWindow(area.left, top, W, gh);
        graphic = CRect(area.left, top + gh + gap, area.right, bottom);
    }
    // In a very low window the remaining height can turn negative, so it is held at zero.
    m_graphic.MoveWindow(graphic.left, graphic.top, graphic.Width(), std::max(0, graphic.Height()));
    m_graphic.SetPhysicalSize();
    // The query fields in the drawing's place, three equal gaps around them.
    const CRect lr = m_stationLabel.GetWindowRect();
    const CRect er = m_stationEdit.GetWindowRect();
    // For a drawing area 220 high and labels 20 high the gap is (220 - 40) / 3 = 60, which puts
    // the labels at 60 and 140. The edits get their own gap, so that their different height is
    // centred in the same way.
    const int lgap = std::max(0, (graphic.Height() - 2 * lr.Height()) / 3);
    const int egap = std::max(0, (graphic.Height() - 2 * er.Height()) / 3);
    const int lx = graphic.left + DlgScaleX(10);
    m_stationLabel.MoveWindow(lx, graphic.top + lgap, lr.Width(), lr.Height());
    m_elevationLabel.MoveWindow(lx, graphic.top + 2 * lgap + lr.Height(), lr.Width(), lr.Height());
    const int ex = lx + lr.Width() + DlgScaleX(5);
    m_stationEdit.MoveWindow(ex, graphic.top + egap, er.Width(), er.Height());
    m_elevationEdit.MoveWindow(ex, graphic.top + 2 * egap + er.Height(), er.Width(), er.Height());
    m_grid->AutoSizeColumns();
    // Automatic sizing also covers the internal station column, so it is hidden again afterwards.
    m_grid->SetColumnWidth(ColInternal, 0);
}
