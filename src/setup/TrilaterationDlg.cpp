/*
 * Locates new points from two known base points and a horizontal distance measured from each,
 * stores them in the job and logs them to the raw file. The main dialog owns the records; distance
 * entry, side change, storing and the sketch work on the record behind the selected grid row, and
 * FillGrid puts the selection back on m_current after a change. A record starts in the small add
 * dialog, then gets its distances, and is frozen once stored. Outside services are optional hooks
 * of host(), so each one is tested before it is called.
 */
#include "setup/TrilaterationDlg.h"

#include <QRadioButton>
#include <algorithm>

#include "job/TDSRaw.h"
#include "job/points/PointStoreHost.h"
#include "setup/SetupCommon.h"
#include "setup/TraverseCtrl.h"
#include "setup/TraverseHost.h"
#include "tools/SurveyGeom.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/CPntNames.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

using setupcommon::units;

constexpr int kTextAddTitle = 28750;
constexpr int kTextCode = 28751;
constexpr int kTextNoCode = 28752;
constexpr int kTextLeft = 28754;
constexpr int kTextMiddle = 28755;
constexpr int kHeaders = 28757; // to 28761
constexpr int kTextDistance1Title = 28764;
constexpr int kTextDistance2Title = 16098;
constexpr int kTextSideRight = 28767;
constexpr int kTextSideLeft = 28768;
constexpr int kTextNotStored = 28769;
constexpr int kTextStored = 28770;
constexpr int kTextAdd = 28771;
constexpr int kTextStore = 28772;
constexpr int kTextMap = 28773;
constexpr int kTextSide = 28774;
constexpr int kNote = 15109;
constexpr int kNoteRight = 15107;
constexpr int kNoteLeft = 15108;
constexpr int kTextBase1 = 91980;
constexpr int kTextBase2 = 91981;
constexpr int kTextName = 91982;
// The two side buttons share their strings with kNoteLeft and kNoteRight, so the add dialog and
// the raw-file note word the side alike.
constexpr int kTextSide0 = 15108;
constexpr int kTextSide1 = 15107;
// Edit flags: point names, pickable, limited to 256.
constexpr UINT kBaseFlags = 4408;
constexpr UINT kNameFlags = 256;
// Construction groups and work-area marker kinds of the sketch.
constexpr int kBaseLineGroup = 0;
constexpr int kCircleGroup = 1;
constexpr int kMarkerBase1 = 0;
constexpr int kMarkerBase2 = 1;
constexpr int kMarkerPoint = 2;
// Unscaled widths; 0 marks the two distance columns, which buildGrid skips and layout() sizes from
// the space left over.
constexpr int kColumnWidths[5] = {70, 0, 0, 50, 50};

TraverseCtrlHost& host() { return traverseHost(); }

NDCView* mapView() { return host().mapView ? host().mapView() : nullptr; }

bool legacyBitmaps() { return host().legacyHdBitmaps && host().legacyHdBitmaps() == 1; }

// Picks the template before the base class is constructed, so it can't use the dialog itself.
// Without an application object it falls back to landscape.
UINT trilaterationTemplate()
{
    CQVBaseApp* app = DlgBaseApp();
    return (!app || app->IsLandscape()) ? CTrilaterationDlg::TemplateLandscape : CTrilaterationDlg::TemplatePortrait;
}

QString nameOf(const CgPoint* p) { return p && p->hasValue_Name() ? p->getName() : QString(); }

// Formats a length that is already in the job unit; without the utility object the plain number is
// shown rather than nothing.
QString lengthText(double v)
{
    CSurveyUtility* u = units();
    return u ? u->FormatLength(v, 0, UL_Job, UL_Job, -1) : QString::number(v);
}

// Raw-file text: a line break in a name or description never starts a
// record of its own.
QString freeText(const QString& s) { return QString::fromUtf8(CTDSRaw::FreeText(s)); }

void setViewControl(int on)
{
    if (host().setViewControlState)
        host().setViewControlState(on);
}

} // namespace

// ---- add dialog --------------------------------------------------------------------

CTrilaterationAddDlg::CTrilaterationAddDlg(TrilaterationPoint& record, CWnd* pParent)
    : CXGDialog(Template, pParent), m_record(record)
{
}

// Returns FALSE because the focus is set here; TRUE would let the dialog manager move it to its
// own first control. The proposed name is selected whole, so typing replaces it.
BOOL CTrilaterationAddDlg::OnInitDialog()
{
    SetTitle(CLoadStr(kTextAddTitle));
    SetButtonLayout(1);
    m_nameLabel.Create(this, CRect(), 0, CLoadStr(kTextName));
    m_name.Create(this, CRect(), IdName);
    CXGDialog::OnInitDialog();
    m_code.Initialize(this, IdCode, 0, CLoadStr(kTextCode), 0, 32, 1);
    m_code.SetWindowText(CLoadStr(kTextCode));
    m_side0.Initialize(this, IdSide0, 0, CLoadStr(kTextSide0), 1, 32, 1);
    m_side0.SetWindowText(CLoadStr(kTextSide0));
    m_side1.Initialize(this, IdSide1, 0, CLoadStr(kTextSide1), 1, 32, 1);
    m_side1.SetWindowText(CLoadStr(kTextSide1));
    m_name.Init(kNameFlags);
    UpdateControls();
    m_name.SetFocus();
    m_name.SetSel(0, -1);
    m_relayout = true;
    return FALSE;
}

// Copies the record into the controls, never the other way. Anything typed in the name field must
// therefore reach the record first, or this call overwrites it.
void CTrilaterationAddDlg::UpdateControls()
{
    m_name.SetWindowText(m_record.point.GetIdTxt());
    const QString desc = m_record.point.GetDesc();
    m_code.SetWindowText(desc.isEmpty() ? CLoadStr(kTextNoCode) : desc);
    // The two buttons act as a pair: one test on the record's side sets both, so exactly one is
    // checked.
    m_side1.SetCheck(m_record.side == 1 ? 1 : 0);
    m_side0.SetCheck(m_record.side == 1 ? 0 : 1);
}

void CTrilaterationAddDlg::OnNameChanged() { m_record.point.SetIdTxt(m_name.GetWindowText().trimmed()); }

void CTrilaterationAddDlg::OnCode()
{
    QString code = m_record.point.GetDesc();
    // The hook edits the local copy, and the record takes it over only on a result of 1, so a
    // cancelled choice leaves the description as it was.
    if (host().translateAutomapCode && host().translateAutomapCode(code) == 1)
        m_record.point.SetDesc(code);
    UpdateControls();
}

void CTrilaterationAddDlg::OnOK()
{
    // The typed name counts even when the field still has the focus.
    OnNameChanged();
    CXGDialog::OnOK();
}

BOOL CTrilaterationAddDlg::OnCommand(UINT id)
{
    switch (id) {
    case IdCode: OnCode(); return TRUE;
    case IdSide0:
        // The side goes straight into the record, and UpdateControls then moves the check mark to
        // match.
        m_record.side = 0;
        UpdateControls();
        return TRUE;
    case IdSide1:
        m_record.side = 1;
        UpdateControls();
        return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

LRESULT CTrilaterationAddDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Leaving the name field saves it in the record before a button such as the code button
    // refreshes the controls from that record. IsInitialised() keeps out focus messages sent while
    // the dialog is still being built.
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS && LOWORD(wParam) == IdName && IsInitialised())
        OnNameChanged();
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CTrilaterationAddDlg::OnPaint(CDC& dc)
{
    // Sampled before the base class paints, so a change the base makes to this state can't hide
    // that a layout is due.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        layout();
        m_relayout = false;
    }
}

void CTrilaterationAddDlg::layout()
{
    setupcommon::FormRows rows(*this, 3);
    rows.labelled(m_nameLabel, m_name);
    m_code.MoveWindow(rows.left, rows.top, rows.width, rows.row);
    rows.next();
    // The two side buttons split one row with a gap between them: a width of 101 and a gap of 1
    // give 50 each.
    const int half = (rows.width - rows.gap) / 2;
    m_side0.MoveWindow(rows.left, rows.top, half, rows.row);
    m_side1.MoveWindow(rows.left + half + rows.gap, rows.top, half, rows.row);
}

// ---- trilateration dialog ------------------------------------------------------------

CTrilaterationDlg::CTrilaterationDlg(CWnd* pParent) : CXGDialog(trilaterationTemplate(), pParent) {}

CTrilaterationDlg::~CTrilaterationDlg() = default;

// The labels and base point fields are created before the base class initialises; the push
// buttons, edit flags and grid contents follow it. The first layout is left to OnPaint through
// m_relayout.
BOOL CTrilaterationDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(3);
    SetLeftButton(CLoadStr(kTextLeft), -1, -1);
    SetMiddleButton(CLoadStr(kTextMiddle), -1, -1);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    SetMainGrid(&m_grid);
    m_bGridAutoFit = 0;
    SetHelpPage(QStringLiteral("Trilateration.htm"));
    m_baseLabel[0].Create(this, CRect(), 0, CLoadStr(kTextBase1));
    m_baseLabel[1].Create(this, CRect(), 0, CLoadStr(kTextBase2));
    m_baseEdit[0].Create(this, CRect(), IdBase1);
    m_baseEdit[1].Create(this, CRect(), IdBase2);
    CXGDialog::OnInitDialog();
    m_grid.ShowWindow(SW_SHOW);
    for (CEditEx& e : m_baseEdit)
        e.Init(kBaseFlags);
    struct
    {
        CBtn& button;
        UINT id;
        int text;
    } buttons[] = {{m_add, IdAdd, kTextAdd}, {m_store, IdStore, kTextStore}, {m_map, IdMap, kTextMap},
                   {m_side, IdSide, kTextSide}};
    for (auto& b : buttons) {
        b.button.Initialize(this, b.id, 0, CLoadStr(b.text), 0, 32, 1);
        b.button.SetWindowText(CLoadStr(b.text));
    }
    buildGrid();
    m_relayout = true;
    return TRUE;
}

// Resets the grid to its header row and fixed format. Record rows are lost here, so Start calls
// FillGrid right after it.
void CTrilaterationDlg::buildGrid()
{
    if (!m_grid.IsCreated())
        return;
    m_grid.SetRowCount(1);
    m_grid.SetColumnCount(5);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetListMode(TRUE);
    m_grid.SetSingleRowSelection(TRUE);
    m_grid.SetEditable(FALSE);
    for (int c = 0; c < 5; ++c) {
        // The header texts have consecutive ids, so column c takes kHeaders + c.
        m_grid.SetItemText(0, c, CLoadStr(kHeaders + c));
        if (kColumnWidths[c])
            m_grid.SetColumnWidth(c, DlgScaleX(kColumnWidths[c]));
    }
}

// Begins a session, or resumes one: the dialog object outlives its closing, so records may still
// be there. Only a yes to the question drops the records and base points. With an empty list
// nothing is asked and the base points stay as they were.
void CTrilaterationDlg::Start()
{
    if (!m_points.empty()) {
        CPrompt question(GetTitle(), this, 4);
        if (question.AskYesNo(CLoadStr(TextAskRestart), 1) == 1) {
            m_base[0] = m_base[1] = nullptr;
            // m_current points into m_points, so it must not outlive the records that RemoveAll
            // destroys.
            m_current = nullptr;
            m_distanceIndex = -1;
            for (int i = 0; i < 2; ++i) {
                m_baseText[i].clear();
                m_baseEdit[i].SetWindowText(QString());
            }
            RemoveAll();
        }
    }
    buildGrid();
    FillGrid();
}

void CTrilaterationDlg::RemoveAll()
{
    m_points.clear();
    m_current = nullptr;
}

// Turns the text of one base point field into a point. An entry that does not resolve clears both
// field and pointer, with a message unless the field was simply empty. The sketch is redrawn
// either way, so it follows the new pair.
void CTrilaterationDlg::basePointChanged(int which)
{
    setViewControl(1);
    m_baseText[which] = m_baseEdit[which].GetWindowText().trimmed();
    CSurveyUtility* u = units();
    CgPoint* found = nullptr;
    if (!(u && !m_baseText[which].isEmpty() && u->ResolvePoint(m_baseText[which], &found, 0) && found)) {
        if (!m_baseText[which].isEmpty()) {
            CPrompt prompt(GetTitle(), this, 4);
            prompt.ShowMessage(CLoadStr(TextUnknownBase));
        }
        m_baseText[which].clear();
        m_base[which] = nullptr;
        m_baseEdit[which].SetWindowText(QString());
        m_baseEdit[which].Init(kBaseFlags);
    } else {
        m_base[which] = found;
    }
    DrawGraphics(0);
}

// Proposes a name for the next record. The first one comes from the controller; later ones step on
// from the last record in the list and skip names already listed, because unstored records are
// known only to this dialog.
QString CTrilaterationDlg::NextPointName() const
{
    TraverseCtrl* ctrl = TraverseCtrl::Current();
    if (m_points.empty())
        return ctrl ? ctrl->GetNextPointIdText() : QString();
    const int step = pointStoreHost().PointIdIncrement();
    const auto listed = [this](const QString& name) {
        return std::any_of(m_points.begin(), m_points.end(),
                           [&](const auto& p) { return p->point.GetIdTxt() == name; });
    };
    QString name = m_points.back()->point.GetIdTxt();
    // Every step gives another name, so a free one comes within the list's
    // length.
    for (size_t guard = 0; guard <= m_points.size(); ++guard) {
        name = CPntNames::IncrementName(name, step);
        if (!listed(name))
            break;
    }
    return name;
}

// The record joins the list only on OK; on cancel it is destroyed with its unique_ptr and
// m_current stays as it was. The side and description chosen become the defaults for the next
// point.
void CTrilaterationDlg::OnAdd()
{
    auto record = std::make_unique<TrilaterationPoint>();
    record->point.SetIdTxt(NextPointName());
    record->point.SetDesc(host().currentCode ? host().currentCode() : QString());
    record->side = m_defaultSide;
    CTrilaterationAddDlg add(*record, this);
    if (add.DoModal() == IDOK) {
        m_defaultSide = record->side;
        if (host().setCurrentCode)
            host().setCurrentCode(record->point.GetDesc());
        // The raw pointer is taken before the move, which empties the unique_ptr. It stays valid
        // as the vector grows, because the records themselves do not move.
        m_current = record.get();
        m_points.push_back(std::move(record));
    }
    FillGrid();
    if (m_grid.IsCreated() && m_grid.GetRowCount() > 1)
        m_grid.EnsureVisible(m_grid.GetRowCount() - 1, 0);
}

// Maps the grid selection to a record: row 0 is the header, so row 3 gives m_points[2]. The result
// is null without a grid or a valid selection, on the header, or on a row past the list.
TrilaterationPoint* CTrilaterationDlg::selectedRecord()
{
    if (!m_grid.IsCreated())
        return nullptr;
    const CCellRange range = m_grid.GetSelectedRange();
    if (!range.IsValid() || range.minRow < 1 || size_t(range.minRow) > m_points.size())
        return nullptr;
    return m_points[size_t(range.minRow - 1)].get();
}

void CTrilaterationDlg::SelectRow(int row)
{
    if (m_grid.IsCreated() && row >= 0 && row < m_grid.GetRowCount())
        m_grid.SetSelectedRange(row, 0, row, 4);
}

// Asks for distance 1 (which is 0) or distance 2 (which is 1) of the selected record. Stored
// records are left alone, since their point has already been written to the raw file with the old
// values.
void CTrilaterationDlg::enterDistance(int which)
{
    TrilaterationPoint* record = selectedRecord();
    if (!record || record->stored == 1)
        return;
    m_distanceIndex = which;
    m_current = record;
    double metres = 0.0;
    if (host().runHorizontalDistance
        && host().runHorizontalDistance(CLoadStr(which == 0 ? kTextDistance1Title : kTextDistance2Title), this,
                                        &metres)
               == 1) {
        CSurveyUtility* u = units();
        // The entry delivers metres, while the coordinates it is intersected with are in the job
        // unit. In a job in international feet, 10 m is kept as about 32.808.
        const double job = u ? u->ConvertDistance(metres, UL_Metre, UL_Job) : metres;
        (which == 0 ? record->distance1 : record->distance2) = job;
    }
    FillGrid();
}

// Flips the side between 0 and 1 for an unstored record. m_defaultSide is not touched, so new
// points still start with the side last confirmed in the add dialog.
void CTrilaterationDlg::OnToggleSide()
{
    TrilaterationPoint* record = selectedRecord();
    if (!record || record->stored == 1)
        return;
    record->side = 1 - record->side;
    m_current = record;
    FillGrid();
}

// Intersects the two distance circles and writes the chosen solution into the record. With base
// points at E 0, N 0 and E 10, N 0 and distances 6 and 8, the circles cross at E 3.6, N 4.8 and N
// -4.8; side 1 takes N -4.8, right of the eastward line, and side 0 takes N 4.8. Distances 6 and 3
// do not meet, so there is no point.
int CTrilaterationDlg::ComputePoint(TrilaterationPoint& record) const
{
    const CgPoint* b1 = m_base[0];
    const CgPoint* b2 = m_base[1];
    // Needs two different base points and both distances; until then the caller gets 0 and the
    // record is untouched.
    if (!b1 || !b2 || b1 == b2 || !defined(record.distance1) || !defined(record.distance2))
        return 0;
    const Pnt p1 = b1->getPnt();
    const Pnt p2 = b2->getPnt();
    Pnt right, left;
    if (intersect(p1, p2, 3, right, left, record.distance1, record.distance2) <= 0)
        return 0;
    // One rule for drawing and storing: side 1 is the solution right of
    // base point 1 -> base point 2.
    const Pnt& chosen = record.side == 1 ? right : left;
    // Horizontal distances say nothing about height, so the new point takes its elevation from
    // base point 1.
    record.point.SetXYZ(chosen.GetX(), chosen.GetY(), p1.GetZ());
    record.point.SetDefined(1);
    return 1;
}

// Computes the selected point, lets the store screen edit and confirm it, then freezes the record
// and logs it. Any step that fails ends the method before the record is marked as stored.
void CTrilaterationDlg::OnStore()
{
    TrilaterationPoint* record = selectedRecord();
    if (!record || record->stored == 1 || ComputePoint(*record) != 1)
        return;
    // The store screen works on a copy, so edits reach the record only when it returns 1.
    Pnt point = record->point;
    int sideShot = 1;
    if (!host().editPoint || host().editPoint(point, StoreFlags, nullptr, GetTitle(), &sideShot) != 1)
        return;
    // Takes over what the screen returned, such as a changed name, so that the grid and raw file
    // show the point as confirmed.
    record->point = point;
    record->stored = 1;
    m_current = record;
    if (CTDSRaw* raw = host().rawFile ? host().rawFile() : nullptr) {
        // All five values go into one arg() call, which substitutes them in a single pass; with
        // chained calls a percent sign and digit in a point name could be taken for a place
        // marker.
        const QString note = CLoadStr(kNote)
                                 .arg(freeText(nameOf(m_base[0])), lengthText(record->distance1),
                                      freeText(nameOf(m_base[1])), lengthText(record->distance2),
                                      CLoadStr(record->side == 0 ? kNoteLeft : kNoteRight));
        raw->WriteNote(note);
        raw->WriteSPRecord(record->point);
    }
    FillGrid();
}

// Rebuilds the record rows from m_points, so row and record order always agree, which
// selectedRecord relies on. The row of m_current is selected again; if m_current is null the
// selection is not set here.
void CTrilaterationDlg::FillGrid()
{
    if (!m_grid.IsCreated())
        return;
    m_grid.SetRowCount(int(m_points.size()) + 1);
    int currentRow = -1;
    for (size_t i = 0; i < m_points.size(); ++i) {
        const TrilaterationPoint& p = *m_points[i];
        const int row = int(i) + 1;
        m_grid.SetItemText(row, 0, p.point.GetIdTxt());
        m_grid.SetItemText(row, 1, defined(p.distance1) ? lengthText(p.distance1) : QString());
        m_grid.SetItemText(row, 2, defined(p.distance2) ? lengthText(p.distance2) : QString());
        m_grid.SetItemText(row, 3, CLoadStr(p.side == 0 ? kTextSideLeft : kTextSideRight));
        m_grid.SetItemText(row, 4, CLoadStr(p.stored == 1 ? kTextStored : kTextNotStored));
        if (&p == m_current)
            currentRow = row;
    }
    if (currentRow > 0)
        m_grid.SetSelectedRange(currentRow, 0, currentRow, 4);
    m_grid.Refresh();
}

// Clears the construction and, unless clearOnly is set, draws it anew. Markers need only their own
// base point, the base line needs two different ones, and the circles and result need a selected
// record as well.
void CTrilaterationDlg::DrawGraphics(int clearOnly)
{
    NDCView* view = mapView();
    NDCModel* model = view ? view->GetNdcModel() : nullptr;
    if (!model)
        return;
    model->ClearConstructionLines(kBaseLineGroup);
    model->ClearConstructionLines(kCircleGroup);
    for (int kind : {kMarkerBase1, kMarkerBase2, kMarkerPoint})
        model->ClearWorkAreaMarkers(kind);
    if (!clearOnly) {
        const bool legacy = legacyBitmaps();
        if (m_base[0])
            model->DrawWorkAreaMarkerAtPointType(m_base[0], legacy ? 3186 : 2742, kMarkerBase1, 1, nullptr, NOVALUE,
                                                 NOVALUE, 0);
        if (m_base[1])
            model->DrawWorkAreaMarkerAtPointType(m_base[1], legacy ? 3187 : 2743, kMarkerBase2, 1, nullptr, NOVALUE,
                                                 NOVALUE, 0);
        if (m_base[0] && m_base[1] && m_base[0] != m_base[1]) {
            const Pnt p1 = m_base[0]->getPnt();
            const Pnt p2 = m_base[1]->getPnt();
            model->DrawConstructionLine(&p1, &p2, 1, 1, kBaseLineGroup);
            if (TrilaterationPoint* record = selectedRecord()) {
                const struct
                {
                    const Pnt& centre;
                    double radius;
                } circles[] = {{p1, record->distance1}, {p2, record->distance2}};
                for (const auto& c : circles) {
                    // A distance not yet entered is skipped, so one circle can already show while
                    // the other is awaited.
                    if (!defined(c.radius))
                        continue;
                    const Pnt west(QString(), c.centre.GetX() - c.radius, c.centre.GetY(), c.centre.GetZ());
                    const Pnt east(QString(), c.centre.GetX() + c.radius, c.centre.GetY(), c.centre.GetZ());
                    // The circle is drawn as two arcs between the ends of its west-east diameter,
                    // differing only in the fourth argument. A centre at E 100 with radius 20
                    // gives ends at E 80 and E 120.
                    model->DrawConstructionArc(&west, &c.centre, &east, 1, 5, 1, kCircleGroup);
                    model->DrawConstructionArc(&west, &c.centre, &east, 0, 5, 1, kCircleGroup);
                }
                // ComputePoint writes coordinates into its argument. Working on a copy keeps
                // drawing free of side effects, above all for a stored record whose point was
                // confirmed in the store screen.
                TrilaterationPoint copy = *record;
                if (ComputePoint(copy) == 1)
                    model->DrawWorkAreaMarker(copy.point, legacy ? 3175 : 521, kMarkerPoint, 1, nullptr, NOVALUE,
                                              NOVALUE, 0);
            }
        }
    }
    view->SafeUpdate(0);
}

// Hides the dialog to show the map. The records and base points stay in the object, and the map
// bar receives the dialog pointer.
void CTrilaterationDlg::OnMap()
{
    setViewControl(0);
    DrawGraphics(0);
    HideModeless();
    if (host().showMapViewBar)
        host().showMapViewBar(this);
}

// Asks before closing if a record is still unstored; an empty list counts as all stored and closes
// at once. Records are not deleted here, and the next Start offers to drop them. Only the drawing
// is cleared.
void CTrilaterationDlg::OnClose()
{
    const bool allStored = std::all_of(m_points.begin(), m_points.end(), [](const auto& p) { return p->stored == 1; });
    if (!allStored) {
        CPrompt question(GetTitle(), this, 4);
        if (question.AskYesNo(CLoadStr(TextAskClose), 1) != 1)
            return;
    }
    setupcommon::restoreBar();
    setViewControl(1);
    DrawGraphics(1);
    HideModeless();
}

BOOL CTrilaterationDlg::OnCommand(UINT id)
{
    switch (id) {
    case IdAdd: OnAdd(); return TRUE;
    case IdStore: OnStore(); return TRUE;
    case IdSide: OnToggleSide(); return TRUE;
    case IdMap: OnMap(); return TRUE;
    case XGDlg::IdMiddle: OnDistance2(); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

LRESULT CTrilaterationDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A base point is resolved when its field loses the focus, not at each keystroke, because an
    // unknown name brings up a message.
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS && IsInitialised()) {
        switch (LOWORD(wParam)) {
        case IdBase1: OnBasePoint1Changed(); break;
        case IdBase2: OnBasePoint2Changed(); break;
        default: break;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CTrilaterationDlg::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        layout();
        m_relayout = false;
    }
}

void CTrilaterationDlg::layout()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(2);
    const int vgap = DlgScaleY(2);
    const int left = client.left + gap;
    const int width = client.Width() - 2 * gap;
    const int row = DlgScaleY(22);
    int top = client.top + GetHeaderHeight() + vgap;
    // Both base points on one row, then the four buttons.
    const int half = (width - gap) / 2;
    // The label gets at most two fifths of its half: a half of 100 allows 40, and the scaled 60 is
    // the limit for wide dialogs.
    const int labelW = std::min(DlgScaleX(60), half * 2 / 5);
    for (int i = 0; i < 2; ++i) {
        const int x = left + i * (half + gap);
        setupcommon::placeLabel(m_baseLabel[i], x, top, labelW, row);
        m_baseEdit[i].MoveWindow(x + labelW + gap, top, half - labelW - gap, row);
    }
    top += row + vgap;
    const int buttonW = (width - 3 * gap) / 4;
    CBtn* buttons[4] = {&m_add, &m_store, &m_map, &m_side};
    for (int i = 0; i < 4; ++i)
        buttons[i]->MoveWindow(left + i * (buttonW + gap), top, buttonW, row);
    top += row + vgap;
    const int bottom = setupcommon::freeBottom(*this) - DlgScaleY(2);
    // The height is kept at 1 or more, for a client area too low to leave the grid any room.
    m_grid.MoveWindow(client.left + 1, top, client.Width() - 2, std::max(1, bottom - top));
    // The distance columns share what the fixed ones leave.
    int fixed = 0;
    for (int c : {0, 3, 4})
        fixed += m_grid.GetColumnWidth(c);
    // Unscaled, a client width of 360 with fixed columns of 70, 50 and 50 leaves 360 - 2 - 170 -
    // 16 = 172, so each distance column gets 86. A narrow window still gives each the scaled 20.
    const int rest = std::max(DlgScaleX(20), (client.Width() - 2 - fixed - DlgScaleX(16)) / 2);
    m_grid.SetColumnWidth(1, rest);
    m_grid.SetColumnWidth(2, rest);
}
