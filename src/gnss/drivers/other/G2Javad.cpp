/*
 * Turns driver calls into GRIL text commands and reduces the receiver's answers mostly to 1 for
 * success and 0 for failure. Starting and stopping the output also sets a flag in m_Replies, ahead
 * of the commands themselves. The file list request relies on that pair: it silences the stream,
 * asks its two questions and starts the stream again. The log name lookup builds on the request
 * and reads the current file from m_FileList afterwards.
 */
#include "gnss/drivers/other/G2Javad.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/drivers/other/GrilCommon.h"

namespace {

constexpr int kLinkRadio = 4;
constexpr int kLinkControllerInternet = 1024;

} // namespace

G2Javad::G2Javad(CGPSConfig* config) : G2Gril(config, gril::Dialect::Javad, &G2BaseHelpers::MakeDateTimeFromNmea)
{
}

G2Javad::~G2Javad()
{
    // The reader calls into this class: it ends first.
    Shutdown();
}

int G2Javad::OpenSession()
{
    return OpenGril() ? 1 : 0;
}

QList<QByteArray> G2Javad::SetupCommands() const
{
    return {"%ack%set,/par/nmea/gp,off"};
}

int G2Javad::SetAntenna(QString*)
{
    CGPSConfig* config = Config();
    const double vertical = config ? config->GetAntennaHeight(1) : 0.0;
    const double arp = config ? config->GetAntennaHeight(2) : 0.0;
    Send(gril::Printed("%%ack%%set,/par/ref/ant/offs,{0,0,%.3f}", vertical));
    Send(gril::Printed("%%ack%%set,/par/ref/ant/arpoffs,{0,0,%.3f}", arp));
    return 1;
}

int G2Javad::StartPositionOutput()
{
    m_Replies.SetOutputOn(1);
    // Each answer gets its own variable so that all four messages are requested even if one is
    // refused; calls chained with && would stop at the first refusal.
    const bool dl = Accepted("%ack%em,/cur/term,/msg/jps/DL:1");
    const bool ab = Accepted("%ack%em,/cur/term,/msg/jps/AB:1");
    const bool ap = Accepted("%ack%em,/cur/term,/msg/jps/AP:1");
    const bool np = Accepted("%ack%em,/cur/term,/msg/jps/NP:1");
    return dl && ab && ap && np ? 1 : 0;
}

int G2Javad::StopOutput()
{
    m_Replies.SetOutputOn(0);
    return Accepted("%ack%dm,/cur/term") ? 1 : 0;
}

int G2Javad::ClearReceiverMode()
{
    const bool base = Accepted("%ack%set,/par/base/mode/,off");
    const bool rover = Accepted("%ack%set,/par/rover/mode/,off");
    return base && rover ? 1 : 0;
}

int G2Javad::RequestFileList()
{
    StopOutput();
    const bool files = Accepted("%req%print,/log:on");
    const bool current = Accepted("%req%print,/cur/log:on");
    StartPositionOutput();
    return files && current ? 1 : 0;
}

int G2Javad::GetRawLogFileName(QString* name)
{
    const int r = RequestFileList();
    // The caller's string is written only when both queries were accepted; otherwise it keeps its
    // old content.
    if (r == 1 && name)
        *name = m_FileList.GetCurrentFile();
    return r;
}

int G2Javad::StartRawLogging(const char* name, int rateCode, int)
{
    return gril::StartLogCommands(*this, name, rateCode);
}

int G2Javad::ResetRtk()
{
    const bool filter = Accepted("%ack%set,/par/pos/filt/reset,on");
    const bool pd = Accepted("%ack%set,/par/pos/pd/reset,on");
    return filter && pd ? 1 : 0;
}

unsigned G2Javad::GetLinkInfoFields()
{
    const structProfileG2* p = GetProfile();
    const int link = p ? p->Correction.Mode : 0;
    // The masks differ in one bit: 0x7F less 0x10 is 0x6F. Without a profile the mode is 0, which
    // gives the full 0x7F.
    return gril::LinkInfoFields(link == kLinkRadio || link == kLinkControllerInternet ? 0x6F : 0x7F);
}
