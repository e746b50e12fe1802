#include "gnss/drivers/other/G2Javad.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/drivers/other/GrilCommon.h"

namespace {

constexpr int kLinkRadio = 4;
constexpr int kLinkControllerInternet = 1024;

ReplyVerdict Send(G2Base& d, const QByteArray& text, int wait = -1)
{
    return gril::SendGrilCommand(d, text, wait);
}

using gril::Accepted;

} // namespace

G2Javad::G2Javad(CGPSConfig* config)
    : G2Base(config), m_Replies(*this, gril::Dialect::Javad, &G2BaseHelpers::MakeDateTimeFromNmea)
{
    m_GlonassCapable = 0;
}

G2Javad::~G2Javad()
{
    // The reader calls into this class: it ends first.
    Shutdown();
}

int G2Javad::OpenSession()
{
    Port().SetFrameMode(Framing::TextLines, 0);
    // Ends a pass-through the receiver may still be in.
    Send(*this, "QUIT", 0);
    return Accepted(*this, "%req%print,/par/rcv:on") ? 1 : 0;
}

int G2Javad::ConfigureReceiver()
{
    gril::PreparePort(*this);
    StopOutput();
    Send(*this, "%ack%set,/par/pos/minsnr,30");
    Send(*this, "%ack%set,/par/pos/datum/cur,W84");
    Send(*this, "%ack%set,/par/nmea/gp,off");
    Send(*this, "%req%print,/par/opts:on");
    SetConstellations(m_GlonassCapable.load());
    SetDynamics(1, 1);
    SetAntenna(nullptr);
    SetElevationMask();
    Port().InactivityCheck = 1;
    return 1;
}

int G2Javad::PowerOff(int stop, int powerDown)
{
    return gril::PowerOff(*this, stop, powerDown);
}

int G2Javad::SetAntenna(QString*)
{
    CGPSConfig* config = Config();
    const double vertical = config ? config->GetAntennaHeight(1) : 0.0;
    const double arp = config ? config->GetAntennaHeight(2) : 0.0;
    Send(*this, gril::Printed("%%ack%%set,/par/ref/ant/offs,{0,0,%.3f}", vertical));
    Send(*this, gril::Printed("%%ack%%set,/par/ref/ant/arpoffs,{0,0,%.3f}", arp));
    return 1;
}

int G2Javad::SetElevationMask()
{
    return gril::SetElevationMask(*this);
}

int G2Javad::SetElevationMaskValue(int mask)
{
    return gril::SetElevationMaskValue(*this, mask);
}

int G2Javad::RequestReceiverInfo()
{
    const bool id = Accepted(*this, "%req%print,/par/rcv:on");
    const bool power = Accepted(*this, "%req%print,/par/pwr:on");
    return id && power ? 1 : 0;
}

int G2Javad::RequestReferenceInfo()
{
    return gril::RequestReferenceInfo(*this, m_Replies);
}

int G2Javad::RequestSatelliteInfo()
{
    return gril::RequestSatelliteInfo(*this, m_Replies);
}

int G2Javad::StartPositionOutput()
{
    m_Replies.SetOutputOn(1);
    const bool dl = Accepted(*this, "%ack%em,/cur/term,/msg/jps/DL:1");
    const bool ab = Accepted(*this, "%ack%em,/cur/term,/msg/jps/AB:1");
    const bool ap = Accepted(*this, "%ack%em,/cur/term,/msg/jps/AP:1");
    const bool np = Accepted(*this, "%ack%em,/cur/term,/msg/jps/NP:1");
    return dl && ab && ap && np ? 1 : 0;
}

int G2Javad::StopOutput()
{
    m_Replies.SetOutputOn(0);
    return Accepted(*this, "%ack%dm,/cur/term") ? 1 : 0;
}

int G2Javad::SetDynamics(int kinematic, int applyNow)
{
    return gril::SetDynamics(*this, kinematic, applyNow);
}

int G2Javad::SetConstellations(int systems)
{
    const bool glonass = (systems & G2SysGlonass) != 0;
    const bool ok = Accepted(*this, glonass ? "%ack%set,/par/lock/glo/fcn,{y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y}"
                                            : "%ack%set,/par/lock/glo/fcn,{n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n}");
    // A refused lock list leaves the receiver as it was, and so the mask.
    if (ok)
        m_Constellations = systems;
    return ok ? 1 : 0;
}

int G2Javad::ResetReceiver()
{
    return gril::ResetReceiver(*this);
}

int G2Javad::ClearReceiverMode()
{
    const bool base = Accepted(*this, "%ack%set,/par/base/mode/,off");
    const bool rover = Accepted(*this, "%ack%set,/par/rover/mode/,off");
    return base && rover ? 1 : 0;
}

int G2Javad::GetMemoryInfo()
{
    return gril::GetMemoryInfo(*this);
}

int G2Javad::RequestFileList()
{
    StopOutput();
    const bool files = Accepted(*this, "%req%print,/log:on");
    const bool current = Accepted(*this, "%req%print,/cur/log:on");
    StartPositionOutput();
    return files && current ? 1 : 0;
}

int G2Javad::GetRawLogFileName(QString* name)
{
    const int r = RequestFileList();
    if (r == 1 && name)
        *name = m_FileList.GetCurrentFile();
    return r;
}

int G2Javad::StartRawLogging(const char* name, int rateCode, int)
{
    return gril::StartLogCommands(*this, name, rateCode);
}

int G2Javad::StopRawLogging()
{
    return Accepted(*this, "%ack%dm,/cur/log") ? 1 : 0;
}

int G2Javad::MarkOccupation(int kind, const char* name, const char* description)
{
    return gril::MarkOccupation(*this, Config(), kind, name, description);
}

int G2Javad::DeleteFiles(const char* name, int)
{
    return gril::DeleteFiles(*this, name);
}

int G2Javad::ResetRtk()
{
    const bool filter = Accepted(*this, "%ack%set,/par/pos/filt/reset,on");
    const bool pd = Accepted(*this, "%ack%set,/par/pos/pd/reset,on");
    return filter && pd ? 1 : 0;
}

int G2Javad::GetBasePosition(double* latitude, double* longitude, double* height)
{
    return gril::GetBasePosition(*this, m_Replies, latitude, longitude, height);
}

unsigned G2Javad::GetLinkInfoFields()
{
    const structProfileG2* p = GetProfile();
    const int link = p ? p->Correction.Mode : 0;
    return gril::LinkInfoFields(link == kLinkRadio || link == kLinkControllerInternet ? 0x6F : 0x7F);
}

int G2Javad::ProcessReceivedData(const char* frame, int length, int* verdict)
{
    return m_Replies.Process(frame, length, verdict, PendingCommand(), Config());
}
