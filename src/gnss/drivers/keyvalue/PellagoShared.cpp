#include "gnss/drivers/keyvalue/PellagoShared.h"

#include <algorithm>

#include "gnss/config/structProfileG2.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2DataNTRIP.h"

namespace pellago {

QByteArray CorrectionFrame(QByteArrayView data)
{
    const qsizetype n = std::min<qsizetype>(data.size(), kMaxFrameData);
    const QByteArrayView chunk = data.first(n);
    QByteArray f("\xCC\x33\x00\x00\x01\x00", 6);
    G2BaseHelpers::WriteUInt16(f, 6, unsigned(n), ByteOrder::Little);
    f.append(chunk.data(), chunk.size());
    G2BaseHelpers::WriteUInt32(f, 8 + n, G2BaseHelpers::Crc32(chunk), ByteOrder::Little);
    return f;
}

int SendCorrectionData(G2Base& driver, const char* bytes, int count)
{
    if (!bytes || count <= 0) {
        const QByteArray f = CorrectionFrame({});
        driver.WritePort(f.constData(), int(f.size()));
        return 1;
    }
    for (int at = 0; at < count; at += kMaxFrameData) {
        const QByteArray f = CorrectionFrame(QByteArrayView(bytes + at, std::min(kMaxFrameData, count - at)));
        driver.WritePort(f.constData(), int(f.size()));
    }
    return 1;
}

int MarkOccupation(G2Base& driver, int kind, const char* information)
{
    const auto send = [&driver](const QByteArray& line) {
        return int(driver.SendCommandLine(line.constData(), 0, -1, 1, 1000));
    };
    int sum = 0;
    switch (kind) {
    case 0: sum = send("SET,DEVICE.RECORD.MARKER_START"); break;
    case 1: {
        sum = send("SET,DEVICE.RECORD.MARKER_STOP");
        const QByteArray info(information ? information : "");
        if (!info.isEmpty()) {
            const QByteArray line = "SET,DEVICE.RECORD.MARKER_INFO," + info;
            // Text that would split the line is not sent, and the mark fails.
            sum += IsSafeValue(info) && FitsCommandLine(line) ? send(line) : int(kRefused);
        }
        break;
    }
    case 2: sum = send("SET,DEVICE.RECORD.MARKER_CANCEL"); break;
    default: return 1;
    }
    return sum == 0 ? 1 : 0;
}

int GetBasePosition(G2Base& driver, G2DataPosGeod& base, double* latitude, double* longitude, double* height)
{
    base.m_Lat = base.m_Lon = base.m_Height = 0;
    if (driver.SendCommandLine("GET,GPS.BASE.POSITION", 0, -1, 1, 1000) != kAccepted)
        return 0;
    if (latitude)
        *latitude = base.m_Lat;
    if (longitude)
        *longitude = base.m_Lon;
    if (height)
        *height = base.m_Height;
    return 1;
}

int UpdateBaseline(G2Base& driver)
{
    G2DataPosition& pos = driver.m_Working.m_Position;
    G2DataCorrection& c = driver.m_Working.m_Correction;
    const structProfileG2* p = driver.GetProfile();
    const G2DataPosGeod& base = c.m_RefPos;
    if ((p && p->Correction.Mode == 1) || (base.m_Lat == 0 && base.m_Lon == 0 && base.m_Height == 0)) {
        pos.m_Baseline[0] = pos.m_Baseline[1] = pos.m_Baseline[2] = 0;
        c.ClearBaselineLength();
        return 0;
    }
    CGPSPosition* service = driverServices().positionService ? driverServices().positionService() : nullptr;
    double bx = 0, by = 0, bz = 0, rx = 0, ry = 0, rz = 0;
    // A busy conversion service leaves the last baseline standing.
    if (!service || service->LlhToXyz(base.m_Lat, base.m_Lon, base.m_Height, &bx, &by, &bz) != 1 ||
        service->LlhToXyz(pos.m_Geod.m_Lat, pos.m_Geod.m_Lon, pos.m_Geod.m_Height, &rx, &ry, &rz) != 1)
        return 1;
    pos.m_Baseline[0] = rx - bx;
    pos.m_Baseline[1] = ry - by;
    pos.m_Baseline[2] = rz - bz;
    c.SetBaselineLength(pos.m_Baseline[0], pos.m_Baseline[1], pos.m_Baseline[2]);
    return 1;
}

bool IsSafeValue(const QByteArray& value)
{
    return G2IsSafeCommandField(value, ",|\"", G2Base::kCommandSize);
}

bool FitsCommandLine(const QByteArray& line)
{
    // SendCommandLine's buffer: the text, CR LF and its end.
    return line.size() + 3 <= G2Base::kCommandSize;
}

bool LineFits(const QByteArray& line, const QList<QByteArray>& values)
{
    if (!FitsCommandLine(line))
        return false;
    for (const QByteArray& v : values)
        if (!IsSafeValue(v))
            return false;
    return true;
}

} // namespace pellago
