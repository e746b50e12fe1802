/*
 * Turns the receiver's byte stream into updates of the working position, satellite, correction,
 * radio and file records, and into verdicts for waiting commands. ProcessReceivedData has the
 * assembler cut chunks into sentences; ParseReply runs every route in kRoutes that matches a
 * sentence, and the handlers share one Outcome. Position-related handlers write m_Working and then
 * publish it; others fill lists, plain fields or atomic flags that the set-up operations poll. A
 * handler stores its data before ParseReply reports the command as answered, so an operation woken
 * by the reply finds the values in place. Texts that other threads read are guarded by m_TextLock.
 */
#include "gnss/drivers/sentence/G2Tolvane2.h"

#include <chrono>
#include <cmath>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2Texts.h"

using namespace tolvane;

namespace {

constexpr std::uint32_t kTiltModel = 0x101000;
// Bit 2 of the position's m_Flags. It survives an epoch only when the receiver reports tilt status
// 0 and the profile has the bubble enabled.
constexpr int kTiltNotReady = 4;
// xx xy xz yy yz zz in the row-by-row 3 x 3 matrix; the lower half stays 0.
constexpr int kCovarianceCells[6] = {0, 1, 2, 4, 5, 8};   // G2DataPosition::m_Flags
// A position older than this when the ZDA comes means the stream stalled.
constexpr std::uint32_t kPositionStaleMs = 1750;

// Compares whole model ids, not families, so a further model with two batteries must be added here
// before onBat reads its reply that way.
bool isTwoBatteryModel(std::uint32_t m)
{
    return m == 0x100100 || m == 0x100800 || m == 0x101000 || m == 0x80010002 || m == 0x80010008;
}

bool anyAck(const Fields& f) { return f.is(2, "ACK"); }
template <const char* Word> bool reply(const Fields& f) { return f.reply(Word); }
bool ackOf(const Fields& f, const char* word) { return f.reply("ACK") && f.is(3, word); }
bool ackTpv(const Fields& f) { return ackOf(f, "TPV"); }
bool ackRtp(const Fields& f) { return ackOf(f, "RTP"); }
bool gpZda(const Fields& f) { return f.is(1, "$GPZDA"); }
// Matches a type behind any two-character talker: in "$GNGSA" the '$' is at 0, the talker at 1 and
// 2, and "GSA" at 3. A missing first field gives false.
bool nmeaOf(const Fields& f, const char* type)
{
    const Opt<QString> head = f.text(1);
    return head && head->startsWith(u'$') && head->indexOf(QLatin1String(type)) == 3;
}
bool gsa(const Fields& f) { return nmeaOf(f, "GSA"); }
bool vtg(const Fields& f) { return nmeaOf(f, "VTG"); }
// Narrower than nmeaOf: only the GN and GP talkers count, so a GGA of a single other system is
// ignored.
bool ggaHead(const Fields& f) { return f.is(1, "$GNGGA") || f.is(1, "$GPGGA"); }

// Named arrays because a string literal cannot be a template argument; reply<> needs an object
// with static storage.
constexpr char kRtm[] = "RTM", kTpv[] = "TPV", kPos[] = "POS", kSvp[] = "SVP", kRtd[] = "RTD", kRtp[] = "RTP",
               kRtk[] = "RTK", kMsg[] = "MSG", kBat[] = "BAT", kCfg[] = "CFG", kInf[] = "INF", kMst[] = "MST",
               kDir[] = "DIR", kLog[] = "LOG", kRol[] = "ROL", kCtl[] = "CTL", kDcf[] = "DCF", kCnf[] = "CNF",
               kDpm[] = "DPM", kPrt[] = "PRT", kDct[] = "DCT", kAnt[] = "ANT", kNet[] = "NET";

} // namespace

// Starts at 0, so the first epoch of the program is judged by its own latency alone.
std::atomic<int> G2Tolvane2::s_PreviousLatency{0};

// The order is the receiver's: a later handler of the same sentence
// overrides the verdict of an earlier one (ACK of TPV and RTP).
const G2Tolvane2::Route G2Tolvane2::kRoutes[] = {
    {anyAck, &G2Tolvane2::onAck},
    {reply<kRtm>, &G2Tolvane2::onRtm},
    {reply<kTpv>, &G2Tolvane2::onTpv},
    {ackTpv, &G2Tolvane2::onAckTpv},
    {gpZda, &G2Tolvane2::onZda},
    {gsa, &G2Tolvane2::onGsa},
    {vtg, &G2Tolvane2::onVtg},
    {ggaHead, &G2Tolvane2::onGga},
    {reply<kPos>, &G2Tolvane2::onPos},
    {reply<kSvp>, &G2Tolvane2::onSvp},
    {reply<kRtd>, &G2Tolvane2::onRtd},
    {reply<kRtp>, &G2Tolvane2::onRtp},
    {ackRtp, &G2Tolvane2::onAckRtp},
    {reply<kRtk>, &G2Tolvane2::onRtk},
    {reply<kCtl>, &G2Tolvane2::onCtl},
    {reply<kDcf>, &G2Tolvane2::onDcf},
    {reply<kCnf>, &G2Tolvane2::onCnf},
    {reply<kDpm>, &G2Tolvane2::onDpm},
    {reply<kPrt>, &G2Tolvane2::onPrt},
    {reply<kDct>, &G2Tolvane2::onDct},
    {reply<kMsg>, &G2Tolvane2::onMsg},
    {reply<kAnt>, &G2Tolvane2::onAnt},
    {reply<kBat>, &G2Tolvane2::onBat},
    {reply<kCfg>, &G2Tolvane2::onCfg},
    {reply<kInf>, &G2Tolvane2::onInf},
    {reply<kNet>, &G2Tolvane2::onNet},
    {reply<kMst>, &G2Tolvane2::onMst},
    {reply<kDir>, &G2Tolvane2::onDir},
    {reply<kLog>, &G2Tolvane2::onLog},
    {reply<kRol>, &G2Tolvane2::onRol},
};

G2Tolvane2::G2Tolvane2(CGPSConfig* config) : G2TolvaneBase(config)
{
    // Raw chunks: the parser frames the sentences itself, binary RTM
    // payloads included.
    Port().SetFrameMode(Framing::Raw, 0);
    // The one model 0x80010008 is limited to GPS and GLONASS; all others, unknown ones included,
    // get four systems.
    m_SupportedSystems = Model() == 0x80010008 ? (G2SysGps | G2SysGlonass)
                                               : (G2SysGps | G2SysGlonass | G2SysGalileo | G2SysBeidou);
}

G2Tolvane2::~G2Tolvane2()
{
    // The link set-up's waits end first; the cyclic thread sends through
    // this class and the reader calls its parser: both end before the
    // members go.
    BeginClosing();
    StopCycleCommands();
    Shutdown();
}

std::uint32_t G2Tolvane2::Tick() const
{
    return G2DataSatelliteList::TickCount();
}

int G2Tolvane2::HasTiltSensor()
{
    return Model() == kTiltModel ? 1 : 0;
}

// Waits at most 500 ms for the lock. If that runs out, the earlier tolerance stays in force and
// the caller is not told.
void G2Tolvane2::SetLatencyTolerance(double ms)
{
    std::unique_lock<RecursiveTimedMutex> lock(m_LatencyLock, std::chrono::milliseconds(500));
    if (lock.owns_lock())
        m_LatencyTolerance = ms;
}

// Falls back to 1200 ms, the initial value, when the lock is not had within 500 ms, so the reader
// is never held up for longer by it.
double G2Tolvane2::LatencyTolerance() const
{
    std::unique_lock<RecursiveTimedMutex> lock(m_LatencyLock, std::chrono::milliseconds(500));
    return lock.owns_lock() ? m_LatencyTolerance : 1200.0;
}

// Cuts off the fraction for the integer comparison in epochValid: 1200.9 becomes 1200.
int G2Tolvane2::latencyTolerance()
{
    return static_cast<int>(LatencyTolerance());
}

QString G2Tolvane2::ReceiverConfigName() const
{
    std::lock_guard<std::mutex> lock(m_TextLock);
    return m_ReceiverConfigName;
}

QByteArray G2Tolvane2::LogFileName() const
{
    std::lock_guard<std::mutex> lock(m_TextLock);
    return m_LogFileName;
}

// Does nothing while no receiver message is stored, so an error already on the wait box is not
// replaced by an empty one.
void G2Tolvane2::ReportReceiverMessage()
{
    const QString text = ExpectedReplyText();
    if (text.isEmpty())
        return;
    // The upper 16 bits choose the wording: 0x80010002 gives 0x80010000 and text 15615, 0x101000
    // gives 0x100000 and text 15614. Without a configuration the value is 0, which also takes
    // 15614.
    const std::uint32_t make = Config() ? (Config()->GetCurrentModel().ModelId & 0xFFFF0000u) : 0;
    const QString message = G2Text(make == 0x80010000u ? 15615 : 15614).arg(text);
    if (driverServices().setWaitError)
        driverServices().setWaitError(message);
}

// A chunk may complete no sentence, one or several. All of them are parsed even after one has
// answered the command; if several do, the last verdict stands. Returns 0 and leaves *verdict
// alone when none did.
int G2Tolvane2::ProcessReceivedData(const char* bytes, int length, int* verdict)
{
    if (!bytes || length <= 0)
        return 0;
    int result = 0;
    for (const QByteArray& s : m_Assembler.feed(QByteArrayView(bytes, length))) {
        int v = 2;
        if (ParseReply(s.constData(), int(s.size()), &v) == 1) {
            // Only a reply to the waiting command decides its verdict.
            result = 1;
            if (verdict)
                *verdict = v;
        }
    }
    return result;
}

// The loop does not stop at the first match: an ACK of TPV passes through onAck and then onAckTpv,
// which sees and may change the same Outcome. That makes the order of kRoutes part of the logic.
int G2Tolvane2::ParseReply(const char* sentence, int length, int* verdict)
{
    if (!sentence || length <= 0)
        return 0;
    const QByteArrayView bytes(sentence, length);
    const Fields f(bytes);
    Outcome o;
    for (const Route& r : kRoutes) {
        if (r.matches(f))
            (this->*r.handler)(f, bytes, o);
    }
    // Comes after the handlers, so data nobody asked for still updates the records; it merely does
    // not end the pending command's wait.
    if (!o.completes || !Releases(PendingCommand(), o.kind, o.word))
        return 0;
    if (verdict)
        *verdict = o.verdict;
    return 1;
}

// An epoch counts only if its own latency and the one before are within the tolerance. With 1200
// ms, latencies of 100, 1500, 100, 100 give valid, invalid, invalid, valid. A POS reply with 65535
// passes regardless.
bool G2Tolvane2::epochValid(int latency, bool posReply)
{
    const int t = latencyTolerance();
    // Stores the new latency in every case, also for a rejected epoch, and fetches the old one in
    // the same atomic step. Calling this twice for one epoch would therefore compare the epoch
    // with itself.
    const int previous = s_PreviousLatency.exchange(latency);
    const bool inTime = latency <= t && previous <= t;
    return inTime || (posReply && latency == 65535);
}

// ---------------------------------------------------------------- replies

void G2Tolvane2::onAck(const Fields& f, QByteArrayView, Outcome& o)
{
    readAck(f, o);
}

// The one handler that uses the raw bytes: the payload is binary and could contain commas, so the
// split fields are no use. It leaves the Outcome alone, so corrections passing through do not
// change a verdict.
void G2Tolvane2::onRtm(const Fields&, QByteArrayView bytes, Outcome&)
{
    if (const Opt<QByteArray> payload = ReadRtm(bytes))
        ForwardRtcmTransformation(payload->constData(), int(payload->size()));
}

void G2Tolvane2::onTpv(const Fields& f, QByteArrayView, Outcome& o)
{
    const Opt<TpvReply> r = readTpv(f);
    if (!r)
        return;
    G2DataPosition& pos = m_Working.m_Position;
    bool valid = true;
    if (r->invalid && r->latency) {
        // epochValid stands first on purpose: were the flag tested first, an epoch flagged invalid
        // would skip the call and its latency would not be remembered for the next one.
        valid = epochValid(*r->latency, false) && *r->invalid == 0;
        if (valid && r->code)
            pos.m_SolutionType = SolutionTypeFromCode(*r->code, false);
    }
    // Fields go in before the solution is cleared; the other way round, an invalid epoch could get
    // solution data back from the reply.
    readTpvFields(*r, false);
    if (!valid)
        m_Working.ClearSolution();
    o.verdict = 0;
    PublishPosition(G2NewPosition, G2NoticeIfNew);
    // Feeds the watchdog in onZda; a position reply that did not set this would be taken for a
    // stalled stream.
    m_LastPositionTick = Tick();
}

void G2Tolvane2::onAckTpv(const Fields& f, QByteArrayView, Outcome& o)
{
    readAckTpv(f, o);
}

// Acts as a watchdog: ZDA still arriving while positions have stopped means the last solution must
// not stay on show. With the last position at tick 10000, a ZDA at 11000 is ignored and one at
// 12000 clears the solution. The tick is not renewed here, so each later ZDA clears again until a
// position comes.
void G2Tolvane2::onZda(const Fields&, QByteArrayView, Outcome& o)
{
    // 0 means no position yet, hence nothing to clear. The unsigned difference stays right when
    // the counter wraps: from 0xFFFFFF00 to 0x00000100 is 512 ms.
    if (m_LastPositionTick == 0 || Tick() - m_LastPositionTick <= kPositionStaleMs)
        return;
    m_Working.ClearSolution();
    PublishPosition(G2NewPosition, G2NoticeIfNew);
    o.verdict = 0;
}

// Field 1 is the sentence head, so after mode, fix type and twelve satellite slots the DOP values
// stand at 16 to 18. An absent value keeps the previous one. Nothing is published from here.
void G2Tolvane2::onGsa(const Fields& f, QByteArrayView, Outcome&)
{
    G2DataSatelliteList& sats = m_Working.m_Satellites;
    if (auto v = f.number(16))
        sats.m_Pdop = *v;
    if (auto v = f.number(17))
        sats.m_Hdop = *v;
    if (auto v = f.number(18))
        sats.m_Vdop = *v;
}

void G2Tolvane2::onVtg(const Fields& f, QByteArrayView, Outcome&)
{
    if (auto v = f.number(2))
        m_Working.m_Position.m_Course = *v;
    // VTG gives km/h in field 8; the factor is 1/3.6, so 36 km/h is stored as 10 m/s.
    if (auto v = f.number(8))
        m_Working.m_Position.m_Speed = *v * 0.2777777777777778;
}

// Takes just the reference station's id from the GGA; coordinates come from TPV or POS. Hence the
// publish with G2KeepPosition, and no renewal of the watchdog's tick.
void G2Tolvane2::onGga(const Fields& f, QByteArrayView, Outcome& o)
{
    const Opt<GgaReply> r = ReadGga(f);
    if (!r)
        return;
    if (r->baseId)
        m_Working.m_Correction.m_StationId = QString::number(*r->baseId);
    PublishPosition(G2KeepPosition, G2NoticeIfNew);
    o.answer(Answers::Data, QStringLiteral("GGA"), 0);
}

// The same POS word has two layouts: the tilt model sends a full position with tilt data, the
// others a rover vector. The model must be known before the fields can be read.
void G2Tolvane2::onPos(const Fields& f, QByteArrayView, Outcome& o)
{
    if (Model() == kTiltModel) {
        const Opt<PosTiltReply> r = ReadPosTilt(f);
        if (!r)
            return;
        applyPosTilt(*r);
    } else {
        applyPosVector(*ReadPosVector(f));
    }
    o.verdict = 0;
}

// Handles a complete epoch: time, covariance, coordinates, solution type and tilt. The tilt steps
// come after the coordinates because they work on the values just stored.
void G2Tolvane2::applyPosTilt(const PosTiltReply& r)
{
    G2DataPosition& pos = m_Working.m_Position;
    G2DataPosGeod& g = pos.m_Geod;
    const structProfileG2* p = GetProfile();
    const int bubble = p ? p->ElectronicBubble.Enable : 0;
    // Without both the clock would fill in the missing half.
    if (r.time && r.date)
        pos.SetTime(ParseDateTime(*r.date, *r.time), 1);
    double* m = pos.m_BaselineMatrix;
    // Clears all nine cells first, since only the six of the upper half are written below. The
    // reply brings no baseline, so an older one is zeroed too.
    for (int i = 0; i < 9; ++i)
        m[i] = 0;
    for (int i = 0; i < 6; ++i)
        m[kCovarianceCells[i]] = r.covariance[i];
    pos.m_Baseline[0] = pos.m_Baseline[1] = pos.m_Baseline[2] = 0;
    g.m_Lat = r.latitude;
    g.m_Lon = r.longitude;
    if (r.height)
        g.m_Height = *r.height;
    pos.m_AntennaHeight = Config() ? Config()->GetAntennaHeight(1) : 0.0;
    pos.m_AntennaHeightType = 1;

    // A missing latency counts as 0, and so do missing flags below: absence alone does not
    // invalidate an epoch, though a late predecessor still does.
    const bool valid = epochValid(r.latency.value_or(0), true);
    if (r.flag9.value_or(0) != 0 || r.flag10.value_or(0) != 0 || !valid)
        m_Working.ClearSolution();
    else
        pos.m_SolutionType = SolutionTypeFromCode(r.code.value_or(0), true);
    // Without a count in the reply the previous number of used satellites stays.
    if (r.usedPresent)
        m_Working.m_Satellites.m_SatsUsed = r.used;

    // The record keeps the previous epoch's state: each epoch is corrected
    // afresh.
    pos.m_TiltCorrected = 0;
    auto clearTilt = [&pos] {
        pos.SetTilt(0.0, 0.0, 0, 0.0);
        pos.m_TipPresent = 0;
    };
    if (r.tiltStatus == 0) {
        pos.m_Flags |= kTiltNotReady;
        clearTilt();
    } else {
        pos.m_Flags &= ~kTiltNotReady;
    }
    // Must follow the status test, which may just have set the bit: with the bubble switched off
    // in the profile, tilt readiness is of no concern to the user.
    if (bubble == 0)
        pos.m_Flags &= ~kTiltNotReady;
    if (r.tiltBlock) {
        pos.SetTiltValues(g.m_Lat, g.m_Lon, g.m_Height);
        // The rejection switch and limit come from the profile; without one, rejection is on with
        // a limit of 0.5.
        pos.SetTilt(r.tiltX, r.tiltY, p ? p->ElectronicBubble.TiltReject : 1,
                    p ? p->ElectronicBubble.TiltRejectValue : 0.5);
        pos.UpdateDeclination(r.heading);
        // The declination is updated before this, as the correction needs a direction as well as
        // an angle. With the bubble off, the tilt values are kept but the coordinates stay as
        // received.
        if (HasTiltSensor() == 1 && bubble == 1)
            pos.ApplyTiltCorrection(1, 0.0);
    } else {
        clearTilt();
    }
    readAccuracy(r);
    PublishPosition(G2NewPosition, G2NoticeAlways);
    m_LastPositionTick = Tick();
}

// Computes the baseline as rover minus reference in earth-centred coordinates: a rover X of
// 4000100 and a reference X of 4000000 give 100. Vector, matrix and length are cleared first, so a
// reply without a vector, or no known reference position, leaves no old baseline behind.
void G2Tolvane2::applyPosVector(const PosVectorReply& r)
{
    G2DataPosition& pos = m_Working.m_Position;
    G2DataCorrection& c = m_Working.m_Correction;
    for (double& v : pos.m_Baseline)
        v = 0;
    for (double& v : pos.m_BaselineMatrix)
        v = 0;
    c.ClearBaselineLength();
    if (r.vectorPresent && c.HasBasePosition()) {
            for (int i = 0; i < 6; ++i)
            pos.m_BaselineMatrix[kCovarianceCells[i]] = r.covariance[i];
        CGPSPosition* conv = driverServices().positionService ? driverServices().positionService() : nullptr;
        double x = 0, y = 0, z = 0;
        // The reference is held as latitude, longitude and height and must be converted before
        // subtracting. If the service is absent or fails, the baseline stays zero while the
        // covariance above is kept.
        if (conv && conv->LlhToXyz(c.m_RefPos.m_Lat, c.m_RefPos.m_Lon, c.m_RefPos.m_Height, &x, &y, &z) == 1) {
            pos.m_Baseline[0] = r.rover[0] - x;
            pos.m_Baseline[1] = r.rover[1] - y;
            pos.m_Baseline[2] = r.rover[2] - z;
            c.SetBaselineLength(pos.m_Baseline[0], pos.m_Baseline[1], pos.m_Baseline[2]);
        }
    }
    PublishPosition(G2KeepPosition, G2NoticeIfNew);
}

void G2Tolvane2::onSvp(const Fields& f, QByteArrayView, Outcome& o)
{
    const Opt<SvpReply> r = ReadSvp(f);
    G2DataSatelliteList& list = m_Working.m_Satellites;
    // Each SVP reply replaces the whole list; without this, satellites that have set would remain
    // in it.
    list.RemoveSystem(G2SysAll);
    for (const SatelliteEntry& e : r->satellites) {
        G2DataSatellite s;
        s.m_Prn = e.prn;
        s.m_Azimuth = e.azimuth;
        s.m_Elevation = e.elevation;
        s.m_System = e.system;
        s.m_Used = e.used ? 1 : 0;
        list.AddOrUpdate(s, 0);
    }
    PublishPosition(G2KeepPosition, G2NoticeIfNew);
    // The list is published either way, but a reply without a count does not answer a waiting
    // command.
    if (r->countPresent)
        o.answer(Answers::Data, QStringLiteral("SVP"), 0);
}

void G2Tolvane2::onRtd(const Fields& f, QByteArrayView, Outcome& o)
{
    readRtd(f, CorrectionFormatText);
    o.verdict = 0;
}

void G2Tolvane2::onRtp(const Fields& f, QByteArrayView, Outcome& o)
{
    readRtp(f, o);
}

// Runs after onAck on the same sentence and corrects its result: without a code the sentence may
// not end the wait, and code 4 drops the stored reference position and counts as an answer with
// verdict 0.
void G2Tolvane2::onAckRtp(const Fields& f, QByteArrayView, Outcome& o)
{
    const Opt<AckReply> a = ReadAck(f);
    if (!a->codePresent) {
        o.completes = false;
        return;
    }
    if (a->code == 4) {
        m_Working.m_Correction.m_RefPos.Clear();
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
        o.verdict = 0;
    }
}

void G2Tolvane2::onRtk(const Fields& f, QByteArrayView, Outcome& o)
{
    const Opt<RtkReply> r = ReadRtk(f);
    if (r->base) {
        // A coordinate missing from the reply keeps its earlier value, so m_BasePosition can mix
        // two replies.
        m_BasePosition.m_Lat = r->base->latitude.value_or(m_BasePosition.m_Lat);
        m_BasePosition.m_Lon = r->base->longitude.value_or(m_BasePosition.m_Lon);
        m_BasePosition.m_Height = r->base->height.value_or(m_BasePosition.m_Height);
    }
    o.answer(Answers::Data, QStringLiteral("RTK"), r->verdict);
}

// Stores the message for display and for ReportReceiverMessage, then compares its normalised form
// with known phrases to set the flags that link set-up waits on. The initialised and internet
// flags go both ways; the caster and connection flags are only set here, so this handler does not
// reset them.
void G2Tolvane2::onMsg(const Fields& f, QByteArrayView, Outcome& o)
{
    const Opt<MsgReply> r = ReadMsg(f);
    G2DataCorrection& c = m_Working.m_Correction;
    if (r->text) {
        c.m_Status = *r->text;
        {
            std::lock_guard<std::mutex> lock(m_TextLock);
            m_ExpectedReplyText = *r->text;
        }
        const QString t = NormalisedMessage(*r->text);
        // Without the service the instrument counts as type 4, for which "connection established"
        // sets the flag. For type 16 the same phrase only posts a bar message, and only while the
        // alert flag is 1.
        const int instrument = driverServices().instrumentType ? driverServices().instrumentType() : 4;
        auto post = [](int textId) {
            if (driverServices().postBarMessage)
                driverServices().postBarMessage(G2Text(15192), G2Text(textId));
        };
        if (t == u"device initialised")
            m_ModemInitialised = 1;
        else if (t == u"device not initialised")
            m_ModemInitialised = 0;
        else if (t == u"connected to the internet")
            m_InternetConnected = 1;
        else if (t == u"disconnected from the internet")
            m_InternetConnected = 0;
        else if (t == u"connected to ntrip caster")
            m_CasterConnected = 1;
        else if (t == u"connection established" && instrument == 4)
            m_ConnectionEstablished = 1;
        else if (t == u"connection established" && instrument == 16 && m_AlertFlag.load() == 1)
            post(15604);
        else if (t == u"connection interrupted" && instrument == 16 && m_AlertFlag.load() == 1)
            post(15605);
    } else {
        c.m_Status.clear();
        // A message without text is judged by the last stored one: if there is one, the verdict is
        // 1 and that text remains available as the error.
        o.verdict = ExpectedReplyText().isEmpty() ? 0 : 1;
    }
    PublishPosition(G2KeepPosition, G2NoticeIfNew);
}

void G2Tolvane2::onBat(const Fields& f, QByteArrayView, Outcome& o)
{
    readBat(f, o, isTwoBatteryModel(Model()));
}

// The code in the reply says which setting it carries. Codes not listed change nothing but are
// still answered with the verdict of ReadCfg, as is a radio reply without radio data.
void G2Tolvane2::onCfg(const Fields& f, QByteArrayView, Outcome& o)
{
    const Opt<CfgReply> r = ReadCfg(f);
    if (!r)
        return;
    switch (r->code) {
    case 64:
        m_ConstellationFlags = r->constellations;
        break;
    case 4096:
        if (r->value)
            m_AuxState = *r->value;
        break;
    case 16384:
        if (r->value)
            m_NmeaOption = *r->value == 0 ? 1 : (*r->value == 1 ? 2 : 0);
        break;
    case 131072:
        if (r->value)
            m_BubbleState = *r->value == 1 ? 1 : 0;
        break;
    case 32768: {
        if (!r->radio)
            break;
        G2DataRadioConfig& rc = m_RadioConfig;
        m_RadioTypeCode = r->radioType;
        m_RadioTypeValue = r->radioValue;
        if (r->protocol) {
            static const char* const protocols[] = {"Satel 4-FSK",   "Satel 8-FSK",   "Satel 16-FSK",
                                                    "PacCrest 4-FSK", "PacCrest GMSK", "PacCrest FST",
                                                    "TrimTalk(P) GMSK", "TrimTalk(T) GMSK"};
            // The choices are entered before SelectProtocol, and before the bandwidth and power
            // selections further down, so that the selected entry exists in its list.
            for (int i = 0; i < 8; ++i)
                rc.AddProtocol(i, QString::fromLatin1(protocols[i]), 0);
            rc.SelectProtocol(*r->protocol);
            rc.AddBandwidth(1, QStringLiteral("12.5 kHz"), 0);
            rc.AddBandwidth(2, QStringLiteral("20 kHz"), 0);
            rc.AddBandwidth(3, QStringLiteral("25 kHz"), 0);
            rc.AddPower(100, QStringLiteral("100 mW"), 0);
            rc.AddPower(500, QStringLiteral("500 mW"), 0);
            rc.AddPower(1000, QStringLiteral("1000 mW"), 0);
        }
        if (r->fec) {
            // The first cell takes the value, the second is set to 1 along with it. onCtl fills
            // pair 1 in the same way.
            rc.m_Pairs9[0][0] = *r->fec;
            rc.m_Pairs9[0][1] = 1;
        }
        for (const CfgReply::Channel& ch : r->channels) {
            // The channel list holds Hz: channel 3 at 430.5 MHz is named "3 - 430.5000 MHz" and
            // stored as 430500000.
            rc.AddChannel(ch.number, QString::asprintf("%d - %.4f MHz", ch.number, ch.mhz), ch.mhz * 1000000.0, 0);
        }
        if (!r->channels.isEmpty()) {
            if (r->bandwidth)
                rc.SelectBandwidth(*r->bandwidth);
            if (r->power)
                rc.SelectPower(*r->power);
        }
        if (r->defaultChannel) {
            // The stand-alone default: channel 0 at 403 MHz with bandwidth entry 1, which is 12.5
            // kHz in the list above.
            rc.AddChannel(0, QStringLiteral("0 - 403.0000 MHz"), 403000000.0, 0);
            rc.SelectBandwidth(1);
            rc.SelectPower(0);
        }
        break;
    }
    default:
        break;
    }
    o.answer(Answers::Data, QStringLiteral("CFG"), r->verdict);
}

void G2Tolvane2::onInf(const Fields& f, QByteArrayView, Outcome& o)
{
    const Opt<InfReply> r = ReadInf(f);
    if (!r)
        return;
    if (r->modemDefault)
        m_Hardware.m_Info[6] = G2Text(26821);
    if (r->tiltDefault)
        m_Hardware.m_Info[8] = G2Text(26821);
    // Follows the two default texts so that a real modem or tilt text in the reply overwrites
    // them.
    for (const auto& [slot, text] : r->info)
        m_Hardware.m_Info[slot] = text;
    // Adds bits and removes none, so the systems of several INF replies accumulate: 1 and then 4
    // give 5.
    m_PermittedSystems |= r->permittedSystems;
    o.answer(Answers::Data, QStringLiteral("INF"), 0);
}

void G2Tolvane2::onMst(const Fields& f, QByteArrayView, Outcome& o)
{
    const Opt<MstReply> r = ReadMst(f);
    if (!r)
        return;
    if (r->known) {
        m_FileList.SetTotalSpace(r->total);
        if (r->free)
            m_FileList.SetFreeSpace(*r->free);
        else
            m_FileList.ClearFreeSpace();
    } else {
        // An unknown memory state clears both figures, so that those of an earlier reply are not
        // taken for current.
        m_FileList.ClearTotalSpace();
        m_FileList.ClearFreeSpace();
    }
    o.answer(Answers::Data, QStringLiteral("MST"), r->verdict);
}

// A listing comes in pages, and each page adds its files and answers as data. Only the last one
// ends m_DirListingPending, so a requester must wait for that flag, not for the first answer.
void G2Tolvane2::onDir(const Fields& f, QByteArrayView, Outcome& o)
{
    const Opt<DirReply> r = ReadDir(f);
    for (const DirReply::Entry& e : r->files) {
        G2DataFile file;
        file.m_Name = e.name;
        // Sizes above the int range are capped: 3000000000 KB is stored as 2147483647 instead of
        // turning negative.
        file.m_Size = static_cast<int>(std::min<std::uint64_t>(e.sizeKb, 0x7FFFFFFF));
        file.m_DateTime = ParseDateTime(e.date, e.time);
        m_FileList.AddFile(file);
    }
    if (r->lastPage)
        m_DirListingPending = 0;
    o.answer(Answers::Data, QStringLiteral("DIR"), 0);
}

// A name is taken only while logging is active; otherwise the stored name is emptied. If the state
// in field 3 is missing, the name is emptied as well, m_LoggingActive keeps its value and the
// verdict is 1.
void G2Tolvane2::onLog(const Fields& f, QByteArrayView, Outcome& o)
{
    QByteArray name;
    const Opt<int> active = f.integer(3);
    if (active) {
        m_LoggingActive = *active;
        if (*active > 0)
            name = f.text(8).value_or(QString()).toLatin1();
    }
    {
        std::lock_guard<std::mutex> lock(m_TextLock);
        m_LogFileName = name;
    }
    o.answer(Answers::Data, QStringLiteral("LOG"), active ? 0 : 1);
}

// Updates the same flag as onLog but finds the state in field 4, and leaves the log file name
// alone.
void G2Tolvane2::onRol(const Fields& f, QByteArrayView, Outcome& o)
{
    const Opt<int> active = f.integer(4);
    if (active)
        m_LoggingActive = *active;
    o.answer(Answers::Data, QStringLiteral("ROL"), active ? 0 : 1);
}

void G2Tolvane2::onCtl(const Fields& f, QByteArrayView, Outcome& o)
{
    // Other control codes leave the radio record untouched and pass on the verdict as it came in.
    const bool antenna = f.integer(3) == 512;
    if (antenna) {
        if (auto v = f.integer(4)) {
            m_RadioConfig.m_Pairs9[1][0] = *v;
            m_RadioConfig.m_Pairs9[1][1] = 1;
        }
    }
    o.answer(Answers::Data, QStringLiteral("CTL"), antenna ? 0 : o.verdict);
}

// Reads seven values from fields 5 to 11. A short reply still overwrites the entries it has, so
// m_DialSettings is complete only after verdict 0.
void G2Tolvane2::onDcf(const Fields& f, QByteArrayView, Outcome& o)
{
    bool all = true;
    for (int i = 0; i < 7; ++i) {
        if (auto v = f.integer(5 + i))
            m_DialSettings[i] = *v;
        else
            all = false;
    }
    o.answer(Answers::Data, QStringLiteral("DCF"), all ? 0 : 1);
}

void G2Tolvane2::onCnf(const Fields& f, QByteArrayView, Outcome& o)
{
    const Opt<QString> name = f.text(3);
    if (name) {
        std::lock_guard<std::mutex> lock(m_TextLock);
        m_ReceiverConfigName = *name;
    }
    o.answer(Answers::Data, QStringLiteral("CNF"), name ? 0 : o.verdict);
}

// Sorts the reported devices into the radio and the mobile list by type; types outside both groups
// are skipped. A device with id 0 is listed but not selected.
void G2Tolvane2::onDpm(const Fields& f, QByteArrayView, Outcome& o)
{
    const Opt<DpmReply> r = ReadDpm(f);
    for (const DeviceEntry& e : r->devices) {
        if (e.type == 1) {
            G2DataRadioDeviceConfig d;
            d.m_Name = e.name;
            d.m_Int1 = e.type;
            d.m_Ints[0] = e.id;
            d.m_Ints[1] = 1;
            d.m_Selected = e.id > 0 ? 1 : 0;
            m_RadioConfig.AddDevice(d);
        } else if (e.type == 2 || e.type == 17 || (e.type >= 19 && e.type <= 21)) {
            G2DataMobileDeviceConfig d;
            d.m_Name = e.name;
            d.m_Int1 = e.type;
            d.m_Ints[0] = e.id;
            d.m_Ints[1] = 1;
            d.m_Ints[2] = e.type == 17 ? 0 : 1;   // SIM card
            d.m_Selected = e.id > 0 ? 1 : 0;
            m_MobileConfig.AddDevice(d);
        }
    }
    o.answer(Answers::Data, QStringLiteral("DPM"), r->countPresent ? 0 : 1);
}

void G2Tolvane2::onPrt(const Fields& f, QByteArrayView, Outcome& o)
{
    const Opt<int> code = f.integer(4);
    // Only port 1 with a code present updates the baud bit; a reply about another port gets
    // verdict 1.
    const bool nmeaPort = f.integer(3) == 1 && code;
    if (nmeaPort)
        m_NmeaPortBaud = BaudBitFromCode(*code);
    o.answer(Answers::Data, QStringLiteral("PRT"), nmeaPort ? 0 : 1);
}

// Depends on what CFG has brought before. With channels known it selects one; with protocols only
// it accepts the reply; with neither it builds a list from the radio's type, with plain numbers as
// names and 0.0 as frequency. A type without channel numbers gives verdict 1.
void G2Tolvane2::onDct(const Fields& f, QByteArrayView, Outcome& o)
{
    int verdict = o.verdict;
    if (const Opt<DctReply> r = ReadDct(f)) {
        G2DataRadioConfig& rc = m_RadioConfig;
        if (rc.GetChannelCount() > 0) {
            rc.SelectChannel(r->channel);
            verdict = 0;
        } else if (rc.GetProtocolCount() > 0) {
            verdict = 0;
        } else {
            const QList<int> numbers = RadioChannelNumbers(r->radio);
            for (int n : numbers)
                rc.AddChannel(n, QString::number(n), 0.0, 0);
            if (numbers.isEmpty()) {
                verdict = 1;
            } else {
                rc.SelectChannel(r->channel);
                verdict = 0;
            }
        }
    }
    o.answer(Answers::Data, QStringLiteral("DCT"), verdict);
}

void G2Tolvane2::onAnt(const Fields& f, QByteArrayView, Outcome& o)
{
    // A reply of any other length is passed over without an answer, so the command goes on
    // waiting.
    if (f.count() != 14)
        return;
    bool all = true;
    for (int i = 0; i < 4; ++i) {
        if (auto v = f.number(6 + i))
            m_AntennaOffsets[i] = *v;
        else
            all = false;
    }
    o.answer(Answers::Data, QStringLiteral("ANT"), all ? 0 : 1);
}

void G2Tolvane2::onNet(const Fields& f, QByteArrayView, Outcome& o)
{
    const Opt<int> kind = f.integer(3);
    if (kind == 103) {
        for (const QString& name : ReadNetNames(f)) {
            // Names already in the table are skipped, which avoids duplicates and keeps details
            // loaded earlier.
            if (m_Sourcetable.FindMountpoint(name))
                continue;
            G2DataNTRIPMountpoint m;
            m.m_Mountpoint = name;
            m_Sourcetable.AddMountpoint(m);
        }
    } else if (kind == 104) {
        G2DataNTRIPMountpoint m;
        // Details are accepted only for a mountpoint the table already has, so the names (103)
        // must be read before the entries (104).
        if (m.ParseSourcetableEntry(*ReadNetEntry(f)) == 1 && m_Sourcetable.FindMountpoint(m.m_Mountpoint))
            m_Sourcetable.UpdateMountpoint(m);
    } else if (kind != 101) {
        // Other kinds do not answer the command; 101 carries nothing to store here and serves as
        // an answer only.
        return;
    }
    o.answer(Answers::Data, QStringLiteral("NET"), 0);
}
