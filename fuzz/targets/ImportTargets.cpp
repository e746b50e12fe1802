// The ASCII coordinate import: its line reader on every line of the input
// in each layout, delimiter and coordinate order, and the whole file stored
// into a scratch job.
#include "FuzzTargets.h"

#include <QFile>
#include <QStringList>
#include <cstdlib>

#include "design/CgPointsQV.h"
#include "design/DesignHost.h"
#include "exchange/import/DlgImportXYZ.h"
#include "exchange/import/ImportXyzHost.h"
#include "exchange/import/XyzLine.h"
#include "job/points/CSvPnts.h"
#include "platform/mfc/ModalScript.h"
#include "ui/units/CSurveyUtility.h"

namespace qvfuzz {

int XyzLines(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& line : text.split(u'\n')) {
        for (int layout = 0; layout < 4; ++layout)
            for (QChar delimiter : {QChar(u','), QChar(u' ')})
                for (int order : {1, 2}) {
                    const XyzLine v = ReadXyzLine(line, layout, delimiter, order);
                    if (v.fields < 0 || v.fields > XyzLayout::MaxFields(layout))
                        std::abort();
                    if (!XyzLayout::IsExtended(layout) && (v.description.size() > 65 || v.HasWgs()))
                        std::abort();
                    if (v.idKind != XyzLine::IdGiven && !v.id.isEmpty())
                        std::abort();
                }
    }
    return 0;
}

namespace {

class ScratchImportJob : public CImportXyzHost, public DesignHost
{
public:
    CSvPnts points;
    CgPointsQV* group = nullptr;
    CSurveyUtility units;
    QString nextId;

    CSvPnts* Points() override { return &points; }
    CTDSRaw* RawFile() override { return nullptr; }
    CGPSPosition* Position() override { return nullptr; }
    CSurveyUtility* Utility() override { return &units; }
    void SetNextPointId(const QString& id) override { nextId = id; }
    CgPointsQV* jobPointGroup() const override { return group; }
};

} // namespace

// The layout, delimiter, coordinate order and overwrite choice from the
// first byte, the file from the rest; every question is answered yes, so
// that every line is read.
int XyzImportFile(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t choice = data[0];
    const QString path = WriteScratch(QStringLiteral("fuzz-points.txt"), data + 1, size - 1);
    const QString db = Scratch(QStringLiteral("import.dbf"));
    QFile::remove(db);
    CgPointsQV::SetMessageSink([](const QString&, const QString&) {});
    ModalScript::SetStrict([](const QString&) { return 1; });
    int stored = 0;
    {
        ScratchImportJob job;
        setDesignHost(&job);
        job.group = new CgPointsQV;
        job.points.SetPointGroup(job.group);
        job.group->OpenDatabase(db);
        job.units.SetCoordinateOrder((choice & 8) ? 2 : 1);
        CDlgImportXYZ dlg(job);
        dlg.m_layout = choice & 3;
        dlg.m_delimiter = (choice & 4) ? u' ' : u',';
        dlg.m_overwrite = (choice & 16) ? 1 : 0;
        dlg.SetFilePath(path);
        stored = dlg.ImportFile();
        setDesignHost(nullptr);
    }
    ModalScript::SetStrict(nullptr);
    ModalScript::Clear();
    CgPointsQV::SetMessageSink(nullptr);
    // No more points than lines.
    if (stored < 0 || stored > QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).count('\n') + 1)
        std::abort();
    return 0;
}

} // namespace qvfuzz
