// The newer Tolvane driver's session: start, receiver set-up, antenna,
// position output, NMEA output of a receiver port, and the bubble and
// auxiliary commands of the task menu.

#include "gnss/drivers/sentence/G2Tolvane2.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/G2Antenna.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Texts.h"

namespace {

// Used below for antenna values, which go out in metres with three decimals: 1.5 becomes "1.500".
template <class... Args> QByteArray printed(const char* format, Args... args)
{
    return QString::asprintf(format, args...).toLatin1();
}

// StartPositionOutput asks this model for a different set of position sentences.
constexpr std::uint32_t kTiltModel = 0x101000;
constexpr int kRover = 4, kReference = 16;

QByteArray num(int v) { return QByteArray::number(v); }

// Baud-rate bit of the NMEA dialog to the receiver's baud code.
int baudCodeOf(int bit)
{
    // The code is the place in this list plus one, so the order must not change: 256 gives 4,
    // 0x40000 gives 9 and the smaller 0x20000 gives 10. An unknown bit gives 0.
    static const int bits[] = {16, 32, 64, 256, 512, 2048, 8192, 0x4000, 0x40000, 0x20000};
    for (int i = 0; i < 10; ++i)
        if (bits[i] == bit)
            return i + 1;
    return 0;
}

} // namespace

// Uses the battery query as a sign of life. The receiver gets a second chance to answer, and only
// a second refusal fails the session.
int G2Tolvane2::OpenSession()
{
    Port().InactivitySeconds = 5;
    // The check stays off until ConfigureReceiver has finished its set-up and turns it on.
    Port().InactivityCheck = 0;
    // Raw chunks: the parser frames the sentences itself.
    Port().SetFrameMode(Framing::Raw, 0);
    if (accepted("$PTVQQ,BAT,0,200"))
        return 1;
    return accepted("$PTVQQ,BAT,0,200") ? 1 : 0;
}

// Brings the receiver to a known state, then its role, then the list of its devices. Only the
// probe decides the result: refusals of the later settings are passed over. A failed probe skips
// the settings and the device list, but the role is still set and the inactivity check still
// switched on.
int G2Tolvane2::ConfigureReceiver()
{
    structProfileG2* p = GetProfile();
    const std::uint32_t model = Model();
    bool probeFailed = false;
    // Only these two models are probed; the others go straight to the settings.
    if (model == 0x80010002 || model == 0x80010008) {
        if (!accepted("$PTVQQ,TPV,0,0,0")) {
            WaitError(G2Text(26523));
            probeFailed = true;
        }
    }
    StopOutput();
    if (!probeFailed) {
        // The receiver wants the blank in the last one as it stands.
        for (const char* s : {"$PTVQS,PUR,2", "$PTVQS,CFG,16,0", "$PTVQS,CFG,8192,1", "$PTVQS,CFG,16384, 0",
                              "$PTVQQ,CFG,0,200,4096"})
            accepted(s);
        SetAntenna();
        SetElevationMask();
        RequestReceiverInfo();
        // GetReceiverBubble stops and restarts the position output around its query, so for these
        // receivers output is already running afterwards. A refused query stores 0 in the profile.
        if (HasTiltSensor() == 1 && HasReceiverBubbleSetting() == 1) {
            int state = 0;
            GetReceiverBubble(&state, 0);
            if (p)
                p->ElectronicBubble.Enable = state;
        }
        QString name;
        GetRawLogFileName(&name);
        // Controller model 1 keeps the receiver-link words as they are.
        if (CGPSConfig* config = Config(); config && GnssControllerModel() != 1) {
            config->ReceiverLinkMode = 1;
            config->ReceiverLinkOption = 1;
        }
    }
    {
        // Emptied so that an old name cannot pass for the answer to the query below. If that is
        // refused, the name stays empty and the role is sent in any case. The inner block releases
        // the lock before the query waits for its reply.
        std::lock_guard<std::mutex> lock(m_TextLock);
        m_ReceiverConfigName.clear();
    }
    accepted("$PTVQQ,CNF,0,200");
    const int type = instrumentType();
    const QString name = ReceiverConfigName();
    // The receiver refuses a role change while it logs.
    if (type == kRover && name != u"Rover") {
        StopRawLogging();
        accepted("$PTVQS,CNF,Rover");
    } else if (type == kReference && name != u"Base") {
        StopRawLogging();
        accepted("$PTVQS,CNF,Base");
    }
    if (!probeFailed) {
        StopDataLink();
        // Both lists are emptied before the device pages are read, so devices from an earlier
        // connection do not remain.
        m_RadioConfig.RemoveAllDevices();
        m_MobileConfig.RemoveAllDevices();
        // A receiver that keeps answering is not asked for ever.
        constexpr int kMaxPages = 64;
        // The last field is 0 for the first page and 1 for each following one. Reading ends at the
        // first refusal, or after 64 further pages.
        bool more = accepted("$PTVQQ,DPM,0,200,200,201,0");
        for (int page = 0; more && page < kMaxPages; ++page)
            more = accepted("$PTVQQ,DPM,0,200,200,201,1");
    }
    Port().InactivityCheck = 1;
    return probeFailed ? 0 : 1;
}

// The two flags are independent and count only as 1. With neither set nothing is sent and the
// result is 1.
int G2Tolvane2::PowerOff(int stopOutput, int switchOff)
{
    bool ok = true;
    if (stopOutput == 1) {
        ok = StopOutput() == 1;
        // The call stands to the left of && on purpose: with ok first, an earlier failure would
        // keep the command from being sent. The same order is used throughout this file.
        ok = accepted("$PTVQQ,RTM,0,0,896") && ok;
    }
    if (switchOff == 1)
        ok = accepted("$PTVQS,PWR,0") && ok;
    return ok ? 1 : 0;
}

// Gives the name the receiver has for an antenna, or an empty one. Code 115 with offset 0 is "GA10
// Pole" and with offset 1 "GA10 Tripod"; code 176 has no variants, so it is "PGR15" with offset 0
// and empty with any other.
QByteArray G2Tolvane2::KnownAntennaName(int code, int modelOffset)
{
    struct Known
    {
        int code;
        const char* name;
        bool marks; // " Pole" and " Tripod" variants
    };
    static const Known known[] = {
        {115, "GA10", true}, {116, "GR15", true}, {252, "GR115", true},
        {254, "GR120", true}, {176, "PGR15", false}, {234, "PGR25", false},
    };
    for (const Known& k : known) {
        if (k.code != code)
            continue;
        if (!k.marks)
            return modelOffset == 0 ? QByteArray(k.name) : QByteArray();
        if (modelOffset == 0)
            return QByteArray(k.name) + " Pole";
        if (modelOffset == 1)
            return QByteArray(k.name) + " Tripod";
        return {};
    }
    return {};
}

// Sends the working antenna and its height. A result of 1 needs every command accepted and an
// antenna that is user-defined or known to the receiver by name. The height is sent even if the
// antenna is not in the list, but the result is then 0.
int G2Tolvane2::SetAntenna(QString*)
{
    const structProfileG2* p = GetProfile();
    CGPSConfig* config = Config();
    if (!p || !config)
        return 0;
    // While such a receiver logs raw data its antenna is left as it is, and that counts as
    // success. A reference is the exception and gets the antenna all the same.
    if (CGPSConfig::GetMakeOfModel(Model()) == 0x80010000 && IsRawLogging() == 1 && p->Mode != kReference)
        return 1;
    const structAntennaG2 antenna = config->GetWorkingAntenna();
    const std::optional<G2Antenna> a = config->GetAntennaList().GetCurrentAntenna(antenna);
    const QByteArray known = KnownAntennaName(antenna.Model, antenna.ModelOffset);
    bool ok = true;
    bool listed = false;
    int measure = 2;
    // The antenna's own values are sent if the user defined it or the receiver has no name for it.
    // The list holds millimetres and the sentence takes metres: 85 becomes "0.085". An antenna
    // sent only for want of a name leaves listed false.
    if (a && (a->UserDefined == 1 || known.isEmpty())) {
        listed = a->UserDefined == 1;
        ok = accepted(printed("$PTVQS,ANT,0,User Defined,,0,0,%.3f,%.3f,0,0,0,0", a->L1Offset * 0.001,
                                           a->L2Offset * 0.001)) && ok;
        ok = accepted("$PTVQS,AMG,0,User Defined") && ok;
    } else if (a) {
        listed = true;
        ok = accepted("$PTVQS,AMG,0," + known) && ok;
        if (a->GetCurrentOffset(antenna)) {
            // Zeroed before the query, so that offsets of the previous antenna are not stored for
            // this one if the reply brings none.
            for (double& v : m_AntennaOffsets)
                v = 0.0;
            ok = accepted("$PTVQQ,ANT,0,200,0") && ok;
            // The receiver's metres become the list's millimetres, with elements 2 and 3 ahead of
            // 0 and 1.
            config->GetAntennaList().SetReceiverOffsets(a->Id, m_AntennaOffsets[2] * 1000.0,
                                                        m_AntennaOffsets[3] * 1000.0, antenna.ModelOffset,
                                                        m_AntennaOffsets[0] * 1000.0, m_AntennaOffsets[1] * 1000.0);
            measure = 0;
        }
    }
    // The kind of height asked for depends on the branch above: 0 once the receiver's own offsets
    // were asked for, 2 in all other cases.
    const double height = config->GetAntennaHeight(measure);
    ok = accepted(printed("$PTVQS,AHT,0,%.3f,0", height)) && ok;
    // Antenna model 254 gets only the first of the two height sentences.
    if (antenna.Model != 254)
        ok = accepted(printed("$PTVQS,AHT,2,%.3f,0", height)) && ok;
    ok = accepted("$PTVQS,AMG,1,0") && ok;
    return ok && listed ? 1 : 0;
}

// The stored mask changes only after the receiver has accepted the angle, so it keeps the last
// accepted value.
int G2Tolvane2::SetCutoffAngle(int degrees)
{
    if (!accepted("$PTVQS,CUT," + num(degrees)))
        return 0;
    m_ElevationMask = degrees;
    return 1;
}

int G2Tolvane2::SetElevationMask()
{
    const structProfileG2* p = GetProfile();
    if (p) {
        // Three tolerance sets exist; an index outside 0 to 2 falls back to the first instead of
        // reading past the array.
        const int i = p->Selected_Tolerance >= 0 && p->Selected_Tolerance < 3 ? p->Selected_Tolerance : 0;
        SetCutoffAngle(p->Tolerance[i].SVElevation);
    }
    // A refused angle or a missing profile is not reported; m_ElevationMask shows what was
    // accepted.
    return 1;
}

int G2Tolvane2::RequestReceiverInfo()
{
    bool ok = accepted("$PTVQQ,BAT,0,200");
    ok = accepted("$PTVQQ,INF,0,200,2,5") && ok;
    ok = accepted("$PTVQQ,INF,0,200,0,12") && ok;
    ok = accepted("$PTVQQ,INF,0,200,0,19") && ok;
    ok = accepted("$PTVQQ,INF,0,200,0,21", 20) && ok;
    ok = accepted("$PTVQQ,INF,0,200,0,22") && ok;
    ok = accepted("$PTVQQ,INF,0,200,0,23") && ok;
    // This last query may be refused without spoiling the result; a text takes the place of the
    // missing value.
    if (!accepted("$PTVQQ,INF,0,200,0,27"))
        m_Hardware.m_Info[8] = G2Text(26821);
    return ok ? 1 : 0;
}

int G2Tolvane2::RequestReferenceInfo()
{
    // Both replies are stored before they are combined, so the second query is sent even if the
    // first is refused.
    const bool rtp = accepted("$PTVQQ,RTP,0,200,0");
    const bool gga = accepted("$PTVQQ,GGA,0,200");
    return rtp && gga ? 1 : 0;
}

int G2Tolvane2::RequestSatelliteInfo()
{
    return accepted("$PTVQQ,SVP,0,200,0") ? 1 : 0;
}

// Starts the regular sentences and the cyclic RTP query; the counterpart of StopOutput. The rate
// codes run against the rate: 4 is sent as "2", 2 as "3" and 1 as "4".
int G2Tolvane2::StartPositionOutput()
{
    QByteArray interval;
    switch (m_PositionRate.load()) {
    case 2: interval = "3"; break;
    case 4: interval = "2"; break;
    default:
        // An unsupported rate is written back as 1, so the stored rate agrees with what is asked
        // for.
        m_PositionRate = 1;
        interval = "4";
        break;
    }
    bool ok = true;
    if (Model() == kTiltModel) {
        ok = accepted("$PTVQQ,POS,0," + interval + ",10,449") && ok;
        ok = accepted("$PTVQQ,GSA,0," + interval) && ok;
        ok = accepted("$PTVQQ,VTG,0," + interval) && ok;
    } else {
        ok = accepted("$PTVQQ,TPV,0," + interval + ",0") && ok;
        ok = accepted("$PTVQQ,POS,0," + interval + ",5") && ok;
    }
    ok = accepted("$PTVQQ,ZDA,0," + interval) && ok;
    ok = accepted("$PTVQQ,RTD,0," + interval) && ok;
    ok = accepted("$PTVQQ,MSG,0,201,0") && ok;

    QByteArray rtp("$PTVQQ,RTP,0,200,0");
    // The cyclic command is handed over as finished bytes with a length, so its checksum is added
    // here, after the text is complete. The seven unused slots stay null with length 0.
    AppendNmeaChecksum(rtp);
    const char* commands[8] = {rtp.constData()};
    const int lengths[8] = {int(rtp.size())};
    SetCycleCommands(commands, lengths);
    StartCycleCommands(5000, 2);
    return ok ? 1 : 0;
}

// Every step runs even if an earlier one fails. Methods that need a quiet line call this first and
// StartPositionOutput afterwards.
int G2Tolvane2::StopOutput()
{
    const bool stopped = StopCycleCommands() == 1;
    const bool stp = accepted("$PTVQS,STP,0,0");
    const bool msg = accepted("$PTVQQ,MSG,0,201,0");
    return stopped && stp && msg ? 1 : 0;
}

int G2Tolvane2::SetDynamics(int mode, int)
{
    // Only mode 1 gets the shorter tolerance; the second parameter is not used.
    SetLatencyTolerance(mode == 1 ? 1200.0 : 5000.0);
    return 1;
}

int G2Tolvane2::SetConstellations(int systems)
{
    // GLONASS counts 1, Galileo 4 and BeiDou 16, so GLONASS with BeiDou sends 17. Other systems
    // add nothing to the number, but the full mask is kept once the receiver accepts.
    const int v = ((systems & G2SysGlonass) ? 1 : 0) + ((systems & G2SysGalileo) ? 4 : 0) +
                  ((systems & G2SysBeidou) ? 16 : 0);
    if (!accepted("$PTVQS,CFG,64," + num(v)))
        return 0;
    m_ConstellationFlags = systems;
    return 1;
}

int G2Tolvane2::GetConstellations(int* systems)
{
    // Cleared first, so flags of an earlier query are not returned as the present ones.
    m_ConstellationFlags = 0;
    const bool ok = accepted("$PTVQQ,CFG,0,200,64");
    if (systems)
        *systems = m_ConstellationFlags.load();
    return ok ? 1 : 0;
}

// Turns a rate bit of the NMEA dialog into the receiver's number. The low bits follow no formula
// and need the table; from 0x10000 on the numbers rise by one per bit, so 0x80000 gives 19 and the
// last, 0x4000000, gives 26. Anything else gives 0, the number that also switches a sentence off.
int G2Tolvane2::NmeaRateNumber(int bit)
{
    struct Pair
    {
        int bit, number;
    };
    static const Pair pairs[] = {{1, 150},   {2, 1},      {4, 2},      {8, 3},     {16, 4},
                                 {32, 5},    {64, 8},     {128, 10},   {256, 12},  {512, 14},
                                 {1024, 15}, {2048, 6},   {4096, 7},   {0x4000, 11}, {0x8000, 13}};
    for (const Pair& p : pairs)
        if (p.bit == bit)
            return p.number;
    for (int i = 0; i <= 10; ++i)
        if (bit == (0x10000 << i))
            return 16 + i;
    return 0;
}

// Sets the port, switches all eight sentences off, sets the option and then requests each sentence
// at its new rate. The position output is stopped meanwhile and restarted even after a refusal.
int G2Tolvane2::SetNmeaOutput(int option, int portKind, int baudBit, int zda, int gga, int gsa, int gsv, int vtg,
                              int gll, int gns, int rmc, int)
{
    // Kind 2 is port 1 and kind 4 is port 2; every other kind falls to port 0.
    const int port = portKind == 2 ? 1 : (portKind == 4 ? 2 : 0);
    const int rates[8] = {zda, gga, gsa, gsv, vtg, gll, gns, rmc};
    // The rates are stored before anything is sent and stay stored if the receiver refuses;
    // GetNmeaOutput reports them from here.
    if (structProfileG2* p = GetProfile()) {
        structNMEAG2& n = p->NMEA;
        n.ZDA = zda, n.GGA = gga, n.GSA = gsa, n.GSV = gsv, n.VTG = vtg, n.GLL = gll, n.GNS = gns, n.RMC = rmc;
    }
    // Must keep the same order as rates, as both are read with one index. A GGA rate bit of 32 on
    // port 1 becomes "$PTVQQ,GGA,1,5".
    static const char* const names[8] = {"ZDA", "GGA", "GSA", "GSV", "VTG", "GLL", "GNS", "RMC"};
    StopOutput();
    bool ok = accepted("$PTVQS,PRT," + num(port) + "," + num(baudCodeOf(baudBit)) + ",0,8,1,0");
    for (const char* name : names)
        ok = accepted(QByteArray("$PTVQQ,") + name + "," + num(port) + ",0") && ok;
    ok = accepted("$PTVQS,CFG,16384," + num(option == 2 ? 1 : 0)) && ok;
    for (int i = 0; i < 8; ++i)
        ok = accepted(QByteArray("$PTVQQ,") + names[i] + "," + num(port) + "," + num(NmeaRateNumber(rates[i]))) &&
             ok;
    StartPositionOutput();
    return ok ? 1 : 0;
}

// Only the option and the baud rate are asked from the receiver. The sentence rates come from the
// profile, or from a default structure without one, and GST is reported as 0. Outputs are filled
// even when a query is refused, and null pointers are skipped.
int G2Tolvane2::GetNmeaOutput(int* option, int* portKind, int* baudBit, int* zda, int* gga, int* gsa, int* gsv,
                              int* vtg, int* gll, int* gns, int* rmc, int* gst)
{
    StopOutput();
    const bool cfg = accepted("$PTVQQ,CFG,0,200,16384");
    const bool prt = accepted("$PTVQQ,PRT,0,200,1");
    StartPositionOutput();
    const structNMEAG2 n = GetProfile() ? GetProfile()->NMEA : structNMEAG2{};
    auto put = [](int* out, int v) {
        if (out)
            *out = v;
    };
    put(option, m_NmeaOption.load());
    // Fixed at 2, the kind SetNmeaOutput maps to port 1, because port 1 is the one queried above.
    put(portKind, 2);
    put(baudBit, m_NmeaPortBaud.load());
    put(zda, n.ZDA), put(gga, n.GGA), put(gsa, n.GSA), put(gsv, n.GSV), put(vtg, n.VTG), put(gll, n.GLL);
    put(gns, n.GNS), put(rmc, n.RMC), put(gst, 0);
    return cfg && prt ? 1 : 0;
}

// ---------------------------------------------------------------- bubble and auxiliary

int G2Tolvane2::SetReceiverBubble(int on)
{
    return accepted(on == 1 ? "$PTVQS,CFG,131072,1" : "$PTVQS,CFG,131072,0") ? 1 : 0;
}

int G2Tolvane2::GetReceiverBubble(int* state, int)
{
    StopOutput();
    const bool ok = accepted("$PTVQQ,CFG,0,200,131072");
    StartPositionOutput();
    // A refused query reports 0 rather than the state left from an earlier reply.
    if (state)
        *state = ok ? m_BubbleState.load() : 0;
    return ok ? 1 : 0;
}

// Stops the data link, then sets up port 1 with baud code 10, which is the 0x20000 bit in
// baudCodeOf. The replies are not looked at and both parameters are unused.
int G2Tolvane2::AuxCommandA(int, int)
{
    StopDataLink();
    accepted("$PTVQS,DPM,106,RS232,1");
    accepted("$PTVQS,PRT,1,10,0,8,1,0");
    return 1;
}

// Sets the option that ConfigureReceiver queries as CFG 4096; AuxCommandC clears it. In both,
// m_AuxState follows only once the receiver has accepted.
int G2Tolvane2::AuxCommandB()
{
    if (!accepted("$PTVQS,CFG,4096,1"))
        return 0;
    m_AuxState = 1;
    return 1;
}

int G2Tolvane2::AuxCommandC()
{
    if (!accepted("$PTVQS,CFG,4096,0"))
        return 0;
    m_AuxState = 0;
    return 1;
}
