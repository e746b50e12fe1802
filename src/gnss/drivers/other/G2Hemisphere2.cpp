/*
 * Drives several receiver models through one "$J" command set, choosing commands by Model() and
 * LinkType(), which follow the current profile. OpenSession prepares the port for mixed text and
 * binary data, ConfigureReceiver brings the model to a known state, and StartPositionOutput turns
 * on its messages and, on some models, a cyclic query that StopOutput ends. Replies are parsed on
 * another thread and leave their results in members, so a query method sends its command first and
 * reads the member afterwards. Text and structured results are copied out under m_StateLock,
 * simple numbers are atomics.
 */
#include "gnss/drivers/other/G2Hemisphere2.h"

#include <cstring>
#include <new>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/drivers/binarylog/SharedPowerOff.h"
#include "gnss/drivers/other/HemisphereCommon.h"

namespace {

constexpr std::uint32_t kModelRelay = 0x40004;       // module behind port C
constexpr std::uint32_t kModelAtlas = 0x40008;
constexpr std::uint32_t kModelAtlasLike = 0x80080020;
constexpr std::uint32_t kModelLinkInfo = 0x80220001;
constexpr std::uint32_t kModelMultiSystem = 0x80400040;
constexpr int kLinkNone = 1;
constexpr int kLinkLBand = 32;
constexpr int kInstrumentReference = 16;

int InstrumentType()
{
    return driverServices().instrumentType ? driverServices().instrumentType() : 4;
}

} // namespace

G2Hemisphere2::G2Hemisphere2(CGPSConfig* config) : G2Base(config)
{
    m_SupportedSystems = G2SysGps | G2SysGlonass | G2SysGalileo | G2SysBeidou | G2SysSbas;
    m_FileList.m_ColumnMask = 3;
}

G2Hemisphere2::~G2Hemisphere2()
{
    // The reader and cyclic threads call into this class: they end first.
    Shutdown();
}

ReplyVerdict G2Hemisphere2::Send(const char* text, int wait)
{
    return SendCommandLine(text, 0, wait, 1, 1000);
}

std::uint32_t G2Hemisphere2::Model() const
{
    // The profile's model takes precedence; m_ModelId serves only while no profile is set.
    const structProfileG2* p = GetProfile();
    return p ? p->Model : m_ModelId;
}

int G2Hemisphere2::LinkType() const
{
    const structProfileG2* p = GetProfile();
    // Without a profile the link counts as none, so no correction status is asked for on the relay
    // model.
    return p ? p->Correction.Mode : kLinkNone;
}

QString G2Hemisphere2::ControllerPort() const
{
    // The copy is made while the lock is held, so the caller gets a whole text even if a reply
    // replaces the member at that moment.
    std::lock_guard<std::mutex> g(m_StateLock);
    return m_ControllerPort;
}

G2DataPosGeod G2Hemisphere2::LocalBase() const
{
    std::lock_guard<std::mutex> g(m_StateLock);
    return m_LocalBase;
}

QString G2Hemisphere2::LogFileName() const
{
    std::lock_guard<std::mutex> g(m_StateLock);
    return m_LogFileName;
}

int G2Hemisphere2::AtlasIncluded() const
{
    std::lock_guard<std::mutex> g(m_StateLock);
    return m_LBandConfig.m_ServiceSwitch;
}

int G2Hemisphere2::OpenSession()
{
    // Stays off until the last step of ConfigureReceiver, so that silence during the set-up is not
    // taken for a lost receiver.
    Port().InactivityCheck = 0;
    Port().WritePauseSeconds = 0.0;
    Port().WritePauseOn = 0;
    Port().InactivitySeconds = 5;
    // "$BIN" blocks and text lines share the port, so the framing must tell both apart; the first
    // driver's plain line mode would cut binary data at bytes that look like line ends.
    Port().SetFrameMode(Framing::DollarBin, 0);
    Port().SetTerminators("\r\n");
    // One refusal or missing answer is forgiven; the session fails only when the second "$JOFF" is
    // not accepted either.
    if (Send("$JOFF", 2) == kAccepted)
        return 1;
    return Send("$JOFF", 2) == kAccepted ? 1 : 0;
}

int G2Hemisphere2::ConfigureReceiver()
{
    const std::uint32_t model = Model();
    Send("$JSHOW,THISPORT");
    SetDynamics(1, 1);
    SetElevationMask();
    SetAntenna(nullptr);
    if (model == kModelRelay) {
        // The modem and the radio of the module start switched off, whatever an earlier session
        // left running.
        Send("$JRELAY,PORTC,$POWERSTATE,GSM,OFF");
        SetRadioPower(0);
        Send("$JRELAY,PORTC,$GSM,MOUNTSELECT,MANUAL");
        Send("$JRELAY,PORTC,$JAUTOUPGRADE,OFF");
    }
    Send("$JNP,7");
    Send("$JRTK,12,1");
    Send("$JAGE,300");
    CGPSConfig* config = Config();
    if (InstrumentType() == kInstrumentReference && config)
        config->CurrentModel.CorrectionFormats &= ~1u;
    const int gpsGlonass = G2SysGlonass;
    if (model == kModelAtlas) {
        m_AdditionalSystems = gpsGlonass;
        SetConstellations(gpsGlonass);
        Send("$JDIFFX,INCLUDE,ATLAS");
        const QString port = ControllerPort();
        // Takes the port the controller is connected to out of the ports offered for a serial
        // link. A mask of 6 becomes 4 on PORTA and 2 on PORTB; any other text, empty included,
        // leaves it alone.
        if (config && port == u"PORTA")
            config->CurrentModel.SerialLinkPorts &= ~2u;
        else if (config && port == u"PORTB")
            config->CurrentModel.SerialLinkPorts &= ~4u;
    } else if (model == kModelMultiSystem) {
        m_AdditionalSystems = G2SysGps | G2SysGlonass | G2SysGalileo | G2SysBeidou | G2SysSbas;
        // This branch sends no constellation choice, so the receiver keeps the systems it was
        // using.
        GetLBandConfig();
        Send("$JFREQ,AUTO");
        Send("$JDISNAVMODE,PHOENIX");
    } else {
        m_AdditionalSystems = gpsGlonass;
        SetConstellations(gpsGlonass);
    }
    Port().InactivityCheck = 1;
    return 1;
}

int G2Hemisphere2::PowerOff(int stop, int)
{
    return SharedPowerOff(*this, stop);
}

int G2Hemisphere2::SetPortBaudRate(int baud)
{
    // The answer is not evaluated: the receiver changes its line speed with this command, so its
    // reply may come at a rate the port is not yet set to.
    Send(QByteArray("$JBAUD," + QByteArray::number(unsigned(baud))).constData(), 1);
    return 1;
}

int G2Hemisphere2::SetElevationMask()
{
    return hemisphere::SetProfileMask(*this, 1);
}

int G2Hemisphere2::SendElevationMask(unsigned mask)
{
    // This class takes a mask it cannot have as nothing to do.
    return hemisphere::SendMask(*this, mask, 1);
}

int G2Hemisphere2::RequestReceiverInfo()
{
    int accepted = 0;
    // All three are sent even if one is refused, so the remaining information still arrives; the
    // result is 1 only when the three were accepted.
    for (const char* c : {"$JI", "$JT", "$JK,SHOW"})
        accepted += Send(c) == kAccepted ? 1 : 0;
    return accepted == 3 ? 1 : 0;
}

int G2Hemisphere2::RequestReferenceInfo()
{
    // These replies describe the L-band service, so with another link there is nothing to ask and
    // the call succeeds.
    if (LinkType() != kLinkLBand)
        return 1;
    int ok = 1;
    for (const char* c : {"$JLBEAM", "$JI", "$JOMS"})
        if (Send(c) != kAccepted)
            ok = 0;
    return ok;
}

int G2Hemisphere2::RequestSatelliteInfo()
{
    // The other models already stream their satellite sentences from StartPositionOutput. This one
    // does not, so they are switched on for a moment and off again, with the regular output halted
    // meanwhile. Only the verdict on "$JASC,GLGSV,1" decides the result.
    if (Model() != kModelRelay)
        return 1;
    StopOutput();
    Send("$JASC,GPGSV,1", 0);
    const bool ok = Send("$JASC,GLGSV,1") == kAccepted;
    Send("$JASC,GPGSV,0", 0);
    Send("$JASC,GLGSV,0", 0);
    StartPositionOutput();
    return ok ? 1 : 0;
}

void G2Hemisphere2::StartCycle()
{
    // Static, so the text outlives this call while the cycle runs. The length leaves out the
    // terminating null: 11 bytes of array give 10 to send. The seven unused slots stay null with
    // length 0.
    static const char kCycle[] = "$JRTK,17\r\n";
    const char* commands[8] = {kCycle};
    const int lengths[8] = {int(sizeof kCycle - 1)};
    SetCycleCommands(commands, lengths);
    StartCycleCommands(1000, -1);
}

int G2Hemisphere2::StartPositionOutput()
{
    const std::uint32_t model = Model();
    if (model == kModelRelay) {
        if (LinkType() == kLinkLBand)
            Send("$JASC,D1,1");
        // RTK status is requested only when a correction link exists that it could describe.
        if (LinkType() != kLinkNone)
            Send("$JASC,PSAT,RTKSTAT,1");
        for (const char* c : {"$JBIN,1,1", "$JASC,GPGST,1", "$JASC,GPGGA,1", "$JASC,GNGSA,1"})
            Send(c);
        // The repeated "$JRTK,17" keeps the local base position current, as its reply carries it.
        StartCycle();
    } else if (model == kModelAtlas || model == kModelAtlasLike) {
        // These two models get no cyclic query, so nothing here polls the local base position for
        // them.
        for (const char* c : {"$JASC,PSAT,RTKSTAT,1", "$JBIN,1,1", "$JASC,GPGGA,1", "$JASC,GPGST,1", "$JASC,GNGSA,1"})
            Send(c);
        Send("$JASC,GPGSV,1", 1);
        Send("$JASC,GLGSV,1", 1);
    } else {
        for (const char* c : {"$JASC,PSAT,RTKSTAT,1", "$JBIN,1,1", "$JASC,D1,1", "$JASC,GPGGA,1", "$JASC,GPGST,1",
                              "$JASC,GNGSA,1"})
            Send(c);
        for (const char* c : {"$JASC,GPGSV,1", "$JASC,GLGSV,1", "$JASC,GAGSV,1", "$JASC,GBGSV,1"})
            Send(c, 1);
        StartCycle();
    }
    return 1;
}

int G2Hemisphere2::StopOutput()
{
    // The cycle ends first; otherwise its next query could still go out after "$JOFF" and bring a
    // reply into the quiet line.
    StopCycleCommands();
    Send("$JOFF");
    return 1;
}

int G2Hemisphere2::SetHighPrecisionStaticInit(int off)
{
    // The argument is inverted: 0 enables the static initialisation and any other value disables
    // it.
    return Send(off != 0 ? "$JHP,STATIC,NO" : "$JHP,STATIC,YES") == kAccepted ? 1 : 0;
}

int G2Hemisphere2::SetConstellations(int systems)
{
    int ok = 1;
    if (Model() == kModelMultiSystem) {
        static const struct
        {
            // For the "$JPRN" rows a system is switched on by excluding none of its satellites and
            // off by excluding all of them. SBAS is handled as a correction source, hence its
            // different command.
            int bit;
            const char* on;
            const char* off;
        } kSystems[] = {
            {G2SysGps, "$JPRN,EXCLUDE,GPS,NONE", "$JPRN,EXCLUDE,GPS,ALL"},
            {G2SysGlonass, "$JPRN,EXCLUDE,GLO,NONE", "$JPRN,EXCLUDE,GLO,ALL"},
            {G2SysGalileo, "$JPRN,EXCLUDE,GAL,NONE", "$JPRN,EXCLUDE,GAL,ALL"},
            {G2SysBeidou, "$JPRN,EXCLUDE,BDS,NONE", "$JPRN,EXCLUDE,BDS,ALL"},
            {G2SysSbas, "$JDIFFX,INCLUDE,SBAS", "$JDIFFX,EXCLUDE,SBAS"},
        };
        // A system whose command was refused keeps its previous state in
        // the mask: the receiver did not change it either.
        int mask = m_Constellations;
        for (const auto& s : kSystems) {
            // Example: GPS and GLONASS in use, GPS and Galileo wanted, and only the GLONASS
            // command refused. The mask becomes GPS, GLONASS and Galileo, and the result is 0.
            if (Send((systems & s.bit) ? s.on : s.off) == kAccepted)
                mask = (mask & ~s.bit) | (systems & s.bit);
            else
                ok = 0;
        }
        m_Constellations = mask;
    } else {
        // One command chooses between GPS alone and GPS with GLONASS, so only the GLONASS bit
        // decides what is sent. A refusal leaves m_Constellations as it was.
        if (Send((systems & G2SysGlonass) ? "$JMODE,GPSONLY,NO" : "$JMODE,GPSONLY,YES") == kAccepted)
            m_Constellations = systems;
        else
            ok = 0;
    }
    return ok;
}

int G2Hemisphere2::GetConstellations(int* systems)
{
    int ok = 1;
    if (Model() == kModelMultiSystem) {
        // Cleared first because the replies to both queries contribute to this one mask; a system
        // left from an earlier query would otherwise seem still in use. Models other than the
        // multi-system one are not asked and the remembered mask is returned.
        m_ReportedSystems = 0;
        const bool prn = Send("$JPRN,EXCLUDE") == kAccepted;
        const bool diff = Send("$JDIFFX,INCLUDE") == kAccepted;
        ok = prn && diff ? 1 : 0;
        m_Constellations = m_ReportedSystems.load();
    }
    if (systems)
        *systems = m_Constellations;
    return ok;
}

int G2Hemisphere2::SetSeedPosition(void* position)
{
    // The pointer must be to a G2DataPosGeod, as nothing here can check its type.
    if (!position)
        return 0;
    // The caller's record keeps its ground mark: seeding twice must not
    // raise it twice.
    G2DataPosGeod seed = *static_cast<const G2DataPosGeod*>(position);
    if (Config())
        seed.m_Height += Config()->GetAntennaHeight(1);
    // Fixed notation with a decimal point, whatever the locale, so commas only separate fields. A
    // height of 400 with an antenna height of 2 is sent as 402.000.
    const QByteArray c = QByteArray("$JHP,SEED,") + QByteArray::number(seed.m_Lat, 'f', 9) + ',' +
                         QByteArray::number(seed.m_Lon, 'f', 9) + ',' + QByteArray::number(seed.m_Height, 'f', 3);
    return Send(c.constData()) == kAccepted ? 1 : 0;
}

int G2Hemisphere2::ResetRtk()
{
    // An L-band solution is reset through the "$JHP" engine, every other link type by flushing the
    // RTK one.
    return Send(LinkType() == kLinkLBand ? "$JHP,RESET,ENGINE" : "$JRTK,12,FLUSH") == kAccepted ? 1 : 0;
}

int G2Hemisphere2::SetLBandConfig()
{
    // Any switch value other than 1 excludes the service.
    return Send(AtlasIncluded() == 1 ? "$JDIFFX,INCLUDE,ATLAS" : "$JDIFFX,EXCLUDE,ATLAS") == kAccepted ? 1 : 0;
}

int G2Hemisphere2::GetLBandConfig()
{
    return Send("$JDIFFX,INCLUDE") == kAccepted ? 1 : 0;
}

unsigned G2Hemisphere2::GetLinkInfoFields()
{
    if (InstrumentType() == kInstrumentReference)
        return 0;
    const std::uint32_t model = Model();
    // The two masks differ in one bit, 0x40, which is set for the relay and link-info models only.
    return model == kModelRelay || model == kModelLinkInfo ? 0x77u : 0x37u;
}

int G2Hemisphere2::SendCorrectionData(const char* bytes, int length)
{
    // Corrections go byte for byte: the link cuts its stream anywhere, so a
    // line end after each chunk would land inside an RTCM message.
    if (!bytes || length <= 0)
        return 0;
    // Written straight to the port, without Send, because correction data gets no reply to wait
    // for.
    return WritePort(bytes, length) == 1 ? 1 : 0;
}
