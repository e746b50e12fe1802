// The second-generation Pirella driver's start-up: opening on the learned
// port, receiver set-up, position streams 5 and 6, receiver information,
// masks, constellations, the antenna check, the PVT modes and the
// navigation filter reset.

#include "gnss/drivers/sentence/G2Pirella2.h"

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

constexpr int kReference = 16;
// The one catalogue antenna whose calibration these receivers hold.
constexpr int kCalibratedAntenna = 196;

} // namespace

int G2Pirella2::OpenSession()
{
    Port().SetFrameMode(Framing::DollarAt, 0);
    // The port may still pass data through to another: back to commands.
    WritePort("SSSSSSSSSS\r\n", 12);
    Pause(250);
    // Its prompt names the port we are on.
    if (StopOutput() != 1)
        return 0;
    if (SendLine("getReceiverCapabilities") != kAccepted)
        return 0;
    // Without the name no stream could be sent to us.
    return PromptPortName().isEmpty() ? 0 : 1;
}

int G2Pirella2::ConfigureReceiver()
{
    Port().WritePauseSeconds = 0.0;
    Port().WritePauseOn = 0;
    // The waits below (20 s for a fresh receiver, 60 s for the antenna)
    // are no lost link.
    Port().InactivityCheck = 0;
    Port().InactivitySeconds = 5;
    Port().SetFrameMode(Framing::DollarAt, 0);

    const QByteArray port = PromptPortName();
    const QByteArray status = "exeQBFOnce, " + port + ", ReceiverStatus";
    if (!AwaitReceiverReady(status.constData(), m_Blocks))
        return 0;

    SendLine("setQBFOutput, Stream1+Stream2, none, none, off");
    ForwardLine("setGeodeticDatum, WGS84");
    SendLine("setGeoidUndulation, manual, 0.0");
    ForwardLine("setSmoothingInterval, all, 0, 0");
    SendLine("getSatelliteTracking");
    ForwardLine("setSignalTracking, all");
    ForwardLine("setSignalUsage, all, all");
    SendSatelliteUsage();

    const bool pvt = SetPvtMode("StandAlone+DGPS", nullptr) == 1;
    const bool mask = SetElevationMask() == 1;
    QString message;
    if (SetAntenna(&message) != 1)
        WaitNotice(message);

    Port().InactivityCheck = 1;
    return pvt && mask ? 1 : 0;
}

int G2Pirella2::SendSatelliteUsage()
{
    return ForwardLine(("setSatelliteUsage, " + pirella::SystemList(m_ReceiverCapabilities)).constData()) == kAccepted ? 1 : 0;
}

int G2Pirella2::StartPositionOutput()
{
    const QByteArray port = PromptPortName();
    const int pvt = SendLine(printed("setQBFOutput, Stream5, %s, "
                                     "PVTGeodetic+PosCovGeodetic+PosCart+ChannelStatus+CellularStatus+IPStatus+EndOfPVT, sec1",
                                     port.constData()));
    const int base = SendLine(printed("setQBFOutput, Stream6, %s, BaseStation+InputLink+IPStatus, Onchange", port.constData()));
    return pvt + base == 0 ? 1 : 0;
}

int G2Pirella2::StopOutput()
{
    const int pvt = SendLine("setQBFOutput, Stream5, none, none, off");
    const int base = SendLine("setQBFOutput, Stream6, none, none, off");
    return pvt + base == 0 ? 1 : 0;
}

int G2Pirella2::RequestReceiverInfo()
{
    const QByteArray port = PromptPortName();
    const int setup = SendLine(printed("exeQBFOnce, %s, ReceiverSetup", port.constData()));
    const int batteries = SendLine(printed("exeQBFOnce, %s, BatteryStatus", port.constData()));
    return setup + batteries == 0 ? 1 : 0;
}

int G2Pirella2::SetElevationMask()
{
    const int mask = pirella::ProfileElevationMask(GetProfile());
    return mask < 0 ? 0 : SendElevationMask(mask);
}

QByteArray G2Pirella2::AntennaCode(int id)
{
    return id == kCalibratedAntenna ? QByteArray("DRXTN-KW24      NONE") : QByteArray();
}

int G2Pirella2::SetAntenna(QString* message)
{
    CGPSConfig* config = Config();
    const std::optional<G2Antenna> a =
        config ? config->GetAntennaList().GetCurrentAntenna(config->GetWorkingAntenna()) : std::nullopt;
    if (!a || a->ReceiverSupplied != 1)
        return 1;
    const double height = config->GetAntennaHeight(2);
    const QByteArray code = AntennaCode(a->Id);
    const int offset = SendLine(printed("setAntennaOffset, MAIN, 0.0000, 0.0000, %.4f", height));
    const int info = ForwardLine("lstAntennaInfo, Main", 60);
    const bool sent = offset + info == 0;
    if (a->Id == kCalibratedAntenna && sent) {
        // The receiver reports metres; the catalogue keeps millimetres.
        config->GetAntennaList().SetReceiverOffsets(a->Id, m_AntennaL1Offset * 1000.0, m_AntennaL2Offset * 1000.0);
    }
    bool warned = false;
    if (message && m_AntennaInfoName != QLatin1String(code)) {
        *message = G2Text(92862);
        warned = true;
    }
    return a->Id == kCalibratedAntenna && sent && !warned ? 1 : 0;
}

int G2Pirella2::SetPvtMode(const char* add, const char* remove)
{
    m_PvtModeText.clear();
    if (SendLine("getPVTMode") == kAccepted) {
        bool changed = false;
        const QString after = pirella::EditModes(m_PvtModeText, add, remove, &changed);
        if (changed)
            SendLine(("setPVTMode, Rover, " + after.toLatin1()).constData());
    }
    return SendLine("getPVTMode") == kAccepted ? 1 : 0;
}

int G2Pirella2::ResetRtk()
{
    m_TrackingListText.clear();
    const int reset = ForwardLine("exeResetNavFilter, all");
    return TrackAgainAfterReset(reset);
}

unsigned G2Pirella2::GetLinkInfoFields()
{
    const structProfileG2* p = GetProfile();
    const int link = p ? p->Correction.Mode : 0;
    if (InstrumentType() != kReference)
        return link == 8 ? 0x77 : 0x67;
    return link == 8 && p && p->Mobile.Mode == 128 ? 0x20000 : 0;
}
