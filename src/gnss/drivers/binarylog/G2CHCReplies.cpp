// The CHC reply parser: the controller's "$$" replies, the board's output
// joined from "RG"/"RH" frames, and its three kinds of output (NovAtel
// binary logs, NMEA sentences, GSOF reports).
#include "gnss/drivers/binarylog/G2CHC.h"

#include <cmath>
#include <cstring>

#include "gnss/core/G2Texts.h"
#include "gnss/drivers/binarylog/NovatelBinaryLog.h"

namespace {

// Reads byte i as 0 to 255. Plain char may be signed, and a byte such as 0x8C would then turn
// negative in the sums below. The index is unchecked, so callers test the size first.
unsigned u8(QByteArrayView b, qsizetype i)
{
    return static_cast<unsigned char>(b[i]);
}

// What the module reports while it brings up the caster link.
QString gsmStateText(int state)
{
    // State 1 and values above 7 have no text; the caller then leaves the wait text as it is.
    switch (state) {
    case 0: return G2Text(92840);
    case 2: return G2Text(92841);
    case 3: return G2Text(92842);
    case 4: return G2Text(92843);
    case 5: return G2Text(92844);
    case 6: return G2Text(92845);
    case 7: return G2Text(92846);
    default: return QString();
    }
}

// Replies accepted by their code alone. They are sorted out before the value byte is read, so they
// may be shorter than replies that carry one.
bool acceptedModuleCode(int code)
{
    switch (code) {
    case 43: case 82: case 86: case 87: case 88: case 89: case 93: case 94: case 95: case 96:
    case 102: case 105: case 107: case 109: case 117: case 120: case 130: case 132: case 134: case 136:
        return true;
    default:
        return false;
    }
}

// Bytes of the buffer's first message when it is whole; 0 while it is not;
// -1 when the first byte starts no message the board sends.
qsizetype messageSize(QByteArrayView b)
{
    const unsigned first = u8(b, 0);
    if (first == 0x02) {
        if (b.size() < 4)
            return 0;
        // Four bytes of head, the data, a checksum byte and an end byte: a length byte of 10 makes
        // a 16-byte packet.
        const qsizetype size = qsizetype(u8(b, 3)) + 6;
        if (b.size() < size)
            return 0;
        // A wrong end or sum: this 0x02 was no packet start.
        return G2BaseHelpers::VerifyChecksum(b.first(size), int(size)) == 1 ? size : -1;
    }
    if (first == 0xAA) {
        if (b.size() >= 2 && u8(b, 1) != 0x44)
            return -1;
        if (b.size() >= 3 && u8(b, 2) != 0x12)
            return -1;
        if (b.size() < 10)
            return 0;
        const int header = int(u8(b, 3));
        // Header, body and four CRC bytes: a 28-byte header with a 72-byte body gives 104. A size
        // beyond the output buffer could not be completed by waiting, so it gets -1 rather than 0.
        const qsizetype size = header + qsizetype(u8(b, 8) | (u8(b, 9) << 8)) + 4;
        if (header < novatel::kMinHeaderLength || size > G2CHC::kOutputSize)
            return -1;
        if (b.size() < size)
            return 0;
        // A wrong CRC: the sync bytes were part of other data.
        return G2BaseHelpers::Crc32(size - 4, b.data()) ==
                       G2BaseHelpers::ReadUInt32(b, size - 4, ByteOrder::Little)
                   ? size
                   : -1;
    }
    if (first == '$') {
        if (b.size() < 2)
            return 0;
        if (b[1] != 'G')
            return -1;
        // A sentence has no length field; until its CR LF arrives the answer is 0 and the bytes
        // stay buffered.
        const qsizetype end = b.indexOf(QByteArrayView("\r\n"));
        return end < 0 ? 0 : end + 2;
    }
    return -1;
}

} // namespace

// Returns 1 when the bytes answer a command, with the outcome in verdict, and 0 for stream data, a
// cut-off or foreign frame, or a framed reply that does not match the pending command.
// Identification returns 1 with verdict untouched until its last part is in.
int G2CHC::ProcessReceivedData(const char* bytes, int length, int* verdict)
{
    // The exchange takes and clears the request in one step, so a reset asked for a moment later
    // is kept for the next call. It comes before the empty-input return, so a call without bytes
    // carries it out too.
    if (m_outputReset.exchange(false))
        m_outputFill = 0;
    if (m_identityReset.exchange(false)) {
        std::memset(m_identity, 0, sizeof m_identity);
        m_identityParts = 0;
    }
    if (!bytes || length <= 0)
        return 0;
    int ignored = kNoReply;
    if (!verdict)
        verdict = &ignored;
    const QByteArrayView frame(bytes, length);
    if (length < 6 || !frame.startsWith("$$")) {
        if (length >= 11 && frame.startsWith("\r\n<OK\r\n[COM")) {
            *verdict = kAccepted;
            return 1;
        }
        return 0;
    }
    const int n = int(u8(frame, 5));
    // A frame cut short carries no data to trust.
    if (length < 6 + n)
        return 0;
    return readFrame(frame, frame.sliced(2, 2), frame.sliced(6, n), verdict);
}

// Sorts a frame by its name. RG and RH data is taken at any time; other names count only while the
// pending command has the same name, with VI answering VS, so a late reply is not credited to a
// command of another name.
int G2CHC::readFrame(QByteArrayView frame, QByteArrayView name, QByteArrayView data, int* verdict)
{
    // The view "last" points into "pending", which therefore has to be a local that outlives it. A
    // pending command without "$$" leaves "last" empty, and it then matches no name.
    const QByteArray pending = PendingCommand();
    const QByteArrayView last =
        pending.size() >= 6 && pending.startsWith("$$") ? QByteArrayView(pending).sliced(2, 2) : QByteArrayView();
    const int n = int(data.size());
    if (name == "RG") {
        // RG and RH share m_output. On a change of kind the unfinished rest of the other stream is
        // dropped, or the two would be joined.
        if (m_streamKind != 1)
            m_outputFill = 0;
        m_streamKind = 1;
        if (n == 0) {
            if (last == "RG") {
                *verdict = kAccepted;
                return 1;
            }
            return 0;
        }
        takeStream(data);
        return 0;
    }
    if (name == "RH") {
        if (m_streamKind != 2)
            m_outputFill = 0;
        m_streamKind = 2;
        if (n > 0) {
            if (m_outputFill + n > kOutputSize)
                m_outputFill = 0;
            std::memcpy(m_output + m_outputFill, data.data(), std::size_t(n));
            m_outputFill += n;
            // The first byte gives the block size in eights, plus 10: a 12 there means complete at
            // 106 bytes. Blocks are counted, not decoded; the last of the batch (count 1 before
            // the decrement) wakes the batch thread.
            if (m_outputFill == 8 * int(static_cast<unsigned char>(m_output[0])) + 10) {
                if (m_batchCount.load() == 1)
                    signalBump();
                --m_batchCount;
                m_outputFill = 0;
            }
        }
        return 0;
    }
    for (const char* plain : {"RK", "RM", "RZ", "FY", "SG", "SJ", "ST", "SW", "VR"})
        if (name == plain) {
            if (last != name)
                return 0;
            *verdict = kAccepted;
            return 1;
        }
    if (name == "SD") {
        if (last != "SD")
            return 0;
        if (n == 5) {
            // Maps raw 66 to 80 onto 0 to 100 percent, then clamps: 73 gives 50%, 80 gives 100%,
            // 66 or less shows 10%.
            const double level = std::clamp((double(u8(data, 1)) - 66.0) * 100.0 / 14.0, 10.0, 100.0);
            m_Hardware.m_Battery[1] = QString::asprintf("%.0f%%", level);
            *verdict = kAccepted;
        } else {
            *verdict = kRefused;
        }
        return 1;
    }
    if (name == "SI") {
        if (last != "SI")
            return 0;
        return readIdentification(data, verdict);
    }
    if (name == "VI") {
        if (last != "VS" || n < 6)
            return 0;
        return readModuleReply(frame, n, verdict);
    }
    return 0;
}

// Frames cut the board's output anywhere: a message may span several frames, and a frame may hold
// several messages. What is incomplete at the end moves to the front of m_output for the next
// call.
void G2CHC::takeStream(QByteArrayView data)
{
    // A frame brings at most 255 bytes, so with the fill back at 0 the copy fits the buffer. The
    // unfinished message is lost, and the scan below looks for the next start.
    if (m_outputFill + data.size() > kOutputSize)
        m_outputFill = 0;
    std::memcpy(m_output + m_outputFill, data.data(), std::size_t(data.size()));
    m_outputFill += int(data.size());

    // Whole messages first, so that decoding cannot touch the buffer they
    // are cut from.
    QList<QByteArray> messages;
    qsizetype at = 0;
    while (at < m_outputFill) {
        const qsizetype size = messageSize(QByteArrayView(m_output + at, m_outputFill - at));
        if (size == 0)
            break;
        if (size < 0) {
            // Not the start of a message: look again one byte on.
            ++at;
            continue;
        }
        messages.append(QByteArray(m_output + at, size));
        at += size;
    }
    if (at > 0) {
        std::memmove(m_output, m_output + at, std::size_t(m_outputFill - at));
        m_outputFill -= int(at);
    }
    // Wakes the batch thread with ten messages still due, ahead of the batch's end, whereas RH
    // waits for the last block. The count is compared before this call's messages are taken off.
    if (m_batchCount.load() == 10)
        signalBump();
    for (const QByteArray& m : messages) {
        --m_batchCount;
        decodeMessage(m);
    }
}

void G2CHC::publishEpoch()
{
    // The receiver has no tilt sensor: its epochs are not held to a tilt
    // limit, which a position's defaults would fail every one of.
    m_Working.m_Position.SetTilt(0.0, 0.0, 0, 0.0);
    PublishPosition(G2NewPosition, G2NoticeIfNew);
}

// The first byte is enough to choose the decoder, since messageSize lets through only 0x02, 0xAA
// and "$G" starts. The default case is therefore NMEA, whose size includes the CR LF cut off here.
void G2CHC::decodeMessage(QByteArrayView m)
{
    switch (u8(m, 0)) {
    case 0x02:
        if (m_gsofPages.Take(m) == gsof::PageBuffer::Complete) {
            gsof::ApplyRecords(m_gsofPages.Records(), m_Working, antennaHeight(), [this] { publishEpoch(); });
            m_gsofPages.Clear();
        }
        break;
    case 0xAA:
        readNovatelLog(m);
        break;
    default:
        readNmea(m.first(m.size() - 2));
        break;
    }
}

// Stores one binary log in m_Working. Only the position log publishes an epoch; what the others
// store goes out with a later publication.
void G2CHC::readNovatelLog(QByteArrayView m)
{
    novatel::BinaryFrame f;
    if (!novatel::ReadFrame(m, &f))
        return;
    switch (f.messageId) {
    case novatel::kMsgBestPos: {
        novatel::BestPos pos;
        if (novatel::DecodeBestPos(f, &pos)) {
            novatel::StoreBestPos(f, pos, antennaHeight(), m_Working);
            publishEpoch();
        }
        break;
    }
    case novatel::kMsgPsrDop: {
        novatel::PsrDop d;
        if (!novatel::DecodePsrDop(f, &d))
            break;
        G2DataSatelliteList& s = m_Working.m_Satellites;
        // This board reports no solution as 10000.
        novatel::DilutionOfPrecision(d.pdop, d.hdop, &s.m_Pdop, &s.m_Hdop, &s.m_Vdop, 10000.0);
        m_usedCount = 0;
        for (int prn : d.prns) {
            if (m_usedCount == kUsedCapacity)
                break;
            // Shifts 38 to 61 to the GLONASS numbers of NMEA: 38 becomes 65, 61 becomes 88.
            // finishEpoch looks these up among the satellites listed by GSV sentences, which use
            // the NMEA numbers.
            m_used[m_usedCount++] = prn >= 38 && prn <= 61 ? prn + 27 : prn;
        }
        break;
    }
    case novatel::kMsgRefStation: {
        novatel::RefStation station;
        if (!novatel::DecodeRefStation(f, &station))
            break;
        if (station.stationType == 0)
            m_Working.m_Correction.Reset();
        else
            novatel::StoreRefStation(station, m_Working.m_Correction);
        break;
    }
    case novatel::kMsgBaselineXyz: {
        novatel::BaselineXyz b;
        if (!novatel::DecodeBaselineXyz(f, &b))
            break;
        G2DataPosition& p = m_Working.m_Position;
        novatel::StoreBaselineXyz(b, p);
        break;
    }
    default:
        break;
    }
}

// Fields count from 1, the name. GSA collects the used satellites, GSV builds the list, and the
// last GSV closes the epoch, so GSA has to come first for its marks to be applied.
void G2CHC::readNmea(QByteArrayView line)
{
    const QString s = QString::fromLatin1(line);
    QString name;
    if (!GetField(s, 1, name))
        return;
    G2DataSatelliteList& sats = m_Working.m_Satellites;
    const auto usedFrom = [&](bool append) {
        if (!append)
            m_usedCount = 0;
        for (int i = 4; i <= 15; ++i) {
            int prn = 0;
            if (GetFieldInt(s, i, &prn) == 1 && m_usedCount < kUsedCapacity)
                m_used[m_usedCount++] = prn;
        }
    };
    const auto satellitesFrom = [&]() {
        for (int k = 0; k < 4; ++k) {
            int prn = 0, elevation = 0, azimuth = 0;
            // Four fields per satellite: for k = 2 the number is field 13, elevation 14, azimuth
            // 15, signal 16. A satellite lacking one of the first three is left out; a missing
            // signal alone is allowed.
            if (GetFieldInt(s, 5 + 4 * k, &prn) != 1 || GetFieldInt(s, 6 + 4 * k, &elevation) != 1 ||
                GetFieldInt(s, 7 + 4 * k, &azimuth) != 1)
                continue;
            G2DataSatellite sat;
            sat.m_Prn = prn;
            sat.m_Elevation = elevation;
            sat.m_Azimuth = azimuth;
            double snr = 0;
            if (GetFieldDouble(s, 8 + 4 * k, &snr) == 1)
                sat.m_Signal[0] = snr;
            sats.AddOrUpdate(sat, 0);
        }
    };
    int total = 0, number = 0;
    const bool group = GetFieldInt(s, 2, &total) == 1 && GetFieldInt(s, 3, &number) == 1;
    if (name == u"$GPGGA") {
        if (CountFields(s) != 16)
            return;
        double age = 0;
        if (m_boardKind.load() == 1 && GetFieldDouble(s, 14, &age) == 1)
            m_Working.m_Correction.m_Age = age;
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
    } else if (name == u"$GPGSA") {
        // GPS alone: its epochs end with the GPS satellites.
        m_gsaPairing = 0;
        usedFrom(false);
    } else if (name == u"$GNGSA") {
        // The first GNGSA after a finished epoch, or after GPGSA, restarts the used list and the
        // following ones append: 5 and 12, then 70 from the second sentence, gives 5, 12, 70.
        const bool fresh = m_gsaPairing == 0 || m_epochFinished;
        m_gsaPairing = 1;
        m_epochFinished = false;
        usedFrom(!fresh);
    } else if (name == u"$GPGSV" && group) {
        // This empties the list for GLONASS too; GLGSV adds without removing, so it has to follow
        // GPGSV.
        if (number == 1)
            sats.RemoveSystem(G2SysAll);
        satellitesFrom();
        if (number == total) {
            m_gsv.MarkSystem(G2SysGps);
            if (m_gsaPairing == 0)
                finishEpoch();
        }
    } else if (name == u"$GLGSV" && group && m_gsaPairing == 1) {
        satellitesFrom();
        if (number == total) {
            m_gsv.MarkSystem(G2SysGlonass);
            finishEpoch();
        }
    }
}

// Rebuilds the used marks from m_used, filled by GSA sentences or the DOP log. Systems are
// assigned before the sort that goes by them.
void G2CHC::finishEpoch()
{
    G2DataSatelliteList& sats = m_Working.m_Satellites;
    sats.ClearUsed(G2SysAll);
    for (int i = 0; i < m_usedCount; ++i)
        sats.SetUsed(m_used[i], 1, G2SysNone);
    sats.AssignSystemsByPrn();
    sats.SortBySystem();
    m_epochFinished = true;
    PublishPosition(G2KeepPosition, G2NoticeIfNew);
}

// Joins three replies of 55, 55 and 18 bytes into the 128-byte block; m_identityParts tells which
// is due. A part of the wrong size is ignored, as is a fourth one until a reset. Fields are read
// once the block is whole, because the text at 52 can run from the first part into the second.
int G2CHC::readIdentification(QByteArrayView data, int* verdict)
{
    static const int kAt[3] = {0, 55, 110};
    static const int kSize[3] = {55, 55, 18};
    if (m_identityParts < 3 && data.size() == kSize[m_identityParts]) {
        std::memcpy(m_identity + kAt[m_identityParts], data.data(), std::size_t(data.size()));
        ++m_identityParts;
        if (m_identityParts == 3) {
            const QByteArrayView id(m_identity, kIdentitySize);
            const auto textFrom = [&id](qsizetype at) {
                const QByteArrayView rest = id.sliced(at);
                const qsizetype nul = rest.indexOf('\0');
                return QString::fromLatin1(nul < 0 ? rest : rest.first(nul));
            };
            // Spaces become commas so that GetField can split the text: of "A B", A goes to
            // m_Info[1] and B to m_Info[0].
            const QString fields = textFrom(0).replace(u' ', u',');
            QString value;
            m_Hardware.m_Info[0] = GetField(fields, 2, value) ? value : QString();
            m_Hardware.m_Info[1] = GetField(fields, 1, value) ? value : QString();
            m_Hardware.m_Info[2] = textFrom(52);

            QString model;
            int family = 0;
            switch (u8(id, 126)) {
            case 2:
                family = 1;
                switch (u8(id, 59)) {
                case 1: model = QStringLiteral("CHC-FX909 (450-470MHz)"); break;
                case 2: model = QStringLiteral("CHC-FX589 (450-470MHz)"); break;
                case 3: model = QStringLiteral("CHC-FX589 (410-430MHz)"); break;
                case 4: model = QStringLiteral("CHC-FX589 (430-450MHz)"); break;
                default: model = QStringLiteral("Motorola Radio"); break;
                }
                break;
            case 3: model = QStringLiteral("Lifangsheng"); break;
            case 4: model = QStringLiteral("Huace TR"); break;
            case 5:
                family = 2;
                model = QStringLiteral("SATEL");
                break;
            default: break;
            }
            // Codes other than 2 and 5 leave the family at 0, which keeps the radio kind set
            // before.
            if (family != 0) {
                m_radioKind = family;
                m_RadioConfig.m_Ints2[0] = family;
            }
            m_RadioConfig.SetInfoLine1(QStringLiteral("Model"), model);
            const unsigned board = u8(id, 90);
            // The receiver numbers the boards the other way round: its 1 is kind 2 (NovAtel), its
            // 2 is kind 1 (GSOF), anything else is 0.
            m_boardKind = board == 1 ? 2 : board == 2 ? 1 : 0;
            *verdict = kAccepted;
        }
    }
    return 1;
}

// The code is at frame byte 7, covered by the caller's check of n. Codes with a value also demand
// an exact data length; another length returns 0 before any setting is touched.
int G2CHC::readModuleReply(QByteArrayView f, int n, int* verdict)
{
    const int code = int(u8(f, 7));
    if (acceptedModuleCode(code)) {
        *verdict = kAccepted;
        return 1;
    }
    // The value bytes start at frame byte 13; every code below sends at
    // least one.
    if (n < 8)
        return 0;
    const int value = int(u8(f, 13));
    G2DataRadioConfig& r = m_RadioConfig;
    switch (code) {
    case 99: {
        if (n != 13)
            return 0;
        // Other states update the text too, but only the awaited one is accepted: with 4 awaited,
        // a 3 shows its text and answers refused.
        const QString wait = gsmStateText(value);
        if (!wait.isEmpty())
            WaitText(wait);
        *verdict = value == m_awaitedGsmState.load() ? kAccepted : kRefused;
        return 1;
    }
    case 110:
        if (n != 13)
            return 0;
        // The list is rebuilt before the selection, since the value is one of its ids. A radio
        // kind still 0 leaves it empty.
        r.RemoveAllProtocols();
        if (m_radioKind.load() == 1) {
            r.AddProtocol(1, QStringLiteral("CHC"), 0);
            r.AddProtocol(5, QStringLiteral("Transparent"), 0);
            r.AddProtocol(6, QStringLiteral("TRIMTALK"), 0);
        } else if (m_radioKind.load() == 2) {
            r.AddProtocol(5, QStringLiteral("Transparent"), 0);
            r.AddProtocol(6, QStringLiteral("TRIMTALK"), 0);
            r.AddProtocol(8, QStringLiteral("Satel 3AS"), 0);
            r.AddProtocol(9, QStringLiteral("PCC 4FSK"), 0);
        }
        r.SelectProtocol(value);
        // Low byte first, in steps of 12.5 kHz: bytes A0 8C are 36000, which is 450 MHz.
        r.m_CurrentFrequency = double(u8(f, 15) * 256 + u8(f, 14)) * 12500.0;
        r.m_CurrentFrequencyPresent = 1;
        break;
    case 118:
        if (n != 11)
            return 0;
        r.RemoveAllPowers();
        r.AddPower(2, QStringLiteral("100 mW"), 0);
        r.AddPower(3, QStringLiteral("500 mW"), 0);
        r.AddPower(4, QStringLiteral("1 W"), 0);
        r.SelectPower(value);
        break;
    case 121:
        if (n != 11)
            return 0;
        r.RemoveAllLinkRates();
        r.AddLinkRate(1, QStringLiteral("4800"), 0);
        r.AddLinkRate(0, QStringLiteral("9600"), 0);
        r.AddLinkRate(2, QStringLiteral("19200"), 0);
        r.SelectLinkRate(value);
        break;
    case 131:
        if (n != 11)
            return 0;
        m_code131 = value;
        m_code131Present = 1;
        break;
    case 133:
        // Two replies share this code: 42 data bytes carry 16 two-byte frequencies from frame byte
        // 13 on, 11 carry just the selected channel. Ids start at 0 but labels at 1.
        if (n == 42) {
            r.RemoveAllChannels();
            for (int i = 0; i < 16; ++i) {
                const double hz = double(u8(f, 14 + 2 * i) * 256 + u8(f, 13 + 2 * i)) * 12500.0;
                r.AddChannel(i, QString::asprintf("%d - %.4f MHz", i + 1, hz / 1e6), hz, 0);
            }
        } else if (n == 11) {
            r.SelectChannel(value);
        } else {
            return 0;
        }
        break;
    case 135:
        if (n != 11)
            return 0;
        r.SelectChannel(value);
        break;
    case 137:
        if (n != 11)
            return 0;
        r.RemoveAllBandwidths();
        r.AddBandwidth(0, QStringLiteral("12.5 kHz"), 0);
        r.AddBandwidth(2, QStringLiteral("25 kHz"), 0);
        r.SelectBandwidth(value);
        break;
    default:
        return 0;
    }
    *verdict = kAccepted;
    return 1;
}
