// Template files: a selection written and read back with every segment
// word, lines the reader must skip or keep whole, a save that fails, and the
// placement arithmetic in closed form.
#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <vector>

#include "linework/figures/CFigures.h"
#include "linework/templates/TemplateFile.h"
#include "support/TestSupport.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SegmentPnt.h"
#include "tools/figures/FigInfo.h"
#include "tools/lx/CgPoint.h"

namespace {

// Four decimals match what the template file stores, so a value can be compared before and after a
// save. A missing value becomes "-" and can't be mistaken for a real height.
QString z(double v)
{
    return IsNoValue(v) ? QStringLiteral("-") : QString::number(v, 'f', 4);
}

// Points as "name n e z [code]" (a '*' marks the base), figures as
// "F: id/type ...", in item order.
QString dump(const CTemplateFile& t)
{
    QStringList out;
    for (const TemplateItem* item : t.Items()) {
        if (item->kind == CTemplateFile::KindPoint) {
            // The text goes north, east, elevation, as in the file, while Pnt holds east as X and
            // north as Y. That is why Y is printed before X.
            const Pnt p = item->source->getPnt();
            out << QStringLiteral("%1%2 %3 %4 %5 [%6]")
                       .arg(item->base ? "*" : "", item->source->getName(), z(p.GetY()), z(p.GetX()), z(p.GetZ()),
                            p.GetDesc());
        } else {
            QString f = QStringLiteral("F:");
            for (const SegmentPnt* n = item->figure->first; n; n = n->next)
                f += QStringLiteral(" %1/%2").arg(n->pnt.GetIdTxt()).arg(n->type);
            out << f;
        }
    }
    return out.join(QLatin1Char('\n'));
}

// A selection of plain points and figures through them, as the save bar
// collects job objects: the template owns none of them.
class Selection
{
public:
    CgPoint* point(const QString& name, double e, double n, double elev, const QString& code)
    {
        // Each point is held through a unique_ptr, so the raw pointer handed out stays good when
        // the vector grows. Templates and figures under test keep using these addresses.
        auto p = std::make_unique<CgPoint>();
        p->setName(name);
        p->setCode(code);
        p->setPnt(Pnt(name, e, n, elev));
        points.push_back(std::move(p));
        return points.back().get();
    }
    // Nodes as (point, type).
    FigInfo* figure(const std::vector<std::pair<CgPoint*, int>>& nodes)
    {
        FigInfo* f = figs.CreateFigInfo();
        SegmentPnt* last = nullptr;
        // CreateSegment gets the node made before as its last argument, null for the first one,
        // and so chains the nodes in the order given.
        for (const auto& [p, type] : nodes) {
            Pnt at = p->getPnt();
            // The node is given the point's name as its id text, which is what dump() prints for a
            // node.
            at.SetIdTxt(p->getName());
            last = figs.CreateSegment(f, at, type, last);
        }
        // From here the unique_ptr owns the figure. Callers get a plain pointer that is good as
        // long as the Selection lives.
        figures.emplace_back(f);
        return f;
    }

    // Members are destroyed in reverse order, so the figures and points go before the CFigures
    // object that created the figures. Keep it declared first.
    CFigures figs;
    std::vector<std::unique_ptr<CgPoint>> points;
    std::vector<std::unique_ptr<FigInfo>> figures;
};

TEST(TemplateFile, ASelectionComesBackWithEveryWordNameAndCode)
{
    // The helper takes east before north. N1 and E1 both lie 10 m from A, one due north and one
    // due east, so either can start or end an arc about A.
    Selection s;
    CgPoint* a = s.point("A", 100, 200, 10, "BASE");
    CgPoint* north = s.point("N1", 100, 210, 10.12346, "");
    CgPoint* east = s.point("E1", 110, 200, 11, "KERB");
    CgPoint* comma = s.point("B,1", 90, 200, 9, "");
    CgPoint* wide = s.point(QStringLiteral("P\u00fcnkt"), 100, 190, NOVALUE, QStringLiteral("B\u00e4ume,gro\u00df"));
    // Braces are also what the file puts round a field with a comma. A name that is itself in
    // braces and a code that is a single brace must still come back unchanged.
    CgPoint* brace = s.point("{x}", 95, 195, 1, "{");
    // In these tests 0 goes with a template that collects objects owned elsewhere, and 1 with a
    // template that makes its items by reading.
    CTemplateFile sel(0);
    for (CgPoint* p : {a, north, east, comma, wide, brace})
        ASSERT_EQ(sel.AddPoint(p, p, 0), 1);
    EXPECT_EQ(sel.AddPoint(a, a, 0), 0) << "a point is listed once";
    // Every word: a clockwise arc about A, an arc through a point, a spline.
    FigInfo* every = s.figure({{north, 0}, {a, 1}, {east, 0}, {comma, 3}, {wide, 0}, {north, 6}, {east, 6}});
    // The long way from north to east about A turns counter-clockwise.
    FigInfo* longArc = s.figure({{north, 0}, {a, 2}, {east, 0}});
    // The same quarter circle run the other way: from east to north about A the short way is 90
    // degrees counter-clockwise, so type 1 can mean either direction, depending on the positions.
    FigInfo* ccw = s.figure({{east, 0}, {a, 1}, {north, 0}});
    // The figure ends on the point it starts from. Its node list must come back with A at both
    // ends, not merged into one node.
    FigInfo* closed = s.figure({{a, 0}, {comma, 0}, {wide, 0}, {a, 0}});
    for (FigInfo* f : {every, longArc, ccw, closed})
        ASSERT_EQ(sel.AddFigure(f), 1);
    EXPECT_EQ(sel.AddFigure(closed), 0);

    qvtest::TempFolder dir;
    const QString path = dir.file("site.tpl");
    QString error;
    ASSERT_EQ(sel.Write(path, &error), 1) << error.toStdString();
    const QByteArray bytes = qvtest::ReadAll(path);
    // A was made with east 100 and north 200, so this line also fixes the column order: north is
    // written first.
    EXPECT_TRUE(bytes.startsWith("Points_Start\n  Point,A,200.0000,100.0000,10.0000,BASE\n")) << bytes.constData();
    // The elevation 10.12346 is rounded to 10.1235, and an empty code still leaves its comma. The
    // value read back below is therefore the rounded one.
    EXPECT_TRUE(bytes.contains("  Point,N1,210.0000,100.0000,10.1235,\n"));
    EXPECT_TRUE(bytes.contains("  Point,{B,1},200.0000,90.0000,9.0000,\n"));
    // The missing elevation is written as a number, not as an empty field. Only the code has a
    // comma, so only the code is put in braces and the name stays bare.
    EXPECT_TRUE(bytes.contains(QStringLiteral("  Point,P\u00fcnkt,190.0000,100.0000,-99999999.0000,{B\u00e4ume,gro\u00df}\n")
                                   .toUtf8()))
        << "UTF-8, the comma's field in braces";
    EXPECT_TRUE(bytes.contains("Points_End\n\nFigures_Start\n  Figure_Start\n    Node,N1,Tangent\n    Node,A,Arc-CW\n"));
    EXPECT_TRUE(bytes.contains("    Node,{B,1},Arc-Pnt\n"));
    EXPECT_TRUE(bytes.contains("    Node,N1,Spline\n"));
    // The word gives the direction only, so the reader has to find type 1 or 2 again from the
    // positions. Counter-clockwise from N1 to E1 is 270 degrees and comes back as 2; from E1 to N1
    // it is 90 degrees and comes back as 1.
    EXPECT_EQ(bytes.count("Node,A,Arc-CCW"), 2) << "the long arc and the short counter-clockwise one";
    EXPECT_TRUE(bytes.endsWith("  Figure_End\nFigures_End\n\n"));

    CTemplateFile back(1);
    ASSERT_EQ(back.Read(path), 1);
    EXPECT_EQ(dump(back), QStringLiteral("*A 200.0000 100.0000 10.0000 [BASE]\n"
                                         "N1 210.0000 100.0000 10.1235 []\n"
                                         "E1 200.0000 110.0000 11.0000 [KERB]\n"
                                         "B,1 200.0000 90.0000 9.0000 []\n"
                                         "P\u00fcnkt 190.0000 100.0000 - [B\u00e4ume,gro\u00df]\n"
                                         "{x} 195.0000 95.0000 1.0000 [{]\n"
                                         "F: N1/0 A/1 E1/0 B,1/3 P\u00fcnkt/0 N1/6 E1/6\n"
                                         "F: N1/0 A/2 E1/0\n"
                                         "F: E1/0 A/1 N1/0\n"
                                         "F: A/0 B,1/0 P\u00fcnkt/0 A/0"));
    // Nodes carry the positions of their points.
    const FigInfo* f = back.Items().at(6)->figure;
    // Item 6 is the first figure, after the six points. Its second node is A, the arc's centre, at
    // east 100 and north 200.
    EXPECT_DOUBLE_EQ(f->first->next->pnt.GetX(), 100);
    EXPECT_DOUBLE_EQ(f->first->next->pnt.GetY(), 200);
    EXPECT_EQ(f->first->pnt.GetRef(), 0) << "no job identity: drawing must not move it to a job point";
}

struct ReadCase
{
    const char* what;
    // Bytes rather than a QString, because decoding is part of what is tested: text that is not
    // valid UTF-8 is read one character a byte, and a UTF-8 byte order mark at the start must not
    // spoil the first keyword.
    QByteArray text;
    // Written in the form dump() gives. The star goes to the first point that was accepted, not
    // the first one listed: in the case of the unreadable fields A to D are refused and E becomes
    // the base.
    QString expected;
};

class TemplateRead : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(TemplateRead, GivesTheItemsItCanUse)
{
    CTemplateFile t(1);
    t.ReadBytes(GetParam().text);
    EXPECT_EQ(dump(t), GetParam().expected) << GetParam().what;
}

// With its keyword, numbers and code the line comes to 414 bytes, well past the 299 the case
// speaks of. If it were cut, the coordinates behind the name would be lost.
const QByteArray kLongName(400, 'L');

// A point needs a name and three readable numbers, and "nan" is not one; only the code may be
// absent. Spaces round a name are kept, as " F " shows. An unknown segment word does not cost the
// node: A as first node reads as 0, and C, given once with an unknown word and once with none,
// comes back as one node with the 6 of B before it. A brace that is never closed, or stands only
// at the end, is plain text.
INSTANTIATE_TEST_SUITE_P(
    Lines, TemplateRead,
    ::testing::Values(
        ReadCase{"empty file", "", ""},
        ReadCase{"points outside their section are ignored",
                 "  Point,X,1,2,3,\nPoints_Start\n  Point,A,1,2,3,C\nPoints_End\n  Point,Y,1,2,3\n",
                 "*A 1.0000 2.0000 3.0000 [C]"},
        ReadCase{"missing, empty and unreadable fields; the code may go",
                 "Points_Start\nPoint,A,1,2\nPoint,,1,2,3\nPoint,B,1,,3\nPoint,C,x,2,3\nPoint,D,1,2,nan\n"
                 "Point,E,1,2,3\n  Point , F ,1,2,3,K\r\nPoints_End\n",
                 "*E 1.0000 2.0000 3.0000 []\n F  1.0000 2.0000 3.0000 [K]"},
        ReadCase{"unknown keywords and words; nodes of unknown points and outside a figure",
                 "Hello,World\nPoints_Start\nPoint,A,0,0,0\nPoint,B,0,10,0\nPoint,C,10,10,0\nPoints_End\n"
                 "Node,A,Tangent\nFigures_Start\nNode,A,Tangent\nFigure_Start\nNode,A,Wiggle\nNode,Q,Spline\n"
                 "Node,B,Spline\nNode,C,Wiggle\nNode,C\nFigure_End\nFigures_End\n",
                 "*A 0.0000 0.0000 0.0000 []\nB 0.0000 10.0000 0.0000 []\nC 10.0000 10.0000 0.0000 []\n"
                 "F: A/0 B/6 C/6"},
        ReadCase{"a figure the file never ends, and one outside the section, are dropped",
                 "Points_Start\nPoint,A,0,0,0\nPoints_End\nFigure_Start\nNode,A,Tangent\nFigure_End\n"
                 "Figures_Start\nFigure_Start\nNode,A,Tangent\n",
                 "*A 0.0000 0.0000 0.0000 []"},
        ReadCase{"a line over 299 bytes is one line", "Points_Start\nPoint," + kLongName + ",1,2,3,K\n",
                 "*" + QString::fromLatin1(kLongName) + " 1.0000 2.0000 3.0000 [K]"},
        ReadCase{"an older 8-bit file: one character a byte", "Points_Start\nPoint,M\xfcller,1,2,3,B\xe4um\n",
                 QStringLiteral("*M\u00fcller 1.0000 2.0000 3.0000 [B\u00e4um]")},
        ReadCase{"braces keep commas; a file without them reads as before",
                 "\xEF\xBB\xBFPoints_Start\nPoint,{a,b},1,2,3,{c,d}\nPoint,{e},1,2,3,x}\nPoint,{open,1,2,3\n",
                 "*a,b 1.0000 2.0000 3.0000 [c,d]\ne 1.0000 2.0000 3.0000 [x}]\n{open 1.0000 2.0000 3.0000 []"},
        ReadCase{"the no-value elevation reads as none",
                 "Points_Start\nPoint,A,1,2,-99999999.0000\n", "*A 1.0000 2.0000 - []"}));

TEST(TemplateFile, AFailedSaveIsToldAndLeavesTheOlderFileWhole)
{
    qvtest::TempFolder dir;
    const QString path = dir.file("old.tpl");
    const QByteArray older = "Points_Start\n  Point,OLD,1.0000,2.0000,3.0000,\nPoints_End\n\n";
    dir.write("old.tpl", older);
    // Declared before the template, so the points outlive the template that refers to them.
    Selection s;
    CTemplateFile sel(0);
    for (int i = 0; i < 200; ++i) {
        CgPoint* p = s.point(QStringLiteral("P%1").arg(i), i, i, i, QStringLiteral("CODE"));
        sel.AddPoint(p, p, 0);
    }
    QString error;
    // Starts at a value that is neither success nor failure, and outside the block, so that it can
    // be checked once the limit is gone.
    int written = -1;
    {
        // The older file has 59 bytes, so the limit is 69. The new text takes 50 bytes up to its
        // first point and passes the limit within the second, so the save fails partway and not at
        // the start. The limit ends with the block.
        qvtest::FileSizeLimit limit(older.size() + 10);
        // Without a working limit the save would simply succeed and the test would say nothing
        // about failure.
        ASSERT_TRUE(limit.active());
        written = sel.Write(path, &error);
    }
    EXPECT_EQ(written, 0);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(qvtest::ReadAll(path), older);
    EXPECT_EQ(CTemplateFile(1).Read(dir.file("missing.tpl")), 0);
}

// The template A (base, 10 m elevation), P 10 m north of it, Q 5 m east
// without elevation, and a figure A-P-Q.
class Placement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        t.ReadBytes("Points_Start\nPoint,A,200,100,10\nPoint,P,210,100,12\nPoint,Q,200,105,-99999999\n"
                    "Points_End\nFigures_Start\nFigure_Start\nNode,A,Tangent\nNode,P,Tangent\nNode,Q,Tangent\n"
                    "Figure_End\nFigures_End\n");
        // Three points and one figure. The cases below address items by index, so they rely on
        // this count and on file order.
        ASSERT_EQ(t.Items().size(), 4);
    }
    // "name n e z" of the placed points, then the figure's node positions.
    QString placed()
    {
        QStringList out;
        for (const TemplateItem* item : t.Items()) {
            if (item->kind == CTemplateFile::KindPoint) {
                // A point item keeps its position as read in source and the moved one in placed. A
                // figure has no such pair: its nodes themselves carry the moved positions.
                const Pnt p = item->placed->getPnt();
                out << QStringLiteral("%1 %2 %3 %4").arg(item->source->getName(), z(p.GetY()), z(p.GetX()), z(p.GetZ()));
            } else {
                for (const SegmentPnt* n = item->figure->first; n; n = n->next)
                    out << QStringLiteral("%1@%2,%3").arg(n->pnt.GetIdTxt(), z(n->pnt.GetY()), z(n->pnt.GetX()));
            }
        }
        return out.join(QLatin1Char(' '));
    }
    CgPoint* target(double elev)
    {
        // One object serves every call, and each call overwrites its elevation. As a member it
        // lives as long as the template that is given its address.
        m_target.setName("T");
        m_target.setPnt(Pnt("T", 1000, 2000, elev));
        return &m_target;
    }
    CTemplateFile t{1};
    CgPoint m_target;
};

struct PlaceCase
{
    const char* what;
    // In degrees, clockwise from north. With dn and de measured from the base, the new north is
    // 2000 + dn cos - de sin and the new east 1000 + dn sin + de cos. At 90 degrees Q, with de =
    // 5, goes to north 1995, east 1000.
    double rotation;
    // A placed height is the point's own minus the base's plus this one. P on base A gives 12 - 10
    // + 50 = 52; A on base P gives 10 - 12 + 50 = 48.
    double targetZ;
    int base; // item index of the base point
    QString expected;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in ::testing::Test a
// second time, beside the one from Placement.
class PlacementCases : public Placement, public ::testing::WithParamInterface<PlaceCase>
{
};

TEST_P(PlacementCases, MovesAndTurnsAboutTheBase)
{
    const PlaceCase& c = GetParam();
    TemplateItem* base = t.Items().at(c.base);
    // The base is chosen by its marker's key, so the item is given one by hand. This has to come
    // before Place, which turns and moves everything about the base set at that moment.
    base->markerKey = 77;
    t.SetBasePointByMarker(77);
    ASSERT_EQ(t.BaseItem(), base);
    t.Place(target(c.targetZ), c.rotation);
    EXPECT_EQ(placed(), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    ClosedForm, PlacementCases,
    ::testing::Values(
        PlaceCase{"rotation 90: 10 m north goes 10 m east, at the target's height plus its own", 90, 50, 0,
                  "A 2000.0000 1000.0000 50.0000 P 2000.0000 1010.0000 52.0000 Q 1995.0000 1000.0000 - "
                  "A@2000.0000,1000.0000 P@2000.0000,1010.0000 Q@1995.0000,1000.0000"},
        PlaceCase{"rotation 0: moved only", 0, 50, 0,
                  "A 2000.0000 1000.0000 50.0000 P 2010.0000 1000.0000 52.0000 Q 2000.0000 1005.0000 - "
                  "A@2000.0000,1000.0000 P@2010.0000,1000.0000 Q@2000.0000,1005.0000"},
        PlaceCase{"rotation 180", 180, 50, 0,
                  "A 2000.0000 1000.0000 50.0000 P 1990.0000 1000.0000 52.0000 Q 2000.0000 995.0000 - "
                  "A@2000.0000,1000.0000 P@1990.0000,1000.0000 Q@2000.0000,995.0000"},
        PlaceCase{"the base is P: P lies on the target", 0, 50, 1,
                  "A 1990.0000 1000.0000 48.0000 P 2000.0000 1000.0000 50.0000 Q 1990.0000 1005.0000 - "
                  "A@1990.0000,1000.0000 P@2000.0000,1000.0000 Q@1990.0000,1005.0000"},
        PlaceCase{"a target without elevation: none placed", 0, NOVALUE, 0,
                  "A 2000.0000 1000.0000 - P 2010.0000 1000.0000 - Q 2000.0000 1005.0000 - "
                  "A@2000.0000,1000.0000 P@2010.0000,1000.0000 Q@2000.0000,1005.0000"},
        PlaceCase{"a base without elevation: none placed", 0, 50, 2,
                  "A 2000.0000 995.0000 - P 2010.0000 995.0000 - Q 2000.0000 1000.0000 - "
                  "A@2000.0000,995.0000 P@2010.0000,995.0000 Q@2000.0000,1000.0000"}));

TEST_F(Placement, ANodePointIsResolvedOnlyOffTheBase)
{
    t.Place(target(50), 90);
    Pnt node("P", 0, 0, 0);
    // The node is found by its name alone; its zero coordinates are replaced by P's placed
    // position, 10 m east of the target after the quarter turn.
    ASSERT_EQ(t.ResolveNodePoint(&node), 1);
    EXPECT_DOUBLE_EQ(node.GetX(), 1010);
    EXPECT_DOUBLE_EQ(node.GetY(), 2000);
    Pnt onBase("A", 1, 2, 3);
    EXPECT_EQ(t.ResolveNodePoint(&onBase), 0);
    EXPECT_DOUBLE_EQ(onBase.GetX(), 1) << "left as it was";
    Pnt unknown("Z", 1, 2, 3);
    EXPECT_EQ(t.ResolveNodePoint(&unknown), 0);
    double n = 0, e = 0, h = 0;
    // The base is given as north, east, height and as it stands in the template, not at the
    // target, although Place has run.
    ASSERT_EQ(t.GetBasePoint(&n, &e, &h), 1);
    EXPECT_DOUBLE_EQ(n, 200);
    EXPECT_DOUBLE_EQ(e, 100);
    EXPECT_DOUBLE_EQ(h, 10);
    t.SetBasePointByMarker(12345);
    EXPECT_EQ(t.BaseItem(), t.Items().at(0)) << "a key no marker has changes nothing";
    t.Clear();
    EXPECT_EQ(t.GetBasePoint(&n, &e, &h), 0);
}

} // namespace

// A coordinate that shows as zero at four decimals is written without a
// sign: "-0.0000" would read back as a zero that writes without one, and the
// file would not keep its own text.
TEST(TemplateFile, AValueThatRoundsToZeroIsWrittenWithoutASign)
{
    struct Case
    {
        const char* field;
        const char* written;
    };
    const Case cases[] = {
        {"-0.00001", "0.0000"}, {"-0.0", "0.0000"}, {"-0.00004", "0.0000"},
        {"0.00004", "0.0000"},  {"-1.23456", "-1.2346"}, {"-0.0002", "-0.0002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        CTemplateFile t(1);
        // The value under test goes in as the elevation; the other fields already have four
        // decimals and come out unchanged.
        t.ReadBytes(QByteArray("Points_Start\n  Point,A,200.0000,100.0000,") + c.field + ",BASE\nPoints_End\n");
        const QByteArray written = t.ToBytes();
        // The fields on both sides are part of the search, so a stray minus before the zero would
        // break the match.
        EXPECT_TRUE(written.contains(QByteArray("100.0000,") + c.written + ",BASE")) << written.constData();
        CTemplateFile again(1);
        again.ReadBytes(written);
        EXPECT_EQ(again.ToBytes(), written);
    }
}
