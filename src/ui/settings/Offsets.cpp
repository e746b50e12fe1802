#include "ui/settings/Offsets.h"

#include "tools/Cogo.h"
#include "tools/DblTol.h"
#include "tools/Pnt.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "ui/settings/FileXML.h"

#include <cmath>
#include <tinyxml.h>

namespace {

const char* const kRunningState = "RunningState";
const char* const kFromInst = "FromInst";
const char* const kFwdBack = "FwdBack";
const char* const kRightLeft = "RightLeft";
const char* const kUpDown = "UpDown";
const char* const kDirection = "Direction";
const char* const kHzDist = "HzDist";
const char* const kVtDist = "VtDist";

// A child's text as a number; a text that is not one keeps the field, so a
// hand-edited or foreign file cannot zero the offsets behind the user's back.
void readNumber(const TiXmlElement* element, const char* name, double& value)
{
    QByteArray text;
    if (!CSettingsXML::ReadText(element, QString::fromLatin1(name), text))
        return;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (ok && std::isfinite(v))
        value = v;
}

void readState(const TiXmlElement* element, int& state)
{
    QByteArray text;
    if (!CSettingsXML::ReadText(element, QString::fromLatin1(kRunningState), text))
        return;
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok && v >= COffsets::EveryShot && v <= COffsets::Off)
        state = v;
}

CSurveyUtilityBase* unitService(CSurveyUtilityBase* units)
{
    if (units)
        return units;
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->UtilBase() : nullptr;
}

// One typed entry: empty is 0; false with the entry's reason when it cannot
// be read. The caller shows the reason, so the entry shows no message itself.
bool recall(CSurveyUtilityBase* units, const QString& text, bool direction, double* value, QString* error)
{
    *value = 0.0;
    if (text.trimmed().isEmpty())
        return true;
    if (!units) {
        *error = QStringLiteral("no unit service");
        return false;
    }
    bool ok = false;
    QString reason;
    const double v = direction ? units->RecallDirection(text, UA_Job, UA_DecDeg, 0, &reason, 0, 0, 0, &ok)
                               : units->RecallDistance(text, UL_Job, UL_Job, 0, &reason, 0, 0, &ok);
    if (!ok || !reason.isEmpty()) {
        *error = reason.isEmpty() ? text : reason;
        return false;
    }
    *value = v;
    return true;
}

int component(double value, double* magnitude, int* positive)
{
    if (magnitude)
        *magnitude = std::fabs(value);
    if (positive)
        *positive = DblGreaterEqualTol(value, 0.0, COffsets::SetTolerance);
    return COffsets::IsSet(value) ? 1 : 0;
}

} // namespace

bool COffsets::IsSet(double value)
{
    return !DblEqualTol(value, 0.0, SetTolerance);
}

int COffsets::Save(TiXmlElement* parent)
{
    TiXmlElement* e = CFileXML::AddChildElement(QString::fromLatin1(SectionName), parent);
    if (!e)
        return 0;
    int written = CSettingsXML::WriteInt(e, kRunningState, m_runningState);
    written &= CSettingsXML::WriteBool(e, kFromInst, m_fromInst);
    written &= CSettingsXML::WriteDouble(e, kFwdBack, m_fwdBack);
    written &= CSettingsXML::WriteDouble(e, kRightLeft, m_rightLeft);
    written &= CSettingsXML::WriteDouble(e, kUpDown, m_upDown);
    written &= CSettingsXML::WriteDouble(e, kDirection, m_direction);
    written &= CSettingsXML::WriteDouble(e, kHzDist, m_hzDist);
    written &= CSettingsXML::WriteDouble(e, kVtDist, m_vtDist);
    return written;
}

int COffsets::Load(const TiXmlElement* element, int, int)
{
    if (!element)
        return 0;
    readState(element, m_runningState);
    CSettingsXML::ReadBool(element, kFromInst, m_fromInst);
    readNumber(element, kFwdBack, m_fwdBack);
    readNumber(element, kRightLeft, m_rightLeft);
    readNumber(element, kUpDown, m_upDown);
    readNumber(element, kDirection, m_direction);
    readNumber(element, kHzDist, m_hzDist);
    readNumber(element, kVtDist, m_vtDist);
    return 1;
}

int COffsets::ReadXml(const TiXmlElement* element, double)
{
    // The store hands over its section only; a file without one keeps the values.
    return element ? Load(element) : 1;
}

void COffsets::EndNextShotOnly()
{
    if (m_runningState == NextShotOnly)
        m_runningState = Off;
}

bool COffsets::HasValues(int kind) const
{
    if (m_runningState == Off)
        return false;
    if (kind == Gnss)
        return IsSet(m_hzDist) || IsSet(m_vtDist);
    return IsSet(m_fwdBack) || IsSet(m_rightLeft) || IsSet(m_upDown);
}

int COffsets::GetFwdBack(double* magnitude, int* positive) const
{
    return component(seen(m_fwdBack), magnitude, positive);
}

int COffsets::GetRightLeft(double* magnitude, int* positive) const
{
    return component(seen(m_rightLeft), magnitude, positive);
}

int COffsets::GetUpDown(double* magnitude, int* positive) const
{
    return component(m_upDown, magnitude, positive);
}

void COffsets::SetTsValues(double fwdBack, double rightLeft, double upDown)
{
    m_fwdBack = fwdBack;
    m_rightLeft = rightLeft;
    m_upDown = upDown;
}

void COffsets::SetGnssValues(double direction, double hzDist, double vtDist)
{
    m_direction = direction;
    m_hzDist = hzDist;
    m_vtDist = vtDist;
}

void COffsets::GetGnssOffsetVASD(double* direction, double* zenith, double* slope) const
{
    if (direction)
        *direction = m_direction;
    double z = 90.0, s = 0.0;
    CCogo::ConvertToVASD(m_hzDist, m_vtDist, &z, &s);
    if (zenith)
        *zenith = z;
    if (slope)
        *slope = s;
}

void COffsets::ApplyGnssOffset(Pnt& point) const
{
    double direction = 0.0, zenith = 90.0, slope = 0.0;
    GetGnssOffsetVASD(&direction, &zenith, &slope);
    CCogo::Traverse3D(point, direction, zenith, slope, &point);
}

int COffsets::ParseTsOffsets(const QString& fwdBack, const QString& rightLeft, const QString& upDown, int forward,
                             int right, int up, int* failedIndex, QString* errorText, CSurveyUtilityBase* units)
{
    units = unitService(units);
    const QString* texts[3] = {&fwdBack, &rightLeft, &upDown};
    const int signs[3] = {forward, right, up};
    double values[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < 3; ++i) {
        QString error;
        if (!recall(units, *texts[i], false, &values[i], &error)) {
            if (failedIndex)
                *failedIndex = i;
            if (errorText)
                *errorText = error;
            return 0;
        }
        if (!signs[i])
            values[i] = -values[i];
    }
    if (!m_fromInst) {
        values[0] = -values[0];
        values[1] = -values[1];
    }
    SetTsValues(values[0], values[1], values[2]);
    return 1;
}

int COffsets::ParseGnssOffsets(const QString& direction, const QString& hzDist, const QString& vtDist,
                               int* failedIndex, QString* errorText, CSurveyUtilityBase* units)
{
    units = unitService(units);
    const QString* texts[3] = {&direction, &hzDist, &vtDist};
    double values[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < 3; ++i) {
        QString error;
        if (!recall(units, *texts[i], i == 0, &values[i], &error)) {
            if (failedIndex)
                *failedIndex = i;
            if (errorText)
                *errorText = error;
            return 0;
        }
    }
    SetGnssValues(values[0], values[1], values[2]);
    return 1;
}

void COffsets::FormatComponent(QString* text, int kind, int component, int colon, int padWidth,
                               CSurveyUtilityBase* units) const
{
    if (!text)
        return;
    text->clear();
    if (kind == Gnss || !HasValues(kind))
        return;
    double magnitude = 0.0;
    int positive = 1;
    int label = 0;
    switch (component) {
    case Orientation: label = m_fromInst ? TextFromInstrument : TextFromTarget; break;
    case FwdBack: GetFwdBack(&magnitude, &positive); label = positive ? TextForward : TextBack; break;
    case RightLeft: GetRightLeft(&magnitude, &positive); label = positive ? TextRight : TextLeft; break;
    case UpDown: GetUpDown(&magnitude, &positive); label = positive ? TextUp : TextDown; break;
    default: return;
    }
    *text = CLoadStr(label);
    if (text->isEmpty())
        return;
    if (colon == 1)
        *text += u':';
    if (padWidth != -1 && text->size() < padWidth)
        *text += QString(padWidth - text->size(), u' ');
    if (component != Orientation) {
        units = unitService(units);
        if (units)
            *text += units->FormatLength(magnitude, 0, UL_Job, UL_Job, -1);
    }
}

void COffsets::FormatSummary(QString* text, int kind) const
{
    if (!text)
        return;
    const QString none = QStringLiteral("-");
    if (kind == Gnss) {
        *text = (IsSet(m_hzDist) ? CLoadStr(TextSummaryHz) : none) + u' '
                + (IsSet(m_vtDist) ? CLoadStr(TextSummaryVt) : none);
        return;
    }
    text->clear();
    double magnitude = 0.0;
    int positive = 1;
    if (GetFwdBack(&magnitude, &positive))
        *text += CLoadStr(positive ? TextSummaryForward : TextSummaryBack);
    else
        *text += none;
    *text += u' ';
    if (GetRightLeft(&magnitude, &positive))
        *text += CLoadStr(positive ? TextSummaryRight : TextSummaryLeft);
    else
        *text += none;
    *text += u' ';
    if (GetUpDown(&magnitude, &positive))
        *text += CLoadStr(positive ? TextSummaryUp : TextSummaryDown);
    else
        *text += none;
    *text += u' ';
}
