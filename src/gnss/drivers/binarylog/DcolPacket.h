#pragma once

// Protocol: the data-collector packets of GSOF boards (STX, status, type,
// length, data, 8-bit sum, ETX) and the records of their application files.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// The packets that configure a GSOF board: one application file of records
// per packet. Shared by the drivers of receivers built around such a board.
namespace dcol {

enum : int {
    kStx = 0x02,
    kEtx = 0x03,
    kGsofReport = 0x40,
    kAppFile = 0x64,
};

// Transmission 0, page 0 of 0, file format 3, device 0, start 1, factory 0.
constexpr int kAppFileHeaderSize = 7;
QByteArray AppFileHeader();

// STX, status 0, type, length, data, sum, ETX; empty when the data (with the
// header, when asked for) do not fit the one length byte.
QByteArray BuildDcolPacket(int packetType, QByteArrayView data, bool withHeader);

// The position-rate code (1 1 Hz, 2 2 Hz, 4 5 Hz) as the board's rate code.
int GsofRateCode(int positionRate);

// Output of one GSOF message on port 1 at the rate code.
QByteArray GsofOutputRecord(int gsofMessage, int rateCode);
// The same on the given port (0: the port the packet came in on).
QByteArray GsofOutputRecord(int gsofMessage, int rateCode, int port);
// Every output of the port off.
QByteArray OutputsOffRecord(int port);
// Correction output: message type 3 RTCM, 2 CMR; rate 3 on at 1 Hz, 0 off.
QByteArray CorrectionOutputRecord(int messageType, int port, int rateCode, int subType);
QByteArray AntennaRecord(double height);
QByteArray ElevationMaskRecord(int degrees);
QByteArray MaskCompanionRecord();
// Latitude and longitude in radians, height in metres.
QByteArray ReferenceStationRecord(int stationId, double latitude, double longitude, double height);

// One NMEA message type on the port at the rate code.
QByteArray NmeaOutputRecord(int messageType, int port, int rateCode);

// The board's frequency code of one output-rate bit (1 20 Hz ... 0x200000
// every 10 min); 0 (off) for anything that is not one of the listed bits.
int GetRateCode(unsigned rateBit);

// The NMEA read-back of the boards that cannot report their outputs: port 4,
// 19200 baud, every message off. The version is left as it is; always 1.
int GetNmeaOutput(int* version, int* port, int* baud, int* zda, int* gga, int* gsa, int* gsv, int* vtg, int* gll,
                  int* unused, int* rmc, int* gst);

// The packet cut into pieces of at most size bytes, in order.
QList<QByteArray> Pieces(QByteArrayView packet, int size);

} // namespace dcol
