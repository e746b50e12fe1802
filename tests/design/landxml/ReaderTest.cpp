/*
 * Feeds small LandXML texts, built in memory or written to a temporary file, through the reader
 * and checks the object tree that comes out, the messages told on the way and the values the host
 * received. The lookup helpers walk from the document down to one group, point, definition or
 * alignment and answer null when a step finds nothing, so tests assert on the pointer before using
 * it. What they return lives in the loaded document, which has to stay alive as long as the
 * pointer is used. The messages and the host belong to the fixture and outlast a single load, so
 * the loops that count messages clear them between loads. Writing is covered too: some elements
 * are put out again and compared byte for byte with what was read.
 */
#include "ReaderSupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <bit>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>
#include <tuple>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "design/AlignmentQV.h"
#include "design/Alignments.h"
#include "design/AlignmentsCollectionQV.h"
#include "design/CgPointsCollectionQV.h"
#include "design/CgPointsQV.h"
#include "design/ChainCollectionQV.h"
#include "design/ChainQV.h"
#include "design/FiguresCollectionQV.h"
#include "design/GradeModelCollectionQV.h"
#include "design/GradeModelQV.h"
#include "design/ParcelsQV.h"
#include "design/ProfAlignCollectionQV.h"
#include "design/ProfAlignQV.h"
#include "design/ProfSurfCollection.h"
#include "design/Profile.h"
#include "design/ProfileCollection.h"
#include "design/SourceDataQV.h"
#include "design/SurfacesCollectionQV.h"
#include "design/surface/SurfaceQV.h"
#include "tools/QvConst.h"
#include "tools/figures/DtmAttribute.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/LXStream.h"
#include "tools/lx/Definition.h"
#include "tools/lx/End.h"
#include "tools/lx/LXF.h"
#include "tools/lx/LXP.h"
#include "tools/lx/LXPnts.h"
#include "tools/lx/Line.h"
#include "tools/lx/ProfSurf.h"
#include "tools/lx/StaEquation.h"
#include "tools/lx/StaEquationCollection.h"
#include "tools/lx/Start.h"
#include "tools/lx/UnitsCollection.h"

using lxtest::Loaded;
using lxtest::ReaderTest;

namespace {

CgPointsQV* group(LXDocQV& doc, const QString& name)
{
    return doc.GetCgPointsCollection()->findAs<CgPointsQV>(name);
}

// Null stands for three things here: no such group, no point of that name in it, or an entry that
// is not a CgPoint. The search goes through the name map, so a point without a name can't be found
// this way.
CgPoint* point(LXDocQV& doc, const QString& groupName, const QString& name)
{
    CgPointsQV* g = group(doc, groupName);
    return g ? dynamic_cast<CgPoint*>(g->GetNameMap().map().value(name, nullptr)) : nullptr;
}

// The set is looked up under one fixed key because the reader gathers the Surfaces elements into a
// single set and does not use their own names for it.
SurfacesQV* surfaceSet(LXDocQV& doc)
{
    return doc.GetSurfacesCollection()->findAs<SurfacesQV>(QStringLiteral("LandXML Surfaces"));
}

// Goes from the set to the surface to its definition and stops with null at the first one missing,
// so a test needs a single check on the result.
Definition* definition(LXDocQV& doc, const QString& surface)
{
    SurfacesQV* set = surfaceSet(doc);
    auto* s = set ? set->GetSurfaceCollection()->findAs<SurfaceQV>(surface) : nullptr;
    return s ? s->getDefinition() : nullptr;
}

// Pass an empty container name for an Alignments element that carries no name attribute; several
// tests below rely on that.
AlignmentQV* alignment(LXDocQV& doc, const QString& container, const QString& name)
{
    auto* c = doc.GetAlignmentsCollection()->findAs<Alignments>(container);
    return c ? c->findAlignment(name) : nullptr;
}

// Wraps the given P and F elements in the smallest document that gives a TIN surface. The surface
// is called S, the name the tests then hand to definition(). Without faces an empty Faces element
// is still written.
QByteArray surfaceWith(const QByteArray& pnts, const QByteArray& faces = QByteArray())
{
    return "<LandXML><Surfaces><Surface name=\"S\"><Definition surfType=\"TIN\"><Pnts>" + pnts + "</Pnts><Faces>" + faces
           + "</Faces></Definition></Surface></Surfaces></LandXML>";
}

// One row of the table below: a text to load and what must hold afterwards. The check runs only
// after the load's result and its messages were looked at.
struct EdgeCase
{
    const char* what;
    QByteArray xml;
    // Gets the host as well as the document, because the points of an OstrelLandXML file are
    // handed to the host.
    std::function<void(LXDocQV&, const lxtest::ReaderHost&)> check;
    const char* told = nullptr; // fragment of the one message the load gives; none when null
};

// Watches one file for being opened or read while it lives.
class OpenWatch
{
public:
    explicit OpenWatch(const QString& path)
    {
        // Non-blocking, because touched() reads when there is usually nothing to report; a
        // blocking descriptor would hang the test there instead of answering false.
        m_fd = inotify_init1(IN_NONBLOCK);
        if (m_fd >= 0) {
            m_wd = inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS);
        }
    }
    // Closing the inotify descriptor also removes the watch that hangs on it, so the watch needs
    // no call of its own.
    ~OpenWatch()
    {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    // Check this before trusting touched(): if the setup failed, the read there fails too and
    // gives the same false as a file nobody opened.
    bool active() const { return m_fd >= 0 && m_wd >= 0; }
    // Whether an open or read was reported since the watch began.
    bool touched() const
    {
        // The kernel writes whole inotify_event records into the buffer, hence the alignment. It
        // refuses the read when the next record does not fit; 4096 bytes leave ample room for one
        // with the longest file name. Reading takes the events off the queue, so a second call
        // reports only what came since.
        alignas(inotify_event) char buffer[4096];
        return read(m_fd, buffer, sizeof buffer) > 0;
    }

private:
    int m_fd = -1;
    int m_wd = -1;
};

} // namespace

// Runs a table of small documents, one rule to a row. All of them must load with ok equal to 1: an
// element the reader can't use costs that element or its value, not the file.
TEST_F(ReaderTest, EdgeCasesOfTheElementRules)
{
    const EdgeCase cases[] = {
        {"names and attribute names in any case",
         "<landxml><cgpoints NAME=\"g\"><CGPOINT Name=\"a\" CODE=\"TREE\">10 20 30</CGPOINT></cgpoints></landxml>",
         [](LXDocQV& doc, const lxtest::ReaderHost&) {
             CgPoint* p = point(doc, QStringLiteral("g"), QStringLiteral("a"));
             ASSERT_NE(p, nullptr);
             // The text of a point is northing, easting, elevation in that order, so 10 20 30 also
             // shows that no two of them are swapped.
             EXPECT_EQ(p->getNorthing(), 10.0);
             EXPECT_EQ(p->getEasting(), 20.0);
             EXPECT_EQ(p->getElevation(), 30.0);
             EXPECT_EQ(p->getCode(), QStringLiteral("TREE"));
         }},
        {"a P of two numbers has no elevation",
         surfaceWith("<P id=\"1\">100.5 200.25</P>"),
         [](LXDocQV& doc, const lxtest::ReaderHost&) {
             Definition* d = definition(doc, QStringLiteral("S"));
             ASSERT_TRUE(d && d->getPnts());
             LXP* p = d->getPnts()->find(1);
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->getNorthing(), 100.5);
             EXPECT_EQ(p->getEasting(), 200.25);
             // This is the number getElevation() answers when no elevation was read; it is not a
             // height from the file.
             EXPECT_EQ(p->getElevation(), -99999999.0);
         }},
        {"P ids past 65535 keep their own points",
         surfaceWith("<P id=\"1\">1 2 3</P><P id=\"65537\">4 5 6</P><P id=\"4294967297\">7 8 9</P>"),
         [](LXDocQV& doc, const lxtest::ReaderHost&) {
             Definition* d = definition(doc, QStringLiteral("S"));
             ASSERT_TRUE(d && d->getPnts());
             // 65537 is 65536 + 1 and 4294967297 is 2^32 + 1. Cut down to 16 or 32 bits, both
             // would become 1 and overwrite the first point, leaving fewer than three.
             ASSERT_EQ(d->getPnts()->getP().size(), 3);
             EXPECT_EQ(d->getPnts()->find(1)->getNorthing(), 1.0);
             EXPECT_EQ(d->getPnts()->find(65537)->getNorthing(), 4.0);
             EXPECT_EQ(d->getPnts()->find(4294967297LL)->getNorthing(), 7.0);
         }},
        {"a P without a usable id, trailing garbage and a text of no number",
         surfaceWith("<P>1 2 3</P><P id=\"x\">1 2 3</P><P id=\"2\">1.5 2.5x 3</P><P id=\"3\">north</P>"),
         [](LXDocQV& doc, const lxtest::ReaderHost&) {
             Definition* d = definition(doc, QStringLiteral("S"));
             ASSERT_TRUE(d && d->getPnts());
             // The P with no id and the one with id x leave no point behind. Point 3 stays
             // although its text "north" holds no number: the id decides whether a point exists,
             // the text only whether it has a position.
             EXPECT_EQ(d->getPnts()->getP().keys(), (QList<qint64>{2, 3}));
             LXP* p = d->getPnts()->find(2);
             EXPECT_EQ(p->getNorthing(), 1.5);
             // From "2.5x" the reader takes 2.5 and stops at the x, so the 3 that follows is never
             // reached.
             EXPECT_EQ(p->getEasting(), 2.5);
             EXPECT_EQ(p->getElevation(), -99999999.0) << "the third number sits after garbage";
             EXPECT_FALSE(d->getPnts()->find(3)->hasPosition());
         }},
        {"F of two numbers stays empty, F of four keeps four",
         surfaceWith("<P id=\"1\">0 0 0</P>", "<F>1 2</F><F>1 2 3 4</F><F>5 6 7</F><F>1 2 3x</F>"),
         [](LXDocQV& doc, const lxtest::ReaderHost&) {
             Definition* d = definition(doc, QStringLiteral("S"));
             ASSERT_TRUE(d);
             ASSERT_EQ(d->FacesMap().size(), 1);
             const QList<LXF*>& faces = d->FacesMap().first()->Flist();
             ASSERT_EQ(faces.size(), 4);
             // A face with fewer than three numbers still takes its place in the list, which keeps
             // the later faces at the positions they have in the file.
             EXPECT_TRUE(faces[0]->indices().isEmpty());
             EXPECT_EQ(faces[1]->indices(), (QList<int>{1, 2, 3, 4}));
             // Only point 1 exists in this surface, yet 5 6 7 are kept: reading a face does not
             // look its points up.
             EXPECT_EQ(faces[2]->indices(), (QList<int>{5, 6, 7}));
             EXPECT_EQ(faces[3]->indices(), (QList<int>{1, 2, 3}));
         }},
        {"F indices past what an int holds leave the face empty; signs are read",
         surfaceWith("<P id=\"1\">0 0 0</P>",
                     "<F>1 2 2147483648</F><F>-1 +2 3</F><F>1 2 -2147483648</F><F>1 2 99999999999999999999</F>"
                     "<F>1 2 2147483647</F><F>1 - 3</F>"),
         [](LXDocQV& doc, const lxtest::ReaderHost&) {
             Definition* d = definition(doc, QStringLiteral("S"));
             ASSERT_TRUE(d && d->FacesMap().size() == 1);
             const QList<LXF*>& faces = d->FacesMap().first()->Flist();
             ASSERT_EQ(faces.size(), 6);
             // 2147483648 is one more than the largest int, so the face is left empty. The same
             // digits with a minus sign are exactly the smallest int and are kept, as face 2
             // shows.
             EXPECT_TRUE(faces[0]->indices().isEmpty());
             EXPECT_EQ(faces[1]->indices(), (QList<int>{-1, 2, 3}));
             EXPECT_EQ(faces[2]->indices(), (QList<int>{1, 2, std::numeric_limits<int>::min()}));
             EXPECT_TRUE(faces[3]->indices().isEmpty());
             EXPECT_EQ(faces[4]->indices(), (QList<int>{1, 2, std::numeric_limits<int>::max()}));
             // A lone minus sign is no number, so "1 - 3" does not become a face of 1 and 3 or of
             // 1 and -3.
             EXPECT_TRUE(faces[5]->indices().isEmpty());
         }},
        {"ids, numbers and the space between them in the forms files give",
         surfaceWith("<P ID=\" 12 \">\t100.5\r\n  2.0e2 \n-0.125E+1 </P><p Id=\"+13\">+1.5 .5 5.</p>"
                     "<P id=\"14\">\n\t-0 1e-3\t\t7</P>",
                     "<F>\t1\n2\r\n3 </F><f>  12   13\t\t+12  </f><F>\r\n14\t13 12\n</F>"),
         [](LXDocQV& doc, const lxtest::ReaderHost&) {
             Definition* d = definition(doc, QStringLiteral("S"));
             ASSERT_TRUE(d && d->getPnts() && d->FacesMap().size() == 1);
             // Spaces around an id and a leading plus are accepted: " 12 " becomes 12 and "+13"
             // becomes 13.
             EXPECT_EQ(d->getPnts()->getP().keys(), (QList<qint64>{12, 13, 14}));
             const LXP* a = d->getPnts()->find(12);
             EXPECT_EQ(a->getNorthing(), 100.5);
             EXPECT_EQ(a->getEasting(), 200.0);
             // The exponent may be written with e or E and with a sign: 2.0e2 is 200 and -0.125E+1
             // is -1.25.
             EXPECT_EQ(a->getElevation(), -1.25);
             const LXP* b = d->getPnts()->find(13);
             EXPECT_EQ(b->getNorthing(), 1.5);
             EXPECT_EQ(b->getEasting(), 0.5);
             EXPECT_EQ(b->getElevation(), 5.0);
             const LXP* c = d->getPnts()->find(14);
             EXPECT_EQ(c->getNorthing(), 0.0);
             // The comparison above can't tell -0 from 0, since the two compare equal; only the
             // sign bit shows that the minus was kept.
             EXPECT_TRUE(std::signbit(c->getNorthing()));
             EXPECT_EQ(c->getEasting(), 0.001);
             EXPECT_EQ(c->getElevation(), 7.0);
             const QList<LXF*>& faces = d->FacesMap().first()->Flist();
             ASSERT_EQ(faces.size(), 3);
             EXPECT_EQ(faces[0]->indices(), (QList<int>{1, 2, 3}));
             // An index given twice in one face is kept twice; nothing is merged.
             EXPECT_EQ(faces[1]->indices(), (QList<int>{12, 13, 12}));
             EXPECT_EQ(faces[2]->indices(), (QList<int>{14, 13, 12}));
         }},
        {"P ids out of order and an id given twice: in order, the later point kept",
         surfaceWith("<P id=\"3\">3 3 3</P><P id=\"1\">1 1 1</P><P id=\"3\">9 9 9</P><P id=\"2\">2 2 2</P>"),
         [](LXDocQV& doc, const lxtest::ReaderHost&) {
             Definition* d = definition(doc, QStringLiteral("S"));
             ASSERT_TRUE(d && d->getPnts());
             // The keys come in ascending order whatever the order in the file, and id 3 appears
             // once. Its second text, 9 9 9, took the place of the first one.
             EXPECT_EQ(d->getPnts()->getP().keys(), (QList<qint64>{1, 2, 3}));
             EXPECT_EQ(d->getPnts()->find(3)->getNorthing(), 9.0);
             EXPECT_EQ(d->getPnts()->getP().first()->getNorthing(), 1.0);
         }},
        {"a character beyond ASCII ends the numbers of a P or an F; entities are text",
         surfaceWith("<P id=\"1\">1\xc2\xa0" "2 3</P><P id=\"2\">4 5\xc3\xa9 6</P><P id=\"3\">&#55; 8 9</P>",
                     "<F>1 2 3\xc3\xa9</F><F>1 2\xe2\x80\x83" "3</F><F>&#49; 2 3</F>"),
         [](LXDocQV& doc, const lxtest::ReaderHost&) {
             Definition* d = definition(doc, QStringLiteral("S"));
             ASSERT_TRUE(d && d->getPnts() && d->FacesMap().size() == 1);
             // The character after the 1 is a no-break space. It does not count as space between
             // numbers, so the list ends after one number, which is too few for a position.
             EXPECT_FALSE(d->getPnts()->find(1)->hasPosition());
             LXP* p = d->getPnts()->find(2);
             EXPECT_EQ(p->getNorthing(), 4.0);
             EXPECT_EQ(p->getEasting(), 5.0);
             EXPECT_EQ(p->getElevation(), -99999999.0);
             // The parser turns &#55; into the character 7 before the numbers are read, so the
             // text is 7 8 9; in the same way &#49; gives the 1 of the last face.
             EXPECT_EQ(d->getPnts()->find(3)->getNorthing(), 7.0);
             const QList<LXF*>& faces = d->FacesMap().first()->Flist();
             ASSERT_EQ(faces.size(), 3);
             // Here the foreign character stands behind the third number, so the face is already
             // complete. In the next face an em space follows the 2 and leaves only two numbers,
             // hence an empty face.
             EXPECT_EQ(faces[0]->indices(), (QList<int>{1, 2, 3}));
             EXPECT_TRUE(faces[1]->indices().isEmpty());
             EXPECT_EQ(faces[2]->indices(), (QList<int>{1, 2, 3}));
         }},
        {"Surfaces elements of different names merge into one set",
         "<LandXML><Surfaces name=\"one\"><Surface name=\"A\"/></Surfaces>"
         "<Surfaces name=\"two\"><Surface name=\"B\"/></Surfaces></LandXML>",
         [](LXDocQV& doc, const lxtest::ReaderHost&) {
             // The names "one" and "two" are not used as keys, and neither element replaces the
             // other: surfaces A and B end up side by side.
             EXPECT_EQ(doc.GetSurfacesCollection()->count(), 1);
             SurfacesQV* set = surfaceSet(doc);
             ASSERT_NE(set, nullptr);
             EXPECT_EQ(set->GetSurfaceCollection()->map().keys(), (QStringList{"A", "B"}));
         }},
        {"Alignments of one name merge; an alignment found again takes the new attributes",
         "<LandXML><Alignments name=\"R\"><Alignment name=\"A\" desc=\"first\" staStart=\"0\"/></Alignments>"
         "<Alignments name=\"R\"><Alignment name=\"A\" desc=\"second\"/><Alignment name=\"B\"/></Alignments></LandXML>",
         [](LXDocQV& doc, const lxtest::ReaderHost&) {
             // This counts the Alignments containers, not the alignments in them. The second
             // element named R adds B to the existing one and updates A in place.
             EXPECT_EQ(doc.GetAlignmentsCollection()->count(), 1);
             AlignmentQV* a = alignment(doc, QStringLiteral("R"), QStringLiteral("A"));
             ASSERT_NE(a, nullptr);
             EXPECT_EQ(a->getDesc(), QStringLiteral("second"));
             EXPECT_NE(alignment(doc, QStringLiteral("R"), QStringLiteral("B")), nullptr);
         }},
        {"a vertical profile found by name keeps its attributes and what was read of it",
         "<LandXML><Alignments><Alignment name=\"A\"><Profile><ProfAlign name=\"V\" desc=\"old\"><PVI>0 10</PVI></ProfAlign>"
         "<ProfAlign name=\"V\" desc=\"new\"><PVI>100 20</PVI></ProfAlign><ProfAlign><PVI>0 5</PVI></ProfAlign>"
         "</Profile></Alignment></Alignments></LandXML>",
         [](LXDocQV& doc, const lxtest::ReaderHost&) {
             AlignmentQV* a = alignment(doc, QString(), QStringLiteral("A"));
             ASSERT_NE(a, nullptr);
             // The Profile element has no name, so it is filed under "Profile"; likewise the
             // ProfAlign without a name is found below under "Vertical Profile".
             auto* profile = a->GetProfiles()->findAs<Profile>(QStringLiteral("Profile"));
             ASSERT_NE(profile, nullptr) << "default profile name";
             auto* v = profile->GetProfAlignCollection()->findAs<ProfAlignQV>(QStringLiteral("V"));
             ASSERT_NE(v, nullptr);
             // The opposite of an alignment found again: here the first description stays, and the
             // PVI of the second element, 100 20, is not added to the first one's.
             EXPECT_EQ(v->getDesc(), QStringLiteral("old"));
             ASSERT_EQ(v->PVIElements().size(), 1) << "a profile read to its end takes no more";
             EXPECT_EQ(v->PVIElements()[0]->getElevation(), 10.0);
             EXPECT_NE(profile->GetProfAlignCollection()->find(QStringLiteral("Vertical Profile")), nullptr);
         }},
        {"the point count includes points without a name",
         "<LandXML><CgPoints name=\"g\"><CgPoint name=\"1\">1 1 1</CgPoint><CgPoint>2 2 2</CgPoint>"
         "<CgPoint name=\"3\">3 3 3</CgPoint></CgPoints></LandXML>",
         [](LXDocQV& doc, const lxtest::ReaderHost&) {
             CgPointsQV* g = group(doc, QStringLiteral("g"));
             ASSERT_NE(g, nullptr);
             // The two numbers differ on purpose: the point without a name is counted in the group
             // but has no key, so the name map holds just points 1 and 3.
             EXPECT_EQ(g->getCount(), 3);
             EXPECT_EQ(g->GetNameMap().count(), 2);
         },
         "point 2 of the file has no name"},
        {"every GradeModel is a new model, surfaces get numbered keys",
         "<LandXML><GradeModel name=\"R\"><GradeSurface name=\"x\"/><GradeSurface/></GradeModel>"
         "<GradeModel name=\"R\"/></LandXML>",
         [](LXDocQV& doc, const lxtest::ReaderHost&) {
             // Both models are called R and both are kept, so the first is taken by its position
             // rather than by its name.
             ASSERT_EQ(doc.GetGradeModelCollection()->count(), 2);
             auto* m = dynamic_cast<GradeModelQV*>(doc.GetGradeModelCollection()->at(0));
             ASSERT_NE(m, nullptr);
             // Keys are numbered in the order of the file, even where the element has a name: the
             // surface called x is filed as "Grade Surface 1".
             EXPECT_EQ(m->GetSurfaceCollection()->map().keys(), (QStringList{"Grade Surface 1", "Grade Surface 2"}));
         }},
        {"OsXML points: a Grid without hghtE leaves the ellipsoid height unset",
         "<OstrelLandXML><Point uniqueID=\"u1\"><Grid hghthO=\"12.5\" n=\"1000\" e=\"2000\"/><PointCode code=\"CP\"/></Point>"
         "<Point uniqueID=\"u2\"><Grid hghthO=\"1\" hghtE=\"2\" n=\"3\" e=\"4\"/></Point></OstrelLandXML>",
         [](LXDocQV&, const lxtest::ReaderHost& host) {
             // These points do not go into the document but to the host as records, which is why
             // this check ignores its first argument.
             ASSERT_EQ(host.osPoints.size(), 2);
             const OsPointRecord& p = host.osPoints[0];
             EXPECT_EQ(p.uniqueId, QStringLiteral("u1"));
             EXPECT_EQ(p.orthometricHeight, QStringLiteral("12.5"));
             // The record holds heights and coordinates as text, so a value the file does not give
             // is an empty string and can't be confused with a height of 0.
             EXPECT_TRUE(p.ellipsoidHeight.isEmpty());
             EXPECT_EQ(p.northing, QStringLiteral("1000"));
             EXPECT_EQ(p.easting, QStringLiteral("2000"));
             EXPECT_EQ(p.code, QStringLiteral("CP"));
             EXPECT_EQ(host.osPoints[1].ellipsoidHeight, QStringLiteral("2"));
             EXPECT_TRUE(host.osPoints[1].code.isEmpty());
         }},
        {"station equations need both stations",
         "<LandXML><Alignments><Alignment name=\"A\" staStart=\"0\"><StaEquation staInternal=\"50\"/>"
         "<StaEquation staAhead=\"70\"/><StaEquation staInternal=\"50\" staAhead=\"1x\"/>"
         "<StaEquation staInternal=\"50\" staAhead=\"70\" desc=\"e\"/></Alignment></Alignments></LandXML>",
         [](LXDocQV& doc, const lxtest::ReaderHost&) {
             AlignmentQV* a = alignment(doc, QString(), QStringLiteral("A"));
             ASSERT_NE(a, nullptr);
             // Of the four equations one lacks staAhead, one lacks staInternal and one has "1x",
             // which is not taken as 1 the way a point's text would be. Only the last remains, and
             // the others are dropped without a message.
             ASSERT_EQ(a->staequation()->count(), 1);
             auto* e = dynamic_cast<StaEquation*>(a->staequation()->at(0));
             EXPECT_EQ(e->getStaInternal(), 50.0);
             EXPECT_EQ(e->getStaAhead(), 70.0);
         }},
        {"a Start straight inside an Alignment is the alignment's own",
         "<LandXML><Alignments><Alignment name=\"A\"><Start>100 200</Start><CoordGeom><Line>"
         "<Start>1 2</Start><End>3 4</End></Line></CoordGeom></Alignment></Alignments></LandXML>",
         [](LXDocQV& doc, const lxtest::ReaderHost&) {
             AlignmentQV* a = alignment(doc, QString(), QStringLiteral("A"));
             ASSERT_TRUE(a && a->getStart());
             // The line's Start, 1 2, comes later in the file but belongs to the line; it must not
             // overwrite the 100 200 of the alignment.
             EXPECT_EQ(a->getStart()->getNorthing(), 100.0);
             ASSERT_EQ(a->GetElementCount(), 1);
             auto* line = dynamic_cast<Line*>(a->GetElementAt(0));
             ASSERT_NE(line, nullptr);
             EXPECT_EQ(line->getStart()->getNorthing(), 1.0);
             EXPECT_EQ(line->getEnd()->getEasting(), 4.0);
         }},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The host is shared by the rows, so records of an earlier row would otherwise be counted
        // in a later one.
        host.osPoints.clear();
        Loaded l = load(c.xml);
        EXPECT_EQ(l.ok, 1);
        if (c.told) {
            // A failed ASSERT here ends the whole test, since it returns from this function. One
            // inside a row's check only leaves that lambda, and the next row still runs.
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(QLatin1String(c.told))) << messages[0].toStdString();
        } else {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        }
        // Cleared before the next row loads, so that the count above covers one load only.
        messages.clear();
        c.check(*l.doc, host);
    }
}

// Points and faces spelt P, F and id are read straight from the parser's
// bytes, every other spelling through the general handlers: the two must
// give the same surface, bit for bit, whatever the text holds.
TEST_F(ReaderTest, PointsAndFacesReadAlikeInEverySpelling)
{
    // A literal is split after \xa0 because a hex escape takes in all hex digits that follow it;
    // unsplit, the 2 would become part of the escape. The other escapes are followed by a space or
    // the end of the literal.
    const QByteArray pointTexts[] = {
        "100.5 200.25 3",  "\t1e3\r\n-2.5E-2  7 ", "+1.5 .5 5.", "1 2",         "1 2x 3",
        "north",           "",                     "-0 1e-3 9",  "1\xc2\xa0" "2 3", "&#55; 8 9",
        "1 2 3 4 5",       "1e400 2 3",            "0x10 2 3",   "4 5\xc3\xa9 6",
    };
    // Mixes ids that give a key with texts that are no whole number or too large for 64 bits, so
    // both ways of reading must agree on which points exist and not just on their values.
    const QByteArray idTexts[] = {"1", " 2 ", "+3", "x", "", "99999999999999999999", "4294967297", "-5", "6x"};
    const QByteArray faceTexts[] = {
        "1 2 3", "1 2", "1 2 3 4 5", "\t1\n2\r\n3 ", "-1 +2 3", "1 2 2147483648", "1 - 3", "1 2 3\xc3\xa9",
        "&#49; 2 3", "", "1 2 3x",
    };
    auto surface = [&](const char* p, const char* f, const char* id) {
        QByteArray pnts, faces;
        // Nine id texts with fourteen point texts make 126 pairs, so the plain ids run from 1000
        // to 1125 and stay clear of the ids in the list above.
        int i = 0;
        for (const QByteArray& idText : idTexts)
            for (const QByteArray& text : pointTexts) {
                // Each id text once with each point text, and a plain id
                // beside it so that every text also lands on a point.
                pnts += "<" + QByteArray(p) + " " + id + "=\"" + idText + "\">" + text + "</" + p + ">\n";
                // An id that repeats keeps its later point, so of the fourteen texts under id 1
                // only the last would be seen. The plain id is unique and keeps its text for the
                // comparison.
                pnts += "<" + QByteArray(p) + " " + id + "=\"" + QByteArray::number(1000 + i++) + "\">" + text + "</" +
                        p + ">";
            }
        for (const QByteArray& text : faceTexts)
            faces += "<" + QByteArray(f) + ">" + text + "</" + f + ">\n";
        return surfaceWith(pnts, faces);
    };
    // The reference document. It stays in scope to the end of the test because a and its points
    // are compared again in each round of the loop.
    Loaded usual = load(surface("P", "F", "id"), QStringLiteral("usual.xml"));
    ASSERT_EQ(usual.ok, 1);
    Definition* a = definition(*usual.doc, QStringLiteral("S"));
    ASSERT_TRUE(a && a->getPnts() && a->FacesMap().size() == 1);
    // The 126 plain ids alone pass this. It guards against two empty surfaces being compared and
    // found alike.
    ASSERT_GT(a->getPnts()->getP().size(), 100);
    // The spellings are mixed so that points and faces change path separately: with P, F and ID
    // only the attribute differs, and with p, F and Id the faces keep the usual spelling while the
    // points do not.
    for (const auto& [p, f, id] : {std::tuple{"p", "f", "id"}, std::tuple{"P", "F", "ID"}, std::tuple{"p", "F", "Id"}}) {
        SCOPED_TRACE(std::string(p) + " " + f + " " + id);
        Loaded other = load(surface(p, f, id), QStringLiteral("other.xml"));
        ASSERT_EQ(other.ok, 1);
        Definition* b = definition(*other.doc, QStringLiteral("S"));
        ASSERT_TRUE(b && b->getPnts() && b->FacesMap().size() == 1);
        // Has to come before the points are compared: with equal key lists, find() meets the same
        // ids in both documents.
        ASSERT_EQ(b->getPnts()->getP().keys(), a->getPnts()->getP().keys());
        auto bits = [](const LXP* x) {
            // Compares the bits of a number, as == would take -0 for 0. A value that was not read
            // becomes one fixed pattern, so whatever the getter answers for it plays no part.
            auto one = [](bool has, double v) { return has ? std::bit_cast<quint64>(v) : quint64(0x5a5a); };
            return std::tuple{one(x->hasValue_Northing(), x->getNorthing()), one(x->hasValue_Easting(), x->getEasting()),
                              one(x->hasValue_Elevation(), x->getElevation()), x->isLoadedCache()};
        };
        for (const qint64 key : a->getPnts()->getP().keys())
            EXPECT_EQ(bits(b->getPnts()->find(key)), bits(a->getPnts()->find(key))) << "point " << key;
        const QList<LXF*>& fa = a->FacesMap().first()->Flist();
        const QList<LXF*>& fb = b->FacesMap().first()->Flist();
        ASSERT_EQ(fb.size(), fa.size());
        for (qsizetype i = 0; i < fa.size(); ++i)
            EXPECT_EQ(fb[i]->indices(), fa[i]->indices()) << "face " << i;
    }
    // The messages were not cleared in between, so this covers all four loads: neither path may
    // complain about texts it can't read.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// A point's numbers are the correctly rounded values of their text, as the
// library's conversion gives them, for every length of digits, place of the
// point, sign and exponent.
TEST_F(ReaderTest, PointNumbersAreTheCorrectlyRoundedValuesOfTheirText)
{
    // The seed is fixed, so a failure comes back with the same texts on the next run.
    std::mt19937_64 random(5);
    auto digits = [&](int count) {
        std::string d;
        for (int i = 0; i < count; ++i)
            d += char('0' + random() % 10);
        return d;
    };
    std::vector<std::string> texts;
    for (int i = 0; i < 6000; ++i) {
        std::string t = random() % 4 == 0 ? "-" : "";
        // Up to 20 digits before the point and 25 after it. A double is settled by 17 significant
        // digits and a 64-bit integer holds 19 of any value, so many texts are longer than either
        // and need correct rounding.
        const int before = int(random() % 21), after = int(random() % 26);
        t += digits(before);
        // With no digits after it the point is still written half the time, which gives forms such
        // as "12.". With no digits before it either, the text may be just "-." or nothing at all;
        // expected() sorts those out later.
        if (after > 0 || random() % 2)
            t += "." + digits(after);
        // One text in eight gets an exponent, from -20 to 19.
        if (random() % 8 == 0)
            t += (random() % 2 ? "e" : "E") + std::to_string(int(random() % 40) - 20);
        texts.push_back(t);
    }
    QByteArray pnts;
    // Three texts make one point, so 6000 texts give 2000 points. The id is the index of the
    // point's first text: 0, 3, 6 and so on to 5997, which lets the second loop find the texts
    // again.
    for (size_t i = 0; i + 3 <= texts.size(); i += 3)
        pnts += "<P id=\"" + QByteArray::number(qint64(i)) + "\">" + QByteArray::fromStdString(texts[i]) + " " +
                QByteArray::fromStdString(texts[i + 1]) + " " + QByteArray::fromStdString(texts[i + 2]) + "</P>\n";
    Loaded l = load(surfaceWith(pnts));
    ASSERT_EQ(l.ok, 1);
    Definition* d = definition(*l.doc, QStringLiteral("S"));
    ASSERT_TRUE(d && d->getPnts());
    // The reference value. from_chars must succeed, use the text to its last character and give a
    // finite number; otherwise the text does not count as a number here.
    auto expected = [](const std::string& t, double* v) {
        const auto r = std::from_chars(t.data(), t.data() + t.size(), *v);
        return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(*v);
    };
    int checked = 0;
    for (size_t i = 0; i + 3 <= texts.size(); i += 3) {
        const LXP* p = d->getPnts()->find(qint64(i));
        // Comes before the texts are judged, because a point with a usable id exists even when its
        // text holds no number.
        ASSERT_NE(p, nullptr);
        double n = 0, e = 0, z = 0;
        // Only whole numbers of all three: a text of no number ends the list.
        if (!expected(texts[i], &n) || !expected(texts[i + 1], &e) || !expected(texts[i + 2], &z))
            continue;
        ++checked;
        EXPECT_EQ(std::bit_cast<quint64>(p->getNorthing()), std::bit_cast<quint64>(n)) << texts[i];
        EXPECT_EQ(std::bit_cast<quint64>(p->getEasting()), std::bit_cast<quint64>(e)) << texts[i + 1];
        EXPECT_EQ(std::bit_cast<quint64>(p->getElevation()), std::bit_cast<quint64>(z)) << texts[i + 2];
    }
    // Points with an unreadable text are passed over, so without this count the test could succeed
    // after comparing hardly anything. More than half of the 2000 points must have been compared.
    EXPECT_GT(checked, 1000);
}

TEST_F(ReaderTest, TextLongerThanAnyBufferIsKeptWhole)
{
    // 6000 pairs, about 60,000 characters in one element.
    QByteArray pairs;
    for (int i = 0; i < 6000; ++i) {
        // The first number of a pair is its own index, so a value found at the wrong place shows
        // where the list slipped.
        pairs += QByteArray::number(i) + " 250.125 ";
    }
    ASSERT_GT(pairs.size(), 40000);
    Loaded l = load("<LandXML><Alignments><Alignment name=\"A\"><Profile><ProfSurf name=\"eg\"><PntList2D>" + pairs
                    + "</PntList2D></ProfSurf></Profile></Alignment></Alignments></LandXML>");
    ASSERT_EQ(l.ok, 1);
    AlignmentQV* a = alignment(*l.doc, QString(), QStringLiteral("A"));
    ASSERT_NE(a, nullptr);
    auto* profile = a->GetProfiles()->findAs<Profile>(QStringLiteral("Profile"));
    ASSERT_NE(profile, nullptr);
    auto* surf = profile->GetProfSurfCollection()->findAs<ProfSurf>(QStringLiteral("eg"));
    ASSERT_TRUE(surf && surf->getPntList2D().size() == 1);
    const QList<double>& v = surf->getPntList2D()[0]->values();
    // 6000 pairs give 12000 values. A number cut in two would raise the count and a lost end would
    // lower it; the last pair, 5999 and 250.125, shows that the tail arrived intact.
    ASSERT_EQ(v.size(), 12000);
    EXPECT_EQ(v[11998], 5999.0);
    EXPECT_EQ(v[11999], 250.125);
}

TEST_F(ReaderTest, AChainPastItsLimitIsRefusedWithItsMessage)
{
    QByteArray names;
    // Each name is P and the length of the text so far, P0, P3, P6 and so on. The length grows
    // with every name, so no name occurs twice.
    while (names.size() < 17000) {
        names += "P" + QByteArray::number(names.size()) + " ";
    }
    Loaded l = load("<LandXML><Surfaces><Surface name=\"S\"><SourceData><Chain name=\"c\">" + names
                    + "</Chain><Chain name=\"d\">1 2 3</Chain></SourceData></Surface></Surfaces></LandXML>");
    // Refusing one chain does not fail the file.
    EXPECT_EQ(l.ok, 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(designText(15114))) << messages[0].toStdString();
    // The source data of a surface is filed among the figures, under the name of the surface.
    auto* source = l.doc->GetFiguresCollection()->findAs<SourceDataQV>(QStringLiteral("S"));
    ASSERT_NE(source, nullptr);
    auto* refused = source->GetChains()->findAs<ChainQV>(QStringLiteral("c"));
    auto* kept = source->GetChains()->findAs<ChainQV>(QStringLiteral("d"));
    ASSERT_TRUE(refused && kept);
    // The refused chain stays in the collection, but with no names at all rather than the first
    // part of them. The chain after it reads as usual, so the refusal does not carry over.
    EXPECT_TRUE(refused->pointNames().isEmpty());
    EXPECT_EQ(kept->pointNames(), (QStringList{"1", "2", "3"}));
}

TEST_F(ReaderTest, BadFilesAreReportedAndTheLoaderDropsThem)
{
    struct Bad
    {
        const char* what;
        QByteArray bytes;
        const char* parserText; // fragment of the parser's own text
        int line;
    };
    QByteArray junk;
    for (int i = 0; i < 512; ++i) {
        // 37 is odd, so i * 37 runs through all 256 byte values before it repeats; the 512 bytes
        // hold each of them twice, zero first.
        junk += char((i * 37) & 0xff);
    }
    const Bad cases[] = {
        {"empty", "", "no element found", 1},
        {"truncated", "<LandXML>\n<CgPoints>\n<CgPoint name=\"1\">1 2", "", 3},
        {"nested wrongly", "<LandXML>\n<CgPoints>\n</LandXML>\n</CgPoints>", "mismatched tag", 3},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-martian\"?>\n<LandXML/>", "unknown encoding", 1},
        {"binary junk", junk, "", 1},
        {"two roots", "<LandXML/>\n<LandXML/>", "junk after document element", 2},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        // The same file name is written again for each row, and both loads below read this
        // content.
        dir.write(QStringLiteral("bad.xml"), c.bytes);
        Loaded l = loadFile(dir.file(QStringLiteral("bad.xml")));
        EXPECT_EQ(l.ok, 0);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QStringLiteral("The file is not valid XML: "))) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QLatin1String(c.parserText))) << messages[0].toStdString();
        if (c.line > 1 || c.bytes.isEmpty()) {
            EXPECT_TRUE(messages[0].contains(QStringLiteral("(line %1)").arg(c.line))) << messages[0].toStdString();
        }

        messages.clear();
        QString error;
        // The same file through the call the program uses: it hands out no document at all and
        // puts a general text into error, while the parser's detail still goes out as one message.
        // The units argument may be null.
        EXPECT_EQ(LandXML::LoadDocument(dir.file(QStringLiteral("bad.xml")), nullptr, &error), nullptr);
        EXPECT_EQ(error, designText(15009));
        EXPECT_EQ(messages.size(), 1);
    }
}

// Points whose values do not read are left out with one message that names
// each; the good ones load, a bad one never replaces a good one of its name,
// and a file without such points says nothing.
TEST_F(ReaderTest, UnreadablePointsAreSkippedAndNamed)
{
    struct Case
    {
        const char* what;
        QByteArray point;   // the second CgPoint element
        const char* told;   // fragment of the message; empty: no message
    };
    // 1e308 is still a finite double, yet it is told as out of range: the limit for coordinates
    // lies below what a double can hold. A point with no text at all is no error; it is kept
    // without a message.
    const Case cases[] = {
        {"words", "<CgPoint name=\"2\">abc def</CgPoint>", "point 2: the coordinates \"abc def\" are not numbers"},
        {"huge", "<CgPoint name=\"2\">1e308 5 6</CgPoint>", "point 2: the coordinates \"1e308 5 6\" are out of range"},
        {"elevation", "<CgPoint name=\"2\">1 2 x</CgPoint>", "are not numbers"},
        {"one number", "<CgPoint name=\"2\">17</CgPoint>", "are not numbers"},
        {"empty name", "<CgPoint name=\"\">1 2 3</CgPoint>", "point 2 of the file has no name"},
        {"no name", "<CgPoint>1 2 3</CgPoint>", "point 2 of the file has no name"},
        {"the same name", "<CgPoint name=\"1\">nan nan</CgPoint>", "point 1: the coordinates"},
        {"good", "<CgPoint name=\"2\">5 6 7</CgPoint>", ""},
        {"no coordinates", "<CgPoint name=\"2\"></CgPoint>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        Loaded l = load("<LandXML><CgPoints name=\"P\"><CgPoint name=\"1\">10 20 30</CgPoint>" + c.point
                        + "<CgPoint name=\"3\">40 50 60</CgPoint></CgPoints></LandXML>");
        ASSERT_EQ(l.ok, 1) << l.error.toStdString();
        const bool bad = *c.told != 0;
        // Points 1 and 3 stand before and after the one under test, so this shows that a bad point
        // stops neither what was read nor what follows.
        for (const char* kept : {"1", "3"}) {
            CgPoint* p = point(*l.doc, QStringLiteral("P"), QLatin1String(kept));
            ASSERT_NE(p, nullptr) << kept;
            EXPECT_TRUE(p->hasPosition()) << kept;
        }
        // Matters most for the row where a second point 1 reads "nan nan": the good one must still
        // have its northing of 10.
        EXPECT_DOUBLE_EQ(point(*l.doc, QStringLiteral("P"), QStringLiteral("1"))->getNorthing(), 10.0);
        // True for the good rows alone. In the rows without a name, and in the one that repeats
        // name 1, no point 2 may appear either.
        EXPECT_EQ(point(*l.doc, QStringLiteral("P"), QStringLiteral("2")) != nullptr, !bad);
        if (!bad) {
            EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
            continue;
        }
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains("1 point(s) of the file were left out")) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QString::fromUtf8(c.told))) << messages[0].toStdString();
    }
}

TEST_F(ReaderTest, AMissingFileOrAFolderIsNamedInTheMessage)
{
    // A folder is a case of its own: on Linux it can be opened for reading and fails only when
    // bytes are asked for, yet it must give the same message as a missing file.
    for (const QString& path : {dir.file(QStringLiteral("none.xml")), dir.path()}) {
        messages.clear();
        Loaded l = loadFile(path);
        EXPECT_EQ(l.ok, 0);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QStringLiteral("The file %1 could not be opened.").arg(path)))
            << messages[0].toStdString();
    }
}

TEST_F(ReaderTest, ALoadedDocumentIsHandedOutWithItsExtraUnits)
{
    dir.write(QStringLiteral("u.xml"), "<LandXML><Units><Imperial linearUnit=\"USSurveyFoot\"/></Units>"
                                       "<CgPoints><CgPoint name=\"1\">1 2 3</CgPoint></CgPoints></LandXML>");
    Units extra;
    QString error;
    // The caller owns the document that comes back. The units are filled in as a separate copy, as
    // the comparison of the selected units below shows.
    std::unique_ptr<LXDocQV> doc = LandXML::LoadDocument(dir.file(QStringLiteral("u.xml")), &extra, &error);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(extra.isMetric());
    ASSERT_NE(doc->units()->first(), nullptr);
    EXPECT_FALSE(doc->units()->first()->isMetric());
    EXPECT_NE(doc->units()->first()->getSelectedUnits(), extra.getSelectedUnits()) << "each has its own copy";
    EXPECT_EQ(doc->GetLXDocFileName(), dir.file(QStringLiteral("u.xml")));
    // The CgPoints element has no name, so its group is filed under "Points".
    EXPECT_NE(point(*doc, QStringLiteral("Points"), QStringLiteral("1")), nullptr) << "default group name";
}

TEST_F(ReaderTest, EntityTricksAreRefusedAndNothingOutsideIsOpened)
{
    // The file holds a complete point element. If its text were ever taken into the document, a
    // point named leak would appear and give it away.
    dir.write(QStringLiteral("secret.txt"), "<CgPoint name=\"leak\">1 2 3</CgPoint>");
    const QByteArray secret = QFile::encodeName(dir.file(QStringLiteral("secret.txt")));

    // l0 is two characters and each further entity repeats the one before it ten times, so l9
    // would unfold to 2 * 10^9 characters from a document of less than a kilobyte.
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE LandXML [\n<!ENTITY l0 \"ha\">\n";
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY l" + QByteArray::number(i) + " \"";
        for (int k = 0; k < 10; ++k) {
            laughs += "&l" + QByteArray::number(i - 1) + ";";
        }
        laughs += "\">\n";
    }
    laughs += "]>\n<LandXML><CgPoints><CgPoint name=\"1\">&l9;</CgPoint></CgPoints></LandXML>";

    struct Trick
    {
        const char* what;
        QByteArray xml;
    };
    const Trick cases[] = {
        {"billion laughs", laughs},
        {"external entity", "<!DOCTYPE LandXML [<!ENTITY x SYSTEM \"file://" + secret
                                + "\">]><LandXML><CgPoints>&x;</CgPoints></LandXML>"},
        {"external DTD", "<!DOCTYPE LandXML SYSTEM \"" + secret + "\"><LandXML/>"},
    };
    for (const Trick& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        // Made after the file was written and before the load, so only what the reader does is
        // seen. A new watch for each row keeps the events of one from counting in the next.
        OpenWatch watch(dir.file(QStringLiteral("secret.txt")));
        ASSERT_TRUE(watch.active());
        Loaded l = load(c.xml);
        // The row with the external DTD has a root that would load by itself; the declaration
        // alone must be enough to refuse the file.
        EXPECT_EQ(l.ok, 0);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QStringLiteral("The file is not valid XML: "))) << messages[0].toStdString();
        EXPECT_FALSE(watch.touched()) << "the file named in the document was opened";
        // The group without a name would be "Points", so this is where the outside text would have
        // ended up.
        EXPECT_EQ(point(*l.doc, QStringLiteral("Points"), QStringLiteral("leak")), nullptr);
    }
}

// The program reads nothing of an alignment's superelevation, yet a file
// written back must still hold it: whole, in the place the element order
// gives it (after the cross sections, before the features).
TEST_F(ReaderTest, SuperelevationIsKeptAsTheFileGivesItAndWrittenBackInItsPlace)
{
    // Holds escaped characters in an attribute and in a text. They must come back escaped the same
    // way, or the written file would no longer be the same XML.
    const QByteArray first = "<Superelevation staStart=\"0\" staEnd=\"100\" desc=\"bend &amp; &quot;curve&quot;\">"
                             "<BeginRunoutSta>0</BeginRunoutSta><FullSuperSta>40.5</FullSuperSta>"
                             "<FullSuperelev>-2.5 &lt; 0</FullSuperelev></Superelevation>";
    // The file below gives this element in its short form, with a slash at the end. It is kept as
    // a start tag and an end tag, which mean the same in XML, so this is the text to expect.
    const QByteArray second = "<Superelevation staStart=\"100\"></Superelevation>";
    const QByteArray alignmentXml = "<Alignment name=\"A\"><Start>100 200</Start><CoordGeom><Line><Start>100 200</Start>"
                                    "<End>100 300</End></Line></CoordGeom>"
                                    + first + "<Superelevation staStart=\"100\"/></Alignment>";
    Loaded l = load("<LandXML><Superelevation staStart=\"5\"/><Alignments>" + alignmentXml + "</Alignments></LandXML>");
    ASSERT_EQ(l.ok, 1) << l.error.toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    AlignmentQV* a = alignment(*l.doc, QString(), QStringLiteral("A"));
    ASSERT_NE(a, nullptr);
    // The one outside any alignment belongs to nothing the program keeps.
    EXPECT_EQ(a->GetSuperelevation(), QStringList({QString::fromUtf8(first), QString::fromUtf8(second)}));
    EXPECT_EQ(a->GetElementCount(), 1) << "its children are not taken for the alignment's own";

    FStream written;
    a->toXml(written);
    const QByteArray bytes = written.bytes();
    // Searching for both texts joined checks three things at once: each is whole, they are in the
    // order of the file, and nothing stands between them.
    const qsizetype at = bytes.indexOf(first + second);
    ASSERT_GE(at, 0) << bytes.toStdString();
    EXPECT_GT(at, bytes.indexOf("</CoordGeom>"));
    // What follows must be the end of the alignment or, if features are written, a Feature further
    // on.
    EXPECT_TRUE(bytes.mid(at + first.size() + second.size()).startsWith("</Alignment>") || bytes.indexOf("<Feature", at) > at)
        << bytes.toStdString();

    // Read back, written again: the same bytes.
    Loaded again = load("<LandXML><Alignments>" + bytes + "</Alignments></LandXML>", QStringLiteral("again.xml"));
    ASSERT_EQ(again.ok, 1) << again.error.toStdString();
    AlignmentQV* b = alignment(*again.doc, QString(), QStringLiteral("A"));
    ASSERT_NE(b, nullptr);
    FStream rewritten;
    b->toXml(rewritten);
    EXPECT_EQ(rewritten.bytes(), bytes);

    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // Skipping returns from the test, so this part has to stay last: the checks above have run by
    // then and do not depend on the tool being installed.
    if (xmllint.isEmpty())
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    dir.write(QStringLiteral("out.xml"), bytes);
    QProcess lint;
    // Asks a second XML parser for the text of the element. It undoes the escapes, so "-2.5 &lt;
    // 0" in the file must come out as "-2.5 < 0"; the output is trimmed because the tool ends it
    // with a line break.
    lint.start(xmllint, {QStringLiteral("--xpath"), QStringLiteral("string(//FullSuperelev)"), dir.file(QStringLiteral("out.xml"))});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    EXPECT_EQ(lint.readAllStandardOutput().trimmed(), QByteArray("-2.5 < 0"));
}

// The group's DTM attribute words as the object model writes them read back
// to their values; a word it does not know is kept as written, said once for
// the whole file, and goes back into the file unchanged.
TEST_F(ReaderTest, PointGroupDtmWordsReadBackAndAnUnknownOneIsKeptAndToldOnce)
{
    struct Case
    {
        const char* word;
        int value; // -1: not a word of the enumeration
    };
    // Unlike the names of elements, these words are matched with their case: "breakline" is known
    // and "Breakline" is not. A number in place of a word is not accepted either.
    const Case cases[] = {{"null", DtmAttribute::Null},      {"breakline", DtmAttribute::Breakline},
                          {"ignore", DtmAttribute::Ignore},  {"drape", -1},
                          {"Breakline", -1},                 {"12", -1}};
    QByteArray xml = "<LandXML>";
    // Each word gets a group of its own, G0 to G5, so a group can be traced back to its row by its
    // number.
    for (int i = 0; i < int(std::size(cases)); ++i)
        xml += "<CgPoints name=\"G" + QByteArray::number(i) + "\" DTMAttribute=\"" + cases[i].word
               + "\"><CgPoint name=\"" + QByteArray::number(i) + "\">1 2 3</CgPoint></CgPoints>";
    Loaded l = load(xml + "</LandXML>");
    ASSERT_EQ(l.ok, 1) << l.error.toStdString();
    // Three of the six words are unknown, but they share one message, which lists each with its
    // group.
    ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.word);
        CgPointsQV* g = group(*l.doc, QStringLiteral("G%1").arg(i));
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetNameMap().count(), 1) << "its points are read all the same";
        // An unknown word leaves the attribute unset instead of falling back to some value; the
        // word itself is held apart and checked below.
        EXPECT_EQ(g->hasValue_DTMAttribute(), c.value >= 0);
        if (c.value >= 0) {
            EXPECT_EQ(g->getDTMAttribute(), c.value);
            EXPECT_EQ(DtmAttribute::ToString(g->getDTMAttribute()), QLatin1String(c.word));
            // The message names only the groups with an unknown word.
            EXPECT_FALSE(messages[0].contains(QStringLiteral("G%1:").arg(i)));
        } else {
            EXPECT_EQ(g->getUnknownDTMWord(), QLatin1String(c.word));
            EXPECT_TRUE(messages[0].contains(QStringLiteral("G%1: \"%2\"").arg(i).arg(QLatin1String(c.word))))
                << messages[0].toStdString();
        }
        FStream s;
        g->toXml(s);
        // Known and unknown words are written back alike, letter for letter, so reading a file and
        // saving it does not lose a word the program can't interpret.
        EXPECT_TRUE(s.bytes().startsWith("<CgPoints name=\"G" + QByteArray::number(i) + "\" DTMAttribute=\"" + c.word
                                          + "\">"))
            << s.bytes().toStdString();
    }
}
