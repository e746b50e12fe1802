// Records of set-ups, observations, stake results and points.
#include "job/TDSRaw.h"

#include <QDateTime>

#include <charconv>
#include <cmath>
#include <cstring>

#include "job/RawFormat.h"
#include "tools/DuzStat.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "ui/units/COrientate.h"
#include "ui/units/CSurveyUtility.h"

namespace {

// Values of tagged fields and of the last free-text field, UTF-8.
inline QByteArray F(const QString& s)
{
    return CTDSRaw::FieldText(s);
}
inline QByteArray T(const QString& s)
{
    return CTDSRaw::FreeText(s);
}

// FieldText (fields) or FreeText of the value appended, without the copies
// they make when the value is plain ASCII.
void appendText(QByteArray& out, const QString& value, bool field)
{
    const qsizetype start = out.size();
    for (QChar c : value) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            out.truncate(start);
            out.append(field ? CTDSRaw::FieldText(value) : CTDSRaw::FreeText(value));
            return;
        }
        if (u == u',' && field)
            continue;
        out.append(u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f' ? ' ' : char(u));
    }
}

// FieldText or FreeText of a plain ASCII value into p, with room for it;
// nullptr for any other value.
char* putText(char* p, const char* end, QStringView value, bool field)
{
    if (end - p < value.size())
        return nullptr;
    for (QChar c : value) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return nullptr;
        if (u == u',' && field)
            continue;
        *p++ = u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f' ? ' ' : char(u);
    }
    return p;
}

// The AP record of the point into buf, as the general writer would build
// it; 0 when a text is not short plain ASCII or a coordinate needs the
// exact printer.
qsizetype plainApRecord(char* buf, size_t size, QStringView id, double northing, double easting, double elevation,
                        QStringView description)
{
    char* p = buf;
    const char* const end = buf + size - 3 * 24 - 16;
    const auto put = [&p](const char* text, size_t n) {
        std::memcpy(p, text, n);
        p += n;
    };
    put("AP,PN", 5);
    if (!(p = putText(p, end, id, true)))
        return 0;
    const double values[3] = {northing, easting, elevation};
    const char* const tags[3] = {",N ", ",E ", ",EL"};
    for (int i = 0; i < 3; ++i) {
        put(tags[i], 3);
        const int n = rawfmt::writeFixed4(p, values[i]);
        if (!n)
            return 0;
        p += n;
    }
    put(",--", 3);
    if (!(p = putText(p, buf + size, description, false)))
        return 0;
    return p - buf;
}

bool differs(double a, double b)
{
    return std::fabs(a - b) > 0.0001;
}

} // namespace

double CTDSRaw::ToJobLength(double metres) const
{
    return Utility()->ConvertDistance(metres, UL_Metre, UL_Job);
}

QString CTDSRaw::LengthText(double metres) const
{
    return Utility()->FormatLength(metres, 0, UL_Metre, UL_Job, -1);
}

void CTDSRaw::StampIfOn()
{
    if (m_timeStamp)
        WriteJobHeader(0);
}

void CTDSRaw::NoteAfter(const Pnt& point)
{
    if (m_includeNotes && !point.GetNote().isEmpty())
        WriteNote(point.GetNote());
}

void CTDSRaw::WriteHeightsForShot(const Shot& shot)
{
    // The driver's instrument height (metres), given by the program; a raw
    // file without a source has none.
    const double hi = m_instrumentHeight ? m_instrumentHeight() : NOVALUE;
    WriteLSRecord(Utility()->ConvertDistance(hi, UL_Metre, UL_Job), shot.GetTH(), 0);
}

void CTDSRaw::WriteModeRecord(int directionMode, int lengthUnit, int angleUnit, double scale, int refraction)
{
    const int ad = directionMode == 1 ? 1 : directionMode == 2 ? 2 : 0;
    const int lenBase = CSurveyUtilityBase::GetUnitLenBase(lengthUnit);
    const int un = lenBase == UL_IntlFoot ? 0 : lenBase == UL_UsFoot ? 2 : 1;
    const int angBase = CSurveyUtilityBase::GetUnitAngBase(angleUnit);
    const int au = angBase == UA_Radian ? 2 : angBase == UA_Gon ? 1 : 0;
    WriteLine("MO,AD%d,UN%d,SF%lf,EC%d,EO0.0,AU%d", ad, un, scale, refraction, au);
}

void CTDSRaw::WriteLSRecord(double instrumentHeight, double targetHeight, int force)
{
    if (force != 1 && !differs(instrumentHeight, m_lastInstrumentHeight)
        && !differs(targetHeight, m_lastTargetHeight))
        return;
    m_lastInstrumentHeight = instrumentHeight;
    m_lastTargetHeight = targetHeight;
    WriteLine("LS,HI%.3f,HR%.3f", instrumentHeight, targetHeight);
}

void CTDSRaw::WriteSetup(const Pnt* station, const Pnt* backsight, double azimuth, const Shot& shot,
                         int backsightOnly)
{
    if (!station)
        return;
    const QByteArray op = F(station->GetIdTxt());
    if (!backsightOnly) {
        WriteLine("OC,OP%s,N %.4f,E %.4f,EL%.4f,--%s", op.constData(), station->GetY(), station->GetX(),
                  station->GetZ(), T(station->GetDesc()).constData());
        const QDateTime now = QDateTime::currentDateTime();
        const QDate d = now.date();
        const QTime t = now.time();
        const bool okD = d.isValid(), okT = t.isValid();
        WriteLine("--setup_time,DT%02d-%02d-%d,TM%02d:%02d:%02d", okD ? d.month() : -1, okD ? d.day() : -1,
                  okD ? d.year() : -1, okT ? t.hour() : -1, okT ? t.minute() : -1, okT ? t.second() : -1);
    }
    const bool hasBacksight = backsight && !backsight->GetIdTxt().isEmpty();
    const QByteArray bs = F(FormatAngle(azimuth));
    const QByteArray ar = F(FormatAngle(shot.GetHA()));
    if (hasBacksight)
        WriteLine("BK,OP%s,BP%s,BS%s,BC%s", op.constData(), F(backsight->GetIdTxt()).constData(), bs.constData(),
                  ar.constData());
    else
        WriteLine("BK,OP%s,BP0,BS%s,BC%s", op.constData(), bs.constData(), ar.constData());
    if (!backsightOnly) {
        const QByteArray ze = F(FormatAngle(shot.GetZA()));
        if (hasBacksight)
            WriteLine("BR,OP%s,BP%s,AR%s,ZE%s,SD%.4f", op.constData(), F(backsight->GetIdTxt()).constData(),
                      ar.constData(), ze.constData(), shot.GetSD());
        else
            WriteLine("BR,OP%s,BP0,AR%s,ZE%s,SD%.4f", op.constData(), ar.constData(), ze.constData(), shot.GetSD());
    }
    m_station = *station;
    if (backsight)
        m_backsight = *backsight;
    else
        m_backsight.InitPnt();
}

void CTDSRaw::WriteCurrentSetup()
{
    CQVBaseApp* app = QVGetBaseApp();
    CTraverseCtrlBase* ctrl = app ? app->GetTraverseCtrlBase() : nullptr;
    COrientate* current = ctrl ? ctrl->GetOrientation() : nullptr;
    if (!current)
        return;
    // A copy: the point copies are refreshed from the job points.
    COrientate o = *current;
    const Pnt* station = o.GetStationPnt();
    if (!station)
        return;
    const Shot& shot = o.BacksightShot;
    WriteLSRecord(o.InstrumentHeight, shot.GetTH(), 0);
    WriteSetup(station, o.GetBacksightPnt(), o.BacksightAzimuth, shot, 0);
}

void CTDSRaw::WriteSSRecord(const Pnt& station, Pnt& observed, const Shot& shot)
{
    WriteHeightsForShot(shot);
    ClearDefaultDescription(observed);
    StampIfOn();
    WriteLine("SS,OP%s,FP%s,AR%s,ZE%s,SD%.4f,--%s", F(station.GetIdTxt()).constData(),
              F(observed.GetIdTxt()).constData(), F(FormatAngle(shot.GetHA())).constData(),
              F(FormatAngle(shot.GetZA())).constData(), shot.GetSD(), T(observed.GetDesc()).constData());
    NoteAfter(observed);
}

void CTDSRaw::WriteTRRecord(const Pnt& station, Pnt& observed, const Shot& shot, int heights)
{
    if (heights == 1)
        WriteHeightsForShot(shot);
    ClearDefaultDescription(observed);
    StampIfOn();
    WriteLine("TR,OP%s,FP%s,AR%s,ZE%s,SD%.4f,--%s", F(station.GetIdTxt()).constData(),
              F(observed.GetIdTxt()).constData(), F(FormatAngle(shot.GetHA())).constData(),
              F(FormatAngle(shot.GetZA())).constData(), shot.GetSD(), T(observed.GetDesc()).constData());
    NoteAfter(observed);
}

void CTDSRaw::WriteSKRecord(const Pnt& station, Pnt* staked, const Shot& shot)
{
    WriteHeightsForShot(shot);
    StampIfOn();
    const QByteArray ar = F(FormatAngle(shot.GetHA()));
    const QByteArray ze = F(FormatAngle(shot.GetZA()));
    if (!staked) {
        WriteLine("SK,OP%s,FP,AR%s,ZE%s,SD%.4f,--", F(station.GetIdTxt()).constData(), ar.constData(),
                  ze.constData(), shot.GetSD());
        return;
    }
    ClearDefaultDescription(*staked);
    WriteLine("SK,OP%s,FP%s,AR%s,ZE%s,SD%.4f,--%s", F(station.GetIdTxt()).constData(),
              F(staked->GetIdTxt()).constData(), ar.constData(), ze.constData(), shot.GetSD(),
              T(staked->GetDesc()).constData());
    NoteAfter(*staked);
}

void CTDSRaw::WriteOBRecord(const Pnt& station, Pnt& observed, const Shot& shot)
{
    ClearDefaultDescription(observed);
    WriteLine("OB,OP%s,FP%s,AZ%s,ZE%s,SD%.4f,--%s", F(station.GetIdTxt()).constData(),
              F(observed.GetIdTxt()).constData(), F(FormatAngle(shot.GetHA())).constData(),
              F(FormatAngle(shot.GetZA())).constData(), shot.GetSD(), T(observed.GetDesc()).constData());
}

void CTDSRaw::WriteRSRecord(const QString& pointId, const Shot& shot)
{
    if (shot.HasDistance())
        WriteLine("RS,PN%s,CR%s,ZE%s,SD%.4f", F(pointId).constData(), F(FormatAngle(shot.GetHA())).constData(),
                  F(FormatAngle(shot.GetZA())).constData(), shot.GetSD());
    else
        WriteLine("RS,PN%s,CR%s", F(pointId).constData(), F(FormatAngle(shot.GetHA())).constData());
}

void CTDSRaw::WriteRBRecord(const Pnt& station, const Pnt* backsight, const Shot& shot)
{
    const QByteArray sd = shot.HasDistance() ? QByteArray::fromStdString(rawfmt::format("%.4f", shot.GetSD())) : QByteArray();
    WriteLine("RB,OP%s,BP%s,AR%s,ZE%s,SD%s,HR%.3f,--%s", F(station.GetIdTxt()).constData(),
              backsight ? F(backsight->GetIdTxt()).constData() : "0", F(FormatAngle(shot.GetHA())).constData(),
              F(FormatAngle(shot.GetZA())).constData(), sd.constData(), shot.GetTH(),
              backsight ? T(backsight->GetDesc()).constData() : "");
}

void CTDSRaw::WriteRFRecord(const Pnt& station, const Pnt& observed, const Shot& shot)
{
    const QByteArray sd = shot.HasDistance() ? QByteArray::fromStdString(rawfmt::format("%.4f", shot.GetSD())) : QByteArray();
    WriteLine("RF,OP%s,FP%s,AR%s,ZE%s,SD%s,HR%.3f,--%s", F(station.GetIdTxt()).constData(),
              F(observed.GetIdTxt()).constData(), F(FormatAngle(shot.GetHA())).constData(),
              F(FormatAngle(shot.GetZA())).constData(), sd.constData(), shot.GetTH(),
              T(observed.GetDesc()).constData());
}

void CTDSRaw::WriteRERecord(const Pnt& station, const Shot& shot, double remoteElevation)
{
    WriteLine("RE,OP%s,FE%.3f,ZE%s,SD%.4f,--Remote elev", F(station.GetIdTxt()).constData(), remoteElevation,
              F(FormatAngle(shot.GetZA())).constData(), shot.GetSD());
}

void CTDSRaw::WriteOffsetRecords(RawMeasurement& m, int mode)
{
    auto shotRecord = [&]() {
        WriteLine("OF,AR%s,ZE%s,SD%.4f", F(FormatAngle(m.shot.GetHA())).constData(),
                  F(FormatAngle(m.shot.GetZA())).constData(), m.shot.GetSD());
    };
    Pnt& design = m.designPoint;
    const Pnt& staked = m.stakedPoint;
    const double designZ = design.HasZ() ? design.GetZ() : 0.0;
    auto deRecord = [&]() {
        ClearDefaultDescription(design);
        WriteLine("DE,PN%s,N %.3f,E %.3f,EL%.3f,--%s", F(design.GetIdTxt()).constData(), design.GetY(),
                  design.GetX(), designZ, T(design.GetDesc()).constData());
    };
    auto sdRecord = [&]() {
        const bool planar = design.HasXY();
        WriteLine("SD,ND%.3f,ED%.3f,LD%.3f", planar ? design.GetY() - staked.GetY() : NOVALUE,
                  planar ? design.GetX() - staked.GetX() : NOVALUE,
                  design.HasZ() ? design.GetZ() - staked.GetZ() : 0.0);
    };
    auto slopeValues = [&](const char* code, bool withOffset) {
        const std::string fmt = std::string(code)
            + ",ST%.3f,OD%d,EL%.3f,GD%.3f,AS%.3f,HH%.3f,VH%.3f,HC%.3f,VC%.3f,CF%d,DS%.6f,OB%.6f"
            + (withOffset ? ",OL%.3f" : "");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
        WriteLine(fmt.c_str(), m.station, m.offsetDirection, m.measuredElevation, m.referenceElevation,
                  m.stationDifference, m.slopeHorizontal, m.slopeVertical, m.geometryHorizontal,
                  m.alignmentVertical, m.cutFill, m.designSlope, m.observedSlope, m.offset);
#pragma GCC diagnostic pop
    };

    switch (mode) {
    case 2006:
        shotRecord();
        WriteLine("OF,OL%s,--Right Angle Offset", F(FormatAngle(m.rightAngleOffset)).constData());
        break;
    case 2007:
        shotRecord();
        WriteLine("OF,ZE%s,--Vert Angle Offset", F(FormatAngle(m.verticalAngle)).constData());
        break;
    case 2008:
        shotRecord();
        WriteLine("OF,HD%.4f,--Horizontal Distance Offset", m.offsetHorizontal);
        WriteLine("OF,LR%.4f,--Left / Right Offset", m.offsetLeftRight);
        WriteLine("OF,VD%.4f,--Elevation Offset", m.offsetVertical);
        break;
    case 2009:
        WriteLine("--VS,PA%s,PB%s", F(m.pointA).constData(), F(m.pointB).constData());
        break;
    case 2011:
        if (staked.HasZ())
            WriteLine("CF,EL%.4f,GD%.4f", staked.GetZ(), designZ);
        deRecord();
        sdRecord();
        break;
    case 2013:
        if (staked.HasZ())
            WriteLine("CF,ST%.3f,OD%d,OL%.3f,EL%.4f,GD%.4f", m.station, m.offsetDirection, m.offset, staked.GetZ(),
                      designZ);
        WriteLine("OE,ST%.3f,OE%.3f", m.station, m.offsetElevation);
        deRecord();
        sdRecord();
        break;
    case 2014:
        if (m.offset == 0.0) {
            slopeValues("SL", false);
        } else {
            slopeValues("SR", true);
            deRecord();
            sdRecord();
        }
        break;
    default:
        break;
    }
}

RawMeasurement RawMeasurementFrom(const DuzStat& stat)
{
    RawMeasurement m;
    m.shot = stat.OffsetShot;
    m.rightAngleOffset = stat.OffsetHorizontalAngle;
    m.verticalAngle = stat.OffsetZenith;
    m.offsetHorizontal = stat.OffsetForward;
    m.offsetLeftRight = stat.OffsetRight;
    m.offsetVertical = stat.OffsetUp;
    m.pointA = stat.planePoint1.GetIdTxt();
    m.pointB = stat.planePoint2.GetIdTxt();
    const StakeStat& k = stat.Stake;
    m.designPoint = k.DesignPnt;
    m.stakedPoint = k.StakedPnt;
    m.station = k.ST;
    m.offsetDirection = k.OD;
    m.offset = k.OL;
    m.offsetElevation = k.OE;
    m.measuredElevation = k.EL;
    m.referenceElevation = k.GD;
    m.stationDifference = k.AS;
    m.slopeHorizontal = k.HH;
    m.slopeVertical = k.VH;
    m.geometryHorizontal = k.HC;
    m.alignmentVertical = k.VC;
    m.cutFill = k.CF;
    m.designSlope = k.DS;
    m.observedSlope = k.OB;
    return m;
}

void CTDSRaw::WriteOffsetRecords(const DuzStat& stat, int mode)
{
    RawMeasurement m = RawMeasurementFrom(stat);
    WriteOffsetRecords(m, mode);
}

int CTDSRaw::WriteSPRecord(const Pnt& point)
{
    StampIfOn();
    const int written = WriteLine("SP,PN%s,N %.4f,E %.4f,EL%.4f,--%s", F(point.GetIdTxt()).constData(), point.GetY(),
                                  point.GetX(), point.GetZ(), T(point.GetDesc()).constData());
    NoteAfter(point);
    return written;
}

void CTDSRaw::WriteSPFromCgPoint(const CgPoint& point)
{
    Pnt p = point.getPnt();
    ClearDefaultDescription(p);
    WriteSPRecord(p);
}

namespace {

QByteArray apRecordBytes(const QString& id, double northing, double easting, double elevation,
                         const QString& description)
{
    QByteArray record;
    record.reserve(96);
    record.append("AP,PN");
    appendText(record, id, true);
    record.append(",N ");
    rawfmt::appendFixed4(record, northing);
    record.append(",E ");
    rawfmt::appendFixed4(record, easting);
    record.append(",EL");
    rawfmt::appendFixed4(record, elevation);
    record.append(",--");
    appendText(record, description, false);
    return record;
}

} // namespace

int CTDSRaw::WriteAPRecord(Pnt& point)
{
    ClearDefaultDescription(point);
    // Built here rather than by the formatter: a re-adjustment writes one of
    // these for every GNSS point of the log. Short ASCII texts and plain
    // coordinates, nearly all of them, are put together on the stack.
    char buf[512];
    if (const qsizetype n = plainApRecord(buf, sizeof buf, point.GetIdTxt(), point.GetY(), point.GetX(), point.GetZ(),
                                          point.GetDesc()))
        return WriteRecordUtf8(QByteArrayView(buf, n));
    return WriteRecordUtf8(apRecordBytes(point.GetIdTxt(), point.GetY(), point.GetX(), point.GetZ(), point.GetDesc()));
}

QByteArray CTDSRaw::APRecordBytes(QStringView id, double northing, double easting, double elevation,
                                  QStringView description) const
{
    if (!description.isEmpty() && description == DefaultDescription())
        description = QStringView();
    char buf[512];
    if (const qsizetype n = plainApRecord(buf, sizeof buf, id, northing, easting, elevation, description))
        return QByteArray(buf, n);
    return apRecordBytes(id.toString(), northing, easting, elevation, description.toString());
}

int CTDSRaw::WriteAPRecord(QStringView id, double northing, double easting, double elevation, QStringView description)
{
    if (!description.isEmpty() && description == DefaultDescription())
        description = QStringView();
    char buf[512];
    if (const qsizetype n = plainApRecord(buf, sizeof buf, id, northing, easting, elevation, description))
        return WriteRecordUtf8(QByteArrayView(buf, n));
    Pnt point(id.toString(), easting, northing, elevation, description.toString());
    return WriteAPRecord(point);
}

qsizetype CTDSRaw::APRecordText(char* out, QStringView id, double northing, double easting, double elevation,
                               QStringView description) const
{
    if (!description.isEmpty() && description == DefaultDescription())
        description = QStringView();
    const qsizetype n = plainApRecord(out, size_t(APRecordRoom - 1), id, northing, easting, elevation, description);
    if (!n)
        return 0;
    out[n] = '\n';
    return n + 1;
}

void CTDSRaw::WriteDPRecord(const QString& pointId)
{
    WriteLine("DP,PN%s", F(pointId).constData());
}

void CTDSRaw::WriteAveragedPointRecord(const QString& pointId, const QString& index, int sourceType,
                                       const Pnt& observation, const QString& dateTime, double pdop,
                                       int satellites, double devNorth, double devEast, double devVertical,
                                       const QString& solution, int used)
{
    const char* type = sourceType == 1 ? "GNSS" : sourceType == 2 ? "TS" : "User";
    QByteArray pd, sv, dn, de, dz, st;
    if (sourceType == 1) {
        pd = QByteArray::fromStdString(rawfmt::format("%.2f", pdop));
        sv = QByteArray::number(satellites);
        dn = F(LengthText(devNorth));
        de = F(LengthText(devEast));
        dz = F(LengthText(devVertical));
        st = F(solution);
    }
    // The used flag trails the record so that readers which stop at ST still
    // read the observation.
    const QByteArray usedTag = used < 0 ? QByteArray() : QByteArray(",") + AveragedUsedTag + QByteArray::number(used ? 1 : 0);
    WriteLine("PA,PN%s,TI%s,MT%s,N %.4f,E %.4f,EL%.4f,DT%s,PD%s,SV%s,DN%s,DE%s,DZ%s,ST%s%s", F(pointId).constData(),
              F(index).constData(), type, observation.GetY(), observation.GetX(), observation.GetZ(),
              F(dateTime).constData(), pd.constData(), sv.constData(), dn.constData(), de.constData(),
              dz.constData(), st.constData(), usedTag.constData());
}

void CTDSRaw::WriteCoordinateAveraging(Pnt averaged, const RawAverager* averager)
{
    if (!averager)
        return;
    WriteNote(QStringLiteral("Coordinate Averaging")
              + (averager->weighted == 1 ? QStringLiteral(" (Method:Weighted)") : QStringLiteral(" (Method:Standard)")));
    CSurveyUtility* u = Utility();
    for (int i = 0; i < averager->observations.size(); ++i) {
        const RawAverager::Observation& o = averager->observations.at(i);
        if (!o.used)
            continue;
        QString name = averager->pointId;
        if (name.isEmpty())
            name = o.point.GetIdTxt();
        else if (i > 0)
            name += QStringLiteral(".%1").arg(i);
        const QString dN = u->FormatLength(averaged.GetY() - o.point.GetY(), 0, UL_Job, UL_Job, -1);
        const QString dE = u->FormatLength(averaged.GetX() - o.point.GetX(), 0, UL_Job, UL_Job, -1);
        const QString dZ = u->FormatLength(averaged.GetZ() - o.point.GetZ(), 0, UL_Job, UL_Job, -1);
        WriteNote(CLoadStr(15520) + name + CLoadStr(15517) + dN + CLoadStr(15518) + dE + CLoadStr(15519) + dZ);
    }
    WriteSPRecord(averaged);
}

void CTDSRaw::WriteTargetConstantNote(const RawTargetConstant& t)
{
    if (t.prismOffset == m_lastPrismOffset && t.applyOffset == m_lastApplyOffset)
        return;
    m_lastPrismOffset = t.prismOffset;
    m_lastApplyOffset = t.applyOffset;
    const bool known = t.hasTarget && (t.targetType == 1 || t.targetType == 2 || t.targetType == 3 || t.targetFamily == 5);
    QString text = CLoadStr(25750).arg(QString::number(t.prismOffset * 1000.0, 'f', 1));
    if (t.modelFlag == 1 && t.applyOffset == 1) {
        text += QStringLiteral("0.0mm");
    } else if (known) {
        text = CLoadStr(15869) + t.targetName + QStringLiteral("  ")
            + CLoadStr(t.targetType == 2 || t.targetType == 3 ? 28867 : 28847)
            + Utility()->FormatLength(t.prismConstantMm, 0, UL_Millimetre, UL_Millimetre, 1);
    } else {
        text += CLoadStr(25751);
    }
    WriteNote(text);
}

void CTDSRaw::WriteRefLineStakeNote(const RawRefLineStake& s)
{
    WriteLine("--RefLineStake,SS%s,DS%s,SO%s,DO%s,SH%s,DH%s,SV%s,DV%s,PN%s,SY%s,DY%s,SX%s,DX%s,SZ%s,DZ%s,CF%s,"
              "DE%s,NM%s",
              F(s.storedStation).constData(), F(s.designStation).constData(), F(s.storedOffset).constData(),
              F(s.designOffset).constData(), F(s.storedRefHorizontal).constData(),
              F(s.designRefHorizontal).constData(), F(s.storedRefVertical).constData(),
              F(s.designRefVertical).constData(), F(s.pointId).constData(), F(s.storedNorth).constData(),
              F(s.designNorth).constData(), F(s.storedEast).constData(), F(s.designEast).constData(),
              F(s.storedElevation).constData(), F(s.designElevation).constData(), F(s.cutFill).constData(),
              F(s.asBuiltDescription).constData(), F(s.alignmentName).constData());
}

void CTDSRaw::WriteRefLineStakeNote(const QString& failure)
{
    WriteLine("--RefLineStake,%s", F(failure).constData());
}
