// The Pirella driver's session: opening, receiver set-up, position streams
// 5 and 6, receiver information with the batteries, antenna, masks,
// constellations and the navigation filter reset.

#include "gnss/drivers/sentence/G2Pirella.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/G2Antenna.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/sentence/PirellaLines.h"
#include "gnss/drivers/sentence/PirellaShared.h"


namespace {

template <class... Args> QByteArray printed(const char* format, Args... args)
{
    return QString::asprintf(format, args...).toLatin1();
}

// Models that take one fixed rover mode and keep their own tracking set.
bool fixedModeModel(std::uint32_t m) { return m == 0x10008 || m == 0x80200002; }

constexpr int kRover = 4;

} // namespace

std::uint32_t G2Pirella::Tick() const
{
    return G2DataSatelliteList::TickCount();
}

int G2Pirella::SendLines(std::initializer_list<const char*> lines)
{
    int sum = 0;
    for (const char* l : lines)
        sum += SendLine(l);
    return sum;
}

int G2Pirella::OpenSession()
{
    Port().SetFrameMode(Framing::DollarAt, 0);
    Pause(2000);
    if (StopOutput() != 1) {
        // The port may still pass data through to a device: back to commands.
        SendLine("SSSSSSSSSS", 2, 1);
        SendLine("setDataInOut, COM3, CMD, QBF+NMEA", 1, 1);
    }
    return SendLine("getReceiverCapabilities") == kAccepted ? 1 : 0;
}

int G2Pirella::ConfigureReceiver()
{
    Port().WritePauseSeconds = 0.0;
    Port().WritePauseOn = 0;
    Port().InactivityCheck = 0;
    Port().InactivitySeconds = 5;

    if (!AwaitReceiverReady("exeQBFOnce, COM3, ReceiverStatus", m_Blocks))
        return 0;

    m_ConfiguringReceiver = 1;
    SendLine("setCOMSettings, COM1, baud2400, bits8, No, bit1, none");
    // Stream 8 stays for the modem's position upload, QBF stream 7 for logging.
    SendLine("setNMEAOutput, Stream1+Stream2+Stream3+Stream4+Stream5+Stream6+Stream7+Stream9+Stream10, none, none, off");
    SendLine("setQBFOutput, Stream1+Stream2+Stream3+Stream4+Stream5+Stream6+Stream8+Stream9+Stream10, none, none, off");
    SendLine("setDatainOut, COM1, CMD, QBF");
    SendLine("setDataInOut, COM3, CMD, QBF+NMEA");
    StopOutput();
    SendLines({"setGeodeticDatum, WGS84", "setGeoidUndulation, manual, 0.0", "setNMEATalkerID, GN",
               "SetSmoothingInterval, all, 0, 0", "lstInternalFile, LBAS1Access", "lstInternalFile, Permissions"});
    if (!fixedModeModel(Model())) {
        SendLines({"setSignalTracking, all", "setSignalUsage, all, all"});
        if (SendLine("setDiffCorrMaxAge, 120, 20, 360, 600") != kAccepted)
            SendLine("setDiffCorrUsage, LowLatency, 20, auto, 0, off");
    }
    if (CGPSConfig* c = Config(); c && (c->OptionFlags & 0x800) && InstrumentType() == kRover)
        c->OptionFlags = 0x800;

    bool pvt = false;
    for (int i = 0; i < 3 && !pvt; ++i)
        pvt = SetPvtMode("StandAlone+DGPS", nullptr) == 1;
    bool mask = false;
    for (int i = 0; i < 3 && !mask; ++i)
        mask = SetElevationMask() == 1;
    QString message;
    if (SetAntenna(&message) != 1 && !message.isEmpty())
        WaitNotice(message);

    m_ConfiguringReceiver = 0;
    Port().InactivityCheck = 1;
    return pvt && mask ? 1 : 0;
}

int G2Pirella::StartPositionOutput()
{
    const int pvt = SendLine("setQBFOutput, Stream5, COM3, PVTGeodetic+PosCovGeodetic+PosCart+ChannelStatus+EndOfPVT, sec1");
    const int base = SendLine("setQBFOutput, Stream6, COM3, BaseStation+InputLink, Onchange");
    SendLine("setQBFOutput, Stream6, COM3, +ASCIIIn, Onchange");
    SendLine("setQBFOutput, Stream6, COM3, +LBandTrackerStatus+LBAS1DecoderStatus, Onchange");
    return pvt + base == 0 ? 1 : 0;
}

int G2Pirella::StopOutput()
{
    return SendLines({"setQBFOutput, Stream5, none, none, off", "setQBFOutput, Stream6, none, none, off"}) == 0 ? 1 : 0;
}

int G2Pirella::RequestReceiverInfo()
{
    int sum = StopOutput() == 1 ? 0 : 1;
    const int setup = SendLine("exeQBFOnce, COM3, ReceiverSetup");
    sum += setup;
    if (setup == kAccepted) {
        const int batteries = WithControllerPort([this] {
            int s = 0;
            for (const char* c : {"#BAFG\n", "#BBFG\n", "#BEFG\n"})
                s += SendDeviceCommand(c);
            return s == 0 ? 1 : 0;
        });
        sum += batteries == 1 ? 0 : 1;
    }
    // Inside the set-up the watch is off and the streams stay stopped.
    if (Port().InactivityCheck.load() == 1)
        sum += StartPositionOutput() == 1 ? 0 : 1;
    if (sum == 0)
        return 1;
    m_Hardware.Reset();
    return 0;
}

QByteArray G2Pirella::AntennaCode(int id)
{
    struct Code
    {
        int id;
        const char* code;
    };
    static const Code codes[] = {
        {101, "DRXTN-17        NONE"}, {103, "DRXTN-17        NONE"}, {102, "ZEB_HORVID+_KK  NONE"},
        {104, "MUROLSK4200Q1   NONE"}, {185, "DRXTN-17L       NONE"}, {229, "DRXTN-17L       NONE"},
        {192, "MURDEV777-5HX5  NONE"}, {193, "MUROLSK4200Q2   NONE"}, {217, "MUROLSK4200Q2   NONE"},
    };
    for (const Code& c : codes)
        if (c.id == id)
            return c.code;
    return QByteArray("NULL").leftJustified(20, ' ');
}

int G2Pirella::SetAntenna(QString* message)
{
    m_AntennaModelApplied = 0;
    if (!m_ConfiguringReceiver)
        StopOutput();
    CGPSConfig* config = Config();
    int sum = 0;
    bool warned = false;
    const std::optional<G2Antenna> a =
        config ? config->GetAntennaList().GetCurrentAntenna(config->GetWorkingAntenna()) : std::nullopt;
    if (a && a->ReceiverSupplied == 1) {
        const double height = config->GetAntennaHeight(2);
        const QByteArray code = AntennaCode(a->Id);
        const int offset =
            SendLine(printed("setAntennaOffset, MAIN, 0.0000, 0.0000, %.4f, \"%s\", DRX-7", height, code.constData()));
        const int info = SendLine("lstAntennaInfo, Main", 60);
        Pause(2000);
        sum += offset + info;
        if (offset == kAccepted && info == kAccepted) {
            m_AntennaModelApplied = 1;
            // The receiver reports metres; the catalogue keeps millimetres.
            config->GetAntennaList().SetReceiverOffsets(a->Id, m_AntennaL1Offset * 1000.0, m_AntennaL2Offset * 1000.0);
        }
        if (message && m_AntennaInfoName != QLatin1String(code)) {
            *message = G2Text(92862);
            warned = true;
        }
    }
    if (!m_AntennaModelApplied) {
        const double height = config ? config->GetAntennaHeight(1) : 0.0;
        sum += SendLine(printed("setAntennaOffset, MAIN, 0.0000, 0.0000, %.4f, \"%s\", DRX-7", height,
                                AntennaCode(0).constData()));
    }
    if (!m_ConfiguringReceiver)
        StartPositionOutput();
    return sum == 0 && !warned ? 1 : 0;
}

int G2Pirella::SetElevationMask()
{
    Pause(1000);
    const int mask = pirella::ProfileElevationMask(GetProfile());
    return mask < 0 ? 0 : SendElevationMask(mask);
}

int G2Pirella::GetConstellations(int* systems)
{
    m_Constellations = 0;
    const int r = SendLine("getSatelliteTracking");
    if (systems)
        *systems = m_Constellations;
    return r == kAccepted ? 1 : 0;
}

int G2Pirella::ResetRtk()
{
    const int reset = SendLine("exeResetNavFilter, all");
    if (fixedModeModel(Model()))
        return reset == kAccepted ? 1 : 0;
    m_TrackingListText.clear();
    return TrackAgainAfterReset(reset);
}

int G2Pirella::SetPvtMode(const char* add, const char* remove)
{
    if (fixedModeModel(Model()))
        return SendLine("setPVTMode, Rover, all") == kAccepted ? 1 : 0;
    m_PvtModeText.clear();
    if (SendLine("getPVTMode") != kAccepted)
        return 0;
    bool changed = false;
    const QString after = pirella::EditModes(m_PvtModeText, add, remove, &changed);
    if (changed)
        SendLine(("setPVTMode, Rover, " + after.toLatin1()).constData());
    return SendLine("getPVTMode") == kAccepted ? 1 : 0;
}
