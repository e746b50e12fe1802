/*
 * Measures how well a traverse closes on known data, shows and logs the figures, and spreads the
 * misclosure over the points on request. Evaluate decides which closures the closing data allow;
 * ComputeClosure then chooses the known and observed points, completes the record list and fills
 * the texts, and CanAdjust sets the buttons. Every adjustment goes through adjust: report, new
 * point records, replay of the raw file, adjusted positions put back, closure computed again.
 * m_known and m_observed point into the shared traverse state, so Evaluate has to run before an
 * adjustment.
 */
#include "setup/TravCloseDlg.h"

#include <cmath>

#include "job/TDSRaw.h"
#include "setup/SetupCommon.h"
#include "setup/TraverseCtrl.h"
#include "tools/DuzStat.h"
#include "tools/SurveyGeom.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

constexpr int kTitle = 25852;
// Rows go compass, elevation, angle, like the ids in OnInitDialog. kQuestions and kNotes are
// indexed by the adjustment kind instead, where angle comes before elevation.
constexpr int kButtonTexts[3][2] = {{25854, 25855}, {25856, 25857}, {25858, 25859}};
constexpr int kNotAvailable = 25860;
constexpr int kDeltas = 25863;
constexpr int kNoAngleClosure = 25864;
constexpr int kExact = 25865;
constexpr int kReportLength = 25870;
constexpr int kReportLegs = 25871;
constexpr int kReportReference = 25872;
constexpr int kReportAzimuth = 25873;
constexpr int kReportStation = 25874;
constexpr int kReportMisclosure = 25875;
constexpr int kReportAngular = 25876;
constexpr int kReportPrecision = 25877;
constexpr int kReportVertical = 25878;
constexpr int kReportVerticalPrecision = 25879;
constexpr int kAskTitle = 25880;
constexpr int kQuestions[3] = {25881, 25884, 25887};
constexpr int kNotes[3] = {25882, 25885, 25888};
constexpr const char* kHelp = "traverse_report.htm";
constexpr const char* kAdjustHelp = "traverse_adjustment.htm";
// Captions of the results, in the order of the ids below.
constexpr int kCaptions[8] = {92524, 92525, 92526, 92527, 92528, 92529, 92530, 92531};
// One index selects the same result here and in kCaptions, m_caption, m_value and m_text, and Slot
// names it, so a change of order concerns them all.
constexpr UINT kIds[8] = {CTravCloseDlg::IdLength,   CTravCloseDlg::IdLegs,      CTravCloseDlg::IdMisclosure,
                          CTravCloseDlg::IdDeltas,   CTravCloseDlg::IdAngular,   CTravCloseDlg::IdPrecision,
                          CTravCloseDlg::IdVertical, CTravCloseDlg::IdVerticalPrecision};
enum Slot { SLength, SLegs, SMisclosure, SDeltas, SAngular, SPrecision, SVertical, SVerticalPrecision };

// TravCloseBacksight is left out: the sight from the closing station to its reference adds neither
// length nor a leg.
bool isLeg(int type) { return type == TravStation || type == TravCloseStation || type == TravClosePoint; }
bool isSet(const Pnt& p) { return !p.GetIdTxt().isEmpty() || p.HasXY(); }

QString length(double v) { return setupcommon::lengthText(v); }
// A length of 1250 with a misclosure of 0.05 gives 25000, shown as 1:25000.
QString ratio(double v) { return QString::asprintf("1:%.0f", v); }

CTDSRaw* rawFile() { return traverseHost().rawFile ? traverseHost().rawFile() : nullptr; }

// Each leg in order: the record that ends it and its horizontal length from
// the previous leg's end (the start station for the first).
template <class F> void walkLegs(TravRecList& list, F each)
{
    // Points into the list, so a callback that moves rec.pnt also moves the start of the next leg
    // and changes its length. That is why compass works on copies, while elevations can edit in
    // place: the length is horizontal. Legs before a start station are skipped.
    const Pnt* from = nullptr;
    for (const auto& rec : list) {
        if (rec->type == TravStartStation) {
            from = &rec->pnt;
        } else if (isLeg(rec->type) && from) {
            each(*rec, dist(*from, rec->pnt, 1));
            from = &rec->pnt;
        }
    }
}

} // namespace

CTravCloseDlg::CTravCloseDlg(CWnd* parent) : CLayoutDialog(Template, parent) {}

DuzStat* CTravCloseDlg::state() const { return TraverseCtrl::CurrentStationState(); }

QString CTravCloseDlg::Text(UINT id) const
{
    for (int i = 0; i < kTexts; ++i)
        if (kIds[i] == id)
            return m_text[i];
    return QString();
}

// The number of shares the angular error is split into. A start station, one station and a closing
// station make 3; the point sighted at the end doesn't count.
int CTravCloseDlg::angleStations() const
{
    int n = 0;
    if (m_list)
        for (const auto& rec : *m_list)
            n += rec->type == TravStartStation || rec->type == TravStation || rec->type == TravCloseStation;
    return n;
}

bool CTravCloseDlg::hasElevations() const { return m_known && m_observed && m_known->HasZ() && m_observed->HasZ(); }

bool CTravCloseDlg::CanAdjust(UINT id) const
{
    // Compass and elevations divide by the length, so zero is refused; the negated comparison
    // refuses NaN as well.
    if (!m_linear || !m_state || !m_list || !(m_state->travLength > 0.0))
        return false;
    if (id == IdAngle)
        return m_angle && angleStations() > 0;
    if (id == IdElevation)
        return hasElevations();
    return id == IdCompass;
}

// A linear closure needs a known point to compare with; an angular one also needs a closing
// station with a direction, from a reference or a typed azimuth. A reference with coordinates but
// no closing station therefore leaves m_linear 1 and m_angle 0.
void CTravCloseDlg::Evaluate()
{
    m_state = state();
    m_linear = m_angle = 1;
    if (!m_state) {
        m_linear = m_angle = 0;
        return;
    }
    const DuzStat& s = *m_state;
    const bool reference = isSet(s.closeRef) && s.closeRef.HasXY();
    const bool station = s.closeStation.HasXY();
    if (!reference && station) {
        // A station with a typed azimuth closes both ways; closing on points
        // without the reference has nothing to close on.
        if (s.closeType != 4 || !defined(s.closeAzimuth))
            m_linear = m_angle = 0;
    } else {
        if (!reference && !station)
            m_linear = 0;
        if (!station)
            m_angle = 0;
    }
    if (!s.curStation.HasXY() || !s.curForesight.HasXY())
        m_linear = m_angle = 0;
    if (!m_linear)
        m_angle = 0;
    ComputeClosure();
}

void CTravCloseDlg::ComputeClosure()
{
    if (!m_state)
        m_state = state();
    if (!m_state)
        return;
    DuzStat& s = *m_state;
    // In a type 4 angle closure the last occupied station itself is compared with the known one,
    // and its foresight only supplies the direction. Otherwise the foresight is compared with the
    // reference.
    if (m_angle && s.closeType == 4) {
        m_known = &s.closeStation;
        m_observed = &s.curStation;
    } else {
        m_known = &s.closeRef;
        m_observed = &s.curForesight;
    }

    if (m_list) {
        TravRecList& list = *m_list;
        // The closing records of an earlier evaluation go first.
        if (list.size() > 1 && list.back()->type >= TravCloseStation) {
            // The size test leaves at least one record, so back() stays valid. Without this
            // removal a repeated call would keep the foresight of the earlier one.
            list.pop_back();
            if (list.back()->type == TravCloseStation)
                list.back()->type = TravStation;
        }
        // With an angle closure the last station becomes TravCloseStation and the foresight
        // follows as its own closing record; without one the foresight is the TravCloseStation.
        // These types decide what counts as a leg and which points an adjustment sets to the known
        // values.
        if (!list.empty() && list.back()->type == TravStation) {
            auto rec = std::make_unique<structTravRec>();
            rec->pnt = s.curForesight;
            if (m_angle) {
                list.back()->type = TravCloseStation;
                rec->type = s.closeType == 4 ? TravCloseBacksight : TravClosePoint;
            } else {
                rec->type = TravCloseStation;
            }
            list.push_back(std::move(rec));
        }
        // Restarted on each call so that repeated evaluations don't add up; without a list the
        // totals already in the state are shown.
        s.travLength = 0.0;
        s.travLegs = 0;
        walkLegs(list, [&s](structTravRec&, double d) {
            if (defined(d))
                s.travLength += d;
            s.travLegs += 1;
        });
    }
    m_text[SLength] = length(s.travLength);
    m_text[SLegs] = QString::asprintf("%d", s.travLegs);

    const QString none = CLoadStr(kNotAvailable);
    const bool legs = s.travLength > 0.0;
    m_angular = 0.0;
    if (m_linear) {
        const double mis = dist(*m_known, *m_observed, 1);
        const double misAz = azm(*m_known, *m_observed);
        m_text[SMisclosure] = QStringLiteral("%1 %2").arg(length(mis), defined(misAz) ? setupcommon::angleText(misAz, 1) : QString());
        m_text[SDeltas] = CLoadStr(kDeltas).arg(length(m_observed->GetY() - m_known->GetY()),
                                                length(m_observed->GetX() - m_known->GetX()));
        if (m_angle) {
            // Observed minus closing: the angle adjustment turns by minus it.
            const double observed = azm(s.curStation, s.curForesight);
            const double a = difazm(observed, s.closeAzimuth);
            // Errors below the tolerance become zero, so the angle adjustment then has nothing to
            // share out.
            m_angular = defined(a) && std::fabs(a) >= AngularTolerance ? a : 0.0;
            m_text[SAngular] = setupcommon::angleText(m_angular, 0);
        } else {
            m_text[SAngular] = CLoadStr(kNoAngleClosure);
        }
        if (!legs)
            m_text[SPrecision] = none;
        else
            m_text[SPrecision] = mis == 0.0 ? CLoadStr(kExact) : ratio(s.travLength / mis);
    } else {
        m_text[SMisclosure] = m_text[SAngular] = m_text[SPrecision] = none;
        m_text[SDeltas].clear();
    }
    if (m_linear && hasElevations()) {
        // Known minus observed, the reverse of the horizontal deltas above: known 50.00 against
        // observed 50.03 shows -0.03, which is the correction that elevations shares out.
        const double dz = m_known->GetZ() - m_observed->GetZ();
        m_text[SVertical] = length(dz);
        if (!legs)
            m_text[SVerticalPrecision] = none;
        else
            m_text[SVerticalPrecision] = dz == 0.0 ? CLoadStr(kExact) : ratio(s.travLength / std::fabs(dz));
    } else {
        m_text[SVertical] = m_text[SVerticalPrecision] = none;
    }
    pushTexts();
    enableButtons();
}

void CTravCloseDlg::pushTexts()
{
    for (int i = 0; i < kTexts; ++i)
        if (m_value[i].GetSafeHwnd())
            m_value[i].SetWindowText(m_text[i]);
}

void CTravCloseDlg::enableButtons()
{
    const UINT ids[3] = {IdCompass, IdElevation, IdAngle};
    for (UINT id : ids)
        if (Button(id).GetSafeHwnd())
            Button(id).EnableWindow(CanAdjust(id) ? TRUE : FALSE);
}

// Logs the texts of the last ComputeClosure without computing anew, so the note matches what the
// dialog shows.
void CTravCloseDlg::WriteReport()
{
    CTDSRaw* raw = rawFile();
    if (!raw || !m_state)
        return;
    const DuzStat& s = *m_state;
    raw->WriteNote(CLoadStr(kTitle));
    raw->WriteNote(CLoadStr(kReportLength) + m_text[SLength]);
    raw->WriteNote(CLoadStr(kReportLegs) + m_text[SLegs]);
    if (isSet(s.closeRef) || isSet(s.closeStation)) {
        if (isSet(s.closeRef))
            raw->WriteNote(CLoadStr(kReportReference).arg(s.closeRef.GetIdTxt()));
        else
            raw->WriteNote(CLoadStr(kReportAzimuth).arg(setupcommon::angleText(s.closeAzimuth, 1)));
        if (isSet(s.closeStation))
            raw->WriteNote(CLoadStr(kReportStation).arg(s.closeStation.GetIdTxt()));
    }
    raw->WriteNote(CLoadStr(kReportMisclosure) + m_text[SMisclosure]);
    raw->WriteNote(QStringLiteral("                             ") + m_text[SDeltas]);
    raw->WriteNote(CLoadStr(kReportAngular) + m_text[SAngular]);
    raw->WriteNote(CLoadStr(kReportPrecision) + m_text[SPrecision]);
    raw->WriteNote(CLoadStr(kReportVertical) + m_text[SVertical]);
    raw->WriteNote(CLoadStr(kReportVerticalPrecision) + m_text[SVerticalPrecision]);
}

// Remembers the position by point ID for takeAdjusted before logging it, so the displayed traverse
// is corrected even without a raw file.
void CTravCloseDlg::writeAP(Pnt point)
{
    m_adjusted.insert(point.GetIdTxt(), point);
    if (CTDSRaw* raw = rawFile())
        raw->WriteAPRecord(point);
}

// Matches by ID, so points without one keep their position. The current station and foresight are
// included because ComputeClosure measures the closure from them.
void CTravCloseDlg::takeAdjusted()
{
    const auto take = [this](Pnt& p) {
        const auto it = p.GetIdTxt().isEmpty() ? m_adjusted.constEnd() : m_adjusted.constFind(p.GetIdTxt());
        if (it == m_adjusted.constEnd())
            return;
        p.SetX(it->GetX());
        p.SetY(it->GetY());
        p.SetZ(it->GetZ());
    };
    if (m_list)
        for (const auto& rec : *m_list)
            take(rec->pnt);
    if (m_state) {
        take(m_state->curStation);
        take(m_state->curForesight);
    }
}

void CTravCloseDlg::adjust(Adjustment kind)
{
    const UINT ids[3] = {IdCompass, IdAngle, IdElevation};
    if (!CanAdjust(ids[kind]))
        return;
    CPrompt ask(CLoadStr(kAskTitle), this, 4);
    ask.SetHelpPage(QString::fromLatin1(kAdjustHelp));
    if (ask.AskYesNo(CLoadStr(kQuestions[kind]), 0) != 1)
        return;
    // Logged before anything moves, so the raw file keeps the closure as it was before this
    // adjustment.
    WriteReport();
    if (CTDSRaw* raw = rawFile())
        raw->WriteNote(CLoadStr(kNotes[kind]));
    // Positions left from an earlier adjustment would otherwise be put back by takeAdjusted.
    m_adjusted.clear();
    switch (kind) {
    case Compass: compass(); break;
    case Angles: angles(); break;
    case Elevations: elevations(); break;
    }
    // The replay recomputes the job's points from the new records and
    // rebuilds the list; the closing definition is the user's and stays.
    DuzStat& s = *m_state;
    const Pnt station = s.closeStation, reference = s.closeRef;
    const double azimuth = s.closeAzimuth;
    if (CTDSRaw* raw = rawFile())
        raw->ProcessRawFile(RawReplayOverwrite, QString(), 1);
    s.closeStation = station;
    s.closeRef = reference;
    s.closeAzimuth = azimuth;
    // The replay builds the list from the traverse's own records, which come
    // before the adjustment's: their positions are the observed ones, and
    // the closure shown is to be that of the adjusted traverse.
    takeAdjusted();
    // The closing definition is unchanged, so m_linear and m_angle still hold and Evaluate isn't
    // needed; only list ending, figures and buttons are renewed.
    ComputeClosure();
}

// Moves each leg's end by a share of the correction in proportion to the length travelled so far.
// For 0.10 in Y over legs of 100 and 300, the first point moves 0.025 and the last the full 0.10.
void CTravCloseDlg::compass()
{
    const DuzStat& s = *m_state;
    // The correction: known minus observed, opposite to the shown misclosure.
    const double dN = m_known->GetY() - m_observed->GetY();
    const double dE = m_known->GetX() - m_observed->GetX();
    double cN = 0.0, cE = 0.0;
    walkLegs(*m_list, [&](structTravRec& rec, double L) {
        cN += dN * L / s.travLength;
        cE += dE * L / s.travLength;
        // The list keeps the observed traverse; only the records move.
        Pnt copy = rec.pnt;
        // Stations on the way take the running share, as does the TravCloseStation of a type 5
        // closure. Other leg ends get the known coordinates outright, which leaves no rounding
        // remainder.
        if (rec.type == TravStation || (rec.type == TravCloseStation && s.closeType == 5)) {
            copy.SetY(rec.pnt.GetY() + cN);
            copy.SetX(rec.pnt.GetX() + cE);
        } else {
            copy.SetY(m_known->GetY());
            copy.SetX(m_known->GetX());
        }
        writeAP(copy);
    });
}

// Two passes are needed because moving a point changes the direction and distance to the next. The
// first stores the azimuth and distance of each line in its record; the second lays the points out
// again from the start with turned azimuths.
void CTravCloseDlg::angles()
{
    const DuzStat& s = *m_state;
    const Pnt* from = nullptr;
    for (const auto& rec : *m_list) {
        if (rec->type == TravStartStation) {
            from = &rec->pnt;
        } else if (rec->type >= TravStation && from) {
            rec->shot = Shot(azm(*from, rec->pnt), NOVALUE, dist(*from, rec->pnt, 1), rec->shot.GetTH());
            from = &rec->pnt;
        }
    }
    // An error of 6 over 3 stations gives a share of 2: the first line turns by -2, the second by
    // -4. The closing line would turn by -6, the whole error, so it takes the closing azimuth
    // directly.
    const double share = m_angular / angleStations();
    double w = 0.0;
    from = nullptr;
    for (const auto& rec : *m_list) {
        if (rec->type == TravStartStation) {
            from = &rec->pnt;
            continue;
        }
        if (rec->type < TravStation || !from)
            continue;
        w -= share;
        // Elevations aren't part of this adjustment, so the value is saved here and put back after
        // the position is calculated.
        const double z = rec->pnt.GetZ();
        if (rec->type == TravStation || rec->type == TravCloseStation)
            dcalc_trav(*from, normang(rec->shot.GetHA() + w), rec->shot.GetSD(), rec->pnt, 1);
        else
            dcalc_trav(*from, s.closeAzimuth, rec->shot.GetSD(), rec->pnt, 1);
        rec->pnt.SetZ(z);
        writeAP(rec->pnt);
        from = &rec->pnt;
    }
}

// Shares by length travelled, as compass does: a correction of -0.03 over legs of 100 and 200
// lowers the first point by 0.01 and the last by 0.03.
void CTravCloseDlg::elevations()
{
    const DuzStat& s = *m_state;
    const double dZ = m_known->GetZ() - m_observed->GetZ();
    const double knownZ = m_known->GetZ();
    double cZ = 0.0;
    walkLegs(*m_list, [&](structTravRec& rec, double L) {
        cZ += dZ / s.travLength * L;
        if (rec.type == TravStation || (rec.type == TravCloseStation && s.closeType == 5))
            rec.pnt.SetZ(rec.pnt.GetZ() + cZ);
        else
            rec.pnt.SetZ(knownZ);
        writeAP(rec.pnt);
    });
}

void CTravCloseDlg::OnCompassAdjust() { adjust(Compass); }
void CTravCloseDlg::OnAngleAdjust() { adjust(Angles); }
void CTravCloseDlg::OnElevationAdjust() { adjust(Elevations); }

BOOL CTravCloseDlg::OnInitDialog()
{
    SetTitle(CLoadStr(kTitle));
    SetButtonLayout(2);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    SetHelpPage(QString::fromLatin1(kHelp));
    for (int i = 0; i < kTexts; ++i) {
        m_caption[i].Create(this, CRect(), 0, CLoadStr(kCaptions[i]));
        m_value[i].Create(this, CRect(), kIds[i], QString());
    }
    CXGDialog::OnInitDialog();
    const UINT ids[3] = {IdCompass, IdElevation, IdAngle};
    for (int i = 0; i < 3; ++i) {
        Button(ids[i]).Initialize(this, ids[i], -1, CLoadStr(kButtonTexts[i][0]), 0, 32, 1);
        Button(ids[i]).SetWindowText(CLoadStr(kButtonTexts[i][1]));
    }
    // Has to follow the creation of the value fields and buttons, which ComputeClosure fills and
    // enables.
    Evaluate();
    requestLayout();
    return TRUE;
}

// Leaving logs the current closure, so after an adjustment the raw file holds the figures from
// before and after it.
void CTravCloseDlg::OnCancel()
{
    WriteReport();
    CXGDialog::OnCancel();
}

BOOL CTravCloseDlg::OnCommand(UINT id)
{
    switch (id) {
    case IdCompass: OnCompassAdjust(); return TRUE;
    case IdElevation: OnElevationAdjust(); return TRUE;
    case IdAngle: OnAngleAdjust(); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

void CTravCloseDlg::layout()
{
    if (!GetSafeHwnd())
        return;
    // Eight result rows, then the three adjustments side by side.
    setupcommon::FormRows rows(*this, kTexts + 1);
    for (int i = 0; i < kTexts; ++i) {
        setupcommon::placeLabel(m_caption[i], rows.left, rows.top, rows.labelW, rows.row);
        setupcommon::placeLabel(m_value[i], rows.fieldLeft, rows.top, rows.fieldW, rows.row);
        rows.next();
    }
    const int w = (rows.width - 2 * rows.gap) / 3;
    // On screen the angle comes before the elevation, unlike in OnInitDialog; buttons are found by
    // ID, so the two orders needn't agree.
    const UINT ids[3] = {IdCompass, IdAngle, IdElevation};
    for (int i = 0; i < 3; ++i)
        Button(ids[i]).MoveWindow(rows.left + i * (w + rows.gap), rows.top, w, rows.row);
}
