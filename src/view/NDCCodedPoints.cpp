// Design points drawn by their feature code: each code's points share one
// group segment under the point collection, styled by the code's feature.
#include "view/NDCModel.h"

#include "platform/graphics/Kit.h"
#include "tools/EdFcfDocBase.h"
#include "tools/FeatureControl.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/CgPoints.h"
#include "view/DoublePrecision.h"

namespace {

constexpr int TextNoCodeGroup = 22087;

bool Live(std::intptr_t key)
{
    return key && hk::IsValidKey(hk::Key(key));
}

// A fresh anonymous group inside the open collection segment, left open and
// kept in the map under its name.
hk::Key OpenNewGroup(QHash<QString, std::intptr_t>& groups, const QString& name)
{
    const hk::Key key = hk::OpenSegment(QString());
    groups.insert(name, std::intptr_t(key));
    return key;
}

} // namespace

QString NDCModel::NoCodeGroupName()
{
    const QString text = CLoadStr(TextNoCodeGroup);
    // without a language module the group keeps the English text's name
    return text.isEmpty() ? QStringLiteral("<No Description>") : text;
}

void NDCModel::DrawCodedPointMarker(CgPoint* point)
{
    if (!point)
        return;
    auto* collection = dynamic_cast<CgPoints*>(point->getParent());
    if (Live(point->GetMarkerKey()))
        DeleteGeometryByKey(hk::Key(point->GetMarkerKey()));
    point->SetMarkerKey(0);
    if (!collection || !Live(collection->getSegmentKey()))
        return;
    CQVBaseApp* app = QVGetBaseApp();
    CEdFcfDocBase* doc = app ? app->GetFeatDoc_Base() : nullptr;
    const QString code = point->hasValue_Code() ? point->getCode() : QString();
    if (!point->getFeature() && doc) {
        FeatureControl* f = doc->FindFeatNotDefault(code);
        point->setFeature(f ? f : doc->GetDefaultFeature());
    }
    FeatureControl* feature = point->getFeature();
    FeatureControl* defaultFeature = doc ? doc->GetDefaultFeature() : nullptr;
    QHash<QString, std::intptr_t>& groups = collection->GetGroupMap();

    hk::OpenSegmentByKey(hk::Key(collection->getSegmentKey()));
    CStkManagerBase* stake = app ? app->GetStakeManagerBase() : nullptr;
    if (stake && stake->GetFadeStakedOut() == 1 && point->IsPointStaked()) {
        const QString name = QString::fromLatin1(FadeGroupName);
        if (const std::intptr_t fade = groups.value(name); Live(fade)) {
            hk::OpenSegmentByKey(hk::Key(fade));
        } else {
            OpenNewGroup(groups, name);
            hk::SetColorByIndex(QStringLiteral("geometry"), GetMapColourScheme() == 2 ? 253 : 249);
            hk::SetMarkerSymbol(QStringLiteral("\\./"));
        }
    } else {
        const QString noCode = NoCodeGroupName();
        const bool ownFeature = feature && feature != defaultFeature;
        const bool uncoded = code.isEmpty() || code == QLatin1String(" ") || code == noCode || !ownFeature;
        const QString name = uncoded ? noCode : code;
        // Looked up once: every point of an open comes this way.
        if (const std::intptr_t known = groups.value(name); Live(known)) {
            hk::OpenSegmentByKey(hk::Key(known));
        } else {
            const hk::Key group = OpenNewGroup(groups, name);
            FeatureControl* styling = ownFeature && !uncoded ? feature : defaultFeature;
            if (!styling)
                styling = feature;
            hk::Key applied = hk::InvalidKey;
            if (styling && Live(styling->GetStyleKey()) && !hk::ShowStyleSegment(&applied)) {
                hk::StyleSegmentByKey(hk::Key(styling->GetStyleKey()));
                // a code group records itself only in the point's own feature
                if (FeatureControl* owner = uncoded ? styling : (ownFeature ? feature : nullptr)) {
                    owner->SetGroupKey(std::intptr_t(group));
                    owner->SetInUse(1);
                }
            }
        }
    }
    const double e = point->hasValue_Easting() ? point->getEasting() : NOVALUE;
    const double n = point->hasValue_Northing() ? point->getNorthing() : NOVALUE;
    const double z = point->hasValue_Elevation() && point->getElevation() != NOVALUE ? point->getElevation() : 0.0;
    point->SetMarkerKey(std::intptr_t(InsertMarkerXYZ(e, n, z, 1)));
    hk::CloseSegment();
    hk::CloseSegment();
}
