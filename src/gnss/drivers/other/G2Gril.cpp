#include "gnss/drivers/other/G2Gril.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/drivers/other/GrilCommon.h"

G2Gril::G2Gril(CGPSConfig* config, gril::Dialect dialect, gril::Replies::MakeTime makeTime)
    : G2Base(config), m_Replies(*this, dialect, makeTime), m_Dialect(dialect)
{
    m_GlonassCapable = 0;
}

G2Gril::~G2Gril()
{
    // The reader works on the replies: it ends before they go.
    Shutdown();
}

ReplyVerdict G2Gril::Send(const QByteArray& text, int wait)
{
    return gril::SendGrilCommand(*this, text, wait);
}

ReplyVerdict G2Gril::SendSecret(const QByteArray& text, const QByteArray& secret)
{
    return gril::SendGrilCommand(*this, text, -1, {secret});
}

bool G2Gril::Accepted(const QByteArray& text)
{
    return gril::Accepted(*this, text);
}

int G2Gril::PollState(const QByteArray& text, int tries)
{
    return gril::PollState(*this, text, tries, [this](int ms) { Pause(ms); });
}

bool G2Gril::OpenGril()
{
    Port().SetFrameMode(Framing::TextLines, 0);
    // Ends a pass-through the receiver may still be in.
    Send("QUIT", 0);
    return Accepted("%req%print,/par/rcv:on");
}

int G2Gril::ConfigureReceiver()
{
    gril::PreparePort(*this);
    StopOutput();
    Send("%ack%set,/par/pos/minsnr,30");
    Send("%ack%set,/par/pos/datum/cur,W84");
    for (const QByteArray& command : SetupCommands())
        Send(command);
    Send("%req%print,/par/opts:on");
    SetConstellations(m_GlonassCapable.load());
    SetDynamics(1, 1);
    SetAntenna(nullptr);
    SetElevationMask();
    Port().InactivityCheck = 1;
    return 1;
}

QList<QByteArray> G2Gril::SetupCommands() const
{
    return {};
}

int G2Gril::PowerOff(int stop, int powerDown)
{
    return gril::PowerOff(*this, stop, powerDown);
}

int G2Gril::SetElevationMask()
{
    return gril::SetElevationMask(*this);
}

int G2Gril::SetElevationMaskValue(int mask)
{
    return gril::SetElevationMaskValue(*this, mask);
}

int G2Gril::RequestReferenceInfo()
{
    return gril::RequestReferenceInfo(*this, m_Replies);
}

int G2Gril::RequestSatelliteInfo()
{
    return gril::RequestSatelliteInfo(*this, m_Replies);
}

int G2Gril::SetDynamics(int kinematic, int applyNow)
{
    return gril::SetDynamics(*this, kinematic, applyNow);
}

int G2Gril::RequestReceiverInfo()
{
    const bool id = Accepted("%req%print,/par/rcv:on");
    const bool power = Accepted(PowerQuery());
    return id && power ? 1 : 0;
}

QByteArray G2Gril::PowerQuery() const
{
    return "%req%print,/par/pwr:on";
}

int G2Gril::SetConstellations(int systems)
{
    const bool lock = Accepted((systems & G2SysGlonass) != 0
                                   ? "%ack%set,/par/lock/glo/fcn,{y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y}"
                                   : "%ack%set,/par/lock/glo/fcn,{n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n}");
    const bool rest = SelectSystems(systems);
    // A refused setting leaves the receiver as it was, and so the mask.
    if (lock && rest)
        m_Constellations = systems;
    return lock && rest ? 1 : 0;
}

bool G2Gril::SelectSystems(int)
{
    return true;
}

int G2Gril::ResetReceiver()
{
    return gril::ResetReceiver(*this);
}

int G2Gril::GetMemoryInfo()
{
    return gril::GetMemoryInfo(*this);
}

int G2Gril::StopRawLogging()
{
    return Accepted("%ack%dm,/cur/log") ? 1 : 0;
}

int G2Gril::MarkOccupation(int kind, const char* name, const char* description)
{
    return gril::MarkOccupation(*this, Config(), kind, name, description);
}

int G2Gril::DeleteFiles(const char* name, int)
{
    return gril::DeleteFiles(*this, name);
}

int G2Gril::GetBasePosition(double* latitude, double* longitude, double* height)
{
    return gril::GetBasePosition(*this, m_Replies, latitude, longitude, height);
}

int G2Gril::ProcessReceivedData(const char* frame, int length, int* verdict)
{
    return m_Replies.Process(frame, length, verdict, PendingCommand(), Config());
}

int G2Gril::SendPortSettings(const QByteArray& path, const COMSetting& port, const char* parity)
{
    const char* p = path.constData();
    int failures = 0;
    failures += !Accepted(gril::Printed("%%ack%%set,/par/%s/rate,%d", p, port.Baud));
    failures += !Accepted(gril::Printed("%%ack%%set,/par/%s/bits,%d", p, port.DataBits));
    failures += !Accepted(gril::Printed("%%ack%%set,/par/%s/stops,%d", p, port.StopBits));
    failures += !Accepted(gril::Printed("%%ack%%set,/par/%s/parity,%s", p, parity));
    failures += !Accepted(gril::Printed("%%ack%%set,/par/%s/rtscts,%s", p, port.Flow == 2 ? "on" : "off"));
    return failures;
}

int G2Gril::SetRoverCorrectionInput(int format)
{
    return gril::SetRoverInput(*this, m_Dialect == gril::Dialect::Marvane, RoverInput(), format);
}

int G2Gril::StartBaseOutput(double latitude, double longitude, double height, int stationId)
{
    return gril::StartBaseOutput(*this, m_Dialect == gril::Dialect::Marvane, Config(), m_CorrectionPort, latitude,
                                 longitude, height, stationId);
}

int G2Gril::StartDataLink(int action, HWND radio, double latitude, double longitude, double height, int stationId)
{
    structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    if (gril::RefuseUnsafeLink(*this))
        return 0;
    StopOutput();
    Port().InactivityCheck = 0;
    const int failures =
        p->Correction.Mode != gril::kLinkNone ? SetUpLink(action, radio, latitude, longitude, height, stationId) : 0;
    // Every path: the output and the port's watch come back, and the link
    // runs until it is stopped.
    StartPositionOutput();
    m_AlertFlag = 1;
    Port().InactivityCheck = 1;
    return failures == 0 ? 1 : 0;
}

int G2Gril::StartRole(int action, double latitude, double longitude, double height, int stationId)
{
    const int r = action == 1 ? SetRoverCorrectionInput(GetProfile()->Correction.Message)
                              : StartBaseOutput(latitude, longitude, height, stationId);
    return r != 1 ? 1 : 0;
}

int G2Gril::GetNtripSourcetableViaReceiver(int)
{
    if (const int done = gril::SourcetableCommon(*this); done >= 0)
        return done;
    StopOutput();
    const bool ok = ReadReceiverSourcetable();
    StartPositionOutput();
    return ok ? 1 : 0;
}

int G2Gril::ConnectNtripViaReceiver(const char* mountpoint, int, int ggaUpload)
{
    const QByteArray name = mountpoint ? QByteArray(mountpoint) : QByteArray();
    if (const int done = gril::ConnectNtripCommon(*this, name, ggaUpload); done >= 0)
        return done;
    StopOutput();
    const int failures = ConnectReceiverClient(name, ggaUpload);
    StartPositionOutput();
    return failures == 0 ? 1 : 0;
}
