/*
 * Drives the receiver by sending "$PASHS" and "$PASHQ" lines through Send, which yields a verdict
 * for each. Public operations turn verdicts into 1 for success and 0 for failure, mostly by adding
 * them up and testing the sum for zero. Query data does not come back through Send: the parser on
 * the reader thread stores it in members, which a command method reads after its verdict. The
 * working model picks the command set, so ApplyModelDefaults has to run before the constellations
 * are switched. StartPositionOutput and StopOutput bracket the cyclic queries.
 */
#include "gnss/drivers/other/G2Thales.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2DataNTRIP.h"

namespace {

constexpr int kInstrumentReference = 16;

int InstrumentType()
{
    // Without an installed callback the type is 4, which differs from kInstrumentReference, so
    // GetLinkInfoFields then returns 0x6D.
    return driverServices().instrumentType ? driverServices().instrumentType() : 4;
}

// Values go between the commas of one "$PASHS" line: a comma, '*' or '$'
// would shift or end its fields, a control character end the line.
bool SafeField(const QByteArray& value)
{
    return G2IsSafeCommandField(value, ",*$", G2Thales::kMaxFieldLength);
}

int Sum(std::initializer_list<ReplyVerdict> results)
{
    // Callers compare the total with zero, so one refused command is enough to fail the operation.
    // Verdicts in a braced list are evaluated left to right, which keeps the commands in their
    // written order.
    int sum = 0;
    for (ReplyVerdict r : results)
        sum += int(r);
    return sum;
}

} // namespace

G2Thales::G2Thales(CGPSConfig* config) : G2Base(config)
{
    ApplyModelDefaults();
}

// The factory makes the driver before it hands it the profile: the model's
// systems are set once it is known, at the latest when the session opens.
void G2Thales::ApplyModelDefaults()
{
    // An unknown model returns before the flag is touched, so a later call can still apply the
    // defaults. The exchange lets a single caller through even when two threads arrive together.
    const std::uint32_t model = Model();
    if (model == 0 || m_DefaultsApplied.exchange(1) == 1)
        return;
    if (model == kSP80) {
        m_SupportedSystems = G2SysGps | G2SysGlonass | G2SysGalileo | G2SysBeidou | G2SysSbas;
        m_SystemsToSwitchOn = m_SupportedSystems;
        // First, second and fourth signal values.
        m_Working.m_Satellites.m_SignalMask = 1 | 2 | 8;
    }
}

G2Thales::~G2Thales()
{
    StopCycleCommands();
    // The reader calls this class's parser: it ends first.
    Shutdown();
}

std::uint32_t G2Thales::Model() const
{
    // The profile wins over m_ModelId, even when its model is 0; the member counts just while
    // there is no profile.
    const structProfileG2* p = GetProfile();
    return p ? p->Model : m_ModelId;
}

G2DataPosGeod G2Thales::BasePosition() const
{
    std::lock_guard<std::mutex> g(m_BaseLock);
    return m_BasePosition;
}

int G2Thales::OpenSession()
{
    ApplyModelDefaults();
    Port().SetFrameMode(Framing::PashrVst, 0);
    return Send("$PASHQ,PWR") == kAccepted ? 1 : 0;
}

int G2Thales::ConfigureReceiver()
{
    // The inactivity check stays off while the commands run and comes back as the last step.
    // Refused commands do not change the result, which is 1 in every case.
    ApplyModelDefaults();
    Port().WritePauseSeconds = 0.0;
    Port().WritePauseOn = 0;
    Port().InactivityCheck = 0;
    Port().InactivitySeconds = 5;
    Port().SetFrameMode(Framing::PashrVst, 0);
    StopOutput();
    Send("$PASHS,BEEP,OFF");
    // Its reply sets the systems to switch on.
    if (Model() != kSP80)
        Send("$PASHQ,OPTION");
    SetDynamics(1, 1);
    // This must follow the OPTION query: its reply supplies the mask, while the SP80 has its mask
    // from ApplyModelDefaults.
    SetConstellations(m_SystemsToSwitchOn.load());
    SetAntenna(nullptr);
    SetElevationMask();
    RequestReceiverInfo();
    Port().InactivityCheck = 1;
    return 1;
}

int G2Thales::PowerOff(int stop, int powerDown)
{
    int count = 0;
    if (stop == 1 && StopOutput() != 1)
        count = 1;
    if (powerDown == 1)
        count += int(Send("$PASHS,PWR,OFF"));
    return count == 0 ? 1 : 0;
}

int G2Thales::SetAntenna(QString*)
{
    // A height of 1.8 is sent as "$PASHS,ANH,1.800,V"; without a configuration the height is
    // 0.000.
    const double height = Config() ? Config()->GetAntennaHeight(1) : 0.0;
    Send("$PASHS,ANR,OFF");
    Send(QByteArray("$PASHS,ANH,") + QByteArray::number(height, 'f', 3) + ",V");
    return 1;
}

int G2Thales::SetElevationMask()
{
    const structProfileG2* p = GetProfile();
    // The selection indexes Tolerance, so values outside 0 to 2 send nothing, and the call still
    // returns 1. The cast drops the fraction: 12.7 is sent as 12.
    if (p && p->Selected_Tolerance >= 0 && p->Selected_Tolerance < 3)
        SendElevationMask(int(p->Tolerance[p->Selected_Tolerance].SVElevation));
    return 1;
}

int G2Thales::SendElevationMask(int mask)
{
    const ReplyVerdict elm = Send("$PASHS,ELM," + QByteArray::number(mask));
    const ReplyVerdict pem = Send("$PASHS,PEM," + QByteArray::number(mask));
    return Sum({elm, pem}) == 0 ? 1 : 0;
}

int G2Thales::RequestReceiverInfo()
{
    const ReplyVerdict power = Send("$PASHQ,PWR");
    const ReplyVerdict identity = Send("$PASHQ,RID");
    return Sum({power, identity}) == 0 ? 1 : 0;
}

int G2Thales::RequestReferenceInfo()
{
    // With the output stopped nothing is asked and the call counts as done. Otherwise the CPD,POS
    // verdict alone decides the result.
    if (m_OutputOn.load() != 1)
        return 1;
    const ReplyVerdict position = Send("$PASHQ,CPD,POS");
    if (Model() == kSP80) {
        // Not waited for: the reply, when it comes, fills the record again.
        // The reader marks the record, which it alone writes.
        m_DdsMissing = 1;
        // The flag goes up before the send: raised afterwards, it could overwrite the clearing
        // done by a quick reply.
        if (Send("$PASHQ,DDS", 0) == kAccepted)
            m_DdsMissing = 0;
    }
    return position == kAccepted ? 1 : 0;
}

int G2Thales::RequestSatelliteInfo()
{
    const std::uint32_t model = Model();
    if (model == kSP80) {
        // The reader alone writes the working list: it empties it before the
        // first block that follows.
        m_ClearSatellites = 1;
        // A failed query does not stop the ones after it, so the other systems are still
        // refreshed.
        int sum = 0;
        for (const char* c : {"$PASHQ,SGP", "$PASHQ,SSB", "$PASHQ,SGL", "$PASHQ,SGA", "$PASHQ,SBD"})
            sum += int(Send(c, 10));
        return sum == 0 ? 1 : 0;
    }
    if (model == kProMark)
        return Send("$PASHQ,SAT") == kAccepted ? 1 : 0;
    return 0;
}

int G2Thales::StartPositionOutput()
{
    m_OutputOn = 1;
    static const char kGst[] = "$PASHQ,GST\r\n";
    static const char kGga[] = "$PASHQ,GGA\r\n";
    static const char kVec[] = "$PASHQ,VEC\r\n";
    static const char kPos[] = "$PASHQ,POS\r\n";
    const char* commands[8] = {kGst, kGga, kVec, kPos};
    // The lengths leave out the terminating null, so the GST line counts 12 bytes. The four unused
    // slots stay null with length 0.
    const int lengths[8] = {int(sizeof kGst - 1), int(sizeof kGga - 1), int(sizeof kVec - 1), int(sizeof kPos - 1)};
    SetCycleCommands(commands, lengths);
    StartCycleCommands(1000, -1);
    return 1;
}

int G2Thales::StopOutput()
{
    m_OutputOn = 0;
    StopCycleCommands();
    return 1;
}

int G2Thales::SetDynamics(int mode, int apply)
{
    if (apply != 1)
        return 0;
    return Send(mode == 1 ? "$PASHS,DYN,8" : "$PASHS,DYN,1") == kAccepted ? 1 : 0;
}

int G2Thales::SetConstellations(int mask)
{
    struct System
    {
        int bit;
        const char* on;
        const char* off;
    };
    static const System kSystems[] = {
        {G2SysGps, "$PASHS,GPS,ON", "$PASHS,GPS,OFF"},     {G2SysGlonass, "$PASHS,GLO,ON", "$PASHS,GLO,OFF"},
        {G2SysSbas, "$PASHS,SBA,ON", "$PASHS,SBA,OFF"},    {G2SysGalileo, "$PASHS,GAL,ON", "$PASHS,GAL,OFF"},
        {G2SysBeidou, "$PASHS,BDS,ON", "$PASHS,BDS,OFF"},
    };
    // The current mask follows the receiver: a system whose command was
    // refused keeps the state it had.
    int current = m_Constellations;
    int sum = 0;
    for (const System& s : kSystems) {
        const ReplyVerdict r = Send((mask & s.bit) ? s.on : s.off);
        sum += int(r);
        // Only the bit of an accepted command is replaced. With GPS on and a mask of GLONASS
        // alone, an accepted "GPS,OFF" clears the GPS bit, while a refused "GLO,ON" leaves the
        // GLONASS bit at 0.
        if (r == kAccepted)
            current = (current & ~s.bit) | (mask & s.bit);
    }
    m_Constellations = current;
    return sum == 0 ? 1 : 0;
}

int G2Thales::ResetReceiver()
{
    return Send("$PASHS,RST") == kAccepted ? 1 : 0;
}

int G2Thales::GetMemoryInfo()
{
    m_FileIndex = -1;
    const ReplyVerdict memory = Send("$PASHS,MEM,0");
    const std::uint32_t model = Model();
    if (model == kSP80)
        return Sum({memory, Send("$PASHQ,FIL,STS")}) == 0 ? 1 : 0;
    if (model == kProMark)
        return Sum({memory, Send("$PASHQ,FLS,0")}) == 0 ? 1 : 0;
    return 0;
}

int G2Thales::RequestFileList()
{
    m_FileIndex = -1;
    // The count is cleared first, so that a query without a reply cannot leave ListProMarkFiles
    // looping over an earlier total.
    m_FileCount = 0;
    const ReplyVerdict memory = Send("$PASHS,MEM,0");
    const std::uint32_t model = Model();
    if (model == kSP80)
        // One reply line per file; the wait ends with the last.
        return Sum({memory, Send("$PASHQ,FIL,LST")}) == 0 ? 1 : 0;
    // A refused MEM command skips the listing here, whereas the SP80 branch sends its list query
    // regardless.
    if (model == kProMark)
        return memory == kAccepted && ListProMarkFiles() == 0 ? 1 : 0;
    return 0;
}

// The count first (index -1: the reply adds no file), then one query per
// file. The sum of the results.
int G2Thales::ListProMarkFiles()
{
    int sum = int(Send("$PASHQ,FLS,0"));
    m_FileIndex = 0;
    // With a count of 3 the queries ask for 0, 1 and 2. The index is stored before each send
    // because the parser uses it while handling the reply, and the count is read anew on each
    // pass.
    while (m_FileIndex.load() < m_FileCount.load()) {
        const int index = m_FileIndex.load();
        sum += int(Send("$PASHQ,FLS," + QByteArray::number(index)));
        m_FileIndex = index + 1;
    }
    m_FileIndex = -1;
    return sum;
}

int G2Thales::GetRawLogFileName(QString* name)
{
    // The file list is rebuilt before REC is asked, and the name is then taken from that list.
    const int listed = RequestFileList();
    if (listed != 1)
        return listed;
    if (Send("$PASHQ,REC") != kAccepted)
        return 0;
    if (name)
        *name = m_FileList.GetCurrentFile();
    return 1;
}

int G2Thales::StartRawLogging(const char* site, int rate, int)
{
    const QByteArray name(site ? site : "");
    if (!SafeField(name))
        return 0;
    // The period goes out in seconds: 1000 ms becomes "1.000000". Site names are padded on the
    // left to four characters, so "AB" is sent with two leading spaces; longer names are not cut.
    const ReplyVerdict interval =
        Send(QByteArray("$PASHS,DRI,") + QByteArray::number(GetRateMs(rate) * 0.001, 'f', 6));
    const ReplyVerdict siteName = Send("$PASHS,SIT," + name.rightJustified(4, ' '));
    const ReplyVerdict record = Send("$PASHS,REC,Y");
    return Sum({interval, siteName, record}) == 0 ? 1 : 0;
}

int G2Thales::StopRawLogging()
{
    return Send("$PASHS,REC,N") == kAccepted ? 1 : 0;
}

int G2Thales::MarkOccupation(int kind, const char* id, const char* description)
{
    // Other kinds have no command here and are reported as done without sending.
    if (kind != 0 && kind != 1)
        return 1;
    const QByteArray point(id ? id : "");
    const QByteArray text(description ? description : "");
    if (!SafeField(point) || !SafeField(text))
        return 0;
    const QByteArray head = kind == 0 ? "$PASHS,OCC,0,0," : "$PASHS,OCC,0,1,";
    return Send(head + point + ',' + text) == kAccepted ? 1 : 0;
}

int G2Thales::DeleteFiles(const char* name, int index)
{
    const QByteArray file(name ? name : "");
    // The wildcard is recognised before SafeField, which would refuse it for its '*'. The SP80
    // deletes by name and the ProMark by index, so for the ProMark the name matters just as the
    // wildcard.
    const bool all = file == "*";
    QByteArray command;
    const std::uint32_t model = Model();
    if (model == kSP80) {
        if (!all && !SafeField(file))
            return 0;
        command = all ? QByteArray("$PASHS,FIL,DEL,,,\"*.*\"") : "$PASHS,FIL,DEL,,," + file;
    }
    else if (model == kProMark)
        command = all ? QByteArray("$PASHS,FIL,D,999") : "$PASHS,FIL,D," + QByteArray::number(index);
    else
        return 0;
    return Send(command) == kAccepted ? 1 : 0;
}

int G2Thales::ResetRtk()
{
    return Send("$PASHS,CPD,RST") == kAccepted ? 1 : 0;
}

int G2Thales::GetBasePosition(double* lat, double* lon, double* height)
{
    // Accepted only while the receiver is a base.
    if (Send("$PASHQ,CPD,MOD") != kAccepted)
        return 0;
    if (Send("$PASHQ,CPD,POS") != kAccepted)
        return 0;
    // The accepted POS query has refreshed the stored position by now. On the earlier returns the
    // caller's variables stay untouched.
    const G2DataPosGeod base = BasePosition();
    if (lat)
        *lat = base.m_Lat;
    if (lon)
        *lon = base.m_Lon;
    if (height)
        *height = base.m_Height;
    return 1;
}

unsigned G2Thales::GetLinkInfoFields()
{
    return InstrumentType() == kInstrumentReference ? 0u : 0x6Du;
}
