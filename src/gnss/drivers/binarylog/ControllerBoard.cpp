/*
 * Moves decoded receiver data into a driver's working data, with helpers for profile values, byte
 * strings and receive buffers. StoreBoardLog handles one binary frame per call, while TakeGsofPage
 * collects pages until a report is complete and then applies its records. DeliverFrames draws one
 * verdict from a batch of frames, and DropConsumed removes used bytes from a buffer. Buffers,
 * pages and working data belong to the caller.
 */
#include "gnss/drivers/binarylog/ControllerBoard.h"

#include <cstring>

#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Base.h"
#include "gnss/drivers/binarylog/GsofReport.h"
#include "gnss/drivers/binarylog/NovatelBinaryLog.h"
#include "gnss/drivers/binarylog/SensorTilt.h"

namespace board {

namespace {
constexpr int kRover = 4;
}

int InstrumentType()
{
    return driverServices().instrumentType ? driverServices().instrumentType() : kRover;
}

bool OneOf(std::uint32_t model, std::initializer_list<std::uint32_t> models)
{
    return std::find(models.begin(), models.end(), model) != models.end();
}

std::uint32_t Model(const G2Base& driver)
{
    // The profile's model takes precedence; the driver's own id counts only when there is no
    // profile.
    const structProfileG2* p = driver.GetProfile();
    return p ? p->Model : driver.m_ModelId;
}

int SelectedMask(const structProfileG2* p)
{
    if (p && p->Selected_Tolerance >= 0 && p->Selected_Tolerance < 3)
        return p->Tolerance[p->Selected_Tolerance].SVElevation;
    return 0;
}

// Taking ints lets a caller list values such as 0xFF, which a list of signed chars would reject as
// narrowing. Only the low byte is kept: 0x1FF becomes 0xFF.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v & 0xFF));
    return out;
}

QByteArray Text(const char* s, std::size_t size)
{
    // strnlen stops at the first zero or at size, so a field filled to its end without a
    // terminator is still read within its bounds.
    return s ? QByteArray(s, qsizetype(strnlen(s, size))) : QByteArray();
}

// Returns the message id once the log is stored, and 0 for a log that is not handled or not
// decoded. The satellite visibility log differs: it gives -1 when decoding or storing fails.
int StoreBoardLog(const novatel::BinaryFrame& f, double antenna, G2Data& working)
{
    G2DataSatelliteList& sats = working.m_Satellites;
    switch (f.messageId) {
    case novatel::kMsgBestPos: {
        novatel::BestPos b;
        if (!novatel::DecodeBestPos(f, &b))
            return 0;
        novatel::StoreBestPos(f, b, antenna, working);
        return f.messageId;
    }
    case novatel::kMsgPsrDop: {
        novatel::PsrDop d;
        if (!novatel::DecodePsrDop(f, &d))
            return 0;
        novatel::DilutionOfPrecision(d.pdop, d.hdop, &sats.m_Pdop, &sats.m_Hdop, &sats.m_Vdop, 10000.0);
        return f.messageId;
    }
    case novatel::kMsgBaselineXyz: {
        novatel::BaselineXyz b;
        if (!novatel::DecodeBaselineXyz(f, &b))
            return 0;
        novatel::StoreBaselineXyz(b, working.m_Position);
        working.m_Correction.SetBaselineLength(b.dx, b.dy, b.dz);
        return f.messageId;
    }
    case novatel::kMsgSatVis2: {
        novatel::SatVis2 v;
        if (!novatel::DecodeSatVis2(f, &v) || !novatel::StoreSatVis2(v, sats))
            return -1;
        return f.messageId;
    }
    case novatel::kMsgBestSats: {
        novatel::BestSats b;
        if (!novatel::DecodeBestSats(f, &b))
            return 0;
        novatel::StoreBestSats(b, sats);
        return f.messageId;
    }
    default: return 0;
    }
}

void TakeGsofPage(G2Base& driver, gsof::PageBuffer& pages, QByteArrayView packet, double antenna)
{
    // Any state but Complete ends here, so the working data is not touched by a partial report.
    if (pages.Take(packet) != gsof::PageBuffer::Complete)
        return;
    gsof::Effects effects;
    effects.correctionAge = true;
    effects.baselineLength = true;
    // The correction age (record 1) and baseline length (6) are the shared
    // decoder's effects; the tilt step is the sensor models' own.
    gsof::ApplyRecords(
        pages.Records(), driver.m_Working, antenna, [&driver] { driver.PublishPosition(G2NewPosition, G2NoticeIfNew); }, effects,
        [&driver](int type, QByteArrayView) {
            if (type == 2)
                ApplyPositionTilt(driver, driver.m_Working.m_Position);
        });
    // Cleared only after the records taken from it have been applied, so the next report starts
    // with an empty buffer.
    pages.Clear();
}

int DeliverFrames(const Frames& frames, int* verdict, const std::function<int(int, const QByteArray&, int*)>& parse)
{
    int result = 0;
    for (const auto& [kind, f] : frames) {
        // Starts afresh for each frame, so an earlier frame's verdict cannot carry over.
        int v = kNoReply;
        // The loop goes on after a verdict, so later frames are still parsed and the last verdict
        // wins: accepted, then refused, gives refused. With result 0, *verdict is left as the
        // caller had it.
        if (parse(kind, f, &v) == 1 && (v == kAccepted || v == kRefused)) {
            *verdict = v;
            result = 1;
        }
    }
    return result;
}

void DropConsumed(char* buffer, int& fill, int consumed)
{
    if (consumed <= 0)
        return;
    // The ranges can overlap, hence memmove. With fill 10 and consumed 4, bytes 4 to 9 move to 0
    // to 5 and fill becomes 6. consumed must not exceed fill, as the difference is turned into an
    // unsigned size.
    std::memmove(buffer, buffer + consumed, std::size_t(fill - consumed));
    fill -= consumed;
}

} // namespace board
