#include "exchange/gnssreport/ExportGnssReport.h"

#include "coordsys/GeoCoordSys.h"
#include "coordsys/GeocsField.h"
#include "job/TDSRaw.h"
#include "ui/units/CSurveyUtility.h"

#include <QRegularExpression>

namespace {

constexpr int kHeadingWidth = 61;
constexpr int kWideLabel = 26;
constexpr int kLabel = 16;
constexpr int kValue = 20;
constexpr int kDop = 8;

QString Pad(const QString& text, int width)
{
    return CExportReportBase::PadText(text, CExportReportBase::SpaceFill(), width);
}

// The value after a field's two-letter tag, whatever the tag; a field that
// is not there reads as an empty text, so hand-edited files do not stop the
// report.
QString Field(const QString& line, int index, const QString& tag)
{
    QString out;
    CTDSRaw::GetRecordField(line, index, tag, out, index == 0 ? 0 : 1);
    return out;
}

bool HasTag(const QString& line, int index, const QString& tag)
{
    QString out;
    return CTDSRaw::GetRecordField(line, index, tag, out, 1) == 1 && !out.isNull();
}

struct Prefix
{
    const char* text;
    int kind;
};
enum NoteKind { Statistics, Antenna, Similarity, Helmert, Scale };
const Prefix kPrefixes[] = {{"--GNSS Statistics RT: ", Statistics},
                            {"--Antenna: ", Antenna},
                            {"--  Similarity: ", Similarity},
                            {"--  Helmert: ", Helmert},
                            {"--  Scale: ", Scale}};

// Key and value of every token with an equals sign, in the note's order.
QList<QPair<QString, QString>> Tokens(const QString& rest)
{
    QList<QPair<QString, QString>> out;
    static const QRegularExpression separators(QStringLiteral("[,\n]"));
    for (const QString& token : rest.split(separators)) {
        const int eq = token.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        out.append({token.left(eq), token.mid(eq + 1)});
    }
    return out;
}

} // namespace

CExportGnssReport::CExportGnssReport(const GnssReportContext& context) : m_ctx(context)
{
    Reset();
}

void CExportGnssReport::Reset()
{
    ClearLines();
    m_antennaHeight = m_unitAbbrev = m_epochs = m_solution = m_satellites = QString();
    m_startTime = m_rmsNorth = m_rmsEast = m_rmsElev = m_pdop = m_hdop = m_vdop = QString();
    m_mountPoint = m_mountPointReported = QString();
    m_refId = m_refHeight = m_refLat = m_refLon = m_refFormat = QString();
    m_ngsId = m_ngsIdShown = m_ngsL1 = m_ngsL2 = QString();
    m_unitName = QString();
    m_epochSeen = m_projectWritten = m_unitWritten = m_coordSysWritten = false;
    m_adjustedHeading = m_measuredHeading = false;
}

int CExportGnssReport::Write(const QString& path, const QString& title, int flag)
{
    m_title = title;
    if (m_ctx.raw) {
        m_ctx.raw->SetGnssReportTarget(this);
        m_ctx.raw->ProcessRawFile(RawReplayGnssReport, QString(), 1);
        m_ctx.raw->SetGnssReportTarget(nullptr);
    }
    const int result = flag != 1 && WriteHtml(path) == 1 ? 1 : 0;
    Reset();
    return result;
}

void CExportGnssReport::SetAntennaNgsId(const QString& id)
{
    static const QRegularExpression spaces(QStringLiteral(" {2,}"));
    m_ngsId = QString(id).replace(spaces, QStringLiteral(" "));
}

double CExportGnssReport::Number(const QString& text) const
{
    bool ok = false;
    const double v = m_ctx.units ? m_ctx.units->ParseNumber(text, &ok) : text.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

void CExportGnssReport::Heading(const QString& text, bool emptyBefore)
{
    if (emptyBefore)
        AddLine(QString());
    AddLine(PadText(text, HyphenFill(), kHeadingWidth));
}

void CExportGnssReport::Wide(const QString& label, const QString& value)
{
    AddLine(Pad(label, kWideLabel) + value);
}

void CExportGnssReport::TwoColumns(const QString& l1, const QString& v1, const QString& l2, const QString& v2)
{
    AddLine(Pad(l1, kLabel) + Pad(v1, kValue) + Pad(l2, kLabel) + v2);
}

void CExportGnssReport::ProcessRecord(const QString& line)
{
    const QString code = Field(line, 0, QString());
    if (code == QLatin1String("JB")) {
        if (!m_projectWritten)
            AddProjectSection(line);
    } else if (code == QLatin1String("MO")) {
        Mode(line);
    } else if (code == QLatin1String("AH")) {
        m_antennaHeight = QString::asprintf("%0.3f", Number(Field(line, 2, QStringLiteral("MA"))));
    } else if (code == QLatin1String("BP")) {
        BasePoint(line);
    } else if (code == QLatin1String("--")) {
        Note(line);
    } else if (code == QLatin1String("EP")) {
        Epoch(line);
    } else if (code == QLatin1String("GS") || code == QLatin1String("GK")) {
        MeasuredPoint(line);
    } else if (code == QLatin1String("AP")) {
        AdjustedPoint(line);
    }
}

void CExportGnssReport::AddProjectSection(const QString& line)
{
    Heading(QStringLiteral("--Project Information"), false);
    AddLine(QString());
    Wide(QStringLiteral("Project Name:"), Field(line, 1, QStringLiteral("NM")));
    Wide(QStringLiteral("Creation Date:"), Field(line, 2, QStringLiteral("DT")));
    Wide(QStringLiteral("Creation Time:"), Field(line, 3, QStringLiteral("TM")));
    Wide(QStringLiteral("Horizontal System:"), m_ctx.coordSysName);
    Wide(QStringLiteral("Vertical System:"), m_ctx.verticalText);
    m_projectWritten = true;
}

void CExportGnssReport::Mode(const QString& line)
{
    int unit = -1;
    CTDSRaw::GetRecordInt(line, 2, QStringLiteral("UN"), unit, 1);
    if (unit == 0) {
        m_unitName = QStringLiteral("Feet");
        m_unitAbbrev = QStringLiteral("ft");
    } else if (unit == 2) {
        m_unitName = QStringLiteral("Feet US");
        m_unitAbbrev = QStringLiteral("ft");
    } else {
        m_unitName = QStringLiteral("Meters");
        m_unitAbbrev = QStringLiteral("m");
    }
    if (!m_unitWritten) {
        Wide(QStringLiteral("Distance Unit:"), m_unitName);
        m_unitWritten = true;
    }
    if (m_projectWritten && m_unitWritten && !m_coordSysWritten) {
        AddDatumSection();
        AddProjectionSection();
        AddEllipsoidSection();
        m_coordSysWritten = true;
    }
}

void CExportGnssReport::AddParameterSection(const char* heading, Lister which)
{
    Heading(QString::fromLatin1(heading), true);
    AddLine(QString());
    CGeoCoordSys system;
    system.SetKeyName(m_ctx.coordSysName);
    QList<int> ids, kinds;
    QStringList labels;
    QList<double> values;
    switch (which) {
    case Lister::Datum:
        system.GetDatumParameters(&system, system.GetDatumTechnique(), ids, labels, values, kinds);
        break;
    case Lister::Projection:
        system.GetProjectionParameters(&system, system.GetProjectionCode(), ids, labels, values, kinds);
        break;
    case Lister::Ellipsoid:
        system.GetEllipsoidParameters(&system, ids, labels, values, kinds);
        break;
    }
    // A definition that cannot be read lists its labels without values.
    for (int i = 0; i < ids.size(); ++i) {
        CGeocsField field;
        field.Init(ids[i], labels.value(i), kinds.value(i));
        if (i < values.size())
            field.SetValue(values[i]);
        else
            field.ClearValue();
        AddLine(Pad(field.GetLabel() + QLatin1Char(':'), kWideLabel) + (i < values.size() ? field.FormatValue() : QString()));
    }
}

void CExportGnssReport::AddDatumSection()
{
    AddParameterSection("--Datum Parameters", Lister::Datum);
}

void CExportGnssReport::AddProjectionSection()
{
    AddParameterSection("--Projection Parameters", Lister::Projection);
}

void CExportGnssReport::AddEllipsoidSection()
{
    AddParameterSection("--Ellipsoid Parameters", Lister::Ellipsoid);
}

void CExportGnssReport::BasePoint(const QString& line)
{
    Heading(QStringLiteral("--Reference Information"), true);
    AddLine(QString());
    Wide(QStringLiteral("Reference ID:"), Field(line, 1, QStringLiteral("PN")));
    const double lat = Number(Field(line, 2, QStringLiteral("LA")));
    const double lon = Number(Field(line, 3, QStringLiteral("LN")));
    const QString latText = m_ctx.units ? m_ctx.units->FormatAngle(lat, 0, 6, 9, -1) : QString::number(lat, 'f', 8);
    const QString lonText = m_ctx.units ? m_ctx.units->FormatAngle(lon, 0, 6, 10, -1) : QString::number(lon, 'f', 8);
    Wide(QStringLiteral("Latitude:"), latText);
    Wide(QStringLiteral("Longitude:"), lonText);
    Wide(QStringLiteral("Ellipsoid Height:"), Field(line, 4, QStringLiteral("HT")) + m_unitAbbrev);
    Wide(QStringLiteral("Antenna Height:"), m_antennaHeight + m_unitAbbrev);
    Wide(QStringLiteral("Antenna NGS_ID:"), m_ngsId);
    m_epochSeen = false;
}

void CExportGnssReport::Note(const QString& line)
{
    for (const Prefix& p : kPrefixes) {
        const QString prefix = QString::fromLatin1(p.text);
        if (!line.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const auto tokens = Tokens(line.mid(prefix.size()));
        switch (p.kind) {
        case Statistics:
            for (const auto& [key, value] : tokens) {
                StatisticsToken(key, value);
                if (m_mountPoint != m_mountPointReported) {
                    Heading(QStringLiteral("--Reference Information"), true);
                    AddLine(QString());
                    Wide(QStringLiteral("Reference ID:"), m_refId);
                    Wide(QStringLiteral("Mount Point:"), m_mountPoint);
                    Wide(QStringLiteral("Reference Format:"), m_refFormat);
                    Wide(QStringLiteral("Latitude:"), m_refLat);
                    Wide(QStringLiteral("Longitude:"), m_refLon);
                    Wide(QStringLiteral("Ellipsoid Height:"), m_refHeight);
                    m_mountPointReported = m_mountPoint;
                    m_measuredHeading = false;
                }
            }
            break;
        case Antenna:
            for (const auto& [key, value] : tokens) {
                if (key == QLatin1String("NGS_ID"))
                    SetAntennaNgsId(value);
                else if (key == QLatin1String("NGS_L1"))
                    m_ngsL1 = value;
                else if (key == QLatin1String("NGS_L2"))
                    m_ngsL2 = value;
            }
            break;
        case Similarity:
        case Helmert: {
            static const QList<QPair<const char*, const char*>> similarity = {
                {"OriginX", "Origin X:"}, {"OriginY", "Origin Y:"}, {"TransX", "Trans X:"},
                {"TransY", "Trans Y:"},   {"Rotation", "Rotation:"}, {"Scale", "Scale:"},
                {"TransZ", "Trans Z:"},   {"SlopeX", "Slope X:"},   {"SlopeY", "Slope Y:"}};
            static const QList<QPair<const char*, const char*>> helmert = {
                {"Tx", "Tx:"}, {"Ty", "Ty:"}, {"Tz", "Tz:"}, {"Rx", "Rx:"},
                {"Ry", "Ry:"}, {"Rz", "Rz:"}, {"Scale", "Scale:"}};
            const bool isSimilarity = p.kind == Similarity;
            Heading(QStringLiteral("--Local Transformation"), true);
            AddLine(QString());
            Wide(QStringLiteral("Method:"), isSimilarity ? QStringLiteral("Similarity") : QStringLiteral("Helmert"));
            for (const auto& [key, value] : tokens)
                for (const auto& [k, label] : isSimilarity ? similarity : helmert)
                    if (key == QLatin1String(k))
                        Wide(QString::fromLatin1(label), value);
            break;
        }
        case Scale:
            for (const auto& [key, value] : tokens) {
                if (key == QLatin1String("Grid"))
                    Wide(QStringLiteral("Grid Factor:"), value);
                else if (key == QLatin1String("Elev"))
                    Wide(QStringLiteral("Elev Factor:"), value);
                else if (key == QLatin1String("Combined"))
                    Wide(QStringLiteral("Combined Factor:"), value);
            }
            break;
        }
        return;
    }
}

void CExportGnssReport::StatisticsToken(const QString& key, const QString& value)
{
    if (key == QLatin1String("Obs"))
        m_epochs = value;
    else if (key == QLatin1String("Solution"))
        m_solution = value;
    else if (key == QLatin1String("PDOPMax"))
        m_pdop = Pad(QStringLiteral("PDOP:"), kDop) + QString::asprintf("%0.2f", Number(value));
    else if (key == QLatin1String("SVMin"))
        m_satellites = QString::asprintf("%-20d", int(Number(value)));
    else if (key == QLatin1String("RefID"))
        m_refId = value;
    else if (key == QLatin1String("RefLat"))
        m_refLat = value;
    else if (key == QLatin1String("RefLon"))
        m_refLon = value;
    else if (key == QLatin1String("RefHgt"))
        m_refHeight = value;
    else if (key == QLatin1String("RefFormat"))
        m_refFormat = value;
    else if (key == QLatin1String("MountPoint"))
        m_mountPoint = value;
}

void CExportGnssReport::Epoch(const QString& line)
{
    m_epochSeen = true;
    const QString time = Field(line, 1, QStringLiteral("TM"));
    const int dot = time.indexOf(QLatin1Char('.'));
    m_startTime = Pad(QStringLiteral("GPS Start Time:"), kLabel) + (dot < 0 ? time : time.left(dot));
    const bool rh = HasTag(line, 5, QStringLiteral("RH")) && HasTag(line, 6, QStringLiteral("RV"));
    QString north, east, elev, hdop, vdop;
    if (rh) {
        north = Field(line, 5, QString());
        elev = Field(line, 6, QString());
        hdop = Field(line, 7, QString());
        vdop = Field(line, 8, QString());
    } else {
        north = Field(line, 5, QString());
        east = Field(line, 6, QString());
        elev = Field(line, 7, QString());
        hdop = Field(line, 8, QString());
        vdop = Field(line, 9, QString());
    }
    m_rmsNorth = Pad(QStringLiteral("RMS North:"), kLabel) + north;
    m_rmsEast = Pad(QStringLiteral("RMS East:"), kLabel) + east;
    m_rmsElev = Pad(QStringLiteral("RMS Elev:"), kLabel) + elev;
    m_hdop = Pad(QStringLiteral("HDOP:"), kDop) + hdop;
    m_vdop = Pad(QStringLiteral("VDOP:"), kDop) + vdop;
}

void CExportGnssReport::MeasuredPoint(const QString& line)
{
    const QString id = Field(line, 1, QString());
    const QString n = QString::asprintf("%.4f", Number(Field(line, 2, QStringLiteral("N "))));
    const QString e = QString::asprintf("%.4f", Number(Field(line, 3, QStringLiteral("E "))));
    const QString z = QString::asprintf("%.4f", Number(Field(line, 4, QStringLiteral("EL"))));
    const QString desc = Field(line, 5, QStringLiteral("--"));
    if (!m_epochSeen) {
        Wide(QStringLiteral("Northing:"), n + m_unitAbbrev);
        Wide(QStringLiteral("Easting:"), e + m_unitAbbrev);
        Wide(QStringLiteral("Elevation:"), z + m_unitAbbrev);
        Wide(QStringLiteral("Description:"), desc);
        return;
    }
    if (!m_measuredHeading)
        Heading(QStringLiteral("--Measured Points"), true);
    AddLine(QString());
    if (m_ngsId != m_ngsIdShown) {
        AddLine(Pad(QStringLiteral("Antenna NGS_ID:"), kLabel) + m_ngsId);
        TwoColumns(QStringLiteral("NGS_L1:"), m_ngsL1, QStringLiteral("NGS_L2:"), m_ngsL2);
        AddLine(QString());
        m_ngsIdShown = m_ngsId;
    }
    TwoColumns(QStringLiteral("Point ID:"), id, QStringLiteral("Description:"), desc);
    TwoColumns(QStringLiteral("Antenna Height:"), m_antennaHeight, QStringLiteral("Solution:"), m_solution);
    TwoColumns(QStringLiteral("No. Satellites:"), m_satellites, QStringLiteral("No. Epochs:"), m_epochs);
    AddLine(m_startTime);
    AddLine(Pad(QStringLiteral("Northing:"), kLabel) + Pad(n, kValue) + m_rmsNorth);
    AddLine(Pad(QStringLiteral("Easting:"), kLabel) + Pad(e, kValue) + m_rmsEast);
    AddLine(Pad(QStringLiteral("Elevation:"), kLabel) + Pad(z, kValue) + m_rmsElev);
    AddLine(QStringLiteral("    ") + m_hdop + QStringLiteral("       ") + m_vdop + QStringLiteral("      ") + m_pdop);
    m_adjustedHeading = false;
    m_measuredHeading = true;
}

void CExportGnssReport::AdjustedPoint(const QString& line)
{
    if (!m_adjustedHeading)
        Heading(QStringLiteral("--Adjusted Points"), true);
    AddLine(QString());
    Wide(QStringLiteral("Point ID:"), Field(line, 1, QString()));
    Wide(QStringLiteral("Northing:"), Field(line, 2, QString()));
    Wide(QStringLiteral("Easting:"), Field(line, 3, QString()));
    Wide(QStringLiteral("Elevation:"), Field(line, 4, QString()));
    Wide(QStringLiteral("Description:"), Field(line, 5, QString()));
    m_adjustedHeading = true;
    m_measuredHeading = false;
}
