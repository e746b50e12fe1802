// The staked-point report shown before a store, and the name and code the
// stored point receives.

#include <cmath>

#include "frame/BarScale.h"
#include "frame/FrameInterfaces.h"
#include "frame/FrameMode.h"
#include "frame/FrameOps.h"
#include "design/AlignmentQV.h"
#include "job/points/CSvPnts.h"
#include "setup/TraverseCtrl.h"
#include "stakeout/StkManager.h"
#include "stakeout/bar/StakeBar.h"
#include "stakeout/bar/StakeBarHost.h"
#include "stakeout/bar/StakeBarText.h"
#include "tools/DuzStat.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/StakeTolerance.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/units/CSurveyUtility.h"

namespace {

CStakeBarApp* app() { return stakeBarApp(); }
StkManager* stake() { return app() ? app()->GetStakeManager() : nullptr; }

// Decimal digits at the start of a text; empty when there are none.
QString leadingDigits(const QString& text)
{
    // Compares with '0' to '9' directly, so digits of other scripts end the run. "104B" gives
    // "104" and "B104" gives an empty text.
    qsizetype n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9')
        ++n;
    return text.left(n);
}

} // namespace

namespace stakeText {

QString Length(double metres)
{
    // Infinities and NaN get the same placeholder as a missing value.
    if (metres == NOVALUE || !std::isfinite(metres))
        return CLoadStr(24596);
    CSurveyUtility* units = stakeUnits();
    return units ? units->FormatLength(metres, 0, 0, 0, -1) : QString::number(metres, 'f', 3);
}

QString Station(const AlignmentQV* alignment, double internal)
{
    if (internal == NOVALUE || !std::isfinite(internal))
        return CLoadStr(24596);
    // The conversion comes after the check above, so the marker is never converted as if it were a
    // station.
    const double shown = alignment ? alignment->InternalToDisplayStation(internal, 0, nullptr) : internal;
    CSurveyUtility* units = stakeUnits();
    return units ? units->FormatLength(shown, 1, 0, 0, -1) : QString::number(shown, 'f', 3);
}

QString Ratio(double value)
{
    if (value == NOVALUE || !std::isfinite(value))
        return CLoadStr(24596);
    return QString::asprintf("%.4f", value);
}

QString AddDigits(const QString& a, const QString& b)
{
    // Added as text, so that IDs of any length never overflow.
    QString out;
    int carry = 0;
    // Works from the last digit and runs on while a carry is left: "95" + "7" gives 2 carry 1,
    // then 0 carry 1, then 1, so "102". The shorter text counts as zeros once it is used up.
    for (qsizetype i = a.size() - 1, j = b.size() - 1; i >= 0 || j >= 0 || carry; --i, --j) {
        const int d = (i >= 0 ? a[i].digitValue() : 0) + (j >= 0 ? b[j].digitValue() : 0) + carry;
        out.prepend(QChar('0' + d % 10));
        carry = d / 10;
    }
    // Leading zeros are dropped but one digit is kept: "007" + "1" gives "8" and "0" + "0" gives
    // "0". Two empty texts also end as "0".
    while (out.size() > 1 && out[0] == '0')
        out.remove(0, 1);
    return out.isEmpty() ? QStringLiteral("0") : out;
}

QString SelectedAlignmentBlock(const Pnt& point)
{
    // The cast also filters: a work-area object that is not an alignment gives no block.
    auto* alignment = app() ? dynamic_cast<AlignmentQV*>(app()->GetWorkAreaObject()) : nullptr;
    if (!alignment || !point.HasXY())
        return QString();
    double station = NOVALUE, offset = NOVALUE;
    if (!alignment->GetStationOffset(&station, &offset, &point, 0) || station == NOVALUE || offset == NOVALUE)
        return QString();
    const QString end = QStringLiteral("\r\r\n");
    return QStringLiteral("Selected Alignment:") + end + QStringLiteral("  Name    ") + alignment->getName() + end
           + QStringLiteral("  Station ") + Station(alignment, station) + end + QStringLiteral("  Offset  ")
           + Length(offset) + end;
}

} // namespace stakeText

// Composes title, text and verdict from the shared stake result and the bar's own deltas.
// WriteStakeResult has to run first, since it sets the kind and the points read here. Without
// station state the report comes back as constructed.
CStakeBar::StakeReport CStakeBar::BuildStakeReport() const
{
    using namespace stakeText;
    StakeReport r;
    DuzStat* stat = app() ? app()->GetDuzStat() : nullptr;
    if (!stat)
        return r;
    const StakeStat& k = stat->Stake;
    const int kind = stat->LastKind;
    StkManager* s = stake();
    const double tolerance = s ? s->GetTolerance(0) : 0.0;
    // Staking along an alignment has no fixed point to miss, so it counts as within tolerance
    // without a check.
    if (kind == MK_AlignmentStake) {
        r.within = true;
    } else if (m_targetKind == StakeTarget::Surface || m_targetKind == StakeTarget::Elevation) {
        // Height targets have no plan position: the vertical miss is judged.
        r.distance = m_deltaZ == NOVALUE ? NOVALUE : std::fabs(m_deltaZ);
        r.within = WithinStakeTolerance(r.distance, tolerance);
    } else if (m_currentPnt.HasXY() && m_targetPnt.HasXY()) {
        r.distance = std::hypot(m_currentPnt.GetX() - m_targetPnt.GetX(), m_currentPnt.GetY() - m_targetPnt.GetY());
        r.within = WithinStakeTolerance(r.distance, tolerance);
    }
    const QString crlf = QStringLiteral("\r\n");
    // Puts a notice with the miss and the tolerance before the report. A surface target gets none,
    // though its verdict can still be out of tolerance.
    if (!r.within && m_targetKind != StakeTarget::Surface)
        r.body = CLoadStr(15330) + CLoadStr(15331) + CLoadStr(15332).arg(Length(r.distance), Length(tolerance))
                 + CLoadStr(15330);
    const Pnt& design = k.DesignPnt;
    const Pnt& staked = k.StakedPnt;
    auto diff = [](double a, double b) { return a == NOVALUE || b == NOVALUE ? NOVALUE : a - b; };
    // Design minus staked: a design of 100.00 staked at 99.90 gives 0.10, so a positive value
    // means the staked point is low.
    const double dz = diff(design.GetZ(), staked.GetZ());
    switch (kind) {
    case MK_PointStake: {
        r.title = CLoadStr(24791);
        r.body += CLoadStr(24781).arg(design.GetIdTxt(), design.GetDesc());
        const bool floorOrCeiling =
            s && (s->IsPointStakeMode(StkManager::ModeFloor) || s->IsPointStakeMode(StkManager::ModeCeiling));
        // Floor and ceiling modes only swap the caption; the height difference is the same.
        r.body += CLoadStr(floorOrCeiling ? 15776 : 24782).arg(Length(dz));
        r.body += CLoadStr(24783) + CLoadStr(24784).arg(Length(design.GetZ()))
                  + CLoadStr(24785).arg(Length(staked.GetZ()));
        if (design.HasXY())
            r.body += CLoadStr(24786).arg(Length(diff(design.GetY(), staked.GetY())))
                      + CLoadStr(24787).arg(Length(diff(design.GetX(), staked.GetX()))) + crlf;
        // Left out when staking by station and offset.
        if (m_byStationOffset == 0)
            r.body += SelectedAlignmentBlock(design);
        break;
    }
    case MK_AlignmentStake:
        r.title = CLoadStr(24792);
        r.body += CLoadStr(24789).arg(Station(m_alignment, m_deltaA));
        r.body += CLoadStr(24790).arg(Length(m_deltaB == NOVALUE ? NOVALUE : std::fabs(m_deltaB)));
        // m_deltaZ is staked minus design, so the sign is turned to match the height difference of
        // the other reports.
        r.body += CLoadStr(24782).arg(Length(m_deltaZ == NOVALUE ? NOVALUE : -m_deltaZ));
        break;
    case MK_StationOffsetStake: {
        r.title = CLoadStr(24794);
        const int side = k.OD == 0 ? 24706 : k.OD == 1 ? 24686 : 24688;
        // The target station comes first, then the staked one as ST plus AS: 100.0 and 5.2 show as
        // 105.2. If either is missing, the placeholder appears.
        r.body += CLoadStr(24684) + CLoadStr(24680) + Station(m_alignment, k.ST) + crlf + CLoadStr(24682)
                  + Station(m_alignment, k.ST == NOVALUE || k.AS == NOVALUE ? NOVALUE : k.ST + k.AS) + crlf;
        // OL is the measured offset and OE its excess, so 5.3 and 0.3 give back a target offset of
        // 5.0. The side has a line of its own because both figures are unsigned.
        r.body += CLoadStr(24701) + CLoadStr(24680) + Length(k.OE == NOVALUE ? NOVALUE : k.OL - k.OE) + crlf
                  + CLoadStr(24682) + Length(k.OL) + crlf + CLoadStr(24709) + CLoadStr(side) + crlf;
        // The sign goes into the choice of caption, and the figure is shown without it. A missing
        // difference takes the second caption with the placeholder.
        r.body += CLoadStr(dz != NOVALUE && dz < 0 ? 24711 : 24712) + Length(dz == NOVALUE ? NOVALUE : std::fabs(dz))
                  + crlf;
        break;
    }
    case MK_SlopeStake: {
        r.title = CLoadStr(24793);
        // The cut or fill word, used for the slope and for both vertical distances, which is why
        // those can be shown unsigned.
        const QString w = CLoadStr(k.CF ? 24652 : 24637);
        auto absOf = [](double v) { return v == NOVALUE ? NOVALUE : std::fabs(v); };
        // The design ratio first, then the ratio reached at the staked point.
        r.body += w + CLoadStr(24679) + CLoadStr(24680) + Ratio(k.DS) + crlf + CLoadStr(24682) + Ratio(k.OB) + crlf;
        r.body += CLoadStr(24684) + CLoadStr(24680) + Station(m_alignment, k.ST) + crlf + CLoadStr(24682)
                  + Station(m_alignment, k.ST == NOVALUE || k.AS == NOVALUE ? NOVALUE : k.ST + k.AS) + crlf;
        r.body += CLoadStr(24689) + CLoadStr(24690) + Length(k.HH) + crlf + QStringLiteral("  ") + w
                  + QStringLiteral("        ") + Length(absOf(k.VH)) + crlf;
        r.body += CLoadStr(24692) + CLoadStr(24690) + Length(k.HC) + crlf + QStringLiteral("  ") + w
                  + QStringLiteral("        ") + Length(absOf(k.VC)) + crlf;
        break;
    }
    default:
        break;
    }
    return r;
}

// Returns 0 to store a new point with its records, 1 for the records alone and 2 for a cancel.
// StorePoint and the GNSS hook both rely on these codes.
int CStakeBar::ShowStakeResults(Pnt staked)
{
    // Fills the result for the report but writes no records, because the user may still cancel.
    WriteStakeResult(staked, 0);
    const StakeReport report = BuildStakeReport();
    StkManager* s = stake();
    const int storePoint = s ? s->StoreStakePoint : 1;
    // The report is skipped only for a stake within tolerance with the dialog switched off; a miss
    // is shown whatever the setting. The earlier choice about storing a point then decides alone.
    if (report.within && s && s->ShowPointResultsDlg == 0)
        return storePoint == 1 ? 0 : 1;
    CTextDlg viewer(stakeMainWindow());
    viewer.SetButtonLayout(1);
    viewer.SetLeftButton(CLoadStr(23479), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    // The box that switches the report off is offered only within tolerance, and its state is
    // ignored otherwise.
    viewer.SetFooterCheckBox(report.within ? 1 : 0);
    // A stake report is read from its first line (the slope and station
    // come before the distances).
    viewer.SetShowFromTop(true);
    const int end = viewer.ShowText(report.title, report.body, 1, report.within ? CLoadStr(15328) : QString());
    const bool ticked = report.within && viewer.GetFooterState() == 1;
    if (end == IDCANCEL)
        return 2; // the settings stay as they were, ticked or not
    if (end == IDOK) {
        if (ticked && s) {
            // Later stakes within tolerance then pass without the report and repeat the choice
            // kept in StoreStakePoint.
            s->ShowPointResultsDlg = 0;
            s->StoreStakePoint = storePoint == 1 ? 1 : 0;
        }
        return storePoint == 1 ? 0 : 1;
    }
    // Closing by anything other than OK or Cancel keeps the records but no new point; with the box
    // ticked, that becomes the standing choice.
    if (ticked && s) {
        s->ShowPointResultsDlg = 0;
        s->StoreStakePoint = 0;
    }
    return 1;
}

// Proposes a name from the target's number plus the stake ID, falling back on the next free point
// ID, and gives the point the current code.
void CStakeBar::PrepareStakedPoint(Pnt& point)
{
    point.SetRef(0); // the store makes a new point
    const QString add = stake() ? stake()->GetStakeID() : QString();
    CSvPnts* points = app() ? app()->GetPoints() : nullptr;
    QString name;
    // The sum needs a target with a reference of its own and a stake ID that is set.
    if (m_targetPnt.GetRef() != 0 && !add.isEmpty()) {
        // Only leading digits count: target "104A" with stake ID "1000" gives "1104". The sum is
        // then dropped if it is not a valid name or is already taken.
        name = stakeText::AddDigits(leadingDigits(m_targetPnt.GetIdTxt()), leadingDigits(add));
        // A sum that cannot name a new point gives way to the next point ID.
        if (!points || !points->ValidatePointName(name) || points->PointExists(name, 0))
            name.clear();
    }
    if (name.isEmpty()) {
        TraverseCtrl* ctrl = app() ? app()->GetTraverseCtrl() : nullptr;
        name = ctrl ? ctrl->GetNextPointIdText() : QString();
    }
    point.SetIdTxt(name);
    // The description is the code in use now, not the one of the design point.
    point.SetDesc(app() ? app()->GetCurrentCode() : QString());
}
