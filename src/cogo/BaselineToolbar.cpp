/*
 * Runs a tool bar that finds a point at a station along the line between two job points and at an
 * offset to one side, previews it on the map and stores it. Typed ids and map picks end in the
 * same text members; when a field loses the focus, its text becomes a resolved point or a number
 * and the map is redrawn. The preview, the state of the Store button and the storing share one
 * calculation. Edit handlers work only after Activate has built the controls, and m_updating mutes
 * them while the code itself changes fields or focus.
 */
#include "cogo/BaselineToolbar.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "frame/BarScale.h"
#include "frame/FrameOps.h"
#include "cogo/CogoHost.h"
#include "platform/mfc/CmdUI.h"
#include "tools/StaCalc.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/LiveObjects.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

enum Text {
    TextPromptStart = 22509,
    TextPromptEnd = 22510,
    TextStart = 92320,
    TextEnd = 92321,
    TextStation = 92322,
    TextOffset = 92323,
    TextLeft = 92324,
    TextRight = 92325,
    TextStore = 92326,
    TextClose = 92327,
};

// Both sizes go through Scaled before use. The width caps the layout, so on a wider bar the
// controls stay together at the left.
constexpr int kMaxWidth = 400;
constexpr int kBaseHeight = 50;
constexpr int kPickPoints = 2;
constexpr int kPointFlags = 256;
constexpr int kValueFlags = 388;
// The store routine's first role flag: a point keyed in or made by a tool.
constexpr int kPointMode = 1;

using baraccess::Scaled;

// May be null, so each caller tests the result before formatting, parsing or resolving anything.
CSurveyUtility* units()
{
    return cogoHost().Units();
}

// Does nothing while there is no frame or no map view, so the handlers can call it without checks
// of their own.
void prompt(const QString& text)
{
    IFrameOps* frame = FrameOps();
    if (IFrameMapView* map = frame ? frame->MapView() : nullptr)
        map->SetPromptText(text, 0);
}

void resetMapOperator()
{
    if (IFrameOps* frame = FrameOps())
        frame->ResetMapOperator();
}

int legacyBitmap(int hd, int legacy)
{
    const CHiDpi* hiDpi = QVGetBaseApp() ? QVGetBaseApp()->GetHiDpi() : nullptr;
    return hiDpi && hiDpi->IsHD() ? legacy : hd;
}

} // namespace

CBaselineToolbar::CBaselineToolbar(DockEdge edge) : CXGToolbar(FrameBar::Baseline, edge) {}

CBaselineToolbar::~CBaselineToolbar() = default;

// The base bar must exist before commands are mapped, so its failure ends the method at once. The
// Store updater runs the whole point calculation through CanStore, which is why the handlers call
// RunCommandUpdates after a change.
BOOL CBaselineToolbar::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    MapCommand(IdStore, [this] { StorePoint(); });
    MapCommand(IdClose, [this] { OnClose(); });
    MapUpdateCommand(IdStore, [this](CCmdUI* ui) { baraccess::EnableKeepingFocus(ui, CanStore()); });
    MapUpdateCommand(IdClose, [](CCmdUI* ui) { baraccess::EnableKeepingFocus(ui, true); });
    return TRUE;
}

int CBaselineToolbar::Thickness() const
{
    return Scaled(kBaseHeight);
}

int CBaselineToolbar::StartBar()
{
    CXGToolbar::StartBar();
    Activate();
    return 1;
}

// Any id other than the first three yields the offset field, so callers must pass one of the four
// edit ids; WindowProc filters for that.
CEditEx& CBaselineToolbar::Field(UINT id)
{
    switch (id) {
    case IdStart: return m_startEdit;
    case IdEnd: return m_endEdit;
    case IdStation: return m_stationEdit;
    default: return m_offsetEdit;
    }
}

// Builds the controls on the first call only; later calls refresh the texts, the map and the
// layout. Ids, station and offset live in members, so they survive closing and showing the bar
// again.
void CBaselineToolbar::Activate()
{
    // Creating and filling the edits can send focus messages; the flag makes the handlers ignore
    // them until the fields are complete.
    m_updating = true;
    if (!m_setUp) {
        const struct
        {
            CStaticEx& label;
            UINT id;
            int text;
        } labels[] = {{m_startLabel, IdStartLabel, TextStart}, {m_endLabel, IdEndLabel, TextEnd},
                      {m_stationLabel, IdStationLabel, TextStation}, {m_offsetLabel, IdOffsetLabel, TextOffset}};
        for (const auto& l : labels) {
            l.label.Create(this, CRect(), l.id, CLoadStr(l.text));
            AddControl(l.id, &l.label);
        }
        for (UINT id : {IdStart, IdEnd, IdStation, IdOffset}) {
            Field(id).Create(this, CRect(), id);
            AddControl(id, &Field(id));
        }
        m_left.Create(this, CRect(), IdLeft, CLoadStr(TextLeft));
        m_right.Create(this, CRect(), IdRight, CLoadStr(TextRight));
        m_left.SetWindowText(CLoadStr(TextLeft));
        m_right.SetWindowText(CLoadStr(TextRight));
        AddControl(IdLeft, &m_left);
        AddControl(IdRight, &m_right);
        // The bar starts on the left side, which signedOffset turns into a negative offset.
        m_left.SetCheck(1);
        m_right.SetCheck(0);
        m_store.AddButton(this, IdStore, 0, CRect(), 0, QStringLiteral("Store Point"), 0, 32, 1);
        m_store.SetTooltipText(QStringLiteral("Store Point"));
        m_store.SetWindowText(CLoadStr(TextStore));
        m_close.AddButton(this, IdClose, 0, CRect(), 595, QStringLiteral("Close Baseline Tool"), 0, 32, 1);
        m_close.SetTooltipText(QStringLiteral("Close Baseline Tool"));
        AddControl(IdStore, &m_store);
        AddControl(IdClose, &m_close);
        RegisterAcceptCommand(IdStore, &m_store);
        RegisterCancelCommand(IdClose);
        ApplyBarFont({&m_startLabel, &m_endLabel, &m_stationLabel, &m_offsetLabel, &m_startEdit, &m_endEdit,
                      &m_stationEdit, &m_offsetEdit, &m_left, &m_right, &m_store, &m_close});
        for (CWnd* w : std::initializer_list<CWnd*>{&m_startLabel, &m_endLabel, &m_stationLabel, &m_offsetLabel,
                                                     &m_startEdit, &m_endEdit, &m_stationEdit, &m_offsetEdit,
                                                     &m_left, &m_right, &m_store, &m_close})
            w->ShowWindow(SW_SHOW);
        // Set last, because layOut, CanStore, Draw and the focus handlers take this flag as proof
        // that all the controls exist.
        m_setUp = true;
    }
    // Station and offset texts are made anew from the numbers. Without the unit helper the former
    // texts stay.
    if (CSurveyUtility* u = units()) {
        m_stationText = u->FormatLength(m_station, 0, 0, 0, -1);
        m_offsetText = u->FormatLength(m_offset, 0, 0, 0, -1);
    }
    writeFields();
    m_updating = false;
    Draw(0);
    // Forces a layout now; should the client area still be empty, the flag stays set and OnPaint
    // tries again.
    m_relayout = true;
    layOut();
    RunCommandUpdates();
}

// Copies texts only. Spaces around a point id are cut, as the ids are compared and looked up as
// they stand. The numbers m_station and m_offset change in OnKillFocusField alone, so a value
// being typed does not count until its field loses the focus.
void CBaselineToolbar::readFields()
{
    m_startText = m_startEdit.GetWindowText().trimmed();
    m_endText = m_endEdit.GetWindowText().trimmed();
    m_stationText = m_stationEdit.GetWindowText();
    m_offsetText = m_offsetEdit.GetWindowText();
}

void CBaselineToolbar::writeFields()
{
    // Restores the earlier state instead of clearing it, so a call from within Activate does not
    // end the muting too soon.
    const bool was = m_updating;
    m_updating = true;
    m_startEdit.SetWindowText(m_startText);
    m_endEdit.SetWindowText(m_endText);
    m_stationEdit.SetWindowText(m_stationText);
    m_offsetEdit.SetWindowText(m_offsetText);
    m_updating = was;
}

// Left is negative: 5 with Left checked gives -5, with Right 5. A typed minus flips the side, so
// -5 with Left gives 5.
double CBaselineToolbar::signedOffset() const
{
    return m_offset * (m_left.GetCheck() ? -1.0 : 1.0);
}

// Looks up both ids on each call, so an edited job point is picked up; m_start and m_end are
// overwritten on the way, even when a later step fails. With station 25 and offset 4 on the left,
// the calculator gets 25 and -4. The caller's point is written only on success.
bool CBaselineToolbar::ComputePoint(Pnt* point, Pnt* base)
{
    CSurveyUtility* u = units();
    // Two equal ids give a line without direction, so they are refused before the lookup.
    if (!u || m_startText.isEmpty() || m_endText.isEmpty() || m_startText == m_endText)
        return false;
    if (!u->ResolvePointToPnt(m_startText, &m_start, 0) || !u->ResolvePointToPnt(m_endText, &m_end, 0))
        return false;
    StaCalc calc;
    if (!stacalc_initWithPnts(calc, 0, m_start, m_end))
        return false;
    Pnt out;
    if (stacalc_xy(calc, m_station, signedOffset(), out) != 1)
        return false;
    // The same station with offset 0 is the foot of the point on the baseline, which Draw needs
    // for the offset line.
    if (base && stacalc_xy(calc, m_station, 0, *base) != 1)
        return false;
    out.SetDefined(1);
    *point = out;
    return true;
}

bool CBaselineToolbar::CanStore()
{
    Pnt p;
    // The set-up test comes first, since the calculation reads the Left button's check state.
    return m_setUp && ComputePoint(&p);
}

// The sign of the offset carries the side: station 25 and offset -4 are written as 25.000 and
// -4.000. All four texts go in with a single arg call, so an id that happens to contain a place
// marker such as %3 is not replaced in turn.
QString CBaselineToolbar::FormatNote(const QString& startId, const QString& endId, double station, double offset)
{
    // By position: the translated text may order its values as it likes.
    return CLoadStr(TextNote).arg(startId, endId, QString::asprintf("%.3f", station), QString::asprintf("%.3f", offset));
}

// Calculates afresh instead of relying on the button state, and returns without a message when
// there is no point.
void CBaselineToolbar::StorePoint()
{
    prompt(QString());
    resetMapOperator();
    Pnt point;
    if (!ComputePoint(&point))
        return;
    point.SetIdTxt(QString());
    // Anything but 1 means nothing was stored, so no note and no point record may be written.
    if (cogoHost().StorePoint(point, kPointMode, CLoadStr(TextStoreTitle)) != 1)
        return;
    cogoHost().WriteRawNote(FormatNote(m_startText, m_endText, m_station, signedOffset()));
    cogoHost().WriteStoredPointRecord(point);
    Draw(0);
    // Ids and offset stay, and the station is selected, so typing the next station replaces the
    // old one and a row of points can be stored quickly.
    m_stationEdit.SetFocus();
    m_stationEdit.SetSel(0, -1);
}

// Checks one baseline end after typing or a pick. An id that does not resolve is wiped from the
// field together with its point, so no old coordinates linger; an empty id is left alone. The map
// is redrawn in either case.
void CBaselineToolbar::resolveEnd(UINT id)
{
    QString& text = id == IdStart ? m_startText : m_endText;
    Pnt& point = id == IdStart ? m_start : m_end;
    CSurveyUtility* u = units();
    if (!text.isEmpty() && (!u || !u->ResolvePointToPnt(text, &point, 1))) {
        point.InitPnt();
        text.clear();
        writeFields();
    }
    Draw(0);
}

void CBaselineToolbar::OnSetFocusField(UINT id)
{
    if (!m_setUp || m_updating)
        return;
    if (id == IdStart || id == IdEnd) {
        // Remembers which end a map pick is meant for, 1 for the start and 2 for the end;
        // OnPickNotify reads it.
        m_pickTarget = id == IdStart ? 1 : 2;
        prompt(CLoadStr(id == IdStart ? TextPromptStart : TextPromptEnd));
        if (IFrameOps* frame = FrameOps())
            frame->SetMapOperator(kPickPoints, this);
    } else {
        // Station and offset are not picked from the map, so the map operator is released and the
        // text is selected for overtyping.
        prompt(QString());
        resetMapOperator();
        Field(id).SetSel(0, -1);
    }
}

// Turns typed text into state. All four fields are read first, then only the one that lost the
// focus is interpreted.
void CBaselineToolbar::OnKillFocusField(UINT id)
{
    if (!m_setUp || m_updating)
        return;
    readFields();
    if (id == IdStart || id == IdEnd) {
        resolveEnd(id);
    } else if (CSurveyUtility* u = units()) {
        double& value = id == IdStation ? m_station : m_offset;
        QString& text = id == IdStation ? m_stationText : m_offsetText;
        value = u->RecallDistance(text, 0, 0, 1, nullptr, 0, 0);
        // The number is formatted back, so the field shows the value that was understood and not
        // the raw typing.
        text = u->FormatLength(value, 0, 0, 0, -1);
        writeFields();
        Draw(0);
    }
    RunCommandUpdates();
}

// Sets both buttons explicitly, since signedOffset looks at Left only and the two must never
// disagree. The redraw moves the previewed point across the line.
void CBaselineToolbar::OnSide(UINT id)
{
    m_left.SetCheck(id == IdLeft ? 1 : 0);
    m_right.SetCheck(id == IdRight ? 1 : 0);
    prompt(QString());
    resetMapOperator();
    Draw(0);
}

// Returns 1 only when the pick was used. A pick for the start leads on to the end field and one
// for the end to the station, so two picks in a row define the baseline.
int CBaselineToolbar::OnPickNotify(int code, const void* item, int, int kind)
{
    if (code != kPickConfirmed || !item || kind != 2 || (m_pickTarget != 1 && m_pickTarget != 2))
        return 0;
    auto* object = static_cast<Object*>(const_cast<void*>(item));
    // The liveness test must precede the dynamic_cast, as casting a pointer to a destroyed object
    // is undefined behaviour.
    auto* point = IsLiveObject(object) ? dynamic_cast<CgPoint*>(object) : nullptr;
    if (!point)
        return 0;
    const UINT id = m_pickTarget == 1 ? IdStart : IdEnd;
    // Fetches what is typed in the other fields first; writeFields would otherwise put older texts
    // over it.
    readFields();
    (id == IdStart ? m_startText : m_endText) = point->getName();
    writeFields();
    prompt(QString());
    resetMapOperator();
    resolveEnd(id);
    // On to the next field in tab order.
    const UINT next = id == IdStart ? IdEnd : IdStation;
    // Moving the focus would fire the kill and set handlers in the middle of this step. They are
    // muted, and the set-focus work is then done once by a direct call.
    m_updating = true;
    Field(next).SetFocus();
    m_updating = false;
    OnSetFocusField(next);
    RunCommandUpdates();
    return 1;
}

// Removes the previous drawing first, so repeated calls do not pile up lines and markers; a
// non-zero argument stops after that. Marker kind 0 is the start, 1 the end and 2 the calculated
// point.
void CBaselineToolbar::Draw(int clearOnly)
{
    NDCModel* model = cogoHost().Model();
    if (model) {
        model->ClearConstructionLines(0);
        model->ClearConstructionLines(1);
        for (int kind : {0, 1, 2})
            model->ClearWorkAreaMarkers(kind);
    }
    if (!clearOnly && model && m_setUp) {
        CSurveyUtility* u = units();
        // Each end is looked up separately, so a marker appears as soon as one of them is known;
        // the baseline needs both.
        const bool start = u && !m_startText.isEmpty() && u->ResolvePointToPnt(m_startText, &m_start, 0);
        const bool end = u && !m_endText.isEmpty() && u->ResolvePointToPnt(m_endText, &m_end, 0);
        if (start)
            model->DrawWorkAreaMarker(m_start, legacyBitmap(2742, 3186), 0, 1, nullptr, 0, 0, 0);
        if (end)
            model->DrawWorkAreaMarker(m_end, legacyBitmap(2743, 3187), 1, 1, nullptr, 0, 0, 0);
        if (start && end)
            model->DrawConstructionLine(&m_start, &m_end, 1, 1, 0);
        Pnt point, base;
        if (defined(m_station) && defined(m_offset) && ComputePoint(&point, &base)) {
            model->DrawWorkAreaMarker(point, legacyBitmap(521, 3175), 2, 1, nullptr, 0, 0, 0);
            // Joins the point to its foot on the baseline, making the offset visible.
            model->DrawConstructionLine(&point, &base, 5, 1, 1);
        }
    }
    if (NDCView* view = cogoHost().View())
        view->SafeUpdate(0);
    RunCommandUpdates();
}

void CBaselineToolbar::OnClose()
{
    prompt(QString());
    resetMapOperator();
    // With no target set, OnPickNotify refuses a pick that still arrives after closing.
    m_pickTarget = 0;
    cogoHost().ShowBaselineToolbar(0);
    Draw(1);
    // A set-up held while the bar was open is not offered again.
    if (cogoHost().GetSetupState() != 0)
        if (CQVBaseApp* app = QVGetBaseApp())
            app->SetupLocked = 1;
}

LRESULT CBaselineToolbar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        if (id == IdStart || id == IdEnd || id == IdStation || id == IdOffset) {
            if (code == EN_SETFOCUS)
                OnSetFocusField(id);
            else if (code == EN_KILLFOCUS)
                OnKillFocusField(id);
            // Every notification of the four edits ends here, also those that are not focus
            // changes; Store and Close pass on to the base class.
            return 0;
        }
        if ((id == IdLeft || id == IdRight) && code == BN_CLICKED) {
            OnSide(id);
            return 0;
        }
    }
    return CXGToolbar::WindowProc(message, wParam, lParam);
}

void CBaselineToolbar::OnPaint(CDC& dc)
{
    (void)dc;
    if (m_relayout)
        layOut();
}

// Only marks and tries the layout; while the client area is empty, the mark stays for OnPaint.
void CBaselineToolbar::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    m_relayout = true;
    layOut();
}

// Places six columns of two controls. Five columns take a share of the width and the last takes
// what remains, so rounding losses collect there.
void CBaselineToolbar::layOut()
{
    if (!m_setUp)
        return;
    const CRect client = GetClientRect();
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    const int w = std::min(client.Width(), Scaled(kMaxWidth));
    // Three pixels go to the gaps above, between and below the rows: a height of 50 gives rows of
    // 23 at 1 and 25.
    const int rowH = (client.Height() - 3) / 2;
    const CQVBaseApp* app = QVGetBaseApp();
    const bool landscape = app && const_cast<CQVBaseApp*>(app)->IsLandscape();
    // In landscape the station label and side columns are narrower, which leaves more room for the
    // buttons.
    const double fractions[5] = {0.14, 0.10, landscape ? 0.15 : 0.20, 0.24, landscape ? 0.15 : 0.19};
    CWnd* cells[6][2] = {{&m_startLabel, &m_endLabel}, {&m_startEdit, &m_endEdit},
                         {&m_stationLabel, &m_offsetLabel}, {&m_stationEdit, &m_offsetEdit},
                         {&m_left, &m_right}, {&m_store, &m_close}};
    int x = 0;
    for (int c = 0; c < 6; ++c) {
        // At a width of 400 in portrait the first column is 56 - 1 = 55 wide and the next starts
        // at 56. The last column is held at zero or more.
        const int cw = c < 5 ? int(fractions[c] * w) - 1 : std::max(0, w - x - 1);
        for (int r = 0; r < 2; ++r)
            cells[c][r]->MoveWindow(x, 1 + r * (rowH + 1), cw, rowH);
        x += cw + 1;
    }
    m_startEdit.Init(kPointFlags, this);
    m_endEdit.Init(kPointFlags, this);
    m_stationEdit.Init(kValueFlags, this);
    m_offsetEdit.Init(kValueFlags, this);
    m_relayout = false;
}
