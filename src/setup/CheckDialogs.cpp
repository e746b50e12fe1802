/*
 * Builds and runs two comparison dialogs: a new backsight observation against the set-up's stored
 * one, and a job point against its measurement. In both, BuildTexts turns the observations into
 * strings held in members and copies them to the controls only if a window exists, so texts and
 * notes can also be made without showing the dialog. WriteNotes then logs those same strings to
 * the raw file, which ties the notes to the last BuildTexts. The rows lent by rows() are placed by
 * the shared layoutRows. Only the backsight dialog changes the job set-up, through its reset
 * button.
 */
#include "setup/CheckDialogs.h"

#include <algorithm>
#include <cmath>

#include "job/TDSRaw.h"
#include "setup/SetupCommon.h"
#include "setup/TraverseCtrl.h"
#include "tools/SurveyGeom.h"
#include "totalstation/T2.h"
#include "ui/dialogs/DialogHost.h"

namespace {

using setupcommon::angleText;
using setupcommon::lengthText;
using setupcommon::units;

// Null when the host has no raw-file hook or the hook returns none, so callers test the result
// before writing.
CTDSRaw* rawFile() { return traverseHost().rawFile ? traverseHost().rawFile() : nullptr; }

// Writes one note per line, in list order; without a raw file the notes are dropped silently.
void writeNotes(const QStringList& lines)
{
    if (CTDSRaw* raw = rawFile())
        for (const QString& line : lines)
            raw->WriteNote(line);
}

// Check backsight texts.
constexpr int kBsTitle = 21154;
constexpr int kBsReset = 21153;
constexpr int kBsResetDone = 21155;
// Label pieces in the order summaryOf uses them: horizontal angle, zenith, slope distance, target
// height.
constexpr int kBsSummary[4] = {21156, 21157, 21158, 21159};
constexpr int kBsNoValue = 21160;
constexpr int kBsHeads[3] = {21161, 21162, 21174};
constexpr int kBsRowLabels[4] = {21176, 21177, 21178, 21175};
constexpr int kBsStatusKept = 21163;
constexpr int kBsStatusReset = 21164;
// Base of a consecutive run: +0 heading, +1 summary, +2 status, and +3 to +8 the six logged values
// in the order of the array in WriteNotes.
constexpr int kBsNotes = 21165; // to 21173
constexpr const char* kBsHelp = "check_backsight.htm";

// Check shot texts.
constexpr int kCsTitle = 21196;
constexpr int kCsStore = 21197;
constexpr int kCsNoValue = 21201;
constexpr int kCsDiff = 21202;
constexpr int kCsLabels[4] = {21203, 21204, 21205, 21218};
constexpr int kCsSummary[4] = {21206, 21207, 21208, 21209};
constexpr int kCsNoteTitle = 21210;
constexpr int kCsNotePoint = 21211;
constexpr int kCsNoteDiff = 21212;
constexpr int kCsNoteHd = 21215;
constexpr int kCsNoteShot = 21216;
constexpr int kCsNoteCoord = 21217;
constexpr const char* kCsHelp = "check_shot.htm";

// Joins each label of texts with its value. The slope distance is left out together with its label
// when the shot has none, whereas the target height is always printed, as zero when undefined.
QString summaryOf(const Shot& s, const int texts[4])
{
    QString out = CLoadStr(texts[0]) + angleText(s.GetHA(), 0) + CLoadStr(texts[1]) + angleText(s.GetZA(), 0);
    if (defined(s.GetSD()))
        out += CLoadStr(texts[2]) + lengthText(s.GetSD());
    return out + CLoadStr(texts[3]) + lengthText(defined(s.GetTH()) ? s.GetTH() : 0.0);
}

} // namespace

// ---- rows ---------------------------------------------------------------------------

void CheckRowsDialog::layoutRows(int top)
{
    // Moving controls needs the window's client size, so a call before creation does nothing.
    if (!GetSafeHwnd())
        return;
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int vgap = DlgScaleY(2);
    const int left = client.left + gap;
    const int width = client.Width() - 2 * gap;
    const std::vector<Row> all = rows();
    // Height left between top and the button bar; it is shared by all rows so that the last one
    // stays clear of the buttons.
    const int avail = client.bottom - GetButtonBarHeight() - top - vgap;
    // At least 1, because the row height below divides by it.
    const int count = std::max<int>(1, int(all.size()));
    // Rows shrink to fit but never grow past the scaled 22 units nor fall below one pixel. With
    // 150 pixels for 6 rows and a gap of 2, each could take 150 / 6 - 2 = 23 and is then capped at
    // the scaled limit.
    const int row = std::max(1, std::min(DlgScaleY(22), avail / count - vgap));
    top += vgap;
    for (const Row& r : all) {
        // The values of a row end at its first null entry, so a null in front would hide those
        // after it.
        int values = 0;
        while (values < 3 && r.values[values])
            ++values;
        // A row of one value gives the label more room.
        // A header row without label keeps its values over the columns below.
        const int columns = r.columns > 0 ? r.columns : values;
        // With a width of 400, a row without values gives its label all 400, a one-column row 160,
        // and a row of more columns 100, leaving 300 for the values.
        const int labelW = columns == 0 ? width : columns == 1 ? width * 2 / 5 : width / 4;
        if (r.label)
            r.label->MoveWindow(left, top, labelW, row);
        // Each cell's edges are computed from the whole rest, not by adding up a rounded cell
        // width, so rounding does not accumulate: a rest of 100 over 3 columns has edges at 0, 33,
        // 66 and 100. The gap is taken from the left of each cell. With no columns the loop does
        // not run, so nothing divides by zero.
        const int rest = width - labelW;
        for (int i = 0; i < values; ++i) {
            const int x = left + labelW + rest * i / columns;
            const int w = rest * (i + 1) / columns - rest * i / columns - gap;
            r.values[i]->MoveWindow(x + gap, top, w, row);
        }
        // Advances for rows without a label too, since a header row takes up its own height.
        top += row + vgap;
    }
}

// ---- check backsight ------------------------------------------------------------------

CDlgCheckBs::CDlgCheckBs(CWnd* parent) : CheckRowsDialog(Template, parent) {}

int CDlgCheckBs::ComputeElevationDifference(const Shot& stored, const Shot& check, double& out)
{
    T2* t = setupcommon::driver();
    Pnt fromStored, fromCheck;
    out = 0.0;
    if (!t || t->ComputePointFromShot(check, &fromCheck) != 1 || t->ComputePointFromShot(stored, &fromStored) != 1)
        return 0;
    // A reduction can succeed in plan alone; without both elevations there is no difference.
    if (!fromCheck.HasZ() || !fromStored.HasZ())
        return 0;
    // The elevations give the sign: near equal zeniths a zenith rule could
    // contradict them.
    out = fromCheck.GetZ() - fromStored.GetZ();
    return 1;
}

// Compares the observation given by SetObservation with the current orientation's stored backsight
// shot. Each text falls back to the no-value string by itself, so a check without a distance still
// shows its angles.
void CDlgCheckBs::BuildTexts()
{
    m_summary = summaryOf(m_check, kBsSummary);
    TraverseCtrl* ctrl = TraverseCtrl::Current();
    COrientate* o = ctrl ? &ctrl->GetCurrentOrientation() : nullptr;
    // A copy, so the texts are built from one state of the set-up; without a controller it is an
    // empty shot.
    const Shot stored = o ? o->BacksightShot : Shot();
    const QString none = CLoadStr(kBsNoValue);
    const QString v = QStringLiteral("V "), hz = QStringLiteral("Hz ");
    auto angleOrNone = [&](const QString& prefix, double a) { return defined(a) ? prefix + angleText(a, 0) : none; };
    m_text[DiffV] = angleOrNone(v, difazm(stored.GetZA(), m_check.GetZA()));
    m_text[StoredV] = angleOrNone(v, stored.GetZA());
    m_text[MeasuredV] = angleOrNone(v, m_check.GetZA());
    m_text[StoredHz] = angleOrNone(hz, stored.GetHA());
    m_text[MeasuredHz] = angleOrNone(hz, m_check.GetHA());
    m_text[DiffHz] = angleOrNone(hz, difazm(stored.GetHA(), m_check.GetHA()));

    const Pnt* station = o ? o->GetStationPnt() : nullptr;
    const Pnt* backsight = o ? o->GetBacksightPnt() : nullptr;
    // The distance from the coordinates of station and backsight point, not from the stored shot;
    // it needs both points.
    const double computed = station && backsight ? dist(*station, *backsight, 1) : NOVALUE;
    m_text[ComputedDist] = defined(computed) ? lengthText(computed) : none;
    const bool withDistance = defined(m_check.GetSD());
    // The measured slope distance reduced to the horizontal, so that it compares with the
    // coordinate distance.
    const double measured = withDistance ? hdist(m_check) : NOVALUE;
    m_text[MeasuredDist] = defined(measured) ? lengthText(measured) : none;
    double dz = 0.0;
    m_text[HeightDiff] = withDistance && defined(m_check.GetZA()) && ComputeElevationDifference(stored, m_check, dz) == 1
                             ? lengthText(dz)
                             : none;
    // Computed minus measured: 50.000 against 50.012 gives -0.012, the opposite order to the
    // height difference, which is new minus stored.
    m_text[DiffDist] = defined(computed) && defined(measured) ? lengthText(computed - measured) : none;
    // The strings are complete at this point; the controls exist only once the dialog has been
    // created.
    if (GetSafeHwnd()) {
        for (int i = 0; i < TextCount; ++i)
            m_value[i].SetWindowText(m_text[i]);
        m_summaryLabel.SetWindowText(m_summary);
    }
}

BOOL CDlgCheckBs::OnInitDialog()
{
    SetTitle(CLoadStr(kBsTitle));
    SetButtonLayout(5);
    SetLeftButton(GetDefaultLeftButtonText(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    SetHelpPage(QString::fromLatin1(kBsHelp));
    // Control ids in the order of the Text enumeration, since the loop pairs them by index; a new
    // Text entry needs its id at the same position.
    const UINT ids[TextCount] = {1853, 1854, 1855, 1856, 1857, 1858, 823, 3263, 825, 3302};
    for (int i = 0; i < TextCount; ++i)
        m_value[i].Create(this, CRect(), ids[i]);
    m_summaryLabel.Create(this, CRect());
    for (int i = 0; i < 3; ++i)
        m_head[i].Create(this, CRect(), 0, CLoadStr(kBsHeads[i]));
    for (int i = 0; i < 4; ++i)
        m_rowLabel[i].Create(this, CRect(), 0, CLoadStr(kBsRowLabels[i]));
    CXGDialog::OnInitDialog();
    m_resetButton.Initialize(this, IdReset, 0, CLoadStr(kBsReset), 0, 32, 1);
    // The reset state is taken from m_reset, so a reset done before the window existed shows as
    // done and cannot be repeated.
    m_resetButton.SetWindowText(CLoadStr(m_reset ? kBsResetDone : kBsReset));
    m_resetButton.EnableWindow(m_reset ? FALSE : TRUE);
    // Has to follow the creation of the controls, as it writes the texts into them.
    BuildTexts();
    requestLayout();
    return TRUE;
}

// Pointers to member controls, valid as long as the dialog. The header row has no label but three
// values, which puts its heads over the stored, measured and difference columns; the height row
// has one value but claims 3 columns, so it lines up with the first of them.
std::vector<CheckRowsDialog::Row> CDlgCheckBs::rows()
{
    return {
        {&m_summaryLabel, {nullptr}},
        {nullptr, {&m_head[0], &m_head[1], &m_head[2]}},
        {&m_rowLabel[0], {&m_value[StoredHz], &m_value[MeasuredHz], &m_value[DiffHz]}},
        {&m_rowLabel[1], {&m_value[StoredV], &m_value[MeasuredV], &m_value[DiffV]}},
        {&m_rowLabel[2], {&m_value[ComputedDist], &m_value[MeasuredDist], &m_value[DiffDist]}},
        {&m_rowLabel[3], {&m_value[HeightDiff], nullptr}, 3},
    };
}

// Puts the reset button under the header and starts the rows below it.
void CDlgCheckBs::layout()
{
    if (!GetSafeHwnd())
        return;
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int row = DlgScaleY(26);
    const int top = client.top + GetHeaderHeight() + DlgScaleY(2);
    m_resetButton.MoveWindow(client.left + gap, top, std::min(DlgScaleX(200), client.Width() - 2 * gap), row);
    layoutRows(top + row);
}

// Makes the new observation the set-up's backsight observation, once per dialog. The texts are not
// rebuilt, so both screen and notes go on comparing with the observation that was replaced; a
// rebuild here would compare the new shot with itself.
void CDlgCheckBs::OnResetBacksight()
{
    TraverseCtrl* ctrl = TraverseCtrl::Current();
    if (!ctrl || m_reset)
        return;
    COrientate& o = ctrl->GetCurrentOrientation();
    o.BacksightShot = m_check;
    o.BacksightObserved = 1;
    // Written after the orientation has changed, so that the record carries the new observation.
    if (CTDSRaw* raw = rawFile())
        raw->WriteCurrentSetup();
    // Set before WriteNotes, which picks the kept or reset status text by it.
    m_reset = 1;
    if (m_resetButton.GetSafeHwnd()) {
        m_resetButton.SetWindowText(CLoadStr(kBsResetDone));
        m_resetButton.EnableWindow(FALSE);
    }
    WriteNotes();
}

// Logs the strings as BuildTexts left them, without computing anything again. It covers horizontal
// angles and distances; the vertical angles and the height difference are shown only on the
// screen.
void CDlgCheckBs::WriteNotes()
{
    QStringList lines{CLoadStr(kBsNotes), CLoadStr(kBsNotes + 1) + m_summary,
                      CLoadStr(kBsNotes + 2) + CLoadStr(m_reset ? kBsStatusReset : kBsStatusKept)};
    const Text logged[6] = {StoredHz, MeasuredHz, DiffHz, ComputedDist, MeasuredDist, DiffDist};
    for (int i = 0; i < 6; ++i)
        lines << CLoadStr(kBsNotes + 3 + i) + m_text[logged[i]];
    writeNotes(lines);
    m_notesWritten = 1;
}

void CDlgCheckBs::OnOK()
{
    // A reset has already written the notes, with its status; this keeps the comparison from being
    // logged twice.
    if (!m_notesWritten)
        WriteNotes();
    CXGDialog::OnOK();
}

BOOL CDlgCheckBs::OnCommand(UINT id)
{
    if (id == IdReset) {
        OnResetBacksight();
        return TRUE;
    }
    return CXGDialog::OnCommand(id);
}

// ---- check shot -------------------------------------------------------------------------

CDlgCheckShot::CDlgCheckShot(CWnd* parent) : CheckRowsDialog(Template, parent) {}
CDlgCheckShot::~CDlgCheckShot() = default;

// Keeps the three pointers without copying, so the objects must outlive the dialog and any later
// BuildTexts or WriteNotes. Returns 1 for OK and 2 for any other way of closing.
int CDlgCheckShot::Run(const Pnt& check, const Shot* observation, const Pnt* observed)
{
    m_checkPoint = &check;
    m_observation = observation;
    m_observedCoords = observed;
    const int result = DoModal();
    return result == IDOK ? 1 : 2;
}

QString CDlgCheckShot::FormatShot(const Shot& shot) { return summaryOf(shot, kCsSummary); }

// Given coordinates take precedence over the observation, which is reduced to a point only when no
// coordinates were passed. In the first case the summary stays empty, as no shot was reduced.
// Returns whether the observed point is known in plan.
int CDlgCheckShot::BuildTexts()
{
    m_summary.clear();
    m_known = 0;
    if (!m_observation || m_observedCoords) {
        if (m_observedCoords) {
            m_observed = *m_observedCoords;
            m_known = m_observed.HasXY() ? 1 : 0;
        }
    } else {
        m_observed.InitPnt();
        T2* t = setupcommon::driver();
        // Without a slope distance the shot fixes no point, so the driver is not asked.
        m_known = t && defined(m_observation->GetSD()) && t->ComputePointFromShot(*m_observation, &m_observed) == 1
                      ? 1
                      : 0;
        m_summary = FormatShot(*m_observation);
    }
    CSurveyUtility* u = units();
    const QString none = CLoadStr(kCsNoValue);
    for (int i = 0; i < 3; ++i) {
        const QString label = u ? u->GetCoordLabel(i, 1, 1, -1) : QString();
        m_diffLabel[i] = CLoadStr(kCsDiff) + label;
        m_coordLabel[i] = label;
    }
    // A temporary empty point stands in when there is no check point; the reference keeps it alive
    // to the end of the method.
    const Pnt& c = m_checkPoint ? *m_checkPoint : Pnt();
    // Without a reduced observation there is nothing to compare: no
    // differences from a point that was never measured.
    const bool plan = m_known && c.HasXY();
    // Height needs plan as well, so an elevation difference never appears without the plan
    // differences.
    const bool height = plan && c.HasZ() && m_observed.HasZ();
    // Y is the north and X the east component. Check minus measured: north 100.00 against 99.98
    // gives 0.02, the way to go from the measured position to the point.
    const double dn = plan ? c.GetY() - m_observed.GetY() : NOVALUE;
    const double de = plan ? c.GetX() - m_observed.GetX() : NOVALUE;
    const double dz = height ? c.GetZ() - m_observed.GetZ() : NOVALUE;
    if (u) {
        // The unit object holds one set of values at a time, so the differences are read out
        // before the observed point replaces them below.
        u->SetCoordValue(dn, de, dz);
        for (int i = 0; i < 3; ++i) {
            const bool has = i == 2 ? height : plan;
            // Position 2 is always the elevation; 0 and 1 follow the order.
            m_diff[i] = has ? u->GetCoordValue(i, UL_Job, UL_Job, -1) : none;
        }
        if (m_known) {
            u->SetCoordValue(m_observed);
            for (int i = 0; i < 3; ++i)
                m_coord[i] = i == 2 && !m_observed.HasZ() ? none : u->GetCoordValue(i, UL_Job, UL_Job, -1);
        } else {
            for (QString& s : m_coord)
                s = none;
        }
    }
    // The plan offset alone: 0.03 north and 0.04 east give 0.05, whatever the height difference.
    m_hd = plan ? lengthText(std::sqrt(de * de + dn * dn)) : none;
    if (GetSafeHwnd()) {
        m_id.SetWindowText(c.GetIdTxt());
        m_desc.SetWindowText(c.GetDesc());
        m_hdValue.SetWindowText(m_hd);
        for (int i = 0; i < 3; ++i) {
            m_diffLabelCtl[i].SetWindowText(m_diffLabel[i]);
            m_diffCtl[i].SetWindowText(m_diff[i]);
            m_coordLabelCtl[i].SetWindowText(m_coordLabel[i]);
            m_coordCtl[i].SetWindowText(m_coord[i]);
        }
    }
    return m_known;
}

BOOL CDlgCheckShot::OnInitDialog()
{
    SetTitle(CLoadStr(kCsTitle));
    SetButtonLayout(1);
    SetLeftButton(CLoadStr(kCsStore), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    SetHelpPage(QString::fromLatin1(kCsHelp));
    const UINT diffIds[3] = {1848, 1849, 1851};
    const UINT coordIds[3] = {1070, 1071, 1514};
    const UINT diffLabelIds[3] = {2702, 2703, 2928};
    const UINT coordLabelIds[3] = {2704, 2705, 2929};
    m_idLabel.Create(this, CRect(), 0, CLoadStr(kCsLabels[0]));
    m_id.Create(this, CRect(), 949);
    m_descLabel.Create(this, CRect(), 0, CLoadStr(kCsLabels[1]));
    m_desc.Create(this, CRect(), 1564);
    m_hdLabel.Create(this, CRect(), 0, CLoadStr(kCsLabels[2]));
    m_hdValue.Create(this, CRect(), 1850);
    m_measuredHead.Create(this, CRect(), 0, CLoadStr(kCsLabels[3]));
    for (int i = 0; i < 3; ++i) {
        m_diffLabelCtl[i].Create(this, CRect(), diffLabelIds[i]);
        m_diffCtl[i].Create(this, CRect(), diffIds[i]);
        m_coordLabelCtl[i].Create(this, CRect(), coordLabelIds[i]);
        m_coordCtl[i].Create(this, CRect(), coordIds[i]);
    }
    CXGDialog::OnInitDialog();
    BuildTexts();
    requestLayout();
    return TRUE;
}

// The differences and their horizontal distance come first, then the measured coordinates under a
// heading row without values.
std::vector<CheckRowsDialog::Row> CDlgCheckShot::rows()
{
    std::vector<Row> out{{&m_idLabel, {&m_id}}, {&m_descLabel, {&m_desc}}};
    for (int i = 0; i < 3; ++i)
        out.push_back({&m_diffLabelCtl[i], {&m_diffCtl[i]}});
    out.push_back({&m_hdLabel, {&m_hdValue}});
    out.push_back({&m_measuredHead, {nullptr}});
    for (int i = 0; i < 3; ++i)
        out.push_back({&m_coordLabelCtl[i], {&m_coordCtl[i]}});
    return out;
}

void CDlgCheckShot::WriteNotes()
{
    // Without a window OnInitDialog has not built the texts, so they are built here; an open
    // dialog already has them.
    if (!GetSafeHwnd())
        BuildTexts();
    CSurveyUtility* u = units();
    auto label = [u](int i, int style) { return u ? u->GetCoordLabel(i, 1, 1, style) : QString(); };
    QStringList lines{CLoadStr(kCsNoteTitle),
                      CLoadStr(kCsNotePoint) + (m_checkPoint ? m_checkPoint->GetIdTxt() : QString())};
    for (int i = 0; i < 3; ++i)
        lines << CLoadStr(kCsNoteDiff) + label(i, 13) + QStringLiteral(": ") + m_diff[i];
    lines << CLoadStr(kCsNoteHd) + m_hd;
    // The same choice as in BuildTexts: the summary is filled only when the shot itself was
    // reduced.
    if (m_observation && !m_observedCoords)
        lines << CLoadStr(kCsNoteShot) + m_summary;
    for (int i = 0; i < 3; ++i)
        lines << CLoadStr(kCsNoteCoord) + label(i, 11) + QStringLiteral(": ") + m_coord[i];
    writeNotes(lines);
}

void CDlgCheckShot::OnOK()
{
    WriteNotes();
    CXGDialog::OnOK();
}

// Declining to store the measurement still logs the comparison.
void CDlgCheckShot::OnCancel()
{
    WriteNotes();
    CXGDialog::OnCancel();
}
