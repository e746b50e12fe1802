// The second-generation Pirella driver's L-band service, PPP seed, raw
// logging to the receiver's disk, its file list, occupation marks in the
// log and file deletion.

#include "gnss/drivers/sentence/G2Pirella2.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/drivers/sentence/PirellaShared.h"

namespace {

template <class... Args> QByteArray printed(const char* format, Args... args)
{
    return QString::asprintf(format, args...).toLatin1();
}

// A text inside a quoted comment field: no quote, no field separator.
bool commentText(const QByteArray& text)
{
    for (const char c : text)
        if (G2IsControlCharacter(static_cast<unsigned char>(c)) || c == '"' || c == ';')
            return false;
    return true;
}

} // namespace

QByteArray G2Pirella2::IntervalText(int code)
{
    switch (code) {
    case 2: return "msec100";
    case 4: return "msec200";
    case 8: return "msec500";
    case 16: return "sec1";
    case 32: return "sec2";
    case 64: return "sec5";
    case 128: return "sec10";
    case 256: return "sec15";
    case 512: return "sec30";
    case 1024: return "sec60";
    default: return {};
    }
}

// ------------------------------------------------------------------ L-band

int G2Pirella2::SetLBandConfig()
{
    G2DataLBandConfig& l = m_LBandConfig;
    int sum = 0;
    for (const char* id : {"User1", "User2", "User3"})
        for (int i = 0; i < l.GetBeamCount(); ++i)
            if (const G2DataLBandBeamConfig* b = l.GetBeam(i); b && b->m_Text == QLatin1String(id))
                sum += SendLine(printed("SetLBandBeams, %s, %.0f, baud1200, %s, , Enabled", id, b->m_Frequency, id));

    const G2DataLBandBeamConfig* selected = l.GetBeam(int(l.m_SelectedBeam));
    const QByteArray beam = selected ? selected->m_Text.toLatin1().left(kNamingSize) : QByteArray();
    // A beam outside the list, or one whose id no command can carry, fails
    // the write; the other settings still go.
    if (selected && !beam.isEmpty() && IsSafeCommandText(beam))
        sum += SendLine("setLBandSelectMode, manual, LBAS1, " + beam);
    else
        sum += 1;

    sum += SendLine(
        printed("setPPPDatumOffset, manual, %.3f, %.3f, %.3f", l.m_DatumOffset[0], l.m_DatumOffset[1], l.m_DatumOffset[2]));
    const char* seed = l.m_AutoSeedMode == 1 ? "DGPS" : l.m_AutoSeedMode == 2 ? "RTKFixed" : l.m_AutoSeedMode == 3 ? "All" : "none";
    sum += SendLine(printed("setPPPAutoSeed, %s", seed));
    sum += SendLine("setLBAS1RefStations, RTCMV, \"all\"");

    if (m_LBandPppFlag == 1)
        SetPvtMode("PPP", nullptr);
    else
        SetPvtMode(nullptr, "PPP");
    const QByteArray access = l.m_AccessCode.toLatin1().left(19);
    if (IsSafeCommandText(access))
        SendLine("exeLBAS1AccessCtrl, " + access);
    return sum == 0 ? 1 : 0;
}

int G2Pirella2::SetSeedPosition(void* position)
{
    const auto* seed = static_cast<const G2DataPosGeod*>(position);
    if (seed && SeedKind() == 1) {
        const double antenna = Config() ? Config()->GetAntennaHeight(2) : 0.0;
        return SendLine(printed("exePPPSetSeedGeod, %.9f, %.9f, %.4f", seed->m_Lat, seed->m_Lon,
                                seed->m_Height + antenna)) == kAccepted ? 1 : 0;
    }
    return SendLine("exePPPSetSeedGeod, 0.000000000,0.000000000, 0.0000") == kAccepted ? 1 : 0;
}

// ------------------------------------------------------------- raw logging

int G2Pirella2::StartRawLogging(const char* name, int interval, int)
{
    const QByteArray file(name ? name : "");
    // The name goes into the naming command as it stands and quoted into
    // the marker.
    if (file.isEmpty() || !IsSafeCommandText(file))
        return 0;
    return StartDiskLog(file, IntervalText(interval)) == 0 ? 1 : 0;
}

int G2Pirella2::MarkOccupation(int kind, const char* pointId, const char* description)
{
    const QByteArray id(pointId ? pointId : "");
    const QByteArray text(description ? description : "");
    if (!commentText(id) || !commentText(text))
        return 0;
    const double antenna = Config() ? Config()->GetAntennaHeight(1) : 0.0;
    auto comment = [this](const QByteArray& body) { ForwardLine("setObserverComment, \"" + body + "\""); };
    if (kind == 0) {
        comment(printed("BEGIN_POINT;;;%.3f", antenna));
        // Before any position there is no place to name.
        G2DataPosGeod fix;
        CGPSPosition* conv = driverServices().positionService ? driverServices().positionService() : nullptr;
        double x = 0, y = 0, z = 0;
        if (LastFix(&fix) && conv && conv->LlhToXyz(fix.m_Lat, fix.m_Lon, fix.m_Height, &x, &y, &z) == CGPSPosition::Converted)
            comment(printed("XYZ;%.4f;%.4f;%.4f", x, y, z));
    } else if (kind == 1) {
        comment("END_POINT;" + id + ";" + text + printed(";%.3f", antenna));
    }
    return 1;
}

int G2Pirella2::DeleteFiles(const char* name, int)
{
    const QByteArray file(name ? name : "");
    if (file == "*")
        return SendLine("exeRemoveFile, DSK1, all") == kAccepted ? 1 : 0;
    // The receiver reads "all" as every file; another name only as listed.
    if (file.isEmpty() || file.compare("all", Qt::CaseInsensitive) == 0)
        return 0;
    for (const char c : file)
        if (G2IsControlCharacter(static_cast<unsigned char>(c)) || c == ',' || c == '"')
            return 0;
    return RemoveListedFile(file);
}
