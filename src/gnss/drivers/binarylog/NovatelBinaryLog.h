#pragma once

// Protocol: the binary logs of the maker's OEM4/OEM5 firmware reference manuals.

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>

class G2Data;
class G2DataCorrection;
class G2DataPosition;
class G2DataSatelliteList;

// The binary logs of the NovAtel-style receivers: the frame (sync, header,
// body, CRC-32) and the three logs the drivers request in binary form. Every
// driver of the family reads its binary frames through here, so that a
// frame is taken only when it is whole and its CRC holds.
namespace novatel {

enum : int {
    kMsgBestPos = 42,
    kMsgPsrDop = 174,
    kMsgRefStation = 175,
    kMsgBaselineXyz = 686,
    kMsgSatVis2 = 1043,
    kMsgBestSats = 1194,
    kMsgRefStationInfo = 1325,
};

// The smallest header that still holds the fields read from it.
constexpr int kMinHeaderLength = 20;

struct BinaryFrame
{
    int headerLength = 0;
    int messageId = 0;
    int week = 0;
    std::uint32_t msOfWeek = 0;
    QByteArrayView body;
};

// True when the bytes begin with the three sync bytes (and hold more than
// the sync): the reader's test for "this is a binary frame".
bool LooksBinary(QByteArrayView bytes);

// True when the bytes are exactly one whole frame: sync, a header length
// that covers the header fields, a message length that ends the frame at the
// last byte given, and a matching CRC-32. The body views the given bytes.
bool ReadFrame(QByteArrayView bytes, BinaryFrame* out);

struct BestPos
{
    std::uint32_t status = 0;
    std::uint32_t type = 0;
    double latitude = 0;
    double longitude = 0;
    // Above the ellipsoid: the log's height plus its undulation.
    double height = 0;
    double sdLatitude = 0;
    double sdLongitude = 0;
    double sdHeight = 0;
    double differentialAge = 0;
    int satellitesUsed = 0;
};

struct PsrDop
{
    double pdop = 0;
    double hdop = 0;
    // The PRNs of the solution, as many as the log holds of its count.
    QList<int> prns;
};

// The correction format the station type of a REFSTATION log names.
QString RefStationFormat(std::uint32_t stationType);

struct BaselineXyz
{
    double dx = 0, dy = 0, dz = 0;
    double sdX = 0, sdY = 0, sdZ = 0;
};

struct RefStation
{
    std::uint32_t status = 0; // 0 valid
    double x = 0, y = 0, z = 0; // geocentric, m
    std::uint32_t health = 0;
    std::uint32_t stationType = 0;
    // Up to the first NUL of the field (five bytes in the log's layout; some
    // receivers fill its padding up to eight).
    QString stationId;
};

// One satellite of a SATVIS2 or BESTSATS log.
struct SatelliteEntry
{
    int system = 2; // satellite-system code (SatelliteSystem)
    int prn = 0;
    double elevation = 0; // degrees (SATVIS2)
    double azimuth = 0;   // degrees (SATVIS2)
    std::uint32_t status = 0; // BESTSATS: 0 used in the solution
};

// The satellites one system can see. Entries that the body does not hold
// whole are left out.
struct SatVis2
{
    int system = 2;
    QList<SatelliteEntry> satellites;
};

// The satellites of the best solution and whether each was used.
struct BestSats
{
    QList<SatelliteEntry> satellites;
};

// The reference station the corrections come from, as the receiver learnt it.
struct RefStationInfo
{
    double latitude = 0, longitude = 0, height = 0; // degrees, metres
    std::uint32_t stationType = 0;
    QString stationId;   // up to five characters
    QString antennaType; // up to 32 characters
};

// The satellite-system code of the logs' system numbers (GPS 0, GLONASS 1,
// SBAS 2, Galileo 5, BeiDou 6, QZSS 7); any other gives 2, no system.
int SatelliteSystem(std::uint32_t logSystem);
// The correction format text a REFSTATIONINFO station type names; empty for
// a type it does not know (the text then stays as it was).
QString RefStationInfoFormat(std::uint32_t stationType);

// Each is false when the frame is not that log or its body is too short.
bool DecodeBestPos(const BinaryFrame& frame, BestPos* out);
bool DecodeSatVis2(const BinaryFrame& frame, SatVis2* out);
bool DecodeBestSats(const BinaryFrame& frame, BestSats* out);
bool DecodeRefStationInfo(const BinaryFrame& frame, RefStationInfo* out);
bool DecodeRefStation(const BinaryFrame& frame, RefStation* out);
bool DecodePsrDop(const BinaryFrame& frame, PsrDop* out);
bool DecodeBaselineXyz(const BinaryFrame& frame, BaselineXyz* out);

// The solution-type code of the binary best-position numbers; a type number
// outside the table keeps previous. Fewer than four satellites give 2.
int SolutionTypeFromNumbers(std::uint32_t status, std::uint32_t type, int satellitesUsed, int previous);
// The same for the words of the ASCII log; an unknown word gives 2.
int SolutionTypeFromWords(const QString& status, const QString& type, int satellitesUsed);

// The vertical dilution from position and horizontal ones; a position
// dilution equal to the receiver's no-solution value (9999 on most boards)
// gives 0 for all three.
void DilutionOfPrecision(double pdop, double hdop, double* outPdop, double* outHdop, double* outVdop,
                         double noSolution = 9999.0);

// A BESTPOS into the working record: time stamp of its week and seconds
// (GPS time), solution type, and, only when the receiver computed a
// solution, the position less the antenna height and the correction age.
void StoreBestPos(const BinaryFrame& frame, const BestPos& position, double antennaHeight, G2Data& working);

// A REFSTATION into the correction record: the reference position (through
// the manager's conversion service, kept when there is none), the station
// identifier and the format its station type names.
void StoreRefStation(const RefStation& station, G2DataCorrection& correction);

// A BSLNXYZ into the position: the vector, and the precision matrix with the
// squared deviations on its diagonal and nothing beside it.
void StoreBaselineXyz(const BaselineXyz& baseline, G2DataPosition& position);
// A SATVIS2 into the list: the system's satellites above the horizon, their
// used flags kept; the others of that system go. False, the list untouched,
// when an elevation above the horizon is over 90 degrees or an azimuth
// outside 0 to 360 (or either is no number).
bool StoreSatVis2(const SatVis2& visible, G2DataSatelliteList& satellites);
// A BESTSATS into the list: each satellite's used flag.
void StoreBestSats(const BestSats& best, G2DataSatelliteList& satellites);

} // namespace novatel
