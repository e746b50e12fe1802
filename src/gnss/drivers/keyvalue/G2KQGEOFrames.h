#pragma once

// Protocol: the KQ GEO receivers' "$$KQ" command frames.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

struct structProfileG2;

// The "$$KQ" frames and the payloads the driver sends. Pure functions, so
// that the byte layouts can be checked without a receiver.
namespace kqgeo {

constexpr int kHeaderSize = 8;
constexpr int kFrameOverhead = 10;
constexpr int kFrameBuffer = 2000;
constexpr int kMaxSendPayload = 1024;
constexpr int kMaxPayload = kFrameBuffer - kFrameOverhead;

enum Command : int {
    kPlain = 101,
    kRoverNtrip = 104,
    kBase = 105,
    kRoverRadio = 106,
    kCorrection = 109,
    kInternetInput = 110,
    kSensor = 130,
    kAntenna = 131,
    kTiltCalibration = 132,
    kCompassCalibration = 133,
    kSensorSwitch = 134,
    kBatteryVoltage = 201,
    kGsmState = 202,
    kIdentification = 203,
    kState = 210,
    kSourcetable = 211,
    kBatteryPercent = 221,
};

// Ones'-complement sum over little-endian words; a trailing odd byte is the
// high half of its word.
std::uint16_t FrameChecksum(QByteArrayView bytes);
// "$$KQ1", number, length, payload, checksum; empty above kMaxPayload.
QByteArray BuildFrame(int command, QByteArrayView payload);

// The values several payloads share, taken from the profile and the driver.
struct Shared
{
    int elevationCode = 15;
    float antennaHeight = 0;
    int roverLink = 1;
    int baseLink = 1;
    int roverFormat = 0;
    int baseFormat = 1;
    int channel = 0;
    int power = 0;
    int logging = 0;
};

int ElevationMaskCode(int degrees);
int RoverLinkCode(int correctionMode);
int BaseLinkCode(int correctionMode);
int RoverFormatCode(int message);
int BaseFormatCode(int message);
QByteArray FormatText(int format);

// A payload, or the name of the profile text that does not fit its field.
struct Payload
{
    QByteArray bytes;
    QString tooLong;
    bool ok() const { return tooLong.isEmpty(); }
};

Payload PlainPayload(const Shared& s);
// full: every field (NTRIP through the modem); otherwise only the head and
// the format text (the controller's internet link).
Payload RoverNtripPayload(const Shared& s, const structProfileG2& p, int format, bool full);
// withTexts: the network server through the modem; otherwise radio only.
Payload RoverRadioPayload(const Shared& s, const structProfileG2& p, bool withTexts);
Payload BasePayload(const Shared& s, const structProfileG2& p, double latitude, double longitude, double height,
                    bool withTexts);
Payload SourcetablePayload(const structProfileG2& p);
Payload AntennaPayload(float antennaHeight);

// The credential texts of a profile as they go on the wire, for the trace's
// secret list (empty texts left out).
QList<QByteArray> Credentials(const structProfileG2& p);

// Millivolts to "%.0f%%" of the charge, kept within 0 to 100.
QString BatteryFromMillivolts(std::uint32_t millivolts);
QString BatteryFromPercent(int percent);

} // namespace kqgeo
