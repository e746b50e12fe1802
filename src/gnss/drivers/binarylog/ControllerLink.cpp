/*
 * Runs the correction stream on the controller itself, taking from the profile either the serial
 * forwarder or the internet link. Start decides where received corrections go before it connects,
 * and for an NTRIP profile it only loads the source table; ConnectNtrip later registers the caster
 * and opens the stream. The functions keep no state of their own: they work on the driver's
 * forwarder, internet object, source table and m_AlertFlag.
 */
#include "gnss/drivers/binarylog/ControllerLink.h"

#include <QCoreApplication>

#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Internet.h"

namespace controllerlink {

namespace {
constexpr int kSerialLink = 256;
constexpr int kInternetLink = 1024;
constexpr int kInternetNetworkClient = 4;
constexpr int kInternetNtripClient = 8;
// Received corrections go to a serial port of their own (1) or straight to
// the receiver port (2).
constexpr int kToForwardPort = 1;
constexpr int kToReceiverPort = 2;
} // namespace

int Supported(G2Base& driver)
{
    constexpr int kDemoRover = 32;
    // Without an instrument-type service the type is 4, which is not the demo type, so the model
    // decides.
    const int type = driverServices().instrumentType ? driverServices().instrumentType() : 4;
    if (type == kDemoRover)
        return 0;
    const structProfileG2* p = driver.GetProfile();
    const std::uint32_t model = p ? p->Model : driver.m_ModelId;
    return model == 0x80400004 || model == 0x00100400 || model == 0x00200002 ? 0 : 1;
}

int Start(G2Base& driver)
{
    // Cleared first, so a missing profile or another link type leaves the flag at 0.
    driver.m_AlertFlag = 0;
    structProfileG2* p = driver.GetProfile();
    if (!p)
        return 0;
    int result = 0;
    if (p->Correction.Mode == kSerialLink) {
        const COMSetting& s = p->SerialRTK;
        result = driver.SerialForwarder().Start(s.Port, s.Baud, 8, 1, 0, s.GetBluetoothAddress(), s.GetBluetoothPIN(),
                                                s.GetBluetoothParameter(), 1);
    } else if (p->Correction.Mode == kInternetLink) {
        if (driverServices().setWaitText)
            driverServices().setWaitText(QCoreApplication::translate("G2NMEA", "Testing internet connection"));
        G2Internet& net = driver.Internet();
        // Port 0 means no port of its own for corrections. The forward mode is set before the
        // connection opens, so it already holds for the first data.
        if (p->Internet.DataPort != 0) {
            net.ForwardMode = kToForwardPort;
            net.SetForwardPort(p->Internet.DataPort, p->Correction.Port.Baud, 8, 1, 0);
        } else {
            net.ForwardMode = kToReceiverPort;
        }
        if (p->Internet.Mode == kInternetNetworkClient) {
            net.SetNetworkClient(p->Network.IPAddress, p->Network.Port, p->Network.Username, p->Network.Password,
                                 p->Network.NMEA);
            result = net.Connect(kInternetNetworkClient);
        } else if (p->Internet.Mode == kInternetNtripClient) {
            // The stream itself opens once a mountpoint is chosen.
            result = net.GetSourcetable(p->NTRIP.IPAddress, p->NTRIP.Port, &driver.m_Sourcetable);
        }
    } else {
        return 0;
    }
    driver.m_AlertFlag = 1;
    return result;
}

int Stop(G2Base& driver)
{
    // Both links are stopped whatever the profile says now, so one started under earlier settings
    // ends too.
    driver.m_AlertFlag = 0;
    driver.Internet().Disconnect();
    driver.SerialForwarder().Stop();
    return 1;
}

int GetSourcetable(G2Base& driver)
{
    structProfileG2* p = driver.GetProfile();
    if (!p || p->Correction.Mode != kInternetLink)
        return 1;
    return driver.Internet().GetSourcetable(p->NTRIP.IPAddress, p->NTRIP.Port, &driver.m_Sourcetable) == 1 ? 1 : 0;
}

int ConnectNtrip(G2Base& driver, const char* mountpoint, int ggaUpload)
{
    structProfileG2* p = driver.GetProfile();
    if (!p || p->Correction.Mode != kInternetLink)
        return 1;
    G2Internet& net = driver.Internet();
    // Earlier casters go first, so that choosing another mountpoint does not leave the previous
    // one registered.
    net.RemoveAllCasters();
    net.AddCaster(p->NTRIP.IPAddress, p->NTRIP.Port, mountpoint ? mountpoint : "", p->NTRIP.Username,
                  p->NTRIP.Password, ggaUpload, 1.0, 1, 3, 1);
    return net.Connect(kInternetNtripClient) == 1 ? 1 : 0;
}

} // namespace controllerlink
