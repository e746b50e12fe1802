// The stake bar's rows on the observation bar: which values a display mode
// shows, the direction words by sign and reference mode, the tolerance
// colours and whether the position may be stored.

#include "stakeout/bar/StakeBar.h"

#include <cmath>

#include "frame/BarScale.h"
#include "frame/FrameInterfaces.h"
#include "frame/FrameMode.h"
#include "frame/FrameOps.h"
#include "design/AlignmentQV.h"
#include "measure/bars/ObservationToolbar.h"
#include "stakeout/AutoLocPipeData.h"
#include "stakeout/AutoLocator.h"
#include "stakeout/StakeHost.h"
#include "stakeout/StkManager.h"
#include "stakeout/bar/StakeBarHost.h"
#include "tools/QvConst.h"
#include "tools/StakeTolerance.h"
#include "tools/SurveyGeom.h"
#include "tools/units/UnitCodes.h"
#include "totalstation/T2.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/settings/ProfileRecords.h"
#include "ui/settings/Profiles.h"
#include "ui/units/CSurveyUtility.h"

namespace {

// COLORREF keeps red in its lowest byte, so 255 is pure red and 0x8000 is a half-bright green.
constexpr COLORREF kGreen = 0x8000, kRed = 255, kBlack = 0;
// One text per value column. They mark a value nobody has filled in, and FormatStakeRow compares
// against them at its end.
constexpr int kPlaceholder[3] = {32107, 32108, 32109};

CStakeBarApp* app() { return stakeBarApp(); }
// Null while there is no application object, so callers test the result and fall back to a
// tolerance of 0 and reference mode 0.
StkManager* stake() { return app() ? app()->GetStakeManager() : nullptr; }

bool has(double v) { return defined(v) != 0; }

QString length(double v)
{
    CSurveyUtility* units = stakeUnits();
    return units ? units->FormatLength(v, 0, 0, 0, -1) : QString::number(v, 'f', 3);
}

// The internal station is converted to the alignment's display station before formatting; without
// an alignment it is shown as it stands.
QString station(const AlignmentQV* a, double internal)
{
    const double shown = a ? a->InternalToDisplayStation(internal, 0, nullptr) : internal;
    CSurveyUtility* units = stakeUnits();
    return units ? units->FormatLength(shown, 1, 0, 0, -1) : QString::number(shown, 'f', 3);
}

QString angle(double v, int direction)
{
    CSurveyUtility* units = stakeUnits();
    return units ? units->FormatAngle(v, direction, UA_DecDeg, UA_Job, -1) : QString::number(v, 'f', 4);
}

// The value as shown and read back: a value that shows as zero is zero.
double rounded(double v)
{
    CSurveyUtility* units = stakeUnits();
    if (!units)
        return v;
    bool ok = false;
    // Formatting and reading back drops what the display cannot show: with three decimals 0.0004
    // becomes "0.000" and returns as 0, so no side word appears next to a zero. Text that cannot
    // be read back leaves v as it was.
    const double r = units->RecallDistance(length(v), UL_Job, UL_Job, 0, nullptr, 0, 0, &ok);
    return ok ? r : v;
}

// Words turn with the coordinate display: beyond 90 degrees north shows down.
double oriented(double v)
{
    const double rotation = app() ? app()->GetMapRotation() : 0.0;
    // Callers use only the sign. At a rotation of 60 degrees 2.0 becomes 1.0 and keeps its word;
    // at 120 degrees it becomes -1.0 and takes the opposite one.
    return v * std::cos(rotation * M_PI / 180.0);
}

// Zero counts as positive here, unlike in acrossWord. Mode 2 uses the default pair of words the
// other way round.
int alongWord(int refMode, double v)
{
    const bool positive = oriented(v) >= 0.0;
    switch (refMode) {
    case 0: return positive ? 24681 : 24668;
    case 2: return positive ? 24670 : 24666;
    case 7: return positive ? 24710 : 24705;
    case 8: return positive ? 24622 : 24705;
    default: return positive ? 24666 : 24670;
    }
}

int acrossWord(int refMode, double v)
{
    // The comparison is strict, so a difference of exactly zero gets the second word of the pair.
    const bool positive = oriented(v) > 0.0;
    if (refMode == 0)
        return positive ? 24691 : 24683;
    return positive ? 24686 : 24688;
}

// Label 2 of an alignment: by the sight-line crossing, or the side of the
// centre line seen from the reference origin.
int alignmentAcrossWord(int refMode, bool crossing, bool beyond, double azimuthDifference)
{
    // Modes 0 and 8 reuse their pairs from alongWord. All other modes, 2 and 7 included, take the
    // default pair.
    if (crossing) {
        switch (refMode) {
        case 0: return beyond ? 24681 : 24668;
        case 8: return beyond ? 24622 : 24705;
        default: return beyond ? 24666 : 24670;
        }
    }
    // The caller passes 0.0 for an undefined azimuth difference, which therefore reads as not
    // above. Mode 2 again reverses the default pair.
    const bool above = azimuthDifference > 0.0;
    switch (refMode) {
    case 0: return above ? 24683 : 24691;
    case 2: return above ? 24686 : 24688;
    case 8: return above ? 24688 : 24686;
    default: return above ? 24688 : 24686;
    }
}

} // namespace

void CStakeBar::UpdateObservationRows()
{
    CObservationToolbar* bar = QVGetObservationToolbar();
    m_rowsSent = 0;
    // m_rowsSent is the index of the row being filled and afterwards the count of rows. Without a
    // toolbar the rows are still formatted, because FormatStakeRow also sets m_valuesOk; with
    // several rows the last one formatted decides it.
    const auto send = [&](int mode) {
        QString labels[3], values[3];
        COLORREF colours[3];
        FormatStakeRow(mode, labels, values, colours);
        if (bar)
            bar->SetStakePage(m_rowsSent, labels[0], labels[1], labels[2], values[0], values[1], values[2],
                              colours[0], colours[1], colours[2], 1);
        ++m_rowsSent;
    };
    // An empty mask means one row in the mode picked in the combo box. Otherwise each mask bit is
    // itself a display mode, and the list below fixes both row order and priority: with all six
    // bits set, 2, 4, 1 and 8 fill the four rows and 16 and 32 are left out.
    if (m_displayMask == 0) {
        send(m_displayMode);
        return;
    }
    // The bar has four stake rows; a fifth would overwrite the first.
    for (int bit : {2, 4, 1, 8, 16, 32})
        if ((m_displayMask & bit) && m_rowsSent < MaxStakeRows)
            send(bit);
}

void CStakeBar::OnDisplayModeChange()
{
    // Without a selection the former mode stays in force.
    if (!DisplayCombo() || DisplayCombo()->GetCurSel() < 0)
        return;
    // The mode is the data of the selected item, not its index. While m_displayMask is nonzero the
    // new mode is stored but does not change the rows.
    m_displayMode = DisplayCombo()->GetSelData();
    UpdateObservationRows();
}

// Fills the three columns in layers: placeholders first, then the height difference, then whatever
// the mode adds or clears. Returns 1, or the result of FormatLayoutRow when the layout offsets are
// shown.
int CStakeBar::FormatStakeRow(int mode, QString labels[3], QString values[3], COLORREF colours[3])
{
    for (int i = 0; i < 3; ++i) {
        labels[i].clear();
        values[i] = CLoadStr(kPlaceholder[i]);
        colours[i] = kBlack;
    }
    StkManager* s = stake();
    const double tolerance = s ? s->GetTolerance(0) : 0.0;
    const auto judge = [tolerance](double v) { return WithinStakeTolerance(v, tolerance) ? kGreen : kRed; };

    // Without the automatic layout the wall and pipe modes have no layout
    // offsets: they show the ordinary deltas.
    if (s && stakeHost().HasAutoLayout()
        && (s->IsPointStakeMode(StkManager::ModeWall) || s->IsPointStakeMode(StkManager::ModePipe))) {
        // This path leaves before the closing checks below, so FormatLayoutRow has to set
        // m_valuesOk itself.
        int result = 1;
        FormatLayoutRow(labels, values, colours, &result);
        return result;
    }

    // The height difference is put in column 2 before the mode is looked at, so modes that do not
    // touch that column keep it. Emptying the other two also removes their placeholders: a Surface
    // or Elevation target, which has no plan deltas, still counts as having values.
    if (has(m_deltaZ)) {
        values[0].clear();
        values[1].clear();
        colours[2] = judge(m_deltaZ);
        if (WithinStakeTolerance(m_deltaZ, tolerance))
            labels[2] = CLoadStr(24632);
        else
            labels[2] = CLoadStr(m_deltaZ > 0.0 ? 24637 : 24652)
                        + CLoadStr(s && s->StakeToSurface == 1 ? 24629 : 15765);
        // The label carries the sign, so the number is shown without it: -0.25 gives the text of
        // 24652 and a length of 0.25.
        values[2] = length(std::fabs(m_deltaZ));
    }

    const int refMode = s ? s->GetRefMode() : 0;
    const bool positionXY = m_currentPnt.HasXY();
    // The station's colour: red outside the alignment's stationing.
    const auto stationColour = [this](double sta) -> COLORREF {
        // Uses m_alignment unchecked; call it only where the alignment is known to exist. A
        // missing start station counts as 0.
        const double start = m_alignment->hasValue_StaStart() ? m_alignment->getStaStart() : 0.0;
        const double len = m_alignment->GetLength();
        if (len <= 0.0)
            return kBlack;
        // Both ends belong to the alignment: with start 100 and length 50, station 150 is green
        // and 150.01 is red. An alignment without length gets no judgement and stays black.
        return sta < start || sta > start + len ? kRed : kGreen;
    };
    const auto notComputed = [&] {
        values[0] = CLoadStr(24619);
        values[1].clear();
        values[2].clear();
    };

    switch (mode) {
    case DisplayAngles:
        labels[0] = CLoadStr(24611);
        if (has(m_targetShot.GetHA()))
            values[0] = angle(m_targetShot.GetHA(), 0);
        labels[1] = CLoadStr(24659);
        // Emptied so that a missing measured angle shows as blank and not as the placeholder.
        values[1].clear();
        if (has(m_shot.GetHA())) {
            values[1] = angle(m_shot.GetHA(), 0);
            T2* driver = app() ? app()->GetT2() : nullptr;
            // The factor is 1/3600 and turns seconds of arc into the degrees of the angles: a
            // tolerance of 5 becomes about 0.00139. Without a driver the tolerance is 0.
            const double allowed = (driver ? driver->GetHzAngleTolerance() : 0.0) * 0.0002777777777777778;
            // Red until proven otherwise, so a measured angle with no target angle stays red.
            colours[1] = kRed;
            if (has(m_targetShot.GetHA())) {
                // The raw difference of 359.999 and 0.001 is 359.998; brought to the signed range
                // it is -0.002, which can pass the tolerance.
                const double off =
                    CSurveyUtility::NormalizeAngleSigned(m_shot.GetHA() - m_targetShot.GetHA(), UA_DecDeg);
                if (std::fabs(off) <= allowed)
                    colours[1] = kGreen;
            }
        }
        labels[2].clear();
        values[2].clear();
        break;
    case DisplayDeltas: {
        // These targets have no plan position to aim at, so the row keeps just the height
        // difference set above.
        if (m_targetKind == StakeTarget::Surface || m_targetKind == StakeTarget::Elevation)
            break;
        // For such a target m_deltaA is a station along the alignment and is shown and coloured as
        // one; in all other cases it is a distance still to go.
        const bool line = m_targetKind == StakeTarget::Alignment && m_slopeStaking == 0 && m_alignment;
        if (has(m_deltaA)) {
            if (line) {
                labels[0] = CLoadStr(24698);
                values[0] = station(m_alignment, m_deltaA);
                colours[0] = stationColour(m_deltaA);
            } else {
                labels[0] = CLoadStr(alongWord(refMode, m_deltaA));
                values[0] = length(std::fabs(m_deltaA));
                colours[0] = judge(m_deltaA);
            }
        }
        const bool crossing = m_crossingCount >= 0 && has(m_crossingDist1);
        if (!crossing && !has(m_deltaB))
            break;
        // The distance to the crossing takes precedence over m_deltaB as the number shown, but the
        // colour comes from m_deltaB and stays black when that is undefined.
        values[1] = length(std::fabs(crossing ? m_crossingDist1 : m_deltaB));
        if (has(m_deltaB))
            colours[1] = judge(m_deltaB);
        if (line) {
            const bool sight = m_crossingCount > 0;
            // Beyond means the position is farther from the reference point than the crossing is:
            // 30 against 20 is beyond, 15 against 20 is not.
            const bool beyond = sight && dist(m_refPnt, m_currentPnt) > dist(m_refPnt, m_crossing1);
            const double difference = difazm(azm(m_refPnt, m_currentPnt), azm(m_refPnt, m_crossing1));
            labels[1] = CLoadStr(alignmentAcrossWord(refMode, sight, beyond, has(difference) ? difference : 0.0));
        } else if (has(m_deltaB)) {
            labels[1] = CLoadStr(acrossWord(refMode, m_deltaB));
        }
        break;
    }
    case DisplayNorthEast:
        if (positionXY && m_targetPnt.HasXY()) {
            labels[0] = CLoadStr(24658);
            values[0] = angle(azm(m_currentPnt, m_targetPnt), 1);
            labels[1] = CLoadStr(24694);
            const double d = dist(m_currentPnt, m_targetPnt);
            values[1] = length(d);
            colours[1] = judge(d);
        }
        break;
    case DisplayStation:
    case DisplayStationDelta: {
        // Both station modes need a plan position and an alignment; the lambdas and calls below
        // rely on this check.
        if (!positionXY || !m_alignment) {
            notComputed();
            break;
        }
        if (m_byStationOffset == 1) {
            // The hint is a local copy because its address is handed to the call, so
            // m_targetStation itself cannot change.
            double sta = NOVALUE, off = NOVALUE, hint = m_targetStation;
            if (m_alignment->GetStationOffset(&sta, &off, &m_currentPnt, 0, &hint) != 1 || !has(sta)
                || !has(off)) {
                notComputed();
                break;
            }
            if (mode == DisplayStation) {
                labels[0] = CLoadStr(24698);
                values[0] = station(m_alignment, sta);
                // Judged against the target station, not against the ends of the alignment as in
                // the branch without a target station and offset.
                colours[0] = judge(m_targetStation - sta);
                labels[1] = CLoadStr(24700);
                // The side prefix follows the rounded offset, while the colour uses the full
                // value. An offset that displays as zero gets no prefix.
                const double r = rounded(off);
                values[1] = (r > 0.0 ? CLoadStr(24718) : r < 0.0 ? CLoadStr(24719) : QString())
                            + length(std::fabs(off));
                colours[1] = judge(m_targetOffset - off);
            } else {
                // Target minus position, so the sign tells which way to move. With target station
                // 120 and position 117.5 the difference is 2.5 and the label is 24710; a
                // difference that displays as zero has a label of its own.
                const double dSta = m_targetStation - sta, dOff = m_targetOffset - off;
                const double rs = rounded(dSta), ro = rounded(dOff);
                labels[0] = CLoadStr(rs > 0.0 ? 24710 : rs < 0.0 ? 24705 : 24720);
                values[0] = length(std::fabs(dSta));
                colours[0] = judge(dSta);
                labels[1] = CLoadStr(ro > 0.0 ? 24686 : ro < 0.0 ? 24688 : 24647);
                values[1] = length(std::fabs(dOff));
                colours[1] = judge(dOff);
            }
            break;
        }
        if (!has(m_deltaA) || !has(m_deltaB)) {
            notComputed();
            break;
        }
        // Without a target station and offset, m_deltaA is the station and m_deltaB the offset
        // from the centre line.
        labels[0] = CLoadStr(24698);
        values[0] = station(m_alignment, m_deltaA);
        colours[0] = stationColour(m_deltaA);
        const double r = rounded(m_deltaB);
        if (mode == DisplayStation) {
            labels[1] = CLoadStr(24700);
            values[1] = (r > 0.0 ? CLoadStr(24718) : r < 0.0 ? CLoadStr(24719) : QString())
                        + length(std::fabs(m_deltaB));
        } else {
            // The side to walk back to the centre line.
            labels[1] = r > 0.0 ? CLoadStr(24688) : r < 0.0 ? CLoadStr(24686) : QString();
            values[1] = length(std::fabs(m_deltaB));
        }
        colours[1] = judge(m_deltaB);
        break;
    }
    case DisplayHeight:
        if (positionXY) {
            labels[0] = CLoadStr(24617);
            if (m_targetPnt.HasZ()) {
                values[0] = length(m_targetPnt.GetZ());
            } else {
                values[0] = CLoadStr(24620);
                colours[0] = kRed;
                // Without a target height there is no difference to show in column 2.
                values[2].clear();
            }
            labels[1] = CLoadStr(27602);
            values[1] = m_currentPnt.HasZ() ? length(m_currentPnt.GetZ()) : QString();
            if (m_targetPnt.HasZ() && m_currentPnt.HasZ())
                colours[1] = judge(m_targetPnt.GetZ() - m_currentPnt.GetZ());
        }
        break;
    default:
        break;
    }

    const QString p0 = CLoadStr(kPlaceholder[0]), p1 = CLoadStr(kPlaceholder[1]), p2 = CLoadStr(kPlaceholder[2]);
    // Once the first two columns hold something, a leftover placeholder in the third would only be
    // noise.
    if (values[0] != p0 && values[1] != p1 && values[2] == p2)
        values[2].clear();
    // Column 0 alone decides whether the row has values; an empty text there also counts.
    m_valuesOk = values[0] != p0 ? 1 : 0;

    T2* driver = app() ? app()->GetT2() : nullptr;
    const CTH_Data* heights = driver && driver->GetTsProfile() ? driver->GetTsProfile()->GetTargetHeights() : nullptr;
    // In floor and ceiling modes with this setting on, a red first or second column withdraws
    // m_valuesOk. The height colour in column 2 is not consulted.
    if (heights && heights->GetAutoLoc(0) && s
        && (s->IsPointStakeMode(StkManager::ModeFloor) || s->IsPointStakeMode(StkManager::ModeCeiling))
        && (colours[0] == kRed || colours[1] == kRed))
        m_valuesOk = 0;
    return 1;
}

void CStakeBar::FormatLayoutRow(QString labels[3], QString values[3], COLORREF colours[3], int* result)
{
    labels[0] = QStringLiteral("Horz.Offset");
    labels[1] = QStringLiteral("Vert.Offset");
    labels[2].clear();
    // Failure is set first, so the early return below leaves the offset labels with placeholder
    // values and reports 0.
    m_valuesOk = 0;
    *result = 0;
    // The position against the engine's line: across it in plan and the
    // line's elevation above it there.
    CAutoLocator* engine = stakeHost().AutoLocator();
    CAutoLocPipeData* pipe = engine ? engine->GetPipeData() : nullptr;
    double across = NOVALUE, up = NOVALUE;
    if (!pipe || !m_currentPnt.HasXY() || !pipe->ProjectPoint(m_currentPnt, &across, &up, nullptr))
        return;
    StkManager* s = stake();
    const double tolerance = s ? s->GetTolerance(0) : 0.0;
    values[0] = length(across);
    colours[0] = WithinStakeTolerance(across, tolerance) ? kGreen : kRed;
    // The elevation offset may be undefined although the projection succeeded; its placeholder
    // then stays and the row still counts as valid.
    if (has(up)) {
        values[1] = length(up);
        colours[1] = WithinStakeTolerance(up, tolerance) ? kGreen : kRed;
    }
    m_valuesOk = 1;
    *result = 1;
}
