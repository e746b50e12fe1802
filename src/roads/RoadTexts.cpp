#include "roads/RoadTexts.h"

#include "design/AlignmentQV.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/LXElements.h"
#include "tools/units/CSurveyUtilityBase.h"

namespace roadtext {

namespace {

CSurveyUtilityBase* units()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->UtilBase() : nullptr;
}

} // namespace

QString TypeText(const Object* o)
{
    switch (o ? o->getKind() : -1) {
    case LXK_Line: return CLoadStr(TypeLine);
    case LXK_Curve: return CLoadStr(TypeCurve);
    case LXK_Spiral: return CLoadStr(TypeSpiral);
    case LXK_Chain: return CLoadStr(TypeChain);
    case LXK_StaEquation: return CLoadStr(TypeEquation);
    default: return QString();
    }
}

QString Length(double v)
{
    CSurveyUtilityBase* u = units();
    return u ? u->FormatLength(v, 0, 0, 0, -1) : QString::number(v, 'f', 3);
}

QString Station(double v)
{
    return AlignmentQV::StationText(v);
}

QString Direction(double v)
{
    CSurveyUtilityBase* u = units();
    return u ? u->FormatAngle(v, 1, 0, 0, -1) : QString::number(v, 'f', 6);
}

QString Angle(double v)
{
    CSurveyUtilityBase* u = units();
    return u ? u->FormatAngle(v, 0, 0, 0, -1) : QString::number(v, 'f', 6);
}

} // namespace roadtext
