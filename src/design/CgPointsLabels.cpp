// Point names, codes and elevations written over the drawn map.
#include "design/CgPointsQV.h"
#include "design/PointLabelView.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "design/DesignHost.h"
#include "design/DesignUnits.h"
#include "job/points/db/JobPoint.h"
#include "platform/graphics/Kit.h"
#include "tools/QvConst.h"
#include "tools/lx/CgPoint.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

// Survey roles of staked points and of points stored while staking.
constexpr int kRoleStaked = 3;
// DrawLabels leaves out points of this role while showStakedStoredPoints is 0, and those of the
// role above while fadeStakedOut is 1.
constexpr int kRoleStakedStored = 8;
// Square pixels each label needs before the map counts as too full.
constexpr int kPixelsPerLabel = 1000;

// A point that is no JobPoint reads as role 0, which neither staking test in DrawLabels matches.
int roleOf(const CgPoint* p)
{
    const auto* j = dynamic_cast<const JobPoint*>(p);
    return j ? j->getRoleValue() : 0;
}

// Without a units object the height is written plainly with three decimals, so 12.5 gives
// "12.500".
QString elevationText(double z)
{
    CSurveyUtilityBase* u = designUnits();
    return u ? u->FormatLength(z, 0, 0, 0, -1) : QString::number(z, 'f', 3);
}

} // namespace

// One counter serves all CgPointsQV objects. It is handed out by reference so that successive
// DrawLabels calls add up until one of them resets it.
int& CgPointsQV::LabelCounter()
{
    static int counter = 0;
    return counter;
}

// Returns the number of points labelled, 0 when there is nothing to write, or -1 when the map is
// too full. The density pass runs before any painting, so -1 leaves the painter untouched. With
// allPoints zero, only points that special accepts are labelled, and none if special is empty.
int CgPointsQV::DrawLabels(QPainter& painter, const LabelView& view, const LabelOptions& o, int resetCounter,
                           int allPoints, const std::function<bool(const CgPoint*, bool*)>& special)
{
    const int nameDx = int(std::lround(5 * o.scaleX));
    // Pixel y grows downward, so the negative offset lifts the text: size 10 at scale 1 gives -15.
    const int nameDy = -int(o.fontSize * o.scaleY * 1.5);
    const int codeDx = nameDx;
    const int codeDy = int(std::lround(1 * o.scaleY));
    const int elevGap = int(std::lround(2 * o.scaleX));
    const double limit = kPixelsPerLabel * o.scaleX;
    // Done before the early return, so a reset counts even when no label is wanted.
    if (resetCounter) {
        LabelCounter() = 0;
    }
    if ((!o.labelId && !o.labelDesc && !o.labelElev) || !view.toPixel || view.width <= 0 || view.height <= 0) {
        return 0;
    }
    auto inside = [&](double e, double n) {
        return e >= view.minE && e <= view.maxE && n >= view.minN && n <= view.maxN;
    };
    const double area = double(view.width) * double(view.height);
    if (o.densityLimit == 1 && allPoints && view.projectionMode != 1) {
        for (const Object* obj : m_points.map()) {
            double e = 0, n = 0;
            if (PointPlan(static_cast<const CgPoint*>(obj), e, n) && inside(e, n)) {
                ++LabelCounter();
                // For 800 x 600 pixels at scale 1 the limit is 1000, and the 480th point inside
                // reaches it (480000 / 480). The counter keeps its value, so a later call without
                // a reset gives up at its first point inside.
                if (area / LabelCounter() <= limit) {
                    return -1;
                }
            }
        }
    }
    painter.save();
    painter.setClipRect(1, 1, view.width - 2, view.height - 2);
    painter.setPen(o.mapColour == 2 ? Qt::black : Qt::white);
    QFont font(o.fontFace.isEmpty() ? painter.font().family() : o.fontFace);
    font.setPointSizeF(o.fontSize * o.scaleY);
    painter.setFont(font);
    const QFontMetrics fm(font);
    const QString noDesc = designText(22087);
    const QString none = designText(22088);
    int labelled = 0;
    // A point whose marker a layer hides (the "No Code" layer) goes unlabelled
    // too; segments hold many markers, so each is asked once.
    std::unordered_map<hk::Key, bool> markersShown;
    auto markerShown = [&markersShown](const CgPoint* p) {
        // A point without a valid marker key has no layer to ask and counts as shown.
        if (!p->GetMarkerKey() || !hk::IsValidKey(hk::Key(p->GetMarkerKey())))
            return true;
        const hk::Key owner = hk::ShowOwnerByKey(hk::Key(p->GetMarkerKey()));
        auto found = markersShown.find(owner);
        if (found == markersShown.end())
            found = markersShown.emplace(owner, (hk::ShowNetAttributes(owner).visible & hk::VisMarkers) != 0).first;
        return found->second;
    };
    for (auto it = m_points.map().cbegin(); it != m_points.map().cend(); ++it) {
        const auto* p = static_cast<const CgPoint*>(it.value());
        bool staking = false;
        if (!allPoints && (!special || !special(p, &staking))) {
            continue;
        }
        const int role = roleOf(p);
        // A point that special flags as staking is labelled whatever its role.
        if (!staking && ((role == kRoleStaked && o.fadeStakedOut == 1)
                         || (role == kRoleStakedStored && o.showStakedStoredPoints == 0))) {
            continue;
        }
        double e = 0, n = 0;
        // PointPlan must come first, as it fills the e and n that inside reads.
        if (!PointPlan(p, e, n) || !inside(e, n) || !markerShown(p)) {
            continue;
        }
        // Without an elevation the point is still placed, at height 0, but gets no elevation text.
        const bool hasZ = p->hasValue_Elevation() && p->getElevation() != NOVALUE;
        int x = 0, y = 0;
        if (!view.toPixel(e, n, hasZ ? p->getElevation() : 0.0, &x, &y)) {
            continue;
        }
        // Positions are the text's top-left corner, as the map has always placed them.
        auto text = [&](int tx, int ty, const QString& s) { painter.drawText(QPoint(tx, ty + fm.ascent()), s); };
        if (o.labelId) {
            text(x + nameDx, y + nameDy, it.key());
        }
        const QString code = p->getCode();
        if (o.labelDesc && !code.isEmpty() && code != noDesc && code != none) {
            text(x + codeDx, y + codeDy, code);
        }
        if (o.labelElev && hasZ) {
            const QString z = elevationText(p->getElevation());
            // The text ends elevGap left of the point: with x 100, width 40 and gap 2 it runs from
            // 58 to 98.
            text(x - fm.horizontalAdvance(z) - elevGap, y + nameDy, z);
        }
        // Counts points, not texts: one whose only wanted label is an empty code counts too.
        ++labelled;
    }
    painter.restore();
    return labelled;
}

// When the scene key is invalid or a corner cannot be converted, toPixel stays empty, and
// DrawLabels then returns 0.
CgPointsQV::LabelView PointLabelView(const NDCView& view, QSize size)
{
    CgPointsQV::LabelView out;
    out.width = size.width();
    out.height = size.height();
    // The orbiting camera leaves the plan view; its labels are not thinned.
    out.projectionMode = view.GetViewMode() == 1 ? 1 : 0;
    const hk::Key scene = view.GetSceneKey();
    if (!hk::IsValidKey(scene)) {
        return out;
    }
    // All four corners: on a map turned toward a staking target two of them
    // span only a sliver of what the window shows.
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    int corners = 0;
    for (const hk::DPt corner : {hk::DPt{-1, -1, 0}, hk::DPt{1, 1, 0}, hk::DPt{-1, 1, 0}, hk::DPt{1, -1, 0}}) {
        hk::DPt w;
        if (!hk::ComputeCoordinates(scene, QStringLiteral("local window"), corner, QStringLiteral("world"), &w)) {
            return out;
        }
        // The first corner starts the box; starting from 0 would stretch it to the scene's origin.
        minX = corners ? std::min(minX, w.x) : w.x;
        maxX = corners ? std::max(maxX, w.x) : w.x;
        minY = corners ? std::min(minY, w.y) : w.y;
        maxY = corners ? std::max(maxY, w.y) : w.y;
        ++corners;
    }
    // The scene holds positions relative to the model's origin.
    const NDCModel* model = view.GetNdcModel();
    const double x0 = model ? model->OriginX() : 0.0;
    const double y0 = model ? model->OriginY() : 0.0;
    const double z0 = model ? model->OriginZ() : 0.0;
    // On a turned map this upright box is larger than the window. Points in its outer parts still
    // count toward the density, and the painter's clipping cuts their labels.
    out.minE = minX + x0;
    out.maxE = maxX + x0;
    out.minN = minY + y0;
    out.maxN = maxY + y0;
    // The key and origin are captured by value, so the function does not refer back to the view or
    // model. It takes off the origin added to the bounds above: with OriginX 5000, scene x 20 is
    // easting 5020 and goes back as 20.
    out.toPixel = [scene, x0, y0, z0](double e, double n, double z, int* x, int* y) {
        hk::DPt p;
        if (!hk::ComputeCoordinates(scene, QStringLiteral("world"), {e - x0, n - y0, z - z0},
                                    QStringLiteral("local pixels"), &p)) {
            return false;
        }
        *x = int(p.x);
        *y = int(p.y);
        return true;
    };
    return out;
}
