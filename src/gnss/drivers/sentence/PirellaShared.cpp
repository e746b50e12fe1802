/*
 * Holds the steps shared by the Pirella drivers: sorting incoming frames into binary and text,
 * building and sending command lines through the caller's sender, and starting the controller's
 * internet link. Dispatch and PublishLinkStatus take the same kind of work lock around the
 * driver's working data. The command helpers keep no state and reduce the sender's answers to 1
 * for success and 0 for failure.
 */
#include "gnss/drivers/sentence/PirellaShared.h"

#include "gnss/config/structProfileG2.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2Internet.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/sentence/RawLogFileName.h"

namespace pirella {

int Dispatch(const char* bytes, int length, int* verdict, const qbf::Options& options, qbf::Sink& sink,
             std::mutex& work, const std::function<void(const QString&, int*, int*)>& text)
{
    if (!bytes || length <= 0)
        return 0;
    // Held through the sink's callbacks and text as well. A std::mutex cannot be locked twice by
    // one thread, so neither may lock work again, for instance by calling PublishLinkStatus with
    // it.
    std::lock_guard<std::mutex> g(work);
    const QByteArrayView frame(bytes, length);
    int handled = 0;
    int v = verdict ? *verdict : 2;
    if (qbf::IsBlock(frame)) {
        // Only a receiver status block answers a waiting command. Other blocks may update the
        // working data but leave handled at 0 and the verdict as it came in.
        if (qbf::Decode(frame, options, sink) == qbf::Result::ReceiverStatus) {
            handled = 1;
            v = 0;
        }
    } else if (text) {
        text(QString::fromLatin1(frame), &handled, &v);
    }
    if (verdict)
        *verdict = v;
    return handled;
}

int TrackedSystems(const QString& list)
{
    static const struct
    {
        const char* name;
        int bit;
    } kSystems[] = {{"+G", G2SysGps}, {"+R", G2SysGlonass}, {"+E", G2SysGalileo}, {"+C", G2SysBeidou}, {"+S", G2SysSbas}};
    // The added '+' lets the first entry match like the rest: "G01+R+E" becomes "+G01+R+E" and
    // yields GPS, GLONASS and Galileo.
    const QString all = u'+' + list;
    int systems = 0;
    for (const auto& s : kSystems)
        if (all.contains(QLatin1String(s.name)))
            systems |= s.bit;
    return systems;
}

void MarkUntilted(G2Data& work)
{
    work.m_Position.SetTilt(0.0, 0.0, 0, 0.0);
}

int ProfileElevationMask(const structProfileG2* p)
{
    if (!p)
        return -1;
    // A selection outside 0 to 2 falls back to entry 0, which keeps the index within the three
    // modes.
    const int i = p->Selected_Tolerance >= 0 && p->Selected_Tolerance < 3 ? p->Selected_Tolerance : 0;
    return p->Tolerance[i].SVElevation;
}

int SendElevationMasks(const Sender& send, int degrees)
{
    const int pvt = send(QString::asprintf("setElevationMask, PVT,%d", degrees).toLatin1());
    // Sent even if the PVT mask was refused. 10 degrees send 10 for PVT and 5 for tracking; 3
    // degrees send 3 for both.
    const int tracking = send(QString::asprintf("setElevationMask, Tracking,%d", degrees <= 5 ? degrees : 5).toLatin1());
    return pvt + tracking == 0 ? 1 : 0;
}

QByteArray SystemList(int systems)
{
    // GPS is listed whatever the mask says, so the list is never empty.
    QByteArray list = "GPS";
    if (systems & G2SysGlonass)
        list += "+GLONASS";
    if (systems & G2SysGalileo)
        list += "+GALILEO";
    if (systems & G2SysBeidou)
        list += "+COMPASS";
    if (systems & G2SysSbas)
        list += "+SBAS";
    return list;
}

int TrackAgain(const Sender& send, const QByteArray& list)
{
    // The list is sent only after the drop was accepted. A result of 0 does not tell which of the
    // two was refused.
    if (send("setSatelliteTracking, none") != kAccepted)
        return 0;
    return send("setSatelliteTracking, " + list) == kAccepted ? 1 : 0;
}

void PublishLinkStatus(G2Base& driver, std::mutex& work, const QString& status)
{
    std::lock_guard<std::mutex> g(work);
    driver.m_Working.m_Correction.m_Status = status;
    driver.PublishPosition(G2KeepPosition, G2NoticeIfNew);
}

int ConvertXyz(double x, double y, double z, double* lat, double* lon, double* height)
{
    CGPSPosition* conv = driverServices().positionService ? driverServices().positionService() : nullptr;
    if (!conv)
        return 0;
    const CGPSPosition::Result r = conv->XyzToLlh(x, y, z, lat, lon, height);
    // A position converted but out of range counts as converted too.
    return r == CGPSPosition::Converted || r == CGPSPosition::ConvertedOutOfRange ? 1 : 0;
}

int GetRawLogFileName(G2Base& driver, QString* name)
{
    // One body for the whole family; the Tolvane drivers reach it directly.
    return sentence::GetRawLogFileName(driver, name);
}

int StartControllerInternet(G2Internet& net, const structProfileG2& p, int forwardMode, int baud,
                            G2DataNTRIPSourcetable* table, const std::function<void(const QString&)>& wait)
{
    constexpr int kNetworkClient = 4, kNtripClient = 8, kNtripServer = 16;
    net.ForwardMode = forwardMode;
    // The forwarding is set up before the mode is looked at, so it is in place before any
    // connection starts and is also set when there is nothing to start.
    net.SetForwardPort(p.Internet.DataPort, baud, 8, 1, 0);
    switch (p.Internet.Mode) {
    case kNetworkClient:
        net.SetNetworkClient(p.Network.IPAddress, p.Network.Port, p.Network.Username, p.Network.Password,
                             p.Network.NMEA);
        return net.Connect(kNetworkClient);
    case kNtripClient:
        wait(G2Text(92740));
        // Fetches only the table; this mode makes no Connect call here.
        return net.GetSourcetable(p.NTRIP.IPAddress, p.NTRIP.Port, table);
    case kNtripServer:
        wait(G2Text(92741));
        net.SetServer(p.NTRIP.IPAddress, p.NTRIP.Port, p.NTRIP.CasterMountpoint, p.NTRIP.Password);
        return net.Connect(kNtripServer);
    default:
        return 1;
    }
}

} // namespace pirella
