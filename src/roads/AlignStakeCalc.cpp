/*
 * Works out where a road stake goes and at what elevation, from a station, a side and an offset on
 * an alignment. SetAlignment, the Enter methods and the step methods change the inputs, then run
 * FindSection when the station may have changed or go straight to Compute, which rebuilds points
 * and elevations from the section, the surface query or the profile. The hinge index ties the
 * offset to a vertex of the section; -1 means a free offset. StoreStakeValues copies the last
 * result into the alignment's staking fields, so it has to run after Compute. A section built from
 * the template is owned here.
 */
#include "roads/AlignStakeCalc.h"

#include <algorithm>
#include <cmath>

#include "design/AlignmentQV.h"
#include "design/CrossSectsQV.h"
#include "design/GradeModelQV.h"
#include "design/ProfAlignQV.h"
#include "tools/lx/LiveObjects.h"
#include "tools/lx/PntList2D.h"

namespace {

constexpr double kOffsetTol = 1e-6;

// Numbers the pairs straight through the point lists, so a list of 3 pairs followed by one of 2
// gives indexes 0 to 4. The callback returns true to stop, and the result tells whether it did. An
// unpaired last value is skipped.
template <class F>
bool forEachPair(const CrossSectSurf* section, F&& f)
{
    if (!section)
        return false;
    int i = 0;
    for (const PntList2D* list : section->getPntList2D()) {
        if (!list)
            continue;
        const QList<double>& v = list->values();
        for (qsizetype k = 0; k + 1 < v.size(); k += 2, ++i)
            if (f(i, v[k], v[k + 1]))
                return true;
    }
    return false;
}

double sideOf(double offset) { return offset < 0.0 ? -1.0 : 1.0; }

} // namespace

namespace SectionPoints {

int Count(const CrossSectSurf* section)
{
    int n = 0;
    forEachPair(section, [&n](int, double, double) {
        ++n;
        return false;
    });
    return n;
}

int At(const CrossSectSurf* section, int i, double* offset, double* elevation)
{
    return section && i >= 0 && section->getOffsetElevAt(i, offset, elevation) ? 1 : 0;
}

// Tries the vertex itself first, then interpolates on the segment to the next pair. With pairs (0,
// 100) and (4, 102), offset 1 gives 100 + 2 * 1 / 4 = 100.5. Neighbouring lists are not joined,
// and elevation is left untouched when 0 is returned.
int ElevationAt(const CrossSectSurf* section, double offset, double* elevation)
{
    if (!section)
        return 0;
    for (const PntList2D* list : section->getPntList2D()) {
        if (!list)
            continue;
        const QList<double>& v = list->values();
        for (qsizetype k = 0; k + 1 < v.size(); k += 2) {
            const double o = v[k], z = v[k + 1];
            if (std::fabs(o - offset) <= kOffsetTol) {
                *elevation = z;
                return 1;
            }
            if (k + 3 < v.size()) {
                const double o2 = v[k + 2], z2 = v[k + 3];
                // The strict sign test holds only between two different offsets, so a vertical
                // step, where both offsets are equal, does not reach the division by o2 - o.
                if ((offset - o) * (offset - o2) < 0.0) {
                    *elevation = z + (z2 - z) * (offset - o) / (o2 - o);
                    return 1;
                }
            }
        }
    }
    return 0;
}

int IndexAt(const CrossSectSurf* section, double offset)
{
    int found = -1;
    forEachPair(section, [&](int i, double o, double) {
        if (std::fabs(o - offset) > kOffsetTol)
            return false;
        found = i;
        return true;
    });
    return found;
}

} // namespace SectionPoints

CAlignStakeCalc::CAlignStakeCalc() = default;

CAlignStakeCalc::~CAlignStakeCalc() { DropTemplateSection(); }

// m_section may point into what is freed here, so the callers clear it themselves. The alignment's
// currentSection is taken off the built surface before that surface is deleted.
void CAlignStakeCalc::DropTemplateSection()
{
    // The project (and its alignment) may be gone before the dialog is.
    if (m_alignment && IsLiveObject(m_alignment) && m_alignment->RoadStaking().currentSection
        && (m_alignment->RoadStaking().currentSection == m_builtSurface.get()
            || (m_builtCrossSect && m_alignment->RoadStaking().currentSection == m_section)))
        m_alignment->RoadStaking().currentSection = nullptr;
    m_builtSurface.reset();
    m_builtCrossSect.reset();
}

bool CAlignStakeCalc::CrossSectMode() const { return m_alignment && m_alignment->RoadStaking().crossSectMode; }
bool CAlignStakeCalc::TemplateMode() const { return m_alignment && m_alignment->RoadStaking().templateMode; }
bool CAlignStakeCalc::SurfaceMode() const { return m_alignment && m_alignment->RoadStaking().surfaceMode; }

ProfAlignQV* CAlignStakeCalc::Profile() const
{
    if (!m_alignment)
        return nullptr;
    if (ProfAlignQV* chosen = m_alignment->RoadStaking().profile)
        return chosen;
    return dynamic_cast<ProfAlignQV*>(m_alignment->GetCurrentProfile());
}

double CAlignStakeCalc::StartStation() const
{
    return m_alignment && m_alignment->hasValue_StaStart() ? m_alignment->getStaStart() : 0.0;
}

void CAlignStakeCalc::SetAlignment(AlignmentQV* alignment, int fresh, double interval)
{
    // Has to run while m_alignment still names the old alignment, whose staking fields it may have
    // to clear.
    DropTemplateSection();
    m_alignment = alignment;
    if (!alignment)
        return;
    RoadStakeFields& f = alignment->RoadStaking();
    auto orZero = [](double v) { return v == NOVALUE ? 0.0 : v; };
    if (fresh == 1) {
        m_extra = m_vert = m_total = 0.0;
        m_hinge = 0;
        m_station = StartStation();
    } else {
        m_extra = orZero(f.extraOffset);
        m_vert = orZero(f.vertOffset);
        m_total = orZero(f.totalOffset);
        m_station = f.station != NOVALUE ? f.station : StartStation();
    }
    m_crossSect = nullptr;
    m_section = nullptr;
    m_interval = interval;
    m_designFlag = 1;
    if ((f.crossSectMode && Profile() && !f.templateName.isEmpty()) || (!f.crossSectMode && !f.sectionLabel.isEmpty()))
        m_designFlag = 0;
    if (!f.surfaceMode)
        FindSection();
    else
        Compute();
}

void CAlignStakeCalc::FindSection()
{
    if (!m_alignment)
        return;
    RoadStakeFields& f = m_alignment->RoadStaking();
    m_section = nullptr;
    m_crossSect = nullptr;
    DropTemplateSection();
    if (m_station != NOVALUE && f.crossSectMode) {
        m_sectionLabel = f.sectionLabel;
        m_crossSect = m_alignment->GetCrossSectAtStation(m_station);
        if (m_crossSect)
            m_section = m_crossSect->FindSurfaceByLabel(m_sectionLabel);
    } else if (m_station != NOVALUE && f.templateMode && f.templ) {
        // made is set when the station had no cross section of its own. The new one holds the
        // surface, so keeping it in m_builtCrossSect is enough to free both.
        CrossSectQV* made = nullptr;
        CrossSectSurfQV* built = f.templ->BuildCrossSectionAt(m_station, 0, &made);
        if (made) {
            m_builtCrossSect.reset(made);
        } else if (built) {
            // Built into the alignment's own section at the station.
            if (auto* owner = dynamic_cast<CrossSectQV*>(built->getParent()))
                owner->GetSurfaceCollection()->remove(built);
            m_builtSurface.reset(built);
        }
        m_section = built;
    }
    if (m_section)
        f.currentSection = m_section;
    Compute();
}

void CAlignStakeCalc::Compute()
{
    // No elevation carries over from the last station: a source without
    // one leaves the point without design elevation.
    m_sectionElev = m_designElev = NOVALUE;
    m_stakePnt.InitPnt();
    m_designPnt.InitPnt();
    if (!m_alignment || m_station == NOVALUE)
        return;
    CrossSectSurf* S = m_section;
    const bool surface = SurfaceMode();
    if (!surface && S) {
        const int n = SectionPoints::Count(S);
        double po = 0.0, pz = 0.0;
        if (m_hinge == -1 || m_hinge >= n) {
            // Off a hinge, the elevation starts as that of the section's end on the staked side:
            // the last pair on the right, the first on the left. ElevationAt replaces it further
            // down when the total offset lies on the section, so a stake beyond the edge keeps the
            // edge's elevation.
            if (n > 0 && SectionPoints::At(S, m_side > 0 ? n - 1 : 0, &po, &pz)) {
                m_sectionElev = pz;
                m_designElev = pz + m_vert;
            }
        } else if (SectionPoints::At(S, m_hinge, &po, &pz)) {
            m_sectionElev = pz;
            m_designElev = pz + m_vert;
            // A hinge at -5.5 with an extra offset of 1 gives side -1, offset 5.5 and total 6.5,
            // so the stake goes to -6.5. This has to be settled before the points are asked for
            // below.
            m_side = sideOf(po);
            m_offset = std::fabs(po);
            m_total = m_slopeStake ? m_offset : m_extra + m_offset;
        }
    }
    if (!m_alignment->GetPointAtStation(&m_stakePnt, m_station, m_side * m_total, kOnAlignment)) {
        m_stakePnt.InitPnt();
        m_designPnt.InitPnt();
        return;
    }
    if (!m_alignment->GetPointAtStation(&m_designPnt, m_station, m_side * m_offset, kOnAlignment))
        m_designPnt.InitPnt();
    double z = 0.0;
    if (surface) {
        if (m_surfaceZ && m_surfaceZ(m_stakePnt.GetX(), m_stakePnt.GetY(), &z)) {
            m_sectionElev = z;
            m_designElev = m_vert + z;
        }
        if (m_surfaceZ && m_designPnt.HasXY() && m_surfaceZ(m_designPnt.GetX(), m_designPnt.GetY(), &z))
            m_designPnt.SetZ(z);
    } else if (S && m_hinge < 0) {
        if (SectionPoints::ElevationAt(S, m_side * m_total, &z)) {
            m_sectionElev = z;
            m_designElev = m_vert + z;
        }
        if (SectionPoints::ElevationAt(S, m_side * m_offset, &z))
            m_designPnt.SetZ(z);
    } else if (S) {
        double po = 0.0;
        if (SectionPoints::At(S, m_hinge, &po, &z)) {
            m_sectionElev = z;
            m_designElev = m_vert + z;
            m_designPnt.SetZ(m_designElev);
        }
    } else if (ProfAlignQV* profile = Profile()) {
        // Without a section the profile's elevation serves for any offset, as if the road were
        // level across. The profile is asked by distance, hence the conversion from the station.
        if (profile->GetElevationAtDistance(&z, m_alignment->StationToDistance(m_station))) {
            m_sectionElev = z;
            m_designElev = z + m_vert;
            m_designPnt.SetZ(m_designElev);
        }
    }
    m_stakePnt.SetZ(m_designElev);
}

// With offset 8 and extra offset 2 the total becomes 8. The flag keeps Compute from adding the
// extra offset back on a hinge. m_total stays at 8 afterwards, so a StoreStakeValues that follows
// stores the slope value.
void CAlignStakeCalc::ComputeSlopeStake()
{
    m_slopeStake = true;
    m_total = m_offset;
    Compute();
    m_slopeStake = false;
}

void CAlignStakeCalc::StoreStakeValues()
{
    if (!m_alignment)
        return;
    RoadStakeFields& f = m_alignment->RoadStaking();
    f.vertOffset = m_vert;
    f.extraOffset = m_extra;
    f.station = m_station;
    f.totalOffset = m_total;
    f.designElevation = m_designElev;
    f.hingeIndex = m_hinge;
    f.currentSection = m_section;
    double z = 0.0;
    // The centreline elevation comes from the profile, else from the section at offset 0. With
    // neither, the field keeps its old value.
    if (ProfAlignQV* profile = Profile();
        profile && m_station != NOVALUE
        && profile->GetElevationAtDistance(&z, m_alignment->StationToDistance(m_station)))
        f.clElevation = z;
    else if (m_section && SectionPoints::ElevationAt(m_section, 0.0, &z))
        f.clElevation = z;
}

void CAlignStakeCalc::EnterStation(double station)
{
    m_station = station;
    FindSection();
}

void CAlignStakeCalc::EnterOffset(double signedOffset)
{
    m_side = sideOf(signedOffset);
    m_offset = std::fabs(signedOffset);
    m_total = m_extra + m_offset;
    // The hinge is matched anew, since Compute would put a stale hinge's offset over the one just
    // entered. An offset between hinges gives -1 and is interpolated.
    if (m_section)
        m_hinge = SectionPoints::IndexAt(m_section, m_side * m_offset);
    Compute();
}

void CAlignStakeCalc::EnterTotalOffset(double total)
{
    // The offset stays and the extra offset takes the difference: total 7 with offset 5 gives
    // extra 2, total 4 gives -1.
    m_total = total;
    m_extra = m_total - m_offset;
    if (!SurfaceMode() && m_designFlag == 0 && m_section)
        m_hinge = SectionPoints::IndexAt(m_section, m_side * m_offset);
    Compute();
}

void CAlignStakeCalc::EnterExtraOffset(double extra)
{
    m_extra = extra;
    m_total = m_extra + m_offset;
    Compute();
}

void CAlignStakeCalc::EnterVertOffset(double vertical)
{
    m_vert = vertical;
    Compute();
}

void CAlignStakeCalc::EnterDesignElevation(double elevation)
{
    // Without a section elevation there is nothing to be above or below.
    if (m_sectionElev != NOVALUE && elevation != NOVALUE)
        m_vert = elevation - m_sectionElev;
    Compute();
}

bool CAlignStakeCalc::CanStepStation() const { return CrossSectMode() || m_interval > 0.0; }

void CAlignStakeCalc::StepStation(bool forward)
{
    if (!m_alignment || !CanStepStation())
        return;
    if (m_station == NOVALUE)
        m_station = StartStation();
    if (CrossSectMode()) {
        // From cross section to cross section of the label; nothing at the ends.
        CrossSectsQV* sections = m_alignment->GetCrossSects();
        CrossSectQV* x = forward ? sections->FindNextAfter(m_station) : sections->FindPreviousBefore(m_station);
        if (x && x->FindSurfaceByLabel(m_alignment->RoadStaking().sectionLabel))
            m_station = x->getSta();
    } else if (forward) {
        m_station += m_interval;
    } else {
        // Stepping back stops at 0: from 4 with an interval of 10 the station becomes 0. Stepping
        // forward has no such stop, and past the end Compute finds no point.
        m_station = std::max(0.0, m_station - m_interval);
    }
    FindSection();
}

bool CAlignStakeCalc::HasSection() const
{
    if (!m_alignment)
        return false;
    const RoadStakeFields& f = m_alignment->RoadStaking();
    return (m_section || f.surface) && (f.crossSectMode || m_designFlag == 0 || f.templateMode);
}

// From a free offset the search finds the first pair further right and sets the index one below
// it, so the shared increment lands on it. With hinges at -5, 0 and 5 and an offset of 2, it finds
// index 2, stores 1 and steps to 2. Without a section the step just changes to the right side.
void CAlignStakeCalc::NextHinge()
{
    if (HasSection()) {
        const CrossSectSurf* S = m_section;
        if (m_hinge == -1 && S) {
            const double at = m_side * m_offset;
            m_hinge = SectionPoints::IndexAt(S, at);
            if (m_hinge == -1) {
                forEachPair(S, [&](int, double o, double) {
                    if (o <= at)
                        return false;
                    m_offset = std::fabs(o);
                    m_side = sideOf(o);
                    m_hinge = SectionPoints::IndexAt(S, m_side * m_offset) - 1;
                    return true;
                });
            }
        }
        const int n = SectionPoints::Count(S);
        if (++m_hinge >= n)
            m_hinge = n - 1;
    } else {
        m_side = 1.0;
    }
    Compute();
}

void CAlignStakeCalc::PreviousHinge()
{
    if (HasSection()) {
        const CrossSectSurf* S = m_section;
        if (m_hinge == -1 && S) {
            const double at = m_side * m_offset;
            m_hinge = SectionPoints::IndexAt(S, at);
            if (m_hinge == -1) {
                // Searched from the last pair down, so that the nearest hinge to the left comes
                // first when the pairs run from left to right. The + 1 is undone by the decrement
                // below: from 2, with hinges at -5, 0 and 5, it stores 2 and steps to 1.
                for (int i = SectionPoints::Count(S) - 1; i >= 0; --i) {
                    double o = 0.0, z = 0.0;
                    if (SectionPoints::At(S, i, &o, &z) && o < at) {
                        m_offset = std::fabs(o);
                        m_side = sideOf(o);
                        m_hinge = SectionPoints::IndexAt(S, m_side * m_offset) + 1;
                        break;
                    }
                }
            }
        }
        if (--m_hinge < 0)
            m_hinge = 0;
    } else {
        m_side = -1.0;
    }
    Compute();
}
