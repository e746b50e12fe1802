// The two pictures of a vertical profile: the profile view of the profile
// editor and the profile in 3D along its alignment.

#include "design/AlignmentQV.h"
#include "design/ProfAlignQV.h"
#include "design/SectionDrawing.h"
#include "platform/graphics/Kit.h"
#include "tools/Pnt.h"
#include "tools/lx/CircCurve.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/PVI.h"
#include "view/NDCModel.h"
#include "view/SceneAccess.h"

#include <cmath>

namespace {

constexpr int kViewSteps = 48;

} // namespace

// Draws the profile between two stations as one ink line, elevations multiplied by
// m_verticalScale. Stations without an elevation are left out, so the line joins the points on
// either side of them.
void ProfAlignQV::DrawProfileSpan(double s1, double s2)
{
    if (std::fabs(s2 - s1) < 0.0001) {
        return;
    }
    const double step = (s2 - s1) / kViewSteps;
    hk::RestartInk();
    auto at = [this](double s) {
        double e = 0.0;
        if (GetElevationAtDistance(&e, StationToDistance(s))) {
            hk::InsertInk(float(s), float(e * m_verticalScale), 0.0f);
        }
    };
    // Counted steps, so rounding can neither add nor lose the last one.
    for (int i = 0; i < kViewSteps; ++i) {
        // From 100 to 148 the step is 1: the loop inserts 100 to 147 and the call after it inserts
        // 148, so the end is met exactly.
        const double s = s1 + step * i;
        if (!(s < s2)) {
            break;
        }
        at(s);
    }
    at(s2);
}

void ProfAlignQV::DrawProfileView(double scale)
{
    ComputeExtents();
    // The scale must be set before the first span, because DrawProfileSpan reads it. The extents
    // stay unscaled and are multiplied only for the axes.
    m_verticalScale = scale;
    const int n = int(m_elements.size());
    if (n < 2) {
        return;
    }
    // The element in front of a circle whose joining straight is still to be drawn. The circle's
    // length in depends on the grade beyond it, which is at hand only in the next round, when the
    // circle is C.
    PVI* pending = nullptr;
    for (int i = 0; i + 1 < n; ++i) {
        PVI* C = m_elements[i];
        PVI* D = m_elements[i + 1];
        double cStart = 0.0, cEnd = 0.0;
        if (pending) {
            double qStart = 0.0, qEnd = 0.0, sC = 0.0;
            if (auto* circle = dynamic_cast<CircCurve*>(C)) {
                // This has to come before curveExtent(C), which reads the lengths set here. With
                // the pending vertex at 0 and a circle at 100 with length in 20, the straight runs
                // from 0 to 80.
                circle->CalcLengthInAndLengthOut(GetGradeBetween(pending, C), GetGradeBetween(C, D));
                if (curveExtent(pending, &qStart, &qEnd) && GetStation(C, &sC)) {
                    DrawProfileSpan(qEnd, sC - circle->getLengthIn());
                }
            }
            pending = nullptr;
        }
        if (!curveExtent(C, &cStart, &cEnd)) {
            continue;
        }
        // A plain vertex has no extent of its own; only curves have a span to draw between their
        // start and end.
        if (C->getKind() != LXK_PVI) {
            DrawProfileSpan(cStart, cEnd);
        }
        if (D->getKind() == LXK_CircCurve) {
            pending = C;
            continue;
        }
        double dStart = 0.0, dEnd = 0.0;
        if (curveExtent(D, &dStart, &dEnd)) {
            DrawProfileSpan(cEnd, dStart);
        }
    }
    // The axes need a filled range in both directions. The profile line drawn above stays even
    // when they are left out.
    if (!std::isfinite(m_staMin) || m_staMin > m_staMax || m_elevMin > m_elevMax) {
        return;
    }
    hk::OpenSegment(QStringLiteral("axis"));
    hk::SetColorByIndex(QStringLiteral("lines"), ApplicationLineColourIndex());
    const float y0 = float(m_elevMin * scale);
    hk::InsertLine(float(m_staMin), y0, 0.0f, float(m_staMax), y0, 0.0f);
    hk::InsertLine(float(m_staMin), y0, 0.0f, float(m_staMin), float(m_elevMax * scale), 0.0f);
    hk::CloseSegment();
}

void ProfAlignQV::OnEndElement(const QString& /*text*/)
{
    // The cache is settled before the drawing, and the drawn flag is set last so that a later call
    // does not draw again.
    if (loadCache()) {
        setCache();
    }
    if (isVisible() && !isDrawn()) {
        Draw3D();
        addFlags(FlagDrawn);
    }
}

// Joins plan and profile: the alignment gives the position at offset 0, the profile the height.
// Distances from 0 to the alignment's length are accepted, both ends included. On a result of 0
// the point may already have been changed.
int ProfAlignQV::GetPointAtDistance(Pnt* point, double d) const
{
    const AlignmentQV* a = GetAlignment();
    if (!a || d < 0 || d > a->GetLength()) {
        return 0;
    }
    if (!a->GetPointAtStation(point, a->DistanceToStation(d), 0.0, 0)) {
        return 0;
    }
    double e = 0.0;
    if (!GetElevationAtDistance(&e, d)) {
        return 0;
    }
    point->Z = e;
    return 1;
}

// Adds the profile between two distances as a polyline and returns the key from the last vertex
// added. The key is invalid without a model, for a span under 0.001, or when no point could be
// computed.
hk::Key ProfAlignQV::Draw3DSpan(double d1, double d2)
{
    NDCModel* model = SceneModel();
    if (!model || std::fabs(d2 - d1) < 0.001) {
        return hk::InvalidKey;
    }
    // At least one step, so the division below is never by zero. With 4 steps, 0 to 100 gives
    // vertices at 0, 25, 50, 75 and 100.
    const int n = model->GetViewRes() > 0 ? model->GetViewRes() : 1;
    const double step = (d2 - d1) / n;
    model->RestartPolyline();
    hk::Key last = hk::InvalidKey;
    auto at = [&](double d) {
        Pnt p;
        if (GetPointAtDistance(&p, d)) {
            last = model->AddPolylineVertex(p, 1);
        }
    };
    for (int i = 0; i < n; ++i) {
        const double d = d1 + step * i;
        if (!(d < d2)) {
            break;
        }
        at(d);
    }
    at(d2);
    return last;
}

void ProfAlignQV::Draw3D()
{
    const int n = int(m_elements.size());
    NDCModel* model = SceneModel();
    if (n < 2 || !model) {
        return;
    }
    if (!getSegmentKey() || !hk::IsValidKey(hk::Key(getSegmentKey()))) {
        CreateNDCSegment(getName());
        // Creating the segment can fail, so the key is tested again before it is opened.
        if (!getSegmentKey() || !hk::IsValidKey(hk::Key(getSegmentKey()))) {
            return;
        }
    }
    const AlignmentQV* a = GetAlignment();
    const double length = a ? a->GetLength() : 0.0;
    hk::OpenSegmentByKey(hk::Key(getSegmentKey()));
    // Old geometry is removed first, so drawing again replaces the picture instead of adding to
    // it. The segment is also set invisible, and this method does not turn it on again.
    hk::FlushContents(QStringLiteral("."), QStringLiteral("geometry"));
    hk::SetVisibility(QStringLiteral("everything=off"));
    for (int i = 0; i + 1 < n; ++i) {
        const PVI* Q = m_elements[i];
        const PVI* R = m_elements[i + 1];
        double qStart = 0.0, qEnd = 0.0, rStart = 0.0, rEnd = 0.0;
        if (!curveExtent(Q, &qStart, &qEnd) || !curveExtent(R, &rStart, &rEnd)) {
            continue;
        }
        if (Q->getKind() != LXK_PVI) {
            Draw3DSpan(StationToDistance(qStart), StationToDistance(qEnd));
        }
        const double v = StationToDistance(qEnd);
        double b = StationToDistance(rStart);
        // GetPointAtDistance refuses distances beyond the alignment, so the straight is cut at its
        // end. With length 500 and the next curve starting at 520, the line and its marker stop at
        // 500.
        if (b > length) {
            b = length;
        }
        Draw3DSpan(v, b);
        Pnt p;
        if (GetPointAtDistance(&p, v)) {
            model->InsertMarkerAtPnt(&p);
        }
        if (GetPointAtDistance(&p, b)) {
            model->InsertMarkerAtPnt(&p);
        }
    }
    hk::CloseSegment();
}
