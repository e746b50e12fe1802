// Parsers of the job's exchange files: SIMA import, and the raw file read
// back into the fixed-width export and the stake report.
#include <QFile>

#include "FuzzTargets.h"
#include "design/CgPointsQV.h"
#include "design/DesignHost.h"
#include "job/RawOutputFile.h"
#include "job/SimaFile.h"
#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"
#include "tools/DuzStat.h"
#include "ui/units/CSurveyUtility.h"

namespace qvfuzz {

namespace {

class ScratchJob : public DesignHost
{
public:
    CgPointsQV* group = nullptr;
    CgPointsQV* jobPointGroup() const override { return group; }
};

// Questions are answered yes, so that every line of the input is read.
void quietPrompts()
{
    rawReplayServices().prompt = [](int, const QString&, const QString&) { return 1; };
}

} // namespace

int Sima(const std::uint8_t* data, std::size_t size)
{
    const QString path = WriteScratch(QStringLiteral("fuzz.sim"), data, size);
    const QString db = Scratch(QStringLiteral("sima.dbf"));
    QFile::remove(db);
    ScratchJob host;
    setDesignHost(&host);
    // A refused name is reported by the point group; no one to tell here.
    CgPointsQV::SetMessageSink([](const QString&, const QString&) {});
    {
        CSvPnts points;
        host.group = new CgPointsQV;
        points.SetPointGroup(host.group);
        host.group->OpenDatabase(db);
        quietPrompts();
        rawReplayServices().jobPoints = [&points] { return &points; };
        SimaFile sima;
        sima.Import(path);
        // Whatever was stored must go out again.
        sima.Export(Scratch(QStringLiteral("fuzz-out.sim")), QStringLiteral("job"));
        rawReplayServices() = RawReplayServices();
    }
    CgPointsQV::SetMessageSink(nullptr);
    setDesignHost(nullptr);
    return 0;
}

int PxlExport(const std::uint8_t* data, std::size_t size)
{
    const QString path = WriteScratch(QStringLiteral("fuzz-pxl.raw"), data, size);
    CSurveyUtility units;
    DuzStat stat;
    quietPrompts();
    rawReplayServices().stationState = [&stat] { return &stat; };
    CTDSRaw raw;
    raw.SetUtility(&units);
    if (raw.OpenForJob(path, 1)) {
        raw.ProcessRawFile(7, Scratch(QStringLiteral("fuzz.pxl")), 1);
        raw.ProcessRawFile(6, Scratch(QStringLiteral("fuzz.csv")), 20);
        CRawOutputFile out;
        out.Create(Scratch(QStringLiteral("fuzz-ref.csv")), 2);
        raw.Open(1);
        raw.RewindRecords();
        QString line;
        for (int n = 0; n < 10000 && raw.ReadRecord(line); ++n) {
            raw.WriteRefLineStakeRow(&out, line);
            CTDSRaw::ToIsoDateTime(line, line.left(8));
        }
        raw.Close();
    }
    rawReplayServices() = RawReplayServices();
    return 0;
}

} // namespace qvfuzz
