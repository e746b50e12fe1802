// The Pirella driver's logging on the receiver's disk "DSK1": the disk
// listing, raw logging through stream 7, occupation comments, deletes,
// the seed of the PPP filter and the L-band settings.

#include "gnss/drivers/sentence/G2Pirella.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2DataNTRIP.h"
#include "gnss/drivers/sentence/PirellaShared.h"

namespace {

template <class... Args> QByteArray printed(const char* format, Args... args)
{
    return QString::asprintf(format, args...).toLatin1();
}

// A text that goes into a command line as one argument: a comma would
// start another one, a quote end a quoted one, a line end a new command.
bool oneArgument(const QByteArray& text)
{
    for (const char c : text)
        if (c == ',' || c == '"' || G2IsControlCharacter(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Inside a quoted comment only the quote and line ends would do harm.
QByteArray commentText(const char* text)
{
    QByteArray out(text ? text : "");
    out.removeIf([](char c) { return c == '"' || G2IsControlCharacter(static_cast<unsigned char>(c)); });
    return out;
}

} // namespace

QByteArray G2Pirella::IntervalText(int code)
{
    static const struct { int code; const char* text; } texts[] = {
        {2, "msec100"}, {4, "msec200"}, {8, "msec500"},  {16, "sec1"},   {32, "sec2"},  {64, "sec5"},
        {128, "sec10"}, {256, "sec15"}, {512, "sec30"}, {1024, "sec60"},
    };
    for (const auto& t : texts)
        if (t.code == code)
            return t.text;
    return {};
}

int G2Pirella::StartRawLogging(const char* fileName, int interval, int)
{
    const QByteArray name(fileName ? fileName : "");
    if (name.isEmpty() || !oneArgument(name))
        return 0;
    int sum = StartDiskLog(name, IntervalText(interval));
    // The integrated antenna, as the office software reads it from the log.
    sum += SendLine("setObserverComment, \"ANTENNA;DRX_DRX-7       NONE;0.114;0.094\"");
    return sum == 0 ? 1 : 0;
}

int G2Pirella::MarkOccupation(int kind, const char* pointId, const char* description)
{
    const double height = Config() ? Config()->GetAntennaHeight(1) : 0.0;
    if (kind == 0) {
        SendLine(printed("setObserverComment, \"BEGIN_POINT;;;%.3f\"", height));
        const G2DataPosGeod& fix = m_Blocks.lastFix;
        // Before the first position block there is no fix to give.
        if (fix.m_Lat == 0 && fix.m_Lon == 0 && fix.m_Height == 0)
            return 1;
        CGPSPosition* conv = driverServices().positionService ? driverServices().positionService() : nullptr;
        double x = 0, y = 0, z = 0;
        if (conv && conv->LlhToXyz(fix.m_Lat, fix.m_Lon, fix.m_Height, &x, &y, &z) == CGPSPosition::Converted)
            SendLine(printed("setObserverComment, \"XYZ;%.4f;%.4f;%.4f\"", x, y, z));
    } else if (kind == 1) {
        SendLine("setObserverComment, \"END_POINT;" + commentText(pointId) + ";" + commentText(description) +
                 printed(";%.3f\"", height));
    }
    return 1;
}

int G2Pirella::DeleteFiles(const char* fileName, int)
{
    const QByteArray name(fileName ? fileName : "");
    if (name == "*")
        return SendLine("exeRemoveFile, DSK1, all") == kAccepted ? 1 : 0;
    // "all" is the receiver's word for every file; any other name must be
    // one the receiver listed.
    if (name.isEmpty() || !oneArgument(name) || name.trimmed().compare("all", Qt::CaseInsensitive) == 0)
        return 0;
    return RemoveListedFile(name);
}

int G2Pirella::SetSeedPosition(void* position)
{
    const auto* pos = static_cast<const G2DataPosGeod*>(position);
    // Only a seed with a position applies it; the service's own requests clear it.
    const QByteArray line = SeedKind() == 1 && pos
                                ? printed("exePPPSetSeedGeod, %.9f, %.9f, %.4f", pos->m_Lat, pos->m_Lon, pos->m_Height)
                                : QByteArray("exePPPSetSeedGeod, 0.000000000,0.000000000, 0.0000");
    return SendLine(line) == kAccepted ? 1 : 0;
}

int G2Pirella::SetLBandConfig()
{
    G2DataLBandConfig& lband = m_LBandConfig;
    int sum = 0;
    for (const char* id : {"User1", "User2", "User3"})
        for (int i = 0; i < lband.GetBeamCount(); ++i)
            if (const G2DataLBandBeamConfig* beam = lband.GetBeam(i); beam && beam->m_Text == QLatin1String(id))
                sum += SendLine(printed("SetLBandBeams, %s, %.0f, baud1200, %s, , Enabled", id, beam->m_Frequency, id));
    bool selected = false;
    const int index = int(lband.m_SelectedBeam);
    if (index >= 0 && index < lband.GetBeamCount()) {
        if (const G2DataLBandBeamConfig* beam = lband.GetBeam(index)) {
            const QByteArray id = beam->m_Text.toLatin1().left(49);
            selected = oneArgument(id) && SendLine("setLBandSelectMode, manual, LBAS1, " + id) == kAccepted;
        }
    }
    sum += SendLine(printed("setPPPDatumOffset, manual, %.3f, %.3f, %.3f", lband.m_DatumOffset[0],
                            lband.m_DatumOffset[1], lband.m_DatumOffset[2]));
    const int seed = lband.m_AutoSeedMode;
    sum += SendLine(QByteArray("setPPPAutoSeed, ") + (seed == 1 ? "DGPS" : seed == 2 ? "RTKFixed" : seed == 3 ? "All" : "none"));
    sum += SendLine("setLBAS1RefStations, RTCMV, \"all\"");
    if (m_LBandPppFlag == 1)
        SetPvtMode("PPP", nullptr);
    else
        SetPvtMode(nullptr, "PPP");
    const QByteArray access = lband.m_AccessCode.toLatin1().left(19);
    if (oneArgument(access))
        SendLine("exeLBAS1AccessCtrl, " + access);
    return sum == 0 && selected ? 1 : 0;
}
