// The correction link of the single-frequency class: SBAS or L-band through
// the receiver's applications.

#include "gnss/drivers/other/G2Hemisphere.h"

#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/other/HemisphereCommon.h"

namespace {

constexpr int kLinkSbas = 16;
constexpr int kLinkLBand = 32;
// The receiver restarts into the other application before it takes commands.
constexpr int kApplicationSettleMs = 3000;

} // namespace

// StartLink can leave early at several points, so the stop and restart of the output sit here
// around it: positions resume whether the link came up or not. m_AlertFlag is 0 for the length of
// the exchange and 1 afterwards, even when the result is 0.
int G2Hemisphere::StartDataLink(int action, HWND record, double, double, double, int)
{
    StopOutput();
    m_AlertFlag = 0;
    const int ok = StartLink(action, reinterpret_cast<RadioModemSetup*>(record));
    StartPositionOutput();
    m_AlertFlag = 1;
    return ok;
}

int G2Hemisphere::StartLink(int action, RadioModemSetup* record)
{
    Send("$JAPP");
    const structProfileG2* p = GetProfile();
    // Without a profile the mode becomes 1, which matches neither link kind, so the call ends with
    // 0.
    const int link = p ? p->Correction.Mode : 1;
    if (link != kLinkSbas && link != kLinkLBand)
        return 0;
    const int wanted = ApplicationNumber(link == kLinkSbas ? Waas : LBand);
    if (wanted == -1)
        return 0;
    if (wanted != CurrentApplication() && Send(hemisphere::Printed("$JAPP,%d", wanted).constData()) != kAccepted)
        return 0;
    Pause(kApplicationSettleMs);
    if (Send(link == kLinkSbas ? "$JDIFF,WAAS" : "$JDIFF,LBAND") != kAccepted)
        return 0;
    // SBAS needs no tuning. L-band without a record also ends here, so the code below can use the
    // record unchecked.
    if (link == kLinkSbas || !record)
        return 1;
    if (action == 3) {
        WaitText(G2Text(15154));
        const int ok = Send("$JFREQ") == kAccepted ? 1 : 0;
        G2Data shared;
        GetData(shared);
        record->m_Frequency = shared.m_LBand.m_Frequency2;
        record->m_LinkRate = 1200;
        return ok;
    }
    if (action == 4) {
        WaitText(G2Text(15155));
        // The factor drops three digits: a record frequency of 1537440000 goes out as 1537440.
        const QByteArray c = hemisphere::Printed("$JFREQ,%.0f,%d", record->m_Frequency * 0.001, record->m_LinkRate);
        return Send(c.constData()) == kAccepted ? 1 : 0;
    }
    return 1;
}

int G2Hemisphere::StopDataLink()
{
    Send("$JDIFF,NONE");
    m_AlertFlag = 0;
    return 1;
}
