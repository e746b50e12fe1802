/*
 * Builds a KML document from the job's points and writes it in one go. Export walks the point
 * database, collects grid positions in metres, has them converted together and then forms one
 * placemark from each result. The vectors positions and placed are filled in step, so one index
 * means the same point in both. The job, its units and the conversion come through the callbacks
 * of kmlServices(), and each is tested before use because it may be unset.
 */
#include "linework/kml/KmlFile.h"

#include "design/CgPointsQV.h"
#include "job/points/CSvPnts.h"
#include "job/points/db/CgPointDB.h"
#include "platform/win/AtomicFile.h"
#include "tools/Pnt.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/Prompt.h"

namespace {

const char* const kTitle = "KML File Export";
const char* const kNumbered =
    "Point ID must be numerical for KML format. Point ID has been converted to numbers only.";

// Null at any link of the chain gives null, which callers treat as a job without points.
CCgPointDB* Database(CSvPnts* points)
{
    CgPointsQV* group = points ? points->GetPointGroup() : nullptr;
    return group ? group->GetDatabase() : nullptr;
}

// The character ranges of XML 1.0. Surrogate halves (0xD800 to 0xDFFF) and most control characters
// fall outside them, and one such character would make the whole document unreadable to a parser.
bool XmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

KmlServices& kmlServices()
{
    // Made at the first call and shared by all callers, so what the application assigns through
    // the reference is what Export later sees.
    static KmlServices services;
    return services;
}

QString KmlFile::Escape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Walking code points rather than UTF-16 units keeps a character above 0xFFFF in one piece;
    // its two halves would each fail XmlChar.
    for (char32_t c : text.toUcs4()) {
        if (!XmlChar(c))
            continue;
        switch (c) {
        case U'&': out += QStringLiteral("&amp;"); break;
        case U'<': out += QStringLiteral("&lt;"); break;
        case U'>': out += QStringLiteral("&gt;"); break;
        default: out += QString::fromUcs4(&c, 1); break;
        }
    }
    return out;
}

QString KmlFile::FormatCoordinates(double longitude, double latitude, double height, bool withHeight)
{
    // KML puts longitude first. For 8.5, 47.25 and a height of 410 the result is
    // "8.500000,47.250000,+410.000000".
    QString out = QString::asprintf("%f,%f", longitude, latitude);
    if (withHeight)
        out += QLatin1Char(',') + QString::asprintf(height > 0.0 ? "+%f" : "%f", height);
    return out;
}

bool KmlFile::HasOnlyNumericPointIds() const
{
    const KmlServices& s = kmlServices();
    CSvPnts* points = s.points ? s.points() : nullptr;
    CCgPointDB* db = Database(points);
    if (!db)
        return true;
    for (int more = db->RecFirst(); more; more = db->RecNext()) {
        CgPoint* p = points->FindPoint(db->RecName());
        if (!p)
            continue;
        // Compared by value, so digits of other scripts count as non-numeric too.
        for (QChar c : p->getPnt().GetIdTxt())
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
    }
    return true;
}

int KmlFile::Export(const QString& path, const QString& projectPath)
{
    const KmlServices& s = kmlServices();
    CSvPnts* points = s.points ? s.points() : nullptr;
    CCgPointDB* db = Database(points);
    // This walks the database itself, so it has to finish before the walk below starts again at
    // RecFirst.
    const bool numeric = HasOnlyNumericPointIds();
    if (!numeric) {
        CPrompt prompt(QString::fromLatin1(kTitle), nullptr, 4);
        prompt.ShowNotice(QString::fromLatin1(kNumbered));
    }

    QString doc = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
                                 "<Document>\n<Folder>\n<name>Points</name>\n<descriptions></descriptions>\n");
    const QString system = s.jobSystem ? s.jobSystem() : QString();
    auto metres = [&s](double v) { return s.toMetres ? s.toMetres(v) : v; };
    // The points are gathered first so that the conversion sees them all at
    // once: it is far quicker than one call a point.
    struct Placed
    {
        QString id, description;
        bool hasHeight;
    };
    std::vector<Placed> placed;
    std::vector<KmlPosition> positions;
    int leftOut = 0;
    // Without a database the loop does not run, and a document with an empty folder is still
    // written.
    for (int more = db ? db->RecFirst() : 0; more; more = db->RecNext()) {
        CgPoint* p = points->FindPoint(db->RecName());
        if (!p)
            continue;
        const Pnt pnt = p->getPnt();
        // A point without a grid position has no place on the globe.
        if (!pnt.HasXY()) {
            ++leftOut;
            continue;
        }
        const bool hasHeight = pnt.HasZ();
        KmlPosition position;
        position.northing = metres(pnt.GetY());
        position.easting = metres(pnt.GetX());
        // The 0.0 merely fills the conversion's input; hasHeight later keeps it out of the
        // coordinates.
        position.height = hasHeight ? metres(pnt.GetZ()) : 0.0;
        positions.push_back(position);
        placed.push_back({pnt.GetIdTxt(), pnt.GetDesc(), hasHeight});
    }
    QString firstError;
    if (s.toLl84Many && !positions.empty())
        s.toLl84Many(system, positions, &firstError);
    int failed = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
        const KmlPosition& g = positions[i];
        // A position starts with result 4, so one that no conversion touched counts as failed as
        // well.
        if (g.result == 4)
            ++failed;
        const Placed& p = placed[i];
        // One non-numeric ID renumbers all placemarks. The number counts the points placed, so
        // with A1, 7 and B2, where 7 has no grid position, the names are 1 and 2.
        doc += QStringLiteral("<Placemark>\n<name>") + Escape(numeric ? p.id : QString::number(i + 1))
               + QStringLiteral("</name>\n<description>") + Escape(p.description)
               + QStringLiteral("</description>\n<Point>\n<coordinates>")
               + FormatCoordinates(g.longitude, g.latitude, g.ellipsoidHeight, p.hasHeight)
               + QStringLiteral("</coordinates>\n</Point>\n</Placemark>\n");
    }
    doc += QStringLiteral("</Folder>\n</Document>\n</kml>\n");

    // Failed and left-out points are reported but do not change the return value; a failed write
    // does.
    if (failed) {
        CPrompt prompt(projectPath, nullptr, 4);
        prompt.ShowMessage(CLoadStr(TextNotConverted).arg(failed).arg(firstError));
    }
    if (leftOut) {
        CPrompt prompt(QString::fromLatin1(kTitle), nullptr, 4);
        prompt.ShowMessage(CLoadStr(TextLeftOut).arg(leftOut));
    }
    if (!qvfile::WriteFileAtomically(path, doc.toUtf8())) {
        CPrompt prompt(QString::fromLatin1(kTitle), nullptr, 4);
        prompt.ShowMessage(CLoadStr(TextWriteError).arg(projectPath));
        return 0;
    }
    return 1;
}
