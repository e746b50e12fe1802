#include "roads/RoadTexts.h"

#include <cmath>

#include "design/AlignmentQV.h"
#include "tools/QvConst.h"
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

namespace {

bool readValue(const QString& text, bool direction, double* value)
{
    if (text.trimmed().isEmpty())
        return false;
    bool ok = false;
    double v = 0.0;
    if (CSurveyUtilityBase* u = units()) {
        QString why;
        v = direction ? u->RecallDirection(text, 0, 0, 1, &why, 0, 0, 0, &ok)
                      : u->RecallDistance(text, 0, 0, 1, &why, 0, 0, &ok);
    } else {
        v = text.trimmed().toDouble(&ok);
    }
    if (!ok || v == NOVALUE || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

} // namespace

bool ReadDistance(const QString& text, double* value) { return readValue(text, false, value); }
bool ReadDirection(const QString& text, double* value) { return readValue(text, true, value); }

} // namespace roadtext
