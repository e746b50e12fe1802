/*
 * Turns a coordinate-system parameter into display text and reads typed text back into the stored
 * unit. The kind given to Init steers both directions, so FormatValue and ParseText must pair the
 * same units for a kind. A flag beside the value tells an empty field from one that holds zero. An
 * axis field passes its new value on to the flattening field set by SetLink, which recomputes
 * itself and refreshes its tree row. Init therefore comes before values, and SetLink before an
 * axis is typed.
 */
#include "coordsys/GeocsField.h"

#include "coordsys/GeoCoordSys.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/OptionTreeItemEdit.h"
#include "ui/units/CSurveyUtility.h"

#include <cmath>

namespace {

constexpr int kTextNoFlattening = 15473;
constexpr int kTextNotANumber = 15475;

QString fixed6(double v)
{
    return QString::asprintf("%.*f", 6, v);
}

// A whole entry in the C locale, as the value is stored; a trailing seconds
// sign is allowed for the arc-seconds kind, which shows one.
bool readStrict(const QString &text, int kind, double &out)
{
    QString t = text.trimmed();
    if (kind == GEOCS_KIND_ARCSECONDS && t.endsWith(QLatin1Char('"')))
        t.chop(1);
    bool ok = false;
    if (kind == GEOCS_KIND_INTEGER) {
        // toInt refuses a fraction or a trailing unit, so "12.5" is not cut down to 12.
        const int v = t.toInt(&ok);
        out = v;
    } else {
        out = t.toDouble(&ok);
        ok = ok && std::isfinite(out);
    }
    return ok;
}

} // namespace

CSurveyUtility *CGeocsField::Utility()
{
    // The result is never null. The fallback is one shared object that lives until the program
    // ends, so callers must not delete it.
    if (CQVBaseApp *app = QVGetBaseApp())
        if (auto *u = dynamic_cast<CSurveyUtility *>(app->UtilBase()))
            return u;
    static CSurveyUtility fallback;
    return &fallback;
}

bool CGeocsField::IsAngleKind(int kind)
{
    // Arc-seconds are left out on purpose of the kind: they are typed as a plain number, without
    // hemisphere letters.
    switch (kind) {
    case GEOCS_KIND_ANGLE:
    case GEOCS_KIND_LONGITUDE_RAD:
    case GEOCS_KIND_LATITUDE_RAD:
    case GEOCS_KIND_LATITUDE:
    case GEOCS_KIND_LONGITUDE:
    case GEOCS_KIND_AZIMUTH:
        return true;
    default:
        return false;
    }
}

void CGeocsField::Init(int id, const QString &label, int kind)
{
    m_id = id;
    m_label = label;
    m_kind = kind;
}

void CGeocsField::SetValue(double value)
{
    // Zero is a value like others here; ClearValue is the way to make the field empty.
    m_value = value;
    m_hasValue = true;
}

void CGeocsField::ClearValue()
{
    m_value = 0.0;
    m_hasValue = false;
}

QString CGeocsField::GetLabel() const
{
    return m_label.section(QLatin1Char('|'), 0, 0);
}

QStringList CGeocsField::GetChoices() const
{
    // split gives at least one part even for an empty label, so removeFirst has something to
    // remove. "Zone|North|South" leaves North as choice 0 and South as choice 1.
    QStringList parts = m_label.split(QLatin1Char('|'));
    parts.removeFirst();
    return parts;
}

QString CGeocsField::FormatValue() const
{
    // Flattening comes before the empty test because an empty one also has a text. The inverse is
    // shown: 0.00335281 prints as about 298.257, while a magnitude below 0.001 counts as no
    // flattening.
    if (m_kind == GEOCS_KIND_FLATTENING)
        return !m_hasValue || std::fabs(m_value) < 0.001 ? CGeoCoordSys::Text(kTextNoFlattening)
                                                         : fixed6(1.0 / m_value);
    if (!m_hasValue)
        return QString();
    const CSurveyUtility *u = Utility();
    switch (m_kind) {
    case GEOCS_KIND_ANGLE: return u->FormatAngle(m_value, 0, UA_Radian, UA_Dms, 6);
    case GEOCS_KIND_LENGTH:
    case GEOCS_KIND_SCALE: return fixed6(m_value);
    case GEOCS_KIND_LONGITUDE_RAD: return u->FormatAngle(m_value, 0, UA_Radian, UA_DmsPrefix2, -1);
    case GEOCS_KIND_LATITUDE_RAD: return u->FormatAngle(m_value, 0, UA_Radian, UA_DmsPrefix1, -1);
    case GEOCS_KIND_INTEGER: {
        const int n = static_cast<int>(m_value);
        if (!IsChoice())
            return QString::number(n);
        const QStringList choices = GetChoices();
        // The stored number is an index into the choices; one outside the list shows as empty
        // text.
        return n >= 0 && n < choices.size() ? choices[n] : QString();
    }
    case GEOCS_KIND_ARCSECONDS: return QString::asprintf("%.6f\"", m_value);
    case GEOCS_KIND_LATITUDE: return u->FormatAngle(m_value, 0, UA_DecDeg, UA_DmsPrefix1, -1);
    case GEOCS_KIND_LONGITUDE: return u->FormatAngle(m_value, 0, UA_DecDeg, UA_DmsPrefix2, -1);
    case GEOCS_KIND_AZIMUTH: return u->FormatAngle(m_value, 0, UA_DecDeg, UA_Dms, 6);
    default: return QString();
    }
}

void CGeocsField::SetAngleDegrees(double degrees)
{
    const bool radians =
        m_kind == GEOCS_KIND_ANGLE || m_kind == GEOCS_KIND_LONGITUDE_RAD || m_kind == GEOCS_KIND_LATITUDE_RAD;
    SetValue(radians ? degrees * (3.14159265358979323846 / 180.0) : degrees);
}

int CGeocsField::ParseText(const QString &text)
{
    // Unchanged text must not be parsed: 1.23456789 shows as 1.234568, and reading that back would
    // lose digits.
    if (text == FormatValue())
        return 1;
    if (m_kind < 0 || m_kind > GEOCS_KIND_AZIMUTH) {
        if (text.isEmpty())
            ClearValue();
        return 0;
    }
    if (text.isEmpty()) {
        ClearValue();
    } else {
        CSurveyUtility *u = Utility();
        double v = 0.0;
        switch (m_kind) {
        case GEOCS_KIND_ANGLE: v = u->RecallDirection(text, UA_Dms, UA_Radian, 1, nullptr, 0, 0); break;
        case GEOCS_KIND_LENGTH:
        case GEOCS_KIND_SCALE: v = u->RecallDistance(text, UL_Metre, UL_Metre, 1, nullptr, 0, 0); break;
        case GEOCS_KIND_LONGITUDE_RAD:
            v = u->RecallDirection(text, UA_DmsPrefix2, UA_Radian, 1, nullptr, 0, 0);
            break;
        case GEOCS_KIND_LATITUDE_RAD:
            v = u->RecallDirection(text, UA_DmsPrefix1, UA_Radian, 1, nullptr, 0, 0);
            break;
        case GEOCS_KIND_INTEGER:
        case GEOCS_KIND_ARCSECONDS:
            // Unreadable text would otherwise be taken as 0 without a word.
            if (!readStrict(text, m_kind, v)) {
                // Returning here skips both SetValue and the linked field, so the old value and
                // the flattening stay in step.
                u->ShowMessage(UnitsMessage{GetLabel(), CGeoCoordSys::Text(kTextNotANumber), 4, QString()});
                return 1;
            }
            break;
        case GEOCS_KIND_FLATTENING: {
            const double inverse = u->RecallDistance(text, UL_Metre, UL_Metre, 1, nullptr, 0, 0);
            // The user types the inverse: 298.257 is stored as about 0.00335281. An entry of 0 is
            // stored as 0 instead of being divided by.
            v = inverse == 0.0 ? 0.0 : 1.0 / inverse;
            break;
        }
        case GEOCS_KIND_LATITUDE: v = u->RecallDirection(text, UA_DmsPrefix1, UA_DecDeg, 1, nullptr, 0, 0); break;
        case GEOCS_KIND_LONGITUDE: v = u->RecallDirection(text, UA_DmsPrefix2, UA_DecDeg, 1, nullptr, 0, 0); break;
        case GEOCS_KIND_AZIMUTH: v = u->RecallDirection(text, UA_Dms, UA_DecDeg, 1, nullptr, 0, 0); break;
        default: break;
        }
        SetValue(v);
    }
    // An emptied axis is passed as 0.0, which UpdateFlattening treats as missing. The row is
    // refreshed after the update, as it shows the new value.
    if ((m_linkRole == 1 || m_linkRole == 2) && m_linked) {
        m_linked->UpdateFlattening(m_linkRole, m_hasValue ? m_value : 0.0);
        m_linked->refreshLinkedRow();
    }
    return 1;
}

void CGeocsField::refreshLinkedRow()
{
    // The cast gives null while the field has no row or a row of another type, and then nothing is
    // drawn.
    if (auto *edit = dynamic_cast<COptionTreeItemEdit *>(m_item))
        edit->SetEditText(FormatValue());
}

void CGeocsField::SetLink(int role, CGeocsField *flattening)
{
    m_linkRole = role;
    m_linked = flattening;
}

void CGeocsField::SetAxes(double semiMajor, double semiMinor)
{
    // Stores both axes without computing a value; the next UpdateFlattening combines the axis it
    // is given with the other one kept here.
    m_semiMajor = semiMajor;
    m_semiMinor = semiMinor;
    m_semiMajorSet = true;
    m_semiMinorSet = true;
}

void CGeocsField::recomputeFlattening()
{
    // Axes 6378137 and 6356752.314 give 21384.686 / 6378137, about 0.00335281. With one axis
    // missing the field is emptied.
    if (m_semiMajorSet && m_semiMinorSet)
        SetValue((m_semiMajor - m_semiMinor) / m_semiMajor);
    else
        ClearValue();
}

int CGeocsField::UpdateFlattening(int role, double axis)
{
    if (m_id != GEOCS_FLAT || (role != 1 && role != 2))
        return 0;
    // An axis within a millionth of zero counts as not entered.
    const bool zero = std::fabs(axis) < 1e-6;
    if (role == 1) {
        m_semiMajor = zero ? 0.0 : axis;
        m_semiMajorSet = !zero;
        // The semi-minor axis is kept, so typing a semi-major axis again brings the flattening
        // back.
        if (zero) {
            ClearValue();
            return 1;
        }
    } else {
        m_semiMinor = zero ? 0.0 : axis;
        m_semiMinorSet = !zero;
        if (!m_semiMajorSet) {
            ClearValue();
            return 1;
        }
    }
    recomputeFlattening();
    return 1;
}
