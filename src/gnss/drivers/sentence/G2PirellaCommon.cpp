#include "gnss/drivers/sentence/G2PirellaCommon.h"

#include "gnss/core/G2Texts.h"
#include "gnss/drivers/sentence/PirellaShared.h"
#include "gnss/drivers/sentence/QbfBlocks.h"

G2PirellaCommon::G2PirellaCommon(CGPSConfig* config) : G2Base(config)
{
    // Text lines and "$@" blocks; the prompt arrives as a frame of its own.
    Port().SetFrameMode(Framing::DollarAt, 0);
}

int G2PirellaCommon::InstrumentType() const
{
    return driverServices().instrumentType ? driverServices().instrumentType() : 4;
}

int G2PirellaCommon::PowerOff(int stopOutput, int)
{
    if (stopOutput == 1)
        return StopOutput() == 1 ? 1 : 0;
    return 1;
}

int G2PirellaCommon::SendElevationMask(int degrees)
{
    if (pirella::SendElevationMasks([this](const QByteArray& l) { return int(SendReceiverLine(l.constData())); },
                                    degrees) != 1)
        return 0;
    m_ElevationMask = degrees;
    return 1;
}

int G2PirellaCommon::SetConstellations(int systems)
{
    if (SendReceiverLine(("setSatelliteTracking, " + pirella::SystemList(systems)).constData()) != kAccepted)
        return 0;
    m_Constellations = systems;
    return 1;
}

int G2PirellaCommon::RequestFileList()
{
    return SendReceiverLine("lstDiskInfo, DSK1") == kAccepted ? 1 : 0;
}

int G2PirellaCommon::GetRawLogFileName(QString* name)
{
    return pirella::GetRawLogFileName(*this, name);
}

int G2PirellaCommon::StartDiskLog(const QByteArray& name, const QByteArray& interval)
{
    int sum = SendReceiverLine("getFileNaming");
    sum += SendReceiverLine("setFileNaming, DSK1, FileName, " + name);
    sum += SendReceiverLine("setMarkerParameters, \"" + name + "\"");
    sum += SendReceiverLine("setQBFOutput, Stream7, DSK1, Rinex+Support+PVTCartesian+PosCart+SatVisibility, " +
                            interval);
    return sum;
}

int G2PirellaCommon::StopRawLogging()
{
    int sum = SendReceiverLine("setQBFOutput, Stream1, none, none, off");
    sum += SendReceiverLine("setQBFOutput, Stream7, none, none, off");
    // The receiver's own naming, as it was before the start.
    if (!m_SavedNamingType.isEmpty() && !m_SavedNamingName.isEmpty())
        sum += SendReceiverLine("setFileNaming, DSK1, " + m_SavedNamingType + ", \"" + m_SavedNamingName + "\"");
    return sum == 0 ? 1 : 0;
}

int G2PirellaCommon::RemoveListedFile(const QByteArray& name)
{
    bool listed = false;
    const QString wide = QString::fromLatin1(name);
    for (int i = 0; !listed && i < m_FileList.GetFileCount(); ++i)
        if (const G2DataFile* f = m_FileList.GetFile(i))
            listed = f->m_Name == wide;
    if (!listed)
        return 0;
    return SendReceiverLine("exeRemoveFile, DSK1, " + name) == kAccepted ? 1 : 0;
}

int G2PirellaCommon::GetLBandConfig()
{
    m_LBandConfig.RemoveAllBeams();
    int sum = SendReceiverLine("lstInternalFile, Identification");
    sum += SendReceiverLine("lstInternalFile, LBAS1Access");
    // Older firmware has no access control: not a failure.
    SendReceiverLine("getLBAS1AccessCtrl");
    // The user beams are listed only once they exist.
    for (const char* line : {"setLBandBeams, User1, , baud1200, User1, , Enabled",
                             "setLBandBeams, User2, , baud1200, User2, , Enabled",
                             "setLBandBeams, User3, , baud1200, User3, , Enabled", "lstLBandBeams", "getLBandBeams",
                             "getLBandSelectMode", "getPPPDatumOffset", "getPPPAutoSeed"})
        sum += SendReceiverLine(line);
    return sum == 0 ? 1 : 0;
}

int G2PirellaCommon::AwaitReceiverReady(const char* statusLine, const qbf::Sink& blocks)
{
    bool answered = false;
    for (int i = 0; i < 10 && !answered; ++i) {
        answered = SendReceiverLine(statusLine) == kAccepted;
        if (!answered)
            Pause(1000);
    }
    if (!answered) {
        Port().InactivityCheck = 1;
        return 0;
    }
    Pause(2000);
    // A receiver just switched on needs 20 s before it takes its settings.
    const unsigned upTime = blocks.receiverUpTime;
    if (upTime < 20) {
        WaitText(G2Text(26439));
        Pause(int(20 - upTime) * 1000);
        WaitText(G2Text(26438));
    }
    return 1;
}

const char* G2PirellaCommon::CorrectionUsage(int format, const char** input)
{
    switch (format) {
    case 1:
        *input = "RTCMv2";
        return "setRTCMv2Usage, all";
    case 2:
        *input = "RTCMv3";
        return "setRTCMv3Usage, all";
    case 4:
    case 8:
        *input = "CMRv2";
        return "setCMRv2Usage, all";
    default: return nullptr;
    }
}

const char* G2PirellaCommon::Rtcm2Messages(int set)
{
    return set == 1   ? "RTCM1+RTCM3+RTCM22+RTCM23|24"
           : set == 2 ? "RTCM3+RTCM18|19+RTCM22+RTCM23|24"
           : set == 4 ? "RTCM1+RTCM3+RTCM18|19+RTCM22+RTCM23|24"
                      : nullptr;
}

int G2PirellaCommon::SendRtcm2Settings(int set, int stationId)
{
    int sum = 0;
    for (const char* line : {"setRTCMv2Interval, RTCM1, 1", "setRTCMv2Interval, RTCM3, 15",
                             "setRTCMv2Interval, RTCM16, 15", "setRTCMv2Interval, RTCM22, 15",
                             "setRTCMv2Interval, RTCM23|24, 30"})
        sum += SendReceiverLine(line);
    if (set != 1)
        sum += SendReceiverLine("setRTCMv2IntervalObs, RTCM18|19, 1");
    sum += SendReceiverLine(QString::asprintf("setRTCMv2Formatting, %d", stationId).toLatin1().constData());
    return sum;
}

int G2PirellaCommon::TrackAgainAfterReset(int reset)
{
    const int tracking = SendReceiverLine("getSatelliteTracking");
    if (reset + tracking != 0)
        return 0;
    if (m_TrackingListText.isEmpty())
        return 1;
    return pirella::TrackAgain([this](const QByteArray& l) { return int(SendReceiverLine(l.constData())); },
                               m_TrackingListText.toLatin1());
}
