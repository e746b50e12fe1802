/*
 * Turns typed text into a number through the application's unit service, or by plain number
 * parsing when there is no application or service. The output is written only on success, so the
 * caller's old value survives a failure.
 */
#include "ui/units/TypedValue.h"

#include <cmath>

#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"

namespace {

bool readValue(const QString& text, bool direction, double* value)
{
    if (text.trimmed().isEmpty())
        return false;
    bool ok = false;
    double v = 0.0;
    CQVBaseApp* app = QVGetBaseApp();
    if (CSurveyUtilityBase* u = app ? app->UtilBase() : nullptr) {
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

bool ReadTypedDistance(const QString& text, double* value) { return readValue(text, false, value); }
bool ReadTypedDirection(const QString& text, double* value) { return readValue(text, true, value); }
