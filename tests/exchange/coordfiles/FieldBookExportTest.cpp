// The field book: the header by the job's unit and scale, one side shot per
// point, and each figure's block by the node rules, compared whole.
#include "exchange/coordfiles/FieldBookExport.h"
#include "job/ReplayTestSupport.h"
#include "tools/SegmentPnt.h"
#include "tools/figures/FigInfo.h"
#include "tools/units/UnitCodes.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A figure of the feature code and sequence, its nodes by id and type.
std::unique_ptr<FigInfo> Figure(const QString& code, int sequence, std::initializer_list<std::pair<const char*, int>> nodes)
{
    auto f = std::make_unique<FigInfo>();
    f->code = code;
    f->featureSequence = short(sequence);
    SegmentPnt* last = nullptr;
    for (const auto& [id, type] : nodes) {
        auto* n = new SegmentPnt;
        n->pnt = Pnt(QString::fromLatin1(id), 0, 0, 0);
        n->type = short(type);
        // The nodes point back to the figure by its address. Returning the unique_ptr moves only
        // the pointer, so that address stays valid.
        n->figure = f.get();
        // The first node has no predecessor and becomes the figure's first; later ones are hung on
        // the node before. Without nodes, last ends up null and nodeCount is not raised, which is
        // the empty figure used below.
        n->prev = last;
        (last ? last->next : f->first) = n;
        last = n;
        ++f->nodeCount;
    }
    f->last = last;
    return f;
}

// The path and the time match what Write passes in, so whole files can be compared as text.
const QString Header = "JOB /p/job ! DT03-15-2024 TM10:11:12\n";

class FieldBook : public ::testing::Test
{
protected:
    QString Write(const FigInfo* figures, int unit = UL_Metre, double scale = 1.0)
    {
        // Unit and scale are set before the export object is built on the same utility, so they
        // are in place whenever it reads them.
        job.app.utility.SetUnitLen(unit);
        job.app.utility.SetScale(scale);
        CFieldBookExport book(job.points, figures, &job.app.utility);
        book.SetTime(QDateTime(QDate(2024, 3, 15), QTime(10, 11, 12)));
        QString error;
        // Repeated calls write the same file name, so the tests that loop also rely on an existing
        // field book being replaced.
        EXPECT_EQ(book.WriteFieldBook(job.dir.file("out.fbk"), "/p/job", &error), 1) << error.toStdString();
        QFile f(job.dir.file("out.fbk"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }
    // The lines after the header and the three fixed lines.
    static QString Body(const QString& text)
    {
        QStringList lines = text.split('\n');
        // Six lines are dropped: job, unit, scale factor and the three fixed ones. The text's
        // final line break survives the split as an empty last entry.
        return lines.mid(6).join('\n');
    }
    ReplayJob job;
};

TEST_F(FieldBook, HeaderFollowsTheJobsUnitAndScale)
{
    struct Case
    {
        int unit;
        const char* line;
    } cases[] = {{UL_Metre, "UNIT METER DMS\n"}, {UL_UsFoot, "UNIT USFOOT DMS\n"}, {UL_IntlFoot, "UNIT FOOT DMS\n"}};
    for (const Case& c : cases)
        EXPECT_EQ(Write(nullptr, c.unit, 0.9996),
                  Header + c.line + "SCALE FACTOR 0.999600\nEDM OFFSET 0.0000\nHORIZ ANGLE RIGHT\nVERT ANGLE ZENITH\n")
            << c.line;
}

TEST_F(FieldBook, PointsAreSideShotsWithTheirDescriptionAndNote)
{
    ASSERT_EQ(job.store("1", 1000.5, 5000.25, 100, "TREE"), 1);
    Pnt noted("2", 1001, 5001, 101, "FENCE \"old\"");
    noted.SetNote("leaning");
    ASSERT_EQ(job.points->AddPoint(&noted, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0), 1);
    // Point 3 has no easting and must be missing from the output, while point 4 with an empty
    // description is written with empty quotes.
    ASSERT_EQ(job.store("3", NOVALUE, 5002, 102, "NO EASTING"), 1);
    ASSERT_EQ(job.store("4", 1003, 5003, 103, ""), 1);
    CFieldBookExport direct(job.points, nullptr, &job.app.utility);
    // A point without an id is given to the writer directly, and nothing may be added to its text.
    direct.WriteSideShot(Pnt("", 1, 2, 3, "NO ID"));
    EXPECT_TRUE(direct.Text().isEmpty());
    const QString text = Write(nullptr);
    // Northing comes before easting, the reverse of the order in store. The note follows the
    // description after a space, inside the same quotes, and quotes within the description are
    // written as they are.
    EXPECT_EQ(Body(text), "NE SS 1 5000.250000 1000.500000 100.000000 \"TREE\"\n"
                          "NE SS 2 5001.000000 1001.000000 101.000000 \"FENCE \"old\" leaning\"\n"
                          "NE SS 4 5003.000000 1003.000000 103.000000 \"\"\n");
}

TEST_F(FieldBook, FiguresListEverySegmentWithItsMarkers)
{
    struct Case
    {
        const char* what;
        // Type 0 is a plain node, 1 the centre of an arc, 3 a point on an arc and 6 a spline node.
        // An arc takes in the nodes on either side, and a spline also takes in a plain neighbour
        // before or after it.
        std::initializer_list<std::pair<const char*, int>> nodes;
        const char* block;
    } cases[] = {
        {"polyline", {{"A", 0}, {"B", 0}, {"C", 0}}, "PT A\nPT B\nPT B\nPT C\n"},
        {"arc through a point", {{"A", 0}, {"B", 3}, {"C", 0}, {"D", 0}}, "C3\nPT A\nPT B\nPT C\nPT C\nPT D\n"},
        {"arc about a centre", {{"A", 0}, {"B", 1}, {"C", 0}, {"D", 0}}, "PT A\nPT B\nPT C\nPT C\nPT D\n"},
        {"spline from the start", {{"S1", 6}, {"S2", 6}, {"S3", 6}}, "MCS\nPT S1\nPT S2\nPT S3\nMCE\n"},
        {"spline after a line", {{"A", 0}, {"S1", 6}, {"S2", 6}}, "MCS\nPT A\nPT S1\nPT S2\nMCE\n"},
        {"spline back to a line", {{"S1", 6}, {"S2", 6}, {"B", 0}}, "MCS\nPT S1\nPT S2\nPT B\nMCE\n"},
        {"arc at the end", {{"A", 0}, {"B", 3}}, "PT A\nPT B\n"},
    };
    // Segments are written separately, so a node shared by two of them appears twice: A, B, C
    // gives A B and B C. C3 marks only the arc through a point. In the last case B has no node
    // after it to complete the arc, so a plain segment is written.
    for (const Case& c : cases) {
        const auto f = Figure("FENCE", 2, c.nodes);
        EXPECT_EQ(Body(Write(f.get())), QString("BEG FENCE2\n") + c.block + "END FENCE2\n") << c.what;
    }
}

TEST_F(FieldBook, FiguresInListOrderWithoutEmptyOnesOrASequenceOfZero)
{
    auto first = Figure("EP", 0, {{"1", 0}, {"2", 0}});
    // A figure without nodes leaves no BEG or END, but the walk has to go on past it to the third.
    // The sequence 0 of the first figure is not appended to its code.
    auto empty = Figure("WALL", 1, {});
    auto third = Figure("CL", 12, {{"5", 0}, {"6", 0}});
    first->next = empty.get();
    empty->next = third.get();
    EXPECT_EQ(Body(Write(first.get())), "BEG EP\nPT 1\nPT 2\nEND EP\nBEG CL12\nPT 5\nPT 6\nEND CL12\n");
    // Each figure belongs to its own unique_ptr, and these are destroyed in reverse order. The
    // links are cut first so that no figure still points to one that is already gone.
    first->next = nullptr;
    empty->next = nullptr;
}

TEST_F(FieldBook, AFileThatCannotBeWrittenIsRefusedAndTheOldOneKept)
{
    job.dir.write("kept.fbk", "old");
    CFieldBookExport book(job.points, nullptr, &job.app.utility);
    QString error;
    EXPECT_EQ(book.WriteFieldBook(job.dir.file("missing/out.fbk"), "/p/job", &error), 0);
    EXPECT_FALSE(error.isEmpty());
    {
        // Ten bytes do not even hold the header's first line, so the write must fail. The old
        // content can only survive if the file is not emptied before the new text is completely
        // written.
        qvtest::FileSizeLimit limit(10);
        EXPECT_EQ(book.WriteFieldBook(job.dir.file("kept.fbk"), "/p/job", &error), 0);
    }
    QFile f(job.dir.file("kept.fbk"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old");
}

} // namespace
