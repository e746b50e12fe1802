/*
 * Formats and reads values through the unit service when there is one, and otherwise through plain
 * Qt conversions with fixed decimals, so the functions also work without an application object.
 * Units() is asked on each call, so no pointer to the service is kept.
 */
#include "roads/RoadTexts.h"

#include "design/AlignmentQV.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/LXElements.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "ui/dialogs/Prompt.h"

#include <cmath>

namespace roadtext {

CSurveyUtilityBase* Units()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->UtilBase() : nullptr;
}

QString TypeText(const Object* o)
{
    // A null object is given kind -1, which takes the default branch and yields the empty text.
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
    CSurveyUtilityBase* u = Units();
    return u ? u->FormatLength(v, 0, 0, 0, -1) : QString::number(v, 'f', 3);
}

QString FourDecimalLength(double v)
{
    CSurveyUtilityBase* u = Units();
    return u ? u->FormatLength(v, 0, 0, 0, 4) : QString::asprintf("%.4f", v);
}

QString Station(double v)
{
    return AlignmentQV::StationText(v);
}

QString Direction(double v)
{
    CSurveyUtilityBase* u = Units();
    return u ? u->FormatAngle(v, 1, 0, 0, -1) : QString::number(v, 'f', 6);
}

bool ReadDistance(const QString& text, double* value)
{
    bool ok = false;
    double v = 0.0;
    if (CSurveyUtilityBase* u = Units()) {
        QString why;
        v = u->RecallDistance(text, 0, 0, 1, &why, 0, 0, &ok);
    } else {
        v = text.trimmed().toDouble(&ok);
    }
    ok = ok && std::isfinite(v);
    *value = ok ? v : 0.0;
    return ok;
}

double ReadNumber(const QString& text)
{
    // Trimming comes first so that the percent sign is the last character: " -2.5% " becomes
    // "-2.5%" and then "-2.5". The sign is dropped, not applied, so the result is -2.5 and not
    // -0.025.
    QString t = text.trimmed();
    if (t.endsWith(QLatin1Char('%')))
        t.chop(1);
    bool ok = false;
    double v = 0.0;
    if (CSurveyUtilityBase* u = Units())
        v = u->ParseNumber(t, &ok);
    else
        v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

void ShowStationError(const QString& error)
{
    CPrompt prompt(QStringLiteral("Station Error"), nullptr, 4);
    prompt.ShowMessage(error);
}

QString Angle(double v)
{
    CSurveyUtilityBase* u = Units();
    return u ? u->FormatAngle(v, 0, 0, 0, -1) : QString::number(v, 'f', 6);
}

} // namespace roadtext
