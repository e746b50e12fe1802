#pragma once

#include <QFile>
#include <QStringList>

#include "RawTestSupport.h"
#include "design/CgPointsQV.h"
#include "design/DesignHost.h"
#include "job/RawReplay.h"
#include "job/points/CSvPnts.h"
#include "platform/mfc/ModalScript.h"
#include "support/TestSupport.h"
#include "tools/DuzStat.h"
#include "tools/Pnt.h"

// A job for replay tests: the test application, a point store over job.dbf
// in a temporary folder, a station state, and the replay services pointed at
// them. The next point ID the pass sets is kept.
class ReplayJob
{
public:
    class Rules : public DesignHost
    {
    public:
        CgPointsQV* job = nullptr;
        CgPointsQV* jobPointGroup() const override { return job; }
    };

    ReplayJob()
    {
        setDesignHost(&rules);
        points = new CSvPnts;
        auto* group = new CgPointsQV;
        rules.job = group;
        points->SetPointGroup(group);
        if (group->OpenDatabase(dir.file("job.dbf")) == 1)
            group->LoadFromDatabase();
        RawReplayServices& s = rawReplayServices();
        s = RawReplayServices();
        s.jobPoints = [this] { return points; };
        s.stationState = [this] { return &stat; };
        s.setNextPointId = [this](const QString& id) { nextPointId = id; };
        s.pointIdRangeMin = [this] { return rangeMin; };
        s.jobCoordSysName = [this] { return coordSys; };
        s.setBacksightAzimuth = [this](double az) { backsightAzimuths << az; };
        ModalScript::Clear();
    }
    ~ReplayJob()
    {
        rawReplayServices() = RawReplayServices();
        delete points;
        setDesignHost(nullptr);
        ModalScript::Clear();
    }
    ReplayJob(const ReplayJob&) = delete;
    ReplayJob& operator=(const ReplayJob&) = delete;

    int store(const QString& id, double e, double n, double z, const QString& desc = QString())
    {
        Pnt p(id, e, n, z, desc);
        return points->AddPoint(&p, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0);
    }

    // A plain raw file of these records (UTF-8 with its mark).
    QString rawFile(const QStringList& lines, const QString& name = QStringLiteral("job.raw"))
    {
        QByteArray bytes("\xEF\xBB\xBF");
        for (const QString& l : lines)
            bytes += l.toUtf8() + '\n';
        dir.write(name, bytes);
        return dir.file(name);
    }

    RawTestApp app;
    qvtest::TempFolder dir;
    Rules rules;
    CSvPnts* points = nullptr;
    DuzStat stat;
    QString nextPointId;
    QString rangeMin;
    QString coordSys;
    QList<double> backsightAzimuths;
};

// The lines of an output file in the encoding it was written in.
inline QStringList OutputLines(const QByteArray& bytes)
{
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else if (bytes.startsWith("\xFF\xFE"))
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    else
        text = QString::fromLatin1(bytes);
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}
