#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>

#include "gnss/core/G2Data.h"
#include "gnss/core/G2DataStatus.h"

// The binary "$@" blocks of the Pirella receivers: header, satellite
// numbers and one decoder per block number, shared by both generations.
// A block is read only inside its own length: a field, count or text that
// would run past it drops the whole block before anything is written.
namespace qbf {

constexpr int kHeaderSize = 14;
// The receiver lists at most this many satellites in its used list; larger
// counts are cut here rather than written past the table.
constexpr int kMaxPvtSatellites = 72;
constexpr double kDoNotUseFloat = -2.0e10;

// True for a frame longer than two bytes that starts with the sync bytes.
bool IsBlock(QByteArrayView frame);
// Bits 0-12 of the id; -1 for a frame too short to hold one.
int BlockNumber(QByteArrayView frame);
// PRN and system bit of a satellite number of the channel blocks.
void MapSatellite(int number, int* prn, int* system);

// What differs between the two generations.
struct Options
{
    bool usedSatelliteList = true; // 4008
    bool asciiIn = true;           // 4075
    bool correctionCount = true;   // 5919
    bool statusOnlyForRover = true;
    bool cellularStatus = false;   // 4055
    bool batteryStatus = false;    // 4083
    QString idleLinkText = QStringLiteral("Not receiving data");
    double degreesPerRadian = 57.295779513082195;

    static Options First() { return Options(); }
    static Options Second()
    {
        Options o;
        o.usedSatelliteList = o.asciiIn = o.correctionCount = false;
        o.statusOnlyForRover = false;
        o.cellularStatus = o.batteryStatus = true;
        o.idleLinkText = QStringLiteral("No data");
        o.degreesPerRadian = 57.295779513082320;
        return o;
    }
};

// The driver's side of the decoding: where the blocks write and what they
// ask of the program.
class Sink
{
public:
    virtual ~Sink() = default;
    virtual G2Data& Work() = 0;
    virtual G2DataHardware& Hardware() = 0;
    virtual double AntennaHeight() = 0;
    virtual bool DataLinkUp() = 0;
    virtual bool Rover() = 0;
    // 1 when the earth-centred position was converted.
    virtual int XyzToLlh(double x, double y, double z, double* lat, double* lon, double* height) = 0;
    virtual void EndOfEpoch() = 0;
    // "+MIPSTAT: 1," from the modem: the server link was closed by the peer.
    virtual void ServerLinkClosed() {}
    // The receiver's own modem: its state and error code.
    virtual void CellularStatus(unsigned, unsigned) {}
    // A PVTGeodetic block has just set lastFix.
    virtual void PositionDecoded() {}

    int pvtSatelliteCount = 0;
    int pvtSatelliteIds[kMaxPvtSatellites] = {};
    G2DataPosGeod lastFix;
    unsigned receiverUpTime = 0;
    unsigned lastCorrectionCount = 0;
};

enum class Result {
    Ignored,        // not a number we read
    Decoded,
    Dropped,        // its fields or counts run past the block
    ReceiverStatus, // decoded, and it answers the waiting "exeQBFOnce"
};

// frame: one whole frame as the port delivered it.
Result Decode(QByteArrayView frame, const Options& options, Sink& sink);

} // namespace qbf
