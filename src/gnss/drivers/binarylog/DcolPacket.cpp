/*
 * Builds the packets and application-file records that set up a GSOF board, as plain byte arrays;
 * nothing here sends or keeps state. A caller joins one or more records, has BuildDcolPacket wrap
 * them, and cuts the result with Pieces when its link carries only short frames. The rate
 * functions translate the program's rate codes into those the records carry.
 */
#include "gnss/drivers/binarylog/DcolPacket.h"

#include <cstdio>

#include "gnss/core/G2BaseHelpers.h"

namespace dcol {

namespace {

using H = G2BaseHelpers;

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    out.reserve(qsizetype(values.size()));
    for (int v : values)
        out.append(char(v & 0xFF));
    return out;
}

void appendDouble(QByteArray& out, double v)
{
    H::WriteDouble(out, out.size(), v, ByteOrder::Big);
}

} // namespace

QByteArray AppFileHeader()
{
    return bytes({0, 0, 0, 3, 0, 1, 0});
}

QByteArray BuildDcolPacket(int packetType, QByteArrayView data, bool withHeader)
{
    // The header counts towards the length byte, so with it at most 248 bytes of records fit.
    const qsizetype length = data.size() + (withHeader ? kAppFileHeaderSize : 0);
    if (length > 255)
        return {};
    QByteArray p = bytes({kStx, 0, packetType, int(length)});
    if (withHeader)
        p += AppFileHeader();
    p += data;
    // The sum leaves out STX and runs from the status to the last data byte. Type 0x64 with data
    // 10, 1, 0 and no header gives 0 + 100 + 3 + 11 = 114.
    p += char(H::ByteSum(p, 1, int(p.size()) - 1));
    p += char(kEtx);
    return p;
}

int GsofRateCode(int positionRate)
{
    switch (positionRate) {
    case 2: return 11;
    case 4: return 2;
    default: return 3;
    }
}

QByteArray GsofOutputRecord(int gsofMessage, int rateCode)
{
    return GsofOutputRecord(gsofMessage, rateCode, 1);
}

QByteArray GsofOutputRecord(int gsofMessage, int rateCode, int port)
{
    // The second byte of a record counts the bytes after it, here 6; it must follow any change to
    // the list.
    return bytes({7, 6, 10, port, rateCode, 0, gsofMessage, 0});
}

QByteArray OutputsOffRecord(int port)
{
    return bytes({7, 4, 255, port, 0, 0});
}

QByteArray NmeaOutputRecord(int messageType, int port, int rateCode)
{
    return bytes({7, 8, messageType, port, rateCode, 0, 0, 0, 0, 0});
}

int GetRateCode(unsigned rateBit)
{
    switch (rateBit) {
    case 1: return 13;
    case 2: return 1;
    case 4: return 2;
    case 8: return 11;
    case 16: return 3;
    case 32: return 4;
    case 64: return 5;
    case 128: return 6;
    case 256: return 12;
    case 512: return 7;
    case 1024: return 8;
    case 0x80000: return 9;
    case 0x200000: return 10;
    default: return 0;
    }
}

int GetNmeaOutput(int*, int* port, int* baud, int* zda, int* gga, int* gsa, int* gsv, int* vtg, int* gll,
                  int* unused, int* rmc, int* gst)
{
    // A caller may pass null for a value it does not want.
    const auto put = [](int* out, int v) {
        if (out)
            *out = v;
    };
    put(port, 4);
    put(baud, 0x2000);
    for (int* rate : {zda, gga, gsa, gsv, vtg, gll, unused, rmc, gst})
        put(rate, 0);
    return 1;
}

QByteArray CorrectionOutputRecord(int messageType, int port, int rateCode, int subType)
{
    return bytes({7, 8, messageType, port, rateCode, 0, subType, 0, 0, 0});
}

QByteArray AntennaRecord(double height)
{
    // Length 12 is the 8-byte height and the four closing bytes.
    QByteArray r = bytes({8, 12});
    appendDouble(r, height);
    return r + bytes({0, 0, 0, 255});
}

QByteArray ElevationMaskRecord(int degrees)
{
    return bytes({1, 8, degrees, 1, 0x63, 0, 0, 1, 0, 0});
}

QByteArray MaskCompanionRecord()
{
    return bytes({10, 1, 0});
}

QByteArray ReferenceStationRecord(int stationId, double latitude, double longitude, double height)
{
    // Length 37 is 2 zeros, 8 characters of name, three 8-byte doubles, the 2-byte id and its low
    // byte.
    QByteArray r = bytes({3, 37, 0, 0});
    // The zeroed buffer pads the name: station 12 gives '1', '2' and six zeros. Only the first
    // eight characters are sent.
    char name[16] = {};
    std::snprintf(name, sizeof name, "%d", stationId);
    r.append(name, 8);
    appendDouble(r, latitude);
    appendDouble(r, longitude);
    appendDouble(r, height);
    H::WriteUInt16(r, r.size(), unsigned(stationId) & 0xFFFFu, ByteOrder::Big);
    r.append(char(stationId & 0xFF));
    return r;
}

QList<QByteArray> Pieces(QByteArrayView packet, int size)
{
    QList<QByteArray> out;
    // 250 bytes at size 100 give 100, 100 and 50. A size of 0 or less gives an empty list, not an
    // endless loop.
    for (qsizetype at = 0; size > 0 && at < packet.size(); at += size)
        out.append(packet.sliced(at, std::min<qsizetype>(size, packet.size() - at)).toByteArray());
    return out;
}

} // namespace dcol
