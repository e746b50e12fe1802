/*
 * Reduces the used observations of one multi-set target to a mean and a spread, shows how far each
 * reading lies from the mean, and stores the result. SetTargets has to come first; Refresh then
 * reduces the backsight before the target and fills the summary, the left button and the grid.
 * Ticking a row changes the target record itself and runs Refresh again. OnOK stores either the
 * set-up, when the target is the backsight, or the target's mean as a shot, and WriteRawRecords
 * writes the single readings behind that mean.
 */
#include "setup/MultiSetObsDlg.h"

#include <algorithm>
#include <cmath>

#include "job/TDSRaw.h"
#include "setup/SetupCommon.h"
#include "setup/TraverseCtrl.h"
#include "setup/TraverseHost.h"
#include "tools/DuzStat.h"
#include "tools/SurveyGeom.h"
#include "totalstation/T2.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

constexpr int kTextOverTolerance = 15040;
constexpr int kNoteSpread = 15041;
constexpr int kTextTitle = 23242;
constexpr int kTextStore = 23244;
constexpr int kHeaders = 23245; // to 23249
constexpr int kLineTarget = 23251;
constexpr int kLineMeans = 23252;
constexpr int kLineSpread = 23253;
constexpr int kTextNoBacksightAngle = 23254;
constexpr int kLineFromBacksight = 23255;
constexpr int kLineNoAngles = 23256;
constexpr int kNoHz = 23257;
constexpr int kNoZenith = 23258;
constexpr int kNoDistance = 23259;
constexpr int kTextNoBacksightMean = 23260;
constexpr int kTextStoreSetup = 23262;
constexpr int kLineElevation = 23263;
constexpr const char* kHelp = "measurement_mode_muti_set.htm";
constexpr int kHiddenTemplateControls[4] = {1801, 1803, 1806, 1807};

using setupcommon::driver;
using setupcommon::units;

QString angle(double degrees, int decimals = -1)
{
    CSurveyUtility* u = units();
    return u ? u->FormatAngle(degrees, 0, UA_DecDeg, UA_Job, decimals) : QString::number(degrees);
}

QString length(double value)
{
    CSurveyUtility* u = units();
    return u ? u->FormatLength(value, 0, UL_Job, UL_Job, -1) : QString::number(value);
}

// Complete as a set-up, the instrument height aside.
bool orientationComplete(COrientate o)
{
    // The parameter is a copy, so forcing the height flag leaves the caller's orientation as it
    // was.
    o.HeightSet = 1;
    return o.IsSetUp(0) == 1;
}

// A shot counts only with both angles. ReduceTarget depends on this, since it divides the
// horizontal and zenith sums by one shared count.
bool hasAngles(const Shot& s) { return defined(s.GetHA()) && defined(s.GetZA()); }

} // namespace

CMultiSetObsDlg::CMultiSetObsDlg(CWnd* pParent) : CLayoutDialog(Template, pParent)
{
    SetTitle(CLoadStr(kTextTitle));
}

CMultiSetObsDlg::~CMultiSetObsDlg()
{
    TraverseCtrl* ctrl = TraverseCtrl::Current();
    // Clears the registration only if it is this dialog's own, so the controller keeps no pointer
    // to a destroyed object and another dialog's entry survives.
    if (ctrl && ctrl->GetActiveMultiSetDialog() == this)
        ctrl->SetActiveMultiSetDialog(nullptr);
}

void CMultiSetObsDlg::SetTargets(structMultiSetListRec* target, structMultiSetListRec* backsight)
{
    // The records are not owned here and must outlive their use by the dialog. Passing the same
    // pointer twice is what marks the target as the backsight.
    m_target = target;
    m_backsight = backsight;
}

// Takes two passes, because the squares need the finished means. Angles and distances are counted
// apart, so a shot without a distance still adds to the angle means. A plain mean needs readings
// on one side of zero: 359.998 and 360.004 give 360.001, normalised to 0.001 at the end, while
// 359.998 and 0.004 would give 180.001.
void CMultiSetObsDlg::ReduceTarget(structMultiSetListRec& target)
{
    double sumH = 0.0, sumV = 0.0, sumD = 0.0;
    int c = 0, n = 0;
    for (const structMultiSetObsRec& o : target.observations) {
        if (o.used != 1)
            continue;
        if (hasAngles(o.shot)) {
            sumH += o.shot.GetHA();
            sumV += o.shot.GetZA();
            ++c;
        }
        if (defined(o.shot.GetSD())) {
            sumD += o.shot.GetSD();
            ++n;
        }
        // The target height is not averaged: the last used observation sets it, and with none used
        // the earlier value stays.
        target.mean.SetTH(o.shot.GetTH());
    }
    const double meanH = c > 0 ? sumH * (1.0 / c) : NOVALUE;
    const double meanV = c > 0 ? sumV * (1.0 / c) : NOVALUE;
    const double meanD = n > 0 ? sumD / n : NOVALUE;
    double sqH = 0.0, sqV = 0.0, sqD = 0.0;
    for (const structMultiSetObsRec& o : target.observations) {
        if (o.used != 1)
            continue;
        if (c > 0 && hasAngles(o.shot)) {
            sqH += (meanH - o.shot.GetHA()) * (meanH - o.shot.GetHA());
            sqV += (meanV - o.shot.GetZA()) * (meanV - o.shot.GetZA());
        }
        if (n > 0 && defined(o.shot.GetSD()))
            sqD += (meanD - o.shot.GetSD()) * (meanD - o.shot.GetSD());
    }
    // Population form: the rounds are all the observations there are.
    if (c > 0) {
        // Readings of 10.000 and 10.002 have the mean 10.001 and squares adding up to 0.000002;
        // half of that under the root gives a spread of 0.001. A single reading gives 0.
        target.spread.SetHA(std::sqrt((1.0 / c) * sqH));
        target.spread.SetZA(std::sqrt((1.0 / c) * sqV));
    }
    if (n > 0)
        target.spread.SetSD(std::sqrt(sqD / n));
    // Normalised only now: the squares were taken on the side of the first
    // reading, where a mean across zero is right.
    target.mean.SetHA(c > 0 ? normang(meanH) : NOVALUE);
    target.mean.SetZA(c > 0 ? normang(meanV) : NOVALUE);
    target.mean.SetSD(meanD);

    TraverseCtrl* ctrl = TraverseCtrl::Current();
    if (!ctrl)
        return;
    // m_setup is rebuilt on each call, whichever target is reduced, and takes the backsight's mean
    // as its shot. The backsight must therefore be reduced first for the checks to be up to date.
    m_setup.Orientation = ctrl->GetMultiSetOrientation();
    if (m_backsight)
        m_setup.Orientation.BacksightShot = m_backsight->mean;
    m_setup.Orientation.BacksightObserved = 1;
    ctrl->ComputeBacksightChecks(m_setup);
}

bool CMultiSetObsDlg::CanStoreSetup()
{
    // Reads m_setup and the mean as the last reduction left them, so the answer is current only
    // after Refresh. The setupStored test lets a set-up be stored once per backsight record.
    TraverseCtrl* ctrl = TraverseCtrl::Current();
    return ctrl && m_target && m_target == m_backsight && hasAngles(m_target->mean)
           && orientationComplete(m_setup.Orientation) && m_setup.ReciprocalValid == 1
           && m_backsight->setupStored == 0 && ctrl->TraverseReciprocate == 1;
}

Shot CMultiSetObsDlg::ToFaceReading(const Shot& shot, int face)
{
    Shot s = shot;
    // Observations are held in face-1 terms, so a face-2 reading is turned back to what the
    // instrument showed. A face-1 reading only has its horizontal angle normalised.
    s.SetHA(normang(s.GetHA()));
    if (face == 1 && hasAngles(s)) {
        double hz = s.GetHA(), v = s.GetZA();
        CMultiSetListDlg::ToOtherFace(hz, v);
        s.SetHA(hz);
        s.SetZA(v);
    }
    return s;
}

void CMultiSetObsDlg::Refresh()
{
    if (!m_target)
        return;
    if (m_backsight)
        ReduceTarget(*m_backsight);
    // When the target is the backsight it is reduced twice, with the same result.
    ReduceTarget(*m_target);
    const structMultiSetListRec& t = *m_target;
    // Texts are filled in one pass, so a name holding %2 stays as typed.
    QString lines[5];
    lines[0] = CLoadStr(kLineTarget).arg(t.kind, t.name, QString::number(t.usedCount[0]),
                                         QString::number(t.usedCount[1]));
    if (hasAngles(t.mean)) {
        CSurveyUtility* u = units();
        // Spreads are small, so they get one decimal more than the job's angle precision: 4
        // becomes 5. The means below keep the default.
        const int decimals = (u ? u->GetPrecAng(0) : 4) + 1;
        lines[1] = CLoadStr(kLineSpread).arg(angle(t.spread.GetHA(), decimals), angle(t.spread.GetZA(), decimals),
                                             length(t.spread.GetSD()));
        lines[2] = CLoadStr(kLineMeans).arg(angle(t.mean.GetHA()), angle(t.mean.GetZA()), length(t.mean.GetSD()));
        if (m_target != m_backsight) {
            QString between = CLoadStr(kTextNoBacksightAngle);
            // The used counts show whether the backsight has any reading behind its mean; without
            // one a text replaces the angle. fabs drops the direction, so only the size of the
            // angle is shown.
            if (m_backsight && m_backsight->usedCount[0] + m_backsight->usedCount[1] > 0)
                between = angle(std::fabs(difazm(m_backsight->mean.GetHA(), t.mean.GetHA())));
            lines[3] = CLoadStr(kLineFromBacksight).arg(between);
        }
        if (CanStoreSetup())
            lines[4] = CLoadStr(kLineElevation).arg(length(m_setup.ElevError));
    } else {
        lines[1] = CLoadStr(kLineNoAngles);
    }
    // Lines left unfilled are empty strings and add nothing. No separator is put in, so line
    // breaks can only come from the texts themselves.
    m_summary = lines[0] + lines[1] + lines[2] + lines[3] + lines[4];
    if (m_summaryEdit.GetWidget())
        m_summaryEdit.SetWindowText(m_summary);

    if (CBottomButton* left = GetLeftButton()) {
        // The backsight button follows the set-up conditions. Any other target needs angles, a
        // distance and not being stored yet; the backsight mean and the tolerances are checked
        // only in OnOK.
        const bool on = m_target == m_backsight
                            ? CanStoreSetup()
                            : t.stored == 0 && hasAngles(t.mean) && defined(t.mean.GetSD());
        left->EnableWindow(on ? TRUE : FALSE);
    }
    fillGrid();
}

void CMultiSetObsDlg::fillGrid()
{
    if (!m_grid.GetWidget() || !m_target)
        return;
    const structMultiSetListRec& t = *m_target;
    m_grid.SetRowCount(1 + int(t.observations.size()));
    for (int i = 0; i < int(t.observations.size()); ++i) {
        const structMultiSetObsRec& o = t.observations[size_t(i)];
        const int row = i + 1;
        // Refresh runs this after every tick, so an existing check cell is reused and one is made
        // only for a row that lacks it.
        CGridCellCheck* check = dynamic_cast<CGridCellCheck*>(m_grid.GetCell(row, 0));
        if (!check)
            check = m_grid.SetCellType<CGridCellCheck>(row, 0);
        if (check)
            check->SetCheck(o.used == 1 ? TRUE : FALSE);
        m_grid.SetItemText(row, 1, QString::number(o.face + 1));
        const bool h = defined(t.mean.GetHA()) && defined(o.shot.GetHA());
        // Unticked rows get differences too, against a mean they had no part in. The mean is
        // normalised but a reading may not be, so difazm is used: plainly subtracting 360.004 from
        // 0.001 would show -360.003.
        m_grid.SetItemText(row, 2, h ? angle(difazm(t.mean.GetHA(), o.shot.GetHA())) : CLoadStr(kNoHz));
        const bool v = defined(t.mean.GetZA()) && defined(o.shot.GetZA());
        m_grid.SetItemText(row, 3, v ? angle(difazm(t.mean.GetZA(), o.shot.GetZA())) : CLoadStr(kNoZenith));
        const bool d = defined(t.mean.GetSD()) && defined(o.shot.GetSD());
        // Mean minus reading: a mean of 50.002 and a reading of 50.000 show as +0.002.
        m_grid.SetItemText(row, 4, d ? length(t.mean.GetSD() - o.shot.GetSD()) : CLoadStr(kNoDistance));
        // Column 0 stays editable, as its tick is the only input the grid takes.
        for (int c = 1; c < 5; ++c)
            m_grid.SetCellReadOnly(row, c, TRUE);
    }
    m_grid.Refresh();
}

void CMultiSetObsDlg::OnGridClick(int row, int col)
{
    // Row 0 is the header, so row r belongs to observation r - 1.
    if (!m_target || col != 0 || row < 1 || row > int(m_target->observations.size()))
        return;
    auto* check = dynamic_cast<CGridCellCheck*>(m_grid.GetCell(row, 0));
    if (!check)
        return;
    structMultiSetObsRec& o = m_target->observations[size_t(row - 1)];
    const int state = check->GetCheck() ? 1 : 0;
    // A click that left the tick unchanged stops here; going on would move the used count a second
    // time.
    if (state == o.used)
        return;
    o.used = state;
    // The counts are kept by hand and must change together with the used flag. Unticking a face-2
    // reading turns counts of 2 and 2 into 2 and 1.
    m_target->usedCount[o.face] += state == 1 ? 1 : -1;
    Refresh();
}

BOOL CMultiSetObsDlg::OnInitDialog()
{
    // A second showing of the same object still finds the controls of the first, which have to go
    // before new ones are created.
    for (CWnd* w : std::initializer_list<CWnd*>{&m_summaryEdit, &m_grid})
        if (w->GetWidget())
            w->DestroyWindow();
    const bool backsight = m_target && m_target == m_backsight;
    SetHelpPage(QString::fromLatin1(kHelp));
    SetButtonLayout(1);
    SetLeftButton(CLoadStr(backsight ? kTextStoreSetup : kTextStore), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    m_summaryEdit.Create(this, CRect(), IdSummary);
    m_grid.Create(this, CRect(), IdGrid);
    SetMainGrid(&m_grid);
    CXGDialog::OnInitDialog();
    m_summaryEdit.SetReadOnly(TRUE);

    m_grid.SetColumnCount(5);
    m_grid.SetFixedRowCount(1);
    m_grid.SetEditable(TRUE);
    m_grid.SetSelectedRange(-1, -1, -1, -1);
    m_grid.SetItemText(0, 0, CLoadStr(kHeaders));
    m_grid.SetItemText(0, 1, CLoadStr(kHeaders + 1));
    for (int c = 2; c < 5; ++c)
        m_grid.SetItemText(0, c, QString(QChar(0x0394)) + CLoadStr(kHeaders + c));
    // Needs the columns set up above, as it writes the observation rows into them.
    Refresh();
    relayoutOnNextPaint();
    return TRUE;
}

void CMultiSetObsDlg::OnOK()
{
    TraverseCtrl* ctrl = TraverseCtrl::Current();
    if (!ctrl || !m_target)
        return;
    if (m_target == m_backsight) {
        if (!CanStoreSetup())
            return;
        ctrl->StoreReciprocalPoint(m_setup);
        // This flag makes CanStoreSetup false, so the Refresh that follows disables the button.
        // The dialog stays open.
        m_backsight->setupStored = 1;
        Refresh();
        return;
    }
    if (m_target->stored == 1)
        return;
    // The backsight mean becomes the shot of the current orientation below, so no target can be
    // stored without it.
    if (!m_backsight || !defined(m_backsight->mean.GetHA())) {
        CPrompt prompt(GetTitle(), this, 4);
        prompt.ShowNotice(CLoadStr(kTextNoBacksightMean));
        return;
    }
    T2* t = driver();
    if (!t)
        return;
    const Shot& sd = m_target->spread;
    // Angle spreads are held in degrees and passed in seconds: 0.001 becomes 3.6. Any answer but 1
    // leaves before the orientation is touched.
    if (t->CheckMultiSetTolerances(GetTitle(), sd.GetHA() * 3600.0, sd.GetZA() * 3600.0, sd.GetSD()) != 1)
        return;

    // This is a reference to the controller's own orientation, so the changes are in force when
    // StoreShot runs, and WriteRawRecords reads its set-up from the same place.
    COrientate& current = ctrl->GetCurrentOrientation();
    const COrientate& rounds = ctrl->GetMultiSetOrientation();
    if (orientationComplete(m_setup.Orientation)) {
        // Read before Clear and written back after it, so the height outlives the reset. The
        // completeness test ignored the height, which is why it is filled in here.
        const double hi = ctrl->instrumentHeightJob();
        current.Clear();
        current.StationPoint = rounds.StationPoint;
        current.StationPnt = rounds.StationPnt;
        current.BacksightPoint = rounds.BacksightPoint;
        current.BacksightPnt = rounds.BacksightPnt;
        current.BacksightAzimuth = rounds.BacksightAzimuth;
        current.StationSet = 1;
        current.BacksightShot = m_backsight->mean;
        current.BacksightObserved = 1;
        current.InstrumentHeight = hi;
        current.HeightSet = 1;
        CSurveyUtility* u = units();
        t->SetTargetHeight(u ? u->ConvertDistance(hi, UL_Job, UL_Metre) : hi, 4);
    } else {
        // With an incomplete orientation from the rounds, the current station and azimuth stay and
        // only the backsight shot is replaced.
        current.BacksightShot = m_backsight->mean;
        current.BacksightObserved = 1;
    }

    // The dialog is registered just for the length of StoreShot and removed whatever the result.
    ctrl->SetActiveMultiSetDialog(this);
    Pnt stored;
    const int result = ctrl->StoreShot(m_target->mean, MK_MultiSet, m_target->name, &stored);
    ctrl->SetActiveMultiSetDialog(nullptr);
    if (result == 1) {
        m_target->stored = 1;
        m_target->canMeasure = 0;
        // The record takes the id the point was really stored under, which may differ from the
        // name passed in.
        m_target->name = stored.GetIdTxt();
        EndDialog(IDCANCEL);
        return;
    }
    Refresh();
}

void CMultiSetObsDlg::WriteRawRecords(const Pnt& stored)
{
    TraverseCtrl* ctrl = TraverseCtrl::Current();
    CTDSRaw* raw = traverseHost().rawFile ? traverseHost().rawFile() : nullptr;
    if (!ctrl || !raw || !m_target)
        return;
    T2* t = driver();
    CSurveyUtility* u = units();
    const Shot& sd = m_target->spread;
    const QString over = CLoadStr(kTextOverTolerance);
    // The tolerance is in seconds and the spread in degrees, hence the division: 3.6 becomes
    // 0.001. The distance tolerance goes from metres to the job's unit for the same reason.
    const double tolH = t ? t->GetEdmTolerance(4) / 3600.0 : 0.0;
    const double tolV = t ? t->GetEdmTolerance(5) / 3600.0 : 0.0;
    const double tolD = t ? (u ? u->ConvertDistance(t->GetEdmTolerance(6), UL_Metre, UL_Job) : t->GetEdmTolerance(6))
                          : 0.0;
    auto mark = [&](double value, double tolerance) {
        // A value equal to its tolerance is not marked, nor is an undefined one, nor any value
        // when there is no driver.
        return t && defined(value) && value > tolerance ? over : QString();
    };
    raw->WriteNote(CLoadStr(kNoteSpread).arg(angle(sd.GetHA()), mark(sd.GetHA(), tolH), angle(sd.GetZA()),
                                             mark(sd.GetZA(), tolV), length(sd.GetSD()), mark(sd.GetSD(), tolD)));
    raw->WriteLSRecord(ctrl->instrumentHeightJob(), m_target->mean.GetTH(), 1);
    COrientate& o = ctrl->GetCurrentOrientation();
    const Pnt* station = o.GetStationPnt();
    raw->WriteSetup(station, o.GetBacksightPnt(), o.BacksightAzimuth, o.BacksightShot, 0);
    // The note, the heights and the set-up are written even without a station, but the reading
    // records need one.
    if (!station)
        return;
    if (m_backsight) {
        const Pnt* bs = o.GetBacksightPnt();
        for (const structMultiSetObsRec& obs : m_backsight->observations)
            if (obs.used == 1)
                raw->WriteRBRecord(*station, bs, ToFaceReading(obs.shot, obs.face));
    }
    // Each used reading is written singly, in the terms of its own face, after those of the
    // backsight; unticked readings are left out.
    for (const structMultiSetObsRec& obs : m_target->observations)
        if (obs.used == 1)
            raw->WriteRFRecord(*station, stored, ToFaceReading(obs.shot, obs.face));
}

LRESULT CMultiSetObsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        // The wider grid structure may be read only once the id and code show that the message is
        // a click from this grid.
        if (hdr->idFrom == IdGrid && hdr->code == NM_CLICK) {
            const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
            OnGridClick(nm->iRow, nm->iColumn);
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CMultiSetObsDlg::layout()
{
    const CRect client = GetClientRect();
    const int top = client.top + GetHeaderHeight();
    const int bottom = setupcommon::freeBottom(*this);
    const int summaryH = DlgScaleY(80);
    m_summaryEdit.MoveWindow(client.left + 1, top + 1, client.Width() - 2, summaryH);
    m_summaryEdit.SetReadOnly(TRUE);
    const int gridTop = top + 1 + summaryH + 2;
    const int gridW = client.Width() - 2;
    // The grid takes the height left under the summary; the limit of 0 keeps it from going
    // negative on a short screen.
    m_grid.MoveWindow(client.left + 1, gridTop, gridW, std::max(0, bottom - 1 - gridTop));
    // The residual columns share what a narrow (portrait) screen leaves.
    int widths[5] = {42, 42, 75, 75, 75};
    int sum = 0;
    for (int& w : widths)
        sum += (w = DlgScaleX(w));
    const int room = gridW - DlgScaleX(4);
    // Unscaled, the widths add up to 309. With room for 200, the columns shrink to 27 and 48.
    // Multiplying first matters, since 42 / 309 alone would be 0 in whole numbers.
    for (int c = 0; c < 5; ++c)
        m_grid.SetColumnWidth(c, sum > room ? widths[c] * room / sum : widths[c]);
    m_grid.ExpandLastColumn();
    for (const int id : kHiddenTemplateControls)
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(SW_HIDE);
}
