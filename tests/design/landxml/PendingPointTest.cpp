// A point is read whole before it joins its group; a damaged file must not
// leave one behind that nothing owns.
#include "ReaderSupport.h"

#include "tools/lx/CgPoint.h"
#include "tools/lx/LiveObjects.h"

namespace {

using lxtest::Loaded;
using lxtest::ReaderTest;

CgPoint* groupPoint(LXDocQV& doc, const QString& groupName, const QString& name)
{
    CgPointsQV* g = doc.GetCgPointsCollection()->findAs<CgPointsQV>(groupName);
    return g ? dynamic_cast<CgPoint*>(g->GetNameMap().map().value(name, nullptr)) : nullptr;
}

} // namespace

// The files fuzzing found (fuzz/regressions/landxml_reader): every object
// the read made goes with the document.
TEST_F(ReaderTest, APointLeftOpenOrNestedGoesWithTheDocument)
{
    struct Case
    {
        const char* what;
        QByteArray xml;
        int ok;
        const char* kept;   // the point the group holds, with its northing
        double north;
    };
    const Case cases[] = {
        {"left open at the end",
         "<?xml version=\"1.0\"?>\n<LandXML version=\"1.2\"><CgPoints name=\"D\"><CgPoint name=\"A\">1 2 3</CgPoint>"
         "</CgPoints><CgPoints name=\"E\"><CgPoint name=\"T1\">5100 2010 101.54</CgPoints></LandXML>",
         0, nullptr, 0},
        {"cut off inside",
         "<LandXML><CgPoints name=\"D\"><CgPoint name=\"A\">1 2 3</CgPoint><CgPoint name=\"B\">4 5", 0, nullptr, 0},
        {"nested in another",
         "<?xml version=\"1.0\"?>\n<LandXML version=\"1.2\"><CgPoints name=\"D\"><CgPoint name=\"A\"><CgPoint "
         "name=\"B\">1 2 3</CgPoint>4 5 6</CgPoint></CgPoints></LandXML>",
         1, "B", 1},
    };
    // A first read makes what lives for the whole process.
    load("<LandXML><CgPoints name=\"D\"><CgPoint name=\"A\">1 2 3</CgPoint></CgPoints></LandXML>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = LiveObjectCount();
        {
            Loaded l = load(c.xml);
            EXPECT_EQ(l.ok, c.ok);
            if (c.kept) {
                CgPoint* p = groupPoint(*l.doc, QStringLiteral("D"), QString::fromLatin1(c.kept));
                ASSERT_NE(p, nullptr);
                EXPECT_DOUBLE_EQ(p->getNorthing(), c.north);
                EXPECT_EQ(groupPoint(*l.doc, QStringLiteral("D"), QStringLiteral("A")), nullptr);
            }
        }
        messages.clear();
        EXPECT_EQ(LiveObjectCount(), before) << "objects of the read outlived its document";
    }
}
