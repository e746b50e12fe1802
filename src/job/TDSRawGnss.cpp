// Records of GNSS points, antennas, the coordinate system and the job's
// transformation.
#include "job/TDSRaw.h"

#include <cmath>

#include "job/RawFormat.h"
#include "job/RawGnssNotes.h"
#include "ui/units/CSurveyUtility.h"

// The static inside the function is built at the first call, so the hook can be set through the
// returned reference whatever the order of static initialisation elsewhere. It starts empty, and
// an empty std::function throws when called, so callers test it first.
std::function<void(CTDSRaw&)>& rawGnssPointNotes()
{
    static std::function<void(CTDSRaw&)> notes;
    return notes;
}

namespace {

// Used for text that sits between commas: a comma in the value would shift every later field. The
// returned array is a temporary, so its constData() is valid only until the end of the statement
// that calls F or T.
inline QByteArray F(const QString& s)
{
    return CTDSRaw::FieldText(s);
}
inline QByteArray T(const QString& s)
{
    return CTDSRaw::FreeText(s);
}
inline QString Q(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

// The point is not const because ClearDefaultDescription may change it, and that call has to come
// before GetDesc() is read for the line. Y is written as the northing and X as the easting, in
// that order.
void CTDSRaw::WriteGSRecord(Pnt& point)
{
    ClearDefaultDescription(point);
    WriteLine("GS,PN%s,N %.4f,E %.4f,EL%.4f,--%s", F(point.GetIdTxt()).constData(), point.GetY(), point.GetX(),
              point.GetZ(), T(point.GetDesc()).constData());
    NoteAfter(point);
}

void CTDSRaw::WriteGKRecord(Pnt& point)
{
    ClearDefaultDescription(point);
    StampIfOn();
    // An empty id still leaves a bare PN tag, so the fields behind it keep their positions for
    // readers that go by index, such as ExportPxlRecord.
    if (point.GetIdTxt().isEmpty())
        WriteLine("GK,PN,N %.4f,E %.4f,EL%.4f,--%s", point.GetY(), point.GetX(), point.GetZ(),
                  T(point.GetDesc()).constData());
    else
        WriteLine("GK,PN%s,N %.4f,E %.4f,EL%.4f,--%s", F(point.GetIdTxt()).constData(), point.GetY(), point.GetX(),
                  point.GetZ(), T(point.GetDesc()).constData());
    NoteAfter(point);
}

void CTDSRaw::WriteGORecord(const Pnt& point, double azimuth, double zenith, double slope, double instrumentHeight,
                            double targetHeight)
{
    // A slope distance of exactly zero means there is no offset to record. The test has no
    // tolerance, so even a tiny slope is written.
    if (slope == 0.0)
        return;
    WriteLine("GO,PN%s,AZ%s,ZE%s,SD%.4f,HI%.3f,HR%.3f,--", F(point.GetIdTxt()).constData(),
              F(FormatAngle(azimuth)).constData(), F(FormatAngle(zenith)).constData(), slope, instrumentHeight,
              targetHeight);
}

// The time of day comes packed as hhmmss.ssss. For 142537.25, h is 14, m is floor(2537.25 * 0.01)
// = 25 and s is 37.25, which prints as 14:25:37.2500.
void CTDSRaw::WriteEPRecord(double timeOfDay, double latitude, double longitude, double height, double devNorth,
                            double devEast, double devVertical, double hdop, double vdop, int mode)
{
    StampIfOn();
    const double h = std::floor(timeOfDay * 0.0001);
    const double m = std::floor((timeOfDay - 10000.0 * h) * 0.01);
    const double s = timeOfDay - 10000.0 * h - 100.0 * m;
    // The long form gives the north and east deviations apart, the short one joins them: 0.003 and
    // 0.004 become RH0.0050. The short line therefore has one field less, and GM moves from index
    // 10 to index 9. ExportPxlRecord tells the two apart by the tags at 5 and 6, so changes to
    // either layout must be made there too.
    if (m_epLongForm)
        WriteLine("EP,TM%02.0f:%02.0f:%07.4f,LA%.11f,LN%.11f,HT%.4f,RN%.4f,RE%.4f,RV%.4f,DH%.1f,DV%.1f,GM%d,CL1", h, m,
                  s, latitude, longitude, height, devNorth, devEast, devVertical, hdop, vdop, mode);
    else
        WriteLine("EP,TM%02.0f:%02.0f:%07.4f,LA%.11f,LN%.11f,HT%.4f,RH%.4f,RV%.4f,DH%.1f,DV%.1f,GM%d,CL1", h, m, s,
                  latitude, longitude, height, std::sqrt(devNorth * devNorth + devEast * devEast), devVertical, hdop,
                  vdop, mode);
}

void CTDSRaw::WriteBLRecord(const Pnt& point, double dx, double dy, double dz, double devNorth, double devEast,
                            double devVertical, int mode)
{
    // A baseline with all three components zero stands for no baseline, and no record is written.
    // One component other than zero is enough to write it.
    if (dx == 0.0 && dy == 0.0 && dz == 0.0)
        return;
    // Fields follow the description here, so it loses its commas too.
    WriteLine("BL,DCROVER,PN%s,DX%.4f,DY%.4f,DZ%.4f,--%s,GM%d,CL1,HP%.3f,VP%.3f", F(point.GetIdTxt()).constData(), dx,
              dy, dz, F(point.GetDesc()).constData(), mode, std::sqrt(devNorth * devNorth + devEast * devEast),
              devVertical);
}

// Takes the six distinct elements of a symmetric 3x3 matrix, row by row from the diagonal. If all
// six are zero there is no covariance to report and the line is left out.
void CTDSRaw::WriteCVRecord(double xx, double xy, double xz, double yy, double yz, double zz, int satellites)
{
    if (xx == 0.0 && xy == 0.0 && xz == 0.0 && yy == 0.0 && yz == 0.0 && zz == 0.0)
        return;
    WriteLine("CV,DCROVER,SV%d,SC1,XX%.11f,XY%.11f,XZ%.11f,YY%.11f,YZ%.11f,ZZ%.11f", satellites, xx, xy, xz, yy, yz,
              zz);
}

// With remember at 1 the reduced height and description are kept, and a later call with the same
// pair writes nothing: heights of 2.0, 2.0 and 1.8 with one antenna give two AH records. With 0
// the record is always written and the kept pair is left alone.
void CTDSRaw::WriteAntennaRecord(double reducedHeight, double measuredHeight, int remember, const RawAntenna& antenna)
{
    QString note;
    if (!antenna.hasAntenna) {
        note = QStringLiteral("Antenna: No information");
    } else if (antenna.hasMark) {
        // The note is itself a comma-separated list, so each text value goes through F. True=
        // stays empty when the antenna has no height, and the NGS id is limited to 20 characters.
        note = Q(rawfmt::format("Antenna: Desc=%s,True=%s,Meas=%s,ARP_V=%.1fmm,ARP_H=%.1fmm,NGS_ID=\"%s\","
                                "NGS_L1=%.1fmm,NGS_L2=%.1fmm",
                                F(antenna.description).constData(),
                                antenna.hasHeight ? F(LengthText(reducedHeight)).constData() : "",
                                F(LengthText(measuredHeight)).constData(), antenna.arpVerticalMm,
                                antenna.arpHorizontalMm, F(antenna.ngsId.left(20)).constData(), antenna.ngsL1Mm,
                                antenna.ngsL2Mm));
    }
    // The heights are compared exactly, and this return comes before both the note and the AH
    // line, so the two are written or left out together.
    if (reducedHeight == m_lastAntennaHeight && antenna.description == m_lastAntennaDesc && remember != 0)
        return;
    int dc = 1;
    if (remember == 1) {
        m_lastAntennaHeight = reducedHeight;
        m_lastAntennaDesc = antenna.description;
        dc = 2;
    }
    WriteNote(note);
    WriteLine("AH,DC%d,MA%.3f,ME2,RA%.3f", dc, measuredHeight, reducedHeight);
}

void CTDSRaw::WriteBPRecord(const Pnt* point, double latitude, double longitude, double height)
{
    // Without a point the record names PN0, and the position is written all the same.
    if (point)
        WriteLine("BP,PN%s,LA%.11f,LN%.11f,HT%.4f,SG0", F(point->GetIdTxt()).constData(), latitude, longitude, height);
    else
        WriteLine("BP,PN0,LA%.11f,LN%.11f,HT%.4f,SG0", latitude, longitude, height);
}

void CTDSRaw::WriteBaseSetup(Pnt* point, double reducedHeight, double measuredHeight, const RawAntenna& antenna,
                             double latitude, double longitude, double height)
{
    // Passing 0 for remember keeps the base antenna out of the pair that WriteGnssPoint compares
    // with. Otherwise a base setup between two points would make the rover's unchanged antenna
    // appear again.
    WriteAntennaRecord(reducedHeight, measuredHeight, 0, antenna);
    WriteBPRecord(point, latitude, longitude, height);
    if (point)
        WriteGSRecord(*point);
}

int CTDSRaw::WriteCSRecord(const QString& group, const QString& key)
{
    return WriteLine("CS,CO3,ZG%s,ZN%s,DN", F(group).constData(), F(key).constData());
}

void CTDSRaw::WriteHARecord(const RawTransformValues& t)
{
    // Only method 2 carries values. Any other method still writes the record, as an identity: no
    // shift, no rotation and a scale of 1, since a scale of 0 would collapse the coordinates.
    if (t.method == 2)
        WriteLine("HA,N %.4f,E %.4f,TH%.4f,TE%.4f,RT%.9f,SC%.10f", t.originNorth, t.originEast, t.translationNorth,
                  t.translationEast, t.rotation, t.scale);
    else
        WriteLine("HA,N %.4f,E %.4f,TH%.4f,TE%.4f,RT%.9f,SC%.10f", 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
}

int CTDSRaw::WriteVerticalAdjustmentRecord(const RawTransformValues& t, const QString& modelName)
{
    // When the method is not 2, all five numbers become zero, which adds nothing to a height. The
    // model name is written in both cases.
    const bool on = t.method == 2;
    return WriteLine("VA,PV3,N %.4f,E %.4f,LZ%.4f,SO%.5f,SA%.5f,GN%s", on ? t.originNorth : 0.0, on ? t.originEast : 0.0,
              on ? t.verticalConstant : 0.0, on ? t.slopeNorth : 0.0, on ? t.slopeEast : 0.0,
              F(modelName).constData());
}

// Writes one point as a block: notes first, then antenna, position, baseline, covariance and
// offset records, and the GK or GS record last. The records before it supply the context for the
// point; ExportPxlRecord, for one, takes the quality digits of a GS line from the EP line ahead of
// it.
void CTDSRaw::WriteGnssPoint(Pnt& point, double reducedHeight, double measuredHeight, double timeOfDay,
                             RawGnssStatistics st, const RawAntenna& antenna, double offsetAzimuth,
                             double offsetZenith, double offsetSlope, double instrumentHeight, double targetHeight,
                             int gk, int toleranceOverride, double offsetHorizontal, double offsetVertical)
{
    if (const auto& notes = rawGnssPointNotes())
        notes(*this);

    QString rt;
    if (!st.rtStatistics) {
        rt = QStringLiteral("GNSS Statistics RT: Not Active");
    } else {
        // A second solution of -1 means none, and the whole SolutionPyrlo entry is dropped instead
        // of printing -1.
        const std::string solutionPart =
            st.secondSolution != -1 ? rawfmt::format(",SolutionPyrlo=%d", st.secondSolution) : std::string();
        std::string refPart;
        // The reference station is described only for these three solution types. For others
        // refPart stays empty and vanishes from the note.
        if (st.solutionType == 32 || st.solutionType == 2048 || st.solutionType == 32768) {
            CSurveyUtility* u = Utility();
            refPart = rawfmt::format(",RefID=%s,RefLat=%s,RefLon=%s,RefHgt=%s,RefFormat=%s", F(st.baseId).constData(),
                                     F(u->FormatAngle(st.baseLatitude, 0, UA_DecDeg, UA_DmsPrefix1, -1)).constData(),
                                     F(u->FormatAngle(st.baseLongitude, 0, UA_DecDeg, UA_DmsPrefix2, -1)).constData(),
                                     F(LengthText(st.baseHeight)).constData(), F(st.correctionFormat).constData());
        }
        std::string tiltPart, compPart;
        // nethraTilt takes precedence: the note then names the compensation but gives no tilt
        // angle, even if tiltPresent is set.
        if (st.nethraTilt) {
            compPart = ",TiltCompensated=NethraSMC";
        } else if (st.tiltPresent) {
            tiltPart = rawfmt::format(",Tilt=%.2f", st.tiltAngle);
            compPart = rawfmt::format(",TiltCompensated=%s", st.tiltCompensated ? "Yes" : "No");
        }
        const double sigmaH = std::sqrt(st.sigmaNorth * st.sigmaNorth + st.sigmaEast * st.sigmaEast);
        rt = Q(rawfmt::format("GNSS Statistics RT: Obs=%d,Solution=%s%s,PDOPMax=%.2f,SVMin=%d,StdDevH=%s,StdDevV=%s%s,"
                              "MountPoint=%s%s%s",
                              st.observations, F(st.solutionText).constData(), solutionPart.c_str(), st.pdopMax,
                              st.satelliteMin, F(LengthText(sigmaH)).constData(),
                              F(LengthText(st.sigmaVertical)).constData(), refPart.c_str(),
                              F(st.mountPoint).constData(), tiltPart.c_str(), compPart.c_str()));
    }

    QString pp, ppTime;
    // The duration is divided by a floating-point 60000, so 90000 ms gives 1.5min and not a whole
    // minute.
    if (!st.ppStatistics)
        pp = QStringLiteral("GNSS Statistics PP: Not Active");
    else
        pp = Q(rawfmt::format("GNSS Statistics PP: File=%s,Time=%.1fmin,SVMin=%d", F(st.ppFile).constData(),
                              st.ppDurationMs / 60000.0, st.ppSatelliteMin));
    // Tagged points get their time span even without post-processing statistics, so this note can
    // follow a "Not Active" one.
    if (st.ppStatistics || st.onPozTagging)
        ppTime = Q(rawfmt::format("PP Time: StartWeek=%d,StartSec=%.1f,StopWeek=%d,StopSec=%.1f", st.startWeek,
                                  st.startSeconds, st.stopWeek, st.stopSeconds));
    WriteNote(rt);
    WriteNote(pp);
    if (!ppTime.isEmpty())
        WriteNote(ppTime);
    if (toleranceOverride == 1)
        WriteLine("--%s", "GNSS stored point exceeds tolerance - user overrode tolerance control");

    WriteAntennaRecord(reducedHeight, measuredHeight, 1, antenna);
    // Lengths are converted to the job's unit here, while the latitude, longitude and DOP values
    // go out as they are.
    WriteEPRecord(timeOfDay, st.latitude, st.longitude, ToJobLength(st.height), ToJobLength(st.sigmaNorth),
                  ToJobLength(st.sigmaEast), ToJobLength(st.sigmaVertical), st.hdop, st.vdop, st.modeCode);
    WriteBLRecord(point, ToJobLength(st.baseline[0]), ToJobLength(st.baseline[1]), ToJobLength(st.baseline[2]),
                  ToJobLength(st.sigmaNorth), ToJobLength(st.sigmaEast), ToJobLength(st.sigmaVertical), st.modeCode);
    const double* c = st.covariance;
    // Indices 0, 1, 2, 4, 5 and 8 are the diagonal and upper half of the matrix stored by rows; 3,
    // 6 and 7 would repeat 1, 2 and 5.
    WriteCVRecord(c[0], c[1], c[2], c[4], c[5], c[8], st.satelliteMin);
    WriteGORecord(point, offsetAzimuth, offsetZenith, offsetSlope, instrumentHeight, targetHeight);

    // Offsets under a millesimal of the unit count as none for the note below: 0.0004 becomes 0,
    // 0.001 stays. The GO record above has already used the unrounded slope.
    auto zeroed = [](double v) { return std::fabs(v) < 0.001 ? 0.0 : v; };
    const double sd = zeroed(offsetSlope);
    double hd = zeroed(offsetHorizontal);
    double vd = zeroed(offsetVertical);
    // Entered horizontal or vertical parts win; they are derived only when both are missing. A
    // slope of 10 at a zenith angle of 60 degrees gives hd = 8.6603 and vd = 5.0000.
    if (sd != 0.0 && hd == 0.0 && vd == 0.0) {
        // The horizontal and vertical parts of the slope distance at the
        // zenith angle, as a 3D traverse from a zero point gives them.
        const double z = offsetZenith * M_PI / 180.0;
        hd = sd * std::sin(z);
        vd = sd * std::cos(z);
    }
    if (hd != 0.0 || vd != 0.0)
        WriteNote(Q(rawfmt::format("User Entered GNSS Offset,PN%s,AZ%s,HD%.4f,VD%.4f,--", F(point.GetIdTxt()).constData(),
                                   F(FormatAngle(offsetAzimuth)).constData(), hd, vd)));

    if (gk)
        WriteGKRecord(point);
    else
        WriteGSRecord(point);
}
