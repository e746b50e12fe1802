/*
 * Turns metres and decimal degrees into text in the job's units and reads such text back, through
 * the application's unit service. The service is looked up anew in every call, and without it the
 * values pass as plain numbers, metres with 3 decimals and degrees with 6: 12.5 metres becomes
 * 12.500.
 */
#include "onboard/scan/dialogs/ScanUnits.h"

#include <cmath>

#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "ui/dialogs/DialogHost.h"

namespace scanunits {
namespace {

CSurveyUtilityBase* units()
{
    CQVBaseApp* app = DlgBaseApp();
    return app ? app->UtilBase() : nullptr;
}

bool plain(const QString& text, double* value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

} // namespace

QString FormatMetres(double metres)
{
    if (CSurveyUtilityBase* u = units())
        return u->FormatLength(metres, 0, UL_Metre, UL_Job, -1);
    return QString::number(metres, 'f', 3);
}

bool ReadMetres(const QString& text, double* metres)
{
    if (text.trimmed().isEmpty())
        return false;
    CSurveyUtilityBase* u = units();
    if (!u)
        return plain(text, metres);
    bool ok = false;
    QString reason;
    const double v = u->RecallDistance(text, UL_Job, UL_Metre, 0, &reason, 0, 0, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *metres = v;
    return true;
}

QString FormatDegrees(double degrees)
{
    if (CSurveyUtilityBase* u = units())
        return u->FormatAngle(degrees, 0, UA_DecDeg, UA_Job, -1);
    return QString::number(degrees, 'f', 6);
}

bool ReadDegrees(const QString& text, double* degrees)
{
    if (text.trimmed().isEmpty())
        return false;
    CSurveyUtilityBase* u = units();
    if (!u)
        return plain(text, degrees);
    bool ok = false;
    QString reason;
    const double v = u->RecallDirection(text, UA_Job, UA_DecDeg, 0, &reason, 0, 0, 0, &ok);
    // The output is written only past this test, so a caller's earlier value survives a refused
    // text.
    if (!ok || !std::isfinite(v))
        return false;
    *degrees = v;
    return true;
}

} // namespace scanunits
