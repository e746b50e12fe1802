/*
 * Turns one received line, read together with the command still waiting for an answer, into a
 * reply structure, and then applies that structure to the T2 object. The three Read functions
 * touch no instance state: what they need beyond the line comes in as a context copy, made by
 * etxRoboticContext or etxContext, or as the identification counter. They fill in just the fields
 * the line told them, and the matching store method writes those to the model copy, the reply
 * values and the texts under their locks, and sends any acknowledgement. Answered, which each
 * store method returns, says whether the pending command is finished; a line can be understood and
 * stored without finishing it. For the robotic dialect the parsing is split into an ordered list
 * of small readers, and the first one to claim the line ends the search.
 */
#include "totalstation/T2.h"
#include "totalstation/T2EtxReplies.h"

#include <QByteArray>
#include <QList>
#include <QMutexLocker>

#include <cmath>
#include <cstring>
#include <string_view>

// Reply parsers of the ETX robotic, ETX and quote-prefixed ETX families.

namespace {

const char kStx = '\x02';
const char kEtx = '\x03';
// The literals are split because a hex escape takes in every hex digit that follows it: "\x06006"
// would be read as one oversized character. The explicit 5 counts the control characters too, here
// ACK, three digits and ETX.
const QByteArray kEtxAck("\x06" "006\x03", 5);
const QByteArray kRemoteAck("\x02\x06" "08\x03", 5);

QByteArray etx(const char* text) { return QByteArray(text) + kEtx; }
QByteArray framed(const char* text) { return kStx + QByteArray(text) + kEtx; }

// Digits only in [first, last] of the line; anything else rejects the field.
bool digitsAt(const QByteArray& s, int first, int last, long long* out)
{
    // Both ends are inclusive. A field running past the end of the line is rejected here, so the
    // parsers can ask for fixed positions before they know the line is long enough. On failure
    // *out keeps its old value.
    if (first < 0 || last >= s.size() || last < first)
        return false;
    long long v = 0;
    for (int i = first; i <= last; ++i) {
        const char c = s[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    *out = v;
    return true;
}

// An angle field of eight characters by the record's unit letter.
bool etxAngle(const QByteArray& s, int at, char unit, double* deg)
{
    // With d the field is dddmmsss, the last digit being tenths of a second: 12334567 is 123° 34'
    // 56.7". With g it counts 0.00001 gon, so 10000000 is 100 gon or 90°. With m it counts 0.0001
    // mil at 6400 to the circle, so 16000000 is 1600 mil, again 90°. Any other unit letter fails
    // and leaves *deg alone.
    long long d = 0, m = 0, sec = 0, all = 0;
    switch (unit) {
    case 'd':
        if (!digitsAt(s, at, at + 2, &d) || !digitsAt(s, at + 3, at + 4, &m) || !digitsAt(s, at + 5, at + 7, &sec))
            return false;
        *deg = double(d) + double(m) / 60.0 + double(sec) * 0.1 / 3600.0;
        return true;
    case 'g':
        if (!digitsAt(s, at, at + 7, &all))
            return false;
        *deg = double(all) * 0.00001 * 0.9;
        return true;
    case 'm':
        if (!digitsAt(s, at, at + 7, &all))
            return false;
        *deg = double(all) * 0.0001 * 0.05625;
        return true;
    default:
        return false;
    }
}

// A tilt field of five characters (minutes and tenths of seconds with d).
bool etxTilt(const QByteArray& s, int at, char unit, double* deg)
{
    // The result has no sign; roboticTilts applies the one standing just before each field. With
    // d, 01305 is 1' 30.5", about 0.02514°.
    long long m = 0, sec = 0, all = 0;
    switch (unit) {
    case 'd':
        if (!digitsAt(s, at, at + 1, &m) || !digitsAt(s, at + 2, at + 4, &sec))
            return false;
        *deg = double(m) / 60.0 + double(sec) * 0.1 / 3600.0;
        return true;
    case 'g':
        if (!digitsAt(s, at, at + 4, &all))
            return false;
        *deg = double(all) * 0.00001 * 0.9;
        return true;
    case 'm':
        if (!digitsAt(s, at, at + 4, &all))
            return false;
        *deg = double(all) * 0.00001 * 0.05625;
        return true;
    default:
        return false;
    }
}

bool isSign(char c) { return c == '+' || c == '-'; }

// A minus sign before a horizontal angle counts it the other way round.
double signedHz(char sign, double hz) { return sign == '-' && hz != 0.0 ? 360.0 - hz : hz; }

// Ten distance digits at 1-10 in units of 0.1 mm; the letter after them is
// m or f (international feet).
bool etxDistance(const QByteArray& s, double* metres)
{
    // Index 0 holds the record's letter, so the digits start at 1 and the unit letter is at 11;
    // the size test must come before s[11] is read. 0000123456 with m gives 12.3456 m, and the
    // same digits with f are 12.3456 ft, about 3.7629 m.
    long long v = 0;
    if (!digitsAt(s, 1, 10, &v) || s.size() < 12 || (s[11] != 'm' && s[11] != 'f'))
        return false;
    *metres = double(v) * 0.0001 * (s[11] == 'f' ? 0.3048 : 1.0);
    return true;
}

// The prepared commands fit the entry; one that would not is left as it was.
void setEdmCommand(EdmModeEntry& e, const QByteArray& cmd)
{
    // The test is >= so that at least one zero byte stays behind the command. Other code here
    // takes strlen of Command to get the length back, which needs that terminator.
    if (std::size_t(cmd.size()) >= sizeof e.Command)
        return;
    std::memset(e.Command, 0, sizeof e.Command);
    std::memcpy(e.Command, cmd.constData(), std::size_t(cmd.size()));
    e.Length = int(cmd.size());
}

} // namespace

// ---- ETX robotic --------------------------------------------------------------

namespace {

// One line of the ETX robotic family with what the readers below ask of it
// again and again.
struct RoboticLine
{
    // These are references to the arguments of ReadEtxRoboticReply, so an instance must not
    // outlive that call. The fields are filled by position there, and a change of order here has
    // to be made there as well.
    const QByteArray& line;
    const QByteArray& pending;
    const T2EtxRoboticContext& context;
    int n;
    bool record; // a 'Q' record
    bool angleWait; // an angle read waits
    bool waitsOnRadio; // the remote unit's radio streams while nothing or an angle read waits
    // The remote unit's frame without its STX: whether STX and ETX reach
    // here depends on the channel's framing, so both forms are read.
    QByteArray body;
};

// Each reader takes the line's shape it knows, fills the reply and says
// whether the line is read; a reader that fills part and says no leaves the
// line to the readers after it.
using RoboticReader = bool (*)(const RoboticLine& in, T2EtxRoboticReply& r);

// The pending command is text followed by ETX, or framed by STX and ETX;
// compared in place, as every line is tried against several.
bool isEtx(const QByteArray& pending, std::string_view text)
{
    // The match is on the whole command, not on a prefix: "C12064" matches only a pending command
    // of seven bytes, the last being ETX. The size is compared first, which keeps the index and
    // memcmp inside the array, also when nothing is pending.
    const auto n = qsizetype(text.size());
    return pending.size() == n + 1 && pending[n] == kEtx && std::memcmp(pending.constData(), text.data(), text.size()) == 0;
}

bool isFramed(const QByteArray& pending, std::string_view text)
{
    const auto n = qsizetype(text.size());
    return pending.size() == n + 2 && pending[0] == kStx && pending[n + 1] == kEtx
        && std::memcmp(pending.constData() + 1, text.data(), text.size()) == 0;
}

bool answeredBy(T2EtxRoboticReply& r)
{
    // Returning this call's result does two things at once: it marks the pending command as
    // finished and stops the search through the readers.
    r.Answered = 1;
    return true;
}

// The record's lock digit: 0 none, 1 locked, 2 lost; others leave it.
void readLockDigit(const QByteArray& line, int at, bool lostAlsoAt6, T2EtxRoboticReply& r)
{
    // Digit 3 counts as no lock, like 0, and 6 counts as lost only where the caller allows it. For
    // any other character r.Lock stays unset, and storeEtxRobotic then leaves the current lock
    // state as it is.
    long long lock = 0;
    if (!digitsAt(line, at, at, &lock))
        return;
    if (lock == 0 || lock == 3)
        r.Lock = 0;
    else if (lock == 1)
        r.Lock = 1;
    else if (lock == 2 || (lostAlsoAt6 && lock == 6))
        r.Lock = 2;
}

void track(T2EtxRoboticReply& r, double hz, double v, double sd, bool newDistance)
{
    r.Track = true;
    r.TrackHz = hz;
    r.TrackV = v;
    r.TrackSd = sd;
    r.TrackNewDistance = newDistance;
}

// Records of the register and reset words answer with "P0" only.
bool roboticRegister(const RoboticLine& in, T2EtxRoboticReply& r)
{
    // While one of these words is pending every line is claimed here, also one that does not start
    // with "P0"; such a line is dropped and the command goes on waiting.
    if (!in.pending.startsWith("@REG") && !in.pending.startsWith("@RST"))
        return false;
    r.Answered = in.line.startsWith("P0") ? 1 : 0;
    return true;
}

// "006" acknowledges a set-up word; some of them tell what the instrument has.
bool roboticAck(const RoboticLine& in, T2EtxRoboticReply& r)
{
    const QByteArray& pending = in.pending;
    if (in.line != "006" || pending.isEmpty())
        return false;
    const int kind = in.context.radioKind;
    if (pending.startsWith("ZB")) {
        // Replaces the commands of the first four EDM modes. Each new command is two words sent
        // together, both closed by their own ETX, for example ZBA0105 and then ZB23025 for mode 0.
        // Modes 5 and 6 already have their text and are merely switched on. With radio kind 3 the
        // word is answered but the modes stay unchanged.
        if (pending.startsWith("ZBA1") && kind != 3) {
            static const char* const base[4] = {"ZB23025", "ZB24030", "ZB21027", "ZB22024"};
            std::array<QByteArray, 4> commands;
            for (int i = 0; i < 4; ++i)
                commands[i] = etx("ZBA0105") + etx(base[i]);
            r.EdmCommands = commands;
            r.EnabledEdmModes = {5, 6};
        } else if (pending.startsWith("ZBA2") && kind != 3) {
            r.EnabledEdmModes = {7, 8};
        }
        return answeredBy(r);
    }
    if (pending.startsWith("ZH0")) {
        r.LaserPointerCommands = true; // the instrument has a laser pointer
        return answeredBy(r);
    }
    for (const char* p : {"ZD", "ZP", "ZC4", "T1C", "T10", "T1a", "T3", "T40", "N"})
        if (pending.startsWith(p))
            return answeredBy(r);
    // The line is claimed without setting Answered, so the request stays pending until
    // roboticMeasurement, roboticAngles or another record reader finishes it.
    if (pending.startsWith('C'))
        return true; // a measurement request is answered by its record
    if (pending.startsWith('F')) {
        // F103 is finished by the distance record that roboticDistance reads for F103116; the
        // other F words are complete with the acknowledgement.
        r.Answered = pending.startsWith("F103") ? 0 : 1;
        return true;
    }
    return false;
}

// "021" refuses, except that the fast search's refusal says it is missing.
bool roboticRefusal(const RoboticLine& in, T2EtxRoboticReply& r)
{
    if (in.line != "021" || in.pending.isEmpty())
        return false;
    // Tested before the general refusal so that the status is not set to 2 here: the refusal is a
    // finding about the instrument, which storeEtxRobotic turns into a slower search mode.
    if (isEtx(in.pending, "C56064")) {
        r.NoFastSearch = true;
        return answeredBy(r);
    }
    // An angle read is not failed by a refusal. No later reader knows the line, so radioOk drops
    // it and the wait goes on.
    if (in.angleWait)
        return false;
    r.Status = 2;
    return answeredBy(r);
}

// 38 characters: distance, angles and the lock.
bool roboticMeasurement(const RoboticLine& in, T2EtxRoboticReply& r)
{
    const QByteArray& line = in.line;
    if (!in.record || in.n != 38)
        return false;
    // The record is taken in two cases: it was requested with C12064 on a radio other than kind 3,
    // or it arrives unasked in the stream of radio kind 3.
    const bool asked = isEtx(in.pending, "C12064");
    if (!((asked && in.context.radioKind != 3) || in.waitsOnRadio))
        return false;
    readLockDigit(line, 33, true, r);
    double sd = NOVALUE;
    // An asterisk at index 2 means there is no distance. The angles of such a record are still
    // good, so parsing goes on with NOVALUE instead of giving up.
    if (line[2] != '*' && !etxDistance(line, &sd))
        sd = NOVALUE;
    double v = 0, hz = 0;
    const char unit = line[29];
    // The vertical angle is at 12 to 19, the sign of the horizontal one at 20, its digits at 21 to
    // 28 and the unit for both at 29. The sign test comes first and rejects a shifted or damaged
    // record.
    const bool angles = isSign(line[20]) && etxAngle(line, 12, unit, &v) && etxAngle(line, 21, unit, &hz);
    if (angles) {
        hz = signedHz(line[20], hz);
        // In tracking mode a record without a distance gives no tracked point, while active
        // tracking also takes bare angles. The last argument tells setTracked whether the distance
        // is fresh.
        if ((in.context.trackingMode && sd != NOVALUE) || in.context.trackingActive)
            track(r, hz, v, sd, sd != NOVALUE);
    }
    if (asked)
        return answeredBy(r);
    // A streamed record also serves an angle read that is waiting. With nothing pending the record
    // is claimed below without an answer, having updated just the lock and the tracked position.
    if (in.angleWait && angles) {
        r.Hz = hz;
        r.V = v;
        r.Status = 0;
        return answeredBy(r);
    }
    return true;
}

// 7 characters: where the prism search has got to.
bool roboticSearch(const RoboticLine& in, T2EtxRoboticReply& r)
{
    if (!in.record || in.n != 7 || !isEtx(in.pending, "C50070"))
        return false;
    const char c = in.line[1];
    const std::uint32_t elapsed = in.context.searchElapsed;
    // A '1' in the first 2000 ticks is ignored and the search stays pending; the same character at
    // 2001 ticks or later ends it with status 0.
    if (c == '1') {
        if (elapsed <= 2000)
            return true;
        r.Status = 0;
        return answeredBy(r);
    }
    // These digits mean the search is still under way, so the line is taken and the command keeps
    // waiting.
    if (c >= '2' && c <= '9')
        return true;
    // Any other character ends a search that is no longer running, with 512 for ';' and 0
    // otherwise. While it is running, the same characters count as a failure only after 2000
    // ticks.
    if (!in.context.searchRunning) {
        r.Status = c == ';' ? 512 : 0;
        return answeredBy(r);
    }
    if (elapsed <= 2000)
        return true;
    r.Status = 512;
    return answeredBy(r);
}

// 32 characters: angles and the lock.
bool roboticAngles(const RoboticLine& in, T2EtxRoboticReply& r)
{
    const QByteArray& line = in.line;
    if (!in.record || in.n != 32 || !((isEtx(in.pending, "C31065") && in.context.radioKind != 3) || in.waitsOnRadio))
        return false;
    const char unit = line[24];
    double v = 0, hz = 0;
    // An unknown unit letter leaves the status at 256 but does not finish the command. The line is
    // claimed all the same, since no other reader takes a record of 32 characters.
    if (unit != 'd' && unit != 'g' && unit != 'm') {
        r.Status = 256;
        return true;
    }
    if (!isSign(line[9]) || !etxAngle(line, 1, unit, &v) || !etxAngle(line, 10, unit, &hz))
        return true;
    hz = signedHz(line[9], hz);
    // The lock is read only once both angles have parsed, so a damaged record cannot change it.
    readLockDigit(line, 26, false, r);
    if (in.context.trackingMode || in.context.trackingActive)
        track(r, hz, v, NOVALUE, false);
    r.Status = 0;
    // Hz and V go into the reply values only if somebody waits for them. An unasked record of the
    // stream reaches the tracked position alone.
    if (isEtx(in.pending, "C31065") || in.angleWait) {
        r.Hz = hz;
        r.V = v;
        return answeredBy(r);
    }
    return true;
}

// 39 characters: angles and both tilts.
bool roboticTilts(const RoboticLine& in, T2EtxRoboticReply& r)
{
    const QByteArray& line = in.line;
    const int kind = in.context.radioKind;
    // Besides the asked form, radio kind 3 may deliver this record with nothing pending. Its
    // values are stored then too, but Answered is 0 as there is no command to finish.
    if (!in.record || in.n != 39
        || !((isEtx(in.pending, "C32066") && kind != 3) || (kind == 3 && in.pending.isEmpty())))
        return false;
    const char unit = line[30];
    if (unit != 'd' && unit != 'g' && unit != 'm') {
        r.Status = 256;
        return true;
    }
    double v = 0, hz = 0, t1 = 0, t2 = 0;
    if (!isSign(line[9]) || !isSign(line[18]) || !isSign(line[24]) || !etxAngle(line, 1, unit, &v)
        || !etxAngle(line, 10, unit, &hz) || !etxTilt(line, 19, unit, &t1) || !etxTilt(line, 25, unit, &t2))
        return true;
    // Nothing is written to the reply until all four fields have parsed. storeEtxRobotic relies on
    // this: it reads V and TiltAlong without a test of their own once Hz and TiltAcross are set.
    r.Hz = signedHz(line[9], hz);
    r.V = v;
    r.TiltAcross = line[18] == '-' ? -t1 : t1;
    r.TiltAlong = line[24] == '-' ? -t2 : t2;
    // A question mark behind the unit letter keeps the angles and tilts but reports them with
    // status 4096.
    r.Status = line[31] == '?' ? 4096 : 0;
    r.Answered = isEtx(in.pending, "C32066") ? 1 : 0;
    return true;
}

// 66 characters: the distance of a distance read.
bool roboticDistance(const RoboticLine& in, T2EtxRoboticReply& r)
{
    if (!in.record || in.n != 66 || (!isEtx(in.pending, "C10066") && !isEtx(in.pending, "F103116")))
        return false;
    if (in.line[2] == '*') {
        r.Status = 64; // no distance: the waiter times out
        return true;
    }
    double sd = 0;
    if (!etxDistance(in.line, &sd))
        return true;
    r.Sd = sd;
    r.Status = 0;
    return answeredBy(r);
}

// 5 characters: the battery digit.
bool roboticBattery(const RoboticLine& in, T2EtxRoboticReply& r)
{
    if (!in.record || in.n != 5 || !isEtx(in.pending, "C51071"))
        return false;
    const char c = in.line[1];
    // The digit counts downwards: 0 is a full battery. storeEtxRobotic makes 100 - 25 * digit per
    // cent of it, so 1 shows 75% and about 15 h, and 3 shows 25% and about 5 h.
    if (c < '0' || c > '3')
        return true;
    r.BatteryDigit = c - '0';
    return answeredBy(r);
}

// 8 characters: the lock, and which unit answers; a unit that changed is
// told on channel 1 and the line is left to the remote unit's readers.
bool roboticLockQuery(const RoboticLine& in, T2EtxRoboticReply& r)
{
    const QByteArray& line = in.line;
    if (!in.record || in.n != 8 || !isEtx(in.pending, "C56064"))
        return false;
    // Only a '1' here finishes the query. After a '2' or anything else the function returns false,
    // no later reader matches this pending command, and radioOk takes the line, so the query keeps
    // waiting with Lock and RemoteUnit already filled in.
    if (line[2] == '2') {
        r.Lock = 2;
    } else if (line[2] == '1') {
        r.Lock = 1;
        r.Status = 0;
        return answeredBy(r);
    }
    // The comparison with the known unit makes the frame go out once per change. When the record
    // repeats the same unit nothing is sent.
    if (line[1] == '1' && in.context.remoteUnit == 0) {
        r.RemoteUnit = 1;
        r.Channel1Frame = framed("I0172");
    } else if (line[1] == '2' && in.context.remoteUnit == 1) {
        r.RemoteUnit = 0;
        r.Channel1Frame = framed("I0071");
    }
    return false;
}

// The remote unit's acknowledgements of the words that switch it.
bool remoteAck(const RoboticLine& in, T2EtxRoboticReply& r)
{
    const QByteArray& pending = in.pending;
    // The acknowledgement is accepted bare or with its full STX, ACK and ETX frame, since the
    // channel's framing decides which of them arrives.
    if (in.line != "06" && in.line != "08" && in.line != kRemoteAck)
        return false;
    if (isFramed(pending, "Kt93") || isFramed(pending, "Kn87") || isFramed(pending, "I0071")
        || isFramed(pending, "I0172") || pending.startsWith(QByteArray(1, kStx) + "V3"))
        return answeredBy(r);
    return false;
}

// The handshake: '2' done, '1'-'9' still busy, '0' refused unless within
// the window in which the unit answers so while it starts.
bool remoteHandshake(const RoboticLine& in, T2EtxRoboticReply& r)
{
    const QByteArray& body = in.body;
    if (!isFramed(in.pending, "O81") || !body.startsWith('O'))
        return false;
    // Both flags are set before the state is looked at, so every handshake frame is acknowledged
    // and the first one starts the clock, whatever it says.
    r.HandshakeSeen = true;
    r.AcknowledgeRemote = true;
    const char c = body.size() > 2 ? body[2] : 0;
    if (c == '2') {
        r.Status = 0;
        return answeredBy(r);
    }
    if (c >= '1' && c <= '9') {
        r.RestartHandshakeClock = true; // the unit is still busy
        return true;
    }
    if (c != '0')
        return true;
    // The elapsed time is 0 until a first handshake frame has been stored. A '0' in that first
    // frame is therefore a refusal with 512; at 1500 ticks it restarts the clock and waits on; at
    // 3500 ticks it is a refusal again.
    const std::uint32_t elapsed = in.context.handshakeElapsed;
    if (elapsed >= 1000 && elapsed <= 3000) {
        r.RestartHandshakeClock = true;
        return true;
    }
    r.Status = 512;
    return answeredBy(r);
}

bool remoteChannel(const RoboticLine& in, T2EtxRoboticReply& r)
{
    // "QR00003" has seven characters and starts with 'Q', just like a prism search record. The
    // pending command is what keeps the two apart.
    if (!isEtx(in.pending, "ZRC000000075") || !in.line.startsWith("QR"))
        return false;
    r.Status = in.line == "QR00003" ? 0 : 512;
    return answeredBy(r);
}

// "Y/<name>/<firmware>" of the remote unit.
bool remoteVersion(const RoboticLine& in, T2EtxRoboticReply& r)
{
    if (!isFramed(in.pending, "Y91") || !in.body.startsWith('Y'))
        return false;
    QByteArray text = in.body;
    r.AcknowledgeRemote = true;
    // Without a closing ETX the last two characters are kept out of the firmware field: in
    // "Y/AB/12X9" the X becomes a slash, which gives Y, AB, 12 and a fourth field that is ignored.
    if (text.endsWith(kEtx))
        text.chop(1);
    else if (text.size() >= 2)
        text[text.size() - 2] = '/';
    const QList<QByteArray> fields = text.split('/');
    // Both values are set even when fields are missing, then as empty arrays. storeEtxRobotic
    // tests only RemoteName before it reads RemoteFirmware.
    r.RemoteName = fields.size() > 1 ? fields[1] : QByteArray();
    r.RemoteFirmware = fields.size() > 2 ? fields[2] : QByteArray();
    return answeredBy(r);
}

bool remoteReport(const RoboticLine& in, T2EtxRoboticReply& r)
{
    const QByteArray& body = in.body;
    if (!isFramed(in.pending, "I1072") || !body.startsWith("I2"))
        return false;
    r.AcknowledgeRemote = true;
    // Only a '0' in third place leaves the unit as it was; any other character, or a report that
    // ends before it, selects unit 1.
    if (!(body.size() > 2 && body[2] == '0'))
        r.RemoteUnit = 1;
    return answeredBy(r);
}

// The remote unit's battery in three hexadecimal digits.
bool remoteBattery(const RoboticLine& in, T2EtxRoboticReply& r)
{
    const QByteArray& body = in.body;
    if (!isFramed(in.pending, "T86") || !body.startsWith('T'))
        return false;
    r.AcknowledgeRemote = true;
    bool ok = false;
    const int value = body.mid(1, 3).toInt(&ok, 16);
    // The length is tested as well because mid() returns fewer characters from a short body, and
    // those could still convert. A bad value is acknowledged to the unit but does not finish the
    // command.
    if (!ok || body.size() < 4)
        return true;
    r.RemoteBattery = value;
    return answeredBy(r);
}

bool remoteSwitch(const RoboticLine& in, T2EtxRoboticReply& r)
{
    if (!isFramed(in.pending, "V440") || !in.body.startsWith("V5"))
        return false;
    r.AcknowledgeRemote = true;
    return answeredBy(r);
}

// "OK" of the radio's channel word.
bool radioOk(const RoboticLine& in, T2EtxRoboticReply& r)
{
    // This reader claims every line that reaches it, "OK" or not, so it has to stay last in the
    // list; a reader placed after it would never run.
    if (in.line == "OK")
        r.Answered = in.pending.startsWith("SLC0") ? 1 : 0;
    return true;
}

// In the order the line is tried.
constexpr RoboticReader kRoboticReaders[] = {
    roboticRegister, roboticAck,     roboticRefusal,  roboticMeasurement, roboticSearch,
    roboticAngles,   roboticTilts,   roboticDistance, roboticBattery,     roboticLockQuery,
    remoteAck,       remoteHandshake, remoteChannel,  remoteVersion,      remoteReport,
    remoteBattery,   remoteSwitch,   radioOk,
};

} // namespace

T2EtxRoboticReply ReadEtxRoboticReply(const QByteArray& line, const QByteArray& pending,
                                      const T2EtxRoboticContext& context)
{
    const bool angleWait = isEtx(pending, "Angle");
    const int n = int(line.size());
    // The values follow the field order of RoboticLine. The test n > 0 protects line[0] on an
    // empty line, which then passes through the readers like any other.
    const RoboticLine in{line,
                         pending,
                         context,
                         n,
                         n > 0 && line[0] == 'Q',
                         angleWait,
                         context.radioKind == 3 && (pending.isEmpty() || angleWait),
                         line.startsWith(kStx) ? line.mid(1) : line};
    T2EtxRoboticReply r;
    // All readers share one reply. What a reader filled in before returning false, such as the
    // lock in roboticLockQuery, stays in it and is stored with the rest.
    for (const RoboticReader read : kRoboticReaders)
        if (read(in, r))
            break;
    return r;
}

T2EtxRoboticContext T2::etxRoboticContext() const
{
    T2EtxRoboticContext context;
    context.radioKind = radioKind();
    context.trackingMode = m_trackingMode != 0;
    context.trackingActive = m_trackingActive != 0;
    context.searchRunning = m_searchRunning != 0;
    // One clock reading serves both intervals. The differences are unsigned, so they stay right
    // when the tick counter wraps round between start and now.
    const DWORD now = Ticks();
    context.searchElapsed = now - m_searchStart;
    context.remoteUnit = m_remoteUnit;
    context.handshakeElapsed = m_handshakeStarted ? now - m_handshakeTime : 0;
    return context;
}

int T2::storeEtxRobotic(const T2EtxRoboticReply& r, int channel)
{
    if (r.EdmCommands || !r.EnabledEdmModes.empty() || r.LaserPointerCommands || r.NoFastSearch) {
        QMutexLocker model(&m_modelLock); // the answers patch the model copy
        if (r.EdmCommands)
            for (int i = 0; i < 4; ++i)
                setEdmCommand(m_model.EdmModes[i], (*r.EdmCommands)[i]);
        // The command text is already in the entry; setting Length back to the length of that text
        // is what makes the mode usable.
        for (int i : r.EnabledEdmModes)
            m_model.EdmModes[i].Length = int(std::strlen(m_model.EdmModes[i].Command));
        if (r.LaserPointerCommands)
            for (auto [slot, text] : {std::pair{&m_model.LaserPointerOnCommand, "ZH01"},
                                      std::pair{&m_model.LaserPointerOffCommand, "ZH00"}}) {
                // Clearing first leaves no remains of a longer command behind. Length is taken
                // last so that it includes what AppendBlockCheck adds to the text.
                std::memset(slot->Text, 0, sizeof slot->Text);
                std::strcpy(slot->Text, text);
                AppendBlockCheck(slot->Text, sizeof slot->Text);
                slot->Length = int(std::strlen(slot->Text));
            }
        if (r.NoFastSearch) {
            T2SearchSettings* search = m_tsProfile->GetSearch();
            if (search->Mode == 4096)
                search->Mode = 1024; // the instrument lacks the faster search
        }
    }
    if (r.Lock) {
        if (*r.Lock == 1)
            SetLockStatus(1);
        else
            setLockDirect(*r.Lock);
    }
    if (r.Track)
        setTracked(r.TrackHz, r.TrackV, r.TrackSd, r.TrackNewDistance);
    // The model lock has been released by now, and the data lock is held just for these
    // assignments. Angles, tilts and distance of one record thus change together for a reader that
    // takes the same lock.
    if (r.Hz || r.Sd) {
        QMutexLocker lock(&m_dataLock);
        if (r.Hz) {
            m_replyHz = *r.Hz;
            m_replyV = *r.V;
        }
        if (r.TiltAcross) {
            m_tiltAcross = *r.TiltAcross;
            m_tiltAlong = *r.TiltAlong;
        }
        if (r.Sd)
            m_replySd = *r.Sd;
    }
    if (r.BatteryDigit)
        setText(m_batteryText, loadText(35525, "Battery %1% (about %2 h)")
                                   .arg(100 - 25 * *r.BatteryDigit)
                                   .arg(20 - 5 * *r.BatteryDigit));
    if (r.RemoteUnit)
        m_remoteUnit = *r.RemoteUnit;
    if (!r.Channel1Frame.isEmpty())
        WriteChannel(1, r.Channel1Frame.constData(), int(r.Channel1Frame.size()));
    // exchange returns the previous value, so only the first handshake frame sets the start time.
    // Later frames move it only through RestartHandshakeClock.
    if (r.HandshakeSeen && !m_handshakeStarted.exchange(1))
        m_handshakeTime = Ticks();
    if (r.RestartHandshakeClock)
        m_handshakeTime = Ticks();
    if (r.AcknowledgeRemote)
        WriteChannel(channel, kRemoteAck.constData(), int(kRemoteAck.size()));
    if (r.RemoteName) {
        const QString f1 = QString::fromLatin1(*r.RemoteName);
        setText(m_versionText, loadText(34900, "Remote unit %1").arg(f1));
        setText(m_firmwareText, loadText(34901, "Remote unit %1 / %2").arg(f1, QString::fromLatin1(*r.RemoteFirmware)));
    }
    if (r.RemoteBattery) {
        QMutexLocker lock(&m_dataLock);
        // The value is scaled from 0 to 1023: the digits 1FF are 511 and show as 50%. It is added
        // to the end of the version text, not put in its place.
        m_versionText += QString::asprintf("%.0f%%", *r.RemoteBattery * 100.0 / 1023.0);
    }
    // The status is written after the values, so whoever sees the new status finds the angles or
    // the distance that belong to it already stored.
    if (r.Status)
        m_replyStatus = *r.Status;
    return r.Answered;
}

// ---- ETX ---------------------------------------------------------------------------

T2EtxReply ReadEtxReply(const QByteArray& line, const QByteArray& pending, const T2EtxContext& context)
{
    T2EtxReply r;
    const auto answered = [&r] {
        r.Answered = 1;
        return r;
    };

    // Acknowledgements of set-up words. Words with no side effect are just answered, while others
    // reveal equipment, which storeEtx then enables in the model. An unknown word falls through
    // and the reply comes back unanswered.
    if (line == "006" && !pending.isEmpty()) {
        for (const char* p : {"<060", "(040", "?063", "Z10091", "Z12089", "ZB0040"})
            if (pending == etx(p))
                return answered();
        if (pending.startsWith('J'))
            return answered();
        if (pending.startsWith("TMP")) {
            // A motorised instrument: turning commands are built when asked.
            r.MotorisedTurning = true;
            return answered();
        }
        if (pending == etx("ZB1041")) {
            r.ReflectorlessModes = true;
            return answered();
        }
        for (auto [i, word] : {std::pair{0, "Z34093"}, std::pair{1, "Z32091"}}) {
            if (pending != etx(word))
                continue;
            // With the reflectorless entries on, the prism modes switch the
            // reflectorless EDM off first.
            r.EdmCommand = std::pair{i, context.reflectorlessModes ? etx("ZB0040") + etx(word) : etx(word)};
            return answered();
        }
        if (pending == etx("ZA0043"))
            return answered();
        if (pending == etx("ZA1042")) {
            r.GuideLightCommands = true;
            return answered();
        }
    }

    const int n = int(line.size());
    const char first = n > 0 ? line[0] : 0;
    if (pending == etx("C067") && (first == '<' || first == '\'')) {
        // '<': whole seconds; '\'': tenths of seconds.
        const bool tenths = first == '\'';
        const int w = tenths ? 3 : 2;
        // The widths follow from w: with whole seconds the sign is at 8 and the record has 16
        // characters, with tenths it is at 9 and there are 18. For example "<0903000+1800000" is V
        // 90.5° and Hz 180°.
        const int signAt = 6 + w;
        if (n != 2 * (5 + w) + 2)
            return r;
        long long vd, vm, vs, hd, hm, hs;
        // Nothing is filled in unless every field is readable. A damaged record goes back without
        // Acknowledge, so no acknowledgement is sent for it and the command stays pending.
        if (!digitsAt(line, 1, 3, &vd) || !digitsAt(line, 4, 5, &vm) || !digitsAt(line, 6, 5 + w, &vs)
            || !isSign(line[signAt]) || !digitsAt(line, signAt + 1, signAt + 3, &hd)
            || !digitsAt(line, signAt + 4, signAt + 5, &hm) || !digitsAt(line, signAt + 6, signAt + 5 + w, &hs))
            return r;
        const double div = tenths ? 36000.0 : 3600.0;
        r.V = double(vd) + double(vm) / 60.0 + double(vs) / div;
        r.Hz = signedHz(line[signAt], double(hd) + double(hm) / 60.0 + double(hs) / div);
        r.Acknowledge = true;
        r.Status = 0;
        return answered();
    }
    if (pending == etx("C067") && (first == '(' || first == '?')) {
        // '(': ten digits of 0.1 mm; '?': nine digits of mm.
        const int last = first == '(' ? 10 : 9;
        // Whether angles follow is decided by the model's distance command, not by the line. The
        // total length must fit: 12 or 27 characters for '(' and 11 or 26 for '?'.
        const bool withAngles = context.distanceWithAngles;
        const int unitAt = last + 1;
        if (n != unitAt + 1 + (withAngles ? 15 : 0))
            return r;
        long long digits = 0;
        if (!digitsAt(line, 1, last, &digits) || (line[unitAt] != 'm' && line[unitAt] != 'f'))
            return r;
        // "(0000123456m" gives 12.3456 m and "?000012345m" gives 12.345 m. The value goes into the
        // reply further down, after any angles have parsed, so a half-readable record stores
        // nothing.
        const double sd = double(digits) * (first == '(' ? 0.0001 : 0.001) * (line[unitAt] == 'f' ? 0.3048 : 1.0);
        if (withAngles) {
            const int a = unitAt + 1;
            long long vd, vm, vs, hd, hm, hs;
            if (!digitsAt(line, a, a + 2, &vd) || !digitsAt(line, a + 3, a + 4, &vm)
                || !digitsAt(line, a + 5, a + 6, &vs) || !isSign(line[a + 7]) || !digitsAt(line, a + 8, a + 10, &hd)
                || !digitsAt(line, a + 11, a + 12, &hm) || !digitsAt(line, a + 13, a + 14, &hs))
                return r;
            r.V = double(vd) + double(vm) / 60.0 + double(vs) / 3600.0;
            r.Hz = signedHz(line[a + 7], double(hd) + double(hm) / 60.0 + double(hs) / 3600.0);
        }
        r.Sd = sd;
        r.Acknowledge = true;
        r.Status = 0;
        return answered();
    }
    if (pending.isEmpty() && (first == '?' || first == '<')) {
        r.Acknowledge = true; // the instrument repeats an unacknowledged record
        return r;
    }
    if (line.startsWith("TMS") && pending.startsWith("TFA")) {
        r.Acknowledge = true;
        return answered();
    }
    return r;
}

T2EtxContext T2::etxContext() const
{
    T2EtxContext context;
    // Both flags are read under one lock and handed out as a copy, so the parser works without
    // holding the model lock.
    QMutexLocker model(&m_modelLock);
    context.reflectorlessModes = m_model.EdmModes[2].Length > 0;
    context.distanceWithAngles = m_model.DistanceRead2Command.Length != 0;
    return context;
}

int T2::storeEtx(const T2EtxReply& r)
{
    if (r.MotorisedTurning || r.ReflectorlessModes || r.GuideLightCommands || r.EdmCommand) {
        QMutexLocker model(&m_modelLock);
        if (r.MotorisedTurning) {
            // A negative length marks the turning command as one to be built on request, in
            // contrast to 0, which stands for a missing command elsewhere in the model.
            m_model.PositionCommand.Length = -1;
            m_model.PositionTimeout = 30;
        }
        // Giving mode 2 its length back also changes later parsing: etxContext then reports the
        // reflectorless modes as on, and the next acknowledged prism mode word gets ZB0040 put in
        // front.
        if (r.ReflectorlessModes)
            for (int i : {2, 3})
                m_model.EdmModes[i].Length = int(std::strlen(m_model.EdmModes[i].Command));
        if (r.GuideLightCommands) {
            m_model.GuideLightOffCommand.Length = int(std::strlen(m_model.GuideLightOffCommand.Text));
            m_model.GuideLightHighCommand.Length = int(std::strlen(m_model.GuideLightHighCommand.Text));
        }
        if (r.EdmCommand)
            setEdmCommand(m_model.EdmModes[r.EdmCommand->first], r.EdmCommand->second);
    }
    if (r.Hz || r.Sd) {
        QMutexLocker lock(&m_dataLock);
        if (r.Sd)
            m_replySd = *r.Sd;
        if (r.Hz) {
            m_replyHz = *r.Hz;
            m_replyV = *r.V;
        }
    }
    // The values are stored before the acknowledgement goes out, and the status follows it as the
    // last step.
    if (r.Acknowledge)
        WriteChannel(0, kEtxAck.constData(), int(kEtxAck.size()));
    if (r.Status)
        m_replyStatus = *r.Status;
    return r.Answered;
}

// ---- quote-prefixed ETX ------------------------------------------------------------

int T2::DecodeQuotedAngle(const char* text, int length, char unit, double* degrees)
{
    if (!text || (length != 7 && length != 8))
        return 0;
    const QByteArray s(text, length);
    long long all = 0, d = 0, m = 0, sec = 0;
    // The whole field is checked for digits first, which is why the results of the three partial
    // reads below need no test.
    if (!digitsAt(s, 0, length - 1, &all))
        return 0;
    double deg = 0;
    if (unit == 'd') {
        digitsAt(s, 0, 2, &d);
        digitsAt(s, 3, 4, &m);
        digitsAt(s, 5, length - 1, &sec);
        // Seven digits end in whole seconds and eight in tenths: 0903000 and 09030000 are both
        // 90.5°. In gon the first three digits are the whole part, so 1000000 is 100 gon or 90°. A
        // null degrees pointer turns the call into a mere check.
        deg = double(d) + double(m) / 60.0 + double(sec) / (length == 7 ? 3600.0 : 36000.0);
    } else if (unit == 'g') {
        deg = double(all) / std::pow(10.0, length - 3) * 0.9;
    } else {
        return 0;
    }
    if (degrees)
        *degrees = deg;
    return 1;
}

int T2::DecodeQuotedDistance(const char* text, int length, char unit, double* metres)
{
    // At most 18 digits are taken because that many always fit into a long long without overflow.
    if (!text || length <= 0 || length > 18 || (unit != 'm' && unit != 'f'))
        return 0;
    const QByteArray s(text, length);
    long long all = 0;
    if (!digitsAt(s, 0, length - 1, &all))
        return 0;
    // The first five digits are the whole part and the rest are decimals: 00123456 is 123456 /
    // 1000, which is 123.456 m, or about 37.629 m when the unit is f.
    const double value = double(all) / std::pow(10.0, length - 5);
    if (metres)
        *metres = unit == 'f' ? value * 0.3048 : value;
    return 1;
}

T2QuotedEtxReply ReadQuotedEtxReply(const QByteArray& line, const QByteArray& pending, int identCounter)
{
    T2QuotedEtxReply r;
    if (line.isEmpty())
        return r;
    const int length = int(line.size());
    // Commands of this dialect end in ETX, CR and LF, so they never equal the same word as built
    // by etx().
    const auto crlf = [](const QByteArray& t) { return t + kEtx + "\r\n"; };
    const auto answered = [&r] {
        r.Answered = 1;
        return r;
    };

    if (line == "006" && !pending.isEmpty()) {
        for (const char* p : {"Z10091", "Z34093", "Z32091", "I\\00", "I\\11", "I\\22", "J074", "\x06" "006"})
            if (pending == crlf(p))
                return answered();
        if (pending.startsWith("J+"))
            return answered();
    }

    // Field widths vary in this dialect, so the fields are found by the signs between them. The
    // search includes the start index and gives -1 when there is no sign left, which the callers
    // pass along instead of searching on.
    const auto signAfter = [&](int from) {
        for (int i = from; i < line.size(); ++i)
            if (line[i] == '+' || line[i] == '-')
                return i;
        return -1;
    };
    const char first = line[0];
    if (pending == crlf("C067") && (first == '<' || first == '\'')) {
        const int s1 = signAfter(1);
        const int s2 = s1 < 0 ? -1 : signAfter(s1 + 1);
        if (s2 < 0 || length < 5)
            return r;
        // The unit letter is the fourth character from the end and applies to both angles. V runs
        // from index 1 to the first sign and Hz from there to the second, and DecodeQuotedAngle
        // rejects widths other than 7 or 8.
        const char unit = line[length - 4];
        double v = 0, hz = 0;
        if ((unit != 'd' && unit != 'g') || !T2::DecodeQuotedAngle(line.constData() + 1, s1 - 1, unit, &v)
            || !T2::DecodeQuotedAngle(line.constData() + s1 + 1, s2 - s1 - 1, unit, &hz))
            return r;
        r.Hz = hz;
        r.V = v;
        r.Status = 0;
        return answered();
    }
    if (pending == crlf("C067") && (first == '(' || first == '?')) {
        const int s1 = signAfter(1);
        int u = -1;
        // The first character after the sign that is not a digit is the distance unit. If there
        // was no sign the loop starts at the end, u stays -1, and so do s2 and s3.
        for (int i = s1 < 0 ? line.size() : s1 + 1; i < line.size(); ++i)
            if (line[i] < '0' || line[i] > '9') {
                u = i;
                break;
            }
        const int s2 = u < 0 ? -1 : signAfter(u + 1);
        const int s3 = s2 < 0 ? -1 : signAfter(s2 + 1);
        // Three signs are required, with at least one character between the last two, as the angle
        // unit is read from just before the third. In "?+00012345m0903000+1800000d+" the signs are
        // at 1, 18 and 27 and u is 10, which gives 12.345 m, V 90.5° and Hz 180°.
        if (s3 < 0 || s3 - s2 < 2)
            return r;
        const char distUnit = line[u];
        const char angUnit = line[s3 - 1];
        double sd = 0, v = 0, hz = 0;
        if (!T2::DecodeQuotedDistance(line.constData() + s1 + 1, u - s1 - 1, distUnit, &sd)
            || !T2::DecodeQuotedAngle(line.constData() + u + 1, s2 - u - 1, angUnit, &v)
            || !T2::DecodeQuotedAngle(line.constData() + s2 + 1, s3 - s2 - 2, angUnit, &hz))
            return r;
        r.Sd = sd;
        r.Hz = hz;
        r.V = v;
        r.Status = 0;
        return answered();
    }
    // The identification takes three lines: "006" sets the counter to 0, the next line is the
    // model and sets it to 1, and the third is the serial number and finishes the command. The
    // counter is then -1, so further lines are ignored until another "006" arrives.
    if (pending == crlf("IZZZ")) {
        if (line == "006") {
            r.IdentCounter = 0;
            return r;
        }
        if (identCounter == 0) {
            r.Model = line;
            r.IdentCounter = 1;
            return r;
        }
        if (identCounter == 1) {
            r.Serial = line;
            r.IdentCounter = -1;
            return answered();
        }
    }
    return r;
}

int T2::storeQuotedEtx(const T2QuotedEtxReply& r)
{
    // Both measurement records set Hz, V and Status together, so the last two are read without a
    // test. The distance may be missing, in which case setTracked gets NOVALUE and no new
    // distance.
    if (r.Hz) {
        {
            QMutexLocker lock(&m_dataLock);
            if (r.Sd)
                m_replySd = *r.Sd;
            m_replyHz = *r.Hz;
            m_replyV = *r.V;
        }
        m_replyStatus = *r.Status;
        setTracked(*r.Hz, *r.V, r.Sd ? *r.Sd : NOVALUE, r.Sd.has_value());
    }
    if (r.Model)
        setText(m_modelText, QStringLiteral("Model: %1").arg(QString::fromLatin1(*r.Model)));
    if (r.Serial)
        setText(m_serialText, QStringLiteral("Serial Number: %1").arg(QString::fromLatin1(*r.Serial)));
    // The counter has to survive from one line to the next; without this step the serial number
    // would be read as a model again.
    if (r.IdentCounter)
        m_identCounter = *r.IdentCounter;
    return r.Answered;
}
