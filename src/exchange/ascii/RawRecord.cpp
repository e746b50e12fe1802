#include "exchange/ascii/RawRecord.h"

#include "gnss/core/G2.h"

#include "measure/averaging/CoordAverager.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/LXModel.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "ui/settings/AsciiOutFormat.h"
#include "ui/units/CSurveyUtility.h"

#include <QHash>

#include <cmath>
#include <cstdlib>

namespace {

CCoordAv_CollectionManager* g_manager = nullptr;
CSurveyUtility* g_utility = nullptr;
// Below zero: the program's leap-second setting.
int g_leapAfterTable = -1;

CSurveyUtilityBase* utility()
{
    if (g_utility)
        return g_utility;
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->UtilBase() : nullptr;
}

bool hasValue(double v) { return v != CRawRecord::NoValue; }

// The leading decimal number of a text; no number leaves the value unset.
// Scanned by hand: the C library would follow the user's locale.
double leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    const qsizetype digitsFrom = i;
    while (i < n && t[i].isDigit())
        ++i;
    qsizetype digits = i - digitsFrom;
    if (i < n && t[i] == QLatin1Char('.')) {
        const qsizetype from = ++i;
        while (i < n && t[i].isDigit())
            ++i;
        digits += i - from;
    }
    if (digits == 0)
        return CRawRecord::NoValue;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (t[j] == QLatin1Char('-') || t[j] == QLatin1Char('+')))
            ++j;
        if (j < n && t[j].isDigit()) {
            while (j < n && t[j].isDigit())
                ++j;
            i = j;
        }
    }
    bool ok = false;
    const double v = t.left(i).toLatin1().toDouble(&ok);
    return ok && std::isfinite(v) ? v : CRawRecord::NoValue;
}

int leadingInt(const QString& text) { return std::atoi(text.trimmed().toLatin1().constData()); }

QString number(double v, int decimals)
{
    if (!hasValue(v))
        return QString();
    return QString::number(v, 'f', decimals);
}

// UTC moments (seconds from 6 January 1980) from which GPS time runs that
// many seconds ahead of UTC.
struct LeapStep
{
    int year, month, offset;
};
constexpr LeapStep kLeaps[] = {
    {1981, 7, 1},  {1982, 7, 2},  {1983, 7, 3},  {1985, 7, 4},  {1988, 1, 5},  {1990, 1, 6},
    {1991, 1, 7},  {1992, 7, 8},  {1993, 7, 9},  {1994, 7, 10}, {1996, 1, 11}, {1997, 7, 12},
    {1999, 1, 13}, {2006, 1, 14}, {2009, 1, 15}, {2012, 7, 16}, {2015, 7, 17}, {2017, 1, 18},
};

const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int monthDays(int year, int month) { return month == 2 && CRawRecord::IsLeapYear(year) ? 29 : kMonthDays[month - 1]; }

// Days from 6 January 1980 to the date (negative before it).
long long daysSinceGpsEpoch(int year, int month, int day)
{
    long long days = 0;
    for (int y = 1980; y < year; ++y)
        days += CRawRecord::IsLeapYear(y) ? 366 : 365;
    for (int m = 1; m < month; ++m)
        days += monthDays(year, m);
    return days + day - 6;
}

} // namespace

void CRawRecord::SetAveragingManager(CCoordAv_CollectionManager* manager) { g_manager = manager; }
void CRawRecord::SetUtility(CSurveyUtility* u) { g_utility = u; }
void CRawRecord::SetLeapSecondsAfterTable(int seconds) { g_leapAfterTable = seconds; }

// ---------------------------------------------------------------- splitting

QStringList CRawRecord::SplitLine(const QString& line)
{
    QStringList tokens;
    if (line.size() < 2)
        return tokens;
    const QString code = line.left(2);
    QString rest = line.mid(2);
    if (rest.startsWith(QLatin1Char(',')))
        rest.remove(0, 1);
    tokens.append(code);
    if (code == QLatin1String("--")) {
        const qsizetype colon = rest.indexOf(QLatin1String(": "));
        if (colon < 0) {
            tokens.append(rest);
            return tokens;
        }
        tokens.append(rest.left(colon) + QLatin1Char(':'));
        rest = rest.mid(colon + 2);
    }
    // Empty fields keep their places, so a blank field never shifts the next.
    tokens.append(rest.split(QLatin1Char(',')));
    return tokens;
}

bool CRawRecord::GetTaggedToken(const QStringList& tokens, int index, const char* tag, QString* value)
{
    if (index < 0 || index >= tokens.size())
        return false;
    const QString token = tokens.at(index).trimmed();
    if (!tag || !*tag) {
        *value = token;
        return true;
    }
    if (token.size() < 2 || QStringView(token).left(2).compare(QLatin1String(tag, 2), Qt::CaseInsensitive) != 0)
        return false;
    *value = token.mid(2);
    return true;
}

bool CRawRecord::GetKeyValueToken(const QStringList& tokens, int index, const QString& key, QString* value)
{
    if (index < 0 || index >= tokens.size())
        return false;
    const QStringList pieces = tokens.at(index).trimmed().split(QLatin1Char('='), Qt::SkipEmptyParts);
    if (pieces.size() != 2) {
        value->clear();
        return true;
    }
    if (QString::compare(pieces.at(0).trimmed(), key, Qt::CaseInsensitive) != 0)
        return false;
    *value = pieces.at(1);
    return true;
}

// ---------------------------------------------------------------- parsing

bool CRawRecord::ParseLine(const QString& line, CRawRecord* previous)
{
    if (line.size() < 2)
        return false;
    const QStringList t = SplitLine(line);
    const QString code = t.at(0);
    QString v;
    auto text = [&](int index, const char* tag, QString& field) {
        if (GetTaggedToken(t, index, tag, &v))
            field = v;
    };
    auto num = [&](int index, const char* tag, double& field) {
        if (GetTaggedToken(t, index, tag, &v))
            field = leadingNumber(v);
    };
    auto pointLine = [&](int kindId) {
        m_kind = CLoadStr(kindId);
        m_pointRecord = 1;
    };

    if (code == QLatin1String("EP")) {
        text(1, "TM", m_epochTime);
        num(2, "LA", m_lat);
        num(3, "LN", m_lon);
        num(4, "HT", m_height);
        if (GetTaggedToken(t, 5, "RH", &v)) {
            m_prec[0] = m_prec[1] = v;
            text(6, "RV", m_prec[2]);
        } else if (GetTaggedToken(t, 5, "RN", &v)) {
            m_prec[0] = v;
            text(6, "RE", m_prec[1]);
            text(7, "RV", m_prec[2]);
        }
    } else if (code == QLatin1String("GS") || code == QLatin1String("GK")) {
        text(1, "PN", m_name);
        num(2, "N ", m_north);
        num(3, "E ", m_east);
        num(4, "EL", m_elev);
        // The free text is the rest of the line, its commas included.
        if (GetTaggedToken(t, 5, "--", &v)) {
            const QStringList tail = t.mid(6);
            m_desc = tail.isEmpty() ? v : (v + QLatin1Char(',') + tail.join(QLatin1Char(','))).trimmed();
        }
        pointLine(code == QLatin1String("GS") ? 16044 : 16045);
    } else if (code == QLatin1String("SP") || code == QLatin1String("AP")) {
        text(1, "PN", m_name);
        pointLine(code == QLatin1String("SP") ? 16046 : 16047);
    } else if (code == QLatin1String("SS") || code == QLatin1String("TR")) {
        text(2, "FP", m_name);
        pointLine(code == QLatin1String("SS") ? 16048 : 16049);
    } else if (code == QLatin1String("JB")) {
        text(2, "DT", m_jobDate);
    } else if (code == QLatin1String("BL")) {
        text(3, "DX", m_dx);
        text(4, "DY", m_dy);
        text(5, "DZ", m_dz);
        text(9, "HP", m_hp);
        text(10, "VP", m_vp);
    } else if (code == QLatin1String("CV")) {
        text(3, "SC", m_covScale);
        static const char* const tags[6] = {"XX", "XY", "XZ", "YY", "YZ", "ZZ"};
        for (int i = 0; i < 6; ++i)
            text(4 + i, tags[i], m_cov[i]);
    } else if (code == QLatin1String("PA")) {
        QString pn, ti;
        if (GetTaggedToken(t, 1, "PN", &v))
            pn = v;
        if (GetTaggedToken(t, 2, "TI", &v))
            ti = v;
        if (ti != QLatin1String("0") || !previous) {
            m_avgName = pn;
            m_avgIndex = qint32(leadingInt(ti));
        } else if (previous->m_name == pn) {
            // Index 0 is the stored point itself: the record already made
            // for it becomes the averaged point's.
            previous->m_name.clear();
            previous->m_avgName = pn;
        }
    } else if (code == QLatin1String("--")) {
        ParseNote(t);
    }
    return true;
}

void CRawRecord::ParseNote(const QStringList& t)
{
    if (t.size() < 3)
        return;
    auto fields = [this](const QString& prefix, std::vector<std::pair<int, std::pair<const char*, QString*>>>& out) {
        auto is = [&](const char* p) { return QString::compare(prefix, QLatin1String(p), Qt::CaseInsensitive) == 0; };
        if (is("GNSS Statistics RT:")) {
            static const char* const keys[11] = {"Obs",    "Solution", "PDOPMax", "SVMin",  "StdDevH",  "StdDevV",
                                                 "RefID",  "RefLat",   "RefLon",  "RefHgt", "RefFormat"};
            for (int i = 0; i < 11; ++i)
                out.push_back({2 + i, {keys[i], &m_stats[i]}});
            out.push_back({13, {"MountPoint", &m_mountPoint}});
        } else if (is("Antenna:")) {
            static const char* const keys[8] = {"Desc", "True", "Meas", "ARP_V", "ARP_H", "NGS_ID", "NGS_L1", "NGS_L2"};
            for (int i = 0; i < 8; ++i)
                out.push_back({2 + i, {keys[i], &m_antenna[i]}});
        } else if (is("PP Time:")) {
            out.push_back({2, {"StartWeek", &m_startWeek}});
            out.push_back({3, {"StartSec", &m_startSec}});
            out.push_back({4, {"StopWeek", &m_stopWeek}});
            out.push_back({5, {"StopSec", &m_stopSec}});
        } else if (is("GNSS Sat:")) {
            out.push_back({2, {"GPS", &m_satGps}});
            out.push_back({3, {"GLONASS", &m_satGlonass}});
        } else if (is("GNSS Raw Data Logging Started:")) {
            out.push_back({3, {"Rate", &m_rate}});
        } else if (is("Instrument Selected:")) {
            out.push_back({4, {"Model", &m_model}});
        }
    };
    std::vector<std::pair<int, std::pair<const char*, QString*>>> keys;
    fields(t.at(1), keys);
    if (keys.empty())
        return;
    // Values are found by key anywhere in the note, so optional parts that
    // the writer leaves out do not shift later keys. A token at the key's
    // own place that is no key=value pair still empties the field.
    for (const auto& k : keys) {
        const QLatin1String key(k.second.first);
        bool found = false;
        for (int i = 2; i < t.size() && !found; ++i) {
            const QStringView token = QStringView(t.at(i)).trimmed();
            const qsizetype eq = token.indexOf(QLatin1Char('='));
            if (eq > 0 && token.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
                *k.second.second = token.mid(eq + 1).toString();
                found = true;
            }
        }
        if (!found && k.first < t.size() && !t.at(k.first).contains(QLatin1Char('=')))
            k.second.second->clear();
    }
}

void CRawRecord::CopyCarriedFields(const CRawRecord* previous)
{
    if (!previous)
        return;
    for (int i = 0; i < 8; ++i)
        m_antenna[i] = previous->m_antenna[i];
    m_jobDate = previous->m_jobDate;
    m_mountPoint = previous->m_mountPoint;
    m_rate = previous->m_rate;
}

// ---------------------------------------------------------------- refresh

bool CRawRecord::UpdateFromPoint(const CgPoint* point)
{
    if (!point)
        return false;
    m_name = point->getName();
    m_desc = point->getCode();
    // Job points carry their note in the free description.
    m_note = point->getDesc();
    const double n = point->hasValue_Northing() ? point->getNorthing() : NoValue;
    const double e = point->hasValue_Easting() ? point->getEasting() : NoValue;
    const double z = point->hasValue_Elevation() ? point->getElevation() : NoValue;
    auto differs = [](double mine, double theirs, double tolerance) {
        return hasValue(mine) && std::fabs(mine - theirs) >= tolerance;
    };
    const bool moved = differs(m_north, n, 0.001) || differs(m_east, e, 0.001) || differs(m_elev, z, 0.001);
    m_north = n;
    m_east = e;
    m_elev = z;
    if (moved) {
        m_lat = m_lon = m_height = NoValue;
        for (QString& p : m_prec)
            p.clear();
    }
    // pending: job points keep no geodetic position yet (CgPoint::HasGeodetic
    // comes with the GNSS point attributes); the record keeps the file's.
    return true;
}

void CRawRecord::SetAveragedCoords(double east, double north, double elev)
{
    m_avgNorth = north;
    m_avgEast = east;
    m_avgElev = elev;
}

// ---------------------------------------------------------------- formatting

void CRawRecord::ComputeDisplayCoords()
{
    const double axis[3] = {m_north, m_east, m_elev};
    CSurveyUtilityBase* u = utility();
    for (int i = 0; i < 3; ++i) {
        const int a = u ? u->AxisAt(i) : i;
        m_display[i] = a >= 0 && a < 3 ? axis[a] : NoValue;
    }
}

bool CRawRecord::IsAveraged() const
{
    CCoordAv_CollectionManager* m = g_manager ? g_manager : CCoordAv_CollectionManager::Current();
    if (!m)
        return false;
    CCoordAverager* found = nullptr;
    return (!m_name.isEmpty() && m->FindById(m_name, &found)) || (!m_avgName.isEmpty() && m->FindById(m_avgName, &found));
}

QString CRawRecord::GetAverageTag(const CAsciiOutSpec* spec) const
{
    if (!spec || spec->GetIncludeAvgMeas() != 1 || !IsAveraged())
        return m_name;
    return (m_name.isEmpty() ? m_avgName : m_name) + QString::asprintf(" AVGMEAS:%d", int(m_avgIndex));
}

QString CRawRecord::FormatLatLon(double degrees, int angularFormat)
{
    if (!hasValue(degrees))
        return QString();
    if (angularFormat != 1)
        return QString::asprintf("%.11f", degrees);
    double sign = 1.0, d = 0.0, m = 0.0, s = 0.0;
    CSurveyUtility::SplitDms(degrees, 5, &sign, &d, &m, &s);
    // Degrees, then minutes and seconds as two digits each with the
    // seconds' five decimals run on: 49.072444160.
    QString seconds = QString::number(s, 'f', 5);
    seconds.remove(QLatin1Char('.'));
    QString out;
    out.reserve(16);
    if (sign < 0)
        out += QLatin1Char('-');
    out += QString::number(d, 'f', 0);
    out += QLatin1Char('.');
    const int minutes = int(std::lround(m));
    if (minutes < 10)
        out += QLatin1Char('0');
    out += QString::number(minutes);
    for (qsizetype n = seconds.size(); n < 7; ++n)
        out += QLatin1Char('0');
    return out + seconds;
}

bool CRawRecord::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int CRawRecord::LeapSecondsAt(long long utc)
{
    int offset = 0;
    for (const LeapStep& step : kLeaps) {
        if (utc < daysSinceGpsEpoch(step.year, step.month, 1) * 86400LL)
            return offset;
        offset = step.offset;
    }
    return g_leapAfterTable >= 0 ? g_leapAfterTable : G2::GetLeapSecondValue();
}

bool CRawRecord::ToGpsWeekSeconds(int year, int month, int day, int hour, int minute, int second, int* week,
                                  int* seconds)
{
    if (month < 1 || month > 12 || day < 1 || day > monthDays(year, month) || year < 1980)
        return false;
    const long long utc = daysSinceGpsEpoch(year, month, day) * 86400LL + hour * 3600LL + minute * 60LL + second;
    if (utc < 0)
        return false;
    const long long gps = utc + LeapSecondsAt(utc);
    *week = int(gps / 604800);
    *seconds = int(gps % 604800);
    return true;
}

void CRawRecord::DateFromGpsDays(long long days, int* year, int* month, int* day)
{
    int y = 1980, m = 1;
    long long d = days + 6; // day of January 1980, counted from 1
    while (d > (IsLeapYear(y) ? 366 : 365)) {
        d -= IsLeapYear(y) ? 366 : 365;
        ++y;
    }
    while (d > monthDays(y, m)) {
        d -= monthDays(y, m);
        ++m;
    }
    *year = y;
    *month = m;
    *day = int(d);
}

static const CAsciiOutFormat* chosenFormat(const CAsciiOutSpec* spec)
{
    const CAsciiOutFormatCollection* list = spec ? spec->GetFormatList() : nullptr;
    return list ? list->FindFormat(spec->GetOutputFormat()) : nullptr;
}

QString CRawRecord::FormatWeekColumn(int code, const CAsciiOutSpec* spec) const
{
    const QString& weekText = code == 34 ? m_startWeek : m_stopWeek;
    const QString& secText = code == 34 ? m_startSec : m_stopSec;
    const CAsciiOutFormat* f = chosenFormat(spec);
    if (!f || weekText.isEmpty() || secText.isEmpty())
        return weekText;
    const int style = f->GetGnssTimeDefine();
    if (style != GpsTime && style != UtcTime)
        return weekText;
    const int week = leadingInt(weekText);
    const int dayOfWeek = leadingInt(secText) / 86400;
    if (week < 0 || style == GpsTime)
        return QString::asprintf("%d", week);
    int y = 0, m = 0, d = 0;
    DateFromGpsDays(7LL * week + dayOfWeek, &y, &m, &d);
    return QString::asprintf("%d-%d-%d", m, d, y);
}

QString CRawRecord::FormatSecondsColumn(int code, const CAsciiOutSpec* spec) const
{
    const QString& secText = code == 35 ? m_startSec : m_stopSec;
    const CAsciiOutFormat* f = chosenFormat(spec);
    if (!f || f->GetGnssTimeDefine() != UtcTime || secText.isEmpty())
        return secText;
    const int s = ((leadingInt(secText) % 86400) + 86400) % 86400;
    return QString::asprintf("%d:%d:%d", s / 3600, (s / 60) % 60, s % 60);
}

QString CRawRecord::FormatField(int code, const CAsciiOutSpec* spec) const
{
    if (!spec)
        return QString();
    const int d = spec->GetDecimalPlaces();
    switch (code) {
    case 1: return m_name;
    case 2: case 3: case 4: return number(m_display[code - 2], d);
    case 5: return m_desc;
    case 6: return m_note;
    case 7: return FormatLatLon(m_lat, spec->GetAngularFormat());
    case 8: return FormatLatLon(m_lon, spec->GetAngularFormat());
    case 9: return number(m_height, d);
    case 10: case 11: case 12: return m_prec[code - 10];
    case 32: return m_epochTime;
    case 33: return HasEpochTime() ? m_jobDate : QString();
    case 34: case 36: return FormatWeekColumn(code, spec);
    case 35: case 37: return FormatSecondsColumn(code, spec);
    case 38: return m_kind;
    case 39: return m_dx;
    case 40: return m_dy;
    case 41: return m_dz;
    case 42: return m_satGps;
    case 43: return m_satGlonass;
    case 44: return m_hp;
    case 45: return m_vp;
    case 52: return m_model;
    case 53: return m_covScale;
    case 54: return m_avgName;
    case 55: return QString::asprintf("%d", int(m_avgIndex));
    case 56: return number(m_avgNorth, d);
    case 57: return number(m_avgEast, d);
    case 58: return number(m_avgElev, d);
    case 59: return m_mountPoint;
    case 60: return m_rate;
    default: break;
    }
    if (code >= 13 && code <= 23)
        return m_stats[code - 13];
    if (code >= 24 && code <= 31)
        return m_antenna[code - 24];
    if (code >= 46 && code <= 51)
        return m_cov[code - 46];
    return QString();
}

QString CRawRecord::LoggingRate(int decimals) const
{
    if (!m_rate.isEmpty() || m_stats[0].isEmpty() || m_startSec.isEmpty() || m_stopSec.isEmpty())
        return m_rate;
    const double span = leadingNumber(m_stopSec) - leadingNumber(m_startSec);
    const double obs = leadingNumber(m_stats[0]);
    // No positive span gives no rate rather than an unbounded one.
    if (!hasValue(obs) || !(span > 0.0) || !hasValue(leadingNumber(m_stopSec)) || !hasValue(leadingNumber(m_startSec)))
        return QString();
    const double rate = obs / span;
    if (rate < 1.0)
        return QString::asprintf("%.*f", decimals, rate);
    return QString::asprintf("%d", int(std::floor(rate + 0.5)));
}

bool CRawRecord::FormatLine(const CAsciiOutSpec* spec, QString* out)
{
    ComputeDisplayCoords();
    if (!spec || !out)
        return false;
    out->clear();
    QString delim;
    if (spec->GetDelimType() == 0)
        delim = QStringLiteral(",");
    else if (spec->GetDelimType() == 1)
        delim = QStringLiteral(" ");
    else
        return false;
    const CAsciiOutFormat* f = chosenFormat(spec);
    if (!f)
        return false;
    const bool averaged = IsAveraged();
    const int style = f->GetGnssTimeDefine();
    const QList<int>& codes = f->GetFields();
    for (int i = 0; i < codes.size(); ++i) {
        const int code = codes.at(i);
        QString column;
        if (code == 1) {
            column = GetAverageTag(spec);
        } else if ((code == 32 || code == 33) && style == GpsTime) {
            const QStringList date = m_jobDate.split(QLatin1Char('-'), Qt::SkipEmptyParts);
            const QStringList time = m_epochTime.split(QLatin1Char(':'), Qt::SkipEmptyParts);
            int week = 0, seconds = 0;
            if (date.size() == 3 && time.size() == 3 &&
                ToGpsWeekSeconds(leadingInt(date[2]), leadingInt(date[0]), leadingInt(date[1]), leadingInt(time[0]),
                                 leadingInt(time[1]), leadingInt(time[2]), &week, &seconds))
                column = QString::asprintf("%d", code == 32 ? seconds : week);
        } else if (code == 60) {
            column = LoggingRate(spec->GetDecimalPlaces());
        } else {
            column = FormatField(code, spec);
            if (code == 5 && QString::compare(f->GetName(), CLoadStr(21328), Qt::CaseInsensitive) == 0 &&
                !m_note.isEmpty())
                column += QLatin1Char(':') + m_note;
        }
        *out += column;
        if (i + 1 < codes.size())
            *out += delim;
    }
    if (spec->GetIncludeAvgMeas() == 1 && averaged) {
        if (!out->isEmpty())
            *out += delim;
        *out += FormatField(56, spec) + delim + FormatField(57, spec) + delim + FormatField(58, spec);
    }
    return true;
}

// ---------------------------------------------------------------- collection

CRawRecordCollection::~CRawRecordCollection()
{
    for (CRawRecord* r : m_records)
        delete r;
}

void CRawRecordCollection::Add(CRawRecord* record)
{
    m_records.push_back(record);
    if (record && !m_first.contains(record->m_name))
        m_first.insert(record->m_name, int(m_records.size()) - 1);
}

CRawRecord* CRawRecordCollection::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_records[std::size_t(index)] : nullptr;
}

void CRawRecordCollection::Reindex() const
{
    m_first.clear();
    for (int i = 0; i < GetCount(); ++i)
        if (m_records[std::size_t(i)] && !m_first.contains(m_records[std::size_t(i)]->m_name))
            m_first.insert(m_records[std::size_t(i)]->m_name, i);
}

CRawRecord* CRawRecordCollection::FindRecord(const QString& key, int* index) const
{
    auto it = m_first.constFind(key);
    if (it != m_first.constEnd()) {
        CRawRecord* r = GetAt(it.value());
        // A record renamed since it was indexed: look again from scratch.
        if (!r || r->m_name != key) {
            Reindex();
            it = m_first.constFind(key);
        }
    }
    if (it == m_first.constEnd())
        return nullptr;
    if (index)
        *index = it.value();
    return m_records[std::size_t(it.value())];
}

bool CRawRecordCollection::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        return false;
    delete m_records[std::size_t(index)];
    m_records.erase(m_records.begin() + index);
    Reindex();
    return true;
}

void CRawRecordCollection::DetachAll()
{
    for (CRawRecord*& r : m_records)
        r = nullptr;
    m_first.clear();
}
