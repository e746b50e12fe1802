#pragma once

// What the alignment staking dialog computes, without its widgets: the
// stake point (station, side, total offset) and the design point (without
// the extra offset), their design elevations from the alignment's source,
// the station and hinge steps, and the values written back into the
// alignment for the stake bar. Lengths in the job's unit, stations internal.

#include <QString>
#include <functional>
#include <memory>

#include "tools/Pnt.h"
#include "tools/QvConst.h"

class AlignmentQV;
class CrossSectQV;
class CrossSectSurf;
class ProfAlignQV;

// The offset-elevation pairs of a cross-section surface, counted through its
// point lists in order.
namespace SectionPoints {
int Count(const CrossSectSurf* section);
// 1 with pair i.
int At(const CrossSectSurf* section, int i, double* offset, double* elevation);
// The elevation at an offset along the section's polylines; 0 off them.
int ElevationAt(const CrossSectSurf* section, double offset, double* elevation);
// The index of the pair at the offset (within 1e-6), or -1.
int IndexAt(const CrossSectSurf* section, double offset);
} // namespace SectionPoints

// Points are staked on the alignment itself: a station before its start or
// past its end gives none (the first and last elements are not extended).
inline constexpr int kOnAlignment = 1;

class CAlignStakeCalc
{
public:
    // The active surface's elevation at a plan position (easting x, northing
    // y); false where it has none.
    using SurfaceQuery = std::function<bool(double x, double y, double* z)>;

    CAlignStakeCalc();
    ~CAlignStakeCalc();
    CAlignStakeCalc(const CAlignStakeCalc&) = delete;
    CAlignStakeCalc& operator=(const CAlignStakeCalc&) = delete;

    void SetSurfaceQuery(SurfaceQuery query) { m_surfaceZ = std::move(query); }

    // The subject: fresh 1 starts at the start station with no offsets,
    // fresh 0 resumes from the values stored in the alignment. Offset and
    // side stay. FindSection unless surface mode is on.
    void SetAlignment(AlignmentQV* alignment, int fresh, double interval);
    AlignmentQV* Alignment() const { return m_alignment; }

    // The section at the station from the alignment's source, then Compute.
    void FindSection();
    void Compute();
    // The staked values into the alignment, for the stake bar.
    void StoreStakeValues();

    // ---- entered values (each recomputes)
    // NOVALUE: no station; no point is computed then.
    void EnterStation(double station);
    void EnterOffset(double signedOffset);
    void EnterTotalOffset(double total);
    void EnterExtraOffset(double extra);
    void EnterVertOffset(double vertical);
    void EnterDesignElevation(double elevation);
    void SetInterval(double interval) { m_interval = interval; }

    // ---- steps
    void PreviousStation() { StepStation(false); }
    void NextStation() { StepStation(true); }
    void PreviousHinge();
    void NextHinge();
    // The station buttons may step.
    bool CanStepStation() const;
    bool HasSection() const;

    // Slope staking stakes from the design point: Compute with the total
    // offset equal to the offset, whatever the extra offset (which stays in
    // its field).
    void ComputeSlopeStake();

    // ---- results
    double Station() const { return m_station; }
    double Offset() const { return m_offset; }
    double Side() const { return m_side; }
    double SignedOffset() const { return m_side * m_offset; }
    double SignedTotal() const { return m_side * m_total; }
    double ExtraOffset() const { return m_extra; }
    double VertOffset() const { return m_vert; }
    double TotalOffset() const { return m_total; }
    double SectionElevation() const { return m_sectionElev; }
    double DesignElevation() const { return m_designElev; }
    double Interval() const { return m_interval; }
    int HingeIndex() const { return m_hinge; }
    int DesignFlag() const { return m_designFlag; }
    const QString& DesignLabel() const { return m_designLabel; }
    const Pnt& StakePoint() const { return m_stakePnt; }
    const Pnt& DesignPoint() const { return m_designPnt; }
    bool HasPoint() const { return m_stakePnt.HasXY(); }
    CrossSectSurf* Section() const { return m_section; }
    CrossSectQV* CrossSection() const { return m_crossSect; }
    ProfAlignQV* Profile() const;
    bool CrossSectMode() const;
    bool TemplateMode() const;
    bool SurfaceMode() const;

private:
    void StepStation(bool forward);
    void DropTemplateSection();
    double StartStation() const;

    AlignmentQV* m_alignment = nullptr;
    SurfaceQuery m_surfaceZ;
    CrossSectQV* m_crossSect = nullptr;
    CrossSectSurf* m_section = nullptr;
    // A section built from the template: its own cross section when there
    // was none at the station, else the surface alone, taken out of the
    // alignment's section so that building does not grow the design.
    std::unique_ptr<CrossSectQV> m_builtCrossSect;
    std::unique_ptr<CrossSectSurf> m_builtSurface;
    QString m_sectionLabel;
    QString m_designLabel;
    Pnt m_stakePnt, m_designPnt;
    double m_station = 0.0;
    int m_hinge = -1;
    double m_side = 1.0;
    double m_offset = 0.0;
    double m_vert = 0.0;
    double m_total = 0.0;
    double m_sectionElev = NOVALUE;
    double m_extra = 0.0;
    double m_designElev = NOVALUE;
    double m_interval = 10.0;
    int m_designFlag = 1;
    bool m_slopeStake = false;
};
