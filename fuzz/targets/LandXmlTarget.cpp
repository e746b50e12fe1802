// LandXML: the streaming parser and the readers of the design objects, fed
// the way a design file reaches them (each element's attributes on its
// start, its text on its end, inside the element around it).
#include "FuzzTargets.h"

#include <functional>
#include <map>
#include <memory>

#include "tools/lx/Alignment.h"
#include "tools/lx/Application.h"
#include "tools/lx/Center.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/CgPoints.h"
#include "tools/lx/Chain.h"
#include "tools/lx/CircCurve.h"
#include "tools/lx/CoordGeom.h"
#include "tools/lx/CrossSect.h"
#include "tools/lx/CrossSectSurf.h"
#include "tools/lx/CrossSects.h"
#include "tools/lx/Curve.h"
#include "tools/lx/Definition.h"
#include "tools/lx/End.h"
#include "tools/lx/Faces.h"
#include "tools/lx/Feature.h"
#include "tools/lx/GradeModel.h"
#include "tools/lx/Imperial.h"
#include "tools/lx/LXF.h"
#include "tools/lx/LXP.h"
#include "tools/lx/LXParser.h"
#include "tools/lx/LXPnts.h"
#include "tools/lx/Line.h"
#include "tools/lx/Metric.h"
#include "tools/lx/PI.h"
#include "tools/lx/PVI.h"
#include "tools/lx/ParaCurve.h"
#include "tools/lx/Parcel.h"
#include "tools/lx/PlanFeature.h"
#include "tools/lx/PntList2D.h"
#include "tools/lx/ProfAlign.h"
#include "tools/lx/ProfSurf.h"
#include "tools/lx/Project.h"
#include "tools/lx/Roadway.h"
#include "tools/lx/SourceData.h"
#include "tools/lx/Spiral.h"
#include "tools/lx/StaEquation.h"
#include "tools/lx/Start.h"
#include "tools/lx/Surface.h"
#include "tools/lx/Surfaces.h"
#include "tools/lx/UnsymParaCurve.h"
#include "tools/lx/Zone.h"
#include "tools/lx/ZoneSlope.h"
#include "tools/lx/ZoneWidth.h"

namespace qvfuzz {

namespace {

using Make = std::function<Object*(Object*)>;

// T needs a constructor taking the parent and must derive from Object. The caller owns the new
// object.
template <class T>
Make make()
{
    return [](Object* parent) -> Object* { return new T(parent); };
}

// Built on the first call and then shared. Names match exactly, case included; one that is missing
// here gets no object but still counts as a nesting level.
const std::map<QString, Make>& factories()
{
    static const std::map<QString, Make> all = {
        {"Start", make<Start>()}, {"End", make<End>()}, {"Center", make<Center>()}, {"PI", make<PI>()},
        {"CgPoint", make<CgPoint>()}, {"P", make<LXP>()}, {"Line", make<Line>()}, {"Curve", make<Curve>()},
        {"Spiral", make<Spiral>()}, {"Chain", make<Chain>()}, {"StaEquation", make<StaEquation>()},
        {"CoordGeom", make<CoordGeom>()}, {"Alignment", make<Alignment>()}, {"CgPoints", make<CgPoints>()},
        {"F", make<LXF>()}, {"Faces", make<Faces>()}, {"Pnts", make<LXPnts>()},
        {"Definition", make<Definition>()}, {"SourceData", make<SourceData>()}, {"Surface", make<Surface>()},
        {"Surfaces", make<Surfaces>()}, {"PVI", make<PVI>()}, {"ParaCurve", make<ParaCurve>()},
        {"UnsymParaCurve", make<UnsymParaCurve>()}, {"CircCurve", make<CircCurve>()},
        {"ProfAlign", make<ProfAlign>()}, {"PntList2D", make<PntList2D>()}, {"ProfSurf", make<ProfSurf>()},
        {"CrossSects", make<CrossSects>()}, {"CrossSect", make<CrossSect>()},
        {"CrossSectSurf", make<CrossSectSurf>()}, {"ZoneWidth", make<ZoneWidth>()},
        {"ZoneSlope", make<ZoneSlope>()}, {"Zone", make<Zone>()}, {"GradeModel", make<GradeModel>()},
        {"Parcel", make<Parcel>()}, {"PlanFeature", make<PlanFeature>()}, {"Roadway", make<Roadway>()},
        {"Metric", make<Metric>()}, {"Imperial", make<Imperial>()}, {"Project", make<Project>()},
        {"Application", make<Application>()}, {"Feature", make<Feature>()},
    };
    return all;
}

// Parser state passed through the callbacks as a void pointer. Each start pushes one slot on open
// and each end pops one, so the top slot is the element being read.
struct Reader
{
    // Owns the objects in order of creation, which puts a parent before its children. They outlive
    // their end tags and go only after parsing.
    std::vector<std::unique_ptr<Object>> made;
    // Borrowed pointers into made.
    std::vector<Object*> open; // null for elements without a reader
    QString text;

    static void start(void* u, const QString& name, const LXAttrList& attrs)
    {
        auto* r = static_cast<Reader*>(u);
        // Text ahead of a child is dropped: in <P>1 <X/>2</P>, P ends with "2" alone.
        r->text.clear();
        Object* parent = nullptr;
        // Walks outwards past null slots, so a Line inside an unknown element inside CoordGeom
        // still gets the CoordGeom as parent. At the top level the parent stays null.
        for (auto it = r->open.rbegin(); it != r->open.rend() && !parent; ++it) {
            parent = *it;
        }
        const auto f = factories().find(name);
        Object* o = nullptr;
        // A hostile file can nest without end; the reader's objects stay few.
        if (f != factories().end() && r->made.size() < 20000) {
            o = f->second(parent);
            r->made.emplace_back(o);
            o->OnStartElement(attrs);
        }
        // Pushed even when null, otherwise the matching end would pop the slot of the element
        // around it.
        r->open.push_back(o);
    }
    static void end(void* u, const QString&)
    {
        auto* r = static_cast<Reader*>(u);
        // back() and pop_back() on an empty vector are undefined, so an end without an open slot
        // is ignored.
        if (r->open.empty()) {
            return;
        }
        if (Object* o = r->open.back()) {
            o->OnEndElement(r->text);
        }
        r->open.pop_back();
        // Keeps a child's text out of the element around it.
        r->text.clear();
    }
    static void chars(void* u, const QString& t)
    {
        auto* r = static_cast<Reader*>(u);
        // The size is tested before appending, so the text can pass 1048576 characters by up to
        // one piece.
        if (r->text.size() < (1 << 20)) {
            r->text += t;
        }
    }
};

} // namespace

// Runs the input through LXParser with Reader's callbacks, then destroys the objects it built.
int LandXml(const std::uint8_t* data, std::size_t size)
{
    // Declared before the parser, so it is destroyed after the parser that holds its address.
    Reader reader;
    LXParser parser;
    parser.SetUserData(&reader);
    parser.SetElementHandler(&Reader::start, &Reader::end);
    parser.SetCharacterDataHandler(&Reader::chars);
    // In two blocks, as a file is read, so that a block edge falls anywhere.
    const int n = int(size);
    // Rounds down: 7 bytes split into 3 and 4, a single byte into 0 and 1.
    const int half = n / 2;
    const char* bytes = reinterpret_cast<const char*>(data);
    // The second block, flagged as the last, is parsed only when the first returns 1.
    if (parser.Parse(bytes, half, false) == 1) {
        parser.Parse(bytes + half, n - half, true);
    }
    // Called after success and failure alike, to run the error reporting too; the results are
    // dropped.
    parser.GetErrorCode();
    parser.GetErrorString();
    parser.GetCurrentLineNumber();
    // Children first: an object may look at its parent while it goes.
    while (!reader.made.empty()) {
        // Taking from the back destroys the newest object first, and a child is always newer than
        // its parent. Leaving this to the vector's destructor would not guarantee that order.
        reader.made.pop_back();
    }
    return 0;
}

} // namespace qvfuzz
