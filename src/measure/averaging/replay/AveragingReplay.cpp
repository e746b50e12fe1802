#include "measure/averaging/replay/AveragingReplay.h"

#include <QRegularExpression>

#include "job/SaveRawHelper.h"
#include "job/TDSRaw.h"
#include "measure/averaging/CoordAverager.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

namespace {

// A field's text after its two-letter tag; present says whether the field
// was there with that tag (the name is read whatever its tag's case).
QString field(const QString& line, int index, const char* tag, bool* present = nullptr)
{
    QString out;
    const int ok = CTDSRaw::GetRecordField(line, index, QString::fromLatin1(tag), out, 1);
    if (present)
        *present = ok == 1;
    return out;
}

// The leading number of a field such as "0.010m" (lengths carry their unit).
double leadingNumber(const QString& text, bool* ok)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?)"));
    const QRegularExpressionMatch m = number.match(text);
    *ok = m.hasMatch();
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

} // namespace

bool CCoordAvReplayHooks::HearsCode(char16_t first, char16_t second) const
{
    return (first == u'P' && second == u'A') || (m_next && m_next->HearsCode(first, second));
}

int CCoordAvReplayHooks::Handle(RawHandler handler, RawReplayContext& context, const QString& line)
{
    switch (handler) {
    case RawHandler::Averaging: return Observation(context, line);
    case RawHandler::AveragingStart: return MethodNote(context, line);
    case RawHandler::AveragingPoint: return PointNote(context, line);
    default: return m_next ? m_next->Handle(handler, context, line) : 1;
    }
}

int CCoordAvReplayHooks::Observation(RawReplayContext& c, const QString& line)
{
    bool have[7] = {};
    const QString name = field(line, 1, "PN", &have[0]);
    field(line, 2, "TI", &have[1]);
    const int type = CCoordAv_CollectionManager::ParseSourceText(field(line, 3, "MT", &have[2]));
    double coords[3] = {NOVALUE, NOVALUE, NOVALUE};
    const char* tags[3] = {"N ", "E ", "EL"};
    for (int i = 0; i < 3; ++i) {
        const QString text = field(line, 4 + i, tags[i], &have[3 + i]);
        bool ok = false;
        const double v = leadingNumber(text, &ok);
        if (ok)
            coords[i] = v;
        else
            have[3 + i] = false;
    }
    const QString stamp = field(line, 7, "DT", &have[6]);
    int complete = 1;
    for (bool h : have)
        complete = complete && h;

    // A check or an export leaves the job's averagers as they are.
    if (c.readOnly || name.isEmpty())
        return complete;
    if (c.state.lookupFirst && name.compare(c.state.query.name, Qt::CaseInsensitive) != 0)
        return complete;
    CCoordAv_CollectionManager* manager = m_services.manager ? m_services.manager() : nullptr;
    CgPoint* point = m_services.findPoint ? m_services.findPoint(name) : nullptr;
    // A record of a point that is not in the job is ignored.
    if (!manager || !point || coords[0] == NOVALUE || coords[1] == NOVALUE)
        return complete;

    const Pnt observed(name, coords[1], coords[0], coords[2]);
    CCoordAverager* av = nullptr;
    CCoordAv_Point* obs = nullptr;
    if (manager->FindByPoint(point, &av)) {
        if (av)
            obs = av->FindOrAddObservation(observed, 1, type, stamp);
    } else if ((obs = manager->CreateAverager(point, observed, type))) {
        obs->Set(observed, 1, type, stamp);
    }
    if (!obs)
        return complete;
    if (type == AvgSourceGnss) {
        // Deviations are written in the job's length unit; observations keep metres.
        CSurveyUtility* u = c.raw.Utility();
        double sigma[3] = {};
        const char* sigmaTags[3] = {"DN", "DE", "DZ"};
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            const double v = leadingNumber(field(line, 10 + i, sigmaTags[i]), &ok);
            sigma[i] = ok ? (u ? u->ConvertDistance(v, UL_Job, UL_Metre) : v) : 0.0;
        }
        bool ok = false;
        const double pdop = leadingNumber(field(line, 8, "PD"), &ok);
        const int satellites = int(leadingNumber(field(line, 9, "SV"), &ok));
        obs->SetGnssValues(pdop, satellites, sigma[0], sigma[1], sigma[2], field(line, 13, "ST"));
    }
    // The used flag the user last chose, when the record carries one.
    bool tagged = false;
    const QString used = field(line, 14, CTDSRaw::AveragedUsedTag, &tagged);
    if (tagged && (used == QLatin1String("0") || used == QLatin1String("1")))
        obs->SetUsed(used == QLatin1String("1") ? 1 : 0);
    return complete;
}

int CCoordAvReplayHooks::MethodNote(RawReplayContext& c, const QString& line)
{
    // "--Coordinate Averaging (Method:Weighted)": the word after the colon.
    const QStringList pieces = line.mid(22).split(QRegularExpression(QStringLiteral("[:)]")));
    const QString method = pieces.size() > 1 ? pieces.at(1).trimmed() : QString();
    c.state.averagingMethod = method.compare(QLatin1String("Weighted"), Qt::CaseInsensitive) == 0 ? 1 : 2;
    return 1;
}

CgPoint* CCoordAvReplayHooks::notePoint(const QString& name) const
{
    if (!m_services.findPoint || name.isEmpty())
        return nullptr;
    if (CgPoint* p = m_services.findPoint(name))
        return p;
    // Observations after the first are named "<point>.<index>"; the first
    // note names one of them when observation 0 was excluded.
    static const QRegularExpression indexed(QStringLiteral("^(.+)\\.\\d+$"));
    const QRegularExpressionMatch m = indexed.match(name);
    return m.hasMatch() ? m_services.findPoint(m.captured(1)) : nullptr;
}

int CCoordAvReplayHooks::PointNote(RawReplayContext& c, const QString& line)
{
    const int method = c.state.averagingMethod;
    c.state.averagingMethod = 0;
    if (c.readOnly)
        return 1;
    // "--" + "Obs " + name, then the differences (" dN=" ...) or a comma.
    QString text = line.mid(2);
    const QString prefix = CLoadStr(15520);
    if (!prefix.isEmpty() && text.startsWith(prefix))
        text = text.mid(prefix.size());
    qsizetype end = text.indexOf(QLatin1Char(','));
    const QString differences = CLoadStr(15517);
    if (const qsizetype d = differences.isEmpty() ? -1 : text.indexOf(differences); d >= 0 && (end < 0 || d < end))
        end = d;
    const QString name = (end < 0 ? text : text.left(end)).trimmed();
    CCoordAv_CollectionManager* manager = m_services.manager ? m_services.manager() : nullptr;
    CgPoint* point = notePoint(name);
    CCoordAverager* av = nullptr;
    if (manager && point && manager->FindByPoint(point, &av) && av) {
        av->SetMethod(method == 1 ? 1 : 0);
        av->SetMethodRecorded(1);
    }
    return 1;
}
