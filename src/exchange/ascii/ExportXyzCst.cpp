/*
 * Turns each raw record that has an epoch time and a matching job point into one comma-separated
 * line describing a GNSS baseline. WriteRecords walks the list, BuildBaseline reads a record's
 * columns as text through CRawRecord::FormatField and parses them into the members, and FormatLine
 * prints those members. FormatLine therefore describes a record only right after a BuildBaseline
 * that returned 1. The sensor and antenna names stay from one record to the next, while the other
 * record values are replaced for each usable record. HeaderLine gives the titles in the order in
 * which FormatLine writes the values, so the two have to change together.
 */
#include "exchange/ascii/ExportXyzCst.h"

#include "exchange/ascii/AsciiOutEngine.h"
#include "exchange/ascii/RawRecord.h"
#include "gnss/core/CGPSPosition.h"
#include "job/points/CSvPnts.h"
#include "tools/base/QVBaseApp.h"
#include "ui/settings/AsciiOutFormat.h"

#include <QDate>
#include <QStringList>

#include <cmath>
#include <cstdlib>

namespace {

// The pieces are joined with nothing between them, so each piece but the last has to end in its
// own comma.
const char* const kHeader[] = {
    "Job Name(ref),Point ID(ref),Sensor Type(ref),Sensor Serial Number(ref),Antenna Name(ref),Antenna Serial No.(ref),"
    "Antenna Height(Ref),",
    "WGS84 Pos Cartesian X(ref),WGS84 Pos Cartesian Y(ref),WGS84 Pos Cartesian Z(ref),Job Name(rov),Point ID(rov),"
    "Sensor Type(rov),",
    "Sensor Serial Number(rov),Antenna Name(rov),Antenna Serial No.(rov),Antenna Hegiht(rov),WGS84 Pos Cartesian "
    "X(rov),WGS84 Pos Cartesian Y(rov),",
    "WGS84 Pos Cartesian Z(rov),WGS84 Baseline dX,WGS84 Baseline dY,WGS84 Baseline dZ,Slope Distance, First Common "
    "Epoch,",
    "Last Common Epoch,Duration,Max Number of Common Sat.,Baseline Cofactor Qxx,Baseline Cofactor Qxy,Baseline "
    "Cofactor Qxz,",
    "Baseline Cofactor Qyy,Baseline Cofactor Qyz,Baseline Cofactor Qzz,Standard Deviation Slope Distance,Baseline Mean "
    "Unit Error,Num of GPS Sat. Used,Num of GLONASS Sat.Used",
};

// Digit runs of a text, each whole.
QStringList digitRuns(const QString& text)
{
    QStringList runs;
    QString run;
    for (QChar c : text) {
        // Any other character ends a run, a decimal point included: "N 49 07 24.4416" gives 49,
        // 07, 24 and 4416.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            run += c;
        } else if (!run.isEmpty()) {
            runs << run;
            run.clear();
        }
    }
    // A run that reaches the end of the text has no character after it to close it.
    if (!run.isEmpty())
        runs << run;
    return runs;
}

QString fixed(double v, int decimals) { return QString::asprintf("%.*f", decimals, v); }

} // namespace

CExportXyzCst::CExportXyzCst(const QString& jobName) : m_jobName(jobName) {}

QString CExportXyzCst::HeaderLine()
{
    QString out;
    for (const char* part : kHeader)
        out += QLatin1String(part);
    return out;
}

double CExportXyzCst::ParseNumber(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    if (!t.back().isDigit())
        t.chop(1);
    // The leading number only, read in the "C" way whatever the locale.
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    while (i < t.size() && (t[i].isDigit() || t[i] == QLatin1Char('.')))
        ++i;
    // The exponent counts only when a digit follows it, so "12e+m4" reads as 12.
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < t.size() && (t[j] == QLatin1Char('-') || t[j] == QLatin1Char('+')))
            ++j;
        if (j < t.size() && t[j].isDigit()) {
            while (j < t.size() && t[j].isDigit())
                ++j;
            i = j;
        }
    }
    // Without a number at the start, what is left is empty or a lone sign or point, and the result
    // is 0.
    return std::strtod(t.left(i).toLatin1().constData(), nullptr);
}

double CExportXyzCst::ParseDms(const QString& text)
{
    const QStringList runs = digitRuns(text);
    if (runs.size() < 3)
        return 0.0;
    // The fourth run is the fraction of the seconds, so "49 07 24.4416" gives 49 + 7/60 +
    // 24.4416/3600 = 49.123456. Signs and letters are not looked at here; ParseSignedDms handles
    // them.
    QString seconds = runs[2];
    if (runs.size() > 3)
        seconds += QLatin1Char('.') + runs[3];
    return runs[0].toDouble() + runs[1].toDouble() / 60.0 + seconds.toDouble() / 3600.0;
}

bool CExportXyzCst::ParseSignedDms(const QString& text, double* degrees)
{
    const QString t = text.trimmed();
    // Tested here because ParseDms returns 0 both for a text without an angle and for a true zero.
    // The caller's value is left alone on failure.
    if (digitRuns(t).size() < 3)
        return false;
    // The writer puts the hemisphere letter first; a sign or a trailing
    // letter is read as well.
    const QChar first = t.isEmpty() ? QChar() : t.front().toUpper();
    const QChar last = t.isEmpty() ? QChar() : t.back().toUpper();
    auto southOrWest = [](QChar c) { return c == QLatin1Char('S') || c == QLatin1Char('W'); };
    // "W 114 30 00" and "-114 30 00" both give -114.5.
    const bool negative = first == QLatin1Char('-') || southOrWest(first) || southOrWest(last);
    const double value = ParseDms(t);
    *degrees = negative ? -value : value;
    return true;
}

int CExportXyzCst::GeodeticToXyz(double latitude, double longitude, double height, double* x, double* y, double* z)
{
    // Converted into locals first, so a failed conversion leaves the caller's values as they were.
    double gx = 0.0, gy = 0.0, gz = 0.0;
    if (CGPSPosition::GeodeticToGeocentric(latitude, longitude, height, &gx, &gy, &gz) != 1)
        return 0;
    *x = gx;
    *y = gy;
    *z = gz;
    return 1;
}

int CExportXyzCst::BuildBaseline(CRawRecordCollection* list, int position, const CAsciiOutSpec* spec,
                                 CSvPnts* points, int allPoints)
{
    CRawRecord* r = list ? list->GetAt(position) : nullptr;
    if (!r || !spec)
        return 0;
    // Without a spec the tag is the plain point name, with no average suffix, which is what the
    // job's points are looked up by.
    const QString key = r->GetAverageTag(nullptr);
    if (!allPoints && !CAsciiOutEngine::IsRecordInRange(spec->GetPointRange(), key, points))
        return 0;
    // A record needs an epoch time, a name and a point still in the job. No member has been
    // changed up to here, so a rejected record leaves the earlier values alone.
    if (r->FormatField(32, spec).isEmpty() || key.isEmpty() || !points || !points->FindPoint(key))
        return 0;

    // The copy asks for decimal degrees whatever the user's angular format is. In format 1 the
    // text runs minutes and seconds on after the point, and ParseNumber would read that as a
    // decimal fraction.
    CAsciiOutSpec degrees(*spec);
    degrees.SetAngularFormat(0);
    const QString latText = r->FormatField(7, &degrees);
    const QString lonText = r->FormatField(8, &degrees);
    const QString heightText = r->FormatField(9, spec);

    // The first model found holds for its own line and the later ones; lines written before it
    // show the dashes.
    const QString model = r->FormatField(52, spec);
    if (m_sensor == QLatin1String("----") && !model.isEmpty()) {
        m_sensor = model;
        m_antennaName = model;
    }
    m_refId = r->FormatField(19, spec);
    m_rovId = r->FormatField(1, spec);

    // A side without a position, or one that does not convert, has no
    // coordinates: never those of another point.
    double refLat = 0.0, refLon = 0.0;
    m_ref = Side();
    // Columns 20 to 22 hold the note's RefLat, RefLon and RefHgt. The angles are read as degrees,
    // minutes and seconds, unlike the rover's decimal degrees.
    if (ParseSignedDms(r->FormatField(20, spec), &refLat) && ParseSignedDms(r->FormatField(21, spec), &refLon)) {
        const double refHeight = CRawRecord::JobLengthToMetres(ParseNumber(r->FormatField(22, spec)));
        m_ref.known = GeodeticToXyz(refLat, refLon, refHeight, &m_ref.x, &m_ref.y, &m_ref.z) == 1;
    }
    m_rov = Side();
    // Heights come in the job's unit; the geocentric frame is in metres.
    if (!latText.isEmpty() && !lonText.isEmpty() && !heightText.isEmpty())
        m_rov.known = GeodeticToXyz(ParseNumber(latText), ParseNumber(lonText),
                                    CRawRecord::JobLengthToMetres(ParseNumber(heightText)), &m_rov.x, &m_rov.y,
                                    &m_rov.z) == 1;

    m_antennaHeight = fixed(ParseNumber(r->FormatField(26, spec)), spec->GetDecimalPlaces());
    m_dx = ParseNumber(r->FormatField(39, spec));
    m_dy = ParseNumber(r->FormatField(40, spec));
    m_dz = ParseNumber(r->FormatField(41, spec));

    QString date = r->FormatField(33, spec);
    // The slashes are also what the date pattern further down expects when the last epoch passes
    // midnight.
    date.replace(QLatin1Char('-'), QLatin1Char('/'));
    QString time = r->FormatField(32, spec);
    if (const qsizetype dot = time.lastIndexOf(QLatin1Char('.')); dot >= 0)
        time.truncate(dot);
    m_firstEpoch = date + QLatin1Char(' ') + time;

    const long long span =
        (long long)(ParseNumber(r->FormatField(37, spec)) - ParseNumber(r->FormatField(35, spec)));
    // A stop before the start counts as no duration. Otherwise 3725 seconds give 1:02:05.
    const long long spanAbs = span < 0 ? 0 : span;
    const int dh = int(spanAbs / 3600), dm = int(spanAbs / 60 % 60), ds = int(spanAbs % 60);
    m_duration = QString::asprintf("%d:%02d:%02d", dh, dm, ds);

    // The last epoch is the first one plus the duration, carried from seconds to minutes to hours
    // in that order: 23:59:30 plus 1:02:05 gives 25:01:35, which becomes 01:01:35 on the next day.
    // Missing pieces of the time count as 0.
    const QStringList hms = r->FormatField(32, spec).split(QLatin1Char(':'));
    int h = hms.value(0).toInt(), m = hms.value(1).toInt(), s = int(ParseNumber(hms.value(2)));
    s += ds;
    m += dm + s / 60;
    s %= 60;
    h += dh + m / 60;
    m %= 60;
    // Past midnight the date moves on; a date that does not read keeps the
    // hours counting on.
    QString lastDate = date;
    const QDate first = QDate::fromString(date, QStringLiteral("MM/dd/yyyy"));
    if (h >= 24 && first.isValid()) {
        lastDate = first.addDays(h / 24).toString(QStringLiteral("MM/dd/yyyy"));
        h %= 24;
    }
    m_lastEpoch = lastDate + QLatin1Char(' ') + QString::asprintf("%02d:%02d:%02d", h, m, s);

    m_satellites = int(ParseNumber(r->FormatField(16, spec)));
    const QString gps = r->FormatField(42, spec), glonass = r->FormatField(43, spec);
    if (!gps.isEmpty() || !glonass.isEmpty()) {
        m_gps = int(ParseNumber(gps));
        m_glonass = int(ParseNumber(glonass));
    } else {
        // With neither count noted, the total is halved and an odd satellite goes to GPS: 9 gives
        // 5 and 4, so the two still add up to the total.
        m_gps = (m_satellites + 1) / 2;
        m_glonass = m_satellites - m_gps;
    }
    // The six columns run XX, XY, XZ, YY, YZ, ZZ, as the titles do, and stay text so that no
    // digits are lost.
    for (int i = 0; i < 6; ++i)
        m_cofactors[i] = r->FormatField(46 + i, spec);
    m_sdSlope = ParseNumber(r->FormatField(53, spec));
    const double hp = ParseNumber(r->FormatField(44, spec)), vp = ParseNumber(r->FormatField(45, spec));
    // The horizontal and vertical values combined as a root of squares: 0.003 and 0.004 give
    // 0.005.
    m_unitError = std::sqrt(hp * hp + vp * vp);
    m_slope = std::sqrt(m_dx * m_dx + m_dy * m_dy + m_dz * m_dz);
    return 1;
}

QString CExportXyzCst::FormatLine(const CAsciiOutSpec* spec) const
{
    const int d = spec ? spec->GetDecimalPlaces() : 3;
    // An unknown side gives three empty fields, so the later columns keep their places and no zero
    // passes for a coordinate.
    auto xyz = [](const Side& s, QStringList& out) {
        for (double v : {s.x, s.y, s.z})
            out << (s.known ? QString::asprintf("%.8f", v) : QString());
    };
    // The fields have to add up to ColumnCount: 7 for the reference, 3 coordinates, 7 for the
    // rover, 3 coordinates, 8 for baseline and epochs, 6 cofactors and 4 closing values make 38.
    QStringList v;
    v << m_jobName << m_refId << QStringLiteral("--------") << QStringLiteral("-----") << QStringLiteral("--------")
      << QStringLiteral("--------") << QStringLiteral("-----");
    xyz(m_ref, v);
    v << m_jobName << m_rovId << m_sensor << QStringLiteral("-----") << m_antennaName << QString(10, QLatin1Char(' '))
      << m_antennaHeight;
    xyz(m_rov, v);
    v << QString::asprintf("%.8f", m_dx) << QString::asprintf("%.8f", m_dy) << QString::asprintf("%.8f", m_dz)
      << fixed(m_slope, d) << m_firstEpoch << m_lastEpoch << m_duration << QString::number(m_satellites);
    for (const QString& c : m_cofactors)
        v << c;
    v << fixed(m_sdSlope, d) << QString::asprintf("%f", m_unitError) << QString::number(m_gps)
      << QString::number(m_glonass);
    // Quoted one by one before joining, so a point named A,1 stays a single column.
    for (QString& field : v)
        field = CAsciiOutEngine::QuoteField(field, QLatin1Char(','));
    return v.join(QLatin1Char(','));
}

int CExportXyzCst::WriteRecords(QString* file, CRawRecordCollection* list, const CAsciiOutSpec* spec,
                                CSvPnts* points, int* count)
{
    // The result is 1 for a list with records even when none of them gave a line; the count tells
    // how many did. It is added to, not reset, so the caller sets its start.
    if (!file || !list || !spec || list->GetCount() == 0)
        return 0;
    const int all = spec->GetPointRange().compare(QLatin1String("All"), Qt::CaseInsensitive) == 0 ? 1 : 0;
    for (int i = 0; i < list->GetCount(); ++i) {
        if (!BuildBaseline(list, i, spec, points, all))
            continue;
        *file += FormatLine(spec);
        *file += QLatin1Char('\n');
        if (count)
            ++*count;
    }
    return 1;
}
