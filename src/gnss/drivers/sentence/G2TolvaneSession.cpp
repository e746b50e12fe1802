// The older Tolvane driver's session: start, receiver set-up, antenna and
// queries, and the position stream the cyclic thread polls.

#include "gnss/drivers/sentence/G2Tolvane.h"

#include "gnss/config/structProfileG2.h"

namespace {

// The receiver's number of the controller's port.
QByteArray portNumberText(int portId)
{
    switch (portId) {
    case 1: return "2";
    case 2: return "3";
    case 3: return "4";
    default: return "1";
    }
}

} // namespace

int G2Tolvane::OpenSession()
{
    Port().SetFrameMode(Framing::TextLines, 0);
    return accepted("$PTVQQ,BAT,0,200") ? 1 : 0;
}

int G2Tolvane::ConfigureReceiver()
{
    const structProfileG2* p = GetProfile();
    Port().WritePauseSeconds = 0.0;
    Port().WritePauseOn = 0;
    Port().InactivityCheck = 0;
    Port().InactivitySeconds = 5;
    Port().SetFrameMode(Framing::TextLines, 0);
    if (IsClassicSeries() == 1)
        accepted("$PTVQS,RPP," + portNumberText(p ? p->PortID : 0));
    StopOutput();
    if (IsClassicSeries() == 0 && !accepted("$PTVQS,CNF,Quorvx")) {
        // The set is missing on a fresh receiver: create it and select it.
        accepted("$PTVQS,SCC,1,Quorvx,Quorvex Varnholt,Quorvex");
        accepted("$PTVQS,CNF,Quorvx");
    }
    accepted("$PTVQS,PUR,4");
    accepted("$PTVQS,CFG,16,0");
    SetAntenna();
    SetElevationMask();
    RequestReceiverInfo();
    // The option reply of the receiver info says whether GLONASS may go on.
    SetConstellations(m_PermittedSystems.load());
    Port().InactivityCheck = 1;
    return 1;
}

int G2Tolvane::PowerOff(int stopOutput, int powerDown)
{
    int errors = 0;
    if (stopOutput == 1 && StopOutput() != 1)
        errors = 1;
    if (powerDown == 1)
        errors += int(SendSentence("$PTVQS,PWR,0", 0, -1, 1, 1000, QString()));
    return errors == 0 ? 1 : 0;
}

int G2Tolvane::SetAntenna(QString*)
{
    // A zero antenna height: the driver takes the profile's height off every
    // position itself.
    for (const char* s : {"$PTVQS,ANT,0,QM417 Tripod,0,0,0,0,0,0,0,0,0", "$PTVQS,ANT,0,Tolvane,Tolvane,0,0,0,0,0,0,0,0",
                          "$PTVQS,AHT,0,0,0", "$PTVQS,AHT,2,0,0"})
        accepted(s);
    return 1;
}

int G2Tolvane::SetElevationMask()
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    const int i = p->Selected_Tolerance >= 0 && p->Selected_Tolerance < 3 ? p->Selected_Tolerance : 0;
    const int mask = p->Tolerance[i].SVElevation;
    if (!accepted("$PTVQS,CUT," + QByteArray::number(mask)))
        return 0;
    m_ElevationMask = mask;
    return 1;
}

int G2Tolvane::RequestReceiverInfo()
{
    int sum = 0;
    for (const char* s : {"$PTVQQ,INF,0,200,0,5", "$PTVQQ,INF,0,200,2,5", "$PTVQQ,INF,0,200,2,12", "$PTVQQ,BAT,0,200"})
        sum += int(SendSentence(s, 0, -1, 1, 1000, QString()));
    return sum == 0 ? 1 : 0;
}

int G2Tolvane::RequestReferenceInfo()
{
    if (m_PositionOutputOn.load() != 1)
        return 1;
    const int rtp = int(SendSentence("$PTVQQ,RTP,0,200,0", 0, -1, 1, 1000, QString()));
    const int msg = int(SendSentence("$PTVQQ,MSG,0,200,0", 0, -1, 1, 1000, QString()));
    return rtp + msg == 0 ? 1 : 0;
}

int G2Tolvane::RequestSatelliteInfo()
{
    return accepted(IsClassicSeries() == 1 ? "$PTVQQ,SVP,0,200" : "$PTVQQ,SVP,0,200,0") ? 1 : 0;
}

int G2Tolvane::StartPositionOutput()
{
    m_PositionOutputOn = 1;
    QByteArray rtd("$PTVQQ,RTD,0,200"), tpv("$PTVQQ,TPV,0,200,0");
    AppendNmeaChecksum(rtd);
    AppendNmeaChecksum(tpv);
    const char* commands[8] = {rtd.constData(), tpv.constData()};
    const int lengths[8] = {int(rtd.size()), int(tpv.size())};
    SetCycleCommands(commands, lengths);
    StartCycleCommands(1000, -1);
    return 1;
}

int G2Tolvane::StopOutput()
{
    StopCycleCommands();
    m_PositionOutputOn = 0;
    return accepted("$PTVQS,STP,0,0") ? 1 : 0;
}

int G2Tolvane::SetConstellations(int mask)
{
    if (!accepted((mask & G2SysGlonass) ? "$PTVQS,CFG,64,1" : "$PTVQS,CFG,64,0"))
        return 0;
    // Only a mask the receiver took is kept: GetConstellations must say what
    // the receiver tracks.
    m_Constellations = mask;
    return 1;
}
