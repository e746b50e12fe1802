// The trace of an automatic-layout run, written as a drawing command script:
// loading it draws the station, the backsight direction, the wall or pipe,
// every line of sight and every next aim, each on its own layer, with the
// engine's checks as comment lines between them.

#include "stakeout/AutoLocator.h"

#include <QDateTime>
#include <QFileInfo>

#include <cmath>

#include "stakeout/AutoLocPipeData.h"
#include "stakeout/StakeHost.h"
#include "tools/SurveyGeom.h"
#include "ui/units/COrientate.h"

namespace {

// A rounding residue below the last decimal is written as 0, never "-0".
double clean(double v) { return std::fabs(v) < 0.000005 ? 0.0 : v; }
QString num(double v) { return QString::asprintf("%.5f", clean(v)); }
QString xyz(const Pnt& p)
{
    return QString::asprintf("%.5f,%.5f,%.5f", clean(p.GetX()), clean(p.GetY()), clean(p.GetZ()));
}

Pnt traversed(const Pnt& from, double azimuth, double distance)
{
    Pnt out = from;
    trav(from, normang(azimuth), distance, out);
    return out;
}

} // namespace

int CAutoLocator::OpenTrace()
{
    if (m_trace) {
        m_trace->close();
        m_trace.reset();
    }
    m_nextShot = 1;
    m_nextReference = 9001;
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    auto field = [](bool valid, int v) { return valid ? v : -1; };
    QString folder = stakeHost().ProjectFolder();
    // Without a project there is no folder to trace into.
    if (folder.isEmpty())
        return 0;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString stem = folder
                         + QString::asprintf("AutoLoc_%02d%02d%02d_%02d%02d%02d", field(d.isValid(), d.year()),
                                             field(d.isValid(), d.month()), field(d.isValid(), d.day()),
                                             field(t.isValid(), t.hour()), field(t.isValid(), t.minute()),
                                             field(t.isValid(), t.second()));
    // Two runs within one second would share a name: each run gets a file
    // of its own, never the rest of an earlier one.
    for (int n = 1; n < 1000; ++n) {
        const QString path = n == 1 ? stem + QStringLiteral(".SCR") : stem + QString::asprintf("_%d.SCR", n);
        if (QFileInfo::exists(path))
            continue;
        auto file = std::make_unique<QFile>(path);
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Text)) {
            m_trace = std::move(file);
            m_tracePath = path;
            return 1;
        }
        if (QFileInfo::exists(path))
            continue; // made by another run meanwhile
        break; // the folder cannot take the file: the run goes on untraced
    }
    m_tracePath.clear();
    return 0;
}

int CAutoLocator::WriteTraceLine(const QString& text)
{
    if (!m_trace)
        return 0;
    m_trace->write(text.toLatin1());
    m_trace->write("\n");
    return 1;
}

int CAutoLocator::WriteTraceHeader(int mode)
{
    if (!m_trace)
        return 0;
    static const char* const kModes[] = {"POINT", "FLOOR", "CEILING", "WALL", "PIPE"};
    const QString name = mode >= 1 && mode <= 5 ? QString::fromLatin1(kModes[mode - 1]) : QStringLiteral("UNKNOWN");
    WriteTraceLine(QStringLiteral("; Point Stake Mode: ") + name);
    for (const char* line : {"FILEDIA 0", "ANGBASE 90", "ANGDIR 1", "AUPREC 8", "AUNITS 0", "LUPREC 5"})
        WriteTraceLine(QString::fromLatin1(line));
    WriteTraceLine(QStringLiteral("-LAYER n OCCUPY s OCCUPY c 1 OCCUPY"));
    WriteTraceLine(QString());
    WriteTraceLine(QStringLiteral("-LAYER n NEXTSHOT c 6 NEXTSHOT"));
    WriteTraceLine(QString());
    WriteTraceLine(QStringLiteral("LINE ") + xyz(instrumentPosition()));
    // The drawing's angles run from north clockwise (ANGBASE 90, ANGDIR 1):
    // a north azimuth.
    const double backsight = m_orientation ? ApplyJobAzimuthOrigin(m_orientation->BacksightAzimuth) : 0.0;
    WriteTraceLine(QStringLiteral("@") + num(10.0) + QStringLiteral("<") + num(backsight));
    WriteTraceLine(QString());
    return 1;
}

int CAutoLocator::CloseTrace()
{
    if (!m_trace)
        return 0;
    WriteTraceLine(QStringLiteral("ZOOM E"));
    WriteTraceLine(QStringLiteral("FILEDIA 1"));
    m_trace->close();
    m_trace.reset();
    return 1;
}

int CAutoLocator::TraceShot(int number, const CAutoLocShot& shot)
{
    if (!m_trace)
        return 0;
    WriteTraceLine(QString::asprintf("-LAYER n SHOT%d s SHOT%d c 3 SHOT%d", number, number, number));
    WriteTraceLine(QString());
    WriteTraceLine(QStringLiteral("LINE ") + xyz(instrumentPosition()));
    WriteTraceLine(xyz(shot.point));
    const double side = dist(stationPoint(), shot.point) > 0.0 ? azm(stationPoint(), shot.point) + 90.0 : 90.0;
    WriteTraceLine(xyz(traversed(shot.point, side, 0.1)));
    WriteTraceLine(QString());
    return 1;
}

int CAutoLocator::TraceNextShot(const Pnt& from, const Pnt& to)
{
    if (!m_trace)
        return 0;
    WriteTraceLine(QStringLiteral("-LAYER s NEXTSHOT"));
    WriteTraceLine(QString());
    WriteTraceLine(QStringLiteral("LINE ") + xyz(from));
    WriteTraceLine(xyz(to));
    WriteTraceLine(QString());
    return 1;
}

int CAutoLocator::TraceWall(const Pnt& p1, const Pnt& p2, const Pnt& layoutPoint)
{
    if (!m_trace)
        return 0;
    const double a = dist(p1, p2) > 0.0 ? azm(p1, p2) : 0.0;
    auto line = [this](std::initializer_list<Pnt> points) {
        bool first = true;
        for (const Pnt& p : points) {
            WriteTraceLine(first ? QStringLiteral("LINE ") + xyz(p) : xyz(p));
            first = false;
        }
        WriteTraceLine(QString());
    };
    WriteTraceLine(QStringLiteral("-LAYER n WALL s WALL c 4 WALL"));
    WriteTraceLine(QString());
    line({traversed(p1, a + 180.0, 10.0), p1, p2, traversed(p2, a, 10.0)});
    line({p1, traversed(p1, a + 90.0, 0.1)});
    line({p2, traversed(p2, a + 90.0, 0.1)});
    WriteTraceLine(QStringLiteral("-LAYER n LAYOUT_POINT s LAYOUT_POINT c 2 LAYOUT_POINT"));
    WriteTraceLine(QString());
    line({traversed(layoutPoint, a - 90.0, 10.0), layoutPoint, traversed(layoutPoint, a + 90.0, 10.0)});
    line({layoutPoint, traversed(layoutPoint, a, 0.1)});
    return 1;
}

int CAutoLocator::TracePipe(const CAutoLocPipeData& pipe)
{
    if (!m_trace)
        return 0;
    Pnt s, e;
    pipe.GetStart(&s);
    pipe.GetEnd(&e);
    double a = 0.0;
    // Without plan length the pipe has no direction and no slope: the
    // extensions stay on the ends themselves.
    const bool sloped = pipe.GetAzimuth(&a) == 1;
    const double k = sloped ? 10.0 * (s.GetZ() - e.GetZ()) / dist(s, e) : 0.0;
    Pnt before = sloped ? traversed(s, a + 180.0, 10.0) : s;
    before.SetZ(s.GetZ() + k);
    Pnt after = sloped ? traversed(e, a, 10.0) : e;
    after.SetZ(e.GetZ() - k);
    WriteTraceLine(QStringLiteral("-LAYER n PIPE s PIPE c 2 PIPE"));
    WriteTraceLine(QString());
    WriteTraceLine(QStringLiteral("LINE ") + xyz(before));
    WriteTraceLine(xyz(s));
    WriteTraceLine(xyz(e));
    WriteTraceLine(xyz(after));
    WriteTraceLine(QString());
    for (const Pnt& end : {s, e}) {
        WriteTraceLine(QStringLiteral("LINE ") + xyz(end));
        WriteTraceLine(xyz(traversed(end, a + 90.0, 0.1)));
        WriteTraceLine(QString());
    }
    return 1;
}
