/*
 * Sends $PTVQ sentences and turns parsed replies into the working record. Outgoing text ends in
 * SendSentence, which adds the checksum, stores the text the reply is to carry and calls
 * SendCommand. Incoming fields pass through a parser that yields optional values; the reader
 * copies those present into m_Working or m_Hardware, and an Outcome tells the caller whether a
 * wait may end. The expected text is shared state, so it is read and written under m_TextLock.
 */
#include "gnss/drivers/sentence/G2TolvaneBase.h"

#include <cmath>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2DataNTRIP.h"
#include "gnss/core/G2Texts.h"

using namespace tolvane;

namespace {

// The sentence language splits and ends fields on these.
constexpr char kForbidden[] = ",*$";

} // namespace

G2TolvaneBase::G2TolvaneBase(CGPSConfig* config) : G2Base(config)
{
}

std::uint32_t G2TolvaneBase::Model() const
{
    const structProfileG2* p = GetProfile();
    return p ? p->Model : m_ModelId;
}

int G2TolvaneBase::instrumentType() const
{
    return driverServices().instrumentType ? driverServices().instrumentType() : 4;
}

ReplyVerdict G2TolvaneBase::SendSentence(const char* sentence, int, int replyWait, int tries, int delayMs,
                                         const QString& expectedText, const QList<QByteArray>& secrets)
{
    QByteArray s(sentence ? sentence : "");
    // The checksum goes on first, so the length test below measures what is really sent.
    AppendNmeaChecksum(s);
    // The command buffer holds the sentence with its terminating zero.
    if (s.size() >= kCommandSize)
        return kNoReply;
    {
        // Stored before the send, so a reader asking during the wait gets this sentence's text and
        // not the previous one's. The block releases the mutex before SendCommand; holding it on
        // would stall ExpectedReplyText for the whole wait.
        std::lock_guard<std::mutex> lock(m_TextLock);
        m_ExpectedReplyText = expectedText;
    }
    return SendCommand(s.constData(), 0, replyWait < 0 ? m_DefaultWait : replyWait, tries, delayMs, secrets);
}

QString G2TolvaneBase::ExpectedReplyText() const
{
    std::lock_guard<std::mutex> lock(m_TextLock);
    return m_ExpectedReplyText;
}

bool G2TolvaneBase::accepted(const QByteArray& sentence, int wait, int tries, const QList<QByteArray>& secrets)
{
    // The empty expected text also clears what an earlier SendSentence call left behind.
    return SendSentence(sentence.constData(), 0, wait, tries, 1000, QString(), secrets) == kAccepted;
}

bool G2TolvaneBase::SafeField(const QByteArray& value, int maxLength, const QString& what)
{
    if (G2IsSafeCommandField(value, kForbidden, maxLength))
        return true;
    WaitError(G2Text(92640).arg(what));
    return false;
}

QList<QByteArray> G2TolvaneBase::secretsOf(std::initializer_list<QByteArray> parts)
{
    QList<QByteArray> secrets;
    for (const QByteArray& s : parts)
        if (!s.isEmpty())
            secrets.append(s);
    return secrets;
}

void G2TolvaneBase::readAck(const Fields& f, Outcome& o)
{
    const Opt<AckReply> a = ReadAck(f);
    o.answer(Answers::Acknowledgement, a->word, a->verdict);
}

void G2TolvaneBase::readAckTpv(const Fields& f, Outcome& o)
{
    const Opt<AckReply> a = ReadAck(f);
    if (!a->codePresent) {
        o.completes = false;
        return;
    }
    // Code 4 passes the query although there is no position; any other code leaves verdict and
    // completes as the caller set them.
    if (a->code == 4) {
        m_Working.m_Position.m_SolutionType = G2SolNone;
        PublishPosition(G2NewPosition, G2NoticeIfNew);
        o.verdict = 0;
    }
}

void G2TolvaneBase::readRtp(const Fields& f, Outcome& o)
{
    const Opt<BaseReply> r = ReadRtp(f);
    G2DataPosGeod& ref = m_Working.m_Correction.m_RefPos;
    take(ref.m_Lat, r->latitude);
    take(ref.m_Lon, r->longitude);
    take(ref.m_Height, r->height);
    PublishPosition(G2KeepPosition, G2NoticeIfNew);
    o.answer(Answers::Data, QStringLiteral("RTP"), 0);
}

void G2TolvaneBase::readRtd(const Fields& f, QString (*formatText)(int code))
{
    const Opt<RtdReply> r = ReadRtd(f, formatText);
    G2DataCorrection& c = m_Working.m_Correction;
    if (r->corrections) {
        take(c.m_Age, r->ageSeconds);
        take(c.m_LinkValue, r->quality);
        take(c.m_Format, r->format);
    } else {
        // An age of -1 and an empty format stand for no corrections; the link value keeps its last
        // reading.
        c.m_Age = -1;
        c.m_Format.clear();
    }
    PublishPosition(G2KeepPosition, G2NoticeIfNew);
}

void G2TolvaneBase::readBat(const Fields& f, Outcome& o, bool twoBatteries)
{
    const auto levels = ReadBat(f, twoBatteries);
    // Without levels the outcome stays untouched, so the sentence does not count as an answer.
    if (!levels)
        return;
    for (const auto& [slot, text] : *levels)
        m_Hardware.m_Battery[slot] = text;
    o.answer(Answers::Data, QStringLiteral("BAT"), 0);
}

Opt<TpvReply> G2TolvaneBase::readTpv(const Fields& f)
{
    Opt<TpvReply> r = ReadTpv(f);
    if (r && r->time && r->date)
        m_Working.m_Position.SetTime(ParseDateTime(*r->date, *r->time), 1);
    return r;
}

void G2TolvaneBase::readTpvFields(const TpvReply& r, bool reduceHeight)
{
    G2DataPosition& pos = m_Working.m_Position;
    G2DataPosGeod& g = pos.m_Geod;
    G2DataSatelliteList& sats = m_Working.m_Satellites;
    take(g.m_Lat, r.latitude);
    take(g.m_Lon, r.longitude);
    const double antenna = Config() ? Config()->GetAntennaHeight(1) : 0.0;
    // With an antenna of 2.000 m, a reply of 105.000 is stored as 103.000 when reduceHeight is
    // set.
    if (r.height)
        g.m_Height = reduceHeight ? *r.height - antenna : *r.height;
    pos.m_AntennaHeight = antenna;
    pos.m_AntennaHeightType = 1;
    readAccuracy(r);
    // Knots to metres per second (1852 / 3600): 10 knots become about 5.144.
    if (r.speedKnots)
        pos.m_Speed = *r.speedKnots * 0.5144444444444445;
    take(pos.m_Course, r.course);
    take(sats.m_Hdop, r.hdop);
    take(sats.m_Vdop, r.vdop);
    // PDOP is derived from the stored HDOP and VDOP, so it must follow both take calls: 0.8 and
    // 1.5 give 1.7.
    sats.m_Pdop = std::sqrt(sats.m_Hdop * sats.m_Hdop + sats.m_Vdop * sats.m_Vdop);
    take(sats.m_SatsUsed, r.used);
    // The reply carries no tilt: without the mark the checks would take the
    // record's defaults for a tilt over its limit.
    pos.SetTilt(0.0, 0.0, 0, 0.0);
}
